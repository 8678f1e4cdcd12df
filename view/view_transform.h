// The world-to-screen transform of the graphic window and the pen that
// draws vector records in world coordinates (millimetres).
//
// The graphic window is DrawingArea (main window layout): left x1, top y1,
// right x2, bottom y2 in window pixels; screen y grows downwards. World
// points map to sx = nearest((x - WorldXMin) * ViewScaleX) + left,
// sy = bottom - nearest((y - WorldYMin) * ViewScaleY), limited to +-32000.
//
// Lines are clipped to the world window before they reach the graphics
// layer. A contour whose start record has z < 0 is drawn dashed: solid
// first, then its points once more in the paper colour with a dotted pen.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"  // RgbToColorIndex
#include "frame/layer_colours.h"
#include "model/model_hooks.h"
#include "model/vector_records.h"
#include "model/curve_records.h"

// --- view state -------------------------------------------------------------------
extern float ViewScaleX;  // pixels per millimetre
extern float ViewScaleY;
extern float WorldXMin;   // the visible world rectangle
extern float WorldYMin;
extern float WorldXMax;
extern float WorldYMax;
extern float WorldPenX;                 // end of the last pen operation
extern float WorldPenY;
// Set: the next visible world line starts with a screen MoveTo.
extern uint8_t PenPendingMove;
enum TPenOperation : uint8_t { kPenOpLine = 10, kPenOpMove = 11, kPenOp3DPoint = 12 };
extern uint8_t LastPenOperation;
// Points of the dashed contour being collected (count 0: none active).
extern int16_t DashPointCount;
extern uint8_t DashedContour;
extern uint16_t CursorCircleRadiusPx;  // nearest(CursorCircleRadius * ViewScaleX)
extern uint8_t FitMargin;              // pixels kept free round a fitted extent
// Set by the text tools while text frames are shown: text placements draw
// their outlines, and texts too small or outside the view show as frames.
extern uint8_t TextFrameFlag;
// Curve records drawn one at a time keep their state here between calls; a
// contour start (11, 27) and the start and end of a whole file reset it.
extern TCurveWalker ViewCurves;

constexpr int32_t kDashBufferRecords = 8001;
constexpr int32_t kFastPolylinePoints = 8000;
constexpr int32_t kDrawBlockRecords = 5000;

// Flags of DrawVectorFile: kDraw... in model/model_hooks.h.

// --- transform and pen ---------------------------------------------------------------
void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy);
void WorldToScreenLong(float x, float y, int32_t& sx, int32_t& sy);
// The screen box of the world box with corners (x1, y1) and (x2, y2) in any
// order, each side kept within +-30000 pixels.
void WorldBoxToScreen(float x1, float y1, float x2, float y2, int& left, int& top, int& right, int& bottom);
void MoveToWorldPoint(float x, float y);
void LineToWorldPoint(float x, float y);
// A zero-length step right after a move draws a dot marker instead.
void LineOrDotToWorldPoint(float x, float y);
// The pixels of LineToWorldPoint and LineOrDotToWorldPoint for a long trace
// drawn a point at a time, cheaper: the screen points of a run inside the
// view are gathered and drawn as one polyline. FlushWorldTrace draws what is
// gathered; call it before anything else draws, the pen or colour changes,
// and when the trace ends.
void TraceLineToWorldPoint(float x, float y);
void TraceLineOrDotToWorldPoint(float x, float y);
// TraceLineOrDotToWorldPoint (TraceLineToWorldPoint) on (x[i], y[i]) for
// i = 0 .. n-1 in turn, the screen points of the run found first in one
// pass (n at most kWorldTraceRun).
constexpr int kWorldTraceRun = 256;
void TraceLinesOrDotsToWorldPoints(const float* x, const float* y, int n);
void TraceLinesToWorldPoints(const float* x, const float* y, int n);
void FlushWorldTrace();
// Bits 1 x < x min, 2 x > x max, 4 y < y min, 8 y > y max.
uint8_t ComputeOutCode(double x, double y);
// Clips the segment to the world window; false when nothing is visible.
// Sets PenPendingMove when the start had to move.
bool ClipSegmentToView(double& x1, double& y1, double& x2, double& y2);

// --- records and files -------------------------------------------------------------------
// Curve records (13-18, 20, 21) are drawn as their sampled curves from the
// current point (the points the conversion to line points writes); a
// contour start ends the run of the contour before it (FlushDashedContour).
void DrawVectorRecord(const TVectorRecord& record);
void DrawVectorRecordPlain(const TVectorRecord& record);
// DrawVectorRecord on each record in turn, the same pixels and pen state,
// cheaper: runs of plain line points are traced and drawn as polylines.
void DrawVectorRecordRun(const TVectorRecord* records, size_t count);
// mode 13 copy or 7 xor; flags as above. An Esc answered with yes stops
// after the current block and raises ErrorCode to at least 1. Curve records
// are drawn as in DrawVectorRecord; the fast road hands the rest of the file
// to the clipping road at the first one, so files of lines stay fast.
void DrawVectorFile(const std::string& name, int mode, int colour, uint8_t flags);
// The same for records in memory: the pixels DrawVectorFile draws for a file
// of these records.
void DrawVectorRecords(const TVectorRecord* records, size_t count, int mode, int colour, uint8_t flags);
// Ends a run of records drawn one at a time: a curve through points left
// open ends at its last point, the curve state is forgotten and a dashed
// contour still held back is drawn.
void FlushDashedContour();
void FreeDashedContour();
void DrawDashedPolyline(const TVectorRecord* points, int n);
bool AskExitDrawing();

// --- markers and labels ------------------------------------------------------------------
// True when a screen point lies in the drawing area.
bool InsideGraphicWindow(int sx, int sy);
void DrawPointMarker(int kind, float x, float y);
void DrawSquareMark(int s, float x, float y);
void DrawSquareMarkAtRecord(const TVectorRecord& record, int s);
void DrawFlagMarker(int sx, int sy, int colour);
void DrawContourEndMark(const TVectorRecord& record);
void DrawDirectionArrow(const TVectorRecord& a, const TVectorRecord& b);
void DrawWorldLabel(const std::string& text, int colour, int placement, float x, float y);
void DrawWorldLabelAbove(const std::string& text, int colour, float x, float y);
void DrawExtentFrame(const TExtentsPair& extent);

// --- colours ----------------------------------------------------------------------------------
int16_t GetRecordColorIndex(const TVectorRecord& record);

// --- fitting ----------------------------------------------------------------------------------
void FitViewToExtent(const TExtentsPair& extent);

// Nearest integer, halves to even (inline: the per-segment drawing roads
// call it for every point).
inline int32_t RoundNearest(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  // Adding 1.5 * 2^52 leaves no fraction bits, so the sum is rounded to an
  // integer, halves to even, as nearbyint does; without the library call.
  constexpr double kShift = 6755399441055744.0;
  const double shifted = v + kShift;
  return int32_t(shifted - kShift);
}

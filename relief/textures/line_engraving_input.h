// The 3D line of a line engraving (line_engraving.h): drawn point by point,
// freehand or as a spline into the vector store "VekAR1.TMP", each point
// with the current Z (ZAkt) of the moment; and the point tools that move
// the points of a stored line or change their Z.
//
// While a point is asked, "=" (or F3) raises ZAkt by the Z step (at most to
// the upper limit), ">" (or F4) lowers it (at least to the lower limit),
// and the vertical scroll position (moved by the wheel, PgUp and PgDn)
// sets it: ZAkt := step x round(ZAkt / step) + step x (remembered - new
// position), halves rounded to even, then held within the limits. ZAkt is
// shown in the top bar and in a small box beside the cursor.
//
// The records are gathered 100 at a time and written to the store; the
// start record is held back until the first point follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/textures/line_engraving_settings.h"
#include "model/curve_through_points.h"

constexpr int kLinePointBufferRecords = 100;
constexpr const char* kFreehandStrokeFile = "VekAR3.TMP";
constexpr int kFreehandStrokeBlock = 1000;
// Given points nearer than this to the one before are passed over.
constexpr float kLinePointMinDistance = 0.001f;

// --- the spline ------------------------------------------------------------------------------
// The curve through the given points, span by span as they come: the
// second point is kept, the third prepares the first span, every further
// one writes the span before the previous point (resolution type-12 points
// and a type-10 record at the given point); the point that ends the line
// writes the last two spans together. A line ended at its second point is
// one straight span, at its third two spans through the three points; an
// ending point on the point before adds nothing to such a short line.
struct TSplineLineBuilder {
  TCurveState3D state;
  TVectorRecord given[3] = {};  // the last three given points, the newest last
  int32_t count = 0;            // given points so far
  int resolution = 5;
};
void StartSplineLine(TSplineLineBuilder& b, const TVectorRecord& first, int resolution);
// The records the point adds, appended to out.
void AddSplineLinePoint(TSplineLineBuilder& b, const TVectorRecord& point, bool ends,
                        std::vector<TVectorRecord>& out);

// --- the record buffer -------------------------------------------------------------------------
// Empty buffer, no start held back, the Z box closed, the scroll position
// remembered from the middle of its range.
void StartLineInput();
// Type 11: held back as the start (z 0). Any other: the start first, then
// the record; every record other than type 10 draws the segment from the
// last point (colour 12). The buffer goes to the store when it is full.
void AddLinePointRecord(uint8_t type, float x, float y, float z);
// Writes the buffer to the store. False when some point of the line since
// StartLineInput did not reach it (the line is then incomplete).
bool FlushLinePointRecords();

// --- ZAkt --------------------------------------------------------------------------------------
// The scroll step on z: false when the position has not moved; else z is
// rounded to the step and moved by the steps scrolled, and the position
// remembered.
bool ScrollStepZ(int32_t& remembered, int32_t position, float& z, float step);
// The scroll position to the middle of its range, remembered.
void ResetScrollForZ();
// One key or scroll change of ZAkt (codes 61 "=" / F3, 62 ">" / F4); true
// when ZAkt changed.
bool ChangeCurrentZ(TLineEngravingSettings& s, uint8_t key, int32_t scrollPosition);
void ShowCurrentZText(const TLineEngravingSettings& s);
void ShowZGaugeAtCursor(const TLineEngravingSettings& s);
void CloseZGauge();

// --- drawing the line --------------------------------------------------------------------------
// A point given (type 10), or the point where the input ended with the right
// button or Esc (type 0).
TVectorRecord InputLinePoint(const std::string& prompt, bool band, const TVectorRecord& from,
                             TLineEngravingSettings& s);
// The first point of a positions or spline line: false, the store closed
// empty, when it was given with the right button or Esc.
bool InputFirstLinePoint(TLineEngravingSettings& s);
void InputPositionsLine(TLineEngravingSettings& s);
void InputSplineLine(TLineEngravingSettings& s);
// Freehand strokes until one has fewer than 2 records or its Z course is
// not confirmed; block 28 written before and read again after.
void InputFreehandLine(TLineEngravingSettings& s);
// The stroke file's records appended to the line: types 10 and 12 as type-12
// points, its start the line's start (first) or a pen-up record.
void AppendFreehandStroke(const std::string& file, bool first);

// --- the point tools -----------------------------------------------------------------------------
struct TLinePointTools {
  float zStep = 0.05f;
  bool modified = false;
};
void DrawLinePointMarkers();
// The type-10 or type-12 record nearest in XY (only a strictly nearer one
// replaces the best, from 10000 on); index 0 and a type-11 record at the
// origin when there is none.
int32_t FindNearestLinePoint(const std::vector<TVectorRecord>& records, float x, float y, TVectorRecord& found);
void DrawLinePointMarker(const TVectorRecord& record, int colour);
// The record at index of the store rewritten.
bool WriteLinePointRecord(const TVectorRecord& record, int32_t index);
void MoveLinePoints(TLinePointTools& tools);
void ScrollLinePointZ(TLinePointTools& tools);
void EnterLinePointZ(TLinePointTools& tools);
void EditLinePointTable(TLinePointTools& tools);

// --- the point table ------------------------------------------------------------------------------
constexpr int kPointTableRows = 10;  // rows shown
constexpr int kPointTableFields = 3;  // X, Y, Z
struct TPointTableCursor {
  int32_t point = 0;  // current point
  int field = 0;      // 0 X, 1 Y, 2 Z
  int32_t top = 0;    // point in the first row
};
// The move an end code asks for (2 or 121 next field, 122 previous, 5 next
// row, 4 previous row, 6 page forward, 7 page back); the first row follows
// the current point by one row or one page.
void StepPointTable(TPointTableCursor& c, int code, int32_t count);
// The table editor: true when confirmed ("OK" or code 8), the points then
// holding the edited values.
bool RunPointTableEditor(const std::string& title, std::vector<TVectorRecord>& points);

// Constructions from single segments of the drawing and sharp corners: a
// parallel to a picked segment, the corner of two segments, a contour
// collected from picked segments (these three leave their result in the
// vector store as the selection), trimming a contour to the crossing of two
// of its segments, and one sharp corner made of the points inside a box.
//
// The record work is done by plain functions on record lists, so that the
// commands only pick, ask, draw and move files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "ui/popup_list.h"

// A segment as two records: a start (type 11) and its end (type 10).
using TSegment = TVectorRecord[2];

// Segments a collected contour may hold (two records each).
constexpr int kMaxCollectedSegments = 2500;
// Half sizes of the corner box in pixels.
constexpr int kBoxCursorMin = 5;
constexpr int kBoxCursorMax = 100;

// Half width and half height of the box cursor in pixels (5 .. 100), kept
// for the next run of the corner command.
extern uint8_t BoxCursorHalfWidth;
extern uint8_t BoxCursorHalfHeight;

// Joins the ends of the contours of a vector file into paths (flags, mode,
// tolerance; 0 lets the passes start small and grow). Set by app/ to the
// path joining; by default nothing is joined.
extern void (*JoinPathEndsHook)(const std::string& file, int flags, int mode, double tolerance);

// --- commands ------------------------------------------------------------------------------
// The popup of the segment tools at the mouse (32 pixels higher): parallel,
// corner of two segments, contour from segments; entry 1 preselected.
void FillSegmentToolsList(TPopupList& list);
void RunSegmentToolsCommand();
void MakeParallelSegment();
void MakeSegmentCorner();
void CollectSegmentsToContour();
void RunIntersectSegmentsCommand();
void RunCornerInWindowCommand();

// XOR rectangle of the box-cursor half sizes round a screen point, in the
// highlight colour; drawing it twice erases it.
void DrawBoxCursor(int x, int y);

// One step of the corner prompt: while Ctrl is held the box's half sizes
// follow the mouse (|mouse - anchor| in x and y, each 5 .. 100 pixels), the
// box drawn in XOR round the anchor, the mouse position where Ctrl was first
// seen. Without Ctrl a sizing in progress ends (the box erased); the sizes
// stay for the next run.
void TrackBoxCursorSize();
void EndBoxCursorSizing();

// The segment of the current layer nearest to a clicked or typed point
// (prompt message 32), typed 11 and 10 and drawn in colour 12. False when
// the prompt was cancelled or no segment lies there; ButtonResult tells which.
bool PickSegment(TSegment& segment);

// --- record work ------------------------------------------------------------------------------
// Parameters of the crossing of the two infinite lines along a (0 at its
// start, 1 at its end) and along b; false when the lines are parallel.
bool ComputeCrossingParameters(const TSegment& a, const TSegment& b, double& u, double& v);
// The crossing of the two infinite lines (type 10, z 0); false when parallel.
bool IntersectSegmentLines(const TSegment& a, const TSegment& b, TVectorRecord& point);
// The segment moved by d to the right of its direction (negative d: left).
void MakeParallelRecords(const TSegment& segment, double d, TSegment& out);
// The corner of two segments: one end of each and their crossing (start
// type 11, then 10, z 0). False when the lines are parallel.
bool MakeCornerRecords(const TSegment& a, const TSegment& b, TVectorRecord (&out)[3]);
// Adds the segment's two records unless the list already holds it (either
// direction, within 0.001) or is full; true when added.
bool AddCollectedSegment(std::vector<TVectorRecord>& list, const TSegment& segment);
// A contour cut back or extended to the crossing of its segments ending at
// records i1 and i2: i1 < i2 keeps the part outside the two, i1 > i2 only
// the closed loop between them. False (out untouched) for neighbours, for
// indices outside the contour and for parallel lines.
bool TrimContourAtCrossing(const std::vector<TVectorRecord>& contour, int32_t i1, int32_t i2,
                           std::vector<TVectorRecord>& out);

// A run of contour points inside the corner box.
struct TCornerRun {
  int32_t first = 0;        // index of the contour's start in the records
  int32_t count = 0;        // records of the contour
  int32_t firstInside = 0;  // contour index of the run's first record
  int32_t exit = 0;         // contour index of the first record after it outside
  bool throughStart = false;
};
// The first contour with a start or line point inside the box (bounds
// included) and its run there. Extent records (1, 5) are skipped. False
// when no contour has a point inside.
bool FindCornerRun(const std::vector<TVectorRecord>& records, double xmin, double ymin, double xmax, double ymax,
                   TCornerRun& run);
// The sharp corner of the run: the crossing of the entering and the leaving
// segment in corner, and the contour rebuilt round it in out. False when the
// run holds fewer than two records, when a segment is missing (an open
// contour ending in the box), when a segment is curved or the lines are
// parallel. Arcs and curves in the run count with their end points.
bool MakeSharpCorner(const std::vector<TVectorRecord>& contour, const TCornerRun& run, TVectorRecord& corner,
                     std::vector<TVectorRecord>& out);
// Whether the run's entering or leaving segment is an arc or curve (or the
// line point that ends an arc about a centre): such a run makes no corner.
bool CornerRunMeetsCurve(const std::vector<TVectorRecord>& contour, const TCornerRun& run);

// Smoothing a contour, or a stretch of it between two picked points, into a
// curve. The stretch's points are loaded into an editor with its own command
// loop and side menu (page 24): points can be deleted, inserted and moved,
// the two end tangent handles turned, every corner cut at thirds, the points
// reduced within a growing tolerance and the curve resolution changed, while
// the curve through the points is shown live. The result is written back as
// the edited polyline or as the points of the curve.
//
// The point array: slot 0 the start handle, slots 1 .. n the points, slot
// n + 1 (= N) the end handle. The reduction resolution r (points per inch,
// tolerance 25.4 / r mm) starts at 4800, halves after each reduction and is
// reset to the first float of parameter block 23 by every edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int32_t kSmoothingSlots = 5001;
constexpr int32_t kSmoothingLoadLimit = 4998;  // points a stretch may not reach
constexpr int32_t kSmoothingStartResolution = 4800;
constexpr int16_t kSmoothingResolutionMin = 2;
constexpr int16_t kSmoothingResolutionMax = 80;

struct TSmoothingEditor {
  std::vector<TPointRecord> points = std::vector<TPointRecord>(size_t(kSmoothingSlots));
  int32_t N = 0;                  // index of the end handle (n + 1)
  int16_t curveResolution = 8;    // curve points per span
  int32_t reductionResolution = kSmoothingStartResolution;
  int32_t selected = -1;
  bool closed = false;            // first and last point of the stretch within 0.001
};

// Outcome of an editor operation.
enum class TSmoothingResult { kDone, kNothing, kRefused };

// --- the stretch ---------------------------------------------------------------------
enum class TStretchChoice { kWhole, kInner, kOuter, kOpenContour, kTooShort };
// Which stretch three picks mean (record positions, a <= b): the whole
// contour for a = b, the inner stretch for a <= c < b, else the outer one,
// refused for an open contour or when too short.
TStretchChoice ChooseSmoothingStretch(int32_t recordCount, int32_t a, int32_t b, int32_t c, bool closed);
// The records the editor gets: inner a .. b; outer b .. end and 1 .. a (the
// first of these a line point).
std::vector<TVectorRecord> CutSmoothingStretch(const std::vector<TVectorRecord>& contour, int32_t a, int32_t b,
                                               bool inner);
// The contour with the edited stretch put back: inner 0 .. a-1, the stretch,
// b+1 .. end; outer the stretch (its first record a contour start), then
// a+1 .. b, so the contour starts at b.
std::vector<TVectorRecord> PutBackSmoothingStretch(const std::vector<TVectorRecord>& contour, int32_t a, int32_t b,
                                                   bool inner, const std::vector<TVectorRecord>& stretch);

// --- the editor's points ---------------------------------------------------------------
// Slots 1 .. n from the records of types 10, 11 and 12; false for a second
// contour start or when the points reach 4998.
bool LoadSmoothingRecords(const std::vector<TVectorRecord>& records, TSmoothingEditor& editor);
// False when the first two or last two points coincide or there are fewer than 3.
bool CheckSmoothingPoints(const TSmoothingEditor& editor);
// The tangent handle of one end E from its neighbour P and the third point Q,
// two millimetres from E.
void ComputeEndHandle(const TPointRecord& e, const TPointRecord& p, const TPointRecord& q, TPointRecord& handle);
// Both handles; a closed stretch continues across its closing point.
void ComputeSmoothingHandles(TSmoothingEditor& editor);
// The reduction resolution an edit resets to: block 23's first float, rounded.
int32_t SmoothingResetResolution();
// Point or handle nearest to (x, y): the first of equal distances, from 10000.
int32_t PickSmoothingSlot(const TSmoothingEditor& editor, double x, double y);
// The k (2 .. n) of the segment k-1 .. k nearest to (x, y).
int32_t PickSmoothingSegment(const TSmoothingEditor& editor, double x, double y);
// Deletes point index (only 2 .. n-1, only while n > 3).
TSmoothingResult DeleteSmoothingPoint(TSmoothingEditor& editor, int32_t index);
// Inserts p as point k (2 .. n), only while N < 5000.
TSmoothingResult InsertSmoothingPoint(TSmoothingEditor& editor, int32_t k, const TPointRecord& p);
// Moves an interior point or a handle; the first and last points stay.
TSmoothingResult MoveSmoothingPoint(TSmoothingEditor& editor, int32_t index, const TPointRecord& p);
// Every corner cut at thirds (n becomes 2n - 2); refused (1232) when the
// slots would not suffice.
TSmoothingResult CutCornersAtThirds(TSmoothingEditor& editor);
// Removes points within the tolerance 25.4 / r, then halves r. Refused
// (1233) with 5 points or fewer, and below a resolution of 1, where the
// tolerance would be undefined.
TSmoothingResult ReduceSmoothingPoints(TSmoothingEditor& editor);
// Why a reduction is refused: 1233 with 5 points or fewer, else 5016 (the
// tolerance used up by halvings; an edit of the points renews it).
int16_t ReductionRefusalMessage(const TSmoothingEditor& editor);
// The curve through points 1 .. n: point 1, then the points of every span.
std::vector<TVectorRecord> BuildSmoothingCurve(const TSmoothingEditor& editor);

// --- the commands ---------------------------------------------------------------------
// The editor loop on a vector file of one contour; the file is rewritten
// when the user accepts (657 polyline, 658 curve). True when rewritten.
bool RunSmoothingEditor(const std::string& file);
// Command 649.
void RunContourSmoothingCommand();

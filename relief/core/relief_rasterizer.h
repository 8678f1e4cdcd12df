// The scan-line rasteriser of the relief generators: closed contours turned
// into cell ranges of relief rows, one scan line per row, and the writers
// that put heights into the selected row.
//
// Contours are vector records: a type-10 record ends a segment that starts
// at the record before it, any other type only supplies the next start.
// For a scan line y = c the crossings of every segment (both ends
// excluded) are listed; a line that meets a vertex, or gives an odd number
// of crossings, is moved down by the caller's shift and tried again, up to
// 11 tries in all. The crossings are paired from the largest x down (equal
// values: the later entry first) and the cells between each pair are
// filled: round((x - origin X) / step X) from the smaller to the larger.
//
// Scan lines run a small margin above each row's centre line (0.1 step Y
// for the 16-bit work buffer, 0.2 for float grids), so contours drawn on the
// grid never touch one exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

// Too many crossings on one scan line: the error word and the message.
constexpr int16_t kTooManyCrossingsError = 1101;
constexpr int kTooManyCrossingsMessage = 5101;

#pragma pack(push, 1)
struct TCrossingEntry {
  uint8_t available;  // 1 available, 0 already paired
  float value;        // x of a row line, y of a column line
};
#pragma pack(pop)
static_assert(sizeof(TCrossingEntry) == 5);

// One scan line holds at most this many crossings; a line with more sets
// QuietFileError 1101 and yields none.
constexpr int32_t kCrossingEntries = 5001;
constexpr int kCrossingTries = 11;              // the first try and ten retries
constexpr float kScanShiftPerRow = 1.0f / 20;   // retry shift, in step Y
constexpr float kGeneratorScanMargin = 0.1f;    // in step Y
constexpr float kBoxScanMargin = 0.2f;          // in step Y
constexpr float kCrossingSearchFloor = -10000.0f;
// Records the rasterisers append (the relief's outline) when they fill the
// outside of the contours.
constexpr int kOutlineRecords = 5;

// --- crossings --------------------------------------------------------------------------------
// Crossings of the line y = const (x = const for the column forms) with
// records 0 .. count - 1 into entries (kCrossingEntries of them).
void IntersectRowLineWithContour(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float y,
                                 float shift, int32_t& crossings);
void IntersectColumnLineWithContour(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float x,
                                    float shift, int32_t& crossings);
// The same for the listed segments only (index j: records[j - 1] to
// records[j], ascending): equal to the whole contour's crossings when the
// list holds every segment whose ends enclose the line or one of its retries
// (the line and up to ten shifts below it).
void IntersectRowLineWithSegments(const TVectorRecord* records, const int32_t* segments, int32_t segmentCount,
                                  TCrossingEntry* entries, float y, float shift, int32_t& crossings);
void IntersectColumnLineWithSegments(const TVectorRecord* records, const int32_t* segments, int32_t segmentCount,
                                     TCrossingEntry* entries, float x, float shift, int32_t& crossings);
// The segments of a contour by scan line, for callers that scan one small
// contour on many lines (a hammer blow's outline): line i, at start - i x
// step, lists the segments (index j: records[j - 1] to records[j], in
// contour order) whose ends reach from a line above it to a line below it,
// so the line and its retries meet every segment they would meet in the
// whole contour. Not usable (every line takes the whole contour) when a
// value is no number. kRows: row lines y = c; else column lines x = c.
struct TScanLineSegments {
  std::vector<int32_t> first, segments, counts;
  bool usable = false;
  template <bool kRows>
  void Build(const TVectorRecord* records, int32_t count, double start, double step, int64_t lines);
  // The crossings of line i at c, as the Intersect… functions give them.
  template <bool kRows>
  void Intersect(const TVectorRecord* records, int32_t count, int64_t i, float c, float shift,
                 TCrossingEntry* entries, int32_t& crossings) const;
};
extern template void TScanLineSegments::Build<true>(const TVectorRecord*, int32_t, double, double, int64_t);
extern template void TScanLineSegments::Build<false>(const TVectorRecord*, int32_t, double, double, int64_t);
extern template void TScanLineSegments::Intersect<true>(const TVectorRecord*, int32_t, int64_t, float, float,
                                                        TCrossingEntry*, int32_t&) const;
extern template void TScanLineSegments::Intersect<false>(const TVectorRecord*, int32_t, int64_t, float, float,
                                                         TCrossingEntry*, int32_t&) const;
inline void ListRowCrossings(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float y,
                             float shift, int16_t& crossings) {
  int32_t n = 0;
  IntersectRowLineWithContour(records, count, entries, y, shift, n);
  crossings = int16_t(n);
}
inline void ListColumnCrossings(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float x,
                                float shift, int16_t& crossings) {
  int32_t n = 0;
  IntersectColumnLineWithContour(records, count, entries, x, shift, n);
  crossings = int16_t(n);
}
// The available entry with the largest value (of equal values the later
// one; values below -10000 never), or n when none is left.
void FindLargestCrossing(const TCrossingEntry* entries, int32_t n, int32_t& index);
inline void FindLargestCrossingIndex(const TCrossingEntry* entries, int16_t n, int16_t& index) {
  int32_t i = 0;
  FindLargestCrossing(entries, n, i);
  index = int16_t(i);
}

// The row-line crossings of records 0 .. count - 1 as
// IntersectRowLineWithContour finds them (the same values, the same retries
// past a vertex on the line, the same overflow), without walking every
// record for every line: the segments are sorted by their top and kept in
// an active list while a line can cross them. Lines queried from the top
// down cost the segments near them; a line above the previous one restarts
// the list.
class TRowCrossingIndex {
 public:
  TRowCrossingIndex(const TVectorRecord* records, int32_t count);
  // False when the crossings overflow kCrossingEntries (then n is 0).
  bool List(float y, float shift, TCrossingEntry* entries, int32_t& n);

 private:
  struct TSpan {
    float low, high;
    int32_t record;  // the segment from record - 1 to record
  };
  const TVectorRecord* records_;
  int32_t count_;
  std::vector<TSpan> byTop_;                       // highest top first
  std::vector<std::pair<float, int32_t>> levels_;  // every y with its record, ascending
  std::vector<TSpan> active_;
  size_t next_ = 0;
  float last_ = 0;
  bool started_ = false;
  int32_t FirstRecordAt(float y) const;
  void Advance(float y);
};

// --- the scan loop -------------------------------------------------------------------------------
// The scan lines of the rasterisers, for generators that work out their
// own cells: from start down to end, one step Y apart; on a line with
// crossings of records 0 .. count - 1, select(y) and then fill(y, left,
// right) for every span (its columns limited to the row; spans wholly
// beside the relief left out); after every line stop(y) ends the scan when
// it returns true. False when a line held more crossings than the buffer
// takes: the scan ended there.
bool ScanContourSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count, float start,
                      float end, const std::function<void(float)>& select,
                      const std::function<void(float, int, int)>& fill, const std::function<bool(float)>& stop);

// The same, fill also given the span's two crossings (smaller x, larger x)
// as they lie, before its columns are limited to the row.
bool ScanContourCrossingSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count,
                              float start, float end, const std::function<void(float)>& select,
                              const std::function<void(float, int, int, float, float)>& fill,
                              const std::function<bool(float)>& stop);

// The number of scan lines from start down to end, one step Y apart, at
// most the relief's rows and two: a scan range never reaches beyond the
// rows by more than its margins, and a step too small to move a float y
// (a hostile header) must not scan without end.
int64_t CountScanLines(const TReliefHeader& h, float start, float end);
// A cell index quotient rounded to an int: clamped in doubles before it is
// converted (a hostile step gives quotients beyond any int), NaN far below.
int RoundCellIndex(double v);

// --- grid ----------------------------------------------------------------------------------------
// origin + index x step, the index rounded and limited to 0 .. n - 1.
float SnapXToReliefColumn(const TReliefHeader& h, float x);
float SnapYToReliefRow(const TReliefHeader& h, float y);
inline float SnapXToGridColumn(const TReliefHeader& h, float x) { return SnapXToReliefColumn(h, x); }
inline float SnapYToGridRow(const TReliefHeader& h, float y) { return SnapYToReliefRow(h, y); }
// The scan lines of a box, from start down to end: margin 0.2 and 0.1 step Y.
void GetBoxScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box);
void GetGeneratorScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box);
// The range for the kind of cells: the box margin for float cells, the
// generator's margin for 16-bit ones.
void GetCellsScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box, bool floatCells);
// Columns of the box's left and right x and rows (from the top) of its top
// and bottom y, each limited to the grid: {left, top, right, bottom}.
void GetBoxCellRange(const TReliefGrid& g, const TExtentsPair& box, int32_t (&range)[4]);

// --- rasterisers ---------------------------------------------------------------------------------
// Fill every cell inside (inside set) or outside the contours of records
// 0 .. count - 1 with the value. With the inside flag clear the relief's
// outline is appended at count (the vector grows when it must) and the box
// grows to hold it. Esc stops: ErrorCode 1 (16-bit) or QuietFileError 1
// (float); a scan line with more crossings than the buffer holds stops with
// message 5101 and error 1101 in the same channel.
// The 16-bit form writes raw cells of the work buffer and leaves rowIndex on
// the last row it selected.
void RasterizeContourIntoWorkRows(TReliefGrid& g, int& rowIndex, std::vector<TVectorRecord>& records, int32_t count,
                                  TExtentsPair& box, int16_t cell, bool inside, bool draw);
void RasterizeContourIntoRelief(TReliefGrid& g, std::vector<TVectorRecord>& records, int32_t count,
                                TExtentsPair& box, float value, bool inside, bool draw);

// --- span and cell writers ------------------------------------------------------------------------
// Heights from (left x, left height) to (right x, right height) into the
// selected row; cells only rise. Drawn on screen row screenRow when it is 0
// or more.
void WriteRowSpanHeights(TReliefGrid& g, int screenRow, float leftX, float rightX, float leftHeight,
                         float rightHeight);
// The selected row's cell takes the height (mm) when it is higher, and the
// grid's range follows it.
void RaiseCellAndRange(float height, int column, TReliefGrid& g);
// The selected row of the float mode's kind; 16-bit cells are height / Z
// unit (no origin). Raise: a higher value wins; lower: a lower one, or any
// value over an empty cell.
void RaiseCellToHeight(float height, int column, float zUnit);
void LowerCellToHeight(float height, int column, float zUnit);
// A screen line in colour 7 on screen row y from cell a to cell b.
void DrawRowSpanOnScreen(const TReliefHeader& h, int a, int b, int y);

// --- point rotation --------------------------------------------------------------------------------
// Rotates (x, y, z) about the centre, in place, angles in radians: XY then
// YZ (both always, unless both are 0); XY, YZ, XZ (each only when not 0).
void RotatePointByTwoAngles(float& x, float& y, float& z, const TVectorRecord& centre, double angleXY,
                            double angleYZ);
void RotatePointByThreeAngles(float& x, float& y, float& z, const TVectorRecord& centre, double angleXY,
                              double angleYZ, double angleXZ);

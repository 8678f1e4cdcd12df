// The scan-line rasteriser of the relief generators and its span writers.
// Sections: crossings, grid, rasterisers, span and cell writers, rotation.
#include "relief/core/relief_rasterizer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_screen.h"
#include "ui/common_dialogs.h"

namespace {


// The crossings of the line along == c; false when they overflow the buffer
// (then none are given).
template <bool kRowLine>
bool ListCrossings(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float c, float shift,
                   int32_t& n) {
  // One body serves both directions: a row line compares Y and yields X values, a column line
  // compares X and yields Y values.
  const auto along = [](const TVectorRecord& r) { return kRowLine ? r.y : r.x; };
  const auto across = [](const TVectorRecord& r) { return kRowLine ? r.x : r.y; };
  n = 0;
  if (count < 1) return true;
  // A line through a vertex, or one with an odd number of crossings, cannot be paired into spans.
  // It is moved down by shift and the whole walk starts again. When all tries fail the line ends
  // with n = 0 and still returns true, so it is left empty and is no error.
  for (int tries = 0; tries < kCrossingTries; ++tries) {
    n = 0;
    const TVectorRecord* previous = &records[0];
    // An exact comparison is enough: a line that passes very near a vertex still has a definite
    // side, only equality is ambiguous.
    bool hit = along(*previous) == c;
    for (int32_t j = 1; j < count && !hit; ++j) {
      const TVectorRecord& r = records[j];
      if (along(r) == c) hit = true;
      const float d = along(r) - along(*previous);
      // A record of another type starts a new contour, so no segment leads to it from the record
      // before. Segments parallel to the line (d = 0) have no single crossing and would divide by
      // zero.
      if (r.type == kRecLinePoint && d != 0) {
        const float t = (c - along(*previous)) / d;
        // Both ends are excluded, since a vertex on the line is dealt with by hit. From (0, 0) to
        // (10, 4) the row line at 1 gives t = 0.25 and a crossing at X 2.5.
        if (t > 0 && t < 1) {
          if (n >= kCrossingEntries) {
            n = 0;
            return false;
          }
          entries[n++] = {1, across(*previous) + t * (across(r) - across(*previous))};
        }
      }
      previous = &r;
    }
    // Only an even count splits into entry and exit pairs, which NextPair relies on.
    if (!hit && n % 2 == 0) return true;
    n = 0;
    c -= shift;
  }
  return true;
}

// The same crossings from the listed segments only (index j: records[j - 1]
// to records[j], ascending). A line meets no segment whose ends both lie on
// one side of it, and a vertex on the line is an end of a listed segment, so
// the list gives what the whole contour gives when it holds every segment
// whose ends enclose the line or one of its retries.
template <bool kRowLine>
bool ListSegmentCrossings(const TVectorRecord* records, const int32_t* segments, int32_t segmentCount,
                          TCrossingEntry* entries, float c, float shift, int32_t& n) {
  const auto along = [](const TVectorRecord& r) { return kRowLine ? r.y : r.x; };
  const auto across = [](const TVectorRecord& r) { return kRowLine ? r.x : r.y; };
  n = 0;
  for (int tries = 0; tries < kCrossingTries; ++tries) {
    n = 0;
    bool hit = false;
    for (int32_t k = 0; k < segmentCount && !hit; ++k) {
      const TVectorRecord& previous = records[segments[k] - 1];
      const TVectorRecord& r = records[segments[k]];
      // Both ends are tested because neighbours in the list need not be neighbours in the contour.
      if (along(previous) == c || along(r) == c) hit = true;
      const float d = along(r) - along(previous);
      if (r.type == kRecLinePoint && d != 0) {
        const float t = (c - along(previous)) / d;
        if (t > 0 && t < 1) {
          if (n >= kCrossingEntries) {
            n = 0;
            return false;
          }
          entries[n++] = {1, across(previous) + t * (across(r) - across(previous))};
        }
      }
    }
    // The same acceptance rule as in ListCrossings; the two must change together, since
    // TScanLineSegments::Intersect uses either one for the same contour.
    if (!hit && n % 2 == 0) return true;
    n = 0;
    c -= shift;
  }
  return true;
}

// Takes the next pair, largest first; false when fewer than two are left.
bool NextPair(TCrossingEntry* entries, int32_t n, float& smaller, float& larger) {
  // Entries are used up by clearing available, not removed, so the buffer needs no sorting.
  // Crossings 2, 5, 7, 9 come out as (7, 9), then (2, 5), then false. An index equal to n means
  // nothing was found.
  int32_t a = n, b = n;
  FindLargestCrossing(entries, n, a);
  if (a == n) return false;
  entries[a].available = 0;
  FindLargestCrossing(entries, n, b);
  if (b == n) return false;
  entries[b].available = 0;
  larger = entries[a].value;
  smaller = entries[b].value;
  return true;
}

// The columns of a pair, clipped to the row; false when the span lies
// wholly beside the relief.
bool SpanColumns(const TReliefHeader& h, float smaller, float larger, int& left, int& right) {
  // With origin 0 and step 0.5 a span from 1.3 to 2.9 gives 2.6 and 5.8, so columns 3 to 6. Only
  // the inner side of each end is clipped: a span to the right of the relief keeps left > last and
  // one to the left keeps right < 0, which the return test recognises.
  const int last = int(h.cellsPerRow) - 1;
  left = std::max(RoundCellIndex((double(smaller) - h.originX) / h.stepX), 0);
  right = std::min(RoundCellIndex((double(larger) - h.originX) / h.stepX), last);
  return left <= last && right >= 0 && left <= right;
}

// The relief's outline, widened by 0.2 step Y at bottom and top, appended
// at count; the box grows to hold it.
void AppendReliefOutline(const TReliefHeader& h, std::vector<TVectorRecord>& records, int32_t count,
                         TExtentsPair& box) {
  // Together with the contour the outline reverses the pairing of crossings: spans then run from
  // the relief's edge to the contour, which fills the outside. The widening keeps the horizontal
  // edges off the relief rows, where they would count as vertices on the line.
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(h, low, high);
  low.y -= kBoxScanMargin * h.stepY;
  high.y += kBoxScanMargin * h.stepY;
  // The vector only grows; records already present from count onwards are overwritten.
  if (records.size() < size_t(count) + kOutlineRecords) records.resize(size_t(count) + kOutlineRecords);
  // Five points close the rectangle: the first starts a contour, the last repeats the first
  // corner.
  const float xs[kOutlineRecords] = {low.x, high.x, high.x, low.x, low.x};
  const float ys[kOutlineRecords] = {low.y, low.y, high.y, high.y, low.y};
  for (int i = 0; i < kOutlineRecords; ++i)
    records[size_t(count + i)] = {i == 0 ? uint8_t(kRecContourStart) : uint8_t(kRecLinePoint), xs[i], ys[i], 0};
  // fmin and fmax ignore a NaN operand, so a box corner without a number takes the outline's
  // value.
  box.minCorner.x = std::fmin(box.minCorner.x, low.x);
  box.minCorner.y = std::fmin(box.minCorner.y, low.y);
  box.maxCorner.x = std::fmax(box.maxCorner.x, high.x);
  box.maxCorner.y = std::fmax(box.maxCorner.y, high.y);
}

}  // namespace

// Cell indices are rounded in doubles and clamped there, before they become
// ints: a hostile header (a step of 1e-30, an origin far off) gives
// quotients beyond any int, and a contour point that is not a number gives
// none. Both land far outside every relief, below it for NaN.
constexpr double kIndexLimit = 1e9;
// The limit also leaves room in an int for callers that subtract the result from a row number, as
// GetBoxCellRange does.
int RoundCellIndex(double v) {
  if (std::isnan(v)) return int(-kIndexLimit);
  return int(std::clamp(FastNearbyInt(v), -kIndexLimit, kIndexLimit));
}

// From 10 down to 0 with step 1 this gives 12: eleven lines lie in the range and the twelfth fails
// the loop's test. A range of any length is cut at rows + 2.
int64_t CountScanLines(const TReliefHeader& h, float start, float end) {
  // One line more than the quotient says: the loop's own test of y against
  // end decides the last line; this bound only stops a scan without end.
  const double lines = std::floor((double(start) - end) / h.stepY) + 2;
  // Written as a negation so that a NaN quotient also gives no lines.
  if (!(lines > 0)) return 0;
  return int64_t(std::min(lines, double(h.rows) + 2));
}

// --- crossings ---------------------------------------------------------------------------------

void IntersectRowLineWithContour(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float y,
                                 float shift, int32_t& crossings) {
  // The overflow is reported only through QuietFileError; the crossing count is then 0, so a
  // caller that ignores the error sees an empty line.
  if (!ListCrossings<true>(records, count, entries, y, shift, crossings)) QuietFileError = kTooManyCrossingsError;
}

void IntersectColumnLineWithContour(const TVectorRecord* records, int32_t count, TCrossingEntry* entries, float x,
                                    float shift, int32_t& crossings) {
  if (!ListCrossings<false>(records, count, entries, x, shift, crossings)) QuietFileError = kTooManyCrossingsError;
}

void IntersectRowLineWithSegments(const TVectorRecord* records, const int32_t* segments, int32_t segmentCount,
                                  TCrossingEntry* entries, float y, float shift, int32_t& crossings) {
  if (!ListSegmentCrossings<true>(records, segments, segmentCount, entries, y, shift, crossings))
    QuietFileError = kTooManyCrossingsError;
}

void IntersectColumnLineWithSegments(const TVectorRecord* records, const int32_t* segments, int32_t segmentCount,
                                     TCrossingEntry* entries, float x, float shift, int32_t& crossings) {
  if (!ListSegmentCrossings<false>(records, segments, segmentCount, entries, x, shift, crossings))
    QuietFileError = kTooManyCrossingsError;
}

// Sorts the segments by scan line in two passes: the first counts the segments of each line, the
// second places them. Line i then owns segments[first[i]] up to, but not including,
// segments[first[i + 1]]. A segment is listed under each line it may touch, so Intersect looks at
// a short list instead of the whole contour.
template <bool kRows>
void TScanLineSegments::Build(const TVectorRecord* records, int32_t count, double start, double step, int64_t lines) {
  // Stays false on each early return below, which sends Intersect to the full contour walk.
  usable = false;
  lines = std::max<int64_t>(lines, 0);
  first.assign(size_t(lines) + 1, 0);
  counts.assign(size_t(lines), 0);
  segments.clear();
  const auto along = [](const TVectorRecord& r) { return kRows ? double(r.y) : double(r.x); };
  // The lines within one step of the segment's ends (its retries reach half
  // a step below a line).
  const auto lineRange = [&](int32_t j, int64_t& i0, int64_t& i1) {
    const double p = along(records[j - 1]), q = along(records[j]);
    const double lo = std::min(p, q), hi = std::max(p, q);
    i0 = int64_t(std::clamp(std::floor((start - hi) / step) - 1, 0.0, double(lines)));
    i1 = int64_t(std::clamp(std::ceil((start - lo) / step) + 1, -1.0, double(lines - 1)));
  };
  if (!(step > 0) || !std::isfinite(start)) return;
  for (int32_t j = 1; j < count; ++j) {
    // A point that is not finite has no line range, so the whole index is given up instead of
    // dropping the segment.
    if (!std::isfinite(along(records[j - 1])) || !std::isfinite(along(records[j]))) return;
    int64_t i0 = 0, i1 = -1;
    lineRange(j, i0, i1);
    for (int64_t i = i0; i <= i1; ++i) ++counts[size_t(i)];
  }
  // Running sums turn counts into start positions: 2, 0, 3 become 0, 2, 2, 5.
  for (int64_t i = 0; i < lines; ++i) first[size_t(i) + 1] = first[size_t(i)] + counts[size_t(i)];
  segments.resize(size_t(first[size_t(lines)]));
  // From here counts no longer holds counts but the next free place of each line.
  for (int64_t i = 0; i < lines; ++i) counts[size_t(i)] = first[size_t(i)];
  // Must visit the same segments with the same ranges as the first pass, or the places run over
  // into the next line. Ascending j keeps each line's list ascending.
  for (int32_t j = 1; j < count; ++j) {
    int64_t i0 = 0, i1 = -1;
    lineRange(j, i0, i1);
    for (int64_t i = i0; i <= i1; ++i) segments[size_t(counts[size_t(i)]++)] = j;
  }
  usable = true;
}

// Line i must be the one at start - i x step of the Build call, and records the same contour,
// since only indices are stored. A line number outside the index, or an unusable index, falls back
// to the full walk.
template <bool kRows>
void TScanLineSegments::Intersect(const TVectorRecord* records, int32_t count, int64_t i, float c, float shift,
                                  TCrossingEntry* entries, int32_t& crossings) const {
  if (!usable || i < 0 || size_t(i) + 1 >= first.size()) {
    if (kRows) IntersectRowLineWithContour(records, count, entries, c, shift, crossings);
    else IntersectColumnLineWithContour(records, count, entries, c, shift, crossings);
    return;
  }
  const int32_t* listed = segments.data() + first[size_t(i)];
  const int32_t n = first[size_t(i) + 1] - first[size_t(i)];
  if (kRows) IntersectRowLineWithSegments(records, listed, n, entries, c, shift, crossings);
  else IntersectColumnLineWithSegments(records, listed, n, entries, c, shift, crossings);
}

// The template bodies stand in this source file, so these instantiations are what other sources
// link against.
template void TScanLineSegments::Build<true>(const TVectorRecord*, int32_t, double, double, int64_t);
template void TScanLineSegments::Build<false>(const TVectorRecord*, int32_t, double, double, int64_t);
template void TScanLineSegments::Intersect<true>(const TVectorRecord*, int32_t, int64_t, float, float,
                                                 TCrossingEntry*, int32_t&) const;
template void TScanLineSegments::Intersect<false>(const TVectorRecord*, int32_t, int64_t, float, float,
                                                  TCrossingEntry*, int32_t&) const;

// Returns n as the index when no entry is available or all lie below the search floor. Of equal
// values the last one wins, which makes no difference to the pair formed.
void FindLargestCrossing(const TCrossingEntry* entries, int32_t n, int32_t& index) {
  index = n;
  float largest = kCrossingSearchFloor;
  for (int32_t i = 0; i < n; ++i)
    if (entries[i].available != 0 && entries[i].value >= largest) {
      largest = entries[i].value;
      index = i;
    }
}

// --- the crossing index --------------------------------------------------------------------------

TRowCrossingIndex::TRowCrossingIndex(const TVectorRecord* records, int32_t count)
    : records_(records), count_(std::max(count, 0)) {
  // A list of record heights sorted by Y, then by record number, lets FirstRecordAt find a vertex
  // on the line by binary search. NaN heights are left out because they have no place in an
  // ordering; they could never equal the line either.
  for (int32_t j = 0; j < count_; ++j) {
    const float y = records[j].y;  // a copy: the records are packed
    if (!std::isnan(y)) levels_.emplace_back(y, j);
  }
  std::sort(levels_.begin(), levels_.end(), [](const auto& l, const auto& r) {
    return l.first < r.first || (l.first == r.first && l.second < r.second);
  });
  // The segments that can be crossed, each kept under the number of its end record. Sorted by
  // their upper end, they can be taken up in turn as the scan goes down.
  for (int32_t j = 1; j < count_; ++j) {
    const TVectorRecord& p = records[j - 1];
    const TVectorRecord& r = records[j];
    if (r.type != kRecLinePoint) continue;
    // Only a finite, nonzero height difference between finite ends can give
    // 0 < t < 1; such a t means the line lies between the ends.
    const float from = p.y, to = r.y, d = to - from;  // copies: the records are packed
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(d) || d == 0) continue;
    byTop_.push_back({std::min(from, to), std::max(from, to), j});
  }
  std::stable_sort(byTop_.begin(), byTop_.end(), [](const TSpan& l, const TSpan& r) { return l.high > r.high; });
}

// The lower bound lands on the smallest record number among equal heights, the first vertex a walk
// along the contour would meet. Without a match the result is count_, which List takes as no hit.
int32_t TRowCrossingIndex::FirstRecordAt(float y) const {
  const auto it = std::lower_bound(levels_.begin(), levels_.end(), y,
                                   [](const std::pair<float, int32_t>& l, float v) { return l.first < v; });
  return it != levels_.end() && it->first == y ? it->second : count_;
}

// Keeps in active_ just the segments whose height range holds y. Going down, each segment enters
// once and leaves once, so a full scan costs little more than the crossings themselves. A y above
// the last one, or NaN, starts over from the top.
void TRowCrossingIndex::Advance(float y) {
  if (!started_ || y > last_ || std::isnan(y)) {
    active_.clear();
    next_ = 0;
  }
  started_ = true;
  last_ = y;
  if (std::isnan(y)) return;
  while (next_ < byTop_.size() && byTop_[next_].high >= y) active_.push_back(byTop_[next_++]);
  // Spans wholly above the line leave: the lines only go down from here.
  size_t kept = 0;
  // Compacts in place: kept never overtakes the element being read, and the order of the remaining
  // spans is unchanged.
  for (const TSpan& s : active_)
    if (!(s.low > y)) active_[kept++] = s;
  active_.resize(kept);
}

// Gives the same crossings as ListCrossings for a row line, though in order of the segments' tops;
// NextPair searches for the largest, so the order does not matter. Tries, shift and the overflow
// result follow the same rules.
bool TRowCrossingIndex::List(float c, float shift, TCrossingEntry* entries, int32_t& n) {
  n = 0;
  if (count_ < 1) return true;
  for (int tries = 0; tries < kCrossingTries; ++tries) {
    n = 0;
    Advance(c);
    // The walk stops at the first record on the line; the crossings of the
    // segments before it count towards an overflow.
    const int32_t hit = FirstRecordAt(c);
    for (const TSpan& s : active_) {
      // The segment that ends in the hit record itself would give t = 1 and no crossing, so
      // leaving it out changes nothing.
      if (s.record >= hit) continue;
      const TVectorRecord& previous = records_[s.record - 1];
      const TVectorRecord& r = records_[s.record];
      const float d = r.y - previous.y;
      // d cannot be zero: the constructor dropped level segments.
      const float t = (c - previous.y) / d;
      if (t > 0 && t < 1) {
        if (n >= kCrossingEntries) {
          n = 0;
          return false;
        }
        entries[n++] = {1, previous.x + t * (r.x - previous.x)};
      }
    }
    if (hit == count_ && n % 2 == 0) return true;
    n = 0;
    c -= shift;
  }
  return true;
}

// --- the scan loop -------------------------------------------------------------------------------

bool ScanContourSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count, float start,
                      float end, const std::function<void(float)>& select,
                      const std::function<void(float, int, int)>& fill, const std::function<bool(float)>& stop) {
  // The plain form only hides the exact crossing values; the order of calls and the result are
  // those of the crossing form.
  return ScanContourCrossingSpans(
      h, records, count, start, end, select, [&](float y, int left, int right, float, float) { fill(y, left, right); },
      stop);
}

// Goes down line by line: select once for a line with crossings, then fill for each span from
// right to left, then stop, which is also asked on empty lines. False means only that the
// crossings overflowed; an abort through stop returns true, so the callback must record it itself.
bool ScanContourCrossingSpans(const TReliefHeader& h, const std::vector<TVectorRecord>& records, int32_t count,
                              float start, float end, const std::function<void(float)>& select,
                              const std::function<void(float, int, int, float, float)>& fill,
                              const std::function<bool(float)>& stop) {
  if (!(h.stepY > 0) || !(h.stepX > 0) || h.cellsPerRow == 0 || h.rows == 0) return true;
  // A count beyond the vector is cut back, so the index never reads past the records.
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  std::vector<TCrossingEntry> entries(kCrossingEntries);
  const float shift = h.stepY * kScanShiftPerRow;
  const int64_t lines = CountScanLines(h, start, end);
  TRowCrossingIndex index(records.data(), count);
  for (int64_t i = 0; i < lines; ++i) {
    // Computed from the line number instead of by repeated subtraction, so rounding errors do not
    // add up over many rows. The callbacks get this y even when the crossings come from a line
    // shifted lower.
    const float y = float(double(start) - double(i) * h.stepY);
    // This test decides the last line; as a negation it also ends the scan when y or end is NaN.
    if (!(y >= end)) break;
    int32_t n = 0;
    if (!index.List(y, shift, entries.data(), n)) return false;
    if (n > 0) {
      select(y);
      float smaller = 0, larger = 0;
      int left = 0, right = 0;
      // SpanColumns may reject a pair that lies beside the relief; the loop still goes on to the
      // remaining pairs.
      while (NextPair(entries.data(), n, smaller, larger))
        if (SpanColumns(h, smaller, larger, left, right)) fill(y, left, right, smaller, larger);
    }
    if (stop(y)) return true;
  }
  return true;
}

// --- grid ----------------------------------------------------------------------------------------

namespace {
float Snap(float origin, float step, int n, float v) {
  const int index = std::clamp(RoundCellIndex((double(v) - origin) / step), 0, std::max(n - 1, 0));
  return float(double(origin) + double(index) * step);
}

// The scan starts a margin above the row nearest the box's top. With origin 0, step 1, a margin of
// 0.2 and a box from 2.3 to 7.6 it runs from 8.2 to 2.1, so the lines are 8.2, 7.2 and on down to
// 2.2. The margin keeps the lines off the exact row positions, where contour points often lie.
void ScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box, float margin) {
  const float m = margin * h.stepY;
  start = SnapYToReliefRow(h, box.maxCorner.y) + m;
  end = box.minCorner.y - m;
  // A box reaching below the relief is cut one margin under the origin. A box whose bottom is more
  // than a step above the top row leaves start equal to end, a range of a single line.
  if (end < h.originY - m) end = h.originY - m;
  else if (end > h.originY + float(h.rows) * h.stepY) end = start;
}
}  // namespace

float SnapXToReliefColumn(const TReliefHeader& h, float x) { return Snap(h.originX, h.stepX, h.cellsPerRow, x); }
float SnapYToReliefRow(const TReliefHeader& h, float y) { return Snap(h.originY, h.stepY, h.rows, y); }

void GetBoxScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box) {
  ScanRange(start, end, h, box, kBoxScanMargin);
}
void GetGeneratorScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box) {
  ScanRange(start, end, h, box, kGeneratorScanMargin);
}
// The choice matches the rasterisers: float cells are scanned with the margin of
// RasterizeContourIntoRelief, whole-number cells with that of RasterizeContourIntoWorkRows.
void GetCellsScanRange(float& start, float& end, const TReliefHeader& h, const TExtentsPair& box, bool floatCells) {
  ScanRange(start, end, h, box, floatCells ? kBoxScanMargin : kGeneratorScanMargin);
}

void GetBoxCellRange(const TReliefGrid& g, const TExtentsPair& box, int32_t (&range)[4]) {
  const TReliefHeader& h = g.header;
  // An empty relief yields all zeros, which looks the same as the single cell (0, 0); callers must
  // test the size themselves.
  range[0] = range[1] = range[2] = range[3] = 0;
  if (h.rows == 0 || h.cellsPerRow == 0) return;
  const int lastColumn = h.cellsPerRow - 1, lastRow = h.rows - 1;
  // Clamping means a box wholly beside the relief still yields the nearest edge cells, not an
  // empty range.
  const auto column = [&](float x) {
    return std::clamp(RoundCellIndex((double(x) - h.originX) / h.stepX), 0, lastColumn);
  };
  // File row r lies at Y = (rows - 1 - r) x Y step + Y origin.
  const auto row = [&](float y) {
    return std::clamp(lastRow - RoundCellIndex((double(y) - h.originY) / h.stepY), 0, lastRow);
  };
  range[0] = column(box.minCorner.x);
  range[1] = row(box.maxCorner.y);
  range[2] = column(box.maxCorner.x);
  range[3] = row(box.minCorner.y);
}

// --- rasterisers ---------------------------------------------------------------------------------

namespace {

// Both rasterisers: select(y) picks the row of a scan line (nullptr when the
// grid holds none); the work buffer reports through ErrorCode and the
// toolkit's Esc question, float grids through the quiet error word.
template <typename T, typename Select>
void Rasterize(const TReliefHeader& h, std::vector<TVectorRecord>& records, int32_t count, TExtentsPair& box,
               bool inside, float margin, Select select, T value, bool draw, bool quiet) {
  const auto fail = [quiet](int16_t code) {
    if (quiet) QuietFileError = code;
    else ErrorCode = code;
  };
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  // To fill the outside, the caller's records and box are changed: the outline is written behind
  // the contour and the box widened. The caller's own count stays as it was, so a repeated call
  // overwrites the outline.
  if (!inside) {
    AppendReliefOutline(h, records, count, box);
    count += kOutlineRecords;
  }
  // Must follow the outline step, because the range is taken from the widened box.
  float start = 0, end = 0;
  ScanRange(start, end, h, box, margin);
  // Shared by the callbacks: select sets the row and its screen line, and the fills of the same
  // scan line use them.
  int screenRow = 0;
  T* row = nullptr;
  const bool scanned = ScanContourSpans(
      h, records, count, start, end,
      [&](float y) {
        row = select(y);
        screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        // A scan line the grid holds no row for is neither filled nor drawn.
        if (row == nullptr) return;
        // Both ends are already clipped to 0 and cellsPerRow - 1, so the row must hold cellsPerRow
        // cells.
        std::fill(row + left, row + right + 1, value);
        if (draw) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float) {
        // Asked once per scan line. Rows filled before the abort keep their new values.
        if (!(quiet ? PollEscapeAbort() : CheckEscapeAbort() != 0)) return false;
        fail(1);
        return true;
      });
  // Reached only on a crossing overflow, not after Esc; the rows above the failing line are
  // already filled.
  if (!scanned) {
    ShowMessageNumber(kTooManyCrossingsMessage);
    fail(kTooManyCrossingsError);
  }
}

}  // namespace

void RasterizeContourIntoWorkRows(TReliefGrid& g, int& rowIndex, std::vector<TVectorRecord>& records, int32_t count,
                                  TExtentsPair& box, int16_t cell, bool inside, bool draw) {
  // The cast turns a negative index into a huge one, so one comparison rejects rows on either side
  // of the grid. rowIndex belongs to the caller and keeps the last selected row.
  const auto select = [&](float y) -> int16_t* {
    SelectReliefRowIndexAtY(g, rowIndex, y);
    return size_t(rowIndex) < g.rows16.size() ? g.rows16[size_t(rowIndex)].data() : nullptr;
  };
  Rasterize(g.header, records, count, box, inside, kGeneratorScanMargin, select, cell, draw, false);
}

void RasterizeContourIntoRelief(TReliefGrid& g, std::vector<TVectorRecord>& records, int32_t count,
                                TExtentsPair& box, float value, bool inside, bool draw) {
  // Runs in quiet mode, so Esc and overflow are reported in QuietFileError and ErrorCode is not
  // set here.
  const auto select = [&](float y) { return SelectFloatReliefRowAt(g, y); };
  Rasterize(g.header, records, count, box, inside, kBoxScanMargin, select, value, draw, true);
}

// --- span and cell writers ------------------------------------------------------------------------

void RaiseCellAndRange(float height, int column, TReliefGrid& g) {
  // Raises one cell of the row selected beforehand and lets the header's range follow. Whether the
  // grid holds float rows decides which global row pointer is used; that pointer must point to a
  // row of this grid.
  TReliefHeader& h = g.header;
  if (!g.rowsFloat.empty()) {
    assert(CurrentFloatReliefRow != nullptr && column >= 0 && column < int(h.cellsPerRow));
    float& cell = CurrentFloatReliefRow[column];
    // The negated test also turns away a NaN height.
    if (!(height > cell)) return;
    cell = height;
    if (height > h.highestHeight) h.highestHeight = height;
    else if (height < h.lowestHeight) h.lowestHeight = height;
    return;
  }
  assert(ReliefRowBuffer != nullptr && column >= 0 && column < int(h.cellsPerRow));
  // Whole-number cells count zUnit steps above the Z origin: height 12.5 with origin 10 and unit
  // 0.5 becomes 5. The comparison below is made on these rounded values, so a gain too small to
  // change the unit leaves the cell alone.
  const double raw = std::nearbyint((double(height) - h.originZ) / h.zUnit);
  const int16_t v = CellFromUnits(raw);
  int16_t& cell = ReliefRowBuffer[column];
  if (v <= cell) return;
  cell = v;
  if (v > h.highestCell) h.highestCell = v;
  else if (v < h.lowestCell) h.lowestCell = v;
}

namespace {
// No Z origin is subtracted here, unlike in RaiseCellAndRange, so callers must pass heights
// relative to it.
int16_t UnitCell(float height, float zUnit) {
  const double raw = std::nearbyint(double(height) / zUnit);
  return CellFromUnits(raw);
}
}  // namespace

// Works on the current row chosen by the global float mode and does not touch the header's lowest
// and highest values; a caller that needs them must update them. A row must have been selected
// first.
void RaiseCellToHeight(float height, int column, float zUnit) {
  assert(column >= 0);
  if (FloatReliefMode) {
    if (height > CurrentFloatReliefRow[column]) CurrentFloatReliefRow[column] = height;
    return;
  }
  const int16_t v = UnitCell(height, zUnit);
  if (v > ReliefRowBuffer[column]) ReliefRowBuffer[column] = v;
}

// The counterpart of RaiseCellToHeight, with one extra case: a cell without height takes any
// height, since its marker is lower than real values and a plain minimum would never replace it.
void LowerCellToHeight(float height, int column, float zUnit) {
  assert(column >= 0);
  if (FloatReliefMode) {
    float& cell = CurrentFloatReliefRow[column];
    if (height < cell || !(cell > kNoHeightFloat)) cell = height;
    return;
  }
  const int16_t v = UnitCell(height, zUnit);
  int16_t& cell = ReliefRowBuffer[column];
  if (v < cell || cell == kNoHeightCell) cell = v;
}

// Raises the cells of one row between two X positions to heights on the straight line between the
// ends. The row must be selected before the call and leftX must not exceed rightX.
void WriteRowSpanHeights(TReliefGrid& g, int screenRow, float leftX, float rightX, float leftHeight,
                         float rightHeight) {
  const TReliefHeader& h = g.header;
  if (!(h.stepX > 0) || h.cellsPerRow == 0) return;
  const int cells = h.cellsPerRow;
  // Kept as fractions of a column, because comparing them with the rounded columns tells below
  // whether an end cell's centre lies outside the span.
  const double fl = (double(leftX) - h.originX) / h.stepX;
  const double fr = (double(rightX) - h.originX) / h.stepX;
  if (!std::isfinite(fl) || !std::isfinite(fr)) return;
  // Clamped as doubles first, since converting a value beyond the int range is undefined.
  int first = int(std::clamp(std::nearbyint(fl), -1e9, 1e9));
  int last = int(std::clamp(std::nearbyint(fr), -1e9, 1e9));
  first = std::max(first, 0);
  if (first >= cells || last < 0) return;
  last = std::min(last, cells - 1);
  // Saved now because first and last move inwards while the end cells are written.
  const int drawFirst = first, drawLast = last;
  // A span within one cell takes the left height; this also keeps a zero width out of the slope
  // division.
  if (first == last) {
    RaiseCellAndRange(leftHeight, first, g);
  } else {
    // Rounding can pick a cell whose centre lies outside the span. For columns 2.3 to 5.8 the
    // cells are 2 to 6; cell 2 takes the left height and cell 6 the right one, so nothing is
    // extrapolated, and cells 3 to 5 are interpolated. An end clipped at the relief's edge is
    // interpolated too.
    if (fl > first) RaiseCellAndRange(leftHeight, first++, g);
    if (first <= last && last > fr) RaiseCellAndRange(rightHeight, last--, g);
    // The cells between lie inside the span: heights at their centres.
    const double slope = (double(rightHeight) - leftHeight) / (double(rightX) - leftX);
    for (int k = first; k <= last; ++k) {
      const double x = double(h.originX) + double(k) * h.stepX;
      RaiseCellAndRange(float(leftHeight + slope * (x - leftX)), k, g);
    }
  }
  // A negative screen row means write without drawing.
  if (screenRow >= 0) DrawReliefRowSpan(h, drawFirst, drawLast, screenRow);
}

void DrawRowSpanOnScreen(const TReliefHeader& h, int a, int b, int y) { DrawReliefRowSpan(h, a, b, y); }

// --- point rotation --------------------------------------------------------------------------------

namespace {
// Turns (u, v) about zero by an angle in radians, from u towards v, through radius and direction.
// The direction of (-1, 1) is atan(-1) + pi, or 135 degrees; turned by 90 it becomes 225 degrees,
// the point (-1, -1).
void RotateInPlane(float& u, float& v, double angle) {
  const double r = std::sqrt(double(u) * u + double(v) * v);
  double a = 0;
  // u = 0 would divide by zero. For the point (0, 0) the chosen direction does not matter, as the
  // radius is 0.
  if (u == 0) a = v > 0 ? M_PI / 2 : -M_PI / 2;
  else a = std::atan(double(v) / u) + (u < 0 ? M_PI : 0);
  a += angle;
  u = float(r * std::cos(a));
  v = float(r * std::sin(a));
}
}  // namespace

// Turns first in the XY plane, then in the YZ plane with the Y already turned; exchanging the
// steps gives another point. Two turns of 90 degrees take (1, 0, 0) to (0, 1, 0) and on to (0, 0,
// 1), while the reverse order ends at (0, 1, 0).
void RotatePointByTwoAngles(float& x, float& y, float& z, const TVectorRecord& centre, double angleXY,
                            double angleYZ) {
  // With no turn the point is returned bit for bit, without the rounding of moving it to the
  // centre and back.
  if (angleXY == 0 && angleYZ == 0) return;
  x -= centre.x, y -= centre.y, z -= centre.z;
  RotateInPlane(x, y, angleXY);
  RotateInPlane(y, z, angleYZ);
  x += centre.x, y += centre.y, z += centre.z;
}

// Order XY, YZ, XZ, each turn working on the result of the one before. Planes with angle 0 are
// skipped, so their coordinates are not rounded through sine and cosine.
void RotatePointByThreeAngles(float& x, float& y, float& z, const TVectorRecord& centre, double angleXY,
                              double angleYZ, double angleXZ) {
  if (angleXY == 0 && angleYZ == 0 && angleXZ == 0) return;
  x -= centre.x, y -= centre.y, z -= centre.z;
  if (angleXY != 0) RotateInPlane(x, y, angleXY);
  if (angleYZ != 0) RotateInPlane(y, z, angleYZ);
  if (angleXZ != 0) RotateInPlane(x, z, angleXZ);
  x += centre.x, y += centre.y, z += centre.z;
}

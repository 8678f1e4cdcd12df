// Self-intersection check and kink removal.
//
// Sections: grid and cell clip; crossing and coincident-point search; the
// check; kink removal.
#include "paths/self_intersection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "paths/path_generation.h"
#include "ui/common_dialogs.h"
#include "view/curves_to_lines.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Records per cell the grid aims at, below and from 10,000 records.
constexpr double kCellRecordsSmall = 80.0;
constexpr double kCellRecordsLarge = 100.0;
constexpr int32_t kLargeFileRecords = 10000;
// The one cell of a small file.
constexpr float kWholeCellMin = -10000.0f;
constexpr float kWholeCellSize = 20000.0f;
// Consecutive points closer than this in x and in y are one point.
constexpr float kMergeGap = 0.001f;
// A crossing lies strictly inside both segments by these margins.
constexpr double kCrossingLow = 0.00001;
constexpr double kCrossingHigh = 0.999999;
// Squared distance below which two points coincide (0.001 mm).
constexpr double kNearPointSquare = 0.000001;
constexpr int kHitMarker = 1;
constexpr int kHitColour = 13;
constexpr int kPathColourAfterHit = 12;
constexpr uint8_t kMarksViewMode = 2;
constexpr int16_t kMsgCrossingsFound = 1616;
constexpr int16_t kMsgNearPoints1 = 1886;
constexpr int16_t kMsgNearPoints2 = 1887;
constexpr int16_t kMsgNearPoints3 = 1888;
constexpr int16_t kMsgNearPoints4 = 1889;

int Outcode(float x, float y, float xmin, float ymin, float xmax, float ymax) {
  int code = 0;
  if (x < xmin) code |= 1;
  else if (x > xmax) code |= 2;
  if (y < ymin) code |= 4;
  else if (y > ymax) code |= 8;
  return code;
}

void AddHit(THitList& hits, double x, double y) {
  hits.x.push_back(float(x));
  hits.y.push_back(float(y));
  SetDrawColorAndMode(kCopyMode, kHitColour);
  DrawPointMarker(kHitMarker, float(x), float(y));
  SetDrawColorAndMode(kCopyMode, kPathColourAfterHit);
}

bool IsPointRecord(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint;
}

}  // namespace

// --- grid and cell clip ------------------------------------------------------------------

int32_t CountGridCellsPerSide(int32_t n) {
  const double k = n < kLargeFileRecords ? kCellRecordsSmall : kCellRecordsLarge;
  const double c = std::nearbyint(std::sqrt(double(std::max(n, 0)) / k));  // halves to even
  return c < 1.0 ? 1 : int32_t(c);
}

void ClipContoursToCell(TVectorArray& array, float xmin, float ymin, float xmax, float ymax,
                        std::vector<TCellPoint>& list) {
  list.clear();
  TVectorRecord* previous = nullptr;
  for (int32_t i = 0; i < array.count; ++i) {
    TVectorRecord& r = array.records[i];
    if (r.type == kRecContourStart) {
      previous = &r;
      continue;
    }
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (previous == nullptr) {
      previous = &r;
      continue;
    }
    if (std::fabs(r.x - previous->x) <= kMergeGap && std::fabs(r.y - previous->y) <= kMergeGap) {
      r.type = previous->type;  // a duplicate right after a start becomes the start
      previous = &r;
      continue;
    }
    const int a = Outcode(previous->x, previous->y, xmin, ymin, xmax, ymax);
    const int b = Outcode(r.x, r.y, xmin, ymin, xmax, ymax);
    if ((a & b) == 0) {
      if (a != 0 || previous->type == kRecContourStart) list.push_back({kRecContourStart, previous->x, previous->y});
      list.push_back({kRecLinePoint, r.x, r.y});
    }
    previous = &r;
  }
}

// --- crossing and coincident-point search ------------------------------------------------

namespace {

// A pair of the cell list that hit: i < j, and the hit's place.
struct TCellHit {
  int32_t i, j;
  double x, y;
};

bool CellHitBefore(const TCellHit& a, const TCellHit& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; }

// The hits in the order of the pair loop (first point, then second), each
// counted, up to the cap; stopAtFirst ends the search at the first.
void AddCellHits(std::vector<TCellHit>& found, THitList& hits, uint8_t stopAtFirst, int32_t& counter,
                 TCrossingCounts& counts) {
  std::sort(found.begin(), found.end(), CellHitBefore);
  for (const TCellHit& h : found) {
    if (hits.Count() >= kMaxIntersectionHits) {
      counts.aborted = true;
      return;
    }
    AddHit(hits, h.x, h.y);
    ++counter;
    if (stopAtFirst != 0) {
      counts.aborted = true;
      return;
    }
  }
}

// Esc is looked at once per this many segments or points of a cell.
constexpr int32_t kCellEscapePoll = 256;

// The x range of a segment, widened by a little more than the crossing
// test's margins, so that rounding in that test never finds a crossing
// outside the ranges compared.
struct TCellSpan {
  double lo, hi, ylo, yhi;
  int32_t i;
};

TCellSpan SpanOfCellSegment(const TCellPoint& a, const TCellPoint& b, int32_t i) {
  const double x0 = std::min<double>(a.x, b.x), x1 = std::max<double>(a.x, b.x);
  const double y0 = std::min<double>(a.y, b.y), y1 = std::max<double>(a.y, b.y);
  const double pad = 1e-5 * ((x1 - x0) + (y1 - y0)) + 1e-9 * (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
  return {x0 - pad, x1 + pad, y0 - pad, y1 + pad, i};
}

bool FiniteCellPoint(const TCellPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Segments whose x ranges overlap are paired in a sweep along x: a crossing
// lies inside both segments, so no other pair can cross. A segment with a
// coordinate that is no number or infinite crosses nothing (the test's
// quotients are then no numbers or zero).
void FindCellCrossings(const std::vector<TCellPoint>& list, THitList& hits, uint8_t stopAtFirst,
                       TCrossingCounts& counts) {
  const int32_t m = int32_t(list.size());
  if (m <= 3) return;
  std::vector<TCellSpan> spans;
  spans.reserve(size_t(m));
  for (int32_t i = 1; i < m; ++i)
    if (list[i].type != kRecContourStart && FiniteCellPoint(list[i - 1]) && FiniteCellPoint(list[i]))
      spans.push_back(SpanOfCellSegment(list[i - 1], list[i], i));
  std::sort(spans.begin(), spans.end(),
            [](const TCellSpan& a, const TCellSpan& b) { return a.lo != b.lo ? a.lo < b.lo : a.i < b.i; });
  std::vector<TCellHit> found;
  std::vector<const TCellSpan*> active;
  int32_t polled = 0;
  for (const TCellSpan& next : spans) {
    size_t kept = 0;
    for (const TCellSpan* other : active) {
      if (other->hi < next.lo) continue;  // left behind for good
      active[kept++] = other;
      if (other->yhi < next.ylo || next.yhi < other->ylo) continue;
      // The pair as the pair loop takes it: the earlier segment first, not
      // its neighbour.
      const int32_t i = std::min(other->i, next.i), j = std::max(other->i, next.i);
      if (j < i + 2) continue;
      const TCellPoint& a0 = list[i - 1];
      const double dx = double(list[i].x) - a0.x, dy = double(list[i].y) - a0.y;
      const TCellPoint& b0 = list[j - 1];
      const double ex = double(b0.x) - list[j].x, ey = double(b0.y) - list[j].y;
      const double den = dy * ex - dx * ey;
      if (den == 0.0) continue;
      const double wx = double(b0.x) - a0.x, wy = double(b0.y) - a0.y;
      const double t = (wy * ex - wx * ey) / den;
      if (!(t > kCrossingLow && t < kCrossingHigh)) continue;
      const double s = (wx * dy - wy * dx) / den;
      if (!(s > kCrossingLow && s < kCrossingHigh)) continue;
      found.push_back({i, j, a0.x + t * dx, a0.y + t * dy});
    }
    active.resize(kept);
    active.push_back(&next);
    if (++polled % kCellEscapePoll == 0 && CheckEscapeAbort() != 0) {
      counts.aborted = true;
      return;
    }
  }
  AddCellHits(found, hits, stopAtFirst, counts.crossings, counts);
  if (!counts.aborted && CheckEscapeAbort() != 0) counts.aborted = true;
}

namespace {

// Points beyond this (or no numbers) are compared with every other point:
// their cell keys of 0.001 would not fit.
constexpr double kKeyedCoordinateLimit = 1e12;

bool NearCellPoints(const TCellPoint& a, const TCellPoint& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return !(dx * dx + dy * dy >= kNearPointSquare);
}

}  // namespace

// Points closer than 0.001 lie in the same or a neighbouring square of
// 0.001: each point looks into the nine squares around its own. A point
// that is no number coincides with every other, as the distance test says.
void FindCellNearPoints(const std::vector<TCellPoint>& list, THitList& hits, TCrossingCounts& counts) {
  struct TKeyed {
    int64_t kx, ky;
    int32_t i;
  };
  const auto before = [](const TKeyed& a, const TKeyed& b) {
    return a.kx != b.kx ? a.kx < b.kx : a.ky != b.ky ? a.ky < b.ky : a.i < b.i;
  };
  std::vector<TKeyed> keyed;
  std::vector<int32_t> loose;  // compared with every point
  std::vector<int32_t> points;
  const int32_t m = int32_t(list.size());
  for (int32_t i = 0; i < m; ++i) {
    if (list[i].type == kRecContourStart) continue;
    points.push_back(i);
    const double x = list[i].x, y = list[i].y;
    if (std::fabs(x) < kKeyedCoordinateLimit && std::fabs(y) < kKeyedCoordinateLimit)
      keyed.push_back({int64_t(std::floor(x * 1000.0)), int64_t(std::floor(y * 1000.0)), i});
    else
      loose.push_back(i);
  }
  std::sort(keyed.begin(), keyed.end(), before);
  std::vector<TCellHit> found;
  int32_t polled = 0;
  for (const TKeyed& p : keyed) {
    for (int64_t ddx = -1; ddx <= 1; ++ddx)
      for (int64_t ddy = -1; ddy <= 1; ++ddy) {
        const TKeyed from{p.kx + ddx, p.ky + ddy, p.i + 1};
        for (auto q = std::lower_bound(keyed.begin(), keyed.end(), from, before);
             q != keyed.end() && q->kx == from.kx && q->ky == from.ky; ++q)
          if (NearCellPoints(list[size_t(p.i)], list[size_t(q->i)]))
            found.push_back({p.i, q->i, list[size_t(q->i)].x, list[size_t(q->i)].y});
      }
    if (++polled % kCellEscapePoll == 0 && CheckEscapeAbort() != 0) {
      counts.aborted = true;
      return;
    }
  }
  for (const int32_t b : loose) {
    for (const int32_t k : points) {
      if (k == b || (k > b && std::binary_search(loose.begin(), loose.end(), k))) continue;
      const int32_t i = std::min(b, k), j = std::max(b, k);
      if (NearCellPoints(list[size_t(i)], list[size_t(j)])) found.push_back({i, j, list[size_t(j)].x, list[size_t(j)].y});
    }
    if (CheckEscapeAbort() != 0) {
      counts.aborted = true;
      return;
    }
  }
  AddCellHits(found, hits, 0, counts.nearPoints, counts);
  if (!counts.aborted && CheckEscapeAbort() != 0) counts.aborted = true;
}

namespace {

// A segment of the cell clip: the records it runs between.
struct TCellSegment {
  int32_t from, to;
};

// The cells' edges in search order: columns from the left, rows from the
// top, each as the grid loops of the search compute them.
struct TGridEdges {
  std::vector<float> left, right;   // per column
  std::vector<float> lower, upper;  // per row
};

// The segments the cell clip looks at, in file order: each point record
// with its predecessor, after the merge of near points (which the clip of
// every cell would do the same way, so it is done once here).
void ListCellSegments(TVectorArray& array, std::vector<TCellSegment>& segments) {
  segments.clear();
  int32_t previous = -1;
  for (int32_t i = 0; i < array.count; ++i) {
    TVectorRecord& r = array.records[i];
    if (r.type == kRecContourStart) {
      previous = i;
      continue;
    }
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (previous < 0) {
      previous = i;
      continue;
    }
    const TVectorRecord& p = array.records[previous];
    if (std::fabs(r.x - p.x) <= kMergeGap && std::fabs(r.y - p.y) <= kMergeGap) {
      r.type = p.type;
      previous = i;
      continue;
    }
    segments.push_back({previous, i});
    previous = i;
  }
}

// The range [first, last] of the sorted edges that a segment's extent can
// touch, one more on either side; the whole range when an end is no number
// (its outcode has no bit on that axis, so that axis never rejects it).
void TouchedRange(const std::vector<float>& low, const std::vector<float>& high, bool descending, float a, float b,
                  int32_t& first, int32_t& last) {
  const int32_t n = int32_t(low.size());
  if (std::isnan(a) || std::isnan(b)) {
    first = 0;
    last = n - 1;
    return;
  }
  const float lo = std::min(a, b), hi = std::max(a, b);
  if (!descending) {
    // Cells whose high edge reaches lo, and whose low edge is not above hi.
    first = int32_t(std::lower_bound(high.begin(), high.end(), lo) - high.begin());
    last = int32_t(std::upper_bound(low.begin(), low.end(), hi) - low.begin()) - 1;
  } else {
    first = int32_t(std::lower_bound(low.begin(), low.end(), hi, std::greater<float>()) - low.begin());
    last = int32_t(std::upper_bound(high.begin(), high.end(), lo, std::greater<float>()) - high.begin()) - 1;
  }
  first = std::max(first - 1, 0);
  last = std::min(last + 1, n - 1);
}

// Entries of the segment buckets allowed per segment before the search falls
// back to clipping the whole array cell by cell (segments long against the
// cells would make the buckets larger than the array).
constexpr int64_t kBucketEntriesPerSegment = 16;

// The segments sorted into the cells they can touch (cell = row x columns +
// column), in file order within each cell. False when that would take more
// than kBucketEntriesPerSegment entries per segment.
bool BucketGridSegments(const TVectorArray& array, const std::vector<TCellSegment>& segments, const TGridEdges& e,
                        std::vector<int64_t>& start, std::vector<int32_t>& entries) {
  const int32_t columns = int32_t(e.left.size()), rows = int32_t(e.lower.size());
  std::vector<int32_t> range(segments.size() * 4);
  start.assign(size_t(columns) * size_t(rows) + 1, 0);
  int64_t total = 0;
  for (size_t k = 0; k < segments.size(); ++k) {
    const TVectorRecord& p = array.records[segments[k].from];
    const TVectorRecord& q = array.records[segments[k].to];
    int32_t* g = &range[4 * k];
    TouchedRange(e.left, e.right, false, p.x, q.x, g[0], g[1]);
    TouchedRange(e.lower, e.upper, true, p.y, q.y, g[2], g[3]);
    if (g[0] > g[1] || g[2] > g[3]) continue;
    total += int64_t(g[1] - g[0] + 1) * int64_t(g[3] - g[2] + 1);
    if (total > kBucketEntriesPerSegment * int64_t(segments.size()) + int64_t(start.size())) return false;
    for (int32_t row = g[2]; row <= g[3]; ++row)
      for (int32_t column = g[0]; column <= g[1]; ++column) ++start[size_t(row) * size_t(columns) + size_t(column) + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  assert(start.back() == total);
  entries.assign(size_t(total), 0);
  std::vector<int64_t> fill(start.begin(), start.end() - 1);
  for (size_t k = 0; k < segments.size(); ++k) {
    const int32_t* g = &range[4 * k];
    if (g[0] > g[1] || g[2] > g[3]) continue;
    for (int32_t row = g[2]; row <= g[3]; ++row)
      for (int32_t column = g[0]; column <= g[1]; ++column)
        entries[size_t(fill[size_t(row) * size_t(columns) + size_t(column)]++)] = int32_t(k);
  }
  return true;
}

// ClipContoursToCell over the cell's bucket only: the same list, since the
// bucket holds every segment the clip would keep, in file order.
void ClipBucketToCell(const TVectorArray& array, const std::vector<TCellSegment>& segments, const int32_t* bucket,
                      size_t count, float xmin, float ymin, float xmax, float ymax, std::vector<TCellPoint>& list) {
  list.clear();
  for (size_t k = 0; k < count; ++k) {
    const TCellSegment& g = segments[size_t(bucket[k])];
    const TVectorRecord& previous = array.records[g.from];
    const TVectorRecord& r = array.records[g.to];
    const int a = Outcode(previous.x, previous.y, xmin, ymin, xmax, ymax);
    const int b = Outcode(r.x, r.y, xmin, ymin, xmax, ymax);
    if ((a & b) != 0) continue;
    if (a != 0 || previous.type == kRecContourStart) list.push_back({kRecContourStart, previous.x, previous.y});
    list.push_back({kRecLinePoint, r.x, r.y});
  }
}

}  // namespace

void SearchCrossingsInGrid(TVectorArray& array, THitList& hits, uint8_t stopAtFirst, TCrossingCounts& counts) {
  std::vector<TCellPoint> list;
  const auto searchList = [&] {
    if (!counts.aborted) FindCellCrossings(list, hits, stopAtFirst, counts);
    if (!counts.aborted) FindCellNearPoints(list, hits, counts);
  };
  const int32_t c = CountGridCellsPerSide(array.count);
  if (c == 1) {
    ClipContoursToCell(array, kWholeCellMin, kWholeCellMin, kWholeCellMin + kWholeCellSize,
                       kWholeCellMin + kWholeCellSize, list);
    searchList();
    return;
  }
  TExtentsPair extent;
  GetBufferExtent(array, extent);
  const double xmin = extent.minCorner.x, ymin = extent.minCorner.y;
  const double xmax = extent.maxCorner.x, ymax = extent.maxCorner.y;
  double w = (xmax - xmin) / c, h = (ymax - ymin) / c;
  // A flat or broken extent is one band in that direction.
  const bool flatX = !(w > 0.0) || !std::isfinite(w);
  const bool flatY = !(h > 0.0) || !std::isfinite(h);
  if (flatX) w = std::isfinite(xmax - xmin) ? std::max(xmax - xmin, 0.0) : 0.0;
  if (flatY) h = std::isfinite(ymax - ymin) ? std::max(ymax - ymin, 0.0) : 0.0;
  // The cells, rows from the top and columns from the left; the counters
  // bound the loops whatever rounding does.
  TGridEdges e;
  int32_t column = 0;
  for (double left = xmin; (flatX ? column < 1 : left <= xmax - w / 2) && column <= c; left += w, ++column) {
    e.left.push_back(float(left));
    e.right.push_back(float(left + w));
  }
  int32_t row = 0;
  for (double lower = ymax - h; (flatY ? row < 1 : lower + h / 2 >= ymin) && row <= c; lower -= h, ++row) {
    e.lower.push_back(float(lower));
    e.upper.push_back(float(lower + h));
  }
  // Each cell searches the segments that can touch it, found once for all
  // cells, instead of clipping the whole array again for every cell.
  std::vector<TCellSegment> segments;
  ListCellSegments(array, segments);
  std::vector<int64_t> start;
  std::vector<int32_t> entries;
  const bool bucketed = BucketGridSegments(array, segments, e, start, entries);
  StartProgressBar(c * c);
  int32_t cell = 0;
  const size_t columns = e.left.size();
  for (size_t r = 0; r < e.lower.size(); ++r) {
    for (size_t k = 0; k < columns; ++k) {
      UpdateProgressBar(++cell);
      const float x0 = e.left[k], y0 = e.lower[r], x1 = e.right[k], y1 = e.upper[r];
      if (bucketed) {
        const size_t at = r * columns + k;
        ClipBucketToCell(array, segments, entries.data() + start[at], size_t(start[at + 1] - start[at]), x0, y0, x1,
                         y1, list);
      } else {
        ClipContoursToCell(array, x0, y0, x1, y1, list);
      }
      searchList();
      if (counts.aborted) return;
    }
  }
}

// --- the check ---------------------------------------------------------------------------

bool CheckPathSelfIntersections(const std::string& name, uint8_t stopAtFirst, uint8_t showMarks) {
  TVectorArray array;
  LoadVectorFileToBuffer(name, array);
  if (array.count == 0) {
    FreeVectorBuffer(array);
    return true;
  }
  // Arcs and curves cross where they are drawn, not along their chords.
  if (HoldsCurveRecords(array.records, array.count)) {
    const std::vector<TVectorRecord> lines = ConvertRecordsToLines(array.records, array.count, -1, 0);
    FreeVectorBuffer(array);
    if (lines.empty() || lines.size() > size_t(INT32_MAX) || !AllocVectorBuffer(array, int32_t(lines.size()))) {
      FreeVectorBuffer(array);
      return true;  // nothing to search: as an empty file
    }
    std::copy(lines.begin(), lines.end(), array.records);
  }
  THitList hits;
  TCrossingCounts counts;
  SearchCrossingsInGrid(array, hits, stopAtFirst, counts);
  TIntersectionMarks marks{};
  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof(marks));
  marks.count = int16_t(std::min(hits.Count(), kIntersectionMarksMax));
  assert(marks.count >= 0 && marks.count <= kIntersectionMarksMax);
  // The block is packed: its float arrays are filled byte-wise.
  if (marks.count > 0) {
    std::memcpy(reinterpret_cast<char*>(&marks) + offsetof(TIntersectionMarks, x), hits.x.data(),
                size_t(marks.count) * sizeof(float));
    std::memcpy(reinterpret_cast<char*>(&marks) + offsetof(TIntersectionMarks, y), hits.y.data(),
                size_t(marks.count) * sizeof(float));
  }
  PutParamBlock(kIntersectionMarksBlock, &marks, sizeof(marks));
  if (showMarks != 0) RedrawCurrentView(kMarksViewMode);
  bool result = counts.aborted;
  if (hits.Count() > 0) {
    if (counts.crossings > 0 && stopAtFirst == 0)
      ShowTitledMessage(FormatIntegerText(int16_t(counts.crossings), 0) + "\r\n" + GetMessageLine(kMsgCrossingsFound));
    if (counts.nearPoints > 0)
      ShowTitledMessage(GetMessageLine(kMsgNearPoints1) + "  " + FormatIntegerText(int16_t(counts.nearPoints), 0) +
                        "\r\n" + GetMessageLine(kMsgNearPoints2) + "\r\n" + GetMessageLine(kMsgNearPoints3) +
                        "\r\n" + GetMessageLine(kMsgNearPoints4));
    result = true;
  }
  FreeVectorBuffer(array);
  return result;
}

// --- kink removal ------------------------------------------------------------------------

namespace {

// Index k of a closed contour of n records, n - 1 standing for the closing point.
int32_t WrapContourIndex(int32_t k, int32_t n) {
  const int32_t w = k % (n - 1);
  return w == 0 ? n - 1 : w;
}

// Single-precision crossing of the open segments a-b and c-d.
bool IntersectOpenSegments(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
                           const TVectorRecord& d, float& x, float& y) {
  const float ux = b.x - a.x, uy = b.y - a.y;
  const float vx = c.x - d.x, vy = c.y - d.y;
  const float den = uy * vx - ux * vy;
  if (den == 0.0f) return false;
  const float t = ((c.y - a.y) * vx - (c.x - a.x) * vy) / den;
  const float s = ((c.x - a.x) * uy - (c.y - a.y) * ux) / den;
  if (!(t > 0.0f && t < 1.0f && s > 0.0f && s < 1.0f)) return false;
  x = a.x + t * ux;
  y = a.y + t * uy;
  return true;
}

void RemoveKinksInContour(std::vector<TVectorRecord>& c, std::vector<TVectorRecord>& out) {
  const int32_t n = int32_t(c.size());
  if (n == 0) return;
  std::vector<uint8_t> deleted(size_t(n), 0);
  if (n >= 4) {
    for (int32_t b = 1; b <= n - 1; ++b) {
      float x = 0, y = 0;
      const auto cut = [&](int32_t last) {
        return IntersectOpenSegments(c[size_t(b - 1)], c[size_t(b)], c[size_t(last - 1)], c[size_t(last)], x, y);
      };
      const int32_t p = WrapContourIndex(b + 2, n);
      if (cut(p)) {
        c[size_t(b)].x = x, c[size_t(b)].y = y;
        deleted[size_t(p - 1)] = 1;
        continue;
      }
      const int32_t e = WrapContourIndex(b + 3, n);
      if (std::abs(e - b) > 1 && cut(e)) {
        c[size_t(b)].x = x, c[size_t(b)].y = y;
        deleted[size_t(e - 1)] = 1;
        deleted[size_t(WrapContourIndex(b + 1, n))] = 1;
        continue;
      }
      const int32_t f = WrapContourIndex(b + 4, n);
      if (std::abs(f - b) > 1 && cut(f)) {
        c[size_t(b)].x = x, c[size_t(b)].y = y;
        deleted[size_t(f - 1)] = 1;
        deleted[size_t(WrapContourIndex(b + 1, n))] = 1;
        deleted[size_t(WrapContourIndex(b + 2, n))] = 1;
      }
    }
  }
  const size_t first = out.size();
  for (int32_t k = 0; k < n; ++k)
    if (deleted[size_t(k)] == 0) out.push_back(c[size_t(k)]);
  if (out.size() > first) {
    out[first].type = kRecContourStart;
    out[first].x = out.back().x;
    out[first].y = out.back().y;
  }
}

}  // namespace

void RemoveKinksInBuffer(TVectorArray& array) {
  std::vector<TVectorRecord> contour, out;
  out.reserve(size_t(std::max(array.count, 0)));
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    if (!IsPointRecord(r.type)) continue;
    if (r.type == kRecContourStart) {
      RemoveKinksInContour(contour, out);
      contour.clear();
    }
    contour.push_back(r);
  }
  RemoveKinksInContour(contour, out);
  assert(out.size() <= size_t(std::max(array.count, 0)));
  std::copy(out.begin(), out.end(), array.records);
  array.count = int32_t(out.size());
}

void RemoveContourKinks(const std::string& name) {
  TVectorArray array;
  LoadVectorFileToBuffer(name, array);
  // A file that could not be read whole keeps its records.
  if (array.count == 0 && GetFileByteSize(name) > 0) {
    FreeVectorBuffer(array);
    return;
  }
  RemoveKinksInBuffer(array);
  WriteVectorBufferToFile(name, array);
  FreeVectorBuffer(array);
}

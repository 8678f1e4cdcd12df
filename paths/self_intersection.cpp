// Self-intersection check and kink removal.
//
// Sections: grid and cell clip; crossing and coincident-point search; the
// check; kink removal.
#include "paths/self_intersection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "paths/path_generation.h"
#include "ui/common_dialogs.h"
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

void FindCellCrossings(const std::vector<TCellPoint>& list, THitList& hits, uint8_t stopAtFirst,
                       TCrossingCounts& counts) {
  const int32_t m = int32_t(list.size());
  if (m <= 3) return;
  for (int32_t i = 1; i <= m - 3; ++i) {
    if (list[i].type == kRecContourStart) continue;
    const TCellPoint& a0 = list[i - 1];
    const double dx = double(list[i].x) - a0.x, dy = double(list[i].y) - a0.y;
    for (int32_t j = i + 2; j <= m - 1; ++j) {
      if (list[j].type == kRecContourStart) continue;
      const TCellPoint& b0 = list[j - 1];
      const double ex = double(b0.x) - list[j].x, ey = double(b0.y) - list[j].y;
      const double den = dy * ex - dx * ey;
      if (den == 0.0) continue;
      const double wx = double(b0.x) - a0.x, wy = double(b0.y) - a0.y;
      const double t = (wy * ex - wx * ey) / den;
      if (!(t > kCrossingLow && t < kCrossingHigh)) continue;
      const double s = (wx * dy - wy * dx) / den;
      if (!(s > kCrossingLow && s < kCrossingHigh)) continue;
      if (hits.Count() >= kMaxIntersectionHits) {
        counts.aborted = true;
        return;
      }
      AddHit(hits, a0.x + t * dx, a0.y + t * dy);
      ++counts.crossings;
      if (stopAtFirst != 0) {
        counts.aborted = true;
        return;
      }
    }
    if (CheckEscapeAbort() != 0) {
      counts.aborted = true;
      return;
    }
  }
}

void FindCellNearPoints(const std::vector<TCellPoint>& list, THitList& hits, TCrossingCounts& counts) {
  const size_t m = list.size();
  for (size_t i = 0; i < m; ++i) {
    if (list[i].type == kRecContourStart) continue;
    for (size_t j = i + 1; j < m; ++j) {
      if (list[j].type == kRecContourStart) continue;
      const double dx = double(list[j].x) - list[i].x, dy = double(list[j].y) - list[i].y;
      if (dx * dx + dy * dy >= kNearPointSquare) continue;
      if (hits.Count() >= kMaxIntersectionHits) {
        counts.aborted = true;
        return;
      }
      AddHit(hits, list[j].x, list[j].y);
      ++counts.nearPoints;
    }
    if (CheckEscapeAbort() != 0) {
      counts.aborted = true;
      return;
    }
  }
}

void SearchCrossingsInGrid(TVectorArray& array, THitList& hits, uint8_t stopAtFirst, TCrossingCounts& counts) {
  std::vector<TCellPoint> list;
  const auto searchCell = [&](float x0, float y0, float x1, float y1) {
    ClipContoursToCell(array, x0, y0, x1, y1, list);
    if (!counts.aborted) FindCellCrossings(list, hits, stopAtFirst, counts);
    if (!counts.aborted) FindCellNearPoints(list, hits, counts);
  };
  const int32_t c = CountGridCellsPerSide(array.count);
  if (c == 1) {
    searchCell(kWholeCellMin, kWholeCellMin, kWholeCellMin + kWholeCellSize, kWholeCellMin + kWholeCellSize);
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
  StartProgressBar(c * c);
  int32_t cell = 0;
  // The row and column counters bound the loops whatever rounding does.
  int32_t row = 0;
  for (double lower = ymax - h; (flatY ? row < 1 : lower + h / 2 >= ymin) && row <= c; lower -= h, ++row) {
    int32_t column = 0;
    for (double left = xmin; (flatX ? column < 1 : left <= xmax - w / 2) && column <= c; left += w, ++column) {
      UpdateProgressBar(++cell);
      searchCell(float(left), float(lower), float(left + w), float(lower + h));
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

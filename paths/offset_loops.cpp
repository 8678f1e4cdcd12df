// Contour offset engine: band grid, candidate edges, chain tracing.
//
// Sections: small geometry; band rasterisation and the grid; candidate
// edges (bisector pieces and midlines); chain entries and walks; output.
#include "paths/offset_loops.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "platform/large_pages.h"
#include "view/world_lines.h"
#include "ui/common_dialogs.h"

TOffsetLoopState OffsetLoops;

namespace {

constexpr double kGridEpsilon = 1e-6;  // grid units added around every edge

struct TPt {
  double x = 0, y = 0;
};

inline double EndX(const TOffsetSegment& s) { return s.x + s.dx; }
inline double EndY(const TOffsetSegment& s) { return s.y + s.dy; }
inline double AxisOf(double x, double y, bool alongY) { return alongY ? y : x; }
inline bool SamePoint(double ax, double ay, double bx, double by, double gap) {
  return std::fabs(ax - bx) <= gap && std::fabs(ay - by) <= gap;
}

// A line through two points for crossings, extents and orientation: the
// direction and slope form only. Its angle stays 0 (nothing reads the angle
// of these lines; candidate edges get theirs from SetEdgeForm), which spares
// an arctangent per line.
TOffsetSegment MakeSegment(double ax, double ay, double bx, double by) {
  TOffsetSegment s;
  s.x = ax;
  s.y = ay;
  s.dx = bx - ax;
  s.dy = by - ay;
  ComputeLineSlope(s);
  return s;
}

// The point lies within the segment's extent along its major axis, widened.
bool InExtent(const TOffsetSegment& s, double px, double py, double widen) {
  if (s.steep) {
    const double lo = std::min(s.y, EndY(s)), hi = std::max(s.y, EndY(s));
    return py >= lo - widen && py <= hi + widen;
  }
  const double lo = std::min(s.x, EndX(s)), hi = std::max(s.x, EndX(s));
  return px >= lo - widen && px <= hi + widen;
}

// The point of the line at coordinate v of the axis; false when the line
// does not move along that axis.
bool PointAtAxis(const TOffsetSegment& line, bool alongY, double v, TPt& p) {
  const double comp = alongY ? line.dy : line.dx;
  if (comp == 0 || !std::isfinite(comp)) return false;
  const double t = (v - (alongY ? line.y : line.x)) / comp;
  p.x = line.x + t * line.dx;
  p.y = line.y + t * line.dy;
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Distance of (x, y) from the segment.
double SegmentDistance(double x, double y, const TOffsetSegment& s) {
  const double len2 = s.dx * s.dx + s.dy * s.dy;
  double t = len2 > 0 ? ((x - s.x) * s.dx + (y - s.y) * s.dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(s.x + t * s.dx - x, s.y + t * s.dy - y);
}

}  // namespace

// The foot's parameter is clamped to [0, 1] without dividing where the clamp
// decides it: a quotient of a numerator at most 0 (or at least the finite
// divisor) rounds to at most 0 (at least 1). A quotient of -0 (kept by the
// clamp) gives the same squares as 0.
double OffsetSegmentDistanceSquared(double x, double y, const TOffsetSegment& s) {
  const double len2 = s.dx * s.dx + s.dy * s.dy;
  const double along = (x - s.x) * s.dx + (y - s.y) * s.dy;
  double t;
  if (!(len2 > 0))
    t = 0.0;
  else if (!(len2 < std::numeric_limits<double>::infinity()) || along != along)
    t = std::clamp(along / len2, 0.0, 1.0);
  else if (along <= 0)
    t = 0.0;
  else if (along >= len2)
    t = 1.0;
  else
    t = along / len2;
  const double ex = s.x + t * s.dx - x, ey = s.y + t * s.dy - y;
  return ex * ex + ey * ey;
}

// Two segments in the two lanes of SSE2, by the same operations; the foot's
// parameter is chosen by selects (no branch that guesses wrong for half the
// points), its quotient taken in both lanes and dropped where the clamp
// decides. A lane off the plain road (a length that is no positive finite
// number, a projection that is no number) sends both to the single form.
void OffsetSegmentDistanceSquaredPair(double x, double y, const TOffsetSegment& a, const TOffsetSegment& b,
                                      double& squareA, double& squareB) {
#if defined(__SSE2__)
  const __m128d startA = _mm_loadu_pd(&a.x), startB = _mm_loadu_pd(&b.x);
  const __m128d stepA = _mm_loadu_pd(&a.dx), stepB = _mm_loadu_pd(&b.dx);
  const __m128d sx = _mm_unpacklo_pd(startA, startB), sy = _mm_unpackhi_pd(startA, startB);
  const __m128d dx = _mm_unpacklo_pd(stepA, stepB), dy = _mm_unpackhi_pd(stepA, stepB);
  const __m128d px = _mm_set1_pd(x), py = _mm_set1_pd(y), zero = _mm_setzero_pd();
  const __m128d len2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
  const __m128d along = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(px, sx), dx), _mm_mul_pd(_mm_sub_pd(py, sy), dy));
  const __m128d plain = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(len2, zero), _mm_cmplt_pd(len2, _mm_set1_pd(HUGE_VAL))),
                                   _mm_cmpord_pd(along, along));
  if (_mm_movemask_pd(plain) == 3) {
    // At most 0: 0; else at least the length: 1; else the quotient.
    const __m128d high = _mm_cmpge_pd(along, len2);
    __m128d t = _mm_or_pd(_mm_andnot_pd(high, _mm_div_pd(along, len2)), _mm_and_pd(high, _mm_set1_pd(1.0)));
    t = _mm_andnot_pd(_mm_cmple_pd(along, zero), t);
    const __m128d ex = _mm_sub_pd(_mm_add_pd(sx, _mm_mul_pd(t, dx)), px);
    const __m128d ey = _mm_sub_pd(_mm_add_pd(sy, _mm_mul_pd(t, dy)), py);
    const __m128d square = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
    squareA = _mm_cvtsd_f64(square);
    squareB = _mm_cvtsd_f64(_mm_unpackhi_pd(square, square));
    return;
  }
#endif
  squareA = OffsetSegmentDistanceSquared(x, y, a);
  squareB = OffsetSegmentDistanceSquared(x, y, b);
}

namespace {

// Relative margin of that test, far above the rounding of either form.
constexpr double kFarMargin = 1.0 + 1e-6;

double Deviation(const TOffsetSegment& e, double reference) {
  return std::fabs(NormalizeAngleDifference(e.angle, reference));
}

}  // namespace

// --- band rasterisation and the grid -----------------------------------------------------------

namespace {

// Grid coordinate of a world coordinate, limited so that it converts safely.
inline double GridUnit(double v, double origin, double cell) {
  const double u = (v - origin) / cell;
  if (!(u > -1e9)) return -1e9;
  if (!(u < 1e9)) return 1e9;
  return u;
}

inline int32_t CellIndex(double u, int32_t n) { return BandGridCell(u, n); }

// Adds the cells that the edge a-b (grid units) passes to the row spans.
void SpanEdge(double ax, double ay, double bx, double by, const TBandGrid& grid, std::vector<int32_t>& rowMin,
              std::vector<int32_t>& rowMax) {
  const double ylo = std::min(ay, by), yhi = std::max(ay, by);
  const int32_t r0 = CellIndex(ylo - kGridEpsilon, grid.ny), r1 = CellIndex(yhi + kGridEpsilon, grid.ny);
  // An edge within one column: every row's crossings lie within rounding
  // (far below kGridEpsilon, as grid units stay within +-1e9) of its x range,
  // and the cell index grows with its argument, so each row gets that column.
  const int32_t c = CellIndex(std::min(ax, bx) - 2 * kGridEpsilon, grid.nx);
  if (CellIndex(std::max(ax, bx) + 2 * kGridEpsilon, grid.nx) == c) {
    for (int32_t r = r0; r <= r1; ++r) {
      rowMin[r] = std::min(rowMin[r], c);
      rowMax[r] = std::max(rowMax[r], c);
    }
    return;
  }
  const double dy = by - ay;
  for (int32_t r = r0; r <= r1; ++r) {
    double xa, xb;
    if (std::fabs(dy) < 1e-12) {
      xa = std::min(ax, bx);
      xb = std::max(ax, bx);
    } else {
      const double ya = std::max(ylo, r - 0.5), yb = std::min(yhi, r + 0.5);
      const double ta = std::clamp((ya - ay) / dy, 0.0, 1.0), tb = std::clamp((yb - ay) / dy, 0.0, 1.0);
      xa = ax + ta * (bx - ax);
      xb = ax + tb * (bx - ax);
      if (xa > xb) std::swap(xa, xb);
    }
    const int32_t c0 = CellIndex(xa - kGridEpsilon, grid.nx), c1 = CellIndex(xb + kGridEpsilon, grid.nx);
    rowMin[r] = std::min(rowMin[r], c0);
    rowMax[r] = std::max(rowMax[r], c1);
  }
}

}  // namespace

// Rows r0 .. r1 and, per row, the first and last column of the cells the
// band of segment g touches (in OffsetLoops.rowMin and rowMax). A band
// within one row whose outer columns lie clearly inside their cells (most
// bands at small distances) takes its columns from its box: the edge walk
// would give the same, as every edge lies in that row.
void RasterBand(const TBandGrid& grid, int32_t g, int32_t& r0, int32_t& r1) {
  RasterBandCells(grid, g, true, r0, r1);
}

void RasterBandCells(const TBandGrid& grid, int32_t g, bool quick, int32_t& r0, int32_t& r1) {
  const TOffsetSegment& q = OffsetEngine.prepared[g];
  const TOffsetSegment& o = OffsetEngine.offsets[g];
  const double c = grid.cellSize;
  const TPt pt[4] = {{GridUnit(q.x, grid.originX, c), GridUnit(q.y, grid.originY, c)},
                     {GridUnit(EndX(q), grid.originX, c), GridUnit(EndY(q), grid.originY, c)},
                     {GridUnit(EndX(o), grid.originX, c), GridUnit(EndY(o), grid.originY, c)},
                     {GridUnit(o.x, grid.originX, c), GridUnit(o.y, grid.originY, c)}};
  double ylo = pt[0].y, yhi = pt[0].y;
  for (const TPt& p : pt) {
    ylo = std::min(ylo, p.y);
    yhi = std::max(yhi, p.y);
  }
  r0 = CellIndex(ylo - kGridEpsilon, grid.ny);
  r1 = CellIndex(yhi + kGridEpsilon, grid.ny);
  std::vector<int32_t>& rowMin = OffsetLoops.rowMin;
  std::vector<int32_t>& rowMax = OffsetLoops.rowMax;
  double xlo = pt[0].x, xhi = pt[0].x;
  for (const TPt& p : pt) {
    xlo = std::min(xlo, p.x);
    xhi = std::max(xhi, p.x);
  }
  if (quick && r0 == r1) {
    // The crossings of the edge walk lie within rounding of [xlo, xhi];
    // twice the widening keeps them in the same cells. Rows and columns at
    // the grid's border (clamped indices) take the edge walk.
    // The cell index grows with its argument (so does subtracting a fixed
    // widening): when xlo - 2 kGridEpsilon and xlo lie in one cell, so does
    // xlo - kGridEpsilon, the edge walk's first column; alike at xhi.
    const bool inside = ylo - kGridEpsilon > -0.5 && yhi + kGridEpsilon < grid.ny - 0.5 &&
                        xlo - 2 * kGridEpsilon > -0.5 && xhi + 2 * kGridEpsilon < grid.nx - 0.5;
    if (inside) {
      const int32_t c0 = CellIndex(xlo, grid.nx), c1 = CellIndex(xhi, grid.nx);
      if (CellIndex(xlo - 2 * kGridEpsilon, grid.nx) == c0 && CellIndex(xhi + 2 * kGridEpsilon, grid.nx) == c1) {
        rowMin[r0] = c0;
        rowMax[r0] = c1;
        return;
      }
    }
  }
  // A band within one column (with the edge walk's widening of 2
  // kGridEpsilon at both ends): the cell index grows with its argument, so
  // every edge takes the walk's short way for edges within that column, and
  // the edges' rows, which chain from vertex to vertex, cover r0 .. r1.
  // Grid coordinates are never NaN (GridUnit).
  if (quick) {
    const int32_t c = CellIndex(xlo - 2 * kGridEpsilon, grid.nx);
    if (CellIndex(xhi + 2 * kGridEpsilon, grid.nx) == c) {
      for (int32_t r = r0; r <= r1; ++r) {
        rowMin[r] = c;
        rowMax[r] = c;
      }
      return;
    }
  }
  for (int32_t r = r0; r <= r1; ++r) {
    rowMin[r] = INT32_MAX;
    rowMax[r] = -1;
  }
  for (int k = 0; k < 4; ++k) {
    const TPt& a = pt[k];
    const TPt& b = pt[(k + 1) % 4];
    SpanEdge(a.x, a.y, b.x, b.y, grid, rowMin, rowMax);
  }
}

namespace {

// Calls visit(cell) for every cell the band of segment g touches (each once),
// row by row, from the grid's record when it has one.
template <typename TVisit>
void VisitBandCells(const TBandGrid& grid, int32_t g, TVisit visit) {
  if (grid.bandSpanStart.size() == OffsetEngine.prepared.size() + 1) {
    const int32_t* span = grid.bandSpans.data() + grid.bandSpanStart[size_t(g)];
    const int32_t r0 = span[0], r1 = span[1];
    span += 2;
    for (int32_t r = r0; r <= r1; ++r, span += 2)
      for (int32_t col = span[0]; col <= span[1]; ++col) visit(int64_t(col) + int64_t(r) * grid.nx);
    return;
  }
  int32_t r0, r1;
  RasterBand(grid, g, r0, r1);
  const std::vector<int32_t>& rowMin = OffsetLoops.rowMin;
  const std::vector<int32_t>& rowMax = OffsetLoops.rowMax;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t col = rowMin[r]; col <= rowMax[r]; ++col) visit(int64_t(col) + int64_t(r) * grid.nx);
}

}  // namespace

void ReleaseBandGrid(TBandGrid& grid) {
  OffsetLoops.lastCellsValid = false;
  KeepOrFreeBuffer(grid.cellStart);
  KeepOrFreeBuffer(grid.entries);
  KeepOrFreeBuffer(grid.bandSpanStart);
  KeepOrFreeBuffer(grid.bandSpans);
}

void BuildBandGrid(TBandGrid& grid) {
  TOffsetEngineState& e = OffsetEngine;
  OffsetLoops.lastCellsValid = false;  // the cells' lists change
  const int64_t segments = int64_t(e.prepared.size());
  const double width = std::max(0.0, e.maxX - e.minX), height = std::max(0.0, e.maxY - e.minY);
  const int64_t cellLimit = std::clamp<int64_t>(2 * segments, 126 * 126, kMaxGridCells);
  double c = e.cellSize;
  if (!(c > 0)) c = 1.1 * kMinOffsetDistance;
  double nx = 0, ny = 0;
  for (int tries = 0; tries < 200; ++tries) {
    nx = std::trunc(width / c) + 5;
    ny = std::trunc(height / c) + 5;
    if (nx <= kMaxGridAxisCells && ny <= kMaxGridAxisCells && nx * ny <= double(cellLimit)) break;
    double grow = std::max({nx / kMaxGridAxisCells, ny / kMaxGridAxisCells, std::sqrt(nx * ny / double(cellLimit))});
    if (!std::isfinite(grow) || grow > 1e30) grow = 1e30;
    c *= std::max(1.05, grow * 1.01);
  }
  nx = std::clamp(nx, 5.0, double(kMaxGridAxisCells));
  ny = std::clamp(ny, 5.0, double(kMaxGridAxisCells));
  e.cellSize = c;
  grid.cellSize = c;
  grid.nx = int32_t(nx);
  grid.ny = int32_t(ny);
  grid.originX = e.minX - 2 * c;
  grid.originY = e.minY - 2 * c;
  const int64_t cells = int64_t(grid.nx) * grid.ny;
  OffsetLoops.rowMin.assign(size_t(grid.ny), 0);
  OffsetLoops.rowMax.assign(size_t(grid.ny), 0);

  // Count, then fill (cell lists stay ascending: segments go in in order).
  // The count rasters every band once and keeps its rows for the fill and
  // the tracing, unless they pass a few times the segment count.
  // New room of the tables is faulted in ahead (one call, not a trap a page).
  plat::ReserveEmptyForWriting(grid.cellStart, size_t(cells) + 1);
  grid.cellStart.assign(size_t(cells) + 1, 0);
  grid.bandSpanStart.clear();
  grid.bandSpans.clear();
  const size_t spanLimit = size_t(8 * segments + 4096);
  bool keepSpans = true;
  const size_t spanRoom = std::min<size_t>(spanLimit, size_t(6 * segments + 64));
  plat::ReserveEmptyForWriting(grid.bandSpanStart, size_t(segments) + 1);
  // Every band takes at least four (one row): that much is faulted in ahead,
  // the rest of the room only where bands take more rows.
  plat::ReserveForWriting(grid.bandSpans, spanRoom, std::min<size_t>(spanRoom, size_t(4 * segments + 64)));
  for (int32_t g = 0; g < segments; ++g) {
    int32_t r0, r1;
    RasterBand(grid, g, r0, r1);
    const std::vector<int32_t>& rowMin = OffsetLoops.rowMin;
    const std::vector<int32_t>& rowMax = OffsetLoops.rowMax;
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t col = rowMin[r]; col <= rowMax[r]; ++col)
        ++grid.cellStart[size_t(int64_t(col) + int64_t(r) * grid.nx) + 1];
    if (!keepSpans) continue;
    if (grid.bandSpans.size() + 2 * size_t(r1 - r0 + 2) > spanLimit) {
      keepSpans = false;
      std::vector<int32_t>().swap(grid.bandSpanStart);
      std::vector<int32_t>().swap(grid.bandSpans);
      continue;
    }
    grid.bandSpanStart.push_back(int32_t(grid.bandSpans.size()));  // below spanLimit
    grid.bandSpans.push_back(r0);
    grid.bandSpans.push_back(r1);
    for (int32_t r = r0; r <= r1; ++r) {
      grid.bandSpans.push_back(rowMin[r]);
      grid.bandSpans.push_back(rowMax[r]);
    }
  }
  if (keepSpans) grid.bandSpanStart.push_back(int32_t(grid.bandSpans.size()));
  // Running sums; they stop before they could pass the lists' limit (a cell
  // counts each band once, so no count passes the segment count).
  int64_t total = 0;
  for (int64_t n = 0; n < cells; ++n) {
    total += grid.cellStart[size_t(n) + 1];
    if (total > kMaxGridEntries) {
      ErrorCode = 9;
      return;
    }
    grid.cellStart[size_t(n) + 1] = int32_t(total);
  }
  plat::ReserveEmptyForWriting(grid.entries, size_t(total));
  grid.entries.resize(size_t(total));  // every entry is written below
  // The fill moves each cell's start along as its entries go in: cellStart[n]
  // ends at the start of cell n + 1 and is moved back by one cell after.
  std::vector<int32_t>& next = grid.cellStart;
  const int32_t contours = int32_t(e.contourFirst.size()) - 1;
  bool stopped = false;
  for (int32_t k = 0; k < contours && !stopped; ++k) {
    for (int32_t g = e.contourFirst[k]; g < e.contourFirst[k + 1]; ++g)
      VisitBandCells(grid, g, [&](int64_t cell) { grid.entries[size_t(next[size_t(cell)]++)] = g; });
    if ((k & 63) == 63 || k + 1 == contours) {
      UpdateProgressDisplay(e.contourFirst[k + 1]);
      SetLinePenMode(0, 12);
      if (CheckEscapeAbort() != 0) ErrorCode = 1;
      stopped = ErrorCode > 0;
    }
  }
  if (stopped) return;
  for (int64_t n = cells; n > 0; --n) next[size_t(n)] = next[size_t(n) - 1];
  next[0] = 0;
  assert(next[size_t(cells)] == total);
}

void CollectBandCandidates(const TBandGrid& grid, int32_t g) {
  TOffsetLoopState& st = OffsetLoops;
  // The band's cells: first and last row, then per row its first and last
  // column; read in place from the grid's record when it has one.
  const int32_t* cells;
  size_t length;
  if (grid.bandSpanStart.size() == OffsetEngine.prepared.size() + 1) {
    cells = grid.bandSpans.data() + grid.bandSpanStart[size_t(g)];
    length = 2 + 2 * size_t(cells[1] - cells[0] + 1);
  } else {
    std::vector<int32_t>& key = st.cellKey;
    key.clear();
    int32_t r0, r1;
    RasterBand(grid, g, r0, r1);
    key.push_back(r0);
    key.push_back(r1);
    for (int32_t r = r0; r <= r1; ++r) {
      key.push_back(OffsetLoops.rowMin[size_t(r)]);
      key.push_back(OffsetLoops.rowMax[size_t(r)]);
    }
    cells = key.data();
    length = key.size();
  }
  // Neighbouring segments of a contour mostly lie in the same cells: their
  // candidates are the same list, which is still in st.candidates.
  if (st.lastCellsValid && st.lastCells.size() == length && std::equal(cells, cells + length, st.lastCells.data()))
    return;
  st.lastCellsValid = false;
  st.candidates.clear();
  bool overflow = false;
  const int32_t r0 = cells[0], r1 = cells[1];
  int32_t* stamp = st.stamp.data();
  const int32_t* entries = grid.entries.data();
  for (int32_t r = r0; r <= r1 && !overflow; ++r) {
    const int32_t c0 = cells[2 + 2 * size_t(r - r0)], c1 = cells[3 + 2 * size_t(r - r0)];
    for (int32_t col = c0; col <= c1 && !overflow; ++col) {
      const int64_t cell = int64_t(col) + int64_t(r) * grid.nx;
      const int64_t a = grid.cellStart[size_t(cell)], b = grid.cellStart[size_t(cell) + 1];
      if (b - a < 2) continue;
      for (int64_t k = a; k < b; ++k) {
        const int32_t s = entries[k];
        if (stamp[s] == g) continue;
        stamp[s] = g;
        if (int32_t(st.candidates.size()) >= kMaxBandCandidates) {
          overflow = true;
          break;
        }
        st.candidates.push_back(s);
      }
    }
  }
  if (overflow) {
    ErrorCode = 6;
    st.candidates.clear();
    return;
  }
  std::sort(st.candidates.begin(), st.candidates.end());
  st.lastCells.assign(cells, cells + length);
  st.lastCellsValid = true;
}

// --- candidate edges --------------------------------------------------------------------------------

namespace {

// The line's piece inside the band of prepared p and offset o: up to two
// points on the band's boundary. x0 is the crossing with p's line, x1 with
// o's line.
// startEdge and endEdge are the band's sides from p's start to o's start and
// from p's end to o's end (BandSides).
int ClipLineToBand(const TOffsetSegment& line, const TOffsetSegment& p, const TOffsetSegment& o,
                   const TOffsetSegment& startEdge, const TOffsetSegment& endEdge, const TPt& x0, const TPt& x1,
                   TPt (&pts)[2]) {
  int count = 0;
  auto add = [&](double x, double y) {
    if (count == 1 && SamePoint(x, y, pts[0].x, pts[0].y, kSamePointGap)) return;
    if (count < 2) pts[count++] = TPt{x, y};
  };
  double cx, cy;
  if (IntersectLinesChecked(line, endEdge, cx, cy) && InExtent(endEdge, cx, cy, kExtentWiden)) add(cx, cy);
  if (IntersectLinesChecked(line, startEdge, cx, cy) && InExtent(startEdge, cx, cy, kExtentWiden)) add(cx, cy);
  if (count < 2 && InExtent(o, x1.x, x1.y, kExtentWiden)) add(x1.x, x1.y);
  if (count == 1 && InExtent(p, x0.x, x0.y, kExtentWiden) &&
      !SamePoint(x0.x, x0.y, pts[0].x, pts[0].y, kSamePointGap * 0.999999))
    add(x0.x, x0.y);
  return count;
}

// Orients the edge to run the same way as q along one axis.
void OrientLikeSegment(TOffsetSegment& edge, const TOffsetSegment& q) {
  bool alongY;
  if (edge.steep == q.steep)
    alongY = edge.steep != 0;
  else if ((edge.steep && std::fabs(edge.slope) >= std::fabs(q.slope)) ||
           (!edge.steep && std::fabs(edge.slope) < std::fabs(q.slope)))
    alongY = false;
  else
    alongY = true;
  const double ce = alongY ? edge.dy : edge.dx, cq = alongY ? q.dy : q.dx;
  if (ce * cq < 0) edge = MakeSegment(EndX(edge), EndY(edge), edge.x, edge.y);
}

}  // namespace

namespace {

// Bounding box of the band of a prepared segment and its offset, with the
// largest magnitude among its coordinates (NaNs left out) for the rounding
// allowance of BandBoxesApart.
struct TBandBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double magnitude = 0;
};

TBandBox BandBox(const TOffsetSegment& p, const TOffsetSegment& o) {
  TBandBox b;
  b.x0 = std::min({p.x, EndX(p), o.x, EndX(o)});
  b.x1 = std::max({p.x, EndX(p), o.x, EndX(o)});
  b.y0 = std::min({p.y, EndY(p), o.y, EndY(o)});
  b.y1 = std::max({p.y, EndY(p), o.y, EndY(o)});
  for (const double v : {b.x0, b.x1, b.y0, b.y1})
    if (std::fabs(v) > b.magnitude) b.magnitude = std::fabs(v);
  return b;
}

// The record of every band kept for the tracing: its box (x0, y0, x1, y1)
// and the prepared segment's angle, side by side, so that judging a
// candidate reads one place. The box's magnitude is taken from the record
// where a pair is judged (RecordedBandBox: the same values, so the same
// magnitude), not stored: a fresh process faults in every page of the
// records, a sixth fewer without it.
constexpr size_t kBandRecord = 5;
// Bands up to this many get records (larger inputs compute each box where
// it is needed).
constexpr size_t kMaxRecordedBands = kKeptBufferBytes / (6 * sizeof(double));

// The box of a band's record with its magnitude, as BandBox gives it.
TBandBox RecordedBandBox(const double* r) {
  TBandBox b{r[0], r[1], r[2], r[3], 0};
  for (const double v : {b.x0, b.x1, b.y0, b.y1})
    if (std::fabs(v) > b.magnitude) b.magnitude = std::fabs(v);
  return b;
}

// Every band's record, unless it would take much memory.
void FillBandBoxes() {
  const TOffsetEngineState& e = OffsetEngine;
  TOffsetLoopState& st = OffsetLoops;
  std::vector<double>& boxes = st.bandBoxes;
  st.closeReach = -1;
  if (e.prepared.size() > kMaxRecordedBands) {
    boxes.clear();
    return;
  }
  plat::ReserveEmptyForWriting(boxes, kBandRecord * e.prepared.size());
  boxes.resize(kBandRecord * e.prepared.size());  // every record is written below
  double magnitude = 0;
  for (size_t g = 0; g < e.prepared.size(); ++g) {
    const TBandBox b = BandBox(e.prepared[g], e.offsets[g]);
    double* r = boxes.data() + kBandRecord * g;
    r[0] = b.x0;
    r[1] = b.y0;
    r[2] = b.x1;
    r[3] = b.y1;
    r[4] = e.prepared[g].angle;
    magnitude = std::max(magnitude, b.magnitude);
  }
  // Beyond BandBoxesApart's largest gap (4 kExtentWiden + 1e-9 magnitude)
  // and beyond the reach of the value search from points in or near the band
  // (about d); an infinite coordinate leaves every candidate in.
  const double reach = 1.5 * e.distance + 8 * kExtentWiden + 2e-9 * magnitude;
  if (std::isfinite(reach) && reach > 0) {
    st.closeReach = reach;
    st.closeSlack = 1e-9 * (magnitude + reach + 1);
  }
}

// True when the boxes lie clearly apart. Every point that ClipLineToBand
// keeps lies on the band's boundary within kExtentWiden of it (along both
// axes, as the slope form keeps the other axis within the same), so two
// bands whose boxes are apart by more than twice that and the rounding of the
// crossings share no piece of a bisector line. NaN never counts as apart
// (a NaN in a's first corner makes the whole allowance NaN).
bool BandBoxesApart(const TBandBox& a, const TBandBox& b) {
  if (std::isnan(a.x0)) return false;
  const double gap = 4 * kExtentWiden + 1e-9 * std::max(a.magnitude, b.magnitude);
  return b.x0 - a.x1 > gap || a.x0 - b.x1 > gap || b.y0 - a.y1 > gap || a.y0 - b.y1 > gap;
}

// The current segment while it is traced.
struct TTraceContext {
  int32_t g = 0, next = 0, prev = 0;
  const TOffsetSegment* q = nullptr;
  const TOffsetSegment* qo = nullptr;
  uint8_t startType = 0, endType = 0;
  double reference = 0;
  TBandBox box;          // of the band of q
  bool recorded = false;  // every band's record is in OffsetLoops.bandBoxes
  // The corners of the band of q projected on q's direction (axisX, axisY):
  // lowest and highest; axisOk false when a projection is no finite number.
  double axisX = 0, axisY = 0, axisLo = 0, axisHi = 0;
  bool axisOk = false;
  // The band's sides (BandSides), made when first needed; they live in the
  // loop state, so that no context is cleared in full for every segment.
  mutable bool sidesMade = false;
  TOffsetSegment& startSide = OffsetLoops.sideStart;
  TOffsetSegment& endSide = OffsetLoops.sideEnd;
};

// The sides of the band of p and o: from p's start to o's start, and from
// p's end to o's end.
void BandSides(const TOffsetSegment& p, const TOffsetSegment& o, TOffsetSegment& startSide, TOffsetSegment& endSide) {
  startSide = MakeSegment(p.x, p.y, o.x, o.y);
  endSide = MakeSegment(EndX(p), EndY(p), EndX(o), EndY(o));
}

// Those of the band of the current segment, made once per segment.
void MakeCurrentSides(const TTraceContext& t) {
  if (t.sidesMade) return;
  BandSides(*t.q, *t.qo, t.startSide, t.endSide);
  t.sidesMade = true;
}

// The projections of the band's corners on q's direction (see TTraceContext).
void SetBandAxis(TTraceContext& t) {
  const TOffsetSegment& q = *t.q;
  const TOffsetSegment& qo = *t.qo;
  const double ax = q.dx, ay = q.dy;
  const double p0 = q.x * ax + q.y * ay, p1 = EndX(q) * ax + EndY(q) * ay;
  const double p2 = qo.x * ax + qo.y * ay, p3 = EndX(qo) * ax + EndY(qo) * ay;
  t.axisX = ax;
  t.axisY = ay;
  t.axisLo = std::min(std::min(p0, p1), std::min(p2, p3));
  t.axisHi = std::max(std::max(p0, p1), std::max(p2, p3));
  t.axisOk = std::isfinite(p0 + p1 + p2 + p3) && std::isfinite(std::fabs(ax) + std::fabs(ay)) &&
             std::isfinite(t.box.magnitude);
}

// True when the band of s (offset so, box magnitude magS) lies clearly apart
// from the band of q along q's direction. Every point ClipLineToBand keeps
// lies on one of the band's four sides within kExtentWiden along both axes
// (and the rounding of a crossing, far below 1e-9 of the magnitude while the
// crossings of q with s and of their offsets are not made up for parallel
// lines: hence the determinants), so a bisector piece lies within both bands'
// hulls widened by that much. Projected on (ax, ay), such a widening moves a
// point by at most its size times |ax| + |ay|; with the allowance of
// BandBoxesApart taken that many times the bands share no piece. NaN and
// infinity never count as apart.
bool BandsApartAlongAxis(const TTraceContext& t, const TOffsetSegment& s, const TOffsetSegment& so, double magS) {
  if (!t.axisOk) return false;
  const double ax = t.axisX, ay = t.axisY;
  const double p0 = s.x * ax + s.y * ay, p1 = EndX(s) * ax + EndY(s) * ay;
  const double p2 = so.x * ax + so.y * ay, p3 = EndX(so) * ax + EndY(so) * ay;
  if (!std::isfinite(p0 + p1 + p2 + p3) || !std::isfinite(magS)) return false;
  const double lo = std::min(std::min(p0, p1), std::min(p2, p3));
  const double hi = std::max(std::max(p0, p1), std::max(p2, p3));
  const double gap = (4 * kExtentWiden + 1e-9 * std::max(t.box.magnitude, magS)) * (std::fabs(ax) + std::fabs(ay));
  if (!(lo - t.axisHi > gap || t.axisLo - hi > gap)) return false;
  const TOffsetSegment& q = *t.q;
  const TOffsetSegment& qo = *t.qo;
  const double detP = q.dx * s.dy - q.dy * s.dx, detO = qo.dx * so.dy - qo.dy * so.dx;
  return std::fabs(detP) >= 2 * kParallelDeterminant && std::fabs(detO) >= 2 * kParallelDeterminant;
}

// Slope form and angle of an edge from the direction (dx, dy) with the
// given steep flag; the edge keeps its own start and end.
void SetEdgeForm(TOffsetSegment& edge, double dx, double dy, uint8_t steep) {
  TOffsetSegment dir;
  dir.dx = dx;
  dir.dy = dy;
  dir.steep = steep;
  if (steep)
    dir.slope = dy != 0 ? dx / dy : 0.0;
  else
    dir.slope = dx != 0 ? dy / dx : 0.0;
  ComputeSegmentAngle(dir);
  edge.steep = steep;
  edge.slope = dir.slope;
  edge.angle = dir.angle;
}

// Two antiparallel segments: the midline between their lines, cut to both
// bands, running the same way as q.
bool MakeMidlineEdge(const TTraceContext& t, const TOffsetSegment& s, const TOffsetSegment& so,
                     TOffsetSegment& edge) {
  const TOffsetSegment& q = *t.q;
  MakeCurrentSides(t);
  const TOffsetSegment& startEdge = t.startSide;
  const TOffsetSegment& endEdge = t.endSide;
  TPt s1, s2;
  IntersectLines(startEdge, s, s1.x, s1.y);
  IntersectLines(endEdge, s, s2.x, s2.y);
  const TPt p1{0.5 * (q.x + s1.x), 0.5 * (q.y + s1.y)};
  const TPt p2{0.5 * (EndX(q) + s2.x), 0.5 * (EndY(q) + s2.y)};
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y)) return false;
  if (!InExtent(startEdge, p1.x, p1.y, kExtentWiden)) return false;
  const TOffsetSegment mid = MakeSegment(p1.x, p1.y, p2.x, p2.y);
  const bool alongY = q.steep != 0;
  if ((alongY ? mid.dy : mid.dx) == 0) return false;
  const TOffsetSegment cs = MakeSegment(s.x, s.y, so.x, so.y);
  const TOffsetSegment ce = MakeSegment(EndX(s), EndY(s), EndX(so), EndY(so));
  TPt t1, t2;
  IntersectLines(mid, cs, t1.x, t1.y);
  IntersectLines(mid, ce, t2.x, t2.y);
  const double a1 = AxisOf(p1.x, p1.y, alongY), a2 = AxisOf(p2.x, p2.y, alongY);
  const double b1 = AxisOf(t1.x, t1.y, alongY), b2 = AxisOf(t2.x, t2.y, alongY);
  const double lo = std::max(std::min(a1, a2), std::min(b1, b2));
  const double hi = std::min(std::max(a1, a2), std::max(b1, b2));
  if (!(lo <= hi)) return false;
  TPt from, to;
  if (!PointAtAxis(mid, alongY, lo, from) || !PointAtAxis(mid, alongY, hi, to)) return false;
  double dx = mid.dx, dy = mid.dy;
  if ((alongY ? q.dy : q.dx) < 0) {
    std::swap(from, to);
  }
  if ((alongY ? dy : dx) * (alongY ? q.dy : q.dx) < 0) {
    dx = -dx;
    dy = -dy;
  }
  edge.x = from.x;
  edge.y = from.y;
  edge.dx = to.x - from.x;
  edge.dy = to.y - from.y;
  SetEdgeForm(edge, dx, dy, q.steep);
  return true;
}

bool MakeBisectorCandidate(const TTraceContext& t, int32_t g2, TOffsetSegment& edge) {
  const TOffsetSegment& q = *t.q;
  const TOffsetSegment& qo = *t.qo;
  const TOffsetSegment& s = OffsetEngine.prepared[size_t(g2)];
  const TOffsetSegment& so = OffsetEngine.offsets[size_t(g2)];
  if (g2 == t.g) return false;
  if (g2 == t.next && t.endType == 0) return false;
  if (g2 == t.prev && t.startType == 0) return false;
  const std::vector<double>& boxes = OffsetLoops.bandBoxes;
  const bool recorded = t.recorded;
  const double* sb = boxes.data() + kBandRecord * size_t(g2);
  const double delta = NormalizeAngleDifference(q.angle, recorded ? sb[4] : s.angle);
  if (std::fabs(delta) < kOneDegree) return false;
  if (std::fabs(delta) > kAntiparallelAngle) return MakeMidlineEdge(t, s, so, edge);
  const TBandBox other = recorded ? RecordedBandBox(sb) : BandBox(s, so);
  if (BandBoxesApart(t.box, other)) return false;
  if (OffsetLoops.separationTest && BandsApartAlongAxis(t, s, so, other.magnitude)) {
    ++OffsetLoops.separatedPairs;
    return false;
  }
  TPt x0, x1;
  IntersectLines(q, s, x0.x, x0.y);
  IntersectLines(qo, so, x1.x, x1.y);
  if (!std::isfinite(x0.x) || !std::isfinite(x0.y) || !std::isfinite(x1.x) || !std::isfinite(x1.y)) return false;
  TOffsetSegment line = MakeSegment(x0.x, x0.y, x1.x, x1.y);
  if (line.dx == 0 && line.dy == 0) return false;
  TPt a[2], b[2];
  MakeCurrentSides(t);
  if (ClipLineToBand(line, q, qo, t.startSide, t.endSide, x0, x1, a) < 2) return false;
  TOffsetSegment sStart, sEnd;
  BandSides(s, so, sStart, sEnd);
  if (ClipLineToBand(line, s, so, sStart, sEnd, x0, x1, b) < 2) return false;
  const bool alongY = line.steep != 0;
  const double lo = std::max(std::min(AxisOf(a[0].x, a[0].y, alongY), AxisOf(a[1].x, a[1].y, alongY)),
                             std::min(AxisOf(b[0].x, b[0].y, alongY), AxisOf(b[1].x, b[1].y, alongY)));
  const double hi = std::min(std::max(AxisOf(a[0].x, a[0].y, alongY), AxisOf(a[1].x, a[1].y, alongY)),
                             std::max(AxisOf(b[0].x, b[0].y, alongY), AxisOf(b[1].x, b[1].y, alongY)));
  if (!(lo <= hi)) return false;
  TPt from, to;
  if (!PointAtAxis(line, alongY, lo, from) || !PointAtAxis(line, alongY, hi, to)) return false;
  // Orient the line like q; the cut piece follows it.
  TOffsetSegment oriented = MakeSegment(from.x, from.y, from.x + line.dx, from.y + line.dy);
  OrientLikeSegment(oriented, q);
  if (oriented.dx * (to.x - from.x) + oriented.dy * (to.y - from.y) < 0) std::swap(from, to);
  edge.x = from.x;
  edge.y = from.y;
  edge.dx = to.x - from.x;
  edge.dy = to.y - from.y;
  SetEdgeForm(edge, oriented.dx, oriented.dy, oriented.steep);
  return true;
}

std::span<const int32_t> CloseList() { return {OffsetLoops.close.data(), OffsetLoops.closeCount}; }

// A candidate's band box lies beyond the widened box (x0, y0, x1, y1) of the
// current band; NaN is never beyond. With SSE2 both corners are compared in
// one step each: (x0, y0) above (x1, y1) of the wide box, (x1, y1) below its
// (x0, y0).
struct TWideBox {
  double corners[4];
#if defined(__SSE2__)
  __m128d low, high;
#endif
  explicit TWideBox(const double (&wide)[4]) : corners{wide[0], wide[1], wide[2], wide[3]} {
#if defined(__SSE2__)
    low = _mm_loadu_pd(wide);
    high = _mm_loadu_pd(wide + 2);
#endif
  }
};

inline bool BoxBeyond(const double* sb, const TWideBox& wide) {
#if defined(__SSE2__)
  const __m128d above = _mm_cmpgt_pd(_mm_loadu_pd(sb), wide.high);
  const __m128d below = _mm_cmplt_pd(_mm_loadu_pd(sb + 2), wide.low);
  return _mm_movemask_pd(_mm_or_pd(above, below)) != 0;
#else
  const double* w = wide.corners;
  return (sb[0] > w[2]) | (sb[2] < w[0]) | (sb[1] > w[3]) | (sb[3] < w[1]);
#endif
}

// Antiparallel to a segment of the given angle.
inline bool AntiparallelTo(double angle, const double* sb) {
  return std::fabs(NormalizeAngleDifference(angle, sb[4])) > kAntiparallelAngle;
}

// The close filter (CollectCloseCandidates) into st.close; returns its end.
// Candidate g (the band itself) gives no edge and no value: both skip it.
int32_t* CloseByBranches(TOffsetLoopState& st, const TWideBox& wide, double angle, int32_t g) {
  const double* boxes = st.bandBoxes.data();
  int32_t* out = st.close.data();
  for (const int32_t g2 : st.candidates) {
    const double* sb = boxes + kBandRecord * size_t(g2);
    if (BoxBeyond(sb, wide) && !AntiparallelTo(angle, sb)) continue;
    if (g2 != g) *out++ = g2;
  }
  return out;
}

// The same without branches on the box test: every candidate is written to
// the close list and to the list of those beyond, and kept in one of them by
// moving its end. Those beyond count only when antiparallel, which is rare:
// if one is, the lists are made again in order.
int32_t* CloseByMoves(TOffsetLoopState& st, const TWideBox& wide, double angle, int32_t g) {
  const double* boxes = st.bandBoxes.data();
  if (st.beyond.size() < st.candidates.size()) st.beyond.resize(st.candidates.size());
  int32_t* out = st.close.data();
  int32_t* beyondEnd = st.beyond.data();
  for (const int32_t g2 : st.candidates) {
    const bool beyond = BoxBeyond(boxes + kBandRecord * size_t(g2), wide);
    *out = g2;
    out += !beyond & (g2 != g);
    *beyondEnd = g2;
    beyondEnd += beyond;
  }
  for (const int32_t* k = st.beyond.data(); k != beyondEnd; ++k)
    if (AntiparallelTo(angle, boxes + kBandRecord * size_t(*k))) {
      ++st.closeRedone;
      return CloseByBranches(st, wide, angle, g);
    }
  return out;
}

// The candidates of the current band that can meet it, ascending like the
// candidates, into st.close: every antiparallel one (its midline may reach
// the band from farther) and every one whose band's box lies within
// st.closeReach of the band's box. The others' boxes lie farther apart than
// BandBoxesApart's gap, so they give no bisector edge, and farther from the
// band than the value search reaches from points near it (checked for the
// points in NarrowCandidatesForPoints). Without recorded boxes, or with a box
// that is no number, every candidate stays (st.closeOf -1).
void CollectCloseCandidates(const TTraceContext& t) {
  TOffsetLoopState& st = OffsetLoops;
  st.closeCount = 0;
  st.closeOf = -1;
  const std::vector<double>& boxes = st.bandBoxes;
  const TBandBox& b = t.box;
  const double r = st.closeReach;
  if (st.keepAllCandidates || !(r >= 0) || boxes.size() != kBandRecord * OffsetEngine.prepared.size() ||
      !std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1))
    return;
  const double angle = t.q->angle;
  if (st.close.size() < st.candidates.size()) st.close.resize(st.candidates.size());
  // The band's box widened by the reach and the slack: a box beyond it lies
  // farther than the reach from the band's box also in BandBoxesApart's
  // differences, whose rounding the slack far exceeds. A NaN is never beyond.
  const double slack = st.closeSlack;
  const TWideBox wide({b.x0 - r - slack, b.y0 - r - slack, b.x1 + r + slack, b.y1 + r + slack});
  // The band before left more than one in eight of its candidates: the box
  // test's outcome then follows no pattern a branch could guess, and the loop
  // without branches on it serves better.
  const bool mixed = st.closeLoopForm == 0 ? st.closeMixed : st.closeLoopForm == 2;
  const int32_t* out = mixed ? CloseByMoves(st, wide, angle, t.g) : CloseByBranches(st, wide, angle, t.g);
  st.closeCount = size_t(out - st.close.data());
  const size_t kept = 8 * st.closeCount, all = st.candidates.size();
  st.closeMixed = kept < 7 * all;
  st.closeDropped += int64_t(st.candidates.size() - st.closeCount);
  st.closeBox[0] = b.x0;
  st.closeBox[1] = b.y0;
  st.closeBox[2] = b.x1;
  st.closeBox[3] = b.y1;
  st.closeOf = t.g;
}

}  // namespace

// --- chain entries and walks -----------------------------------------------------------------------

void SortChainHits(std::vector<TChainHit>& hits) {
  bool ordered = hits.size() <= 64;
  for (size_t k = 0; k < hits.size() && ordered; ++k) ordered = !std::isnan(hits[k].distance);
  if (!ordered) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const TChainHit& a, const TChainHit& b) { return a.distance < b.distance; });
    return;
  }
  for (size_t i = 1; i < hits.size(); ++i) {
    const TChainHit h = hits[i];
    size_t j = i;
    for (; j > 0 && h.distance < hits[j - 1].distance; --j) hits[j] = hits[j - 1];
    hits[j] = h;
  }
}

namespace {

// Edges whose end (atEnd) or start lies on the band edge, nearest to the
// prepared vertex first; the largest (atEnd) or smallest deviation wins.
int32_t FindEntryOnBandEdge(const TOffsetSegment& bandEdge, double vx, double vy, bool atEnd) {
  TOffsetLoopState& st = OffsetLoops;
  st.hits.clear();
  const bool alongY = bandEdge.steep != 0;
  for (int32_t j = 0; j < int32_t(st.table.size()); ++j) {
    const TOffsetSegment& e = st.table[size_t(j)];
    double cx, cy;
    if (!IntersectLinesChecked(e, bandEdge, cx, cy)) continue;
    const double px = atEnd ? EndX(e) : e.x, py = atEnd ? EndY(e) : e.y;
    if (!SamePoint(px, py, cx, cy, kOnEdgeGap)) continue;
    st.hits.push_back(TChainHit{std::fabs(AxisOf(cx, cy, alongY) - AxisOf(vx, vy, alongY)), j, cx, cy});
  }
  if (st.hits.empty()) return -1;
  SortChainHits(st.hits);
  const double limit = st.hits.front().distance + kOnEdgeGap;
  int32_t best = -1;
  double bestDev = 0;
  for (size_t k = 0; k < st.hits.size() && k < size_t(kMaxTiedEdges); ++k) {
    if (st.hits[k].distance > limit) break;
    const int32_t j = st.hits[k].edge;
    const double dev = st.deviation[size_t(j)];
    if (best < 0 || (atEnd ? dev >= bestDev : dev < bestDev)) {
      best = j;
      bestDev = dev;
    }
  }
  return best;
}

int32_t FindEdgeOfSegment(int32_t g) {
  const TOffsetLoopState& st = OffsetLoops;
  for (int32_t j = 0; j + 1 < int32_t(st.table.size()); ++j)
    if (st.table[size_t(j)].candidate == g) return j;
  return -1;
}

// One step of a walk along the edges: forward to the nearest crossing ahead
// with a smaller deviation, backward to the nearest behind with a larger one.
bool StepChain(bool forward, int32_t& edge, int32_t& before, double& px, double& py) {
  TOffsetLoopState& st = OffsetLoops;
  const TOffsetSegment& e = st.table[size_t(edge)];
  const double devE = st.deviation[size_t(edge)];
  const bool alongY = e.steep != 0;
  const double comp = alongY ? e.dy : e.dx;
  const double sign = comp > 0 ? 1.0 : (comp < 0 ? -1.0 : 0.0);
  const double pa = AxisOf(px, py, alongY);
  const double limitA = forward ? AxisOf(EndX(e), EndY(e), alongY) : AxisOf(e.x, e.y, alongY);
  st.hits.clear();
  const int32_t count = int32_t(st.table.size());
  if (sign != 0) {
    for (int32_t j = 0; j < count; ++j) {
      if (j == edge || j == before) continue;
      const double devJ = st.deviation[size_t(j)];
      if (forward ? !(devJ < devE) : !(devJ > devE)) continue;
      const TOffsetSegment& o = st.table[size_t(j)];
      double cx, cy;
      if (!IntersectLinesChecked(e, o, cx, cy)) continue;
      const double ca = AxisOf(cx, cy, alongY);
      const double dist = forward ? (ca - pa) * sign : (pa - ca) * sign;
      if (!(dist > 0)) continue;
      if (forward ? (ca - limitA) * sign > kBeyondEndGap : (limitA - ca) * sign > kBeyondEndGap) continue;
      if (!InExtent(o, cx, cy, kExtentWiden)) continue;
      st.hits.push_back(TChainHit{dist, j, cx, cy});
    }
  }
  if (!st.hits.empty()) {
    SortChainHits(st.hits);
    const double limit = st.hits.front().distance + kOnEdgeGap;
    size_t keep = 0;
    while (keep < st.hits.size() && keep < size_t(kMaxTiedEdges) && st.hits[keep].distance <= limit) ++keep;
    st.hits.resize(keep);
  } else {
    // No crossing: edges that begin where e ends (forward) or end where e
    // begins (backward).
    for (int32_t j = 0; j < count; ++j) {
      if (j == edge || j == before) continue;
      const TOffsetSegment& o = st.table[size_t(j)];
      if (forward) {
        if (SamePoint(o.x, o.y, EndX(e), EndY(e), kOnEdgeGap)) st.hits.push_back(TChainHit{0, j, o.x, o.y});
      } else if (SamePoint(EndX(o), EndY(o), e.x, e.y, kOnEdgeGap)) {
        st.hits.push_back(TChainHit{0, j, e.x, e.y});
      }
    }
  }
  int32_t chosen = -1;
  double bestDev = 0;
  double cx = 0, cy = 0;
  for (const TChainHit& h : st.hits) {
    const double dev = st.deviation[size_t(h.edge)];
    if (chosen < 0 || (forward ? dev < bestDev : dev > bestDev)) {
      chosen = h.edge;
      bestDev = dev;
      cx = h.x;
      cy = h.y;
    }
  }
  if (chosen < 0) return false;
  before = edge;
  edge = chosen;
  px = cx;
  py = cy;
  return true;
}

}  // namespace

// --- the points' values ------------------------------------------------------------------------

namespace {

// The current segment's length: the preparation's (the same hypot of the
// same differences) where it handed them over, else computed once per segment.
double CurrentLength(const TOffsetSegment& q) {
  TOffsetLoopState& st = OffsetLoops;
  const std::vector<double>& lengths = OffsetWorkCopy.lengths;
  if (st.takeLengths && lengths.size() == OffsetEngine.prepared.size()) return lengths[size_t(st.current)];
  if (st.lengthOf != st.current) {
    st.currentLength = std::hypot(q.dx, q.dy);
    st.lengthOf = st.current;
  }
  return st.currentLength;
}

// A point's distance from the line of segment q (of length len) divided by d
// (1 where that is no number); OwnLineValue for the current segment.
inline double LineValue(const TOffsetSegment& q, double len, double d, double x, double y) {
  double value = 1.0;
  if (len > 0 && d > 0) value = std::fabs(q.dx * (y - q.y) - q.dy * (x - q.x)) / (len * d);
  if (!std::isfinite(value)) value = 1.0;
  return value;
}

double OwnLineValue(double x, double y) {
  const TOffsetSegment& q = OffsetEngine.prepared[size_t(OffsetLoops.current)];
  return LineValue(q, CurrentLength(q), OffsetEngine.distance, x, y);
}

// Before the points of the current segment are written (n of them, at xs,
// ys; their OwnLineValue into values): the candidates that may lie nearer to one of them than its own value
// says, into st.near. A segment whose box lies farther from the points' box
// than the largest value times d (with a margin far above the rounding of
// the distances) cannot lower any value, so WriteChainPoint needs only the
// others. Without finite points every candidate stays.
void NarrowCandidatesForPoints(const double* xs, const double* ys, double* values, size_t n) {
  TOffsetLoopState& st = OffsetLoops;
  st.nearCount = 0;
  st.nearOf = -1;
  const double d = OffsetEngine.distance;
  if (n == 0) return;
  // The values, and the points' box and largest value over the finite points
  // (every point must be finite for the box to serve).
  const TOffsetSegment& q = OffsetEngine.prepared[size_t(st.current)];
  const double len = CurrentLength(q);
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0], most = 0;
  bool finite = true;
  for (size_t k = 0; k < n; ++k) {
    values[k] = LineValue(q, len, d, xs[k], ys[k]);
    finite = finite & std::isfinite(xs[k]) & std::isfinite(ys[k]);
    x0 = std::min(x0, xs[k]);
    x1 = std::max(x1, xs[k]);
    y0 = std::min(y0, ys[k]);
    y1 = std::max(y1, ys[k]);
    most = std::max(most, values[k]);
  }
  if (!(d > 0) || !finite) return;
  const double reach = most * d * (1.0 + 1e-6) + 1e-300;
  if (!std::isfinite(reach)) return;
  // The close candidates serve when the points' box widened by reach lies
  // within the band's box widened by the close reach: every other candidate's
  // box then lies farther than reach from the points' box.
  const double* b = st.closeBox;
  const double r = st.closeReach, slack = st.closeSlack;
  const bool closeOnly = st.closeOf == st.current && x0 - reach >= b[0] - r + slack &&
                         y0 - reach >= b[1] - r + slack && x1 + reach <= b[2] + r - slack &&
                         y1 + reach <= b[3] + r - slack;
  const std::span<const int32_t> from = closeOnly ? CloseList() : std::span<const int32_t>(st.candidates);
  if (st.near.size() < from.size()) st.near.resize(from.size());
  int32_t* out = st.near.data();
#if defined(__SSE2__)
  // Both axes in one step: std::min(a, b) is _mm_min_pd(b, a) and
  // std::max(a, b) is _mm_max_pd(b, a), NaN and zeros alike.
  const __m128d low = _mm_set_pd(y0, x0), high = _mm_set_pd(y1, x1), reachBoth = _mm_set1_pd(reach);
#endif
  for (const int32_t g : from) {
    if (g == st.current) continue;
    const TOffsetSegment& s = OffsetEngine.prepared[size_t(g)];
#if defined(__SSE2__)
    const __m128d start = _mm_loadu_pd(&s.x), end = _mm_add_pd(start, _mm_loadu_pd(&s.dx));
    const __m128d gap = _mm_max_pd(_mm_sub_pd(low, _mm_max_pd(end, start)), _mm_sub_pd(_mm_min_pd(end, start), high));
    if (_mm_movemask_pd(_mm_cmpgt_pd(gap, reachBoth)) != 0) continue;
    const double gx = _mm_cvtsd_f64(gap), gy = _mm_cvtsd_f64(_mm_unpackhi_pd(gap, gap));
#else
    const double ex = EndX(s), ey = EndY(s);
    const double gx = std::max(std::min(s.x, ex) - x1, x0 - std::max(s.x, ex));
    const double gy = std::max(std::min(s.y, ey) - y1, y0 - std::max(s.y, ey));
    if (gx > reach || gy > reach) continue;
#endif
    // Beyond a corner of the points' box the distance is at least the
    // diagonal gap.
    if (gx > 0 && gy > 0 && gx * gx + gy * gy > reach * reach) continue;
    *out++ = g;
  }
  st.nearCount = size_t(out - st.near.data());
  st.nearOf = st.current;
}

}  // namespace

// --- tracing one segment --------------------------------------------------------------------------------

namespace {

// The edges of the band of t.g into the table, its own offset last, with
// their deviations from the offset direction. False when the segment is done
// here: an error, or its own offset alone written.
bool BuildCandidateEdges(const TBandGrid& grid, const TTraceContext& t) {
  TOffsetEngineState& e = OffsetEngine;
  TOffsetLoopState& st = OffsetLoops;
  CollectBandCandidates(grid, t.g);
  if (ErrorCode > 0) return false;
  CollectCloseCandidates(t);
  st.table.clear();
  for (const int32_t g2 : st.closeOf == t.g ? CloseList() : std::span<const int32_t>(st.candidates)) {
    TOffsetSegment edge;
    if (!MakeBisectorCandidate(t, g2, edge)) continue;
    if (int32_t(st.table.size()) >= kMaxCandidateEdges) {
      MovePenToWorldPoint(float(t.q->x), float(t.q->y));
      DrawLineToWorldPoint(float(EndX(*t.q)), float(EndY(*t.q)));
      ErrorCode = 7;
      return false;
    }
    edge.type = 0;
    edge.candidate = g2;
    st.table.push_back(edge);
  }
  TOffsetSegment own = *t.qo;
  own.type = 0;
  own.candidate = t.g;
  st.table.push_back(own);
  const TOffsetSegment& qo = *t.qo;
  if (st.table.size() < 2) {
    const double xs[2] = {qo.x, EndX(qo)}, ys[2] = {qo.y, EndY(qo)};
    double values[2];
    NarrowCandidatesForPoints(xs, ys, values, 2);
    WriteValuedChainPoint(xs[0], ys[0], values[0]);
    WriteValuedChainPoint(xs[1], ys[1], values[1]);
    st.nearOf = -1;
    return false;
  }
  double reference = t.q->angle + (e.side == 1 ? -kPi / 2 : kPi / 2);
  if (reference < 0) reference += kTwoPi;
  if (reference >= kTwoPi) reference -= kTwoPi;
  st.deviation.resize(st.table.size());
  for (size_t j = 0; j < st.table.size(); ++j) st.deviation[j] = Deviation(st.table[j], reference);
  return true;
}

// Entries: the edge that carries the neighbour at an inner corner, else the
// edge ending (starting) on the band's end (start) edge; the own offset when
// none is found.
void FindChainEntries(const TTraceContext& t, int32_t& startEdge, int32_t& endEdge) {
  const TOffsetEngineState& e = OffsetEngine;
  const int32_t last = int32_t(OffsetLoops.table.size()) - 1;
  if (t.endType != 0) {
    endEdge = FindEdgeOfSegment(t.next);
    if (endEdge < 0) {
      endEdge = last;
      ErrorCode = 13;
    }
  } else {
    const TOffsetSegment& np = e.prepared[size_t(t.next)];
    const TOffsetSegment& no = e.offsets[size_t(t.next)];
    endEdge = FindEntryOnBandEdge(MakeSegment(np.x, np.y, no.x, no.y), np.x, np.y, true);
    if (endEdge < 0) endEdge = last;
  }
  if (t.startType != 0) {
    startEdge = FindEdgeOfSegment(t.prev);
    if (startEdge < 0) {
      startEdge = last;
      ErrorCode = 13;
    }
  } else {
    MakeCurrentSides(t);
    startEdge = FindEntryOnBandEdge(t.startSide, t.q->x, t.q->y, false);
    if (startEdge < 0) startEdge = last;
  }
}

// The chain between the entries into chainX/Y: a backward walk from the end
// entry and a forward walk from the start entry, joined where they meet.
void WalkChainBetweenEntries(int32_t startEdge, int32_t endEdge) {
  TOffsetLoopState& st = OffsetLoops;
  const int32_t last = int32_t(st.table.size()) - 1;
  if (startEdge == endEdge && startEdge != last) return;
  const double startX = st.table[size_t(startEdge)].x, startY = st.table[size_t(startEdge)].y;
  const double endX = EndX(st.table[size_t(endEdge)]), endY = EndY(st.table[size_t(endEdge)]);
  std::vector<double>& fx = st.forwardX;
  std::vector<double>& fy = st.forwardY;
  std::vector<double>& bx = st.backwardX;
  std::vector<double>& by = st.backwardY;
  std::vector<double>& cx = st.chainX;
  std::vector<double>& cy = st.chainY;
  auto takeForward = [&]() {
    cx.insert(cx.end(), fx.begin(), fx.end());
    cy.insert(cy.end(), fy.begin(), fy.end());
  };
  auto takeBackwardReversed = [&](size_t upTo) {
    for (size_t k = upTo; k-- > 0;) {
      cx.push_back(bx[k]);
      cy.push_back(by[k]);
    }
  };
  int32_t be = endEdge, bb = -1, fe = startEdge, fb = -1;
  double bpx = endX, bpy = endY, fpx = startX, fpy = startY;
  const bool backOk = StepChain(false, be, bb, bpx, bpy);
  if (!backOk) {
    if (startEdge != endEdge) {
      int32_t steps = 0;
      while (StepChain(true, fe, fb, fpx, fpy)) {
        fx.push_back(fpx);
        fy.push_back(fpy);
        if (++steps >= kMaxChainSteps) {
          ErrorCode = 8;
          break;
        }
      }
      takeForward();
    }
  } else {
    bx.push_back(bpx);
    by.push_back(bpy);
    bool met = false;
    for (int32_t steps = 0; steps < kMaxChainSteps; ++steps) {
      if (!StepChain(true, fe, fb, fpx, fpy)) break;
      fx.push_back(fpx);
      fy.push_back(fpy);
      if (SamePoint(fpx, fpy, bx[0], by[0], kSamePointGap)) {
        met = true;
        break;
      }
    }
    if (met) {
      takeForward();
    } else if (fx.empty()) {
      for (int32_t steps = 1;; ++steps) {
        if (steps >= kMaxChainSteps) {
          ErrorCode = 8;
          break;
        }
        if (!StepChain(false, be, bb, bpx, bpy)) break;
        bx.push_back(bpx);
        by.push_back(bpy);
      }
      takeBackwardReversed(bx.size());
    } else {
      bool metBack = false;
      for (int32_t steps = 1; steps < kMaxChainSteps; ++steps) {
        if (!StepChain(false, be, bb, bpx, bpy)) break;
        bx.push_back(bpx);
        by.push_back(bpy);
        if (SamePoint(bpx, bpy, fx[0], fy[0], kMeetGap)) {
          metBack = true;
          break;
        }
      }
      if (metBack) {
        takeBackwardReversed(bx.size());
      } else if (fx.size() >= 2 && bx.size() >= 2) {
        size_t foundF = 0, foundB = 0;
        bool found = false;
        for (size_t jb = 1; jb < bx.size() && !found; ++jb)
          for (size_t jf = 1; jf < fx.size(); ++jf)
            if (SamePoint(fx[jf], fy[jf], bx[jb], by[jb], kSamePointGap)) {
              foundF = jf;
              foundB = jb;
              found = true;
              break;
            }
        if (found) {
          cx.assign(fx.begin(), fx.begin() + std::ptrdiff_t(foundF + 1));
          cy.assign(fy.begin(), fy.begin() + std::ptrdiff_t(foundF + 1));
          takeBackwardReversed(foundB);
          if (int32_t(cx.size()) > kMaxChainPoints) {
            ErrorCode = 10;
            cx.resize(kMaxChainSteps);
            cy.resize(kMaxChainSteps);
          }
        } else if (int32_t(fx.size() + bx.size()) > kMaxChainPoints) {
          cx.push_back(fx[0]);
          cy.push_back(fy[0]);
        } else {
          takeForward();
          takeBackwardReversed(bx.size());
        }
      } else {
        takeForward();
        takeBackwardReversed(bx.size());
      }
    }
  }
}

}  // namespace

void TraceSegmentChain(const TBandGrid& grid, int32_t contour, int32_t index) {
  TOffsetEngineState& e = OffsetEngine;
  TOffsetLoopState& st = OffsetLoops;
  const int32_t first = e.contourFirst[size_t(contour)];
  const int32_t n = e.contourFirst[size_t(contour) + 1] - first;
  TTraceContext t;
  t.g = first + index;
  t.next = index + 1 < n ? t.g + 1 : first;  // (index + 1) mod n, without a division
  t.prev = index > 0 ? t.g - 1 : first + n - 1;
  t.q = &e.prepared[size_t(t.g)];
  t.qo = &e.offsets[size_t(t.g)];
  t.startType = e.prepared[size_t(t.g)].type;
  t.endType = e.prepared[size_t(t.next)].type;
  t.recorded = st.bandBoxes.size() == kBandRecord * e.prepared.size();
  if (t.recorded) {
    t.box = RecordedBandBox(st.bandBoxes.data() + kBandRecord * size_t(t.g));
  } else {
    t.box = BandBox(*t.q, *t.qo);
  }
  SetBandAxis(t);
  st.current = t.g;
  if (!BuildCandidateEdges(grid, t)) return;
  int32_t startEdge = 0, endEdge = 0;
  FindChainEntries(t, startEdge, endEdge);
  for (std::vector<double>* v : {&st.forwardX, &st.forwardY, &st.backwardX, &st.backwardY, &st.chainX, &st.chainY})
    v->clear();
  WalkChainBetweenEntries(startEdge, endEdge);
  // The points in writing order: the start entry's start, the chain, the end
  // entry's end.
  std::vector<double>& xs = st.pointX;
  std::vector<double>& ys = st.pointY;
  xs.clear();
  ys.clear();
  if (t.startType != 2) {
    xs.push_back(st.table[size_t(startEdge)].x);
    ys.push_back(st.table[size_t(startEdge)].y);
  }
  xs.insert(xs.end(), st.chainX.begin(), st.chainX.end());
  ys.insert(ys.end(), st.chainY.begin(), st.chainY.end());
  if (t.endType != 2) {
    xs.push_back(EndX(st.table[size_t(endEdge)]));
    ys.push_back(EndY(st.table[size_t(endEdge)]));
  }
  st.pointValue.resize(xs.size());
  NarrowCandidatesForPoints(xs.data(), ys.data(), st.pointValue.data(), xs.size());
  for (size_t k = 0; k < xs.size(); ++k) WriteValuedChainPoint(xs[k], ys[k], st.pointValue[k]);
  st.nearOf = -1;
}

// --- output ---------------------------------------------------------------------------------------------------

void WriteChainPoint(double x, double y) { WriteValuedChainPoint(x, y, OwnLineValue(x, y)); }

void WriteValuedChainPoint(double x, double y, double value) {
  TOffsetLoopState& st = OffsetLoops;
  const double d = OffsetEngine.distance;
  // The distance from the contour is also limited by every other segment
  // near the band: where several bands meet (an offset that vanishes), a
  // point at d from its own line can lie closer to a third segment, and its
  // value must say so, or the writer would place a path piece there.
  if (d > 0) {
    const std::span<const int32_t> near = st.nearOf == st.current
                                              ? std::span<const int32_t>(st.near.data(), st.nearCount)
                                              : std::span<const int32_t>(st.candidates);
    // Most segments lie clearly farther than value * d: a squared distance
    // with a generous margin skips their exact distance. The squares are
    // taken two segments at a time; each is judged in turn, against the
    // value the ones before it left.
    const auto judge = [&](const TOffsetSegment& s, double square) {
      if (square > value * d * (value * d) * kFarMargin) return;
      const double ratio = SegmentDistance(x, y, s) / d;
      if (ratio < value) value = ratio;
    };
    const TOffsetSegment* waiting = nullptr;
    for (const int32_t g : near) {
      if (g == st.current) continue;
      const TOffsetSegment& s = OffsetEngine.prepared[size_t(g)];
      if (waiting == nullptr) {
        waiting = &s;
        continue;
      }
      double first = 0, second = 0;
      OffsetSegmentDistanceSquaredPair(x, y, *waiting, s, first, second);
      judge(*waiting, first);
      judge(s, second);
      waiting = nullptr;
    }
    if (waiting != nullptr) judge(*waiting, OffsetSegmentDistanceSquared(x, y, *waiting));
  }
  TOffsetRecord r{kOffsetLinePoint, x, y, value};
  if (st.contourStart) {
    r.type = kOffsetContourStart;
    st.firstPoint = r;
    st.haveFirstPoint = true;
    st.contourStart = false;
  }
  PutOffsetRecord(st.chainWriter, r);
  ++st.chainRecords;
  if (ErrorCode >= -1) {
    if (r.type == kOffsetContourStart)
      MovePenToWorldPoint(float(x), float(y));
    else
      DrawLineToWorldPoint(float(x), float(y));
  }
}

void RemoveOffsetLoops(const TBandGrid& grid) {
  TOffsetEngineState& e = OffsetEngine;
  TOffsetLoopState& st = OffsetLoops;
  st.chainRecords = 0;
  st.lengthOf = -1;
  st.contourStart = false;
  st.haveFirstPoint = false;
  OpenOffsetCopyWriter(st.chainWriter, OffsetWorkCopy.chain);
  OpenOffsetCopyWriter(st.indexWriter, OffsetWorkCopy.index);
  plat::ReserveEmptyForWriting(st.stamp, e.prepared.size());
  st.stamp.assign(e.prepared.size(), -1);
  st.closeDropped = 0;
  st.closeMixed = false;
  st.closeRedone = 0;
  st.separatedPairs = 0;
  FillBandBoxes();
  st.table.reserve(1024);
  st.candidates.reserve(1024);
  const int32_t contours = int32_t(e.contourFirst.size()) - 1;
  bool haveMarker = false;
  TOffsetRecord marker{kOffsetContourStart, 0.0, 0.0, 0.0};
  bool stopped = false;
  for (int32_t c = 0; c < contours && !stopped; ++c) {
    const int32_t first = e.contourFirst[size_t(c)];
    const int32_t n = e.contourFirst[size_t(c) + 1] - first;
    st.haveFirstPoint = false;
    for (int32_t i = 0; i < n; ++i) {
      PutOffsetIndexEntry(st.indexWriter, int32_t(st.chainRecords));
      if (i == 0) st.contourStart = true;
      if (((first + i) % kTraceCheckInterval) == 0 || i == 0) {
        UpdateProgressDisplay(first + i + 1);
        SetLinePenMode(0, 12);
        if (ErrorCode <= 0 && CheckEscapeAbort() != 0) ErrorCode = 1;
      }
      if (ErrorCode > 0) {
        stopped = true;
        break;
      }
      TraceSegmentChain(grid, c, i);
    }
    if (stopped) break;
    if (st.haveFirstPoint) {
      TOffsetRecord closing = st.firstPoint;
      closing.type = kOffsetLinePoint;
      PutOffsetRecord(st.chainWriter, closing);
      ++st.chainRecords;
      marker = st.firstPoint;
      marker.type = kOffsetContourStart;
      haveMarker = true;
    }
    if (ErrorCode > 0) stopped = true;
  }
  if (!stopped) {
    if (haveMarker) {
      PutOffsetRecord(st.chainWriter, marker);
      ++st.chainRecords;
    }
    PutOffsetIndexEntry(st.indexWriter, int32_t(st.chainRecords));
  }
  CloseOffsetCopyWriter(st.chainWriter);
  CloseOffsetCopyWriter(st.indexWriter);
}

void ReleaseOffsetLoops() {
  TOffsetLoopState& st = OffsetLoops;
  CloseOffsetCopyWriter(st.chainWriter);
  CloseOffsetCopyWriter(st.indexWriter);
  st.lengthOf = -1;
  KeepOrFreeBuffer(st.candidates);
  KeepOrFreeBuffer(st.near);
  st.nearCount = 0;
  st.nearOf = -1;
  KeepOrFreeBuffer(st.close);
  KeepOrFreeBuffer(st.beyond);
  st.closeCount = 0;
  st.closeOf = -1;
  KeepOrFreeBuffer(st.cellKey);
  KeepOrFreeBuffer(st.lastCells);
  st.lastCellsValid = false;
  KeepOrFreeBuffer(st.stamp);
  KeepOrFreeBuffer(st.table);
  KeepOrFreeBuffer(st.deviation);
  KeepOrFreeBuffer(st.rowMin);
  KeepOrFreeBuffer(st.rowMax);
  KeepOrFreeBuffer(st.hits);
  KeepOrFreeBuffer(st.bandBoxes);
  for (std::vector<double>* v : {&st.forwardX, &st.forwardY, &st.backwardX, &st.backwardY, &st.chainX, &st.chainY,
                                &st.pointX, &st.pointY, &st.pointValue})
    KeepOrFreeBuffer(*v);
}

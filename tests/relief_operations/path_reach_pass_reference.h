// The one-pass path stamping as it stood before its sweep was reworked for
// speed, kept unchanged as the reference the reworked pass must match byte
// for byte.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "relief/operations/path_reach_pass.h"

namespace path_reach_pass_reference {

namespace detail {

constexpr double kFar = std::numeric_limits<double>::infinity();
// Half-planes and intervals are widened by this much (mm) so a cell on a
// border is swept by both sides: a cell swept twice keeps its smallest
// distance, a cell swept by neither would lose its height.
constexpr double kBorderSlack = 1e-7;
constexpr double kDirectionTiny = 1e-12;
// How far the walk's discs beside a band are looked for.
constexpr int kDiscsBeside = 3;

struct TBand {
  double ax, ay, bx, by;
  double ux, uy;  // unit direction a to b
  double length;
  double invUx, invUy;  // 1 / ux and 1 / uy, 0 for a direction along an axis
};

// A disc swept where every half-plane (c - centre) . keep[k] >= 0 holds.
struct TDisc {
  double x, y;
  int keepCount = 0;
  double keepX[2] = {0, 0}, keepY[2] = {0, 0};
  double invKeepX[2] = {0, 0};  // 1 / keepX, 0 for a half-plane bounded along a row
};

struct TItem {
  int firstRow, lastRow;
  int index;  // >= 0 band, else disc -1 - index
};

bool SamePlace(const TVectorRecord& p, const TVectorRecord& q) { return p.x == q.x && p.y == q.y; }

// Rounding without a library call (the program is built for the plain
// x86-64 instruction set, where floor and nearbyint are calls); v is
// clamped to a small range first.
int FloorToInt(double v) {
  const int i = int(v);
  return i - (double(i) > v);
}
int CeilToInt(double v) { return -FloorToInt(-v); }
// To nearest, ties to even: std::nearbyint in the default rounding mode.
int NearestToInt(double v) {
  const int f = FloorToInt(v);
  const double fraction = v - f;
  return fraction > 0.5 ? f + 1 : fraction < 0.5 ? f : f + (f & 1);
}
// An index from a real position, kept within [-1, limit].
double Within(double v, int limit) { return std::clamp(v, -1.0, double(limit)); }

// ProfileHeightAt (the band rule), its truncation without a library call.
float ProfileAt(const TProfileTable& p, float d) {
  if (!(d < p.length)) return p.endHeight;
  if (d <= 0) return p.heights[0];
  const double q = double(d) / p.step;
  const int k = q < double(kProfileTableHeights - 1) ? int(q) : kProfileTableHeights - 1;
  const int next = std::min(k + 1, kProfileTableHeights - 1);
  const double fraction = q - k;
  return float(p.heights[k] + fraction * (double(p.heights[next]) - p.heights[k]));
}

// Where the sweep keeps a disc whole: within two radii of a band end
// without a disc, a cell outside the disc's wedge need not be covered by a
// nearer band or disc. The ends lie in squares of two radii, sorted by
// square.
class THoles {
 public:
  THoles(const std::vector<TVectorRecord>& points, double reach) : size_(std::max(reach, 1e-6)) {
    for (const TVectorRecord& p : points) ends_.push_back({Key(Square(p.x), Square(p.y)), p.x, p.y});
    std::sort(ends_.begin(), ends_.end(), [](const TEnd& a, const TEnd& b) { return a.key < b.key; });
  }
  bool Near(double x, double y) const {
    if (ends_.empty()) return false;
    const int64_t kx = Square(x), ky = Square(y);
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j) {
        const uint64_t key = Key(kx + i, ky + j);
        auto it = std::lower_bound(ends_.begin(), ends_.end(), key, [](const TEnd& e, uint64_t k) { return e.key < k; });
        for (; it != ends_.end() && it->key == key; ++it) {
          const double dx = it->x - x, dy = it->y - y;
          if (dx * dx + dy * dy <= size_ * size_ * (1 + 1e-9)) return true;
        }
      }
    return false;
  }

 private:
  struct TEnd {
    uint64_t key;
    double x, y;
  };
  int64_t Square(double v) const { return int64_t(FloorToInt(std::clamp(v / size_, -1e9, 1e9))); }
  static uint64_t Key(int64_t kx, int64_t ky) { return (uint64_t(kx + (int64_t(1) << 31)) << 32) ^ uint64_t(ky + (int64_t(1) << 31)); }
  double size_;
  std::vector<TEnd> ends_;
};

// The pass's buffers, kept from one pass to the next: on a large path,
// fresh memory costs more than the pass itself.
struct TScratch {
  std::vector<TBand> bands;
  std::vector<int> bandOf;
  std::vector<TVectorRecord> holes;
  std::vector<TDisc> discs;
  std::vector<TItem> items, sorted, active;
  std::vector<int> starts, fill;
  std::vector<double> best;
};

TScratch& Scratch() {
  static thread_local TScratch scratch;
  return scratch;
}


inline bool ReferenceStampPiecesInOnePass(const TStampCells& cells, const TProfileTable& p, const TReachPassStyle& style,
                          const TPathPieces& pieces, float z) {
  const TReliefHeader& h = cells.grid->header;
  const int rows = int(cells.floatCells ? cells.grid->rowsFloat.size() : cells.grid->rows16.size());
  const int cols = int(h.cellsPerRow);
  if (rows == 0 || cols == 0 || !(h.stepX > 0) || !(h.stepY > 0)) return true;
  const double r = p.length, r2 = r * r;
  const double ox = h.originX, oy = h.originY, sx = h.stepX, sy = h.stepY;
  const std::vector<TStampPiece>& all = pieces.pieces;

  // Bands, and the places that need whole discs: band ends without a disc
  // and the ends of segments too short for a band.
  TScratch& scratch = Scratch();
  std::vector<TBand>& bands = scratch.bands;
  bands.clear();
  std::vector<int>& bandOf = scratch.bandOf;
  bandOf.assign(all.size(), -1);
  // A disc of the walk next to piece k (across other discs) at q: the
  // joint's disc follows its band, a start disc precedes it.
  auto discBeside = [&](size_t k, const TVectorRecord& q) {
    for (const int step : {-1, 1})
      for (size_t j = k + size_t(step), n = 0; j < all.size() && !all[j].band && n < kDiscsBeside; j += size_t(step), ++n)
        if (SamePlace(all[j].a, q)) return true;
    return false;
  };
  std::vector<TVectorRecord>& holes = scratch.holes;
  holes.assign(pieces.holes.begin(), pieces.holes.end());
  for (size_t k = 0; k < all.size(); ++k) {
    const TStampPiece& s = all[k];
    if (!s.band) continue;
    const double dx = double(s.b.x) - s.a.x, dy = double(s.b.y) - s.a.y, length = std::hypot(dx, dy);
    if (!(length > 0)) continue;
    bandOf[k] = int(bands.size());
    const double ux = dx / length, uy = dy / length;
    bands.push_back({s.a.x, s.a.y, s.b.x, s.b.y, ux, uy, length, std::fabs(ux) > kDirectionTiny ? 1 / ux : 0,
                     std::fabs(uy) > kDirectionTiny ? 1 / uy : 0});
    if (!discBeside(k, s.a)) holes.push_back(s.a);
    if (!discBeside(k, s.b)) holes.push_back(s.b);
  }
  const THoles near(holes, 2 * r);

  std::vector<TDisc>& discs = scratch.discs;
  discs.clear();
  std::vector<TItem>& items = scratch.items;
  items.clear();
  for (const TBand& b : bands) {
    const double spread = std::fabs(b.ux) * r;
    const double lowest = std::min(b.ay, b.by) - spread, highest = std::max(b.ay, b.by) + spread;
    items.push_back({CeilToInt(Within((lowest - oy) / sy, rows)), FloorToInt(Within((highest - oy) / sy, rows)),
                     int(&b - bands.data())});
  }
  for (size_t k = 0; k < all.size(); ++k) {
    const TStampPiece& s = all[k];
    if (s.band) continue;
    // The same disc again (a joint's disc and that of a short segment after it).
    if (k > 0 && !all[k - 1].band && SamePlace(all[k - 1].a, s.a) && all[k - 1].a.z == s.a.z) continue;
    TDisc d{s.a.x, s.a.y};
    if (!near.Near(d.x, d.y)) {
      // The nearest bands before and after it in the walk that end or start
      // at its centre.
      for (const int step : {-1, 1}) {
        size_t n = k + size_t(step);
        for (int m = 0; n < all.size() && !all[n].band && m < kDiscsBeside; ++m) n += size_t(step);
        if (n >= all.size() || bandOf[n] < 0) continue;
        const TBand& b = bands[size_t(bandOf[n])];
        const double sign = SamePlace(all[n].b, s.a) ? 1 : SamePlace(all[n].a, s.a) ? -1 : 0;
        if (sign == 0) continue;
        d.keepX[d.keepCount] = sign * b.ux;
        d.keepY[d.keepCount] = sign * b.uy;
        d.invKeepX[d.keepCount] = sign * b.invUx;
        ++d.keepCount;
      }
    }
    // The rows of the kept sector: its centre, the ends of its arc and the
    // arc's top and bottom where it reaches them.
    double lowest = d.y - r, highest = d.y + r;
    if (d.keepCount > 0) {
      lowest = highest = d.y;
      const double dirs[6][2] = {{-d.keepY[0], d.keepX[0]}, {d.keepY[0], -d.keepX[0]}, {-d.keepY[1], d.keepX[1]},
                                 {d.keepY[1], -d.keepX[1]}, {0, 1},                   {0, -1}};
      for (const auto& w : dirs) {
        bool kept = true;
        for (int c = 0; c < d.keepCount; ++c) kept = kept && w[0] * d.keepX[c] + w[1] * d.keepY[c] >= -1e-9;
        if (!kept || (w[0] == 0 && w[1] == 0)) continue;
        lowest = std::min(lowest, d.y + r * w[1]);
        highest = std::max(highest, d.y + r * w[1]);
      }
    }
    items.push_back({CeilToInt(Within((lowest - oy) / sy - 1e-9, rows)),
                     FloorToInt(Within((highest - oy) / sy + 1e-9, rows)), -1 - int(discs.size())});
    discs.push_back(d);
  }

  // The items by first row (a counting sort), swept row by row.
  int firstRow = rows, lastRow = -1;
  std::vector<int>& starts = scratch.starts;
  starts.assign(size_t(rows) + 1, 0);
  for (TItem& it : items) {
    it.firstRow = std::max(it.firstRow, 0);
    it.lastRow = std::min(it.lastRow, rows - 1);
    if (it.firstRow > it.lastRow) continue;
    ++starts[size_t(it.firstRow) + 1];
    firstRow = std::min(firstRow, it.firstRow);
    lastRow = std::max(lastRow, it.lastRow);
  }
  for (size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<TItem>& sorted = scratch.sorted;
  sorted.resize(size_t(starts.back()));
  std::vector<int>& fill = scratch.fill;
  fill.assign(starts.begin(), starts.end() - 1);
  for (const TItem& it : items)
    if (it.firstRow <= it.lastRow) sorted[size_t(fill[size_t(it.firstRow)]++)] = it;

  std::vector<double>& best = scratch.best;
  best.assign(size_t(cols), kFar);
  std::vector<TItem>& active = scratch.active;
  active.clear();
  const double zBase = double(z) - (style.hangFromTop ? double(style.profileMax) : 0.0);
  const int lastColumn = cols - 1;
  const double zUnit = h.zUnit;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int k = starts[size_t(row)]; k < starts[size_t(row) + 1]; ++k) active.push_back(sorted[size_t(k)]);
    const double y = oy + double(row) * sy;
    int lo = cols, hi = -1;
    size_t kept = 0;
    for (size_t k = 0; k < active.size(); ++k) {
      const TItem it = active[k];
      if (it.lastRow < row) continue;
      active[kept++] = it;
      if (it.index >= 0) {
        const TBand& b = bands[size_t(it.index)];
        // along = ux x + a0 within [0, length], across = c0 - uy x within [-r, r].
        const double a0 = -b.ax * b.ux + (y - b.ay) * b.uy, c0 = b.ax * b.uy + (y - b.ay) * b.ux;
        double xl = -kFar, xr = kFar;
        if (b.invUx != 0) {
          const double p = -a0 * b.invUx, q = (b.length - a0) * b.invUx;
          xl = std::min(p, q), xr = std::max(p, q);
        } else if (a0 < 0 || a0 > b.length) {
          continue;
        }
        if (b.invUy != 0) {
          const double p = (c0 - r) * b.invUy, q = (c0 + r) * b.invUy;
          xl = std::max(xl, std::min(p, q)), xr = std::min(xr, std::max(p, q));
        } else if (c0 < -r || c0 > r) {
          continue;
        }
        if (!(xl <= xr)) continue;
        const int first = std::max(0, NearestToInt(Within((xl - ox) / sx, cols)));
        const int last = std::min(lastColumn, NearestToInt(Within((xr - ox) / sx, cols)));
        // The first and last cell may lie up to half a cell outside the
        // band (beyond an end: the distance to that end); the cells between
        // lie inside, at their distance across.
        auto edgeCell = [&](int i) {
          const double x = ox + double(i) * sx;
          const double along = std::min(std::max(b.ux * x + a0, 0.0), b.length);
          const double fx = x - (b.ax + along * b.ux), fy = y - (b.ay + along * b.uy);
          best[size_t(i)] = std::min(best[size_t(i)], fx * fx + fy * fy);
        };
        if (first <= last) edgeCell(first);
        double* cell = best.data();
        for (int i = first + 1; i < last; ++i) {
          const double across = c0 - b.uy * (ox + double(i) * sx);
          cell[i] = std::min(cell[i], across * across);
        }
        if (first < last) edgeCell(last);
        if (first <= last) lo = std::min(lo, first), hi = std::max(hi, last);
      } else {
        const TDisc& d = discs[size_t(-1 - it.index)];
        const double dy = y - d.y;
        if (dy * dy > r2) continue;
        const double s = std::sqrt(r2 - dy * dy);
        double xl = d.x - s - kBorderSlack, xr = d.x + s + kBorderSlack;
        for (int c = 0; c < d.keepCount; ++c) {
          // (x - d.x) keepX + dy keepY >= -slack
          const double lean = dy * d.keepY[c] + kBorderSlack;
          if (d.invKeepX[c] > 0) xl = std::max(xl, d.x - lean * d.invKeepX[c]);
          else if (d.invKeepX[c] < 0) xr = std::min(xr, d.x - lean * d.invKeepX[c]);
          else if (lean < 0) xr = xl - 1;
        }
        if (!(xl <= xr)) continue;
        const int first = std::max(0, CeilToInt(Within((xl - ox) / sx, cols)));
        const int last = std::min(lastColumn, FloorToInt(Within((xr - ox) / sx, cols)));
        // The cells between the first and the last lie inside the chord.
        auto edgeCell = [&](int i) {
          const double dx = ox + double(i) * sx - d.x;
          const double d2 = dx * dx + dy * dy;
          if (d2 <= r2) best[size_t(i)] = std::min(best[size_t(i)], d2);
        };
        if (first <= last) edgeCell(first);
        double* cell = best.data();
        const double dy2 = dy * dy;
        for (int i = first + 1; i < last; ++i) {
          const double dx = ox + double(i) * sx - d.x;
          cell[i] = std::min(cell[i], std::min(dx * dx + dy2, r2));
        }
        if (first < last) edgeCell(last);
        if (first <= last) lo = std::min(lo, first), hi = std::max(hi, last);
      }
    }
    active.resize(kept);
    if (lo > hi) continue;
    void* cellsRow = cells.RowAt(row);
    for (int i = lo; i <= hi; ++i) {
      const double d2 = best[size_t(i)];
      if (d2 == kFar) continue;
      best[size_t(i)] = kFar;
      const float v = float(zBase + ProfileAt(p, float(std::sqrt(d2))));
      if (style.hangFromTop && v <= kHangCutHeight) continue;
      if (!cellsRow) continue;
      if (cells.floatCells) {
        cells.Combine(cellsRow, i, v + style.baseHeight, style.combineByMin);
        continue;
      }
      // TStampCells::Combine for a 16-bit cell, rounded without a library call.
      const double raw = double(v + style.baseHeight) / zUnit;
      if (std::isnan(raw)) continue;
      const int16_t c = SaturateCell(std::clamp(NearestToInt(std::clamp(raw, -40001.0, 40001.0)), -40000, 40000));
      int16_t& cell = static_cast<int16_t*>(cellsRow)[i];
      if (style.combineByMin ? (c < cell || cell == kNoHeightCell) : c > cell) cell = c;
    }
    cells.DrawSpan(lo, hi, float(y));
    if (cells.PollAbort()) return false;
  }
  return true;
}

}  // namespace detail

using detail::ReferenceStampPiecesInOnePass;

}  // namespace path_reach_pass_reference


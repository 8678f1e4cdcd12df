// The segment grid: cells listed by counting, queries by marking.
#include "paths/segment_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the segment passes through the box (padded by pad): the segment
// clipped to the box's slab in x, then its y range tested.
bool SegmentMeetsBox(const TGridSegment& s, double x0, double y0, double x1, double y1, double pad) {
  x0 -= pad;
  y0 -= pad;
  x1 += pad;
  y1 += pad;
  double t0 = 0, t1 = 1;
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  auto clip = [&](double p, double q) {
    // p t <= q
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  return clip(-dx, s.ax - x0) && clip(dx, x1 - s.ax) && clip(-dy, s.ay - y0) && clip(dy, y1 - s.ay) && t0 <= t1;
}

}  // namespace

void TSegmentGrid::Build(std::vector<TGridSegment> segments, double reach) {
  segments_ = std::move(segments);
  reach_ = reach;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (const TGridSegment& whole : segments_) {
    // A segment with an end that is no number keeps its other end.
    const bool a = std::isfinite(whole.ax) && std::isfinite(whole.ay);
    const bool b = std::isfinite(whole.bx) && std::isfinite(whole.by);
    if (!a && !b) continue;
    const TGridSegment s = a && b ? whole : a ? TGridSegment{whole.ax, whole.ay, whole.ax, whole.ay}
                                              : TGridSegment{whole.bx, whole.by, whole.bx, whole.by};
    const double lx = std::min(s.ax, s.bx), hx = std::max(s.ax, s.bx);
    const double ly = std::min(s.ay, s.by), hy = std::max(s.ay, s.by);
    if (!any) {
      minX = lx, maxX = hx, minY = ly, maxY = hy;
      any = true;
    }
    minX = std::min(minX, lx), maxX = std::max(maxX, hx);
    minY = std::min(minY, ly), maxY = std::max(maxY, hy);
  }
  const double w = maxX - minX, h = maxY - minY;
  cell_ = std::isfinite(reach) && reach > 0 ? reach : 1.0;
  // No more than kSegmentGridCellMax cells: the cell doubles until they fit
  // (a long thin spread needs more than the square root of the area).
  auto cellCount = [&](double c) { return (std::floor(w / c) + 1) * (std::floor(h / c) + 1); };
  while (!(cellCount(cell_) <= double(kSegmentGridCellMax))) cell_ *= 2;
  x0_ = minX;
  y0_ = minY;
  columns_ = int32_t(std::floor(w / cell_)) + 1;
  rows_ = int32_t(std::floor(h / cell_)) + 1;
  const size_t cells = size_t(columns_) * size_t(rows_);
  std::vector<int32_t> count(cells + 1, 0);
  const double pad = 1e-9 * (1.0 + std::max(std::fabs(minX) + w, std::fabs(minY) + h));
  // Two walks: count, then place; the second keeps the segments' order.
  auto each = [&](auto&& visit) {
    for (int32_t i = 0; i < int32_t(segments_.size()); ++i) {
      const TGridSegment& whole = segments_[size_t(i)];
      const bool a = std::isfinite(whole.ax) && std::isfinite(whole.ay);
      const bool b = std::isfinite(whole.bx) && std::isfinite(whole.by);
      if (!a && !b) continue;
      const TGridSegment s = a && b ? whole : a ? TGridSegment{whole.ax, whole.ay, whole.ax, whole.ay}
                                                : TGridSegment{whole.bx, whole.by, whole.bx, whole.by};
      const int32_t c0 = std::clamp(int32_t(std::floor((std::min(s.ax, s.bx) - x0_) / cell_)), 0, columns_ - 1);
      const int32_t c1 = std::clamp(int32_t(std::floor((std::max(s.ax, s.bx) - x0_) / cell_)), 0, columns_ - 1);
      const int32_t r0 = std::clamp(int32_t(std::floor((std::min(s.ay, s.by) - y0_) / cell_)), 0, rows_ - 1);
      const int32_t r1 = std::clamp(int32_t(std::floor((std::max(s.ay, s.by) - y0_) / cell_)), 0, rows_ - 1);
      const bool single = c0 == c1 || r0 == r1;
      for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
          const double bx = x0_ + c * cell_, by = y0_ + r * cell_;
          if (single || SegmentMeetsBox(s, bx, by, bx + cell_, by + cell_, pad)) visit(size_t(r) * size_t(columns_) + size_t(c), i);
        }
    }
  };
  each([&](size_t cell, int32_t) { ++count[cell + 1]; });
  for (size_t k = 1; k <= cells; ++k) count[k] += count[k - 1];
  start_ = count;
  order_.assign(size_t(start_[cells]), 0);
  each([&](size_t cell, int32_t i) { order_[size_t(count[cell]++)] = i; });
  seen_.assign(segments_.size(), 0);
  stamp_ = 0;
  found_.clear();
  lastRange_[0] = -1;
}

const std::vector<int32_t>& TSegmentGrid::Candidates(double x, double y) const {
  if (segments_.empty() || !std::isfinite(x) || !std::isfinite(y)) {
    found_.clear();
    lastRange_[0] = -1;
    return found_;
  }
  const double lx = (x - reach_ - x0_) / cell_, hx = (x + reach_ - x0_) / cell_;
  const double ly = (y - reach_ - y0_) / cell_, hy = (y + reach_ - y0_) / cell_;
  // A square beyond the grid clamps to its border cells: a superset.
  const int32_t c0 = int32_t(std::clamp(std::floor(lx), 0.0, double(columns_ - 1)));
  const int32_t c1 = int32_t(std::clamp(std::floor(hx), 0.0, double(columns_ - 1)));
  const int32_t r0 = int32_t(std::clamp(std::floor(ly), 0.0, double(rows_ - 1)));
  const int32_t r1 = int32_t(std::clamp(std::floor(hy), 0.0, double(rows_ - 1)));
  // Neighbouring queries mostly cover the same cells: their list stands.
  if (lastRange_[0] == c0 && lastRange_[1] == c1 && lastRange_[2] == r0 && lastRange_[3] == r1) return found_;
  lastRange_[0] = c0, lastRange_[1] = c1, lastRange_[2] = r0, lastRange_[3] = r1;
  found_.clear();
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      const size_t cell = size_t(r) * size_t(columns_) + size_t(c);
      for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const int32_t i = order_[size_t(k)];
        if (seen_[size_t(i)] == stamp_) continue;
        seen_[size_t(i)] = stamp_;
        found_.push_back(i);
      }
    }
  std::sort(found_.begin(), found_.end());
  return found_;
}

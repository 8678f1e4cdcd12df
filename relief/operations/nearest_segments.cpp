// The nearest of a walk of segments, plain and through segment grids.
#include "relief/operations/nearest_segments.h"

#include <algorithm>

namespace {

constexpr double kNearestReachGrowth = 4;
constexpr int kNearestReachLevels = 8;

}  // namespace

TNearestHit MeasureNearestSegment(const TNearestSegment& s, double qx, double qy) {
  const double vx = s.bx - s.ax, vy = s.by - s.ay, vv = vx * vx + vy * vy;
  if (vv > 0) {
    const double f = ((qx - s.ax) * vx + (qy - s.ay) * vy) / vv;
    if (f >= 0 && f <= 1) {
      const double fx = s.ax + f * vx - qx, fy = s.ay + f * vy - qy;
      return {fx * fx + fy * fy, s.az + f * (s.bz - s.az)};
    }
  }
  const double dx = s.bx - qx, dy = s.by - qy;
  return {dx * dx + dy * dy, s.bz};
}

void TNearestSegments::Index(double cell, double width, double height) {
  levels_.clear();
  reaches_.clear();
  const double spread = std::hypot(width, height);
  if (segments.empty() || !(cell > 0) || !std::isfinite(spread) || !std::isfinite(cell)) return;
  std::vector<TGridSegment> grid;
  grid.reserve(segments.size());
  for (const TNearestSegment& s : segments) grid.push_back({s.ax, s.ay, s.bx, s.by});
  double reach = cell, widest = 0;
  for (int level = 0; level < kNearestReachLevels && reach < spread * kNearestReachGrowth; ++level) {
    widest = reach;
    if ((width / reach + 1) * (height / reach + 1) <= double(kSegmentGridCellMax)) AddLevel(grid, reach);
    reach *= kNearestReachGrowth;
  }
  if (levels_.empty() && widest > 0) AddLevel(grid, widest);
}

void TNearestSegments::AddLevel(const std::vector<TGridSegment>& grid, double reach) {
  levels_.push_back(std::make_unique<TSegmentGrid>());
  levels_.back()->Build(grid, reach);
  reaches_.push_back(reach);
}

TNearestHit TNearestSegments::Nearest(double qx, double qy, double bound) const {
  for (size_t level = 0; level < levels_.size(); ++level) {
    TNearestHit best{bound, 0};
    for (const int32_t k : levels_[level]->Candidates(qx, qy)) {
      const TNearestHit h = MeasureNearestSegment(segments[size_t(k)], qx, qy);
      if (h.square < best.square) best = h;
    }
    if (best.square < reaches_[level] * reaches_[level]) return best;
  }
  return WalkRange(0, segments.size(), qx, qy, bound);
}

TNearestHit TNearestSegments::WalkRange(size_t from, size_t to, double qx, double qy, double bound) const {
  TNearestHit best{bound, 0};
  to = std::min(to, segments.size());
  for (size_t k = from; k < to; ++k) {
    const TNearestHit h = MeasureNearestSegment(segments[k], qx, qy);
    if (h.square < best.square) best = h;
  }
  return best;
}

void AppendContourSegments(TNearestSegments& walk, const std::vector<TVectorRecord>& records, size_t count) {
  count = std::min(count, records.size());
  for (size_t i = 1; i < count; ++i) {
    const TVectorRecord& b = records[i];
    if (b.type != kRecLinePoint) continue;
    const TVectorRecord& a = records[i - 1];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    walk.segments.push_back({a.x, a.y, 0, b.x, b.y, 0});
  }
}

bool NearestSegmentsBox(const TNearestSegments& walk, double& minX, double& minY, double& maxX, double& maxY) {
  minX = minY = HUGE_VAL;
  maxX = maxY = -HUGE_VAL;
  for (const TNearestSegment& s : walk.segments) {
    minX = std::min({minX, s.ax, s.bx}), maxX = std::max({maxX, s.ax, s.bx});
    minY = std::min({minY, s.ay, s.by}), maxY = std::max({maxY, s.ay, s.by});
  }
  return !walk.segments.empty();
}

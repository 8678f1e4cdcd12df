// How far a point lies from the line through a run of points (a drawn
// course): for checking that a path keeps to the course of a drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/vector_records.h"

namespace torvtest {

// The distance of p (x, y) from the nearest segment between two points of
// course side by side; 1e30 for a course of fewer than two points.
inline double DistanceToCourse(const TVectorRecord& p, const std::vector<TVectorRecord>& course) {
  double best = 1e30;
  for (size_t i = 1; i < course.size(); ++i) {
    const double ax = course[i - 1].x, ay = course[i - 1].y, dx = course[i].x - ax, dy = course[i].y - ay;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy)));
  }
  return best;
}

}  // namespace torvtest

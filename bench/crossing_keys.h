// The self-intersection check beside Clipper: contours as Clipper's integer
// paths, and the places of crossings merged on a 0.001 mm grid, so that the
// check's hits (a crossing found in every cell it reaches) and the vertices
// Clipper's SimplifyPolygons adds compare as sets.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <set>
#include <utility>

#include "offset_reference.h"

namespace benchsupport {

constexpr double kClipperUnitsPerMm = 10000.0;
constexpr double kCrossingMergeGrid = 0.001;  // crossings closer than this are one

using TCrossingKeys = std::set<std::pair<long long, long long>>;

inline std::pair<long long, long long> CrossingKey(double x, double y) {
  return {std::llround(x / kCrossingMergeGrid), std::llround(y / kCrossingMergeGrid)};
}

inline ClipperLib::Paths ToClipperPaths(const offsetref::TShape& shape) {
  ClipperLib::Paths paths;
  for (const offsetref::TContour& c : shape) {
    ClipperLib::Path p;
    for (const offsetref::TPt& q : c)
      p.emplace_back(ClipperLib::cInt(std::llround(q.x * kClipperUnitsPerMm)),
                     ClipperLib::cInt(std::llround(q.y * kClipperUnitsPerMm)));
    paths.push_back(p);
  }
  return paths;
}

// The key of a point of Clipper's paths.
inline std::pair<long long, long long> CrossingKey(const ClipperLib::IntPoint& q) {
  return CrossingKey(double(q.X) / kClipperUnitsPerMm, double(q.Y) / kClipperUnitsPerMm);
}

}  // namespace benchsupport

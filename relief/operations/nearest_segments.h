// The nearest of a walk of segments to a point, as the generators that
// rise from the contour edge measure it: a segment runs from a to b (a ==
// b: the point b); its distance is the perpendicular one when the foot of
// the perpendicular lies on it, else the distance to b, and its height is
// taken at the same place (linear from a.z to b.z). The first segment of
// the walk with the least distance wins (strictly nearer replaces).
//
// Segment grids (paths/segment_grid) at reaches growing fourfold from one
// cell answer a query: a nearest found at a level nearer than its reach is
// final (every segment with a nearer point is among that level's
// candidates, in walk order); otherwise the next level, and past the last
// the whole walk. Indexed and walked queries give the same result.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "model/vector_records.h"
#include "paths/segment_grid.h"

struct TNearestSegment {
  double ax, ay, az, bx, by, bz;
};

struct TNearestHit {
  double square = HUGE_VAL;  // squared distance
  double z = 0;              // height at the nearest place
};

// The squared distance and height of one segment as the walk takes them.
TNearestHit MeasureNearestSegment(const TNearestSegment& s, double qx, double qy);

class TNearestSegments {
 public:
  std::vector<TNearestSegment> segments;

  // Builds the grid levels over the segments for reaches from cell up to
  // the box (width x height) the queries lie in. Levels whose grid would
  // exceed the grid's cell limit are left out (a far-flung point would
  // make every level a full-size grid), but the widest is kept when none
  // fits.
  void Index(double cell, double width, double height);
  // The nearest segment's hit below bound through the grid levels.
  TNearestHit Nearest(double qx, double qy, double bound) const;
  // The same by walking segments [from, to).
  TNearestHit WalkRange(size_t from, size_t to, double qx, double qy, double bound) const;

 private:
  void AddLevel(const std::vector<TGridSegment>& grid, double reach);
  std::vector<std::unique_ptr<TSegmentGrid>> levels_;
  std::vector<double> reaches_;
};

// The contour segments of loaded records (starts of type 11, points of
// type 10): every line point with the record before it; records that are
// no numbers are left out.
void AppendContourSegments(TNearestSegments& walk, const std::vector<TVectorRecord>& records, size_t count);

// The box of every segment end: false when there is none.
bool NearestSegmentsBox(const TNearestSegments& walk, double& minX, double& minY, double& maxX, double& maxY);

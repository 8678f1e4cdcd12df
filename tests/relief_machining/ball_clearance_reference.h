// How far a ball-nosed tool stands inside a relief along a 3D path: its
// ball against each cell within its radius (each cell taken as its node)
// and its tip against the relief read bilinear between cells. Compiled like
// the library: the finishing tests measure every point of many paths.
#pragma once

#include <cstddef>
#include <vector>

#include "model/vector_records.h"

namespace ballclearanceref {

// The misses above a tolerance: how many, the worst and where.
struct TMiss {
  int count = 0;
  double worst = 0;
  float x = 0, y = 0;
};

// The relief: cells x cells heights in mm, in file order (top row first),
// at the step in mm, its highest height top; path Z is depth below top.
struct TReliefHeights {
  const std::vector<double>* heights = nullptr;
  int cells = 0;
  double step = 0, top = 0;
};

// Measures the ball of the radius with its tip at each 3D point of the
// records from first on; misses count where the ball's surface stands
// more than inside mm within a cell, or the tip below the relief. Returns
// the number of 3D points.
int MeasureBallClearance(const std::vector<TVectorRecord>& records, size_t first, const TReliefHeights& relief,
                         double ball, double inside, TMiss& cells, TMiss& surface);

}  // namespace ballclearanceref

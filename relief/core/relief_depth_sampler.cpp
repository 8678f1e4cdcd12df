// The bilinear relief sampler.
#include "relief/core/relief_depth_sampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

bool SampleReliefCellValue(const TReliefGrid& g, double x, double y, bool extend, double& value) {
  const TReliefHeader& h = g.header;
  const int rows = int(g.rows16.size());
  const int cols = h.cellsPerRow;
  if (rows < 2 || cols < 2 || rows > h.rows || !(h.stepX > 0) || !(h.stepY > 0)) return false;
  const double u = (x - h.originX) / h.stepX;  // column coordinate
  const double v = (y - h.originY) / h.stepY;  // rows above the last file row
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  const double lastCol = cols - 1, lastUp = rows - 1;
  if (!extend && (u < 0 || u > lastCol || v < 0 || v > lastUp)) return false;
  // The grid cell: its left column and its lower row (counted upwards);
  // a point on the far edge belongs to the last cell.
  const int c = int(std::clamp(std::floor(u), 0.0, lastCol - 1));
  const int up = int(std::clamp(std::floor(v), 0.0, lastUp - 1));
  const double fx = u - c, fy = v - up;
  const int lowerRow = rows - 1 - up;  // file row of the lower y
  assert(lowerRow >= 1 && lowerRow < rows && c + 1 < cols);
  const std::vector<int16_t>& lower = g.rows16[size_t(lowerRow)];
  const std::vector<int16_t>& upper = g.rows16[size_t(lowerRow - 1)];
  if (int(lower.size()) < cols || int(upper.size()) < cols) return false;
  double a0 = lower[size_t(c)], a1 = lower[size_t(c) + 1], b0 = upper[size_t(c)], b1 = upper[size_t(c) + 1];
  double lowest = 0;
  bool any = false;
  for (const double corner : {a0, a1, b0, b1}) {
    if (corner <= kNoHeightCell) continue;
    lowest = any ? std::min(lowest, corner) : corner;
    any = true;
  }
  if (!any) return false;
  for (double* corner : {&a0, &a1, &b0, &b1})
    if (*corner <= kNoHeightCell) *corner = lowest;
  const double a = a0 + (a1 - a0) * fx, b = b0 + (b1 - b0) * fx;
  value = a + (b - a) * fy;
  return true;
}

float SampleReliefDepth(const TReliefGrid& g, double x, double y, bool zeroFlag) {
  double v = 0;
  if (!SampleReliefCellValue(g, x, y, false, v)) return 0.0f;
  const TReliefHeader& h = g.header;
  if (zeroFlag) return float(-double(h.originZ) - v * h.zUnit);
  return float((double(h.highestCell) - v) * h.zUnit);
}

float SampleReliefHeight(const TReliefGrid& g, double x, double y) {
  double v = 0;
  if (!SampleReliefCellValue(g, x, y, true, v)) return 0.0f;
  // A damaged Z unit may carry a cell beyond any float: the height stays the
  // largest one, so that slopes and arcs over it remain numbers.
  constexpr double kMost = std::numeric_limits<float>::max();
  return float(std::clamp(v * g.header.zUnit, -kMost, kMost));
}

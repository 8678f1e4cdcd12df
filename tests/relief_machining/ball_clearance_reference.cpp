// The ball's and tip's clearance of a relief along a 3D path.
#include "ball_clearance_reference.h"

#include <algorithm>
#include <cmath>

namespace ballclearanceref {

namespace {

// Checks each 3D point of a path twice: the tip against the height interpolated between cells, and
// the ball's lower surface against the cell nodes within its radius. Both checks feed a tally that
// ignores depths up to the tolerance, counts the rest and keeps the first point with the greatest
// depth. Tallies are added to and not cleared, so separate figures need fresh ones.
void AddBallMiss(TMiss& miss, double by, double inside, float px, float py) {
  if (by <= inside) return;
  ++miss.count;
  if (by > miss.worst) miss.worst = by, miss.x = px, miss.y = py;
}

// Height in mm of the cell in column c and grid row j (j from the last
// file row up).
double BallReliefCell(const TReliefHeights& r, int c, int j) {
  return (*r.heights)[size_t(r.cells - 1 - j) * size_t(r.cells) + size_t(c)];
}

double BallReliefBilinear(const TReliefHeights& r, double x, double y) {
  const double u = std::clamp(x / r.step, 0.0, r.cells - 1.0), w = std::clamp(y / r.step, 0.0, r.cells - 1.0);
  // Stopping at cells - 2 keeps the right and upper neighbours in the grid: with 5 cells, u = 4
  // gives c = 3 and fx = 1, which reads column 4.
  const int c = std::min(int(u), r.cells - 2), j = std::min(int(w), r.cells - 2);
  const double fx = u - c, fy = w - j;
  return BallReliefCell(r, c, j) * (1 - fx) * (1 - fy) + BallReliefCell(r, c + 1, j) * fx * (1 - fy) +
         BallReliefCell(r, c, j + 1) * (1 - fx) * fy + BallReliefCell(r, c + 1, j + 1) * fx * fy;
}

}  // namespace

int MeasureBallClearance(const std::vector<TVectorRecord>& records, size_t first, const TReliefHeights& relief,
                         double ball, double inside, TMiss& cells, TMiss& surface) {
  const double step = relief.step;
  const int last = relief.cells - 1;
  int points = 0;
  for (size_t i = first; i < records.size(); ++i) {
    const TVectorRecord& p = records[i];
    if (p.type != kRec3DPoint) continue;
    ++points;
    const double x = p.x, y = p.y, tip = relief.top - p.z;
    AddBallMiss(surface, BallReliefBilinear(relief, x, y) - tip, inside, p.x, p.y);
    const int c0 = std::max(0, int(std::ceil((x - ball) / step))), c1 = std::min(last, int((x + ball) / step));
    const int j0 = std::max(0, int(std::ceil((y - ball) / step))), j1 = std::min(last, int((y + ball) / step));
    for (int j = j0; j <= j1; ++j)
      for (int c = c0; c <= c1; ++c) {
        const double dx = c * step - x, dy = j * step - y, d2 = dx * dx + dy * dy;
        if (d2 > ball * ball) continue;
        // The ball's centre stands one radius above the tip, so its surface is at tip under the
        // centre and at tip + ball at the rim; the distance test above keeps the root real.
        const double underside = tip + ball - std::sqrt(ball * ball - d2);
        AddBallMiss(cells, BallReliefCell(relief, c, j) - underside, inside, p.x, p.y);
      }
  }
  return points;
}

}  // namespace ballclearanceref

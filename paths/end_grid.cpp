#include "paths/end_grid.h"

#include <algorithm>
#include <cmath>

int64_t EndGridCellOf(double v, double cell) {
  const double c = std::floor(v / cell);
  if (!std::isfinite(c)) return 0;
  return int64_t(std::clamp(c, -1e15, 1e15));
}

void AddEndToGrid(TEndGrid& grid, double x, double y, int32_t id) {
  grid.cells[EndGridCellKey(EndGridCellOf(x, grid.cell), EndGridCellOf(y, grid.cell))].push_back(id);
}

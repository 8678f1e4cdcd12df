// Path and piece ends by grid cells of the joining tolerance: only ends
// within the tolerance can be taken, so a search reads the 3 x 3 cells round
// a point instead of every end.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct TEndGrid {
  double cell = 1.0;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;  // end ids as the caller numbers them
};

// The cell index of V; non-finite coordinates fall into cell 0, huge ones
// are clamped so that the neighbour cells stay representable.
int64_t EndGridCellOf(double v, double cell);

inline uint64_t EndGridCellKey(int64_t cx, int64_t cy) { return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy); }

void AddEndToGrid(TEndGrid& grid, double x, double y, int32_t id);

// Calls visit(id) for every end id filed in the 3 x 3 cells round (x, y).
template <typename F>
void VisitEndsNear(const TEndGrid& grid, double x, double y, F&& visit) {
  const int64_t cx = EndGridCellOf(x, grid.cell), cy = EndGridCellOf(y, grid.cell);
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      const auto it = grid.cells.find(EndGridCellKey(cx + dx, cy + dy));
      if (it == grid.cells.end()) continue;
      for (int32_t id : it->second) visit(id);
    }
  }
}

/*
 * Files ends under the grid cell they lie in and chains the ends of one cell through the entry
 * list. The chains are linked by index, so a growing table moves only the cells.
 */
#include "paths/end_grid.h"

#include <algorithm>
#include <cmath>

int64_t EndGridCellOf(double v, double cell) {
  const double c = std::floor(v / cell);
  if (!std::isfinite(c)) return 0;
  return int64_t(std::clamp(c, -1e15, 1e15));
}

void ClearEndGrid(TEndGrid& grid) {
  if (grid.used > 0) std::fill(grid.slots.begin(), grid.slots.end(), TEndGrid::TCell{});
  grid.entries.clear();
  grid.used = 0;
}

namespace {

// Doubles the table; the chains of ends stay where they are.
void GrowEndGrid(TEndGrid& grid) {
  std::vector<TEndGrid::TCell> old(std::max<size_t>(grid.slots.size() * 2, 64));
  old.swap(grid.slots);
  for (const TEndGrid::TCell& c : old)
    if (c.first >= 0) grid.slots[EndGridSlotOf(grid, c.cx, c.cy)] = c;
}

}  // namespace

void AddEndToGrid(TEndGrid& grid, double x, double y, int32_t id) {
  // Growing moves cells, so it comes before the slot is looked up. With 64 slots it happens once
  // 32 are used, which leaves free slots to end every probe.
  if ((grid.used + 1) * 2 > grid.slots.size()) GrowEndGrid(grid);
  const int64_t cx = EndGridCellOf(x, grid.cell), cy = EndGridCellOf(y, grid.cell);
  const int32_t entry = int32_t(grid.entries.size());
  grid.entries.push_back({id, -1});
  TEndGrid::TCell& c = grid.slots[EndGridSlotOf(grid, cx, cy)];
  if (c.first < 0) {
    c = {cx, cy, entry, entry};
    ++grid.used;
  } else {
    grid.entries[size_t(c.last)].next = entry;
    c.last = entry;
  }
}

// Path and piece ends by grid cells of the joining tolerance: only ends
// within the tolerance can be taken, so a search reads the 3 x 3 cells round
// a point instead of every end.
//
// Flat storage: an open-addressed table of the cells in use, each with the
// first and last of its ends, the ends chained in the order they were added.
// Clearing keeps the storage, so a grid kept between joins allocates nothing
// once it has grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TEndGrid {
  double cell = 1.0;
  struct TCell {
    int64_t cx = 0, cy = 0;
    int32_t first = -1, last = -1;  // entry indices; first -1: the slot is free
  };
  struct TEntry {
    int32_t id, next;  // end id as the caller numbers it; the next entry of the cell or -1
  };
  std::vector<TCell> slots;  // a power of two long, at most half in use
  std::vector<TEntry> entries;
  size_t used = 0;
};

// The cell index of V; non-finite coordinates fall into cell 0, huge ones
// are clamped so that the neighbour cells stay representable.
int64_t EndGridCellOf(double v, double cell);

inline uint64_t EndGridCellKey(int64_t cx, int64_t cy) { return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy); }

// Empties the grid, keeping its storage and cell size.
void ClearEndGrid(TEndGrid& grid);

void AddEndToGrid(TEndGrid& grid, double x, double y, int32_t id);

// The slot where cell (cx, cy) is or would go (slots not empty). Cells are
// told apart by both indices: cells whose keys meet (as (-1, -1) and (1, 1)
// do) are not mixed.
inline size_t EndGridSlotOf(const TEndGrid& grid, int64_t cx, int64_t cy) {
  const size_t mask = grid.slots.size() - 1;
  size_t s = size_t((EndGridCellKey(cx, cy) * 0xD6E8FEB86659FD93ull) >> 32) & mask;
  while (grid.slots[s].first >= 0 && (grid.slots[s].cx != cx || grid.slots[s].cy != cy)) s = (s + 1) & mask;
  return s;
}

// Calls visit(id) for every end id filed in the 3 x 3 cells round (x, y),
// cell by cell, each cell's ends in the order they were added.
template <typename F>
void VisitEndsNear(const TEndGrid& grid, double x, double y, F&& visit) {
  if (grid.used == 0) return;
  const int64_t cx = EndGridCellOf(x, grid.cell), cy = EndGridCellOf(y, grid.cell);
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      const TEndGrid::TCell& c = grid.slots[EndGridSlotOf(grid, cx + dx, cy + dy)];
      for (int32_t e = c.first; e >= 0; e = grid.entries[size_t(e)].next) visit(grid.entries[size_t(e)].id);
    }
  }
}

// The grid of path ends: a search sees every end in the 3 x 3 cells round
// the point, each cell's ends in the order they were added, and no other.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "paths/end_grid.h"

namespace {

std::vector<int32_t> Near(const TEndGrid& grid, double x, double y) {
  std::vector<int32_t> ids;
  VisitEndsNear(grid, x, y, [&](int32_t id) { ids.push_back(id); });
  return ids;
}

TEST(EndGridTest, ASearchSeesTheNeighbourCellsInAddingOrderAndNothingFarther) {
  TEndGrid grid;
  grid.cell = 1.0;
  EXPECT_TRUE(Near(grid, 0, 0).empty()) << "an empty grid has no ends";
  AddEndToGrid(grid, 0.5, 0.5, 7);    // cell (0, 0)
  AddEndToGrid(grid, 0.2, 0.9, 3);    // cell (0, 0), after 7
  AddEndToGrid(grid, 1.5, 0.5, 4);    // cell (1, 0)
  AddEndToGrid(grid, -0.5, -0.5, 9);  // cell (-1, -1)
  AddEndToGrid(grid, 2.5, 0.5, 11);   // cell (2, 0): two cells from (0, 0)
  AddEndToGrid(grid, 1.5, 1.5, 5);    // cell (1, 1): its key meets that of (-1, -1)
  // Cells visited column by column (dx), then row by row (dy).
  EXPECT_EQ(Near(grid, 0.5, 0.5), (std::vector<int32_t>{9, 7, 3, 4, 5}));
  EXPECT_EQ(Near(grid, 1.5, 0.5), (std::vector<int32_t>{7, 3, 4, 5, 11}));
  EXPECT_EQ(Near(grid, -0.5, -0.5), (std::vector<int32_t>{9, 7, 3})) << "cell (1, 1) is no neighbour";
  EXPECT_EQ(Near(grid, 5.5, 5.5), std::vector<int32_t>{});
}

TEST(EndGridTest, ManyCellsGrowTheTableAndClearingEmptiesIt) {
  TEndGrid grid;
  grid.cell = 0.5;
  // Far more cells than the first table holds: each end in a cell of its
  // own on a diagonal, two cells apart, so a search finds exactly one.
  constexpr int kEnds = 5000;
  for (int i = 0; i < kEnds; ++i) AddEndToGrid(grid, i * 1.0 + 0.25, -i * 1.0 + 0.25, i);
  for (int i = 0; i < kEnds; i += 499)
    EXPECT_EQ(Near(grid, i * 1.0 + 0.25, -i * 1.0 + 0.25), std::vector<int32_t>{i}) << i;
  ClearEndGrid(grid);
  EXPECT_TRUE(Near(grid, 0.25, 0.25).empty());
  AddEndToGrid(grid, 100.1, 100.1, 42);
  EXPECT_TRUE(Near(grid, 0.25, 0.25).empty()) << "no end of before the clearing is left";
  EXPECT_EQ(Near(grid, 100.3, 100.3), std::vector<int32_t>{42});
}

TEST(EndGridTest, PointsThatAreNoNumbersOrHugeStayFindable) {
  TEndGrid grid;
  grid.cell = 1.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  AddEndToGrid(grid, nan, 0.5, 1);    // cell (0, 0)
  AddEndToGrid(grid, 1e300, 1e300, 2);  // clamped far away
  EXPECT_EQ(Near(grid, 0.5, 0.5), std::vector<int32_t>{1});
  EXPECT_EQ(Near(grid, 1e300, 1e300), std::vector<int32_t>{2});
  EXPECT_EQ(Near(grid, inf, 0.5), std::vector<int32_t>{1});
}

}  // namespace

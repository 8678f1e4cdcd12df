// The cell under a world point, the slopes and heights of the readout, the
// height at a point, and the cell file's bounds against short files.
#include "relief/editing/relief_picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "relief/core/relief_files.h"
#include "relief/editing/relief_cell_file.h"
#include "relief_core/relief_test_support.h"

namespace relief_picking_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

// 5 rows of 7 cells, step 0.5 x 0.25, origin (10, 20).
TReliefHeader Grid() { return Header16(5, 7, 0.01f, 0, 600); }

TEST(ReliefPickingCells, WorldPointsMapToTheNearestClampedCell) {
  const TReliefHeader h = Grid();
  struct Case {
    double x, y;
    int32_t column, row;
  } cases[] = {
      {10.0, 21.0, 0, 0},     // top left cell (Y of row 0 = 20 + 4 x 0.25)
      {13.0, 20.0, 6, 4},     // bottom right
      {11.0, 20.5, 2, 2},     // inside
      {10.25, 20.0, 0, 4},    // half a cell: halves go to the even column 0
      {10.75, 20.0, 2, 4},    // and 1.5 to 2
      {-50.0, 0.0, 0, 4},     // left of and below the relief: the nearest edge cell
      {900.0, 900.0, 6, 0},   // right of and above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    int32_t column = -5, row = -5;
    CellOfWorldPoint(h, c.x, c.y, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
  float x = 0, y = 0;
  WorldPointOfCell(h, 2, 2, x, y);
  EXPECT_FLOAT_EQ(x, 11.0f);
  EXPECT_FLOAT_EQ(y, 20.5f);
}

TEST(ReliefPickingCells, SlopesUseTheCellItselfAtTheEdgesAndZeroOnOneCell) {
  const TReliefHeader h = Grid();
  TCellNeighbours n = NeighbourCells(h, 0, 0);
  EXPECT_EQ(n.left, 0);
  EXPECT_EQ(n.right, 1);
  EXPECT_EQ(n.up, 0);
  EXPECT_EQ(n.down, 1);
  n = NeighbourCells(h, 6, 4);
  EXPECT_EQ(n.right, 6);
  EXPECT_EQ(n.left, 5);
  EXPECT_EQ(n.down, 4);
  // A fall of 0.5 mm over 0.5 mm towards +X: 45 degrees, positive.
  EXPECT_NEAR(ReliefSlopeDegrees(100, 50, 1, 0.01f, 0.5f), 45.0, 1e-4);
  EXPECT_NEAR(ReliefSlopeDegrees(50, 100, 1, 0.01f, 0.5f), -45.0, 1e-4);
  EXPECT_EQ(ReliefSlopeDegrees(50, 100, 0, 0.01f, 0.5f), 0.0);  // one column or one row
}

TEST(ReliefPickingCells, HeightsWithAndWithoutTheZOrigin) {
  TReliefHeader h = Header16(3, 3, 0.01f, -20, 300, 0, 0, 2.0f);
  EXPECT_NEAR(ReliefCellHeight(h, 100, false), 1.0, 1e-6);
  EXPECT_NEAR(ReliefCellHeight(h, 100, true), 3.0, 1e-6);
  // The readout without the flag counts from the lowest cell value.
  EXPECT_NEAR(ReliefReadoutHeight(h, 100, false), 0.8, 1e-6);
  EXPECT_NEAR(ReliefReadoutHeight(h, 100, true), 3.0, 1e-6);
  const std::string line = FormatCellReadoutLine(h, 1, 1, 100, true);
  EXPECT_NE(line.find("RZ=  3.0000"), std::string::npos) << line;
  TCursorReadout r;
  r.column = 1;
  r.row = 2;
  r.value = 7;
  r.left = -3;
  EXPECT_EQ(FormatRawValueLine(r), "px=     1 py=     2 pzl=    -3 pz=     7 pzr=     0 pzo=     0 pzu=     0");
}

class ReliefPickingFiles : public relieftest::ReliefFolderTest {};

TEST_F(ReliefPickingFiles, HeightAtAPointReadsTheNearestCellAndLeavesItWithoutARelief) {
  TReliefHeader h = Header16(2, 3, 0.01f, 0, 600, 0, 0, 2.0f);
  h.stepX = h.stepY = 1;
  Put("RELAR0.TMR", Bytes(h, std::vector<int16_t>{1, 2, 3, 400, 500, 600}));
  float height = -1;
  GetReliefHeightAtPoint(height, -5, -5);  // left of and below: the bottom-left cell
  EXPECT_NEAR(height, 6.0f, 1e-5);
  GetReliefHeightAtPoint(height, 2, 1);
  EXPECT_NEAR(height, 2.03f, 1e-5);
  std::filesystem::remove(dir_ / "RELAR0.TMR");
  height = -1;
  GetReliefHeightAtPoint(height, 2, 1);
  EXPECT_EQ(height, -1);
}

TEST_F(ReliefPickingFiles, TheCellFileRefusesCellsBeyondAShortFile) {
  TReliefHeader h = Header16(4, 3, 0.01f, 0, 10);
  // Two whole rows and one cell of the third.
  Put("R.TMR", Bytes(h, std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7}));
  TReliefCellFile f;
  ASSERT_TRUE(f.Open("R.TMR", true));
  int16_t v = 0;
  EXPECT_TRUE(f.ReadCell(0, 2, v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(f.ReadCell(1, 2, v));
  EXPECT_FALSE(f.ReadCell(3, 0, v));
  EXPECT_FALSE(f.ReadCell(0, -1, v));
  EXPECT_FALSE(f.WriteCell(2, 3, 9));
  int16_t row[3] = {};
  EXPECT_TRUE(f.ReadRow(1, row));
  EXPECT_EQ(row[2], 6);
  EXPECT_FALSE(f.ReadRow(2, row));
  f.Close();
  EXPECT_EQ(Get("R.TMR").size(), 128u + 14u);  // nothing written beyond the file
  // A header cut short, a float relief and a missing file do not open.
  Put("S.TMR", std::string(100, '\0'));
  EXPECT_FALSE(f.Open("S.TMR", false));
  Put("F.TMR", Bytes(relieftest::HeaderFloat(2, 2), std::vector<float>{1, 2, 3, 4}));
  EXPECT_FALSE(f.Open("F.TMR", false));
  EXPECT_FALSE(f.Open("NONE.TMR", false));
}

}  // namespace

}  // namespace relief_picking_test

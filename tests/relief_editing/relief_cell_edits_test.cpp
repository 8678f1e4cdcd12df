// The point edit rules, the two-point ramp, the block edit and the row
// profile contour, on the rules and on relief files.
#include "relief/editing/relief_cell_edits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "frame/window_draw.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "view/view_transform.h"
#include "relief_core/relief_test_support.h"

namespace relief_cell_edits_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

TEST(ReliefPointEditRules, EachModeFollowsItsRule) {
  struct Case {
    int mode;
    int16_t v, p, highest, expected;
    bool changed;
  } cases[] = {
      {0, 10, 50, 100, 50, true},     {0, 50, 50, 100, 50, false},
      {1, 10, 50, 100, 50, true},     {1, 70, 50, 100, 70, false},  // higher cells stay
      {2, 70, 50, 100, 50, true},     {2, 10, 50, 100, 10, false},
      {3, 90, 50, 100, 100, true},    // never above the highest value
      {4, 10, 50, 100, 0, true},      // never below 0
      {5, 0, 0, 100, 20, true},       {6, 7, 0, 100, 6, true},  // 7 div 5 = 1
      {6, -7, 0, 100, -6, true},      // truncated toward zero
      // 32-bit arithmetic: 30000 + 30000 is not wrapped, it is limited to H.
      {3, 30000, 30000, 32000, 32000, true},
      {4, -30000, 30000, 32000, 0, true},
      {5, -32000, 0, 32000, -19200, true},
      // A cell without height has nothing to raise or lower: the relative
      // rules leave it so; setting it to the reference gives it a height.
      {3, kNoHeightCell, 50, 100, kNoHeightCell, false},
      {4, kNoHeightCell, 50, 100, kNoHeightCell, false},
      {3, 40, kNoHeightCell, 100, 40, false},  // a picked cell without height is no amount
      {4, 40, kNoHeightCell, 100, 40, false},
      {5, kNoHeightCell, 0, 100, kNoHeightCell, false},
      {6, kNoHeightCell, 0, 100, kNoHeightCell, false},
      {0, kNoHeightCell, 50, 100, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.v));
    bool changed = !c.changed;
    EXPECT_EQ(ApplyPointEditMode(c.mode, c.v, c.p, c.highest, changed), c.expected);
    EXPECT_EQ(changed, c.changed);
  }
}

TEST(ReliefRampCells, CellsStrictlyBetweenTheTwoPicks) {
  // Ten columns apart: the nine cells in between, 110 .. 190.
  auto cells = ComputeRampCells(5, 3, 100, 15, 3, 200);
  ASSERT_EQ(cells.size(), 9u);
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].column, 6 + int32_t(i));
    EXPECT_EQ(cells[i].row, 3);
    EXPECT_EQ(cells[i].value, 110 + 10 * int32_t(i));
  }
  // Backwards and steeper in rows than in columns.
  cells = ComputeRampCells(4, 8, 0, 2, 0, 80);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells.front().row, 7);
  EXPECT_EQ(cells.back().row, 1);
  EXPECT_EQ(cells.front().value, 10);
  // Neighbours: nothing new, only the second cell with its own value.
  cells = ComputeRampCells(4, 4, 0, 5, 5, 80);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].column, 5);
  EXPECT_EQ(cells[0].value, 80);
}

TEST(ReliefBlockEdit, BlocksStartUpAndLeftAndAreClippedAtTheEdges) {
  const TReliefHeader h = Header16(8, 8);
  struct Case {
    int32_t column, row;
    int n;
    TCellBlock expected;
  } cases[] = {
      {5, 5, 3, {4, 4, 6, 6}},
      {0, 0, 3, {0, 0, 2, 2}},  // column 0: the block starts at 0
      {7, 7, 3, {6, 6, 7, 7}},  // at the last column and row: clipped
      {7, 3, 4, {6, 2, 7, 5}},
  };
  for (const Case& c : cases) {
    const TCellBlock b = BlockAtCursor(h, c.column, c.row, c.n);
    EXPECT_EQ(b.column, c.expected.column);
    EXPECT_EQ(b.row, c.expected.row);
    EXPECT_EQ(b.lastColumn, c.expected.lastColumn);
    EXPECT_EQ(b.lastRow, c.expected.lastRow);
  }
  EXPECT_EQ(BlockEditResult(1, {-1, -1, -1, -2}), -1);  // truncated toward zero
  EXPECT_EQ(BlockEditResult(1, {32767, 32767, 32767, 32766}), 32766);  // no 16-bit overflow
  EXPECT_EQ(BlockEditResult(2, {3, 9, -4}), 9);
  EXPECT_EQ(BlockEditResult(3, {3, 9, -4}), -4);
  // Cells without height take no part; a block of none has no result.
  EXPECT_EQ(BlockEditResult(1, {kNoHeightCell, 10, 20, 30}), 20);
  EXPECT_EQ(BlockEditResult(3, {kNoHeightCell, 10, 20, 30}), 10);
  EXPECT_EQ(BlockEditResult(2, {kNoHeightCell, -10}), -10);
  EXPECT_EQ(BlockEditResult(1, {kNoHeightCell, kNoHeightCell}), kNoHeightCell);
  EXPECT_EQ(NextBlockSize(2), 3);
  EXPECT_EQ(NextBlockSize(3), 4);
  EXPECT_EQ(NextBlockSize(4), 2);
}

using ReliefCellEditFiles = relieftest::ReliefFolderTest;

TEST_F(ReliefCellEditFiles, TheRampWritesOnlyTheCellsBetween) {
  std::vector<int16_t> cells(3 * 60, 7);
  cells[60 + 3] = 100;
  cells[60 + 53] = 600;
  Put("R.TMR", Bytes(Header16(3, 60, 0.01f, 7, 600), cells));
  ASSERT_TRUE(WriteReliefRampCells("R.TMR", 3, 1, 100, 53, 1, 600));
  const auto after = Cells("R.TMR");
  for (int i = 0; i < 180; ++i) {
    if (i > 60 + 3 && i < 60 + 53) EXPECT_EQ(after[size_t(i)], 100 + 10 * (i - 63)) << i;
    else EXPECT_EQ(after[size_t(i)], cells[size_t(i)]) << i;
  }
}

TEST_F(ReliefCellEditFiles, ABlockAtTheLastColumnIsClippedAndTheRestStays) {
  std::vector<int16_t> cells(5 * 5);
  for (int i = 0; i < 25; ++i) cells[size_t(i)] = int16_t(i);
  Put("R.TMR", Bytes(Header16(5, 5, 0.01f, 0, 24), cells));
  const TReliefHeader h = Header16(5, 5);
  int16_t result = 0;
  ASSERT_TRUE(EditReliefBlockInFile("R.TMR", BlockAtCursor(h, 4, 2, 3), 2, result));
  EXPECT_EQ(result, 19);  // the maximum of columns 3, 4 of rows 1 .. 3
  const auto after = Cells("R.TMR");
  ASSERT_EQ(after.size(), 25u);  // nothing past the row end
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      const bool in = c >= 3 && r >= 1 && r <= 3;
      EXPECT_EQ(after[size_t(r * 5 + c)], in ? 19 : r * 5 + c) << c << "," << r;
    }
}

// A ramp from or to a cell without height is not laid: nothing changes.
TEST_F(ReliefCellEditFiles, NoRampFromACellWithoutHeight) {
  std::vector<int16_t> cells(3 * 20, 7);
  cells[20 + 3] = kNoHeightCell;
  cells[20 + 13] = 600;
  const std::string before = Bytes(Header16(3, 20, 0.01f, 7, 600), cells);
  Put("R.TMR", before);
  EXPECT_FALSE(WriteReliefRampCells("R.TMR", 3, 1, kNoHeightCell, 13, 1, 600));
  EXPECT_FALSE(WriteReliefRampCells("R.TMR", 13, 1, 600, 3, 1, kNoHeightCell));
  EXPECT_EQ(Cells("R.TMR"), cells);
}

// A block over the edge of a hole: its cells with height take the mean of
// theirs, its cells without height stay without.
TEST_F(ReliefCellEditFiles, ABlockKeepsItsCellsWithoutHeight) {
  std::vector<int16_t> cells = {10, 20, 30, 40, kNoHeightCell, 60, 70, 80, 90};
  Put("R.TMR", Bytes(Header16(3, 3, 0.01f, 10, 90), cells));
  int16_t result = 0;
  ASSERT_TRUE(EditReliefBlockInFile("R.TMR", TCellBlock{0, 0, 1, 1}, 1, result));
  EXPECT_EQ(result, 23);  // (10 + 20 + 40) / 3
  EXPECT_EQ(Cells("R.TMR"), (std::vector<int16_t>{23, 23, 30, 23, kNoHeightCell, 60, 70, 80, 90}));
}

// The block edit on screen: a cell it writes is painted in the result's
// colour, a cell without height (not written) is not, so the picture shows
// what the relief holds. 3 x 3 cells of 0.5 x 0.25 mm from (0, 0), 10
// pixels each.
class ReliefBlockPaint : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    saved_ = {ViewScaleX, ViewScaleY, WorldXMin, WorldYMin};
    ViewScaleX = 20;
    ViewScaleY = 40;
    WorldXMin = WorldYMin = 0;
    uint8_t rgb[768];  // a grey palette: every index reads back as itself
    for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = uint8_t(i);
    LoadPaletteEntries(rgb, 0, 256);
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  }
  void TearDown() override {
    ViewScaleX = saved_[0], ViewScaleY = saved_[1], WorldXMin = saved_[2], WorldYMin = saved_[3];
    ReliefWindowTest::TearDown();
  }
  // The pixel at the centre of cell (column, row) of the 3 x 3 relief.
  static int CellPixel(int column, int row) {
    return GetScreenPixelIndex(column * 10 + DrawingArea.x1 + 1, DrawingArea.y2 - (2 - row) * 10);
  }
  std::array<float, 4> saved_ = {};
};

TEST_F(ReliefBlockPaint, OnlyTheCellsWrittenArePainted) {
  const std::vector<int16_t> cells = {10, 20, 30, 40, kNoHeightCell, 60, 70, 80, 90};
  const TReliefHeader h = Header16(3, 3, 0.01f, 10, 90, 0, 0);
  Put("R.TMR", Bytes(h, cells));
  const int white = CellPixel(1, 1);
  int16_t result = 0;
  ASSERT_TRUE(EditReliefBlockInFile("R.TMR", TCellBlock{0, 0, 2, 2}, 3, result, true));
  EXPECT_EQ(result, 10);  // the minimum
  const int colour = ReliefCellColour(h, 10);
  ASSERT_NE(colour, white);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const bool hole = c == 1 && r == 1;
      EXPECT_EQ(CellPixel(c, r), hole ? white : colour) << c << "," << r;
    }
  // A block of no height at all: nothing written, nothing painted.
  Put("R.TMR", Bytes(h, std::vector<int16_t>(9, kNoHeightCell)));
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  ASSERT_TRUE(EditReliefBlockInFile("R.TMR", TCellBlock{0, 0, 1, 1}, 1, result, true));
  EXPECT_EQ(result, kNoHeightCell);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(CellPixel(c, r), white) << c << "," << r;
}

TEST_F(ReliefCellEditFiles, TheRowProfileCoversTheWholeRowAtItsOwnColumns) {
  TReliefHeader h = Header16(2, 4, 0.5f, 0, 8, 10, 20, 0);
  Put("R.TMR", Bytes(h, std::vector<int16_t>{0, 1, 2, 3, 8, 6, 4, 2}));
  Put("VekArZw.TMP", std::string(13, '\x01'));  // a record already there stays
  ASSERT_TRUE(AppendRowProfileContour("R.TMR", 1));
  const std::string bytes = Get("VekArZw.TMP");
  ASSERT_EQ(bytes.size(), 13u * 5);
  for (int i = 0; i < 4; ++i) {
    TVectorRecord r{};
    std::memcpy(&r, bytes.data() + 13 * (i + 1), 13);
    EXPECT_EQ(r.type, i == 0 ? 11 : 10);
    EXPECT_FLOAT_EQ(r.x, 10 + 0.5f * i);
    EXPECT_FLOAT_EQ(r.y, 20 + 0.5f * (8 - 2 * i));
    EXPECT_EQ(r.z, 0);
  }
}

// Cells without height break the profile: it goes on with a new start at
// the next cell with height, and a lone cell between holes draws nothing.
TEST(ReliefRowProfile, CellsWithoutHeightBreakTheProfile) {
  const TReliefHeader h = Header16(1, 8, 1.0f, 0, 9, 0, 0, 0);
  const int16_t cells[8] = {1, 2, kNoHeightCell, 4, 5, kNoHeightCell, 7, kNoHeightCell};
  const std::vector<TVectorRecord> r = RowProfileRecords(h, cells);
  std::string seen;
  // type:column,cell (the X step is 0.5, the Z unit 1)
  for (const TVectorRecord& x : r) seen += std::to_string(x.type) + ":" + std::to_string(int(x.x * 2)) + "," +
                                           std::to_string(int(x.y)) + " ";
  EXPECT_EQ(seen, "11:0,1 10:1,2 11:3,4 10:4,5 ");
}

}  // namespace

}  // namespace relief_cell_edits_test

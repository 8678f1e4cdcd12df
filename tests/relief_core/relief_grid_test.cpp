// Reliefs in memory: loading and saving whole files in both row orders,
// heights in mm, row selection and the whole-grid repairs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief_test_support.h"

namespace relief_grid_test {

namespace {

using relieftest::Bytes;
using relieftest::Csv;
using relieftest::Flat;
using relieftest::Header16;
using relieftest::HeaderFloat;

// Fixture for tests that keep their main relief in grid_. Most of them fill it by assigning the
// result of Grid16, some through a loader, and a test may replace it several times. Local grids
// are freed by the tests themselves.
class ReliefGridTest : public relieftest::ReliefFolderTest {
 protected:
  // The rows go before the base fixture takes its own things down. Freeing also resets
  // ReliefRowBuffer, which a row selection leaves pointing into grid_, so no later test meets a
  // pointer into dead rows.
  void TearDown() override {
    FreeReliefRows(grid_);
    relieftest::ReliefFolderTest::TearDown();
  }
  TReliefGrid grid_;
};

// The column count is taken from the first row, so rows must not be empty and each row needs the
// same length. The allocated rows are then replaced by the given ones. EXPECT is used because
// ASSERT would need a void function.
TReliefGrid Grid16(const std::vector<std::vector<int16_t>>& rows, float zUnit = 1.0f) {
  TReliefGrid g;
  g.header = Header16(int(rows.size()), int(rows[0].size()), zUnit);
  EXPECT_TRUE(AllocateRelief16Rows(g));
  g.rows16 = rows;
  return g;
}

// Four rows by three columns, so that a swap of rows and columns cannot go unnoticed. The values
// include -32767, the mark for a cell without height, and the highest value 32767.
TEST_F(ReliefGridTest, SavedGridReadsBackWithNumpyInBothOrders) {
  grid_ = Grid16({{1, 2, 3}, {4, -32767, 6}, {7, 8, 32767}, {-9, 10, 11}});
  SaveReliefFile16(grid_, "A.TMR", true);  // an ordinary relief file: top row first
  EXPECT_TRUE(Check({"relief", "A.TMR", "i2", "4", "3", Csv(Flat(grid_.rows16))}));
  SaveReliefFile16(grid_, "B.TMR", false);  // grid order, like a safety copy
  EXPECT_TRUE(Check({"copy", "B.TMR", "i2", "4", "3", Csv(Flat(grid_.rows16))}));
  TReliefGrid back;
  ASSERT_TRUE(LoadReliefFile16("A.TMR", back));
  // The file was written top row first, and this loader does not turn the rows back, so {-9, 10,
  // 11} arrives as row 0. B.TMR was saved in grid order and comes back unchanged.
  EXPECT_EQ(back.rows16, std::vector<std::vector<int16_t>>(grid_.rows16.rbegin(), grid_.rows16.rend()))
      << "file row n into grid row n";
  ASSERT_TRUE(LoadReliefFile16("B.TMR", back));
  EXPECT_EQ(back.rows16, grid_.rows16);
  // 128 bytes of header and 4 x 3 cells of two bytes each, 24 in all.
  EXPECT_EQ(Get("A.TMR").size(), 128u + 24u);
}

TEST_F(ReliefGridTest, FloatGridRoundTrip) {
  TReliefGrid g;
  g.header = HeaderFloat(2, 3, -1, 5);
  ASSERT_TRUE(AllocateReliefRows(g));
  g.rowsFloat = {{0.5f, -9999.999f, 2.25f}, {-1.0f, 4.75f, 3.0f}};
  SaveReliefFile(g, "F.HRS", true);
  EXPECT_TRUE(Check({"relief", "F.HRS", "f4", "2", "3", Csv(Flat(g.rowsFloat))}));
  TReliefGrid back;
  // Six floats are only 24 bytes of cells, so the file stays below this loader's minimum, while
  // LoadReliefFile has no such objection to it.
  EXPECT_FALSE(LoadFloatReliefFileReversed("F.HRS", back)) << "not longer than 512 bytes";
  ASSERT_TRUE(LoadReliefFile("F.HRS", back)) << "by the header's cell format";
  ASSERT_FALSE(back.rowsFloat.empty());
  // Saving top row first and loading without turning swaps the two rows.
  EXPECT_EQ(back.rowsFloat[0], g.rowsFloat[1]);
  FreeReliefRows(back);
  FreeReliefRows(g);
}

TEST_F(ReliefGridTest, LoadersAndTheirMinimumSizes) {
  // One row of 60 cells: 248 bytes.
  Put("S.TMR", Bytes(Header16(1, 60), std::vector<int16_t>(60, 5)));
  // The same small file is accepted here and refused by the checked loader below, which must also
  // leave its grid without rows.
  EXPECT_TRUE(LoadReliefFile16("S.TMR", grid_));
  TReliefGrid checked;
  EXPECT_FALSE(LoadRelief16Checked("S.TMR", checked));
  EXPECT_FALSE(checked.HasRows());
  QuietFileError = 0;
  EXPECT_FALSE(LoadReliefFile16("NONE.TMR", grid_));
  // A missing file is told through QuietFileError as well as by the result. It is set to 0
  // beforehand so that an older value cannot pass for this one.
  EXPECT_EQ(QuietFileError, 1102);
}

TEST_F(ReliefGridTest, HostileHeadersAreCheckedAgainstTheFile) {
  // Rows the file lacks stay without height; a relief beyond the limit is
  // refused; nothing is read past the end.
  Put("SHORT.TMR", Bytes(Header16(4, 3), std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7}));
  // The header promises 12 cells and the file holds 7. Rows 0 and 1 are complete; row 2 would get
  // only the single cell 7 and is therefore left wholly without height, like row 3.
  ASSERT_TRUE(LoadReliefFile16("SHORT.TMR", grid_));
  EXPECT_EQ(grid_.rows16[0], (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(grid_.rows16[1], (std::vector<int16_t>{4, 5, 6}));
  EXPECT_EQ(grid_.rows16[2], (std::vector<int16_t>(3, -32767)));
  EXPECT_EQ(grid_.rows16[3], (std::vector<int16_t>(3, -32767)));
  TReliefGrid checked;
  Put("SHORT2.TMR", Bytes(Header16(40, 3), std::vector<int16_t>(90, 9)));
  // 90 cells fill 30 of the 40 rows. Read in reverse, file row 0 lands in grid row 39, so the ten
  // rows the file lacks are grid rows 0 to 9.
  ASSERT_TRUE(LoadRelief16CheckedReversed("SHORT2.TMR", checked));
  EXPECT_EQ(checked.rows16[39], (std::vector<int16_t>(3, 9)));
  EXPECT_EQ(checked.rows16[0], (std::vector<int16_t>(3, -32767)));
  FreeReliefRows(checked);

  TReliefHeader wide = Header16(2, 3);
  // Only the claimed width is changed after the header is built; the file itself holds 400 cells.
  wide.cellsPerRow = 40000;
  Put("WIDE.TMR", Bytes(wide, std::vector<int16_t>(400, 1)));
  QuietFileError = 0;
  TReliefGrid g;
  EXPECT_FALSE(LoadReliefFile("WIDE.TMR", g));
  EXPECT_FALSE(g.HasRows());
  EXPECT_EQ(QuietFileError, 1);
  // The checked loader shows a message box where LoadReliefFile only sets QuietFileError, so the
  // key that closes the box has to be queued before the call.
  Answer("key Enter\n");
  EXPECT_FALSE(LoadRelief16Checked("WIDE.TMR", g));
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten"), std::string::npos) << "message 42";

  TReliefHeader nanSteps = HeaderFloat(1, 200);
  nanSteps.stepX = std::numeric_limits<float>::quiet_NaN();
  Put("NAN.HRS", Bytes(nanSteps, std::vector<float>(200, 1.0f)));
  ASSERT_TRUE(LoadFloatReliefFile("NAN.HRS", g));
  // The unary plus hands the macro a plain value instead of a reference to the header field.
  EXPECT_EQ(+g.header.stepX, 1.0f) << "a step that is no number is repaired";
  FreeReliefRows(g);
}

TEST_F(ReliefGridTest, FlatFloatReliefAs16) {
  Put("FLAT.HRS", Bytes(HeaderFloat(1, 3, 2.0f, 2.0f), std::vector<float>{2.0f, -9999.999f, 2.0f}));
  ASSERT_TRUE(LoadFloatReliefAs16("FLAT.HRS", grid_));
  // Heights are spread over 32766 steps from -16383 to 16383. With highest equal to lowest the
  // step would be 0, so 0.01 mm stands in for the range and both cells of 2.0 land at the bottom,
  // -16383.
  EXPECT_FLOAT_EQ(+grid_.header.zUnit, 0.01f / 32766) << "a flat relief takes the range 0.01 mm";
  EXPECT_EQ(grid_.rows16[0], (std::vector<int16_t>{-16383, -32767, -16383}));
  Put("RANGE.HRS", Bytes(HeaderFloat(1, 3, 1.0f, 3.0f), std::vector<float>{1.0f, 3.0f, 2.0f}));
  ASSERT_TRUE(LoadFloatReliefAs16("RANGE.HRS", grid_));
  // The range 1 to 3 mm gives a step of 2/32766 mm, so 2.0 lies 16383 steps above the bottom and
  // becomes 0.
  EXPECT_EQ(grid_.rows16[0], (std::vector<int16_t>{-16383, 16383, 0}));
}

TEST_F(ReliefGridTest, HeightsSaturateInsteadOfWrapping) {
  grid_ = Grid16({{0, 0, 0}}, 0.01f);
  // The column comes before the row in the arguments. At 0.01 mm per unit, 400 mm would be 40000
  // units and is held at 32767.
  SetReliefHeightAt(grid_, 0, 0, 400.0f);   // 40000 units
  SetReliefHeightAt(grid_, 1, 0, -400.0f);  // -40000 units
  SetReliefHeightAt(grid_, 2, 0, 1.234f);
  // The lower limit is -32766, because -32767 would turn a deep cell into one without height.
  // 1.234 mm is 123.4 units and is stored as 123.
  EXPECT_EQ(grid_.rows16[0], (std::vector<int16_t>{32767, -32766, 123}));
  const float heights[3] = {500.0f, -9999.999f, -500.0f};
  // Both limits start at 0 so that the checks below show what writing the row made of them.
  grid_.header.lowestCell = 0;
  grid_.header.highestCell = 0;
  WriteReliefRowFromHeights(grid_, 0, heights);
  EXPECT_EQ(grid_.rows16[0], (std::vector<int16_t>{32767, -32767, -32766}));
  EXPECT_EQ(+grid_.header.highestCell, 32767);
  EXPECT_EQ(+grid_.header.lowestCell, -32767) << "the range takes every stored value";
  float back[3];
  ReadReliefRowAsHeights(grid_, 0, back);
  // The mark -32767 comes back as the float mark -9999.999, not as -327.67 mm.
  EXPECT_EQ(back[1], -9999.999f);
  EXPECT_FLOAT_EQ(back[0], 327.67f);
}

TEST_F(ReliefGridTest, RowSelectionIsLimitedToTheGrid) {
  grid_ = Grid16({{1}, {2}, {3}, {4}});
  int index = -1;
  // Positions off either end are held at row 0 or row 3. Between them 20.0 still belongs to row 0,
  // 20.26 to row 1 and 20.6 to row 2.
  const struct { float y; int row; } cases[] = {{-100, 0}, {20.0f, 0}, {20.26f, 1}, {20.6f, 2}, {900, 3}};
  for (const auto& c : cases) {
    SelectReliefRowIndexAtY(grid_, index, c.y);
    EXPECT_EQ(index, c.row) << c.y;
    // Row n holds the value n + 1, so the first cell behind the pointer tells which row was
    // selected.
    EXPECT_EQ(*ReliefRowBuffer, c.row + 1) << c.y;
  }
  SelectWorkRowIndex(grid_, 17);
  EXPECT_EQ(*ReliefRowBuffer, 4);
  FreeReliefRows(grid_);
  EXPECT_EQ(ReliefRowBuffer, nullptr) << "no reference into a freed grid";
}

TEST_F(ReliefGridTest, GapFilling) {
  const int16_t E = -32767;
  // With the argument 3 a gap of two cells is filled in a straight line, 100 to 130 by way of 110
  // and 120, while a gap of three stays. Cells at either end of the row stay empty too, as they
  // have a height on one side only.
  const struct {
    std::vector<int16_t> row, filled;
  } cases[] = {
      {{100, E, E, 130, E, E, E, 7}, {100, 110, 120, 130, E, E, E, 7}},
      {{E, E, 5, E, 9}, {E, E, 5, 7, 9}},
      {{1, E, E}, {1, E, E}},
  };
  for (const auto& c : cases) {
    grid_ = Grid16({c.row});
    FillReliefRowGaps(grid_, 3);
    EXPECT_EQ(grid_.rows16[0], c.filled);
  }
  grid_ = Grid16({{100}, {E}, {E}, {130}});
  FillReliefColumnGaps(grid_, 3);
  EXPECT_EQ(grid_.rows16[1][0], 110);
  EXPECT_EQ(grid_.rows16[2][0], 120);
  grid_ = Grid16({{100, E, 120}});
  QuietFileError = 5;
  FillReliefRowGaps(grid_, 3);
  EXPECT_EQ(grid_.rows16[0][1], E) << "nothing while a quiet error is pending";
  // Cleared so that ErrorCode alone holds back the next call. The last call, with both at 0, fills
  // the cell and so proves that the errors were the reason before.
  QuietFileError = 0;
  ErrorCode = 1;
  FillWorkRowGaps(grid_, 3);
  EXPECT_EQ(grid_.rows16[0][1], E) << "nothing while an error is pending";
  ErrorCode = 0;
  FillWorkRowGaps(grid_, 3);
  EXPECT_EQ(grid_.rows16[0][1], 110);
}

TEST_F(ReliefGridTest, FloorScaleAndIsolatedCells) {
  const int16_t E = -32767;
  grid_ = Grid16({{E, 3}, {E, 4}}, 0.01f);
  FillEmptyReliefCells(grid_, 400.0f);
  EXPECT_EQ(grid_.rows16[0][0], 32767) << "more than 32767 units are limited";
  grid_ = Grid16({{E, 3}}, 0.01f);
  // -400 mm would be -40000 units. Unlike the upper end this is not limited: the empty cell keeps
  // its mark.
  FillEmptyReliefCells(grid_, -400.0f);
  EXPECT_EQ(grid_.rows16[0][0], E) << "below -32767 units nothing changes";
  grid_ = Grid16({{1, 10, 1}, {1, E, 1}, {1, 21, 1}});
  FillIsolatedEmptyCells(grid_);
  // The 16 comes from the cells above and below, (10 + 21) / 2 = 15.5; the pair to the left and
  // right would give 1.
  EXPECT_EQ(grid_.rows16[1][1], 16) << "round(15.5) to the even neighbour";

  TReliefGrid f;
  f.header = HeaderFloat(1, 4);
  ASSERT_TRUE(AllocateFloatReliefRows(f));
  f.rowsFloat = {{2.0f, 4.0f, -3.0f, -9999.999f}};
  ScaleFloatReliefHeights(f, 8.0f);
  // The highest cell 4 is brought to 8, a factor of 2, but -3 stays as it is. ScaleReliefToMaximum
  // in the next test scales negative cells as well.
  EXPECT_EQ(f.rowsFloat[0], (std::vector<float>{4.0f, 8.0f, -3.0f, -9999.999f}));
  f.rowsFloat = {{-9999.999f, -9999.999f, -9999.999f, -9999.999f}};
  ScaleFloatReliefHeights(f, 8.0f);
  EXPECT_EQ(f.rowsFloat[0][0], -9999.999f);
  FreeReliefRows(f);
}

// The highest cell becomes the target; cells without height stay; a relief
// whose highest cell is 0 or below, or one without heights, stays as it is.
TEST_F(ReliefGridTest, ScaleToMaximumInBothCellForms) {
  constexpr float N = -9999.999f;
  // The factor is the target divided by the highest cell. In the fifth case it is 4, which would
  // take -5000 to -20000; the result stops at -9999.998, just above the mark for no height.
  const struct {
    std::vector<float> cells;
    float target;
    std::vector<float> want;
  } floats[] = {
      {{2, 4, -3, N}, 8, {4, 8, -6, N}},       // negative cells scaled with the rest
      {{0, -1, N, 0}, 8, {0, -1, N, 0}},       // highest 0: nothing
      {{-2, -4, -1, N}, 3, {-2, -4, -1, N}},   // highest below 0: nothing
      {{N, N, N, N}, 3, {N, N, N, N}},         // no height at all
      {{1, -5000, 0.5f, N}, 4, {4, -9999.998f, 2, N}},  // limited above no height
      {{1, 2, 3, 4}, 0, {0, 0, 0, 0}},         // target 0 flattens
  };
  for (const auto& c : floats) {
    TReliefGrid f;
    f.header = HeaderFloat(1, 4);
    ASSERT_TRUE(AllocateFloatReliefRows(f));
    f.rowsFloat = {c.cells};
    ScaleReliefToMaximum(f, c.target);
    EXPECT_EQ(f.rowsFloat[0], c.want) << c.cells[0] << " " << c.target;
    FreeReliefRows(f);
  }
  constexpr int16_t E = -32767;
  // The target in mm is first a number of units: 4 mm at 0.01 is 400, so the highest cell 100
  // gives the factor 4. In the third case 1.25 mm at 0.5 is 2.5 units, the factor is 0.5, and 3
  // becomes 1.5 and then 2.
  const struct {
    std::vector<int16_t> cells;
    float target, zUnit;
    std::vector<int16_t> want;
  } cells16[] = {
      {{100, 50, -25, E}, 4, 0.01f, {400, 200, -100, E}},
      {{3, 1, 2, E}, 0.01f, 0.01f, {1, 0, 1, E}},          // 1/3 -> 0, 2/3 -> 1: rounded
      {{1, 3, 4, 5, 2}, 1.25f, 0.5f, {0, 2, 2, 2, 1}},     // halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
      {{0, -7, E, 0}, 4, 0.01f, {0, -7, E, 0}},            // highest 0: nothing
      {{-3, -9, E, -1}, 4, 0.01f, {-3, -9, E, -1}},        // highest below 0: nothing
      {{1, -1, E, 1}, 400, 0.01f, {32767, -32766, E, 32767}},  // saturated, -32767 never written
  };
  for (const auto& c : cells16) {
    grid_ = Grid16({c.cells}, c.zUnit);
    ScaleRelief16ToMaximum(grid_, c.target);
    EXPECT_EQ(grid_.rows16[0], c.want) << c.cells[0] << " " << c.target;
  }
}

TEST_F(ReliefGridTest, SmoothingWindowKeepsTheBorderRows) {
  std::vector<std::vector<int16_t>> rows(9, std::vector<int16_t>(7));
  // A mix of values from 0 to 199, so neighbouring cells differ and smoothing has something to
  // change, and no cell carries the empty mark.
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 7; ++c) rows[size_t(r)][size_t(c)] = int16_t((r * 37 + c * 91) % 200);
  grid_ = Grid16(rows);
  FilterReliefRowWindow(grid_, 4);
  // Three rows at either edge stay untouched. Of nine rows that leaves 3 to 5 for the filter.
  for (int r : {0, 1, 2, 6, 7, 8}) EXPECT_EQ(grid_.rows16[size_t(r)], rows[size_t(r)]) << r;
  EXPECT_NE(grid_.rows16[3], rows[3]);
  EXPECT_EQ(grid_.rows16[3][0], rows[3][0]) << "the first column has no neighbours on its left";
  // A flat grid stays flat; an empty neighbour skips its passes.
  grid_ = Grid16(std::vector<std::vector<int16_t>>(8, std::vector<int16_t>(8, 50)));
  // One hole in a flat grid: had the mark -32767 entered an average, some neighbour would differ
  // from 50.
  grid_.rows16[4][3] = -32767;
  FilterReliefRowWindow(grid_, 2);
  for (const auto& row : grid_.rows16)
    for (int16_t v : row) EXPECT_TRUE(v == 50 || v == -32767);
  EXPECT_EQ(grid_.rows16[4][3], -32767);
  grid_ = Grid16(std::vector<std::vector<int16_t>>(5, std::vector<int16_t>(5, 3)));
  // The peak of 90 among cells of 3 would be flattened by any smoothing, so its survival shows
  // that nothing ran.
  grid_.rows16[2][2] = 90;
  FilterReliefRowWindow(grid_, 1);
  EXPECT_EQ(grid_.rows16[2][2], 90) << "fewer than seven rows are left alone";
}

}  // namespace

}  // namespace relief_grid_test

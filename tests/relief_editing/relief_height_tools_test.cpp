// The height band, the ramp tilt with its range test, the tilt inputs and
// the row stagger, on the rules and on the current relief file.
#include "relief/editing/relief_height_tools.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/main_window.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief_core/relief_test_support.h"

namespace relief_height_tools_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

TEST(ReliefTiltRules, TheRangeTestTakesEachSignOnItsOwnSide) {
  struct Case {
    int32_t lowest, highest, a, b;
    bool fits;
  } cases[] = {
      {0, 1000, 100, 100, true},
      {-32000, 32000, 1000, -1000, false},  // mixed signs: a + b = 0 must not hide either end
      {-32000, 0, -800, 0, false},
      {0, 32000, 0, 800, false},
      {-32767, 32767, 0, 0, true},
      {-100, 100, -32667, 32667, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RampFitsCells(c.lowest, c.highest, c.a, c.b), c.fits) << c.a << " " << c.b;
  EXPECT_EQ(RampStep(100, 101, 100), 100);
  EXPECT_EQ(RampStep(50, 101, 100), 50);
  EXPECT_EQ(RampStep(0, 1, 100), 0);  // one cell: nothing, no division by zero
  EXPECT_EQ(RampStep(3, 1, 100), 0);
}

// Three cells on a plane z = 1000 + gx c + gy r give the plane's ramp
// however they lie: spread, at the corners, two close together far from
// the third (no line from the third cell to a corner crosses the first
// two), obtuse.
TEST(ReliefTiltRules, ThreeCellsGiveThePlanesRamp) {
  TReliefHeader h = Header16(40, 50, 0.01f);
  const struct {
    int32_t c[3], r[3], gx, gy;
  } cases[] = {
      {{0, 10, 4}, {0, 2, 8}, 2, -3},
      {{0, 20, 0}, {0, 0, 30}, -1, 4},
      {{0, 1, 20}, {0, 1, 30}, 3, 1},
      {{5, 6, 40}, {5, 30, 6}, -2, -2},
  };
  for (const auto& t : cases) {
    int32_t v[3];
    for (int i = 0; i < 3; ++i) v[i] = 1000 + t.gx * t.c[i] + t.gy * t.r[i];
    int32_t a = 9, b = 9;
    ASSERT_TRUE(ThreeCellTilt(t.c, t.r, v, h, a, b)) << t.gx << " " << t.gy;
    EXPECT_EQ(a, -t.gx * 50) << t.c[0] << " " << t.c[1] << " " << t.c[2];  // levels the rows
    EXPECT_EQ(b, -t.gy * 40) << t.r[0] << " " << t.r[1] << " " << t.r[2];  // levels the columns
  }
}

TEST(ReliefTiltRules, TwoThreeCellHeightAndAngleInputs) {
  TReliefHeader h = Header16(40, 50, 0.01f);
  h.stepX = h.stepY = 1;
  int32_t a = 9, b = 9;
  // The left cell 10 higher than the right, 10 columns apart, 50 columns: a = 50.
  ASSERT_TRUE(TwoCellTilt(4, 30, 5, 110, 20, 7, 120, h, a, b));
  EXPECT_EQ(a, 50);
  EXPECT_EQ(b, 0);
  ASSERT_TRUE(TwoCellTilt(5, 3, 10, 100, 3, 30, 80, h, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 40);  // 20 over 20 rows, 40 rows
  // One column (type 4) or one row (type 5): cancelled.
  EXPECT_FALSE(TwoCellTilt(4, 7, 1, 0, 7, 9, 50, h, a, b));
  EXPECT_FALSE(TwoCellTilt(5, 1, 7, 0, 9, 7, 50, h, a, b));
  // The plane z = 100 + 2 c - 3 r through three cells.
  const auto z = [](int c, int r) { return 100 + 2 * c - 3 * r; };
  ASSERT_TRUE(ThreeCellTilt({0, 10, 4}, {0, 2, 8}, {z(0, 0), z(10, 2), z(4, 8)}, h, a, b));
  EXPECT_EQ(a, -2 * 50);  // z(cmin) - z(cmax) per column, over 50 columns
  EXPECT_EQ(b, 3 * 40);
  EXPECT_FALSE(ThreeCellTilt({3, 3, 3}, {0, 2, 8}, {1, 2, 3}, h, a, b));
  EXPECT_FALSE(ThreeCellTilt({0, 1, 2}, {0, 1, 2}, {1, 2, 3}, h, a, b));  // on one line
  HeightDifferenceTilt(1.0f, 0.5f, h, a, b);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, -50);
  AngleTilt(45, 0, h, a, b);
  EXPECT_EQ(a, 5000);
  EXPECT_EQ(b, 0);
  AngleTilt(45, 90, h, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, -4000);
}

TEST(ReliefStaggerRules, MovedRowsRepeatTheFirstCellTheOthersTheLast) {
  const int16_t row[3] = {1, 2, 3};
  int16_t out[4] = {};
  StaggerRow(row, 3, true, out);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{1, 1, 2, 3}));
  StaggerRow(row, 3, false, out);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{1, 2, 3, 3}));
  int16_t band[6] = {-5, 0, 5, 10, 15, -32767};
  ReplaceBandInRow(band, 6, 0, 10, 99);
  EXPECT_EQ(std::vector<int16_t>(band, band + 6), (std::vector<int16_t>{-5, 99, 99, 99, 15, -32767}));
}

using ReliefHeightToolFiles = relieftest::ReliefFolderTest;

TEST_F(ReliefHeightToolFiles, ARampStartsAtZeroAndLeavesCellsWithoutHeight) {
  std::vector<int16_t> cells(3 * 101, 0);
  cells[101 + 7] = kNoHeightCell;
  const std::string before = Bytes(Header16(3, 101, 0.01f, -32767, 0), cells);
  Put("RELAR0.TMR", before);
  ASSERT_TRUE(TiltReliefByRamp(100, 0));
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  TReliefHeader h{};
  const auto after = Cells("RELAR0.TMR", h);
  ASSERT_EQ(after.size(), cells.size());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 101; ++c) {
      const int16_t v = after[size_t(r * 101 + c)];
      if (r == 1 && c == 7) EXPECT_EQ(v, kNoHeightCell);
      else EXPECT_EQ(v, c) << c;  // the last column raised by exactly 100, lowest 0
    }
  EXPECT_EQ(h.lowestCell, 0);
  EXPECT_EQ(h.highestCell, 100);
  // A relief of one row and one column: the ramp adds nothing.
  Put("RELAR0.TMR", Bytes(Header16(1, 1, 0.01f, 5, 5), std::vector<int16_t>{5}));
  ASSERT_TRUE(TiltReliefByRamp(300, 300));
  EXPECT_EQ(Cells("RELAR0.TMR", h), std::vector<int16_t>{0});
}

TEST_F(ReliefHeightToolFiles, ARampBeyondTheCellsIsRefusedWith27AndTheReliefStays) {
  const std::string backup = Bytes(Header16(1, 2, 0.01f, 0, 1), std::vector<int16_t>{0, 1});
  struct Case {
    int16_t low, high;
    int32_t a, b;
  } cases[] = {
      {-32000, 32000, 1000, -1000},  // mixed signs
      {-20000, 20000, 1, 0},         // fits each end, but the result spans more than 32767
  };
  for (const Case& c : cases) {
    Put("RELAR0.BAK", backup);
    const std::string before = Bytes(Header16(2, 2, 0.01f, c.low, c.high), std::vector<int16_t>{c.low, 0, 0, c.high});
    Put("RELAR0.TMR", before);
    Answer("key Enter\n");
    EXPECT_FALSE(TiltReliefByRamp(c.a, c.b));
    EXPECT_NE(Transcript().find("Eingabe ung"), std::string::npos) << Transcript();
    EXPECT_EQ(Get("RELAR0.TMR"), before);
    EXPECT_EQ(Get("RELAR0.BAK"), backup);  // the older undo copy is kept too
  }
}

TEST_F(ReliefHeightToolFiles, TheBandBecomesTheReplacementAndTheRangeFollows) {
  const std::string before = Bytes(Header16(2, 3, 0.01f, -5, 40), std::vector<int16_t>{-5, 0, 10, 20, 30, 40});
  Put("RELAR0.TMR", before);
  ASSERT_TRUE(ReplaceReliefHeightBandCells(0, 20, 35));
  TReliefHeader h{};
  EXPECT_EQ(Cells("RELAR0.TMR", h), (std::vector<int16_t>{-5, 35, 35, 35, 30, 40}));
  EXPECT_EQ(h.lowestCell, -5);
  EXPECT_EQ(h.highestCell, 40);
  EXPECT_EQ(Get("RELAR0.BAK"), before);
}

TEST_F(ReliefHeightToolFiles, StaggerWidensEveryRowAndRefusesTheWidestRelief) {
  Put("RELAR0.TMR", Bytes(Header16(3, 3, 0.01f, 1, 3), std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
  ASSERT_TRUE(StaggerReliefRows(0));
  TReliefHeader h{};
  EXPECT_EQ(Cells("RELAR0.TMR", h), (std::vector<int16_t>{1, 1, 2, 3, 1, 2, 3, 3, 1, 1, 2, 3}));
  EXPECT_EQ(h.cellsPerRow, 4);
  // Rows of 32768 cells cannot grow: refused before any backup is made.
  std::filesystem::remove(dir_ / "RELAR0.BAK");
  const std::string wide = Bytes(Header16(1, 32768, 0.01f, 0, 0), std::vector<int16_t>(32768, 0));
  Put("RELAR0.TMR", wide);
  Answer("key Enter\n");
  EXPECT_FALSE(StaggerReliefRows(1));
  EXPECT_EQ(Get("RELAR0.TMR"), wide);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_NE(Transcript().find("32768"), std::string::npos) << Transcript();
}

// Esc during the stagger (the abort question answered yes) keeps the relief
// as it was: no relief cut short to the rows done so far, and the kept
// copies of the operations, which fit that relief, stay (the next
// recompute combines them instead of computing every operation again).
TEST_F(ReliefHeightToolFiles, AStaggerStoppedWithEscKeepsTheReliefAndTheCopies) {
  const std::string before = Bytes(Header16(3, 3, 0.01f, 1, 3), std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2, 3});
  const std::string copy = Bytes(Header16(3, 3, 0.01f, 0, 0), std::vector<int16_t>(9, 0));
  Put("RELAR0.TMR", before);
  Put("RO000003.TMR", copy);
  Answer("key Enter\n");
  PushKeyCode(27);
  EXPECT_FALSE(StaggerReliefRows(0));
  EXPECT_EQ(Get("RELAR0.TMR"), before);
  EXPECT_TRUE(Exists("RO000003.TMR")) << "the operation's copy is gone though the relief came back";
  // A disk that fills up while the wider relief is written: the same.
  for (const int64_t limit : {int64_t(0), int64_t(100), int64_t(130)}) {
    SCOPED_TRACE(limit);
    Answer("key Enter\n");
    plat::gDiskBytesLeft = limit;
    EXPECT_FALSE(StaggerReliefRows(1));
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Get("RELAR0.TMR"), before);
    EXPECT_TRUE(Exists("RO000003.TMR"));
  }
}

// A staggered relief is one column wider and its rows shifted: the kept
// copies of the stored operations no longer fit it, so the next recompute
// must compute the operations again. A refused stagger keeps them.
TEST_F(ReliefHeightToolFiles, StaggerDropsTheKeptOperationCopies) {
  const std::string copy = Bytes(Header16(3, 3, 0.01f, 0, 0), std::vector<int16_t>(9, 0));
  Put("RO000003.TMR", copy);
  Put("ROSICH.TMR", copy);
  Put("ROSE.TMR", copy);
  Put("RELAR0.TMR", Bytes(Header16(1, 32768, 0.01f, 0, 0), std::vector<int16_t>(32768, 0)));
  Answer("key Enter\n");
  EXPECT_FALSE(StaggerReliefRows(0));
  EXPECT_TRUE(Exists("RO000003.TMR")) << "nothing was staggered";
  Put("RELAR0.TMR", Bytes(Header16(3, 3, 0.01f, 1, 3), std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
  ASSERT_TRUE(StaggerReliefRows(1));
  EXPECT_FALSE(Exists("RO000003.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_TRUE(Exists("ROSE.TMR")) << "a user's relief of a like name stays";
}

}  // namespace

}  // namespace relief_height_tools_test

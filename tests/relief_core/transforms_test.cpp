// Whole-relief transforms on files read back with numpy (flip, rot90), the
// Z mirror and the height window by their cases, the reduction, the tilt
// angle limit, and the refusals that keep a relief where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_row_filters.h"
#include "relief/core/relief_transforms.h"
#include "relief_test_support.h"

namespace transforms_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

const int16_t E = -32767;

// 5 rows of 7 cells in file order, with cells of no height.
std::vector<int16_t> Cells57() {
  std::vector<int16_t> c(35);
  for (size_t i = 0; i < c.size(); ++i) c[i] = int16_t((int(i) * 37) % 200 - 50);
  c[3] = c[17] = E;
  return c;
}

class TransformsTest : public relieftest::ReliefFolderTest {
 protected:
  std::string Relief57(int16_t low = -50, int16_t high = 149) const {
    return Bytes(Header16(5, 7, 0.01f, low, high), Cells57());
  }
};

TEST_F(TransformsTest, MirrorsMatchNumpyAndKeepTheOldFileAsBak) {
  const struct {
    uint8_t mode;
    const char* op;
  } cases[] = {{kMirrorX, "flipx"}, {kMirrorY, "flipy"}, {kMirrorZ, "invz"}, {kMirrorXAndZ, "invxz"}};
  // Each mirrored relief is kept under a name of its own (the kept old file
  // is the same each time) and numpy checks them all in one run.
  std::vector<std::vector<std::string>> checks;
  for (const auto& c : cases) {
    Put("A.TMR", Relief57());
    TransformReliefFile("A.TMR", c.mode);
    EXPECT_EQ(Get("A.BAK"), Relief57()) << c.op;
    const std::string mirrored = std::string("A_") + c.op + ".TMR";
    Put(mirrored, Get("A.TMR"));
    checks.push_back({"transform", mirrored, "A.BAK", c.op});
  }
  EXPECT_TRUE(CheckAll(checks));
  // Mode 2 twice gives the first cells back.
  Put("A.TMR", Relief57());
  TransformReliefFile("A.TMR", kMirrorY);
  TransformReliefFile("A.TMR", kMirrorY);
  EXPECT_EQ(Cells("A.TMR"), Cells57());
}

// A mode outside 1-4 leaves the file where it is: no ".BAK" in its place.
TEST_F(TransformsTest, UnknownModeMovesNothing) {
  Put("A.TMR", Relief57());
  for (uint8_t mode : {0, 5, 255}) TransformReliefFile("A.TMR", mode);
  EXPECT_EQ(Get("A.TMR"), Relief57());
  EXPECT_FALSE(Exists("A.BAK"));
}

TEST_F(TransformsTest, MirrorInZByTheHeightRange) {
  const struct {
    int16_t low, high, cell, want;
  } cases[] = {{10, 50, 20, 40}, {-20000, 20000, 20, -20}, {10, 50, E, E}};
  for (const auto& c : cases) {
    Put("Z.TMR", Bytes(Header16(1, 2, 0.01f, c.low, c.high), std::vector<int16_t>{c.cell, c.low}));
    TransformReliefFile("Z.TMR", kMirrorZ);
    EXPECT_EQ(Cells("Z.TMR")[0], c.want) << c.low << ".." << c.high << " cell " << c.cell;
    // The range of the file written is rescanned.
    EXPECT_EQ(+Header("Z.TMR").highestCell, std::max(Cells("Z.TMR")[0], Cells("Z.TMR")[1]));
  }
}

TEST_F(TransformsTest, QuarterTurnsAndBack) {
  Put("RELAR0.TMR", Relief57());
  RotateCurrentRelief90(kTurnPlus90);
  EXPECT_TRUE(Check({"transform", "RELAR0.TMR", "RELAR0.BAK", "rot+"}));
  EXPECT_EQ(Get("RELAR0.BAK"), Relief57()) << "the turn leaves the old relief for undo";
  RotateCurrentRelief90(kTurnMinus90);
  EXPECT_TRUE(Check({"transform", "RELAR0.TMR", "RELAR0.BAK", "rot-"}));
  EXPECT_EQ(Cells("RELAR0.TMR"), Cells57());
  EXPECT_EQ(+Header("RELAR0.TMR").stepX, +Header16(5, 7).stepX);
}

// Turns of reliefs large enough for the 8 x 8 vector blocks, with cells
// left over at both sides, and (5003 rows) new rows written in several
// bands, against numpy's rot90; then back again to the very cells.
TEST_F(TransformsTest, TurnsInBlocksMatchNumpy) {
  const struct {
    int rows, cols;
  } sizes[] = {{21, 30}, {5003, 61}};
  // Each size's files have names of their own; numpy checks all in one run.
  std::vector<std::vector<std::string>> checks;
  for (const auto& size : sizes) {
    std::vector<int16_t> cells(size_t(size.rows) * size_t(size.cols));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(int(i * 7919 % 60001) - 30000);
    cells[9] = E;
    const std::string rows = std::to_string(size.rows);
    const std::string source = "S" + rows + ".TMR", plus = "P" + rows + ".TMR", minus = "M" + rows + ".TMR";
    Put(source, Bytes(Header16(size.rows, size.cols, 0.01f, -30000, 30000), cells));
    const std::string what = rows + " x " + std::to_string(size.cols);
    RotateReliefFile90(source, plus, kTurnPlus90);
    checks.push_back({"transform", plus, source, "rot+"});
    RotateReliefFile90(source, minus, kTurnMinus90);
    checks.push_back({"transform", minus, source, "rot-"});
    RotateReliefFile90(plus, "B.TMR", kTurnMinus90);
    EXPECT_EQ(Cells("B.TMR"), cells) << what;
  }
  EXPECT_TRUE(CheckAll(checks));
}

// 4 rows of 6 cells by 0.5: source rows 0 and 2; cells 0, max(1, 2), max(3, 4).
TEST_F(TransformsTest, ShrinkSamplesRowsAndMergesCellsByMaximum) {
  TReliefGrid g;
  g.header = Header16(4, 6);
  ASSERT_TRUE(AllocateRelief16Rows(g));
  const int16_t rows[4][6] = {{1, 9, 2, 3, 8, 4}, {50, 50, 50, 50, 50, 50}, {7, E, E, 6, E, 5}, {60, 60, 60, 60, 60, 60}};
  for (int r = 0; r < 4; ++r) std::copy(rows[r], rows[r] + 6, g.rows16[size_t(r)].begin());
  ASSERT_TRUE(ShrinkReliefGrid(g, 0.5));
  ASSERT_EQ(g.rows16.size(), 2u);
  EXPECT_EQ(g.rows16[0], (std::vector<int16_t>{1, 9, 8}));
  EXPECT_EQ(g.rows16[1], (std::vector<int16_t>{7, E, 6})) << "no height survives only among empty cells";
  EXPECT_EQ(+g.header.stepX, 2 * Header16(4, 6).stepX);
  EXPECT_EQ(+g.header.stepY, 2 * Header16(4, 6).stepY);
  FreeReliefRows(g);
}

// A reduction to no rows is refused before the relief moves; a factor of 1
// or more does nothing at all.
TEST_F(TransformsTest, ShrinkOfTheCurrentReliefAndItsRefusals) {
  const std::string relief = Bytes(Header16(4, 40), std::vector<int16_t>(160, 5));
  Put("RELAR0.TMR", relief);
  Answer("key Enter\n");
  ShrinkCurrentRelief(0.1);
  EXPECT_EQ(Get("RELAR0.TMR"), relief);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  EXPECT_NE(Transcript().find("Relief zu klein"), std::string::npos);
  ShrinkCurrentRelief(1.0);
  EXPECT_EQ(Get("RELAR0.TMR"), relief);
  EXPECT_EQ(MessageBoxes(), 1);
  ShrinkCurrentRelief(0.5);
  EXPECT_EQ(Get("RELAR0.BAK"), relief);
  EXPECT_EQ(+Header("RELAR0.TMR").rows, 2);
  EXPECT_EQ(+Header("RELAR0.TMR").cellsPerRow, 20);
  EXPECT_EQ(Cells("RELAR0.TMR"), std::vector<int16_t>(40, 5));
  // A relief too small for the loader is not lost: it comes back.
  const std::string tiny = Bytes(Header16(4, 6), std::vector<int16_t>(24, 5));
  Put("RELAR0.TMR", tiny);
  ShrinkCurrentRelief(0.5);
  EXPECT_EQ(Get("RELAR0.TMR"), tiny);
}

TEST_F(TransformsTest, HeightWindowCopies) {
  const struct {
    int32_t from, to;
    bool minusOne;
    std::vector<int16_t> cells, want;
    int16_t highest;
    float zUnit;
  } cases[] = {
      {100, 200, false, {50, 150, 300, E}, {0, 50, 100, 0}, 100, 0.01f},
      {100, 200, true, {50, 150, 300, E}, {-1, 50, 100, -1}, 100, 0.01f},
      {-20000, 20000, false, {1001, -20000, 20000, E}, {10500, 0, 20000, 0}, 20000, 0.02f},
  };
  for (const auto& c : cases) {
    Put("S.TMR", Bytes(Header16(1, 4, 0.01f, -32767, 32767), c.cells));
    EXPECT_TRUE(CopyReliefHeightWindow("S.TMR", "D.TMR", c.from, c.to, c.minusOne));
    EXPECT_EQ(Cells("D.TMR"), c.want) << c.from << ".." << c.to;
    const TReliefHeader h = Header("D.TMR");
    EXPECT_EQ(+h.highestCell, c.highest);
    EXPECT_EQ(+h.lowestCell, c.minusOne ? -1 : 0);
    EXPECT_FLOAT_EQ(+h.zUnit, c.zUnit);
  }
  // The copy keeps the source's comment unless it is given another, which
  // marks the copy from its first bytes on (a slice standing in for the
  // relief is known after a crash).
  TReliefHeader named = Header16(1, 4, 0.01f, 0, 100);
  SetReliefComment(named, "Mein Relief");
  Put("S.TMR", Bytes(named, std::vector<int16_t>{1, 2, 3, 4}));
  for (const char* comment : {static_cast<const char*>(nullptr), "Reliefscheibe"}) {
    ASSERT_TRUE(CopyReliefHeightWindow("S.TMR", "D.TMR", 0, 100, false, comment));
    EXPECT_EQ(ReliefComment(Header("D.TMR")), comment != nullptr ? comment : "Mein Relief");
    EXPECT_EQ(Cells("D.TMR"), (std::vector<int16_t>{1, 2, 3, 4}));
  }
  // A source shorter than its header says is no whole copy.
  Put("S.TMR", Bytes(Header16(3, 4, 0.01f, 0, 100), std::vector<int16_t>(8, 50)));
  EXPECT_FALSE(CopyReliefHeightWindow("S.TMR", "D.TMR", 0, 100, false));
}

TEST_F(TransformsTest, TiltLimitsItsAngleAndCopiesWithoutOne) {
  TReliefGrid source, a, b;
  source.header = Header16(3, 8, 0.01f, 0, 100);
  ASSERT_TRUE(AllocateRelief16Rows(source));
  FillRelief16(source, 0);
  source.rows16[1][2] = 100;  // 1 mm
  source.rows16[2][5] = E;
  for (TReliefGrid* g : {&a, &b}) {
    g->header = source.header;
    ASSERT_TRUE(AllocateRelief16Rows(*g));
    FillRelief16(*g, 0);
  }
  TiltReliefGrid(source, a, false, 0, 0, false);
  EXPECT_EQ(a.rows16, source.rows16);
  TiltReliefGrid(source, a, false, 95 * M_PI / 180, 0, false);
  TiltReliefGrid(source, b, false, 89 * M_PI / 180, 0, false);
  EXPECT_EQ(a.rows16, b.rows16);
  EXPECT_NE(a.rows16, source.rows16) << "the column was laid over";
  // Laid over by 89 degrees with step X 0.5 the 1 mm column runs 2 cells
  // and rises to its own height.
  EXPECT_EQ(a.rows16[1], (std::vector<int16_t>{0, 0, 25, 75, 100, 0, 0, 0}));
  for (TReliefGrid* g : {&source, &a, &b}) FreeReliefRows(*g);
}

TEST_F(TransformsTest, ZReferenceNoticeOnlyOnce) {
  ReliefZeroFlag = 0;
  Answer("key Enter\n");
  ShowReliefZReferenceNotice();
  ShowReliefZReferenceNotice();
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(ReliefZeroFlag, 1);
  ReliefZeroFlag = 0;
}

}  // namespace

namespace {

// The 16-bit file transforms stream their rows; what they write must be
// byte for byte what the grid road writes (load, change, range, save),
// also for a file that lacks its last rows.
TEST_F(TransformsTest, StreamedFilesEqualTheGridRoad) {
  std::vector<int16_t> cells(9 * 13);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t((int(i) * 7919) % 3001 - 1500);
  cells[5] = cells[40] = E;
  std::string whole = Bytes(Header16(9, 13, 0.01f, -1500, 1500), cells);
  const std::string shortFile = whole.substr(0, whole.size() - 2 * 13 * 2 - 7);
  using TGridRoad = void (*)(TReliefGrid&);
  const struct {
    const char* what;
    void (*stream)(const std::string&, const std::string&);
    TGridRoad grid;
    bool median;
  } cases[] = {
      {"mirror X", [](const std::string& a, const std::string& b) { TransformReliefFileInMemory(a, b, kMirrorX); },
       [](TReliefGrid& g) { MirrorReliefGridX(g); RecomputeReliefRange(g); }, false},
      {"mirror Y", [](const std::string& a, const std::string& b) { TransformReliefFileInMemory(a, b, kMirrorY); },
       [](TReliefGrid& g) { ReverseReliefGridRows(g); RecomputeReliefRange(g); }, false},
      {"turn +90", [](const std::string& a, const std::string& b) { RotateReliefFile90(a, b, kTurnPlus90); },
       [](TReliefGrid& g) { RotateReliefGrid90(g, kTurnPlus90); }, false},
      {"turn -90", [](const std::string& a, const std::string& b) { RotateReliefFile90(a, b, kTurnMinus90); },
       [](TReliefGrid& g) { RotateReliefGrid90(g, kTurnMinus90); }, false},
      {"shrink 0.4", [](const std::string& a, const std::string& b) { ShrinkReliefFile(a, b, 0.4); },
       [](TReliefGrid& g) { ShrinkReliefGrid(g, 0.4); RecomputeReliefRange(g); }, false},
      {"median", [](const std::string& a, const std::string& b) {
         int32_t changed = 0;
         FilterReliefMedian16(a, b, changed);
       },
       [](TReliefGrid& g) {
         int32_t changed = 0;
         FilterReliefGridMedian16(g, changed, false);
       },
       true},
  };
  for (const std::string& file : {whole, shortFile}) {
    for (const auto& c : cases) {
      Put("S.TMR", file);
      c.stream("S.TMR", "STREAM.TMR");
      TReliefGrid g;
      ASSERT_TRUE(c.median ? LoadReliefFile16("S.TMR", g) : LoadReliefFile("S.TMR", g)) << c.what;
      c.grid(g);
      SaveReliefFile(g, "GRID.TMR", false);
      FreeReliefRows(g);
      EXPECT_EQ(Get("STREAM.TMR"), Get("GRID.TMR")) << c.what << (file.size() < whole.size() ? " (short file)" : "");
    }
  }
}

}  // namespace

}  // namespace transforms_test

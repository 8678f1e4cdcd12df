// Relief smoothing against a numpy reference of the two kernels, and the
// resolution doubling's cell rules, limits and early ends.
#include "relief/editing/relief_smoothing.h"

#include <gtest/gtest.h>

#include <random>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief_core/relief_test_support.h"

namespace relief_smoothing_test {

namespace {

// Numpy hands a relief and its smoothed file to a Python script, with the cell type as numpy names
// it (i2 or f4) and the kernel size. A non-zero exit code becomes a failure that carries the
// script's output, so EXPECT_TRUE shows what differed.
class SmoothingTest : public relieftest::ReliefFolderTest {
 protected:
  ::testing::AssertionResult Numpy(const std::string& in, const std::string& out, const char* type, int size) {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_smoothing.py").string();
    const auto run = torvtest::RunPythonScript(
        script, {"smooth", (dir_ / in).string(), (dir_ / out).string(), type, std::to_string(size)});
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
};

// The fixed seed makes runs repeatable, but the standard leaves the algorithm of
// uniform_int_distribution to the library, so tests must not expect particular values. The limits
// -2000 and 9000 match the ranges the callers put in their headers.
std::vector<int16_t> Random16(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> v(-2000, 9000);
  std::vector<int16_t> cells(static_cast<size_t>(n));
  for (auto& c : cells) c = int16_t(v(rng));
  return cells;
}

TEST_F(SmoothingTest, BothKernelsEqualTheNumpyReference) {
  const auto cells = Random16(19 * 23, 8);
  std::vector<float> heights;
  for (int16_t c : cells) heights.push_back(c * 0.001f);
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(19, 23, 0.01f, -2000, 9000), cells));
  Put("F.TMR", relieftest::Bytes(relieftest::HeaderFloat(19, 23, -2, 9), heights));
  for (int size : {5, 7}) {
    SCOPED_TRACE(size);
    SmoothReliefFile("R.TMR", "O.TMR", size);
    SmoothReliefFile("F.TMR", "OF.TMR", size);
    ASSERT_EQ(QuietFileError, 0);
    EXPECT_TRUE(Numpy("R.TMR", "O.TMR", "i2", size));
    EXPECT_TRUE(Numpy("F.TMR", "OF.TMR", "f4", size));
  }
  // Any other size smooths with 5 x 5.
  SmoothReliefFile16("R.TMR", "O6.TMR", 6);
  SmoothReliefFile16("R.TMR", "O5.TMR", 5);
  EXPECT_EQ(Get("O6.TMR"), Get("O5.TMR"));
}

TEST_F(SmoothingTest, AFlatReliefStaysFlat) {
  // Equal cells come out unchanged only if the weights add up to 1 everywhere, also at the edges,
  // where the kernel reaches outside the 12 x 9 grid. The header starts with the range 0 .. 0 so
  // that the checks below see it recomputed.
  for (int size : {5, 7}) {
    TReliefGrid g;
    g.header = relieftest::Header16(12, 9, 0.01f, 0, 0);
    ASSERT_TRUE(AllocateReliefRows(g));
    FillRelief16(g, 1234);
    SmoothRelief16(g, size);
    for (const auto& row : g.rows16)
      for (int16_t v : row) ASSERT_EQ(v, 1234);
    EXPECT_EQ(g.header.lowestCell, 1234);
    EXPECT_EQ(g.header.highestCell, 1234);
    TReliefGrid f;
    f.header = relieftest::HeaderFloat(12, 9);
    ASSERT_TRUE(AllocateReliefRows(f));
    FillFloatReliefCells(f, 2.5f);
    SmoothRelief32(f, size);
    for (const auto& row : f.rowsFloat)
      for (float v : row) ASSERT_NEAR(v, 2.5f, 1e-6);
  }
}

TEST_F(SmoothingTest, AHolePullsItsNeighboursDown) {
  TReliefGrid g;
  g.header = relieftest::Header16(9, 9, 0.01f, 0, 0);
  ASSERT_TRUE(AllocateReliefRows(g));
  FillRelief16(g, 500);
  g.rows16[4][4] = kNoHeightCell;
  // The hole is weighed in as an ordinary, very low number. Its own cell sinks further than the
  // neighbour, which itself falls below -2500. Cell [0][0] is four rows and columns away, beyond
  // the two that a 5 x 5 kernel reaches, and keeps its 500.
  SmoothRelief16(g, 5);
  EXPECT_LT(g.rows16[4][5], 500 - 3000);
  EXPECT_LT(g.rows16[4][4], g.rows16[4][5]);
  EXPECT_EQ(g.header.lowestCell, g.rows16[4][4]) << "the header range takes in every cell";
  EXPECT_EQ(g.rows16[0][0], 500);
}

TEST_F(SmoothingTest, DoublingFollowsTheCellRules) {
  const int16_t X = kNoHeightCell;
  // 3 x 3, file rows top first; a hole in the middle row.
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(3, 3, 0.01f, 0, 90), std::vector<int16_t>{10, 20, 30,  //
                                                                                                   40, X, 60,   //
                                                                                                   70, 81, 90}));
  DoubleReliefResolution16("R.TMR", "D.TMR");
  ASSERT_EQ(QuietFileError, 0);
  TReliefGrid g;
  ASSERT_TRUE(LoadReliefFile16("D.TMR", g));
  EXPECT_FLOAT_EQ(g.header.stepX, 0.25f);
  EXPECT_FLOAT_EQ(g.header.stepY, 0.125f);
  // Source cell (r, c) lands at [2r + 1][2c + 1], so 60 from (1, 2) stands at [3][5]; row 0 and
  // column 0 repeat their neighbours. Means drop the half: (70 + 81) / 2 gives 75. A mean with a
  // hole is a hole until the gap filling finds heights for it.
  const std::vector<std::vector<int16_t>> want = {
      {10, 10, 15, 20, 25, 30},  // first doubled row, gaps filled (none)
      {10, 10, 15, 20, 25, 30},  // doubled row 0
      {25, 25, 30, X, X, 45},    // between: means, gaps from the diagonals where they have heights
      {40, 40, X, X, X, 60},     // doubled row 1: the hole and its two means
      {55, 55, 68, 76, 70, 75},
      {70, 70, 75, 81, 85, 90},  // doubled row 2
  };
  EXPECT_EQ(g.rows16, want);
}

TEST_F(SmoothingTest, DoublingRefusesReliefsBeyondTheLimitsAndStatesEarlyEnds) {
  // 16385 is the first width too large: doubled it gives 32770, while 16384 would give just 32768.
  Put("W.TMR", relieftest::Bytes(relieftest::Header16(1, 16385, 0.01f, 0, 0), std::vector<int16_t>(16385, 1)));
  DoubleReliefResolution16("W.TMR", "O.TMR");
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_FALSE(Exists("O.TMR"));
  QuietFileError = 0;
  // A file two rows short of its header: the output states the rows it holds.
  std::vector<int16_t> cells(4 * 3, 5);
  std::string bytes = relieftest::Bytes(relieftest::Header16(6, 3, 0.01f, 5, 5), cells);
  Put("S.TMR", bytes);
  // The header promises 6 rows but only 4 are there, so the output must state 2 x 4 = 8 rows, not
  // 12. Its size then agrees with its header, and a reader finds each row it expects.
  DoubleReliefResolution16("S.TMR", "O.TMR");
  TReliefHeader h;
  ReadReliefFileHeader("O.TMR", h);
  EXPECT_EQ(h.rows, 8);
  EXPECT_EQ(Get("O.TMR").size(), size_t(ReliefFileBytes(h)));
}

TEST_F(SmoothingTest, DoubleAndSmoothReplacesAFileInPlace) {
  const auto cells = Random16(6 * 7, 2);
  std::vector<float> heights;
  for (int16_t c : cells) heights.push_back(c * 0.01f);
  Put("F.TMR", relieftest::Bytes(relieftest::HeaderFloat(6, 7, -20, 90), heights));
  DoubleReliefResolution32("F.TMR", "D.TMR");
  SmoothReliefFile32("D.TMR", "WANT.TMR", 7);
  // Input and output share one name here, and the work file must be gone afterwards. The order
  // counts: doubling first, then smoothing, as for WANT.TMR.
  DoubleAndSmoothReliefFile("F.TMR", "F.TMR", 7);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(Get("F.TMR"), Get("WANT.TMR"));
  EXPECT_FALSE(Exists(kDoublingWorkName));
  TReliefHeader h;
  ReadReliefFileHeader("F.TMR", h);
  EXPECT_EQ(h.rows, 12);
  EXPECT_EQ(h.cellsPerRow, 14);
}

TEST_F(SmoothingTest, EscStopsTheSmoothingAndWritesNothing) {
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(12, 12, 0.01f, -2000, 9000), Random16(144, 1)));
  // The old output must survive a stopped run, so it must not be opened for writing before the
  // smoothing has finished.
  Put("O.TMR", "previous");
  PushKeyCode(27);  // confirmed: no toolkit here
  SmoothReliefFile16("R.TMR", "O.TMR", 5);
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_EQ(Get("O.TMR"), "previous");
}

}  // namespace

}  // namespace relief_smoothing_test

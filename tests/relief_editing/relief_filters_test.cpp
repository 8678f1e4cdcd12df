// The float row filters against numpy's single-precision reference on
// seeded reliefs, their edge cases, the 16-bit filter entries on the
// current relief and the relief put back when a filter writes nothing.
#include "relief/editing/relief_filter_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_correction_filter.h"
#include "relief/editing/relief_extract.h"
#include "relief/editing/relief_limits.h"
#include "relief/core/relief_row_filters.h"
#include "relief_core/relief_test_support.h"

namespace relief_filters_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

class ReliefFilterFiles : public relieftest::ReliefFolderTest {
 protected:
  ::testing::AssertionResult Py(std::vector<std::string> args) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_filters.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_filters.py exit " << run.exitCode << ": " << run.out;
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }
  std::vector<float> FloatCells(const std::string& name) const {
    const std::string bytes = Get(name);
    std::vector<float> cells((bytes.size() - 128) / 4);
    std::memcpy(cells.data(), bytes.data() + 128, cells.size() * 4);
    return cells;
  }
  std::string FloatRelief(int rows, int cols, const std::vector<float>& cells) const {
    return Bytes(relieftest::HeaderFloat(rows, cols, -1, 1), cells);
  }
};

TEST_F(ReliefFilterFiles, FloatFiltersMatchNumpyOnSeededReliefs) {
  for (int seed : {1, 23}) {
    SCOPED_TRACE(seed);
    ASSERT_TRUE(Py({"fixture", P("IN.TMR"), "17", "23", std::to_string(seed), "8", "11", "2.5"}));
    int32_t changed = -1;
    FilterReliefSpikes32("IN.TMR", "SPIKE.TMR", 0.1f, changed);
    EXPECT_GE(changed, 1);  // the raised cell at least
    EXPECT_TRUE(Py({"spike", P("IN.TMR"), P("SPIKE.TMR"), "0.1", std::to_string(changed)}));
    FilterReliefMedian32("IN.TMR", "MEDIAN.TMR", changed);
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(Py({"median", P("IN.TMR"), P("MEDIAN.TMR"), std::to_string(changed)}));
    FilterReliefBall32("IN.TMR", "BALL.TMR", 1.3f);
    EXPECT_TRUE(Py({"ball", P("IN.TMR"), P("BALL.TMR"), "1.3"}));
    EXPECT_NE(Get("BALL.TMR"), Get("IN.TMR"));  // the ball reached into the waves
    EXPECT_EQ(QuietFileError, 0);
  }
}

TEST_F(ReliefFilterFiles, ARaisedCellBecomesTheMeanOfItsEightNeighbours) {
  std::vector<float> cells(5 * 5, 1.0f);
  for (int c = 0; c < 5; ++c) cells[size_t(5 + c)] = 1.0625f;  // a raised row is no spike, but moves the mean
  cells[2 * 5 + 2] = 3.0f;
  Put("IN.TMR", FloatRelief(5, 5, cells));
  int32_t changed = 0;
  FilterReliefSpikes32("IN.TMR", "OUT.TMR", 0.1f, changed);
  EXPECT_EQ(changed, 1);
  const std::vector<float> out = FloatCells("OUT.TMR");
  EXPECT_FLOAT_EQ(out[2 * 5 + 2], (3 * 1.0625f + 5) / 8);
  // Beyond the threshold nothing is a spike.
  FilterReliefSpikes32("IN.TMR", "OUT2.TMR", 2.5f, changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Get("OUT2.TMR"), Get("IN.TMR"));
}

// One relief as 16-bit cells (Z unit 0.01) and as float cells in mm: each
// filter's two forms agree within one Z unit, and each changes the relief.
TEST_F(ReliefFilterFiles, SixteenBitAndFloatFormsAgreeWithinOneZUnit) {
  constexpr int kRows = 9, kCols = 11;
  constexpr float kUnit = 0.01f;
  std::vector<int16_t> cells16(size_t(kRows * kCols));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) cells16[size_t(r * kCols + c)] = int16_t((r * 37 + c * c * 13) % 90);
  cells16[size_t(4 * kCols + 5)] = 900;  // a spike
  cells16[size_t(2 * kCols + 8)] = -700;
  std::vector<float> cellsFloat;
  for (int16_t v : cells16) cellsFloat.push_back(float(v) * kUnit);
  Put("IN16.TMR", Bytes(Header16(kRows, kCols, kUnit, -700, 900), cells16));
  Put("IN32.TMR", FloatRelief(kRows, kCols, cellsFloat));
  const struct {
    const char* what;
    void (*run16)(const char*, const char*);
    void (*run32)(const char*, const char*);
  } cases[] = {
      {"spike", [](const char* in, const char* out) { int32_t n = 0; FilterReliefSpikes16(in, out, n, 0.5f); },
       [](const char* in, const char* out) { int32_t n = 0; FilterReliefSpikes32(in, out, 0.5f, n); }},
      {"median", [](const char* in, const char* out) { int32_t n = 0; FilterReliefMedian16(in, out, n); },
       [](const char* in, const char* out) { int32_t n = 0; FilterReliefMedian32(in, out, n); }},
      {"ball", [](const char* in, const char* out) { FilterReliefBall16(in, out, 1.3f); },
       [](const char* in, const char* out) { FilterReliefBall32(in, out, 1.3f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run16("IN16.TMR", "OUT16.TMR");
    c.run32("IN32.TMR", "OUT32.TMR");
    ASSERT_EQ(QuietFileError, 0);
    const std::string out16 = Get("OUT16.TMR");
    const std::vector<float> out32 = FloatCells("OUT32.TMR");
    ASSERT_EQ(out16.size(), 128 + cells16.size() * 2);
    ASSERT_EQ(out32.size(), cells16.size());
    int changed = 0;
    for (size_t i = 0; i < cells16.size(); ++i) {
      int16_t v = 0;
      std::memcpy(&v, out16.data() + 128 + 2 * i, 2);
      EXPECT_NEAR(float(v) * kUnit, out32[i], kUnit + 1e-5f) << "cell " << i;
      if (v != cells16[i]) ++changed;
    }
    EXPECT_GT(changed, 0);
  }
}

TEST_F(ReliefFilterFiles, FloatFilterEdgeCases) {
  struct Case {
    const char* what;
    int rows, cols;
    bool spikeAndMedianWrite, ballWrites;
  } cases[] = {
      {"4 rows: no spike or median filter", 4, 5, false, true},
      {"5 rows: all three", 5, 5, true, true},
      {"2 rows: nothing", 2, 5, false, false},
      {"3 rows: the ball only", 3, 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("IN.TMR", FloatRelief(c.rows, c.cols, std::vector<float>(size_t(c.rows * c.cols), 0.25f)));
    for (const char* out : {"S.TMR", "M.TMR", "B.TMR"}) std::filesystem::remove(dir_ / out);
    int32_t spikes = -1, medians = -1;
    FilterReliefSpikes32("IN.TMR", "S.TMR", 0.1f, spikes);
    FilterReliefMedian32("IN.TMR", "M.TMR", medians);
    FilterReliefBall32("IN.TMR", "B.TMR", 12.6f);
    EXPECT_EQ(Exists("S.TMR"), c.spikeAndMedianWrite);
    EXPECT_EQ(Exists("M.TMR"), c.spikeAndMedianWrite);
    EXPECT_EQ(Exists("B.TMR"), c.ballWrites);
    // A flat relief: no count, and the ball leaves every cell (m = v).
    EXPECT_EQ(spikes, 0);
    EXPECT_EQ(medians, 0);
    if (c.spikeAndMedianWrite) {
      EXPECT_EQ(Get("S.TMR"), Get("IN.TMR"));
      EXPECT_EQ(Get("M.TMR"), Get("IN.TMR"));
    }
    if (c.ballWrites) {
      EXPECT_EQ(Get("B.TMR"), Get("IN.TMR"));
    }
  }
  // A header cut short writes nothing.
  Put("CUT.TMR", FloatRelief(6, 6, {}).substr(0, 100));
  int32_t n = 0;
  FilterReliefSpikes32("CUT.TMR", "S.TMR", 0.1f, n);
  FilterReliefMedian32("CUT.TMR", "S2.TMR", n);
  FilterReliefBall32("CUT.TMR", "S3.TMR", 1);
  EXPECT_FALSE(Exists("S2.TMR"));
  EXPECT_FALSE(Exists("S3.TMR"));
  QuietFileError = 0;
}

TEST(ReliefFilterRules, BallStepsMediansAndRadii) {
  // v = 25 on an X step of 0.1: radius 12.6, R2 its fourth power.
  EXPECT_FLOAT_EQ(BallFilterRadius(25, 0.1f), 12.6f);
  EXPECT_FLOAT_EQ(ToolOffsetRadius(10, 0.1f), 0.6f);
  // Flat: m = v. A pit narrower than the ball is lifted, a peak is lowered;
  // no height takes no part.
  EXPECT_FLOAT_EQ(BallFilterStep32(1, 1, 1, 0.5f, 1), 1);
  EXPECT_GT(BallFilterStep32(1, 0, 1, 0.5f, 16), 0);
  EXPECT_LT(BallFilterStep32(0, 1, 0, 0.5f, 16), 1);
  EXPECT_FLOAT_EQ(BallFilterStep32(kNoHeightFloat, 0, 1, 0.5f, 16), 0);
  EXPECT_FLOAT_EQ(BallFilterStep32(0, kNoHeightFloat, 1, 0.5f, 16), kNoHeightFloat);
  // A ball smaller than the step: the cell takes the neighbours' mean.
  EXPECT_FLOAT_EQ(BallFilterStep32(0, 5, 2, 0.5f, 0.01f), 1);
  EXPECT_FLOAT_EQ(MedianOfThreeFloats(3, 1, 2), 2);
  EXPECT_FLOAT_EQ(MedianOfThreeFloats(1, 3, 7), 3);
  EXPECT_FLOAT_EQ(MedianOfThreeFloats(5, 1, -2), 1);
}

TEST_F(ReliefFilterFiles, TheCurrentReliefIsFilteredThroughItsBackup) {
  // A 16-bit relief with one raised cell: the median takes it out and the
  // height range follows; the old relief is the backup.
  std::vector<int16_t> cells(6 * 6, 10);
  cells[2 * 6 + 3] = 400;
  const std::string before = Bytes(Header16(6, 6, 0.01f, 10, 400), cells);
  Put("RELAR0.TMR", before);
  RunReliefMedianFilter();
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  TReliefHeader h{};
  std::memcpy(&h, Get("RELAR0.TMR").data(), sizeof h);
  EXPECT_EQ(h.lowestCell, 10);
  EXPECT_EQ(h.highestCell, 10);
}

class SpikeThresholdTest : public relieftest::ReliefWindowTest {};

TEST_F(SpikeThresholdTest, AThresholdOutsideItsRangeSaysSoAndChangesNothing) {
  std::vector<int16_t> cells(6 * 6, 10);
  cells[2 * 6 + 3] = 400;
  const std::string before = Bytes(Header16(6, 6, 0.01f, 10, 400), cells);
  int boxes = 0;
  for (const char* typed : {"0.005", "11", "-1"}) {
    SCOPED_TRACE(typed);
    Put("RELAR0.TMR", before);
    Script(std::string("text ") + typed + "\nkey Enter\nwait 20\nkey Enter\n");
    RunReliefSpikeFilter();
    EXPECT_EQ(Get("RELAR0.TMR"), before);
    EXPECT_FALSE(Exists("RELAR0.BAK")) << "no backup is made";
    EXPECT_EQ(MessageBoxes(), ++boxes) << Transcript();
  }
  // A threshold inside the range filters the spike.
  Put("RELAR0.TMR", before);
  Script("text 1\nkey Enter\n");
  RunReliefSpikeFilter();
  EXPECT_EQ(Get("RELAR0.BAK"), before);
  EXPECT_NE(Get("RELAR0.TMR"), before);
  EXPECT_EQ(MessageBoxes(), boxes) << Transcript();
}

// The tool offset that cannot read its relief, or cannot write the result
// (a full disk), puts the relief back and says so (message 28) instead of
// ending without a word.
TEST_F(SpikeThresholdTest, AToolOffsetThatFailsSaysSoAndPutsTheReliefBack) {
  std::vector<int16_t> cells(6 * 6, 10);
  cells[2 * 6 + 3] = 400;
  const std::string whole = Bytes(Header16(6, 6, 0.01f, 10, 400), cells);
  const struct {
    const char* what;
    std::string relief;
    int64_t diskLeft;
  } cases[] = {
      {"a header cut short", whole.substr(0, 90), -1},
      {"a full disk", whole, 64},
  };
  int boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", c.relief);
    Script("key Enter\nkey Enter\nkey Enter\n");
    plat::gDiskBytesLeft = c.diskLeft;
    ApplyReliefToolOffset(2, 0.3f);
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Get("RELAR0.TMR"), c.relief);
    EXPECT_NE(Transcript().find("Datei kann nicht ge"), std::string::npos) << Transcript();
    EXPECT_GT(MessageBoxes(), boxes) << Transcript();
    boxes = MessageBoxes();
  }
  // With room on the disk the spike's neighbours rise.
  Put("RELAR0.TMR", whole);
  Script("");
  ApplyReliefToolOffset(2, 0.3f);
  EXPECT_NE(Get("RELAR0.TMR"), whole);
  EXPECT_EQ(MessageBoxes(), boxes) << Transcript();
}

TEST_F(ReliefFilterFiles, AFilterThatWritesNothingPutsTheReliefBack) {
  // A header cut short: the row filter writes nothing; the relief must not
  // stay in the backup alone.
  const std::string cut = Bytes(Header16(6, 6, 0.01f, 0, 9), std::vector<int16_t>{}).substr(0, 90);
  for (void (*run)() : {RunReliefMedianFilter, +[] { ApplyReliefBallFilter(false, 1.0f); }}) {
    Put("RELAR0.TMR", cut);
    Answer("key Enter\nkey Enter\nkey Enter\n");
    run();
    EXPECT_EQ(Get("RELAR0.TMR"), cut);
  }
}

// An old backup that cannot be replaced (read only): the relief cannot be
// moved to it, so each command stops with the failure in words. Going on
// would work from the older backup and put it in the place of the relief.
TEST_F(SpikeThresholdTest, ACommandWhoseBackupMoveFailsLeavesTheReliefAsItWas) {
  std::vector<int16_t> cells(6 * 6, 10), older(6 * 6, 70);
  cells[2 * 6 + 3] = 400;
  const std::string current = Bytes(Header16(6, 6, 0.01f, 10, 400), cells);
  const std::string backup = Bytes(Header16(6, 6, 0.01f, 70, 70), older);
  const struct {
    const char* what;
    void (*run)();
  } cases[] = {
      {"median", RunReliefMedianFilter},
      {"smoothing", [] { RunReliefSmoothing(3); }},
      {"ball", [] { ApplyReliefBallFilter(false, 1.0f); }},
      {"border", [] { AddReliefBorder('J', 1.0f, 1.0f); }},
      {"height window in place", [] { CutReliefHeightWindow(0, 100, 2); }},
      {"rectangle extract", [] { ApplyReliefExtract(TExtractBox{0.5f, 0.0f, 1.5f, 1.0f}, TExtractSettings{}); }},
  };
  int boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", current);
    Put("RELAR0.BAK", backup);
    std::filesystem::permissions(dir_ / "RELAR0.BAK", std::filesystem::perms::owner_read);
    Script("key Enter\nkey Enter\nkey Enter\n");
    QuietFileError = 0;
    c.run();
    EXPECT_EQ(Get("RELAR0.TMR"), current);
    EXPECT_EQ(Get("RELAR0.BAK"), backup);
    EXPECT_NE(Transcript().find("umbenennen"), std::string::npos) << Transcript();
    EXPECT_GT(MessageBoxes(), boxes) << Transcript();
    boxes = MessageBoxes();
    std::filesystem::permissions(dir_ / "RELAR0.BAK", std::filesystem::perms::owner_all);
  }
}

}  // namespace

}  // namespace relief_filters_test

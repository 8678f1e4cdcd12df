// Area smoothing: its property line and defaults, the fixed-radius
// smoothing inside a square against numpy's direct sum (each work row read
// from the same world row of the relief; cells beside the region averaged
// over the region only; a radius below one step copies the region times
// the level), the kernel of the linear profile, the kind cycle, a failed
// region offset that smooths nothing (no stale "VekAR4.TMP"), the
// variable-radius smoothing (a band of radius one cell copies), and a new
// operation through the dialog whose replay equals it and keeps no copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>

#include "frame/messages.h"
#include "model/record_files.h"
#include "paths/radius_compensation.h"
#include "relief/operations/area_smoothing.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/profile_shapes.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/property_line.h"
#include "view/curves_to_lines.h"

namespace area_smoothing_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);

class AreaSmoothing : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    // Heights that change along rows and columns, so a row read one off shows.
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t((r * r * 5 + c * 11) % 400); }));
    before_ = Get("RELAR0.TMR");
    Put("BEFORE.TMR", before_);
  }
  ::testing::AssertionResult Smooth(std::vector<std::string> checks) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_contour_fills.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, checks);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_contour_fills.py exit " << run.exitCode << ": " << run.out;
  }
  static std::string ClickRow(int row, const TAreaSmoothingDialog& d = {}) {
    return ClickKindRow(AreaSmoothingKind, AreaSmoothingSteps, row, d);
  }
  std::string before_;
};

// The level row names what the level is: a factor on the smoothed heights
// (DOS code page: 0x94 is the o with dots).
TEST_F(AreaSmoothing, TheLevelRowNamesAHeightFactor) {
  TGeneratorRun run;
  TPopupList list;
  TAreaSmoothingDialog d;
  d.params.level = 2;
  BuildGeneratorPopup(AreaSmoothingKind, AreaSmoothingSteps, run, d, list);
  EXPECT_EQ(list.captions[kSmoothLevelRow - 1].rfind("H\x94henfaktor", 0), 0u) << list.captions[kSmoothLevelRow - 1];
  EXPECT_NE(list.captions[kSmoothLevelRow - 1].find("2.000"), std::string::npos) << list.captions[kSmoothLevelRow - 1];
}

TEST_F(AreaSmoothing, PropertyLineRoundTripAndDefaults) {
  PutRecords(kVectorStoreName, kSquare);
  TAreaSmoothingParams p;
  p.level = 2;
  p.kind = 1;
  p.radius = 1.25f;
  p.around = 1;
  p.mode = 4;
  p.transition = 0.5f;
  p.region = kSmoothContourBand;
  ASSERT_TRUE(WriteAreaSmoothingParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "RSSKAL 2 1 1.25 1 4 0.5 3");
  const struct {
    const char* line;
    float level;
    int kind;
    float radius;
    int around, mode;
    float transition;
    int region;
  } cases[] = {
      {"", 1, 5, 0.5f, 0, 0, 0, 1},
      {"RSSKAL 0.5 8 3 0 132 0.011 5", 0.5f, 8, 3, 0, 132, 0.011f, 5},
      {"RSSKAL 1 300 2", 1, 0, 2, 0, 0, 0, 0},  // a kind outside a byte reads 0; a short line
  };
  for (const auto& c : cases) {
    const TAreaSmoothingParams r = torvtest::ReadObjectLine<TAreaSmoothingParams>(c.line, ReadAreaSmoothingParams);
    EXPECT_EQ(r.level, c.level) << c.line;
    EXPECT_EQ(+r.kind, c.kind) << c.line;
    EXPECT_EQ(r.radius, c.radius) << c.line;
    EXPECT_EQ(+r.around, c.around) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
    EXPECT_EQ(r.transition, c.transition) << c.line;
    EXPECT_EQ(+r.region, c.region) << c.line;
  }
  std::string kinds;
  uint8_t k = 5;
  for (int i = 0; i < 5; ++i) kinds += std::to_string(k = NextSmoothingKind(k));
  EXPECT_EQ(kinds, "01245");
  EXPECT_EQ(NextSmoothingKind(7), 5);
  EXPECT_EQ(NextSmoothingKind(8), 0);
  EXPECT_EQ(NextSmoothingKind(3), 3) << "not offered: nothing changes";
}

TEST_F(AreaSmoothing, TheLinearKernelFallsFromTheCentre) {
  int n = 0;
  const std::vector<float> w = FixedSmoothingKernel(1, 4, 1, n);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(w[0], 1, 1e-3);
  EXPECT_NEAR(w[1], 0.75, 1e-3);                   // d = 1
  EXPECT_NEAR(w[1 * 4 + 1], 1 - std::sqrt(2) / 4, 1e-3);
  EXPECT_NEAR(w[3 * 4 + 3], 0, 1e-3) << "beyond R: 0";
}

// The fixed-kernel smoothing against its cell-by-cell sum (weights in
// order, rows then columns) on random grids with cells without a height:
// the same cells, bit for bit, at the edges and inside, for several kernel
// sizes, kinds and levels.
TEST(FixedSmoothing, EqualsTheCellByCellSum) {
  std::mt19937 random(11);
  const struct {
    int rows, cols;
    uint8_t kind;
    float radius, level;
  } kCases[] = {{7, 40, 5, 3, 1}, {30, 45, 1, 5, 1.5f}, {25, 60, 3, 12, 0.7f}, {3, 9, 0, 1, 1}, {40, 33, 4, 8, 2}};
  for (const bool wide : {true, false})
  for (const auto& c : kCases) {
    SmoothingWideLanes = wide;
    TReliefGrid copy;
    copy.header.stepX = copy.header.stepY = 1;
    copy.rows16.assign(size_t(c.rows), std::vector<int16_t>(size_t(c.cols)));
    for (auto& row : copy.rows16)
      for (int16_t& cell : row) cell = random() % 7 == 0 ? kNoHeightCell : int16_t(int(random() % 20001) - 10000);
    int n = 0;
    const std::vector<float> kernel = FixedSmoothingKernel(c.kind, c.radius, 1, n);
    TReliefGrid out = copy;
    SmoothCellsWithKernel(copy, out, kernel, n, c.level, false);
    for (int r = 0; r < c.rows; ++r)
      for (int col = 0; col < c.cols; ++col) {
        const int16_t own = copy.rows16[size_t(r)][size_t(col)];
        int16_t expected = own;
        if (own > kNoHeightCell) {
          double sum = 0, total = 0;
          for (int di = -(n - 1); di <= n - 1; ++di)
            for (int dj = -(n - 1); dj <= n - 1; ++dj) {
              if (r + di < 0 || r + di >= c.rows || col + dj < 0 || col + dj >= c.cols) continue;
              const int16_t h = copy.rows16[size_t(r + di)][size_t(col + dj)];
              if (h <= kNoHeightCell) continue;
              const double w = kernel[size_t(std::abs(di)) * size_t(n) + size_t(std::abs(dj))];
              sum += w * h;
              total += w;
            }
          const double v = std::nearbyint((total > 0 ? sum / total : double(own)) * c.level);
          expected = int16_t(!(v > -32766) ? -32766 : v > 32767 ? 32767 : v);
        }
        ASSERT_EQ(out.rows16[size_t(r)][size_t(col)], expected) << r << " " << col << " n " << n << " wide " << wide;
      }
  }
  SmoothingWideLanes = true;
}

// The variable smoothing against the cell-by-cell walk that works out
// every weight: windows of runs of equal values, changing values, cells
// without a height in the window grid and in the relief, unequal steps, and
// windows too large to keep their weights.
TEST(VariableSmoothing, EqualsTheCellByCellWalk) {
  std::mt19937 random(13);
  const struct {
    float stepY, radius;
    int16_t most;  // the largest window value
  } kCases[] = {{1, 4, 1000}, {1.5f, 3, 1500}, {1, 100, 30000}};
  for (const auto& c : kCases) {
    constexpr int kRows = 18, kCols = 26;
    TReliefGrid work, source;
    work.header.stepX = source.header.stepX = 1;
    work.header.stepY = source.header.stepY = c.stepY;
    work.rows16.assign(kRows, std::vector<int16_t>(kCols));
    source.rows16 = work.rows16;
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kCols; ++col) {
        work.rows16[size_t(r)][size_t(col)] =
            random() % 9 == 0 ? kNoHeightCell : int16_t(c.most / 3 * (1 + (col / 5 + r / 4) % 3));
        source.rows16[size_t(r)][size_t(col)] =
            random() % 8 == 0 ? kNoHeightCell : int16_t(int(random() % 8001) - 4000);
      }
    const TReliefGrid before = work;
    TProfileTable table;
    ShapeProfileToTable(5 + 128, table, 1, 0, 1, 1);
    SmoothByVariableRadius(work, 0.001f, source, 5, c.radius, 1.25f, false);
    const double scale = double(0.001f) * double(std::min(c.radius, 100.0f));
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kCols; ++col) {
        const int16_t v = before.rows16[size_t(r)][size_t(col)];
        int16_t expected = v;
        if (v > kNoHeightCell) {
          const double rx = std::max(double(v) * scale, 1.0), ry = std::max(double(v) * scale / c.stepY, 1.0);
          const double qy = c.stepY == 1 ? rx : ry;
          const int wx = int(std::nearbyint(rx)) - 1, wy = int(std::nearbyint(qy)) - 1;
          double sum = 0, total = 0;
          for (int di = std::max(-wy, -r); di <= std::min(wy, kRows - 1 - r); ++di)
            for (int dj = std::max(-wx, -col); dj <= std::min(wx, kCols - 1 - col); ++dj) {
              const int16_t h = source.rows16[size_t(r + di)][size_t(col + dj)];
              if (before.rows16[size_t(r + di)][size_t(col + dj)] <= kNoHeightCell || h <= kNoHeightCell) continue;
              const double d = std::sqrt((dj / rx) * (dj / rx) + (di / qy) * (di / qy));
              const double index = std::nearbyint(7000 * d);
              const double w = !(index >= 0) ? table.heights[0]
                                              : index >= kProfileTableHeights ? table.endHeight
                                                                               : table.heights[size_t(index)];
              sum += w * h;
              total += w;
            }
          const int16_t own = source.rows16[size_t(r)][size_t(col)];
          const double mean = total > 0 ? sum / total : (own > kNoHeightCell ? double(own) : 0.0);
          const double u = std::nearbyint(mean * 1.25);
          expected = int16_t(!(u > -32766) ? -32766 : u > 32767 ? 32767 : u);
        }
        ASSERT_EQ(work.rows16[size_t(r)][size_t(col)], expected) << r << " " << col << " most " << c.most;
      }
  }
}

// The region is the square's cells: columns 5..25, rows 5..24 (the scan
// lines run just above the row centres).
TEST_F(AreaSmoothing, FixedRadiusInsideASquareMatchesNumpy) {
  const struct {
    float radius, level;
  } cases[] = {{2, 1}, {3, 2}, {0.4f, 1.5f}};
  PutRecords(kVectorStoreName, kSquare);
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    TAreaSmoothingParams p;
    p.kind = 1;
    p.radius = c.radius;
    p.level = c.level;
    p.mode = kRelCopy;
    ComputeAreaSmoothing(p, false);
    ASSERT_EQ(ErrorCode, 0);
    const std::string out = "OUT" + std::to_string(i++) + ".TMR";
    Put(out, Get("RELAR0.TMR"));
    if (!args.empty()) args.push_back("--");
    for (const std::string& a : {std::string("smooth"), HostOf("BEFORE.TMR"), HostOf(out), std::string("5"),
                                 std::string("25"), std::string("5"), std::string("24"), std::to_string(c.radius),
                                 std::to_string(c.level)})
      args.push_back(a);
  }
  EXPECT_TRUE(Smooth(args));
}

void FailingOffset(const std::string&, uint8_t, float, float, float) { ErrorCode = 102; }

TEST_F(AreaSmoothing, AFailedOffsetSmoothsNothing) {
  PutRecords(kVectorStoreName, kSquare);
  PutRecords("VekAR4.TMP", replaytest::Square(1, 1, 30));  // a stale region of an earlier run
  const TCompensationStages kept = CompensationStages;
  CompensationStages.offset = FailingOffset;
  Script("key Enter\nkey Enter\nkey Enter\n");
  TAreaSmoothingParams p;
  p.region = kSmoothContourBand;
  p.radius = 2;
  ComputeAreaSmoothing(p, false);
  CompensationStages = kept;
  EXPECT_NE(ErrorCode, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "nothing smoothed";
  EXPECT_EQ(Records(kVectorStoreName).size(), kSquare.size()) << "the marked contours back in the store";
  ErrorCode = 0;
}

// A ramp of one cell's reach everywhere (transition tiny against the
// cells) gives windows of one cell: the region copied times the level.
TEST_F(AreaSmoothing, VariableRadiusOfOneCellCopiesTimesTheLevel) {
  TReliefGrid work, source;
  BuildReliefHeader(work.header, 3, 4, 0, 0, 1, 1, 0.01f, 0, 0, 0, "W");
  source.header = work.header;
  work.rows16 = {{-32767, 0, 500, 1000}, {1000, 1000, 1000, -32767}, {0, 0, 0, 0}};
  source.rows16 = {{7, 8, 9, 10}, {11, 12, -32767, 14}, {15, 16, 17, 18}};
  SmoothByVariableRadius(work, 0.001f, source, 5, 1, 2, false);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<std::vector<int16_t>> want = {{-32767, 16, 18, 20}, {22, 24, 0, -32767}, {30, 32, 34, 36}};
  EXPECT_EQ(work.rows16, want) << "radius 1 mm at 1 mm cells: one cell; a source without height gives 0";
}

// Transition 0.01 is no transition (the fixed radius); 0.011 switches to
// the ramp, whose cells at the region's edge keep (nearly) their height.
TEST_F(AreaSmoothing, TransitionAboveOneHundredthSwitchesToTheRamp) {
  PutRecords(kVectorStoreName, kSquare);
  TAreaSmoothingParams p;
  p.kind = 1;
  p.radius = 3;
  p.mode = kRelCopy;
  ComputeAreaSmoothing(p, false);
  const std::string fixed = Get("RELAR0.TMR");
  Put("RELAR0.TMR", before_);
  p.transition = 0.01f;
  ComputeAreaSmoothing(p, false);
  EXPECT_TRUE(Get("RELAR0.TMR") == fixed) << "0.01 counts as no transition";
  Put("RELAR0.TMR", before_);
  p.transition = 5;
  ComputeAreaSmoothing(p, false);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_FALSE(Get("RELAR0.TMR") == fixed);
  // Deep inside (beyond the transition) the full radius: as the fixed
  // smoothing there within a few units; at the edge a window of one cell.
  const auto cellOf = [&](const std::string& bytes, int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * ((replaytest::kRows - 1 - y) * replaytest::kCols + x), 2);
    return int(v);
  };
  const std::string ramp = Get("RELAR0.TMR");
  EXPECT_NEAR(cellOf(ramp, 15, 15), cellOf(fixed, 15, 15), 15) << "the middle: the full radius";
  EXPECT_NEAR(cellOf(ramp, 6, 15), cellOf(before_, 6, 15), 3) << "beside the edge: little smoothing";
  EXPECT_EQ(cellOf(ramp, 2, 2), cellOf(before_, 2, 2)) << "outside: as it was";
}

// Smoothing along marked lines follows an arc along its course: the relief
// comes out as for the same arc given as its line points, and the cells
// under the arc's top change (the arc record is no point of the path).
TEST_F(AreaSmoothing, LinesWithAnArcAreSmoothedAlongTheArc) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // A half circle about (20, 15), radius 8, clockwise over its top (20, 23).
  const TRecs arc = {Rec(11, 12, 15), TVectorRecord{13, 8, pi, -pi}};
  // Lines of radius 2 over the fixture relief as it was, the store given.
  const auto smoothAlong = [&](const TRecs& store) {
    Put("RELAR0.TMR", before_);
    PutRecords(kVectorStoreName, store);
    TAreaSmoothingParams lines;
    lines.region = kSmoothLines;
    lines.kind = 1;
    lines.radius = 2;
    lines.mode = kRelCopy;
    ComputeAreaSmoothing(lines, false);
    return ErrorCode;
  };
  ASSERT_EQ(smoothAlong(arc), 0);
  const std::string alongArc = Get("RELAR0.TMR");
  EXPECT_EQ(Records(kVectorStoreName).size(), arc.size()) << "the marked arc stays in the store as drawn";
  EXPECT_FALSE(Exists("VekPaLn.TMP"));
  ASSERT_EQ(smoothAlong(ConvertRecordsToLines(arc)), 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == alongArc) << "as along the arc's points";
  int changedUnderTop = 0;
  for (int x = 18; x <= 22; ++x)
    changedUnderTop += replaytest::CellOf(alongArc, x, 23) != replaytest::CellOf(before_, x, 23);
  EXPECT_GT(changedUnderTop, 2) << "the band under the arc's top";
  EXPECT_EQ(replaytest::CellOf(alongArc, 20, 15), replaytest::CellOf(before_, 20, 15)) << "the centre, off the arc";
}

// Region type 3 on one square: the band between its offsets at the radius
// changes, the middle far inside and the cells far outside stay.
TEST_F(AreaSmoothing, AContourBandSmoothsAroundTheContourOnly) {
  PutRecords(kVectorStoreName, kSquare);
  TAreaSmoothingParams p;
  p.kind = 1;
  p.radius = 2;
  p.mode = kRelCopy;
  p.region = kSmoothContourBand;
  ComputeAreaSmoothing(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const std::string after = Get("RELAR0.TMR");
  const auto cellOf = [&](const std::string& bytes, int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * ((replaytest::kRows - 1 - y) * replaytest::kCols + x), 2);
    return int(v);
  };
  int changedInBand = 0;
  for (int y = 8; y <= 22; ++y) changedInBand += cellOf(after, 5, y) != cellOf(before_, 5, y);
  EXPECT_GT(changedInBand, 8) << "the band along the left side";
  EXPECT_EQ(cellOf(after, 15, 15), cellOf(before_, 15, 15)) << "the middle";
  EXPECT_EQ(cellOf(after, 35, 15), cellOf(before_, 35, 15)) << "far outside";
  EXPECT_EQ(Records(kVectorStoreName).size(), kSquare.size()) << "the marked contours back in the store";
}

TEST_F(AreaSmoothing, NewOperationThroughTheDialogAndItsReplay) {
  PutRecords(kScratchStoreName, kSquare);
  TAreaSmoothingDialog d;
  d.params.kind = 0;
  Script(ClickWorld(5, 15) + ClickRow(kSmoothKindRow) + ClickRow(kSmoothKindRow, d) + ClickRow(kSmoothRadiusRow) +
         "text 2\nkey Enter\n" + ClickRow(kSmoothLevelRow) + "text 2\nkey Enter\n" + ClickRow(kSmoothOkRow));
  ReliefOperationEntry(kAreaSmoothingKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(LineOf(1), "RSSKAL 2 1 2 0 0 0 1");
  EXPECT_FALSE(Exists("RO000001.TMR")) << "no copy of its own";
  const std::string made = Get("RELAR0.TMR");
  Put("OUT.TMR", made);
  EXPECT_TRUE(Smooth({"smooth", HostOf("BEFORE.TMR"), HostOf("OUT.TMR"), "5", "25", "5", "24", "2", "2"}));
  Put("RELAR0.TMR", before_);
  ReplayReliefOperations(false);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == made) << "the replay differs";
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

}  // namespace

}  // namespace area_smoothing_test

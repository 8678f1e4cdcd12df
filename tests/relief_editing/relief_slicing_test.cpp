// Slicing reliefs into the raster against numpy, the level rule, the
// slope relief, and the traced outline of a slice.
#include "relief/editing/relief_slicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "relief_core/relief_test_support.h"
#include "raster/raster_tracing.h"

namespace relief_slicing_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

class ReliefSlicing : public relieftest::ReliefFolderTest {
 protected:
  ::testing::AssertionResult Numpy(const std::vector<std::string>& args) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_editing" / "check_slicing.py").string();
    std::vector<std::string> all = {"slice"};
    for (size_t i = 0; i < args.size(); i += 3) {
      all.push_back((dir_ / args[i]).string());
      all.push_back((dir_ / args[i + 1]).string());
      all.push_back(args[i + 2]);
    }
    const auto run = torvtest::RunPythonScript(script, all);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.out;
  }
};

TEST(ReliefSliceLevel, AbsoluteAndBelowTheTopLimitedToTheRange) {
  TReliefHeader h = Header16(3, 3, 0.01f, -500, 500, 0, 0, 0);
  EXPECT_EQ(SliceLevelCells(h, true, 2.0f), -200);  // the slice lies at -2 mm
  EXPECT_EQ(SliceLevelCells(h, false, 1.0f), 400);  // 1 mm below the top
  EXPECT_EQ(SliceLevelCells(h, true, -9.0f), 500);  // above the highest: the highest
  EXPECT_EQ(SliceLevelCells(h, true, 9.0f), -500);
  h.originZ = 1;
  EXPECT_EQ(SliceLevelCells(h, true, -2.0f), 100);
  EXPECT_EQ(SliceRowBytes(6), 1);
  EXPECT_EQ(SliceRowBytes(7), 2);
}

TEST_F(ReliefSlicing, RandomReliefsEqualNumpysPackedBitsWithTheBorder) {
  std::mt19937 rng(127);
  std::vector<std::string> checks;
  struct Case {
    int rows, cols;
    float d;  // absolute depth
  } cases[] = {{5, 6, 0.0f}, {4, 7, -1.0f}, {9, 17, 2.0f}, {1, 1, 0.0f}, {13, 64, -5.0f}, {6, 9, -99.0f}};
  int i = 0;
  for (const Case& c : cases) {
    std::uniform_int_distribution<int> v(-300, 600);
    std::vector<int16_t> cells(size_t(c.rows) * c.cols);
    for (auto& x : cells) x = int16_t(v(rng));
    const TReliefHeader h = Header16(c.rows, c.cols, 0.01f, -300, 600, 0, 0, 0);
    const std::string name = "R" + std::to_string(i) + ".TMR", raster = "S" + std::to_string(i) + ".TMP";
    Put(name, Bytes(h, cells));
    ASSERT_EQ(SliceReliefToRaster(name, raster, true, c.d), 1);
    EXPECT_EQ(ScanRasterWidth, SliceRowBytes(c.cols) * 8);
    EXPECT_EQ(ScanRasterHeight, c.rows + 2);
    checks.insert(checks.end(), {name, raster, std::to_string(SliceLevelCells(h, true, c.d))});
    ++i;
  }
  // At the lowest value every cell is set, and no pixel beyond the relief.
  Put("L.TMR", Bytes(Header16(2, 6, 0.01f, 0, 9), std::vector<int16_t>(12, 0)));
  ASSERT_EQ(SliceReliefToRaster("L.TMR", "SL.TMP", false, 1000.0f), 1);
  EXPECT_EQ(Get("SL.TMP"), std::string("\x00\x7E\x7E\x00", 4));
  EXPECT_TRUE(Numpy(checks));
}

TEST_F(ReliefSlicing, EscEndsTheRasterAfterTheRowItCameIn) {
  // An Esc waiting (and the abort confirmed) before the first row: the
  // raster holds the blank row, relief row 0 and the closing blank row.
  Put("E.TMR", Bytes(Header16(5, 6, 0.01f, 0, 9), std::vector<int16_t>(30, 5)));
  const auto saved = ConfirmEscapeAbortHook;
  ConfirmEscapeAbortHook = [] { return true; };
  ClearKeyBuffer();
  PushKeyCode(27);
  ErrorCode = 0;
  EXPECT_EQ(SliceReliefToRaster("E.TMR", "X.TMP", true, 0), 1);
  ConfirmEscapeAbortHook = saved;
  EXPECT_EQ(ErrorCode, 1);
  ErrorCode = 0;
  EXPECT_EQ(ScanRasterHeight, 3);
  EXPECT_EQ(Get("X.TMP"), std::string("\x00\x7E\x00", 3));  // pixels 1 .. 6 of row 0 set
  // Without the Esc every row is there.
  EXPECT_EQ(SliceReliefToRaster("E.TMR", "X.TMP", true, 0), 1);
  EXPECT_EQ(ScanRasterHeight, 7);
  EXPECT_EQ(Get("X.TMP").size(), 7u);
}

TEST_F(ReliefSlicing, AnUnreadableReliefWritesNoRaster) {
  Put("S.TMR", std::string(90, '\0'));
  EXPECT_EQ(SliceReliefToRaster("S.TMR", "X.TMP", true, 0), -1);
  EXPECT_EQ(SliceReliefToRaster("NONE.TMR", "X.TMP", true, 0), -1);
  EXPECT_FALSE(Exists("X.TMP"));
  // A relief whose file lacks rows its header states is refused too.
  Put("T.TMR", Bytes(Header16(3, 6, 0.01f, 0, 9), std::vector<int16_t>(17, 5)));
  EXPECT_EQ(SliceReliefToRaster("T.TMR", "X.TMP", true, 0), -1);
  EXPECT_FALSE(ConvertReliefToSlopeRelief("T.TMR", "Y.TMR", 2));
  EXPECT_FALSE(Exists("X.TMP"));
  EXPECT_FALSE(Exists("Y.TMR"));
}

TEST_F(ReliefSlicing, APlaneRisingOneMillimetrePerCellHasSlope45) {
  TReliefHeader h = Header16(3, 5, 0.01f, 0, 400, 0, 0, 1.5f);
  h.stepX = h.stepY = 1;
  std::vector<int16_t> cells;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) cells.push_back(int16_t(100 * c));
  Put("P.TMR", Bytes(h, cells));
  ASSERT_TRUE(ConvertReliefToSlopeRelief("P.TMR", "Q.TMR", 2));
  TReliefHeader out{};
  const auto slope = Cells("Q.TMR", out);
  ASSERT_EQ(slope.size(), 15u);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(slope[size_t(r * 5 + c)], c == 4 ? 0 : 4500) << r << "," << c;
  EXPECT_FLOAT_EQ(out.zUnit, 0.01f);
  EXPECT_FLOAT_EQ(out.originZ, 1.5f);
  EXPECT_EQ(out.lowestCell, 0);
  EXPECT_EQ(out.highestCell, 4500);
  // Marked, so that one a crash leaves in the current relief file is known.
  EXPECT_EQ(ReliefComment(out), kSlopeReliefComment);
  // Along Y only: rows equal, no slope anywhere.
  ASSERT_TRUE(ConvertReliefToSlopeRelief("P.TMR", "Y.TMR", 1));
  for (int16_t v : Cells("Y.TMR", out)) EXPECT_EQ(v, 0);
}

TEST_F(ReliefSlicing, AnOutlineAtAHeightHoldsExactlyTheCellsAtOrAboveIt) {
  // The raster tracer's edge search, as the program connects it at start.
  SliceRasterPasses.edgeSearch = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterEdgeSearch(1, 0, 0, output, xs, ys, xo, yo);
  };
  // A 12 x 10 relief of 1 mm cells with a raised block of columns 3..7,
  // rows 2..5 at 300 and the rest at 0.
  TReliefHeader h = Header16(10, 12, 0.01f, 0, 300, 0, 0, 0);
  h.stepX = h.stepY = 1;
  std::vector<int16_t> cells(120, 0);
  for (int r = 2; r <= 5; ++r)
    for (int c = 3; c <= 7; ++c) cells[size_t(r * 12 + c)] = 300;
  Put("B.TMR", Bytes(h, cells));
  SliceReliefToContourFile("B.TMR", "OUT.TMP", h, 2.0f);
  EXPECT_EQ(Get("Scan0.TMP"), "");
  const std::string bytes = Get("OUT.TMP");
  ASSERT_GE(bytes.size(), 13u * 4);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
    TVectorRecord r{};
    std::memcpy(&r, bytes.data() + at, 13);
    minX = std::min(minX, r.x), maxX = std::max(maxX, r.x);
    minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
  }
  // Half a cell outside the centres of columns 3..7 and of rows 2..5
  // (Y = 9 - row).
  EXPECT_NEAR(minX, 2.5f, 1e-3);
  EXPECT_NEAR(maxX, 7.5f, 1e-3);
  EXPECT_NEAR(minY, 3.5f, 1e-3);
  EXPECT_NEAR(maxY, 7.5f, 1e-3);
}

TEST(HeightSlider, StepsStayWithinTheLimits) {
  // The level dialog's step is a fiftieth of the range (0 .. 8: 0.16).
  const struct {
    float value;
    int direction;
    float expected;
  } cases[] = {
      {7.01f, 1, 7.17f},  {7.01f, -1, 6.85f}, {8.0f, 1, 8.0f},      {7.9f, 1, 8.0f},
      {0.0f, -1, 0.0f},   {0.1f, -1, 0.0f},   {9.5f, -1, 7.84f},  // 9.5 starts limited to 8
      {-3.0f, 1, 0.16f},
  };
  for (const auto& c : cases) {
    THeightSlider slider;
    InitHeightSlider(slider, 876, 216, 144, "Level", c.value, 0.0f, 8.0f, (8.0f - 0.0f) / 50);
    StepHeightSlider(slider, c.direction);
    EXPECT_NEAR(slider.value, c.expected, 1e-5) << c.value << " " << c.direction;
  }
}

TEST(HeightSlider, TheStepButtonsFlankTheValueField) {
  THeightSlider slider;
  InitHeightSlider(slider, 876, 216, 144, "Level", 1.0f, 0.0f, 2.0f, 0.04f);
  EXPECT_EQ(slider.minus.x1, 876);
  EXPECT_EQ(slider.minus.x2 - slider.minus.x1 + 1, 28);
  EXPECT_EQ(slider.plus.x2, 876 + 144 - 1);
  EXPECT_EQ(slider.plus.x2 - slider.plus.x1 + 1, 28);
  EXPECT_EQ(slider.field.x1, slider.minus.x2 + 1);
  EXPECT_EQ(slider.field.x2, slider.plus.x1 - 1);
  for (const TBox& b : {slider.minus, slider.field, slider.plus}) {
    EXPECT_EQ(b.y1, 219);
    EXPECT_EQ(b.y2 - b.y1 + 1, 25);
  }
}

}  // namespace

}  // namespace relief_slicing_test

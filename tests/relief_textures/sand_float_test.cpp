// The sand texture in the float relief, by direct calls: density 1 gives
// every cell of the scan (0.2 step Y above its row) a grain within
// [base, base + grain) and nothing outside, density 3 about one cell in
// three (binomial bounds), and Esc leaves the float relief as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/textures/sand_texture.h"
#include "relief_textures/texture_test_support.h"

namespace sand_float_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// Its lower edge at 5.15: the row at 5 belongs to the scan only with the
// float margin of 0.2 step Y.
const TRecs kPatch = {Rec(kRecContourStart, 5.3f, 5.15f), Rec(kRecLinePoint, 30.7f, 5.15f),
                      Rec(kRecLinePoint, 30.7f, 26.6f), Rec(kRecLinePoint, 5.3f, 26.6f),
                      Rec(kRecLinePoint, 5.3f, 5.15f)};

class SandFloat : public texturetest::TextureWindow {
 protected:
  void PutFlatFloatRelief() {
    TReliefHeader fh;
    BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
    floatBefore_ = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
    Put("SRELAR0.TMR", floatBefore_);
  }
  void Scatter(int32_t density) {
    PutFlatFloatRelief();
    PutRecords(kVectorStoreName, kPatch);
    TStorePaths store = LoadVectorStorePaths();
    QuietFileError = 0;
    GenerateSandReliefFloat(store.records, store.count, store.box, false, kRelCopy, density, 0.25f, 0.5f);
  }
  std::string floatBefore_;
};

TEST_F(SandFloat, DensityOneFillsTheScanAndThreeAboutAThird) {
  Scatter(1);
  ASSERT_EQ(ErrorCode, 0);
  Put("ONE.TMR", Get("SRELAR0.TMR"));
  Scatter(3);
  ASSERT_EQ(ErrorCode, 0);
  Put("THREE.TMR", Get("SRELAR0.TMR"));
  std::vector<std::string> lines;
  EXPECT_TRUE(Check({"sandfloat", HostOf(kVectorStoreName), "0.5", "0.25", HostOf("ONE.TMR"), HostOf("THREE.TMR")},
                    &lines));
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> one = {lines[0]}, three = {lines[1]};
  // Rows 5 .. 26 (22) and columns 5 .. 31 (27).
  const long inside = NumberAfter(one, "inside");
  EXPECT_EQ(inside, 22 * 27);
  EXPECT_EQ(NumberAfter(one, "grains"), inside) << "density 1: every cell";
  const long grains = NumberAfter(three, "grains");
  const double sigma = std::sqrt(inside * (1.0 / 3) * (2.0 / 3));
  EXPECT_NEAR(grains, inside / 3.0, 4 * sigma) << "density 3: about a third";
}

TEST_F(SandFloat, EscLeavesTheFloatReliefAsItWas) {
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  Scatter(1);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Get("SRELAR0.TMR") == floatBefore_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

}  // namespace

}  // namespace sand_float_test

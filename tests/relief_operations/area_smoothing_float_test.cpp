// The area smoothing on a float relief ("SRELAR0.TMR" holding the 16-bit
// fixture's heights in mm): the fixed radius and the transition inside a
// square, and the band along its sides, equal the 16-bit results within
// one Z unit, the cells far outside the square stay; a transition below 0.01 and an empty store change
// nothing; the variable smoothing with windows of one cell copies
// the source times the level.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "relief/operations/area_smoothing.h"
#include "replay_test_support.h"

namespace area_smoothing_float_test {

namespace {

const replaytest::TRecs kSquare = replaytest::Square(5, 5, 20);

class AreaSmoothingFloat : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t((r * r * 5 + c * 11) % 400); }));
    before_ = Get("RELAR0.TMR");
    PutRecords(kVectorStoreName, kSquare);
  }
  std::string before_;
};

TEST_F(AreaSmoothingFloat, FixedTransitionAndLinesEqualTheSixteenBitOnes) {
  const struct {
    const char* what;
    float radius, level, transition;
    uint8_t kind;
    uint8_t region;
  } cases[] = {{"fixed, radius 1, level 2", 1, 2, 0, 1, kSmoothArea},
               {"fixed, radius 3", 3, 1, 0, 5, kSmoothArea},
               {"fixed, below a step", 0.4f, 1.5f, 0, 1, kSmoothArea},
               {"transition 5, radius 3", 3, 1, 5, 1, kSmoothArea},
               {"along the lines, radius 3", 3, 1, 0, 2, kSmoothLines},
               {"along the lines, transition 1", 3, 1.5f, 1, 5, kSmoothLines}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", before_);
    const std::string floatBefore = replaytest::FloatReliefOf(before_);
    Put("SRELAR0.TMR", floatBefore);
    TAreaSmoothingParams p;
    p.kind = c.kind;
    p.radius = c.radius;
    p.level = c.level;
    p.transition = c.transition;
    p.region = c.region;
    p.mode = kRelCopy;
    ComputeAreaSmoothing(p, false);
    ASSERT_EQ(ErrorCode, 0);
    if (c.region == kSmoothLines) SmoothFloatAlongLines(p, false);
    else if (c.transition > 0) SmoothFloatAreaTransition(p, false);
    else SmoothFloatAreaFixed(p, false);
    ASSERT_EQ(ErrorCode, 0);
    const std::string after = Get("SRELAR0.TMR");
    const replaytest::TFloatComparison r =
        replaytest::CompareFloatWith16(Get("RELAR0.TMR"), after, floatBefore, replaytest::kZUnit + 1e-4f);
    EXPECT_EQ(r.apart, 0);
    EXPECT_GT(r.changed, 200);
    // Outside the square the relief stays as it was.
    float outside = 0, was = 0;
    const size_t at = 128 + 4 * size_t((replaytest::kRows - 1 - 2) * replaytest::kCols + 2);
    std::memcpy(&outside, after.data() + at, 4);
    std::memcpy(&was, floatBefore.data() + at, 4);
    EXPECT_EQ(outside, was);
  }
}

TEST_F(AreaSmoothingFloat, FailuresMergeNothing) {
  const std::string floatBefore = replaytest::FloatReliefOf(before_);
  Put("SRELAR0.TMR", floatBefore);
  TAreaSmoothingParams p;
  p.transition = 0.005f;
  SmoothFloatAreaTransition(p, false);
  EXPECT_EQ(ErrorCode, 1) << "a transition below 0.01";
  EXPECT_TRUE(Get("SRELAR0.TMR") == floatBefore);
  // No contours in the store: nothing to smooth, the relief stays.
  PutRecords(kVectorStoreName, {});
  p.transition = 0;
  SmoothFloatAreaFixed(p, false);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("SRELAR0.TMR") == floatBefore);
}

// Windows of one cell (radius 1 mm at 1 mm cells): every work cell with a
// height takes the source's cell times the level, 0 where the source has
// none.
TEST(AreaSmoothingFloatCells, VariableRadiusOfOneCellCopiesTimesTheLevel) {
  TReliefGrid work, source;
  BuildFloatReliefHeader(work.header, 3, 4, 1, 1, 0, 0, "W");
  source.header = work.header;
  const float E = kNoHeightFloat;
  work.rowsFloat = {{E, 0, 0.5f, 1}, {1, 1, 1, E}, {0, 0, 0, 0}};
  source.rowsFloat = {{7, 8, 9, 10}, {11, 12, E, 14}, {15, 16, 17, 18}};
  SmoothFloatByVariableRadius(work, source, 5, 1, 2);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<std::vector<float>> want = {{E, 16, 18, 20}, {22, 24, 0, E}, {30, 32, 34, 36}};
  EXPECT_EQ(work.rowsFloat, want);
}

}  // namespace

}  // namespace area_smoothing_float_test

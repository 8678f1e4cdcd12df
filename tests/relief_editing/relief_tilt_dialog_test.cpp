// The scale, mirror and tilt menu's work on the current relief: the tilt
// through the undo copy equal to the grid tilt, the recorded choice carried
// out by "Berechnen", and the repair of stored values no block can mean.
#include "relief/editing/relief_tilt_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_transforms.h"
#include "relief_core/relief_test_support.h"

namespace relief_tilt_dialog_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

// Runs the tilt and the recorded transforms on RELAR0.TMR in the settings folder and judges them
// by the files they leave. Expected cells come from the grid tilt or the file transform applied to
// a second copy of the same fixture. Each round puts the fixture back first, because a transform
// rewrites the relief and moves its former bytes to RELAR0.BAK. The repair of stored blocks is
// tested in memory alone.
class ReliefTiltFiles : public relieftest::ReliefSettingsTest {
 protected:
  // A ramp with a block on it, 9 rows of 12 cells.
  std::string Fixture() const {
    std::vector<int16_t> cells(9 * 12);
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 12; ++c) cells[size_t(r * 12 + c)] = int16_t(c * 10 + ((r > 2 && r < 6 && c > 3) ? 200 : 0));
    // The stated range matches the ramp: the last column gives 11 * 10 + 200 = 310 on the block,
    // the first column 0.
    return Bytes(Header16(9, 12, 0.01f, 0, 310), cells);
  }
};

TEST_F(ReliefTiltFiles, TheTiltTakesTheUndoCopyAndEqualsTheGridTilt) {
  const std::string before = Fixture();
  Put("RELAR0.TMR", before);
  Put("FIX.TMR", before);
  for (const auto& [ax, ay] : {std::pair{10.0f, 0.0f}, std::pair{0.0f, -25.0f}, std::pair{30.0f, 15.0f}}) {
    SCOPED_TRACE(ax);
    Put("RELAR0.TMR", before);
    TiltCurrentRelief(false, ax, ay);
    EXPECT_EQ(Get("RELAR0.BAK"), before);  // undo brings it back
    TReliefGrid src, want, got;
    ASSERT_TRUE(LoadRelief16CheckedReversed("FIX.TMR", src));
    want.header = src.header;
    ASSERT_TRUE(AllocateRelief16Rows(want));
    // Cells the tilt leaves unwritten must hold the lowest level, or the comparison would depend
    // on what the new rows contained.
    FillRelief16(want, src.header.lowestCell);
    // Degrees become radians and the second angle changes sign: -25 in the dialog is +25 degrees
    // for the grid.
    TiltReliefGrid(src, want, false, ax * std::numbers::pi / 180, -ay * std::numbers::pi / 180, false);
    ASSERT_TRUE(LoadRelief16CheckedReversed("RELAR0.TMR", got));
    EXPECT_EQ(got.rows16, want.rows16);
    // Without this, a tilt that changed nothing on either side would pass.
    EXPECT_NE(got.rows16, src.rows16);
    FreeReliefRows(src);
    FreeReliefRows(want);
    FreeReliefRows(got);
  }
}

TEST_F(ReliefTiltFiles, BerechnenCarriesOutTheLastChoiceOnly) {
  const std::string before = Fixture();
  struct Case {
    const char* what;
    uint8_t action;
    float scale;
  } cases[] = {
      {"scale 200 %: steps and Z unit doubled, cells kept", kReliefTransformScale, 2.0f},
      {"mirror X after a tilt was set up", kReliefTransformMirrorX, 1.0f},
      {"turn +90", 9, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", before);
    // Every block carries the angles 10 and 5, so a tilt slipping in beside the chosen action
    // would show in the results.
    TReliefTransformBlock b{{c.scale, c.scale, c.scale}, 1.0f, 10.0f, 5.0f, 0, c.action};
    ApplyReliefTransformAction(b);
    EXPECT_EQ(Get("RELAR0.BAK"), before);
    const std::string after = Get("RELAR0.TMR");
    const TReliefHeader h = Header("RELAR0.TMR");
    if (c.action == kReliefTransformScale) {
      // Scaling touches only the header: steps 0.5 x 0.25 double to 1.0 x 0.5, while the bytes
      // from 128 on stay.
      EXPECT_EQ(after.substr(128), before.substr(128));
      EXPECT_FLOAT_EQ(h.stepX, 1.0f);
      EXPECT_FLOAT_EQ(h.stepY, 0.5f);
      EXPECT_FLOAT_EQ(h.zUnit, 0.02f);
    } else if (c.action == kReliefTransformMirrorX) {
      Put("WANT.TMR", before);
      TransformReliefFile("WANT.TMR", kMirrorX);
      EXPECT_EQ(after.substr(128), Get("WANT.TMR").substr(128));
    } else {
      EXPECT_EQ(h.rows, 12);
      EXPECT_EQ(h.cellsPerRow, 9);
    }
  }
}

TEST(ReliefTransformBlock, ValuesNoBlockCanMeanReadAsDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    TReliefTransformBlock in, want;
  } cases[] = {
      {{{0, 0, 0}, 0, 0, 0, 0, 0}, {{1, 1, 1}, 1, 0, 0, 0, 1}},
      {{{-2, nan, inf}, 1.5f, nan, 91, 4, 200}, {{1, 1, 1}, 1, 0, 0, 4, 1}},
      {{{2, 0.5f, 3}, 0.25f, -89.5f, 45, 4, 11}, {{2, 0.5f, 3}, 0.25f, -89.5f, 45, 4, 11}},
  };
  // The second row shows the limits: scales -2, NaN and infinity become 1, 1.5 becomes 1, angles
  // NaN and 91 become 0, and action 200 becomes 1.
  for (Case& c : cases) {
    RepairReliefTransformBlock(c.in);
    EXPECT_EQ(std::memcmp(&c.in, &c.want, sizeof c.in), 0);
  }
}

}  // namespace

}  // namespace relief_tilt_dialog_test

// The relief along paths on the float work relief: the refusals that set
// the error word and leave "SRELAR0.TMR" as it was, the values settled by
// profile kind (angle held or cleared, ratio at most 0.9, kind 0's
// numbers), the resampling (its step, pieces, lengths and heights), and a
// ridge built from a profile number: its height and scale, nothing beyond
// its width, kind 3's end caps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief/operations/path_relief_float.h"
#include "replay_test_support.h"

namespace path_relief_float_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// A path from (8, 15) to (30, 15) on the 1 mm cells of the fixture.
const TRecs kLine = {Rec(kRecContourStart, 8, 15), Rec(kRecLinePoint, 30, 15)};

class PathReliefFloat : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    TReliefHeader fh;
    BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
    zero_ = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
    Put(kFloatWorkReliefName, zero_);
  }
  void TearDown() override {
    QuietFileError = 0;
    ReliefOperationWindow::TearDown();
  }
  // The float cell at world (x, y).
  float At(int x, int y) const {
    const std::string bytes = Get(kFloatWorkReliefName);
    float f = 0;
    const size_t at = 128 + 4 * (size_t(replaytest::kRows - 1 - y) * replaytest::kCols + size_t(x));
    if (bytes.size() >= at + 4) std::memcpy(&f, bytes.data() + at, 4);
    return f;
  }
  // A round ridge: profile number 130 (a quarter circle) of the width.
  static TPathReliefParams Ridge(uint8_t kind, float width) {
    TPathReliefParams p;
    p.profileKind = kind;
    p.profileNumber = 130;
    p.profileWidth = width;
    p.mode = kRelAdd;
    return p;
  }
  std::string zero_;
};

TEST_F(PathReliefFloat, RefusalsSetTheWordAndLeaveTheWorkRelief) {
  TPathReliefParams endTooNarrow = Ridge(3, 3);
  endTooNarrow.endWidth = 0.005f;
  TPathReliefParams noFile = Ridge(1, 3);
  noFile.profileName = Project("NONE.PLI");
  TPathReliefParams noShape = Ridge(2, 3);
  noShape.profileNumber = 200;
  TPathReliefParams noKind = Ridge(4, 3);
  TPathReliefParams noWidth = Ridge(2, 0);
  const TRecs one = {Rec(kRecContourStart, 8, 15)};
  const TRecs far = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1e6f, 0)};
  const struct {
    const char* what;
    const TRecs& records;
    TPathReliefParams p;
  } cases[] = {
      {"a single record", one, Ridge(2, 3)},
      {"kind 3 with an end width of 0.005", kLine, endTooNarrow},
      {"kind 1 without its profile file", kLine, noFile},
      {"a number that is no shape", kLine, noShape},
      {"kind 4", kLine, noKind},
      {"a profile width of 0", kLine, noWidth},
      {"more pieces than the path holds", far, Ridge(2, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputePathReliefFloat(c.records.data(), int32_t(c.records.size()), c.p), 1) << c.what;
    EXPECT_EQ(QuietFileError, 1) << c.what;
    EXPECT_EQ(Get(kFloatWorkReliefName), zero_) << c.what;
    EXPECT_FALSE(Exists(kReliefSafetyCopyName)) << c.what;
  }
  // The same values on a good path and kind merge.
  EXPECT_EQ(ComputePathReliefFloat(kLine.data(), int32_t(kLine.size()), Ridge(2, 3)), 0);
  EXPECT_NE(Get(kFloatWorkReliefName), zero_);
}

TEST_F(PathReliefFloat, ValuesSettledByProfileKind) {
  const struct {
    uint8_t kind;
    float angle, ratio;
    uint8_t number;
    float wantAngle, wantRatio;
    uint8_t wantNumber;
    bool cleared, switchesCleared;
  } cases[] = {
      {0, 270, 0.95f, 3, 0, 0.9f, 131, true, true},
      {0, -30, 0.5f, 200, 0, 0.5f, 72, true, true},
      {1, 270, 1.5f, 3, 270, 0.9f, 3, false, true},
      {2, 270, 0.2f, 3, 180, 0.2f, 3, true, false},
      {2, -400, 0.9f, 3, -180, 0.9f, 3, true, false},
      {3, 270, 0.95f, 3, 180, 0.9f, 3, false, false},
      {3, 45, 0, 3, 45, 0, 3, false, false},
  };
  for (const auto& c : cases) {
    TPathReliefParams p;
    p.profileKind = c.kind;
    p.angle = c.angle;
    p.ratio = c.ratio;
    p.profileNumber = c.number;
    p.profileName = "P.HRL";
    p.endWidth = 1;
    p.switchByte = p.switch1 = p.switch2 = 1;
    ASSERT_TRUE(SettlePathReliefParams(p)) << int(c.kind);
    EXPECT_EQ(p.angle, c.wantAngle) << int(c.kind) << " " << c.angle;
    EXPECT_FLOAT_EQ(p.ratio, c.wantRatio) << int(c.kind);
    EXPECT_EQ(p.profileNumber, c.wantNumber) << int(c.kind);
    // Kind 0 clears the name, the end width and the switch byte; kind 2 the
    // name and the end width; kind 3 the name; kind 1 keeps its name.
    EXPECT_EQ(p.profileName.empty(), c.kind != 1) << int(c.kind);
    EXPECT_EQ(p.endWidth == 0, c.kind == 0 || c.kind == 1 || c.kind == 2) << int(c.kind);
    EXPECT_EQ(p.switch1 == 0 && p.switch2 == 0, c.switchesCleared) << int(c.kind);
    EXPECT_EQ(p.switchByte == 0, c.kind == 0) << int(c.kind);
  }
}

TEST_F(PathReliefFloat, ResamplingStepsPiecesLengthsAndHeights) {
  TReliefHeader h{};
  h.stepX = 1;
  h.stepY = 0.5f;
  EXPECT_FLOAT_EQ(PathReliefStep(h, 0), 1.5f);
  EXPECT_FLOAT_EQ(PathReliefStep(h, 0.001f), 1.5f);
  EXPECT_FLOAT_EQ(PathReliefStep(h, NAN), 1.5f);
  EXPECT_FLOAT_EQ(PathReliefStep(h, 0.002f), 0.002f);
  // Two contours: 20 mm in pieces of at most 1.5 (14 pieces), then a 3D
  // line rising 0 -> 2 over 3 mm (2 pieces), started by a pen-up mark.
  const TRecs paths = {Rec(kRecContourStart, 0, 0),  Rec(kRecLinePoint, 20, 0), Rec(kRecLinePoint, 0, 5, -10000),
                       Rec(kRec3DPoint, 3, 5, 2)};
  std::vector<TPathRecord> path;
  ASSERT_TRUE(ResamplePathContours(paths.data(), int32_t(paths.size()), 1.5f, path));
  ASSERT_EQ(path.size(), 1u + 14 + 1 + 2);
  EXPECT_EQ(path[0].r.type, kRecContourStart);
  EXPECT_EQ(path[15].r.type, kRecContourStart);
  for (size_t i = 1; i < 15; ++i) {
    EXPECT_EQ(path[i].r.type, kRecLinePoint);
    EXPECT_NEAR(path[i].along, 20.0 * double(i) / 14, 1e-4);
    EXPECT_NEAR(path[i].r.x, 20.0 * double(i) / 14, 1e-4);
  }
  EXPECT_NEAR(path[16].r.z, 1, 1e-6);
  EXPECT_NEAR(path[17].r.z, 2, 1e-6);
  EXPECT_NEAR(path[17].along, 3, 1e-6);
  // Fewer than two records, or no step: nothing.
  EXPECT_FALSE(ResamplePathContours(paths.data(), 1, 1.5f, path));
  EXPECT_FALSE(ResamplePathContours(paths.data(), 2, 0, path));
  EXPECT_FALSE(ResamplePathContours(nullptr, 2, 1, path));
}

TEST_F(PathReliefFloat, ARidgeOfAProfileNumberItsScaleAndKind3sCaps) {
  // Kind 2, number 130: a quarter circle 3 mm high and wide on the path,
  // nothing beyond its width; step 0 resamples at 2 mm.
  ASSERT_EQ(ComputePathReliefFloat(kLine.data(), int32_t(kLine.size()), Ridge(2, 3)), 0);
  EXPECT_NEAR(At(20, 15), 3, 0.05);
  EXPECT_LT(At(20, 16), At(20, 15));
  EXPECT_LT(At(20, 17), At(20, 16));
  EXPECT_GT(At(20, 17), 0);
  EXPECT_EQ(At(20, 17), At(20, 13)) << "both sides alike";
  for (int x = 0; x < replaytest::kCols; ++x)
    for (int y = 0; y < replaytest::kRows; ++y)
      if (y < 11 || y > 19 || x < 4 || x > 34) {
        ASSERT_EQ(At(x, y), 0) << x << " " << y;
      }
  const float beyondEnd = At(6, 15);
  // Kind 0, number 2 (130 after its shift), heights times width B.
  Put(kFloatWorkReliefName, zero_);
  TPathReliefParams scaled = Ridge(0, 3);
  scaled.profileNumber = 2;
  scaled.widthB = 2;
  ASSERT_EQ(ComputePathReliefFloat(kLine.data(), int32_t(kLine.size()), scaled), 0);
  EXPECT_NEAR(At(20, 15), 6, 0.1);
  // Kind 3 caps both ends with the end width's profile: 6 mm, reaching 2 mm
  // before the start where the segments' 3 mm ridge does not.
  Put(kFloatWorkReliefName, zero_);
  TPathReliefParams capped = Ridge(3, 3);
  capped.endWidth = 6;
  ASSERT_EQ(ComputePathReliefFloat(kLine.data(), int32_t(kLine.size()), capped), 0);
  EXPECT_GT(At(6, 15), beyondEnd + 1);
  EXPECT_GT(At(32, 15), 1);
  EXPECT_NEAR(At(20, 15), 3, 0.05) << "the middle keeps the segments' ridge";
}

}  // namespace

}  // namespace path_relief_float_test

// The hammer-blow texture: its property line, the blow profiles of the
// shape codes, the field against numpy (an exact grid without variations,
// and seeded random radii and shifts), a seed that repeats, spacings of 0
// that count as 0.1 instead of never ending, the area around the contour,
// blows that reach past the relief, the float twin with blows kept whole
// over the contour (numpy), a field of too many blows refused, and
// a new texture through its dialog
// equal to its replay, and the texture menu's row that starts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list_commands.h"
#include "relief/textures/hammer_texture.h"
#include "relief_textures/texture_test_support.h"
#include "ui/popup_list.h"

namespace hammer_texture_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// A rectangle whose sides lie between cell centres (1 mm cells from 0).
const TRecs kPlate = {Rec(kRecContourStart, 3.3f, 2.3f), Rec(kRecLinePoint, 36.7f, 2.3f),
                      Rec(kRecLinePoint, 36.7f, 27.7f), Rec(kRecLinePoint, 3.3f, 27.7f),
                      Rec(kRecLinePoint, 3.3f, 2.3f)};

THammerParams Field(float level, float radius, float variation, int16_t seed, uint8_t profile) {
  THammerParams p;
  p.level = level;
  p.radiusX = p.radiusY = radius;
  p.variationX = variation;
  p.variationY = variation / 2;
  p.seed = seed;
  p.profileCode = profile;
  return p;
}

class Hammer : public texturetest::TextureWindow {
 protected:
  // The blows' outlines are sampled by the settings' arc resolution, as the program starts with.
  void SetUp() override {
    TextureWindow::SetUp();
    kept_.Keep(ArcResolutionWord, ArcResolution, ArcPointsPerRadian, ArcStepAngle);
    ApplyParamSettings();
  }
  ::testing::AssertionResult FieldMatches(const THammerParams& p, std::vector<std::string>* lines = nullptr) const {
    auto n = [](float v) { return std::to_string(v); };
    return Check({"hammer", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(kVectorStoreName),
                  std::to_string(p.mode), n(p.level), n(p.lowerLimit), n(p.radiusX), n(p.radiusY), n(p.variationX),
                  n(p.variationY), std::to_string(p.seed), n(p.spacingX), n(p.spacingY),
                  std::to_string(p.profileCode)},
                 lines);
  }
  static std::string ClickHammerRow(int row) {
    return ClickKindRow(HammerKind, HammerSteps, row, THammerParams{});
  }
  static constexpr int kStartRow = 19;
};

TEST_F(Hammer, PropertyLineReadsBackWithItsDefaults) {
  PutRecords(kVectorStoreName, kPlate);
  ASSERT_TRUE(WriteHammerParams(kVectorStoreName, THammerParams{}));
  EXPECT_EQ(LineOf(1), "HAMMER 1 0 0 10 10 1 1 0 9 9 4 5 0");
  Put(kPropertyStoreName,
      "#000001\r\nHAMMER 0.5 0.25 -1 4 3 0 0.5 7 6 5 1 2 1\r\n#000002\r\n#000003\r\n"
      "HAMMER 1 0 0 10 10 1 1 40000 9 9 300 5 -40000\r\n");
  THammerParams p;
  ReadHammerParams(1, p);
  EXPECT_EQ(p.level, 0.5f);
  EXPECT_EQ(p.flatTop, 0.25f);
  EXPECT_EQ(p.lowerLimit, -1);
  EXPECT_EQ(p.radiusX, 4);
  EXPECT_EQ(p.radiusY, 3);
  EXPECT_EQ(p.variationX, 0);
  EXPECT_EQ(p.variationY, 0.5f);
  EXPECT_EQ(p.seed, 7);
  EXPECT_EQ(p.spacingX, 6);
  EXPECT_EQ(p.spacingY, 5);
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.profileCode, 2);
  EXPECT_EQ(p.around, 1);
  ReadHammerParams(2, p);  // no line: the defaults
  EXPECT_EQ(p.radiusX, 10);
  EXPECT_EQ(p.spacingY, 9);
  EXPECT_EQ(p.mode, 4);
  EXPECT_EQ(p.profileCode, 5);
  ReadHammerParams(3, p);  // integers out of range read 0
  EXPECT_EQ(p.seed, 0);
  EXPECT_EQ(p.mode, 0);
  EXPECT_EQ(p.around, 0);
}

TEST_F(Hammer, BlowProfilesOfTheShapeCodes) {
  const struct {
    int code;
    float flat, level;
    double l, want;
  } cases[] = {
      {1, 0, 2, 0.5, 1},          // linear
      {1, 0, 2, 0, 0},            // the edge
      {1, 0, 2, 1, 2},            // the centre: the end height
      {0, 0, 1, 0.01, 1},         // a step
      {2, 0, 1, 1 - std::cos(0.5), std::sin(0.5)},  // a quarter circle
      {4, 0, 1, 0.5, 0.75},       // a parabola
      {5, 0, 3, 0.5562, 1.5},     // the cubic's middle point
      {3, 0, 1, 0.25, 0.25},      // no code of the list: linear
      {1, 1, 1, 0.25, 0.5},       // a flat top as long as the shape: the shape in the outer half
      {1, 1, 1, 0.75, 1},
      {1, 0, 0, 0.5, 0},          // level 0: no blow height
  };
  auto table = std::make_unique<TProfileTable>();
  for (const auto& c : cases) {
    MakeHammerBlowProfile(c.code, c.flat, c.level, *table);
    EXPECT_NEAR(HammerProfileValue(*table, c.l), c.want, 0.01) << c.code << " " << c.flat << " " << c.l;
  }
  EXPECT_EQ(NextHammerProfileCode(2), 1);
  EXPECT_EQ(NextHammerProfileCode(1), 5);
  EXPECT_EQ(NextHammerProfileCode(5), 2);
  EXPECT_EQ(NextHammerProfileCode(0), 1);
  EXPECT_EQ(NextHammerProfileCode(4), 5);
  EXPECT_EQ(NextHammerProfileCode(3), 3);
}

TEST_F(Hammer, AnExactGridOfBlowsAgainstNumpy) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, kPlate);
  THammerParams p = Field(1, 4, 0, 5, 1);
  p.lowerLimit = 0.25f;
  ComputeHammerRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  std::vector<std::string> lines;
  EXPECT_TRUE(FieldMatches(p, &lines));
  // Rows at 27.1 + 4.5 - 9 k above the scan start 27.1: 22.6, 13.6, 4.6; blows
  // from 3.3 every 9 mm: 3.3, 12.3, 21.3, 30.3.
  EXPECT_EQ(NumberAfter(lines, "blows"), 12);
  EXPECT_NEAR(CellAt(12, 14), 125, 25) << "near the centre of the blow at (12.3, 13.6)";
  EXPECT_EQ(CellAt(1, 14), 0) << "outside the plate";
}

TEST_F(Hammer, SeededRandomBlowsAgainstNumpyAndRepeated) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, kPlate);
  THammerParams p = Field(0.8f, 3, 1.5f, 7, 5);
  p.spacingX = 6;
  p.spacingY = 5;
  p.mode = kRelMax;
  ComputeHammerRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const std::string made = Get("RELAR0.TMR");
  EXPECT_TRUE(FieldMatches(p));
  // The same seed gives the same texture; another seed another one.
  Put("RELAR0.TMR", before_);
  ComputeHammerRelief(p, false);
  EXPECT_TRUE(Get("RELAR0.TMR") == made);
  Put("RELAR0.TMR", before_);
  p.seed = 8;
  ComputeHammerRelief(p, false);
  EXPECT_FALSE(Get("RELAR0.TMR") == made);
}

TEST_F(Hammer, SpacingsBelowATenthCountAsATenth) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, replaytest::Square(10.3f, 10.3f, 3));
  THammerParams p = Field(0.5f, 0.3f, 0, 3, 1);
  p.spacingX = p.spacingY = 0.1f;
  ComputeHammerRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  const std::string tenth = Get("RELAR0.TMR");
  EXPECT_FALSE(tenth == before_);
  for (const float spacing : {0.0f, 0.05f, -3.0f}) {
    Put("RELAR0.TMR", before_);
    p.spacingX = p.spacingY = spacing;
    ComputeHammerRelief(p, false);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(Get("RELAR0.TMR") == tenth) << spacing;
  }
}

TEST_F(Hammer, AroundTheContourTheInsideStaysAndBlowsPastTheReliefAreCut) {
  PutFlatRelief();
  PutRecords(kVectorStoreName, replaytest::Square(10.3f, 8.3f, 14));
  THammerParams p = Field(1, 2, 0.5f, 9, 1);
  p.spacingX = p.spacingY = 4;
  p.around = 1;
  ComputeHammerRelief(p, false);
  ASSERT_EQ(ErrorCode, 0);
  int raisedOutside = 0;
  for (int row = 0; row < replaytest::kRows; ++row)
    for (int col = 0; col < replaytest::kCols; ++col) {
      // The cells the contour's spans cover: rows whose scan line (0.1 above the
      // row) crosses it, columns from the rounded crossings.
      const bool inside = col >= 10 && col <= 24 && row >= 9 && row <= 22;
      if (inside) {
        ASSERT_EQ(CellAt(col, row), 0) << col << " " << row;
      } else if (CellAt(col, row) > 0) {
        ++raisedOutside;
      }
    }
  EXPECT_GT(raisedOutside, 300) << "blows all round the square, up to the relief's edges";
  // A plate reaching far past the relief: only its part on the relief, and the run ends.
  PutFlatRelief();
  PutRecords(kVectorStoreName, replaytest::Square(-5000.3f, -3000.3f, 10000));
  p.around = 0;
  ComputeHammerRelief(p, false);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_GT(CellAt(20, 15), 0);
}

TEST_F(Hammer, TheFloatTwinKeepsBlowsWholeAgainstNumpy) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string flat = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  Put("SRELAR0.TMR", flat);
  PutRecords(kVectorStoreName, kPlate);
  THammerParams p = Field(1, 4, 1, 6, 5);
  const TStorePaths store = LoadVectorStorePaths();
  LayHammerBlowsFloat(p, store.records, store.count, store.box, false);
  ASSERT_EQ(ErrorCode, 0);
  auto n = [](float v) { return std::to_string(v); };
  std::vector<std::string> lines;
  EXPECT_TRUE(Check({"hammerfloat", HostOf("SRELAR0.TMR"), HostOf(kVectorStoreName), n(p.level), n(p.lowerLimit),
                     n(p.radiusX), n(p.radiusY), n(p.variationX), n(p.variationY), std::to_string(p.seed),
                     n(p.spacingX), n(p.spacingY), std::to_string(p.profileCode)},
                    &lines));
  EXPECT_GT(NumberAfter(lines, "outside"), 20) << "blows over the plate's border stay whole";
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "the 16-bit relief untouched";
}

TEST_F(Hammer, AFieldOfTooManyBlowsIsRefusedAndLeavesTheRelief) {
  // Blows far wider than the relief reach it from everywhere: 180000 a row,
  // 303 rows (crossings lie above -10000).
  PutRecords(kVectorStoreName, replaytest::Square(-9000, -9000, 18000));
  THammerParams p = Field(1, 1e6f, 0, 4, 1);
  p.spacingX = p.spacingY = 0;
  ComputeHammerRelief(p, false);
  EXPECT_EQ(ErrorCode, kMsgHammerTooManyBlows);
  EXPECT_TRUE(Shows(kMsgHammerTooManyBlows)) << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(Hammer, ANewTextureThroughItsDialogEqualsItsReplay) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, kPlate);
  std::string seed;
  for (int i = 0; i < 6; ++i) seed += "key Backspace\n";
  seed += "text 5\nkey Enter\n";
  Script(ClickWorld(3.3f, 15) + ClickHammerRow(kHammerSeedRow) + seed + ClickHammerRow(kStartRow));
  ReliefOperationEntry("HAMMER", 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "HAMMER 1 0 0 10 10 1 1 5 9 9 4 5 0") << Transcript();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kPlate.size());
  ExpectReplayRemakes(ReplayHammerOperation, [&] {
    PutRecords(kVectorStoreName, list);
    return true;
  });
}

TEST_F(Hammer, TheTextureMenuStartsTheHammer) {
  PutFlatRelief();
  PutRecords(kScratchStoreName, kPlate);
  // The texture popup opens at the mouse; its fourth row is the hammer.
  MouseX = 300;
  MouseY = 300;
  const int x = DrawingArea.x2 - 20, y = 300 - kPopupLiftAboveMouse + 4 + 24 + 3 * 21 + 10;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  Script("move " + at + "\nclick " + at + " left\n" + ClickWorld(3.3f, 15) + ClickHammerRow(kStartRow));
  ChooseNewReliefOperation();
  EXPECT_EQ(LineOf(1), "HAMMER 1 0 0 10 10 1 1 0 9 9 4 5 0") << Transcript();
  EXPECT_EQ(Records(replaytest::kListName).size(), kPlate.size());
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

}  // namespace

}  // namespace hammer_texture_test

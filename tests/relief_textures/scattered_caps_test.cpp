// The scattered shapes texture: caps of a hand-made shape list against
// numpy (round, elliptic, turned, cut below their semi-axes, a negative
// second semi-axis by its magnitude, overlaps by the maximum, clipped at
// the relief's edge, skipped above its top), the placement's invariants
// for each shape kind, narrow spans without shapes, and the command through
// its dialog: the caps merged, no safety copy left, no property line, the
// shape list after the contours in the list file.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/math_constants.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/textures/scattered_caps.h"
#include "relief_textures/texture_test_support.h"

namespace scattered_caps_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// One shape of the list: centre, height, semi-axes and angle.
TRecs Shape(float x, float y, float h, float a, float b, float t) {
  return {Rec(kRecContourStart, x, y, 0), Rec(kRecLinePoint, x, y, h), Rec(18, a, b, t)};
}

class ScatteredCaps : public texturetest::TextureWindow {
 protected:
  ::testing::AssertionResult CapsMatch(int mode) const {
    return Check({"caps", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(kShapeListName), std::to_string(mode)});
  }
  static std::string ClickCapsRow(int row) {
    return ClickKindRow(ScatteredCapsKind, ScatteredCapsSteps, row, TScatteredCapsParams{});
  }
};

TEST_F(ScatteredCaps, CapsOfAShapeListAgainstNumpy) {
  const TRecs list = replaytest::Join({
      Shape(5, 5, 1, 3, 3, 0),                 // round
      Shape(15, 6, 0.8f, 4, 2, 0),             // elliptic along x
      Shape(26, 8, 0.8f, 4, 2, float(M_PI / 3)),  // turned
      Shape(6, 20, 5, 2.5f, 2.5f, 0),          // higher than a: cut to a - 0.0002
      Shape(16, 20, 0.5f, 3, -2, 0.4f),        // negative b: by its magnitude
      Shape(30, 22, 1, 3, 3, 0), Shape(32, 23, 2, 3, 2.5f, 1),  // overlapping: the maximum
      Shape(39.5f, 29.5f, 1, 2, 2, 0),         // at the corner: clipped
      Shape(10, 40, 1, 3, 3, 0),               // above the top: skipped
      Shape(20, 12, 1, 2, 0, 0),               // b 0: nothing
  });
  PutRecords(kShapeListName, list);
  for (uint8_t mode : {kRelAdd, kRelMax, kRelCopy}) {
    Put("RELAR0.TMR", before_);
    StampScatteredShapes(mode, false);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_TRUE(CapsMatch(mode)) << +mode;
    EXPECT_FALSE(Exists("ROSICH.TMR")) << "no safety copy stays behind";
  }
}

TEST_F(ScatteredCaps, ACapIsAtMostAHalfEllipsoidOfItsSemiAxes) {
  PutFlatRelief();
  const struct {
    float h, a, b;
    int top;  // the centre cell, Z units of 0.01
  } cases[] = {
      {1, 3, 3, 100},      // below both semi-axes
      {5, 3, 3, 300},      // cut to 3 - 0.0002
      {2.99995f, 3, 4, 300},  // within 0.0001 of a
      {0.5f, 3, -2, 200},  // b negative: |b| - 0.0002 whatever h
  };
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    PutRecords(kShapeListName, Shape(20, 15, c.h, c.a, c.b, 0));
    StampScatteredShapes(kRelAdd, false);
    const std::string after = Get("RELAR0.TMR");
    int16_t centre = 0;
    std::memcpy(&centre, after.data() + 128 + 2 * ((replaytest::kRows - 1 - 15) * replaytest::kCols + 20), 2);
    EXPECT_EQ(centre, c.top) << c.h << " " << c.a << " " << c.b;
  }
}

TEST_F(ScatteredCaps, PlacementKeepsEveryShapeWithinItsDraws) {
  PutRecords(kVectorStoreName, replaytest::Square(2, 2, 30));
  for (int16_t kind : {kCapsRound, kCapsElliptic, kCapsTurned}) {
    TScatteredCapsParams p;
    p.kind = kind;
    p.minHeight = 0.3f;
    p.maxHeight = 0.9f;
    p.extent = 2;
    ASSERT_TRUE(PlaceScatteredShapes(p));
    const TRecs list = Records(kShapeListName);
    ASSERT_EQ(list.size() % 3, 0u);
    ASSERT_GT(list.size(), 3u * 100) << "a 30 mm square holds many caps";
    for (size_t i = 0; i < list.size(); i += 3) {
      ASSERT_EQ(list[i].type, kRecContourStart);
      ASSERT_EQ(list[i + 1].type, kRecLinePoint);
      ASSERT_EQ(list[i + 2].type, 18);
      const float x = list[i].x, y = list[i].y, h = list[i + 1].z;
      const float a = list[i + 2].x, b = list[i + 2].y, t = list[i + 2].z;
      EXPECT_EQ(float(list[i + 1].x), x);
      EXPECT_TRUE(x >= 2 && x <= 32 && y >= 2 && y <= 32) << x << " " << y;
      EXPECT_TRUE(h >= 0.3f && h < 0.9f) << h;
      EXPECT_TRUE(a > 0.01f && a < 1) << a;
      if (kind == kCapsRound) EXPECT_EQ(b, a);
      else EXPECT_TRUE(b <= a && b > a - 0.5f) << a << " " << b;
      if (kind == kCapsTurned) EXPECT_TRUE(t >= 0 && t < 2 * M_PI) << t;
      else EXPECT_EQ(t, 0);
    }
  }
  // A span shorter than the extent gets no shape; no step, no list.
  PutRecords(kVectorStoreName, replaytest::Square(2, 2, 1.5f));
  TScatteredCapsParams p;
  p.extent = 2;
  ASSERT_TRUE(PlaceScatteredShapes(p));
  EXPECT_TRUE(Records(kShapeListName).empty());
  p.density = 0;
  EXPECT_FALSE(PlaceScatteredShapes(p));
}

TEST_F(ScatteredCaps, TheCommandMergesTheCapsAndKeepsNoLine) {
  PutRecords(kScratchStoreName, replaytest::Square(5, 5, 20));
  Script(ClickWorld(5, 20) + ClickCapsRow(14));
  GenerateScatteredShapesRelief();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_EQ(Get(kPropertyStoreName).find("#"), std::string::npos) << "no property line";
  const TRecs shapes = Records(kShapeListName);
  ASSERT_GT(shapes.size(), 30u);
  EXPECT_TRUE(CapsMatch(kRelAdd));
  const TRecs list = Records(replaytest::kListName);
  EXPECT_EQ(list.size(), 5 + shapes.size()) << "the contours, then the shapes";
  EXPECT_TRUE(Records(kVectorStoreName).empty());
}

}  // namespace

}  // namespace scattered_caps_test

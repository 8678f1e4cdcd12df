// The weave strand: its property line, the heights along the strand (start,
// transitions, the flat middle stretch), the transition curve's turning
// point, refused middles and contours shown without anything combined, and
// a new strand through its dialog equal to its replay (both sampled alike).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "relief/operations/operation_dispatch.h"
#include "relief/textures/height_paths.h"
#include "relief/textures/weave_strand_relief.h"
#include "relief_textures/texture_test_support.h"

namespace weave_strand_relief_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

// The height handed to the path builder. A strand height h becomes the z (h - 1) * kH0: height 0
// gives -5, height 1 gives 0 and height 2 gives 5.
constexpr double kH0 = 5;
// The inner point sits at 60 and not at 50, so the middle of the strand falls inside a segment and
// has no contour point of its own.
const TRecs kHundred = {Rec(kRecContourStart, 0, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecLinePoint, 100, 10)};

TWeaveStrandParams Heights(float a, float m, float e) {
  TWeaveStrandParams p;
  p.startHeight = a;
  p.middleHeight = m;
  p.endHeight = e;
  return p;
}

// contour is taken by value, so whatever the builder does to it leaves kHundred as it was for the
// next case. The path comes back on an error too, which lets the refusal test see that it stayed
// empty.
TRecs Build(TRecs contour, const TWeaveStrandParams& p, int16_t* error = nullptr) {
  TRecs path;
  const int16_t e = BuildStrandHeightPath(contour, path, p, kStrandTransitionSteps, kH0);
  if (error != nullptr) *error = e;
  return path;
}

class WeaveStrand : public texturetest::TextureWindow {
 protected:
  static std::string ClickStrandRow(int row) {
    return ClickKindRow(WeaveStrandKind, WeaveStrandSteps, row, TWeaveStrandParams{});
  }
};

TEST_F(WeaveStrand, PropertyLineReadsBackAndDefaultsWithoutIt) {
  PutRecords(kVectorStoreName, kHundred);
  TWeaveStrandParams p;
  p.profileName = "K.PLI";
  p.lowerLimit = 0.25f;
  ASSERT_TRUE(WriteWeaveStrandParams(kVectorStoreName, p));
  // The order on the line is profile, inner width, start transition and height, middle position
  // and height, end transition and height, lower limit, mode. Only the profile and the limit 0.25
  // were set above; the rest are the defaults.
  EXPECT_EQ(LineOf(1), "RWEAS1 \"K.PLI\" 5 0.5 1 0.5 2 0.5 1 0.25 1");
  // The numbers all differ from each other and from the defaults, so a field that is skipped or
  // read from its neighbour's place shows up. Object 2 has its number line but no property line.
  Put(kPropertyStoreName, "#000001\r\nRWEAS1 \"A.PLI\" 3 0.2 0 0.4 1.5 0.8 2 1 4\r\n#000002\r\n");
  TWeaveStrandParams r;
  ReadWeaveStrandParams(1, r);
  EXPECT_EQ(r.profileName, "A.PLI");
  EXPECT_EQ(r.innerWidth, 3);
  EXPECT_EQ(r.startTransition, 0.2f);
  EXPECT_EQ(r.startHeight, 0);
  EXPECT_EQ(r.middlePosition, 0.4f);
  EXPECT_EQ(r.middleHeight, 1.5f);
  EXPECT_EQ(r.endTransition, 0.8f);
  EXPECT_EQ(r.endHeight, 2);
  EXPECT_EQ(r.lowerLimit, 1);
  EXPECT_EQ(r.mode, 4);
  // r still holds the values of object 1, so this read must put the defaults back and not merely
  // leave r alone.
  ReadWeaveStrandParams(2, r);
  EXPECT_EQ(r.innerWidth, 5);
  EXPECT_EQ(r.middleHeight, 2);
  EXPECT_EQ(r.mode, 1);
}

TEST_F(WeaveStrand, HeightsAlongTheStrand) {
  // A 100 mm strand, middle 0.5, inner width 5: the flat stretch 47.5..52.5.
  const struct {
    float a, m, e;
  } cases[] = {{1, 1, 1}, {1, 0, 1}, {1, 2, 1}, {0, 2, 1.5f}, {2, 0.5f, 0}};
  for (const auto& c : cases) {
    int16_t error = -1;
    const TRecs path = Build(kHundred, Heights(c.a, c.m, c.e), &error);
    ASSERT_EQ(error, 0);
    const double zA = (c.a - 1) * kH0, zM = (c.m - 1) * kH0, zE = (c.e - 1) * kH0;
    ASSERT_GE(path.size(), 2u * kStrandTransitionSteps);
    EXPECT_EQ(path[0].type, kRecAltContourStart);
    EXPECT_NEAR(path[0].z, zA, 1e-5);
    EXPECT_NEAR(path[1].z, zA, 1e-5);
    EXPECT_NEAR(path.back().z, zE, 1e-3 * kH0) << c.a << c.m << c.e;
    EXPECT_EQ(float(path.back().x), 100.0f);
    int middle = 0;
    for (const TVectorRecord& r : path) {
      EXPECT_EQ(float(r.y), 10.0f);
      if (r.x >= 47.5f && r.x <= 52.5f) {
        ++middle;
        EXPECT_NEAR(r.z, zM, 1e-3 * kH0) << "x " << r.x;
      }
      // The transitions stay between their end heights.
      const double lo = std::min({zA, zM, zE}), hi = std::max({zA, zM, zE});
      EXPECT_GE(float(r.z), lo - 1e-4);
      EXPECT_LE(float(r.z), hi + 1e-4);
    }
    // Without this count the height check of the flat stretch would pass on a path that has no
    // record there.
    EXPECT_GE(middle, 2);
  }
}

TEST_F(WeaveStrand, TheStartTransitionMovesTheCurvesTurn) {
  // From 0 to 1 over 10 mm: with transition 0 the inner points sit at 0
  // (the curve leaves at once), with 1 at the end (it arrives at once).
  const double early[4] = {0, 0, 0, 10}, late[4] = {0, 10, 10, 10}, y[4] = {0, 0, 1, 1};
  auto a = std::make_unique<TProfileTable>(), b = std::make_unique<TProfileTable>();
  // The two curves are each other's half turn about (5, 0.5), so at a quarter of the way one lies
  // above half height and the other below it.
  BuildTransitionCurveTable(early, y, kStrandTransitionSteps, *a);
  BuildTransitionCurveTable(late, y, kStrandTransitionSteps, *b);
  // The length is the run along x: a curve that also climbs by 1 would itself be at least 10.05
  // long.
  EXPECT_NEAR(a->length, 10, 1e-4);
  const double quarter = ProfileHeightAt(*a, 2.5f), lateQuarter = ProfileHeightAt(*b, 2.5f);
  EXPECT_GT(quarter, 0.5);
  EXPECT_LT(lateQuarter, 0.5);
  EXPECT_NEAR(ProfileHeightAt(*a, 9.99f), 1, 0.01);
  EXPECT_NEAR(ProfileHeightAt(*b, 0), 0, 1e-4);
}

TEST_F(WeaveStrand, RefusedMiddlesAndContours) {
  const TRecs two = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 50, 0), Rec(kRecContourStart, 0, 5),
                     Rec(kRecLinePoint, 50, 5)};
  // early and late are copied before wide gets its width, so each case breaks one thing only.
  TWeaveStrandParams wide = Heights(1, 2, 1), early = wide, late = wide;
  // On the 100 mm contour the flat stretch would take 0..100 and leave no room for a transition.
  // With the middle at 0 it would be -2.5..2.5, with the middle at 1 97.5..102.5, each running
  // past an end.
  wide.innerWidth = 100;
  early.middlePosition = 0;
  late.middlePosition = 1;
  const struct {
    const char* what;
    TRecs contour;
    TWeaveStrandParams p;
    int16_t error;
  } cases[] = {
      {"as wide as the contour", kHundred, wide, kHeightPathMiddleOutside},
      {"middle at 0", kHundred, early, kHeightPathMiddleOutside},
      {"middle at 1", kHundred, late, kHeightPathMiddleOutside},
      {"two contours", two, Heights(1, 2, 1), kHeightPathBadContours},
      {"one record", {Rec(kRecContourStart, 0, 0)}, Heights(1, 2, 1), kHeightPathTooFewRecords},
  };
  for (const auto& c : cases) {
    int16_t error = 0;
    const TRecs path = Build(c.contour, c.p, &error);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(path.empty()) << c.what;
  }
  // Through the computation: shown, nothing combined, no copy.
  PutRecords(kVectorStoreName, two);
  // The key is scripted before the call, because the refusal shows its message during the
  // computation.
  Script("key Enter\n");
  TWeaveStrandParams p = Heights(1, 2, 1);
  p.profileName = Project("LIN.PLI");
  EXPECT_FALSE(ComputeWeaveStrandRelief(p, kStrandTransitionSteps, false));
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
  EXPECT_TRUE(Shows(HeightPathErrorMessage(kHeightPathBadContours))) << Transcript();
}

TEST_F(WeaveStrand, ANewStrandEqualsItsReplay) {
  // This also sets before_, the relief the replay check starts from and compares with.
  PutFlatRelief();
  // The strand is 35 mm long, so its middle lies at x 20.5 and its flat stretch at 18..23. The
  // click at (20, 15) falls on the line.
  const TRecs line = {Rec(kRecContourStart, 3, 15), Rec(kRecLinePoint, 38, 15)};
  PutRecords(kScratchStoreName, line);
  Script(ClickWorld(20, 15) + ClickStrandRow(kStrandProfileRow) + EditorOk() + ClickStrandRow(17));
  ReliefOperationEntry("RWEAS1", 1, 0);
  EXPECT_EQ(LineOf(1), "RWEAS1 \"LINE0001.PLI\" 5 0.5 1 0.5 2 0.5 1 0 1") << Transcript();
  // The reliefs are compared byte for byte, so the replay has to arrive at the same cells from the
  // property line and the stored contour alone.
  ExpectReplayRemakes(ReplayWeaveStrandOperation, [] { return CopyListObjectToStore(0); });
}

}  // namespace

}  // namespace weave_strand_relief_test

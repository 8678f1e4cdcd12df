// The guide-curve surface: its property line, the resolution codes, the
// even resampling of the guides (a coarse relief limits the sections),
// the split of the profile at its apex, the band between two parallel
// guides against numpy (plain, with variable height, with a base height,
// with a Z profile), a Z profile that misses part of the band, hostile
// objects and profiles, and the replay (inactive: nothing; otherwise the
// computation from the stored object).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_surface.h"
#include "relief/operations/guide_profile_editor.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"

namespace guide_curve_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// The guides run parallel to x at y 10 and y 20, from x 5 to 35, so the band is 30 long and 10
// wide. The expected heights below rest on that width and on the middle at y 15.
constexpr float kX0 = 5, kX1 = 35, kY1 = 10, kY2 = 20;
const TRecs kGuide1 = {Rec(kRecContourStart, kX0, kY1), Rec(kRecLinePoint, kX1, kY1)};
const TRecs kGuide2 = {Rec(kRecContourStart, kX0, kY2), Rec(kRecLinePoint, kX1, kY2)};

// Builds a profile from its apex height and its two end heights; the end heights default to 0. The
// width is not set here, and the cases below count on 6, as in 5 x 10 / 6.
TGuideProfileValues Ridge(float hs, float hl = 0, float hr = 0) {
  TGuideProfileValues v{};
  v.apexHeight = hs;
  v.leftHeight = hl;
  v.rightHeight = hr;
  return v;
}

TGuidePolyline Line(std::initializer_list<TGuidePoint> points) { return TGuidePolyline(points); }

// Each test starts from an all-zero relief, so a cell above 0 can only come from the surface. The
// bytes of that relief are kept in before_, both to put it back between runs and to prove that a
// cancelled or inactive run left it alone.
class GuideSurface : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    before_ = Get("RELAR0.TMR");
  }
  // The profile of the values as the editor writes it, in the project folder.
  std::string Profile(const std::string& bare, const TGuideProfileValues& v) {
    const std::string name = ProjectFolder() + bare;
    EXPECT_TRUE(WriteGuideProfileFile(v, name));
    return name;
  }
  // Puts the flat relief back and clears the global ErrorCode first, so several computations in
  // one test do not build on each other. It works on the two fixed guides only; tests with other
  // guides repeat these steps themselves.
  void Compute(const TGuideSurfaceParams& p, const TRecs& zProfile = {}) {
    Put("RELAR0.TMR", before_);
    ErrorCode = 0;
    ComputeGuideCurveSurface(kGuide1, kGuide2, zProfile, p, false);
  }
  std::string before_;
};

TEST_F(GuideSurface, PropertyLineWithThreeDecimalsAndItsDefaults) {
  PutRecords(kVectorStoreName, kGuide1);
  TGuideSurfaceParams p;
  p.resolution = 2;
  p.targetHeight = 5;
  p.baseHeight = 0.25f;
  p.variableHeight = 0;
  p.mode = 133;
  p.profileName = "LEITK0001.PLI";
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  // The integer fields are written with three decimals like the floats, and the name stands in
  // quotes at the end.
  EXPECT_EQ(LineOf(1), "LEITKU 2.000 5.000 0.250 0.000 133.000 \"LEITK0001.PLI\"");
  TGuideSurfaceParams back;
  ReadGuideSurfaceParams(1, back);
  // Exact comparison is fine here: 5 and 0.25 have exact binary forms and survive three decimals
  // unchanged.
  EXPECT_EQ(back.resolution, 2);
  EXPECT_EQ(back.targetHeight, 5.0f);
  EXPECT_EQ(back.baseHeight, 0.25f);
  EXPECT_EQ(back.variableHeight, 0);
  EXPECT_EQ(back.mode, 133);
  EXPECT_EQ(back.profileName, "LEITK0001.PLI");
  TGuideSurfaceParams none;
  ReadGuideSurfaceParams(9, none);
  EXPECT_EQ(none.resolution, 0);
  EXPECT_EQ(none.targetHeight, 0.0f);
  EXPECT_EQ(none.baseHeight, 0.0f);
  EXPECT_EQ(none.variableHeight, 1);
  EXPECT_EQ(none.mode, 1);
  EXPECT_EQ(none.profileName, "");
}

// The six named codes form a ring, -2, -1, 0, 1, 2, 4 and back to -2. A code without a name shows
// its number and steps to 0. The larger codes here stand for the section count itself, so 5 gives
// 5 and 2500 gives 2500, but 32767 is held at 32000; -7 falls back to 400.
TEST(GuideResolution, CodesNamesCountsAndTheRowsOrder) {
  const struct {
    int code;
    const char* name;
    int sections;
    int next;
  } cases[] = {
      {-2, "sehr grob", 50, -1}, {-1, "grob", 100, 0},  {0, "Standard", 200, 1}, {1, "besser", 400, 2},
      {2, "fein", 800, 4},       {4, "sehr fein", 1600, -2}, {-3, "-3", 25, 0},  {3, "3", 1200, 0},
      {-7, "-7", 400, 0},        {5, "5", 5, 0},         {2500, "2500", 2500, 0}, {32767, "32767", 32000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolutionName(c.code), c.name) << c.code;
    EXPECT_EQ(GuideStepCountFromResolution(c.code), c.sections) << c.code;
    EXPECT_EQ(NextGuideResolution(c.code), c.next) << c.code;
  }
}

TEST(GuideResampling, EvenStepsAlongTheLengthAndTheLastPoint) {
  // A bent line of length 10: 0 to (6, 0) to (6, 4), z rising 0 to 10.
  const TGuidePolyline bent = Line({{0, 0, 0}, {6, 0, 6}, {6, 4, 10}});
  // Length is measured in the plan: 6 + 4 = 10. The rise in z is left out; with it the two pieces
  // would come to about 14.1.
  EXPECT_DOUBLE_EQ(MeasurePolylineLength(bent), 10);
  const TGuidePolyline s = ResamplePolylineEvenly(bent, 2.5, 0);
  ASSERT_EQ(s.size(), 5u);
  // The corner at (6, 0) is not a sample of its own. The fourth sample lies at length 7.5, which
  // is 1.5 past the corner, giving (6, 1.5) and z 6 + 1.5 = 7.5.
  const double want[5][3] = {{0, 0, 0}, {2.5, 0, 2.5}, {5, 0, 5}, {6, 1.5, 7.5}, {6, 4, 10}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(s[i].x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(s[i].y, want[i][1], 1e-9) << i;
    EXPECT_NEAR(s[i].z, want[i][2], 1e-9) << i;
  }
  // A step that leaves the end more than half a step away adds it; less does not.
  EXPECT_EQ(ResamplePolylineEvenly(bent, 3.5, 0).size(), 4u) << "0 3.5 7 and the end 3 beyond";
  EXPECT_EQ(ResamplePolylineEvenly(bent, 3, 0).size(), 4u) << "0 3 6 9; the end 1 beyond stays out";
  EXPECT_EQ(ResamplePolylineEvenly(bent, 4, 0).size(), 3u) << "0 4 8; the end half a step beyond stays out";
  // A step of 0 can make no progress, so only the start point comes back instead of an endless
  // loop.
  EXPECT_EQ(ResamplePolylineEvenly(bent, 0, 0).size(), 1u);
  // The third argument caps the number of samples. Without it this step would ask for ten billion
  // points; the 0 in the calls above sets no cap.
  EXPECT_EQ(ResamplePolylineEvenly(bent, 1e-9, 7).size(), 7u) << "the limit holds";
}

TEST(GuideResampling, ACoarseReliefLimitsTheSectionsAndBothGuidesTakeTheSameCount) {
  const TGuidePolyline long1 = Line({{0, 0, 0}, {100, 0, 0}});
  const TGuidePolyline long2 = Line({{0, 10, 0}, {100, 10, 0}});
  // This guide is 40 long against 100 for the first, so equal counts must give unequal steps: 40 /
  // 50 = 0.8 and 40 / 200 = 0.2.
  const TGuidePolyline short2 = Line({{20, 10, 0}, {60, 10, 0}});
  const struct {
    TGuidePolyline g2;
    int resolution;
    double cell;
    size_t samples;
    double step1, step2;
    const char* why;
  } cases[] = {
      {long2, 2, 1, 51, 2, 2, "fein on a 1 mm relief: 50 sections 2 mm apart, not 800"},
      {long2, -2, 0.2, 51, 2, 2, "sehr grob on a fine relief: its 50"},
      {short2, 2, 1, 51, 2, 0.8, "a shorter guide takes the longer one's count"},
      {short2, 0, 0.01, 201, 0.5, 0.2, "Standard: 200 for both"},
  };
  // The sample count is the section count plus one, as both ends are sampled. In the first case
  // 800 sections on a length of 100 would be 0.125 apart, far finer than the cell of 1, so the
  // count drops to 50. In the second the 50 sections are already coarser than the cell of 0.2
  // demands, and the count stands.
  for (const auto& c : cases) {
    TGuidePolyline s1, s2;
    BuildGuideCrossSections(long1, c.g2, c.resolution, c.cell, s1, s2);
    ASSERT_EQ(s1.size(), c.samples) << c.why;
    ASSERT_EQ(s2.size(), c.samples) << c.why;
    EXPECT_NEAR(s1[1].x - s1[0].x, c.step1, 1e-9) << c.why;
    EXPECT_NEAR(s2[1].x - s2[0].x, c.step2, 1e-9) << c.why;
  }
}

TEST(GuideProfileSplit, AtTheApexMarkOrByLength) {
  std::vector<TVectorRecord> left, right;
  // The record of type 16 at (3, 5) marks the apex. It ends the left part and also starts the
  // right one, whose x values are reduced by 3: (3, 5) becomes (0, 5) and (6, 0) becomes (3, 0).
  SplitGuideProfileAtApex({Rec(11, 0, 0), Rec(10, 1, 2), Rec(16, 3, 5), Rec(10, 6, 0)}, left, right);
  ASSERT_EQ(left.size(), 3u);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(left.back().x, 3.0f);
  EXPECT_EQ(right[0].x, 0.0f) << "shifted to start at 0";
  EXPECT_EQ(right[0].y, 5.0f) << "both parts hold the apex";
  EXPECT_EQ(right[1].x, 3.0f);
  // Without a mark: a flat line of x extent 4 is split where its length reaches 4, at its end.
  SplitGuideProfileAtApex({Rec(11, 0, 1), Rec(10, 2, 1), Rec(10, 4, 1)}, left, right);
  EXPECT_EQ(left.size(), 3u);
  // Only the apex itself is left for the right part, so callers must cope with a part of a single
  // point.
  ASSERT_EQ(right.size(), 1u);
  // A tent of x extent 6 and length 10: split at length 6, inside its second segment.
  SplitGuideProfileAtApex({Rec(11, 0, 0), Rec(10, 3, 4), Rec(10, 6, 0)}, left, right);
  // Both segments are 5 long, so length 6 lies 1 into the second, a fifth of the way: x = 3 + 0.6
  // = 3.6 and y = 4 - 0.8 = 3.2. The right part then ends at 6 - 3.6 = 2.4.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left.back().type, kRecBezierEnd) << "an interpolated apex";
  EXPECT_NEAR(left.back().x, 3.6, 1e-5);
  EXPECT_NEAR(left.back().y, 3.2, 1e-5);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_NEAR(right[1].x, 2.4, 1e-5);
  // The vectors still hold the tent's parts, so this also shows that an empty profile clears the
  // outputs rather than leaving old points in them.
  SplitGuideProfileAtApex({}, left, right);
  EXPECT_TRUE(left.empty() && right.empty());
}

TEST(GuideZProfile, TheFirstSegmentCrossedGivesItsHeight) {
  const TGuidePolyline z = Line({{0, 15, 2}, {10, 15, 4}, {10, 30, 4}, {20, 15, 8}});
  TGuidePoint m;
  // The section at x 5 meets the first piece halfway, so the height is 2 + (4 - 2) / 2 = 3. The z
  // values of the section's own ends play no part.
  ASSERT_TRUE(FindZProfileCrossing({5, 10, 0}, {5, 20, 0}, z, m));
  EXPECT_NEAR(m.y, 15, 1e-9);
  EXPECT_NEAR(m.z, 3, 1e-9);
  EXPECT_FALSE(FindZProfileCrossing({25, 10, 0}, {25, 20, 0}, z, m)) << "past its end";
  double s = 0, t = 0;
  EXPECT_FALSE(IntersectSegments2D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, s, t)) << "parallel";
}

TEST_F(GuideSurface, TheBandMatchesNumpy) {
  const std::string ridge = Profile("RIDGE.PLI", Ridge(5));
  const std::string stepped = Profile("STEP.PLI", Ridge(3, 1, 2));
  // A line along y 13, off the middle of the band, at a constant height of 2. It covers the whole
  // x range of the guides, so each section crosses it.
  const TRecs zLine = {Rec(kRecContourStart, 0, 13), Rec(kRec3DPoint, 0, 13, 2), Rec(kRec3DPoint, 40, 13, 2)};
  // Besides the inputs, each case names what the checker must assume: m is the factor on the
  // profile's heights, and zy and zz are the y and the height of the Z profile. The factor
  // 1.6666667 is band width 10 over profile width 6. With a Z profile the factor stays 1 although
  // variable height is on.
  const struct {
    std::string profile;
    int16_t variable;
    float base;
    TRecs z;
    const char* m;
    const char *zy, *zz;
    const char* why;
  } cases[] = {
      {ridge, 0, 0, {}, "1", "none", "0", "a ridge of 5 along the middle"},
      {ridge, 1, 0, {}, "1.6666667", "none", "0", "variable height: 5 x 10 / 6"},
      {stepped, 0, 0.5f, {}, "1", "none", "0", "end heights and a base height"},
      {ridge, 1, 0, zLine, "1", "13", "2", "the apex follows a Z profile at 2 mm, unscaled"},
  };
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    TGuideSurfaceParams p;
    p.profileName = c.profile;
    p.variableHeight = c.variable;
    p.baseHeight = c.base;
    p.mode = kRelCopy;
    p.resolution = -2;
    Compute(p, c.z);
    ASSERT_EQ(ErrorCode, 0) << c.why << Transcript();
    const std::string out = "OUT" + std::to_string(i++) + ".TMR";
    // The next case overwrites RELAR0.TMR, so each result is copied to a file of its own before
    // the checker runs.
    Put(out, Get("RELAR0.TMR"));
    // The cases are strung together with "--" between them, so a single checker run covers them
    // all. Within a case the order of the arguments is fixed by what the script expects.
    if (!args.empty()) args.push_back("--");
    for (const std::string& a : {HostOf(out), std::to_string(kX0), std::to_string(kX1), std::to_string(kY1),
                                 std::to_string(kY2), HostOf("PROJECT/" + c.profile.substr(BareNameStart(c.profile))),
                                 std::string(c.m), std::string(c.zy),
                                 std::string(c.zz), std::to_string(c.base)})
      args.push_back(a);
  }
  EXPECT_TRUE(replaytest::CheckerPasses("check_guide_surface.py", args));
}

TEST_F(GuideSurface, AZProfileThatMissesAStripTakesTheWholeProfileThereAndATargetHeightScales) {
  TGuideSurfaceParams p;
  p.profileName = Profile("RIDGE.PLI", Ridge(5));
  p.mode = kRelCopy;
  p.variableHeight = 1;
  // The Z profile covers x 0 .. 20 only: from there the ridge lies in the middle, unscaled.
  Compute(p, {Rec(kRecContourStart, 0, 13), Rec(kRec3DPoint, 0, 13, 2), Rec(kRec3DPoint, 20, 13, 2)});
  ASSERT_EQ(ErrorCode, 0);
  // The apex row through the quads' corners is taken 0.05 lower, where the
  // Z profile's ramp from guide 1 (2 mm over 3 mm) is 0.033 lower.
  EXPECT_NEAR(CellAt(10, 13), 697, 1) << "the apex over the Z profile: 2 + 5";
  // Cells count hundredths of a millimetre, so 500 is the ridge's 5 mm. Variable height would give
  // 833 here; a Z profile switches it off even in the sections it misses.
  EXPECT_NEAR(CellAt(30, 15), 500, 1) << "beyond it the plain profile, m = 1";
  // Shows that the apex really went back to the middle: had it stayed over y 13, this cell would
  // be near 500 or higher.
  EXPECT_LT(CellAt(30, 13), 400);
  // A target height scales the band so that its highest cell reaches it.
  Compute(p);
  // Taken from the run without a target height, as the reference for the scaled run below.
  const double top = CellAt(20, 15), side = CellAt(20, 12);
  EXPECT_NEAR(top, 833, 1) << "variable height: 5 x 10 / 6";
  p.targetHeight = 2;
  Compute(p);
  EXPECT_NEAR(CellAt(20, 15), 200, 1);
  // The whole band shrinks by one factor, about 200 / 833 = 0.24, so the shape is kept and not
  // just cut off at 2 mm.
  EXPECT_NEAR(CellAt(20, 12), side * 200 / top, 1);
  EXPECT_EQ(CellAt(2, 15), 0) << "outside the band";
}

// A guide drawn as an arc record (centre (20, 0), from (5, 15) clockwise
// to (35, 15), 21.2 mm high in its middle) gives the band the same guide
// gives as line points along the arc; taken as points the arc record's
// radius and angles would pull the band down to (21.2, 2.4).
TEST_F(GuideSurface, AGuideOfArcsIsFollowedAlongTheArc) {
  // Nothing below mentions this object by name, so whatever it does comes from its construction
  // and lifetime. Keep it alive until both computations are done.
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  TGuideSurfaceParams p;
  p.profileName = Profile("RIDGE.PLI", Ridge(5));
  p.mode = kRelCopy;
  // The distance from the centre (20, 0) to (5, 15), the root of 15² + 15².
  const double r = 15 * std::sqrt(2.0);
  const TRecs line1 = {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 35, 5)};
  // The arc record holds radius, start angle and sweep, but no centre. The centre follows from the
  // point before it: going back from (5, 15) by the radius at 135 degrees gives (20, 0). The sweep
  // of -90 degrees ends at (35, 15), where the line point follows.
  const TRecs arc = {Rec(kRecContourStart, 5, 15), Rec(kRecArc, float(r), float(0.75 * M_PI), float(-0.5 * M_PI)),
                     Rec(kRecLinePoint, 35, 15)};
  TRecs points = {Rec(kRecContourStart, 5, 15)};
  // Ninety steps of one degree, clockwise from 135 to 45 degrees; the last one lands on (35, 15).
  for (int k = 1; k <= 90; ++k) {
    const double a = 0.75 * M_PI - 0.5 * M_PI * k / 90;
    points.push_back(Rec(kRecLinePoint, float(20 + r * std::cos(a)), float(r * std::sin(a))));
  }
  std::string reliefs[2];
  int i = 0;
  for (const TRecs& guide2 : {points, arc}) {
    Put("RELAR0.TMR", before_);
    ErrorCode = 0;
    ComputeGuideCurveSurface(line1, guide2, {}, p, false);
    ASSERT_EQ(ErrorCode, 0);
    // y 18 lies above the straight line between the arc's ends at y 15, so this cell is filled
    // only if the guide follows the curve. The arc's top is at y 21.2, which keeps y 23 outside.
    EXPECT_GT(CellAt(20, 18), 0) << "inside the band under the arc's top";
    EXPECT_EQ(CellAt(20, 23), 0) << "above the arc";
    reliefs[i++] = Get("RELAR0.TMR");
  }
  ASSERT_EQ(reliefs[0].size(), reliefs[1].size());
  int apart = 0;
  // Compares 16-bit cells from byte 128 onward; the bytes before that are not looked at. The copy
  // through memcpy avoids reading an int16_t from a char buffer at an unsuitable address or type.
  for (size_t at = 128; at + 1 < reliefs[0].size(); at += 2) {
    int16_t a = 0, b = 0;
    std::memcpy(&a, reliefs[0].data() + at, 2);
    std::memcpy(&b, reliefs[1].data() + at, 2);
    if (std::abs(a - b) > 25) ++apart;
  }
  EXPECT_EQ(apart, 0) << "cells where the arc and its points differ by more than 0.25 mm";
}

TEST_F(GuideSurface, EscStopsTheComputationWithTheReliefAsItWas) {
  TGuideSurfaceParams p;
  p.profileName = Profile("RIDGE.PLI", Ridge(5));
  p.mode = kRelCopy;
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");  // yes, abort
  // The key is queued before the call because the computation does not return to the test until it
  // has ended. The scripted Enter then answers the question whether to abort.
  PushKeyCode(27);
  ErrorCode = 0;
  // The last argument is true here, unlike in Compute, and the cancel must show in both the return
  // value and ErrorCode.
  EXPECT_FALSE(ComputeGuideCurveSurface(kGuide1, kGuide2, {}, p, true));
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(GuideSurface, HostileObjectsAndProfilesComputeNothingWrong) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Objects as the list may hold them: split, then computed.
  const TRecs sep = {Rec(kRecLinePoint, 1, 1, -10001)};
  // A separator is a line point with z -10001. It is not thrown away but becomes the first record
  // of the part it opens, so a guide of two records counts 3 as the second part, and a marker
  // without a curve still leaves a part of size 1.
  const struct {
    TRecs object;
    size_t sizes[3];
    const char* why;
  } objects[] = {
      {replaytest::Join({kGuide1, sep, kGuide2}), {2, 3, 0}, "two guides"},
      {replaytest::Join({kGuide1, sep, sep, sep}), {2, 1, 1}, "markers without curves"},
      {replaytest::Join({kGuide1, kGuide2}), {4, 0, 0}, "the separator missing: one guide"},
      {replaytest::Join({kGuide1, sep, kGuide2, sep, kGuide1, sep, kGuide2}), {2, 3, 3}, "a fourth part is dropped"},
      {{Rec(kRecContourStart, nan, inf), Rec(kRecLinePoint, nan, 1), Rec(kRecLinePoint, -10001, 1, -10001),
        Rec(kRecContourStart, 3, 4, nan)},
       {2, 2, 0}, "not-a-number points and a start inside a guide"},
      {{}, {0, 0, 0}, "nothing"},
  };
  TGuideSurfaceParams p;
  p.profileName = Profile("RIDGE.PLI", Ridge(5));
  p.mode = kRelCopy;
  p.resolution = -3;  // 25 sections: what matters is that nothing goes wrong
  for (const auto& o : objects) {
    std::vector<TVectorRecord> parts[3];
    SplitGuideSurfaceObject(o.object, parts);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(parts[k].size(), o.sizes[k]) << o.why << " part " << k;
    for (int k = 1; k < 3; ++k)
      if (!parts[k].empty()) {
        // In the object the separator is a line point, so the split has to turn it into a contour
        // start; otherwise the later parts would begin without one.
        EXPECT_EQ(parts[k][0].type, kRecContourStart) << o.why;
      }
    Put("RELAR0.TMR", before_);
    ErrorCode = 0;
    ComputeGuideCurveSurface(parts[0], parts[1], parts[2], p, false);
    // An object that yields no usable guides is no error: the computation has to end quietly.
    EXPECT_EQ(ErrorCode, 0) << o.why;
  }
  // Profiles: lying parameter records, not-a-number points, a single point, no file.
  Put("PROJECT/LIE.PLI", PointBytes({{135, 7, 3}, {136, nan, 6}, {137, inf, -inf}, {11, 0, 0}, {10, nan, 3},
                                     {16, 3, 1e30f}, {10, 6, 0}}));
  // A single point has no segment and no width, which tests any division by the profile's extent.
  Put("PROJECT/ONE.PLI", PointBytes({{11, 0, 5}}));
  // The last two names were never written, so they stand for a file that does not exist, one of
  // them with a foreign extension.
  for (const char* bare : {"LIE.PLI", "ONE.PLI", "MISSING.PLI", "X.XYZ"}) {
    p.profileName = ProjectFolder() + bare;
    Compute(p);
    EXPECT_EQ(ErrorCode, 0) << bare;
    // The profile may hold a height of 1e30, far beyond what an int16_t cell can take. A
    // conversion that wraps would tend to show up as negative cells, which is what this scan looks
    // for.
    for (int y = 0; y < replaytest::kRows; ++y)
      for (int x = 0; x < replaytest::kCols; ++x) ASSERT_GE(CellAt(x, y), 0) << bare << " " << x << " " << y;
  }
  // Of seven records the three parameter records and the point with a NaN x go. The point with
  // height 1e30 stays, because it is finite.
  EXPECT_EQ(LoadGuideProfilePoints(ProjectFolder() + "LIE.PLI").size(), 3u) << "parameters and NaN points dropped";
}

TEST_F(GuideSurface, TheReplayComputesTheStoredObjectAndAnInactiveOneNothing) {
  Profile("RIDGE.PLI", Ridge(5));
  std::vector<TVectorRecord> parts[3] = {kGuide1, kGuide2, {}};
  TRecs object = JoinGuideSurfaceObject(parts);
  PutRecords(kVectorStoreName, object);
  TGuideSurfaceParams p;
  p.profileName = "RIDGE.PLI";  // as stored: without the project folder
  p.mode = kRelCopy;
  p.resolution = -2;
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  // Read back after the parameters are written, since the records now carry the operation number
  // that links them to their property line. The replay is called with that number alone.
  object = Records(kVectorStoreName);
  ASSERT_FALSE(object.empty());
  const int32_t n = OperationNumberOfRecord(object[0]);
  ASSERT_GT(n, 0);
  // The computation as the replay must repeat it.
  p.profileName = ProjectFolder() + "RIDGE.PLI";
  Compute(p);
  const std::string computed = Get("RELAR0.TMR");
  // Without this check the comparison below would also pass if neither run had done anything.
  ASSERT_NE(computed, before_);
  Put("RELAR0.TMR", before_);
  PutRecords(kVectorStoreName, object);
  ErrorCode = 0;
  ReplayGuideCurveSurface(n);
  EXPECT_EQ(ErrorCode, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print the whole binary relief.
  EXPECT_TRUE(Get("RELAR0.TMR") == computed) << "the replay equals the computation";
  // Inactive: nothing, however the copy stands.
  Put("RELAR0.TMR", before_);
  p.profileName = "RIDGE.PLI";
  p.mode = kRelCopy | kRelInactive;
  PutRecords(kVectorStoreName, object);
  // The records already carry number n, so this has to replace line n and not add another;
  // otherwise the replay of n would still find the active mode.
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  ReplayGuideCurveSurface(n);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  // The kind row reaches both.
  const TReliefKind* kind = FindReliefKind(-959);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->entry, &GenerateGuideCurveSurface);
  EXPECT_EQ(kind->replay, &ReplayGuideCurveSurface);
}

// A click on row (1-based) of the dialog as it lays itself out.
std::string ClickGuideRow(int row) {
  TGeneratorRun run;
  run.editing = true;
  TPopupList list;
  // The list is built and laid out by the dialog's own code, so clicks follow its size and
  // position. Only the row numbers in the tests depend on the order of the rows.
  BuildGuideSurfacePopup(run, TGuideSurfaceParams{}, list);
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  // Rows are 21 high, the same value as passed to the layout, and start 28 below the top; the 10
  // aims at a row's middle. Row 3 gives top + 28 + 42 + 10 = top + 80.
  const std::string at = std::to_string(layout.left + 40) + " " + std::to_string(layout.top + 4 + 24 + (row - 1) * 21 + 10);
  return "move " + at + "\nclick " + at + " left\n";
}

TEST_F(GuideSurface, AnEditRewritesTheLineOnlyAndOkNeedsAProfile) {
  // These follow the row order of BuildGuideSurfacePopup and have to change with it.
  constexpr int kVariableRow = 3, kOkRow = 13;
  Profile("RIDGE.PLI", Ridge(5));
  std::vector<TVectorRecord> parts[3] = {kGuide1, kGuide2, {}};
  PutRecords(kVectorStoreName, JoinGuideSurfaceObject(parts));
  TGuideSurfaceParams p;
  p.profileName = "GONE.PLI";
  p.mode = kRelCopy;
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  const TRecs object = Records(kVectorStoreName);
  // The list gets its own copy of the object, so the test can tell at the end whether the edit
  // touched it.
  PutRecords(replaytest::kListName, object);
  const std::string line = LineOf(1);
  // OK without a profile that loads: message 2693 and the dialog again; Esc cancels.
  PutRecords(kVectorStoreName, object);
  // Enter closes the message and Esc leaves the dialog that comes back. The script has to supply
  // both, in this order.
  Script(ClickGuideRow(kOkRow) + "key Enter\n" + "key Esc\n");
  GenerateGuideCurveSurface(0);
  EXPECT_TRUE(Shows(kMsgNoProfileChosen)) << Transcript();
  EXPECT_EQ(LineOf(1), line);
  EXPECT_TRUE(Records(kVectorStoreName).empty()) << "the store ends empty";
  // With its profile: variable height off, OK rewrites the line; the list's object stays as it was.
  p.profileName = "RIDGE.PLI";
  // The cancelled edit emptied the store. The object has to be there again before the parameters
  // are written, as its number decides which line they go to.
  PutRecords(kVectorStoreName, object);
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  PutRecords(kVectorStoreName, object);
  Script(ClickGuideRow(kVariableRow) + ClickGuideRow(kOkRow));
  GenerateGuideCurveSurface(0);
  // The fourth number is variable height, switched off by the click on row 3.
  EXPECT_EQ(LineOf(1), "LEITKU 0.000 0.000 0.000 0.000 0.000 \"RIDGE.PLI\"");
  EXPECT_TRUE(Get(replaytest::kListName) == replaytest::RecordBytes(object));
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "an edit computes nothing";
}

TEST_F(GuideSurface, ANewOperationPicksItsGuidesAndACancelHandsThemBack) {
  constexpr int kOkRow = 13;
  const TRecs drawing = replaytest::Join({kGuide1, kGuide2});
  PutRecords(kScratchStoreName, drawing);
  int16_t sx = 0, sy = 0;
  // The point (20, 0) lies clear of both guides; the right click there declines the Z profile.
  WorldToScreen(20, 0, sx, sy);
  const std::string right = "move " + std::to_string(sx) + " " + std::to_string(sy) + "\nclick " +
                            std::to_string(sx) + " " + std::to_string(sy) + " right\n";
  // Guide 1, guide 2, no Z profile; OK without a profile: message 2693; Esc cancels.
  Script(ClickWorld(20, kY1) + ClickWorld(20, kY2) + right + ClickGuideRow(kOkRow) + "key Enter\nkey Esc\n");
  GenerateGuideCurveSurface(1);
  EXPECT_TRUE(Shows(kMsgNoProfileChosen)) << Transcript();
  const TRecs back = Records(kScratchStoreName);
  // Has to stop the test on a mismatch, as the lines below index into the records. Records 0 and 2
  // are the starts of the two guides, so their y values also show that the order was kept.
  ASSERT_EQ(back.size(), drawing.size()) << "both guides back in the drawing selection";
  EXPECT_EQ(back[0].y, kY1);
  EXPECT_EQ(back[2].y, kY2);
  EXPECT_TRUE(Records(replaytest::kListName).empty());
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  // A cancelled new operation must not leave a property line behind that no object refers to.
  EXPECT_EQ(Get(kPropertyStoreName).find("LEITKU"), std::string::npos);
}

TEST_F(GuideSurface, AReplayWithoutItsProfileNamesTheFile) {
  std::vector<TVectorRecord> parts[3] = {kGuide1, kGuide2, {}};
  PutRecords(kVectorStoreName, JoinGuideSurfaceObject(parts));
  TGuideSurfaceParams p;
  p.profileName = "GONE.PLI";
  p.mode = kRelCopy;
  ASSERT_TRUE(WriteGuideSurfaceParams(kVectorStoreName, p));
  const TRecs object = Records(kVectorStoreName);
  // The replay reports the missing file in a message that waits for a key, so the Enter is
  // scripted before the call.
  Script("key Enter\n");
  ReplayGuideCurveSurface(OperationNumberOfRecord(object[0]));
  EXPECT_NE(Transcript().find("GONE.PLI"), std::string::npos) << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

}  // namespace

}  // namespace guide_curve_surface_test

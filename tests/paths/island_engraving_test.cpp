// Island engraving: profile steps (a tiny step counts 0.0001, the last
// pair repeats, a short profile gives zeros), island groups (a contour with
// two holes is one group, the outer contour first), contours at one depth,
// and the modes run on a square: mode 0 engraves by distance, mode 2 with
// an outer part writes its outer paths (they no longer end in error 104),
// mode 3 collects bands, and a group too narrow for its first band's depth
// keeps that band in both profile modes.
#include "relief/operations/island_engraving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths_test_support.h"

namespace island_engraving_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Rect;
using pathstest::Join;
using TRecords = std::vector<TVectorRecord>;

TEST(ProfileSteps, StepsOfTheProfileRecords) {
  const TRecords p = {Rec(11, 0, 0), Rec(10, 0.00005f, 1), Rec(10, 1, 2), Rec(10, 3, 2.5f)};
  const struct {
    int32_t n;
    float dx, x, y;
  } cases[] = {
      {1, 0.0001f, 0.00005f, 1},  // a step of 0.00005 counts 0.0001
      {2, 0.99995f, 1, 2},
      {3, 2, 3, 2.5f},
      {7, 2, 3, 2.5f},            // past the end the last pair repeats
  };
  for (const auto& c : cases) {
    const TProfileStep s = ReadProfileStepOf(p, c.n);
    EXPECT_NEAR(s.dx, c.dx, 1e-6) << c.n;
    EXPECT_FLOAT_EQ(float(s.x), c.x) << c.n;
    EXPECT_FLOAT_EQ(float(s.y), c.y) << c.n;
  }
  const TProfileStep none = ReadProfileStepOf({Rec(11, 0, 0)}, 1);
  EXPECT_EQ(none.dx, 0);
  EXPECT_EQ(float(none.x), 0);
  EXPECT_EQ(float(none.y), 0);
}

TEST(IslandGroups, AContourWithTwoHolesIsOneGroupOuterFirst) {
  const TRecords r = Join({Rect(2, 2, 4, 4), Rect(0, 0, 20, 10), Rect(12, 2, 14, 4), Rect(30, 0, 40, 10)});
  std::vector<TIslandContourRange> ranges;
  const auto groups = PickEngravingGroups(r, ranges);
  ASSERT_EQ(ranges.size(), 4u);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::vector<int32_t>{1, 0, 2})) << "the outer contour, then its holes";
  EXPECT_EQ(groups[1], (std::vector<int32_t>{3}));
  EXPECT_TRUE(TestStartInsideGroup(r, ranges[1], ranges[0]));
  EXPECT_FALSE(TestStartInsideGroup(r, ranges[1], ranges[3]));
  // A start on the level of a vertex: the line moves up 0.0002 and the
  // count starts again.
  const TRecords diamond = {Rec(11, 10, 0), Rec(10, 20, 5), Rec(10, 10, 10), Rec(10, 0, 5), Rec(10, 10, 0),
                            Rec(11, 5, 5),  Rec(10, 6, 5),  Rec(11, 25, 5),  Rec(10, 26, 5)};
  const auto rv = ListContourRanges(diamond);
  ASSERT_EQ(rv.size(), 3u);
  EXPECT_TRUE(TestStartInsideGroup(diamond, rv[0], rv[1]));
  EXPECT_FALSE(TestStartInsideGroup(diamond, rv[0], rv[2]));
  std::vector<TIslandContourRange> none;
  EXPECT_TRUE(PickEngravingGroups({Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 1)}, none).empty());
}

// How many 3D points of a result lie deeper than z.
int PointsDeeperThan(const TRecords& out, float z) {
  int n = 0;
  for (const TVectorRecord& r : out) n += r.type == kRec3DPoint && r.z > z;
  return n;
}

class IslandEngraving : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    LayoutArea = {{1, -10, -10}, {5, 40, 40}};
    WriteVectors("GROUP.TMP", Rect(0, 0, 20, 20));
    WriteVectors("OUT.TMP", {});
    GetParamBlock(kCompensationBlock, &s_, sizeof s_);
    s_.engravingSpacing = 0.5f;
    s_.engravingWidth = 3;
    s_.sideFlag = 0;
  }
  TRecords Run(int mode) {
    s_.engravingMode = mode;
    RunEngravingMode("GROUP.TMP", "OUT.TMP", s_, std::cos(30 * float(M_PI) / 180));
    return ReadVectors("OUT.TMP");
  }
  TCompensationSettings s_{};
};

TEST_F(IslandEngraving, ContoursAtOneDepthStartOnTheSurface) {
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 0), Rec(10, 1, 1)});
  AppendContoursAtDepth("SRC.TMP", "OUT.TMP", 0.7f);
  const TRecords out = ReadVectors("OUT.TMP");
  ASSERT_EQ(out.size(), 4u) << "start, its point at depth, two points (the repeat left out)";
  EXPECT_EQ(+out[0].type, kRecContourStart);
  EXPECT_EQ(float(out[0].z), 0);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(+out[i].type, kRec3DPoint);
    EXPECT_FLOAT_EQ(float(out[i].z), 0.7f);
  }
  EXPECT_EQ(float(out[1].x), 0);
}

TEST_F(IslandEngraving, Mode0EngravesTheGroupByDistance) {
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 2, 1)});
  const TRecords out = Run(0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_GT(PointsDeeperThan(out, 0.5f), 10);
}

TEST_F(IslandEngraving, Mode2WithAnOuterPartWritesItsOuterPaths) {
  // Outside from x = -1 (depth 0.2) to the contour, then inward.
  WriteVectors("VekAR12.TMP", {Rec(11, -1.5f, 0), Rec(10, -1, 0.2f), Rec(10, -0.5f, 0.4f), Rec(10, 0.5f, 0.6f),
                               Rec(10, 1, 0.8f), Rec(10, 1.5f, 1)});
  const TRecords out = Run(2);
  EXPECT_EQ(ErrorCode, 0);
  int outside = 0, inside = 0;
  for (const TVectorRecord& r : out) {
    if (r.type != kRec3DPoint) continue;
    if (r.x < -0.2f || r.x > 20.2f || r.y < -0.2f || r.y > 20.2f) ++outside;
    else if (r.x > 0.2f && r.x < 19.8f && r.y > 0.2f && r.y < 19.8f) ++inside;
  }
  EXPECT_GT(outside, 3) << "the outer paths are written";
  EXPECT_GT(inside, 3);
}

TEST_F(IslandEngraving, Mode3CollectsBandsInward) {
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 0.5f, 0.3f), Rec(10, 1, 0.5f), Rec(10, 1.5f, 0.6f)});
  const TRecords out = Run(3);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_GT(PointsDeeperThan(out, 0.1f), 3);
}

TEST_F(IslandEngraving, Mode2WithoutAnOuterPartStartsWithARoundBandInside) {
  // The first step at x = 0.5 (not below -0.0001): no outer paths; the
  // first step is a band of width 0.5 reaching depth 0.3.
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 0.5f, 0.3f), Rec(10, 1, 0.5f), Rec(10, 1.5f, 0.6f)});
  const TRecords out = Run(2);
  EXPECT_EQ(ErrorCode, 0);
  int band = 0;
  for (const TVectorRecord& r : out) {
    if (r.type != kRec3DPoint) continue;
    EXPECT_TRUE(r.x > -0.01f && r.x < 20.01f && r.y > -0.01f && r.y < 20.01f) << r.x << "," << r.y;
    const float d = std::min({r.x, r.y, 20 - r.x, 20 - r.y});
    if (d <= 0.51f && r.z <= 0.301f) ++band;
  }
  EXPECT_GT(band, 3);
}

// A group narrower than twice the first step: its first band never reaches
// the step's depth (the offset meets itself in the middle), yet that band is
// all the engraving the group gets, and both profile modes write it.
TEST_F(IslandEngraving, ANarrowGroupKeepsItsFirstBand) {
  WriteVectors("GROUP.TMP", Rect(0, 0, 20, 0.6f));
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 0.5f, 0.3f), Rec(10, 1, 0.5f), Rec(10, 1.5f, 0.6f)});
  for (const int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    WriteVectors("OUT.TMP", {});
    const TRecords out = Run(mode);
    EXPECT_EQ(ErrorCode, 0);
    float lowX = 100, highX = -100;
    for (const TVectorRecord& r : out) {
      if (r.type != kRec3DPoint || !(r.z > 0.02f)) continue;
      EXPECT_TRUE(r.x > -0.01f && r.x < 20.01f && r.y > -0.01f && r.y < 0.61f) << r.x << "," << r.y;
      EXPECT_LT(r.z, 0.3f) << "the band stops short of its depth";
      lowX = std::min(lowX, float(r.x));
      highX = std::max(highX, float(r.x));
    }
    EXPECT_LT(lowX, 1.0f) << "the strip is engraved along its length";
    EXPECT_GT(highX, 19.0f);
  }
}

TEST_F(IslandEngraving, Mode3EngravesARoundsFirstStepWiderThanTheWidth) {
  s_.engravingWidth = 0.5f;
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 1, 0.5f), Rec(10, 2, 0.8f)});
  const TRecords out = Run(3);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_GT(PointsDeeperThan(out, 0.1f), 3);
}

TEST_F(IslandEngraving, PathsLeavingTheContoursEndTheEngravingWith104) {
  // Mode 3 on two squares and a clockwise square between them: the
  // clockwise one's offsets run outwards, first inside the group's extent
  // (their bands are collected), then beyond it (messages 3240 and 3241).
  WriteVectors("GROUP.TMP", Join({Rect(0, 0, 20, 20), Rect(30, 0, 50, 20),
                                  {Rec(11, 23, 8), Rec(10, 23, 12), Rec(10, 27, 12), Rec(10, 27, 8), Rec(10, 23, 8)}}));
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 0.5f, 0.2f), Rec(10, 1, 0.3f), Rec(10, 1.5f, 0.4f)});
  s_.engravingWidth = 1.5f;
  TRecords out = Run(3);
  EXPECT_EQ(ErrorCode, 0) << "104 becomes 100, the normal end";
  bool told = false;
  // The transcript holds the box's text as shown (umlauts converted), so the
  // part of message 3240 after its umlaut is looked for.
  const std::string shown = GetMessageLine(3240);
  const std::string tail = shown.substr(shown.find("den "));
  for (const std::string& line : TranscriptLines()) told |= line.find(tail) != std::string::npos;
  EXPECT_TRUE(told);
  // The bands collected before are written: every engraved point lies in
  // the group's extent, no deeper than the profile, and within the width of
  // a drawn contour at the profile's depth for its distance (within a
  // sampling step of the steepest part).
  const double edges[12][4] = {{0, 0, 20, 0},   {20, 0, 20, 20},  {20, 20, 0, 20},  {0, 20, 0, 0},
                               {30, 0, 50, 0},  {50, 0, 50, 20},  {50, 20, 30, 20}, {30, 20, 30, 0},
                               {23, 8, 23, 12}, {23, 12, 27, 12}, {27, 12, 27, 8},  {27, 8, 23, 8}};
  const auto profile = [](double d) {
    const double x[4] = {0, 0.5, 1, 1.5}, z[4] = {0, 0.2, 0.3, 0.4};
    for (int i = 1; i < 4; ++i)
      if (d <= x[i]) return z[i - 1] + (z[i] - z[i - 1]) * (d - x[i - 1]) / (x[i] - x[i - 1]);
    return 0.4;
  };
  int engraved = 0, leftSquare = 0, rightSquare = 0, aroundIsland = 0;
  for (const TVectorRecord& r : out) {
    if (r.type != kRec3DPoint || !(r.z > 0.001f)) continue;
    ++engraved;
    const double x = r.x, y = r.y, z = r.z;
    EXPECT_TRUE(x >= -0.01 && x <= 50.01 && y >= -0.01 && y <= 20.01) << x << "," << y;
    double d = 1e9;
    for (const auto& e : edges) {
      const double dx = e[2] - e[0], dy = e[3] - e[1];
      const double t = std::clamp(((x - e[0]) * dx + (y - e[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      d = std::min(d, std::hypot(x - e[0] - t * dx, y - e[1] - t * dy));
    }
    EXPECT_LE(z, 0.4 + 1e-4) << x << "," << y;
    // Within the width of a drawn contour: the first round's band.
    if (d < 1.45) {
      EXPECT_NEAR(z, profile(d), 0.4 * s_.engravingSpacing / 4 + 0.01) << x << "," << y << " at " << d;
    }
    if (x < 20.01) ++leftSquare;
    else if (x > 29.99) ++rightSquare;
    else ++aroundIsland;
  }
  EXPECT_GT(engraved, 20) << "the bands collected before are written";
  EXPECT_GT(leftSquare, 5);
  EXPECT_GT(rightSquare, 5);
  // Side 1 turns the inner offsets of the square outwards: its first band
  // already leaves the extent.
  s_.sideFlag = 1;
  WriteVectors("GROUP.TMP", Rect(0, 0, 20, 20));
  // Mode 2: the two-line box, 104 kept, nothing written.
  WriteVectors("OUT.TMP", {});
  WriteVectors("VekAR12.TMP", {Rec(11, 0, 0), Rec(10, 0.5f, 0.3f), Rec(10, 1, 0.5f)});
  CodePageConversion = 1;  // the box's text in the system's code page, as in the program
  out = Run(2);
  CodePageConversion = 0;
  EXPECT_TRUE(out.empty());
  const auto lines = TranscriptLines();
  ASSERT_FALSE(lines.empty());
  bool box = false;
  // Both lines as the user reads them, the umlaut included.
  for (const std::string& line : lines)
    box |= line.find("Fehler in den Daten.") != std::string::npos &&
           line.find("Überprüfen Sie das Ergebnis!") != std::string::npos;
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_TRUE(box) << all;
}

}  // namespace

}  // namespace island_engraving_test

// The several-radii body: depths against the rule computed here, the binary
// search against the scan, the load with its ball offset, and the axis the
// unit shares with the radius unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "projection/projection_services.h"
#include "projection/several_radii_body.h"
#include "projection/surface_units.h"
#include "tests/projection/projection_test_support.h"
#include "ui/help_texts.h"

namespace several_radii_body_test {

namespace {

using projectiontest::ProjectionFolderTest;
using projectiontest::TRec;
using TPoints = std::vector<TVectorRecord>;

TPoints Profile(std::initializer_list<std::pair<float, float>> xr) {
  TPoints out;
  for (const auto& [x, r] : xr) out.push_back({out.empty() ? kRecContourStart : kRecLinePoint, x, r, 0});
  return out;
}

// The rule as written: the scan, the interpolation and the two senses.
double RuleRadius(const TPoints& p, double s) {
  const int n = int(p.size());
  if (n < 2) return 0;
  int j = 1;
  while (j < n - 1 && !(p[size_t(j)].x >= s)) ++j;
  const TVectorRecord &P = p[size_t(j - 1)], &Q = p[size_t(j)];
  if (s > Q.x) return 0;
  const double d = std::max(s - P.x, 0.0001), e = std::max(double(Q.x) - P.x, d);
  return P.y + d * (double(Q.y) - P.y) / e;
}
double RuleDepth(const TPoints& p, bool alongX, bool trough, float axis, double x, double y) {
  double rMax = 0;
  for (const TVectorRecord& q : p) rMax = std::max(rMax, double(q.y));
  const double r = RuleRadius(p, alongX ? x : y);
  const double b = (alongX ? y : x) - axis;
  const double bulge = std::fabs(b) < r ? std::sqrt(r * r - b * b) : 0;
  return trough ? bulge : (std::fabs(b) < r ? rMax - bulge : rMax);
}

TSeveralRadiiBody Body(const TPoints& p, bool alongX, bool trough, float axis) {
  TSeveralRadiiBody b;
  b.points = p.data();
  b.count = int32_t(p.size());
  b.alongX = alongX;
  b.trough = trough;
  b.axisPosition = axis;
  MeasureSeveralRadiiProfile(b);
  return b;
}

struct TDepthCase {
  const char* what;
  TPoints profile;
  bool alongX, trough;
  double x, y;
  double want;  // by hand; the rule computed above must agree
};

TEST(SeveralRadiiBody, DepthsFollowTheRule) {
  const TPoints equal = Profile({{10, 5}, {50, 5}});
  const TPoints cone = Profile({{0, 2}, {20, 6}, {40, 4}});
  const TPoints step = Profile({{0, 2}, {10, 2}, {10, 6}, {20, 6}});
  const TPoints one = Profile({{10, 3}});
  const TPoints none;
  const std::vector<TDepthCase> cases = {
      {"channel: on the axis", equal, true, true, 30, 20, 5},
      {"channel: 3 off the axis", equal, true, true, 30, 23, 4},
      {"channel: 3 off the other side", equal, true, true, 30, 17, 4},
      {"channel: beyond its radius", equal, true, true, 30, 26, 0},
      {"channel: beyond the second point", equal, true, true, 50.5, 20, 0},
      {"channel: before the first point takes its radius", equal, true, true, 0, 20, 5},
      {"ridge: on the axis", equal, true, false, 30, 20, 0},
      {"ridge: 3 off the axis", equal, true, false, 30, 23, 1},
      {"ridge: beyond its radius", equal, true, false, 30, 26, 5},
      {"ridge: beyond the second point", equal, true, false, 60, 20, 5},
      {"trough past the last point", cone, true, true, 41, 20, 0},
      {"raised past the last point: Rmax", cone, true, false, 41, 20, 6},
      {"trough on the axis: r(s)", cone, true, true, 10, 20, 4},
      {"raised on the axis: Rmax - r(s)", cone, true, false, 30, 20, 1},
      {"axis along Y: s is y, b is x", cone, false, true, 20, 10, 4},
      {"axis along Y, 2 across", cone, false, true, 22, 10, std::sqrt(12.0)},
      {"step: below it the small radius", step, true, true, 9.5, 20, 2},
      {"step: above it the large one", step, true, true, 10.5, 20, 6},
      {"one point: no trough", one, true, true, 10, 20, 0},
      {"one point: raised stays at Rmax", one, true, false, 10, 20, 3},
      {"empty: no trough", none, true, true, 10, 20, 0},
      {"empty: no raised body", none, true, false, 10, 20, 0},
  };
  for (const TDepthCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TSeveralRadiiBody b = Body(c.profile, c.alongX, c.trough, 20);
    const double rule = RuleDepth(c.profile, c.alongX, c.trough, 20, c.x, c.y);
    EXPECT_NEAR(rule, c.want, 1e-3) << "the hand value";
    EXPECT_NEAR(SeveralRadiiDepthAt(b, c.x, c.y), rule, 1e-4);
  }
}

// The step is sharp: within a hair of the x of the two points the radius
// jumps from one to the other.
TEST(SeveralRadiiBody, TwoPointsAtOneXMakeAStep) {
  const TPoints step = Profile({{0, 2}, {10, 2}, {10, 6}, {20, 6}});
  const TSeveralRadiiBody b = Body(step, true, true, 0);
  EXPECT_NEAR(RadiusAlongAxis(b, 9.999), 2, 1e-6);
  EXPECT_NEAR(RadiusAlongAxis(b, 10.001), 6, 1e-6);
  for (double s : {9.999, 10.0, 10.001}) EXPECT_NEAR(RadiusAlongAxis(b, s), RuleRadius(step, s), 1e-9) << s;
}

// 10^4 seeded profiles whose x never falls (with repeated x among them):
// the binary search finds the segment the scan finds, at the points, between
// them and outside them.
TEST(SeveralRadiiBody, BinarySearchEqualsTheScanOnRisingProfiles) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> lengths(2, 60);
  std::uniform_real_distribution<float> gaps(0.0f, 5.0f), radii(0.0f, 30.0f);
  std::bernoulli_distribution repeat(0.15);
  int compared = 0;
  for (int k = 0; k < 10000; ++k) {
    TPoints p;
    float x = std::uniform_real_distribution<float>(-100, 100)(random);
    const int n = lengths(random);
    for (int i = 0; i < n; ++i) {
      if (i > 0 && !repeat(random)) x += gaps(random);
      p.push_back({kRecLinePoint, x, radii(random), 0});
    }
    TSeveralRadiiBody searched = Body(p, true, true, 0);
    ASSERT_TRUE(searched.rising);
    TSeveralRadiiBody scanned = searched;
    scanned.rising = false;
    std::vector<double> positions = {double(p.front().x) - 1, double(p.back().x) + 1};
    for (const TVectorRecord& q : p) {
      positions.push_back(q.x);
      positions.push_back(std::nextafter(q.x, -1e9f));
    }
    for (int i = 0; i < 8; ++i)
      positions.push_back(std::uniform_real_distribution<double>(p.front().x - 2, p.back().x + 2)(random));
    for (double s : positions) {
      ASSERT_EQ(FindRadiusSegmentBySearch(p.data(), n, s), FindRadiusSegmentByScan(p.data(), n, s)) << k << " " << s;
      ASSERT_EQ(RadiusAlongAxis(searched, s), RadiusAlongAxis(scanned, s)) << k << " " << s;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000 * 6);
}

TEST(SeveralRadiiBody, AFallingXIsFoundAndTheScanServesIt) {
  const TPoints back = Profile({{0, 2}, {20, 6}, {10, 4}, {30, 3}});
  const TSeveralRadiiBody b = Body(back, true, true, 0);
  EXPECT_FALSE(b.rising);
  EXPECT_FLOAT_EQ(b.rMax, 6);
  EXPECT_FLOAT_EQ(b.rMin, 2);
  for (double s : {-1.0, 5.0, 15.0, 25.0, 31.0}) EXPECT_NEAR(RadiusAlongAxis(b, s), RuleRadius(back, s), 1e-9) << s;
}

// --- the load and the unit ------------------------------------------------------------------

class SeveralRadiiLoad : public ProjectionFolderTest {};

TEST_F(SeveralRadiiLoad, TheLoadChecksTheRiseOnceAndLeavesOutPointsThatAreNoNumbers) {
  TProjectionParams p = Params();
  p.RadiusAxis = 1;
  p.RadiusAxisPosition = 40;
  p.SeveralRadiiTrough = 1;
  Write(kProjectionProfileName, {{11, 0, 5, 0}, {10, NAN, 9, 0}, {10, 10, 8, 0}, {10, 20, INFINITY, 0}, {10, 30, 5, 0}});
  TSeveralRadiiBody b;
  LoadSeveralRadiiBody(kProjectionProfileName, p, false, b);
  EXPECT_EQ(b.count, 3);
  EXPECT_TRUE(b.rising);
  EXPECT_FLOAT_EQ(b.rMax, 8);
  EXPECT_TRUE(b.alongX);
  EXPECT_TRUE(b.trough);
  EXPECT_FLOAT_EQ(b.axisPosition, 40);
  EXPECT_NEAR(SeveralRadiiDepthAt(b, 10, 40), 8, 1e-5);

  Write(kProjectionProfileName, {{11, 0, 5, 0}, {10, 30, 8, 0}, {10, 10, 5, 0}});
  LoadSeveralRadiiBody(kProjectionProfileName, p, false, b);
  EXPECT_FALSE(b.rising);

  std::filesystem::remove(screen_->Dir() / kProjectionProfileName);
  LoadSeveralRadiiBody(kProjectionProfileName, p, false, b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.rMax, 0);
  EXPECT_EQ(SeveralRadiiDepthAt(b, 10, 40), 0);
  p.SeveralRadiiTrough = 0;
  LoadSeveralRadiiBody(kProjectionProfileName, p, false, b);
  EXPECT_EQ(SeveralRadiiDepthAt(b, 10, 40), 0) << "an empty profile stands no body";
}

// Mode 'H' offsets the curve by the ball radius: a trough's radii shrink by
// it, and where the ball is wider than the trough they become 0; a raised
// body's grow by it.
TEST_F(SeveralRadiiLoad, TheBallOffsetShrinksATroughToNothingWhereTheBallIsWider) {
  TProjectionParams p = Params();
  p.BallRadius = 3;
  p.SeveralRadiiTrough = 1;
  // A narrow neck of radius 2 between radii of 10.
  Write(kProjectionProfileName, {{11, 0, 10, 0}, {10, 40, 10, 0}, {10, 40, 2, 0}, {10, 60, 2, 0},
                                 {10, 60, 10, 0}, {10, 100, 10, 0}});
  TSeveralRadiiBody b;
  LoadSeveralRadiiBody(kProjectionProfileName, p, true, b);
  ASSERT_GE(b.count, 2);
  for (int32_t i = 0; i < b.count; ++i) EXPECT_GE(b.points[i].y, 0) << i;
  EXPECT_NEAR(RadiusAlongAxis(b, 50), 0, 1e-4) << "the ball is wider than the neck";
  EXPECT_NEAR(RadiusAlongAxis(b, 20), 7, 1e-3) << "10 less the ball";
  EXPECT_NEAR(b.rMax, 7, 1e-3);
  EXPECT_EQ(SeveralRadiiDepthAt(b, 50, p.RadiusAxisPosition), 0);

  p.SeveralRadiiTrough = 0;
  LoadSeveralRadiiBody(kProjectionProfileName, p, true, b);
  EXPECT_NEAR(RadiusAlongAxis(b, 20), 13, 1e-3) << "10 and the ball";
  EXPECT_NEAR(b.rMax, 13, 1e-3);
}

// The axis and its position are the radius unit's bytes: a swap in one unit
// is the other's swap too.
TEST_F(SeveralRadiiLoad, TheAxisIsSharedWithTheRadiusUnit) {
  TProjectionParams p = Params();
  Write(kProjectionProfileName, {{11, 10, 5, 0}, {10, 60, 5, 0}});
  p.RadiusAxis = 1;
  p.SeveralRadiiTrough = 1;
  p.RadiusHeight = 5;
  EXPECT_STREQ(SeveralRadiiKeyPicture(p), "ProjBPolyRXV");
  EXPECT_STREQ(RadiusKeyPicture(p), "ProjBRadXV");
  ASSERT_TRUE(SeveralRadiiSurfaceUnit.command(p, 8721));
  EXPECT_STREQ(SeveralRadiiKeyPicture(p), "ProjBPolyRYV");
  EXPECT_STREQ(RadiusKeyPicture(p), "ProjBRadYV") << "the radius unit's axis followed";
  ASSERT_TRUE(RadiusSurfaceUnit.command(p, 8721));
  EXPECT_STREQ(SeveralRadiiKeyPicture(p), "ProjBPolyRXV") << "and back";
  ASSERT_TRUE(SeveralRadiiSurfaceUnit.command(p, 8727));
  EXPECT_STREQ(SeveralRadiiKeyPicture(p), "ProjBPolyRXE");
  EXPECT_STREQ(RadiusKeyPicture(p), "ProjBRadXV") << "trough and raised are this unit's own";
}

// F9 on the unit says what its profile is: X the place along the axis, Y
// the radius there, no body beyond the last point; and what the trough
// switch and the shared axis do.
TEST_F(SeveralRadiiLoad, TheUnitsHelpTopicSaysWhatItsProfileIs) {
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT",
                             std::filesystem::path(screen_->Dir()) / "TORVHILF.TXT",
                             std::filesystem::copy_options::overwrite_existing);
  std::string head, text;
  std::vector<std::string> lines;
  const std::string kept = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  EXPECT_TRUE(ReadHelpTopic(9939, head, lines));
  ProgramFolderName = kept;
  for (const std::string& line : lines) text += line + " ";
  for (const char* words : {"\"Profil laden\"", "Y der Radius", "hinter dem letzten", "\"Mulde\"", "\"Achslage\"",
                            "\"Radius/Zylinder\""})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

}  // namespace

}  // namespace several_radii_body_test

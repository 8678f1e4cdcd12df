// The profile, two-profile and elliptic dome surfaces against their rules,
// computed here independently.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "projection/profile_surfaces.h"
#include "projection/projection_services.h"
#include "support/contour_checker.h"
#include "tests/projection/projection_test_support.h"

namespace profile_surfaces_test {

namespace {

// Builds a curve from (x, height) pairs in the order given, without sorting them.
// MeasureProfileCurve has to come after the last point, because the tests read c.top, the greatest
// height, from its result.
TProfileCurve Curve(std::vector<std::pair<float, float>> xy) {
  TProfileCurve c;
  for (const auto& [x, y] : xy) c.points.push_back(TVectorRecord{kRecLinePoint, x, y, 0});
  MeasureProfileCurve(c);
  return c;
}

// The first corner holds the smaller coordinates and the second the larger ones; the tests pass
// them in that order.
TExtentsPair Area(float x1, float y1, float x2, float y2) { return {{1, x1, y1}, {5, x2, y2}}; }

TEST(ProfileDepth, EdgeCasesOfTheProfileRule) {
  // Heights 2, 6, 4 at x 10, 20, 40: top 6.
  const TProfileCurve c = Curve({{10, 2}, {20, 6}, {40, 4}});
  // The depth is the top less the height interpolated at a. At 15 the height is halfway between 2
  // and 6, so 6 - 4 = 2; at 30 it is 5, which gives 1.
  struct TCase {
    double a;
    float want;
    const char* what;
  } cases[] = {
      {10, 4, "on the first point"},
      {5, 4, "before the first point: its depth"},
      {15, 2, "inside the first segment"},
      {20, 0, "on the highest point"},
      {30, 1, "inside the second segment"},
      {40, 2, "on the last point"},
      {40.5, 0, "beyond the last point: 0, not the last depth"},
  };
  for (const TCase& k : cases) EXPECT_NEAR(EvaluateProfileDepth(c, c.top, k.a), k.want, 1e-3) << k.what;
}

TEST(ProfileDepth, RepeatedXNeedsNoDivisionByZeroAndFirstTopIsDepthZero) {
  const TProfileCurve c = Curve({{0, 5}, {10, 3}, {10, 1}, {20, 1}});
  EXPECT_NEAR(EvaluateProfileDepth(c, c.top, 0), 0, 1e-3) << "the highest point is the first";
  // Probes just before, on and just after the doubled x, where the segment has no width. The
  // heights 3 and 1 there mean depths 2 and 4 under the top of 5, so a sound result stays between
  // 0 and 4.
  for (double a : {9.99, 10.0, 10.00001, 15.0}) {
    const float d = EvaluateProfileDepth(c, c.top, a);
    EXPECT_TRUE(std::isfinite(d)) << a;
    EXPECT_GE(d, 0) << a;
    EXPECT_LE(d, 4.0001) << a;
  }
  EXPECT_EQ(EvaluateProfileDepth(Curve({{3, 3}}), 3, 3), 0) << "one point is no surface";
}

// Compares the two segment searches with each other, not with a known answer. The fixed seed gives
// the generator the same sequence on each run, so a failing profile number can be found again.
TEST(ProfileDepth, BinarySearchEqualsTheScanOnRandomProfiles) {
  std::mt19937 random(132);
  std::uniform_int_distribution<int> sizes(2, 60);
  std::uniform_real_distribution<float> gap(0, 3), height(-20, 20);
  std::uniform_int_distribution<int> repeat(0, 5);
  for (int n = 0; n < 10000; ++n) {
    std::vector<TVectorRecord> p;
    float x = height(random);
    const int size = sizes(random);
    for (int i = 0; i < size; ++i) {
      p.push_back(TVectorRecord{kRecLinePoint, x, height(random), 0});
      // One time in six x stays put, so the next point shares it. Such ties are where two searches
      // could most easily choose different segments.
      if (repeat(random) != 0) x += gap(random);  // now and then two points at one x
    }
    // The index of the last point, which is also the number of segments. Profiles have at least
    // two points, so it is 1 or more.
    const int32_t count = int32_t(p.size()) - 1;
    for (int q = 0; q < 8; ++q) {
      std::uniform_real_distribution<double> at(double(p.front().x) - 2, double(x) + 2);
      // The first query lands exactly on a point's x, which a random position would hardly hit.
      // The others range from 2 before the first point to at least 2 beyond the last, so both ends
      // are covered too.
      const double a = q == 0 ? double(p[size_t(count / 2)].x) : at(random);
      ASSERT_EQ(FindProfileSegmentBySearch(p.data(), count, a), FindProfileSegmentByScan(p.data(), count, a))
          << "profile " << n << " at " << a;
    }
  }
}

TEST(PolylineSurface, AxisAndDomainBox) {
  TPolylineSurface s;
  s.x = Curve({{0, 0}, {100, 10}});
  s.top = s.x.top;
  // The checks below show 0.2 as a total widening, 0.1 on either side: x = -0.09 still has a depth
  // and x = -0.11 has none.
  s.box = WidenedDomain(Area(0, 0, 100, 80), 0.2f);
  s.alongX = true;  // swept along X: the profile runs along Y
  // With alongX set the profile is read at y. Height 3 at y = 30 under the top of 10 gives 7, and
  // moving x from 50 to 99 changes nothing.
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 50, 30), 7, 1e-4);
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 99, 30), 7, 1e-4);
  s.alongX = false;
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 30, 50), 7, 1e-4);
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 100.09, 50), 0, 1e-4) << "inside the margin, beyond the last point";
  EXPECT_EQ(PolylineSurfaceDepthAt(s, -0.11, 50), 0) << "outside the widened area";
  // The first point has height 0, so its depth is the full 10. This tells a position inside the
  // margin from one outside, where the result is 0.
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, -0.09, 50), 10, 1e-4) << "inside the margin: the first point's depth";
}

TEST(TwoPolylineSurface, Combinations) {
  TPolylineSurface s;
  s.two = true;
  s.box = WidenedDomain(Area(0, 0, 100, 100), 0.1f);
  s.x = Curve({{0, 10}, {100, 10}});  // flat at the top: depth 0 everywhere
  s.y = Curve({{0, 10}, {100, 0}});
  // Both profiles are measured from one shared top, which must be set by hand after the curves. It
  // stays right further down as long as the higher of the two curves still reaches 10.
  s.top = std::max(s.x.top, s.y.top);
  s.combination = kProfilesOr;
  // At y = 40 the Y profile is 6 high and so 4 deep, while X has depth 0. OR takes the larger
  // depth, AND the smaller.
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 30, 40), 4, 1e-4) << "OR with a flat profile: the other one";
  s.combination = kProfilesAnd;
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 30, 40), 0, 1e-4) << "AND with a flat profile: flat";
  s.combination = kProfilesAdd;
  s.x = Curve({{0, 10}, {50, 0}, {100, 10}});
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 0, 0), 0, 1e-4) << "ADD is 0 only where both reach the top";
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 50, 0), 10, 1e-4);
  // X is at its lowest point, 10 deep, and Y is halfway down, 5 deep, which adds up to 15. The
  // shading range below is the sum of both greatest depths, 10 + 10.
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 50, 50), 15, 1e-4);
  EXPECT_NEAR(PolylineShadingRange(s), 20, 1e-4);
  // A lower profile is measured from the other's top: never 0 under OR.
  s.x = Curve({{0, 4}, {100, 4}});
  s.y = Curve({{0, 10}, {100, 10}});
  s.top = 10;
  s.combination = kProfilesOr;
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 20, 20), 6, 1e-4);
  // Beyond the last x of one profile its depth is 0: AND is 0 there.
  s.x = Curve({{0, 4}, {50, 4}});
  s.combination = kProfilesAnd;
  EXPECT_NEAR(PolylineSurfaceDepthAt(s, 60, 20), 0, 1e-4);
}

// The preview's rows: one profile swept along X has one depth per row,
// swept along Y the depth of each column; two profiles are computed at
// every second column, each value standing for its pixel and the next
// (an odd row keeps its last pixel).
TEST(PolylineShading, RowsByAxisAndTwoProfilesInPairs) {
  TPolylineSurface s;
  s.x = Curve({{0, 0}, {40, 30}, {100, 10}});
  s.top = s.x.top;
  s.box = WidenedDomain(Area(0, 0, 100, 100), 1);
  const double x0 = 3, dx = 0.7, y = 21;
  // An odd count, so pixel 100 has no partner and must still get its own value.
  const int n = 101;
  std::vector<float> depths;
  s.alongX = true;
  PolylineShadingRowDepths(s, y, x0, dx, n, depths);
  ASSERT_EQ(depths.size(), size_t(n));
  for (int k = 0; k < n; ++k) EXPECT_FLOAT_EQ(depths[size_t(k)], EvaluateProfileDepth(s.x, s.top, y)) << k;
  s.alongX = false;
  // The vector from the previous call is reused, so the row function has to replace its contents
  // rather than append to them.
  PolylineShadingRowDepths(s, y, x0, dx, n, depths);
  for (int k = 0; k < n; ++k) EXPECT_FLOAT_EQ(depths[size_t(k)], EvaluateProfileDepth(s.x, s.top, x0 + k * dx)) << k;
  s.two = true;
  s.y = Curve({{0, 5}, {100, 35}});
  // The Y profile rises to 35, above the X top of 30, so the shared top must be taken again before
  // the depths are combined.
  s.top = std::max(s.x.top, s.y.top);
  for (const uint8_t rule : {kProfilesOr, kProfilesAnd, kProfilesAdd}) {
    s.combination = rule;
    PolylineShadingRowDepths(s, y, x0, dx, n, depths);
    ASSERT_EQ(depths.size(), size_t(n));
    for (int k = 0; k < n; ++k) {
      // Pixel 7 takes the value of column 6, that is of x = 3 + 6 * 0.7 = 7.2.
      const int computed = k - k % 2;  // the even column left of it
      const float expected = CombineProfileDepths(rule, EvaluateProfileDepth(s.x, s.top, x0 + computed * dx),
                                                  EvaluateProfileDepth(s.y, s.top, y));
      EXPECT_FLOAT_EQ(depths[size_t(k)], expected) << int(rule) << " pixel " << k;
      // The preview row must agree with the surface itself at the sampled column, so a change to
      // one of the two calculations alone shows up here.
      EXPECT_FLOAT_EQ(depths[size_t(k)], PolylineSurfaceDepthAt(s, x0 + computed * dx, y)) << int(rule);
    }
  }
}

// Settings for a dome centred at (50, 40), with all other fields zero. A positive h makes a hollow
// and a negative one a raised dome.
TProjectionParams Dome(float h, float a, float b, float ball = 0) {
  TProjectionParams p{};
  p.EllipseCentreX = 50;
  p.EllipseCentreY = 40;
  p.EllipseHeight = h;
  p.EllipseSemiAxisX = a;
  p.EllipseSemiAxisY = b;
  p.BallRadius = ball;
  return p;
}

// With both semi-axes 20 the surface must be part of a sphere of radius 20, which can be computed
// directly. The flag starts as true so that the preparation has to clear it.
TEST(EllipticDome, EqualAxesGiveASphereCap) {
  for (const float h : {6.0f, -6.0f}) {
    bool invalid = true;
    const TEllipticDome d = PrepareEllipticDome(Dome(h, 20, 20), false, invalid);
    EXPECT_FALSE(invalid);
    for (int k = 0; k < 40; ++k) {
      const double angle = k * 0.7, r = k * 0.6;
      const double x = 50 + r * std::cos(angle), y = 40 + r * std::sin(angle);
      // r runs up to 23.4, and beyond 20 the root would be of a negative number.
      const double z = r < 20 ? std::sqrt(400 - r * r) : 0;  // the sphere above its centre plane
      // At r = 12 the sphere is 16 high. The hollow is then 16 - 14 = 2 deep, and the raised dome
      // lies 20 - 16 = 4 below its top. Outside the cap the hollow ends at 0 and the dome at its
      // full 6.
      const double want = h > 0 ? std::max(0.0, z - (20 - h)) : std::min(20 - z, 6.0);
      EXPECT_NEAR(EllipticDomeDepthAt(d, x, y), want, 1e-3) << "h " << h << " r " << r;
    }
  }
}

TEST(EllipticDome, FlatOutsideAndAtZeroHeight) {
  bool invalid = true;
  const TEllipticDome hollow = PrepareEllipticDome(Dome(5, 30, 15), false, invalid);
  const TEllipticDome raised = PrepareEllipticDome(Dome(-5, 30, 15), false, invalid);
  const TEllipticDome flat = PrepareEllipticDome(Dome(0, 30, 15), false, invalid);
  // The footprint's half-width in Y. In X it is stretched by the axis ratio 30 / 15 = 2, so the
  // first two points below lie just outside the ellipse on either axis.
  const double k = EllipseFootprintRadius(15, 5);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{50 + 2 * k + 1, 40}, {50, 40 + k + 0.5}, {0, 0}}) {
    EXPECT_EQ(EllipticDomeDepthAt(hollow, x, y), 0) << x << ", " << y;
    EXPECT_FLOAT_EQ(EllipticDomeDepthAt(raised, x, y), 5) << x << ", " << y;
  }
  EXPECT_NEAR(EllipticDomeDepthAt(hollow, 50, 40), 5, 1e-5) << "the hollow is H deep at the centre";
  EXPECT_EQ(EllipticDomeDepthAt(raised, 50, 40), 0) << "the top of the dome";
  for (double x = 0; x < 100; x += 7.3) EXPECT_EQ(EllipticDomeDepthAt(flat, x, x / 2), 0);
}

// In a hollow the ball radius is taken off both semi-axes, in a dome it is added. With a ball of
// 4, a semi-axis of 4 leaves 0 and one of 3 leaves -1, so no ellipse remains.
TEST(EllipticDome, ABallAsLargeAsASemiAxisGivesAFlatSurfaceAndAWarning) {
  bool invalid = false;
  // A hollow: the ball makes A' = 0 (no ratio) or negative.
  for (const float a : {4.0f, 3.0f}) {
    const TEllipticDome d = PrepareEllipticDome(Dome(2, a, 10, 4), true, invalid);
    EXPECT_TRUE(invalid) << a;
    // The steps pass close to the centre at x = 50, where a hollow would be deepest; a depth of 0
    // there shows that the surface really is flat.
    for (double x = 40; x < 60; x += 1.7) {
      const float z = EllipticDomeDepthAt(d, x, 40);
      EXPECT_TRUE(std::isfinite(z));
      EXPECT_EQ(z, 0) << a;
    }
  }
  // 10 - 4 = 6 is a usable semi-axis, and the flag left true by the cases above must be cleared
  // again.
  const TEllipticDome d = PrepareEllipticDome(Dome(2, 10, 10, 4), true, invalid);
  EXPECT_FALSE(invalid);
  EXPECT_DOUBLE_EQ(d.a, 6);
  EXPECT_DOUBLE_EQ(d.b, 6);
  const TEllipticDome r = PrepareEllipticDome(Dome(-2, 10, 10, 4), true, invalid);
  EXPECT_FALSE(invalid);
  EXPECT_DOUBLE_EQ(r.b, 14) << "a dome grows by the ball";
}

// Profile files written by numpy (write_profile.py), loaded as a preview
// loads them.
class ProfileFiles : public projectiontest::ProjectionFolderTest {
 protected:
  // Writes a profile into the test's own folder; points is a list such as "0:1,10:2" of x:height
  // pairs. The ASSERT leaves just this helper, so after a failed script the calling test carries
  // on with the failure recorded.
  void WriteProfile(const char* name, const std::string& points) {
    const torvtest::TContourCheck run = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "projection" / "write_profile.py").string(),
        {(screen_->Dir() / name).string(), points});
    ASSERT_EQ(run.exitCode, 0) << run.out;
  }
};

TEST_F(ProfileFiles, EdgeCasesOfLoadedProfiles) {
  struct TCase {
    const char* points;
    double a;
    float want;
    const char* what;
  } cases[] = {
      {"10:2,20:6,40:4", 45, 0, "beyond the last point: 0"},
      {"10:2,20:6,40:4", 0, 4, "before the first point: its depth"},
      {"10:2,20:6,40:4", 30, 1, "inside"},
      {"0:9,10:5,20:1", 0, 0, "the highest point first: depth 0 there"},
      {"0:9,10:5,20:1", 15, 6, "falling"},
      {"0:5,10:3,10:1,20:1", 10, 2, "two points at one x"},
      {"5:5", 5, 0, "one point: no surface"},
  };
  for (const TCase& c : cases) {
    // Each case overwrites the same file, so it has to be written before the load, and a fresh
    // curve keeps points of the previous case out. For the doubled x at 10 the expected 2 is 5 -
    // 3, the depth of the first of the two points.
    WriteProfile("ProjAr08.TMP", c.points);
    TProfileCurve curve;
    LoadProfileCurve(kProjectionProfileName, false, 0, curve);
    const float got = EvaluateProfileDepth(curve, curve.top, c.a);
    EXPECT_TRUE(std::isfinite(got)) << c.what;
    EXPECT_NEAR(got, c.want, 1e-4) << c.what;
  }
}

TEST_F(ProfileFiles, MissingProfilesAreRefusedWithMessage1679) {
  WriteProfile("ProjAr08.TMP", "0:1,10:2");
  // With false the X profile alone is enough; with true both files must exist and hold at least
  // two points.
  EXPECT_TRUE(CheckProjectionWorkFiles(false));
  EXPECT_FALSE(CheckProjectionWorkFiles(true)) << "the Y profile is missing";
  EXPECT_NE(Transcript().find("ProjAr08/07"), std::string::npos) << Transcript();
  WriteProfile("ProjAr07.TMP", "0:1");
  EXPECT_FALSE(CheckProjectionWorkFiles(true)) << "one point";
  // The same name now holds two points, so the check must read the file afresh instead of keeping
  // its earlier refusal.
  WriteProfile("ProjAr07.TMP", "0:1,50:3");
  EXPECT_TRUE(CheckProjectionWorkFiles(true));
}

}  // namespace

}  // namespace profile_surfaces_test

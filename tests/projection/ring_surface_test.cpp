// The ring surface: depths against hand values (below the first radius,
// equal radii, beyond the last), the binary search against the scan on
// seeded random profiles, a path outside the view draped all the same, the
// draping's run of nearly equal depths, and the radial unrolling.
#include <gtest/gtest.h>

#include "support/arc_sampler_settings.h"

#include <cmath>
#include <random>
#include <vector>

#include "model/layer_files.h"
#include "projection/projection_services.h"
#include "projection/ring_surface.h"
#include "projection/surface_unit_frame.h"
#include "projection/surface_units.h"
#include "tests/projection/projection_test_support.h"
#include "support/arc_sampler_settings.h"

namespace ring_surface_test {

namespace {

using projectiontest::TRec;

std::vector<TVectorRecord> Profile(const std::vector<std::pair<float, float>>& xy) {
  std::vector<TVectorRecord> out;
  for (size_t i = 0; i < xy.size(); ++i) out.push_back({uint8_t(i == 0 ? 11 : 10), xy[i].first, xy[i].second, 0});
  return out;
}

TEST(RingDepth, TableOfRadii) {
  struct TCase {
    const char* what;
    std::vector<std::pair<float, float>> profile;
    double r, depth;
  } cases[] = {
      {"at the centre: the first point's height, g = 0.0001", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 0, 0.00005},
      {"inside the first segment", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 1, 0.5},
      {"on a profile radius", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 4, 3},
      {"after two points at one radius", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 5, 4.5},
      {"the last radius", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 6, 5},
      {"beyond the last radius: 0", {{0, 5}, {2, 4}, {4, 2}, {4, 1}, {6, 0}}, 6.5, 0},
      {"below the first radius: T - first height", {{2, 5}, {4, 3}}, 1, 0.0001},
      {"equal first radii do not divide by zero", {{3, 5}, {3, 2}, {6, 0}}, 1, 3},
  };
  for (const TCase& c : cases) {
    const TRingSurface ring = MakeRingSurface(Profile(c.profile), 5, 10, 10, 0.1);
    EXPECT_NEAR(RingDepth(ring, 10 + c.r, 10), c.depth, 1e-9) << c.what;
    EXPECT_NEAR(RingDepth(ring, 10, 10 - c.r), c.depth, 1e-9) << c.what << " (any direction)";
  }
  // One point is no surface.
  EXPECT_EQ(RingDepth(MakeRingSurface(Profile({{0, 5}}), 5, 0, 0, 0.1), 0, 0), 0);
}

TEST(RingDepth, BinarySearchEqualsTheScanOnRandomRisingProfiles) {
  std::mt19937 random(149);
  std::uniform_real_distribution<float> step(0, 2), height(-3, 3), radius(-1, 40);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::pair<float, float>> xy;
    float x = 0;
    for (int i = 0; i < 30; ++i) {
      xy.push_back({x, height(random)});
      x += step(random) * (i % 7 == 3 ? 0 : 1);  // now and then two points at one radius
    }
    const TRingSurface fast = MakeRingSurface(Profile(xy), 3, 0, 0, 0.1);
    ASSERT_TRUE(fast.rising);
    TRingSurface scan = fast;
    scan.rising = false;
    for (int k = 0; k < 40; ++k) {
      const double r = radius(random);
      EXPECT_EQ(RingDepth(fast, r, 0), RingDepth(scan, r, 0)) << round << " r " << r;
    }
  }
}

class RingUnitTest : public projectiontest::ProjectionFolderTest {};

// The box is the ring's own extent: a path far outside the layout and any
// view gets its depth.
TEST_F(RingUnitTest, PathOutsideTheViewIsDrapedAllTheSame) {
  Write("ProjAr08.TMP", {{11, 0, 4, 0}, {10, 10, 2, 0}, {10, 20, 0, 0}});
  TProjectionParams p = Params();
  p.RingCentreX = 500;
  p.RingCentreY = -300;
  p.StepX = p.StepY = 0.5f;
  ASSERT_TRUE(RingSurfaceUnit.prepare(p, false));
  EXPECT_NEAR(RingSurfaceUnit.depthAt(505, -300), 1, 1e-6);
  EXPECT_NEAR(RingSurfaceUnit.depthAt(500, -280), 4, 1e-6);
  EXPECT_EQ(RingSurfaceUnit.depthAt(500, -279.7), 0) << "beyond the last radius";
  EXPECT_EQ(RingSurfaceUnit.depthAt(50, 40), 0) << "far outside the ring";
}

// Depths differing by less than 0.001 mm make one run: its ends only.
TEST_F(RingUnitTest, NearlyEqualDepthsAreOneRun) {
  Write("ProjAr08.TMP", {{11, 0, 0.0005f, 0}, {10, 100, 0, 0}});
  TProjectionParams p = Params();
  p.RingCentreX = 0;
  p.RingCentreY = 0;
  p.StepX = p.StepY = 1;
  ASSERT_TRUE(RingSurfaceUnit.prepare(p, false));
  Write("S.TMP", {{11, 10, 0, 0}, {12, 20, 0, 0}});
  Write("T.TMP", {});
  ProjectionPass = TProjectionPassState{&RingSurfaceUnit, 1, false};
  ProjectPathFile("S.TMP", "T.TMP", 0, p);
  ProjectionPass.unit = nullptr;
  // 11 pieces of 1 mm, each less than 0.001 mm deeper than the last
  // written: the start, its plunge, the piece held last and the end.
  const std::vector<TRec> out = Read("T.TMP");
  ASSERT_EQ(out.size(), 4u) << testing::PrintToString(out);
  EXPECT_EQ(out[1].x, 10);
  EXPECT_NEAR(out[2].x, 10 + 10.0 * 10 / 11, 1e-4);
  EXPECT_EQ(out[3].x, 20);
}

TEST(RingUnrolling, PointsMoveToTheRadiusOfTheirProfileLength) {
  // Segments of length 5 (x + 3) and 3 (x + 3): 8 in all, radius 6 at the end.
  const std::vector<TVectorRecord> profile = Profile({{0, 0}, {3, 4}, {6, 4}});
  struct TCase {
    double x, y, toX, toY;
  } cases[] = {{0, 0, 0, 0},           {0.0005, 0, 0.0005, 0}, {2.5, 0, 1.5, 0},
               {0, -6, 0, -4},         {10, 0, 6, 0},          {3, 4, 1.8, 2.4}};
  for (const TCase& c : cases) {
    double x = c.x, y = c.y;
    MapPointOntoRing(profile, 0, 0, x, y);
    EXPECT_NEAR(x, c.toX, 1e-9) << c.x << " " << c.y;
    EXPECT_NEAR(y, c.toY, 1e-9) << c.x << " " << c.y;
  }
  // A second record at the same place gives nothing; a line point after a
  // 3D point takes the depth of the last type-156 record.
  const std::vector<TVectorRecord> out =
      MapRecordsOntoRing({{156, 0, 0.7f, 0}, {11, 2.5f, 0, 5}, {12, 5, 0, 1}, {12, 5, 0, 1}, {10, 2.5f, 0, 0}},
                         profile, 0, 0, 10);
  const TVectorRecord want[] = {{156, 0, 0.7f, 0}, {11, 1.5f, 0, 0}, {12, 3, 0, 1}, {12, 1.5f, 0, 0.7f}};
  ASSERT_EQ(out.size(), std::size(want));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, want[i].type) << i;
    EXPECT_NEAR(out[i].x, want[i].x, 1e-5) << i;
    EXPECT_NEAR(out[i].y, want[i].y, 1e-5) << i;
    EXPECT_NEAR(out[i].z, want[i].z, 1e-5) << i;
  }
}

// A circle unrolls along the points on it: a record-form circle about the
// ring centre of radius 2.5 (profile length 2.5) lands on the circle of
// radius 1.5, all the way round; no curve record is carried over unchanged.
TEST(RingUnrolling, ACircleUnrollsAlongItsPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> profile = Profile({{0, 0}, {3, 4}, {6, 4}});
  const std::vector<TVectorRecord> out = MapRecordsOntoRing(
      {{11, 2.5f, 0, 0}, {20, 2.5f, 2.5f, -1}, {21, 0, float(2 * M_PI), 0}, {10, 2.5f, 0, 0}}, profile, 0, 0, 0.5);
  ASSERT_GT(out.size(), 12u);
  bool top = false;
  for (const TVectorRecord& r : out) {
    EXPECT_TRUE(r.type == 10 || r.type == 11) << int(r.type);
    EXPECT_NEAR(std::hypot(double(r.x), double(r.y)), 1.5, 1e-3) << float(r.x) << " " << float(r.y);
    top = top || (std::fabs(r.x) < 0.2f && std::fabs(r.y - 1.5f) < 1e-3f);
  }
  EXPECT_TRUE(top);
}

// Arcs and curves are unrolled along their points: on a flat profile (the
// identity), a full circle about (5, 0) from (3, 0) keeps its radius at
// every point; its record never becomes a point.
TEST(RingUnrolling, ArcsGoAlongTheirPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> profile = Profile({{0, 0}, {20, 0}});
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> out =
      MapRecordsOntoRing({{11, 3, 0, 0}, {13, 2, pi, 2 * pi}, {11, 12, 0, 0}, {10, 14, 0, 0}}, profile, 0, 0, 10);
  ASSERT_GT(out.size(), 12u);
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_NEAR(out[0].x, 3, 1e-5);
  size_t i = 1;
  for (; i < out.size() && out[i].type != kRecContourStart; ++i) {
    EXPECT_EQ(out[i].type, kRecLinePoint) << i;
    EXPECT_NEAR(std::hypot(out[i].x - 5.0, double(out[i].y)), 2, 1e-3) << i;
  }
  EXPECT_GT(i, 10u) << "the circle's points";
  ASSERT_EQ(out.size(), i + 2) << "the second contour follows";
  EXPECT_NEAR(out[i - 1].x, 3, 1e-3);
  EXPECT_NEAR(out[i + 1].x, 14, 1e-5);
}

}  // namespace

}  // namespace ring_surface_test

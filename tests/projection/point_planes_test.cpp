// Three-point planes: their depth, the plane by direction and slope, the
// point file, the points text and the distribution of a pass's blocks by
// change station.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "projection/point_planes.h"
#include "tests/projection/projection_test_support.h"
#include "support/arc_sampler_settings.h"

namespace point_planes_test {

namespace {

const TExtentsPair kArea{{1, 0, 0}, {5, 100, 50}};

TThreePointPlane Plane(std::vector<std::pair<float, float>> points, std::vector<float> depths) {
  TThreePointPlane p{};
  for (int k = 0; k < 3; ++k) {
    p.point[k] = TPointRecord{kRecLinePoint, points[size_t(k)].first, points[size_t(k)].second};
    p.depth[k] = depths[size_t(k)];
  }
  return p;
}

TEST(ThreePointPlane, DepthsAtThePointsAndFlatForEqualDepths) {
  struct TCase {
    std::vector<float> depths;
  } cases[] = {{{3, 3, 3}}, {{0, 2, 5}}, {{10, 0, 4}}};
  for (const TCase& c : cases) {
    TThreePointPlane p = Plane({{0, 50}, {100, 50}, {0, 0}}, c.depths);
    ASSERT_TRUE(ComputeThreePointPlane(p, kArea));
    const TPlaneCoefficients k = PlaneCoefficients(p, kArea);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(PlaneDepthAt(k, p.point[i].x, p.point[i].y), c.depths[size_t(i)], 1e-4) << "point " << i + 1;
    if (c.depths[0] == c.depths[1] && c.depths[1] == c.depths[2]) {
      EXPECT_NEAR(PlaneDepthAt(k, 37, 12), 3, 1e-5);
      EXPECT_EQ(p.changeX, 0);
      EXPECT_EQ(p.changeY, 0);
    }
  }
}

TEST(ThreePointPlane, PointsOnOneLineOrTogetherAreNoPlane) {
  for (const auto& pts : std::vector<std::vector<std::pair<float, float>>>{
           {{0, 0}, {50, 25}, {100, 50}}, {{10, 10}, {10, 10}, {90, 40}}, {{0, 10}, {40, 10}, {90, 10}}}) {
    TThreePointPlane p = Plane(pts, {1, 2, 3});
    EXPECT_FALSE(ComputeThreePointPlane(p, kArea));
    EXPECT_EQ(p.valid, 0);
  }
}

TEST(ThreePointPlane, DirectionAndSlope) {
  struct TCase {
    float direction, slope;
    float d1, d2, d3;
  } cases[] = {
      {0, 10, 17.633f, 0, 0},                          // the face rises toward +X
      {0, 85, float(std::tan(79.999 * M_PI / 180) * 100), 0, 0},  // the slope is limited to 79.999
      {90, 10, 8.816f, 8.816f, 0},                     // rising toward +Y
      {0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TThreePointPlane p{};
    SetPlaneByDirectionAndSlope(p, kArea, c.direction, c.slope);
    EXPECT_NEAR(p.depth[0], c.d1, 1e-3) << c.direction << " " << c.slope;
    EXPECT_NEAR(p.depth[1], c.d2, 1e-3) << c.direction << " " << c.slope;
    EXPECT_NEAR(p.depth[2], c.d3, 1e-3) << c.direction << " " << c.slope;
    EXPECT_EQ(p.point[1].x, 100);
    EXPECT_EQ(p.point[2].y, 50);
  }
}

using PlaneFiles = projectiontest::ProjectionFolderTest;

TEST_F(PlaneFiles, PointFileSizes) {
  TProjectionParams p{};
  std::vector<uint8_t> image(kPlaneFileBytes + 1, 0x41);
  EXPECT_EQ(ReadPlaneFileImage(image.data(), image.size(), p, kArea), kMsgPlaneFileBad);
  TThreePointPlane first = GetLayerPlane(p, 0);
  EXPECT_EQ(first.point[1].x, 100) << "the defaults stay";
  EXPECT_EQ(first.depth[0], 0);
  TThreePointPlane plane = Plane({{1, 2}, {3, 4}, {5, 7}}, {1, 2, 3});
  image.assign(sizeof plane, 0);
  std::memcpy(image.data(), &plane, sizeof plane);
  EXPECT_EQ(ReadPlaneFileImage(image.data(), image.size(), p, kArea), 0);
  EXPECT_EQ(GetLayerPlane(p, 0).point[2].y, 7);
  EXPECT_EQ(GetLayerPlane(p, 1).point[0].y, 50) << "a short file fills only its planes";
}

TEST_F(PlaneFiles, PointsTextRoundTripAndBadLines) {
  TProjectionParams p{};
  SetLayerPlaneDefaults(p, kArea);
  PutLayerPlane(p, 5, Plane({{12.5f, 7.25f}, {80, 40}, {3, 3}}, {1.5f, 2, 3}));
  const std::string text = FormatPointsText(p, 6);
  EXPECT_NE(text.find("L 5 P1: X=  12.500 Y=   7.250 Z=   1.500"), std::string::npos) << text;
  TProjectionParams q{};
  SetLayerPlaneDefaults(q, TExtentsPair{});
  EXPECT_EQ(ReadPointsText(text, q), 21);
  auto samePoints = [&](int32_t layer) {
    const TThreePointPlane a = GetLayerPlane(p, layer), b = GetLayerPlane(q, layer);
    for (int k = 0; k < 3; ++k)
      if (a.point[k].x != b.point[k].x || a.point[k].y != b.point[k].y || a.depth[k] != b.depth[k]) return false;
    return true;
  };
  for (int32_t n = 0; n <= 6; ++n) EXPECT_TRUE(samePoints(n)) << "layer " << n;
  // Point 2 of layer 5 with an X that is no number: only Y and Z change;
  // layers outside the table and bad names are skipped.
  const std::string bad = "L 5 P2: X=  abcdef Y=  11.000 Z=2*3+1   \r\nL51 P1: X=   1.000\r\nL-1 P1: X=   1.000\r\n"
                          "L 2 P4: X=   9.000\r\nLxx P1: X=   9.000\r\n";
  EXPECT_EQ(ReadPointsText(bad, q), 1);
  const TThreePointPlane five = GetLayerPlane(q, 5);
  EXPECT_EQ(five.point[1].x, 80);
  EXPECT_EQ(five.point[1].y, 11);
  EXPECT_EQ(five.depth[1], 7) << "an expression";
  for (int32_t n = 0; n < 5; ++n) EXPECT_TRUE(samePoints(n)) << "layer " << n;
}

// A path block: header records, the station's type-157 record, points, end.
std::vector<projectiontest::TRec> Block(float station, float x) {
  return {{1, 0, 0, 0}, {157, 1000, 0, station}, {155, 22, 0, 0}, {11, x, 0, 0}, {12, x, 5, 1}, {9, 0, 0, 0}};
}

TEST_F(PlaneFiles, BlocksGoToTheirStationsPathLayers) {
  std::vector<projectiontest::TRec> all;
  for (const float station : {3.0f, 17.0f, 3.0f, 0.4f, -2.0f}) {
    const auto b = Block(station, float(all.size()));
    all.insert(all.end(), b.begin(), b.end());
  }
  Write("VekAR1.TMP", all);
  ASSERT_TRUE(SplitProjectionByStation("VekAR1.TMP"));
  EXPECT_EQ(Read("PLayer3.TMP").size(), 12u);
  EXPECT_EQ(Read("PLayer15.TMP").size(), 6u) << "a station above 15 counts as 15";
  EXPECT_EQ(Read("PLayer0.TMP").size(), 12u);
  const auto collected = Read("VekAR1.TMP");
  EXPECT_EQ(collected[0].z, 6) << "the block's type-1 record holds its record count";
  EXPECT_EQ(Read("PLayer3.TMP")[9].x, 12) << "file order within a station";
}

TEST_F(PlaneFiles, ThreeThousandBlocksAreAllDistributed) {
  std::vector<projectiontest::TRec> all;
  for (int n = 0; n < 3000; ++n) {
    const auto b = Block(float(n % 4), float(n));
    all.insert(all.end(), b.begin(), b.end());
  }
  Write("VekAR1.TMP", all);
  ASSERT_TRUE(SplitProjectionByStation("VekAR1.TMP"));
  size_t total = 0;
  for (int s = 0; s < 4; ++s) total += Read("PLayer" + std::to_string(s) + ".TMP").size();
  EXPECT_EQ(total, all.size());
}

// The worker on a plane rising 0.01 per mm in X from depth d0 at x 0.
TPlaneWalk Walk(double d0, float negativeBelow) {
  TPlaneWalk w;
  w.plane = TPlaneCoefficients{0.01, 0, d0};
  w.pathKind = kPointsPathKind;
  w.negativeBelow = negativeBelow;
  return w;
}

TEST_F(PlaneFiles, ASegmentGivesItsTwoEndsAndAPathFileKeepsItsHeader) {
  // A tool path file: its header stays (no second one, no closing record
  // of an open header), the type-155 record takes the path kind.
  Write("SRC.TMP", {{1, 0, 0, 0}, {155, 0, 0, 7}, {156, 100, 2, 1}, {11, 0, 0, 0}, {10, 100, 0, 0}, {9, 0, 0, 0}});
  TPlaneWalk w = Walk(1, 0);
  ASSERT_TRUE(ProjectFileOntoPlane("SRC.TMP", "OUT.TMP", 0.5f, w));
  const std::vector<projectiontest::TRec> want = {
      {1, 0, 0, 0}, {155, 22, 0, 7}, {156, 100, 2, 1}, {11, 0, 0, 0}, {12, 0, 0, 3}, {12, 100, 0, 4}, {9, 0, 0, 0}};
  EXPECT_EQ(Read("OUT.TMP"), want);
  // A drawing file after an open projection header: one closing record at the end.
  Write("DRAW.TMP", {{11, 0, 0, 0}, {10, 50, 0, 0}, {11, 50, 10, 0}, {12, 60, 10, 1}});
  TPlaneWalk d = Walk(1, 0);
  d.closeHeader = true;
  ASSERT_TRUE(ProjectFileOntoPlane("DRAW.TMP", "OUT2.TMP", 0.5f, d));
  const std::vector<projectiontest::TRec> drawn = {{11, 0, 0, 0},  {12, 0, 0, 1.5f}, {12, 50, 0, 2},
                                                   {11, 50, 10, 0}, {12, 60, 10, 2.6f}, {9, 0, 0, 0}};
  const auto got = Read("OUT2.TMP");
  ASSERT_EQ(got.size(), drawn.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, drawn[i].type) << i;
    EXPECT_NEAR(got[i].z, drawn[i].z, 1e-5) << i;
  }
}

// Arcs of a drawing are laid onto the plane along their points: a half
// circle from a contour's start (radius 10, from the start at 180 degrees
// through 270 to (20, 0)), and a clockwise one after a line point, each rising with the
// plane. No arc record stays, and its radius and angles never become a point.
TEST_F(PlaneFiles, ArcsAreLaidOntoThePlaneAlongTheirPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  Write("ARC.TMP", {{11, 0, 0, 0}, {13, 10, pi, pi}, {11, 40, 0, 0}, {10, 50, 0, 0}, {13, 10, pi, -pi}});
  TPlaneWalk w = Walk(1, 0);
  w.closeHeader = true;
  ASSERT_TRUE(ProjectFileOntoPlane("ARC.TMP", "OUT.TMP", 0.5f, w));
  const auto got = Read("OUT.TMP");
  ASSERT_GT(got.size(), 12u);
  EXPECT_EQ(got.front(), (projectiontest::TRec{11, 0, 0, 0}));
  EXPECT_EQ(got.back().type, 9);
  struct TArc {
    float cx, cy, endX, endY, side;  // side: the sign of y the arc never takes
  } const arcs[] = {{10, 0, 20, 0, 1}, {60, 0, 70, 0, -1}};
  int arc = -1;
  int onArc[2] = {0, 0};
  for (size_t i = 0; i + 1 < got.size(); ++i) {
    const projectiontest::TRec& r = got[i];
    if (r.type == 11) {
      ++arc;
      continue;
    }
    ASSERT_EQ(r.type, 12) << i;
    ASSERT_GE(arc, 0);
    EXPECT_NEAR(r.z, 1 + 0.01 * r.x + 0.5, 1e-4) << i;
    if (arc == 1 && r.x <= 50) continue;  // the line to the arc's start
    EXPECT_NEAR(std::hypot(r.x - arcs[arc].cx, r.y - arcs[arc].cy), 10, 1e-3) << i;
    EXPECT_LE(r.y * arcs[arc].side, 1e-4) << "on the side the sweep turns to: " << i;
    ++onArc[arc];
  }
  EXPECT_EQ(arc, 1);
  EXPECT_GT(onArc[0], 8);
  EXPECT_GT(onArc[1], 8);
  EXPECT_NEAR(got[got.size() - 2].x, arcs[1].endX, 1e-3);
  EXPECT_NEAR(got[got.size() - 2].y, arcs[1].endY, 1e-3);
}

TEST_F(PlaneFiles, NegativeDepthsAreReportedBelowTheLimit) {
  struct TCase {
    double d0;
    float limit;
    bool negative;
  } cases[] = {{-0.005, kInclinedNegativeLimit, false}, {-0.02, kInclinedNegativeLimit, true}, {-0.005, 0, true},
               {0, 0, false}};
  Write("SRC.TMP", {{11, 0, 0, 0}, {12, 0, 50, 0}});
  for (const TCase& c : cases) {
    TPlaneWalk w = Walk(c.d0, c.limit);
    ASSERT_TRUE(ProjectFileOntoPlane("SRC.TMP", "OUT.TMP", 0, w));
    EXPECT_EQ(w.negative, c.negative) << c.d0 << " below " << c.limit;
  }
}

// A folder project: the ".LG1" names in upper-cased order, the layer from
// the first two characters, the first ".PSP" of the folder.
TEST(LayerFolderProject, FilesLayersAndPointFile) {
  const std::vector<std::string> names = {"10dach.lg1", "readme.txt", "02Wand.LG1", "x.psp", "A1.LG1", "b.PSP",
                                          "03.lg1.bak", "01Boden.LG1"};
  const std::vector<std::string> files = SelectLayerProjectFiles(names);
  EXPECT_EQ(files, (std::vector<std::string>{"01Boden.LG1", "02Wand.LG1", "03.lg1.bak", "10dach.lg1", "A1.LG1"}));
  EXPECT_EQ(FirstPointFileName(names), "b.PSP");
  EXPECT_EQ(FirstPointFileName({"a.lg1", "psp"}), "");

  struct TCase {
    const char* name;
    bool taken;
    int32_t layer;
  } cases[] = {{"00a.LG1", true, 0},  {"07.LG1", true, 7},   {" 5x.LG1", true, 5}, {"50z.LG1", true, 50},
               {"51z.LG1", false, 0}, {"99.LG1", false, 0},  {"A1.LG1", false, 0}, {"-1.LG1", false, 0},
               {"1a.LG1", false, 0},  {"  .LG1", false, 0},  {"5", true, 5},       {"", false, 0}};
  for (const TCase& c : cases) {
    int32_t layer = -7;
    EXPECT_EQ(LayerOfProjectFile(c.name, layer), c.taken) << c.name;
    EXPECT_EQ(layer, c.taken ? c.layer : -7) << c.name;
  }
}

TEST(LayerFolderProject, AtMostTheFileLimitIsListed) {
  std::vector<std::string> names;
  for (size_t i = 0; i < kLayerProjectFilesMax + 5; ++i) names.push_back(std::to_string(i) + ".LG1");
  EXPECT_EQ(SelectLayerProjectFiles(names).size(), kLayerProjectFilesMax);
}

}  // namespace

}  // namespace point_planes_test

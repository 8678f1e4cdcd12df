// The woven grid and masonry path files (numpy: one strand raised at every
// crossing, with and without rounding, width 0 and width = spacing, the
// masonry courses and joints, the 90-degree turn), the box turned for a
// turn, refused patterns, and the float reliefs clipped to the contours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/vector_store.h"
#include "relief/operations/profile_tables.h"
#include "relief/textures/woven_grid_paths.h"
#include "relief_textures/texture_test_support.h"

namespace woven_grid_paths_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

TExtentsPair Box(float x1, float y1, float x2, float y2) {
  return {{kRecMinCorner, x1, y1}, {kRecMaxCorner, x2, y2}};
}

using WovenPaths = texturetest::TextureWindow;

TEST_F(WovenPaths, OneStrandRaisedAtEveryCrossingAndTheMasonryRule) {
  const TExtentsPair box = Box(0, 0, 50, 50);
  // name, rounding, width, turned
  const struct {
    const char* name;
    uint8_t rounding;
    float width;
    float angle;
  } woven[] = {
      {"PLAIN.TMP", 0, 2, 0}, {"ROUND.TMP", 1, 2, 0}, {"TURNED.TMP", 0, 2, 90}, {"TURNEDR.TMP", 1, 2, 90},
      {"THIN.TMP", 0, 0, 0},  {"FULL.TMP", 0, 10, 0},
  };
  std::vector<std::vector<std::string>> checks;
  for (const auto& w : woven) {
    ASSERT_TRUE(WriteWovenGridPathFile(w.name, box, w.rounding, w.width, 1, w.angle, 10)) << w.name;
    checks.push_back({"woven", HostOf(w.name), "0", "0", "50", "50", "10", std::to_string(w.width), "1",
                      std::to_string(w.rounding), w.angle != 0 ? "1" : "0"});
  }
  // Width = spacing: flat at both heights, joined by vertical steps.
  int steps = 0;
  const TRecs full = Records("FULL.TMP");
  for (size_t k = 1; k < full.size(); ++k)
    if (full[k].type == kRec3DPoint && full[k - 1].type == kRec3DPoint && full[k].x == full[k - 1].x &&
        full[k].y == full[k - 1].y && full[k].z != full[k - 1].z)
      ++steps;
  EXPECT_GT(steps, 20);
  // Rounding runs the strands on up to a spacing beyond the box.
  float reach = 0;
  for (const TVectorRecord& r : Records("ROUND.TMP")) reach = std::max(reach, float(r.x));
  EXPECT_GT(reach, 52.0f);
  EXPECT_LE(reach, 62.0f + 1e-3f);
  // Masonry: courses and staggered joints; below 0.1 taken as 0.1; turned
  // by 90 degrees about the centre of the box turned for it.
  const TExtentsPair wall = Box(0, 0, 50, 30);
  ASSERT_TRUE(WriteMasonryPathFile("WALL.TMP", wall, 0, 5, 12));
  ASSERT_TRUE(WriteMasonryPathFile("TINY.TMP", Box(0, 0, 1, 1), 0, 0.05f, 0.01f));
  TExtentsPair turnedWall = wall;
  RotateBoxForTurn(turnedWall, 90);
  EXPECT_NEAR(turnedWall.minCorner.x, 10, 1e-4);
  EXPECT_NEAR(turnedWall.maxCorner.x, 40, 1e-4);
  EXPECT_NEAR(turnedWall.minCorner.y, -10, 1e-4);
  EXPECT_NEAR(turnedWall.maxCorner.y, 40, 1e-4);
  ASSERT_TRUE(WriteMasonryPathFile("WALLA.TMP", turnedWall, 0, 5, 12));
  ASSERT_TRUE(WriteMasonryPathFile("WALLT.TMP", wall, 90, 5, 12));
  checks.push_back({"masonry", HostOf("WALL.TMP"), "0", "0", "50", "30", "5", "12"});
  checks.push_back({"masonry", HostOf("TINY.TMP"), "0", "0", "1", "1", "0.05", "0.01"});
  checks.push_back({"turn", HostOf("WALLA.TMP"), HostOf("WALLT.TMP"), "25", "15", "90"});
  std::vector<std::string> lines;
  EXPECT_TRUE(CheckPaths(checks, &lines));
  // 5 x 5 crossings inside the box in each grid.
  EXPECT_EQ(NumberAfter(lines, "crossings"), 25);
}

TEST_F(WovenPaths, PatternsThatCannotBeHeldWriteNothing) {
  const float far = 1e20f;
  EXPECT_FALSE(WriteWovenGridPathFile("A.TMP", Box(0, 0, 100000, 100000), 1, 0.1f, 1, 0, 0.1f));
  EXPECT_FALSE(WriteWovenGridPathFile("A.TMP", Box(-far, 0, far, 1), 0, 1, 1, 0, 10));
  EXPECT_FALSE(WriteWovenGridPathFile("A.TMP", Box(0, 0, 10, 10), 0, NAN, 1, 0, 10));
  EXPECT_FALSE(WriteMasonryPathFile("A.TMP", Box(0, 0, 100000, 100000), 0, 0.1f, 0.1f));
  EXPECT_FALSE(WriteMasonryPathFile("A.TMP", Box(0, 0, INFINITY, 1), 0, 1, 1));
  EXPECT_FALSE(Exists("A.TMP"));
}

TEST_F(WovenPaths, FloatReliefsAreClippedToTheContours) {
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string zero = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  auto profile = std::make_unique<TProfilePointList>();
  LoadContourPoints(Project("LIN.PLI"), *profile);
  ASSERT_EQ(profile->count, 2);
  TRecs square = {Rec(kRecContourStart, 8, 6), Rec(kRecLinePoint, 32, 6), Rec(kRecLinePoint, 32, 24),
                  Rec(kRecLinePoint, 8, 24), Rec(kRecLinePoint, 8, 6)};
  PutRecords("SQUARE.TMP", square);
  const TExtentsPair box = Box(8, 6, 32, 24);
  Put("SRELAR0.TMR", zero);
  Put("ZERO.TMR", zero);
  TRecs contours = square;
  ASSERT_TRUE(GenerateWovenGridReliefFloat(contours, int32_t(square.size()), box, 0, kRelMax, 1, 0, profile->count,
                                           profile->points, 0, 2, 1, 0, 6));
  Put("WOVEN.TMR", Get("SRELAR0.TMR"));
  Put("SRELAR0.TMR", zero);
  contours = square;
  ASSERT_TRUE(GenerateMasonryReliefFloat(contours, int32_t(square.size()), box, 0, kRelMax, 1, 0, profile->count,
                                         profile->points, 0, 5, 12));
  Put("WALL.TMR", Get("SRELAR0.TMR"));
  EXPECT_TRUE(CheckPaths({{"clipped", HostOf("WOVEN.TMR"), HostOf("ZERO.TMR"), HostOf("SQUARE.TMP")},
                          {"clipped", HostOf("WALL.TMR"), HostOf("ZERO.TMR"), HostOf("SQUARE.TMP")}}));
}

}  // namespace

}  // namespace woven_grid_paths_test

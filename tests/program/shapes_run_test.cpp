// Shapes through the real "Zeichnen" page, headless: a circle of radius 10
// about (0, 0), a rectangle by corner and dx dy, a three-point arc, an
// ellipse in a box, a curve through clicked points and a star from the shape
// popup, with typed values where the commands take them. The layer file must
// hold the records the constructions give, and every contour, read back by
// an outside reader (python3 with shapely), must be closed, simple and turn
// the way it should, its area within the chord error of the true one.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace shapes_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

// Lines of the "Zeichnen" page.
constexpr int kCurve = 13, kThreePointArc = 14, kCircleCentre = 18, kEllipseInBox = 21, kRectangleDxDy = 23,
              kShapes = 26;

std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc");  // "Zeichnen": its dropdown closed, its page stays as the side menu
  s += SideLine(kCircleCentre) + Typed("0 0") + Typed("10");
  s += SideLine(kRectangleDxDy) + Typed("30 30") + Typed("20 10");
  // A new contour begins with its start point; the arc then runs from it.
  s += SideLine(kThreePointArc) + Typed("60 10");
  s += SideLine(kThreePointArc) + Typed("70 20") + Typed("80 10");
  s += SideLine(kEllipseInBox) + Typed("0 40") + Typed("20 50");
  // The curve: a start point, four clicks, the right button ends it.
  s += SideLine(kCurve) + Typed("50 60");
  s += SideLine(kCurve) + Click(450, 300) + Click(500, 250) + Click(560, 300) + Click(620, 250);
  s += Click(620, 250, "right");
  // The shape popup opens at the mouse: "Stern" is its fifth entry.
  s += SideLine(kShapes) + Click(900, 590);
  s += Typed("80 80") + Typed("5 90") + Typed("4") + Typed("10");
  s += "shot shapes.png\nclose\n" + Pause(300);
  return s;
}

std::vector<std::vector<TFileRecord>> SplitContours(const std::vector<TFileRecord>& records) {
  std::vector<std::vector<TFileRecord>> out;
  for (const TFileRecord& r : records) {
    if (r.type == 11 || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

void ExpectAt(const TFileRecord& r, int type, double x, double y) {
  EXPECT_EQ(r.type, type);
  EXPECT_NEAR(r.x, x, 0.001);
  EXPECT_NEAR(r.y, y, 0.001);
}

TEST(ShapesRun, TheZeichnenPageDrawsEveryBasicShape) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const fs::path layer = home.Path() / "Layer15.TMP";
  const std::vector<std::vector<TFileRecord>> contours = SplitContours(ParseRecords(ReadFile(layer), 0, SIZE_MAX));
  ASSERT_EQ(contours.size(), 6u) << ReadFile(home.Path() / "MENUREC.TXT");

  // The circle starts at (10, 0), runs counter-clockwise and ends exactly on its start.
  const auto& circle = contours[0];
  ASSERT_GT(circle.size(), 10u);
  ExpectAt(circle.front(), 11, 10, 0);
  EXPECT_GT(circle[1].y, 0.0f) << "counter-clockwise";
  EXPECT_EQ(circle.back().type, 10);
  EXPECT_EQ(circle.back().x, 10.0f);
  EXPECT_EQ(circle.back().y, 0.0f);
  for (const TFileRecord& r : circle) EXPECT_NEAR(std::hypot(r.x, r.y), 10.0, 0.001);

  // The rectangle's five records.
  const auto& rect = contours[1];
  ASSERT_EQ(rect.size(), 5u);
  ExpectAt(rect[0], 11, 30, 30);
  ExpectAt(rect[1], 10, 50, 30);
  ExpectAt(rect[2], 10, 50, 40);
  ExpectAt(rect[3], 10, 30, 40);
  ExpectAt(rect[4], 10, 30, 30);

  // The arc from (60, 10) over (70, 20) to (80, 10): on the circle about (70, 10).
  const auto& arc = contours[2];
  ExpectAt(arc.front(), 11, 60, 10);
  // The circle through the three points is found to within 0.001 of them.
  EXPECT_EQ(arc.back().type, 10);
  EXPECT_NEAR(arc.back().x, 80, 0.002);
  EXPECT_NEAR(arc.back().y, 10, 0.002);
  for (const TFileRecord& r : arc) EXPECT_NEAR(std::hypot(r.x - 70.0, r.y - 10.0), 10.0, 0.002);

  // The ellipse in the box (0, 40)-(20, 50) starts at (20, 45).
  ExpectAt(contours[3].front(), 11, 20, 45);
  ExpectAt(contours[3].back(), 10, 20, 45);

  // The curve begins at its start point and ends at the last click.
  const auto& curve = contours[4];
  ExpectAt(curve.front(), 11, 50, 60);
  EXPECT_GT(curve.size(), 4u);

  // The star: ten points and the start again, the first 10 above the centre.
  const auto& star = contours[5];
  ASSERT_EQ(star.size(), 11u);
  ExpectAt(star.front(), 11, 80, 90);
  ExpectAt(star.back(), 10, 80, 90);

  const double pi = std::numbers::pi;
  const std::string checks =
      R"({"count": 6, "tolerance": 0.001, "contours": [)"
      R"({"index": 0, "closed": true, "simple": true, "orientation": "ccw", "area": )" +
      std::to_string(pi * 100) + R"(, "area_tolerance": 1.0},)"
      R"({"index": 1, "closed": true, "simple": true, "orientation": "ccw", "area": 200, "area_tolerance": 0.01},)"
      R"({"index": 2, "simple": true, "orientation": "cw", "area": )" + std::to_string(pi * 50) +
      R"(, "area_tolerance": 1.0},)"
      R"({"index": 3, "closed": true, "simple": true, "orientation": "ccw", "area": )" + std::to_string(pi * 50) +
      R"(, "area_tolerance": 1.0},)"
      R"({"index": 4, "simple": true},)"
      R"({"index": 5, "closed": true, "simple": true, "orientation": "ccw", "area": )" +
      std::to_string(5 * 4 * 10 * std::sin(pi / 5)) + R"(, "area_tolerance": 0.01}]})";
  const TContourCheck check = RunContourChecker({layer.string(), "--checks", checks});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace

}  // namespace shapes_run_test

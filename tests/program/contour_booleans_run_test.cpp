// The contour booleans through the real menus, headless: two overlapping
// squares drawn with typed corners, "Ändern > Konturen vereinen", the sum
// button, each square marked by a window and the right button. The layer
// must hold one counter-clockwise contour of eight corners and area 2800.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace contour_booleans_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

// A window dragged with the left button from one corner to the other.
std::string Window(int x1, int y1, int x2, int y2) {
  auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  std::string s = "move " + at(x1, y1) + "\n" + Pause(20) + "press " + at(x1, y1) + " left\n" + Pause(20);
  for (int k = 1; k <= 4; ++k) s += "move " + at(x1 + (x2 - x1) * k / 4, y1 + (y2 - y1) * k / 4) + "\n" + Pause(20);
  return s + "release " + at(x2, y2) + " left\n" + Pause(300);
}

constexpr int kRectangleDxDy = 23;  // line of the "Zeichnen" page

// The fresh view shows 6.92 pixels a millimetre, world (0, 0) at pixel
// (40, 762): the square (20, 20)-(60, 60) lies at (178, 347)-(455, 624), the
// square (40, 40)-(80, 80) at (317, 208)-(594, 485). The panel's buttons:
// left column x 634-720, right column x 752-838; rows from y 128, 230, 332.
std::string SessionScript(const std::string& choice) {
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc");  // "Zeichnen" as the side menu
  s += SideLine(kRectangleDxDy) + Typed("20 20") + Typed("40 40");
  s += SideLine(kRectangleDxDy) + Typed("40 40") + Typed("40 40");
  s += Click(252, 8) + Click(305, 418);  // "Ändern > Konturen vereinen"
  s += choice;
  s += Window(170, 340, 462, 632) + Click(500, 400, "right");
  s += Window(310, 200, 600, 492) + Click(500, 400, "right");
  s += "close\n" + Pause(300);
  return s;
}

struct TContourFacts {
  size_t records = 0;
  int corners = 0;
  double area = 0;
  double minX = 1e9, maxX = -1e9;
};

// One closed contour: corners (points where the direction turns), signed
// area and x range.
TContourFacts Facts(const std::vector<TFileRecord>& c) {
  TContourFacts f;
  f.records = c.size();
  const size_t n = c.size() - 1;  // the last point repeats the first
  for (size_t i = 0; i < n; ++i) {
    const TFileRecord& a = c[(i + n - 1) % n];
    const TFileRecord& b = c[i];
    const TFileRecord& d = c[i + 1];
    f.area += (double(b.x) * d.y - double(d.x) * b.y) / 2;
    f.corners += std::fabs((double(b.x) - a.x) * (double(d.y) - b.y) - (double(b.y) - a.y) * (double(d.x) - b.x)) >
                 1e-6;
    f.minX = std::min(f.minX, double(b.x));
    f.maxX = std::max(f.maxX, double(b.x));
  }
  return f;
}

std::vector<TFileRecord> RunSession(const std::string& choice, TempFolder& home) {
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript(choice));
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  return ParseRecords(ReadFile(home.Path() / "Layer15.TMP"), 0, SIZE_MAX);
}

TEST(ContourBooleansRun, SumOfTwoSquaresThroughTheMenus) {
  TempFolder home;
  const std::vector<TFileRecord> layer = RunSession(Click(677, 265), home);  // "Summe"
  ASSERT_EQ(layer.size(), 9u) << ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_EQ(layer.front().type, 11);
  for (size_t i = 1; i < layer.size(); ++i) EXPECT_EQ(layer[i].type, 10) << i;
  EXPECT_EQ(layer.back().x, layer.front().x);
  EXPECT_EQ(layer.back().y, layer.front().y);
  const TContourFacts f = Facts(layer);
  EXPECT_EQ(f.corners, 8);
  EXPECT_NEAR(f.area, 2800, 1e-3) << "counter-clockwise, positive";
}

// The other buttons: the common part, both differences (told apart by
// where the L lies) and the clip, which leaves the first square's stretch
// inside the second open.
TEST(ContourBooleansRun, EveryOperationButton) {
  struct TCase {
    const char* name;
    int x, y;
    size_t records;
    int corners;
    double area, minX, maxX;
  };
  const TCase cases[] = {{"Gemeinsam", 795, 265, 5, 4, 400, 40, 60},
                         {"Differenz 1", 677, 367, 7, 6, 1200, 40, 80},
                         {"Differenz 2", 795, 367, 7, 6, 1200, 20, 60}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    const std::vector<TFileRecord> layer = RunSession(Click(c.x, c.y), home);
    ASSERT_EQ(layer.size(), c.records) << ReadFile(home.Path() / "MENUREC.TXT");
    const TContourFacts f = Facts(layer);
    EXPECT_EQ(f.corners, c.corners);
    EXPECT_NEAR(f.area, c.area, 1e-3);
    EXPECT_NEAR(f.minX, c.minX, 1e-4);
    EXPECT_NEAR(f.maxX, c.maxX, 1e-4);
  }
  TempFolder home;
  const std::vector<TFileRecord> clip = RunSession(Click(795, 163), home);  // "Ausstanzen"
  ASSERT_EQ(clip.size(), 3u);
  const float expected[3][2] = {{60, 40}, {60, 60}, {40, 60}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(clip[i].type, i == 0 ? 11 : 10);
    EXPECT_NEAR(clip[i].x, expected[i][0], 1e-4);
    EXPECT_NEAR(clip[i].y, expected[i][1], 1e-4);
  }
}

// A right click on the panel cancels: both squares stay as they were.
TEST(ContourBooleansRun, RightClickOnThePanelCancels) {
  TempFolder home;
  const std::vector<TFileRecord> layer = RunSession(Click(700, 250, "right"), home);
  ASSERT_EQ(layer.size(), 10u);
  EXPECT_NEAR(Facts({layer.begin(), layer.begin() + 5}).area, 1600, 1e-3);
  EXPECT_NEAR(Facts({layer.begin() + 5, layer.end()}).area, 1600, 1e-3);
}

// Esc on the panel cancels too (the help says so): the click on "Summe"
// that follows lands in the view, not on a panel, and the squares stay.
TEST(ContourBooleansRun, EscOnThePanelCancels) {
  TempFolder home;
  const std::vector<TFileRecord> layer = RunSession(Key("Esc") + Click(677, 265), home);
  ASSERT_EQ(layer.size(), 10u) << ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_NEAR(Facts({layer.begin(), layer.begin() + 5}).area, 1600, 1e-3);
  EXPECT_NEAR(Facts({layer.begin() + 5, layer.end()}).area, 1600, 1e-3);
}

}  // namespace

}  // namespace contour_booleans_run_test

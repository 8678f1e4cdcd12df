// The contour booleans through the real menus, headless: two overlapping
// squares drawn with typed corners, "Ändern > Konturen vereinen", the sum
// button, each square marked by a window and the right button. The layer
// must hold one counter-clockwise contour of eight corners and area 2800.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace {

using namespace torvtest;

std::string Key(const char* name) { return std::string("key ") + name + "\n" + Pause(300); }
// Numbers typed on the prompt line and Enter.
std::string Typed(const std::string& numbers) { return "wait 1\ntext " + numbers + "\n" + Pause(50) + Key("Enter"); }
// Line k of the side menu (1024 x 768: lines of 17 pixels from y 76).
std::string SideLine(int k) { return Click(920, 76 + 17 * (k - 1)); }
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
// square (40, 40)-(80, 80) at (317, 208)-(594, 485).
std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc");  // "Zeichnen" as the side menu
  s += SideLine(kRectangleDxDy) + Typed("20 20") + Typed("40 40");
  s += SideLine(kRectangleDxDy) + Typed("40 40") + Typed("40 40");
  s += Click(252, 8) + Click(305, 418);  // "Ändern > Konturen vereinen"
  s += Click(677, 265);                  // "Summe": left column, second row of the panel
  s += Window(170, 340, 462, 632) + Click(500, 400, "right");
  s += Window(310, 200, 600, 492) + Click(500, 400, "right");
  s += "close\n" + Pause(300);
  return s;
}

TEST(ContourBooleansRun, SumOfTwoSquaresThroughTheMenus) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<TFileRecord> layer = ParseRecords(ReadFile(home.Path() / "Layer15.TMP"), 0, SIZE_MAX);
  ASSERT_EQ(layer.size(), 9u) << ReadFile(home.Path() / "MENUREC.TXT");
  EXPECT_EQ(layer.front().type, 11);
  for (size_t i = 1; i < layer.size(); ++i) EXPECT_EQ(layer[i].type, 10) << i;
  EXPECT_EQ(layer.back().x, layer.front().x);
  EXPECT_EQ(layer.back().y, layer.front().y);
  // Eight corners: the direction turns at every point.
  double area = 0;
  int corners = 0;
  for (size_t i = 0; i + 1 < layer.size(); ++i) {
    const TFileRecord& a = layer[(i + layer.size() - 2) % (layer.size() - 1)];
    const TFileRecord& b = layer[i];
    const TFileRecord& c = layer[i + 1];
    area += (double(b.x) * c.y - double(c.x) * b.y) / 2;
    corners += std::fabs((double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x)) > 1e-6;
  }
  EXPECT_EQ(corners, 8);
  EXPECT_NEAR(area, 2800, 1e-3) << "counter-clockwise, positive";
}

}  // namespace

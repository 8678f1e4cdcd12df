// The area of a contour through the real menus, headless: a 20 x 10 mm
// rectangle typed on the "Zeichnen" page, then "Bahnen" -> "Konturfläche"
// with the offered spacing, once while the upper half of the rectangle lies
// above the view and once zoomed out so that it shows whole. Both message
// boxes must show 200 mm² (within 1 %), 2 cm² and 0.0002 m²: the area does
// not depend on what the view shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace contour_area_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

constexpr int kRectangleDxDy = 23;  // "Zeichnen" page
constexpr int kContourArea = 11;    // "Bahnen" page

std::string MeasureArea() {
  std::string s = Click(372, 8) + Key("Esc");  // "Bahnen": its page stays as the side menu
  s += SideLine(kContourArea);
  s += Pause(100) + Key("Enter");  // the offered spacing
  s += Pause(100) + Key("Enter");  // the area box
  return s;
}

// Wheel steps at the mouse position (1.5 times each, about the point under the mouse).
std::string Wheel(int delta, int steps) {
  std::string s;
  for (int i = 0; i < steps; ++i) s += "wheel " + std::to_string(delta) + "\n" + Pause(100);
  return s;
}

// The start view shows about 7 pixels per mm with world (0, 0) at (40, 763).
// Three steps in about (40, 10) leave only y -4.5 .. 24.5 in view (the
// rectangle's upper half is cut off, a pixel is 0.04 mm); one step out shows
// it whole again.
std::string SessionScript() {
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc");  // "Zeichnen"
  s += SideLine(kRectangleDxDy) + Typed("30 20") + Typed("20 10");
  s += Key("Esc");
  s += "move 319 693\n" + Pause(50) + Wheel(120, 3);
  s += MeasureArea() + "shot cut.png\n";
  s += "move 446 412\n" + Pause(50) + Wheel(-120, 1);
  s += MeasureArea() + "shot whole.png\n";
  s += "close\n" + Pause(300);
  return s;
}

// The area boxes of the transcript: their lines "= value unit" by unit.
struct TAreaBox {
  double mm2 = -1, cm2 = -1, m2 = -1;
  std::string text;
};

double ValueBefore(const std::string& text, const std::string& unit) {
  const size_t at = text.find(" " + unit);
  if (at == std::string::npos) return -1;
  const size_t eq = text.rfind("= ", at);
  if (eq == std::string::npos) return -1;
  return std::atof(text.substr(eq + 2, at - eq - 2).c_str());
}

std::vector<TAreaBox> AreaBoxes(const std::string& transcript) {
  std::vector<TAreaBox> boxes;
  size_t start = 0;
  while (start < transcript.size()) {
    size_t end = transcript.find('\n', start);
    if (end == std::string::npos) end = transcript.size();
    const std::string line = transcript.substr(start, end - start);
    if (line.rfind("msgbox|", 0) == 0 && line.find(" mm²") != std::string::npos) {
      TAreaBox b;
      b.text = line;
      b.mm2 = ValueBefore(line, "mm²");
      b.cm2 = ValueBefore(line, "cm²");
      b.m2 = ValueBefore(line, "m²|");
      boxes.push_back(b);
    }
    start = end + 1;
  }
  return boxes;
}

// The rows of the graphic window that hold the area fill (colour 5, purple),
// first and last; -1 when none does.
struct TRows {
  int first = -1, last = -1;
};
TRows FillRows(const TPicture& pic) {
  TRows rows;
  for (int y = 66; y < pic.height; ++y)
    for (int x = 40; x < 850; ++x) {
      const uint32_t c = pic.At(x, y);
      const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
      if (r > 120 && g < 60 && b > 120) {
        if (rows.first < 0) rows.first = y;
        rows.last = y;
        break;
      }
    }
  return rows;
}

TEST(ContourAreaRun, TheAreaOfATypedRectangleWhateverTheView) {
  TempFolder home;
  std::string transcript;
  ASSERT_TRUE(RunShippedSession(home, SessionScript(), transcript));
  const std::vector<TAreaBox> boxes = AreaBoxes(transcript);
  ASSERT_EQ(boxes.size(), 2u) << transcript << ReadFile(home.Path() / "MENUREC.TXT");
  for (const TAreaBox& b : boxes) {
    SCOPED_TRACE(b.text);
    EXPECT_NEAR(b.mm2, 200, 2);
    EXPECT_NE(b.text.find("= 0.0002 m²"), std::string::npos);
    EXPECT_NEAR(b.cm2, 2, 0.02) << "2 cm² within 1 %";
    EXPECT_NEAR(b.m2, 0.0002, 1e-6);
  }
  // The fill shows what the view held: first the rectangle cut by the
  // window's top edge, then the whole rectangle inside the window.
  const TPicture cut = ReadPng(home.Path() / "cut.png");
  const TPicture whole = ReadPng(home.Path() / "whole.png");
  ASSERT_GT(cut.width, 0);
  ASSERT_GT(whole.width, 0);
  const TRows cutRows = FillRows(cut), wholeRows = FillRows(whole);
  EXPECT_GE(cutRows.first, 66);
  EXPECT_LE(cutRows.first, 70) << "the fill reaches the window's top edge";
  EXPECT_GT(cutRows.last, 100);
  EXPECT_GT(wholeRows.first, 80) << "the whole rectangle is in view";
  EXPECT_LT(wholeRows.last, 700);
  // At 1.5 times the scale of the cut view, the whole rectangle is about
  // 3 / 4 again as high on screen as the part that was cut.
  EXPECT_GT(wholeRows.last - wholeRows.first, cutRows.last - cutRows.first);
}

// Three wheel steps in at (319, 693) repaint the view they changed: the
// layout area's paper (white) fills the window above y 0, the rectangle's
// lower edge y 10 stands in it, as a view fitted to the same extent shows it;
// before, the window kept only its cleared background and new rulers.
TEST(ContourAreaRun, TheWheelRepaintsTheViewItZooms) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  std::string s = StartScript() + "wait 10\n";
  s += Click(115, 8) + Key("Esc");
  s += SideLine(kRectangleDxDy) + Typed("30 20") + Typed("20 10");
  s += Key("Esc") + "move 319 693\n" + Pause(50) + Wheel(120, 3) + "shot zoomed.png\n";
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const TPicture pic = ReadPng(home.Path() / "zoomed.png");
  ASSERT_TRUE(pic.error.empty()) << pic.error;
  int paper = 0;
  for (int x = 60; x < 800; x += 20)
    for (int y = 100; y < 500; y += 20) paper += pic.At(x, y) == 0xFFFFFF;
  EXPECT_GT(paper, 600) << "of 740 points above the layout's lower edge";
}

}  // namespace

}  // namespace contour_area_run_test

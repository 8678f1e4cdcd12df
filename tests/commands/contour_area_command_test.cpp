// The area command: the message boxes of its cases, the spacing limits of
// its form, and the colours of the contour directions.
#include <gtest/gtest.h>

#include <string>

#include "commands/contour_area_command.h"
#include "view/contour_area_fixtures.h"

namespace contour_area_command_test {

namespace {

using namespace areatest;

TEST(ShowContourDirections, ColoursContoursByTheirTurn) {
  ContourAreaScreen screen;
  TRam ram(Join({Rect(10, 10, 20, 20), Rect(40, 10, 50, 20, true)}));
  ShowContourDirections(ram.file);
  auto at = [](double x, double y) {
    return uitest::TScreen::PixelAt(DrawingArea.x1 + int(x * 2), DrawingArea.y2 - int(y * 2)) & 0xFFFFFF;
  };
  const uint32_t ccw = at(15, 10), cw = at(45, 10);
  EXPECT_EQ(ccw, 0x00FF00u);  // colour 10
  EXPECT_EQ(cw, 0x0000FFu);   // colour 9
}

// --- the command -------------------------------------------------------------------------------

TEST(ShowContourArea, OnlyOpenContoursShowNoArea) {
  ContourAreaScreen screen("key Enter\n");
  screen.WriteLayer({Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecLinePoint, 10, 10)});
  ShowContourArea();
  const std::string t = screen.Transcript();
  EXPECT_NE(t.find("Keine geschlossene Kontur: Fl"), std::string::npos) << t;
  EXPECT_NE(t.find(" 0|OK"), std::string::npos) << t;
  EXPECT_EQ(t.find("mm"), std::string::npos);
}

TEST(ShowContourArea, AnEmptyLayerSaysSo) {
  ContourAreaScreen screen("key Enter\n");
  screen.WriteLayer({});
  ShowContourArea();
  EXPECT_NE(screen.Transcript().find("|Hinweis|Nichts zu bearbeiten"), std::string::npos) << screen.Transcript();
}

// The spacing typed in the form: 0 is taken as 0.001, one coarser than a
// pixel (0.5 mm here) as a pixel. A triangle of 50 mm² shows the spacing
// used: at 5 mm it would measure 72.5.
TEST(ShowContourArea, TheSpacingIsLimitedToAThousandthAndAPixel) {
  struct TCase {
    const char* typed;
    double tolerance;
  } cases[] = {{"0", 0.05}, {"5", 2.5}, {"0.25", 1.5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    ContourAreaScreen screen(std::string("wait 1\ntext ") + c.typed + "\nkey Enter\nkey Enter\n");
    screen.WriteLayer(Polygon({{0, 0}, {10, 0}, {0, 10}}));
    ShowContourArea();
    const std::string t = screen.Transcript();
    const double mm2 = AreaInBox(t, "mm");
    EXPECT_NEAR(mm2, 50, c.tolerance) << t;
    EXPECT_NEAR(AreaInBox(t, "cm"), mm2 / 100, 1e-4);
  }
}

TEST(ShowContourArea, TheAreaBoxShowsAllThreeUnits) {
  ContourAreaScreen screen("wait 1\nkey Enter\nkey Enter\n");
  screen.WriteLayer(Rect(5, 5, 25, 15));
  ShowContourArea();
  const std::string t = screen.Transcript();
  EXPECT_NE(t.find("|TORV|Fl"), std::string::npos) << t;
  EXPECT_NE(t.find("che der geschlossenen Konturen\\n= "), std::string::npos) << t;
  EXPECT_NEAR(AreaInBox(t, "mm"), 200, 2);
  EXPECT_NE(t.find("\\n= 2.0000 cm"), std::string::npos) << t;
  EXPECT_NE(t.find("\\n= 0.0002 m"), std::string::npos) << t;
}

TEST(ShowContourArea, EscInTheFormShowsNoArea) {
  ContourAreaScreen screen("wait 1\nkey Esc\nkey Enter\n");
  screen.WriteLayer(Rect(5, 5, 25, 15));
  ShowContourArea();
  EXPECT_EQ(screen.Transcript().find(" mm"), std::string::npos);
}

}  // namespace

}  // namespace contour_area_command_test

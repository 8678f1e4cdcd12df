// The shape and drill-point commands through scripted clicks and windows:
// the circle of an extent, a clockwise rectangle, one shape for a window of
// three contours, an abandoned direction popup, and drill points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cad/shape_replacement.h"
#include "model/arcs_to_points.h"
#include "construction_screen.h"
#include "contour_edit_screen.h"
#include "geometry_test_support.h"
#include "support/arc_sampler_settings.h"

namespace shape_replacement_commands_test {

using cadtest::ExpectRecords;
using cadtest::Rec;
using cadtest::SignedArea;
using cadtest::TLineScreen;

namespace {

std::vector<TVectorRecord> Box(float x1, float y1, float x2, float y2, bool clockwise = false) {
  if (clockwise) return {Rec(11, x1, y1), Rec(10, x1, y2), Rec(10, x2, y2), Rec(10, x2, y1), Rec(10, x1, y1)};
  return {Rec(11, x1, y1), Rec(10, x2, y1), Rec(10, x2, y2), Rec(10, x1, y2), Rec(10, x1, y1)};
}

}  // namespace

TEST(ShapeCommands, CircleOfAnExtentTenByFour) {
  TLineScreen screen;
  SetArcPointLimits(4);
  // A counter-clockwise contour from (0, 0) to (10, 4), and another far off.
  std::vector<TVectorRecord> layer = Box(100, 100, 120, 110);
  const std::vector<TVectorRecord> picked{Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 4), Rec(10, 3, 4),
                                          Rec(10, 0, 0)};
  layer.insert(layer.end(), picked.begin(), picked.end());
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Click(5, 0));
  RunReplaceByShapeCommand(kShapeCircle);
  const auto contours = geomtest::Contours(screen.Layer());
  ASSERT_EQ(contours.size(), 2u);
  ExpectRecords(contours[0], Box(100, 100, 120, 110));
  const std::vector<TVectorRecord>& circle = contours[1];
  ASSERT_GT(circle.size(), 8u);
  EXPECT_FLOAT_EQ(circle[0].x, 8.5f);
  EXPECT_FLOAT_EQ(circle[0].y, 2.0f);
  for (const TVectorRecord& r : circle) EXPECT_NEAR(std::hypot(r.x - 5.0, r.y - 2.0), 3.5, 1e-4);
  EXPECT_GT(SignedArea(circle), 0);  // the contour's sense kept
  EXPECT_EQ(MouseButtonState, 2);  // the command offers itself again
}

TEST(ShapeCommands, ClockwiseContourGivesAClockwiseRectangle) {
  TLineScreen screen;
  // A clockwise triangle-like contour with the extent (10, 10) - (50, 30).
  screen.Write(GetCurrentLayerFileName(),
               {Rec(11, 10, 10), Rec(10, 20, 30), Rec(10, 50, 30), Rec(10, 30, 20), Rec(10, 10, 10)});
  screen.UseScript(TLineScreen::Click(35, 30));
  RunReplaceByShapeCommand(kShapeRectangle);
  ExpectRecords(screen.Layer(),
                {Rec(11, 10, 10), Rec(10, 10, 30), Rec(10, 50, 30), Rec(10, 50, 10), Rec(10, 10, 10)});
}

TEST(ShapeCommands, APickedContourWithAnArcGivesTheShapeOfItsBulge) {
  // A half circle of radius 5 about (25, 20) closed by its diameter, as an
  // arc from the current point and as an arc about its centre: picked by a
  // click on the diameter, the contour comes as the points along its arc,
  // and the rectangle holds the arc's top at y 25.
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> halves[] = {
      {Rec(11, 30, 20), TVectorRecord{13, 5, 0, float(M_PI)}, Rec(10, 20, 20), Rec(10, 30, 20)},
      {Rec(11, 30, 20), TVectorRecord{19, 25, 20, 1}, Rec(10, 20, 20), Rec(10, 30, 20)},
  };
  for (const std::vector<TVectorRecord>& half : halves) {
    SCOPED_TRACE(int(half[1].type));
    TLineScreen screen;
    std::vector<TVectorRecord> layer = Box(100, 100, 120, 110);
    layer.insert(layer.end(), half.begin(), half.end());
    screen.Write(GetCurrentLayerFileName(), layer);
    screen.UseScript(TLineScreen::Click(25, 20));
    RunReplaceByShapeCommand(kShapeRectangle);
    const auto contours = geomtest::Contours(screen.Layer());
    ASSERT_EQ(contours.size(), 2u);
    ExpectRecords(contours[0], Box(100, 100, 120, 110));
    const std::vector<TVectorRecord>& rectangle = contours[1];
    ASSERT_EQ(rectangle.size(), 5u);
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (const TVectorRecord& r : rectangle) {
      EXPECT_TRUE(r.type == 10 || r.type == 11) << int(r.type);
      low[0] = std::min<float>(low[0], r.x);
      low[1] = std::min<float>(low[1], r.y);
      high[0] = std::max<float>(high[0], r.x);
      high[1] = std::max<float>(high[1], r.y);
    }
    EXPECT_NEAR(low[0], 20, 1e-3);
    EXPECT_NEAR(low[1], 20, 1e-3);
    EXPECT_NEAR(high[0], 30, 1e-3);
    EXPECT_NEAR(high[1], 25, 1e-3);
  }
}

TEST(ShapeCommands, WindowOfThreeContoursGivesOneShapeForTheirExtent) {
  // The popup's entry 1 turns counter-clockwise, entry 2 clockwise.
  for (int entry : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "entry " << entry);
    TLineScreen screen;
    SetArcPointLimits(4);
    std::vector<TVectorRecord> layer = Box(20, 20, 30, 30);
    for (const auto& b : {Box(40, 25, 45, 50, true), Box(25, 35, 35, 40)}) layer.insert(layer.end(), b.begin(), b.end());
    const std::vector<TVectorRecord> outside = Box(100, 100, 110, 110);
    layer.insert(layer.end(), outside.begin(), outside.end());
    screen.Write(GetCurrentLayerFileName(), layer);
    TPopupList list;
    FillTurnDirectionList(list);
    list.x = int16_t(TLineScreen::ScreenX(60));
    list.y = int16_t(TLineScreen::ScreenY(60) - 32);
    screen.UseScript(TLineScreen::Window(10, 10, 60, 60) + cadtest::PopupEntryClick(list, entry));
    RunReplaceByShapeCommand(kShapeEllipse);
    const auto contours = geomtest::Contours(screen.Layer());
    ASSERT_EQ(contours.size(), 2u);
    ExpectRecords(contours[0], outside);
    const std::vector<TVectorRecord>& ellipse = contours[1];
    ASSERT_GT(ellipse.size(), 8u);
    EXPECT_FLOAT_EQ(ellipse[0].x, 45.0f);
    EXPECT_FLOAT_EQ(ellipse[0].y, 35.0f);
    for (const TVectorRecord& r : ellipse) {
      const double u = (r.x - 32.5) / 12.5, v = (r.y - 35.0) / 15.0;
      EXPECT_NEAR(u * u + v * v, 1.0, 1e-4);
    }
    EXPECT_EQ(SignedArea(ellipse) > 0, entry == 1);
  }
}

TEST(ShapeCommands, DirectionPopupLeftWithoutAChoiceKeepsTheContours) {
  TLineScreen screen;
  std::vector<TVectorRecord> layer = Box(20, 20, 30, 30);
  const std::vector<TVectorRecord> second = Box(40, 25, 45, 50, true);
  layer.insert(layer.end(), second.begin(), second.end());
  screen.Write(GetCurrentLayerFileName(), layer);
  // The click after Esc would choose entry 1 of a popup still open.
  TPopupList list;
  FillTurnDirectionList(list);
  list.x = int16_t(TLineScreen::ScreenX(60));
  list.y = int16_t(TLineScreen::ScreenY(60) - 32);
  screen.UseScript(TLineScreen::Window(10, 10, 60, 60) + "wait 1\nkey Esc\n" + cadtest::PopupEntryClick(list, 1));
  RunReplaceByShapeCommand(kShapeRectangle);
  ExpectRecords(screen.Layer(), layer);
  EXPECT_EQ(StoreHoldsData, 0);
}

TEST(ShapeCommands, DrillPointsAtTheCentreOfEveryContourInTheWindow) {
  TLineScreen screen;
  std::vector<TVectorRecord> layer = Box(20, 20, 30, 30);
  const std::vector<TVectorRecord> second{Rec(11, 40, 20), Rec(10, 50, 40)};
  layer.insert(layer.end(), second.begin(), second.end());
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Window(10, 10, 60, 60));
  RunDrillPointsCommand();
  ExpectRecords(screen.Layer(), {Rec(11, 25, 25), Rec(10, 25, 25), Rec(11, 45, 30), Rec(10, 45, 30)});
}

TEST(ShapeCommands, ALoneStartMakesNoShapeAndStaysInTheLayer) {
  TLineScreen screen;
  const std::vector<TVectorRecord> box = Box(100, 100, 110, 110);
  std::vector<TVectorRecord> layer = box;
  layer.push_back(Rec(11, 30, 30));
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Window(20, 20, 40, 40));
  RunReplaceByShapeCommand(kShapeRectangle);
  ExpectRecords(screen.Layer(), layer);
  EXPECT_EQ(StoreHoldsData, 0);
}

// A disk that fills at any point of a shape or drill-point replacement, by
// a click or a window, loses no contour, nor the selection the store held
// when the command began: what the layer cannot take stays the selection.
TEST(ShapeCommands, AFullDiskAtAnyPointLosesNoContour) {
  std::vector<TVectorRecord> layer = Box(20, 20, 30, 30);
  for (const auto& b : {Box(40, 25, 45, 50, true), Box(100, 100, 110, 110), Box(120, 100, 130, 110)})
    layer.insert(layer.end(), b.begin(), b.end());
  const std::vector<TVectorRecord> held = Box(150, 150, 160, 170);
  edittest::TEditScreen layout(layer);  // the clicks need the screen's layout
  edittest::ExpectNoContourLostOnAFullDisk({
      {"a rectangle for a click", layer, TLineScreen::Click(25, 20), [] { RunReplaceByShapeCommand(kShapeRectangle); },
       held},
      {"drill points for a window", layer, TLineScreen::Window(10, 10, 60, 60), [] { RunDrillPointsCommand(); }, held},
  });
}

}  // namespace shape_replacement_commands_test

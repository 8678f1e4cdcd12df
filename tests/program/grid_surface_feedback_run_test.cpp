// What the free-form, the directional and the crest surface show while
// the user shapes them, through the real menus, headless. The rectangle 30
// 10 to 70 40 on layer 0, a relief of 0.2 mm cells on layer 1, "Flächen" >
// "Freiformfläche" on it with spacing 10 both ways and no heights: 4 x 3
// grid points. Screenshots during a drag of a grid point, a scroll of its
// height and a typed height show the XOR marker, the value box, the row
// strip and the edit mark; once the tool ends the screen is the one before
// it, pixel for pixel, and a point put down where it was picked leaves the
// grid file as it was, as does a click on the side menu while a caught
// point waits for its place. "Richtfläche" shows its direction arrow in XOR
// while the dialog runs, turns it with the angle while the angle is asked
// and keeps it off the side panel; "Scheitelfläche" marks its crest in a
// colour of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace grid_surface_feedback_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage50Bar = 5, kFreeForm = 11, kDirectional = 6;
constexpr int kMoveRow = 4, kScrollRow = 5;
// The rows of the grid's popup, 192 pixels below the top of the drawing area.
std::string GridRow(int row) { return Click(925, 294 + 21 * (row - 1)); }
// Grid point 1 of row 1 (x 28 + 44 / 3, y 8.5 + 16.5) and point 2 of row 0
// (x 28 + 88 / 3, y 8.5), the first of its row being at x 28.
constexpr double kPointX = 28 + 44.0 / 3, kPointY = 25;
constexpr double kFirstX = 28, kFirstY = 8.5;
// Where the mouse rests for the shots that are compared: on the dialog's title.
const std::string kRest = "move 900 272\n" + Pause(60);
// The screen place of a point of the drawing in the view of the 0.2 mm
// relief (the grid points stand there in the shots).
int ViewX(double x) { return int(std::lround(40.1 + 8.068 * x)); }
int ViewY(double y) { return int(std::lround(761.5 - 8.06 * y)); }

std::string Move(double x, double y) {
  return "move " + std::to_string(ViewX(x)) + " " + std::to_string(ViewY(y)) + "\n" + Pause(40);
}
std::string Press(double x, double y) {
  return "press " + std::to_string(ViewX(x)) + " " + std::to_string(ViewY(y)) + " left\n" + Pause(40);
}
std::string Release(double x, double y) {
  return "release " + std::to_string(ViewX(x)) + " " + std::to_string(ViewY(y)) + " left\n" + Pause(200);
}

std::string DrawRectangle() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");
  return s + "key ctrl+a\n" + Pause(300);
}

// Up to the free-form dialog with its 4 x 3 flat grid.
std::string FreeFormDialog() {
  std::string s = StartScript() + "wait 10\n" + DrawRectangle() + kModuleRelief;
  s += NewFineReliefThen(kPage50Bar);
  s += SideItem(kFreeForm) + Click(ViewX(50), ViewY(40)) + Pause(200);
  s += Typed("10") + Typed("50") + Typed("10") + Typed("50") + Key("Up") + Key("Enter") + Pause(100) + Key("Enter");
  return s + Pause(200);
}

std::vector<TVectorRecord> Records(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class GridFeedbackRun : public ReliefSessionTest {
 protected:
  // The script ends by leaving the dialog (Esc, yes) and the program.
  void Run(const std::string& script, const char* prefix) {
    const TRunResult run = RunHeadless(home_, script + Key("Esc") + Key("y") + "close\n" + Pause(300));
    KeepTrialShots(home_, prefix, {"VekAR2.TMP"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
  }
  TPicture Shot(const char* name) const {
    const TPicture pic = ReadPng(home_.Path() / name);
    EXPECT_TRUE(pic.error.empty()) << name << ": " << pic.error;
    return pic;
  }
};

// Pixels that differ between two shots of one size, but for the cursor's
// coordinate readout at the right end of the status row (it follows the
// mouse).
int ChangedButReadout(const TPicture& a, const TPicture& b) {
  constexpr int kReadoutLeft = 855, kReadoutTop = 49, kReadoutBottom = 67;
  const int all = CountChanged(a, b, 0, 0, a.width - 1, a.height - 1);
  if (all < 0) return all;
  return all - CountChanged(a, b, kReadoutLeft, kReadoutTop, a.width - 1, kReadoutBottom);
}

// Pixels of the box around the screen point of (x, y) that differ between two shots.
int ChangedAround(const TPicture& a, const TPicture& b, double x, double y, int reach) {
  return CountChanged(a, b, ViewX(x) - reach, ViewY(y) - reach, ViewX(x) + reach, ViewY(y) + reach);
}

// Picked, pressed and dragged 12 mm to the right and 6 up, then carried
// back and let go where it was picked: while it moves the XOR marker
// stands at the cursor and the value box beside it; the screen after the
// tool is the one before it, and the grid file is unchanged.
TEST_F(GridFeedbackRun, ADragPutDownWherePickedLeavesScreenAndGridAsTheyWere) {
  std::string s = FreeFormDialog() + kRest + "shot before.png\n";
  s += GridRow(kMoveRow) + Click(ViewX(kPointX), ViewY(kPointY)) + Pause(100);
  s += Press(kPointX, kPointY) + Move(kPointX + 6, kPointY + 3) + Move(kPointX + 12, kPointY + 6) + "shot drag.png\n";
  s += Move(kPointX, kPointY) + "shot back.png\n" + Release(kPointX, kPointY);
  s += Key("Esc") + kRest + "shot after.png\n";
  const std::string gridBefore = [&] {
    // The same dialog alone, for the grid as it was made.
    TempFolder control;
    CopyShippedFiles(control.Path());
    EXPECT_EQ(RunHeadless(control, StartScript()).exitCode, 0);
    PutLayoutArea100x50(control.Path());
    EXPECT_TRUE(RunHeadless(control, FreeFormDialog() + Key("Esc") + Key("y") + "close\n" + Pause(300)).finished);
    return ReadFile(control.Path() / "VekAR2.TMP");
  }();
  Run(s, "grid_drag_back_");
  const TPicture before = Shot("before.png"), drag = Shot("drag.png"), back = Shot("back.png"),
                 after = Shot("after.png");
  ASSERT_EQ(Records(gridBefore).size(), 15u) << "4 x 3 points and their row starts";
  EXPECT_TRUE(Read("VekAR2.TMP") == gridBefore) << "the grid file as it was";
  EXPECT_EQ(ChangedButReadout(before, after), 0)
      << "the screen after the tool is the one before it";
  // While dragged: the marker at the cursor, the box up and to the right of it.
  EXPECT_GT(ChangedAround(before, drag, kPointX + 12, kPointY + 6, 4), 6) << "the XOR marker at the cursor";
  const int boxLeft = ViewX(kPointX + 12) + 4, boxBottom = ViewY(kPointY + 6) - 4;
  EXPECT_GT(CountDark(drag, boxLeft + 2, boxBottom - 30, boxLeft + 60, boxBottom - 2), 40) << "the values in the box";
  EXPECT_EQ(ChangedAround(before, drag, kPointX + 6, kPointY + 3, 4), 0) << "nothing left where it passed";
  EXPECT_GT(ChangedAround(before, back, kPointX, kPointY, 4), 6) << "the marker back on the point";
  EXPECT_EQ(ChangedAround(before, back, kPointX + 12, kPointY + 6, 4), 0) << "and gone from where it was";
}

// A click on the side menu while a caught point waits for its new place is
// no place: the point stays, and so does every other record.
TEST_F(GridFeedbackRun, AClickOnTheSideMenuLeavesTheCaughtPointWhereItWas) {
  std::string s = FreeFormDialog();
  Run(s, "grid_side_before_");
  const std::string before = Read("VekAR2.TMP");
  ASSERT_EQ(Records(before).size(), 15u);
  s = FreeFormDialog() + GridRow(kMoveRow) + Click(ViewX(kFirstX), ViewY(kFirstY)) + Pause(100);
  s += Click(920, 76 + 17 * 2) + Pause(200) + Key("Esc");
  Run(s, "grid_side_menu_");
  EXPECT_TRUE(Read("VekAR2.TMP") == before) << "the grid as it was";
}

// A drag let go elsewhere moves the point there: the first point of row 0
// with its row start, the other records unchanged.
TEST_F(GridFeedbackRun, ADragLetGoElsewhereMovesThePointWithItsRowStart) {
  std::string s = FreeFormDialog() + GridRow(kMoveRow) + Click(ViewX(kFirstX), ViewY(kFirstY)) + Pause(100);
  s += Press(kFirstX, kFirstY) + Move(kFirstX + 4, kFirstY + 2) + Move(kFirstX + 8, kFirstY + 4) +
       Release(kFirstX + 8, kFirstY + 4) + Key("Esc") + "shot moved.png\n";
  Run(s, "grid_drag_moved_");
  const std::vector<TVectorRecord> grid = Records(Read("VekAR2.TMP"));
  ASSERT_EQ(grid.size(), 15u);
  EXPECT_NEAR(grid[1].x, kFirstX + 8, 0.2) << "the point where it was let go";
  EXPECT_NEAR(grid[1].y, kFirstY + 4, 0.2);
  EXPECT_EQ(grid[1].z, 0.0f);
  EXPECT_EQ(grid[0].type, 11);
  EXPECT_EQ(grid[0].x, grid[1].x) << "the row start goes with its first point";
  EXPECT_EQ(grid[0].y, grid[1].y);
  EXPECT_NEAR(grid[2].x, 28 + 44.0 / 3, 1e-3) << "the next point stays";
  EXPECT_NEAR(grid[2].y, kFirstY, 1e-3);
  // The marker drawn at the new place, none left at the old one.
  const TPicture moved = Shot("moved.png");
  auto markerPixels = [&](double x, double y) {  // colour 13, magenta
    int n = 0;
    for (int py = ViewY(y) - 5; py <= ViewY(y) + 5; ++py)
      for (int px = ViewX(x) - 5; px <= ViewX(x) + 5; ++px) {
        const uint32_t c = moved.At(px, py);
        n += (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 120 && (c & 0xFF) > 150;
      }
    return n;
  };
  EXPECT_GE(markerPixels(grid[2].x, grid[2].y), 5) << "a marker as the grid draws it";
  EXPECT_GE(markerPixels(grid[1].x, grid[1].y), 5) << "the moved point marked";
  EXPECT_EQ(markerPixels(kFirstX, kFirstY), 0) << "nothing left where it stood";
}


// Red pixels (colour 12 of the palette) of the rectangle.
int CountRed(const TPicture& pic, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = pic.At(x, y);
      n += (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 110;
    }
  return n;
}

// Row 5 on grid point 1 of row 1: three wheel steps up show 0.300 in the
// value box beside the point and the point's row in the strip above the
// drawing, peaking over the point; three down and Enter bring back the
// height it had, and the screen and the grid file are as before. Two
// steps up and Enter keep 0.2.
TEST_F(GridFeedbackRun, ScrollingAHeightShowsItsValueAndRowAndLeavesNothingBehind) {
  const std::string pick = GridRow(kScrollRow) + Click(ViewX(kPointX), ViewY(kPointY)) + Pause(100);
  std::string up, down;
  for (int i = 0; i < 3; ++i) up += "wheel 120\n" + Pause(60), down += "wheel -120\n" + Pause(60);
  std::string s = FreeFormDialog() + kRest + "shot before.png\n" + pick + up + "shot scrolled.png\n" + down +
                  "shot down.png\n" + Key("Enter") + Key("Esc") + kRest + "shot after.png\n";
  // Then two steps up kept.
  s += pick + "wheel 120\n" + Pause(60) + "wheel 120\n" + Pause(60) + Key("Enter") + Key("Esc");
  Run(s, "grid_scroll_");
  const TPicture before = Shot("before.png"), scrolled = Shot("scrolled.png"), down3 = Shot("down.png"),
                 after = Shot("after.png");
  EXPECT_EQ(ChangedButReadout(before, after), 0) << "the screen after the tool is the one before it";
  // The value box: 4 px right of the point, its bottom 4 px above it, 16 px high.
  const int boxLeft = ViewX(kPointX) + 4, boxTop = ViewY(kPointY) - 20;
  EXPECT_GT(CountDark(scrolled, boxLeft + 2, boxTop + 2, boxLeft + 62, boxTop + 14), 20) << "the height shown";
  EXPECT_GT(CountChanged(scrolled, down3, boxLeft + 2, boxTop + 2, boxLeft + 62, boxTop + 14), 3)
      << "0.300 and 0.000 differ in a digit";
  // The strip from the top of the window to the drawing: the row's profile in red, highest over the point.
  constexpr int kStripBottom = 62;
  EXPECT_EQ(CountRed(before, 40, 0, 850, kStripBottom), 0);
  int peakX = -1, peakY = 1000;
  for (int y = 0; y <= kStripBottom && peakX < 0; ++y)
    for (int x = 40; x <= 850; ++x) {
      const uint32_t c = scrolled.At(x, y);
      if ((c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 110) {
        peakX = x, peakY = y;
        break;
      }
    }
  EXPECT_NEAR(peakX, ViewX(kPointX), 2) << "the profile peaks over the point (at y " << peakY << ")";
  EXPECT_GT(CountRed(scrolled, ViewX(28) - 2, peakY, ViewX(72) + 2, kStripBottom), 100) << "the row drawn across";
  const std::vector<TVectorRecord> grid = Records(Read("VekAR2.TMP"));
  ASSERT_EQ(grid.size(), 15u);
  for (size_t i = 0; i < grid.size(); ++i)
    EXPECT_NEAR(grid[i].z, i == 7 ? 0.2f : 0.0f, 1e-5) << "record " << i << ": only the two kept steps";
}


// Pixels of a 5 x 5 box around the drawing's point (x, y) that differ between two shots.
int ChangedAt(const TPicture& a, const TPicture& b, double x, double y) {
  return CountChanged(a, b, ViewX(x) - 2, ViewY(y) - 2, ViewX(x) + 2, ViewY(y) + 2);
}

// "Richtfläche" on the rectangle: the arrow through the box's centre (50
// 25), half as long as the box is wide (20), along the angle. While the
// dialog runs it stands at 0 degrees; in the angle's popup a step up
// turns it to 10 degrees; a cancel brings back 0 and the screen as it
// was; three steps taken turn it to 30; once the dialog is left no arrow
// pixel stays.
TEST_F(GridFeedbackRun, TheDirectionArrowTurnsWithTheAngleAndLeavesNothingBehind) {
  constexpr int kAngleRow = 4;
  const std::string kPlus = Click(1002, 455) + Pause(100);  // the angle popup's plus button (OK at 983 421)
  std::string s = StartScript() + "wait 10\n" + DrawRectangle() + kModuleRelief;
  s += NewFineReliefThen(kPage50Bar) + kRest + "shot plain.png\n";
  s += SideItem(kDirectional) + Click(ViewX(50), ViewY(40)) + Pause(200) + kRest + "shot dialog0.png\n";
  s += Row(kAngleRow) + Pause(100) + "shot spin0.png\n" + kPlus + "shot spin10.png\n" + Key("Esc") + kRest +
       "shot cancelled.png\n";
  s += Row(kAngleRow) + Pause(100) + kPlus + kPlus + kPlus;
  s += Click(983, 421) + kRest + "shot dialog30.png\n" + Key("Esc") + kRest + "shot left.png\n";
  const TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "direction_arrow_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture plain = Shot("plain.png"), dialog0 = Shot("dialog0.png"), spin0 = Shot("spin0.png"),
                 spin10 = Shot("spin10.png"), cancelled = Shot("cancelled.png"), dialog30 = Shot("dialog30.png"),
                 left = Shot("left.png");
  const double t10 = std::tan(10 * M_PI / 180), t30 = std::tan(30 * M_PI / 180);
  // Points on the shaft at 0, 10 and 30 degrees, inside the rectangle and off its edges.
  struct TOnShaft {
    double x, y;
  };
  const TOnShaft at0[] = {{35, 25}, {45, 25}, {65, 25}};
  const TOnShaft at10[] = {{35, 25 - 15 * t10}, {65, 25 + 15 * t10}};
  const TOnShaft at30[] = {{38, 25 - 12 * t30}, {62, 25 + 12 * t30}};
  for (const TOnShaft& p : at0) {
    EXPECT_GT(ChangedAt(plain, dialog0, p.x, p.y), 0) << "the arrow at 0 over " << p.x;
    EXPECT_GT(ChangedAt(plain, spin0, p.x, p.y), 0) << "and while the angle is asked";
    EXPECT_EQ(ChangedAt(plain, spin10, p.x, p.y), 0) << "gone once turned, at " << p.x;
    EXPECT_EQ(ChangedAt(plain, dialog30, p.x, p.y), 0);
  }
  for (const TOnShaft& p : at10) EXPECT_GT(ChangedAt(plain, spin10, p.x, p.y), 0) << "the arrow at 10 over " << p.x;
  for (const TOnShaft& p : at30) {
    EXPECT_GT(ChangedAt(plain, dialog30, p.x, p.y), 0) << "the arrow at 30 over " << p.x;
    EXPECT_EQ(ChangedAt(plain, left, p.x, p.y), 0) << "nothing left at " << p.x;
  }
  EXPECT_EQ(ChangedButReadout(dialog0, cancelled), 0) << "a cancelled angle: the dialog as it was";
  // Inside the rectangle, off its edges, the screen after the dialog is the one before it.
  EXPECT_EQ(CountChanged(plain, left, ViewX(31), ViewY(39), ViewX(69), ViewY(11)), 0) << "no arrow pixel left";
  EXPECT_EQ(Read("EIGENSCH.TMP").find("SURFAR"), std::string::npos) << "the dialog left: nothing stored";
}


// "Scheitelfläche" on the rectangle with the line 40 25 to 60 25 inside it
// as the crest: while the dialog runs the crest stands in a marking colour
// of its own (colour 10, green) apart from the area's contours (colour 12,
// red), and the crest's prompt has left the strip; the dialog left, both
// go back to the drawing in the parked colour.
TEST_F(GridFeedbackRun, TheCrestIsMarkedInAColourOfItsOwn) {
  constexpr int kCrest = 12;
  std::string s = StartScript() + "wait 10\n" + DrawRectangle();
  s += Click(920, 76 + 17 * 2) + Typed("40 25") + Typed("60 25") + Key("Esc") + "key ctrl+a\n" + Pause(300);
  s += kModuleRelief + NewFineReliefThen(kPage50Bar) + kRest + "shot plain.png\n";
  s += SideItem(kCrest) + Click(ViewX(50), ViewY(40)) + Pause(200) + Click(ViewX(50), ViewY(25)) + Pause(200) + kRest +
       "shot crest.png\n" + Key("Esc") + kRest + "shot left.png\n";
  const TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "crest_colour_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture plain = Shot("plain.png"), crest = Shot("crest.png"), left = Shot("left.png");
  auto green = [](const TPicture& pic, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        const uint32_t c = pic.At(x, y);
        n += (c >> 8 & 0xFF) > 150 && (c >> 16 & 0xFF) < 140 && (c & 0xFF) < 140;
      }
    return n;
  };
  const int lineX1 = ViewX(42), lineX2 = ViewX(58), lineY = ViewY(25);
  EXPECT_GT(green(crest, lineX1, lineY - 1, lineX2, lineY + 1), lineX2 - lineX1 - 4) << "the crest in green";
  EXPECT_GT(CountRed(crest, ViewX(32), ViewY(40) - 1, ViewX(68), ViewY(40) + 1), ViewX(68) - ViewX(32) - 4)
      << "the area's top edge in red";
  EXPECT_EQ(green(crest, ViewX(32), ViewY(40) - 1, ViewX(68), ViewY(40) + 1), 0) << "the area not in the crest's colour";
  EXPECT_EQ(green(left, 40, 70, 850, 760), 0) << "no crest colour once the dialog is left";
  EXPECT_EQ(CountChanged(plain, crest, 0, 17, 850, 50), 0) << "the strip shows the icon bar again, no prompt";
}


// Row 6 on grid point 1 of row 1, the height 2 typed: the point is marked
// in colour 12 while its height is asked, and afterwards the screen around
// it is the one before (no ring of the mark left in another colour); the
// grid holds the typed height.
TEST_F(GridFeedbackRun, TypingAHeightLeavesNoMarkAroundThePoint) {
  constexpr int kTypeRow = 6;
  std::string s = FreeFormDialog() + kRest + "shot before.png\n" + GridRow(kTypeRow) +
                  Click(ViewX(kPointX), ViewY(kPointY)) + Pause(200) + "shot asked.png\n" + Typed("2") + Key("Esc") +
                  kRest + "shot after.png\n";
  Run(s, "grid_type_");
  const TPicture before = Shot("before.png"), asked = Shot("asked.png"), after = Shot("after.png");
  EXPECT_GE(CountRed(asked, ViewX(kPointX) - 4, ViewY(kPointY) - 4, ViewX(kPointX) + 4, ViewY(kPointY) + 4), 8)
      << "the point marked in red while asked";
  EXPECT_EQ(ChangedAround(before, after, kPointX, kPointY, 8), 0) << "nothing left around the point";
  const std::vector<TVectorRecord> grid = Records(Read("VekAR2.TMP"));
  ASSERT_EQ(grid.size(), 15u);
  EXPECT_EQ(grid[7].z, 2.0f) << "the typed height";
}


// A rectangle 76 40 to 95 82 near the side panel: at 45 degrees the arrow's
// head (100.3 75.8) lies under the panel of the profile preview. The panel
// keeps every pixel while the arrow stands beside it, and once the dialog
// is left the drawing under the panel is as before: the arrow never went
// into the panel's saved screen.
TEST_F(GridFeedbackRun, TheArrowStaysOffTheSidePanel) {
  constexpr int kAngleRow = 4;
  const std::string plus = Click(1002, 455) + Pause(100);
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Click(920, 76 + 17 * 21) + Typed("76 40") + Typed("95 82") + Key("Esc") + "key ctrl+a\n" + Pause(300);
  s += kModuleRelief + NewFineReliefThen(kPage50Bar) + kRest + "shot plain.png\n";
  s += SideItem(kDirectional) + Click(ViewX(85), ViewY(82)) + Pause(200) + kRest + "shot dialog0.png\n";
  s += Row(kAngleRow) + Pause(100) + plus + plus + plus + plus + Click(983, 421);
  s += Row(kAngleRow) + Pause(100) + Key("Backspace") + Key("Backspace") + Key("Backspace") + Key("Backspace") +
       Key("Backspace") + Key("Backspace") + Typed("45") + kRest + "shot dialog45.png\n" + Key("Esc") + kRest +
       "shot left.png\n";
  const TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  KeepTrialShots(home_, "direction_panel_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture plain = Shot("plain.png"), dialog0 = Shot("dialog0.png"), dialog45 = Shot("dialog45.png"),
                 left = Shot("left.png");
  constexpr int kPanelLeft = 816, kPanelTop = 97, kPanelRight = 1022, kPanelBottom = 222;
  EXPECT_EQ(CountChanged(dialog0, dialog45, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom), 0)
      << "the panel untouched by the arrow";
  EXPECT_GT(ChangedAt(plain, dialog45, 94, 61 + 8.5), 0) << "the arrow beside the panel";
  EXPECT_GT(ChangedAt(plain, dialog45, 80, 61 - 5.5), 0) << "and behind the box's centre";
  EXPECT_EQ(CountChanged(plain, left, 818, 100, 849, 220), 0) << "nothing left under the panel";
  EXPECT_EQ(ChangedAt(plain, left, 94, 61 + 8.5), 0) << "nor beside it";
}

}  // namespace

}  // namespace grid_surface_feedback_run_test

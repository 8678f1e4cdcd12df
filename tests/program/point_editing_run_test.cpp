// Point editing through the real menus, headless, with typed points: a
// closed square 20 x 20 from the "Zeichnen" page, its start moved to
// (20, 20) ("Bemaßen", "Startpunkt"), a point (10, 25) inserted into its
// first segment, its corner (0, 0) moved to (-5, -5) and its closing
// segment deleted ("Punkte"). The layer file must hold exactly the records
// of these edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace point_editing_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

// Menu-bar titles (x of their captions) and the lines of their pages.
constexpr int kDrawTitle = 115, kMeasureTitle = 165, kPointsTitle = 212;
constexpr int kRectangleDxDy = 23;  // "Zeichnen"
constexpr int kStartPoint = 4;      // "Bemaßen"
constexpr int kInsertPoint = 3, kMovePoint = 4, kDeleteSegment = 20;  // "Punkte"

std::string InDrawing() { return "move 400 300\n" + Pause(50); }
std::string Page(int title) { return Click(title, 8) + Key("Esc"); }

std::string SessionScript(const std::string& shotFolder) {
  std::string s = StartScript() + "wait 10\n";
  s += Page(kDrawTitle) + SideLine(kRectangleDxDy) + Typed("0 0") + Typed("20 20");
  // The contour by a point on its first segment, then the new start vertex.
  s += Page(kMeasureTitle) + SideLine(kStartPoint) + Typed("10 0") + Typed("20 20");
  // Now 20,20 - 0,20 - 0,0 - 20,0 - 20,20. The first segment by a point on
  // it, then the new vertex; its prompt also ends on the menu.
  s += Page(kPointsTitle) + SideLine(kInsertPoint) + InDrawing() + Typed("10 20") + Typed("10 25");
  // The corner (0, 0) follows the typed target; the command offers itself
  // again until Esc. Its prompt ends when the cursor stands on the menu, so
  // the mouse goes into the drawing first.
  s += Page(kPointsTitle) + SideLine(kMovePoint) + InDrawing() + Typed("0 0") + Typed("-5 -5") + Key("Esc");
  // The closing segment (20, 0) - (20, 20): the contour opens there.
  s += Page(kPointsTitle) + SideLine(kDeleteSegment) + Typed("20 10");
  s += "shot " + shotFolder + "/points.png\nclose\n" + Pause(300);
  return s;
}

struct TWant {
  int type;
  float x, y;
};

TEST(PointEditingRun, SquareGetsANewStartAnInsertedPointAMovedCornerAndLosesASegment) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, SessionScript(home.Path().string()));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<TFileRecord> records = ParseRecords(ReadFile(home.Path() / "Layer15.TMP"), 0, SIZE_MAX);
  // Start (20, 20): 20,20 - 0,20 - 0,0 - 20,0 - 20,20; the insertion puts
  // (10, 25) between the first two; the move takes (0, 0); deleting the
  // last segment leaves a one-record remainder, which is dropped.
  const TWant want[] = {{11, 20, 20}, {10, 10, 25}, {10, 0, 20}, {10, -5, -5}, {10, 20, 0}};
  SCOPED_TRACE(ReadFile(home.Path() / "MENUREC.TXT"));
  ASSERT_EQ(records.size(), std::size(want));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].type, want[i].type) << i;
    EXPECT_EQ(records[i].x, want[i].x) << i;
    EXPECT_EQ(records[i].y, want[i].y) << i;
    EXPECT_EQ(records[i].z, 0.0f) << i;
  }
}

}  // namespace

}  // namespace point_editing_run_test

// The interactive zoom commands: the zoom bar's pans, zoom by window on the
// prompt line and the zoom popup's choices, checked by the view they fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "model/vector_store.h"
#include "platform/script.h"
#include "ui/graphic_controls.h"
#include "ui/zoom_commands.h"
#include "view/extents.h"
#include "view/view_screen.h"

namespace zoom_commands_test {

using namespace viewtest;

namespace {

class ZoomCommands : public LayerFilesScreenTest {};

TEST_F(ZoomCommands, ZoomBarPansOneStepBeyondTheLayoutAtMost) {
  ViewSetFlag = 1;
  FitViewToExtent(Extent(0, 0, 50, 37.5f));
  int moves = 0;
  for (int i = 0; i < 6; ++i) {
    const bool inside = !(WorldXMax > LayoutArea.maxCorner.x);
    const double expected = WorldXMin + 0.7 * (double(WorldXMax) - WorldXMin);
    const float before = CurrentViewExtent.minCorner.x;
    ApplyZoomBarChoice("", 0, 6);  // pan right
    const bool moved = CurrentViewExtent.minCorner.x != before;
    EXPECT_EQ(moved, inside) << "step " << i;
    if (moved) { EXPECT_NEAR(float(CurrentViewExtent.minCorner.x), expected, 1e-3); }
    moves += moved;
  }
  EXPECT_GE(moves, 1);
  EXPECT_LT(moves, 6) << "panning stops beyond the layout area";
}

TEST_F(ZoomCommands, ZoomToWindowShowsTheRectangleGiven) {
  ViewSetFlag = 1;
  FitViewToExtent(Extent(0, 0, 100, 75));
  auto useScript = [](const std::string& text) {
    std::ofstream(std::getenv("TORV_SCRIPT")) << text;
    plat::ResetScript();
  };
  useScript("text 30 20\nkey Enter\ntext 10 5\nkey Enter\n");
  ZoomToWindow("", 0);
  ExpectViewExtent(10, 5, 30, 20);
  // Cancelled at either corner, or no area: the view stays.
  for (const char* script : {"key Esc\n", "text 1 2\nkey Enter\nkey Esc\n", "text 1 2\nkey Enter\ntext 1 9\nkey Enter\n"}) {
    useScript(script);
    ZoomToWindow("", 0);
    ExpectViewExtent(10, 5, 30, 20);
  }
  // The zoom bar's choice 10 is the same command.
  useScript("text 12 6\nkey Enter\ntext 20 10\nkey Enter\n");
  ApplyZoomBarChoice("", 0, 10);
  ExpectViewExtent(12, 6, 20, 10);
}

// The zoom bar runs until it is left: two pans to the right, each applied
// as it is clicked, then its close button.
TEST_F(ZoomCommands, TheZoomBarTakesChoicesUntilItIsClosed) {
  ViewSetFlag = 1;
  FitViewToExtent(Extent(0, 0, 20, 15));
  const double step = 0.7 * (double(WorldXMax) - WorldXMin);
  const float start = CurrentViewExtent.minCorner.x;
  const int w = MaxX + 1, c = w - 136;
  auto click = [](int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick " + std::to_string(x) + " " +
           std::to_string(y) + "\nwait 5\n";
  };
  const std::string right = click(c + 40 * 2 + 20, 114 + 40 + 20);  // button 6 of the 3 x 3 grid
  std::ofstream(std::getenv("TORV_SCRIPT")) << right + right + click(w - 18, 95);
  plat::ResetScript();
  RunZoomBar("", 0);
  EXPECT_FALSE(CloseRequested) << "left by its close button, not by the script's end";
  EXPECT_NEAR(float(CurrentViewExtent.minCorner.x), float(start + 2 * step), 0.1) << "two pans, not one";
}

// Bit 5 of the kind (the tool path preview gives 36 for kind 4) makes the
// zoom bar start from the layout area, and every picture it paints is the
// kind without that bit: a zoom out from the layout area, then its close.
TEST_F(ZoomCommands, BitFiveStartsFromTheLayoutAreaAndPaintsTheKindWithoutIt) {
  ViewSetFlag = 1;
  LayoutArea = Extent(0, 0, 100, 75);
  FitViewToExtent(Extent(0, 0, 20, 15));
  ViewKind = 99;
  const int w = MaxX + 1, c = w - 136;
  auto click = [](int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick " + std::to_string(x) + " " +
           std::to_string(y) + "\nwait 5\n";
  };
  std::ofstream(std::getenv("TORV_SCRIPT")) << click(c + 60, 294) + click(w - 18, 95);  // "ZOOM -", close
  plat::ResetScript();
  RunZoomBar("", 36);
  EXPECT_EQ(ViewKind, 4) << "the tool layers with their width, not the empty kind 36";
  const double width = double(CurrentViewExtent.maxCorner.x) - CurrentViewExtent.minCorner.x;
  EXPECT_NEAR((double(CurrentViewExtent.maxCorner.x) + CurrentViewExtent.minCorner.x) / 2, 50.0, 1.0)
      << "zoomed out about the layout area's centre";
  EXPECT_GE(width, 300.0) << "three times the layout area";
}

TEST_F(ZoomCommands, TheZoomPopupOffersAllTheStoreAndFixedLevels) {
  auto pick = [](int entry, int storeChoice) {
    // The list opens 52 pixels down below the zoom-out button of the view
    // bar, or at the mouse while the bar does not show that button.
    MouseX = 20;
    const int x = (ViewBarButtons[3].flag != 0 ? ViewBarButtons[3].x1 : MouseX) + 12;
    const int y = 52 + 4 + (entry - 1) * 21 + 10;
    std::ofstream(std::getenv("TORV_SCRIPT")) << "click " << x << " " << y << "\n";
    plat::ResetScript();
    ShowZoomPopup("", 0, storeChoice);
  };
  ViewBarButtons[3] = TButtonRect{};  // no view bar left by an earlier test: the list opens at the mouse
  ViewSetFlag = 1;
  FitViewToExtent(Extent(0, 0, 100, 75));
  pick(9, 13);  // 500 %: a tenth of the layout area's size either side of its centre
  ExpectViewExtent(40, 30, 60, 45);
  pick(1, 13);  // everything: the drawing layers
  ExpectViewExtent(10, 20, 40, 30);
  WriteRecordFile(kVectorStoreName, {Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, 8, 7)});
  StoreHoldsData = true;
  pick(2, 255);  // the store is not offered to this caller
  ExpectViewExtent(10, 20, 40, 30);
  pick(2, 13);
  ExpectViewExtent(2, 3, 8, 7);
}

}  // namespace

}  // namespace zoom_commands_test

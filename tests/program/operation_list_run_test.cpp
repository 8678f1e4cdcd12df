// The relief operation list editor in the real program, headless: three
// operations of layer 0 (with their property lines) are selected and parked
// as the operation list when the relief module starts; "Bearbeiten" ->
// "Operationsliste" (1734) opens the list window beside the editor's popup,
// End makes the last operation current, the order dialog moves it one place
// forward and OK ends it. The list comes back to the drawing with the two
// operations exchanged and every record as it was. The screenshot of the
// list window is kept with TORV_TRIAL_SHOTS=folder.
#include <gtest/gtest.h>

#include <string>

#include "model/relief_header.h"
#include "relief/core/relief_layer.h"
#include "relief_session.h"
#include "support/counting_relief.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace operation_list_run_test {

namespace {

using namespace torvtest;

using reliefrun::kModuleRelief;
using reliefrun::PutParamBytes;
using reliefrun::Shot;
using reliefrun::SideItem;
constexpr int kPageEdit = 1;          // "Bearbeiten" on page 44
constexpr int kListEditorOnPage = 11;  // "Operationsliste" on page 46
// The graphic area's top: under the menu bar (51) and the ruler (14).
constexpr int kGraphicTop = 65;
// Rows of the editor's and the order dialog's popups: the popup stands 273
// pixels below the graphic area's top, under its 24-pixel title, rows of 21
// pixels; it is wider than the side panel and so ends at the window's right
// edge.
std::string PopupRow(int row) { return Click(1000, kGraphicTop + 273 + 28 + (row - 1) * 21 + 10); }
// The list window: 200 pixels left of the side panel (x 855), from 17 to 288
// pixels below the graphic area's top; the white bar of the current line 111
// to 128 pixels below the top of its inner area (28 below the window's top).
constexpr int kWindowX1 = 655, kWindowX2 = 854, kWindowY1 = kGraphicTop + 17, kWindowY2 = kGraphicTop + 288;
constexpr int kBarY = kWindowY1 + 28 + 120;
constexpr int kEditorOrderRow = 7, kOrderForwardRow = 4, kOrderOkRow = 7;

// Three operations: a contour cylinder, a surface through a grid, a ball surface.
const std::string kFirst = Records({Rec(11, 10, 10, -1001), Rec(10, 40, 10), Rec(10, 40, 40), Rec(10, 10, 10)});
const std::string kSecond = Records({Rec(11, 50, 10, -1002), Rec(10, 80, 10), Rec(10, 80, 40), Rec(10, 50, 10)});
const std::string kThird = Records({Rec(11, 90, 10, -1003), Rec(10, 120, 10), Rec(10, 120, 40), Rec(10, 90, 10)});
const std::string kStore =
    "#000001\r\nKOZYLI \"PROFIL1.PLI\" 0.5 10 10 40 40 4\r\n#000002\r\nSURFAS 0 20 30 1 5\r\n"
    "#000003\r\nBALLFL 1.5 2 1 1 0 105 25 15 15 132\r\n";

class OperationListRun : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    WriteFile(home_.Path() / "RELAR0.TMR", CountingRelief(6, 14, 100, "Liste"));
    WriteFile(home_.Path() / "Layer0.TMP", kFirst + kSecond + kThird);
    WriteFile(home_.Path() / "EIGENSCH.TMP", kStore);
    // No relief layer kept from an earlier run (a number beyond the
    // layers): the parked selection is the list.
    PutParamBytes(home_.Path(), 3, kReliefLayerSettingByte, std::string(1, '\xFF'));
  }
  void TearDown() override { reliefrun::KeepTrialShots(home_, "operation_list_"); }
  TempFolder home_;
};

TEST_F(OperationListRun, EditorOrderDialogMovesTheLastOperationForward) {
  std::string s = StartScript() + "wait 10\n" + Click(10, 61) + "key ctrl+a\n" + Pause(300);
  s += kModuleRelief + SideItem(kPageEdit) + Shot(home_, "page46.png");
  s += SideItem(kListEditorOnPage) + Shot(home_, "editor.png");
  s += "key End\n" + Pause(300) + Shot(home_, "last.png");
  s += PopupRow(kEditorOrderRow) + Shot(home_, "order.png");
  s += PopupRow(kOrderForwardRow) + PopupRow(kOrderOkRow) + Shot(home_, "after.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << "no message on the way\n" << transcript;

  // The list, parked while the module ran, is the selection again: the third
  // operation now stands before the second, each record as it was.
  EXPECT_EQ(ReadFile(home_.Path() / "Layer0.TMP") + ReadFile(home_.Path() / "VekAR1.TMP"),
            kFirst + kThird + kSecond);

  const TPicture page = ReadPng(home_.Path() / "page46.png"), editor = ReadPng(home_.Path() / "editor.png");
  const TPicture last = ReadPng(home_.Path() / "last.png"), order = ReadPng(home_.Path() / "order.png");
  const TPicture after = ReadPng(home_.Path() / "after.png");
  for (const TPicture* p : {&page, &editor, &last, &order, &after}) ASSERT_EQ(p->error, "");
  // The list window left of the popup column and its white bar under the
  // current line.
  EXPECT_GT(CountChanged(editor, page, kWindowX1, kWindowY1, kWindowX2, kWindowY2), 5000) << "the list window";
  int white = 0;
  for (int x = kWindowX1 + 5; x <= kWindowX2 - 5; ++x) white += (editor.At(x, kBarY) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 100) << "the bar of the current line (pictures and text on it)";
  // End makes the third operation current: the window's lines move up.
  EXPECT_GT(CountChanged(last, editor, kWindowX1 + 8, kWindowY1 + 28, kWindowX2 - 8, kWindowY2 - 3), 200)
      << "another operation in the middle";
  EXPECT_GT(CountChanged(order, last, 856, kGraphicTop + 273, 1023, 600), 1000) << "the order dialog's popup";
  EXPECT_EQ(CountChanged(after, page, kWindowX1, kWindowY1, kWindowX2, kWindowY2), 0)
      << "the window closed with the dialog";
}

}  // namespace

}  // namespace operation_list_run_test

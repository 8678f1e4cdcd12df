// The relief milling dialog as a new user meets it, headless at 768 x 596
// (a small screen): the relief of the relief sessions (a contour cylinder,
// built at 1024 x 768), a roughing tool in the first block and the finishing
// tool put into the second (intermediate) block. "Relief > Fräsen >
// Relieffräsen" shows the dialog inside the window with no text cut (the
// transcript's layout lines stay away); F1 is refused with a message that
// names the tool and the rule; Enter in the strategy list keeps the
// strategy and goes on; the number field shows its value once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "support/program_runner.h"
#include "relief_session.h"

namespace relief_milling_dialog_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kScreenWidth = 768, kScreenHeight = 596;
// Line i of the side menu at 768 x 596 (the side panel's 168 pixels at the
// right edge).
std::string SmallSideItem(int i) { return Click(kScreenWidth - 104, 76 + 17 * i) + Pause(300); }
constexpr int kPage47 = 2, kMillingOnPage47 = 0;

TToolRecord BallTool(float ball, int16_t station, const char* name) {
  TToolRecord t;
  SetToolRecordDefaults(t, station);
  t.ballRadius = ball;
  t.shankRadius = ball;
  t.plungeDepth = 5;
  t.changeStation = station;
  std::memset(t.name, 0, sizeof t.name);
  t.name[0] = uint8_t(std::strlen(name));
  std::memcpy(t.name + 1, name, std::strlen(name));
  return t;
}

template <typename T>
std::string BytesOf(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

class ReliefMillingDialogRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    const fs::path dir = home_->Path();
    CopyShippedFiles(dir);
    // The dialog's layout follows its texts: the test reads them from the
    // same message file as the program.
    setenv("TORV_HOME", dir.c_str(), 1);
    OpenMessageFile();
    unsetenv("TORV_HOME");
    ASSERT_FALSE(GetMessageLine(1845).empty());
    ASSERT_EQ(RunHeadless(*home_, StartScript()).exitCode, 0);
    PutLayoutArea100x50(dir);
    const TRunResult build =
        RunHeadless(*home_, StartScript() + "wait 10\n" + ContourCylinderLines() + "close\n" + Pause(300));
    ASSERT_TRUE(build.finished);
    ASSERT_EQ(build.exitCode, 0);
    PutParamBytes(dir, kToolTableBlock, 0, BytesOf(BallTool(1.5f, 1, "Kugel 3")));
    PutParamBytes(dir, kToolTableBlock, int(sizeof(TToolRecord)), BytesOf(BallTool(0.5f, 2, "Kugel 1")));
    TLayerMillingBlock b;
    std::memcpy(&b, ReadParamBytes(dir, kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
    b.slots[kRoughingSlot].tool = 0;
    b.slots[kRoughingSlot].letter = 'K';
    b.slots[kIntermediateSlot].tool = 1;  // the finishing tool, one block too early
    b.slots[kIntermediateSlot].letter = 'R';
    b.slots[kFinishingSlot].tool = -1;
    PutParamBytes(dir, kLayerMillingBlock, 0, BytesOf(b));
    std::remove((dir / "transcript.txt").c_str());
    // The dialog; F1 refused (the box answered); Enter twice from the first
    // tool number: the field keeps it, the strategy list keeps 'K' and the
    // direction list opens; Esc closes it, Esc in the next field the dialog.
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SmallSideItem(kPage47) +
                    SmallSideItem(kMillingOnPage47);
    s += Shot(*home_, "dialog.png") + "key F1\n" + Pause(50) + "key Enter\n" + Pause(300);
    s += Key("Enter") + Shot(*home_, "list.png") + Key("Enter") + Shot(*home_, "after_list.png");
    s += Key("Esc") + Key("Esc") + Shot(*home_, "closed.png") + "close\n" + Pause(300);
    run_ = RunHeadlessIn(dir, s, std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
    // The dialog again: a click on the first block's step cell (its sketch
    // beside it), a click on its layer cell while the step has the focus,
    // a number typed; Esc leaves the dialog, Esc the menu.
    const TMillingDialogLayout l = LayOutMillingDialog(false, kScreenWidth, kScreenHeight);
    const int x = l.valueColumn * 8 + 20;
    s = StartScript() + "wait 10\n" + kModuleRelief + SmallSideItem(kPage47) + Shot(*home_, "clicks_before.png");
    s += SmallSideItem(kMillingOnPage47);
    s += Shot(*home_, "clicks_open.png") + Click(x, CellRowY(l, 5)) + Shot(*home_, "clicks_step.png");
    s += Click(x, CellRowY(l, 7)) + "text 9\n" + Pause(50) + Shot(*home_, "clicks_typed.png");
    s += Key("Esc") + Shot(*home_, "clicks_closed.png") + Key("Esc") + "close\n" + Pause(300);
    clicks_ = RunHeadlessIn(dir, s, std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
  }
  // The middle of the first block's cell of row r (rows as the dialog counts
  // them: 1 the tool, 3 the strategy ... 7 the layers).
  static int CellRowY(const TMillingDialogLayout& l, int r) { return (l.blockTop[0] + 1 + (r - 2)) * 16 + 10; }
  static void TearDownTestSuite() {
    CloseMessageFile();
    KeepTrialShots(*home_, "dialog_");
    home_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  static std::string Transcript() { return ReadFile(home_->Path() / "transcript.txt"); }
  static TPicture Picture(const char* name) { return ReadPng(home_->Path() / name); }
  static std::unique_ptr<TempFolder> home_;
  static TRunResult run_, clicks_;
};
std::unique_ptr<TempFolder> ReliefMillingDialogRun::home_;
TRunResult ReliefMillingDialogRun::run_;
TRunResult ReliefMillingDialogRun::clicks_;

TEST_F(ReliefMillingDialogRun, TheRefusalNamesTheToolAndTheRule) {
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Werkzeug nicht verwendbar!\\nWerkzeug 1 \"Kugel 1\", Vorschlichten:\\n"
                            "Vorschlichten ist der Zwischenschritt:\\ndazu gehört ein Schlichtwerkzeug."),
            std::string::npos)
      << transcript;
}

TEST_F(ReliefMillingDialogRun, TheDialogFitsTheSmallScreenWithNoTextCut) {
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("layout|"), std::string::npos) << transcript;
  const TMillingDialogLayout l = LayOutMillingDialog(false, kScreenWidth, kScreenHeight);
  ASSERT_TRUE(l.fits);
  const TPicture dialog = Picture("dialog.png"), closed = Picture("closed.png");
  ASSERT_TRUE(dialog.error.empty()) << dialog.error;
  ASSERT_EQ(dialog.width, kScreenWidth);
  ASSERT_EQ(dialog.height, kScreenHeight);
  // The grey face of the panel at its four corners, the dialog's text in it,
  // and nothing of it once it is closed.
  auto grey = [&](const TPicture& p, int x, int y) { return p.At(x, y) == 0xC0C0C0u; };
  EXPECT_TRUE(grey(dialog, l.panel.x1 + 2, l.panel.y2 - 2));
  EXPECT_TRUE(grey(dialog, l.panel.x2 - 2, l.panel.y2 - 2));
  EXPECT_GT(CountDark(dialog, l.panel.x1, l.blockTop[0] * 16, l.panel.x2, l.parameterRow * 16 + 15), 1000);
  ASSERT_TRUE(closed.error.empty()) << closed.error;
  EXPECT_FALSE(grey(closed, l.panel.x1 + 2, l.panel.y2 - 2) && grey(closed, l.panel.x2 - 2, l.panel.y2 - 2));
}

// A click into another row's cell while a cell has the focus moves the focus
// there: what is typed next shows in the clicked cell (the layers), not in
// the one that had the focus (the step). The step cell's panel shows its
// sketch, not an empty face, and leaves the cells, the info lines and the
// buttons as they were; the dialog and the panel leave nothing behind.
TEST_F(ReliefMillingDialogRun, AClickMovesTheFocusToTheClickedCell) {
  ASSERT_TRUE(clicks_.finished);
  ASSERT_EQ(clicks_.exitCode, 0);
  const TMillingDialogLayout l = LayOutMillingDialog(false, kScreenWidth, kScreenHeight);
  const TRowPicturePanel panel = LayOutRowPicturePanel(l, 5, kScreenHeight);
  const TPicture open = Picture("clicks_open.png"), step = Picture("clicks_step.png");
  const TPicture typed = Picture("clicks_typed.png");
  const TPicture before = Picture("clicks_before.png"), closed = Picture("clicks_closed.png");
  ASSERT_TRUE(open.error.empty() && step.error.empty() && typed.error.empty());
  ASSERT_TRUE(before.error.empty() && closed.error.empty());
  // The rows left of the panel beside the field.
  const int x1 = l.captionColumn * 8, x2 = (l.valueColumn + l.valueCells) * 8 - 1;
  ASSERT_LT(x2, int(panel.frame.x1));
  auto cellTop = [&](int r) { return CellRowY(l, r) - 10; };
  // The typed 9 in the layer row; the step row back at rest as it opened.
  EXPECT_GT(CountChanged(open, typed, x1, cellTop(7) + 4, x2, cellTop(7) + 15), 20) << "the layer cell took the key";
  EXPECT_EQ(CountChanged(open, typed, x1, cellTop(5) + 4, x2, cellTop(5) + 15), 0) << "the step cell kept its value";
  // The sketch in its panel: the material and the paths, not the grey face.
  const TBox& s = panel.picture;
  int inked = 0;
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) inked += step.At(x, y) != 0xC0C0C0u && step.At(x, y) != open.At(x, y);
  EXPECT_GT(inked, (s.x2 - s.x1) * (s.y2 - s.y1) / 8) << "the step-over sketch in its panel";
  // The info lines and the buttons as they were while the step is edited.
  EXPECT_EQ(CountChanged(open, step, l.infoColumn * 8, l.infoTop * 16, l.panel.x2 - 1, (l.infoTop + 6) * 16 - 1), 0)
      << "the info lines in view";
  EXPECT_EQ(CountChanged(open, step, l.panel.x2 - 60, l.panel.y1 + 2, l.panel.x2 - 2, l.panel.y1 + 22), 0)
      << "the buttons in view";
  // After Esc: the dialog's place and the panel's as before the dialog, left
  // of the side panel (which shows the mouse's coordinates and the item under
  // it) and under the bars.
  const int left = kScreenWidth - 168 - 2, top = 70;
  EXPECT_EQ(CountChanged(before, closed, l.panel.x1, top, left, l.panel.y2), 0) << "the dialog's place";
  EXPECT_EQ(CountChanged(before, closed, panel.frame.x1, panel.frame.y1, left, panel.frame.y2), 0)
      << "the panel's place";
  EXPECT_GT(int(l.panel.y2), top + 300);
}

TEST_F(ReliefMillingDialogRun, EnterAnswersTheStrategyList) {
  const TMillingDialogLayout l = LayOutMillingDialog(false, kScreenWidth, kScreenHeight);
  const TPicture list = Picture("list.png"), after = Picture("after_list.png");
  ASSERT_TRUE(list.error.empty()) << list.error;
  ASSERT_TRUE(after.error.empty()) << after.error;
  // The strategy list opened below the block's strategy cell, down over the
  // rows under it; Enter closed it (and opened the two-line direction list
  // one row lower): the rows from the fourth under the cell show again.
  const int y1 = (l.blockTop[0] + 2 + 4) * 16, y2 = y1 + 64;
  EXPECT_GT(CountChanged(list, after, l.valueColumn * 8, y1, l.panel.x2 - 2, y2), 500)
      << "the list stayed open after Enter";
}

}  // namespace

}  // namespace relief_milling_dialog_run_test

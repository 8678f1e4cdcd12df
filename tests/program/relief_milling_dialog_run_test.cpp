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
#include <cstring>
#include <memory>
#include <string>

#include "frame/defaults.h"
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
  }
  static void TearDownTestSuite() {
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
  static TRunResult run_;
};
std::unique_ptr<TempFolder> ReliefMillingDialogRun::home_;
TRunResult ReliefMillingDialogRun::run_;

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

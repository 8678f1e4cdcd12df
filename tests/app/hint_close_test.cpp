// A paint while a menu hint is open: the start connects the window's
// hint-close hook, so the hint is closed and its wait starts again instead
// of the popup standing over the rebuilt screen.
#include <gtest/gtest.h>

#include <fstream>

#include "app/hook_setup.h"
#include "commands/hints.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "platform/backend.h"
#include "platform/window.h"
#include "support/param_image.h"
#include "tests/ui/ui_screen.h"

namespace hint_close_test {

namespace {

constexpr uint32_t kPaintMessage = 15;

// Points at the menu bar's hint long enough for it to open.
void OpenMenuBarHint() {
  MouseX = 300;
  MouseY = 100;
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  plat::AdvanceVirtualClock(600 * 1000);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
}

class HintClose : public ::testing::Test {
 protected:
  void SetUp() override {
    params_.Install();
    std::ofstream(screen_.Dir() / kHelpTextFileName, std::ios::binary)
        << "#7907 Menueleiste\r\nDie Titel oeffnen die Seiten des Seitenmenues.\r\n\r\n";
    // The hint delay: block 3, 16-bit at byte 101, tenths of a second.
    params_.Image().bytes[GetParamBlockOffset(3) + 101] = 5;
    viewKind_ = ViewKind;
    ViewKind = 254;  // no view to rebuild: only the hint is looked at
  }
  void TearDown() override {
    CloseHint();
    ViewKind = viewKind_;
    params_.Restore();
  }
  uitest::TScreen screen_;
  torvtest::TZeroedParamImage params_;
  uint8_t viewKind_ = 0;
};

TEST_F(HintClose, APaintClosesAnOpenHintAndRestartsItsWait) {
  InstallCommandHooks();
  EXPECT_EQ(HintCloseHook, &CloseHint);
  for (const bool paint : {false, true}) {
    SCOPED_TRACE(paint ? "painted" : "not painted");
    CloseHint();
    OpenMenuBarHint();
    ASSERT_EQ(HintTimer.shown, 1);
    ASSERT_GT(HintTimer.frame.lines, 0) << "the popup is open";
    plat::ValidateWindow();
    if (paint) plat::InvalidateWindow(nullptr);
    HandleMainWindowMessage(kPaintMessage, 0, 0);
    EXPECT_EQ(HintTimer.shown, paint ? 0 : 1);
    EXPECT_EQ(HintTimer.frame.lines > 0, !paint) << "a paint with nothing to update changes nothing";
    EXPECT_EQ(HintTimer.area, paint ? 0 : kHintMenuBar);
    EXPECT_EQ(HintTimer.hint, paint ? 0 : kMenuBarHintTopic);
  }
  // The mouse still on the same item: its hint waits the delay again.
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  EXPECT_EQ(HintTimer.shown, 0);
  plat::AdvanceVirtualClock(600 * 1000);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  EXPECT_EQ(HintTimer.shown, 1);
}

}  // namespace

}  // namespace hint_close_test

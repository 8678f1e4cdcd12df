// The spin-value popup: placement (also on a low row), typing, the minus and
// plus buttons with their auto-repeat and limits, the wheel, OK and cancel,
// and the prompt-strip variant.
#include "ui/spin_value.h"

#include "platform/system.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "paced_script.h"
#include "ui_screen.h"

namespace spin_value_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// A popup at cell column 30, row 5 of the 1024 x 768 window (not menu
// aligned): x1 240, x2 404, y1 81, value row 7, controls from y 108 to 132.
const std::string kPlus = "386 120";
// Minus and plus share y 120, halfway between the controls' edges at 108 and 132.
const std::string kMinus = "258 120";
// OK and cancel sit above the controls, 22 pixels apart. All four points hold only for the cell
// column and row that RunSpin passes.
const std::string kOk = "367 96";
const std::string kCancel = "389 96";

// The outcome of one popup run. An exit code of 2 means the value was taken, 3 that it was given
// back.
struct TSpinRun {
  float value = 0;
  uint8_t exitCode = 0;
  int beeps = 0;
  bool screenBack = false;
};

// Runs the popup on a fresh screen at the fixed place the click points belong to. r.value goes in
// as the start value and comes back as the result. The beep counter keeps running across tests, so
// only the difference over the call counts.
TSpinRun RunSpin(const std::string& script, float value, float min = 0, float max = 100, float step = 0.5f) {
  TScreen screen;
  NewScript(screen, script);
  const auto before = TScreen::Pixels();
  TSpinRun r;
  r.value = value;
  const int beeps = plat::BeepCount();
  RunSpinValuePopup("Wert", 30, 5, false, r.value, min, max, step, 2, r.exitCode);
  r.beeps = plat::BeepCount() - beeps;
  r.screenBack = TScreen::Pixels() == before;
  return r;
}

// Ends with a line break, so script steps can be joined with a plain +.
std::string Click(const std::string& at, const char* button = "left") {
  return "click " + at + " " + button + "\n";
}

// The same text is typed twice: Enter takes 7.5, while Esc drops it and brings back the 5.
TEST(SpinValue, TheValueTypedInTheField) {
  const TSpinRun r = RunSpin("text 7.5\nkey Enter\n", 5);
  EXPECT_FLOAT_EQ(r.value, 7.5f);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.screenBack);
  const TSpinRun esc = RunSpin("text 7.5\nkey Esc\n", 5);
  EXPECT_FLOAT_EQ(esc.value, 5.0f);
  EXPECT_EQ(esc.exitCode, 3);
}

// With the default step of 0.5 one click turns 5 into 5.5 or 4.5. F1 ends the popup with the same
// code as Enter.
TEST(SpinValue, PlusMinusAndOk) {
  EXPECT_FLOAT_EQ(RunSpin("wait 100\n" + Click(kPlus) + Click(kOk), 5).value, 5.5f);
  EXPECT_FLOAT_EQ(RunSpin("wait 100\n" + Click(kMinus) + Click(kOk), 5).value, 4.5f);
  const TSpinRun f1 = RunSpin("wait 100\n" + Click(kPlus) + "key F1\n", 5);
  EXPECT_FLOAT_EQ(f1.value, 5.5f);
  EXPECT_EQ(f1.exitCode, 2);
}

// Two clicks have already moved the value to 6 when the popup is left, so it must remember the 5
// it was opened with. The right click at x 10 lies left of the popup, whose edge is at 240, and
// still cancels.
TEST(SpinValue, EscAndCancelGiveTheValueBack) {
  for (const std::string& end : {std::string("key Esc\n"), Click(kCancel), Click("10 600", "right")}) {
    const TSpinRun r = RunSpin("wait 100\n" + Click(kPlus) + Click(kPlus) + end, 5);
    EXPECT_FLOAT_EQ(r.value, 5.0f) << end;
    EXPECT_EQ(r.exitCode, 3) << end;
    EXPECT_TRUE(r.screenBack) << end;
  }
}

TEST(SpinValue, AStepStopsAtTheLimitWithTheSignal) {
  const TSpinRun r = RunSpin("wait 100\n" + Click(kPlus) + Click(kOk), 9.8f, 0, 10);
  EXPECT_FLOAT_EQ(r.value, 10.0f);
  EXPECT_GE(r.beeps, 1);
  EXPECT_FLOAT_EQ(RunSpin("wait 100\n" + Click(kMinus) + Click(kOk), 0.2f, 0, 10).value, 0.0f);
}

TEST(SpinValue, AHeldButtonRepeats) {
  // Held for 0.6 s: one step, a pause of 0.40 s, then a step every 0.05 s.
  std::string held = "wait 100\npress " + kPlus + " left\n";
  // Twenty waits of 30 ms make up the 0.6 s.
  for (int i = 0; i < 20; ++i) held += "wait 30\n";
  held += "release " + kPlus + " left\n" + Click(kOk);
  // With a step of 1 the gain over 5 is the number of steps. About six are due: one at the press,
  // one after 0.40 s and four in the last 0.2 s. The bounds of 3 and 8 leave room for uneven
  // timing.
  const TSpinRun r = RunSpin(held, 5, 0, 100, 1);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_GE(r.value, 5 + 3) << "repeats after the pause";
  EXPECT_LE(r.value, 5 + 8) << "not before the pause, not faster than every 0.05 s";
}

TEST(SpinValue, TheWheelMovesTheValue) {
  // The click gives 5.5, the wheel's 240 is two notches up to 6.5, and -120 is one notch back to
  // 6.
  const TSpinRun r = RunSpin("wait 100\n" + Click(kPlus) + "wheel 240\nwheel -120\n" + Click(kOk), 5);
  EXPECT_FLOAT_EQ(r.value, 6.0f);  // one click and one net notch up
}

TEST(SpinValue, APopupOnARowTooLowMovesUp) {
  TScreen screen;
  TSpinValue spin;
  spin.value = 5;
  spin.max = 10;
  spin.step = 1;
  spin.decimals = 2;
  const auto before = TScreen::Pixels();
  // Left on row 60, the popup would start at y 16 x 60 + 1 = 961, below the 768 lines of the
  // window.
  OpenSpinValuePopup(spin, "Wert", 30, 60, false);
  // (row + 5) x 16 + 4 must fit into the 767 pixels: row (767 - 4) / 16 - 5 = 42.
  EXPECT_EQ(spin.frame.top, 16 * 42 + 1);
  EXPECT_LE(spin.frame.bottom, DrawingArea.y2);
  // Counts changes only in the area the popup moved to, which shows that it was drawn there and
  // not just given a new frame.
  EXPECT_GT(TScreen::CountChanged(before, TScreen::Pixels(), 240, 673, 404, spin.frame.bottom), 1000);
  ClosePopupFrame(spin.frame);
  EXPECT_TRUE(TScreen::Pixels() == before);
}

// In a window 480 pixels high, row 40 would start at y 641, so this popup has to move as well. The
// pixel comparison shows that the background is put back at the moved place.
TEST(SpinValue, EscOnALowRowGivesTheValueBack) {
  TScreen screen("", "640x480");
  NewScript(screen, "text 9\nkey Esc\n");
  const auto before = TScreen::Pixels();
  float value = 2.5f;
  uint8_t exitCode = 0;
  RunSpinValuePopup("Wert", 10, 40, false, value, 0, 10, 0.5f, 2, exitCode);
  EXPECT_EQ(exitCode, 3);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_TRUE(TScreen::Pixels() == before);
}

// 7.6 is rounded to 8, not cut to 7. The second run starts from that 8, and Esc must keep it
// although 12 was typed.
TEST(SpinValue, WholeNumbersAreRounded) {
  TScreen screen;
  NewScript(screen, "text 7.6\nkey Enter\n");
  int32_t n = 3;
  uint8_t exitCode = 0;
  AskSpinInteger("Anzahl", 1, n, 0, 20, 2, exitCode);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(exitCode, 2);
  NewScript(screen, "text 12\nkey Esc\n");
  AskSpinInteger("Anzahl", 1, n, 0, 20, 2, exitCode);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(exitCode, 3);
}

// The prompt strip on the 1024 x 768 window: controls at column 90, the
// plus button from x 816 to 844, y 26 to 50.
void RunPromptSpin(TSpinValue& spin) {
  ShowSpinPromptLine("Wert", spin);
  // A click on plus or minus returns with ButtonResult still 0, so the edit is called again. The
  // test comes after the edit, so a result left by an earlier prompt cannot end the loop before it
  // starts.
  do EditSpinPromptValue(spin);
  while (ButtonResult == 0);
}

// Clicks hit the middle of the plus button, (830, 38), and take 5 to 7 before Enter ends the
// prompt with 2. Nothing was typed, so the text stays empty.
TEST(SpinValue, ThePromptStripVariantStepsWithoutEndingThePrompt) {
  TScreen screen;
  TSpinValue spin;
  spin.value = 5;
  spin.max = 10;
  spin.step = 1;
  NewScript(screen, "wait 100\nclick 830 38 left\nwait 100\nclick 830 38 left\nkey Enter\n");
  RunPromptSpin(spin);
  EXPECT_EQ(ButtonResult, 2);
  EXPECT_FLOAT_EQ(spin.value, 7.0f);
  EXPECT_TRUE(spin.text.empty());

  // At the limit the value stays, without the signal.
  spin.value = 10;
  // Unlike the popup, which beeps when a step hits its limit, the strip must leave the count
  // unchanged.
  const int beeps = plat::BeepCount();
  NewScript(screen, "wait 100\nclick 830 38 left\nkey Enter\n");
  RunPromptSpin(spin);
  EXPECT_FLOAT_EQ(spin.value, 10.0f);
  EXPECT_EQ(plat::BeepCount(), beeps);
}

// A click away from the controls ends the prompt: the left button gives 2, the right and middle
// ones 4. The typed 12 is above the maximum of 10, yet it stays in spin.text as typed, since the
// strip neither converts nor limits it.
TEST(SpinValue, ThePromptStripVariantTakesTypedText) {
  for (const char* button : {"left", "right", "middle"}) {
    TScreen screen;
    TSpinValue spin;
    spin.value = 5;
    spin.max = 10;
    spin.step = 1;
    NewScript(screen, std::string("text 12\nclick 300 300 ") + button + "\n");
    RunPromptSpin(spin);
    EXPECT_EQ(ButtonResult, std::string(button) == "left" ? 2 : 4) << button;
    EXPECT_EQ(spin.text, "12");
    EXPECT_FLOAT_EQ(spin.value, 5.0f) << "typed text is the caller's to read";
  }
}

}  // namespace

}  // namespace spin_value_test

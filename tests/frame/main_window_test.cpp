// Window procedure, key buffer, mouse state, scrolling, the pump's ends and
// the clock helpers, run against the headless window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "platform/system.h"
#include "platform/window.h"

namespace main_window_test {

namespace {

// These are the Windows message numbers WM_KEYDOWN, WM_KEYUP, WM_CHAR and WM_SYSCHAR.
constexpr uint32_t kKeyDown = 256, kKeyUp = 257, kChar = 258, kSysChar = 262;

// lParam of a key message: repeat count, scan code, flag bits above.
int32_t KeyParam(int scan, int repeat = 1, uint32_t bits = 0) {
  // KeyParam(0x48, 2) gives 0x00480002. The parts are joined as unsigned values because the key-up
  // flags, 3u << 30, reach the sign bit.
  return int32_t(uint32_t(repeat & 0xFFFF) | (uint32_t(scan & 0xFF) << 16) | bits);
}
// Each coordinate goes through uint16_t first, so a negative x cannot spread its sign bits into y:
// Point(-5, 767) gives 0x02FFFFFB.
int32_t Point(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16)); }

// Only the first KeyCount entries are valid, with the oldest key at index 0.
std::vector<uint8_t> BufferContents() { return std::vector<uint8_t>(KeyBuffer, KeyBuffer + KeyCount); }

// Stands in for the program's exit procedure: stays installed and counts; a
// test that keeps polling after its input ran out is stopped loudly instead
// of ending the test process with 0.
int ExitProcRuns = 0;
void CountingExitProc() {
  // Installs itself again on every run, so a later close finds it even if the caller took it out
  // before calling.
  ExitProc = CountingExitProc;
  // The first two runs are tolerated and the third aborts. The counter is global, so a test that
  // relies on this limit sets it to 0 first.
  if (++ExitProcRuns > 2) {
    std::fputs("the window was closed while the test still waited for input\n", stderr);
    std::abort();
  }
}

// The input state is global and shared by all tests here, so whatever a test changes has to be put
// back by this function.
void ResetInputState() {
  ClearKeyBuffer();
  MouseButtonState = 0;
  MouseKeyFlags = 0;
  MouseX = MouseY = 0;
  WheelDelta = 0;
  ScrollPosition = 0;
  ScrollRange = 0;
}

// Opens the headless window with its drawing context; the script (if any)
// comes from TORV_SCRIPT as set by the test.
void OpenHeadlessWindow() {
  setenv("TORV_VIDEO", "headless", 1);
  plat::CloseWindow();  // a window left open elsewhere would keep its script
  // The order matters: the drawing context needs the window, and MaxX and MaxY, which the drawing
  // tests use as their limits, come from the client area.
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
  GetClientMaxXY(MaxX, MaxY);
}

void CloseHeadlessWindow() {
  // The context is given back while its window still exists. Removing the script variable
  // afterwards keeps the next window from replaying the same input.
  ReleaseWindowDc();
  plat::CloseWindow();
  unsetenv("TORV_SCRIPT");
  ExitProc = nullptr;
  // 254 means that no view exists, so a later paint rebuilds nothing. The hooks are cleared too,
  // since they would otherwise still run a finished test's code.
  ViewKind = 254;
  RepaintHook = nullptr;
  HintCloseHook = nullptr;
}

// These tests need no window of their own: they hand messages straight to the window procedure or
// post them to the queue. The state is reset on both sides, because the plain tests below share
// it.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override { ResetInputState(); }
  void TearDown() override { ResetInputState(); }
};

// --- keys --------------------------------------------------------------------------

struct TKeyMessage {
  uint32_t message;
  uint32_t wParam;
  int32_t lParam;
};

// The messages are handled in order, then the whole buffer is compared. An extended key takes two
// entries, 0 and then its code; an empty expected list means that the messages leave no key
// behind.
struct TKeyCase {
  const char* name;
  std::vector<TKeyMessage> messages;
  std::vector<uint8_t> expected;
};

TEST_F(WindowInput, KeyMessagesFillTheBufferAsTheDosKeyboardDid) {
  // Bit 29 of lParam is the flag that Windows sets while Alt is held. The table also sends a
  // system character without it, which must be ignored.
  const uint32_t kAlt = 1u << 29;
  const std::vector<TKeyCase> cases = {
      {"Ctrl+Home", {{kKeyDown, 17, KeyParam(0x1D)}, {kKeyDown, 36, KeyParam(0x47)}}, {0, 254}},
      {"Ctrl+End", {{kKeyDown, 17, KeyParam(0x1D)}, {kKeyDown, 35, KeyParam(0x4F)}}, {0, 255}},
      {"Home", {{kKeyDown, 36, KeyParam(0x47)}}, {0, 0x47}},
      {"Home after Ctrl released",
       {{kKeyDown, 17, KeyParam(0x1D)}, {kKeyUp, 17, KeyParam(0x1D, 1, 3u << 30)}, {kKeyDown, 36, KeyParam(0x47)}},
       {0, 0x47}},
      {"Ctrl+Up keeps its scan code", {{kKeyDown, 17, KeyParam(0x1D)}, {kKeyDown, 38, KeyParam(0x48)}}, {0, 0x48}},
      {"every navigation key",
       {{kKeyDown, 33, KeyParam(0x49)}, {kKeyDown, 34, KeyParam(0x51)}, {kKeyDown, 37, KeyParam(0x4B)},
        {kKeyDown, 39, KeyParam(0x4D)}, {kKeyDown, 40, KeyParam(0x50)}},
       {0, 0x49, 0, 0x51, 0, 0x4B, 0, 0x4D, 0, 0x50}},
      {"held arrow with repeat count 2", {{kKeyDown, 38, KeyParam(0x48, 2)}}, {}},
      {"arrow with a foreign scan code", {{kKeyDown, 38, KeyParam(0x30)}}, {}},
      {"Delete", {{kKeyDown, 46, KeyParam(0x53, 1, 1u << 24)}}, {0, 0x53}},
      {"Delete with another scan code", {{kKeyDown, 46, KeyParam(0x52)}}, {}},
      {"F1 and F9", {{kKeyDown, 112, KeyParam(0x3B)}, {kKeyDown, 120, KeyParam(0x43)}}, {0, 0x3B, 0, 0x43}},
      {"F1 held (previous state bit)", {{kKeyDown, 112, KeyParam(0x3B, 1, 1u << 30)}}, {}},
      {"F10 is not taken", {{kKeyDown, 121, KeyParam(0x44)}}, {}},
      {"Alt+S", {{kSysChar, 's', KeyParam(0x1F, 1, kAlt)}}, {0, 31}},
      {"Alt+Z and Alt+A", {{kSysChar, 'Z', KeyParam(0x2C, 1, kAlt)}, {kSysChar, 'a', KeyParam(0x1E, 1, kAlt)}},
       {0, 44, 0, 30}},
      {"Alt+1, Alt+9, Alt+0",
       {{kSysChar, '1', KeyParam(2, 1, kAlt)}, {kSysChar, '9', KeyParam(10, 1, kAlt)}, {kSysChar, '0', KeyParam(11, 1, kAlt)}},
       {0, 120, 0, 128, 0, 129}},
      {"Alt+punctuation", {{kSysChar, ',', KeyParam(0x33, 1, kAlt)}, {kSysChar, '-', KeyParam(0x0C, 1, kAlt)}}, {}},
      {"system character without Alt", {{kSysChar, 's', KeyParam(0x1F)}}, {}},
      {"typed a-umlaut and sharp s", {{kChar, 0xE4, KeyParam(0x28)}, {kChar, 0xDF, KeyParam(0x0C)}}, {132, 225}},
      {"typed plain characters and Enter", {{kChar, 'A', 0}, {kChar, 13, 0}}, {'A', 13}},
  };
  for (const TKeyCase& c : cases) {
    // Needed for each case, not just each test: "Ctrl+End" never releases Ctrl, and the "Home"
    // case after it would give 254 instead of 0x47.
    ResetInputState();
    for (const TKeyMessage& m : c.messages) HandleMainWindowMessage(m.message, m.wParam, m.lParam);
    EXPECT_EQ(BufferContents(), c.expected) << c.name;
  }
}

TEST_F(WindowInput, SeventeenthKeyIsDroppedWithABeep) {
  // The beep counter runs on across tests, so only the difference from here is compared.
  int beeps = plat::BeepCount();
  // Sends 'a' to 'q'. The 16 entries hold 'a' to 'p', and 'q' finds no room; the older keys must
  // stay untouched.
  for (int i = 0; i < 17; ++i) HandleMainWindowMessage(kChar, uint32_t('a' + i), 0);
  EXPECT_EQ(KeyCount, 16);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 16; ++i) expected.push_back(uint8_t('a' + i));
  EXPECT_EQ(BufferContents(), expected);
}

TEST_F(WindowInput, ExtendedKeyWithoutRoomForBothEntriesIsDroppedWhole) {
  // With 15 of 16 entries taken, one is free, but Home needs two, its 0 and its code 0x47.
  for (int i = 0; i < 15; ++i) PushKeyCode(uint8_t('a' + i));
  int beeps = plat::BeepCount();
  HandleMainWindowMessage(kKeyDown, 36, KeyParam(0x47));
  EXPECT_EQ(KeyCount, 15);  // no lone 0 that would make the next key extended
  EXPECT_EQ(KeyBuffer[14], 'o');
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
}

// An extended key costs its reader two calls: the 0 announces it and the next call returns the
// code, so three key messages give four reads.
TEST_F(WindowInput, ReadNextKeyTakesKeysInOrder) {
  HandleMainWindowMessage(kChar, 'x', 0);
  HandleMainWindowMessage(kKeyDown, 40, KeyParam(0x50));
  HandleMainWindowMessage(kChar, 'y', 0);
  EXPECT_TRUE(PollKeyPressed());
  EXPECT_EQ(ReadNextKey(), 'x');
  EXPECT_EQ(ReadNextKey(), 0);
  EXPECT_EQ(ReadNextKey(), 0x50);
  EXPECT_EQ(ReadNextKey(), 'y');
  EXPECT_EQ(KeyCount, 0);
  EXPECT_FALSE(PollKeyPressed());
}

// --- mouse ----------------------------------------------------------------------------

TEST_F(WindowInput, MouseMessagesGiveTheButtonStateAtThePoll) {
  struct TCase {
    const char* name;
    uint32_t message;
    uint32_t wParam;
    uint8_t expected;
  };
  // In the expected state 1 is the middle button, 2 the left and 4 the right, added when several
  // are held, so left and right give 6. In wParam the held flags are 1 left, 2 right, 4 Shift and
  // 16 middle. Releasing the middle button while left is held still gives 2, so the state follows
  // those flags and not the message number alone.
  const TCase cases[] = {
      {"left down", 513, 1, 2},
      {"left up", 514, 0, 0},
      {"right down", 516, 2, 4},
      {"right with Shift is the middle button", 516, 2 | 4, 1},
      {"move with right and Shift held", 512, 2 | 4, 1},
      {"left with Shift stays left", 513, 1 | 4, 2},
      {"left and right held", 513, 1 | 2, 6},
      {"middle down", 519, 16, 1},
      {"middle up", 520, 0, 0},
      {"middle up while left held", 520, 1, 2},
      {"plain move", 512, 0, 0},
  };
  for (const TCase& c : cases) {
    ResetInputState();
    HandleMainWindowMessage(c.message, c.wParam, Point(300, 200));
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtonState(), c.expected) << c.name;
  }
}

// A click whose press and release arrive in one batch (a quick click, a tap
// on a touch pad) is seen held by one poll and released by the next, for
// every button; a press never lost is what the dialogs' button tests need.
TEST_F(WindowInput, APressAndItsReleaseInOneBatchAreSeenByTwoPolls) {
  struct TCase {
    const char* name;
    uint32_t down, up, downParam;
    uint8_t held;
  };
  const TCase cases[] = {{"left", 513, 514, 1, 2}, {"right", 516, 517, 2, 4}, {"middle", 519, 520, 16, 1}};
  for (const TCase& c : cases) {
    ResetInputState();
    // Posted to the queue instead of handed to the window procedure, since the point is how far
    // one poll reads.
    plat::PostWindowMessage(512, 0, Point(437, 443));
    plat::PostWindowMessage(c.down, c.downParam, Point(437, 443));
    plat::PostWindowMessage(c.up, 0, Point(437, 443));
    plat::PostWindowMessage(kChar, 'a', 1);
    // The first poll takes the move and the press, then stops. Had it gone on to the release, the
    // held state would be gone before a caller could see it.
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtonState(), c.held) << c.name;
    EXPECT_EQ(MouseX, 437) << c.name;
    EXPECT_EQ(KeyCount, 0) << c.name << ": what came after the press waits for the next poll";
    // The second poll goes past the release and also takes the typed 'a', so the stop after a
    // press delays input but loses none.
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtonState(), 0) << c.name;
    EXPECT_EQ(KeyCount, 1) << c.name;
  }
  ClearKeyBuffer();
}

TEST_F(WindowInput, MousePositionComesFromTheLastMouseMessage) {
  HandleMainWindowMessage(512, 0, Point(300, 200));
  // The negative x checks that the low word is read as a signed 16-bit number; read as unsigned,
  // -5 would become 65531.
  HandleMainWindowMessage(513, 1, Point(-5, 767));
  int16_t x = 0, y = 0;
  PollMousePosition(x, y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 767);
  EXPECT_EQ(GetMouseButtonState(), 2);
}

TEST_F(WindowInput, CtrlAndShiftFlags) {
  // Both functions answer whether the key is up, so true means not pressed.
  EXPECT_TRUE(IsCtrlKeyUp());
  EXPECT_TRUE(IsShiftKeyUp());
  HandleMainWindowMessage(kKeyDown, 17, KeyParam(0x1D));
  EXPECT_FALSE(IsCtrlKeyUp());
  // The Ctrl flag alone leaves the button state as the last mouse message set it.
  MouseButtonState = 2;
  UpdateMouseButtonState();
  EXPECT_EQ(GetMouseButtonState(), 2);
  HandleMainWindowMessage(kKeyUp, 17, KeyParam(0x1D, 1, 3u << 30));
  EXPECT_TRUE(IsCtrlKeyUp());
  // Shift comes in here through flag 4 of a plain mouse move, without any key message.
  HandleMainWindowMessage(512, 4, Point(1, 1));
  EXPECT_FALSE(IsShiftKeyUp());
}

TEST_F(WindowInput, WheelDeltaIsTheSignedHighWord) {
  // -240 is 0xFF10 in the high word; without the signed conversion it would read as 65296.
  HandleMainWindowMessage(522, uint32_t(uint16_t(-240)) << 16, Point(10, 10));
  EXPECT_EQ(WheelDelta, -240);
  HandleMainWindowMessage(522, 120u << 16, Point(10, 10));
  EXPECT_EQ(WheelDelta, 120);
}

// --- scrolling ---------------------------------------------------------------------------

TEST_F(WindowInput, ScrollRequestsMoveAndClampThePosition) {
  struct TCase {
    int32_t start, range;
    int code;
    int32_t thumb, expected;
  };
  // Codes 0 and 1 move by one line, 2 and 3 by a page of 10, 4 and 5 take the thumb position, 6
  // and 7 go to the ends, and 8 and 9 change nothing. Results are held between 0 and the range: 95
  // + 10 stops at 100 and 5 - 10 at 0. In the last row a page down within a range of 7 stays at 0
  // and does not go to 7.
  const TCase cases[] = {
      {10, 100, 5, 40, 40}, {10, 100, 4, 30, 30}, {5, 100, 0, 0, 4},   {0, 100, 0, 0, 0},
      {99, 100, 1, 0, 100}, {100, 100, 1, 0, 100}, {50, 100, 2, 0, 40}, {5, 100, 2, 0, 0},
      {50, 100, 3, 0, 60},  {95, 100, 3, 0, 100},  {50, 100, 6, 0, 0},  {50, 100, 7, 0, 100},
      {50, 100, 8, 7, 50},  {50, 100, 9, 0, 50},   {0, 7, 3, 0, 0},
  };
  for (const TCase& c : cases) {
    ScrollPosition = c.start;
    ScrollRange = c.range;
    // The code sits in the low word and the thumb position in the high word: code 5 with thumb 40
    // is 0x00280005.
    HandleMainWindowMessage(277, uint32_t(c.code) | (uint32_t(c.thumb) << 16), 0);
    EXPECT_EQ(ScrollPosition, c.expected) << "start " << c.start << " code " << c.code;
  }
}

// --- typed input through the platform --------------------------------------------------

TEST(MainWindow, ScriptedKeysReachTheKeyBufferConverted) {
  // A writable array, because mkstemp replaces the six X characters in place with the name it
  // made.
  char path[] = "/tmp/torv_keysXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block closes the stream, so the whole script is on disk before the window is
    // opened and reads it.
    std::ofstream script(path);
    script << "key ctrl+Home\n"
              "text \xC3\xA4\n"  // "ä" in UTF-8
              "key F1\n"
              "key alt+s\n"
              "key Home\n";
  }
  ResetInputState();
  // Must be set before the window is opened, because the script is taken up then.
  setenv("TORV_SCRIPT", path, 1);
  OpenHeadlessWindow();
  ExitProcRuns = 0;
  ExitProc = CountingExitProc;
  std::vector<uint8_t> keys;
  // Nine reads match the script exactly: two each for ctrl+Home, F1, alt+s and Home, and one for
  // the umlaut. A tenth would wait for input that never comes.
  for (int i = 0; i < 9; ++i) keys.push_back(ReadNextKey());
  // The UTF-8 umlaut arrives as the single DOS code 132. The last Home gives 0x47 and not 254, so
  // the scripted Ctrl was released after its key.
  EXPECT_EQ(keys, (std::vector<uint8_t>{0, 254, 132, 0, 0x3B, 0, 31, 0, 0x47}));
  CloseHeadlessWindow();
  ResetInputState();
  std::remove(path);
}

TEST(MainWindow, PaintRebuildsOnlyTheUpdateRectangleOnceAViewExists) {
  unsetenv("TORV_SCRIPT");
  OpenHeadlessWindow();
  ExitProc = CountingExitProc;
  static int repaints = 0, hintCloses = 0;
  // Static variables let the lambdas count without captures, but they outlive the test body and so
  // are set to 0 on each run.
  repaints = hintCloses = 0;
  RepaintHook = [] {
    ++repaints;
    // Fills far more than the update rectangle on purpose: only the clipping during the paint can
    // keep the rest from turning red.
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 0, 0));
  };
  HintCloseHook = [] { ++hintCloses; };
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(0, 0, 0));
  // Drops any update area left from opening and filling the window, so that later checks see only
  // the rectangle invalidated below.
  plat::ValidateWindow();

  // No view yet: the paint is taken but nothing is rebuilt.
  ViewKind = 254;
  plat::TRect area{100, 50, 110, 60};
  plat::InvalidateWindow(&area);
  HandleMainWindowMessage(15, 0, 0);
  EXPECT_EQ(repaints, 0);
  plat::TRect left;
  // Even without a view the paint has to use up the update area; otherwise the same paint would be
  // due again and again.
  EXPECT_FALSE(plat::GetUpdateRect(left));

  ViewKind = 0;
  plat::InvalidateWindow(&area);
  HandleMainWindowMessage(15, 0, 0);
  EXPECT_EQ(repaints, 1);
  // This counter covers both paint messages of the test, whereas the repaint count stays at 1.
  EXPECT_EQ(hintCloses, 2);
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  auto pixel = [&](int x, int y) { return fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)]; };
  // The frame buffer's pixel format need not match a colour value, so colours are converted before
  // comparing.
  uint32_t red = plat::PixelFromColorRef(plat::Rgb(255, 0, 0));
  EXPECT_EQ(pixel(100, 50), red);
  // Right and bottom are exclusive: the rectangle from (100, 50) to (110, 60) ends with pixel
  // (109, 59), and column 110 is already outside.
  EXPECT_EQ(pixel(109, 59), red);
  EXPECT_NE(pixel(110, 59), red);
  EXPECT_NE(pixel(99, 50), red);
  EXPECT_NE(pixel(500, 500), red);
  // Afterwards the whole client area (up to the layout's maximum) is drawable again.
  DrawScreenLine(0, 300, 20, 300);
  EXPECT_NE(pixel(5, 300), plat::PixelFromColorRef(plat::Rgb(0, 0, 0)));
  CloseHeadlessWindow();
}

// --- the ends of the program -----------------------------------------------------------

void ExitProcThatReports() {
  static int runs = 0;
  // A second run ends the process with 9, which none of the tests expects, so running the
  // procedure twice shows up as a wrong exit code.
  if (++runs > 1) std::_Exit(9);
  std::fputs("exit procedure ran\n", stderr);
  ReleaseWindowAndHalt();
}

// EXPECT_EXIT runs the block in a child process, so halting does not end the test program. The 7
// after the pump marks a pump that returned when it should have ended the program. Message 18 is
// WM_QUIT.
TEST(MainWindowDeathTest, QuitMessageEndsWith255AfterTheExitProcedure) {
  EXPECT_EXIT(
      {
        OpenHeadlessWindow();
        ExitProc = ExitProcThatReports;
        plat::PostWindowMessage(18, 0, 0);
        PumpWindowMessages();
        std::fputs("pump returned\n", stderr);
        std::exit(7);
      },
      ::testing::ExitedWithCode(255), "exit procedure ran");
}

// Message 2 is WM_DESTROY. The 255 is the code of the quit message, which shows that the pump went
// on to meet one. The empty pattern accepts any output.
TEST(MainWindowDeathTest, DestroyPostsTheQuitMessage) {
  EXPECT_EXIT(
      {
        OpenHeadlessWindow();
        plat::PostWindowMessage(2, 0, 0);
        PumpWindowMessages();
        std::exit(7);
      },
      ::testing::ExitedWithCode(255), "");
}

// Two WM_CLOSE messages are queued, but the first must end the program. If the exit procedure ran
// again for the second, the code would be 9 instead of 0.
TEST(MainWindowDeathTest, CloseRunsTheExitProcedureOnceAndEndsWithZero) {
  EXPECT_EXIT(
      {
        OpenHeadlessWindow();
        ExitProc = ExitProcThatReports;
        plat::PostWindowMessage(16, 0, 0);
        plat::PostWindowMessage(16, 0, 0);
        PumpWindowMessages();
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "exit procedure ran");
}

// The message goes straight to the window procedure, so closing has to end the program there,
// without the pump. The exit procedure is null and must be skipped, not called.
TEST(MainWindowDeathTest, CloseWithoutExitProcedureEndsWithZero) {
  EXPECT_EXIT(
      {
        OpenHeadlessWindow();
        ExitProc = nullptr;
        HandleMainWindowMessage(16, 0, 0);
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
}

TExitProc PreviousProc = nullptr;
void InnerExitProc() { std::fputs("inner\n", stderr); }
void OuterExitProc() {
  std::fputs("outer\n", stderr);
  // Because the halt looks at ExitProc again after each procedure, putting the old one back is
  // what makes it run next.
  ExitProc = PreviousProc;  // puts the procedure it replaced back
}

// The inner procedure is installed first, saved, and then covered by the outer one, so they run in
// reverse order. The inner one leaves ExitProc alone, so the halt itself must take a procedure out
// before running it, or it would repeat without end. The pattern is anchored at both ends to catch
// a second run.
TEST(MainWindowDeathTest, HaltRunsTheChainOfExitProceduresOnce) {
  EXPECT_EXIT(
      {
        ExitProc = InnerExitProc;
        PreviousProc = ExitProc;
        ExitProc = OuterExitProc;
        HaltProgram(5);
      },
      ::testing::ExitedWithCode(5), "^outer\ninner\n$");
}

// --- clock --------------------------------------------------------------------------------

TEST(MainWindow, LongDelayWaitsMoreThanItsMilliseconds) {
  setenv("TORV_VIDEO", "headless", 1);  // virtual clock: no real waiting
  uint32_t before = plat::TickMs();
  DelayMs(2500);
  // The unsigned difference stays right even if the tick counter wraps in between. The wait must
  // exceed 2500, not just reach it.
  EXPECT_GT(plat::TickMs() - before, 2500u);
}

// True when text has the shape: '9' stands for any digit, other characters for themselves.
bool MatchesShape(const std::string& text, const std::string& shape) {
  // Lengths must agree first, which makes trailing blanks part of the shape and keeps the loop
  // from reading past the end of shape.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool ok = shape[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

TEST(MainWindow, DateAndTimeTexts) {
  setenv("TORV_VIDEO", "headless", 1);
  std::string date, time;
  FormatDate(date);
  FormatTimeOfDay(time);
  EXPECT_TRUE(MatchesShape(date, "99.99.99  ")) << date;
  EXPECT_TRUE(MatchesShape(time, "99:99:99 h ")) << time;
  uint16_t y, m, d, w;
  GetDateAndWeekday(y, m, d, w);
  // Day and month are padded to two digits, so day 7 must appear as "07" at position 0, and the
  // month follows the point at position 3.
  EXPECT_EQ(date.substr(0, 2), (d < 10 ? "0" : "") + std::to_string(d));
  EXPECT_EQ(date.substr(3, 2), (m < 10 ? "0" : "") + std::to_string(m));
  // Weekdays are numbered from 0, so 6 is the highest.
  EXPECT_LE(w, 6);
}

}  // namespace

}  // namespace main_window_test

// The headless window: client size, paint bookkeeping, message order,
// caption transcript, resizing and the code page conversions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/window.h"
#include "support/headless_folder.h"

namespace window_test {

using plat::TMessage;

namespace {

// Drives the window of plat without a display and checks what a program would see of it: the
// messages it takes, the area to repaint, the frame buffer, the caption and the transcript. The
// fixture lays down an input script before each test, and the test then opens the window. Many
// tests validate the window right away, so that the first paint does not mix with the messages
// they look for. The window and its queue are shared by the process, which lets tests look into
// plat::MainWindow directly.
class HeadlessWindow : public torvtest::HeadlessFolderTest {
 protected:
  // The override replaces the base version, so it has to call it by hand, and does so first. The
  // script waits 24 hours; a test that needs input calls UseScript again before it opens the
  // window.
  void SetUp() override {
    torvtest::HeadlessFolderTest::SetUp();
    // A script that never ends during a test.
    UseScript("wait 86400000\n");
  }
};

TEST_F(HeadlessWindow, ClientAreaIsTheDefaultOrTheNamedScreenSize) {
  // The asked 768 by 596 has no effect on the headless client area, which is 1024 by 768 unless
  // TORV_SCREEN names another size.
  ASSERT_TRUE(plat::OpenWindow(50, 50, 768, 596, 0));
  int w = 0, h = 0;
  plat::GetClientSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_EQ(plat::WindowDc().target, &plat::WindowFrameBuffer());
  EXPECT_EQ(plat::WindowFrameBuffer().pixels.size(), size_t(1024 * 768));
  plat::CloseWindow();

  // Set while the window is closed, so that the next OpenWindow works out the size anew.
  setenv("TORV_SCREEN", "640x480", 1);
  ASSERT_TRUE(plat::OpenWindow(50, 50, 768, 596, 0));
  plat::GetClientSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  plat::CloseWindow();

  setenv("TORV_SCREEN", "huge", 1);
  // A size that cannot be read does not stop the window from opening: it falls back to the default
  // and says so on stderr.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(plat::OpenWindow(50, 50, 768, 596, 0));
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  plat::GetClientSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST_F(HeadlessWindow, NewWindowAsksForOnePaintOfTheWholeClient) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  TMessage m;
  ASSERT_TRUE(plat::PeekWindowMessage(m));
  EXPECT_EQ(m.message, uint32_t(plat::kMsgPaint));
  plat::TRect r;
  ASSERT_TRUE(plat::GetUpdateRect(r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 768);
  // Not validated: still no second paint message for the same invalidation.
  EXPECT_FALSE(plat::PeekWindowMessage(m));
  plat::ValidateWindow();
  EXPECT_FALSE(plat::GetUpdateRect(r));
}

TEST_F(HeadlessWindow, InvalidatedAreasJoinIntoOnePaintAfterPostedMessages) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::ValidateWindow();
  plat::TRect a{10, 20, 30, 40}, b{100, 5, 120, 25};
  // The update area is the smallest rectangle around both: left is the smaller of 10 and 100, top
  // of 20 and 5, right the larger of 30 and 120, bottom of 40 and 25.
  plat::InvalidateWindow(&a);
  plat::PostWindowMessage(1234, 5, 6);
  plat::InvalidateWindow(&b);
  TMessage m;
  ASSERT_TRUE(plat::PeekWindowMessage(m));
  // The posted message comes first although the first invalidation is older: a paint is handed out
  // only once the queue holds nothing else.
  EXPECT_EQ(m.message, 1234u);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.lParam, 6);
  ASSERT_TRUE(plat::PeekWindowMessage(m));
  EXPECT_EQ(m.message, uint32_t(plat::kMsgPaint));
  EXPECT_FALSE(plat::PeekWindowMessage(m));
  plat::TRect r;
  ASSERT_TRUE(plat::GetUpdateRect(r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 40);

  // An area outside the client asks for nothing.
  plat::ValidateWindow();
  plat::TRect outside{2000, 2000, 2100, 2100};
  // Cut to the client of 1024 by 768 this rectangle is empty, so neither an update area nor a
  // paint may come of it.
  plat::InvalidateWindow(&outside);
  EXPECT_FALSE(plat::GetUpdateRect(r));
  EXPECT_FALSE(plat::PeekWindowMessage(m));
}

TEST_F(HeadlessWindow, QuitIsOnlyWhatThePostGives) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::ValidateWindow();
  plat::PostWindowMessage(plat::kMsgQuit, 255, 0);
  TMessage m;
  ASSERT_TRUE(plat::PeekWindowMessage(m));
  EXPECT_EQ(m.message, uint32_t(plat::kMsgQuit));
  EXPECT_EQ(m.wParam, 255u);
  // Other messages may still arrive; only a second quit would be wrong.
  for (int i = 0; i < 100; ++i) {
    if (plat::PeekWindowMessage(m)) {
      EXPECT_NE(m.message, uint32_t(plat::kMsgQuit));
    }
  }
}

TEST_F(HeadlessWindow, CaptionChangesGoToTheTranscriptInUtf8) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::SetWindowCaption("Zeichnung \xE4 1");
  plat::SetWindowCaption("Zeichnung \xE4 1");  // unchanged: no line
  plat::SetWindowCaption("Neu \x80");
  // The caption is kept in the code page and only the transcript gets UTF-8, where byte 80 becomes
  // E2 82 AC.
  EXPECT_EQ(plat::GetWindowCaption(), "Neu \x80");
  EXPECT_EQ(Transcript(), "caption|Zeichnung \xC3\xA4 1\ncaption|Neu \xE2\x82\xAC\n");
}

TEST_F(HeadlessWindow, MovingThePointerReportsTheNewPosition) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::ValidateWindow();
  plat::SetMousePosition(300, 200);
  TMessage m;
  ASSERT_TRUE(plat::PeekWindowMessage(m));
  EXPECT_EQ(m.message, uint32_t(plat::kMsgMouseMove));
  // The position is packed with x in the low 16 bits and y above them: 200 * 65536 + 300.
  EXPECT_EQ(m.lParam & 0xFFFF, 300);
  EXPECT_EQ(m.lParam >> 16, 200);
}

// The move of a pointer warp carries the buttons as the input stands: held
// while a press is the last input, released when the release already waits
// in the queue (taken before the move, as on the real system); the move then
// leaves no button held behind it.
TEST_F(HeadlessWindow, AWarpsMoveCarriesTheButtonsReallyHeld) {
  UseScript("press 100 100 left\nrelease 100 100 left\nwait 86400000\n");
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::ValidateWindow();
  TMessage m;
  // A look at the empty queue may only move the script on and bring no message, so this tries up
  // to 100 times and then gives up instead of hanging.
  const auto next = [&m] {
    for (int i = 0; i < 100; ++i)
      if (plat::PeekWindowMessage(m)) return true;
    return false;
  };
  do ASSERT_TRUE(next()); while (m.message != uint32_t(plat::kMsgLButtonDown));
  // The release must not be waiting yet, or the warp below would not be a move with the button
  // held.
  ASSERT_TRUE(plat::MainWindow.queue.empty());
  plat::SetMousePosition(150, 150);
  ASSERT_TRUE(next());
  EXPECT_EQ(m.message, uint32_t(plat::kMsgMouseMove));
  // Bit 0 of wParam is the left button.
  EXPECT_EQ(m.wParam & 1u, 1u) << "a drag: the press is held";
  // The release step comes into the queue on the next empty looks; the
  // program warps before it takes it.
  for (int i = 0; i < 100 && plat::MainWindow.queue.empty(); ++i) plat::PeekWindowMessage(m);
  ASSERT_FALSE(plat::MainWindow.queue.empty());
  plat::SetMousePosition(300, 200);
  // The loop below tests the queue before each look, so it takes what is already waiting and does
  // not look at an empty queue, which would move the script on.
  std::vector<TMessage> seen;
  while (!plat::MainWindow.queue.empty() && plat::PeekWindowMessage(m)) seen.push_back(m);
  // Also guards the index size() - 2 below, which would wrap round with fewer than two messages.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2].message, uint32_t(plat::kMsgLButtonUp));
  EXPECT_EQ(seen.back().message, uint32_t(plat::kMsgMouseMove));
  EXPECT_EQ(seen.back().lParam & 0xFFFF, 300);
  EXPECT_EQ(seen.back().wParam & 1u, 0u) << "the release came first";
  EXPECT_EQ(plat::HeldMouseFlags() & 1u, 0u) << "no button held after the move";
}

TEST_F(HeadlessWindow, ResizingKeepsTheOverlapAndRepaintsEverything) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  plat::ValidateWindow();
  plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  // The index is y * width + x, so the point (7, 5) moves from 5127 to 4007 when the width shrinks
  // to 800. Resizing therefore has to copy row by row; keeping the front of the array would shift
  // the picture.
  fb.pixels[size_t(5) * 1024 + 7] = 0x123456;
  fb.pixels[size_t(700) * 1024 + 1000] = 0x654321;  // outside the smaller size
  plat::ResizeWindowFrame(800, 600);
  ASSERT_EQ(fb.width, 800);
  ASSERT_EQ(fb.height, 600);
  ASSERT_EQ(fb.pixels.size(), size_t(800 * 600));
  EXPECT_EQ(fb.pixels[size_t(5) * 800 + 7], 0x123456u);
  EXPECT_EQ(plat::WindowDc().clip.right, 800);
  EXPECT_EQ(plat::WindowDc().clip.bottom, 600);
  plat::TRect r;
  ASSERT_TRUE(plat::GetUpdateRect(r));
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);

  plat::ResizeWindowFrame(900, 700);
  EXPECT_EQ(fb.pixels[size_t(5) * 900 + 7], 0x123456u);
  // The point (850, 650) lies outside the old 800 by 600, so it must hold the background colour.
  EXPECT_EQ(fb.pixels[size_t(650) * 900 + 850], plat::kWindowBackgroundPixel);
  EXPECT_EQ(plat::WindowDc().clip.right, 900);
}

TEST_F(HeadlessWindow, ClosingResetsEverything) {
  ASSERT_TRUE(plat::OpenWindow(0, 0, 0, 0, 0));
  // Left untaken on purpose, to show that closing empties the queue.
  plat::PostWindowMessage(1234, 0, 0);
  plat::SetWindowCaption("x");
  plat::CloseWindow();
  EXPECT_FALSE(plat::WindowIsOpen());
  EXPECT_EQ(plat::GetWindowCaption(), "");
  TMessage m;
  EXPECT_FALSE(plat::PeekWindowMessage(m));
  // Started at -1, so the zeros below can only come from GetClientSize itself.
  int w = -1, h = -1;
  plat::GetClientSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(plat::WriteScreenshot((dir / "none.png").string()));
}

TEST(CodePage, Cp1252AndUtf8ConvertBothWays) {
  struct {
    const char* win;
    const char* utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x9F", "\xC5\xB8"},
      {"\xB0", "\xC2\xB0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::wnd::Utf8FromWin(c.win), c.utf8);
    EXPECT_EQ(plat::wnd::WinFromUtf8(c.utf8), c.win);
  }
  // Characters without a code page form and broken sequences are dropped.
  EXPECT_EQ(plat::wnd::WinFromUtf8("a\xE4\xB8\xAD" "b"), "ab");
  // C3 announces a second byte that never comes.
  EXPECT_EQ(plat::wnd::WinFromUtf8("a\xC3"), "a");
  // C0 80 is an overlong form of the zero character, which UTF-8 forbids; both bytes go and the
  // text after them stays.
  EXPECT_EQ(plat::wnd::WinFromUtf8("a\xC0\x80" "b"), "ab");
  EXPECT_EQ(plat::wnd::WinFromUtf8("\xFF" "x"), "x");
}

}  // namespace

}  // namespace window_test

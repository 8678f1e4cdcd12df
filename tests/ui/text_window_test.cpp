// The scrolling text window: its key codes, its layout (row limit, scroll
// bar, picture lines, title, the last line drawn), and a session: Page Down
// scrolls, a typed key does not outlive the window, the right button closes
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/main_window.h"
#include "platform/window.h"
#include "tests/ui/ui_screen.h"
#include "ui/text_window.h"

namespace text_window_test {

namespace {

using uitest::TScreen;

std::vector<std::string> Lines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back("Zeile " + std::to_string(i + 1));
  return lines;
}

TEST(TextWindowKeys, ExtendedCodesOfTheTable) {
  TScreen screen;
  const struct {
    uint32_t key;
    bool alt;
    int code;  // -1: not a key of the window
  } kCases[] = {{plat::kVkPrior, false, 73}, {plat::kVkNext, false, 81}, {plat::kVkHome, false, 71},
                {plat::kVkEnd, false, 79},   {plat::kVkDelete, false, 83}, {plat::kVkUp, false, 72},
                {plat::kVkF1, false, 59},    {plat::kVkF12, false, 70},   {'0', true, 129},
                {'1', true, 120},            {'9', true, 128},            {'A', true, 30},
                {'Z', true, 44},             {'A', false, -1},            {plat::kVkReturn, false, -1}};
  for (const auto& c : kCases) {
    ClearKeyBuffer();
    const bool taken = PushTextWindowKey(c.key, c.alt);
    EXPECT_EQ(taken, c.code >= 0) << c.key;
    if (c.code < 0) {
      EXPECT_EQ(KeyCount, 0) << c.key;
      continue;
    }
    ASSERT_EQ(KeyCount, 2) << c.key;
    EXPECT_EQ(KeyBuffer[0], 0);
    EXPECT_EQ(KeyBuffer[1], c.code) << c.key;
  }
  ClearKeyBuffer();
}

TEST(TextWindowContent, HundredLinesInSevenHundredPixelsScrollWithFortyFiveRows) {
  TScreen screen;
  LoadTextWindowContent("#0001 Titel", Lines(40), 1024, 700);
  ASSERT_NE(TextWindowContent, nullptr);
  EXPECT_EQ(TextWindowContent->scroll, 0);
  const int widthWithout = TextWindowContent->right;
  EXPECT_EQ(TextWindowContent->bottom, 39 * 14 + 27) << "rows count from -1";
  LoadTextWindowContent("#0001 Titel", Lines(100), 1024, 700);
  EXPECT_EQ(TextWindowContent->scroll, 1);
  EXPECT_EQ(TextWindowContent->rows, 45) << "700 / 14 - 4 = 46, cut to 45";
  EXPECT_EQ(TextWindowContent->bottom, 45 * 14 + 27);
  EXPECT_EQ(TextWindowContent->right, widthWithout + 18) << "the scroll bar";
  int32_t left = -5, top = -5, width = 0, height = 0, first = -1, contentHeight = 0;
  std::string title;
  ASSERT_TRUE(GetTextWindowGeometry(left, top, width, height, first, contentHeight, title, 40));
  EXPECT_EQ(contentHeight, 100 * 14 + 27);
  EXPECT_EQ(height, 45 * 14 + 27);
  FreeTextWindowContent();
}

// A window without scroll bar is as high as its rows from -1 make it, and
// that holds every line: the last line is drawn too, in the band below the
// others.
TEST(TextWindowContent, TheLastLineOfAWindowWithoutScrollBarIsDrawn) {
  TScreen screen;
  const auto painted = [](const std::vector<std::string>& lines) {
    LoadTextWindowContent("#0001 Hilfe", lines, 1024, 768);
    EXPECT_EQ(TextWindowContent->scroll, 0);
    EXPECT_EQ(TextWindowContent->bottom, 2 * 14 + 27);
    PaintTextWindowContent(0, 0, 0);
    FreeTextWindowContent();
    return TScreen::Pixels();
  };
  const auto withoutText = painted({"!Titel", "Zeile 2", ""});
  const auto withText = painted({"!Titel", "Zeile 2", "Die letzte Zeile"});
  const int lastTop = 14 + 2 * 14;  // row 2 of the window (its text stands above), inside its 55 pixels
  EXPECT_GT(TScreen::CountChanged(withoutText, withText, 8, lastTop - 13, 300, 2 * 14 + 27 - 1), 20)
      << "the last line is drawn";
  EXPECT_EQ(TScreen::CountChanged(withoutText, withText, 0, 0, 1023, lastTop - 14), 0) << "the lines above stay";
}

TEST(TextWindowContent, PictureLinesTakeTheirRowsAndWidth) {
  TScreen screen;
  const struct {
    const char* line;
    int width, height, rows;
  } kCases[] = {{"&BILD 320 200", 320, 200, 15}, {"&BILD", 256, 80, 6}, {"&BILD x 20", 256, 80, 6},
                {"&BILD 100 14", 100, 14, 1}};
  for (const auto& c : kCases) {
    std::string name;
    int rows = 0, height = 0, width = 0;
    ParsePictureLine(c.line, name, rows, height, width);
    EXPECT_EQ(name, "BILD");
    EXPECT_EQ(width, c.width) << c.line;
    EXPECT_EQ(height, c.height) << c.line;
    EXPECT_EQ(rows, c.rows) << c.line;
  }
  LoadTextWindowContent("#0001 T", {"&BILD 320 200"}, 1024, 768);
  EXPECT_GE(TextWindowContent->right - 14, 320);
  EXPECT_EQ(TextWindowContent->bottom, (15 - 1) * 14 + 27);
  FreeTextWindowContent();
}

TEST(TextWindowContent, TitleIsColumnsSevenToTwentyFourInQuotes) {
  TScreen screen;
  LoadTextWindowContent("#0001 Ein langer Titel mit viel", {"x"}, 1024, 768);
  EXPECT_EQ(TextWindowContent->title, "'Ein langer Titel m'");
  FreeTextWindowContent();
  int32_t left = 7, top = 7, width = 7, height = 7, first = 7, contentHeight = 7;
  std::string title = "kept";
  EXPECT_FALSE(GetTextWindowGeometry(left, top, width, height, first, contentHeight, title, 40));
  EXPECT_EQ(left + top + width + height + first + contentHeight, 42) << "nothing changes without a window";
  EXPECT_EQ(title, "kept");
}

TEST(TextWindowSession, PageDownScrollsTypedKeysAreGoneAndTheRightButtonCloses) {
  TScreen screen("wait 5\nkey PgDn\nwait 5\nkey x\nkey alt+1\nwait 5\nclick 300 300 right\n");
  LoadTextWindowContent("#0001 Hilfe", Lines(100), 1024, 768);
  const auto before = TScreen::Pixels();
  ShowTextWindow(0);
  EXPECT_GT(TextWindowFirstRow, 0) << "Page Down scrolled";
  EXPECT_EQ(KeyCount, 0) << "keys typed in the window do not reach the main window";
  EXPECT_FALSE(CloseRequested) << "the right button closed the window, not the end of the script";
  EXPECT_TRUE(TScreen::Pixels() == before) << "the screen under the window comes back";
  FreeTextWindowContent();
}

// The click that closes the window (the right button anywhere, the left on
// the close box) and a click on the scroll bar before it stay the window's:
// no press waits for the main window afterwards, and the screen under the
// window comes back.
TEST(TextWindowSession, TheClosingClickIsNotLeftForTheMainWindow) {
  TTextWindowPlace p;
  {
    TScreen probe;
    LoadTextWindowContent("#0001 Hilfe", Lines(100), 1024, 768);
    p = GetTextWindowPlace();
    FreeTextWindowContent();
  }
  const int closeX = (p.closeLeft + p.closeRight) / 2, closeY = (p.closeTop + p.closeBottom) / 2;
  const int barX = p.right - 5, barY = p.bottom - 30;
  const struct {
    const char* how;
    std::string script;
  } cases[] = {
      {"right button", "wait 5\nclick 300 300 right\n"},
      {"close box", "wait 5\nclick " + std::to_string(closeX) + " " + std::to_string(closeY) + "\n"},
      {"scroll bar, then right button", "wait 5\nclick " + std::to_string(barX) + " " + std::to_string(barY) +
                                            "\nwait 5\nclick 300 300 right\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TScreen screen(c.script);
    LoadTextWindowContent("#0001 Hilfe", Lines(100), 1024, 768);
    const auto before = TScreen::Pixels();
    ShowTextWindow(0);
    EXPECT_FALSE(CloseRequested) << "the click closed the window, not the end of the script";
    EXPECT_TRUE(TScreen::Pixels() == before) << "the screen under the window comes back";
    PollMouseButtons();
    int16_t x = 0, y = 0;
    EXPECT_EQ(TakeMousePresses(x, y), 0) << "no press is left for the main window";
    EXPECT_EQ(GetMouseButtonState(), 0);
    FreeTextWindowContent();
  }
}

}  // namespace

}  // namespace text_window_test

// The font chooser through scripted input: paging, the keys, single and
// double clicks, the "OK" button, cancelling, the mark of the current font,
// an index that is missing, and the screen put back afterwards.
#include "text/font_chooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/font_file.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"

namespace font_chooser_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// Pads the number to two digits, so 1 to 99 give names of one length (5 gives "F05.HZE") and the
// digits can be read back from positions 1 and 2, as the held button test does.
std::string FontName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.HZE", i);
  return name;
}

// n fonts F01.HZE .. Fnn.HZE with their files and the index listing them.
void MakeFonts(int n) {
  // The entries go in with rising numbers, and the expected values below count on that order in
  // the list.
  std::vector<TFontIndexEntry> entries;
  for (int i = 1; i <= n; ++i) {
    TFontHeader h;
    BuildDefaultFontHeader(h);
    const std::string font = "Font " + std::to_string(i);
    // The name is stored with its length in byte 0 and the characters from byte 1: "Font 5" gives
    // a 6 and then six characters.
    h.fontName[0] = uint8_t(font.size());
    memcpy(&h.fontName[1], font.data(), font.size());
    // Each file is the bare header, without glyph code or a pair table behind it.
    std::ofstream(FontName(i), std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
    entries.push_back({FontName(i), font});
  }
  // A failed ASSERT leaves only this helper; the test that called it runs on.
  ASSERT_TRUE(WriteFontIndexFile(entries));
}

// Worked out anew from DrawingArea at each call, so the tests make their TScreen before they ask
// for it.
TFontChooserLayout Layout() { return LayOutFontChooser(DrawingArea.x2); }

// Clicks the middle of the box, halves rounded down.
std::string Click(const TButtonRect& b, const char* button = "left") {
  return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + " " + button + "\n";
}
// Line 1..9 of the list.
std::string ClickLine(int line) {
  const TButtonRect& list = Layout().boxes[kChooserList];
  return "click " + std::to_string(list.x1 + 40) + " " + std::to_string(kChooserListTop + 16 * (line - 1) + 8) + "\n";
}
// No wait stands between the two clicks; with 600 ms between them they count as two single ones.
std::string DoubleClickLine(int line) { return ClickLine(line) + ClickLine(line); }
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The name goes in as the current font and comes back as the picked one, or empty after a cancel.
// It is taken by value, so the caller's string stays as it was.
std::string Choose(TScreen& screen, const std::string& script, std::string name = "") {
  NewScript(screen, script);
  ChooseFontFile(name, "");
  return name;
}

TEST(FontChooser, PagingMovesTheTopEntryOneTenThirteen) {
  TScreen screen;
  MakeFonts(20);
  const TFontChooserLayout layout = Layout();
  const TButtonRect* b = layout.boxes;
  const std::string down = Click(b[kChooserPageDown]), up = Click(b[kChooserPageUp]);
  const struct {
    std::string steps;
    std::string first;  // the entry on line 1 afterwards, picked by a double click
  } cases[] = {
      {"", "F01.HZE"},
      {down, "F10.HZE"},
      {down + down, "F13.HZE"},
      {down + down + down, "F13.HZE"},  // the last line stays empty
      {down + down + up, "F04.HZE"},
      {down + up, "F01.HZE"},
      {Click(b[kChooserLineDown]), "F02.HZE"},
      {Click(b[kChooserLineDown]) + Click(b[kChooserLineUp]), "F01.HZE"},
      {Repeat(Click(b[kChooserLineDown]), 14), "F13.HZE"},  // as far as page down
      {Repeat("key Down\n", 19), "F12.HZE"},  // the last entry on the bottom line
      {Repeat("key Down\n", 25), "F12.HZE"},
      {"key PgDn\nkey PgDn\n", "F11.HZE"},
      {"key PgDn\nkey PgDn\nkey PgDn\n", "F12.HZE"},
      {"key PgDn\nkey PgDn\nkey PgUp\n", "F10.HZE"},
  };
  for (const auto& c : cases) EXPECT_EQ(Choose(screen, c.steps + DoubleClickLine(1)), c.first) << c.steps;
}

// An empty expected name stands for a cancel. PgDn moves the mark by 9 and stops at the last
// entry: F01, F10, F19, F20.
TEST(FontChooser, PicksByDoubleClickEnterAndOkAndTheRightButtonCancels) {
  TScreen screen;
  MakeFonts(20);
  const TFontChooserLayout layout = Layout();
  const TButtonRect* b = layout.boxes;
  const struct {
    std::string script;
    std::string picked;
  } cases[] = {
      {DoubleClickLine(3), "F03.HZE"},
      {"key Enter\n", "F01.HZE"},
      {ClickLine(4) + "wait 600\nkey Enter\n", "F04.HZE"},  // one click marks
      {ClickLine(4) + "wait 600\n" + Click(b[kChooserOk]), "F04.HZE"},
      {ClickLine(4) + "wait 600\n" + Click(b[kChooserPreview]) + "key Enter\n", "F04.HZE"},
      {"key Down\nkey Down\nkey Up\nkey Enter\n", "F02.HZE"},
      {"key PgDn\nkey Enter\n", "F10.HZE"},
      {"key PgDn\nkey PgDn\nkey PgDn\nkey Enter\n", "F20.HZE"},
      {"key PgDn\nkey PgUp\nkey Enter\n", "F01.HZE"},
      {ClickLine(4) + "wait 600\n" + "click 600 100 right\n", ""},
      {Click(b[kChooserList], "right"), ""},
      {"key Esc\n", ""},
      {ClickLine(4) + "wait 600\n" + ClickLine(4) + "wait 600\nkey Enter\n", "F04.HZE"},  // slow second click
  };
  for (const auto& c : cases) EXPECT_EQ(Choose(screen, c.script), c.picked) << c.script;
}

TEST(FontChooser, MarksTheCurrentFontByItsBareName) {
  TScreen screen;
  MakeFonts(20);
  const struct {
    std::string current;
    std::string line1;   // the entry on line 1
    std::string marked;  // picked by Enter
  } cases[] = {
      {"F05.HZE", "F05.HZE", "F05.HZE"},
      {"Z:\\FONTS\\OLD\\F15.HZE", "F12.HZE", "F15.HZE"},  // top at most count - 9
      {"F20.HZE", "F12.HZE", "F20.HZE"},
      {"f15.hze", "F01.HZE", "F01.HZE"},  // case counts
      {"NONE.HZE", "F01.HZE", "F01.HZE"},
      {"", "F01.HZE", "F01.HZE"},
  };
  for (const auto& c : cases) {
    // Two runs per case, since a pick closes the chooser: Enter gives the marked entry, the double
    // click the top one.
    EXPECT_EQ(Choose(screen, "key Enter\n", c.current), c.marked) << c.current;
    EXPECT_EQ(Choose(screen, DoubleClickLine(1), c.current), c.line1) << c.current;
  }
}

TEST(FontChooser, AHeldStepButtonWaitsThenRepeats) {
  TScreen screen;
  // Enough fonts that the end of the list does not stop the repeats.
  MakeFonts(60);
  const TFontChooserLayout layout = Layout();
  const TButtonRect& down = layout.boxes[kChooserLineDown];
  const std::string at = std::to_string((down.x1 + down.x2) / 2) + " " + std::to_string((down.y1 + down.y2) / 2);
  // Returns the number of the top entry after the button was held for ms milliseconds; the list
  // starts at 1, so one step gives 2.
  auto heldFor = [&](int ms) {
    const std::string picked =
        Choose(screen, "press " + at + " left\nwait " + std::to_string(ms) + "\nrelease " + at + " left\n" +
                           DoubleClickLine(1));
    // Needs a picked name: on an empty one substr throws.
    return std::stoi(picked.substr(1, 2));
  };
  EXPECT_EQ(heldFor(300), 2) << "once, then nothing before 0.4 s";
  // 0.6 s of repeats at 0.05 s make 12 or 13 steps after the first, so the top is about F14 or
  // F15; the bounds leave room for timing.
  const int second = heldFor(1000);  // once, after 0.4 s, then every 0.05 s
  EXPECT_GE(second, 12);
  EXPECT_LE(second, 17);
}

// MakeFonts is not called here. Even Enter does not hand back the current name that was passed in.
TEST(FontChooser, WithoutAnIndexTheListIsEmptyAndNothingIsPicked) {
  TScreen screen;
  for (const std::string& script : std::vector<std::string>{"key Enter\n", "key PgDn\nkey Down\nkey Enter\n", DoubleClickLine(1) + "key Enter\n"})
    EXPECT_EQ(Choose(screen, script, "F01.HZE"), "") << script;
  // The error code is global, so it is cleared for the tests that follow.
  ErrorCode = 0;
}

std::vector<uint32_t> OpenScreen;  // the screen at the chooser's first poll
void KeepOpenScreen(TInputHook& hook) {
  // The hook's state serves as a latch: later polls return here, so the first picture is not
  // overwritten.
  if (hook.state != 0) return;
  hook.state = 1;
  OpenScreen = TScreen::Pixels();
}

TEST(FontChooser, ThePanelShowsTheMarkedLineAndTheScreenComesBack) {
  TScreen screen;
  MakeFonts(3);
  const auto before = TScreen::Pixels();
  const TFontChooserLayout l = Layout();
  NewScript(screen, "key Enter\n");
  TInputHook hook;
  hook.poll = KeepOpenScreen;
  // The hook is a local variable, so the global pointer is cleared again as soon as the chooser
  // returns.
  InputHook = &hook;
  std::string name = "F02.HZE";
  ChooseFontFile(name, "");
  InputHook = nullptr;
  EXPECT_EQ(name, "F02.HZE");
  ASSERT_FALSE(OpenScreen.empty());
  const int w = plat::WindowFrameBuffer().width;
  // The pixels lie row by row, w to a row.
  auto at = [&](int x, int y) { return OpenScreen[size_t(y) * size_t(w) + size_t(x)]; };
  const TButtonRect& list = l.boxes[kChooserList];
  const int x = list.x2 - 6;  // right of any text
  // The heights 86, 102 and 118 are 16 apart, one for each of the three lines.
  EXPECT_EQ(at(x, 86), GetColorRef(261)) << "line 1 unmarked";
  EXPECT_EQ(at(x, 102), GetColorRef(274)) << "line 2 inverted";
  EXPECT_EQ(at(x, 118), GetColorRef(261)) << "line 3 unmarked";
  EXPECT_EQ(at(l.right - 10, 300), GetColorRef(261)) << "the preview box";
  EXPECT_EQ(TScreen::CountChanged(before, TScreen::Pixels(), l.left - 1, 64, l.right, 400), 0);
}

// The file name loses its extension and is filled up with blanks to 8 characters, so the colons
// stand in one column; an empty file name gives 8 blanks.
TEST(FontChooser, ListLines) {
  const struct {
    TFontIndexEntry entry;
    std::string line;
  } cases[] = {
      {{"ARIAL.HZE", "Arial"}, "ARIAL    : Arial"},
      {{"ABCDEFGH.HZE", "Long"}, "ABCDEFGH : Long"},
      {{"G1500010.HZE", std::string(32, 'r')}, "G1500010 : " + std::string(32, 'r')},
      {{"A.HZE", ""}, "A        : "},
      {{"", "Nameless"}, "         : Nameless"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFontListLine(c.entry), c.line) << c.entry.fileName;
}

}  // namespace

}  // namespace font_chooser_test

// Character-cell text and buttons checked in the headless frame buffer, the
// prompt waits driven by scripted input, and the acoustic signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/system.h"
#include "platform/window.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace character_cells_test {

namespace {

// The background every drawing test here relies on: the window is filled with white, something is
// drawn, and pixels that differ from this value count as drawn. Nothing compares with an earlier
// snapshot, so a test that draws several pictures on one screen has to fill it white again before
// it looks for stray pixels.
constexpr uint32_t kWhite = 0xFFFFFF;

// A test that keeps waiting after its script ran out is stopped loudly
// instead of ending the test process with 0.
void ScriptRanOut() {
  std::fputs("the script ran out while the test still waited for input\n", stderr);
  std::abort();
}
// For tests that wait for time alone: the close messages after the end of
// the script are ignored.
void IgnoreClose() { ExitProc = IgnoreClose; }

// Opens the headless window with the script (none when empty) and a palette
// whose low entries are distinct colours.
class HeadlessScreen {
 public:
  // Sets up in a fixed order: script file and environment first, then the window, its device
  // context, the size in MaxX and MaxY, the palette, and last the white fill that needs that size.
  // With closeIsFatal, a wait that outlives the script aborts the process; without it, close
  // messages are swallowed.
  explicit HeadlessScreen(const std::string& script = "", bool closeIsFatal = true) {
    if (!script.empty()) {
      char path[] = "/tmp/torv-cells-XXXXXX";
      // mkstemp creates the file and writes its unique name over the X's in path. Only the name is
      // needed, so the descriptor is closed and the stream opens the file again by name.
      int fd = mkstemp(path);
      if (fd >= 0) close(fd);
      scriptPath_ = path;
      // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
      // closed before the window is created.
      std::ofstream(scriptPath_) << script;
      setenv("TORV_SCRIPT", path, 1);
    } else {
      unsetenv("TORV_SCRIPT");
    }
    setenv("TORV_VIDEO", "headless", 1);
    // Keys, mouse state and the close flag are globals that outlive a single test, so they are
    // reset before the new window can deliver input.
    ClearKeyBuffer();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    CloseRequested = false;
    CreateMainWindow(kWindowStyleMaximize, 0);
    SetUpWindowDC();
    GetClientMaxXY(MaxX, MaxY);
    std::vector<uint8_t> rgb(16 * 3);
    // Red rises by 16 per entry, so no two of the sixteen colours are equal, and none is white
    // because red ends at 243. Entry 12, for instance, is red 195, green 63, blue 156.
    for (int i = 0; i < 16; ++i) {
      rgb[3 * i] = uint8_t(i * 16 + 3);
      rgb[3 * i + 1] = uint8_t(255 - i * 16);
      rgb[3 * i + 2] = uint8_t((i * 77) & 0xFF);
    }
    LoadPaletteEntries(rgb.data(), 0, 16);
    ExitProc = closeIsFatal ? ScriptRanOut : IgnoreClose;
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  }
  // The exit handler goes first, so that closing the window cannot run this test's handler; the
  // device context is released while the window still exists.
  ~HeadlessScreen() {
    ExitProc = nullptr;
    ReleaseWindowDc();
    plat::CloseWindow();
    unsetenv("TORV_SCRIPT");
    if (!scriptPath_.empty()) std::remove(scriptPath_.c_str());
    ClearKeyBuffer();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
  }

 private:
  std::string scriptPath_;
};

// Pixels lie row by row, fb.width to a row. Coordinates are not checked, so callers must stay
// inside the window.
uint32_t PixelAt(int x, int y) {
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  return fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)];
}

// Converts a colour number to the frame buffer's pixel format, so that it can be compared directly
// with PixelAt.
uint32_t PixelOfColor(int colorNumber) { return plat::PixelFromColorRef(GetColorRef(colorNumber)); }

// A half-open rectangle. {0, 0, 0, 0} therefore holds no pixel, and ChangedOutside with it
// examines the whole window: a result of 0 means nothing was drawn at all.
struct TArea {
  int x1, y1, x2, y2;  // x2, y2 excluded
  bool Holds(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// Pixels that are no longer white outside the area.
int ChangedOutside(const TArea& area) {
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  int changed = 0;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      if (!area.Holds(x, y) && PixelAt(x, y) != kWhite) ++changed;
  return changed;
}

// Counts the pixels that match when equal is true and those that differ when it is false. A count
// of 0 with equal false thus proves that the area is filled solidly with the pixel value.
int CountPixels(const TArea& area, uint32_t pixel, bool equal) {
  int n = 0;
  for (int y = area.y1; y < area.y2; ++y)
    for (int x = area.x1; x < area.x2; ++x)
      if ((PixelAt(x, y) == pixel) == equal) ++n;
  return n;
}

// Cells are 8 pixels wide and 16 high. Cell(6, 9, 3) spans x 48 to 71 and y 144 to 159.
TArea Cell(int col, int row, int cells = 1) { return {8 * col, 16 * row, 8 * (col + cells), 16 * row + 16}; }

// --- text at cells ----------------------------------------------------------------------

TEST(CellText, EachCharacterStandsInItsOwnCellOfTheRow) {
  HeadlessScreen screen;
  const struct { int col, row; } cases[] = {{0, 0}, {3, 5}, {17, 20}, {100, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.col << "," << c.row);
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    WriteCellText(c.col, c.row, "HMW", false, 274, 261);
    EXPECT_EQ(ChangedOutside(Cell(c.col, c.row, 3)), 0);
    // Asking for more than 4 inked pixels in each cell shows that every letter landed in its own
    // cell without fixing the exact glyph shapes.
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(CountPixels(Cell(c.col + k, c.row), kWhite, false), 4) << "character " << k;
  }
}

TEST(CellText, InvertedTakesTheSecondColourAndEmptyTextDrawsNothing) {
  HeadlessScreen screen;
  WriteCellText(2, 2, "", false, 274, 12);
  WriteCellTextRgb(2, 2, "", false, plat::Rgb(0, 0, 0), plat::Rgb(0, 0, 0));
  EXPECT_EQ(ChangedOutside({0, 0, 0, 0}), 0);

  // Inverted text must take its ink from the second colour, 12, and leave no trace of the first,
  // 274.
  WriteCellText(2, 2, "X", true, 274, 12);
  EXPECT_GT(CountPixels(Cell(2, 2), PixelOfColor(12), true), 4);
  EXPECT_EQ(CountPixels(Cell(2, 2), PixelOfColor(274), true), 0);

  WriteCellTextRgb(4, 2, "X", false, plat::Rgb(0, 0, 200), plat::Rgb(0, 0, 0));
  EXPECT_GT(CountPixels(Cell(4, 2), plat::PixelFromColorRef(plat::Rgb(0, 0, 200)), true), 4);
}

// --- buttons ----------------------------------------------------------------------------

struct TButtonCase {
  const char* name;
  bool inverted;
  int16_t textColor, boxColor;
  // The marker differs from any expected colour, white included, as it has bits set above the
  // lower three bytes.
  uint32_t boxPixel;  // 0xFFFFFFFF: the palette colour of the box number
};

TEST(CellButton, BoxCoversTheTextCellsFromRowFourToTheCellBottom) {
  const TButtonCase cases[] = {
      {"status grey is drawn silver", false, 274, 260, 0xC0C0C0},
      {"palette colour", false, 274, 10, 0xFFFFFFFF},
      {"inverted swaps the colours", true, 12, 274, 0xFFFFFFFF},
  };
  HeadlessScreen screen;
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
    // Cleared for each case, so that the 1 checked at the end must come from this call and not
    // from the case before.
    PenPendingMove = 0;
    const int col = 6, row = 9;
    DrawCellButton(col, row, " H ", c.inverted, c.textColor, c.boxColor);
    // Inversion swaps the two roles: the third case passes text 12 and box 274, so the box is
    // expected in 12 and the letter in 274.
    const int16_t boxNumber = c.inverted ? c.textColor : c.boxColor;
    const int16_t inkNumber = c.inverted ? c.boxColor : c.textColor;
    const uint32_t box = c.boxPixel != 0xFFFFFFFF ? c.boxPixel : PixelOfColor(boxNumber);
    // For column 6 and row 9 the box spans x 48 to 71 and y 148 to 159; the top four pixel rows of
    // the cells, y 144 to 147, must stay free of box colour.
    const TArea boxArea{8 * col, 16 * row + 4, 8 * col + 24, 16 * row + 16};
    // The blank cells at both ends are pure box; the letter stays inside the cells.
    EXPECT_EQ(CountPixels({8 * col, 16 * row + 4, 8 * col + 8, 16 * row + 16}, box, false), 0);
    EXPECT_EQ(CountPixels({8 * col + 16, 16 * row + 4, 8 * col + 24, 16 * row + 16}, box, false), 0);
    EXPECT_GT(CountPixels(Cell(col + 1, row), PixelOfColor(inkNumber), true), 4);
    EXPECT_EQ(ChangedOutside(Cell(col, row, 3)), 0);
    EXPECT_EQ(CountPixels({boxArea.x1, 16 * row, boxArea.x2, boxArea.y1}, box, true), 0);
    EXPECT_EQ(PenPendingMove, 1);
  }
}

TEST(CellButton, EmptyTextDrawsNothing) {
  HeadlessScreen screen;
  DrawCellButton(1, 1, "", false, 274, 260);
  DrawPlainCellButton(1, 1, "", 274, 260);
  EXPECT_EQ(ChangedOutside({0, 0, 0, 0}), 0);
}

TEST(CellButton, PlainButtonIsNotInvertedAndLeavesCopyMode) {
  HeadlessScreen screen;
  // Xor mode is set on purpose beforehand, so the test can tell whether drawing the button puts
  // the mode back to copy.
  SetRop2Mode(plat::kRopXor);
  DrawPlainCellButton(0, 3, "  ", 274, 10);
  EXPECT_EQ(CountPixels({0, 52, 16, 64}, PixelOfColor(10), false), 0);
  // Copy mode: drawing over a pixel replaces it instead of xoring.
  SetPenColor(12);
  // Filling the same pixel twice tells the modes apart: in xor mode the second fill would cancel
  // the first and bring back the button's colour 10, while copy mode leaves 12.
  FillScreenRect(0, 60, 0, 60);
  FillScreenRect(0, 60, 0, 60);
  EXPECT_EQ(PixelAt(0, 60), PixelOfColor(12));
}

TEST(CellButton, FillCellsPaintsTheButtonBandOfNCells) {
  HeadlessScreen screen;
  FillCells(4, 2, 3, plat::Rgb(10, 20, 30));
  const uint32_t fill = plat::PixelFromColorRef(plat::Rgb(10, 20, 30));
  // Column 4 starts at x 32 and three cells end before x 56; row 2 starts at y 32, and the band
  // leaves out its top four pixel rows, giving y 36 to 47.
  const TArea band{32, 36, 56, 48};
  EXPECT_EQ(CountPixels(band, fill, false), 0);
  EXPECT_EQ(ChangedOutside(band), 0);
  FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  // A count of zero or less must paint nothing, so the freshly whitened window has to stay white.
  FillCells(4, 2, 0, plat::Rgb(10, 20, 30));
  FillCells(4, 2, -3, plat::Rgb(10, 20, 30));
  EXPECT_EQ(ChangedOutside({0, 0, 0, 0}), 0);
}

// --- symbols ----------------------------------------------------------------------------

// Expected picture of a text drawn from (x, y): one picture of 7 rows of 8
// pixels per cell, rows y .. y + 6, '#' a pixel of grey 12, '.' untouched.
using TCellPicture = std::vector<std::string>;

// Draws on a screen of its own and compares each cell pixel by pixel, cell k starting at x + 8 *
// k. Each picture must have 7 strings of at least 8 characters, as they are indexed without a
// check. The last check catches pixels drawn beyond the pictures.
void ExpectSymbolPicture(const std::string& text, const std::vector<TCellPicture>& cells) {
  HeadlessScreen screen;
  const int x = 200, y = 300;
  DrawSymbolText(x, y, text);
  const uint32_t grey = 0x0C0C0C;
  for (size_t k = 0; k < cells.size(); ++k)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 8; ++col) {
        const uint32_t expected = cells[k][row][col] == '#' ? grey : kWhite;
        EXPECT_EQ(PixelAt(x + 8 * int(k) + col, y + row), expected) << "cell " << k << " row " << row << " column " << col;
      }
  EXPECT_EQ(ChangedOutside({x, y, x + 8 * int(cells.size()), y + 7}), 0);
}

const TCellPicture kArrowUp = {"...#....", "..###...", ".#####..", "...#....", "...#....", "...#....", "...#...."};
const TCellPicture kTriangleDown = {"........", "........", "........", "#######.", ".#####..", "..###...", "...#...."};
const TCellPicture kArrowLeft = {"...#....", "..##....", ".#######", "########", ".#######", "..##....", "...#...."};
const TCellPicture kPause = {"##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "##...##."};
const TCellPicture kBottomLine = {"........", "........", "........", "........", "........", "........", "########"};

TEST(SymbolText, ArrowsAndTrianglesArePixelPictures) {
  ExpectSymbolPicture("\x18\x1F\x15", {kArrowUp, kTriangleDown, kArrowLeft});
}

TEST(SymbolText, PauseSignAndBottomLine) { ExpectSymbolPicture("\x13\x01", {kPause, kBottomLine}); }

TEST(SymbolText, UnderscoreIsALineAndUnknownCodesSkipTheirCell) {
  HeadlessScreen screen;
  const int x = 160, y = 200;
  SetPenColor(274);
  // Four cells from x 160: the letter A, the line at 168, the letter B at 176 and the control code
  // at 184. The areas below reach from y - 3 to y + 12, a full cell height, because letters and
  // line leave the 7 rows of the symbol pictures.
  DrawSymbolText(x, y, "A_B\x02");
  // The line: row y + 8, from the second pixel of the cell to its end.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PixelAt(x + 8 + i, y + 8), i == 0 ? kWhite : 0u) << i;
  int lineCell = CountPixels({x + 8, y - 3, x + 16, y + 13}, kWhite, false);
  // Exactly the seven line pixels and nothing else in the underscore's cell.
  EXPECT_EQ(lineCell, 7);
  EXPECT_GT(CountPixels({x, y - 3, x + 8, y + 13}, kWhite, false), 4);
  EXPECT_GT(CountPixels({x + 16, y - 3, x + 24, y + 13}, kWhite, false), 4);
  // The control code 2 leaves the fourth cell empty.
  EXPECT_EQ(ChangedOutside({x, y - 3, x + 24, y + 13}), 0);
}

// --- waits --------------------------------------------------------------------------------

TEST(PromptWaits, KeyOrClickWaitsForTheInputAndEmptiesTheKeyBuffer) {
  const struct { const char* name; const char* script; } cases[] = {
      {"key", "wait 2000\nkey a\n"},
      {"extended key", "wait 2000\nkey Down\n"},
      {"click", "wait 2000\nclick 40 50 left\n"},
      {"right click", "wait 2000\nclick 40 50 right\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The spare z keys keep the script from running out right behind the input under test, which
    // would call the fatal exit handler.
    HeadlessScreen screen(std::string(c.script) + "key z\nkey z\n");
    const uint32_t start = GetTickMs();
    WaitForKeyOrClick();
    // Since the script holds its input back for 2000 ms, an earlier return would mean that the
    // wait ended without any input.
    EXPECT_GE(GetTickMs() - start, 2000u);
    EXPECT_EQ(KeyCount, 0);
  }
}

TEST(PromptWaits, WaitMsEndsAfterTheTimeWithoutInput) {
  // There is no script here, so the close must not be fatal: only the time may end this wait.
  HeadlessScreen screen("", false);
  const uint32_t start = GetTickMs();
  WaitMsOrInput(300);
  const uint32_t elapsed = GetTickMs() - start;
  EXPECT_GE(elapsed, 300u);
  EXPECT_LT(elapsed, 400u);
}

TEST(PromptWaits, WaitMsTakesOnlyTheKeyThatEndedIt) {
  const struct { const char* name; const char* script; } cases[] = {
      {"character", "key a\nkey b\n"},
      {"extended key taken whole", "key F1\nkey b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen(std::string(c.script) + "key z\n");
    const uint32_t start = GetTickMs();
    WaitMsOrInput(60000);
    EXPECT_LT(GetTickMs() - start, 1000u);
    // Reading b next shows that the ending key was removed completely and nothing more. A leftover
    // part of F1 would come out first, and an emptied buffer would have lost the b.
    EXPECT_EQ(ReadNextKey(), 'b');
  }
}

TEST(PromptWaits, MouseReleaseWaitsUntilNoButtonIsHeld) {
  HeadlessScreen screen("press 30 40 left\nwait 50\nrelease 30 40 left\nkey z\nkey z\n");
  while (GetMouseButtons() != 2) WaitForWindowMessage();
  // The loop above has already seen the left button go down. Without it this call could find
  // nothing held and return before the press arrived, testing nothing.
  WaitForMouseRelease();
  EXPECT_EQ(GetMouseButtonState(), 0);
  // Nothing held: returns at once.
  const uint32_t start = GetTickMs();
  WaitForMouseRelease();
  EXPECT_LT(GetTickMs() - start, 5u);
}

TEST(PromptWaits, YesNoAnswerByKeyOrClick) {
  const struct { const char* script; uint8_t answer; } cases[] = {
      {"key y\n", 1},         {"key Y\n", 1},        {"key Enter\n", 1},      {"key j\n", 1},
      {"key O\n", 1},         {"key n\n", 0},        {"key Esc\n", 0},        {"key 1\n", 0},
      {"click 5 5 left\n", 1}, {"click 5 5 right\n", 0},
      {"click 5 5 middle\nkey y\n", 1},  // a middle click keeps waiting
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    HeadlessScreen screen(std::string(c.script) + "key z\nkey z\n");
    // If this stale Y were taken as the answer, the cases that expect 0, such as the n key, would
    // get 1.
    PushKeyCode('Y');  // typed before the question: not an answer
    EXPECT_EQ(AskYesNoKey(), c.answer);
  }
}

TEST(PromptWaits, YesNoTakesAnExtendedKeyWhole) {
  HeadlessScreen screen("key F1\nkey b\nkey z\n");
  EXPECT_EQ(AskYesNoKey(), 0);
  EXPECT_EQ(ReadNextKey(), 'b');
}

TEST(PromptWaits, WaitsEndWhenTheWindowIsClosing) {
  HeadlessScreen screen("wait 100000\n");
  // The script offers no input for 100 seconds, so both waits below can end promptly only because
  // of this flag; the question then counts as answered with no.
  CloseRequested = true;
  WaitForKeyOrClick();
  EXPECT_EQ(AskYesNoKey(), 0);
  CloseRequested = false;
}

// --- signal -------------------------------------------------------------------------------

TEST(Signal, BeepsBySignalLevelWhenNoSoundPlays) {
  HeadlessScreen screen;
  // The beep counts below hold only if the sound does not play, so the test stops here otherwise.
  // SignalLevel is still untouched at this point and needs no restoring.
  ASSERT_EQ(PlayEventSound(99), 0);  // headless: the "Ding" never plays
  const struct { uint8_t level; int beeps, dingOrBeeps; } cases[] = {
      {0, 3, 3}, {1, 3, 3}, {2, 1, 1}, {3, 0, 0}, {4, 0, 0},
  };
  const uint8_t saved = SignalLevel;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int(c.level));
    SignalLevel = c.level;
    // BeepCount keeps running across calls, so each check uses the difference from the value read
    // just before.
    int before = plat::BeepCount();
    BeepSignal(1000);
    EXPECT_EQ(plat::BeepCount() - before, c.beeps);
    before = plat::BeepCount();
    PlayDingOrBeep();
    EXPECT_EQ(plat::BeepCount() - before, c.dingOrBeeps);
  }
  SignalLevel = saved;
}

// --- strings ------------------------------------------------------------------------------

TEST(TrimTrailingBlanks, RemovesOnlyTheBlanksAtTheEnd) {
  // Only spaces at the end go: a string of spaces becomes empty, leading and inner spaces stay,
  // and a tab at the end is kept.
  const struct { const char* in; const char* out; } cases[] = {
      {"ab  ", "ab"}, {"   ", ""}, {"", ""}, {" a b ", " a b"}, {"ab\t", "ab\t"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    TrimTrailingBlanks(s);
    EXPECT_EQ(s, c.out) << '"' << c.in << '"';
  }
}

}  // namespace

}  // namespace character_cells_test

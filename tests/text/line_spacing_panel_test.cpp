// The line spacing panel: the three forms of a spacing and back as tables,
// then the panel run by scripted keys and clicks (values shown, entries in
// each row, row moves, the keys and buttons that close it).
#include "text/line_spacing_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "support/program_runner.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "view/character_cells.h"

namespace line_spacing_panel_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

TEST(LineSpacingValues, ShownInThreeForms) {
  const struct { double spacing, height, percent, baseLine, gap; } cases[] = {
      {-5, 10, 150, 15, 5},     // a gap of 5 mm at height 10
      {15, 10, 150, 15, 5},     // the same distance in tenths
      {20, 4, 200, 8, 4},
      {0, 10, 0, 0, -10},       // lines on top of each other
      {10, 2.5, 100, 2.5, 0},   // lines touching
      {-1, 0, 110, 11, 1},      // a height that cannot be divided by counts as 10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " height " << c.height);
    EXPECT_NEAR(LineSpacingRowValue(kSpacingPercentRow, c.spacing, c.height), c.percent, 1e-9);
    EXPECT_NEAR(LineSpacingRowValue(kSpacingBaseLineRow, c.spacing, c.height), c.baseLine, 1e-9);
    EXPECT_NEAR(LineSpacingRowValue(kSpacingGapRow, c.spacing, c.height), c.gap, 1e-9);
  }
}

TEST(LineSpacingValues, EntriesGiveTheSpacing) {
  const struct { int row; double value, height, spacing; } cases[] = {
      {kSpacingPercentRow, 200, 10, 20},
      {kSpacingBaseLineRow, 20, 10, 20},
      {kSpacingBaseLineRow, 6, 4, 15},
      {kSpacingGapRow, 0, 10, 10},      // the lines touch
      {kSpacingGapRow, 5, 10, -5},      // a positive gap is kept absolute
      {kSpacingGapRow, -10, 10, 0},
      {kSpacingGapRow, -2.5, 10, 7.5},  // overlapping lines in tenths
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.value);
    EXPECT_NEAR(LineSpacingFromRowValue(c.row, c.value, c.height), c.spacing, 1e-9);
    // And shown again as entered.
    EXPECT_NEAR(LineSpacingRowValue(c.row, LineSpacingFromRowValue(c.row, c.value, c.height), c.height), c.value,
                1e-9);
  }
  EXPECT_EQ(LineSpacingRowMinimum(kSpacingGapRow, 10), -10);
  EXPECT_EQ(LineSpacingRowMinimum(kSpacingPercentRow, 10), 0);
}

// The panel in the 1024 x 768 window: value fields in column 75, rows 23 to 25.
constexpr int kFieldColumn = 75, kFirstRow = 23;

std::string ClickAt(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}
std::string ClickRow(int row) { return ClickAt(kFieldColumn * 8 + 20, (kFirstRow + row - 1) * 16 + 8); }

float RunPanel(TScreen& screen, float spacing, float height, const std::string& script) {
  NewScript(screen, script);
  EditLineSpacing(spacing, height);
  return spacing;
}

// True when the cells of the shot show the text as drawn by the reference.
bool ShotShowsCells(const torvtest::TPicture& shot, int row, const std::string& text, bool edited) {
  if (edited)
    DrawCellButton(kFieldColumn, row, text, false, 261, 274);
  else
    DrawPlainCellButton(kFieldColumn, row, text, 274, 260);
  for (int y = 16 * row + 4; y <= 16 * row + 15; ++y)
    for (int x = 8 * kFieldColumn; x < 8 * (kFieldColumn + int(text.size())) - 1; ++x)
      if (shot.At(x, y) != (TScreen::PixelAt(x, y) & 0xFFFFFF)) return false;
  return true;
}

TEST(LineSpacingPanel, ShowsTheThreeFormsAndRestoresTheScreen) {
  TScreen screen;
  const auto before = TScreen::Pixels();
  const std::string shot = (screen.Dir() / "spacing.png").string();
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "shot " + shot + "\nkey Esc\n"), -5);
  EXPECT_EQ(TScreen::Pixels(), before) << "the screen under the panel comes back";
  const torvtest::TPicture p = torvtest::ReadPng(shot);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_TRUE(ShotShowsCells(p, kFirstRow, " 150.000", true));
  EXPECT_TRUE(ShotShowsCells(p, kFirstRow + 1, "  15.000", false));
  EXPECT_TRUE(ShotShowsCells(p, kFirstRow + 2, "   5.000", false));
  EXPECT_FALSE(ShotShowsCells(p, kFirstRow + 2, "  15.000", false)) << "the check tells values apart";
}

TEST(LineSpacingPanel, EntriesInEachRow) {
  TScreen screen;
  const struct { const char* script; float spacing, height, result; } cases[] = {
      {"key Down\nkey Down\ntext 0\nkey Enter\nkey Esc\n", -5, 10, 10},  // a gap of 0: lines touch
      {"text 200\nkey Enter\nkey Esc\n", -5, 10, 20},
      {"key Down\ntext 20\nkey Enter\nkey Esc\n", 15, 10, 20},
      {"key Tab\ntext 8\nkey Enter\nkey Esc\n", 15, 4, 20},
      {"key Down\nkey Up\ntext 300\nkey Enter\nkey Esc\n", 15, 10, 30},        // Up goes back
      {"key Down\nkey Down\nkey Down\nkey Down\ntext 7\nkey Esc\n", 15, 10, -7},  // not past row 3
      {"key Up\ntext 120\nkey Enter\nkey Esc\n", 15, 10, 12},                  // not before row 1
      {"key Down\nkey Down\ntext -20\nkey Enter\ntext -4\nkey Enter\nkey Esc\n", 15, 10, 6},  // below -height asked again
      {"key Enter\nkey Enter\nkey Enter\nkey Esc\n", 15, 7, 15},               // passing through changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_FLOAT_EQ(RunPanel(screen, c.spacing, c.height, c.script), c.result);
  }
  // A click on a row makes it current.
  EXPECT_FLOAT_EQ(RunPanel(screen, 15, 10, ClickRow(3) + "text 2\nkey Enter\nkey Esc\n"), -2);
  EXPECT_FLOAT_EQ(RunPanel(screen, 15, 10, ClickRow(2) + "text 12\nkey Enter\nkey Esc\n"), 12);
}

TEST(LineSpacingPanel, KeysAndButtonsThatClose) {
  TScreen screen;
  // After a close the rest of the script finds no panel: a further entry
  // would change the spacing if the panel were still open.
  const std::string after = "text 999\nkey Enter\nkey Esc\n";
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "key Esc\n" + after), -5);
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "text 200\nkey F1\n" + after), 20) << "F1 closes with the entry";
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "text 200\nkey Esc\n" + after), 20) << "no undo";
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "text 300\nkey Enter\n" + ClickAt(671 - 48 + 8, 332 + 4 + 8) + after), 30)
      << "the OK button";
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "text 300\nkey Enter\n" + ClickAt(671 - 26 + 8, 332 + 4 + 8) + after), 30)
      << "the cancel button keeps the entry too";
  EXPECT_FLOAT_EQ(RunPanel(screen, -5, 10, "click 900 600 right\n" + after), -5) << "the right button";
}

}  // namespace

}  // namespace line_spacing_panel_test

// The row panel: its two layouts (the cell look where the dialog puts it,
// the form look grown to hold its parts), the keys and clicks that move
// between the rows and end it, the letter rows and their keys, the
// dialog's handlers, and the screen given back.
#include "ui/row_panel.h"

#include <string>
#include <vector>

#include "frame/window_draw.h"
#include "paced_script.h"
#include "ui_screen.h"

namespace row_panel_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

// As the clearing menu's line dialog: a direction letter of two, a real and
// a yes/no letter shown with words, at (0, 48)-(360, 176).
TRowPanel CellPanel() {
  // The numbers decide what the layout test expects: with a left edge at cell 0, one cell of
  // margin, 28 caption cells and one more cell, the values begin at cell 0 + 1 + 28 + 1 = 30.
  TRowPanel p{.look = TRowPanelLook::kCellRows, .title = "Linienweise", .left = 0, .top = 48, .right = 360,
              .bottom = 176, .captionCells = 28};
  // clickPresses makes a click on this row's value reach the key handler with the same code as F2.
  // The two pairs are the letters the row takes; after a typed Q it still holds H.
  const TRowPanelRow direction{.kind = 'Y', .letter = 'H', .clickPresses = true,
                               .pairs = {{'H', "Zeilen"}, {'V', "Spalten"}}, .otherLetter = 0};
  TRowPanelRow border = RowPanelLetterRow(240, 'N');
  border.pairs = {{'J', "   Ja"}, {'N', "   Nein"}};
  // The order is part of the contract with the tests, which read rows[0] as the direction, rows[1]
  // as the real that starts at 5, and rows[2] as the border letter.
  p.rows = {direction, RowPanelRealRow(238, 5, 0, 200, 0), border};
  p.info = {"Richtung: Buchstabe oder Mausklick"};
  return p;
}

// A panel in the form look: a stepped whole number 0 .. 9, a locked real
// and a letter.
TRowPanel FormPanel() {
  TRowPanel p;
  p.title = "Schichten";
  // The number row starts at 3 and may go no higher than 9, which the stepping test counts on.
  p.rows = {RowPanelNumberRow(1794, 3, 0, 9, true), RowPanelRealRow(1796, 1, -360, 360, 0),
            RowPanelLetterRow(1797, 'J')};
  // The locked row stands between two open ones, so moving on from row 0 has to skip it to get to
  // row 2.
  p.rows[1].locked = true;
  return p;
}

// What one scripted run leaves behind, apart from the edited values, which stay in the panel's own
// rows.
struct TPanelRun {
  uint8_t result = 0;
  bool screenBack = false;
  std::vector<std::pair<int, int>> keys;  // the handler's (row, code)
};

// Plays the script against the panel and returns once the panel has ended. The script is queued
// and the pixels are copied before RunRowPanel, as that call runs the whole dialog. The panel
// comes by reference so the caller can read its rows afterwards; a key handler set earlier is
// replaced by the recorder. The arrow must be gone before the pixels are compared, or it would
// count as a difference.
TPanelRun RunPanel(TRowPanel& p, const std::string& script) {
  TScreen screen;
  NewScript(screen, script);
  const auto before = TScreen::Pixels();
  TPanelRun run;
  p.key = [&run](TRowPanel&, int row, uint8_t code) { run.keys.push_back({row, code}); };
  run.result = RunRowPanel(p);
  if (CursorShown) EraseMouseCursor();  // the cell look shows the arrow, which stays
  run.screenBack = TScreen::Pixels() == before;
  return run;
}

TEST(RowPanel, CellLookStandsWhereTheDialogPutsIt) {
  TScreen screen;
  const TRowPanelLayout l = LayOutRowPanel(CellPanel());
  const struct {
    const char* what;
    int got, want;
  } cases[] = {
      {"left", l.left, 0},
      {"top", l.top, 48},
      {"right", l.right, 360},
      {"bottom", l.bottom, 176},
      {"captions one cell in", l.captionX, 8},
      {"values after one cell, the captions' room and one cell", l.valueColumn, 30},
      {"rows from the line below the title", l.firstRow, 4},
      {"the info line above the panel's last line", l.infoRow, 9},
      {"cancel button", l.cancel.x1, 334},
      {"cancel button's right edge", l.cancel.x2, 356},
      {"OK button", l.ok.x1, 312},
      {"OK button's right edge", l.ok.x2, 334},
      {"buttons' top", l.ok.y1, 52},
      {"buttons' bottom", l.cancel.y2, 74},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RowPanel, FormLookGrowsToHoldItsParts) {
  TScreen screen;
  TRowPanel p = FormPanel();
  p.left = 0;
  p.right = 40;
  p.bottom = 170;
  const TRowPanelLayout bare = LayOutRowPanel(p);
  EXPECT_GE(bare.right, (bare.valueColumn + 8 + 1) * 8) << "room for the values";
  EXPECT_EQ(bare.firstRow, (160 + 28 + 15) / 16) << "the rows below the title strip";
  // The callback draws nothing; that it is set is enough for the layout to keep room for a side
  // picture.
  p.drawSide = [](const TRowPanel&, const TRowPanelLayout&) {};
  p.info = {"a", "b"};
  const TRowPanelLayout side = LayOutRowPanel(p);
  EXPECT_EQ(side.right, bare.right + 96 + 8) << "the side picture beside the values";
  EXPECT_GE(side.sideY2 - side.sideY1, 100);
  EXPECT_GT(side.infoRow * 16, side.sideY2) << "the info under the side picture";
  // The 2 is the number of info lines set above, each 16 pixels high.
  EXPECT_GE(side.bottom, (side.infoRow + 2) * 16) << "the panel holds the info lines";
}

// Cancelling does not roll the rows back: after V, Enter and Esc the direction is still V, so a
// dialog must look at the result before it uses the rows. F1 also takes text that no Enter has
// closed, as with the J in the first case. The caption click aims at the middle of the second row,
// y = (4 + 1) x 16 + 8 = 88.
TEST(RowPanel, KeysAndClicksEndOrMove) {
  struct {
    const char* what;
    std::string script;
    uint8_t result;
    char direction;
    float value;
    char border;
  } cases[] = {
      {"F1 takes the values", "text V\nkey Enter\ntext 12.5\nkey Enter\ntext J\nkey F1\n", kRowPanelConfirmed, 'V',
       12.5f, 'J'},
      {"Esc cancels", "text V\nkey Enter\nkey Esc\n", kRowPanelCancelled, 'V', 5, 'N'},
      {"a right click cancels", "click 100 100 right\n", kRowPanelCancelled, 'H', 5, 'N'},
      {"a letter of no pair keeps the direction", "text Q\nkey F1\n", kRowPanelConfirmed, 'H', 5, 'N'},
      {"Enter on the last row stays there", "key Enter\nkey Enter\nkey Enter\nkey Enter\ntext J\nkey F1\n",
       kRowPanelConfirmed, 'H', 5, 'J'},
      {"Up on the first row stays there", "key Up\ntext V\nkey F1\n", kRowPanelConfirmed, 'V', 5, 'N'},
      {"a click on a caption takes its row", "click 16 " + std::to_string((4 + 1) * 16 + 8) + " left\ntext 7\nkey F1\n",
       kRowPanelConfirmed, 'H', 7, 'N'},
      {"the OK button", "click 320 60 left\n", kRowPanelConfirmed, 'H', 5, 'N'},
      {"the cancel button", "text V\nkey Enter\nclick 345 60 left\n", kRowPanelCancelled, 'V', 5, 'N'},
  };
  // Each case gets a fresh panel, because a run changes the rows in place.
  for (const auto& c : cases) {
    TRowPanel p = CellPanel();
    const TPanelRun run = RunPanel(p, c.script);
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_TRUE(run.screenBack) << c.what;
    EXPECT_EQ(p.rows[0].letter, c.direction) << c.what;
    EXPECT_FLOAT_EQ(p.rows[1].value, c.value) << c.what;
    EXPECT_EQ(p.rows[2].letter, c.border) << c.what;
  }
}

TEST(RowPanel, ExtraKeysAndValueClicksReachTheDialog) {
  TRowPanel p = CellPanel();
  // The middle of the first value cell: x = 30 x 8 + 4 = 244, y = 4 x 16 + 8 = 72.
  const std::string onDirection = std::to_string(30 * 8 + 4) + " " + std::to_string(4 * 16 + 8);
  const TPanelRun run =
      RunPanel(p, "key F2\nkey Enter\nkey Enter\nkey PgUp\nkey PgDn\nclick " + onDirection + " left\nkey F1\n");
  EXPECT_EQ(run.result, kRowPanelConfirmed);
  // Pairs of row and code. F2 arrives as 9 on row 0, two Enters lead to row 2, where PgUp is 7 and
  // PgDn is 6, and the click comes back to row 0 as 9. The Enters and F1 are handled by the panel
  // and never show up here.
  const std::vector<std::pair<int, int>> expected = {{0, 9}, {2, 7}, {2, 6}, {0, 9}};
  EXPECT_EQ(run.keys, expected) << "F2, PgUp and PgDn, and a click on the direction's value";
}

TEST(RowPanel, FormLookStepsNumbersAndPassesOverLockedRows) {
  TRowPanel p = FormPanel();
  int reached = -1;
  // Returns the row it was given, so the panel's own choice of the next row stands, and the last
  // row reported is where Enter led.
  p.reached = [&reached](TRowPanel&, int row) {
    reached = row;
    return row;
  };
  // Six of the seven PgUp steps lift the value from 3 to 9; the seventh has to leave it there.
  const TPanelRun run = RunPanel(p, "key PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey Enter\n"
                                    "text N\nkey F1\n");
  EXPECT_EQ(run.result, kRowPanelConfirmed);
  EXPECT_TRUE(run.screenBack);
  EXPECT_FLOAT_EQ(p.rows[0].value, 9) << "one more up to the upper limit";
  EXPECT_FLOAT_EQ(p.rows[1].value, 1) << "the locked row is not edited";
  EXPECT_EQ(p.rows[2].letter, 'N');
  EXPECT_EQ(reached, 2) << "Enter passes over the locked row";
}

}  // namespace

}  // namespace row_panel_test

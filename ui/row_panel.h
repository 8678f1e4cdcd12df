// The row panel: a titled panel of rows, one value each (the caption at the
// left, the value in its cell field to the right), edited in place with the
// cell fields, and "OK" / "Abbruch" in the title strip. Besides the rows it
// can hold a picture above them, a side picture beside them (a tool) and an
// info block under them. The keys of a row (one less, one more, the extra
// key) and a row that is reached call the dialog's own handlers; the values
// stay in the rows, and the dialog takes them into its settings by name.
//
// Two looks:
//   kFormRows  captions in the dialog font, values in white cells padded to
//              the value width, plain "OK" / "Abbruch" pictures; the panel
//              grows to hold its rows, pictures and info; a click takes a row
//              on its value field (the level milling dialogs).
//   kCellRows  captions, values and info lines in the character cells on the
//              panel's face, framed "OK" / "Abbruch" buttons; the panel stands
//              where the dialog puts it, the rows one line below the title,
//              the info lines above its last line; a click anywhere on a
//              row's line takes the row, a right click cancels; the arrow
//              cursor is shown while it runs (the clearing dialogs).
//
// Keys: Enter and Down go to the next row, Up to the one before; rows that
// are locked are passed over. F1 or "OK" confirm, Esc, the right button or
// "Abbruch" cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/cell_fields.h"
#include "ui/panels.h"

// Exit codes of a panel.
constexpr uint8_t kRowPanelCancelled = 3;
constexpr uint8_t kRowPanelConfirmed = 8;

enum class TRowPanelLook : uint8_t { kFormRows, kCellRows };

struct TRowPanelRow {
  int16_t caption = 0;  // message number
  // 'L' whole number, 'R' real, 'Y' letter, 'C' choice, 'B' button
  char kind = 'R';
  float value = 0;    // 'L', 'R'; 'C': the option 1..n
  char letter = 'N';  // 'Y'
  float low = 0, high = 0;
  int decimals = 3;
  bool stepped = false;  // 'L': one less (PgDn) and one more (PgUp) within the limits
  bool greyed = false;   // drawn grey
  bool locked = false;   // passed over, not edited
  // A click on the value presses the row's extra key (as F2); 'B' rows always.
  bool clickPresses = false;
  std::vector<std::string> options{};  // 'C'
  // 'Y': the letters and the texts shown for them; empty: "J" and "N".
  std::vector<TChoicePair> pairs{};
  // 'Y': what a typed key that is no pair's key leaves; 0 keeps the letter.
  char otherLetter = 'N';
  std::string text{};  // 'B': the button's caption
};

struct TRowPanelLayout {
  int firstRow = 0;     // cell row of rows[0]
  int captionX = 0;     // pixels
  int valueColumn = 0;  // cell column of the value fields
  int infoRow = 0;      // first cell row of the info block
  int pictureX = 0, pictureY = 0;
  int sideX1 = 0, sideY1 = 0, sideX2 = 0, sideY2 = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  TBox ok{}, cancel{};  // the buttons' hit boxes
};

struct TRowPanel {
  TRowPanelLook look = TRowPanelLook::kFormRows;
  std::string title{};
  // Pixels; kFormRows grows the panel to hold its parts.
  int left = 0, top = 160, right = 448, bottom = 313;
  int captionCells = 0;  // kCellRows: the captions' room (the values stand after it)
  std::string picture{};  // resource picture above the rows; empty: none
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<TRowPanelRow> rows{};
  std::vector<std::string> info{};  // the info block under the rows
  int current = 0;                // the row being edited
  // The side picture beside the rows (kFormRows), drawn into its box; null:
  // none. A click on it presses the extra key of sideRow (none below 0).
  std::function<void(const TRowPanel&, const TRowPanelLayout&)> drawSide{};
  int sideRow = -1;
  // Opens a panel beside this one while it runs (the frame is closed after).
  std::function<void(TPopupFrame&)> besides{};
  // After every edit: greys, info lines and the side picture follow the values.
  std::function<void(TRowPanel&)> changed{};
  // Exit codes 6, 7 and 9 of a row (besides the steps of 'L' and 'C' rows).
  std::function<void(TRowPanel&, int row, uint8_t code)> key{};
  // A row that becomes current; returns the row to go on with.
  std::function<int(TRowPanel&, int row)> reached{};
};

TRowPanelLayout LayOutRowPanel(const TRowPanel& p);
// Runs the panel until OK (F1, the "OK" button) or cancel (Esc, the right
// button, "Abbruch"); the values stay in p.rows either way.
uint8_t RunRowPanel(TRowPanel& p);

// Row builders: values that are no number or outside the limits are held
// within them (fallback for a real that is no number).
TRowPanelRow RowPanelNumberRow(int16_t caption, float value, float low, float high, bool stepped);
TRowPanelRow RowPanelRealRow(int16_t caption, float value, float low, float high, float fallback);
TRowPanelRow RowPanelLetterRow(int16_t caption, char letter);

// Sections: text and size of a value; drawing; editing; picking; layout and run; row builders.
#include "ui/row_panel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace {

// Colours as the draw calls take them. kPanelText writes on kPanelFace or, in a value field, on
// kPanelCell; kPanelGrey replaces the text colour of a greyed row, and only the kFormRows branches
// read r.greyed.
constexpr int16_t kPanelText = 274, kPanelFace = 260, kPanelCell = 261, kPanelGrey = 8;
// This is both the least width of a value field and the width handed to FormatRealText, so a
// formatted real is made for the narrowest field.
constexpr int kPanelValueCells = 8;
constexpr int kPanelTitleHeight = 28;
// The room LayOutRowPanel keeps for the side picture: the width is fixed, the height is a minimum
// that grows with the rows.
constexpr int kPanelSideWidth = 96, kPanelSideHeight = 100;

bool IsCellLook(const TRowPanel& p) { return p.look == TRowPanelLook::kCellRows; }

// --- text and size of a value -------------------------------------------------------------------

const TChoicePair kPanelYesNo[2] = {{'J', "J"}, {'N', "N"}};

// Without pairs the letter is its own text. A letter that matches no pair gives an empty text,
// which a form row shows as blank cells.
std::string PanelLetterText(const TRowPanelRow& r) {
  if (r.pairs.empty()) return std::string(1, r.letter);
  for (const TChoicePair& pair : r.pairs)
    if (pair.key == r.letter) return pair.text;
  return std::string();
}

// Whole numbers and choices are held as floats and rounded here. A choice counts from 1, so a
// value of 2.0 shows options[1]; 0 or a number past the last option gives an empty text instead of
// reading outside the vector.
std::string PanelRowText(const TRowPanelRow& r) {
  switch (r.kind) {
    case 'L': return FormatCellNumber(int(std::lround(r.value)));
    case 'R': return FormatRealText(kPanelValueCells, r.decimals, r.value);
    case 'Y': return PanelLetterText(r);
    case 'C': {
      const int i = int(std::lround(r.value)) - 1;
      return i >= 0 && i < int(r.options.size()) ? r.options[size_t(i)] : std::string();
    }
    default: return r.text;
  }
}

// A button is as wide as its caption. Other rows take at least eight cells and widen to their
// longest option: options of 5 and 12 characters give 12. Drawing, hit test, choice list and
// layout all use this width, so they have to agree on it.
int PanelRowCells(const TRowPanelRow& r) {
  if (r.kind == 'B') return int(r.text.size());
  int cells = kPanelValueCells;
  for (const std::string& o : r.options) cells = std::max(cells, int(o.size()));
  return cells;
}

// --- drawing ---------------------------------------------------------------------------------------

void DrawPanelValue(const TRowPanel& p, const TRowPanelLayout& l, int i) {
  const TRowPanelRow& r = p.rows[size_t(i)];
  std::string text = PanelRowText(r);
  const int column = r.kind == 'B' ? l.captionX / 8 : l.valueColumn;
  if (IsCellLook(p)) {
    // On the face, as wide as the text.
    DrawCellButton(column, l.firstRow + i, text, false, kPanelText, kPanelFace);
    return;
  }
  // Padding makes a short value cover the whole field, so 7 after 12345 leaves no old digits; a
  // text longer than the field is cut.
  text.resize(size_t(PanelRowCells(r)), ' ');
  // Values stand in white cells; a greyed value on the panel's face.
  DrawCellButton(column, l.firstRow + i, text, false, r.greyed ? kPanelGrey : kPanelText,
                 r.greyed || r.kind == 'B' ? kPanelFace : kPanelCell);
}

void DrawPanelCaption(const TRowPanel& p, const TRowPanelLayout& l, int i) {
  const TRowPanelRow& r = p.rows[size_t(i)];
  // A button has no caption of its own at the left; DrawPanelValue writes its text there.
  if (r.kind == 'B') return;
  if (IsCellLook(p)) {
    WriteCellText(l.captionX / 8, l.firstRow + i, GetMessageText(r.caption, int16_t(-p.captionCells)), false, kPanelText,
                  kPanelText);
    return;
  }
  // The pen is set for every row because the row before may have been greyed.
  SetPenAndTextRgb(GetColorRef(r.greyed ? kPanelGrey : kPanelText));
  DrawTextInSetFont(l.captionX, (l.firstRow + i) * 16, GetMessageLine(r.caption));
}

void DrawPanelInfo(const TRowPanel& p, const TRowPanelLayout& l) {
  // The cells from the caption column to the right edge, less one: captionX 8 and right 448 give
  // 54. The lines are padded or cut to this, so a new line replaces the old one completely. The
  // lower bound of 1 below keeps a negative count from turning into a huge size.
  const int cells = (l.right - l.captionX) / 8 - 1;
  for (size_t i = 0; i < p.info.size(); ++i) {
    if (IsCellLook(p)) {
      WriteCellText(l.captionX / 8, l.infoRow + int(i), p.info[i], false, kPanelText, kPanelText);
      continue;
    }
    std::string text = p.info[i];
    text.resize(size_t(std::max(cells, 1)), ' ');
    DrawCellButton(l.captionX / 8, l.infoRow + int(i), text, false, kPanelText, kPanelFace);
  }
}

void DrawPanelSide(const TRowPanel& p, const TRowPanelLayout& l) {
  if (p.drawSide) p.drawSide(p, l);
}

// Draws the whole panel from the ground up: the panel first, since it covers everything, then
// buttons, picture, rows, info and side picture. Captions are drawn only through this function, so
// a change that affects them needs it and not just DrawPanelValue.
void DrawRowPanel(const TRowPanel& p, TRowPanelLayout& l) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(l.left, l.top, l.right, p.title, l.bottom);
  if (IsCellLook(p)) {
    PlaceCancelButton(l.cancel.x1, l.cancel.y1, l.cancel);
    PlaceOkButton(l.ok.x1, l.ok.y1, l.ok);
  } else {
    DrawResourceBitmap(l.cancel.x1, l.cancel.y1, 16, 16, kRopSrcCopy, "Abbruch");
    DrawResourceBitmap(l.ok.x1, l.ok.y1, 16, 16, kRopSrcCopy, "OK");
  }
  if (!p.picture.empty()) DrawNamedPicture(p.picture, l.pictureX, l.pictureY, p.pictureWidth, p.pictureHeight, 0);
  if (!IsCellLook(p)) SetPenAndTextRgb(GetColorRef(kPanelText));
  for (size_t i = 0; i < p.rows.size(); ++i) {
    DrawPanelCaption(p, l, int(i));
    DrawPanelValue(p, l, int(i));
  }
  if (IsCellLook(p)) SetRopCopy();
  DrawPanelInfo(p, l);
  DrawPanelSide(p, l);
}

// --- editing -----------------------------------------------------------------------------------------

bool PanelRowSkipped(const TRowPanel& p, int i) { return p.rows[size_t(i)].locked; }

int NextPanelRow(const TRowPanel& p, int from, int step) {
  const int n = int(p.rows.size());
  for (int i = from + step; i >= 0 && i < n; i += step)
    if (!PanelRowSkipped(p, i)) return i;
  return from;
}

// Edits a copy, so the row takes the typed letter only if it is the key of one of the pairs
// offered. With J and N, typing X leaves otherLetter, or the former letter when otherLetter is 0.
void EditPanelLetter(TRowPanelRow& r, int column, int row, uint8_t& code) {
  const bool yesNo = r.pairs.empty();
  const TChoicePair* pairs = yesNo ? kPanelYesNo : r.pairs.data();
  // The same capped count serves the field and the check below, so a pair beyond the cap is not
  // accepted either.
  const int count = yesNo ? 2 : int(std::min<size_t>(r.pairs.size(), kChoicePairsMax));
  char letter = r.letter;
  EditYesNoField(letter, pairs, count, column, row, code);
  const bool known = std::any_of(pairs, pairs + count, [&](const TChoicePair& pair) { return pair.key == letter; });
  if (known) r.letter = letter;
  else if (r.otherLetter != 0) r.letter = r.otherLetter;
}

// Edits the current row; the exit code of its field.
uint8_t EditPanelRow(TRowPanel& p, const TRowPanelLayout& l, bool drop) {
  TRowPanelRow& r = p.rows[size_t(p.current)];
  const int row = l.firstRow + p.current;
  // The code steers the caller: 8 confirms, 3 cancels, 2 and 5 go down, 4 goes up, 6 and 7 step
  // the value, 9 is the extra key.
  uint8_t code = 0;
  switch (r.kind) {
    case 'L': {
      int32_t v = int32_t(std::lround(r.value));
      // The field takes the upper limit before the lower one, unlike the clamp on the next line;
      // low must not be above high for that clamp.
      EditLongField(v, int32_t(r.high), int32_t(r.low), l.valueColumn, row, code);
      r.value = float(std::clamp<int32_t>(v, int32_t(r.low), int32_t(r.high)));
      break;
    }
    case 'R':
      EditRealField(r.value, l.valueColumn, row, r.high, r.low, r.decimals, code);
      break;
    case 'Y':
      EditPanelLetter(r, l.valueColumn, row, code);
      break;
    case 'C': {
      TFieldChoiceList list;
      list.Column = int16_t(l.valueColumn);
      list.Row = int16_t(row);
      list.Width = int16_t(PanelRowCells(r));
      // The list numbers its options from 1, the vector from 0. Options beyond kChoiceOptions are
      // not handed over.
      for (size_t i = 0; i < r.options.size() && i < size_t(kChoiceOptions); ++i)
        SetFieldChoiceOption(list, int(i) + 1, r.options[i]);
      // The starting choice is held within 1..n, so a value of 0 starts on option 1. The inner max
      // keeps the range valid when there are no options.
      list.Chosen = int16_t(std::clamp(int(std::lround(r.value)), 1, std::max(1, int(r.options.size()))));
      RunFieldChoiceList(list, drop);
      r.value = float(list.Chosen);
      code = list.ExitCode == kChoicePicked ? kChoiceRedrawn : list.ExitCode;
      break;
    }
    default: {
      // A button has nothing to edit: it is drawn marked while it waits for a key, and
      // DrawPanelValue restores its plain look afterwards.
      DrawCellButton(l.captionX / 8, row, r.text, true, kPanelText, kPanelFace);
      while (code == 0 && !CloseRequested) PollChoiceKey(code, false);
      // A close request can end the wait with code still 0; 3 makes RunRowPanel cancel.
      if (CloseRequested) code = 3;
      DrawPanelValue(p, l, p.current);
      break;
    }
  }
  return code;
}

// One less, one more.
void StepPanelRow(TRowPanel& p, uint8_t code) {
  // Steps stop at the limits and do not wrap: a value of 10 with high 10 stays 10 on code 7, and
  // option 1 stays on code 6. Whole numbers step only when stepped is set, choices without it.
  TRowPanelRow& r = p.rows[size_t(p.current)];
  if (r.kind == 'L' && r.stepped && (code == 6 || code == 7))
    r.value = std::clamp(r.value + (code == 6 ? -1.0f : 1.0f), r.low, r.high);
  if (r.kind == 'C' && (code == 6 || code == 7))
    r.value = std::clamp(r.value + (code == 6 ? -1.0f : 1.0f), 1.0f, float(std::max<size_t>(1, r.options.size())));
}

// --- picking -------------------------------------------------------------------------------------------

// Where a click on row i counts: its value field, or with kCellRows its whole
// line within the panel.
bool ClickOnPanelRow(const TRowPanel& p, const TRowPanelLayout& l, int i) {
  // Only x is tested, as PickPanelElement has already found the row from y. A value column of 20
  // with 8 cells takes x from 160 through 223.
  const TRowPanelRow& r = p.rows[size_t(i)];
  if (IsCellLook(p)) return MouseX >= l.left && MouseX <= l.right;
  const int x1 = (r.kind == 'B' ? l.captionX / 8 : l.valueColumn) * 8;
  return MouseX >= x1 && MouseX < x1 + PanelRowCells(r) * 8;
}

// A click: the button or row under the mouse. Returns the panel's result
// (0 to go on) and selects a row; code becomes 9 when the click presses the
// row's extra key, 0 when it took a row or (kFormRows) hit nothing.
uint8_t PickPanelElement(TRowPanel& p, const TRowPanelLayout& l, bool& clickedRow, uint8_t& code) {
  // The press is over before anything is tested, so the next field does not see it as a new click.
  WaitForMouseRelease();
  if (IsMouseInBox(l.cancel)) return kRowPanelCancelled;
  if (IsMouseInBox(l.ok)) return kRowPanelConfirmed;
  // A click leaves a form field with code 2, the same as Enter. Without this reset a click that
  // hits nothing would move to the next row. In the cell look the code stays, so the field's own
  // key still counts.
  if (!IsCellLook(p)) code = 0;
  // A click on the side picture acts as the extra key of sideRow. clickedRow stays false, which
  // does no harm to the row chosen, because code 9 moves no further.
  if (p.drawSide && p.sideRow >= 0 && IsMouseInRect(l.sideX1, l.sideY1, l.sideX2, l.sideY2)) {
    p.current = p.sideRow;
    code = 9;
    return 0;
  }
  // Rows are 16 pixels high: with firstRow 10, a click at y 200 is in cell row 12 and takes row 2.
  // Clicks above the rows give a negative index and are dropped by the next line.
  const int i = MouseY / 16 - l.firstRow;
  if (i < 0 || i >= int(p.rows.size()) || PanelRowSkipped(p, i) || !ClickOnPanelRow(p, l, i)) return 0;
  const TRowPanelRow& r = p.rows[size_t(i)];
  p.current = i;
  clickedRow = true;
  code = 0;
  if (r.kind == 'B' || (r.clickPresses && MouseX >= l.valueColumn * 8)) code = 9;  // a click on the button presses it
  return 0;
}

// Whether the field's exit was a click to pick; kCellRows looks at the
// buttons after every field and cancels on the right one.
bool PanelClickAfterField(const TRowPanel& p, uint8_t code, uint8_t& result) {
  // Code 2 stands for Enter and for a click alike; the left button's bit in MouseButtonState tells
  // them apart.
  if (!IsCellLook(p)) return code == 2 && (MouseButtonState & 2) != 0;
  PollMouseButtons();
  if (MouseButtonState & 2) return true;
  if (MouseButtonState & 4) {
    WaitForMouseRelease();
    // Cancelling goes through result while the function returns false, so RunRowPanel skips the
    // picking and leaves its loop.
    result = kRowPanelCancelled;
  }
  return false;
}

// After the field: the row moved to by the key, the handlers, the redraws.
void FollowPanelEdit(TRowPanel& p, TRowPanelLayout& l, uint8_t code, bool clickedRow, int before, bool& drop) {
  // r stays on the row that was edited or clicked even when p.current moves on. It is read again
  // after p.key has run, so a key handler must not add or remove rows.
  const TRowPanelRow& r = p.rows[size_t(p.current)];
  if (r.kind == 'B' && code == 2 && !clickedRow) code = 9;  // Enter (or a click) on a button presses it
  StepPanelRow(p, code);
  // The handler runs after the step, so it finds the new value in the row.
  if ((code == 6 || code == 7 || code == 9) && p.key) p.key(p, p.current, code);
  if (code == 9 || r.kind == 'B') DrawRowPanel(p, l);  // a list or form may have covered it
  // A clicked row is already the current one; moving on here would leave it again at once.
  if (!clickedRow && (code == 2 || code == 5)) {
    p.current = NextPanelRow(p, p.current, 1);
  } else if (!clickedRow && code == 4) {
    p.current = NextPanelRow(p, p.current, -1);
  }
  // A choice's list drops when its row is reached or clicked, as in the
  // input forms.
  drop = p.rows[size_t(p.current)].kind == 'C' && (clickedRow || p.current != before);
  // The greys are noted before changed runs, because the value redraw at the end does not touch
  // captions. A switched grey therefore needs the full redraw. changed must keep the number of
  // rows, since both lists are compared by index.
  std::vector<bool> greyed;
  for (const TRowPanelRow& row : p.rows) greyed.push_back(row.greyed);
  if (p.changed) p.changed(p);
  for (size_t i = 0; i < p.rows.size(); ++i)
    if (p.rows[i].greyed != greyed[i]) {
      DrawRowPanel(p, l);  // the captions change their colour
      break;
    }
  if (p.current != before && p.reached) {
    // The handler may send the panel to another row; its answer is held within the rows, so 5 in a
    // panel of three rows becomes 2. The panel is drawn again in case the handler covered it.
    const int to = p.reached(p, p.current);
    DrawRowPanel(p, l);
    p.current = std::clamp(to, 0, int(p.rows.size()) - 1);
  }
  // All values are redrawn, not just the edited one, because the handlers may have changed other
  // rows.
  for (size_t i = 0; i < p.rows.size(); ++i) DrawPanelValue(p, l, int(i));
  DrawPanelInfo(p, l);
  DrawPanelSide(p, l);
}

}  // namespace

// --- layout and run --------------------------------------------------------------------------------------

TRowPanelLayout LayOutRowPanel(const TRowPanel& p) {
  TRowPanelLayout l{.left = p.left, .top = p.top, .right = p.right, .bottom = p.bottom};
  // The first cell boundary to the right of the panel's left edge: left 0 gives 8, left 100 gives
  // 104. Captions and cell fields thus share the same grid.
  l.captionX = (l.left / 8 + 1) * 8;
  if (IsCellLook(p)) {
    l.valueColumn = l.captionX / 8 + p.captionCells + 1;
    l.firstRow = l.top / 16 + 1;
    // For bottom 313 and two info lines this gives 19 - 1 - 2 = 16, so the lines take cell rows 16
    // and 17.
    l.infoRow = l.bottom / 16 - 1 - int(p.info.size());
    l.cancel = {1, int16_t(l.right - 26), int16_t(l.top + 4), int16_t(l.right - 4), int16_t(l.top + 26)};
    l.ok = {1, int16_t(l.right - 48), int16_t(l.top + 4), int16_t(l.right - 26), int16_t(l.top + 26)};
    return l;
  }
  size_t captions = 0;
  int values = kPanelValueCells;
  for (const TRowPanelRow& r : p.rows) {
    if (r.kind != 'B') captions = std::max(captions, GetMessageLine(r.caption).size());
    if (r.kind != 'B') values = std::max(values, PanelRowCells(r));
  }
  l.valueColumn = l.captionX / 8 + int(captions) + 1;
  const bool side = bool(p.drawSide);
  // A longest caption of 20 characters at captionX 8 puts the values in column 22; with 8 value
  // cells the panel needs (22 + 8 + 1) * 8 = 248 pixels, and 104 more with a side picture.
  const int neededRight = (l.valueColumn + values + 1) * 8 + (side ? kPanelSideWidth + 8 : 0);
  int pictureBottom = l.top + kPanelTitleHeight;
  if (!p.picture.empty()) {
    // Centres the picture in the width the panel is about to get; l.right itself is widened only
    // further down.
    l.pictureX = (l.left + std::max(l.right, neededRight) - p.pictureWidth) / 2;
    l.pictureY = l.top + kPanelTitleHeight;
    pictureBottom = l.pictureY + p.pictureHeight + 4;
  }
  l.right = std::min(std::max(l.right, neededRight), int(MaxX));
  // Rounds up to a whole cell row so the first row clears the title or picture: top 160 ends the
  // title at 188, giving row 12 at y 192.
  l.firstRow = (pictureBottom + 15) / 16;
  l.sideX1 = l.right - 8 - kPanelSideWidth;
  l.sideX2 = l.right - 8;
  l.sideY1 = l.firstRow * 16;
  const int rowsBottom = (l.firstRow + int(p.rows.size())) * 16;
  // With rows from y 192, three rows end at 240 and the box keeps its least height, down to 292;
  // ten rows end at 352 and stretch it to 348.
  l.sideY2 = std::max(l.sideY1 + kPanelSideHeight, rowsBottom - 4);
  // Without a side picture the lower edge is simply that of the rows, from which the info block is
  // placed.
  if (!side) l.sideY2 = rowsBottom;
  // The info block under the rows and the side picture.
  l.infoRow = p.info.empty() ? (l.sideY2 + 15) / 16 : (l.sideY2 + 8 + 15) / 16;
  const int contentBottom = (l.infoRow + int(p.info.size())) * 16 + 8;
  l.bottom = std::min(std::max(p.bottom, contentBottom), int(MaxY));
  // The buttons hang on the right edge, so they are set after it has been widened and limited to
  // MaxX.
  l.cancel = {1, int16_t(l.right - 22), int16_t(l.top + 4), int16_t(l.right - 5), int16_t(l.top + 21)};
  l.ok = {1, int16_t(l.right - 44), int16_t(l.top + 4), int16_t(l.right - 27), int16_t(l.top + 21)};
  return l;
}

uint8_t RunRowPanel(TRowPanel& p) {
  assert(!p.rows.empty());
  // The order matters: the neighbouring panel opens first, then changed brings greys and info
  // lines up to date, because the layout measures the info block. The frame is opened before
  // drawing, as it saves what the panel will cover.
  TPopupFrame beside{};
  if (p.besides) p.besides(beside);
  if (p.changed) p.changed(p);
  TRowPanelLayout l = LayOutRowPanel(p);
  TPopupFrame frame{};
  frame.left = int16_t(l.left);
  frame.right = int16_t(l.right);
  frame.top = int16_t(l.top);
  frame.bottom = int16_t(l.bottom);
  // The block saved runs from the line above the panel through its last line.
  frame.lines = int16_t(LinesForHeight(l.bottom - l.top + 2));
  OpenPopupFrame(frame);
  DrawRowPanel(p, l);
  if (IsCellLook(p)) ShowArrowCursor();
  p.current = std::clamp(p.current, 0, int(p.rows.size()) - 1);
  // The search goes downward only, so the starting row needs an unlocked row at or below it.
  if (PanelRowSkipped(p, p.current)) p.current = NextPanelRow(p, p.current, 1);
  uint8_t result = 0;
  // Starting with false keeps the list of a choice in the first row closed until the row is
  // reached or clicked.
  bool drop = false;
  while (result == 0) {
    uint8_t code = EditPanelRow(p, l, drop);
    drop = false;
    bool clickedRow = false;
    // Kept before picking can change p.current; FollowPanelEdit compares the two to see whether
    // another row was reached.
    const int before = p.current;
    if (code == 8) {
      result = kRowPanelConfirmed;  // F1 counts, also when the window is closing behind it
    } else if (code == 3 || CloseRequested) {
      result = kRowPanelCancelled;
    } else if (PanelClickAfterField(p, code, result)) {
      result = PickPanelElement(p, l, clickedRow, code);
    }
    if (result != 0) break;
    FollowPanelEdit(p, l, code, clickedRow, before, drop);
  }
  // The frames close in the reverse order of opening, so each puts back what lay under it.
  ClosePopupFrame(frame);
  if (p.besides) ClosePopupFrame(beside);
  if (IsCellLook(p)) WaitForMouseRelease();
  return result;
}

// --- row builders ------------------------------------------------------------------------------------

TRowPanelRow RowPanelNumberRow(int16_t caption, float value, float low, float high, bool stepped) {
  // The finite test is needed because clamp passes a NaN through. An infinite value also becomes
  // low, even a positive one; a finite 12 in 0..10 becomes 10.
  const float held = std::clamp(std::isfinite(value) ? value : low, low, high);
  return {.caption = caption, .kind = 'L', .value = held, .low = low, .high = high, .stepped = stepped};
}

TRowPanelRow RowPanelRealRow(int16_t caption, float value, float low, float high, float fallback) {
  // The fallback is clamped as well, so a default outside the limits still gives a valid row.
  const float held = std::clamp(std::isfinite(value) ? value : fallback, low, high);
  return {.caption = caption, .kind = 'R', .value = held, .low = low, .high = high, .decimals = 3};
}

TRowPanelRow RowPanelLetterRow(int16_t caption, char letter) {
  // Every letter but J becomes N. The pairs stay empty, so EditPanelLetter offers J and N.
  return {.caption = caption, .kind = 'Y', .letter = letter == 'J' ? 'J' : 'N'};
}

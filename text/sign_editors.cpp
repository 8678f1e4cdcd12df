// The sign set editors and the sheet dialog; see sign_editors.h.
//
// Sections: focus moves; the column editor; the matrix editor; the sheet.
#include "text/sign_editors.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "text/font_chooser.h"
#include "text/plate_grid.h"
#include "text/sign_layout_files.h"
#include "text/sign_texts.h"
#include "text/sign_previews.h"

namespace {

// Panel size in pixels. Text is placed on a grid of cells 8 pixels wide and 16 high, so pixel
// positions are divided by 8 and 16 wherever the panel is drawn or clicked. A wider table needs a
// wider panel, or the assert in DrawSignScrollBar fails.
constexpr int kSignPanelWidth = 332;
constexpr int kSignPanelHeight = 367;
constexpr int16_t kSignPanelText = 0, kSignPanelBox = kFieldRestBox;
constexpr int16_t kSignSheetTitle = 3854;
// Must equal the number of rows built in RunSignSheetDialog. The branches there go by position in
// the menu, so an entry put in the middle shifts the numbers tested after it.
constexpr int kSignSheetEntries = 13;

// The cell grid of a panel.
struct TSignPanel {
  // OpenSignPanel fills the frame, the OK and Cancel boxes and the grid numbers. DrawSignScrollBar
  // fills the arrow boxes afterwards, because it needs the grid.
  TPopupFrame frame{};
  // resetBox is placed by the column editor alone; the matrix editor leaves it at its default and
  // does not test it.
  TBox cancelBox{}, okBox{}, resetBox{};
  TBox scroll[4]{};  // the table's arrow buttons, top to bottom
  // Cell units, not pixels: labels start at c0 - 2, r0 is the row of the table heads, and p, s and
  // t are the first columns of the three value columns. The first table entry is drawn on row r0 +
  // 1.
  int c0 = 0, r0 = 0, p = 0, s = 0, t = 0;
};

constexpr int kSignScrollButtonSize = 17;
constexpr int kSignTableCellChars = 9;  // every cell of a table row, the bar beside the last

// Places the panel at the right edge of the client area and derives the cell grid from it.
// rowOffset is the pixel distance from the panel's top to the table heads and must leave room for
// the captions above: 160 gives ten rows for captions from r0 - 8 on, 240 gives fifteen for
// captions from r0 - 13 on.
void OpenSignPanel(TSignPanel& panel, const std::string& caption, int rowOffset) {
  const int x2 = ClientWidth() - 1;
  const int x1 = x2 - kSignPanelWidth;
  const int y1 = DrawingArea.y1 + 16;
  panel.frame.left = int16_t(x1);
  panel.frame.right = int16_t(x2);
  panel.frame.top = int16_t(y1);
  panel.frame.bottom = int16_t(y1 + kSignPanelHeight);
  // Rounded up so that the partly covered last row counts too: 367 / 16 is 22, plus 1 gives 23.
  panel.frame.lines = int16_t(kSignPanelHeight / 16 + 1);
  OpenPopupFrame(panel.frame);
  DrawPanelWithOkCancel(x1, y1, x2, y1 + kSignPanelHeight, caption, panel.cancelBox, panel.okBox);
  // Integer division snaps the panel to whole cells. With a client width of 1280, x1 is 947, so c0
  // = 955 / 8 + 2 = 121 and p, s, t become 128, 138 and 148.
  panel.c0 = (x1 + 8) / 8 + 2;
  panel.r0 = (y1 + rowOffset) / 16;
  panel.p = panel.c0 + 7;
  panel.s = panel.p + 10;
  panel.t = panel.p + 20;
}

// The scroll bar right of the table's value cells, from its first row to its
// last shown row.
void DrawSignScrollBar(TSignPanel& panel, int shown) {
  // Pixels again: the bar stops one pixel above the row after the last shown one. With a client
  // width of 1280 its left edge is 1279 - 4 - 17 = 1258, just right of the last value cell, which
  // ends at (148 + 9) * 8 = 1256; the assert guards this narrow gap.
  const int right = panel.frame.right - 4;
  const int top = (panel.r0 + 1) * 16, bottom = (panel.r0 + 1 + shown) * 16 - 1;
  assert(right - kSignScrollButtonSize >= (panel.t + kSignTableCellChars) * 8);
  DrawScrollBarButtons(right, top, bottom, kSignScrollButtonSize, panel.scroll[0], panel.scroll[1], panel.scroll[2],
                       panel.scroll[3]);
}

// The arrow button under a left click, 1..4, or 0.
int SignScrollButtonClicked(const TSignPanel& panel) {
  // The boxes are tested top to bottom, and the returned number is the one SignScrollButtonCode
  // turns into an exit code.
  for (int i = 0; i < 4; ++i)
    if (IsClickInBox(panel.scroll[i])) return i + 1;
  return 0;
}

// Three decimals, padded on the left to width: 1.5 gives four spaces and "1.500". The width is a
// minimum, so a larger number comes out longer and runs past its cell. The matrix table asks for 8
// to keep the ninth character for the lock mark.
std::string SignReal(double v, int width = 9) {
  char text[32];
  std::snprintf(text, sizeof text, "%*.3f", width, v);
  return text;
}

// The value starts nine cells right of the label and is drawn second, so it covers the part of a
// longer label that reaches that far.
void SignCaption(const TSignPanel& panel, int row, int16_t message, const std::string& value) {
  DrawCellButton(panel.c0 - 2, row, GetMessageText(message, -20), false, kSignPanelText, 7);
  DrawCellButton(panel.p, row, value, false, kSignPanelText, kSignPanelBox);
}

// The heads of a panel's table: the number column (numberWidth characters)
// and the three value columns, messages firstMessage to firstMessage + 3.
void DrawSignTableHeads(const TSignPanel& panel, int16_t firstMessage, int numberWidth) {
  DrawCellButton(panel.c0 - 2, panel.r0, GetMessageText(firstMessage, -numberWidth), false, kSignPanelText, 7);
  DrawCellButton(panel.p, panel.r0, GetMessageText(int16_t(firstMessage + 1), -9), false, kSignPanelText, 7);
  DrawCellButton(panel.s, panel.r0, GetMessageText(int16_t(firstMessage + 2), -9), false, kSignPanelText, 7);
  DrawCellButton(panel.t, panel.r0, GetMessageText(int16_t(firstMessage + 3), -9), false, kSignPanelText, 7);
}

// The font field is length-prefixed: font[0] holds the length and the characters follow. The
// length is capped before it is used, so a bad length byte cannot make the string run on. The last
// extension goes and the rest is cut to 13 characters: "wide.bold.ttf" shows as "wide.bold".
std::string FormatSignFontName(const TSignSetParams& p) {
  std::string name(reinterpret_cast<const char*>(p.font + 1), std::min<int>(p.font[0], kSignFontChars));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > 13) name.resize(13);
  return name;
}

// The font chooser: a name of 40 characters or more is ignored.
void PickSignFont(TSignSetParams& p) {
  std::string name(reinterpret_cast<const char*>(p.font + 1), std::min<int>(p.font[0], kSignFontChars));
  ChooseFontFile(name, "ABC");
  // The result is not needed here: when the name is refused, p.font still holds the previous font.
  TakeSignFontName(p, name);
}

// The heading, heading gap, footer gap and footer (k 0..3) and the sheet's
// eight spin values (k 0..7), by value: the block is packed.
float GetSignStrip(const TSignSetParams& p, int k) {
  // The matrix editor passes focus - 5, so this order must match focus 5 to 8 and the caption rows
  // r0 - 5 to r0 - 2. SetSignStrip has to keep the same order.
  return k == 0 ? p.heading : k == 1 ? p.headingGap : k == 2 ? p.footerGap : p.footer;
}
void SetSignStrip(TSignSetParams& p, int k, float v) {
  if (k == 0) p.heading = v;
  else if (k == 1) p.headingGap = v;
  else if (k == 2) p.footerGap = v;
  else p.footer = v;
}
float GetSheetSpin(const TSignSetParams& p, int k) {
  // The order follows sheet menu entries 2 to 9 and is repeated in SetSheetSpin and
  // SignSheetSpinCaption. If one of the three changes alone, a value is shown under one name and
  // stored under another.
  const float values[8] = {p.sheetWidth, p.sheetHeight, p.sheetLeft, p.sheetBottom,
                           p.sheetRight, p.sheetTop,    p.sheetGapX, p.sheetGapY};
  assert(k >= 0 && k < 8);
  return values[k];
}
void SetSheetSpin(TSignSetParams& p, int k, float v) {
  switch (k) {
    case 0: p.sheetWidth = v; break;
    case 1: p.sheetHeight = v; break;
    case 2: p.sheetLeft = v; break;
    case 3: p.sheetBottom = v; break;
    case 4: p.sheetRight = v; break;
    case 5: p.sheetTop = v; break;
    case 6: p.sheetGapX = v; break;
    default: p.sheetGapY = v; break;
  }
}

// The lock of a width or gap: option 1 free, 2 locked, dropped below the
// cell; its exit code replaces the editor's (a picked option counts as
// Enter). A cancel keeps the lock.
void ChooseLockState(uint8_t& lock, int column, int row, uint8_t& exitCode) {
  // The list is created on the heap for this one call and deleted at the end of it, so it must not
  // be kept past the return.
  TFieldChoiceList* list = nullptr;
  NewFieldChoiceList(list);
  list->Column = int16_t(column);
  list->Row = int16_t(row);
  list->Width = 9;
  list->Chosen = lock != 0 ? 2 : 1;
  SetFieldChoiceOption(*list, 1, GetMessageText(3847, -20));
  SetFieldChoiceOption(*list, 2, GetMessageText(3848, -20));
  RunFieldChoiceList(*list, true);
  // Options count from 1 while the lock is a 0 or 1 flag, hence the mapping both ways.
  if (list->ExitCode != kChoiceCancel) lock = list->Chosen == 2 ? 1 : 0;
  // Code 2 makes MoveSignPanelFocus step on to the next cell, as after Enter. Other codes, that of
  // a cancel included, go back to the editor unchanged.
  exitCode = list->ExitCode == kChoicePicked ? uint8_t(2) : list->ExitCode;
  delete list;
}

// A value that is neither 'L' nor 'R' is shown with the text for 'Z'.
std::string SignAlignmentText(uint8_t a) { return GetMessageText(a == 'L' ? 653 : a == 'R' ? 655 : 654, -12); }

void EditSignAlignment(uint8_t& alignment, int column, int row, uint8_t& exitCode) {
  char value = char(alignment);
  EditCharFromSetField(value, "LZR", column, row, exitCode);
  // The stored letter changes only to one of the three known ones; if the field hands back
  // something else, the old alignment stays.
  if (value == 'L' || value == 'Z' || value == 'R') alignment = uint8_t(value);
}

// Called with the result of a cell setter, after that setter has run. The answer to the question
// is not evaluated.
void AskSignBudget(bool ok) {
  if (!ok) AskYesNo(GetMessageLine(kMsgSignBudgetExceeded));
}

// The text of sign n (1-based) on the top bar; the placeholder as "<nnn>".
void ShowSignTextOnTopBar(int n) {
  TTextParams params{};
  // The line number is clamped, so a number outside the text lines reads the nearest existing one.
  LoadTextLineParams(int16_t(std::clamp(n, 1, kSignMaxTextLines)), params);
  std::string text(reinterpret_cast<const char*>(params.text + 1), std::min<int>(params.text[0], kTextMaxChars));
  // A text consisting of just the placeholder code has nothing readable to show, so the sign's
  // number stands in for it.
  if (text == std::string(1, char(kSignPlaceholderCode))) text = SignLabelNumber(n);
  // The 40 trailing spaces wipe the end of a longer text left from the sign shown before.
  DrawCellButton(1, 2, text + std::string(40, ' '), false, 0, 7);
}

}  // namespace

// Keeps the file name without its folder and stores it length-prefixed: "fonts/abc.ttf" becomes
// length 7 and "abc.ttf". An empty name, such as one from a path ending in a slash, or one that is
// too long is refused before p is touched, so a false result leaves the old font whole.
bool TakeSignFontName(TSignSetParams& p, std::string name) {
  const size_t cut = name.find_last_of("\\/");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name.empty() || name.size() >= size_t(kSignFontChars)) return false;
  // Clears the whole field first, so no tail of a longer earlier name stays in the stored block.
  std::memset(p.font, 0, sizeof p.font);
  p.font[0] = uint8_t(name.size());
  std::memcpy(p.font + 1, name.data(), name.size());
  return true;
}

// --- focus moves -----------------------------------------------------------------------------

bool MoveSignPanelFocus(TSignPanelFocus& f, uint8_t exitCode, int firstField, int lastField, int shown, int entries) {
  // One number holds the focus: the single fields run from firstField to lastField, and the table
  // cells follow from firstCell, three to a shown row. A cell focus names a place on screen, not
  // an entry; the entry is f.firstRow plus the row, so scrolling changes the entry under an
  // unmoved focus. The matrix editor numbers its cells from kSignMatrixFirstCell but moves through
  // here, so the two first-cell constants must be equal.
  const int firstCell = kSignColumnFirstCell, lastCell = firstCell + 3 * shown - 1;
  const bool inTable = f.focus >= firstCell;
  const int row = inTable ? (f.focus - firstCell) / 3 : 0;
  const int col = inTable ? (f.focus - firstCell) % 3 : 0;
  // The highest scroll position that still fills the table; 0 when all entries fit. With 20
  // entries and 8 shown it is 12.
  const int lastFirstRow = std::max(0, entries - shown);
  switch (exitCode) {
    // Cancel (3) and OK (8) end the editor. The caller tells them apart by the code, and f is left
    // as it was.
    case 3:
    case 8: return false;
    case 2:
    case 10:
      // Step forward. From the last field the focus enters the table; from the last shown cell the
      // table scrolls by one and the focus goes to the first cell of the bottom row, so it carries
      // on with the next entry. At the very end it stays put.
      if (!inTable) f.focus = f.focus < lastField ? f.focus + 1 : firstCell;
      else if (f.focus < lastCell) ++f.focus;
      else if (f.firstRow < lastFirstRow) {
        ++f.firstRow;
        f.focus = firstCell + 3 * (shown - 1);
      }
      break;
    case 4:
      // One row up. In the table's top row the entries scroll under the focus instead, and once
      // the first entry is reached the focus leaves for the last single field.
      if (!inTable) f.focus = std::max(firstField, f.focus - 1);
      else if (row > 0) f.focus -= 3;
      else if (f.firstRow > 0) --f.firstRow;
      else f.focus = lastField;
      break;
    case 5:
      // One row down: the focus moves until the bottom row, then the table scrolls and the focus
      // keeps its place. Among the single fields it acts as a step forward.
      if (!inTable) f.focus = f.focus < lastField ? f.focus + 1 : firstCell;
      else if (row < shown - 1) f.focus += 3;
      else if (f.firstRow < lastFirstRow) ++f.firstRow;
      break;
    case 6:
      if (!inTable) f.focus = f.focus < lastField ? f.focus + 1 : firstCell;
      else f.firstRow = std::min(f.firstRow + shown, lastFirstRow);
      break;
    case 7:
      if (inTable) f.firstRow = std::max(0, f.firstRow - shown);
      break;
    case 9:
      // Step back, the mirror of codes 2 and 10: when the table scrolls back by a row, the focus
      // lands on that row's third cell. The first field is a hard stop.
      if (!inTable) f.focus = std::max(firstField, f.focus - 1);
      else if (f.focus > firstCell) --f.focus;
      else if (f.firstRow > 0) {
        --f.firstRow;
        f.focus = firstCell + 2;
      } else f.focus = lastField;
      break;
    default: break;
  }
  (void)col;
  // A row beyond the last entry cannot take the focus.
  while (f.focus >= firstCell && f.firstRow + (f.focus - firstCell) / 3 >= entries) {
    f.focus -= 3;
    if (f.focus < firstCell) f.focus = lastField;
  }
  return true;
}

uint8_t SignScrollButtonCode(const TSignPanelFocus& f, int button) {
  assert(button >= 1 && button <= 4);
  // In the first row at the top of the table, code 4 would carry the focus out to the single
  // fields. A click on the up arrow should merely scroll, so it gives 0, which moves nothing.
  const bool atStart = f.focus >= kSignColumnFirstCell && f.focus < kSignColumnFirstCell + 3 && f.firstRow == 0;
  // From the top button down: row up, page back, page forward, row down, as MoveSignPanelFocus
  // reads the codes.
  const uint8_t codes[4] = {4, 7, 6, 5};
  return button == 1 && atStart ? 0 : codes[button - 1];
}

// --- the column editor ---------------------------------------------------------------------

namespace {

// A left click on the panel's scroll arrows, OK or Cancel sets the exit
// code (true); any other click is left to the editor's own boxes.
bool TakeSignPanelClick(const TSignPanel& panel, const TSignPanelFocus& f, uint8_t& exitCode) {
  // The editors call this after a field ended with code 2 while the left button was down, and the
  // code is replaced by what the click means. An arrow click counts as taken even when its code is
  // 0, so it does not go on to be tested as a cell click.
  if (const int button = SignScrollButtonClicked(panel); button != 0) {
    WaitForMouseRelease();
    exitCode = SignScrollButtonCode(f, button);
  } else if (IsClickInBox(panel.okBox)) {
    exitCode = 8;
  } else if (IsClickInBox(panel.cancelBox)) {
    exitCode = 3;
  } else {
    return false;
  }
  return true;
}

// Draws all the table rows the panel has room for, not just the filled ones, because a lowered
// sign count or a scroll must also remove what stood there.
void DrawSignColumnRows(const TSignPanel& panel, const TSignSetParams& p, const TSignColumnEntry* table,
                        int firstRow) {
  for (int k = 0; k < kSignColumnRowsShown; ++k) {
    const int i = firstRow + k, row = panel.r0 + 1 + k;
    if (i >= p.signCount) {
      // 38 spaces reach from c0 - 2 to the end of the last value cell: t + 9 is c0 + 36.
      DrawCellButton(panel.c0 - 2, row, std::string(38, ' '), false, 0, 7);
      continue;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%03d", i + 1);
    DrawCellButton(panel.c0 - 2, row, number, false, kSignPanelText, 7);
    DrawCellButton(panel.p, row, SignReal(table[i].weight), false, kSignPanelText, kSignPanelBox);
    DrawCellButton(panel.s, row, SignReal(table[i].height), false, kSignPanelText, kSignPanelBox);
    DrawCellButton(panel.t, row, SignReal(table[i].gap), false, kSignPanelText, kSignPanelBox);
  }
}

// The rows r0 - 5 to r0 - 2 are the editable fields with focus 5 to 8, and SignColumnClickFocus
// counts on this order. Width and height above them are for display and take no focus.
void DrawSignColumnsPanel(const TSignPanel& panel, const TSignSetParams& p, const TSignColumnEntry* table,
                          int firstRow) {
  SignCaption(panel, panel.r0 - 8, 3825, SignReal(p.width));
  SignCaption(panel, panel.r0 - 7, 3826, SignReal(p.height));
  SignCaption(panel, panel.r0 - 5, 3827, FormatSignFontName(p));
  SignCaption(panel, panel.r0 - 4, 3828, FormatCellNumber(p.signCount));
  SignCaption(panel, panel.r0 - 3, 3829, SignReal(p.percent));
  SignCaption(panel, panel.r0 - 2, 3830, SignAlignmentText(p.alignment));
  DrawSignTableHeads(panel, 3821, 5);
  DrawSignColumnRows(panel, p, table, firstRow);
}

// Focus of a left click in the column panel, or -1.
int SignColumnClickFocus(const TSignPanel& panel, const TSignSetParams& p, int firstRow) {
  const int col = MouseX / 8, row = MouseY / 16;
  // Labels and number column lie left of p and take no focus. The blank cell between two value
  // columns counts to the one on its left.
  if (col < panel.p || col >= panel.t + 10) return -1;
  // Rows map straight to focus numbers: a click on row r0 - 3 gives 5 + 2 = 7, the percent field.
  if (row >= panel.r0 - 5 && row <= panel.r0 - 2) return 5 + (row - (panel.r0 - 5));
  if (row >= panel.r0 + 1 && row <= panel.r0 + kSignColumnRowsShown) {
    const int k = row - panel.r0 - 1;
    // A blanked row holds no sign, so a click there must not give a focus that points past the
    // table's used part.
    if (firstRow + k >= p.signCount) return -1;
    const int cell = col < panel.s ? 0 : col < panel.t ? 1 : 2;
    return kSignColumnFirstCell + 3 * k + cell;
  }
  return -1;
}

}  // namespace

// Edits a local copy of the parameters together with the shared column table. Each pass runs the
// field under the focus, which returns an exit code; clicks may change that code, the preview is
// redrawn if a value changed, and MoveSignPanelFocus picks the next field or ends the loop.
// Parameters and sign texts are written on OK alone; a cancel or a close request puts the table
// back.
bool RunSignColumnsEditor(int setNumber, int setCount) {
  InitSignSetState();
  TSignSetState& s = *SignSetState;
  TSignSetParams p;
  ReadSignSetParams(p);
  TSignColumnEntry* table = EnsureSignColumnTable();
  // The table is built anew only when marked stale; otherwise the values from an earlier run of
  // the editor are edited further.
  if (s.columnTableStale) {
    InitSignColumnTable(p, table);
    s.columnTableStale = false;
  }
  LayoutArea = s.savedLayoutArea;
  FitViewToExtent(LayoutArea);
  TSignPanel panel;
  OpenSignPanel(panel,
                GetMessageText(3810, -39) + "  [" + std::to_string(setNumber) + "/" + std::to_string(setCount) + "]",
                160);
  PlacePictureButton(panel.resetBox, panel.frame.right - 70, panel.frame.top + 4, "_REPARATUR");
  DrawSignScrollBar(panel, kSignColumnRowsShown);
  // Taken after a stale table has been rebuilt, so a cancel returns to a table that fits the
  // parameters. The whole table is kept, not just the used entries, since the sign count can
  // change while editing.
  const std::vector<TSignColumnEntry> kept(table, table + kSignColumnEntries);
  DrawSignColumnsPreview(p, table);
  // Starts on the sign count; focus 5 would open the font chooser at once.
  TSignPanelFocus f{6, 0};
  DrawSignColumnsPanel(panel, p, table, f.firstRow);
  ShowSignTextOnTopBar(1);
  bool accepted = false;
  for (;;) {
    if (CloseRequested) break;
    uint8_t exitCode = 0;
    const int focus = f.focus;
    bool redraw = false;
    if (focus == 5) {
      PickSignFont(p);
      // The chooser returns no exit code. Without this step forward the focus would stay on 5 and
      // the next pass would open the chooser again.
      exitCode = 2;
      redraw = true;
    } else if (focus == 6) {
      int32_t n = p.signCount;
      EditLongField(n, kSignMaxSigns, 1, panel.p, panel.r0 - 4, exitCode);
      if (n != p.signCount) {
        p.signCount = n;
        // A new count changes how many signs share the height, so the heights are spread again
        // before the preview is drawn.
        SpreadSignHeightsByWeight(p, table);
        redraw = true;
      }
    } else if (focus == 7) {
      float percent = p.percent;
      EditRealField(percent, panel.p, panel.r0 - 3, kSignPercentMax, kSignPercentMin, 3, exitCode);
      // Half of the last shown decimal. A value such as 33.33333 may come back from the field as
      // 33.333, which must not count as a change and refit the table.
      if (std::fabs(percent - p.percent) > 0.0005f) {
        p.percent = percent;
        FitSignColumnsToPercent(p, table);
        redraw = true;
      }
    } else if (focus == 8) {
      const uint8_t before = p.alignment;
      EditSignAlignment(p.alignment, panel.p, panel.r0 - 2, exitCode);
      redraw = p.alignment != before;
    } else {
      const int k = (focus - kSignColumnFirstCell) / 3, cell = (focus - kSignColumnFirstCell) % 3;
      // The focus gives the place on screen; adding the scroll position gives the entry.
      const int a = f.firstRow + k;
      assert(a >= 0 && a < p.signCount);
      ShowSignTextOnTopBar(a + 1);
      const int column = cell == 0 ? panel.p : cell == 1 ? panel.s : panel.t;
      float value = cell == 0 ? float(table[a].weight) : cell == 1 ? float(table[a].height) : float(table[a].gap);
      const float before = value;
      // The limits depend on the cell: weights run from 0.05 to 20, while a height or gap may take
      // up to half the total height. The extra 0.001 leaves room for rounding at exactly half.
      const float high = cell == 0 ? 20.0f : p.height / 2 + 0.001f;
      const float low = cell == 0 ? 0.05f : cell == 1 ? 0.1f : 0.0f;
      EditRealField(value, column, panel.r0 + 1 + k, high, low, 3, exitCode);
      if (std::fabs(value - before) > 0.001f) {
        // The setters get the whole table, not just the entry, because the signs share one height.
        // A false result brings up the budget message, and the preview is redrawn in both cases.
        const bool ok = cell == 0   ? SetSignWeight(p, table, a, value)
                        : cell == 1 ? SetSignHeight(p, table, a, value)
                                    : SetSignGap(p, table, a, value);
        AskSignBudget(ok);
        redraw = true;
      }
    }
    // Code 2 can mean Enter or a left click outside the field; the button state tells them apart.
    // OK, Cancel and the arrows are tried first, then the reset button and the cells. A click that
    // hits none of these keeps code 2 and so acts as Enter.
    if (exitCode == 2 && MouseButtonState == 2 && !TakeSignPanelClick(panel, f, exitCode)) {
      if (IsClickInBox(panel.resetBox)) {
        WaitForMouseRelease();
        if (AskYesNo(GetMessageText(3832, -39) + "\r\n" + GetMessageText(1019, -39)) == 1) {
          InitSignColumnTable(p, table);
          redraw = true;
        }
        // Whatever the answer, the focus stays where it was.
        exitCode = 0;
      } else {
        // Worked out before waiting for the release, while the mouse position is still that of the
        // click.
        const int clicked = SignColumnClickFocus(panel, p, f.firstRow);
        WaitForMouseRelease();
        if (clicked >= 0) {
          f.focus = clicked;
          // The focus is already on the clicked cell; leaving code 2 would move it one further.
          exitCode = 0;
        }
      }
    }
    // Comes after the click handling, so it overrides whatever code the field or a click has set.
    if (MouseButtonState == 8) exitCode = 3;  // the right button cancels
    if (redraw) DrawSignColumnsPreview(p, table);
    // The preview is drawn before this call, so a change made in the last field is seen even when
    // the code ends the editor.
    if (!MoveSignPanelFocus(f, exitCode, 5, 8, kSignColumnRowsShown, p.signCount)) {
      accepted = exitCode == 8;
      break;
    }
    DrawSignColumnsPanel(panel, p, table, f.firstRow);
  }
  if (!accepted) std::copy(kept.begin(), kept.end(), table);
  ClosePopupFrame(panel.frame);
  WaitForMouseRelease();
  if (accepted) {
    // The snapshot must come before the stores below, as it is the state an undo goes back to.
    TakeUndoSnapshot(kUndoTextJob);
    SanitiseSignSetParams(p);
    StoreSignSetParams(p);
    WriteColumnSignTexts(p, table);
    // Tells the sheet dialog which of the two tables to place when both exist.
    s.lastLayoutKind = kSignKindColumns;
  }
  // Needed after a cancel as well, since the editor has changed the layout area and view and drawn
  // its preview.
  ReloadTextJobHead();
  RedrawBoardAndTexts();
  return accepted;
}

// --- the matrix editor ---------------------------------------------------------------------

namespace {

// A width or gap cell shows 8 characters of value and its lock mark.
constexpr int kSignLockMarkCell = 8;
std::string SignLockMark(uint8_t locked) { return locked != 0 ? "!" : "~"; }

// True for a left click on the lock mark of the cell at column, row.
bool IsSignLockMarkClick(int column, int row) {
  // The mark is the ninth character of the cell: with the cell starting at column 128, a click in
  // column 136 hits it.
  return MouseButtonState == 2 && MouseX / 8 == column + kSignLockMarkCell && MouseY / 16 == row;
}

// Focus of a left click in the matrix panel, or -1: the nine fields (focus
// 0..8) and the cells of the shown rows that hold a column.
int SignMatrixClickFocus(const TSignPanel& panel, const TSignSetParams& p, int firstRow) {
  const int col = MouseX / 8, row = MouseY / 16;
  if (col < panel.p || col >= panel.t + 10) return -1;
  // The nine fields lie on consecutive rows, so the row gives the focus: r0 - 6 becomes 4, the
  // percent. RunSignMatrixEditor uses the same sum backwards to place its input fields.
  if (row >= panel.r0 - 10 && row <= panel.r0 - 2) return row - (panel.r0 - 10);
  if (row >= panel.r0 + 1 && row <= panel.r0 + kSignMatrixRowsShown) {
    const int k = row - panel.r0 - 1;
    if (firstRow + k >= p.columns) return -1;
    const int cell = col < panel.s ? 0 : col < panel.t ? 1 : 2;
    return kSignMatrixFirstCell + 3 * k + cell;
  }
  return -1;
}

// The captions from r0 - 10 to r0 - 2 must stay in the order of focus 0 to 8. Row height is the
// one field here taken from the shared state, because it is derived from the parameters.
void DrawSignMatrixPanel(const TSignPanel& panel, const TSignSetParams& p, const TSignSetState& s, int firstRow) {
  const TSignMatrixColumn* m = s.matrixTable.get();
  SignCaption(panel, panel.r0 - 13, 3825, SignReal(p.width));
  SignCaption(panel, panel.r0 - 12, 3826, SignReal(p.height));
  SignCaption(panel, panel.r0 - 10, 3827, FormatSignFontName(p));
  SignCaption(panel, panel.r0 - 9, 3839, FormatCellNumber(p.columns));
  SignCaption(panel, panel.r0 - 8, 3840, FormatCellNumber(p.rows));
  SignCaption(panel, panel.r0 - 7, 3841, SignReal(s.rowHeight));
  SignCaption(panel, panel.r0 - 6, 3842, SignReal(p.percent));
  SignCaption(panel, panel.r0 - 5, 3843, SignReal(p.heading));
  SignCaption(panel, panel.r0 - 4, 3844, SignReal(p.headingGap));
  SignCaption(panel, panel.r0 - 3, 3845, SignReal(p.footerGap));
  SignCaption(panel, panel.r0 - 2, 3846, SignReal(p.footer));
  DrawSignTableHeads(panel, 3834, 6);
  for (int k = 0; k < kSignMatrixRowsShown; ++k) {
    const int i = firstRow + k, row = panel.r0 + 1 + k;
    if (i >= p.columns) {
      DrawCellButton(panel.c0 - 2, row, std::string(38, ' '), false, 0, 7);
      continue;
    }
    // No column follows the last one, so its gap is shown as 0; the stored value is left alone.
    const float gap = i == p.columns - 1 ? 0.0f : m[i].gap;
    // Drops the first five characters to fit the narrow number column. The formatted number must
    // have at least five, or substr throws.
    DrawCellButton(panel.c0 - 2, row, FormatCellNumber(i + 1).substr(5), false, kSignPanelText, 7);
    DrawCellButton(panel.p, row, SignReal(m[i].width, 8) + SignLockMark(m[i].widthLock), false, kSignPanelText,
                   kSignPanelBox);
    DrawCellButton(panel.s, row, SignReal(gap, 8) + SignLockMark(m[i].gapLock), false, kSignPanelText,
                   kSignPanelBox);
    // Cut to the width of a table cell, so a long alignment text does not run into the scroll bar.
    DrawCellButton(panel.t, row, SignAlignmentText(m[i].alignment).substr(0, kSignTableCellChars), false,
                   kSignPanelText, kSignPanelBox);
  }
}

}  // namespace

// Same loop as the column editor, with nine single fields and a table of columns. Besides the
// parameter copy it works directly on the shared state: the column table, row height and row gap,
// which have to be brought in line after each change to the parameters they depend on. OK stores
// the parameters and writes the texts.
bool RunSignMatrixEditor() {
  InitSignSetState();
  TSignSetState& s = *SignSetState;
  TSignSetParams p;
  ReadSignSetParams(p);
  TSignMatrixColumn* m = EnsureSignMatrixTable();
  s.widthFraction = kSignMatrixWidthFraction;
  if (s.matrixTableStale) {
    InitSignMatrixTable(s.widthFraction, m, p);
    s.matrixTableStale = false;
  }
  LayoutArea = s.savedLayoutArea;
  FitViewToExtent(LayoutArea);
  // Row height and gap are computed from the parameters before the first preview, which needs
  // both.
  s.rowHeight = float(ComputeMatrixRowHeight(p));
  s.rowGap = float(ComputeMatrixRowGap(p));
  TSignPanel panel;
  OpenSignPanel(panel, GetMessageText(3838, -39), 240);
  DrawSignScrollBar(panel, kSignMatrixRowsShown);
  DrawSignMatrixPreview(p, m, s.rowGap, s.rowHeight);
  // Starts on the column count, since focus 0 would open the font chooser.
  TSignPanelFocus f{1, 0};
  DrawSignMatrixPanel(panel, p, s, f.firstRow);
  bool accepted = false;
  for (;;) {
    if (CloseRequested) break;
    uint8_t exitCode = 0;
    bool redraw = false;
    const int focus = f.focus;
    if (focus == 0) {
      PickSignFont(p);
      exitCode = 2;
    } else if (focus == 1 || focus == 2) {
      int32_t v = focus == 1 ? int32_t(p.columns) : int32_t(p.rows);
      const int32_t high = focus == 1 ? kSignMaxColumns : GetMatrixRowLimit(p);
      EditLongField(v, high, 1, panel.p, panel.r0 - 10 + focus, exitCode);
      if (v != (focus == 1 ? int32_t(p.columns) : int32_t(p.rows))) {
        if (focus == 1) p.columns = v;
        else p.rows = v;
        // The row limit is asked again with the changed parameters, as a new column count may
        // allow fewer rows than are set.
        p.rows = std::min(int32_t(p.rows), GetMatrixRowLimit(p));
        // A new grid size runs the table setup again; row height and gap follow after it, as they
        // depend on the final row count.
        InitSignMatrixTable(s.widthFraction, m, p);
        s.rowHeight = float(ComputeMatrixRowHeight(p));
        s.rowGap = float(ComputeMatrixRowGap(p));
        redraw = true;
      }
    } else if (focus == 3 || focus == 4) {
      float v = focus == 3 ? s.rowHeight : float(p.percent);
      const float before = v;
      EditRealField(v, panel.p, panel.r0 - 10 + focus, focus == 3 ? p.height / 2 : kSignPercentMax,
                    focus == 3 ? 0.1f : kSignPercentMin, 3, exitCode);
      if (std::fabs(v - before) > 0.0005f) {
        // Row height and percent are two ways to set the same thing. Setting the height can force
        // a lower percent, which is reported; setting the percent works out height and gap anew.
        // Either way all three fields agree when the panel is redrawn.
        if (focus == 3) {
          if (SetMatrixRowHeight(p, v, s.rowHeight, s.rowGap)) ShowTitledMessage(GetMessageLine(kMsgSignPercentCut));
        } else {
          p.percent = v;
          SetMatrixPercent(p, s.rowHeight, s.rowGap);
        }
        redraw = true;
      }
    } else if (focus >= 5 && focus <= 8) {
      float v = GetSignStrip(p, focus - 5);
      const float before = v;
      EditRealField(v, panel.p, panel.r0 - 10 + focus, p.height / 2, 0, 3, exitCode);
      if (std::fabs(v - before) > 0.0005f) {
        // The new strip height is tried on a copy, so a refused value never reaches p and the
        // panel shows the old one again. The test is written as "not greater than 0" so that a
        // value that is not a number is refused too.
        TSignSetParams trial = p;
        SetSignStrip(trial, focus - 5, v);
        if (!(GetMatrixUsableHeight(trial) > 0) || CountMatrixLines(trial) > kSignMaxTextLines) {
          ShowMessageNumber(kMsgSignStripsLeaveNoRows);  // the grid would have no height
        } else {
          SetSignStrip(p, focus - 5, v);
          // Asks for the present row height again, now within the changed usable height, so that
          // gap and percent are fitted to the new strips.
          if (SetMatrixRowHeight(p, s.rowHeight, s.rowHeight, s.rowGap))
            ShowTitledMessage(GetMessageLine(kMsgSignPercentCut));
          redraw = true;
        }
      }
    } else {
      const int k = (focus - kSignMatrixFirstCell) / 3, cell = (focus - kSignMatrixFirstCell) % 3;
      const int a = f.firstRow + k;
      assert(a >= 0 && a < p.columns);
      const int row = panel.r0 + 1 + k;
      if (cell == 2) {
        const uint8_t before = m[a].alignment;
        EditSignAlignment(m[a].alignment, panel.t, row, exitCode);
        redraw = m[a].alignment != before;
      } else {
        float v = cell == 0 ? float(m[a].width) : float(m[a].gap);
        const float before = v;
        const uint8_t lockBefore = cell == 0 ? m[a].widthLock : m[a].gapLock;
        uint8_t lock = lockBefore;
        const int column = cell == 0 ? panel.p : panel.s;
        // A width or gap may take up to half the total width; the lower limit is 0.05 for widths
        // and 0.01 for gaps.
        EditRealField(v, column, row, p.width / 2, cell == 0 ? 0.05f : 0.01f, 3, exitCode);
        // Enter, or a click on the cell's own lock mark, asks for the lock.
        const bool onMark = exitCode == 2 && IsSignLockMarkClick(column, row);
        if (onMark) WaitForMouseRelease();
        // Enter and a click both arrive as code 2. A click elsewhere must not open the lock list,
        // so without the mark hit the left button must be up. onMark is read before the wait for
        // the release, which can change the button state.
        if (exitCode == 2 && (onMark || MouseButtonState != 2)) {
          ChooseLockState(lock, column, row, exitCode);
          WaitForMouseRelease();
        }
        if (std::fabs(v - before) > 0.0005f || lock != lockBefore) {
          // Runs for a changed lock as well as a changed number. The setter sees the old value and
          // lock still in the table, as the new ones are stored after it; a true result gives a
          // sound.
          if (cell == 0 ? SetMatrixColumnWidth(p, m, a, v) : SetMatrixColumnGap(p, m, a, v)) PlayDingOrBeep();
          if (cell == 0) {
            m[a].width = v;
            m[a].widthLock = lock;
          } else {
            m[a].gap = v;
            m[a].gapLock = lock;
          }
          redraw = true;
        }
      }
    }
    // Same order as in the column editor: panel buttons first, then fields and cells, with code 0
    // so that the clicked one keeps the focus.
    if (exitCode == 2 && MouseButtonState == 2 && !TakeSignPanelClick(panel, f, exitCode)) {
      const int clicked = SignMatrixClickFocus(panel, p, f.firstRow);
      WaitForMouseRelease();
      if (clicked >= 0) {
        f.focus = clicked;
        exitCode = 0;
      }
    }
    if (MouseButtonState == 8) exitCode = 3;
    if (redraw) DrawSignMatrixPreview(p, m, s.rowGap, s.rowHeight);
    if (!MoveSignPanelFocus(f, exitCode, 0, 8, kSignMatrixRowsShown, p.columns)) {
      accepted = exitCode == 8;
      break;
    }
    DrawSignMatrixPanel(panel, p, s, f.firstRow);
  }
  ClosePopupFrame(panel.frame);
  WaitForMouseRelease();
  if (accepted) {
    TakeUndoSnapshot(kUndoTextJob);
    SanitiseSignSetParams(p);
    StoreSignSetParams(p);
    // Gets the row gap and height from the shared state, so the texts use the same grid as the
    // last preview.
    WriteMatrixSignTexts(p, m, s.rowGap, s.rowHeight);
    s.lastLayoutKind = kSignKindMatrix;
  }
  ReloadTextJobHead();
  RedrawBoardAndTexts();
  return accepted;
}

// --- the sheet -----------------------------------------------------------------------------

namespace {

// Trims zeros, then a bare point: 12.5 gives "12.5" and 100 gives "100". The format always writes
// a point, which stops the loop before it can eat the zeros of 100.
std::string SignSheetValue(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

int16_t SignSheetSpinCaption(int entry) {
  // The margins are asked with their own row texts: 3329 and 3331 word the
  // direction of plate rows ("nach oben", "nach unten"), which would name the
  // bottom margin "up".
  static const int16_t kCaptions[8] = {3334, 3335, 3859, 3860, 3861, 3862, 577, 578};
  // Entry 2 takes the first caption and entry 9 the last; for the others 0 says there is no spin
  // value.
  return entry >= 2 && entry <= 9 ? kCaptions[entry - 2] : int16_t(0);
}

namespace {

std::string SignSheetCaption(int16_t message, const std::string& value) {
  return GetMessageText(message, -29) + " " + value;
}

// The list counts from 1 and the styles from 0, so the order of the entries defines the style
// numbers: the fifth gives style 4. A result outside 1 to 5, as after a cancel, leaves the style
// unchanged.
void AskSignBorderStyle(int x, int y, uint16_t& style) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(x);
  list.y = int16_t(y);
  list.title = GetMessageText(1171, -39);
  const TPopupEntry entries[] = {
      {1172, "RandKein"}, {1173, "RandRahmen"}, {1174, "RandEcke"}, {1175, "RandPunkt"}, {3436, "RandRahmen"}};
  SetPopupEntries(list, entries);
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 5) style = uint16_t(list.result - 1);
}

std::string SignBorderText(uint16_t style) {
  // Cut lines have a message of their own, the one used in the style list; the other styles are
  // named by the common border text function.
  return style == kSignBorderCutLines ? GetMessageText(3436, -20) : GetBorderStyleText(int16_t(style));
}

}  // namespace

// Points the shared layout area and the view at the sheet, then paints from back to front: sheet,
// signs with their numbers and borders, and cut lines last so that the sign fills do not cover
// them. It draws to the window and stores no parameters.
void PreviewSignSheet(const TSignSetParams& p) {
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = p.sheetWidth;
  LayoutArea.maxCorner.y = p.sheetHeight;
  FitViewToExtent(LayoutArea);
  ClearGraphicWindow();
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreenLong(0, 0, x1, y1);
  WorldToScreenLong(p.sheetWidth, p.sheetHeight, x2, y2);
  // The corners are sorted because a larger world coordinate need not give a larger screen
  // coordinate.
  FillColorRect(int(std::min(x1, x2)), int(std::min(y1, y2)), int(std::max(x1, x2)), int(std::max(y1, y2)),
                plat::Rgb(210, 255, 210));
  DrawLayoutFrame(false);
  int number = 0;
  for (const TSignCorner& c : ListSheetSignPositions(p)) {
    // The listed position is the corner with the smaller coordinates; width and height are added
    // to it.
    const TSignRect r{c.x, c.y, c.x + p.width, c.y + p.height};
    int32_t a = 0, b = 0, e = 0, d = 0;
    WorldToScreenLong(float(r.x1), float(r.y1), a, b);
    WorldToScreenLong(float(r.x2), float(r.y2), e, d);
    FillColorRect(int(std::min(a, e)), int(std::min(b, d)), int(std::max(a, e)), int(std::max(b, d)),
                  plat::Rgb(230, 230, 255));
    SetDrawColorAndMode(kCopyMode, 3);
    MoveToWorldPoint(float(r.x1), float(r.y1));
    LineToWorldPoint(float(r.x2), float(r.y1));
    LineToWorldPoint(float(r.x2), float(r.y2));
    LineToWorldPoint(float(r.x1), float(r.y2));
    LineToWorldPoint(float(r.x1), float(r.y1));
    DrawSignCellLabel(++number, r, 0);
    // The border goes around the sheet cell, which is worked out separately from the sign's own
    // rectangle.
    const TSignRect cell = GetSheetCell(p, c);
    if (p.borderStyle != kSignBorderNone && p.borderStyle != kSignBorderCutLines)
      DrawPlateBorder(int16_t(p.borderStyle), std::string(), 11, TPlateRect{cell.x1, cell.y1, cell.x2, cell.y2});
  }
  // Cut lines belong to the sheet as a whole, so they are drawn once here and not per sign.
  if (p.borderStyle == kSignBorderCutLines) {
    SetDrawColorAndMode(kCopyMode, 11);
    for (const TSignCutLine& l : GetSheetCutLines(p)) {
      MoveToWorldPoint(float(l.x1), float(l.y1));
      LineToWorldPoint(float(l.x2), float(l.y2));
    }
  }
}

// Shows the preview and a menu in turn until OK is picked, then generates the sheet. It needs the
// table of at least one editor. Values are edited in a local copy, so leaving the menu drops them,
// while the choice between column and matrix signs is kept in the shared state.
bool RunSignSheetDialog() {
  if (SignSetState == nullptr || (!SignSetState->columnTable && !SignSetState->matrixTable)) {
    ShowTitledMessage(GetMessageLine(kMsgSignNoTable));
    return false;
  }
  TSignSetState& s = *SignSetState;
  // A kind whose table exists.
  if (s.lastLayoutKind == kSignKindColumns && !s.columnTable) s.lastLayoutKind = kSignKindMatrix;
  // The two checks cannot undo each other: at least one table exists, so a switch made by the
  // first lands on a table that is there.
  if (s.lastLayoutKind == kSignKindMatrix && !s.matrixTable) s.lastLayoutKind = kSignKindColumns;
  TSignSetParams p;
  ReadSignSetParams(p);
  // Holds the last choice, so the menu opens again on the entry just used.
  int preset = 1;
  for (;;) {
    PreviewSignSheet(p);
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(ClientWidth());
    list.y = int16_t(DrawingArea.y1 + 16);
    list.title = GetMessageText(kSignSheetTitle, -39);
    list.result = int16_t(preset);
    const bool matrix = s.lastLayoutKind == kSignKindMatrix;
    // Built anew on each pass, since the captions carry the current values. Position decides the
    // meaning: the first row here is choice 1 below.
    const struct {
      int16_t message;
      std::string value;
      const char* picture;
    } rows[kSignSheetEntries] = {
        {int16_t(matrix ? 3855 : 3856), "", matrix ? "_SCHILDKOLONNEN" : "Schild"},
        {3857, SignSheetValue(p.sheetWidth), "_DATENRAHMENX"},
        {3858, SignSheetValue(p.sheetHeight), "_DATENRAHMENY"},
        {3859, SignSheetValue(p.sheetLeft), "_ARBEITSRANDX"},
        {3860, SignSheetValue(p.sheetBottom), "_ARBEITSRANDY"},
        {3861, SignSheetValue(p.sheetRight), "_ARBRANDX1"},
        {3862, SignSheetValue(p.sheetTop), "_ARBRANDY1"},
        {3863, SignSheetValue(p.sheetGapX), "_SCHILDABSX"},
        {3864, SignSheetValue(p.sheetGapY), "_SCHILDABSY"},
        {3865, SignBorderText(p.borderStyle), "RandRahmen"},
        {3866, std::to_string(p.borderLayer), "LayerNummer"},
        {3867, std::to_string(p.sheetCount), "_RANDOMNR"},
        {2040, "", "OK"}};
    for (int i = 0; i < kSignSheetEntries; ++i) {
      // Rows without a value, the layout kind and OK, show the message text alone.
      list.captions[i] = rows[i].value.empty() ? GetMessageText(rows[i].message, -29)
                                               : SignSheetCaption(rows[i].message, rows[i].value);
      list.names[i] = rows[i].picture;
    }
    ShowPopupMenu(list);
    const int choice = list.result;
    if (choice <= 0 || CloseRequested) return false;
    preset = choice;
    uint8_t exitCode = 0;
    if (choice == 1) {
      const int16_t other = matrix ? kSignKindColumns : kSignKindMatrix;
      // Switches to the other kind only if its table exists; otherwise the entry does nothing.
      if (other == kSignKindColumns ? bool(s.columnTable) : bool(s.matrixTable)) s.lastLayoutKind = other;
    } else if (choice >= 2 && choice <= 9) {
      // Entries 2 and 3 are the sheet size, with its own limits and steps of 1. Margins and gaps
      // may be 0 and move in steps of 0.2.
      const bool size = choice <= 3;
      float value = GetSheetSpin(p, choice - 2);
      AskSpinValue(GetMessageText(SignSheetSpinCaption(choice), -39), choice, value, size ? kSignBoardMin : 0.0f,
                   size ? kSignBoardMax : kSignMarginMax, size ? 1.0f : 0.2f, exitCode);
      SetSheetSpin(p, choice - 2, value);
    } else if (choice == 10) {
      // The block is packed, so its fields cannot be bound to the reference parameter; a local
      // copy goes in and is written back. Layer and count below do the same.
      uint16_t style = p.borderStyle;
      AskSignBorderStyle(ClientWidth() - 100, MouseY - 32, style);
      p.borderStyle = style;
    } else if (choice == 11) {
      int16_t layer = p.borderLayer;
      ChooseLayerNumber(layer);
      p.borderLayer = layer;
      // The layer number later names the border file and indexes LayerRecordCounts, so it has to
      // stay in range.
      p.borderLayer = int16_t(std::clamp<int>(p.borderLayer, 0, kMaxLayerNumber));
    } else if (choice == 12) {
      int32_t count = int32_t(p.sheetCount);
      AskSpinInteger(GetMessageText(1129, -39), choice, count, 1, kSignMaxSigns, 1, exitCode);
      p.sheetCount = count;
      TSheetFit fit;
      // Lowers the count if the sheet cannot hold that many signs, and the message then gives the
      // new count with the columns and rows that fit.
      if (LimitSignCount(p, fit))
        ShowTitledMessage(GetMessageLine(kMsgSignCountLowered) + "\r\n" + std::to_string(p.sheetCount) + " " +
                          GetMessageLine(3851) + "\r\n" + GetMessageLine(3852) + " = " + std::to_string(fit.columns) +
                          "\r\n" + GetMessageLine(3853) + " = " + std::to_string(fit.rows));
    } else if (choice == 13) {
      break;
    }
  }
  // Generate.
  SanitiseSignSetParams(p);
  // The name is built after the parameters are sanitised, so it belongs to the layer number that
  // is stored.
  const std::string borderFile = BuildLayerFileName(p.borderLayer);
  // Without a border only the text job changes. With one, the border layer's file is emptied and
  // filled anew, so the snapshot must cover that layer too and must be taken before
  // CreateEmptyFile.
  if (p.borderStyle == kSignBorderNone) {
    TakeUndoSnapshot(kUndoTextJob);
  } else {
    const uint8_t current = CurrentLayer;
    // The border layer is made current just for the snapshot and the emptying; the user's layer is
    // put back right after.
    CurrentLayer = uint8_t(p.borderLayer);
    TakeUndoSnapshot(kUndoLayerAndTexts);
    CreateEmptyFile(borderFile);
    CurrentLayer = current;
  }
  StoreSignSetParams(p);
  BuildSignSheet(p, s, s.lastLayoutKind);
  // The layer file was replaced, so its record count is read again; otherwise the count of the old
  // contents would remain.
  if (p.borderStyle != kSignBorderNone && p.borderLayer <= kMaxLayerNumber)
    LayerRecordCounts[p.borderLayer] = CountVectorRecordsQuiet(borderFile);
  RedrawCurrentView(2);
  return true;
}

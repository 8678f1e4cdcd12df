// The dialect dialog: list, settings page, code-word forms.
#include "machine/nc_dialect_dialog.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "machine/nc_code_word_forms.h"
#include "machine/nc_settings.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "view/character_cells.h"

namespace {

constexpr int kListRows = 15;
constexpr int kTopRowMax = kNcDialectCount - kListRows + 1;  // 86: rows 86..99 fill the list
constexpr int kListCells = 22;
constexpr int kFirstCellRow = 6;  // list row 0 and settings row 1
constexpr int kSettingsRows = 9;
// Reference row of the two headings: their text ends above y 16 * kFirstCellRow - 4,
// where the settings' frame begins.
constexpr int kHeadingY = 16 * (kFirstCellRow - 1) - 2;
constexpr int kZoneCount = 18;
// Zones from 8 on are the value cells: settings row r has zone r + 7, so row 3 is zone 10. LayOut
// and HandleLeftClick both rely on this.
constexpr int kZoneList = 0, kZoneRowUp = 1, kZoneRowDown = 2, kZoneParameter = 3, kZoneOk = 4, kZoneCancel = 5,
              kZonePageUp = 6, kZonePageDown = 7, kZoneFirstCell = 8;
constexpr int kRepeatFirst = 40;  // hundredths before a held scroll button repeats
constexpr int kRepeatNext = 5;
// Cancel and OK have the same numbers as the cell editors' exit codes for leaving the rows.
constexpr int kResultRunning = 0, kResultCancel = 3, kResultOk = 8;
constexpr int16_t kSimpleColor = 1;
constexpr int16_t kChosenTextColor = 261;
constexpr int16_t kDiameterSetColor = 5;
constexpr int16_t kGreyedColor = 8;
constexpr plat::TColorRef kChosenBar = plat::Rgb(0, 0, 128);

struct TLayout {
  int x1 = 0, x2 = 0;
  int listCol = 0, listLeft = 0, listRight = 0, listTop = 0, listBottom = 0;
  int captionCol = 0, valueCol = 0;
  TBox zones[kZoneCount]{};
};

struct TDialog {
  // The working copy of the settings, which the drawing and editing functions change directly. The
  // parameter block sees it when ChooseNcDialect ends or when a code-word form with further fields
  // stores it.
  TNcSettings s;
  TLayout l;
  int top = 0;
  int result = kResultRunning;
};

int Selected(const TDialog& d) { return d.s.CurrentDialect; }
// The range check comes first because the selection can be -1, which must not index
// DialectRecords.
bool IsSimple(const TDialog& d, int dialect) {
  return dialect >= 0 && dialect < kNcDialectCount && d.s.DialectRecords[dialect].SimpleForm == 1;
}
int CellRowOfSetting(int row) { return kFirstCellRow + row - 1; }

// Flag 1 marks the box as present; ZoneAt and GetNcDialectZone pass over boxes without it.
TBox Box(int x1, int y1, int x2, int y2) { return TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)}; }

void LayOut(TLayout& l) {
  // On a narrow screen the panel keeps its width and starts at the left edge.
  l.x1 = std::max(DrawingArea.x2 - kNcDialectPanelWidth + 1, 0);
  l.x2 = l.x1 + kNcDialectPanelWidth - 1;
  // Text starts on 8-pixel columns, so the left margin of 8 is rounded up to the next one: x1 =
  // 401 gives (401 + 15) / 8 = 52, which is pixel 416. captionCol is rounded in the same way.
  l.listCol = (l.x1 + 8 + 7) / 8;
  l.listLeft = 8 * l.listCol;
  l.listRight = l.listLeft + 8 * kListCells - 1;
  l.listTop = 16 * kFirstCellRow;
  l.listBottom = l.listTop + 16 * kListRows - 1;
  const int barRight = l.listRight + 18;
  l.captionCol = (barRight + 16 + 7) / 8;
  // Rounded down instead, so that the 64-pixel value cell keeps at least 8 pixels to the right
  // edge.
  l.valueCol = (l.x2 - 8 - 64) / 8;
  for (TBox& z : l.zones) z = TBox{};
  l.zones[kZoneList] = Box(l.listLeft, l.listTop, l.listRight, l.listBottom);
  const int d = 16;
  // These four boxes must match the scroll bar that DrawPanel draws at listRight + 18 with
  // 16-pixel buttons: clicks are tested against them, not against the boxes the drawing call
  // fills.
  l.zones[kZonePageUp] = Box(barRight - d, l.listTop, barRight, l.listTop + d);
  l.zones[kZoneRowUp] = Box(barRight - d, l.listTop + d, barRight, l.listTop + 2 * d);
  l.zones[kZoneRowDown] = Box(barRight - d, l.listBottom - 2 * d, barRight, l.listBottom - d);
  l.zones[kZonePageDown] = Box(barRight - d, l.listBottom - d, barRight, l.listBottom);
  const int buttonTop = kNcDialectPanelBottom - 46, buttonBottom = kNcDialectPanelBottom - 11;
  // Three equal buttons with two gaps of 8 pixels, hence the 16 taken off before dividing by 3.
  const int left = 8 * l.captionCol, width = (l.x2 - 8 - left - 16) / 3;
  l.zones[kZoneParameter] = Box(left, buttonTop, left + width - 1, buttonBottom);
  l.zones[kZoneOk] = Box(left + width + 8, buttonTop, left + 2 * width + 7, buttonBottom);
  l.zones[kZoneCancel] = Box(left + 2 * width + 16, buttonTop, left + 3 * width + 15, buttonBottom);
  for (int row = 1; row <= kSettingsRows; ++row) {
    const int y = 16 * CellRowOfSetting(row);
    l.zones[kZoneFirstCell + row - 1] = Box(8 * l.valueCol, y, 8 * l.valueCol + 63, y + 15);
  }
}

std::string GetYesNoText(bool yes) { return "   " + GetMessageText(yes ? 100 : 101, -5); }

void DrawValueCell(const TDialog& d, int row, const std::string& text, int16_t color) {
  DrawCellButton(d.l.valueCol, CellRowOfSetting(row), text, false, color, kFieldRestBox);
}

// Drawing this row also changes the settings: a simple dialect sets the diameter to 0, as does a
// non-finite value or one below 0.001 in size, such as 0.0004. Since a newly chosen dialect
// redraws the page, choosing a simple one clears the diameter, and it stays 0 when another is
// chosen afterwards.
void DrawRotaryDiameterRow(TDialog& d) {
  int16_t color = kFieldRestText;
  if (IsSimple(d, Selected(d))) {
    d.s.RotaryDiameter = 0;
    color = kGreyedColor;
  } else if (!std::isfinite(d.s.RotaryDiameter) || std::fabs(d.s.RotaryDiameter) < 0.001f) {
    d.s.RotaryDiameter = 0;
  } else {
    color = kDiameterSetColor;
  }
  const int cellRow = CellRowOfSetting(3);
  FillColorRect(8 * d.l.captionCol, 16 * cellRow, 8 * d.l.valueCol - 1, 16 * cellRow + 15, GetColorRef(260));
  WriteCellText(d.l.captionCol, cellRow, GetMessageLine(222).substr(0, size_t(d.l.valueCol - d.l.captionCol - 1)),
                false, color, color);
  DrawValueCell(d, 3, FormatRealText(8, 3, d.s.RotaryDiameter), color);
}

void DrawNcSettingsPage(TDialog& d) {
  const int left = 8 * d.l.captionCol - 4, top = d.l.listTop - 4;
  FillColorRect(left, top, d.l.x2 - 4, 16 * CellRowOfSetting(kSettingsRows) + 19, GetColorRef(260));
  DrawEtchedFrame(left, top, d.l.x2 - 4, 16 * CellRowOfSetting(kSettingsRows) + 19);
  // Indexed by settings row - 1, in the same order as the cases of EditSettingsRow. Row 3 is left
  // out of the loop below because DrawRotaryDiameterRow writes its caption in a colour of its own.
  static const int16_t captions[kSettingsRows] = {228, 229, 222, 573, 220, 221, 227, 329, 980};
  const size_t room = size_t(d.l.valueCol - d.l.captionCol - 1);
  for (int row = 1; row <= kSettingsRows; ++row)
    if (row != 3)
      WriteCellText(d.l.captionCol, CellRowOfSetting(row), GetMessageLine(captions[row - 1]).substr(0, room), false,
                    kFieldRestText, kFieldRestText);
  const auto real = [](float v) { return FormatRealText(8, 3, std::isfinite(v) ? v : 0.0f); };
  DrawValueCell(d, 1, real(d.s.StartX), kFieldRestText);
  DrawValueCell(d, 2, real(d.s.StartY), kFieldRestText);
  DrawRotaryDiameterRow(d);
  DrawValueCell(d, 4, GetYesNoText(d.s.CoolantOn == 1), kFieldRestText);
  DrawValueCell(d, 5, real(d.s.EndX), kFieldRestText);
  DrawValueCell(d, 6, real(d.s.EndY), kFieldRestText);
  DrawValueCell(d, 7, real(d.s.SafeZ), kFieldRestText);
  DrawValueCell(d, 8, GetNumberingStyleName(d.s.BlockNumbering), kFieldRestText);
  DrawValueCell(d, 9, FormatIntegerText(d.s.SisterToolOffset, 8), kFieldRestText);
}

void DrawDialectList(TDialog& d, int top) {
  FillColorRect(d.l.listLeft, d.l.listTop, d.l.listRight, d.l.listBottom, GetColorRef(261));
  // The second condition matters at the lowest position: from top 86 the fifteenth row would be
  // dialect 100, one past the table, and stays blank.
  for (int i = 0; i < kListRows && top + i < kNcDialectCount; ++i) {
    const int dialect = top + i, cellRow = kFirstCellRow + i;
    const std::string caption = GetDialectCaption(d.s, dialect);
    if (dialect == Selected(d)) {
      FillColorRect(d.l.listLeft + 1, 16 * cellRow + 1, d.l.listRight - 1, 16 * cellRow + 15, kChosenBar);
      WriteCellText(d.l.listCol, cellRow, caption, false, kChosenTextColor, kChosenTextColor);
    } else {
      const int16_t color = IsSimple(d, dialect) ? kSimpleColor : kFieldRestText;
      WriteCellText(d.l.listCol, cellRow, caption, false, color, color);
    }
  }
}

void EditRealRow(float& field, int column, int row, float max, float min, uint8_t& code) {
  // The editor works on a copy in which a non-finite value is already 0. The maximum comes before
  // the minimum in the parameters.
  float v = std::isfinite(field) ? field : 0.0f;
  EditRealFieldThreeDecimals(v, column, row, max, min, code);
  field = v;
}

void EditYesNoCell(TDialog& d, int column, int row, uint8_t& code) {
  // Only a stored 1 counts as yes, and editing leaves exactly 0 or 1.
  char answer = d.s.CoolantOn == 1 ? 'J' : 'N';
  const TChoicePair pairs[2] = {{'J', GetYesNoText(true)}, {'N', GetYesNoText(false)}};
  EditYesNoField(answer, pairs, 2, column, row, code);
  d.s.CoolantOn = answer == 'J' ? 1 : 0;
}

void EditNumberingCell(TDialog& d, int column, int row, uint8_t& code) {
  TFieldChoiceList* list = nullptr;
  NewFieldChoiceList(list);
  list->Column = int16_t(column);
  list->Row = int16_t(row);
  list->Width = 8;
  for (int mode = 0; mode <= 4; ++mode) SetFieldChoiceOption(*list, mode + 1, GetNumberingStyleName(int16_t(mode)));
  // Options count from 1 and modes from 0, so mode 3 is option 4. An out-of-range mode is clamped
  // for the list.
  list->Chosen = int16_t(std::clamp<int>(d.s.BlockNumbering, 0, 4) + 1);
  RunFieldChoiceList(*list, true);
  code = list->ExitCode;
  // The list's own codes are translated to those EditNcSettingsRows knows: a pick acts like 2 and
  // goes on to the next row, while a redrawn list acts like 3, which ends the editing and leaves
  // the mode unchanged.
  if (code == kChoicePicked) code = 2;
  if (code == kChoiceRedrawn) code = 3;
  if (code != 3) d.s.BlockNumbering = int16_t(std::clamp<int>(list->Chosen, 1, 5) - 1);
  delete list;
}

// Edits one settings row; the cell editors' exit code in code.
void EditSettingsRow(TDialog& d, int row, uint8_t& code) {
  const int column = d.l.valueCol, cellRow = CellRowOfSetting(row);
  constexpr float kCoordMax = 9999.999f;
  switch (row) {
    case 1: EditRealRow(d.s.StartX, column, cellRow, kCoordMax, -kCoordMax, code); break;
    case 2: EditRealRow(d.s.StartY, column, cellRow, kCoordMax, -kCoordMax, code); break;
    case 3: EditRealRow(d.s.RotaryDiameter, column, cellRow, 999.999f, -999.999f, code); break;
    case 4: EditYesNoCell(d, column, cellRow, code); break;
    case 5: EditRealRow(d.s.EndX, column, cellRow, kCoordMax, -kCoordMax, code); break;
    case 6: EditRealRow(d.s.EndY, column, cellRow, kCoordMax, -kCoordMax, code); break;
    case 7: EditRealRow(d.s.SafeZ, column, cellRow, kCoordMax, 0, code); break;
    case 8: EditNumberingCell(d, column, cellRow, code); break;
    case 9: {
      // Brought into 0 to 1000 before editing, so the field starts with a number its own limits
      // allow.
      int16_t v = int16_t(std::clamp<int>(d.s.SisterToolOffset, 0, 1000));
      EditIntegerField(v, 1000, 0, 8, column, cellRow, code);
      d.s.SisterToolOffset = v;
      break;
    }
    default: code = 9; break;
  }
}

// Edits from the given row onwards until an exit code, a mouse press or a close request ends it.
// Code 2 moves on and leaves after the last row, as row 9 becomes 10; codes 5 and 6 stop at row 9,
// and 4 and 7 stop at row 1. Other codes edit the same row again.
void EditNcSettingsRows(TDialog& d, int row) {
  for (;;) {
    uint8_t code = 0;
    if (row > kSettingsRows) break;
    // The diameter of a simple dialect is fixed at 0, so the row is not opened; code 6 moves on to
    // row 4.
    if (row == 3 && IsSimple(d, Selected(d))) code = 6;
    else EditSettingsRow(d, row, code);
    if (code == 3 || code == 8 || code == 9 || MouseButtonState == 2 || CloseRequested) break;
    switch (code) {
      case 2: ++row; break;
      case 4:
      case 7: row = std::max(row - 1, 1); break;
      case 5:
      case 6: row = std::min(row + 1, kSettingsRows); break;
      default: break;
    }
  }
  // Redraws the values, since the cell editors draw over them and the diameter may need its colour
  // changed.
  DrawNcSettingsPage(d);
}

void DrawPanel(TDialog& d) {
  const TLayout& l = d.l;
  DrawDialogPanel(l.x1, kNcDialectTitleTop, l.x2, 1, GetMessageLine(kMsgNcDialectTitle),
                  kNcDialectPanelBottom);
  // The headings stand clear above the list's white field and the settings'
  // frame, which begin a few pixels above their first rows.
  SetPenColor(274);
  DrawScreenText(8 * l.listCol, kHeadingY, GetMessageLine(kMsgNcDialectListHeading).substr(0, kListCells + 2));
  DrawScreenText(8 * l.captionCol, kHeadingY,
                 GetMessageLine(kMsgNcSettingsHeading).substr(0, size_t((l.x2 - 8) / 8 - l.captionCol)));
  SetRopCopy();
  DrawWhiteField(l.listLeft - 2, l.listTop - 2, l.listRight + 2, l.listBottom + 2, 0);
  TBox up{}, upOne{}, downOne{}, down{};
  DrawScrollBarButtons(l.listRight + 18, l.listTop, l.listBottom, 16, up, upOne, downOne, down);
  DrawIconButton(GetMessageLine(kMsgNcDialectParameter), "Parameter", l.zones[kZoneParameter], 0, 274, 260);
  DrawIconButton("OK", "OK", l.zones[kZoneOk], 0, 274, 260);
  DrawIconButton("Esc", "ABBRUCH", l.zones[kZoneCancel], 0, 274, 260);
}

int ZoneAt(const TDialog& d, int x, int y) {
  // The first match wins, so where two boxes touch, the lower zone number gets the click.
  for (int z = 0; z < kZoneCount; ++z)
    if (d.l.zones[z].flag == 1 && IsPointInButton(d.l.zones[z], x, y)) return z;
  return -1;
}

void Scroll(TDialog& d, int zone) {
  int top = d.top;
  switch (zone) {
    case kZoneRowUp: top = std::max(top - 1, 0); break;
    case kZoneRowDown: top = std::min(top + 1, kTopRowMax); break;
    // A page is 15 rows, cut off at the ends: up from 16 gives 1 and from 15 gives 0; down from 70
    // gives 85 and from 71 gives 86.
    case kZonePageUp: top = top < 16 ? 0 : top - kListRows; break;
    case kZonePageDown: top = top > kTopRowMax - 16 ? kTopRowMax : top + kListRows; break;
    default: break;
  }
  // At either end nothing moves, so a held button does not keep redrawing the list.
  if (top == d.top) return;
  d.top = top;
  DrawDialectList(d, d.top);
}

// A scroll button: one step now, then repeated while it is held.
void HoldScrollButton(TDialog& d, int zone) {
  Scroll(d, zone);
  uint8_t stamp = 0;
  // Sets the stamp from which the first delay is measured. The first repeat comes after
  // kRepeatFirst, later ones after the shorter kRepeatNext.
  CheckTimerElapsed(stamp, 0);
  int delay = kRepeatFirst;
  while (MouseButtonState == 2 && !CloseRequested) {
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (ZoneAt(d, x, y) != zone) break;
    if (CheckTimerElapsed(stamp, delay)) {
      Scroll(d, zone);
      delay = kRepeatNext;
    } else {
      DelayMs(1);
    }
  }
}

void ClickList(TDialog& d, int y) {
  // With top 40 and listTop 96, a click at y 130 gives 40 + 34 / 16 = 42. The blank row below the
  // last dialect gives 100 and is refused by the check that follows.
  const int row = d.top + (y - d.l.listTop) / 16;
  if (row < kNcDialectCount && row != Selected(d)) {
    d.s.CurrentDialect = int16_t(row);
    DrawDialectList(d, d.top);
    // The settings page depends on the selection too: the diameter row is greyed for a simple
    // dialect.
    DrawNcSettingsPage(d);
  }
  WaitForMouseRelease();
}

void OpenCodeWordForm(TDialog& d) {
  const int dialect = Selected(d);
  // The opening click has to be over before the form or message runs, or its held button could be
  // taken as a click there.
  WaitForMouseRelease();
  if (dialect < 0 || dialect >= kNcDialectCount) return;
  if (dialect == 74 || dialect == 75) {
    // The two Spinner dialects have no code words to set: say so.
    ShowTitledMessage(GetMessageLine(kMsgNcDialectWithoutParameters));
    return;
  }
  // A reference into d.s, not a copy: EditDialectCodeWords may store the whole settings, and the
  // edited record has to be part of them.
  TNcDialectRecord& record = d.s.DialectRecords[dialect];
  if (record.SimpleForm == 1) EditDialectSigns(record);
  else EditDialectCodeWords(record, d.s);
  // Leaving a form, by OK or by Esc, returns to the dialog and does not end it.
  d.result = kResultRunning;
  DrawDialectList(d, d.top);
  DrawNcSettingsPage(d);
}

void HandleLeftClick(TDialog& d, int x, int y) {
  const int zone = ZoneAt(d, x, y);
  switch (zone) {
    case kZoneList: ClickList(d, y); break;
    case kZoneRowUp:
    case kZoneRowDown:
    case kZonePageUp:
    case kZonePageDown: HoldScrollButton(d, zone); break;
    case kZoneParameter: OpenCodeWordForm(d); break;
    case kZoneOk: d.result = kResultOk; break;
    case kZoneCancel: d.result = kResultCancel; break;
    case -1: WaitForMouseRelease(); break;
    default:
      WaitForMouseRelease();
      EditNcSettingsRows(d, zone - kZoneFirstCell + 1);
      // If a new press ended the editing, it is left pending, so the main loop handles it as a
      // click on whatever lies under the pointer.
      if (MouseButtonState != 2) WaitForMouseRelease();
      break;
  }
}

}  // namespace

std::string GetNumberingStyleName(int16_t mode) {
  switch (mode) {
    case 0: return GetMessageText(kMsgCodeWordNone, -8);
    case 1: return "1,2,3,..";
    case 2: return "G0:1,2,.";
    case 3: return "10,20,..";
    case 4: return "TOOL:1,2";
    default: return "";
  }
}

bool GetNcDialectZone(int zone, TNcDialectZone& box) {
  // Computes a layout of its own from the current drawing area, so it works without an open
  // dialog. On false, box is left as it was.
  TLayout l;
  LayOut(l);
  if (zone < 0 || zone >= kZoneCount || l.zones[zone].flag != 1) return false;
  box = TNcDialectZone{l.zones[zone].x1, l.zones[zone].y1, l.zones[zone].x2, l.zones[zone].y2};
  return true;
}

void ChooseNcDialect(int16_t& dialect) {
  TDialog d;
  LayOut(d.l);
  // The cursor must be off the screen before the block is saved, or its image would be restored
  // with the background.
  if (CursorShown) EraseMouseCursor();
  CursorMode = 4;
  uint32_t saved = 0;
  SaveScreenBlock(d.l.x1, d.l.x2, kNcDialectTitleTop, saved,
                  LinesForHeight(kNcDialectPanelBottom - kNcDialectTitleTop + 2));
  // Needs only the layout, so the panel can be drawn before the settings are loaded.
  DrawPanel(d);
  LoadNcSettings(d.s);
  // A stored number outside the list selects nothing.
  if (d.s.CurrentDialect < 0 || d.s.CurrentDialect >= kNcDialectCount) d.s.CurrentDialect = -1;
  // Dialects 0 to 14 show with the list at its start. Later ones become the top row, at most row
  // 86, so 40 gives 40 and 95 gives 86.
  d.top = Selected(d) > 14 ? std::min(int(Selected(d)), kTopRowMax) : 0;
  DrawNcSettingsPage(d);
  DrawDialectList(d, d.top);

  while (d.result == kResultRunning) {
    if (CloseRequested) {
      d.result = kResultCancel;
      break;
    }
    if (PollKeyPressed()) {
      const uint8_t key = ReadNextKey();
      // Reading the second half here keeps it from being taken for a key of its own, such as Esc.
      if (key == 0) ReadNextKey();  // the scan code of an extended key
      else if (key == 27) d.result = kResultCancel;
      continue;
    }
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState == 4) d.result = kResultCancel;
    else if (MouseButtonState == 2) HandleLeftClick(d, x, y);
    else WaitForWindowMessage();
  }

  // Cancel returns -1, and so does OK while nothing is selected.
  dialect = d.result == kResultCancel ? int16_t(-1) : d.s.CurrentDialect;
  // Dialect 2 accepts only numbering modes 1 and 3; another one, such as 4, becomes 1. This has to
  // come before StoreNcSettings so that the corrected mode is what gets written.
  if (Selected(d) == 2 && d.s.BlockNumbering != 1 && d.s.BlockNumbering != 3) {
    d.s.BlockNumbering = 1;
    ShowTitledMessage(GetMessageLine(kMsgNcNumberingForced) + "\r\n" + GetMessageLine(kMsgNcNumberingForcedLine2));
  }
  StoreNcSettings(d.s);
  // The button that ended the dialog may still be down; waiting keeps the press from reaching what
  // lies beneath.
  WaitForMouseRelease();
  RestoreScreenBlock(d.l.x1, kNcDialectTitleTop, saved);
  CursorMode = SavedCursorMode;
}

// The dialog of the two-tool inlay; see inlay.h.
//
// A panel of 13 rows below the inlay picture, with the pictures of both
// tools at the right. Rows 4-7 (second tool, its layer, shoulder width and
// second depth) are drawn grey while the shoulder width or the second depth
// is 0: without both no second path is made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/contour_offset_command.h"
#include "paths/inlay.h"
#include "paths/milling_path_settings.h"
#include "paths/tool_table.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/layer_list_dialog.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace {

// Shows and edits the parameter form of an inlay cut with two tools. EditTwoToolInlayParameters
// reads the stored settings and both tool records, opens the panel, lets RunRows go from row to
// row, then stores and checks the result. Settings and tool records belong to the caller and are
// reached through the pointers in TInlayDialog, so an edit changes them at once. An exit code
// steers the flow: the field editors set it, and RunRows turns it into a row step, a confirmation
// or a cancel. Drawing a tool box also reloads its tool record, on which the limits of other rows
// depend.
constexpr int kLeft = 0, kTop = 48, kRight = 576, kBottom = 377;
constexpr int kPictureX = 8, kPictureY = 80, kPictureW = 200, kPictureH = 74;
constexpr int kBox1X1 = 328, kBox1X2 = 446, kBox2X1 = 450, kBox2X2 = 572, kBoxY1 = 114, kBoxY2 = 357;
constexpr int kCaptionRow = 6;   // cell row of the box captions
constexpr int kFirstRow = 10;    // cell row of row 1
constexpr int kValueColumn = 31;
constexpr int kRows = 13;
constexpr int16_t kGrey = 8, kText = 274, kField = 260;
constexpr int16_t kDepthRefused = 4710;  // the second depth is not allowed

// The values are the screen order and, less one, the index into kCaptions, so a new row needs a
// caption at the same place and a higher kRows. kRowTool2 to kRowDepth must stay adjacent, because
// they are greyed and redrawn as a range.
enum TRow {
  kRowTool1 = 1, kRowLayer1, kRowAllowance, kRowTool2, kRowLayer2, kRowShoulder, kRowDepth, kRowRaised, kRowDirection,
  kRowRounding, kRowPrePass, kRowShoulderPath, kRowHeader
};
// Elements besides the rows.
constexpr int kInlayElementCancel = 20, kInlayElementOk = 21, kElementBox1 = 22, kElementBox2 = 23;

constexpr int16_t kCaptions[kRows] = {2681, 2682, 1478, 2683, 2684, 2685, 2686, 2687, 1481, 1482, 2688, 2949, 2314};

// The three pointers are borrowed from the caller and must be set before DrawDialog. The two boxes
// hold no usable area until DrawDialog has placed the buttons.
struct TInlayDialog {
  TPopupFrame frame{};
  TBox cancel{}, ok{};
  TMillingPathSettings* s = nullptr;
  TToolRecord* first = nullptr;
  TToolRecord* second = nullptr;
};

// Rows count from 1 and a cell is 16 pixels high: row 3 lies in cell row 12, which starts at pixel
// 192.
int CellRow(int row) { return kFirstRow + row - 1; }

// Value 1 shows the message that heads the second tool's box, value 2 the one that heads the first
// tool's box.
std::string ShoulderPathCaption(int value) {
  if (value == 1) return GetMessageText(2690, -8);
  if (value == 2) return GetMessageText(2689, -8);
  return "   Error";
}

// Both values must be above 0. Either one at 0 greys all four rows, yet they stay editable, since
// otherwise the values could not be raised again.
bool SecondRowsGrey(const TMillingPathSettings& s) { return !(s.inlayShoulderWidth > 0 && s.inlaySecondDepth > 0); }

// Keeps the shoulder 0.001 narrower than twice the tip radius: a radius of 1.5 allows 2.999. A
// radius of 0 gives 0 instead of a negative limit.
float ShoulderLimit(const TToolRecord& second) { return std::max(0.0f, 2.0f * second.tipRadius - 0.001f); }

// A negative number means no tool is chosen, so the record gets defaults instead of a read from
// the table.
void LoadTool(TToolRecord& tool, int16_t number) {
  if (number < 0) SetToolRecordDefaults(tool, 0);
  else ReadToolRecord(tool, number);
}

// Besides drawing, this refills the caller's tool record from the current number, although d is
// const. ShoulderLimit and the allowance and depth limits read that record, so call this after a
// tool number changes and before using them.
void DrawToolBox(const TInlayDialog& d, bool secondTool) {
  if (CursorShown) EraseMouseCursor();
  const int x1 = secondTool ? kBox2X1 : kBox1X1, x2 = secondTool ? kBox2X2 : kBox1X2;
  const int16_t number = secondTool ? d.s->inlaySecondTool : d.s->tool;
  TToolRecord& tool = secondTool ? *d.second : *d.first;
  LoadTool(tool, number);
  if (number < 0) DrawGreyEtchedBox(x1, kBoxY1, x2, kBoxY2);
  else DrawToolPicture(x1, kBoxY1, x2, kBoxY2, 0, tool);
  SetRopCopy();
}

void DrawRowValue(const TInlayDialog& d, int row) {
  if (CursorShown) EraseMouseCursor();
  const TMillingPathSettings& s = *d.s;
  const int cell = CellRow(row);
  // Relies on the enum order: rows 4 to 7 form one range.
  const bool grey = row >= kRowTool2 && row <= kRowDepth && SecondRowsGrey(s);
  const int16_t colour = grey ? kGrey : kText;
  WriteCellText(1, cell, GetMessageText(kCaptions[row - 1], -29), false, colour, colour);
  // A layer cell keeps the layer's own colour as background even when the row is grey; then just
  // the text changes.
  auto layerCell = [&](int16_t layer) {
    DrawCellButton(kValueColumn, cell, FormatCellNumber(layer), false, grey ? kGrey : ContrastTextColor(layer),
                   MapLayerToColorIndex(layer));
  };
  switch (row) {
    case kRowTool1: DrawCellButton(kValueColumn, cell, FormatCellNumber(s.tool), false, colour, kField); break;
    case kRowLayer1: layerCell(s.layer); break;
    case kRowAllowance: DrawCellButton(kValueColumn, cell, FormatRealText(8, 3, s.width), false, colour, kField); break;
    case kRowTool2:
      DrawCellButton(kValueColumn, cell, FormatCellNumber(s.inlaySecondTool), false, colour, kField);
      break;
    case kRowLayer2: layerCell(s.inlaySecondLayer); break;
    case kRowShoulder:
      DrawCellButton(kValueColumn, cell, FormatRealText(8, 3, s.inlayShoulderWidth), false, colour, kField);
      break;
    case kRowDepth:
      DrawCellButton(kValueColumn, cell, FormatRealText(8, 3, s.inlaySecondDepth), false, colour, kField);
      break;
    case kRowRaised: DrawCellButton(kValueColumn, cell, GetRaisedSunkenCaption(s.raisedOrSunken), false, colour, kField); break;
    case kRowDirection:
      DrawCellButton(kValueColumn, cell, GetMillingDirectionCaption(s.millingDirection), false, colour, kField);
      break;
    case kRowRounding:
      DrawCellButton(kValueColumn, cell, FormatRealText(8, 3, s.roundingAngle), false, colour, kField);
      break;
    case kRowPrePass:
      DrawCellButton(kValueColumn, cell, FormatRealText(8, 3, s.inlayAllowance), false, colour, kField);
      break;
    case kRowShoulderPath:
      DrawCellButton(kValueColumn, cell, ShoulderPathCaption(s.inlayShoulderPath), false, colour, kField);
      break;
    case kRowHeader: DrawCellButton(kValueColumn, cell, FormatYesNoText(char(s.writeHeader)), false, colour, kField); break;
    default: break;
  }
  SetRopCopy();
}

// The shoulder width and the second depth decide together whether these rows are grey, so a change
// of either redraws all four and not just its own row.
void DrawSecondRows(const TInlayDialog& d) {
  for (int row = kRowTool2; row <= kRowDepth; ++row) DrawRowValue(d, row);
}

void DrawDialog(TInlayDialog& d) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(kLeft, kTop, kRight, GetMessageText(2099, -20), kBottom);
  DrawBevelFrame(kLeft + 4, kTop + 26, kRight - 4, kBottom - 4);
  // Placing the buttons fills d.ok and d.cancel, which PickElement needs for its hit test.
  PlaceOkButton(kRight - 48, kTop + 4, d.ok);
  PlaceCancelButton(kRight - 26, kTop + 4, d.cancel);
  DrawNamedPicture("_INLAY2WZ", kPictureX, kPictureY, kPictureW, kPictureH, 0);
  WriteCellText(kBox1X1 / 8, kCaptionRow, GetMessageText(2689, -14), false, kText, kText);
  WriteCellText(kBox2X1 / 8 + 1, kCaptionRow, GetMessageText(2690, -14), false, kText, kText);
  for (int row = 1; row <= kRows; ++row) DrawRowValue(d, row);
  DrawToolBox(d, false);
  DrawToolBox(d, true);
}

// A left click: the row, button or picture box under the mouse becomes current.
void PickElement(const TInlayDialog& d, int& element) {
  // Waiting for the release first keeps one click from being taken again on the next pass of
  // RunRows.
  WaitForMouseRelease();
  if (IsMouseInBox(d.cancel)) element = kInlayElementCancel;
  else if (IsMouseInBox(d.ok)) element = kInlayElementOk;
  else if (IsMouseInRect(kBox1X1, kBoxY1, kBox1X2, kBoxY2)) element = kElementBox1;
  else if (IsMouseInRect(kBox2X1, kBoxY1, kBox2X2, kBoxY2)) element = kElementBox2;
  else if (IsMouseInRect(kLeft, kTop, kBox1X1 - 1, kBottom)) {
    // The inverse of CellRow: a click at MouseY 200 gives 200 / 16 = 12 and 12 - 10 + 1 = row 3.
    // Clicks above row 1 or below row 13 leave the current element as it is.
    const int row = MouseY / 16 - kFirstRow + 1;
    if (row >= 1 && row <= kRows) element = row;
  }
}

// A choice of two values in a popup list at the row; a cancel keeps it.
void ChooseOfTwo(int row, int16_t& value, std::string (*captionOf)(int)) {
  TPopupList list;
  InitPopupList(list);
  list.x = int16_t(kValueColumn * 8);
  list.y = int16_t(CellRow(row) * 16);
  for (int i = 0; i < 2; ++i) list.captions[i] = captionOf(i + 1);
  // The current value is preselected, with anything other than 2 counted as 1. After the menu a
  // result outside 1 and 2 is ignored.
  list.result = int16_t(value == 2 ? 2 : 1);
  ShowPopupMenu(list);
  if (list.result == 1 || list.result == 2) value = list.result;
}

// Packed fields are read and written through copies.
int16_t ToolNumber(const TInlayDialog& d, bool secondTool) { return secondTool ? d.s->inlaySecondTool : d.s->tool; }
void SetToolNumber(TInlayDialog& d, bool secondTool, int16_t n) {
  if (secondTool) d.s->inlaySecondTool = n;
  else d.s->tool = n;
}

void ChooseTool(TInlayDialog& d, bool secondTool) {
  // An unset tool (-1) enters the selection as 0. Whatever the selection leaves in chosen is
  // stored.
  int16_t chosen = std::clamp<int16_t>(ToolNumber(d, secondTool), 0, kHighestTool);
  RunToolSelectionDialog(chosen, kHighestTool, 2);
  SetToolNumber(d, secondTool, chosen);
}

// After the second tool changed: its picture, the shoulder cut to its limit.
void SecondToolChanged(TInlayDialog& d) {
  // Must come first: it loads the new tool's record, from which the limit is computed.
  DrawToolBox(d, true);
  const float limit = ShoulderLimit(*d.second);
  // A narrower tool can make the stored width too large. With a new tip radius of 1, a width of
  // 2.5 is cut to 1.999, the rows are redrawn and a sound tells the user.
  if (d.s->inlayShoulderWidth > limit) {
    d.s->inlayShoulderWidth = limit;
    DrawSecondRows(d);
    PlayDingOrBeep();
  }
}

void EditToolRow(TInlayDialog& d, int row, uint8_t& exitCode) {
  const bool secondTool = row == kRowTool2;
  const int16_t before = ToolNumber(d, secondTool);
  int16_t value = before;
  EditIntegerField(value, kHighestTool, 0, 8, kValueColumn, CellRow(row), exitCode);
  StepFieldNumber(value, exitCode, 0, kHighestTool);
  SetToolNumber(d, secondTool, value);
  // Code 9 asks for the selection dialog instead of typing. Clearing it afterwards keeps this row
  // current.
  if (exitCode == 9) {
    ChooseTool(d, secondTool);
    exitCode = 0;
  }
  DrawRowValue(d, row);
  // Without a change of number the picture is not redrawn and the shoulder width is not limited
  // again.
  if (ToolNumber(d, secondTool) == before) return;
  if (secondTool) SecondToolChanged(d);
  else DrawToolBox(d, false);
}

void EditLayerRow(TInlayDialog& d, int row, uint8_t& exitCode) {
  // A HighestLayer below 0 would give the clamp below an upper bound under its lower one, so the
  // bound is held at 0 or more.
  const int16_t highest = int16_t(std::max<int32_t>(0, HighestLayer));
  int16_t layer = row == kRowLayer1 ? d.s->layer : d.s->inlaySecondLayer;
  EditIntegerField(layer, highest, 0, 8, kValueColumn, CellRow(row), exitCode);
  StepFieldNumber(layer, exitCode, 0, highest);
  if (exitCode == 9) exitCode = ChooseLayerNumber(layer) ? 0 : 3;
  layer = std::clamp<int16_t>(layer, 0, highest);
  if (row == kRowLayer1) d.s->layer = layer;
  else d.s->inlaySecondLayer = layer;
  DrawRowValue(d, row);
}

// Packed fields are edited through aligned copies: the caller stores the
// value and redraws.
void EditRealRow(int row, float& value, float lowest, float highest, uint8_t& exitCode) {
  // The field editor expects the highest value before the lowest, the reverse of this function's
  // own parameter order.
  EditRealFieldThreeDecimals(value, kValueColumn, CellRow(row), highest, lowest, exitCode);
}

void RunRows(TInlayDialog& d, uint8_t& exitCode) {
  TMillingPathSettings& s = *d.s;
  int element = kRowTool1;
  exitCode = 0;
  // One pass edits the current element, then looks at the mouse, then picks the next element from
  // the exit code. Codes 3 (cancel) and 8 (confirm) end the loop.
  while (exitCode != 3 && exitCode != 8) {
    float value = 0;
    switch (element) {
      case kInlayElementCancel: exitCode = 3; break;
      case kInlayElementOk: exitCode = 8; break;
      case kElementBox1:
      case kElementBox2:
        ChooseTool(d, element == kElementBox2);
        DrawRowValue(d, element == kElementBox2 ? kRowTool2 : kRowTool1);
        if (element == kElementBox2) SecondToolChanged(d);
        else DrawToolBox(d, false);
        // A picture box is no editable row, so the focus returns to row 1 whichever box was
        // clicked, and the mouse and key handling below is skipped for this pass.
        element = kRowTool1;
        exitCode = 0;
        continue;
      case kRowTool1:
      case kRowTool2: EditToolRow(d, element, exitCode); break;
      case kRowLayer1:
      case kRowLayer2: EditLayerRow(d, element, exitCode); break;
      case kRowAllowance:
        value = s.width;
        // A negative allowance may go down to the first tool's tip radius: a radius of 1.5 permits
        // -1.5 to 99.999.
        EditRealRow(element, value, -d.first->tipRadius, 99.999f, exitCode);
        s.width = value;
        DrawRowValue(d, element);
        break;
      case kRowShoulder:
        value = s.inlayShoulderWidth;
        EditRealRow(element, value, 0.0f, ShoulderLimit(*d.second), exitCode);
        s.inlayShoulderWidth = value;
        DrawSecondRows(d);
        break;
      case kRowDepth:
        value = s.inlaySecondDepth;
        // The bound comes from the first tool's record as last loaded by DrawToolBox. A first tool
        // chosen later does not change the depth here; the test after the dialog compares them
        // again.
        EditRealRow(element, value, 0.0f, std::max(0.0f, float(d.first->plungeDepth)), exitCode);
        s.inlaySecondDepth = value;
        DrawSecondRows(d);
        break;
      case kRowRounding:
        value = s.roundingAngle;
        EditRealRow(element, value, 5.0f, 30.0f, exitCode);
        s.roundingAngle = value;
        DrawRowValue(d, element);
        break;
      case kRowPrePass:
        value = s.inlayAllowance;
        EditRealRow(element, value, 0.0f, 100.0f, exitCode);
        s.inlayAllowance = value;
        DrawRowValue(d, element);
        break;
      case kRowRaised:
      case kRowDirection:
      case kRowShoulderPath: {
        // The three two-way rows share one editor working on a copy, as the fields differ in type
        // and inlayShoulderPath is a single byte.
        int16_t v = element == kRowRaised ? s.raisedOrSunken
                    : element == kRowDirection ? s.millingDirection
                                               : int16_t(s.inlayShoulderPath);
        std::string (*captionOf)(int) = element == kRowRaised      ? GetRaisedSunkenCaption
                                        : element == kRowDirection ? GetMillingDirectionCaption
                                                                   : ShoulderPathCaption;
        // Typed 1 or 2, stepped with the page keys, or picked from the list
        // (middle click).
        char key = char('0' + std::clamp<int16_t>(v, 1, 2));
        const TChoicePair pairs[2] = {{'1', captionOf(1)}, {'2', captionOf(2)}};
        EditYesNoField(key, pairs, 2, kValueColumn, CellRow(element), exitCode);
        if (key == '1' || key == '2') v = int16_t(key - '0');
        // Codes 6 and 7 select a value directly, 7 the first and 6 the second. Resetting the code
        // keeps the row current.
        if (exitCode == 6 || exitCode == 7) {
          v = exitCode == 7 ? 1 : 2;
          exitCode = 0;
        } else if (exitCode == 9) {
          ChooseOfTwo(element, v, captionOf);
          exitCode = 0;
        }
        if (element == kRowRaised) s.raisedOrSunken = v;
        else if (element == kRowDirection) s.millingDirection = v;
        else s.inlayShoulderPath = uint8_t(v);
        DrawRowValue(d, element);
        break;
      }
      case kRowHeader: {
        char answer = char(s.writeHeader);
        const TChoicePair pairs[2] = {{'J', FormatYesNoText('J')}, {'N', FormatYesNoText('N')}};
        EditYesNoField(answer, pairs, 2, kValueColumn, CellRow(element), exitCode);
        ResolveYesNoChoice(answer, exitCode, kValueColumn * 8, CellRow(element));
        // Anything other than 'N' is stored as 'J', so an invalid stored value becomes a yes.
        s.writeHeader = answer == 'N' ? 'N' : 'J';
        DrawRowValue(d, element);
        break;
      }
      default: element = kRowTool1; break;
    }
    if (exitCode == 3 || exitCode == 8) break;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    // The code is cleared after a pick so that the row step below does not move on from the
    // element just clicked.
    if (MouseButtonState & 2) {
      PickElement(d, element);
      exitCode = 0;
    }
    if (exitCode == 1) exitCode = 2;
    // Codes 1, 2 and 5 go one row down and 4 one row up. The focus stops at the first and last row
    // and does not wrap around.
    if (exitCode == 2 || exitCode == 5) {
      element = std::min(element + 1, kRows);
    } else if (exitCode == 4) {
      element = std::max(element - 1, 1);
    }
    // This button cancels the form. The release is awaited so that the press does not reach
    // whatever runs next.
    if (MouseButtonState & 4) {
      WaitForMouseRelease();
      exitCode = 3;
    }
    // A request to close the program ends the form like a cancel, so no edits are stored.
    if (CloseRequested) exitCode = 3;
  }
}

}  // namespace

void EditTwoToolInlayParameters(TMillingPathSettings& settings, TToolRecord& first, TToolRecord& second,
                                uint8_t& exitCode) {
  if (CursorShown) EraseMouseCursor();
  ReadMillingPathSettings(settings);
  // An invalid stored choice becomes 1 before the form is drawn; otherwise the row would show the
  // error caption.
  if (settings.inlayShoulderPath != 1 && settings.inlayShoulderPath != 2) settings.inlayShoulderPath = 1;
  LoadTool(first, settings.tool);
  LoadTool(second, settings.inlaySecondTool);
  TInlayDialog d;
  d.s = &settings;
  d.first = &first;
  d.second = &second;
  d.frame.left = kLeft;
  d.frame.top = kTop;
  d.frame.right = kRight;
  d.frame.bottom = kBottom;
  d.frame.lines = 21;
  OpenPopupFrame(d.frame);
  DrawDialog(d);
  ShowArrowCursor();
  RunRows(d, exitCode);
  ClosePopupFrame(d.frame);
  WaitForMouseRelease();
  // On a cancel nothing is written back, but the caller's settings and tool records still hold the
  // edited values and should not be used.
  if (exitCode != kInlayConfirmed) {
    exitCode = kInlayCancelled;
    return;
  }
  // Stored before the checks, so entries refused below are still kept in the settings although the
  // caller gets kInlayCancelled.
  WriteMillingPathSettings(settings);
  LoadTool(first, settings.tool);
  LoadTool(second, settings.inlaySecondTool);
  // The negative number is tested first, so default values of an unset tool are not put to the
  // check. This check covers the first tool alone.
  if (settings.tool < 0 || !ConfirmToolValues(first, kToolCheckAll)) {
    exitCode = kInlayCancelled;
    return;
  }
  const float depth = settings.inlaySecondDepth;
  // The second depth must stay below the first tool's plunge depth, but just when a second path
  // would be made. With a plunge depth of 3, a depth of 2.9 passes and 3 is refused; with a
  // shoulder width of 0 any depth passes.
  if (settings.inlayShoulderWidth > 0 && depth > 0 && depth >= first.plungeDepth) {
    ShowTitledMessage(GetMessageText(kDepthRefused, -39) + "\r\n" + GetMessageText(2691, -39) + " " +
                      GetMessageText(2692, -39));
    exitCode = kInlayCancelled;
  }
}

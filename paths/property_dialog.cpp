// The machining property dialog; see property_dialog.h.
//
// Sections: layout and drawing - choosing a tool - the fields - the run.
#include "paths/property_dialog.h"

#include <algorithm>
#include <cstdio>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/tool_table.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "ui/layer_list_dialog.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// Edits the caller's tool, layer and number values in place through pointers held in one dialog
// record. Each pass of the run lays out, opens, draws and edits, then closes the frame, and a
// result of 0 starts another pass. The field loop lets one editor work on the active field, then
// looks at close requests, redraw requests, mouse buttons and the exit key, in that order. Drawing
// also fills the button boxes that the click handling tests, so it has to come first.
constexpr int kToolRow = 7;
constexpr int kLayerRow = 8;
constexpr int kFirstValueRow = 10;
constexpr int kValueColumn = 40;
constexpr int kToolPanelWidth = 128;
constexpr int kFieldTool = 1;
constexpr int kFieldLayer = 2;
// Value field numbers begin at 4 and number 3 is not used: field 5 is fields[1] and stands on row
// 11.
constexpr int kFirstValueField = 4;
constexpr uint8_t kSelectionGroup = 2;
// The refusals of a tool that cannot cut: "Werkzeug N: ..." and what to
// do (no change station; no plunge depth, which F2 sets in the tool table).
constexpr int16_t kMsgToolWord = 7650, kMsgToolWithoutStation = 7651, kMsgChooseOtherTool = 7652;
constexpr int16_t kMsgToolWithoutDepth = 7870, kMsgSetDepthOrChoose = 7871;

// The layout rounds the frame to multiples of 8 and 16 pixels, so these divisions leave no
// remainder there.
int BaseColumn(const TPropertyDialog& d) { return d.frame.left / 8; }
int BaseRow(const TPropertyDialog& d) { return d.frame.top / 16; }
int ValueColumn(const TPropertyDialog& d) { return BaseColumn(d) + kValueColumn; }
int FieldRow(const TPropertyDialog& d, int field) {
  if (field == kFieldTool) return BaseRow(d) + kToolRow;
  if (field == kFieldLayer) return BaseRow(d) + kLayerRow;
  return BaseRow(d) + kFirstValueRow + (field - kFirstValueField);
}

// A tool or layer number on a cell in the colour of the number.
void DrawColouredNumber(const TPropertyDialog& d, int field, int n) {
  DrawCellButton(ValueColumn(d), FieldRow(d, field), FormatCellNumber(n), false, ContrastTextColor(n),
                 MapLayerToColorIndex(n));
}

void DrawValue(const TPropertyDialog& d, int field) {
  if (CursorShown) EraseMouseCursor();
  if (field == kFieldTool) {
    // A tool that cannot be changed gets fixed colours instead of the colour of its number.
    if (d.currentTool)
      DrawCellButton(ValueColumn(d), FieldRow(d, field), FormatCellNumber(*d.tool), false, 274, 260);
    else
      DrawColouredNumber(d, field, *d.tool);
  } else if (field == kFieldLayer) {
    DrawColouredNumber(d, field, *d.layer);
  } else {
    const TPropertyField& f = d.fields[field - kFirstValueField];
    DrawCellButton(ValueColumn(d), FieldRow(d, field), FormatRealText(8, 3, f.value), false, 274, 261);
  }
  SetRopCopy();
}

void DrawToolPanel(const TPropertyDialog& d) {
  if (CursorShown) EraseMouseCursor();
  // The record is read anew for each drawing, so edits made in the tool table show up in the
  // picture.
  TToolRecord tool;
  ReadToolRecord(tool, *d.tool);
  DrawToolPicture(d.frame.right - kToolPanelWidth, d.frame.top + 4, d.frame.right - 4, d.frame.bottom - 4, 0, tool);
  SetRopCopy();
}

int LastField(const TPropertyDialog& d) { return d.count > 0 ? d.count + kFirstValueField - 1 : kFieldLayer; }
// With the current tool the rows for tool and layer take no input, so editing starts at the first
// value.
int StartField(const TPropertyDialog& d) { return d.currentTool ? kFirstValueField : kFieldTool; }

int NextField(const TPropertyDialog& d, int field) {
  if (field == kFieldTool) return d.currentTool ? field : kFieldLayer;
  if (field == kFieldLayer) return d.count > 0 ? kFirstValueField : field;
  return std::min(field + 1, LastField(d));
}

// Going up from field 4 must jump to the layer, because there is no field 3. With the current
// tool, field 4 is the start field and the first test already keeps it.
int PreviousField(const TPropertyDialog& d, int field) {
  if (field <= StartField(d)) return field;
  if (field == kFirstValueField) return kFieldLayer;
  return field - 1;
}

}  // namespace

// --- layout and drawing ------------------------------------------------------------------

void LayOutPropertyDialog(TPropertyDialog& d) {
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  // For a centre of 400, 300 the left edge is 400 - 264 = 136, already a multiple of 8, and the
  // top is 300 - 119 = 181, rounded down to 176. In a small window the edges stop at 0, which
  // keeps the title bar and buttons reachable.
  const int left = std::max(0, cx - kPropertyDialogWidth / 2) / 8 * 8;
  const int top = std::max(0, cy - kPropertyDialogHeight / 2) / 16 * 16;
  d.frame = TPopupFrame{};
  d.frame.left = int16_t(left);
  d.frame.top = int16_t(top);
  d.frame.right = int16_t(left + kPropertyDialogWidth);
  d.frame.bottom = int16_t(top + kPropertyDialogHeight);
  d.frame.lines = 15;
  d.frame.grid = 1;
}

void DrawPropertyDialog(TPropertyDialog& d) {
  if (CursorShown) EraseMouseCursor();
  const TPopupFrame& f = d.frame;
  DrawShadedDialogPanel(f.left, f.top, f.right, "", f.bottom);
  DrawTitleBar(f.left + 4, f.top + 4, f.right - 172, d.title, 1, f.top + 25);
  // The boxes stored here are what HandleLeftClick compares the mouse with, so a moved dialog has
  // to be drawn again before the next click.
  PlaceCancelButton(f.right - kToolPanelWidth - 22, f.top + 4, d.cancel);
  PlaceOkButton(f.right - kToolPanelWidth - 44, f.top + 4, d.ok);
  // The operation's picture, centred left of the tool panel, in a grey frame.
  const int px = f.left + (f.right - kToolPanelWidth - f.left - d.pictureWidth) / 2;
  DrawGreyEtchedBox(px - 4, f.top + 31, px + d.pictureWidth + 4, f.top + 35 + d.pictureHeight + 4);
  if (!d.picture.empty() && d.pictureWidth > 1 && d.pictureHeight > 1)
    DrawNamedPicture(d.picture, px, f.top + 35, d.pictureWidth, d.pictureHeight, 0);
  DrawEtchedLine(f.left + 6, f.top + 105, f.right - kToolPanelWidth - 6);
  DrawEtchedLine(f.left + 6, f.top + 153, f.right - kToolPanelWidth - 6);
  const int captionColumn = BaseColumn(d) + 1;
  WriteCellText(captionColumn, FieldRow(d, kFieldTool), GetMessageLine(d.currentTool ? 540 : 682), false, 274, 274);
  DrawValue(d, kFieldTool);
  if (!d.currentTool) {
    WriteCellText(captionColumn, FieldRow(d, kFieldLayer), GetMessageLine(2183), false, 274, 274);
    DrawValue(d, kFieldLayer);
  }
  for (int i = 0; i < d.count; ++i) {
    WriteCellText(captionColumn, FieldRow(d, kFirstValueField + i), d.fields[i].caption, false, 274, 274);
    DrawValue(d, kFirstValueField + i);
  }
  DrawToolPanel(d);
  SetRopCopy();
  // Every full drawing resets the active field. A caller that redraws in the middle of editing
  // must save and restore it.
  d.field = StartField(d);
  ShowArrowCursor();
}

// --- choosing a tool --------------------------------------------------------------------

namespace {

// The tool selection; with the current tool only edits of the table count,
// another choice is refused.
void ChooseTool(TPropertyDialog& d) {
  // The selection works on a copy, so another choice can be refused for the current tool without
  // touching the caller's number.
  int16_t chosen = *d.tool;
  RunToolSelectionDialog(chosen, kHighestTool, kSelectionGroup);
  if (d.currentTool) {
    if (chosen != *d.tool) ShowTitledMessage(GetMessageLine(3387) + "!");
  } else {
    *d.tool = chosen;
  }
  // Drawn after a refused choice too, since the tool's own table entry may have been edited.
  DrawValue(d, kFieldTool);
  DrawToolPanel(d);
}

// A left click after an edit: the buttons, the title bar, the tool panel or a
// row.
void HandleLeftClick(TPropertyDialog& d) {
  const TPopupFrame& f = d.frame;
  if (IsMouseInBox(d.ok)) {
    d.result = kPropertyConfirmed;
  } else if (IsMouseInBox(d.cancel)) {
    d.result = kPropertyCancelled;
  } else if (IsMouseInRect(f.left + 4, f.top + 4, f.right - 172, f.top + 22)) {
    const int16_t left = d.frame.left, top = d.frame.top;
    DragPopupFrame(d.frame);
    if (d.frame.left != left || d.frame.top != top) {
      // Drawing sets the start field, so the field being edited is carried across the move.
      const int field = d.field;
      DrawPropertyDialog(d);
      d.field = field;
    }
  } else if (IsMouseInRect(f.right - kToolPanelWidth, f.top + 4, f.right - 4, f.bottom - 4)) {
    WaitForMouseRelease();
    ChooseTool(d);
  } else if (MouseX > f.left && MouseX < f.right - kToolPanelWidth) {
    WaitForMouseRelease();
    // With the frame's top at 176 the base row is 11, and a click at y 345 falls in cell row 21,
    // which is row 10, the first value field.
    const int row = MouseY / 16 - BaseRow(d);
    if (row == kToolRow) {
      // A changeable tool only gets the focus here. The fixed one opens the selection instead, and
      // only for clicks from 319 to 385 pixels, about the 8 cells that start at column 40 (pixel
      // 320).
      if (!d.currentTool) d.field = kFieldTool;
      else if (MouseX - f.left >= 319 && MouseX - f.left <= 385) ChooseTool(d);
    } else if (row == kLayerRow && !d.currentTool) {
      d.field = kFieldLayer;
    } else if (row >= kFirstValueRow && row < kFirstValueRow + d.count) {
      d.field = kFirstValueField + row - kFirstValueRow;
    }
  }
  WaitForMouseRelease();
}

// A chosen tool that cannot cut (no change station, or no plunge depth: a
// drill of depth 0 drills nothing) is refused where it is chosen: one box
// says so, and the focus goes back to the tool field, so that the next
// click or key mends it instead of ending the command.
bool AcceptChosenTool(TPropertyDialog& d) {
  if (d.currentTool) return true;
  TToolRecord tool;
  ReadToolRecord(tool, *d.tool);
  int16_t fault = 0, remedy = 0;
  if (tool.changeStation <= 0) {
    fault = kMsgToolWithoutStation;
    remedy = kMsgChooseOtherTool;
  } else if (!(tool.plungeDepth >= kLeastToolDepth)) {
    fault = kMsgToolWithoutDepth;
    remedy = kMsgSetDepthOrChoose;
  } else {
    return true;
  }
  ShowTitledMessage(GetMessageLine(kMsgToolWord) + " " + std::to_string(*d.tool) + ": " + GetMessageLine(fault) +
                    "\r\n" + GetMessageLine(remedy));
  // The click that answered the box is not the form's.
  WaitForMouseRelease();
  d.field = kFieldTool;
  DrawValue(d, kFieldTool);
  return false;
}

// With nothing to edit (the current tool and no value fields): a key or a click.
void WaitWithoutField(uint8_t& exitCode) {
  exitCode = 0;
  while (exitCode == 0) {
    PollMouseButtons();
    // Code 3 only ends the wait here. The field loop tests close and redraw requests before the
    // exit code, so a redraw is not taken for a cancel.
    if (RedrawRequested() || CloseRequested) exitCode = 3;
    else if (MouseButtonState & 2) exitCode = 2;
    else if (MouseButtonState & 4) exitCode = 3;
    if (exitCode != 0) break;
    ReadFormExitKey(exitCode, 8);
  }
}

}  // namespace

// --- the fields ---------------------------------------------------------------------------

void RunPropertyDialogFields(TPropertyDialog& d) {
  d.result = 0;
  while (d.result == 0) {
    uint8_t exitCode = 0;
    // The field this pass began with. The step to the next or previous field starts from it.
    const int field = d.field;
    const int column = ValueColumn(d);
    const int row = FieldRow(d, field);
    if (field == kFieldTool && !d.currentTool) {
      const int16_t before = *d.tool;
      EditIntegerField(*d.tool, kHighestTool, 0, 8, column, row, exitCode);
      StepFieldNumber(*d.tool, exitCode, 0, kHighestTool);
      // The selection opens only after the editor has returned. Its exit code is then cleared, so
      // the tool field stays active for the next pass.
      if (exitCode == 9 && !RedrawRequested()) {
        ChooseTool(d);
        exitCode = 0;
      }
      DrawValue(d, field);
      if (*d.tool != before) DrawToolPanel(d);
    } else if (field == kFieldLayer) {
      // The upper limit is kept at 0 or more, otherwise the clamp after the layer list could get a
      // range whose end lies below its start.
      const int16_t highest = int16_t(std::max<int>(0, HighestLayer));
      EditIntegerField(*d.layer, highest, 0, 8, column, row, exitCode);
      StepFieldNumber(*d.layer, exitCode, 0, highest);
      if (exitCode == 9 && !RedrawRequested()) {
        ChooseLayerNumber(*d.layer);
        *d.layer = std::clamp<int16_t>(*d.layer, 0, highest);
        exitCode = 0;
      }
      DrawValue(d, field);
    } else if (field >= kFirstValueField && field <= LastField(d)) {
      TPropertyField& f = d.fields[field - kFirstValueField];
      const float before = f.value;
      // The upper limit is passed before the lower one.
      EditRealField(f.value, column, row, f.upperLimit, f.lowerLimit, 3, exitCode);
      // Esc leaves the field with the value it had, not a clamped entry.
      if (exitCode == 3 && !RedrawRequested()) f.value = before;
      DrawValue(d, field);
    } else {
      WaitWithoutField(exitCode);
    }

    // This must be tested before the redraw request: leaving with result 0 would make
    // RunPropertyDialog open the dialog again.
    if (CloseRequested) {
      d.result = kPropertyCancelled;
      break;
    }
    if (RedrawRequested()) break;  // drawn and run again by the caller

    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    // The buttons are tested before the exit code, so a click that ended an edit acts as a click,
    // whatever code the editor returned.
    if (MouseButtonState & 2) {
      HandleLeftClick(d);
      // A refused tool takes the confirmation back, and result 0 keeps the loop running with the
      // focus on the tool field.
      if (d.result == kPropertyConfirmed && !AcceptChosenTool(d)) d.result = 0;
      continue;
    }
    if (MouseButtonState & 4) {
      d.result = kPropertyCancelled;
      WaitForMouseRelease();
      break;
    }
    // Codes 2 and 5 go forward, 4 goes back, 3 cancels and 8 confirms. Any other code edits the
    // same field again.
    switch (exitCode) {
      case 2:
      case 5: d.field = NextField(d, field); break;
      case 4: d.field = PreviousField(d, field); break;
      case 3: d.result = kPropertyCancelled; break;
      case 8:
        if (AcceptChosenTool(d)) d.result = kPropertyConfirmed;
        break;
      default: break;
    }
  }
}

// --- the run ------------------------------------------------------------------------------

void RunPropertyDialog(const std::string& title, const std::string& picture, int16_t pictureWidth,
                       int16_t pictureHeight, int16_t& tool, int16_t& layer, TPropertyField (&fields)[kPropertyFieldsMax],
                       uint8_t count, uint8_t& result) {
  TPropertyDialog d;
  d.title = title;
  d.picture = picture;
  d.pictureWidth = std::max<int16_t>(pictureWidth, 0);
  d.pictureHeight = std::max<int16_t>(pictureHeight, 0);
  // Has to be taken before the clamp below, which turns a negative tool into 0 and would lose the
  // mark.
  d.currentTool = tool < 0;
  if (d.currentTool) tool = int16_t(CurrentLayer);
  tool = std::clamp<int16_t>(tool, 0, kHighestTool);
  d.tool = &tool;
  // With the current tool no layer is asked, and the caller's layer number comes back untouched.
  if (!d.currentTool) layer = std::clamp<int16_t>(layer, 0, int16_t(HighestLayer));
  d.layer = &layer;
  d.fields = fields;
  d.count = std::min<int>(count, kPropertyFieldsMax);
  if (CursorShown) EraseMouseCursor();
  do {
    // Cleared at the head of each pass, so that the request which ended the last one does not end
    // this one as well.
    RedrawState = 0;
    LayOutPropertyDialog(d);
    OpenPopupFrame(d.frame);
    DrawPropertyDialog(d);
    RunPropertyDialogFields(d);
    // The frame is closed on every pass, because the next one lays it out and opens it anew.
    ClosePopupFrame(d.frame);
  } while (d.result == 0);
  result = d.result;
  WaitForMouseRelease();
}

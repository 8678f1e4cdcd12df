// The multi-head drilling dialog; see multi_head_drilling.h.
//
// Sections: layout and drawing - the run - the menu entry.
#include "paths/multi_head_drilling.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/machining_values.h"
#include "paths/tool_table.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/layer_list_dialog.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace multi_head_dialog {

// Rows count cells of 16 pixels and kValueColumn cells of 8 pixels from the dialog's corner, so
// row 8 starts 128 pixels down. The panel and picture positions are plain pixels.
constexpr int kHeadRow = 5;
constexpr int kToolRow = 8;
constexpr int kLayerRow = 9;
constexpr int kTextRow = 10;
constexpr int kValueColumn = 40;
constexpr int kPanelLeft = 400;
constexpr int kPanelRight = 516;
constexpr int kPictureX = 308;
constexpr int kPictureY = 32;
constexpr int kPictureSize = 80;
constexpr int kCellSize = 8;
constexpr int kSetColour = 12;
constexpr int kClearColour = 261;
constexpr int kTextColour = 274;
constexpr int16_t kHighestHeadTool = 199;
constexpr uint8_t kSelectionGroup = 2;
constexpr int kHelpMessages[3] = {6161, 6162, 6163};
constexpr int kToolCaption = 682, kLayerCaption = 2183, kTextCaption = 6164, kMenuCaption = 6160;

// The states of the run, and the click areas that select them.
enum : int {
  // One numbering serves both the active field and the click result. Only tool, layer and text
  // ever become the active state; the other values are results of ClickedState.
  kStateCancel = 1,
  kStateOk = 2,
  kStatePanel = 3,
  kStateTool = 4,
  kStateLayer = 5,
  kStateFirstHead = 6,  // 6-14 toggle head bit 0-8
  // The first number after the nine head states 6 to 14. With a higher kMultiHeadCount this value
  // has to move up too, or a head click and the text row would share a number.
  kStateText = 15,
};

// The pointers refer to the caller's own variables, so each edit takes effect there at once and
// survives a redraw of the dialog. A result of 0 means that the dialog is still running.
struct TMultiHeadDialog {
  TPopupFrame frame{};
  TBox ok{}, cancel{};
  int16_t* bits = nullptr;
  int16_t* tool = nullptr;
  int16_t* layer = nullptr;
  std::string* text = nullptr;
  bool withText = false;
  int state = kStateTool;
  uint8_t result = 0;
};

// The division leaves no remainder because LayOutMultiHeadDialog puts the frame on multiples of 8
// and 16 pixels; otherwise text cells and pixel drawing would drift apart.
int BaseColumn(const TMultiHeadDialog& d) { return d.frame.left / 8; }
int BaseRow(const TMultiHeadDialog& d) { return d.frame.top / 16; }
int ValueColumn(const TMultiHeadDialog& d) { return BaseColumn(d) + kValueColumn; }

void DrawNumberCell(const TMultiHeadDialog& d, int row, int n) {
  DrawCellButton(ValueColumn(d), BaseRow(d) + row, FormatCellNumber(n), false, ContrastTextColor(n),
                 MapLayerToColorIndex(n));
}

void DrawText(const TMultiHeadDialog& d) {
  if (!d.withText) return;
  // The text starts 16 columns left of the numbers, at column 24, so that its 25 characters end at
  // pixel 392, before the tool panel at 400.
  DrawCellButton(ValueColumn(d) - 16, BaseRow(d) + kTextRow, *d.text, false, kTextColour, 261);
}

void DrawToolPanel(const TMultiHeadDialog& d) {
  TToolRecord tool;
  ReadToolRecord(tool, *d.tool);
  DrawToolPicture(d.frame.left + kPanelLeft, d.frame.top + 4, d.frame.left + kPanelRight, d.frame.bottom - 4, 0, tool);
  SetRopCopy();
}

// The head cells and the "Drill# " line.
void DrawHeads(const TMultiHeadDialog& d) {
  if (CursorShown) EraseMouseCursor();
  for (int bit = 0; bit < kMultiHeadCount; ++bit) {
    const TCellOrigin o = MultiHeadCellOrigin(bit);
    // Bits 5 (binary 101), for example, give the cells of bits 0 and 2 the set colour and the
    // other seven the clear one.
    SetFillBrush(0, (*d.bits >> bit) & 1 ? kSetColour : kClearColour);
    FillScreenRect(d.frame.left + o.x, d.frame.top + o.y, d.frame.left + o.x + kCellSize - 1,
                   d.frame.top + o.y + kCellSize - 1);
  }
  DrawCellButton(BaseColumn(d) + 1, BaseRow(d) + kHeadRow, FormatDrillHeadLine(*d.bits), false, kTextColour, 261);
  SetRopCopy();
}

void DrawDialog(TMultiHeadDialog& d, const std::string& title) {
  if (CursorShown) EraseMouseCursor();
  const TPopupFrame& f = d.frame;
  DrawShadedDialogPanel(f.left, f.top, f.right, "", f.bottom);
  DrawTitleBar(f.left + 4, f.top + 4, f.left + kPanelLeft - 50, title, 1, f.top + 25);
  PlaceCancelButton(f.left + kPanelLeft - 22, f.top + 4, d.cancel);
  PlaceOkButton(f.left + kPanelLeft - 44, f.top + 4, d.ok);
  DrawNamedPicture("_MULTIHEADBOHR", f.left + kPictureX, f.top + kPictureY, kPictureSize, kPictureSize, 0);
  SetPenAndTextRgb(GetColorRef(kTextColour));
  for (int i = 0; i < 3; ++i) DrawScreenText(f.left + 8, f.top + 36 + 16 * i, GetMessageLine(kHelpMessages[i]));
  const int captionColumn = BaseColumn(d) + 1;
  WriteCellText(captionColumn, BaseRow(d) + kToolRow, GetMessageLine(kToolCaption), false, kTextColour, kTextColour);
  DrawNumberCell(d, kToolRow, *d.tool);
  WriteCellText(captionColumn, BaseRow(d) + kLayerRow, GetMessageLine(kLayerCaption), false, kTextColour, kTextColour);
  DrawNumberCell(d, kLayerRow, *d.layer);
  if (d.withText) {
    WriteCellText(captionColumn, BaseRow(d) + kTextRow, GetMessageLine(kTextCaption), false, kTextColour, kTextColour);
    DrawText(d);
  }
  // The head cells lie on top of the picture, so they have to be drawn after it.
  DrawHeads(d);
  DrawToolPanel(d);
  SetRopCopy();
  ShowArrowCursor();
}

// Which of the click areas the mouse is in (0 none).
int ClickedState(const TMultiHeadDialog& d) {
  const TPopupFrame& f = d.frame;
  if (IsMouseInBox(d.cancel)) return kStateCancel;
  if (IsMouseInBox(d.ok)) return kStateOk;
  if (IsMouseInRect(f.left + kPanelLeft, f.top + 4, f.left + kPanelRight, f.bottom - 4)) return kStatePanel;
  for (int bit = 0; bit < kMultiHeadCount; ++bit) {
    const TCellOrigin o = MultiHeadCellOrigin(bit);
    if (IsMouseInRect(f.left + o.x, f.top + o.y, f.left + o.x + kCellSize - 1, f.top + o.y + kCellSize - 1))
      return kStateFirstHead + bit;
  }
  // The frame's top is a multiple of 16, so whole rows can be subtracted: with top 160 and the
  // mouse at y 290 this is 18 - 10 = 8, the tool row. The full width left of the panel counts,
  // caption included.
  const int row = MouseY / 16 - BaseRow(d);
  if (MouseX > f.left && MouseX < f.left + kPanelLeft) {
    if (row == kToolRow) return kStateTool;
    if (row == kLayerRow) return kStateLayer;
    if (row == kTextRow && d.withText) return kStateText;
  }
  return 0;
}

// The last field stays active instead of wrapping round to the tool; that is the layer when there
// is no text row.
int NextState(const TMultiHeadDialog& d, int state) {
  if (state == kStateTool) return kStateLayer;
  if (state == kStateLayer && d.withText) return kStateText;
  return state;
}

int PreviousState(int state) {
  if (state == kStateText) return kStateLayer;
  return kStateTool;
}

void ChooseTool(TMultiHeadDialog& d) {
  // The number is held to 0-199 after the selection, before it is drawn and used to read a tool
  // record.
  RunToolSelectionDialog(*d.tool, kHighestHeadTool, kSelectionGroup);
  *d.tool = std::clamp<int16_t>(*d.tool, 0, kHighestHeadTool);
  DrawNumberCell(d, kToolRow, *d.tool);
  DrawToolPanel(d);
}

// One edit of the active field; its exit code.
uint8_t RunActiveField(TMultiHeadDialog& d) {
  uint8_t exitCode = 0;
  const int column = ValueColumn(d);
  if (d.state == kStateTool) {
    // Kept so that the tool picture, which needs the tool record read again, is redrawn only when
    // the number has changed.
    const int16_t before = *d.tool;
    EditIntegerField(*d.tool, kHighestHeadTool, 0, kNumberCellWidth, column, BaseRow(d) + kToolRow, exitCode);
    StepFieldNumber(*d.tool, exitCode, 0, kHighestHeadTool);
    // With a redraw pending no selection is opened, since the caller is about to close this frame
    // and lay out a new one. The layer field follows the same rule.
    if (exitCode == 9 && !RedrawRequested()) {
      ChooseTool(d);
      exitCode = 0;
    }
    DrawNumberCell(d, kToolRow, *d.tool);
    if (*d.tool != before) DrawToolPanel(d);
  } else if (d.state == kStateLayer) {
    // Never below 0, because std::clamp needs an upper bound that is not under the lower one.
    const int16_t highest = int16_t(std::max<int>(0, HighestLayer));
    EditIntegerField(*d.layer, highest, 0, kNumberCellWidth, column, BaseRow(d) + kLayerRow, exitCode);
    StepFieldNumber(*d.layer, exitCode, 0, highest);
    if (exitCode == 9 && !RedrawRequested()) {
      ChooseLayerNumber(*d.layer);
      *d.layer = std::clamp<int16_t>(*d.layer, 0, highest);
      exitCode = 0;
    }
    DrawNumberCell(d, kLayerRow, *d.layer);
  } else {
    assert(d.state == kStateText && d.withText);
    // Trailing blanks are only padding and are cut for the edit, so "M3" followed by 23 blanks is
    // edited as "M3".
    std::string text = d.text->substr(0, kMultiHeadTextLength);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EditTextField(ValueColumn(d) - 16, BaseRow(d) + kTextRow, kMultiHeadTextLength, 5, text, kFieldEditText,
                  kFieldRestText, exitCode);
    // Back to the fixed 25 characters. A text that was emptied returns as 25 blanks, not as an
    // empty string.
    text.resize(kMultiHeadTextLength, ' ');
    *d.text = text;
    DrawText(d);
  }
  SetRopCopy();
  return exitCode;
}

void RunDialog(TMultiHeadDialog& d) {
  d.result = 0;
  while (d.result == 0) {
    const uint8_t exitCode = RunActiveField(d);
    DrawHeads(d);
    // Tested before the redraw, so that closing ends the dialog instead of starting another round.
    if (CloseRequested) {
      d.result = kMultiHeadCancelled;
      break;
    }
    // The result is still 0 here, which makes the loop in EditMultiHeadDrilling build the dialog
    // anew with the values edited so far.
    if (RedrawRequested()) break;  // drawn and run again by the caller
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    if (MouseButtonState & 4) {
      d.result = kMultiHeadCancelled;
      WaitForMouseRelease();
      break;
    }
    // A click takes precedence over the exit code of the edit: the continue at the end of this
    // branch skips the switch below.
    if (MouseButtonState & 2) {
      // The area is determined before the wait, so the place of the press counts and not that of
      // the release.
      const int clicked = ClickedState(d);
      WaitForMouseRelease();
      if (clicked == kStateCancel) {
        d.result = kMultiHeadCancelled;
      } else if (clicked == kStateOk) {
        d.result = kMultiHeadConfirmed;
      } else if (clicked == kStatePanel) {
        ChooseTool(d);
        d.state = kStateTool;
      } else if (clicked >= kStateFirstHead && clicked < kStateFirstHead + kMultiHeadCount) {
        *d.bits = int16_t(*d.bits ^ (1 << (clicked - kStateFirstHead)));
        // The exclusive or above flips a single bit: state 8 is bit 2, so bits 5 become 1 and a
        // second click restores 5. Both the cell and the number line have to follow.
        DrawHeads(d);
        d.state = kStateTool;
      } else if (clicked != 0) {
        // Only the tool, layer and text rows get here; a click outside every area leaves the
        // active field as it is.
        d.state = clicked;
      }
      continue;
    }
    // Codes 2 and 5 move on, 4 moves back, 3 cancels and 8 confirms. Any other code, such as the 0
    // left after a selection, edits the same field again.
    switch (exitCode) {
      case 2:
      case 5: d.state = NextState(d, d.state); break;
      case 4: d.state = PreviousState(d.state); break;
      case 3: d.result = kMultiHeadCancelled; break;
      case 8: d.result = kMultiHeadConfirmed; break;
      default: break;
    }
  }
}

}  // namespace multi_head_dialog

// --- layout and drawing ------------------------------------------------------------------

TCellOrigin MultiHeadCellOrigin(int bit) {
  assert(bit >= 0 && bit < kMultiHeadCount);
  // Bit 4 is the corner of an L: its y is 38 + 60 = 98, the height at which bits 5 to 8 continue
  // to the left, again 15 pixels apart.
  if (bit <= 4) return {374, 38 + 15 * bit};
  return {359 - 15 * (bit - 5), 98};
}

std::string FormatDrillHeadLine(int16_t headBits) {
  // Masked head bits reach 511 at most, and even the longest int16_t, "-32768", fits with its
  // terminator. Bits 5 are padded to "  5", which keeps the line's length constant.
  char number[8];
  std::snprintf(number, sizeof number, "%3d", int(headBits));
  return std::string("Drill# ") + number;
}

TPopupFrame LayOutMultiHeadDialog() {
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  // Rounded down to the cell grid that BaseColumn and BaseRow rely on: a centre at 640, 400 gives
  // 380 and 297, then 376 and 288. In a small window the corner stops at 0.
  const int left = std::max(0, cx - kMultiHeadWidth / 2) / 8 * 8;
  const int top = std::max(0, cy - kMultiHeadHeight / 2) / 16 * 16;
  TPopupFrame f{};
  f.left = int16_t(left);
  f.top = int16_t(top);
  f.right = int16_t(left + kMultiHeadWidth);
  f.bottom = int16_t(top + kMultiHeadHeight);
  f.lines = 13;
  f.grid = 1;
  return f;
}

// --- the run ------------------------------------------------------------------------------

void EditMultiHeadDrilling(const std::string& title, int16_t& headBits, int16_t& tool, uint8_t& result,
                           std::string& text, int16_t& layer) {
  using namespace multi_head_dialog;
  TMultiHeadDialog d;
  // Only the nine head bits are kept, so 1029 (1024 + 5) becomes 5. This and the two clamps change
  // the caller's variables before anything is edited.
  headBits = int16_t(headBits & ((1 << kMultiHeadCount) - 1));
  tool = std::clamp<int16_t>(tool, 0, kHighestHeadTool);
  layer = std::clamp<int16_t>(layer, 0, int16_t(std::max<int>(0, HighestLayer)));
  d.bits = &headBits;
  d.tool = &tool;
  d.layer = &layer;
  d.text = &text;
  // Decided once for the whole run, so emptying the text later does not remove its row. The cast
  // matters where char is signed, as the character 255 would otherwise compare as -1.
  d.withText = !text.empty() && uint8_t(text[0]) != 255;
  if (d.withText) text.resize(kMultiHeadTextLength, ' ');
  if (CursorShown) EraseMouseCursor();
  // One round per layout: the frame is placed again from the current window centre, and each
  // opened frame is closed before the next one replaces it. Editing restarts at the tool field.
  do {
    RedrawState = 0;
    d.frame = LayOutMultiHeadDialog();
    OpenPopupFrame(d.frame);
    DrawDialog(d, title);
    d.state = kStateTool;
    RunDialog(d);
    ClosePopupFrame(d.frame);
  } while (d.result == 0);
  result = d.result;
  WaitForMouseRelease();
}

// --- the menu entry ---------------------------------------------------------------------

void SetUpMultiHeadDrilling() {
  using namespace multi_head_dialog;
  TMachiningValues v;
  ReadMachiningValues(v);
  // The dialog changes its arguments even when cancelled, so it works on copies and the record
  // stays untouched until confirmation.
  int16_t bits = v.headBits, tool = v.tool, layer = v.layer;
  // A first character of 255 switches the text row off, leaving only heads, tool and layer to
  // edit.
  std::string text(1, char(255));
  uint8_t result = 0;
  EditMultiHeadDrilling(GetMessageLine(kMenuCaption), bits, tool, result, text, layer);
  if (result != kMultiHeadConfirmed) return;
  // Only these three values are replaced in the record read above; its other values are written
  // back as they were read.
  v.headBits = bits;
  v.tool = tool;
  v.layer = layer;
  WriteMachiningValues(v);
}

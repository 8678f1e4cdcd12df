// The step-value panel.
#include "relief/core/step_value_panel.h"

#include <algorithm>
#include <cassert>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/cursor_tracking.h"

namespace {

// Lays out, draws and runs a small popup of numbers that are stepped with the mouse while the
// caller redraws a preview. Layout comes first, because it fills the spin records from which
// drawing and event handling take their boxes. The run loop then gives one row at a time its
// events and copies a finished change from the spin record into the row's value. It returns after
// a change as well as at the end, so the caller tells the two apart by the end code.
constexpr int kRowWidth = 164;     // minus button to plus button
constexpr int kRowReserve = 168;   // room a row keeps from the window's right edge
constexpr int kRowPitch = 48;      // three text lines per row
constexpr int kPanelHead = 32;     // title strip and margin

// With MaxX 1023 the limit is 1024 - 168 = 856, so column 110 starts at 856 instead of 880.
int RowLeft(int column) { return std::min(8 * column, MaxX + 1 - kRowReserve); }

bool MouseIn(const TBox& box) {
  return box.flag == 1 && MouseX >= box.x1 && MouseX <= box.x2 && MouseY >= box.y1 && MouseY <= box.y2;
}

// The row whose controls the mouse is over, else the given one: a click
// goes to the row it was made on.
size_t RowUnderMouse(std::span<TStepValueRow> rows, size_t current) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const TSpinValue& s = rows[i].spin;
    if (MouseIn(s.boxes[kSpinMinus]) || MouseIn(s.boxes[kSpinPlus]) || MouseIn(s.boxes[kSpinField])) return i;
  }
  return current;
}

}  // namespace

void OpenStepValueFrame(TPopupFrame& panel, const std::string& title) {
  // The cursor is taken off before the popup saves the screen, or its image would come back when
  // the frame closes.
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(panel);
  DrawShadedDialogPanel(panel.left, panel.top, panel.right, title, panel.bottom);
}

void OpenStepValuePanel(int leftColumn, int rightColumn, int topRow, std::span<TStepValueRow> rows,
                        TPopupFrame& panel, const std::string& title) {
  ShowArrowCursor();
  const int n = int(rows.size());
  panel = TPopupFrame{};
  panel.left = int16_t(8 * leftColumn);
  // The plus buttons stay inside the panel (and so inside the saved screen).
  panel.right = int16_t(std::max(8 * rightColumn + 168, RowLeft(rightColumn + 1) + kRowWidth));
  panel.top = int16_t(16 * topRow);
  panel.bottom = int16_t(panel.top + kRowPitch * n + kPanelHead);
  // Three rows make the panel 3 * 48 + 32 = 176 pixels high, which gives 176 / 16 + 1 = 12 lines.
  panel.lines = int16_t((panel.bottom - panel.top) / 16 + 1);
  OpenStepValueFrame(panel, title);
  for (int k = 0; k < n; ++k) LayoutStepValueRow(rows[size_t(k)], rightColumn + 1, topRow + 3 * k, panel);
  ClosePopupFrame(panel);
}

void LayoutStepValueRow(TStepValueRow& row, int column, int textRow, const TPopupFrame& panel) {
  TSpinValue& s = row.spin;
  ResetSpinRunState(s);
  s.editFlag = 0;
  s.decimals = row.decimals;
  // The lower limit must not exceed the upper one. A value outside the limits is clamped only in
  // the spin record, so the difference from row.value counts as a change when the panel runs.
  s.value = std::clamp(row.value, row.lowerLimit, row.upperLimit);
  s.min = row.lowerLimit;
  s.max = row.upperLimit;
  s.step = row.step;
  s.valueRow = int16_t(textRow + 3);  // ceil((16 textRow + 33) / 16)
  const int a = RowLeft(column);
  PlaceSpinValueControls(s, a, a + kRowWidth + 4);
  // Each row carries the same two button boxes, so a click on OK or cancel is seen whichever row
  // is current.
  s.boxes[kSpinCancel] = TBox{1, int16_t(panel.right - 26), int16_t(panel.top + 4), int16_t(panel.right - 4),
                              int16_t(panel.top + 26)};
  s.boxes[kSpinOk] = TBox{1, int16_t(panel.right - 48), int16_t(panel.top + 4), int16_t(panel.right - 26),
                          int16_t(panel.top + 26)};
  DrawSpinValueControlBoxes(s);
}

void DrawStepValueRow(const TSpinValue& spin, const std::string& caption) {
  DrawSpinValueControlBoxes(spin);
  SetPenColor(274);
  DrawTextInSetFont(spin.boxes[kSpinMinus].x1, 16 * spin.valueRow - 14, caption.substr(0, kStepValueCaptionMax));
  SetRopCopy();
}

void DrawStepValuePanel(std::span<TStepValueRow> rows, TPopupFrame& panel, const std::string& title) {
  assert(!rows.empty());
  OpenStepValueFrame(panel, title);
  for (const TStepValueRow& row : rows) DrawStepValueRow(row.spin, row.caption);
  const TSpinValue& first = rows[0].spin;
  // The buttons are placed with copies, so the boxes in the row's record stay as they were laid
  // out.
  TBox cancel = first.boxes[kSpinCancel], ok = first.boxes[kSpinOk];
  PlaceCancelButton(cancel.x1, cancel.y1, cancel);
  PlaceOkButton(ok.x1, ok.y1, ok);
}

void RunStepValuePanel(std::span<TStepValueRow> rows, uint8_t& endCode) {
  assert(!rows.empty());
  endCode = kStepValueRunning;
  bool changed = false;
  size_t i = 0;
  for (;;) {
    PumpWindowMessages();
    i = RowUnderMouse(rows, i);
    TStepValueRow& row = rows[i];
    HandleSpinValueEvent(row.spin);
    // While a field is being edited its value is not taken over; editFlag 0 marks it as finished.
    if (row.spin.editFlag == 0 && row.spin.value != row.value) {
      row.value = row.spin.value;
      // A change goes before an exit code of the same pass: the code is cleared and the caller
      // gets kStepValueRunning to redraw first.
      row.spin.exitCode = 0;
      changed = true;
    }
    if (row.spin.exitCode != 0) {
      // An editor exit code other than OK counts as a cancel.
      endCode = row.spin.exitCode == kStepValueOk ? kStepValueOk : kStepValueCancel;
      return;
    }
    if (changed) return;
    // With the mouse over no row the turn passes on, with three rows 0, 1, 2, 0, so each row gets
    // its events.
    i = (i + 1) % rows.size();
  }
}

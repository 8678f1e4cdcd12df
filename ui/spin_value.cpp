// The spin-value popup and its prompt-strip variant.
#include "ui/spin_value.h"

#include <algorithm>
#include <cmath>

#include "ui/buttons_controls.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/geometry_tolerances.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

constexpr uint16_t kRepeatFast = 5;    // hundredths between steps while held
constexpr uint16_t kRepeatFirst = 40;  // hundredths after the first step
// A wheel message counts movement in units of this size, so one click of the wheel gives a delta
// of plus or minus 120.
constexpr int kWheelNotch = 120;
constexpr uint8_t kF1Key = 59;

// Keeps just the place within the second, 0 to 99, which is also the range RepeatDue brings the
// stamp into before it tests it.
uint16_t NowHundredths() {
  uint16_t now = 0;
  GetTimeHundredths(now);
  return uint16_t(now % 100);
}

// The stamp test of the line editor on the record's 16-bit stamp.
bool RepeatDue(TSpinValue& spin) {
  // The timer test works on an 8-bit stamp, while the record holds 16 bits; what the test leaves
  // in the local goes back into the record, so a stamp restarted there counts for the next call.
  uint8_t stamp = uint8_t(spin.repeatStamp % 100);
  const bool due = CheckTimerElapsed(stamp, spin.repeatDelay);
  spin.repeatStamp = stamp;
  return due;
}

// A value that is not finite, plus infinity included, becomes the minimum. The lower limit is
// tested last and so wins should the limits ever cross. With limits 0 and 10, 12.5 gives 10 and a
// NaN gives 0.
float ClampSpin(const TSpinValue& spin, float v) {
  if (!std::isfinite(v)) v = spin.min;
  if (v > spin.max) v = spin.max;
  if (v < spin.min) v = spin.min;
  return v;
}

// One step up or down; held at the limit, with the signal when asked.
void StepSpinValue(TSpinValue& spin, uint8_t direction, bool signal) {
  const float next = direction == kSpinStepUp ? spin.value + spin.step : spin.value - spin.step;
  // Steps of 0.1 in a float do not land exactly on a limit: one within a
  // float's step of it is the limit, without the signal.
  if (!std::isfinite(next) || IsAboveLimit(next, spin.max) || IsBelowLimit(next, spin.min)) {
    spin.value = ClampSpin(spin, next);
    if (signal) BeepSignal();
  } else {
    // Still clamped, because a result that overshoots by less than the tolerance passes the test
    // above: 10.000001 with a maximum of 10 is stored as 10.
    spin.value = ClampSpin(spin, next);
  }
  // Compared before lastStep is overwritten: the first step in a direction sets the long pause,
  // the following ones the short one, and a change of direction brings the long pause back.
  spin.repeatDelay = spin.lastStep == direction ? kRepeatFast : kRepeatFirst;
  spin.lastStep = direction;
}

// The edges count as inside. A box zeroed by ResetSpinRunState has flag 0 and cannot be hit, so
// the variants that place no OK or cancel button can share the same click tests.
bool IsInBox(const TBox& box) {
  return box.flag == 1 && MouseX >= box.x1 && MouseX <= box.x2 && MouseY >= box.y1 && MouseY <= box.y2;
}

void OutlineBox(const TBox& box) {
  SetPenColor(8);
  DrawFrameRect(box.x1, box.y1, box.x2, box.y2);
  SetRopCopy();
}

// Flag 1 is what makes the box clickable in IsInBox; the coordinates are narrowed to 16 bits.
void SetBox(TBox& box, int x1, int y1, int x2, int y2) {
  box = TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

// The minus and plus buttons and the white value field of the popup between x1 and x2.
void DrawPopupControls(TSpinValue& spin, int x1, int x2) {
  PlaceSpinValueControls(spin, x1, x2);
  DrawSpinValueControlBoxes(spin);
}

std::string SpinValueText(const TSpinValue& spin) {
  std::string text = FormatRealText(8, spin.decimals, spin.value);
  if (text.size() > 8) text.resize(8);
  return text;
}

// The value box of the prompt-strip variant.
void DrawPromptValueBox(const TSpinValue& spin) {
  const int c = spin.valueColumn, d = MenuBarHeight;
  if (CursorShown) EraseMouseCursor();
  SetFillBrush(0, 7);
  // Fills just the inside of the outline that ShowSpinPromptLine drew. With column 60 that is x
  // 513 to 575, between the minus button ending at 512 and the plus button starting at 576, so
  // redrawing the value leaves buttons and outline alone.
  FillScreenRect(8 * c + 33, d - 24, 8 * c + 95, d - 2);
  SetPenColor(274);
  DrawScreenText(8 * c + 35, d - 18, SpinValueText(spin));
  SetRopCopy();
}

}  // namespace

// --- the popup --------------------------------------------------------------------------------

void ResetSpinRunState(TSpinValue& spin) {
  spin.text.clear();
  spin.lastStep = kSpinNoStep;
  spin.repeatDelay = kRepeatFast;
  spin.repeatStamp = NowHundredths();
  spin.exitCode = 0;
  // Cleared boxes are dead to clicks, so the reset has to come before the controls are placed; a
  // reset afterwards would switch the buttons off.
  for (TBox& box : spin.boxes) box = TBox{};
}

// valueRow must be set beforehand, as the heights follow from it: row 12 gives y 188 to 212. The
// value's column is rounded down to a whole cell, so x1 = 100 gives 132 / 8 + 2 = 18.
void PlaceSpinValueControls(TSpinValue& spin, int x1, int x2) {
  const int y1 = 16 * spin.valueRow - 4, y2 = 16 * spin.valueRow + 20;
  SetBox(spin.boxes[kSpinMinus], x1 + 4, y1, x1 + 32, y2);
  SetBox(spin.boxes[kSpinPlus], x2 - 32, y1, x2 - 4, y2);
  SetBox(spin.boxes[kSpinField], x1 + 33, y1, x2 - 33, y2);
  spin.valueColumn = int16_t((x1 + 32) / 8 + 2);
}

void DrawSpinValueControlBoxes(const TSpinValue& spin) {
  if (CursorShown) EraseMouseCursor();
  DrawIconButton(" ", "StepMinus", spin.boxes[kSpinMinus], 0, 274, 260);
  DrawIconButton(" ", "StepPlus", spin.boxes[kSpinPlus], 0, 274, 260);
  const TBox& field = spin.boxes[kSpinField];
  // The white fill comes before the outlines and the value, which it would otherwise cover.
  FillColorRect(field.x1, field.y1, field.x2, field.y2, GetColorRef(261));
  for (int i : {int(kSpinMinus), int(kSpinPlus), int(kSpinField)}) OutlineBox(spin.boxes[i]);
  DrawSpinValueField(spin);
}

void DrawSpinValueField(const TSpinValue& spin) {
  if (CursorShown) EraseMouseCursor();
  DrawCellButton(spin.valueColumn, spin.valueRow, SpinValueText(spin), false, 274, 261);
  SetRopCopy();
}

void OpenSpinValuePopup(TSpinValue& spin, const std::string& caption, int column, int row, bool menuAligned) {
  const bool bare = !caption.empty() && caption[0] == '|';
  const int areaHeight = DrawingArea.y2;
  // Five rows and 4 pixels must fit below the top of the popup. In an area 600 high, row 40 would
  // need 724, so it becomes 596 / 16 - 5 = 32, which needs 596.
  if ((row + 5) * 16 + 4 > areaHeight) row = (areaHeight - 4) / 16 - 5;
  if (row < 0) row = 0;
  // The scroll bar is centred to leave room for movement both ways. The stamp is taken afterwards,
  // so that HandleSpinValueEvent does not read the centring itself as steps.
  SetVerticalScrollPos(ScrollRange / 2);
  spin.scrollStamp = ScrollPosition;

  // Keeps the panel of 164 pixels inside the window: with MaxX 1023 the left edge is at most 857
  // and the right edge 1021.
  const int x1 = std::min(8 * column, MaxX - 166);
  const int x2 = x1 + 164;
  int y1 = 16 * row + 1;
  if (menuAligned) y1 = bare ? SideMenuTextArea.y1 + 17 * (row + 2) + 1 : SideMenuTextArea.y1 + 16 * (row + 2) + 4;
  // The value sits on a whole text row and the lower edge follows from it. A top of 161 gives row
  // 206 / 16 = 12, a field from 188 to 212 and a bottom of 220.
  spin.valueRow = int16_t((y1 + 30 + 15) / 16);
  const int y2 = 16 * spin.valueRow + 28;

  spin.frame = TPopupFrame{};
  spin.frame.left = int16_t(x1);
  spin.frame.top = int16_t(y1);
  spin.frame.right = int16_t(x2);
  spin.frame.bottom = int16_t(y2);
  spin.frame.lines = int16_t(LinesForHeight(y2 - y1 + 2));
  if (CursorShown) EraseMouseCursor();
  // The frame needs its final bounds by now, and the screen has to be saved before the panel is
  // drawn over it.
  OpenPopupFrame(spin.frame);
  DrawDialogPanel(x1, y1, x2, 2, caption.empty() ? std::string(" ") : caption, y2);
  if (!bare) {
    PlaceCancelButton(x2 - 26, y1 + 4, spin.boxes[kSpinCancel]);
    PlaceOkButton(x2 - 48, y1 + 4, spin.boxes[kSpinOk]);
  }
  DrawPopupControls(spin, x1, x2);
  // The popup starts with its value open for typing; HandleSpinValueEvent runs the text edit while
  // this is set.
  spin.editFlag = 1;
}

void ShowSpinValuePopup(int column, int row, const std::string& caption, TSpinValue& spin) {
  ResetSpinRunState(spin);
  OpenSpinValuePopup(spin, caption, column, row, true);
}

void DrawSpinValueControls(int column, int row, const std::string& caption, TSpinValue& spin) {
  ResetSpinRunState(spin);
  const int x1 = std::min(8 * column, MaxX - 166);
  // Set before the controls are placed, since their y positions are worked out from it.
  spin.valueRow = int16_t(row);
  if (!caption.empty()) {
    SetPenColor(274);
    DrawScreenText(x1 + 4, 16 * row - 20, caption);
    SetRopCopy();
  }
  DrawPopupControls(spin, x1, x1 + 164);
  spin.editFlag = 1;
}

// Scroll bar and wheel are applied first, then the text edit if it is open, then the cursor is
// polled and the click is matched to a box. The caller repeats the call until exitCode is not 0.
void HandleSpinValueEvent(TSpinValue& spin) {
  spin.exitCode = 0;
  // The scroll position (scroll bar) and the wheel move the value.
  int notches = 0;
  if (ScrollPosition != spin.scrollStamp) {
    // A falling scroll position raises the value: from 100 to 97 gives three steps up.
    notches = spin.scrollStamp - ScrollPosition;
    spin.scrollStamp = ScrollPosition;
  }
  if (WheelDelta != 0) {
    // A movement smaller than one notch still counts as one step: 240 gives 2, 60 gives 1 and -30
    // gives -1.
    notches += WheelDelta / kWheelNotch != 0 ? WheelDelta / kWheelNotch : (WheelDelta > 0 ? 1 : -1);
    WheelDelta = 0;
  }
  if (notches != 0) {
    // The notches are applied as one jump and held at the limits, without the signal that the
    // buttons give.
    spin.value = ClampSpin(spin, spin.value + float(notches) * spin.step);
    DrawSpinValueField(spin);
  }

  // A left click that ended the text edit (on a button, say) is taken even
  // when the button is up again by the time the cursor is polled.
  bool clickEndedEdit = false;
  int16_t clickX = 0, clickY = 0;
  if (spin.editFlag) {
    uint8_t code = 0;
    EditRealField(spin.value, spin.valueColumn, spin.valueRow, spin.max, spin.min, spin.decimals, code);
    spin.exitCode = code;
    clickEndedEdit = code == 2 && MouseButtonState == 2;
    clickX = MouseX;
    clickY = MouseY;
  }

  const TErrorCode errorBefore = ErrorCode;  // Esc in the cursor poll counts as an abort there
  // Cleared so that a 4 found after the poll can only come from this poll, not from an earlier
  // key.
  ButtonResult = 0;
  PollMouseCursor();
  const bool escape = ButtonResult == 4;
  ErrorCode = errorBefore;
  if (clickEndedEdit && MouseButtonState != 2) {
    MouseX = clickX;
    MouseY = clickY;
    MouseButtonState = 2;
  }
  const bool leftClick = MouseButtonState == 2;
  // While typing goes on, the editor's own exit code stands and decides whether the run ends. Just
  // a left click outside the field goes further; it closes the edit, and the box it hit sets the
  // outcome.
  if (spin.editFlag && !(leftClick && !IsInBox(spin.boxes[kSpinField]))) return;

  spin.editFlag = 0;
  spin.exitCode = 0;
  if (leftClick && IsInBox(spin.boxes[kSpinCancel])) {
    spin.exitCode = 3;
    // The click is turned into a right-button state, which stands for cancel further down as well,
    // so a caller looking at the button afterwards sees the same answer as in exitCode.
    MouseButtonState = 4;
  } else if (leftClick && IsInBox(spin.boxes[kSpinOk])) {
    spin.exitCode = 2;
    MouseButtonState = 2;
  } else if (leftClick && (IsInBox(spin.boxes[kSpinMinus]) || IsInBox(spin.boxes[kSpinPlus]))) {
    // Polled without waiting: the repeat runs on while the button is held still.
    if (RepeatDue(spin)) {
      StepSpinValue(spin, IsInBox(spin.boxes[kSpinPlus]) ? kSpinStepUp : kSpinStepDown, true);
      DrawSpinValueField(spin);
    }
  } else if (leftClick && IsInBox(spin.boxes[kSpinField])) {
    uint8_t code = 0;
    EditRealFieldClamped(spin.value, spin.valueColumn, spin.valueRow, spin.max, spin.min, spin.decimals, code);
    if (code == 8) spin.exitCode = 2;
  } else {
    if (CursorKeyCode == kF1Key && ExtendedKeyFlag) spin.exitCode = 2;
    else if (RedrawRequested() || CloseRequested || escape || MouseButtonState == 4) spin.exitCode = 3;
    // No button is held, so the repeat starts over: the next press steps after the short delay and
    // then gets the long first pause again.
    spin.lastStep = kSpinNoStep;
    spin.repeatDelay = kRepeatFast;
    // The one place that waits. Waiting in the button branch would stop the repeat while the mouse
    // is held still.
    if (spin.exitCode == 0) WaitForWindowMessage();
  }
}

void RunSpinValuePopup(const std::string& caption, int column, int row, bool menuAligned, float& value, float min,
                       float max, float step, int decimals, uint8_t& exitCode) {
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  ShowArrowCursor();
  TSpinValue spin;
  spin.decimals = uint8_t(std::clamp(decimals, 0, 8));
  // A start value that is not finite is replaced by the minimum, which is then also what a cancel
  // gives back.
  spin.value = std::isfinite(value) ? value : min;
  spin.min = min;
  spin.max = max;
  spin.step = step;
  // The callback writes each change straight into the caller's variable; the assignment of the
  // result then puts the opening value back on a cancel.
  value = RunLiveSpinValuePopup(spin, caption, column, row, menuAligned, [&](float v) { value = v; });
  exitCode = spin.exitCode;
}

float RunLiveSpinValuePopup(TSpinValue& spin, const std::string& caption, int column, int row, bool menuAligned,
                            const std::function<void(float)>& changed) {
  ResetSpinRunState(spin);
  OpenSpinValuePopup(spin, caption, column, row, menuAligned);
  // Without this, the click that opened the popup could still be down and hit one of its buttons.
  WaitForMouseRelease();
  ClearKeyBuffer();
  const float entered = spin.value;
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    if (spin.value != shown) {
      shown = spin.value;
      changed(shown);
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  // The callback is not called for a cancel, so a caller with a live preview has to apply the
  // returned value itself.
  return spin.exitCode == 3 ? entered : spin.value;
}

void AskSpinValue(const std::string& caption, int row, float& value, float min, float max, float step,
                  uint8_t& exitCode) {
  // The column lies at the window's right edge on purpose; OpenSpinValuePopup moves the panel left
  // until it fits.
  RunSpinValuePopup(caption, MaxX / 8, row, true, value, min, max, step, 3, exitCode);
}

void AskSpinInteger(const std::string& caption, int row, int32_t& value, int32_t min, int32_t max, int32_t step,
                    uint8_t& exitCode) {
  float v = float(value);
  RunSpinValuePopup(caption, MaxX / 8, row, true, v, float(min), float(max), float(step), 0, exitCode);
  // Rounded and limited in double, which holds each 32-bit integer exactly, where a float limit
  // could be rounded past the range. std::clamp needs min not above max.
  value = int32_t(std::clamp<double>(std::nearbyint(v), min, max));
}

// --- the prompt-strip variant ------------------------------------------------------------------

void ShowSpinPromptLine(const std::string& prompt, TSpinValue& spin) {
  const int d = MenuBarHeight;
  ShowInputPrompt(prompt);
  // Places the controls at the right end: with DrawingArea.x2 = 1000 the column is 109 and the
  // plus button ends at 8 * 109 + 124 = 996.
  int c = DrawingArea.x2 / 8 - 16;
  if (c < PromptInputColumn + 9) {
    // At least 9 columns are kept for typing if the window allows it. With input column 40 the
    // controls start at column 49 and end at 516, which fits from MaxX 520 on; a narrower window
    // puts them at its right end instead.
    c = MaxX < 8 * PromptInputColumn + 200 ? MaxX / 8 - 16 : PromptInputColumn + 9;
    FillColorRect(8 * PromptInputColumn, 25, 8 * c + 3, d - 1, GetColorRef(261));
  }
  ResetSpinRunState(spin);
  spin.valueColumn = int16_t(c);
  SetBox(spin.boxes[kSpinPromptMinus], 8 * c + 4, d - 25, 8 * c + 32, d - 1);
  SetBox(spin.boxes[kSpinPromptPlus], 8 * c + 96, d - 25, 8 * c + 124, d - 1);
  if (CursorShown) EraseMouseCursor();
  DrawIconButton(" ", "StepMinus", spin.boxes[kSpinPromptMinus], 0, 274, 260);
  DrawIconButton(" ", "StepPlus", spin.boxes[kSpinPromptPlus], 0, 274, 260);
  OutlineBox(spin.boxes[kSpinPromptMinus]);
  OutlineBox(spin.boxes[kSpinPromptPlus]);
  OutlineBox(TBox{1, int16_t(8 * c + 32), int16_t(d - 25), int16_t(8 * c + 96), int16_t(d - 1)});
  DrawPromptValueBox(spin);
  // The typed line may use the columns up to the controls, and at least one even where they
  // overlap its start.
  PromptWidth = int16_t(std::max(1, c - PromptInputColumn));
  PromptPosition = 1;
  PromptCaretShown = 0;
}

void EditSpinPromptValue(TSpinValue& spin) {
  if (spin.text.size() > 39) spin.text.resize(39);
  // Taken before the edit, so the call in which the first character arrives is still handled as
  // having no text.
  const bool typed = !spin.text.empty();
  EditPromptLine(spin.text);
  if (spin.text.size() > 39) spin.text.resize(39);
  if (typed) {
    // A button ends the typed line: left accepts, any other cancels.
    if (ButtonResult != 0 && ButtonResult != 2) ButtonResult = 4;
    return;
  }
  if (ButtonResult == 2 && MouseButtonState == 2 &&
      (IsInBox(spin.boxes[kSpinPromptMinus]) || IsInBox(spin.boxes[kSpinPromptPlus]))) {
    if (RepeatDue(spin)) {
      StepSpinValue(spin, IsInBox(spin.boxes[kSpinPromptPlus]) ? kSpinStepUp : kSpinStepDown, false);
      DrawPromptValueBox(spin);
    }
    ButtonResult = 0;  // a step does not end the prompt
    return;
  }
  // Releasing the button makes the next press a first step again, with the long pause after it.
  if (MouseButtonState == 0) {
    spin.lastStep = kSpinNoStep;
    spin.repeatDelay = kRepeatFast;
  }
}

// The jog window. Sections: layout, drawing, moving the machine, the
// buttons, the mode functions, the main loop.
//
// Layout (window pixels; x1, y1 the window's top left corner):
//   text column C = x1 div 8 + 2, text row base R = y1 div 16 + 1;
//   row R + 1 the axis text, rows R + 2 .. R + 5 the targets X, Y, Z, A;
//   button origin px = x1 + 4, py = (y1 div 16) x 16 + 116;
//   XY panel (px, py)-(px + 160, py + 166), Z/A panel 168 pixels to the right,
//   each with its step row (buttons 1-3, 13-15) and a 3 x 3 grid of 52 x 46;
//   take-over buttons 23-26 beside the target rows; the bottom row (21 "Esc",
//   22 "OK", 27 the mode function) from py + 173 to py + 219.
#include "machine/jog_window.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "machine/jog_steps.h"
#include "machine/machine_driver.h"
#include "machine/nc_numbers.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// --- layout --------------------------------------------------------------------------------

constexpr int kWindowWidth = 336;
// 22 text lines less 5: the bottom button row ends 331 pixels below the
// window's top, so the window and the screen it saves hold it whole.
constexpr int kWindowLines = 22;
constexpr int kWindowHeight = 16 * kWindowLines - 5;
constexpr int kSmallScreenHeight = 550;  // at most this: the window starts at y 4, else 52
constexpr int kPanelOffset = 168;        // Z/A panel right of the XY panel
constexpr int kGridColumn = 52, kGridRow = 46;

constexpr int kButtonCount = 27;
constexpr int kEscButton = 21, kOkButton = 22, kModeButton = 27;
constexpr int kTakeXButton = 23;  // 23..26 take X, Y, Z, A

constexpr uint8_t kJogStartStepIndex = 7;  // 2 mm
constexpr uint8_t kTopStepIndex = 13;   // 200 mm: the largest step and the bars' maximum

constexpr int kFaceColour = 260, kJogTextColour = 274, kActiveFrameColour = 12;
constexpr int kValueBoxColour = 261;
constexpr int kWarningColour = 12, kWarningBoxColour = 261;
constexpr uint8_t kArrowCursor = 4, kManualCursor = 255;

constexpr uint32_t kFirstRepeatMs = 800;  // a held button: one step, this pause,
constexpr uint32_t kNextRepeatMs = 50;    // then a step every this
constexpr int16_t kShortestRepeatInterval = 100;  // of the repeated send (settings range 100..2000)

enum TAxis { kX = 0, kY = 1, kZ = 2, kA = 3 };
constexpr int kAxes = 4;
const char* const kAxisLabels[kAxes] = {"X =    0000.000", "Y =    0000.000", "Z =    0000.000", "A =    0000.000"};

// A jog button: which axes it moves and in which direction (-1, 0, +1).
struct TJogMove {
  int button;
  int8_t direction[kAxes];
};
const TJogMove kJogMoves[] = {
    {4, {-1, 1, 0, 0}},  {5, {0, 1, 0, 0}},   {6, {1, 1, 0, 0}},   {7, {-1, 0, 0, 0}},
    {9, {1, 0, 0, 0}},   {10, {-1, -1, 0, 0}}, {11, {0, -1, 0, 0}}, {12, {1, -1, 0, 0}},
    {16, {0, 0, -1, 0}}, {17, {0, 0, 0, -1}}, {19, {0, 0, 0, 1}},  {20, {0, 0, 1, 0}},
};

// Buttons of one panel: number (XY; the Z/A twin is number + 12 where it
// exists), grid cell (0 = the step row), caption.
struct TPanelButton {
  int button;
  int column, row;
  char caption[4];
};
const TPanelButton kXyButtons[] = {
    {4, 1, 1, {16, 0}}, {5, 2, 1, {8, 0}},  {6, 3, 1, {9, 0}},  {7, 1, 2, {4, 0}}, {8, 2, 2, "X/Y"},
    {9, 3, 2, {6, 0}},  {10, 1, 3, {1, 0}}, {11, 2, 3, {2, 0}}, {12, 3, 3, {3, 0}},
};
const TPanelButton kZaButtons[] = {
    {16, 2, 1, {8, 0}}, {17, 1, 2, {4, 0}}, {18, 2, 2, "A/Z"}, {19, 3, 2, {6, 0}}, {20, 2, 3, {2, 0}},
};

// Keys: the button of the XY panel and of the Z/A panel (0 none).
struct TJogKey {
  uint8_t character, scanCode;  // scan code 0: the character only
  int xyButton, zaButton;
};
const TJogKey kJogKeys[] = {
    {'+', 0, 3, 15},   {'-', 0, 1, 13},   {'7', 71, 4, 0},  {'8', 72, 5, 16}, {'9', 73, 6, 0},
    {'4', 75, 7, 17},  {'6', 77, 9, 19},  {'1', 79, 10, 0}, {'2', 80, 11, 20}, {'3', 81, 12, 0},
};

struct TJogButton {
  std::string caption;
  TBox box{};
};

struct TJogWindow {
  TMachineRecord* machine = nullptr;
  uint8_t axisFlags = 0;
  uint8_t function = 0;  // mode bits 0-1 after the reduction
  bool keepZ = false;
  float passed[kAxes]{};
  float target[kAxes]{};
  float taken[kAxes]{};
  uint8_t stepIndex[2] = {kJogStartStepIndex, kJogStartStepIndex};  // XY, Z/A
  bool xyActive = true;
  bool readBack = false;
  uint16_t misses = 0;
  uint8_t result = 0;  // 0 running, 2 OK, 3 cancelled
  bool firstPress = true;
  uint32_t lastSendTick = 0;
  TJogButton buttons[kButtonCount + 1];  // 1..27
  TPopupFrame frame{};
  std::string caption, axisText;
  int column = 0, row = 0, px = 0, py = 0;
};

bool HasZOrA(const TJogWindow& w) { return (w.axisFlags & (kJogAxisZ | kJogAxisA)) != 0; }

TBox MakeBox(int x1, int y1, int x2, int y2) {
  return TBox{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

void LayOutPanel(TJogWindow& w, int x0, int firstButton, const TPanelButton* grid, size_t n) {
  const int y0 = w.py + 2;
  w.buttons[firstButton] = {"<-", MakeBox(x0, y0, x0 + 40, y0 + 25)};
  w.buttons[firstButton + 1] = {" ", MakeBox(x0 + 40, y0, x0 + 115, y0 + 25)};
  w.buttons[firstButton + 2] = {"+>", MakeBox(x0 + 115, y0, x0 + 156, y0 + 25)};
  for (size_t i = 0; i < n; ++i) {
    assert(grid[i].button > firstButton + 2 && grid[i].button <= kButtonCount);
    const int x = x0 + kGridColumn * (grid[i].column - 1), y = y0 + 25 + kGridRow * (grid[i].row - 1);
    w.buttons[grid[i].button] = {grid[i].caption, MakeBox(x, y, x + kGridColumn, y + kGridRow)};
  }
}

void LayOutWindow(TJogWindow& w) {
  const int width = MaxX + 1, height = MaxY + 1;
  const int x1 = width - kWindowWidth, y1 = height <= kSmallScreenHeight ? 4 : 52;
  w.frame.left = int16_t(x1);
  w.frame.right = int16_t(width - 1);  // the screen's last column
  w.frame.top = int16_t(y1);
  w.frame.bottom = int16_t(y1 + kWindowHeight);
  w.frame.lines = kWindowLines;
  w.column = x1 / 8 + 2;
  w.row = y1 / 16 + 1;
  w.px = x1 + 4;
  w.py = (y1 / 16) * 16 + 116;

  LayOutPanel(w, w.px + 2, 1, kXyButtons, std::size(kXyButtons));
  LayOutPanel(w, w.px + kPanelOffset + 2, 13, kZaButtons, std::size(kZaButtons));
  for (int i = 0; i < kAxes; ++i) {
    const int y = (w.row + 2 + i) * 16;
    w.buttons[kTakeXButton + i] = {std::string(kAxisLabels[i], 4), MakeBox(w.px + 170, y, w.px + 326, y + 15)};
  }
  const int top = w.py + 173, bottom = w.py + 219;
  if (w.function == kJogModeNone) {
    w.buttons[kEscButton] = {"Esc", MakeBox(w.px + 2, top, w.px + 158, bottom)};
    w.buttons[kOkButton] = {"OK", MakeBox(w.px + 170, top, w.px + 326, bottom)};
    w.buttons[kModeButton] = {"", TBox{0, -1, -1, -1, -1}};
  } else {
    const int16_t message = w.function == kJogModeReadBack ? 1519 : 1520;
    w.buttons[kModeButton] = {GetMessageText(message, 12), MakeBox(w.px + 2, top, w.px + 106, bottom)};
    w.buttons[kEscButton] = {"Esc", MakeBox(w.px + 114, top, w.px + 218, bottom)};
    w.buttons[kOkButton] = {"OK", MakeBox(w.px + 226, top, w.px + 330, bottom)};
  }
}

// --- drawing -------------------------------------------------------------------------------

std::string ValueText(float v) { return FormatFixedText(v, 8, 3); }

void DrawButton(const TJogWindow& w, int b, bool pressed) {
  assert(b >= 1 && b <= kButtonCount);
  const TJogButton& button = w.buttons[b];
  if (button.box.flag == 0) return;
  if (CursorShown) EraseMouseCursor();
  DrawCaptionButton(button.caption, button.box, kFaceColour, pressed ? 1 : 0, kJogTextColour);
}

void DrawStepBar(const TJogWindow& w, bool xy) {
  if (CursorShown) EraseMouseCursor();
  DrawJogStepBar(w.buttons[xy ? 2 : 14].box, GetJogStepSize(kTopStepIndex), GetJogStepSize(w.stepIndex[xy ? 0 : 1]));
}

void DrawTarget(const TJogWindow& w, int axis) {
  if (CursorShown) EraseMouseCursor();
  DrawCellButton(w.column + 7, w.row + 2 + axis, ValueText(w.target[axis]), false, kJogTextColour, kValueBoxColour);
}

void DrawPanelFrames(const TJogWindow& w) {
  if (CursorShown) EraseMouseCursor();
  for (int panel = 0; panel < 2; ++panel) {
    const int x = w.px + panel * kPanelOffset;
    const bool active = (panel == 0) == w.xyActive;
    SetPenColor(active ? kActiveFrameColour : kFaceColour);
    DrawFrameRect(x, w.py, x + 160, w.py + 166);
    DrawFrameRect(x + 2, w.py + 2, x + 158, w.py + 164);
  }
  SetRopCopy();
}

void SetActivePanel(TJogWindow& w, bool xy) {
  if (!xy && !HasZOrA(w)) return;
  if (w.xyActive == xy) return;
  w.xyActive = xy;
  DrawPanelFrames(w);
}

void DrawWindow(const TJogWindow& w) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(w.frame.left, w.frame.top, w.frame.right, w.caption, w.frame.bottom);
  WriteCellText(w.column, w.row + 1, w.axisText, false, kJogTextColour, kFaceColour);
  for (int i = 0; i < kAxes; ++i) {
    WriteCellText(w.column, w.row + 2 + i, kAxisLabels[i], false, kJogTextColour, kFaceColour);
    DrawTarget(w, i);
  }
  DrawPanelFrames(w);
  for (int b = 1; b <= kButtonCount; ++b) DrawButton(w, b, b == kModeButton && w.readBack);
  DrawStepBar(w, true);
  DrawStepBar(w, false);
}

// --- moving the machine ----------------------------------------------------------------------

// One rapid move, only while no failure is pending; the Roland 3D gets its
// spindle stopped after every move.
void MoveMachine(TJogWindow& w, float x, float y, float z) {
  if (MachineStatus != 0) return;
  MoveTo(*w.machine, true, x, y, z);
  if (w.machine->machineType == 9) StopSpindle(*w.machine);
}

void SendTarget(TJogWindow& w) { MoveMachine(w, w.target[kX], w.target[kY], w.target[kZ]); }

// The way to (x, y) at Z 0 when the window opens. From where the last move
// left the tool: below Z 0 it first goes straight up to Z 0, above Z 0 it
// crosses at its own height and then goes down; a rapid across and down at
// once would drag the tool through the work or into a clamp on its way. A
// place the program does not know gets the one move.
void MoveToStartAtZeroHeight(TJogWindow& w, float x, float y) {
  const TMachinePlace at = MachinePlace;
  const bool across = at.known && (at.x != x || at.y != y);
  if (across && at.z > 0.0f) MoveMachine(w, at.x, at.y, 0.0f);
  if (across && at.z < 0.0f) MoveMachine(w, x, y, at.z);
  MoveMachine(w, x, y, 0.0f);
}

// The cutter forgets a position it was not sent for a while: the target goes
// again every JogRepeatInterval while nothing else happens.
void RepeatSend(TJogWindow& w) {
  if (w.machine->machineType != 0) return;
  const int16_t setting = w.machine->jogRepeatInterval;  // a copy: the record is packed
  const uint32_t interval = uint32_t(std::max(setting, kShortestRepeatInterval));
  const uint32_t now = GetTickMs();
  if (now - w.lastSendTick <= interval) return;
  SendTarget(w);
  w.lastSendTick = now;
}

float AxisMaximum(const TMachineRecord& m, int axis) {
  switch (axis) {
    case kX: return m.workAreaX;
    case kY: return m.workAreaY;
    case kZ: return m.workAreaZ;
    default: return m.rangeA;
  }
}

// The machine axis of a program axis turns the other way when its letter is
// its own letter in lower case.
bool AxisReversed(const TMachineRecord& m, int axis) {
  switch (axis) {
    case kX: return m.axisLetterX == 'x';
    case kY: return m.axisLetterY == 'y';
    case kZ: return m.axisLetterZ == 'z';
    default: return m.axisLetterA == 'a';
  }
}

// --- the buttons --------------------------------------------------------------------------------

// A held button: one step, a pause of 0.8 s, then a step every 0.05 s; a key
// makes one step per key code.
void RepeatWait(TJogWindow& w) {
  const uint32_t limit = w.firstPress ? kFirstRepeatMs : kNextRepeatMs;
  const uint32_t start = GetTickMs();
  bool held = (GetMouseButtons() & 2) != 0;
  while (held && GetTickMs() - start < limit && !CloseRequested) held = (GetMouseButtons() & 2) != 0;
  w.firstPress = !held;
}

const TJogMove* FindJogMove(int b) {
  for (const TJogMove& m : kJogMoves)
    if (m.button == b) return &m;
  return nullptr;
}

void JogStep(TJogWindow& w, const TJogMove& move) {
  DrawButton(w, move.button, true);
  const bool xy = move.button <= 12;
  const float step = GetJogStepSize(w.stepIndex[xy ? 0 : 1]);
  for (int axis = 0; axis < kAxes; ++axis) {
    int direction = move.direction[axis];
    if (direction == 0) continue;
    if (AxisReversed(*w.machine, axis)) direction = -direction;
    const float maximum = AxisMaximum(*w.machine, axis);
    float& v = w.target[axis];
    if (direction < 0 && v > 0) v = std::max(v - step, 0.0f);
    else if (direction > 0 && v < maximum) v = std::min(v + step, maximum);
  }
  DrawTarget(w, xy ? kX : kZ);
  DrawTarget(w, xy ? kY : kA);
  SendTarget(w);
  RepeatWait(w);
  DrawButton(w, move.button, false);
}

void ChangeStep(TJogWindow& w, int b) {
  DrawButton(w, b, true);
  const bool xy = b <= 3;
  uint8_t& index = w.stepIndex[xy ? 0 : 1];
  const bool up = b == 3 || b == 15;
  if (up && index < kTopStepIndex) ++index;
  else if (!up && index > 0) --index;
  DrawStepBar(w, xy);
  RepeatWait(w);
  DrawButton(w, b, false);
}

void TakeOver(TJogWindow& w, int b) {
  const int axis = b - kTakeXButton;
  assert(axis >= 0 && axis < kAxes);
  w.taken[axis] = w.target[axis];
  TJogButton& button = w.buttons[b];
  button.caption = button.caption.substr(0, 4) + ValueText(w.taken[axis]);
  DrawButton(w, b, true);
  RepeatWait(w);
  DrawButton(w, b, false);
}

void StopReadBack(TJogWindow& w) {
  if (!w.readBack) return;
  w.readBack = false;
  DrawButton(w, kModeButton, false);
  EndManualMode(*w.machine);
  CursorMode = kArrowCursor;
}

void PressOk(TJogWindow& w) {
  DrawButton(w, kOkButton, true);
  WaitForMouseRelease();
  bool anyTaken = false;
  for (int i = 0; i < kAxes; ++i) anyTaken = anyTaken || w.taken[i] != w.passed[i];
  uint8_t answer = 0;
  if (anyTaken || AskYesNoTwoLines(GetMessageText(855, -39), GetMessageText(15, -39), answer) == 1) {
    StopReadBack(w);
    w.result = 2;
  }
  DrawButton(w, kOkButton, false);
}

void PressCancel(TJogWindow& w) {
  DrawButton(w, kEscButton, true);
  if (AskYesNoMessage(29) == 1) {
    StopReadBack(w);
    w.result = 3;
  }
  WaitForMouseRelease();
  DrawButton(w, kEscButton, false);
}

// --- the mode functions ------------------------------------------------------------------------

constexpr int16_t kManualModeRefusedMessage = 4820;

void ToggleReadBack(TJogWindow& w) {
  if (w.readBack) {
    StopReadBack(w);
    WaitForMouseRelease();
    return;
  }
  DrawButton(w, kModeButton, true);
  WaitForMouseRelease();
  w.readBack = true;
  CursorMode = kManualCursor;
  BeginManualMode(*w.machine);
  if (MachineStatus != 0) {
    w.readBack = false;
    CursorMode = kArrowCursor;
    DrawButton(w, kModeButton, false);
    ShowMessageNumber(kManualModeRefusedMessage);
  }
}

// One position read of the manual mode: the reached X and Y become the target
// (nothing is sent for them); the third miss in a row ends the read-back.
void ReadBackPosition(TJogWindow& w) {
  float x = 0, y = 0;
  if (ReadManualPosition(*w.machine, x, y, w.misses)) {
    const float maxX = w.machine->workAreaX, maxY = w.machine->workAreaY;  // copies of packed fields
    x = std::clamp(x, 0.0f, std::max(maxX, 0.0f));
    y = std::clamp(y, 0.0f, std::max(maxY, 0.0f));
    if (x != w.target[kX] || y != w.target[kY]) {
      w.target[kX] = x;
      w.target[kY] = y;
      DrawTarget(w, kX);
      DrawTarget(w, kY);
    }
  }
  if (w.misses > 2) {
    if (CursorShown) EraseMouseCursor();
    DrawCellButton(1, 2, GetMessageText(42, -39), false, kWarningColour, kWarningBoxColour);
    StopReadBack(w);
    w.misses = 0;
  }
}

void MeasureToolIntoZ(TJogWindow& w) {
  DrawButton(w, kModeButton, true);
  WaitForMouseRelease();
  const float length = MeasureToolLength(*w.machine);
  if (length >= 0 && length != w.target[kZ]) {
    w.target[kZ] = length;
    DrawTarget(w, kZ);
  }
  DrawButton(w, kModeButton, false);
}

void HandleButton(TJogWindow& w, int b) {
  if (!w.readBack) {
    if (b >= 1 && b <= 12) {
      SetActivePanel(w, true);
    } else if (b >= 13 && b <= 20) {
      if (!HasZOrA(w)) return;
      SetActivePanel(w, false);
    } else if ((b == kTakeXButton + kZ && !(w.axisFlags & kJogAxisZ)) ||
               (b == kTakeXButton + kA && !(w.axisFlags & kJogAxisA))) {
      return;
    }
  }
  if (const TJogMove* move = FindJogMove(b)) {
    if (!w.readBack) JogStep(w, *move);
    return;
  }
  switch (b) {
    case 1: case 3: case 13: case 15:
      if (!w.readBack) ChangeStep(w, b);
      break;
    case 23: case 24: case 25: case 26: TakeOver(w, b); break;
    case kOkButton: PressOk(w); break;
    case kEscButton: PressCancel(w); break;
    case kModeButton:
      if (w.function == kJogModeReadBack) ToggleReadBack(w);
      else if (w.function == kJogModeToolLength) MeasureToolIntoZ(w);
      break;
    default: break;  // the step bars and the panel labels
  }
}

// --- the main loop ---------------------------------------------------------------------------------

bool IsCursorScanCode(uint8_t code) {
  for (const TJogKey& k : kJogKeys)
    if (k.scanCode != 0 && k.scanCode == code) return true;
  return false;
}

void HandleKey(TJogWindow& w, uint8_t code, bool extended) {
  if (code == 0 || code == 255) {
    RepeatSend(w);
    return;
  }
  if (!extended) {
    switch (code) {
      case 9: SetActivePanel(w, !w.xyActive); return;
      case 'L': SetActivePanel(w, true); return;
      case 'R': SetActivePanel(w, false); return;
      case 'X': HandleButton(w, kTakeXButton + kX); return;
      case 'Y': HandleButton(w, kTakeXButton + kY); return;
      case 'Z': HandleButton(w, kTakeXButton + kZ); return;
      case 'A': HandleButton(w, kTakeXButton + kA); return;
      case 'E': HandleButton(w, kOkButton); return;
      default: break;
    }
  }
  for (const TJogKey& k : kJogKeys) {
    if (extended ? k.scanCode != code : k.character != code) continue;
    const int b = w.xyActive ? k.xyButton : k.zaButton;
    if (b != 0) HandleButton(w, b);
    return;
  }
}

int ButtonUnderMouse(const TJogWindow& w) {
  for (int b = 1; b <= kButtonCount; ++b)
    if (w.buttons[b].box.flag != 0 && IsPointInButton(w.buttons[b].box, MouseX, MouseY)) return b;
  return 0;
}

void RunLoop(TJogWindow& w) {
  bool redrawn = false;
  while (w.result == 0) {
    const int16_t lastX = MouseX, lastY = MouseY;
    const TErrorCode errorBefore = ErrorCode;
    ButtonResult = 0;
    PollMouseCursor();
    // The poll marks Esc and "N" as an abort; in this window they are no way
    // out (cancelling is the "Esc" button or the right mouse button).
    ErrorCode = errorBefore;
    if (CloseRequested) {
      StopReadBack(w);
      w.result = 3;
      break;
    }
    const uint8_t buttons = MouseButtonState;
    if (buttons & 2) {
      if (const int b = ButtonUnderMouse(w)) HandleButton(w, b);
    } else {
      const bool extended = ExtendedKeyFlag != 0;
      if (extended && IsCursorScanCode(CursorKeyCode) && (MouseX != lastX || MouseY != lastY)) {
        MoveMouseTo(lastX, lastY);
        MouseX = lastX;
        MouseY = lastY;
      }
      HandleKey(w, CursorKeyCode, extended);
    }
    if (w.result == 0 && (buttons & 4)) HandleButton(w, kEscButton);
    if (w.result == 0 && w.readBack) ReadBackPosition(w);
    if (RedrawRequested() && !redrawn) {
      DrawWindow(w);
      redrawn = true;
    }
    // Nothing to time: wait for the next input instead of polling.
    const bool idle = buttons == 0 && (CursorKeyCode == 0 || CursorKeyCode == 255);
    if (w.result == 0 && idle && !w.readBack && w.machine->machineType != 0) WaitForWindowMessage();
  }
}

}  // namespace

void RunJogWindow(const std::string& caption, const std::string& axisText, float& x, uint8_t axisFlags,
                  uint8_t mode, TMachineRecord& machine, float& a, float& z, float& y) {
  TJogWindow w;
  w.machine = &machine;
  w.axisFlags = axisFlags;
  w.keepZ = (mode & kJogModeKeepZ) != 0;
  w.function = mode & 3;
  if (w.function == kJogModeReadBack && !HasMachineFeature(machine, 1)) w.function = kJogModeNone;
  if (w.function == kJogModeToolLength && (!HasMachineFeature(machine, 2) || machine.toolLengthMethod != 1))
    w.function = kJogModeNone;
  if (w.function > kJogModeToolLength) w.function = kJogModeNone;
  const float start[kAxes] = {x, y, z, a};
  std::copy(start, start + kAxes, w.passed);
  std::copy(start, start + kAxes, w.target);
  std::copy(start, start + kAxes, w.taken);
  w.caption = caption;
  w.axisText = axisText;
  w.lastSendTick = GetTickMs();

  LayOutWindow(w);
  for (int i = 0; i < kAxes; ++i) w.buttons[kTakeXButton + i].caption += ValueText(start[i]);
  // The cursor goes before the screen is saved, or it comes back with it.
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(w.frame);
  DrawWindow(w);

  if (!w.keepZ) MoveToStartAtZeroHeight(w, x, y);
  SendTarget(w);
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = kArrowCursor;
  WaitForMouseRelease();

  RunLoop(w);

  if (!w.keepZ) MoveMachine(w, w.target[kX], w.target[kY], 0);
  if (w.result == 2) {
    x = w.taken[kX];
    y = w.taken[kY];
    z = w.taken[kZ];
    a = w.taken[kA];
  } else {
    AbortFlag = 1;
  }
  if (CursorShown) EraseMouseCursor();
  CursorMode = savedCursorMode;
  ClosePopupFrame(w.frame);
}

void EnterProbePosition(TMachineRecord& machine, float& x, float& y, float& z) {
  float a = 0;
  RunJogWindow("Position eingeben", "Input XYZ", x, kJogAxesAll,
               machine.probePresent == 'J' ? kJogModeReadBack : kJogModeNone, machine, a, z, y);
}

// Cursor tracking for interactive loops: one polling step reads the mouse
// and keys, turns the mouse position into a world point (snapped to the grid
// when the grid is shown), zooms on the wheel and F7/F8, scrolls at the
// window edges with Shift, shows the coordinates and moves the drawn cursor.
// The results are left in the globals below for the calling loop.
#pragma once

#include <cstdint>
#include <string>

#include "frame/program_state.h"  // CommandSubMode
#include "model/vector_records.h"

extern TPointRecord CursorPoint;  // world point under the cursor (type 0)
extern uint8_t ButtonResult;      // 0 none, 2 left, 4 right, 1 middle, 8 F5
extern uint8_t CursorKeyCode;     // mapped key of the step, 255 none
extern uint8_t ExtendedKeyFlag;   // 1: the key came as 0 and a scan code
// Set by a prompt that takes text: a plain character is left in the key
// buffer for the prompt instead of being read as a cursor key.
extern bool CursorLeavesPlainKeys;
// Set when the command word came from a menu.
extern uint8_t CommandFromMenu;

// An input source of another subsystem, polled in every step.
struct TInputHook {
  uint8_t state = 0;
  void (*poll)(TInputHook& hook) = nullptr;
};
extern TInputHook* InputHook;           // null: none
extern void (*F9Procedure)();           // null: none

// --- a click on the menus while a command waits for a point ---------------
// Only a click in the graphic window is a point. A left press that goes down
// on the menu bar, the icon bar or the side menu while a command waits for
// one ends the wait as the right button does (the button reads as the right
// one until it comes up) and is kept: the next input wait takes it as its
// first click, so the title opens its menu, the item runs.
struct TMenuClick {
  bool pending = false;
  int16_t x = 0, y = 0;
};
extern TMenuClick PendingMenuClick;
// True where a left press belongs to the menus while a command waits for a
// point (set by app/: the input wait's areas while a prompt strip shows;
// null: nowhere).
extern bool (*MenuClickAreaHook)(int x, int y);
// 1 while a point wait of a command runs (a construction, a transform, a
// pick, a measurement): only then is a press on the menus handed over. Off
// everywhere else, dialogs, panels and the input wait among them: their
// presses are their own.
extern uint8_t PointWaitRunning;
// Declared by each point wait for its duration.
struct TPointWait {
  TPointWait() : outer(PointWaitRunning) { PointWaitRunning = 1; }
  ~TPointWait() { PointWaitRunning = outer; }
  TPointWait(const TPointWait&) = delete;
  TPointWait& operator=(const TPointWait&) = delete;
  const uint8_t outer;
};
// Declared by a wait whose presses are its own even inside a point wait
// (the input wait of a loop started from one).
struct TOwnPresses {
  TOwnPresses() : outer(PointWaitRunning) { PointWaitRunning = 0; }
  ~TOwnPresses() { PointWaitRunning = outer; }
  TOwnPresses(const TOwnPresses&) = delete;
  TOwnPresses& operator=(const TOwnPresses&) = delete;
  const uint8_t outer;
};
// Every press so far counts as seen (the input wait's end: the click that
// gave the command, a menu item's among them, is no point wait's).
void MarkPressesSeen();
// Looks at a left press not seen before: on the menus (in a point wait)
// it is handed over as above, ButtonResult and MouseButtonState 4;
// true then. The graphic cursor poll calls it; a loop that reads the
// buttons by itself while a command waits for a point calls it too.
bool HandOverMenuPress();

void PollGraphicCursor();
void PollMouseCursor();
void HandleCursorKey(int16_t& x, int16_t& y);
void HandleWheelZoom();
void ZoomAtCursor(bool zoomIn);
void ScrollViewToCursor();
void DrawCoordinateBox(bool labels);
// The coordinate box drawn whole again with the cursor point's values, as
// after something covered it (a closed progress bar).
void RedrawCoordinateReadout();
// The readout's values for the pointer where it stands in the view as it is
// now, drawn only when they changed: a view changed by a command (a zoom, a
// window that opened) moves the world point under a pointer that stays put.
void RefreshCoordinateReadout();
std::string FormatCursorCoordinate(double v);
void TestCursorOverMenu(uint8_t& state);
bool GetCursorOverMenu();
void BuildCursorCircle();
void CallInputHook();
void CallF9Procedure();

// Left edge and top of the coordinate box in the status row.
int CoordinateBoxX();
int StatusRowTop();

// The coordinate readout: "X", the x value, "Y", the y value, in the text
// font, columns relative to the box's left edge. Each value field is as wide
// as the widest text FormatCursorCoordinate gives (ten characters), with a
// blank's width between a value and the next label.
struct TCoordinateReadout {
  int xLabel, xValue, yLabel, yValue;  // left columns
  int valueWidth;                      // pixels of one value field
};
TCoordinateReadout LayOutCoordinateReadout();
// The widest text a value field must hold: ten digits (FormatCursorCoordinate
// keeps at most ten characters, and a digit is the widest of them).
constexpr const char* kWidestCoordinateText = "8888888888";

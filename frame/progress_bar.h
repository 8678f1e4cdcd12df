// Progress display in the status row: a 167 x 16 pixel box at the right end
// of the row at the top of the side panel.
//
// Three ways to drive it, all called from inside the long computation (no
// threads, no timers):
//   single level:  StartProgressBar (total), then ShowProgressStep /
//                  UpdateProgressBar (i) or AdvanceProgressBar (i);
//   two levels:    StartProgressSubRange (done, nextEnd, total) before each
//                  pass, SetProgressSubRangeSteps (m) and UpdateProgressBar (i)
//                  inside it, EndProgressSubRanges after the last pass; these
//                  redraws happen at most every 500 ms;
//   busy:          StepBusyIndicator for work of unknown length.
// The box stays on screen until the status row is redrawn or the box is
// closed. Its one owner is the input wait: when a command has ended and the
// next is asked for, whatever bar the command left is closed
// (CloseProgressBox), so no command needs to remember it.
#pragma once

#include <cstdint>

// Switch of the whole display: 1 draws, 0 keeps the single-level bar and the
// busy indicator silent (callers switch it off around work that must not
// draw). On at program start.
extern uint8_t ProgressDisplayOn;

// The bar's state: one bar at a time (reset at program start).
struct TProgressBarState {
  int32_t total = 1;          // effective total; at least 1 once started
  int32_t subRangeStart = 0;  // current sub-range, in overall steps
  int32_t subRangeEnd = 0;
  int32_t overallTotal = 1;    // total of all sub-ranges
  int32_t referenceTotal = 1;  // divisor for the sub-range end mark
  int32_t lastRedrawTick = 0;  // tick of the last two-level redraw
  int16_t left = 0;            // x of the box's left edge
  uint16_t bottom = 0;         // y of the box's last pixel row
  int16_t fillEnd = 0;         // x up to which the bar is filled
  int16_t busyCount = 0;       // calls of the busy indicator
  uint8_t twoLevelMode = 0;    // set while sub-ranges are used
  double subRangeScale = 1.0;  // overall steps per step of the sub-range (1: steps are overall steps)
};
extern TProgressBarState ShownProgressBar;

// Set while the box shows a bar (or the busy line), cleared when it is closed.
extern uint8_t ProgressBoxShown;

// Fills the box with the status row's face grey.
void ClearProgressBox();
// A dialog, popup or message box opens after the work before it has ended:
// the bar that work left goes now, before the screen under it is saved (the
// box stays marked, so the input wait still puts the position readout back).
void ClearBarLeftByWork();
// Clears the box when a bar was drawn since it was last closed; true when it
// did, so that the caller puts back what the box covered.
bool CloseProgressBox();
// Draws the empty box with its red outline and sets the total to n (1 when
// n <= 0); draws whatever the display switch says.
void DrawEmptyProgressBar(int32_t n);
// DrawEmptyProgressBar (n) while the display is switched on.
void StartProgressBar(int32_t n);
// Fills the bar up to step n, without text; never moves backwards.
void AdvanceProgressBar(int32_t n);
// Two-level mode: the throttled two-level update; otherwise ShowProgressStep.
void UpdateProgressBar(int32_t n);
// Fills the bar up to step n and writes the percentage; only forwards.
void ShowProgressStep(int32_t n);
// Enters two-level mode for overall total c with the sub-range a..b and
// shows position a (always draws the box).
void StartProgressSubRange(int32_t a, int32_t b, int32_t c);
// Two-level mode: the current sub-range is counted in m steps, so that
// UpdateProgressBar (0) shows its start and UpdateProgressBar (m) its end.
// Otherwise StartProgressBar (m).
void SetProgressSubRangeSteps(int32_t m);
void EndProgressSubRanges();
// One call of the busy indicator: every total-th call moves an xor line one
// pixel to the right, wrapping inside the box.
void StepBusyIndicator();
// Program start: clears the two-level mode and the last redraw tick.
void ResetProgressBar();

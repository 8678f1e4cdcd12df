// The progress window of a machine run: a 167-pixel panel at the right
// screen edge with six groups (copy, contour, length and percent, times,
// feeds, spindle speed) and the hint how to stop the run. The run owns the
// record, fills the job values before opening it and keeps them current;
// the window draws copy, contour, feeds and spindle speed as they change,
// and the lengths, percent and times at most once per 2-second slot of
// the tick count unless forced (a forced redraw waits until the element's
// length is known). Its last column is MaxX. A left click inside the window or a
// right click anywhere asks whether to stop (message 29); the answer is left
// in AbortFlag for the run to act on.
//
// Time estimate: with p = LengthDone / ElementLength above 0.001, the
// fraction is raised below 55 % (p' = p (1 + ((0.55 - p) / 0.55)^2)), since
// the first part of a job runs slower than the rest; total = elapsed / p'.
#pragma once

#include <cstdint>
#include <string>

#include "ui/panels.h"

struct TProgressWindow {
  // Values of the run.
  int16_t CopyCounter = 1;     // shown in group 1
  int16_t CopyTotal = 1;       // not shown
  float LengthDone = 0.0f;     // mm cut so far in the current element
  float ElementLength = 0.0f;  // mm of the current element; 0 or less: no updates
  float ToolLife = 0.0f;       // mm, not shown
  int16_t ContourNumber = 0;   // shown in group 2
  int16_t ContourCount = 0;    // not shown
  float LargestDepth = 0.0f;   // not shown
  int32_t RunValue = 0;        // not shown
  float FeedXY = 0.0f;         // m/min
  float FeedZ = 0.0f;          // m/min
  int32_t SpindleSpeed = 0;    // rpm, shown in group 6
  uint8_t AbortFlag = 0;       // 1 after the operator confirmed the stop question

  // The values last drawn; a value is redrawn only when it differs.
  int16_t ShownCopyCounter = 0;
  float ShownElementLength = 0.0f;
  float ShownLengthDone = 0.0f;
  int16_t ShownContourNumber = 0;
  float ShownFeedXY = 0.0f;
  float ShownFeedZ = 0.0f;
  int32_t ShownSpindleSpeed = 0;

  int32_t LastTimeSlot = 0;    // tick div 2000 of the last redraw
  int32_t StartTick = 0;       // GetTickMs when the window opened
  uint8_t PendingRedraws = 0;  // 2-second slots passed since the last redraw

  // Layout.
  TPopupFrame Frame = {};
  int16_t LineCount = 28;
  int16_t ValueLeft = 0;   // x1 + 28
  int16_t ValueRight = 0;  // x2 - 12
  int16_t RowCopy = 0, RowContour = 0, RowPercent = 0, RowLengthDone = 0, RowElementLength = 0;
  int16_t RowElapsed = 0, RowRemaining = 0, RowTotal = 0, RowFeedXY = 0, RowFeedZ = 0, RowSpindle = 0;
  int32_t LastPercent = 0;
  int16_t TextColumn = 0;  // x1 div 8 + 2
  int16_t TextRow = 0;     // y1 div 16
};

constexpr int kProgressWindowWidth = 167;
constexpr uint32_t kProgressSlotMs = 2000;

// Draws the window with the record's start values and records the start time.
void OpenProgressWindow(TProgressWindow& progress);
// The stop question on a click, then the changed values (all of them when
// force is set or a new 2-second slot began).
void UpdateProgressWindow(TProgressWindow& progress, bool force);
// Waits 500 ms, removes the mouse cursor and puts the screen back.
void CloseProgressWindow(TProgressWindow& progress);

// Drawing pieces of the window. A label at (x, row) in colour 274; a value
// on a light grey box from ValueLeft to ValueRight, right-aligned at
// ValueRight; a 16 x 16 program picture at (x, row - 4).
void DrawProgressLabel(int x, int row, const std::string& text);
void DrawProgressValue(const TProgressWindow& progress, int row, const std::string& text);
void DrawProgressIcon(int x, int row, const std::string& picture);

// The time estimate of a run: elapsed, remaining and total milliseconds for
// the fraction done p; false (nothing to show) while p is 0.001 or less.
struct TRunTimeEstimate {
  int64_t elapsedMs = 0;
  int64_t remainingMs = 0;
  int64_t totalMs = 0;
};
bool EstimateRunTimes(double fractionDone, int64_t elapsedMs, TRunTimeEstimate& estimate);
// The raised fraction p' of the estimate.
double RaisedRunFraction(double fractionDone);

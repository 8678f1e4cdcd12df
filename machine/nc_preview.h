// What the NC writer shows while it writes: the path of the run drawn on
// the screen. The writer only reports its points here; what is drawn is
// set from outside the writer (app/ connects the screen drawing of
// NcScreenPreview at start), and a run without it draws nothing, so the
// writer, its tests and its benchmark run without a screen.
#pragma once

struct TNcPreview {
  void (*Begin)();                     // before each block of input and after a question: the path's pen
  void (*MoveTo)(float x, float y);    // a contour start or a rapid to the point
  void (*LineTo)(float x, float y);    // a cut to the point
  void (*ArcEnd)(float x, float y);    // an arc written up to the point
  void (*SisterTool)(float x, float y);  // a sister tool takes over at the point
};

// The writer's preview; every entry is set (the defaults do nothing).
extern TNcPreview NcPreview;

// The preview that draws on the screen through the view transform.
TNcPreview NcScreenPreview();
// The preview that draws nothing.
TNcPreview NcSilentPreview();

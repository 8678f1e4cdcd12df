// What the NC writer shows and asks: the path of the run, the sister tool
// that takes over, the warnings of a run, the Esc question, the dialect's
// question and the tool changer before the run, the job check's refusals,
// a failed save and the end of the run. The writer only reports here; what is drawn or asked is set
// from outside the writer (app/ connects the screen of NcScreenPreview at
// start, app/nc_screen_preview.h), and a run without it draws and asks
// nothing, so the writer, its tests and its benchmark run without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "frame/whole_file_save.h"

// Message shown when a sister tool is taken.
constexpr int16_t kMsgNcToolLifeReached = 3213;

struct TNcPreview {
  void (*Begin)();                     // before each block of input and after a question: the path's pen
  void (*MoveTo)(float x, float y);    // a contour start or a rapid to the point
  void (*LineTo)(float x, float y);    // a cut to the point
  void (*ArcEnd)(float x, float y);    // an arc written up to the point
  // A sister tool (station) takes over at the point: the tool's life was used up.
  void (*SisterTool)(float x, float y, int32_t station);
  // A warning of the run in words (a tool called by name without one, a
  // spindle speed above what the dialect can say); the program is written on.
  void (*Notice)(const std::string& text);
  // Esc was pressed during the run: true when the run stops.
  bool (*StopAsked)();
  // A dialect's yes/no question before the run, in message records first
  // and second (0: one line); 1 for yes.
  uint8_t (*Question)(int16_t first, int16_t second);
  // The dialect's head writes the program's note lines: the user may edit
  // them first (the title names the dialect); the lines are then read from
  // where the editor keeps them.
  void (*ProgramNotes)(const std::string& title);
  // The job turned a quarter turn for dialect 46 is shown as it is
  // written: the picture begins anew, fitted to the turned extent when the
  // job holds one; each tool's contours in its pen, then through MoveTo and
  // LineTo.
  void (*TurnedJobBegins)(bool fitted, const TExtentsPair& turnedExtent);
  void (*TurnedJobPen)(int16_t colour);
  // Before the questions and the first block: the mouse pointer leaves the picture.
  void (*RunStarts)();
  // The job check's message record: a feed the dialect cannot say refuses
  // the job, kept originals are left out and the run goes on.
  void (*JobCheck)(int16_t message);
  // The tool changer of the dialects that ask for it (not in auto mode):
  // the changer's bits in; true with the new bits when they were confirmed.
  bool (*ToolChanger)(uint8_t& bits);
  // Writing the program failed; the old file stays. The save says the step
  // and its cause.
  void (*SaveFailed)(const TWholeFileSave& save);
  // The run wrote its program (whole or, after a failed write, not): the
  // sister tool took over on the way, and the name of the job the run
  // turned a quarter turn ("" when it did not).
  void (*RunEnded)(bool sisterToolUsed, const std::string& turnedJob);
};

// The writer's preview; every entry is set.
extern TNcPreview NcPreview;

// The preview that draws and asks nothing: a question is answered no, the
// tool changer stays as set, an Esc without anyone to ask stops the run, and
// a failure is left in the error code for the caller to tell.
TNcPreview NcSilentPreview();

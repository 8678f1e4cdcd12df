// Where a machine run starts: one element (tool) of the job run alone, or
// any point of its path chosen in the start window, which shows the job with
// the part before the start highlighted and steps the start by millimetres
// of path, by record or by contour, picks it with the mouse or puts it at a
// path length typed in. The choice goes into the start fields of the job;
// a cancelled window puts the saved start back.
//
// Record indices are those of the job file (0-based); the first path record
// of element k is its FirstRecord + 8 (behind the tool block's 150..157
// records), its last path record lies just before the next element's header
// (the next FirstRecord - 4).
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "machine/machine_job.h"
#include "machine/machine_settings.h"

// Messages of the start choice.
constexpr int16_t kMsgJobNotPrepared = 840;
constexpr int16_t kMsgNothingToDo = 42;
constexpr int16_t kMsgStartWindowTitle = 854;
constexpr int16_t kMsgStartMenuTitle = 2437;
constexpr int16_t kMsgOneElementAlone = 4921;
constexpr int16_t kMsgStartNoteFirst = 2439;  // 2439..2441
constexpr int16_t kMsgElementListTitle = 2442;
constexpr int kHelpJobToolsChanged = 7801;

// The step index of the start window at opening.
constexpr uint8_t kStartStepIndex = 9;
constexpr uint8_t kStartTopStepIndex = 15;

// The start window's state.
struct TStartWindow {
  TMachineJob* job = nullptr;
  TMachineRecord* machine = nullptr;
  uint8_t stepIndex = kStartStepIndex;  // 0..15, GetJogStepSize of it
  uint8_t row = 1;                       // active button row: 1 step size, 2 mm, 3 records, 4 contours
  int16_t passes = 1;                    // of the start element
  float lastDistance = 0.0f;             // start distance last entered
  int32_t markerRecord = -1;             // where the start marker stands; -1 none drawn
  uint8_t done = 0;                      // 0 running, 2 confirmed, 3 cancelled
  bool draw = true;                      // false: the start fields only, nothing drawn
};

// Machine type 10: the start window; other types: a popup between the
// window and one element run alone. True when a start was chosen.
bool ChooseRunStart(TMachineRecord& machine, TMachineJob& job);
// The graphic start window; true when confirmed.
bool RunStartChoiceWindow(TMachineRecord& machine, TMachineJob& job);
// The element list in the tool list dialog from the first to the last
// element, index the chosen one (0-based); edits stay in the job, every
// element's deepest cut reaches at least its plunge depth, and a changed
// tool value is signalled with the Ding and help topic 7801. True when
// confirmed.
bool EditJobTools(TMachineJob& job, const std::string& title, int16_t& index);
// One element alone (0-based index c): its path records and nothing else.
void StartAtElement(TMachineJob& job, int c);

// 1 plus the first four pass depths below the element's deepest cut.
int16_t CountElementPasses(const TJobElement& element, float maxDepth);
// +1/-1 a record, +2/-2 the next or previous contour start, +3/-3 the step
// distance of path; only over path records (10, 11, 12).
void StepStartPosition(TStartWindow& w, int step);
// The start at a path length of the whole job (mm from its first record);
// the start element follows the record.
void StartAtDistance(TStartWindow& w, float distance);
// The distance form; Esc changes nothing.
void ChooseStartByDistance(TStartWindow& w);
// The path record (position) or contour start (not position) of the start
// element nearest to p.
void PickStartNear(TStartWindow& w, const TPointRecord& p, bool position);
void FindNearestJobPosition(const std::string& file, float px, float py, int32_t from, bool position,
                            int32_t& startRecord, int32_t& startContour, int32_t to);
void RecountStartContour(TStartWindow& w);
// The start fields from the saved copies, the run to the end.
void RestoreRunStartPosition(TStartWindow& w);
// Draws records a..b in the colour and moves the start marker.
void HighlightJobStretch(TStartWindow& w, int32_t a, int32_t b, int16_t colour);

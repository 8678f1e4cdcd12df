// Two steps of the export side that are not file formats: the export helper
// window (export code 3193), which offers the small jobs done just before an
// export of a vector file, and the hand-over (export code 3113), which
// writes the file for the outside controller program chosen in block 14 and
// starts that program with it. Both work on the dispatcher's file, in
// practice "VekAR1.TMP".
//
// Block 23 (28 bytes): the smoothing tolerance (float at 4) and the corner
// rounding distance (float at 21).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "ui/popup_list.h"

constexpr int16_t kHelperSettingsBlock = 23;
constexpr uint16_t kHelperSettingsBlockSize = 28;
constexpr int kSmoothingToleranceOffset = 4;
constexpr int kCornerDistanceOffset = 21;
constexpr int kExportHelperLines = 14;
constexpr int16_t kMsgHelperTitle = 1709;
constexpr int16_t kMsgCornersRounded = 3102;
constexpr int16_t kMsgHandOverMissing = 3117;
constexpr TCommandCode kHandOverCode = 3113;
// The hand-over's help topic: its export code is also the drawing save's
// command, whose topic that number shows.
constexpr TCommandCode kHandOverHelpTopic = 3116;
// Kind 1 without an output name writes this file in the program's folder.
constexpr const char* kIselNcpDefaultName = "isel.ncp";
constexpr const char* kWinPcNcMarkerName = "winpcnc.fil";

// --- the helper window ------------------------------------------------------------------

// The state of one opening of the window.
struct TExportHelperState {
  std::string fileName;
  bool drawn = false;    // the file is drawn in the graphic area since the last change
  bool rounded = false;  // the corners were rounded once (kept while the window stays open)
  TCommandCode command = 0;  // the command word when the window opened
};

// The window until it is cancelled; each line chosen runs its job.
void ShowExportHelperWindow(const std::string& fileName);
// The popup of the window as it is shown (title, 14 lines with pictures,
// side picture and help lines); helpLines must outlive the list.
void BuildExportHelperList(TPopupList& list, const std::string (&helpLines)[kPopupHelpLines]);
// Runs line 1-14 of the window.
void RunExportHelperLine(TExportHelperState& state, int line);

// Draws the file over the empty view once until drawn is cleared again.
void DrawExportFileOnce(TExportHelperState& state);
// The smoothing form; a confirmed tolerance is stored in block 23 and the
// file smoothed in place.
void SmoothExportPaths(TExportHelperState& state);
// The corner distance form; true when confirmed (the value is then stored).
bool AskCornerRoundingDistance(double& distance);
// Rounds the corners of the file once per opening of the window.
void RoundExportCorners(TExportHelperState& state);

// --- the hand-over ----------------------------------------------------------------------

// Writes the file for the controller program of block 14's hand-over kind
// and starts it. It runs under its own help topic (a help request on its
// way opens kHandOverHelpTopic); the command word is given back.
void HandOverToControllerProgram(const std::string& fileName);
// The most recent export code of block 21.
TCommandCode GetLastExportFormat();

// The programs are started with argument lists, never through a shell; each
// does nothing when its program file does not exist, then rebuilds the screen.
void StartIselVazezuz(const std::string& program, const std::string& outputName);
void StartGPilote(const std::string& program, const std::string& outputName);
void StartIselRemote(const std::string& program, const std::string& outputName);
void StartBeamicon(const std::string& program, const std::string& outputName);
// Starts the WinPC-NC program bare when "winpcnc.fil" is missing in its folder.
void StartWinPcNcWhenNeeded(const std::string& program);

// The relief work guide (command 9915): a module loop of its own that leads
// the user through a relief job in five steps (import, filter, mirror or
// turn, mill by Z layers, export). A navigation panel marks the current step
// and offers it, next, back, help and end; the guide's bar (menu page 15)
// offers the steps' commands, the relief views, undo, saving, the tool table,
// the panel again (6002) and the guide drawing (8760, relief/core/
// relief_guide_drawing). The loop ends on a command word of 9998 or more or
// when the window is closed.
//
// At its start the guide points the relief file folder (parameter block 10)
// at the example reliefs shipped under the program folder, fills an empty
// tool table from the start tool file and gives the relief milling settings
// (block 25) their start values when they were never set.
//
// "StartWerkz.WZB" (beside the program): a 204-byte file note, then 140-byte
// tool records (TToolRecord) up to the end of the file; a piece shorter than
// a record at the end is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "relief/machining/relief_command_loop.h"

constexpr uint16_t kReliefGuideCommand = 9915;
constexpr uint16_t kReliefGuidePanelCommand = 6002;
constexpr uint16_t kReliefGuideEndCommand = 9998;
constexpr int16_t kGuideFolderBlock = 10;   // folder of the relief and picture files (256 bytes)
constexpr const char* kGuideExampleFolder = "Beispiele\\Relief\\";
constexpr const char* kStartToolFileName = "StartWerkz.WZB";
constexpr int32_t kStartToolNoteBytes = 204;
constexpr int16_t kHighestStartToolCheck = 49;  // tools 0..49 decide whether the table is empty
constexpr int16_t kMsgGuideDxfImportFailed = 3876;

// The current step of the panel: 0 import, 1 filter, 2 mirror, 3 milling,
// 4 export. Kept apart from the navigation guides' step.
extern int8_t ReliefGuideStep;

// The guide: start steps, the panel once, then the loop.
void RunReliefGuideLoop();

// --- start steps -----------------------------------------------------------------------------------
// Block 10 is pointed at the example folder when it names the program folder
// itself (or nothing) and the example folder exists.
void SetGuideExampleFolder();
// Copies the tool records of a start tool file image into the table from
// slot 0 on while the slot is still the empty tool; stops at the end of the
// image, at a slot in use or at the table's end. Out-of-range values are
// replaced by their defaults. The number of tools copied.
int CopyStartTools(const std::vector<uint8_t>& file, std::vector<TToolRecord>& table);
// With no tool 0..49 defined, the start tool file (when present) fills the
// table (block 15); the number of tools taken.
int LoadStartToolFile();
// Block 25 gets the guide's start values when its three tool numbers (16-bit
// at bytes 0, 29 and 58) are all below 0; true when they were written.
bool SetReliefMillingStartValues();
// The start values applied to a block image (87 bytes) when its markers
// ask for them.
bool ApplyReliefMillingStartValues(uint8_t (&block)[87]);

// --- the steps -----------------------------------------------------------------------------------
// The navigation panel (command 6002), shown again after every choice but
// "EndNavig" or leaving it without a choice.
void RunReliefGuidePanel();
// The choice of one panel row (1..9) as the panel runs it; false ends the panel.
bool RunReliefGuidePanelRow(int row);
// Opens a picture, STL, DXF or relief file (asked in a dialog) as the
// current relief; true when a relief with rows resulted.
bool OpenReliefFileByExtension();
// The same for a chosen name (the dialog's folder already stored).
bool OpenReliefFileNamed(const std::string& chosen);
// Relief milling by Z layers; true when path layers hold records.
bool RunGuideReliefMilling();

// --- the command table -----------------------------------------------------------------------------
// Rows as the relief loop's (TReliefCommand, relief_command_loop.h): the
// output guard answers 1254 outside relief output mode 1, the refresh flag
// recomputes the path-layers flag afterwards.
// The row that holds the code; null for codes the guide ignores.
const TReliefCommand* FindReliefGuideCommand(uint16_t code);
// Runs one code as a pass of the loop does.
void RunReliefGuideCommand(uint16_t code);

// The milling path command (code 700): the contours of the selection in the
// vector store become a milling path in a chosen layer. The settings dialog
// asks the tool, the target layer, the path kind and its widths, whether the
// source contours are deleted and whether a tool header opens the block;
// the settings live in parameter block 32 (milling_path_settings.h).
//
// The command writes the tool header at the end of the target layer file,
// lets the routine of the path kind append its path, completes the header
// and keeps or deletes the sources. When the routine appended nothing the
// empty header is taken out again and the sources stay in the layer, even
// when they were to be deleted: nothing of the drawing is lost to a path
// that was not made.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "paths/milling_path_settings.h"

// Exit codes of the settings dialog.
constexpr uint8_t kMillingDialogCancelled = 3;
constexpr uint8_t kMillingDialogConfirmed = 8;
// A tool header asked for without a tool (tool number -1).
constexpr int16_t kMsgMillingHeaderWithoutTool = 4980;

// Set by the command and the kind routines when the view needs a redraw.
extern bool MillingPathRedraw;

void RunMillingPathCommand();
// The dialog on a copy of block 32; exit code 3 cancelled. Confirmed, the
// block is stored; then the tool number comes back as -1 when no header is
// to be written, and the dialog counts as cancelled when the tool is below
// 0 (message 4980) or fails its checks. tool holds the record of the chosen tool.
void EditMillingPathSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode);
// The popup of the six kinds at (x, y); a choice sets kind, a cancel keeps it.
void PickMillingPathKind(int16_t x, int16_t y, int16_t& kind);
// The caption of a kind (at most 8 characters); "   Error" for kind 8 and
// for any kind that does not exist.
std::string GetMillingPathKindCaption(uint8_t kind);
// Kind 3: rings of step width out to the second width around the store,
// appended to the current layer file. Message 2330 when the width is 0.001
// or less or above the second width.
void RunSteppedClearingPath();
// Kind 6 and the sideways offset command: the store offset sideways by
// distance (left for > 0; -distance goes to the engine), appended drawn to
// the current layer file; false when the offset holds nothing or the
// append failed.
bool AppendSidewaysOffsetPath(float distance);

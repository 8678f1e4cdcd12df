// The 2D milling menu: the dispatcher of command codes 50-80 and 700-799,
// and two of its commands, the radius compensation (705) and the sideways
// offset (711) of the selection, both small popups over the settings of
// parameter block 32.
#pragma once

#include <cstdint>

#include "paths/milling_path_settings.h"
#include "ui/popup_list.h"

// Codes of the two commands built here.
constexpr int16_t kRadiusCompensationCommand = 705;
constexpr int16_t kSidewaysOffsetCommand = 711;
// Least width or distance the two commands accept at OK.
constexpr float kLeastPopupWidth = 0.0005f;

// The routine the last dispatch ran, with its mode, e.g.
// "RunHatchRegionCommand(2)"; "" when the code has no entry or the
// selection check ended the command.
extern const char* MillingCommandRun;

// Runs the command of CommandWord (50-80, 700-799) and returns. Every code
// up to 790 except 50, 710 and 713 first makes sure there is a selection.
void DispatchMilling2DCommand();
// 705: compensates the selection's closed contours into the current layer.
void RunRadiusCompensationCommand();
// 711: offsets the selection's paths sideways into the current layer.
void RunSidewaysOffsetCommand();
// Entries of the two popups for the settings (the title and place are the
// caller's).
void FillCompensationPopup(TPopupList& list, const TMillingPathSettings& s);
void FillSidewaysOffsetPopup(TPopupList& list, const TMillingPathSettings& s);
// Offsets the store's paths by the signed distance (> 0 right of the
// direction of travel) and appends them to the current layer file; false
// when no offset was made or appended.
bool AppendSidewaysOffsetToLayer(float distance);

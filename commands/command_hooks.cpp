// The door and the hook through which the input wait and the start panel
// reach the drawing and text commands above them.
#include "commands/command_hooks.h"

TCommandCadDoor CommandCadDoor = {
    .showSelectionHandles = [] {},
    .hideSelectionHandles = [] {},
    .selectionHandleClick = [] { return false; },
    .transformSelection = [] {},
    .cursorNearGuideLine = [] { return false; },
    .layoutLimitsDialog = [] {},
};
int32_t (*ConvertAllTextLinesHook)(bool) = [](bool) { return int32_t(0); };

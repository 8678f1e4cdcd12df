// The hooks and the door through which the view reaches the screen parts
// above it.
#include "view/view_hooks.h"

void (*ResetDrawingAreaHook)() = [] {};
void (*DrawTextLinesHook)() = [] {};
TViewReliefDoor ViewReliefDoor = {
    .drawCurrentRelief = [] {},
    .drawReliefBackground = [](const std::string&) {},
    .drawReliefShaded = [] {},
};
void (*ShowObliqueViewHook)(uint8_t) = [](uint8_t) {};

// Hooks through which the view reaches the screen parts above it.
#include "view/view_hooks.h"

void (*ResetDrawingAreaHook)() = [] {};
void (*DrawTextLinesHook)() = [] {};
void (*DrawCurrentReliefHook)() = [] {};
void (*DrawReliefBackgroundHook)(const std::string&) = [](const std::string&) {};
void (*DrawReliefShadedHook)() = [] {};
void (*ShowObliqueViewHook)(uint8_t) = [](uint8_t) {};

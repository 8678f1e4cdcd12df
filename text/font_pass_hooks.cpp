// Screen output of the font-wide passes.
#include "text/font_pass_hooks.h"

// Defines the callbacks through which font-wide passes show their progress; each starts null and
// must be tested before a call.
void (*FontPassPromptHook)(const std::string& text) = nullptr;
void (*FontPassProgressStartHook)(int32_t steps) = nullptr;
void (*FontPassProgressStepHook)(int32_t step) = nullptr;
void (*FontPassCellTextHook)(int col, int row, const std::string& text, int16_t colour) = nullptr;
void (*FontPassPointMarkerHook)(float x, float y) = nullptr;

// Screen output of the font-wide passes (character set import, glyph
// normalisation), set by the program at start; a null hook shows nothing, so
// the passes also run without a screen.
#pragma once

#include <cstdint>
#include <string>

// Clears the panel and shows text on prompt line 1.
extern void (*FontPassPromptHook)(const std::string& text);
extern void (*FontPassProgressStartHook)(int32_t steps);
extern void (*FontPassProgressStepHook)(int32_t step);
// Text at character cell (col, row) in colour.
extern void (*FontPassCellTextHook)(int col, int row, const std::string& text, int16_t colour);
// Marks a spline point of the glyph being worked on (glyph units).
extern void (*FontPassPointMarkerHook)(float x, float y);

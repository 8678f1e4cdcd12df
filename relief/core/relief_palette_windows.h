// The windows through which the user chooses and edits the relief colour
// ramp: the relief colour menu, the window of the eight user palettes and
// the editor of one user palette (a step-value panel of five rows with a
// colour-scale bar). The ramps themselves are view/relief_palette.h.
//
// The chosen ramp is stored as its code in word 25 of parameter block 3,
// the user palettes in block 74. A redraw procedure, where given, redraws
// the caller's picture in the ramp just loaded (called with an empty file
// name and the caller's view kind).
#pragma once

#include <cstdint>
#include <string>

#include "view/relief_palette.h"

using TPictureRedraw = void (*)(const std::string& file, uint8_t viewKind);

// The relief colour menu at the mouse: the grey, colour, blue-to-white and
// brown ramps are loaded, stored and redrawn; the last row opens the user
// palettes. No choice changes nothing.
void ChooseReliefPalette(TPictureRedraw redraw, uint8_t viewKind);
// The window of the eight user palettes. A click on a row's bar previews
// it, on its invert button flips and previews it, on its edit button edits
// it; each makes the row the chosen one. OK stores the palettes, the chosen
// row's code (1010 + row) and loads it: true. Cancel, Esc or the right
// button: false, nothing stored (the last preview stays loaded).
bool ChooseUserPalette(TPictureRedraw redraw, uint8_t viewKind);
// Steps the five values of one user palette with a live preview. Cancel
// leaves the record; any other end stores the values with the reserved
// bytes and the invert flag 0.
void EditUserPalette(TUserPalette& palette, TPictureRedraw redraw, uint8_t viewKind);

// The user-palette window's rectangle for the mouse at y: the window's
// right 200 pixels, from y - 64 to y + 160, moved up to end above the
// graphic area's bottom.
void PlaceUserPaletteWindow(int mouseY, int& left, int& top, int& right, int& bottom);

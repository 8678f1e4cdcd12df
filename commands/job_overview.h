// Choosing what the graphic window shows without typing coordinates.
//
// The job overview (1110) opens a window a quarter of the graphic window's
// size in its middle with the whole layout area, every visible layer, the
// text lines and the selection, and a detail rectangle that follows the
// mouse, steps page by page over the layout area (Tab, blank, Right, Down,
// PgDn forward; Up, PgUp, Left back) and grows or shrinks with "+" and "-";
// a left click takes it as the view, the close button or another button
// leaves the view as it was.
//
// Drag panning (1112): the user presses a button in the view and drags; a
// frame with its diagonals follows the mouse, and on release the view moves
// by the dragged distance. A right button before the press ends it.
#pragma once

#include "frame/point_records.h"

// The detail rectangle: centre and half sizes in mm.
struct TDetailRect {
  double cx = 0, cy = 0, hw = 0, hh = 0;
};

// Page steps over the layout area, left to right, then top to bottom,
// wrapping round at either end.
void StepDetailPageForward(TDetailRect& d, const TExtentsPair& layout);
void StepDetailPageBack(TDetailRect& d, const TExtentsPair& layout);
// Grows by 10 % up to twice the layout's half size; shrinks by 10 % down to
// 5 % of it.
void GrowDetailRect(TDetailRect& d, const TExtentsPair& layout);
void ShrinkDetailRect(TDetailRect& d, const TExtentsPair& layout);
// The detail the overview starts with: the view extent, or when it is wider
// or taller than 80 % of the layout, the upper-left 1 / 2.5 of the layout.
TDetailRect StartDetailRect(const TExtentsPair& view, const TExtentsPair& layout);

void RunJobOverview();
// buttonAlreadyReleased: 0 waits for the release of the button that chose
// the command first.
void PanViewByDragging(int buttonAlreadyReleased);

// The layout functions window (command 26): the whole-drawing
// transformations a plate or sign layout needs, on the current layer or on
// all layers, with their text lines, and the move of a chosen point of the
// layout area to the origin.
#pragma once

#include <cstdint>

#include "frame/point_records.h"

// The alignment code ('L', 'Z' or 'R' plus 0, 64 or 128 vertical choice as
// in the text lines) of the layout area's point that lies at the origin
// (within 0.001); 0 when none does.
uint8_t GetLayoutOriginAlignment(const TExtentsPair& area);
// The shift that brings the area's point of the alignment to the origin; a
// part that is not recognised stays 0.
void GetLayoutOriginShift(uint8_t alignment, const TExtentsPair& area, double& dx, double& dy);
// Shifts the layers of the scope, their text lines and the layout area by
// (dx, dy), after the undo snapshot of the scope.
void ShiftLayoutAndDrawing(double dx, double dy, bool allLayers);
// The entry "BEZUGPRAST": the chooser, then the move.
void MoveLayoutOrigin();
// Runs entry 2-16 of the window once, on the scope the window shows (all
// layers or the current one); the side menu's "Verzerren X/Y/%" and
// "Bezugspunkt" reach entries 6, 7, 8 and 11 through it.
void RunLayoutFunctionItem(int item);
void RunLayoutFunctionsWindow();

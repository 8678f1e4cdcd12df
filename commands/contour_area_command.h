// The area command: measures the area enclosed by the closed contours of the
// current layer by scan lines (view/contour_area.h) and shows it in mm², cm²
// and m²; the contours are then drawn in the colour of their turn.
#pragma once

#include "frame/data_slots.h"

// The area command of the current layer.
void ShowContourArea();

// Draws each contour of ramFile in colour 10 or 9 by its turning direction,
// with the legend pictures in the prompt strip.
void ShowContourDirections(TRamFile& ramFile);

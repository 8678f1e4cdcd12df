// The area a text line's placement covers: its four corners and, for a line
// on a circle, the two arcs of its band.
#pragma once

#include "frame/text_records.h"

struct TTextPlacementBounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// False when a corner or arc point is not a finite number a float extent can
// hold (the placement then counts for nothing).
bool GetTextPlacementBounds(const TTextPlacement& placement, TTextPlacementBounds& bounds);

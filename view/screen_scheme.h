// The screen scheme: the colours and point counts of rubber bands and
// previews (the palette and paper colour are in view/relief_palette.h).
#pragma once

#include <cstdint>

// The palette, the relief ramps and the gradient bar.
#include "view/relief_palette.h"

// --- rubber bands and previews --------------------------------------------------------
// Colour of rubber bands, previews and markers drawn in xor (a setting of
// the screen scheme, fixed until it exists). The points of a curve preview,
// CurvePointCount, belong to the curve walk (model/curve_records.h).
extern int16_t BandColor;

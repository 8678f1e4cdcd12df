// How well a text stands out from its ground: the contrast of two colours
// and the least a readable text needs.
#pragma once

#include "platform/draw.h"

// The lighter relative luminance over the darker, each plus 0.05 (1 the
// same colour, 21 black on white).
double ColourContrast(plat::TColorRef a, plat::TColorRef b);
// Below this contrast a text cannot be told from its ground (black on dark
// blue is 1.3, grey 128 on silver 2.2).
constexpr double kLeastTextContrast = 1.5;

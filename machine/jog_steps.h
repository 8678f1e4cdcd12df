// The jog step table and the bar that shows the chosen step. Jog keys pick
// an index; the table turns it into millimetres:
//
//   index  0    1    2    3   4   5   6  7  8  9  10  11  12   13   14   other
//   mm   0.01 0.02 0.05 0.1 0.2 0.5  1  2  5 10  20  50 100  200  500   1000
#pragma once

#include <cstdint>

#include "ui/panels.h"

// The step of the index in millimetres; any index above 14 gives 1000.
float GetJogStepSize(uint8_t index);

// The step bar in the box (window pixels): the inner width x2 - x1 - 2 filled
// in colour 15 for step / maximum of it, the rest light grey (260), the step
// with two decimals centred over it. A step at or above the maximum fills the
// whole inner width; a maximum of 0 or less fills nothing.
void DrawJogStepBar(const TBox& box, float maximum, float step);

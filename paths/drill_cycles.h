// The drill cycles of the drill patterns: the path block of plunges and bores
// written into the chosen layer's file at the holes the patterns place. The
// dialog that asks their values is drill_dialog.h.
#pragma once

#include <cstdint>

#include "frame/point_records.h"

// The drilling values: tool and target layer, and parameter block 35 as the
// drilling dialog left it.
struct TDrillValues {
  int16_t tool = 0;
  int16_t layer = 0;
  uint8_t block[57] = {};
};

// One path block in the chosen layer's file: at every hole a peck drilling
// (hole as wide as the tool) or a circular bore with its finishing circle.
void WriteDrillCycles(const TPointRecord* holes, int32_t count, const TDrillValues& values);

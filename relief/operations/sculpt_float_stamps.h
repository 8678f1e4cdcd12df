// Sculpting on a float relief held in memory (rows in work order, heights
// in mm): the relief-file tool and the smoothing brush, the float twins of
// the 16-bit forms in sculpt_operation.
#pragma once

#include <cstdint>

#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/sculpt_stamps.h"

// The relief file (loaded once, its size box low..high) pressed at the
// sample: scaled to 2 x radius X by 2 x radius Y and the height H, centred
// on the sample, turned by the angle (plus the path direction when the tool
// turns), its lowest cell on the lower limit; the Z use as for the stamps.
void StampReliefFileToolFloat(TReliefGrid& g, const TSculptTool& t, const TFloatInsert& insert,
                              const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s);
// The brush: every cell of work with a height becomes the weighted mean of
// source's cells (same grid order) around it, the window radius the cell's
// height (mm) times radius, the weights the falling form of the kind; the
// mean times level. ErrorCode 1 on Esc (work unchanged).
void SmoothSculptedFloatRelief(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                               float level);

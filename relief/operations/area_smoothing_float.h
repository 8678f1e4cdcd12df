// The area smoothing on a float relief: the float twins of area_smoothing's
// 16-bit computations, over float reliefs held in memory (rows in work
// order, heights in mm, no height -9999.999 or less), never rounded.
//
// Fixed radius: the float work relief's cells inside the store's contours
// (with around = 1 also up to a frame around them) copied into a blank
// relief, the same world row for every row; each cell with a height
// becomes the mean of the cells with a height within n - 1 weighted by the
// kernel of FixedSmoothingKernel (a zero weight sum: its own height), times
// the level, limited to +-9999.
// Transition: a ramp rising from 0 at the region's edge to 1 at the
// transition width (nearest distance, every third column, the gaps filled),
// then the variable smoothing over the float work relief. Lines: the band
// profile stamped along the lines, then the variable smoothing.
// Variable radius: every cell v of the work relief with a height becomes
// the mean over a window of radius v x radius (at least one cell a side,
// radius at most 100 X steps) of the source's cells with a height,
// weighted by the falling form of the kind at round(7000 x the normalised
// distance), times the level.
#pragma once

#include <cstdint>

#include "relief/core/relief_grid.h"
#include "relief/operations/area_smoothing.h"

// The variable smoothing (source and work of the same grid). ErrorCode 1
// on Esc (work unchanged).
void SmoothFloatByVariableRadius(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                                 float level);
// The fixed-radius smoothing of g's cells with a height, in place.
// ErrorCode 1 on Esc (g unchanged).
void SmoothFloatReliefWithKernel(TReliefGrid& g, uint8_t kind, float radius, float level);
// The cells of the float work relief "SRELAR0.TMR" inside the store's
// contours (and the frame with around = 1) into g's rows; false when the
// relief cannot be read or its grid differs, or on Esc.
bool CopyWorkReliefInsideContours(TReliefGrid& g, uint8_t around, bool show);
// The operations on "SRELAR0.TMR" and the store's contours, committed by
// the mode; nothing committed on a failure. The offset regions (types 2 to
// 5) take the contours the caller put into the store.
void SmoothFloatAreaFixed(const TAreaSmoothingParams& p, bool show);
void SmoothFloatAreaTransition(const TAreaSmoothingParams& p, bool show);
// Along the store's lines: the band (1 on the line, 0 at the radius, flat
// up to the transition when it is above 0.01) stamped with round ends,
// then the variable smoothing.
void SmoothFloatAlongLines(const TAreaSmoothingParams& p, bool show);

// Small services the relief milling commands share: the choice of the
// tool-radius correction method, the relief output mode after relief paths
// were computed, the clearing angle step, the milling relief's header, the tool header of a path
// layer file and a few numeric helpers.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "relief/machining/tool_compensation.h"


// A popup at x = row * 8, y = 0: entry 1 (exact, method 2) or entry 2
// (pointed corners, method 3); leaving it otherwise keeps method.
void ChooseToolCorrectionMethod(int row, TCompensationMethod& method);
// Relief output mode 1 and the depth range into parameter block 5.
void StoreReliefMillingResult(float depthRange);
// The spiral and block clearing's angle step in degrees, read from and
// written into parameter block 5 (the projection settings).
float ReadClearingAngleStep();
void WriteClearingAngleStep(float degrees);
// The header of "RELAR1.TMR" through a data-file slot, checked with a warning.
void ReadMillingReliefHeader(TReliefHeader& h);
// Rewrites "PLayer" + layer + ".TMP" with the 12 tool header records of
// tool record number tool.
void WriteToolHeaderToPathLayer(int32_t layer, int32_t tool);

// (tip + ball) x percent / 100.
float PercentOfToolRadius(float percent, float ball, float tip);
// Adds m = max(a, b), or 2m when kind is below 2, to x and y.
void AddToolMargin(float a, float b, int kind, float& x, float& y);
// value right-aligned in width characters (plain for width <= 0), at most 10.
std::string FormatIntegerWidth(int32_t value, int width);

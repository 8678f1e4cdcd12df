// Special deep cutting of the preview's path list ("VekARH0.TMP"): the
// contours cut deep in passes with one tool along a slanted wall. At depth
// z the path lies at the wall's half-width h(z) = tan(a) z' + tip width
// from the contour (a the cutting angle; z' = z - (1 - sin a) x ball radius
// for a ball tool, else z), plus the tip offset. Every pass is a path block
// of its own (tool header with the pass depth) in path layer file 0,
// reached by ramps between the levels; the area left inside is cleared at
// every pass or only at the last, by the clearing letters of method
// machining. The values live in parameter block 7, bytes 75-106.
//
// Work files: "VekAR1.TMP" prepared contours, "VekAR10.TMP" scratch, path
// layer files 1 (one pass's wall) and 10 (one pass's clearing).
#pragma once

#include <cstdint>
#include <vector>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "paths/compensation_settings.h"

// The menu's picture keys.
constexpr const char* kDeepCutPicture = "_SPEZTIEFESCHN";

// One pass: from the depth `from` down to `to`; the last pass ends at the
// cutting height.
struct TDeepCutPass {
  float from = 0, to = 0;
  bool last = false;
};

// Tip radius + ball radius x cos(flank angle); the ball term is 0 without
// a ball radius.
float ComputeEffectiveTipWidth(const TToolRecord& tool);
// The wall's half-width at depth z (angle in degrees).
float ComputeDeepCutHalfWidth(const TToolRecord& tool, float angle, float tipWidth, float z);
// The larger of 1.05 w and w + 0.01, but not above w + e.
float ComputeMarginDistance(float w, float e);
// Pass count for the height and depth per pass: the whole passes, plus one
// when the remainder exceeds 0.001.
int16_t RecountDepthPasses(float height, float perPass);
// The passes: to = from + perPass capped at the height, until the height
// is reached within 0.001. Empty for a depth per pass below 0.001 or a
// height not above 0 (or either no number).
std::vector<TDeepCutPass> ComputeDeepCuttingPasses(float height, float perPass);

// The value rules of the menu's forms: the height (and angle) recounts the
// passes when the depth per pass was set last, else divides the height by
// the pass count; a depth per pass recounts the passes; a pass count
// divides the height.
void SetDeepCutHeightAndAngle(TCompensationSettings& s, float height, float angle);
void SetDeepCutPassDepth(TCompensationSettings& s, float perPass);
void SetDeepCutPassCount(TCompensationSettings& s, int16_t count);
// The checks of the menu's OK line in order: 3220 a cutting angle below
// the tool's flank angle; 3221 a tip width below 0.01 (which becomes
// 0.01); 4960 a tool without tip or ball radius, feeds or change station;
// 0 passed.
int16_t CheckDeepCuttingValues(TCompensationSettings& s, const TToolRecord& tool);

// The menu over a copy of block 7: true when confirmed and stored.
bool EditSpecialDeepCutting(TCompensationSettings& settings);
// The passes with the settings; extent: the preview's extent (grown).
void RunSpecialDeepCuttingPasses(const TCompensationSettings& settings, TExtentsPair& extent);
// Command 2023: the menu, then the passes.
void RunSpecialDeepCutting(TExtentsPair& extent);

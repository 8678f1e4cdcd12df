// The radius-and-height dialog: a circular arc given by two of radius R,
// height H and chord width W, the third computed at once; a yes/no choice
// for the side of the arc (J: the height is taken negative) and an optional
// third value V. The panel stands in the top-right corner of the window.
#pragma once

#include <cstdint>

// Which two values are given.
constexpr int kArcPairRadiusHeight = 1;
constexpr int kArcPairRadiusWidth = 2;
constexpr int kArcPairHeightWidth = 3;

// The height stays this far below the radius, and the radius this far above
// the half chord.
constexpr double kArcValueGap = 0.0001;

constexpr int16_t kMsgArcDialogCaption = 252;
constexpr int16_t kMsgArcPairLabel = 2436;
constexpr int16_t kMsgArcRadiusLabel = 994;
constexpr int16_t kMsgArcHeightLabel = 995;
constexpr int16_t kMsgArcWidthLabel = 996;
constexpr int16_t kMsgArcSideLabel = 997;
constexpr int16_t kMsgArcThirdLabel = 998;
constexpr int16_t kMsgArcFlatRefused = 5185;  // pair 3 with height 0

struct TArcDialogValues {
  float radius = 0.0f;
  float height = 0.0f;  // kept positive while the dialog runs
  float width = 0.0f;
  float third = -1.0f;  // offered only when not negative
  int pair = kArcPairRadiusHeight;
  char side = 'N';      // 'J': the height is negative
};

// The values as the dialog starts with them: side from the sign of H, H made
// positive and at most R - 0.0001 (never negative), W from R and H.
void PrepareArcDialogValues(float radius, float height, float third, TArcDialogValues& v);
// The value the pair does not give, from the two it gives:
// pair 1 W from R and H (R raised to H + 0.0001 when smaller), pair 2 H from
// R and W (R raised to W/2 + 0.0001), pair 3 R from H and W (H raised to
// 0.0001 when smaller: a flat arc has no radius). Never a value that is not finite.
void RecomputeArcDialogValues(TArcDialogValues& v);

// The dialog on the caller's values; true on OK (H negative with side J),
// false on cancel with the values as they were.
bool RunArcDialog(float& radius, float& height, float& third);
// The service the constructions call: the arc dialog.
bool AskRadiusAndHeight(float& radius, float& height, float& third);

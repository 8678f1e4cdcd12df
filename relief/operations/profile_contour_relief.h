// The profile relief in closed contours ("SPIEGF", kind -994, command
// 1722): a profile curve swept inward from the edge of the marked closed
// contours (or, around the contour, also over the area between them and a
// frame around their box). The heights come from the contour-distance
// relief (profile_distance_relief.h): the profile "SPVERL.TMP" with its
// heights times the level and its length times the distortion, measured by
// the method, every gap-width-th column computed and the gaps filled, the
// row-window filter run n times with level n, combined by the mode.
//
// Property line (reals with three decimals, integers in digits):
//   SPIEGF "profile" mode gap lower passes method level distortion around
// the profile curve without the project folder. Level and distortion read
// back clamped: 0 gives 1, below 0.01 gives 0.01, above 100 gives 100;
// the dialog clamps what the user types the same way, so that a new
// operation and its replay compute alike. Without a line: no profile,
// mode 4, gap 2, lower 0, passes 0, method 1, level 1, distortion 1,
// around 0.
//
// Parameter block 63 (TDistanceReliefParams) keeps the last confirmed
// values as the start of a new operation; a block never stored (all zero)
// starts from the line reader's defaults.
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_distance_relief.h"

constexpr const char* kProfileContourKeyword = "SPIEGF";

struct TProfileContourParams {
  std::string profileName;  // resolved against the project folder; empty: none
  uint8_t mode = 4;
  uint8_t gapWidth = 2;     // 1..5
  float lowerLimit = 0;     // mm, added to every height
  uint8_t passes = 0;       // smoothing passes 0..5
  uint8_t method = kDistanceNearest;
  float level = 1;          // Z scale of the profile
  float distortion = 1;     // X scale of the profile
  uint8_t around = 0;       // 1: the area up to a frame around the contours too
};

// --- the record ------------------------------------------------------------------------------
// The scale of level and distortion as the line reader and the dialog keep it.
float ClampProfileContourScale(float value);
void ReadProfileContourParams(int32_t n, TProfileContourParams& params);
bool WriteProfileContourParams(const std::string& vectorFile, const TProfileContourParams& params);
// The values as the contour-distance relief takes them.
TDistanceReliefParams ProfileContourDistanceParams(const TProfileContourParams& params);

// --- entry and replay ------------------------------------------------------------------------
void GenerateProfileContourRelief(uint8_t entry);
void ReplayProfileContourOperation(int32_t n);

// Rows of the dialog (title message 1371; the mode rows from 9 with scale
// and minimum-with-clearing, active 17, OK 18).
constexpr int kProfileContourOpenRow = 1, kProfileContourLowerRow = 2, kProfileContourGapRow = 3,
              kProfileContourPassesRow = 4, kProfileContourMethodRow = 5, kProfileContourLevelRow = 6,
              kProfileContourDistortionRow = 7, kProfileContourAroundRow = 8, kProfileContourModeRows = 9;
constexpr int kProfileContourActiveRow = 17, kProfileContourOkRow = 18;
struct TProfileContourDialog {
  TProfileContourParams params;
};
extern const TGeneratorKind ProfileContourKind;
extern const TGeneratorSteps<TProfileContourDialog> ProfileContourSteps;

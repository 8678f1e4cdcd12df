// The weave strand relief (kind "RWEAS1", menu code 1818): a cross-section
// profile swept along one marked contour whose height changes along it:
// from a start height along a smooth transition to a flat middle stretch
// at a second height, then along a second transition to an end height.
// Laid strand by strand (a high middle over, a low one under), such
// operations build weaves by hand; no crossings are looked for.
//
// Property line (numbers as operation_params.h writes them):
//   RWEAS1 "profile" inner startTransition startHeight middlePosition
//          middleHeight endTransition endHeight lower mode
// A height factor f stands for the z offset (f - 1) x h0, h0 the profile's
// centre height: 1 keeps the profile, 2 lifts it by h0, 0 sinks it by h0.
// The middle stretch of the inner width is centred at middle position x
// the contour length L (M1 .. M2); each transition is the cubic Bezier
// curve (0, zA) (cA, zA) (cA, zM) (M1, zM) with cA = M1 x start transition
// (the second from M2 alike, cE = (L - M2) x end transition), sampled in
// 40 steps, made and replayed alike so a recompute gives the same relief.
// Several contours, or a middle stretch reaching to within 0.01 mm of an
// end, are refused with a message (9482, 9485) and nothing is combined or
// kept, as for a profile without centre height (9484).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr TPropertyKind kKindWeaveStrand = -961;  // "RWEAS1"
constexpr int kStrandTransitionSteps = 40;
constexpr int kStrandLeastSteps = 10, kStrandMostSteps = 50;
constexpr double kStrandEndGap = 0.01;  // the middle stretch keeps this from either end

struct TWeaveStrandParams {
  std::string profileName;
  float innerWidth = 5;
  float startTransition = 0.5f;
  float startHeight = 1;
  float middlePosition = 0.5f;
  float middleHeight = 2;
  float endTransition = 0.5f;
  float endHeight = 1;
  float lowerLimit = 0;
  uint8_t mode = 1;
};

bool WriteWeaveStrandParams(const std::string& vectorFile, const TWeaveStrandParams& p);
void ReadWeaveStrandParams(int32_t n, TWeaveStrandParams& p);

// The transition table of the cubic Bezier curve through the four points
// (x the distance, y the height), sampled in steps intervals.
void BuildTransitionCurveTable(const double (&x)[4], const double (&y)[4], int steps, TProfileTable& table);
// The height path of the contour (distances are written into its z) for
// centre height h0; steps per transition clamped to 10..50; returns the
// error word (height_paths.h, or kHeightPathMiddleOutside).
int16_t BuildStrandHeightPath(std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                              const TWeaveStrandParams& p, int steps, double h0);
// The relief of the store's contour; false when nothing was combined.
bool ComputeWeaveStrandRelief(const TWeaveStrandParams& p, int steps, bool newFlag);

// Rows: profile 1, start height 2, start transition 3, middle height 4,
// middle position 5, end height 6, end transition 7, inner width 8, lower
// limit 9, mode rows from 10.
constexpr int kStrandProfileRow = 1, kStrandStartHeightRow = 2, kStrandStartTransitionRow = 3,
              kStrandMiddleHeightRow = 4, kStrandMiddlePositionRow = 5, kStrandEndHeightRow = 6,
              kStrandEndTransitionRow = 7, kStrandInnerRow = 8, kStrandLowerRow = 9, kStrandModeRows = 10;
constexpr int16_t kMsgStrandTitle = 3410;
constexpr int16_t kMsgStrandMiddleOutside = 9485;
extern const TGeneratorKind WeaveStrandKind;
extern const TGeneratorSteps<TWeaveStrandParams> WeaveStrandSteps;

void GenerateWeaveStrandRelief(uint8_t flag);
void ReplayWeaveStrandOperation(int32_t n);

// The edge surface ("RANDFL", kind -993): a flat surface of one height
// inside the marked closed contours, or around them (between the contours
// and the relief's frame), its edge optionally shaped by a profile curve
// stamped along every contour (path_stamping.h: round ends, base 0, by
// minimum when the profile rises above its start, else by maximum).
//
// The fill sets every cell of a span to round(height / Z unit) (the height
// in mm in the float relief), replacing what the work relief held; fewer
// than 4 contour records fill nothing (the stamping still runs).
//
// Property line (numbers as operation_params.h writes them):
//   RANDFL "profile" height edge mode around
// the profile curve without the project folder (".PLI" for none), the
// height (mm), the edge profile flag (1 stamp), the combination mode and
// the around flag (1 around the contours). Without a line: no profile,
// height 0, edge 1, mode 4, around 0; an edge or mode value outside 0..254
// reads 4.
//
// The profile is copied to "SPVERL.TMP" before each computation and that
// file is emptied when the operation has none: an operation whose profile
// has gone stamps nothing rather than the profile an earlier operation
// left there (and its replay names the missing file).
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/generator_frame.h"

constexpr const char* kEdgeSurfaceKeyword = "RANDFL";
constexpr const char* kEdgeNoProfileName = ".PLI";

struct TEdgeSurfaceParams {
  std::string profileName;  // resolved against the project folder; empty: none
  float height = 0;
  uint8_t edgeProfile = 1;
  uint8_t mode = 4;
  uint8_t around = 0;
};

// --- the record ------------------------------------------------------------------------------
// ".PLI" reads back as no profile (an empty name).
void ReadEdgeSurfaceParams(int32_t n, TEdgeSurfaceParams& params);
// The name as given, ".PLI" for none.
bool WriteEdgeSurfaceParams(const std::string& vectorFile, const TEdgeSurfaceParams& params);

// --- entry and replay ------------------------------------------------------------------------
void GenerateEdgeSurfaceRelief(uint8_t entry);
void ReplayEdgeSurfaceOperation(int32_t n);

// --- the computation -------------------------------------------------------------------------
// The contours of the vector store filled (inside, or around with the
// frame) and, with edge, the profile of "SPVERL.TMP" stamped along them;
// combined by mode. The float form sets ErrorCode from the error word.
void ComputeEdgeSurfaceRelief(bool edge, uint8_t mode, bool around, bool showSpans, float height);
void ComputeEdgeSurfaceReliefFloat(bool edge, uint8_t mode, bool around, bool showSpans, float height);

// Rows of the dialog (title message 1955; the mode rows from 5 with invert
// and scale, active 13, OK 14).
constexpr int kEdgeProfileRow = 1, kEdgeHeightRow = 2, kEdgeFlagRow = 3, kEdgeAroundRow = 4, kEdgeModeRows = 5;
struct TEdgeSurfaceDialog {
  TEdgeSurfaceParams params;
};
extern const TGeneratorKind EdgeSurfaceKind;
extern const TGeneratorSteps<TEdgeSurfaceDialog> EdgeSurfaceSteps;

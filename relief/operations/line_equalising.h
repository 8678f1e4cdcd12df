// Line equalising ("LINIEA", kind -991): inside the marked closed contours
// a surface that is 0 on the contour edge and reaches a given height on a
// level line (a segment, or a single point when its ends coincide). With d
// the distance of the cell to the contours, f its distance to the level
// line (the perpendicular one when the foot lies on it, else the nearer
// end) and g = d + f (0 gives height 0):
//   transition 0  height d / g          (0 where d is not above 0)
//   transition 1  height (1 - (f/g)^2)
//   transition 2  height (3m^2 - 2m^3), m = d / g
// A cell takes round(height / Z unit) when that is above what it holds; no
// lower limit. With a cell step n only every n-th column and the two at
// each span end are computed and the rows gap-filled.
//
// Property line (numbers as operation_params.h writes them):
//   LINIEA mode startX startY endX endY height transition cellStep
// Without a line: 4 0 0 0 0 1 0 1; a cell step of 0 reads 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kLineEqualisingKeyword = "LINIEA";
constexpr uint8_t kLevelCellStepMax = 5;

struct TLineEqualisingParams {
  uint8_t mode = 4;          // TReliefCombineMode, bit 7 inactive
  TPointRecord start{};      // type 10 once read or picked
  TPointRecord end{};        // type 10 while it differs from the start, else 0
  float height = 1;          // mm, reached on the level line
  int16_t transition = 0;    // 0 linear, 1 parabolic, 2 cubic
  uint8_t cellStep = 1;      // 1 to 5
};

// --- the record ------------------------------------------------------------------------------
void ReadLineEqualisingParams(int32_t n, TLineEqualisingParams& params);
bool WriteLineEqualisingParams(const std::string& vectorFile, const TLineEqualisingParams& params);

// --- the computation -------------------------------------------------------------------------
// The height of a cell centre from its distances d and f is the guide
// curve's blend: BlendGuideHeight(d, f, height, transition).
// The distance of (x, y) to the level line.
double DistanceToLevelLine(const TLineEqualisingParams& p, double x, double y);
// The heights of cell centres (x, y), the contours as loaded (starts of
// type 11, points type 10). indexed: the nearest contour segment through
// a nearest-segment scan over blocks of `cell` (points asked row by row
// share their work); otherwise every segment is walked; both give the
// same result.
std::vector<double> EvaluateLineEqualisingHeights(const std::vector<TVectorRecord>& contours,
                                                  const TLineEqualisingParams& p, double cell,
                                                  const std::vector<TPointRecord>& points, bool indexed);
// The same for the cells of relief h, as the computation measures them:
// the nearest contour segment of a cell three cells or more inside from a
// distance field over the relief's cells (TNearestCells: within its
// tolerance of the walk's), of a cell nearer the edge from the scan.
std::vector<double> EvaluateLineEqualisingCells(const std::vector<TVectorRecord>& contours,
                                                const TLineEqualisingParams& p, const TReliefHeader& h,
                                                const std::vector<TPointRecord>& points);
// The contours of "VekAR1.TMP" into the work relief, closed with the mode;
// showSpans draws each finished span. Esc: error 1, the relief unchanged.
void ComputeLineEqualisingRelief(const TLineEqualisingParams& p, bool showSpans);

// --- entry and replay ------------------------------------------------------------------------
void GenerateLineEqualisingRelief(uint8_t entry);
void ReplayLineEqualisingOperation(int32_t n);

// Rows of the dialog (title message 1952; the mode rows from 5, active 11, OK 12).
constexpr int kLevelRowLine = 1, kLevelRowHeight = 2, kLevelRowTransition = 3, kLevelRowCellStep = 4,
              kLevelModeRows = 5;
struct TLineEqualisingDialog {
  TLineEqualisingParams params;
  bool shown = false;  // the line and its markers stand on screen
};
extern const TGeneratorKind LineEqualisingKind;
extern const TGeneratorSteps<TLineEqualisingDialog> LineEqualisingSteps;

// The directional surface ("SURFAR", kind -971): the area inside the
// marked closed contours cut into spans by straight lines perpendicular to
// a direction (angle counter-clockwise from +X); across each span the
// profile curve is stretched to the span's length and its heights scaled
// by the same factor (k = t x span / profile length), so narrow parts get
// low and wide parts high cross-sections. An optional scale curve gives t
// along the direction, measured from one side of the contours' box, the
// other or both (symmetric about the middle); past its length t is 1.
//
// The scan turns the contours by -(angle + 90 degrees) about (0, 0), so the
// direction points to -Y, and walks lines from the top down in steps of the
// relief's Y step; each span's crossings are turned back and the span is
// stepped cell by cell (round(|d| / step) + 1 points along its dominant
// axis), each cell taking the larger of its value and round((profile
// height x k + lower limit) / Z unit). A span of at most one point takes
// the profile's middle height. Gaps of up to 5 cells are then filled along
// the rows and the rows smoothed the chosen number of times.
//
// While the dialog runs an arrow in XOR colour 12 shows the direction over
// the contours; it turns with the angle while the angle is asked.
//
// Property line (numbers as operation_params.h writes them):
//   SURFAR angle lower "profile" "scale" mode smoothing direction
// an empty scale curve written "*". Without a line: 0 0, no curves, mode 4,
// smoothing 0, direction 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "relief/operations/generator_frame.h"

constexpr const char* kDirectionalSurfaceKeyword = "SURFAR";
constexpr const char* kNoScaleCurveWord = "*";
constexpr uint8_t kMeasureFromLeft = 0, kMeasureFromRight = 1, kMeasureFromBoth = 2;
constexpr uint8_t kDirectionalSmoothingMax = 5;

struct TDirectionalSurfaceParams {
  float angle = 0;       // degrees
  float lowerLimit = 0;  // mm
  std::string profileName;
  std::string scaleName;  // empty: none
  uint8_t mode = 4;
  uint8_t smoothing = 0;
  uint8_t direction = kMeasureFromLeft;
};

// --- the record ------------------------------------------------------------------------------
void ReadDirectionalSurfaceParams(int32_t n, TDirectionalSurfaceParams& params);
bool WriteDirectionalSurfaceParams(const std::string& vectorFile, const TDirectionalSurfaceParams& params);

// --- the computation -------------------------------------------------------------------------
// The contours of "VekAR1.TMP" filled into the work relief with the
// profile (and scale) curve files named; closed with the mode. Nothing
// happens for a profile shorter than 0.01 mm.
void ComputeDirectionalSurfaceRelief(uint8_t mode, uint8_t smoothing, uint8_t direction, bool showCells,
                                     const std::string& scaleName, const std::string& profileName, float angle,
                                     float lowerLimit);

// --- entry and replay ------------------------------------------------------------------------
void GenerateDirectionalSurfaceRelief(uint8_t entry);
void ReplayDirectionalSurfaceOperation(int32_t n);

// --- the direction arrow ---------------------------------------------------------------------
// From C - L (cos a, sin a) to C + L (cos a, sin a) over the box of the
// contours (C its centre, L the largest of half its width, half its height
// and minHalf), with a head of two barbs at the second end that end 2 % of
// viewHeight back along the shaft and 1 % of it to either side: shaft,
// barb, barb, each from (x1, y1) to (x2, y2) in mm.
struct TArrowLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct TArrowBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::array<TArrowLine, 3> DirectionArrowLines(const TArrowBox& box, double angleDegrees, double minHalf,
                                              double viewHeight);
// Screen rectangles [x1, x2) x [y1, y2) that cover area but none of holes.
struct TArrowRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<TArrowRect> RectsOutside(const TArrowRect& area, const std::vector<TArrowRect>& holes);

// The arrow of the dialog: drawn in XOR colour 12 (drawn again it is
// gone), never over the side panel, whose saved screen would otherwise
// take it in.
struct TDirectionArrow {
  TArrowBox box;
  bool shown = false;
  float angle = 0;              // the angle it is shown for
  std::vector<TArrowRect> holes;  // kept free of it
};

// Rows of the dialog (title message 2563; the mode rows from 7, active 13, OK 14).
constexpr int kDirProfileRow = 1, kDirScaleRow = 2, kDirMeasureRow = 3, kDirAngleRow = 4, kDirLowerRow = 5,
              kDirSmoothingRow = 6, kDirModeRows = 7;
struct TDirectionalSurfaceDialog {
  TDirectionalSurfaceParams params;
  TDirectionArrow arrow;
};
extern const TGeneratorKind DirectionalSurfaceKind;
extern const TGeneratorSteps<TDirectionalSurfaceDialog> DirectionalSurfaceSteps;

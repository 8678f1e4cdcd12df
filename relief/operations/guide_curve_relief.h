// The relief along guide curves ("POLYLA", kind -970): inside the marked
// closed contours every cell rises from 0 at the contour edge to the
// height of the guide curves the user draws inside them. A guide curve is
// a cubic Bezier curve whose four control points carry heights; it is
// divided into CurvePointCount straight pieces (at most 80) in x, y and z
// alike. With a the distance of the cell to the contours, b the distance
// to the curve's nearest point and z the curve's height there, c = a + b:
//   profile 0  z a / c          (straight)
//   profile 1  z (1 - (b/c)^2)  (parabola)
//   profile 2  z (3e^2 - 2e^3), e = a / c  (S-curve)
// and 0 where c = 0. Curve choice 1 takes the one nearest curve point of
// all curves (no curves: 0); choice 2 the greatest blended height over the
// curves, at least 0. The lower limit is added to every computed height;
// a cell takes round(height / Z unit) when that is above what it holds.
// With a cell step n only every n-th column and the two at each span end
// are computed and the rows gap-filled; then the row-window smoothing.
//
// Property line (numbers as operation_params.h writes them):
//   POLYLA lower mode profile cellStep smoothing choice
// Without a line: 0 4 0 2 0 1; a cell step of 0 reads 1.
//
// Guide curve file "VekAR2.TMP" per curve: a contour start at P0 (z 0),
// then P0, C1, C2 and P3 as 3D points (x, y, height). Stored behind the
// operation's contours after the second-part mark, so a height is kept
// within +-9999: -10000 and -10001 would read back as curve headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kGuideReliefKeyword = "POLYLA";
constexpr const char* kGuideCurveFile = "VekAR2.TMP";
constexpr int kGuideCurveMax = 1000;          // places of the curve array
constexpr int kGuideSegmentsMax = 80;         // pieces of a curve the computation reserves
constexpr float kGuideCurveHeightLimit = 9999.0f;  // a control point's height is kept within +-
constexpr uint8_t kGuideCellStepMax = 5;
constexpr uint8_t kGuideSmoothingMax = 5;
constexpr int16_t kMsgGuideCurveArrayFull = 9435;

#pragma pack(push, 1)
// P0 start, C1 and C2 the inner control points, P3 end; z the heights (mm).
struct TGuideCurve {
  TVectorRecord p[4];
};
static_assert(sizeof(TGuideCurve) == 52);
#pragma pack(pop)

struct TPolylineReliefParams {
  float lowerLimit = 0;
  uint8_t mode = 4;         // TReliefCombineMode, bit 7 inactive
  int16_t profile = 0;      // 0 straight, 1 parabola, 2 S-curve
  uint8_t cellStep = 2;     // 1 to 5
  uint8_t smoothing = 0;    // passes, 0 to 5
  uint8_t curveChoice = 1;  // 1 nearest curve, 2 greatest height
};

// --- the record ------------------------------------------------------------------------------
void ReadPolylineReliefParams(int32_t n, TPolylineReliefParams& params);
bool WritePolylineReliefParams(const std::string& vectorFile, const TPolylineReliefParams& params);

// --- the curves ------------------------------------------------------------------------------
// The pieces a curve is divided into: CurvePointCount within 1..80.
int GuideCurveSegments();
// Point k of n (k = 0..n) of the curve, type 10.
TVectorRecord ExpandGuideCurvePoint(const TGuideCurve& curve, int k, int n);
// The curves of a guide curve file: per curve one record skipped and four
// read; ends at the first group of fewer than four records or at
// kGuideCurveMax curves.
std::vector<TGuideCurve> ReadGuideCurves(const std::string& name);
// The file written from the curves, every height kept within +-9999.
bool WriteGuideCurves(const std::string& name, const std::vector<TGuideCurve>& curves);
// The nearest control point to (x, y) of the curves, closer than 10000 mm:
// curve index and point 1..4, curve -1 when none.
void FindNearestControlPoint(const std::vector<TGuideCurve>& curves, double x, double y, int& curve, int& point);
// A height scrolled by the scroll bar from position p to q: snapped to
// 1/30 mm, 1/30 mm per position (up, to a smaller position, raises it),
// kept within +-9999.
float ScrolledGuideHeight(float z, int32_t p, int32_t q);

// --- the computation -------------------------------------------------------------------------
// The blended height (the profiles above); line equalising blends with it too.
double BlendGuideHeight(double a, double b, double z, int profile);
// The heights of cell centres (x, y) before the lower limit, the contours
// as loaded (starts of type 11, points type 10). indexed: the nearest
// segments are searched by nearest-segment scans over blocks of `cell`
// (points asked row by row share their work), and curve choice 2 walks
// only the curves that can win in the point's block; otherwise every
// segment and every curve is walked; both give the same result.
std::vector<double> EvaluateGuideCells(const std::vector<TVectorRecord>& contours,
                                       const std::vector<TGuideCurve>& curves, int segments, int profile,
                                       uint8_t curveChoice, double cell, const std::vector<TPointRecord>& points,
                                       bool indexed);
// The same for the cells of relief h, as the computation measures them:
// the nearest contour segment of a cell (and with curve choice 1 the
// nearest curve segment) from distance fields over the relief's cells
// (TNearestCells: within its tolerance of the walk's); with curve choice 2
// each curve's nearest as the walk finds it.
std::vector<double> EvaluateGuideReliefCells(const std::vector<TVectorRecord>& contours,
                                             const std::vector<TGuideCurve>& curves, int segments, int profile,
                                             uint8_t curveChoice, const TReliefHeader& h,
                                             const std::vector<TPointRecord>& points);
// Expects the operation's chain (contours, marker, curves) in the vector
// store; leaves the contours there and the curves in "VekAR2.TMP";
// computes into the work relief and closes it with the mode. showCells
// draws each computed cell. Esc: error 1, the relief unchanged.
void ComputePolylineRelief(const TPolylineReliefParams& p, bool showCells);

// --- entry and replay ------------------------------------------------------------------------
void GeneratePolylineRelief(uint8_t entry);
void EditPolylineReliefOperation();
void ReplayPolylineOperation(int32_t n);

// Rows of the dialog (title message 2566; the mode rows from 11, active 17, OK 18).
constexpr int kPolylineRowAdd = 1, kPolylineRowMove = 2, kPolylineRowDelete = 3, kPolylineRowScroll = 4,
              kPolylineRowType = 5, kPolylineRowProfile = 6, kPolylineRowLower = 7, kPolylineRowCellStep = 8,
              kPolylineRowSmoothing = 9, kPolylineRowChoice = 10, kPolylineModeRows = 11;
struct TPolylineReliefDialog {
  TPolylineReliefParams params;
  std::vector<TGuideCurve> curves;
};
extern const TGeneratorKind PolylineReliefKind;
extern const TGeneratorSteps<TPolylineReliefDialog> PolylineReliefSteps;

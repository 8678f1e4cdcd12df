// Relief heights by the distance to marked contours through a profile:
// every cell inside the contours of the vector store (with the frame flag,
// between the work area's frame and the contours) takes the profile's
// height at the cell's distance from the contours, plus a height offset D.
//
// Measures (TContourDistanceMethod, the low two bits):
//   1 (and 0)  the nearest distance to the contour lines: exact over the
//              segments up to 50 records, above that over the contours
//              resampled to points one X step apart, taken from a band of
//              +-(L + 3 Y steps) around the scan line;
//   2 + 16 k   ball measure k over the resampled points: r = sqrt(a), a
//              from S = sum of w(d) over the n points at d > 0,
//                k = 0, 7, 9 and above 8: w = 1/d^4; k = 1, 6: 1/d^6;
//                k = 2, 5: (2/d^2)^4; k = 3: 1/d^2; k = 4, 8: 1/d^8;
//                a = n/S (k = 3), (n/S)^0.25 (k = 4..7), (n/S)^0.125 (k = 8),
//                sqrt(n/S) otherwise;
//              afterwards the positive cells are scaled so that the highest
//              becomes round((D + He) / Z unit);
//   3          inverse distance over the contour's line points:
//              r = (n / sum 1/d^4)^(1/4); a cell on a line point is at 0.
// Height: the end height He at r >= L, else table entry trunc(r / s).
// A cell's height belongs to its centre; cells only rise.
//
// Point list: blocks of 10000 points (x, y, weight); each segment ending in
// a line point (type 10, z above -10000) or a 3D point is divided into
// trunc(max(|dx|, |dy|) / X step) + 1 equal parts, its end point kept, its
// start not. More than 1001 blocks: error word 4, nothing scanned.
//
// Parameter block 63 (17 bytes), the mirror-surface operation's dialog:
//   OFFSET SIZE DESCRIPTION
//        0    4 float height offset D (mm)
//        4    4 float height scale
//        8    4 float distance scale
//       12    1 combination mode
//       13    1 column step B (1..5)
//       14    1 method
//       15    1 smoothing passes (0..5)
//       16    1 frame flag (0/1)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_tables.h"

using TContourDistanceMethod = uint8_t;
constexpr TContourDistanceMethod kDistanceNearest = 1;
constexpr TContourDistanceMethod kDistanceBall = 2;     // + 16 k
constexpr TContourDistanceMethod kDistanceInverse = 3;
constexpr int kDistanceBallShift = 4;
// The nearest measure switches to the point list above this many records.
constexpr int32_t kExactNearestRecordLimit = 50;
constexpr int32_t kContourPointBlock = 10000;
constexpr int32_t kContourPointBlockLimit = 1001;
constexpr int16_t kPointListTooLongError = 4;
constexpr float kContourPointWeightMin = 0.01f;
constexpr const char* kDistanceProfileName = kProfileScratchName;  // "SPVERL.TMP"

struct TContourPoint {
  float x, y, weight;
};
static_assert(sizeof(TContourPoint) == 12);

struct TContourPointList {
  std::vector<std::vector<TContourPoint>> blocks;
  int32_t count = 0;
};

#pragma pack(push, 1)
struct TDistanceReliefParams {
  float heightOffset = 0;
  float heightScale = 1;
  float distanceScale = 1;
  uint8_t mode = kRelAdd;
  uint8_t columnStep = 2;
  uint8_t method = kDistanceNearest;
  uint8_t smoothing = 0;
  uint8_t frame = 0;
};
#pragma pack(pop)
static_assert(sizeof(TDistanceReliefParams) == 17);
constexpr int16_t kDistanceReliefBlock = 63;

// --- the point list -----------------------------------------------------------------------------
// The area whose points are kept; points outside it are left out of the
// list (they still count towards its room).
struct TPointKeepBox {
  double x0, y0, x1, y1;
};

// Appends the resampled points of records 0 .. count - 1 to list (those
// inside keep only, when given); returns 0, 1 (Esc) or 4 (more than 1001
// blocks of points in all: the walk stops there).
int16_t ResampleContourPoints(const TVectorRecord* records, int32_t count, TContourPointList& list, float xStep,
                              float weight, const TPointKeepBox* keep = nullptr);

// The area of the points that can be the nearest to a cell of the relief:
// none lies farther from the cells than the farthest cell lies from the
// nearest contour end, nor than the profile's length (beyond it every cell
// takes the end height).
TPointKeepBox NearestPointKeepBox(const TVectorRecord* records, int32_t count, const TReliefHeader& h,
                                  double profileLength);

// --- the measure ---------------------------------------------------------------------------------
// What ComputeContourDistanceRelief measures with, from the method.
struct TDistanceMeasure {
  bool nearest = true;
  bool pointList = false;
  int ball = -1;  // k of a ball measure, else -1
};
TDistanceMeasure DistanceMeasureOf(TContourDistanceMethod method, int32_t records);
// The smallest of m and the squared distances from (x, y) to the points,
// which are ordered by x.
double NearestSquaredDistanceInBand(const std::vector<TContourPoint>& points, double x, double y, double m);
// The profile height at (x, y) by the measure: records for the exact
// nearest and inverse measures, points else (for the nearest the band,
// ordered by x).
float DistanceProfileHeightAt(const TDistanceMeasure& measure, const TProfileTable& profile,
                              const TVectorRecord* records, int32_t count, const std::vector<TContourPoint>& points,
                              double x, double y);

// --- the relief ---------------------------------------------------------------------------------
// Into the open 16-bit work buffer (or float rows, in mm): the distance heights of the cells inside
// records 0 .. count - 1 (box their box), with the frame added when frame
// is 1 (the vector grows). draw: the spans on screen. ErrorCode 1 on Esc,
// 4 for a point list too long, 1101 for too many crossings.
void ComputeContourDistanceRelief(std::vector<TVectorRecord>& records, int32_t count, TExtentsPair box, bool draw,
                                  int columnStep, TContourDistanceMethod method, float heightOffset, uint8_t frame,
                                  TReliefGrid& g, int& rowIndex, const TProfileTable& profile);
// The same on the vector store's records.
void BuildReliefFromContours(bool draw, int columnStep, TContourDistanceMethod method, float heightOffset,
                             uint8_t frame, TReliefGrid& g, int& rowIndex, const TProfileTable& profile);
// Every cell above 0 becomes round(v x round(T / Z unit) / b), b the highest
// cell; limited to the 16-bit range. Nothing when the grid has no cell.
void RescalePositiveReliefCells(TReliefGrid& g, float target);
// The float form: every cell above 0 times T / the highest cell (mm).
void RescalePositiveFloatCells(TReliefGrid& g, float target);
// The whole operation on the current relief: the profile "SPVERL.TMP"
// scaled, the heights, the gap filling (B > 1), n smoothing passes, the
// merge by mode.
void BuildProfileDistanceRelief(const TDistanceReliefParams& p, bool draw);
// The same on the float work relief "SRELAR0.TMR" (a float relief takes
// it): heights in mm, never rounded, the gaps filled, no smoothing passes;
// committed by the mode with the safety copy, nothing committed on Esc or
// an error.
void GenerateProfileContourReliefFloat(const TDistanceReliefParams& p, bool draw);

// The replay of operation n of the mirror-surface kind from the values its
// own reader took from its line: an inactive one does nothing, a kept copy
// is combined; otherwise the profile (resolved against the project folder)
// is copied to "SPVERL.TMP" and the relief built without drawing, its copy
// kept; a profile file missing or of at most 1 byte is named (message 1704
// and 8720) and nothing is built.
void ReplayProfileDistanceOperation(int32_t n, const std::string& profileName, const TDistanceReliefParams& p);

// --- the dialog's services ------------------------------------------------------------------------
// The method popup; a cancel leaves the method.
void ChooseDistanceMethod(TContourDistanceMethod& method);
std::string GetDistanceMethodCaption(TContourDistanceMethod method);
void LoadDistanceReliefParams(TDistanceReliefParams& p);
void StoreDistanceReliefParams(const TDistanceReliefParams& p);
// One value in the spin popup (step 0.1, -9999..9999) at row.
void AskDistanceValue(const std::string& caption, float& value, int row);

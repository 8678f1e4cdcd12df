// Unrolling a drawing onto the relief surface: the drawing of the current
// layer is stretched so that, once its points are dropped vertically onto
// the current relief, every distance measured along the relief surface
// equals the distance in the flat drawing. The stretched layer is then
// collected into "VekAR2.TMP" for the projection that follows.
//
// Line form: along one line through a centre at an angle. Two tables, one
// per direction, hold the arc length s_i over the relief after i steps d
// and the ratio r_i = i d / s_i (at most 20000 steps; d the finer grid step
// or the line step when that is larger). The layer is turned so that the
// line runs along +x, every segment cut where |dx| exceeds the line step,
// each x mapped (u from the centre: the table segment of u by binary
// search on s, the ratio interpolated; beyond the table its last interval
// extrapolates), and turned back. Repeats and points within 0.001 mm of
// the line through their neighbours and strictly between them are dropped.
//
// Grid form: over the drawing's extent (centre c, half extents h) a grid
// of up to 1001 x 1001 lines at about 0.1 mm; each row holds the x ratios
// of the arc lengths walked from c outwards along x, each column the y
// ratios; a point takes the ratios of its grid cell. A drawing of no width
// (height) keeps ratio 1 along x (y).
//
// Heights come from the relief read once into memory (SampleReliefHeight:
// beyond the relief the border cells extend). Arcs, circles, curve points
// and header records are copied unchanged; a contour start that no point
// follows is not written; a point before the first contour start starts
// its segment at itself. Pieces per segment are capped (kMostUnrollPieces).
#pragma once

#include <cstdint>
#include <vector>

#include "frame/projection_params.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr int32_t kUnrollTableSteps = 20000;
constexpr double kUnrollNoReach = 10000;    // reach along an axis the line does not cross
constexpr double kUnrollTinyTrig = 0.0001;  // sine or cosine below this counts as 0
constexpr double kUnrollCollinear = 0.001;  // mm off the line through the neighbours
constexpr double kUnrollGridCell = 0.1;     // mm, the grid form's cell
constexpr int32_t kUnrollGridHalfCells = 500;
constexpr double kUnrollGridSnap = 0.002;   // mm: a point this close to a grid line takes it alone
constexpr int32_t kMostUnrollPieces = 1 << 20;  // per segment

constexpr int16_t kMsgUnrollMenuTitle = 3245;
constexpr int16_t kMsgUnrollLine = 3246;
constexpr int16_t kMsgUnrollGrid = 3247;
constexpr int16_t kMsgUnrollFormTitle = 2176;
constexpr int16_t kMsgUnrollCentreX = 9604;
constexpr int16_t kMsgUnrollCentreY = 9605;
constexpr int16_t kMsgUnrollAngle = 2174;
constexpr int16_t kMsgUnrollStep = 2175;
constexpr int16_t kMsgUnrollOutside1 = 2177;
constexpr int16_t kMsgUnrollOutside2 = 2178;
constexpr int16_t kMsgCentreOffRelief1 = 2179;
constexpr int16_t kMsgCentreOffRelief2 = 2180;
constexpr int16_t kMsgOnlyDrawingSource = 2181;
constexpr int16_t kMsgTooFewLayerData = 3215;
constexpr int16_t kMsgReliefWord = 697;
constexpr int16_t kMsgCautionWarning = 9602;
constexpr int16_t kMsgCautionRefusal = 4920;

// One direction of the line form.
struct TUnrollTable {
  double step = 0;
  int32_t n = 0;
  double c = 1, s = 0;        // the line's direction
  double cx = 0, cy = 0;      // its start
  std::vector<double> ratio;  // r_0 .. r_n, r_0 = 1
  std::vector<double> arc;    // s_0 .. s_n, s_0 = 0
};

// The table from the centre at angle (degrees) towards the box corner.
TUnrollTable BuildUnrollingTable(const TReliefGrid& g, double cx, double cy, double angleDegrees, double cornerX,
                                 double cornerY, double d0);
// The table's samples shown in the view as dark grey dots (the grid form's
// sampled points: dots in colour 14).
void DrawUnrollingSamples(const TUnrollTable& t);
// x mapped by the forward (u > 0) or backward table; y and z stay.
double MapUnrolledX(const TUnrollTable& forward, const TUnrollTable& backward, double cx, double x);
// The line form on records already turned so that the line runs along +x.
std::vector<TVectorRecord> StretchRecordsAlongLine(const std::vector<TVectorRecord>& in, const TUnrollTable& forward,
                                                   const TUnrollTable& backward, double cx, double lineStep);

// The grid form's ratios.
struct TUnrollGrid {
  double cx = 0, cy = 0, wx = 0, wy = 0;
  int32_t nx = 0, ny = 0;
  std::vector<float> ratios;  // (2 nx + 1) x (2 ny + 1) pairs (x ratio, y ratio)
  float& X(int32_t i, int32_t j) { return ratios[Index(i, j)]; }
  float& Y(int32_t i, int32_t j) { return ratios[Index(i, j) + 1]; }
  float X(int32_t i, int32_t j) const { return ratios[Index(i, j)]; }
  float Y(int32_t i, int32_t j) const { return ratios[Index(i, j) + 1]; }
  size_t Index(int32_t i, int32_t j) const;
};
// Cells along one half extent: round(h / 0.1), one more when short, at most
// 500; w = h / n. A half extent of 0 (or not a number) gives 0 cells.
void SizeUnrollingGrid(double half, int32_t& n, double& w);
TUnrollGrid BuildUnrollingGrid(const TReliefGrid& g, double cx, double cy, double hx, double hy);
void DrawUnrollingGridPoints(const TUnrollGrid& grid);
void MapGridPoint(const TUnrollGrid& grid, double& x, double& y);
std::vector<TVectorRecord> StretchRecordsOverGrid(const std::vector<TVectorRecord>& in, const TUnrollGrid& grid);

// The checks before either form (messages 2181, 3215 + 42, 697 + 42; the
// extent warning lets it go on). True when the command may go on.
bool CheckUnrollingInputs(const TProjectionParams& params);
void UnrollAlongLine(TProjectionParams& params);
void UnrollOverGrid(TProjectionParams& params);
// The popup (8798): line 1 the line form, line 2 the grid form.
void RunUnrollingMenu(TProjectionParams& params);

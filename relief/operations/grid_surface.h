// The free-form surface through a height grid ("SURFAS", kind -980): every
// relief cell inside the marked closed contours takes the height of a grid
// of 3D points, interpolated linearly or by splines, plus a lower limit,
// combined into the relief by the operation's mode.
//
// The grid (a vector file, "VekAR2.TMP" while the operation is open): one
// run per grid row in increasing nominal Y, each a contour start (type 11,
// z 0) at the row's first point and then C 3D points (type 12, z the
// height) in increasing nominal X; R rows give R x (C + 1) records. Point i
// of row j starts at x = bx0 - mx + i W / (C - 1), y = by0 - my + j H / (R - 1)
// with W = 1.1 (bx1 - bx0), mx = 5 % of (bx1 - bx0) (H, my alike in Y), so
// the grid covers the contours' box with a 5 % margin. Points may then move
// freely; the record order never changes. In the stored operation the grid
// follows the contours behind a second-part marker (AppendVectorFileAsContour,
// SplitVectorFileAtMarker); at most 5000 grid records are read.
//
// Linear height at (x, y): every segment between a record and the next
// one that is no contour start is cut by the vertical line at x (0 < t < 1);
// of the crossings the nearest at or above y and the nearest below y are
// interpolated in y; with one of them missing the cell keeps its value.
// When a record's x lies within 1e-5 of x, x moves 0.0001 to the left (at
// most ten times). The crossings of a line depend on x only: they are
// listed once per relief column and searched per row.
//
// Spline height: each grid column's points (in row order) fitted as a
// curve (5 steps per span); NY = 5R - 5 fine rows over the contours' box
// each probe every column curve, the row of probed points is fitted again
// and read at NX = 5C - 5 fine columns into a 251 x 251 table; a cell is
// the bilinear lookup of the table. A column curve that misses a fine row
// gives height 0 there, at the x of its point in the nearer end row.
//
// Property line (numbers as operation_params.h writes them):
//   SURFAS lowerLimit columns rows interpolation mode
// Without a line: 0 1 1 1 4 (a mode outside 0..254 reads 4).
//
// Heights from the relief are sampled from a copy in memory, resampled
// coarser where the grid spacing asks for it; the current relief file is
// never touched.
//
// While the tools run: a dragged point's marker (kind 7) follows the cursor
// in XOR colour 12 with a box of its x and y beside it; a point whose
// height is scrolled or typed is marked in colour 12, its height shown in
// a box beside it and (scrolling) its grid row in profile in a strip above
// the drawing. Whatever they draw is taken away again with the screen that
// was under it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kGridSurfaceKeyword = "SURFAS";
constexpr const char* kSurfaceGridFile = "VekAR2.TMP";
constexpr int32_t kSurfaceGridRecordLimit = 5000;
constexpr int16_t kSurfaceGridCountMin = 3, kSurfaceGridCountMax = 50;
constexpr uint8_t kGridLinear = 0, kGridSpline = 1;
// The spline table: at most 251 fine columns and rows.
constexpr int kSplineTableSide = 251;
// A typed or scrolled grid height stays within these.
constexpr float kGridHeightLimit = 9999.0f;
constexpr float kGridHeightStep = 0.1f;

struct TGridSurfaceParams {
  float lowerLimit = 0;
  int16_t columns = 1;
  int16_t rows = 1;
  uint8_t interpolation = kGridSpline;
  uint8_t mode = 4;
};

// --- the record ------------------------------------------------------------------------------
void ReadGridSurfaceParams(int32_t n, TGridSurfaceParams& params);
bool WriteGridSurfaceParams(const std::string& vectorFile, const TGridSurfaceParams& params);

// --- the grid --------------------------------------------------------------------------------
struct TGridBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Height sources of the layout form.
constexpr uint8_t kGridHeightsNone = 0, kGridHeightsRelief = 1, kGridHeightsRandom = 2;
struct TSurfaceGridLayout {
  float spacingX = 1, spacingY = 1;
  float maxCountX = 4, maxCountY = 4;
  uint8_t source = kGridHeightsRelief;
  float amplitude = 1;
};
// Spacing a quarter of the grid width in both directions, at most 4 x 4
// points, heights from the relief, amplitude 1.
TSurfaceGridLayout DefaultSurfaceGridLayout(const TGridBox& box);
// C = round(W / spacing X), 3 when below 3, else at most round(maximum X);
// R alike.
void SurfaceGridCounts(const TGridBox& box, const TSurfaceGridLayout& layout, int16_t& columns, int16_t& rows);
// The grid at its nominal points, each point's z from height(x, y).
std::vector<TVectorRecord> BuildSurfaceHeightGrid(const TGridBox& box, int16_t columns, int16_t rows,
                                                  const std::function<float(float, float)>& height);
// The grid's first kSurfaceGridRecordLimit records.
std::vector<TVectorRecord> ReadSurfaceGrid(const std::string& name);

// The heights of the current 16-bit relief as the grid samples them: the
// cell nearest to a point (clamped into the relief), value x Z unit + Z
// origin; with factor below 1 the relief is first resampled in memory to
// about factor x its rows and columns over the same area (each coarse cell
// the fine cell at its centre). False when the relief cannot be read.
struct TReliefHeightSampler {
  TReliefHeader h{};
  std::vector<int16_t> cells;  // rows x cellsPerRow, file rows from the top
  double factor = 1;
  bool Load(const std::string& name, double factor);
  float At(float x, float y) const;
};

// --- the linear grid -----------------------------------------------------------------------------
struct TGridCrossing {
  float y, z;
};
// The crossings of the vertical line at x with the grid's segments, sorted
// by y (equal y in segment order).
void ListGridColumnCrossings(const TVectorRecord* grid, int32_t count, double x, std::vector<TGridCrossing>& out);
// The height at y between the nearest crossing at or above y and the
// nearest below; false when one of them is missing.
bool LinearGridHeightAt(const std::vector<TGridCrossing>& crossings, double y, double& z);

// --- the spline grid -----------------------------------------------------------------------------
struct TSplineHeightTable {
  int nx = 0, ny = 0;  // fine columns and rows
  TGridBox box;
  std::vector<float> cells;  // [column][row], kSplineTableSide squared, zero-filled
  float At(int column, int row) const { return cells[size_t(column) * kSplineTableSide + size_t(row)]; }
};
// False (no table) for fewer than 3 columns or rows, more than 50 of
// either, or a box without width or height.
bool BuildSplineHeightTable(const TVectorRecord* grid, int32_t count, int16_t columns, int16_t rows,
                            const TGridBox& box, TSplineHeightTable& table);
double SplineHeightAt(const TSplineHeightTable& table, double x, double y);

// --- the computation -----------------------------------------------------------------------------
// The contours of "VekAR1.TMP" filled from the grid of "VekAR2.TMP" into
// the work relief, closed with mode.
void ComputeGridSurfaceRelief(int16_t columns, int16_t rows, uint8_t interpolation, bool showRows, uint8_t mode,
                              float lowerLimit);

// --- the grid tools --------------------------------------------------------------------------------
// The grid open in a dialog: its records (as in the file) and counts.
struct THeightGrid {
  std::vector<TVectorRecord> records;
  int16_t columns = 0, rows = 0;
  bool changed = false;  // a tool wrote a point back
};
// Point index written back into the buffer and the file; the first point
// of a row takes its contour start with it. Sets changed.
bool WriteGridPointBack(THeightGrid& grid, int32_t index, const TVectorRecord& point, const std::string& file);
// The type-12 record nearest to (x, y) strictly within radius; -1 for none.
int32_t CatchGridPoint(const THeightGrid& grid, float x, float y, float radius);
// A scroll from position p to q: the height rounded to 0.1, then 0.1 per
// step (up, to a smaller position, raises it), kept within +-9999.
float ScrolledGridHeight(float z, int32_t p, int32_t q);
// The projected wire frame's polylines (rows, then columns) in panel
// pixels, for a panel of width x height pixels.
std::vector<std::vector<std::pair<int, int>>> ProjectHeightGrid(const THeightGrid& grid, float tilt, float turn,
                                                                int width, int height);

// --- what the tools show while a point changes -----------------------------------------------
// A box of width x height pixels beside the point at screen (sx, sy): its
// left edge 4 px right of the point, or width + 3 px left of it when it
// would pass areaRight; its bottom 4 px above the point, or its top 4 px
// below it when it would pass areaTop.
struct TGridScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};
TGridScreenBox PlaceGridValueBox(int sx, int sy, int width, int height, int areaTop, int areaRight);
// The grid row of the point at index in profile, as a strip of height
// pixels whose bottom row is bottom shows it: x by screenX (the point's
// screen column), y = bottom - round((z - low) (height - 2) / (high - low))
// with low and high over every grid record (row starts count with z 0; a
// scale of 1 when they are equal). Linear: through the row's points;
// spline: through the curve fitted through them (5 steps per span).
std::vector<std::pair<int, int>> GridRowProfile(const THeightGrid& grid, int32_t index, uint8_t interpolation,
                                                int bottom, int height, const std::function<int(float)>& screenX);

// --- entry and replay ------------------------------------------------------------------------
void GenerateGridSurfaceRelief(uint8_t entry);
// The edit of a stored operation: its grid split off the store, then the entry.
void EditGridSurfaceOperation();
void ReplayGridSurfaceOperation(int32_t n);

// Rows of the dialog (title message 1027; the mode rows from 7, active 13, OK 14).
constexpr int kGridViewRow = 1, kGridInterpolationRow = 2, kGridLowerRow = 3, kGridMoveRow = 4, kGridScrollRow = 5,
              kGridTypeRow = 6, kGridModeRows = 7;
struct TGridSurfaceDialog {
  TGridSurfaceParams params;
  THeightGrid grid;
  float tilt = 30, turn = 30;
  TPopupFrame preview{};  // the preview panel while the dialog runs
};
extern const TGeneratorKind GridSurfaceKind;
extern const TGeneratorSteps<TGridSurfaceDialog> GridSurfaceSteps;

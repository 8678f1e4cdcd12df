// The free-form surface through a height grid.
// Sections: the record; the grid; heights from the relief; the linear
// grid; the spline grid; the computation; the grid tools; the preview;
// the dialog; entry and replay.
#include "relief/operations/grid_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_random.h"
#include "frame/projection_params.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/graphic_controls.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "model/curve_through_points.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgGridTitle = 1027, kMsgGridView = 1028, kMsgGridLower = 1969, kMsgGridMove = 9461,
                  kMsgGridScroll = 2137, kMsgGridType = 2138, kMsgGridLeave = 9462, kMsgGridCancelQuestion = 29;
constexpr int16_t kMsgGridLayout = 262, kMsgGridSpacingX = 1022, kMsgGridCountX = 1023, kMsgGridSpacingY = 1024,
                  kMsgGridCountY = 1025, kMsgGridSource = 1026, kMsgGridAmplitude = 1016, kMsgGridNoHeight = 101,
                  kMsgGridPointHeight = 8337;
constexpr int16_t kMsgGridPickMove = 2135, kMsgGridPickScroll = 2136, kMsgGridPickType = 2134, kMsgGridMoveTo = 727;
constexpr int kGridValueRow = 6;
constexpr int kGridPopupTop = 192;
constexpr double kGridMargin = 0.05;            // of the box on every side
// The extent is one box plus the margin on both sides, 1 + 2 x 0.05 = 1.1. BuildSurfaceHeightGrid
// starts one margin before the box and runs over this extent, so the two numbers must be changed
// together or the grid no longer sits centred on the box.
constexpr double kGridCoverage = 1.1;           // the grid's extent over the box's
constexpr double kGridVertexNear = 1e-5;        // a record this near the probed x or y moves it
// More than the whole width of the band that kGridVertexNear spans around a vertex, so one shift
// clears the vertex that caused it; another is needed only where a second vertex lies close by.
constexpr double kGridProbeShift = 0.0001;      // by this much
constexpr int kGridLinearPasses = 11;
constexpr int kGridSplineProbes = 10;
// This also sizes the spline table: BuildSplineHeightTable makes 5 x columns - 5 cells across and
// 5 x rows - 5 up, and both must stay below kSplineTableSide for the largest grid allowed.
constexpr int kGridFitSteps = 5;                // curve points per span
constexpr double kGridBoxEdgeGap = 0.001;       // the row curve reaches past the box by this
// LinearGridHeightAt also uses these as limits: a crossing at y 9999 or more above the point, or
// at -9999 or less below it, gives no height.
constexpr double kGridAboveStart = 9999, kGridBelowStart = -9999;
constexpr double kGridSmallestReliefFactor = 0.05;
constexpr float kGridMoveTolerance = 0.001f;    // mm: a point released here did not move
constexpr int kGridCatchPixelsMin = 10;
constexpr uint8_t kGridMarkKind = 2, kGridEditMarkKind = 7;
constexpr int kGridMarkColour = 13, kGridEditColour = 12, kGridWireColour = 274;
constexpr int kGridPanelWidth = 200, kGridPanelTop = 31, kGridPanelBottom = 190, kGridPanelInset = 4;
constexpr int kGridWheelNotch = 120;
constexpr int kGridMarkReach = 5;               // px: the edit marker lies within this of its point
constexpr int kGridBoxGap = 4;                  // px between a point and its value box
constexpr int kGridValueBoxWidth = 65, kGridValueLine = 16;
constexpr float kGridTypedHeightLimit = 99999.0f;  // the typing popup's own limits
constexpr uint8_t kGridRowDone = 2;             // popup state of the current interpolation's row
constexpr uint16_t kGridModeFlags = kGridModeRows;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The slots refer to the params of this same object, so the line must live as long as the slots
// are in use. Reading and writing share the one list, which keeps the order of the stored values
// the same in both directions; a changed order or type here changes how records already stored are
// read.
struct TGridLine {
  TGridSurfaceParams params;
  std::array<TParamSlot, 5> Slots() {
    return {RealSlot(params.lowerLimit), IntegerSlot(params.columns), IntegerSlot(params.rows),
            ModeSlot(params.interpolation, 254), ModeSlot(params.mode, 254)};
  }
};

}  // namespace

void ReadGridSurfaceParams(int32_t n, TGridSurfaceParams& params) {
  TGridLine line;
  ReadParamSlots(n, kGridSurfaceKeyword, line.Slots());
  // The whole record is replaced, so nothing the caller had in params survives the call; a value
  // that was not read has the default of TGridSurfaceParams.
  params = line.params;
}

bool WriteGridSurfaceParams(const std::string& vectorFile, const TGridSurfaceParams& params) {
  TGridLine line;
  // Copied because the slots need a record they may write to, while the caller's is const.
  line.params = params;
  return WriteParamSlots(vectorFile, kGridSurfaceKeyword, line.Slots());
}

// --- the grid -----------------------------------------------------------------------------------------

TSurfaceGridLayout DefaultSurfaceGridLayout(const TGridBox& box) {
  TSurfaceGridLayout layout;
  // A box 100 wide gives 1.1 x 100 / 4 = 27.5, which SurfaceGridCounts turns back into 110 / 27.5
  // = 4 columns where the count limits allow it. The same spacing serves y, so a box twice as high
  // as wide gets about twice as many rows. A box without width falls back to 1, since the spacing
  // is a divisor later.
  const float quarter = float(kGridCoverage * (box.x1 - box.x0) / 4);
  layout.spacingX = layout.spacingY = quarter > 0 ? quarter : 1;
  return layout;
}

namespace {

// The result counts points and not gaps. An extent of 110 at spacing 30 gives 3.67, rounded to 4
// points, which BuildSurfaceHeightGrid then sets 110 / 3 = 36.7 apart: the spacing only chooses
// the count. A zero or negative spacing, or a ratio that is not finite, ends at the minimum.
int16_t GridCountOf(double extent, float spacing, float maximum) {
  const double ratio = spacing > 0 ? extent / double(spacing) : 0;
  const double c = std::isfinite(ratio) ? std::nearbyint(ratio) : 0;
  if (c < kSurfaceGridCountMin) return kSurfaceGridCountMin;
  // The maximum comes from the form as a real number, so it is rounded and held within the fixed
  // limits itself before it may cap the count.
  const double most = std::clamp(std::nearbyint(double(maximum)), double(kSurfaceGridCountMin),
                                 double(kSurfaceGridCountMax));
  return int16_t(std::min(c, most));
}

}  // namespace

void SurfaceGridCounts(const TGridBox& box, const TSurfaceGridLayout& layout, int16_t& columns, int16_t& rows) {
  columns = GridCountOf(kGridCoverage * (box.x1 - box.x0), layout.spacingX, layout.maxCountX);
  rows = GridCountOf(kGridCoverage * (box.y1 - box.y0), layout.spacingY, layout.maxCountY);
}

std::vector<TVectorRecord> BuildSurfaceHeightGrid(const TGridBox& box, int16_t columns, int16_t rows,
                                                  const std::function<float(float, float)>& height) {
  std::vector<TVectorRecord> grid;
  // With one column or row the divisions by columns - 1 and rows - 1 below would divide by zero.
  if (columns < 2 || rows < 2) return grid;
  const double w = kGridCoverage * (box.x1 - box.x0), h = kGridCoverage * (box.y1 - box.y0);
  const double mx = (box.x1 - box.x0) * kGridMargin, my = (box.y1 - box.y0) * kGridMargin;
  grid.reserve(size_t(rows) * size_t(columns + 1));
  for (int j = 0; j < rows; ++j) {
    // The first row lies one margin below the box and the last one margin above it. For a box from
    // 0 to 100 with 3 rows the rows stand at -5, 50 and 105. Reaching past the box gives points
    // near its edge a grid row on both sides.
    const float y = float(box.y0 - my + j * h / (rows - 1));
    for (int i = 0; i < columns; ++i) {
      const float x = float(box.x0 - mx + i * w / (columns - 1));
      // Each row is a contour of its own: a type 11 record opens it at the place of its first
      // point with height 0, and the type 12 records carry the heights. That makes columns + 1
      // records per row, as reserved above. WriteGridPointBack keeps the opening record on its
      // first point.
      if (i == 0) grid.push_back(TVectorRecord{11, x, y, 0});
      grid.push_back(TVectorRecord{12, x, y, height(x, y)});
    }
  }
  return grid;
}

std::vector<TVectorRecord> ReadSurfaceGrid(const std::string& name) {
  std::vector<TVectorRecord> grid;
  ReadVectorRecords(name, kSurfaceGridRecordLimit, grid);
  return grid;
}

// --- heights from the relief ------------------------------------------------------------------------

bool TReliefHeightSampler::Load(const std::string& name, double f) {
  cells.clear();
  TReliefCellFile file;
  // On a failure cells stays empty and At then answers 0 everywhere, so the caller need not look
  // at the result; CreateSurfaceHeightGrid relies on this.
  if (!file.Open(name, false) || !file.Complete()) return false;
  h = file.h;
  cells.resize(size_t(h.rows) * h.cellsPerRow);
  // A partly read relief is dropped completely, because At takes any non-empty cells as the full
  // rows x cellsPerRow field and would index past the rows that arrived.
  if (file.ReadRows(0, h.rows, cells.data()) != h.rows) {
    cells.clear();
    return false;
  }
  // 1 reads the relief at its full resolution and 0.05 at about one cell in twenty each way; a
  // factor that is not finite counts as 1.
  factor = std::clamp(std::isfinite(f) ? f : 1.0, kGridSmallestReliefFactor, 1.0);
  return true;
}

float TReliefHeightSampler::At(float x, float y) const {
  if (cells.empty()) return 0;
  // The coarse grid: about factor x the cells over the same area; its
  // cell nearest to the point, read at its centre's fine cell.
  const int32_t columns = h.cellsPerRow, rows = h.rows;
  // With 101 columns and factor 0.05 this is lround(5.05) = 5 coarse columns, set 100 / 4 = 25
  // fine cells apart. A point 30 cells from the origin gives 30 / 25 = 1.2, so coarse column 1,
  // and is read at fine cell 25.
  const int32_t coarseColumns = std::max(1, int32_t(std::lround(columns * factor)));
  const int32_t coarseRows = std::max(1, int32_t(std::lround(rows * factor)));
  // The coarse cells are spread so that the first and last fall on the first and last fine cell.
  // With a single coarse cell there is no distance to divide by; step 0 then sends every point to
  // the origin cell.
  const double stepX = coarseColumns > 1 ? double(h.stepX) * (columns - 1) / (coarseColumns - 1) : 0;
  const double stepY = coarseRows > 1 ? double(h.stepY) * (rows - 1) / (coarseRows - 1) : 0;
  const double cx = stepX > 0 ? std::nearbyint((x - h.originX) / stepX) : 0;
  const double cy = stepY > 0 ? std::nearbyint((y - h.originY) / stepY) : 0;
  // The grid reaches past the contour box, so points beyond the relief do occur; they are held to
  // the edge cell. This also keeps the index that CellOfWorldPoint finds within the cells.
  const double wx = h.originX + std::clamp(cx, 0.0, double(coarseColumns - 1)) * stepX;
  const double wy = h.originY + std::clamp(cy, 0.0, double(coarseRows - 1)) * stepY;
  int32_t column = 0, row = 0;
  CellOfWorldPoint(h, wx, wy, column, row);
  assert(column >= 0 && column < columns && row >= 0 && row < rows);
  return float(ReliefCellHeight(h, cells[size_t(row) * size_t(columns) + size_t(column)], true));
}

// --- the linear grid -----------------------------------------------------------------------------

void ListGridColumnCrossings(const TVectorRecord* grid, int32_t count, double x, std::vector<TGridCrossing>& out) {
  out.clear();
  for (int pass = 0; pass < kGridLinearPasses; ++pass) {
    bool near = false;
    // Below, a crossing counts only strictly inside a segment, so an x right on a vertex would
    // fall between the two segments meeting there and the row would be lost. The probe moves left
    // until no record is near, or the passes are used up, in which case the last x is used as it
    // is.
    for (int32_t r = 0; r < count && !near; ++r) near = std::fabs(double(grid[r].x) - x) < kGridVertexNear;
    if (!near) break;
    x -= kGridProbeShift;
  }
  for (int32_t r = 0; r + 1 < count; ++r) {
    const TVectorRecord& a = grid[r];
    const TVectorRecord& b = grid[r + 1];
    // A type 11 record starts the next row, and the stretch leading to it from the end of the row
    // before is no part of the surface. Segments without extent in x are left out too: they would
    // divide by zero, and the step from a row's opening record to its first point is one of them.
    if (b.type == 11 || b.x == a.x) continue;
    // From (0, 10) with height 2 to (10, 20) with height 4, x = 2.5 gives t = 0.25 and so a
    // crossing at y 12.5 with height 2.5.
    const double t = (x - a.x) / (double(b.x) - a.x);
    if (!(t > 0 && t < 1)) continue;
    const TGridCrossing c{float(a.y + t * (double(b.y) - a.y)), float(a.z + t * (double(b.z) - a.z))};
    if (std::isfinite(c.y) && std::isfinite(c.z)) out.push_back(c);  // a broken record gives no crossing
  }
  // LinearGridHeightAt searches this list by halving and needs it ordered by y. The stable sort
  // leaves crossings of equal y in record order, so which of them is used does not vary.
  std::stable_sort(out.begin(), out.end(), [](const TGridCrossing& a, const TGridCrossing& b) { return a.y < b.y; });
}

// Interpolates between the two rows around y, from the list made by ListGridColumnCrossings for
// this x. Crossings at y 10 with height 1 and at y 20 with height 3 give height 2 at y 15. The
// caller may use z only when the result is true, as it can have been written before the last test
// refuses it.
bool LinearGridHeightAt(const std::vector<TGridCrossing>& crossings, double y, double& z) {
  // The first crossing at or above y, and the first found of the largest below.
  auto above = std::lower_bound(crossings.begin(), crossings.end(), y,
                                [](const TGridCrossing& c, double v) { return double(c.y) < v; });
  // Without a crossing on each side there is nothing to interpolate between: no height is extended
  // past the outermost rows. A y exactly on the lowest crossing is refused as well, since the one
  // below must be strictly lower.
  if (above == crossings.end() || above == crossings.begin()) return false;
  auto below = above - 1;
  while (below != crossings.begin() && (below - 1)->y == below->y) --below;
  const double ya = above->y, yb = below->y;
  if (ya >= kGridAboveStart || yb <= kGridBelowStart || ya == yb) return false;
  z = below->z + (double(above->z) - below->z) * (y - yb) / (ya - yb);
  return std::isfinite(z);
}

// --- the spline grid ---------------------------------------------------------------------------

namespace {

// The points of one grid column (the i-th type-12 record of every row that has one).
std::vector<TVectorRecord> GridColumnPoints(const TVectorRecord* grid, int32_t count, int column) {
  std::vector<TVectorRecord> points;
  int index = -1;
  for (int32_t r = 0; r < count; ++r) {
    if (grid[r].type == 11) {
      // The count restarts with every row, so a point belongs to the column given by its place in
      // its own row and not by its x. A point moved sideways stays in its column, and a row too
      // short for the column adds nothing.
      index = -1;
      continue;
    }
    if (grid[r].type != 12) continue;
    if (++index == column) points.push_back(grid[r]);
  }
  return points;
}

// Returns a curve with at least one record whenever there is at least one point, so callers may
// use back() after checking only their input. If the fit yields nothing, the first point stands in
// for the curve.
std::vector<TVectorRecord> FitGridCurve(const std::vector<TVectorRecord>& points) {
  if (points.empty()) return {};
  const int32_t capacity = int32_t(points.size()) * kGridFitSteps + 1;
  std::vector<TVectorRecord> curve(size_t(capacity) + 1);
  int32_t n = 0;
  FitCurveThroughPoints(points.data(), int32_t(points.size()), kGridFitSteps, n, curve.data(), capacity);
  // The count reported by the fit is held to the capacity it was given, then the unused tail is
  // cut off; zeroed records left there would be taken for curve points at the origin.
  curve.resize(size_t(std::clamp(n, 0, capacity)));
  if (curve.empty()) curve.push_back(points[0]);
  return curve;
}

// The point of the curve at y; false when no segment reaches it.
bool ProbeGridCurve(const std::vector<TVectorRecord>& curve, double y, double shift, TVectorRecord& point) {
  // As in the linear grid, a y on a curve point would miss both segments meeting there. The caller
  // chooses the direction of the shift, and the point returned carries the shifted y.
  for (int attempt = 0; attempt < kGridSplineProbes; ++attempt) {
    const bool near = std::any_of(curve.begin(), curve.end(),
                                  [&](const TVectorRecord& p) { return std::fabs(double(p.y) - y) < kGridVertexNear; });
    if (!near) break;
    y += shift;
  }
  // The first segment in curve order that spans y decides. A column whose points were moved so
  // that it doubles back in y is therefore read on its earlier part.
  for (size_t s = 0; s + 1 < curve.size(); ++s) {
    const TVectorRecord& a = curve[s];
    const TVectorRecord& b = curve[s + 1];
    if (b.y == a.y) continue;
    const double t = (y - a.y) / (double(b.y) - a.y);
    if (!(t > 0 && t < 1)) continue;
    point = TVectorRecord{12, float(a.x + t * (double(b.x) - a.x)), float(y), float(a.z + t * (double(b.z) - a.z))};
    return true;
  }
  return false;
}

}  // namespace

// Builds the surface in two passes of curves: one up each grid column, then for every table line
// one across the points where those column curves meet the line's y. The crossing curve is read at
// evenly spaced x and stored, so the relief scan needs only bilinear lookups. It returns false for
// counts outside the limits or a box without area.
bool BuildSplineHeightTable(const TVectorRecord* grid, int32_t count, int16_t columns, int16_t rows,
                            const TGridBox& box, TSplineHeightTable& table) {
  table = TSplineHeightTable{};
  if (columns < kSurfaceGridCountMin || rows < kSurfaceGridCountMin || columns > kSurfaceGridCountMax ||
      rows > kSurfaceGridCountMax || !(box.x1 > box.x0) || !(box.y1 > box.y0))
    return false;
  // 4 columns give 5 x 4 - 5 = 15 cells, five for each gap between grid columns. The strict limit
  // asserted below leaves at least one unused line of zeros past the last filled one, which
  // SplineRowHeightAt touches at the far edge of the box.
  table.nx = kGridFitSteps * columns - kGridFitSteps;
  table.ny = kGridFitSteps * rows - kGridFitSteps;
  assert(table.nx < kSplineTableSide && table.ny < kSplineTableSide);
  table.box = box;
  table.cells.assign(size_t(kSplineTableSide) * kSplineTableSide, 0.0f);
  std::vector<std::vector<TVectorRecord>> columnCurves;
  std::vector<std::pair<float, float>> ends;  // x of the column's point in the first and last row
  for (int k = 0; k < columns; ++k) {
    const std::vector<TVectorRecord> points = GridColumnPoints(grid, count, k);
    columnCurves.push_back(FitGridCurve(points));
    // Every column gets an entry, with 0 for one that has no points, so ends and columnCurves keep
    // the same index.
    ends.emplace_back(points.empty() ? 0.0f : points.front().x, points.empty() ? 0.0f : points.back().x);
  }
  const double fineY = (box.y1 - box.y0) / (table.ny - 1), fineX = (box.x1 - box.x0) / (table.nx - 1);
  std::vector<TVectorRecord> row;
  for (int i = 1; i <= table.ny; ++i) {
    double y = box.y0 + (i - 1) * fineY;
    double shift = -kGridProbeShift;
    // The first line is probed just above the lower edge and moves further up, all others move
    // down. Neither edge line can thus be pushed out of the box by the search for a free y.
    if (i == 1) {
      y += kGridProbeShift;
      shift = kGridProbeShift;
    }
    row.clear();
    for (int k = 0; k < columns; ++k) {
      TVectorRecord p{};
      // Every column must supply a point, otherwise the crossing curve would close over the gap
      // and take its height from the neighbours alone.
      if (columnCurves[size_t(k)].empty() || !ProbeGridCurve(columnCurves[size_t(k)], y, shift, p)) {
        // Height 0 at the x of the column's point in the nearer end row.
        const float x = 2 * i <= table.ny ? ends[size_t(k)].first : ends[size_t(k)].second;
        p = TVectorRecord{12, x, float(y), 0};
      }
      // Only needed when the first column lies inside the box, for instance after its points were
      // moved: the surface then starts from height 0 at the left edge.
      if (row.empty() && p.x > box.x0) row.push_back(TVectorRecord{12, float(box.x0), float(y), 0});
      row.push_back(p);
    }
    // The row must end past the right edge so that every table x has a segment. For an edge at
    // 100, a last point at 90 gets a new point of height 0 at 100.001, while one at 99.999 is
    // within 0.002 and is pulled out to 100.001 itself; a second point so close would make the
    // curve jump to 0.
    if (row.back().x < box.x1 - 2 * kGridBoxEdgeGap)
      row.push_back(TVectorRecord{12, float(box.x1 + kGridBoxEdgeGap), float(y), 0});
    else if (row.back().x < box.x1)
      row.back().x = float(box.x1 + kGridBoxEdgeGap);
    std::vector<TVectorRecord> curve = FitGridCurve(row);
    // The fit need not end exactly on the last point, so the curve's own end is put past the edge
    // again.
    if (!(curve.back().x > box.x1)) curve.back().x = float(box.x1 + kGridBoxEdgeGap);
    size_t at = 0;
    // The table's x only grows along the line, so the position in the curve is carried on from
    // cell to cell and the curve is walked once per line.
    for (int k = 1; k <= table.nx; ++k) {
      const double xk = box.x0 + (k - 1) * fineX;
      while (at < curve.size() && double(curve[at].x) < xk) ++at;
      double z = 0;
      if (at >= curve.size()) z = curve.back().z;
      else if (at == 0) z = curve[0].z;
      else {
        const TVectorRecord& a = curve[at - 1];
        const TVectorRecord& b = curve[at];
        z = b.x == a.x ? double(b.z) : a.z + (double(b.z) - a.z) * (xk - a.x) / (double(b.x) - a.x);
      }
      // Stored with x as the outer index and y as the inner, both from 0. A height that is not
      // finite becomes 0, so that it cannot spread into the lookups around it.
      table.cells[size_t(k - 1) * kSplineTableSide + size_t(i - 1)] = std::isfinite(z) ? float(z) : 0.0f;
    }
  }
  return true;
}

namespace {

// What SplineHeightAt takes from y alone, found once for a scan line.
struct TSplineRow {
  double stepX = 1;
  int h = 1;
  double fy = 0;
};

// A table line is constant over a whole relief row, so ComputeGridSurfaceRelief calls this once
// per row and SplineRowHeightAt for each cell. Both steps divide by the cell count minus one,
// hence the check for at least 2 in SplineHeightAt.
TSplineRow PrepareSplineRow(const TSplineHeightTable& t, double y) {
  TSplineRow row;
  row.stepX = (t.box.x1 - t.box.x0) / (t.nx - 1);
  const double stepY = (t.box.y1 - t.box.y0) / (t.ny - 1);
  const double qy = (y - t.box.y0) / stepY;
  row.h = qy < 0 || !std::isfinite(qy) ? 1 : int(std::min(std::trunc(qy) + 1, double(t.ny)));
  row.fy = std::isfinite(qy) ? qy - (row.h - 1) : 0;
  return row;
}

// Bilinear: two blends along x, on the lines h - 1 and h, then one along y between them. Corner
// heights 1 and 3 on the lower line and 5 and 7 on the upper give a = 2 and b = 6 at the middle of
// the cell, and so height 4.
double SplineRowHeightAt(const TSplineHeightTable& t, const TSplineRow& row, double x) {
  const double qx = (x - t.box.x0) / row.stepX;
  const int g = qx < 0 || !std::isfinite(qx) ? 1 : int(std::min(std::trunc(qx) + 1, double(t.nx)));
  const double fx = std::isfinite(qx) ? qx - (g - 1) : 0;
  const int h = row.h;
  assert(g >= 1 && g < kSplineTableSide && h >= 1 && h < kSplineTableSide);
  const double a = t.At(g - 1, h - 1) + (double(t.At(g, h - 1)) - t.At(g - 1, h - 1)) * fx;
  const double b = t.At(g - 1, h) + (double(t.At(g, h)) - t.At(g - 1, h)) * fx;
  return a + (b - a) * row.fy;
}

// std::nearbyint in the default rounding (to the nearest, ties to even),
// without the library call where adding 1.5 x 2^52 rounds the same.
double RoundGridUnits(double v) {
  // Adding the constant pushes the fraction out of the double's mantissa and subtracting it leaves
  // the rounded value: 2.5 gives 2 and 3.5 gives 4. This holds only if the compiler keeps the two
  // operations as written; a build that reorders floating-point sums would reduce them to v. NaN
  // fails the comparison and takes the library call.
  constexpr double kShift = 6755399441055744.0;
  return std::fabs(v) < 1e15 ? (v + kShift) - kShift : std::nearbyint(v);
}

}  // namespace

// The lookup for a single point; an empty table, as BuildSplineHeightTable leaves it on refusal,
// answers 0.
double SplineHeightAt(const TSplineHeightTable& t, double x, double y) {
  if (t.nx < 2 || t.ny < 2) return 0;
  return SplineRowHeightAt(t, PrepareSplineRow(t, y), x);
}

// --- the computation ------------------------------------------------------------------------------

void ComputeGridSurfaceRelief(int16_t columns, int16_t rows, uint8_t interpolation, bool showRows, uint8_t mode,
                              float lowerLimit) {
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  const std::vector<TVectorRecord> grid = ReadSurfaceGrid(kSurfaceGridFile);
  const TReliefHeader& h = g.header;
  const TGridBox gridBox{box.minCorner.x, box.minCorner.y, box.maxCorner.x, box.maxCorner.y};
  TSplineHeightTable table;
  const bool spline = interpolation != kGridLinear;
  const bool tabled =
      spline && BuildSplineHeightTable(grid.data(), int32_t(grid.size()), columns, rows, gridBox, table);
  // The linear grid's crossings per relief column, listed when a column is first met.
  std::vector<std::vector<TGridCrossing>> columnCrossings(h.cellsPerRow);
  // The crossings depend on the column's x alone, so a list made for one row serves all later
  // rows. Columns the contour never covers are never listed.
  std::vector<bool> listed(h.cellsPerRow, false);
  // Nothing is scanned without at least two contour records and a grid, or when the spline table
  // was refused; a failed spline does not fall back to the linear grid.
  if (count >= 2 && !grid.empty() && (!spline || tabled) && ErrorCode == 0) {
    float rowY = 0;
    TSplineRow splineRow;
    ScanGeneratorRows(
        g, rowIndex, records, count, box,
        [&](float, int left, int right, int screenRow) {
          if (ReliefRowBuffer == nullptr) return;
          for (int i = left; i <= right; ++i) {
            const double x = double(i) * h.stepX + h.originX;
            double z = 0;
            if (tabled) {
              z = SplineRowHeightAt(table, splineRow, x);
            } else {
              if (!listed[size_t(i)]) {
                ListGridColumnCrossings(grid.data(), int32_t(grid.size()), x, columnCrossings[size_t(i)]);
                listed[size_t(i)] = true;
              }
              // Where the grid gives no height the cell keeps what the row buffer already held.
              if (!LinearGridHeightAt(columnCrossings[size_t(i)], rowY, z)) continue;
            }
            // The lower limit lifts the whole surface before the change to cell units: height 1.5
            // with limit 0.5 and a unit of 0.001 gives 2000.
            const double units = RoundGridUnits((z + lowerLimit) / h.zUnit);
            // The clamp comes before the cast because converting a double outside the int32 range
            // is undefined. Its bounds lie beyond the 16-bit range on purpose, so SaturateCell
            // still sees an overflow as one.
            ReliefRowBuffer[i] =
                std::isfinite(units) ? SaturateCell(int32_t(std::clamp(units, -40000.0, 40000.0))) : int16_t(0);
          }
          if (showRows) DrawRowSpanOnScreen(h, left, right, screenRow);
        },
        [&](float y) {
          // The row's y reaches the span callback only through these two variables, so this
          // callback has to run before the spans of its row.
          rowY = y;
          if (tabled) splineRow = PrepareSplineRow(table, rowY);
        });
  }
  // Reached also when the scan was skipped, so a work buffer that was opened is closed on every
  // path.
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(mode));
}

// --- the grid tools -------------------------------------------------------------------------------------

bool WriteGridPointBack(THeightGrid& grid, int32_t index, const TVectorRecord& point, const std::string& file) {
  if (index < 0 || size_t(index) >= grid.records.size()) return false;
  // The grid in memory changes first and stays changed even if the file cannot be written; the
  // result then tells of the failed write. An index outside the grid changes nothing.
  grid.records[size_t(index)] = point;
  // The first point of a row shares its place with the type 11 record before it. Left behind, that
  // record would give the row an extra segment from the old place, and ListGridColumnCrossings
  // would find crossings on it.
  if (index > 0 && grid.records[size_t(index) - 1].type == 11) {
    grid.records[size_t(index) - 1].x = point.x;
    grid.records[size_t(index) - 1].y = point.y;
  }
  grid.changed = true;
  // The file is the buffer: the grid is small (at most 5000 records).
  return WriteVectorRecords(file, grid.records.data(), grid.records.size(), false);
}

// Only type 12 records can be caught, never a row's opening record on the same spot. The distance
// must be below the radius, and of points equally near the first in record order wins.
int32_t CatchGridPoint(const THeightGrid& grid, float x, float y, float radius) {
  int32_t best = -1;
  float nearest = radius;
  const TVectorRecord at{12, x, y, 0};
  for (size_t i = 0; i < grid.records.size(); ++i) {
    if (grid.records[i].type != 12) continue;
    const float d = ComputeRecordDistanceXY(grid.records[i], at);
    if (d < nearest) {
      nearest = d;
      best = int32_t(i);
    }
  }
  return best;
}

// The height is brought onto a whole step first and then moved by p - q steps: 1.23 with a step of
// 0.1 and two steps up gives 1.2 + 0.2 = 1.4. After the first step a scrolled height therefore
// stands on round values, unless the limit cuts it off.
float ScrolledGridHeight(float z, int32_t p, int32_t q) {
  const double rounded = double(kGridHeightStep) * std::nearbyint(double(z) / kGridHeightStep);
  const double moved = rounded + double(kGridHeightStep) * double(p - q);
  return float(std::clamp(std::isfinite(moved) ? moved : 0.0, -double(kGridHeightLimit), double(kGridHeightLimit)));
}

// Returns the wire frame as pixel lines, first the rows and then the columns, measured from the
// top left of the given area. No line is ever empty, and DrawHeightGridPreview uses line[0]
// without a check. An empty grid or area gives no lines at all.
std::vector<std::vector<std::pair<int, int>>> ProjectHeightGrid(const THeightGrid& grid, float tilt, float turn,
                                                                int width, int height) {
  std::vector<std::vector<std::pair<int, int>>> lines;
  std::vector<const TVectorRecord*> points;
  for (const TVectorRecord& r : grid.records)
    if (r.type == 12) points.push_back(&r);
  if (points.empty() || width <= 0 || height <= 0) return lines;
  double x0 = points[0]->x, x1 = x0, y0 = points[0]->y, y1 = y0, z0 = points[0]->z, z1 = z0;
  for (const TVectorRecord* p : points) {
    x0 = std::min(x0, double(p->x));
    x1 = std::max(x1, double(p->x));
    y0 = std::min(y0, double(p->y));
    y1 = std::max(y1, double(p->y));
    z0 = std::min(z0, double(p->z));
    z1 = std::max(z1, double(p->z));
  }
  const TVectorRecord centre{10, float((x0 + x1) / 2), float((y0 + y1) / 2), 0};
  const double a = double(turn) * M_PI / 180, ct = std::cos(double(tilt) * M_PI / 180),
               st = std::sin(double(tilt) * M_PI / 180);
  auto project = [&](double x, double y, double z) {
    float px = float(x), py = float(y);
    RotatePointAroundCentre(px, py, centre, a);
    // Tilt 0 looks straight down, where heights do not show; at 90 degrees only the height is left
    // in the vertical direction.
    return std::pair<double, double>(px, py * ct + z * st);
  };
  double u0 = 1e30, u1 = -1e30, v0 = 1e30, v1 = -1e30;
  // The projection is linear apart from rounding, so its extremes over the whole grid lie at
  // corners of the box around it, and eight points are enough to find the frame.
  for (double cx : {x0, x1})
    for (double cy : {y0, y1})
      for (double cz : {z0, z1}) {
        const auto [u, v] = project(cx, cy, cz);
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
      }
  // One scale for both directions: the relatively smaller extent widened on both sides.
  double du = std::max(u1 - u0, 1e-6), dv = std::max(v1 - v0, 1e-6);
  // In an area of 192 x 151 pixels, extents of 100 x 50 are limited by the width: the vertical
  // extent grows to 100 x 151 / 192 = 78.6 and its start drops by 14.3, which centres the picture.
  // The floor of 1e-6 above keeps a flat or single-point grid from dividing by zero.
  if (du / width < dv / height) {
    const double wider = dv * width / height;
    u0 -= (wider - du) / 2;
    du = wider;
  } else {
    const double taller = du * height / width;
    v0 -= (taller - dv) / 2;
    dv = taller;
  }
  const double scale = (width - 1) / du;
  auto pixel = [&](const TVectorRecord& r) {
    const auto [u, v] = project(r.x, r.y, r.z);
    // Screen rows count downwards, so the vertical position is taken from the bottom pixel row.
    return std::pair<int, int>(int(std::lround((u - u0) * scale)), height - 1 - int(std::lround((v - v0) * scale)));
  };
  std::vector<std::vector<const TVectorRecord*>> rowsOf;
  for (const TVectorRecord& r : grid.records) {
    if (r.type == 11 || rowsOf.empty()) rowsOf.emplace_back();
    if (r.type == 12) rowsOf.back().push_back(&r);
  }
  size_t longest = 0;
  for (const auto& row : rowsOf) {
    longest = std::max(longest, row.size());
    std::vector<std::pair<int, int>> line;
    for (const TVectorRecord* p : row) line.push_back(pixel(*p));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  // A column line joins the points with the same place in their rows; a row that is too short is
  // passed over and its neighbours are joined directly.
  for (size_t i = 0; i < longest; ++i) {
    std::vector<std::pair<int, int>> line;
    for (const auto& row : rowsOf)
      if (i < row.size()) line.push_back(pixel(*row[i]));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The box goes above and to the right of the point, and each direction flips on its own when it
// does not fit. For a point at 100, 50 a box of 65 x 32 starts at 104, 14; with the area starting
// at 20 it goes below instead, at top 54.
TGridScreenBox PlaceGridValueBox(int sx, int sy, int width, int height, int areaTop, int areaRight) {
  TGridScreenBox box;
  box.left = sx + kGridBoxGap;
  if (box.left + width > areaRight) box.left = sx - width - 3;
  box.top = sy - height - kGridBoxGap;
  if (box.top < areaTop) box.top = sy + kGridBoxGap;
  box.right = box.left + width;
  box.bottom = box.top + height;
  return box;
}

std::vector<std::pair<int, int>> GridRowProfile(const THeightGrid& grid, int32_t index, uint8_t interpolation,
                                                int bottom, int height, const std::function<int(float)>& screenX) {
  std::vector<std::pair<int, int>> line;
  if (index < 0 || size_t(index) >= grid.records.size() || grid.records.empty()) return line;
  // The row holding the point: from the contour start before it to the next one.
  size_t first = size_t(index), last = size_t(index);
  while (first > 0 && grid.records[first].type != 11) --first;
  if (grid.records[first].type == 11) ++first;
  while (last + 1 < grid.records.size() && grid.records[last + 1].type != 11) ++last;
  std::vector<TVectorRecord> points;
  for (size_t i = first; i <= last; ++i)
    if (grid.records[i].type == 12) points.push_back(grid.records[i]);
  if (points.empty()) return line;
  double low = 0, high = 0;
  bool seen = false;
  for (const TVectorRecord& r : grid.records) {
    // A row's opening record counts as height 0, so the range includes 0 in a grid that has such
    // records, and a grid lying all at one height still shows its distance from zero.
    const double z = r.type == 11 ? 0.0 : double(r.z);
    if (!std::isfinite(z)) continue;
    low = seen ? std::min(low, z) : z;
    high = seen ? std::max(high, z) : z;
    seen = true;
  }
  // The range is that of the whole grid and not of this row, so profiles of different rows can be
  // compared. With heights from 0 to 4 and 42 pixels the scale is 10, and height 3 is drawn 30
  // pixels above the bottom. A grid of one height has no range to divide by and takes scale 1.
  const double scale = high > low ? double(height - 2) / (high - low) : 1.0;
  // A spline may swing past the highest or lowest point, so the line can leave the strip;
  // TGridRowStrip::Draw clips it.
  const std::vector<TVectorRecord> drawn = interpolation == kGridSpline ? FitGridCurve(points) : points;
  for (const TVectorRecord& p : drawn) {
    const double dz = std::clamp((double(p.z) - low) * scale, -32000.0, 32000.0);
    line.emplace_back(screenX(p.x), bottom - int(std::lround(std::isfinite(dz) ? dz : 0.0)));
  }
  return line;
}

namespace {

void DrawGridMarkers(const THeightGrid& grid) {
  SetPenColor(kGridMarkColour);
  for (const TVectorRecord& r : grid.records)
    if (r.type == 12) DrawPointMarker(kGridMarkKind, r.x, r.y);
}

TPopupFrame GridPreviewFrame() {
  TPopupFrame frame{};
  frame.right = int16_t(DrawingArea.x2);
  frame.left = int16_t(DrawingArea.x2 - kGridPanelWidth);
  frame.top = int16_t(DrawingArea.y1 + kGridPanelTop);
  frame.bottom = int16_t(DrawingArea.y1 + kGridPanelBottom);
  // The panel is 190 - 31 = 159 pixels high, which gives 159 / 16 = 9 whole lines and one more for
  // the rest, so 10.
  frame.lines = int16_t((kGridPanelBottom - kGridPanelTop) / 16 + 1);
  return frame;
}

void DrawHeightGridPreview(const TGridSurfaceDialog& d, const TPopupFrame& frame) {
  SetPenColor(0);
  FillScreenRect(frame.left, frame.top, frame.right, frame.bottom);
  DrawWhiteField(frame.left, frame.top, frame.right, frame.bottom, 1);
  const int left = frame.left + kGridPanelInset, top = frame.top + kGridPanelInset;
  const int width = frame.right - frame.left - 2 * kGridPanelInset, height = frame.bottom - frame.top - 2 * kGridPanelInset;
  SetPenColor(kGridWireColour);
  for (const auto& line : ProjectHeightGrid(d.grid, d.tilt, d.turn, width, height)) {
    MoveToScreenPoint(left + line[0].first, top + line[0].second);
    for (size_t i = 1; i < line.size(); ++i) LineToScreenPoint(left + line[i].first, top + line[i].second);
  }
}

// The grid point the user points at: its index, or -1 when the tool ends;
// picked: where the user pointed.
int32_t PromptGridPoint(const THeightGrid& grid, int16_t prompt, TPointRecord& picked) {
  // The catch distance is set in pixels and turned into drawing units, so it feels the same at
  // every zoom: 10 pixels at 2 pixels per unit reach 5 units. A click that catches nothing simply
  // asks again.
  const float radius = float(std::max(int(CatchRadius), kGridCatchPixelsMin)) / std::max(ViewScaleX, 1e-6f);
  for (;;) {
    TPointRecord p{};
    PromptPointOrSeparator(GetMessageText(prompt, -39), p);
    if (p.type == 0) return -1;  // cancelled: Esc or the right button
    const int32_t index = CatchGridPoint(grid, p.x, p.y, radius);
    picked = p;
    if (index >= 0) return index;
  }
}

// A screen block kept while something is drawn over it, and put back.
struct TGridSavedBlock {
  TBitmapHandle handle = 0;
  int x = 0, y = 0;
  void Save(int x1, int y1, int x2, int y2) {
    // The clamped corner is kept, because the block has to go back to where it was really taken
    // from and not to where it was asked for.
    x = std::clamp(x1, 0, int(MaxX));
    y = std::clamp(y1, 0, int(MaxY));
    // The cursor is taken off first; otherwise it would be saved as part of the picture and
    // reappear at its old place.
    if (CursorShown) EraseMouseCursor();
    SaveScreenRectBitmap(x, y, std::clamp(x2, 0, int(MaxX)), std::clamp(y2, 0, int(MaxY)), handle);
  }
  void Restore() {
    if (handle == 0) return;
    if (CursorShown) EraseMouseCursor();
    RestoreScreenRectBitmap(x, y, handle);
    // The cleared handle makes a second Restore do nothing, so Close may be called on a box that
    // was never opened.
    handle = 0;
  }
};

// The point being edited: marker kind 7 in colour 12 over its place; the
// screen under it is put back afterwards, so the drawing and the relief
// beneath keep every pixel (drawing over in the background colour would cut
// holes into them), and the kind-2 marker in colour 13 stands again.
struct TGridEditMark {
  TGridSavedBlock under;
  TVectorRecord at{};
  void Show(const TVectorRecord& r) {
    // Hide redraws the marker at this kept place, whatever has become of the grid record
    // meanwhile.
    at = r;
    int16_t sx = 0, sy = 0;
    WorldToScreen(r.x, r.y, sx, sy);
    under.Save(sx - kGridMarkReach, sy - kGridMarkReach, sx + kGridMarkReach, sy + kGridMarkReach);
    SetPenColor(kGridEditColour);
    DrawPointMarker(kGridEditMarkKind, r.x, r.y);
  }
  void Hide() {
    under.Restore();
    SetPenColor(kGridMarkColour);
    DrawPointMarker(kGridMarkKind, at.x, at.y);
  }
};

// The marker kind 7 in XOR colour 12: drawn twice it is gone.
void XorGridMarker(const TVectorRecord& r) {
  if (CursorShown) EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kGridEditColour);
  DrawPointMarker(kGridEditMarkKind, r.x, r.y);
  SetRopCopy();
}

// The value box beside a point: one line of 8 cells per value on a
// bevel-framed white field; the screen under it comes back when it closes.
struct TGridValueBox {
  TGridSavedBlock under;
  void Open(const TVectorRecord& r, const std::vector<std::string>& lines) {
    // A box still open gives its screen back first; saving over a held block would lose the handle
    // and the pixels under the old box.
    Close();
    int16_t sx = 0, sy = 0;
    WorldToScreen(r.x, r.y, sx, sy);
    int width = kGridValueBoxWidth;
    // The extra 10 pixels are 5 on either side of the text, which starts 5 pixels in from the
    // left.
    for (const std::string& line : lines) width = std::max(width, MeasureScreenTextWidth(line) + 10);
    const int height = kGridValueLine * int(lines.size());
    const TGridScreenBox box = PlaceGridValueBox(sx, sy, width, height, DrawingArea.y1, DrawingArea.x2);
    under.Save(box.left, box.top, box.right, box.bottom);
    DrawWhiteField(box.left, box.top, box.right, box.bottom, 0);
    SetPenAndTextRgb(GetColorRef(274));
    for (size_t i = 0; i < lines.size(); ++i)
      DrawTextCentredOnRow(DefaultFont, box.left + 5, box.top + kGridValueLine * int(i) + kGridValueLine / 2,
                           lines[i]);
    SetRopCopy();
  }
  void Close() { under.Restore(); }
};

// The strip above the drawing that shows the caught point's grid row in
// profile while its height is scrolled: over the visible relief columns
// (the drawing area's width without a relief in view), from the top of
// the window to the top of the drawing area.
struct TGridRowStrip {
  TGridSavedBlock under;
  int left = 0, right = 0, top = 0, bottom = 0;
  void Open() {
    left = DrawingArea.x1;
    right = DrawingArea.x2;
    TReliefHeader h{};
    TVisibleReliefWindow w{};
    int32_t columns = 0, width = 0, startX = 0;
    ReadCurrentReliefHeader(h);
    if (h.cellsPerRow > 0 && ComputeVisibleReliefWindow(h, w, columns, width, startX) && width > 2) {
      left = std::max(int(startX), 0);
      right = std::min(int(startX + width), int(MaxX));
    }
    top = 0;
    // At least one text line high, even when the drawing area starts at the top of the window.
    bottom = std::max(int(DrawingArea.y1) - 1, kGridValueLine);
    under.Save(left, top, right, bottom);
  }
  void Draw(const THeightGrid& grid, int32_t index, uint8_t interpolation) {
    // Without a saved block the strip could not be taken away again, so nothing is drawn.
    if (under.handle == 0) return;
    if (CursorShown) EraseMouseCursor();
    FillColorRect(left, top, right, bottom, GetColorRef(PaperColor));
    DrawBevelFrame(left, top, right, bottom);
    const std::vector<std::pair<int, int>> line =
        GridRowProfile(grid, index, interpolation, bottom - 2, bottom - top - 2, [](float x) {
          int16_t sx = 0, sy = 0;
          WorldToScreen(x, 0, sx, sy);
          return int(sx);
        });
    if (line.empty()) return;
    const TDrawClip clip = SaveDrawClip();
    IntersectClip(left + 2, top + 2, right - 1, bottom - 1);
    SetDrawColorAndMode(kCopyMode, kGridEditColour);
    MoveToScreenPoint(line[0].first, line[0].second);
    for (size_t i = 1; i < line.size(); ++i) LineToScreenPoint(line[i].first, line[i].second);
    // A row with a single point has no segment to draw, so a one-pixel stroke shows its place.
    if (line.size() == 1) LineToScreenPoint(line[0].first + 1, line[0].second);
    RestoreDrawClip(clip);
  }
  void Close() { under.Restore(); }
};

std::vector<std::string> GridPlaceLines(const TVectorRecord& r) {
  return {"x " + FormatRealText(8, 3, r.x), "y " + FormatRealText(8, 3, r.y)};
}

// The caught point dragged to its new place: its XOR marker and the value
// box with its x and y follow the cursor while a button is held (a click
// puts it where it was made); Enter takes two typed numbers. False when
// Esc or the right button kept it where it was. Nothing drawn stays.
bool DragGridPoint(const TVectorRecord& caught, TVectorRecord& placed) {
  ShowInputPrompt(GetMessageText(kMsgGridMoveTo, -39));
  TVectorRecord at = caught;
  TGridValueBox box;
  XorGridMarker(at);
  box.Open(at, GridPlaceLines(at));
  std::string text;
  bool taken = false;
  for (;;) {
    // A press on the menus ends the wait as the right button does: no point.
    if (PromptStepButtons(text, true) == 0) continue;
    if (ButtonResult == 2 && text.empty()) {
      // The button is held (or was just let go): the point follows the cursor.
      do {
        // Only x and y follow the cursor; type and height stay those of the caught point.
        const TVectorRecord cursor{caught.type, CursorPoint.x, CursorPoint.y, caught.z};
        if (!TestPointsCoincide(cursor, at)) {
          // The box closes before the marker is touched: its saved block may hold part of the
          // marker, and putting it back after the XOR would bring those pixels out again. The new
          // box opens last, so that it saves the screen with the new marker on it.
          box.Close();
          XorGridMarker(at);
          at = cursor;
          XorGridMarker(at);
          box.Open(at, GridPlaceLines(at));
        }
        // The release is tested only after the cursor's place was taken, so a click that is
        // already over still places the point once.
        if (GetMouseButtonState() == 0 || CloseRequested) break;
        PollMouseCursor();
      } while (true);
      taken = true;
    } else if (ButtonResult == 2) {
      TCoordinateList list{};
      int count = 0;
      // Exactly two numbers are needed; any other input ends the prompt with the point left where
      // it was.
      if (ParseCoordinateList(text, list, 2, count) == 2) {
        at.x = CoordinateListValue(list, 1);
        at.y = CoordinateListValue(list, 2);
        taken = true;
      }
    }
    break;
  }
  box.Close();
  XorGridMarker(at);
  DrawPanelBackground();
  // The grid's dialog holds the screen: that press only ended the wait and
  // is not kept for the menus.
  PendingMenuClick.pending = false;
  placed = at;
  return taken;
}

// Move: each caught point dragged (or clicked, or typed) to its new place.
void MoveGridPoints(TGridSurfaceDialog& d, const TPopupFrame& frame) {
  WaitForMouseRelease();
  for (;;) {
    TPointRecord pointedAt{};
    const int32_t index = PromptGridPoint(d.grid, kMsgGridPickMove, pointedAt);
    if (index < 0) return;
    const TVectorRecord picked = d.grid.records[size_t(index)];
    // The press that caught the point must be over first, or it would at once count as putting the
    // point down.
    WaitForMouseRelease();
    TVectorRecord moved = picked;
    // The end place is compared with the spot the user pointed at and not with the point itself.
    // The catch reaches several pixels, so a click without movement would otherwise shift the
    // point by the distance it was missed by.
    const bool taken = DragGridPoint(picked, moved);
    WaitForMouseRelease();
    // Put down where it was picked up: the point stays as it was.
    if (!taken || (std::fabs(moved.x - pointedAt.x) <= kGridMoveTolerance &&
                   std::fabs(moved.y - pointedAt.y) <= kGridMoveTolerance))
      continue;
    // The redraw paints over the markers, so they and the preview are drawn after it, from the
    // grid that already holds the new place.
    WriteGridPointBack(d.grid, index, moved, kSurfaceGridFile);
    // The view drawn again: the point's marker must leave its old place.
    RedrawFileView("", kReliefViewKind);
    DrawGridMarkers(d.grid);
    DrawHeightGridPreview(d, frame);
  }
}

// Scroll: the scroll bar (or the wheel) moves the caught point's height in
// steps of 0.1 until a click or F1; the value box beside the point shows
// the height and the strip above the drawing the point's grid row.
void ScrollGridPointHeight(TGridSurfaceDialog& d, const TPopupFrame& frame) {
  WaitForMouseRelease();
  for (;;) {
    TPointRecord pointedAt{};
    const int32_t index = PromptGridPoint(d.grid, kMsgGridPickScroll, pointedAt);
    if (index < 0) return;
    TVectorRecord point = d.grid.records[size_t(index)];
    // The height is changed in the grid during scrolling, only so that preview and profile follow.
    // The caught height is kept to put the grid back before the final write.
    const float caught = point.z;
    TGridEditMark mark;
    mark.Show(point);
    WaitForMouseRelease();
    // From the middle the bar has the same travel up and down. The position read next is the one
    // TakeHeightScrollSteps counts from.
    SetVerticalScrollPos(ScrollRange / 2);
    // The bar's position seen last and the wheel are counted apart: a wheel
    // step leaves the bar where it is.
    int32_t bar = ScrollPosition;
    WheelDelta = 0;
    TGridRowStrip strip;
    strip.Open();
    strip.Draw(d.grid, index, d.params.interpolation);
    TGridValueBox box;
    box.Open(point, {FormatRealText(8, 3, point.z)});
    for (;;) {
      const int32_t steps = TakeHeightScrollSteps(bar, kGridWheelNotch);
      if (steps != 0) {
        point.z = ScrolledGridHeight(point.z, steps, 0);
        d.grid.records[size_t(index)] = point;
        // The box goes away before the preview and the strip are redrawn, because it may lie over
        // them: closed later it would put their old pixels back. At the end the saved blocks are
        // likewise released in reverse order, box, strip and then marker.
        box.Close();
        DrawHeightGridPreview(d, frame);
        strip.Draw(d.grid, index, d.params.interpolation);
        box.Open(point, {FormatRealText(8, 3, point.z)});
      }
      if (HeightScrollEnds()) break;
    }
    box.Close();
    strip.Close();
    // With the caught height back in place, WriteGridPointBack alone makes the change, and only
    // when the height really differs. Scrolling away and back leaves the file and the changed flag
    // untouched.
    d.grid.records[size_t(index)].z = caught;
    if (point.z != caught) WriteGridPointBack(d.grid, index, point, kSurfaceGridFile);
    DrawHeightGridPreview(d, frame);
    mark.Hide();
    WaitForMouseRelease();
  }
}

// Type: the caught point's height in the spin popup beside it (or picked on the relief).
void TypeGridPointHeight(TGridSurfaceDialog& d, const TPopupFrame& frame) {
  WaitForMouseRelease();
  for (;;) {
    TPointRecord pointedAt{};
    const int32_t index = PromptGridPoint(d.grid, kMsgGridPickType, pointedAt);
    if (index < 0) return;
    TVectorRecord point = d.grid.records[size_t(index)];
    TGridEditMark mark;
    mark.Show(point);
    int column = 0, row = 0;
    PopupCellBesidePoint(point.x, point.y, column, row);
    float z = point.z;
    uint8_t code = 0;
    // The popup takes what is typed within its wider limits; the height is
    // then held within +-9999 (a refused 12000 would leave the user guessing).
    RunSpinValuePopup(GetMessageText(kMsgGridPointHeight, -39), column, row, false, z, -kGridTypedHeightLimit,
                      kGridTypedHeightLimit, kGridHeightStep, 3, code);
    // Code 9 leaves the popup for picking on the relief, which supplies z instead; the result
    // passes through the same limits as a typed height.
    if (code == 9) PickReliefHeight(false, z);
    // Code 3 is the cancel and keeps the old height. A height equal to the old one is not written
    // either, so it does not mark the grid as changed.
    if (code != 3 && std::isfinite(z)) {
      z = std::clamp(z, -kGridHeightLimit, kGridHeightLimit);
      if (z != point.z) {
        point.z = z;
        WriteGridPointBack(d.grid, index, point, kSurfaceGridFile);
        DrawHeightGridPreview(d, frame);
      }
    }
    mark.Hide();
    WaitForMouseRelease();
  }
}

}  // namespace

// --- the dialog -------------------------------------------------------------------------------------

namespace {

TGridBox ContourBox(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, kReliefRecordLimit, records);
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), int32_t(records.size()), box);
  return {box.minCorner.x, box.minCorner.y, box.maxCorner.x, box.maxCorner.y};
}

// The layout form; a cancel keeps the defaults.
void AskSurfaceGridLayout(TSurfaceGridLayout& layout) {
  TInputField fields[kInputFieldEntries];
  auto number = [&](int i, int16_t caption, float value, float low, float high, uint8_t decimals) {
    fields[i].caption = GetMessageText(caption, -39);
    fields[i].kind = 'S';
    fields[i].value = value;
    fields[i].lowerLimit = low;
    fields[i].upperLimit = high;
    fields[i].decimals = decimals;
    fields[i].width = 8;
  };
  number(0, kMsgGridSpacingX, layout.spacingX, 0.001f, 1000, 3);
  number(1, kMsgGridCountX, layout.maxCountX, kSurfaceGridCountMin, kSurfaceGridCountMax, 0);
  number(2, kMsgGridSpacingY, layout.spacingY, 0.001f, 1000, 3);
  number(3, kMsgGridCountY, layout.maxCountY, kSurfaceGridCountMin, kSurfaceGridCountMax, 0);
  fields[4].caption = GetMessageText(kMsgGridSource, -39);
  fields[4].kind = 'A';
  // The list counts its entries from 1 and the layout its sources from 0: source 1 is shown as
  // entry 2 and turned back by the - 1 below.
  fields[4].value = float(layout.source + 1);
  fields[4].lowerLimit = 1;  // the form holds the chosen entry within these
  fields[4].upperLimit = 3;
  NewFieldChoiceList(fields[4].choiceList);
  SetFieldChoiceOption(*fields[4].choiceList, 1, "   " + GetMessageText(kMsgGridNoHeight, -39));
  SetFieldChoiceOption(*fields[4].choiceList, 2, "ReliefHG");
  SetFieldChoiceOption(*fields[4].choiceList, 3, "  Random");
  number(5, kMsgGridAmplitude, layout.amplitude, 0.001f, 1000, 3);
  fields[5].caption = GetMessageText(kMsgGridAmplitude, -39) + " (Random)";
  // The layout is written only after this test, so a cancel leaves all of its values as they came
  // in.
  if (RunInputForm(GetMessageText(kMsgGridLayout, -39), fields, 6) == 3) return;
  layout.spacingX = fields[0].value;
  layout.maxCountX = fields[1].value;
  layout.spacingY = fields[2].value;
  layout.maxCountY = fields[3].value;
  layout.source = uint8_t(std::clamp(int(std::lround(fields[4].value)) - 1, 0, 2));
  layout.amplitude = fields[5].value;
}

// A new operation's grid in "VekAR2.TMP", from the layout form.
void CreateSurfaceHeightGrid(TGridSurfaceDialog& d) {
  const TGridBox box = ContourBox(kVectorStoreName);
  TSurfaceGridLayout layout = DefaultSurfaceGridLayout(box);
  AskSurfaceGridLayout(layout);
  // The counts have to follow the form, which may have changed the spacings and maximums they are
  // made from.
  SurfaceGridCounts(box, layout, d.grid.columns, d.grid.rows);
  TReliefHeightSampler sampler;
  if (layout.source == kGridHeightsRelief) {
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const double factor = std::max({double(layout.spacingX) * h.stepX, double(layout.spacingY) * h.stepY,
                                    kGridSmallestReliefFactor});
    sampler.Load(GetCurrentReliefFileName(), factor);
  } else if (layout.source == kGridHeightsRandom) {
    // Only random heights draw on the generator, so it is seeded only for them. A new grid
    // therefore differs from run to run; replay is not affected, because it reads the stored grid
    // and not the generator.
    SeedProgramRandomFromClock();
  }
  d.grid.records = BuildSurfaceHeightGrid(box, d.grid.columns, d.grid.rows, [&](float x, float y) {
    if (layout.source == kGridHeightsRelief) return sampler.At(x, y);
    if (layout.source == kGridHeightsRandom) return float(NextRandomReal() * layout.amplitude);
    return 0.0f;
  });
  // The computation reads the grid from this file and not from memory, so the file must exist
  // before the first compute, even if no point is edited.
  WriteVectorRecords(kSurfaceGridFile, d.grid.records.data(), d.grid.records.size(), false);
  // The counts go into the stored parameters because the spline table is sized from them on
  // replay, where the layout is no longer known.
  d.params.columns = d.grid.columns;
  d.params.rows = d.grid.rows;
}

void GridInitialValues(TGeneratorRun& run, TGridSurfaceDialog& d, bool stored) {
  d.params = TGridSurfaceParams{};
  if (stored) ReadGridSurfaceParams(run.objectNumber, d.params);
  // From here on the run carries the mode; GridCompute passes run.mode and not the copy in
  // d.params.
  run.mode = d.params.mode;
  TProjectionParams p;
  GetProjectionParams(p);
  d.tilt = p.ViewTilt;
  d.turn = p.ViewRotation;
}

void GridOpenDialog(TGeneratorRun& run, TGridSurfaceDialog& d, bool) {
  // A new operation makes its grid, while an edited one reads the file that
  // EditGridSurfaceOperation has split off just before. Its counts come from the stored parameters
  // and are not counted again from the records.
  if (!run.editing) {
    CreateSurfaceHeightGrid(d);
  } else {
    d.grid.records = ReadSurfaceGrid(kSurfaceGridFile);
    d.grid.columns = d.params.columns;
    d.grid.rows = d.params.rows;
  }
  // Set only after the grid is in place, so the flag stands for edits made in this dialog;
  // GridAfterStore decides by it.
  d.grid.changed = false;
  DrawGridMarkers(d.grid);
  d.preview = GridPreviewFrame();
  OpenPopupFrame(d.preview);
  DrawHeightGridPreview(d, d.preview);
}

void GridCloseDialog(TGeneratorRun&, TGridSurfaceDialog& d) { ClosePopupFrameIfOpen(d.preview); }

void GridRows(const TGeneratorRun&, const TGridSurfaceDialog& d, TPopupList& list) {
  const bool linear = d.params.interpolation == kGridLinear;
  SetGeneratorRow(list, kGridViewRow, GetMessageText(kMsgGridView, -39), "ProjNormZoom");
  SetGeneratorRow(list, kGridInterpolationRow, linear ? "Linear" : "Spline", linear ? "RelLLin" : "RelLCUBIC");
  SetGeneratorRow(list, kGridLowerRow,
                  GetMessageText(kMsgGridLower, -39) + " " + FormatParamNumber(d.params.lowerLimit), "GrenzeUnten");
  SetGeneratorRow(list, kGridMoveRow, GetMessageText(kMsgGridMove, -39), "POSVERSC");
  SetGeneratorRow(list, kGridScrollRow, GetMessageText(kMsgGridScroll, -39), "ScrollZ");
  SetGeneratorRow(list, kGridTypeRow, GetMessageText(kMsgGridType, -39), "ZEIGEPOS3DZ");
}

void TurnGridPreview(TGridSurfaceDialog& d) {
  TProjectionParams p;
  GetProjectionParams(p);
  float turn = p.ViewRotation, tilt = p.ViewTilt;
  int16_t kind = 0;
  uint8_t result = 0, style = p.ViewStyle;
  RunViewRotationPanel(turn, tilt, kind, 0, result, style);
  // The panel worked on copies, so a cancel needs nothing undone. Otherwise turn and tilt go both
  // to the program's projection and to the dialog's preview; the style from the panel is not taken
  // over.
  if (result == 3) return;
  p.ViewRotation = turn;
  p.ViewTilt = tilt;
  PutProjectionParams(p);
  d.turn = turn;
  d.tilt = tilt;
}

void GridRow(TGeneratorRun&, TGridSurfaceDialog& d, int row) {
  switch (row) {
    case kGridViewRow: TurnGridPreview(d); break;
    case kGridInterpolationRow:
      // Anything other than linear switches to linear, so an unexpected stored value comes back to
      // a known one with a single click.
      d.params.interpolation = d.params.interpolation == kGridLinear ? kGridSpline : kGridLinear;
      break;
    case kGridLowerRow:
      InputValueOrPickHeight(GetMessageText(kMsgGridLower, -39), d.params.lowerLimit,
                             GeneratorRowTextRow(GridSurfaceKind, kGridValueRow), 0);
      break;
    case kGridMoveRow: MoveGridPoints(d, d.preview); break;
    case kGridScrollRow: ScrollGridPointHeight(d, d.preview); break;
    case kGridTypeRow: TypeGridPointHeight(d, d.preview); break;
    default: break;
  }
  // The tools' prompts leave the strip as it stood before them: the icon bar.
  if (row == kGridMoveRow || row == kGridScrollRow || row == kGridTypeRow) ClearDrawingArea();
  // Done after every row, since the tools and panels draw over the drawing area and some rows
  // change what the preview shows.
  DrawGridMarkers(d.grid);
  DrawHeightGridPreview(d, d.preview);
}

bool GridConfirmCancel(TGeneratorRun&, TGridSurfaceDialog& d) {
  if (CloseRequested) return true;  // the window goes: no question to ask
  // A yes lets the dialog go; after a no it stays open, and the markers are drawn again.
  if (AskYesNo(GetMessageText(kMsgGridLeave, -39) + " " + GetMessageText(kMsgGridCancelQuestion, -39)) != 0) return true;
  DrawGridMarkers(d.grid);
  return false;
}

void GridCompute(TGeneratorRun& run, TGridSurfaceDialog& d) {
  // Rows are shown on the screen as they are computed, unlike in ReplayGridSurfaceOperation.
  ComputeGridSurfaceRelief(d.params.columns, d.params.rows, d.params.interpolation, true, run.mode,
                           d.params.lowerLimit);
}

bool GridRecord(TGeneratorRun& run, TGridSurfaceDialog& d) {
  // The grid joins the contours in the store before the parameters are written, so one object
  // holds all that a replay needs. SplitVectorFileAtMarker takes them apart again before an edit
  // or a replay.
  AppendVectorFileAsContour(kVectorStoreName, kSurfaceGridFile);
  return WriteGridSurfaceParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

void GridAfterStore(TGeneratorRun& run, TGridSurfaceDialog& d, bool kept) {
  // Only WriteGridPointBack sets the changed flag, so a new lower limit or interpolation alone
  // does not bring the list's object to be replaced here.
  if (!run.editing || !kept || !d.grid.changed) return;
  // The edited grid with its contours replaces the list's object in place;
  // a longer grid never overwrites the objects after it.
  ReplaceListObjectWithEditedStore();
}

}  // namespace

const TGeneratorKind GridSurfaceKind = {kMsgGridTitle, "SurfSpline", kGridModeFlags, 0, kClassClosed, false,
                                        kGridPopupTop};
// The order of work lies in RunReliefGenerator; this table only supplies the steps, which share
// their state through the TGridSurfaceDialog passed to each.
const TGeneratorSteps<TGridSurfaceDialog> GridSurfaceSteps = {.initialValues = GridInitialValues,
                                                              .fillRows = GridRows,
                                                              .actOnRow = GridRow,
                                                              .checkOk = AcceptGeneratorOk,
                                                              .compute = GridCompute,
                                                              .writeRecord = GridRecord,
                                                              .openDialog = GridOpenDialog,
                                                              .closeDialog = GridCloseDialog,
                                                              .afterStore = GridAfterStore,
                                                              .confirmCancel = GridConfirmCancel};

// --- entry and replay -----------------------------------------------------------------------------------

void GenerateGridSurfaceRelief(uint8_t entry) { RunReliefGenerator(GridSurfaceKind, GridSurfaceSteps, entry); }

void EditGridSurfaceOperation() {
  // The split must come first: GridOpenDialog reads the grid from this file when editing, and the
  // computation takes its box from what stays in the store.
  SplitVectorFileAtMarker(kVectorStoreName, kSurfaceGridFile);
  GenerateGridSurfaceRelief(0);
}

void ReplayGridSurfaceOperation(int32_t n) {
  TGridSurfaceParams p;
  ReadGridSurfaceParams(n, p);
  // The split sits inside the callback, directly before the computation, so the grid file belongs
  // to this operation and not to one replayed before it; all grid operations share the one file
  // name.
  ReplayGeneratorOperation(n, p.mode, [&] {
    SplitVectorFileAtMarker(kVectorStoreName, kSurfaceGridFile);
    ComputeGridSurfaceRelief(p.columns, p.rows, p.interpolation, false, p.mode, p.lowerLimit);
  });
}

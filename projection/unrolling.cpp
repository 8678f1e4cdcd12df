// Unrolling a drawing onto the relief surface.
//
// Sections: the line form's tables and mapping; the line form's stretch
// and output stage; the grid form; the checks, the dialogs and the commands.
#include "projection/unrolling.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "cad/point_markers.h"
#include "frame/param_file.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/layer_output.h"
#include "projection/projection_sources.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_depth_sampler.h"
#include "relief/core/relief_files.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/curves_to_lines.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr uint8_t kUnrollViewKind = 7;
constexpr uint16_t kUnrollFinishDelayMs = 500;
constexpr int16_t kUnrollCentreMarker = 0;
constexpr int kUnrollMarkerColour = 14;
constexpr int16_t kUnrollNoCatch = -3;
constexpr float kUnrollCentreLimit = 9999;
constexpr float kUnrollAngleLimit = 360;
constexpr float kUnrollStepLow = 0.01f, kUnrollStepHigh = 10;
constexpr uint8_t kFormExitMiddleClick = 9;
constexpr uint8_t kFormExitCancel = 3;

bool IsUnrollPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }
bool IsUnrollStart(uint8_t type) { return type == kRecContourStart || type == kRecAltContourStart; }

// Both limits are allowed values, so 360 stays 360. The form keeps the angle within 360 either way
// and the backward table adds 180, so 540 is the largest value that comes in, and one turn brings
// it to 180.
double ClampAngle360(double a) {
  while (a > 360) a -= 360;
  while (a < -360) a += 360;
  return a;
}

}  // namespace

// --- the line form's tables and mapping ---------------------------------------------------------

TUnrollTable BuildUnrollingTable(const TReliefGrid& g, double cx, double cy, double angleDegrees, double cornerX,
                                 double cornerY, double d0) {
  const double a = angleDegrees * std::numbers::pi / 180;
  double s = std::sin(a), c = std::cos(a);
  // At 180 degrees the library sine is a tiny number, not 0. Setting it to exactly 0 keeps the
  // samples on the axis and lets the tests below take the no-reach value instead of dividing by
  // almost nothing.
  if (std::fabs(s) < kUnrollTinyTrig) s = 0;
  if (std::fabs(c) < kUnrollTinyTrig) c = 0;
  // p becomes the way along the line to the corner's y, q the way to its x, and the shorter one
  // ends the table. At 30 degrees with the corner 60 off in x and 50 in y, p = 50 / 0.5 = 100 and
  // q = 60 / 0.866 = 69.3, so the reach is 69.3.
  double p = std::fabs(cornerY - cy), q = kUnrollNoReach;
  if (p > d0) {
    p = s != 0 ? std::fabs(p / s) : kUnrollNoReach;
    q = std::fabs(cornerX - cx);
    q = q > d0 ? (c != 0 ? std::fabs(q / c) : kUnrollNoReach) : d0;
  } else {
    p = d0;
  }
  const double reach = std::min(p, q);
  TUnrollTable t;
  t.step = d0;
  t.c = c;
  t.s = s;
  t.cx = cx;
  t.cy = cy;
  const double steps = std::round(reach / d0);
  // At least one step is kept, because MapUnrolledX needs one interval to interpolate in. A
  // quotient that is not finite also ends as one step, before the conversion to an integer.
  t.n = int32_t(std::clamp(std::isfinite(steps) ? steps : 1.0, 1.0, double(kUnrollTableSteps)));
  // The step widens when the count is capped, so the table still covers the whole reach: 3000 mm
  // at 0.1 would need 30000 steps and becomes 20000 steps of 0.15.
  if (steps > kUnrollTableSteps) t.step = reach / kUnrollTableSteps;
  t.ratio.assign(size_t(t.n) + 1, 1.0);
  t.arc.assign(size_t(t.n) + 1, 0.0);
  // The walk sums the straight distances between neighbouring samples on the relief. On an even 45
  // degree slope with steps of 0.1, ten steps give an arc of 1.414 and a ratio of 1 / 1.414 =
  // 0.707, so a point 1.414 from the centre is later brought to 1.
  double xp = cx, yp = cy, zp = SampleReliefHeight(g, cx, cy), arc = 0;
  for (int32_t i = 1; i <= t.n; ++i) {
    const double along = i * t.step;
    const double x = cx + along * c, y = cy + along * s, z = SampleReliefHeight(g, x, y);
    arc += std::sqrt((x - xp) * (x - xp) + (y - yp) * (y - yp) + (z - zp) * (z - zp));
    xp = x;
    yp = y;
    zp = z;
    t.arc[size_t(i)] = arc;
    t.ratio[size_t(i)] = arc > 0 ? along / arc : 1.0;
  }
  return t;
}

// The positions are worked out again from the step, centre and direction, exactly as the table
// sampled them. The centre itself, i = 0, gets no dot.
void DrawUnrollingSamples(const TUnrollTable& t) {
  constexpr uint8_t kSampleGrey = 14;
  if (CursorShown) EraseMouseCursor();
  for (int32_t i = 1; i <= t.n; ++i) {
    const double along = i * t.step;
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(float(t.cx + along * t.c), float(t.cy + along * t.s), sx, sy);
    if (InsideGraphicWindow(sx, sy)) DrawGrayPixel(int(sx), int(sy), kSampleGrey);
  }
}

double MapUnrolledX(const TUnrollTable& forward, const TUnrollTable& backward, double cx, double x) {
  // The tables hold unsigned distances, so the side is remembered here and the sign put back in
  // the result. A point exactly on the centre takes the backward table with u = 0 and returns cx.
  double u = x - cx;
  const bool ahead = u > 0;
  const TUnrollTable& t = ahead ? forward : backward;
  u = std::fabs(u);
  assert(t.n >= 1 && t.arc.size() == size_t(t.n) + 1);
  // The first step i in 1 .. n whose arc exceeds u; beyond the table the
  // last interval extrapolates.
  const auto first = std::upper_bound(t.arc.begin() + 1, t.arc.end(), u);
  // g is the entry before the first larger arc. With arcs 0, 1.2, 2.5 and u = 2.0 the search stops
  // at entry 2, g is 1 and f = 0.8 / 1.3 = 0.615. Past the end g is n - 1 and f exceeds 1, which
  // carries the last interval's trend onwards.
  const size_t g = first == t.arc.end() ? size_t(t.n) - 1 : size_t(first - t.arc.begin()) - 1;
  const double span = t.arc[g + 1] - t.arc[g];
  const double f = span != 0 ? (u - t.arc[g]) / span : 0;
  const double ratio = t.ratio[g] + (t.ratio[g + 1] - t.ratio[g]) * f;
  return ahead ? cx + u * ratio : cx - u * ratio;
}

// --- the line form's stretch and output stage ----------------------------------------------------

namespace {

// Offset of p from the line a -> b: in x when the line is steeper than 45
// degrees, else in y.
double MeasurePointLineOffset(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& p) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  // Dividing by the larger of the two differences keeps the quotient within 1 and means dy cannot
  // be 0 here.
  if (std::fabs(dy) > std::fabs(dx)) return std::fabs(a.x + dx * (double(p.y) - a.y) / dy - p.x);
  // With the steep case gone, dx = 0 means dy = 0 too: both ends coincide and there is no line to
  // measure from.
  if (dx == 0) return std::fabs(double(p.y) - a.y);
  return std::fabs(a.y + dy * (double(p.x) - a.x) / dx - p.y);
}

bool IsPointBetween(const TVectorRecord& w, const TVectorRecord& n, const TVectorRecord& p) {
  return std::fabs(double(p.x) - w.x) < std::fabs(double(n.x) - w.x) &&
         std::fabs(double(p.y) - w.y) < std::fabs(double(n.y) - w.y);
}

// The output stage: repeats dropped, a point within 0.001 mm of the line
// through its neighbours and strictly between them dropped. Records other
// than contour starts and points (arcs, headers) pass and end the run.
bool IsUnrollGeometry(uint8_t type) { return IsUnrollPoint(type) || IsUnrollStart(type); }

struct TUnrollEmitter {
  std::vector<TVectorRecord>& out;
  std::optional<TVectorRecord> lastInput, pending, before;

  // One record is held back in pending, because whether it can go depends on the record after it.
  // Each call settles the held record and then holds the new one.
  void Emit(const TVectorRecord& r) {
    // The type is part of the comparison, so a first point lying exactly on its contour start is
    // still kept.
    if (lastInput && lastInput->type == r.type && lastInput->x == r.x && lastInput->y == r.y &&
        lastInput->z == r.z)
      return;
    lastInput = r;
    // These records break the run: the held one is written untested and before is cleared, so no
    // line is ever measured across a contour break, an arc or a header.
    if (!pending || r.type == kRecContourStart || !IsUnrollGeometry(r.type) || !IsUnrollGeometry(pending->type)) {
      if (pending) out.push_back(*pending);
      before.reset();
    } else {
      // before is empty for the first record of a run, which is therefore written without a test.
      const bool drop = before && MeasurePointLineOffset(*before, r, *pending) <= kUnrollCollinear &&
                        IsPointBetween(*before, r, *pending);
      if (!drop) out.push_back(*pending);
      before = pending;
    }
    pending = r;
  }
  // Must follow the last Emit, or the final point would stay in pending and be lost. A contour
  // start still held has no point after it and is left out.
  void Finish() {
    if (pending && pending->type != kRecContourStart) out.push_back(*pending);
    pending.reset();
  }
};

int32_t UnrollPieces(double length, double step) {
  // The negated tests also send a step or length that is not a number to one piece.
  if (!(step > 0) || !(length > step)) return 1;
  // Rounding down and adding one keeps each piece no longer than the step: 1.0 at 0.3 gives 3 + 1
  // = 4 pieces of 0.25. Only the cap on the count can make the pieces longer.
  const double k = std::trunc(length / step) + 1;
  return int32_t(std::min(k, double(kMostUnrollPieces)));
}

}  // namespace

std::vector<TVectorRecord> StretchRecordsAlongLine(const std::vector<TVectorRecord>& in, const TUnrollTable& forward,
                                                   const TUnrollTable& backward, double cx, double lineStep) {
  std::vector<TVectorRecord> out;
  out.reserve(in.size());
  TUnrollEmitter emit{out, {}, {}, {}};
  // Only x goes through the tables. The mapping runs in double and is narrowed to float once, when
  // the record is built.
  auto mapped = [&](uint8_t type, double x, double y, double z) {
    emit.Emit(TVectorRecord{type, float(MapUnrolledX(forward, backward, cx, x)), float(y), float(z)});
  };
  std::optional<TVectorRecord> previous;
  bool startPending = false;
  for (TVectorRecord r : in) {
    if (IsUnrollStart(r.type)) {
      // The start is remembered as the origin of the first segment but not written yet. A second
      // start before any point simply replaces it.
      previous = r;
      startPending = true;
      continue;
    }
    if (!IsUnrollPoint(r.type)) {
      // Such records go out in sequence without touching previous, so the next point still starts
      // its segment at the last point or contour start.
      emit.Emit(r);
      continue;
    }
    // Line points are flattened to z = 0 before the interpolation, while 3D points keep their
    // height. r is a copy, so the input stays as it was.
    if (r.type == kRecLinePoint) r.z = 0;
    if (startPending) {
      mapped(previous->type, previous->x, previous->y, previous->z);
      startPending = false;
    }
    const TVectorRecord from = previous ? *previous : r;
    const double e = std::fabs(double(r.x) - from.x);
    // A segment straight across the line has one x, hence one ratio for its whole length, and
    // needs no cutting.
    if (e == 0) {
      mapped(r.type, r.x, r.y, r.z);
    } else {
      // The ratio changes along x, so a long segment mapped by its ends alone would miss the
      // relief between them. From x = 0 to 1.2 with a line step of 0.5 there are 3 pieces, ending
      // at 0.4, 0.8 and 1.2.
      const int32_t k = e > lineStep ? UnrollPieces(e, lineStep) : 1;
      for (int32_t m = 1; m <= k; ++m) {
        const double t = double(m) / k;
        mapped(r.type, from.x + (double(r.x) - from.x) * t, from.y + (double(r.y) - from.y) * t,
               from.z + (double(r.z) - from.z) * t);
      }
    }
    // The unmapped point is kept, since the next segment must be cut in the coordinates of the
    // flat drawing.
    previous = r;
  }
  emit.Finish();
  return out;
}

// --- the grid form -------------------------------------------------------------------------------

size_t TUnrollGrid::Index(int32_t i, int32_t j) const {
  assert(i >= -nx && i <= nx && j >= -ny && j <= ny);
  // Rows of j follow one another, and the two ratios of a node lie side by side. With nx = 2 and
  // ny = 1 the centre is (1 * 5 + 2) * 2 = 14: x ratio at 14, y ratio at 15.
  return (size_t(j + ny) * size_t(2 * nx + 1) + size_t(i + nx)) * 2;
}

void SizeUnrollingGrid(double half, int32_t& n, double& w) {
  n = 0;
  w = 0;
  if (!(half > 0) || !std::isfinite(half)) return;
  double cells = std::round(half / kUnrollGridCell);
  // The extra cell keeps w at or below 0.1 until the cap applies: a half extent of 0.13 rounds to
  // 1 cell, becomes 2, and w is 0.065. At 100 the cap of 500 cells gives w = 0.2.
  if (cells * kUnrollGridCell < half) cells += 1;
  n = int32_t(std::clamp(cells, 1.0, double(kUnrollGridHalfCells)));
  w = half / n;
}

TUnrollGrid BuildUnrollingGrid(const TReliefGrid& g, double cx, double cy, double hx, double hy) {
  TUnrollGrid grid;
  grid.cx = cx;
  grid.cy = cy;
  SizeUnrollingGrid(hx, grid.nx, grid.wx);
  SizeUnrollingGrid(hy, grid.ny, grid.wy);
  // The walks below start at step 1, so the x ratios of the centre column and the y ratios of the
  // centre row keep this 1. An axis without cells has only that line and so leaves its coordinate
  // unscaled.
  grid.ratios.assign(size_t(2 * grid.nx + 1) * size_t(2 * grid.ny + 1) * 2, 1.0f);
  // Along x through every row, then along y through every column; from the
  // centre outwards in both senses.
  for (int32_t j = -grid.ny; j <= grid.ny; ++j) {
    const double y = cy + j * grid.wy;
    for (const int32_t sense : {1, -1}) {
      // The sum starts afresh for each sense, from the height on the centre line of this very row
      // and not from the centre of the grid.
      double arc = 0, zp = SampleReliefHeight(g, cx, y);
      for (int32_t i = 1; i <= grid.nx; ++i) {
        const double z = SampleReliefHeight(g, cx + sense * i * grid.wx, y);
        arc += std::sqrt(grid.wx * grid.wx + (z - zp) * (z - zp));
        zp = z;
        // The flat distance over the surface distance: a rise of 0.1 in a cell 0.1 wide gives 0.1
        // / 0.1414 = 0.707. The divisor is above 0, as wx is whenever there are cells.
        grid.X(sense * i, j) = float(i * grid.wx / arc);
      }
    }
  }
  for (int32_t i = -grid.nx; i <= grid.nx; ++i) {
    const double x = cx + i * grid.wx;
    for (const int32_t sense : {1, -1}) {
      double arc = 0, zp = SampleReliefHeight(g, x, cy);
      for (int32_t j = 1; j <= grid.ny; ++j) {
        const double z = SampleReliefHeight(g, x, cy + sense * j * grid.wy);
        arc += std::sqrt(grid.wy * grid.wy + (z - zp) * (z - zp));
        zp = z;
        grid.Y(i, sense * j) = float(j * grid.wy / arc);
      }
    }
  }
  return grid;
}

void DrawUnrollingGridPoints(const TUnrollGrid& grid) {
  constexpr int kDotMarker = 11, kDotColour = 14;
  if (CursorShown) EraseMouseCursor();
  SetPenColor(kDotColour);
  for (int32_t j = -grid.ny; j <= grid.ny; ++j)
    for (int32_t i = -grid.nx; i <= grid.nx; ++i)
      DrawPointMarker(kDotMarker, float(grid.cx + i * grid.wx), float(grid.cy + j * grid.wy));
}

namespace {

// The grid lines of an offset u along an axis of n cells of width w: the
// line at or before it and the next one outwards (the same line when u lies
// on it), and the fraction between them.
void GridLinesOf(double u, int32_t n, double w, int32_t& i0, int32_t& i1, double& fraction) {
  i0 = i1 = 0;
  fraction = 0;
  if (n == 0 || !(w > 0)) return;
  // Capping k at n holds points beyond the grid on its border line, with fraction 0, so they take
  // the border ratio.
  const double k = std::min(std::trunc(std::fabs(u) / w), double(n));
  const double rest = std::fabs(u) - k * w;
  // The count is made on the unsigned offset and the sign added here. u = -0.25 with w = 0.1 and n
  // = 5 gives k = 2, i0 = -2, i1 = -3 and a fraction of 0.5.
  i0 = int32_t(u > 0 ? k : -k);
  i1 = rest < kUnrollGridSnap || k >= n ? i0 : (u > 0 ? i0 + 1 : i0 - 1);
  fraction = i1 != i0 ? rest / w : 0;
}

}  // namespace

void MapGridPoint(const TUnrollGrid& grid, double& x, double& y) {
  const double u = x - grid.cx, v = y - grid.cy;
  // A coordinate that is not finite leaves the point as it is; it could not be turned into a grid
  // index.
  if (!std::isfinite(u) || !std::isfinite(v)) return;
  int32_t i0, i1, j0, j1;
  double fx, fy;
  GridLinesOf(u, grid.nx, grid.wx, i0, i1, fx);
  GridLinesOf(v, grid.ny, grid.wy, j0, j1, fy);
  // Two nodes enter: the one nearer the centre and the one diagonally outwards from it. The x
  // ratio is weighted by the fraction along x, the y ratio by the fraction along y.
  const double rx = grid.X(i0, j0) + (double(grid.X(i1, j1)) - grid.X(i0, j0)) * fx;
  const double ry = grid.Y(i0, j0) + (double(grid.Y(i1, j1)) - grid.Y(i0, j0)) * fy;
  x = grid.cx + u * rx;
  y = grid.cy + v * ry;
}

std::vector<TVectorRecord> StretchRecordsOverGrid(const std::vector<TVectorRecord>& in, const TUnrollGrid& grid) {
  std::vector<TVectorRecord> out;
  out.reserve(in.size());
  auto put = [&](uint8_t type, double x, double y, double z) {
    MapGridPoint(grid, x, y);
    out.push_back(TVectorRecord{type, float(x), float(y), float(z)});
  };
  std::optional<TVectorRecord> previous;
  for (TVectorRecord r : in) {
    // Both kinds of contour start leave as the plain kind, unlike in the line form, where the type
    // is kept.
    if (r.type == kRecAltContourStart) r.type = kRecContourStart;
    if (r.type == kRecContourStart) {
      previous = r;
      continue;
    }
    if (!IsUnrollPoint(r.type)) {
      out.push_back(r);
      continue;
    }
    if (r.type == kRecLinePoint) r.z = 0;
    // The start is written only once a point arrives. previous then becomes that point, so the
    // start cannot be written twice.
    if (previous && previous->type == kRecContourStart) put(previous->type, previous->x, previous->y, previous->z);
    const TVectorRecord from = previous ? *previous : r;
    const double a = double(r.x) - from.x, b = double(r.y) - from.y;
    // A segment is cut when it is longer than a cell along either axis; an axis without cells is
    // not asked.
    if ((grid.nx > 0 && std::fabs(a) > grid.wx) || (grid.ny > 0 && std::fabs(b) > grid.wy)) {
      const double w = std::fabs(a) > std::fabs(b) ? grid.wx : grid.wy;
      const double longer = std::max(std::fabs(a), std::fabs(b));
      // The longer side sets the number of pieces, rounded to the nearest: 0.26 along x with cells
      // of 0.1 gives 3. The test on w avoids a division by 0 on an axis without cells.
      const double pieces = w > 0 ? std::round(longer / w) : 1;
      const int32_t m = int32_t(std::clamp(pieces, 1.0, double(kMostUnrollPieces)));
      for (int32_t k = 1; k <= m; ++k) {
        const double t = double(k) / m;
        put(r.type, from.x + a * t, from.y + b * t, from.z + (double(r.z) - from.z) * t);
      }
    } else {
      put(r.type, r.x, r.y, r.z);
    }
    previous = r;
  }
  return out;
}

// --- the checks, the dialogs and the commands ----------------------------------------------------

bool CheckUnrollingInputs(const TProjectionParams& p) {
  if (p.ProjectionMode == kSourceToolLayers) {
    ShowTitledMessage(GetMessageText(kMsgOnlyDrawingSource, -39));
    return false;
  }
  const std::string layer = GetCurrentLayerFileName();
  if (CountFileRecords(layer) < 2) {
    ShowTitledMessage(GetMessageLine(kMsgTooFewLayerData) + "\r\n" + GetMessageLine(kMsgNoData));
    return false;
  }
  // A file no longer than its header has no rows to take heights from.
  if (GetFileByteSize(GetCurrentReliefFileName()) <= kReliefHeaderBytes) {
    ShowTitledMessage(GetMessageLine(kMsgReliefWord) + "\r\n" + GetMessageLine(kMsgNoData));
    return false;
  }
  // A drawing reaching beyond the relief only draws a warning and the command goes on, as heights
  // can still be sampled there.
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer(layer, true, e);
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, false);
  if (e.minCorner.x < low.x || e.minCorner.y < low.y || e.maxCorner.x > high.x || e.maxCorner.y > high.y)
    ShowTitledMessage(GetMessageLine(kMsgCautionWarning) + "\r\n" + GetMessageLine(kMsgUnrollOutside1) + "\r\n" +
                      GetMessageLine(kMsgUnrollOutside2));
  return true;
}

namespace {

bool LoadReliefForUnrolling(TReliefGrid& g) {
  const std::string name = GetCurrentReliefFileName();
  // The sampling works on 16 bit rows, so a float relief is refused with the same message as one
  // that cannot be read or is empty.
  if (IsFloatReliefFile(name) || !LoadReliefFile16(name, g) || g.rows16.empty()) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  return true;
}

// The layer's records, stretched by fn, written back whole.
template <typename F>
bool RewriteLayer(const std::string& layer, F fn) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(layer, -1, records)) return false;
  // The whole result is built in memory before the file is written, so fn never reads from a layer
  // that is being replaced.
  const std::vector<TVectorRecord> out = fn(records);
  return SaveWholeFileBytes(layer, out.data(), out.size() * sizeof(TVectorRecord));
}

// Arcs and curves keep their shape whatever moves round them: stretched as
// they stand, their ends would no longer meet their neighbours and a circle
// would keep its size on the slope. The layer takes them as the line points
// along them first, which stretch as every other point does.
bool TakeLayerCurvesAsLines(const std::string& layer) {
  TVectorArray lines;
  bool curves = false;
  if (!LoadRecordsAsLines(layer, lines, -1, &curves)) return false;
  // A layer without curves is not rewritten and counts as success. Otherwise the save must come
  // before the array is freed, because it reads from it.
  const bool saved = !curves || SaveWholeFileBytes(layer, lines.records,
                                                   size_t(std::max(lines.count, 0)) * sizeof(TVectorRecord));
  FreeRecordArray(lines);
  return saved;
}

void FinishUnrolling(const TProjectionParams& p) {
  // The wait falls between the sample dots and the redraw, so the dots can be seen for half a
  // second.
  DelayMs(kUnrollFinishDelayMs);
  ErrorCode = 0;
  // The collected file must be assembled before it is drawn, and both after the layer has its
  // final coordinates.
  AssembleLayerOutputFile(kProjectionSourceName, int16_t(CurrentLayer), false);
  RedrawFileInView(kProjectionSourceName, LayoutArea, kUnrollViewKind);
  DrawProjectionSource(p.ProjectionMode);
}

// The line's dialog; false on Esc. A middle click in a centre field lets
// the user pick the centre.
bool AskUnrollingLine(TProjectionParams& p) {
  TPointRecord centre{0, p.UnrollCentreX, p.UnrollCentreY};
  SavePointMarkerBackground(centre, kUnrollCentreMarker);
  DrawNumberedPointMarker(centre, kUnrollMarkerColour, kUnrollCentreMarker, 0);
  for (;;) {
    // The fields are filled from p again on every pass, so a centre picked in the view shows up
    // when the form reopens.
    TInputField f[kInputFieldEntries];
    f[0] = MessageRealField(kMsgUnrollCentreX, p.UnrollCentreX, -kUnrollCentreLimit, kUnrollCentreLimit);
    f[1] = MessageRealField(kMsgUnrollCentreY, p.UnrollCentreY, -kUnrollCentreLimit, kUnrollCentreLimit);
    f[2] = MessageRealField(kMsgUnrollAngle, p.UnrollAngle, -kUnrollAngleLimit, kUnrollAngleLimit);
    f[3] = MessageRealField(kMsgUnrollStep, std::clamp(float(p.UnrollStep), kUnrollStepLow, kUnrollStepHigh),
                            kUnrollStepLow, kUnrollStepHigh);
    const uint8_t code = RunInputForm(GetMessageText(kMsgUnrollFormTitle, -39), f, 4);
    const int active = int(f[kInputResultEntry].lowerLimit) - 1;
    // active is the zero-based field the form was left from. A middle click counts only in the two
    // centre fields and the angle; in the step field it ends the dialog like a normal exit.
    const bool click = code == kFormExitMiddleClick && active >= 0 && active <= 2;
    // Cancelling ends the command, but values stored in earlier passes of the loop stay in p.
    if (code == kFormExitCancel) {
      RestorePointMarkerBackground(kUnrollCentreMarker);
      return false;
    }
    if (f[kInputResultEntry].width == 1 || code != kFormExitMiddleClick) {
      p.UnrollCentreX = f[0].value;
      p.UnrollCentreY = f[1].value;
      p.UnrollAngle = f[2].value;
      p.UnrollStep = f[3].value;
      PutProjectionParams(p);
    }
    if (!click) break;
    // A click in the angle field skips the picking; the marker is just set again and the form
    // reopens.
    if (active <= 1) {
      RestorePointMarkerBackground(kUnrollCentreMarker);
      centre = TPointRecord{0, p.UnrollCentreX, p.UnrollCentreY};
      bool changed = false;
      EditPointWithMarker(centre, kUnrollCentreMarker, kUnrollNoCatch, 0, changed);
      if (changed) {
        p.UnrollCentreX = centre.x;
        p.UnrollCentreY = centre.y;
        PutProjectionParams(p);
      }
    }
    // The old background goes back before the marker moves, since the next save takes its picture
    // from the view at the new centre.
    RestorePointMarkerBackground(kUnrollCentreMarker);
    centre = TPointRecord{0, p.UnrollCentreX, p.UnrollCentreY};
    SavePointMarkerBackground(centre, kUnrollCentreMarker);
    DrawNumberedPointMarker(centre, kUnrollMarkerColour, kUnrollCentreMarker, 0);
  }
  RestorePointMarkerBackground(kUnrollCentreMarker);
  return true;
}

}  // namespace

void UnrollAlongLine(TProjectionParams& p) {
  if (!CheckUnrollingInputs(p)) return;
  if (!AskUnrollingLine(p)) return;
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, false);
  const double cx = p.UnrollCentreX, cy = p.UnrollCentreY;
  // Written as a negated test so that a centre that is not a number is refused too.
  if (!(cx >= low.x && cx <= high.x && cy >= low.y && cy <= high.y)) {
    ShowTitledMessage(GetMessageLine(kMsgCautionRefusal) + "\r\n" + GetMessageLine(kMsgCentreOffRelief1) + "\r\n" +
                      GetMessageLine(kMsgCentreOffRelief2));
    return;
  }
  TReliefGrid g;
  if (!LoadReliefForUnrolling(g)) return;
  // The snapshot comes after all refusals and before the first write to the layer, which is
  // already the conversion of the curves. Without a snapshot nothing is changed.
  if (!TakeUndoSnapshot(1)) return;
  const std::string layer = GetCurrentLayerFileName();
  if (!TakeLayerCurvesAsLines(layer)) return;
  // Copies: the header's and the block's fields are packed, a reference to them misaligned.
  double d0 = std::min(float(g.header.stepX), float(g.header.stepY));
  // Sampling finer than the relief's own grid is avoided: grid steps of 0.05 and 0.1 with a line
  // step of 0.02 give d0 = 0.05, with a line step of 0.5 they give 0.5.
  d0 = std::max(d0, double(std::clamp(float(p.UnrollStep), kUnrollStepLow, kUnrollStepHigh)));
  const double angle = p.UnrollAngle;
  const TUnrollTable forward = BuildUnrollingTable(g, cx, cy, angle, high.x, high.y, d0);
  // The same line in the opposite direction, measured towards the low corner.
  const TUnrollTable backward = BuildUnrollingTable(g, cx, cy, ClampAngle360(angle + 180), low.x, low.y, d0);
  DrawUnrollingSamples(forward);
  DrawUnrollingSamples(backward);
  const double radians = angle * std::numbers::pi / 180;
  // The tables were sampled in the relief's own coordinates, while the mapping works along x.
  // Turning about the centre leaves cx and cy in place, so both agree on distances from it.
  if (angle != 0) RotateFileCoordinates(layer, cx, cy, -radians);
  const double lineStep = std::clamp<float>(p.UnrollStep, kUnrollStepLow, kUnrollStepHigh);
  // The result is not tested, because the layer has been turned and must be turned back even when
  // the rewrite fails.
  RewriteLayer(layer, [&](const std::vector<TVectorRecord>& in) {
    return StretchRecordsAlongLine(in, forward, backward, cx, lineStep);
  });
  if (angle != 0) RotateFileCoordinates(layer, cx, cy, radians);
  FinishUnrolling(p);
}

void UnrollOverGrid(TProjectionParams& p) {
  if (!CheckUnrollingInputs(p)) return;
  TReliefGrid g;
  if (!LoadReliefForUnrolling(g)) return;
  if (!TakeUndoSnapshot(1)) return;
  const std::string layer = GetCurrentLayerFileName();
  if (!TakeLayerCurvesAsLines(layer)) return;
  // Measured after the curves became lines, so the grid spans the very points that will be mapped.
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer(layer, true, e);
  const double cx = (double(e.minCorner.x) + e.maxCorner.x) / 2, cy = (double(e.minCorner.y) + e.maxCorner.y) / 2;
  const TUnrollGrid grid = BuildUnrollingGrid(g, cx, cy, e.maxCorner.x - cx, e.maxCorner.y - cy);
  DrawUnrollingGridPoints(grid);
  RewriteLayer(layer, [&](const std::vector<TVectorRecord>& in) { return StretchRecordsOverGrid(in, grid); });
  FinishUnrolling(p);
}

void RunUnrollingMenu(TProjectionParams& p) {
  static const TPopupEntry kLines[] = {{kMsgUnrollLine, "_ABROLLENZEILE"}, {kMsgUnrollGrid, "_ABROLLENARRAY"}};
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageText(kMsgUnrollMenuTitle, -39);
  SetPopupEntries(list, kLines);
  list.result = 1;
  ShowPopupMenu(list);
  // Other results, such as a menu closed without a choice, start nothing.
  if (list.result == 1) UnrollAlongLine(p);
  else if (list.result == 2) UnrollOverGrid(p);
}

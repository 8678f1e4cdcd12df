// Sections: raster, projection and fitting, painters (row lines and points,
// hidden-line grid, surface), level lines, commands.
#include "relief/machining/relief_3d_views.h"

#include <algorithm>
#include <cmath>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "frame/projection_params.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/prompt_strip.h"
#include "view/graphic_window.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace {

// Scan lines through a quad or triangle move this far off the pixel row so
// that a vertex on the row is not met twice.
constexpr double kViewScanNudge = 0.001;

}  // namespace

// --- raster ----------------------------------------------------------------------------------------

void AllocateViewRaster(TViewRaster& r, uint8_t fill) {
  // The raster leaves a margin of 2 pixels on each side of the drawing area, which is why 4 comes
  // off here and DrawAndFreeViewRaster starts at x1 + 2, y1 + 2. An area narrower than that gives
  // size 0, and SetRasterPixel then drops every write.
  r.width = std::max(0, DrawingArea.x2 - DrawingArea.x1 - 4);
  r.height = std::max(0, DrawingArea.y2 - DrawingArea.y1 - 4);
  r.pixels.assign(size_t(r.width) * size_t(r.height), fill);
  r.penX = r.penY = 0;
}

// All painters write through this clip, so they may pass coordinates outside the raster without
// checking them first.
void SetRasterPixel(TViewRaster& r, int32_t x, int32_t y, uint8_t index) {
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
  r.pixels[size_t(y) * size_t(r.width) + size_t(x)] = index;
}

void SetRasterPenPosition(TViewRaster& r, int32_t x, int32_t y) {
  r.penX = x;
  r.penY = y;
}

// Steps along the longer axis and rounds the other, with both end points painted. From pen (0,0)
// to (3,1) there are 3 steps and y runs 0, 0.33, 0.67, 1, so the pixels are (0,0), (1,0), (2,1),
// (3,1). The pen moves to the target even when the line is left out, so the next line starts in
// the right place.
void DrawRasterLineTo(TViewRaster& r, int32_t x, int32_t y, uint8_t index) {
  const int64_t dx = int64_t(x) - r.penX, dy = int64_t(y) - r.penY;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  // No length means one pixel; without this case the division by steps below would be 0/0.
  if (steps == 0) {
    SetRasterPixel(r, x, y, index);
  } else if (steps <= 4 * int64_t(std::max(r.width, r.height)) + 8) {
    for (int64_t k = 0; k <= steps; ++k)
      SetRasterPixel(r, int32_t(r.penX + RoundNearest(double(dx) * double(k) / double(steps))),
                     int32_t(r.penY + RoundNearest(double(dy) * double(k) / double(steps))), index);
  }
  // A line far longer than the raster lies outside it but for a few pixels;
  // such lines come only from extreme zooms and are left out.
  SetRasterPenPosition(r, x, y);
}

// Sends the raster as blocks one row high, row 0 at the top of the area. Afterwards its size is 0,
// so AllocateViewRaster must run before it is painted on again.
void DrawAndFreeViewRaster(TViewRaster& r) {
  TDibBlock block;
  block.width = uint16_t(std::min(r.width, 65535));
  block.height = 1;
  for (int32_t y = 0; y < r.height; ++y) {
    block.pixels.assign(r.pixels.begin() + long(y) * r.width, r.pixels.begin() + long(y + 1) * r.width);
    DrawPaletteDibBlock(DrawingArea.x1 + 2, DrawingArea.y1 + 2 + y, block);
  }
  r.pixels.clear();
  r.pixels.shrink_to_fit();
  r.width = r.height = 0;
}

// --- projection and fitting -----------------------------------------------------------------------

void RotatePointAbout(double& x, double& y, double cx, double cy, double a) {
  // Both offsets are taken before x is overwritten, because y needs the old x as well. A positive
  // angle turns from +x towards +y: (1,0) about (0,0) by 90 degrees becomes (0,1).
  const double rx = x - cx, ry = y - cy;
  const double c = std::cos(a), s = std::sin(a);
  x = cx + rx * c - ry * s;
  y = cy + rx * s + ry * c;
}

// Parallel projection: turn in the plane first, then tilt about the horizontal axis. With tilt 60
// degrees, a turned y of 10 and z of 2 give py = 10 * 0.5 + 2 * 0.866 = 6.73. No depth is kept, so
// hiding depends on the order in which the painters draw.
void ProjectViewPoint(const TTiltFrame& f, double x, double y, double z, double& px, double& py) {
  RotatePointAbout(x, y, f.cx, f.cy, f.rotation);
  px = x;
  py = y * f.cosT + z * f.sinT;
}

// Depends on the world window and scales in the shared view globals, so the view has to be fitted
// before vertices are computed. World Y grows upwards and raster rows downwards, hence the
// subtraction from the height.
void ViewPointToRaster(const TViewRaster& r, double px, double py, double& rx, double& ry) {
  // Far outside the raster a point only needs to stay far outside it.
  constexpr double kFar = 1e8;
  // The clamp keeps the result inside the 32-bit range, since the painters cast these values to
  // int32_t.
  rx = std::clamp<double>(RoundNearest((px - WorldXMin) * ViewScaleX), -kFar, kFar);
  ry = std::clamp<double>(double(r.height) - RoundNearest((py - WorldYMin) * ViewScaleY), -kFar, kFar);
  if (std::isnan(px) || std::isnan(py)) rx = ry = -kFar;
}

// The centre is taken relative to the relief origin because ViewCellVertex places cells at column
// * stepX without the origin. A box from 100 to 300 with origin 100 gives the centre 100.
void ReliefViewCentre(const TReliefHeader& h, double& cx, double& cy) {
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, false);
  cx = (double(low.x) + high.x) / 2 - h.originX;
  cy = (double(low.y) + high.y) / 2 - h.originY;
}

// Factor for thinning rows by tilt: at 60 degrees cosT * 10 is 5, giving 0.8. RenderTiltedRows
// divides by it, so a flatter look across the relief, with a smaller factor, skips more rows.
double GetTiltRowFactor(double cosT) {
  switch (RoundNearest(cosT * 10)) {
    case 2:
    case 3: return 0.7;
    case 4:
    case 5: return 0.8;
    case 6:
    case 7: return 0.9;
    case 8:
    case 9: return 0.95;
    case 10: return 1.0;
    default: return 0.6;
  }
}

// Projects the eight corners of the relief box and widens the result to the proportions of a wp by
// hp window. It needs a finished frame, as the centre and angles enter every projection.
TExtentsPair ComputeTiltedViewExtent(const TReliefHeader& h, const TTiltFrame& f, int wp, int hp) {
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, false);
  const double x1 = double(low.x) - h.originX, x2 = double(high.x) - h.originX;
  const double y1 = double(low.y) - h.originY, y2 = double(high.y) - h.originY;
  const double zb = double(h.lowestCell) * h.zUnit, zt = double(h.highestCell) * h.zUnit;
  // Which corner ends up outermost depends on rotation and tilt, so each is tried at both the
  // lowest and the highest height.
  const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const auto& c : corners)
    for (double z : {zb, zt}) {
      double px = 0, py = 0;
      ProjectViewPoint(f, c[0], c[1], z, px, py);
      xmin = std::min(xmin, px), xmax = std::max(xmax, px);
      ymin = std::min(ymin, py), ymax = std::max(ymax, py);
    }
  // Keeps the divisions by wp and hp below away from zero for a collapsed window.
  wp = std::max(1, wp), hp = std::max(1, hp);
  // cw is the height that the projected width calls for. In a 400 by 200 window, an extent of 200
  // by 50 has cw 100 and gains 25 above and below; one of 100 by 100 has cw 50 and gains 50 left
  // and right instead.
  const double cw = (xmax - xmin) * hp / wp, d = ymax - ymin;
  if (cw > d) {
    ymin -= (cw - d) / 2, ymax += (cw - d) / 2;
  } else {
    const double widen = (d / hp * wp - (xmax - xmin)) / 2;
    xmin -= widen, xmax += widen;
  }
  TExtentsPair e{};
  e.minCorner = {1, float(xmin), float(ymin)};
  e.maxCorner = {5, float(xmax), float(ymax)};
  return e;
}

void FitTiltedReliefView(const TReliefHeader& h, const TTiltFrame& f) {
  FitViewToExtent(ComputeTiltedViewExtent(h, f, DrawingArea.x2 - DrawingArea.x1, DrawingArea.y2 - DrawingArea.y1));
}

// Works backwards from the world window to relief rows: the window corners are untilted, turned
// back by the negative rotation, and the extreme y values become the row range. The view must
// already be fitted to the wanted part.
void ComputeTiltedViewRows(const TReliefHeader& h, const TTiltFrame& f, int32_t& first, int32_t& last) {
  const int32_t m = h.rows;
  const double zt = std::max(0.0, double(h.highestCell) * h.zUnit);
  const double zb = std::min(0.0, double(h.lowestCell) * h.zUnit);
  const double span = zt - zb;
  // At a tilt of 90 degrees cosT reaches 0; the floor avoids dividing by it, and the huge values
  // that follow are clamped to 1e9 before rounding.
  const double c = std::max(1e-6, f.cosT);
  const double ya = (WorldYMin - zb - span * f.sinT) / c, yb = (WorldYMax - zb) / c;
  const double corners[4][2] = {{WorldXMin, ya}, {WorldXMax, ya}, {WorldXMax, yb}, {WorldXMin, yb}};
  double ymin = 1e300, ymax = -1e300;
  for (const auto& k : corners) {
    double x = k[0], y = k[1];
    RotatePointAbout(x, y, f.cx, f.cy, -f.rotation);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  const double dy = h.stepY > 0 ? h.stepY : 1.0;
  const auto clampRow = [m](double v) {
    return int32_t(std::clamp(v, 0.0, double(std::max(0, m - 1))));
  };
  // Row r lies at y = (rows - r) * stepY, so the largest y gives the first row. With 100 rows, a
  // step of 0.5 and y from 10 to 40, first is 100 - 80 = 20 and last is 100 - 20 = 80.
  first = clampRow(double(m) - RoundNearest(std::clamp(ymax / dy, -1e9, 1e9)));
  last = clampRow(double(m) - RoundNearest(std::clamp(ymin / dy, -1e9, 1e9)));
}

// The table starts at the lowest cell: with lowest -50, cell 10 reads entry 60. Cells above the
// end of the table take its last entry.
uint8_t ViewHeightColour(const std::vector<uint8_t>& table, int32_t cell, int32_t lowest) {
  if (cell < lowest || table.empty()) return kNoHeightColour;
  return table[size_t(std::min<int64_t>(int64_t(cell) - lowest, int64_t(table.size()) - 1))];
}

// The returned source holds a reference to rows, not a copy, so the vector must outlive it.
TReliefRowSource RowsInMemory(const std::vector<std::vector<int16_t>>& rows) {
  return [&rows](int32_t r, std::vector<int16_t>& cells) {
    if (r < 0 || size_t(r) >= rows.size()) return false;
    cells = rows[size_t(r)];
    return true;
  };
}

// --- painters --------------------------------------------------------------------------------------

namespace {

struct TViewVertex {
  // Already rounded by ViewPointToRaster; kept as double for the edge interpolation.
  double x = 0, y = 0;  // raster pixel
  int32_t value = 0;    // cell value
};

// The caller passes y ready made, since it is the same for a whole row.
TViewVertex ViewCellVertex(const TViewRaster& r, const TReliefHeader& h, const TTiltFrame& f, int32_t column, double y,
                   int16_t cell) {
  double px = 0, py = 0;
  ProjectViewPoint(f, double(column) * h.stepX, y, double(cell) * h.zUnit, px, py);
  TViewVertex v;
  ViewPointToRaster(r, px, py, v.x, v.y);
  v.value = cell;
  return v;
}

// The crossing of scan line yl with the edge a-b strictly inside it.
bool CrossViewEdge(const TViewVertex& a, const TViewVertex& b, double yl, double& x, double& value) {
  // The strict comparisons exclude horizontal edges, so b.y - a.y below is never zero. An end
  // point exactly on the scan line counts for neither edge, which is why ScanViewPolygon moves its
  // lines off the pixel rows.
  if (!((a.y < yl && yl < b.y) || (b.y < yl && yl < a.y))) return false;
  const double t = (yl - a.y) / (b.y - a.y);
  x = a.x + t * (b.x - a.x);
  value = a.value + t * (double(b.value) - a.value);
  return true;
}

// Scan rows of a polygon's raster rows; fill(row, left, right, vl, vr) with
// the two outermost crossings.
template <typename Fill>
void ScanViewPolygon(const TViewRaster& r, const TViewVertex* v, int count, Fill fill) {
  // Works for the quads and triangles used here; count must not exceed 4, the size of the crossing
  // arrays. A polygon with all vertices on one row has no crossings and fills nothing.
  double lo = v[0].y, hi = v[0].y;
  for (int i = 1; i < count; ++i) lo = std::min(lo, v[i].y), hi = std::max(hi, v[i].y);
  // Vertices may lie up to 1e8 pixels away, so the loop is cut to the raster plus one row at
  // either end; the fill callbacks drop those extra rows.
  const double top = std::max(lo, -1.0), bottom = std::min(hi, double(r.height));
  for (double row = top; row <= bottom; row += 1) {
    // The first row is sampled slightly below itself and the others slightly above, so the sample
    // stays inside the polygon at both ends. Rows 10 to 20 are sampled at 10.001, 10.999, and so
    // on to 19.999.
    const double yl = row == lo ? row + kViewScanNudge : row - kViewScanNudge;
    double xs[4], vs[4];
    int n = 0;
    for (int i = 0; i < count && n < 4; ++i)
      if (CrossViewEdge(v[i], v[(i + 1) % count], yl, xs[n], vs[n])) ++n;
    if (n < 2) continue;
    // A folded quad can be crossed four times; taking the outermost pair fills the span between
    // them without a gap.
    int a = 0, b = 0;
    for (int i = 1; i < n; ++i) {
      if (xs[i] < xs[a]) a = i;
      if (xs[i] > xs[b]) b = i;
    }
    fill(int32_t(row), xs[a], xs[b], vs[a], vs[b]);
  }
}

// The filled area covers whatever was painted there before, and the outline goes on top. This is
// what hides lines further back, so quads must come from back to front.
void FillTiltedQuad(TViewRaster& r, const TViewVertex (&q)[4], uint8_t colour) {
  ScanViewPolygon(r, q, 4, [&r, colour](int32_t row, double left, double right, double, double) {
    // Widening by 0.4 pixel lets neighbouring quads meet: crossings at 5.3 and 8.2 paint columns 5
    // to 9.
    const int32_t a = std::max(0, RoundNearest(left - 0.4)), b = std::min(r.width - 1, RoundNearest(right + 0.4));
    for (int32_t x = a; x <= b; ++x) SetRasterPixel(r, x, row, colour);
  });
  SetRasterPenPosition(r, int32_t(q[0].x), int32_t(q[0].y));
  for (int i = 1; i <= 4; ++i) DrawRasterLineTo(r, int32_t(q[i % 4].x), int32_t(q[i % 4].y), kViewLineIndex);
}

// Interpolates the cell value along each scan row and looks up the colour for every pixel, so a
// slope passes through the table entries between its ends.
void FillHeightTriangle(TViewRaster& r, const TViewVertex& a, const TViewVertex& b, const TViewVertex& c,
                        const std::vector<uint8_t>& table, int32_t lowest) {
  const TViewVertex t[3] = {a, b, c};
  ScanViewPolygon(r, t, 3, [&](int32_t row, double left, double right, double vl, double vr) {
    if (row < 0 || row >= r.height) return;
    const int32_t x0 = RoundNearest(left - 0.4), x1 = RoundNearest(right + 0.4);
    const int32_t l = RoundNearest(vl), rr = RoundNearest(vr);
    const int32_t length = x1 - x0;
    // One pixel wide or less: painted directly, as the interpolation divides by length.
    if (length <= 0) {
      SetRasterPixel(r, x0, row, ViewHeightColour(table, l, lowest));
      return;
    }
    const int32_t from = std::max(x0, 0), to = std::min(x1, r.width - 1);
    for (int32_t x = from; x <= to; ++x) {
      // Counted from the unclipped start so that clipping does not shift the colours. With x0 =
      // -10, x1 = 10 and values 0 to 100, the pixel at x = 0 gets j = 10 and value 50.
      const int32_t j = x - x0;
      const int32_t value = l + RoundNearest(double(j) * (double(rr) - l) / length);
      SetRasterPixel(r, x, row, ViewHeightColour(table, value, lowest));
    }
  });
}

bool PollViewEscape() { return CheckEscapeAbort() != 0; }

}  // namespace

// Mode 3 draws the hidden-line grid, mode 1 a line along each row, other modes single points.
// Returns false only when Esc stopped it; a row that cannot be read ends the picture early but
// still returns true.
bool RenderTiltedRows(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows, const TTiltFrame& f,
                      int mode, int32_t first, int32_t last) {
  const int32_t m = h.rows, n = h.cellsPerRow;
  if (m < 1 || n < 1) return true;
  std::vector<uint8_t> table;
  BuildHeightToColourTable(h.highestCell, h.lowestCell, table);
  const double w = GetTiltRowFactor(f.cosT);
  const double dx = h.stepX, dy = h.stepY;
  std::vector<int16_t> cells, previous;
  if (mode == 3) {
    // Number of cells per grid step so that lines stay about kViewStepPixels apart on screen, at
    // least 1. The limit of 1e9 catches the infinite quotient of a zero step or scale before it is
    // rounded to an integer.
    const int32_t cs = std::max(1, RoundNearest(std::fmin(kViewStepPixels / (dx * ViewScaleX), 1e9)));
    const int32_t rs = std::max(1, RoundNearest(std::fmin(kViewStepPixels / (w * dy * ViewScaleY), 1e9)));
    // One colour for the whole grid, that of the highest cell; only the outlines show the shape.
    const uint8_t fill = ViewHeightColour(table, h.highestCell, h.lowestCell);
    double yp = 0;
    bool havePrevious = false;
    // Row 0 has the largest y and is the furthest back in the unturned view, so increasing rows
    // paint from back to front.
    for (int32_t row = 0; row < m; row += rs) {
      if (!rows(row, cells) || cells.size() < size_t(n)) break;
      const double y = double(m - row) * dy;
      if (havePrevious && first < row && row <= last) {
        const auto quad = [&](int32_t k) {
          const TViewVertex q[4] = {ViewCellVertex(r, h, f, k, yp, previous[size_t(k)]),
                                ViewCellVertex(r, h, f, k + cs, yp, previous[size_t(k + cs)]),
                                ViewCellVertex(r, h, f, k + cs, y, cells[size_t(k + cs)]),
                                ViewCellVertex(r, h, f, k, y, cells[size_t(k)])};
          FillTiltedQuad(r, q, fill);
        };
        // With a positive rotation the right-hand columns move to the back, so they are painted
        // first. Both loops keep k + cs at or below n - 1, the last cell of the row.
        if (f.rotation > 0) {
          for (int32_t k = n - 1 - cs; k >= 0; k -= cs) quad(k);
        } else {
          for (int32_t k = 0; k + cs < n; k += cs) quad(k);
        }
      }
      // Done for rows outside first to last too, so that the first visible row finds its neighbour
      // in previous.
      previous.swap(cells);
      havePrevious = true;
      yp = y;
      if (PollViewEscape()) return false;
    }
    return true;
  }
  // The factor 2 in the divisor puts these rows twice as close together as the grid rows.
  const int32_t rs = std::max(1, RoundNearest(std::fmin(kViewStepPixels / (w * 2 * dy * ViewScaleY), 1e9)));
  StartProgressBar(m);
  for (int32_t row = 0; row < m; row += rs) {
    if (!rows(row, cells) || cells.size() < size_t(n)) break;
    if (first < row && row <= last) {
      const double y = double(m - row) * dy;
      for (int32_t c = 0; c < n; ++c) {
        const TViewVertex v = ViewCellVertex(r, h, f, c, y, cells[size_t(c)]);
        if (mode == 1) {
          // Only moves the pen at the start of a row; otherwise a line would run back from the end
          // of the row before.
          if (c == 0) SetRasterPenPosition(r, int32_t(v.x), int32_t(v.y));
          else DrawRasterLineTo(r, int32_t(v.x), int32_t(v.y), kViewLineIndex);
        } else {
          SetRasterPixel(r, int32_t(v.x), int32_t(v.y), ViewHeightColour(table, cells[size_t(c)], h.lowestCell));
        }
      }
    }
    UpdateProgressBar(row + rs);
    // Polls when the row count reached is a multiple of 4: with rs = 3 after every fourth drawn
    // row, with rs = 4 after each one.
    if ((row + rs) % 4 == 0 && PollViewEscape()) return false;
  }
  return true;
}

// Paints the strip between two neighbouring rows as pairs of triangles, from row 0 onwards, so
// later strips cover earlier ones. The return value follows RenderTiltedRows: false means Esc,
// while a failed read just ends the picture.
bool RenderSurfaceRows(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows, const TTiltFrame& f,
                       int32_t first, int32_t last) {
  const int32_t m = h.rows, n = h.cellsPerRow;
  if (m < 1 || n < 1) return true;
  std::vector<uint8_t> table;
  BuildHeightToColourTable(h.highestCell, h.lowestCell, table);
  const double dy = h.stepY;
  std::vector<int16_t> previous, current;
  if (!rows(0, previous) || previous.size() < size_t(n)) return true;
  StartProgressBar(m);
  for (int32_t i = 0; i + 1 < m; ++i) {
    if (!rows(i + 1, current) || current.size() < size_t(n)) break;
    if (first <= i && i <= last) {
      const double yPrev = double(m - i) * dy, yCur = yPrev - dy;
      TViewVertex lastPrev = ViewCellVertex(r, h, f, 0, yPrev, previous[0]);
      TViewVertex lastCur = ViewCellVertex(r, h, f, 0, yCur, current[0]);
      for (int32_t c = 1; c < n; ++c) {
        // Joins a run of cells over which neither row changes its value. If columns 0 to 9 are
        // constant in both rows, c jumps from 1 to 9 and one pair of triangles replaces nine; the
        // strip is plane there, so its shape is kept.
        if (previous[size_t(c)] == lastPrev.value && current[size_t(c)] == lastCur.value)
          while (c + 1 < n && previous[size_t(c + 1)] == lastPrev.value && current[size_t(c + 1)] == lastCur.value) ++c;
        const TViewVertex thisPrev = ViewCellVertex(r, h, f, c, yPrev, previous[size_t(c)]);
        const TViewVertex thisCur = ViewCellVertex(r, h, f, c, yCur, current[size_t(c)]);
        // Both triangles share the diagonal from thisCur to lastPrev, so together they cover the
        // cell.
        FillHeightTriangle(r, lastCur, thisCur, lastPrev, table, h.lowestCell);
        FillHeightTriangle(r, thisCur, lastPrev, thisPrev, table, h.lowestCell);
        lastPrev = thisPrev;
        lastCur = thisCur;
      }
    }
    // The row just read becomes the upper edge of the next strip, which saves reading it twice.
    // This has to happen for strips outside the range as well.
    previous.swap(current);
    UpdateProgressBar(i + 1);
    if (PollViewEscape()) return false;
  }
  return true;
}

// --- level lines -----------------------------------------------------------------------------------

int32_t LevelOfCell(int32_t cell, int32_t lowest, int32_t highest) {
  // Maps lowest to 0 and highest to kLevelCount; the minimum divisor of 1 covers a flat relief.
  const double q = double(kLevelCount) / std::max(1, highest - lowest);
  return RoundNearest((double(cell) - lowest) * q);
}

// Draws a plan view with its own scale, independent of the tilted projection and the world window.
// A pixel is marked where the level differs from that of the left neighbour or of the next relief
// row.
void RenderLevelLines(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows) {
  const int32_t m = h.rows, n = h.cellsPerRow;
  if (m < 1 || n < 1 || h.lowestCell >= h.highestCell || r.width < 1 || r.height < 1) return;
  // The smaller of the two scales serves both directions, so the whole relief fits and a cell is
  // as wide as it is high.
  const double s = std::min(double(r.width) / n, double(r.height) / m);
  // w is the last raster column, not the count, hence the loops to x <= w and the buffers of w +
  // 1. The cap keeps it within the column map.
  const int32_t w = std::min(int32_t(std::trunc(n * s)) - 1, kColumnMapEntries - 3);
  if (w < 0) return;
  std::vector<uint16_t> map;
  BuildStretchedColumnMap(w, n, map, s);
  std::vector<int16_t> cells;
  std::vector<int32_t> l0(size_t(w) + 1), l1(size_t(w) + 1);
  const auto levels = [&](std::vector<int32_t>& out) {
    for (int32_t k = 0; k <= w; ++k)
      out[size_t(k)] = LevelOfCell(cells[std::min<size_t>(map[size_t(k)], cells.size() - 1)], h.lowestCell,
                                   h.highestCell);
  };
  const auto markAlong = [&](int32_t y) {
    for (int32_t x = 1; x <= w; ++x)
      if (l0[size_t(x - 1)] != l0[size_t(x)]) SetRasterPixel(r, x, y, kLevelMarkIndex);
  };
  if (!rows(0, cells) || cells.size() < size_t(n)) return;
  levels(l0);
  int32_t o = 0;
  bool allRead = true;
  for (int32_t i = 0; i + 1 < m; ++i) {
    if (!rows(i + 1, cells) || cells.size() < size_t(n)) {
      allRead = false;
      break;
    }
    levels(l1);
    // Raster row of relief row i. With s = 3, row 2 gives e = 6 and repeats its marks on raster
    // rows 4 to 6. With s below 1 several relief rows can share one raster row, and the else
    // branch adds their marks to it.
    const int32_t e = RoundNearest(double(i) * s);
    if (o < e) {
      for (int32_t y = o + 1; y <= e; ++y) markAlong(y);
      for (int32_t x = 0; x <= w; ++x)
        if (l0[size_t(x)] != l1[size_t(x)]) SetRasterPixel(r, x, e, kLevelMarkIndex);
      o = e;
    } else {
      markAlong(o);
    }
    l0.swap(l1);
    if (PollViewEscape()) {
      allRead = false;
      break;
    }
  }
  // The loop marks row i while reading i + 1, so the last relief row, now in l0, is still due.
  // After Esc or a failed read it is left out.
  if (allRead) markAlong(o + 1);
}

// --- commands --------------------------------------------------------------------------------------

namespace {

// Rows of an open relief file, read on demand.
struct TViewFileRows {
  plat::TPasFile file{};
  TReliefHeader header{};
  bool open = false;
  // A failed open leaves open false, so a later Close does not touch the file.
  bool Open(const std::string& name) {
    open = OpenReliefFileForRows(file, name, 2, header);
    return open;
  }
  // May be called repeatedly, also after a failed Open; the I/O status is fetched and dropped so
  // that it does not reach the next file operation.
  void Close() {
    if (open) plat::Close(file);
    (void)plat::IoResult();
    open = false;
  }
  TReliefRowSource Source() {
    // The function keeps a pointer to this object, which must therefore stay in place and open
    // while a painter uses it.
    return [this](int32_t r, std::vector<int16_t>& cells) {
      const uint32_t n = header.cellsPerRow;
      cells.resize(n);
      // Rows start 64 file units in and take n units each: with 200 cells, row 3 starts at 664.
      // The 64-bit product keeps large reliefs from overflowing.
      plat::Seek(file, 64 + int64_t(r) * n);
      uint32_t done = 0;
      plat::BlockRead(file, cells.data(), n, &done);
      return plat::IoResult() == 0 && done == n;
    };
  }
};

// Opens the current relief, sets up the frame and settles the view and row range. On false the
// file may still be open, so the caller closes rows in either case.
bool PrepareReliefView(TViewFileRows& rows, uint8_t wholeView, double rotation, double tilt, TTiltFrame& f, int32_t& first,
                 int32_t& last) {
  if (!rows.Open(CurrentReliefName)) return false;
  const TReliefHeader& h = rows.header;
  if (h.rows < 1 || h.cellsPerRow < 1 || ReliefCellBytes(h) != 2) return false;
  // Must come before the fit and the row range, since both turn about this centre.
  ReliefViewCentre(h, f.cx, f.cy);
  f.rotation = rotation;
  f.cosT = std::cos(tilt);
  f.sinT = std::sin(tilt);
  if (wholeView) {
    FitTiltedReliefView(h, f);
    first = 0;
    last = h.rows;
    return true;
  }
  // The file is not held open while the user draws the rectangle; it is opened again, header
  // included, once the range is known.
  rows.Close();
  uint8_t status = 0;
  AskViewRectangle(status);
  if (status == 3) return false;
  // AskViewRectangle has just changed the view, so the rows can only be worked out now.
  ComputeTiltedViewRows(h, f, first, last);
  return rows.Open(CurrentReliefName);
}

}  // namespace

// Delivers the angles in radians and the kind of view; the stored angles are in degrees. Status 3
// means cancelled: the angles are then 0 and nothing is stored.
void GetReliefViewSettings(uint8_t& wholeView, double& rotation, double& tilt, int16_t& kind, uint8_t& status) {
  TProjectionParams p;
  GetProjectionParams(p);
  // A kind the views do not know (0 in a new parameter file) offers the
  // grid, so the panel shows its kind buttons.
  const int16_t stored = p.ReliefViewKind;
  kind = stored >= kViewKindGrid && stored <= kViewKindSurface ? stored : kViewKindGrid;
  float a = p.ViewRotation, b = p.ViewTilt;
  status = 0;
  // With a tilted view already on screen and no whole view asked for, the panel is skipped and the
  // stored angles stay, so the rectangle the user draws refers to the projection being shown.
  if (ViewKind != k3dViewDoneKind || wholeView) {
    uint8_t style = p.ViewStyle;
    RunViewRotationPanel(a, b, kind, 0, status, style);
    if (status == 3) {
      rotation = tilt = 0;
      return;
    }
    p.ReliefViewKind = kind;
    p.ViewStyle = style;
    p.ViewRotation = a;
    p.ViewTilt = b;
    // After the panel the old view no longer matches the angles, so the caller is switched to a
    // whole view and a fresh fit.
    wholeView = 1;
  }
  PutProjectionParams(p);
  rotation = double(a) * kDegree;
  tilt = double(b) * kDegree;
}

// Status becomes 2 when the view was fitted to the rectangle and 3 for any other outcome of the
// prompt, leaving the view alone.
void AskViewRectangle(uint8_t& status) {
  TPointRecord rectangle[2] = {};
  uint8_t result = 0;
  PromptRectangle(rectangle, result);
  if (result != 1) {
    status = 3;
    return;
  }
  TExtentsPair e{};
  e.minCorner = rectangle[0];
  e.maxCorner = rectangle[1];
  // The same corner types that ComputeTiltedViewExtent hands to FitViewToExtent.
  e.minCorner.type = 1;
  e.maxCorner.type = 5;
  FitViewToExtent(e);
  status = 2;
}

namespace {

// The frame of both tilted views: the rows prepared, one raster rendered by
// the given painter, drawn and freed.
template <typename Render>
void DrawTiltedRaster(uint8_t wholeView, double rotation, double tilt, Render render) {
  TViewFileRows rows;
  TTiltFrame f;
  int32_t first = 0, last = 0;
  // A cancel or an unusable relief ends here, before a raster exists and without changing
  // ViewKind.
  if (!PrepareReliefView(rows, wholeView, rotation, tilt, f, first, last)) {
    rows.Close();
    return;
  }
  TViewRaster r;
  AllocateViewRaster(r, kViewRasterFill);
  // The painter's result is not used: after Esc the part finished so far is still shown.
  render(r, rows, f, first, last);
  rows.Close();
  DrawAndFreeViewRaster(r);
  // Lets GetReliefViewSettings recognise a tilted view on the next call.
  ViewKind = k3dViewDoneKind;
}

}  // namespace

void DrawTiltedReliefView(int mode, uint8_t wholeView, double rotation, double tilt) {
  DrawTiltedRaster(wholeView, rotation, tilt,
                   [mode](TViewRaster& r, TViewFileRows& rows, const TTiltFrame& f, int32_t first, int32_t last) {
                     RenderTiltedRows(r, rows.header, rows.Source(), f, mode, first, last);
                   });
}

void DrawReliefSurfaceView(uint8_t wholeView, double rotation, double tilt) {
  DrawTiltedRaster(wholeView, rotation, tilt,
                   [](TViewRaster& r, TViewFileRows& rows, const TTiltFrame& f, int32_t first, int32_t last) {
                     RenderSurfaceRows(r, rows.header, rows.Source(), f, first, last);
                   });
}

void RunReliefViewCommand(uint8_t wholeView) {
  double rotation = 0, tilt = 0;
  int16_t kind = 0;
  uint8_t status = 0;
  // May raise wholeView from 0 to 1, so the drawing calls below must use the value after this
  // call.
  GetReliefViewSettings(wholeView, rotation, tilt, kind, status);
  if (status == 3) return;
  switch (kind) {
    case kViewKindGrid: DrawTiltedReliefView(3, wholeView, rotation, tilt); break;
    case kViewKindRowLines: DrawTiltedReliefView(1, wholeView, rotation, tilt); break;
    case kViewKindPoints: DrawTiltedReliefView(2, wholeView, rotation, tilt); break;
    case kViewKindSurface: DrawReliefSurfaceView(wholeView, rotation, tilt); break;
    default: break;
  }
}

void DrawReliefLevelLines() {
  TViewFileRows rows;
  const bool opened = rows.Open(CurrentReliefName);
  ClearGraphicWindow();
  const TReliefHeader& h = rows.header;
  // A flat relief has no level changes to mark. The window has been cleared by now, so in these
  // cases it stays empty.
  if (!opened || h.rows < 1 || h.cellsPerRow < 1 || h.lowestCell >= h.highestCell || ReliefCellBytes(h) != 2) {
    rows.Close();
    return;
  }
  TViewRaster r;
  AllocateViewRaster(r, kViewRasterFill);
  RenderLevelLines(r, h, rows.Source());
  rows.Close();
  DrawAndFreeViewRaster(r);
}

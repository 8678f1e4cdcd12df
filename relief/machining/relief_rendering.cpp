// Sections: options, projection grid, rendering, render menu steps, light panel.
#include "relief/machining/relief_rendering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "frame/projection_params.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_smoothing.h"
#include "relief/machining/relief_3d_views.h"
#include "ui/buttons_controls.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr const char* kRenderSource = "RELAR0.BAK";
constexpr const char* kReducedSource = "RELAR1.BAK";
// Both scratch files are deleted at the end of every rendering, whether it succeeded or failed.
constexpr const char* kRenderScratch1 = "RELAR2.TMR";
constexpr const char* kRenderScratch2 = "RELAR2.BAK";
// Messages of the light panel.
constexpr int16_t kLightMsgTitle = 1037;
constexpr int16_t kLightMsgHeight = 1038;

}  // namespace

// --- options ---------------------------------------------------------------------------------------

double RenderHeightFactor(uint8_t code) {
  // The factor reaches the picture through the zUnit of the projection grid, so it changes the
  // slopes and not the cell values.
  switch (code) {
    case 1: return 0.5;
    case 3: return 2.0;
    case 4: return 4.0;
    default: return 1.0;
  }
}

// The height goes into z unchanged and the angles only move the light sideways, by at most a. With
// wx = 30, wy = 0 and a = 1000 the light stands at x = -500, z = 1000.
TVectorRecord LightPointOf(float wx, float wy, float a) {
  TVectorRecord p{};
  p.type = kLightConfirmed;
  p.x = float(-std::sin(double(wx) * kDegree) * a);
  p.y = float(-std::sin(double(wy) * kDegree) * a);
  p.z = a;
  return p;
}

// --- projection grid ------------------------------------------------------------------------------

void SetUpProjectionGrid(const TReliefHeader& h, int density, double rotation, double tilt, double e,
                         TProjectionFrame& f, TReliefHeader& out) {
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, false);
  // The box is taken relative to the relief origin because ProjectReliefGrid counts its vertices
  // from cell 0; both must use the same frame.
  const double x1 = double(low.x) - h.originX, x2 = double(high.x) - h.originX;
  const double y1 = double(low.y) - h.originY, y2 = double(high.y) - h.originY;
  f.cx = (x1 + x2) / 2, f.cy = (y1 + y2) / 2;
  f.rotation = rotation, f.cosT = std::cos(tilt), f.sinT = std::sin(tilt);
  const double zb = double(h.lowestCell) * h.zUnit, zt = double(h.highestCell) * h.zUnit;
  const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  // The view of a box is bounded by its eight corners, so turning and tilting them at the lowest
  // and highest cell gives the whole extent. The formula must stay the same as the one for the
  // vertices in ProjectReliefGrid.
  for (const auto& c : corners)
    for (double z : {zb, zt}) {
      double x = c[0], y = c[1];
      RotatePointAbout(x, y, f.cx, f.cy, rotation);
      const double py = y * f.cosT + z * f.sinT;
      xmin = std::min(xmin, x), xmax = std::max(xmax, x);
      ymin = std::min(ymin, py), ymax = std::max(ymax, py);
    }
  // A step of zero or less counts as 1, since the scales below divide by it.
  const double dx = h.stepX > 0 ? h.stepX : 1.0, dy = h.stepY > 0 ? h.stepY : 1.0;
  xmin -= 2 * dx, xmax += 2 * dx, ymin -= dy, ymax += dy;
  // A header whose box is no number gives a grid without cells.
  const bool finite = std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax);
  const double wd = finite ? xmax - xmin : 0.0, dp = finite ? ymax - ymin : 0.0;
  int g = std::max(1, density);
  double sx = 0, sy = 0;
  // Each pass tries g cells per relief step, but at least 500 * g cells per side. With g = 2, a
  // step of 0.5 and a width of 100, the scale 4 gives only 400 cells, so it becomes 10 and the
  // width takes 1000. The loop ends at g = 1 even if the grid is still too large.
  for (;;) {
    sx = g / dx;
    if (wd * sx < kProjectionMinCells) sx = kProjectionMinCells * g / wd;
    sy = g / dy;
    if (dp * sy < kProjectionMinCells) sy = kProjectionMinCells * g / dp;
    if ((std::nearbyint(wd * sx) + 1 <= kMaxReliefCellsPerRow && std::nearbyint(dp * sy) <= kMaxReliefRows) || g == 1)
      break;
    --g;
  }
  // Even at one cell per relief cell a turned relief may be wider than a
  // relief row can hold: the scales shrink until it fits.
  // Nor may it take more memory than kProjectionMaxCells cells: a long
  // thin relief turned by 45 degrees spans a square.
  const double area = std::max(1.0, (wd * sx + 1) * (dp * sy));
  // Both scales get the same factor. The memory limit concerns an area, hence the root: four times
  // the allowed cells halves both sides.
  const double shrink = std::min({1.0, (kMaxReliefCellsPerRow - 1) / std::max(1.0, wd * sx),
                                  kMaxReliefRows / std::max(1.0, dp * sy), std::sqrt(kProjectionMaxCells / area)});
  sx *= shrink, sy *= shrink;
  f.xmin = xmin, f.ymin = ymin, f.sx = sx, f.sy = sy;
  // Clamping before the cast keeps huge values within int32_t, and values that are not finite
  // count as 0.
  const auto count = [](double v) { return std::isfinite(v) ? int32_t(std::clamp(std::nearbyint(v), 0.0, 1e9)) : 0; };
  // The columns include both ends of the width, hence the extra one; the fit test in the loop
  // above counts the same way.
  f.columns = wd > 0 ? count(wd * sx) + 1 : 0;
  f.rows = dp > 0 ? count(dp * sy) : 0;
  out = h;
  out.rows = uint16_t(std::clamp(f.rows, 0, kMaxReliefRows));
  out.cellsPerRow = uint16_t(std::clamp(f.columns, 0, kMaxReliefCellsPerRow));
  // The steps are the inverse of the final scales, so they must be taken after the shrinking.
  out.stepX = float(1 / sx);
  out.stepY = float(1 / sy);
  // The source height range is spread over 0..32000, and the unit makes up for it. Cells 0..16000
  // with unit 0.01 span 160, which gives 0.005 at e = 1 and 0.01 at e = 2.
  out.zUnit = float(std::fabs((double(h.highestCell) - h.lowestCell) * h.zUnit / kProjectionTop * e));
  // A flat relief has no height range and gives 0 here; the negated test catches NaN as well.
  if (!(out.zUnit > 0)) out.zUnit = h.zUnit > 0 ? h.zUnit : 0.001f;
  out.originX = out.originY = out.originZ = 0;
  SetReliefCellRange(out, 0, int16_t(kProjectionTop));
  SetReliefComment(out, kRenderedPictureComment);
}

namespace {

// A corner in grid coordinates: fractional column gc, fractional row gr, and the scaled height w
// that is interpolated across the triangle.
struct TProjVertex {
  double gc = 0, gr = 0, w = 0;
};

// The crossing of row line yl with the edge a-b: at its start it counts, at
// its end not.
bool CrossProjectionEdge(const TProjVertex& a, const TProjVertex& b, double yl, double& gc, double& w) {
  // An edge parallel to the row line has no single crossing, and its zero height would be a
  // divisor below.
  if (a.gr == b.gr) return false;
  const double t = (yl - a.gr) / (b.gr - a.gr);
  // Around a triangle each corner ends one edge and starts the next, so the half-open range keeps
  // a line through a corner from counting it twice. NaN is rejected too.
  if (!(t >= 0 && t < 1)) return false;
  gc = a.gc + t * (b.gc - a.gc);
  w = a.w + t * (b.w - a.w);
  return true;
}

// Fills the triangle row by row between its outermost edge crossings. There is no height test: a
// later triangle overwrites an earlier one, so the order of the calls decides which surface is
// seen.
void WriteProjectionTriangle(TReliefGrid& g, const TProjVertex& a, const TProjVertex& b, const TProjVertex& c) {
  const int32_t m = int32_t(g.rows16.size());
  const int32_t n = g.header.cellsPerRow;
  const double lo = std::min({a.gr, b.gr, c.gr}), hi = std::max({a.gr, b.gr, c.gr});
  const int32_t first = std::max<int32_t>(0, RoundNearest(lo)), last = std::min<int32_t>(m - 1, RoundNearest(hi));
  const TProjVertex v[3] = {a, b, c};
  for (int32_t i = first; i <= last; ++i) {
    // The scan line is moved slightly into the triangle so that it does not run exactly through a
    // corner on a whole row. For rows 10 to 12 it lies at 10.001 in the first and 11.999 in the
    // last.
    const double yl = i == RoundNearest(lo) ? i + 0.001 : i - 0.001;
    double xs[3], ws[3];
    int count = 0;
    for (int k = 0; k < 3; ++k)
      if (CrossProjectionEdge(v[k], v[(k + 1) % 3], yl, xs[count], ws[count])) ++count;
    // A triangle too thin to be crossed twice leaves this row alone.
    if (count < 2) continue;
    int l = 0, r = 0;
    for (int k = 1; k < count; ++k) {
      if (xs[k] < xs[l]) l = k;
      if (xs[k] > xs[r]) r = k;
    }
    // When the crossings share one column, both searches stay on the same index; another one is
    // taken so that the span still has two ends.
    if (l == r) r = l == 0 ? 1 : 0;
    // Span ends in doubles: a hostile step can put them beyond any integer.
    const double start = std::nearbyint(xs[l] - 0.45), end = std::nearbyint(xs[r] + 0.45);
    if (!std::isfinite(start) || !std::isfinite(end)) continue;
    const double length = end - start;
    int16_t* row = g.rows16[size_t(i)].data();
    // Both ends fall into one cell, and the interpolation below would divide by zero.
    if (length <= 0) {
      if (start >= 0 && start < n) row[int32_t(start)] = int16_t(std::clamp(RoundNearest(ws[l]), 0, 32767));
      continue;
    }
    // Spans are cut at the grid's columns.
    if (end < 0 || start > double(n - 1)) continue;
    const int32_t from = int32_t(std::max(0.0, start)), to = int32_t(std::min(double(n - 1), end));
    for (int32_t x = from; x <= to; ++x) {
      // Interpolation counts from the uncut start, so cutting at the grid's edge does not shift
      // the heights. A span from -10 to 10 with heights 0 to 2000 has 1000 at column 0.
      const double value = ws[l] + (double(x) - start) * (ws[r] - ws[l]) / length;
      row[x] = int16_t(std::clamp(RoundNearest(value), 0, 32767));
    }
  }
}

}  // namespace

// Paints the surface as triangles, strip by strip between neighbouring source rows, into a zeroed
// grid that then replaces g. Failures before the painting leave g unchanged, but after Esc g holds
// the part painted so far, so callers must check ErrorCode. An ErrorCode above 0 on entry prevents
// any painting.
void ProjectReliefGrid(TReliefGrid& g, int density, double rotation, double tilt, double e) {
  const TReliefHeader h = g.header;
  const int32_t m = h.rows, n = h.cellsPerRow;
  if (m < 1 || n < 1 || g.rows16.size() < size_t(m)) {
    ErrorCode = 1;
    return;
  }
  TProjectionFrame f;
  TReliefGrid out;
  SetUpProjectionGrid(h, density, rotation, tilt, e, f, out.header);
  if (!AllocateRelief16Rows(out)) {
    ErrorCode = 1;
    return;
  }
  FillRelief16(out, 0);
  // Stretches the cell range to 32000: with cells from 1000 to 9000 the factor is 4, and cell 3000
  // becomes 8000. The lower bound of 1 keeps a flat relief from dividing by zero.
  const double zs = kProjectionTop / std::max(1, int32_t(h.highestCell) - h.lowestCell);
  const int32_t mOut = out.header.rows;
  const auto vertex = [&](int32_t c, int32_t r, int16_t cell) {
    // Cells without height stand at the floor of the relief.
    const int32_t v = std::max<int32_t>(cell, h.lowestCell);
    // Row 0 of the file has the largest y.
    double x = double(c) * h.stepX, y = double(m - 1 - r) * h.stepY;
    RotatePointAbout(x, y, f.cx, f.cy, f.rotation);
    TProjVertex p;
    p.gc = (x - f.xmin) * f.sx;
    // Grid rows run downwards as well, so the view's y is subtracted from the row count.
    p.gr = mOut - ((y * f.cosT + double(v) * h.zUnit * f.sinT) - f.ymin) * f.sy;
    p.w = (double(v) - h.lowestCell) * zs;
    return p;
  };
  // Without a rotation the strips run from the largest y downwards, and each may cover parts of
  // those before it.
  for (int32_t s = 1; s < m && ErrorCode <= 0; ++s) {
    const auto& prev = g.rows16[size_t(s - 1)];
    const auto& cur = g.rows16[size_t(s)];
    TProjVertex lastCur = vertex(0, s, cur[0]), lastPrev = vertex(0, s - 1, prev[0]);
    int16_t lastCurCell = cur[0], lastPrevCell = prev[0];
    for (int32_t c = 1; c < n; ++c) {
      // Columns whose cells repeat in both rows are joined into one wide piece. If columns 0 to 9
      // are equal, c jumps to 9 and two triangles replace eighteen; the surface is the same
      // because neither row changes height there.
      if (cur[size_t(c)] == lastCurCell && prev[size_t(c)] == lastPrevCell)
        while (c + 1 < n && cur[size_t(c + 1)] == lastCurCell && prev[size_t(c + 1)] == lastPrevCell) ++c;
      const TProjVertex thisCur = vertex(c, s, cur[size_t(c)]), thisPrev = vertex(c, s - 1, prev[size_t(c)]);
      // The two triangles share the diagonal from thisCur to lastPrev and together cover the
      // piece.
      WriteProjectionTriangle(out, lastCur, thisCur, lastPrev);
      WriteProjectionTriangle(out, thisCur, lastPrev, thisPrev);
      lastCur = thisCur, lastPrev = thisPrev;
      lastCurCell = cur[size_t(c)], lastPrevCell = prev[size_t(c)];
    }
    if (CheckEscapeAbort() != 0) ErrorCode = 1;
  }
  FreeReliefRows(g);
  g.header = out.header;
  g.rows16.swap(out.rows16);
}

// The result is also the index into the reduction factors of RenderReliefPicture, so the classes
// and that table must change together.
int ClassifyReliefSizeForRender(const std::string& name) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  const int k = std::max<int>(h.rows, h.cellsPerRow);
  if (k < 1500) return 1;
  if (k <= 2100) return 2;
  if (k <= 2800) return 3;
  return 4;
}

// --- rendering -----------------------------------------------------------------------------------

void RenderReliefPicture(uint8_t heightCode, uint8_t density, uint8_t smoothing, int16_t zoomMode,
                         const TVectorRecord& light, double rotation, double tilt) {
  // Cleared first because the later steps run only while ErrorCode is 0.
  ErrorCode = 0;
  const double e = RenderHeightFactor(heightCode);
  TReliefGrid g;
  // In a turned or tilted view density sets the fineness of the projection grid; in the flat view
  // only the value 1 matters and asks for a reduction.
  if (tilt != 0 || rotation != 0) {
    if (LoadRelief16Checked(kRenderSource, g) && g.HasRows()) ProjectReliefGrid(g, density, rotation, tilt, e);
    else if (ErrorCode == 0) ErrorCode = 1;
  } else {
    std::string source = kRenderSource;
    if (density == 1) {
      // Indexed by size class; only 2 to 4 are used. A relief with a longer side of 2400 is class
      // 3 and gets the factor 1/3.
      static const double kFactors[5] = {1, 1, 0.5, double(1.0f / 3.0f), 0.25};
      const int k = ClassifyReliefSizeForRender(kRenderSource);
      if (k >= 2) {
        ShrinkRelief16File(kRenderSource, kReducedSource, kFactors[k]);
        source = kReducedSource;
      }
    }
    // An error set by the loading is kept; a load that fails without one, or gives no rows,
    // becomes 1.
    if (ErrorCode == 0 && !(LoadRelief16Checked(source, g) && g.HasRows()) && ErrorCode == 0) ErrorCode = 1;
  }
  if (ErrorCode == 0 && (smoothing == 1 || smoothing == 2)) {
    SmoothRelief16(g, smoothing == 1 ? 7 : 5);
    // Smoothing reports through the quiet file error, which would otherwise not stop the shading
    // and saving.
    if (GetQuietFileError() == 1) ErrorCode = 1;
  }
  if (ErrorCode == 0) ShadeReliefByLightPoint(g, light.x, light.y, light.z);
  if (ErrorCode == 0) {
    // The flat path still carries the comment of the loaded file, so the mark has to be set before
    // saving.
    SetReliefComment(g.header, kRenderedPictureComment);
    SaveRelief16ViaSlot(g, CurrentReliefName, false);
  }
  FreeReliefRows(g);
  if (ErrorCode == 0 && zoomMode >= 0) ZoomToAll("", uint8_t(zoomMode));
  DeleteFileIfExists(kRenderScratch1);
  DeleteFileIfExists(kRenderScratch2);
}

// The angles come from the stored parameters and not from a TRenderState, so new angles must be
// stored before this is asked.
int16_t GetRenderZoomMode() {
  TProjectionParams p;
  GetProjectionParams(p);
  return p.RenderTilt != 0 || p.RenderRotation != 0 ? kRenderZoomTurned : kRenderZoomFlat;
}

// --- render menu steps -------------------------------------------------------------------------------

void LoadRenderSettings(TRenderState& s) {
  TProjectionParams p;
  GetProjectionParams(p);
  // Angles are stored in degrees and kept in radians in the state; LightPointOf takes degrees and
  // converts them itself.
  s.tilt = double(p.RenderTilt) * kDegree;
  s.rotation = double(p.RenderRotation) * kDegree;
  s.light = LightPointOf(p.LightAngleX, p.LightAngleY, p.LightHeight);
  s.density = p.RenderDensity;
  s.smoothing = p.RenderSmoothing;
  s.heightCode = p.RenderHeightFactor;
}

// The panel works on copies of the stored angles. A confirmed change only sets the mark; the
// picture is made later by RerenderIfRequested.
void AskRenderViewAngles(TRenderState& s) {
  TProjectionParams p;
  GetProjectionParams(p);
  float a = p.RenderRotation, b = p.RenderTilt;
  int16_t kind = 0;
  uint8_t status = 0, style = p.ViewStyle;
  RunViewRotationPanel(a, b, kind, 0, status, style);
  if (status == 3) {
    s.rotation = s.tilt = 0;
    return;
  }
  p.RenderRotation = a;
  p.RenderTilt = b;
  p.ViewStyle = style;
  PutProjectionParams(p);
  s.rotation = double(a) * kDegree;
  s.tilt = double(b) * kDegree;
  s.renderAgain = true;
}

void StoreRenderOptions(const TRenderState& s) {
  TProjectionParams p;
  // The block is read first so that the light and the angles in it survive the write.
  GetProjectionParams(p);
  p.RenderDensity = s.density;
  p.RenderSmoothing = s.smoothing;
  p.RenderHeightFactor = s.heightCode;
  PutProjectionParams(p);
}

void RerenderIfRequested(TRenderState& s) {
  if (s.renderAgain)
    RenderReliefPicture(s.heightCode, s.density, s.smoothing, GetRenderZoomMode(), s.light, s.rotation, s.tilt);
  // The mark is cleared even after a failed rendering, so a failure is not repeated on the next
  // call.
  s.renderAgain = false;
}

// --- light panel -----------------------------------------------------------------------------------

void StepLightAngles(int code, float& wx, float& wy) {
  // The codes are laid out like a numeric keypad. Because LightPointOf negates the sines, left
  // raises wx to move the light towards negative x, and up lowers wy to move it towards positive
  // y.
  switch (code) {
    case 7: wx += 10, wy -= 10; break;
    case 8: wy -= 10; break;
    case 9: wx -= 10, wy -= 10; break;
    case 4: wx += 10; break;
    case 6: wx -= 10; break;
    case 1: wx += 10, wy += 10; break;
    case 2: wy += 10; break;
    case 3: wx -= 10, wy += 10; break;
    default: break;
  }
  // Rounding comes before the limit: 85 plus a step of 10 gives 95 and ends at 90.
  wx = std::clamp(float(RoundNearest(wx)), -kLightAngleLimit, kLightAngleLimit);
  wy = std::clamp(float(RoundNearest(wy)), -kLightAngleLimit, kLightAngleLimit);
}

namespace {

struct TLightButton {
  int code;  // caption code 1..9, 'A' for the height, 10 OK, 11 cancel
  const char* caption;
  const char* picture;
  TButtonRect rect;
};

void DrawLightReadout(int left, int top, int right, float a, float wx, float wy) {
  // The old values are painted over first, as the new texts may be shorter.
  FillColorRect(left + 172, top + 32, right - 4, top + 79, plat::Rgb(192, 192, 192));
  SetPenColor(274);
  char text[32];
  const char* labels[3] = {"A =", "WX =", "WY ="};
  for (int i = 0; i < 3; ++i) DrawTextOnPanel(left + 172, top + 32 + 16 * i, labels[i]);
  std::snprintf(text, sizeof text, "%.0fmm", double(a));
  DrawTextOnPanel(left + 217, top + 32, text);
  std::snprintf(text, sizeof text, "%.0f\xF8", double(wx));
  DrawTextOnPanel(left + 217, top + 48, text);
  // Shown with the sign turned, so that a light moved up reads as positive: wy = -30 appears as
  // 30.
  std::snprintf(text, sizeof text, "%.0f\xF8", double(-wy));
  DrawTextOnPanel(left + 217, top + 64, text);
}

}  // namespace

// Runs its own input loop on local copies of the angles and the height, so that a cancel has
// nothing to undo but must still set the type byte.
void RunLightPositionPanel(TVectorRecord& light) {
  TProjectionParams p;
  GetProjectionParams(p);
  float wx = p.LightAngleX, wy = p.LightAngleY, a = p.LightHeight;
  EraseMouseCursor();
  const uint8_t savedCursorMode = CursorMode;
  CursorMode = 4;
  ClipToClientArea();
  int16_t maxX = 0, maxY = 0;
  GetClientMaxXY(maxX, maxY);
  TPopupFrame frame{};
  frame.left = int16_t(maxX - 296);
  frame.right = maxX;
  frame.top = int16_t(DrawingArea.y1 + 32);
  frame.bottom = int16_t(DrawingArea.y1 + 276);
  frame.lines = int16_t((frame.bottom - frame.top) / 16 + 1);
  OpenPopupFrame(frame);
  const int left = frame.left, top = frame.top;
  DrawGreyDialogPanel(left, top, frame.right, GetMessageText(kLightMsgTitle, 16), frame.bottom);
  DrawNamedPicture("RenderBild", left + 4, top + 32, 160, 200, 0);
  // The order matters: the first nine entries are placed by index in a 3 by 3 field, and entries 9
  // and 10 get their own places.
  TLightButton buttons[11] = {
      {7, "\x07", "MarkSuch", {}},  {8, "\x08", "MarkHoch", {}},   {9, "\x09", "MarkHochR", {}},
      {4, "\x04", "MarkLinks", {}}, {'A', "A", "", {}},            {6, "\x06", "MarkRechts", {}},
      {1, "\x01", "MarkAbLi", {}},  {2, "\x02", "MarkAb", {}},     {3, "\x03", "MarkAbRe", {}},
      {10, "OK", "OK", {}},         {11, "Esc", "Abbruch", {}},
  };
  for (int i = 0; i < 9; ++i) {
    // Index 5 is column 2, row 1, and lands at left + 252, top + 120.
    const int x = left + 172 + 40 * (i % 3), y = top + 80 + 40 * (i / 3);
    buttons[i].rect = {0, int16_t(x), int16_t(y), int16_t(x + 40), int16_t(y + 40)};
  }
  buttons[9].rect = {0, int16_t(left + 172), int16_t(top + 200), int16_t(left + 232), int16_t(top + 240)};
  buttons[10].rect = {0, int16_t(left + 232), int16_t(top + 200), int16_t(left + 292), int16_t(top + 240)};
  for (const auto& b : buttons) DrawIconButton(b.caption, b.picture, b.rect, 0, 274, 260);
  DrawLightReadout(left, top, frame.right, a, wx, wy);
  // The press that opened the panel must not count as a click in it.
  WaitForMouseRelease();
  uint8_t result = 255;
  bool firstChange = true;
  while (result == 255) {
    ButtonResult = 0;
    PollMouseCursor();
    // A closing window goes before a button result, and that before the mouse state. State 4
    // cancels, state 2 is tested against the buttons.
    const uint8_t state = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    if (state == 4) {
      result = kLightCancelled;
      break;
    }
    const TLightButton* hit = nullptr;
    if (state == 2)
      for (const auto& b : buttons)
        if (IsPointInButton(b.rect, MouseX, MouseY)) {
          hit = &b;
          break;
        }
    if (!hit) {
      // Without a button under a press the loop sleeps until the next message, and the longer
      // first pause is armed again.
      firstChange = true;
      WaitForWindowMessage();
      continue;
    }
    EraseMouseCursor();
    DrawIconButton(hit->caption, hit->picture, hit->rect, 1, 274, 260);
    const float oldX = wx, oldY = wy;
    if (hit->code == 10) {
      result = kLightConfirmed;
    } else if (hit->code == 11) {
      result = kLightCancelled;
    } else if (hit->code == 'A') {
      uint8_t exitCode = 0;
      AskSpinValue(GetMessageLine(kLightMsgHeight), 4, a, kLightHeightMin, kLightHeightMax, 1.0f, exitCode);
      DrawLightReadout(left, top, frame.right, a, wx, wy);
      WaitForMouseRelease();
    } else {
      StepLightAngles(hit->code, wx, wy);
    }
    // At the limit the angles stay equal and nothing is redrawn.
    if (wx != oldX || wy != oldY) {
      DrawLightReadout(left, top, frame.right, a, wx, wy);
      // A held arrow repeats: the first step waits 300 ms in all, later ones 100 ms, so a short
      // click moves only one step.
      if (firstChange) DelayMs(200);
      firstChange = false;
    }
    DelayMs(100);
    DrawIconButton(hit->caption, hit->picture, hit->rect, 0, 274, 260);
    if (hit->code == 10 || hit->code == 11) WaitForMouseRelease();
  }
  if (result == kLightConfirmed) {
    light = LightPointOf(wx, wy, a);
    // Read again just before writing, so that only the three light fields are replaced in the
    // current block.
    GetProjectionParams(p);
    p.LightAngleX = wx;
    p.LightAngleY = wy;
    p.LightHeight = a;
    PutProjectionParams(p);
  }
  light.type = result;
  EraseMouseCursor();
  ClosePopupFrame(frame);
  CursorMode = savedCursorMode;
}

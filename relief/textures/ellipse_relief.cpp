// The ellipse relief.
// Sections: the record; the cap; the computation; the dialog; entries and
// replay.
#include "relief/textures/ellipse_relief.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <functional>
#include <vector>

#include "cad/point_markers.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"
#include "view/world_lines.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Turns a centre, two radii and a signed height z into a cap cut from an ellipsoid and stamps it
// into a blank relief, which is then combined by the mode. New and edited objects go through the
// dialog in GenerateEllipseRelief, which checks the values, computes where needed and stores the
// centre point with its parameter record. Replay reads that point and record back and computes
// without drawing. Both relief kinds, 16-bit and float, share the geometry and the scan. The sign
// of z picks the shape: negative gives a dome, positive a bowl, and the dialog shows -z as the
// height.
constexpr int16_t kEllipseHighestMode = 254;

// One slot list serves reading and writing, so the order z, r1, r2, mode is the stored format, and
// changing it would misread existing records. The slots refer to the caller's variables, which
// must outlive the returned array.
std::array<TParamSlot, 4> EllipseSlots(float& z, float& r1, float& r2, uint8_t& mode) {
  return WithThreeDecimals(
      std::array<TParamSlot, 4>{RealSlot(z), RealSlot(r1), RealSlot(r2), ModeSlot(mode, kEllipseHighestMode)});
}

}  // namespace

// The record is reset first, so values left over from an earlier use of p cannot survive. The
// centre is not among the slots; callers take it from the stored point.
void ReadEllipseParams(int32_t n, TEllipseParams& p) {
  p = TEllipseParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindEllipse), EllipseSlots(p.z, p.r1, p.r2, p.mode));
}

// The argument order r2, r1, z differs from the slot order z, r1, r2. All three are floats, so a
// swapped call still compiles.
bool WriteEllipseParams(const std::string& vectorFile, uint8_t mode, float r2, float r1, float z) {
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindEllipse), EllipseSlots(z, r1, r2, mode));
}

// --- the cap -----------------------------------------------------------------------------------------------

bool MakeEllipsoidCap(float r2, float r1, float z, TEllipsoidCap& cap) {
  // Derives the cap from a sphere of radius r2 whose x axis is scaled by k. With r1 = 10, r2 = 5,
  // z = -1: c = 4 is the distance from the sphere's centre to the cutting plane, k = 0.5, m =
  // sqrt(25 - 16) = 3 is the half extent in y, and w = 3 / 0.5 = 6 the half extent in x.
  cap = TEllipsoidCap{};
  // The negated comparisons also turn away NaN radii, which a plain r1 <= 0 would let through.
  if (!(r1 > 0) || !(r2 > 0) || !std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(z)) return false;
  double a = z;
  // The height is held below both radii, keeping its sign. The second test works on the already
  // reduced value, so the smaller radius decides: with z = 20, r1 = 10 and r2 = 5 it first drops
  // to just under 10, then to just under 5.
  if (std::fabs(a) > r1 - kEllipseWarnMargin) a = std::copysign(double(r1) - kEllipseCapMargin, a);
  if (std::fabs(a) > r2 - kEllipseWarnMargin) a = std::copysign(double(r2) - kEllipseCapMargin, a);
  cap.z = a;
  cap.r2 = r2;
  cap.c = r2 - std::fabs(a);
  cap.k = double(r2) / r1;
  // Rounding could make the difference slightly negative, and the maximum with 0 keeps the root
  // from becoming NaN.
  cap.m = std::sqrt(std::max(double(r2) * r2 - cap.c * cap.c, 0.0));
  cap.w = cap.m / cap.k;
  return std::isfinite(cap.w) && std::isfinite(cap.m);
}

// Scaling dx by k maps the ellipse onto a circle of radius r2, so one root serves both shapes. For
// r1 = 10, r2 = 5, |z| = 1 and the offset (4, 0): u = 2, root = sqrt(21) = 4.583, which gives
// 0.583 for the dome and 0.417 for the bowl.
double EllipsoidCapHeight(const TEllipsoidCap& cap, double dx, double dy) {
  const double u = dx * cap.k;
  const double d2 = u * u + dy * dy;
  const double rr = cap.r2 * cap.r2;
  // Points outside the sphere have no root; the negated test sends a NaN distance the same way.
  if (!(d2 < rr)) return 0;
  const double root = std::sqrt(rr - d2);
  // The dome is |z| high at the centre and falls to 0 at the rim, where root equals c.
  if (cap.z < 0) return std::max(root - cap.c, 0.0);
  // The bowl is 0 at the centre and rises to |z| at the rim. Beyond it the sphere would go on
  // rising, so greater heights are cut to 0.
  const double h = cap.r2 - root;
  return h > std::fabs(cap.z) ? 0.0 : h;
}

namespace {

// The rows and columns of a cap: the top row, the lowest y a row may have,
// the column range; false when nothing is stamped.
struct TEllipseCells {
  int topRow = 0;
  // A world coordinate, not a row index; the scan compares it with the y of the row.
  double lowestY = 0;
  // The initial range 0 to -1 is empty, so an unfilled record makes the column loop do nothing.
  int firstColumn = 0, lastColumn = -1;
};

bool EllipseCellsOf(const TReliefHeader& h, const TEllipsoidCap& cap, double x, double y, TEllipseCells& cells) {
  if (h.rows < 1 || h.cellsPerRow < 1 || !(h.stepX > 0) || !(h.stepY > 0)) return false;
  const int lastColumn = h.cellsPerRow - 1, lastRow = h.rows - 1;
  // Clamping keeps the indices inside the grid but does not reject a cap lying beside it. Such a
  // cap is scanned along the edge column, where its height comes out as 0 and nothing is written.
  cells.firstColumn = std::clamp(RoundCellIndex((x - cap.w - h.originX) / h.stepX), 0, lastColumn);
  cells.lastColumn = std::clamp(RoundCellIndex((x + cap.w - h.originX) / h.stepX), 0, lastColumn);
  cells.topRow = std::clamp(RoundCellIndex((y + cap.m - h.originY) / h.stepY), 0, lastRow);
  // The small allowance keeps a row lying exactly on the lower rim from being lost to rounding.
  cells.lowestY = std::max(y - cap.m - 0.0001, double(h.originY));
  // False when the whole cap lies above the grid; a cap below it is left to the zero heights of
  // row 0.
  return cells.lowestY <= double(h.originY) + double(h.rows) * h.stepY;
}

// Both twins: write(row, column, height) for every non-zero height; stop(y)
// after every row, true ends the stamp.
template <typename TWrite, typename TStop>
void StampCapCells(const TReliefHeader& h, float r2, float r1, float z, float y, float x, TWrite write, TStop stop) {
  // The cap must be made before its cells, because the cell range is taken from cap.w and cap.m.
  // All rejections come before the progress display is begun, so it is ended only when it was
  // started.
  TEllipsoidCap cap;
  TEllipseCells cells;
  if (!MakeEllipsoidCap(r2, r1, z, cap) || !std::isfinite(x) || !std::isfinite(y) ||
      !EllipseCellsOf(h, cap, x, y, cells))
    return;
  const double topY = double(h.originY) + double(cells.topRow) * h.stepY;
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, float(topY), float(cells.lowestY));
  // Rows run from the top down, so the first row below lowestY ends the scan. Coordinates are
  // computed anew from the index instead of being summed, which keeps rounding errors from
  // building up.
  for (int row = cells.topRow; row >= 0; --row) {
    const double rowY = double(h.originY) + double(row) * h.stepY;
    if (rowY < cells.lowestY) break;
    for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
      const double columnX = double(h.originX) + double(column) * h.stepX;
      const double height = EllipsoidCapHeight(cap, columnX - x, rowY - y);
      if (height != 0) write(row, column, height);
    }
    // The stop is asked after the whole row is written; rows already stamped stay in the grid, and
    // the scan is still closed below.
    if (stop(float(rowY), progressStart, factor)) break;
  }
  EndGeneratorScan(true);
}

}  // namespace

// Stores heights in units of zUnit: 0.583 with a unit of 0.001 becomes 583. Note the argument
// order, y before x and r2 before r1, which the compiler cannot check.
void StampEllipsoidCap(bool draw, TReliefGrid& work, float zOffset, float r2, float r1, float z, float y, float x) {
  const TReliefHeader& h = work.header;
  StampCapCells(
      h, r2, r1, z, y, x,
      [&](int row, int column, double height) {
        if (size_t(row) >= work.rows16.size()) return;
        std::vector<int16_t>& cells = work.rows16[size_t(row)];
        assert(size_t(column) < cells.size());
        const double v = std::nearbyint((height + zOffset) / double(h.zUnit));
        // Clamping before the cast avoids an out-of-range conversion, and a quotient that is not
        // finite becomes 32767.
        const int16_t cell = std::isfinite(v) ? int16_t(std::clamp(v, -32766.0, 32767.0)) : int16_t(32767);
        // A cell is only ever raised, so what is already higher in the grid stays.
        if (cell > cells[size_t(column)]) cells[size_t(column)] = cell;
        if (draw)
          DrawGrayPixel(WorldXToScreenColumn(float(double(h.originX) + column * double(h.stepX))),
                        WorldYToScreenRow(float(double(h.originY) + row * double(h.stepY))), 7);
      },
      [](float rowY, float start, float factor) { return GeneratorScanStopsAt(factor, start, rowY); });
}

// Same scan as the 16-bit stamp, but heights are stored directly, with no unit, rounding or
// offset.
void StampEllipsoidCapFloat(bool draw, TReliefGrid& relief, float r2, float r1, float z, float y, float x) {
  const TReliefHeader& h = relief.header;
  StampCapCells(
      h, r2, r1, z, y, x,
      [&](int row, int column, double height) {
        if (size_t(row) >= relief.rowsFloat.size()) return;
        std::vector<float>& cells = relief.rowsFloat[size_t(row)];
        assert(size_t(column) < cells.size());
        if (float(height) > cells[size_t(column)]) cells[size_t(column)] = float(height);
        if (draw)
          PlotReliefPixel(WorldXToScreenColumn(float(double(h.originX) + column * double(h.stepX))),
                          WorldYToScreenRow(float(double(h.originY) + row * double(h.stepY))));
      },
      [](float rowY, float start, float factor) { return FloatScanStopsAt(factor, start, rowY); });
}

// --- the computation ---------------------------------------------------------------------------------------

void ComputeEllipseRelief(uint8_t mode, bool draw, float r2, float r1, float z, float y, float x) {
  // Written as negated comparisons so that NaN in z or a radius also ends here, before a grid is
  // opened.
  if (!(std::fabs(z) >= kEllipseLeast) || !(r1 >= kEllipseLeast) || !(r2 >= kEllipseLeast)) return;
  if (FloatReliefMode) {
    QuietFileError = 0;
    TReliefGrid g;
    if (CreateBlankReliefFromWork(g)) {
      StampEllipsoidCapFloat(draw, g, r2, r1, z, y, x);
      // The stamp went into a separate grid; the mode takes effect here, when that grid is
      // combined with the work relief.
      CommitFloatReliefToWork(g, 1, TReliefCombineMode(mode));
    }
    // Reached also when no blank relief could be created, so the error word is taken over in both
    // cases.
    ErrorCode = int16_t(GetProgramStateWord());
    return;
  }
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  StampEllipsoidCap(draw, g, 0, r2, r1, z, y, x);
  // Closing combines the buffer by the mode, so it must follow the stamp; after a failed opening
  // it is not called.
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(mode));
}

// Warns about a height too near or above a radius, refuses values below the least size, and
// otherwise pulls z inside both radii. It changes p, so the caller computes and stores the
// corrected height.
bool CheckEllipseValues(TEllipseParams& p) {
  const float a = std::fabs(p.z);
  if (a > p.r1 - kEllipseWarnMargin || a > p.r2 - kEllipseWarnMargin)
    ShowErrorText(GetMessageText(kMsgEllipseTooHigh, -39));
  if (!(a >= kEllipseLeast) || !(p.r1 >= kEllipseLeast) || !(p.r2 >= kEllipseLeast)) return false;
  if (std::fabs(p.z) > p.r1 - kEllipseDialogMargin) p.z = std::copysign(p.r1 - kEllipseDialogMargin, p.z);
  if (std::fabs(p.z) > p.r2 - kEllipseDialogMargin) p.z = std::copysign(p.r2 - kEllipseDialogMargin, p.z);
  return true;
}

// --- the dialog --------------------------------------------------------------------------------------------

namespace {

constexpr int kEllipseMarkerColour = 12, kEllipseSpinMarkerColour = 14, kEllipseOutlineColour = 12;
constexpr int kEllipseCrossPixels = 20, kEllipseCrossPenType = 4;
constexpr uint16_t kEllipseCrossPattern = 0xF18F;
constexpr double kEllipseOutlineSegmentsMost = 28;
constexpr float kEllipseRadiusMost = 9999, kEllipseBothMargin = 0.01f, kEllipseSpinStep = 0.1f;
constexpr float kEllipseFormLimit = 10000;
constexpr int16_t kEllipseCatchMode = -3;
constexpr uint8_t kEllipseFormKept = 3;

std::string EllipseText(int16_t message) { return GetMessageText(message, -39); }

// The outline of the cap's footprint and a dash-dot cross at the centre, in
// xor: a second drawing removes it.
void DrawEllipseOutline(const TEllipseParams& p) {
  if (!(p.r1 > 0) || !(p.r2 > 0) || p.z == 0) return;
  TEllipsoidCap cap;
  if (!MakeEllipsoidCap(p.r2, p.r1, p.z, cap)) return;
  // The angle step is 1 / s, which makes chords of about 5 pixels until the cap of 28 is reached.
  // With cap.m * ViewScaleX = 50, s is 10 and n is 63 - 1 = 62 chords; the last line closes the
  // ring at the starting point.
  const double s = std::min(kEllipseOutlineSegmentsMost, cap.m * ViewScaleX / 5.0);
  SetLinePenMode(kXorMode, kEllipseOutlineColour);
  if (s > 0 && std::isfinite(s)) {
    const int n = int(std::nearbyint(2 * M_PI * s)) - 1;
    MovePenToWorldPoint(float(p.centreX + cap.w), p.centreY);
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / s;
      DrawLineToWorldPoint(float(p.centreX + cap.w * std::cos(t)), float(p.centreY + cap.m * std::sin(t)));
    }
    DrawLineToWorldPoint(float(p.centreX + cap.w), p.centreY);
  }
  int16_t sx = 0, sy = 0;
  WorldToScreen(p.centreX, p.centreY, sx, sy);
  SetPenStyle(kEllipseCrossPenType, kEllipseCrossPattern, 1);
  const int ends[4][2] = {
      {kEllipseCrossPixels, 0}, {-kEllipseCrossPixels, 0}, {0, kEllipseCrossPixels}, {0, -kEllipseCrossPixels}};
  for (const auto& e : ends) DrawScreenLine(sx, sy, sx + e[0], sy + e[1]);
  SetPenStyle(0, 0xFFFF, 1);
}

void DrawEllipseMarker(const TEllipseParams& p, int colour) {
  const TPointRecord at{kRecLinePoint, p.centreX, p.centreY};
  // The old background goes back before the new one is saved; otherwise the saved piece could
  // contain the previous marker.
  RestorePointMarkerBackground(0);
  SavePointMarkerBackground(at, 0);
  DrawNumberedPointMarker(at, colour, 0, -p.z);
}

}  // namespace

const TGeneratorKind EllipseKind = {kMsgEllipseTitle, "PEllipse", kEllipseModeRows, 0, kClassSinglePoint, false,
                                    kGeneratorPopupBelowPanel};

void BuildEllipsePopup(TGeneratorRun& run, const TEllipseParams& p, TPopupList& list) {
  BeginGeneratorPopup(EllipseKind, list);
  SetGeneratorRow(list, kEllipseCentreRow, EllipseText(kMsgEllipseCentre), "PPosEingabe");
  SetGeneratorRow(list, kEllipseHeightRow, EllipseText(kMsgEllipseHeight) + " " + FormatThreeDecimals(-p.z), "ProjEZ");
  SetGeneratorRow(list, kEllipseRadiusXRow, EllipseText(kMsgEllipseRadiusX) + " " + FormatThreeDecimals(p.r1),
                  "ProjER");
  SetGeneratorRow(list, kEllipseRadiusYRow, EllipseText(kMsgEllipseRadiusY) + " " + FormatThreeDecimals(p.r2),
                  "ProjER");
  SetGeneratorRow(list, kEllipseBothRow, EllipseText(kMsgEllipseRadiusX) + "+Y", "ProjER");
  SetGeneratorRow(list, kEllipseFormRow, EllipseText(kMsgEllipseParameters), "Parameter");
  EndGeneratorPopup(EllipseKind, run, list);
}

namespace {

// A spin value with a live outline: every change erases the outline shown
// and draws the one of the new value; a cancel gives the value back. take
// puts a value into the record. The outline is left erased.
void SpinEllipseValue(TEllipseParams& p, int row, int16_t caption, float start, float low, float high,
                      const std::function<void(TEllipseParams&, float)>& take) {
  ShowArrowCursor();
  TSpinValue spin;
  spin.decimals = 3;
  spin.min = low;
  spin.max = high;
  spin.step = kEllipseSpinStep;
  spin.value = std::isfinite(start) ? std::clamp(start, low, high) : low;
  const TEllipseParams before = p;
  const auto show = [&](float v) {
    // Erasing must come before p changes, because xor removes the outline only when it is drawn
    // with the same values. The record then restarts from the entry values, so clamping in take
    // leaves no trace: with R1 = 10 and R2 = 9998, going to 20 and back to 10 returns R2 to 9998,
    // not 9989.
    DrawEllipseOutline(p);
    p = before;
    take(p, std::isfinite(v) ? std::clamp(v, low, high) : low);
  };
  const float taken = RunLiveSpinValuePopup(spin, EllipseText(caption), MaxX / 8,
                                            std::max(1, GeneratorRowTextRow(EllipseKind, row)), true, [&](float v) {
                                              show(v);
                                              DrawEllipseOutline(p);
                                            });
  // Erases the last outline shown and puts the final value into p without drawing.
  show(taken);
}

void AskEllipseForm(TEllipseParams& p) {
  TInputField fields[kInputFieldEntries];
  const struct {
    std::string caption;
    float value;
  } rows[5] = {{EllipseText(kMsgEllipseCentre) + " X", p.centreX},
               {EllipseText(kMsgEllipseCentre) + " Y", p.centreY},
               {EllipseText(kMsgEllipseHeight), -p.z},
               {EllipseText(kMsgEllipseRadiusX), p.r1},
               {EllipseText(kMsgEllipseRadiusY), p.r2}};
  for (int i = 0; i < 5; ++i) {
    fields[i].caption = rows[i].caption;
    fields[i].value = rows[i].value;
    fields[i].lowerLimit = -kEllipseFormLimit;
    fields[i].upperLimit = kEllipseFormLimit;
    fields[i].width = 8;
    fields[i].decimals = 3;
  }
  // The kept answer leaves the record untouched, and so does a single non-finite field: the five
  // values are taken together or not at all.
  if (RunInputForm(EllipseText(kMsgEllipseParameters), fields, 5) == kEllipseFormKept) return;
  for (int i = 0; i < 5; ++i)
    if (!std::isfinite(fields[i].value)) return;
  p.centreX = fields[0].value;
  p.centreY = fields[1].value;
  // The form shows the height with its sign turned, so it is turned back here. The form limits
  // also admit radii of zero or less; the outline skips those, and CheckEllipseValues refuses them
  // on acceptance.
  p.z = -fields[2].value;
  p.r1 = fields[3].value;
  p.r2 = fields[4].value;
}

// The outline of p is on the screen at entry and again at exit. Each row that edits erases it
// before p changes, and the marker is redrawn last since centre or height may have moved.
void ActOnEllipseRow(TEllipseParams& p, int row) {
  switch (row) {
    case kEllipseCentreRow: {
      TPointRecord at{kRecLinePoint, p.centreX, p.centreY};
      bool changed = false;
      DrawEllipseOutline(p);
      RestorePointMarkerBackground(0);
      EditPointWithMarker(at, 0, kEllipseCatchMode, -p.z, changed);
      if (changed && std::isfinite(at.x) && std::isfinite(at.y)) {
        p.centreX = at.x;
        p.centreY = at.y;
      }
      DrawEllipseOutline(p);
      break;
    }
    case kEllipseHeightRow: {
      // The height may go to either side, up to just under the smaller radius. The maximum with 0
      // keeps the lower limit from exceeding the upper one, which std::clamp requires.
      const float most = std::max(std::min(p.r1, p.r2) - kEllipseLeast, 0.0f);
      DrawEllipseMarker(p, kEllipseSpinMarkerColour);
      SpinEllipseValue(p, row, kMsgEllipseHeight, -p.z, -most, most, [](TEllipseParams& e, float v) { e.z = -v; });
      DrawEllipseOutline(p);
      break;
    }
    case kEllipseRadiusXRow:
      SpinEllipseValue(p, row, kMsgEllipseRadiusX, p.r1, kEllipseLeast, kEllipseRadiusMost,
                       [](TEllipseParams& e, float v) { e.r1 = v; });
      DrawEllipseOutline(p);
      break;
    case kEllipseRadiusYRow:
      SpinEllipseValue(p, row, kMsgEllipseRadiusY, p.r2, kEllipseLeast, kEllipseRadiusMost,
                       [](TEllipseParams& e, float v) { e.r2 = v; });
      DrawEllipseOutline(p);
      break;
    case kEllipseBothRow: {
      const float a = std::fabs(p.z);
      // The limit is for R1 but must keep the smaller radius above |z|. With R1 = 10, R2 = 6 and
      // |z| = 2 it is 4 + 2 + 0.01 = 6.01: the change of -3.99 brings R2 to 2.01.
      const float low = p.r2 < p.r1 ? p.r1 - p.r2 + a + kEllipseBothMargin : a + kEllipseBothMargin;
      // The value starts at R1; its change is added to both radii.
      SpinEllipseValue(p, row, kMsgEllipseRadiusX, p.r1, std::min(low, kEllipseRadiusMost), kEllipseRadiusMost,
                       [](TEllipseParams& e, float v) {
                         // Taken before e.r1 is changed, as both radii need the same difference.
                         const float change = v - e.r1;
                         e.r1 = std::clamp(e.r1 + change, kEllipseLeast, kEllipseRadiusMost);
                         e.r2 = std::clamp(e.r2 + change, kEllipseLeast, kEllipseRadiusMost);
                       });
      DrawEllipseOutline(p);
      break;
    }
    case kEllipseFormRow:
      DrawEllipseOutline(p);
      AskEllipseForm(p);
      DrawEllipseOutline(p);
      break;
    default: break;
  }
  DrawEllipseMarker(p, kEllipseMarkerColour);
}

}  // namespace

// Marker and outline must be on the screen before the rows run, because the row actions erase and
// redraw them; both are removed afterwards whether or not the dialog was accepted.
// FinishReliefGenerator is also reached on a cancel or refused values, with kept false.
void GenerateEllipseRelief(float centreX, float centreY, uint8_t mode, bool edit, float r2, float r1, float z) {
  TGeneratorRun run;
  run.editing = edit;
  run.mode = mode;
  if (edit) ClassifyContoursInFile(kVectorStoreName, 0, run.objectNumber);
  TEllipseParams p;
  p.centreX = centreX;
  p.centreY = centreY;
  p.r1 = r1;
  p.r2 = r2;
  p.z = z;
  p.mode = mode;
  DrawEllipseMarker(p, kEllipseMarkerColour);
  DrawEllipseOutline(p);
  const bool accepted = RunGeneratorRows(
      EllipseKind, run, [&](TPopupList& list) { BuildEllipsePopup(run, p, list); },
      [&](int row) { ActOnEllipseRow(p, row); }, [] { return true; });
  DrawEllipseOutline(p);
  RestorePointMarkerBackground(0);
  FreePointMarkerTable();
  // The mode rows change run.mode, so it is copied back before anything is computed or stored.
  p.mode = run.mode;
  bool kept = false;
  if (accepted && CheckEllipseValues(p)) {
    DeleteFileIfExists(kReliefSafetyCopyName);
    // An edited object or one with the inactive flag is only stored; the relief is not computed
    // here.
    if (!run.editing && (run.mode & kRelInactive) == 0) {
      ComputeEllipseRelief(p.mode, true, p.r2, p.r1, p.z, p.centreY, p.centreX);
      AfterGeneratorCompute();
    }
    // The record is written only after the centre object has been stored, and a failure of either
    // leaves kept false.
    kept = StoreGeneratorCentreObject(p.centreX, p.centreY) &&
           WriteEllipseParams(kVectorStoreName, p.mode, p.r2, p.r1, p.z);
    KeepEditedGeneratorObject(run, kept);
  }
  FinishReliefGenerator(run, kept);
}

// --- entries and replay --------------------------------------------------------------------------------------

namespace {

constexpr float kEllipseDefaultRadius = 10, kEllipseDefaultHeight = 0.1f;

}  // namespace

void StartEllipseRelief() {
  if (!RequireCurrentRelief() || !RequireFreeObjectNumber()) return;
  ClearVectorStore();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // The middle between the first and last cell positions: with origin 0, 101 cells and a step of
  // 0.5 it is 100 * 0.5 / 2 = 25. The maximum with 1 keeps an empty header from moving the centre
  // below the origin.
  const float x = float(h.originX + (std::max<int>(h.cellsPerRow, 1) - 1) * double(h.stepX) / 2);
  const float y = float(h.originY + (std::max<int>(h.rows, 1) - 1) * double(h.stepY) / 2);
  GenerateEllipseRelief(x, y, kRelAdd, false, kEllipseDefaultRadius, kEllipseDefaultRadius, kEllipseDefaultHeight);
  CheckReliefHeightRange();
}

void EditEllipseRelief() {
  int32_t n = 0;
  // Goes on only when the store classifies as a single point with a positive number, since that
  // number selects the record and the point supplies the centre.
  if (ClassifyContoursInFile(kVectorStoreName, 0, n) != kClassSinglePoint || n <= 0) return;
  TEllipseParams p;
  ReadEllipseParams(n, p);
  std::vector<TVectorRecord> first;
  if (!ReadVectorRecords(kVectorStoreName, 1, first) || first.empty()) return;
  GenerateEllipseRelief(first[0].x, first[0].y, p.mode, true, p.r2, p.r1, p.z);
}

void ReplayEllipseOperation(int32_t n) {
  TEllipseParams p;
  ReadEllipseParams(n, p);
  // The point is read inside the callback, so the store is looked at when the replay runs it;
  // without a point nothing is computed.
  ReplayGeneratorOperation(n, p.mode, [&] {
    std::vector<TVectorRecord> first;
    if (!ReadVectorRecords(kVectorStoreName, 1, first) || first.empty()) return;
    ComputeEllipseRelief(p.mode, false, p.r2, p.r1, p.z, first[0].y, first[0].x);
  });
}

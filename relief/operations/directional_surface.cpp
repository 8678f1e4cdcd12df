// The directional surface.
// Sections: the record; the computation; the dialog; entry and replay.
#include "relief/operations/directional_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_tables.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgDirTitle = 2563, kMsgDirChooseProfile = 1951, kMsgDirNoScale = 9463, kMsgDirScaleTitle = 2557,
                  kMsgDirClearScale = 2558, kMsgDirMeasureTitle = 2559, kMsgDirFromLeft = 2560,
                  kMsgDirFromRight = 2561, kMsgDirFromBoth = 2562, kMsgDirAngleRow = 2564, kMsgDirAngle = 703,
                  kMsgDirLower = 1969, kMsgDirSmoothing = 2163;
constexpr int kDirValueRow = 6;
constexpr float kDirShortestProfile = 0.01f;  // mm: a shorter profile computes nothing
constexpr float kDirAngleLimit = 180, kDirAngleStep = 10;
constexpr int kDirGapRun = 5;                 // cells filled between written ones along a row
constexpr float kDirEmptySpan = 0.001f;       // the length of a span whose ends coincide
constexpr float kDirUnitScaleLength = 10000;  // the unit scale table's length
constexpr uint16_t kDirModeFlags = kDirModeRows;
constexpr uint8_t kDirRowDisabled = 3;        // the measuring row without a scale curve
constexpr double kDirArrowMinPixels = 50;     // the arrow's half length at least, in pixels
constexpr double kDirArrowBack = 0.02, kDirArrowSide = 0.01;  // of the visible world height: the head
constexpr int kDirArrowColour = 12;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The slots refer to fields of params in this object, so it has to outlive them. Reading and
// writing both go through Slots(), which keeps the order of the stored values the same in both
// directions; a slot moved or inserted here changes how existing records are read.
struct TDirLine {
  TDirectionalSurfaceParams params;
  std::array<TParamSlot, 7> Slots() {
    return {RealSlot(params.angle),        RealSlot(params.lowerLimit),     TextSlot(params.profileName),
            TextSlot(params.scaleName),    ModeSlot(params.mode, 254),      ModeSlot(params.smoothing, 254),
            ModeSlot(params.direction, 254)};
  }
};

}  // namespace

// Reads into a fresh line and brings doubtful values into range before the caller's params are
// replaced as a whole. The word for "no scale curve" becomes an empty name, which is the form the
// rest of the code tests for.
void ReadDirectionalSurfaceParams(int32_t n, TDirectionalSurfaceParams& params) {
  TDirLine line;
  ReadParamSlots(n, kDirectionalSurfaceKeyword, line.Slots());
  if (line.params.scaleName == kNoScaleCurveWord) line.params.scaleName.clear();
  if (line.params.smoothing > kDirectionalSmoothingMax) line.params.smoothing = kDirectionalSmoothingMax;
  // The direction later serves as an index into the measuring captions and pictures, so a value
  // beyond the last one falls back to measuring from the left.
  if (line.params.direction > kMeasureFromBoth) line.params.direction = kMeasureFromLeft;
  params = line.params;
}

// Works on a copy, so the caller's empty scale name stays empty while the record gets the word
// that ReadDirectionalSurfaceParams turns back into an empty name.
bool WriteDirectionalSurfaceParams(const std::string& vectorFile, const TDirectionalSurfaceParams& params) {
  TDirLine line;
  line.params = params;
  if (line.params.scaleName.empty()) line.params.scaleName = kNoScaleCurveWord;
  return WriteParamSlots(vectorFile, kDirectionalSurfaceKeyword, line.Slots());
}

// --- the computation ------------------------------------------------------------------------------

namespace {

// A height curve sampled at equal steps. The heights have no initial values, so the table must be
// loaded or filled before At is called.
struct TDirTable {
  float heights[kProfileTableHeights];
  float length = 0, step = 1, endHeight = 0;
  // Takes the entry at or before the distance, without interpolation: with step 0.5 a distance of
  // 1.4 gives 1.4 / 0.5 = 2.8 and so entry 2. Distances past the table give its last entry;
  // negative or non-finite ones, or a step that is not positive, give the first.
  float At(double distance) const {
    if (!(step > 0) || !std::isfinite(distance) || distance < 0) return heights[0];
    const double index = std::trunc(distance / step);
    // The limit is applied while the index is still a double, so a very large quotient is not
    // converted to size_t.
    return heights[size_t(std::min(index, double(kProfileTableHeights - 1)))];
  }
};

// What one scan carries from span to span. The pointers are borrowed from
// ComputeDirectionalSurfaceRelief, and lastY is the y for which the row buffer was last selected.
// maxY and minY belong to the turned contours, not to the drawing.
struct TDirScan {
  TReliefGrid* g = nullptr;
  int rowIndex = 0;
  float lastY = -10000;
  const TDirTable* profile = nullptr;
  const TDirTable* scale = nullptr;
  double maxY = 0, minY = 0;
  uint8_t direction = 0;
  float lowerLimit = 0;
  bool showCells = false;
};

// One cell at Q with the height given, by maximum.
void PutDirectionalCell(TDirScan& s, double qx, double qy, double height) {
  // Rounds the point to the nearest cell. The range test below is written as a negated "inside",
  // so a NaN column or row is dropped as well.
  const TReliefHeader& h = s.g->header;
  const double column = std::nearbyint((qx - h.originX) / h.stepX);
  const double row = std::nearbyint((qy - h.originY) / h.stepY);
  if (!(column >= 0 && column < h.cellsPerRow && row >= 0 && row < h.rows)) return;
  // Selecting a row is skipped while y stays the same, which helps when a span runs along a grid
  // row. The comparison is made in float because that is the value the row is selected with.
  if (float(qy) != s.lastY) {
    SelectReliefRowIndexAtY(*s.g, s.rowIndex, float(qy));
    s.lastY = float(qy);
  }
  if (ReliefRowBuffer == nullptr) return;
  // The lower limit is added as a base height before the conversion into grid units: height 2 on
  // limit 1 with a zUnit of 0.01 gives 300.
  const double units = std::nearbyint((height + s.lowerLimit) / h.zUnit);
  if (!std::isfinite(units)) return;
  // The clamp keeps the conversion to int32_t defined, yet lies outside the 16-bit range, so
  // SaturateCell still decides the final limit.
  const int16_t cell = SaturateCell(int32_t(std::clamp(units, -40000.0, 40000.0)));
  int16_t& at = ReliefRowBuffer[size_t(column)];
  // Only a higher value replaces the cell, so where spans meet or overlap their order does not
  // matter.
  if (cell > at) at = cell;
  if (s.showCells) PlotReliefPixel(WorldXToScreenColumn(float(qx)), WorldYToScreenRow(float(qy)));
}

// Lays the profile over the span from p1 to p2, stretched to its length, and scales the heights in
// the same proportion and by the scale curve's factor. The end points are in drawing coordinates,
// while y is the scan line's position among the turned contours, comparable with maxY and minY.
void FillSpanWithProfile(TDirScan& s, double p1x, double p1y, double p2x, double p2y, double y) {
  const TReliefHeader& h = s.g->header;
  const double span = s.maxY - s.minY;
  // The distance o is where the scale curve is read. With minY 0, maxY 100 and y 30 it is 70 from
  // the left and 30 from the right; from both sides 70 exceeds the half of 50 and becomes 100 - 70
  // = 30.
  double o = s.maxY - y;
  if (s.direction == kMeasureFromRight) o = y - s.minY;
  else if (s.direction == kMeasureFromBoth && o > span / 2) o = span - o;
  // Past the end of the scale curve the factor is 1, not the curve's last height.
  const double t = o > s.scale->length ? 1.0 : double(s.scale->At(o));
  const double dx = p2x - p1x, dy = p2y - p1y;
  double length = std::hypot(dx, dy);
  // Keeps the division below defined when both ends fall on the same point.
  if (length == 0) length = kDirEmptySpan;
  const double stretch = s.profile->length / length;
  // Dividing by the stretch makes the height grow with the width, so the profile keeps its shape.
  // A profile of length 10 on a span of 20 has stretch 0.5, and its heights are doubled before the
  // factor t applies.
  const double k = t / stretch;
  // Counts cells along the axis with the larger extent and adds one away from zero, so
  // neighbouring points lie less than a cell apart on that axis. For dx 3.2 and stepX 1 the count
  // is 3 + 1 = 4, with points at 0, 0.8, 1.6 and 2.4.
  double cells = std::fabs(dx) > std::fabs(dy) ? std::nearbyint(dx / h.stepX) : std::nearbyint(dy / h.stepY);
  cells += cells < 0 ? -1 : 1;
  if (!std::isfinite(cells)) return;
  // Bounds the loop below when a span reaches far beyond the grid; the non-finite case has to be
  // gone before this.
  cells = std::clamp(cells, -4.0 * kMaxReliefCellsPerRow, 4.0 * kMaxReliefCellsPerRow);
  // A span that rounds to no cell step still gets one cell, with the height from the middle of the
  // profile, since its start alone would often give just the profile's edge.
  if (std::fabs(cells) <= 1) {
    PutDirectionalCell(s, p1x, p1y, s.profile->At(s.profile->length / 2) * k);
    return;
  }
  const int64_t b = int64_t(cells), sign = b > 0 ? 1 : -1;
  // Runs from 0 towards b in the sign of b, so e / b rises from 0 and stays below 1 for either
  // direction. The end point p2 itself is left out.
  for (int64_t e = 0; e != b; e += sign) {
    const double qx = p1x + double(e) * dx / double(b), qy = p1y + double(e) * dy / double(b);
    const double along = std::hypot(qx - p1x, qy - p1y) * stretch;
    PutDirectionalCell(s, qx, qy, s.profile->At(along) * k);
  }
}

void LoadDirTable(const std::string& name, TDirTable& table) {
  FetchProfileTable(name, table.heights, table.length, table.step, table.endHeight);
}

}  // namespace

// Turns the contours so that the wanted spans become horizontal, scans them from the top down,
// turns each pair of crossings back and fills the span between them. The heights collect in the
// work buffer and are combined with the relief by mode when it is closed. With angle 0 the spans
// run parallel to y in the drawing.
void ComputeDirectionalSurfaceRelief(uint8_t mode, uint8_t smoothing, uint8_t direction, bool showCells,
                                     const std::string& scaleName, const std::string& profileName, float angle,
                                     float lowerLimit) {
  auto profile = std::make_unique<TDirTable>();
  LoadDirTable(profileName, *profile);
  // The negated comparison also rejects a NaN length. Both early returns come before the work
  // buffer is open, so there is nothing to close.
  if (!(profile->length >= kDirShortestProfile)) return;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  auto scale = std::make_unique<TDirTable>();
  if (!scaleName.empty()) {
    LoadDirTable(scaleName, *scale);
  } else {
    // Without a scale curve a table of ones stands in, so the fill needs no special case;
    // distances beyond its length get factor 1 there too.
    scale->length = kDirUnitScaleLength;
    scale->step = kDirUnitScaleLength / (kProfileTableHeights - 1);
    scale->endHeight = 1;
    std::fill(std::begin(scale->heights), std::end(scale->heights), 1.0f);
  }
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  const TReliefHeader& h = g.header;
  // The row steps are divisors and drive the scan downwards, so the scan is skipped unless both
  // are positive.
  if (count >= 2 && ErrorCode == 0 && h.stepY > 0 && h.stepX > 0) {
    const double turn = (double(angle) + 90.0) * M_PI / 180.0;
    const TVectorRecord origin{10, 0, 0, 0};
    double minY = 1e30, maxY = -1e30;
    // The records are turned in place about the drawing's origin, and the extents are taken from
    // the turned points, because the box that came with the store describes the unturned ones.
    for (int32_t i = 0; i < count; ++i) {
      // Through locals: the packed record's floats may not be bound by reference.
      float x = records[size_t(i)].x, y = records[size_t(i)].y;
      RotatePointAroundCentre(x, y, origin, -turn);
      records[size_t(i)].x = x;
      records[size_t(i)].y = y;
      minY = std::min(minY, double(y));
      maxY = std::max(maxY, double(y));
    }
    TDirScan s;
    s.g = &g;
    s.rowIndex = rowIndex;
    s.profile = profile.get();
    s.scale = scale.get();
    s.maxY = maxY;
    s.minY = minY;
    s.direction = direction;
    s.lowerLimit = lowerLimit;
    s.showCells = showCells;
    // The scan goes on past the lowest point by a margin of rows.
    const double end = minY - kGeneratorScanMargin * h.stepY;
    float progressStart = 0, factor = 1;
    BeginGeneratorProgress(progressStart, factor, float(end), float(maxY));
    std::vector<TCrossingEntry> entries(kCrossingEntries);
    const float shift = h.stepY * kScanShiftPerRow;
    // The count includes both ends: from 10 down to 0 with step 0.5 there are 20 + 1 = 21 lines.
    const double lines = std::floor((maxY - end) / h.stepY) + 1;
    bool refused = false;
    for (int64_t line = 0; line < int64_t(std::min(lines, 1e7)); ++line) {
      // Each y is computed from the line number rather than by repeated subtraction, so rounding
      // errors do not add up over many rows.
      const double y = maxY - double(line) * h.stepY;
      int32_t n = 0;
      IntersectRowLineWithContour(records.data(), count, entries.data(), float(y), shift, n);
      // A refused line ends the scan, and EndGeneratorScan is told so. Control still reaches the
      // end of the function, where the buffer is closed.
      if (QuietFileError == kRecordLimitError) {
        refused = true;
        break;
      }
      // Pairs the crossings from the largest down: 9, 7, 4 and 1 give the spans 9 to 7 and 4 to 1.
      // Clearing available takes an entry out of the next search, and an index left at n means
      // none was found. A single crossing left over fills nothing.
      for (;;) {
        int32_t first = n, second = n;
        FindLargestCrossing(entries.data(), n, first);
        if (first >= n) break;
        entries[size_t(first)].available = 0;
        FindLargestCrossing(entries.data(), n, second);
        if (second >= n) break;
        entries[size_t(second)].available = 0;
        // The profile starts at the larger crossing. Each end needs its own copy of y, since
        // turning back changes both coordinates.
        float x1 = entries[size_t(first)].value, y1 = float(y), x2 = entries[size_t(second)].value, y2 = float(y);
        RotatePointAroundCentre(x1, y1, origin, turn);
        RotatePointAroundCentre(x2, y2, origin, turn);
        FillSpanWithProfile(s, x1, y1, x2, y2, y);
      }
      if (GeneratorScanStopsAt(factor, progressStart, float(y))) break;
    }
    EndGeneratorScan(!refused);
  }
  if (ErrorCode == 0) {
    // Gaps between written cells are filled before the smoothing passes, so the filter works on
    // closed rows.
    FillWorkRowGaps(g, kDirGapRun);
    // The smoothing value sets both the number of passes and the filter's argument: 2 means two
    // passes, each called with 2.
    for (int pass = 0; pass < std::min<int>(smoothing, kDirectionalSmoothingMax); ++pass)
      FilterReliefRowWindow(g, smoothing);
  }
  // Reached on every path once the buffer has been opened, also after an error or a stopped scan.
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(mode));
}

// --- the direction arrow ----------------------------------------------------------------------------

std::array<TArrowLine, 3> DirectionArrowLines(const TArrowBox& box, double angleDegrees, double minHalf,
                                              double viewHeight) {
  // The shaft is centred on the box and reaches half the longer side each way, or minHalf if that
  // is more. A box of 100 by 40 from (0, 0) at angle 0 with minHalf 20 gives a shaft from (0, 20)
  // to (100, 20).
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  const double half = std::max({(box.x1 - box.x0) / 2, (box.y1 - box.y0) / 2, minHalf});
  const double a = angleDegrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double hx = cx + half * c, hy = cy + half * s;
  // The head is measured by the visible height, so it looks equally large at every zoom. At height
  // 500 it is 10 long and 5 to each side, which puts the barbs of that example at (90, 25) and
  // (90, 15).
  const double back = kDirArrowBack * viewHeight, side = kDirArrowSide * viewHeight;
  const double bx = hx - back * c, by = hy - back * s;
  return {TArrowLine{cx - half * c, cy - half * s, hx, hy}, TArrowLine{bx - side * s, by + side * c, hx, hy},
          TArrowLine{bx + side * s, by - side * c, hx, hy}};
}

// Cuts the holes out one after another and returns rectangles that do not overlap. The XOR arrow
// depends on that: a pixel drawn in two pieces would vanish again. x2 and y2 are exclusive, so
// rectangles that only touch do not cut each other.
std::vector<TArrowRect> RectsOutside(const TArrowRect& area, const std::vector<TArrowRect>& holes) {
  auto empty = [](const TArrowRect& r) { return r.x2 <= r.x1 || r.y2 <= r.y1; };
  std::vector<TArrowRect> out;
  if (!empty(area)) out.push_back(area);
  for (const TArrowRect& hole : holes) {
    if (empty(hole)) continue;
    std::vector<TArrowRect> next;
    for (const TArrowRect& r : out) {
      if (hole.x2 <= r.x1 || hole.x1 >= r.x2 || hole.y2 <= r.y1 || hole.y1 >= r.y2) {
        next.push_back(r);
        continue;
      }
      const int top = std::max(r.y1, hole.y1), bottom = std::min(r.y2, hole.y2);
      // The strips above and below take the full width, the side pieces only the height in
      // between. A hole from 4 to 6 in a 10 by 10 square leaves 40 + 40 + 8 + 8 = 96 of the 100
      // pixels.
      const TArrowRect parts[4] = {{r.x1, r.y1, r.x2, top},
                                   {r.x1, bottom, r.x2, r.y2},
                                   {r.x1, top, std::max(r.x1, hole.x1), bottom},
                                   {std::min(r.x2, hole.x2), top, r.x2, bottom}};
      for (const TArrowRect& p : parts)
        if (!empty(p)) next.push_back(p);
    }
    out = std::move(next);
  }
  return out;
}

// --- the dialog -------------------------------------------------------------------------------------

namespace {

// Starts from a fresh dialog state, also for the arrow. Mode and profile name are handed to the
// run, which holds the values in use while the dialog is open; DirRecord brings them together with
// the params again.
void DirInitialValues(TGeneratorRun& run, TDirectionalSurfaceDialog& d, bool stored) {
  d = TDirectionalSurfaceDialog{};
  if (stored) {
    ReadDirectionalSurfaceParams(run.objectNumber, d.params);
    if (!d.params.profileName.empty()) ResolveProjectCurveFile(d.params.profileName, kPropertyLineMax);
    if (!d.params.scaleName.empty()) ResolveProjectCurveFile(d.params.scaleName, kPropertyLineMax);
  }
  run.mode = d.params.mode;
  run.profileName = d.params.profileName;
}

// The drawing area's last column and row belong to it, so one is added to get the exclusive ends
// RectsOutside works with.
TArrowRect ArrowDrawingArea() {
  return {DrawingArea.x1, DrawingArea.y1, DrawingArea.x2 + 1, DrawingArea.y2 + 1};
}

// The screen a popup frame saves while it is open.
TArrowRect ArrowHoleOf(const TPopupFrame& frame) {
  return {frame.left - 1, frame.top - 1, frame.right + 1, frame.top + 16 * frame.lines};
}

// The arrow for angle in XOR colour 12 inside the drawing area, but for
// the arrow's holes. The head's point is drawn once: the shaft starts
// there and the barbs end there (a line leaves out its last pixel).
void XorDirectionArrow(const TDirectionArrow& arrow, float angle) {
  // Turns the least length in pixels into drawing units: 2 pixels per unit give 25. The lower
  // bound on the scale avoids a division by zero.
  const double minHalf = kDirArrowMinPixels / std::max(double(ViewScaleX), 1e-6);
  const std::array<TArrowLine, 3> lines =
      DirectionArrowLines(arrow.box, angle, minHalf, double(WorldYMax) - double(WorldYMin));
  auto screen = [](double x, double y) {
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(float(x), float(y), sx, sy);
    return std::pair<int, int>(std::clamp<int32_t>(sx, -30000, 30000), std::clamp<int32_t>(sy, -30000, 30000));
  };
  if (CursorShown) EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kDirArrowColour);
  // The whole arrow is drawn once per free rectangle, clipped to it. The clip must be restored
  // each time, because IntersectClip only narrows it and the next rectangle does not overlap this
  // one.
  for (const TArrowRect& r : RectsOutside(ArrowDrawingArea(), arrow.holes)) {
    const TDrawClip clip = SaveDrawClip();
    IntersectClip(r.x1, r.y1, r.x2, r.y2);
    const auto [tx, ty] = screen(lines[0].x1, lines[0].y1);
    const auto [hx, hy] = screen(lines[0].x2, lines[0].y2);
    MoveToScreenPoint(hx, hy);
    LineToScreenPoint(tx, ty);
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto [bx, by] = screen(lines[i].x1, lines[i].y1);
      MoveToScreenPoint(bx, by);
      LineToScreenPoint(hx, hy);
    }
    RestoreDrawClip(clip);
  }
  SetRopCopy();
}

// Drawing in XOR a second time would erase the arrow, so a shown one is left alone. The drawn
// angle is kept because hiding has to repeat exactly the same lines.
void ShowDirectionArrow(TDirectionArrow& arrow, float angle) {
  if (arrow.shown || !std::isfinite(angle)) return;
  XorDirectionArrow(arrow, angle);
  arrow.shown = true;
  arrow.angle = angle;
}

// Erases by drawing again with the remembered angle. Box, holes and view must be those the arrow
// was drawn with, so hide it before changing any of them.
void HideDirectionArrow(TDirectionArrow& arrow) {
  if (!arrow.shown) return;
  XorDirectionArrow(arrow, arrow.angle);
  arrow.shown = false;
}

// The angle in the spin popup at the right edge; the arrow turns with every
// change, kept off the popup while it stands. Cancel gives back the angle
// it opened with; a typed one is held within +-180.
void AskDirectionAngle(TDirectionalSurfaceDialog& d, int textRow) {
  TSpinValue spin;
  spin.value = d.params.angle;
  spin.min = -kDirAngleLimit;
  spin.max = kDirAngleLimit;
  spin.step = kDirAngleStep;
  spin.decimals = 3;
  // The arrow is hidden before the popup opens and its hole is added, then drawn again around the
  // popup.
  HideDirectionArrow(d.arrow);
  ResetSpinRunState(spin);
  OpenSpinValuePopup(spin, GetMessageText(kMsgDirAngle, -39), MaxX / 8, textRow, true);
  d.arrow.holes.push_back(ArrowHoleOf(spin.frame));
  ShowDirectionArrow(d.arrow, spin.value);
  WaitForMouseRelease();
  ClearKeyBuffer();
  // Kept for Cancel, since the spin value itself changes while the popup is in use.
  const float entered = spin.value;
  do {
    HandleSpinValueEvent(spin);
    if (std::isfinite(spin.value) && spin.value != d.arrow.angle) {
      HideDirectionArrow(d.arrow);
      ShowDirectionArrow(d.arrow, std::clamp(spin.value, -kDirAngleLimit, kDirAngleLimit));
    }
  } while (spin.exitCode == 0 && !CloseRequested);
  // The order matters: the arrow is erased while the popup's hole is still in the list, and only
  // then is the hole removed. DirRow shows the arrow again afterwards.
  HideDirectionArrow(d.arrow);
  ClosePopupFrame(spin.frame);
  d.arrow.holes.pop_back();
  // Exit code 3 is Cancel. A value that is not finite leaves the stored angle as it was.
  const float angle = spin.exitCode == 3 ? entered : spin.value;
  if (std::isfinite(angle)) d.params.angle = std::clamp(angle, -kDirAngleLimit, kDirAngleLimit);
}

// The arrow over the box of the marked contours, off the side panel.
void DirOpenDialog(TGeneratorRun& run, TDirectionalSurfaceDialog& d, bool) {
  std::vector<TVectorRecord> records;
  ReadRecordsAsLines(kVectorStoreName, kReliefRecordLimit, records);
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), int32_t(records.size()), box);
  d.arrow = TDirectionArrow{};
  d.arrow.box = TArrowBox{box.minCorner.x, box.minCorner.y, box.maxCorner.x, box.maxCorner.y};
  // The side panel becomes a hole before the arrow is first drawn, so the later erasing leaves the
  // panel out too.
  if (run.panel.saved != 0) d.arrow.holes.push_back(ArrowHoleOf(run.panel));
  ShowDirectionArrow(d.arrow, d.params.angle);
}

void DirCloseDialog(TGeneratorRun&, TDirectionalSurfaceDialog& d) { HideDirectionArrow(d.arrow); }

// Shortens the path to the bare name: "C:\curves\wave.crv" shows as "Skal. wave". The folder goes
// first, so a dot in a folder name is not mistaken for the extension.
std::string ScaleCaption(const TDirectionalSurfaceParams& p) {
  if (p.scaleName.empty()) return GetMessageText(kMsgDirNoScale, -39);
  std::string bare = p.scaleName;
  const size_t slash = bare.find_last_of("\\/:");
  if (slash != std::string::npos) bare = bare.substr(slash + 1);
  const size_t dot = bare.rfind('.');
  if (dot != std::string::npos) bare = bare.substr(0, dot);
  return "Skal. " + bare;
}

// Both arrays are indexed by the direction value, so their order must follow the kMeasureFrom
// constants.
const int16_t kMeasureMessages[] = {kMsgDirFromLeft, kMsgDirFromRight, kMsgDirFromBoth};
const char* const kMeasurePictures[] = {"RichtVonLi", "RichtVonRe", "RichtBeideS"};

void DirRows(const TGeneratorRun&, const TDirectionalSurfaceDialog& d, TPopupList& list) {
  const TDirectionalSurfaceParams& p = d.params;
  assert(p.direction <= kMeasureFromBoth);
  SetGeneratorRow(list, kDirProfileRow, GetMessageText(kMsgDirChooseProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kDirScaleRow, ScaleCaption(p), "RichtSkal");
  SetGeneratorRow(list, kDirMeasureRow, GetMessageText(kMeasureMessages[p.direction], -39),
                  kMeasurePictures[p.direction]);
  // Rows count from 1 and states from 0. Without a scale curve the factor is 1 at any distance, so
  // the measuring side has no effect and the row is disabled.
  if (p.scaleName.empty()) list.states[kDirMeasureRow - 1] = kDirRowDisabled;
  SetGeneratorRow(list, kDirAngleRow, GetMessageText(kMsgDirAngleRow, -39) + " " + FormatParamNumber(p.angle),
                  "RichtWinkel");
  SetGeneratorRow(list, kDirLowerRow, GetMessageText(kMsgDirLower, -39) + " " + FormatParamNumber(p.lowerLimit),
                  "GrenzeUnten");
  SetGeneratorRow(list, kDirSmoothingRow,
                  GetMessageText(kMsgDirSmoothing, -39) + " " + std::to_string(int(p.smoothing)), "BAHNGLAE");
}

// A popup of rows at the dialog's place; the row chosen, 0 for Esc.
int RunDirectionalChoice(int16_t title, const std::vector<std::pair<std::string, const char*>>& rows) {
  TPopupList list;
  BeginGeneratorPopup(DirectionalSurfaceKind, list);
  list.title = GetMessageText(title, -39);
  for (size_t i = 0; i < rows.size(); ++i) SetGeneratorRow(list, int(i) + 1, rows[i].first, rows[i].second);
  return RunGeneratorPopup(list);
}

void ChooseScaleCurve(TGeneratorRun& run, TDirectionalSurfaceParams& p) {
  // While the scale curve is chosen, the side panel shows it.
  if (!p.scaleName.empty())
    ShowProfileCurvePreview(p.scaleName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
  const int row = RunDirectionalChoice(kMsgDirScaleTitle, {{GetMessageText(kMsgDirChooseProfile, -39), "OEFFNEN"},
                                                           {GetMessageText(kMsgDirNoScale, -39), "RichtLinear"}});
  if (row == 1) {
    // The choice is made on a copy, so the present scale curve stays unless the chosen file
    // exists.
    std::string chosen = p.scaleName;
    ChooseProfileCurve(chosen, kPropertyLineMax, run.preview, kProfileKindRising);
    if (!chosen.empty() && TestFileExists(chosen) != 0) p.scaleName = chosen;
  } else if (row == 2 && !p.scaleName.empty() && AskYesNo(GetMessageText(kMsgDirClearScale, -39)) != 0) {
    p.scaleName.clear();
  }
  // The choice may have left the scale curve in the side panel, so the profile's preview is put
  // back.
  if (!run.profileName.empty())
    ShowProfileCurvePreview(run.profileName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
}

void DirRow(TGeneratorRun& run, TDirectionalSurfaceDialog& d, int row) {
  TDirectionalSurfaceParams& p = d.params;
  const int textRow = GeneratorRowTextRow(DirectionalSurfaceKind, kDirValueRow);
  // What the other rows open may draw over the drawing: the arrow waits.
  if (row != kDirAngleRow) HideDirectionArrow(d.arrow);
  switch (row) {
    case kDirProfileRow: ChooseGeneratorProfile(run, kProfileKindRising); break;
    case kDirScaleRow: ChooseScaleCurve(run, p); break;
    case kDirMeasureRow: {
      // The row can do nothing without a scale curve, matching its disabled state in DirRows.
      if (p.scaleName.empty()) break;
      const int chosen = RunDirectionalChoice(
          kMsgDirMeasureTitle, {{GetMessageText(kMsgDirFromLeft, -39), "RichtVonLi"},
                                {GetMessageText(kMsgDirFromRight, -39), "RichtVonRe"},
                                {GetMessageText(kMsgDirFromBoth, -39), "RichtBeideS"}});
      // Rows 1 to 3 become directions 0 to 2; Esc returns 0 and changes nothing.
      if (chosen >= 1 && chosen <= 3) p.direction = uint8_t(chosen - 1);
      break;
    }
    case kDirAngleRow: AskDirectionAngle(d, textRow); break;
    case kDirLowerRow: InputValueOrPickHeight(GetMessageText(kMsgDirLower, -39), p.lowerLimit, textRow, 0); break;
    // Each choice raises the smoothing by one and goes from the maximum back to 0.
    case kDirSmoothingRow: p.smoothing = p.smoothing >= kDirectionalSmoothingMax ? 0 : uint8_t(p.smoothing + 1); break;
    default: break;
  }
  // p refers to the dialog's params, so a newly entered angle is shown at once.
  ShowDirectionArrow(d.arrow, p.angle);
}

TGeneratorOk DirOk(TGeneratorRun& run, TDirectionalSurfaceDialog&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

// The profile and mode come from the run, not from the params, which may still hold the values the
// dialog opened with. Cells are plotted as they are written, unlike in a replay.
void DirCompute(TGeneratorRun& run, TDirectionalSurfaceDialog& d) {
  const TDirectionalSurfaceParams& p = d.params;
  ComputeDirectionalSurfaceRelief(run.mode, p.smoothing, p.direction, true, p.scaleName, run.profileName, p.angle,
                                  p.lowerLimit);
}

bool DirRecord(TGeneratorRun& run, TDirectionalSurfaceDialog& d) {
  TDirectionalSurfaceParams p = ParamsOfRunWithProfile(run, d.params);
  // The project folder is taken off the stored name; ResolveProjectCurveFile is applied to it when
  // the record is read for the dialog or a replay.
  if (!p.scaleName.empty()) StripProjectFolder(p.scaleName, kPropertyLineMax);
  return WriteDirectionalSurfaceParams(kVectorStoreName, p);
}

}  // namespace

const TGeneratorKind DirectionalSurfaceKind = {kMsgDirTitle, "RichtFlaech", kDirModeFlags, 0, kClassClosed, true,
                                               kGeneratorPopupBelowPanel};
// The designated initialisers must stay in the order in which TGeneratorSteps declares its
// members.
const TGeneratorSteps<TDirectionalSurfaceDialog> DirectionalSurfaceSteps = {.initialValues = DirInitialValues,
                                                                             .fillRows = DirRows,
                                                                             .actOnRow = DirRow,
                                                                             .checkOk = DirOk,
                                                                             .compute = DirCompute,
                                                                             .writeRecord = DirRecord,
                                                                             .openDialog = DirOpenDialog,
                                                                             .closeDialog = DirCloseDialog};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateDirectionalSurfaceRelief(uint8_t entry) {
  RunReliefGenerator(DirectionalSurfaceKind, DirectionalSurfaceSteps, entry);
}

// Repeats the recorded operation without the dialog or plotted cells. Both lambdas hold p by
// reference, so names resolved in the second are the ones the computation uses after it.
void ReplayDirectionalSurfaceOperation(int32_t n) {
  TDirectionalSurfaceParams p;
  ReadDirectionalSurfaceParams(n, p);
  ReplayGeneratorOperation(
      n, p.mode,
      [&] {
        // With no profile name, or a file of at most one byte, the name is reported and the relief
        // is not computed.
        if (p.profileName.empty() || GetFileByteSize(p.profileName) <= 1) {
          ShowFileNameMessage(p.profileName);
          return;
        }
        ComputeDirectionalSurfaceRelief(p.mode, p.smoothing, p.direction, false, p.scaleName, p.profileName, p.angle,
                                        p.lowerLimit);
      },
      [&] {
        if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
        if (!p.scaleName.empty()) ResolveProjectCurveFile(p.scaleName, kPropertyLineMax);
      });
}

// A relief cut at a height or a slope into the raster and into contours.
//
// Sections: slice, slope relief, tracing, dialogs, commands.
#include "relief/editing/relief_slicing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "cad/arc_fitting.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/record_files.h"
#include "model/curve_conversions.h"
#include "paths/self_intersection.h"
#include "paths/vector_cleanup.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_cell_edits.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/scan_raster_view.h"

namespace {

// Converts the radians of atan into hundredths of a degree: atan(1) = 0.7854 gives 4500, which is
// 45.00 degrees.
constexpr double kSliceHundredthsPerRadian = 100.0 * 180.0 / 3.14159265358979323846;
// Ninety degrees, the limit of atan. As a cell value it also fits an int16_t.
constexpr int32_t kSlopeMaxHundredths = 9000;
// With this unit a slope cell multiplied by the Z unit reads as degrees, so 4500 shows as 45.0 in
// the height dialog.
constexpr float kSlopeZUnit = 0.01f;
constexpr const char* kSliceTraceFirst = "VekAR2.TMP";
constexpr const char* kSliceTraceSecond = "VekAR1.TMP";
constexpr const char* kSlicePlaneName = "Scan1.TMP";
// The traced outline before it joins the parked store.
constexpr const char* kSliceContourOutput = "VekAR3.TMP";
constexpr int16_t kMsgSliceTitle = 1471, kMsgLevelContour = 8331, kMsgSlopeContour = 8332, kMsgSliceDialog = 8336,
                  kMsgSliceOffset = 1735, kMsgSliceLevel = 8337;
// The arc fitting of the traced outline: its mode, the largest radius and
// the largest sweep (a whole turn).
constexpr int32_t kSliceArcMode = 71;
constexpr double kSliceArcRadius = 10000.0, kSliceArcSweep = 6.2831855;

// NaN becomes 0, and the limit of 1e9 is applied before the cast because converting a double
// beyond the int32_t range is undefined. The limit also leaves room for a caller to subtract the
// result from a 16-bit cell without overflow. In the default rounding mode halves go to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t RoundSliceValue(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

}  // namespace

// Every entry may be null, so the code here tests a pass before calling it.
TSliceRasterPasses SliceRasterPasses;

namespace {

// An unset pass still produces an output file, an empty one, so the steps that read it next find
// no contours instead of the result of an earlier run.
void RunSliceTrace(TSliceTracePass pass, const std::string& output, float xScale, float yScale, float xOffset,
                   float yOffset) {
  if (pass != nullptr) pass(output, xScale, yScale, xOffset, yOffset);
  else CreateEmptyFile(output);
}

}  // namespace

// --- slice --------------------------------------------------------------------------------------

int32_t SliceLevelCells(const TReliefHeader& h, bool absolute, float d) {
  // A header with Z unit 0 is read with unit 1, which keeps the divisions below finite.
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  // The absolute form takes the height negated, so a caller that wants height H passes -H. With H
  // = 12.5, Z origin 10 and Z unit 0.01 the level is round(2.5 / 0.01) = 250. The other form
  // measures d downwards from the highest cell.
  const int32_t level = absolute ? RoundSliceValue((-double(d) - h.originZ) / unit)
                                 : int32_t(h.highestCell) - RoundSliceValue(double(d) / unit);
  const int32_t lowest = h.lowestCell, highest = h.highestCell;  // packed fields: copied, never bound
  // A height above the header's range cuts at the highest cell, one below it at the lowest. The
  // inner max keeps the upper bound at or above the lower one, which std::clamp requires; a header
  // with reversed limits yields its lowestCell.
  return std::clamp<int32_t>(level, lowest, std::max(lowest, highest));
}

// The 2 adds a blank pixel on each side and the 7 rounds up to whole bytes: 14 cells need 16
// pixels and 2 bytes, 15 cells need 17 pixels and 3 bytes.
int32_t SliceRowBytes(int32_t cellsPerRow) { return (std::max(cellsPerRow, 0) + 2 + 7) / 8; }

void SliceRowToBits(const int16_t* cells, int32_t n, int32_t level, int32_t rowBytes, uint8_t* bits) {
  // Cells from here on are never read and their pixels stay blank. For 10 cells in 2 bytes this is
  // min(10, 15) = 10.
  const int32_t last = std::min(n, rowBytes * 8 - 1);  // pixel c + 1 must lie in the row
  // Byte b holds the pixels 8b .. 8b + 7, the cells 8b - 1 .. 8b + 6.
  const auto bit = [&](int32_t c) { return c >= 0 && c < last && cells[c] >= level ? 1u : 0u; };
  // Byte b can be filled without bounds tests when its last cell, 8b + 6, is below last. With last
  // = 23 this gives 3, so bytes 1 and 2 (cells 7 to 14 and 15 to 22) take the short way. Byte 0
  // never does, because its first pixel stands for cell -1.
  const int32_t whole = last >= 7 ? (last - 7) / 8 + 1 : 0;  // bytes 1 .. whole - 1 need no bounds
  for (int32_t b = 0; b < rowBytes; ++b) {
    unsigned v = 0;
    if (b >= 1 && b < whole) {
      const int16_t* p = cells + 8 * b - 1;
      // Each shift moves the earlier pixels up, so the first of the eight ends in bit 7, the
      // leftmost pixel.
      for (int k = 0; k < 8; ++k) v = (v << 1) | (p[k] >= level ? 1u : 0u);
    } else {
      for (int k = 0; k < 8; ++k) v = (v << 1) | bit(8 * b + k - 1);
    }
    bits[b] = uint8_t(v);
  }
}

int SliceReliefToRaster(const std::string& relief, const std::string& raster, bool absolute, float d) {
  TReliefCellFile in;
  // An unreadable or incomplete relief is turned down here, before the raster size is set and
  // before the output file is created.
  if (!in.Open(relief, false) || !in.Complete()) return -1;
  const TReliefHeader& h = in.h;
  const int32_t level = SliceLevelCells(h, absolute, d);
  const int32_t rowBytes = SliceRowBytes(h.cellsPerRow);
  ScanRasterWidth = rowBytes * 8;
  ScanRasterHeight = int32_t(h.rows) + 2;
  plat::TPasFile out{};
  plat::Assign(out, raster);
  plat::Rewrite(out, 1);
  if (plat::IoResult() != 0) return -1;
  // Rows are read and written in bands, so memory depends on the band size and not on the number
  // of rows in the relief.
  const int32_t n = h.cellsPerRow, band = CellFileBandRows(n);
  std::vector<int16_t> cells(size_t(band) * n);
  std::vector<uint8_t> bits(size_t(band) * rowBytes, 0);
  TBlockFileWriter w(out);
  // The buffer is still all zero at this point, so its first row serves as the blank top row of
  // the raster.
  w.Put(bits.data(), size_t(rowBytes));
  for (int32_t r = 0; r < h.rows; r += band) {
    const int32_t k = std::min<int32_t>(band, h.rows - r), got = in.ReadRows(r, k, cells.data());
    int32_t done = k;  // Esc ends the raster after the row it came in
    bool stopped = false;
    for (int32_t j = 0; j < k && !stopped; ++j) {
      uint8_t* row = bits.data() + size_t(j) * rowBytes;
      // Rows the read did not deliver become blank. They must be cleared explicitly because the
      // buffer still holds the bits of the band before.
      if (j < got) SliceRowToBits(cells.data() + size_t(j) * n, n, level, rowBytes, row);
      else std::fill(row, row + rowBytes, 0);
      // The key is polled after row j has been converted, so that row is counted in done and
      // written.
      if (PollEscapeAbort()) stopped = true, done = j + 1;
    }
    w.Put(bits.data(), size_t(done) * rowBytes);
    if (stopped) {
      ErrorCode = 1;
      // The height must match the rows really written: r from earlier bands, done from this one,
      // and the two blank margin rows. Stopping at j = 4 of a band that starts at 200 gives 200 +
      // 5 + 2 = 207. The bottom margin is still written after the break.
      ScanRasterHeight = r + done + 2;
      break;
    }
  }
  // The buffer holds relief rows by now, so it is cut to one row and zeroed for the blank bottom
  // row.
  bits.assign(size_t(rowBytes), 0);
  w.Put(bits.data(), bits.size());
  const bool ok = w.Flush();
  plat::Close(out);
  (void)plat::IoResult();
  if (!ok) ShowMessageNumber(8);
  // A slice stopped by Esc also returns 1, and its shorter raster can be traced. Only ErrorCode
  // tells it from a full one.
  return ok ? 1 : -1;
}

// --- slope relief --------------------------------------------------------------------------------

void SlopeReliefRow(const int16_t* previous, const int16_t* current, int32_t n, const TReliefHeader& h, int mode,
                    int16_t* out) {
  // A step of 0 would make the quotients below infinite or NaN, so it counts as 1. The sign is
  // dropped because only the steepness matters.
  const float step = h.stepX != 0 ? std::abs(h.stepX) : 1.0f;
  for (int32_t i = 0; i + 1 < n; ++i) {
    // The cells are widened before subtracting, so a difference of up to 65535 does not overflow.
    // With cells 100 and 200, Z unit 0.01 and step 1, dx is 1.0 and the cell written is 4500.
    const float dx = float(std::abs(int32_t(previous[i]) - previous[i + 1])) * h.zUnit;
    const float dy = float(std::abs(int32_t(current[i]) - previous[i])) * h.zUnit;
    const double ax = std::atan(double(dx) / step), ay = std::atan(double(dy) / step);
    // Mode 2 takes the larger of the two angles, not the slope of the combined gradient: 45
    // degrees along both axes stays 45.
    const double a = mode == 0 ? ax : mode == 1 ? ay : std::max(ax, ay);
    // A negative Z unit (a hostile header) gives no negative angle.
    out[i] = int16_t(std::clamp<int32_t>(RoundSliceValue(std::abs(a) * kSliceHundredthsPerRadian), 0,
                                         kSlopeMaxHundredths));
  }
  // The last cell has no right neighbour, so it is set to 0 in every mode, including the one along
  // Y.
  if (n > 0) out[n - 1] = 0;
}

bool ConvertReliefToSlopeRelief(const std::string& source, const std::string& target, int mode) {
  TReliefCellFile in;
  if (!in.Open(source, false) || !in.Complete()) return false;
  TReliefHeader h = in.h;
  const int32_t n = h.cellsPerRow;
  plat::TPasFile out{};
  plat::Assign(out, target);
  plat::Rewrite(out, 1);
  if (plat::IoResult() != 0) return false;
  std::vector<int16_t> previous(size_t(n), 0), current(size_t(n), 0), row(size_t(n), 0);
  TBlockFileWriter w(out);
  // This header only reserves the space and still carries the source's range and unit. The final
  // one overwrites it once the extremes of the written cells are known.
  w.Put(&h, sizeof h);
  // The extremes start reversed, so the first cell written sets both.
  int32_t lowest = 32767, highest = -32768;
  StartProgressBar(h.rows);
  bool escaped = false;
  for (int32_t r = 0; r < h.rows; ++r) {
    if (!escaped) {
      if (!in.ReadRow(r, current.data())) std::fill(current.begin(), current.end(), int16_t(0));
      // The first row is its own predecessor, which makes its Y slope 0. From then on each output
      // row describes the source row before it.
      if (r == 0) previous = current;
      SlopeReliefRow(previous.data(), current.data(), n, h, mode, row.data());
      // The row just read becomes the previous one without copying; the older buffer is
      // overwritten by the next read.
      previous.swap(current);
    }
    for (int16_t v : row) lowest = std::min<int32_t>(lowest, v), highest = std::max<int32_t>(highest, v);
    w.Put(row.data(), row.size() * 2);
    UpdateProgressBar(r + 1);
    if (!escaped && PollEscapeAbort()) {
      ErrorCode = 1;
      escaped = true;  // the rest of the rows repeat the last one: the file stays whole
    }
  }
  CloseProgressBox();
  // The unit may change only after the loop, because SlopeReliefRow scales the source cells with
  // h.zUnit. The Z origin is kept, so slope heights still include it.
  h.zUnit = kSlopeZUnit;
  SetReliefCellRange(h, int16_t(lowest), int16_t(highest));
  SetReliefComment(h, kSlopeReliefComment);
  bool ok = w.Flush();
  // The buffered rows must be flushed before this seek, or they would land over the header instead
  // of behind it.
  plat::Seek(out, 0);
  uint32_t done = 0;
  plat::BlockWrite(out, &h, sizeof h, &done);
  ok = ok && plat::IoResult() == 0 && done == sizeof h;
  plat::Close(out);
  (void)plat::IoResult();
  if (!ok) ShowMessageNumber(8);
  // Esc does not make the result false: the target then has all its rows, and the caller can go on
  // with it.
  return ok;
}

// --- tracing ---------------------------------------------------------------------------------------

void TraceSliceRasterToContours(const TReliefHeader& h, int kind, const std::string& output, float xOrigin,
                                float yOrigin) {
  const double sx = h.stepX, sy = h.stepY;
  // The block outline goes straight to the output, with no corner rounding or arc fitting, and is
  // only optimised.
  if (kind == 2) {
    RunSliceTrace(SliceRasterPasses.blocks, output, float(sx), float(sy), xOrigin, yOrigin);
    OptimizeVectorFileDefault(output, sx / 8);
    return;
  }
  // Both lengths follow the cell size. With steps of 0.5 by 0.5, kind 0 rounds with 1.0 and fits
  // arcs within 0.125, while kind 1 uses 0.5 for both.
  const double round = kind == 0 ? sx + sy : (sx + sy) / 2;
  const double tolerance = kind == 0 ? (sx + sy) / 8 : (sx + sy) / 2;
  // The outline passes through a chain of files: the trace writes the first work file, the
  // rounding reads it and writes the second, and the arc fitting reads that and writes the output.
  RunSliceTrace(kind == 0 ? SliceRasterPasses.edgeSearch : SliceRasterPasses.mode12, kSliceTraceFirst, float(sx),
                float(sy), xOrigin, yOrigin);
  RoundContourCorners(kSliceTraceFirst, kSliceTraceSecond, 0, round);
  if (!FitArcsInVectorFile(kSliceTraceSecond, output, kSliceArcMode, kSliceArcSweep, tolerance, kSliceArcRadius)) {
    CreateEmptyFile(output);  // stopped or not read whole: no contour of a part of the slice
    return;
  }
  OptimizeVectorFileDefault(output, kind == 0 ? sx / 8 : sx / 4);
  if (kind == 1) RemoveContourKinks(output);
}

void SliceReliefToContourFile(const std::string& relief, const std::string& output, const TReliefHeader& h,
                              float height) {
  // The slice is scratch: the user's scanned picture waits aside.
  const TScanRasterScratch scratch;
  // The height is negated because the absolute form of the slice negates it again.
  if (SliceReliefToRaster(relief, kSliceRasterName, true, -height) == 1)
    RunSliceTrace(SliceRasterPasses.edgeSearch, output, h.stepX, h.stepY, h.originX - h.stepX,
                  h.originY - 2 * h.stepY);
  else
    CreateEmptyFile(output);
}

// --- dialogs -----------------------------------------------------------------------------------------

void InitHeightSlider(THeightSlider& slider, int x, int y, int width, const std::string& caption, float value,
                      float minimum, float maximum, float step) {
  slider.x = x;
  slider.y = y;
  slider.width = width;
  slider.caption = caption;
  // The limits may come in either order and are sorted, because std::clamp needs the lower one
  // first. A value that is not finite starts at the minimum.
  slider.minimum = std::min(minimum, maximum);
  slider.maximum = std::max(minimum, maximum);
  slider.step = step;
  slider.value = std::isfinite(value) ? std::clamp(value, slider.minimum, slider.maximum) : slider.minimum;
  const int y1 = y + 3, y2 = y + 3 + 24;
  // Box edges are inclusive. For x = 100 and width 144 the minus box covers 100 to 127, the field
  // 128 to 215 and the plus box 216 to 243, with no gap or overlap.
  slider.minus = TBox{1, int16_t(x), int16_t(y1), int16_t(x + 27), int16_t(y2)};
  slider.plus = TBox{1, int16_t(x + width - 28), int16_t(y1), int16_t(x + width - 1), int16_t(y2)};
  slider.field = TBox{1, int16_t(x + 28), int16_t(y1), int16_t(x + width - 29), int16_t(y2)};
}

void StepHeightSlider(THeightSlider& slider, int direction) {
  // Steps count from the current value, not from a grid: with limits 0 to 10 and step 3, 9 goes up
  // to 10 and then down to 7. A sum that is not finite leaves the value alone.
  const float next = slider.value + (direction < 0 ? -slider.step : slider.step);
  slider.value = std::isfinite(next) ? std::clamp(next, slider.minimum, slider.maximum) : slider.value;
}

namespace {

// A box that was never placed has flag 0 and cannot be hit, even by a click at (0, 0).
bool IsHeightSliderHit(const TBox& box, int x, int y) {
  return box.flag == 1 && x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

// The text cell over the value field's left edge.
int HeightSliderColumn(const THeightSlider& slider) { return slider.field.x1 / 8 + 2; }
// The drawing and the typed entry both take their cell from these two functions, so the entry
// appears where the value is shown.
int HeightSliderRow(const THeightSlider& slider) { return (slider.y + 13) / 16; }

void DrawHeightSliderField(const THeightSlider& slider, bool active) {
  if (CursorShown) EraseMouseCursor();
  const TBox& f = slider.field;
  FillColorRect(f.x1, f.y1, f.x2, f.y2, GetColorRef(active ? 15 : 260));
  SetPenColor(8);
  DrawFrameRect(f.x1, f.y1, f.x2, f.y2);
  DrawCellButton(HeightSliderColumn(slider), HeightSliderRow(slider), FormatRealText(8, 3, slider.value), false, 0,
                 active ? 15 : 260);
  SetRopCopy();
}

void DrawHeightSlider(const THeightSlider& slider) {
  if (CursorShown) EraseMouseCursor();
  SetPenColor(0);
  DrawScreenText(slider.x + 2, slider.y - 7 - 12, slider.caption);
  DrawIconButton(" ", "StepMinus", slider.minus, 0, 274, 260);
  DrawIconButton(" ", "StepPlus", slider.plus, 0, 274, 260);
  DrawHeightSliderField(slider, false);
}

// A left click on the slider: a step button moves the value by one step
// within the limits, the field takes a typed value (cancel keeps the old
// one). With redraw the level cut follows the value. False: not on it.
bool HandleHeightSliderClick(THeightSlider& slider, bool redraw) {
  // The position is copied because the mouse globals can change while the release is awaited
  // further down.
  const int x = MouseX, y = MouseY;
  if (IsHeightSliderHit(slider.minus, x, y) || IsHeightSliderHit(slider.plus, x, y)) {
    const bool up = IsHeightSliderHit(slider.plus, x, y);
    const TBox& button = up ? slider.plus : slider.minus;
    if (CursorShown) EraseMouseCursor();
    DrawIconButton(" ", up ? "StepPlus" : "StepMinus", button, 1, 274, 260);
    StepHeightSlider(slider, up ? 1 : -1);
    DrawHeightSliderField(slider, false);
    // The value and the cut are updated before waiting for the release, so one press makes one
    // step and holding the button does not repeat it.
    if (redraw) DrawReliefLevelCut(slider.value);
    WaitForMouseRelease();
    if (CursorShown) EraseMouseCursor();
    DrawIconButton(" ", up ? "StepPlus" : "StepMinus", button, 0, 274, 260);
    return true;
  }
  if (!IsHeightSliderHit(slider.field, x, y)) return false;
  DrawHeightSliderField(slider, true);
  // The entry works on a copy, so a cancel (code 3) or a value that is not finite leaves the
  // slider as it was. Other values are brought within the limits.
  float value = slider.value;
  uint8_t code = 0;
  EditRealFieldThreeDecimals(value, HeightSliderColumn(slider), HeightSliderRow(slider), slider.maximum,
                             slider.minimum, code);
  if (code != 3 && std::isfinite(value)) slider.value = std::clamp(value, slider.minimum, slider.maximum);
  DrawHeightSliderField(slider, false);
  if (redraw) DrawReliefLevelCut(slider.value);
  return true;
}

// The "Max=" and "Min=" lines, each box in the colour of its height.
void DrawHeightDialogLimits(const TReliefHeader& h, int x1, float maximum, float minimum) {
  // The heights passed in contain the Z origin when the flag is set, so it is taken off again
  // before dividing by the unit to get the cell whose colour is wanted.
  const double zo = ReliefZeroFlag != 0 ? h.originZ : 0.0;
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  const int column = x1 / 8 + 2;
  int line = 7;
  for (const auto& [text, height] : {std::pair{"Max=", maximum}, std::pair{"Min=", minimum}}) {
    const int colour = ReliefCellColour(h, RoundSliceValue((double(height) - zo) / unit));
    DrawCellButton(column, line++, text + FormatRealText(8, 3, height), false, int16_t(GetReadoutTextColour(colour)),
                   int16_t(colour));
  }
}

// Both height dialogs: the panel at the window's right edge, the sliders
// (offset may be null), the level cut live while the level moves. Exit
// code 2 (OK) or 3 (cancel, right button, window closed).
uint8_t RunHeightDialog(const std::string& title, const TReliefHeader& h, float maximum, float minimum,
                        THeightSlider& level, THeightSlider* offset) {
  if (CursorShown) EraseMouseCursor();
  TPopupFrame frame{};
  // The callers place their sliders from the same right-edge distance of 152 and top of 80, so a
  // change here must be made there as well.
  frame.left = int16_t(ClientWidth() - 152);
  frame.top = 80;
  frame.right = int16_t(ClientWidth() - 1);
  frame.bottom = 255;
  frame.lines = 12;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, title, frame.bottom);
  TBox cancelBox{}, okBox{};
  PlaceCancelButton(frame.right - 26, frame.top + 4, cancelBox);
  PlaceOkButton(frame.right - 48, frame.top + 4, okBox);
  DrawHeightDialogLimits(h, frame.left, maximum, minimum);
  if (offset != nullptr) DrawHeightSlider(*offset);
  DrawHeightSlider(level);
  DrawReliefLevelCut(level.value);
  // The press that led here must end first, or the loop could take it for a click in the dialog.
  WaitForMouseRelease();
  uint8_t exitCode = 0;
  while (exitCode == 0) {
    ButtonResult = 0;
    PollGraphicCursor();
    // A request to close the window counts as the right button and goes before any click; a
    // recorded button result goes before the current button state.
    const uint8_t state = CloseRequested ? 4 : (ButtonResult != 0 ? ButtonResult : MouseButtonState);
    if (state == 4) {
      exitCode = 3;
    } else if (state == 2) {
      if (IsHeightSliderHit(cancelBox, MouseX, MouseY)) exitCode = 3;
      else if (IsHeightSliderHit(okBox, MouseX, MouseY)) exitCode = 2;
      else if (!HandleHeightSliderClick(level, true) && offset != nullptr) HandleHeightSliderClick(*offset, false);
    }
    // Once an exit code is set there must be no more waiting, or the dialog would stay open until
    // another window message came.
    if (exitCode == 0) WaitForWindowMessage();
  }
  WaitForMouseRelease();
  ClosePopupFrame(frame);
  return exitCode;
}

}  // namespace

void EditSliceLevelAndOffset(float& level, float& offset, const TReliefHeader& h, float maximum, float minimum,
                             uint8_t& exitCode) {
  const int x1 = ClientWidth() - 152, y1 = 80;
  THeightSlider offsetSlider, levelSlider;
  // The offset runs from 0 to ten X steps in single steps, matching the ten passes at which
  // ThickenSliceRaster stops.
  InitHeightSlider(offsetSlider, x1 + 4, y1 + 88, 144, GetMessageLine(kMsgSliceOffset), offset, 0, 10 * h.stepX,
                   h.stepX);
  InitHeightSlider(levelSlider, x1 + 4, y1 + 136, 144, GetMessageLine(kMsgSliceLevel), level, minimum, maximum,
                   (maximum - minimum) / 50);
  exitCode = RunHeightDialog(GetMessageLine(kMsgSliceDialog), h, maximum, minimum, levelSlider, &offsetSlider);
  // On any other exit code both values keep what the caller passed in.
  if (exitCode == 2) {
    offset = offsetSlider.value;
    level = levelSlider.value;
  }
}

// Here the exit code comes before the limits, unlike in EditSliceLevelAndOffset.
void EditReliefCutLevel(float& level, const TReliefHeader& h, uint8_t& exitCode, float maximum, float minimum) {
  const int x1 = ClientWidth() - 152, y1 = 80;
  THeightSlider levelSlider;
  InitHeightSlider(levelSlider, x1 + 4, y1 + 136, 144, GetMessageLine(kMsgSliceLevel), level, minimum, maximum,
                   (maximum - minimum) / 50);
  exitCode = RunHeightDialog(GetMessageLine(kMsgSliceLevel), h, maximum, minimum, levelSlider, nullptr);
  if (exitCode == 2) level = levelSlider.value;
}

// --- commands -----------------------------------------------------------------------------------------

namespace {

// Both type bytes of the tracer at 0 while it lives (no point reduction: a
// reduced outline would cut across the cell centres next to its steps);
// the user's vectorising settings come back afterwards.
class TSliceTraceTypes {
 public:
  // The first exchange gives the tracer the zeros and keeps the user's two bytes in the members;
  // the second, in the destructor, gives them back. Code in between must not exchange them itself.
  TSliceTraceTypes() { Swap(); }
  ~TSliceTraceTypes() { Swap(); }
  // A copy would exchange the bytes once more on its destruction, so copying is ruled out.
  TSliceTraceTypes(const TSliceTraceTypes&) = delete;
  TSliceTraceTypes& operator=(const TSliceTraceTypes&) = delete;

 private:
  void Swap() {
    if (SliceRasterPasses.swapTraceTypes != nullptr) SliceRasterPasses.swapTraceTypes(method_, kind_);
  }
  uint8_t method_ = 0, kind_ = 0;
};

// Thickens the raster round(offset / X step) times.
void ThickenSliceRaster(float offset, float stepX) {
  // An offset of 1.2 with step 0.5 gives round(2.4) = 2 passes. Ten is the most that are made, and
  // a step of 0 or less makes none.
  const int32_t n = stepX > 0 ? RoundSliceValue(offset / stepX) : 0;
  for (int32_t i = 0; i < std::min(n, 10) && SliceRasterPasses.thicken != nullptr; ++i) SliceRasterPasses.thicken();
}

// The traced contours join the parked store after what it holds: it holds
// the selection taken out of its layer (or the operation list's contours),
// which replacing it would lose.
void KeepSliceContours(const std::string& traced) {
  // An existing store is appended to; only when there is none is it created by the copy.
  CopyOrAppendRecordFile(traced, kFreeContourName, TestFileExists(kFreeContourName) != 0 ? 0 : kCopyNew, 0);
}

// Picks a cell of the current relief; the dialog starts one step above it.
bool PickSliceStart(const TReliefHeader& h, bool withOrigin, float& level) {
  int32_t value = 0, colour = 0;
  WaitForMouseRelease();
  if (!PickReliefCell(value, colour, withOrigin)) return false;
  // Cell 249 with Z unit 0.01 and Z origin 10 gives 250 x 0.01 + 10 = 12.5, or 2.5 without the
  // origin.
  level = float(double(value + 1) * h.zUnit + (withOrigin ? h.originZ : 0.0));
  return true;
}

}  // namespace

void CreateReliefLevelContour() {
  // The flag is read once, so the pick, the limits and the later correction all use the same kind
  // of height.
  const bool withOrigin = ReliefZeroFlag != 0;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  float level = 0, offset = 0;
  if (PickSliceStart(h, withOrigin, level)) {
    TVectorRecord low{}, high{};
    GetCurrentReliefBox(low, high, withOrigin);
    uint8_t exitCode = 3;
    WaitForMouseRelease();
    const float zLow = low.z, zHigh = high.z;
    EditSliceLevelAndOffset(level, offset, h, std::max(zLow, zHigh), std::min(zLow, zHigh), exitCode);
    if (exitCode != 3) {
      // The slice always subtracts the Z origin, so a level chosen without it needs it added: 2.5
      // becomes 12.5 with origin 10, and the slice gets back to cell 250.
      if (!withOrigin) level += h.originZ;
      // Both guards must outlive the slicing and tracing. They end with this block, before the
      // relief is redrawn.
      const TSliceTraceTypes types;
      const TScanRasterScratch scratch;  // the slice is scratch: the scanned picture waits aside
      if (SliceReliefToRaster(CurrentReliefName, kSliceRasterName, true, -level) == 1) {
        ThickenSliceRaster(offset, h.stepX);
        TraceSliceRasterToContours(h, 0, kSliceContourOutput, h.originX - h.stepX, h.originY - 2 * h.stepY);
        KeepSliceContours(kSliceContourOutput);
        CreateEmptyFile(kSliceContourOutput);
        CreateEmptyFile(kSliceTraceSecond);
      }
    }
  }
  // This is reached after a cancelled pick or dialog too.
  DrawCurrentRelief();
  DrawPanelBackground();
}

void CreateReliefSlopeContour() {
  const uint8_t flagBefore = ReliefZeroFlag;
  // With the flag at 1 the pick, the limits and the slice all include the Z origin, so the level
  // needs no correction as it does in the level contour.
  SetReliefZeroFlag(1);
  // The slope relief takes over the current name, so drawing, picking and slicing, which go by
  // that name, work on it unchanged. The real relief waits under the park name.
  RenameFileReplacing(CurrentReliefName, kSlopeReliefParkName);
  if (ConvertReliefToSlopeRelief(kSlopeReliefParkName, CurrentReliefName, 2)) {
    DrawCurrentRelief();
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    // The offset starts at one X step, so accepting the dialog unchanged thickens the slice once.
    float level = 0, offset = h.stepX;
    if (PickSliceStart(h, true, level)) {
      TVectorRecord low{}, high{};
      GetCurrentReliefBox(low, high, true);
      uint8_t exitCode = 3;
      WaitForMouseRelease();
      const float zLow = low.z, zHigh = high.z;
      EditSliceLevelAndOffset(level, offset, h, std::max(zLow, zHigh), std::min(zLow, zHigh), exitCode);
      const TSliceTraceTypes types;
      const TScanRasterScratch scratch;  // as in the level contour
      if (exitCode != 3 && SliceReliefToRaster(CurrentReliefName, kSliceRasterName, true, -level) == 1) {
        ThickenSliceRaster(offset, h.stepX);
        // This outline is only optimised: unlike the level contour it gets no rounded corners and
        // no arcs.
        RunSliceTrace(SliceRasterPasses.edgeSearch, kSliceTraceSecond, h.stepX, h.stepY, h.originX - h.stepX,
                      h.originY - 2 * h.stepY);
        OptimizeVectorFileDefault(kSliceTraceSecond, h.stepX / 4);
        KeepSliceContours(kSliceTraceSecond);
        CreateEmptyFile(kSliceTraceSecond);
      }
    }
  }
  DrawPanelBackground();
  // Failure, cancel and success all come through here, so an early return added above would leave
  // the slope relief under the current name. The relief and the flag must both be back before the
  // final redraw.
  RenameFileReplacing(kSlopeReliefParkName, CurrentReliefName);
  SetReliefZeroFlag(flagBefore);
  DrawCurrentRelief();
}

void ShowReliefSliceMenu() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgSliceTitle);
  list.captions[0] = GetMessageLine(kMsgLevelContour);
  list.captions[1] = GetMessageLine(kMsgSlopeContour);
  ShowPopupMenu(list);
  // Results 1 and 2 stand for the two captions in their order; any other result does nothing.
  if (list.result == 1) CreateReliefLevelContour();
  else if (list.result == 2) CreateReliefSlopeContour();
}

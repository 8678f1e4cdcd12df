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
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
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
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

namespace {

constexpr double kSliceHundredthsPerRadian = 100.0 * 180.0 / 3.14159265358979323846;
constexpr int32_t kSlopeMaxHundredths = 9000;
constexpr float kSlopeZUnit = 0.01f;
constexpr const char* kSliceTraceFirst = "VekAR2.TMP";
constexpr const char* kSliceTraceSecond = "VekAR1.TMP";
constexpr const char* kSlicePlaneName = "Scan1.TMP";
constexpr int16_t kMsgSliceTitle = 1471, kMsgLevelContour = 8331, kMsgSlopeContour = 8332, kMsgSliceDialog = 8336,
                  kMsgSliceOffset = 1735, kMsgSliceLevel = 8337;
// The arc fitting of the traced outline: its mode, the largest radius and
// the largest sweep (a whole turn).
constexpr int32_t kSliceArcMode = 71;
constexpr double kSliceArcRadius = 10000.0, kSliceArcSweep = 6.2831855;

int32_t RoundSliceValue(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

}  // namespace

TSliceRasterPasses SliceRasterPasses;

namespace {

void RunSliceTrace(TSliceTracePass pass, const std::string& output, float xScale, float yScale, float xOffset,
                   float yOffset) {
  if (pass != nullptr) pass(output, xScale, yScale, xOffset, yOffset);
  else CreateEmptyFile(output);
}

}  // namespace

// --- slice --------------------------------------------------------------------------------------

int32_t SliceLevelCells(const TReliefHeader& h, bool absolute, float d) {
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  const int32_t level = absolute ? RoundSliceValue((-double(d) - h.originZ) / unit)
                                 : int32_t(h.highestCell) - RoundSliceValue(double(d) / unit);
  const int32_t lowest = h.lowestCell, highest = h.highestCell;  // packed fields: copied, never bound
  return std::clamp<int32_t>(level, lowest, std::max(lowest, highest));
}

int32_t SliceRowBytes(int32_t cellsPerRow) { return (std::max(cellsPerRow, 0) + 2 + 7) / 8; }

void SliceRowToBits(const int16_t* cells, int32_t n, int32_t level, int32_t rowBytes, uint8_t* bits) {
  const int32_t last = std::min(n, rowBytes * 8 - 1);  // pixel c + 1 must lie in the row
  // Byte b holds the pixels 8b .. 8b + 7, the cells 8b - 1 .. 8b + 6.
  const auto bit = [&](int32_t c) { return c >= 0 && c < last && cells[c] >= level ? 1u : 0u; };
  const int32_t whole = last >= 7 ? (last - 7) / 8 + 1 : 0;  // bytes 1 .. whole - 1 need no bounds
  for (int32_t b = 0; b < rowBytes; ++b) {
    unsigned v = 0;
    if (b >= 1 && b < whole) {
      const int16_t* p = cells + 8 * b - 1;
      for (int k = 0; k < 8; ++k) v = (v << 1) | (p[k] >= level ? 1u : 0u);
    } else {
      for (int k = 0; k < 8; ++k) v = (v << 1) | bit(8 * b + k - 1);
    }
    bits[b] = uint8_t(v);
  }
}

int SliceReliefToRaster(const std::string& relief, const std::string& raster, bool absolute, float d) {
  TReliefCellFile in;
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
  const int32_t n = h.cellsPerRow, band = CellFileBandRows(n);
  std::vector<int16_t> cells(size_t(band) * n);
  std::vector<uint8_t> bits(size_t(band) * rowBytes, 0);
  TBlockFileWriter w(out);
  w.Put(bits.data(), size_t(rowBytes));
  for (int32_t r = 0; r < h.rows; r += band) {
    const int32_t k = std::min<int32_t>(band, h.rows - r), got = in.ReadRows(r, k, cells.data());
    for (int32_t j = 0; j < k; ++j) {
      uint8_t* row = bits.data() + size_t(j) * rowBytes;
      if (j < got) SliceRowToBits(cells.data() + size_t(j) * n, n, level, rowBytes, row);
      else std::fill(row, row + rowBytes, 0);
    }
    w.Put(bits.data(), size_t(k) * rowBytes);
    if (PollEscapeAbort()) {
      ErrorCode = 1;
      ScanRasterHeight = r + k + 2;
      break;
    }
  }
  bits.assign(size_t(rowBytes), 0);
  w.Put(bits.data(), bits.size());
  const bool ok = w.Flush();
  plat::Close(out);
  (void)plat::IoResult();
  if (!ok) ShowMessageNumber(8);
  return ok ? 1 : -1;
}

// --- slope relief --------------------------------------------------------------------------------

void SlopeReliefRow(const int16_t* previous, const int16_t* current, int32_t n, const TReliefHeader& h, int mode,
                    int16_t* out) {
  const float step = h.stepX != 0 ? std::abs(h.stepX) : 1.0f;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const float dx = float(std::abs(int32_t(previous[i]) - previous[i + 1])) * h.zUnit;
    const float dy = float(std::abs(int32_t(current[i]) - previous[i])) * h.zUnit;
    const double ax = std::atan(double(dx) / step), ay = std::atan(double(dy) / step);
    const double a = mode == 0 ? ax : mode == 1 ? ay : std::max(ax, ay);
    // A negative Z unit (a hostile header) gives no negative angle.
    out[i] = int16_t(std::clamp<int32_t>(RoundSliceValue(std::abs(a) * kSliceHundredthsPerRadian), 0,
                                         kSlopeMaxHundredths));
  }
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
  w.Put(&h, sizeof h);
  int32_t lowest = 32767, highest = -32768;
  StartProgressBar(h.rows);
  bool escaped = false;
  for (int32_t r = 0; r < h.rows; ++r) {
    if (!escaped) {
      if (!in.ReadRow(r, current.data())) std::fill(current.begin(), current.end(), int16_t(0));
      if (r == 0) previous = current;
      SlopeReliefRow(previous.data(), current.data(), n, h, mode, row.data());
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
  h.zUnit = kSlopeZUnit;
  SetReliefCellRange(h, int16_t(lowest), int16_t(highest));
  bool ok = w.Flush();
  plat::Seek(out, 0);
  uint32_t done = 0;
  plat::BlockWrite(out, &h, sizeof h, &done);
  ok = ok && plat::IoResult() == 0 && done == sizeof h;
  plat::Close(out);
  (void)plat::IoResult();
  if (!ok) ShowMessageNumber(8);
  return ok;
}

// --- tracing ---------------------------------------------------------------------------------------

void TraceSliceRasterToContours(const TReliefHeader& h, int kind, const std::string& output, float xOrigin,
                                float yOrigin) {
  const double sx = h.stepX, sy = h.stepY;
  if (kind == 2) {
    RunSliceTrace(SliceRasterPasses.blocks, output, float(sx), float(sy), xOrigin, yOrigin);
    OptimizeVectorFileDefault(output, sx / 8);
    return;
  }
  const double round = kind == 0 ? sx + sy : (sx + sy) / 2;
  const double tolerance = kind == 0 ? (sx + sy) / 8 : (sx + sy) / 2;
  RunSliceTrace(kind == 0 ? SliceRasterPasses.edgeSearch : SliceRasterPasses.mode12, kSliceTraceFirst, float(sx),
                float(sy), xOrigin, yOrigin);
  RoundContourCorners(kSliceTraceFirst, kSliceTraceSecond, 0, round);
  FitArcsInVectorFile(kSliceTraceSecond, output, kSliceArcMode, kSliceArcSweep, tolerance, kSliceArcRadius);
  OptimizeVectorFileDefault(output, kind == 0 ? sx / 8 : sx / 4);
  if (kind == 1) RemoveContourKinks(output);
}

void SliceReliefToContourFile(const std::string& relief, const std::string& output, const TReliefHeader& h,
                              float height) {
  if (SliceReliefToRaster(relief, kSliceRasterName, true, -height) == 1)
    RunSliceTrace(SliceRasterPasses.edgeSearch, output, h.stepX, h.stepY, h.originX - h.stepX,
                  h.originY - 2 * h.stepY);
  else
    CreateEmptyFile(output);
  CreateEmptyFile(kSliceRasterName);
}

// --- dialogs -----------------------------------------------------------------------------------------

void EditSliceLevelAndOffset(float& level, float& offset, const TReliefHeader& h, float maximum, float minimum,
                             uint8_t& exitCode) {
  DrawReliefLevelCut(level);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(kMsgSliceOffset);
  fields[0].value = offset;
  fields[0].lowerLimit = 0;
  fields[0].upperLimit = 10 * h.stepX;
  fields[0].decimals = 3;
  fields[1].caption = GetMessageLine(kMsgSliceLevel);
  fields[1].value = std::clamp(level, minimum, maximum);
  fields[1].lowerLimit = minimum;
  fields[1].upperLimit = maximum;
  fields[1].decimals = 3;
  exitCode = RunInputForm(GetMessageLine(kMsgSliceDialog), fields, 2) == 3 ? 3 : 2;
  if (exitCode == 2) {
    offset = fields[0].value;
    level = fields[1].value;
  }
}

void EditReliefCutLevel(float& level, const TReliefHeader&, uint8_t& exitCode, float maximum, float minimum) {
  DrawReliefLevelCut(level);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(kMsgSliceLevel);
  fields[0].value = std::clamp(level, minimum, maximum);
  fields[0].lowerLimit = minimum;
  fields[0].upperLimit = maximum;
  fields[0].decimals = 3;
  exitCode = RunInputForm(GetMessageLine(kMsgSliceLevel), fields, 1) == 3 ? 3 : 2;
  if (exitCode == 2) level = fields[0].value;
}

// --- commands -----------------------------------------------------------------------------------------

namespace {

// Thickens the raster round(offset / X step) times.
void ThickenSliceRaster(float offset, float stepX) {
  const int32_t n = stepX > 0 ? RoundSliceValue(offset / stepX) : 0;
  for (int32_t i = 0; i < std::min(n, 10) && SliceRasterPasses.thicken != nullptr; ++i) SliceRasterPasses.thicken();
}

// Picks a cell of the current relief; the dialog starts one step above it.
bool PickSliceStart(const TReliefHeader& h, bool withOrigin, float& level) {
  int32_t value = 0, colour = 0;
  WaitForMouseRelease();
  if (!PickReliefCell(value, colour, withOrigin)) return false;
  level = float(double(value + 1) * h.zUnit + (withOrigin ? h.originZ : 0.0));
  return true;
}

}  // namespace

void CreateReliefLevelContour() {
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
      if (!withOrigin) level += h.originZ;
      if (SliceReliefToRaster(CurrentReliefName, kSliceRasterName, true, -level) == 1) {
        ThickenSliceRaster(offset, h.stepX);
        TraceSliceRasterToContours(h, 0, kFreeContourName, h.originX - h.stepX, h.originY - 2 * h.stepY);
        CreateEmptyFile(kSliceTraceSecond);
      }
      CreateEmptyFile(kSliceRasterName);
    }
  }
  DrawCurrentRelief();
  DrawPanelBackground();
}

void CreateReliefSlopeContour() {
  const uint8_t flagBefore = ReliefZeroFlag;
  SetReliefZeroFlag(1);
  RenameFileReplacing(CurrentReliefName, kSlopeReliefParkName);
  if (ConvertReliefToSlopeRelief(kSlopeReliefParkName, CurrentReliefName, 2)) {
    DrawCurrentRelief();
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    float level = 0, offset = h.stepX;
    if (PickSliceStart(h, true, level)) {
      TVectorRecord low{}, high{};
      GetCurrentReliefBox(low, high, true);
      uint8_t exitCode = 3;
      WaitForMouseRelease();
      const float zLow = low.z, zHigh = high.z;
      EditSliceLevelAndOffset(level, offset, h, std::max(zLow, zHigh), std::min(zLow, zHigh), exitCode);
      if (exitCode != 3 && SliceReliefToRaster(CurrentReliefName, kSliceRasterName, true, -level) == 1) {
        ThickenSliceRaster(offset, h.stepX);
        RunSliceTrace(SliceRasterPasses.edgeSearch, kSliceTraceSecond, h.stepX, h.stepY, h.originX - h.stepX,
                      h.originY - 2 * h.stepY);
        OptimizeVectorFileDefault(kSliceTraceSecond, h.stepX / 4);
        CopyOrAppendRecordFile(kSliceTraceSecond, kFreeContourName, kCopyNew, 0);
        CreateEmptyFile(kSliceTraceSecond);
      }
      CreateEmptyFile(kSliceRasterName);
    }
  }
  DrawPanelBackground();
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
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.result = 1;
  list.title = GetMessageLine(kMsgSliceTitle);
  list.captions[0] = GetMessageLine(kMsgLevelContour);
  list.captions[1] = GetMessageLine(kMsgSlopeContour);
  ShowPopupMenu(list);
  if (list.result == 1) CreateReliefLevelContour();
  else if (list.result == 2) CreateReliefSlopeContour();
}

// Closing of a drawn area of the relief; see relief_area_closing.h.
#include "relief/machining/relief_area_closing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_picking.h"
#include "view/redraw.h"

bool CompensateWithPlainTool(TCompensationMethod method, uint8_t direction, const std::string& inName,
                             const std::string& outName, float radius) {
  TToolShape tool;
  if (direction == kPlainToolFlat) tool.tip = radius;
  else tool.ball = radius;
  tool.outer = radius;
  QuietFileError = 0;
  CompensateReliefForTool(inName, outName, method, tool.tip, tool.angle, tool.ball, tool.outer);
  const TCompensationResult result = TakeCompensationResult();
  if (result == 0) return true;
  ShowCompensationError(result);
  ErrorCode = kCompensationFailedCode;
  return false;
}

namespace {

// A 16-bit relief read whole through the quiet loader; false for a float
// relief, a missing file or one beyond the limits.
bool LoadClosingRelief16(const std::string& name, TReliefGrid& g) {
  QuietFileError = 0;
  if (!LoadReliefFile16(name, g) || QuietFileError != 0 || IsFloatRelief(g.header)) return false;
  return g.rows16.size() == g.header.rows;
}

// The relief written whole through the whole-file save: a write that fails
// (a full disk) is told and leaves the old relief under its name.
bool SaveClosingRelief16(const TReliefGrid& g, const std::string& name) {
  TReliefHeader h = g.header;
  std::memset(h.rowTable, 0, sizeof h.rowTable);
  std::string bytes(reinterpret_cast<const char*>(&h), kReliefHeaderBytes);
  for (const auto& row : g.rows16) bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(int16_t));
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

}  // namespace

bool WriteReliefAreaBack(const std::string& reliefName, const std::string& areaName, const int32_t (&area)[4]) {
  TReliefGrid relief, cut;
  if (!LoadClosingRelief16(reliefName, relief) || !LoadClosingRelief16(areaName, cut)) return false;
  const TReliefHeader& h = relief.header;
  const TReliefHeader& a = cut.header;
  if (h.rows == 0 || h.cellsPerRow == 0) return false;
  const int32_t x0 = std::max<int32_t>(area[0], 0), y0 = std::max<int32_t>(area[1], 0);
  const int32_t x1 = std::min<int32_t>(area[2], h.cellsPerRow - 1), y1 = std::min<int32_t>(area[3], h.rows - 1);
  const int32_t columns = std::min<int32_t>(x1 - x0, a.cellsPerRow), rows = std::min<int32_t>(y1 - y0, a.rows);
  if (columns <= 0 || rows <= 0) return true;
  // The area's cells stand for origin Z' + unit' x v; back in the relief's
  // own cells, so the cut's lowering is undone.
  const double unit = h.zUnit;
  for (int32_t r = 0; r < rows; ++r) {
    int16_t* target = relief.rows16[size_t(y0 + r)].data() + x0;
    const int16_t* source = cut.rows16[size_t(r)].data();
    for (int32_t c = 0; c < columns; ++c) {
      if (target[c] == kNoHeightCell || source[c] == kNoHeightCell) continue;
      const double height = double(a.originZ) + double(a.zUnit) * source[c];
      const double cell = std::nearbyint((height - double(h.originZ)) / unit);
      target[c] = int16_t(std::clamp(cell, double(kNoHeightCell + 1), 32767.0));
    }
  }
  return SaveClosingRelief16(relief, reliefName);
}

bool RefreshReliefCellRange(const std::string& reliefName) {
  TReliefGrid g;
  if (!LoadClosingRelief16(reliefName, g)) return false;
  int16_t lowest = 32767, highest = -32767;
  for (const auto& row : g.rows16)
    for (const int16_t v : row) {
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  TReliefHeader h = g.header;
  h.lowestCell = lowest;
  h.highestCell = highest;
  QuietFileError = 0;
  WriteReliefFileHeader(reliefName, h);
  return QuietFileError == 0;
}

bool CloseReliefArea(const std::string& reliefName, const int32_t (&area)[4]) {
  ErrorCode = 0;
  QuietFileError = 0;
  // The area ends where the write-back ends: short of the relief's last
  // column and row, which the closing never changes.
  TReliefHeader h{};
  ReadReliefFileHeader(reliefName, h);
  QuietFileError = 0;
  const int32_t x1 = std::min<int32_t>(area[2], int32_t(h.cellsPerRow) - 1);
  const int32_t y1 = std::min<int32_t>(area[3], int32_t(h.rows) - 1);
  if (!CopyReliefSubArea(reliefName, kClosingAreaFile, area[0], area[1], x1, y1, false, false)) return false;
  if (!CompensateWithPlainTool(kCompensateFull, kPlainToolFlat, kClosingAreaFile, kClosingStepFile,
                               kClosingToolRadius))
    return false;
  TransformReliefFile(kClosingStepFile, kMirrorZ);
  if (!CompensateWithPlainTool(kCompensateFull, kPlainToolFlat, kClosingStepFile, kClosingAreaFile,
                               kClosingToolRadius))
    return false;
  TransformReliefFile(kClosingAreaFile, kMirrorZ);
  if (!WriteReliefAreaBack(reliefName, kClosingAreaFile, area)) return false;
  return RefreshReliefCellRange(reliefName);
}

void RunReliefAreaClosing() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // The write-back works on 16-bit cells only.
  if (FloatReliefMode || IsFloatReliefFile(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  int32_t area[4] = {0, 0, 0, 0};
  if (!PickReliefCellBox(area)) return;
  if (CopyFileInBlocksWithProgress(CurrentReliefName, kCurrentReliefBackupName)) return;
  const bool closed = CloseReliefArea(CurrentReliefName, area);
  // A failed compensation has shown its message: no redraw.
  if (!closed && ErrorCode == kCompensationFailedCode) return;
  RedrawFileView("", kReliefViewKind);
}

// The relief in the view: the box of the current relief and its marks.
#include "view/relief_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "view/view_transform.h"

namespace {
// Checks the header of the current relief file and turns it into a world box, then marks two
// corners of that box on the screen. LoadViewRelief fills a TViewRelief only from a header that
// passes its tests; GetCurrentReliefBox hands those numbers to ComputeReliefHeaderBox, and
// DrawReliefBoxMarks draws from the result. The file is read again at each request, so nothing is
// cached between calls.
constexpr int kReliefHeadBytes = 128;
constexpr int64_t kReliefViewLimit = int64_t(256) << 20;  // larger reliefs are not shown

struct TViewRelief {
  int32_t rows = 0, cells = 0;
  bool floatCells = false;
  double low = 0, high = 0;
  double xStep = 1, yStep = 1, xOrigin = 0, yOrigin = 0;
};

float HeaderFloat(const uint8_t* h, int offset) {
  float v;
  memcpy(&v, h + offset, 4);
  return v;
}

// Reads the header; false for a missing, short or damaged file.
bool LoadViewRelief(const std::string& name, TViewRelief& relief) {
  if (name.empty() || !plat::FileExists(name)) return false;
  plat::TPasFile f;
  plat::Assign(f, name);
  // The file mode is shared by later opens, so it is put back right after Reset, before the result
  // is tested. Mode 0 opens for reading only.
  const uint8_t mode = plat::gFileMode;
  plat::gFileMode = 0;
  plat::Reset(f, 1);
  plat::gFileMode = mode;
  if (plat::IoResult() != 0) return false;
  const int64_t size = plat::FileSize(f);
  uint8_t h[kReliefHeadBytes];
  uint32_t done = 0;
  bool ok = size >= kReliefHeadBytes;
  if (ok) plat::BlockRead(f, h, kReliefHeadBytes, &done);
  ok = ok && plat::IoResult() == 0 && done == kReliefHeadBytes;
  if (ok) {
    int16_t rows, cells, lowest, highest;
    memcpy(&rows, h + 2, 2);
    memcpy(&cells, h + 4, 2);
    memcpy(&lowest, h + 6, 2);
    memcpy(&highest, h + 8, 2);
    relief.rows = rows;
    relief.cells = cells;
    // Format byte 10 takes the height range from the floats at 34 and 38; other formats use the
    // 16-bit pair at 6 and 8.
    relief.floatCells = h[1] == 10;
    relief.low = relief.floatCells ? HeaderFloat(h, 34) : lowest;
    relief.high = relief.floatCells ? HeaderFloat(h, 38) : highest;
    relief.xStep = HeaderFloat(h, 10);
    relief.yStep = HeaderFloat(h, 14);
    relief.xOrigin = HeaderFloat(h, 22);
    relief.yOrigin = HeaderFloat(h, 26);
    // The product is taken in 64 bits. 1000 rows of 2000 two-byte cells need 4,000,000 bytes, so
    // the file must hold at least 4,000,128. Counts are signed 16-bit values, and zero or negative
    // ones are refused.
    const int64_t cellBytes = int64_t(rows) * cells * (relief.floatCells ? 4 : 2);
    ok = rows > 0 && cells > 0 && relief.xStep > 0 && relief.yStep > 0 && std::isfinite(relief.xStep) &&
         std::isfinite(relief.yStep) && std::isfinite(relief.xOrigin) && std::isfinite(relief.yOrigin) &&
         std::isfinite(relief.low) && std::isfinite(relief.high) && cellBytes <= kReliefViewLimit &&
         size >= kReliefHeadBytes + cellBytes;
  }
  plat::Close(f);
  plat::IoResult();
  return ok;
}

}  // namespace

void GetCurrentReliefBox(TExtentsPair& extent, bool) {
  // The box starts inverted, minimum above maximum, so a caller can tell "no relief" by comparing
  // the corners.
  extent.minCorner = TPointRecord{kRecMinCorner, 100000.0f, 100000.0f};
  extent.maxCorner = TPointRecord{kRecMaxCorner, -100000.0f, -100000.0f};
  TViewRelief relief;
  if (!LoadViewRelief(kCurrentReliefName, relief)) return;
  // The box of the relief file format: the last cell lies at origin +
  // (count - 1) x step.
  TReliefHeader h{};
  h.rows = uint16_t(relief.rows);
  h.cellsPerRow = uint16_t(relief.cells);
  h.stepX = float(relief.xStep);
  h.stepY = float(relief.yStep);
  h.originX = float(relief.xOrigin);
  h.originY = float(relief.yOrigin);
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, false);
  extent.minCorner.x = low.x;
  extent.minCorner.y = low.y;
  extent.maxCorner.x = high.x;
  extent.maxCorner.y = high.y;
}

void DrawReliefBoxMarks() {
  TExtentsPair box;
  GetCurrentReliefBox(box, false);
  // Leaves on the inverted box, which would otherwise be converted to meaningless screen
  // positions.
  if (!(box.maxCorner.x > box.minCorner.x)) return;
  SetDrawColorAndMode(plat::kRopCopy, 12);
  int32_t x, y;
  WorldToScreenLong(box.minCorner.x, box.minCorner.y, x, y);
  // The 3 pixels are added after the conversion to screen units, so the marks keep their size at
  // any zoom.
  DrawFrameRect(x - 3, y - 3, x + 3, y + 3);
  WorldToScreenLong(box.maxCorner.x, box.maxCorner.y, x, y);
  DrawFrameRect(x - 3, y - 3, x + 3, y + 3);
}

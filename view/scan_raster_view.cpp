// The raster work file in the view.
#include "view/scan_raster_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "view/cursor_tracking.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace {
// Paints a one-bit raster file in the graphic window at whole-number zooms, and looks after its
// settings and its temporary renaming. The show functions choose a factor, let SetRasterZoom
// derive the view scale from it and the pixel size, set the world window from that scale, and then
// have DrawRasterWindow read the rows from disk. World y grows upward while file rows run
// downward, so a height above the base is subtracted from the raster height to find a row. The
// preview works apart from this, on rows handed over in memory, with its own factor.
constexpr const char* kScanRasterName = "Scan0.TMP";
}  // namespace

// While this is 0 the pixel size is 0 too, and the show functions draw no raster.
int32_t ScanRasterResolution = 0;

void LoadScanSettings() {
  uint8_t block8[31] = {};
  GetParamBlock(8, block8, sizeof block8);
  std::memcpy(&ScanRasterWidth, block8, 4);
  std::memcpy(&ScanRasterHeight, block8 + 4, 4);
  std::memcpy(&ScanRasterResolution, block8 + 8, 4);
}

float GetScanPixelSize() {
  if (ScanRasterResolution <= 0) return 0;
  // At 300 dots per inch, 25.4 / 300 x 16384 is about 1387.2, giving 1387 / 16384 = 0.084656 mm.
  // Such a multiple fits a float exactly, so extents and scales start from the same value.
  return float(std::nearbyint(25.4 / ScanRasterResolution * 16384) / 16384);
}

bool HasScanRaster() {
  return GetFileByteSize(kScanRasterName) > 3 && ScanRasterWidth > 4 && ScanRasterHeight > 4;
}

void RasterExtentRecord(TExtentsPair& extent) {
  ResetPointExtents(extent);
  const double p = GetScanPixelSize();
  if (!HasScanRaster() || p <= 0) return;
  extent.minCorner = TPointRecord{kRecLinePoint, 0.0f, 0.0f};
  extent.maxCorner = TPointRecord{kRecLinePoint, float(ScanRasterWidth * p), float(ScanRasterHeight * p)};
}

void StoreScanSize() {
  uint8_t block8[31] = {};
  // The block is read first so that the bytes after the two sizes, among them the resolution at 8,
  // go back unchanged.
  GetParamBlock(8, block8, sizeof block8);
  std::memcpy(block8, &ScanRasterWidth, 4);
  std::memcpy(block8 + 4, &ScanRasterHeight, 4);
  PutParamBlock(8, block8, sizeof block8);
}

// --- the picture kept aside ------------------------------------------------------------------------

TScanRasterAside KeepScanRasterAside() {
  TScanRasterAside aside;
  // The size is noted even when no file is renamed, because PutScanRasterBack restores both
  // numbers on either path.
  aside.width = ScanRasterWidth;
  aside.height = ScanRasterHeight;
  if (plat::FileSizeBytes(kScanRasterName) > 0 &&
      plat::ReplaceFileByName(kScanRasterName, kScanKeptAsideName, false) == 0)
    aside.kept = true;
  return aside;
}

void PutScanRasterBack(const TScanRasterAside& aside) {
  if (aside.kept) {
    // One step: the picture replaces the scratch raster; should that fail,
    // it stays aside and the next start puts it back.
    (void)plat::ReplaceFileByName(kScanKeptAsideName, kScanRasterName, false);
  } else {
    CreateEmptyFile(kScanRasterName);
  }
  ScanRasterWidth = aside.width;
  ScanRasterHeight = aside.height;
}

bool RecoverScanRasterKeptAside() {
  if (!plat::FileExists(kScanKeptAsideName)) return false;
  // Only the file is moved; ScanRasterWidth and ScanRasterHeight are not touched here.
  return plat::ReplaceFileByName(kScanKeptAsideName, kScanRasterName, false) == 0;
}

// --- the raster in the graphic window ---------------------------------------------------------

int32_t RasterZoomFactor = 1;
uint8_t RasterShrink = 0;

namespace {

// The limit gives the strongest shrink: trunc(1 / 0.0071425) + 1 = 141.
constexpr double kSmallestZoom = 0.0071425;
constexpr uint8_t kInkEntry = 18;    // palette entry of a set bit
constexpr uint8_t kPaperEntry = 25;  // of a clear bit
// The most bytes of one raster row: 100000 pixels.
constexpr int64_t kMaxRowBytes = 12500;

// Set by SetUpRasterPreview and read for each row by DrawRasterRowScaled, so the set-up must come
// before the first row of a picture. The factor stays 1 when not shrinking.
struct TRasterPreview {
  int32_t factor = 1;
  bool shrink = false;
  int32_t startRow = 0;  // screen row of raster row 0
} Preview;

// Row block of 8-bit pixels drawn at the window's left edge on screen row y.
void DrawRasterScreenRow(int y, const std::vector<uint8_t>& bits, int32_t count) {
  if (y <= DrawingArea.y1 || y > DrawingArea.y2) return;
  const int32_t width = std::min<int32_t>(count * 8, DrawingArea.x2 - DrawingArea.x1 + 1);
  if (width <= 0) return;
  TDibBlock block;
  block.width = uint16_t(width);
  block.height = 1;
  block.pixels.resize(size_t(width));
  // The leftmost pixel is the highest bit: pixel 10 lies in byte 1, shifted down by 5.
  for (int32_t x = 0; x < width; ++x)
    block.pixels[size_t(x)] = (bits[size_t(x >> 3)] >> (7 - (x & 7))) & 1 ? kInkEntry : kPaperEntry;
  DrawPaletteDibBlock(DrawingArea.x1, y, block);
}

bool OpenRaster(plat::TPasFile& f) {
  plat::Assign(f, kScanRasterName);
  const uint8_t mode = plat::gFileMode;
  plat::gFileMode = 0;
  plat::Reset(f, 1);
  plat::gFileMode = mode;
  return plat::IoResult() == 0;
}

bool ReadRasterRow(plat::TPasFile& f, int64_t r, int64_t rowBytes, std::vector<uint8_t>& row) {
  uint32_t done = 0;
  // The file was opened with record size 1, so the position counts bytes. A short read returns
  // false and ends the drawing loop.
  plat::Seek(f, r * rowBytes);
  if (plat::IoResult() != 0) return false;
  plat::BlockRead(f, row.data(), uint32_t(rowBytes), &done);
  return plat::IoResult() == 0 && done == uint32_t(rowBytes);
}

}  // namespace

void SetRasterZoom(double f) {
  double scale;
  if (f >= 1) {
    int32_t n = std::min<int32_t>(RoundNearest(f), 8);
    if (n == 7) n = 6;
    RasterZoomFactor = n;
    RasterShrink = 0;
    scale = n;
  } else {
    // Written as a negation so that a NaN also ends up at the smallest zoom.
    if (!(f >= kSmallestZoom)) f = kSmallestZoom;
    // The factor is rounded up past 1 / f, so the picture never exceeds the requested size: 0.3
    // gives trunc(3.33) + 1 = 4, a scale of 0.25. Even 0.5 gives 3.
    RasterZoomFactor = int32_t(std::trunc(1 / f)) + 1;
    RasterShrink = 1;
    scale = 1.0 / RasterZoomFactor;
  }
  const double p = GetScanPixelSize();
  if (p > 0) ViewScaleX = ViewScaleY = float(scale / p);
}

void ShowRasterZoomInfo(int32_t n, bool shrink) {
  DrawCoordinateBox(false);
  SetPenAndTextRgb(GetColorRef(274));
  DrawScreenText(CoordinateBoxX() + 8, StatusRowTop() + 4, (shrink ? "1/" : "") + std::to_string(n));
}

void DrawRasterWindow(int32_t a, int32_t r, int32_t n, bool shrink) {
  if (ScanRasterWidth <= 0 || ScanRasterHeight <= 0 || n < 1) return;
  const int64_t rowBytes = ScanRasterWidth / 8;
  if (rowBytes <= 0 || rowBytes > kMaxRowBytes || a < 0 || a >= rowBytes) return;
  plat::TPasFile f;
  if (!OpenRaster(f)) return;
  const int top = DrawingArea.y1, bottom = DrawingArea.y2;
  const int d = bottom - top + 1;
  // Raster rows covered by the window: with 600 lines and n = 4, 2400 when shrinking and 150 when
  // magnifying. Row r itself is excluded; r - 1 is the last one drawn.
  const int64_t rowsShown = shrink ? int64_t(n) * d : d / n;
  int64_t e = int64_t(r) - rowsShown;
  int y;
  if (e < 0) {
    // Too few rows to fill the window: the start moves down so the picture still ends at the
    // bottom. Shrinking by 4 with r = 2000 and 600 lines, e is -400 and drawing starts 100 lines
    // below the top.
    y = shrink ? int(top + (-e) / n) : int(top + n * (-e));
    e = 0;
  } else {
    y = shrink ? bottom - d + 2 - 2 : bottom - n * (d / n);
  }
  const int width = DrawingArea.x2 - DrawingArea.x1;
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  std::vector<uint8_t> screen;
  const int32_t limit = std::min<int64_t>(ScanRasterHeight, r);
  if (!shrink || n < 2) {
    // Counts source bytes, with one extra for a partly visible byte, but never beyond the end of
    // the row.
    const int64_t count = std::min<int64_t>(width / n / 8 + 1, rowBytes - a);
    for (int64_t k = e; k < limit && y <= bottom; ++k) {
      if (!ReadRasterRow(f, k, rowBytes, row)) break;
      screen.assign(size_t(count * n), 0);
      for (int64_t x = 0; x < count * 8; ++x) {
        if (!((row[size_t(a + (x >> 3))] >> (7 - (x & 7))) & 1)) continue;
        for (int j = 0; j < n; ++j) {
          // Pixel x covers screen bits x * n to x * n + n - 1: pixel 3 at n = 4 fills bits 12 to
          // 15.
          const int64_t bit = x * n + j;
          screen[size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
        }
      }
      for (int j = 0; j < n && y <= bottom; ++j, ++y) DrawRasterScreenRow(y, screen, int32_t(count * n));
    }
  } else {
    const int64_t count = std::min<int64_t>(width / 8 + 1, (rowBytes - a) * 8 / n / 8 + 1);
    // Shrinking samples one row in n and one pixel in n without averaging, so ink between the
    // samples does not show.
    for (int64_t k = e; k < limit && y <= bottom; k += n, ++y) {
      if (!ReadRasterRow(f, k, rowBytes, row)) break;
      screen.assign(size_t(count), 0);
      for (int64_t j = 0; j < count; ++j)
        for (int i = 0; i < 8; ++i) {
          const int64_t bit = int64_t(a) * 8 + int64_t(n) * (8 * j + i);
          // The extra byte in count can reach past the row; its remaining bits stay 0 and show as
          // paper.
          if (bit >= rowBytes * 8) break;
          if ((row[size_t(bit >> 3)] >> (7 - (bit & 7))) & 1) screen[size_t(j)] |= uint8_t(0x80 >> i);
        }
      DrawRasterScreenRow(y, screen, int32_t(count));
    }
  }
  plat::Close(f);
  plat::IoResult();
}

void ShowScanRaster() {
  if (!HasScanRaster() || GetScanPixelSize() <= 0) {
    ClearGraphicWindow();
    return;
  }
  const TLayoutRect& g = DrawingArea;
  // The area's edges are inclusive, hence the + 1. A raster of 2480 x 3508 in 800 x 600 pixels
  // gives min(0.171, 0.323), and SetRasterZoom shrinks it by 6.
  const double f = std::min({double(g.y2 - g.y1 + 1) / ScanRasterHeight, double(g.x2 - g.x1 + 1) / ScanRasterWidth, 4.0});
  SetRasterZoom(f);
  WorldXMin = 0;
  WorldYMin = 0;
  // Must follow SetRasterZoom, which sets the scale used here.
  WorldXMax = float((g.x2 - g.x1) / ViewScaleX);
  WorldYMax = float((g.y2 - g.y1) / ViewScaleY);
  ClearGraphicWindow();
  ShowRasterZoomInfo(RasterZoomFactor, RasterShrink);
  DrawRasterWindow(0, ScanRasterHeight, RasterZoomFactor, RasterShrink);
}

void ShowRasterArea(const TExtentsPair& extent) {
  const double p = GetScanPixelSize();
  if (!HasScanRaster() || p <= 0) return;
  double x1 = extent.minCorner.x, y1 = extent.minCorner.y, x2 = extent.maxCorner.x, y2 = extent.maxCorner.y;
  // Keeps the start at least 10 pixels inside the right and top edges, so an extent beyond them
  // still shows the raster's border.
  x1 = std::min(x1, (ScanRasterWidth - 10) * p);
  y1 = std::min(y1, (ScanRasterHeight - 10) * p);
  if (x1 < 0) {
    if (x2 < 0) return;
    // The extent is shifted, not cut, and keeps its width: -5 to 20 becomes 0 to 25.
    x2 -= x1, x1 = 0;
  }
  if (y1 < 0) {
    if (y2 < 0) return;
    y2 -= y1, y1 = 0;
  }
  if (!(x2 > x1) || !(y2 > y1)) return;
  const TLayoutRect& g = DrawingArea;
  const double W = g.x2 - g.x1, H = g.y2 - g.y1;
  SetRasterZoom(std::min(p * (H + 1) / (y2 - y1), p * (W + 1) / (x2 - x1)));
  // DrawRasterWindow can only start at a whole byte, so x snaps to 8 pixels and y to one: pixel 21
  // becomes 24, byte 3. The world window takes the snapped corner, which keeps drawing coordinates
  // aligned with the picture.
  const double xMin = RoundNearest(x1 / p / 8) * p * 8, yMin = RoundNearest(y1 / p) * p;
  WorldXMin = float(xMin);
  WorldYMin = float(yMin);
  WorldXMax = float(xMin + W / ViewScaleX);
  WorldYMax = float(yMin + H / ViewScaleY);
  ClearGraphicWindow();
  ShowRasterZoomInfo(RasterZoomFactor, RasterShrink);
  DrawRasterWindow(RoundNearest(xMin / p) / 8, ScanRasterHeight - RoundNearest(yMin / p), RasterZoomFactor,
                   RasterShrink);
}

// Feeding the world window back keeps the shrink factor, because ShowRasterArea divides W + 1
// pixels by an extent of W. At 1/4 and W = 999 the request is 0.25025, and trunc(3.996) + 1 is 4
// again; exactly 0.25 would give 5.
void RedrawRasterArea() {
  TExtentsPair e;
  e.minCorner = TPointRecord{kRecLinePoint, WorldXMin, WorldYMin};
  e.maxCorner = TPointRecord{kRecLinePoint, WorldXMax, WorldYMax};
  ShowRasterArea(e);
}

// --- the progressive preview --------------------------------------------------------------------

void SetUpRasterPreview(int32_t widthBits, int32_t height, bool placeAtBottom) {
  const int visibleRows = std::max(1, DrawingArea.y2 - DrawingArea.y1);
  const int visibleBytes = std::max(1, (DrawingArea.x2 - DrawingArea.x1) / 8);
  const int32_t bytes = (widthBits + 7) / 8;
  // With 599 visible rows, a height of 3508 gives 5, raised to 6 so that all rows fit. The width
  // then asks for its own rounded-up factor, and the larger one wins.
  int32_t factor = height / visibleRows;
  if (factor != 0) ++factor;
  factor = std::max(factor, (bytes + visibleBytes - 1) / visibleBytes);
  Preview.shrink = factor >= 2;
  Preview.factor = Preview.shrink ? factor : 1;
  Preview.startRow = placeAtBottom ? int32_t(DrawingArea.y2 - height / Preview.factor) : 0;
}

void DrawRasterRowScaled(const uint8_t* row, int32_t r, int32_t bytes) {
  const int n = Preview.factor;
  const int top = DrawingArea.y1 + std::max(0, Preview.startRow);
  std::vector<uint8_t> screen;
  if (Preview.shrink) {
    if (r % n != 0) return;
    const int32_t out = std::max(1, bytes / n + 1);
    screen.assign(size_t(out), 0);
    for (int32_t j = 0; j < out; ++j)
      for (int i = 0; i < 8; ++i) {
        const int64_t bit = int64_t(n) * (8 * j + i);
        if (bit >= int64_t(bytes) * 8) break;
        if ((row[bit >> 3] >> (7 - (bit & 7))) & 1) screen[size_t(j)] |= uint8_t(0x80 >> i);
      }
    // Passes only whole bytes of sampled pixels, so the padding at the end of the buffer is not
    // painted: 310 bytes at n = 6 give 413 samples and 51 bytes.
    DrawRasterScreenRow(top + r / n, screen, std::max(0, (bytes * 8) / n - 1) / 8);
    return;
  }
  screen.assign(row, row + bytes);
  DrawRasterScreenRow(top + r, screen, bytes);
}

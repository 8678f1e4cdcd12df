// The vector-to-raster canvas. Sections: layout and creation; plotting and
// lines; polygons, pen and rectangles; drawing a file.
#include "view/raster_canvas.h"

#include <algorithm>
#include <cmath>

#include "model/vector_records.h"
#include "model/vector_store.h"

// At this default of 1 GiB the tighter limit is kCanvasMaxBytes, just under 16 MiB.
int64_t CanvasMemoryBudget = int64_t(1) << 30;

namespace {

// World coordinates far off the canvas are held here, so that pixel
// arithmetic never overflows; such points only ever clip.
constexpr double kCanvasFar = 1 << 24;

// Derives the sizes from extent and pixel size. An extent of 100 by 100 mm at 0.5 mm gives 203
// columns, raised to 208 (26 bytes a row), and 203 rows. Blocks hold whole rows, here up to 1890
// of them, so no row is split between two blocks.
void LayOutRasterCanvas(TRasterCanvas& c) {
  c.width = int32_t(std::trunc((c.xMax - c.xMin) / c.pixelWidth)) + 3;
  c.height = int32_t(std::trunc((c.yMax - c.yMin) / c.pixelHeight)) + 3;
  c.rowLength = (c.width + 7) / 8;
  c.width = c.rowLength * 8;
  c.totalBytes = int64_t(c.rowLength) * c.height;
  c.rowsPerBlock = c.rowLength > 0 ? kCanvasBlockBytes / c.rowLength : 0;
  if (c.rowsPerBlock <= 0) {
    // A row longer than a block leaves no rows per block; the count above the limit makes
    // CanvasTooLarge reject the layout, and the return avoids a division by zero.
    c.blockCount = kCanvasMaxBlocks + 1;
    c.blockSize = c.rowLength;
    return;
  }
  c.blockCount = (c.height + c.rowsPerBlock - 1) / c.rowsPerBlock;
  c.blockSize = c.blockCount <= 1 ? c.height * c.rowLength : c.rowsPerBlock * c.rowLength;
}

bool CanvasTooLarge(const TRasterCanvas& c) {
  const int64_t bytes = int64_t(c.blockCount) * c.blockSize;
  return bytes > CanvasMemoryBudget || bytes > kCanvasMaxBytes || c.blockCount > kCanvasMaxBlocks;
}

// NaN fails these comparisons too. The bound of 1e9 pixels a side keeps the conversions to int32_t
// in LayOutRasterCanvas in range.
bool CanvasExtentUsable(const TRasterCanvas& c) {
  const double w = double(c.xMax) - c.xMin, h = double(c.yMax) - c.yMin;
  return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && c.pixelWidth > 0 && c.pixelHeight > 0 &&
         std::isfinite(c.pixelWidth) && std::isfinite(c.pixelHeight) && w / c.pixelWidth < 1e9 &&
         h / c.pixelHeight < 1e9;
}

// The one place that sets pixels, and the clip that lets callers pass positions off the canvas.
// Column 10 is bit 0x20 of byte 1 in its row.
inline void PlotAt(TRasterCanvas& c, int64_t column, int64_t row) {
  if (column < 0 || row < 0 || column >= c.width || row >= c.height) return;
  const int64_t at = row * c.rowLength + column / 8;
  const uint8_t bit = uint8_t(0x80 >> (column % 8));
  if (c.blockCount <= 1) {
    // One block holds every row: no division per pixel.
    if (c.blocks.empty() || size_t(at) >= c.blocks[0].size()) return;
    c.blocks[0][size_t(at)] |= bit;
    return;
  }
  const int64_t block = at / c.blockSize;
  if (block >= int64_t(c.blocks.size())) return;
  c.blocks[size_t(block)][size_t(at - block * c.blockSize)] |= bit;
}

// The thick pen adds the pixels to the right, below and diagonally between, so each point becomes
// a 2 by 2 square.
void PlotCanvasPixel(TRasterCanvas& c, int64_t column, int64_t row) {
  PlotAt(c, column, row);
  if (!c.thickPen) return;
  PlotAt(c, column, row + 1);
  PlotAt(c, column + 1, row + 1);
  PlotAt(c, column + 1, row);
}

int32_t CanvasColumnOf(const TRasterCanvas& c, double x) {
  return int32_t(std::lround(std::clamp((x - c.xMin) * c.inversePixelWidth, -kCanvasFar, kCanvasFar)));
}
int32_t CanvasRowOf(const TRasterCanvas& c, double y) {
  // World y grows upwards and rows grow downwards. With a height of 203 for 200 pixels of extent,
  // yMin falls on row 201 and yMax on row 1, which leaves a spare row at either end for rounding.
  return c.height - int32_t(std::lround(std::clamp((y - c.yMin) * c.inversePixelHeight, -kCanvasFar, kCanvasFar))) - 2;
}

// Bits: 1 left, 2 right, 4 below, 8 above. A point on the border counts as inside.
int GetCanvasOutcode(const TRasterCanvas& c, double x, double y) {
  int code = 0;
  if (x < c.xMin) code |= 1;
  else if (x > c.xMax) code |= 2;
  if (y < c.yMin) code |= 4;
  else if (y > c.yMax) code |= 8;
  return code;
}

// Clips the segment to the extent; false when nothing is left. startMoved:
// the start point was outside.
bool ClipCanvasSegment(const TRasterCanvas& c, double& x1, double& y1, double& x2, double& y2, bool& startMoved) {
  startMoved = false;
  // Each pass moves one end onto one border line. The limit ends the loop should rounding keep an
  // end outside; the segment is then treated as gone.
  for (int guard = 0; guard < 8; ++guard) {
    const int a = GetCanvasOutcode(c, x1, y1), b = GetCanvasOutcode(c, x2, y2);
    if ((a | b) == 0) return true;
    // Both ends lie beyond the same border, so no part can cross the extent.
    if ((a & b) != 0) return false;
    // The start is clipped first. The other end lacks the bit handled below, as shared bits have
    // returned already, so the two ends differ in that coordinate and the divisor is not zero.
    const int out = a != 0 ? a : b;
    double x = 0, y = 0;
    if (out & 8) {
      x = x1 + (x2 - x1) * (c.yMax - y1) / (y2 - y1);
      y = c.yMax;
    } else if (out & 4) {
      x = x1 + (x2 - x1) * (c.yMin - y1) / (y2 - y1);
      y = c.yMin;
    } else if (out & 2) {
      y = y1 + (y2 - y1) * (c.xMax - x1) / (x2 - x1);
      x = c.xMax;
    } else {
      y = y1 + (y2 - y1) * (c.xMin - x1) / (x2 - x1);
      x = c.xMin;
    }
    if (out == a) {
      x1 = x;
      y1 = y;
      startMoved = true;
    } else {
      x2 = x;
      y2 = y;
    }
  }
  return false;
}

// Draws one row between the crossings of the outline with the height scan. Crossings are paired in
// edge order, not sorted by column, which suits a convex outline with its two crossings. For the
// square (2,2), (6,2), (6,6), (2,6) at scan 3.1 the first is 6 and the second 2, so the line
// starts at 7 and plots 6 down to 2.
void FillCanvasScanRow(TRasterCanvas& c, int32_t n, const int32_t (*p)[2], int32_t r, double scan) {
  int found = 0;
  int32_t first = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double x1 = p[i][0], y1 = p[i][1], x2 = p[i + 1][0], y2 = p[i + 1][1];
    if (y1 == y2) continue;
    const double t = (scan - y1) / (y2 - y1);
    // scan lies a tenth off the whole rows on which the corners sit, so a corner is not counted
    // for both of its edges.
    if (!(t > 0 && t < 1)) continue;
    const int32_t x = int32_t(x1 + std::lround(t * (x2 - x1)));
    if (found % 2 == 0) {
      first = x;
    } else {
      // From just outside the first crossing, so that both crossings are drawn.
      SetCanvasPosition(c, x >= first ? first - 1 : first + 1, r);
      c.row = r;
      CanvasLineToPixel(c, x, r);
    }
    ++found;
  }
}

void DrawCanvasPenDot(TRasterCanvas& c, int32_t r) {
  if (r < 1) return;
  // At radius 1 a plain 3 by 3 block takes the place of a polygon.
  if (r == 1) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) PlotCanvasPixel(c, int64_t(c.penColumn) + dx, int64_t(c.penRow) + dy);
    return;
  }
  r = std::min(r, 1000);
  // Larger dots get more corners: 8 at radius 2, 12 at radius 3 and 24 from there on.
  const int step = r == 2 ? 45 : r == 3 ? 30 : 15;
  std::vector<int32_t> pts;
  for (int a = 0; a < 359; a += step) {
    const double rad = a * M_PI / 180;
    pts.push_back(c.penColumn + int32_t(std::lround(std::cos(rad) * r)));
    pts.push_back(c.penRow + int32_t(std::lround(std::sin(rad) * r)));
  }
  // The first corner is repeated because the fill only looks at edges between neighbouring points
  // of the list.
  pts.push_back(pts[0]);
  pts.push_back(pts[1]);
  FillCanvasPolygon(c, int32_t(pts.size() / 2), reinterpret_cast<const int32_t(*)[2]>(pts.data()));
}

// Draws from the pen pixel to (x, y), with the width running from the previous radius to the new
// one, and ends with a round dot that also covers the joint to the next segment.
void DrawCanvasPenSegment(TRasterCanvas& c, float radius, double x, double y) {
  c.previousRadius = c.currentRadius;
  // The cap keeps the rounded value within int32_t.
  c.currentRadius = int32_t(std::lround(std::min<double>(radius * c.inversePixelWidth, 1e6)));
  const int32_t x1 = CanvasColumnOf(c, x), y1 = CanvasRowOf(c, y);
  const int32_t x0 = c.penColumn, y0 = c.penRow;
  if (c.previousRadius < 1 && c.currentRadius < 1) {
    // The thin line runs from the line cursor, which the pen does not otherwise keep up to date.
    c.column = x0;
    c.row = y0;
    CanvasLineToPixel(c, x1, y1);
  } else {
    const double len = std::hypot(double(x1) - x0, double(y1) - y0);
    if (len == 0) return;
    const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    const double r0 = c.previousRadius, r1 = c.currentRadius;
    // The corners lie one radius to either side, at right angles to the direction. From (10,20) to
    // (30,20) with radii 2 and 4 they are (10,22), (30,24), (30,16) and (10,18).
    const int32_t quad[5][2] = {
        {x0 - int32_t(std::lround(r0 * uy)), y0 + int32_t(std::lround(r0 * ux))},
        {x1 - int32_t(std::lround(r1 * uy)), y1 + int32_t(std::lround(ux * r1))},
        {x1 + int32_t(std::lround(r1 * uy)), y1 - int32_t(std::lround(ux * r1))},
        {x0 + int32_t(std::lround(r0 * uy)), y0 - int32_t(std::lround(r0 * ux))},
        {x0 - int32_t(std::lround(r0 * uy)), y0 + int32_t(std::lround(r0 * ux))},
    };
    FillCanvasPolygon(c, 5, quad);
  }
  // The dot is centred on the pen pixel, so the pen has to move before it is drawn.
  c.penColumn = x1;
  c.penRow = y1;
  DrawCanvasPenDot(c, c.currentRadius);
}

}  // namespace

// --- layout and creation ---------------------------------------------------------------------

void CreateRasterCanvas(TRasterCanvas& c) {
  // The old blocks go first, so a refused canvas holds none and plotting on it does nothing.
  c.blocks.clear();
  c.blocksAllocated = 0;
  if (!CanvasExtentUsable(c)) {
    c.status = kCanvasEmptyExtent;
    return;
  }
  c.status = kCanvasReady;
  LayOutRasterCanvas(c);
  if (c.sizingMode == 1) {
    for (int guard = 0; guard < 64 && CanvasTooLarge(c); ++guard) {
      const double bytes = double(c.blockCount) * c.blockSize;
      // The factor is the worst overshoot of the three limits. It goes to both pixel sides, so
      // twice the allowed bytes doubles each side and leaves about a quarter. The minimum of 1.01
      // keeps each pass coarsening, and the loop stops after 64 passes at the latest.
      double factor = std::max({bytes / double(CanvasMemoryBudget), bytes / double(kCanvasMaxBytes),
                                double(c.blockCount) / (kCanvasMaxBlocks + 1)});
      factor = std::max(factor, 1.01);
      c.pixelWidth = float(c.pixelWidth * factor);
      c.pixelHeight = float(c.pixelHeight * factor);
      LayOutRasterCanvas(c);
    }
  }
  if (CanvasTooLarge(c)) {
    c.status = kCanvasTooLarge;
    return;
  }
  for (int32_t b = 0; b < c.blockCount; ++b) {
    // Reached when a single block takes exactly the whole budget, which CanvasTooLarge still lets
    // through.
    if (int64_t(c.blockSize) >= CanvasMemoryBudget) {
      c.status = kCanvasNoMemory;
      break;
    }
    c.blocks.emplace_back(size_t(c.blockSize), uint8_t(0));
    ++c.blocksAllocated;
  }
  // Computed only now, since sizing mode 1 may have changed the pixel size.
  c.inversePixelWidth = 1 / c.pixelWidth;
  c.inversePixelHeight = 1 / c.pixelHeight;
  c.worldX = c.worldY = 0;
  c.column = c.row = 0;
  c.penRadius = 0;
  c.previousRadius = c.currentRadius = 0;
  c.penColumn = c.penRow = 0;
  c.thickPen = false;
  c.penStarted = false;
  c.pendingMove = true;
}

// The status stays as it was; PlotAt and CanvasPixel check for missing blocks themselves.
void FreeRasterCanvas(TRasterCanvas& c) {
  c.blocks.clear();
  c.blocks.shrink_to_fit();
  c.blocksAllocated = 0;
}

int CanvasPixel(const TRasterCanvas& c, int32_t column, int32_t row) {
  if (column < 0 || row < 0 || column >= c.width || row >= c.height || c.blocks.empty()) return 0;
  const int64_t at = int64_t(row) * c.rowLength + column / 8;
  // A single block is sized to hold all rows, so both values mean the bytes per block. With 26
  // bytes a row and blocks of 49140, row 1890 starts at byte 0 of block 1.
  const int64_t size = c.blockCount > 1 ? c.blockSize : c.totalBytes;
  const int64_t block = at / size;
  if (block >= int64_t(c.blocks.size())) return 0;
  return (c.blocks[size_t(block)][size_t(at - block * size)] >> (7 - column % 8)) & 1;
}

// --- plotting and lines ------------------------------------------------------------------------

void SetCanvasPosition(TRasterCanvas& c, int32_t column, int32_t row) {
  c.column = std::clamp(column, 0, std::max(c.width - 1, 0));
  c.row = row;
  c.pendingMove = false;
}

// Plots each pixel after the start up to the target, so joined lines do not plot their joint twice
// and a line of no length plots nothing.
void CanvasLineToPixel(TRasterCanvas& c, int32_t column, int32_t row) {
  column = std::clamp(column, 0, std::max(c.width - 1, 0));
  const int64_t dx = int64_t(column) - c.column, dy = int64_t(row) - c.row;
  if (dx == 0 && dy == 0) return;
  int64_t x = c.column, y = c.row;
  c.column = column;
  c.row = row;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const bool xMajor = ay < ax;
  const int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  // The slope in 65536ths of a pixel. acc starts at one half, so the minor step comes at the
  // midpoint: from (0,0) to (4,2) inc is 32768 and the pixels are (1,1), (2,1), (3,2) and (4,2).
  const int64_t inc = minor * 65536 / major;
  int64_t acc = 32768;
  for (int64_t i = 0; i < major; ++i) {
    if (xMajor) {
      x += sx;
      acc += inc;
      if (acc > 65535) {
        acc &= 0xFFFF;
        y += sy;
      }
    } else {
      acc += inc;
      if (acc > 65535) {
        acc &= 0xFFFF;
        x += sx;
      }
      y += sy;
    }
    PlotCanvasPixel(c, x, y);
  }
}

// Plots nothing; the next CanvasLineTo turns the point into a pixel after clipping.
void CanvasMoveTo(TRasterCanvas& c, float x, float y) {
  c.worldX = x;
  c.worldY = y;
  c.pendingMove = true;
}

void CanvasLineTo(TRasterCanvas& c, float y, float x) {
  double x1 = c.worldX, y1 = c.worldY, x2 = x, y2 = y;
  // The unclipped end is stored before any return, so the next segment starts from the true point.
  // After a value that is not finite, the segment that follows is dropped as well.
  c.worldX = x;
  c.worldY = y;
  bool startMoved = false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (!ClipCanvasSegment(c, x1, y1, x2, y2, startMoved)) {
    c.pendingMove = true;
    return;
  }
  // The line enters the extent at a new place, so the cursor has to be set there; otherwise it
  // goes on from the last pixel.
  if (startMoved) c.pendingMove = true;
  if (c.pendingMove) {
    c.column = std::clamp(CanvasColumnOf(c, x1), 0, std::max(c.width - 1, 0));
    c.row = CanvasRowOf(c, y1);
    c.pendingMove = false;
  }
  CanvasLineToPixel(c, CanvasColumnOf(c, x2), CanvasRowOf(c, y2));
}

// --- polygons, pen and rectangles ---------------------------------------------------------------

void FillCanvasPolygon(TRasterCanvas& c, int32_t n, const int32_t (*p)[2]) {
  if (n < 2 || c.height < 2) return;
  int32_t low = p[0][1], high = p[0][1];
  for (int32_t i = 1; i < n; ++i) {
    low = std::min(low, p[i][1]);
    high = std::max(high, p[i][1]);
  }
  // An outline wholly above or below shrinks to one row that its edges do not cross, so nothing is
  // drawn.
  low = std::clamp(low, 0, c.height - 2);
  high = std::clamp(high, 0, c.height - 2);
  if (high < low) return;
  // The scan rows move the line cursor, so it is put back afterwards.
  const int32_t keptColumn = c.column, keptRow = c.row;
  // Rows are scanned just below their line, but the last one just above it, where there are still
  // edges to cross: rows 2 to 6 are scanned at 2.1, 3.1, 4.1, 5.1 and 5.9.
  for (int32_t r = low; r <= high; ++r) FillCanvasScanRow(c, n, p, r, r == high ? r - 0.1 : r + 0.1);
  c.column = keptColumn;
  c.row = keptRow;
}

void CanvasPenMoveTo(TRasterCanvas& c, float x, float y, float radius) {
  c.worldX = x;
  c.worldY = y;
  c.penRadius = radius;
  c.pendingMove = true;
  c.penStarted = false;
}

void CanvasPenLineTo(TRasterCanvas& c, float radius, float y, float x) {
  // A bad point is skipped and the pen stays, so the next segment runs from the last good one.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return;
  // The first segment after a move places the pen and draws the starting dot; a move without a
  // line leaves no mark.
  if (!c.penStarted) {
    c.penColumn = CanvasColumnOf(c, c.worldX);
    c.penRow = CanvasRowOf(c, c.worldY);
    c.currentRadius = int32_t(std::lround(std::min<double>(c.penRadius * c.inversePixelWidth, 1e6)));
    DrawCanvasPenDot(c, c.currentRadius);
    c.penStarted = true;
  }
  DrawCanvasPenSegment(c, radius, x, y);
  c.worldX = x;
  c.worldY = y;
}

void ClearCanvasRectangle(TRasterCanvas& c, int32_t firstColumn, int32_t firstRow, int32_t lastRow,
                          int32_t endColumn) {
  firstColumn = std::max(firstColumn, 0);
  endColumn = std::min(endColumn, c.width);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, c.height - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r)
    for (int32_t x = firstColumn; x < endColumn; ++x) {
      const int64_t at = int64_t(r) * c.rowLength + x / 8;
      const int64_t size = c.blockCount > 1 ? c.blockSize : c.totalBytes;
      const int64_t block = at / size;
      if (block >= int64_t(c.blocks.size())) continue;
      // Clears the single bit of the pixel: for column 10 the mask is 0xDF on byte 1 of the row.
      c.blocks[size_t(block)][size_t(at - block * size)] &= uint8_t(~(0x80 >> (x % 8)));
    }
}

// --- drawing a file ------------------------------------------------------------------------------

void DrawVectorFileOnCanvas(TRasterCanvas& c, const std::string& name, bool /*progress*/, float radius) {
  if (c.status != kCanvasReady) return;
  // A pen that rounds to radius 0 would be no wider than a thin line, so thin lines with the 2 by
  // 2 pen replace it: at 0.5 mm a pixel, radius 0.2 gives 0.4 and goes this way, while 0.3 gives
  // 0.6 and keeps the round pen.
  if (radius > 0 && std::lround(radius * c.inversePixelWidth) == 0) {
    c.thickPen = true;
    radius = 0;
  }
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  for (const TVectorRecord& r : records) {
    // Types 10 and 12 draw to their point and 11 starts a new contour; other records are passed
    // over.
    const bool line = r.type == 10 || r.type == 12;
    if (radius > 0) {
      if (line) CanvasPenLineTo(c, radius, r.y, r.x);
      else if (r.type == 11) CanvasPenMoveTo(c, r.x, r.y, radius);
    } else {
      if (line) CanvasLineTo(c, r.y, r.x);
      else if (r.type == 11) CanvasMoveTo(c, r.x, r.y);
    }
  }
  // Reset so that later lines on this canvas are thin again.
  c.thickPen = false;
}

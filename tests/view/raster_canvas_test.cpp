// The vector-to-raster canvas: lines, pens, fills, clears, sizing.
#include "view/raster_canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace raster_canvas_test {

// Draws on small in-memory canvases and reads the pixels back one by one. The canvas builder fills
// in extent, pixel size and sizing mode before creation, which reads them and leaves its outcome
// in the status. The pixel collector returns (column, row) pairs as a set, so results compare
// regardless of drawing order.
TRasterCanvas Canvas(float w, float h, float pixel = 1, uint8_t sizing = 3) {
  TRasterCanvas c;
  c.xMax = w;
  c.yMax = h;
  c.pixelWidth = c.pixelHeight = pixel;
  c.sizingMode = sizing;
  CreateRasterCanvas(c);
  return c;
}

std::set<std::pair<int, int>> SetPixels(const TRasterCanvas& c) {
  std::set<std::pair<int, int>> out;
  for (int r = 0; r < c.height; ++r)
    for (int x = 0; x < c.width; ++x)
      if (CanvasPixel(c, x, r)) out.insert({x, r});
  return out;
}

// The start pixel is not plotted. The row rises by half a pixel per column and halves round up:
// 0.5, 1, 1.5, 2 give rows 1, 1, 2, 2.
TEST(RasterCanvas, LineOnPixelsStepsTheAccumulator) {
  TRasterCanvas c = Canvas(20, 20);
  ASSERT_EQ(c.status, kCanvasReady);
  SetCanvasPosition(c, 0, 0);
  CanvasLineToPixel(c, 4, 2);
  EXPECT_EQ(SetPixels(c), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST(RasterCanvas, VerticalLinePlotsEveryRow) {
  TRasterCanvas c = Canvas(20, 20);
  SetCanvasPosition(c, 5, 2);
  CanvasLineToPixel(c, 5, 12);
  std::set<std::pair<int, int>> want;
  for (int r = 3; r <= 12; ++r) want.insert({5, r});
  EXPECT_EQ(SetPixels(c), want);
}

TEST(RasterCanvas, EmptyExtentGivesStatusOne) {
  for (auto [w, h] : {std::pair{0.0f, 5.0f}, {5.0f, 0.0f}, {-1.0f, 5.0f}}) {
    TRasterCanvas c = Canvas(w, h);
    EXPECT_EQ(c.status, kCanvasEmptyExtent);
    EXPECT_EQ(c.blocksAllocated, 0);
  }
}

TEST(RasterCanvas, ClearingColumns8To16ClearsTheSecondByte) {
  TRasterCanvas c = Canvas(30, 6);
  for (int r = 0; r < c.height; ++r) {
    SetCanvasPosition(c, 0, r);
    c.row = r;
    // A horizontal line from column 0 plots 1 .. width-1; plot column 0 too.
    CanvasLineToPixel(c, c.width - 1, r);
    // Going back from column 1 plots just the end pixel, column 0, which the first line left out
    // as its start.
    SetCanvasPosition(c, 1, r);
    CanvasLineToPixel(c, 0, r);
  }
  // The last argument is exclusive: columns 8 to 15 are cleared, column 16 stays set.
  ClearCanvasRectangle(c, 8, 0, c.height - 1, 16);
  for (int r = 0; r < c.height; ++r)
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(CanvasPixel(c, x, r), x >= 8 && x < 16 ? 0 : 1) << x << " " << r;
}

TEST(RasterCanvas, PenRadiusRoundingToZeroDraws2x2Dots) {
  TRasterCanvas c = Canvas(20, 20);
  TRasterCanvas thin = Canvas(20, 20);
  // A file-less check: the thick pen as DrawVectorFileOnCanvas sets it.
  c.thickPen = true;
  CanvasMoveTo(c, 2, 10);
  CanvasLineTo(c, 10, 6);
  CanvasMoveTo(thin, 2, 10);
  CanvasLineTo(thin, 10, 6);
  // The thin line gives the path; each of its pixels must grow one column right and one row down.
  for (const auto& [x, r] : SetPixels(thin)) {
    EXPECT_TRUE(CanvasPixel(c, x, r));
    EXPECT_TRUE(CanvasPixel(c, x + 1, r));
    EXPECT_TRUE(CanvasPixel(c, x, r + 1));
    EXPECT_TRUE(CanvasPixel(c, x + 1, r + 1));
  }
  EXPECT_GT(SetPixels(c).size(), SetPixels(thin).size());
}

TEST(RasterCanvas, SizingModeOneCoarsensModeThreeRefuses) {
  const int64_t kept = CanvasMemoryBudget;
  // At one bit per pixel the 2000 x 2000 canvas needs about 500000 bytes, five times this budget.
  CanvasMemoryBudget = 100000;
  TRasterCanvas refused = Canvas(2000, 2000, 1, 3);
  EXPECT_EQ(refused.status, kCanvasTooLarge);
  TRasterCanvas coarse = Canvas(2000, 2000, 1, 1);
  EXPECT_EQ(coarse.status, kCanvasReady);
  EXPECT_GT(coarse.pixelWidth, 1.0f);
  EXPECT_LE(int64_t(coarse.blockCount) * coarse.blockSize, CanvasMemoryBudget);
  CanvasMemoryBudget = kept;
}

// Pen paths and positions beyond the canvas are clipped, never written past it.
TEST(RasterCanvas, PenAndRowsBeyondTheCanvasAreClipped) {
  TRasterCanvas c = Canvas(10, 10);
  CanvasPenMoveTo(c, -50, -50, 3);
  CanvasPenLineTo(c, 3, 500, 500);
  SetCanvasPosition(c, 3, 100000);
  CanvasLineToPixel(c, 3, -100000);
  for (const auto& [x, r] : SetPixels(c)) {
    EXPECT_LT(x, c.width);
    EXPECT_LT(r, c.height);
  }
  // Both paths cross the canvas, so clipping must keep the part inside instead of dropping the
  // whole line.
  EXPECT_FALSE(SetPixels(c).empty());
}

TEST(RasterCanvas, FilledPolygonCoversItsInside) {
  TRasterCanvas c = Canvas(30, 30);
  // The first corner is repeated as the fifth point to close the outline.
  const int32_t square[5][2] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
  FillCanvasPolygon(c, 5, square);
  // Only columns and rows 6 to 14 are checked, which leaves open whether the outline itself is
  // filled.
  for (int r = 6; r < 15; ++r)
    for (int x = 6; x < 15; ++x) EXPECT_TRUE(CanvasPixel(c, x, r)) << x << " " << r;
  EXPECT_FALSE(CanvasPixel(c, 20, 10));
}

}  // namespace raster_canvas_test

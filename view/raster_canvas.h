// An in-memory 1-bit canvas on which vector files are drawn, with thin lines
// or with a round pen, pixel polygons filled and rectangles cleared: the
// font code's rasteriser. Row 0 is the top row; within a row the most
// significant bit of a byte is the leftmost pixel; a set bit is drawn.
// World to pixel: column = round((x - xMin) / pixelWidth), row = height -
// round((y - yMin) / pixelHeight) - 2. Every plotted pixel lies on the
// canvas: thin lines are clipped to the extent, pen paths and rows given by
// the caller to the canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kCanvasMaxBlocks = 499;
constexpr int64_t kCanvasMaxBytes = 0xFFFFFF;
constexpr int32_t kCanvasBlockBytes = 49152;

enum TCanvasStatus : int16_t { kCanvasReady = 0, kCanvasEmptyExtent = 1, kCanvasTooLarge = 2, kCanvasNoMemory = 3 };

struct TRasterCanvas {
  // Set by the caller.
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float pixelWidth = 1, pixelHeight = 1;  // mm per pixel; sizing mode 1 may coarsen them
  uint8_t sizingMode = 3;                 // 1 coarsen until it fits, 3 refuse when too large
  // Laid out by CreateRasterCanvas.
  float inversePixelWidth = 0, inversePixelHeight = 0;
  int32_t width = 0, rowLength = 0, height = 0;
  int32_t rowsPerBlock = 0, blockSize = 0, blockCount = 0, blocksAllocated = 0;
  int64_t totalBytes = 0;
  std::vector<std::vector<uint8_t>> blocks;
  int16_t status = kCanvasEmptyExtent;
  // Cursors and pen.
  float worldX = 0, worldY = 0;
  int32_t column = 0, row = 0;
  bool pendingMove = true;
  bool thickPen = false;
  float penRadius = 0;
  int32_t previousRadius = 0, currentRadius = 0;
  int32_t penColumn = 0, penRow = 0;
  bool penStarted = false;
};

// The memory budget of a canvas (the machine's memory less 65536 bytes);
// tests may lower it.
extern int64_t CanvasMemoryBudget;

void CreateRasterCanvas(TRasterCanvas& c);
void FreeRasterCanvas(TRasterCanvas& c);
// Pixel (column, row) of the canvas; 0 outside it.
int CanvasPixel(const TRasterCanvas& c, int32_t column, int32_t row);

void SetCanvasPosition(TRasterCanvas& c, int32_t column, int32_t row);
void CanvasMoveTo(TRasterCanvas& c, float x, float y);
void CanvasLineTo(TRasterCanvas& c, float y, float x);
void CanvasLineToPixel(TRasterCanvas& c, int32_t column, int32_t row);
void CanvasPenMoveTo(TRasterCanvas& c, float x, float y, float radius);
void CanvasPenLineTo(TRasterCanvas& c, float radius, float y, float x);
// A closed convex polygon of n pixel points (the last repeats the first).
void FillCanvasPolygon(TRasterCanvas& c, int32_t n, const int32_t (*points)[2]);
// Clears columns first..end-1 in rows firstRow..lastRow.
void ClearCanvasRectangle(TRasterCanvas& c, int32_t firstColumn, int32_t firstRow, int32_t lastRow,
                          int32_t endColumn);
// Draws the file's records: with a radius the pen, without thin lines.
void DrawVectorFileOnCanvas(TRasterCanvas& c, const std::string& name, bool progress, float radius);

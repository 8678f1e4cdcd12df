// Relief pictures in the graphic window: the painters of the current relief
// by display mode (byte 6 of parameter block 58: 0 and 1 height colours, 2
// slope, 3 shaded, other values no picture), the level cut, the relief
// behind a drawing, the overlay vectors, the shadow, cell markers, world
// rectangles to cell ranges and the sanity check of the current relief.
//
// Every painter reads the relief file row by row (top row first, row r at
// byte 128 + r x cells x 2) for the screen lines that show it: screen line
// y shows file row rows - 1 - round((world y - origin Y) / step Y); lines
// above the relief are skipped, the first line below it ends the picture.
// Cells are coloured through the height-to-colour table of the palette
// (view/relief_palette.h); cells without height (below the lowest cell
// value) get kNoHeightColour. A line is at most kMaxPictureLine pixels.
//
// The float painter draws a float relief file the same way (used when the
// fixed float relief mode is on).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/window_draw.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

constexpr int kMaxPictureLine = 3198;
constexpr int kColumnMapEntries = 3200;
constexpr uint8_t kNoHeightColour = 7;
constexpr uint16_t kMaxShade = 22627;  // round(sqrt(2) x 16000)

// --- state ------------------------------------------------------------------------------------
extern uint8_t ReliefOverlayFlag;
extern uint8_t ReliefOverlay2Flag;

// The two overlay switches (parked drawing, selection) turned off for a
// view of the relief alone, and put back afterwards.
struct TReliefOverlayState {
  uint8_t first = 0, second = 0;
};
TReliefOverlayState ClearReliefOverlays();
void RestoreReliefOverlays(const TReliefOverlayState& s);

struct TVisibleReliefWindow {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

// The visible part of the relief in the view (rows from origin Y upwards).
// False when there is nothing to draw.
bool ComputeVisibleReliefWindow(const TReliefHeader& h, TVisibleReliefWindow& w, int32_t& visibleColumns,
                                int32_t& width, int32_t& startX);
// File row of a screen line (may be negative or beyond the rows).
int32_t ScreenLineToFileRow(const TReliefHeader& h, int y);

// --- column maps (entries 0..width + 1; after that up to 3199: n - 1) --------------------------
void BuildViewColumnMap(int32_t width, int32_t n, int32_t startX, float dx, float ox, std::vector<uint16_t>& map);
void BuildRelativeColumnMap(int32_t width, int32_t n, std::vector<uint16_t>& map, float dx);
void BuildStretchedColumnMap(int32_t width, int32_t n, std::vector<uint16_t>& map, double ratio);

// The rows of a relief shown while they are read: one palette line per shown
// row from the drawing area's top left corner, `scale` screen lines per
// relief row, the heights above `lowest` in the relief colours. Nothing is
// shown when the line has no width.
struct TReliefRowPreview {
  double scale = 0;
  int32_t drawn = 0;
  float colourStep = 0;
  int32_t lowest = 0;
  std::vector<uint16_t> map;
  TDibBlock line;
  // A line of width pixels (at most kMaxPictureLine) for rows of cells
  // cells with heights low..high.
  void Lay(int32_t cells, int width, int32_t low, int32_t high);
  // Row rowsRead of the relief (0 first), shown when its screen line is due.
  void Row(const int16_t* cells, int32_t rowsRead);
};

// --- painters -----------------------------------------------------------------------------------
uint8_t ReliefDisplayMode();
void DrawCurrentRelief();
void DrawReliefHeightPicture();
void DrawReliefSlopePicture();
void DrawShadedReliefPicture(const std::string& name);
void DrawReliefGridPicture(const TReliefGrid& g);
void DrawReliefRowsAsPixels(const TReliefGrid& g, int x1, int y1, int x2, int y2);
// Cells become shade values 0..22627 for the light point (x, y, z in mm);
// rows in file order. Esc sets ErrorCode 1 and leaves the rest at 0.
void ShadeReliefByLightPoint(TReliefGrid& g, float lx, float ly, float lz);
void DrawReliefLevelCut(float z);
void DrawReliefBackground(const std::string& name);
void DrawBackgroundReliefPicture(const std::string& name);
bool IsShadedReliefBackground();
void DrawReliefOverlayVectors();
void DrawReliefShadow();
void DrawReliefCellFrame(const TReliefHeader& h, int column, int row, int left, int top, int right, int bottom);
void FillReliefCellBox(const TReliefHeader& h, int column, int row, int colour, int left, int top, int right,
                       int bottom);
// Results: first column, first row, last column, last row (file rows).
void ReliefAreaToCells(const std::string& name, const TVectorRecord& a, const TVectorRecord& b, int32_t (&out)[4]);
void CurrentReliefAreaToCells(const TVectorRecord& a, const TVectorRecord& b, int32_t (&out)[4]);

// --- float painter ------------------------------------------------------------------------------
struct TFloatPictureView {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  float scaleX = 1, scaleY = 1;
  int32_t rampLength = 0;
  int32_t colourBase = 0;
  int32_t pixelWidth = 0;  // written by the painter
};
int32_t FloatCellIndexInView(int32_t count, float vmax, float vmin, float step, float origin, float edge);
// Window: first column, first row, last column, last row.
void ComputeFloatReliefWindow(const TReliefHeader& h, TFloatPictureView& view, int32_t (&window)[4],
                              int32_t& screenLeft, int32_t& visibleColumns);
// Entries 0..w + 1 (the map is sized from w, not fixed).
void BuildFloatColumnMap(int32_t w, int32_t n, std::vector<uint16_t>& map, double pixelsPerCell);
uint8_t FloatHeightColour(float height, float lowest, float heightsPerColour, int32_t colourBase);
void DrawFloatReliefFilePicture(const std::string& name, TFloatPictureView& view);
void DrawFloatWorkReliefPicture(TFloatPictureView& view);

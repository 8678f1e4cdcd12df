// Three-dimensional views of the current relief and its level-line picture.
//
// The relief is turned about its vertical axis by a rotation angle a and
// tipped towards the viewer by a tilt angle t. In the view frame a cell of
// column c in file row r lies at x = c x dx, y = (m - r) x dy with the
// height z = cell x Z unit (Z origin not added); (x, y) is turned by a
// about the centre (cx, cy) of the relief's box and the view point is
// (x', y' cos t + z sin t). Views draw into a raster of palette indices the
// size of the graphic window less a 2-pixel border, back rows first, so the
// rows nearer the viewer overwrite them; the raster reaches the window row
// by row at the end. Kinds (block 5 bytes 123-124): 1 hidden-line grid,
// 2 row lines, 3 points, 4 filled surface.
//
// Cells without height (below the lowest cell value) take one fixed colour;
// every other height colour index is clamped into the colour table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/relief_header.h"

// The raster index the views start from and the line and level-mark indices.
constexpr uint8_t kViewRasterFill = 240;
constexpr uint8_t kViewLineIndex = 0;
constexpr uint8_t kLevelMarkIndex = 42;
constexpr int kLevelCount = 50;
// Lines and quads are kept about this many pixels long on screen.
constexpr double kViewStepPixels = 6.0;

// Kinds of block 5 (ReliefViewKind).
constexpr int16_t kViewKindGrid = 1;
constexpr int16_t kViewKindRowLines = 2;
constexpr int16_t kViewKindPoints = 3;
constexpr int16_t kViewKindSurface = 4;
// The value ViewKind holds after a 3D view.
constexpr uint8_t k3dViewDoneKind = 2;

// --- raster ----------------------------------------------------------------------------------------
struct TViewRaster {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row by row, top row first
  // The pen of the line views.
  int32_t penX = 0, penY = 0;
};
// W = clip right - clip left - 4, H = clip bottom - clip top - 4 (at least 0).
void AllocateViewRaster(TViewRaster& r, uint8_t fill);
void SetRasterPixel(TViewRaster& r, int32_t x, int32_t y, uint8_t index);
void SetRasterPenPosition(TViewRaster& r, int32_t x, int32_t y);
// A line from the pen to (x, y), stepping along the longer axis and rounding
// the other; the pen moves there.
void DrawRasterLineTo(TViewRaster& r, int32_t x, int32_t y, uint8_t index);
// Row y of the raster at (clip left + 2, clip top + 2 + y); frees the raster.
void DrawAndFreeViewRaster(TViewRaster& r);

// --- projection ------------------------------------------------------------------------------
// (x, y) turned by a (radians) about (cx, cy).
void RotatePointAbout(double& x, double& y, double cx, double cy, double a);
struct TTiltFrame {
  double cx = 0, cy = 0;       // centre of the relief's box in the view frame
  double rotation = 0;         // radians
  double cosT = 1, sinT = 0;
};
// View point of (x, y, z) in the frame.
void ProjectViewPoint(const TTiltFrame& f, double x, double y, double z, double& px, double& py);
// Raster pixel of a view point with the current view transform.
void ViewPointToRaster(const TViewRaster& r, double px, double py, double& rx, double& ry);
// The centre of the relief's box (less the X and Y origin) for the header.
void ReliefViewCentre(const TReliefHeader& h, double& cx, double& cy);
// The row step factor of the tilt: round(cos t x 10) 2, 3 -> 0.7; 4, 5 ->
// 0.8; 6, 7 -> 0.9; 8, 9 -> 0.95; 10 -> 1.0; any other 0.6.
double GetTiltRowFactor(double cosT);
// The extent of the turned and tilted relief, widened to the window's
// proportions (window width wp, height hp).
TExtentsPair ComputeTiltedViewExtent(const TReliefHeader& h, const TTiltFrame& f, int wp, int hp);
// Fits the view transform to ComputeTiltedViewExtent over the graphic window.
void FitTiltedReliefView(const TReliefHeader& h, const TTiltFrame& f);
// Rows (file order) that can show in the current (zoomed) view.
void ComputeTiltedViewRows(const TReliefHeader& h, const TTiltFrame& f, int32_t& first, int32_t& last);
// Height colour of a cell from the height-to-colour table: cells below the
// lowest value take kNoHeightColour, others are clamped into the table.
uint8_t ViewHeightColour(const std::vector<uint8_t>& table, int32_t cell, int32_t lowest);

// --- views -------------------------------------------------------------------------------------
// Block 5's kind, rotation and tilt; the view rotation panel when ViewKind is
// not 2 or wholeView is set (which it then sets). status 3: cancelled
// (angles 0, block unchanged); else block 5 written, angles in radians.
void GetReliefViewSettings(uint8_t& wholeView, double& rotation, double& tilt, int16_t& kind, uint8_t& status);
// Rectangle by mouse and view fitted to it: status 2 given, 3 cancelled.
void AskViewRectangle(uint8_t& status);
// Commands 1747 (whole view) and 1748 (dragged part).
void RunReliefViewCommand(uint8_t wholeView);
// Mode 1 row lines, 2 points, 3 hidden-line grid.
void DrawTiltedReliefView(int mode, uint8_t wholeView, double rotation, double tilt);
void DrawReliefSurfaceView(uint8_t wholeView, double rotation, double tilt);
// The 50-level line picture of the current relief (command 1746).
void DrawReliefLevelLines();

// --- pictures from a row source (the tests draw them without a file) -------------------------
// Reads file row r into the vector (cellsPerRow cells); false on a short read.
using TReliefRowSource = std::function<bool(int32_t r, std::vector<int16_t>& cells)>;
// A row source over rows in memory (file order).
TReliefRowSource RowsInMemory(const std::vector<std::vector<int16_t>>& rows);
// The views with the frame and the drawable rows, into r; the current view
// transform places the points. False when Esc ended them.
bool RenderTiltedRows(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows, const TTiltFrame& f,
                      int mode, int32_t first, int32_t last);
bool RenderSurfaceRows(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows, const TTiltFrame& f,
                       int32_t first, int32_t last);
// The level-line marks into r; nothing without rows, columns or range.
void RenderLevelLines(TViewRaster& r, const TReliefHeader& h, const TReliefRowSource& rows);
// Level of a cell: round((cell - lowest) x 50 / (highest - lowest)).
int32_t LevelOfCell(int32_t cell, int32_t lowest, int32_t highest);

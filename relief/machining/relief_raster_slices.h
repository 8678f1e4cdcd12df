// Relief milling by raster slices: the compensated relief cut at Z levels
// from the top down, each cut a 1-bit raster of the cells that reach the
// level, the raster thickened once and traced into closed contours, the
// contours written at the level's depth and appended to a path file with
// depth passes from the level above.
//
// Depths are positive downwards. The caller's box holds z0 (the top, taken
// as at most 0) and z1 (the deepest depth). With the relief Z-zero flag a
// depth c is the height -c; without it c lies below the relief's top.
//
// The relief is held in memory for the whole run: up to kMostSliceLevels
// levels are cut from it without reading its file again.
//
// Machine safety: every path point of a level lies outside the cells that
// reach above its depth. The traced outline lies half a cell (and the
// thickening one more cell) outside them; a flank-offset pass is kept only
// where it stays outside the material above its own depth, else the pass
// runs on the level's contour itself.
//
// Generators:
//   MillReliefBySlices       'J' clearing by offsets, 'N' hatching,
//                            'S' the contours only
//   MillReliefLayerOutlines  the outline of every level
// Failures come back in the global error code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

// At most this many levels are cut.
constexpr int32_t kMostSliceLevels = 1000;
// Flank angles below this (degrees) give no flank offset.
constexpr double kLeastFlankAngle = 1.0;
// A flank offset of this or less appends a level's contours without passes.
constexpr double kLeastFlankOffset = 0.01;
// Depth passes between two levels: the difference / 5, at least this deep.
constexpr int32_t kLevelPassCount = 5;
constexpr double kLeastLevelPass = 0.05;
// The frames of the clearing: this far outside and inside the relief box.
constexpr float kSliceFrameMargin = 0.02f;
// The drawing colour of the level paths.
constexpr int16_t kSliceColour = 13;
// The status text of a level ("Schicht").
constexpr int16_t kMsgSliceLevel = 851;
// A raster the tracer refuses (too large) ends the run with this code.
constexpr int32_t kSliceTraceRefused = 60;
// Hatching error e is reported as e + this.
constexpr int32_t kSliceHatchErrorBase = 20;

// --- level arithmetic -----------------------------------------------------------------------
struct TSliceLevelPlan {
  int32_t count = 0;  // levels to cut; 0: nothing to do
  double z0 = 0, z1 = 0;
  double dz = 0;         // level step
  double allowance = 0;  // kept above the bottom (clearing only)
};
struct TSliceLevel {
  double previous = 0;  // depth of the level above (the passes start there)
  double level = 0;     // depth the paths are written at
  double cut = 0;       // depth the relief is sliced at
  bool last = false;
};
// The clearing's plan: n = min(levels, 1000), dz = (z1 - z0 - allowance) / n.
TSliceLevelPlan PlanClearingLevels(double z0, double z1, int32_t levels, double allowance);
// The outlines' plan: as above without allowance.
TSliceLevelPlan PlanOutlineLevels(double z0, double z1, int32_t levels);
// Level i (1-based) of the clearing: cut at level + allowance, the last
// level at z1 - allowance cut half-way to the bottom, but never deeper than
// one Z unit above it (cut at the bottom, every cell would reach the level
// and the last level would clear nothing without an allowance).
TSliceLevel ClearingLevel(const TSliceLevelPlan& plan, int32_t i, double zUnit = 0);
// Level i of the outlines: cut at the level, the last half-way to the
// bottom but never deeper than one Z unit above it.
TSliceLevel OutlineLevel(const TSliceLevelPlan& plan, int32_t i, double zUnit);
// dz / tan(angle); 0 for angles below kLeastFlankAngle or no number.
double SliceFlankOffset(double dz, double angleDegrees);
// The lateral allowance added to the tip radius: a up to 0.2, beyond that
// 0.2 + (a - 0.2) x 0.25.
double LateralAllowance(double allowance);

// The reduction tolerance of a raster resolution choice (1..6, others as
// 6): step-over / divisor; choice 1 no reduction (0).
double RasterResolutionTolerance(int32_t choice, double stepOver, bool outlines);
// Slice by slice: n = Trunc(H / d), plus 1 when n x d < H; d = H / n.
int32_t SliceCountForDepth(double height, double depth);
double SliceDepthForCount(double height, int32_t count);
// Laser slices: the hatch angles (degrees) of 1..6 directions; the spacing
// of a laser width with an overlap in percent; the slice depths d, 2d ...
// N d (order 0) or N d ... d (order 1), N = Trunc(height / d), at most
// kMostSliceLevels.
std::vector<double> LaserHatchAngles(int32_t count);
double LaserSpacing(double width, double overlapPercent);
// The laser width whose spacing with the overlap is the spacing given.
double LaserWidthOfSpacing(double spacing, double overlapPercent);
std::vector<double> LaserSliceDepths(double height, double distance, int16_t order);

// --- slicing and tracing ---------------------------------------------------------------------
// The slice of a 16-bit relief in memory (rows top first): rows of
// rowBytes = ceil((cells + 2) / 8) bytes, one empty row and column of
// margin all round; pixel c + 1 of raster row r + 1 is set when cell c of
// row r is at or above the level. Level in cells: absolute: round((-d -
// Z origin) / Z unit), else highest - round(d / Z unit); held within the
// header's cell range. False for a grid without 16-bit rows.
struct TSliceRaster {
  int32_t width = 0, height = 0;  // pixels; width a multiple of 8
  std::vector<uint8_t> bits;
  int64_t setPixels = 0;
};
bool SliceReliefGrid(const TReliefGrid& g, double depth, bool absolute, TSliceRaster& raster);
int16_t SliceLevelCell(const TReliefHeader& h, double depth, bool absolute);
// Thickened once and traced (outline of the ink) into closed contours in
// world millimetres; records are appended. False when the tracing stopped
// (Esc) or the raster was refused, or no tracer is set.
bool TraceSliceRaster(const TReliefHeader& h, const TSliceRaster& raster, std::vector<TVectorRecord>& contours);
// The raster subsystem's thickening and edge trace, which sit above the
// relief: set at start (InstallReliefHooks, app/hook_setup.h).
using TSliceRasterTracer = bool (*)(const TReliefHeader& h, const TSliceRaster& raster,
                                    std::vector<TVectorRecord>& contours);
extern TSliceRasterTracer SliceRasterTracer;

// --- path records ---------------------------------------------------------------------------
// x into x0..x1, y into y0..y1 for the types 10, 11 and 12.
void ClampPathToBox(std::vector<TVectorRecord>& records, double x0, double y0, double x1, double y1);
void ClampPathFileToBox(const std::string& name, double x0, double y0, double x1, double y1);
// The stretches of the path's pieces within the box (a move before each
// re-entry), appended to out.
void ClipPathToBox(const std::vector<TVectorRecord>& path, std::vector<TVectorRecord>& out, double x0, double y0,
                   double x1, double y1);
// Each contour: a start at z 0, a 3D point at its start at the depth, then
// its points at the depth; other records are left out.
void WriteContoursAtDepth(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target, double depth);
void WriteContoursAtDepth(const std::string& source, const std::string& target, bool rewrite, int16_t colour,
                          double depth);
// Closed contours (as TraceSliceRaster makes them, ink on the right) moved
// sideways away from the ink by d: each vertex along its bisector.
std::vector<TVectorRecord> OffsetContoursOutward(const std::vector<TVectorRecord>& contours, double d);
// Whether the relief keeps every point of the path at or below the depth, the
// path sampled over the relief a quarter cell apart along either axis (a
// cell counts with its neighbours). Outside the relief there is no material.
bool PathClearsReliefAtDepth(const TReliefGrid& g, bool absolute, const std::vector<TVectorRecord>& path,
                             double depth);
// The path (3D points after contour starts) without the stretches that
// would touch the relief above their depth: a segment that does is left
// out and the path goes on from its end with a new start (a move at z 0).
std::vector<TVectorRecord> DropStretchesIntoRelief(const TReliefGrid& g, bool absolute,
                                                   const std::vector<TVectorRecord>& path);
// Appends contours (a level's, written at depth) to the path records as
// passes from previous to depth: steps of the difference / 5, at least
// 0.05; the pass at depth e offset outward by flank x (depth - e) / (depth
// - previous), held within the box, where that offset clears the relief
// (g may be null: no offset). With a flank offset of 0.01 or less the
// contours go once.
struct TPathBox {
  double x0 = -1e30, y0 = -1e30, x1 = 1e30, y1 = 1e30;
};
void AppendContoursWithDepthPasses(const std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path,
                                   double flank, double depth, double previous, const TReliefGrid* g,
                                   bool absolute, const TPathBox& box = TPathBox{});

// A 16-bit relief whole in memory, with cell sizes and an origin paths can
// be made of; false (nothing to cut) otherwise. Leaves QuietFileError 0.
bool LoadSlicingRelief(const std::string& name, TReliefGrid& g);
// The relief in memory widened by a border of border mm on every side,
// c = Round(border / X step) cells (at least 1), that repeats the edge
// cells, its origin moved out by c cells: what WidenRelief16File writes
// with 'J'. Material at the relief's edge then runs on past it, so a
// traced slice outline closes outside the relief and not on its edge
// cells. False (the grid unchanged) for a grid without 16-bit rows or one
// that would grow beyond the relief limits.
bool WidenSliceReliefByEdgeCells(TReliefGrid& g, double border);

// --- the generators ---------------------------------------------------------------------------
struct TSliceMillingRun {
  std::string reliefName;  // the compensated relief
  std::string pathName;    // receives the paths (appended)
  char mode = 'S';         // 'J' offsets, 'N' hatching, 'S' contours only
  bool withContours = false;
  double allowance = 0;
  double hatchAngle = 0;  // degrees
  double distance = 1;    // hatch line distance, offset step
  double flankAngle = 90;
  bool absolute = false;  // the relief Z-zero flag
  int32_t levels = 1;
  TVectorRecord low{}, high{};  // the box: x0, y0, z0 and x1, y1, z1
};
// The steps of a clearing level (through work files "VekAR2.TMP",
// "VekAR4.TMP", "VekAR10.TMP" to "VekAR12.TMP"):
// ThinSliceContours: the level's contours thinned by the optimiser (points
//   within X step / 4 of the line through their neighbours go; the traced
//   outline runs a cell and a half off the material, so it stays clear);
// OrderSlicePattern: the clearing paths nearest-first from the first path
//   (backward: from the last), a path whose start lies within twice the
//   distance of the last end joined to it (the contours are the ordering's
//   obstacles for longer joins);
// RoundSliceCorners: the paths' corners rounded with five points and
//   distance / 2 (a corner at a path's start stays sharp); a rounded
//   corner that would touch the material is left out afterwards with every
//   other stretch that does (DropStretchesIntoRelief).
// Each leaves its records as they were when a work file fails.
void ThinSliceContours(std::vector<TVectorRecord>& contours, double stepX);
void OrderSlicePattern(std::vector<TVectorRecord>& pattern, const std::vector<TVectorRecord>& contours,
                       bool backward, double distance);
void RoundSliceCorners(std::vector<TVectorRecord>& pattern, double distance);
// The levels of the run appended to the path file: per level the contours
// (thinned but in mode 'S'), the clearing ordered nearest-first (modes 'J'
// and 'N'), the corners rounded, the depth passes. Returns the levels cut.
int32_t MillReliefBySlices(const TSliceMillingRun& run);
int32_t MillReliefLayerOutlines(const TSliceMillingRun& run);

// --- crop rectangle ----------------------------------------------------------------------------
struct TCellRect {
  int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
  bool Empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
};
// The cells above the header's lowest cell value; inverted (first > last)
// when there are none. False when the file cannot be read.
bool FindReliefMaterialRect(const std::string& name, TCellRect& rect);
// Widened by round(border / step) cells on every side, held within the relief.
TCellRect WidenCellRect(const TCellRect& rect, double border, double stepX, double stepY, int32_t columns,
                        int32_t rows);

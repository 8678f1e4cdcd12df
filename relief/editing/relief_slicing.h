// A relief cut at a height into outlines: the slice into the 1-bit raster
// work file, the slope relief (cells are slope angles) for cuts at a
// slope, the tracing of the slice into contours through the raster tracer,
// and the slice menu's level and slope contours with their dialog.
//
// Slice raster ("Scan0.TMP", no header): rows of B = ceil((cells per row
// + 2) / 8) bytes, bit 7 the leftmost pixel; width 8 x B, height rows + 2.
// Raster row 0 and the last row are blank; raster row r + 1 holds relief
// row r: pixel 0 blank, pixel c + 1 set when cell c is at or above the
// level L. The pixels after the last cell stay blank, so the outline never
// reaches beyond the relief.
//
// Slope relief: the same grid, cells in hundredths of a degree (0 .. 9000),
// Z unit 0.01, the source's Z origin. Output row k holds the slope at
// source row k - 1 (row 0 twice): along X between cells i and i + 1 of the
// previous row, along Y between that row and the current one, both over
// the X step; the last cell of every row is 0. The header's cell range
// spans the cells written; its comment is kSlopeReliefComment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "ui/panels.h"

constexpr const char* kSliceRasterName = "Scan0.TMP";
constexpr const char* kSlopeReliefParkName = "RELAR2.TMR";
// The comment of a slope relief: one left in the current relief file by a
// crash of the slope contour is known by it, and the relief parked in
// kSlopeReliefParkName goes back (RecoverReliefKeptAside).
constexpr const char* kSlopeReliefComment = "Steigungsrelief";

// --- the slice (no screen) ------------------------------------------------------------------
// L: absolute, round((-d - Z origin) / Z unit); else highest - round(d / Z unit);
// limited to the header's cell range.
int32_t SliceLevelCells(const TReliefHeader& h, bool absolute, float d);
int32_t SliceRowBytes(int32_t cellsPerRow);
// One relief row into its raster row of rowBytes bytes.
void SliceRowToBits(const int16_t* cells, int32_t n, int32_t level, int32_t rowBytes, uint8_t* bits);
// 1, or -1 when the relief cannot be read (missing, short header, float,
// beyond the limits, rows missing from the file); then no raster is
// written. Sets ScanRasterWidth and ScanRasterHeight. Esc ends the raster
// after the current band of rows.
int SliceReliefToRaster(const std::string& relief, const std::string& raster, bool absolute, float d);

// --- slope relief -------------------------------------------------------------------------------
// Mode 0 slope along X, 1 along Y, 2 the larger. One output row from the
// previous and the current source row; returns the row's extremes.
void SlopeReliefRow(const int16_t* previous, const int16_t* current, int32_t n, const TReliefHeader& h, int mode,
                    int16_t* out);
// False when the source cannot be read or the target not written.
bool ConvertReliefToSlopeRelief(const std::string& source, const std::string& target, int mode);

// --- contours -----------------------------------------------------------------------------------
// The raster subsystem's passes over "Scan0.TMP" that the contours are made
// with, set at start (InstallReliefHooks, app/hook_setup.h): the tracer's
// edge search, mode-12 trace, block trace and line trace into an output
// file (pixel
// (x, y) at X = x * xScale + xOffset, Y = (height - y) * yScale + yOffset)
// and the thickening pass. Unset, nothing is traced or thickened. The
// level and slope contours trace with both type bytes at 0 (the outline
// unreduced), whatever the vectorising settings, which come back afterwards.
using TSliceTracePass = void (*)(const std::string& output, float xScale, float yScale, float xOffset,
                                 float yOffset);
struct TSliceRasterPasses {
  TSliceTracePass edgeSearch = nullptr;
  TSliceTracePass mode12 = nullptr;
  TSliceTracePass blocks = nullptr;
  void (*thicken)() = nullptr;
  // The vertex lines: the centre-line trace in line mode and one skeleton
  // pass.
  TSliceTracePass lineTrace = nullptr;
  void (*skeletonPass)() = nullptr;
  // Exchanges the pair with the tracer's two type bytes (its point reduction
  // method and smoothing kind).
  void (*swapTraceTypes)(uint8_t& method, uint8_t& kind) = nullptr;
};
extern TSliceRasterPasses SliceRasterPasses;

// Traces "Scan0.TMP" into contours in world mm (raster pixel (0, 0) at the
// origin, pixel size X step by Y step) into output: kind 0 edge search,
// corners rounded, arcs fitted, optimised; kind 1 the mode-12 trace alike
// with coarser tolerances and kinks removed; kind 2 the block tracer.
void TraceSliceRasterToContours(const TReliefHeader& h, int kind, const std::string& output, float xOrigin,
                                float yOrigin);
// The outline at an absolute height into output (empty when the slice
// fails). "Scan0.TMP" serves as scratch: a scanned picture in it is kept
// aside meanwhile and comes back with its size; without one it is left empty.
void SliceReliefToContourFile(const std::string& relief, const std::string& output, const TReliefHeader& h,
                              float height);

// --- the commands ----------------------------------------------------------------------------------
// The level and slope contours slice through "Scan0.TMP" as scratch; a
// scanned picture there is kept aside meanwhile and comes back with its size.
void ShowReliefSliceMenu();        // 1720
void CreateReliefLevelContour();
void CreateReliefSlopeContour();
// A height slider: the caption 7 pixels above it, below it three boxes 25
// pixels high from 3 pixels under y: "StepMinus" (28 wide), the value field
// (3 decimals) and "StepPlus" (28 wide). The value stays within the limits.
struct THeightSlider {
  int x = 0, y = 0, width = 0;
  std::string caption;
  float value = 0, minimum = 0, maximum = 0, step = 0;
  TBox minus{}, field{}, plus{};
};
void InitHeightSlider(THeightSlider& slider, int x, int y, int width, const std::string& caption, float value,
                      float minimum, float maximum, float step);
// One step down (direction < 0) or up, limited.
void StepHeightSlider(THeightSlider& slider, int direction);
// The slice dialog: level and offset in mm (the level with the Z origin
// when the relief Z-zero flag is set); exit code 2 OK, 3 cancelled.
void EditSliceLevelAndOffset(float& level, float& offset, const TReliefHeader& h, float maximum, float minimum,
                             uint8_t& exitCode);
// The level dialog of the relief limits.
void EditReliefCutLevel(float& level, const TReliefHeader& h, uint8_t& exitCode, float maximum, float minimum);

// The neighbourhood passes over the raster work file: thinning (3 x 3
// erosion), thickening (3 x 3 dilation), outline, skeleton, smoothing and
// doubling, and the polygon edit.
//
// Every pass reads "Scan0.TMP" row by row, writes its result into
// "Scan1.TMP" and puts that in the place of "Scan0.TMP" only when every row
// was read and written: a file error (a short raster, a failed write) sets
// the error code and leaves the raster as it was. The first and last rows and
// pixels 0 and W-1 of every row come out blank in thinning, thickening and
// the skeleton; the outline keeps pixels 0 and W-1.
//
// Skeleton: a parallel pass, every decision made from the input. A set pixel
// is removed or kept by its 3 x 3 neighbourhood (rows y-1, y, y+1 as three
// groups of three digits, see kSkeletonRemoved and kSkeletonCondition in the
// .cpp), some patterns only under a condition on pixels x-2 and x+2 of the
// same row, pixel x-2 of the rows around it, and pixels x-1..x+1 of row y-2.
//
// Smoothing: a sequential pass; the row above is the smoothed row before,
// the left neighbour the pixel just decided, the row below the input.
#pragma once

#include <cstdint>
#include <vector>

enum class TRasterPass : uint8_t { kThin, kThicken, kOutline, kSkeleton, kSmooth, kDouble };

// The widest raster row the passes take (doubling needs twice its input).
constexpr int32_t kMaxPassRowBytes = 16384;

// Whether the pass takes a raster of this size: a width of whole bytes up to
// kMaxPassRowBytes; doubling only what stays within 65536 x 65535.
bool RasterPassTakesSize(TRasterPass pass, int32_t width, int32_t height);
// A pass over a raster held in memory (width a multiple of 8, height rows);
// the result has the pass's size (doubling: twice each side). Empty when the
// size is not one the passes take.
std::vector<uint8_t> RunRasterPassInMemory(TRasterPass pass, const std::vector<uint8_t>& raster, int32_t width,
                                           int32_t height);

// The pass over "Scan0.TMP" with the size globals; doubling also doubles the
// size and stores it (parameter block 8). false when nothing was changed
// (no raster of a size the passes take, a file error).
bool RunRasterPassOnFile(TRasterPass pass);

// The same without a question and without drawing, for other code.
void ThickenScanRaster();
void SkeletonPassScanRaster();

// The commands: each needs a raster and asks first (the pass count for the
// skeleton, the popup for smoothing), then shows the raster again.
void ThinScanRaster();
void RunThickenCommand();
void OutlineScanRaster();
void RunSkeletonPassCommand();
void RunSkeletonCommand();
void ShowRasterSmoothMenu();

// --- the polygon edit -------------------------------------------------------------------------------
// Modes: 0 clear, 1 set, 2 invert.
struct TRasterPolygonPoint {
  int32_t column, row;
};
// Row y of rowBytes bytes changed inside the closed polygon (the last point
// repeats the first): the scan line at y + 0.2 crosses every edge whose t
// lies strictly between 0 and 1; the crossings in rising order are taken in
// pairs (a, b) and pixels a to b change. Returns the pairs, for drawing.
std::vector<std::pair<int32_t, int32_t>> FillRasterPolygonRow(const std::vector<TRasterPolygonPoint>& polygon,
                                                              int32_t y, uint8_t* row, int32_t rowBytes,
                                                              uint8_t mode);
// Commands "ScanClrPoly", "ScanSetPoly" and "ScanInvPoly".
void EditRasterPolygon(uint8_t mode);

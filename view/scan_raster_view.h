// The raster work file "Scan0.TMP" under the drawing: its settings, its
// world extent and its picture in the view. The file holds the rows of the
// raster from the top, one bit per pixel (set = ink), each row padded to
// whole bytes.
#pragma once

#include <cstdint>

// The raster settings of parameter block 8 (width at 0, height at 4, dots
// per inch at 8) become ScanRasterWidth, ScanRasterHeight and
// ScanRasterResolution.
void LoadScanSettings();
extern int32_t ScanRasterResolution;  // dots per inch of the raster work file
// 25.4 / resolution rounded to a multiple of 1/16384 mm; 0 without a resolution.
float GetScanPixelSize();
// "Scan0.TMP" holds more than 3 bytes and the raster is wider and taller than 4.
bool HasScanRaster();
// The raster's world extent, (0, 0) to (width, height) x pixel size, both
// corners of type 10; the empty extent (100000, -100000) without a raster.
struct TExtentsPair;
void RasterExtentRecord(TExtentsPair& extent);
// Parameter block 8 takes ScanRasterWidth and ScanRasterHeight.
void StoreScanSize();

// --- the picture kept aside while "Scan0.TMP" serves as scratch ---------------------------------
// Tracing a relief slice into contours (the outline of a relief being
// placed, the base of a draft angle, the level and slope contours, the
// vertex lines, the photo layer hatching) needs "Scan0.TMP" as its scratch
// raster. The user's picture is renamed aside for that time and put back
// with its size after it; a run that ends in between leaves it aside, and
// the next start puts it back (RecoverScanRasterKeptAside).
constexpr const char* kScanKeptAsideName = "ScanKept.TMP";
struct TScanRasterAside {
  bool kept = false;  // a picture was renamed aside
  int32_t width = 0, height = 0;
};
TScanRasterAside KeepScanRasterAside();
// The scratch raster goes; the picture and its size come back.
void PutScanRasterBack(const TScanRasterAside& aside);
// A picture left aside by a run that ended early takes its place again;
// true when one was found.
bool RecoverScanRasterKeptAside();
// The pair for one scope: the picture aside from construction until the
// scope ends, on every way out.
class TScanRasterScratch {
 public:
  TScanRasterScratch() : aside_(KeepScanRasterAside()) {}
  ~TScanRasterScratch() { PutScanRasterBack(aside_); }
  TScanRasterScratch(const TScanRasterScratch&) = delete;
  TScanRasterScratch& operator=(const TScanRasterScratch&) = delete;

 private:
  TScanRasterAside aside_;
};

// --- the raster in the graphic window ---------------------------------------------------------
// Display state: zoom factor n and the shrink flag (1: one screen pixel per
// n raster pixels, 0: n screen pixels per raster pixel).
extern int32_t RasterZoomFactor;
extern uint8_t RasterShrink;
// Sets the zoom from f screen pixels per raster pixel: f >= 1 magnifies by
// nearest(f), at most 8, 7 taken as 6; f < 1 (at least 0.0071425) shrinks
// by trunc(1 / f) + 1. The view scale becomes zoom / pixel size.
void SetRasterZoom(double f);
// The whole raster as large as fits (magnified at most 4 times).
void ShowScanRaster();
// The part of the raster inside a world extent, as large as fits; an extent
// wholly left of or below the raster shows nothing new.
void ShowRasterArea(const TExtentsPair& extent);
// ShowRasterArea of the current world window (view kind 12).
void RedrawRasterArea();
// Draws the raster from byte a of each row with raster row r at the
// window's bottom.
void DrawRasterWindow(int32_t firstByte, int32_t bottomRow, int32_t n, bool shrink);
// The zoom ("1/n" when shrinking) in the status row's coordinate box.
void ShowRasterZoomInfo(int32_t n, bool shrink);

// --- the progressive preview while a picture is read ------------------------------------------
// The preview factor for a picture of widthBits x height: shrinking when
// the picture is taller or wider than the graphic window; at the bottom of
// the window when placeAtBottom.
void SetUpRasterPreview(int32_t widthBits, int32_t height, bool placeAtBottom);
// Shows raster row r (bytes long) as the preview.
void DrawRasterRowScaled(const uint8_t* row, int32_t r, int32_t bytes);

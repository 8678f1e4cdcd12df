// Black-and-white pictures into the raster work file: the import command of
// the raster menu, the import by extension that the scanner menu uses too,
// and the readers of 1-bit PCX and BMP pictures (TIFF pictures go through
// view/tiff_reader).
//
// Every reader checks the whole header (and that the pixel data it names
// lies in the file) before it writes a row; the rows go to the second plane
// "Scan1.TMP", which replaces "Scan0.TMP" only when the picture was read
// whole. A refused picture leaves the raster and its size as they were.
//
//   PCX header (128 bytes, little-endian)
//   offset  size  meaning
//   2       1     encoding, 1 (run-length)
//   3       1     bits per pixel, 1
//   4       8     Xmin, Ymin, Xmax, Ymax (16-bit): W = Xmax - Xmin + 1, H = Ymax - Ymin + 1
//   65      1     planes, 1
//   66      2     bytes per line, at least ceil(W / 8)
//   128     ...   rows run-length coded (view/pcx_rows.h); PCX colour 0
//                 (black) is ink, so the bytes are inverted; bytes past the
//                 end of the file count as white, but a file shorter than
//                 the shortest coding of its H x bytes-per-line bytes (two
//                 bytes a run of 63) is refused as ending early
//
//   BMP header (little-endian)
//   offset  size  meaning
//   0       2     "BM"
//   10      4     offset of the pixel data
//   14      4     size of the info header (40 or more)
//   18      4     width W, above 0
//   22      4     height H, above 0 (a top-down picture is refused)
//   28      2     bits per pixel, 1
//   30      4     compression, 0
//   14 + info     palette: entry 0 (blue, green, red, 0), entry 1; when
//                 the blue byte of entry 0 is 0 (black) every data byte is
//                 inverted, so that dark pixels are ink either way
//   data          H rows from the bottom up, each (W + 31) / 32 x 4 bytes
//
// Both sides of every picture are 1 to 65535 pixels; the raster row is
// ceil(W / 8) bytes with the pad bits clear (a 1001-pixel picture is stored
// 1008 wide).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "frame/picture_refusal.h"

// Results of the readers.
constexpr int32_t kPictureLoaded = 0;
constexpr int32_t kPictureRefused = 1;

// The box of a refusal of the file: PictureRefusalHead, then what the
// window reads instead, and that the raster stays as it was;
// lines CR LF. Empty for none and for Esc.
std::string DescribePictureRefusal(const std::string& name, const TPictureRefusal& refusal);

struct TRasterPictureSize {
  int32_t width = 0, height = 0;  // pixels of the picture
};
// Row r (from the top) of ceil(width / 8) bytes, ink set, pad bits clear;
// false stops the reading.
using TRasterRowSink = std::function<bool(int32_t r, const uint8_t* row)>;

// The readers over bytes held in memory: kPictureRefused without a row when
// the header is not one they take; otherwise every row, then kPictureLoaded.
int32_t DecodePcxPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row);
int32_t DecodeBmpPicture(const uint8_t* data, size_t size, TRasterPictureSize& picture, const TRasterRowSink& row);

// The file into the raster work file, rows shown as they arrive when draw;
// on kPictureLoaded the raster size is the picture's (width rounded up to 8).
int32_t LoadPcxToScanRaster(const std::string& name, bool draw);
int32_t LoadBmpToScanRaster(const std::string& name, bool draw);
// TIFF through view/tiff_reader; the compressions it does not read and its
// decoding faults are refused, and so is a picture Esc stopped.
int32_t LoadTiffToScanRaster(const std::string& name, bool draw);

// The open dialog of pictures (kind 8) in the folder of parameter block 10,
// which keeps the chosen folder; "" when cancelled.
std::string AskRasterPictureFile();
// A file of more than 9 bytes with the extension PCX, TIF or BMP (any case)
// is loaded and shown; a refused one gives one box (DescribePictureRefusal).
// Other names do nothing.
void ImportRasterPicture(const std::string& name);
// Command "IMPORT" of the raster menu.
void RunRasterImportCommand();

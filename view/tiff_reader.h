// The TIFF reader of black-and-white pictures into the raster work file
// "Scan0.TMP" (rows from the top, width / 8 bytes each, most significant bit
// first, a set bit is ink; see scan_raster_view.h).
//
// The file is never trusted: only the first image file directory is read,
// every entry of it, and only 1-bit one-sample pictures are taken; every
// strip is read at its own offset with its own byte count, and every offset
// and count is checked against the file before a byte is read.
//
//   offset  size  meaning
//   0       2     byte order: "II" little-endian, "MM" big-endian
//   2       2     42
//   4       4     offset of the first directory
//   dir     2     entry count n, then n entries of 12 bytes:
//                 tag (2), type (2: 3 SHORT, 4 LONG), count (4), value or
//                 offset of the values (4); a SHORT value sits in the first
//                 two bytes of the field
//   Tags used: 256 width, 257 height, 258 bits per sample (1), 259
//   compression, 262 photometric interpretation (0: white is zero), 266 fill
//   order, 273 strip offsets, 277 samples per pixel (1), 278 rows per
//   strip, 279 strip byte counts.
//
// Compressions: 1 and 32771 uncompressed rows, 2 CCITT modified Huffman
// (T.4 one-dimensional, each row starts white and ends on a byte boundary),
// 32773 PackBits. Rows are inverted unless the photometric interpretation is
// 0, so that ink is always a set bit; the pad bits of each row are clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Results besides 0 (all read).
constexpr int32_t kTiffRefused = -1;         // not a picture this reader takes, or a damaged file
constexpr int32_t kTiffNoWhiteCode = 11;
constexpr int32_t kTiffNoBlackCode = 12;
constexpr int32_t kTiffRowTooLong = 13;
// 3, 4 and 5: the compressions CCITT T.4 two-dimensional, T.6 and LZW, not read.
constexpr int32_t kTiffMaxSide = 100000;  // wider or taller pictures are refused

// Why a picture was refused (kTiffRefused and the compressions not read),
// for the words the caller shows.
enum TTiffRefusal : uint8_t {
  kTiffRefusalNone = 0,
  kTiffRefusalDamaged,      // no TIFF, or values no writer makes
  kTiffRefusalEndsEarly,    // a directory, an entry's values or a strip lies past the end
  kTiffRefusalDepth,        // more than 1 bit per sample or more than one sample per pixel
  kTiffRefusalCompression,  // a compression not read (picture.compression)
  kTiffRefusalTooLarge,     // a side above kTiffMaxSide
};

// What the directory says.
struct TTiffPicture {
  int32_t width = 0, height = 0;
  int32_t compression = 1;
  int32_t photometric = 0;
  uint32_t bitsPerSample = 1, samples = 1;
  TTiffRefusal refusal = kTiffRefusalNone;
};

// Decodes TIFF bytes held in memory; each row (bytes per row = (width + 7)
// / 8, pad bits clear) goes to row(index, bytes) as it is decoded; row
// returns false to stop (the result then stays 0). The result is 0, or one
// of the codes above, after the rows decoded so far.
int32_t DecodeTiff(const uint8_t* data, size_t size, TTiffPicture& picture,
                   const std::function<bool(int32_t, const uint8_t*)>& row);

// Reads the file into "Scan0.TMP" (created new) with the progressive
// preview, placed at the bottom of the window when placeAtBottom; Esc stops
// it (error code 1). Returns the stored width (8 x bytes per row, 0 when no
// row was read) and stores it and the rows read as the raster size.
int32_t ReadTiffToRaster(const std::string& name, bool placeAtBottom, int32_t& result);

// Pictures into reliefs: a PCX, an 8-bit BMP or any BMP, GIF or JPEG read
// as grey, one pixel a cell, the picture's top row the relief's first row;
// the import commands that ask the picture and then its size; the colour
// table of an 8-bit BMP written out as text.
//
// PCX header (128 bytes, little-endian), the fields read:
//   OFFSET SIZE DESCRIPTION
//        0    1 manufacturer (10)
//        2    1 encoding (1 run-length; 0 raw, honoured for 8 bits)
//        3    1 bits per pixel per plane (1, 4 or 8)
//        4    8 xmin, ymin, xmax, ymax (u16 each)
//       12    4 horizontal and vertical resolution in dots per inch (u16)
//       65    1 planes (1 bit: 1..4 giving 2^planes - 1 levels; else 1)
//       66    2 bytes per plane line (u16)
// Run-length: a byte of 192 or more is a count (its low 6 bits) of the
// byte after it; a run stays within its plane line.
//
// 8-bit BMP head (1078 bytes) as read by ReadBmp8AsRelief:
//   OFFSET SIZE DESCRIPTION
//        0    2 "BM"
//       10    4 data offset
//       18    4 width (1..8191)      22    4 height (1..65535, bottom-up)
//       26    2 planes (1)           28    2 bits per pixel (8)
//       30    4 compression (0)      38    8 X and Y pixels per metre
//       54 1024 palette (blue, green, red, 0), ignored: cell = index
//
// JFIF density: markers from 0xFFD8 on, each with its big-endian length;
// the X and Y density are the big-endian words at bytes 8 and 10 of the
// first APP0 (0xFFE0) segment's data. The walk ends at the scan (0xFFDA).
//
// Every reader checks the picture's head (sides within the relief limits,
// line lengths that hold the sides, rows the file can hold) before the
// current relief moves to its backup; a refused picture shows one box in
// the raster window's words (PictureRefusalHead: the file and the reason)
// and leaves the relief as it was. A relief cut short (Esc, a broken PCX
// line: the same box with the rows kept, a short write: 8) keeps its whole
// rows and its header states the rows it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "relief/editing/relief_picture_files.h"

constexpr int16_t kMsgPictureUnreadable = 26;
constexpr int16_t kMsgPictureLineBroken = 28;
constexpr int16_t kMsgReliefWriteShort = 8;
constexpr int16_t kMsgPictureReliefUnchanged = 4656;
constexpr int16_t kMsgPictureRowsKept = 4657;
constexpr int16_t kMsgPictureKindNotRead = 5033;   // the extension is none of BMP, GIF, JPG, JPEG, PCX
constexpr int16_t kMsgColourTableBmpOnly = 5034;   // the colour table reads BMP pictures only
constexpr int kBmp8MaxWidth = 8191;
// A JPEG without density: 72 dots per inch.
constexpr float kJpegDefaultStep = 25.4f / 72.0f;
// APP0 data beyond this is not looked at.
constexpr int kJfifSegmentMax = 65520;
// The colour table text, under the program folder.
constexpr const char* kColourTableFolder = "help\\z_Farbtab";
constexpr const char* kColourTableName = "help\\z_Farbtab\\ZFarbTab.TXT";

// The PCX head as far as the relief needs it; false for a head that cannot
// be read into a relief (then nothing is decided from it).
struct TPcxHead {
  uint8_t encoding = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t planes = 0;
  uint16_t bytesPerLine = 0;
  uint16_t resolutionX = 0, resolutionY = 0;
  int32_t rows = 0;
  int32_t columns = 0;  // relief cells per row (rounded for 1 and 4 bits)
};
bool ParsePcxHead(const uint8_t* head, size_t size, TPcxHead& pcx);

// The density of a JPEG held in memory; false (both 0) when it has none.
bool ReadJfifDensity(const uint8_t* data, size_t size, uint16_t& densityX, uint16_t& densityY);

// The readers: write reliefName (the current relief moved to its backup
// first); true when a relief of at least one row was written.
bool ReadPcxAsRelief(const std::string& pcxName, const std::string& reliefName);
bool ReadBmp8AsRelief(const std::string& bmpName, const std::string& reliefName);
// kind 0 BMP, 1 GIF, 2 JPEG: grey 30 R + 59 G + 11 B (24-bit pictures) or
// the palette grey (0..255), Z unit 0.0002 or 0.02 so that 255 is 5.1 mm.
bool ReadPictureAsRelief(const std::string& pictureName, int kind, const std::string& reliefName);
// The same into a float relief (heights = grey x Z unit, mm).
bool ReadPictureAsFloatRelief(const std::string& pictureName, int kind, const std::string& reliefName);

// Any picture by its extension into the current relief, then its size
// asked and the work area fitted; false (the relief as it was) when none
// was made.
bool ImportPictureFileAsRelief(const std::string& name);

// Commands.
bool ImportPictureAsRelief();  // 3306
void ImportPcxAsRelief();      // 1754
void DumpBmpColourTable();     // 3317
// The colour table of an 8-bit BMP's first 1078 bytes as text lines
// "iii bbb ggg rrr"; false when the file holds fewer bytes.
bool WriteBmpColourTable(const std::string& bmpName, const std::string& textName);

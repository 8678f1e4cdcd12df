// ".BIN" engraving character sets turned into ".HZE" fonts.
//
// TBinFontFile:
//   OFFSET SIZE     DESCRIPTION
//        0 1024     not used
//     1024 256 x 4  int32 glyph offset per place 0 .. 255, from byte 2560;
//                   0 or negative: no glyph
//     2048  512     not used
//     2560 + offset up to 4000 command bytes of the glyph
// Commands: "M" x y (move), "D" x y (line), "W" start sweep radius (arc
// from the current point), "E" x (end; x the advance of the blank), "N"
// (nothing); bytes of 128 and above are skipped, other bytes are reported.
// Data bytes count with their low 7 bits; a point is two 14-bit values
// (bit 13 the sign), an arc three 21-bit values (bit 20 the sign of the
// angles).
//
// Glyphs are read only where the file holds them: an offset or a command
// past the end of the file ends the glyph there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int kBinHeaderSize = 2560;
constexpr int kBinOffsetTable = 1024;
constexpr int kBinMaxGlyphBytes = 4000;
constexpr float kBinPointUnit = 0.0016658065f;
constexpr float kBinRadiusUnit = 0.00083287578f;
constexpr double kBinAngleUnitDegrees = 0.0003448;
constexpr int32_t kMsgBinUnknownCommand = 1234;

// The glyph at a place of the ".BIN" image (the whole file) as records of
// types 11, 10 and 13 (arcs: x radius, y start angle, z sweep, radians);
// blankWidth takes the "E" width (0 when none or negative).
std::vector<TVectorRecord> DecodeBinGlyph(const std::vector<uint8_t>& file, int position, float& blankWidth);
// Shifts the glyph so that it starts at x = 0; returns its width.
double AlignBinGlyph(std::vector<TVectorRecord>& records);
// Converts the ".BIN" file name (variant 0: codes 32 .. 255 from the same
// places, variant 1: codes 32 .. 63 from the places 0 .. 31) into a ".HZE"
// font in the current folder; name becomes the new font. False (the font of
// that name kept) when the file cannot be read or the font not written.
bool ConvertBinFontFile(uint8_t variant, std::string& name);

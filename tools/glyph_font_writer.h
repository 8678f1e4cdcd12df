// Writes a glyph record set as a ".HZE" vector font or as an ".LZ1"
// character set, for the fonts the build ships.
//
// ".HZE": the 1661-byte header (maker tag "Mar-vek", a 6-byte real at 8,
// byte 14 = 1, the font name at 15, the glyph table of 6-byte entries
// (int32 start, uint16 width in hundredths) for codes 32..256 at 48, the
// reciprocal real at 1655), then the glyph code: 126 move / 127 line, each
// with float32 x and y. Each glyph is stored normalised: leftmost drawn x
// at 0, width = its extent; a blank without strokes is 3.00 wide, a glyph of
// fewer than two records is dropped (width 0).
//
// ".LZ1": int32 entry count, 20-byte entries (uint16 code, 2 unused, int32
// first record counted from 1, 4 unused, int32 record count, 4 unused),
// then the 13-byte records of all glyphs, not normalised.
#pragma once

#include <cstdint>
#include <string>

#include "tools/hershey_glyphs.h"

constexpr int kFontHeaderSize = 1661;


// The width word of a glyph table entry: 100 x width rounded, halves to
// even (Pascal Round), kept within 0..65535.
uint16_t GlyphWidthField(double width);

// The whole font file; name is cut to 32 characters.
std::string BuildHzeFont(const TGlyphRecordSet& glyphs, const std::string& fontName);

// The whole character set file: codes 32..255 that have records.
std::string BuildLz1CharacterSet(const TGlyphRecordSet& glyphs);

bool WriteBytesToFile(const std::string& path, const std::string& bytes, std::string& error);

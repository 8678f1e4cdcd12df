// Writes a glyph record set as an ".LZ1" character set, from which the build
// makes the fonts it ships through the program's own import.
//
// ".LZ1": int32 entry count, 20-byte entries (uint16 code, 2 unused, int32
// first record counted from 1, 4 unused, int32 record count, 4 unused),
// then the 13-byte records of all glyphs, not normalised.
#pragma once

#include <cstdint>
#include <string>

#include "tools/hershey_glyphs.h"

// The whole character set file: codes 32..255 that have records.
std::string BuildLz1CharacterSet(const TGlyphRecordSet& glyphs);

bool WriteBytesToFile(const std::string& path, const std::string& bytes, std::string& error);

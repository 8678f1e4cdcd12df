// ".LZ1" character sets read into a new ".HZE" font in the program folder.
//
// An ".LZ1" file (little-endian, no other header):
//   OFFSET    SIZE      DESCRIPTION
//        0       4      entry count N (int32)
//        4    20 N      TLz1Entry per character
//   4 + 20 N  13 each   outline records (TVectorRecord), numbered from 1
// Record types in the file: 10 line to, 11 move to, 14 spline point, 15
// spline start or end; they become 10, 11, 18 and 17.
//
// The table holds at most 256 entries; a larger count is cut to that and to
// the entries the file holds. A character's records are read only where the
// file holds them: records before the first or past the end are left out.
#pragma once

#include <cstdint>
#include <string>

#include "text/font_editor_state.h"

constexpr int kLz1MaxEntries = 256;
constexpr int kLz1EntrySize = 20;
constexpr int kLz1ChunkRecords = 300;
constexpr const char* kWorkGlyphFile = "VekAR3.TMP";
constexpr int32_t kMsgLz1RecordType = 4330;   // a record type the format does not know
constexpr int32_t kMsgLz1Missing = 4331;      // the ".LZ1" file is not there
constexpr int32_t kMsgFontNotWritten = 4332;  // the new font could not be written whole

#pragma pack(push, 1)
struct TLz1Entry {
  uint16_t code;        // only 0 .. 255 can match
  uint16_t unused2;
  int32_t firstRecord;  // counted from 1
  int32_t unused8;
  int32_t recordCount;
  int32_t unused16;
};
#pragma pack(pop)
static_assert(sizeof(TLz1Entry) == kLz1EntrySize);

extern TLz1Entry Lz1Table[kLz1MaxEntries];
extern int32_t Lz1EntryCount;      // entries held in Lz1Table
extern int64_t Lz1RecordsOffset;   // byte offset of outline record 1 (from the file's own count)
extern int64_t Lz1RecordsInFile;   // whole records behind the table

// Reads the table of the ".LZ1" file path; false (and an empty table) when
// the file is not there or holds no entry count.
bool ReadLz1CharacterTable(const std::string& path);
// Writes the outline of code into "VekAR3.TMP" (empty for codes below 32,
// codes without an entry and entries without records). A record type the
// format does not know shows message 4330 and is left out, as is a record
// whose x or y is no number.
void ExtractLz1Glyph(const std::string& path, int code);
// The largest x the outline in "VekAR3.TMP" reaches (lines, and splines
// sampled 10 points per span with the opening point as the guide), at least 0.
double ComputeGlyphMaxX();
// Converts the ".LZ1" file named by state.name into "<name>.HZE" in the
// program folder (the name cut to 8 characters, an existing file replaced),
// loads it and makes it the editor's font. A missing file shows message 4331
// and changes nothing; a font that cannot be written whole is removed and
// shows message 4332.
void ImportLz1CharacterSet(TFontEditorState& state);

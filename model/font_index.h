// The font index "TORVHZE.PAR": the font files of the program folder, each
// with the font name stored in its header. One layout for the writer (the
// index rebuild) and every reader (the font chooser, the drawing loader):
// little-endian, no padding, with n fonts (0 <= n <= 2000)
//   0            int16  count word n + 1
//   2            n file name slots of 13 bytes (length byte 0..12, characters)
//   2 + 13 n     n font name slots of 33 bytes (length byte 0..32, characters)
// so 2 + 46 n bytes in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kFontIndexName = "TORVHZE.PAR";
constexpr int kFontIndexMaxNames = 2000;
constexpr int kFontFileNameMax = 12;                       // characters of a file name slot
constexpr int kFontNameMax = 32;                           // characters of a font name slot
constexpr int kFontNameSize = kFontFileNameMax + 1;        // bytes of a file name slot
constexpr int kFontIndexFontNameSize = kFontNameMax + 1;   // bytes of a font name slot
constexpr int kFontIndexEntrySize = kFontNameSize + kFontIndexFontNameSize;

struct TFontIndexEntry {
  std::string fileName;  // bare name with extension, at most 12 characters
  std::string fontName;  // at most 32 characters
};

// Bytes of an index of n entries.
constexpr int32_t FontIndexFileSize(int n) { return 2 + kFontIndexEntrySize * n; }

// Reads the index of the current folder. The count word is clamped to 2001
// and to the entries the file holds whole; a slot whose length byte exceeds
// its slot reads as an empty name. A missing file gives no entries; it is
// reported through the checked file wrappers only when reportMissing is set.
std::vector<TFontIndexEntry> ReadFontIndexFile(bool reportMissing);
// Writes the index of the current folder whole: the first 2000 entries, each
// name cut to its slot. False when the file could not be written whole; a
// file begun is then removed.
bool WriteFontIndexFile(const std::vector<TFontIndexEntry>& entries);

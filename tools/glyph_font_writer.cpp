// Writes a glyph record set as an ".LZ1" character set.
#include "tools/glyph_font_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

template <typename T>
void PutAt(std::string& bytes, size_t at, T value) {
  // Copying bytes lets a value land at an unaligned offset; the string must already reach at +
  // sizeof value, as Append ensures by resizing first.
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
void Append(std::string& bytes, T value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof value);
  PutAt(bytes, at, value);
}

}  // namespace

// Entries and records grow side by side in one pass and are joined behind the count, which is
// known only at the end. Glyphs of 5 and 7 records get first records 1 and 6, and the next would
// get 13.
std::string BuildLz1CharacterSet(const TGlyphRecordSet& glyphs) {
  std::string entries;
  std::string records;
  int32_t count = 0;
  int32_t firstRecord = 1;
  for (int ch = 32; ch <= 255; ++ch) {
    if (glyphs[ch].empty()) continue;
    ++count;
    Append(entries, uint16_t(ch));
    Append(entries, uint16_t(0));
    Append(entries, firstRecord);
    Append(entries, int32_t(0));
    Append(entries, int32_t(glyphs[ch].size()));
    Append(entries, int32_t(0));
    for (const TVectorRecord& r : glyphs[ch]) Append(records, r);
    firstRecord += int32_t(glyphs[ch].size());
  }
  std::string bytes;
  Append(bytes, count);
  return bytes + entries + records;
}

bool WriteBytesToFile(const std::string& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes, so the test below also catches a failure that shows up only then.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Writes a glyph record set as a ".HZE" vector font or an ".LZ1" character set.
#include "tools/glyph_font_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "text/real48.h"

namespace {

constexpr double kHeaderValue = 180900000.0;
constexpr int kGlyphTableAt = 48;
constexpr int kNameAt = 15;
constexpr int kReciprocalAt = 1655;
constexpr uint8_t kOpMove = 126;
constexpr uint8_t kOpLine = 127;

template <typename T>
void PutAt(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
void Append(std::string& bytes, T value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof value);
  PutAt(bytes, at, value);
}

void PutShortString(std::string& bytes, size_t at, const std::string& text, size_t maxLength) {
  const std::string cut = text.substr(0, std::min(text.size(), maxLength));
  bytes[at] = char(cut.size());
  std::memcpy(bytes.data() + at + 1, cut.data(), cut.size());
}

// Glyph code of the records: moves and lines only; other types write nothing.
void AppendGlyphCode(std::string& code, const std::vector<TVectorRecord>& records) {
  for (const TVectorRecord& r : records) {
    if (r.type != kRecContourStart && r.type != kRecLinePoint) continue;
    code.push_back(char(r.type == kRecContourStart ? kOpMove : kOpLine));
    Append(code, r.x);
    Append(code, r.y);
  }
}

}  // namespace

uint16_t GlyphWidthField(double width) {
  const double w = std::nearbyint(100.0 * width);  // the default rounding mode rounds halves to even
  if (!(w > 0)) return 0;                           // NaN too
  return w >= 65535.0 ? uint16_t(65535) : uint16_t(w);
}

std::string BuildHzeFont(const TGlyphRecordSet& glyphs, const std::string& fontName) {
  std::string bytes(kFontHeaderSize, '\0');
  PutShortString(bytes, 0, "Mar-vek", 7);
  uint8_t real[6];
  DoubleToReal48(kHeaderValue, real);
  std::memcpy(bytes.data() + 8, real, 6);
  bytes[14] = 1;
  PutShortString(bytes, kNameAt, fontName, 32);
  DoubleToReal48(1.0 / kHeaderValue, real);
  std::memcpy(bytes.data() + kReciprocalAt, real, 6);

  std::string code;
  const auto entryAt = [](int ch) { return size_t(kGlyphTableAt + 6 * (ch - 32)); };
  for (int ch = 32; ch <= 255; ++ch) {
    PutAt(bytes, entryAt(ch), int32_t(code.size()));
    std::vector<TVectorRecord> records = glyphs[ch];
    double width = 0;
    if (records.empty()) {
      width = ch == 32 ? 3.0 : 0.0;
    } else if (records.size() >= 2) {
      width = NormalizeGlyphRecords(records);
      AppendGlyphCode(code, records);
    }
    PutAt(bytes, entryAt(ch) + 4, GlyphWidthField(width));
  }
  PutAt(bytes, entryAt(256), int32_t(code.size()));
  return bytes + code;
}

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
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

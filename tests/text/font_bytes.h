// Font files built byte by byte for the text tests: raw bytes, the glyph
// code of records as float operations, and a whole ".HZE" file from a
// header, the glyphs' code and what follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "text/font_file.h"

namespace texttest {

inline std::string RawBytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

inline TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// The glyph code of records as float operations (arcs as operation 13).
inline std::string GlyphCode(const std::vector<TVectorRecord>& records) {
  static const std::map<uint8_t, uint8_t> ops = {{10, 127}, {11, 126}, {14, 125}, {15, 124}, {16, 123},
                                                 {17, 122}, {18, 121}, {25, 120}, {26, 119}};
  std::string s;
  for (const TVectorRecord& r : records) {
    if (r.type == 13) {
      s += char(13);
      s += RawBytes(&r.x, 4) + RawBytes(&r.y, 4) + RawBytes(&r.z, 4);
    } else {
      s += char(ops.at(r.type));
      s += RawBytes(&r.x, 4) + RawBytes(&r.y, 4);
    }
  }
  return s;
}

inline std::string CodeOf(const std::string& code) { return code; }
inline std::string CodeOf(const std::vector<TVectorRecord>& records) { return GlyphCode(records); }

// A kerning pair table filled with the pattern i * step % mod - shift.
inline std::string PatternPairTable(int step, int mod, int shift) {
  std::string t;
  for (int i = 0; i < kKerningPairTableSize; ++i) t += char(i * step % mod - shift);
  return t;
}

// The font file of header h and the glyphs of characters 32..255 in code
// order, each glyph's start set here; setWidth(ch, width) may change the
// width of each character; tail follows the code (a pair table or nothing).
// A glyph is its code or its records (CodeOf, found for other kinds too).
template <typename TGlyph, typename TSetWidth>
std::string FontBytes(TFontHeader h, const std::map<int, TGlyph>& glyphs, TSetWidth setWidth,
                      const std::string& tail = "") {
  std::string code;
  for (int ch = 32; ch <= 256; ++ch) {
    h.glyphs[ch - 32].start = int32_t(code.size());
    if (ch < 256) {
      uint16_t width = h.glyphs[ch - 32].width;  // the packed field through a copy
      setWidth(ch, width);
      h.glyphs[ch - 32].width = width;
    }
    auto it = glyphs.find(ch);
    if (it != glyphs.end()) code += CodeOf(it->second);
  }
  return RawBytes(&h, sizeof h) + code + tail;
}

}  // namespace texttest

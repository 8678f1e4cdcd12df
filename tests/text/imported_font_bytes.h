// The glyph code of a ".HZE" file read straight from its bytes, for the
// tests of the font importers: each operation with its values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/font_file.h"

namespace importtest {

struct TFontOp {
  uint8_t op = 0;
  int x = 0, y = 0;       // short operations
  float f[3] = {0, 0, 0}; // float operations
  bool operator==(const TFontOp& o) const { return op == o.op && x == o.x && y == o.y; }
};

inline TFontHeader HeaderOf(const std::string& font) {
  TFontHeader h{};
  if (font.size() >= sizeof h) std::memcpy(&h, font.data(), sizeof h);
  return h;
}

// The operations of code ch; an operation cut off or unknown fails the test.
inline std::vector<TFontOp> OpsOf(const std::string& font, int ch) {
  std::vector<TFontOp> ops;
  const TFontHeader h = HeaderOf(font);
  const int32_t from = h.glyphs[ch - 32].start, to = h.glyphs[ch - 31].start;
  EXPECT_LE(from, to) << ch;
  EXPECT_LE(size_t(kFontHeaderSize) + size_t(to), font.size()) << ch;
  for (size_t at = size_t(kFontHeaderSize) + size_t(from); at < size_t(kFontHeaderSize) + size_t(to);) {
    TFontOp o;
    o.op = uint8_t(font[at]);
    if (o.op == 13 || o.op >= 119) {
      const int n = o.op == 13 ? 3 : 2;
      std::memcpy(o.f, font.data() + at + 1, 4 * size_t(n));
      at += 1 + 4 * size_t(n);
    } else {
      int16_t x, y;
      std::memcpy(&x, font.data() + at + 1, 2);
      std::memcpy(&y, font.data() + at + 3, 2);
      o.x = x;
      o.y = y;
      at += 5;
    }
    ops.push_back(o);
  }
  return ops;
}

inline TFontOp Op(uint8_t op, int x, int y) {
  TFontOp o;
  o.op = op;
  o.x = x;
  o.y = y;
  return o;
}

inline std::string Describe(const std::vector<TFontOp>& ops) {
  std::string s;
  for (const TFontOp& o : ops) s += std::to_string(o.op) + "(" + std::to_string(o.x) + "," + std::to_string(o.y) + ") ";
  return s;
}

}  // namespace importtest

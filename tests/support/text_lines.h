// Text lines for tests: the default line parameters with a text and a font.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "frame/text_records.h"

namespace torvtest {

inline void SetLineText(TTextParams& p, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kTextMaxChars);
  p.text[0] = uint8_t(n);
  std::memcpy(p.text + 1, text.data(), n);
}

inline void SetLineFont(TTextParams& p, const std::string& font) {
  std::memset(p.fontName, 0, sizeof p.fontName);
  const size_t n = std::min<size_t>(font.size(), sizeof p.fontName - 1);
  p.fontName[0] = uint8_t(n);
  std::memcpy(p.fontName + 1, font.data(), n);
}

// The parameters of a new line (font G1500010.HZE, height 10, kind 'V',
// bottom centre) with the text given.
inline TTextParams DefaultTextLine(const std::string& text) {
  TTextParams p{};
  SetTextParamDefaults(p);
  SetLineText(p, text);
  return p;
}

}  // namespace torvtest

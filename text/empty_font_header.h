// The header of a new, empty vector font (".HZE"): maker tag "Mar-vek", the
// value 180900000.0 at byte 8 with its reciprocal at byte 1655 (6-byte reals),
// byte 14 = 1, the font name "KeinName" at byte 15, no glyphs. The font
// cache's own default header takes this helper's place once it exists.
#pragma once

#include <array>
#include <cstdint>

constexpr int kEmptyFontHeaderSize = 1661;
using TEmptyFontHeader = std::array<uint8_t, kEmptyFontHeaderSize>;

TEmptyFontHeader BuildEmptyFontHeader();

// The header of a new, empty vector font (".HZE"): maker tag "Mar-vek", the
// value 180900000.0 at byte 8 with its reciprocal at byte 1655 (6-byte reals),
// byte 14 = 1, the font name "KeinName" at byte 15, no glyphs. The font
// cache's own default header takes this helper's place once it exists.
#pragma once

#include <array>
#include <cstdint>

constexpr int kFontHeaderSize = 1661;
using TFontHeaderBytes = std::array<uint8_t, kFontHeaderSize>;

// A 6-byte real: exponent byte (bias 129, 0 for zero), 39 mantissa bits
// below the hidden one, sign in the top bit of byte 5.
void EncodeReal48(double value, uint8_t* out);
double DecodeReal48(const uint8_t* in);

TFontHeaderBytes BuildEmptyFontHeader();

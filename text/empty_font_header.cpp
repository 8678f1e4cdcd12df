// The header of a new, empty vector font.
#include "text/empty_font_header.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double kNewFontValue = 180900000.0;
constexpr const char* kMakerTag = "Mar-vek";
constexpr const char* kNewFontName = "KeinName";

// A 6-byte real: exponent byte (bias 129, 0 for zero), 39 mantissa bits
// below the hidden one, sign in the top bit of byte 5.
void EncodeReal48(double value, uint8_t* out) {
  memset(out, 0, 6);
  if (!std::isfinite(value) || value == 0.0) return;
  int exp = 0;
  const double frac = std::frexp(std::fabs(value), &exp);  // 0.5 <= frac < 1
  uint64_t m = static_cast<uint64_t>(std::llround((frac * 2.0 - 1.0) * 549755813888.0));  // 2^39
  int e = exp - 1 + 129;
  if (m >> 39) {  // rounding carried into the hidden bit
    m = 0;
    ++e;
  }
  if (e <= 0) return;  // too small: zero
  if (e > 255) {       // too large: the largest value
    e = 255;
    m = (uint64_t{1} << 39) - 1;
  }
  out[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(m >> (8 * i));
  if (value < 0) out[5] |= 0x80;
}

}  // namespace

TEmptyFontHeader BuildEmptyFontHeader() {
  TEmptyFontHeader h{};
  h[0] = static_cast<uint8_t>(strlen(kMakerTag));
  memcpy(&h[1], kMakerTag, h[0]);
  EncodeReal48(kNewFontValue, &h[8]);
  h[14] = 1;
  h[15] = static_cast<uint8_t>(strlen(kNewFontName));
  memcpy(&h[16], kNewFontName, h[15]);
  EncodeReal48(1.0 / kNewFontValue, &h[1655]);
  return h;
}

// The 6-byte reals of the font header (the Pascal "real" layout: exponent
// byte biased by 129, 39-bit mantissa, sign in the top bit of the last byte).
#include "text/real48.h"

#include <cmath>
#include <cstring>

double Real48ToDouble(const uint8_t (&b)[6]) {
  if (b[0] == 0) return 0.0;
  uint64_t m = 0;
  for (int i = 4; i >= 1; --i) m = (m << 8) | b[i];
  m |= static_cast<uint64_t>(b[5] & 0x7F) << 32;
  const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(m), -39), b[0] - 129);
  return (b[5] & 0x80) ? -value : value;
}

void DoubleToReal48(double value, uint8_t (&b)[6]) {
  std::memset(b, 0, 6);
  if (std::isnan(value) || value == 0.0) return;
  const bool negative = value < 0;
  int exponent = 0;
  uint64_t m = 0;
  if (std::isinf(value)) {
    exponent = 255;
    m = (uint64_t{1} << 39) - 1;
  } else {
    int e2 = 0;
    const double f = std::frexp(std::fabs(value), &e2);  // f in [0.5, 1)
    exponent = e2 + 128;
    m = static_cast<uint64_t>(std::nearbyint(std::ldexp(2.0 * f - 1.0, 39)));
    if (m == (uint64_t{1} << 39)) {
      m = 0;
      ++exponent;
    }
    if (exponent < 1) return;
    if (exponent > 255) {
      exponent = 255;
      m = (uint64_t{1} << 39) - 1;
    }
  }
  b[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 4; ++i) b[i] = static_cast<uint8_t>(m >> (8 * (i - 1)));
  b[5] = static_cast<uint8_t>(((m >> 32) & 0x7F) | (negative ? 0x80 : 0));
}

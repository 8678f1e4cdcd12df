// Reading a real number from a piece of text that is not a string of its
// own (a run inside a line or a read buffer), without copying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// As ParseRealValue (frame/system_services.h): code 0 valid, else the
// 1-based position of the first bad character, the value then 0.
float ParseRealValueText(std::string_view text, int16_t& code);

// Powers of ten a double holds exactly: a decimal of at most 15 digits is
// its digits as an integer divided by one of them, rounded once, which is
// the value from_chars gives.
inline constexpr double kRealValuePowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr size_t kRealValueExactDigits = 15;

constexpr bool IsRealValueRunChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The common number at p, an optional sign, digits and at most one point
// with at most 15 digits, read as from_chars and ParseRealValueText read it
// (the digits as an integer divided by a power of ten, rounded once) in the
// scan that finds its end. Returns that end; nullptr when the run of number
// characters (digits, signs, points) at p is anything else, which the
// caller then reads the slow way.
inline const char* ReadShortRealValue(const char* p, const char* end, double& value) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  uint64_t mantissa = 0;
  size_t digits = 0, fractionDigits = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) mantissa = mantissa * 10 + uint64_t(*p - '0');
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++fractionDigits)
      mantissa = mantissa * 10 + uint64_t(*p - '0');
  }
  if (digits == 0 || digits > kRealValueExactDigits || (p < end && IsRealValueRunChar(*p))) return nullptr;
  // A whole number needs no division (by 1): the division waits long.
  const double v = fractionDigits == 0 ? double(mantissa) : double(mantissa) / kRealValuePowersOfTen[fractionDigits];
  value = negative ? -v : v;
  return p;
}

// Whole numbers as decimal text written straight into a buffer, two digits
// at a time from a table of the pairs "00" to "99". The writers' hot paths
// use it in place of std::to_chars (the same text, fewer steps).
#pragma once

#include <cstdint>
#include <cstring>

namespace digittext {

inline constexpr char kDigitPairs[201] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The number of decimal digits of v (1 for 0).
inline int DigitCount(uint64_t v) {
  int n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
}

// Writes the digits of v at `at` (at most 20 characters) and gives the end.
inline char* AppendUnsigned(char* at, uint64_t v) {
  char* const end = at + DigitCount(v);
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = char('0' + v);
  }
  return end;
}

// AppendUnsigned for values below 10^8 with a short chain of divisions:
// the number is split at 10^4 first, so that its halves are taken apart
// side by side (the common laser and DATRON numbers have 4 to 6 digits).
[[gnu::always_inline]] inline char* AppendUnsignedShort(char* at, uint64_t v) {
  if (v >= 100000000) return AppendUnsigned(at, v);
  auto pair = [](char* to, uint32_t n) { std::memcpy(to, kDigitPairs + 2 * n, 2); };
  // The leading one or two digits of n < 100.
  auto lead = [&](char* to, uint32_t n) {
    if (n < 10) {
      *to = char('0' + n);
      return to + 1;
    }
    pair(to, n);
    return to + 2;
  };
  const uint32_t n = uint32_t(v);
  if (n < 100) return lead(at, n);
  if (n < 10000) {
    at = lead(at, n / 100);
    pair(at, n % 100);
    return at + 2;
  }
  const uint32_t high = n / 10000, low = n % 10000;
  if (high < 100) {
    at = lead(at, high);
  } else {
    at = lead(at, high / 100);
    pair(at, high % 100);
    at += 2;
  }
  pair(at, low / 100);
  pair(at + 2, low % 100);
  return at + 4;
}

// Writes v with a leading '-' when negative (at most 20 characters).
// Inline where it is called: the laser's move writes two per point.
[[gnu::always_inline]] inline char* AppendSigned(char* at, int64_t v) {
  uint64_t magnitude = uint64_t(v);
  if (v < 0) {
    *at++ = '-';
    magnitude = ~magnitude + 1;  // also right for the smallest value
  }
  return AppendUnsignedShort(at, magnitude);
}

}  // namespace digittext

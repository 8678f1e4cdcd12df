// Decimal numbers as text: the one formatter of the files and dialogs that
// write a value with a fixed number of decimals (the DXF export, the ASCII
// vector and EPS exports, the value fields of the dialogs).
//
// |value| * 10^decimals is rounded to an integer exactly as the fixed
// conversion of std::to_chars (and printf's "%.*f") rounds, a tie to even
// from the value's binary digits, and its digits are put with the point.
// The fast roads below are inline so that a writer formatting millions of
// coordinates keeps them in its own loop; WriteDecimalText and
// WriteTrimmedDecimalText are the plain entries.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The fixed text of value with decimals (0-9) at first (room up to last), no
// blanks ("12.500", "-0.250"); its end is returned. A value that does not
// fit the room leaves the text empty.
char* WriteDecimalText(char* first, char* last, double value, int decimals);
// The same with the trailing zeros of the decimals removed, and the point
// when no decimal is left ("12.5", "-3", "0"); a value that rounds to zero
// is written "0" without a sign.
char* WriteTrimmedDecimalText(char* first, char* last, double value, int decimals);
std::string TrimmedDecimalText(double value, int decimals);

namespace decimal_text {

// Numbers: |value| * 10^decimals is rounded to an integer exactly as the
// fixed conversion of std::to_chars rounds (a tie to even, from the value's
// binary digits), then its digits are put with the point.

inline constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
inline constexpr double kDecimalScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// The bits of 5^decimals: times 10^decimals, a value with at least that
// many zeros at the bottom of its 53 significant bits stays exact.
inline constexpr int kFivePowerBits[] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21};
inline constexpr double kTwoTo52 = 4503599627370496.0;
inline constexpr uint64_t kEighth = 100000000;

// The rounded |value| * 10^decimals (decimals 0-9) of a value below 1e10
// that takes the exact integer road.
[[gnu::noinline]] uint64_t ExactScaledMagnitude(double value, int decimals);

// The rounded |value| * 10^decimals (decimals 0-9); false for a value that
// is not a number, infinite, or 1e10 and more (at most 11 digits before the
// point remain, and whole stays below 1e19).
[[gnu::always_inline]] inline bool ScaledMagnitude(double value, int decimals, uint64_t& whole) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e10)) return false;
  const double product = magnitude * kDecimalScales[decimals];
  if (product < kTwoTo52) {
    // Adding and taking away 2^52 rounds the product, a tie to even. That
    // is the answer when the product is exact (every float at scale 1 is),
    // and when it is no tie: rounding keeps the order, and below 2^52 every
    // half is a double, so the exact product lies on the same side of it.
    const double rounded = (product + kTwoTo52) - kTwoTo52;
    if (std::fabs(product - rounded) != 0.5 ||
        std::countr_zero(std::bit_cast<uint64_t>(value) | (uint64_t(1) << 52)) >= kFivePowerBits[decimals]) [[likely]] {
      whole = uint64_t(int64_t(rounded));
      return true;
    }
  }
  whole = ExactScaledMagnitude(value, decimals);
  return true;
}

// "0000" to "9999" back to back.
inline constexpr std::array<char, 40000> kDigitQuads = [] {
  std::array<char, 40000> quads{};
  for (size_t i = 0; i < 10000; ++i) {
    quads[4 * i] = char('0' + i / 1000);
    quads[4 * i + 1] = char('0' + i / 100 % 10);
    quads[4 * i + 2] = char('0' + i / 10 % 10);
    quads[4 * i + 3] = char('0' + i % 10);
  }
  return quads;
}();

// The eight decimal digits of x (below 10^8, leading zeros kept) as ASCII
// in a word whose lowest byte is the first digit.
[[gnu::always_inline]] inline uint64_t EightDigits(uint32_t x) {
  uint32_t high = 0, low = 0;
  std::memcpy(&high, kDigitQuads.data() + 4 * (x / 10000), 4);
  std::memcpy(&low, kDigitQuads.data() + 4 * (x % 10000), 4);
  return high | (uint64_t(low) << 32);
}

// The number of decimal digits of x (1 for 0).
[[gnu::always_inline]] inline int DecimalDigits(uint64_t x) {
  const int guess = (std::bit_width(x | 1) * 1233) >> 12;  // log10 of the bit width's power of two
  return guess + (x >= kPowersOfTen[size_t(guess)] ? 1 : 0);
}

// whole / 10^decimals, the point and the decimals digits of the rest, at
// least one digit before the point; whole below 1e19 and at most 11 digits
// before the point, so at most 28 bytes behind p are written (up to 16 of
// them scratch behind the end returned, overwritten by what follows). All
// twenty digits are made in a scratch line and copied in fixed 16-byte
// pieces.
[[gnu::noinline]] char* PutLongScaled(char* p, uint64_t whole, int decimals);

// A short number's line held in two words, as the short road makes it:
// head is stored at the start, tail at split (over what head put there
// beyond it), CR LF at length - 2. The writer keeps these words to store a
// repeated value again without formatting it; copying the text back from
// the output instead would wait for the stores just made.
struct TShortNumber {
  uint64_t head = 0, tail = 0;
  uint32_t split = 0;
  uint32_t length = 0;  // 0: none (the value took another road)
};

[[gnu::always_inline]] inline char* PutShortNumber(char* p, const TShortNumber& n) {
  std::memcpy(p, &n.head, 8);
  std::memcpy(p + n.split, &n.tail, 8);
  std::memcpy(p + n.length - 2, "\r\n", 2);
  return p + n.length;
}

// The short road, every float coordinate of a drawing: 1 to 7 decimals and
// whole below 10^8. The eight digits stay in one word; the leading zeros
// are shifted out down to one digit before the point.
[[gnu::always_inline]] inline TShortNumber ShortNumber(uint64_t whole, int decimals, bool negative) {
  const uint64_t digits = EightDigits(uint32_t(whole));
  // The leading "0" bytes, at most as many as leave one digit before the
  // point (the bit set at that byte stops the count).
  const uint32_t zeroBits =
      uint32_t(std::countr_zero((digits ^ 0x3030303030303030ull) | (uint64_t(1) << (8 * (7 - decimals))))) & ~7u;
  const uint64_t leading = digits >> zeroBits;  // before the point: 8 - decimals - zeroBits / 8 digits
  TShortNumber n;
  n.head = negative ? '-' | (leading << 8) : leading;
  n.split = uint32_t(8 - decimals) - zeroBits / 8 + (negative ? 1 : 0);
  n.tail = '.' | ((digits >> (64 - 8 * decimals)) << 8);
  n.length = n.split + uint32_t(decimals) + 3;
  return n;
}

inline constexpr bool OnShortRoad(uint64_t whole, int decimals) { return whole < kEighth && decimals >= 1 && decimals <= 7; }

// The fixed conversion, for a value outside the road (room up to last);
// its failure leaves the text empty.
inline char* PutFixed(char* first, char* last, double value, int decimals) {
  const std::to_chars_result r = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : first;
}

// The sign and PutLongScaled.
inline char* PutLongNumber(char* p, uint64_t whole, int decimals, bool negative) {
  *p = '-';
  return PutLongScaled(p + (negative ? 1 : 0), whole, decimals);
}

// The text of value with D decimals (0-9) at first, its end returned; with
// less than 32 bytes of room up to last the fixed conversion writes it.
// One instance per number of decimals, so that the road's constants fold.
template <int D>
char* PutNumberText(char* first, char* last, double value) {
  uint64_t whole = 0;
  if (last - first < 32 || !ScaledMagnitude(value, D, whole)) [[unlikely]] return PutFixed(first, last, value, D);
  // The short line's CR LF stays behind the end as scratch.
  if (OnShortRoad(whole, D)) return PutShortNumber(first, ShortNumber(whole, D, std::signbit(value))) - 2;
  return PutLongNumber(first, whole, D, std::signbit(value));
}

using TNumberText = char* (*)(char*, char*, double);
inline constexpr TNumberText kNumberTexts[] = {PutNumberText<0>, PutNumberText<1>, PutNumberText<2>, PutNumberText<3>,
                                        PutNumberText<4>, PutNumberText<5>, PutNumberText<6>, PutNumberText<7>,
                                        PutNumberText<8>, PutNumberText<9>};

}  // namespace decimal_text

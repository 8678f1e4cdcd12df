// Number texts of NC words, without a run's state: the nearest integer
// with halves to the even one, fixed-point texts, and a value's text in the
// number form of a dialect's word row (millimetre, micrometre or inch
// numbers, their decimals, trailing zeros and suffixes). The block writer
// (nc_blocks.h), the words (nc_words.h) and the block guard
// (nc_output_guard.h) take their numbers from here.
//
// The narrow millimetre forms (3 or 4 decimals in a field of 9 or 11
// characters) are inline in ncnumbers: the block writer's direct road of a
// line point writes them straight into its output buffer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "machine/digit_text.h"
#include "machine/nc_dialect_words.h"

// Round to the nearest integer, an exact half to the even neighbour.
int64_t RoundHalfEven(double value);
// The decimal text of x with d decimals, right-aligned in w characters
// (wider when the number needs it); d = 0 writes no point. No locale.
std::string FormatFixedText(double x, int w, int d);
// value rounded to an integer as RoundHalfEven does, at most 15 characters.
std::string FormatRoundedInteger(float value);

// A short text of words built without heap allocations; longer texts are cut.
struct TNcText {
  char Chars[512];
  size_t Size = 0;
};
void AddNcText(TNcText& t, std::string_view text);
std::string_view NcTextView(const TNcText& t);

// value (mm) in the number form of the dialect's word row.
std::string FormatNcNumber(const TNcWordsRow& row, float value);
// The same text appended to out.
void AddNcNumber(const TNcWordsRow& row, float value, TNcText& out);
// The factor FormatNcNumber scales a value in mm by before writing it (1,
// 1000 for micrometre numbers, 1 / 25.4 for inch numbers).
double NcNumberScale(const TNcWordsRow& row);

namespace ncnumbers {

// The nearest integer of v, an exact half to the even one. Below 2^51 the
// sum with 1.5 * 2^52 rounds v at the units place in the FPU's own mode
// (nearest, ties even) and costs no library call; larger values and NaN
// take the library's rounding.
[[gnu::always_inline]] inline double NearestEven(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  if (!(std::fabs(v) < 2251799813685248.0)) return std::nearbyint(v);  // 2^51
  const double r = (v + kShift) - kShift;  // IEEE order: no reassociation without -ffast-math
  return r == 0.0 ? std::copysign(0.0, v) : r;
}

// 10^0 .. 10^19: the limits of a field's whole digits.
inline constexpr uint64_t kIntPowersOfTen[20] = {1ull,
                                                 10ull,
                                                 100ull,
                                                 1000ull,
                                                 10000ull,
                                                 100000ull,
                                                 1000000ull,
                                                 10000000ull,
                                                 100000000ull,
                                                 1000000000ull,
                                                 10000000000ull,
                                                 100000000000ull,
                                                 1000000000000ull,
                                                 10000000000000ull,
                                                 100000000000000ull,
                                                 1000000000000000ull,
                                                 10000000000000000ull,
                                                 100000000000000000ull,
                                                 1000000000000000000ull,
                                                 10000000000000000000ull};

// The digits of a millimetre form that only cuts trailing zeros of its D
// decimals, for a value whose text fits its field of w characters: with the
// field's fixed positions the cuts come down to "drop trailing zeros, keep
// at least keep decimals, and the point only if dropPoint is false or a
// decimal is left". Written at q (at most 32 bytes); returns the end, or
// nullptr when the text would not fit (the general way then cuts it).
// point tells whether a point was written.
template <int D>
inline char* PutNarrowNumber(char* q, float value, int w, int keep, bool dropPoint, bool& point) {
  static_assert(D == 3 || D == 4);
  constexpr uint64_t unit = D == 3 ? 1000u : 10000u;
  const double scaled = static_cast<double>(value) * static_cast<double>(unit);  // exact: a float times 10^D
  if (!(std::fabs(scaled) < 9.0e15)) return nullptr;
  const int64_t r = static_cast<int64_t>(NearestEven(scaled));
  const bool negative = r < 0;
  const uint64_t v = static_cast<uint64_t>(negative ? -r : r);
  const uint64_t whole = v / unit;
  const uint64_t frac = v - whole * unit;
  // The full text "[-]whole.dddd" must fit the field: at most room whole digits.
  const int room = w - 1 - D - (negative ? 1 : 0);
  if (room < 1 || whole >= kIntPowersOfTen[room]) return nullptr;
  if (negative) *q++ = '-';
  q = digittext::AppendUnsigned(q, whole);
  // All D decimals behind the place of the point, then the trailing zeros cut.
  char* const digits = q + 1;
  if constexpr (D == 3) {
    digits[0] = static_cast<char>('0' + frac / 100);
    std::memcpy(digits + 1, digittext::kDigitPairs + 2 * (frac % 100), 2);
  } else {
    std::memcpy(digits, digittext::kDigitPairs + 2 * (frac / 100), 2);
    std::memcpy(digits + 2, digittext::kDigitPairs + 2 * (frac % 100), 2);
  }
  int decimals = D;
  while (decimals > keep && digits[decimals - 1] == '0') --decimals;
  point = !(dropPoint && decimals == 0);
  if (!point) return q;
  *q = '.';
  return digits + decimals;
}

// The field of a narrow form: its decimals, width, the decimals kept and
// whether a bare point is dropped. False for the other forms.
struct TNarrowForm {
  int Decimals;
  int Width;
  int Keep;
  bool DropPoint;
};

constexpr bool NarrowFormOf(TNcNumberForm form, TNarrowForm& f) {
  switch (form) {
    case kNcMm3: f = {3, 9, 0, true}; return true;
    case kNcMm3Point: f = {3, 9, 1, false}; return true;
    case kNcMm4Point: f = {4, 11, 0, false}; return true;
    case kNcMm4: f = {4, 11, 1, false}; return true;
    default: return false;
  }
}

}  // namespace ncnumbers

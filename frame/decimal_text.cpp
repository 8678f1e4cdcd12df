// Decimal numbers as text (see decimal_text.h).
#include "frame/decimal_text.h"

#include <algorithm>

namespace decimal_text {

[[gnu::noinline]] uint64_t ExactScaledMagnitude(double value, int decimals) {
  // value = mantissa * 2^exponent exactly.
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = int((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  const uint64_t power = kPowersOfTen[size_t(decimals)];
  if (exponent >= 0) return (mantissa << exponent) * power;  // below 1e10 * 1e9
  // Returning here also bounds the shift: a subnormal's 1074 would pass the 128-bit width, which
  // is undefined.
  if (-exponent >= 90) return 0;  // below 2^-37 times 2^83: far less than half a unit of the last place
  const int shift = -exponent;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;  // below 2^83
  uint64_t whole = uint64_t(scaled >> shift);
  const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  // 0.125 with 2 decimals scales to 12.5: rest equals half and 12 is even, so it stays 12; 0.375
  // gives 37.5 and goes up to 38.
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return whole;
}

[[gnu::noinline]] char* PutLongScaled(char* p, uint64_t whole, int decimals) {
  char digits[40];
  const uint64_t low = EightDigits(uint32_t(whole % kEighth));
  const uint64_t middle = EightDigits(uint32_t(whole / kEighth % kEighth));
  const uint64_t top = EightDigits(uint32_t(whole / (kEighth * kEighth)));  // below 1000
  // top has at most three digits, so the first four of its eight characters are zeros and are left
  // out.
  std::memcpy(digits, reinterpret_cast<const char*>(&top) + 4, 4);
  std::memcpy(digits + 4, &middle, 8);
  std::memcpy(digits + 12, &low, 8);
  // The fixed 16-byte copies below can read beyond the twentieth digit; this keeps those bytes
  // initialised.
  std::memset(digits + 20, '0', 20);
  // For whole 5 with 3 decimals, 1 - 3 is raised to 1, so the copy starts at "0005" and the text
  // becomes "0.005".
  const int before = std::max(DecimalDigits(whole) - decimals, 1);
  std::memcpy(p, digits + 20 - before - decimals, 16);
  p += before;
  if (decimals == 0) return p;
  *p = '.';
  // The point has overwritten the first decimal of the copy above, so the decimals are copied
  // again behind it.
  std::memcpy(p + 1, digits + 20 - decimals, 16);
  return p + 1 + decimals;
}

}  // namespace decimal_text

char* WriteDecimalText(char* first, char* last, double value, int decimals) {
  return decimal_text::kNumberTexts[std::clamp(decimals, 0, 9)](first, last, value);
}

char* WriteTrimmedDecimalText(char* first, char* last, double value, int decimals) {
  char* end = WriteDecimalText(first, last, value, decimals);
  // Without a point nothing is trimmed: "100" keeps its zeros, and an empty text stays empty.
  char* point = static_cast<char*>(std::memchr(first, '.', size_t(end - first)));
  if (point != nullptr) {
    while (end > point + 1 && end[-1] == '0') --end;
    if (end == point + 1) end = point;
  }
  // "-0" (a negative value that rounds to zero) is zero.
  if (end - first == 2 && first[0] == '-' && first[1] == '0') {
    first[0] = '0';
    end = first + 1;
  }
  return end;
}

std::string TrimmedDecimalText(double value, int decimals) {
  // The longest finite value needs 320 characters: sign, 309 digits, point and 9 decimals.
  char text[400];
  return std::string(text, WriteTrimmedDecimalText(text, text + sizeof text, value, decimals));
}

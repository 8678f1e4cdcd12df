// Number texts of NC words: fixed-point texts, the cuts of trailing zeros
// and the number forms of the dialects' word rows.
#include "machine/nc_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// A number's text while it is formed, without heap allocations: to_chars
// writes at most 309 integer digits, a sign, a point and the decimals.
struct TNcNumberText {
  char c[400];
  size_t n = 0;
};

// True when cutting t to n characters drops only zeros behind the decimal
// point, or the point itself followed by zeros: the value stays the same.
bool NcCutKeepsValue(const TNcNumberText& t, size_t n) {
  const char* dotAt = static_cast<const char*>(std::memchr(t.c, '.', t.n));
  if (dotAt == nullptr) return false;
  const size_t dot = static_cast<size_t>(dotAt - t.c);
  if (dot > n || n > t.n) return false;
  for (size_t i = n; i < t.n; ++i)
    if (t.c[i] != '0' && !(i == dot && i == n)) return false;
  return true;
}

// Trailing-zero removal of a fixed-width text, position by position: while
// the character at p (1-based, from down to stop + 1) is "0", cut to p - 1.
// A text wider than its field has other characters at these positions; a
// cut is then made only where it drops nothing but zeros of the decimals.
void NcCutTrailingZeros(TNcNumberText& t, int from, int stop) {
  for (int p = from; p > stop; --p) {
    const size_t n = static_cast<size_t>(p - 1);
    if (t.n < static_cast<size_t>(p) || t.c[n] != '0' || !NcCutKeepsValue(t, n)) return;
    t.n = n;
  }
}

// When the character at p is "0", cut the text to n characters.
void NcCutIfZeroAt(TNcNumberText& t, int p, int n) {
  if (t.n >= static_cast<size_t>(p) && t.c[p - 1] == '0' && NcCutKeepsValue(t, static_cast<size_t>(n)))
    t.n = static_cast<size_t>(n);
}

constexpr double kNcDecimalScales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// The decimal text of x with d decimals as std::to_chars writes it (fixed,
// ties to even on the exact value), a value that rounds to zero without a
// sign, right-aligned in w characters. exactScale says that x * 10^d is
// exact in a double (x a float, d <= 4): the digits then come from the
// rounded integer, which is what to_chars rounds to, without its cost.
void PutNcFixedText(TNcNumberText& t, double x, int w, int d, bool exactScale) {
  t.n = 0;
  const double scaled = exactScale && d >= 0 && d <= 4 ? x * kNcDecimalScales[d] : 0.0;
  if (exactScale && d >= 0 && d <= 4 && std::fabs(scaled) < 9.0e15) {
    const int64_t r = static_cast<int64_t>(ncnumbers::NearestEven(scaled));
    uint64_t whole = static_cast<uint64_t>(r < 0 ? -r : r);
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, whole);
    size_t count = static_cast<size_t>(res.ptr - digits);
    const size_t decimals = static_cast<size_t>(d);
    if (r < 0) t.c[t.n++] = '-';
    if (count <= decimals) {  // 0.0dd: the leading zeros of the decimals
      t.c[t.n++] = '0';
      if (decimals > 0) t.c[t.n++] = '.';
      for (size_t k = count; k < decimals; ++k) t.c[t.n++] = '0';
      std::memcpy(t.c + t.n, digits, count);
      t.n += count;
    } else {
      std::memcpy(t.c + t.n, digits, count - decimals);
      t.n += count - decimals;
      if (decimals > 0) {
        t.c[t.n++] = '.';
        std::memcpy(t.c + t.n, digits + count - decimals, decimals);
        t.n += decimals;
      }
    }
  } else {
    const auto res = std::to_chars(t.c, t.c + sizeof t.c, x, std::chars_format::fixed, d);
    if (res.ec == std::errc()) {
      t.n = static_cast<size_t>(res.ptr - t.c);
    } else {
      t.c[0] = '0';
      t.n = 1;
    }
    // A value that rounds to zero is written without a sign.
    if (t.n > 0 && t.c[0] == '-') {
      bool zero = true;
      for (size_t i = 1; i < t.n && zero; ++i) zero = t.c[i] == '0' || t.c[i] == '.' || t.c[i] == '-';
      if (zero) {
        std::memmove(t.c, t.c + 1, t.n - 1);
        t.n -= 1;
      }
    }
  }
  if (static_cast<int>(t.n) < w) {
    const size_t pad = static_cast<size_t>(w) - t.n;
    std::memmove(t.c + pad, t.c, t.n);
    std::memset(t.c, ' ', pad);
    t.n += pad;
  }
}

}  // namespace

int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  // A double's nearest integer is a double: no wider type needed.
  const double r = ncnumbers::NearestEven(value);
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

namespace {

char* PutNcNarrow(char* q, float value, const ncnumbers::TNarrowForm& f, bool& point) {
  return f.Decimals == 3 ? ncnumbers::PutNarrowNumber<3>(q, value, f.Width, f.Keep, f.DropPoint, point)
                         : ncnumbers::PutNarrowNumber<4>(q, value, f.Width, f.Keep, f.DropPoint, point);
}

// A narrow form's number added to out; false when the text would not fit
// its field (the general way then cuts it).
bool AddNcNarrowNumber(float value, const ncnumbers::TNarrowForm& f, const char* wholeSuffix, TNcText& out) {
  // Written straight into the text where it has the room (at most 32 bytes).
  char spare[32];
  const bool direct = sizeof out.Chars - out.Size >= sizeof spare;
  char* const start = direct ? out.Chars + out.Size : spare;
  bool point = true;
  const char* const q = PutNcNarrow(start, value, f, point);
  if (q == nullptr) return false;
  const size_t n = static_cast<size_t>(q - start);
  if (direct) out.Size += n;
  else AddNcText(out, std::string_view(spare, n));
  if (!point) AddNcText(out, wholeSuffix);
  return true;
}

}  // namespace

std::string FormatFixedText(double x, int w, int d) {
  TNcNumberText t;
  PutNcFixedText(t, x, w, d, false);
  return std::string(t.c, t.n);
}

std::string FormatRoundedInteger(float value) {
  std::string t = std::to_string(RoundHalfEven(value));
  if (t.size() > 15) t.resize(15);
  return t;
}

void AddNcText(TNcText& t, std::string_view text) {
  const size_t k = std::min(text.size(), sizeof t.Chars - t.Size);
  std::memcpy(t.Chars + t.Size, text.data(), k);
  t.Size += k;
}

std::string_view NcTextView(const TNcText& t) { return std::string_view(t.Chars, t.Size); }

void AddNcNumber(const TNcWordsRow& row, float value, TNcText& out) {
  const double x = value;  // a float: x * 10^d is exact for d <= 4
  ncnumbers::TNarrowForm narrow;
  if (ncnumbers::NarrowFormOf(row.Number, narrow) && AddNcNarrowNumber(value, narrow, row.WholeSuffix, out)) return;
  TNcNumberText t;
  switch (row.Number) {
    case kNcMicrometre: {
      char digits[24];
      const auto res = std::to_chars(digits, digits + sizeof digits, RoundHalfEven(x * 1000.0));
      AddNcText(out, std::string_view(digits, static_cast<size_t>(res.ptr - digits)));
      return;
    }
    case kNcMicrometreSigned: {
      PutNcFixedText(t, x * 1000.0, 9, 0, true);
      size_t i = 0;
      while (i < t.n && t.c[i] == ' ') ++i;
      if (value >= 0.0f) AddNcText(out, "+");
      AddNcText(out, std::string_view(t.c + i, t.n - i));
      return;
    }
    case kNcMm3Point:
      PutNcFixedText(t, x, 9, 3, true);
      NcCutTrailingZeros(t, 9, 7);
      break;
    case kNcMm4Point:
      PutNcFixedText(t, x, 11, 4, true);
      NcCutTrailingZeros(t, 11, 7);
      break;
    case kNcMm4:
      PutNcFixedText(t, x, 11, 4, true);
      NcCutTrailingZeros(t, 11, 8);
      break;
    case kNcMm2:
      PutNcFixedText(t, x, 9, 2, true);
      break;
    case kNcInch4:
      PutNcFixedText(t, x / 25.4, 11, 4, false);
      NcCutTrailingZeros(t, 11, 8);
      NcCutIfZeroAt(t, 8, 6);
      break;
    case kNcMm3:
    case kNcMm3Short:
      PutNcFixedText(t, x, 9, 3, true);
      NcCutTrailingZeros(t, 9, 7);
      NcCutIfZeroAt(t, 7, 5);
      if (row.Number == kNcMm3Short && t.n > 8 && NcCutKeepsValue(t, 8)) t.n = 8;
      break;
  }
  size_t first = 0;
  while (first < t.n && t.c[first] == ' ') ++first;
  AddNcText(out, std::string_view(t.c + first, t.n - first));
  if (std::memchr(t.c + first, '.', t.n - first) == nullptr) AddNcText(out, row.WholeSuffix);
}

double NcNumberScale(const TNcWordsRow& row) {
  switch (row.Number) {
    case kNcMicrometre:
    case kNcMicrometreSigned: return 1000.0;
    case kNcInch4: return 1.0 / 25.4;
    default: return 1.0;
  }
}

std::string FormatNcNumber(const TNcWordsRow& row, float value) {
  TNcText t;
  AddNcNumber(row, value, t);
  return std::string(NcTextView(t));
}

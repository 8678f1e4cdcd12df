// The cell model of the row merge and its comparison with CombineRow16.
#include "combine_row_reference.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "relief/core/relief_work_buffer.h"

namespace combinerowref {

namespace {

// Checks CombineRow16 against a slow scalar model that works one cell at a time. ModelCell settles
// what each mode must give, and CombineRowDifferences runs the model once, then the real merge
// once per loop width on fresh copies of the same rows, comparing cells, source buffer and range.
// Limited results stay within -32766..32767, so arithmetic can't produce the two lowest 16-bit
// values, which ModelCell treats as no height in the source.
int16_t LimitCell(int32_t v) { return int16_t(v < -32766 ? -32766 : (v > 32767 ? 32767 : v)); }

}  // namespace

int16_t ModelCell(int mode, int16_t& source, int16_t target, int16_t highest, float zUnit) {
  // This test comes first, so mode 128 + 20 leaves the source alone too instead of setting a
  // no-height cell to 0.
  if (mode & 128 || (mode >= 9 && mode < 20)) return target;
  if (mode >= 20) {
    // The 0 is written back to the caller's source row and then takes part in the minimum: source
    // -32767 with target 500 gives 0 in both.
    if (source < -32766) source = 0;
    return std::min(source, target);
  }
  const int16_t s = source;
  if (s < -32766) return target;
  switch (mode) {
    case 0: return s;
    case 1: return std::max(s, target);
    case 2: return std::min(s, target);
    case 3: return LimitCell(-int32_t(s));
    case 4: return LimitCell(int32_t(target) + s);
    case 5: return LimitCell(int32_t(target) - s);
    // The source only decides whether the cell is touched; its height does not enter the result.
    case 6: return LimitCell(int32_t(highest) - target);
    case 7: {
      const double x = double(target) * double(s) * double(zUnit);
      // Written as a negation so that a NaN product, such as infinity times 0, also ends at -32766
      // and never reaches the integer conversion.
      if (!(x >= -32766.0)) return -32766;
      if (x > 32767.0) return 32767;
      // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
      return int16_t(std::nearbyint(x));
    }
    // Only the negated source is limited, so a target of -32767 wins the minimum and stays.
    case 8: return std::min(LimitCell(-int32_t(s)), target);
    default: return target;
  }
}

std::string CombineRowDifferences(const int16_t* source, const int16_t* target, int n, int mode, int16_t highest,
                                  float zUnit, int offset) {
  // Kept from call to call: rows of 64K cells are large blocks, which the
  // sanitizer's allocator maps fresh and unmaps each time.
  static thread_local std::vector<int16_t> ms, mt, sb, tb;
  ms.assign(source, source + n);
  mt.assign(target, target + n);
  // Must match the start values of lo and hi below, or an empty row would report a differing
  // range.
  int16_t mlo = 32767, mhi = -32767;
  for (int k = 0; k < n; ++k) {
    mt[size_t(k)] = ModelCell(mode, ms[size_t(k)], mt[size_t(k)], highest, zUnit);
    mlo = std::min(mlo, mt[size_t(k)]);
    mhi = std::max(mhi, mt[size_t(k)]);
  }
  constexpr int16_t kGuard = 12345;
  std::ostringstream out;
  for (const int width : {512, 256, 128, 0}) {
    sb.assign(size_t(n + 64), kGuard);
    tb.assign(size_t(n + 64), kGuard);
    // The row must fit behind the offset, so offset may be 64 at most.
    std::copy(source, source + n, sb.begin() + offset);
    std::copy(target, target + n, tb.begin() + offset);
    int16_t lo = 32767, hi = -32767;
    const int widest = ReliefMergeWidestLoop;
    // The widest loop is a global setting, so it is put back right after the call.
    ReliefMergeWidestLoop = width;
    CombineRow16(sb.data() + offset, tb.data() + offset, n, TReliefCombineMode(mode), highest, zUnit, lo, hi);
    ReliefMergeWidestLoop = widest;
    bool differs = false;
    // Runs over the guard cells as well, so a write before or behind the row is reported; cells
    // before it get a negative number.
    for (int k = 0; k < n + 64; ++k) {
      const bool row = k >= offset && k < offset + n;
      const int16_t wantS = row ? ms[size_t(k - offset)] : kGuard, wantT = row ? mt[size_t(k - offset)] : kGuard;
      if (tb[size_t(k)] != wantT || sb[size_t(k)] != wantS) {
        out << "loop " << width << " mode " << mode << " unit " << zUnit << " n " << n << " offset " << offset
            << " cell " << k - offset << ": source " << (row ? source[k - offset] : kGuard) << " target "
            << (row ? target[k - offset] : kGuard) << " gives " << tb[size_t(k)] << " (buffer " << sb[size_t(k)]
            << "), expected " << wantT << " (buffer " << wantS << ")\n";
        differs = true;
        break;
      }
    }
    if (differs) break;  // the first differing cell is the whole report
    if (lo != mlo || hi != mhi)
      out << "loop " << width << " mode " << mode << " n " << n << " offset " << offset << ": range " << lo << ".."
          << hi << ", expected " << mlo << ".." << mhi << "\n";
  }
  return out.str();
}

}  // namespace combinerowref

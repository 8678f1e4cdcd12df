// The work buffer of the relief operations and the combination modes.
//
// Sections: the buffer and the combination modes; 16-bit protocol; float
// protocol; kept copies; menu and range check.
#include "relief/core/relief_work_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TORV_RELIEF_AVX2 1
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/property_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_in_memory.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"

int32_t ReliefCopyFreeSpaceGuard = 0;
int ReliefMergeWidestLoop = 512;
size_t ReliefSpareRowsBytes = size_t(64) << 20;

namespace {

constexpr int16_t kLow = -32766;
constexpr int16_t kHigh = 32767;
constexpr const char* kSafetyCopyTempName = "ROSICH.$$$";
constexpr const char* kFloatMergeTempName = "SRELAR0.$MG";
constexpr int32_t kFreeSpaceReserve = 2097152;

inline int16_t Sat(int32_t v) { return int16_t(v < kLow ? kLow : (v > kHigh ? kHigh : v)); }

// One pass per row: the mode's value where the source has a height, the
// target's own elsewhere, and the range of what was stored. Each mode is its
// own instance, branch-free inside, so that the compiler can vectorise it.
template <typename Op>
void Each16(const int16_t* s, int16_t* t, int n, Op op, int16_t& lowest, int16_t& highest) {
  int16_t lo = lowest, hi = highest;
  for (int k = 0; k < n; ++k) {
    const int16_t sv = s[k], tv = t[k];
    const int16_t r = op(sv, tv);
    const int16_t v = sv < -32766 ? tv : r;
    t[k] = v;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  lowest = lo;
  highest = hi;
}

// Round half to even of a value already within the 16-bit range (the
// default rounding of the addition does it, as nearbyint would).
inline double RoundEvenInRange(double x) { return (x + 6755399441055744.0) - 6755399441055744.0; }

void CombineRow16Scalar(int16_t* s, int16_t* t, int n, TReliefCombineMode mode, int16_t headerHighest,
                        float zUnit, int16_t& lowest, int16_t& highest);

#if defined(__SSE2__)
// Folds the lowest and highest of eight cells into the running range.
inline void FoldRange(__m128i lo, __m128i hi, int16_t& lowest, int16_t& highest) {
  lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 8));
  hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 8));
  lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 4));
  hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 4));
  lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 2));
  hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 2));
  lowest = std::min(lowest, int16_t(_mm_extract_epi16(lo, 0)));
  highest = std::max(highest, int16_t(_mm_extract_epi16(hi, 0)));
}

// Eight cells at a time; the same results as the scalar loops (saturating
// 16-bit arithmetic, then the floor -32766; the conversion of mode 7 rounds
// half to even as the default rounding mode does).
template <int M>
int Combine8(int16_t* s, int16_t* t, int n, int16_t headerHighest, double unit, int16_t& lowest, int16_t& highest) {
  const __m128i floor = _mm_set1_epi16(kLow), empty = _mm_set1_epi16(kNoHeightCell), zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi16(headerHighest);
  const __m128d unitV = _mm_set1_pd(unit), lowD = _mm_set1_pd(kLow), highD = _mm_set1_pd(kHigh);
  __m128i lo = _mm_set1_epi16(lowest), hi = _mm_set1_epi16(highest);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
    const __m128i has = _mm_cmpgt_epi16(sv, empty);
    __m128i r;
    if constexpr (M == kRelCopy) {
      r = sv;
    } else if constexpr (M == kRelMax) {
      r = _mm_max_epi16(sv, tv);
    } else if constexpr (M == kRelMin) {
      r = _mm_min_epi16(sv, tv);
    } else if constexpr (M == kRelNegatedCopy) {
      r = _mm_max_epi16(_mm_subs_epi16(zero, sv), floor);
    } else if constexpr (M == kRelAdd) {
      r = _mm_max_epi16(_mm_adds_epi16(tv, sv), floor);
    } else if constexpr (M == kRelSubtract) {
      r = _mm_max_epi16(_mm_subs_epi16(tv, sv), floor);
    } else if constexpr (M == kRelInvertZ) {
      r = _mm_max_epi16(_mm_subs_epi16(top, tv), floor);
    } else if constexpr (M == kRelNegatedMin) {
      r = _mm_min_epi16(_mm_max_epi16(_mm_subs_epi16(zero, sv), floor), tv);
    } else if constexpr (M == kRelMultiply) {
      const __m128i low16 = _mm_mullo_epi16(tv, sv), high16 = _mm_mulhi_epi16(tv, sv);
      const __m128i p0 = _mm_unpacklo_epi16(low16, high16), p1 = _mm_unpackhi_epi16(low16, high16);
      auto scale = [&](__m128i p) {  // two exact products to two rounded, limited cells (as int32)
        __m128d x = _mm_mul_pd(_mm_cvtepi32_pd(p), unitV);
        x = _mm_min_pd(_mm_max_pd(x, lowD), highD);  // max takes lowD for a NaN
        return _mm_cvtpd_epi32(x);
      };
      const __m128i q0 = _mm_unpacklo_epi64(scale(p0), scale(_mm_shuffle_epi32(p0, 0x4E)));
      const __m128i q1 = _mm_unpacklo_epi64(scale(p1), scale(_mm_shuffle_epi32(p1, 0x4E)));
      r = _mm_packs_epi32(q0, q1);
    } else {  // kRelMinClear
      sv = _mm_and_si128(sv, has);  // empty sources count as 0, in the buffer as well (written only there)
      if (_mm_movemask_epi8(has) != 0xFFFF) _mm_storeu_si128(reinterpret_cast<__m128i*>(s + k), sv);
      r = _mm_min_epi16(sv, tv);
    }
    const __m128i v = M == kRelMinClear ? r : _mm_or_si128(_mm_and_si128(has, r), _mm_andnot_si128(has, tv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + k), v);
    lo = _mm_min_epi16(lo, v);
    hi = _mm_max_epi16(hi, v);
  }
  if (k > 0) FoldRange(lo, hi, lowest, highest);
  return k;
}
#endif

#if defined(TORV_RELIEF_AVX2)
// Mode 7 in the wide loops, exact and without conversion instructions. The
// cell is round-half-even of the double d = fl(P x u), P = target x source,
// u the float Z unit; each step below is exact:
// - vpmullw and vpmulhw give the low and high 16 bits of P (|P| <= 2^30);
//   the high ones with their top bit flipped and interleaved with the low
//   ones, each 32-bit lane holds P + 2^31;
// - that lane as the low half of a 64-bit pattern whose high half is
//   0x43300000 is the double D = 2^52 + 2^31 + P;
// - C = 2^52 + 2^31 has 22 significant bits and u at most 24, so C x u is a
//   double, and fma(D, u, -C x u) rounds the exact D x u - C x u = P x u
//   once: it is d;
// - for |d| < 2^51, d + 1.5 x 2^52 lies where the doubles are the
//   integers, so the addition rounds d half to even (the second rounding
//   of the cell loop, kept apart from the first), and the low 32 bits of
//   the sum are that integer in two's complement when |d| < 2^31.
// Per 128-bit lane the interleaving leaves cells 0-1, 2-3, 4-5 and 6-7 in
// the four vectors of doubles; two shuffles gather their low halves as
// cells 0-3 and 4-7, and the pack puts those in order.
// For |u| < 2 every lane has |d| < 2^31, also where the source is empty
// (those lanes are not stored). The signed pack then limits the integers
// to 32767 and the floor to -32766, as the cell loop limits products
// beyond the range. Other units (NaN, infinities, 2 and above) take the
// eight-cell loop.
constexpr double kExactOffset = 4503601774854144.0;  // 2^52 + 2^31
constexpr double kRoundShift = 6755399441055744.0;   // 1.5 x 2^52
constexpr int32_t kDoubleHighHalf = 0x43300000;  // of 2^52
inline bool FastMultiplyUnit(double unit) { return std::fabs(unit) < 2.0; }

// Folds the lowest and highest of 16 cells (32 with AVX-512) into the
// running range.
__attribute__((target("avx2"))) inline void FoldRange256(__m256i lo, __m256i hi, int16_t& lowest, int16_t& highest) {
  FoldRange(_mm_min_epi16(_mm256_castsi256_si128(lo), _mm256_extracti128_si256(lo, 1)),
            _mm_max_epi16(_mm256_castsi256_si128(hi), _mm256_extracti128_si256(hi, 1)), lowest, highest);
}
__attribute__((target("avx512f,avx512bw"))) inline void FoldRange512(__m512i lo, __m512i hi, int16_t& lowest,
                                                                     int16_t& highest) {
  // (masked extractions: the plain ones of this compiler warn about their undefined filler)
  const __m256i lo256 =
      _mm256_min_epi16(_mm512_maskz_extracti64x4_epi64(0xFF, lo, 0), _mm512_maskz_extracti64x4_epi64(0xFF, lo, 1));
  const __m256i hi256 =
      _mm256_max_epi16(_mm512_maskz_extracti64x4_epi64(0xFF, hi, 0), _mm512_maskz_extracti64x4_epi64(0xFF, hi, 1));
  FoldRange256(lo256, hi256, lowest, highest);
}

// Four doubles D to the cells in their low dwords.
__attribute__((target("avx2,fma"))) inline __m256d Rounded4(__m256i d, __m256d unit, __m256d offset) {
  return _mm256_add_pd(_mm256_fmadd_pd(_mm256_castsi256_pd(d), unit, offset), _mm256_set1_pd(kRoundShift));
}

// Sixteen cells of mode 7 (see above), still to be limited below and
// blended where the source is empty.
__attribute__((target("avx2,fma"))) inline __m256i Multiply16(__m256i tv, __m256i sv, __m256d unit, __m256d offset) {
  const __m256i low = _mm256_mullo_epi16(tv, sv);
  const __m256i high = _mm256_xor_si256(_mm256_mulhi_epi16(tv, sv), _mm256_set1_epi16(INT16_MIN));
  const __m256i p0 = _mm256_unpacklo_epi16(low, high), p1 = _mm256_unpackhi_epi16(low, high);
  const __m256i hw = _mm256_set1_epi32(kDoubleHighHalf);
  const __m256d a0 = Rounded4(_mm256_unpacklo_epi32(p0, hw), unit, offset);
  const __m256d a1 = Rounded4(_mm256_unpackhi_epi32(p0, hw), unit, offset);
  const __m256d a2 = Rounded4(_mm256_unpacklo_epi32(p1, hw), unit, offset);
  const __m256d a3 = Rounded4(_mm256_unpackhi_epi32(p1, hw), unit, offset);
  const __m256i x = _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castpd_ps(a0), _mm256_castpd_ps(a1), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i y = _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castpd_ps(a2), _mm256_castpd_ps(a3), _MM_SHUFFLE(2, 0, 2, 0)));
  return _mm256_packs_epi32(x, y);
}

// Sixteen cells at a time where the processor has AVX2 and FMA: the same
// operations as Combine8 on wider registers, and mode 7 as above.
template <int M>
__attribute__((target("avx2,fma"))) int Combine16(int16_t* s, int16_t* t, int n, int16_t headerHighest,
                                                  double unit, int16_t& lowest, int16_t& highest) {
  const __m256i floor = _mm256_set1_epi16(kLow), empty = _mm256_set1_epi16(kNoHeightCell);
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(headerHighest);
  const __m256d unitV = _mm256_set1_pd(unit), offset = _mm256_set1_pd(-kExactOffset * unit);
  __m256i lo = _mm256_set1_epi16(lowest), hi = _mm256_set1_epi16(highest);
  int k = 0;
#pragma GCC unroll 4  // four vectors per turn keep the loads ahead of the stores
  for (; k + 16 <= n; k += 16) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
    const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
    const __m256i has = _mm256_cmpgt_epi16(sv, empty);
    __m256i r;
    if constexpr (M == kRelCopy) {
      r = sv;
    } else if constexpr (M == kRelMax) {
      r = _mm256_max_epi16(sv, tv);
    } else if constexpr (M == kRelMin) {
      r = _mm256_min_epi16(sv, tv);
    } else if constexpr (M == kRelNegatedCopy) {
      r = _mm256_max_epi16(_mm256_subs_epi16(zero, sv), floor);
    } else if constexpr (M == kRelAdd) {
      r = _mm256_max_epi16(_mm256_adds_epi16(tv, sv), floor);
    } else if constexpr (M == kRelSubtract) {
      r = _mm256_max_epi16(_mm256_subs_epi16(tv, sv), floor);
    } else if constexpr (M == kRelInvertZ) {
      r = _mm256_max_epi16(_mm256_subs_epi16(top, tv), floor);
    } else if constexpr (M == kRelNegatedMin) {
      r = _mm256_min_epi16(_mm256_max_epi16(_mm256_subs_epi16(zero, sv), floor), tv);
    } else if constexpr (M == kRelMultiply) {
      r = _mm256_max_epi16(Multiply16(tv, sv, unitV, offset), floor);
    } else {  // kRelMinClear
      sv = _mm256_and_si256(sv, has);  // empty sources count as 0, in the buffer as well
      if (_mm256_movemask_epi8(has) != -1) _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + k), sv);
      r = _mm256_min_epi16(sv, tv);
    }
    const __m256i v = M == kRelMinClear ? r : _mm256_blendv_epi8(tv, r, has);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + k), v);
    lo = _mm256_min_epi16(lo, v);
    hi = _mm256_max_epi16(hi, v);
  }
  if (k > 0) FoldRange256(lo, hi, lowest, highest);
  return k;
}

// The constants of one row for the 32-cell loop.
struct TWideConstants {
  __m512i floor, empty, top;
  __m512d unit, offset;
};

// Eight doubles D to the cells in their low dwords.
__attribute__((target("avx512f,avx512bw"))) inline __m512d Rounded8(__m512i d, const TWideConstants& c) {
  return _mm512_add_pd(_mm512_fmadd_pd(_mm512_castsi512_pd(d), c.unit, c.offset), _mm512_set1_pd(kRoundShift));
}

// 32 cells of mode 7, as Multiply16.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Multiply32(__m512i tv, __m512i sv,
                                                                      const TWideConstants& c) {
  const __m512i low = _mm512_mullo_epi16(tv, sv);
  const __m512i high = _mm512_xor_si512(_mm512_mulhi_epi16(tv, sv), _mm512_set1_epi16(INT16_MIN));
  const __m512i p0 = _mm512_unpacklo_epi16(low, high), p1 = _mm512_unpackhi_epi16(low, high);
  const __m512i hw = _mm512_set1_epi32(kDoubleHighHalf);
  const __m512d a0 = Rounded8(_mm512_unpacklo_epi32(p0, hw), c);
  const __m512d a1 = Rounded8(_mm512_unpackhi_epi32(p0, hw), c);
  const __m512d a2 = Rounded8(_mm512_unpacklo_epi32(p1, hw), c);
  const __m512d a3 = Rounded8(_mm512_unpackhi_epi32(p1, hw), c);
  const __m512i x = _mm512_castps_si512(
      _mm512_shuffle_ps(_mm512_castpd_ps(a0), _mm512_castpd_ps(a1), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m512i y = _mm512_castps_si512(
      _mm512_shuffle_ps(_mm512_castpd_ps(a2), _mm512_castpd_ps(a3), _MM_SHUFFLE(2, 0, 2, 0)));
  return _mm512_packs_epi32(x, y);
}

// 32 cells merged as Combine16 does where the source has a height (has);
// sv becomes the buffer's new cells (mode 20).
template <int M>
__attribute__((target("avx512f,avx512bw"))) inline __m512i Step32(__m512i& sv, __m512i tv, __mmask32 has,
                                                                  const TWideConstants& c) {
  const __m512i zero = _mm512_setzero_si512();
  if constexpr (M == kRelCopy) return _mm512_mask_blend_epi16(has, tv, sv);
  if constexpr (M == kRelMax) return _mm512_mask_max_epi16(tv, has, sv, tv);
  if constexpr (M == kRelMin) return _mm512_mask_min_epi16(tv, has, sv, tv);
  if constexpr (M == kRelNegatedCopy) return _mm512_mask_max_epi16(tv, has, _mm512_subs_epi16(zero, sv), c.floor);
  if constexpr (M == kRelAdd) return _mm512_mask_max_epi16(tv, has, _mm512_adds_epi16(tv, sv), c.floor);
  if constexpr (M == kRelSubtract) return _mm512_mask_max_epi16(tv, has, _mm512_subs_epi16(tv, sv), c.floor);
  if constexpr (M == kRelInvertZ) return _mm512_mask_max_epi16(tv, has, _mm512_subs_epi16(c.top, tv), c.floor);
  if constexpr (M == kRelNegatedMin)
    return _mm512_mask_min_epi16(tv, has, _mm512_max_epi16(_mm512_subs_epi16(zero, sv), c.floor), tv);
  if constexpr (M == kRelMultiply) return _mm512_mask_max_epi16(tv, has, Multiply32(tv, sv, c), c.floor);
  if constexpr (M == kRelMinClear) {
    sv = _mm512_maskz_mov_epi16(has, sv);  // empty sources count as 0, in the buffer as well
    return _mm512_min_epi16(sv, tv);
  }
}

// 32 cells, or the live ones of them (Tail: through masked loads and
// stores, which stay within the row).
template <int M, bool Tail>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void Block32(int16_t* s, int16_t* t, __mmask32 live,
                                                                              const TWideConstants& c, __m512i& lo,
                                                                              __m512i& hi) {
  __m512i sv = Tail ? _mm512_maskz_loadu_epi16(live, s) : _mm512_loadu_si512(s);
  const __m512i tv = Tail ? _mm512_maskz_loadu_epi16(live, t) : _mm512_loadu_si512(t);
  const __mmask32 has = _mm512_mask_cmpgt_epi16_mask(live, sv, c.empty);
  const __m512i v = Step32<M>(sv, tv, has, c);
  if constexpr (M == kRelMinClear) _mm512_mask_storeu_epi16(s, live & ~has, sv);
  if constexpr (Tail) {
    _mm512_mask_storeu_epi16(t, live, v);
    lo = _mm512_mask_min_epi16(lo, live, lo, v);
    hi = _mm512_mask_max_epi16(hi, live, hi, v);
  } else {
    _mm512_storeu_si512(t, v);
    lo = _mm512_min_epi16(lo, v);
    hi = _mm512_max_epi16(hi, v);
  }
}

// The whole row, 32 cells at a time, where the processor has AVX-512 with
// its 16-bit instructions; the last cells masked.
template <int M>
__attribute__((target("avx512f,avx512bw"))) void Combine32(int16_t* s, int16_t* t, int n, int16_t headerHighest,
                                                           double unit, int16_t& lowest, int16_t& highest) {
  const TWideConstants c{_mm512_set1_epi16(kLow), _mm512_set1_epi16(kNoHeightCell), _mm512_set1_epi16(headerHighest),
                         _mm512_set1_pd(unit), _mm512_set1_pd(-kExactOffset * unit)};
  __m512i lo = _mm512_set1_epi16(lowest), hi = _mm512_set1_epi16(highest);
  // Masked cells up to the target's next 64-byte boundary, so that the
  // full loads and stores of the target never straddle two cache lines.
  int k = std::min(n, int((64 - (reinterpret_cast<uintptr_t>(t) & 63)) & 63) / 2);
  if (k > 0) Block32<M, true>(s, t, (__mmask32(1) << k) - 1, c, lo, hi);
  for (; k + 32 <= n; k += 32) Block32<M, false>(s + k, t + k, ~__mmask32(0), c, lo, hi);
  if (k < n) Block32<M, true>(s + k, t + k, (__mmask32(1) << (n - k)) - 1, c, lo, hi);
  FoldRange512(lo, hi, lowest, highest);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#endif

// The widest loop the processor offers for the cells it can take, then the
// next narrower one; returns the cells done.
template <int M>
int CombineWide(int16_t* s, int16_t* t, int n, int16_t headerHighest, double unit, int16_t& lowest,
                int16_t& highest) {
  int done = 0;
#if defined(TORV_RELIEF_AVX2)
  if (M != kRelMultiply || FastMultiplyUnit(unit)) {
    if (ReliefMergeWidestLoop >= 512 && HasAvx512()) {
      Combine32<M>(s, t, n, headerHighest, unit, lowest, highest);
      return n;
    }
    if (ReliefMergeWidestLoop >= 256 && HasAvx2()) done = Combine16<M>(s, t, n, headerHighest, unit, lowest, highest);
  }
#endif
#if defined(__SSE2__)
  if (ReliefMergeWidestLoop >= 128) done += Combine8<M>(s + done, t + done, n - done, headerHighest, unit, lowest, highest);
#endif
  return done;
}

}  // namespace

void CombineRow16(int16_t* s, int16_t* t, int n, TReliefCombineMode mode, int16_t headerHighest, float zUnit,
                  int16_t& lowest, int16_t& highest) {
  int done = 0;
  const double unit = zUnit;
  if (!(mode & kRelInactive)) {
    switch (mode >= kRelMinClear ? kRelMinClear : mode) {
      case kRelCopy: done = CombineWide<kRelCopy>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelMax: done = CombineWide<kRelMax>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelMin: done = CombineWide<kRelMin>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelNegatedCopy: done = CombineWide<kRelNegatedCopy>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelAdd: done = CombineWide<kRelAdd>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelSubtract: done = CombineWide<kRelSubtract>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelInvertZ: done = CombineWide<kRelInvertZ>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelMultiply: done = CombineWide<kRelMultiply>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelNegatedMin: done = CombineWide<kRelNegatedMin>(s, t, n, headerHighest, unit, lowest, highest); break;
      case kRelMinClear: done = CombineWide<kRelMinClear>(s, t, n, headerHighest, unit, lowest, highest); break;
      default: break;
    }
  }
  CombineRow16Scalar(s + done, t + done, n - done, mode, headerHighest, zUnit, lowest, highest);
}

namespace {

void CombineRow16Scalar(int16_t* s, int16_t* t, int n, TReliefCombineMode mode, int16_t headerHighest,
                        float zUnit, int16_t& lowest, int16_t& highest) {
  if (mode & kRelInactive || (mode >= 9 && mode < kRelMinClear)) {
    // An inactive operation, and modes 9 to 19, leave the relief as it is.
    Each16(s, t, n, [](int16_t, int16_t tv) { return tv; }, lowest, highest);
    return;
  }
  if (mode >= kRelMinClear) {
    int16_t lo = lowest, hi = highest;
    for (int k = 0; k < n; ++k) {
      const int16_t sv = s[k] < -32766 ? int16_t(0) : s[k];
      s[k] = sv;  // the safety copy keeps the 0
      const int16_t v = sv < t[k] ? sv : t[k];
      t[k] = v;
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    lowest = lo;
    highest = hi;
    return;
  }
  switch (mode) {
    case kRelCopy: Each16(s, t, n, [](int16_t sv, int16_t) { return sv; }, lowest, highest); break;
    case kRelMax: Each16(s, t, n, [](int16_t sv, int16_t tv) { return sv > tv ? sv : tv; }, lowest, highest); break;
    case kRelMin: Each16(s, t, n, [](int16_t sv, int16_t tv) { return sv < tv ? sv : tv; }, lowest, highest); break;
    case kRelNegatedCopy:
      Each16(s, t, n, [](int16_t sv, int16_t) { return Sat(-int32_t(sv)); }, lowest, highest);
      break;
    case kRelAdd:
      Each16(s, t, n, [](int16_t sv, int16_t tv) { return Sat(int32_t(tv) + sv); }, lowest, highest);
      break;
    case kRelSubtract:
      Each16(s, t, n, [](int16_t sv, int16_t tv) { return Sat(int32_t(tv) - sv); }, lowest, highest);
      break;
    case kRelInvertZ:
      Each16(s, t, n, [headerHighest](int16_t, int16_t tv) { return Sat(int32_t(headerHighest) - tv); }, lowest,
             highest);
      break;
    case kRelMultiply: {
      const double unit = zUnit;
      Each16(s, t, n,
             [unit](int16_t sv, int16_t tv) {
               double x = double(tv) * double(sv) * unit;
               x = !(x >= kLow) ? double(kLow) : (x > kHigh ? double(kHigh) : x);  // a NaN unit gives the lowest
               return int16_t(RoundEvenInRange(x));
             },
             lowest, highest);
      break;
    }
    case kRelNegatedMin:
      Each16(s, t, n,
             [](int16_t sv, int16_t tv) {
               const int16_t neg = Sat(-int32_t(sv));
               return neg < tv ? neg : tv;
             },
             lowest, highest);
      break;
    default: break;
  }
}

}  // namespace

void CombineRowFloat(float* s, float* t, int n, TReliefCombineMode mode, float headerHighest, float& lowest,
                     float& highest) {
  const bool inactive = (mode & kRelInactive) != 0;
  for (int k = 0; k < n && !inactive; ++k) {
    float& tv = t[k];
    if (mode >= kRelMinClear) {
      if (!(s[k] > kNoHeightFloat)) s[k] = 0.0f;
      if (s[k] < tv) tv = s[k];
      continue;
    }
    const float sv = s[k];
    if (!(sv > kNoHeightFloat)) continue;
    switch (mode) {
      case kRelCopy: tv = sv; break;
      case kRelMax: if (sv > tv) tv = sv; break;
      case kRelMin: if (sv < tv) tv = sv; break;
      case kRelNegatedCopy: tv = -sv; break;
      case kRelAdd: tv = tv + sv; break;
      case kRelSubtract: tv = tv - sv; break;
      case kRelInvertZ: tv = headerHighest - tv; break;
      case kRelMultiply: tv = std::clamp(tv * sv, kNoHeightFloat, -kNoHeightFloat); break;
      case kRelNegatedMin: if (-sv < tv) tv = -sv; break;
      default: break;
    }
  }
  for (int k = 0; k < n; ++k) {
    lowest = std::min(lowest, t[k]);
    highest = std::max(highest, t[k]);
  }
}

// --- 16-bit protocol -------------------------------------------------------------------------------

namespace {

// The rows of the last closed buffer, kept for the next one of the same
// size (a recompute opens one per operation); at most ReliefSpareRowsBytes.
struct TSpareRows {
  std::vector<std::vector<int16_t>> rows;
  bool empty = false;  // every cell without height: the close emptied them behind its copy
} gSpare;

// The spare rows when they fit g: with every cell without height, ready to
// use (false: none taken, or taken still to be emptied).
bool TakeSpareRows(TReliefGrid& g, bool& empty) {
  empty = false;
  if (gSpare.rows.size() != g.header.rows || gSpare.rows.empty() || gSpare.rows[0].size() != g.header.cellsPerRow)
    return false;
  g.rows16.swap(gSpare.rows);
  gSpare.rows.clear();
  empty = gSpare.empty;
  gSpare.empty = false;
  return true;
}

// True when g's rows will serve the next buffer of their size.
bool KeptAsSpareRows(const TReliefGrid& g) {
  const size_t bytes = g.rows16.empty() ? 0 : g.rows16.size() * g.rows16[0].size() * 2;
  return bytes > 0 && bytes <= ReliefSpareRowsBytes && g.rowsFloat.empty();
}

// emptied: every cell of the rows is without height.
void FreeWorkRows(TReliefGrid& g, bool emptied = false) {
  if (KeptAsSpareRows(g)) {
    for (const auto& row : g.rows16)
      if (ReliefRowBuffer == row.data()) ReliefRowBuffer = nullptr;
    gSpare.rows.swap(g.rows16);
    gSpare.empty = emptied;
    g.rows16.clear();
  }
  FreeReliefRows(g);
}

// The safety copy goes to its file in parts of at most this many bytes,
// each written from the rows where they lie (one gathered write); the list
// of a part's rows is reused from copy to copy.
constexpr size_t kCopyPartBytes = size_t(1024) << 10;
std::vector<plat::TWritePiece> gCopyPieces;

#if defined(TORV_RELIEF_AVX2)
// FoldCopyRange 32 cells at a time with AVX-512: an empty cell is left out
// of the lowest by a mask; the last cells masked.
__attribute__((target("avx512f,avx512bw"))) void FoldCopyRange32(const int16_t* cells, size_t n, int16_t& lowest,
                                                                  int16_t& highest) {
  const __m512i empty = _mm512_set1_epi16(kNoHeightCell);
  __m512i lo = _mm512_set1_epi16(lowest), hi = _mm512_set1_epi16(highest);
  size_t k = 0;
  for (; k + 32 <= n; k += 32) {
    const __m512i v = _mm512_loadu_si512(cells + k);
    lo = _mm512_mask_min_epi16(lo, _mm512_cmpneq_epi16_mask(v, empty), lo, v);
    hi = _mm512_max_epi16(hi, v);
  }
  if (k < n) {
    const __mmask32 live = (__mmask32(1) << (n - k)) - 1;
    const __m512i v = _mm512_maskz_loadu_epi16(live, cells + k);
    lo = _mm512_mask_min_epi16(lo, _mm512_mask_cmpneq_epi16_mask(live, v, empty), lo, v);
    hi = _mm512_mask_max_epi16(hi, live, hi, v);
  }
  FoldRange512(lo, hi, lowest, highest);
}

// 16 cells at a time with AVX2: an empty cell (0x8001) turned into the
// highest value (0x7FFF) by an xor before the lowest; gives the cells done.
__attribute__((target("avx2"))) size_t FoldCopyRange16(const int16_t* cells, size_t n, int16_t& lowest,
                                                        int16_t& highest) {
  const __m256i empty = _mm256_set1_epi16(kNoHeightCell), turn = _mm256_set1_epi16(int16_t(kNoHeightCell ^ kHigh));
  __m256i lo = _mm256_set1_epi16(lowest), hi = _mm256_set1_epi16(highest);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + k));
    lo = _mm256_min_epi16(lo, _mm256_xor_si256(v, _mm256_and_si256(_mm256_cmpeq_epi16(v, empty), turn)));
    hi = _mm256_max_epi16(hi, v);
  }
  FoldRange256(lo, hi, lowest, highest);
  return k;
}
#endif

// The range of n cells as the safety copy's header holds it, folded into
// lowest and highest: the lowest of the cells with a height, the highest of
// all (an empty cell, -32767, counts only where nothing is above it). The
// widest loop ReliefMergeWidestLoop and the processor allow.
void FoldCopyRange(const int16_t* cells, size_t n, int16_t& lowest, int16_t& highest) {
  size_t k = 0;
#if defined(TORV_RELIEF_AVX2)
  if (ReliefMergeWidestLoop >= 512 && HasAvx512()) {
    FoldCopyRange32(cells, n, lowest, highest);
    return;
  }
  if (ReliefMergeWidestLoop >= 256 && HasAvx2()) k = FoldCopyRange16(cells, n, lowest, highest);
#endif
  int16_t lo = lowest, hi = highest;
#if defined(__SSE2__)
  if (ReliefMergeWidestLoop >= 128 && n - k >= 8) {
    const __m128i empty = _mm_set1_epi16(kNoHeightCell), top = _mm_set1_epi16(kHigh);
    __m128i vlo = _mm_set1_epi16(lo), vhi = _mm_set1_epi16(hi);
    for (; k + 8 <= n; k += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
      const __m128i isEmpty = _mm_cmpeq_epi16(v, empty);
      vlo = _mm_min_epi16(vlo, _mm_or_si128(_mm_andnot_si128(isEmpty, v), _mm_and_si128(isEmpty, top)));
      vhi = _mm_max_epi16(vhi, v);
    }
    FoldRange(vlo, vhi, lo, hi);
  }
#endif
  for (; k < n; ++k) {
    const int16_t cell = cells[k];
    lo = cell != kNoHeightCell && cell < lo ? cell : lo;
    hi = cell > hi ? cell : hi;
  }
  lowest = lo;
  highest = hi;
}

// The safety copy of g (see WriteReliefSafetyCopy); its range from known
// when the merge gathered it for every row. With emptyRows (g's own rows)
// each part's rows are set without height once written, while they are in
// the cache: the next buffer of the size need not fill them. True when the
// copy was saved and every row emptied.
bool WriteSafetyCopyOf(const TReliefGrid& g, const TSafetyCopyRange* known,
                       std::vector<std::vector<int16_t>>* emptyRows);

}  // namespace

void FoldSafetyCopyRange(const int16_t* cells, size_t n, int16_t& lowest, int16_t& highest) {
  FoldCopyRange(cells, n, lowest, highest);
}

bool OpenReliefWorkBuffer(TReliefGrid& g, int& rowIndex) {
  ErrorCode = 0;
  FreeReliefRows(g);
  ReadCurrentReliefHeader(g.header);
  g.header.cellFormat = g.header.cellFormat == kFloatCellFormat ? 0 : g.header.cellFormat;
  rowIndex = 0;
  if (!ReliefWithinLimits(g.header)) {
    ShowMessageNumber(42);
    ErrorCode = 1;
    return false;
  }
  bool empty = false;
  if (!TakeSpareRows(g, empty) && !AllocateRelief16Rows(g)) {
    ErrorCode = 1;
    return false;
  }
  if (empty) ReliefRowBuffer = g.rows16[0].data();
  else FillRelief16(g, kNoHeightCell);
  return true;
}

void CloseReliefWorkBuffer(TReliefGrid& g, int32_t keep, TReliefCombineMode mode) {
  if (ErrorCode == 0 && g.HasRows()) {
    if (FloatReliefMode) {
      // A generator that computes 16-bit cells merges into the float work
      // relief in mm.
      ConvertWorkBufferToFloat(g);
      QuietFileError = 0;
      CommitFloatReliefToWork(g, keep >= 0 ? 1 : 0, mode);
      return;
    }
    // Where the safety copy surely follows (no free-space guard may skip
    // it), the relief's old file becomes its temporary, written over in
    // place: one file less to free and one less to fill with fresh pages.
    // The merge gathers the copy's range while each row is in the cache; the
    // copy empties the rows behind its writes for the next buffer, where
    // they serve one: larger rows are freed as they are, not emptied first.
    const bool copy = keep >= 0;
    TSafetyCopyRange range;
    MergeGridIntoCurrentRelief(g, mode, copy && ReliefCopyFreeSpaceGuard <= 0 ? kSafetyCopyTempName : nullptr,
                               copy ? &range : nullptr);
    if (ErrorCode == 0 && copy) {
      FreeWorkRows(g, WriteSafetyCopyOf(g, &range, KeptAsSpareRows(g) ? &g.rows16 : nullptr));
      return;
    }
  }
  FreeWorkRows(g);
}

void CombineWorkIntoCurrentRelief(TReliefGrid& g, TReliefCombineMode mode) { MergeGridIntoCurrentRelief(g, mode); }

void WriteReliefSafetyCopy(const TReliefGrid& g) { WriteSafetyCopyOf(g, nullptr, nullptr); }

namespace {

bool WriteSafetyCopyOf(const TReliefGrid& g, const TSafetyCopyRange* known,
                       std::vector<std::vector<int16_t>>* emptyRows) {
  if (ReliefCopyFreeSpaceGuard > 0 &&
      int64_t(GetDiskFreeClamped(0)) - kFreeSpaceReserve < int64_t(ReliefCopyFreeSpaceGuard))
    return false;
  const size_t partCells = kCopyPartBytes / 2;
  try {
    gCopyPieces.clear();
    gCopyPieces.reserve(g.rows16.size());  // a part never holds more rows
  } catch (const std::bad_alloc&) {
    ErrorCode = 1;
    return false;
  }
  TReliefHeader h = g.header;
  memset(h.rowTable, 0, sizeof h.rowTable);
  // The copy's range is that of its own cells, not of the relief it was
  // merged into: the same operation always leaves the same copy. Unless the
  // merge gathered it, it is known after the last row; the header is
  // written again then.
  const bool rangeKnown = known != nullptr && known->rows == g.rows16.size();
  int16_t lowest = rangeKnown ? known->lowest : kHigh, highest = rangeKnown ? known->highest : kNoHeightCell;
  auto putRange = [&] {
    h.lowestCell = highest == kNoHeightCell ? 0 : lowest;
    h.highestCell = highest == kNoHeightCell ? 0 : highest;
  };
  if (rangeKnown) putRange();
  TWholeFileSave save;
  save.durable = false;  // a work file beside the relief
  save.overTemp = true;   // a temporary found (the relief's old file) is written over
  bool ok = BeginWholeFileSave(save, kReliefSafetyCopyName, kSafetyCopyTempName) &&
            PutWholeFileBytes(save, &h, kReliefHeaderBytes);
  size_t used = 0, emptied = 0;
  auto empty = [&](size_t rows) {  // the rows before `rows` written: emptied while in the cache
    for (; emptyRows != nullptr && emptied < rows; ++emptied)
      std::fill((*emptyRows)[emptied].begin(), (*emptyRows)[emptied].end(), kNoHeightCell);
  };
  auto putPart = [&](size_t rows) {
    if (ok && !gCopyPieces.empty()) ok = PutWholeFilePieces(save, gCopyPieces.data(), gCopyPieces.size());
    if (ok) empty(rows);
    gCopyPieces.clear();
    used = 0;
  };
  for (size_t r = 0; ok && r < g.rows16.size(); ++r) {
    const std::vector<int16_t>& row = g.rows16[r];
    if (!rangeKnown) FoldCopyRange(row.data(), row.size(), lowest, highest);
    if (used + row.size() > partCells) putPart(r);
    if (row.size() > partCells) {  // wider than a part: a part of its own
      ok = ok && PutWholeFileBytes(save, row.data(), uint32_t(row.size() * 2));
      if (ok) empty(r + 1);
      continue;
    }
    if (!row.empty()) gCopyPieces.push_back({row.data(), row.size() * 2});
    used += row.size();
  }
  putPart(g.rows16.size());
  if (!rangeKnown) {
    putRange();
    ok = ok && PutWholeFileBytesAt(save, 0, &h, kReliefHeaderBytes);
  }
  if (ok && FinishWholeFileSave(save, true)) return emptyRows != nullptr && emptied == g.rows16.size();
  ShowWholeFileSaveFailure(save);
  ErrorCode = 1011;
  return false;
}

}  // namespace

// --- float protocol --------------------------------------------------------------------------------

void CommitFloatReliefToWork(TReliefGrid& g, int32_t keep, TReliefCombineMode mode) {
  if (QuietFileError == 0 && g.HasRows()) {
    CombineFloatIntoWorkRelief(g, mode);
    if (QuietFileError == 0 && keep != 0) WriteFloatReliefSafetyCopy(g);
  }
  FreeReliefRows(g);
}

void CombineFloatIntoWorkRelief(TReliefGrid& g, TReliefCombineMode mode) {
  plat::TPasFile in;
  plat::Assign(in, kFloatWorkReliefName);
  ResetFileQuiet(in, 4, 0);
  if (in.state < plat::kFileInput) return;
  TReliefHeader h{};
  uint32_t count = 0;
  BlockReadQuiet(in, &h, 32, count);
  if (count != 32 || !ReliefWithinLimits(h)) {
    CloseFileQuiet(in);
    if (QuietFileError == 0) QuietFileError = 1;
    return;
  }
  plat::TPasFile out;
  plat::Assign(out, kFloatMergeTempName);
  RewriteFileQuiet(out, 4);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  BlockWriteQuiet(out, &h, 32, count);
  bool failed = count != 32;
  const int columns = h.cellsPerRow;
  const int n = std::min<int>(columns, g.rowsFloat.empty() ? 0 : int(g.rowsFloat[0].size()));
  const int gridRows = int(g.rowsFloat.size());
  std::vector<float> row(size_t(std::max(columns, 1)));
  float lowest = -kNoHeightFloat, highest = kNoHeightFloat;
  for (int j = 0; j < h.rows && !failed; ++j) {
    BlockReadQuiet(in, row.data(), uint32_t(columns), count);
    const int source = gridRows - 1 - j;
    if (int(count) == columns && source >= 0) {
      CombineRowFloat(g.rowsFloat[size_t(source)].data(), row.data(), n, mode, h.highestHeight, lowest, highest);
      for (int k = n; k < columns; ++k) {
        lowest = std::min(lowest, row[size_t(k)]);
        highest = std::max(highest, row[size_t(k)]);
      }
    }
    uint32_t written = 0;
    if (count > 0) BlockWriteQuiet(out, row.data(), count, written);
    if (written != count) failed = true;
    if (int(count) != columns || QuietFileError != 0) break;
    if (j % 4 == 0 && PollEscapeAbort()) {
      QuietFileError = 1;
      failed = true;
    }
  }
  if (!failed && QuietFileError == 0) {
    h.lowestHeight = lowest;
    h.highestHeight = highest;
    WriteReliefHeaderOfOpenFile(out, h);
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  if (failed || QuietFileError != 0) {
    const int16_t error = QuietFileError != 0 ? QuietFileError : int16_t(1011);
    EraseFileQuiet(kFloatMergeTempName);
    QuietFileError = error;
    return;
  }
  RenameFileQuiet(kFloatMergeTempName, kFloatWorkReliefName);
}

void WriteFloatReliefSafetyCopy(const TReliefGrid& g) {
  plat::TPasFile f;
  plat::Assign(f, kReliefSafetyCopyName);
  RewriteFileQuiet(f, 4);
  if (f.state < plat::kFileInput) return;
  TReliefHeader h = g.header;
  memset(h.rowTable, 0, sizeof h.rowTable);
  uint32_t count = 0;
  BlockWriteQuiet(f, &h, 32, count);
  for (const auto& row : g.rowsFloat) {
    BlockWriteQuiet(f, row.data(), uint32_t(row.size()), count);
    if (count != row.size()) break;
  }
  CloseFileQuiet(f);
}

void ConvertWorkBufferToFloat(TReliefGrid& g) {
  if (g.rows16.empty()) return;
  g.rowsFloat.assign(g.rows16.size(), {});
  for (size_t r = 0; r < g.rows16.size(); ++r) {
    const auto& cells = g.rows16[r];
    auto& heights = g.rowsFloat[r];
    heights.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
      heights[i] = cells[i] < -32766 ? kNoHeightFloat : g.header.originZ + g.header.zUnit * float(cells[i]);
  }
  FreeRelief16Rows(g);
  g.header.cellFormat = kFloatCellFormat;
}

// --- kept copies -----------------------------------------------------------------------------------

int CombineOperationReliefIntoWork(int32_t n, TReliefCombineMode mode) {
  if (n <= 0) return 0;
  const std::string name = BuildObjectReliefName(n);
  // The 16-bit merge opens the copy once and finds a missing one itself.
  if (!FloatReliefMode) return MergeKeptCopyIntoCurrentRelief(name, mode) ? 1 : 0;
  if (!FileExistsPlain(name)) return 0;
  TReliefGrid g;
  if (!LoadKeptReliefCopy(name, g)) return 0;
  CloseReliefWorkBuffer(g, -1, mode);
  return 1;
}

// --- menu and range check ------------------------------------------------------------------------

namespace {

struct TModeMenuRow {
  const char* caption;
  const char* name;
  TReliefCombineMode code;
  uint16_t flag;  // 0: always; else the bit of the flags that asks for it
};
const TModeMenuRow kModeMenuRows[] = {
    {"ADD (+)", "RelADD", kRelAdd, 0},           {"SUB (-)", "RelSUB", kRelSubtract, 0},
    {"COPY", "RelCopy", kRelCopy, 0},            {"AND (min)", "RelAND", kRelMin, 0},
    {"OR (max)", "RelOR", kRelMax, 0},           {"-OR (min)", "_RELMINOR", kRelNegatedMin, 0},
    {"INVERS", "SpiegelnZ", kRelInvertZ, 0x40}, {"SKAL (mul)", "SkalierungZ", kRelMultiply, 0x80},
    {"AND (Clr)", "_RelANDClr", kRelMinClear, 0x100},
};

}  // namespace

int CombineModeOfMenuRow(uint16_t flags, int index) {
  for (const TModeMenuRow& row : kModeMenuRows) {
    if (row.flag != 0 && !(flags & row.flag)) continue;
    if (index-- == 0) return row.code;
  }
  return -1;
}

const char* CombineModePictureName(int mode) {
  for (const TModeMenuRow& row : kModeMenuRows)
    if (row.code == mode) return row.name;
  return "";
}

void AddCombineModeMenuRows(TPopupList& list, uint16_t flags, TReliefCombineMode mode, bool newOperation,
                            bool activityRow, const std::string& key) {
  int line = std::max(int(flags & 0x3F), 1) - 1;
  auto put = [&](const std::string& caption, const std::string& name, uint8_t state) {
    if (line >= kPopupEntries) return;
    list.captions[line] = caption.substr(0, kPopupCaptionMax);
    list.names[line] = name.substr(0, kPopupIconNameMax);
    list.states[line] = state;
    ++line;
  };
  const TReliefCombineMode chosen = TReliefCombineMode(mode & 0x7F);
  for (const TModeMenuRow& row : kModeMenuRows)
    if (row.flag == 0 || (flags & row.flag)) put(row.caption, row.name, row.code == chosen ? 0x41 : 0x42);
  if (activityRow) {
    if (mode & kRelInactive) put("InActiv", "_RELINACTIV", 0x34);
    else put("Activ", "_RELACTIV", 0x32);
  }
  if (key != "NO") put(GetMessageText(newOperation ? 1950 : 787, -39), key, 0x21);
}

void CheckReliefHeightRange() {
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  if (h.lowestCell >= -32667 && h.highestCell <= 32667) return;
  ShowTitledMessage(GetMessageText(2607, -39) + "\r\n" + GetMessageText(2608, -39) + "\r\n" +
                    GetMessageText(2609, -39));
}

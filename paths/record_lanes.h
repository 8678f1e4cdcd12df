// Eight vector records a step with AVX-512 (F, BW and VBMI): the processor
// check and the pick of chosen bytes of eight records into one register, for
// the fast scans of the path tools (lead moves, holding tabs). Defines
// TORV_RECORD_LANES_AVX512 where the compiler can build them (x86-64, GCC or
// Clang); a scan keeps its plain loop for the processors without them.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstddef>

#include "model/vector_records.h"

#define TORV_RECORD_LANES_AVX512 1

// True when the processor runs the instructions of PickEightRecordsBytes.
inline bool HasRecordLanesAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

// The 64 bytes that pick names (places in the 128 bytes from record g on) of
// the records r[g, g + 8) that lie below n; the places of records from n on
// give 0. No byte after record n - 1 is read.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i PickEightRecordsBytes(const TVectorRecord* r,
                                                                                           size_t n, size_t g,
                                                                                           __m512i pick) {
  const char* bytes = reinterpret_cast<const char*>(r + g);
  const auto bytesMask = [](size_t count) { return count >= 64 ? ~__mmask64(0) : (__mmask64(1) << count) - 1; };
  const size_t left = (n - g) * kVectorRecordSize;
  const __m512i a = _mm512_maskz_loadu_epi8(bytesMask(left), bytes);
  const __m512i b = left > 64 ? _mm512_maskz_loadu_epi8(bytesMask(left - 64), bytes + 64) : _mm512_setzero_si512();
  return _mm512_permutex2var_epi8(a, pick, b);
}
#endif

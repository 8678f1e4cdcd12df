// The WinPC-NC MES reader (ReadWinPcNcMesFile) on 10^6 measured lines beside
// std::from_chars of the same integers from the same file read whole, in one
// run, round by round. Goal: at most 3x. The reader's cost beyond the
// anchor is its line buffer, the words' letters and writing the vector file.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_import_cores.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kRowLength = 1000;

void MakeMesFile() {
  std::string text = "1000 1000 0 999000 0 999000 1000 1000 10000\r\n";
  text.reserve(size_t(kLines) * 24);
  char line[64];
  for (int k = 0; k < kLines; ++k) {
    const int n = std::snprintf(line, sizeof line, "X%d Y%d Z%d\r\n", (k % kRowLength) * 1000,
                                (k / kRowLength) * 1000, 5000 + (k * 37) % 3000);
    text.append(line, size_t(n));
  }
  std::ofstream("BENCH.MES", std::ios::binary) << text;
}

int64_t ReadOurs() {
  float sx = 0, sy = 0;
  int32_t count = 0;
  ReadWinPcNcMesFile("BENCH.MES", "BENCH.VEC", sx, sy, count);
  return QuietFileError == 0 ? count : -1;
}

// The anchor: the file read whole, every run of digits and signs parsed.
int64_t ReadAnchor() {
  std::ifstream in("BENCH.MES", std::ios::binary | std::ios::ate);
  std::string text(size_t(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), std::streamsize(text.size()));
  int64_t sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-') {
      int64_t v = 0;
      const auto [next, ec] = std::from_chars(p, end, v);
      sum += ec == std::errc() ? v : 0;
      p = next > p ? next : p + 1;
    } else {
      ++p;
    }
  }
  return sum;
}

}  // namespace

int main() {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  MakeMesFile();
  const benchsupport::TPairedTimes t = benchsupport::TimePaired(ReadOurs, ReadAnchor, 5);
  std::printf("MES reader %.1f ms, from_chars %.1f ms\n", t.MedianOurs(false), t.theirs.front().wallMs);
  t.Print("MES reader / from_chars (goal <= 3)");
  const int64_t records = ReadOurs();
  std::printf("records written: %lld (expected %d)\n", static_cast<long long>(records), kLines / kRowLength + kLines);
  return benchsupport::LeaveBenchFolder(folder, "quiet file error", records < 0 ? 1 : 0);
}

// The picture and point list paths into and between reliefs, each beside a
// plain anchor in the same run:
//   - ImportPointListText of 1,000,000 lines beside std::from_chars parsing
//     the same numbers from the file read whole (target: at most 3 x);
//   - ReadPcxAsRelief of a 4000 x 3000 run-length PCX beside a plain read
//     of the file and a plain write of the relief's bytes (at most 2 x);
//   - CombineReliefWithFile of two 2000 x 2000 reliefs beside a plain read
//     of both and a write of one (at most 3 x).
// Five paired rounds of each, their ratios' min and median and the load;
// the exit code is 1 when a run failed. Measured: about 2.7, 1.4-1.7 and 1.9-2.4.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_import_cores.h"
#include "relief/editing/relief_difference.h"
#include "relief/editing/relief_picture_import.h"

namespace {

constexpr int kPointLines = 1000000, kPcxWidth = 4000, kPcxHeight = 3000, kReliefSide = 2000, kRounds = 5;
bool gFailed = false;

std::vector<char> ReadAll(const char* name) {
  std::vector<char> bytes;
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return bytes;
  std::fseek(f, 0, SEEK_END);
  bytes.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  std::fclose(f);
  return bytes;
}

void WriteAll(const char* name, const void* data, size_t n) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return;
  std::fwrite(data, 1, n, f);
  std::fclose(f);
}

// --- point lists ----------------------------------------------------------------------------
void MakePointList() {
  std::string text;
  text.reserve(size_t(kPointLines) * 30);
  char line[64];
  for (int i = 0; i < kPointLines; ++i) {
    const int n = std::snprintf(line, sizeof line, "X%.3f Y%.3f Z%.4f\r\n", (i % 1000) * 0.1, (i / 1000) * 0.1,
                                -((i * 37) % 500) * 0.001);
    text.append(line, size_t(n));
  }
  WriteAll("POINTS.TXT", text.data(), text.size());
}

// The anchor: the file read whole and every number parsed by from_chars.
double ParsePointsPlainly() {
  const std::vector<char> text = ReadAll("POINTS.TXT");
  double sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && !(*p == '-' || *p == '.' || (*p >= '0' && *p <= '9'))) ++p;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) break;
    sum += v;
    p = r.ptr;
  }
  return sum;
}

double ImportPoints() {
  int32_t count = 0;
  ImportPointListText("POINTS.TXT", "POINTS.VEC", 1, 1, 1, 1, count);
  if (QuietFileError != 0 || count < kPointLines) gFailed = true;
  return count;
}

// --- PCX ------------------------------------------------------------------------------------
void MakePcx() {
  std::vector<uint8_t> file(128, 0);
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8, file[65] = 1;
  auto put16 = [&](size_t at, int v) { file[at] = uint8_t(v), file[at + 1] = uint8_t(v >> 8); };
  put16(8, kPcxWidth - 1);
  put16(10, kPcxHeight - 1);
  put16(12, 300);
  put16(14, 300);
  put16(66, kPcxWidth);
  for (int y = 0; y < kPcxHeight; ++y)
    for (int x = 0; x < kPcxWidth;) {
      const int run = std::min(1 + (x * 7 + y) % 9, kPcxWidth - x);
      const uint8_t v = uint8_t((x / 16 + y / 12) & 255);
      if (run > 1 || v >= 192) file.push_back(uint8_t(192 + run));
      file.push_back(v);
      x += run;
    }
  WriteAll("BIG.PCX", file.data(), file.size());
}

double ReadWritePlainly() {
  const std::vector<char> pcx = ReadAll("BIG.PCX");
  // The header's 128 bytes and the cells.
  std::vector<int16_t> cells(64 + size_t(kPcxWidth) * kPcxHeight, int16_t(pcx.size() & 255));
  WriteAll("PLAIN.TMR", cells.data(), cells.size() * 2);
  return double(pcx.size());
}

double ReadPcx() {
  if (!ReadPcxAsRelief("BIG.PCX", "PCX.TMR")) gFailed = true;
  return 0;
}

// --- combination ----------------------------------------------------------------------------
void MakeRelief(const char* name, int seed) {
  std::vector<int16_t> cells(size_t(kReliefSide) * kReliefSide);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(int((i * 31 + size_t(seed)) % 20000) - 10000);
  TReliefHeader h;
  BuildReliefHeader(h, kReliefSide, kReliefSide, -10000, 10000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::vector<char> bytes(128 + cells.size() * 2);
  std::memcpy(bytes.data(), &h, 128);
  std::memcpy(bytes.data() + 128, cells.data(), cells.size() * 2);
  WriteAll(name, bytes.data(), bytes.size());
}

double CombinePlainly() {
  const std::vector<char> a = ReadAll(CurrentReliefName.c_str()), b = ReadAll("Hintergr.TMH");
  WriteAll("PLAIN.TMR", a.data(), a.size());
  return double(b.size());
}

double Combine() {
  if (!CombineReliefWithFile("Hintergr.TMH", kCombineDifference)) gFailed = true;
  return 0;
}


}  // namespace

int main() {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  MakePointList();
  MakePcx();
  benchsupport::ReportPairedRounds("point list, 1,000,000 lines", ImportPoints, ParsePointsPlainly, kRounds, 3);
  benchsupport::ReportPairedRounds("PCX 4000 x 3000 into a relief", ReadPcx, ReadWritePlainly, kRounds, 2);
  // After the PCX runs, which move the current relief to its backup.
  MakeRelief("RELAR0.TMR", 1);
  MakeRelief("Hintergr.TMH", 2);
  benchsupport::ReportPairedRounds("difference of two 2000 x 2000", Combine, CombinePlainly, kRounds, 3);
  return benchsupport::LeaveBenchFolder(folder, gFailed ? "failed runs" : "error word", gFailed ? 1 : ErrorCode);
}

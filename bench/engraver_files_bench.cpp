// The Baublys ".MV3" and ".DIG" writers and readers on a drawing of
// 1,000,000 records (contours of 100 line points), each beside a plain
// buffered copy of the same bytes in the same run (goal: at least half its
// speed), and the Generic CADD macro writer beside its formatting floor:
// the same numbers through std::to_chars into 64 kB writes (goal: at most
// 1.5 times its time). Paired rounds, ratios as min / median.
//
// Runs in a fresh temporary folder, headless.
//
// What limits them (2026-12-15, load 12-14, CPU ratio medians of two
// runs): the MV3 read 1.84-1.86 (2.6-2.9 before its records were drawn in
// traced runs that skip the stretches beyond the view at once, and written
// in whole blocks); the rest is the conversion and the drawing of every
// record, the 13 MB read and written are the copy itself. The MV3 writer
// 1.58-1.59, the DIG writer 1.34-1.49 (about 2.0 before: the extents were
// read back from memory after every record, a DIG record was copied before
// its bytes were all stored, and 64 kB writes cost more calls than half a
// megabyte); the DIG read 1.0. The writers' wall ratios (2.6-3.2) hold the
// whole-file save's fsync, which the plain copy does not do: the anchor
// asks less of the disk than any save of a user's file may.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "exchange/dig_file.h"
#include "exchange/macro_file.h"
#include "exchange/mv3_file.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"

namespace {

constexpr int64_t kRecords = 1000000;
constexpr int kContourLength = 100;
constexpr int kRounds = 7;
std::string Folder;
std::vector<TVectorRecord> Job;

void WriteJob(const std::string& hostPath) {
  Job.reserve(size_t(kRecords));
  for (int64_t i = 0; i < kRecords; ++i) {
    const float x = float(i % 4000) * 0.125f, y = float((i / 4000) % 4000) * 0.125f;
    Job.push_back(TVectorRecord{uint8_t(i % kContourLength == 0 ? kRecContourStart : kRecLinePoint), x, y, 0});
  }
  std::ofstream(hostPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(Job.data()), std::streamsize(Job.size() * kVectorRecordSize));
}

std::string At(const char* name) { return Folder + "/" + name; }

bool Plain(const char* name) { return benchsupport::CopyThroughPlainBuffer(At(name), At("PLAIN.BIN")); }

void Fresh(const char* name) { std::filesystem::remove(At(name)); }

// The macro writer's floor: the numbers of its line entries formatted by
// std::to_chars (3 decimals) into a 64 kB buffer written with fwrite.
bool MacroFloor() {
  FILE* out = std::fopen(At("FLOOR.MCR").c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<char> buffer(65536 + 256);
  size_t used = 0;
  float px = 0, py = 0;
  for (const TVectorRecord& r : Job) {
    if (r.type == kRecLinePoint) {
      for (float v : {px, py, r.x, r.y}) {
        used = size_t(std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), double(v),
                                    std::chars_format::fixed, 3)
                          .ptr -
                      buffer.data());
        buffer[used++] = ',';
      }
      if (used >= 65536) {
        std::fwrite(buffer.data(), 1, used, out);
        used = 0;
      }
    }
    px = r.x;
    py = r.y;
  }
  std::fwrite(buffer.data(), 1, used, out);
  return std::fclose(out) == 0;
}

void Report(const char* label, const benchsupport::TPairedTimes& t, const char* goal) {
  t.Print(label);
  std::printf("  (ours / anchor; goal %s)\n", goal);
}

void BM_Mv3Write(benchmark::State& state) {
  for (auto _ : state) WriteMv3File("JOB.MV3", "JOB.TMP", false);
}
void BM_DigWrite(benchmark::State& state) {
  for (auto _ : state) WriteDigFile("JOB.DIG", "JOB.TMP");
}
void BM_MacroWrite(benchmark::State& state) {
  for (auto _ : state) WriteMacroFile("JOB.MCR", "JOB.TMP");
}
BENCHMARK(BM_Mv3Write)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DigWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MacroWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::StartWriterBench();
  WriteJob(At("JOB.TMP"));
  std::printf("drawing: %s (%lld records)\n", At("JOB.TMP").c_str(), static_cast<long long>(kRecords));
  benchsupport::RunBenchmarks(argc, argv);
  using benchsupport::TimePaired;
  Report("MV3 write beside a plain copy of the file",
         TimePaired([] { Fresh("JOB.MV3"); return WriteMv3File("JOB.MV3", "JOB.TMP", false); },
                    [] { Fresh("PLAIN.BIN"); return Plain("JOB.MV3"); }, kRounds),
         "<= 2");
  Report("MV3 read beside a plain copy of the file",
         TimePaired([] { Fresh("Layer0.TMP"); ReadMv3File("JOB.MV3", "Layer0.TMP"); return 0; },
                    [] { Fresh("PLAIN.BIN"); return Plain("JOB.MV3"); }, kRounds),
         "<= 2");
  Report("DIG write beside a plain copy of the file",
         TimePaired([] { Fresh("JOB.DIG"); return WriteDigFile("JOB.DIG", "JOB.TMP"); },
                    [] { Fresh("PLAIN.BIN"); return Plain("JOB.DIG"); }, kRounds),
         "<= 2");
  Report("DIG read beside a plain copy of the file",
         TimePaired([] { Fresh("Layer0.TMP"); ReadDigFile("JOB.DIG", "Layer0.TMP"); return 0; },
                    [] { Fresh("PLAIN.BIN"); return Plain("JOB.DIG"); }, kRounds),
         "<= 2");
  Report("MCR write beside the to_chars floor",
         TimePaired([] { Fresh("JOB.MCR"); WriteMacroFile("JOB.MCR", "JOB.TMP"); return 0; },
                    [] { Fresh("FLOOR.MCR"); return MacroFloor(); }, kRounds),
         "<= 1.5");
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}

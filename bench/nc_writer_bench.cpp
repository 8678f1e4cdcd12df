// The NC program writer on a path file of 10,000,000 records (130 MB) as
// dialect 0, once on a 0.125 mm grid and once off it, each beside two anchors: a plain buffered write of the program's
// bytes, and the formatting floor (the job's coordinates and feeds formatted
// with std::to_chars at the dialect's decimals into one buffer and written). The writer streams: its peak memory is printed before and
// after the run and must not grow with the size of the job.
//
// Measured 2026-12-16 (six runs, beside other builds and test suites, load
// 16-43), the writer beside the formatting floor by CPU medians of three
// paired rounds: on the grid 1.29-1.66 (one run of six over the goal of
// 1.5, one at 1.50), off the grid 0.84-1.08. Not cut: the writer is at its
// floor within the rounds' spread; the plain write is 3-12 times faster.
// Measured 2026-12-17 (load 8-16, beside other builds and test suites), on
// the grid: 1.25, 1.69, 1.59 in three runs, and 1.63, 1.46, 1.63 in three
// more; off the grid 0.69-0.86. The floor's own time moves between 1.4 and
// 2.7 s from round to round at these loads (the writer's 2.4-4.5 s), so one
// run's rounds range from 1.13 to 1.79. Profiled (perf, cpu-clock): of the
// writer's time on the grid about a quarter is the axis words' digits, a
// sixth the rounding to the resolution's steps (five roundings a point, out
// of line), a tenth each the path length's square root and the line point
// road, a tenth the output guard's scan for closed contours. Tried and
// dropped: the rounding inlined into the road (1.59, 1.79, 1.70 run in turn
// with the three runs above: no difference the rounds can tell).
// Counted later that day (callgrind, instructions, a job of 1,000,000
// records on the grid, the same program bytes): the writer 690 M against
// the floor's 633 M, so the rounds' spread is the machine's, not the
// writer's. Cut to 559 M: a coordinate that lies on its step is rounded
// once, not twice; the road's rounding, path length and axis words inline
// (a call each with its spills before); the block guard reads only the
// numbers of G and M words, plain digits without a copy or strtod (it
// made a string and read every word's number of every block); the job
// check keeps a contour's point memory for the next contour (some eight
// allocations a contour before). CPU medians on the grid, three runs each
// at load 11-23: before 1.55, 1.53, 1.46 (1.31 in a quieter minute), after
// 1.31, 1.17, 1.44 (and 1.12, 1.44, 1.25 run in turn with the before
// build); off the grid 0.70-0.78.
//
// Runs in a fresh temporary folder, headless (the preview draws into the
// headless frame buffer as it does on the screen).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_tool_job.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "model/vector_records.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "frame/progress_bar.h"

namespace {

constexpr int64_t kRecords = 10000000;
constexpr int kContourLength = 100;
constexpr int64_t kFixedClockSeconds = 1796963415;  // 11.12.2026 04:30:15 UTC
std::string Folder;


long PeakKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The jobs by the benchmarks' argument: 0 on a 0.125 mm grid (exact in
// binary and in three decimals), 1 off the grid (every coordinate rounded).
const char* const kJobs[2] = {"JOB.TMP", "JOBOFF.TMP"};
const char* const kPrograms[2] = {"OUT.NC", "OUTOFF.NC"};

// One tool, then contours of 100 records (a start and 99 line points),
// written in pieces so that building the file needs no memory either.
void WriteJob(const std::string& hostPath, bool offGrid) {
  std::ofstream out(hostPath, std::ios::binary);
  std::vector<TVectorRecord> piece;
  piece.reserve(100000);
  for (const TVectorRecord& r : benchsupport::kBenchJobTool) piece.push_back(r);
  for (int64_t i = static_cast<int64_t>(piece.size()); i < kRecords; ++i) {
    float x = static_cast<float>(i % 4000) * 0.125f, y = static_cast<float>((i / 4000) % 4000) * 0.125f;
    if (offGrid) {
      x = static_cast<float>((i % 4000) * 0.1234567 + 0.0004321 * (i % 11));
      y = static_cast<float>(((i / 4000) % 4000) * 0.1176471 + 0.0003917 * (i % 13));
    }
    piece.push_back(TVectorRecord{static_cast<uint8_t>(i % kContourLength == 0 ? 11 : 10), x, y, 0.0f});
    if (piece.size() == piece.capacity()) {
      out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size() * 13));
      piece.clear();
    }
  }
  out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size() * 13));
}

int64_t ProgramBytes(int job = 0) {
  return static_cast<int64_t>(std::filesystem::file_size(Folder + "/" + kPrograms[job]));
}

// A 32-bit FNV-1a sum of the program, so that runs of two builds show
// whether they wrote the same bytes.
double ProgramSum(int job = 0) {
  FILE* in = std::fopen((Folder + "/" + kPrograms[job]).c_str(), "rb");
  if (in == nullptr) return -1.0;
  std::vector<unsigned char> data(1 << 20);
  uint32_t h = 2166136261u;
  size_t n = 0;
  while ((n = std::fread(data.data(), 1, data.size(), in)) > 0)
    for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 16777619u;
  std::fclose(in);
  return static_cast<double>(h);
}

int WriteOnce(int job) {
  // The head's date and time from a fixed clock: the same job, the same bytes.
  plat::SystemState.startWallUs = kFixedClockSeconds * 1000000 - static_cast<int64_t>(plat::SystemState.virtualUs);
  WriteNcProgram(kJobs[job], kPrograms[job], job == 0 ? "OUT" : "OUTOFF", 0, 0);
  return ErrorCode;
}

void BM_WriteNcProgramDialect0(benchmark::State& state) {
  const long before = PeakKb();
  const int job = static_cast<int>(state.range(0));
  for (auto _ : state) WriteOnce(job);
  state.SetBytesProcessed(state.iterations() * ProgramBytes(job));
  state.counters["program_MB"] = static_cast<double>(ProgramBytes(job)) / 1e6;
  state.counters["program_sum"] = ProgramSum(job);  // shown to 6 digits; --benchmark_format=json for all
  state.counters["peak_kB_before"] = static_cast<double>(before);
  state.counters["peak_kB_after"] = static_cast<double>(PeakKb());
}
BENCHMARK(BM_WriteNcProgramDialect0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same bytes written through a plain 64 kB stdio buffer.
bool PlainOnce(int job) {
  return benchsupport::CopyThroughPlainBuffer(Folder + "/" + kPrograms[job], Folder + "/PLAIN.NC");
}

void BM_PlainBufferedWrite(benchmark::State& state) {
  const int job = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!PlainOnce(job)) {
      state.SkipWithError("cannot open the program");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * ProgramBytes(job));
}
BENCHMARK(BM_PlainBufferedWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The formatting floor: the job read in blocks as the writer reads it; every
// contour start and line point becomes "G0" / "G1" with the coordinates that
// changed ("X.." and "Y..", modal as in the program) formatted by
// std::to_chars at dialect 0's three decimals, and the feed word where the
// feed changes, into one 64 kB buffer written whenever it fills.
// The floor's bytes, -1 when a file cannot be opened.
int64_t FloorOnce(int job) {
  static std::vector<TVectorRecord> records(5000);
  static std::vector<char> buffer(65536);
  FILE* in = std::fopen((Folder + "/" + kJobs[job]).c_str(), "rb");
  FILE* out = std::fopen((Folder + "/FLOOR.NC").c_str(), "wb");
  if (in == nullptr || out == nullptr) {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    return -1;
  }
  char* p = buffer.data();
  char* const end = buffer.data() + buffer.size();
  char* const flushAt = end - 128;
  float feed = 0.0f, lastFeed = -1.0f, lastX = -1e30f, lastY = -1e30f;
  int64_t bytes = 0;
  size_t n = 0;
  while ((n = std::fread(records.data(), kVectorRecordSize, records.size(), in)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      const TVectorRecord r = records[i];
      if (r.type == 156) feed = r.x;
      if (r.type != 10 && r.type != 11) continue;
      std::memcpy(p, r.type == 10 ? "G1" : "G0", 2);
      p += 2;
      if (r.x != lastX) {
        lastX = r.x;
        std::memcpy(p, " X", 2);
        p = std::to_chars(p + 2, end, static_cast<double>(r.x), std::chars_format::fixed, 3).ptr;
      }
      if (r.y != lastY) {
        lastY = r.y;
        std::memcpy(p, " Y", 2);
        p = std::to_chars(p + 2, end, static_cast<double>(r.y), std::chars_format::fixed, 3).ptr;
      }
      if (r.type == 10 && feed != lastFeed) {
        lastFeed = feed;
        std::memcpy(p, " F", 2);
        p = std::to_chars(p + 2, end, static_cast<double>(feed), std::chars_format::fixed, 3).ptr;
      }
      std::memcpy(p, "\r\n", 2);
      p += 2;
      if (p >= flushAt) {
        std::fwrite(buffer.data(), 1, static_cast<size_t>(p - buffer.data()), out);
        bytes += p - buffer.data();
        p = buffer.data();
      }
    }
  }
  std::fwrite(buffer.data(), 1, static_cast<size_t>(p - buffer.data()), out);
  bytes += p - buffer.data();
  std::fclose(in);
  std::fclose(out);
  return bytes;
}

void BM_FormatFloor(benchmark::State& state) {
  int64_t bytes = 0;
  const int job = static_cast<int>(state.range(0));
  for (auto _ : state) {
    bytes = FloorOnce(job);
    if (bytes < 0) {
      state.SkipWithError("cannot open the job");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["floor_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_FormatFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "UTC0", 1);
  tzset();
  Folder = benchsupport::StartWriterBench();
  WriteNcSettingsDefaults();
  TNcSettings settings;
  LoadNcSettings(settings);
  settings.CurrentDialect = 0;
  StoreNcSettings(settings);
  WriteJob(Folder + "/" + kJobs[0], false);
  WriteJob(Folder + "/" + kJobs[1], true);
  std::printf("path files: %s/%s on a 0.125 mm grid (argument 0), %s off it (argument 1), %lld records each\n",
              Folder.c_str(), kJobs[0], kJobs[1], static_cast<long long>(kRecords));

  benchsupport::RunBenchmarks(argc, argv);
  // Paired rounds: the writer, the plain write and the floor in turn.
  for (int job = 0; job < 2; ++job) {
    benchsupport::TPairedTimes plain, floor;
    for (int round = 0; round < 3; ++round) {
      const benchsupport::TRunTimes w = benchsupport::TimeOnce([job] { return WriteOnce(job); });
      plain.ours.push_back(w), floor.ours.push_back(w);
      plain.theirs.push_back(benchsupport::TimeOnce([job] { return PlainOnce(job); }));
      floor.theirs.push_back(benchsupport::TimeOnce([job] { return FloorOnce(job); }));
    }
    std::printf("argument %d (%s):\n", job, job == 0 ? "on the grid" : "off the grid");
    benchsupport::PrintPairedRounds("writer beside a plain write", plain, 0);
    benchsupport::PrintPairedRounds("writer beside the formatting floor", floor, 1.5);
  }
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}

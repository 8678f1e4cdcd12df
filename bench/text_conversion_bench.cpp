// Converting a text job of 4000 lines of 100 characters into the layer
// files, once in one font (G1500010.HZE) and once in two fonts alternating
// by line (G1500010.HZE and FUTURAL.HZE), beside a plain buffered write of
// the same records; all as records per second. The conversions beside the
// plain write in paired rounds: at most 5x its CPU time (a missed goal is printed).
// Then 40,000 lines: a job holds at most 4000 lines, so ten jobs of 4000
// lines (each its own text) converted one after the other into the same
// layer files, beside a plain write of as many records; every job's
// records must reach the layers (the sum of what each writes alone), and
// the same goal holds.
//
// Runs in a fresh temporary folder, headless, with the fonts the build made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_text_job.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/progress_bar.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "text/font_file.h"
#include "text/text_conversion.h"

namespace {

constexpr int kLines = 4000;
constexpr int kLayers = 4;
constexpr int kJobs = 10;  // ten jobs of kLines: 40,000 lines
std::string gFolder;
std::string gOneFontJob, gTwoFontJob;
int64_t gRecords[2] = {-1, -1};
bool gWrongResult = false;

std::string MakeJob(bool twoFonts, int job = 0) {
  return benchsupport::MakeBenchTextJob(
      kLines, job * 13,
      [twoFonts](int l) { return std::string(twoFonts && l % 2 == 1 ? "FUTURAL.HZE" : "G1500010.HZE"); },
      [](int l) { return static_cast<uint16_t>(l % kLayers); });
}

// The job in place and the layer files gone, untimed.
void Prepare(const std::string& job) {
  for (int n = 0; n < kLayers; ++n) std::filesystem::remove(gFolder + "/Layer" + std::to_string(n) + ".TMP");
  std::ofstream(gFolder + "/HS01.TMP", std::ios::binary) << job;
}

int64_t LayerRecords() {
  int64_t bytes = 0;
  std::error_code ec;
  for (int n = 0; n < kLayers; ++n) {
    const auto size = std::filesystem::file_size(gFolder + "/Layer" + std::to_string(n) + ".TMP", ec);
    if (!ec) bytes += static_cast<int64_t>(size);
  }
  return bytes / int64_t(sizeof(TVectorRecord));
}

int64_t ConvertOnce(int fonts) {
  const int32_t kept = ConvertAllTextLinesToLayers(true);
  const int64_t records = LayerRecords();
  int64_t& first = gRecords[fonts - 1];
  if (first < 0) first = records;
  if (kept != 0 || records != first || records == 0) gWrongResult = true;
  return records;
}

// The ten jobs, and the records each writes alone.
std::vector<std::string> gTenJobs;
int64_t gTenJobsRecords = 0;

// The layer files gone and the first job in place, untimed.
void PrepareTenJobs() { Prepare(gTenJobs.front()); }

// The ten jobs converted one after the other into the layer files (each
// written as the job file first: that the user does too). Flags a wrong
// result where a line is kept or a job's records are missing.
int64_t ConvertTenJobsOnce() {
  for (size_t j = 0; j < gTenJobs.size(); ++j) {
    if (j > 0) std::ofstream(gFolder + "/HS01.TMP", std::ios::binary) << gTenJobs[j];
    if (ConvertAllTextLinesToLayers(true) != 0) gWrongResult = true;
  }
  const int64_t records = LayerRecords();
  if (records != gTenJobsRecords) gWrongResult = true;
  return records;
}

// Each job alone: the records all ten must write together.
void MakeTenJobs() {
  gTenJobsRecords = 0;
  for (int j = 0; j < kJobs; ++j) {
    gTenJobs.push_back(MakeJob(false, j));
    Prepare(gTenJobs.back());
    if (ConvertAllTextLinesToLayers(true) != 0) gWrongResult = true;
    const int64_t alone = LayerRecords();
    if (alone == 0) gWrongResult = true;
    gTenJobsRecords += alone;
  }
}

// As many records written through a plain 64 kB stdio buffer.
size_t PlainWriteOnce(int64_t records) {
  FILE* out = std::fopen((gFolder + "/PLAIN.TMP").c_str(), "wb");
  if (out == nullptr) return 0;
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  std::vector<TVectorRecord> block(5000, TVectorRecord{kRecLinePoint, 1.0f, 2.0f, 0.0f});
  size_t written = 0;
  for (int64_t at = 0; at < records; at += 5000) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(5000, records - at));
    written += std::fwrite(block.data(), sizeof(TVectorRecord), n, out);
  }
  std::fclose(out);
  return written;
}

void BM_ConvertOneFont(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(gOneFontJob);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ConvertOnce(1));
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(gRecords[0]), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertOneFont)->Unit(benchmark::kMillisecond);

void BM_ConvertTwoFonts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(gTwoFontJob);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ConvertOnce(2));
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(gRecords[1]), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConvertTwoFonts)->Unit(benchmark::kMillisecond);

void BM_PlainBufferedWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainWriteOnce(gRecords[0]));
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(gRecords[0]), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartPlainBench();
  HighestLayer = kMaxLayerNumber;
  if (!benchsupport::CopyBenchFiles(TORV_FONT_DIR, gFolder, {"G1500010.HZE", "FUTURAL.HZE"})) {
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  InitFontCache();
  gOneFontJob = MakeJob(false);
  gTwoFontJob = MakeJob(true);
  Prepare(gOneFontJob);
  ConvertOnce(1);
  Prepare(gTwoFontJob);
  ConvertOnce(2);
  std::printf("%d lines of 100 characters: %lld records in one font, %lld in two\n", kLines,
              static_cast<long long>(gRecords[0]), static_cast<long long>(gRecords[1]));

  benchsupport::RunBenchmarks(argc, argv);
  const double one = benchsupport::BestMilliseconds([] { return ConvertOnce(1); }, 5, [] { Prepare(gOneFontJob); });
  const double two = benchsupport::BestMilliseconds([] { return ConvertOnce(2); }, 5, [] { Prepare(gTwoFontJob); });
  const double plain = benchsupport::BestMilliseconds([] { return PlainWriteOnce(gRecords[0]); }, 5);
  std::printf("best of 5: one font %.1f ms (%.0f records/s), two fonts %.1f ms (%.0f records/s), "
              "plain buffered write %.1f ms (%.0f records/s); two fonts / one font %.2f\n",
              one, double(gRecords[0]) / one * 1000.0, two, double(gRecords[1]) / two * 1000.0, plain,
              double(gRecords[0]) / plain * 1000.0, two / one);
  // Paired rounds, each conversion and a plain write of as many records one
  // after the other: the ratios' min and median of 3 (goal: at most 5, on
  // the wall time the user waits, both jobs).
  std::vector<double> ratios[2], cpuRatios[2];
  for (int round = 0; round < 3; ++round) {
    for (int fonts = 1; fonts <= 2; ++fonts) {
      Prepare(fonts == 1 ? gOneFontJob : gTwoFontJob);
      const benchsupport::TRunTimes ours = benchsupport::TimeOnce([fonts] { return ConvertOnce(fonts); });
      const benchsupport::TRunTimes plainRun =
          benchsupport::TimeOnce([fonts] { return PlainWriteOnce(gRecords[fonts - 1]); });
      ratios[fonts - 1].push_back(ours.wallMs / plainRun.wallMs);
      cpuRatios[fonts - 1].push_back(ours.cpuMs / std::max(plainRun.cpuMs, 1e-3));
    }
  }
  bool missed = false;
  for (int fonts = 1; fonts <= 2; ++fonts) {
    const benchsupport::TMinMedian wall = benchsupport::MinMedian(ratios[fonts - 1]);
    const benchsupport::TMinMedian cpu = benchsupport::MinMedian(cpuRatios[fonts - 1]);
    const bool met = cpu.median <= 5.0;
    missed = missed || !met;
    std::printf("%s / plain write: ratio min / median of 3, wall %.2f / %.2f, CPU %.2f / %.2f; goal CPU <= 5: %s\n",
                fonts == 1 ? "one font" : "two fonts", wall.min, wall.median, cpu.min, cpu.median,
                met ? "met" : "MISSED");
  }
  // 40,000 lines: the ten jobs beside a plain write of all their records,
  // alternating in each of 3 rounds.
  MakeTenJobs();
  std::vector<double> tenRatios, tenCpuRatios, tenMs;
  int64_t tenWritten = 0;
  for (int round = 0; round < 3; ++round) {
    PrepareTenJobs();
    const benchsupport::TRunTimes ours = benchsupport::TimeOnce([] { return ConvertTenJobsOnce(); });
    tenWritten = LayerRecords();
    const benchsupport::TRunTimes plainRun = benchsupport::TimeOnce([] { return PlainWriteOnce(gTenJobsRecords); });
    tenMs.push_back(ours.wallMs);
    tenRatios.push_back(ours.wallMs / plainRun.wallMs);
    tenCpuRatios.push_back(ours.cpuMs / std::max(plainRun.cpuMs, 1e-3));
  }
  const benchsupport::TMinMedian tenWall = benchsupport::MinMedian(tenRatios),
                                 tenCpu = benchsupport::MinMedian(tenCpuRatios), tenTime = benchsupport::MinMedian(tenMs);
  const bool tenMet = tenCpu.median <= 5.0;
  missed = missed || !tenMet;
  std::printf("%d lines (%d jobs of %d): %lld of %lld records written, %.1f / %.1f ms; / plain write: wall %.2f / "
              "%.2f, CPU %.2f / %.2f (min / median of 3); goal CPU <= 5: %s\n",
              kJobs * kLines, kJobs, kLines, static_cast<long long>(tenWritten),
              static_cast<long long>(gTenJobsRecords), tenTime.min, tenTime.median, tenWall.min, tenWall.median,
              tenCpu.min, tenCpu.median, tenMet ? "met" : "MISSED");
  std::printf("load %.1f\n", benchsupport::LoadAverage());
  return benchsupport::LeaveCheckedBenchFolder(gFolder, gWrongResult,
                                               "a conversion kept lines or gave a different record count");
}

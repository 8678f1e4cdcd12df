// The HP-GL import on a 20 MB plot (hp2xx's test plots of the fuzz corpus
// repeated) and the DIN/ISO import on a program of 1,000,000 lines (moves,
// arcs by centre and by radius, tool changes), each beside a plain
// std::from_chars pass over the numbers of the same file in the same run:
// the reader's cost over reading the numbers at all (goal: at most 3x).
//
// What limits the DIN/ISO import (2026-12-15, load 12-14, best of three):
// 2.8 times the pass (134-137 ms against 48 ms; 3.7-4.0 before).
// Numbers are now read in the scan that finds them (ParseRealValueText
// only for the rare forms), the words are found by one table look-up per
// character, and the work file and the converted output go out in
// half-megabyte writes. What remains: the line reader of the
// checked text file (a tenth), the program changes tools every ten lines
// and each change writes a 13-record tool block; the arcs are sampled to
// points and drawn by the curve conversion (a quarter of the import with
// its reading of the work file); the work file is written and read back
// once. Keeping the records in memory instead of reading the work file
// back was measured slower: faulting in 40 MB of fresh memory per import
// costs more than reading the file back from the page cache.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "exchange/din_iso_import.h"
#include "exchange/hpgl_import.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/layer_files.h"

namespace {

constexpr size_t kPlotBytes = 20u << 20;
constexpr int kProgramLines = 1000000;

std::string gFolder;
std::string gPlot, gProgram;

std::string MakePlot() {
  std::string one;
  for (const auto& entry : std::filesystem::directory_iterator(TORV_CORPUS_DIR "/hpgl")) {
    if (entry.path().filename().string().rfind("hp2xx_", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    one.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    one += "\n";
  }
  std::string plot;
  plot.reserve(kPlotBytes + one.size());
  while (!one.empty() && plot.size() < kPlotBytes) plot += one;
  return plot;
}

std::string MakeProgram() {
  std::string s = "%\nG90 G17\n";
  char line[96];
  for (int i = 0; s.size() < 40u << 20 && i < kProgramLines; ++i) {
    const double x = (i % 1000) * 0.125, y = (i / 1000) * 0.25;
    switch (i % 10) {
      case 0: std::snprintf(line, sizeof line, "N%d T%d M6\n", i, 1 + (i / 10000) % 8); break;
      case 1: std::snprintf(line, sizeof line, "G0 X%.3f Y%.3f Z5\n", x, y); break;
      case 2: std::snprintf(line, sizeof line, "G1 Z-1.5 F500\n"); break;
      case 5: std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f I0.0625 J0\n", x + 0.125, y); break;
      case 7: std::snprintf(line, sizeof line, "G3 X%.3f Y%.3f R0.1\n", x, y); break;
      default: std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f F1200\n", x + 0.01 * (i % 10), y + 0.02); break;
    }
    s += line;
  }
  return s + "M30\n";
}

// Reads the file and converts every run of number characters, nothing more.
double FromCharsPass(const std::string& hostPath) {
  std::string bytes;
  if (FILE* in = std::fopen(hostPath.c_str(), "rb")) {
    std::fseek(in, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
  }
  double sum = 0;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      double v = 0;
      const auto r = std::from_chars(p, end, v);
      sum += v;
      p = r.ptr > p ? r.ptr : p + 1;
    } else {
      ++p;
    }
  }
  return sum;
}

void EmptyLayers() {
  for (int n = 0; n <= HighestLayer; ++n) DeleteFileIfExists(BuildLayerFileName(n));
}

void BM_ReadHpglFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyLayers();
    state.ResumeTiming();
    ReadHpglFile(BuildLayerFileName(0), "BENCH.PLT");
    if (LastHpglRead.stopped) state.SkipWithError("the plot stopped");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gPlot.size()));
}
BENCHMARK(BM_ReadHpglFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FromCharsPlot(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsPass(gFolder + "/BENCH.PLT"));
  state.SetBytesProcessed(state.iterations() * int64_t(gPlot.size()));
}
BENCHMARK(BM_FromCharsPlot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDinIsoProgram(benchmark::State& state) {
  for (auto _ : state) {
    ReadDinIsoProgram("BENCH.NC", "OUT.TMP", kDinIsoReliefMode);
    if (LastDinIsoRead.stop != kDinIsoRunning || !LastDinIsoRead.moved) state.SkipWithError("the program stopped");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gProgram.size()));
}
BENCHMARK(BM_ReadDinIsoProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FromCharsProgram(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FromCharsPass(gFolder + "/BENCH.NC"));
  state.SetBytesProcessed(state.iterations() * int64_t(gProgram.size()));
}
BENCHMARK(BM_FromCharsProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartImportBench(TORV_MESSAGE_FILE_DIR);
  gFolder = folder;
  ArcResolution = 26;
  benchsupport::OpenBenchDrawingWindow();
  gPlot = MakePlot();
  std::ofstream(folder + "/BENCH.PLT", std::ios::binary) << gPlot;
  gProgram = MakeProgram();
  std::ofstream(folder + "/BENCH.NC", std::ios::binary) << gProgram;
  std::printf("plot: %zu bytes; program: %zu bytes\n", gPlot.size(), gProgram.size());
  // The ratios of the same run: paired rounds, min and median of three.
  benchsupport::ReportPairedRounds(
      "HP-GL import beside from_chars",
      [] {
        ReadHpglFile(BuildLayerFileName(0), "BENCH.PLT");
        return 0;
      },
      EmptyLayers, [&] { return FromCharsPass(folder + "/BENCH.PLT"); }, [] {}, 3, 3);
  benchsupport::ReportPairedRounds(
      "DIN/ISO import beside from_chars",
      [] {
        ReadDinIsoProgram("BENCH.NC", "OUT.TMP", kDinIsoReliefMode);
        return 0;
      },
      [&] { return FromCharsPass(folder + "/BENCH.NC"); }, 3, 3);
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}

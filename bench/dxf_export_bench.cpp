// The DXF export of a path file of 1,000,000 records (contours of 100
// records: a start, line points, a quarter arc every 10 records), as lines
// and arcs and as polylines, each beside a plain buffered write of the same
// bytes in the same run. The goal: the export runs at least at half the
// speed of the plain write.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "exchange/dxf_export.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"

namespace {

constexpr int64_t kRecords = 1000000;
constexpr int kContourLength = 100;
std::string Folder;

void WriteJob(const std::string& hostPath) {
  std::ofstream out(hostPath, std::ios::binary);
  std::vector<TVectorRecord> records;
  records.reserve(size_t(kRecords));
  records.push_back(TVectorRecord{128, 1, 0, 0});
  for (int64_t i = 1; i < kRecords; ++i) {
    const float x = float(i % 4000) * 0.125f, y = float((i / 4000) % 4000) * 0.125f;
    if (i % kContourLength == 1) {
      records.push_back(TVectorRecord{11, x, y, 0});
    } else if (i % 10 == 5) {
      records.push_back(TVectorRecord{13, 2.5f, 0, float(std::numbers::pi / 2)});
    } else {
      records.push_back(TVectorRecord{uint8_t(i % 3 == 0 ? 12 : 10), x, y, -1.5f});
    }
  }
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * kVectorRecordSize));
}

int64_t Bytes(const char* name) { return int64_t(std::filesystem::file_size(Folder + "/" + name)); }

void Export(benchmark::State& state, int mode, const char* name) {
  for (auto _ : state) WriteDxfFile("JOB.TMP", name, 4, mode, 1.0);
  state.SetBytesProcessed(state.iterations() * Bytes(name));
  state.counters["file_MB"] = double(Bytes(name)) / 1e6;
}

// The same bytes copied through a plain 64 kB stdio buffer; false when a
// file cannot be opened.
bool CopyPlain(const char* name) {
  return benchsupport::CopyThroughPlainBuffer(Folder + "/" + name, Folder + "/PLAIN.DXF");
}

void PlainWrite(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    if (!CopyPlain(name)) {
      state.SkipWithError("cannot open the DXF file");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes(name));
}

// On a shared machine single runs scatter: the export and the plain write
// alternate in paired rounds; the goal (at least half the plain write's
// speed) is a time ratio of at most 2. The speed ratio is its inverse.
void PrintPairedRatios(int mode, const char* name) {
  constexpr int kPairs = 9;
  const std::string label = std::string(name) + " export beside a plain write (time)";
  // Both write into a new file: truncating the previous run's output costs
  // the one that finds it, and the first pair would find none.
  const benchsupport::TMinMedian time = benchsupport::ReportPairedRounds(
      label.c_str(),
      [&] {
        WriteDxfFile("JOB.TMP", name, 4, mode, 1.0);
        return 0;
      },
      [&] { std::filesystem::remove(Folder + "/" + name); }, [&] { return CopyPlain(name); },
      [] { std::filesystem::remove(Folder + "/PLAIN.DXF"); }, kPairs, 2);
  std::printf("%s: speed ratio (plain time / export time) median %.2f, best round %.2f (goal at least 0.50)\n", name,
              time.median > 0 ? 1 / time.median : 0.0, time.min > 0 ? 1 / time.min : 0.0);
}

void BM_DxfLinesAndArcs(benchmark::State& state) { Export(state, kDxfLinesAndArcs, "LINES.DXF"); }
void BM_PlainWriteOfLines(benchmark::State& state) { PlainWrite(state, "LINES.DXF"); }
void BM_DxfPolylines(benchmark::State& state) { Export(state, kDxfPolylines, "POLY.DXF"); }
void BM_PlainWriteOfPolylines(benchmark::State& state) { PlainWrite(state, "POLY.DXF"); }
BENCHMARK(BM_DxfLinesAndArcs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteOfLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfPolylines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteOfPolylines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::StartWriterBench();
  WriteJob(Folder + "/JOB.TMP");
  std::printf("path file: %s/JOB.TMP (%lld records)\n", Folder.c_str(), static_cast<long long>(kRecords));
  benchsupport::RunBenchmarks(argc, argv);
  PrintPairedRatios(kDxfLinesAndArcs, "LINES.DXF");
  PrintPairedRatios(kDxfPolylines, "POLY.DXF");
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}

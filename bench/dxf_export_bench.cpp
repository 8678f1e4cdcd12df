// The DXF export of a path file of 1,000,000 records (contours of 100
// records: a start, line points, a quarter arc every 10 records), as lines
// and arcs and as polylines, each beside a plain buffered write of the same
// bytes in the same run. The goal: the export runs at least at half the
// speed of the plain write, by CPU time (its save's flushes in it); the
// wall times with and without the flushes are printed beside it.
//
// Runs in a fresh temporary folder, headless.
//
// What limits the export (2026-12-15, load 15-17, three runs, CPU speed
// ratio medians with the flushes): lines 0.64-0.72, polylines 0.57-0.65;
// in the same runs before, lines 0.55-0.61, polylines 0.59-0.64. The record
// loop now takes the decimals and the mode as template arguments, keeps its
// state in locals and writes a short number's line in two stores: its own
// instructions 26 % fewer (281 to 209 million for the lines, 191 to 142
// for the polylines). Of its CPU time the kernel's copy of the text into
// the page cache (77 or 58 MB) is as much as the formatting, then the
// save's writeback (3-9 ms) and the read of the 13 MB of records; the
// polylines, less text per record, gain less. The wall time as the user
// waits, 0.29-0.41, is the fsync's: 40-80 ms of disk for the file, which
// the plain write leaves to the kernel; without the flushes the wall ratio
// is 0.6-0.8. Tried and dropped: other buffer sizes (128 kB-4 MB) and read
// blocks (5,000-60,000 records), no difference above the noise; starting
// the writeback of each written megabyte at once (sync_file_range) brings
// the flushes down to 5-15 ms and the wall ratio to 0.42-0.51 at the same
// CPU time, but it belongs to the whole-file save.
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
#include "bench/save_flush_clock.h"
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
// alternate in paired rounds, both into a new file (truncating the previous
// run's output would cost the one that finds it, and the first pair would
// find none). The export ends in a durable save whose two flushes (the file,
// then the folder) the plain write has not got: on this disk they are about
// half of the export's wall time and little of its CPU time, so they are
// timed apart and both figures printed. The goal, at least half the plain
// write's speed, is judged on the CPU time of the whole export, flushes
// included: the work the export costs, which a busy machine's waits for the
// disk do not blur.
bool PrintPairedRatios(int mode, const char* name) {
  constexpr int kPairs = 9;
  benchsupport::TPairedTimes asWaited, withoutFlushes;
  std::vector<double> flushWallMs, flushCpuMs;
  bool sound = true;
  int64_t firstBytes = -1;
  for (int k = 0; k < kPairs; ++k) {
    std::filesystem::remove(Folder + "/" + name);
    benchsupport::TFlushClock flush;
    const benchsupport::TRunTimes ours = benchsupport::TimeOnceWithoutFlushes(
        [&] {
          WriteDxfFile("JOB.TMP", name, 4, mode, 1.0);
          return 0;
        },
        flush);
    std::filesystem::remove(Folder + "/PLAIN.DXF");
    const benchsupport::TRunTimes plain = benchsupport::TimeOnce([&] { return CopyPlain(name); });
    const int64_t bytes = Bytes(name);
    if (firstBytes < 0) firstBytes = bytes;
    if (flush.flushes != 1 || bytes != firstBytes || bytes != Bytes("PLAIN.DXF") || ErrorCode != 0) sound = false;
    asWaited.ours.push_back({ours.wallMs + flush.wallMs, ours.cpuMs + flush.cpuMs});
    asWaited.theirs.push_back(plain);
    withoutFlushes.ours.push_back(ours);
    withoutFlushes.theirs.push_back(plain);
    flushWallMs.push_back(flush.wallMs);
    flushCpuMs.push_back(flush.cpuMs);
  }
  std::vector<double> plainWallMs, plainCpuMs;
  for (const benchsupport::TRunTimes& t : asWaited.theirs) plainWallMs.push_back(t.wallMs), plainCpuMs.push_back(t.cpuMs);
  const benchsupport::TMinMedian fw = benchsupport::MinMedian(flushWallMs), fc = benchsupport::MinMedian(flushCpuMs),
                                 pw = benchsupport::MinMedian(plainWallMs), pc = benchsupport::MinMedian(plainCpuMs);
  std::printf("%s export %.2f / %.2f ms wall, %.2f / %.2f ms CPU (min / median; its save's two flushes in them: "
              "%.2f / %.2f ms wall, %.2f / %.2f ms CPU); plain write %.2f / %.2f ms wall, %.2f / %.2f ms CPU\n",
              name, asWaited.MinOurs(false), asWaited.MedianOurs(false), asWaited.MinOurs(true),
              asWaited.MedianOurs(true), fw.min, fw.median, fc.min, fc.median, pw.min, pw.median, pc.min, pc.median);
  const std::string waited = std::string(name) + " export with its flushes beside a plain write (time, as the user waits)";
  const std::string without = std::string(name) + " export without its save's flushes beside a plain write (time)";
  asWaited.Print(waited.c_str());
  withoutFlushes.Print(without.c_str());
  // Speeds are the inverse time ratios: the best round is the smallest time ratio.
  struct TSpeed {
    double median = 0, best = 0;
  };
  const auto speed = [](const benchsupport::TPairedTimes& p, bool cpu) {
    const benchsupport::TMinMedian t = benchsupport::MinMedian(p.Ratios(cpu));
    return TSpeed{t.median > 0 ? 1 / t.median : 0.0, t.min > 0 ? 1 / t.min : 0.0};
  };
  const TSpeed cpu = speed(asWaited, true), cpuWithout = speed(withoutFlushes, true), wall = speed(asWaited, false),
               wallWithout = speed(withoutFlushes, false);
  std::printf("%s: speed ratio (plain time / export time), median and best round: CPU %.2f, %.2f with the flushes "
              "(goal at least 0.50: %s), %.2f, %.2f without them; wall %.2f, %.2f with the flushes, %.2f, %.2f "
              "without them; load %.1f\n",
              name, cpu.median, cpu.best, cpu.median >= 0.5 ? "met" : "missed", cpuWithout.median, cpuWithout.best,
              wall.median, wall.best, wallWithout.median, wallWithout.best, benchsupport::LoadAverage());
  if (!sound) std::printf("%s: a round gave another file, no single durable save, or an error\n", name);
  return sound;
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
  const bool lines = PrintPairedRatios(kDxfLinesAndArcs, "LINES.DXF");
  const bool polylines = PrintPairedRatios(kDxfPolylines, "POLY.DXF");
  return benchsupport::LeaveBenchFolder(Folder, "error code", lines && polylines ? ErrorCode : -1);
}

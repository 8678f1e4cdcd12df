// Removing repeated contours from a vector file of 50,000 contours (one in
// eight repeats an earlier contour, others share a box or a start with their
// neighbours but differ), against a plain read and write of the same file in
// the same run, in paired rounds (min and median of 5, the load printed).
// The removal should take at most three times the plain read and write,
// judged without the two flushes of its durable save (printed apart).
//
// Where the time went (2026-12-16, load 16-27): the removal 3.1-3.4 times
// the plain read and write by CPU medians (goal missed), half of it the
// file's read into zeroed memory, the compaction's move of the records
// kept and the table's lookups, which missed the cache. Now the file is
// read once into memory kept from one removal to the next (not zeroed),
// the contours are listed and judged in the same pass (each a few contours
// after its end, its table entry fetched meanwhile, the earlier contours it
// compares with still in the cache) and the kept runs are written from
// where they lie in one gathered write, nothing moved: the removal itself
// 4.0-4.5 ms against 5.6-6.5 ms, builds run in turn (same result hash
// af04504f468166b2). The plain read and write runs twice untimed before the
// rounds: its vector comes from fresh pages the first two times (60-120 ms
// here), which the old removal's own freed vector had spared it. CPU medians
// 1.9-3.0 at load 27 (met in each of three runs). What is left: the durable
// save's write and the old file's pages freed (the kernel's share, about the
// plain write's own), and the read.
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "bench/save_flush_clock.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "view/duplicate_contours.h"

namespace {

constexpr int32_t kContours = 50000;

std::vector<TVectorRecord> gSource;  // the generated file
std::string gFolder;

// A closed polygon of 4 to 11 corners on a grid cell, from a small
// linear congruential sequence; every eighth contour repeats one of the
// last thousand, every ninth takes its neighbour's box with one corner moved.
void MakeSource() {
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  std::vector<std::pair<size_t, size_t>> spans;  // first record, record count of each contour
  gSource.push_back(TVectorRecord{kRecMinCorner, 0.0f, 0.0f, 0.0f});
  gSource.push_back(TVectorRecord{kRecMaxCorner, 2000.0f, 2000.0f, 0.0f});
  for (int32_t c = 0; c < kContours; ++c) {
    const size_t first = gSource.size();
    if (c % 8 == 7 && c > 1000) {
      const auto [from, count] = spans[spans.size() - 1 - next() % 1000];
      for (size_t k = 0; k < count; ++k) gSource.push_back(gSource[from + k]);
    } else if (c % 9 == 8) {
      const auto [from, count] = spans.back();
      for (size_t k = 0; k < count; ++k) gSource.push_back(gSource[from + k]);
      gSource[first + 1 + next() % (count - 2)].x += 0.001f;
    } else {
      const float cx = float(next() % 2000), cy = float(next() % 2000), r = 1.0f + float(next() % 50) / 10.0f;
      const int corners = 4 + int(next() % 8);
      for (int k = 0; k <= corners; ++k) {
        const double a = 6.283185307179586 * (k % corners) / corners;
        gSource.push_back(TVectorRecord{k == 0 ? kRecContourStart : kRecLinePoint, cx + r * float(std::cos(a)),
                                        cy + r * float(std::sin(a)), 0.0f});
      }
      gSource.push_back(TVectorRecord{kRecLayer, 1.0f, 0.0f, 0.0f});
    }
    spans.emplace_back(first, gSource.size() - first);
  }
}

void WriteSource() { WriteVectorRecords("DUP.TMP", gSource.data(), gSource.size(), false); }

int64_t gExpectedBytes = -1;  // the file after the first removal
bool gWrongResult = false;

// The source written afresh before each run, outside the timing.
int32_t RemoveOnce() {
  const int32_t removed = RemoveDuplicateContours("DUP.TMP");
  // The count's message box looks for the message file, which the bench
  // folder has not got; that is no failure of the removal.
  ErrorCode = 0;
  const int64_t bytes = plat::FileSizeBytes("DUP.TMP");
  if (gExpectedBytes < 0) gExpectedBytes = bytes;
  if (bytes != gExpectedBytes) gWrongResult = true;
  return removed;
}

// The plain work of the same size: the file read whole and written back.
size_t ReadAndWriteOnce() {
  std::vector<TVectorRecord> records;
  ReadVectorRecords("DUP.TMP", -1, records);
  WriteVectorRecords("DUP.TMP", records.data(), records.size(), false);
  return records.size();
}

template <typename TRun>
void RunFromSource(benchmark::State& state, TRun run, const char* counter) {
  double result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteSource();
    state.ResumeTiming();
    result = double(run());
  }
  state.counters[counter] = result;
}

void BM_RemoveDuplicateContours(benchmark::State& state) { RunFromSource(state, RemoveOnce, "removed"); }
BENCHMARK(BM_RemoveDuplicateContours)->Unit(benchmark::kMillisecond);

void BM_PlainReadAndWrite(benchmark::State& state) { RunFromSource(state, ReadAndWriteOnce, "records"); }
BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartPlainBench();
  MakeSource();
  WriteSource();
  const int32_t removed = RemoveOnce();
  // The result's bytes hashed (FNV-1a), to compare runs of different builds.
  std::vector<TVectorRecord> result;
  ReadVectorRecords("DUP.TMP", -1, result);
  uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(result.data());
  for (size_t k = 0; k < result.size() * sizeof(TVectorRecord); ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  std::printf("bench file: %s/DUP.TMP, %d contours in %zu records, %d removed, result hash %016llx\n",
              gFolder.c_str(), kContours, gSource.size(), removed, static_cast<unsigned long long>(hash));
  benchsupport::RunBenchmarks(argc, argv);
  // Paired rounds: the removal and the plain read and write one after the
  // other, each on the source written afresh (untimed). The removal ends in
  // a durable save whose two flushes the plain write has not got: they are
  // timed apart, and the goal is judged on the removal without them.
  // The plain read and write twice first, untimed: the allocator maps its
  // vector afresh in the first and takes it from the heap's new top in the
  // second, each time from fresh pages, several times the work itself on
  // this virtual machine; the rounds then find it warm, as they found it
  // while the removal freed the same size before them.
  for (int warm = 0; warm < 2; ++warm) {
    WriteSource();
    ReadAndWriteOnce();
  }
  constexpr int kRounds = 5;
  benchsupport::TPairedTimes asWaited, judged;
  std::vector<double> flushMs, plainMs;
  for (int round = 0; round < kRounds; ++round) {
    WriteSource();
    benchsupport::TFlushClock flush;
    const benchsupport::TRunTimes removal = benchsupport::TimeOnceWithoutFlushes(RemoveOnce, flush);
    WriteSource();
    const benchsupport::TRunTimes anchor = benchsupport::TimeOnce(ReadAndWriteOnce);
    if (flush.flushes != 1) gWrongResult = true;
    judged.ours.push_back(removal);
    judged.theirs.push_back(anchor);
    asWaited.ours.push_back({removal.wallMs + flush.wallMs, removal.cpuMs + flush.cpuMs});
    asWaited.theirs.push_back(anchor);
    flushMs.push_back(flush.wallMs);
    plainMs.push_back(anchor.wallMs);
  }
  const benchsupport::TMinMedian flushes = benchsupport::MinMedian(flushMs), plain = benchsupport::MinMedian(plainMs);
  std::printf("removal %.2f / %.2f ms (its save's two flushes %.2f / %.2f ms more), plain read and write %.2f / %.2f "
              "ms (min / median)\n",
              judged.MinOurs(false), judged.MedianOurs(false), flushes.min, flushes.median,
              plain.min, plain.median);
  asWaited.Print("removal with its flushes beside a plain read and write (as the user waits)");
  judged.Print("removal without its save's flushes beside a plain read and write (judged)", 3);
  if (gWrongResult) std::printf("the removal gave different files in different runs\n");
  return benchsupport::LeaveBenchFolder(gFolder, "error code", gWrongResult ? -1 : ErrorCode);
}

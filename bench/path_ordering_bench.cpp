// Shortest-travel ordering of a file of 100,000 contours beside the
// nearest-first ordering of the same file, in the same run. The note of the
// run: the shortest travel (five strategies, each through a sort or the
// grid index) should take at most 10 times the nearest-first time.
// Measured (Release, shared 8-core machine, three runs): nearest-first
// 120-150 ms, shortest travel 240-410 ms: 2.2 to 4.1 times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/contour_order.h"
#include "paths/path_ordering.h"

namespace {

constexpr int kContours = 100000;

// Small closed squares and short open lines, scattered over a square metre.
std::vector<TVectorRecord> ScatteredContours(int n) {
  std::mt19937 random(121);
  std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
  std::uniform_real_distribution<float> size(0.5f, 3.0f);
  std::vector<TVectorRecord> records;
  for (int k = 0; k < n; ++k) {
    const float x = coordinate(random), y = coordinate(random), s = size(random);
    records.push_back(TVectorRecord{11, x, y, 0});
    if (k % 2 == 0) {
      records.push_back(TVectorRecord{10, x + s, y, 0});
      records.push_back(TVectorRecord{10, x + s, y + s, 0});
      records.push_back(TVectorRecord{10, x, y + s, 0});
      records.push_back(TVectorRecord{10, x, y, 0});
    } else {
      records.push_back(TVectorRecord{10, x + s, y - s, 0});
    }
  }
  return records;
}

std::vector<TVectorRecord> g_file;

void PrepareNearestFirst() {
  WriteVectorRecords("SRC.TMP", g_file.data(), g_file.size(), false);
  std::remove("DST.TMP");
}
int NearestFirstOnce() {
  SortContoursNearestFirst("SRC.TMP", "DST.TMP", "", false, false, 12, 0.0f);
  return 0;
}
void PrepareShortestTravel() { WriteVectorRecords("ORD.TMP", g_file.data(), g_file.size(), false); }
int ShortestTravelOnce() {
  SortContoursShortestTravel("ORD.TMP");
  return 0;
}

void BM_NearestFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PrepareNearestFirst();
    state.ResumeTiming();
    NearestFirstOnce();
  }
}

void BM_ShortestTravel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PrepareShortestTravel();
    state.ResumeTiming();
    ShortestTravelOnce();
  }
}

}  // namespace

BENCHMARK(BM_NearestFirst)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortestTravel)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  ProgressDisplayOn = 0;
  g_file = ScatteredContours(kContours);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("shortest travel beside nearest-first", ShortestTravelOnce, PrepareShortestTravel,
                                   NearestFirstOnce, PrepareNearestFirst, 5, 10);
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}

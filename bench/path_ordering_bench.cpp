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

double g_nearestMs = 0;

void BM_NearestFirst(benchmark::State& state) {
  const std::vector<TVectorRecord> file = ScatteredContours(kContours);
  for (auto _ : state) {
    state.PauseTiming();
    WriteVectorRecords("SRC.TMP", file.data(), file.size(), false);
    std::remove("DST.TMP");
    state.ResumeTiming();
    SortContoursNearestFirst("SRC.TMP", "DST.TMP", "", false, false, 12, 0.0f);
  }
  g_nearestMs = benchsupport::BestMilliseconds(
      [] {
        SortContoursNearestFirst("SRC.TMP", "DST.TMP", "", false, false, 12, 0.0f);
        return 0;
      },
      3,
      [&] {
        WriteVectorRecords("SRC.TMP", file.data(), file.size(), false);
        std::remove("DST.TMP");
      });
}

void BM_ShortestTravel(benchmark::State& state) {
  const std::vector<TVectorRecord> file = ScatteredContours(kContours);
  for (auto _ : state) {
    state.PauseTiming();
    WriteVectorRecords("ORD.TMP", file.data(), file.size(), false);
    state.ResumeTiming();
    SortContoursShortestTravel("ORD.TMP");
  }
  const double ms = benchsupport::BestMilliseconds(
      [] {
        SortContoursShortestTravel("ORD.TMP");
        return 0;
      },
      3, [&] { WriteVectorRecords("ORD.TMP", file.data(), file.size(), false); });
  state.counters["times_nearest_first"] = g_nearestMs > 0 ? ms / g_nearestMs : 0;
}

}  // namespace

BENCHMARK(BM_NearestFirst)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortestTravel)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  ProgressDisplayOn = 0;
  benchsupport::RunBenchmarks(argc, argv);
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}

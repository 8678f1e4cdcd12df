// Relief milling by raster slices on a 2000 x 2000 dome (cells of 0.05 mm,
// 10 mm high): mode 'S' with 200 levels, the whole run reported per level,
// and its slicing share (the 200 cuts of the relief held in memory into
// 1-bit rasters) beside numpy thresholding the same relief at the same 200
// cell levels, timed in the same run by a python3 child. The goal: the
// slicing takes at most 2 times numpy's thresholding, both in CPU time of
// their thread, in paired rounds (min and median of 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/hook_setup.h"
#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/relief_raster_slices.h"

namespace {

constexpr int kCells = 2000, kLevels = 200;
constexpr float kStep = 0.05f, kUnit = 0.001f;
constexpr double kHeight = 10.0;

std::string Folder;
TReliefGrid Dome;
double BestSlicing = 0, BestRun = 0;
int32_t LevelsCut = 0;

void MakeDome() {
  BuildReliefHeader(Dome.header, kCells, kCells, 0, int16_t(kHeight / kUnit), kStep, kStep, kUnit, 0, 0, 0, "D");
  Dome.rows16.assign(kCells, std::vector<int16_t>(kCells, 0));
  const double r = kCells / 2.0 - 20;
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      const double d2 = ((x - kCells / 2.0) * (x - kCells / 2.0) + (y - kCells / 2.0) * (y - kCells / 2.0)) / (r * r);
      Dome.rows16[size_t(y)][size_t(x)] = int16_t(d2 < 1 ? std::lround(kHeight * std::sqrt(1 - d2) / kUnit) : 0);
    }
  std::ofstream f(Folder + "/RELAR1.TMR", std::ios::binary);
  f.write(reinterpret_cast<const char*>(&Dome.header), sizeof Dome.header);
  for (const auto& row : Dome.rows16) f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size() * 2));
}

// The cut depths of the run's levels.
std::vector<double> CutDepths() {
  const TSliceLevelPlan plan = PlanClearingLevels(0, kHeight, kLevels, 0);
  std::vector<double> cuts;
  for (int32_t i = 1; i <= plan.count; ++i) cuts.push_back(ClearingLevel(plan, i, kUnit).cut);
  return cuts;
}

// CPU seconds of this thread: on a shared machine the wall clock mostly
// measures the other programs.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The 200 slices; their set pixels, -1 when a slice failed.
int64_t SliceOnce() {
  static const std::vector<double> cuts = CutDepths();
  int64_t set = 0;
  for (double c : cuts) {
    TSliceRaster raster;
    if (!SliceReliefGrid(Dome, c, false, raster)) return -1;
    set += raster.setPixels;
  }
  return set;
}

void BM_Slicing(benchmark::State& state) {
  BestSlicing = 1e300;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    if (SliceOnce() < 0) state.SkipWithError("the slice failed");
    BestSlicing = std::min(BestSlicing, ThreadSeconds() - start);
  }
}

void BM_Run(benchmark::State& state) {
  BestRun = 1e300;
  for (auto _ : state) {
    EmptyVectorFile("PLayer0.TMP");
    TSliceMillingRun run;
    run.reliefName = "RELAR1.TMR";
    run.pathName = "PLayer0.TMP";
    ComputeReliefHeaderBox(Dome.header, run.low, run.high, false);
    run.low.z = 0;
    run.high.z = float(kHeight);
    run.levels = kLevels;
    run.mode = 'S';
    run.flankAngle = 90;
    const auto start = std::chrono::steady_clock::now();
    LevelsCut = MillReliefBySlices(run);
    BestRun = std::min(BestRun, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// numpy's best of three (CPU time of its thread): the relief thresholded at
// every level.
const char* const kNumpy = R"(
import sys, time
import numpy as np
n = 2000
cells = np.fromfile(sys.argv[1], dtype="<i2", offset=128).reshape(n, n)
levels = [int(v) for v in open(sys.argv[2]).read().split()]
best = 1e300
for _ in range(3):
    s = time.thread_time()
    total = 0
    for lv in levels:
        total += int(np.count_nonzero(cells >= lv))
    best = min(best, time.thread_time() - s)
print(best)
)";

bool RunNumpy(double& seconds) {
  {
    std::ofstream levels(Folder + "/levels.txt");
    for (double c : CutDepths()) levels << SliceLevelCell(Dome.header, c, false) << "\n";
  }
  return benchsupport::RunPythonForNumber(kNumpy, {Folder + "/RELAR1.TMR", Folder + "/levels.txt"},
                                         Folder + "/numpy.txt", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  InstallReliefHooks();  // the raster tracer of the levels, as the start connects it
  MakeDome();
  benchmark::RegisterBenchmark("torv slicing 200 levels of 2000 x 2000", BM_Slicing)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv mode S, 200 levels of 2000 x 2000", BM_Run)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchsupport::RunBenchmarks(argc, argv);
  double numpy = 0;
  std::printf("\nwhole run: %d levels in %.1f ms, %.2f ms per level\n", int(LevelsCut), BestRun * 1e3,
              LevelsCut > 0 ? BestRun * 1e3 / LevelsCut : 0.0);
  // Paired rounds in CPU time of the thread, both sides: the slicing, then
  // numpy's best of three in its child.
  benchsupport::TPairedTimes slicing;
  bool sliced = true;
  for (int round = 0; round < 3; ++round) {
    const double start = ThreadSeconds();
    sliced = SliceOnce() >= 0 && sliced;
    const double ms = (ThreadSeconds() - start) * 1e3;
    if (!RunNumpy(numpy)) break;
    slicing.ours.push_back({ms, ms});
    slicing.theirs.push_back({numpy * 1e3, numpy * 1e3});
  }
  if (slicing.ours.empty()) {
    std::printf("python3 with numpy could not time the thresholding\n");
  } else {
    std::printf("(both sides in CPU time of their thread)\n");
    benchsupport::PrintPairedRounds("slicing 200 levels beside numpy's thresholding", slicing, 2);
  }
  if (!sliced) std::printf("a slice failed\n");
  return benchsupport::LeaveBenchFolder(Folder, "error code", sliced ? ErrorCode : -1);
}

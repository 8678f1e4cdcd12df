// The tilted following of 10^6 path points over a 2000 x 2000 relief with
// filter kind 1 (FollowRecordsWithTiltedTool, the points a random walk
// whose steps are shorter than the path steps, so each is one contact),
// beside a python3 child timing scipy.ndimage.map_coordinates (order 1) of
// the same points and their six slope samples on the relief smoothed along
// X (best of three). Goal: at most 2x, in paired rounds (min and median of
// 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_relief.h"
#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "model/relief_header.h"
#include "relief/machining/tilted_relief_following.h"

namespace {

constexpr int kSide = 2000;
constexpr int kPoints = 1000000;
constexpr float kCell = 0.05f;

std::string Folder;
TReliefGrid Relief;
std::vector<TVectorRecord> Path;
std::vector<float> Xs, Ys;
TProjectionParams Params;
double Ours = 1e300;

void MakeInputs() {
  const std::vector<int16_t> flat = benchsupport::MakeWavyRelief(Relief, kSide, kCell);
  benchsupport::WriteRawValues(Folder, "RELIEF.RAW", flat);
  std::mt19937 random(2000);
  std::uniform_real_distribution<float> step(-0.04f, 0.04f);
  const float high = (kSide - 1) * kCell;
  float x = high / 2, y = high / 2;
  Path.push_back({kRecContourStart, x, y, 0});
  for (int k = 0; k < kPoints; ++k) {
    x = std::clamp(x + step(random), 0.0f, high);
    y = std::clamp(y + step(random), 0.0f, high);
    Path.push_back({kRec3DPoint, x, y, 0.2f});
    Xs.push_back(x);
    Ys.push_back(y);
  }
  benchsupport::WriteRawValues(Folder, "X.RAW", Xs);
  benchsupport::WriteRawValues(Folder, "Y.RAW", Ys);
  SetProjectionParamsDefaults(Params);
  Params.StepX = Params.StepY = 0.1f;
}

size_t FollowOnce() {
  static std::vector<TVectorRecord> out;  // kept from run to run, as the timed loop keeps it
  FollowRecordsWithTiltedTool(Relief, false, Path, Params, 1, 0.2f, kTiltFilterFiveTaps, out);
  return out.size();
}

void BM_Follow(benchmark::State& state) {
  std::vector<TVectorRecord> out;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FollowRecordsWithTiltedTool(Relief, false, Path, Params, 1, 0.2f, kTiltFilterFiveTaps, out);
    benchmark::DoNotOptimize(out.data());
    Ours = std::min(Ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The reference: the relief smoothed along X by the five taps, then
// map_coordinates of the points (depth, on the cells) and of the six slope
// samples (x and y three half-steps either side, and the point on the
// smoothed cells).
const char* const kReference = R"(
import sys, time
import numpy as np
from scipy import ndimage
d = sys.argv[1]
side = 2000
cell = 0.05
cells = np.fromfile(d + "/RELIEF.RAW", dtype=np.int16).reshape(side, side).astype(np.float64)
x = np.fromfile(d + "/X.RAW", dtype=np.float32).astype(np.float64)
y = np.fromfile(d + "/Y.RAW", dtype=np.float32).astype(np.float64)
taps = np.array([0.213, 0.7, 1, 0.7, 0.213]) / 1.913
reach = 3 * cell
def run():
    smooth = ndimage.correlate1d(cells, taps, axis=1, mode="nearest")
    rows = lambda yy: (side - 1) - yy / cell
    depth = ndimage.map_coordinates(cells, np.vstack([rows(y), x / cell]), order=1)
    samples = [ndimage.map_coordinates(smooth, np.vstack([rows(yy), xx / cell]), order=1)
               for xx, yy in ((x - reach, y), (x + reach, y), (x, y - reach), (x, y + reach), (x, y), (x, y))]
    return depth, np.arctan((samples[0] - samples[1]) * 0.001 / (2 * reach)), np.arctan((samples[2] - samples[3]) * 0.001 / (2 * reach))
best = 1e300
for _ in range(3):
    t = time.process_time(); run(); best = min(best, time.process_time() - t)
print(best)
)";

double ReferenceMs() {
  return benchsupport::PythonSecondsAsMs(kReference, {Folder}, Folder + "/reference.txt",
                                         "python3 with numpy and scipy could not time the reference");
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  MakeInputs();
  benchmark::RegisterBenchmark("torv tilted following 10^6 points over 2000 x 2000", BM_Follow)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportRoundsBesideTimedAnchor(
      "tilted following beside map_coordinates x 7", FollowOnce, [] {},
      ReferenceMs, 3, 2);
  return benchsupport::LeaveBenchFolder(Folder, "error code", 0);
}

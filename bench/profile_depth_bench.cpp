// The polyline surface: 10^6 profile depths on a rising profile of 5000
// points (the binary search of the profile segment), beside numpy.interp of
// the same profile at the same 10^6 positions, timed in the same run by a
// python3 child (best of three). The goal: the depths take at most 2 times
// numpy.interp, in paired rounds (min and median of 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "model/vector_records.h"
#include "projection/profile_surfaces.h"

namespace {

constexpr int kProfilePoints = 5000;
constexpr int kQueries = 1000000;

std::string Folder;
TProfileCurve Profile;
std::vector<float> As;  // the query positions along the profile
double Ours = 1e300;

void MakeInputs() {
  std::mt19937 random(5000);
  std::uniform_real_distribution<float> gap(0.005f, 0.035f);
  float x = 0;
  std::vector<float> xp, fp;
  for (int i = 0; i < kProfilePoints; ++i) {
    const float y = 10 + 8 * std::sin(x / 7.0f);
    Profile.points.push_back({i == 0 ? kRecContourStart : kRecLinePoint, x, y, 0});
    xp.push_back(x);
    fp.push_back(y);
    x += gap(random);
  }
  MeasureProfileCurve(Profile);
  std::uniform_real_distribution<float> along(-1.0f, x + 1.0f);
  for (int k = 0; k < kQueries; ++k) As.push_back(along(random));
  benchsupport::WriteRawValues(Folder, "XP.RAW", xp);
  benchsupport::WriteRawValues(Folder, "FP.RAW", fp);
  benchsupport::WriteRawValues(Folder, "A.RAW", As);
}

double DepthsOnce() {
  double sum = 0;
  for (int k = 0; k < kQueries; ++k) sum += EvaluateProfileDepth(Profile, Profile.top, As[size_t(k)]);
  return sum;
}

void BM_Depths(benchmark::State& state) {
  if (!Profile.rising) state.SkipWithError("the profile does not rise");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DepthsOnce());
    Ours = std::min(Ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// numpy.interp's best of three on the same profile and positions (the
// depth top - y, 0 beyond the last point).
const char* const kNumpy = R"(
import sys, time
import numpy as np
xp = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
fp = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
a = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
top = fp.max()
best = 1e300
for _ in range(3):
    t = time.process_time(); top - np.interp(a, xp, fp, left=fp[0], right=top); best = min(best, time.process_time() - t)
print(best)
)";

double NumpyMs() {
  return benchsupport::PythonSecondsAsMs(kNumpy, {Folder + "/XP.RAW", Folder + "/FP.RAW", Folder + "/A.RAW"},
                                         Folder + "/numpy.txt", "python3 with numpy could not time numpy.interp");
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  MakeInputs();
  return benchsupport::RunDepthsBesideNumpy(argc, argv, "torv profile depths 10^6 on 5000 points", BM_Depths, DepthsOnce,
                                           NumpyMs, kQueries, kProfilePoints, Folder);
}

// The several-radii surface: 10^6 depths on a rising profile of 5000 points
// (the binary search of r(s)), beside numpy.interp of the same profile at
// the same 10^6 positions, timed in the same run by a python3 child (best of
// three). The goal: the depths take at most 2 times numpy.interp,
// in paired rounds (min and median of 3, the load printed).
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
#include "projection/several_radii_body.h"

namespace {

constexpr int kProfilePoints = 5000;
constexpr int kQueries = 1000000;
constexpr float kAxis = 50;

std::string Folder;
std::vector<TVectorRecord> Profile;
std::vector<float> Xs, Ys;  // the query points; s = x along the axis
double Ours = 1e300;

void MakeInputs() {
  std::mt19937 random(5000);
  std::uniform_real_distribution<float> gap(0.005f, 0.035f);
  float x = 0;
  for (int i = 0; i < kProfilePoints; ++i) {
    Profile.push_back({i == 0 ? kRecContourStart : kRecLinePoint, x, 10 + 8 * std::sin(x / 7.0f), 0});
    x += gap(random);
  }
  std::uniform_real_distribution<float> along(-1.0f, x + 1.0f), across(kAxis - 20, kAxis + 20);
  for (int k = 0; k < kQueries; ++k) {
    Xs.push_back(along(random));
    Ys.push_back(across(random));
  }
  std::vector<float> xp, fp;
  for (const TVectorRecord& r : Profile) {
    xp.push_back(r.x);
    fp.push_back(r.y);
  }
  std::ofstream(Folder + "/XP.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(xp.data()), std::streamsize(xp.size() * sizeof(float)));
  std::ofstream(Folder + "/FP.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(fp.data()), std::streamsize(fp.size() * sizeof(float)));
  std::ofstream(Folder + "/S.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(Xs.data()), std::streamsize(Xs.size() * sizeof(float)));
}

TSeveralRadiiBody Body() {
  TSeveralRadiiBody body;
  body.points = Profile.data();
  body.count = int32_t(Profile.size());
  body.alongX = true;
  body.trough = true;
  body.axisPosition = kAxis;
  MeasureSeveralRadiiProfile(body);
  return body;
}

double DepthsOnce() {
  static const TSeveralRadiiBody body = Body();
  double sum = 0;
  for (int k = 0; k < kQueries; ++k) sum += SeveralRadiiDepthAt(body, Xs[size_t(k)], Ys[size_t(k)]);
  return sum;
}

void BM_Depths(benchmark::State& state) {
  const TSeveralRadiiBody body = Body();
  if (!body.rising) state.SkipWithError("the profile does not rise");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int k = 0; k < kQueries; ++k) sum += SeveralRadiiDepthAt(body, Xs[size_t(k)], Ys[size_t(k)]);
    benchmark::DoNotOptimize(sum);
    Ours = std::min(Ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// numpy.interp's best of three on the same profile and positions.
const char* const kNumpy = R"(
import sys, time
import numpy as np
xp = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
fp = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
s = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
best = 1e300
for _ in range(3):
    t = time.process_time(); np.interp(s, xp, fp, left=fp[0], right=0.0); best = min(best, time.process_time() - t)
print(best)
)";

double NumpyMs() {
  return benchsupport::PythonSecondsAsMs(kNumpy, {Folder + "/XP.RAW", Folder + "/FP.RAW", Folder + "/S.RAW"},
                                         Folder + "/numpy.txt", "python3 with numpy could not time numpy.interp");
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  MakeInputs();
  return benchsupport::RunDepthsBesideNumpy(argc, argv, "torv several-radii depths 10^6 on 5000 points", BM_Depths, DepthsOnce,
                                           NumpyMs, kQueries, kProfilePoints, Folder);
}

// Drawings onto the relief, each beside its numpy or scipy reference timed
// in the same run by a python3 child (best of three):
//   draping   10^6 path points sampled over a 2000 x 2000 relief
//             (SampleReliefDepth) beside scipy.ndimage.map_coordinates
//             (order 1) of the same points; goal at most 1x;
//   grid      the grid unrolling's ratios over a 100 x 100 mm drawing on the
//             relief (BuildUnrollingGrid, 1001 x 1001 lines, two walks)
//             beside numpy's cumulative lengths of the same samples; goal at
//             most 2x;
//   ring      the ring preview's depths of 10^6 pixels on a 5000-point
//             profile (RingDepth) beside numpy.interp of the same radii;
//             goal at most 2x.
// Paired rounds of each beside its reference (min and median of 3, the
// load printed).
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
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_relief.h"
#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "model/relief_header.h"
#include "projection/ring_surface.h"
#include "projection/unrolling.h"
#include "relief/core/relief_depth_sampler.h"

namespace {

constexpr int kSide = 2000;
constexpr int kPoints = 1000000;
constexpr int kProfilePoints = 5000;

std::string Folder;
TReliefGrid Relief;
std::vector<float> Xs, Ys;
TRingSurface Ring;
double OursDrape = 1e300, OursGrid = 1e300, OursRing = 1e300;

void MakeInputs() {
  const std::vector<int16_t> flat = benchsupport::MakeWavyRelief(Relief, kSide, 0.05f);
  benchsupport::WriteRawValues(Folder, "RELIEF.RAW", flat);
  std::mt19937 random(2000);
  std::uniform_real_distribution<float> at(0, (kSide - 1) * 0.05f);
  for (int k = 0; k < kPoints; ++k) {
    Xs.push_back(at(random));
    Ys.push_back(at(random));
  }
  benchsupport::WriteRawValues(Folder, "X.RAW", Xs);
  benchsupport::WriteRawValues(Folder, "Y.RAW", Ys);
  std::vector<TVectorRecord> profile;
  std::vector<float> px, py;
  float x = 0;
  std::uniform_real_distribution<float> gap(0.005f, 0.035f);
  for (int i = 0; i < kProfilePoints; ++i) {
    profile.push_back({uint8_t(i == 0 ? 11 : 10), x, 10 + 8 * std::sin(x / 7.0f), 0});
    px.push_back(x);
    py.push_back(profile.back().y);
    x += gap(random);
  }
  Ring = MakeRingSurface(profile, 18, 50, 50, 0.1);
  benchsupport::WriteRawValues(Folder, "PX.RAW", px);
  benchsupport::WriteRawValues(Folder, "PY.RAW", py);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DrapeOnce() {
  double sum = 0;
  for (int k = 0; k < kPoints; ++k) sum += SampleReliefDepth(Relief, Xs[size_t(k)], Ys[size_t(k)], false);
  return sum;
}
size_t GridOnce() { return BuildUnrollingGrid(Relief, 50, 50, 50, 50).ratios.size(); }
double RingOnce() {
  double sum = 0;
  for (int k = 0; k < kPoints; ++k) sum += RingDepth(Ring, Xs[size_t(k)], Ys[size_t(k)]);
  return sum;
}

void BM_Drape(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DrapeOnce());
    OursDrape = std::min(OursDrape, Seconds(start));
  }
}

void BM_Grid(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GridOnce());
    OursGrid = std::min(OursGrid, Seconds(start));
  }
}

void BM_Ring(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RingOnce());
    OursRing = std::min(OursRing, Seconds(start));
  }
}

// The three references, best of three each: map_coordinates (rows of the
// file from the top: row index (rows - 1) - y / step), the cumulative
// lengths of the grid's samples (heights read the same way at the 1001 x
// 1001 grid points, both walks), numpy.interp of the ring radii.
const char* const kReference = R"(
import sys, time
import numpy as np
from scipy import ndimage
d = sys.argv[1]
side = 2000
cells = np.fromfile(d + "/RELIEF.RAW", dtype=np.int16).reshape(side, side).astype(np.float64)
x = np.fromfile(d + "/X.RAW", dtype=np.float32).astype(np.float64)
y = np.fromfile(d + "/Y.RAW", dtype=np.float32).astype(np.float64)
px = np.fromfile(d + "/PX.RAW", dtype=np.float32).astype(np.float64)
py = np.fromfile(d + "/PY.RAW", dtype=np.float32).astype(np.float64)
def best(f):
    b = 1e300
    for _ in range(3):
        t = time.process_time(); f(); b = min(b, time.process_time() - t)
    return b
coords = np.vstack([(side - 1) - y / 0.05, x / 0.05])
drape = best(lambda: (30000 - ndimage.map_coordinates(cells, coords, order=1)) * 0.001)
g = np.arange(-500, 501) * 0.1 + 50
gx, gy = np.meshgrid(g, g)
def grid():
    h = ndimage.map_coordinates(cells, np.vstack([((side - 1) - gy / 0.05).ravel(), (gx / 0.05).ravel()]), order=1)
    h = h.reshape(gx.shape) * 0.001
    a = np.cumsum(np.sqrt(0.01 + np.diff(h, axis=1) ** 2), axis=1)
    b = np.cumsum(np.sqrt(0.01 + np.diff(h, axis=0) ** 2), axis=0)
    return a, b
grid_t = best(grid)
r = np.hypot(x - 50, y - 50)
ring = best(lambda: 18 - np.interp(r, px, py, right=18))
print(drape, grid_t, ring)
)";

bool RunReference(double& drape, double& grid, double& ring) {
  const std::string out = Folder + "/reference.txt";
  if (!benchsupport::RunPythonToFile(kReference, {Folder}, out)) return false;
  std::ifstream in(out);
  return bool(in >> drape >> grid >> ring);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  MakeInputs();
  benchmark::RegisterBenchmark("torv draping 10^6 points over 2000 x 2000", BM_Drape)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv grid unrolling 1001 x 1001", BM_Grid)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv ring depths 10^6 on 5000 points", BM_Ring)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  // Paired rounds: our three runs, then the child's three references (its
  // best of three each).
  benchsupport::TPairedTimes drapes, grids, rings;
  for (int round = 0; round < 3; ++round) {
    const benchsupport::TRunTimes d = benchsupport::TimeOnce(DrapeOnce), g = benchsupport::TimeOnce(GridOnce),
                                  r = benchsupport::TimeOnce(RingOnce);
    std::fflush(stdout);  // the child's freopen would write our buffer again
    double drape = 0, grid = 0, ring = 0;
    if (!RunReference(drape, grid, ring)) break;
    drapes.ours.push_back(d), drapes.theirs.push_back({drape * 1e3, drape * 1e3});
    grids.ours.push_back(g), grids.theirs.push_back({grid * 1e3, grid * 1e3});
    rings.ours.push_back(r), rings.theirs.push_back({ring * 1e3, ring * 1e3});
  }
  if (drapes.ours.empty()) {
    std::printf("python3 with numpy and scipy could not time the references\n");
  } else {
    std::printf("(the references' CPU time is their own wall figure)\n");
    benchsupport::PrintPairedRounds("draping beside map_coordinates", drapes, 1);
    benchsupport::PrintPairedRounds("grid unrolling beside cumulative lengths", grids, 2);
    benchsupport::PrintPairedRounds("ring depths beside numpy.interp", rings, 2);
  }
  return benchsupport::LeaveBenchFolder(Folder, "error code", 0);
}

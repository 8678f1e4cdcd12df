// The crest surface on a relief of 2000 x 2000 cells of 0.05 mm: one
// closed contour (a 300-vertex circle over most of the relief) rising to a
// 300-vertex wavy crest across it, distance mode 2, every cell computed
// (cell step 1): the whole computation (work buffer opened, contours and
// crest read, segment grids built, every inside cell measured, the buffer
// merged into the relief file) beside scipy.ndimage.distance_transform_edt
// of the inside mask in a python3 child (only the transform is timed, by
// its own CPU time). Paired rounds (min and median of 3), judged by CPU: the
// goal is at most 5x the transform and under 2 s CPU. Met (2.0x, 1.45 s
// CPU on the loaded shared machine; 24-30x, 7.8-9.6 s before the scans;
// 3.7-4.2x, 1.2-1.6 s under a heavier load with the fields below): in
// distance mode 2 the nearest crest and edge points come from distance
// fields over the whole relief (nearest_segments.h: within 0.03 cells of
// the walk's distance; on the unit tests' shapes the walk's, cell for
// cell), in modes 1 and 3, which follow the line to the nearest point,
// from nearest-segment scans whose blocks share the candidates between
// neighbouring cells; the nearest edge point needs no test of its way.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/operations/crest_surface.h"

namespace {

constexpr int kCrestBenchCells = 2000, kCrestBenchVertices = 300;
constexpr float kCrestBenchCell = 0.05f;
constexpr double kDistanceBenchWaitMs = 2000;  // the wait
constexpr double kCrestBenchGoal = 5.0;

// The transform's best of three on the inside mask of the circle.
const char* const kCrestScipy = R"(
import sys, time
import numpy as np
from scipy.ndimage import distance_transform_edt
n, r = int(sys.argv[1]), float(sys.argv[2])
y, x = np.mgrid[0:n, 0:n]
mask = (x - n / 2) ** 2 + (y - n / 2) ** 2 < r * r
best = 1e300
for _ in range(3):
    s = time.process_time(); distance_transform_edt(mask); best = min(best, time.process_time() - s)
print(best * 1000)
)";

bool RunCrestScipy(const std::string& folder, double radiusCells, double& ms) {
  return benchsupport::RunPythonForNumber(kCrestScipy, {std::to_string(kCrestBenchCells), std::to_string(radiusCells)},
                                          folder + "/scipy.txt", ms);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = benchsupport::EnterBenchFolder();
  TReliefHeader h;
  BuildReliefHeader(h, kCrestBenchCells, kCrestBenchCells, 0, 0, kCrestBenchCell, kCrestBenchCell, 0.001f, 0, 0, 0,
                    "BENCH");
  CreateReliefFileFilled(h, 0);
  const double side = kCrestBenchCells * kCrestBenchCell, r = side * 0.48;
  std::vector<TVectorRecord> circle;
  for (int k = 0; k <= kCrestBenchVertices; ++k) {
    const double a = 2 * M_PI * k / kCrestBenchVertices;
    circle.push_back({uint8_t(k == 0 ? 11 : 10), float(side / 2 + r * std::cos(a)), float(side / 2 + r * std::sin(a)),
                      0});
  }
  std::vector<TVectorRecord> crest;
  for (int k = 0; k < kCrestBenchVertices; ++k) {
    const double t = double(k) / (kCrestBenchVertices - 1);
    crest.push_back({uint8_t(k == 0 ? 11 : 12), float(side * (0.15 + 0.7 * t)),
                     float(side / 2 + side * 0.1 * std::sin(t * 6 * M_PI)), 1});
  }
  TCrestSurfaceParams p;
  p.kind = 1;
  p.profileHeight = 2;
  p.cellStep = 1;
  p.mode = 0;
  int error = 0;
  std::printf("crest surface, %d-vertex crest in a %d-vertex contour on %d x %d cells, beside "
              "distance_transform_edt (its best of three a round)\n",
              kCrestBenchVertices, kCrestBenchVertices, kCrestBenchCells, kCrestBenchCells);
  benchsupport::ReportCpuRoundsBesideTimedAnchor(
      "crest surface beside the transform",
      [&] {
        ComputeCrestSurfaceRelief(p, false);
        if (ErrorCode != 0) error = ErrorCode;
        ErrorCode = 0;
        return 0;
      },
      [&] {
        WriteVectorRecords(kVectorStoreName, circle.data(), circle.size(), false);
        WriteVectorRecords(kCrestCurveFile, crest.data(), crest.size(), false);
      },
      [&] {
        double scipy = 0;
        if (RunCrestScipy(folder, r / kCrestBenchCell, scipy)) return scipy;
        std::printf("python3 with scipy could not time the transform\n");
        return -1.0;
      },
      3, kCrestBenchGoal, kDistanceBenchWaitMs);
  benchmark::Shutdown();
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}

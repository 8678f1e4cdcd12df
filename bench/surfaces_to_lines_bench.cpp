// The relief along guide curves and line equalising on a relief of 2000 x
// 2000 cells of 0.05 mm holding 300 closed contours (a 20 x 15 array of
// 300-vertex circles): the guide curves with 100 curves (a wavy curve in
// each of the first 100 circles, curve choice 2, straight profile) and the
// line equalising towards a level line across the relief, each with cell
// step 1 and no smoothing: the whole computation (work buffer opened,
// contours and curves read, segment grids built, every inside cell
// evaluated, the buffer merged into the relief file) beside
// scipy.ndimage.distance_transform_edt of the inside mask in a python3
// child (only the transform is timed). Paired rounds of 3; the goal is at most 3x
// the transform. The nearest contour and curve segments of the relief's
// cells come from distance fields over the whole relief (nearest_segments.h:
// seeded along the segments, carried by raster passes, re-measured
// exactly; within 0.03 cells of the exact walk's distance, and on the unit
// tests' shapes the walk's heights cell for cell). Line equalising met
// (1.8-2.6x, 0.9-1.2 s CPU on the loaded shared machine; 4.9x before the
// fields). The guide curves met at the margin: curve choice 2 builds no
// curve field; blocks of 16 cells (from blocks of 32) keep the curves that
// can win in each of 8 parts of the block's edge distance range (a curve
// below another's least, or below the part's leader at every distance of
// the part, left out) and each curve's segments that can hold a cell's
// nearest place, which a cell walks exactly: about 2 curves a block, 1.25
// walks of 7 segments a cell; the fields lie on large pages. 2.9-3.1x,
// 1.1-1.3 s CPU at load 26-40 (12.0x, 4.3 s at load 16 before; 8.1-8.4x,
// 4.6 s in the last figures). Left: the contour field's four passes and
// its query of nine cells a cell are half the time; the kernel's zeroing
// of the field's fresh pages every run a further 6 %.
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
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_relief.h"
#include "relief/operations/line_equalising.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"

namespace {

constexpr int kLinesBenchCells = 2000, kLinesBenchVertices = 300, kLinesBenchColumns = 20, kLinesBenchRows = 15;
constexpr int kLinesBenchCurves = 100;
constexpr float kLinesBenchCell = 0.05f;
constexpr double kDistanceBenchWaitMs = 2000;  // the wait
constexpr double kLinesBenchGoal = 3.0;

// The transform's best of three on the inside mask of the circles.
const char* const kLinesScipy = R"(
import sys, time
import numpy as np
from scipy.ndimage import distance_transform_edt
n, cols, rows, r = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
y, x = np.mgrid[0:n, 0:n]
pitch = n / cols
mask = np.zeros((n, n), bool)
for j in range(rows):
    for i in range(cols):
        mask |= (x - (i + 0.5) * pitch) ** 2 + (y - (j + 0.5) * pitch) ** 2 < r * r
best = 1e300
for _ in range(3):
    s = time.process_time(); distance_transform_edt(mask); best = min(best, time.process_time() - s)
print(best * 1000)
)";

bool RunLinesScipy(const std::string& folder, double radiusCells, double& ms) {
  return benchsupport::RunPythonForNumber(kLinesScipy,
                                          {std::to_string(kLinesBenchCells), std::to_string(kLinesBenchColumns),
                                           std::to_string(kLinesBenchRows), std::to_string(radiusCells)},
                                          folder + "/scipy.txt", ms);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = benchsupport::EnterBenchFolder();
  TReliefHeader h;
  BuildReliefHeader(h, kLinesBenchCells, kLinesBenchCells, 0, 0, kLinesBenchCell, kLinesBenchCell, 0.001f, 0, 0, 0,
                    "BENCH");
  CreateReliefFileFilled(h, 0);
  const double side = kLinesBenchCells * kLinesBenchCell, pitch = side / kLinesBenchColumns, r = pitch * 0.45;
  std::vector<TVectorRecord> circles;
  std::vector<TGuideCurve> curves;
  for (int j = 0; j < kLinesBenchRows; ++j)
    for (int i = 0; i < kLinesBenchColumns; ++i) {
      const double cx = (i + 0.5) * pitch, cy = (j + 0.5) * pitch;
      for (int k = 0; k <= kLinesBenchVertices; ++k) {
        const double a = 2 * M_PI * k / kLinesBenchVertices;
        circles.push_back({uint8_t(k == 0 ? 11 : 10), float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 0});
      }
      if (int(curves.size()) < kLinesBenchCurves) {
        TGuideCurve c;
        const double xs[4] = {-0.6, -0.2, 0.2, 0.6}, ys[4] = {0, 0.5, -0.5, 0};
        for (int k = 0; k < 4; ++k) c.p[k] = {12, float(cx + xs[k] * r), float(cy + ys[k] * r), float(1 + k % 2)};
        curves.push_back(c);
      }
    }
  CurvePointCount = 40;
  TPolylineReliefParams guide;
  guide.profile = 0;
  guide.curveChoice = 2;
  guide.cellStep = 1;
  guide.smoothing = 0;
  guide.mode = 0;
  TLineEqualisingParams level;
  level.start = {10, float(side * 0.1), float(side * 0.3)};
  level.end = {10, float(side * 0.9), float(side * 0.6)};
  level.height = 2;
  level.transition = 1;
  level.cellStep = 1;
  level.mode = 0;
  int error = 0;
  auto prepare = [&] {
    WriteVectorRecords(kVectorStoreName, circles.data(), circles.size(), false);
    WriteGuideCurves(kGuideCurveFile, curves);
    AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  };
  auto scipy = [&] {
    double ms = 0;
    if (RunLinesScipy(folder, r / kLinesBenchCell, ms)) return ms;
    std::printf("python3 with scipy could not time the transform\n");
    return -1.0;
  };
  auto checked = [&](auto compute) {
    return [&error, compute] {
      compute();
      if (ErrorCode != 0) error = ErrorCode;
      ErrorCode = 0;
      return 0;
    };
  };
  std::printf("%d contours of %d vertices on %d x %d cells, beside distance_transform_edt (its best of three a "
              "round)\n",
              kLinesBenchColumns * kLinesBenchRows, kLinesBenchVertices, kLinesBenchCells, kLinesBenchCells);
  benchsupport::ReportCpuRoundsBesideTimedAnchor("guide curves (100 curves, choice 2) beside the transform",
                                              checked([&] { ComputePolylineRelief(guide, false); }), prepare, scipy, 3,
                                              kLinesBenchGoal, kDistanceBenchWaitMs);
  benchsupport::ReportCpuRoundsBesideTimedAnchor("line equalising beside the transform", checked([&] {
                                                SplitVectorFileAtMarker(kVectorStoreName, kGuideCurveFile);
                                                ComputeLineEqualisingRelief(level, false);
                                              }),
                                              prepare, scipy, 3, kLinesBenchGoal, kDistanceBenchWaitMs);
  benchmark::Shutdown();
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}

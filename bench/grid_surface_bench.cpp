// The free-form grid surface on a relief of 2000 x 2000 cells of 0.05 mm:
// one closed contour (a 400-vertex circle over most of the relief) filled
// from a grid of 50 x 50 points, linearly and through the spline table,
// each the whole computation (work buffer opened, contours and grid read,
// every inside cell interpolated, the buffer merged into the relief file)
// beside a memcpy of the relief's 8 MB in the same run. Paired rounds of
// three; the goal is at most 3x the memcpy for each. The open and close of the
// work buffer alone (an empty grid) is printed too: the relief file read
// and written with its safety copy costs far more than 3 memcpys of it, so
// the goal cannot be met by any computation through the work buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/operations/grid_surface.h"

namespace {

constexpr int kCells = 2000, kVertices = 400, kGridSide = 50;
constexpr float kCell = 0.05f;
constexpr double kGoal = 3.0;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = benchsupport::EnterBenchFolder();
  TReliefHeader h;
  BuildReliefHeader(h, kCells, kCells, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "BENCH");
  CreateReliefFileFilled(h, 0);
  const double side = kCells * kCell, r = side * 0.48;
  std::vector<TVectorRecord> circle;
  for (int k = 0; k <= kVertices; ++k) {
    const double a = 2 * M_PI * k / kVertices;
    circle.push_back({uint8_t(k == 0 ? 11 : 10), float(side / 2 + r * std::cos(a)), float(side / 2 + r * std::sin(a)), 0});
  }
  const TGridBox box{side / 2 - r, side / 2 - r, side / 2 + r, side / 2 + r};
  const std::vector<TVectorRecord> grid = BuildSurfaceHeightGrid(
      box, kGridSide, kGridSide, [](float x, float y) { return float(std::sin(x * 0.1) * std::cos(y * 0.07) * 3 + 3); });
  WriteVectorRecords(kSurfaceGridFile, grid.data(), grid.size(), false);
  std::vector<int16_t> from(size_t(kCells) * kCells, 7), to(from.size());
  auto copyRun = [&] {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
    benchmark::ClobberMemory();
    return to[12345];
  };
  auto prepare = [&] { WriteVectorRecords(kVectorStoreName, circle.data(), circle.size(), false); };
  int error = 0;
  // The frame alone: the same computation with an empty grid opens, scans
  // nothing and closes the work buffer (the relief file read and written).
  WriteVectorRecords(kSurfaceGridFile, grid.data(), 0, false);
  benchsupport::ReportPairedRounds(
      "the work buffer's open and close alone beside the memcpy",
      [] {
        ComputeGridSurfaceRelief(kGridSide, kGridSide, kGridLinear, false, 0, 0);
        ErrorCode = 0;
        return 0;
      },
      prepare, copyRun, [] {}, 3, 0);
  WriteVectorRecords(kSurfaceGridFile, grid.data(), grid.size(), false);
  for (const uint8_t interpolation : {kGridLinear, kGridSpline}) {
    char label[160];
    std::snprintf(label, sizeof label, "%s grid surface %d x %d points on %d x %d cells beside the memcpy",
                  interpolation == kGridLinear ? "linear" : "spline", kGridSide, kGridSide, kCells, kCells);
    benchsupport::ReportPairedRounds(
        label,
        [&] {
          ComputeGridSurfaceRelief(kGridSide, kGridSide, interpolation, false, 0, 0);
          if (ErrorCode != 0) error = ErrorCode;
          ErrorCode = 0;
          return 0;
        },
        prepare, copyRun, [] {}, 3, kGoal);
  }
  benchmark::Shutdown();
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}

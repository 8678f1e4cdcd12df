// The 3D surface effect, form 2 (the relief inside the contours taken as a
// surface), on a relief of 2000 x 2000 cells of 0.05 mm: one square contour
// just inside the relief, angles 10 and 35, H 1, levelled; the whole
// computation (work buffer opened, the relief read and cut by the contour,
// every cell quad turned and scan-converted, the buffer merged into the
// relief file) beside a plain read and write of the same relief
// (LoadRelief16Checked and SaveReliefFile16), in the same run. Best of two;
// the goal is at most 4x the read and write. Not met: 24x (median of
// seven, 307 ms beside 13 ms on a machine loaded 15-20 on 8 cores; 28x,
// and a quarter more instructions, before the faces' height ranges and
// cell roundings went without library calls, lines beside a face were
// passed over and a line's pair was taken without a search): each corner
// is turned once, but each of the 4 million quads is still scan-converted
// as a face of its own (its scan range, crossings with retries, pairs and
// span), about 800 instructions a quad; a file read and write of 8 MB from
// the page cache costs next to nothing per cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_grid.h"
#include "relief/textures/surface_effect.h"

namespace {

constexpr int kSurfaceBenchCells = 2000;
constexpr float kSurfaceBenchCell = 0.05f;
constexpr double kSurfaceBenchGoal = 4.0;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = benchsupport::EnterBenchFolder();
  TReliefHeader h;
  BuildReliefHeader(h, kSurfaceBenchCells, kSurfaceBenchCells, 0, 0, kSurfaceBenchCell, kSurfaceBenchCell, 0.001f, 0,
                    0, 0, "BENCH");
  CreateReliefFileFilled(h, 0);
  // A wavy surface, so the quads are not flat.
  TReliefGrid wave;
  LoadRelief16Checked(GetCurrentReliefFileName(), wave);
  for (size_t r = 0; r < wave.rows16.size(); ++r)
    for (size_t c = 0; c < wave.rows16[r].size(); ++c)
      wave.rows16[r][c] = int16_t(1000 * std::sin(double(r) / 97) * std::cos(double(c) / 61) + 1000);
  SaveReliefFile16(wave, "WAVE.TMR", false);
  FreeReliefRows(wave);
  const float side = kSurfaceBenchCells * kSurfaceBenchCell, in = 0.5f;
  const std::vector<TVectorRecord> square = {{11, in, in, 0},
                                             {10, side - in, in, 0},
                                             {10, side - in, side - in, 0},
                                             {10, in, side - in, 0},
                                             {10, in, in, 0}};
  int error = 0;
  const auto restore = [&] {
    benchsupport::CopyThroughPlainBuffer("WAVE.TMR", GetCurrentReliefFileName());
    WriteVectorRecords(kVectorStoreName, square.data(), square.size(), false);
  };
  std::printf("surface effect form 2, angles 10 and 35, on %d x %d cells, beside a plain read and write:\n",
              kSurfaceBenchCells, kSurfaceBenchCells);
  benchsupport::ReportPairedRounds(
      "surface effect",
      [&] {
        ComputeSurfaceEffect(kSurfaceFormRelief, 1, 0, false, 0, 1, 35, 10, 1);
        if (ErrorCode != 0) error = ErrorCode;
        ErrorCode = 0;
        return 0;
      },
      restore,
      [&] {
        TReliefGrid g;
        LoadRelief16Checked("WAVE.TMR", g);
        SaveReliefFile16(g, "PLAIN.TMR", false);
        return int(g.rows16.size());
      },
      [] {}, 3, kSurfaceBenchGoal);
  benchmark::Shutdown();
  return benchsupport::LeaveBenchFolder(folder, "error code", error);
}

// Whole-relief work of the relief pointing commands on a 2000 x 2000
// 16-bit relief file (8 MB): the slice into the raster work file, the
// height band replacement and the ramp tilt, beside a plain read and write
// of the same file in the same run (targets: the slice at most 2 x, the
// band and the ramp at most 3 x that copy). The band and the ramp rewrite
// the current relief, which is put in place again before each of their
// runs (not timed). The copy and the operations take turns, round after
// round, so that load from elsewhere on the machine falls on them alike;
// the ratios of the rounds (min and median) are reported in wall time and
// in the process's CPU time, with the load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_relief.h"
#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_height_tools.h"
#include "relief/editing/relief_slicing.h"

namespace {

constexpr int kSide = 2000;
constexpr const char* kSource = "SOURCE.TMR";

bool gFailed = false;

void PutCurrentRelief() {
  if (!benchsupport::CopyThroughPlainBuffer(kSource, CurrentReliefName)) gFailed = true;
}

const benchsupport::TBesideCopyRun kOperations[] = {
    {"slice", 2, false, [] {
       if (SliceReliefToRaster(kSource, "Scan0.TMP", false, 10.0f) != 1) gFailed = true;
       return 0.0;
     }},
    {"height band", 3, true, [] {
       if (!ReplaceReliefHeightBandCells(-2000, 2000, 0)) gFailed = true;
       return 0.0;
     }},
    {"ramp tilt", 3, true, [] {
       if (!TiltReliefByRamp(1500, -1500)) gFailed = true;
       return 0.0;
     }},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterReliefBench(kSource, kSide);
  benchmark::Initialize(&argc, argv);
  constexpr int kCount = sizeof kOperations / sizeof kOperations[0], kRounds = 7;
  if (benchsupport::ReportRunsBesideReliefCopy("operation", kSide, kOperations, kCount, kRounds, kSource, gFailed,
                                               PutCurrentRelief))
    std::printf("an operation is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

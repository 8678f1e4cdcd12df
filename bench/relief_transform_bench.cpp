// Whole-relief transforms of a 2000 x 2000 16-bit relief file (8 MB):
// mirror in X and in Y, a quarter turn, the reduction by 0.5 and the median
// filter, each from the file into a new file, beside a plain read and write
// of the same file in the same run (target: at most 3 x that copy).
// The copy and the transforms take turns, round after round, so that load
// from elsewhere on the machine falls on them alike; the ratios of the
// rounds are reported (min and median) in wall time and in the process's
// CPU time, which a busy machine disturbs far less, with the load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_relief.h"
#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_row_filters.h"
#include "relief/core/relief_transforms.h"

namespace {

constexpr int kSide = 2000;
constexpr const char* kSource = "SOURCE.TMR";

bool gFailed = false;
int64_t gChanged = 0;

double Check(const char* out) {
  if (QuietFileError != 0 || ErrorCode != 0 || plat::FileSizeBytes(out) < 128) gFailed = true;
  return 0;
}

// Each at most 3 x the copy.
const benchsupport::TBesideCopyRun kTransforms[] = {
    {"mirror X", 3, false, [] { TransformReliefFileInMemory(kSource, "MX.TMR", kMirrorX); return Check("MX.TMR"); }},
    {"mirror Y", 3, false, [] { TransformReliefFileInMemory(kSource, "MY.TMR", kMirrorY); return Check("MY.TMR"); }},
    {"quarter turn", 3, false, [] { RotateReliefFile90(kSource, "RT.TMR", kTurnPlus90); return Check("RT.TMR"); }},
    {"shrink 0.5", 3, false, [] { ShrinkReliefFile(kSource, "SH.TMR", 0.5); return Check("SH.TMR"); }},
    {"median filter", 3, false, [] {
       int32_t changed = 0;
       FilterReliefMedian16(kSource, "MD.TMR", changed);
       gChanged += changed;
       return Check("MD.TMR");
     }},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterReliefBench(kSource, kSide);
  benchmark::Initialize(&argc, argv);
  constexpr int kCount = sizeof kTransforms / sizeof kTransforms[0], kRounds = 7;
  if (benchsupport::ReportRunsBesideReliefCopy("transform", kSide, kTransforms, kCount, kRounds, kSource, gFailed,
                                               nullptr))
    std::printf("a transform is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

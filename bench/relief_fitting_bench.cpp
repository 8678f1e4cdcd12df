// Fitting a 2000 x 2000 16-bit relief file (8 MB): the interpolation of the
// whole relief as one box (its columns ramp) beside a plain read and write
// of the same file in the same run (target: at most 3 x that copy), and the
// volume and area beside numpy's same sums over the same file (target: at
// most numpy's time; numpy's best of three a round, its read included, as
// tests/relief_editing/check_volume.py times it). The copy and the
// operations take turns, round after round; the relief is put in place
// again before each interpolation (not timed). The ratios of the rounds,
// min and median in wall and in CPU time, and the load.
//
// Where it stands (2026-12-16, load 23-29, cores shared with builds): the
// interpolation's CPU ratio medians of three runs 1.30 / 1.48 / 1.38 (met;
// before 9.3 / 8.4 / 8.9 in the same minutes): the box's rows go through a
// band of about 256 kB, one read and one write a band, where each row had
// a seek, a read, a seek and a write (four system calls and two looks at
// the file's size per 4 kB row).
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
#include "relief/core/relief_files.h"
#include "relief/editing/relief_interpolation.h"
#include "relief/editing/relief_volume.h"

namespace {

constexpr int kSide = 2000, kRounds = 7;
constexpr const char* kSource = "SOURCE.TMR";
bool gFailed = false;

// numpy's best of `rounds` runs of its read and sums, in a python3 child.
double NumpyMilliseconds(const std::string& folder, int rounds) {
  const std::string command = std::string("/usr/bin/python3 ") + TORV_SOURCE_DIR + "/tests/relief_editing/check_volume.py time " +
                              folder + "/" + kSource + " " + std::to_string(rounds);
  std::FILE* p = popen(command.c_str(), "r");
  double ms = -1;
  if (p == nullptr || std::fscanf(p, "%lf", &ms) != 1) gFailed = true;
  if (p != nullptr) pclose(p);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterReliefBench(kSource, kSide);
  benchmark::Initialize(&argc, argv);
  benchsupport::TPairedTimes ramp, measure;
  const int32_t box[4] = {0, 0, kSide - 1, kSide - 1};
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const benchsupport::TRunTimes c = benchsupport::TimeOnce([] {
      if (!benchsupport::CopyThroughPlainBuffer(kSource, "COPY.TMR")) gFailed = true;
      return 0.0;
    });
    if (!benchsupport::CopyThroughPlainBuffer(kSource, "RAMP.TMR")) gFailed = true;
    const benchsupport::TRunTimes r = benchsupport::TimeOnce([&box] {
      if (!InterpolateReliefBox("RAMP.TMR", box, nullptr)) gFailed = true;
      return 0.0;
    });
    const benchsupport::TRunTimes m = benchsupport::TimeOnce([] {
      double volume = 0, area = 0;
      if (!MeasureReliefVolumeAndArea(kSource, volume, area)) gFailed = true;
      return volume + area;
    });
    if (round == 0) continue;
    // numpy's figure of the round: its best of three, its read included.
    const double numpy = NumpyMilliseconds(folder, 3);
    ramp.ours.push_back(r), ramp.theirs.push_back(c);
    measure.ours.push_back(m), measure.theirs.push_back({numpy, numpy});
  }
  const bool rampOver = benchsupport::PrintPairedRounds("interpolation beside the copy", ramp, 3).median > 3;
  std::printf("(numpy's CPU time is its own wall figure)\n");
  const bool measureOver = benchsupport::PrintPairedRounds("volume and area beside numpy", measure, 1).median > 1;
  if (rampOver || measureOver) std::printf("an operation is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

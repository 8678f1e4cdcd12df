// The correction filter and the height-step rescale of a 2000 x 2000
// 16-bit relief file (8 MB). The filter with a ball cutter of 20 cells
// (10 mm on cells of 0.5 mm, method 2) is timed beside scipy's
// grey_closing with the same ball structure on the same cells, run as a
// python3 child in the same run (only its closing is timed; skipped when
// scipy is missing): goal at most 1 x. The rescale to 1000 steps is timed
// beside a plain read and write of the file, in paired rounds: goal at most
// 3 x (CPU median).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_correction_filter.h"
#include "relief/editing/relief_reshape_menus.h"
#include "relief/machining/tool_compensation.h"

namespace {

constexpr int kSide = 2000;
constexpr float kStep = 0.5f, kZUnit = 0.01f;
constexpr int kRadiusCells = 20;
constexpr const char* kSource = "SOURCE.TMR";

std::vector<int16_t> gCells;
bool gFailed = false;

// Hills and narrow grooves over 20 mm.
void WriteRelief() {
  gCells.assign(size_t(kSide) * kSide, 0);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      gCells[size_t(r) * kSide + c] = int16_t(1000 + 800 * std::sin(r * 0.011) * std::cos(c * 0.013) +
                                              ((r % 97 < 2 || c % 89 < 3) ? -600 : 0));
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, -400, 1800, kStep, kStep, kZUnit, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(kSource, "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(gCells.data(), 2, gCells.size(), f);
  std::fclose(f);
}

double FilterOnce() {
  if (!CorrectionFilterReliefFile16(kSource, "FILTERED.TMR", 2, kRadiusCells * kStep, 1)) gFailed = true;
  return 0;
}

// scipy's grey_closing of the same cells with the ball's structure (Z units):
// seconds, or a negative value when scipy cannot run.
double ScipySeconds(const std::string& folder) {
  std::ofstream(folder + "/cells.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(gCells.data()), std::streamsize(gCells.size() * 2));
  const std::string script = folder + "/closing.py";
  std::ofstream(script) << "import sys, time\n"
                           "import numpy as np\n"
                           "from scipy import ndimage\n"
                           "n, q, step, zu = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])\n"
                           "s = np.fromfile(sys.argv[1] + '/cells.bin', '<i2').reshape(n, n)\n"
                           "y, x = np.mgrid[-q:q + 1, -q:q + 1] * step\n"
                           "r = q * step\n"
                           "foot = x * x + y * y <= r * r\n"
                           "k = np.round((r - np.sqrt(np.maximum(r * r - x * x - y * y, 0))) / zu)\n"
                           "structure = np.where(foot, -k, 0).astype(np.int16)\n"
                           "best = 1e9\n"
                           "for _ in range(2):\n"
                           "    t = time.process_time()\n"
                           "    ndimage.grey_closing(s, footprint=foot, structure=structure)\n"
                           "    best = min(best, time.process_time() - t)\n"
                           "print(best)\n";
  char args[160];
  std::snprintf(args, sizeof args, "%s %d %d %g %g", folder.c_str(), kSide, kRadiusCells, double(kStep),
                double(kZUnit));
  return benchsupport::ScriptSeconds(script, args);
}

}  // namespace

int main(int, char**) {
  const std::string folder = benchsupport::StartPlainBench();
  ReliefWidenServices.widen16 = WidenRelief16File;  // as the program connects it at start
  ReliefWidenServices.widenFloat = WidenFloatReliefFile;
  WriteRelief();
  const double filter = benchsupport::BestMilliseconds(FilterOnce, 3);
  const double scipy = ScipySeconds(folder);
  std::printf("correction filter, ball of 20 cells, 2000 x 2000: %.1f ms\n", filter);
  benchsupport::ReportRoundsBesideScriptAnchor("correction filter beside scipy grey_closing, same structure",
                                               FilterOnce, scipy, [&folder] { return ScipySeconds(folder); }, "scipy",
                                               3, 1);
  constexpr int kRounds = 7;
  benchsupport::TPairedTimes rescale;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const benchsupport::TRunTimes c = benchsupport::TimeOnce([] {
      if (!benchsupport::CopyThroughPlainBuffer(kSource, "COPY.TMR")) gFailed = true;
      return 0;
    });
    if (!benchsupport::CopyThroughPlainBuffer(kSource, CurrentReliefName)) gFailed = true;
    const benchsupport::TRunTimes r = benchsupport::TimeOnce([] {
      RescaleReliefHeightSteps(1000);
      return 0;
    });
    if (round > 0) rescale.ours.push_back(r), rescale.theirs.push_back(c);
  }
  // The goal is judged on CPU time, which a busy machine disturbs far less.
  const double cpuMedian = benchsupport::MinMedian(rescale.Ratios(true)).median;
  benchsupport::PrintPairedRounds("rescale to 1000 steps beside a read and write of the file", rescale, 0);
  std::printf("rescale: goal CPU median <= 3: %s\n", cpuMedian <= 3 ? "met" : "missed");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

// Smoothing of one traced stair-step contour of about 98,000 points against
// potrace tracing the same bitmap (target: ours at most 5 times potrace's).
// The bitmap is a column whose right edge steps one pixel in and out on
// every row; its outline is traced along the pixel edges as the tests do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/step_smoothing.h"
#include "model/vector_records.h"
#include "tests/support/pixel_outlines.h"

namespace {

constexpr int kRows = 49000;  // two turns per row: about 98,000 points, within a contour's 99,000
constexpr int kWidth = 104;
constexpr double kStep = 0.1;

std::string gFolder;
torvtest::TBitmap gBitmap;
std::vector<TVectorRecord> gContour;
bool gWrongResult = false;

void MakeInput() {
  gBitmap.width = kWidth;
  gBitmap.height = kRows;
  gBitmap.black.assign(size_t(kWidth) * kRows, 0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 2; c < 100 + r % 2; ++c) gBitmap.black[size_t(r) * kWidth + size_t(c)] = 1;
  gContour = torvtest::TraceBitmapOutlines(gBitmap, kStep);
  std::ofstream(gFolder + "/STEPS.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(gContour.data()), std::streamsize(gContour.size() * 13));
}

int SmoothOnce() {
  const TStepSmoothingResult r = SmoothStaircaseContours("STEPS.TMP", "SMOOTH.TMP", 1, 2, kStep);
  if (r != kStepSmoothingDone) gWrongResult = true;
  return int(r);
}

double TraceOnce() {
  const double area = torvtest::PotraceArea(gBitmap);
  if (area <= 0) gWrongResult = true;
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartPlainBench();
  MakeInput();
  std::printf("traced contour: %zu records from a %d x %d bitmap\n", gContour.size(), kWidth, kRows);
  benchsupport::RegisterTimedRun("BM_SmoothStaircaseContours", SmoothOnce);
  // potrace needs tens of seconds on this outline: one run is enough.
  benchsupport::RegisterTimedRun("BM_PotraceSameBitmap", TraceOnce)->Iterations(1);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("smoothing beside potrace on the same bitmap", SmoothOnce, TraceOnce, 3, 5);
  if (gWrongResult) std::printf("a run did not finish\n");
  return benchsupport::LeaveBenchFolder(gFolder, "error code", gWrongResult ? -1 : ErrorCode);
}

// The area smoothing's two computations on a 2000 x 2000 relief (0.1 mm
// cells, random heights), each beside a scipy anchor timed by python3 in the
// same run. A missed goal is printed; the program exits 1 only on a wrong result or an error code.
//
// Fixed kernel, radius 100 cells (kind 5): beside scipy.signal.fftconvolve's
// normalised convolution (the heights times the mask and the mask, each
// convolved with the 199 x 199 kernel, divided); goal at most 1x. Our direct
// weighted sum over the whole relief would run for many minutes, so it is
// timed on a strip of 20 full-width rows and scaled by the multiply-adds
// (the windows clipped at the relief's edges, counted exactly): a cell of the
// full relief sums up to 39,601 cells, each added in order in doubles.
// Variable radius (every window 9 x 9 cells): beside scipy.ndimage.convolve
// of a 9 x 9 kernel over the same 2000 x 2000 cells, as many multiply-adds;
// goal at most 1x. Ours takes, per cell of the window, the distance, a root
// and the profile table's weight.
//
// What limits them (measured on the shared 8-core machine, load 8 to 13):
// the fixed kernel scales to 46-75 s against about 0.43-0.45 s for the FFT
// (ratio 107-170; 140 s and 300 before the cells were summed sixteen side
// by side): the smoothing sums every window directly, in the order that
// fixes its rounding; a transform or running sums would change the sums'
// rounding and so, now and then, a cell by one unit, and the smoothing's
// results are kept as they are. The variable radius takes about 0.41 s
// against 0.17 s (ratio 2.4; 1.7 s before the weights of a window value
// were kept): each cell's window is still summed in its own order, cell
// by cell, with the test for a height.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>  // setenv

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "bench/rounds_report.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/area_smoothing.h"

namespace {

constexpr int kSmoothSide = 2000, kSmoothStripRows = 20, kSmoothRadiusCells = 100, kSmoothVariableCells = 5;
constexpr float kSmoothStep = 0.1f;
constexpr uint8_t kSmoothKind = 5;

const char* const kSmoothScipy =
    "import sys,time,numpy as np\n"
    "from scipy import signal,ndimage\n"
    "n=int(sys.argv[1]);kind=sys.argv[2];k=int(sys.argv[3])\n"
    "rng=np.random.default_rng(1);h=rng.integers(0,5000,(n,n)).astype(np.float64);m=np.ones((n,n))\n"
    "y,x=np.mgrid[-k+1:k,-k+1:k];w=np.maximum(1-np.hypot(x,y)/k,0)\n"
    "b=1e9\n"
    "for r in range(3):\n"
    " t=time.process_time()\n"
    " if kind=='fft': s=signal.fftconvolve(h*m,w,mode='same')/signal.fftconvolve(m,w,mode='same')\n"
    " else: s=ndimage.convolve(h,w,mode='constant')\n"
    " b=min(b,time.process_time()-t)\n"
    "print(b*1000)\n";

double SmoothScipyMilliseconds(const std::string& folder, const char* kind, int k) {
  double ms = -1;
  if (!benchsupport::RunPythonForNumber(kSmoothScipy, {std::to_string(kSmoothSide), kind, std::to_string(k)},
                                        folder + "/smooth_scipy.txt", ms))
    return -1;
  return ms;
}

TReliefGrid RandomSmoothGrid(int rows, int16_t fixed) {
  TReliefGrid g;
  BuildReliefHeader(g.header, uint16_t(rows), kSmoothSide, 0, 0, kSmoothStep, kSmoothStep, 0.001f, 0, 0, 0, "BENCH");
  AllocateRelief16Rows(g);
  std::mt19937 random(3);
  for (auto& row : g.rows16)
    for (int16_t& cell : row) cell = fixed != 0 ? fixed : int16_t(random() % 5000);
  return g;
}

// The cells a window of half-width n - 1 covers along a side of `side`
// cells, summed over the side's cells.
double ClippedWindowSum(int side, int n) {
  double sum = 0;
  for (int r = 0; r < side; ++r) sum += std::min(n - 1, r) + std::min(n - 1, side - 1 - r) + 1;
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  setenv("TORV_HOME", folder.c_str(), 1);
  benchsupport::OpenBenchDrawingWindow();
  ProgressDisplayOn = 0;
  benchmark::Initialize(&argc, argv);

  int n = 0;
  const std::vector<float> kernel = FixedSmoothingKernel(kSmoothKind, kSmoothRadiusCells * kSmoothStep, kSmoothStep, n);
  const TReliefGrid strip = RandomSmoothGrid(kSmoothStripRows, 0);
  const double scale = ClippedWindowSum(kSmoothSide, n) / ClippedWindowSum(kSmoothStripRows, n);
  // Paired rounds: our run, then scipy's in its child (its own figure).
  benchsupport::TPairedTimes fixed, variable;
  for (int round = 0; round < 3; ++round) {
    TReliefGrid out = strip;
    benchsupport::TRunTimes o = benchsupport::TimeOnce([&] {
      SmoothCellsWithKernel(strip, out, kernel, n, 1, false);
      return out.rows16[5][5];
    });
    o.wallMs *= scale, o.cpuMs *= scale;
    std::fflush(stdout);
    const double fft = SmoothScipyMilliseconds(folder, "fft", kSmoothRadiusCells);
    if (!(fft > 0)) break;
    fixed.ours.push_back(o), fixed.theirs.push_back({fft, fft});
  }
  const TReliefGrid source = RandomSmoothGrid(kSmoothSide, 0);
  for (int round = 0; round < 3; ++round) {
    TReliefGrid work = RandomSmoothGrid(kSmoothSide, 1000);
    const float radius = kSmoothVariableCells * kSmoothStep;
    const benchsupport::TRunTimes o = benchsupport::TimeOnce([&] {
      SmoothByVariableRadius(work, 0.001f, source, kSmoothKind, radius, 1, false);
      return work.rows16[5][5];
    });
    std::fflush(stdout);
    const double convolve = SmoothScipyMilliseconds(folder, "convolve", kSmoothVariableCells);
    if (!(convolve > 0)) break;
    variable.ours.push_back(o), variable.theirs.push_back({convolve, convolve});
  }
  std::printf("(scipy's figure is its own CPU time)\n");
  char label[160];
  std::snprintf(label, sizeof label,
                "fixed-kernel smoothing, radius %d cells, %d x %d cells (scaled from %d rows), beside scipy "
                "fftconvolve (normalised)",
                kSmoothRadiusCells, kSmoothSide, kSmoothSide, kSmoothStripRows);
  if (fixed.ours.empty()) std::printf("scipy did not time fftconvolve\n");
  else benchsupport::PrintPairedRounds(label, fixed, 1);
  if (variable.ours.empty()) std::printf("scipy did not time ndimage.convolve\n");
  else benchsupport::PrintPairedRounds("variable-radius smoothing, 9 x 9 windows, beside ndimage.convolve 9 x 9",
                                       variable, 1);
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return code;  // a missed goal is printed, not an error
}

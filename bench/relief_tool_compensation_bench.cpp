// The tool-shape compensation of a 2000 x 2000 16-bit relief whose height
// range exceeds the ball: a ball of radius 20 cells (tip 0, angle 0),
// method 2, one pass with a 41 x 41 kernel. Timed in one run beside a van
// Herk/Gil-Werman flat-disc dilation of radius 20 written here (its
// buffers made once, its loops along rows; checked against the cell-by-cell
// maximum), and beside
// scipy's grey_dilation with the same structure run as a python3 child on
// the same cells (only its dilation is timed; skipped when scipy is
// missing). Goal: at most 0.3 s and at most scipy's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/tool_compensation.h"

namespace {

constexpr int kSide = 2000;
constexpr int kRadiusCells = 20;
constexpr float kStep = 0.5f;  // exact in binary: 2R / step is exactly 40
constexpr float kZUnit = 0.001f;
constexpr int kRepeats = 5;

TReliefGrid gSource, gTarget;
TToolKernel gKernel;

// Smooth hills with noise over 30 mm: far more than the 2 mm ball.
void MakeRelief() {
  BuildReliefHeader(gSource.header, kSide, kSide, 0, 30000, kStep, kStep, kZUnit, 0, 0, 0, "BENCH");
  AllocateReliefRows(gSource);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      gSource.rows16[size_t(r)][size_t(c)] =
          int16_t(15000 + 9000 * std::sin(r * 0.013) * std::cos(c * 0.017) + (r * 7919 + c * 104729) % 5000);
  gTarget.header = gSource.header;
  AllocateReliefRows(gTarget);
  const TToolShape ball{0, 0, kRadiusCells * kStep, kRadiusCells * kStep};
  BuildToolKernel(gKernel, ball, ToolReachRadius(ball, 30.0), gSource.header, false, kSide - 1, kSide - 1);
}

double CompensateOnce() {
  DilateByMethod(gSource, gTarget, gKernel, kCompensateFull, false);
  return gTarget.rows16[1000][1000];
}

// The flat disc's vertical reach at column offset dx: |dy| <= h(dx).
int DiscHalfHeight(int dx) { return int(std::sqrt(double(kRadiusCells * kRadiusCells - dx * dx))); }

// Buffers of the flat-disc anchor, made once: the van Herk/Gil-Werman
// forward and backward maxima of the padded rows, one maximum row with
// kRadiusCells cells of margin each side.
std::vector<int16_t> gForward, gBackward, gColumnMax;

// van Herk/Gil-Werman flat-disc dilation: for each column offset dx the
// running maximum of height 2h(dx) + 1 down the columns (forward and
// backward maxima within blocks of that height, whole rows at a time, so
// that every loop runs along a row and vectorises), then that maximum row
// taken into the output shifted by -dx and +dx. No allocation per call.
double FlatDiscOnce() {
  const size_t n = kSide;
  for (int r = 0; r < kSide; ++r) std::fill(gTarget.rows16[size_t(r)].begin(), gTarget.rows16[size_t(r)].end(), INT16_MIN);
  int16_t* v = gColumnMax.data() + kRadiusCells;
  for (int dx = 0; dx <= kRadiusCells; ++dx) {
    const int h = DiscHalfHeight(dx), w = 2 * h + 1;
    const int padded = (kSide + 2 * h + w - 1) / w * w;
    // Padded row i holds source row i - h; rows outside the relief are lowest.
    const auto source = [&](int i) -> const int16_t* {
      return i >= h && i < kSide + h ? gSource.rows16[size_t(i - h)].data() : nullptr;
    };
    for (int s = 0; s < padded; s += w) {
      for (int i = s; i < s + w; ++i) {
        int16_t* g = gForward.data() + size_t(i) * n;
        const int16_t* in = source(i);
        if (i == s) {
          if (in) std::copy(in, in + n, g);
          else std::fill(g, g + n, INT16_MIN);
          continue;
        }
        const int16_t* above = g - n;
        if (in) for (size_t c = 0; c < n; ++c) g[c] = std::max(above[c], in[c]);
        else std::copy(above, above + n, g);
      }
      for (int i = s + w - 1; i >= s; --i) {
        int16_t* b = gBackward.data() + size_t(i) * n;
        const int16_t* in = source(i);
        if (i == s + w - 1) {
          if (in) std::copy(in, in + n, b);
          else std::fill(b, b + n, INT16_MIN);
          continue;
        }
        const int16_t* below = b + n;
        if (in) for (size_t c = 0; c < n; ++c) b[c] = std::max(below[c], in[c]);
        else std::copy(below, below + n, b);
      }
    }
    for (int r = 0; r < kSide; ++r) {
      const int16_t* b = gBackward.data() + size_t(r) * n;
      const int16_t* g = gForward.data() + size_t(r + w - 1) * n;
      for (size_t c = 0; c < n; ++c) v[c] = std::max(b[c], g[c]);
      int16_t* out = gTarget.rows16[size_t(r)].data();
      const int16_t* left = v + dx;   // out[c] takes column c + dx
      const int16_t* right = v - dx;  // and column c - dx
      for (size_t c = 0; c < n; ++c) out[c] = std::max(out[c], std::max(left[c], right[c]));
    }
  }
  return gTarget.rows16[1000][1000];
}

// The flat disc's maximum at a cell, cell by cell.
int16_t FlatDiscAt(int r, int c) {
  int16_t best = INT16_MIN;
  for (int dy = -kRadiusCells; dy <= kRadiusCells; ++dy)
    for (int dx = -kRadiusCells; dx <= kRadiusCells; ++dx) {
      if (dx * dx + dy * dy > kRadiusCells * kRadiusCells) continue;
      if (r + dy < 0 || r + dy >= kSide || c + dx < 0 || c + dx >= kSide) continue;
      best = std::max(best, gSource.rows16[size_t(r + dy)][size_t(c + dx)]);
    }
  return best;
}

// The anchor checked against the cell-by-cell maximum at the corners,
// edges and spread cells: false on any difference.
bool FlatDiscAgrees() {
  FlatDiscOnce();
  for (int k = 0; k < 400; ++k) {
    const int r = k < 20 ? (k % 2) * (kSide - 1) : (k * 7919) % kSide;
    const int c = k < 20 ? (k / 2) * 3 : (k * 104729) % kSide;
    if (gTarget.rows16[size_t(r)][size_t(c)] != FlatDiscAt(r, c)) return false;
  }
  return true;
}

// scipy's grey_dilation of the same cells and structure: seconds, or a
// negative value when scipy cannot run.
double ScipySeconds(const std::string& folder) {
  {
    std::ofstream cells(folder + "/cells.bin", std::ios::binary);
    for (const auto& row : gSource.rows16) cells.write(reinterpret_cast<const char*>(row.data()), kSide * 2);
    std::ofstream kernel(folder + "/kernel.bin", std::ios::binary);
    kernel.write(reinterpret_cast<const char*>(gKernel.cells.data()), std::streamsize(gKernel.cells.size() * 4));
  }
  const std::string script = folder + "/dilate.py";
  std::ofstream(script) << "import sys, time\n"
                           "import numpy as np\n"
                           "from scipy import ndimage\n"
                           "n, q = int(sys.argv[2]), int(sys.argv[3])\n"
                           "s = np.fromfile(sys.argv[1] + '/cells.bin', '<i2').reshape(n, n)\n"
                           "k = np.fromfile(sys.argv[1] + '/kernel.bin', '<i4').reshape(q + 1, q + 1).astype(np.int64)\n"
                           "full = np.block([[k[::-1, ::-1], k[::-1, 1:]], [k[1:, ::-1], k[1:, 1:]]])\n"
                           "foot = full != 2147483647\n"
                           "structure = np.where(foot, -full, 0).astype(np.int16)\n"
                           "best = 1e9\n"
                           "for _ in range(3):\n"
                           "    t = time.process_time()\n"
                           "    ndimage.grey_dilation(s, footprint=foot, structure=structure)\n"
                           "    best = min(best, time.process_time() - t)\n"
                           "print(best)\n";
  return benchsupport::ScriptSeconds(script,
                                     folder + " " + std::to_string(kSide) + " " + std::to_string(gKernel.quadX));
}

}  // namespace

int main(int, char**) {
  const std::string folder = benchsupport::EnterBenchFolder();
  MakeRelief();
  std::printf("kernel %d x %d, %u processors\n", gKernel.lenX, gKernel.lenY, std::thread::hardware_concurrency());
  const double ours = benchsupport::BestMilliseconds(CompensateOnce, kRepeats);
  CompensationWorkerLimit = 1;
  const double oneThread = benchsupport::BestMilliseconds(CompensateOnce, kRepeats);
  CompensationWorkerLimit = 0;
  gForward.assign(size_t(kSide + 4 * kRadiusCells + 2) * kSide, 0);
  gBackward.assign(gForward.size(), 0);
  gColumnMax.assign(size_t(kSide + 2 * kRadiusCells), INT16_MIN);
  const bool flatAgrees = FlatDiscAgrees();
  const double flat = benchsupport::BestMilliseconds(FlatDiscOnce, kRepeats);
  const double scipy = ScipySeconds(folder);
  std::printf("compensation, ball of 20 cells, method 2: %.1f ms (goal <= 300 ms)\n", ours);
  std::printf("the same on the calling thread alone: %.1f ms\n", oneThread);
  std::printf("van Herk/Gil-Werman flat disc of radius 20 (buffers made once, rows vectorised): %.1f ms%s\n", flat,
              flatAgrees ? "" : " -- DIFFERS from the cell-by-cell maximum");
  std::printf("compensation / flat disc: %.2f (the flat disc is the cheaper problem: no height per kernel cell)\n",
              ours / flat);
  benchsupport::ReportRoundsBesideScriptAnchor("compensation beside scipy grey_dilation, same structure",
                                               CompensateOnce, scipy, [&folder] { return ScipySeconds(folder); },
                                               "scipy", 3, 1);
  return benchsupport::LeaveBenchFolder(folder, "relief error word", flatAgrees ? QuietFileError : -1);
}

// The tool-shape compensation of a 2000 x 2000 16-bit relief whose height
// range exceeds the ball: a ball of radius 20 cells (tip 0, angle 0),
// method 2, one pass with a 41 x 41 kernel. Timed in one run beside a van
// Herk/Gil-Werman flat-disc dilation of radius 20 written here, and beside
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

// van Herk/Gil-Werman running maximum of width w = 2h + 1 over one row.
void RunningMax(const int16_t* in, int16_t* out, int n, int h, std::vector<int16_t>& g, std::vector<int16_t>& b) {
  const int w = 2 * h + 1;
  const int padded = n + 2 * h;
  const int blocks = (padded + w - 1) / w * w;
  g.assign(size_t(blocks), INT16_MIN);
  b.assign(size_t(blocks), INT16_MIN);
  auto at = [&](int i) { return i >= h && i < n + h ? in[i - h] : int16_t(INT16_MIN); };
  for (int s = 0; s < blocks; s += w) {
    g[size_t(s)] = at(s);
    for (int i = s + 1; i < s + w; ++i) g[size_t(i)] = std::max(g[size_t(i - 1)], at(i));
    b[size_t(s + w - 1)] = at(s + w - 1);
    for (int i = s + w - 2; i >= s; --i) b[size_t(i)] = std::max(b[size_t(i + 1)], at(i));
  }
  for (int j = 0; j < n; ++j) out[j] = std::max(b[size_t(j)], g[size_t(j + w - 1)]);
}

double FlatDiscOnce() {
  std::vector<std::vector<int16_t>> runs(kRadiusCells + 1, std::vector<int16_t>(size_t(kSide) * kSide));
  std::vector<int16_t> g, b;
  for (int dy = 0; dy <= kRadiusCells; ++dy) {
    const int h = int(std::sqrt(double(kRadiusCells * kRadiusCells - dy * dy)));
    for (int r = 0; r < kSide; ++r)
      RunningMax(gSource.rows16[size_t(r)].data(), runs[size_t(dy)].data() + size_t(r) * kSide, kSide, h, g, b);
  }
  for (int r = 0; r < kSide; ++r) {
    int16_t* out = gTarget.rows16[size_t(r)].data();
    std::fill(out, out + kSide, INT16_MIN);
    for (int dy = -kRadiusCells; dy <= kRadiusCells; ++dy) {
      const int rr = r + dy;
      if (rr < 0 || rr >= kSide) continue;
      const int16_t* in = runs[size_t(std::abs(dy))].data() + size_t(rr) * kSide;
      for (int c = 0; c < kSide; ++c) out[c] = std::max(out[c], in[c]);
    }
  }
  return gTarget.rows16[1000][1000];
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
                           "    t = time.perf_counter()\n"
                           "    ndimage.grey_dilation(s, footprint=foot, structure=structure)\n"
                           "    best = min(best, time.perf_counter() - t)\n"
                           "print(best)\n";
  const std::string command = "/usr/bin/python3 " + script + " " + folder + " " + std::to_string(kSide) + " " +
                              std::to_string(gKernel.quadX) + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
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
  const double flat = benchsupport::BestMilliseconds(FlatDiscOnce, kRepeats);
  const double scipy = ScipySeconds(folder);
  std::printf("compensation, ball of 20 cells, method 2: %.1f ms (goal <= 300 ms)\n", ours);
  std::printf("the same on the calling thread alone: %.1f ms\n", oneThread);
  std::printf("van Herk/Gil-Werman flat disc of radius 20: %.1f ms\n", flat);
  if (scipy >= 0) std::printf("scipy grey_dilation, same structure: %.1f ms (ratio %.2f, goal <= 1)\n", scipy * 1000, ours / (scipy * 1000));
  else std::printf("scipy not available: no comparison\n");
  return benchsupport::LeaveBenchFolder(folder, "relief error word", QuietFileError);
}

// The vertex mask of a 2000 x 2000 relief (streamed from its file into the
// mask file) beside numpy computing the twelve line tests with shifted
// arrays in memory, and the closing of a 500 x 500 area (cut out, two
// compensations, two mirrors, written back) beside scipy.ndimage
// grey_closing with a disc of 1 mm radius, both timed in the same run by a
// python3 child. Goals: each at most 1 x its numpy or scipy twin, in
// paired rounds (min and median of 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "relief/machining/relief_area_closing.h"
#include "relief/machining/relief_vertex_lines.h"

namespace {

std::string Folder;
double OursMask = 0, OursClosing = 0;

// Rolling hills with grooves: many low points.
void WriteRelief(const std::string& name, int rows, int cols, float step) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 2000, step, step, 0.01f, 0, 0, 0, "B");
  std::vector<int16_t> cells(size_t(rows) * cols);
  std::mt19937 rng(5);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double v = 1000 + 600 * std::sin(r * 0.013) * std::cos(c * 0.011) + 300 * std::sin((r + c) * 0.05);
      cells[size_t(r) * cols + c] = int16_t(v + rng() % 7);
    }
  std::ofstream out(Folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

bool MaskOnce() { return WriteVertexMask("MASKSRC.TMR", "MASK.TMR", 1); }
void PrepareClosing() { WriteRelief("CLOSE.TMR", 501, 501, 0.1f); }
bool ClosingOnce() {
  const int32_t area[4] = {0, 0, 500, 500};
  return CloseReliefArea("CLOSE.TMR", area);
}

void BM_Mask(benchmark::State& state) {
  OursMask = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!WriteVertexMask("MASKSRC.TMR", "MASK.TMR", 1)) state.SkipWithError("the mask failed");
    OursMask = std::min(OursMask, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_Closing(benchmark::State& state) {
  OursClosing = 1e300;
  const int32_t area[4] = {0, 0, 500, 500};
  for (auto _ : state) {
    state.PauseTiming();
    WriteRelief("CLOSE.TMR", 501, 501, 0.1f);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!CloseReliefArea("CLOSE.TMR", area)) state.SkipWithError("the closing failed");
    OursClosing =
        std::min(OursClosing, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// numpy's best of three masks (the twelve lines by shifted arrays) and
// scipy's best of three closings of the 500 x 500 area, 0.1 mm cells.
const char* const kPython = R"(
import sys, time
import numpy as np
from scipy import ndimage
LINES = [((0,-3),(0,-2),(0,-1),(0,1),(0,2),(0,3)), ((-3,0),(-2,0),(-1,0),(1,0),(2,0),(3,0)),
 ((-3,-3),(-2,-2),(-1,-1),(1,1),(2,2),(3,3)), ((3,-3),(2,-2),(1,-1),(-1,1),(-2,2),(-3,3)),
 ((-3,-2),(-2,-1),(-1,-1),(1,1),(2,1),(3,2)), ((-2,-3),(-1,-2),(-1,-1),(1,1),(1,2),(2,3)),
 ((2,-3),(1,-2),(1,-1),(-1,1),(-1,2),(-2,3)), ((3,-2),(2,-1),(1,-1),(-1,1),(-2,1),(-3,2)),
 ((-1,-3),(-1,-2),(0,-1),(0,1),(1,2),(1,3)), ((1,-3),(1,-2),(0,-1),(0,1),(-1,2),(-1,3)),
 ((-3,-1),(-2,-1),(-1,0),(1,0),(2,1),(3,1)), ((3,-1),(2,-1),(1,0),(-1,0),(-2,1),(-3,1))]
def load(name):
    d = open(name, "rb").read()
    rows, cols = np.frombuffer(d, "<u2", 2, 2)
    return np.frombuffer(d, "<i2", int(rows) * int(cols), 128).reshape(int(rows), int(cols))
def mask(a):
    R, C = a.shape
    c = a[3:R-3, 3:C-3]
    count = np.zeros(c.shape, np.int8)
    for line in LINES:
        z = [a[3+dr:R-3+dr, 3+dc:C-3+dc] for dr, dc in line]
        z1, z2, z3, z5, z6, z7 = z
        s1 = (z1 >= z2) & (z2 >= z3) & (z3 >= c) & (c < z5) & (z5 < z6) & (z6 < z7)
        s2 = (z1 > z2) & (z2 > z3) & (z3 > c) & (c <= z5) & (z5 <= z6) & (z6 <= z7)
        s3 = (z1 >= z2) & (z2 >= z3) & (z3 > c) & (c < z5) & (z5 <= z6) & (z6 <= z7)
        s4 = (z1 >= z2) & (z2 > z3) & (z3 >= c) & (c <= z5) & (z5 < z6) & (z6 <= z7)
        count += s1 | s2 | s3 | s4
    out = np.zeros(a.shape, np.int16)
    out[3:R-3, 3:C-3] = np.where(count > 1, 1000, 0)
    return out
def best(f, *args):
    t = 1e300
    for _ in range(3):
        s = time.process_time(); r = f(*args); t = min(t, time.process_time() - s)
    return t, r
big = load(sys.argv[1])
tm, m = best(mask, big)
ours = load(sys.argv[2])
same = int((m == ours).all())
area = load(sys.argv[3])[:500, :500]
y, x = np.mgrid[-10:11, -10:11]
disc = (x * x + y * y) <= 100
tc, _ = best(lambda a: ndimage.grey_closing(a, footprint=disc), area)
print(tm, tc, same)
)";

bool RunPython(double& mask, double& closing, int& same) {
  const std::string out = Folder + "/python.txt";
  if (!benchsupport::RunPythonToFile(kPython, {Folder + "/MASKSRC.TMR", Folder + "/MASK.TMR", Folder + "/CLOSESRC.TMR"},
                                     out))
    return false;
  std::ifstream in(out);
  return bool(in >> mask >> closing >> same);
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  WriteRelief("MASKSRC.TMR", 2000, 2000, 0.1f);
  WriteRelief("CLOSESRC.TMR", 501, 501, 0.1f);
  benchmark::RegisterBenchmark("torv vertex mask 2000 x 2000", BM_Mask)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv closing of 500 x 500", BM_Closing)->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  // Paired rounds: the mask and the closing, then the python child timing
  // its twins of both (each its own figure).
  benchsupport::TPairedTimes maskTimes, closingTimes;
  bool ran = true, failed = false;
  int same = 1;
  for (int round = 0; round < 3 && ran; ++round) {
    const benchsupport::TRunTimes m = benchsupport::TimeOnce([&failed] { return failed = !MaskOnce() || failed; });
    PrepareClosing();
    const benchsupport::TRunTimes c = benchsupport::TimeOnce([&failed] { return failed = !ClosingOnce() || failed; });
    double mask = 0, closing = 0;
    int sameRound = 0;
    std::fflush(stdout);  // the child's freopen would write our buffer again
    ran = RunPython(mask, closing, sameRound);
    if (!ran) break;
    same = same && sameRound;
    maskTimes.ours.push_back(m), maskTimes.theirs.push_back({mask * 1e3, mask * 1e3});
    closingTimes.ours.push_back(c), closingTimes.theirs.push_back({closing * 1e3, closing * 1e3});
  }
  if (!ran) {
    std::printf("python3 with numpy and scipy could not time the mask and the closing\n");
  } else {
    std::printf("(python's CPU time is its own wall figure)\n");
    benchsupport::PrintPairedRounds("vertex mask beside numpy", maskTimes, 1);
    benchsupport::PrintPairedRounds("closing beside grey_closing", closingTimes, 1);
    std::printf("numpy's mask %s ours\n", same ? "equals" : "DIFFERS FROM");
  }
  if (failed) std::printf("a mask or a closing failed\n");
  return benchsupport::LeaveBenchFolder(Folder, "error code", failed ? -1 : ErrorCode);
}

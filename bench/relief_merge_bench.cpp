// The merge of a 2000 x 2000 16-bit work buffer into a relief, per
// combination mode, beside a memcpy of the same 8 MB in the same run
// (target: at most 2 x memcpy per mode); then the whole close of a work
// buffer on the relief file beside a raw copy of that file, three rounds,
// min and median and the load. A missed goal is printed; the program exits 1 only on a wrong result or an error code.
// Both sides run cache-warm over the same buffers (16 MB for the copy; 24 MB
// for a merge, whose reset of the target is not timed), so the copy is the
// fastest the caches move those bytes, not a memory-bound floor that a
// merge could hide behind. The copy and the modes take turns, round after
// round, so that load from elsewhere on the machine falls on them alike;
// the best and the median of the rounds are reported.
// The close (the goal's measure) merges the filled buffer into the relief
// file and writes two files of its size, the relief and the safety copy
// (each a temporary exchanged with the old file; the old relief is then
// written over as the copy's temporary, the old copy removed);
// the raw copy reads the relief and replaces its own old copy (removed,
// then written anew). Neither side asks for its files to be put on the
// disk (the close's files are work files, saved without flushes; the copy
// does not flush either): both pay the page cache and dropping the files
// they replace. No side starts ext4's write-out of a replaced file (a file
// renamed over another or cut to nothing and written again), and the
// untimed set-up writes the relief as a new file, so that no round waits
// for the disk on another's behalf. Each round times the open, fill and
// close together (printed), the close alone after an untimed open and
// fill, and then the copy, in wall and in process CPU time; the ratios are
// those of the mins and of the medians. The heap is that of a process after
// other work (the mode merges above, and one close before the rounds: the
// work buffer's rows and the part buffers are reused as in a session).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "platform/files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"

namespace {

constexpr int kSide = 2000;
std::vector<int16_t> gSource, gTarget, gWork;

void MakeInput() {
  gSource.resize(size_t(kSide) * kSide);
  gTarget.resize(gSource.size());
  for (size_t i = 0; i < gSource.size(); ++i) {
    gSource[i] = int16_t(i % 97 == 0 ? -32767 : int(i * 31 % 20001) - 10000);
    gTarget[i] = int16_t(int(i * 17 % 30001) - 15000);
  }
  gWork = gTarget;
}

double MergeOnce(TReliefCombineMode mode) {
  int16_t lo = 32767, hi = -32767;
  for (int r = 0; r < kSide; ++r)
    CombineRow16(gSource.data() + size_t(r) * kSide, gWork.data() + size_t(r) * kSide, kSide, mode, 20000, 0.001f,
                 lo, hi);
  return double(lo) + hi;
}

double CopyOnce() {
  std::memcpy(gWork.data(), gSource.data(), gSource.size() * 2);
  benchmark::ClobberMemory();
  return gWork[12345];
}

// The relief as the program leaves it: a new file, not one cut to nothing
// and written again (ext4 would start writing that out at once, and the
// close that replaces it would wait for the disk).
void WriteRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, -15000, 15000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::remove("RELAR0.TMR");
  std::FILE* f = std::fopen("RELAR0.TMR", "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(gTarget.data(), 2, gTarget.size(), f);
  std::fclose(f);
}

bool gFailed = false;

TReliefGrid gGrid;

// The work buffer opened on the relief file and filled as an operation
// would fill it.
void OpenAndFill() {
  gGrid = TReliefGrid();
  int index = 0;
  if (!OpenReliefWorkBuffer(gGrid, index)) gFailed = true;
  for (int r = 0; r < kSide && gGrid.HasRows(); ++r)
    std::memcpy(gGrid.rows16[size_t(r)].data(), gSource.data() + size_t(r) * kSide, kSide * 2);
}

double CloseOnly() {
  CloseReliefWorkBuffer(gGrid, 0, kRelMax);
  if (ErrorCode != 0) gFailed = true;
  return 0;
}

double OpenFillCloseOnce() {
  OpenAndFill();
  return CloseOnly();
}

// The raw copy replaces its old copy as the close replaces its two files:
// the old one removed, the new one written (cutting the old file to
// nothing instead would make ext4 start writing the new one out at its
// close, a cost neither side needs).
double RawCopyOnce() {
  plat::DeleteFileByName("RAW.TMR");
  return plat::CopyFileByName("RELAR0.TMR", "RAW.TMR");
}

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of one run after its untimed preparation.
template <typename TRun, typename TPrepare>
void TimeOnce(TRun run, TPrepare prepare, std::vector<double>& wall, std::vector<double>& cpu) {
  prepare();
  const double c0 = CpuMilliseconds();
  wall.push_back(benchsupport::BestMilliseconds(run, 1));
  cpu.push_back(CpuMilliseconds() - c0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartPlainBench();
  MakeInput();
  benchmark::Initialize(&argc, argv);
  const int modes[] = {0, 1, 2, 4, 5, 7, 8, 20};
  constexpr int kModes = sizeof modes / sizeof modes[0], kRounds = 21;
  std::vector<double> copy;
  std::vector<std::vector<double>> merge(kModes);
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const double c = benchsupport::BestMilliseconds(CopyOnce, 1);
    if (round > 0) copy.push_back(c);
    for (int i = 0; i < kModes; ++i) {
      const double m = benchsupport::BestMilliseconds([i, &modes] { return MergeOnce(TReliefCombineMode(modes[i])); }, 1,
                                                      [] { std::memcpy(gWork.data(), gTarget.data(), gTarget.size() * 2); });
      if (round > 0) merge[size_t(i)].push_back(m);
    }
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  std::printf("memcpy of %d x %d cells (8 MB): best %.3f ms, median %.3f ms\n", kSide, kSide, best(copy), median(copy));
  bool modeOver = false;
  for (int i = 0; i < kModes; ++i) {
    const std::vector<double>& m = merge[size_t(i)];
    std::printf("mode %2d: best %.3f ms, median %.3f ms, ratio best %.2f, median %.2f (target <= 2)\n", modes[i],
                best(m), median(m), best(m) / best(copy), median(m) / median(copy));
    modeOver = modeOver || best(m) > 2 * best(copy);
  }
  WriteRelief();
  OpenFillCloseOnce();  // the first open allocates the rows the later ones reuse
  std::vector<double> closes, raws, closesCpu, rawsCpu, wholes, wholesCpu;
  for (int round = 0; round < 3; ++round) {
    TimeOnce(OpenFillCloseOnce, WriteRelief, wholes, wholesCpu);
    TimeOnce(CloseOnly, [] { WriteRelief(), OpenAndFill(); }, closes, closesCpu);
    TimeOnce(RawCopyOnce, [] {}, raws, rawsCpu);
  }
  // The ratios of the mins and of the medians: one slow copy under load
  // must not make a round's ratio look good.
  using benchsupport::MinMedian;
  auto ratioOf = [](const benchsupport::TMinMedian& a, const benchsupport::TMinMedian& b) {
    return benchsupport::TMinMedian{a.min / b.min, a.median / b.median};
  };
  const benchsupport::TMinMedian close = MinMedian(closes), raw = MinMedian(raws), ratio = ratioOf(close, raw);
  const benchsupport::TMinMedian closeCpu = MinMedian(closesCpu), rawCpu = MinMedian(rawsCpu),
                                 ratioCpu = ratioOf(closeCpu, rawCpu);
  const bool closeMissed = !(ratio.min <= 2) || !(ratio.median <= 2);
  const benchsupport::TMinMedian whole = MinMedian(wholes), wholeRatio = ratioOf(whole, raw);
  std::printf("open, fill and close of a work buffer on the 8 MB relief file: %.2f / %.2f ms (min / median of 3), "
              "%.2f / %.2f x the raw copy below\n",
              whole.min, whole.median, wholeRatio.min, wholeRatio.median);
  std::printf("close of a work buffer on the 8 MB relief file (merge, relief and safety copy "
              "written, no flush): %.2f / %.2f ms (min / median of 3), raw file copy (no flush) %.2f / %.2f ms, "
              "ratio %.2f / %.2f (goal <= 2: %s); CPU %.2f / %.2f ms beside %.2f / %.2f ms, ratio %.2f / %.2f; "
              "load %.1f\n",
              close.min, close.median, raw.min, raw.median, ratio.min, ratio.median, closeMissed ? "MISSED" : "met",
              closeCpu.min, closeCpu.median, rawCpu.min, rawCpu.median, ratioCpu.min, ratioCpu.median,
              benchsupport::LoadAverage());
  if (modeOver) std::printf("a mode is above its target\n");
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
  return code;  // a missed goal is printed, not an error
}

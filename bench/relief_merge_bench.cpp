// The merge of a 2000 x 2000 16-bit work buffer into a relief, per
// combination mode, beside a memcpy of the same 8 MB in the same run
// (target: at most 2 x memcpy per mode); then the whole close of a work
// buffer on the relief file beside a raw copy of that file, three rounds,
// min and median and the load.
// Both sides run cache-warm over the same buffers (16 MB for the copy; 24 MB
// for a merge, whose reset of the target is not timed), so the copy is the
// fastest the caches move those bytes, not a memory-bound floor that a
// merge could hide behind. The copy and the modes take turns, round after
// round, so that load from elsewhere on the machine falls on them alike;
// the best and the median of the rounds are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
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

void WriteRelief() {
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, -15000, 15000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen("RELAR0.TMR", "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(gTarget.data(), 2, gTarget.size(), f);
  std::fclose(f);
}

bool gFailed = false;

double CloseOnce() {
  TReliefGrid g;
  int index = 0;
  if (!OpenReliefWorkBuffer(g, index)) gFailed = true;
  for (int r = 0; r < kSide && g.HasRows(); ++r)
    std::memcpy(g.rows16[size_t(r)].data(), gSource.data() + size_t(r) * kSide, kSide * 2);
  CloseReliefWorkBuffer(g, 0, kRelMax);
  if (ErrorCode != 0) gFailed = true;
  return 0;
}

double RawCopyOnce() { return plat::CopyFileByName("RELAR0.TMR", "RAW.TMR"); }

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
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
  bool over = false;
  for (int i = 0; i < kModes; ++i) {
    const std::vector<double>& m = merge[size_t(i)];
    std::printf("mode %2d: best %.3f ms, median %.3f ms, ratio best %.2f, median %.2f (target <= 2)\n", modes[i],
                best(m), median(m), best(m) / best(copy), median(m) / median(copy));
    over = over || best(m) > 2 * best(copy);
  }
  WriteRelief();
  CloseOnce();  // the first open allocates the rows the later ones reuse
  std::vector<double> closes, raws, ratios;
  for (int round = 0; round < 3; ++round) {
    closes.push_back(benchsupport::BestMilliseconds(CloseOnce, 1, WriteRelief));
    raws.push_back(benchsupport::BestMilliseconds(RawCopyOnce, 1));
    ratios.push_back(closes.back() / raws.back());
  }
  const benchsupport::TMinMedian close = benchsupport::MinMedian(closes), raw = benchsupport::MinMedian(raws),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("open, fill and close of a work buffer on the 8 MB relief file (merge, relief and safety copy "
              "written): %.2f / %.2f ms (min / median of 3), raw file copy %.2f / %.2f ms, ratio %.2f / %.2f "
              "(goal <= 2); load %.1f\n",
              close.min, close.median, raw.min, raw.median, ratio.min, ratio.median, benchsupport::LoadAverage());
  if (over) std::printf("a mode is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

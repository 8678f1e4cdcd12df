// Whole-relief transforms of a 2000 x 2000 16-bit relief file (8 MB):
// mirror in X and in Y, a quarter turn, the reduction by 0.5 and the median
// filter, each from the file into a new file, beside a plain read and write
// of the same file in the same run (target: at most 3 x that copy).
// The copy and the transforms take turns, round after round, so that load
// from elsewhere on the machine falls on them alike; the best and the
// median of the rounds are reported, in wall time and in the process's CPU
// time (user and system), which a busy machine disturbs far less.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_row_filters.h"
#include "relief/core/relief_transforms.h"

namespace {

constexpr int kSide = 2000;
constexpr const char* kSource = "SOURCE.TMR";

void WriteRelief() {
  std::vector<int16_t> cells(size_t(kSide) * kSide);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = int16_t(i % 97 == 0 ? -32767 : int((i / kSide) * 7 + (i % kSide) * 3 + i * 31 % 41) % 20000 - 10000);
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, -10000, 10000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(kSource, "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(cells.data(), 2, cells.size(), f);
  std::fclose(f);
}

bool gFailed = false;
int64_t gChanged = 0;

double Check(const char* out) {
  if (QuietFileError != 0 || ErrorCode != 0 || plat::FileSizeBytes(out) < 128) gFailed = true;
  return 0;
}

struct TTransform {
  const char* name;
  double (*run)();
};

const TTransform kTransforms[] = {
    {"mirror X", [] { TransformReliefFileInMemory(kSource, "MX.TMR", kMirrorX); return Check("MX.TMR"); }},
    {"mirror Y", [] { TransformReliefFileInMemory(kSource, "MY.TMR", kMirrorY); return Check("MY.TMR"); }},
    {"quarter turn", [] { RotateReliefFile90(kSource, "RT.TMR", kTurnPlus90); return Check("RT.TMR"); }},
    {"shrink 0.5", [] { ShrinkReliefFile(kSource, "SH.TMR", 0.5); return Check("SH.TMR"); }},
    {"median filter", [] {
       int32_t changed = 0;
       FilterReliefMedian16(kSource, "MD.TMR", changed);
       gChanged += changed;
       return Check("MD.TMR");
     }},
};

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One run: wall and CPU milliseconds.
struct TTiming {
  double wall, cpu;
};
template <typename TRun>
TTiming Time(TRun run) {
  const double cpu = CpuMilliseconds();
  const double wall = benchsupport::BestMilliseconds(run, 1);
  return {wall, CpuMilliseconds() - cpu};
}

double CopyOnce() {
  if (!benchsupport::CopyThroughPlainBuffer(kSource, "COPY.TMR")) gFailed = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  WriteRelief();
  benchmark::Initialize(&argc, argv);
  constexpr int kCount = sizeof kTransforms / sizeof kTransforms[0], kRounds = 7;
  std::vector<double> copy, copyCpu;
  std::vector<std::vector<double>> times(kCount), cpu(kCount);
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const TTiming c = Time(CopyOnce);
    if (round > 0) copy.push_back(c.wall), copyCpu.push_back(c.cpu);
    for (int i = 0; i < kCount; ++i) {
      const TTiming t = Time(kTransforms[i].run);
      if (round > 0) times[size_t(i)].push_back(t.wall), cpu[size_t(i)].push_back(t.cpu);
    }
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  std::printf("read and write of the %d x %d relief file (8 MB): wall best %.2f ms, median %.2f ms; "
              "CPU best %.2f ms, median %.2f ms\n",
              kSide, kSide, best(copy), median(copy), best(copyCpu), median(copyCpu));
  bool over = false;
  for (int i = 0; i < kCount; ++i) {
    const std::vector<double>& t = times[size_t(i)];
    const std::vector<double>& c = cpu[size_t(i)];
    std::printf("%-14s wall best %.2f ms (ratio %.2f), median ratio %.2f; CPU best %.2f ms (ratio %.2f), "
                "median ratio %.2f (target <= 3)\n",
                kTransforms[i].name, best(t), best(t) / best(copy), median(t) / median(copy), best(c),
                best(c) / best(copyCpu), median(c) / median(copyCpu));
    over = over || best(c) > 3 * best(copyCpu);
  }
  if (over) std::printf("a transform is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

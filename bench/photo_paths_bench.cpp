// The photo milling paths of a 2000 x 3000 grey relief file (12 MB) by the
// line method and by fine dots, beside a plain read of the same relief rows
// (stdio, one row at a time) in the same run (target: at most 3 x that
// read). The read and the runs take turns, round after round, so that load
// from elsewhere on the machine falls on them alike; the best and the
// median of the rounds are reported, in wall time and in CPU time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "frame/data_slots.h"
#include "frame/progress_bar.h"
#include "model/layer_files.h"
#include "raster/photo_paths.h"
#include "relief/core/relief_files.h"

namespace {

constexpr int kColumns = 2000, kRows = 3000;
constexpr double kTarget = 3.0;

// A picture of soft rings and a ramp: every cell cut, the dots of all counts.
void WritePicture() {
  std::vector<int16_t> row(kColumns);
  TReliefHeader h;
  BuildReliefHeader(h, kRows, kColumns, 0, 255, 0.05f, 0.05f, 0.02f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(CurrentReliefName.c_str(), "wb");
  std::fwrite(&h, 128, 1, f);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) row[size_t(x)] = int16_t((x / 7 + y / 11 + (x * y) % 13) % 256);
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

bool gFailed = false;

double ReadRowsPlainly() {
  static std::vector<int16_t> row(kColumns);
  std::FILE* f = std::fopen(CurrentReliefName.c_str(), "rb");
  if (f == nullptr) return gFailed = true, 0.0;
  std::fseek(f, 128, SEEK_SET);
  long sum = 0;
  for (int y = 0; y < kRows; ++y) {
    if (std::fread(row.data(), 2, row.size(), f) != row.size()) gFailed = true;
    sum += row[size_t(y % kColumns)];
  }
  std::fclose(f);
  return double(sum);
}

TPhotoMillingSettings Settings(int16_t method) {
  TPhotoMillingSettings s;
  FillPhotoMillingDefaults(s);
  s.method = method;
  s.tipWidth = 0.1f;
  s.flankAngle = 30.0f;
  s.cellFactor = 4.0f;
  s.dotDepth = 0.1f;
  return s;
}

struct TRun {
  const char* name;
  int16_t method;
};
const TRun kRuns[] = {{"line", kPhotoLine}, {"fine dots", kPhotoFineDots}};

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TTiming {
  double wall, cpu;
};
template <typename TFn>
TTiming Time(TFn fn) {
  const double cpu = CpuMilliseconds();
  const double wall = benchsupport::BestMilliseconds(fn, 1);
  return {wall, CpuMilliseconds() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::UseDefaultParams();
  ProgressDisplayOn = 0;
  WritePicture();
  benchmark::Initialize(&argc, argv);
  constexpr int kCount = sizeof kRuns / sizeof kRuns[0], kRounds = 5;
  std::vector<double> read, readCpu;
  std::vector<std::vector<double>> times(kCount), cpu(kCount);
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const TTiming r = Time(ReadRowsPlainly);
    if (round > 0) read.push_back(r.wall), readCpu.push_back(r.cpu);
    for (int i = 0; i < kCount; ++i) {
      const TPhotoMillingSettings s = Settings(kRuns[i].method);
      const TTiming t = Time([&s] {
        if (!ComputePhotoPaths(BuildWLayerFileName(0), s)) gFailed = true;
        return 0.0;
      });
      if (round > 0) times[size_t(i)].push_back(t.wall), cpu[size_t(i)].push_back(t.cpu);
    }
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  std::printf("plain read of the %d x %d relief rows (12 MB): wall best %.2f ms, median %.2f ms; "
              "CPU best %.2f ms, median %.2f ms\n",
              kColumns, kRows, best(read), median(read), best(readCpu), median(readCpu));
  bool over = false;
  for (int i = 0; i < kCount; ++i) {
    const std::vector<double>& t = times[size_t(i)];
    const std::vector<double>& c = cpu[size_t(i)];
    std::printf("%-10s wall best %.2f ms (ratio %.2f), median ratio %.2f; CPU best %.2f ms (ratio %.2f), "
                "median ratio %.2f (target <= %.0f)\n",
                kRuns[i].name, best(t), best(t) / best(read), median(t) / median(read), best(c),
                best(c) / best(readCpu), median(c) / median(readCpu), kTarget);
    over = over || best(c) > kTarget * best(readCpu);
  }
  if (over) std::printf("a run is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

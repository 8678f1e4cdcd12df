// Fitting a 2000 x 2000 16-bit relief file (8 MB): the interpolation of the
// whole relief as one box (its columns ramp) beside a plain read and write
// of the same file in the same run (target: at most 3 x that copy), and the
// volume and area beside numpy's same sums over the same file (target: at
// most numpy's time; numpy's best of the rounds, its read included, as
// tests/relief_editing/check_volume.py times it). The copy and the
// operations take turns, round after round; the relief is put in place
// again before each interpolation (not timed). Best and median in wall
// time and in the process's CPU time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_interpolation.h"
#include "relief/editing/relief_volume.h"

namespace {

constexpr int kSide = 2000, kRounds = 7;
constexpr const char* kSource = "SOURCE.TMR";
bool gFailed = false;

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

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TTiming {
  double wall, cpu;
};
template <typename TRun>
TTiming Time(TRun run) {
  const double cpu = CpuMilliseconds();
  const double wall = benchsupport::BestMilliseconds(run, 1);
  return {wall, CpuMilliseconds() - cpu};
}

double NumpyMilliseconds(const std::string& folder) {
  const std::string command = std::string("/usr/bin/python3 ") + TORV_SOURCE_DIR + "/tests/relief_editing/check_volume.py time " +
                              folder + "/" + kSource + " " + std::to_string(kRounds);
  std::FILE* p = popen(command.c_str(), "r");
  double ms = -1;
  if (p == nullptr || std::fscanf(p, "%lf", &ms) != 1) gFailed = true;
  if (p != nullptr) pclose(p);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  WriteRelief();
  benchmark::Initialize(&argc, argv);
  std::vector<double> copy, copyCpu, ramp, rampCpu, measure, measureCpu;
  const int32_t box[4] = {0, 0, kSide - 1, kSide - 1};
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const TTiming c = Time([] {
      if (!benchsupport::CopyThroughPlainBuffer(kSource, "COPY.TMR")) gFailed = true;
      return 0.0;
    });
    if (!benchsupport::CopyThroughPlainBuffer(kSource, "RAMP.TMR")) gFailed = true;
    const TTiming r = Time([&box] {
      if (!InterpolateReliefBox("RAMP.TMR", box, nullptr)) gFailed = true;
      return 0.0;
    });
    const TTiming m = Time([] {
      double volume = 0, area = 0;
      if (!MeasureReliefVolumeAndArea(kSource, volume, area)) gFailed = true;
      benchmark::DoNotOptimize(volume + area);
      return 0.0;
    });
    if (round == 0) continue;
    copy.push_back(c.wall), copyCpu.push_back(c.cpu);
    ramp.push_back(r.wall), rampCpu.push_back(r.cpu);
    measure.push_back(m.wall), measureCpu.push_back(m.cpu);
  }
  const double numpy = NumpyMilliseconds(folder);
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  std::printf("read and write of the %d x %d relief file (8 MB): wall best %.2f ms, median %.2f ms; CPU best %.2f ms\n",
              kSide, kSide, best(copy), median(copy), best(copyCpu));
  std::printf("interpolation wall best %.2f ms (ratio %.2f), median ratio %.2f; CPU best %.2f ms (ratio %.2f) "
              "(target <= 3)\n",
              best(ramp), best(ramp) / best(copy), median(ramp) / median(copy), best(rampCpu),
              best(rampCpu) / best(copyCpu));
  std::printf("volume and area wall best %.2f ms, median %.2f ms; numpy best %.2f ms (ratio %.2f, target <= 1)\n",
              best(measure), median(measure), numpy, best(measure) / numpy);
  if (best(rampCpu) > 3 * best(copyCpu) || best(measure) > numpy) std::printf("an operation is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

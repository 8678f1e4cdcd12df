// The photo milling paths of a 2000 x 3000 grey relief file (12 MB) by the
// line method and by fine dots, beside a plain read of the same relief rows
// (stdio, one row at a time) in the same run (target: at most 3 x that
// read). The read and the runs take turns, round after round, so that load
// from elsewhere on the machine falls on them alike; the ratios of the
// rounds (min and median) are reported in wall and CPU time, with the load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  benchsupport::UseDefaultParams();
  ProgressDisplayOn = 0;
  WritePicture();
  benchmark::Initialize(&argc, argv);
  constexpr int kCount = sizeof kRuns / sizeof kRuns[0], kRounds = 5;
  std::vector<benchsupport::TPairedTimes> paired(kCount);
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the caches and is not kept
    const benchsupport::TRunTimes r = benchsupport::TimeOnce(ReadRowsPlainly);
    for (int i = 0; i < kCount; ++i) {
      const TPhotoMillingSettings s = Settings(kRuns[i].method);
      const benchsupport::TRunTimes t = benchsupport::TimeOnce([&s] {
        if (!ComputePhotoPaths(BuildWLayerFileName(0), s)) gFailed = true;
        return 0.0;
      });
      if (round == 0) continue;
      paired[size_t(i)].ours.push_back(t);
      paired[size_t(i)].theirs.push_back(r);
    }
  }
  std::printf("each run beside a plain read of the %d x %d relief rows (12 MB) in the same round:\n", kColumns, kRows);
  bool over = false;
  for (int i = 0; i < kCount; ++i) {
    const std::string label = std::string(kRuns[i].name) + " beside the plain read";
    over = benchsupport::PrintPairedRounds(label.c_str(), paired[size_t(i)], kTarget).median > kTarget || over;
  }
  if (over) std::printf("a run is above its target\n");
  return benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
}

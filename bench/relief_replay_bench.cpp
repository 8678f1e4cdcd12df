// The recompute of a relief from its operation list: 50 stored contour
// cylinders that all have their relief copies, on a 2000 x 2000 relief
// (8 MB per file), with reset (the relief emptied, then each copy combined
// by its mode in list order), beside the sum of its merges: 50 in-memory
// merges of a copy into the relief (CombineRow16 over the same cells), the
// part of the work the files around it cannot make smaller. Three rounds of
// both; the min and median of their ratios (goal: at most 5) and the load.
// A missed goal is printed, not an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>  // setenv

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_dispatch.h"

namespace {

constexpr int kSide = 2000;
constexpr int kOperations = 50;
const TReliefCombineMode kModes[] = {kRelAdd, kRelMax, kRelSubtract, kRelMin, kRelAdd};

void WriteFileBytes(const std::string& name, const void* data, size_t size, const void* head = nullptr) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (head != nullptr) std::fwrite(head, 128, 1, f);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

TReliefHeader Header(int16_t low, int16_t high) {
  TReliefHeader h;
  BuildReliefHeader(h, kSide, kSide, low, high, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  return h;
}

// The relief, the copies (cells in grid order, every 97th without height),
// the list with one small square per operation and the property lines.
void WriteOperations() {
  std::vector<int16_t> cells(size_t(kSide) * kSide, 0);
  const TReliefHeader h = Header(0, 0);
  WriteFileBytes("RELAR0.TMR", cells.data(), cells.size() * 2, &h);
  std::vector<TVectorRecord> list;
  std::string store;
  for (int n = 1; n <= kOperations; ++n) {
    for (size_t i = 0; i < cells.size(); ++i)
      cells[i] = int16_t(i % 97 == 0 ? kNoHeightCell : int((i * 31 + size_t(n) * 7) % 401) - 200);
    const TReliefHeader ch = Header(-200, 200);
    WriteFileBytes("RO" + FormatObjectNumber(n) + ".TMR", cells.data(), cells.size() * 2, &ch);
    const float x = float(n % 10) * 10, y = float(n / 10) * 10, z = -float(1000 + n);
    const TVectorRecord square[] = {{kRecContourStart, x, y, z}, {kRecLinePoint, x + 5, y, 0},
                                    {kRecLinePoint, x + 5, y + 5, 0}, {kRecLinePoint, x, y, 0}};
    list.insert(list.end(), std::begin(square), std::end(square));
    store += "#" + FormatObjectNumber(n) + "\r\nKOZYLI \"MISSING.PLI\" 0 0 0 1 0 " +
             std::to_string(int(kModes[n % 5])) + "\r\n";
  }
  WriteFileBytes("Layer1.TMP", list.data(), list.size() * sizeof(TVectorRecord));
  WriteFileBytes(kPropertyStoreName, store.data(), store.size());
  OperationListFile = "Layer1.TMP";
}

bool gFailed = false;

double ReplayOnce() {
  ReplayReliefOperations(true);
  if (ErrorCode != 0) gFailed = true;
  return 0;
}

std::vector<int16_t> gSource, gWork;

// The merges of a recompute of kOperations operations, by their modes.
double MergesOnce() {
  double sum = 0;
  for (int n = 1; n <= kOperations; ++n) {
    int16_t lo = 32767, hi = -32767;
    for (int r = 0; r < kSide; ++r)
      CombineRow16(gSource.data() + size_t(r) * kSide, gWork.data() + size_t(r) * kSide, kSide, kModes[n % 5], 200,
                   0.001f, lo, hi);
    sum += double(lo) + hi;
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  // The message file in the program folder: the recompute sets the caption.
  setenv("TORV_HOME", folder.c_str(), 1);
  std::error_code ec;
  std::filesystem::copy_file(std::string(TORV_MESSAGE_FILE_DIR) + "/TORV.TX0", folder + "/TORV.TX0", ec);
  OpenMessageFile();
  benchsupport::OpenBenchDrawingWindow();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchmark::Initialize(&argc, argv);
  WriteOperations();
  gSource.assign(size_t(kSide) * kSide, 0);
  for (size_t i = 0; i < gSource.size(); ++i) gSource[i] = int16_t(i % 97 == 0 ? kNoHeightCell : int(i % 401) - 200);
  gWork.assign(gSource.size(), 0);
  ReplayOnce();  // warms the caches and the program's buffers
  std::vector<double> replays, merges, ratios;
  for (int round = 0; round < 3; ++round) {
    replays.push_back(benchsupport::BestMilliseconds(ReplayOnce, 1));
    merges.push_back(benchsupport::BestMilliseconds(MergesOnce, 1, [] { std::fill(gWork.begin(), gWork.end(), 0); }));
    ratios.push_back(replays.back() / merges.back());
  }
  const benchsupport::TMinMedian replay = benchsupport::MinMedian(replays), merge = benchsupport::MinMedian(merges),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("recompute of %d operations with copies on %d x %d cells: %.1f / %.1f ms (min / median of 3), "
              "%.2f ms per operation\n",
              kOperations, kSide, kSide, replay.min, replay.median, replay.min / kOperations);
  const bool missed = !(ratio.min <= 5) || !(ratio.median <= 5);
  std::printf("the sum of its %d in-memory merges: %.1f / %.1f ms; ratio %.2f / %.2f (goal <= 5: %s); load %.1f\n",
              kOperations, merge.min, merge.median, ratio.min, ratio.median, missed ? "MISSED" : "met",
              benchsupport::LoadAverage());
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
  return code;  // a missed goal is printed, not an error
}

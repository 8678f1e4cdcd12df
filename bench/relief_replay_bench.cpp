// The recompute of a relief from its operation list: 50 stored contour
// cylinders that all have their relief copies, on reliefs of 500 x 500,
// 1000 x 1000 and 2000 x 2000 cells (0.5, 2 and 8 MB per file), with reset
// (the relief emptied, then each copy combined by its mode in list order),
// beside the sum of its merges: 50 in-memory merges of a copy into the
// relief (CombineRow16 over the same cells), the part of the work the files
// around it cannot make smaller. Paired rounds at each size; the min and
// median of their ratios (goal: at most 5 at every size) and the load.
// A missed goal is printed, not an error; a recomputed relief that is not,
// byte for byte, the one the merges give (built here from the copies' cells
// by the same rule) is an error.
//
// Where it stands (2026-12-16, load 21, cores shared with builds; median
// CPU ratios of three runs, each beside a run of the build before in the
// same minutes): 5.7 / 7.4 / 5.0 at 500 (before 5.6 / 7.0 / 6.6), 4.1 / 4.1
// / 4.0 at 1000 (before 4.5 / 4.7 / 4.6) and 3.1 / 3.7 / 2.4 at 2000 (before
// 3.3 / 3.4 / 3.4): met at 1000 and 2000, not in every run at 500. Each
// copy is opened once, without a look by name before (a missing copy is
// found by the open); the status line of the recompute is drawn at most
// every 40 ms and the last one at the end; the icon bar's pictures look at
// the resource file once each. What is left at 500 (a profile of repeated
// recomputes): the kernel's copy of each copy's cells into memory (about
// twice the merge itself; reading the copy in bands that stay in the cache
// gave nothing measurable: the cost is the page cache's side), the relief's
// one save at the end (about a sixth: a new file written and the old one
// removed) and the screen work of a recompute (the drawing area cleared,
// the view drawn again). The operation list is looked at again only after
// the program changed a file, and the sizes asked for are one look each,
// not a search of the folder of copies.
// Mapping the copies instead of reading them would drop the copy, but a
// file cut short while mapped ends the program, and the merge may write
// into its source cells.
// Where it stands (2026-12-18, load 15-23, three runs beside the checked
// suites): CPU ratio min / median 4.34 / 4.70, 4.31 / 5.21, 5.00 / 6.05
// at 500 (met in one run), 3.48-3.84 / 4.09-4.20 at 1000 and 2.56-3.01 /
// 3.02-3.25 at 2000 (met). The icon bar's pictures now look at their table
// once per bar (before: two looks per picture, 0.26 ms a bar, now 0.085)
// and a copy shaped like the one before comes with its header in one read.
// Per 500 x 500 recompute (perf, 300 in one process): the copies' reads
// 45 % (the kernel's copy and the page lookups), the merges 20 %, the
// copies' opens and closes 8 %, the relief's save 8 % (on this machine's
// /tmp without a journal, ext4 skips recently freed inodes one by one when
// it makes the temporary: that skip is most of the file's creation), the
// view's background 5 %, the rest (list, outlines, status) 6 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>  // setenv, getenv, atoi

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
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

int kSide = 2000;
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

// The copy of operation n, cell i in grid order (every 97th without height).
int16_t CopyCell(size_t i, int n) {
  return int16_t(i % 97 == 0 ? kNoHeightCell : int((i * 31 + size_t(n) * 7) % 401) - 200);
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
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = CopyCell(i, n);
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

// The relief file a recompute must leave, built in memory by the merge rule
// (the file's row j meets the copy's row rows - 1 - j, each merge sees the
// range the one before left in the header): true when the file is that,
// byte for byte.
bool ReplayResultMatches() {
  const size_t side = size_t(kSide);
  std::vector<int16_t> relief(side * side, 0), copy(side * side);
  TReliefHeader h = Header(0, 0);
  for (int n = 1; n <= kOperations; ++n) {
    for (size_t i = 0; i < copy.size(); ++i) copy[i] = CopyCell(i, n);
    int16_t lo = 32767, hi = -32767;
    for (size_t j = 0; j < side; ++j)
      CombineRow16(copy.data() + (side - 1 - j) * side, relief.data() + j * side, kSide, kModes[n % 5], h.highestCell,
                   h.zUnit, lo, hi);
    h.lowestCell = lo;
    h.highestCell = hi;
  }
  std::vector<char> expected(128 + relief.size() * 2);
  std::memcpy(expected.data(), &h, 128);
  std::memcpy(expected.data() + 128, relief.data(), relief.size() * 2);
  std::FILE* f = std::fopen("RELAR0.TMR", "rb");
  if (f == nullptr) return false;
  std::vector<char> got(expected.size() + 1);
  const size_t read = std::fread(got.data(), 1, got.size(), f);
  std::fclose(f);
  return read == expected.size() && std::memcmp(got.data(), expected.data(), read) == 0;
}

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
  // The resource pictures beside it, as an installation holds them: without
  // them every icon the recompute draws searches the folder for another
  // spelling and finds nothing.
  benchsupport::OpenBenchMessages(folder, TORV_MESSAGE_FILE_DIR, {"Resourc1.DAT"});
  benchsupport::OpenBenchDrawingWindow();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchmark::Initialize(&argc, argv);
  const char* only = std::getenv("TORV_BENCH_SIDE");  // one size alone (profiling)
  for (const int side : {500, 1000, 2000}) {
    if (only != nullptr && std::atoi(only) != side) continue;
    kSide = side;
    WriteOperations();
    gSource.assign(size_t(kSide) * kSide, 0);
    for (size_t i = 0; i < gSource.size(); ++i) gSource[i] = int16_t(i % 97 == 0 ? kNoHeightCell : int(i % 401) - 200);
    gWork.assign(gSource.size(), 0);
    ReplayOnce();  // warms the caches and the program's buffers
    if (!ReplayResultMatches()) {
      std::printf("the recompute's relief on %d x %d cells is not the merges' result\n", kSide, kSide);
      gFailed = true;
    }
    std::printf("recompute of %d operations with copies on %d x %d cells beside the sum of its %d in-memory merges\n",
                kOperations, kSide, kSide, kOperations);
    const std::string label = "recompute beside its merges, " + std::to_string(side) + " x " + std::to_string(side);
    benchsupport::ReportPairedRounds(label.c_str(), ReplayOnce, [] {}, MergesOnce,
                                     [] { std::fill(gWork.begin(), gWork.end(), 0); }, side < 2000 ? 5 : 3, 5);
  }
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", gFailed ? -1 : ErrorCode);
  return code;  // a missed goal is printed, not an error
}

// The relief placement and the heights by contour distance beside scipy,
// timed in the same run by a python3 child:
//   - a 2000 x 2000 insert (0.1 mm cells) turned by 30 degrees into a
//     2000 x 2000 work buffer (read from its file and inserted) beside
//     scipy.ndimage.map_coordinates (order 1) of the same sample points
//     (only the call is timed). Goal: at most 1 x scipy.
//   - the nearest measure over the 2000 x 2000 cells inside a 2000-vertex
//     contour (L = 10 mm) beside scipy.ndimage.distance_transform_edt of the
//     inside mask. Goal: at most 3 x scipy.
//   - the ball measure (k = 1) over a 200 x 200 window of cells inside a
//     200-vertex contour, reported as point-cell pairs a second.
// Paired rounds of each beside scipy (min and median of 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_insertion.h"
#include "relief/operations/profile_distance_relief.h"

namespace {

constexpr int kCells = 2000;
constexpr float kStep = 0.1f;
constexpr double kAngle = 30 * std::numbers::pi / 180;
constexpr float kPositionX = 60, kPositionY = -40;
constexpr float kLength = 10;

std::string Folder;
double InsertBest = 1e300, LoadBest = 1e300, NearestBest = 1e300, BallBest = 1e300;
double BallPairs = 0;

void WriteInsert() {
  TReliefHeader h;
  BuildReliefHeader(h, kCells, kCells, 0, 30000, kStep, kStep, 0.001f, 0, 0, 0, "BENCH");
  std::vector<int16_t> cells(size_t(kCells) * kCells);
  for (int r = 0; r < kCells; ++r)
    for (int c = 0; c < kCells; ++c)
      cells[size_t(r) * kCells + size_t(c)] = int16_t(15000 + 14000 * std::sin(r * 0.01) * std::cos(c * 0.013));
  std::ofstream out(Folder + "/INSERT.HRL", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
}

void MakeWork(TReliefGrid& g, int cells) {
  FreeReliefRows(g);
  BuildReliefHeader(g.header, uint16_t(cells), uint16_t(cells), 0, 0, kStep, kStep, 0.001f, 0, 0, 0, "WORK");
  AllocateRelief16Rows(g);
  FillRelief16(g, kNoHeightCell);
}

const TVectorRecord kInsertPosition{kRecLinePoint, kPositionX, kPositionY, 0}, kInsertScale{kRecLinePoint, 1, 1, 1};

// A fresh work buffer and the outline of the turned insert on it.
std::vector<TVectorRecord> PrepareInsert(TReliefGrid& g) {
  MakeWork(g, kCells);
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox("INSERT.HRL", low, high);
  std::vector<TVectorRecord> outline;
  BuildReliefPlacementOutline(kInsertPosition, kInsertScale, low, high, kAngle, 0, {}, outline);
  return outline;
}

// The insert into the work buffer; gives the row index it reached.
int InsertOnce(TReliefGrid& g, const std::vector<TVectorRecord>& outline) {
  int rowIndex = 0;
  InsertReliefIntoWorkBuffer(g, rowIndex, kInsertPosition, outline.data(), false, false, false, "INSERT.HRL",
                             kInsertScale, kAngle);
  return rowIndex;
}

void BM_Insert(benchmark::State& state) {
  TReliefGrid g;
  for (auto _ : state) {
    const std::vector<TVectorRecord> outline = PrepareInsert(g);
    const auto start = std::chrono::steady_clock::now();
    InsertOnce(g, outline);
    InsertBest = std::min(InsertBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The share of reading the file into memory.
    TInsertRelief insert;
    const auto loadStart = std::chrono::steady_clock::now();
    LoadInsertRelief("INSERT.HRL", insert);
    LoadBest = std::min(LoadBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count());
  }
}

// A wavy closed contour of n vertices round the grid's centre.
std::vector<TVectorRecord> Contour(int n, double centre, double radius) {
  std::vector<TVectorRecord> records;
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * std::numbers::pi * (i % n) / n;
    const double r = radius * (1 + 0.08 * std::sin(7 * t));
    records.push_back(TVectorRecord{i == 0 ? kRecContourStart : kRecLinePoint, float(centre + r * std::cos(t)),
                                    float(centre + r * std::sin(t)), 0});
  }
  return records;
}

std::unique_ptr<TProfileTable> Profile() {
  auto t = std::make_unique<TProfileTable>();
  t->length = kLength;
  t->step = kLength / (kProfileTableHeights - 1);
  t->endHeight = 5;
  for (int k = 0; k < kProfileTableHeights; ++k) t->heights[k] = 0.5f * k * t->step;
  return t;
}

double RunDistance(TReliefGrid& g, std::vector<TVectorRecord> records, TContourDistanceMethod method) {
  TExtentsPair box{};
  const int32_t count = int32_t(records.size());
  ComputeRecordsBoundingBox(records.data(), count, box);
  records.resize(size_t(kReliefRecordCapacity));
  const auto profile = Profile();
  int rowIndex = 0;
  const auto start = std::chrono::steady_clock::now();
  ComputeContourDistanceRelief(records, count, box, false, 1, method, 0, 0, g, rowIndex, *profile);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Nearest(benchmark::State& state) {
  TReliefGrid g;
  for (auto _ : state) {
    MakeWork(g, kCells);
    NearestBest = std::min(NearestBest, RunDistance(g, Contour(2000, 100, 90), kDistanceNearest));
  }
}

void BM_Ball(benchmark::State& state) {
  TReliefGrid g;
  const std::vector<TVectorRecord> contour = Contour(200, 10, 9);
  for (auto _ : state) {
    MakeWork(g, 200);
    BallBest = std::min(BallBest, RunDistance(g, contour, kDistanceBall + 16));
  }
  // Points one X step apart round the contour, times the cells inside it.
  TContourPointList list;
  ResampleContourPoints(contour.data(), int32_t(contour.size()), list, kStep, 1);
  int64_t inside = 0;
  for (const auto& row : g.rows16)
    for (int16_t v : row) inside += v != kNoHeightCell;
  BallPairs = double(list.count) * double(inside);
}

// The same sample points for map_coordinates (the work cells turned back
// into the insert's rows and columns, inside it), and the inside mask of
// the contour for the distance transform; best of three calls each.
const char* const kScipy = R"(
import sys, time, math
import numpy as np
from scipy import ndimage
n, step, px, py, angle = int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
data = np.fromfile(sys.argv[1], dtype=np.uint8)
insert = data[128:].view('<i2').reshape(n, n).astype(np.float64)
jj, ii = np.mgrid[0:n, 0:n].astype(np.float64)
x, y = ii * step - px, jj * step - py
c, s = math.cos(-angle), math.sin(-angle)
u, v = (x * c - y * s) / step, (x * s + y * c) / step
keep = (u >= 0) & (u < n - 1) & (v >= 0) & (v < n - 1)
coords = np.array([(n - 1) - v[keep], u[keep]])
best = 1e300
for _ in range(3):
    t = time.process_time(); ndimage.map_coordinates(insert, coords, order=1); best = min(best, time.process_time() - t)
print(best, int(keep.sum()))
)";

const char* const kScipyEdt = R"(
import sys, time, math
import numpy as np
from scipy import ndimage
n, step = int(sys.argv[1]), float(sys.argv[2])
jj, ii = np.mgrid[0:n, 0:n].astype(np.float64)
x, y = ii * step - 100, jj * step - 100
t = np.arctan2(y, x)
inside = np.hypot(x, y) < 90 * (1 + 0.08 * np.sin(7 * t))
best = 1e300
for _ in range(3):
    s = time.process_time(); ndimage.distance_transform_edt(inside, sampling=step); best = min(best, time.process_time() - s)
print(best, int(inside.sum()))
)";

bool RunPython(const char* script, const std::vector<std::string>& args, std::vector<double>& values) {
  const std::string out = Folder + "/scipy.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(script)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/usr/bin/python3", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  values.clear();
  for (double v; in >> v;) values.push_back(v);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !values.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  WriteInsert();
  benchmark::RegisterBenchmark("torv insert 2000 x 2000 turned 30", BM_Insert)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv nearest 2000 x 2000, 2000 vertices", BM_Nearest)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("torv ball k=1 200 x 200, 200 vertices", BM_Ball)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  auto f = [](double v) {
    std::ostringstream o;
    o.precision(9);
    o << v;
    return o.str();
  };
  // Paired rounds: the insert, map_coordinates in its child, the nearest
  // measure, distance_transform_edt in its child (each child its best of
  // three); the work buffer made and the outline built outside the timing.
  benchsupport::TPairedTimes inserts, nearests;
  bool mapped = true, measured = true;
  TReliefGrid g;
  for (int round = 0; round < 3; ++round) {
    const std::vector<TVectorRecord> outline = PrepareInsert(g);
    const benchsupport::TRunTimes insert = benchsupport::TimeOnce([&] { return InsertOnce(g, outline); });
    std::fflush(stdout);  // the child's freopen would write our buffer again
    std::vector<double> map, edt;
    mapped = mapped && RunPython(kScipy, {Folder + "/INSERT.HRL", std::to_string(kCells), f(kStep), f(kPositionX),
                                          f(kPositionY), f(kAngle)},
                                 map);
    if (mapped) inserts.ours.push_back(insert), inserts.theirs.push_back({map[0] * 1e3, map[0] * 1e3});
    MakeWork(g, kCells);
    const std::vector<TVectorRecord> contour = Contour(2000, 100, 90);
    const double nearest = 1e3 * RunDistance(g, contour, kDistanceNearest);
    std::fflush(stdout);
    measured = measured && RunPython(kScipyEdt, {std::to_string(kCells), f(kStep)}, edt);
    if (measured) nearests.ours.push_back({nearest, nearest}), nearests.theirs.push_back({edt[0] * 1e3, edt[0] * 1e3});
  }
  FreeReliefRows(g);
  std::printf("(scipy's CPU time is its own wall figure; the nearest measure is timed by wall alone)\n");
  if (mapped) {
    benchsupport::PrintPairedRounds("insert beside map_coordinates order 1", inserts, 1);
    std::printf("  of which reading the 8 MB insert into memory: %.1f ms (best)\n", LoadBest * 1e3);
  } else {
    std::printf("python3 with scipy could not time map_coordinates\n");
  }
  if (measured)
    benchsupport::PrintPairedRounds("nearest L = 10 beside distance_transform_edt", nearests, 3);
  else
    std::printf("python3 with scipy could not time distance_transform_edt\n");
  std::printf("ball measure k = 1: %.3g point-cell pairs a second (%.0f pairs in %.1f ms)\n", BallPairs / BallBest,
              BallPairs, BallBest * 1e3);
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}

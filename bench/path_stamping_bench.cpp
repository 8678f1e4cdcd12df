// Height stamping along a path: 100000 vertices of a Lissajous curve that
// crosses itself again and again, a dome 50 cells wide, stamped into a
// 2000 x 2000 work buffer (0.1 mm cells). Reported beside a one-pass
// distance floor: each cell within reach of the path visited once, its
// distance to its nearest segment (found beforehand, untimed) mapped
// through the profile and combined into the cell. Also printed: the
// overdraw of stamping band by band and disc by disc (the cells its bands
// and discs would visit, from their areas, over the cells within reach).
// Three rounds in one process: the first stamp takes fresh memory for the
// pass's buffers, the later ones reuse them (the heap state of a user's
// second path relief). Exits 1 when the best or the median ratio of the
// three rounds is above 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/path_stamping.h"

namespace {

constexpr int kSide = 2000;
constexpr float kCell = 0.1f;
constexpr int kVertices = 100000;
constexpr float kRadius = 2.5f;  // 25 cells each side

std::vector<TVectorRecord> gPath;
TExtentsPair gBox{};
std::unique_ptr<TProfileTable> gDome;
TReliefGrid gGrid;
std::vector<int32_t> gReach;  // cells within reach (row x kSide + column)
std::vector<int32_t> gReachSegment;  // the nearest segment's end vertex of each

void MakePath() {
  const double pi = std::acos(-1.0);
  for (int i = 0; i < kVertices; ++i) {
    const double t = 2 * pi * i / (kVertices - 1);
    const float x = float(100 + 95 * std::sin(31 * t)), y = float(100 + 95 * std::sin(37 * t + 0.3));
    gPath.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), x, y, 0});
  }
  int32_t n = kVertices;
  ComputeRecordsBoundingBox(gPath.data(), n, gBox);
  std::vector<TPointRecord> points;
  for (int i = 0; i <= 200; ++i) {
    const float d = kRadius * float(i) / 200;
    points.push_back(TPointRecord{kRecLinePoint, d, std::sqrt(std::max(kRadius * kRadius - d * d, 0.0f))});
  }
  gDome = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.data(), int32_t(points.size()), *gDome, 1, 1);
  BuildReliefHeader(gGrid.header, kSide, kSide, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "BENCH");
  AllocateRelief16Rows(gGrid);
}

// The cells within reach, and the area the stamp's bands and discs cover.
double MarkReach() {
  std::vector<float> nearest(size_t(kSide) * kSide, 1e30f);
  std::vector<int32_t> segment(size_t(kSide) * kSide, -1);
  double visited = 0;
  const double r2 = double(kRadius) * kRadius;
  for (int i = 1; i < kVertices; ++i) {
    const TVectorRecord &a = gPath[size_t(i - 1)], &b = gPath[size_t(i)];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
    visited += (2 * kRadius * std::sqrt(l2) + std::acos(-1.0) * r2) / (double(kCell) * kCell);
    const int c0 = std::max(0, int((std::min(a.x, b.x) - kRadius) / kCell));
    const int c1 = std::min(kSide - 1, int((std::max(a.x, b.x) + kRadius) / kCell) + 1);
    const int r0 = std::max(0, int((std::min(a.y, b.y) - kRadius) / kCell));
    const int r1 = std::min(kSide - 1, int((std::max(a.y, b.y) + kRadius) / kCell) + 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const double x = c * double(kCell), y = r * double(kCell);
        const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
        const double d2 = fx * fx + fy * fy;
        const size_t k = size_t(r) * kSide + size_t(c);
        if (d2 <= r2 && float(d2) < nearest[k]) nearest[k] = float(d2), segment[k] = i;
      }
  }
  for (size_t i = 0; i < segment.size(); ++i)
    if (segment[i] >= 0) gReach.push_back(int32_t(i)), gReachSegment.push_back(segment[i]);
  return visited;
}

void Clear() { FillRelief16(gGrid, kNoHeightCell); }

// The CPU time of one run in milliseconds (the machine is shared: wall time
// would count the time other processes hold the core).
template <typename TRun>
double CpuMilliseconds(TRun run) {
  Clear();
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  benchmark::DoNotOptimize(run());
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) * 1e-6;
}

double StampOnce() {
  int rowIndex = 0;
  ApplyToolShapeAlongPaths(gGrid, rowIndex, gPath.data(), kVertices, gBox, *gDome, 0, 1, 0, 0, 0, 0, 0);
  return gGrid.rows16[kSide / 2][kSide / 2];
}

// The floor: per cell within reach one distance, one profile reading and one
// combination, in row order.
double DistanceFloorOnce() {
  const float zUnit = gGrid.header.zUnit;
  for (size_t k = 0; k < gReach.size(); ++k) {
    const size_t row = size_t(gReach[k]) / kSide, column = size_t(gReach[k]) % kSide;
    const TVectorRecord &a = gPath[size_t(gReachSegment[k] - 1)], &b = gPath[size_t(gReachSegment[k])];
    const double x = double(column) * kCell, y = double(row) * kCell;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
    const float v = ProfileHeightAt(*gDome, float(std::sqrt(fx * fx + fy * fy)));
    int16_t& cell = gGrid.rows16[row][column];
    cell = std::max(cell, int16_t(std::lround(v / zUnit)));
  }
  return gGrid.rows16[kSide / 2][kSide / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchmark::Initialize(&argc, argv);
  MakePath();
  const double visited = MarkReach();
  std::vector<double> stamps, onces, ratios;
  for (int round = 0; round < 3; ++round) {
    stamps.push_back(CpuMilliseconds(StampOnce));
    onces.push_back(CpuMilliseconds(DistanceFloorOnce));
    ratios.push_back(stamps.back() / onces.back());
  }
  const benchsupport::TMinMedian stamp = benchsupport::MinMedian(stamps), once = benchsupport::MinMedian(onces),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("stamp of %d vertices, dome %d cells wide, into %d x %d cells: %.1f / %.1f ms (CPU time, min / median of 3)\n",
              kVertices, int(2 * kRadius / kCell), kSide, kSide, stamp.min, stamp.median);
  std::printf("one-pass distance floor over the %zu cells within reach: %.1f / %.1f ms; ratio %.2f / %.2f (goal <= "
              "3); overdraw of stamping disc by disc %.1f (cells visited / cells within reach); load %.1f\n",
              gReach.size(), once.min, once.median, ratio.min, ratio.median, visited / double(gReach.size()),
              benchsupport::LoadAverage());
  std::printf("heap: one process, the first round on fresh buffers, the later two reusing them; stamp by round %.1f, "
              "%.1f, %.1f ms\n",
              stamps[0], stamps[1], stamps[2]);
  const bool missed = !(ratio.min <= 3 && ratio.median <= 3);
  if (missed) std::printf("goal missed: ratio above 3 (min or median)\n");
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return missed ? 1 : code;
}

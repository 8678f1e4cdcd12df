// Height stamping along a path: a Lissajous curve that crosses itself again
// and again, a dome 50 cells wide (0.1 mm cells), stamped into a 16-bit work
// buffer. Seven shapes: 10^3 to 10^6 vertices on 2000 x 2000 cells, and 500
// x 500, 1000 x 1000 and 4000 x 4000 cells at 50 vertices per cell row (the
// curve scaled to the buffer). Each is reported beside a one-pass distance
// floor: each cell within reach of the path visited once, its distance to
// its nearest segment (found beforehand, untimed) mapped through the
// profile and combined into the cell. Also printed: the overdraw of
// stamping band by band and disc by disc (the cells its bands and discs
// would visit, from their areas, over the cells within reach). Three
// rounds per shape in one process, the stamp and the floor alternating in
// each: the first stamp takes fresh memory for the pass's buffers, the
// later ones reuse them (the heap state of a user's second path relief).
// Says when the best or the median ratio of a shape is above 3; exits 1 only
// when cells inside the reach get no height (a wrong result).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/path_stamping.h"

namespace {

constexpr float kCell = 0.1f;
constexpr float kRadius = 2.5f;  // 25 cells each side

struct TShape {
  int side;
  int vertices;
};
// 10^3 .. 10^6 vertices on 2000 x 2000; 50 vertices per cell row on 500^2, 1000^2, 4000^2.
constexpr TShape kShapes[] = {{2000, 1000}, {2000, 10000}, {2000, 100000}, {2000, 1000000},
                              {500, 25000},  {1000, 50000}, {4000, 200000}};

int gSide = 0;
int gVertices = 0;
std::vector<TVectorRecord> gPath;
TExtentsPair gBox{};
std::unique_ptr<TProfileTable> gDome;
TReliefGrid gGrid;
std::vector<int32_t> gReach;  // cells within reach (row x gSide + column)
std::vector<int32_t> gReachSegment;  // the nearest segment's end vertex of each
std::vector<char> gReachInside;  // whether each lies a hundredth of a cell inside the reach

void MakeDome() {
  std::vector<TPointRecord> points;
  for (int i = 0; i <= 200; ++i) {
    const float d = kRadius * float(i) / 200;
    points.push_back(TPointRecord{kRecLinePoint, d, std::sqrt(std::max(kRadius * kRadius - d * d, 0.0f))});
  }
  gDome = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.data(), int32_t(points.size()), *gDome, 1, 1);
}

// The curve scaled to the buffer (a 5 % margin each side).
void MakePath(const TShape& shape) {
  gSide = shape.side;
  gVertices = shape.vertices;
  gPath.clear();
  const double pi = std::acos(-1.0), half = 0.5 * gSide * double(kCell), amplitude = 0.95 * half;
  for (int i = 0; i < gVertices; ++i) {
    const double t = 2 * pi * i / (gVertices - 1);
    const float x = float(half + amplitude * std::sin(31 * t)), y = float(half + amplitude * std::sin(37 * t + 0.3));
    gPath.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), x, y, 0});
  }
  int32_t n = gVertices;
  ComputeRecordsBoundingBox(gPath.data(), n, gBox);
  gGrid = TReliefGrid{};
  BuildReliefHeader(gGrid.header, gSide, gSide, 0, 0, kCell, kCell, 0.001f, 0, 0, 0, "BENCH");
  AllocateRelief16Rows(gGrid);
}

// The cells within reach, and the area the stamp's bands and discs cover.
double MarkReach() {
  const size_t cells = size_t(gSide) * size_t(gSide);
  std::vector<float> nearest(cells, 1e30f);
  std::vector<int32_t> segment(cells, -1);
  double visited = 0;
  const double r2 = double(kRadius) * kRadius;
  for (int i = 1; i < gVertices; ++i) {
    const TVectorRecord &a = gPath[size_t(i - 1)], &b = gPath[size_t(i)];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
    visited += (2 * kRadius * std::sqrt(l2) + std::acos(-1.0) * r2) / (double(kCell) * kCell);
    const int c0 = std::max(0, int((std::min(a.x, b.x) - kRadius) / kCell));
    const int c1 = std::min(gSide - 1, int((std::max(a.x, b.x) + kRadius) / kCell) + 1);
    const int r0 = std::max(0, int((std::min(a.y, b.y) - kRadius) / kCell));
    const int r1 = std::min(gSide - 1, int((std::max(a.y, b.y) + kRadius) / kCell) + 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const double x = c * double(kCell), y = r * double(kCell);
        const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
        const double d2 = fx * fx + fy * fy;
        const size_t k = size_t(r) * size_t(gSide) + size_t(c);
        if (d2 <= r2 && float(d2) < nearest[k]) nearest[k] = float(d2), segment[k] = i;
      }
  }
  gReach.clear();
  gReachSegment.clear();
  gReachInside.clear();
  const float inside = (kRadius - kCell / 100) * (kRadius - kCell / 100);
  for (size_t i = 0; i < segment.size(); ++i)
    if (segment[i] >= 0)
      gReach.push_back(int32_t(i)), gReachSegment.push_back(segment[i]), gReachInside.push_back(nearest[i] <= inside);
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
  ApplyToolShapeAlongPaths(gGrid, rowIndex, gPath.data(), gVertices, gBox, *gDome, 0, 1, 0, 0, 0, 0, 0);
  return gGrid.rows16[size_t(gSide / 2)][gSide / 2];
}

// The floor: per cell within reach one distance, one profile reading and one
// combination, in row order.
double DistanceFloorOnce() {
  const float zUnit = gGrid.header.zUnit;
  for (size_t k = 0; k < gReach.size(); ++k) {
    const size_t row = size_t(gReach[k]) / size_t(gSide), column = size_t(gReach[k]) % size_t(gSide);
    const TVectorRecord &a = gPath[size_t(gReachSegment[k] - 1)], &b = gPath[size_t(gReachSegment[k])];
    const double x = double(column) * kCell, y = double(row) * kCell;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
    const float v = ProfileHeightAt(*gDome, float(std::sqrt(fx * fx + fy * fy)));
    int16_t& cell = gGrid.rows16[row][column];
    cell = std::max(cell, int16_t(std::lround(v / zUnit)));
  }
  return gGrid.rows16[size_t(gSide / 2)][gSide / 2];
}

// The cells the stamp left without a height among those within reach by
// more than a hundredth of a cell (a stamp that skips cells is no faster
// stamp; at the very rim rounding decides).
size_t MissedCells() {
  size_t missed = 0;
  for (size_t k = 0; k < gReach.size(); ++k)
    missed += gReachInside[k] && gGrid.rows16[size_t(gReach[k]) / size_t(gSide)][size_t(gReach[k]) % size_t(gSide)] ==
                                     kNoHeightCell;
  return missed;
}

// One shape's three rounds; false on a wrong result.
bool RunShape(const TShape& shape) {
  MakePath(shape);
  const double visited = MarkReach();
  std::vector<double> stamps, onces, ratios;
  size_t missed = 0;
  for (int round = 0; round < 3; ++round) {
    stamps.push_back(CpuMilliseconds(StampOnce));
    missed = std::max(missed, MissedCells());
    onces.push_back(CpuMilliseconds(DistanceFloorOnce));
    ratios.push_back(stamps.back() / onces.back());
  }
  const benchsupport::TMinMedian stamp = benchsupport::MinMedian(stamps), once = benchsupport::MinMedian(onces),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("%7d vertices, %4d x %-4d cells: stamp %7.1f / %7.1f ms, floor over %8zu cells %6.1f / %6.1f ms; "
              "ratio %5.2f / %5.2f (goal <= 3); overdraw %6.1f; by round %.1f, %.1f, %.1f ms; load %.1f\n",
              gVertices, gSide, gSide, stamp.min, stamp.median, gReach.size(), once.min, once.median, ratio.min,
              ratio.median, visited / double(gReach.size()), stamps[0], stamps[1], stamps[2],
              benchsupport::LoadAverage());
  if (missed > 0) std::printf("  wrong result: %zu cells inside the reach left without a height\n", missed);
  if (!(ratio.min <= 3 && ratio.median <= 3)) std::printf("  goal missed\n");
  return missed == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartPlainBench();
  benchmark::Initialize(&argc, argv);
  MakeDome();
  std::printf("path stamping, dome %d cells wide; CPU time min / median of 3 rounds (stamp and floor alternate); "
              "overdraw: cells the bands and discs visit over the cells within reach\n",
              int(2 * kRadius / kCell));
  // PATH_STAMPING_SHAPE=k runs the k-th shape alone (for a profile).
  const char* only = std::getenv("PATH_STAMPING_SHAPE");
  bool right = true;
  for (const TShape& shape : kShapes)
    if (only == nullptr || std::atoi(only) == int(&shape - kShapes)) right = RunShape(shape) && right;
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return right ? code : 1;
}

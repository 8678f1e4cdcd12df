// Height stamping along a path: 100000 vertices of a Lissajous curve that
// crosses itself again and again, a dome 50 cells wide, stamped into a
// 2000 x 2000 work buffer (0.1 mm cells). Reported beside one pass that
// writes each cell within reach of the path exactly once, with the stamp's
// overdraw: the cells its bands and discs visit (from their areas) over
// the cells within reach.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
std::vector<float> gReachHeight;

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
  std::vector<uint8_t> mark(size_t(kSide) * kSide, 0);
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
        if (fx * fx + fy * fy <= r2) mark[size_t(r) * kSide + size_t(c)] = 1;
      }
  }
  for (size_t i = 0; i < mark.size(); ++i)
    if (mark[i]) gReach.push_back(int32_t(i));
  gReachHeight.assign(gReach.size(), 1.0f);
  return visited;
}

void Clear() { FillRelief16(gGrid, kNoHeightCell); }

double StampOnce() {
  int rowIndex = 0;
  ApplyToolShapeAlongPaths(gGrid, rowIndex, gPath.data(), kVertices, gBox, *gDome, 0, 1, 0, 0, 0, 0, 0);
  return gGrid.rows16[kSide / 2][kSide / 2];
}

double WriteOnce() {
  for (size_t k = 0; k < gReach.size(); ++k) {
    int16_t& cell = gGrid.rows16[size_t(gReach[k]) / kSide][size_t(gReach[k]) % kSide];
    cell = std::max(cell, int16_t(std::lround(gReachHeight[k] / 0.001f)));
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
    stamps.push_back(benchsupport::BestMilliseconds(StampOnce, 1, Clear));
    onces.push_back(benchsupport::BestMilliseconds(WriteOnce, 1, Clear));
    ratios.push_back(stamps.back() / onces.back());
  }
  const benchsupport::TMinMedian stamp = benchsupport::MinMedian(stamps), once = benchsupport::MinMedian(onces),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("stamp of %d vertices, dome %d cells wide, into %d x %d cells: %.1f / %.1f ms (min / median of 3)\n",
              kVertices, int(2 * kRadius / kCell), kSide, kSide, stamp.min, stamp.median);
  std::printf("one pass over the %zu cells within reach: %.1f / %.1f ms; ratio %.1f / %.1f (goal <= 3); overdraw "
              "%.1f (cells visited / cells within reach); load %.1f\n",
              gReach.size(), once.min, once.median, ratio.min, ratio.median, visited / double(gReach.size()),
              benchsupport::LoadAverage());
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}

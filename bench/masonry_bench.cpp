// The masonry over a 100 x 100 mm square (stones 5, courses 2, the
// standard joint profile, 0.1 mm cells: 1001 x 1001 cells) as a whole
// computation: the joint file written, stamped into the work buffer, the
// cells outside cleared, the merge into the relief file. Beside it, in the
// same run, the path stamping bench's stamp: 100000 vertices of a
// Lissajous curve with a dome 50 cells wide into a 2000 x 2000 work buffer.
// Both as cells per second of CPU time: the masonry's cells of the square,
// the stamp's cells it reaches (counted once, untimed). Three rounds, min
// and median; says so when the stamp's cells per second are more than
// twice the masonry's (best or median).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/path_stamping.h"
#include "relief/textures/masonry_grid_texture.h"

namespace {

constexpr int kSquareCells = 1001;  // 0 .. 100 mm at 0.1 mm
constexpr float kSquareCell = 0.1f;
constexpr int kStampSide = 2000;
constexpr int kVertices = 100000;
constexpr float kDomeRadius = 2.5f;
constexpr double kGoal = 2.0;

std::vector<TVectorRecord> gPath;
TExtentsPair gBox{};
std::unique_ptr<TProfileTable> gDome;
TReliefGrid gGrid;

template <typename TRun>
double CpuSeconds(TRun run) {
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  run();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

void MakeStampPath() {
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
    const float d = kDomeRadius * float(i) / 200;
    points.push_back(TPointRecord{kRecLinePoint, d, std::sqrt(std::max(kDomeRadius * kDomeRadius - d * d, 0.0f))});
  }
  gDome = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.data(), int32_t(points.size()), *gDome, 1, 1);
  BuildReliefHeader(gGrid.header, kStampSide, kStampSide, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  AllocateRelief16Rows(gGrid);
}

void StampOnce() {
  FillRelief16(gGrid, kNoHeightCell);
  int rowIndex = 0;
  ApplyToolShapeAlongPaths(gGrid, rowIndex, gPath.data(), kVertices, gBox, *gDome, 0, 1, 0, 0, 0, 0, 0);
}

double ReachedCells() {
  double n = 0;
  for (const auto& row : gGrid.rows16)
    for (const int16_t c : row) n += c != kNoHeightCell;
  return n;
}

void MakeSquare() {
  LayoutArea.minCorner.x = LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = LayoutArea.maxCorner.y = 100;
  TReliefHeader h;
  BuildReliefHeader(h, kSquareCells, kSquareCells, 0, 0, kSquareCell, kSquareCell, 0.001f, 0, 0, 0, "BENCH");
  CreateReliefFileFilled(h, 0);
  const std::vector<TVectorRecord> square = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 100, 0, 0},
                                             {kRecLinePoint, 100, 100, 0}, {kRecLinePoint, 0, 100, 0},
                                             {kRecLinePoint, 0, 0, 0}};
  WriteVectorRecords(kVectorStoreName, square.data(), square.size(), false);
}

void MasonryOnce() {
  TMasonryParams p;  // stones 5, courses 2, "#Rad004.000"
  p.mode = kRelSubtract;
  ComputeMasonry(p.profileName, p, false);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartPlainBench();
  benchmark::Initialize(&argc, argv);
  MakeStampPath();
  StampOnce();
  const double reached = ReachedCells();
  MakeSquare();
  const double squareCells = double(kSquareCells) * kSquareCells;
  std::vector<double> masonry, stamp, ratios;
  int error = 0;
  for (int round = 0; round < 3; ++round) {
    const double m = CpuSeconds(MasonryOnce);
    if (ErrorCode != 0) error = ErrorCode;
    ErrorCode = 0;
    const double s = CpuSeconds(StampOnce);
    masonry.push_back(squareCells / m);
    stamp.push_back(reached / s);
    ratios.push_back(stamp.back() / masonry.back());
  }
  const benchsupport::TMinMedian m = benchsupport::MinMedian(masonry), s = benchsupport::MinMedian(stamp),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("masonry over %d x %d cells (stones 5, courses 2): %.2f / %.2f Mcells/s (CPU time, min / median of 3)\n",
              kSquareCells, kSquareCells, m.min / 1e6, m.median / 1e6);
  std::printf("path stamp of %d vertices over the %.0f cells it reaches: %.2f / %.2f Mcells/s; stamp over masonry "
              "%.2f / %.2f (goal <= %.0f); load %.1f\n",
              kVertices, reached, s.min / 1e6, s.median / 1e6, ratio.min, ratio.median, kGoal,
              benchsupport::LoadAverage());
  const bool missed = !(ratio.min <= kGoal && ratio.median <= kGoal);
  if (missed) std::printf("goal missed: the stamp's cells per second above %.0fx the masonry's\n", kGoal);
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", error);
  return code;  // a missed goal is printed, not an error
}

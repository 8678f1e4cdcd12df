// The contour relief against Clipper: 300 circles of 300 vertices on a
// relief of 2000 x 2000 cells at 0.05 mm with a profile falling 5 mm over
// 5 mm (200 offset distances). Ours is the whole computation: one offset of
// the contours, the 200 offset lines taken from it and stamped, the merge.
// Clipper's is 200 separate offsets of the same contours to the same
// distances, nothing stamped. Paired rounds print the ratios' min and
// median of three and the load; the goal is at most 3x Clipper's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "relief/core/current_relief.h"
#include "relief/operations/contour_relief.h"

namespace {

using namespace offsetref;

constexpr int kContours = 300, kVertices = 300, kCells = 2000;
constexpr float kCell = 0.05f, kProfile = 5.0f, kRoundDegrees = 10.0f;
constexpr double kGoal = 3.0;

TShape Circles() {
  TShape shape;
  for (int i = 0; i < kContours; ++i) {
    const double cx = 5 + (i % 20) * 4.5, cy = 5 + (i / 20) * 6.0, r = 1.6;
    TContour c;
    for (int k = 0; k < kVertices; ++k) {
      const double a = 2 * M_PI * k / kVertices;
      c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    shape.push_back(c);
  }
  return shape;
}

std::vector<TVectorRecord> Prepared;
TShape Shape;
std::vector<double> Distances;
double OursBest = 1e300, TheirsBest = 1e300;
int Error = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PrepareOurs() { WriteVectorRecords(kVectorStoreName, Prepared.data(), Prepared.size(), false); }

int OursOnce() {
  ComputeContourRelief("PROF.PLI", 0, false, 0, 1);
  if (ErrorCode > 0) Error = ErrorCode;
  ErrorCode = 0;
  return Error;
}

size_t TheirsOnce() {
  size_t contours = 0;
  for (double d : Distances) contours += ClipperOffsetShape(Shape, d, kRoundDegrees * M_PI / 180.0).size();
  return contours;
}

void RunOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PrepareOurs();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    OursOnce();
    OursBest = std::min(OursBest, Seconds(start));
  }
}

void RunTheirs(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(TheirsOnce());
    TheirsBest = std::min(TheirsBest, Seconds(start));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = kCells * kCell;
  LayoutArea.maxCorner.y = kCells * kCell;
  TReliefHeader h;
  BuildReliefHeader(h, kCells, kCells, 0, 0, kCell, kCell, 0.01f, 0, 0, 0, "BENCH");
  CreateReliefFileFilled(h, 0);
  const std::vector<TPointRecord> profile = {{11, 0, kProfile}, {10, kProfile, 0}};
  benchsupport::WriteRecordsPlainly(profile, "PROF.PLI");
  Shape = Circles();
  WriteShapeFile(kVectorStoreName, Shape);
  PrepareContourReliefContours(1);
  ReadVectorRecords(kVectorStoreName, -1, Prepared);
  Distances = ContourReliefDistances(kCell, kProfile);
  std::printf("%zu contours prepared into %zu records, %zu distances\n", Shape.size(), Prepared.size(),
              Distances.size());
  benchsupport::RegisterBesideClipper("ours", "contour relief, 300 x 300 vertices, 200 distances", 3, RunOurs,
                                      RunTheirs);
  benchsupport::RunBenchmarks(argc, argv);
  std::printf("best: ours %.1f ms, Clipper %.1f ms\n", OursBest * 1000, TheirsBest * 1000);
  benchsupport::ReportPairedRounds("contour relief beside Clipper's offsets", OursOnce, PrepareOurs, TheirsOnce, [] {}, 3,
                                   kGoal);
  return benchsupport::LeaveBenchFolder(folder, "error code", Error);
}

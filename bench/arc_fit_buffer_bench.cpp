// The drivers' arc-fitting move buffer over 1,000,000 points with empty send
// hooks, beside the vector file arc fitter (FitArcsToVectorFile) on the same
// points and tolerance in the same run (target: the buffer at most 2 times
// the fitter). The points: gentle arcs of 1000 points, circles of 72 points
// and zigzags, one third each, at tolerance 0.01.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "machine/arc_fit_buffer.h"
#include "machine/machine_driver.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"

namespace {

constexpr int kPoints = 1000000;
constexpr float kTolerance = 0.01f;

std::string gFolder;
std::vector<TVectorRecord> gMoves;  // rapids (11) and feeds (12) for the buffer
size_t gCalls = 0;

void AddContour(const std::vector<std::pair<double, double>>& points) {
  gMoves.push_back({kRecContourStart, float(points[0].first), float(points[0].second), 0.0f});
  for (const auto& [x, y] : points) gMoves.push_back({kRec3DPoint, float(x), float(y), 1.0f});
}

void MakeInput() {
  const double pi = std::numbers::pi;
  double offset = 0;
  while (gMoves.size() < size_t(kPoints)) {
    std::vector<std::pair<double, double>> gentle, circle, zigzag;
    for (int i = 0; i < 1000; ++i) gentle.emplace_back(offset + 500 * std::cos(0.2 + i * 0.0015), 500 * std::sin(0.2 + i * 0.0015));
    for (int round = 0; round < 14; ++round)
      for (int i = 0; i <= 72; ++i)
        circle.emplace_back(offset + round * 20 + 5 * std::cos(i * pi / 36), 5 * std::sin(i * pi / 36));
    for (int i = 0; i < 1000; ++i) zigzag.emplace_back(offset + i * 0.5, (i % 2) * 3.0);
    AddContour(gentle);
    for (int round = 0; round < 14; ++round)
      AddContour(std::vector<std::pair<double, double>>(circle.begin() + round * 73, circle.begin() + round * 73 + 73));
    AddContour(zigzag);
    offset += 1.0;
  }
  // The same points as a vector file: contour starts (11) and line points (10).
  std::vector<TVectorRecord> file;
  for (const TVectorRecord& m : gMoves) file.push_back({m.type == kRecContourStart ? uint8_t(11) : uint8_t(10), m.x, m.y, 0.0f});
  std::ofstream(gFolder + "/ARCS.TMP", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size() * 13));
}

// refine: the type-5 profile (up to two more deviation checks per point);
// else vhf's.
size_t BufferOnce(bool refine) {
  gCalls = 0;
  TArcFitProfile profile;
  profile.refineMiddlePoint = refine;
  profile.scaleMidpointLimit = !refine;
  profile.sendStraightMove = [](void*, bool, float, float, float) { ++gCalls; };
  profile.sendArcMove = [](void*, const TArcFitState&, float, float) { ++gCalls; };
  TArcFitState state;
  state.PathPoints = std::make_unique<TVectorRecord[]>(kPathPointCapacity);
  state.ArcTolerance = kTolerance;
  for (const TVectorRecord& m : gMoves) AddPathPoint(state, profile, m);
  FlushPathBuffer(state, profile);
  ReleaseArcFitState(state);
  return gCalls;
}

int FitterOnce() {
  FitArcsToVectorFile("ARCS.TMP", "FITTED.TMP", 0, 2.0 * std::numbers::pi, kTolerance, 10000.0);
  return int(ErrorCode);
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartPlainBench();
  MachineStatus = 0;
  MakeInput();
  std::printf("moves: %zu\n", gMoves.size());
  benchsupport::RegisterTimedRun("BM_ArcFitBufferType5", [] { return BufferOnce(true); });
  benchsupport::RegisterTimedRun("BM_ArcFitBufferVhf", [] { return BufferOnce(false); });
  benchsupport::RegisterTimedRun("BM_FitArcsToVectorFile", FitterOnce);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds(
      "buffer type 5 beside the vector file fitter", [] { return int(BufferOnce(true)); }, FitterOnce, 3, 2);
  benchsupport::ReportPairedRounds(
      "buffer vhf beside the vector file fitter", [] { return int(BufferOnce(false)); }, FitterOnce, 3, 2);
  return benchsupport::LeaveBenchFolder(gFolder, "error code", ErrorCode);
}

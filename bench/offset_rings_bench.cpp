// Offset rings against Clipper: 20 rings at step 0.5 mm around the letter-
// like contours of the offset benchmark's input (b) (about 2,000 contours,
// 200,000 points). Ours is one ring set (point reduction, one offset at the
// set's full width, the 20 rings written out of it); Clipper's is 20 separate
// offsets at i x 0.5 of the same reduced contours, round joins at the same
// arc step. Prints both times (best of the iterations), their ratio, and
// whether each ring agrees with Clipper's.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "frame/defaults.h"
#include "offset_reference.h"
#include "paths/offset_results.h"
#include "paths/offset_rings.h"

namespace {

using namespace offsetref;

constexpr int kRings = 20;
constexpr float kStep = 0.5f;
constexpr float kAngleDegrees = 20.0f;

TShape Reduced;
TShape Ours;
std::vector<TShape> Theirs(kRings);
double OursSeconds = 0, TheirsSeconds = 0;
int Error = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TCompensationSettings Settings() {
  TCompensationSettings s{};
  s.roundingAngle = kAngleDegrees;
  s.sideFlag = 1;  // grows the filled area: rings around the letters
  s.reductionMode = 5;
  return s;
}

void RunOurs(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    TCompensationSettings settings = Settings();
    const auto start = std::chrono::steady_clock::now();
    ErrorCode = -2;
    OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, kRings, kStep);
    if (ErrorCode > 0) Error = ErrorCode;
    ErrorCode = 0;
    best = std::min(best, Seconds(start));
    state.PauseTiming();
    WriteShapeFile("OUT.TMP", {});
    state.ResumeTiming();
  }
  OursSeconds = best;
}

void RunTheirs(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kRings; ++i) {
      Theirs[size_t(i - 1)] = ClipperOffsetShape(Reduced, i * double(kStep), kAngleDegrees * M_PI / 180.0);
      benchmark::DoNotOptimize(Theirs[size_t(i - 1)].data());
    }
    best = std::min(best, Seconds(start));
  }
  TheirsSeconds = best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  const TShape shape = MakeLetterContours(2000, 200000, 1);
  WriteShapeFile("SRC.TMP", shape);
  // The reduced contours as the ring set sees them, for Clipper.
  {
    TCompensationSettings settings = Settings();
    ErrorCode = -2;
    OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, 1, kStep);
    ErrorCode = 0;
    Reduced = ReadShapeFile(kReducedPointsFile);
    OrientByNesting(Reduced);
    WriteShapeFile("OUT.TMP", {});
  }
  benchsupport::RegisterBesideClipper("ours", "(b) letters, 20 rings at 0.5", 3, RunOurs, RunTheirs);
  benchsupport::RunBenchmarks(argc, argv);
  // One more run of ours for the comparison.
  {
    TCompensationSettings settings = Settings();
    ErrorCode = -2;
    OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, kRings, kStep);
    if (ErrorCode > 0) Error = ErrorCode;
    ErrorCode = 0;
    Ours = ReadShapeFile("OUT.TMP");
  }
  std::printf("\n%-30s %9s %11s %11s %7s\n", "input", "points", "ours ms", "clipper ms", "ratio");
  std::printf("%-30s %9zu %11.1f %11.1f %7.2f\n", "(b) letters, 20 rings at 0.5", PointCount(Reduced),
              OursSeconds * 1e3, TheirsSeconds * 1e3, TheirsSeconds > 0 ? OursSeconds / TheirsSeconds : 0.0);
  // Ring i is the next block of as many contours as Clipper's ring i has.
  int disagreements = 0;
  size_t next = 0;
  for (int i = 1; i <= kRings; ++i) {
    const TShape& reference = Theirs[size_t(i - 1)];
    if (next + reference.size() > Ours.size()) {
      std::printf("ring %2d missing\n", i);
      ++disagreements;
      break;
    }
    const TShape ring(Ours.begin() + long(next), Ours.begin() + long(next + reference.size()));
    next += reference.size();
    const double b = i * double(kStep);
    const TOffsetComparison c = CompareOffsets(ring, reference, Reduced, 0.1);
    const double tolerance = 2 * ArcChordError(b, kAngleDegrees * M_PI / 180.0) + 0.004;
    const bool agree = c.contoursOurs == c.contoursReference && c.hausdorff <= tolerance && c.relativeXor <= 5e-3;
    disagreements += !agree;
    std::printf("ring %2d %s: %s\n", i, agree ? "agrees" : "DIFFERS", DescribeComparison(c).c_str());
  }
  std::printf("error code %d\n", Error);
  return benchsupport::LeaveBenchFolder(folder, "disagreeing rings:", disagreements + (Error != 0));
}

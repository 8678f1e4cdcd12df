// Offset rings against Clipper: 20 rings at step 0.5 mm around the letter-
// like contours of the offset benchmark's input (b) (about 2,000 contours,
// 200,000 points). Ours is one ring set (point reduction, one offset at the
// set's full width, the 20 rings written out of it); Clipper's is 20 separate
// offsets at i x 0.5 of the same reduced contours, round joins at the same
// arc step. Prints both times (best of the iterations), their ratio, and
// whether each ring agrees with Clipper's by area and point distance. The
// letters lie on a lattice, so holes close up exactly at some distances:
// there one side keeps the closing point as a sliver of almost no area and
// the other drops it. Pieces below kSliverArea are left out of the
// comparison on both sides (and counted in the listing). Antiparallel edges
// lie exactly 2b apart and three corners exactly b from one point at many
// rings: there the offset has no width, Clipper's inscribed arcs open holes
// that the exact offset does not have, and the engine keeps hairline spurs
// and slits on the locus. Where a ring is farther from Clipper's than the
// tolerance, the exact distances from the input decide
// (SettleByDistances): ours must lie on the offset locus, and must not miss
// a hole or a piece deeper than the chord errors.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "offset_reference.h"
#include "paths/offset_results.h"
#include "paths/offset_rings.h"

namespace {

using namespace offsetref;

// Pieces of from that lie away from the boundary of to: count, their largest
// area and their worst point distance.
struct TStrayPieces {
  int count = 0;
  double largestArea = 0, worst = 0;
};
TStrayPieces FindStrayPieces(const TShape& from, const TShape& to, double tolerance) {
  std::vector<TPt> points;
  for (const TContour& piece : from) points.insert(points.end(), piece.begin(), piece.end());
  const std::vector<double> d = DistancesToShape(to, points, 1.0);
  TStrayPieces stray;
  size_t next = 0;
  for (const TContour& piece : from) {
    double worst = 0;
    for (size_t k = 0; k < piece.size(); ++k) worst = std::max(worst, d[next + k]);
    next += piece.size();
    if (worst <= tolerance) continue;
    ++stray.count;
    stray.largestArea = std::max(stray.largestArea, std::fabs(SignedArea(piece)));
    stray.worst = std::max(stray.worst, worst);
  }
  return stray;
}

constexpr int kRings = 20;
constexpr float kStep = 0.5f;
constexpr float kAngleDegrees = 20.0f;
// Pieces of less area (mm2) are slivers where a hole closes up exactly.
constexpr double kSliverArea = 1e-3;

// shape without its pieces below kSliverArea; their number into dropped.
TShape WithoutSlivers(const TShape& shape, int& dropped) {
  TShape kept;
  for (const TContour& piece : shape) {
    if (std::fabs(SignedArea(piece)) < kSliverArea) {
      ++dropped;
    } else {
      kept.push_back(piece);
    }
  }
  return kept;
}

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

int RingSetOnce() {
  TCompensationSettings settings = Settings();
  ErrorCode = -2;
  OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, kRings, kStep);
  if (ErrorCode > 0) Error = ErrorCode;
  ErrorCode = 0;
  return Error;
}

size_t ClipperRingsOnce() {
  size_t contours = 0;
  for (int i = 1; i <= kRings; ++i) {
    Theirs[size_t(i - 1)] = ClipperOffsetShape(Reduced, i * double(kStep), kAngleDegrees * M_PI / 180.0);
    contours += Theirs[size_t(i - 1)].size();
  }
  return contours;
}

void RunOurs(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RingSetOnce();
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
    benchmark::DoNotOptimize(ClipperRingsOnce());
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
  benchsupport::ReportPairedRounds(
      "ring set beside Clipper's 20 offsets", RingSetOnce, [] { WriteShapeFile("OUT.TMP", {}); }, ClipperRingsOnce,
      [] {}, 3, 0);
  WriteShapeFile("OUT.TMP", {});  // the ring set adds to its output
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
  // Our output holds the rings one after the other, each ring's contours
  // together; a contour belongs to ring round(d / s), d the distance of its
  // first point from the reduced input. Each ring is compared with Clipper's
  // by area and by point distance both ways; the number of contours is not a
  // measure (a ring may hold pieces of almost no area where Clipper's offset
  // just closes up; they are left out on both sides). Pieces of either side
  // away from the other's boundary are listed.
  std::vector<TPt> firsts;
  for (const TContour& c : Ours) firsts.push_back(c.front());
  const std::vector<double> distance = DistancesToShape(Reduced, firsts, 1.0);
  std::vector<TShape> rings(kRings + 1);
  int previous = 0, outOfOrder = 0, unplaced = 0;
  for (size_t k = 0; k < Ours.size(); ++k) {
    const int i = int(std::lround(distance[k] / kStep));
    if (i < 1 || i > kRings || std::fabs(distance[k] - i * double(kStep)) > 0.1 * kStep) {
      ++unplaced;
      continue;
    }
    if (i < previous) ++outOfOrder;
    previous = i;
    rings[size_t(i)].push_back(Ours[k]);
  }
  std::printf("contours %zu, not at a ring distance %d, out of ring order %d\n", Ours.size(), unplaced, outOfOrder);
  int disagreements = unplaced + outOfOrder;
  for (int i = 1; i <= kRings; ++i) {
    int slivers = 0, theirSlivers = 0;
    TShape ring = WithoutSlivers(rings[size_t(i)], slivers);
    OrientByNesting(ring);
    const TShape reference = WithoutSlivers(Theirs[size_t(i - 1)], theirSlivers);
    const double b = i * double(kStep);
    const TOffsetComparison c = CompareOffsets(ring, reference, Reduced, 0.1);
    // Clipper puts its arc vertices on the arc, the engine outside it, and
    // their vertices need not line up (as in the ring tests).
    const double tolerance = 2 * ArcChordError(b, kAngleDegrees * M_PI / 180.0) + 0.02 * b + 0.004;
    const bool close = c.hausdorff <= tolerance;
    // Beyond the tolerance the exact distances from the input decide (ties
    // of the lattice, cusps, holes that close up at b); ours must stay on
    // the offset locus within the chord errors and the perturbations.
    TDistanceSettlement settled;
    if (!close) {
      const double locus = 2 * ArcChordError(b, kAngleDegrees * M_PI / 180.0) + 0.004;
      settled = SettleByDistances(ring, reference, Reduced, b, tolerance, locus, 0.1);
    }
    const bool agree = (close || settled.Settled()) && c.relativeXor <= 5e-3;
    disagreements += !agree;
    std::printf("ring %2d %s: slivers below %g mm2 left out: ours %d, Clipper's %d; %s\n", i,
                agree ? (close ? "agrees" : "agrees by the exact distances") : "DIFFERS", kSliverArea, slivers,
                theirSlivers, DescribeComparison(c).c_str());
    if (!close) std::printf("        %s\n", DescribeSettlement(settled).c_str());
    if (!close) {
      const TStrayPieces extra = FindStrayPieces(ring, reference, tolerance);
      const TStrayPieces missing = FindStrayPieces(reference, ring, tolerance);
      std::printf("        ours away from Clipper's: %d pieces (largest %.4g mm2, worst %.4g mm); "
                  "Clipper's away from ours: %d (largest %.4g mm2, worst %.4g mm)\n",
                  extra.count, extra.largestArea, extra.worst, missing.count, missing.largestArea, missing.worst);
    }
  }
  std::printf("error code %d\n", Error);
  return benchsupport::LeaveBenchFolder(folder, "disagreeing rings:", disagreements + (Error != 0));
}

// The float nearest fill (heights in mm by the distance to the nearest
// contour, through a linear profile of 3 mm) of 300 closed contours on a
// float relief of 2000 x 1500 cells (0.1 mm), beside
// scipy.ndimage.distance_transform_edt of the same inside mask, timed by a
// python3 child in the same run (only the call is timed). Goal: at most 3x.
//
// 300 wavy rings of 60 vertices (radius 4 mm +- 8 %) on a 10 mm grid:
// 18,300 records, so the fill measures over the contours resampled one X
// step apart, taken from the band round each scan line. Rounds alternate:
// our fill, then one child; the ratios of the three rounds are printed as
// min / median with the machine's load.
//
// The run checks its result: every 37th cell that has a height equals the
// profile at the exact distance to its ring (within the resampling's error,
// at most half of sqrt 2 X steps of distance), the cells well inside every
// ring have a height and those beyond every ring none. Exit 1 when a check fails, the
// error word is set or python3 with scipy cannot time its anchor; a missed
// goal is printed, not an exit code.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/rounds_report.h"
#include "frame/defaults.h"
#include "model/relief_header.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/profile_distance_relief.h"

namespace {

constexpr int kFillCols = 2000, kFillRows = 1500, kRingsX = 20, kRingsY = 15, kRingVertices = 60, kFillRounds = 3;
constexpr float kFillStep = 0.1f;
constexpr double kRingPitch = 10, kRingRadius = 4, kRingWave = 0.08;
constexpr float kFillLength = 3, kFillSlope = 0.5f;
constexpr double kFillGoal = 3;

double RingRadiusAt(int ring, double t) { return kRingRadius * (1 + kRingWave * std::sin(5 * t + 0.37 * ring)); }

double RingCentreX(int ring) { return (ring % kRingsX + 0.5) * kRingPitch; }
double RingCentreY(int ring) { return (ring / kRingsX + 0.5) * kRingPitch; }

std::vector<TVectorRecord> FillRings() {
  std::vector<TVectorRecord> records;
  for (int ring = 0; ring < kRingsX * kRingsY; ++ring)
    for (int i = 0; i <= kRingVertices; ++i) {
      const double t = 2 * std::numbers::pi * (i % kRingVertices) / kRingVertices;
      const double r = RingRadiusAt(ring, t);
      records.push_back(TVectorRecord{i == 0 ? kRecContourStart : kRecLinePoint,
                                      float(RingCentreX(ring) + r * std::cos(t)),
                                      float(RingCentreY(ring) + r * std::sin(t)), 0});
    }
  return records;
}

std::unique_ptr<TProfileTable> FillProfile() {
  auto t = std::make_unique<TProfileTable>();
  t->length = kFillLength;
  t->step = kFillLength / (kProfileTableHeights - 1);
  t->endHeight = kFillSlope * kFillLength;
  for (int k = 0; k < kProfileTableHeights; ++k) t->heights[k] = kFillSlope * float(k) * t->step;
  return t;
}

// One fill into g (every cell without height first); its milliseconds.
double RunFloatFill(TReliefGrid& g, const std::vector<TVectorRecord>& rings, const TProfileTable& profile) {
  FillFloatReliefCells(g, kNoHeightFloat);
  std::vector<TVectorRecord> records = rings;
  TExtentsPair box{};
  const int32_t count = int32_t(records.size());
  ComputeRecordsBoundingBox(records.data(), count, box);
  records.resize(size_t(kReliefRecordCapacity));
  int rowIndex = 0;
  return benchsupport::BestMilliseconds(
      [&] {
        ComputeContourDistanceRelief(records, count, box, false, 1, kDistanceNearest, 0, 0, g, rowIndex, profile);
        return g.rowsFloat[0][0];
      },
      1);
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The checks of the header; the number of cells that failed them.
int64_t CheckFloatFill(const TReliefGrid& g, const std::vector<TVectorRecord>& rings, const TProfileTable& profile,
                       int64_t& inside) {
  int64_t wrong = 0, seen = 0;
  inside = 0;
  const double lowest = kRingRadius * (1 - kRingWave) - kFillStep, highest = kRingRadius * (1 + kRingWave) + kFillStep;
  for (int r = 0; r < kFillRows; ++r)
    for (int c = 0; c < kFillCols; ++c) {
      const double x = c * double(kFillStep), y = r * double(kFillStep);
      const int ring =
          std::min(int(y / kRingPitch), kRingsY - 1) * kRingsX + std::min(int(x / kRingPitch), kRingsX - 1);
      const double fromCentre = std::hypot(x - RingCentreX(ring), y - RingCentreY(ring));
      const float v = g.rowsFloat[size_t(r)][size_t(c)];
      const bool has = v > kNoHeightFloat;
      inside += has;
      if ((fromCentre < lowest && !has) || (fromCentre > highest && has)) {
        ++wrong;
        continue;
      }
      if (!has || seen++ % 37 != 0) continue;
      double d = 1e300;
      const size_t first = size_t(ring) * (kRingVertices + 1);
      for (size_t k = first + 1; k < first + kRingVertices + 1; ++k)
        d = std::min(d, DistanceToSegment(x, y, rings[k - 1].x, rings[k - 1].y, rings[k].x, rings[k].y));
      const double expected = d >= profile.length ? profile.endHeight : kFillSlope * d;
      // The resampled points lie at most sqrt 2 X steps apart (a segment is cut by its larger
      // coordinate difference): the nearest is at most half that farther than the contour.
      if (std::fabs(v - expected) > kFillSlope * (std::numbers::sqrt2 * kFillStep / 2 + profile.step) + 1e-4) ++wrong;
    }
  return wrong;
}

const char* const kFillScipy =
    "import sys,time,numpy as np\n"
    "from scipy import ndimage\n"
    "rows,cols,step=int(sys.argv[2]),int(sys.argv[3]),float(sys.argv[4])\n"
    "m=np.fromfile(sys.argv[1],dtype=np.uint8).reshape(rows,cols).astype(bool)\n"
    "t=time.perf_counter();ndimage.distance_transform_edt(m,sampling=step);e=time.perf_counter()-t\n"
    "print(e*1000)\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  benchmark::Initialize(&argc, argv);
  const std::vector<TVectorRecord> rings = FillRings();
  const std::unique_ptr<TProfileTable> profile = FillProfile();
  TReliefGrid g;
  BuildFloatReliefHeader(g.header, kFillRows, kFillCols, kFillStep, kFillStep, 0, 0, "BENCH");
  if (!AllocateFloatReliefRows(g)) {
    std::printf("no memory for the float relief\n");
    return 1;
  }
  std::vector<double> ours, theirs, ratios;
  bool anchored = true;
  int64_t wrong = 0, inside = 0;
  for (int round = 0; round < kFillRounds && anchored; ++round) {
    ours.push_back(RunFloatFill(g, rings, *profile));
    if (round == 0) {
      wrong = CheckFloatFill(g, rings, *profile, inside);
      std::ofstream mask(folder + "/mask.bin", std::ios::binary);
      for (const std::vector<float>& row : g.rowsFloat)
        for (const float v : row) mask.put(v > kNoHeightFloat ? 1 : 0);
    }
    double ms = -1;
    anchored = benchsupport::RunPythonForNumber(
        kFillScipy, {folder + "/mask.bin", std::to_string(kFillRows), std::to_string(kFillCols), "0.1"},
        folder + "/edt.txt", ms);
    theirs.push_back(ms);
    ratios.push_back(ms > 0 ? ours.back() / ms : 0.0);
  }
  if (!anchored) std::printf("python3 with scipy could not time distance_transform_edt\n");
  const benchsupport::TMinMedian fill = benchsupport::MinMedian(ours), edt = benchsupport::MinMedian(theirs),
                                 ratio = benchsupport::MinMedian(ratios);
  std::printf("float nearest fill, %d contours (%zu records), %d x %d cells, %lld inside: %.1f / %.1f ms\n",
              kRingsX * kRingsY, rings.size(), kFillCols, kFillRows, static_cast<long long>(inside), fill.min,
              fill.median);
  if (anchored)
    std::printf("scipy distance_transform_edt of the inside mask: %.1f / %.1f ms; ratio min / median of %d rounds "
                "%.2f / %.2f (goal <= %.0f: %s); load %.1f\n",
                edt.min, edt.median, kFillRounds, ratio.min, ratio.median, kFillGoal,
                ratio.min <= kFillGoal ? "met" : "MISSED", benchsupport::LoadAverage());
  std::printf("checked cells: %lld wrong\n", static_cast<long long>(wrong));
  FreeFloatReliefRows(g);
  const int code = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return wrong != 0 || !anchored ? 1 : code;
}

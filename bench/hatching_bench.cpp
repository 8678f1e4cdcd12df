// Hatching of 2,000 letter-like contours (1,000 letters of an outline and a
// hole, 100 points each: 200,000 points) at spacing 1.4, beside Clipper's
// open-path clipping of the same scan lines by the even-odd region. The
// source is hatched in bands; Clipper holds the whole set in memory.
// The same at 2x and 8x the rows of letters: the time per point at 8x must
// stay within 1.5x of that at 1x (three paired rounds of the same work at
// every size, min / median, wall and CPU); the bench says when the min of
// the wall or the CPU figure misses it. The load is printed beside each size.
// Every round times the hatching of all three sizes one after the other
// (the order turned from round to round), then Clipper's: the sizes meet the
// same load, which a size measured long after another need not.
// Beside Clipper (a general clip, far slower than hatching needs) a fair
// floor: a plain scan-line hatching of the same source file on the same
// scan lines (the file read whole, an edge table by lowest y, the edges
// crossing each line intersected, sorted and paired even-odd, each piece
// written as two records through a plain 64 kB buffer), timed in the same
// rounds; its ratio is printed beside Clipper's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "bench_support.h"
#include "clipper_scan_lines.h"
#include "frame/defaults.h"
#include "model/vector_records.h"
#include "paths/hatching.h"
#include "paired_timing.h"
#include "rounds_report.h"

namespace {

constexpr int kColumns = 40;
int Rows = 25;
constexpr int kPointsPerContour = 100;
constexpr float kSpacing = 1.4f;
constexpr double kClipperScale = 1e4;
// Time per point at 8x the input at most this many times that at 1x.
constexpr double kGrowthGoal = 1.5;

std::vector<std::vector<TPointRecord>> Contours;
std::vector<double> ScanLines;  // the y of our lines, for Clipper

// A letter: a wavy outline with a notch and a wavy hole, like an "O" or
// "C" with serifs; every letter slightly different.
void MakeLetters() {
  Contours.clear();
  for (int row = 0; row < Rows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const double cx = 10.0 * col + 5, cy = 10.0 * row + 5;
      const double phase = 0.37 * (row * kColumns + col);
      for (int ring = 0; ring < 2; ++ring) {
        std::vector<TPointRecord> c;
        for (int k = 0; k <= kPointsPerContour - 1; ++k) {
          const int i = k % (kPointsPerContour - 1);
          const double a = 2 * M_PI * i / (kPointsPerContour - 1);
          double r = ring == 0 ? 4.2 + 0.35 * std::sin(5 * a + phase) : 1.6 + 0.25 * std::cos(3 * a + phase);
          if (ring == 0 && std::fabs(a - 0.3) < 0.35) r -= 1.8;  // the notch of a "C"
          c.push_back(TPointRecord{static_cast<uint8_t>(k == 0 ? 11 : 10), static_cast<float>(cx + r * std::cos(a)),
                                   static_cast<float>(cy + 1.2 * r * std::sin(a))});
        }
        Contours.push_back(c);
      }
    }
}

void WriteSource(const char* name = "SRC.H2R") {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (const auto& c : Contours)
    out.write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size() * sizeof(TPointRecord)));
}

size_t HatchOnce(const char* source = "SRC.H2R") {
  THatchParams params;
  params.spacing = kSpacing;
  params.safety = 0.2f;
  params.oneWay = 1;
  uint8_t result = 0;
  HatchContourFile(source, "OUT.H2R", -1, params, 0, result);
  return benchsupport::HatchedRecords(result, "OUT.H2R");
}

// The scan-line floor (see the head): the pieces written. Each edge puts
// its crossings straight into the lists of the scan lines it crosses.
size_t ScanLineFloorOnce(const char* source, const std::vector<double>& scanLines) {
  std::ifstream in(source, std::ios::binary | std::ios::ate);
  std::vector<TPointRecord> points(static_cast<size_t>(in.tellg()) / sizeof(TPointRecord));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(points.data()), std::streamsize(points.size() * sizeof(TPointRecord)));
  static std::vector<std::vector<double>> crossings;
  crossings.resize(scanLines.size());
  for (std::vector<double>& xs : crossings) xs.clear();
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].type == 11) continue;
    const TPointRecord &a = points[i - 1], &b = points[i];
    if (a.y == b.y) continue;
    const bool up = a.y < b.y;
    const TPointRecord &low = up ? a : b, &high = up ? b : a;
    const double slope = (double(high.x) - low.x) / (double(high.y) - low.y);
    // The lines within [low.y, high.y).
    for (size_t k = size_t(std::lower_bound(scanLines.begin(), scanLines.end(), double(low.y)) - scanLines.begin());
         k < scanLines.size() && scanLines[k] < high.y; ++k)
      crossings[k].push_back(low.x + (scanLines[k] - low.y) * slope);
  }
  FILE* out = std::fopen("FLOOR.H2R", "wb");
  if (out == nullptr) return 0;
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  size_t pieces = 0;
  for (size_t k = 0; k < scanLines.size(); ++k) {
    std::vector<double>& xs = crossings[k];
    std::sort(xs.begin(), xs.end());
    const float y = float(scanLines[k]);
    for (size_t j = 0; j + 1 < xs.size(); j += 2) {
      const TPointRecord piece[2] = {{11, float(xs[j]), y}, {10, float(xs[j + 1]), y}};
      std::fwrite(piece, sizeof(TPointRecord), 2, out);
      ++pieces;
    }
  }
  std::fclose(out);
  return pieces;
}

size_t ClipOnce(const std::vector<std::vector<TPointRecord>>& contours = Contours,
                const std::vector<double>& scanLines = ScanLines) {
  return benchsupport::ClipperScanLinePieces(contours, scanLines, -10, 1000, 1, kClipperScale);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  MakeLetters();
  WriteSource();
  const size_t records = HatchOnce();
  ScanLines = benchsupport::HatchScanLines("OUT.H2R");
  std::printf("%zu contours, %zu points; %zu hatch records on %zu scan lines\n", Contours.size(),
              Contours.size() * kPointsPerContour, records, ScanLines.size());
  benchsupport::RegisterCountedRun("BM_HatchContourFile", "records", [] { return HatchOnce(); });
  benchsupport::RegisterCountedRun("BM_ClipperScanLines", "pieces", [] { return ClipOnce(); });
  benchsupport::RunBenchmarks(argc, argv);
  // The three sizes, each with its source file, contours and scan lines.
  struct TSize {
    int factor = 1;
    std::string source;
    std::vector<std::vector<TPointRecord>> contours;
    std::vector<double> scanLines;
    size_t made = 0;
    double load = 0;
    benchsupport::TPairedTimes times;
    std::vector<benchsupport::TRunTimes> floor;  // the scan-line floor's rounds
    size_t floorPieces = 0;
  };
  TSize sizes[3];
  const int factors[3] = {1, 2, 8};
  for (int i = 0; i < 3; ++i) {
    TSize& size = sizes[i];
    size.factor = factors[i];
    size.source = "SRC" + std::to_string(size.factor) + ".H2R";
    Rows = 25 * size.factor;
    MakeLetters();
    WriteSource(size.source.c_str());
    size.made = HatchOnce(size.source.c_str());
    ScanLines = benchsupport::HatchScanLines("OUT.H2R");
    size.floorPieces = ScanLineFloorOnce(size.source.c_str(), ScanLines);
    size.contours.swap(Contours);
    size.scanLines.swap(ScanLines);
  }
  // Each round does the work of 8x at every size (the source hatched
  // 8 / factor times): rounds of equal length meet the same share of a
  // loaded machine's preemptions at every size, so the figures compare the
  // hatching alone.
  const auto hatch = [](const TSize& size) {
    size_t n = 0;
    for (int r = 0; r < 8 / size.factor; ++r) n += HatchOnce(size.source.c_str());
    return n;
  };
  const auto clip = [](const TSize& size) {
    size_t n = 0;
    for (int r = 0; r < 8 / size.factor; ++r) n += ClipOnce(size.contours, size.scanLines);
    return n;
  };
  const auto floorRuns = [](const TSize& size) {
    size_t n = 0;
    for (int r = 0; r < 8 / size.factor; ++r) n += ScanLineFloorOnce(size.source.c_str(), size.scanLines);
    return n;
  };
  for (int round = 0; round < 3; ++round) {
    for (int j = 0; j < 3; ++j) {
      TSize& size = sizes[(j + round) % 3];
      if (round == 0) size.load = benchsupport::LoadAverage();
      size.times.ours.push_back(benchsupport::TimeOnce([&] { return hatch(size); }));
    }
    for (int j = 0; j < 3; ++j) {
      TSize& size = sizes[(j + round) % 3];
      size.times.theirs.push_back(benchsupport::TimeOnce([&] { return clip(size); }));
    }
    for (int j = 0; j < 3; ++j) {
      TSize& size = sizes[(j + round) % 3];
      size.floor.push_back(benchsupport::TimeOnce([&] { return floorRuns(size); }));
    }
  }
  // Per point at 1x, min and median of the rounds, wall and CPU.
  double at1[2][2] = {};
  bool missed = false;
  for (const TSize& size : sizes) {
    const benchsupport::TPairedTimes& t = size.times;
    const size_t points = size.contours.size() * kPointsPerContour;
    const int repeats = 8 / size.factor;
    const double work = double(points) * repeats;
    const double perPoint[2][2] = {{1e6 * t.MinOurs(false) / work, 1e6 * t.MedianOurs(false) / work},
                                   {1e6 * t.MinOurs(true) / work, 1e6 * t.MedianOurs(true) / work}};
    if (size.factor == 1)
      for (int c = 0; c < 2; ++c)
        for (int m = 0; m < 2; ++m) at1[c][m] = perPoint[c][m];
    double growth[2][2];
    for (int c = 0; c < 2; ++c)
      for (int m = 0; m < 2; ++m) growth[c][m] = at1[c][m] > 0 ? perPoint[c][m] / at1[c][m] : 0.0;
    std::printf("%dx: %zu points, %zu hatch records, %zu pieces of the scan-line floor (load %.1f); hatching min "
                "%.1f ms (CPU %.1f) for %d runs, %.1f ns per point (CPU %.1f)\n",
                size.factor, points, size.made, size.floorPieces, size.load, t.MinOurs(false), t.MinOurs(true),
                repeats, perPoint[0][0], perPoint[1][0]);
    std::printf("   per point / 1x, min / median of 3: wall %.2f / %.2f, CPU %.2f / %.2f (goal: min <= %.1f)\n",
                growth[0][0], growth[0][1], growth[1][0], growth[1][1], kGrowthGoal);
    t.Print("   hatching / Clipper");
    benchsupport::TPairedTimes beside;
    beside.ours = t.ours;
    beside.theirs = size.floor;
    beside.Print("   hatching / scan-line floor");
    // The goal (at 8x) holds for wall and CPU time alike.
    if (size.factor == 8 && (growth[0][0] > kGrowthGoal || growth[1][0] > kGrowthGoal)) missed = true;
  }
  if (missed) std::printf("time per point grows more than %.1fx from 1x to 8x\n", kGrowthGoal);
  const int result = benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
  return result;  // a missed goal is printed, not an error
}

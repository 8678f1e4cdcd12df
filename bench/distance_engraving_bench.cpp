// Distance-sampled engraving of the offset benchmark's set (b), about 2,000
// letter-like contours of 200,000 points, at line spacing 0.2 (the hatch
// lines made once, untimed), beside scipy's cKDTree built on the same
// contours' points and queried at the same samples, timed in the same run
// by a python3 child (only the query is timed). The goal: the engraving
// takes at most 3 times the tree's query, in paired rounds (min and median
// of 3, the load printed).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "relief/operations/distance_engraving.h"
#include "paths/hatching.h"
#include "view/extents.h"

namespace {

constexpr float kSpacing = 0.2f;
constexpr float kLength = 1.0f;  // the profile's length L

std::string Folder;
double Ours = 1e300;
size_t Samples = 0;

// The samples the walk measures: every line start and the points
// P + i (R - P) / n of every segment (n = Trunc(max(dx, dy) / (1.01 w)) + 1).
void WriteSamples(const std::vector<TVectorRecord>& lines) {
  std::vector<float> xy;
  TVectorRecord previous{};
  const double S = double(kDistanceSampleFactor) * kSpacing;
  for (const TVectorRecord& r : lines) {
    if (r.type == kRecContourStart) {
      xy.push_back(r.x);
      xy.push_back(r.y);
    } else if (r.type == kRecLinePoint) {
      const double dx = std::fabs(double(r.x) - previous.x), dy = std::fabs(double(r.y) - previous.y);
      if (dx + dy > 0) {
        const int64_t n = int64_t(std::trunc(std::max(dx, dy) / S)) + 1;
        for (int64_t i = 1; i <= n; ++i) {
          xy.push_back(float(previous.x + double(i) * (double(r.x) - previous.x) / double(n)));
          xy.push_back(float(previous.y + double(i) * (double(r.y) - previous.y) / double(n)));
        }
      }
    }
    previous = r;
  }
  Samples = xy.size() / 2;
  std::ofstream(Folder + "/SAMPLES.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(xy.data()), std::streamsize(xy.size() * sizeof(float)));
}

void WritePoints(const std::vector<TVectorRecord>& contours) {
  std::vector<float> xy;
  for (const TVectorRecord& r : contours) {
    xy.push_back(r.x);
    xy.push_back(r.y);
  }
  std::ofstream(Folder + "/POINTS.RAW", std::ios::binary)
      .write(reinterpret_cast<const char*>(xy.data()), std::streamsize(xy.size() * sizeof(float)));
}

int EngraveOnce() {
  EngraveByDistanceSampling("SRC.TMP", "LINES.TMP", "OUT.TMP", kSpacing, 1.0f);
  return ErrorCode;
}

void BM_Engrave(benchmark::State& state) {
  for (auto _ : state) {
    WriteVectorRecords("OUT.TMP", nullptr, 0, false);
    const auto start = std::chrono::steady_clock::now();
    EngraveByDistanceSampling("SRC.TMP", "LINES.TMP", "OUT.TMP", kSpacing, 1.0f);
    Ours = std::min(Ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The tree's best of three queries of the nearest point within L.
const char* const kScipy = R"(
import sys, time
import numpy as np
from scipy.spatial import cKDTree
points = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2).astype(np.float64)
samples = np.fromfile(sys.argv[2], dtype=np.float32).reshape(-1, 2).astype(np.float64)
tree = cKDTree(points)
best = 1e300
for _ in range(3):
    s = time.process_time(); tree.query(samples, k=1, distance_upper_bound=float(sys.argv[3])); best = min(best, time.process_time() - s)
print(best)
)";

double ScipyMs() {
  return benchsupport::PythonSecondsAsMs(kScipy, {Folder + "/POINTS.RAW", Folder + "/SAMPLES.RAW", std::to_string(kLength)},
                                         Folder + "/scipy.txt", "python3 with scipy could not time the query");
}

}  // namespace

int main(int argc, char** argv) {
  Folder = benchsupport::EnterBenchFolder();
  benchsupport::UseDefaultParams();
  offsetref::WriteShapeFile("SRC.TMP", offsetref::MakeLetterContours(2000, 200000, 1));
  const TVectorRecord profile[2] = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, kLength, 1, 0}};
  WriteVectorRecords("VekAR12.TMP", profile, 2, false);
  // The hatch lines once, as the engraving makes them.
  ConvertVectorFileToPointFile("SRC.TMP", kHatchSourceFile, false);
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer("SRC.TMP", true, e);
  THatchParams p;
  p.leftX = e.minCorner.x;
  p.rightX = e.maxCorner.x;
  p.upperY = e.maxCorner.y;
  p.lowerY = e.minCorner.y;
  p.spacing = kSpacing;
  p.safety = kSpacing * 0.1f;
  p.inside = 1;
  p.join = 1;
  uint8_t result = 0;
  HatchContourFile(kHatchSourceFile, kHatchLinesFile, -1, p, 0, result);
  ConvertPointFileToVectorFile(kHatchLinesFile, "LINES.TMP", false);
  std::vector<TVectorRecord> lines, contours;
  ReadVectorRecords("LINES.TMP", -1, lines);
  ReadVectorRecords("SRC.TMP", -1, contours);
  WriteSamples(lines);
  WritePoints(contours);
  benchmark::RegisterBenchmark("torv distance engraving (b) 0.2", BM_Engrave)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  std::printf("\n%zu samples, %zu contour points\n", Samples, contours.size());
  benchsupport::ReportRoundsBesideTimedAnchor(
      "engraving beside the cKDTree query (its best of three a round)", EngraveOnce,
      [] { WriteVectorRecords("OUT.TMP", nullptr, 0, false); },
      ScipyMs, 3, 3);
  return benchsupport::LeaveBenchFolder(Folder, "error code", ErrorCode);
}

// The tool-path preview's geometry against Clipper (libpolyclipping):
//  - the self-intersection check of input (c), a traced picture of about
//    1,000,000 records with 100 figure-eights added, beside Clipper's
//    SimplifyPolygons of the same contours; the distinct crossings of both
//    are compared once the check's per-cell duplicates are merged (Clipper's
//    crossings are the vertices of its result that no input contour has);
//  - method machining of input (b) (letter-like contours) with three tool
//    rows (no clearing) beside Clipper's three offsets at the rows' widths,
//    with the settings the program starts with (parameter block 7's
//    defaults: second rounding angle 25 degrees, point reduction, the
//    crossing check); Clipper rounds at the same angle.
// Prints both times (best of the iterations), their ratios and the machine's
// load, then paired rounds of each (min and median of 3); the goal is at
// most 2x.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "bench_support.h"
#include "bench_window.h"
#include "crossing_keys.h"
#include "bench/paired_timing.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "offset_reference.h"
#include "rounds_report.h"
#include "paths/compensation_settings.h"
#include "paths/method_machining.h"
#include "paths/self_intersection.h"

namespace {

using namespace offsetref;

constexpr float kRowRadii[3] = {0.5f, 1.0f, 1.5f};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TShape Picture;
double CheckSeconds = 0, SimplifySeconds = 0, MethodSeconds = 0, OffsetSeconds = 0, ZeroAngleSeconds = 0;
benchsupport::TCrossingKeys OurCrossings, TheirCrossings;
TShape Letters;
double ClipperRounding = 20.0 * M_PI / 180.0;  // radians, the method run's angle once the settings are read
// What the last method run left: its error code and the records of the rows' path layers.
int32_t MethodError = 0;
int64_t MethodRecords = 0;
int32_t ZeroAngleError = 0;
int64_t ZeroAngleRecords = 0;

void RunCheck(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    TVectorArray array;
    LoadVectorFileToBuffer("PICTURE.TMP", array);
    const auto start = std::chrono::steady_clock::now();
    THitList hits;
    TCrossingCounts counts;
    SearchCrossingsInGrid(array, hits, 0, counts);
    best = std::min(best, Seconds(start));
    OurCrossings.clear();
    for (int32_t i = 0; i < hits.Count(); ++i) OurCrossings.insert(benchsupport::CrossingKey(hits.x[size_t(i)], hits.y[size_t(i)]));
    FreeVectorBuffer(array);
  }
  CheckSeconds = best;
}

void RunSimplify(benchmark::State& state) {
  const ClipperLib::Paths in = benchsupport::ToClipperPaths(Picture);
  benchsupport::TCrossingKeys inputVertices;
  for (const ClipperLib::Path& p : in)
    for (const ClipperLib::IntPoint& q : p) inputVertices.insert(benchsupport::CrossingKey(q));
  double best = 1e300;
  for (auto _ : state) {
    ClipperLib::Paths out;
    const auto start = std::chrono::steady_clock::now();
    ClipperLib::SimplifyPolygons(in, out, ClipperLib::pftEvenOdd);
    best = std::min(best, Seconds(start));
    TheirCrossings.clear();
    for (const ClipperLib::Path& p : out)
      for (const ClipperLib::IntPoint& q : p) {
        const auto k = benchsupport::CrossingKey(q);
        if (!inputVertices.count(k)) TheirCrossings.insert(k);
      }
  }
  SimplifySeconds = best;
}

// One method run over the letters; its time in seconds.
double MachineLetters() {
  TMethodToolRow rows[kMethodRows];
  for (int i = 0; i < 3; ++i) {
    rows[i].tool = int16_t(i);
    rows[i].colorNumber = int16_t(3 + i);
    rows[i].tipRadius = kRowRadii[i];
    rows[i].cuttingRadius = kRowRadii[i];
    rows[i].method = '2';
  }
  TMachiningMethodValues values;
  values.clearingMethod = 'K';
  values.direction = 'V';
  TExtentsPair extent = LayoutArea;
  const auto start = std::chrono::steady_clock::now();
  ErrorCode = -2;
  MachinePathListByMethod(rows, values, 1, extent);
  const double seconds = Seconds(start);
  MethodError = ErrorCode;
  MethodRecords = 0;
  for (int i = 0; i < 3; ++i) MethodRecords += CountVectorRecordsQuiet(BuildWLayerFileName(i));
  ErrorCode = 0;
  return seconds;
}

void RunMethod(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) best = std::min(best, MachineLetters());
  MethodSeconds = best;
}

// The same with the second rounding angle 0, as a damaged block 7 has it:
// the engine takes the arc step the chord error needs.
void RunMethodZeroAngle(benchmark::State& state) {
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  TCompensationSettings zero = settings;
  zero.secondRoundingAngle = 0.0f;
  PutParamBlock(kCompensationBlock, &zero, sizeof zero);
  const int32_t keptError = MethodError;
  const int64_t keptRecords = MethodRecords;
  double best = 1e300;
  for (auto _ : state) best = std::min(best, MachineLetters());
  PutParamBlock(kCompensationBlock, &settings, sizeof settings);
  ZeroAngleSeconds = best;
  ZeroAngleError = MethodError;
  ZeroAngleRecords = MethodRecords;
  MethodError = keptError;
  MethodRecords = keptRecords;
}

void RunOffsets(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (float r : kRowRadii) {
      TShape out = ClipperOffsetShape(Letters, -double(r), ClipperRounding);
      benchmark::DoNotOptimize(out.data());
    }
    best = std::min(best, Seconds(start));
  }
  OffsetSeconds = best;
}

// The paired rounds' runs: the check on the picture loaded beforehand
// (untimed, as above), Clipper's simplification, and the offsets.
TVectorArray CheckArray;
bool CheckArrayLoaded = false;
void LoadCheckArray() {
  if (CheckArrayLoaded) FreeVectorBuffer(CheckArray);
  CheckArray = TVectorArray{};
  LoadVectorFileToBuffer("PICTURE.TMP", CheckArray);
  CheckArrayLoaded = true;
}
int32_t CheckOnce() {
  THitList hits;
  TCrossingCounts counts;
  SearchCrossingsInGrid(CheckArray, hits, 0, counts);
  return hits.Count();
}
size_t SimplifyOnce() {
  static const ClipperLib::Paths in = benchsupport::ToClipperPaths(Picture);
  ClipperLib::Paths out;
  ClipperLib::SimplifyPolygons(in, out, ClipperLib::pftEvenOdd);
  return out.size();
}
size_t OffsetsOnce() {
  size_t contours = 0;
  for (float r : kRowRadii) contours += ClipperOffsetShape(Letters, -double(r), ClipperRounding).size();
  return contours;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  // The message file, as the program has it open: drawing the view's layer
  // button reads its label, and a failed read is a file error (1011) that
  // stops the method run after the rows' tool headers.
  benchsupport::OpenBenchMessages(folder, TORV_MESSAGE_FILE_DIR);
  // The parameter file as the program opens it: missing here, so created
  // with the defaults.
  LoadParamFile();
  TCompensationSettings settings;
  ReadCompensationSettings(settings);
  ClipperRounding = double(settings.secondRoundingAngle) * M_PI / 180.0;
  const double loadBefore = benchsupport::LoadAverage();
  Picture = MakeTracedPicture(4000, 1000000, 3);
  for (int k = 0; k < 100; ++k) {
    const double x = 1000 + 3 * k, y = 1000;
    Picture.push_back({{x, y}, {x + 2, y + 2}, {x + 2, y}, {x, y + 2}});
  }
  WriteShapeFile("PICTURE.TMP", Picture);
  Letters = MakeLetterContours(2000, 200000, 1);
  OrientByNesting(Letters);
  WriteShapeFile(kPathListFile, Letters);
  LayoutArea.minCorner.x = LayoutArea.minCorner.y = -50;
  LayoutArea.maxCorner.x = LayoutArea.maxCorner.y = 700;
  benchsupport::RegisterBesideClipper("ours", "(c) check, 1,000,000 records", 3, RunCheck, RunSimplify);
  benchsupport::RegisterBesideClipper("ours", "(b) method, three rows", 3, RunMethod, RunOffsets);
  benchmark::RegisterBenchmark("ours (b) method, second rounding angle 0", RunMethodZeroAngle)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchsupport::RunBenchmarks(argc, argv);
  std::printf("\nload %.1f before, %.1f after; method machining with block 7's second rounding angle %.0f degrees\n",
              loadBefore, benchsupport::LoadAverage(), double(settings.secondRoundingAngle));
  std::printf("%-32s %11s %11s %7s\n", "input", "ours ms", "clipper ms", "ratio");
  std::printf("%-32s %11.1f %11.1f %7.2f\n", "(c) self-intersection check", CheckSeconds * 1e3, SimplifySeconds * 1e3,
              SimplifySeconds > 0 ? CheckSeconds / SimplifySeconds : 0.0);
  std::printf("%-32s %11.1f %11.1f %7.2f\n", "(b) method machining, 3 rows", MethodSeconds * 1e3,
              OffsetSeconds * 1e3, OffsetSeconds > 0 ? MethodSeconds / OffsetSeconds : 0.0);
  std::printf("%-32s %11.1f %11.1f %7.2f\n", "(b) method, rounding angle 0", ZeroAngleSeconds * 1e3,
              OffsetSeconds * 1e3, OffsetSeconds > 0 ? ZeroAngleSeconds / OffsetSeconds : 0.0);
  benchsupport::ReportPairedRounds("(c) self-intersection check beside SimplifyPolygons", CheckOnce, LoadCheckArray,
                                   SimplifyOnce, [] {}, 3, 2);
  if (CheckArrayLoaded) FreeVectorBuffer(CheckArray);
  benchsupport::ReportPairedRounds("(b) method machining, 3 rows beside Clipper's three offsets", MachineLetters,
                                   OffsetsOnce, 3, 2);
  std::printf("distinct crossings: ours %zu, clipper %zu\n", OurCrossings.size(), TheirCrossings.size());
  std::printf("method machining: error %d, %lld records in the three rows' path layers (angle 0: error %d, %lld)\n",
              int(MethodError), static_cast<long long>(MethodRecords), int(ZeroAngleError),
              static_cast<long long>(ZeroAngleRecords));
  return 0;
}

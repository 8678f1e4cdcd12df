// Direct milling's assembly of a drawing layer of about 2,000 letter-like
// contours (200,000 points, the offset benchmark's set (b)), every contour
// marked as an outside cut-out (z -2 in its start record), with a tool of
// tip radius 0.3 cutting 1 mm in one pass: compensation, depth pass with
// ramp and tabs, output into a path file. Beside it Clipper offsetting the
// same contours by 0.3, one call per contour, in the same run. Target: at
// most 3 times Clipper.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "bench/paired_timing.h"
#include "rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "offset_reference.h"
#include "paths/layer_machining.h"
#include "paths/tool_table.h"
#include "platform/files.h"

namespace {

using namespace offsetref;

constexpr double kRadius = 0.3;
constexpr double kTwentyDegrees = 0.3490658;

TShape Letters;
size_t OutputRecords = 0;
int OursError = 0;
std::vector<double> OursMs, TheirsMs;
size_t TheirsContours = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Layer 0: every contour a start marked -2, its points and the first again.
void WriteMarkedLayer() {
  std::vector<TVectorRecord> records;
  for (const TContour& c : Letters) {
    for (size_t i = 0; i <= c.size(); ++i) {
      const TPt& p = c[i % c.size()];
      records.push_back(TVectorRecord{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), float(p.x), float(p.y),
                                      i == 0 ? -2.0f : 0.0f});
    }
  }
  std::FILE* f = std::fopen("Layer0.TMP", "wb");
  std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
  std::fclose(f);
}

std::vector<TToolRecord> Tools() {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  tool.tipRadius = float(kRadius);
  tool.plungeDepth = 1.0f;
  tool.extra[1] = 1.0f;  // per pass
  tool.extra[2] = 0.5f;  // retract
  tool.extra[3] = 0.0f;  // allowance
  tool.changeStation = 1;
  return std::vector<TToolRecord>(kToolCount, tool);
}

void EmptyOutput() {
  std::FILE* f = std::fopen("OUT.TMP", "wb");
  if (f != nullptr) std::fclose(f);
}

// One milling of the layer into OUT.TMP (emptied beforehand).
int MillOnce() {
  static const std::vector<TToolRecord> tools = Tools();
  int slot = 0;
  OpenDataFileSlot("OUT.TMP", 1, slot, 2);
  TExtentsPair extents{};
  ErrorCode = 0;
  MachineDrawingLayer(0, slot, extents, 0, tools.data());
  if (ErrorCode > 0) OursError = ErrorCode;
  CloseDataFileSlot(slot);
  return OursError;
}

size_t ClipperOnce() {
  size_t contours = 0;
  for (const TContour& c : Letters) contours += ClipperOffsetShape(TShape{c}, kRadius, kTwentyDegrees).size();
  TheirsContours = contours;
  return contours;
}

void BM_DirectMillingOfTheLayer(benchmark::State& state) {
  OursMs.clear();
  for (auto _ : state) {
    EmptyOutput();
    const auto start = std::chrono::steady_clock::now();
    MillOnce();
    OursMs.push_back(1e3 * Seconds(start));
  }
  OutputRecords = size_t(CountVectorRecordsQuiet("OUT.TMP"));
}

void BM_ClipperOffsetPerContour(benchmark::State& state) {
  TheirsMs.clear();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ClipperOnce());
    TheirsMs.push_back(1e3 * Seconds(start));
  }
}

BENCHMARK(BM_DirectMillingOfTheLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipperOffsetPerContour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::StartDrawingBench();
  ParamImage = new TParameterImage;
  FillParamDefaults();
  Letters = MakeLetterContours(2000, 200000, 1);
  float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
  for (const TContour& c : Letters)
    for (const TPt& p : c)
      x1 = std::min(x1, float(p.x)), y1 = std::min(y1, float(p.y)), x2 = std::max(x2, float(p.x)),
      y2 = std::max(y2, float(p.y));
  LayoutArea = TExtentsPair{{1, x1, y1}, {5, x2, y2}};
  HighestLayer = 0;
  WriteMarkedLayer();
  benchsupport::RunBenchmarks(argc, argv);
  const benchsupport::TMinMedian ours = benchsupport::MinMedian(OursMs), theirs = benchsupport::MinMedian(TheirsMs);
  std::printf("\n%zu contours, %zu points; ours %.1f / %.1f ms (min / median of %zu; %zu records out, error %d), "
              "Clipper %.1f / %.1f ms (%zu contours)\n",
              Letters.size(), PointCount(Letters), ours.min, ours.median, OursMs.size(), OutputRecords, OursError,
              theirs.min, theirs.median, TheirsContours);
  benchsupport::ReportPairedRounds("direct milling beside Clipper's offset per contour", MillOnce, EmptyOutput,
                                   ClipperOnce, [] {}, 3, 3);
  return benchsupport::LeaveBenchFolder(folder, "error code", OursError > 0 || OutputRecords == 0);
}

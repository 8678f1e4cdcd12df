// The trace of what the tools cut, against anchors timed in the same run:
//   1. 1,000,000 points of letter-like contours (the shape converted text
//      has: about 20,000 closed outlines) on one layer, traced at
//      full view with a tool of 1 mm cutting width, beside the thin
//      DrawVectorFile of the same layer (goal: at most 4 times);
//   2. 1,000 squares marked for outside compensation, traced with the
//      offset engine (bit 3), beside Clipper (libpolyclipping) offsetting
//      the same squares with round joins (goal: at most 5 times).
// Rounds alternate ours and the anchor; the ratios are min / median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paired_timing.h"
#include "text/tool_width_trace.h"
#include "view/view_transform.h"

namespace {

using offsetref::MakeLetterContours;
using offsetref::MakeSquare;
using offsetref::TContour;
using offsetref::TShape;

// Upper limits for the median of time ratios, ours over the anchor's. With an odd number of rounds
// the median is one of the measured ratios, the third of five here.
constexpr double kLettersGoal = 4.0, kSquaresGoal = 5.0;
constexpr int kRounds = 5;

// Replaces layer 0 with these records and empties the other layers' counts, so a trace or drawing
// that follows has one known layer to work on. The stream is a temporary: it is flushed and closed
// at the end of its statement, before the counts change and before anything reads the file back.
void WriteLayer(const std::vector<TVectorRecord>& records) {
  std::ofstream(plat::HostPathOf(BuildLayerFileName(0)), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  for (int n = 0; n <= kMaxLayerNumber; ++n) LayerRecordCounts[n] = 0;
  LayerRecordCounts[0] = int32_t(records.size());
}

// Turns each contour into a start record, its line points and a repeat of the first point that
// closes it, so four points become five records. The mark travels in the third coordinate of the
// start record only; line points carry 0 there.
std::vector<TVectorRecord> RecordsOf(const TShape& shape, float mark) {
  std::vector<TVectorRecord> r;
  for (const TContour& c : shape) {
    // An empty contour has no c[0] to start from or to close on.
    if (c.empty()) continue;
    r.push_back(TVectorRecord{kRecContourStart, float(c[0].x), float(c[0].y), mark});
    for (size_t i = 1; i < c.size(); ++i) r.push_back(TVectorRecord{kRecLinePoint, float(c[i].x), float(c[i].y), 0});
    r.push_back(TVectorRecord{kRecLinePoint, float(c[0].x), float(c[0].y), 0});
  }
  return r;
}

// Gives all 200 tools the same tip radius, so the cutting width doesn't depend on which of them a
// layer uses; 0.5 means 1 mm.
void UseTools(float tipRadius, uint8_t settings) {
  std::vector<TToolRecord> tools(200);
  for (TToolRecord& t : tools) {
    // The defaults come first, since they would otherwise overwrite the two fields set below.
    SetToolRecordDefaults(t, 2);
    t.tipRadius = tipRadius;
    t.changeStation = 1;
  }
  // The block length is passed in 16 bits, so 200 records fit only while one takes at most 327
  // bytes.
  PutParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  uint8_t block0[153] = {};
  // Block 0 is read, changed in one byte and put back, which keeps its other settings.
  GetParamBlock(0, block0, sizeof block0);
  block0[101] = settings;
  PutParamBlock(0, block0, sizeof block0);
}

void FitView(const std::vector<TVectorRecord>& records) {
  // The inverted start box lets the first record set both corners; with no records it would stay
  // inverted.
  TExtentsPair e{{kRecMinCorner, 1e30f, 1e30f}, {kRecMaxCorner, -1e30f, -1e30f}};
  for (const TVectorRecord& r : records) {
    e.minCorner.x = std::min(float(e.minCorner.x), float(r.x));
    e.minCorner.y = std::min(float(e.minCorner.y), float(r.y));
    e.maxCorner.x = std::max(float(e.maxCorner.x), float(r.x));
    e.maxCorner.y = std::max(float(e.maxCorner.y), float(r.y));
  }
  FitViewToExtent(e);
  LayoutArea = e;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = benchsupport::EnterBenchFolder();
  benchsupport::OpenBenchDrawingWindow();
  ParamImage = new TParameterImage;
  FillParamDefaults();
  HighestLayer = 0;
  CurrentLayer = 0;
  StoreHoldsData = 0;
  for (int n = 0; n <= kMaxLayerNumber; ++n) LayerVisible[n] = 1;
  // No benchmark is registered here with the library; the measurements are the paired rounds
  // below.
  benchsupport::RunBenchmarks(argc, argv);
  int failures = 0;

  // 1. Letters at full view, 1 mm tools.
  const TShape letters = MakeLetterContours(20000, 1000000, 7);
  const std::vector<TVectorRecord> letterRecords = RecordsOf(letters, 0);
  WriteLayer(letterRecords);
  FitView(letterRecords);
  UseTools(0.5f, 0);
  benchsupport::TPairedTimes letterTimes;
  for (int round = 0; round < kRounds; ++round) {
    // Ours and the anchor run back to back in each round, so a change in machine load tends to hit
    // both halves of a ratio.
    letterTimes.ours.push_back(benchsupport::TimeOnce([] {
      ShowMillingTrace();
      return ErrorCode;
    }));
    letterTimes.theirs.push_back(benchsupport::TimeOnce([] {
      DrawVectorFile(BuildLayerFileName(0), 13, 8, 0);
      return ErrorCode;
    }));
  }
  std::printf("letters: %zu records, trace min %.1f ms, thin drawing %.1f ms\n", letterRecords.size(),
              letterTimes.MinOurs(false), letterTimes.theirs.empty() ? 0.0 : letterTimes.theirs[0].wallMs);
  letterTimes.Print("   trace / thin drawing");
  const auto letterRatios = letterTimes.Ratios(false);
  // The median decides, so one or two slow rounds of five can't miss the goal by themselves.
  if (benchsupport::TPairedTimes::Median(letterRatios) > kLettersGoal) ++failures;

  // 2. 1,000 compensated squares, offset engine.
  TShape squares;
  for (int k = 0; k < 1000; ++k) {
    // Forty squares a row at a pitch of 12, in 25 rows: k = 41 lands at (12, 12), k = 999 at (468,
    // 288).
    const TShape one = MakeSquare(12.0 * (k % 40), 12.0 * (k / 40), 8);
    squares.insert(squares.end(), one.begin(), one.end());
  }
  const std::vector<TVectorRecord> squareRecords = RecordsOf(squares, -2);
  // Overwrites the letters, so the view and tools have to be set again for the squares.
  WriteLayer(squareRecords);
  FitView(squareRecords);
  UseTools(0.5f, kTraceOffsetEngine);
  benchsupport::TPairedTimes squareTimes;
  size_t clipped = 0;
  for (int round = 0; round < kRounds; ++round) {
    squareTimes.ours.push_back(benchsupport::TimeOnce([] {
      ShowMillingTrace();
      return ErrorCode;
    }));
    squareTimes.theirs.push_back(benchsupport::TimeOnce([&] {
      size_t points = 0;
      // Each square is offset as a shape of its own. The distance 0.5 equals the tip radius given
      // to UseTools; change both together.
      for (const TContour& c : squares) points += offsetref::PointCount(offsetref::ClipperOffsetShape(TShape{c}, 0.5, 0.34906584));
      clipped = points;
      return points;
    }));
  }
  std::printf("squares: %zu records, trace min %.1f ms; Clipper %zu points\n", squareRecords.size(),
              squareTimes.MinOurs(false), clipped);
  squareTimes.Print("   trace / Clipper");
  if (benchsupport::TPairedTimes::Median(squareTimes.Ratios(false)) > kSquaresGoal) ++failures;
  std::printf("goals: letters <= %.0f, squares <= %.0f times their anchors\n", kLettersGoal, kSquaresGoal);
  if (failures > 0) std::printf("goals missed: %d\n", failures);
  // Missed goals are only printed; the value handed on for the exit code is ErrorCode.
  return benchsupport::LeaveBenchFolder(folder, "error code", ErrorCode);
}

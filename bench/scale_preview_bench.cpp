// The live preview of a dial: DrawScale of a circular scale of 3600 ticks
// (0.1 degree, every ninth labelled: 400 numbered labels) at full view,
// beside DrawVectorFile of the same scale written into a layer, in the same
// run. Paired rounds, wall time: at most 2x the drawing of the file, else
// the bench exits 1.
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/layer_files.h"
#include "text/font_file.h"
#include "text/scale_generation.h"
#include "text/scale_generator.h"
#include "text/scale_params.h"
#include "view/view_transform.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kTicks = 3600;
constexpr int kLabels = 400;
std::string gFolder;

void MakeDial() {
  TScaleRun& s = ScaleRun;
  SetScaleParamDefaults(s.params);
  InitScaleLabelJob(s.job);
  s.mode = kScaleModeCircular;
  TScaleParams& p = s.params;
  p.radius = 100;
  p.startAngle = 180;
  p.endAngle = -179.9f;
  p.levels[0].spacing = 0.9f;
  p.levels[1].spacing = 0.1f;
  p.levels[2].spacing = 0;
}

int PreviewOnce() {
  DrawScale(kScaleShowColour);
  return ScaleRun.job.head.lineCount;
}

int DrawFileOnce() {
  DrawVectorFile(GetCurrentLayerFileName(), 13, kScaleShowColour, 0);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartDrawingBench();
  LoadParamFile();
  CurrentLayer = 0;
  // The whole dial and its labels in view.
  benchsupport::ViewDrawingFrom(
      -130, -130, float(std::min(DrawingArea.x2 - DrawingArea.x1, DrawingArea.y2 - DrawingArea.y1)) / 260.0f);
  if (!benchsupport::CopyBenchFiles(TORV_FONT_DIR, gFolder, {"G1500010.HZE"})) {
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  InitFontCache();
  MakeDial();
  GenerateScale(false, kScaleShowColour);
  NumberScaleLabels(0, 1);
  GenerateScale(true, kScaleShowColour);
  DrawScaleLabels(ScaleRun.job, kScaleShowColour, ScaleRun.params.orientation, true, ScaleRun.params.labelDistance);
  const int labels = PreviewOnce();
  std::printf("a dial of %d ticks and %d labels; %d records written\n", kTicks, labels,
              int(RecountCurrentLayerRecords()));

  benchsupport::RegisterTimedRun("BM_DrawScale", PreviewOnce);
  benchsupport::RegisterTimedRun("BM_DrawVectorFile", DrawFileOnce);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("DrawScale beside DrawVectorFile", PreviewOnce, DrawFileOnce, 5, kGoal);
  return benchsupport::LeaveCheckedBenchFolder(gFolder, labels != kLabels, "the dial did not label every ninth tick");
}

// Entering the text object mode on a job of 4000 lines of 100 characters
// (the object table loaded: every line placed in its font, its marker
// drawn) beside drawing the same job's lines (DrawAllTextLines), in the
// same run. Paired rounds, wall time: at most 1.5x the drawing, else the
// bench exits 1.
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_text_job.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "text/font_file.h"
#include "text/text_conversion.h"
#include "text/text_objects.h"
#include "view/view_transform.h"

namespace {

constexpr int kLines = 4000;
constexpr double kGoal = 1.5;
std::string gFolder;

std::string MakeJob() {
  return benchsupport::MakeBenchTextJob(
      kLines, 0, [](int) { return std::string("G1500010.HZE"); }, [](int) { return uint16_t(1); });
}

int EnterOnce() {
  LoadTextObjectTable(true);
  return TextObjectCount();
}

int DrawOnce() {
  DrawAllTextLines();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartDrawingBench();
  LoadParamFile();
  HighestLayer = kMaxLayerNumber;
  for (int n = 0; n <= kMaxLayerNumber; ++n) LayerVisible[n] = 1;
  // The whole job in view: 12 mm rows up to 6000 mm, lines up to 1000 mm long.
  benchsupport::ViewDrawingFrom(-10, -10, 0.12f);
  if (!benchsupport::CopyBenchFiles(TORV_FONT_DIR, gFolder, {"G1500010.HZE"})) {
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  InitFontCache();
  std::ofstream(gFolder + "/HS01.TMP", std::ios::binary) << MakeJob();
  const int loaded = EnterOnce();
  std::printf("%d lines of 100 characters; the table holds %d\n", kLines, loaded);

  benchsupport::RegisterTimedRun("BM_EnterTextObjectMode", EnterOnce);
  benchsupport::RegisterTimedRun("BM_DrawAllTextLines", DrawOnce);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("entering beside DrawAllTextLines", EnterOnce, DrawOnce, 5, kGoal);
  return benchsupport::LeaveCheckedBenchFolder(gFolder, loaded != kLines, "the table did not hold every line");
}

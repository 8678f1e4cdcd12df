// Generating 900 serial plates of 10 lines from a template (the job keeps
// 4 text lines of each plate; the other 6 hold a single blank, which the
// text job does not store, so that the 3600 lines fit the job's 4000),
// beside drawing the resulting job once (DrawAllTextLines), in the same run.
// Goal: the generation in at most 1.5 times the drawing, median of 3
// paired rounds; else the bench exits 1.
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "bench/rounds_report.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "text/font_file.h"
#include "text/serial_plates.h"
#include "text/text_conversion.h"
#include "view/view_transform.h"

namespace {

std::string gFolder;
bool gWrongResult = false;
int32_t gPlates = -1, gLines = -1;

TPlateParams BenchPlates() {
  TPlateParams p;
  SetPlateParamsDefaults(p, LayoutArea);
  p.width = 95;
  p.height = 95;
  p.gapX = 5;
  p.gapY = 5;
  p.count = 900;
  p.linesPerPlate = 10;
  p.borderStyle = 1;
  p.borderLayer = 2;
  p.text.height = 4;
  p.text.lineSpacing = 15;
  p.text.layer = 1;
  return p;
}

int32_t GenerateOnce() {
  TPlateParams p = BenchPlates();
  TSerialPlateRun run;
  BuildSerialPlates(p, 2, run);
  if (gPlates < 0) {
    gPlates = run.plates;
    gLines = run.lines;
  }
  if (run.plates != 900 || run.lines != 3600 || run.jobFull) gWrongResult = true;
  return run.lines;
}

int DrawOnce() {
  DrawAllTextLines();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::EnterBenchFolder();
  setenv("TORV_HOME", gFolder.c_str(), 1);  // the message file is read from the program folder
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  benchsupport::OpenBenchDrawingWindow();
  benchsupport::UseDefaultParams();
  InitUndoSlots();
  ShowAllLayers();
  HighestLayer = 3;
  LayoutArea = TExtentsPair{{1, 0, 0}, {5, 3000, 3000}};
  if (!benchsupport::CopyBenchFiles(TORV_FONT_DIR, gFolder, {"G1500010.HZE", "TORV.TX0"})) {
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  OpenMessageFile();
  InitFontCache();
  // The template: four lines of text with a number and a placeholder, six of
  // a single blank; then the places.
  std::string text = "Nr. \xb3" "0001 Schild\r\nRaum ~\r\nEtage 3, Abteilung Entwicklung\r\nBitte anklopfen\r\n";
  for (int i = 0; i < 6; ++i) text += " \r\n";
  for (int i = 0; i < 900; ++i) text += "Platz " + std::to_string(i + 1) + "\r\n";
  std::ofstream(gFolder + "/" + kSerialTextFileName, std::ios::binary) << text;
  GenerateOnce();
  if (ErrorCode != 0) std::printf("error code %d after the first generation\n", int(ErrorCode));
  std::printf("900 plates of 10 lines: %d plates made, %d text lines in the job\n", gPlates, gLines);

  benchsupport::RegisterTimedRun("BM_GenerateSerialPlates", GenerateOnce);
  benchsupport::RegisterTimedRun("BM_DrawAllTextLines", DrawOnce);
  benchsupport::RunBenchmarks(argc, argv);
  benchsupport::ReportPairedRounds("generation beside DrawAllTextLines", GenerateOnce, DrawOnce, 3, 1.5);
  return benchsupport::LeaveCheckedBenchFolder(gFolder, gWrongResult,
                                               "a generation made other plates or lines than the first");
}

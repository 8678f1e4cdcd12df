// The main window of the benchmark programs, headless. The empty script ends
// with a close request, which does not end the run. Optionally the drawing
// area of the main screen (the client area less the side menu and the bars),
// and the starts of the drawing, layer command, writer and import benches.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "bench_support.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"

namespace benchsupport {

inline void IgnoreBenchClose() { ExitProc = IgnoreBenchClose; }

inline void OpenBenchWindow() {
  ExitProc = IgnoreBenchClose;
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
}

inline void OpenBenchDrawingWindow() {
  OpenBenchWindow();
  GetClientMaxXY(MaxX, MaxY);
  DrawingArea = TLayoutRect{1, 0, 51, int16_t(MaxX - 169), MaxY};
}

// The start of a drawing's bench: its folder entered (returned), the
// data-file slots, no progress display and the headless window with its
// drawing area.
inline std::string StartDrawingBench() {
  const std::string folder = EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  OpenBenchDrawingWindow();
  return folder;
}

// The start of a layer command's bench: its folder entered (returned), the
// headless window, then the data-file slots and no progress display.
inline std::string StartWindowBench() {
  const std::string folder = EnterBenchFolder();
  OpenBenchWindow();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  return folder;
}

// The start of a writer's bench: its folder entered (returned), the
// data-file slots, no progress display, the headless window and a zeroed
// parameter image.
inline std::string StartWriterBench() {
  const std::string folder = EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  OpenBenchWindow();
  delete ParamImage;
  ParamImage = new TParameterImage{};
  return folder;
}

// The start of an import's bench: its folder entered (returned) as the
// program folder, with the message file of messageDir open (the imports
// ask with its texts), the data-file slots, no progress display, the
// parameter defaults and layers 0..15 with layer 0 current.
inline std::string StartImportBench(const std::string& messageDir) {
  const std::string folder = EnterBenchFolder();
  setenv("TORV_HOME", folder.c_str(), 1);
  std::error_code ec;
  std::filesystem::copy_file(messageDir + "/TORV.TX0", folder + "/TORV.TX0", ec);
  OpenMessageFile();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  delete ParamImage;
  ParamImage = new TParameterImage{};
  FillParamDefaults();
  HighestLayer = 15;
  CurrentLayer = 0;
  return folder;
}

}  // namespace benchsupport

// The main window of the benchmark programs, headless. The empty script ends
// with a close request, which does not end the run. Optionally the drawing
// area of the main screen (the client area less the side menu and the bars),
// and the starts of the drawing, layer command, writer and import benches.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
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
#include "view/view_transform.h"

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

// The drawing area shows the world from (xMin, yMin) on, scale pixels a mm.
inline void ViewDrawingFrom(float xMin, float yMin, float scale) {
  WorldXMin = xMin;
  WorldYMin = yMin;
  ViewScaleX = ViewScaleY = scale;
  WorldXMax = WorldXMin + float(DrawingArea.x2 - DrawingArea.x1) / ViewScaleX;
  WorldYMax = WorldYMin + float(DrawingArea.y2 - DrawingArea.y1) / ViewScaleY;
}

// The start of a bench without a window: its folder entered (returned),
// the data-file slots and no progress display.
inline std::string StartPlainBench() {
  const std::string folder = EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  return folder;
}

// The start of a drawing's bench: StartPlainBench, and the headless window
// with its drawing area.
inline std::string StartDrawingBench() {
  const std::string folder = StartPlainBench();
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

// The start of a writer's bench: StartPlainBench, the headless window and
// a zeroed parameter image.
inline std::string StartWriterBench() {
  const std::string folder = StartPlainBench();
  OpenBenchWindow();
  delete ParamImage;
  ParamImage = new TParameterImage{};
  return folder;
}

// The bench folder as the program folder, with the message file of
// messageDir (and the further files named) copied in and opened: the runs
// read their texts as the program does.
inline void OpenBenchMessages(const std::string& folder, const std::string& messageDir,
                              std::initializer_list<const char*> further = {}) {
  setenv("TORV_HOME", folder.c_str(), 1);
  std::error_code ec;
  std::filesystem::copy_file(messageDir + "/TORV.TX0", folder + "/TORV.TX0", ec);
  for (const char* name : further) std::filesystem::copy_file(messageDir + "/" + name, folder + "/" + name, ec);
  OpenMessageFile();
}

// The start of an import's bench: its folder entered (returned) as the
// program folder, with the message file of messageDir open (the imports
// ask with its texts), the data-file slots, no progress display, the
// parameter defaults and layers 0..15 with layer 0 current.
inline std::string StartImportBench(const std::string& messageDir) {
  const std::string folder = EnterBenchFolder();
  OpenBenchMessages(folder, messageDir);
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

// The main window of the benchmark programs, headless. The empty script ends
// with a close request, which does not end the run. Optionally the drawing
// area of the main screen (the client area less the side menu and the bars).
#pragma once

#include <string>

#include "bench_support.h"
#include "frame/data_slots.h"
#include "frame/main_window.h"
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

}  // namespace benchsupport

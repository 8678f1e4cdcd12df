// The main window of the benchmark programs, headless. The empty script ends
// with a close request, which does not end the run. Optionally the drawing
// area of the main screen (the client area less the side menu and the bars).
#pragma once

#include "frame/main_window.h"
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

}  // namespace benchsupport

// The headless main window with no script, its drawing context set up and
// the client area's last pixel in MaxX, MaxY: the start of the window and
// screen tests that paint without a program folder.
#pragma once

#include <stdlib.h>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"

namespace torvtest {

inline void OpenHeadlessWindow() {
  unsetenv("TORV_SCRIPT");
  setenv("TORV_VIDEO", "headless", 1);
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
  GetClientMaxXY(MaxX, MaxY);
}

}  // namespace torvtest

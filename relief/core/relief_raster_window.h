// The relief raster window: a read-only panel (0, 0)-(472, 159) telling
// what a relief file is: memory in KB, cells, size in mm, the lower-left
// and upper-right corners, the steps and the comment. Heights include the
// Z origin when the relief Z-zero flag is set.
#pragma once

#include <string>

#include "model/relief_header.h"
#include "ui/panels.h"

// The texts of the value rows (memory; cells; size; lower left; upper
// right; steps), each the labels and numbers as drawn.
struct TRasterWindowValues {
  std::string memory;
  std::string rows[5][3];
};
void FormatRasterWindowValues(const TReliefHeader& h, bool zeroFlag, TRasterWindowValues& v);
// The window's title: its name and whether heights are shown with the Z
// origin added (absolute) or not (relative).
std::string RasterWindowTitle(bool zeroFlag);

// Opens and draws the window; it stays open (the caller closes it with
// ClosePopupFrame, or waits with WaitForRasterWindowClose).
void ShowReliefRasterWindow(TPopupFrame& frame, const std::string& name, bool closeBox);
void ShowCurrentReliefRasterWindow(TPopupFrame& frame, bool closeBox);
// Until a left click in the close box or a right click anywhere; closes.
void WaitForRasterWindowClose(TPopupFrame& frame);
// The information command (message 42 without a current relief).
void ShowReliefRasterInfo();

// The raster menu's vectorise commands: "ScanRandsuch" (edge search, mode 10)
// and "ScanVektor" (line vectorising, mode 11) turn the raster into contours
// of the current layer; the raster settings dialog (resolution, method,
// corner rounding, smoothing) and the level dialog of the smoothed trace.
//
//   parameter block 8, after the raster's own bytes 0 to 13:
//   offset  size  meaning
//   14      1     corner rounding after tracing, 'J' or 'N'
//   15      4     smoothing count of the smoothed trace (1 to 200)
//   19      4     smoothing level (1 to 10)
//   23      4     corner level (1 to 10; 1 no corner search)
//   27      4     simplify level (1 to 10)
#pragma once

#include <cstdint>
#include <string>

extern uint8_t ScanRoundCorners;  // 'J' or 'N'

// The resolution accepted by the settings dialog.
constexpr int32_t kMinScanResolution = 50, kMaxScanResolution = 9600;

// Commands 8002 (mode 10) and 8003 (mode 11) of the raster loop: the layer
// question, the settings dialog and the run; the raster loop ends after it.
void RunVectoriseCommand(int mode);
// The settings dialog; true when confirmed (the values then in block 8).
bool EditScanSettings();
// The resolution list; the chosen value, or the given one without a choice.
int32_t ChooseScanResolution(int32_t resolution);
struct TPopupList;
// The list as ChooseScanResolution shows it.
void FillScanResolutionList(TPopupList& list);
// Mode 10 edge search, 11 line vectorising, 13 smoothed tracing (mode 10
// with method 0 becomes 13). Undo snapshot of the current layer first;
// emptyLayer: the layer is emptied after it, once every dialog is confirmed,
// so that a cancel keeps the layer and one undo brings its contents back.
void RunVectoriseMode(int mode, bool emptyLayer = false);
// The view fitted round the raster and the stored view extent.
void FitViewToScanRaster();
// Curve fitting, corner rounding and optimisation of the traced contours
// ("VekAR2.TMP" in, appended to the current layer); kind: the curve fitting's
// smallest contour (4 after the edge search, 2 after line vectorising).
void PostProcessTracedContours(int mode, int kind);

// The level dialog of the smoothed trace; true when confirmed (the four
// levels then in block 8). Out: the count and the values of the levels.
struct TVectoriseLevels {
  int32_t smoothCount = 20;
  double smoothFactor = 0.75;
  double cornerFactor = 0.5;
  double simplifyDivisor = 50;
};
bool EditVectoriseLevels(TVectoriseLevels& levels);
// The values of the stored levels (defaults for levels out of range).
TVectoriseLevels StoredVectoriseLevels();

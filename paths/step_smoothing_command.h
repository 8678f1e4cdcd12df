// The smoothing command for contours traced from pixel pictures (code 642):
// its settings in parameter block 23, the run on the selection or the
// current layer, and the clean-up passes around it.
#pragma once

#include <cstdint>
#include <string>

// Parameter block 23 as the smoothing uses it: the resolution (dpi, float)
// at bytes 0-3, the mode (0 .. 3) at byte 25, the clean-up option ('J' or
// 'N') at byte 27.
constexpr int kSmoothingModeByte = 25;
constexpr int kSmoothingOptionByte = 27;
constexpr int16_t kMsgSmoothingTitle = 328;
constexpr int16_t kMsgSmoothingResolution = 292;
constexpr int16_t kMsgSmoothingMode = 327;
constexpr int16_t kMsgSmoothingOption = 2069;

// The form of the three settings, filled from block 23 (values out of range
// start from 12000 dpi, mode 0, option off). False when cancelled; else the
// values are stored back into block 23.
bool AskStepSmoothingSettings(float& resolution, int& mode, bool& option);
// The optimisation after smoothing: tolerance x / 20 (x / 15 in mode 3).
void OptimizeAfterSmoothing(const std::string& file, int mode, double x);
// Optimises the file with its contours turned round (not for the vector
// store) and once more as they are; tolerance 1.05 step. False when Esc
// ended it; the contours are never left turned round.
bool OptimizeBothDirections(const std::string& file, double step);
// Halves the resolution in block 23 when it is above 199.
void HalveSmoothingResolution();
// Command 642: smooths the selection (the vector store) when it holds
// records, else the current layer. True when it ran or was aborted, false
// when cancelled. On Esc, a stop with a message or a computation that gave
// no finite number the source stays as it was.
bool SmoothContourSteps();

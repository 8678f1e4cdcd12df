// Four small commands that live with the relief loop: the relief display
// dialog (1115), the entry info box, the program options (7901, 7902) and
// the export of the relief path layers (9926).
#pragma once

#include <cstdint>
#include <string>

// Parameter block 58 (8 bytes): byte 6 the picture painter (1 grey,
// 2 contrast "dz", 3 rendered), byte 7 the contrast of the dz picture (1-5).
constexpr int16_t kReliefDisplayBlock = 58;
constexpr int kReliefDisplayBlockSize = 8;
constexpr int kReliefPainterByte = 6;
constexpr int kReliefContrastByte = 7;

// The popup of display settings, shown again after every choice of lines
// 1-6; true when a setting was changed.
bool RunReliefDisplayDialog();
// The relief size, the contours and records of the parked selection
// ("VekArZw.TMP"), the relief comment and the Z-zero flag.
void ShowReliefInfoBox();
// The seven caption and value pairs the box shows.
void BuildReliefInfoPairs(std::string (&pairs)[7][2]);
// Counts of a vector file as the info box shows them: contours closed when
// the start and the last point coincide, records of types 10-12.
struct TContourCounts {
  int32_t open = 0, closed = 0, records = 0;
};
TContourCounts CountFileContours(const std::string& name);
void RunProgramOptionsCommand();

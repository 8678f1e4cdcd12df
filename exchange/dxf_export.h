// The DXF export: a vector file (usually the assembled paths "VekAR1.TMP")
// written as a minimal DXF file, an ENTITIES section only, either as LINE
// and ARC entities or as POLYLINE entities, each on a layer named by the
// program's layer number. Every line ends with CR LF; group codes stand
// right-aligned in three characters; numbers are fixed-point without blanks.
//
// Settings: block 21 byte 281 the decimals (3-8), byte 282 the mode
// (1 lines and arcs, 2 polylines); block 11 the folder of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int16_t kDxfSettingsBlock = 21;
constexpr uint16_t kDxfSettingsBlockSize = 560;
constexpr int kDxfDecimalsOffset = 281;
constexpr int kDxfModeOffset = 282;
constexpr int kDxfLinesAndArcs = 1;
constexpr int kDxfPolylines = 2;
constexpr size_t kDxfOutputBufferBytes = size_t(1) << 20;  // written at a time, up to its last whole line
constexpr int16_t kMsgDxfWriteFailed = 8;

// The export of code 3104: the save dialog in the folder of block 11 (stored
// back), the settings form, then the file written at scale 1.
void ExportDxf(const std::string& fileName);

// The settings form over block 21; false when it was cancelled (block 21
// unchanged), else the values are stored and given back.
bool AskDxfSettings(int& decimals, int& mode);
// The values of block 21, each brought into its range (3-8 and 1-2).
void GetDxfSettings(int& decimals, int& mode);

// Writes vectorFile as DXF into outputName. Mode 1 first fits arcs into
// "VekAR2.TMP" when the arc tolerance of block 0 is above 0 and writes that
// copy; the input stays unchanged. Esc with a yes ends early with the
// closing lines. True when outputName is the new file; a short write is
// told as a failed save, and a read of the source that fails or comes short
// abandons the save with ErrorCode 1011 for the command's box: either way
// the old file stays whole.
bool WriteDxfFile(const std::string& vectorFile, const std::string& outputName, int decimals, int mode, double scale);

// The text of a number as the file holds it: fixed-point with the decimals
// (0-9), no blanks ("12.500", "-0.250"), the same characters as
// std::to_chars in fixed form gives. WriteDxfNumber writes it at first
// (room up to last) and returns its end.
std::string FormatDxfNumber(double value, int decimals);
char* WriteDxfNumber(char* first, char* last, double value, int decimals);

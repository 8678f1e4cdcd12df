// The relief correction filter and the tool offset: the cutter of the
// tool-shape compensation rolled over the relief.
//
// Correction filter: fills what a flat or ball cutter of radius R cannot
// reach. The relief is widened by a flat border of width R at its lowest
// height (so the edges see no border effects), compensated for the cutter
// (a grey dilation by the cutter's surface), mirrored in Z, compensated
// again and mirrored back (together a grey closing), and the area of the
// unwidened relief is cut out again: the extent stays, narrow grooves and
// holes are filled, the rest stays within the rounding of the two passes.
//
// Parameter block 48 (21 bytes; bytes 0-9 and 12-15 belong to the draft
// angle's dialog):
//   offset size
//       10    2  compensation mode: 2 full window, 3 separable     2
//       16    4  tool radius R, mm (0.01 to 10)                    0.1
//       20    1  tool form: 0 flat cutter, 1 ball cutter           0
// Values a block cannot mean read as their defaults.
//
// Work files: "RELAR1.TMR" and "RELAR1.BAK" (16-bit), "SRELAR1.TMR" and
// "SRELAR1.BAK" (float), deleted at the end. A failed tool pass shows
// message 28 (read or write) or 58 and sets ErrorCode 10; the command then
// copies the backup back onto the current relief.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kCorrectionBlock = 48;
constexpr int kCorrectionBlockSize = 21;
constexpr float kCorrectionRadiusMin = 0.01f, kCorrectionRadiusMax = 10.0f;
constexpr int16_t kCorrectionToolError = 10;

struct TCorrectionFilterValues {
  int16_t mode = 2;
  float radius = 0.1f;
  uint8_t form = 0;
};

void ReadCorrectionFilterValues(TCorrectionFilterValues& v);
void StoreCorrectionFilterValues(const TCorrectionFilterValues& v);
// The block's bytes to values, repaired; values into the block's bytes.
TCorrectionFilterValues CorrectionValuesFromBlock(const uint8_t (&block)[kCorrectionBlockSize]);
void CorrectionValuesToBlock(const TCorrectionFilterValues& v, uint8_t (&block)[kCorrectionBlockSize]);
// The form's choices (1 or 2) and the values.
int16_t CorrectionModeFromChoice(float choice);
float CorrectionChoiceFromMode(int16_t mode);

// Entry 8 of the filter menu.
void RunReliefCorrectionFilter();
// The dialog; false on cancel (nothing changed).
bool EditReliefCorrectionFilter(TCorrectionFilterValues& v);
// The 16-bit filter of the current relief through "RELAR0.BAK".
void ApplyReliefCorrectionFilter16(int16_t mode, uint8_t form, bool redraw, float radius);
// The float filter of the current float relief through its backup.
void ApplyReliefCorrectionFilter32(int16_t mode, uint8_t form, float radius);
// The 16-bit filter from one file into another (input and output differ);
// false (ErrorCode above 0) when a step failed.
bool CorrectionFilterReliefFile16(const std::string& input, const std::string& output, int16_t mode, float radius,
                                  uint8_t form);
// The float filter between two files; failures in the relief error word.
void CorrectionFilterReliefFile32(const std::string& input, const std::string& output, int16_t mode, float radius,
                                  uint8_t form);
// One tool pass: a flat (form 0) or ball (form 1) cutter of radius R.
// Failure: message 28 or 58, ErrorCode 10, false.
bool CompensateReliefFileForTool(int16_t mode, uint8_t form, const std::string& source, float radius,
                                 const std::string& target);

// The tool offset of the filter menu: mode 2 or 3 (the compensation's full
// window or its separable form); the tool: tip 0, angle 0, ball and shank
// radius = radius. A failed compensation brings the backup back.
void ApplyReliefToolOffset(int16_t mode, float radius);

// Foreign height fields: RLF reliefs (import and export), BFF height files
// (import) and the relief written as an NC point program (export).
//
// TRlfHeader, 128 bytes, then rows x padded cells of int16 (each row padded
// with zero cells to a multiple of 8), top row first:
//   offset size
//        0    9  name: length byte and up to 8 characters
//        9    2  rows
//       11    2  cells per row
//       13    2  cells per row div 8 + 1
//       15    2  64-cell blocks of the data ((rows x padded) div 64, at most
//                65534, + 1 with a remainder)
//       17    4  rows x step (float)
//       21    4  cells per row x step (float)
//       25    4  step, the same in X and Y (float, mm)
//       29    2  lowest cell (int16)
//       31    2  highest cell (int16)
//       33    4  Z steps per mm (float, 1 / Z unit)
//       37..127  0 where written; not read
//
// TBffHeader, 128 bytes, then rows x cells floats (depths: height = largest
// value of the file - value), top row first, no padding; read are:
//   offset 13 step X (float), 17 step Y (float), 29 cells per row (uint16),
//   33 rows (uint16).
//
// Point program: CR LF lines; comments "(" text ")" (program title, version,
// relief comment and short name when not empty, date and time), then per row
// a lift to the clearance height, a rapid to the row's left end and its
// points "X.. Y.. Z.." (3 decimals) with "G0 " / "G1 " written when the
// motion changes; within a run of equal heights only the last point is
// written. Cells without height are passed at the clearance height.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct TRlfHeader {
  uint8_t name[9];
  uint16_t rows;
  uint16_t cellsPerRow;
  uint16_t eighths;
  uint16_t blocks64;
  float lengthY;
  float lengthX;
  float step;
  int16_t lowestCell;
  int16_t highestCell;
  float zStepsPerMm;
  uint8_t rest[91];
};
#pragma pack(pop)
static_assert(sizeof(TRlfHeader) == 128);

constexpr int16_t kRelief50FolderBlock = 50;  // last folder of BFF files

// --- commands (file dialog, then the conversion) ---------------------------------------------
void ImportRlfRelief();
void ExportRlfRelief();
void ImportBffRelief();
void ExportReliefPointProgram();

// --- conversions -----------------------------------------------------------------------------
// The RLF file into the relief file (the old current relief goes to its
// backup first), with a preview of the rows in the graphic window. A header
// beyond the relief limits or without a usable step is refused (message 42).
void ConvertRlfToRelief(const std::string& rlf, const std::string& relief);
void ConvertReliefToRlf(const std::string& relief, const std::string& rlf);
void ImportRlfReliefToFloat(const std::string& rlf, const std::string& floatRelief);
// The BFF file into the current relief; all values equal: nothing. Data
// that end early show message 28; the missing rows are left without height.
void ConvertBffToRelief(const std::string& bff, const std::string& comment);
void WriteReliefAsPointProgram(const std::string& relief, const std::string& program);

// The view transform that fits the box (cells) into the graphic window.
void FitViewToCellBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool wholePixels);

// The relief file header: its 128-byte layout, the size limits of a relief,
// the two header builders, the repair rules applied whenever a header is
// read, the relief's box and the Z-unit ladder of a new 16-bit relief.
//
// A relief file is the header followed by its rows, the top row (highest Y)
// first, each row of cellsPerRow cells: 16-bit cells in Z units (height =
// origin Z + Z unit x cell, -32767 no height) unless cell format is 10, then
// 4-byte floats in mm (-9999.999 or less no height). Little-endian, no
// padding, no trailer.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

#pragma pack(push, 1)
struct TReliefHeader {
  uint8_t kind;          // 2 built for 16-bit cells, 10 for float cells
  uint8_t cellFormat;    // 10 float cells; anything else 16-bit (255: range was repaired)
  uint16_t rows;
  uint16_t cellsPerRow;
  int16_t lowestCell;
  int16_t highestCell;
  float stepX;
  float stepY;
  float zUnit;
  float originX;
  float originY;         // Y of the last file row
  float originZ;         // height of cell value 0
  float lowestHeight;    // float relief: mm; 16-bit: Z unit x lowest cell
  float highestHeight;
  uint8_t reserved[9];
  uint8_t rowTable[4];   // never read from a file
  uint8_t shortName[9];  // length byte and up to 8 characters
  uint8_t comment[64];   // length byte and up to 63 characters
};
#pragma pack(pop)
static_assert(sizeof(TReliefHeader) == 128);

constexpr int kReliefHeaderBytes = 128;
constexpr uint8_t kFloatCellFormat = 10;
constexpr uint8_t kRepairedCellFormat = 255;
constexpr int16_t kNoHeightCell = -32767;
constexpr float kNoHeightFloat = -9999.999f;
// Every relief read or created stays within these; larger ones are refused
// at entry (rows x cells of 16 bits fit one row buffer of 65536 bytes).
constexpr int kMaxReliefCellsPerRow = 32768;
constexpr int kMaxReliefRows = 65535;

inline bool IsFloatRelief(const TReliefHeader& h) { return h.cellFormat == kFloatCellFormat; }
inline int ReliefCellBytes(const TReliefHeader& h) { return IsFloatRelief(h) ? 4 : 2; }
// Bytes of a whole file with this header (header and every row).
inline int64_t ReliefFileBytes(const TReliefHeader& h) {
  return kReliefHeaderBytes + int64_t(h.rows) * h.cellsPerRow * ReliefCellBytes(h);
}
inline bool ReliefWithinLimits(const TReliefHeader& h) {
  return h.cellsPerRow <= kMaxReliefCellsPerRow && h.rows <= kMaxReliefRows;
}
std::string ReliefComment(const TReliefHeader& h);
void SetReliefComment(TReliefHeader& h, const std::string& comment);

// --- builders -------------------------------------------------------------------------
// A 16-bit header; 65535 cells per row are stored as 65534 with step X
// widened by 65535 / 65534.
void BuildReliefHeader(TReliefHeader& h, uint16_t rows, uint16_t cellsPerRow, int16_t lowestCell,
                       int16_t highestCell, float stepX, float stepY, float zUnit, float originX, float originY,
                       float originZ, const std::string& comment);
// The 16-bit cell range of a header and the heights in mm it stands for.
void SetReliefCellRange(TReliefHeader& h, int16_t lowestCell, int16_t highestCell);
// A float header; more than 32767 cells per row are stored as 32767 with
// step X scaled so the row keeps its length.
void BuildFloatReliefHeader(TReliefHeader& h, uint16_t rows, int32_t cellsPerRow, float stepX, float stepY,
                            float originX, float originY, const std::string& comment);

// --- repair ---------------------------------------------------------------------------
// Silent repair of the quiet readers: origins out of range (or not numbers)
// become 0 together, zero or non-finite steps and Z unit 1, an empty height
// range -1000..1000 with cell format 255 (a float relief keeps 10). A relief beyond the size limits
// sets the quiet error word to 1; the header keeps its counts.
void SanitizeReliefHeader(TReliefHeader& h);
// Repair of the checked readers: origins and steps as above; a highest cell
// below the lowest gives -32767..32767, cell format 255 and one message box
// (697 " - " 58).
void CheckReliefHeaderAndWarn(TReliefHeader& h);
void CheckReliefHeaderAndWarn(uint8_t* header);

// --- boxes -------------------------------------------------------------------------------
// The relief's box: origin to origin + (count - 1) x step, Z from the float
// range (cell format 10) or the cell range plus origin Z. The first record's
// type is 10, or 0 when the box was widened (X, Y below 0.5 mm; Z below
// 0.005 mm). The second record's type is left as it was.
void ComputeReliefExtentRecords(const TReliefHeader& h, TVectorRecord& low, TVectorRecord& high);
// The same from the 16-bit cell range (origin Z added when addOriginZ),
// widened below 0.1 mm in X and Y.
void ComputeReliefHeaderBox(const TReliefHeader& h, TVectorRecord& low, TVectorRecord& high, bool addOriginZ);

// --- Z unit ---------------------------------------------------------------------------------
// The first ladder unit whose bound the range does not exceed; every unit
// gives at most 30000 steps over its bound. Beyond 3000 mm the ladder goes
// on with 0.2, 0.5 and 1.0 mm; a range of 0 or less gives 0.0001.
float ChooseZUnitForRange(float range);

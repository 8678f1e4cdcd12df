// A relief held in memory: its header and one cell buffer per row (16-bit
// cells, or float heights in mm when the cell format is 10). Loading and
// saving whole relief files, heights read and written in mm, the current
// row through which generators write, and the whole-grid repairs (gap and
// floor filling, range, scaling, the seven-row smoothing window).
//
// Row n of a grid addressed by position lies at y = origin Y + n x step Y.
// Files store the top row first; each loader and saver says which order it
// keeps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"

struct TReliefGrid {
  TReliefHeader header{};
  std::vector<std::vector<int16_t>> rows16;  // 16-bit rows, when allocated so
  std::vector<std::vector<float>> rowsFloat;  // float rows, when allocated so
  bool HasRows() const { return !rows16.empty() || !rowsFloat.empty(); }
};

// The selected 16-bit and float rows; valid while their grid keeps its rows.
extern int16_t* ReliefRowBuffer;
extern float* CurrentFloatReliefRow;

// --- allocation and fills ---------------------------------------------------------------------
// Rows for the header's counts (cells by cell format, or 16-bit / float
// whatever it says). A grid beyond the relief limits, or one for which no
// memory is left, gets no rows: false, QuietFileError 1.
bool AllocateReliefRows(TReliefGrid& g);
bool AllocateRelief16Rows(TReliefGrid& g);
bool AllocateFloatReliefRows(TReliefGrid& g);
void FreeReliefRows(TReliefGrid& g);
void FreeRelief16Rows(TReliefGrid& g);
void FreeFloatReliefRows(TReliefGrid& g);
// Float cells get the value, 16-bit cells the value rounded (a raw cell).
void FillReliefCells(TReliefGrid& g, float value);
void FillRelief16(TReliefGrid& g, int16_t cell);  // leaves ReliefRowBuffer on row 0
void FillFloatReliefCells(TReliefGrid& g, float value);  // leaves CurrentFloatReliefRow on row 0
// Clears QuietFileError, reads the header of "SRELAR0.TMR", float rows of
// no height.
bool CreateBlankReliefFromWork(TReliefGrid& g);

// --- heights in mm ---------------------------------------------------------------------------
// 16-bit stores are rounded and limited to -32766..32767 (-32767 stays the
// no-height mark); the grid's cell range is widened by each stored value.
void ReadReliefRowAsHeights(TReliefGrid& g, int row, float* heights);
void WriteReliefRowFromHeights(TReliefGrid& g, int row, const float* heights);
float GetReliefLowestHeight(const TReliefGrid& g);
float GetReliefHighestHeight(const TReliefGrid& g);
void SetReliefLowestHeight(TReliefGrid& g, float h);
void SetReliefHighestHeight(TReliefGrid& g, float h);
float GetReliefHeightAt(const TReliefGrid& g, int column, int row);
void SetReliefHeightAt(TReliefGrid& g, int column, int row, float h);
// A height in Z units, rounded and limited to -32766..32767.
int16_t HeightToCell(const TReliefHeader& h, float height);
int16_t SaturateCell(int32_t v);
// Rounded Z units (std::nearbyint of a height over the Z unit) as a cell:
// no number gives the no-height cell, the rest is limited as SaturateCell.
inline int16_t CellFromUnits(double units) {
  return std::isnan(units) ? kNoHeightCell : SaturateCell(int32_t(std::clamp(units, -40000.0, 40000.0)));
}
int16_t GetQuietFileError();
// The whole rows of cellBytes-byte cells a relief file of size bytes holds
// after its head, at most the header's row count.
int RowsInFile(int64_t size, const TReliefHeader& h, int cellBytes);

// --- whole files -------------------------------------------------------------------------------
// Each reads the header, checks it against the size limits and the file
// size, allocates and reads the rows. A file not longer than the loader's
// minimum leaves the grid without rows; a relief beyond the limits is
// refused (QuietFileError 1, or message 42 for the checked loaders); rows
// the file lacks stay without height. "Reversed" puts file row n into grid
// row rows - 1 - n.
bool LoadReliefFile16(const std::string& name, TReliefGrid& g);  // missing file: 1102
bool LoadReliefFile32(const std::string& name, TReliefGrid& g);
bool LoadReliefFile(const std::string& name, TReliefGrid& g);
bool LoadFloatReliefFile(const std::string& name, TReliefGrid& g);
bool LoadFloatReliefFileReversed(const std::string& name, TReliefGrid& g);
bool LoadRelief16Checked(const std::string& name, TReliefGrid& g);
bool LoadRelief16CheckedReversed(const std::string& name, TReliefGrid& g);
// A kept operation copy (grid order on file): checked, longer than 128 bytes.
bool LoadKeptReliefCopy(const std::string& name, TReliefGrid& g);
// A float file into a 16-bit grid over 32766 units of its height range.
bool LoadFloatReliefAs16(const std::string& name, TReliefGrid& g);
// Header from the grid, then every row (last grid row first when reverse).
void SaveReliefFile16(const TReliefGrid& g, const std::string& name, bool reverse);
void SaveReliefFile32(const TReliefGrid& g, const std::string& name, bool reverse);
void SaveReliefFile(const TReliefGrid& g, const std::string& name, bool reverse);
void SaveRelief16AsFloat(const TReliefGrid& g, const std::string& name, bool reverse);
void SaveRelief16ViaSlot(const TReliefGrid& g, const std::string& name, bool reverse);

// --- rows --------------------------------------------------------------------------------------
// The row nearest to y (round((y - origin Y) / step Y), limited to the rows).
int ReliefRowIndexAtY(const TReliefGrid& g, float y);
void SelectReliefRowAtY(TReliefGrid& g, float y);
// Row y of the float relief selected (SelectReliefRowAtY) and its cells;
// null outside the relief.
float* SelectFloatReliefRowAt(TReliefGrid& g, float y);
void SelectReliefRowIndexAtY(TReliefGrid& g, int& index, float y);
void SelectWorkRowAtY(TReliefGrid& g, float y);
void SelectWorkRowIndex(TReliefGrid& g, int index);

// --- whole grid ----------------------------------------------------------------------------------
void RecomputeReliefRange(TReliefGrid& g);
// Gaps of at most n - 1 empty cells between two heights get linear values;
// empty runs at a row's (column's) ends stay. The relief forms do nothing
// while QuietFileError is set, the work forms while ErrorCode is.
void FillReliefRowGaps(TReliefGrid& g, int n);
void FillReliefColumnGaps(TReliefGrid& g, int n);
void FillWorkRowGaps(TReliefGrid& g, int n);
void FillWorkColumnGaps(TReliefGrid& g, int n);
// An empty cell between two heights above and below gets their mean.
void FillIsolatedEmptyCells(TReliefGrid& g);
// Every empty cell gets h (mm from origin Z).
void FillEmptyReliefCells(TReliefGrid& g, float h);
// Cells above 0 scaled so the highest becomes h.
void ScaleFloatReliefHeights(TReliefGrid& g, float h);
// Every float cell with a height multiplied by h / the highest cell, so the
// highest becomes h; results kept within +-9999.998 (they never turn into
// no height). Nothing when the highest cell is 0 or below (a negative
// factor would turn the relief upside down) or no cell has a height.
void ScaleReliefToMaximum(TReliefGrid& g, float h);
// The same on the 16-bit rows with the target h / Z unit: each cell with a
// height rounded (halves to even) and limited to -32766..32767.
void ScaleRelief16ToMaximum(TReliefGrid& g, float h);
// The seven-row smoothing window, level 1-4, over the 16-bit rows or else
// the float rows; rows 0-2 and the last three stay. A grid of fewer than
// seven rows is left as it is.
void FilterReliefRowWindow(TReliefGrid& g, int level);

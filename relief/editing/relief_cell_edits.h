// Hand edits of the current 16-bit relief with the mouse: the point edit
// menu (seven rules applied to every cell the cursor passes with the left
// button held), the ramp between two picked cells, the n x n block edit
// (mean, maximum or minimum) and the height profile of the row under the
// cursor, which can be kept as a contour in the free-contour file.
//
// Each edit first copies the relief to "RELAR0.BAK" (the point edit menu
// once when it opens). Cells are read and written one at a time in place.
//
// Point edit rules (reference p, cell v, header's highest cell H; all in
// 32 bits, results of 3 and 4 within 0 .. H):
//   0 p when v differs        1 p when v < p       2 p when v > p
//   3 min(v + p, H)           4 max(v - p, 0)
//   5 v + (H - v) div 5       6 v - v div 5        (div truncates toward 0)
// Blocks start one cell up and left of the cursor's cell (not below 0) and
// are clipped at the relief's last column and row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"

constexpr const char* kReliefUndoName = "RELAR0.BAK";
constexpr const char* kFreeContourName = "VekArZw.TMP";
// "Punkt ohne Höhe: keine Rampe gelegt": a two-point ramp with an end
// without height.
constexpr int16_t kMsgRampWithoutHeight = 5073;

// --- rules (no screen) -----------------------------------------------------------------------
// The new value of a cell; changed is false when the cell stays. A cell
// without height (kNoHeightCell) stays so in the relative modes 3-6.
int16_t ApplyPointEditMode(int mode, int16_t cell, int16_t reference, int16_t highest, bool& changed);

struct TRampCell {
  int32_t column, row;
  int16_t value;
};
// The cells strictly between two picked cells and their values; between
// neighbours only the second cell with its own value.
std::vector<TRampCell> ComputeRampCells(int32_t c1, int32_t r1, int16_t z1, int32_t c2, int32_t r2, int16_t z2);

struct TCellBlock {
  int32_t column, row, lastColumn, lastRow;  // inclusive, inside the relief
};
TCellBlock BlockAtCursor(const TReliefHeader& h, int32_t column, int32_t row, int n);
// Mode 1 mean (truncated toward zero), 2 maximum, 3 minimum, over the cells
// with height; kNoHeightCell when none has one.
int16_t BlockEditResult(int mode, const std::vector<int16_t>& cells);
// Block sizes 2 -> 3 -> 4 -> 2.
int NextBlockSize(int n);

// The profile of one whole row as a contour: the first point type 11, the
// others 10, x = X origin + i x X step, y = Y origin + cell x Z unit, z 0.
// Cells without height break it into pieces (a lone cell gives none).
std::vector<TVectorRecord> RowProfileRecords(const TReliefHeader& h, const int16_t* cells);
// Appends records to a vector file (13-byte records); false on a failed write.
bool AppendVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records);

// --- applied to a relief file ----------------------------------------------------------------
// The ramp written into the relief file (the cells of ComputeRampCells);
// false when the file cannot be opened or a cell is outside it, and, with
// nothing written, when an end is a cell without height (the command then
// shows kMsgRampWithoutHeight).
bool WriteReliefRampCells(const std::string& name, int32_t c1, int32_t r1, int16_t z1, int32_t c2, int32_t r2,
                          int16_t z2);
// One block edit; false when the file cannot be opened. result gets the value written.
// With paint, each cell written is painted as its box in the result's
// colour; the cells without height, left as they are, are not.
bool EditReliefBlockInFile(const std::string& name, const TCellBlock& block, int mode, int16_t& result,
                           bool paint = false);
// The whole row as a contour appended to the free-contour file.
bool AppendRowProfileContour(const std::string& reliefName, int32_t row);

// --- the commands --------------------------------------------------------------------------------
void ShowReliefPointEditMenu();       // 1711
void EditReliefPoints(int mode);
void EditReliefBetweenTwoPoints();    // 1712
void ShowReliefFourPointMenu();       // 1713
// The block mode menu: entries 1-3 set the mode; entry 4 steps the size.
void ChooseBlockEditMode(int& mode, int& size);
void EditReliefBlocks(int mode, int size);
void ShowReliefRowProfile();          // 1710

// The work buffer of the relief operations and the combination modes by
// which it is merged into the current relief, the safety copy "ROSICH.TMR"
// of each operation's own relief, the re-merge of a kept copy, the mode rows
// of the operation menus and the check of the height range afterwards.
//
// A generator opens a buffer of the current relief's size filled with no
// height, selects rows by y and writes cells in the relief's Z units, and
// closes it with its mode. The merge writes into a new file that replaces
// the current relief only when every row was merged, so an abort or a
// failure leaves the relief as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"

struct TPopupList;

using TReliefCombineMode = uint8_t;
constexpr TReliefCombineMode kRelCopy = 0;
constexpr TReliefCombineMode kRelMax = 1;
constexpr TReliefCombineMode kRelMin = 2;
constexpr TReliefCombineMode kRelNegatedCopy = 3;
constexpr TReliefCombineMode kRelAdd = 4;
constexpr TReliefCombineMode kRelSubtract = 5;
constexpr TReliefCombineMode kRelInvertZ = 6;
constexpr TReliefCombineMode kRelMultiply = 7;
constexpr TReliefCombineMode kRelNegatedMin = 8;
constexpr TReliefCombineMode kRelMinClear = 20;
constexpr TReliefCombineMode kRelInactive = 128;  // bit 7: the operation is inactive

// StoreObjectReliefCopy turns it into the operation's copy "RO<n>.TMR".
constexpr const char* kReliefSafetyCopyName = kObjectReliefWorkName;

// 0: the safety copy is always written; else only while the free bytes less
// 2 MB are at least this many.
extern int32_t ReliefCopyFreeSpaceGuard;

// The rows of a closed 16-bit buffer of at most this many bytes (64 MB)
// serve the next buffer of the same size, and its safety copy empties them
// behind its writes; larger rows are freed without. Tests lower it.
extern size_t ReliefSpareRowsBytes;

// --- one row ------------------------------------------------------------------------------------
// The widest loop CombineRow16 and the safety copy's range may take, in
// bits: 512, 256, 128, or 0 for cell by cell; the processor's own limit
// applies as well. All give the same cells and range; tests lower it to
// check each loop on one machine.
extern int ReliefMergeWidestLoop;
// Merges n source cells into n target cells by mode (below 20: an empty
// source leaves the target; 20 and above: an empty source counts as 0 and
// is set to 0). highest is the target header's highest cell (mode 6),
// zUnit its Z unit (mode 7). Results stay within -32766..32767. lowest and
// highest track every target cell.
void CombineRow16(int16_t* source, int16_t* target, int n, TReliefCombineMode mode, int16_t headerHighest,
                  float zUnit, int16_t& lowest, int16_t& highest);
// The same for float heights in mm; products limited to +-9999.999.
void CombineRowFloat(float* source, float* target, int n, TReliefCombineMode mode, float headerHighest,
                     float& lowest, float& highest);

// --- 16-bit protocol -------------------------------------------------------------------------------
// Clears ErrorCode, takes the current relief's header, rows of no height;
// row index 0 and ReliefRowBuffer on row 0. False when the relief is beyond
// the limits or no memory is left.
bool OpenReliefWorkBuffer(TReliefGrid& g, int& rowIndex);
// With ErrorCode 0 merges the grid into the current relief and, for keep
// >= 0, writes the safety copy (over the relief's old file, which the merge
// hands on as the copy's temporary); frees the rows in every case (rows
// within ReliefSpareRowsBytes kept for the next buffer, emptied).
void CloseReliefWorkBuffer(TReliefGrid& g, int32_t keep, TReliefCombineMode mode);
void CombineWorkIntoCurrentRelief(TReliefGrid& g, TReliefCombineMode mode);
// The buffer as "ROSICH.TMR": the relief's header with the range of the
// buffer's own cells, then the rows in grid order. A temporary found is
// written over in place and cut to the copy's length.
void WriteReliefSafetyCopy(const TReliefGrid& g);
// The range of n cells as the safety copy's header holds it, folded into
// lowest and highest: the lowest of the cells with a height, the highest of
// all (an empty cell counts only where nothing is above it).
void FoldSafetyCopyRange(const int16_t* cells, size_t n, int16_t& lowest, int16_t& highest);
// That range of a buffer's rows gathered by the merge while each row is in
// the cache (after the merge changed it: mode 20 and above); rows: how many
// rows it folded whole, the copy takes it only when that is every row.
struct TSafetyCopyRange {
  int16_t lowest = 32767, highest = kNoHeightCell;
  size_t rows = 0;
};

// --- float protocol --------------------------------------------------------------------------------
// With QuietFileError 0 merges into "SRELAR0.TMR" and, for keep != 0,
// writes the float safety copy; frees the rows in every case.
void CommitFloatReliefToWork(TReliefGrid& g, int32_t keep, TReliefCombineMode mode);
void CombineFloatIntoWorkRelief(TReliefGrid& g, TReliefCombineMode mode);
void WriteFloatReliefSafetyCopy(const TReliefGrid& g);
// A 16-bit work buffer as float heights: cells x Z unit + origin Z, empty
// cells -9999.999 (how a 16-bit generator merges into a float work relief).
void ConvertWorkBufferToFloat(TReliefGrid& g);

// --- kept copies -----------------------------------------------------------------------------------
// Merges "RO" + n (six digits) + ".TMR" into the current relief: 1 when the
// copy was read, 0 for n <= 0 or a missing or unusable copy.
int CombineOperationReliefIntoWork(int32_t n, TReliefCombineMode mode);

// --- menu and range check ------------------------------------------------------------------------
// Appends the mode rows (and the activity and start rows) to a popup:
// from row flags & 0x3F (1-based) ADD, SUB, COPY, AND, OR, -OR, then INVERS
// (flag 64), SKAL (128) and AND (Clr) (256) when asked for; the row of the
// mode (without its inactive bit) is marked.
void AddCombineModeMenuRows(TPopupList& list, uint16_t flags, TReliefCombineMode mode, bool newOperation,
                            bool activityRow, const std::string& key);
// The mode of the index-th mode row (0 the first) that AddCombineModeMenuRows
// writes for these flags; -1 past the last.
int CombineModeOfMenuRow(uint16_t flags, int index);
// The picture of a combination mode's menu row; "" for a mode without row.
const char* CombineModePictureName(int mode);
// One message (2607-2609) when the current relief's cell range comes within
// 100 units of the 16-bit limits.
void CheckReliefHeightRange();

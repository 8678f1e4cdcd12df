// The merge of a work buffer or of an operation's kept copy into the
// current 16-bit relief.
//
// Outside a recompute a merge goes through the relief file part by part:
// each part of rows is read, merged and written to the whole-file save's
// temporary (a part stays in the processor's cache), then the header with
// the new range, and the temporary replaces the file in one step. While an operation list is recomputed the relief stays
// in memory from the first operation to the last (HoldReliefInMemory): the
// merges go to memory only, and the file is written once, when the hold
// ends, or before an operation that computes its cells and may read the
// file.
#pragma once

#include <cstdint>
#include <string>

#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"

// The grid's rows merged into the current relief by mode (rows in grid
// order: the grid's last row meets the file's first); with a hold, in
// memory, else into the file. ErrorCode 1 after Esc or for a relief beyond
// the limits or of float cells (message 42), 1011 or the save's code when
// the file cannot be written; the relief then stays as it was. With
// oldReliefTo, a merge through the file moves the file it replaced to that
// name (the temporary of a save that follows at once and writes over it,
// see TWholeFileSave::oldFileTo) instead of removing it. With copyRange,
// the merge gathers the range of the grid's rows for its safety copy.
void MergeGridIntoCurrentRelief(TReliefGrid& g, TReliefCombineMode mode, const char* oldReliefTo = nullptr,
                                TSafetyCopyRange* copyRange = nullptr);

// The kept copy `name` (a 16-bit relief file, rows in grid order) merged
// into the current relief as a work buffer of its size would be. False,
// nothing merged, for a file that cannot be opened (without a message: no
// copy kept), of at most 128 bytes or one beyond the limits (message 42).
// Rows the file lacks count as without height.
bool MergeKeptCopyIntoCurrentRelief(const std::string& name, TReliefCombineMode mode);

// Takes the current relief into memory; false, nothing held, when it is
// not a readable 16-bit relief within the limits (the merges then go to
// the file as before). ErrorCode is left as it was.
bool HoldReliefInMemory();
// Holds a relief of header h with every cell 0 (its file is written when
// the hold ends); false, nothing held, for a header without cells, beyond
// the limits or of float cells, or when memory is short.
bool HoldEmptiedReliefInMemory(const TReliefHeader& h);
// True while the relief is held.
bool ReliefHeldInMemory();
// Writes the held relief to its file when a merge changed it, then lets it
// go. ErrorCode keeps an earlier code (an Esc that ended the recompute);
// a failed write sets its own.
void ReleaseReliefFromMemory();

// The merge into the current relief, through its file part by part or in
// memory, and the relief held there through a recompute.
// Sections: the relief in memory; reading and writing it; the merge; the
// entries.
#include "relief/core/relief_in_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "ui/common_dialogs.h"

namespace {

constexpr const char* kMergeTempName = "RELAR0.$MG";
constexpr int16_t kMsgBeyondLimits = 42;
constexpr size_t kReadCells = size_t(1) << 28;  // cells per read, within a 32-bit byte count
// A merge through the file reads, merges and writes the relief in parts of
// whole rows of about this many bytes: a part and the work buffer's rows it
// meets stay in the processor's cache from the read to the write.
constexpr size_t kPartBytes = size_t(1024) << 10;

// --- the relief in memory ------------------------------------------------------------------------

// A relief file as read: its header and the cells that follow it, at most
// rows x cells per row (a short file keeps its length).
struct TMemoryRelief {
  std::string name;
  TReliefHeader header{};
  std::vector<int16_t> cells;  // grows, never shrinks: reused from merge to merge
  size_t count = 0;            // cells of the file
  bool held = false;
  bool changed = false;
};

TMemoryRelief gHeld;              // the relief of a recompute
// Cells reused from call to call.
struct TReusedCells {
  std::vector<int16_t> part;  // a part of a merge through the file
  std::vector<int16_t> copy;  // a kept copy's cells
} gReused;

bool Grow(std::vector<int16_t>& cells, size_t n) {
  if (cells.size() >= n) return true;
  try {
    cells.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reads n cells in reads of at most kReadCells; gives the cells read.
size_t ReadCells(TFileRec& f, int16_t* cells, size_t n) {
  size_t done = 0;
  while (done < n) {
    const int32_t want = int32_t(std::min(kReadCells, n - done));
    const int32_t got = ReadBlockLongChecked(f, cells + done, want);
    if (got > 0) done += size_t(got);
    if (got != want || ErrorCode != 0) break;
  }
  return done;
}

// --- reading and writing it ----------------------------------------------------------------------

// Opens the current relief `name` and reads its header: false (message 42,
// ErrorCode 1) for one beyond the limits or of float cells, false without a
// message of its own when the file cannot be opened. present: the cells the
// file holds, at most rows x cells per row.
bool OpenRelief(const std::string& name, TFileRec& in, TReliefHeader& h, size_t& present) {
  AssignFileChecked(in, name);
  ResetFileChecked(in, 2, 0);
  if (in.state < plat::kFileInput) return false;
  h = TReliefHeader{};
  if (ReadBlockLongChecked(in, &h, 64) != 64 || !ReliefWithinLimits(h) || IsFloatRelief(h)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgBeyondLimits);
    if (ErrorCode == 0) ErrorCode = 1;
    return false;
  }
  // The size of the file opened (in cells of two bytes), not a second look
  // by name.
  const int64_t cells = plat::FileSize(in);
  const size_t whole = size_t(h.rows) * h.cellsPerRow;
  present = size_t(std::clamp<int64_t>(cells - kReliefHeaderBytes / 2, 0, int64_t(whole)));
  return true;
}

// The current relief into m: false as OpenRelief, or without a message of
// its own when memory is short or a read fails.
bool ReadRelief(TMemoryRelief& m) {
  m.name = CurrentReliefName;
  m.count = 0;
  m.changed = false;
  TFileRec in;
  size_t present = 0;
  if (!OpenRelief(m.name, in, m.header, present)) return false;
  if (!Grow(m.cells, present)) {
    CloseFileChecked(in);
    if (ErrorCode == 0) ErrorCode = 1;
    return false;
  }
  m.count = ReadCells(in, m.cells.data(), present);
  CloseFileChecked(in);
  return ErrorCode == 0;
}

// The relief to its file in one piece: the header, then the cells.
bool WriteRelief(TMemoryRelief& m) {
  TWholeFileSave save;
  save.durable = false;  // a work file: written aside and renamed, not forced onto the disk
  bool ok = BeginWholeFileSave(save, m.name, kMergeTempName) &&
            PutWholeFileBytes(save, &m.header, kReliefHeaderBytes);
  // The cells in parts whose byte counts stay within 32 bits.
  for (size_t at = 0; ok && at < m.count; at += kReadCells)
    ok = PutWholeFileBytes(save, m.cells.data() + at, uint32_t(std::min(kReadCells, m.count - at) * 2));
  ok = ok && FinishWholeFileSave(save, true);
  if (!ok) {
    ShowWholeFileSaveFailure(save);
    ErrorCode = 1011;  // the recompute ends here; the file is the one before
    return false;
  }
  m.changed = false;
  return true;
}

// --- the merge -------------------------------------------------------------------------------------

// The file's rows from firstRow on, whose count cells (the last row perhaps
// short) start at cells, merged with the grid's rows: rowOf(r) the cells of
// grid row r (gridColumns wide); the file's row j meets grid row gridRows -
// 1 - j. h is the relief's header as read; the range of every cell goes into
// lowest and highest, with copyRange that of each grid row met whole into it.
template <typename TRowOf>
void MergeFileRows(const TReliefHeader& h, int16_t* cells, size_t count, int firstRow, TRowOf rowOf, int gridRows,
                   int gridColumns, TReliefCombineMode mode, int16_t& lowest, int16_t& highest,
                   TSafetyCopyRange* copyRange) {
  const size_t columns = h.cellsPerRow;
  if (columns == 0) return;
  const int n = std::min<int>(int(columns), gridColumns);
  for (size_t at = 0; at < count; at += columns) {
    int16_t* row = cells + at;
    const size_t got = std::min(columns, count - at);
    const int source = gridRows - 1 - (firstRow + int(at / columns));
    size_t k = 0;
    if (got == columns && source >= 0) {
      // The buffer's rows are apart in memory and met from the last to the
      // first: the next one is fetched while this one is merged.
      if (source > 0) {
        const char* next = reinterpret_cast<const char*>(rowOf(source - 1));
        for (size_t b = 0; b < size_t(n) * 2; b += 64) __builtin_prefetch(next + b);
      }
      CombineRow16(rowOf(source), row, n, mode, h.highestCell, h.zUnit, lowest, highest);
      if (copyRange != nullptr && n == gridColumns) {  // the row as the merge left it, still in the cache
        FoldSafetyCopyRange(rowOf(source), size_t(n), copyRange->lowest, copyRange->highest);
        ++copyRange->rows;
      }
      k = size_t(n);  // cells beyond the buffer's width count too
    }
    int16_t lo = lowest, hi = highest;
    for (; k < got; ++k) {
      lo = std::min(lo, row[k]);
      hi = std::max(hi, row[k]);
    }
    lowest = lo;
    highest = hi;
  }
}

// The merge into the held relief; the range in its header becomes that of
// every cell.
template <typename TRowOf>
void MergeRows(TMemoryRelief& m, TRowOf rowOf, int gridRows, int gridColumns, TReliefCombineMode mode,
               TSafetyCopyRange* copyRange) {
  int16_t lowest = 32767, highest = -32767;
  MergeFileRows(m.header, m.cells.data(), m.count, 0, rowOf, gridRows, gridColumns, mode, lowest, highest, copyRange);
  m.header.lowestCell = lowest;
  m.header.highestCell = highest;
  m.changed = true;
}

// A save given up without a word of its own: the temporary closed and
// removed (the read that ended it has told its failure).
void DropSave(TWholeFileSave& s) {
  if (plat::IsOpen(s.file)) plat::Close(s.file);
  plat::IoResult();
  plat::DeleteFileByName(s.temp);
  plat::IoResult();
}

// One merge through the relief file: each part read, merged and written to
// the temporary, then the header with the new range written again and the
// temporary put in the file's place. The file keeps its length (a short file
// stays short, bytes past the last row are left off). Esc before the first
// part, a failed read or a failed write leave the file as it was.
template <typename TRowOf>
void MergeThroughFile(TRowOf rowOf, int gridRows, int gridColumns, TReliefCombineMode mode, const char* oldReliefTo,
                      TSafetyCopyRange* copyRange) {
  const std::string name = CurrentReliefName;
  TFileRec in;
  TReliefHeader h{};
  size_t present = 0;
  if (!OpenRelief(name, in, h, present)) return;
  const size_t columns = h.cellsPerRow;
  const size_t partCells = std::max<size_t>(1, kPartBytes / 2 / std::max<size_t>(columns, 1)) * columns;
  if (!Grow(gReused.part, partCells)) {
    CloseFileChecked(in);
    if (ErrorCode == 0) ErrorCode = 1;
    return;
  }
  if (h.rows > 0 && CheckEscapeAbort() != 0) {
    CloseFileChecked(in);
    ErrorCode = 1;
    return;
  }
  TWholeFileSave save;
  save.durable = false;  // a work file: written aside and renamed, not forced onto the disk
  if (oldReliefTo != nullptr) save.oldFileTo = oldReliefTo;
  bool ok = BeginWholeFileSave(save, name, kMergeTempName) && PutWholeFileBytes(save, &h, kReliefHeaderBytes);
  int16_t lowest = 32767, highest = -32767;
  for (size_t at = 0; ok && at < present; at += partCells) {
    const size_t want = std::min(partCells, present - at);
    const size_t got = ReadCells(in, gReused.part.data(), want);
    if (ErrorCode != 0) {
      CloseFileChecked(in);
      DropSave(save);
      return;
    }
    MergeFileRows(h, gReused.part.data(), got, int(at / columns), rowOf, gridRows, gridColumns, mode, lowest, highest,
                  copyRange);
    if (got > 0) ok = PutWholeFileBytes(save, gReused.part.data(), uint32_t(got * 2));
    if (got < want) break;  // the file ended early: it keeps what it held
  }
  CloseFileChecked(in);
  if (ok && ErrorCode != 0) {  // the relief could not be closed after reading: left as it was
    DropSave(save);
    return;
  }
  TReliefHeader merged = h;
  merged.lowestCell = lowest;
  merged.highestCell = highest;
  ok = ok && PutWholeFileBytesAt(save, 0, &merged, kReliefHeaderBytes) && FinishWholeFileSave(save, true);
  if (!ok) {
    ShowWholeFileSaveFailure(save);
    ErrorCode = 1011;  // the file is the one before
  }
}

// One merge: into the held relief, or through the relief file. Esc before
// it leaves the relief as it was.
template <typename TRowOf>
void Merge(TRowOf rowOf, int gridRows, int gridColumns, TReliefCombineMode mode, const char* oldReliefTo = nullptr,
           TSafetyCopyRange* copyRange = nullptr) {
  if (gHeld.held && gHeld.name != CurrentReliefName) ReleaseReliefFromMemory();
  if (!gHeld.held) {
    MergeThroughFile(rowOf, gridRows, gridColumns, mode, oldReliefTo, copyRange);
    return;
  }
  if (gHeld.header.rows > 0 && CheckEscapeAbort() != 0) {
    ErrorCode = 1;
    return;
  }
  MergeRows(gHeld, rowOf, gridRows, gridColumns, mode, copyRange);
}

}  // namespace

// --- the entries -----------------------------------------------------------------------------------

void MergeGridIntoCurrentRelief(TReliefGrid& g, TReliefCombineMode mode, const char* oldReliefTo,
                                TSafetyCopyRange* copyRange) {
  const int columns = g.rows16.empty() ? 0 : int(g.rows16[0].size());
  Merge([&g](int r) { return g.rows16[size_t(r)].data(); }, int(g.rows16.size()), columns, mode, oldReliefTo,
        copyRange);
}

bool MergeKeptCopyIntoCurrentRelief(const std::string& name, TReliefCombineMode mode) {
  // One open for the size, the header and the cells: a recompute merges
  // many copies, and every look by name costs as much as a small copy's read.
  // A copy that cannot be opened (none kept) is no error: the caller
  // computes the operation instead.
  TFileRec f;
  if (name.empty()) return false;
  plat::Assign(f, name);
  int64_t size = -1;
  plat::ResetToRead(f, 2, size);
  if (plat::IoResult() != 0 || f.state < plat::kFileInput) return false;
  // The buffer holds the header's 64 cells, then the copy's cells. A copy
  // that fits the buffer an earlier one left (a recompute's copies are
  // alike) is read whole, header and cells, in one read; another has its
  // header read and checked before its cells are read.
  constexpr size_t kHeadCells = kReliefHeaderBytes / 2;
  TReliefHeader h{};
  const bool fits = size > kReliefHeaderBytes && size_t(size / 2) <= gReused.copy.size();
  size_t cellsRead = 0;  // the cells after the header, when read with it
  bool headRead = false;
  if (fits) {
    const size_t got = ReadCells(f, gReused.copy.data(), size_t(size / 2));
    headRead = got >= kHeadCells;
    if (headRead) {
      std::memcpy(&h, gReused.copy.data(), kReliefHeaderBytes);
      cellsRead = got - kHeadCells;
    }
  } else if (size > kReliefHeaderBytes) {
    headRead = ReadBlockLongChecked(f, &h, int32_t(kHeadCells)) == int32_t(kHeadCells);
  }
  if (!headRead) {
    CloseFileChecked(f);
    return false;
  }
  CheckReliefHeaderAndWarn(h);
  if (!ReliefWithinLimits(h)) {
    CloseFileChecked(f);
    ShowMessageNumber(kMsgBeyondLimits);
    return false;
  }
  const size_t columns = h.cellsPerRow, whole = size_t(h.rows) * columns;
  if (!Grow(gReused.copy, kHeadCells + whole)) {
    CloseFileChecked(f);
    return false;
  }
  int16_t* cells = gReused.copy.data() + kHeadCells;
  size_t read = 0;
  if (columns > 0) {
    const size_t available = size_t(RowsInFile(size, h, 2)) * columns;
    if (!fits) cellsRead = ReadCells(f, cells, available);
    read = std::min(cellsRead, available) / columns * columns;  // whole rows only
  }
  CloseFileChecked(f);
  std::fill(cells + read, cells + whole, kNoHeightCell);
  if (ErrorCode != 0) return true;
  Merge([cells, columns](int r) { return cells + size_t(r) * columns; }, h.rows, int(columns), mode);
  return true;
}

bool HoldReliefInMemory() {
  if (gHeld.held) return true;
  const int16_t before = ErrorCode;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const bool usable = before == 0 && h.rows > 0 && h.cellsPerRow > 0 && ReliefWithinLimits(h) && !IsFloatRelief(h);
  if (!usable || !ReadRelief(gHeld)) {
    ErrorCode = before;
    return false;
  }
  gHeld.held = true;
  return true;
}

bool HoldEmptiedReliefInMemory(const TReliefHeader& h) {
  if (gHeld.held) ReleaseReliefFromMemory();
  const size_t whole = size_t(h.rows) * h.cellsPerRow;
  if (h.rows == 0 || h.cellsPerRow == 0 || !ReliefWithinLimits(h) || IsFloatRelief(h) || !Grow(gHeld.cells, whole))
    return false;
  gHeld.name = CurrentReliefName;
  gHeld.header = h;
  std::fill(gHeld.cells.begin(), gHeld.cells.begin() + long(whole), int16_t(0));
  gHeld.count = whole;
  gHeld.held = true;
  gHeld.changed = true;  // the file is written at the end even when no operation merges
  return true;
}

bool ReliefHeldInMemory() { return gHeld.held; }

void ReleaseReliefFromMemory() {
  if (!gHeld.held) return;
  gHeld.held = false;
  if (!gHeld.changed) return;
  const int16_t before = ErrorCode;
  ErrorCode = 0;
  if (WriteRelief(gHeld) && before != 0) ErrorCode = before;
}

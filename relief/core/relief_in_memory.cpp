// The merge into the current relief in memory, and the relief held there
// through a recompute.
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
#include "ui/common_dialogs.h"

namespace {

constexpr const char* kMergeTempName = "RELAR0.$MG";
constexpr int16_t kMsgBeyondLimits = 42;
constexpr size_t kReadCells = size_t(1) << 28;  // cells per read, within a 32-bit byte count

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

TMemoryRelief gHeld;      // the relief of a recompute
TMemoryRelief gPassing;   // a relief read for one merge outside a recompute
std::vector<int16_t> gCopyCells;  // a kept copy's cells, reused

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

// The current relief into m: false (message 42, ErrorCode 1) for one beyond
// the limits or of float cells, false without a message of its own when
// the file cannot be opened or memory is short.
bool ReadRelief(TMemoryRelief& m) {
  m.name = CurrentReliefName;
  m.count = 0;
  m.changed = false;
  TFileRec in;
  AssignFileChecked(in, m.name);
  ResetFileChecked(in, 2, 0);
  if (in.state < plat::kFileInput) return false;
  TReliefHeader& h = m.header;
  h = TReliefHeader{};
  if (ReadBlockLongChecked(in, &h, 64) != 64 || !ReliefWithinLimits(h) || IsFloatRelief(h)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgBeyondLimits);
    if (ErrorCode == 0) ErrorCode = 1;
    return false;
  }
  const int64_t bytes = GetFileByteSize(m.name);
  const size_t whole = size_t(h.rows) * h.cellsPerRow;
  const size_t present = size_t(std::clamp<int64_t>((bytes - kReliefHeaderBytes) / 2, 0, int64_t(whole)));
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

// The rows of a grid: rowOf(r) the cells of grid row r (gridColumns wide).
// The file's row j meets grid row gridRows - 1 - j; the range in the header
// becomes that of every cell of the relief.
template <typename TRowOf>
void MergeRows(TMemoryRelief& m, TRowOf rowOf, int gridRows, int gridColumns, TReliefCombineMode mode) {
  TReliefHeader& h = m.header;
  const size_t columns = h.cellsPerRow;
  const int n = std::min<int>(int(columns), gridColumns);
  int16_t lowest = 32767, highest = -32767;
  for (int j = 0; j < h.rows && columns > 0; ++j) {
    const size_t at = size_t(j) * columns;
    if (at >= m.count) break;
    int16_t* row = m.cells.data() + at;
    const size_t got = std::min(columns, m.count - at);
    const int source = gridRows - 1 - j;
    size_t k = 0;
    if (got == columns && source >= 0) {
      CombineRow16(rowOf(source), row, n, mode, h.highestCell, h.zUnit, lowest, highest);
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
  h.lowestCell = lowest;
  h.highestCell = highest;
  m.changed = true;
}

// One merge: into the held relief, or through a relief read for it and
// written back. Esc before it leaves the relief as it was.
template <typename TRowOf>
void Merge(TRowOf rowOf, int gridRows, int gridColumns, TReliefCombineMode mode) {
  if (gHeld.held && gHeld.name != CurrentReliefName) ReleaseReliefFromMemory();
  TMemoryRelief& m = gHeld.held ? gHeld : gPassing;
  if (!m.held && !ReadRelief(m)) return;
  if (m.header.rows > 0 && CheckEscapeAbort() != 0) {
    ErrorCode = 1;
    return;
  }
  MergeRows(m, rowOf, gridRows, gridColumns, mode);
  if (!m.held) WriteRelief(m);
}

}  // namespace

// --- the entries -----------------------------------------------------------------------------------

void MergeGridIntoCurrentRelief(TReliefGrid& g, TReliefCombineMode mode) {
  const int columns = g.rows16.empty() ? 0 : int(g.rows16[0].size());
  Merge([&g](int r) { return g.rows16[size_t(r)].data(); }, int(g.rows16.size()), columns, mode);
}

bool MergeKeptCopyIntoCurrentRelief(const std::string& name, TReliefCombineMode mode) {
  const int64_t size = GetFileByteSize(name);
  if (size <= 128) return false;
  TReliefHeader h;
  ReadReliefHeader(name, h);
  if (!ReliefWithinLimits(h)) {
    ShowMessageNumber(kMsgBeyondLimits);
    return false;
  }
  const size_t columns = h.cellsPerRow, whole = size_t(h.rows) * columns;
  if (!Grow(gCopyCells, whole)) return false;
  size_t read = 0;
  if (columns > 0) {
    const size_t available = size_t(RowsInFile(size, h, 2)) * columns;
    TFileRec f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 2, 0);
    if (f.state < plat::kFileInput) return false;
    plat::Seek(f, 64);
    read = ReadCells(f, gCopyCells.data(), available) / columns * columns;  // whole rows only
    CloseFileChecked(f);
  }
  std::fill(gCopyCells.begin() + long(read), gCopyCells.begin() + long(whole), kNoHeightCell);
  if (ErrorCode != 0) return true;
  int16_t* cells = gCopyCells.data();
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

// Relief files on disk.
#include "relief/core/relief_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"

// Moves relief headers between disk and memory in two ways: quietly, with failures left in
// QuietFileError, and through data-file slots with checked calls, where the header check may warn.
// The file queries build on the quiet way and GetReliefFileBox on the checked one. Both height
// rescans share MeasureReliefRows and differ in how they fetch a row. Reading rows depends on the
// file position that the header read leaves behind, so the header comes first and a rewrite has to
// seek back.
const bool FloatReliefMode = false;
std::string CurrentReliefName = "RELAR0.TMR";

// --- quiet -----------------------------------------------------------------------------------

void ReadReliefHeaderOfOpenFile(plat::TPasFile& f, TReliefHeader& h) {
  memset(&h, 0, sizeof h);
  uint32_t count = 0;
  BlockReadQuiet(f, &h, 32, count);
  SanitizeReliefHeader(h);
}

bool OpenReliefFileForRows(plat::TPasFile& f, const std::string& name, uint32_t cellBytes, TReliefHeader& h) {
  memset(&h, 0, sizeof h);
  plat::Assign(f, name);
  ResetFileQuiet(f, cellBytes, 0);
  if (f.state < plat::kFileInput) return false;
  uint32_t count = 0;
  // The header is counted in the caller's records: 64 of 2 bytes or 32 of 4. Afterwards the file
  // stands at the first cell of the first row.
  BlockReadQuiet(f, &h, kReliefHeaderBytes / cellBytes, count);
  if (count != kReliefHeaderBytes / cellBytes) {
    // An error already noted by the read is kept; 1011 stands for a plain short count.
    if (QuietFileError == 0) QuietFileError = 1011;
    CloseFileQuiet(f);
    return false;
  }
  SanitizeReliefHeader(h);
  return true;
}

void WriteReliefHeaderOfOpenFile(plat::TPasFile& f, const TReliefHeader& h) {
  // Pending I/O results are fetched before and after the seek and not looked at; success is judged
  // by the 32 records written.
  plat::IoResult();
  plat::Seek(f, 0);
  plat::IoResult();
  uint32_t count = 0;
  BlockWriteQuiet(f, &h, 32, count);
  if (count != 32 && QuietFileError == 0) QuietFileError = 1011;
}

void ReadReliefFileHeader(const std::string& name, TReliefHeader& h) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 4, 0);
  // Runs even when the open failed, since it zeroes and repairs h, and callers count on getting
  // that header.
  ReadReliefHeaderOfOpenFile(f, h);
  CloseFileQuiet(f);
}

void WriteReliefFileHeader(const std::string& name, const TReliefHeader& h) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 4, 2);
  if (f.state < plat::kFileInput) return;
  WriteReliefHeaderOfOpenFile(f, h);
  CloseFileQuiet(f);
}

// --- checked ---------------------------------------------------------------------------------

void ReadReliefHeader(const std::string& name, TReliefHeader& h) {
  memset(&h, 0, sizeof h);
  if (TestFileExists(name) == 0) return;
  int slot = 0;
  OpenDataFileSlot(name, 11, slot, 0);
  if (slot == 0) return;
  // Here the header is 64 records of 2 bytes, against 32 of 4 in the quiet functions.
  ReadBlockChecked(DataFileSlotFile(slot), &h, 64);
  CloseDataFileSlot(slot);
  CheckReliefHeaderAndWarn(h);
}

void WriteReliefHeader(const std::string& name, const TReliefHeader& h) {
  if (TestFileExists(name) == 0) return;
  int slot = 0;
  OpenDataFileSlot(name, 11, slot, 2);
  if (slot == 0) return;
  plat::Seek(DataFileSlotFile(slot), 0);
  WriteBlockChecked(DataFileSlotFile(slot), &h, 64);
  CloseDataFileSlot(slot);
}

void ReadCurrentReliefHeader(TReliefHeader& h) { ReadReliefHeader(CurrentReliefName, h); }

void GetReliefCellSteps(TReliefHeader& record) {
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  // With no current relief both steps arrive as 0, so a caller that divides by them has to test
  // first.
  record.stepX = h.stepX;
  record.stepY = h.stepY;
}

// --- queries ---------------------------------------------------------------------------------

bool IsFloatReliefFile(const std::string& name) {
  // The error word is cleared so that a failure of this query can be told from an older one. The
  // older value comes back unless the query itself failed.
  const int16_t before = QuietFileError;
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  // The size test is needed because a file shorter than 128 bytes still yields a header, filled up
  // with zeros.
  const bool whole = QuietFileError == 0 && GetFileByteSizeQuiet(name) >= kReliefHeaderBytes;
  if (QuietFileError == 0) QuietFileError = before;
  return whole && IsFloatRelief(h);
}

bool IsFloatWorkReliefFile() { return IsFloatReliefFile(kFloatWorkReliefName); }

bool IsReliefFileNonEmpty(const std::string& name) { return GetFileByteSizeQuiet(name) > kReliefHeaderBytes; }

bool FloatWorkReliefHasRows() { return IsReliefFileNonEmpty(kFloatWorkReliefName); }

bool FloatWorkReliefHasCells() {
  if (!FloatWorkReliefHasRows()) return false;
  TReliefHeader h;
  ReadReliefFileHeader(kFloatWorkReliefName, h);
  return h.rows != 0 && h.cellsPerRow != 0;
}

bool ReliefFileMatchesHeader(const std::string& name, const TReliefHeader& h) {
  // The limits come first, so the byte count is worked out just for a header within them. A file
  // longer than needed passes.
  return ReliefWithinLimits(h) && GetFileByteSizeQuiet(name) >= ReliefFileBytes(h);
}

// --- boxes -----------------------------------------------------------------------------------

void GetReliefFileExtent(const std::string& name, TVectorRecord& low, TVectorRecord& high) {
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  ComputeReliefExtentRecords(h, low, high);
}

void GetCurrentReliefBox(TVectorRecord& low, TVectorRecord& high, bool addOriginZ) {
  GetReliefFileBox(CurrentReliefName, low, high, addOriginZ);
}

void GetReliefFileBox(const std::string& name, TVectorRecord& low, TVectorRecord& high, bool addOriginZ) {
  TReliefHeader h;
  // The checked reader may show a warning, unlike the quiet one behind GetReliefFileExtent.
  ReadReliefHeader(name, h);
  ComputeReliefHeaderBox(h, low, high, addOriginZ);
}

// --- height range ----------------------------------------------------------------------------

namespace {

void TrackCells(const int16_t* cells, int n, int16_t& lowest, int16_t& highest) {
  for (int i = 0; i < n; ++i) {
    lowest = std::min(lowest, cells[i]);
    highest = std::max(highest, cells[i]);
  }
}

// The header checked (with its warning) and its cell range made the range
// of its rows, each given by readRow() or null where the rows end; false
// (message 42) for a header beyond the limits.
template <typename TReadRow>
bool MeasureReliefRows(TReliefHeader& h, TReadRow readRow) {
  CheckReliefHeaderAndWarn(h);
  if (!ReliefWithinLimits(h)) {
    ShowMessageNumber(42);
    return false;
  }
  // The range starts crossed so that the first cell sets both ends. If no whole row can be read it
  // stays 32767 to -32768 and is stored like that.
  int16_t lowest = 32767, highest = -32768;
  for (int r = 0; r < h.rows && h.cellsPerRow > 0; ++r) {
    const int16_t* cells = readRow();
    if (cells == nullptr) break;
    TrackCells(cells, h.cellsPerRow, lowest, highest);
  }
  h.lowestCell = lowest;
  h.highestCell = highest;
  return true;
}

}  // namespace

void UpdateReliefFileHeightRange(const std::string& name) {
  std::vector<int16_t> row(kReliefRowBufferCells);
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 2, 2);
  if (f.state < plat::kFileInput) return;
  TReliefHeader h{};
  // Sizes count 2-byte records, so more than 64 means at least one cell after the header.
  if (GetFileSizeChecked(f) > 64) {
    ReadBlockLongChecked(f, &h, 64);
    if (MeasureReliefRows(h, [&]() -> const int16_t* {
          // h is captured by reference: the row length is the one left by the header check, which
          // runs before the first row is read.
          return ReadBlockLongChecked(f, row.data(), h.cellsPerRow) == h.cellsPerRow ? row.data() : nullptr;
        })) {
      // The scan left the position among the rows. The rewrite also stores whatever the header
      // check changed.
      plat::Seek(f, 0);
      WriteBlockLongChecked(f, &h, 64);
    }
  }
  CloseFileChecked(f);
}

void UpdateReliefHeightRangeViaSlot(const std::string& name) {
  int slot = 0;
  OpenDataFileSlot(name, 11, slot, 2);
  if (slot == 0) return;
  TRecordBuffer buffer;
  buffer.bytes.resize(size_t(kReliefRowBufferCells) * 2);
  if (GetFileSizeChecked(DataFileSlotFile(slot)) > 64) {
    TReliefHeader h{};
    ReadBlockChecked(DataFileSlotFile(slot), &h, 64);
    if (MeasureReliefRows(h, [&]() -> const int16_t* {
          int32_t got = 0;
          ReadDataFileSlot(slot, buffer, h.cellsPerRow, got);
          return got == h.cellsPerRow ? reinterpret_cast<const int16_t*>(buffer.bytes.data()) : nullptr;
        })) {
      SeekDataFileSlot(slot, 0);
      WriteBlockChecked(DataFileSlotFile(slot), &h, 64);
    }
  }
  CloseDataFileSlot(slot);
}

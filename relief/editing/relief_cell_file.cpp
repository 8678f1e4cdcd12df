// Single cells and rows of a 16-bit relief file in place.
#include "relief/editing/relief_cell_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Gives random access to cells and rows by treating the file as 2-byte records, so one record is
// one cell and positions are plain counts. A successful Open has to come first: it fills the
// header and the record count, and the reads and writes check both before they seek. An access
// that fails its check returns false or 0 without touching the file. The block writer at the end
// is separate: it gathers bytes for sequential output and remembers its first failure.
bool TReliefCellFile::Open(const std::string& name, bool forWriting) {
  Close();
  // The file mode is global, so it is put back before the result is examined; the failure return
  // then leaves it restored too.
  const uint8_t modeBefore = plat::gFileMode;
  plat::gFileMode = forWriting ? 2 : 0;
  plat::Assign(file, name);
  plat::Reset(file, 2);
  plat::gFileMode = modeBefore;
  if (plat::IoResult() != 0 || !plat::IsOpen(file)) return false;
  // Set before the header is examined, because Close closes the file only when this flag is set
  // and the refusals below depend on that.
  open = true;
  writable = forWriting;
  records = plat::FileSize(file);
  uint8_t raw[kReliefHeaderBytes] = {};
  uint32_t done = 0;
  plat::BlockRead(file, raw, uint32_t(kReliefHeaderRecords), &done);
  (void)plat::IoResult();
  if (done != kReliefHeaderRecords) {
    Close();
    return false;
  }
  std::memcpy(&h, raw, sizeof h);
  CheckReliefHeaderAndWarn(h);
  // Judges the header after its repair. Refusing zero cells per row also protects the divisions in
  // ReadRows.
  if (IsFloatRelief(h) || h.rows == 0 || h.cellsPerRow == 0 || !ReliefWithinLimits(h)) {
    Close();
    return false;
  }
  return true;
}

void TReliefCellFile::Close() {
  if (open) {
    plat::Close(file);
    (void)plat::IoResult();
  }
  open = false;
  writable = false;
}

bool TReliefCellFile::Holds(int32_t column, int32_t row) const {
  if (!open || column < 0 || row < 0 || column >= h.cellsPerRow || row >= h.rows) return false;
  // With 100 cells per row, column 5 of row 2 is record 64 + 200 + 5 = 269, so the file needs at
  // least 270 records.
  return kReliefHeaderRecords + int64_t(row) * h.cellsPerRow + column < records;
}

bool TReliefCellFile::ReadCell(int32_t column, int32_t row, int16_t& value) {
  if (!Holds(column, row)) return false;
  plat::Seek(file, kReliefHeaderRecords + int64_t(row) * h.cellsPerRow + column);
  uint32_t done = 0;
  int16_t v = 0;
  plat::BlockRead(file, &v, 1, &done);
  // The caller's value stays unchanged when the read fails.
  if (plat::IoResult() != 0 || done != 1) return false;
  value = v;
  return true;
}

bool TReliefCellFile::WriteCell(int32_t column, int32_t row, int16_t value) {
  if (!writable || !Holds(column, row)) return false;
  plat::Seek(file, kReliefHeaderRecords + int64_t(row) * h.cellsPerRow + column);
  uint32_t done = 0;
  plat::BlockWrite(file, &value, 1, &done);
  return plat::IoResult() == 0 && done == 1;
}

bool TReliefCellFile::ReadRow(int32_t row, int16_t* cells) {
  assert(cells != nullptr);
  // A row's cells are consecutive, so if its last cell is in the file the whole row is.
  if (!Holds(h.cellsPerRow - 1, row)) return false;
  plat::Seek(file, kReliefHeaderRecords + int64_t(row) * h.cellsPerRow);
  uint32_t done = 0;
  plat::BlockRead(file, cells, h.cellsPerRow, &done);
  return plat::IoResult() == 0 && done == h.cellsPerRow;
}

bool TReliefCellFile::WriteRow(int32_t row, const int16_t* cells) {
  assert(cells != nullptr);
  if (!writable || !Holds(h.cellsPerRow - 1, row)) return false;
  plat::Seek(file, kReliefHeaderRecords + int64_t(row) * h.cellsPerRow);
  uint32_t done = 0;
  plat::BlockWrite(file, cells, h.cellsPerRow, &done);
  return plat::IoResult() == 0 && done == h.cellsPerRow;
}

int32_t TReliefCellFile::ReadRows(int32_t first, int32_t n, int16_t* cells) {
  assert(cells != nullptr);
  if (!open || first < 0 || n <= 0 || first >= h.rows) return 0;
  const int64_t start = kReliefHeaderRecords + int64_t(first) * h.cellsPerRow;
  // The division drops a partly stored last row: 250 cells after the start at 100 per row give 2.
  // A start beyond the end gives 0.
  const int64_t inFile = std::max<int64_t>(0, (records - start) / h.cellsPerRow);
  const int32_t k = int32_t(std::min<int64_t>({int64_t(n), int64_t(h.rows) - first, inFile}));
  if (k <= 0) return 0;
  plat::Seek(file, start);
  uint32_t done = 0;
  plat::BlockRead(file, cells, uint32_t(k) * h.cellsPerRow, &done);
  if (plat::IoResult() != 0) return 0;
  return int32_t(done / h.cellsPerRow);
}

bool TReliefCellFile::WriteRows(int32_t first, int32_t n, const int16_t* cells) {
  assert(cells != nullptr);
  // Comparing n with h.rows - first avoids overflow, and it runs before first + n - 1 is formed.
  if (!writable || first < 0 || n <= 0 || n > h.rows - first || !Holds(h.cellsPerRow - 1, first + n - 1)) return false;
  const int64_t count = int64_t(n) * h.cellsPerRow;
  if (count > int64_t(UINT32_MAX)) return false;
  plat::Seek(file, kReliefHeaderRecords + int64_t(first) * h.cellsPerRow);
  uint32_t done = 0;
  plat::BlockWrite(file, cells, uint32_t(count), &done);
  return plat::IoResult() == 0 && done == uint32_t(count);
}

// Rows of 1000 cells give 131072 / 1000 = 131; rows longer than 131072 cells still give 1.
int32_t CellFileBandRows(int32_t n) { return n > 0 ? std::max<int32_t>(1, (int32_t(1) << 17) / n) : 1; }

bool TReliefCellFile::WriteHeader() {
  if (!writable || !open) return false;
  plat::Seek(file, 0);
  uint32_t done = 0;
  plat::BlockWrite(file, &h, uint32_t(kReliefHeaderRecords), &done);
  return plat::IoResult() == 0 && done == kReliefHeaderRecords;
}

// --- block writer -------------------------------------------------------------------------------

namespace {
constexpr size_t kCellFileWriteBlock = size_t(1) << 16;
}  // namespace

TBlockFileWriter::TBlockFileWriter(plat::TPasFile& f) : f_(f) { block_.reserve(kCellFileWriteBlock); }

void TBlockFileWriter::Put(const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  if (n >= kCellFileWriteBlock) {
    // Gathered bytes go out first, so the file keeps the order of the Put calls.
    Flush();
    if (ok_) {
      uint32_t done = 0;
      plat::BlockWrite(f_, p, uint32_t(n), &done);
      ok_ = plat::IoResult() == 0 && done == n;
    }
    return;
  }
  block_.insert(block_.end(), p, p + n);
  if (block_.size() >= kCellFileWriteBlock) Flush();
}

bool TBlockFileWriter::Flush() {
  if (!block_.empty() && ok_) {
    uint32_t done = 0;
    plat::BlockWrite(f_, block_.data(), uint32_t(block_.size()), &done);
    ok_ = plat::IoResult() == 0 && done == block_.size();
  }
  // Emptied after a failure too, so later pieces are dropped instead of piling up, while ok_ stays
  // false.
  block_.clear();
  return ok_;
}

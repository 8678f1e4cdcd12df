// A 16-bit relief file streamed a band of rows at a time.
#include "relief/core/relief_row_stream.h"

#include <algorithm>
#include <cstring>

#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"

TRowStream16::~TRowStream16() {
  if (outOpen) CloseFileQuiet(out);
  if (inOpen) CloseFileQuiet(in);
}

bool TRowStream16::Open(const std::string& source, int16_t missingError) {
  if (!FileExistsPlain(source)) {
    QuietFileError = missingError;
    return false;
  }
  const int64_t size = GetFileByteSizeQuiet(source);
  // A file of just a header, or less, is refused here with no error word set, so a caller sees
  // only false.
  if (size <= kReliefHeaderBytes) return false;
  ReadReliefFileHeader(source, h);
  // Rows of no cells hold no cell, however long the file.
  if (IsFloatRelief(h) || h.cellsPerRow == 0) return false;
  if (!ReliefWithinLimits(h)) {
    QuietFileError = 1;
    return false;
  }
  memset(h.rowTable, 0, sizeof h.rowTable);
  const int64_t rowBytes = int64_t(h.cellsPerRow) * 2;
  // Counts whole rows only: 872 bytes after the header at 200 bytes a row give 4, and the cut
  // fifth row is later read as no height.
  rowsInFile = rowBytes == 0 ? 0 : std::min<int64_t>(h.rows, (size - kReliefHeaderBytes) / rowBytes);
  plat::Assign(in, source);
  // Records of 2 bytes make every later seek and count run in cells, which is why header sizes are
  // halved below.
  ResetFileQuiet(in, 2, 0);
  inOpen = in.state >= plat::kFileInput;
  return inOpen;
}

// rows must have room for n x cellsPerRow cells, since the part the file cannot supply is filled
// too.
void TRowStream16::ReadRows(int first, int n, int16_t* rows) {
  const size_t cells = size_t(std::max(n, 0)) * h.cellsPerRow;
  uint32_t count = 0;
  if (first < rowsInFile && n > 0) {
    plat::Seek(in, kReliefHeaderBytes / 2 + int64_t(first) * h.cellsPerRow);
    plat::IoResult();
    const int64_t available = std::min<int64_t>(n, rowsInFile - first) * h.cellsPerRow;
    BlockReadQuiet(in, rows, uint32_t(available), count);
  }
  // count is still 0 when the band starts past the last whole row, so the whole band becomes no
  // height.
  std::fill(rows + std::min<size_t>(count, cells), rows + cells, kNoHeightCell);
}

bool TRowStream16::Create(const std::string& destination) {
  plat::Assign(out, destination);
  RewriteFileQuiet(out, 2);
  outOpen = out.state >= plat::kFileInput;
  uint32_t count = 0;
  // Holds the header's place so that cells follow it; Finish overwrites it once the range is
  // known.
  if (outOpen) BlockWriteQuiet(out, &h, kReliefHeaderBytes / 2, count);
  return outOpen;
}

void TRowStream16::WriteCells(const int16_t* cells, size_t n) {
  if (n == 0) return;
  // A plain loop the compiler turns into vector minima and maxima.
  int16_t low = lowest, high = highest;
  for (size_t i = 0; i < n; ++i) {
    low = std::min(low, cells[i]);
    high = std::max(high, cells[i]);
  }
  lowest = low;
  highest = high;
  uint32_t count = 0;
  BlockWriteQuiet(out, cells, uint32_t(n), count);
  // An earlier error word is kept, so the first failure is the one reported.
  if (count != n && QuietFileError == 0) QuietFileError = 1011;
}

// Call after the last WriteCells: it leaves the file position just behind the header, where more
// cells would overwrite the first rows.
void TRowStream16::Finish(TReliefHeader written, bool withRange) {
  if (withRange) {
    SetReliefCellRange(written, lowest, highest);
  }
  plat::Seek(out, 0);
  plat::IoResult();
  uint32_t count = 0;
  BlockWriteQuiet(out, &written, kReliefHeaderBytes / 2, count);
}

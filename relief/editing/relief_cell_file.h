// Single cells and rows of a 16-bit relief file, read and written in place
// for the commands that point at the relief. The file is opened with
// records of 2 bytes: records 0..63 hold the header, the cell of column c
// and row r (row 0 the top row) is record 64 + r x cells per row + c.
//
// Every access checks the cell against the header's counts and the
// record against the file's length, so a short or hostile file gives a
// failed read (false) and never a read or write outside the file's cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "platform/files.h"

constexpr int64_t kReliefHeaderRecords = kReliefHeaderBytes / 2;

struct TReliefCellFile {
  plat::TPasFile file{};
  TReliefHeader h{};        // repaired by CheckReliefHeaderAndWarn
  int64_t records = 0;      // records of 2 bytes in the file
  bool open = false;
  bool writable = false;
  TReliefCellFile() = default;
  TReliefCellFile(const TReliefCellFile&) = delete;
  TReliefCellFile& operator=(const TReliefCellFile&) = delete;
  ~TReliefCellFile() { Close(); }

  // False (nothing open) when the file is missing, its header is short,
  // it is a float relief, holds no cell or lies beyond the relief limits.
  bool Open(const std::string& name, bool forWriting);
  void Close();
  bool Holds(int32_t column, int32_t row) const;
  // The file holds every row its header states (the whole-relief passes
  // refuse a relief that does not: a lying header would have them write
  // rows the file never had).
  bool Complete() const {
    return open && records >= kReliefHeaderRecords + int64_t(h.rows) * h.cellsPerRow;
  }
  bool ReadCell(int32_t column, int32_t row, int16_t& value);
  bool WriteCell(int32_t column, int32_t row, int16_t value);
  // A whole row of h.cellsPerRow cells.
  bool ReadRow(int32_t row, int16_t* cells);
  bool WriteRow(int32_t row, const int16_t* cells);
  // Rows first .. first + n - 1 in one read; the count of whole rows read
  // (rows the file lacks, whole or in part, are not read).
  int32_t ReadRows(int32_t first, int32_t n, int16_t* cells);
  // Rows first .. first + n - 1 in one write; false, nothing written, when
  // the file does not hold them all.
  bool WriteRows(int32_t first, int32_t n, const int16_t* cells);
  // The header back into records 0..63.
  bool WriteHeader();
};

// Rows of n cells in a band of about 256 kB (at least one).
int32_t CellFileBandRows(int32_t n);

// Bytes to a file opened by the caller, gathered into blocks of 64 kB
// (larger pieces go out at once).
class TBlockFileWriter {
 public:
  explicit TBlockFileWriter(plat::TPasFile& f);
  void Put(const void* bytes, size_t n);
  // Writes what is gathered; false once any write fell short.
  bool Flush();

 private:
  plat::TPasFile& f_;
  std::vector<uint8_t> block_;
  bool ok_ = true;
};

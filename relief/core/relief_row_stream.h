// A 16-bit relief file streamed from a source to a destination a band of
// rows at a time, for the whole-relief transforms and filters of 16-bit
// reliefs: they hold a band (the turn: the source) rather than the whole
// relief twice in rows of their own. What a stream writes is exactly what
// the grid road writes (LoadReliefFile, the change, RecomputeReliefRange or
// not, SaveReliefFile): the repaired header with its row table cleared,
// rows the file lacks without height, and on request the cell range over
// every cell written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/relief_header.h"
#include "platform/files.h"

// Cells moved by one read or write (256 kB): few system calls, small
// buffers.
constexpr int kBandCells = 131072;
// Rows of n cells in a band (at least one).
inline int BandRows(int n) { return n > 0 ? std::max(1, kBandCells / n) : 1; }

struct TRowStream16 {
  plat::TPasFile in{}, out{};
  TReliefHeader h{};  // the source's, repaired
  int64_t rowsInFile = 0;
  int16_t lowest = 32767, highest = -32768;  // of the cells written
  bool inOpen = false, outOpen = false;
  TRowStream16() = default;
  TRowStream16(const TRowStream16&) = delete;
  TRowStream16& operator=(const TRowStream16&) = delete;
  ~TRowStream16();
  // False, with the grid loader's error word, when the source is missing
  // (missingError), holds no cell, is a float relief or lies beyond the limits.
  bool Open(const std::string& source, int16_t missingError = 1001);
  // File rows first .. first + n - 1, one after the other.
  void ReadRows(int first, int n, int16_t* rows);
  // Writes the source's header; false when the destination cannot be made.
  bool Create(const std::string& destination);
  // n cells (whole rows) in one write; the range follows them.
  void WriteCells(const int16_t* cells, size_t n);
  // Writes the header again: the given one, with the range of the cells
  // written when withRange is set.
  void Finish(TReliefHeader written, bool withRange = true);
};

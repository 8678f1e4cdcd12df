// The relief and the records of the fuzz inputs that work on a 16-bit
// relief grid: its header from the bytes after the settings byte and, where
// rows x columns stay within a bound, its cells as far as the input reaches
// (the rest without height); a record is kept where its coordinates are
// finite and within a reach.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

namespace fuzzinput {

// The grid of data + 1 (the caller has checked that its header is there);
// the offset of the bytes after its cells.
inline size_t ReadFuzzReliefGrid(const uint8_t* data, size_t size, size_t maxCells, TReliefGrid& g) {
  std::memcpy(&g.header, data + 1, sizeof g.header);
  size_t at = 1 + sizeof g.header;
  const size_t rows = g.header.rows, cols = g.header.cellsPerRow;
  if (rows * cols <= maxCells) {
    g.rows16.assign(rows, std::vector<int16_t>(cols, kNoHeightCell));
    for (size_t r = 0; r < rows; ++r)
      for (size_t c = 0; c < cols && at + 2 <= size; ++c, at += 2) std::memcpy(&g.rows16[r][c], data + at, 2);
  }
  return at;
}

inline bool FuzzRecordWithin(const TVectorRecord& r, float reach) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::fabs(r.x) <= reach &&
         std::fabs(r.y) <= reach && std::fabs(r.z) <= reach;
}

}  // namespace fuzzinput

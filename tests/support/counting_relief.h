// A small relief file of the sessions: rows x cellsPerRow cells of 10 mm,
// a step of 0.01 mm, the cells numbered 0, 1, 2, ... row by row.
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

namespace torvtest {

inline std::string CountingRelief(uint16_t rows, uint16_t cellsPerRow, int16_t highestCell,
                                  const std::string& comment) {
  TReliefHeader h;
  BuildReliefHeader(h, rows, cellsPerRow, 0, highestCell, 10.0f, 10.0f, 0.01f, 0, 0, 0, comment);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int16_t cell = 0; cell < int16_t(rows * cellsPerRow); ++cell)
    bytes.append(reinterpret_cast<const char*>(&cell), 2);
  return bytes;
}

}  // namespace torvtest

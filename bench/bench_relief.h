// The source relief of the relief benches: side x side cells of 0.1 mm, a
// slope with a ripple and every 97th cell empty, heights -10000 .. 10000
// units of 0.001 mm, written to name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/relief_header.h"

namespace benchsupport {

inline void WriteSourceRelief(const char* name, int side) {
  std::vector<int16_t> cells(size_t(side) * side);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = int16_t(i % 97 == 0 ? -32767 : int((i / side) * 7 + (i % side) * 3 + i * 31 % 41) % 20000 - 10000);
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(side), uint16_t(side), -10000, 10000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(cells.data(), 2, cells.size(), f);
  std::fclose(f);
}

}  // namespace benchsupport

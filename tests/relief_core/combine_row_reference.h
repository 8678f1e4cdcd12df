// The row merge of the work buffer as a plain cell-by-cell model of every
// mode, and the comparison of CombineRow16 through each loop width with it.
// Compiled like the library: the tests run it over millions of cells.
#pragma once

#include <cstdint>
#include <string>

namespace combinerowref {

// One cell as the merge has always computed it; source may be set to 0 (mode 20).
int16_t ModelCell(int mode, int16_t& source, int16_t target, int16_t highest, float zUnit);

// Merges n cells with CombineRow16 through each loop width (512, 256 and
// 128 bits, cell by cell) and with the model. The rows start offset cells
// into buffers 64 cells longer than they are, and the cells around them
// must stay as they were. Returns "" when every width gives the model's
// cells, buffer and range, otherwise one line per width that differs (the
// first differing cell, or the range).
std::string CombineRowDifferences(const int16_t* source, const int16_t* target, int n, int mode, int16_t highest,
                                  float zUnit, int offset);

}  // namespace combinerowref

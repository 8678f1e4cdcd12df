// The joining of line pieces as a chain of record vectors per piece and a
// hashed end grid: slow on large drawings, but plain to read. The tests
// hold the program's joiner to its output, record for record.
#pragma once

#include <vector>

#include "model/vector_records.h"

namespace joiningref {

void JoinContourPiecesByPieceVectors(const std::vector<TVectorRecord>& input, double tolerance,
                                      std::vector<TVectorRecord>& output);

}  // namespace joiningref

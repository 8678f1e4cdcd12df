// The relief operation list.
//
// The operation list file (OperationListFile, relief/core/relief_layer.h)
// is a vector file of 13-byte records. An operation is one object of it:
//   type 11   start, z = -(1000 + n) codes the object number n, 1..31999
//   type 10   its points (x, y); z <= -10000 is a pen-up move, the start of
//             a further contour joined into the operation's one chain
//   type 12   3D points, kept
//   type 11   with the same z as the start: the object goes on (contours
//             that were not joined)
// The object ends at the next type-11 record with another z or with
// z >= -1000, or at the end of the file. Contour starts with z >= -1000
// (0 and the marks -1, -2, -4) begin plain contours, which are no
// operations and are passed over, as are records of other types between
// the objects. The list order is the file order: the first object is
// operation 1 and is applied first. Its parameters are one property line of
// the object number (operation_params.h); what an operation produced by
// itself is its relief copy "RO<n>.TMR" (BuildObjectReliefName).
//
// A new operation's contours are joined into one chain before it is stored
// (RecodeContourStarts mode 1), so that writing its line gives it exactly
// one object number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

struct TReliefOperation {
  int32_t number = 0;    // object number
  int32_t position = 0;  // record index of its start record (0-based)
  int32_t end = 0;       // index of the record after its last one
};

// The object number of an operation start record: a type-11 record whose z
// codes one; else -1.
int32_t OperationNumberOfRecord(const TVectorRecord& record);
// The operations of a list file in list order; false when the file could
// not be read (operations then empty). A missing file holds none.
bool ListReliefOperations(const std::string& listFile, std::vector<TReliefOperation>& operations);

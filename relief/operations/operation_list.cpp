// The relief operation list.
#include "relief/operations/operation_list.h"

#include <cassert>

#include "model/property_store.h"
#include "model/vector_store.h"

int32_t OperationNumberOfRecord(const TVectorRecord& record) {
  if (record.type != kRecContourStart) return -1;
  return DecodeObjectNumberFromZ(record.z);
}

bool ListReliefOperations(const std::string& listFile, std::vector<TReliefOperation>& operations) {
  operations.clear();
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(listFile, -1, records)) return false;
  assert(records.size() <= size_t(INT32_MAX));
  const int32_t count = int32_t(records.size());
  bool open = false;  // an operation is open and operations.back() is it
  float openZ = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[size_t(i)];
    if (r.type != kRecContourStart) continue;
    if (open && r.z == openZ) continue;  // the same object goes on
    if (open) operations.back().end = i;
    const int32_t n = OperationNumberOfRecord(r);
    open = n > 0;
    if (open) {
      openZ = r.z;
      operations.push_back(TReliefOperation{n, i, count});
    }
  }
  return true;
}

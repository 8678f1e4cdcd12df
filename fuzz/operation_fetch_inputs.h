// One input of the recompute's fetch, shared by the libFuzzer target and
// the corpus replay test: the bytes are the operation list file, fetched
// operation by operation into the vector store. What must hold: the
// position only moves forward and stays within the file's whole records;
// every fetch that finds an operation moves it and fills the store with its
// start (whose number it gives) followed by line points, 3D points, the
// curve records of drawings, arc centres and further starts of the same
// number only; an empty fetch leaves the store
// empty; the fetched operations are as many as CountOperationStarts counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/relief_layer.h"
#include "relief/operations/operation_dispatch.h"
#include "model/curve_records.h"

namespace fuzzinput {

struct TOperationFetchRun {
  int32_t operations = 0;  // fetched
  bool sound = true;
};

inline bool StoreHoldsOperation(const std::vector<TVectorRecord>& store, int32_t n) {
  if (store.empty() || store[0].type != kRecContourStart || DecodeObjectNumberFromZ(store[0].z) != n) return false;
  for (const TVectorRecord& r : store) {
    if (r.type == kRecContourStart && r.z != store[0].z) return false;
    if (r.type != kRecContourStart && r.type != kRecLinePoint && r.type != kRec3DPoint &&
        !IsDrawingCurveType(r.type) && r.type != kRecArcCentre)
      return false;
  }
  return true;
}

inline TOperationFetchRun FetchOperationList(const uint8_t* data, size_t size) {
  TOperationFetchRun run;
  const std::string keptList = OperationListFile;
  OperationListFile = "FETCH.TMP";
  WriteInput(OperationListFile, data, size);
  const int32_t records = int32_t(size / sizeof(TVectorRecord));
  const int32_t counted = CountOperationStarts();
  int32_t position = 0, n = 0;
  do {
    const int32_t before = position;
    FetchNextOperationObject(position, n);
    if (position < before || position > records) run.sound = false;
    const std::vector<TVectorRecord> store = ReadAllVectorRecords(kVectorStoreName);
    if (n > 0) {
      ++run.operations;
      if (position == before || !StoreHoldsOperation(store, n)) run.sound = false;
    } else if (!store.empty()) {
      run.sound = false;
    }
  } while (n > 0 && run.sound && run.operations <= records);
  if (run.operations != counted) run.sound = false;
  OperationListFile = keptList;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

// One input of the relief operation list services and the list window,
// shared by the libFuzzer target and the corpus replay test. The first two
// bytes (little-endian) give the length of the operation list file that
// follows; the rest of the input is the property store "EIGENSCH.TMP". The
// list window is fetched and drawn around several indexes (before the first
// operation, the first, the middle, the last, past the end), every entry is
// described from its property line, and the middle operation is copied,
// deleted, inserted again, swapped, and the list reversed.
// What must hold: an entry is empty or an operation start, the middle one
// the record at the position given, whose ordinal is its index; a text of
// at most 50 characters; the store holds exactly the records of the object;
// a delete takes out exactly them; insert, swap and reverse keep every
// record (the same records, none lost or made up); nothing reads past a
// record or a line (the sanitizers see to that).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/relief_layer.h"
#include "relief/operations/operation_descriptions.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_list_window.h"

namespace fuzzinput {

struct TOperationListRun {
  bool reached = false;  // an entry of the window was described as a relief operation
  bool sound = true;
};

inline std::string RecordBytes(const TVectorRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The records as a sorted list of their bytes: equal when the same records
// stand in both files in any order.
inline std::vector<std::string> RecordSet(const std::vector<TVectorRecord>& records) {
  std::vector<std::string> set;
  set.reserve(records.size());
  for (const TVectorRecord& r : records) set.push_back(RecordBytes(r));
  std::sort(set.begin(), set.end());
  return set;
}

inline std::vector<TVectorRecord> ListRecords() { return ReadAllVectorRecords(OperationListFile); }

inline void CheckWindowAround(int32_t index, const std::vector<TVectorRecord>& records, int32_t total,
                              TOperationListRun& run) {
  TListWindowEntries entries{};
  int32_t position = -1;
  FetchListWindowEntries(index, entries, position);
  const int32_t count = int32_t(records.size());
  if (index >= 0 && index < total) {
    if (position < 0 || position >= count) {
      run.sound = false;
      return;
    }
    if (RecordBytes(entries[kListWindowHalf]) != RecordBytes(records[size_t(position)])) run.sound = false;
    if (GetOperationOrdinal(position) != index) run.sound = false;
  } else if (position != count) {
    run.sound = false;
  }
  for (const TVectorRecord& e : entries) {
    if (e.type == 0) continue;
    if (OperationNumberOfRecord(e) <= 0) run.sound = false;
    TOperationDescription d;
    DescribeReliefOperation(e.z, d);
    if (d.text.size() > size_t(kOperationTextMax)) run.sound = false;
    if (!d.kindPicture.empty()) run.reached = true;
  }
  DrawListWindow(entries, index);
}

inline void CheckServicesOn(int32_t k, const std::vector<TVectorRecord>& records, TOperationListRun& run) {
  const int32_t p = OperationPosition(k);
  if (p < 0 || size_t(p) >= records.size() || !CopyListObjectToStore(p)) {
    run.sound = false;
    return;
  }
  const std::vector<TVectorRecord> object = ReadAllVectorRecords(kVectorStoreName);
  if (object.empty() || size_t(p) + object.size() > records.size() ||
      std::memcmp(object.data(), records.data() + p, object.size() * sizeof(TVectorRecord)) != 0)
    run.sound = false;
  if (!DeleteListObject(p)) run.sound = false;
  std::vector<TVectorRecord> rest = records;
  rest.erase(rest.begin() + p, rest.begin() + p + std::ptrdiff_t(std::min(object.size(), records.size() - p)));
  const std::vector<TVectorRecord> left = ListRecords();
  if (left.size() != rest.size() ||
      (!rest.empty() && std::memcmp(left.data(), rest.data(), rest.size() * sizeof(TVectorRecord)) != 0))
    run.sound = false;
  if (!InsertStoreIntoListAt(k + 1)) run.sound = false;
  const std::vector<std::string> all = RecordSet(records);
  if (RecordSet(ListRecords()) != all) run.sound = false;
  const int32_t total = CountListOperations();
  if (total >= 2) {
    SwapAdjacentListObjects(std::min(k, total - 2), 1);
    if (RecordSet(ListRecords()) != all) run.sound = false;
  }
  if (!ReverseObjectOrder(OperationListFile) || RecordSet(ListRecords()) != all) run.sound = false;
}

inline TOperationListRun ReadOperationListInput(const uint8_t* data, size_t size) {
  TOperationListRun run;
  if (size < 2) return run;
  const size_t listBytes = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
  OperationListFile = "OPLIST.TMP";
  WriteInput(OperationListFile, data + 2, listBytes);
  WriteInput(kPropertyStoreName, data + 2 + listBytes, size - 2 - listBytes);
  const std::vector<TVectorRecord> records = ListRecords();
  const int32_t total = CountListOperations();
  for (const int32_t index : {-1, 0, total / 2, total - 1, total, total + kListWindowHalf + 1})
    CheckWindowAround(index, records, total, run);
  if (!records.empty()) {
    const TVectorRecord& probe = records[records.size() / 2];
    const int32_t nearest = FindNearestListObject(OperationListFile, probe.x, probe.y);
    // kNoListObject when no segment is near (one record, or a point that is no number).
    if (nearest != kNoListObject && (nearest < 0 || size_t(nearest) >= records.size())) run.sound = false;
  }
  if (total > 0) CheckServicesOn(total / 2, records, run);
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

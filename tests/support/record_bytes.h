// Vector records built field by field on a zeroed record, and their bytes as
// the drawing files hold them, for the tests that write and read those files.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/vector_records.h"

namespace torvtest {

inline TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) {
  TVectorRecord r;
  ZeroVectorRecord(r);
  r.type = type;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

inline std::string Records(std::initializer_list<TVectorRecord> records) {
  std::string bytes;
  for (const TVectorRecord& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  return bytes;
}

inline std::string RecordFileBytes(const std::vector<TVectorRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TVectorRecord));
}

// The records the bytes of a vector file hold (a cut record at the end left out).
inline std::vector<TVectorRecord> RecordsOfFileBytes(const std::string& bytes) {
  std::vector<TVectorRecord> records(bytes.size() / sizeof(TVectorRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TVectorRecord));
  return records;
}

}  // namespace torvtest

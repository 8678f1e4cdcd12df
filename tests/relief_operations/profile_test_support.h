// Shared pieces of the profile tests: curve files written record by record
// (9-byte point or 13-byte vector records) and read back with numpy
// (read_curve.py), in the work folder of the relief tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"

namespace profiletest {

struct TRec {
  int type;
  float x, y, z;
};

// The records as the bytes of a file of the record size (9 or 13).
inline std::string CurveBytes(const std::vector<TRec>& recs, int recordSize) {
  std::string bytes;
  for (const TRec& r : recs) {
    const uint8_t t = uint8_t(r.type);
    bytes.append(reinterpret_cast<const char*>(&t), 1);
    bytes.append(reinterpret_cast<const char*>(&r.x), 4);
    bytes.append(reinterpret_cast<const char*>(&r.y), 4);
    if (recordSize == 13) bytes.append(reinterpret_cast<const char*>(&r.z), 4);
  }
  return bytes;
}

// The records of a file as numpy reads them; a failure of the reader fails
// the test and gives no records.
inline std::vector<TRec> ReadCurveWithNumpy(const std::filesystem::path& file, int recordSize) {
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "read_curve.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {file.string(), std::to_string(recordSize)});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<TRec> recs;
  if (run.exitCode != 0) return recs;
  for (const std::string& line : run.Lines()) {
    std::istringstream in(line);
    TRec r{0, 0, 0, 0};
    in >> r.type >> r.x >> r.y;
    if (recordSize == 13) in >> r.z;
    recs.push_back(r);
  }
  return recs;
}

}  // namespace profiletest

// The records of a vector file as numpy reads them (read_records.py): type,
// x, y and z of each 13-byte record, so a test checks what the file holds
// without the program's own reader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/contour_checker.h"

namespace projectiontest {

struct TRec {
  int type;
  float x, y, z;
};

inline bool operator==(const TRec& a, const TRec& b) {
  return a.type == b.type && a.x == b.x && a.y == b.y && a.z == b.z;
}
inline std::ostream& operator<<(std::ostream& o, const TRec& r) {
  return o << "{" << r.type << " " << r.x << " " << r.y << " " << r.z << "}";
}

inline std::vector<TRec> ReadRecordsWithNumpy(const std::filesystem::path& file) {
  const std::string script =
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "projection" / "read_records.py").string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::vector<TRec> out;
  std::istringstream in(run.out);
  std::string word;
  while (in >> word && word != "bytes") {
    TRec r{std::stoi(word), 0, 0, 0};
    in >> r.x >> r.y >> r.z;
    out.push_back(r);
  }
  return out;
}

}  // namespace projectiontest

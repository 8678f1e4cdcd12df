// The job of the output writer benches: one tool, then contours of 100
// records (a start and 99 line points) on a 0.125 mm grid.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "model/vector_records.h"

namespace benchsupport {

// The tool's records that open the job.
inline const std::vector<TVectorRecord> kBenchJobTool = {
    {150, 3, 1.5f, 0}, {151, 0, 0, 0},    {152, 0, 0, 0},    {153, 0, 0, 0},
    {154, 0, 0, 0},    {155, 0, 0, 0.5f}, {156, 1.2f, 2, 5}, {157, 18000, 0, 1}};

// Writes the job of count records to hostPath.
inline void WriteBenchToolJob(const std::string& hostPath, int64_t count) {
  std::vector<TVectorRecord> records = kBenchJobTool;
  for (int64_t i = int64_t(records.size()); i < count; ++i) {
    const float x = float(i % 4000) * 0.125f, y = float((i / 4000) % 4000) * 0.125f;
    records.push_back(TVectorRecord{uint8_t(i % 100 == 0 ? 11 : 10), x, y, 0.0f});
  }
  std::ofstream(hostPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
}

}  // namespace benchsupport

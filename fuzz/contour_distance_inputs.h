// One input of the heights by contour distance, shared by the libFuzzer
// target and the corpus replay test (seeds: corpus/contour_distance):
//
//   OFFSET SIZE DESCRIPTION
//        0    1 method (TContourDistanceMethod)
//        1    1 column step B
//        2    1 frame flag
//        3    4 height offset D (float)
//        7    4 profile length L (float), its 10000 heights rising 0.5 mm/mm
//       11    4 end height He (float)
//       15    . contour records of the vector store (13 bytes each)
//
// The records are scanned into a 30 x 30 work buffer in memory. What must
// hold: the error word is 0, 1 (Esc), 4 (a point list too long) or 1101
// (too many crossings); no cell becomes -32768; with a rising profile, a
// height offset and end height of 0 or more and no error, no written cell
// lies below 0; nothing reads or writes past a buffer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/profile_distance_relief.h"

namespace fuzzinput {

struct TContourDistanceRun {
  bool sound = true;
  int written = 0;
};

constexpr size_t kDistanceSettingsBytes = 15;
constexpr int kFuzzDistanceGrid = 30;
// More records than this are left alone (the exact measure walks them per cell).
constexpr size_t kFuzzDistanceRecordLimit = 400;

inline TContourDistanceRun RunContourDistance(const uint8_t* data, size_t size) {
  TContourDistanceRun run;
  if (size < kDistanceSettingsBytes) return run;
  float d, length, end;
  std::memcpy(&d, data + 3, 4);
  std::memcpy(&length, data + 7, 4);
  std::memcpy(&end, data + 11, 4);
  const size_t count = std::min((size - kDistanceSettingsBytes) / sizeof(TVectorRecord), kFuzzDistanceRecordLimit);
  std::vector<TVectorRecord> records(count);
  if (count > 0) std::memcpy(records.data(), data + kDistanceSettingsBytes, count * sizeof(TVectorRecord));
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), int32_t(count), box);
  records.resize(size_t(kReliefRecordCapacity));
  auto profile = std::make_unique<TProfileTable>();
  profile->length = std::isfinite(length) ? std::fabs(length) : 0;
  profile->step = profile->length > 0 ? profile->length / (kProfileTableHeights - 1) : 1;
  profile->endHeight = std::isfinite(end) ? end : 0;
  for (int k = 0; k < kProfileTableHeights; ++k) profile->heights[k] = 0.5f * k * profile->step;
  TReliefGrid g;
  BuildReliefHeader(g.header, kFuzzDistanceGrid, kFuzzDistanceGrid, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "DIST");
  if (!AllocateRelief16Rows(g)) return run;
  FillRelief16(g, kNoHeightCell);
  int rowIndex = 0;
  ErrorCode = 0;
  ComputeContourDistanceRelief(records, int32_t(count), box, false, data[1], data[0], std::isfinite(d) ? d : 0,
                               data[2], g, rowIndex, *profile);
  const TErrorCode error = ErrorCode;
  ErrorCode = 0;
  if (error != 0 && error != 1 && error != kPointListTooLongError && error != 1101) run.sound = false;
  const bool rising = std::isfinite(d) && d >= 0 && profile->endHeight >= 0;
  for (const std::vector<int16_t>& row : g.rows16)
    for (int16_t c : row) {
      if (c == kNoHeightCell) continue;
      ++run.written;
      if (c == -32768) run.sound = false;
      if (rising && error == 0 && c < 0) run.sound = false;
    }
  return run;
}

}  // namespace fuzzinput

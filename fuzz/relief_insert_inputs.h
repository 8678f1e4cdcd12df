// One input of the relief placement, shared by the libFuzzer target and
// the corpus replay test (seeds: corpus/relief_insert):
//
//   OFFSET SIZE DESCRIPTION
//        0   28 position x, y, base height, scale x, y, z, angle (floats)
//       28    1 bit 0: add the lowest height; bit 1: the file is packed (".HRP")
//       29    . the insert relief file (header and cells, as given)
//
// The file goes through the placement's loaders (the insert copy: decoded
// or copied, its range normalised; the size box) and is inserted into a
// 40 x 40 work buffer in memory, and read as float heights into a float
// grid of the same size. What must hold: every work cell stays the empty
// mark or a cell of -32766..32767 (a float cell: no height or a finite
// height within +-9999.999), nothing is written when the placement lies
// beside the buffer, and nothing reads or writes past a buffer (the
// sanitizers see to that).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_insertion.h"

namespace fuzzinput {

struct TReliefInsertRun {
  bool sound = true;
  bool inserted = false;  // the insert was read
  int written = 0;        // work cells written
};

constexpr size_t kInsertSettingsBytes = 29;
constexpr int kFuzzWorkSize = 40;

// The same file placed into a float work grid in memory: every cell stays
// without height or takes a finite height within +-9999.999, and nothing
// is placed beside the grid.
inline void PlaceIntoFloatWork(TReliefInsertRun& run, const std::string& name, const TVectorRecord& position,
                               const TVectorRecord& scale, float angle, bool addLowest, bool beside) {
  TReliefGrid work;
  BuildFloatReliefHeader(work.header, kFuzzWorkSize, kFuzzWorkSize, 0.5f, 0.5f, 0, 0, "WORK");
  if (!AllocateFloatReliefRows(work)) return;
  FillFloatReliefCells(work, kNoHeightFloat);
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox(name, low, high);
  std::vector<TVectorRecord> outline;
  BuildInsertOutline(position, scale, low, high, angle, outline);
  TFloatInsert insert;
  if (LoadFloatInsert(name, insert))
    InsertFloatInsertIntoRelief(work, insert, position, scale, angle, addLowest, false, outline);
  int written = 0;
  for (const std::vector<float>& row : work.rowsFloat)
    for (const float c : row) {
      if (c == kNoHeightFloat) continue;
      ++written;
      if (!std::isfinite(c) || !(c > kNoHeightFloat) || c > -kNoHeightFloat) run.sound = false;
    }
  if (beside && written > 0) run.sound = false;
  QuietFileError = 0;
}

inline TReliefInsertRun RunReliefInsertion(const uint8_t* data, size_t size) {
  TReliefInsertRun run;
  if (size < kInsertSettingsBytes) return run;
  float v[7];
  std::memcpy(v, data, sizeof v);
  const uint8_t flags = data[28];
  std::string name = (flags & 2) ? "FUZZ.HRP" : "FUZZ.HRL";
  WriteInput(name, data + kInsertSettingsBytes, size - kInsertSettingsBytes);
  QuietFileError = 0;
  LoadReliefIntoInsertFile(name);
  QuietFileError = 0;
  TVectorRecord low{}, high{};
  GetReliefFileSizeBox(name, low, high);
  TInsertRelief insert;
  run.inserted = LoadInsertRelief(name, insert);
  QuietFileError = 0;
  TReliefGrid work;
  BuildReliefHeader(work.header, kFuzzWorkSize, kFuzzWorkSize, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "WORK");
  if (!AllocateRelief16Rows(work)) return run;
  FillRelief16(work, kNoHeightCell);
  const TVectorRecord position{kRecLinePoint, v[0], v[1], v[2]}, scale{kRecLinePoint, v[3], v[4], v[5]};
  std::vector<TVectorRecord> outline;
  BuildReliefPlacementOutline(position, scale, low, high, v[6], 0.01, {}, outline);
  if (run.inserted) {
    int rowIndex = 0;
    InsertLoadedReliefIntoWorkBuffer(work, rowIndex, position, outline.data(), false, false, (flags & 1) != 0, insert,
                                     scale, v[6]);
  }
  bool right = true, above = true;
  for (int i = 0; i < kPlacementFrameRecords; ++i) {
    const TVectorRecord& r = outline[size_t(i)];
    right = right && r.x > 1000;  // NaN is beside nothing
    above = above && r.y > 1000;
  }
  const bool beside = right || above;
  for (const std::vector<int16_t>& row : work.rows16)
    for (int16_t c : row) {
      if (c == kNoHeightCell) continue;
      ++run.written;
      if (c < -32766) run.sound = false;
    }
  if (beside && run.written > 0) run.sound = false;
  PlaceIntoFloatWork(run, name, position, scale, v[6], (flags & 1) != 0, beside);
  return run;
}

}  // namespace fuzzinput

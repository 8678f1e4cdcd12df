// One input of the contour relief's stamping and the insert-layer
// operation's copies, shared by the libFuzzer target and the corpus replay
// test. The bytes are taken three ways:
//   - as offset line records stamped into a small work grid: every cell
//     either keeps no height or takes the stamp's height;
//   - as an operation's relief copy "RO000001.TMR" beside a fixed current
//     relief: the check of its header answers, and a copy with its rows
//     reversed has the source's size and header and turns back into the
//     source (or is refused, leaving no file);
//   - as a layer's list file whose relief operations are looked for.
// Nothing may read or write outside its buffers (the sanitizers see to it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/current_relief.h"
#include "relief/operations/contour_relief.h"
#include "relief/operations/insert_layer_relief.h"

namespace fuzzinput {

struct TContourReliefRun {
  bool sound = true;
};

inline TContourReliefRun StampAndCopyContourRelief(const uint8_t* data, size_t size) {
  TContourReliefRun run;
  // Stamping.
  constexpr int16_t kEmpty = -32767, kHeight = 77;
  TReliefGrid g;
  BuildReliefHeader(g.header, 10, 20, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "FUZZ");
  g.rows16.assign(10, std::vector<int16_t>(20, kEmpty));
  std::vector<TVectorRecord> records(size / sizeof(TVectorRecord));
  if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(TVectorRecord));
  StampOffsetContourRecords(g, records, kHeight, false);
  for (const auto& row : g.rows16)
    for (int16_t v : row)
      if (v != kEmpty && v != kHeight) run.sound = false;
  // Copies.
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 0, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  relief.append(3 * 4 * 2, '\0');
  const std::string current = GetCurrentReliefFileName();
  WriteInput(current, reinterpret_cast<const uint8_t*>(relief.data()), relief.size());
  WriteInput("RO000001.TMR", data, size);
  IsOperationReliefCopyCurrent(1);
  if (CopyReliefReversed("RO000001.TMR", "REV.TMR")) {
    if (GetFileByteSize("REV.TMR") != int64_t(size)) run.sound = false;
    if (!CopyReliefReversed("REV.TMR", "BACK.TMR")) run.sound = false;
    std::vector<uint8_t> back;
    if (!plat::ReadWholeFile("BACK.TMR", back, size + 1) || back != std::vector<uint8_t>(data, data + size))
      run.sound = false;
  } else if (plat::FileExists("REV.TMR")) {
    run.sound = false;
  }
  // A list.
  WriteInput("LAYERF.TMP", data, size);
  LayerHoldsReliefOperations("LAYERF.TMP");
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

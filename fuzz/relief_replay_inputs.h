// What the inputs that replay a relief operation share: a file's bytes as
// they stand, a fresh 20 x 30 relief (heights 0 .. 100 units, 1 mm cells)
// put in as the current relief without a copy, the check that the relief
// kept its size and its head's grid, and the run of an input made of a kind
// byte and three files replayed into that relief.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"

namespace fuzzinput {

// The relief's bytes, its head in h.
inline std::string ReplayTestRelief(TReliefHeader& h) {
  constexpr int kRows = 20, kCols = 30;
  BuildReliefHeader(h, kRows, kCols, 0, 100, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < kRows * kCols; ++i) {
    const int16_t cell = int16_t(i % 101);
    bytes.append(reinterpret_cast<const char*>(&cell), 2);
  }
  return bytes;
}

// The test relief written as the current relief, its copy ("RO000001.TMR")
// and the safety copy deleted, the error code cleared; returns its bytes.
inline std::string PutReplayTestRelief(TReliefHeader& h) {
  const std::string relief = ReplayTestRelief(h);
  WriteInput(GetCurrentReliefFileName(), reinterpret_cast<const uint8_t*>(relief.data()), relief.size());
  plat::DeleteFileByName("RO000001.TMR");
  plat::DeleteFileByName(kReliefSafetyCopyName);
  ErrorCode = 0;
  return relief;
}

// After the replay: as many bytes as before, and the head's size, steps and
// origin as h.
inline bool ReplayReliefKept(const std::string& after, const std::string& before, const TReliefHeader& h) {
  if (after.size() != before.size()) return false;
  TReliefHeader got{};
  std::memcpy(&got, after.data(), sizeof got);
  return got.rows == h.rows && got.cellsPerRow == h.cellsPerRow && got.stepX == h.stepX && got.stepY == h.stepY &&
         got.originX == h.originX && got.originY == h.originY;
}

// The run of a texture input: its kind, whether the relief kept its size
// and grid, and whether object 1 had a line of the kind.
struct TReliefReplayRun {
  int kind = 0;
  bool sound = true;
  bool lineRead = false;  // object 1 had a line of the kind
};

// True when object 1 has an operation line of the kind.
inline bool ObjectOneHasLine(const char* kind) {
  std::string text;
  return ReadOperationParams(1, kind, text);
}

// An input of a kind byte (taken modulo `kinds`) and three files, each two
// bytes of length and its bytes: the property store, the vector store and
// the file named `third`. `replay(run)` runs the kind into the fresh test
// relief; afterwards the relief must have kept its size and its grid.
template <class TReplay>
inline TReliefReplayRun RunReliefReplayInput(const uint8_t* data, size_t size, int kinds, const std::string& third,
                                             TReplay replay) {
  TReliefReplayRun run;
  if (size == 0) return run;
  run.kind = data[0] % kinds;
  size_t at = 1;
  TakeInputFile(data, size, at, kPropertyStoreName);
  TakeInputFile(data, size, at, kVectorStoreName);
  TakeInputFile(data, size, at, third);
  TReliefHeader h{};
  const std::string relief = PutReplayTestRelief(h);
  const std::string name = GetCurrentReliefFileName();
  replay(run);
  ErrorCode = 0;
  if (!ReplayReliefKept(ReadScratchFile(name), relief, h)) run.sound = false;
  return run;
}

}  // namespace fuzzinput

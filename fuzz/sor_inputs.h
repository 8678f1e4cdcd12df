// One input of the SOR program reader, shared by the libFuzzer target and
// the corpus replay test: the bytes are the program. What must hold: the
// result is one of the run's results; the work file holds whole 13-byte
// records of the four kinds the interpreter writes (11, 10, 12, 128), every
// point finite, no more than a run may write.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/sor_import.h"
#include "fuzz_inputs.h"
#include "model/sor_program.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TSorInputRun {
  uint8_t result = 0;
  size_t records = 0;
  bool sound = true;
};

inline TSorInputRun ReadSorInput(const uint8_t* data, size_t size) {
  TSorInputRun run;
  WriteInput("FUZZ.SOR", data, size);
  WriteInput(kSorWorkFile, nullptr, 0);
  std::string words;
  uint8_t result = 255;
  if (!ReadSorProgram("FUZZ.SOR", kSorWorkFile, words, result, 255)) run.sound = false;
  run.result = result;
  if (result > kSorTooLarge || words.size() > 255) run.sound = false;
  const std::string bytes = ReadScratchFile(kSorWorkFile);
  if (bytes.size() % sizeof(TVectorRecord) != 0) run.sound = false;
  run.records = bytes.size() / sizeof(TVectorRecord);
  if (run.records > kSorMaxRecords) run.sound = false;
  for (size_t i = 0; i < run.records; ++i) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    if (!IsContourPointType(r.type) && r.type != kRecLayer) run.sound = false;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput

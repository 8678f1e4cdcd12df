// One input of the start tool file reader, shared by the libFuzzer target
// and the corpus replay test. The bytes are written as the start tool file
// "StartWerkz.WZB" of the program folder and read into a tool table whose
// tools are all empty (through the parameter block, as the relief work
// guide's first start reads it). What must hold: the tools taken are at
// most the table's 200 places and the whole records of the file; the places
// after them stay empty tools; every tool taken holds values within the
// tool editor's ranges; a second reading takes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "paths/tool_table.h"
#include "relief/machining/relief_guide.h"

namespace fuzzinput {

struct TStartToolRun {
  bool reached = false;
  bool sound = true;
};

inline TStartToolRun ReadStartToolInput(const uint8_t* data, size_t size) {
  TStartToolRun run;
  WriteProgramFile(kStartToolFileName, data, size);
  std::vector<TToolRecord> table(kToolCount);
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(table[size_t(i)], int16_t(i % 16));
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
  run.reached = true;
  const int taken = LoadStartToolFile();
  const size_t whole = size < size_t(kStartToolNoteBytes) ? 0 : (size - size_t(kStartToolNoteBytes)) / 140;
  if (taken < 0 || taken > kToolCount || size_t(taken) > whole) run.sound = false;
  GetParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
  for (int i = 0; i < kToolCount; ++i) {
    const TToolRecord& t = table[size_t(i)];
    if (i < taken && IsToolRecordOutOfRange(t)) run.sound = false;
    if (i >= taken && !IsEmptyToolRecord(t)) run.sound = false;
  }
  // Tools that are all empty (a file of default tools) leave the table
  // without a defined tool: only then may a second reading take more.
  if (HasDefinedTools(kHighestStartToolCheck) && LoadStartToolFile() != 0) run.sound = false;
  return run;
}

}  // namespace fuzzinput

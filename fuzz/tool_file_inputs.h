// One input of the tool and method file readers, shared by the libFuzzer
// target and the corpus replay test: the bytes become "FUZZ.WZB" and
// "FUZZ.AKV" and are read as a whole tool table, as a library page (page
// start from the input's length) and as a method file, over a table whose
// every place is known. What must hold: the table and whole-page loads take
// exactly the whole records the file holds, with impossible values replaced
// by their defaults (no tool out of range afterwards), and leave every other
// place as it was; the method load changes only places named by a row index 0-199
// with an in-range tool; the method's values are numbers; the parameter
// block after the table never changes; the files written back have their
// full sizes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/drawing_load.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "platform/files.h"

namespace fuzzinput {

struct TToolFileRun {
  int tableRecords = 0;  // whole records the file holds for the table loader
  bool sound = true;
};

inline std::vector<uint8_t> ToolTableBytes() {
  std::vector<uint8_t> b(kToolTableBytes);
  GetParamBlock(kToolTableBlock, b.data(), uint16_t(b.size()));
  return b;
}

inline std::vector<uint8_t> BlockAfterToolTable() {
  std::vector<uint8_t> b(kParamBlockSizes[kToolTableBlock + 1]);
  GetParamBlock(kToolTableBlock + 1, b.data(), uint16_t(b.size()));
  return b;
}

// Every place a tool of the current format named after its place.
inline void FillKnownToolTable() {
  std::vector<uint8_t> table(kToolTableBytes);
  for (int n = 0; n < kToolCount; ++n) {
    TToolRecord tool{};
    SetToolRecordDefaults(tool, int16_t(n % 16));
    SetToolNameText(tool, "P" + std::to_string(n));
    tool.changeStation = int16_t(n);
    memcpy(&table[size_t(n) * sizeof tool], &tool, sizeof tool);
  }
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(table.size()));
}

inline bool SamePlace(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int place) {
  return memcmp(&a[size_t(place) * 140], &b[size_t(place) * 140], 140) == 0;
}

inline int64_t FileBytes(const std::string& name) { return plat::FileSizeBytes(name); }

inline TToolFileRun ReadToolFiles(const uint8_t* data, size_t size) {
  TToolFileRun run;
  const size_t note = sizeof(TFileNote);
  const size_t records = size > note ? (size - note) / 140 : 0;
  const std::vector<uint8_t> after = BlockAfterToolTable();
  auto fileRecord = [&](size_t i) {
    TToolRecord tool;
    memcpy(&tool, data + note + i * 140, sizeof tool);
    return tool;
  };

  // The whole table.
  FillKnownToolTable();
  std::vector<uint8_t> known = ToolTableBytes();
  WriteInput("FUZZ.WZB", data, size);
  ReadToolTableFile("FUZZ.WZB");
  std::vector<uint8_t> table = ToolTableBytes();
  run.tableRecords = int(std::min<size_t>(records, kToolCount));
  for (int n = 0; n < kToolCount; ++n) {
    TToolRecord expected;
    if (n < run.tableRecords) expected = fileRecord(size_t(n));
    else memcpy(&expected, &known[size_t(n) * 140], sizeof expected);
    UpgradeToolRecord(expected);
    if (n < run.tableRecords) RepairToolRecordValues(expected);
    if (memcmp(&expected, &table[size_t(n) * 140], sizeof expected) != 0) run.sound = false;
    if (IsToolRecordOutOfRange(expected)) run.sound = false;
  }

  // One page.
  const int32_t page = kToolPageFirst + 10 * int32_t(size % 15);
  FillKnownToolTable();
  ReadToolPageFile("FUZZ.WZB", page);
  table = ToolTableBytes();
  const int pageRecords = int(std::min<size_t>(records, kToolPageTools));
  for (int n = 0; n < kToolCount; ++n) {
    const bool fromFile = n >= page && n < page + pageRecords;
    if (fromFile) {
      TToolRecord expected = fileRecord(size_t(n - page));
      RepairToolRecordValues(expected);
      if (memcmp(&expected, &table[size_t(n) * 140], 140) != 0) run.sound = false;
      if (IsToolRecordOutOfRange(expected)) run.sound = false;
    } else if (!SamePlace(table, known, n)) {
      run.sound = false;
    }
  }

  // The method file.
  FillKnownToolTable();
  WriteInput("FUZZ.AKV", data, size);
  TMethodSettings settings{};
  ReadMethodFile("FUZZ.AKV", settings);
  table = ToolTableBytes();
  std::vector<bool> named(kToolCount, false);
  for (const TMethodRowEntry& row : settings.rows)
    if (row.toolIndex >= 0 && row.toolIndex < kToolCount) named[size_t(row.toolIndex)] = true;
  for (int n = 0; n < kToolCount; ++n) {
    if (named[size_t(n)]) {
      TToolRecord tool;
      memcpy(&tool, &table[size_t(n) * 140], sizeof tool);
      if (!SamePlace(table, known, n) && IsToolRecordOutOfRange(tool)) run.sound = false;
    } else if (!SamePlace(table, known, n)) {
      run.sound = false;
    }
  }
  for (float v : {settings.valueA, settings.clearingAngle, settings.clearingWidth, settings.tipOffset})
    if (!std::isfinite(v)) run.sound = false;

  // Written back whole.
  if (!WriteMethodFile("FUZZOUT.AKV", TFileNote{}, settings) || FileBytes("FUZZOUT.AKV") != kMethodFileBytes)
    run.sound = false;
  if (!WriteToolTableFile("FUZZOUT.WZB", TFileNote{}) || FileBytes("FUZZOUT.WZB") != kToolTableFileBytes)
    run.sound = false;
  if (BlockAfterToolTable() != after) run.sound = false;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

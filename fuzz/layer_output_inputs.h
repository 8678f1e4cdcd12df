// One input of the layer output assembly, shared by the libFuzzer target and
// the corpus replay test. Byte 0 chooses: bit 0 layer marks, bit 1 tool
// headers, bit 2 tools 0 and 1 share a change station with other tip radii
// (the question is then answered by a used-up script, which stops the run).
// Bytes 1-4 are the first four layer table entries (the rest of the table is
// 255). Then, for layers 0 to 3, a 16-bit little-endian length and that many
// bytes as the layer's file "Layer" + n + ".TMP" (0: no file); the rest is
// the text job "HS01.TMP". The shipped "G1500010.HZE" stands beside it.
// What must hold: the output holds whole records; the error code is 0, 1,
// 100 or a file error, and 100 exactly when the output is empty; the layer
// files are left as they were; the text job keeps its size and its head, and
// of each line only the text may change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "fuzz_inputs.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "paths/layer_output.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "scratch_file.h"
#include "platform/script.h"
#include "text/font_file.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TLayerOutputRun {
  int32_t errorCode = 0;
  size_t outputRecords = 0;
  bool sound = true;
  const char* fault = "";  // the first promise broken
};

inline TLayerOutputRun AssembleLayerInput(const uint8_t* data, size_t size) {
  TLayerOutputRun run;
  if (size < 5) return run;
  const bool marks = (data[0] & 1) != 0;
  const bool tools = (data[0] & 2) != 0;
  const bool conflict = (data[0] & 4) != 0;
  TLayerTable table;
  std::memset(table, kLayerTableEnd, sizeof table);
  std::memcpy(table, data + 1, 4);

  CopyShippedFont();
  FreeLoadedFont();
  InitFontCache();

  const uint8_t savedHighest = HighestLayer;
  HighestLayer = 3;
  size_t at = 5;
  std::string layers[4];
  for (int n = 0; n < 4; ++n) {
    plat::DeleteFileByName(BuildLayerFileName(n));
    if (at + 2 > size) continue;
    const size_t length = std::min<size_t>(size - at - 2, size_t(data[at]) | size_t(data[at + 1]) << 8);
    at += 2;
    if (length > 0) WriteInput(BuildLayerFileName(n), data + at, length);
    layers[n] = ReadScratchFile(BuildLayerFileName(n));
    at += length;
  }
  WriteInput("HS01.TMP", data + at, size - at);
  const std::string job = ReadScratchFile("HS01.TMP");

  // Every layer's tool has a change station of its own, but for a conflict.
  TToolRecord saved[4];
  for (int n = 0; n < 4; ++n) {
    ReadToolRecord(saved[n], n);
    TToolRecord tool = saved[n];
    tool.changeStation = int16_t(conflict && n < 2 ? 3 : n + 1);
    tool.tipRadius = conflict && n == 1 ? 1.5f : 0.5f;
    WriteToolRecord(tool, n);
  }

  plat::DeleteFileByName("OUT.TMP");
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", table, marks, tools);
  run.errorCode = ErrorCode;

  const std::string out = ReadScratchFile("OUT.TMP");
  run.outputRecords = out.size() / sizeof(TVectorRecord);
  if (out.size() % sizeof(TVectorRecord) != 0) BreakRun(run, "output holds a part record");
  const int32_t e = run.errorCode;
  if (!(e == 0 || e == 1 || e == 100 || (e >= 1000 && e <= 1100))) BreakRun(run, "error code");
  if ((e == 100) != (out.empty() && (e == 0 || e == 100))) BreakRun(run, "empty output and error 100 disagree");
  for (int n = 0; n < 4; ++n)
    if (ReadScratchFile(BuildLayerFileName(n)) != layers[n]) BreakRun(run, "a layer file changed");
  const std::string after = ReadScratchFile("HS01.TMP");
  if (after.size() != job.size()) BreakRun(run, "text job changed its size");
  const size_t head = std::min<size_t>(job.size(), kTextJobHeadBytes);
  if (after.compare(0, head, job, 0, head) != 0) BreakRun(run, "text job head changed");
  for (size_t i = head; i < std::min(job.size(), after.size()) && run.sound; ++i) {
    const size_t inLine = (i - kTextJobHeadBytes) % kTextLineBytes;
    const bool textField = inLine >= 57 && inLine < 158;
    if (!textField && after[i] != job[i]) BreakRun(run, "a text line changed outside its text");
  }

  for (int n = 0; n < 4; ++n) WriteToolRecord(saved[n], n);
  HighestLayer = savedHighest;
  FreeLoadedFont();
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

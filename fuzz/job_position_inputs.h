// One input of the export from a chosen position, shared by the libFuzzer
// target and the corpus replay test. Bytes 0-3 choose the record to cut at
// (modulo the record count); the rest is the path file as it stands (lying
// type-1 counts, missing closing records, more tool blocks than the index
// holds, a torn last record). The job index is built; when it is, the file
// is cut at the chosen record behind its active tool header, and a copy is
// reduced to the last tool block.
// What must hold: the index is refused for more than 200 tool blocks; a
// built index is ordered (contour starts rising, each last draw record at
// or after its start, tool starts before their closing records, lengths
// finite and not negative); a refused cut leaves the file byte for byte; a
// cut file begins with the tool header (type 1), its count is that of the
// records up to its first closing record, and it holds no more records than
// the old one plus one; a kept block ends with its closing record.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_inputs.h"
#include "machine/export_position.h"
#include "platform/files.h"
#include "fuzz_verdict.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TJobPositionRun {
  bool sound = true;
  std::string fault;
  bool indexed = false;
  bool cut = false;
};

inline TJobPositionRun RunJobPositionInput(const uint8_t* data, size_t size) {
  TJobPositionRun run;
  if (size < 4) return run;
  uint32_t pick = 0;
  std::memcpy(&pick, data, 4);
  WriteInput("FUZZJOB.TMP", data + 4, size - 4);
  const std::string before = ReadScratchFile("FUZZJOB.TMP");
  int32_t blocks = 0;
  for (size_t at = 0; at + 13 <= before.size(); at += 13) blocks += uint8_t(before[at]) == 157 ? 1 : 0;
  auto index = NewJobIndex();
  run.indexed = BuildJobIndex("FUZZJOB.TMP", *index);
  ErrorCode = 0;
  if (blocks > kJobIndexTools && run.indexed) BreakRun(run, "more tool blocks than the index holds");
  if (!run.indexed) return run;
  const TJobIndex& ix = *index;
  for (int32_t c = 0; c < ix.contourCount; ++c) {
    const TJobContourEntry& e = ix.contours[c];
    if (e.lastDraw < e.start || (c > 0 && e.start <= ix.contours[c - 1].start))
      BreakRun(run, "contour entries out of order");
    if (!std::isfinite(e.length) || e.length < 0) BreakRun(run, "a contour length not finite");
  }
  for (int32_t t = 0; t < ix.toolCount && t < kJobIndexTools; ++t)
    if (ix.tools[t].closing < ix.tools[t].start && ix.tools[t].start != 0)
      BreakRun(run, "a tool closing before its start");
  if (ix.recordCount <= 0) return run;
  const int32_t record = int32_t(pick % uint32_t(ix.recordCount));
  const TJobPosition p = JobPositionByRecord(ix, "FUZZJOB.TMP", record);
  const int32_t tool = p.tool < 0 || p.tool >= kJobIndexTools ? 0 : p.tool;
  run.cut = CutJobAtRecord("FUZZJOB.TMP", ix.tools[tool].start, p.record);
  ErrorCode = 0;
  const std::string after = ReadScratchFile("FUZZJOB.TMP");
  if (!run.cut) {
    if (after != before) BreakRun(run, "a refused cut changed the file");
  } else {
    if (after.size() % 13 != 0 || after.size() < 12 * 13 || after[0] != 1) BreakRun(run, "no tool header first");
    if (after.size() > before.size() + 13) BreakRun(run, "the cut file grew");
    int32_t count = 0;
    std::memcpy(&count, after.data() + 5, 4);
    for (size_t at = 0; at + 13 <= after.size(); at += 13)
      if (at >= 12 * 13 && after[at] == 9) {
        if (count != int32_t(at / 13 + 1)) BreakRun(run, "a wrong block count");
        break;
      }
  }
  WriteInput("FUZZJOB.TMP", data + 4, size - 4);
  const int32_t last = std::max(0, std::min(ix.toolCount, kJobIndexTools) - 1);
  if (KeepJobRecords("FUZZJOB.TMP", ix.tools[last].start)) {
    const std::string kept = ReadScratchFile("FUZZJOB.TMP");
    const size_t from = size_t(ix.tools[last].start) * 13;
    if (kept.size() % 13 != 0 || before.compare(from, kept.size(), kept) != 0)
      BreakRun(run, "the kept block is not the file's");
    else if (!kept.empty() && kept[kept.size() - 13] != 9 && from + kept.size() + 13 <= before.size())
      BreakRun(run, "the kept block stops before its closing record");
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

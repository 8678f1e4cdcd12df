// One input of the tool-path preview's geometry over a hostile vector file,
// shared by the libFuzzer target and the corpus replay test. Input bytes:
//   0      bits 0-1: the band mode of the island groups (3: one window),
//          bit 2: the check stops at the first crossing
//   1-16   the clip rectangle: minimum x, minimum y, maximum x, maximum y (floats)
//   17-    the vector file "FUZZ.TMP" (a cut last record is left over)
// What must hold, whatever the file (no-number coordinates, lone starts,
// headers without end records): the self-intersection check stores at most
// 500 marks and agrees with its hits; the island groups keep every contour
// start of the file exactly once; the clip keeps only records inside the
// rectangle and drops types 27 and 128; the kink removal never adds records.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "paths/island_groups.h"
#include "paths/path_generation.h"
#include "paths/self_intersection.h"
#include "paths/vector_clipping.h"

namespace fuzzinput {

struct TToolPathRun {
  bool sound = true;
  const char* fault = "";
  size_t records = 0;  // records of the file read
  int marks = 0;       // marks the check stored
  size_t starts = 0;   // contour starts of the file
};

inline TToolPathRun ToolPathInput(const uint8_t* data, size_t size) {
  TToolPathRun run;
  if (size < 17) return run;
  auto fail = [&](const char* why) {
    run.sound = false;
    run.fault = why;
    return run;
  };
  float rect[4];
  std::memcpy(rect, data + 1, sizeof rect);
  const std::string file(reinterpret_cast<const char*>(data + 17), size - 17);
  const size_t whole = file.size() / sizeof(TVectorRecord);
  WriteVectorRecords("FUZZ.TMP", reinterpret_cast<const TVectorRecord*>(file.data()), whole, false);
  std::vector<TVectorRecord> records;
  ReadVectorRecords("FUZZ.TMP", -1, records);
  run.records = records.size();
  ErrorCode = 0;

  TIntersectionMarks before{};
  before.count = -7;
  PutParamBlock(kIntersectionMarksBlock, &before, sizeof before);
  const bool hit = CheckPathSelfIntersections("FUZZ.TMP", uint8_t((data[0] >> 2) & 1), 0);
  TIntersectionMarks marks{};
  GetParamBlock(kIntersectionMarksBlock, &marks, sizeof marks);
  if (records.empty()) {
    if (!hit) return fail("an empty file passed the check");
    if (marks.count != -7) return fail("an empty file changed the marks");
  } else {
    if (marks.count < 0 || marks.count > kIntersectionMarksMax) return fail("marks out of range");
    if (marks.count > 0 && !hit) return fail("marks stored for a clean file");
  }
  run.marks = records.empty() ? 0 : marks.count;

  const int mode = data[0] & 3;
  OrderContoursIntoGroups("FUZZ.TMP", "GROUPS.TMP", 0, mode == 3 ? kGroupOneWindow : mode, kGroupExcludeNone);
  std::vector<TVectorRecord> grouped;
  ReadVectorRecords("GROUPS.TMP", -1, grouped);
  for (const TVectorRecord& r : records) run.starts += r.type == kRecContourStart;
  size_t groupedStarts = 0;
  for (const TVectorRecord& r : grouped) groupedStarts += r.type == kRecContourStart;
  if (ErrorCode <= 0 && groupedStarts != run.starts) return fail("a contour was lost or doubled by the groups");
  ErrorCode = 0;
  int64_t position = 0;
  bool last = false;
  size_t read = 0;
  for (int guard = 0; guard < 1000000 && !last; ++guard) {
    if (!ReadNextGroupFile("GROUPS.TMP", "ONE.TMP", position, last)) break;
    read += size_t(CountVectorRecordsQuiet("ONE.TMP"));
  }
  if (read > grouped.size()) return fail("the group reader read more than the file");

  ClipVectorFileToRectangle("FUZZ.TMP", "CLIP.TMP", 0, 0.0f, 0.0f, rect[3], rect[2], rect[1], rect[0]);
  std::vector<TVectorRecord> clipped;
  ReadVectorRecords("CLIP.TMP", -1, clipped);
  for (const TVectorRecord& r : clipped) {
    if (r.type == kRecAltContourStart || r.type == kRecLayer) return fail("type 27 or 128 in the clipped file");
    if (!IsContourPointType(r.type)) continue;
    const float slack = 1e-3f * (1.0f + std::fabs(rect[0]) + std::fabs(rect[1]) + std::fabs(rect[2]) +
                                 std::fabs(rect[3]));
    if (!(r.x >= rect[0] - slack && r.x <= rect[2] + slack && r.y >= rect[1] - slack && r.y <= rect[3] + slack))
      return fail("a clipped point outside the rectangle");
  }

  RemoveContourKinks("FUZZ.TMP");
  std::vector<TVectorRecord> kinked;
  ReadVectorRecords("FUZZ.TMP", -1, kinked);
  if (kinked.size() > records.size()) return fail("the kink removal added records");
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

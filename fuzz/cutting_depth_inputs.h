// One input of the cutting-depth split and its passes, shared by the
// libFuzzer target and the corpus replay test. Input bytes:
//   0      choices: bit 0 each contour separately, bit 1 fixed steps
//   1-4    depth per pass (float)
//   5-8    plunge angle (float)
//   9-12   mirror depth (float)
//   13-    the vector file "FUZZ.TMP" (a cut last record is left over)
// The settings are taken as given, however hostile (no number, huge,
// negative), so the engine's own refusals are what is tested. What must
// hold: "VekAR2.TMP" holds whole records; every record of the file that is
// not a point comes out once and in order (type-155 records with the passes
// mark); with finite inputs no point lies deeper than the deepest depth of
// the file (its 3D points, the plunge depths of its tool records and of the
// tool) plus the mirror depth.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "paths/cutting_depth.h"
#include "paths/tool_table.h"
#include "platform/files.h"

namespace fuzzinput {

struct TCuttingDepthRun {
  bool sound = true;
  const char* fault = "";
  size_t records = 0;  // records of the file read
  size_t output = 0;   // records written
};

inline TCuttingDepthRun CutDepthInput(const uint8_t* data, size_t size) {
  TCuttingDepthRun run;
  if (size < 13) return run;
  TCuttingDepthSettings s;
  s.separately = (data[0] & 1) ? 'J' : 'N';
  s.passMode = (data[0] & 2) ? 2 : 1;
  std::memcpy(&s.depthPerPass, data + 1, 4);
  std::memcpy(&s.plungeAngle, data + 5, 4);
  std::memcpy(&s.mirrorDepth, data + 9, 4);
  WriteInput("FUZZ.TMP", data + 13, size - 13);
  std::vector<TVectorRecord> in;
  ReadVectorRecords("FUZZ.TMP", -1, in);
  run.records = in.size();
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  tool.plungeDepth = 1.0f;
  uint8_t aborted = 0;
  CutContourGroupsInPasses("FUZZ.TMP", tool, s, aborted);
  const int64_t bytes = plat::FileSizeBytes(kCuttingDepthResult);
  if (bytes < 0 || bytes % 13 != 0) {
    run.sound = false;
    run.fault = "the result is no whole number of records";
    return run;
  }
  std::vector<TVectorRecord> out;
  ReadVectorRecords(kCuttingDepthResult, -1, out);
  run.output = out.size();
  // The records that are not points, in order, 155 marked; the counts of
  // block headers are renewed, so type 1 is compared by its type alone.
  std::vector<TVectorRecord> kept, came;
  bool finite = std::isfinite(s.mirrorDepth) && std::isfinite(s.depthPerPass) && std::isfinite(s.plungeAngle);
  double deepest = 1.0;
  for (TVectorRecord r : in) {
    if (IsContourPointType(r.type)) {
      finite = finite && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z);
      if (r.type == kRec3DPoint) deepest = std::max(deepest, double(r.z));
      continue;
    }
    if (r.type == kRecToolFeed) {
      finite = finite && std::isfinite(r.y);
      deepest = std::max(deepest, double(r.y));
    }
    if (r.type == kRecTool6) r.y = 1.0f;
    kept.push_back(r);
  }
  double reached = 0;
  for (const TVectorRecord& r : out) {
    if (IsContourPointType(r.type)) {
      if (r.type == kRec3DPoint) reached = std::max(reached, double(r.z));
      continue;
    }
    came.push_back(r);
  }
  if (kept.size() != came.size()) {
    run.sound = false;
    run.fault = "records other than points were lost or added";
    return run;
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    const bool same = kept[i].type == came[i].type &&
                      (kept[i].type == kRecMinCorner ||
                       std::memcmp(&kept[i], &came[i], sizeof(TVectorRecord)) == 0);
    if (!same) {
      run.sound = false;
      run.fault = "a record other than a point changed";
      return run;
    }
  }
  const double mirror = s.mirrorDepth > 0 ? double(s.mirrorDepth) : 0.0;
  if (finite && deepest < 1e6 && std::fabs(s.mirrorDepth) < 1e6 && reached > deepest + mirror + 1e-3 * (1 + deepest)) {
    run.sound = false;
    run.fault = "a point below the deepest depth";
  }
  return run;
}

}  // namespace fuzzinput

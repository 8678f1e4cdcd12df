// One input of the profile engraving over a hostile profile curve and a
// hostile path list, shared by the libFuzzer target and the corpus replay
// test. Input bytes:
//   0      bits 0-1: the engraving mode 0-3
//   1-4    the line spacing (float; kept within 0.05-99.999 as the dialog
//          keeps it, a value that is no number taken as 1)
//   5-8    the engraving width (float; the same)
//   9-10   n, the profile curve's record count (16-bit, at most 64)
//   11-    n records of "VekAR12.TMP", then the group's vector file (a cut
//          last record is left over)
// What must hold, whatever the files: the run ends; the output keeps the
// record it began with and gains only contour starts and 3D points whose
// coordinates are numbers; the error code is 0, 1 or a path code (50-105)
// afterwards; and the segment store's grid search gives the plain scan's
// distance at every stored point moved by a little.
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
#include "paths/compensation_settings.h"
#include "relief/operations/distance_engraving.h"
#include "relief/operations/island_engraving.h"

namespace fuzzinput {

struct TEngravingRun {
  bool sound = true;
  const char* fault = "";
  size_t profileRecords = 0;
  size_t groupRecords = 0;
  size_t written = 0;  // records the engraving added
};

inline float EngravingValue(const uint8_t* p) {
  float v = 1;
  std::memcpy(&v, p, sizeof v);
  if (!std::isfinite(v)) v = 1;
  return std::clamp(v, 0.05f, 99.999f);
}

inline TEngravingRun EngravingInput(const uint8_t* data, size_t size) {
  TEngravingRun run;
  if (size < 11) return run;
  auto fail = [&](const char* why) {
    run.sound = false;
    run.fault = why;
    return run;
  };
  const int mode = data[0] & 3;
  const float spacing = EngravingValue(data + 1), width = EngravingValue(data + 5);
  uint16_t n = 0;
  std::memcpy(&n, data + 9, 2);
  const size_t available = (size - 11) / sizeof(TVectorRecord);
  run.profileRecords = std::min<size_t>({n, 64, available});
  const uint8_t* profile = data + 11;
  WriteVectorRecords("VekAR12.TMP", reinterpret_cast<const TVectorRecord*>(profile), run.profileRecords, false);
  const size_t offset = 11 + run.profileRecords * sizeof(TVectorRecord);
  const size_t groupCount = (size - offset) / sizeof(TVectorRecord);
  WriteVectorRecords("GROUP.TMP", reinterpret_cast<const TVectorRecord*>(data + offset), groupCount, false);
  std::vector<TVectorRecord> group;
  ReadVectorRecords("GROUP.TMP", -1, group);
  run.groupRecords = group.size();

  // The grid search against the plain scan, around every stored point.
  TSegmentStore store;
  if (FillSegmentStore(group, store)) {
    IndexSegmentStore(store, width);
    for (const TVectorRecord& r : store.records) {
      if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
      const double x = double(r.x) + 0.3 * width, y = double(r.y) - 0.2 * width;
      const double a = MeasureDistanceToStore(store, x, y), b = ScanDistanceToStore(store, x, y);
      if (!(a == b || (std::isnan(a) && std::isnan(b)))) return fail("the grid and the scan disagree");
    }
  }

  TVectorRecord marker{};
  marker.type = 1;
  marker.x = 7;
  WriteVectorRecords("OUT.TMP", &marker, 1, false);
  TCompensationSettings s{};
  GetParamBlock(kCompensationBlock, &s, sizeof s);
  s.engravingMode = mode;
  s.engravingSpacing = spacing;
  s.engravingWidth = width;
  ErrorCode = 0;
  RunEngravingMode("GROUP.TMP", "OUT.TMP", s, 0.866f);
  std::vector<TVectorRecord> out;
  ReadVectorRecords("OUT.TMP", -1, out);
  if (out.empty() || out[0].type != 1 || out[0].x != 7) return fail("the output lost its first record");
  run.written = out.size() - 1;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i].type != kRecContourStart && out[i].type != kRec3DPoint) return fail("a record of another type");
    if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y)) return fail("a written point is no number");
  }
  if (ErrorCode < 0 || (ErrorCode > 1 && (ErrorCode < 50 || ErrorCode > 105)))
    return fail("an error code outside the path codes");
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput

// One input of the shaping geometry, shared by the libFuzzer target and the
// seed replay test: arbitrary records (any type, huge, not numbers) as a
// vector file holding the contour to smooth, the path of a linear Z course
// or the selection saved about a reference point.
//
// Layout: [0] the smoothing edits, two bits each from the low end (0 cut the
// corners, 1 reduce, 2 delete point 2, 3 insert a point into segment 2);
// [1] the curve resolution; [2..5] the start height, [6..9] the end height
// (floats); then records of 13 bytes: type, x, y, z (floats, little-endian).
//
// What must hold: every step returns; the editor keeps its point count within
// its slots (at least 3 points once loaded, N below 5001) and never touches
// a handle slot with a removed mark; the curve has 1 + (n - 1) r points; the
// linear course adds at most one record and leaves non-point records as they
// were; the referenced copy never has more records than the selection.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cad/contour_smoothing.h"
#include "cad/reference_save.h"
#include "paths/linear_z_course.h"

namespace fuzzinput {

constexpr size_t kShapingHeader = 10;
constexpr size_t kShapingRecordLimit = 6000;

struct TShapingResult {
  bool sound = true;
  std::string fault;
  bool smoothed = false;   // the contour loaded and passed the checks
  int32_t points = 0;      // points after the edits
  bool coursed = false;    // the linear course was applied
  size_t referenced = 0;   // records of the referenced copy
};

inline TShapingResult RunShapingInput(const uint8_t* data, size_t size) {
  TShapingResult result;
  const auto fail = [&](const std::string& fault) {
    if (result.sound) result.fault = fault;
    result.sound = false;
  };
  if (size < kShapingHeader) return result;
  std::vector<TVectorRecord> records;
  for (size_t at = kShapingHeader; at + sizeof(TVectorRecord) <= size && records.size() < kShapingRecordLimit;
       at += sizeof(TVectorRecord)) {
    TVectorRecord r{};
    std::memcpy(&r, data + at, sizeof r);
    records.push_back(r);
  }
  TSmoothingEditor e;
  if (LoadSmoothingRecords(records, e) && CheckSmoothingPoints(e)) {
    result.smoothed = true;
    e.curveResolution = int16_t(kSmoothingResolutionMin + data[1] % (kSmoothingResolutionMax - 1));
    ComputeSmoothingHandles(e);
    for (int step = 0; step < 4; ++step) {
      const int op = (data[0] >> (2 * step)) & 3;
      if (op == 0) CutCornersAtThirds(e);
      else if (op == 1) ReduceSmoothingPoints(e);
      else if (op == 2) DeleteSmoothingPoint(e, 2);
      else InsertSmoothingPoint(e, 2, TPointRecord{kRecLinePoint, e.points[1].x, e.points[2].y});
      if (e.N < 4 || e.N >= kSmoothingSlots) fail("point count out of the slots: " + std::to_string(e.N));
      if (!result.sound) return result;
    }
    for (int32_t k = 1; k < e.N; ++k)
      if (e.points[size_t(k)].type == 0) fail("a removed point left in place");
    const std::vector<TVectorRecord> curve = BuildSmoothingCurve(e);
    if (curve.size() != size_t(1 + (e.N - 2) * e.curveResolution)) fail("curve of " + std::to_string(curve.size()));
    result.points = e.N - 1;
  }
  float startZ = 0, endZ = 0;
  std::memcpy(&startZ, data + 2, sizeof startZ);
  std::memcpy(&endZ, data + 6, sizeof endZ);
  std::vector<TVectorRecord> path = records;
  result.coursed = ComputeLinearZCourse(path, startZ, endZ);
  if (path.size() > records.size() + 1 || path.size() < records.size()) fail("the course changed the record count");
  if (!result.coursed && path.size() != records.size()) fail("a refused course changed the records");
  const auto kept = [](const std::vector<TVectorRecord>& list) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : list)
      if (r.type != kRecLinePoint && r.type != kRec3DPoint) out.push_back(r);
    return out;
  };
  const std::vector<TVectorRecord> before = kept(records), after = kept(path);
  if (before.size() != after.size() ||
      (!before.empty() && std::memcmp(before.data(), after.data(), before.size() * sizeof(TVectorRecord)) != 0))
    fail("a record other than a point changed");
  TReferenceScan scan;
  if (ScanReferenceRecords(records, scan)) {
    result.referenced = BuildReferencedCopy(records, scan.kind, scan.candidates[4]).size();
    if (result.referenced > records.size()) fail("the copy grew");
  }
  return result;
}

}  // namespace fuzzinput

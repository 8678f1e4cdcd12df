// One input of the relief guide's drawing maps, shared by the libFuzzer
// target and the corpus replay test. Layout:
//   byte 0        settings: bits 0-1 the factor pair (below), bit 2 the
//                 drawing counts as a path file
//   the rest      13-byte records: the drawing as the guide holds it in
//                 "VekAR2.TMP" (a part record at the end is left out)
// The records are moved by (dx, dy) and back, scaled by f and distorted by
// (fx, fy) as the guide's commands do, with the pairs
//   0: f 0.5, (2, 0.25)   1: f 1000, (0.001, 1000)   2: f 0.001, (1, 3)
//   3: the factors the limit makes of -7 and NaN
// What must hold: the count and every type stay; a record of a type the maps
// leave alone (tool and text records, layer and pass-through records) keeps
// every byte; a path file's head keeps its counts in z; finite records
// within 1e6 mm stay finite; a move and the move back give each position
// within 1e-3 mm; a typed factor comes out of the limit in 0.001 .. 1000.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_guide_drawing.h"

namespace fuzzinput {

constexpr size_t kGuideFuzzRecords = 4096;  // records used; more are ignored
constexpr float kGuideFuzzReach = 1e6f;

struct TGuideFuzzRun {
  bool sound = true;
  size_t records = 0;
};

inline bool GuideFuzzMapped(uint8_t type) {
  switch (type) {
    case kRecMinCorner: case kRecMaxCorner: case kRecLinePoint: case kRecContourStart: case kRec3DPoint:
    case kRecArc: case kRecBezierControl1: case kRecBezierControl2: case kRecBezierEnd: case kRecSplineStartEnd:
    case kRecSplinePoint:
    case kRecArcCentre: case kRecEllipseRadii: case kRecEllipticArc: case kRecCurveListPoint:
    case kRecCurvePieceEnd: case kRecAltContourStart:
      return true;
    default:
      return false;
  }
}

inline bool GuideFuzzFinite(const TVectorRecord& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::fabs(r.x) <= kGuideFuzzReach &&
         std::fabs(r.y) <= kGuideFuzzReach && std::fabs(r.z) <= kGuideFuzzReach;
}

// The maps kept what they must keep of before in after.
inline bool GuideFuzzKept(const std::vector<TVectorRecord>& before, const std::vector<TVectorRecord>& after,
                          bool pathFile, bool mustStayFinite) {
  if (before.size() != after.size()) return false;
  for (size_t i = 0; i < before.size(); ++i) {
    const TVectorRecord &b = before[i], &a = after[i];
    if (a.type != b.type) return false;
    if (!GuideFuzzMapped(b.type) && std::memcmp(&a, &b, sizeof a) != 0) return false;
    if (pathFile && (b.type == kRecMinCorner || b.type == kRecMaxCorner) && std::memcmp(&a.z, &b.z, 4) != 0)
      return false;
    if (mustStayFinite && GuideFuzzFinite(b) && GuideFuzzMapped(b.type) &&
        !(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z)))
      return false;
  }
  return true;
}

inline TGuideFuzzRun RunGuideDrawingMaps(const uint8_t* data, size_t size) {
  TGuideFuzzRun run;
  if (size < 1) return run;
  const uint8_t settings = data[0];
  const bool pathFile = (settings & 4) != 0;
  std::vector<TVectorRecord> records;
  for (size_t at = 1; at + sizeof(TVectorRecord) <= size && records.size() < kGuideFuzzRecords;
       at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, data + at, sizeof r);
    records.push_back(r);
  }
  run.records = records.size();
  const int32_t n = int32_t(records.size());

  static const float kPairs[4][3] = {{0.5f, 2, 0.25f}, {1000, 0.001f, 1000}, {0.001f, 1, 3}, {-7, NAN, -7}};
  const float* pair = kPairs[settings & 3];
  const float f = LimitGuideFactor(std::fabs(pair[0])), fx = LimitGuideFactor(pair[1]),
              fy = LimitGuideFactor(pair[2]);
  for (float v : {f, fx, fy})
    if (!(v >= kGuideLeastFactor && v <= kGuideMostFactor)) run.sound = false;

  // A move and the move back.
  std::vector<TVectorRecord> moved = records;
  MoveGuideRecords(moved.data(), n, 12.5, -7.25);
  if (!GuideFuzzKept(records, moved, true, true)) run.sound = false;
  MoveGuideRecords(moved.data(), n, -12.5, 7.25);
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord &b = records[i], &a = moved[i];
    if (!GuideFuzzFinite(b) || !IsPositionRecordType(b.type)) continue;
    if (std::fabs(double(a.x) - b.x) > 1e-3 + 1e-6 * std::fabs(b.x) ||
        std::fabs(double(a.y) - b.y) > 1e-3 + 1e-6 * std::fabs(b.y))
      run.sound = false;
  }

  // Scaled and distorted: a factor of 1000 on 1e6 mm stays within a float.
  std::vector<TVectorRecord> scaled = records;
  ScaleGuideRecords(scaled.data(), n, f, pathFile);
  if (!GuideFuzzKept(records, scaled, pathFile, true)) run.sound = false;
  std::vector<TVectorRecord> distorted = records;
  DistortGuideRecords(distorted.data(), n, fx, fy);
  if (!GuideFuzzKept(records, distorted, true, true)) run.sound = false;
  return run;
}

}  // namespace fuzzinput

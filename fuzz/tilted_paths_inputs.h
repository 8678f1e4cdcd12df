// One input of the multi-axis paths: the tilted following over a relief,
// the even tilt of small contours, the rotation of the tilt correction and
// the conversions of the four machine kinds, shared by the libFuzzer target
// and the corpus replay test. Layout:
//   byte 0        settings: bits 0-1 the slope filter (3 counts as 0), bit 2
//                 the Z-zero reference, bit 3 a dead band of 0.05 rad, bit 4
//                 the engraving depth straight down, bit 5 offsets of 0.1 rad
//   bytes 1-128   a relief header (TReliefHeader), taken as it comes
//   then          cells of 16 bits for rows x cells of the header when that
//                 is at most kTiltFuzzCells (else no cells); cells the input
//                 lacks are without height
//   the rest      13-byte records: the path
// What must hold: the status is "already tilted" exactly when the path holds
// an angle record, "no relief" exactly when the relief cannot carry a
// path, else done; every point written follows an angle record with z 0;
// every angle lies within the limits; with a finite header every number
// written is finite; the even tilt changes angle records only, and only to
// angles within the limits; the rotation keeps every record that is no
// point, angle or contour start in order and writes at most four records
// per point; the three-axis conversion is the path without its angle
// records, the others keep their swivels within the limits and write at
// most six records per record (a start its origin and, at its first point,
// two moves; a point two; a path end its retreat, the origin and itself);
// with finite input every result is finite.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/projection_params.h"
#include "fuzz/relief_grid_input.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "projection/multi_axis_projection.h"
#include "projection/multi_axis_setups.h"
#include "relief/machining/tilted_relief_following.h"

namespace fuzzinput {

constexpr size_t kTiltFuzzCells = 1 << 14;
constexpr size_t kTiltFuzzRecords = 48;   // records used; more are ignored
constexpr float kTiltFuzzReach = 200;     // |coordinate| beyond this: the record is left out
constexpr float kTiltFuzzLimit = 0.75f;   // the angle limits, radians
constexpr float kTiltFuzzStep = 0.5f;     // the path steps

struct TTiltFuzzRun {
  bool reached = false;  // a usable relief and a path with points was followed
  bool sound = true;
  int16_t status = -1;
  size_t written = 0;    // records written by the following
};

inline bool TiltFuzzFinite(const TVectorRecord& r) { return FuzzRecordWithin(r, kTiltFuzzReach); }

inline bool TiltFuzzAngleWithin(float a) { return a >= -kTiltFuzzLimit - 1e-6f && a <= kTiltFuzzLimit + 1e-6f; }

inline TTiltFuzzRun RunTiltedPaths(const uint8_t* data, size_t size) {
  TTiltFuzzRun run;
  if (size < 1 + sizeof(TReliefHeader)) return run;
  const uint8_t settings = data[0];
  TReliefGrid g;
  size_t at = ReadFuzzReliefGrid(data, size, kTiltFuzzCells, g);
  std::vector<TVectorRecord> records;
  bool tilted = false;
  for (; at + sizeof(TVectorRecord) <= size && records.size() < kTiltFuzzRecords; at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, data + at, sizeof r);
    if (!TiltFuzzFinite(r)) continue;
    records.push_back(r);
    if (r.type == kRecTiltAngles) tilted = true;
  }

  TProjectionParams p;
  std::memset(&p, 0, sizeof p);
  p.StepX = p.StepY = kTiltFuzzStep;
  p.AngleAUpper = p.AngleBUpper = kTiltFuzzLimit;
  p.AngleALower = p.AngleBLower = -kTiltFuzzLimit;
  p.AngleDeadBand = (settings & 8) != 0 ? 0.05f : 0;
  p.AxisOffsetSwitch = (settings & 16) != 0 ? 2 : 1;
  p.AngleAOffset = p.AngleBOffset = (settings & 32) != 0 ? 0.1f : 0;
  const int filter = (settings & 3) == 3 ? 0 : settings & 3;
  std::vector<TVectorRecord> out;
  run.status = FollowRecordsWithTiltedTool(g, (settings & 4) != 0, records, p, 1, 0.25f, filter, out);
  run.written = out.size();
  const bool usable = TiltReliefUsable(g);
  const int16_t want = !usable ? kTiltNotRead : tilted ? kTiltAlreadyTilted : kTiltDone;
  if (run.status != want) run.sound = false;
  if (run.status != kTiltDone && !out.empty()) run.sound = false;
  run.reached = run.status == kTiltDone && !out.empty();

  const TReliefHeader& h = g.header;
  const bool finiteHeader = std::isfinite(h.zUnit) && std::fabs(h.zUnit) < 1e30f && std::isfinite(h.originZ) &&
                            std::isfinite(h.stepX) && std::isfinite(h.stepY) && std::isfinite(h.originX) &&
                            std::isfinite(h.originY);
  for (size_t i = 0; i < out.size(); ++i) {
    const TVectorRecord& r = out[i];
    if (r.type == kRecContourStart || r.type == kRec3DPoint) {
      if (i == 0 || out[i - 1].type != kRecTiltAngles || out[i - 1].z != 0) run.sound = false;
      if (finiteHeader && (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))) run.sound = false;
    } else if (r.type == kRecTiltAngles) {
      if (!TiltFuzzAngleWithin(r.x) || !TiltFuzzAngleWithin(r.y)) run.sound = false;
    }
  }

  // The even tilt of the result, and of the path as it came.
  for (std::vector<TVectorRecord>* records2 : {&out, &records}) {
    std::vector<TVectorRecord> evened = *records2;
    EvenOutContourTiltRecords(evened.data(), int32_t(evened.size()), 50, 60);
    for (size_t i = 0; i < evened.size(); ++i) {
      const TVectorRecord& was = (*records2)[i];
      const TVectorRecord& now = evened[i];
      if (now.type != was.type) run.sound = false;
      if (now.type != kRecTiltAngles) {
        if (std::memcmp(&now, &was, sizeof now) != 0) run.sound = false;
      } else if (records2 == &out && (!TiltFuzzAngleWithin(now.x) || !TiltFuzzAngleWithin(now.y))) {
        run.sound = false;
      }
    }
  }
  // The rotation of the correction and the machine conversions, of the
  // result and of the path as it came.
  const double turnA = (settings & 64) != 0 ? 0.3 : -0.05, turnB = (settings & 128) != 0 ? -0.2 : 0.1;
  for (const std::vector<TVectorRecord>* path : {&out, &records}) {
    const bool finiteIn = path == &records || finiteHeader;
    const std::vector<TVectorRecord> turned = RotateTiltedRecords(path->data(), int32_t(path->size()), turnA, turnB);
    size_t points = 0;
    std::vector<TVectorRecord> kept, keptTurned;
    for (const TVectorRecord& r : *path) {
      if (r.type == kRecLinePoint || r.type == kRec3DPoint) ++points;
      else if (r.type != kRecTiltAngles && r.type != kRecContourStart && r.type != kRecAltContourStart) kept.push_back(r);
    }
    for (const TVectorRecord& r : turned) {
      if (finiteIn && (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))) run.sound = false;
      if (r.type != kRecLinePoint && r.type != kRec3DPoint && r.type != kRecTiltAngles && r.type != kRecContourStart)
        keptTurned.push_back(r);
    }
    if (turned.size() > kept.size() + 4 * points) run.sound = false;
    if (keptTurned.size() != kept.size() ||
        (!kept.empty() && std::memcmp(kept.data(), keptTurned.data(), kept.size() * sizeof(TVectorRecord)) != 0))
      run.sound = false;

    for (int16_t kind = 1; kind <= 4; ++kind) {
      TProjectionParams q;
      SetProjectionParamsDefaults(q);
      q.MachineKind = kind;
      q.TableRotation = (settings & 64) != 0 ? 0.5f : 0;
      q.AxisDistance = 40;
      const TMultiAxisResult res = ConvertMultiAxisRecords(*path, q);
      size_t withoutAngles = 0;
      for (const TVectorRecord& r : *path)
        if (r.type != kRecTiltAngles) ++withoutAngles;
      if (kind == 1 && res.records.size() != withoutAngles) run.sound = false;
      if (res.records.size() > 6 * path->size() + 8) run.sound = false;
      for (const TVectorRecord& r : res.records) {
        if (finiteIn && (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))) run.sound = false;
        if (r.type == kRecTiltAngles && kind > 1 && (r.y > q.SwivelUpper + 1e-6f || r.y < q.SwivelLower - 1e-6f))
          run.sound = false;
      }
    }
  }
  return run;
}

}  // namespace fuzzinput

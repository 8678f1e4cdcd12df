// One input of the arc-fitting move buffer, shared by the libFuzzer target
// and the seed replay test: arbitrary moves (huge, not numbers, repeats,
// any record type) through AddPathPoint with recording hooks.
//
// Layout: [0] flags: 1 the vhf limit, 2 the type-5 refinement; [1..4] the
// tolerance (a float, taken as the drivers take it: 0 unless above 0 and
// finite); [5] MachineStatus is set once this many calls came (0 never);
// then records of 13 bytes: type, x, y, z (floats, little-endian).
//
// What must hold: every step returns; every call names finite numbers
// (an arc's centre, radius, angles and end too); every call ends exactly at
// a move handed in, each at a later one than the call before (nothing
// repeated or reordered); nothing is sent once MachineStatus is set.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/arc_fit_buffer.h"
#include "machine/machine_driver.h"

namespace fuzzinput {

constexpr size_t kArcFitHeader = 6;

struct TArcFitResult {
  bool sound = true;
  std::string fault;
  size_t straightCalls = 0;
  size_t arcCalls = 0;
};

struct TArcFitRecorder {
  const std::vector<TVectorRecord>* moves = nullptr;
  TArcFitResult* result = nullptr;
  size_t next = 0;  // first move a call may end at
  size_t calls = 0;
  size_t failAfter = 0;
  void Break(const std::string& fault) {
    if (result->sound) result->fault = fault;
    result->sound = false;
  }
  void Ends(float x, float y, const float* z) {
    if (MachineStatus != 0) Break("sent while MachineStatus is set");
    size_t k = next;
    while (k < moves->size() &&
           !((*moves)[k].x == x && (*moves)[k].y == y && (z == nullptr || (*moves)[k].z == *z)))
      ++k;
    if (k == moves->size()) Break("a call ends at no later move");
    next = k + 1;
    if (failAfter != 0 && ++calls >= failAfter) MachineStatus = 3 + 8 * 256;
  }
};

inline TArcFitResult RunArcFitInput(const uint8_t* data, size_t size) {
  TArcFitResult result;
  uint8_t head[kArcFitHeader] = {};
  std::memcpy(head, data, size < kArcFitHeader ? size : kArcFitHeader);
  float tolerance = 0.0f;
  std::memcpy(&tolerance, head + 1, 4);
  if (!(tolerance > 0.0f) || !std::isfinite(tolerance)) tolerance = 0.0f;
  std::vector<TVectorRecord> moves;
  for (size_t at = kArcFitHeader; at + 13 <= size; at += 13) {
    TVectorRecord r;
    std::memcpy(&r, data + at, 13);
    moves.push_back(r);
  }
  // What a call may end at: the moves the buffer takes (rapid, feed) that
  // are numbers.
  std::vector<TVectorRecord> sendable;
  for (const TVectorRecord& r : moves)
    if ((r.type == kRecContourStart || r.type == kRec3DPoint) && std::isfinite(r.x) && std::isfinite(r.y) &&
        std::isfinite(r.z))
      sendable.push_back(r);

  TArcFitRecorder recorder;
  recorder.moves = &sendable;
  recorder.result = &result;
  recorder.failAfter = head[5];
  TArcFitProfile profile;
  profile.scaleMidpointLimit = (head[0] & 1) != 0;
  profile.refineMiddlePoint = (head[0] & 2) != 0;
  profile.driver = &recorder;
  profile.sendStraightMove = [](void* d, bool, float x, float y, float z) {
    auto* rec = static_cast<TArcFitRecorder*>(d);
    ++rec->result->straightCalls;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) rec->Break("straight move not finite");
    rec->Ends(x, y, &z);
  };
  profile.sendArcMove = [](void* d, const TArcFitState& arc, float x, float y) {
    auto* rec = static_cast<TArcFitRecorder*>(d);
    ++rec->result->arcCalls;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(arc.ArcCentreX) || !std::isfinite(arc.ArcCentreY) ||
        !std::isfinite(arc.ArcRadius) || !std::isfinite(arc.ArcSweep) || !std::isfinite(arc.ArcStartAngle))
      rec->Break("arc not finite");
    rec->Ends(x, y, nullptr);
  };

  MachineStatus = 0;
  TArcFitState state;
  state.PathPoints = std::make_unique<TVectorRecord[]>(kPathPointCapacity);
  state.ArcTolerance = tolerance;
  for (const TVectorRecord& m : moves) AddPathPoint(state, profile, m);
  FlushPathBuffer(state, profile);
  ReleaseArcFitState(state);
  MachineStatus = 0;
  return result;
}

}  // namespace fuzzinput

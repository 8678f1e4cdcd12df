// The move buffer of the drivers whose controllers take arcs (types 4 and
// 5): feed moves of one Z level are collected while they lie on one circle
// within the arc tolerance, and each such stretch goes out as one arc
// command; points that do not fit go out as straight moves. A rapid move, a
// change of Z, a change of feed and every other command of the driver empty
// the buffer first, so the controller gets moves and commands in the order
// the run gave them.
//
// The first buffered point is always one the machine has been sent to (the
// start of the stretch); a stretch ends at its last point, which starts the
// next one. Every point handed in reaches the machine, in order: as the end
// of a straight move, or on an arc that passes it within the tolerance.
// Nothing is buffered or sent while MachineStatus is set, and a point with a
// coordinate that is not a finite number is never sent.
#pragma once

#include <cstdint>
#include <memory>

#include "model/vector_records.h"

constexpr uint16_t kPathPointCapacity = 1000;
constexpr float kNoBufferZ = -99999.0f;
// 2 + 2 cos 50 degrees: a turn of more than 50 degrees is a corner.
constexpr double kArcCornerThreshold = 3.2855752;
// The widest angle (radians) an inscribed chord may span: 10 degrees, the
// pieces of a circle drawn as points; a polygon of wider pieces stays one.
constexpr double kArcFitInscribedChordAngle = 0.17453293;

struct TArcFitState {
  float ArcTolerance = 0.0f;  // mm; 0: every move goes out at once
  std::unique_ptr<TVectorRecord[]> PathPoints;  // kPathPointCapacity, made once per open
  uint16_t PathPointCount = 0;
  float BufferZ = kNoBufferZ;
  float LastChord = 0.0f;  // chord of the previous fit test; 0 after each stretch
  bool FitOk = false;
  TVectorRecord MiddlePoint{};
  float ArcRadius = 0.0f;      // at most 9999.999
  float ArcStartAngle = 0.0f;  // radians 0..2 pi of the first point
  float ArcSweep = 0.0f;       // radians, positive counter-clockwise
  float ArcCentreX = 0.0f, ArcCentreY = 0.0f;
  float ArcCounterClockwise = 0.0f;  // 1.0 or 0.0
  // The middle point of the last fit that held and the number of points it
  // held for: a stretch goes out on the circle that was checked.
  TVectorRecord FitMiddlePoint{};
  uint16_t FitMiddleCount = 0;
};

// What a driver adds to the buffer: its limits and its two move commands.
struct TArcFitProfile {
  // Chord midpoints may lie ArcTolerance x RadiusToleranceFactor (radius)
  // off the circle (vhf); else ArcTolerance.
  bool scaleMidpointLimit = false;
  // A chord of at most kArcFitInscribedChordAngle whose ends lie on the
  // circle is measured from the place an inscribed chord of its length has
  // its midpoint: a circle the program drew as points goes out as arcs, not
  // as the straight pieces of its drawing (vhf).
  bool inscribedChords = false;
  // Up to two tries of moving the middle point towards the centre (type 5).
  bool refineMiddlePoint = false;
  void* driver = nullptr;
  void (*sendStraightMove)(void* driver, bool rapid, float x, float y, float z) = nullptr;
  // The arc of state (ArcStartAngle, ArcSweep, ArcRadius, ArcCentreX,
  // ArcCentreY) from the machine's position to (endX, endY).
  void (*sendArcMove)(void* driver, const TArcFitState& arc, float endX, float endY) = nullptr;
};

// The profile's moves sent to driver's SendStraightMove(rapid, x, y, z) and
// SendArcMove(arc, endX, endY).
template <typename TDriver>
void BindArcFitDriver(TArcFitProfile& profile, TDriver* driver) {
  profile.driver = driver;
  profile.sendStraightMove = [](void* d, bool rapid, float x, float y, float z) {
    static_cast<TDriver*>(d)->SendStraightMove(rapid, x, y, z);
  };
  profile.sendArcMove = [](void* d, const TArcFitState& arc, float x, float y) {
    static_cast<TDriver*>(d)->SendArcMove(arc, x, y);
  };
}

// The arc tolerance of the parameter image (block 0, byte 27); 0 when it is
// not above 0 or not a number.
float ReadArcTolerance();

// At open: the point buffer made when there is none, emptied, and the
// tolerance read again.
void OpenArcFitState(TArcFitState& state);
// At close: the buffer given back; what it held is gone.
void ReleaseArcFitState(TArcFitState& state);

// One move of the driver: type 11 rapid, 12 feed, any other type empties
// the buffer.
void AddPathPoint(TArcFitState& state, const TArcFitProfile& profile, const TVectorRecord& move);
// A driver's move: without a tolerance sent at once as a straight move
// (never with a coordinate that is not a number), else into the buffer as a
// rapid (11) or feed (12) point.
void AddDriverMove(TArcFitState& state, const TArcFitProfile& profile, bool rapid, float x, float y, float z);
// Sends what is buffered (a record of type 0).
void FlushPathBuffer(TArcFitState& state, const TArcFitProfile& profile);
// The same, but the point the machine then stands at stays as the first of
// the buffer: after a change of feed the next feed moves of its level
// continue a stretch from there instead of starting with a straight move.
void FlushPathBufferKeepingPosition(TArcFitState& state, const TArcFitProfile& profile);

// The fit test on the first n buffered points (3 <= n <= count); sets
// LastChord, MiddlePoint and FitOk.
bool TryArcFit(TArcFitState& state, const TArcFitProfile& profile, uint16_t n);
// The arc from a through b to c into the state's arc fields.
void ComputeArcParameters(TArcFitState& state, const TVectorRecord& a, const TVectorRecord& b,
                          const TVectorRecord& c);

// Height paths: marked contours turned into path records whose z is the
// height offset (mm) of a swept cross-section profile at that point, for
// the height stamping along paths (path_stamping). Type 11 and 27 records
// are moves (the stamping resets the z of a type 11 to 0), type 12 draws to
// its point with the profile raised by its z.
//
// Used by the cross-section relief ("RWEAVE": lifts at the crossings of the
// paths, in the middle or at a picked point, run-outs into the ground at
// contour ends) and the weave strand ("RWEAS1": one contour with two smooth
// height transitions).
//
// The walk: the distance along the path (x and y, the jumps between
// contours included) is written into the z of every contour record first
// (AccumulatePathDistances). A flat copy appends the records up to a
// distance t with one z, cutting the segment that reaches t; a flank does
// the same but splits every piece into parts no longer than its sample
// step and takes each point's z from a transition table (falling: height
// [trunc(d / step)], rising: height[9999 - trunc(d / step)], d measured
// from the flank's start). The output grows as needed.
//
// Events of the cross-section relief, processed by position (ties in list
// order): 1 crossing with this strand over, 2 under, 3 contour start with
// run-out, 4 contour end with run-out, 5 plain start, 6 plain end; a
// processed event gets kind 0; events at 100000 mm or more are never
// processed.
//
// Crossings: every segment (record i-1 to i) against every later
// non-adjacent one, leaving out the jumps to a contour start; found through
// a grid of cells (segments sorted into the cells their boxes touch, the
// pairs of each cell tested once), then handled in the order (i, j) an
// all-pairs search would find them, so the over and under order does not
// depend on the grid. A crossing where segment i starts and segment j ends
// (the closing point of a closed contour) is none.
//
// Error words (returned; 0 = built): 2 fewer than 2 contour records, 3 a
// lift in the middle of several contours (or, for the strand, several
// contours), 4 the strand's middle stretch within 0.01 of an end, 5 more
// crossings than the event list holds (message 1097), 1105 no events, 1106
// a centre height below 0.0002, 1 Esc in the crossing search. With an
// error the path is not stamped.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/operations/profile_tables.h"

// Path limits.
constexpr double kHeightPathEventLimit = 100000;  // events at or beyond: not processed
constexpr double kHeightPathMinRunOut = 0.01;     // a shorter run-out is not made
constexpr double kHeightPathMinLift = 0.001;      // crossing height at least h0 + this
constexpr float kHeightPathMinTableSize = 0.0001f;  // smallest size of a generated table
constexpr int kCrossingFlankSteps = 40;           // samples per flank
constexpr const char* kTransitionTableFile = "VekAR2.TMP";
// Error words of the builders.
constexpr int16_t kHeightPathEsc = 1;
constexpr int16_t kHeightPathTooFewRecords = 2;
constexpr int16_t kHeightPathBadContours = 3;
constexpr int16_t kHeightPathNoEvents = 1105;
constexpr int16_t kHeightPathFlatProfile = 1106;
constexpr int16_t kHeightPathMiddleOutside = 4;  // the strand's middle stretch does not fit
constexpr int16_t kHeightPathTooManyEvents = 5;  // more crossings than kHeightPathEventMax events hold
constexpr size_t kHeightPathEventMax = 4000000;  // events of one path at most
// Centre heights below this build nothing (error word 1106).
constexpr double kHeightPathMinCentreHeight = 0.0002;

enum TPathEventKind : uint8_t {
  kEventDone = 0,
  kEventOver = 1,
  kEventUnder = 2,
  kEventStartRunOut = 3,
  kEventEndRunOut = 4,
  kEventPlainStart = 5,
  kEventPlainEnd = 6,
};

struct TPathEvent {
  uint8_t kind;
  double position;  // mm along the path
};

// Record types that start a contour in a height path walk.
inline bool IsHeightPathStart(uint8_t type) { return type == kRecContourStart || type == kRecAltContourStart; }

// The z of every record becomes its distance from record 0; returns the
// length. several: a contour start after record 0.
double AccumulatePathDistances(std::vector<TVectorRecord>& records, bool& several);

// The crossings of the path (distances in z) as events, kinds by the over
// flag, which turns after every crossing when alternate is set. Returns 0,
// kHeightPathEsc or kHeightPathTooManyEvents (events emptied).
int16_t FindPathCrossings(const std::vector<TVectorRecord>& records, std::vector<TPathEvent>& events, bool& over,
                       bool alternate);
// The distance along the path of the point nearest to (x, y) on a segment
// ending in a line point; false when there is none.
bool FindNearestPathPosition(const std::vector<TVectorRecord>& records, double x, double y, double& position);

// The walk of one height path over contour records with distances in z.
struct THeightPathWalk {
  const std::vector<TVectorRecord>* contour = nullptr;
  std::vector<TVectorRecord>* out = nullptr;
  size_t next = 1;        // the next contour record
  TVectorRecord cur{};    // the current point
  double curDist = 0;     // its distance
};
// Starts at contour record 0 (the caller appends the first output records).
void StartHeightPathWalk(THeightPathWalk& w, const std::vector<TVectorRecord>& contour,
                         std::vector<TVectorRecord>& out);
void AppendHeightPathRecord(THeightPathWalk& w, uint8_t type, double x, double y, double z);
// Flat copy to t with z = v.
void FlatCopyTo(THeightPathWalk& w, double t, double v);
// A flank from s to t: each point's z = sign x the table's height at its
// distance from s, falling or rising; pieces split by sampleStep.
void FlankTo(THeightPathWalk& w, double s, double t, double sign, const TProfileTable& table, bool rising,
             double sampleStep);
// The height a flank takes at d from its start.
double FlankHeight(const TProfileTable& table, double d, bool rising);

// A transition table: the shape of the code for the size (at least
// 0.0001), written as "VekAR2.TMP" and loaded with its length scaled to
// length; code 5 is turned upside down (so every table falls from the size
// to 0).
void BuildTransitionTable(int code, double size, double length, TProfileTable& table);

// The first peak of the profile heights: from 0, each later height taken
// while it is greater than the one before.
double ProfileCentreHeight(const TPointRecord* points, int32_t count);

// The message that reports an error word of a builder (0 for none).
int16_t HeightPathErrorMessage(int16_t error);

// A builder of a height path from the store's contours for centre height h0.
using THeightPathBuilder =
    std::function<int16_t(std::vector<TVectorRecord>& contours, std::vector<TVectorRecord>& path, double h0)>;
// The profile file swept along the built height path into the current
// relief (the float work relief in the float relief mode), combined by
// mode; newFlag shows the spans. h0 is the first peak of the float profile
// or the first height of the 16-bit table. False when nothing was combined:
// a profile file missing or under 2 bytes (its name shown), a 16-bit table
// of no length, a builder failure (its message shown; no work buffer is
// opened, so no copy is kept), Esc.
bool StampHeightPathRelief(const std::string& profileName, float lowerLimit, uint8_t mode, bool newFlag,
                           const THeightPathBuilder& build);

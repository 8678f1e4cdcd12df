// The cord (kind "KORDEL"): a cross-section profile swept along the marked
// contours (open or closed) as the cord's body, slanted strands stamped
// across it at a regular period, and only the body under a strand kept,
// raised by the strand; merged into the current relief by the operation's
// combination mode.
//
// With W the body profile's width, V the cross gradient (percent) and A
// the cross distance: extra spacing f = A / 100 x V x W / 50 (at least
// 0.01), strand period h = V x W / 50 + f (at least W / 10), strand
// half-length d = W - V x W / 100 (at least 0.01), strand profile size s =
// V x W / 100 (at least 0.01), the strand profile the round arc of size s.
// The paths are cut into dashes of h / 2 with gaps of h / 2, fitted to a
// whole number of periods per contour; at the end of every dash a strand
// from P - (cos a, sin a) d to P + (cos a, sin a) d is stamped, a = the
// dash's direction + pi/2 + the cross angle; one more at the last point
// when it lies 0.9 h or more from the last strand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgCordTitle = 2573;

struct TCordSizes {
  double spacing = 0;     // f
  double period = 0;      // h
  double halfLength = 0;  // d
  double strandSize = 0;  // s
};
TCordSizes ComputeCordSizes(double width, double gradient, double distance);

// The strand segments (a type-11 and a type-10 record each) for the paths;
// false when the dashes cannot be held (message 1097 is the caller's).
bool BuildCordStrands(const TVectorRecord* records, int32_t count, const TCordSizes& sizes, double angle,
                      std::vector<TVectorRecord>& strands);
// The direction (radians) of the dash that ends at record end of list,
// starting at start.
double GetStrandDirection(const std::vector<TVectorRecord>& list, size_t start, size_t end, double period);

// The rows: profile 1, gradient 2, distance 3, angle 4, lower limit 5, mode
// rows from 6, active 12, OK 13.
constexpr int kCordProfileRow = 1, kCordGradientRow = 2, kCordDistanceRow = 3, kCordAngleRow = 4,
              kCordLowerRow = 5, kCordModeRows = 6;
extern const TGeneratorKind CordKind;
extern const TGeneratorSteps<TCordParams> CordSteps;

void GenerateCordRelief(uint8_t flag);
void ReplayCord(int32_t n);
// A ".PLI" name against the project folder, any other through the standard
// profiles (empty: the first).
void ResolveCordProfileName(std::string& name, int maxLength);
// The store's paths laid as a cord with the body profile of "SPVERL.TMP";
// nothing for an empty name (the float twin in 4-byte mode).
void ComputeCord(const std::string& profileName, const TCordParams& p, bool echo);
void LayCordIntoWorkRows(const TVectorRecord* records, int32_t count, const TPointRecord* body, int32_t bodyCount,
                         const TCordParams& p, bool echo);
void LayCordIntoFloatRows(const TVectorRecord* records, int32_t count, const TPointRecord* body, int32_t bodyCount,
                          const TCordParams& p, bool echo);

// A contour already cut in depth passes, taken back to the one-depth path
// its passes were cut from, so that a holding tab or a lead move picked on
// any of its passes is set on that path and the passes are cut again: the
// tab then stands on every pass below its top, the lead enters every pass.
//
// The passes of a contour (depth_passes.h) are contours of 3D points, one
// per level, each beginning with a contour start (type 11) at the same
// point; a ramped pass runs forward along its first stretch and back while
// it descends, then the path at its level. From the records alone:
//   - a pass's level is its deepest point; its ramp is the run from its
//     first point out and back to the start (the same points in reverse,
//     never climbing), its ramp length the XY length of that run and the
//     level the run starts at its first point's depth;
//   - the one-depth path is the deepest pass after its ramp: points at its
//     level become line points (type 10, z 0, the tool's depth), points
//     above it stay 3D points (tabs, lead ramps) at their depth.
// Cutting again repeats each pass at its own level with its own ramp, so a
// block keeps the levels and ramps it had whatever settings cut it (the
// cutting-depth form, the pass table, a mirror depth).
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"

// One pass of a contour.
struct TPassCut {
  double level = 0;       // depth of the pass (positive downwards)
  double rampFrom = 0;    // depth its ramp starts at
  double rampLength = 0;  // XY length of its ramp; 0: a straight plunge
};

// The passes of one contour in a list of records.
struct TPassedContour {
  std::vector<int32_t> firsts, ends;  // [first, end) of each pass, in record order
  std::vector<TPassCut> passes;       // in the same order
  std::vector<TVectorRecord> path;    // the one-depth path (start first)
  double depth = 0;                   // the deepest level: where its line points lie
};

// Two points within this (XY) are one point of a pass.
constexpr double kPassPointTolerance = 0.001;

// What FindPassedContour found.
enum TPassedFind : uint8_t {
  kPassedNone = 0,        // the nearest contour holds a line point (or there is none): not in passes
  kPassedFound = 1,       // its passes and its one-depth path
  kPassedUnreadable = 2,  // 3D points only, but no passes read from the top down
};

// The contour of records nearest to (px, py), when it is made of 3D points
// only, and every other such contour that starts where it starts (its other
// passes). Their levels must run from the top down (each pass deeper than
// the one before) and each must keep a path after its ramp.
TPassedFind FindPassedContour(const std::vector<TVectorRecord>& records, double px, double py,
                              TPassedContour& found);

// Every contour of records cut in passes, read as FindPassedContour reads a
// picked one: each contour of 3D points with the later ones that start where
// it starts, in the order of their first passes. Groups of fewer than
// leastPasses passes are left out; groups whose passes are not read from the
// top down are left out and counted in unreadable.
void FindAllPassedContours(const std::vector<TVectorRecord>& records, size_t leastPasses,
                           std::vector<TPassedContour>& found, int32_t& unreadable);

// The passes of path cut again: for each pass in order, the path at its
// level (line points at the level, 3D points no deeper than it), ramped as
// before; appended to out. path's line points lie at depth. False when the
// user stopped it with Esc (out then holds part of it).
bool CutPassesAgain(const std::vector<TVectorRecord>& path, const std::vector<TPassCut>& passes, double depth,
                    std::vector<TVectorRecord>& out);

// records with the passes of found replaced by replacement, which stands
// where the first of them stood.
std::vector<TVectorRecord> ReplacePassedContour(const std::vector<TVectorRecord>& records,
                                                const TPassedContour& found,
                                                const std::vector<TVectorRecord>& replacement);

// The ring surface: a surface of revolution about a vertical axis through
// the ring centre whose cross-section is the profile "ProjAr08.TMP" (x the
// radius from the axis, y the surface height there; the points run
// outwards). The depth under a point at radius r below the profile's top T:
//   i  the first profile index 1 .. n with x_i >= r (binary search while
//      the radii never fall, the scan otherwise; n when there is none)
//   P  point i - 1; g = max(r - P.x, 0.0001); h = max(x_i - P.x, g)
//   depth = T - (P.y + (y_i - P.y) g / h), and 0 beyond the last radius.
// The draping takes depths inside the ring's own box (centre +- the last
// radius, widened by half the step) and 0 outside, whatever the view shows.
//
// The radial unrolling moves each point of the drawing along its ray from
// the centre so that its distance d becomes the radius R at which the
// profile's length, walked from its first point, reaches d (a point within
// 0.001 of the centre stays; beyond the profile's length R is its last
// radius).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/projection_params.h"
#include "model/vector_records.h"

constexpr float kRingPathKind = 32;
constexpr double kRingLeastGap = 0.0001;       // g and h of the depth at least this
constexpr double kRingCentreStays = 0.001;     // mm: a point this close to the centre is not moved
constexpr double kRingEmitGap = 0.005;         // mm: a mapped point this close to the last one is dropped
constexpr float kRingHoldTolerance = 0.001f;   // mm: depths this close count as one run
constexpr int16_t kMsgRingReferenceRadius = 2388;
constexpr int16_t kMsgRingUnrollTitle = 2176;

struct TRingSurface {
  std::vector<TVectorRecord> points;  // the profile in file order
  double top = 0;                     // T
  double cx = 0, cy = 0;
  bool rising = true;                 // the radii never fall: binary search
  // The draping box; no box (every point inside) while boxed is false.
  bool boxed = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The surface from profile records; the box from the last radius and step.
TRingSurface MakeRingSurface(const std::vector<TVectorRecord>& profile, double top, double cx, double cy,
                             double step);
double RingDepth(const TRingSurface& ring, double x, double y);
// The radial unrolling of one point (x, y moved, z kept).
void MapPointOntoRing(const std::vector<TVectorRecord>& profile, double cx, double cy, double& x, double& y);
// The records of a drawing unrolled radially (step: the segment cut); arcs
// and curves go as their points.
std::vector<TVectorRecord> MapRecordsOntoRing(const std::vector<TVectorRecord>& in,
                                              const std::vector<TVectorRecord>& profile, double cx, double cy,
                                              double step);

// The ring unit's loop (9942, side menu 42); params go back to block 5.
void RunRingProjectionLoop(TProjectionParams& params);

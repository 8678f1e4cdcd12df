// The body of revolution of the several-radii surface ("Polyradius"): its
// axis runs along X or Y, its radius follows the profile curve
// "ProjAr08.TMP" (x the position along the axis, y the radius there), and it
// is cut in as a trough or stands raised on the base plane.
//
// Radius r(s) at the position s along the axis, from the points P0 .. Pn-1:
//   j = the first index from 1 upward with Pj.x >= s, at most n - 1;
//   with P = Pj-1 and Q = Pj: d = s - P.x (at least kSeveralRadiiMinStep),
//   e = Q.x - P.x (at least d), r = P.y + d (Q.y - P.y) / e;
//   r = 0 when s > Q.x.
// Before the first point the first radius holds, after the last there is no
// body, two points at one x make a step. j is found by binary search when
// the loaded x never falls (checked once per load), else by the scan: the
// two give the same j. A profile of fewer than two points is no body.
//
// Depth at (x, y), positive downward (b the distance across the axis):
//   trough: sqrt(r^2 - b^2) where |b| < r, else 0;
//   raised: Rmax - sqrt(r^2 - b^2) where |b| < r, else Rmax.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"
#include "frame/projection_params.h"

constexpr double kSeveralRadiiMinStep = 0.0001;  // d of r(s) is at least this

struct TSeveralRadiiBody {
  const TVectorRecord* points = nullptr;  // P0 .. P(count - 1); x along the axis, y the radius
  int32_t count = 0;
  float rMax = 0;  // the largest radius (0 for an empty profile)
  float rMin = 0;  // the smallest radius
  bool rising = false;  // x never falls from point to point
  bool alongX = true;
  float axisPosition = 0;  // Y of an axis along X, X of an axis along Y
  bool trough = true;
};

// rising, rMax and rMin from the points.
void MeasureSeveralRadiiProfile(TSeveralRadiiBody& body);
// j of r(s) by the scan (any profile) and by binary search (a rising one);
// both need count >= 2.
int32_t FindRadiusSegmentByScan(const TVectorRecord* points, int32_t count, double s);
int32_t FindRadiusSegmentBySearch(const TVectorRecord* points, int32_t count, double s);
// r(s); 0 for a profile of fewer than two points.
double RadiusAlongAxis(const TSeveralRadiiBody& body, double s);
float SeveralRadiiDepthAt(const TSeveralRadiiBody& body, double x, double y);

// The profile loaded into ProjectionVectorBuffer (up to 5000 records of the
// file; records whose x or y is not a number are left out). With offset
// (mode 'H': -ball radius for a trough, +ball radius for a raised body) the
// curve is replaced by its offset curve. Negative radii become 0. A missing
// or empty file gives an empty profile (Rmax 0). The axis and its sense come
// from the settings.
void LoadSeveralRadiiBody(const std::string& name, const TProjectionParams& p, bool ballOffset,
                          TSeveralRadiiBody& body);

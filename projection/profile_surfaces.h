// The surfaces of the polyline, two-polyline and elliptic dome units as
// depth functions (positive downward, 0 at the highest point).
//
// Profile depth at the coordinate a over the points P0 .. Pcount (x rising,
// y the surface height, top the highest y the depths are measured from):
//   i = the first index from 1 to count - 1 with x(i) >= a, else count;
//   c = a - x(i-1), at least kProfileMinStep;
//   depth = top - (y(i-1) + c (y(i) - y(i-1)) / max(x(i) - x(i-1), c));
//   0 beyond the last point (a > x(i)); before the first the first point's
//   depth. i is found by binary search when the loaded x never falls
//   (checked once per load), else by the scan: the two give the same i.
//
// The elliptic dome: centre (cx, cy), semi-axis A along X, B along Y and
// in depth, cap height H (> 0 a hollow H deep, <= 0 a dome standing |H|
// above its base). With s = ((x - cx) q)^2 + (y - cy)^2, q = B / A:
//   hollow: t = sqrt(B^2 - s) - (B - H) where s < B^2 and t > 0, else 0;
//   dome:   min(B - sqrt(B^2 - s), |H|) where s < B^2, else |H|.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "frame/projection_params.h"

constexpr double kProfileMinStep = 0.0001;  // c of the profile depth is at least this
constexpr float kEllipseEdgeGap = 0.01f;    // |H| <= B - gap; A, B >= |H| + gap
constexpr float kEllipseAxisMax = 9999.999f;

// One loaded profile (copied out of the shared vector buffer).
struct TProfileCurve {
  std::vector<TVectorRecord> points;  // P0 .. Pcount
  float top = 0;                      // highest y of the points
  float low = 0;                      // lowest y
  bool rising = false;                // x never falls
};

// i of the profile depth by the scan (any profile) and by binary search (a
// rising one); count is the last index, at least 1.
int32_t FindProfileSegmentByScan(const TVectorRecord* points, int32_t count, double a);
int32_t FindProfileSegmentBySearch(const TVectorRecord* points, int32_t count, double a);
// The depth of the profile surface at a, measured down from top; 0 for a
// profile of fewer than two points.
float EvaluateProfileDepth(const TProfileCurve& curve, float top, double a);
// rising, top and low from the points; records whose x or y is no number
// are left out first.
void MeasureProfileCurve(TProfileCurve& curve);
// The profile file loaded through the projection profile loader (the ball
// offset curve with ballOffset) into curve.
void LoadProfileCurve(const char* name, bool ballOffset, float ballRadius, TProfileCurve& curve);

// The layout area widened by half the step on every side.
TExtentsPair WidenedDomain(const TExtentsPair& layout, float step);
bool InsideDomain(const TExtentsPair& box, double x, double y);

// --- polyline and two-polyline surfaces ------------------------------------------------------
enum TProfileCombination : uint8_t { kProfilesOr = 0, kProfilesAnd = 1, kProfilesAdd = 2 };
struct TPolylineSurface {
  TProfileCurve x, y;  // x: the profile along X (or the only one), y: along Y
  float top = 0;       // the depths are measured from this height
  bool alongX = true;  // one profile: swept along X (it runs along Y)
  bool two = false;    // both profiles, combined
  uint8_t combination = kProfilesOr;
  TExtentsPair box{};
};
float PolylineSurfaceDepthAt(const TPolylineSurface& s, double x, double y);
// The two profile depths combined by the rule: OR the larger, AND the smaller, ADD their sum.
float CombineProfileDepths(uint8_t combination, float alongX, float alongY);
// The grey preview's depths of one screen row of the layout (n pixels from
// world x0 in steps of dx at world y): one profile swept along X gives one
// depth for the whole row, swept along Y one depth per column; two profiles
// are computed at every second column from the left, each depth standing
// for its pixel and the next.
void PolylineShadingRowDepths(const TPolylineSurface& s, double y, double x0, double dx, int n,
                              std::vector<float>& depths);
// The depth range of the grey preview.
float PolylineShadingRange(const TPolylineSurface& s);

// --- elliptic dome ---------------------------------------------------------------------------
struct TEllipticDome {
  double cx = 0, cy = 0, h = 0, a = 0, b = 0, q = 1;  // a, b the working semi-axes
};
// The working semi-axes: the stored ones, or with the ball offset reduced
// (hollow) or grown (dome) by the ball radius. A working semi-axis below 0,
// or an A of 0 that leaves no ratio, gives a flat surface (both 0, q 1) and
// sets invalid (the caller warns with message 27).
TEllipticDome PrepareEllipticDome(const TProjectionParams& p, bool ballOffset, bool& invalid);
float EllipticDomeDepthAt(const TEllipticDome& d, double x, double y);
// Half the footprint along Y: sqrt(B^2 - (B - |H|)^2).
double EllipseFootprintRadius(double b, double h);

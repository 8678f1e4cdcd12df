// Profile, two-profile and elliptic dome surfaces.
#include "projection/profile_surfaces.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "projection/projection_services.h"

// Turns height profiles and elliptic dome parameters into depths for the projection passes and the
// grey preview. LoadProfileCurve copies the loaded points out of the shared buffer, and
// MeasureProfileCurve sets top, low and rising, which must be measured again whenever the points
// change because rising selects the segment search. Single points and preview rows both go through
// EvaluateProfileDepth and, for two profiles, CombineProfileDepths. The dome is separate:
// PrepareEllipticDome derives the working axes once, then EllipticDomeDepthAt uses them for each
// point.
int32_t FindProfileSegmentByScan(const TVectorRecord* points, int32_t count, double a) {
  assert(count >= 1);
  for (int32_t i = 1; i <= count - 1; ++i)
    if (double(points[i].x) >= a) return i;
  return count;
}

// Needs x that never falls. With x = 0, 10, 20, 30 and count 3, a = 12 gives 2, and a = 25 gives 3
// because index 3 is the fallback and is not compared.
int32_t FindProfileSegmentBySearch(const TVectorRecord* points, int32_t count, double a) {
  assert(count >= 1);
  const TVectorRecord* first = points + 1;
  const TVectorRecord* last = points + count;  // indices 1 .. count - 1
  const TVectorRecord* found =
      std::lower_bound(first, last, a, [](const TVectorRecord& r, double v) { return double(r.x) < v; });
  return int32_t(found - points);  // count when none
}

float EvaluateProfileDepth(const TProfileCurve& curve, float top, double a) {
  const int32_t count = int32_t(curve.points.size()) - 1;
  if (count < 1) return 0;
  const TVectorRecord* p = curve.points.data();
  const int32_t i = curve.rising ? FindProfileSegmentBySearch(p, count, a) : FindProfileSegmentByScan(p, count, a);
  assert(i >= 1 && i <= count);
  const TVectorRecord& P = p[i - 1];
  const TVectorRecord& Q = p[i];
  // Only the fallback index count can get here with a beyond Q, so this is the end of the profile.
  if (a > double(Q.x)) return 0;
  // Before the first point c shrinks to the minimum step, which holds the depth close to that of
  // P.
  const double c = std::max(a - double(P.x), kProfileMinStep);
  // Equal x values make e equal c, so the height of Q results and nothing is divided by zero. P
  // (0, 5), Q (10, 1), top 5 and a = 2.5 give 5 - (5 - 1) = 1.
  const double e = std::max(double(Q.x) - double(P.x), c);
  return float(double(top) - (double(P.y) + c * (double(Q.y) - double(P.y)) / e));
}

void MeasureProfileCurve(TProfileCurve& curve) {
  // Must come first: comparisons with NaN are false, so such an x would leave rising true and
  // mislead the binary search.
  std::erase_if(curve.points, [](const TVectorRecord& r) { return !std::isfinite(r.x) || !std::isfinite(r.y); });
  curve.top = curve.low = 0;
  curve.rising = true;
  for (size_t i = 0; i < curve.points.size(); ++i) {
    const TVectorRecord& r = curve.points[i];
    if (i == 0 || r.y > curve.top) curve.top = r.y;
    if (i == 0 || r.y < curve.low) curve.low = r.y;
    if (i > 0 && r.x < curve.points[i - 1].x) curve.rising = false;
  }
}

void LoadProfileCurve(const char* name, bool ballOffset, float ballRadius, TProfileCurve& curve) {
  TProjectionProfile loaded;
  LoadProjectionProfile(name, ballOffset, loaded, ballRadius);
  curve.points.clear();
  // lastIndex 0 is an empty file or a single point; either has no segment.
  const int32_t records = loaded.lastIndex > 0 ? loaded.lastIndex + 1 : 0;
  assert(records <= kProjectionBufferRecords);
  curve.points.assign(ProjectionVectorBuffer, ProjectionVectorBuffer + records);
  MeasureProfileCurve(curve);
}

TExtentsPair WidenedDomain(const TExtentsPair& layout, float step) {
  TExtentsPair box = layout;
  const float half = step / 2;
  box.minCorner.x -= half;
  box.minCorner.y -= half;
  box.maxCorner.x += half;
  box.maxCorner.y += half;
  return box;
}

bool InsideDomain(const TExtentsPair& box, double x, double y) {
  return x >= box.minCorner.x && x <= box.maxCorner.x && y >= box.minCorner.y && y <= box.maxCorner.y;
}

float PolylineSurfaceDepthAt(const TPolylineSurface& s, double x, double y) {
  if (!InsideDomain(s.box, x, y)) return 0;
  if (!s.two) return EvaluateProfileDepth(s.x, s.top, s.alongX ? y : x);
  // Both profiles are measured from the higher top: with tops 5 and 3 the peak of the lower one
  // has depth 2.
  return CombineProfileDepths(s.combination, EvaluateProfileDepth(s.x, s.top, x), EvaluateProfileDepth(s.y, s.top, y));
}

float CombineProfileDepths(uint8_t combination, float alongX, float alongY) {
  switch (combination) {
    case kProfilesAnd:
      return std::min(alongX, alongY);
    case kProfilesAdd:
      return alongX + alongY;
    default:
      return std::max(alongX, alongY);
  }
}

void PolylineShadingRowDepths(const TPolylineSurface& s, double y, double x0, double dx, int n,
                              std::vector<float>& depths) {
  depths.assign(size_t(std::max(n, 0)), 0.0f);
  if (!s.two) {
    if (s.alongX) std::fill(depths.begin(), depths.end(), EvaluateProfileDepth(s.x, s.top, y));
    else
      for (int k = 0; k < n; ++k) depths[size_t(k)] = EvaluateProfileDepth(s.x, s.top, x0 + k * dx);
    return;
  }
  const float alongY = EvaluateProfileDepth(s.y, s.top, y);
  for (int k = 0; k < n; k += 2) {
    const float d = CombineProfileDepths(s.combination, EvaluateProfileDepth(s.x, s.top, x0 + k * dx), alongY);
    depths[size_t(k)] = d;
    // With n = 5 columns 0, 2 and 4 are computed, and the last has no partner to fill.
    if (k + 1 < n) depths[size_t(k + 1)] = d;
  }
}

float PolylineShadingRange(const TPolylineSurface& s) {
  if (!s.two) return s.x.top - s.x.low;
  // The sum can reach both ranges together: top 10 with lows 4 and 7 gives 6 + 3 = 9, while the
  // other rules give 10 - 4 = 6.
  if (s.combination == kProfilesAdd) return (s.top - s.x.low) + (s.top - s.y.low);
  return s.top - std::min(s.x.low, s.y.low);
}

TEllipticDome PrepareEllipticDome(const TProjectionParams& p, bool ballOffset, bool& invalid) {
  TEllipticDome d;
  d.cx = p.EllipseCentreX;
  d.cy = p.EllipseCentreY;
  d.h = p.EllipseHeight;
  d.a = p.EllipseSemiAxisX;
  d.b = p.EllipseSemiAxisY;
  if (ballOffset) {
    const double ball = d.h > 0 ? -double(p.BallRadius) : double(p.BallRadius);
    d.a += ball;
    d.b += ball;
  }
  // Written as a negation so that NaN also counts as invalid.
  invalid = !(d.a > 0 && d.b >= 0 && std::isfinite(d.a) && std::isfinite(d.b) && std::isfinite(d.h));
  if (invalid) {
    // No ratio B / A: the surface stays flat rather than dividing by zero.
    d.a = d.b = 0;
    d.q = 1;
    if (!std::isfinite(d.h)) d.h = 0;
    return d;
  }
  d.q = d.b / d.a;
  return d;
}

float EllipticDomeDepthAt(const TEllipticDome& d, double x, double y) {
  const double u = y - d.cy, v = x - d.cx;
  // Scaling x by q turns the ellipse into a circle of radius B.
  const double s = (v * d.q) * (v * d.q) + u * u;
  const double b2 = d.b * d.b;
  if (d.h > 0) {
    if (!(s < b2)) return 0;
    // B = 10 and H = 4 give t = 10 and depth 4 at the centre; at s = 64 t is 6 and the depth
    // reaches 0.
    const double t = std::sqrt(b2 - s);
    return t > d.b - d.h ? float(t - (d.b - d.h)) : 0.0f;
  }
  const double rim = std::fabs(d.h);
  if (!(s < b2)) return float(std::min(d.b, rim));
  return float(std::min(d.b - std::sqrt(b2 - s), rim));
}

double EllipseFootprintRadius(double b, double h) {
  const double r = b - std::fabs(h);
  // B = 10 and |H| = 4 give 100 - 36 = 64, so the radius is 8.
  const double k2 = b * b - r * r;
  return k2 > 0 ? std::sqrt(k2) : 0.0;
}

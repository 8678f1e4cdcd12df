// Depth functions of the cylinder, cone and saddle surfaces; the V-cutter placement.
#include "projection/surface_depths.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/math_constants.h"

namespace {

// Computes how deep a curved surface lies below its highest point at a given position, and where a
// V-cutter comes to rest on a cylinder. A surface is used in two steps: a Prepare function turns
// the parameters into a small struct, then the matching DepthAt function evaluates that struct
// point by point. Cylinder and saddle rest on SegmentDepth, while the cone interpolates radius and
// height along its axis itself. The V-cutter part likewise builds a cylinder and a tool first and
// passes both to ToolShapeDepth for each point.
constexpr float kOutsideTrough = -9999.999f;  // raw trough depth beyond the circle

}  // namespace

// With w = 10, the trough h = 2 gives 2 at d = 0, 0.66 at d = 5 and 0 from d = 6 outward; the
// crest h = -2 gives 0, 1.34 and 2 at the same places. h = 0 takes the crest branch and is flat,
// because the cap |h| is then 0.
float SegmentDepth(float d, float h, float w) {
  const float d2 = d * d, w2 = w * w;
  if (h > 0) {
    const float raw = d2 > w2 ? kOutsideTrough : std::sqrt(w2 - d2);
    return raw > w - h ? raw - (w - h) : 0.0f;
  }
  const float depth = d2 > w2 ? w : w - std::sqrt(w2 - d2);
  return std::min(depth, std::fabs(h));
}

float SectionHalfWidth(float r, float h) {
  const float ah = std::fabs(h);
  return std::sqrt(std::max(0.0f, r * r - (r - ah) * (r - ah)));
}

float WorkingRadius(float r, float h, float ball, bool ballOffset, bool& negative) {
  float w = r;
  if (ballOffset) w = h > 0 ? r - ball : r + ball;
  // The flag is set but not cleared here, so one flag can gather the result of several sections;
  // the caller has to start it at false.
  if (w < 0) {
    negative = true;
    w = 0;
  }
  return w;
}

// --- cylinder -----------------------------------------------------------------------------

TCylinderSurface PrepareCylinderSurface(const TProjectionParams& p, bool ballOffset, bool& negative) {
  TCylinderSurface c;
  c.position = p.RadiusAxisPosition;
  c.height = p.RadiusHeight;
  c.q = WorkingRadius(p.RadiusRadius, p.RadiusHeight, p.BallRadius, ballOffset, negative);
  c.alongX = p.RadiusAxis == 1;
  return c;
}

float CylinderDepthAt(const TCylinderSurface& c, double x, double y) {
  const float u = float((c.alongX ? y : x) - c.position);
  return SegmentDepth(u, c.height, c.q);
}

float WrapAcrossAxis(float coordinate, float position, float radius) {
  if (!(radius > 0)) return position;
  const double a = (double(coordinate) - position) / radius;
  // Beyond a quarter turn the sine would fall again and fold points back towards the axis, hence
  // the limit on the angle.
  const double c = radius * std::sin(std::min(std::fabs(a), M_PI / 2));
  return float(a > 0 ? position + c : position - c);
}

// --- cone ---------------------------------------------------------------------------------

bool PrepareConeSurface(const TProjectionParams& p, const TExtentsPair& layout, bool ballOffset, TConeSurface& c,
                        bool& negative) {
  c.alongX = p.ConeAxis == 1;
  c.start = c.alongX ? layout.minCorner.x : layout.minCorner.y;
  c.length = c.alongX ? layout.maxCorner.x - layout.minCorner.x : layout.maxCorner.y - layout.minCorner.y;
  c.position = p.ConeAxisPosition;
  c.r1 = WorkingRadius(p.ConeRadius1, p.ConeHeight1, p.BallRadius, ballOffset, negative);
  c.r2 = WorkingRadius(p.ConeRadius2, p.ConeHeight2, p.BallRadius, ballOffset, negative);
  c.h1 = p.ConeHeight1;
  c.dh = p.ConeHeight2 - p.ConeHeight1;
  c.hMax = std::max(std::fabs(p.ConeHeight1), std::fabs(p.ConeHeight2));
  // ConeDepthAt divides by the length, so the surface must not be evaluated after a false result
  // even though its fields are filled.
  return c.length != 0 && std::isfinite(c.length);
}

float ConeDepthAt(const TConeSurface& c, double x, double y) {
  assert(c.length != 0);
  const double s = (c.alongX ? x : y) - c.start;
  const double b = (c.alongX ? y : x) - c.position;
  // The fraction is not clamped: points outside the layout area continue the cone in a straight
  // line. Radii 10 and 20 with heights 2 and 4 give r = 15 and h = 3 halfway.
  const double f = s / c.length;
  const double r = c.r1 + (double(c.r2) - c.r1) * f;
  const double h = c.h1 + double(c.dh) * f;
  const double b2 = b * b, r2 = r * r;
  if (c.h1 > 0) {
    if (!(b2 < r2)) return 0.0f;
    const double t = std::sqrt(r2 - b2);
    return t > r - h ? float(t - (r - h)) : 0.0f;
  }
  // The crest line itself slopes, and the lift is 0 at the end with the larger |height|. Heights
  // -4 and -2 give dh = 2, so the crest lies at 0 at the start and at 2 at the far end, while both
  // flanks stop at hMax = 4.
  const double lift = c.dh >= 0 ? c.dh * f : std::fabs(c.dh) * (1 - f);
  const double depth = b2 < r2 ? r - std::sqrt(r2 - b2) + lift : r + lift;
  return float(std::min(depth, double(c.hMax)));
}

// --- saddle -------------------------------------------------------------------------------

TSaddleSurface PrepareSaddleSurface(const TProjectionParams& p, bool ballOffset, bool& negative) {
  TSaddleSurface s;
  s.axisY = p.SaddleAxisY;
  s.axisX = p.SaddleAxisX;
  s.h1 = p.SaddleHeight1;
  s.h2 = p.SaddleHeight2;
  s.w1 = WorkingRadius(p.SaddleRadius1, p.SaddleHeight1, p.BallRadius, ballOffset, negative);
  s.w2 = WorkingRadius(p.SaddleRadius2, p.SaddleHeight2, p.BallRadius, ballOffset, negative);
  return s;
}

float SaddleDepthAt(const TSaddleSurface& s, double x, double y) {
  return SegmentDepth(float(y - s.axisY), s.h1, s.w1) + SegmentDepth(float(x - s.axisX), s.h2, s.w2);
}

float SaddleShadingRange(const TSaddleSurface& s, const TExtentsPair& layout) {
  // Copies: the records are packed, and std::clamp and std::max take references.
  const float minX = layout.minCorner.x, minY = layout.minCorner.y;
  const float maxX = layout.maxCorner.x, maxY = layout.maxCorner.y;
  const float y0 = std::clamp(float(s.axisY), minY, std::max(minY, maxY));
  const float x0 = std::clamp(float(s.axisX), minX, std::max(minX, maxX));
  auto c1 = [&](float d) { return SegmentDepth(d, s.h1, s.w1); };
  auto c2 = [&](float d) { return SegmentDepth(d, s.h2, s.w2); };
  const float p = std::max({std::fabs(c1(0) + c2(layout.minCorner.x - x0)),
                            std::fabs(c1(0) + c2(layout.maxCorner.x - x0)), std::fabs(c1(0) + c2(0))});
  const float q = std::max({std::fabs(c2(0) + c1(layout.minCorner.y - y0)),
                            std::fabs(c2(0) + c1(layout.maxCorner.y - y0)), std::fabs(c2(0) + c1(0))});
  // Each of p and q follows one axis line. For two crests, -2 and -3, in a wide layout they are 3
  // and 2, and the corners, off both axes, reach the sum 5.
  const bool sameSign = (s.h1 > 0 && s.h2 > 0) || (s.h1 < 0 && s.h2 < 0);
  return sameSign ? p + q : std::max(p, q);
}

// --- V-cutter -----------------------------------------------------------------------------

TToolShapeCylinder MakeToolShapeCylinder(float radius, float height, bool alongX, float position, float plunge) {
  TToolShapeCylinder c;
  const bool trough = height > 0;
  c.mode = alongX ? (trough ? kShapeTroughX : kShapeRaisedX) : (trough ? kShapeTroughY : kShapeRaisedY);
  c.position = position;
  if (trough) {
    c.w = float(radius + kTroughWidening * plunge);
    // Taking b from the widened radius keeps the depth on the axis: radius 10, height 2 and plunge
    // 2 give w = 10.7 and b = 8.7, still 2 deep.
    c.b = c.w - height;
  } else {
    c.w = radius;
    c.b = std::fabs(height);
  }
  return c;
}

TToolShapeTool MakeToolShapeTool(float flankAngleDegrees, float tipRadius) {
  TToolShapeTool t;
  t.t = std::tan(double(flankAngleDegrees) * kDegree);
  // The negated comparison also replaces a NaN tangent; a0 below divides by t.
  if (!(std::fabs(t.t) >= kVCutterGuard)) t.t = kVCutterGuard;
  t.tip = tipRadius;
  t.a0 = t.tip / t.t;
  return t;
}

namespace {

double Guarded(double v) { return std::fabs(v) < kVCutterGuard ? kVCutterGuard : v; }

}  // namespace

float ToolShapeDepth(const TToolShapeCylinder& cyl, const TToolShapeTool& tool, float& c, float z) {
  const double w = cyl.w, b = cyl.b, p = cyl.position;
  if (cyl.mode == kShapeRaisedX || cyl.mode == kShapeRaisedY) {
    const double s = double(c) - p;
    const double depth = s * s < w * w ? w - std::sqrt(w * w - s * s) : w;
    return float(std::min(depth, b) + z);
  }
  const double a = std::fabs(p - c);
  if (a >= w) return z;
  const double t = tool.t;
  const double d = z * t + tool.tip;  // half width of the groove at the surface
  const double e = a + d < w ? std::sqrt(w * w - (a + d) * (a + d)) - b : -b;  // outer edge
  const double f = a - d < w ? std::sqrt(w * w - (a - d) * (a - d)) - b : -b;  // inner edge
  // The placement is solved on the side below the axis and mirrored at the end. Each flank is a
  // line through its groove edge, and k is where the two lines cross.
  const double u = p - a;
  const double g = Guarded(u + d) / t + f;
  const double j = Guarded(u - d);
  const double k = Guarded((t / 2) * (g - e + j / t));  // lateral position of the apex
  // The crossing is that of a sharp point; a0 takes off the part missing at the tip. With w = 10,
  // b = 8, p = 20, t = 1, tip = 0, c = 17 and z = 1, k is 17.32 and the depth 2.48.
  const double depth = g - k / t - tool.a0;
  if (depth < z) return z;
  c = float(c <= p ? k : p + std::fabs(p - k));
  return float(depth);
}

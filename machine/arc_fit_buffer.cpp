// Arc-fitting move buffer of the types 4 and 5.
#include "machine/arc_fit_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/arc_fit_setting.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"

namespace {


constexpr double kFitNudge = 0.0001;     // raise of the first point's y while it meets another's
constexpr int kFitMostNudges = 100;       // in double every raise moves y; a bound all the same
constexpr float kFitLargestRadius = 9999.999f;
constexpr float kFitCollinearRadius = 9999.99f;
constexpr double kFitSmallestRadius = 0.017;
constexpr double kFitSmallestSweep = kPi / 180.0;  // one degree
constexpr double kFitMiddleStep = 0.6;  // refinement: this much of the tolerance towards the centre

bool IsFiniteMove(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z); }

void SendBufferedStraight(const TArcFitProfile& p, const TVectorRecord& r) {
  if (MachineStatus != 0 || p.sendStraightMove == nullptr) return;
  p.sendStraightMove(p.driver, r.type == kRecContourStart, r.x, r.y, r.z);
}

// Distance of (x, y) from the line through a and b (from a when they meet).
double FitDistanceFromLine(double x, double y, const TVectorRecord& a, const TVectorRecord& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0.0)) return std::hypot(x - a.x, y - a.y);
  return std::fabs((x - a.x) * dy - (y - a.y) * dx) / length;
}

// Where the perpendicular bisector of the chord from point 1 to point n
// first crosses the run (onAPoint: the nearer point of the piece it crosses,
// not the first or last); the point at index n div 2 when it does not.
void FindMiddlePoint(const TVectorRecord* p, uint16_t n, TVectorRecord& middle, bool onAPoint) {
  TVectorRecord m = p[0];
  MakeMidpointRecord(p[0], p[n - 1], m);
  const double dx = double(p[n - 1].x) - p[0].x, dy = double(p[n - 1].y) - p[0].y;
  const double length = std::hypot(dx, dy);
  if (length > 0.0) {
    const double ux = -dy / length, uy = dx / length;
    for (uint16_t k = 1; k < n; ++k) {
      const double ex = double(p[k].x) - p[k - 1].x, ey = double(p[k].y) - p[k - 1].y;
      const double det = ex * uy - ux * ey;
      if (det == 0.0) continue;
      const double wx = double(p[k - 1].x) - m.x, wy = double(p[k - 1].y) - m.y;
      const double s = (ux * wy - uy * wx) / det;
      if (!(s >= 0.0 && s <= 1.0)) continue;
      middle = p[k];
      middle.type = kRecLinePoint;
      // Inscribed chords: the nearer end of the crossed piece lies on the
      // circle, the crossing inside it by the piece's height.
      const uint16_t nearer = s < 0.5 ? uint16_t(k - 1) : k;
      if (onAPoint && nearer > 0 && nearer < n - 1) {
        middle.x = p[nearer].x;
        middle.y = p[nearer].y;
        return;
      }
      middle.x = float(p[k - 1].x + s * ex);
      middle.y = float(p[k - 1].y + s * ey);
      return;
    }
  }
  middle = p[n / 2];
  middle.type = kRecLinePoint;
}

// The deviation check of the first n points against the circle through
// point 1, the middle point and point n; largest the greatest distance met.
bool CheckFitDeviation(const TArcFitState& s, const TArcFitProfile& profile, uint16_t n, const TVectorRecord& middle,
                    TVectorRecord& circle, double& largest) {
  const TVectorRecord* p = s.PathPoints.get();
  ComputeCircleThroughPoints(p[0], middle, p[n - 1], circle);
  const bool onLine = circle.type == 0;  // collinear: the chord is the "circle"
  auto distance = [&](double x, double y) {
    if (onLine) return FitDistanceFromLine(x, y, p[0], p[n - 1]);
    // Coordinates in mm are far from overflow: the plain root of the squares
    // serves (hypot costs several times as much in this inner loop).
    const double dx = x - circle.x, dy = y - circle.y;
    return std::fabs(double(circle.z) - std::sqrt(dx * dx + dy * dy));
  };
  largest = 0.0;
  const double tolerance = s.ArcTolerance;
  for (uint16_t k = 1; k < n; ++k) {
    const double d = distance(p[k].x, p[k].y);
    if (!(d < tolerance)) {
      largest = std::isfinite(d) ? d : HUGE_VAL;
      return false;
    }
    if (d > largest) largest = d;
  }
  double limit = tolerance;
  if (profile.scaleMidpointLimit) limit *= RadiusToleranceFactor(onLine ? kFitCollinearRadius : float(circle.z));
  const double radius = circle.z;
  const double widestChord = 2.0 * radius * std::sin(kArcFitInscribedChordAngle / 2.0);
  for (uint16_t k = 1; k < n; ++k) {
    const double mx = (double(p[k - 1].x) + p[k].x) / 2.0, my = (double(p[k - 1].y) + p[k].y) / 2.0;
    double d = distance(mx, my);
    const double half = ComputeRecordDistanceXY(p[k - 1], p[k]) / 2.0;
    if (profile.inscribedChords && !onLine && half * 2.0 <= widestChord) {
      // Its ends are on the circle (checked above): the midpoint of such a
      // chord lies inside by the chord's height.
      const double height = radius - std::sqrt(std::max(0.0, radius * radius - half * half));
      d = std::fabs(radius - std::hypot(mx - circle.x, my - circle.y) - height);
    }
    if (!(d < limit)) {
      largest = std::isfinite(d) ? d : HUGE_VAL;
      return false;
    }
    if (d > largest) largest = d;
  }
  return true;
}

// Every point 2..n-1 of the stretch lies within the tolerance of the chord
// from point 1 to point n: one straight move does them justice.
bool StretchOnChord(const TArcFitState& s, uint16_t n) {
  const TVectorRecord* p = s.PathPoints.get();
  for (uint16_t k = 1; k + 1 < n; ++k) {
    const TVectorRecord& a = p[0];
    const TVectorRecord& b = p[n - 1];
    // Distance from the segment, not the endless line: a run that turns back
    // on itself is not a straight move.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((double(p[k].x) - a.x) * dx + (double(p[k].y) - a.y) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double d = std::hypot(a.x + t * dx - p[k].x, a.y + t * dy - p[k].y);
    if (!(d <= s.ArcTolerance)) return false;
  }
  return true;
}

// Sends the stretch of the first n (at least 3) points; point n starts the
// next one.
void EmitStretch(TArcFitState& s, const TArcFitProfile& profile, uint16_t n) {
  const TVectorRecord* p = s.PathPoints.get();
  if (s.FitMiddleCount == n) {
    s.MiddlePoint = s.FitMiddlePoint;
  } else {
    FindMiddlePoint(p, n, s.MiddlePoint, profile.inscribedChords);
  }
  ComputeArcParameters(s, p[0], s.MiddlePoint, p[n - 1]);
  const bool arcUsable = std::isfinite(s.ArcCentreX) && std::isfinite(s.ArcCentreY) &&
                         std::isfinite(s.ArcSweep) && std::isfinite(s.ArcStartAngle);
  if (!(s.ArcRadius >= kFitSmallestRadius) || !arcUsable) {
    // Too small to be an arc: the points themselves, the last included (it
    // starts the next stretch, so the machine must have been there).
    for (uint16_t k = 1; k < n; ++k) SendBufferedStraight(profile, p[k]);
  } else if (std::fabs(double(s.ArcSweep)) <= kFitSmallestSweep || s.ArcRadius >= kFitLargestRadius) {
    // Nearly straight: one move to the end where the points allow it.
    if (StretchOnChord(s, n)) {
      SendBufferedStraight(profile, p[n - 1]);
    } else {
      for (uint16_t k = 1; k < n; ++k) SendBufferedStraight(profile, p[k]);
    }
  } else if (MachineStatus == 0 && profile.sendArcMove != nullptr) {
    profile.sendArcMove(profile.driver, s, p[n - 1].x, p[n - 1].y);
  }
  s.LastChord = 0.0f;
  s.FitMiddleCount = 0;
}

void EmitAllBuffered(TArcFitState& s, const TArcFitProfile& profile) {
  if (s.PathPointCount == 2) {
    SendBufferedStraight(profile, s.PathPoints[1]);
  } else if (s.PathPointCount > 2) {
    EmitStretch(s, profile, s.PathPointCount);
  }
}

// The last two of the first `through` points become the first two.
void KeepLastTwoBuffered(TArcFitState& s, uint16_t through) {
  s.PathPoints[0] = s.PathPoints[through - 2];
  s.PathPoints[1] = s.PathPoints[through - 1];
  s.PathPointCount = 2;
}

}  // namespace

float ReadArcTolerance() {
  const float tolerance = GetArcFitTolerance();
  return tolerance > 0.0f && std::isfinite(tolerance) ? tolerance : 0.0f;
}

void OpenArcFitState(TArcFitState& state) {
  if (!state.PathPoints) state.PathPoints = std::make_unique<TVectorRecord[]>(kPathPointCapacity);
  state.PathPointCount = 0;
  state.BufferZ = kNoBufferZ;
  state.LastChord = 0.0f;
  state.FitMiddleCount = 0;
  state.ArcTolerance = ReadArcTolerance();
}

void ReleaseArcFitState(TArcFitState& state) {
  state.PathPoints.reset();
  state.PathPointCount = 0;
  state.BufferZ = kNoBufferZ;
  state.FitMiddleCount = 0;
}

void ComputeArcParameters(TArcFitState& s, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
  const double ax = a.x, bx = b.x, cx = c.x, by = b.y, cy = c.y;
  double ay = a.y;
  for (int i = 0; i < kFitMostNudges && (by - ay == 0.0 || cy - ay == 0.0); ++i) ay += kFitNudge;
  s.ArcCentreX = s.ArcCentreY = 0.0f;
  s.ArcCounterClockwise = 0.0f;
  const double k1 = (bx - ax) / (by - ay), k2 = (cx - ax) / (cy - ay);
  if (by - ay == 0.0 || cy - ay == 0.0 || k1 == k2 || !std::isfinite(k1) || !std::isfinite(k2)) {
    s.ArcRadius = kFitCollinearRadius;
    s.ArcStartAngle = 0.0f;
    s.ArcSweep = 0.0f;
    return;
  }
  const double centreX =
      ((ax + (cx - ax) / 2.0) * k2 + (cy - ay) / 2.0 - (by - ay) / 2.0 - (ax + (bx - ax) / 2.0) * k1) / (k2 - k1);
  const double centreY = ay + (by - ay) / 2.0 - (centreX - ax - (bx - ax) / 2.0) * k1;
  double radius = std::hypot(centreX - ax, centreY - ay);
  if (radius > kFitLargestRadius) radius = kFitLargestRadius;
  s.ArcCentreX = float(centreX);
  s.ArcCentreY = float(centreY);
  s.ArcRadius = float(radius);
  const double start = ComputePointAngleOnCircle(ax, ay, centreX, centreY, std::hypot(centreX - ax, centreY - ay));
  const double end = ComputePointAngleOnCircle(cx, cy, centreX, centreY, std::hypot(centreX - cx, centreY - cy));
  const double turn = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  double sweep;
  if (turn > 0.0) {
    sweep = end - start + 2.0 * kPi;
    s.ArcCounterClockwise = 1.0f;
  } else {
    sweep = end - start - 2.0 * kPi;
  }
  if (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
  if (sweep < -2.0 * kPi) sweep += 2.0 * kPi;
  s.ArcStartAngle = float(start);
  s.ArcSweep = float(sweep);
}

bool TryArcFit(TArcFitState& s, const TArcFitProfile& profile, uint16_t n) {
  const TVectorRecord* p = s.PathPoints.get();
  const float chord = ComputeRecordDistanceXY(p[0], p[n - 2]);
  const bool shrinking = chord < s.LastChord;
  s.LastChord = chord;
  if (shrinking) return s.FitOk = false;
  FindMiddlePoint(p, n, s.MiddlePoint, profile.inscribedChords);
  TVectorRecord circle{};
  double largest = 0.0;
  s.FitOk = CheckFitDeviation(s, profile, n, s.MiddlePoint, circle, largest);
  if (profile.refineMiddlePoint && circle.type != 0 && circle.z > 0.0f) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      const TVectorRecord kept = s.MiddlePoint;
      const double keptLargest = largest;
      const bool keptOk = s.FitOk;
      const double fraction = kFitMiddleStep * s.ArcTolerance / circle.z;
      s.MiddlePoint.x = float(kept.x + (double(circle.x) - kept.x) * fraction);
      s.MiddlePoint.y = float(kept.y + (double(circle.y) - kept.y) * fraction);
      s.FitOk = CheckFitDeviation(s, profile, n, s.MiddlePoint, circle, largest);
      if (largest > keptLargest) {
        // Worse: the kept middle point and what its check found.
        s.MiddlePoint = kept;
        s.FitOk = keptOk;
        break;
      }
    }
  }
  if (s.FitOk) {
    s.FitMiddlePoint = s.MiddlePoint;
    s.FitMiddleCount = n;
  }
  return s.FitOk;
}

void AddPathPoint(TArcFitState& s, const TArcFitProfile& profile, const TVectorRecord& move) {
  if (MachineStatus != 0) return;
  const bool rapid = move.type == kRecContourStart, feed = move.type == kRec3DPoint;
  if ((rapid || feed) && !IsFiniteMove(move)) return;  // no machine can go there
  if (!s.PathPoints) {
    if (rapid || feed) SendBufferedStraight(profile, move);
    return;
  }
  TVectorRecord* p = s.PathPoints.get();
  if (feed && s.PathPointCount > 0 && move.z == s.BufferZ) {
    p[s.PathPointCount++] = move;
  } else {
    EmitAllBuffered(s, profile);
    s.FitMiddleCount = 0;
    s.LastChord = 0.0f;
    if (rapid || feed) {
      SendBufferedStraight(profile, move);
      p[0] = move;
      s.PathPointCount = 1;
      s.BufferZ = feed ? move.z : kNoBufferZ;
    } else {
      s.PathPointCount = 0;
      s.BufferZ = kNoBufferZ;
    }
    return;
  }
  const uint16_t n = s.PathPointCount;
  if (n == 3) {
    if (!TestSharpCorner(p[0], p[1], p[2], kArcCornerThreshold) && TryArcFit(s, profile, 3)) return;
    SendBufferedStraight(profile, p[1]);
    KeepLastTwoBuffered(s, 3);
    s.LastChord = 0.0f;
    s.FitMiddleCount = 0;
  } else if (n >= kPathPointCapacity) {
    EmitStretch(s, profile, n - 1);
    KeepLastTwoBuffered(s, n);
  } else if (n > 3) {
    if (!TestSharpCorner(p[n - 3], p[n - 2], p[n - 1], kArcCornerThreshold) && TryArcFit(s, profile, n)) return;
    EmitStretch(s, profile, n - 1);
    KeepLastTwoBuffered(s, n);
  }
}

void FlushPathBuffer(TArcFitState& state, const TArcFitProfile& profile) {
  if (MachineStatus != 0) return;
  TVectorRecord empty{};
  AddPathPoint(state, profile, empty);
}

void FlushPathBufferKeepingPosition(TArcFitState& s, const TArcFitProfile& profile) {
  if (MachineStatus != 0 || !s.PathPoints || s.PathPointCount == 0) {
    FlushPathBuffer(s, profile);
    return;
  }
  const TVectorRecord last = s.PathPoints[s.PathPointCount - 1];
  const float z = s.BufferZ;
  EmitAllBuffered(s, profile);
  s.FitMiddleCount = 0;
  s.LastChord = 0.0f;
  if (MachineStatus != 0) {
    s.PathPointCount = 0;
    s.BufferZ = kNoBufferZ;
    return;
  }
  // Every point went out: the machine stands at the last one.
  s.PathPoints[0] = last;
  s.PathPointCount = 1;
  s.BufferZ = z;
}

void AddDriverMove(TArcFitState& s, const TArcFitProfile& profile, bool rapid, float x, float y, float z) {
  if (s.ArcTolerance == 0.0f) {
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && profile.sendStraightMove != nullptr)
      profile.sendStraightMove(profile.driver, rapid, x, y, z);
    return;
  }
  AddPathPoint(s, profile, TVectorRecord{uint8_t(rapid ? kRecContourStart : kRec3DPoint), x, y, z});
}

// Rounded rectangular spirals.
#include "relief/machining/rounded_spirals.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/math_constants.h"

namespace {

// A corner of the C spiral with its vertical and horizontal distance to the
// rectangle edges it faces.
struct TSpiralCorner {
  double x, y;
  double dv, dh;
};

// Writes the C spiral through its corner window of three corners.
struct TCornerRounder {
  TPatternWriter& w;
  double s;
  std::vector<TSpiralCorner> window;  // at most the last three corners
  double lastX = 0, lastY = 0;
  bool any = false;

  void Put(double x, double y, bool move) {
    // A point is dropped only when both differences are below the gap. The last written point then
    // stays the reference, so a run of tiny steps still yields a point once it has moved far
    // enough.
    if (!move && any && std::fabs(x - lastX) < kSpiralPointGap && std::fabs(y - lastY) < kSpiralPointGap) return;
    if (move) {
      PatternMove(w, x, y);
    } else {
      PatternPoint(w, x, y);
    }
    lastX = x;
    lastY = y;
    any = true;
  }

  void Round(const TSpiralCorner& a, const TSpiralCorner& v, const TSpiralCorner& b) {
    const double inX = v.x - a.x, inY = v.y - a.y, outX = b.x - v.x, outY = b.y - v.y;
    const double inLength = std::hypot(inX, inY), outLength = std::hypot(outX, outY);
    const bool inVertical = std::fabs(inY) >= std::fabs(inX);
    const double dIn = inVertical ? v.dv : v.dh, dOut = inVertical ? v.dh : v.dv;
    // The tests in the form !(x > 0) also catch NaN, and they keep the divisions by the leg
    // lengths below from dividing by zero.
    if (dIn < s / 2 || dOut < s / 2 || !(inLength > 0) || !(outLength > 0)) {
      Put(v.x, v.y, false);
      return;
    }
    // Two neighbouring corners share a leg, so neither may use more than half of it, or their
    // curves would overlap. With a distance of 8, a leg of 20 gives up 8 and a leg of 10 gives up
    // 5.
    const double usedIn = inLength < 2 * dIn ? inLength / 2 : dIn;
    const double usedOut = outLength < 2 * dOut ? outLength / 2 : dOut;
    const double sx = v.x - inX / inLength * usedIn, sy = v.y - inY / inLength * usedIn;
    const double ex = v.x + outX / outLength * usedOut, ey = v.y + outY / outLength * usedOut;
    const double segments = std::max(std::nearbyint(usedIn / s), std::nearbyint(usedOut / s));
    // Clamped while still a double, so that a huge quotient cannot overflow the int. With s = 2
    // and used lengths 10 and 6 the quotients are 5 and 3, giving 5 segments.
    const int n = int(std::clamp(segments, double(kLeastCornerSegments), double(kMostCornerSegments)));
    Put(sx, sy, false);
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / n, u = 1 - t;
      Put(u * u * sx + 2 * u * t * v.x + t * t * ex, u * u * sy + 2 * u * t * v.y + t * t * ey, false);
    }
  }

  // A corner can be rounded only when the one after it is known, so writing lags one corner
  // behind. Dropping the oldest leaves two for the next call.
  void Corner(const TSpiralCorner& c) {
    window.push_back(c);
    assert(window.size() <= 3);
    if (window.size() < 3) return;
    Round(window[0], window[1], window[2]);
    window.erase(window.begin());
  }

  // The last corner has no successor and is written sharp. Without this call the spiral would stop
  // at the end of the previous curve.
  void Finish() {
    if (!window.empty()) Put(window.back().x, window.back().y, false);
  }
};

// The lead-in starts sy below the bottom-left corner. For a rectangle from (0, 0) to (100, 60)
// with steps 10 and 6 the corners run (0, -6), (0, 60), (100, 60), (100, 0), (10, 0), (10, 54).
void WriteInwardCorners(TCornerRounder& c, const TClearingRect& r, double sx, double sy) {
  const double cx = (double(r.x0) + r.x1) / 2, cy = (double(r.y0) + r.y1) / 2;
  c.Put(r.x0, double(r.y0) - sy, true);
  c.window.push_back(TSpiralCorner{r.x0, double(r.y0) - sy, 0, 0});
  double u = r.y1, v = r.x1, b = r.y0, a = r.x0;
  while (!(u <= cy && v <= cx && b >= cy && a >= cx) && !c.w.overflow) {
    c.Corner({a, u, r.y1 - u, a - r.x0});
    c.Corner({v, u, r.y1 - u, r.x1 - v});
    c.Corner({v, b, b - r.y0, r.x1 - v});
    // The left edge moves in before the bottom-left corner is written, so the bottom leg already
    // ends under the next ring's left leg.
    a = std::min(a + sx, cx);
    c.Corner({a, b, b - r.y0, a - r.x0});
    u = std::max(u - sy, cy);
    v = std::max(v - sx, cx);
    b = std::min(b + sy, cy);
  }
}

void WriteOutwardCorners(TCornerRounder& c, const TClearingRect& r, double sx, double sy) {
  const double cx = (double(r.x0) + r.x1) / 2, cy = (double(r.y0) + r.y1) / 2;
  c.Put(cx, cy, true);
  c.window.push_back(TSpiralCorner{cx, cy, 0, 0});
  double x = cx, y = cy;
  bool bottom = false, right = false, top = false, left = false;
  for (int n = 1; !(bottom && right && top && left) && !c.w.overflow; ++n) {
    const double sense = n % 2 == 1 ? -1.0 : 1.0;  // odd legs go down and right, even ones up and left
    // Each leg is n steps long, so y swings around the centre by -1, +1, -2, +2 steps of sy, and x
    // by +1, -1, +2, -2 steps of sx.
    y += sense * n * sy;
    if (sense < 0) bottom = bottom || y <= r.y0; else top = top || y >= r.y1;
    // Only the written point is clamped. x and y run on past the edges, because the next leg is
    // counted from the unclamped position.
    const double py = std::clamp(y, double(r.y0), double(r.y1)), px = std::clamp(x, double(r.x0), double(r.x1));
    // After a vertical leg: a bottom-left corner (odd) or a top-right one.
    c.Corner({px, py, sense < 0 ? py - r.y0 : r.y1 - py, sense < 0 ? px - r.x0 : r.x1 - px});
    x -= sense * n * sx;
    if (sense < 0) right = right || x >= r.x1; else left = left || x <= r.x0;
    const double qx = std::clamp(x, double(r.x0), double(r.x1));
    c.Corner({qx, py, sense < 0 ? py - r.y0 : r.y1 - py, sense < 0 ? r.x1 - qx : qx - r.x0});
  }
}

// A clockwise quarter arc of radius R from (sx, sy) at the start angle.
void WriteQuarterArc(TPatternWriter& w, double startX, double startY, double startAngle, double R,
                     const TClearingRect* inside) {
  const double sweep = -kPi / 2;
  const double cx = startX - R * std::cos(startAngle), cy = startY - R * std::sin(startAngle);
  // p is the number of steps per radian, 4 R before the limits. R = 5 gives p = 20 and k = 31.4,
  // hence 30 points 0.05 rad apart and then the exact end point.
  double p = (R + R) / 10 * 20;
  if (p > 80) p = R + R > 500 ? 115 : 80;
  if (p < 12 / kPi) p = 12 / kPi;
  const double k = std::fabs(sweep * p);
  std::vector<double> angles;
  if (k > 2) {
    const int m = std::min(int(std::nearbyint(k)) - 1, kMostArcPoints - 1);
    for (int j = 1; j <= m; ++j) angles.push_back(startAngle - j / p);
  } else if (k > 1.5) {
    angles.push_back(startAngle + sweep / 2);
  }
  angles.push_back(startAngle + sweep);
  for (double phi : angles) {
    const double x = cx + R * std::cos(phi), y = cy + R * std::sin(phi);
    if (inside != nullptr && !(x >= inside->x0 && x <= inside->x1 && y >= inside->y0 && y <= inside->y1)) continue;
    PatternPoint(w, x, y);
  }
}

}  // namespace

void ComputeSpiralRingSteps(const TClearingRect& r, double s, double& sx, double& sy) {
  const double hw = (double(r.x1) - r.x0) / 2, hh = (double(r.y1) - r.y0) / 2;
  sx = sy = 0;
  // A rectangle refused here leaves both steps at 0, which WriteCornerRoundedSpiral takes as the
  // sign to write nothing; its loops need positive steps to end.
  if (!(hw > 0) || !(hh > 0)) return;
  if (!IsUsableClearingRect(r)) return;
  if (hh >= hw) {
    sy = s;
    sx = s * hw / hh;
  } else {
    sx = s;
    sy = s * hh / hw;
  }
}

void WriteCornerRoundedSpiral(TPatternWriter& w, char direction, const TClearingRect& r, double s) {
  double sx, sy;
  ComputeSpiralRingSteps(r, s, sx, sy);
  if (!IsUsableStep(s) || !(sx > 0) || !(sy > 0)) return;
  TCornerRounder c{w, s, {}};
  if (direction == 'A') {
    WriteInwardCorners(c, r, sx, sy);
  } else {
    WriteOutwardCorners(c, r, sx, sy);
  }
  c.Finish();
}

void WriteArcRoundedSpiral(TPatternWriter& w, const TClearingRect& rect, double radius, double s) {
  if (!IsUsableStep(s)) return;
  if (!IsUsableClearingRect(rect)) return;
  double x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
  double R = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
  // A negative or NaN radius becomes 0, which makes the corners sharp.
  if (!(R >= 0)) R = 0;
  if (x1 - x0 > s / 2) WriteQuarterArc(w, x0 + R, y0 - s, 1.5 * kPi, R, &rect);
  while (y1 - y0 >= s / 2 && x1 - x0 >= s / 2 && !w.overflow) {
    PatternPoint(w, x0, y1 - R);
    WriteQuarterArc(w, x0, y1 - R, kPi, R, nullptr);
    PatternPoint(w, x1 - R, y1);
    WriteQuarterArc(w, x1 - R, y1, kPi / 2, R, nullptr);
    PatternPoint(w, x1, y0 + R);
    WriteQuarterArc(w, x1, y0 + R, 0, R, nullptr);
    // The sides move in before the bottom side is written and the top and bottom only after it, so
    // the bottom side still runs at the old y0 but ends at the next ring's left side.
    x0 += s;
    x1 -= s;
    if (x1 - x0 < s / 2) break;
    R = std::min(R, (x1 - x0) / 2);
    PatternPoint(w, x0 + R, y0);
    WriteQuarterArc(w, x0 + R, y0, 1.5 * kPi, R, nullptr);
    y0 += s;
    y1 -= s;
    // The height left may already be negative here, hence the lower limit of 0. For 100 by 60 with
    // s = 10 and radius 20, R is 20, 20, 10 and then 0 as the height shrinks to 40, 20 and 0.
    R = std::max(0.0, std::min(R, (y1 - y0) / 2));
  }
  if (x0 < x1 && y0 < y1) {
    PatternPoint(w, x0, y1);
    PatternPoint(w, x1, y1);
  }
}

void GenerateRoundedSpiral(char letter, char direction, const std::string& patternName, float radius, float s,
                           float y1, float x1, float y0, float x0) {
  // The parameters arrive with the far edges first and y before x, while the rectangle takes x0,
  // y0, x1, y1. All are floats, so a mix-up would compile.
  const TClearingRect r{x0, y0, x1, y1};
  TPatternWriter w;
  if (letter == 'C') {
    WriteCornerRoundedSpiral(w, direction, r, s);
  } else if (letter == 'T') {
    WriteArcRoundedSpiral(w, r, radius, s);
    if (direction != 'A') ReverseContourRecords(w.records.data(), int32_t(w.records.size()), -1);
  }
  SavePattern(w, patternName);
}

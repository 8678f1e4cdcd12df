// Depth-pass contour paths; see depth_pass_paths.h.
//
// Sections: geometry - ramps - leads - the emitter (tabs) - the generator.
#include "paths/depth_pass_paths.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/math_constants.h"
#include "model/vector_store.h"
#include "paths/depth_passes.h"
#include "paths/path_record_writer.h"

namespace {

// How far a tab strip reaches from the contour centre.
constexpr double kStripReach = 10000.0;
// The ray of the inside test moves down by this when it meets a corner,
// at most kRayRetries times.
constexpr double kRayNudge = 0.0001;
constexpr int kRayRetries = 11;
// The lead: at most this long, a third of the smaller side; offset a fifth
// of its length, at most 0.7 of the lead basis.
constexpr double kLongestLead = 2.0, kLeadOffsetShare = 0.2, kLeadBasisShare = 0.7;
// A segment shorter than this gives no direction to a lead.
constexpr double kLeadLeastSegment = 1e-6;
// Records that count as points of a contour.
bool IsPoint(uint8_t t) { return t == kRecLinePoint || t == kRecContourStart || t == kRec3DPoint; }

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }
// Distance in plan only; z is ignored, so a contour counts as closed even when its two ends differ
// in depth.
double Dist(const TVectorRecord& a, const TVectorRecord& b) { return Dist(a.x, a.y, b.x, b.y); }

TVectorRecord Point3D(double x, double y, double z) { return TVectorRecord{kRec3DPoint, float(x), float(y), float(z)}; }

bool IsClosed(const std::vector<TVectorRecord>& c) {
  return c.size() >= 2 && Dist(c.front(), c.back()) < kClosedContourGap;
}

}  // namespace

// --- ramps ------------------------------------------------------------------------------------

void BuildRampPoints(const std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& ramp, bool straight,
                     double sideways, double endDepth, double b, double step) {
  ramp.clear();
  if (contour.empty()) return;
  // The negated comparison also catches a length that is not a number. Zero then means the
  // shortest straight ramp, or no slope at all in the back-and-forth form.
  if (!(b >= 0) || !std::isfinite(b)) b = 0;
  if (straight && IsClosed(contour)) {
    // Keeps full above zero, since the depths and shifts below divide by it.
    b = std::max(b, kLeastStraightRamp);
    const double full = 2 * b;
    // Back from the last point over 2b.
    std::vector<TVectorRecord> back;
    std::vector<double> walked;
    double travelled = 0;
    back.push_back(contour.back());
    walked.push_back(0);
    for (size_t i = contour.size() - 1; i-- > 0;) {
      const TVectorRecord& a = contour[i + 1];
      const TVectorRecord& c = contour[i];
      const double e = Dist(a, c);
      // With 2b = 6 and final segments of 4 and 4 the walk ends in the second one at f = (6 - 4) /
      // 4 = 0.5, its middle.
      if (travelled + e >= full) {
        const double f = e > 0 ? (full - travelled) / e : 0;
        back.push_back(Point3D(a.x + f * (double(c.x) - a.x), a.y + f * (double(c.y) - a.y), 0));
        walked.push_back(full);
        travelled = full;
        break;
      }
      travelled += e;
      back.push_back(c);
      walked.push_back(travelled);
    }
    // Read from the far end to the contour's last point, so the ramp runs in the contour's own
    // direction.
    for (size_t k = back.size(); k-- > 0;) {
      double x = back[k].x, y = back[k].y;
      if (sideways != 0) {
        // Left normal of the segment from the ramp point before this one
        // (at the far end: of the segment after it).
        const TVectorRecord& from = k + 1 < back.size() ? back[k + 1] : back[k];
        const TVectorRecord& to = k + 1 < back.size() ? back[k] : back[k > 0 ? k - 1 : 0];
        const double dx = double(to.x) - from.x, dy = double(to.y) - from.y, len = std::hypot(dx, dy);
        if (len > 0) {
          // The shift is full at the far end and fades to 0 at the contour's last point, so the
          // ramp still meets the contour. emitRamp passes 0 and gets no shift.
          const double shift = sideways * walked[k] / full;
          x += -dy / len * shift;
          y += dx / len * shift;
        }
      }
      // Depth grows as the distance left shrinks: with full 6 and step 3 the points walked 6, 4
      // and 0 lie at 0, 1 and 3.
      ramp.push_back(TVectorRecord{uint8_t(k + 1 == back.size() ? kRecContourStart : kRec3DPoint), float(x), float(y),
                                   float((full - walked[k]) * step / full)});
    }
    // Goes on from the last point to the first, which may differ by the closing gap, at a depth
    // the caller gives relative to the pass start.
    ramp.push_back(Point3D(contour.front().x, contour.front().y, endDepth));
    return;
  }
  // Back and forth: forward over b, back to the start.
  const TVectorRecord& s = contour.front();
  // Without a length the ramp is the bare start at depth 0; the contour point that emitAtDepth
  // writes next goes straight down to the pass depth.
  if (!(b > 0)) {
    ramp.push_back(TVectorRecord{kRecContourStart, s.x, s.y, 0.0f});
    return;
  }
  std::vector<TVectorRecord> forward{s};
  std::vector<double> walked{0};
  double travelled = 0;
  // Stops once b is covered, or at the end of a shorter contour. Records that are not points are
  // passed over.
  for (size_t i = 1; i < contour.size() && travelled < b; ++i) {
    if (!IsPoint(contour[i].type)) continue;
    const TVectorRecord& a = forward.back();
    const double e = Dist(a, contour[i]);
    if (travelled + e >= b) {
      const double f = e > 0 ? (b - travelled) / e : 0;
      forward.push_back(Point3D(a.x + f * (double(contour[i].x) - a.x), a.y + f * (double(contour[i].y) - a.y), 0));
      travelled = b;
    } else {
      forward.push_back(contour[i]);
      travelled += e;
    }
    walked.push_back(travelled);
  }
  // The way out takes the first half of the step and the way back the second. With b 2, step 1 and
  // points at 0, 1 and 2 the depths are 0, 0.25, 0.5, then 0.75 and 1.
  for (size_t k = 0; k < forward.size(); ++k)
    ramp.push_back(TVectorRecord{uint8_t(k == 0 ? kRecContourStart : kRec3DPoint), forward[k].x, forward[k].y,
                                 float(walked[k] / b * step / 2)});
  for (size_t k = forward.size() - 1; k-- > 0;) {
    // Distance covered out and back. A contour shorter than b turns round early: with b 4, length
    // 2 and step 1 the ramp ends at 0.5, and the first contour point of the pass takes it down the
    // rest.
    const double total = 2 * travelled - walked[k];
    ramp.push_back(Point3D(forward[k].x, forward[k].y, total / b * step / 2));
  }
}

// --- leads -------------------------------------------------------------------------------------

void BuildLeadPoints(const TVectorRecord& p3, const TVectorRecord& p2, const TVectorRecord& p1,
                     const TVectorRecord& p0, const TVectorRecord& reference, double smallerSide, double leadBasis,
                     int side, bool in, double depth, std::vector<TVectorRecord>& lead) {
  lead.clear();
  // A smaller side of 3 gives a lead of 1, one of 12 the full 2. With length 2 and a basis of 0.45
  // the offset is the lesser of 0.4 and 0.315.
  const double e = std::min(kLongestLead, smallerSide / 3);
  double f = std::min(kLeadOffsetShare * e, kLeadBasisShare * leadBasis);
  {
    const double dx = double(p2.x) - p3.x, dy = double(p2.y) - p3.y, len2 = dx * dx + dy * dy;
    if (len2 > 0) {
      // Where the reference point lies square beside the segment P3-P2, the offset is held to its
      // distance from that line, so the lead does not reach out past it.
      const double t = ((double(reference.x) - p3.x) * dx + (double(reference.y) - p3.y) * dy) / len2;
      if (t >= 0 && t <= 1) f = std::min(f, std::fabs((double(reference.x) - p3.x) * dy - (double(reference.y) - p3.y) * dx) /
                                                std::sqrt(len2));
    }
  }
  // Q: at straight distance e from P3 along P3-P2-P1-P0.
  double qx = p0.x, qy = p0.y;
  const TVectorRecord* chain[4] = {&p3, &p2, &p1, &p0};
  for (int k = 0; k < 3; ++k) {
    const TVectorRecord& a = *chain[k];
    const TVectorRecord& c = *chain[k + 1];
    // The first link whose far end reaches e holds the crossing, as its near end is still closer.
    // For P3 (0,0), P2 (1,0), P1 (1,3) and e 2 the second link gives t = 0.577, so Q is (1,
    // 1.732), just 2 away.
    if (Dist(p3, c) < e) continue;
    // Solve |a + t (c - a) - p3| = e for t in [0, 1], the far root.
    const double dx = double(c.x) - a.x, dy = double(c.y) - a.y;
    const double ox = double(a.x) - p3.x, oy = double(a.y) - p3.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (ox * dx + oy * dy), qc = ox * ox + oy * oy - e * e;
    const double disc = qb * qb - 4 * qa * qc;
    // A link of no length has qa 0 and no direction to solve along; its end point is taken
    // instead.
    if (qa > 0 && disc >= 0) {
      const double t = std::clamp((-qb + std::sqrt(disc)) / (2 * qa), 0.0, 1.0);
      qx = a.x + t * dx;
      qy = a.y + t * dy;
    } else {
      qx = c.x;
      qy = c.y;
    }
    break;
  }
  const double sign = side == 1 ? 1.0 : -1.0;
  // Where the contour bends away from the lead's side within e of P3 (a
  // rounded corner of an outside offset), the chord P3-Q crosses the
  // contour and the curve along it cuts behind the contour: Q then lies on
  // the line of the contour's first segment at P3, to which the curve is
  // tangent, and the contour stays behind that line.
  for (const TVectorRecord* next : {&p2, &p1, &p0}) {
    const double dx = double(next->x) - p3.x, dy = double(next->y) - p3.y, len = std::hypot(dx, dy);
    // Points on top of P3 are passed over until one gives a direction, and only that first one is
    // used.
    if (!(len > kLeadLeastSegment)) continue;
    const double tx = p3.x + e * dx / len, ty = p3.y + e * dy / len;
    // The lead's side of the chord: to the left of Q -> P3 for side 1.
    const double cux = double(p3.x) - qx, cuy = double(p3.y) - qy;
    if (((tx - p3.x) * -cuy + (ty - p3.y) * cux) * sign > 0) qx = tx, qy = ty;
    break;
  }
  // O beside Q, square to Q -> P3; C halfway between P3 and Q.
  double ux = double(p3.x) - qx, uy = double(p3.y) - qy;
  const double ul = std::hypot(ux, uy);
  // If Q falls on P3 the direction stays 0, so O and every curve point collapse onto P3, and Emit
  // drops the repeats.
  if (ul > 0) ux /= ul, uy /= ul;
  // With P3 at (0,0), Q at (2,0), f 0.4 and side 1 the direction Q to P3 is (-1,0), its left is
  // (0,-1), and O becomes (2, -0.4).
  const double ox = qx - uy * f * sign, oy = qy + ux * f * sign;
  const double cx = (double(p3.x) + qx) / 2, cy = (double(p3.y) + qy) / 2;
  // A quadratic curve with C as its control point. C lies on the line P3-Q, so the curve meets P3
  // along that line without a kink.
  auto curve = [&](double ax, double ay, double bx, double by, double t) {
    const double u = 1 - t;
    return Point3D(u * u * ax + 2 * t * u * cx + t * t * bx, u * u * ay + 2 * t * u * cy + t * t * by, depth);
  };
  if (in) {
    lead.push_back(Point3D(ox, oy, depth));
    // P3 is left out because the contour's own first point follows. The way out starts past P3 for
    // the same reason, the contour having just ended there.
    for (int k = 1; k <= 5; ++k) lead.push_back(curve(ox, oy, p3.x, p3.y, k / 6.0));
  } else {
    for (int k = 1; k <= 6; ++k) lead.push_back(curve(p3.x, p3.y, ox, oy, k / 6.0));
  }
}

// --- the emitter -------------------------------------------------------------------------------

namespace {

struct TStrip {
  double x[4], y[4];  // corners in order around the strip
};

// State of one output run: Emit compares each record with last, and Lift uses lastByLift to know
// whether the path currently sits at tab depth because a strip raised it.
struct TEmitter {
  TPathRecordWriter* out = nullptr;
  std::vector<TStrip> strips;
  double tabDepth = 0;
  // A far-off position keeps a first record at the origin from being dropped as a repeat.
  TVectorRecord last{kRecEmpty, -10000.0f, 0.0f, 0.0f};
  bool lastByLift = false;
};

bool InsideStrip(const TStrip& s, double px, double py) {
  for (int attempt = 0; attempt < kRayRetries; ++attempt) {
    bool corner = false;
    for (int k = 0; k < 4; ++k) corner = corner || s.y[k] == py;
    // A ray through a corner could count two edges or none, so it is moved down first. The final
    // attempt is tested as it stands, which limits the shift to ten moves, 0.001 in all. py is a
    // copy; the path itself is not moved.
    if (corner && attempt + 1 < kRayRetries) {
      py -= kRayNudge;
      continue;
    }
    bool inside = false;
    for (int k = 0, j = 3; k < 4; j = k++) {
      // Counts the edges crossed to the left of the point; an odd number means inside. The two
      // ends lie on different sides of py, so the division below has a divisor other than 0.
      if ((s.y[k] > py) != (s.y[j] > py)) {
        const double xc = s.x[j] + (py - s.y[j]) / (s.y[k] - s.y[j]) * (s.x[k] - s.x[j]);
        if (xc < px) inside = !inside;
      }
    }
    return inside;
  }
  return false;
}

bool InsideAnyStrip(const TEmitter& em, double x, double y) {
  for (const TStrip& s : em.strips)
    if (InsideStrip(s, x, y)) return true;
  return false;
}

// Emitter records go out through here so that last and lastByLift stay in step with the writer;
// writing around it would break the repeat and tab tests.
void Append(TEmitter& em, const TVectorRecord& r, bool byLift) {
  PutPathRecord(*em.out, r);
  em.last = r;
  em.lastByLift = byLift;
}

void Lift(TEmitter& em, TVectorRecord target) {
  // The middle of the stretch is tested because its ends often lie exactly on a strip edge, where
  // inside and outside cannot be told apart.
  const double mx = (double(em.last.x) + target.x) / 2, my = (double(em.last.y) + target.y) / 2;
  if (InsideAnyStrip(em, mx, my)) {
    if (em.last.z > em.tabDepth) Append(em, Point3D(em.last.x, em.last.y, em.tabDepth), true);
    target.z = float(em.tabDepth);
  } else if (em.lastByLift && double(em.last.z) == double(float(em.tabDepth)) && target.z > em.tabDepth) {
    // Out of the strip again: first straight down at the edge, then along. The test above narrows
    // tabDepth to float because last.z was stored that way and an exact match is needed.
    Append(em, Point3D(em.last.x, em.last.y, target.z), true);
  }
  Append(em, target, true);
}

bool CrossSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double& t) {
  const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const double den = rx * sy - ry * sx;
  // Parallel segments, or one without length, count as not crossing. Otherwise both fractions must
  // lie in 0 to 1, ends included.
  if (den == 0) return false;
  t = ((cx - ax) * sy - (cy - ay) * sx) / den;
  const double u = ((cx - ax) * ry - (cy - ay) * rx) / den;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

void Emit(TEmitter& em, const TVectorRecord& r) {
  // l refers to em.last itself, which changes with every append. The crossings must therefore all
  // be worked out before the first Lift.
  const TVectorRecord& l = em.last;
  // Repeats are dropped, except a point straight after a contour start at the same place, which is
  // kept so the start is followed by a real point.
  if (r.x == l.x && r.y == l.y && r.z == l.z && !(l.type == kRecContourStart && r.type != kRecContourStart)) return;
  // With both ends no deeper than the tabs the strips do not matter. Without tabs tabDepth lies
  // below the bottom, so ordinary moves take this way.
  if (!(r.z > em.tabDepth) && !(l.z > em.tabDepth)) {
    Append(em, r, false);
    return;
  }
  std::vector<std::pair<double, TVectorRecord>> crossings;
  for (const TStrip& s : em.strips) {
    // The long edges: corners 0-1 and 2-3.
    for (int edge : {0, 2}) {
      double t = 0;
      if (CrossSegments(l.x, l.y, r.x, r.y, s.x[edge], s.y[edge], s.x[edge + 1], s.y[edge + 1], t)) {
        const double x = l.x + t * (double(r.x) - l.x), y = l.y + t * (double(r.y) - l.y);
        crossings.push_back({Dist(l.x, l.y, x, y), Point3D(x, y, r.z)});
      }
    }
  }
  // Each Lift starts where the last one ended, so crossings must come in the order of travel.
  std::sort(crossings.begin(), crossings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Example at depth 10, tab depth 7, from x 0 to 10 with strip edges at 4 and 6: written are 4 at
  // 10, 4 at 7, 6 at 7, 6 at 10 and 10 at 10.
  for (const auto& c : crossings) Lift(em, c.second);
  Lift(em, r);
}

}  // namespace

// --- the generator -------------------------------------------------------------------------------

void WriteDepthPasses(const std::vector<TVectorRecord>& rough, const std::vector<TVectorRecord>& finish,
                      const TDepthPassParams& p, TPathRecordWriter& out) {
  // Extents, centre and smaller side of the rough contours.
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
  for (const TVectorRecord& r : rough)
    if (IsPoint(r.type)) x1 = std::min(x1, double(r.x)), y1 = std::min(y1, double(r.y)), x2 = std::max(x2, double(r.x)),
                         y2 = std::max(y2, double(r.y));
  // x1 stays above x2 when the records hold no point at all; nothing is written then.
  if (rough.empty() || x1 > x2) return;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, smaller = std::min(x2 - x1, y2 - y1);
  double leadBasis = 0.5 * smaller;
  if (p.finishAllowance > 0) leadBasis = 0.9 * p.finishAllowance;
  else if (!finish.empty()) leadBasis = 0.55 * Dist(rough.front(), finish.front());

  const double roughFinal = p.roughFinalDepth;
  double step = p.depthPerPass;
  // An unusable depth per pass becomes the whole remaining depth, so the contour is cut in one
  // pass.
  if (!(step >= kLeastPassDepth) || !std::isfinite(step)) step = std::max(roughFinal - p.startDepth, kLeastPassDepth);
  // Passes are at least a thousandth of the depth deep: no endless run on
  // a hostile depth.
  step = std::max(step, (roughFinal - p.startDepth) / kMostPasses);

  TEmitter em;
  em.out = &out;
  const int tabs = std::clamp<int>(p.tabCount, 0, kMostTabStrips);
  const double bottom = finish.empty() ? roughFinal : double(p.totalDepth);
  // Depth grows downwards: bottom 10 and height 3 put the tabs at 7. Without tabs the value is 11,
  // deeper than the path goes, which switches lifting off.
  em.tabDepth = tabs >= 1 ? bottom - p.tabHeight : bottom + 1;
  for (int i = 0; i < tabs; ++i) {
    // Strips are spread evenly: four from 45 degrees lie at 45, 135, 225 and 315. Each runs from
    // the centre one way only, so it holds the part on one side.
    const double a = (p.tabStartAngle + i * 360.0 / tabs) * kPi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a), h = p.tabWidth / 2.0;
    const double ex = cx + kStripReach * dx, ey = cy + kStripReach * dy;
    // The corner order is relied on by Emit: 0-1 and 2-3 must be the long edges, half the tab
    // width to either side of the middle line.
    em.strips.push_back(TStrip{{cx - dy * h, ex - dy * h, ex + dy * h, cx + dy * h},
                               {cy + dx * h, ey + dx * h, ey - dx * h, cy - dx * h}});
  }

  // The records of the contour that starts at index from.
  auto contourAt = [](const std::vector<TVectorRecord>& buffer, size_t from) {
    size_t end = from + 1;
    while (end < buffer.size() && buffer[end].type != kRecContourStart) ++end;
    return std::vector<TVectorRecord>(buffer.begin() + long(from), buffer.begin() + long(end));
  };
  std::vector<TVectorRecord> ramp;
  auto emitRamp = [&](const std::vector<TVectorRecord>& contour, double z, double passStep, bool last) {
    // At 45 degrees a pass of 2 gives b = 2, so a straight ramp walks back 4. The ramp's depths
    // count from the pass start; z is added further down.
    BuildRampPoints(contour, ramp, last, 0.0, roughFinal - z, std::tan(p.rampAngle * kPi / 180.0) * passStep,
                    passStep);
    if (ramp.empty()) return;
    size_t first = 0;
    // Below the surface the ramp's first point is replaced: staying down moves there directly at
    // level z, otherwise a new contour start comes first and the path then drops to z.
    if (z > 0) {
      const TVectorRecord& r0 = ramp.front();
      if (p.stayDown == 1) Emit(em, Point3D(r0.x, r0.y, z));
      else Emit(em, TVectorRecord{kRecContourStart, r0.x, r0.y, r0.z});
      Emit(em, Point3D(r0.x, r0.y, z));
      first = 1;
    }
    for (size_t k = first; k < ramp.size(); ++k) {
      TVectorRecord r = ramp[k];
      r.z = float(r.z + z);
      Emit(em, r);
    }
  };
  // Every record of a buffer at one depth, with a ramp after every start
  // but the first.
  auto emitAtDepth = [&](const std::vector<TVectorRecord>& buffer, double z, double depth, double passStep, bool last) {
    for (size_t i = 0; i < buffer.size(); ++i) {
      const TVectorRecord& r = buffer[i];
      if (!IsPoint(r.type)) continue;
      // The first contour is skipped here because its ramp is written by the caller before this
      // runs.
      if (r.type == kRecContourStart && i > 0) {
        Emit(em, TVectorRecord{kRecContourStart, r.x, r.y, 0.0f});
        emitRamp(contourAt(buffer, i), z, passStep, last);
      }
      Emit(em, Point3D(r.x, r.y, depth));
    }
  };

  double z = p.startDepth;
  while (true) {
    double passStep = step;
    // The last pass takes what is left: a final depth of 5 with step 2 cuts at 2, 4 and 5.
    if (z + step > roughFinal) passStep = roughFinal - z;
    const bool last = z + passStep + kLastPassSlack >= roughFinal;
    emitRamp(contourAt(rough, 0), z, passStep, last);
    emitAtDepth(rough, z, z + passStep, passStep, last);
    z += passStep;
    // The slack keeps rounding from adding a sliver of a pass. A step that is not above 0 ends the
    // loop too, after the contour has been cut once.
    if (z + kLastPassSlack >= roughFinal || !(passStep > 0)) break;
  }

  if (p.kind == 'L' && finish.size() >= 2) {
    const double depth = p.totalDepth;
    const size_t n = finish.size();
    // Indexes past the end repeat the outermost record, so a short contour still supplies four
    // points for the leads.
    auto at = [&](size_t k) -> const TVectorRecord& { return finish[std::min(k, n - 1)]; };
    auto fromEnd = [&](size_t k) -> const TVectorRecord& { return finish[n - 1 - std::min(k, n - 1)]; };
    std::vector<TVectorRecord> lead;
    // The chain runs backwards from the finish contour's end, so moving from Q to P3 follows the
    // cutting direction. em.last is where the rough passes ended, so this must come before any
    // finish record is emitted.
    BuildLeadPoints(fromEnd(0), fromEnd(1), fromEnd(2), fromEnd(3), em.last, smaller, leadBasis, p.leadSide, true,
                    depth, lead);
    for (const TVectorRecord& r : lead) Emit(em, r);
    // A pass step of 0 gives further finish contours a ramp without length: they start with a
    // vertical move down to depth.
    emitAtDepth(finish, depth - 0.0, depth, 0.0, false);
    // Here the chain runs forwards, so Q to P3 points against the cutting direction. Swapping the
    // side keeps the lead-out on the same side of the contour as the lead-in.
    BuildLeadPoints(at(0), at(1), at(2), at(3), rough.front(), smaller, leadBasis, p.leadSide == 1 ? 0 : 1, false,
                    depth, lead);
    for (const TVectorRecord& r : lead) Emit(em, r);
  }
  FlushPathRecordWriter(out);
}

void GenerateDepthPassPaths(const std::string& roughFile, const std::string& finishFile,
                            const std::string& outputFile, const TDepthPassParams& p) {
  std::vector<TVectorRecord> rough, finish;
  ReadVectorRecords(roughFile, -1, rough);
  // For kind 'A' the finish is not cut, but when it is not empty the tabs are measured from
  // totalDepth instead of the rough final depth.
  if (p.kind == 'A' || p.kind == 'L') ReadVectorRecords(finishFile, -1, finish);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, outputFile, true, -1, false)) return;
  WriteDepthPasses(rough, finish, p, out);
  ClosePathRecordWriter(out);
}

void GenerateDepthPassRecords(const std::vector<TVectorRecord>& rough, const std::vector<TVectorRecord>& finish,
                              std::vector<TVectorRecord>& output, const TDepthPassParams& p) {
  // An empty vector that outlives the call lets the choice below bind by reference without copying
  // finish. Other kinds must not pass finish on, because its mere presence changes the tab depth.
  static const std::vector<TVectorRecord> none;
  TPathRecordWriter out;
  OpenPathRecordMemory(out, output, -1, false);
  WriteDepthPasses(rough, p.kind == 'A' || p.kind == 'L' ? finish : none, p, out);
  ClosePathRecordWriter(out);
}

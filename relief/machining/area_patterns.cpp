// Area clearing patterns.
//
// Sections: the writer; lines and zigzags; rectangles and pair lines; the
// elliptic spirals; radial and sloped lines; the entries.
#include "relief/machining/area_patterns.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "paths/hatching.h"

// --- the writer --------------------------------------------------------------------------------

void PatternPoint(TPatternWriter& w, double x, double y) {
  // Once a point has been refused, all later ones are dropped too, so the records stay an unbroken
  // beginning of the pattern.
  if (w.overflow) return;
  // Tested before the record is added, so the writer can hold exactly limit records and the next
  // point raises the overflow.
  if (w.records.size() >= w.limit) {
    w.overflow = true;
    return;
  }
  // The flag starts out true in a new writer, so the first point of a pattern is a move even when
  // it comes through PatternPoint.
  const uint8_t type = w.nextIsMove ? kRecContourStart : kRecLinePoint;
  w.nextIsMove = false;
  w.records.push_back(TVectorRecord{type, float(x), float(y), 0.0f});
  assert(w.records.size() <= w.limit);
}

void PatternMove(TPatternWriter& w, double x, double y) {
  w.nextIsMove = true;
  PatternPoint(w, x, y);
}

bool SavePattern(const TPatternWriter& w, const std::string& name) {
  if (w.overflow) {
    // The file is emptied before the message, so an older pattern of the same name cannot be taken
    // for this one.
    EmptyVectorFile(name);
    ShowMessageNumber(1097);
    QuietFileError = 1101;
    return false;
  }
  if (WriteVectorRecords(name, w.records.data(), w.records.size(), false)) return true;
  // An error number the write has already set is kept; 1011 only fills in when there is none.
  if (QuietFileError <= 0) QuietFileError = 1011;
  return false;
}

// Infinity would pass s > 0 alone, so finiteness is tested as well. NaN fails both tests.
bool IsUsableStep(double s) { return std::isfinite(s) && s > 0; }

bool IsUsablePatternCoordinate(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxHatchCoordinate; }

bool IsUsableClearingRect(const TClearingRect& r) {
  // Only the size of the values is tested, not that x0 lies left of x1 or y0 below y1.
  for (float v : {r.x0, r.x1, r.y0, r.y1})
    if (!IsUsablePatternCoordinate(v)) return false;
  return true;
}

// --- lines and zigzags -------------------------------------------------------------------------

namespace {

// A writer whose loop can tell how many points it will write stops at once
// when they are clearly beyond the room left, as the limit reached later
// would stop it: a huge area costs no time before it is refused.
bool StopsBeyondLimit(TPatternWriter& w, double points) {
  // The min keeps the unsigned subtraction from wrapping round when the writer already holds more
  // than its limit.
  const double room = double(w.limit - std::min(w.limit, w.records.size()));
  // The 8 points of slack keep a slightly high estimate from refusing a pattern that fits. Near
  // the limit the exact test in PatternPoint decides.
  if (!(points > room + 8)) return false;
  w.overflow = true;
  return true;
}

}  // namespace

// One unbroken path from the top down, the links between rows drawn along the sides. With y0 = 0,
// y1 = 10 and s = 4 the rows lie at 10, 6 and 2.
void WriteZigzagRows(TPatternWriter& w, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  // Two points per row: for a height of 10 and a step of 4 this is 2 + 2 * 2 = 6.
  if (StopsBeyondLimit(w, 2 + 2 * std::floor((double(r.y1) - r.y0) / s))) return;
  PatternPoint(w, r.x0, r.y1);
  PatternPoint(w, r.x1, r.y1);
  double y = double(r.y1) - s;
  // Each pass writes two rows, first right to left and then left to right, so it ends on the right
  // side where the next pass begins.
  while (y >= r.y0 && !w.overflow) {
    PatternPoint(w, r.x1, y);
    PatternPoint(w, r.x0, y);
    y -= s;
    // Ends the pattern between the two rows of a pass, when the row running right to left was the
    // last that fits.
    if (y < r.y0) break;
    PatternPoint(w, r.x0, y);
    PatternPoint(w, r.x1, y);
    y -= s;
  }
}

void WriteOneWayRows(TPatternWriter& w, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  // Every row runs left to right behind its own move, so the tool path has no drawn link between
  // rows.
  for (double y = r.y1; y >= r.y0 && !w.overflow; y -= s) {
    PatternMove(w, r.x0, y);
    PatternPoint(w, r.x1, y);
  }
}

// The zigzag turned by 90 degrees: the first column runs down, the next up. With x0 = 0, x1 = 5
// and s = 2 the columns lie at 0 (down), 2 (up) and 4 (down).
void WriteZigzagColumns(TPatternWriter& w, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  PatternPoint(w, r.x0, r.y1);
  PatternPoint(w, r.x0, r.y0);
  double x = double(r.x0) + s;
  // Each pass starts at the bottom, where the column before it ended, and writes one column up and
  // one down.
  while (x <= r.x1 && !w.overflow) {
    PatternPoint(w, x, r.y0);
    PatternPoint(w, x, r.y1);
    x += s;
    if (x > r.x1) break;
    PatternPoint(w, x, r.y1);
    PatternPoint(w, x, r.y0);
    x += s;
  }
}

void WriteOneWayColumns(TPatternWriter& w, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  // All columns run upwards, each behind its own move.
  for (double x = r.x0; x <= r.x1 && !w.overflow; x += s) {
    PatternMove(w, x, r.y0);
    PatternPoint(w, x, r.y1);
  }
}

// --- rectangles and pair lines -----------------------------------------------------------------

void WriteConcentricRectangles(TPatternWriter& w, char direction, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  double x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
  // A ring thinner than a tenth of a step is not written, so rounding in the repeated additions
  // cannot produce a sliver at the end.
  const double least = kLeastRingPart * s;
  if (direction == 'A') {
    // One start point and four per ring. The count can fall one ring short of what the loop
    // writes, which the limit in PatternPoint still catches.
    if (StopsBeyondLimit(w, 1 + 4 * std::floor((std::min(x1 - x0, y1 - y0) - least) / (2 * s)))) return;
    PatternPoint(w, x0, y0);
    // The rings run clockwise. Each ends at its lower left corner, and a slanting draw leads from
    // there to the upper left corner of the next, so the pattern has a single move. A 10 x 10
    // square with s = 2 gives rings of side 10, 6 and 2.
    while (x1 - x0 >= least && y1 - y0 >= least && !w.overflow) {
      PatternPoint(w, x0, y1);
      PatternPoint(w, x1, y1);
      PatternPoint(w, x1, y0);
      PatternPoint(w, x0, y0);
      x0 += s;
      y0 += s;
      x1 -= s;
      y1 -= s;
    }
    return;
  }
  // The inset from each side that would leave a core exactly one step wide or high.
  const double bx = (x1 - x0 - s) / 2, by = (y1 - y0 - s) / 2;
  if (!(bx > 0 && by > 0)) return;
  // The smaller inset serves both directions, so the core's shorter side is s. A 10 x 6 rectangle
  // with s = 2 has bx = 4 and by = 2, and its core measures 6 x 2.
  const double b = std::min(bx, by);
  if (StopsBeyondLimit(w, 6 + 4 * std::floor((b - least) / s))) return;
  double l = x0 + b, g = y0 + b, m = x1 - b, h = y1 - b;
  PatternPoint(w, l, g);
  do {
    // From the inside outward the rings run anticlockwise, the opposite of direction 'A'.
    PatternPoint(w, m, g);
    PatternPoint(w, m, h);
    PatternPoint(w, l, h);
    PatternPoint(w, l, g);
    l -= s;
    g -= s;
    m += s;
    h += s;
  } while (l >= x0 + least && !w.overflow);
  // The outermost ring is written from the rectangle itself instead of from the summed steps, so
  // it lies exactly on the border. The loop stops short of the border by at least a tenth of a
  // step, so this ring is not cut twice.
  PatternPoint(w, x1, y0);
  PatternPoint(w, x1, y1);
  PatternPoint(w, x0, y1);
  PatternPoint(w, x0, y0);
  PatternPoint(w, x1, y0);
}

void WritePairLines(TPatternWriter& w, char direction, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  const double least = kLeastRingPart * s;
  if (direction == 'A') {
    double y0 = r.y0, y1 = r.y1;
    // The middle has to be taken before the loop moves y0 and y1 towards each other.
    const double c = (y0 + y1) / 2;
    do {
      // The upper line of a pair runs right and the lower one left. With y0 = 0, y1 = 10 and s = 2
      // the pairs lie at 10/0, 8/2 and 6/4, then the centre line follows at 5.
      PatternMove(w, r.x0, y1);
      PatternPoint(w, r.x1, y1);
      PatternMove(w, r.x1, y0);
      PatternPoint(w, r.x0, y0);
      y0 += s;
      y1 -= s;
    } while (y1 - y0 >= least && !w.overflow);
    PatternMove(w, r.x0, c);
    PatternPoint(w, r.x1, c);
    return;
  }
  // Puts the first pair one step apart about the middle: for 0 .. 10 and s = 2, b is 4 and the
  // lines start at 4 and 6. A height of one step or less writes nothing.
  const double b = (double(r.y1) - r.y0 - s) / 2;
  if (!(b > 0)) return;
  double g = r.y0 + b, h = r.y1 - b;
  do {
    PatternMove(w, r.x0, g);
    PatternPoint(w, r.x1, g);
    PatternMove(w, r.x1, h);
    PatternPoint(w, r.x0, h);
    g -= s;
    h += s;
  } while (g >= r.y0 + least && !w.overflow);
}

// --- the elliptic spirals ----------------------------------------------------------------------

namespace {

// Writes spiral points, clipped to the rectangle when one is given: a point
// inside is drawn (after a move to the last border point when the spiral has
// just come back in); the first point outside is drawn clamped to the
// border, later ones only move the remembered border point.
struct TSpiralClip {
  // Borrowed from the caller; null switches the clipping off.
  const TClearingRect* clip = nullptr;
  bool outside = false;
  // The latest spiral point clamped to the border, meaningful only while outside is true.
  double bx = 0, by = 0;
};

void SpiralPoint(TPatternWriter& w, TSpiralClip& c, double x, double y) {
  if (c.clip == nullptr) {
    PatternPoint(w, x, y);
    return;
  }
  const TClearingRect& r = *c.clip;
  // A point exactly on the border counts as inside.
  const bool inside = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
  if (inside) {
    // The spiral re-enters from the last remembered border point, not from where it left, so no
    // line is drawn across the part that was cut away.
    if (c.outside) PatternMove(w, c.bx, c.by);
    c.outside = false;
    PatternPoint(w, x, y);
    return;
  }
  // Each coordinate is clamped by itself, which gives the nearest point of the rectangle and not
  // the place where the spiral crosses its side.
  c.bx = std::clamp(x, double(r.x0), double(r.x1));
  c.by = std::clamp(y, double(r.y0), double(r.y1));
  if (!c.outside) {
    PatternPoint(w, c.bx, c.by);
    w.nextIsMove = true;
  }
  c.outside = true;
}

// The angle per point: the fixed step, or the automatic one for the
// current half axes.
double SpiralAngleStep(double a, double chord, double rx, double ry) {
  // A step above the threshold is used as given, without the 15 degree cap.
  if (a > kAutomaticAngleStep) return a;
  const double sum = rx + ry;
  if (!(sum > 0)) return kLargestAutoAngle;
  // The chord divided by the mean half axis gives the angle. A chord of 0.5 with half axes of 10
  // gives 0.05 radians; close to the centre the cap takes over.
  return std::min(2.0 * chord / sum, kLargestAutoAngle);
}

// A closed ellipse from the angle start (0: its rightmost point), clockwise
// (sense -1) or anticlockwise (+1); without its first point when skipStart
// (the point is already written).
void WriteClosedEllipse(TPatternWriter& w, double cx, double cy, double rx, double ry, double step, int sense,
                        double start, bool skipStart) {
  // The number of segments is rounded up and the angle divided anew, so the ellipse closes
  // exactly. A step of 0.05 gives 125.7, hence 126 segments; fewer than 3 would enclose no area.
  const double n = std::ceil(kTwoPi / step);
  const int64_t count = std::isfinite(n) ? std::clamp<int64_t>(int64_t(n), 3, int64_t(kMostPatternRecords)) : 3;
  // Runs up to and including count, because the last point repeats the start angle and closes the
  // curve.
  for (int64_t k = skipStart ? 1 : 0; k <= count && !w.overflow; ++k) {
    const double phi = start + sense * kTwoPi * double(k) / double(count);
    PatternPoint(w, cx + rx * std::cos(phi), cy + ry * std::sin(phi));
  }
}

}  // namespace

void WriteEllipseSpiral(TPatternWriter& w, char direction, double cx, double cy, double rx, double ry, double a,
                        double s, double span, const TClearingRect* clip) {
  if (!IsUsableStep(s) || !(rx > 0) || !(ry > 0)) return;
  for (double v : {cx, cy, rx, ry})
    if (!IsUsablePatternCoordinate(v)) return;
  // The longer half axis grows by s per turn, the shorter in proportion.
  double gx, gy;
  // gx and gy are the growth per radian. With rx = 20, ry = 10 and s = 2 one turn changes ax by 2
  // and ay by 1.
  if (rx > ry) {
    gx = s / kTwoPi;
    gy = gx * ry / rx;
  } else {
    gy = s / kTwoPi;
    gx = gy * rx / ry;
  }
  // The chord is ten steps or a hundredth of the span, whichever is longer, but at most 0.5. It
  // falls below 0.5 only when s is under 0.05 and the span under 50.
  const double chord = std::min(10.0 * std::max(s, span / 1000.0), kLongestAutoChord);
  TSpiralClip c;
  c.clip = clip;
  if (direction == 'A') {
    // The ellipse ends at its rightmost point, which is also where the spiral starts, so the two
    // join without a move.
    if (clip == nullptr) WriteClosedEllipse(w, cx, cy, rx, ry, SpiralAngleStep(a, chord, rx, ry), -1, 0, false);
    double phi = 0, ax = rx, ay = ry;
    // Both half axes shrink in proportion and reach 0 together, so testing ax is enough. The
    // spiral ends within one angle step of the centre.
    while (ax >= 0 && !w.overflow) {
      SpiralPoint(w, c, cx + ax * std::cos(phi), cy + ay * std::sin(phi));
      const double d = SpiralAngleStep(a, chord, ax, ay);
      phi -= d;
      ax -= d * gx;
      ay -= d * gy;
    }
    return;
  }
  // Both half axes start at half a step, so the spiral begins nearly round and takes on its oval
  // form as it grows.
  double phi = 0, ax = s / 2, ay = s / 2;
  // The loop moves on before its test fails, so the closing ellipse needs the values of the point
  // really written.
  double lastPhi = phi, lastAx = ax, lastAy = ay;  // the last point written
  while (ax <= rx && !w.overflow) {
    SpiralPoint(w, c, cx + ax * std::cos(phi), cy + ay * std::sin(phi));
    lastPhi = phi;
    lastAx = ax;
    lastAy = ay;
    const double d = SpiralAngleStep(a, chord, ax, ay);
    phi += d;
    ax += d * gx;
    ay += d * gy;
  }
  if (clip != nullptr) return;
  // The closing ellipse at the reached half axes, from where the spiral ended.
  WriteClosedEllipse(w, cx, cy, lastAx, lastAy, SpiralAngleStep(a, chord, lastAx, lastAy), 1, lastPhi, true);
}

// --- radial and sloped lines -------------------------------------------------------------------

void WriteRadialLines(TPatternWriter& w, char letter, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  const double cx = (double(r.x0) + r.x1) / 2, cy = (double(r.y0) + r.y1) / 2;
  const double rx = (double(r.x1) - r.x0) / 2, ry = (double(r.y1) - r.y0) / 2;
  if (!(rx > 0) || !(ry > 0)) return;
  // Neighbouring rim points lie about s apart on a circle of the longer half axis. With rx = 10,
  // ry = 5 and s = 1 this is 62.8, rounded to 63 lines.
  const double lines = std::nearbyint(kTwoPi / (s / std::max(rx, ry)));
  // At least one line, so the division by count below is valid; at most half the record limit,
  // since a separate line takes two records.
  const int64_t count = std::clamp<int64_t>(int64_t(lines), 1, int64_t(kMostPatternRecords / 2));
  const bool toRectangle = letter == 'O' || letter == 'P';
  const bool joined = letter == 'M' || letter == 'O';
  for (int64_t k = 0; k <= count && !w.overflow; ++k) {
    // The angle falls from a full turn to 0, so the lines go round clockwise. k = count points the
    // same way as k = 0.
    const double phi = kTwoPi * double(count - k) / double(count);
    double dx = rx * std::cos(phi), dy = ry * std::sin(phi);
    if (toRectangle) {
      // Where the ray through the rim point leaves the rectangle.
      double t = 1e30;
      // The smaller factor belongs to the side the ray meets first. With rx = ry = 10 at 45
      // degrees, dx and dy are 7.07 and t is 1.414, which leads to the corner. A part close to 0
      // is skipped, because a ray parallel to an axis cannot meet the sides it runs along.
      if (std::fabs(dx) > 1e-12) t = std::min(t, rx / std::fabs(dx));
      if (std::fabs(dy) > 1e-12) t = std::min(t, ry / std::fabs(dy));
      dx *= t;
      dy *= t;
    }
    if (!joined) {
      PatternMove(w, cx, cy);
      PatternPoint(w, cx + dx, cy + dy);
    } else if (k % 2 == 0) {
      // Joined lines alternate: even ones run outward, odd ones back to the centre. The centre is
      // written only for the first, since each later outward line starts where the one before it
      // ended.
      if (k == 0) PatternPoint(w, cx, cy);
      PatternPoint(w, cx + dx, cy + dy);
    } else {
      PatternPoint(w, cx + dx, cy + dy);
      PatternPoint(w, cx, cy);
    }
  }
}

void WriteSlopedLines(TPatternWriter& w, bool falling, const TClearingRect& r, double s) {
  if (!IsUsableStep(s) || !IsUsableClearingRect(r)) return;
  const double mid = (double(r.x0) + r.x1) / 2;
  if (falling) {
    // Each line drops by one step over the full width and the next starts at the height where it
    // ended, so the lines are parallel.
    double yl = r.y1, yr = double(r.y1) - s;
    while (yr > r.y0 && !w.overflow) {
      PatternMove(w, r.x0, yl);
      PatternPoint(w, r.x1, yr);
      yl -= s;
      yr -= s;
    }
    // Half a line, up to the middle of the width, fills the corner left over. With y0 = 0, y1 = 10
    // and s = 3.5 the last full line ends at 3, and the half line runs from 3 to 1.25.
    if (r.y0 < yr + s / 2) {
      PatternMove(w, r.x0, yl);
      PatternPoint(w, mid, yr + s / 2);
    }
    return;
  }
  double yl = r.y0, yr = double(r.y0) + s;
  while (yr < r.y1 && !w.overflow) {
    PatternMove(w, r.x0, yl);
    PatternPoint(w, r.x1, yr);
    yl += s;
    yr += s;
  }
  // The mirror of the falling case: with the same numbers the half line runs from 7 to 8.75.
  if (r.y1 > yr - s / 2) {
    PatternMove(w, r.x0, yl);
    PatternPoint(w, mid, yr - s / 2);
  }
}

// --- the entries -------------------------------------------------------------------------------

void GenerateRegionPattern(char letter, char direction, const std::string& patternName, float a, float s, float y1,
                           float x1, float y0, float x0) {
  // The parameters arrive as y1, x1, y0, x0, while the rectangle takes x0, y0, x1, y1. All are
  // plain floats, so the compiler would not notice a mix-up.
  const TClearingRect r{x0, y0, x1, y1};
  TPatternWriter w;
  switch (letter) {
    case 'H': WriteZigzagRows(w, r, s); break;
    case 'I':
    case 'h': WriteOneWayRows(w, r, s); break;
    case 'V': WriteZigzagColumns(w, r, s); break;
    case 'W':
    case 'v': WriteOneWayColumns(w, r, s); break;
    case 'R': WriteConcentricRectangles(w, direction, r, s); break;
    case 'S': WritePairLines(w, direction, r, s); break;
    case 'K':
    case 'L': {
      double cx = (double(x0) + x1) / 2, cy = (double(y0) + y1) / 2;
      if (std::fabs(cx) < kCentreSnap) cx = 0;
      if (std::fabs(cy) < kCentreSnap) cy = 0;
      double rx = (double(x1) - x0) / 2, ry = (double(y1) - y0) / 2;
      if (letter == 'L') {
        // An ellipse through the corners of the rectangle needs half axes larger by the square
        // root of 2, about 1.4142. The factor lies just above it, so the spiral also covers the
        // corners and the clipping cuts off the rest.
        rx *= kCornerSpiralGrowth;
        ry *= kCornerSpiralGrowth;
      }
      const double span = double(x1) - x0 + y1 - y0;
      WriteEllipseSpiral(w, direction, cx, cy, rx, ry, a, s, span, letter == 'L' ? &r : nullptr);
      break;
    }
    case 'M':
    case 'N':
    case 'O':
    case 'P': WriteRadialLines(w, letter, r, s); break;
    default: break;  // J, X: no pattern
  }
  // Runs for every letter, so one without a pattern still replaces the old file. The result is
  // dropped here; a failure remains visible in QuietFileError.
  SavePattern(w, patternName);
}

void GenerateSlopedLinePattern(bool falling, const TVectorRecord& low, const TVectorRecord& high, float s,
                               const std::string& patternName) {
  TPatternWriter w;
  // low supplies the left and bottom side, high the right and top; their z values are not used.
  WriteSlopedLines(w, falling, TClearingRect{low.x, low.y, high.x, high.y}, s);
  SavePattern(w, patternName);
}

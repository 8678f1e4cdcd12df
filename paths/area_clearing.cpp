// Clearing patterns of the layout area; see area_clearing.h.
//
// Sections: the writer - line-wise clearing - the round-corner spiral -
// the rectangle spiral - the frame.
#include "paths/area_clearing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/fast_rounding.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "view/character_cells.h"
#include "view/view_transform.h"
#include "view/world_lines.h"

namespace {

// Put hands the buffer to FlushWriter as soon as it holds this many records, so a long pattern
// reaches the layer file in blocks and never sits in memory whole.
constexpr size_t kWriteBuffer = 1000;
constexpr int kBlinkColour = 13;
constexpr uint16_t kBlinkMs = 150;
// A bound on the rings of a spiral, far above what 10000 lines allow, so
// that no value out of a damaged parameter file can keep a loop running.
constexpr int64_t kMaxSpiralRings = 1000000;

// --- the writer ----------------------------------------------------------------------------

struct TClearingWriter {
  std::string file;
  std::vector<TVectorRecord> buffer;
  // Zero or less means that nothing is drawn; the records are stored all the same.
  int16_t colour = 0;
  bool dropRepeats = false;
  bool pendingStart = true;  // the next point begins the contour
  // The last accepted point in float, the precision that is stored, so the repeat test compares
  // what the file will hold.
  float lastX = 0.0f, lastY = 0.0f;
  // Counts records as Put accepts them into the buffer, and becomes the result of the pattern
  // functions.
  int32_t written = 0;
  // Stays set once an append has failed; later blocks are then discarded, so no block lands in the
  // file behind a gap.
  bool failed = false;
};

// File name and colour are taken once here, so one pattern goes to one layer. The pen is set here
// and not again in Put.
void StartWriter(TClearingWriter& w, bool dropRepeats) {
  w.file = GetCurrentLayerFileName();
  w.colour = GetCurrentLayerColour();
  w.dropRepeats = dropRepeats;
  w.buffer.reserve(kWriteBuffer);
  if (w.colour > 0) SetLinePenMode(13, w.colour);
}

void FlushWriter(TClearingWriter& w) {
  if (!w.buffer.empty() && !w.failed) {
    if (!WriteVectorRecords(w.file, w.buffer.data(), w.buffer.size(), true)) w.failed = true;
  }
  w.buffer.clear();
}

// The first point becomes a contour start whatever type was asked for, so callers can begin with
// Line. Because of that change of type the first point is also exempt from the repeat test. A
// repeat is measured from the last accepted point, not the last offered one: a run of tiny moves
// is dropped until together they exceed kSpiralRepeatGap in x or y, and then a point is written.
void Put(TClearingWriter& w, uint8_t type, double x, double y) {
  const float fx = float(x), fy = float(y);
  if (w.pendingStart) type = kRecContourStart;
  if (type == kRecLinePoint && w.dropRepeats && std::fabs(fx - w.lastX) <= kSpiralRepeatGap &&
      std::fabs(fy - w.lastY) <= kSpiralRepeatGap)
    return;
  w.pendingStart = false;
  const TVectorRecord r{type, fx, fy, 0.0f};
  w.buffer.push_back(r);
  ++w.written;
  w.lastX = fx;
  w.lastY = fy;
  if (w.colour > 0) {
    if (type == kRecContourStart)
      MovePenToWorldPoint(fx, fy);
    else
      DrawLineToWorldPoint(fx, fy);
  }
  if (w.buffer.size() >= kWriteBuffer) FlushWriter(w);
}

void Line(TClearingWriter& w, double x, double y) { Put(w, kRecLinePoint, x, y); }

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

struct TArea {
  double x0, y0, x1, y1;
};

// False when the margin uses up the width or height: an area of 0 to 100 with margin 10 becomes 10
// to 90, while margin 50 leaves no extent and fails. A negative margin enlarges the area.
bool ShrunkArea(double margin, TArea& a) {
  a = {double(LayoutArea.minCorner.x) + margin, double(LayoutArea.minCorner.y) + margin,
       double(LayoutArea.maxCorner.x) - margin, double(LayoutArea.maxCorner.y) - margin};
  return Finite(a.x0, a.y0, a.x1, a.y1) && a.x1 > a.x0 && a.y1 > a.y0;
}

// --- line-wise clearing --------------------------------------------------------------------

// Horizontal lines; the number of lines drawn.
int HorizontalLines(TClearingWriter& w, const TArea& a, double step, bool border) {
  const double n = (a.y1 - a.y0) / step;
  // With a border the pass along the edge clears the outermost strip, so the lines begin one step
  // inside and end kBorderGapH short of the top.
  const double first = border ? a.y0 + step : a.y0;
  const double limit = border ? a.y1 - kBorderGapH : a.y1;
  int lines = 0;
  // A step larger than the height gives no lines; past this point at least one line is written.
  if (std::trunc(n) < 1.0) return 0;
  double y = first;
  do {
    // A line beyond the limit is pulled back onto it. Height 10, step 4, no border: lines at 0, 4
    // and 8, then 12 passes the loop test (10 + 2) and is drawn at 10. With step 3 the lines end
    // at 9, as 12 exceeds 11.5.
    if (y > limit) y = limit;
    // Alternate lines run in opposite directions, so the link to the next line is a short move
    // along the side. An even number of lines therefore ends at x0, an odd number at x1, which
    // BorderPass relies on.
    if (lines % 2 == 0) {
      Line(w, a.x0, y);
      Line(w, a.x1, y);
    } else {
      Line(w, a.x1, y);
      Line(w, a.x0, y);
    }
    ++lines;
    y += step;
  } while (y <= limit + step / 2.0);
  return lines;
}

int VerticalLines(TClearingWriter& w, const TArea& a, double step, bool border) {
  const double n = (a.x1 - a.x0) / step;
  const double limit = border ? a.x1 - kBorderGapV : a.x1;
  int lines = 0;
  if (std::trunc(n) < 1.0) return 0;
  // No line is moved onto the limit here: width 10 and step 4 without a border give x = 0, 4 and
  // 8. With a border and a step equal to the width, the first x already lies beyond the limit and
  // the result is 0.
  for (double x = border ? a.x0 + step : a.x0; x <= limit; x += step) {
    if (lines % 2 == 0) {
      Line(w, x, a.y0);
      Line(w, x, a.y1);
    } else {
      Line(w, x, a.y1);
      Line(w, x, a.y0);
    }
    ++lines;
  }
  return lines;
}

// Five points round the rectangle, counterclockwise, from the corner reached
// from the end of the last line.
void BorderPass(TClearingWriter& w, const TArea& a, bool horizontal, int lines) {
  // The parity tells where the last line ended: horizontal lines at x0 when even and x1 when odd,
  // vertical ones at y0 when even and y1 when odd. Zero lines count as even, and the first border
  // point then starts the contour.
  const bool even = lines % 2 == 0;
  if (horizontal && even) {
    Line(w, a.x0, a.y1), Line(w, a.x0, a.y0), Line(w, a.x1, a.y0), Line(w, a.x1, a.y1), Line(w, a.x0, a.y1);
  } else if (horizontal) {
    Line(w, a.x1, a.y1), Line(w, a.x0, a.y1), Line(w, a.x0, a.y0), Line(w, a.x1, a.y0), Line(w, a.x1, a.y1);
  } else if (even) {
    Line(w, a.x1, a.y0), Line(w, a.x1, a.y1), Line(w, a.x0, a.y1), Line(w, a.x0, a.y0), Line(w, a.x1, a.y0);
  } else {
    Line(w, a.x1, a.y1), Line(w, a.x0, a.y1), Line(w, a.x0, a.y0), Line(w, a.x1, a.y0), Line(w, a.x1, a.y1);
  }
}

// The rectangular spiral from the lower left corner, first along x
// (counterclockwise); transposed, the same path with x and y swapped goes
// first along y (clockwise).
void RectangularSpiral(TClearingWriter& w, TArea a, double step, bool transposed) {
  // The bounds are swapped here and the coordinates swapped back in put, so the ring logic below
  // exists once. The area is a copy because the rings shrink it.
  if (transposed) a = TArea{a.y0, a.x0, a.y1, a.x1};
  auto put = [&](uint8_t type, double u, double v) {
    if (transposed) Put(w, type, v, u);
    else Put(w, type, u, v);
  };
  const double h = step / 2.0;
  put(kRecContourStart, a.x0, a.y0);
  // Square 0 to 10, step 2: (0,0), (10,0), (10,10), (0,10), (0,2), then (8,2), (8,8) and so on
  // inwards. The loop ends when less than half a step remains in either direction.
  for (int64_t ring = 0; a.x1 - a.x0 >= h && ring < kMaxSpiralRings; ++ring) {
    put(kRecLinePoint, a.x1, a.y0);
    if (a.y1 - a.y0 < h) break;
    put(kRecLinePoint, a.x1, a.y1);
    put(kRecLinePoint, a.x0, a.y1);
    // The lower edge moves up before the left side is drawn, so that side stops one step above the
    // ring's start and runs straight into the next ring's bottom line. The other three edges must
    // wait until that point is written.
    a.y0 += step;
    if (a.y1 - a.y0 < h) break;
    put(kRecLinePoint, a.x0, a.y0);
    a.x0 += step;
    a.x1 -= step;
    a.y1 -= step;
  }
  // A remainder thinner than half a step still gets its bottom and right side. Square 0 to 9, step
  // 4: after one ring 4 to 5 is left, which adds (5,4) and (5,5).
  if (a.x0 < a.x1 && a.y0 < a.y1) {
    put(kRecLinePoint, a.x1, a.y0);
    put(kRecLinePoint, a.x1, a.y1);
  }
}

}  // namespace

int32_t AppendLineClearing(char direction, double margin, double step, char border) {
  TArea a;
  // Written as !(step > 0.0) so that a NaN step is refused too. All refusals come before the
  // writer starts, so the layer file is untouched.
  if (!std::isfinite(margin) || !(step > 0.0) || !std::isfinite(step) || !ShrunkArea(margin, a)) return 0;
  const bool lines = direction == 'H' || direction == 'V';
  const double extent = direction == 'V' ? a.x1 - a.x0 : a.y1 - a.y0;
  // This bound is for the line patterns; the spirals are limited by kMaxSpiralRings instead.
  if (lines && extent / step >= kMaxClearingLines) return 0;
  TClearingWriter w;
  StartWriter(w, false);
  switch (direction) {
    case 'H':
    case 'V': {
      const bool horizontal = direction == 'H';
      const int n = horizontal ? HorizontalLines(w, a, step, border == 'J') : VerticalLines(w, a, step, border == 'J');
      if (border == 'J') BorderPass(w, a, horizontal, n);
      break;
    }
    case 'S':
    case 'R': RectangularSpiral(w, a, step, false); break;
    case 'U':
    case 'T': RectangularSpiral(w, a, step, true); break;
    default: break;
  }
  // Must come before the reversal, which works on the file by name and would miss records still in
  // the buffer.
  FlushWriter(w);
  if (direction == 'R' || direction == 'T') ReverseFileContours(w.file, w.colour);
  return w.written;
}

// --- the round-corner spiral ---------------------------------------------------------------

namespace {

struct TRoundSpiral {
  TClearingWriter w;
  TArea clip{};
  // The current corner radius; it only shrinks as the rings get smaller.
  double R = 0.0;
  bool entryWritten = false;
};

// Points of an arc of radius R from (x, y) at angle a0 by sweep.
int ArcPoints(double R, double x, double y, double a0, double sweep, TVectorRecord (&points)[kMaxSampledPoints]) {
  uint16_t count = 0;
  ApproximateArcToPoints(points, count, float(x), float(y), 0.0f, float(R), float(R), float(a0), float(sweep));
  assert(count <= kMaxSampledPoints);
  return count;
}

// (x, y) is where the arc begins, and the line to it draws the straight side from the previous
// corner. a0 is the direction of that point seen from the arc's centre: at the bottom right the
// arc begins at (cxR, Y0) with 3/2 pi, its lowest point, and a quarter turn leads up to the right
// side.
void CornerArc(TRoundSpiral& s, double x, double y, double a0, double sweep) {
  TVectorRecord points[kMaxSampledPoints];
  Line(s.w, x, y);
  const int n = ArcPoints(s.R, x, y, a0, sweep, points);
  for (int i = 0; i < n; ++i) Line(s.w, points[i].x, points[i].y);
}

// Only the points inside the clipping rectangle; the first of them starts
// the contour.
void EntryArc(TRoundSpiral& s, double x, double y, double a0, double sweep) {
  TVectorRecord points[kMaxSampledPoints];
  const int n = ArcPoints(s.R, x, y, a0, sweep, points);
  auto inside = [&](double px, double py) {
    return px >= s.clip.x0 && px <= s.clip.x1 && py >= s.clip.y0 && py <= s.clip.y1;
  };
  if (inside(x, y)) Line(s.w, x, y);
  for (int i = 0; i < n; ++i)
    if (inside(points[i].x, points[i].y)) Line(s.w, points[i].x, points[i].y);
}

}  // namespace

int32_t AppendRoundSpiral(char direction, double margin, double step, double cornerRadius) {
  TArea a;
  if (!std::isfinite(margin) || !(step > 0.0) || !std::isfinite(step) || !(cornerRadius > 0.0) ||
      !std::isfinite(cornerRadius) || !ShrunkArea(margin, a))
    return 0;
  TRoundSpiral s;
  StartWriter(s.w, false);
  s.clip = a;
  const double st = step, h = step / 2.0;
  double X0 = a.x0, Y0 = a.y0, X1 = a.x1, Y1 = a.y1;
  double& R = s.R;
  // A radius above half the shorter side would make neighbouring arcs overlap. Area 100 by 60 with
  // radius 50 gives 30; with step 10 the next ring is 40 high, and the radius drops to 20.
  R = std::min({cornerRadius, (X1 - X0) / 2.0, (Y1 - Y0) / 2.0});
  double cxL = X0 + R, cxR = X1 - R, cyB = Y0 + R, cyT = Y1 - R;
  const bool counterclockwise = direction == 'S' || direction == 'R';
  if (counterclockwise) {
    // The arc begins one step outside the left edge, as if coming from a ring further out, and
    // EntryArc keeps the part inside. With X0 = 0, step 2 and radius 5 it runs from x = -2 to x =
    // 3.
    if (Y1 - Y0 > h) EntryArc(s, X0 - st, cyB, kPi, kPi / 2.0);
    for (int64_t ring = 0; X1 - X0 >= h && ring < kMaxSpiralRings; ++ring) {
      CornerArc(s, cxR, Y0, 3.0 * kPi / 2.0, kPi / 2.0);
      if (Y1 - Y0 < h) break;
      CornerArc(s, X1, cyT, 0.0, kPi / 2.0);
      CornerArc(s, cxL, Y1, kPi / 2.0, kPi / 2.0);
      // As in the rectangular spiral, the y bounds shrink before the lower left corner and the x
      // bounds after it, so this arc leads onto the next ring. Radius and centre lines have to be
      // renewed after each shrink, before the next arc uses them.
      Y0 += st;
      Y1 -= st;
      if (Y1 - Y0 < h) break;
      R = std::min(R, (Y1 - Y0) / 2.0);
      cyB = Y0 + R;
      CornerArc(s, X0, cyB, kPi, kPi / 2.0);
      X0 += st;
      X1 -= st;
      R = std::min(R, (X1 - X0) / 2.0);
      cxL = X0 + R;
      cxR = X1 - R;
      cyT = Y1 - R;
    }
  } else {
    // The clockwise path mirrors this: it enters from one step below the bottom edge, goes up the
    // left side first, and shrinks x before y.
    if (X1 - X0 > h) EntryArc(s, cxL, Y0 - st, 3.0 * kPi / 2.0, -kPi / 2.0);
    for (int64_t ring = 0; Y1 - Y0 >= h && ring < kMaxSpiralRings; ++ring) {
      if (X1 - X0 < h) break;
      CornerArc(s, X0, cyT, kPi, -kPi / 2.0);
      CornerArc(s, cxR, Y1, kPi / 2.0, -kPi / 2.0);
      CornerArc(s, X1, cyB, 0.0, -kPi / 2.0);
      X0 += st;
      X1 -= st;
      if (X1 - X0 < h) break;
      R = std::min(R, (X1 - X0) / 2.0);
      cxL = X0 + R;
      CornerArc(s, cxL, Y0, 3.0 * kPi / 2.0, -kPi / 2.0);
      Y0 += st;
      Y1 -= st;
      R = std::min(R, (Y1 - Y0) / 2.0);
      cxR = X1 - R;
      cyB = Y0 + R;
      cyT = Y1 - R;
    }
  }
  // A remainder thinner than half a step gets its top side, in both directions of travel.
  if (X0 < X1 && Y0 < Y1) {
    Line(s.w, X0, Y1);
    Line(s.w, X1, Y1);
  }
  FlushWriter(s.w);
  if (direction == 'R' || direction == 'T') ReverseWholeVectorFile(s.w.file);
  return s.w.written;
}

// --- the rectangle spiral ------------------------------------------------------------------

namespace {

struct TSpiralCorner {
  double x, y;
  double xd, yd;  // distances from the side edges it heads for
};

struct TRectangleSpiral {
  TClearingWriter w;
  double s = 1.0;
  // A corner can be shaped only when both its neighbours are known, hence the delay of one corner.
  std::vector<TSpiralCorner> window;  // the last three corners at most
};

// Handles the middle corner of the window: sharp near the border, a
// quadratic curve with the corner as control point elsewhere.
void EmitMiddleCorner(TRectangleSpiral& r) {
  const TSpiralCorner& p0 = r.window[0];
  const TSpiralCorner& p1 = r.window[1];
  const TSpiralCorner& p2 = r.window[2];
  const double s = r.s;
  // The direction of the incoming leg decides which edge distance lies along it: back is measured
  // along the incoming leg, forward along the outgoing one.
  const bool horizontal = std::fabs(p1.x - p0.x) > std::fabs(p1.y - p0.y);
  const double back = horizontal ? p1.xd : p1.yd;
  const double forward = horizontal ? p1.yd : p1.xd;
  // Within half a step of the border the corner stays sharp, so the path reaches into the corner
  // of the area.
  if (back < s / 2.0 || forward < s / 2.0) {
    Line(r.w, p1.x, p1.y);
    return;
  }
  const double e = std::hypot(p1.x - p0.x, p1.y - p0.y);
  const double f = std::hypot(p2.x - p1.x, p2.y - p1.y);
  double px, py, qx, qy;
  long g, hh;
  // The curve begins back before the corner, but no further than the middle of the leg, so curves
  // of adjacent corners cannot overlap. With step 2 and a leg of 20, back 6 begins 6 before the
  // corner (g = 3), back 14 begins at the middle, 10 before it (g = 5). A leg of length zero also
  // lands here, since back is at least half a step, so the division by e below is not reached.
  if (2.0 * back > e) {
    px = (p0.x + p1.x) / 2.0, py = (p0.y + p1.y) / 2.0;
    g = long(NearestEvenWhole(e / s / 2.0));
  } else {
    px = p1.x + (p0.x - p1.x) / e * back, py = p1.y + (p0.y - p1.y) / e * back;
    g = long(NearestEvenWhole(back / s));
  }
  if (2.0 * forward > f) {
    qx = (p1.x + p2.x) / 2.0, qy = (p1.y + p2.y) / 2.0;
    hh = long(NearestEvenWhole(f / s / 2.0));
  } else {
    qx = p1.x + (p2.x - p1.x) / f * forward, qy = p1.y + (p2.y - p1.y) / f * forward;
    hh = long(NearestEvenWhole(forward / s));
  }
  const long n = std::clamp<long>(std::max(g, hh), kSpiralCornerPointsMin, kSpiralCornerPointsMax);
  Line(r.w, px, py);
  // Starts at 1 because t = 0 is the point just written; t = 1 ends exactly on (qx, qy).
  for (long i = 1; i <= n; ++i) {
    const double t = double(i) / double(n), u = 1.0 - t;
    Line(r.w, u * u * px + 2.0 * t * u * p1.x + t * t * qx, u * u * py + 2.0 * t * u * p1.y + t * t * qy);
  }
}

void Corner(TRectangleSpiral& r, double x, double y, double xd, double yd) {
  r.window.push_back({x, y, xd, yd});
  // The very first corner never becomes the middle one, so callers write it themselves with Put;
  // the last one has to be written after the loop.
  if (r.window.size() < 3) return;
  EmitMiddleCorner(r);
  r.window.erase(r.window.begin());
}

}  // namespace

int32_t WriteRectangleSpiral(char direction, double step) {
  const double xmin = LayoutArea.minCorner.x, ymin = LayoutArea.minCorner.y;
  const double xmax = LayoutArea.maxCorner.x, ymax = LayoutArea.maxCorner.y;
  if (!Finite(xmin, ymin, xmax, ymax) || !(xmax > xmin) || !(ymax > ymin) || !(step > 0.0) || !std::isfinite(step))
    return 0;
  const double W = (xmax - xmin) / 2.0, H = (ymax - ymin) / 2.0;
  // The longer side gets the full step and the shorter one a proportional part, so both directions
  // need the same number of rings. Area 200 by 100, step 10: dx = 10 and dy = 5, ten rings either
  // way.
  const double dy = H >= W ? step : step * H / W;
  const double dx = H >= W ? step * W / H : step;
  const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
  // This pattern replaces the layer's contents, whereas the other ones append. It happens after
  // the checks, so an unusable area or step leaves the layer as it was.
  EmptyVectorFile(GetCurrentLayerFileName());
  TRectangleSpiral r;
  r.s = step;
  StartWriter(r.w, true);
  // One bit per edge that has been clamped: 1 left, 2 bottom, 4 right, 8 top. The loops end when
  // all four are set. Merely reaching a limit sets no bit; the next step beyond it does.
  int flags = 0;
  if (direction == 'T') {
    double xl = cx, xr = cx, yb = cy, yt = cy;
    Put(r.w, kRecContourStart, cx, cy);
    Corner(r, cx, cy, cx - xmin, cy - ymin);
    // From the centre outwards, counterclockwise. The first round has no extent yet and makes just
    // the move down: with steps of 1 from (0,0) the corners are (0,-1), (1,-1), (1,1), (-1,1),
    // (-1,-2).
    bool first = true;
    for (int64_t ring = 0; flags != 15 && ring < kMaxSpiralRings; ++ring) {
      if (!first) {
        if (xr > xmax) xr = xmax, flags |= 4;
        Corner(r, xr, yb, xmax - xr, yb - ymin);
        if (yt > ymax) yt = ymax, flags |= 8;
        Corner(r, xr, yt, xmax - xr, ymax - yt);
        if (xl < xmin) xl = xmin, flags |= 1;
        Corner(r, xl, yt, xl - xmin, ymax - yt);
      }
      first = false;
      yb -= dy;
      if (yb < ymin) yb = ymin, flags |= 2;
      Corner(r, xl, yb, xl - xmin, yb - ymin);
      xl -= dx;
      xr += dx;
      yt += dy;
    }
  } else if (direction == 'U') {
    // From outside inwards, clockwise. Bottom, right and top begin one step outside because each
    // is moved before its first use and then lies on the border; the left edge is moved last in a
    // round and so begins on it.
    double xl = xmin, yb = ymin - dy, xr = xmax + dx, yt = ymax + dy;
    Put(r.w, kRecContourStart, xmin, ymin - dy);
    Corner(r, xmin, ymin - dy, 0.0, 0.0);
    for (int64_t ring = 0; flags != 15 && ring < kMaxSpiralRings; ++ring) {
      yt -= dy;
      if (yt < cy) yt = cy, flags |= 8;
      Corner(r, xl, yt, xl - xmin, ymax - yt);
      xr -= dx;
      if (xr < cx) xr = cx, flags |= 4;
      Corner(r, xr, yt, xmax - xr, ymax - yt);
      yb += dy;
      if (yb > cy) yb = cy, flags |= 2;
      Corner(r, xr, yb, xmax - xr, yb - ymin);
      xl += dx;
      if (xl > cx) xl = cx, flags |= 1;
      Corner(r, xl, yb, xl - xmin, yb - ymin);
    }
  } else {
    return 0;
  }
  // The last corner had no successor and is still unwritten; the repeat test drops it when the
  // path already ends there.
  Line(r.w, r.window.back().x, r.window.back().y);
  FlushWriter(r.w);
  return r.w.written;
}

// --- the frame -------------------------------------------------------------------------------

void AppendLayoutRectangle() {
  // The snapshot must precede the write, so that it holds the layer without the frame.
  TakeUndoSnapshot(1);
  const TExtentsPair& a = LayoutArea;
  const TVectorRecord frame[5] = {{kRecContourStart, a.minCorner.x, a.minCorner.y, 0.0f},
                                  {kRecLinePoint, a.maxCorner.x, a.minCorner.y, 0.0f},
                                  {kRecLinePoint, a.maxCorner.x, a.maxCorner.y, 0.0f},
                                  {kRecLinePoint, a.minCorner.x, a.maxCorner.y, 0.0f},
                                  {kRecLinePoint, a.minCorner.x, a.minCorner.y, 0.0f}};
  WriteVectorRecords(GetCurrentLayerFileName(), frame, 5, true);
  // The frame flashes in the blink colour and is then redrawn in the layer's colour, which stays
  // on the screen.
  SetLinePenMode(13, kBlinkColour);
  DrawExtentFrame(a);
  DelayMs(kBlinkMs);
  SetLinePenMode(13, GetCurrentLayerColour());
  DrawExtentFrame(a);
  DelayMs(kBlinkMs);
  WaitForMouseRelease();
}

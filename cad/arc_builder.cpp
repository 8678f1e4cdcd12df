// The arc builder of the constructions; see arc_builder.h.
#include "cad/arc_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cad/construction_frame.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace {

// A sweep this close to a full turn is a full turn: its last point is the start.
constexpr double kFullTurnTolerance = 0.001;

// The sign is dropped, so a clockwise full turn counts as well. Sweeps of more than one turn do
// not count.
bool IsFullTurn(double sweep) { return std::fabs(std::fabs(sweep) - kTwoPi) < kFullTurnTolerance; }

// Negative radii pass, because the callers use the sign for the side on which the centre lies.
bool UsableRadius(double r) { return std::isfinite(r) && r != 0.0; }

// No drawing coordinate lies beyond this (millimetres); far below the float range.
constexpr double kLargestCoordinate = 1.0e9;

// A point that no longer fits is dropped, so bufferCount never runs past the buffer.
void PutBufferPoint(uint8_t type, double x, double y) {
  TConstructionState& s = Construction;
  if (s.bufferCount >= s.pointBuffer.size()) return;
  s.pointBuffer[s.bufferCount++] = TPointRecord{type, float(x), float(y)};
}

// Samples, stores, writes and draws in one pass, so the caller must have set colour and mode
// beforehand. The start point itself is not written here, only the points after it.
void SampleLineForm(double sweep, double a, double ry, double rx) {
  TConstructionState& s = Construction;
  const TPointRecord start = s.pointBuffer[0];
  std::vector<TVectorRecord> points(kMaxSampledPoints);
  uint16_t n = 0;
  ApproximateArcToSpacedPoints(points.data(), n, start.x, start.y, 0.0f, float(rx), float(ry), float(a), float(sweep));
  // One place of the buffer is already taken by the start, hence the size less one.
  n = std::min<uint16_t>(n, uint16_t(std::min<size_t>(kMaxSampledPoints, s.pointBuffer.size() - 1)));
  // Rounding would leave a tiny gap at the seam, so the last point takes the start's coordinates
  // unchanged.
  if (n > 0 && IsFullTurn(sweep)) points[n - 1].x = start.x, points[n - 1].y = start.y;
  MoveToWorldPoint(start.x, start.y);
  s.bufferCount = 1;
  for (uint16_t i = 0; i < n; ++i) {
    const TPointRecord p{kRecLinePoint, points[i].x, points[i].y};
    s.pointBuffer[s.bufferCount++] = p;
    WriteConstructionPoint(p);
    LineToWorldPoint(p.x, p.y);
  }
  // The next construction continues from lastPoint, so it has to be the last point really written.
  if (n > 0) s.lastPoint = s.pointBuffer[s.bufferCount - 1];
}

// Fills the buffer with points 1/f radian apart and ends exactly on the arc's end. Nothing is
// drawn or written, so previews can call it for every cursor move.
void SampleWithoutWriting(double f, double sweep, double a, double ry, double rx) {
  TConstructionState& s = Construction;
  // A factor that is not finite counts as 0 and is then raised to the lower limit, so the
  // divisions by f below never meet a zero as long as that limit is positive.
  f = std::clamp(std::isfinite(f) ? std::fabs(f) : 0.0, double(ArcPointsPerRadian), double(ArcStepAngle));
  // With f carrying the sign of the sweep, i / f steps in the direction of the arc, and e, the
  // number of steps, comes out positive or zero.
  if (sweep < 0) f = -f;
  const double e = sweep * f;
  const TPointRecord start = s.pointBuffer[0];
  const double cx = start.x - rx * std::cos(a);
  const double cy = start.y - ry * std::sin(a);
  s.bufferCount = 1;
  auto put = [&](double t) { PutBufferPoint(kRecLinePoint, cx + rx * std::cos(t), cy + ry * std::sin(t)); };
  if (std::fabs(e) > 2.0) {
    // The last inner point stays at least about half a step away from the end. For a sweep of 1.57
    // and f = 10, e is 15.7, which rounds to 16 and gives 15 inner points at 0.1 to 1.5; the end
    // follows at 1.57.
    const double inner = std::nearbyint(std::fabs(e)) - 1.0;
    // Two places are held back, for the start and for the end point put after the loop.
    const int count = int(std::min<double>(inner, double(s.pointBuffer.size()) - 2.0));
    for (int i = 1; i <= count; ++i) put(a + i / f);
  } else {
    // At two steps or fewer a single point at half the sweep keeps the arc from collapsing into
    // its chord.
    put(a + sweep / 2.0);
  }
  put(a + sweep);
  if (IsFullTurn(sweep) && s.bufferCount > 1) {
    s.pointBuffer[s.bufferCount - 1].x = start.x;
    s.pointBuffer[s.bufferCount - 1].y = start.y;
  }
}

}  // namespace

// Tests the box around the whole ellipse, not the arc actually drawn, so a short arc of a huge
// circle is refused too. A centre at x = 9e8 with rx = 2e8 reaches 1.1e9 and fails.
bool ArcFitsDrawing(double cx, double cy, double rx, double ry) {
  if (!UsableRadius(rx) || !UsableRadius(ry) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
  return std::fabs(cx) + std::fabs(rx) < kLargestCoordinate && std::fabs(cy) + std::fabs(ry) < kLargestCoordinate;
}

// The caller must have put the start coordinates into point 0; only its type is set here. With a
// value that is not finite the buffer holds just the start, which callers recognise by a
// bufferCount of 1.
void BuildArcPoints(int form, double pointsPerRadian, double sweep, double startAngle, double ry, double rx) {
  TConstructionState& s = Construction;
  if (s.pointBuffer.empty()) return;
  s.pointBuffer[0].type = kRecContourStart;
  s.bufferCount = 1;
  if (!std::isfinite(sweep) || !std::isfinite(startAngle) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  if (form == kArcLineForm) SampleLineForm(sweep, startAngle, ry, rx);
  else SampleWithoutWriting(pointsPerRadian, sweep, startAngle, ry, rx);
}

// Colour and drawing mode are the caller's business, which lets the same routine show, wipe and
// finally draw a shape.
void DrawPointBuffer() {
  const TConstructionState& s = Construction;
  for (uint16_t i = 0; i < s.bufferCount && i < s.pointBuffer.size(); ++i) {
    const TPointRecord& p = s.pointBuffer[i];
    if (p.type == kRecContourStart) MoveToWorldPoint(p.x, p.y);
    else if (p.type == kRecLinePoint) LineToWorldPoint(p.x, p.y);
  }
}

// Xor undoes itself only over identical points, so the buffer must not change between showing and
// erasing. The first call on a buffer therefore shows it.
void ErasePointBuffer() {
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, BandColor);
  DrawPointBuffer();
}

namespace {

// Whether the shape was confirmed; otherwise its points are wiped off in the
// paper colour. The mouse cursor is taken away either way.
bool ConfirmedOrWiped() {
  EraseMouseCursor();
  if (Construction.event == kEventConfirm) return true;
  SetDrawColorAndMode(kCopyMode, PaperColor);
  DrawPointBuffer();
  return false;
}

}  // namespace

// Needs the start in point 0 and, for the wipe after a cancel, the preview's points still in the
// buffer. All checks come before the first write, so a refused arc leaves no partial records.
void WriteArc(int form, double sweep, double startAngle, double radius) {
  TConstructionState& s = Construction;
  if (!ConfirmedOrWiped()) return;
  if (s.pointBuffer.empty()) return;
  if (!UsableRadius(radius) || !std::isfinite(sweep) || sweep == 0.0 || !std::isfinite(startAngle)) return;
  if (radius < 0) {
    // The same arc with a positive radius: the start seen from the other
    // side of the centre. The arc record holds only a positive radius.
    radius = -radius;
    // For example, start (0, 0), radius -5 and angle 0 put the centre at (5, 0); radius 5 and
    // angle pi give the same centre. The sweep stays as it is.
    startAngle = std::fmod(startAngle + std::numbers::pi, kTwoPi);
  }
  const TPointRecord start = s.pointBuffer[0];
  if (!ArcFitsDrawing(start.x - radius * std::cos(startAngle), start.y - radius * std::sin(startAngle), radius,
                      radius))
    return;
  SetDrawColorAndMode(kCopyMode, s.layerColour);
  BuildArcPoints(form, ArcResolutionWord, sweep, startAngle, radius, radius);
  // The line form has written its points while sampling. Here the sampled points serve only for
  // drawing and for the end point, and a count of 1 means that sampling gave no arc.
  if (form == kArcRecordForm && s.bufferCount > 1) {
    WriteConstructionPointZ(kRecArc, float(std::fabs(radius)), float(startAngle), float(sweep));
    TPointRecord end = s.pointBuffer[s.bufferCount - 1];
    end.type = kRecLinePoint;
    WriteConstructionPoint(end);
    s.lastPoint = end;
    SetDrawColorAndMode(kCopyMode, s.layerColour);
    DrawPointBuffer();
  }
}

// The start is the ellipse's point at parameter 0, so the centre lies rx to its left at the same
// height, or to its right for a negative rx.
void WriteFullEllipse(int form, double ry, double rx) {
  TConstructionState& s = Construction;
  if (!ConfirmedOrWiped()) return;
  if (s.pointBuffer.empty() || !ArcFitsDrawing(s.pointBuffer[0].x - rx, s.pointBuffer[0].y, rx, ry)) return;
  SetDrawColorAndMode(kCopyMode, s.layerColour);
  // The density grows with the mean of the two radii, so large ellipses get more points per
  // radian, up to the limit applied in sampling.
  const double f = (std::fabs(rx) + std::fabs(ry)) / 2.0 * ArcResolutionWord;
  BuildArcPoints(form, f, kTwoPi, 0.0, ry, rx);
  if (form != kArcRecordForm) return;
  // The start lies at angle 0 of the centre, or at pi for a negative x
  // radius; radii of different signs run clockwise.
  const float startAngle = rx < 0 ? float(std::numbers::pi) : 0.0f;
  // For rx = -3 and ry = 2 the points run from angle pi down to pi/2, so the sweep is negative;
  // with both radii negative it is positive again.
  const float sweep = (rx < 0) == (ry < 0) ? float(kTwoPi) : float(-kTwoPi);
  const TPointRecord start = s.pointBuffer[0];
  WriteConstructionPointZ(kRecEllipseRadii, float(std::fabs(rx)), float(std::fabs(ry)), -1.0f);
  WriteConstructionPointZ(kRecEllipticArc, startAngle, sweep, 0.0f);
  WriteConstructionPoint(TPointRecord{kRecLinePoint, start.x, start.y});
  s.lastPoint = TPointRecord{kRecLinePoint, start.x, start.y};
  SetDrawColorAndMode(kCopyMode, s.layerColour);
  DrawPointBuffer();
}

// Curve records walked one at a time (see curve_records.h).
#include "model/curve_records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

uint8_t CurvePointCount = 40;

namespace {

// Room for the points of one curve step (two spans of the largest resolution).
constexpr int32_t kCurveStepRoom = 2 * kMaxCurveResolution + 2;
// A sweep this close to a full turn is a full turn.
constexpr double kFullTurnTolerance = 0.001;

int CurveResolution() { return std::clamp<int>(CurvePointCount, 1, kMaxCurveResolution); }

TVectorRecord* PointBuffer(TCurveWalker& w) {
  if (w.points.empty()) w.points.resize(size_t(kMaxSampledPoints + kCurveStepRoom));
  return w.points.data();
}

void Settle(const TCurveSink& sink, const TVectorRecord* end) {
  if (sink.settleStart != nullptr) sink.settleStart(sink.context, end);
}

// A sampled point as the walker hands it on: type 12 with the curve start's
// z, or a line point keeping its own z.
TVectorRecord GeneratedPoint(const TCurveWalker& w, const TVectorRecord& p, float startZ) {
  if (w.pointsAs3D) return TVectorRecord{kRec3DPoint, p.x, p.y, startZ};
  return TVectorRecord{kRecLinePoint, p.x, p.y, p.z};
}

// Makes the n points at p generated points and hands them on.
void Hand(TCurveWalker& w, const TCurveSink& sink, TVectorRecord* p, int32_t n, float startZ, bool arc) {
  if (n <= 0) return;
  for (int32_t i = 0; i < n; ++i) p[i] = GeneratedPoint(w, p[i], startZ);
  sink.takePoints(sink.context, p, n, arc);
}

void WalkArc(TCurveWalker& w, const TCurveSink& sink, float rx, float ry, float a0, float sweep) {
  Settle(sink, nullptr);
  const TVectorRecord from = w.current;
  TVectorRecord* p = PointBuffer(w);
  uint16_t n = 0;
  ApproximateArcToPoints(p, n, from.x, from.y, from.z, rx, ry, a0, sweep);
  n = uint16_t(std::min<int32_t>(n, kMaxSampledPoints));
  // A full turn ends where it began, as the constructions write it.
  if (n > 0 && std::fabs(std::fabs(double(sweep)) - 2.0 * std::numbers::pi) < kFullTurnTolerance) {
    p[n - 1].x = from.x;
    p[n - 1].y = from.y;
  }
  Hand(w, sink, p, n, from.z, true);
}

void WalkBezierEnd(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& r) {
  Settle(sink, &r);
  const TVectorRecord from = w.current;
  const TVectorRecord control[4] = {from, w.control1, w.control2, r};
  TVectorRecord* p = PointBuffer(w);
  uint16_t n = 0;
  SampleBezierPoints(control, p, n, static_cast<int16_t>(CurveResolution()));
  Hand(w, sink, p, std::min<int32_t>(n, kMaxSampledPoints), from.z, false);
}

void EmitCurveStep(TCurveWalker& w, const TCurveSink& sink, int kind, bool finish) {
  TVectorRecord* p = PointBuffer(w);
  const float z = w.current.z;
  w.curve.outCount = 0;
  ComputeCurveSegmentPoints(w.curve, p, kCurveStepRoom, kind, z, finish);
  Hand(w, sink, p, w.curve.outCount, z, false);
}

// Closes the open curve with the guide point end: the last spans leave the
// last 18 point towards it. A curve of one point is a line to it.
void CloseCurve(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& end) {
  w.curveOpen = false;
  if (w.curvePoints == 1) {
    TVectorRecord* p = PointBuffer(w);
    p[0] = w.curve.pc;
    Hand(w, sink, p, 1, w.current.z, false);
  } else if (w.curvePoints >= 2) {
    const TVectorRecord last = w.curve.pd;
    w.curve.pe = end;
    EmitCurveStep(w, sink, kCurveStepSpan, true);
    w.current = GeneratedPoint(w, last, w.current.z);
  }
  w.curvePoints = 0;
}

// The first 17 opens a curve leaving the current point towards the 17's
// point (its reflection through the current point guides the start); the
// second one closes it.
void WalkCurveMark(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& r) {
  if (w.curveOpen) {
    CloseCurve(w, sink, r);
    return;
  }
  Settle(sink, nullptr);
  const TVectorRecord& c = w.current;
  w.curve = TCurveState2D{};
  w.curve.resolution = static_cast<int16_t>(CurveResolution());
  w.curve.pb = c;
  w.curve.pa = TVectorRecord{kRecLinePoint, 2.0f * c.x - r.x, 2.0f * c.y - r.y, c.z};
  w.curveOpen = true;
  w.curvePoints = 0;
}

void WalkCurvePoint(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& r) {
  if (!w.curveOpen) return;  // a point outside a curve has no neighbours to follow
  ++w.curvePoints;
  if (w.curvePoints == 1) {
    w.curve.pc = r;
  } else if (w.curvePoints == 2) {
    w.curve.pd = r;
    EmitCurveStep(w, sink, kCurveStepStart, false);
  } else {
    w.curve.pe = r;
    EmitCurveStep(w, sink, kCurveStepSpan, false);
    ShiftCurveWindow2D(w.curve);
  }
}

TCurveBuilder& Builder(TCurveWalker& w) {
  if (!w.builder) w.builder = std::make_unique<TCurveBuilder>();
  w.builderUsed = true;
  return *w.builder;
}

void WalkBuilderEnd(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& r) {
  Settle(sink, &r);
  const TVectorRecord from = w.current;
  TCurveBuilder& b = Builder(w);
  FinishCurvePiece(b, from, r);
  const int32_t n = std::clamp<int32_t>(b.pieceCount, 0, kMaxSampledPoints);
  TVectorRecord* p = PointBuffer(w);
  std::copy(b.pieceOutput, b.pieceOutput + n, p);
  Hand(w, sink, p, n, from.z, false);
}

// The arc about a type-19 centre from the current point to the point e (see
// WalkRecordAsLines).
void WalkCentreArc(TCurveWalker& w, const TCurveSink& sink, const TVectorRecord& e) {
  Settle(sink, &e);
  if (!HasCurveStart(w)) return;
  const TVectorRecord from = w.current;
  const double cx = w.arcCentre.x, cy = w.arcCentre.y;
  const double radius = std::hypot(double(from.x) - cx, double(from.y) - cy);
  const double a0 = std::atan2(double(from.y) - cy, double(from.x) - cx);
  double sweep = std::atan2(double(e.y) - cy, double(e.x) - cx) - a0;
  const bool ccw = IsArcCentreCounterClockwise(w.arcCentre);
  if (ccw && sweep <= 0.0) sweep += 2.0 * std::numbers::pi;
  if (!ccw && sweep >= 0.0) sweep -= 2.0 * std::numbers::pi;
  // A radius no float holds (hostile centres) gives the straight line.
  if (!(radius > kCentreArcLeastRadius && radius < 1.0e30 && std::isfinite(sweep))) return;
  TVectorRecord* p = PointBuffer(w);
  uint16_t n = 0;
  ApproximateArcToPoints(p, n, from.x, from.y, e.z, float(radius), float(radius), float(a0), float(sweep));
  n = uint16_t(std::min<int32_t>(n, kMaxSampledPoints));
  if (n <= 1) return;
  for (uint16_t i = 0; i + 1 < n; ++i) p[i] = TVectorRecord{e.type, p[i].x, p[i].y, e.z};
  sink.takePoints(sink.context, p, n - 1, false);
}

}  // namespace

void ResetCurveWalker(TCurveWalker& w) {
  w.current = kNoCurvePoint;
  w.control1 = w.control2 = TVectorRecord{};
  w.ellipseRadii = TVectorRecord{};
  w.curveOpen = false;  // the curve state is set afresh when a curve opens
  w.curvePoints = 0;
  w.centrePending = false;
  // The builder is cleared only when a walk used it: a drawing of many
  // contours without builder records pays nothing per contour.
  if (w.builder && w.builderUsed) *w.builder = TCurveBuilder{};
  w.builderUsed = false;
}

bool IsCurveRecordType(uint8_t type) {
  return (type >= kRecArc && type <= kRecSplinePoint) || type == kRecEllipseRadii || type == kRecEllipticArc ||
         type == kRecCurveListPoint || type == kRecCurvePieceEnd;
}

bool IsDrawingCurveType(uint8_t type) {
  return IsCurveRecordType(type) && type != kRecCurveListPoint && type != kRecCurvePieceEnd;
}

void WalkCurveRecord(TCurveWalker& w, const TVectorRecord& r, const TCurveSink& sink) {
  switch (r.type) {
    case kRecArc: WalkArc(w, sink, r.x, r.x, r.y, r.z); break;
    case kRecBezierControl1: w.control1 = r; break;
    case kRecBezierControl2: w.control2 = r; break;
    case kRecBezierEnd: WalkBezierEnd(w, sink, r); break;
    case kRecSplineStartEnd: WalkCurveMark(w, sink, r); break;
    case kRecSplinePoint: WalkCurvePoint(w, sink, r); break;
    case kRecEllipseRadii: w.ellipseRadii = r; break;
    case kRecEllipticArc:
      if (w.ellipseRadii.x > 0 && w.ellipseRadii.y > 0) WalkArc(w, sink, w.ellipseRadii.x, w.ellipseRadii.y, r.x, r.y);
      break;
    case kRecCurveListPoint: AddCurveListPoint(Builder(w), r); break;
    case kRecCurvePieceEnd: WalkBuilderEnd(w, sink, r); break;
    default: break;
  }
}

void FinishCurveWalk(TCurveWalker& w, const TCurveSink& sink) {
  if (!w.curveOpen) return;
  const TVectorRecord d = w.curve.pd;
  const TVectorRecord p = w.curve.pc;
  CloseCurve(w, sink, TVectorRecord{kRecLinePoint, 2.0f * d.x - p.x, 2.0f * d.y - p.y, d.z});
}

bool WalkRecordAsLines(TCurveWalker& w, const TVectorRecord& r, const TCurveSink& sink, bool drawingOnly) {
  const bool centrePending = w.centrePending;
  w.centrePending = false;  // before the arc's points, which may come back here
  if (r.type == kRecArcCentre) {
    w.arcCentre = r;
    w.centrePending = true;
    return true;
  }
  if (drawingOnly ? IsDrawingCurveType(r.type) : IsCurveRecordType(r.type)) {
    if (HasCurveStart(w)) WalkCurveRecord(w, r, sink);
    return true;
  }
  if (centrePending && (r.type == kRecLinePoint || r.type == kRec3DPoint)) WalkCentreArc(w, sink, r);
  return false;
}

bool IsLineWalkRecordType(uint8_t type) { return IsCurveRecordType(type) || type == kRecArcCentre; }

// The walk of whole records (see record_walk.h).
#include "model/record_walk.h"

#include <cmath>

namespace {

// What the walk's curve sink works on.
struct TWalkStep {
  // The same tracker whose walker calls the sink, so points taken there move the walk's own
  // current point.
  TEndTracker& ends;
  const TRecordWalkSink& out;
};

// The walk's curve sink: each point along a curve (an arc's end where the
// reader places it) becomes current and is counted, then handed on.
void TakeWalkedPoints(void* context, const TVectorRecord* p, int32_t n, bool arc) {
  TWalkStep& s = *static_cast<TWalkStep*>(context);
  for (int32_t i = 0; i < n; ++i) {
    // A copy, because placeArcEnd may move the point and p is read-only.
    TVectorRecord point = p[i];
    if (arc && i == n - 1 && s.out.placeArcEnd != nullptr) s.out.placeArcEnd(s.out.context, point);
    // Set before the reader's callback runs, so a callback that looks at the walk finds it
    // standing on this point.
    s.ends.walker.current = point;
    ++s.ends.points;
    if (s.out.point != nullptr) s.out.point(s.out.context, point);
  }
}

// Calls settleStart without a null test: WalkCurveSink installs this function only when the reader
// has set one.
void SettleWalkedStart(void* context, const TVectorRecord* end) {
  const TRecordWalkSink& out = static_cast<TWalkStep*>(context)->out;
  out.settleStart(out.context, end);
}

TCurveSink WalkCurveSink(TWalkStep& step) {
  return TCurveSink{&step, step.out.settleStart != nullptr ? SettleWalkedStart : nullptr, TakeWalkedPoints};
}

void PutWalkedRecord(const TRecordWalkSink& out, const TVectorRecord& r) {
  if (out.record != nullptr) out.record(out.context, r);
}

// The one step of the walk: TrackRecordEnd, WalkRecord and every reader
// through them.
void StepRecordWalk(TEndTracker& t, const TRecordWalkRules& rules, const TRecordWalkSink& out, bool& afterControl,
                    const TVectorRecord& r) {
  TWalkStep step{t, out};
  const TCurveSink sink = WalkCurveSink(step);
  // Reads afterControl as the previous record left it, so this must come before the next line
  // overwrites it.
  const bool plainPoint = rules.bareBezierEndIsPoint && r.type == kRecBezierEnd && !afterControl;
  // Updated ahead of the early returns, so an arc centre or a frame record between a control point
  // and a Bezier end clears the flag too.
  afterControl = r.type == kRecBezierControl1 || r.type == kRecBezierControl2;
  // Returning before WalkRecordAsLines keeps the centre from the walker, which is why the point
  // after it is read as a plain one.
  if (rules.arcCentresStay && r.type == kRecArcCentre) {
    PutWalkedRecord(out, r);
    return;
  }
  if (rules.frameEndsWalk && IsPathBlockFrameType(r.type)) {
    // The order matters: the open curve hands on its last points first, then the walker is reset,
    // and only then does the frame record go out behind them.
    FinishCurveWalk(t.walker, sink);
    ResetCurveWalker(t.walker);
    PutWalkedRecord(out, r);
    return;
  }
  // Decided from the current point before this record can move it.
  if (rules.curvesKeep3DDepth) t.walker.pointsAs3D = t.walker.current.type == kRec3DPoint;
  // True means the curve walk has taken the record and its points went through the sink; anything
  // else falls through to be handled as it stands.
  if (!plainPoint && WalkRecordAsLines(t.walker, r, sink, false)) return;
  if (plainPoint || IsLineOr3DPointType(r.type) || r.type == kRecContourStart ||
      (rules.altStartIsPoint && r.type == kRecAltContourStart)) {
    // The first start of a walk is never held, since there is no earlier point for a curve to
    // leave from.
    const bool held = rules.startWaitsForReader && r.type == kRecContourStart && HasCurveStart(t.walker);
    if (!held) t.walker.current = r;
    ++t.points;
  }
  // Records that are no points arrive here as well; they are handed on with current and the count
  // unchanged.
  PutWalkedRecord(out, r);
}

void FinishWalk(TEndTracker& t, const TRecordWalkSink& out) {
  TWalkStep step{t, out};
  FinishCurveWalk(t.walker, WalkCurveSink(step));
}

constexpr TRecordWalkRules kEndRules{};
constexpr TRecordWalkSink kNoSink{};

}  // namespace

void TrackRecordEnd(TEndTracker& t, const TVectorRecord& r) {
  bool afterControl = false;  // a plain Bezier end is no rule of this walk
  StepRecordWalk(t, kEndRules, kNoSink, afterControl, r);
}

void FinishRecordEnds(TEndTracker& t) { FinishWalk(t, kNoSink); }

TVectorRecord WalkedEndPoint(const TVectorRecord* records, size_t count, int64_t* points) {
  TEndTracker t;
  for (size_t i = 0; i < count; ++i) TrackRecordEnd(t, records[i]);
  FinishRecordEnds(t);
  if (points != nullptr) *points = t.points;
  return t.walker.current;
}

void WalkRecord(TRecordWalk& w, const TVectorRecord& r) { StepRecordWalk(w.ends, w.rules, w.sink, w.afterControl, r); }

void FinishRecordWalk(TRecordWalk& w) { FinishWalk(w.ends, w.sink); }

std::vector<TVectorRecord> RecordsWithCurvesAsPoints(const std::vector<TVectorRecord>& records,
                                                     const TRecordWalkRules& rules) {
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  TRecordWalk w;
  w.rules = rules;
  // One function serves as both point and record callback, so curve points and plain records land
  // in out in walk order.
  const auto put = [](void* context, const TVectorRecord& r) {
    static_cast<std::vector<TVectorRecord>*>(context)->push_back(r);
  };
  w.sink = TRecordWalkSink{&out, put, put};
  for (const TVectorRecord& r : records) WalkRecord(w, r);
  FinishRecordWalk(w);
  return out;
}

bool ReadArcFromPoint(float x0, float y0, const TVectorRecord& arc, TArcFromPoint& out) {
  const double radius = std::fabs(double(arc.x)), a0 = arc.y, sweep = arc.z;
  // Checked before anything is written, so out keeps its old values when the result is false.
  if (!std::isfinite(radius) || !std::isfinite(a0) || !std::isfinite(sweep)) return false;
  out.radius = radius;
  out.a0 = a0;
  out.sweep = sweep;
  // The start angle points from the centre to the current point, so the centre lies backwards
  // along it. From (10, 0) with radius 5, start angle 0 and sweep pi/2, the centre is (5, 0) and
  // the end (5, 5).
  out.cx = x0 - radius * std::cos(a0);
  out.cy = y0 - radius * std::sin(a0);
  out.endX = float(out.cx + radius * std::cos(a0 + sweep));
  out.endY = float(out.cy + radius * std::sin(a0 + sweep));
  return true;
}

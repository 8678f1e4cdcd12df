// The straight pieces records are drawn with (see drawn_segments.h).
#include "model/drawn_segments.h"

#include "model/curve_records.h"

namespace {

// Carries the walk through the sink's untyped context pointer. Draw stamps record and contour on
// every piece, so the loop must set both before it feeds a record to the walker.
struct TSegmentWalk {
  TCurveWalker walker;
  const std::function<void(const TDrawnSegment&)>* take = nullptr;
  int64_t record = -1;
  int64_t contour = -1;

  void Draw(const TVectorRecord& to, bool straight, bool curve) {
    const TVectorRecord& from = walker.current;
    (*take)(TDrawnSegment{from.x, from.y, to.x, to.y, record, contour, straight, curve});
    walker.current = to;
  }
};

bool IsPointRecordType(uint8_t type) { return IsLineOr3DPointType(type) || IsContourStartType(type); }

}  // namespace

void WalkDrawnSegments(const TVectorRecord* records, int64_t count,
                       const std::function<void(const TDrawnSegment&)>& take) {
  TSegmentWalk w;
  w.take = &take;
  const TCurveSink sink{&w, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          TSegmentWalk& w = *static_cast<TSegmentWalk*>(context);
                          for (int32_t i = 0; i < n; ++i) w.Draw(p[i], false, true);
                        }};
  for (int64_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    w.record = i;
    if (IsPathBlockFrameType(r.type)) {
      // Finish before reset: pieces handed to the sink here still carry the old contour, which is
      // cleared only afterwards.
      FinishCurveWalk(w.walker, sink);
      ResetCurveWalker(w.walker);
      w.contour = -1;
      continue;
    }
    if (IsContourStartType(r.type)) w.contour = i;
    // The curve walk is asked first. True means it has dealt with the record, which must then not
    // be drawn again as a line.
    if (WalkRecordAsLines(w.walker, r, sink, true)) continue;
    if (IsContourStartType(r.type)) {
      w.walker.current = r;
    } else if (IsLineOr3DPointType(r.type)) {
      // After an arc about a centre the last piece of the arc runs from its
      // last sampled point.
      const bool straight = i > 0 && IsPointRecordType(records[i - 1].type);
      const bool arcEnd = i > 0 && records[i - 1].type == kRecArcCentre;
      // Without a current point the record only becomes the start. Types 11, 10, 10 at indices 0
      // to 2 give two pieces, with records 1 and 2 and contour 0.
      if (HasCurveStart(w.walker)) w.Draw(r, straight, arcEnd);
      else w.walker.current = r;
    }
  }
  w.record = count - 1;
  FinishCurveWalk(w.walker, sink);
}

// The curve through clicked points; see curve_construction.h.
#include "cad/curve_construction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cad/construction_frame.h"
#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace {

// Steps of the construction: before the first new point, after it, after the
// second (window set up), from the third on.
constexpr int kCurveAwaitFirst = 2;
constexpr int kCurveAwaitSecond = 3;
constexpr int kCurveSetUp = 4;
constexpr int kCurveRunning = 5;

TVectorRecord AsLinePointRecord(const TPointRecord& p) { return TVectorRecord{kRecLinePoint, p.x, p.y, 0.0f}; }

void DrawCurvePoints(const TPointRecord& from, const TVectorRecord* points, size_t count) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, Construction.layerColour);
  MoveToWorldPoint(from.x, from.y);
  for (size_t i = 0; i < count; ++i) LineToWorldPoint(points[i].x, points[i].y);
}

// The entry ended because the cursor went onto the side menu or the window
// is closing: the cursor is then no point of the drawing.
bool EndedOffTheDrawing() { return CloseRequested || GetCursorOverMenu(); }

}  // namespace

bool IsFarEnough(const TPointRecord& p, const TPointRecord& q) {
  if (!(ViewScaleX > 0.0f)) return p.x != q.x || p.y != q.y;
  const double d = std::hypot(double(p.x) - q.x, double(p.y) - q.y);
  return d > kCurveClickGapPixels / ViewScaleX;
}

int CurvePointsPerSpan() { return std::clamp<int>(ArcResolution, 1, kMaxCurveResolution); }

void WriteCubicSegment(const TCurveConstruction& c, size_t first, size_t count) {
  if (count == 0 || first + count > c.emitted.size()) return;
  TConstructionState& s = Construction;
  const TVectorRecord* points = c.emitted.data() + first;
  const TVectorRecord& from = first == 0 ? c.curve.pb : c.emitted[first - 1];
  DrawCurvePoints(TPointRecord{kRecLinePoint, from.x, from.y}, points, count);
  if (c.form == kCurveLineForm) {
    std::vector<TVectorRecord> records(points, points + count);
    for (TVectorRecord& r : records) r = TVectorRecord{kRecLinePoint, r.x, r.y, 0.0f};
    AppendTargetRecords(records);
  } else {
    const TVectorRecord& end = points[count - 1];
    AppendTargetRecords({TVectorRecord{kRecSplinePoint, end.x, end.y, 0.0f}});
  }
  s.closed = 0;
}

void AdvanceCurveWindow(TCurveConstruction& c, int mode, bool finish) {
  const int m = CurvePointsPerSpan();
  c.curve.resolution = int16_t(m);
  c.emitted.assign(size_t(2 * m + 2), TVectorRecord{});
  c.curve.outCount = 0;
  ComputeCurveSegmentPoints(c.curve, c.emitted.data(), int32_t(c.emitted.size()), mode, 0.0f, finish);
  c.emitted.resize(size_t(c.curve.outCount));
  if (mode != kCurveStepSpan) return;
  // Each span gives exactly m points; the second span (finish) follows the first.
  const size_t spans = c.emitted.size() / size_t(m);
  for (size_t i = 0; i < spans; ++i) WriteCubicSegment(c, i * size_t(m), size_t(m));
  if (!finish) ShiftCurveWindow2D(c.curve);
}

void DrawCurveThroughPoints(int form) {
  TConstructionState& s = Construction;
  EraseMouseCursor();
  const std::string prompt = GetMessageText(kMsgCurvePoint, -39);
  TCurveConstruction c;
  c.form = form;
  const TPointRecord start = s.lastPoint;
  TPointRecord first{};
  int step = kCurveAwaitFirst;
  for (;;) {
    WaitForMouseRelease();
    s.typedText.clear();
    TPointRecord p{kRecLinePoint, 0.0f, 0.0f};
    AskConstructionPointWithBand(prompt, p);
    p.type = kRecLinePoint;
    const bool caught = s.cursorOnStart != 0;
    const bool end = s.event == kEventCancel || caught || !IsCtrlKeyUp();
    if (end) s.event = kEventCancel;
    const bool far = IsFarEnough(p, s.lastPoint);
    if (!end && !far) continue;  // too close to the point before: ask again
    // Until the window is set up the bands stay as the chords of the points
    // taken so far; the end erases the last one.
    if (step == kCurveAwaitFirst) {
      if (end) {
        EraseRubberBand();
        break;
      }
      MarkEnteredPoint(p);
      first = p;
      step = kCurveAwaitSecond;
    } else if (step == kCurveAwaitSecond) {
      if (end) {
        EraseRubberBand();
        break;
      }
      MarkEnteredPoint(p);
      // The guide point before the start, on the arc through the first three points.
      TVectorRecord before{};
      ComputeArcOvershootPoint(AsLinePointRecord(start), AsLinePointRecord(first), AsLinePointRecord(p), before, true);
      c.curve.pa = before;
      c.curve.pb = AsLinePointRecord(start);
      c.curve.pc = AsLinePointRecord(first);
      c.curve.pd = AsLinePointRecord(p);
      AdvanceCurveWindow(c, kCurveStepStart, false);
      if (form == kCurveRecordForm) {
        // Reflected through the start it gives the guide point back.
        const float gx = float(2.0 * double(start.x) - before.x), gy = float(2.0 * double(start.y) - before.y);
        AppendTargetRecords({TVectorRecord{kRecSplineStartEnd, gx, gy, 0.0f}});
      }
      step = kCurveSetUp;
    } else {
      EraseRubberBand();
      const bool offDrawing = end && EndedOffTheDrawing();
      if (far && !offDrawing) {
        MarkEnteredPoint(p);
        c.curve.pe = AsLinePointRecord(p);
        AdvanceCurveWindow(c, kCurveStepSpan, false);
        step = kCurveRunning;
      } else if (!offDrawing) {
        PlayDingOrBeep();  // the end too close to the last point: not added
      }
      if (!end) {
        s.lastPoint = p;
        continue;
      }
      // The last spans, leaving the last point towards the guide point past it.
      const TVectorRecord last = c.curve.pd;
      TVectorRecord after{};
      ComputeArcOvershootPoint(c.curve.pb, c.curve.pc, c.curve.pd, after, false);
      c.curve.pe = after;
      AdvanceCurveWindow(c, kCurveStepSpan, true);
      if (form == kCurveRecordForm) {
        AppendTargetRecords({TVectorRecord{kRecSplineStartEnd, after.x, after.y, 0.0f},
                            TVectorRecord{kRecLinePoint, last.x, last.y, 0.0f}});
      }
      s.lastPoint = TPointRecord{kRecLinePoint, last.x, last.y};
      if (caught && !PointsDiffer(s.lastPoint, s.contourStart)) {
        s.closed = 1;
        // The records of the record form draw no curve: only the signal.
        if (form == kCurveLineForm) FlashClosedContour();
        else BeepSignal(0);
      }
      break;
    }
    s.lastPoint = p;
  }
}

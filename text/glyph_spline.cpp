// Spline chains of glyph outlines fed into the curve engine.
#include "text/glyph_spline.h"

#include <algorithm>

namespace {

// Turns a glyph's spline chain into line points, one record at a time. AddGlyphSplineRecord steps
// the phase from 0 through 2, 3, 4 and 5 while it fills the curve window, and Step has the curve
// engine write the new points into spline.points. InitGlyphSpline must run first, as it sets the
// resolution.
TVectorRecord LinePoint(double x, double y) {
  return {kRecLinePoint, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

void Step(TGlyphSpline& spline, int kind, bool finish) {
  spline.curve.outCount = 0;
  ComputeCurveSegmentPoints(spline.curve, spline.points, kGlyphSplinePointCapacity, kind, 0.0f, finish);
  spline.pointCount = spline.curve.outCount;
}

}  // namespace

void InitGlyphSpline(TGlyphSpline& spline, int resolution, bool reflectGuide) {
  spline = TGlyphSpline{};
  spline.reflectGuide = reflectGuide;
  spline.curve.resolution = static_cast<int16_t>(std::clamp(resolution, 1, kMaxCurveResolution));
}

bool AddGlyphSplineRecord(TGlyphSpline& spline, const TVectorRecord& record, TVectorRecord& current) {
  // Cleared first, so a record that adds nothing does not leave the last step's points to be drawn
  // twice.
  spline.pointCount = 0;
  const TVectorRecord pt = LinePoint(record.x, record.y);
  if (record.type == kRecSplineStartEnd) {
    if (spline.phase == 0) {
      spline.curve.pb = LinePoint(current.x, current.y);
      // Reflection example: with current x 5 and record x 3 the guide lies at x 7.
      spline.curve.pa = spline.reflectGuide ? LinePoint(2.0 * current.x - record.x, 2.0 * current.y - record.y) : pt;
      spline.phase = 2;
      return false;
    }
    if (spline.phase >= 4) {
      // Shifted only in phase 5, where pe already holds a point that the new one would overwrite.
      if (spline.phase == 5) ShiftCurveWindow2D(spline.curve);
      spline.curve.pe = pt;
      Step(spline, kCurveStepSpan, true);
      current = spline.curve.pd;
    } else if (spline.phase == 3) {
      spline.points[0] = spline.curve.pc;
      spline.pointCount = 1;
      current = spline.curve.pc;
    }
    current.type = kRecLinePoint;
    spline.phase = 0;
    return true;
  }
  if (record.type != kRecSplinePoint || spline.phase == 0) return false;
  if (spline.phase == 2) {
    spline.curve.pc = pt;
    spline.phase = 3;
  } else if (spline.phase == 3) {
    spline.curve.pd = pt;
    Step(spline, kCurveStepStart, false);
    spline.phase = 4;
  } else {
    if (spline.phase == 5) ShiftCurveWindow2D(spline.curve);
    spline.phase = 5;
    spline.curve.pe = pt;
    Step(spline, kCurveStepSpan, false);
  }
  return false;
}

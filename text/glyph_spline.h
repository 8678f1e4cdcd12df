// Spline chains of glyph outlines (a type-17 point, type-18 through-points,
// a closing type-17 point) fed record by record into the curve engine of
// model/curve_through_points.h.
//
// The opening type-17 point only guides the start direction: either it is
// the guide point itself (LZ1 character sets) or its reflection through the
// current point is (the glyph renderer and the passes that follow it). The
// curve starts at the current point and runs through the type-18 points; on
// the closing point it ends in the last type-18 point. A chain with a single
// through-point is a straight piece to it; one with none adds nothing.
#pragma once

#include <cstdint>

#include "model/vector_records.h"
#include "model/curve_through_points.h"

constexpr int kGlyphSplinePointCapacity = 2 * kMaxCurveResolution;

struct TGlyphSpline {
  TCurveState2D curve;
  int phase = 0;                // 0 closed, 2 opened, 3 one point, 4 started, 5 spans emitted
  bool reflectGuide = true;
  TVectorRecord points[kGlyphSplinePointCapacity] = {};  // points of the last step
  int32_t pointCount = 0;
};

// resolution: points per span (1 .. kMaxCurveResolution).
void InitGlyphSpline(TGlyphSpline& spline, int resolution, bool reflectGuide);
inline bool GlyphSplineOpen(const TGlyphSpline& spline) { return spline.phase != 0; }
// Feeds one record of type 17 or 18 (others are ignored). The points the
// step emits are left in spline.points (type 10). When the chain closes,
// current becomes its end point and true comes back.
bool AddGlyphSplineRecord(TGlyphSpline& spline, const TVectorRecord& record, TVectorRecord& current);

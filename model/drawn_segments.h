// The straight pieces records are drawn with, for picks that measure a
// click against a drawing.
//
// Line and 3D points (10, 12) draw from the current point; a contour start
// (11, 27) moves to its point; arcs, curves (13-18, 20, 21) and arcs about a
// centre (19 with the point after it) draw the line points of the curve walk
// (model/curve_records.h), which the view draws and the machine cuts along,
// never a chord across them and never to a radius, angle, control point or
// centre; a path block's frame record ends the current point (no segment
// runs across it); other records hold no point and draw nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "model/vector_records.h"

struct TDrawnSegment {
  double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
  // The record that draws it: the point it ends at, or the curve record (for
  // an arc about a centre the point that ends the arc).
  int64_t record = -1;
  // The contour start it belongs to (-1: before the first start or after a
  // frame record, up to the next start).
  int64_t contour = -1;
  // A straight segment between two point records side by side (records
  // [record - 1] and [record]).
  bool straight = false;
  // A piece along an arc or curve.
  bool curve = false;
};

// Hands on every segment of the records, in order.
void WalkDrawnSegments(const TVectorRecord* records, int64_t count,
                       const std::function<void(const TDrawnSegment&)>& take);

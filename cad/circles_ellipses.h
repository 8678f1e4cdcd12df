// Full circles and ellipses of the construction procedure: a circle by
// centre and radius, a circle on a diameter, an ellipse by centre and radii
// and an ellipse inscribed in a box of two corners. Each is one closed
// contour from its start point, the point at angle 0 of the centre (left of
// the centre with a negative x radius), once round: counter-clockwise when
// the radii have the same sign, clockwise otherwise. The line-form codes
// write it as line points ending exactly on the start, the record-form codes
// as the start and the ellipse records (cad/arc_builder.h).
//
// A radius of 0 is refused with a message; nothing is written.
#pragma once

#include <cstdint>

#include "model/vector_records.h"

constexpr int16_t kMsgCircleRadius = 35;
constexpr int16_t kMsgEllipseRadii = 24;
constexpr int16_t kMsgZeroRadius = 4210;

// The kinds of the shared entry.
constexpr int kCircleByCentre = 1;
constexpr int kCircleByDiameter = 2;
constexpr int kEllipseByCentre = 3;
constexpr int kEllipseInBox = 4;

// A circle or ellipse: its start point and signed radii; the centre is the
// start point less (rx, 0).
struct TEllipseShape {
  TPointRecord start{};
  double rx = 0.0;
  double ry = 0.0;
};

// The shape from the first input (the centre or the first point) and the
// cursor point.
void ComputeEllipseShape(int kind, const TPointRecord& anchor, const TPointRecord& cursor, TEllipseShape& shape);
// The shape from typed numbers: one radius (circle by centre), the radii
// (ellipse by centre), or the second point (the others).
void ComputeTypedEllipseShape(int kind, const TPointRecord& anchor, double a, double b, TEllipseShape& shape);

// form: kArcLineForm or kArcRecordForm.
void DrawCircleByCentre(int form);
void DrawCircleByDiameter(int form);
void DrawEllipseByCentre(int form);
void DrawEllipseInBox(int form);

// Closed shapes of the construction procedure: rectangles in four input
// variants, regular polygons of 3 to 20 corners by circumradius or inradius,
// stars with two radii, the shape popup (polygons, star, a frame round the
// drawing and the generated shapes) and the slot.
//
// Every shape is written as one closed contour: a contour start (type 11),
// line points (type 10) and a last point on the start, which closes the
// contour and flashes it. Rectangles run counter-clockwise when the corners'
// x and y differences have the same sign, else clockwise; polygons and stars
// counter-clockwise. Previews are drawn in xor and removed before writing; a
// cancelled entry writes nothing. A shape of no size is not written.
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector_records.h"

// Kinds of DrawRectangle: what the two entries give.
constexpr int kRectCentreCorner = 0;  // centre, then a corner
constexpr int kRectCentreSize = 1;    // centre, then width and height
constexpr int kRectCornerOffset = 2;  // corner, then dx, dy
constexpr int kRectTwoCorners = 3;    // two corners

// Kinds of DrawRegularPolygon.
constexpr int kPolygonCornerOut = 1;   // a corner towards the rotation, circumradius
constexpr int kPolygonSideOut = 2;     // a side towards the rotation, circumradius
constexpr int kPolygonCornerIn = 3;    // a corner towards the rotation, inradius
constexpr int kPolygonSideIn = 4;      // a side towards the rotation, inradius

constexpr int kShapeCountMin = 3;
constexpr int kShapeCountMax = 20;

// Start angle (radians) of a polygon's first corner for its kind, corner
// count and rotation in degrees.
double PolygonStartAngle(int kind, int n, double rotationDegrees);
// The circumradius for an entered radius (the inradius for kinds 3 and 4).
double PolygonCircumradius(int kind, int n, double entered);
// True when the typed count and rotation are accepted: 3 <= n <= 20 and
// |rotation| < 360 (the count is then rounded to a whole number).
bool AcceptShapeCount(int numberCount, double n, double rotation);

// --- constructions (act on the run state of the construction procedure) -------------------------
void DrawRectangle(int kind);          // 118-121, 230-233
void DrawRegularPolygon(int kind);     // 109-112
void DrawStar();                       // 122
void ChooseShape();                    // 132
void DrawSlot();                       // 136
// The generated shapes of the popup: kinds 1-4 the rectangle corners, 5
// the rhombus, 6 the ellipse.
void WriteGeneratedShape(int kind);

// Writers: each record with the closing test and drawn in the layer colour.
void WriteRectangle(const TPointRecord& p1, const TPointRecord& p2);
void WriteRegularPolygon(const TPointRecord& centre, int n, double startAngle, double radius);
void WriteStar(const TPointRecord& centre, int n, double startAngle, double r1, double r2);
// A closed contour of records (the first a contour start) into the layer.
void WriteShapeRecords(const std::vector<TVectorRecord>& records);

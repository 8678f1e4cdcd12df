// Segment replacement: the stretch of a contour between two picked vertices
// becomes a line (kind 1), a corner point (2), an arc through a third point
// (3), a smooth curve (13), or nothing (8: the stretch is removed).
//
// The user picks two vertices (w the lower index, c the higher) and a point
// on the part to replace: the inner part (records w .. c) or, on a closed
// contour, the outer part (c .. n-1 and 0 .. w).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr uint8_t kReplaceLine = 1;
constexpr uint8_t kReplaceCorner = 2;
constexpr uint8_t kReplaceArc = 3;
constexpr uint8_t kReplaceDelete = 8;
constexpr uint8_t kReplaceCurve = 13;

// The arc through start, K and end, in the written order: the start angle of
// the start point seen from the centre, the sweep (positive counter-
// clockwise) and the radius; radius 9999.99, angle and sweep 0 when the three
// points lie on one line.
void ComputeReplacementArc(const TVectorRecord& start, const TVectorRecord& k, const TVectorRecord& end,
                           double& startAngle, double& sweep, double& radius);
// The arc's points after the start, the last one on the end (type 10, z 0).
void SampleReplacementArc(const TVectorRecord& start, const TVectorRecord& k, const TVectorRecord& end,
                          std::vector<TVectorRecord>& points);
// The tangent points of the curve for the part (outer or not) between the
// vertices w < c of the contour, in the written order; false when an end's
// neighbour lies on the end (the construction fails).
bool ComputeCurveTangentPoints(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, bool outer,
                               TVectorRecord& first, TVectorRecord& second);
// The curve's points after its start, the last one on its end: the quartic
// Bezier curve of start, first tangent point, K, second tangent point, end,
// or with quadratic the quadratic curve of start, K, end; m points.
void SampleReplacementCurve(const TVectorRecord& start, const TVectorRecord& firstTangent, const TVectorRecord& k,
                            const TVectorRecord& secondTangent, const TVectorRecord& end, bool quadratic, int m,
                            std::vector<TVectorRecord>& points);

// Whether the pick (x, y), whose nearest vertex is the record vertex, chooses
// the inner part between the vertices w < c (else the outer part): the
// inner part when w <= vertex < c, unless a point of an arc or curve lies
// nearer than that vertex; then the part whose drawn stretch holds it.
bool IsInnerPartPick(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, int32_t vertex, double x,
                     double y);
// Whether the picks allow a replacement: two different vertices, the outer
// part only on a closed contour, something between the vertices.
bool CanReplaceStretch(int32_t n, int32_t w, int32_t c, bool outer, bool closed);
// The rebuilt records for vertices w < c. newPoints are the kind's points in
// the written order without the last one (inner part: from Pw towards Pc;
// outer part: from Pc towards Pw); they are written as line points (3D
// points with heights along the path when both vertices are 3D points).
// False (out untouched) when CanReplaceStretch refuses.
bool ReplaceContourStretch(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, bool outer, uint8_t kind,
                           const std::vector<TVectorRecord>& newPoints, std::vector<TVectorRecord>& out);

// A band of an editing prompt: the polyline for the cursor point.
using TEditBand = std::function<void(const TVectorRecord& cursor, std::vector<TVectorRecord>& line)>;
// The rubber band of an editing prompt: shows the prompt, draws the lines
// that band(cursor) gives (XOR, colour 12; guide's lines dotted) while the
// cursor moves (snapped when snap is set), erases them at the end. The
// state of the end (2 a left click or Enter); point is then the two typed
// numbers when two were typed, else the cursor point.
uint8_t TrackEditRubberBand(const std::string& prompt, const TEditBand& band, bool snap, TVectorRecord& point,
                            const TEditBand& guide = nullptr);

// Commands 614, 615, 616, 611 and 620 by their kind.
void RunReplaceSegmentCommand(uint8_t kind);

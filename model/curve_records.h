// Curve records of a vector file walked one record at a time.
//
// Arcs (13: x radius, y start angle, z sweep), Bezier segments (14, 15 the
// inner control points, 16 the end), curves through points (17 opens and
// closes, 18 the points), elliptic arcs (20 the radii, 21 x start angle,
// y sweep) and builder curves (25, 26) are sampled from the current point
// into points; the walker hands them to its caller's sink. The conversion to
// line points writes them, the view draws them: both see the same points.
//
// Generated points are type 10 with the z the sampler gives them (the curve
// start's z for arcs and curves through points, 0 for Bezier segments), or
// with pointsAs3D type 12 with the curve start's z. The caller keeps current
// on the last point it took (line points, starts and every generated point).
// The samplers write at most kMaxSampledPoints points per record; a record
// whose values are not numbers, or whose arc has no radii, gives no points.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "model/curve_through_points.h"

// Points per span of Bezier segments and curves through points (a setting of
// the screen scheme, fixed until it exists).
extern uint8_t CurvePointCount;

// An arc centre closer than this to the arc's start gives no arc: the
// straight line to its end.
constexpr double kCentreArcLeastRadius = 0.001;

// The "no point yet" record: where a walk starts.
constexpr TVectorRecord kNoCurvePoint{kRecEmpty, -99999.0f, -99999.0f, 0.0f};

// What becomes of the points of a curve record; context is the caller's.
struct TCurveSink {
  void* context = nullptr;
  // Before a curve leaves the current point. A caller that holds a contour
  // start back settles it now: with the z of the record that ends the curve
  // (end: a Bezier or builder end), or with the start's own z (end null).
  // May be null.
  void (*settleStart)(void* context, const TVectorRecord* end) = nullptr;
  // The points of one curve after its start, in order; arc: they are an
  // arc's (13, 21), the last one its end.
  void (*takePoints)(void* context, const TVectorRecord* points, int32_t count, bool arc) = nullptr;
};

struct TCurveWalker {
  bool pointsAs3D = false;                 // generated points type 12 with the curve start's z
  TVectorRecord current = kNoCurvePoint;   // where the next curve starts
  TVectorRecord control1{}, control2{};    // Bezier control points (14, 15)
  TVectorRecord ellipseRadii{};            // the last type-20 record
  TCurveState2D curve;                     // the open curve through points
  bool curveOpen = false;
  int32_t curvePoints = 0;                 // 18 records of the open curve
  std::unique_ptr<TCurveBuilder> builder;  // made at the first builder record
  bool builderUsed = false;                // the builder holds records since the last reset
  std::vector<TVectorRecord> points;       // made at the first curve
  TVectorRecord arcCentre{};               // a type-19 record waiting for the point that ends its arc
  bool centrePending = false;
};

// Forgets every curve in progress; current becomes kNoCurvePoint. The
// buffers and pointsAs3D stay.
void ResetCurveWalker(TCurveWalker& walker);
// False before the first point of a walk: a curve then has no start, and
// its points are no part of the drawing.
inline bool HasCurveStart(const TCurveWalker& walker) { return walker.current.type != kRecEmpty; }
// The types WalkCurveRecord takes: 13 to 18, 20, 21, 25 and 26.
bool IsCurveRecordType(uint8_t type);
// The curve records of drawings (13 to 18, 20, 21): those the view draws
// and extents count. Builder curves (25, 26) belong to font strokes.
bool IsDrawingCurveType(uint8_t type);
// One record of the types IsCurveRecordType takes (others are ignored).
void WalkCurveRecord(TCurveWalker& walker, const TVectorRecord& record, const TCurveSink& sink);
// At the end of a file: a curve through points still open ends straight on
// at its last point.
void FinishCurveWalk(TCurveWalker& walker, const TCurveSink& sink);

// One record of a walk of records as line points, before the caller sees it;
// every reader that wants a drawing's arcs and curves as the points it is
// drawn and cut along goes through here. Taken whole (true): curve records
// (drawingOnly: IsDrawingCurveType, else IsCurveRecordType), walked, but
// dropped before the first point (a curve with no start is no part of the
// drawing); and an arc centre (19), which waits for the record after it.
// A line or 3D point right after a centre first hands on its arc: turning
// as IsArcCentreCounterClockwise reads the centre, as the machine cuts it, the whole
// circle when the point is where it starts, as points of the point's type
// and z before the point (arc false; none when the arc has no start or no
// radius). Every other record, that point too, is left to the caller
// (false), who moves current onto the points and starts it takes.
bool WalkRecordAsLines(TCurveWalker& walker, const TVectorRecord& record, const TCurveSink& sink, bool drawingOnly);
// Whether a record is one WalkRecordAsLines takes or turns into points
// (a curve record of any kind or an arc centre).
bool IsLineWalkRecordType(uint8_t type);

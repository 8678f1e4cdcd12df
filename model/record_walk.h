// The one walk of a drawing's records, record by record, for every reader
// that follows its contours with their arcs and curves as the points they
// are drawn and cut along.
//
// Curve records and arc centres go through WalkRecordAsLines
// (curve_records.h), points and starts become current, and the points
// reached are counted: TEndTracker, the walk's bare form, tells where a
// contour ends. A sink sees each point along a curve and each record the
// walk leaves as it stands, so a reader that copies, writes or checks the
// records keeps no loop of its own. Where readers read records differently,
// the difference is a rule of the walk.
#pragma once

#include <vector>

#include "model/curve_records.h"

// Where the drawing stands after each record: the walk of WalkRecordAsLines
// with the current point kept on the last point reached (a start, a line or
// 3D point, the end of an arc or curve, which no record holds). The one rule
// of where a contour or a record ends. A frame record of a path block (see
// IsPathBlockFrameType) ends the walk: the next point starts afresh.
struct TEndTracker {
  TCurveWalker walker;
  int64_t points = 0;  // points reached: starts, line and 3D points, points along curves
};
void TrackRecordEnd(TEndTracker& tracker, const TVectorRecord& record);
// At the end of the records: a curve through points still open ends.
void FinishRecordEnds(TEndTracker& tracker);
// The point records[0, count) end on (kNoCurvePoint when they reach none),
// with the number of points reached.
TVectorRecord WalkedEndPoint(const TVectorRecord* records, size_t count, int64_t* points = nullptr);

// Where readers of the walk differ.
struct TRecordWalkRules {
  // A frame record of a path block (IsPathBlockFrameType) ends the walk: an
  // open curve through points ends, and the next point starts afresh. Off:
  // the walk runs on through it (an arc centre's wait ends all the same).
  bool frameEndsWalk = true;
  // An alternative start (27) becomes current and counts as a point. Off:
  // it is passed over (the closing check reads contours by 10, 11 and 12).
  bool altStartIsPoint = true;
  // A Bezier end (16) with no control point (14, 15) right before it is a
  // plain point, not a curve (a guide profile marks its apex so).
  bool bareBezierEndIsPoint = false;
  // After a 3D point the points along curves are 3D points at its depth.
  bool curvesKeep3DDepth = false;
  // A contour start (11) after the walk's first point waits for the reader:
  // it becomes current when the reader settles it (the conversion leaves out
  // a start on the pen, and its curve then leaves the pen).
  bool startWaitsForReader = false;
  // An arc centre (19) is no arc of points: it reaches the reader as a
  // record, and the point after it as a plain point (a machine's job, which
  // cuts it as an arc).
  bool arcCentresStay = false;
};

// What becomes of what the walk reaches; context is the caller's.
struct TRecordWalkSink {
  void* context = nullptr;
  // Each point along a curve, in order, when it has become current. May be null.
  void (*point)(void* context, const TVectorRecord& point) = nullptr;
  // Each record the walk does not take as a curve record or an arc centre,
  // after current has moved onto it where it is a point. May be null.
  void (*record)(void* context, const TVectorRecord& record) = nullptr;
  // Before a curve leaves the current point (TCurveSink::settleStart). May be null.
  void (*settleStart)(void* context, const TVectorRecord* end) = nullptr;
  // The end of an arc (13, 21) before it becomes current: the reader may
  // move it. May be null.
  void (*placeArcEnd)(void* context, TVectorRecord& end) = nullptr;
};

struct TRecordWalk {
  TEndTracker ends;  // the walker, its current point and the points reached
  TRecordWalkRules rules;
  TRecordWalkSink sink;
  bool afterControl = false;  // the record before was a Bezier control point
};

// One record of the walk.
void WalkRecord(TRecordWalk& walk, const TVectorRecord& record);
// At the end of the records: a curve through points still open ends.
void FinishRecordWalk(TRecordWalk& walk);

// The records as the walk reads them by these rules: each curve as the
// points along it, every other record as it stands, in its place.
std::vector<TVectorRecord> RecordsWithCurvesAsPoints(const std::vector<TVectorRecord>& records,
                                                     const TRecordWalkRules& rules);

// An arc from the current point (13: x radius, y start angle, z sweep) as
// the machine cuts it: about the centre that lies the radius back from
// (x0, y0) along the start angle, by the sweep. False when a value is not
// a finite number.
struct TArcFromPoint {
  double radius = 0.0;  // its size (a negative x reads as its size)
  double a0 = 0.0, sweep = 0.0;
  double cx = 0.0, cy = 0.0;  // the centre
  float endX = 0.0f, endY = 0.0f;
};
bool ReadArcFromPoint(float x0, float y0, const TVectorRecord& arc, TArcFromPoint& out);

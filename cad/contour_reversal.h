// One contour turned to run the other way, every kind of record with it.
//
// Line and 3D points (10, 12) move as the points they are; an arc (13) and
// an elliptic arc (21, with its radii 20 before it) start where they ended
// and sweep back; an arc about a centre (19 with its point) turns the other
// way to the point before it; a Bezier segment (14, 15, 16) swaps its
// control points and ends where it began. A contour with a curve through
// points (17, 18), a builder curve (25, 26) or records out of their order
// (a centre without its point, control points without their end) is turned
// into the line points along it (the points the view draws) and reversed as
// points. The new start (11) keeps a negative mark of the old start's z;
// line points lose their z (a pen-up mark belongs to the way in, which
// changes ends), 3D points keep theirs.
#pragma once

#include <cstddef>
#include <vector>

#include "model/vector_records.h"

// Whether a record can stand in a contour that ReverseContourRecords turns:
// points, arcs, curves and their control records.
bool IsReversibleContourType(uint8_t type);
// records[0] is the start, records[1, count) of IsReversibleContourType;
// out receives the reversed contour. radii is the ellipse radii record in
// force before the contour (a 20 record ahead of it), updated to the one in
// force after it.
void ReverseContourRecords(const TVectorRecord* records, size_t count, TVectorRecord& radii,
                           std::vector<TVectorRecord>& out);
// The contours of records turned as the oriented append turns them (outer
// contours and islands counter-clockwise, holes clockwise; every one the
// other way with reverseAll), judged along their drawn shape but turned
// record by record, so that arcs and curves stay what they are. Records
// outside contours keep their place; a contour of three drawn points or
// fewer has no turn and stays as it is.
std::vector<TVectorRecord> OrientContoursKeepingCurves(const std::vector<TVectorRecord>& records, bool reverseAll);

// Joining, extending, closing and deleting whole contours.
//
// 637 joins a contour's picked end by a line to a second contour (or closes
// it), 638 adds a line to a new point at a contour's picked end, 629
// connects the picked end to the nearest end of another contour (or closes
// the contour), 610 closes a contour by a line back to its start, 640 (and
// 69 with an empty store) deletes the contour with the segment nearest to
// the click. Each result of 637, 638, 629 and 610 stays where the picked
// contour stood in the current layer file (in its path block, under its
// tool).
//
// A contour, here, runs from a start record (11 or 27) to its
// ContourRangeEnd; its ends are the start and its last line or 3D point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Ends closer than this are merged instead of joined by a line.
constexpr double kMergeGap = 0.02;

// The contour whose start or last point lies nearest to (x, y) (Euclidean,
// strictly below limit): its first and past-the-end record indices and
// whether the start won. False when none is that near.
bool FindContourByNearestEnd(const std::vector<TVectorRecord>& records, double x, double y, double limit,
                             size_t& begin, size_t& end, bool& startIsNearest);
// Moves that contour from the source file to the end of the target file,
// drawn in colour 12; place (when given) gets the source index it stood at.
// A short write shows message 8 and keeps the source and the target as
// they were (failed, when given, is set then).
void MoveContourByNearestEnd(const std::string& source, const std::string& target, const TPointRecord& point,
                             bool& startIsNearest, bool& found, double limit, int64_t* place = nullptr,
                             bool* failed = nullptr);
// The records in reverse order, the first of type 11, every other type 10.
void TurnIntoLinePoints(std::vector<TVectorRecord>& records);

// first followed by second: second's first record is left out when the
// ends lie within kMergeGap (first's end where its last point or curve
// leaves it), else it becomes the connecting line point.
void AppendContourAtEnd(std::vector<TVectorRecord>& first, const std::vector<TVectorRecord>& second);
// Closes the contour: a copy of the start as a line point when the ends lie
// farther apart than kMergeGap, else the last point moved onto the start. A
// contour ending in an arc or curve (whose end no record holds) gets the
// line unless it ends exactly on its start.
void CloseContourEnds(std::vector<TVectorRecord>& contour);
// Closes the contour when its last point differs from its start (exactly)
// and it has more than two records; false when nothing was added.
bool CloseContourByLine(std::vector<TVectorRecord>& contour);
// The start index of the contour with the segment nearest to (x, y), as it
// is drawn (arcs and curves along their shape, model/drawn_segments.h); its end is its ContourRangeEnd (the next start, the next record
// of a path block's frame or the file's end). Only segments of contours
// count, as for marking: no segment runs across such a frame, and points
// after a frame or before the first start belong to no contour. False when
// no contour holds a segment.
bool FindContourBySegment(const std::vector<TVectorRecord>& records, double x, double y, size_t& begin,
                          size_t& end);

// The contour with the position record nearest to (x, y), strictly nearer
// than limit (a start counts kStartPenalty farther); its range as in
// FindContourBySegment. False when none is that near.
bool FindContourByNearestVertex(const std::vector<TVectorRecord>& records, double x, double y, double limit,
                                size_t& begin, size_t& end);

void RunJoinContoursCommand();
void RunAppendPointCommand();
void RunConnectEndsCommand();
void RunCloseContourCommand();
void RunDeleteContourCommand(const std::string& file);

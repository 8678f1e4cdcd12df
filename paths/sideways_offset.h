// Sideways offset of open paths.
//
// Lines, open polylines and single points have no inside or outside: they
// are shifted segment by segment to one side by a signed distance d (left of
// the direction of travel for d > 0, y up), joined with mitred corners.
// Closed paths (last point exactly the first) start and end at their
// closing corner. With round corners, a corner on the outer side of a turn
// (and a turn back on itself) is an arc about the vertex instead. Only
// records of types 10 and 11 take part (a file's curves are turned into line
// points first, once for all offsets of the source; 3D points are left out
// and the operator is told, message 5064); every written record has z = 0.
// Whole files are held in record arrays.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

// Flags of the sideways offset.
constexpr int kSidewaysDraw = 1;         // draw while computing (colour 12)
constexpr int kSidewaysClean = 2;        // count rejected corners, report them, clean the result
constexpr int kSidewaysQuietClean = 4;   // with 2: no report and no marks
constexpr int kSidewaysPointSquares = 8; // a repeated single point becomes a square of half size d
constexpr int kSidewaysRoundCorners = 16; // corners on the outer side of a turn are arcs of radius |d|
// Chord error of the arcs of round corners: small enough that the arc's
// chords stay within 0.0005 of the radius, which the outlines rely on.
constexpr double kRoundCornerChordError = 0.0002;

// While a TSidewaysNoticeOnce lives, the notice that 3D points were left
// out (message 5064) is given at most once, however many offsets run: a
// command that offsets pass by pass or contour by contour holds one.
// Without one, each source that holds 3D points is told.
extern int32_t SidewaysNoticeScopes;
extern bool Sideways3DNoticeGiven;
struct TSidewaysNoticeOnce {
  TSidewaysNoticeOnce();
  ~TSidewaysNoticeOnce();
  TSidewaysNoticeOnce(const TSidewaysNoticeOnce&) = delete;
  TSidewaysNoticeOnce& operator=(const TSidewaysNoticeOnce&) = delete;
};

// Loads the source, drops points closer than 0.001 to their predecessor,
// offsets the paths and writes the target; a short write shows message 8.
// After Esc in the conversion of curves the target is written empty and the
// error code stays 1.
void OffsetPathsSideways(const std::string& source, const std::string& target, int flags, double d);
// The same in two steps, for a caller that offsets one source more than
// once: its paths as line points (curves converted, drawn in colour 12 with
// draw; close points dropped), false after Esc in the conversion (error code
// 1, lines empty: the part converted is no result); then each offset of them.
bool LoadSidewaysSource(const std::string& source, TVectorArray& lines, bool draw);
void WriteSidewaysOffset(const TVectorArray& lines, const std::string& target, int flags, double d);
// The offset proper; output is (re)allocated to the records written.
void OffsetOpenPaths(const TVectorArray& input, TVectorArray& output, int flags, double d);
// Five passes of d / 5, each after DropClosePoints with |d| / 5; only the
// last pass gets the caller's flags.
void OffsetPathsInSteps(const TVectorArray& input, TVectorArray& output, int flags, double d);
// Keeps records of types 10, 11, 12 and 27 and drops a point within x of
// the last kept one (never a path start, nor the first line point after
// one); a path whose last point was dropped ends at that point.
void DropClosePoints(TVectorArray& array, double x);
// Writes to target the parts of source whose segments keep at least x from
// every segment of the reference file; arcs and curves of both count along
// their shape.
void RemovePathPartsNearReference(const std::string& source, const std::string& target,
                                  const std::string& reference, double x);
// The same against reference paths already held as line points (as
// LoadSidewaysSource gives them).
void RemovePathPartsNearLines(const std::string& source, const std::string& target, const TVectorArray& reference,
                              double x);

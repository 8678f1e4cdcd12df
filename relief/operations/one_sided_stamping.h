// One-sided stamping along paths: the profile laid on one side of the
// paths only (side 1 left of each path's direction, side 2 right), in the
// plane (the paths' z is not used). A cell takes the profile height at its
// distance from the nearest segment of the whole path array whose foot
// point lies on the segment, when it lies on the stamped side of that
// segment; cells combine by maximum. Round ends get quarter discs of the
// profile behind the start and beyond the end, outer corners a wedge
// between the two bands; discs read heights[Trunc(d / step)], bands
// interpolate. Runs of at most 2 cells left without height are filled by
// interpolation at the end.
//
// Paths begin at type-11 or type-27 records; type 10 and 12 records are
// their points; a path is closed when its ends lie less than 0.001 apart.
// Segments not longer than (X step + Y step) / 4 are passed over.
#pragma once

#include <cstdint>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/profile_tables.h"

// The 16-bit entry: the caller opens the work buffer g and closes it with
// its mode. Esc sets ErrorCode 1.
void StampOneSidedAlongPaths(TReliefGrid& g, const TVectorRecord* records, int32_t count, bool rightSide,
                             const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans);
// The float twin into a float grid (Esc: QuietFileError 1).
void StampOneSidedAlongPathsFloat(TReliefGrid& g, const TVectorRecord* records, int32_t count, bool rightSide,
                                  const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans);
// A blank float relief from the float work relief, the float stamp, the
// commit by mode.
void GenerateOneSidedFloatRelief(const TVectorRecord* records, int32_t count, bool rightSide,
                                 const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans,
                                 TReliefCombineMode mode);
// The same under the sweep's names: side byte 0 fills the left of each
// path's direction, 1 the right; endCaps 1 rounds the ends of open paths.
void SweepProfileAlongPaths(const TVectorRecord* records, int32_t count, const TProfileTable& profile, uint8_t side,
                            uint8_t endCaps, TReliefCombineMode mode, float baseHeight, uint8_t drawSpans);
// The columns of the disc of radius r around (px, py) on the row at rowY:
// first = Trunc((px - b - origin) / step) (at least 0), last = Round((px +
// b - origin) / step) (at most the last column), b the half chord; false
// when the row misses the disc or the range lies outside the relief.
bool GetDiscRowRange(const TReliefHeader& h, double px, double py, double rowY, double r, int& first, int& last);

// Tiled hatching of large contour sets.
//
// HatchContoursTiled hatches a point file of many separate contours group by
// group: a group is one outer contour with every contour whose first point
// lies inside it (holes, and islands in the holes, which the even-odd rule
// fills again). Groups are taken in the order of a grid of tiles over the
// drawing, from the top left, row by row, so that the lines of one group are
// milled together; on request each group's contours follow its lines.
//
// Tiles are a twentieth of the drawing's width and height, at least 2 mm.
// In a tile the group's outer contour is the free contour whose top-left
// extents corner is nearest to the tile's top-left corner, among those that
// reach down to the tile's bottom and start left of its right edge.
//
// The source is read once; groups, their lines and the target's records are
// kept in memory and the target is written once at the end. Work file:
// "VekH2R4.H2R" (a copy of the whole source in the fallback below).
//
// More contours than the table holds (45001) fall back to one hatching of
// the whole file; a file of fewer than 4 records leaves the quiet error word
// at 1011 and the target empty.
#pragma once

#include <cstdint>
#include <string>

#include "paths/hatching.h"

// Flag bits of HatchContoursTiled.
constexpr uint8_t kTiledAppendContours = 1;  // each group's contours after its lines
constexpr uint8_t kTiledAnglePerGroup = 2;   // with bit 0: vertical lines in a tall group
constexpr int32_t kMaxTiledContours = 45001;
constexpr int32_t kTiledGroupBuffer = 30000;
constexpr int16_t kTiledTooManyContours = 101;  // quiet error word: fell back to one hatching

// Hatches source (a point file of closed contours) group by group into
// target (emptied first), with HatchContourFile for every group; params
// carries from group to group. result: the codes of HatchContourFile; the
// first failure stops the tiling and the target keeps the groups before it.
// keepSafetyAcross: as for HatchContourFile.
void HatchContoursTiled(const std::string& source, const std::string& target, int16_t colour, THatchParams& params,
                        uint8_t flags, uint8_t& result, bool keepSafetyAcross = false);

// Outlines of contours at a distance.
//
// Built from the sideways offset, the split at crossings and the joining:
// each path is offset to one side with round outer corners, the offset is
// cut at its crossings, the pieces that come nearer to the source than the
// distance are dropped and the rest is joined again. For contours oriented
// by their nesting (outer counter-clockwise, holes clockwise) the outline at
// d is the boundary of the filled area grown by d with round corners;
// OutlineBand outlines both sides, the band of a width round the lines.
#pragma once

#include <string>

// Points of the source are rounded to multiples of this first.
constexpr double kOutlineGrid = 0.0005;
// The selection's outline command works at this distance.
constexpr double kOutlineSelectionDistance = 2.0;

// Scratch files of the outlines.
constexpr const char* kOutlineOffsetFile = "VekAR3.TMP";
constexpr const char* kOutlineSplitFile = "VekAR2.TMP";
constexpr const char* kOutlineKeptFile = "VekAR4.TMP";

// Replaces the contours of source by their outline at d in target (target
// may be source). The source's points are rounded to kOutlineGrid first,
// in place. A split that fails, or an outline with nothing left, leaves
// the target as it was.
void OutlineContoursAtDistance(const std::string& source, const std::string& target, float d);
// The outline command of the 2D milling menu: undo snapshot of the current
// layer and the store, then the store's outline at 2 mm in place.
void RunOutlineSelection();
// The outline of the band of width w round the paths of source (both
// sides, w / 2 each) into target. A failed split leaves the target as it
// was.
void OutlineBand(const std::string& source, const std::string& target, float w);

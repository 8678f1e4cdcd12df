// The depth-level display of tool paths: every segment coloured by its
// depth, below the lower level in blue (9), between the levels in green
// (10), above the upper level in light grey (7). The levels are set just
// below a file's highest point (which tells cutting moves from moves at the
// top), or chosen in a small panel with two sliders between the paths'
// lowest and highest z.
//
// Depth of a point: a line point (10) is at the current depth, the y of the
// last feed record (156; 0 before one); a 3D point (12) at its own z.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int kDepthBelowColour = 9;
constexpr int kDepthBetweenColour = 10;
constexpr int kDepthAboveColour = 7;

// One drawn piece of a segment.
struct TDepthPiece {
  double x1, y1, z1, x2, y2, z2;
  int colour;
};
// A segment from a to b cut where it crosses the levels, from its lower end
// up: below lower in 9, up to upper in 10, the rest in 7.
std::vector<TDepthPiece> SplitSegmentByDepth(const TVectorRecord& a, const TVectorRecord& b, double lower,
                                             double upper);

// The switched-on tool layers by depth (askLevels 1: the levels asked in the
// panel, 0: per file just below its highest point).
void ShowToolLayerDepthLevels(int askLevels);
// The level panel; result 2 accepted (levels returned), 3 cancelled.
void AskDepthLevels(float& lower, float& upper, int lowColour, int& result, int highColour, float min, float max);
void DrawFileByDepthLevels(const std::string& fileName, float upper, float lower);

// Corner remnants between two tool rows of method machining: a larger tool
// following its path at distance e from the contours leaves material where
// its disc cannot reach (pocket corners, narrow places); a smaller tool at
// distance d cuts it by following its own path, only where that path lies
// farther than e - d from the larger tool's path.
//
// Both paths are tool-centre paths of the same contours, so every piece
// taken from the small tool's path keeps the small tool's distance from the
// walls and islands.
#pragma once

#include <vector>

#include "model/vector_records.h"

// The pieces of smallPath (contours of type 11 starts and 10/12 points)
// that cut what the tool on largePath leaves: every stretch farther than
// e - d (plus a hair) from largePath, lengthened by one sample step at each
// end so the cuts overlap. A contour of smallPath that is remnant all along
// comes back whole. An empty largePath makes every contour a remnant.
// Records of other types are ignored; points that are no numbers end a
// contour. The result holds type 11 starts and type 10 points, z 0.
std::vector<TVectorRecord> ExtractCornerRemnantPaths(const std::vector<TVectorRecord>& smallPath,
                                                     const std::vector<TVectorRecord>& largePath, float d, float e);

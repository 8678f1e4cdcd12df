// Splitting contours and inserting points.
//
// Four editing commands of the current layer: a closed contour split along
// a chord between two of its vertices, or bridged to a second closed
// contour (631); contours broken after every vertex at a clicked point or
// inside a window (639); a contour cut at the foot of a click on its nearest
// segment (621); a vertex inserted into the nearest segment (617).
//
// The record transforms below work on whole contours held in memory (a
// start record, type 11, and its points); the commands pick, preview and
// write the result back to the current layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// The foot F of the perpendicular from (px, py) onto the segment A-B; found
// only when it lies on the segment (parameter 0 .. 1) and the segment has a
// length.
bool FootOnSegment(const TVectorRecord& a, const TVectorRecord& b, double px, double py, double& fx, double& fy);

// The two closed contours of a split of the closed contour along the chord
// from vertex w to vertex c (either order): records 0 .. w and c .. n-1,
// then V_w as a start (its z kept), records w+1 .. c and V_w again as a line
// point. False, with out empty, when w equals c or an index lies outside.
bool SplitAlongChord(const std::vector<TVectorRecord>& contour, int32_t w, int32_t c, std::vector<TVectorRecord>& out);

// One closed contour that runs once round the first contour from its vertex
// v1, along the bridge to vertex v2 of the second, once round that and back
// along the bridge to V1. False, with out empty, for an index outside.
bool RotateIntoBridge(const std::vector<TVectorRecord>& first, int32_t v1, const std::vector<TVectorRecord>& second,
                      int32_t v2, std::vector<TVectorRecord>& out);

// Where contours are broken: every point inside the window (bounds
// included), or every point within tolerance of (x, y).
struct TBreakPlace {
  bool window = false;
  TExtentsPair area{};
  double x = 0, y = 0;
  double tolerance = 0;
};
bool IsBreakPoint(const TVectorRecord& record, const TBreakPlace& place);

// The records with a new start (type 11, z 0) after every line or 3D point
// at a break place that its contour continues after; a 3D point is repeated
// after the new start as the start's height. Every other record is copied
// unchanged. breaks receives the points broken at.
void BreakContoursAtPoints(const std::vector<TVectorRecord>& records, const TBreakPlace& place,
                           std::vector<TVectorRecord>& out, std::vector<TVectorRecord>& breaks);

// The contour cut at F on the segment ending at record k (1 <= k < n): records
// 0 .. k-1, F as a line point, F as a new start, records k .. n-1. False,
// with out empty, for k outside.
bool CutContourAt(const std::vector<TVectorRecord>& contour, int32_t k, double fx, double fy,
                  std::vector<TVectorRecord>& out);

// The vertex put into the segment ending at record k: a 3D point with its
// height taken in proportion along A-K-B when A and B are both 3D points,
// else a line point with z 0.
TVectorRecord MakeInsertedPoint(const TVectorRecord& a, const TVectorRecord& b, double kx, double ky);
// The contour with that vertex before record k. False, with out empty, when
// k lies outside 1 .. n-1 or record k is not a line or 3D point.
bool InsertPointIntoContour(const std::vector<TVectorRecord>& contour, int32_t k, double kx, double ky,
                            std::vector<TVectorRecord>& out);

// --- the commands ---------------------------------------------------------------------
// 631: a closed contour split along a chord between two of its vertices, or
// bridged to a second closed contour whose vertex lies nearer the second point.
void RunSplitContourCommand();
// 639: contours get a new start after every vertex within one pixel of the
// click (or of the record marked under the cursor) or inside a window.
void RunBreakAtPointCommand();
// 621: the contour cut into two at the foot of the click on its nearest segment.
void RunCutSegmentCommand();
// 617: a vertex inserted into the nearest segment; a right click or Esc puts
// it on the segment where it was picked. The error code stays 1 unless a
// point was inserted.
void RunInsertPointCommand();

// Drill patterns.
//
// Each pattern computes a list of hole positions (a single hole, a bolt
// circle, a row, a meandering grid, the centre, corners or side middles of
// the drawing's extent, or the points of the selected contours), asks the
// drilling values once for all of them and writes the drilling paths into
// the path file of the chosen layer. No drawing records are written.
//
// The hole list holds at most kMaxDrillHoles points. A grid that would need
// more is refused with message 27 before anything is asked or drilled; the
// collection from the selection stops at the limit with message 27 and the
// holes collected so far are drilled.
//
// The menu's last entry sets up multi-head drilling (the heads, tool and
// layer kept in the machining values).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"

constexpr int32_t kMaxDrillHoles = 65536;
// Block 0 offsets of the corner insets.
constexpr int kCornerInsetXOffset = 139;
constexpr int kCornerInsetYOffset = 143;

// Row (kind 0: count, dx, dy) or grid (kind 1: counts in x and y, dx, dy).
struct TDrillArray {
  float countX = 2;
  float countY = 2;
  float dx = 1;
  float dy = 1;
};

// The array question of the row and grid patterns, a form of its own
// (counts, dx, dy); false when cancelled.
bool AskDrillArrayValues(int kind, TDrillArray& values);

// --- hole lists -------------------------------------------------------------------------
// count (rounded) holes on a circle about the centre, counter-clockwise from
// the start angle (degrees).
std::vector<TPointRecord> BoltCircleHoles(float cx, float cy, float count, float startDegrees, float diameter);
// The holes of a row (kind 0: countX holes at P0 + k (dx, dy)) or of a grid
// (kind 1: rows of countX, every odd row run backwards). False, with no
// holes, when they would be more than kMaxDrillHoles.
bool RowOrGridHoles(int kind, float x0, float y0, const TDrillArray& a, std::vector<TPointRecord>& holes);
// Four corners, or with eight the side middles too, of the extent inset by
// dx and dy, counter-clockwise from the lower left.
std::vector<TPointRecord> ExtentCornerHoles(const TExtentsPair& e, float dx, float dy, bool eight);
// Holes from the store: every contour start, or with everyPoint every
// point record (10, 11, 12), Bezier and builder curve end (16, 26), point of a
// curve through points (18) and the end of every arc and elliptic arc (13,
// 21, where it ends as drawn); arc centres and control points are no holes.
// Stops at the limit with message 27.
void CollectSelectionHoles(bool everyPoint, std::vector<TPointRecord>& holes);

// --- commands ---------------------------------------------------------------------------
// Insets of the corner holes (form, kept in block 0); false when cancelled.
bool AskPatternEdgeDistances(float& dx, float& dy);
void DrillSingleHole();
void DrillBoltCircle();
void DrillRowOrGrid(int kind);
void DrillAtExtentCentre();
void DrillAtExtentCorners(bool eight);
void DrillAtSelectionPoints(bool everyPoint);
// Command 801: the pattern menu.
void RunDrillPatternMenu();

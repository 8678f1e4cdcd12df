// The placement grids of the patterns: hatch lines and waves, grid points
// for the symbol shapes, and the small outlines (star, triangle) the solid
// shapes raise. All work on vectors of 13-byte TVectorRecords in memory
// over one area box; nothing here reads or writes a file.
//
// Grid frame: for a non-zero angle the area box is widened by spacingX +
// spacingY on every side and replaced by the bounding box of its corners
// turned by minus the angle about its centre (GrowAndTurnBox), so that the
// turned grid still covers the area; the grid is built axis-parallel in
// that box and every record is turned by the angle about the box's centre
// at the end. Angle 0: the box is neither grown nor turned.
//
// Randomness: each builder seeds the program's generator at its start; a
// seed above 0 sets the state to the seed and turns randomness on, 0 seeds
// from the clock (no randomness), a negative seed sets the state to its
// absolute value and counts as 0. With s the spacing and f the factor of a
// direction and r a fresh random real:
//   step variation: without randomness step := step x f; with it
//     step := ((r - 0.5) x (1 - f) + 1) x s;
//   line jitter (hatch lines, with randomness): c + (r - 0.5) x (1 - f) x s;
//   point-row jitter (grid points, Y, with randomness):
//     y + ((r - 0.5) x (1 - f) + 1) x s.
// Factors below 1 count as 1 in every builder (a shrinking step would never
// leave the box).
//
// Hatch lines (kinds 1..8): rows from y2 - sY/2 + offsetY down until below
// y1 - sY, their step growing by factorY without randomness; columns (kinds
// 2, 3, 5..8) from x1 + sX/2 + offsetX right until beyond x2 + sX. Kind:
// 1 straight rows, 2 straight columns, 3 both, 4 wave rows, 5 wave columns,
// 6 both waves, 7 raised rows (types 27/12 at z) and straight columns, 8
// straight rows and raised columns. A straight row: type 11 at (x1, y) and
// type 10 at (x2 + sX, y); a straight column: type 11 at (x, y2) and type
// 10 at (x, y1). A wave row: type 11 at (x1, y), then per wave two
// quadratic Bezier half-waves of amplitude sY/2 (10 points each) with the
// half-wave length h (from sX, varied once per wave between its halves),
// while the wave's start is at or before x2 + e, e the length with which
// the previous wave row ended (sX for the first). A wave column is the same
// downwards from y2 with amplitude sX/2 while its start is at or above y1.
//
// Grid points (type 10, z 0): rows as above (kinds 34 and 37 start one row
// higher and one column further left); in each row x from x1 + sX/2 +
// offsetX while at or before x2 + e (e the column step the previous row
// ended with, sX for the first), the column step varied after each point.
//
// A pattern of more than kPatternRecordLimit records (woven_grid_paths.h),
// a spacing that is not a positive finite number, or a box, offset or angle
// that is not finite (or beyond 1e9 mm) builds nothing: false and no
// records.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"

// The grid inputs; lengths in mm, the angle in radians counter-clockwise.
struct TPatternGridParams {
  int32_t kind = 1;
  float spacingX = 10, spacingY = 10;
  float factorX = 1, factorY = 1;
  int32_t seed = 0;
  float angle = 0;
  float offsetX = 0, offsetY = 0;
  float z = 0;  // the raised lines' height (kinds 7 and 8)
};

constexpr int kHatchWaveSamples = 10;  // points of one Bezier half-wave
constexpr int32_t kGridKindExtraRow = 34, kGridKindExtraRowToo = 37;  // one row and column more
constexpr int kStarOutlineRecords = 17;
constexpr int kTriangleOutlineRecords = 4;

// Every record of type 10, 11, 12 or 27 among the first n turned about the
// centre by angle (radians); other records stay.
void RotatePatternRecords(TVectorRecord* records, int32_t n, const TVectorRecord& centre, double angle);
// The box widened by margin on all sides; for a non-zero angle then the
// bounding box of its corners turned by angle about its own centre.
void GrowAndTurnBox(TExtentsPair& box, double angle, double margin);

bool BuildHatchLines(std::vector<TVectorRecord>& records, const TExtentsPair& box, const TPatternGridParams& p);
bool BuildPointGrid(std::vector<TVectorRecord>& records, const TExtentsPair& box, const TPatternGridParams& p);

// The 17-record star outline of size a about (cx, cy) at height z.
void BuildStarOutline(std::vector<TVectorRecord>& records, float a, float z, float cy, float cx);
// The 4-record triangle: (w, -0.8 w), (0, apex), (-w, -0.8 w), (w, -0.8 w)
// turned about the origin by angle (radians), moved by (cx, cy), at z.
void BuildTriangleOutline(std::vector<TVectorRecord>& records, double angle, float w, float apex, float z, float cy,
                          float cx);

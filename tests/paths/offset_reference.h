// Reference for the contour offset engine: the same reduced, nesting-
// oriented contours offset by Clipper (round joins, arc tolerance matched to
// the engine's rounding angle, coordinates scaled to integers), and the
// measures by which two offsets are compared: contour and hole counts, the
// area of their symmetric difference relative to the area, the densified
// Hausdorff distance, and the least distance of the result from the input.
//
// Also the generated inputs shared by the tests and the benchmark: (a) a
// square with a hole, (b) letter-like contours, (c) a traced picture, (d) a
// layout of 600 mm. Nothing is copied from anywhere; every input comes from a
// seeded generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace offsetref {

struct TPt {
  double x = 0, y = 0;
};
// A closed contour; the last point does not repeat the first.
using TContour = std::vector<TPt>;
using TShape = std::vector<TContour>;

double SignedArea(const TContour& contour);
size_t PointCount(const TShape& shape);
// Outer contours counter-clockwise, holes clockwise, by nesting depth.
void OrientByNesting(TShape& shape);

// --- generated inputs -----------------------------------------------------------------
// (a) a 100 mm square with a round hole, about points points in all.
TShape MakeSquareWithHole(int points);
// (b) letter-like glyphs: about contours contours with points points.
TShape MakeLetterContours(int contours, int points, uint32_t seed);
// (c) blobs with holes like a traced picture: contours contours (even) with
// about points points.
TShape MakeTracedPicture(int contours, int points, uint32_t seed);
// (d) shapes spread over a 600 mm layout.
TShape MakeLayoutShapes(uint32_t seed);
// Small shapes of the edge cases.
TShape MakeSquare(double x, double y, double size);
// Two squares joined by a neck of the given width (a U slot's floor).
TShape MakeDumbbell(double neckWidth);

// --- files --------------------------------------------------------------------------------
// Each contour as a type-11 record, type-10 records and the first point again.
void WriteShapeFile(const std::string& name, const TShape& shape);
// Contours of a vector file (type 11 starts, type 10 follows); a last point
// repeating the first is dropped. Pieces of fewer than 3 points are dropped.
TShape ReadShapeFile(const std::string& name);

// --- the reference ------------------------------------------------------------------------
// Clipper's offset of shape by delta (positive grows the filled area), round
// joins with the chord error of an arc step of roundingAngle.
TShape ClipperOffsetShape(const TShape& shape, double delta, double roundingAngle);
// Chord error of an arc of radius d with the angular step.
double ArcChordError(double d, double roundingAngle);

// --- booleans -------------------------------------------------------------------------------
// Clipper's subject op clip, each filled even-odd: outer contours positive,
// holes negative. Operations as ClipperLib::ClipType (0 intersection, 1
// union, 2 difference).
TShape ClipperBoolean(const TShape& subject, const TShape& clip, int operation);
// Clipper's clip of the subject's contours as open lines (each closed by its
// first point again) to the inside of clip (even-odd).
std::vector<std::vector<TPt>> ClipperClipLines(const TShape& subject, const TShape& clip);
// Outer contours (positive area), holes (negative) and the signed area sum.
struct TShapeMeasure {
  int outers = 0, holes = 0;
  double area = 0;
};
TShapeMeasure MeasureShape(const TShape& shape);
std::string DescribeMeasure(const TShapeMeasure& m);
// Open pieces of a vector file (type 11 starts, type 10 and 12 follow).
std::vector<std::vector<TPt>> ReadPieceFile(const std::string& name);
double PolylineLength(const std::vector<TPt>& line);

// --- comparison ---------------------------------------------------------------------------
struct TOffsetComparison {
  int contoursOurs = 0, holesOurs = 0;
  int contoursReference = 0, holesReference = 0;
  double areaOurs = 0, areaReference = 0;
  double xorArea = 0;          // area of the symmetric difference
  double relativeXor = 0;      // xorArea / areaReference
  double hausdorff = 0;        // densified, both ways
  double leastInputDistance = 0;  // least distance of our points from the input
};
// spacing: densification step of the Hausdorff distance and of the input
// distance check.
TOffsetComparison CompareOffsets(const TShape& ours, const TShape& reference, const TShape& input, double spacing);
std::string DescribeComparison(const TOffsetComparison& c);
// Distance of each point from the contours of shape (a grid of about cell).
std::vector<double> DistancesToShape(const TShape& shape, const std::vector<TPt>& points, double cell);

// Where two offsets of input at b differ by more than tolerance, the exact
// distances from the input decide. On exact ties (antiparallel edges 2b
// apart, three corners at b from one point, narrow cusps, holes that close
// up at b) the offset has no width, and the two sides may resolve them
// differently: Clipper keeps holes that its inscribed arcs open and drops
// ours where they overlap; the engine's perturbations keep hairline spurs and
// slits. A point of ours away from the reference's boundary must lie on the
// offset locus: its distance from the input's filled area within
// locusTolerance of b. A point of the reference away from ours must see,
// within tolerance around it, only the side that ours gives it: no distance
// above b + locusTolerance where ours is filled, none below b -
// locusTolerance where ours is open. Contours are taken even-odd; spacing
// densifies both boundaries.
struct TDistanceSettlement {
  int oursAway = 0, referenceAway = 0;  // points away from the other's boundary
  int oursOffLocus = 0;                 // of those, settled against ours
  int referenceUnmatched = 0;
  double worstOurs = 0;       // largest |distance - b| of ours' points away
  double worstReference = 0;  // largest overshoot of the reference's points away
  bool Settled() const { return oursOffLocus == 0 && referenceUnmatched == 0; }
};
TDistanceSettlement SettleByDistances(const TShape& ours, const TShape& reference, const TShape& input, double b,
                                      double tolerance, double locusTolerance, double spacing);
std::string DescribeSettlement(const TDistanceSettlement& s);

// --- the engine chain -------------------------------------------------------------------------
struct TEngineRun {
  TShape reduced;  // the contours after point reduction (the common input)
  TShape result;   // the joined offset path
  int32_t errorCode = 0;
};
// Writes shape, reduces its points into "VekAR9.TMP", offsets at the
// computing distance of b (side 1 grows the filled area of nesting-oriented
// contours, side 0 shrinks it), writes the joined path at b and reads it.
void RunEngineOffset(const TShape& shape, double b, uint8_t side, double roundingAngle, TEngineRun& run);
// Only the point reduction of RunEngineOffset (the input both sides offset).
TShape ReduceShape(const TShape& shape, double b);

}  // namespace offsetref

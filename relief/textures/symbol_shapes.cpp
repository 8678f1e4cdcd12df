// The symbol shapes and pattern elements.
// Sections: the stroke shape table; building; placing; stamping.
#include "relief/textures/symbol_shapes.h"

#include <cassert>
#include <cmath>
#include <memory>

#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/mirror_surface.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_distance_relief.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/profile_tables.h"
#include "relief/textures/ellipse_relief.h"
#include "relief/textures/pattern_grids.h"

// --- the stroke shape table -------------------------------------------------------------------------

namespace {

// One stroke of a shape 8..34: up to seven points as fractions of the
// (doubled) sizes, x of sx and y of sy, relative to the centre. A stroke of
// one point is a dot (a zero-length stroke).
struct TSymbolStroke {
  // Key compared by the scan in GenerateSymbolShape. Several rows may carry the same number; each
  // one then becomes a separate contour of that figure.
  int8_t shape;
  // How many entries of p are in use, 1 to 7. The rest of p is zero-filled, which looks just like
  // a centre point, so only n tells where the stroke ends.
  int8_t n;
  float p[7][2];
};

// Applied to the doubled size, so a figure built with kSymU reaches two thirds of the base size:
// size 3 doubles to 6 and the ends lie 2 from the centre.
constexpr float kSymU = 1.0f / 3;         // u = s/3
// A tile spans 12 units, from -6 to 6. Strokes run from 1 to 5 units off the centre, which leaves
// one unit free at the tile's edge and two between blocks. With size 6 a unit is exactly 1.
constexpr float kSymT = 1.0f / 12;        // the basket tiles' unit
constexpr float kSymE = 1.0f / 8;         // eighths
// The two hexagon units differ so that the six sides come out nearly equal: at size 1 the flat
// sides are 0.889 long and the slanted ones about 0.915.
constexpr float kSymHexF = 1.0f / 4.5f;   // the hexagon's x unit
constexpr float kSymHexC = 1.0f / 5;      // the hexagon's y unit
constexpr float kSymSixth = 1.0f / 6;

// Rows are appended in table order, so their order is the order of the strokes. Closed figures
// repeat their first point as the last one, since nothing later closes a contour taken from here.
// Shapes 25 to 31 have no rows: GenerateSymbolShape computes them and returns before it scans the
// table.
constexpr TSymbolStroke kSymbolStrokes[] = {
    // 8 basket tile, one stroke per block
    {8, 2, {{-3 * kSymT, -5 * kSymT}, {-3 * kSymT, -1 * kSymT}}},
    {8, 2, {{1 * kSymT, -3 * kSymT}, {5 * kSymT, -3 * kSymT}}},
    {8, 2, {{-5 * kSymT, 3 * kSymT}, {-1 * kSymT, 3 * kSymT}}},
    {8, 2, {{3 * kSymT, 1 * kSymT}, {3 * kSymT, 5 * kSymT}}},
    // 9 basket tile, two strokes per block
    {9, 2, {{-3 * kSymE, -3 * kSymE}, {-3 * kSymE, -kSymE}}},
    {9, 2, {{-kSymE, -3 * kSymE}, {-kSymE, -kSymE}}},
    {9, 2, {{kSymE, -3 * kSymE}, {3 * kSymE, -3 * kSymE}}},
    {9, 2, {{kSymE, -kSymE}, {3 * kSymE, -kSymE}}},
    {9, 2, {{-3 * kSymE, kSymE}, {-kSymE, kSymE}}},
    {9, 2, {{-3 * kSymE, 3 * kSymE}, {-kSymE, 3 * kSymE}}},
    {9, 2, {{kSymE, kSymE}, {kSymE, 3 * kSymE}}},
    {9, 2, {{3 * kSymE, kSymE}, {3 * kSymE, 3 * kSymE}}},
    // 10 basket tile, three strokes per block
    {10, 2, {{-5 * kSymT, -5 * kSymT}, {-5 * kSymT, -1 * kSymT}}},
    {10, 2, {{-3 * kSymT, -5 * kSymT}, {-3 * kSymT, -1 * kSymT}}},
    {10, 2, {{-1 * kSymT, -5 * kSymT}, {-1 * kSymT, -1 * kSymT}}},
    {10, 2, {{1 * kSymT, -5 * kSymT}, {5 * kSymT, -5 * kSymT}}},
    {10, 2, {{1 * kSymT, -3 * kSymT}, {5 * kSymT, -3 * kSymT}}},
    {10, 2, {{1 * kSymT, -1 * kSymT}, {5 * kSymT, -1 * kSymT}}},
    {10, 2, {{-5 * kSymT, 1 * kSymT}, {-1 * kSymT, 1 * kSymT}}},
    {10, 2, {{-5 * kSymT, 3 * kSymT}, {-1 * kSymT, 3 * kSymT}}},
    {10, 2, {{-5 * kSymT, 5 * kSymT}, {-1 * kSymT, 5 * kSymT}}},
    {10, 2, {{1 * kSymT, 1 * kSymT}, {1 * kSymT, 5 * kSymT}}},
    {10, 2, {{3 * kSymT, 1 * kSymT}, {3 * kSymT, 5 * kSymT}}},
    {10, 2, {{5 * kSymT, 1 * kSymT}, {5 * kSymT, 5 * kSymT}}},
    // 11 T, 12 I beam
    {11, 2, {{-kSymU, kSymU}, {kSymU, kSymU}}},
    {11, 2, {{0, kSymU}, {0, -kSymU}}},
    {12, 2, {{-kSymU, kSymU}, {kSymU, kSymU}}},
    {12, 2, {{0, kSymU}, {0, -kSymU}}},
    {12, 2, {{-kSymU, -kSymU}, {kSymU, -kSymU}}},
    // 13 Z, 14 hourglass
    {13, 4, {{-kSymU, kSymU}, {kSymU, kSymU}, {-kSymU, -kSymU}, {kSymU, -kSymU}}},
    {14, 5, {{-kSymU, kSymU}, {kSymU, kSymU}, {-kSymU, -kSymU}, {kSymU, -kSymU}, {-kSymU, kSymU}}},
    // 15 hash
    {15, 2, {{-3 * kSymE, kSymE}, {3 * kSymE, kSymE}}},
    {15, 2, {{-3 * kSymE, -kSymE}, {3 * kSymE, -kSymE}}},
    {15, 2, {{-kSymE, 3 * kSymE}, {-kSymE, -3 * kSymE}}},
    {15, 2, {{kSymE, 3 * kSymE}, {kSymE, -3 * kSymE}}},
    // 16 N, 17 bow tie
    {16, 4, {{-kSymU, -kSymU}, {-kSymU, kSymU}, {kSymU, -kSymU}, {kSymU, kSymU}}},
    {17, 5, {{-kSymU, -kSymU}, {-kSymU, kSymU}, {kSymU, -kSymU}, {kSymU, kSymU}, {-kSymU, -kSymU}}},
    // 18 square, 19 diamond, 20 and 21 the same with a centre dot
    {18, 5, {{-kSymU, kSymU}, {kSymU, kSymU}, {kSymU, -kSymU}, {-kSymU, -kSymU}, {-kSymU, kSymU}}},
    {19, 5, {{0, kSymU}, {kSymU, 0}, {0, -kSymU}, {-kSymU, 0}, {0, kSymU}}},
    {20, 5, {{-kSymU, kSymU}, {kSymU, kSymU}, {kSymU, -kSymU}, {-kSymU, -kSymU}, {-kSymU, kSymU}}},
    {20, 1, {{0, 0}}},
    {21, 5, {{0, kSymU}, {kSymU, 0}, {0, -kSymU}, {-kSymU, 0}, {0, kSymU}}},
    {21, 1, {{0, 0}}},
    // 22 Y, 23 triangle, 24 hexagon
    {22, 3, {{-kSymU, kSymU}, {0, 0}, {kSymU, kSymU}}},
    {22, 2, {{0, 0}, {0, -kSymU}}},
    {23, 4, {{0, kSymU}, {kSymU, -kSymU}, {-kSymU, -kSymU}, {0, kSymU}}},
    {24,
     7,
     {{-kSymHexF, 2 * kSymHexC},
      {kSymHexF, 2 * kSymHexC},
      {2 * kSymHexF, 0},
      {kSymHexF, -2 * kSymHexC},
      {-kSymHexF, -2 * kSymHexC},
      {-2 * kSymHexF, 0},
      {-kSymHexF, 2 * kSymHexC}}},
    // 32..34 chevrons
    {32, 3, {{-kSymSixth, kSymU}, {kSymSixth, 0}, {-kSymSixth, -kSymU}}},
    {33, 3, {{-kSymU, kSymU}, {0, 0}, {-kSymU, -kSymU}}},
    {33, 3, {{0, kSymU}, {kSymU, 0}, {0, -kSymU}}},
    {34, 3, {{-3 * kSymE, kSymU}, {-kSymE, 0}, {-3 * kSymE, -kSymU}}},
    {34, 3, {{-kSymE, kSymU}, {kSymE, 0}, {-kSymE, -kSymU}}},
    {34, 3, {{kSymE, kSymU}, {3 * kSymE, 0}, {kSymE, -kSymU}}},
};

// The circles 25..30: radius as a fraction of the doubled size.
constexpr float kSymbolCircleRadius[3] = {0.707f, 0.5f, 0.3f};
// The ring of eight dots (shape 31): radius 0.3 s, from the top clockwise.
constexpr float kSymbolDotRingRadius = 0.3f;
// Unit directions, multiplied by the ring radius and the doubled size. Size 10 gives a ring of
// radius 6, with the diagonal dots at about 4.24 in x and y.
constexpr float kSymbolDotRing[8][2] = {{0, 1},  {0.707f, 0.707f},   {1, 0},  {0.707f, -0.707f},
                                        {0, -1}, {-0.707f, -0.707f}, {-1, 0}, {-0.707f, 0.707f}};

// Callers compute in double; the coordinates are narrowed to float only here, when they are
// stored.
void AddShapePoint(std::vector<TVectorRecord>& records, uint8_t type, double x, double y) {
  records.push_back(TVectorRecord{type, float(x), float(y), 0});
}

// Basic stroke 1..4 about (cx, cy) with sizes (sx, sy).
void AddBasicSymbolStroke(std::vector<TVectorRecord>& records, int stroke, double cx, double cy, double sx,
                          double sy) {
  // The two tables are indexed by stroke - 1 and hold opposite ends, so each stroke passes through
  // the centre and is twice as long as its offset from it.
  const double from[4][2] = {{sx, 0}, {0, sy}, {sx, sy}, {-sx, sy}};
  const double to[4][2] = {{-sx, 0}, {0, -sy}, {-sx, -sy}, {sx, -sy}};
  // The number is an index into the tables above, so a caller must pass 1 to 4;
  // GenerateSymbolShape uses just these constants and cases.
  assert(stroke >= 1 && stroke <= 4);
  AddShapePoint(records, kRecContourStart, cx + from[stroke - 1][0], cy + from[stroke - 1][1]);
  AddShapePoint(records, kRecLinePoint, cx + to[stroke - 1][0], cy + to[stroke - 1][1]);
}

// A full-turn elliptic arc from (cx + rx, cy), the start as type 11.
void AddShapeCircle(std::vector<TVectorRecord>& records, double cx, double cy, double rx, double ry) {
  // This record opens a new contour. The samples that follow are all line points, so the whole
  // circle stays one contour behind it.
  AddShapePoint(records, kRecContourStart, cx + rx, cy);
  // SampleEllipticArc is not told the length of the buffer, so it gets the full kMaxSampledPoints,
  // and the count is checked against that afterwards.
  std::unique_ptr<TVectorRecord[]> arc(new TVectorRecord[kMaxSampledPoints]);
  int32_t n = 0;
  SampleEllipticArc(arc.get(), n, float(cx + rx), float(cy), 0, float(rx), float(ry), 0, float(kTwoPi));
  assert(n >= 0 && n <= kMaxSampledPoints);
  for (int32_t i = 0; i < n; ++i) AddShapePoint(records, kRecLinePoint, arc[size_t(i)].x, arc[size_t(i)].y);
}

}  // namespace

// --- building -------------------------------------------------------------------------------------------

void GenerateSymbolShape(int shape, std::vector<TVectorRecord>& records, float cx, float cy, float sx, float sy) {
  // An unknown number leaves the list as it was. StampStrokeShape relies on this: its list is then
  // still empty and it stops.
  if (shape < 1 || shape > kStrokeShapeCount) return;
  double x = sx, y = sy;
  // Dividing both sizes by the root of two makes a diagonal arm as long as a straight one when the
  // sizes are equal: size 10 gives offsets of 7.07 in x and y, which is again 10 from the centre.
  const double root2 = std::sqrt(2.0);
  switch (shape) {
    case 1:
    case 2:
      AddBasicSymbolStroke(records, shape, cx, cy, x, y);
      return;
    case 3:
    case 4:
      AddBasicSymbolStroke(records, shape, cx, cy, x / root2, y / root2);
      return;
    case 5:
      AddBasicSymbolStroke(records, 1, cx, cy, x, y);
      AddBasicSymbolStroke(records, 2, cx, cy, x, y);
      return;
    case 6:
      AddBasicSymbolStroke(records, 3, cx, cy, x / root2, y / root2);
      AddBasicSymbolStroke(records, 4, cx, cy, x / root2, y / root2);
      return;
    // Straight strokes take the full sizes and diagonal ones the reduced sizes, so with equal
    // sizes all eight arms end on one circle.
    case 7:
      AddBasicSymbolStroke(records, 1, cx, cy, x, y);
      AddBasicSymbolStroke(records, 2, cx, cy, x, y);
      AddBasicSymbolStroke(records, 3, cx, cy, x / root2, y / root2);
      AddBasicSymbolStroke(records, 4, cx, cy, x / root2, y / root2);
      return;
    default:
      break;
  }
  // From here on the sizes are full widths, as the fractions in the tables expect. Shapes 1 to 7
  // have returned above with the undoubled sizes.
  x *= 2;
  y *= 2;
  if (shape >= 25 && shape <= 30) {
    // The remainder pairs each plain circle with its dotted twin: 25 and 28 take 0.707, 26 and 29
    // take 0.5, 27 and 30 take 0.3. With size 10 the radii are 14.14, 10 and 6.
    const double r = kSymbolCircleRadius[(shape - 25) % 3];
    // The arc resolution is shared global state, so the caller's word is kept and put back right
    // after the circle. Without that, arcs sampled later would use the stroke circles' resolution.
    const uint16_t word = ArcResolutionWord;
    ArcResolutionWord = kStrokeCircleArcResolution;
    AddShapeCircle(records, cx, cy, r * x, r * y);
    ArcResolutionWord = word;
    // The upper three circles also get a centre dot, written as a start and a line point at the
    // same place.
    if (shape >= 28) {
      AddShapePoint(records, kRecContourStart, cx, cy);
      AddShapePoint(records, kRecLinePoint, cx, cy);
    }
    return;
  }
  if (shape == 31) {
    for (const auto& d : kSymbolDotRing) {
      // The radius is applied to x and y separately, so unequal sizes turn the ring into an
      // ellipse.
      const double px = cx + d[0] * kSymbolDotRingRadius * x, py = cy + d[1] * kSymbolDotRingRadius * y;
      AddShapePoint(records, kRecContourStart, px, py);
      AddShapePoint(records, kRecLinePoint, px, py);
    }
    return;
  }
  // The scan runs through the whole table without stopping at the first match, because a figure
  // may need several rows. Each match opens a new contour, which lifts the tool between strokes.
  for (const TSymbolStroke& s : kSymbolStrokes) {
    if (s.shape != shape) continue;
    AddShapePoint(records, kRecContourStart, cx + s.p[0][0] * x, cy + s.p[0][1] * y);
    // A dot needs a second record on the same spot to be a zero-length stroke; the loop below adds
    // nothing when n is 1.
    if (s.n == 1) AddShapePoint(records, kRecLinePoint, cx + s.p[0][0] * x, cy + s.p[0][1] * y);
    for (int i = 1; i < s.n; ++i) AddShapePoint(records, kRecLinePoint, cx + s.p[i][0] * x, cy + s.p[i][1] * y);
  }
}

// Corners go round by equal angles from the +x axis, so four corners land at 0, 90, 180 and 270
// degrees, and the list grows by five records.
void BuildRegularPolygonPoints(std::vector<TVectorRecord>& records, int corners, float cx, float cy, float rx,
                               float ry) {
  if (corners < 3) return;
  // The list may already hold other contours, so the closing point must be copied from this index
  // and not from the front.
  const size_t first = records.size();
  for (int k = 0; k < corners; ++k) {
    const double a = k * kTwoPi / corners;
    AddShapePoint(records, k == 0 ? kRecContourStart : kRecLinePoint, cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  // Copying the stored start closes the outline exactly. Computing the corner again at a full turn
  // could differ in the last bits and leave a tiny gap.
  TVectorRecord last = records[first];
  last.type = kRecLinePoint;
  records.push_back(last);
}

void BuildStarPoints(std::vector<TVectorRecord>& records, int arms, float cx, float cy, float rx, float ry) {
  // The notch depth comes from both radii, so a flat star may have none. Radii 9 and 9 give depth
  // 6 and notches at 3; radii 12 and 6 also give 6, which uses up the smaller radius, and nothing
  // is built.
  const double d = (double(rx) + ry) / 3;
  // The comparisons are negated so that a NaN radius is refused as well.
  if (arms < 2 || !(rx > d) || !(d < ry)) return;
  const size_t first = records.size();
  AddShapePoint(records, kRecContourStart, double(cx) + rx, cy);
  // Tips and notches alternate in steps of half an arm, with the tip at angle 0 already written.
  // Three arms give points every 60 degrees, the odd ones notches, and seven records with the
  // closing one.
  for (int k = 1; k < 2 * arms; ++k) {
    const double a = k * kPi / arms;
    const bool notch = k % 2 == 1;
    const double r1 = notch ? rx - d : rx, r2 = notch ? ry - d : ry;
    AddShapePoint(records, kRecLinePoint, cx + r1 * std::cos(a), cy + r2 * std::sin(a));
  }
  TVectorRecord last = records[first];
  last.type = kRecLinePoint;
  records.push_back(last);
}

void BuildRingPoints(std::vector<TVectorRecord>& records, bool inner, float cx, float cy, float rx, float ry) {
  AddShapeCircle(records, cx, cy, rx, ry);
  if (!inner) return;
  // With equal radii this takes off a third: radius 6 gives a reduction of 2 and an inner circle
  // of 4. Both circles share one list, so they are raised together in a single pass.
  const double q = (double(rx) + ry) / 6;
  AddShapeCircle(records, cx, cy, rx - q, ry - q);
}

void BuildContourShape(int shape, std::vector<TVectorRecord>& records, float cx, float cy, float rx, float ry) {
  // Written as negated comparisons so that NaN radii are refused too. Nothing is appended then,
  // and StampContourShape recognises the empty list.
  if (!(rx >= kShapeLeastSize) || !(ry >= kShapeLeastSize) || shape < 1 || shape > kContourShapeCount) return;
  // The number is turned into a corner or arm count: shape 1 becomes 3 corners and 8 becomes 10,
  // shape 9 becomes 3 arms and 16 becomes 10.
  if (shape <= 8)
    BuildRegularPolygonPoints(records, shape + 2, cx, cy, rx, ry);
  else if (shape <= 16)
    BuildStarPoints(records, shape - 6, cx, cy, rx, ry);
  else
    BuildRingPoints(records, shape == 18, cx, cy, rx, ry);
}

// --- placing ----------------------------------------------------------------------------------------------

void TurnPointAboutCentre(float& x, float& y, float cx, float cy, double turn) {
  // Without a turn the coordinates keep their exact bits, with no trip through the sine and
  // cosine.
  if (turn == 0) return;
  // Both offsets are taken before x is overwritten, since the new y still needs the old x.
  const double dx = double(x) - cx, dy = double(y) - cy;
  const double c = std::cos(turn), s = std::sin(turn);
  x = float(cx + dx * c - dy * s);
  y = float(cy + dx * s + dy * c);
}

// The turn comes first, so the scales act along the fixed x and y axes and not along the turned
// shape. A point 10 to the right of the centre, turned by 90 degrees and scaled by (2, 3), ends 30
// above it.
void PlaceShapeRecords(std::vector<TVectorRecord>& records, float cx, float cy, double turn, float scaleX,
                       float scaleY) {
  for (TVectorRecord& r : records) {
    // Only these four types are moved; a record of another type passes through unchanged.
    if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint &&
        r.type != kRecAltContourStart)
      continue;
    float x = r.x, y = r.y;  // the record is packed: turned through aligned copies
    TurnPointAboutCentre(x, y, cx, cy, turn);
    r.x = float(cx + (double(x) - cx) * scaleX);
    r.y = float(cy + (double(y) - cy) * scaleY);
  }
}

// Unlike the other builders, which append, this one empties the list first, so a caller can reuse
// one vector for outline after outline. The angle and half width matter only for the triangle.
void BuildSolidShapeOutline(std::vector<TVectorRecord>& records, TSolidOutline kind, double angle, float halfWidth,
                            float size, float cx, float cy, double turn, float sizeX) {
  records.clear();
  switch (kind) {
    case TSolidOutline::kCircle:
      BuildRingPoints(records, false, cx, cy, size, size);
      break;
    case TSolidOutline::kStar:
      // The star and triangle builders are given the centre as cy, cx, the reverse of the order
      // used elsewhere here.
      BuildStarOutline(records, size, 0, cy, cx);
      break;
    case TSolidOutline::kTriangle:
      BuildTriangleOutline(records, angle, halfWidth, size, 0, cy, cx);
      break;
  }
  PlaceShapeRecords(records, cx, cy, turn, sizeX, sizeX);
}

// --- stamping ------------------------------------------------------------------------------------------------

namespace {

// The element can be stamped: its size at least the least size, its centre
// and turn finite, and size times each scale within the largest reach.
bool ShapeElementUsable(float cx, float cy, float size, double turn, float scaleX, float scaleY) {
  // The size test is negated so that NaN fails it.
  if (!(size >= kShapeLeastSize) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(turn)) return false;
  // The product is formed in double and compared by magnitude, so a negative scale is accepted.
  // Size 10 with scale 10000 just reaches the limit and passes; 10001 does not.
  for (const double s : {double(scaleX), double(scaleY)})
    if (!std::isfinite(s) || !(std::fabs(double(size) * s) <= kShapeLargestReach)) return false;
  return double(size) <= kShapeLargestReach && std::fabs(cx) <= 1e9 && std::fabs(cy) <= 1e9;
}

// Without a profile the count is forced to 0, whatever the caller passed, so no point is read
// through the null pointer. The caller owns the returned table.
std::unique_ptr<TProfileTable> ShapeCrossProfile(const TPointRecord* profile, int32_t profileCount) {
  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(profile, profile == nullptr ? 0 : profileCount, *table, 1, 1);
  return table;
}

// The flank of the lobes and the star: a 60-degree chamfer rising from 0 to
// 4 s, ending at 5 s.
constexpr float kSolidFlankAngle = 60;
constexpr float kSolidFlankHeight = 4;  // times the size
constexpr float kSolidFlankEnd = 5;     // times the size
// Height and end grow with the element: size 2 gives a flank 8 high that ends at 10. The shape is
// generated as vector records, copied to point records and then resampled into a table the caller
// owns.
std::unique_ptr<TProfileTable> SolidFlankProfile(float size) {
  TProfileShapeParams params;
  params.kind = kShapeChamfer;
  params.invert = 1;
  params.height = kSolidFlankHeight * size;
  params.angle = kSolidFlankAngle;
  params.endX = kSolidFlankEnd * size;
  std::vector<TVectorRecord> shape;
  GenerateShapeProfilePoints(params, shape, kShapeBezierSteps);
  std::vector<TPointRecord> points;
  points.reserve(shape.size());
  // The table is resampled from point records, which take only the type, x and y; z is dropped.
  for (const TVectorRecord& r : shape) points.push_back(TPointRecord{r.type, r.x, r.y});
  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.data(), int32_t(points.size()), *table, 1, 1);
  return table;
}

// The outline raised by the profile across its edge (nearest distance).
void RaiseShapeOutline(std::vector<TVectorRecord>& records, const TProfileTable& table, float lowerLimit, bool draw,
                       TReliefGrid& g, int& rowIndex) {
  if (records.empty()) return;
  TExtentsPair box{};
  // The box is taken from the placed records, so turning and scaling must be finished before this
  // call.
  ComputeBoundingBoxWarn(records.data(), int32_t(records.size()), box);
  ComputeContourDistanceRelief(records, int32_t(records.size()), box, draw, 0, kDistanceNearest, lowerLimit, 0, g,
                               rowIndex, table);
}

}  // namespace

void StampStrokeShape(int shape, const TPointRecord* profile, int32_t profileCount, float cx, float cy, float size,
                      double turn, float scale, float lowerLimit, bool draw, TReliefGrid& g, int& rowIndex) {
  if (!ShapeElementUsable(cx, cy, size, turn, scale, scale) || !std::isfinite(lowerLimit)) return;
  std::vector<TVectorRecord> records;
  // The figure is built at its base size about its final centre; turn and scale are applied
  // afterwards about the same centre.
  GenerateSymbolShape(shape, records, cx, cy, size, size);
  if (records.empty()) return;
  PlaceShapeRecords(records, cx, cy, turn, scale, scale);
  // The scale has acted on the path alone. The profile table is made without it, so a stroke keeps
  // its width when the element is enlarged.
  const std::unique_ptr<TProfileTable> table = ShapeCrossProfile(profile, profileCount);
  TExtentsPair box{};
  // Computed after placing, because the stamping is given this box along with the records and it
  // must match their final position.
  ComputeBoundingBoxWarn(records.data(), int32_t(records.size()), box);
  ApplyToolShapeAlongPaths(g, rowIndex, records.data(), int32_t(records.size()), box, *table, 0, 1, lowerLimit,
                           draw ? 1 : 0, 0, 0, 0);
}

void StampContourShape(int shape, const TPointRecord* profile, int32_t profileCount, float cx, float cy, float size,
                       double turn, float scale, float lowerLimit, bool draw, TReliefGrid& g, int& rowIndex) {
  if (!ShapeElementUsable(cx, cy, size, turn, scale, scale) || !std::isfinite(lowerLimit)) return;
  std::vector<TVectorRecord> records;
  // Both radii are the size, so the star condition holds for any accepted size: the depth is two
  // thirds of it.
  BuildContourShape(shape, records, cx, cy, size, size);
  if (records.empty()) return;
  PlaceShapeRecords(records, cx, cy, turn, scale, scale);
  const std::unique_ptr<TProfileTable> table = ShapeCrossProfile(profile, profileCount);
  RaiseShapeOutline(records, *table, lowerLimit, draw, g, rowIndex);
}

// The finite and size checks are made in StampSolidShape, not here. The outline is filled as a
// surface, while the other outlines are raised by distance from their edge.
void StampDomeShape(uint8_t mode, bool draw, float cx, float cy, float size, double turn, float sizeX,
                    float lowerLimit, TReliefGrid& g, int& rowIndex) {
  std::vector<TVectorRecord> records;
  const uint16_t word = ArcResolutionWord;
  // The circle is sampled with half the operation's word, rounded down, so 5 becomes 2. The word
  // is restored before the empty check, so that the early return cannot leave it halved.
  ArcResolutionWord = uint16_t(word / 2);
  BuildSolidShapeOutline(records, TSolidOutline::kCircle, 0, 0, size, cx, cy, turn, sizeX);
  ArcResolutionWord = word;
  if (records.empty()) return;
  auto table = std::make_unique<TProfileTable>();
  // The cubic profile is made from the size alone; sizeX has already been applied to the outline
  // and does not enter the table.
  ShapeProfileToTable(kShapeCubic, *table, size, 0, 1, 1);
  TExtentsPair box{};
  ComputeBoundingBoxWarn(records.data(), int32_t(records.size()), box);
  FillMirrorSurfaceIntoWork(mode, false, g, *table, 1, 1, 0, 0, lowerLimit, records, int32_t(records.size()), box);
  (void)draw;
}

// Lobes are spread evenly over a full turn: three stand at 0, 120 and 240 degrees, five at steps
// of 72, each then turned with the element. A count of 0 or less stamps nothing.
void StampTriangleLobes(int lobes, bool draw, float cx, float cy, float size, double turn, float sizeX,
                        float lowerLimit, TReliefGrid& g, int& rowIndex) {
  const std::unique_ptr<TProfileTable> table = SolidFlankProfile(size);
  std::vector<TVectorRecord> records;
  for (int i = 0; i < lobes; ++i) {
    BuildSolidShapeOutline(records, TSolidOutline::kTriangle, kTwoPi * i / lobes, 0.4f * size, size, cx, cy, turn,
                           sizeX);
    // Every lobe is raised in a call of its own, with its own box, so distances are measured to
    // that lobe's edge and not to its neighbours'. They share one flank table, which depends only
    // on the size.
    RaiseShapeOutline(records, *table, lowerLimit, draw, g, rowIndex);
  }
}

void StampStarShape(bool draw, float cx, float cy, float size, double turn, float sizeX, float lowerLimit,
                    TReliefGrid& g, int& rowIndex) {
  // The star uses the same flank as the lobes, but its outline is a single contour and needs only
  // one pass.
  const std::unique_ptr<TProfileTable> table = SolidFlankProfile(size);
  std::vector<TVectorRecord> records;
  BuildSolidShapeOutline(records, TSolidOutline::kStar, 0, 0, size, cx, cy, turn, sizeX);
  RaiseShapeOutline(records, *table, lowerLimit, draw, g, rowIndex);
}

// Checks the element once for all solid shapes and then hands it on. sizeY shapes only the cap;
// for the other shapes it is merely checked, and the outline is scaled by sizeX in both axes.
void StampSolidShape(int shape, uint8_t mode, bool draw, float cx, float cy, float size, double turn, float sizeX,
                     float sizeY, float lowerLimit, TReliefGrid& g, int& rowIndex) {
  if (shape < 1 || shape > kSolidShapeCount || !ShapeElementUsable(cx, cy, size, turn, sizeX, sizeY) ||
      !std::isfinite(lowerLimit))
    return;
  switch (shape) {
    case 1:
      // The ellipse relief's cap, a dome as high as the smaller radius; it
      // selects its own rows, so the caller's row is selected anew after it.
      StampEllipsoidCap(draw, g, lowerLimit, size * sizeY, size * sizeX, 0.001f - size * std::min(sizeX, sizeY), cy,
                        cx);
      rowIndex = -1;
      return;
    case 2:
      StampDomeShape(mode, draw, cx, cy, size, turn, sizeX, lowerLimit, g, rowIndex);
      return;
    case 3:
    case 4:
      StampTriangleLobes(shape == 3 ? 3 : 5, draw, cx, cy, size, turn, sizeX, lowerLimit, g, rowIndex);
      return;
    // Only shape 5 can arrive here, since the check at the top has refused numbers outside 1 to 5.
    default:
      StampStarShape(draw, cx, cy, size, turn, sizeX, lowerLimit, g, rowIndex);
      return;
  }
}

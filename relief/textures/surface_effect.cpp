// The 3D surface effect.
// Sections: the solid; scan conversion; the relief form; the computations;
// the dialog; entry and replay.
#include "relief/textures/surface_effect.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/core/step_value_panel.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// --- the solid -----------------------------------------------------------------------------------

int32_t CompactContourRecords(TVectorRecord* records, int32_t n) {
  // Compacts in place. A start is held back until a line point follows it, so the write position
  // never overtakes the read position: start, start, point, point becomes the second start and
  // both points. Records of other types are dropped.
  int32_t kept = 0;
  bool pending = false;
  TVectorRecord start{};
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord r = records[i];
    if (r.type == kRecContourStart || r.type == kRecAltContourStart) {
      // Both kinds of start leave as a plain contour start at height 0, and a later start replaces
      // one still waiting.
      start = {kRecContourStart, r.x, r.y, 0};
      pending = true;
    } else if (r.type == kRecLinePoint) {
      assert(kept <= i);
      if (pending) {
        // A start is only kept before a point, so there is room for it.
        records[kept++] = start;
        pending = false;
      }
      records[kept++] = r;
    }
  }
  return kept;
}

void AppendSolidRecord(TSolid& solid, uint8_t type, float x, float y, float z) { solid.push_back({type, x, y, z}); }

void BuildWallQuads(const TVectorRecord* contours, int32_t n, float height, TSolid& solid) {
  // Each line point makes a wall with the record before it; starts make none, so separate contours
  // are not joined. A square of a start and 4 points gives 4 walls of 6 records each.
  for (int32_t i = 1; i < n; ++i) {
    if (contours[i].type != kRecLinePoint) continue;
    const TVectorRecord& p = contours[i - 1];
    const TVectorRecord& q = contours[i];
    AppendSolidRecord(solid, kRecContourStart, p.x, p.y, 0);
    // The start is repeated as a 3D point, so the five 3D points form a closed ring by themselves.
    // The zero-length piece between the two adds no crossing in the scan.
    AppendSolidRecord(solid, kRec3DPoint, p.x, p.y, 0);
    AppendSolidRecord(solid, kRec3DPoint, q.x, q.y, 0);
    AppendSolidRecord(solid, kRec3DPoint, q.x, q.y, height);
    AppendSolidRecord(solid, kRec3DPoint, p.x, p.y, height);
    AppendSolidRecord(solid, kRec3DPoint, p.x, p.y, 0);
  }
}

void ComputeSolidBox(const TSolid& solid, TExtentsPair& box, TVectorRecord& centre) {
  // The box starts inside out, so the first record sets all its sides. An empty solid would leave
  // it that way; the callers check for that first.
  box.minCorner = {kRecMinCorner, kBoxStartValue, kBoxStartValue};
  box.maxCorner = {kRecMaxCorner, -kBoxStartValue, -kBoxStartValue};
  float zLow = kBoxStartValue, zHigh = -kBoxStartValue;
  for (const TVectorRecord& r : solid) {
    box.minCorner.x = std::fmin(box.minCorner.x, r.x);
    box.minCorner.y = std::fmin(box.minCorner.y, r.y);
    box.maxCorner.x = std::fmax(box.maxCorner.x, r.x);
    box.maxCorner.y = std::fmax(box.maxCorner.y, r.y);
    zLow = std::fmin(zLow, r.z);
    zHigh = std::fmax(zHigh, r.z);
  }
  const float half = kSolidMinimumExtent / 2;
  // A flat or very narrow solid is widened by the same amount on both sides. That keeps its middle
  // in place and keeps the three reference points, which are taken from this box, off a common
  // line.
  if (box.maxCorner.x - box.minCorner.x < kSolidMinimumExtent) box.minCorner.x -= half, box.maxCorner.x += half;
  if (box.maxCorner.y - box.minCorner.y < kSolidMinimumExtent) box.minCorner.y -= half, box.maxCorner.y += half;
  centre = {0, (box.minCorner.x + box.maxCorner.x) / 2, (box.minCorner.y + box.maxCorner.y) / 2, (zLow + zHigh) / 2};
}

void AppendReferencePoints(TSolid& solid, const TExtentsPair& box, float height) {
  // Two upper corners and the middle of the lower side, at the height of the solid's top. Their
  // type is not a plain contour start, because RotateSolid sets the height of those to 0. They
  // must stay the last three records until PopReferencePoints takes them off.
  AppendSolidRecord(solid, kRecAltContourStart, box.minCorner.x, box.maxCorner.y, height);
  AppendSolidRecord(solid, kRecAltContourStart, box.maxCorner.x, box.maxCorner.y, height);
  AppendSolidRecord(solid, kRecAltContourStart, (box.minCorner.x + box.maxCorner.x) / 2, box.minCorner.y, height);
}

TSolidTurn MakeSolidTurn(const TVectorRecord& centre, double angleA, double angleB) {
  TSolidTurn turn;
  turn.centre = centre;
  // With both angles 0 TurnPoint returns at once and the coordinates keep their exact values.
  turn.turns = angleA != 0 || angleB != 0;
  turn.cosA = std::cos(angleA), turn.sinA = std::sin(angleA);
  turn.cosB = std::cos(angleB), turn.sinB = std::sin(angleB);
  return turn;
}

// Turns a point about the centre, working in double and relative to that centre. The order
// matters: A comes first, and B acts on its result.
void TurnPoint(const TSolidTurn& turn, float& x, float& y, float& z) {
  if (!turn.turns) return;
  const double u = double(x) - turn.centre.x, v = double(y) - turn.centre.y, w = double(z) - turn.centre.z;
  // The direction in the XY plane increased by A, then in the YZ plane by B.
  const double x1 = u * turn.cosA - v * turn.sinA, y1 = u * turn.sinA + v * turn.cosA;
  // With A and B both 90 degrees a point 1 to the right of the centre first moves to 1 in y and
  // then to 1 in z.
  const double y2 = y1 * turn.cosB - w * turn.sinB, z2 = y1 * turn.sinB + w * turn.cosB;
  x = float(x1 + turn.centre.x);
  y = float(y2 + turn.centre.y);
  z = float(z2 + turn.centre.z);
}

void TurnRecord(const TSolidTurn& turn, TVectorRecord& r) {
  // The record is packed: its fields are turned as copies.
  float x = r.x, y = r.y, z = r.z;
  TurnPoint(turn, x, y, z);
  r.x = x, r.y = y, r.z = z;
}

void RotateSolid(TVectorRecord* records, size_t n, const TSolidTurn& turn, bool invert) {
  // Two passes are needed: the largest height is known only after all records are turned, and the
  // mirroring depends on it.
  float largest = -std::numeric_limits<float>::max();
  for (size_t i = 0; i < n; ++i) {
    TVectorRecord& r = records[i];
    // Plain contour starts are put on height 0 before the turn and left out of the largest height.
    if (r.type == kRecContourStart) r.z = 0;
    TurnRecord(turn, r);
    const float z = r.z;
    if (r.type != kRecContourStart) largest = std::max(largest, z);
  }
  // The largest height is still at its start value when there were no records other than contour
  // starts; there is then nothing to mirror against.
  if (!invert || largest == -std::numeric_limits<float>::max()) return;
  // Turns heights upside down with the highest point at 0: with a largest height of 5, a point at
  // 5 goes to 0 and one at 1 goes to 4. Contour starts are mirrored too.
  for (size_t i = 0; i < n; ++i) records[i].z = largest - records[i].z;
}

void PopReferencePoints(TSolid& solid, TVectorRecord (&reference)[3]) {
  assert(solid.size() >= 3);
  // Taken from the end backwards, so the array has the order in which AppendReferencePoints wrote
  // them.
  for (int i = 2; i >= 0; --i) {
    reference[i] = solid.back();
    solid.pop_back();
  }
}

// Finds b, c and d of the plane z = b x + c y + d through three points, from the cross product of
// two of its edges.
bool ReferencePlane(const TVectorRecord (&reference)[3], double& b, double& c, double& d) {
  const TVectorRecord &p = reference[0], &q = reference[1], &s = reference[2];
  const double ux = double(q.x) - p.x, uy = double(q.y) - p.y, uz = double(q.z) - p.z;
  const double vx = double(s.x) - p.x, vy = double(s.y) - p.y, vz = double(s.z) - p.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  // Coinciding points, points on a line and an upright plane give no z = f(x, y).
  const double scale = std::max({std::fabs(ux), std::fabs(uy), std::fabs(vx), std::fabs(vy), 1e-30});
  // The z part of the normal grows with the square of the edge length, so it is measured against
  // the square of the scale. The negated test also refuses a NaN.
  if (!(std::fabs(nz) > 1e-9 * scale * scale)) return false;
  // For (0, 0, 1), (10, 0, 1) and (5, -10, 3) the normal is (0, -20, -100), which gives b = 0, c =
  // -0.2 and d = 1; at y = -10 the plane is at 3 again.
  b = -nx / nz;
  c = -ny / nz;
  d = p.z - b * p.x - c * p.y;
  return std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

namespace {
void SubtractSurfacePlane(TVectorRecord* records, size_t n, double b, double c, double d) {
  // Points on the plane come to height 0 and the others keep their vertical distance from it; x
  // and y do not change.
  for (size_t i = 0; i < n; ++i) records[i].z = float(records[i].z - (b * records[i].x + c * records[i].y + d));
}
}  // namespace

bool LevelByReferencePlane(TVectorRecord* records, size_t n, const TVectorRecord (&reference)[3]) {
  double b = 0, c = 0, d = 0;
  // Without a usable plane the records stay untouched.
  if (!ReferencePlane(reference, b, c, d)) return false;
  SubtractSurfacePlane(records, n, b, c, d);
  return true;
}

// --- scan conversion -------------------------------------------------------------------------------

int32_t ListRowCrossingsWithZ(const TVectorRecord* face, int32_t n, TZCrossingEntry* entries, float y, float shift) {
  // Lists where the line at y cuts the face, with the height at each cut. The cuts are later used
  // in pairs, so a result is returned only when their number is even and no vertex lies on the
  // line.
  if (n < 2) return 0;
  float c = y;
  for (int tries = 0; tries < kCrossingTries; ++tries) {
    int32_t count = 0;
    const TVectorRecord* previous = &face[0];
    // A line exactly through a vertex cannot be counted clearly, as the two edges meeting there
    // may both or neither be cut; such a line is tried again.
    bool hit = previous->y == c;
    for (int32_t j = 1; j < n && !hit; ++j) {
      const TVectorRecord& r = face[j];
      if (r.y == c) hit = true;
      const float d = r.y - previous->y;
      if (d != 0) {
        const float t = (c - previous->y) / d;
        // Both ends are excluded because a cut at a vertex is already dealt with as a hit. Level
        // edges have d = 0 and are passed over.
        if (t > 0 && t < 1) {
          // A face with more cuts than the buffer holds gives none for this line, not a partial
          // list.
          if (count >= kSolidCrossingEntries) return 0;
          // Height is interpolated with the same t as x: a quarter of the way from height 0 to
          // height 8 it is 2.
          entries[count++] = {1, previous->x + t * (r.x - previous->x), previous->z + t * (r.z - previous->z)};
        }
      }
      previous = &r;
    }
    if (!hit && count % 2 == 0) return count;
    // The next try lies slightly lower. The caller still writes to the row of the original y, so
    // the shift changes the cuts but not the target.
    c -= shift;
  }
  // After the last try the face adds nothing to this row.
  return 0;
}

void FillSpanWithSlope(int16_t* row, const TReliefHeader& h, float leftX, float leftZ, float rightX, float rightZ,
                       int& first, int& last) {
  // A first above last tells the caller that no cell was covered, so it draws nothing.
  first = 1, last = 0;
  if (!(h.stepX > 0) || !(h.zUnit > 0) || h.cellsPerRow == 0) return;
  // Both cell indices are kept as they fall, even outside the relief, because the slope below runs
  // between them; the clipped range is held separately.
  const int a = RoundCellIndex((double(leftX) - h.originX) / h.stepX);
  const int b = RoundCellIndex((double(rightX) - h.originX) / h.stepX);
  const int lo = std::max(a, 0), hi = std::min(b, int(h.cellsPerRow) - 1);
  const double va = double(leftZ) / h.zUnit, vb = double(rightZ) / h.zUnit;
  for (int i = lo; i <= hi; ++i) {
    // Clipping does not bend the slope: from cell -2 at 0 units to cell 2 at 4 units, cell 0 gets
    // 2. When both ends fall in one cell the higher one counts, which also avoids a division by 0.
    const double v = a == b ? std::max(va, vb) : va + (vb - va) * double(i - a) / double(b - a);
    if (!(v == v)) continue;
    // The lower bound stays above -32767, the value at or below which cells count as empty in
    // SurfaceCellHeight.
    const int16_t cell = int16_t(std::clamp(FastNearbyInt(v), -32766.0, 32767.0));
    // Cells are only raised, so where several faces cover a cell the highest one stays, whatever
    // the order of the faces.
    if (cell > row[i]) row[i] = cell;
  }
  if (lo <= hi) first = lo, last = hi;
}

namespace {

// Takes the largest available crossing (of equal ones the later); false
// when none is left.
bool TakeLargestZCrossing(TZCrossingEntry* entries, int32_t n, TZCrossingEntry& taken) {
  // An index equal to n means that nothing was found. That also happens when the remaining
  // crossings lie below the search floor.
  int32_t index = n;
  float largest = kCrossingSearchFloor;
  for (int32_t i = 0; i < n; ++i)
    if (entries[i].available != 0 && entries[i].x >= largest) {
      largest = entries[i].x;
      index = i;
    }
  if (index == n) return false;
  // Marked as used, so the next call finds the next smaller crossing.
  entries[index].available = 0;
  taken = entries[index];
  return true;
}

// The pairs of one line from the largest x down.
void FillCrossingPairsWithZ(TReliefGrid& g, int16_t* row, TZCrossingEntry* entries, int32_t n, int screenRow,
                            bool echo) {
  TZCrossingEntry right{}, left{};
  // Two crossings, both within the search (a quad's line): the pair the
  // search takes, the larger x on the right, of equal ones the later.
  if (n == 2 && entries[0].x >= kCrossingSearchFloor && entries[1].x >= kCrossingSearchFloor) {
    // The comparison has to agree with the one in TakeLargestZCrossing, where the later of two
    // equal crossings wins; otherwise this short way and the general one would give different
    // heights.
    const bool secondRight = entries[1].x >= entries[0].x;
    right = entries[secondRight ? 1 : 0];
    left = entries[secondRight ? 0 : 1];
    int first = 1, last = 0;
    FillSpanWithSlope(row, g.header, left.x, left.z, right.x, right.z, first, last);
    if (echo && first <= last) DrawRowSpanOnScreen(g.header, first, last, screenRow);
    return;
  }
  // Each round takes a right end and then its left end. Crossings at 1, 4, 6 and 9 fill 6 to 9 and
  // then 1 to 4, leaving the gap between 4 and 6 open.
  while (TakeLargestZCrossing(entries, n, right) && TakeLargestZCrossing(entries, n, left)) {
    int first = 1, last = 0;
    FillSpanWithSlope(row, g.header, left.x, left.z, right.x, right.z, first, last);
    if (echo && first <= last) DrawRowSpanOnScreen(g.header, first, last, screenRow);
  }
}

// The scan of one face; checkEscape asks after every line with crossings.
bool ScanSolidFace(TReliefGrid& g, const TVectorRecord* face, int32_t n, bool echo, bool checkEscape,
                   TZCrossingEntry* entries) {
  const TReliefHeader& h = g.header;
  // True means that the caller may go on with the next face, so a face that cannot be scanned also
  // returns true; false is kept for Esc.
  if (!(h.stepY > 0) || g.rows16.empty()) return true;
  TExtentsPair box{};
  // Plain comparisons where every y is a number (they give what fmin and
  // fmax give, without a library call per point: form 2 scans millions of
  // faces); fmin and fmax pass over values that are none.
  float low = face[0].y, high = face[0].y;
  bool numbers = !std::isnan(low);
  for (int32_t i = 1; i < n; ++i) {
    const float y = face[i].y;
    numbers = numbers && !std::isnan(y);
    low = y < low ? y : low;
    high = y > high ? y : high;
  }
  if (!numbers) {
    // Starts over from the first vertex, since the plain comparisons above may have been upset by
    // a NaN.
    low = high = face[0].y;
    for (int32_t i = 1; i < n; ++i) {
      low = std::fmin(low, face[i].y);
      high = std::fmax(high, face[i].y);
    }
  }
  box.minCorner.y = low;
  box.maxCorner.y = high;
  // An infinite height range has no countable lines, so the face is skipped.
  if (!std::isfinite(box.minCorner.y) || !std::isfinite(box.maxCorner.y)) return true;
  float start = 0, end = 0;
  GetGeneratorScanRange(start, end, h, box);
  const float shift = h.stepY * kScanShiftPerRow;
  const int64_t lines = CountScanLines(h, start, end);
  for (int64_t i = 0; i < lines; ++i) {
    // Worked out from the start for each line, not by repeated subtraction, so rounding errors do
    // not add up over many rows.
    const float y = float(double(start) - double(i) * h.stepY);
    if (!(y >= end)) break;
    // A line above or below every vertex meets no segment and no vertex:
    // no crossings, no retry.
    if (y > high || y < low) continue;
    const int32_t count = ListRowCrossingsWithZ(face, n, entries, y, shift);
    if (count == 0) continue;
    // The row belongs to the unshifted y, even if the crossings were found on a slightly lower
    // line.
    const int index = ReliefRowIndexAtY(g, y);
    assert(index >= 0 && size_t(index) < g.rows16.size());
    FillCrossingPairsWithZ(g, g.rows16[size_t(index)].data(), entries, count, echo ? WorldYToScreenRow(y) : 0, echo);
    if (checkEscape && CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      return false;
    }
  }
  return true;
}

}  // namespace

bool RasterizeSolidFace(TReliefGrid& g, const TVectorRecord* face, int32_t n, bool echo) {
  // The crossing buffer is made for this one face; RasterizeSolid makes one and uses it for all
  // its faces.
  std::vector<TZCrossingEntry> entries(kSolidCrossingEntries);
  return ScanSolidFace(g, face, n, echo, true, entries.data());
}

void RasterizeSolid(TReliefGrid& g, TSolid& solid, float lowerLimit, float zScale, bool echo) {
  // Changes the heights of the caller's solid in place, so a second call with the same solid would
  // scale it again. With a lower limit of 1 and a scale of 0.2 a height of 5 becomes 2.
  for (TVectorRecord& r : solid) r.z = lowerLimit + zScale * r.z;
  std::vector<TZCrossingEntry> entries(kSolidCrossingEntries);
  const size_t n = solid.size();
  size_t i = 0;
  while (i < n) {
    // Faces begin at a plain contour start; other records found here belong to no face and are
    // stepped over.
    if (solid[i].type != kRecContourStart) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n && (solid[j].type == kRecLinePoint || solid[j].type == kRec3DPoint)) ++j;
    // More than 3 records means a start and at least three points, so a contour with two points is
    // passed over. When the scan returns false ErrorCode is already set, and the remaining faces
    // are left out.
    if (j - i > 3 && !ScanSolidFace(g, &solid[i], int32_t(j - i), echo, true, entries.data())) return;
    i = j;
  }
}

// --- the relief form ---------------------------------------------------------------------------------

namespace {

// Cells at or below this value count as outside the surface. LoadReliefUnderContours writes it,
// and FindSurfaceCells and the corner rows look for it through SurfaceCellHeight.
constexpr int16_t kSurfaceEmptyCell = -32767;

bool SurfaceCellHeight(const TReliefGrid& relief, int k, int c, float& z) {
  const TReliefHeader& h = relief.header;
  // Places outside the relief are answered like empty cells, so callers may ask one row or column
  // beyond the edge.
  if (k < 0 || c < 0 || size_t(k) >= relief.rows16.size() || c >= int(h.cellsPerRow)) return false;
  const int16_t cell = relief.rows16[size_t(k)][size_t(c)];
  if (cell <= kSurfaceEmptyCell) return false;
  // The height is written only on success; TurnSurfaceCornerRow relies on this to keep its
  // substitute value.
  z = h.originZ + h.zUnit * float(cell);
  return true;
}

}  // namespace

void TurnSurfaceCornerRow(const TReliefGrid& relief, int k, int firstColumn, float missingZ,
                          const TSurfaceCornerTurn& t, std::vector<TSurfaceCorner>& row) {
  // Prepares the corners of row k from firstColumn on. The order is fixed: scale the height, turn,
  // take off the reference plane, then add the lower limit.
  const TReliefHeader& h = relief.header;
  const float y = float(double(h.originY) + double(k) * h.stepY);
  for (size_t i = 0; i < row.size(); ++i) {
    const int c = firstColumn + int(i);
    // An empty or outside corner keeps this substitute height and is marked as not present, but it
    // still gets a full position and is turned like the others.
    float z = missingZ;
    TSurfaceCorner& corner = row[i];
    corner.present = SurfaceCellHeight(relief, k, c, z);
    corner.point = {kRec3DPoint, float(double(h.originX) + double(c) * h.stepX), y, z * t.height};
    TurnRecord(t.turn, corner.point);
    // The plane was found from points already turned, so it may be taken off only after the turn.
    if (t.levels) SubtractSurfacePlane(&corner.point, 1, t.b, t.c, t.d);
    // Added last, so that levelling does not remove it.
    corner.point.z += t.lowerLimit;
  }
}

bool BuildCellQuad(const TSurfaceCorner* upper, const TSurfaceCorner* lower, size_t i, TVectorRecord (&quad)[5]) {
  assert(i >= 1);
  // One corner inside is enough. The missing corners then stand at the substitute height, so the
  // surface is closed at its rim by sloping quads.
  if (!upper[i - 1].present && !upper[i].present && !lower[i].present && !lower[i - 1].present) return false;
  quad[0] = upper[i - 1].point;
  quad[0].type = kRecAltContourStart;
  quad[1] = upper[i].point;
  quad[2] = lower[i].point;
  quad[3] = lower[i - 1].point;
  // The first corner is repeated, because the scan joins neighbouring records and does not close a
  // face itself.
  quad[4] = upper[i - 1].point;
  return true;
}

namespace {

// The current relief in memory, rows in position order, every cell outside
// the contours emptied; false when it could not be read.
bool LoadReliefUnderContours(std::vector<TVectorRecord>& records, int32_t n, TReliefGrid& cut) {
  const bool loaded = FloatReliefMode ? LoadFloatReliefAs16(kFloatWorkReliefName, cut)
                                      : LoadRelief16Checked(GetCurrentReliefFileName(), cut);
  // The number of rows must agree with the header, since later steps reckon positions from the row
  // index.
  if (!loaded || cut.rows16.empty() || cut.rows16.size() != cut.header.rows) {
    FreeReliefRows(cut);
    return false;
  }
  // After the reversal row k lies at originY + k * stepY, which is how TurnSurfaceCornerRow and
  // the box of the cells reckon y.
  std::reverse(cut.rows16.begin(), cut.rows16.end());
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), n, box);
  int rowIndex = 0;
  // ErrorCode may already be set on entry. Only a different non-zero value after the cut counts as
  // a failure of this step.
  const int16_t kept = ErrorCode;
  RasterizeContourIntoWorkRows(cut, rowIndex, records, n, box, kSurfaceEmptyCell, false, false);
  if (ErrorCode != 0 && ErrorCode != kept) {
    FreeReliefRows(cut);
    return false;
  }
  return true;
}

// The cells inside: their position rows and columns and heights; false
// when there are none.
struct TSurfaceCellRange {
  int kLow = 0, kHigh = -1, cLow = 0, cHigh = -1;
  float zLow = 0, zHigh = 0;
};
bool FindSurfaceCells(const TReliefGrid& cut, TSurfaceCellRange& range) {
  bool any = false;
  for (size_t k = 0; k < cut.rows16.size(); ++k)
    for (size_t c = 0; c < cut.rows16[k].size(); ++c) {
      float z = 0;
      if (!SurfaceCellHeight(cut, int(k), int(c), z)) continue;
      if (!any) {
        // The first cell sets all limits at once, so no artificial start values can get into the
        // heights.
        range = {int(k), int(k), int(c), int(c), z, z};
        any = true;
        continue;
      }
      range.kLow = std::min(range.kLow, int(k));
      range.kHigh = std::max(range.kHigh, int(k));
      range.cLow = std::min(range.cLow, int(c));
      range.cHigh = std::max(range.cHigh, int(c));
      range.zLow = std::min(range.zLow, z);
      range.zHigh = std::max(range.zHigh, z);
    }
  return any;
}

}  // namespace

// --- the computations ----------------------------------------------------------------------------------

void ComputeExtrudedEffect(std::vector<TVectorRecord>& records, int32_t n, bool baseFace, bool level, uint8_t mode,
                           bool echo, float lowerLimit, float zScale, float angleB, float angleA, float height) {
  n = std::clamp<int32_t>(n, 0, int32_t(records.size()));
  // A wall takes at least a start and one point; this returns before the work buffer is opened, so
  // nothing has to be closed.
  if (n < 2) return;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  n = CompactContourRecords(records.data(), n);
  TSolid solid;
  // Up to 6 wall records and 1 base record for each contour record, plus the 3 reference points.
  solid.reserve(size_t(n) * 7 + 3);
  BuildWallQuads(records.data(), n, height, solid);
  // The base contour goes into the same solid at height 0, so it is turned and mirrored together
  // with the walls.
  if (baseFace)
    for (int32_t i = 0; i < n; ++i)
      AppendSolidRecord(solid, records[i].type == kRecContourStart ? kRecContourStart : kRecLinePoint, records[i].x,
                        records[i].y, 0);
  // Without walls or base nothing is scanned, but the work buffer opened above is still closed
  // below.
  if (!solid.empty()) {
    TExtentsPair box{};
    TVectorRecord centre{};
    ComputeSolidBox(solid, box, centre);
    // The reference points come after the box they are taken from and before the turn, so they go
    // through the same turn and mirroring as the solid; they are taken off again before the scan.
    AppendReferencePoints(solid, box, height);
    RotateSolid(solid.data(), solid.size(), MakeSolidTurn(centre, angleA * kDegree, angleB * kDegree), true);
    TVectorRecord reference[3];
    PopReferencePoints(solid, reference);
    // Brings the plane of the solid's top to height 0. When the turned points give no plane the
    // result is ignored and the solid stays tilted.
    if (level) LevelByReferencePlane(solid.data(), solid.size(), reference);
    RasterizeSolid(g, solid, lowerLimit, zScale, echo);
  }
  // The mode decides only here how the solid joins the relief.
  CloseReliefWorkBuffer(g, 0, mode);
}

void ComputeReliefSurfaceEffect(std::vector<TVectorRecord>& records, int32_t n, bool level, uint8_t mode, bool echo,
                                float lowerLimit, float angleB, float angleA, float height) {
  n = std::clamp<int32_t>(n, 0, int32_t(records.size()));
  // A closed area needs at least a start and three points.
  if (n < 4) return;
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  TReliefGrid cut;
  TSurfaceCellRange range;
  // The search for cells runs only on a relief that was read and cut. If either step fails, the
  // work buffer is closed without a drawing, to match the open above.
  if (!LoadReliefUnderContours(records, n, cut) || !FindSurfaceCells(cut, range)) {
    FreeReliefRows(cut);
    CloseReliefWorkBuffer(g, 0, mode);
    return;
  }
  const TReliefHeader& ch = cut.header;
  // The solid is the surface scaled by H; it turns about its own centre.
  TVectorRecord centre{0,
                       float(ch.originX + (range.cLow + range.cHigh) / 2.0 * ch.stepX),
                       float(ch.originY + (range.kLow + range.kHigh) / 2.0 * ch.stepY),
                       float(double(height) * (double(range.zLow) + range.zHigh) / 2)};
  const TSolidTurn turn = MakeSolidTurn(centre, angleA * kDegree, angleB * kDegree);
  const float x0 = float(ch.originX + range.cLow * double(ch.stepX)), x1 = float(ch.originX + range.cHigh * double(ch.stepX));
  const float y0 = float(ch.originY + range.kLow * double(ch.stepY)), y1 = float(ch.originY + range.kHigh * double(ch.stepY));
  // The points lie at height 0 before the turn, so levelling takes out the tilt of the surface's
  // zero plane and leaves its own relief. They are the two upper corners and the middle of the
  // lower side.
  TVectorRecord reference[3] = {{kRecAltContourStart, x0, y1, 0}, {kRecAltContourStart, x1, y1, 0},
                                {kRecAltContourStart, (x0 + x1) / 2, y0, 0}};
  for (TVectorRecord& r : reference) TurnRecord(turn, r);
  double b = 0, c = 0, d = 0;
  // Cells in a single row or column put these points on one line; no plane is found then, and
  // levelling is left out.
  const bool levels = level && ReferencePlane(reference, b, c, d);
  const TSurfaceCornerTurn cornerTurn = {turn, height, lowerLimit, levels, b, c, d};
  std::vector<TZCrossingEntry> entries(kSolidCrossingEntries);
  // Every quad with a corner inside: rows kLow - 1 .. kHigh, columns cLow .. cHigh + 1.
  const int kFirst = std::max(range.kLow - 1, -1), kLast = std::min(range.kHigh, int(ch.rows) - 2);
  // Quad column c lies between corner columns c - 1 and c. Cells in columns 4 to 6 need quads 4 to
  // 7 and so the corners 3 to 7, which is cLast - cFirst + 2 of them.
  const int cFirst = std::max(range.cLow, 1), cLast = std::min(range.cHigh + 1, int(ch.cellsPerRow));
  if (kFirst <= kLast && cFirst <= cLast) {
    // Each corner is turned once: the rows above and below a quad row.
    std::vector<TSurfaceCorner> upper(size_t(cLast - cFirst + 2)), lower(upper.size());
    // The topmost corner row is prepared before the loop; each pass then needs just the row below
    // it.
    TurnSurfaceCornerRow(cut, kLast + 1, cFirst - 1, range.zLow, cornerTurn, upper);
    for (int k = kLast; k >= kFirst && ErrorCode == 0; --k) {
      TurnSurfaceCornerRow(cut, k, cFirst - 1, range.zLow, cornerTurn, lower);
      for (size_t i = 1; i < upper.size(); ++i) {
        TVectorRecord quad[5];
        // The scan is told not to ask for Esc itself; with so many small faces it is asked once
        // per quad row, at the end of the pass.
        if (BuildCellQuad(upper.data(), lower.data(), i, quad)) ScanSolidFace(g, quad, 5, echo, false, entries.data());
      }
      // The row just used as the lower one is the upper one of the next pass, and the old upper
      // row is overwritten there.
      std::swap(upper, lower);
      // The code ends the loop through its condition, so the rows are freed and the buffer closed
      // on the normal way out.
      if (CheckEscapeAbort() != 0) ErrorCode = 1;
    }
  }
  FreeReliefRows(cut);
  CloseReliefWorkBuffer(g, 0, mode);
}

void ComputeSurfaceEffect(int16_t form, int16_t level, uint8_t mode, bool echo, float lowerLimit, float zScale,
                          float angleB, float angleA, float height) {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  LoadVectorStoreRecords(records, count);
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  // Line points at or below the mark height stand for a lifted pen. They become real starts here,
  // because CompactContourRecords would keep them as points and join separate contours with a
  // wall.
  for (int32_t i = 0; i < count; ++i)
    if (records[i].type == kRecLinePoint && records[i].z <= kContourStartMarkZ)
      records[i] = {kRecContourStart, records[i].x, records[i].y, 0};
  // The relief form takes no Z scale, its heights being multiplied by the height value instead. A
  // form that is neither of the two named ones is computed as walls without a base.
  if (form == kSurfaceFormRelief)
    ComputeReliefSurfaceEffect(records, count, level != 0, mode, echo, lowerLimit, angleB, angleA, height);
  else
    ComputeExtrudedEffect(records, count, form == kSurfaceFormWallsWithBase, level != 0, mode, echo, lowerLimit,
                          zScale, angleB, angleA, height);
}

// --- the dialog ------------------------------------------------------------------------------------

namespace {

constexpr size_t kSurfaceScaleCaptionChars = 19, kSurfaceSliderCaptionChars = 10;
constexpr float kSurfaceScaleMin = 0.01f, kSurfaceScaleMax = 10, kSurfaceScaleStep = 0.1f;
constexpr uint8_t kSurfaceDimmedRow = 19;
constexpr uint8_t kSpinCancelled = 3;

std::string SurfaceText(int16_t message) { return GetMessageText(message, -39); }

std::string GetSurfaceFormText(int16_t form) {
  if (form == kSurfaceFormWallsWithBase) return SurfaceText(kMsgSurfaceWallsWithBase);
  if (form == kSurfaceFormRelief) return SurfaceText(kMsgSurfaceRelief);
  return SurfaceText(kMsgSurfaceWalls);
}

std::string GetSurfaceLevelText(int16_t level) {
  return SurfaceText(level == 0 ? kMsgSurfaceNotLevelled : kMsgSurfaceLevelled);
}

// Every contour of the store, its pen-up marks taken as starts, ends
// within 0.001 mm of its start and has at least 3 records.
bool AllSurfaceContoursClosed() {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  LoadVectorStoreRecords(records, count);
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  // A first of -1 means that no contour has begun; records before the first start are not checked.
  int32_t first = -1;
  const auto closes = [&](int32_t end) {
    if (first < 0) return true;
    const TVectorRecord &a = records[size_t(first)], &b = records[size_t(end - 1)];
    // The end is exclusive, so the last record of the contour is end - 1.
    return end - first >= 3 && std::hypot(double(a.x) - b.x, double(a.y) - b.y) <= 0.001;
  };
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[size_t(i)];
    const bool start = r.type == kRecContourStart || (r.type == kRecLinePoint && r.z <= kContourStartMarkZ);
    if (!start) continue;
    // A contour is judged when the next start shows where it ended; the last one is judged after
    // the loop. A store without starts counts as closed.
    if (!closes(i)) return false;
    first = i;
  }
  return closes(count);
}

void SurfaceInitialValues(TGeneratorRun& run, TSurfaceEffectDialog& d, bool stored) {
  // Order of precedence: the defaults first, then the stored values over them, and the check for
  // open contours last.
  d.params = SurfaceEffectDialogDefaults();
  if (stored) ReadSurfaceEffectParams(run.objectNumber, d.params);
  d.allClosed = AllSurfaceContoursClosed();
  // Base and relief forms need an inside, so open contours force the walls form even over a stored
  // value.
  if (!d.allClosed) d.params.form = kSurfaceFormWalls;
  run.mode = d.params.mode;
}

void SurfaceRows(const TGeneratorRun&, const TSurfaceEffectDialog& d, TPopupList& list) {
  const TSurfaceEffectParams& p = d.params;
  SetGeneratorRow(list, kSurfaceFormRow, SurfaceText(kMsgSurfaceForm) + ":" + GetSurfaceFormText(p.form),
                  "_EFF3DFORM");
  // Rows are numbered from 1 and their states from 0.
  if (!d.allClosed) list.states[kSurfaceFormRow - 1] = kSurfaceDimmedRow;
  SetGeneratorRow(list, kSurfacePositionRow, SurfaceText(kMsgSurfacePosition), "_EFF3DEING");
  SetGeneratorRow(list, kSurfaceLevelRow, SurfaceText(kMsgSurfaceLevel) + ":" + GetSurfaceLevelText(p.position),
                  "_EFF3DLAGE");
  std::string scale = SurfaceText(kMsgSurfaceScale).substr(0, kSurfaceScaleCaptionChars);
  // Cut and padded to 19 characters, so the value starts at the same place whatever the length of
  // the caption.
  scale.resize(kSurfaceScaleCaptionChars, ' ');
  SetGeneratorRow(list, kSurfaceScaleRow, scale + "Z:" + FormatThreeDecimals(p.zScale), "_EFF3DSKAL");
  if (p.form == kSurfaceFormRelief) list.states[kSurfaceScaleRow - 1] = kSurfaceDimmedRow;
  SetGeneratorRow(list, kSurfaceLowerRow,
                  SurfaceText(kMsgSurfaceLowerLimit) + ":" + FormatThreeDecimals(p.lowerLimit), "GrenzeUnten");
}

// What the position panel's preview turns, read once when the panel opens:
// the compacted contours (contour forms) or the box of the surface under
// them (relief form, its heights still to be multiplied by H).
struct TSurfacePreviewSource {
  int16_t form = 0;
  std::vector<TVectorRecord> contours;
  bool hasBox = false;
  double x[2] = {}, y[2] = {}, z[2] = {};
};

TSurfacePreviewSource ReadSurfacePreviewSource(int16_t form) {
  TSurfacePreviewSource src;
  src.form = form;
  int32_t n = 0;
  LoadVectorStoreRecords(src.contours, n);
  n = std::clamp<int32_t>(n, 0, int32_t(src.contours.size()));
  if (form != kSurfaceFormRelief) {
    // Compacted like the records of the computation, so the preview builds its walls from the same
    // kind of list.
    src.contours.resize(size_t(n >= 2 ? CompactContourRecords(src.contours.data(), n) : 0));
    return src;
  }
  TReliefGrid cut;
  TSurfaceCellRange range;
  // If any of the three steps fails hasBox stays false, and the preview of the relief form is
  // empty.
  if (n >= 4 && LoadReliefUnderContours(src.contours, n, cut) && FindSurfaceCells(cut, range)) {
    const TReliefHeader& ch = cut.header;
    src.x[0] = ch.originX + range.cLow * double(ch.stepX);
    src.x[1] = ch.originX + range.cHigh * double(ch.stepX);
    src.y[0] = ch.originY + range.kLow * double(ch.stepY);
    src.y[1] = ch.originY + range.kHigh * double(ch.stepY);
    src.z[0] = range.zLow;
    src.z[1] = range.zHigh;
    src.hasBox = true;
  }
  FreeReliefRows(cut);
  // The relief form draws from its box alone; the contours were needed just to cut the surface.
  src.contours.clear();
  return src;
}

// The outline of the turned object, in world coordinates: the contour
// forms' walls of height h, turned as the computation turns them; the
// relief form's box of the surface (its heights times h), turned about the
// surface's centre, as twelve edges.
TSolid BuildSurfacePreview(const TSurfacePreviewSource& src, float h, float angleA, float angleB) {
  // Takes the height and the two angles only, so the Z scale, the lower limit and the levelling do
  // not show in the preview.
  TSolid solid;
  if (src.form != kSurfaceFormRelief) {
    if (src.contours.empty()) return solid;
    BuildWallQuads(src.contours.data(), int32_t(src.contours.size()), h, solid);
    // ComputeSolidBox needs at least one record.
    if (solid.empty()) return solid;
    TExtentsPair box{};
    TVectorRecord centre{};
    ComputeSolidBox(solid, box, centre);
    RotateSolid(solid.data(), solid.size(), MakeSolidTurn(centre, angleA * kDegree, angleB * kDegree), true);
    return solid;
  }
  if (!src.hasBox) return solid;
  const double z[2] = {double(h) * src.z[0], double(h) * src.z[1]};
  const TVectorRecord centre{0, float((src.x[0] + src.x[1]) / 2), float((src.y[0] + src.y[1]) / 2),
                             float((z[0] + z[1]) / 2)};
  const TSolidTurn turn = MakeSolidTurn(centre, angleA * kDegree, angleB * kDegree);
  TVectorRecord corner[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is the high
    // x, low y and high z.
    corner[i] = {kRecLinePoint, float(src.x[i & 1]), float(src.y[i >> 1 & 1]), float(z[i >> 2])};
    TurnRecord(turn, corner[i]);
  }
  // The twelve edges: corners differing in one bit.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((i & bit) == 0) {
        // An edge is drawn from the corner whose bit is 0, so each appears once: corner 0 leads to
        // 1, 2 and 4, and corner 7 begins none.
        AppendSolidRecord(solid, kRecContourStart, corner[i].x, corner[i].y, corner[i].z);
        AppendSolidRecord(solid, kRecLinePoint, corner[i | bit].x, corner[i | bit].y, corner[i | bit].z);
      }
  return solid;
}

// The relief view drawn again, then the preview over it in XOR colour 12
// (none: the view alone, as before the panel).
void ShowSurfacePreview(const TSolid& preview) {
  constexpr int kPreviewColour = 12;
  // The relief alone, as the dialog shows it: the overlays stay off.
  const TReliefOverlayState overlays = ClearReliefOverlays();
  // The full redraw also wipes the preview of the round before, so the XOR drawing always meets a
  // clean view.
  RedrawFileView("", kReliefViewKind);
  RestoreReliefOverlays(overlays);
  if (!preview.empty()) DrawVectorRecords(preview.data(), preview.size(), kXorMode, kPreviewColour, 0);
}

// The position: a panel of H and the angles A and B, stepped or typed,
// over a live preview of the turned object; a cancel keeps all three as
// they were.
void EditSurfacePosition(TSurfaceEffectParams& p) {
  constexpr int kPanelWidth = 184, kPanelTopRow = 10;
  const bool relief = p.form == kSurfaceFormRelief;
  // The relief form allows negative heights, which turn its surface upside down; the walls of the
  // contour forms need a height above 0.
  const float heightMin = relief ? -1000 : 0.01f, heightStep = relief ? 0.1f : 0.5f;
  const float angleStep = relief ? 2 : 5;
  const struct {
    int16_t message;
    float min, max, step;
  } sliders[3] = {{kMsgSurfaceHeight, heightMin, 1000, heightStep},
                  {kMsgSurfaceAngleA, -180, 180, angleStep},
                  {kMsgSurfaceAngleB, -180, 180, angleStep}};
  std::array<TStepValueRow, 3> rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A value stored under another form may lie outside these limits: -5 from the relief form
    // enters the panel as 0.01 for walls.
    rows[i].value = std::clamp(p.inputs[i], sliders[i].min, sliders[i].max);
    rows[i].lowerLimit = sliders[i].min;
    rows[i].upperLimit = sliders[i].max;
    rows[i].step = sliders[i].step;
    rows[i].decimals = 3;
    rows[i].caption = SurfaceText(sliders[i].message).substr(0, kSurfaceSliderCaptionChars);
  }
  const std::string title = SurfaceText(kMsgSurfacePosition);
  const int left = std::max(0, (DrawingArea.x2 - kPanelWidth) / 8);
  TPopupFrame panel{};
  OpenStepValuePanel(left, left + 2, kPanelTopRow, rows, panel, title);
  const TSurfacePreviewSource source = ReadSurfacePreviewSource(p.form);
  uint8_t endCode = kStepValueRunning;
  // Each round draws the view and the preview first and the panel over them, then waits for a
  // step, a typed value or an end code.
  while (endCode == kStepValueRunning) {
    ShowSurfacePreview(BuildSurfacePreview(source, rows[0].value, rows[1].value, rows[2].value));
    DrawStepValuePanel(rows, panel, title);
    RunStepValuePanel(rows, endCode);
    ClosePopupFrame(panel);
    // A request to close the program counts as a cancel, even if the panel has just ended with OK.
    if (CloseRequested) endCode = kStepValueCancel;
  }
  ShowSurfacePreview({});
  // The values go back to the record only on OK, after the preview has been cleared from the view.
  if (endCode != kStepValueOk) return;
  for (size_t i = 0; i < rows.size(); ++i) p.inputs[i] = rows[i].value;
}

void SurfaceRow(TGeneratorRun&, TSurfaceEffectDialog& d, int row) {
  TSurfaceEffectParams& p = d.params;
  const int textRow = GeneratorRowTextRow(SurfaceEffectKind, row);
  switch (row) {
    case kSurfaceFormRow:
      // Steps 0, 1, 2 and back to 0. The clamp brings a stored value outside the range in first,
      // so 7 counts as 2 and goes to 0. With open contours the row does nothing.
      if (d.allClosed) p.form = int16_t((std::clamp<int16_t>(p.form, 0, 2) + 1) % 3);
      break;
    case kSurfacePositionRow: EditSurfacePosition(p); break;
    case kSurfaceLevelRow: p.position = p.position == 0 ? 1 : 0; break;
    case kSurfaceScaleRow: {
      // The scale has no effect on the relief form, whose row is shown dimmed.
      if (p.form == kSurfaceFormRelief) break;
      uint8_t exit = 0;
      AskSpinValue(SurfaceText(kMsgSurfaceScale) + "Z", textRow, p.zScale, kSurfaceScaleMin, kSurfaceScaleMax,
                   kSurfaceScaleStep, exit);
      break;
    }
    case kSurfaceLowerRow:
      InputValueOrPickHeight(SurfaceText(kMsgSurfaceLowerLimit), p.lowerLimit, textRow, 0);
      break;
    default: break;
  }
}

void SurfaceCompute(TGeneratorRun& run, TSurfaceEffectDialog& d) {
  const TSurfaceEffectParams& p = d.params;
  // The inputs are height, angle A and angle B in this order, while the computation takes B before
  // A. The mode comes from run, where the dialog keeps the current choice, not from the record.
  ComputeSurfaceEffect(p.form, p.position, run.mode, true, p.lowerLimit, p.zScale, p.inputs[2], p.inputs[1],
                       p.inputs[0]);
}

bool SurfaceRecord(TGeneratorRun& run, TSurfaceEffectDialog& d) {
  return WriteSurfaceEffectParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

// Any contours at all: the store's class must not be empty.
bool SurfaceAcceptsSelection(const TGeneratorRun&) {
  int32_t number = 0;
  return ClassifyContoursInFile(kVectorStoreName, 1, number) != 0;
}

}  // namespace

TSurfaceEffectParams SurfaceEffectDialogDefaults() {
  TSurfaceEffectParams p;
  p.zScale = 0.2f;
  p.lowerLimit = 0;
  p.mode = kRelCopy;
  // A height of 1, angle A at 10 and angle B at 35 degrees.
  p.inputs[0] = 1;
  p.inputs[1] = 10;
  p.inputs[2] = 35;
  p.form = kSurfaceFormWalls;
  p.position = 0;
  return p;
}

const TGeneratorKind SurfaceEffectKind = {kMsgSurfaceEffectTitle, "Effekt3D", kSurfaceModeRows,  1,
                                          kAnyContourState,       false,      kGeneratorPopupTop};
const TGeneratorSteps<TSurfaceEffectDialog> SurfaceEffectSteps = {SurfaceInitialValues,   SurfaceRows,    SurfaceRow,
                                                                  AcceptGeneratorOk,      SurfaceCompute, SurfaceRecord,
                                                                  SurfaceAcceptsSelection};

// --- entry and replay -------------------------------------------------------------------------------

void GenerateSurfaceEffectRelief(uint8_t flag) { RunReliefGenerator(SurfaceEffectKind, SurfaceEffectSteps, flag); }

void ReplaySurfaceEffect(int32_t n) {
  TSurfaceEffectParams p;
  ReadSurfaceEffectParams(n, p);
  // Uses the mode of the record, as there is no dialog run here, and leaves the screen echo off.
  ReplayGeneratorOperation(n, p.mode, [&] {
    ComputeSurfaceEffect(p.form, p.position, p.mode, false, p.lowerLimit, p.zScale, p.inputs[2], p.inputs[1],
                         p.inputs[0]);
  });
}

// The woven grid and masonry path files.
// Sections: turning; the strand writer; the woven grid; masonry; the float
// computations.
#include "relief/textures/woven_grid_paths.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"

// --- turning ------------------------------------------------------------------------------------------

namespace {

// Lays out crossing strands or brick courses over a box, writes them as a vector file and stamps a
// cross-section profile along that file into a float relief. The two path writers check their
// values, turn the box where needed and collect all records in memory before WritePatternFile
// writes them and turns them back. Only when that has succeeded does StampPatternFileFloat use the
// file, clip to the contours and commit. PatternFileWriteFailed is shared state: each writer
// clears it first, and after a refusal it decides which message is shown.
constexpr float kPatternNoHeight = -9999.999f;

// The sums are made in double, so two large float corners lose no digits before they are halved.
TVectorRecord BoxCentre(const TExtentsPair& box) {
  return {kRecLinePoint, float((double(box.minCorner.x) + box.maxCorner.x) / 2),
          float((double(box.minCorner.y) + box.maxCorner.y) / 2), 0};
}

// A box the pattern can step through: finite, and small enough that adding
// a spacing of 0.1 still moves a coordinate.
constexpr double kPatternLargestCoordinate = 1e9;
bool BoxIsFinite(const TExtentsPair& b) {
  // The negated comparison refuses NaN and infinity along with coordinates that are too large.
  for (const float v : {b.minCorner.x, b.minCorner.y, b.maxCorner.x, b.maxCorner.y})
    if (!(std::fabs(v) < kPatternLargestCoordinate)) return false;
  return true;
}

}  // namespace

// The centre stays where it was and the box grows: a box from 0 to 10 in both directions, turned
// by 45 degrees, becomes about -2.07 to 12.07.
void RotateBoxForTurn(TExtentsPair& box, float angle) {
  const TVectorRecord centre = BoxCentre(box);
  const float xs[4] = {box.minCorner.x, box.maxCorner.x, box.maxCorner.x, box.minCorner.x};
  const float ys[4] = {box.minCorner.y, box.minCorner.y, box.maxCorner.y, box.maxCorner.y};
  TExtentsPair turned{};
  ClearPointExtents(turned);
  for (int k = 0; k < 4; ++k) {
    float x = xs[k], y = ys[k];
    RotatePointAboutPivot(x, y, centre, -double(angle) * M_PI / 180);
    // The first corner sets all four limits, so whatever ClearPointExtents left in them has no
    // influence on the result.
    turned.minCorner.x = k == 0 ? x : std::min(float(turned.minCorner.x), x);
    turned.minCorner.y = k == 0 ? y : std::min(float(turned.minCorner.y), y);
    turned.maxCorner.x = k == 0 ? x : std::max(float(turned.maxCorner.x), x);
    turned.maxCorner.y = k == 0 ? y : std::max(float(turned.maxCorner.y), y);
  }
  box = turned;
}

// Records of other types pass through unchanged and z is never touched, so the height offsets of a
// strand survive the turn. The whole file is read, then written again under the same name.
bool RotatePathFile(const std::string& name, const TPointRecord& centre, double angle) {
  std::vector<TVectorRecord> records = ReadAllVectorRecords(name);
  const TVectorRecord pivot{kRecLinePoint, centre.x, centre.y, 0};
  for (TVectorRecord& r : records)
    if (r.type == kRecLinePoint || r.type == kRecContourStart || r.type == kRec3DPoint ||
        r.type == kRecAltContourStart)
    {
      float x = r.x, y = r.y;  // the record is packed: turned through aligned copies
      RotatePointAroundCentre(x, y, pivot, angle);
      r.x = x;
      r.y = y;
    }
  return WriteVectorRecords(name, records.data(), records.size(), false);
}

// --- the strand writer ----------------------------------------------------------------------------------

namespace {

// The points of one strand on their way to the records: straight through,
// or (rounding) through a collector of up to three points that turns every
// bend into a Bezier arc.
struct TStrandWriter {
  // Borrowed, not owned: it must be set before the first point arrives and the list must outlive
  // the writer.
  std::vector<TVectorRecord>* out = nullptr;
  bool rounding = false;
  bool vertical = false;  // the strand's plane: (z, y) with x carried, else (x, z) with y carried
  // Points waiting for the bend that completes their curve; stays empty while rounding is off.
  std::vector<TVectorRecord> held;
};

// A record into the strand's plane and back.
TVectorRecord IntoStrandPlane(const TStrandWriter& w, const TVectorRecord& r) {
  // The curve is computed in x and y, so the height has to take one of those places. The point (4,
  // 7, 2) becomes (4, 2, 7) for a horizontal strand and (2, 7, 4) for a vertical one.
  return w.vertical ? TVectorRecord{r.type, r.z, r.y, r.x} : TVectorRecord{r.type, r.x, r.z, r.y};
}
TVectorRecord OutOfStrandPlane(const TStrandWriter& w, const TVectorRecord& p, float carried) {
  return w.vertical ? TVectorRecord{kRec3DPoint, carried, p.y, p.x} : TVectorRecord{kRec3DPoint, p.x, carried, p.y};
}

// Expects degree + 1 points, with degree 2 or 3. The coordinate across the strand is the same for
// all of them, so it is taken from the first. The buffer holds exactly as many records as steps
// are asked for; the two must change together.
void WriteStrandCurve(TStrandWriter& w, const TVectorRecord* points, int degree) {
  TVectorRecord control[4];
  for (int k = 0; k <= degree; ++k) control[k] = IntoStrandPlane(w, points[k]);
  const float carried = w.vertical ? points[0].x : points[0].y;
  TVectorRecord buffer[kWovenBendSteps];
  uint16_t count = 0;
  if (degree == 2) SampleQuadraticBezierPoints(control, buffer, count, kWovenBendSteps);
  else SampleCubicBezierPoints(control, buffer, count, kWovenBendSteps);
  for (uint16_t k = 0; k < count; ++k) w.out->push_back(OutOfStrandPlane(w, buffer[k], carried));
}

void HoldStrandPoint(TStrandWriter& w, const TVectorRecord& r) {
  // Three held points and the next midpoint already make a cubic, so a fourth is dropped.
  if (w.held.size() < 3) w.held.push_back(r);
}

void StrandPoint(TStrandWriter& w, uint8_t type, double x, double y, double z) {
  const TVectorRecord r{type, float(x), float(y), float(z)};
  if (w.rounding) HoldStrandPoint(w, r);
  else w.out->push_back(r);
}

// With rounding, the curve ends at n, the midpoint between the last held point and the bend g.
// Example with spacing 10, width 2, lift 1: held are (5, 0.5), (9, 1) and (11, 1) as distance and
// height; the next bend (19, 0) gives n = (15, 0.5), and a cubic over the raised crossing is
// written.
void StrandBend(TStrandWriter& w, double x, double y, double z) {
  const TVectorRecord g{kRec3DPoint, float(x), float(y), float(z)};
  if (!w.rounding) {
    w.out->push_back(g);
    return;
  }
  TVectorRecord n = g;
  // A lone start record is not averaged with the bend: n stays g and the strand runs straight to
  // it.
  const bool onlyStart = w.held.size() == 1 && w.held[0].type == kRecContourStart;
  if (!w.held.empty() && !onlyStart) {
    const TVectorRecord& last = w.held.back();
    n = {kRec3DPoint, (g.x + last.x) / 2, (g.y + last.y) / 2, (g.z + last.z) / 2};
  }
  if (w.held.size() == 1) {
    w.out->push_back(w.held[0]);
    w.out->push_back(n);
  } else if (w.held.size() == 2) {
    // The strand's first stretch has no curve before it, so the start, its first point and the
    // midpoint are written as they are.
    if (w.held[0].type == kRecContourStart) {
      w.out->push_back(w.held[0]);
      w.out->push_back(w.held[1]);
      w.out->push_back(n);
    } else {
      const TVectorRecord curve[3] = {w.held[0], w.held[1], n};
      WriteStrandCurve(w, curve, 2);
    }
  } else if (w.held.size() == 3) {
    const TVectorRecord curve[4] = {w.held[0], w.held[1], w.held[2], n};
    WriteStrandCurve(w, curve, 3);
  }
  // n opens the next curve and g is its first control point. As n lies midway between the previous
  // held point and g, the two curves meet there in the same direction.
  w.held.assign(1, n);
  HoldStrandPoint(w, g);
}

void FlushStrand(TStrandWriter& w) {
  // Of two held points only the second is written, because the first was the end of the piece
  // before. Without rounding nothing is held and nothing happens.
  if (w.held.size() == 1) w.out->push_back(w.held[0]);
  else if (w.held.size() == 2) w.out->push_back(w.held[1]);
  w.held.clear();
}

bool WritePatternFile(const std::string& name, const std::vector<TVectorRecord>& records, const TExtentsPair& box,
                      float angle) {
  const TVectorRecord c = BoxCentre(box);
  // The turn runs only after a complete write and is skipped for angle 0; a failure of either step
  // sets the flag.
  const bool written = WriteVectorRecords(name, records.data(), records.size(), false) &&
                       (angle == 0 || RotatePathFile(name, TPointRecord{kRecLinePoint, c.x, c.y}, double(angle) * M_PI / 180));
  PatternFileWriteFailed = !written;
  return written;
}

}  // namespace

bool PatternFileWriteFailed = false;

// Meaningful right after a writer returned false. Values that are not finite leave the flag clear
// too and so give the same message as a pattern that is too large.
int16_t PatternFileFailureMessage() { return PatternFileWriteFailed ? kMsgPatternWriteShort : kMsgPatternTooLarge; }

// --- the woven grid ------------------------------------------------------------------------------------------

bool WriteWovenGridPathFile(const std::string& name, TExtentsPair box, uint8_t rounding, float width, float lift,
                            float angle, float spacing) {
  PatternFileWriteFailed = false;
  // A NaN spacing comes through std::max unchanged, because it is the first argument, and is
  // caught by the isfinite test below.
  double p = std::max(spacing, kPatternLeastSpacing);
  double w = width;
  if (!std::isfinite(p) || !std::isfinite(w) || !std::isfinite(lift) || !std::isfinite(angle) || !(w >= 0))
    return false;
  w = std::min(w, p);  // a gap wider than the spacing is the spacing
  box.minCorner.x = float(box.minCorner.x - w);
  box.minCorner.y = float(box.minCorner.y - w);
  box.maxCorner.x = float(box.maxCorner.x + w);
  box.maxCorner.y = float(box.maxCorner.y + w);
  if (angle != 0) RotateBoxForTurn(box, angle);
  if (!BoxIsFinite(box)) return false;
  const double x1 = box.minCorner.x, y1 = box.minCorner.y, x2 = box.maxCorner.x, y2 = box.maxCorner.y;
  // An upper estimate made before anything is collected, so a huge box with a tiny spacing never
  // reaches the loops. A widened box of 100 x 100 at spacing 10 gives 13 x 13 x 4 = 676, and ten
  // times that with rounding.
  const double estimate = (std::fabs(x2 - x1) / p + 3) * (std::fabs(y2 - y1) / p + 3) * 4 * (rounding == 1 ? 10 : 1);
  if (!(estimate < double(kPatternRecordLimit))) return false;
  std::vector<TVectorRecord> records;
  TStrandWriter s;
  s.out = &records;
  s.rounding = rounding == 1;
  // Horizontal strands.
  int phase = 1;
  for (double y = y2 - p; y > y1; y -= p) {
    s.vertical = false;
    bool first = true;
    // The start record has z 0; the first 3D point follows at the same place and brings the
    // strand's real height.
    StrandPoint(s, kRecContourStart, x1 + w / 2, y, 0);
    // phase flips from strand to strand and g from crossing to crossing. The top strand is at 0 on
    // the box edge x1 and therefore at the lift at x1 + p, where the first vertical strand runs.
    int g = phase == 1 ? 1 : 0;
    for (double x = x1; (s.rounding && x <= x2 + p) || x <= x2 + w / 2; x += p) {
      const double z = g == 1 ? 0 : lift;
      g = 1 - g;
      if (w > 0) {
        // The stretch at the box edge has no slope leading up to it, hence no bend.
        if (!first) StrandBend(s, x - w / 2, y, z);
        first = false;
        if (x + w / 2 < x2) StrandPoint(s, kRec3DPoint, x + w / 2, y, z);
      } else if (first) {
        StrandPoint(s, kRec3DPoint, x, y, z);
        first = false;
      } else {
        StrandBend(s, x, y, z);
      }
    }
    // Must run before the next strand starts, or points still held would be drawn into its first
    // curve.
    FlushStrand(s);
    phase = 1 - phase;
  }
  // Vertical strands.
  phase = 1;
  for (double x = x1 + p; x < x2; x += p) {
    s.vertical = true;
    bool first = true;
    StrandPoint(s, kRecContourStart, x, y2 - w / 2, 0);
    // The opposite start to the horizontal strands: the first vertical strand is at the lift on y2
    // and at 0 at y2 - p, so it passes under the raised top strand.
    int g = phase == 1 ? 0 : 1;
    for (double y = y2; (s.rounding && y >= y1 - p) || y >= y1 - w / 2; y -= p) {
      const double z = g == 1 ? 0 : lift;
      g = 1 - g;
      if (w > 0) {
        if (!first) StrandBend(s, x, y + w / 2, z);
        first = false;
        if (y - w / 2 > y1) StrandPoint(s, kRec3DPoint, x, y - w / 2, z);
      } else if (first) {
        StrandPoint(s, kRec3DPoint, x, y, z);
        first = false;
      } else {
        StrandBend(s, x, y, z);
      }
    }
    FlushStrand(s);
    phase = 1 - phase;
  }
  return WritePatternFile(name, records, box, angle);
}

// --- masonry ------------------------------------------------------------------------------------------------

bool WriteMasonryPathFile(const std::string& name, TExtentsPair box, float angle, float courseHeight,
                          float brickLength) {
  PatternFileWriteFailed = false;
  const double h = std::max(courseHeight, kPatternLeastSpacing), l = std::max(brickLength, kPatternLeastSpacing);
  if (!std::isfinite(h) || !std::isfinite(l) || !std::isfinite(angle)) return false;
  if (angle != 0) RotateBoxForTurn(box, angle);
  if (!BoxIsFinite(box)) return false;
  const double x1 = box.minCorner.x, y1 = box.minCorner.y, x2 = box.maxCorner.x, y2 = box.maxCorner.y;
  // Example: a box 100 wide and 50 high with courses of 10 and bricks of 25 gives 8 x 7 x 2 = 112,
  // while the loops below make 66 records.
  const double estimate = (std::fabs(y2 - y1) / h + 3) * (std::fabs(x2 - x1) / l + 3) * 2;
  if (!(estimate < double(kPatternRecordLimit))) return false;
  std::vector<TVectorRecord> records;
  bool odd = false;
  double y = y2;
  do {
    records.push_back({kRecContourStart, float(x1), float(y), 0});
    records.push_back({kRecLinePoint, float(x2), float(y), 0});
    // Every other course is shifted by half a brick: with a length of 25 the joints stand at 0,
    // 25, 50 and then at 12.5, 37.5, 62.5 from x1.
    double m = odd ? x1 + l / 2 : x1;
    do {
      records.push_back({kRecContourStart, float(m), float(y), 0});
      records.push_back({kRecLinePoint, float(m), float(y - h), 0});
      m += l;
    } while (m <= x2);
    y -= h;
    odd = !odd;
  } while (!(y < y1));
  return WritePatternFile(name, records, box, angle);
}

// --- the float computations ----------------------------------------------------------------------------------

namespace {

bool StampPatternFileFloat(std::vector<TVectorRecord>& contours, int32_t count, const TExtentsPair& box,
                           uint8_t showSpans, uint8_t mode, uint8_t ends, float baseHeight, int32_t profileCount,
                           const TPointRecord* profile) {
  // Cleared here because the test after the stamping must see only errors of this run.
  QuietFileError = 0;
  auto c = std::make_unique<THeightStampContext>();
  InitHeightContext(*c);
  c->showSpans = showSpans;
  c->baseHeight = baseHeight;
  c->pathBox = box;
  // Leaves before the commit, so nothing is combined; the context is freed by its unique_ptr.
  if (!CreateBlankReliefFromWork(c->grid)) return false;
  StampContextAlongPathFile(kPatternPathFile, *c, profile, profileCount, ends);
  if (QuietFileError == 0) {
    TExtentsPair frame = box;
    // Keeps the number of records within the vector, whatever count the caller passes.
    count = std::clamp<int32_t>(count, 0, int32_t(contours.size()));
    RasterizeContourIntoRelief(c->grid, contours, count, frame, kPatternNoHeight, false, showSpans != 0);
  }
  CommitFloatReliefToWork(c->grid, 1, TReliefCombineMode(mode));
  ErrorCode = int16_t(GetProgramStateWord());
  return ErrorCode == 0;
}

}  // namespace

bool GenerateWovenGridReliefFloat(std::vector<TVectorRecord>& contours, int32_t count, const TExtentsPair& box,
                                  uint8_t showSpans, uint8_t mode, uint8_t ends, float baseHeight,
                                  int32_t profileCount, const TPointRecord* profile, uint8_t rounding, float width,
                                  float lift, float angle, float spacing) {
  // The path file has one fixed name, so after a refusal the stamping must not run: it could pick
  // up an earlier pattern.
  if (!WriteWovenGridPathFile(kPatternPathFile, box, rounding, width, lift, angle, spacing)) {
    ShowMessageNumber(PatternFileFailureMessage());
    return false;
  }
  return StampPatternFileFloat(contours, count, box, showSpans, mode, ends, baseHeight, profileCount, profile);
}

bool GenerateMasonryReliefFloat(std::vector<TVectorRecord>& contours, int32_t count, const TExtentsPair& box,
                                uint8_t showSpans, uint8_t mode, uint8_t ends, float baseHeight, int32_t profileCount,
                                const TPointRecord* profile, float angle, float courseHeight, float brickLength) {
  if (!WriteMasonryPathFile(kPatternPathFile, box, angle, courseHeight, brickLength)) {
    ShowMessageNumber(PatternFileFailureMessage());
    return false;
  }
  return StampPatternFileFloat(contours, count, box, showSpans, mode, ends, baseHeight, profileCount, profile);
}

// The placement grids of the patterns.
// Sections: turning and boxes; the grid frame and its randomness; hatch
// lines and waves; grid points; the small outlines.
#include "relief/textures/pattern_grids.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "frame/program_random.h"
#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "relief/textures/woven_grid_paths.h"

// --- turning and boxes --------------------------------------------------------------------------------

void RotatePatternRecords(TVectorRecord* records, int32_t n, const TVectorRecord& centre, double angle) {
  // Angle 0 leaves the coordinates exactly as they were, with no rounding from a turn by nothing.
  if (records == nullptr || angle == 0.0) return;
  for (int32_t i = 0; i < n; ++i) {
    TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint &&
        r.type != kRecAltContourStart)
      continue;
    float x = r.x, y = r.y;  // the record is packed: turned through aligned copies
    RotatePointAroundCentre(x, y, centre, angle);
    r.x = x;
    r.y = y;
  }
}

// For example, a box from (0, 0) to (10, 4) with margin 0, given a quarter turn, keeps its centre
// (5, 2) and becomes (3, -3) to (7, 7).
void GrowAndTurnBox(TExtentsPair& box, double angle, double margin) {
  const double x1 = double(box.minCorner.x) - margin, y1 = double(box.minCorner.y) - margin;
  const double x2 = double(box.maxCorner.x) + margin, y2 = double(box.maxCorner.y) + margin;
  box.minCorner.x = float(x1);
  box.minCorner.y = float(y1);
  box.maxCorner.x = float(x2);
  box.maxCorner.y = float(y2);
  // The widened box is already stored here, so the margin also takes effect without a turn.
  if (angle == 0.0) return;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double c = std::cos(angle), s = std::sin(angle);
  const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  double lox = 0, loy = 0, hix = 0, hiy = 0;
  for (int k = 0; k < 4; ++k) {
    const double dx = xs[k] - cx, dy = ys[k] - cy;
    const double x = cx + dx * c - dy * s, y = cy + dx * s + dy * c;
    // The first corner sets all four bounds; the zeros they start with must not take part, or a
    // box away from the origin would be stretched to it.
    lox = k == 0 ? x : std::min(lox, x);
    loy = k == 0 ? y : std::min(loy, y);
    hix = k == 0 ? x : std::max(hix, x);
    hiy = k == 0 ? y : std::max(hiy, y);
  }
  box.minCorner.x = float(lox);
  box.minCorner.y = float(loy);
  box.maxCorner.x = float(hix);
  box.maxCorner.y = float(hiy);
}

// --- the grid frame and its randomness --------------------------------------------------------------

namespace {

constexpr double kPatternGridLargestCoordinate = 1e9;

// A NaN fails this comparison just as an infinity does, so one test refuses both.
bool PatternGridValueFits(double v) { return std::fabs(v) < kPatternGridLargestCoordinate; }

// One build: the box it steps through, the spacings and factors as used,
// the randomness and the records with their limit.
struct TPatternGridBuild {
  // The caller's vector, not owned; StartPatternGrid sets it before the first Add.
  std::vector<TVectorRecord>* out = nullptr;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double sx = 0, sy = 0, fx = 1, fy = 1;
  double offX = 0, offY = 0;
  bool random = false;
  bool overflow = false;

  // Once the limit is hit, overflow stays set and further records are dropped. The building loops
  // test the flag to end early, and FinishPatternGrid turns it into a failure.
  void Add(uint8_t type, double x, double y, float z) {
    if (overflow) return;
    if (int64_t(out->size()) >= kPatternRecordLimit) {
      overflow = true;
      return;
    }
    out->push_back(TVectorRecord{type, float(x), float(y), z});
  }
  // The step variation of a direction (s its spacing, f its factor).
  double VaryStep(double step, double s, double f) const {
    // Without randomness the growth compounds: spacing 10 and factor 1.5 give 15, then 22.5. With
    // randomness the previous step is ignored: a real of 0.25 with spacing 10 and factor 3 gives
    // (-0.25 * -2 + 1) * 10 = 15.
    if (!random) return step * f;
    return ((NextRandomReal() - 0.5) * (1.0 - f) + 1.0) * s;
  }
  double JitterLine(double c, double s, double f) const {
    // With factor 1 the shift is zero, but a random real is still drawn, so the sequence moves on.
    if (!random) return c;
    return c + (NextRandomReal() - 0.5) * ((1.0 - f) * s);
  }
  double JitterPointRow(double y) const {
    // Unlike JitterLine this shifts by about one whole spacing: with fy 1 a random grid lies
    // exactly sy higher than a regular one.
    if (!random) return y;
    return y + ((NextRandomReal() - 0.5) * (1.0 - fy) + 1.0) * sy;
  }
};

// Checks the inputs, frames the box and seeds the generator. False for
// inputs that give no grid.
bool StartPatternGrid(TPatternGridBuild& b, std::vector<TVectorRecord>& records, const TExtentsPair& box,
                      const TPatternGridParams& p) {
  // Emptied before the checks, so a refused input leaves no records of an earlier build behind.
  records.clear();
  b.out = &records;
  const double values[] = {box.minCorner.x, box.minCorner.y, box.maxCorner.x, box.maxCorner.y, p.offsetX,
                           p.offsetY,       p.angle,         p.z,            p.factorX,        p.factorY};
  for (const double v : values)
    if (!PatternGridValueFits(v)) return false;
  // Written as "not above 0" so that a NaN spacing is refused too.
  if (!(p.spacingX > 0) || !(p.spacingY > 0) || !PatternGridValueFits(p.spacingX) ||
      !PatternGridValueFits(p.spacingY))
    return false;
  b.sx = p.spacingX;
  b.sy = p.spacingY;
  // The factors were checked above, so no NaN reaches these comparisons.
  b.fx = std::max(1.0, double(p.factorX));
  b.fy = std::max(1.0, double(p.factorY));
  b.offX = p.offsetX;
  b.offY = p.offsetY;
  TExtentsPair framed = box;
  if (p.angle != 0) GrowAndTurnBox(framed, -double(p.angle), b.sx + b.sy);
  b.x1 = framed.minCorner.x;
  b.y1 = framed.minCorner.y;
  b.x2 = framed.maxCorner.x;
  b.y2 = framed.maxCorner.y;
  if (p.seed > 0) {
    SeedProgramRandom(uint32_t(p.seed));
    b.random = true;
  } else if (p.seed < 0) {
    // Widened to 64 bits first, because the lowest 32-bit seed has no positive counterpart in 32
    // bits. The random flag stays false, so the builders draw nothing from this state.
    SeedProgramRandom(uint32_t(std::llabs(int64_t(p.seed))));
  } else {
    SeedProgramRandomFromClock();
  }
  return true;
}

// The lines (rows or columns) of a regular grid from start down to stop in
// steps of s, at least one.
double RegularPatternLineCount(double start, double stop, double s) { return std::max(0.0, (start - stop) / s) + 1; }

// True when a grid of factors 1 (regular steps, with or without
// randomness) would certainly outgrow the record limit: refused before it
// is built. Other grids are stopped at the limit while they are built.
bool RegularPatternTooLarge(const TPatternGridBuild& b, double records) {
  // With a larger factor the steps may grow and need fewer lines than the regular count, so that
  // count would refuse grids that fit.
  return b.fx == 1 && b.fy == 1 && records > double(kPatternRecordLimit);
}

// Turns the records by the grid angle about the framed box's centre; false
// (no records) when the pattern outgrew its limit.
bool FinishPatternGrid(TPatternGridBuild& b, const TPatternGridParams& p) {
  // A pattern cut off at the limit is dropped whole rather than handed on incomplete.
  if (b.overflow) {
    b.out->clear();
    return false;
  }
  // Turning a rectangle about its centre leaves its bounding box centred there, so this is also
  // the centre of the original area and the turned grid comes to lie over it.
  const TVectorRecord centre{kRecLinePoint, float((b.x1 + b.x2) / 2), float((b.y1 + b.y2) / 2), 0};
  RotatePatternRecords(b.out->data(), int32_t(b.out->size()), centre, p.angle);
  return true;
}

// --- hatch lines and waves -----------------------------------------------------------------------------

// One quadratic Bezier half-wave from a to c over the control point b.
void AddHatchHalfWave(TPatternGridBuild& b, double ax, double ay, double bx, double by, double cx, double cy) {
  const TVectorRecord control[3] = {{kRecLinePoint, float(ax), float(ay), 0},
                                    {kRecLinePoint, float(bx), float(by), 0},
                                    {kRecLinePoint, float(cx), float(cy), 0}};
  TVectorRecord points[kHatchWaveSamples];
  uint16_t n = 0;
  SampleQuadraticBezierPoints(control, points, n, kHatchWaveSamples);
  assert(n <= kHatchWaveSamples);
  for (uint16_t i = 0; i < n; ++i) b.Add(kRecLinePoint, points[i].x, points[i].y, 0);
}

// The wave row at y; ending is the half-wave length the previous wave row
// ended with, and receives this one's.
void AddHatchWaveRow(TPatternGridBuild& b, double y, double& ending) {
  // One shift for the whole row, taken before the loop, so the wave moves as a piece.
  const double yw = b.JitterLine(y, b.sy, b.fy);
  b.Add(kRecContourStart, b.x1, yw, 0);
  const double a = b.sy / 2, limit = b.x2 + ending;
  // The half-wave length starts afresh at sx in each row and carries on from wave to wave. With sx
  // 10, fx 2 and no randomness the half-waves are 10 and 20 long, then 20 and 40.
  double h = b.sx, xs = b.x1;
  do {
    const double xm = xs + h;
    h = b.VaryStep(h, b.sx, b.fx);
    const double xe = xm + h;
    // The control point lies a off the row, but a quadratic curve reaches only half that far: with
    // sy 10 it is 5 away and the crest 2.5.
    AddHatchHalfWave(b, xs, yw, (xs + xm) / 2, yw + a, xm, yw);
    AddHatchHalfWave(b, xm, yw, (xm + xe) / 2, yw - a, xe, yw);
    xs = xe;
  } while (!b.overflow && xs <= limit);
  ending = h;
}

// Columns hand no ending on to each other, so each stops by its own position against y1 alone.
void AddHatchWaveColumn(TPatternGridBuild& b, double x) {
  const double xw = b.JitterLine(x, b.sx, b.fx);
  b.Add(kRecContourStart, xw, b.y2, 0);
  const double a = b.sx / 2;
  double h = b.sy, ys = b.y2;
  do {
    const double ym = ys - h;
    h = b.VaryStep(h, b.sy, b.fy);
    const double ye = ym - h;
    AddHatchHalfWave(b, xw, ys, xw + a, (ys + ym) / 2, xw, ym);
    AddHatchHalfWave(b, xw, ym, xw - a, (ym + ye) / 2, xw, ye);
    ys = ye;
  } while (!b.overflow && ys >= b.y1);
}

// kRaised is a straight line whose two records carry the height p.z and the 3D record types; kNone
// skips that direction's loop.
enum class THatchLineKind : uint8_t { kNone, kStraight, kWave, kRaised };

struct THatchKindRow {
  THatchLineKind rows, columns;
};
// Kinds 1..8.
constexpr THatchKindRow kHatchKindRows[8] = {
    {THatchLineKind::kStraight, THatchLineKind::kNone},     {THatchLineKind::kNone, THatchLineKind::kStraight},
    {THatchLineKind::kStraight, THatchLineKind::kStraight}, {THatchLineKind::kWave, THatchLineKind::kNone},
    {THatchLineKind::kNone, THatchLineKind::kWave},         {THatchLineKind::kWave, THatchLineKind::kWave},
    {THatchLineKind::kRaised, THatchLineKind::kStraight},   {THatchLineKind::kStraight, THatchLineKind::kRaised}};

}  // namespace

bool BuildHatchLines(std::vector<TVectorRecord>& records, const TExtentsPair& box, const TPatternGridParams& p) {
  TPatternGridBuild b;
  if (!StartPatternGrid(b, records, box, p)) return false;
  // An unknown kind is not a failure: it gives true with no records, so callers cannot take true
  // to mean that there are lines.
  if (p.kind < 1 || p.kind > 8) return true;
  const THatchKindRow kind = kHatchKindRows[p.kind - 1];
  {
    // These counts may be fractional, as they only feed the estimate. With y1 0, y2 100, sy 10 and
    // no offset, rows is (95 + 10) / 10 + 1 = 11.5, while the loop builds 11.
    const double rows = RegularPatternLineCount(b.y2 - b.sy / 2 + b.offY, b.y1 - b.sy, b.sy);
    const double columns = RegularPatternLineCount(b.x2 + b.sx, b.sx / 2 + b.x1 + b.offX, b.sx);
    // One start record plus two sampled half-waves for each wave of length 2 * sx: a box 100 wide
    // with sx 10 gives 1 + 20 * 6.5 = 131.
    const double waveRow = 1 + 2 * kHatchWaveSamples * ((b.x2 + b.sx - b.x1) / (2 * b.sx) + 1);
    const double waveColumn = 1 + 2 * kHatchWaveSamples * ((b.y2 - b.y1) / (2 * b.sy) + 1);
    const double estimate =
        (kind.rows == THatchLineKind::kNone ? 0 : rows * (kind.rows == THatchLineKind::kWave ? waveRow : 2)) +
        (kind.columns == THatchLineKind::kNone ? 0
                                               : columns * (kind.columns == THatchLineKind::kWave ? waveColumn : 2));
    if (RegularPatternTooLarge(b, estimate)) {
      records.clear();
      return false;
    }
  }
  if (kind.rows != THatchLineKind::kNone) {
    // waveEnding lives outside the loop because each wave row reads the value its predecessor
    // left.
    double step = b.sy, y = b.y2 - b.sy / 2 + b.offY, waveEnding = b.sx;
    do {
      if (kind.rows == THatchLineKind::kWave) {
        AddHatchWaveRow(b, y, waveEnding);
      } else {
        const double yl = b.JitterLine(y, b.sy, b.fy);
        const bool raised = kind.rows == THatchLineKind::kRaised;
        b.Add(raised ? kRecAltContourStart : kRecContourStart, b.x1, yl, raised ? p.z : 0);
        b.Add(raised ? kRec3DPoint : kRecLinePoint, b.x2 + b.sx, yl, raised ? p.z : 0);
      }
      // y itself never takes the jitter, so random shifts do not add up from row to row.
      y -= step;
      // The step grows after its use: from y 95 with sy 10 and fy 2 the rows lie at 95, 85, 65 and
      // 25. With randomness the rows stay evenly spaced and the factor acts through the jitter
      // alone.
      if (!b.random) step *= b.fy;
    } while (!b.overflow && !(y < b.y1 - b.sy));
  }
  // The columns draw on from the random state the rows left, so swapping the two loops would
  // change what a positive seed gives for kinds with both.
  if (kind.columns != THatchLineKind::kNone) {
    double step = b.sx, x = b.sx / 2 + b.x1 + b.offX;
    do {
      if (kind.columns == THatchLineKind::kWave) {
        AddHatchWaveColumn(b, x);
      } else {
        const double xl = b.JitterLine(x, b.sx, b.fx);
        const bool raised = kind.columns == THatchLineKind::kRaised;
        b.Add(raised ? kRecAltContourStart : kRecContourStart, xl, b.y2, raised ? p.z : 0);
        b.Add(raised ? kRec3DPoint : kRecLinePoint, xl, b.y1, raised ? p.z : 0);
      }
      x += step;
      if (!b.random) step *= b.fx;
    } while (!b.overflow && !(x > b.x2 + b.sx));
  }
  return FinishPatternGrid(b, p);
}

// --- grid points -----------------------------------------------------------------------------------------

bool BuildPointGrid(std::vector<TVectorRecord>& records, const TExtentsPair& box, const TPatternGridParams& p) {
  TPatternGridBuild b;
  if (!StartPatternGrid(b, records, box, p)) return false;
  const bool extra = p.kind == kGridKindExtraRow || p.kind == kGridKindExtraRowToo;
  // The extra row starts one spacing higher, and the same flag moves the first column one spacing
  // left, in the estimate and in the loop alike.
  double rowStep = b.sy, y = b.y2 - b.sy / 2 + b.offY + (extra ? b.sy : 0);
  double ending = b.sx;
  if (RegularPatternTooLarge(b, RegularPatternLineCount(y, b.y1 - b.sy, b.sy) *
                                    RegularPatternLineCount(b.x2 + b.sx, b.sx / 2 + b.x1 + b.offX - (extra ? b.sx : 0),
                                                            b.sx))) {
    records.clear();
    return false;
  }
  do {
    double step = b.sx, x = b.sx / 2 + b.x1 + b.offX - (extra ? b.sx : 0);
    // Fixed for the whole row from the step the previous row ended with; the steps varied inside
    // this row affect only the next row's limit.
    const double limit = b.x2 + ending;
    do {
      // The jitter is drawn for each point, so the points of one row scatter separately. It comes
      // before the step's draw, an order a repeatable seed depends on.
      b.Add(kRecLinePoint, x, b.JitterPointRow(y), 0);
      // The step is varied before its first use, so with sx 10, fx 2 and no randomness the gaps
      // are 20, 40 and 80, whereas the row distances begin with the plain sy.
      step = b.VaryStep(step, b.sx, b.fx);
      x += step;
    } while (!b.overflow && x <= limit);
    ending = step;
    y -= rowStep;
    if (!b.random) rowStep *= b.fy;
  } while (!b.overflow && !(y < b.y1 - b.sy));
  return FinishPatternGrid(b, p);
}

// --- the small outlines ------------------------------------------------------------------------------------

namespace {

// Tips at distance 0.707 alternate with notches at about 0.54, counter-clockwise; the diagonal
// tips (0.5, 0.5) lie as far out as those on the axes. The last point repeats the first and closes
// the outline.
constexpr float kStarOutlineUnit[kStarOutlineRecords][2] = {
    {0.707f, 0},       {0.5f, 0.207f},   {0.5f, 0.5f},     {0.207f, 0.5f},  {0, 0.707f},     {-0.207f, 0.5f},
    {-0.5f, 0.5f},     {-0.5f, 0.207f},  {-0.707f, 0},     {-0.5f, -0.207f}, {-0.5f, -0.5f}, {-0.207f, -0.5f},
    {0, -0.707f},      {0.207f, -0.5f},  {0.5f, -0.5f},    {0.5f, -0.207f}, {0.707f, 0}};

}  // namespace

// The centre is passed as cy before cx. With a 10 the tips lie 7.07 from it.
void BuildStarOutline(std::vector<TVectorRecord>& records, float a, float z, float cy, float cx) {
  records.clear();
  for (int i = 0; i < kStarOutlineRecords; ++i)
    records.push_back(TVectorRecord{i == 0 ? kRecContourStart : kRecLinePoint,
                                    float(double(kStarOutlineUnit[i][0]) * a + cx),
                                    float(double(kStarOutlineUnit[i][1]) * a + cy), z});
}

void BuildTriangleOutline(std::vector<TVectorRecord>& records, double angle, float w, float apex, float z, float cy,
                          float cx) {
  records.clear();
  // The fourth corner repeats the first to close the contour. For w 10 and apex 12 the base runs
  // at y -8 from x 10 to x -10, with the tip at (0, 12).
  const double xs[kTriangleOutlineRecords] = {w, 0, -double(w), w};
  const double ys[kTriangleOutlineRecords] = {-0.8 * w, apex, -0.8 * w, -0.8 * w};
  // The corners are turned while still about the origin and moved afterwards, so (cx, cy) is the
  // pivot at any angle.
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < kTriangleOutlineRecords; ++i)
    records.push_back(TVectorRecord{i == 0 ? kRecContourStart : kRecLinePoint, float(xs[i] * c - ys[i] * s + cx),
                                    float(xs[i] * s + ys[i] * c + cy), z});
}

// The hammer-blow texture.
// Sections: the record; the blow profile and outline; one blow; the field;
// the two relief forms; the dialog; entry and replay.
#include "relief/textures/hammer_texture.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <functional>
#include <memory>

#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_random.h"
#include "frame/progress_bar.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "model/arcs_to_points.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Reading and writing both go through this one list, so its order is the order of the numbers in
// the stored line. Moving, inserting or removing a slot changes how records already stored are
// read. The slots must reach the fields of p itself, since ReadHammerParams relies on them to fill
// p.
std::array<TParamSlot, 13> HammerSlots(THammerParams& p) {
  return {RealSlot(p.level),      RealSlot(p.flatTop),    RealSlot(p.lowerLimit), RealSlot(p.radiusX),
          RealSlot(p.radiusY),    RealSlot(p.variationX), RealSlot(p.variationY), IntegerSlot(p.seed),
          RealSlot(p.spacingX),   RealSlot(p.spacingY),   ByteSlot(p.mode),       ByteSlot(p.profileCode),
          IntegerSlot(p.around)};
}

}  // namespace

void ReadHammerParams(int32_t n, THammerParams& p) {
  // Reset first, so that a value the record does not supply keeps its default rather than what the
  // caller's p held before.
  p = THammerParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindHammer), HammerSlots(p));
}

bool WriteHammerParams(const std::string& vectorFile, const THammerParams& p) {
  // HammerSlots takes a reference it may write through, so the constant parameters are copied for
  // it.
  THammerParams copy = p;
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindHammer), HammerSlots(copy));
}

// --- the blow profile and outline ------------------------------------------------------------------------

void MakeHammerBlowProfile(int code, float flat, float scale, TProfileTable& table) {
  // Each point is (distance from the blow's edge, height), both as fractions from 0 to 1; the
  // scale is applied only when the table is made. Every profile starts at (0, 0).
  std::vector<TPointRecord> points = {{kRecLinePoint, 0, 0}};
  switch (code) {
    // Two points at distance 0 make a vertical wall: the full height is reached right at the edge.
    case 0: points.push_back({kRecLinePoint, 0, 1}); points.push_back({kRecLinePoint, 1, 1}); break;
    // A quarter circle, (1 - cos t, sin t), in steps of 1/6 radian. The last step, t = 8/6, gives
    // about (0.765, 0.972), short of the top, so the point (1, 1) is added to close the curve.
    case 2:
      for (int i = 1; i <= 8; ++i) {
        const double t = i / 6.0;
        points.push_back({kRecLinePoint, float(1 - std::cos(t)), float(std::sin(t))});
      }
      points.push_back({kRecLinePoint, 1, 1});
      break;
    // The parabola 1 - (1 - x)^2, steep at the edge and level at the middle: x = 0.5 gives 0.75.
    // Its tenth point is already (1, 1).
    case 4:
      for (int i = 1; i <= 10; ++i) {
        const double x = i / 10.0;
        points.push_back({kRecLinePoint, float(x), float(1 - (1 - x) * (1 - x))});
      }
      break;
    // An S-shaped curve given by points, level at both ends and at half height at 0.5562.
    case 5: {
      constexpr float kCubic[10][2] = {{0.1508f, 0.028f}, {0.2768f, 0.104f}, {0.3830f, 0.216f}, {0.4744f, 0.352f},
                                       {0.5562f, 0.5f},   {0.6336f, 0.648f}, {0.7115f, 0.784f}, {0.7952f, 0.896f},
                                       {0.8896f, 0.972f}, {1, 1}};
      for (const auto& c : kCubic) points.push_back({kRecLinePoint, c[0], c[1]});
      break;
    }
    // Code 1 and every code not listed above give a straight slope from the edge to the middle.
    default: points.push_back({kRecLinePoint, 1, 1}); break;
  }
  // The flat top lengthens the profile at full height: a flat of 0.5 adds the point (1.5, 1). A
  // zero, negative or non-finite flat adds nothing.
  if (flat > 0 && std::isfinite(flat)) points.push_back({kRecLinePoint, flat + 1, 1});
  ResampleProfileTable(points.data(), int32_t(points.size()), table, scale, scale);
}

// l is the distance from the edge as a fraction of the half chord. The table is read without
// interpolation, at the index cut down to a whole number. HammerChordValues repeats this rule for
// whole chords, so a change here must be made there too.
float HammerProfileValue(const TProfileTable& table, double l) {
  // Written as a negated test so that a NaN also ends here, before it could reach the conversion
  // to int.
  if (!(l < 1)) return table.endHeight;
  if (!(table.step > 0)) return table.endHeight;
  const double at = double(table.length) * std::max(l, 0.0) / table.step;
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  const int k = int(std::clamp(at, 0.0, double(kProfileTableHeights - 1)));
  return table.heights[k];
}

// Gives a closed ellipse that starts and ends at its rightmost point. False means there is no blow
// to stamp; the field then goes on to the next one. The variation can cause this: radius 1,
// variation 2 and a draw that makes u1 0.3 give 1 - 2 + 0.6 = -0.4.
bool BuildHammerBlowOutline(double cx, double cy, double rx, double ry, std::vector<TVectorRecord>& outline) {
  outline.clear();
  if (!(rx > 0) || !(ry > 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry))
    return false;
  // Sampled on the stack and copied as far as written: a field builds
  // thousands of outlines, and a vector grown to the full size would clear
  // every record first.
  TVectorRecord sampled[kHammerOutlineRecords];
  const float x0 = float(cx + rx), y0 = float(cy);
  sampled[0] = {kRecContourStart, x0, y0, 0};
  int32_t n = 0;
  // Record 0 is the start record, so the arc's points go in from record 1 and n counts them alone.
  SampleEllipticArc(sampled + 1, n, x0, y0, 0, float(rx), float(ry), 0, float(2 * M_PI));
  assert(n >= 0 && n < kHammerOutlineRecords);
  // The assert is gone in a build with NDEBUG; the clamp still keeps the copy below within the
  // array.
  n = std::clamp<int32_t>(n, 0, kHammerOutlineRecords - 1);
  outline.assign(sampled, sampled + n + 1);
  return n > 0;
}

// --- one blow --------------------------------------------------------------------------------------------

namespace {

// The cells a blow may reach: rows r0..r1 and columns c0..c1 of the relief,
// with a row value per cell (the row pass's).
struct THammerBlowCells {
  // Both ends are inclusive, so the initial 0 .. -1 is an empty range. StampOneHammerBlow sets the
  // range anew for each blow.
  int r0 = 0, r1 = -1, c0 = 0, c1 = -1;
  std::vector<float> rowValues;
  float& At(int row, int column) {
    assert(row >= r0 && row <= r1 && column >= c0 && column <= c1);
    // Stored row by row, c1 - c0 + 1 values to a row. With r0 = 3 and columns 10 .. 14, row 4 and
    // column 12 give 1 x 5 + 2 = 7.
    return rowValues[size_t(row - r0) * size_t(c1 - c0 + 1) + size_t(column - c0)];
  }
};

// What both relief forms share: the grid, the scan margin's range, the
// writer of a cell (a functor: it runs for every cell) and the Esc check.
template <typename TWrite>
struct THammerForm {
  // Not owned: it points into the grid of the caller, which must outlive the form.
  const TReliefHeader* h = nullptr;
  bool floatForm = false;
  TWrite write;
  std::function<bool()> escape;  // true: confirmed, the error set
};

// The result can lie outside the relief, so callers clamp or test it before they use it as an
// index.
int HammerCellIndex(double v, double origin, double step) { return RoundCellIndex((v - origin) / step); }

// The pairs of a crossing list, from the largest value down: (low, high).
template <typename TPair>
void ForHammerPairs(TCrossingEntry* entries, int32_t n, TPair pair) {
  // Values 2, 5, 9 and 12 come out as (9, 12), then (2, 5). Each entry taken is marked as used, so
  // a list serves for one call only. A value left over without a partner is dropped.
  for (;;) {
    // n stands for "none found": the index stays there when no entry is available any more.
    int32_t a = n, b = n;
    FindLargestCrossing(entries, n, a);
    if (a >= n) return;
    // Must come before the second search, which would otherwise find the same entry again and give
    // a chord of no length.
    entries[a].available = 0;
    FindLargestCrossing(entries, n, b);
    if (b >= n) return;
    entries[b].available = 0;
    pair(double(entries[b].value), double(entries[a].value));
  }
}

// A blow's crossing buffer, its outline's segments by row and by column,
// and the quotients and profile values along one chord.
struct THammerBlowScratch {
  // One scratch serves the whole field, so its buffers are allocated once and not again for each
  // blow.
  std::vector<TCrossingEntry> entries = std::vector<TCrossingEntry>(kCrossingEntries);
  TScanLineSegments rows, columns;
  std::vector<double> fractions, places;
  std::vector<float> values;
};

// The profile values of cells first .. last of a chord from a to b (half
// length g), the cell k at origin + k x step: HammerProfileValue of l, the
// distance from the nearer end over g. Two loops: the quotients of all the
// cells first, so that the divisions of neighbouring cells overlap, then
// the table look-ups. Gives the values from values[0].
const float* HammerChordValues(const TProfileTable& table, double origin, double step, int first, int last,
                               double a, double b, double g, THammerBlowScratch& scratch) {
  // The three vectors grow together and never shrink, so the size of values speaks for all of
  // them. The pointer returned holds only until the next call with the same scratch.
  const size_t n = size_t(std::max(last - first + 1, 0));
  if (scratch.values.size() < n) {
    scratch.fractions.resize(n);
    scratch.places.resize(n);
    scratch.values.resize(n);
  }
  double* fractions = scratch.fractions.data();
  double* places = scratch.places.data();
  const double length = table.length, tableStep = table.step;
  for (size_t j = 0; j < n; ++j) {
    const double c = origin + double(first + int(j)) * step;
    const double da = std::fabs(c - a);
    // More than g away from a means past the middle, so the distance is taken from b. For a = 2, b
    // = 10 and g = 4, the cells at 3 and at 9 both give 1 / 4 = 0.25. The caller must have checked
    // that g is above 0.
    const double l = (da > g ? std::fabs(c - b) : da) / g;
    fractions[j] = l;
    // With a table step of 0 this is no usable number, but the second loop then takes the end
    // height and does not read it.
    places[j] = length * std::max(l, 0.0) / tableStep;
  }
  float* values = scratch.values.data();
  const bool steps = tableStep > 0;
  for (size_t j = 0; j < n; ++j)
    values[j] = fractions[j] < 1 && steps
                    ? table.heights[int(std::clamp(places[j], 0.0, double(kProfileTableHeights - 1)))]
                    : table.endHeight;
  return values;
}

// False when Esc ended the blow.
template <typename TWrite>
bool StampOneHammerBlow(const THammerForm<TWrite>& f, const std::vector<TVectorRecord>& outline,
                        const TProfileTable& table, float base, THammerBlowCells& cells, THammerBlowScratch& scratch) {
  // A blow takes two passes. The row pass keeps a profile value for each cell from the horizontal
  // chord through it; the column pass finds the value along the vertical chord, combines the two
  // and writes. Only the column pass touches the relief.
  const TReliefHeader& h = *f.h;
  // The box starts from the first outline point, so the outline must not be empty.
  TExtentsPair box{{kRecMinCorner, outline[0].x, outline[0].y}, {kRecMaxCorner, outline[0].x, outline[0].y}};
  for (const TVectorRecord& r : outline) {
    box.minCorner.x = std::min(float(box.minCorner.x), float(r.x));
    box.minCorner.y = std::min(float(box.minCorner.y), float(r.y));
    box.maxCorner.x = std::max(float(box.maxCorner.x), float(r.x));
    box.maxCorner.y = std::max(float(box.maxCorner.y), float(r.y));
  }
  const int lastRow = h.rows - 1, lastColumn = h.cellsPerRow - 1;
  const double ox = h.originX, oy = h.originY, sx = h.stepX, sy = h.stepY;
  // A blow beside the relief writes nothing.
  if (box.maxCorner.x < ox - sx || box.minCorner.x > ox + (lastColumn + 1) * sx || box.maxCorner.y < oy - sy ||
      box.minCorner.y > oy + (lastRow + 1) * sy)
    return true;
  // Both ends are clamped into the relief, so a blow that hangs over the border keeps just its
  // cells inside it, at least one row and one column.
  cells.r0 = std::clamp(HammerCellIndex(box.minCorner.y, oy, sy), 0, lastRow);
  cells.r1 = std::clamp(HammerCellIndex(box.maxCorner.y, oy, sy), 0, lastRow);
  cells.c0 = std::clamp(HammerCellIndex(box.minCorner.x, ox, sx), 0, lastColumn);
  cells.c1 = std::clamp(HammerCellIndex(box.maxCorner.x, ox, sx), 0, lastColumn);
  // Clears what the blow before left. A 0 that stays means that no row chord gave the cell any
  // height.
  cells.rowValues.assign(size_t(cells.r1 - cells.r0 + 1) * size_t(cells.c1 - cells.c0 + 1), 0.0f);
  TCrossingEntry* entries = scratch.entries.data();
  // The row pass.
  float start = 0, end = 0;
  GetCellsScanRange(start, end, h, box, f.floatForm);
  const int64_t lines = CountScanLines(h, start, end);
  const int32_t count = int32_t(outline.size());
  // The segments are sorted for the lines start - i x sy. The loop below must use the same start,
  // step and count, or the index i would name another line.
  scratch.rows.Build<true>(outline.data(), count, double(start), sy, lines);
  for (int64_t i = 0; i < lines; ++i) {
    const double y = double(start) - double(i) * sy;
    int32_t n = 0;
    scratch.rows.Intersect<true>(outline.data(), count, i, float(y), float(sy * kScanShiftPerRow), entries, n);
    const int row = HammerCellIndex(y, oy, sy);
    // The scan range can extend past the cells kept; writing such a row would run outside
    // rowValues.
    if (row < cells.r0 || row > cells.r1) continue;
    ForHammerPairs(entries, n, [&](double xa, double xb) {
      const double g = (xb - xa) / 2;
      // A chord of no length has no middle, and HammerChordValues divides by g.
      if (!(g > 0)) return;
      const int ca = std::max(HammerCellIndex(xa, ox, sx), cells.c0);
      const int cb = std::min(HammerCellIndex(xb, ox, sx), cells.c1);
      float* values = cells.rowValues.data() + size_t(row - cells.r0) * size_t(cells.c1 - cells.c0 + 1);
      // The chord values begin at cell ca, while the row's storage begins at column c0; hence the
      // two different offsets in the loop.
      const float* chord = HammerChordValues(table, ox, sx, ca, cb, xa, xb, g, scratch);
      for (int c = ca; c <= cb; ++c) {
        float& cell = values[c - cells.c0];
        // The larger value stays when several scan lines or chords fall on the same cell.
        cell = std::max(cell, chord[c - ca]);
      }
    });
  }
  // Up to here the blow has written nothing to the relief, so stopping now leaves no half-made
  // blow.
  if (f.escape()) return false;
  // The column pass, from the column nearest the right edge leftwards.
  const double right = SnapXToReliefColumn(h, box.maxCorner.x);
  // The small margin keeps a column that lies right on the box's left edge from being lost to
  // rounding.
  const double left = double(box.minCorner.x) - 0.0001;
  // The loop's own tests end it: left of the box, or left of the relief
  // (right lies on a column of the relief); this bound holds both.
  const double span = std::clamp(std::floor((right - left) / sx), -1.0, double(h.cellsPerRow));
  const int64_t columnLines = int64_t(span) + 2;
  scratch.columns.Build<false>(outline.data(), count, right, sx, columnLines);
  for (int64_t k = 0; k < columnLines; ++k) {
    const double x = right - double(k) * sx;
    if (!(x >= left)) break;
    const int column = HammerCellIndex(x, ox, sx);
    // Columns run leftwards, so once one is left of c0 all later ones are too and the loop can
    // end. One right of c1 is only skipped, as the next may lie inside.
    if (column < cells.c0) break;
    if (column > cells.c1) continue;
    int32_t n = 0;
    scratch.columns.Intersect<false>(outline.data(), count, k, float(x), float(sx * kScanShiftPerRow), entries, n);
    ForHammerPairs(entries, n, [&](double ya, double yb) {
      const double g = (yb - ya) / 2;
      if (!(g > 0)) return;
      const int ra = std::max(HammerCellIndex(ya, oy, sy), cells.r0);
      const int rb = std::min(HammerCellIndex(yb, oy, sy), cells.r1);
      const float* chord = HammerChordValues(table, oy, sy, ra, rb, ya, yb, g, scratch);
      for (int r = ra; r <= rb; ++r) {
        const float rowValue = cells.At(r, column);
        if (rowValue < 0) continue;
        const double columnValue = chord[r - ra];
        // The geometric mean of both values: 4 and 1 give 2, and two equal values give that value.
        // Where either is 0 the cell gets just base, so the blow falls to base at its edge in both
        // directions. The max keeps a negative product away from the square root.
        f.write(r, column, std::sqrt(std::max(double(rowValue) * columnValue, 0.0)) + base);
      }
    });
  }
  return !f.escape();
}

// --- the field -------------------------------------------------------------------------------------------

// Blows beyond the relief are drawn (the sequence stays that of the whole
// span) unless more than this many lie beyond it: then a hostile span is
// cut to the blows that can reach the relief.
constexpr int64_t kHammerInvisibleBlowsDrawn = int64_t(1) << 20;
// Just below 2^53, about 9.007e15, up to which a double holds every whole number.
constexpr double kHammerCountMost = 9e15;

// The scan and clip sets of a texture.
struct THammerRegion {
  // scan is the area whose rows carry the blows; clip is the area emptied afterwards, where blows
  // reach over the border. One is the contours alone, the other the contours with a frame around
  // them.
  std::vector<TVectorRecord> scan;
  int32_t scanCount = 0;
  TExtentsPair scanBox{};
  std::vector<TVectorRecord> clip;
  int32_t clipCount = 0;
  TExtentsPair clipBox{};
};

// False when the frame could not be appended (too many records).
bool BuildHammerRegion(const THammerParams& p, const std::vector<TVectorRecord>& records, int32_t count,
                       const TExtentsPair& box, const TReliefHeader& h, bool floatForm, THammerRegion& r) {
  std::vector<TVectorRecord> framed(records.begin(), records.begin() + std::min<size_t>(size_t(count), records.size()));
  TExtentsPair framedBox = box;
  int32_t framedCount = count;
  if (floatForm) {
    const TExtentsPair relief{{kRecMinCorner, h.originX, h.originY},
                              {kRecMaxCorner, float(h.originX + double(h.cellsPerRow - 1) * h.stepX),
                               float(h.originY + double(h.rows - 1) * h.stepY)}};
    AppendReliefRectangleRecords(framed, count, framedCount, h, framedBox, relief);
  } else {
    AppendFrameRectangleRecords(framed, framedBox, h, count, framedCount);
  }
  // The count tells whether the frame went in: exactly its own records must have been added.
  if (framedCount != count + kOutlineRecords) return false;
  // The frame is appended behind the contours, so the first count records are still the contours
  // alone.
  std::vector<TVectorRecord> plain(framed.begin(), framed.begin() + count);
  // With the frame, the crossing pairs span from the frame to the contours, so the blows lie
  // around the contours and the contours' inside is cut. Otherwise it is the other way round.
  if (p.around == 1) {
    r.scan = std::move(framed);
    r.scanCount = framedCount;
    r.scanBox = framedBox;
    r.clip = std::move(plain);
    r.clipCount = count;
    r.clipBox = box;
  } else {
    r.scan = std::move(plain);
    r.scanCount = count;
    r.scanBox = box;
    r.clip = std::move(framed);
    r.clipCount = framedCount;
    r.clipBox = framedBox;
  }
  return true;
}

// A height in Z units as a 16-bit cell: rounded half to even, held within
// -32766 .. 32767; a value that is no finite number gives 32767.
int16_t HammerCell16(double units) {
  const double v = FastNearbyInt(units);
  // A NaN must be caught before the cast, since clamp passes it on and its conversion to an
  // integer is undefined.
  return std::isfinite(v) ? int16_t(std::clamp(v, -32766.0, 32767.0)) : int16_t(32767);
}

// How a field ended.
enum class THammerField : uint8_t { kLaid, kTooManyCrossings, kTooManyBlows };

// The blows of the field. A first pass counts them (the draws untouched):
// more than kHammerBlowLimit lays none.
template <typename TWrite>
THammerField LayHammerField(const THammerParams& p, const THammerForm<TWrite>& f, const THammerRegion& region) {
  const TReliefHeader& h = *f.h;
  auto table = std::make_unique<TProfileTable>();
  MakeHammerBlowProfile(p.profileCode, p.flatTop, p.level, *table);
  // Spacings of 0 can be entered in the dialog; the least spacing keeps the divisions below and
  // the number of blows finite.
  const double dx = std::max(double(p.spacingX), double(kHammerLeastSpacing));
  const double dy = std::max(double(p.spacingY), double(kHammerLeastSpacing));
  const double varX = p.variationX, varY = p.variationY;
  // The right edge of a blow is x + u1 + rx = x + radiusX - varX + 3 u1, which is x + radiusX + 2
  // varX when u1 equals varX; hence twice the variation. The radius in Y and one spacing come on
  // top as extra room.
  const double reach = std::fabs(double(p.radiusX)) + std::fabs(varX) * 2 + std::fabs(double(p.radiusY)) + dx;
  const double right = h.originX + double(h.cellsPerRow) * h.stepX;
  const double reachLeft = h.originX - reach, reachRight = right + reach;
  float start = 0, end = 0;
  GetCellsScanRange(start, end, h, region.scanBox, f.floatForm);
  // The first row lies half a spacing above the scan's start. With start 10, end 0 and spacing 2
  // the rows are 11, 9, 7, 5, 3 and 1: floor(11 / 2) + 1 = 6.
  const double first = double(start) + dy / 2;
  const int64_t rows =
      first >= end ? int64_t(std::min(std::floor((first - end) / dy), kHammerCountMost)) + 1 : 0;
  std::vector<TCrossingEntry> lineEntries(kCrossingEntries);
  THammerBlowScratch scratch;
  std::vector<TVectorRecord> outline;
  THammerBlowCells cells;
  // Remembered so that the passes can tell a crossing error of their own from one that was set
  // before.
  const int32_t errorBefore = QuietFileError;
  float progressStart = 0, factor = 1;
  // One pass over the rows: lay false counts the blows only. Each span's
  // blows run from index i0 to i1 (the leading and trailing blows that
  // cannot reach the relief cut off only past kHammerInvisibleBlowsDrawn).
  int64_t counted = 0;
  // Both passes intersect the same rows, so too many crossings show up in the counting pass,
  // before any blow is written or any random number drawn.
  const auto pass = [&](bool lay) {
    for (int64_t k = 0; k < rows; ++k) {
      const double y = first - double(k) * dy;
      int32_t n = 0;
      IntersectRowLineWithContour(region.scan.data(), region.scanCount, lineEntries.data(), float(y),
                                  float(h.stepY * kScanShiftPerRow), n);
      if (QuietFileError == kTooManyCrossingsError && errorBefore != kTooManyCrossingsError) {
        // The error is taken back and returned as a result instead; each relief form reports it in
        // its own way.
        QuietFileError = errorBefore;
        return THammerField::kTooManyCrossings;
      }
      bool stopped = false;
      ForHammerPairs(lineEntries.data(), n, [&](double x1, double x2) {
        if (stopped || !std::isfinite(x1) || !std::isfinite(x2)) return;
        // Blow counts as whole numbers, held within what a double counts exactly.
        const auto whole = [](double v) { return int64_t(std::clamp(v, 0.0, kHammerCountMost)); };
        // A span of 2.5 with spacing 1 gets 3 blows, at 0, 1 and 2 from its left end. However
        // narrow, a span gets at least one.
        const int64_t blows = std::max<int64_t>(1, whole(std::ceil((x2 - x1) / dx)));
        int64_t i0 = 0, i1 = blows;
        // The quotient is cut down, so the first blow kept starts at or just left of reachLeft.
        // The blows left out make no draws, so the random sequence differs from that of the whole
        // span.
        if (x1 < reachLeft && (reachLeft - x1) / dx > double(kHammerInvisibleBlowsDrawn))
          i0 = std::min(whole((reachLeft - x1) / dx), blows);
        // i1 is exclusive, hence the + 1: from x1 = 0 with spacing 3 and reachRight = 10, 10 / 3
        // gives 3 and i1 = 4, for blows at 0, 3, 6 and 9.
        if (x2 > reachRight && (x2 - reachRight) / dx > double(kHammerInvisibleBlowsDrawn))
          i1 = std::max(i0, std::min(blows, whole((reachRight - x1) / dx) + 1));
        if (!lay) {
          counted += i1 - i0;
          // Stops as soon as the limit is passed, which also keeps the sum of very large spans
          // from overflowing.
          if (counted > kHammerBlowLimit) stopped = true;
          return;
        }
        for (int64_t i = i0; i < i1; ++i) {
          const double x = x1 + double(i) * dx;
          // Rounding can put the last blow on the span's right end; it is then left out. The first
          // is kept whatever the width.
          if (i > 0 && !(x < x2)) break;
          // Both draws come before the tests that skip a blow, so a blow beside the relief uses up
          // as many random numbers as a visible one and those after it keep their shape. Changing
          // the number or order of the draws changes every field stored with a seed.
          const double u1 = NextRandomReal() * varX;
          const double u2 = NextRandomReal() * varY;
          // One draw both moves the centre and sets the radius in X. With radius 5 and variation
          // 1, u1 = 0 gives 4, 0.5 gives 5 and 1 gives 6. u2 changes the radius in Y alone; the
          // centre stays on its row.
          const double rx = p.radiusX - varX + 2 * u1, ry = p.radiusY - varY + 2 * u2;
          // A cheap test in X before the outline is built; blows beside the relief in Y are
          // dropped by StampOneHammerBlow.
          if (x + u1 + rx < h.originX - h.stepX || x + u1 - rx > right + h.stepX) continue;
          if (!BuildHammerBlowOutline(x + u1, y, rx, ry, outline)) continue;
          if (!StampOneHammerBlow(f, outline, *table, p.lowerLimit, cells, scratch)) {
            stopped = true;
            return;
          }
        }
      });
      if (!lay) {
        if (stopped) return THammerField::kTooManyBlows;
        continue;
      }
      StepGeneratorProgress(factor, progressStart, float(y));
      if (stopped || f.escape()) break;
    }
    return THammerField::kLaid;
  };
  // Counting comes before seeding and laying, so a field that is refused leaves both the relief
  // cells and the random sequence as they were.
  const THammerField counting = pass(false);
  if (counting != THammerField::kLaid) return counting;
  // A seed above 0 gives the same blows on each run. With 0 the clock decides, so replaying the
  // operation can lay different ones.
  if (p.seed > 0) SeedProgramRandom(uint32_t(p.seed));
  else SeedProgramRandomFromClock();
  BeginGeneratorProgress(progressStart, factor, start, end);
  return pass(true);
}

}  // namespace

// --- the two relief forms ----------------------------------------------------------------------------------

void LayHammerBlows(const THammerParams& p, const std::vector<TVectorRecord>& records, int32_t count,
                    const TExtentsPair& box, bool draw) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  THammerRegion region;
  if (!BuildHammerRegion(p, records, count, box, h, false, region)) {
    // The buffer is open by now, so this path too goes on to CloseReliefWorkBuffer instead of
    // returning.
    ErrorCode = kRecordLimitError;
  } else {
    const auto write = [&](int row, int column, double height) {
      assert(size_t(row) < g.rows16.size() && size_t(column) < g.rows16[size_t(row)].size());
      int16_t& cell = g.rows16[size_t(row)][size_t(column)];
      const int16_t value = HammerCell16(height / double(h.zUnit));
      // Overlapping blows keep the higher cell, so the order in which they are laid does not
      // affect the result.
      if (value > cell) cell = value;
      if (draw)
        DrawGrayPixel(WorldXToScreenColumn(float(h.originX + column * double(h.stepX))),
                      WorldYToScreenRow(float(h.originY + row * double(h.stepY))), 7);
    };
    THammerForm<decltype(write)> f{&h, false, write, [] {
                                     // Once Esc is confirmed the user is not asked again.
                                     if (ErrorCode == 1) return true;
                                     return CheckEscapeAbort() != 0;
                                   }};
    const THammerField laid = LayHammerField(p, f, region);
    EndGeneratorScan(laid != THammerField::kTooManyCrossings);
    if (laid == THammerField::kTooManyBlows) {
      ShowMessageNumber(kMsgHammerTooManyBlows);
      // Any error code, this one and the 1 of Esc included, also skips the cutting step below.
      ErrorCode = kMsgHammerTooManyBlows;
    }
    // The blows cut at the region's border.
    if (ErrorCode == 0)
      RasterizeContourIntoWorkRows(g, rowIndex, region.clip, region.clipCount, region.clipBox, kNoHeightCell, true,
                                   draw);
  }
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(p.mode));
}

void LayHammerBlowsFloat(const THammerParams& p, const std::vector<TVectorRecord>& records, int32_t count,
                         const TExtentsPair& box, bool draw) {
  // Cleared first, so that the tests below see only what this computation sets.
  QuietFileError = 0;
  TReliefGrid g;
  if (CreateBlankReliefFromWork(g)) {
    const TReliefHeader& h = g.header;
    THammerRegion region;
    if (BuildHammerRegion(p, records, count, box, h, true, region)) {
      const auto write = [&](int row, int column, double height) {
        assert(size_t(row) < g.rowsFloat.size() && size_t(column) < g.rowsFloat[size_t(row)].size());
        float& cell = g.rowsFloat[size_t(row)][size_t(column)];
        // Both sides are compared as floats; a double slightly above the stored value would
        // otherwise count as higher after rounding to the same float.
        if (float(height) > cell) cell = float(height);
        if (draw)
          PlotReliefPixel(WorldXToScreenColumn(float(h.originX + column * double(h.stepX))),
                          WorldYToScreenRow(float(h.originY + row * double(h.stepY))));
      };
      THammerForm<decltype(write)> f{&h, true, write, [] {
                                       if (QuietFileError == 1) return true;
                                       if (!PollEscapeAbort()) return false;
                                       // PollEscapeAbort only reports here; the error that marks
                                       // the stop has to be set by hand.
                                       QuietFileError = 1;
                                       return true;
                                     }};
      const THammerField laid = LayHammerField(p, f, region);
      // LayHammerField has put the old error value back, so the message and the code are set here.
      if (laid == THammerField::kTooManyCrossings) {
        ShowMessageNumber(kTooManyCrossingsMessage);
        QuietFileError = kTooManyCrossingsError;
      } else if (laid == THammerField::kTooManyBlows) {
        ShowMessageNumber(kMsgHammerTooManyBlows);
        QuietFileError = kMsgHammerTooManyBlows;
      }
      ClearProgressBox();
    }
    CommitFloatReliefToWork(g, 1, TReliefCombineMode(p.mode));
  }
  // Reached on every path, also when the blank relief could not be created.
  ErrorCode = int16_t(GetProgramStateWord());
}

void ComputeHammerRelief(const THammerParams& p, bool draw) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  // A contour needs at least a start and one more point.
  if (count < 2) return;
  if (FloatReliefMode) LayHammerBlowsFloat(p, records, count, box, draw);
  else LayHammerBlows(p, records, count, box, draw);
}

// --- the dialog --------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgHammerRadiusX = 3402, kMsgHammerRadiusY = 3403, kMsgHammerVariationX = 3404,
                  kMsgHammerVariationY = 3405, kMsgHammerSeed = 3406, kMsgHammerSpacingX = 3407,
                  kMsgHammerSpacingY = 3408, kMsgHammerLevel = 3409, kMsgHammerLower = 1969, kMsgHammerAround = 2752;
// The captions of the value popups.
constexpr int16_t kMsgHammerAskRadiusX = 1982, kMsgHammerAskRadiusY = 1983, kMsgHammerAskSpacingX = 577,
                  kMsgHammerAskSpacingY = 578;
constexpr int16_t kMsgHammerRadiusProfile = 3105, kMsgHammerParabolic = 2571, kMsgHammerCubic = 2572;
constexpr float kHammerValueMost = 100, kHammerValueStep = 0.1f;
constexpr int32_t kHammerSeedMost = 100;

std::string HammerText(int16_t message) { return GetMessageText(message, -39); }

std::string HammerValueRow(int16_t message, float value) {
  return HammerText(message) + ":" + FormatThreeDecimals(value);
}

// The pairs match NextHammerProfileCode: 0 and 2 share a row, as do 1 and 4. An unknown code
// empties the row.
void SetHammerProfileRow(const THammerParams& p, TPopupList& list) {
  switch (p.profileCode) {
    case 0:
    case 2: SetGeneratorRow(list, kHammerProfileRow, HammerText(kMsgHammerRadiusProfile), "_RELLRADIUS"); break;
    case 1:
    case 4: SetGeneratorRow(list, kHammerProfileRow, HammerText(kMsgHammerParabolic), "RelLParab"); break;
    case 5: SetGeneratorRow(list, kHammerProfileRow, HammerText(kMsgHammerCubic), "RelLCUBIC"); break;
    default: SetGeneratorRow(list, kHammerProfileRow, "", ""); break;
  }
}

void HammerInitialValues(TGeneratorRun& run, THammerParams& p, bool stored) {
  p = THammerParams{};
  if (stored) ReadHammerParams(run.objectNumber, p);
  // The frame keeps the mode in run while the dialog is open; computing and recording both go
  // through ParamsOfRun to bring it together with p.
  run.mode = p.mode;
}

void HammerRows(const TGeneratorRun&, const THammerParams& p, TPopupList& list) {
  SetGeneratorRow(list, kHammerRadiusXRow, HammerValueRow(kMsgHammerRadiusX, p.radiusX), "_ELLIPSENRX");
  SetGeneratorRow(list, kHammerRadiusYRow, HammerValueRow(kMsgHammerRadiusY, p.radiusY), "_ELLIPSENRY");
  SetGeneratorRow(list, kHammerVariationXRow, HammerValueRow(kMsgHammerVariationX, p.variationX), "_ELLIPSENVARX");
  SetGeneratorRow(list, kHammerVariationYRow, HammerValueRow(kMsgHammerVariationY, p.variationY), "_ELLIPSENVARY");
  SetGeneratorRow(list, kHammerSeedRow, HammerText(kMsgHammerSeed) + ":" + std::to_string(p.seed), "_RANDOMNR");
  SetHammerProfileRow(p, list);
  SetGeneratorRow(list, kHammerSpacingXRow, HammerValueRow(kMsgHammerSpacingX, p.spacingX), "_FORMABSTX");
  SetGeneratorRow(list, kHammerSpacingYRow, HammerValueRow(kMsgHammerSpacingY, p.spacingY), "_FORMABSTY");
  SetGeneratorRow(list, kHammerLevelRow, HammerValueRow(kMsgHammerLevel, p.level), "RelLLevel");
  SetGeneratorRow(list, kHammerLowerRow, HammerValueRow(kMsgHammerLower, p.lowerLimit), "GrenzeUnten");
  std::string around;
  GetBooleanChoiceLabel(p.around, around);
  SetGeneratorRow(list, kHammerAroundRow, HammerText(kMsgHammerAround) + ":" + around, "_UmKontur");
}

void AskHammerValue(int row, int16_t caption, float& value) {
  uint8_t exit = 0;
  // The exit code is not looked at, so whatever stands in value afterwards is used.
  AskSpinValue(HammerText(caption), GeneratorRowTextRow(HammerKind, row), value, 0, kHammerValueMost,
               kHammerValueStep, exit);
  // Needed before the clamp, which would let a NaN through.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, 0.0f, kHammerValueMost);
}

void HammerRow(TGeneratorRun&, THammerParams& p, int row) {
  switch (row) {
    case kHammerRadiusXRow: AskHammerValue(row, kMsgHammerAskRadiusX, p.radiusX); break;
    case kHammerRadiusYRow: AskHammerValue(row, kMsgHammerAskRadiusY, p.radiusY); break;
    case kHammerVariationXRow: AskHammerValue(row, kMsgHammerVariationX, p.variationX); break;
    case kHammerVariationYRow: AskHammerValue(row, kMsgHammerVariationY, p.variationY); break;
    case kHammerSeedRow: {
      int32_t seed = p.seed;
      uint8_t exit = 0;
      AskSpinInteger(HammerText(kMsgHammerSeed), GeneratorRowTextRow(HammerKind, row), seed, 0, kHammerSeedMost, 1,
                     exit);
      // Held within 0 .. 100 before it is narrowed to 16 bits.
      p.seed = int16_t(std::clamp<int32_t>(seed, 0, kHammerSeedMost));
      break;
    }
    case kHammerProfileRow: p.profileCode = NextHammerProfileCode(p.profileCode); break;
    case kHammerSpacingXRow: AskHammerValue(row, kMsgHammerAskSpacingX, p.spacingX); break;
    case kHammerSpacingYRow: AskHammerValue(row, kMsgHammerAskSpacingY, p.spacingY); break;
    case kHammerLevelRow: AskHammerValue(row, kMsgHammerLevel, p.level); break;
    case kHammerLowerRow:
      // Does not pass through AskHammerValue, so this value is not held within 0 .. 100 here.
      InputValueOrPickHeight(HammerText(kMsgHammerLower), p.lowerLimit, GeneratorRowTextRow(HammerKind, row), 0);
      break;
    case kHammerAroundRow: p.around = p.around == 0 ? 1 : 0; break;
    default: break;
  }
}

void HammerCompute(TGeneratorRun& run, THammerParams& p) { ComputeHammerRelief(ParamsOfRun(run, p), true); }

bool HammerRecord(TGeneratorRun& run, THammerParams& p) {
  return WriteHammerParams(kVectorStoreName, ParamsOfRun(run, p));
}

}  // namespace

// The ring is 1, 5, 2 and back to 1. Codes 0 and 4 lead into it but are never reached from it, so
// they come only from the defaults or a stored record. An unknown code stays as it is.
uint8_t NextHammerProfileCode(uint8_t code) {
  switch (code) {
    case 0:
    case 2: return 1;
    case 1:
    case 4: return 5;
    case 5: return 2;
    default: return code;
  }
}

const TGeneratorKind HammerKind = {kMsgHammerTitle, "_RELHAMMER", kHammerModeRows, 0, kClassClosed, false,
                                   kGeneratorPopupTop};
// The OK step is the shared AcceptGeneratorOk, so no check of the hammer's own values happens
// there; the computation has to cope with zero radii and spacings itself.
const TGeneratorSteps<THammerParams> HammerSteps = {HammerInitialValues, HammerRows,    HammerRow,
                                                    AcceptGeneratorOk,   HammerCompute, HammerRecord};

// --- entry and replay ----------------------------------------------------------------------------------------

void GenerateHammerRelief(uint8_t flag) { RunReliefGenerator(HammerKind, HammerSteps, flag); }

void ReplayHammerOperation(int32_t n) {
  THammerParams p;
  // Works from the stored record alone and computes without drawing, unlike the dialog's
  // HammerCompute.
  ReadHammerParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] { ComputeHammerRelief(p, false); });
}

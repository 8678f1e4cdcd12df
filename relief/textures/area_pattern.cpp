// The pattern in an area.
// Sections: the record; the profile; hatch lines; shapes at grid points;
// relief pictures on the grid; the computation; the chooser; the dialog;
// entry and replay.
#include "relief/textures/area_pattern.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <memory>

#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_random.h"
#include "frame/quiet_files.h"
#include "frame/window_state.h"
#include "model/geometry_2d.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_insertion.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_tables.h"
#include "relief/operations/relief_placement.h"
#include "relief/textures/pattern_dialog_parts.h"
#include "relief/textures/pattern_grids.h"
#include "relief/textures/symbol_shapes.h"
#include "relief/textures/woven_grid_paths.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Binds every field by reference, so the same list serves the reader and the writer. The order
// here is the order of values in the stored line: a slot moved or inserted in the middle would
// shift every later value of lines already stored.
std::array<TParamSlot, 17> AreaPatternSlots(TAreaPatternParams& p) {
  return WithThreeDecimals(std::array<TParamSlot, 17>{
      IntegerSlot(p.kind), RealSlot(p.spacingX), RealSlot(p.spacingY), RealSlot(p.factorX),
      RealSlot(p.factorY), IntegerSlot(p.seed), RealSlot(p.angle), RealSlot(p.sizeX), RealSlot(p.sizeY),
      RealSlot(p.sizeZ), TextSlot(p.fileName), RealSlot(p.lowerLimit), ModeSlot(p.mode),
      IntegerSlot(p.aroundContour), RealSlot(p.offsetX), RealSlot(p.offsetY), IntegerSlot(p.turnPictures)});
}

}  // namespace

// Starts from the member initialisers, so nothing of an earlier use of p survives, then lets the
// slots overwrite the fields in place.
void ReadAreaPatternParams(int32_t n, TAreaPatternParams& p) {
  p = TAreaPatternParams{};
  p.kind = 0;  // a missing line computes nothing
  ReadParamSlots(n, PropertyKindKeyword(kKindAreaPattern), AreaPatternSlots(p));
}

bool WriteAreaPatternParams(const std::string& vectorFile, const TAreaPatternParams& p) {
  // The slots hold references that can be written through, so they are bound to a copy and p stays
  // const.
  TAreaPatternParams copy = p;
  return WriteParamSlots(vectorFile, PropertyKindKeyword(kKindAreaPattern), AreaPatternSlots(copy));
}

// --- the profile -------------------------------------------------------------------------------------------

namespace {

// The first range runs from the hatches through the dot to the strokes, the second covers the
// contour shapes. The solid shapes lie between the two and take no curve.
bool AreaKindNeedsProfile(int16_t kind) {
  return (kind >= kAreaHatchFirst && kind <= kAreaStrokeLast) || (kind >= kAreaContourFirst && kind <= kAreaContourLast);
}

// "SPVERL.TMP" emptied, the named curve copied into it and loaded. False
// (after the file-name message) for a named curve that is missing.
bool PrepareAreaPatternProfile(const std::string& name, TProfilePointList& points) {
  // Count and scratch file are cleared before any check, so neither an empty name nor a missing
  // file leaves the curve of an earlier pattern behind.
  points.count = 0;
  EmptyVectorFile(kProfileScratchName);
  // No name is a valid choice: the pattern goes on with zero points.
  if (name.empty()) return true;
  // A file below 2 bytes counts as missing, the same as one that does not exist.
  if (plat::FileSizeBytes(name) < 2) {
    ShowFileNameMessage(name);
    return false;
  }
  CopyOrAppendRecordFile(name, kProfileScratchName, kCopyNew, 0);
  LoadContourPoints(kProfileScratchName, points);
  return true;
}

// Carries the record over to the grid builders with the angle turned from degrees into radians, so
// 90 becomes about 1.571. The member z is not set here; the hatch forms fill it from their profile
// table.
TPatternGridParams AreaGridParams(const TAreaPatternParams& p) {
  TPatternGridParams grid;
  grid.kind = p.kind;
  grid.spacingX = p.spacingX;
  grid.spacingY = p.spacingY;
  grid.factorX = p.factorX;
  grid.factorY = p.factorY;
  grid.seed = p.seed;
  grid.angle = float(double(p.angle) * kDegree);
  grid.offsetX = p.offsetX;
  grid.offsetY = p.offsetY;
  return grid;
}

// The box of the records' x and y (no record limit).
TExtentsPair AreaRecordsBox(const std::vector<TVectorRecord>& records) {
  // These zero corners remain only for an empty list. Otherwise the first record replaces them, so
  // the origin does not widen the box: (3, 1) and (-2, 5) give (-2, 1) to (3, 5).
  TExtentsPair box{{kRecMinCorner, 0, 0}, {kRecMaxCorner, 0, 0}};
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    box.minCorner.x = i == 0 ? r.x : std::min(float(box.minCorner.x), float(r.x));
    box.minCorner.y = i == 0 ? r.y : std::min(float(box.minCorner.y), float(r.y));
    box.maxCorner.x = i == 0 ? r.x : std::max(float(box.maxCorner.x), float(r.x));
    box.maxCorner.y = i == 0 ? r.y : std::max(float(box.maxCorner.y), float(r.y));
  }
  return box;
}

// The contours of the store, with the relief frame appended for
// aroundContour, and the area box. False (ErrorCode 1) below 4 records.
bool LoadAreaPatternContours(const TAreaPatternParams& p, const TReliefHeader& h, std::vector<TVectorRecord>& records,
                             int32_t& count, TExtentsPair& box) {
  LoadVectorStoreRecords(records, count);
  if (count < kAreaPatternLeastRecords) {
    ErrorCode = 1;
    return false;
  }
  // The box of the contours alone, needed as input for the frame rectangle below.
  ComputeBoundingBoxWarn(records.data(), count, box);
  if (p.aroundContour != 0) {
    // Starts at the present count and comes back as the count including the frame records.
    int32_t index = count;
    AppendFrameRectangleRecords(records, box, h, count, index);
    count = index;
  }
  // Computed a second time because the frame records may have widened the area. The pattern is
  // laid over this box, so without it the part between the contours and the frame would stay
  // empty.
  ComputeBoundingBoxWarn(records.data(), count, box);
  return true;
}

// The work relief of a pattern run and the contours it fills.
struct TAreaPatternWork {
  TReliefGrid g;
  // Handed by reference to each stamping call and to the contour pass, then given to the close, so
  // one variable must serve the whole run.
  int rowIndex = 0;
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  TExtentsPair box{};
};

// The 16-bit work relief opened (ErrorCode cleared first) with the contours
// of LoadAreaPatternContours; false with the work relief closed unchanged
// when either fails.
bool OpenAreaPatternWork(const TAreaPatternParams& p, TAreaPatternWork& w) {
  ErrorCode = 0;
  if (!OpenReliefWorkBuffer(w.g, w.rowIndex)) return false;
  // From here on the work relief is open, so a failure has to close it before returning, while the
  // failed open above has nothing to close.
  if (LoadAreaPatternContours(p, w.g.header, w.records, w.count, w.box)) return true;
  CloseReliefWorkBuffer(w.g, 0, p.mode);
  return false;
}

// The float forms' start: the contours of the store (ErrorCode 1 below 4
// records), a blank float relief g of the work relief's frame, the
// contours' box, and with aroundContour the relief frame appended and in
// the box.
bool OpenAreaPatternFloat(const TAreaPatternParams& p, TReliefGrid& g, std::vector<TVectorRecord>& records,
                          int32_t& count, TExtentsPair& box) {
  LoadVectorStoreRecords(records, count);
  // Checked before the blank relief is created, so this return has no rows to free.
  if (count < kAreaPatternLeastRecords) {
    ErrorCode = 1;
    return false;
  }
  if (!CreateBlankReliefFromWork(g)) return false;
  ComputeRecordsBoundingBox(records.data(), count, box);
  if (p.aroundContour != 0) {
    // A copy of the contours' own box, because the call below takes it beside box, which comes
    // back with the frame included.
    const TExtentsPair contours = box;
    int32_t index = count;
    AppendReliefRectangleRecords(records, count, index, g.header, box, contours);
    count = index;
  }
  return true;
}

}  // namespace

// --- hatch lines -----------------------------------------------------------------------------------------------

namespace {

// Lays all hatch lines over the contours' box, runs the resampled profile along them as one path
// list and finishes with the contour pass. After a successful open every path reaches the single
// close at the end.
bool ComputeAreaHatch16(const TAreaPatternParams& p, const TProfilePointList& points, bool draw) {
  TAreaPatternWork work;
  if (!OpenAreaPatternWork(p, work)) return false;
  // Bound by reference: the names are the members of work, so a changed rowIndex or count is what
  // the later calls see.
  auto& [g, rowIndex, records, count, box] = work;
  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(points.points, points.count, *table, 1, 1);
  TPatternGridParams grid = AreaGridParams(p);
  // The lines take the first height of the profile table as their z, so the table must be
  // resampled before they are built.
  grid.z = table->heights[0];
  std::vector<TVectorRecord> lines;
  const bool built = BuildHatchLines(lines, box, grid);
  if (!built) ShowMessageNumber(kMsgPatternTooLarge);
  // An empty line list is not an error: nothing is stamped, the contour pass is skipped and the
  // result is still true.
  if (ErrorCode == 0 && built && !lines.empty()) {
    TExtentsPair lineBox = AreaRecordsBox(lines);
    ApplyToolShapeAlongPaths(g, rowIndex, lines.data(), int32_t(lines.size()), lineBox, *table, 0, 1, p.lowerLimit,
                             draw ? 1 : 0, 0, 0, ProfileRisesAboveStart(*table) != 0 ? 1 : 0);
    // Must come after the stamping, since lines stamped later would not be reached by the contour
    // pass.
    if (ErrorCode == 0) RasterizeContourIntoWorkRows(g, rowIndex, records, count, box, kNoHeightCell, false, draw);
  }
  // Set only now, so that the failure also shows in ErrorCode and not just in the return value.
  if (!built) ErrorCode = 1;
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
  // ErrorCode is read after the close, so an error raised while closing also makes the result
  // false.
  return ErrorCode == 0 && built;
}

// The float counterpart of ComputeAreaHatch16. It stamps into a relief of its own held by the
// context, tracks failure in QuietFileError instead of ErrorCode, and merges the result into the
// work relief at the end.
bool ComputeAreaHatchFloat(const TAreaPatternParams& p, const TProfilePointList& points, bool draw) {
  // The path box is still unknown and passed empty; it is filled in below, before the stamping.
  auto c = NewProfileStampContext(TExtentsPair{}, p.lowerLimit, 0, draw ? 1 : 0);
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  TExtentsPair box{};
  if (!OpenAreaPatternFloat(p, c->grid, records, count, box)) return false;
  ResampleProfileTable(points.points, points.count, c->profile, 1, 1);
  TakeProfileCombination(*c);
  TPatternGridParams grid = AreaGridParams(p);
  grid.z = c->profile.heights[0];
  std::vector<TVectorRecord> lines;
  const bool built = BuildHatchLines(lines, box, grid);
  if (!built) {
    ShowMessageNumber(kMsgPatternTooLarge);
    // Skips the stamping and the contour pass, while the commit below still runs.
    QuietFileError = 1;
  }
  if (QuietFileError == 0 && !lines.empty()) {
    c->pathBox = AreaRecordsBox(lines);
    StampContextAlongPaths(*c, lines.data(), int32_t(lines.size()), 1);
    if (QuietFileError == 0) RasterizeContourIntoRelief(c->grid, records, count, box, kNoHeightFloat, false, draw);
  }
  // Taken before the commit, so the return value speaks for the pattern alone; the state after the
  // commit reaches the caller through ErrorCode.
  const bool combined = QuietFileError == 0;
  CommitFloatReliefToWork(c->grid, 1, p.mode);
  ErrorCode = int16_t(GetProgramStateWord());
  return combined;
}

}  // namespace

// --- shapes at grid points ------------------------------------------------------------------------------------

namespace {

// The lattice both picture grids lay: growth factors, the offsets brought
// into (-spacing, 0], the turn, and the box grown and turned about its
// centre so that the turned lattice still covers the contours.
struct TPictureLattice {
  // angle turns the positions about centre, pictureAngle turns each copy in itself; both are
  // radians, and pictureAngle is either 0 or equal to angle.
  double fx = 1, fy = 1, offX = 0, offY = 0, angle = 0, pictureAngle = 0;
  TVectorRecord centre{};
};

// Changes box as well as returning the lattice, so a caller that still needs the contours' box
// must save or recompute it. Both spacings must be positive, since they form the bounds of the
// clamps below; the callers check this first.
TPictureLattice MakePictureLattice(const TAreaPatternParams& p, TExtentsPair& box) {
  const double sx = p.spacingX, sy = p.spacingY;
  TPictureLattice l;
  // Factors below 1 are raised to 1. Shrinking steps could add up to less than the width of the
  // box, and the placing loops would then not reach its far side.
  l.fx = std::max(1.0, double(p.factorX));
  l.fy = std::max(1.0, double(p.factorY));
  l.offX = std::clamp(double(p.offsetX), -sx, sx);
  l.offY = std::clamp(double(p.offsetY), -sy, sy);
  // Moving a positive offset back by one spacing keeps the same lattice but starts it earlier, so
  // no gap opens at the edge. With spacing 10 an offset of 3 becomes -7: from a box edge at 0 the
  // centres lie at -2, 8, 18 instead of starting at 8.
  if (l.offX > 0) l.offX -= sx;
  if (l.offY > 0) l.offY -= sy;
  l.angle = double(p.angle) * kDegree;
  // The box is turned the opposite way because the positions are later turned by +angle about the
  // centre, which brings them back over the contours. The margin of one spacing in x plus one in y
  // allows for copies at the rim.
  if (l.angle != 0) GrowAndTurnBox(box, -l.angle, sx + sy);
  l.centre = TVectorRecord{kRecLinePoint, float((double(box.minCorner.x) + box.maxCorner.x) / 2),
                           float((double(box.minCorner.y) + box.maxCorner.y) / 2), 0};
  l.pictureAngle = p.turnPictures != 0 ? l.angle : 0;
  return l;
}

}  // namespace

namespace {

// Builds all positions first, then stamps one shape at each according to the kind, and ends with
// the contour pass. An error at any stage stops the later ones but still reaches the close.
bool ComputeAreaShapes(const TAreaPatternParams& p, const TProfilePointList& points, bool draw) {
  TAreaPatternWork work;
  if (!OpenAreaPatternWork(p, work)) return false;
  auto& [g, rowIndex, records, count, box] = work;
  std::vector<TVectorRecord> grid;
  const bool built = BuildPointGrid(grid, box, AreaGridParams(p));
  // No return is needed here: ErrorCode 1 ends the loop at its first point and skips the contour
  // pass.
  if (!built) {
    ShowMessageNumber(kMsgPatternTooLarge);
    ErrorCode = 1;
  }
  const TPointRecord* profile = points.points;
  const int32_t n = points.count;
  size_t stamped = 0;
  for (const TVectorRecord& at : grid) {
    // The key is polled only once per kPatternEscapePollEvery points. The test on the next line
    // catches both this abort and an error left by the previous stamp.
    if (++stamped % kPatternEscapePollEvery == 0 && CheckEscapeAbort() != 0) ErrorCode = 1;
    if (ErrorCode != 0) break;
    const float x = at.x, y = at.y;
    // The branches depend on their order: each one relies on those before it having taken the
    // lower kinds. Hatches do not arrive here, because ComputeAreaPattern sends them elsewhere and
    // refuses numbers above the last kind.
    if (p.kind == kAreaPatternDotKind) {
      // The profile as a round dot: the bar shrunk to its centre.
      StampStrokeShape(1, profile, n, x, y, std::max(p.sizeX, kShapeLeastSize), 0, 0, p.lowerLimit, draw, g,
                       rowIndex);
    } else if (p.kind <= kAreaStrokeLast) {
      // Shape numbers count from 1 within each group, so the kind right after the dot is stroke
      // shape 1.
      StampStrokeShape(p.kind - kAreaPatternDotKind, profile, n, x, y, p.sizeX, 0, 1, p.lowerLimit, draw, g,
                       rowIndex);
    } else if (p.kind <= kAreaSolidLast) {
      // kAreaSolidFirst becomes solid shape 1. This group takes no profile; it uses sizeY and the
      // mode instead.
      StampSolidShape(p.kind - (kAreaSolidFirst - 1), p.mode, draw, x, y, p.sizeX, 0, 1, p.sizeY, p.lowerLimit, g,
                      rowIndex);
    } else {
      StampContourShape(p.kind - (kAreaContourFirst - 1), profile, n, x, y, p.sizeX, 0, 1, p.lowerLimit, draw, g,
                        rowIndex);
    }
  }
  if (ErrorCode == 0) RasterizeContourIntoWorkRows(g, rowIndex, records, count, box, kNoHeightCell, false, draw);
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
  return ErrorCode == 0;
}

}  // namespace

// --- relief pictures on the grid ---------------------------------------------------------------------------------

bool PictureMissesReliefFrame(const TReliefHeader& relief, double x, double y, double w, double h, double angle) {
  // Tests the upright box around the turned picture, so a picture that passes a frame corner
  // closely may count as touching, but one that reaches the frame is not reported as missing it.
  const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
  // Half extents of the turned rectangle: a 4 by 2 picture at 90 degrees gives hw 1 and hh 2.
  const double hw = (w * c + h * s) / 2, hh = (w * s + h * c) / 2;
  const double X1 = relief.originX, Y1 = relief.originY;
  // The far edge lies at the last cell position, one step less than the number of cells: 101 cells
  // at 0.5 span 50. The lower bound of 1 keeps an empty relief from getting a negative extent.
  const double X2 = X1 + (std::max<int>(relief.cellsPerRow, 1) - 1) * double(relief.stepX);
  const double Y2 = Y1 + (std::max<int>(relief.rows, 1) - 1) * double(relief.stepY);
  // The comparisons are strict, so a picture that just touches the edge is still placed.
  return x + hw < X1 || y + hh < Y1 || x - hw > X2 || y - hh > Y2;
}

namespace {

// The positions from `from` to `to` (inclusive) a step apart, at least one:
// how often a regular grid's placing loop runs along one axis.
double GridPositionsWithin(double from, double to, double step) {
  // From 0 to 10 with step 3 this gives 4, for 0, 3, 6 and 9. A range that ends before it starts
  // gives 1, matching loops that place before they test. The step must be positive.
  return std::floor(std::max(0.0, (to - from) / step)) + 1;
}

// One copy of the insert centred at (x, y) at the base height, unless its
// footprint lies wholly outside the relief frame.
void PlaceAreaPicture(TReliefGrid& g, int& rowIndex, const TInsertRelief& insert, const TVectorRecord& low,
                      const TVectorRecord& high, double x, double y, const TVectorRecord& scale, double angle,
                      float baseHeight, bool draw) {
  const double w = (double(high.x) - low.x) * scale.x, h = (double(high.y) - low.y) * scale.y;
  if (PictureMissesReliefFrame(g.header, x, y, w, h, angle)) return;
  // The insertion position is a corner, not the centre: half the scaled size is turned with the
  // picture and added to the centre. Unturned, a 4 by 2 picture centred at (10, 10) is positioned
  // at (8, 9).
  float dx = float(-w / 2), dy = float(-h / 2);
  RotateVectorAboutOrigin(dx, dy, angle);
  const TVectorRecord position{kRecLinePoint, float(x + dx), float(y + dy), baseHeight};
  std::vector<TVectorRecord> outline;
  BuildReliefPlacementOutline(position, scale, low, high, angle, 0, {}, outline);
  InsertLoadedReliefIntoWorkBuffer(g, rowIndex, position, outline.data(), false, draw, true, insert, scale, angle);
}

// Lays copies row by row from the top of the box downward, each row from left to right, then runs
// the contour pass. After the early checks errors only set ErrorCode, which ends both loops and
// leads to the common close.
bool ComputeAreaPictures(const TAreaPatternParams& p, bool draw) {
  TAreaPatternWork work;
  if (!OpenAreaPatternWork(p, work)) return false;
  auto& [g, rowIndex, records, count, box] = work;
  const double sx = p.spacingX, sy = p.spacingY;
  // Written as !(sx > 0) so that a NaN is refused too. A zero step would keep the loops on one
  // spot, and an infinite one would give no usable positions.
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) {
    ErrorCode = 1;
    CloseReliefWorkBuffer(g, 0, p.mode);
    return false;
  }
  // From here box is the grown and turned box of the lattice, no longer that of the contours.
  const TPictureLattice lattice = MakePictureLattice(p, box);
  const double fx = lattice.fx, fy = lattice.fy, offX = lattice.offX, offY = lattice.offY;
  const double angle = lattice.angle, pictureAngle = lattice.pictureAngle;
  const TVectorRecord centre = lattice.centre;
  // In the 16-bit relief the positions stay on the regular grid.
  TInsertRelief insert;
  TVectorRecord low{}, high{};
  if (!LoadPatternPicture(p.fileName, insert, low, high)) {
    ErrorCode = 1;
    CloseReliefWorkBuffer(g, 0, p.mode);
    return false;
  }
  const TVectorRecord scale{kRecLinePoint, p.sizeX, p.sizeY, p.sizeZ};
  // More copies than a pattern may hold: said, as the hatch and point grids
  // say it; a regular grid is refused before its first copy.
  const auto tooLarge = [&] {
    // Reached at most once per run, because the ErrorCode it sets keeps the loops from going on.
    ShowMessageNumber(kMsgPatternTooLarge);
    ErrorCode = 1;
  };
  // A column runs while it is not beyond the box by more than a step, a
  // row likewise below it: one reading for the count and the loop.
  const double firstX = sx / 2 + box.minCorner.x + offX, lastX = box.maxCorner.x;
  // Rows run downward, so the offset is subtracted. As it is zero or negative, the first row lies
  // at the half step below the top edge or higher.
  const double firstY = box.maxCorner.y - sy / 2 - offY, lastY = box.minCorner.y;
  // Only equal steps can be counted in advance; with growth factors the counter in the loop sets
  // the limit. The product is formed in double, so huge counts cannot overflow.
  if (fx == 1 && fy == 1 &&
      GridPositionsWithin(firstX, lastX + sx, sx) * GridPositionsWithin(lastY - sy, firstY, sy) >
          double(kPatternRecordLimit))
    tooLarge();
  int64_t placed = 0;
  double rowStep = sy, y = firstY;
  while (ErrorCode == 0) {
    double step = sx, x = firstX;
    do {
      float px = float(x), py = float(y);
      // Undoes the turn MakePictureLattice gave the box, so the straight rows come to lie at the
      // wanted angle over the contours.
      if (angle != 0) RotatePointAroundCentre(px, py, centre, angle);
      PlaceAreaPicture(g, rowIndex, insert, low, high, px, py, scale, pictureAngle, p.lowerLimit, draw);
      x += step;
      // The step grows after it has been used, and the loop test then sees the grown one. With
      // spacing 10, factor 1.5 and a first centre at 5 the centres are 5, 15, 30, 52.5.
      step *= fx;
      // Counts every position, including those PlaceAreaPicture skips outside the frame, so the
      // limit bounds the running time too.
      if (++placed > kPatternRecordLimit) tooLarge();
    } while (ErrorCode == 0 && x <= lastX + step);
    y -= rowStep;
    rowStep *= fy;
    // Polled once per row, so an abort takes effect after the current row is finished.
    if (CheckEscapeAbort() != 0) ErrorCode = 1;
    if (y < lastY - rowStep) break;
  }
  if (ErrorCode == 0) {
    // Restores the contours' box, which the lattice had replaced, before the contour pass uses it.
    ComputeBoundingBoxWarn(records.data(), count, box);
    RasterizeContourIntoWorkRows(g, rowIndex, records, count, box, kNoHeightCell, false, draw);
  }
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), p.mode);
  return ErrorCode == 0;
}

}  // namespace

// The float counterpart of ComputeAreaPictures. A positive seed scatters the copies around the
// regular grid. The copies go into a blank relief that is merged into the work relief at the end.
bool LayPictureGridFloat(const TAreaPatternParams& p, bool draw) {
  const double sx = p.spacingX, sy = p.spacingY;
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  TReliefGrid g;
  TExtentsPair box{};
  if (!OpenAreaPatternFloat(p, g, records, count, box)) return false;
  // Saved before MakePictureLattice changes box; the contour pass at the end needs the untouched
  // area.
  const TExtentsPair area = box;
  TFloatInsert insert;
  if (!LoadFloatInsert(p.fileName, insert) || !FloatInsertHasHeights(insert)) {
    ShowFileNameMessage(p.fileName);
    // This return does not go through the commit, so the rows of the blank relief are released
    // here.
    FreeReliefRows(g);
    return false;
  }
  TVectorRecord low{}, high{};
  GetReliefSizeBox(p.fileName, low, high);
  const TPictureLattice lattice = MakePictureLattice(p, box);
  const double fx = lattice.fx, fy = lattice.fy, offX = lattice.offX, offY = lattice.offY;
  const double angle = lattice.angle, pictureAngle = lattice.pictureAngle;
  const TVectorRecord centre = lattice.centre;
  // Here a positive seed also moves the positions.
  const bool random = p.seed > 0;
  // A nonzero seed makes a replay repeat the same numbers. 5 and -5 start the generator alike, but
  // only 5 scatters the positions. The widening to 64 bits lets the most negative value be
  // negated.
  if (p.seed != 0) SeedProgramRandom(uint32_t(std::llabs(int64_t(p.seed))));
  else SeedProgramRandomFromClock();
  const TVectorRecord scale{kRecLinePoint, p.sizeX, p.sizeY, p.sizeZ};
  const double w = (double(high.x) - low.x) * p.sizeX, h = (double(high.y) - low.y) * p.sizeY;
  int64_t placed = 0;
  bool stopped = false;
  double rowStep = sy, y = box.maxCorner.y - sy / 2 - offY;
  do {
    // Scattered steps vary around the spacing: a draw of 0.7 with spacing 10 gives 12. The order
    // and number of draws are part of the result, so an extra draw anywhere would change every
    // stored pattern with a seed.
    double step = random ? (NextRandomReal() + 0.5) * sx : sx;
    double x = step / 2 + box.minCorner.x + offX;
    do {
      // Each copy is shifted on its own, by 2 for a draw of 0.7 and spacing 10, while y itself
      // stays on the row, so the shifts do not add up from row to row.
      float px = float(x), py = float(random ? y + (NextRandomReal() - 0.5) * sy : y);
      if (angle != 0) RotatePointAroundCentre(px, py, centre, angle);
      if (!PictureMissesReliefFrame(g.header, px, py, w, h, pictureAngle))
        PlaceReliefPictureFloat(g, TVectorRecord{kRecLinePoint, px, py, p.lowerLimit}, scale, low, high, insert,
                                pictureAngle);
      // Scattered positions draw a new step for each copy and ignore the growth factors; only the
      // regular grid grows.
      if (random) {
        step = (NextRandomReal() + 0.5) * sx;
        x += step;
      } else {
        x += step;
        step *= fx;
      }
      // Counts skipped positions as well. The limit and the Escape key share this flag, and either
      // one ends both loops.
      stopped = ++placed > kPatternRecordLimit;
    } while (!stopped && x <= box.maxCorner.x + step);
    y -= rowStep;
    if (!random) rowStep *= fy;
    if (PollEscapeAbort()) stopped = true;
  } while (!stopped && !(y < box.minCorner.y - rowStep));
  // Turned into QuietFileError so that a stopped run skips the contour pass and returns false.
  if (stopped) QuietFileError = 1;
  if (QuietFileError == 0) {
    TExtentsPair clip = area;
    RasterizeContourIntoRelief(g, records, count, clip, kNoHeightFloat, false, draw);
  }
  // Read before the commit, so the result tells whether the pattern itself was completed.
  const bool combined = QuietFileError == 0;
  CommitFloatReliefToWork(g, 1, p.mode);
  return combined;
}

// --- the computation -------------------------------------------------------------------------------------------

bool ComputeAreaPattern(const TAreaPatternParams& p, bool draw) {
  // Tested before the range check, because the picture kind is handled apart from the numbered
  // ones and needs its file instead of a profile.
  if (p.kind == kAreaPatternPictureKind) {
    if (!PatternPictureFileExists(p.fileName)) return false;
    return FloatReliefMode ? LayPictureGridFloat(p, draw) : ComputeAreaPictures(p, draw);
  }
  // Also turns away the kind 0 that ReadAreaPatternParams leaves when the object has no line.
  if (p.kind < kAreaHatchFirst || p.kind > kAreaPatternLastKind) return false;
  TProfilePointList points;
  // For the solid shapes the list stays empty and the scratch file is not touched.
  if (AreaKindNeedsProfile(p.kind) && !PrepareAreaPatternProfile(p.fileName, points)) return false;
  if (p.kind <= kAreaHatchLast)
    return FloatReliefMode ? ComputeAreaHatchFloat(p, points, draw) : ComputeAreaHatch16(p, points, draw);
  // The shapes have a single form: they are stamped into the 16-bit work relief whatever
  // FloatReliefMode says.
  return ComputeAreaShapes(p, points, draw);
}

// --- the chooser --------------------------------------------------------------------------------------------------

std::string AreaPatternPictureName(int n) {
  char name[16];
  // The clamp keeps the number at three digits, so the name fits the buffer: 7 gives Fu007.GIF.
  std::snprintf(name, sizeof name, "Fu%03d.GIF", std::clamp(n, 0, 999));
  return name;
}

// Steps through the numbers on a local copy and writes kind only when the third row is chosen;
// leaving the menu in any other way keeps the old value. last must be at least 1 for the clamp to
// be valid.
void ChoosePatternNumber(int16_t& kind, int16_t last, bool alongLine) {
  int16_t n = std::clamp<int16_t>(kind, 1, last);
  TPopupFrame panel{};
  panel.right = DrawingArea.x2;
  panel.left = int16_t(DrawingArea.x2 - 208);
  panel.top = int16_t(DrawingArea.y1 + (alongLine ? 47 : 46));
  panel.bottom = int16_t(DrawingArea.y1 + 157);
  const int insetX = alongLine ? 25 : 26, insetY = alongLine ? 4 : 6;
  OpenPopupFrame(panel);
  for (;;) {
    // Panel and picture are drawn anew on each turn, since n may have changed since the last one.
    DrawShadedDialogPanel(panel.left, panel.top, panel.right, GetMessageText(kMsgPatternChooser, -39),
                          panel.bottom);
    DrawTablePicture(kPatternPictureTable, alongLine ? LinePatternPreviewName(n) : AreaPatternPictureName(n),
                     panel.left + insetX, panel.top + insetY + 16, panel.right - panel.left - 2 * insetX,
                     panel.bottom - panel.top - 2 * insetY - 16);
    TPopupList list;
    InitPopupList(list);
    list.x = DrawingArea.x2;
    list.y = int16_t(DrawingArea.y1 + 157 + 4);
    list.title = GetMessageText(kMsgPatternChooser, -39);
    list.captions[0] = GetMessageText(kMsgPatternNext, -39);
    list.names[0] = "_PLUSNAECHSTE";
    list.captions[1] = GetMessageText(kMsgPatternPrevious, -39);
    list.names[1] = "_MINUSLETZTE";
    list.captions[2] = GetMessageText(787, -39) + ":#" + std::to_string(n);
    list.names[2] = "OK";
    ShowPopupMenu(list);
    if (list.result == 1) {
      // Stops at the last number instead of wrapping round; the previous row stops at 1 in the
      // same way.
      n = std::min<int16_t>(int16_t(n + 1), last);
    } else if (list.result == 2) {
      n = std::max<int16_t>(int16_t(n - 1), 1);
    } else {
      if (list.result == 3) kind = n;
      break;
    }
  }
  ClosePopupFrame(panel);
}

void ChooseAreaPatternNumber(int16_t& kind) { ChoosePatternNumber(kind, kAreaPatternLastKind, false); }

std::string LinePatternPreviewName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "FUP%03d.GIF", std::clamp(n, 0, 999));
  return name;
}

// --- the dialog ----------------------------------------------------------------------------------------------------

void ToggleAreaPatternMethod(TAreaPatternDialog& d) {
  // Switches between pictures and numbered patterns and remembers the number, so toggling twice
  // returns to the same pattern. The clamp guards against a remembered number outside the valid
  // kinds.
  if (d.params.kind == kAreaPatternPictureKind) {
    d.params.kind = std::clamp<int16_t>(d.lastNumberedKind, 1, kAreaPatternLastKind);
  } else {
    if (d.params.kind >= 1) d.lastNumberedKind = d.params.kind;
    d.params.kind = kAreaPatternPictureKind;
  }
}

namespace {

// The dialog's slot of the file of its kind: the relief file, profile slot 1
// (hatches, the dot and strokes) or 2 (contour shapes); nullptr for a kind
// without a file.
template <typename TDialog>
auto AreaSlotOfKind(TDialog& d) -> decltype(&d.reliefFile) {
  // A template so that const and changeable dialogs share one mapping; the pointer returned is
  // const exactly when the dialog is.
  const int16_t k = d.params.kind;
  if (k == kAreaPatternPictureKind) return &d.reliefFile;
  if (k >= kAreaHatchFirst && k <= kAreaStrokeLast) return &d.profileSlot1;
  if (k >= kAreaContourFirst && k <= kAreaContourLast) return &d.profileSlot2;
  return nullptr;
}

bool AreaKindIsSolid(int16_t k) { return k >= kAreaSolidFirst && k <= kAreaSolidLast; }

}  // namespace

// A solid shape has no slot, so its record keeps whatever file name it already holds.
std::string AreaPatternFileOfKind(const TAreaPatternDialog& d) {
  const std::string* slot = AreaSlotOfKind(d);
  return slot != nullptr ? *slot : d.params.fileName;
}

int16_t CheckAreaPatternFiles(const TAreaPatternDialog& d) {
  // Solid shapes use no file, so a leftover name must not block the dialog.
  if (AreaKindIsSolid(d.params.kind)) return 0;
  return CheckPatternFile(AreaPatternFileOfKind(d), d.params.kind == kAreaPatternPictureKind);
}

namespace {

std::string AreaText(int16_t message) { return GetMessageText(message, -39); }

void ShowAreaPatternPanel(TAreaPatternDialog& d) {
  const int16_t k = d.params.kind;
  const bool solid = AreaKindIsSolid(k);
  // The side panel gets a name only for kinds with a profile, so a relief file is not passed to it
  // as a curve.
  const std::string name = solid || k == kAreaPatternPictureKind ? std::string() : AreaPatternFileOfKind(d);
  ShowPatternSidePanel(d.panel, d.panelOpen, !solid, name);
}

void AreaInitialValues(TGeneratorRun& run, TAreaPatternDialog& d, bool stored) {
  d = TAreaPatternDialog{};
  if (stored) {
    // The record must be read first, because AreaSlotOfKind picks the slot from the kind just
    // read. For a solid shape the slot passed is nullptr.
    ReadAreaPatternParams(run.objectNumber, d.params);
    if (d.params.kind >= 1) d.lastNumberedKind = d.params.kind;
    TakePatternFileSlot(d.params.fileName, d.params.kind == kAreaPatternPictureKind, true, AreaSlotOfKind(d));
  }
  // The mode lives in the run while the dialog is open; AreaBeforeStore copies it back into the
  // parameters.
  run.mode = d.params.mode;
}

void AreaRows(const TGeneratorRun&, const TAreaPatternDialog& d, TPopupList& list) {
  const TAreaPatternParams& p = d.params;
  const bool picture = p.kind == kAreaPatternPictureKind;
  SetGeneratorRow(list, kAreaMethodRow,
                  AreaText(kMsgPatternMethod) + ":" + AreaText(picture ? kMsgPatternRelief : kMsgPatternShapes),
                  "Relief");
  SetGeneratorRow(list, kAreaKindRow,
                  picture ? AreaText(kMsgPatternRelief) + ":\"" + PatternFileTitle(d.reliefFile) + "\""
                          : AreaText(kMsgPatternNumber) + ":#" + std::to_string(p.kind),
                  picture ? "Relief" : "Parameter");
  SetGeneratorRow(list, kAreaProfileRow, AreaText(kMsgPatternProfile), "OEFFNEN");
  // Row numbers start at 1 and the states at 0. AreaRow ignores this row for the same kinds, so
  // both tests must agree.
  if (!AreaKindNeedsProfile(p.kind)) list.states[kAreaProfileRow - 1] = 19;
  SetGeneratorRow(list, kAreaSpacingXRow, AreaText(kMsgPatternSpacingX) + ":" + FormatThreeDecimals(p.spacingX),
                  "_FORMABSTX");
  SetGeneratorRow(list, kAreaSpacingYRow, AreaText(kMsgPatternSpacingY) + ":" + FormatThreeDecimals(p.spacingY),
                  "_FORMABSTY");
  SetGeneratorRow(list, kAreaGridRow, AreaText(kMsgPatternGridForm), "_FORMDABSTX");
  SetGeneratorRow(list, kAreaAngleRow, AreaText(kMsgPatternAngle) + ":" + FormatThreeDecimals(p.angle), "Drehen");
  SetGeneratorRow(list, kAreaLowerRow, AreaText(kMsgPatternLowerLimit) + ":" + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
  std::string yesNo;
  GetBooleanChoiceLabel(p.aroundContour != 0 ? 1 : 0, yesNo);
  SetGeneratorRow(list, kAreaAroundRow, AreaText(kMsgPatternAroundContour) + ":" + yesNo, "_UmKontur");
}

void AskAreaGridValues(TAreaPatternParams& p) {
  struct TAreaField {
    float* value;
    float low, high;
    int decimals;
  };
  // The table below holds float pointers, so the integer seed passes through a float and is
  // rounded back at the end.
  float seed = p.seed;
  // The order must match the run of captions starting at kMsgPatternGridFields, since caption and
  // value are paired by index alone.
  const TAreaField rows[8] = {{&p.offsetX, -10000, 10000, 3}, {&p.offsetY, -10000, 10000, 3},
                              {&p.factorX, 1, 10, 3},         {&p.factorY, 1, 10, 3},
                              {&seed, 0, 100, 0},             {&p.sizeX, 0.1f, 10, 3},
                              {&p.sizeY, 0.1f, 10, 3},        {&p.sizeZ, 0.1f, 10, 3}};
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 8; ++i) {
    fields[i].caption = AreaText(int16_t(kMsgPatternGridFields + i));
    fields[i].value = *rows[i].value;
    fields[i].lowerLimit = rows[i].low;
    fields[i].upperLimit = rows[i].high;
    fields[i].decimals = uint8_t(rows[i].decimals);
  }
  // Result 3 leaves every value as it was, because nothing has been written back yet.
  if (RunInputForm(AreaText(kMsgPatternGridForm), fields, 8) == 3) return;
  // The limits are applied again here, and a value that is not finite keeps the former one.
  for (int i = 0; i < 8; ++i)
    if (std::isfinite(fields[i].value)) *rows[i].value = std::clamp(fields[i].value, rows[i].low, rows[i].high);
  p.seed = int16_t(std::lround(seed));
}

// Picture patterns ask for the angle together with the choice whether the copies turn with the
// grid or stay upright; the other kinds only get a plain angle value.
void AskAreaPictureAngle(TAreaPatternParams& p) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = AreaText(kMsgPatternPictureAngle);
  fields[0].value = p.angle;
  fields[0].lowerLimit = -360;
  fields[0].upperLimit = 360;
  fields[0].decimals = 3;
  fields[1].caption = AreaText(kMsgPatternTurnPictures);
  fields[1].kind = 'J';
  fields[1].width = 5;
  fields[1].value = p.turnPictures != 0 ? 1.0f : 0.0f;
  if (RunInputForm(AreaText(kMsgPatternPictureAngleForm), fields, 2) == 3) return;
  if (std::isfinite(fields[0].value)) p.angle = std::clamp(fields[0].value, -360.0f, 360.0f);
  p.turnPictures = fields[1].value != 0 ? 1 : 0;
}

void AreaRow(TGeneratorRun& run, TAreaPatternDialog& d, int row) {
  TAreaPatternParams& p = d.params;
  const int textRow = GeneratorRowTextRow(AreaPatternKind, row);
  uint8_t exit = 0;
  switch (row) {
    case kAreaMethodRow: ToggleAreaPatternMethod(d); break;
    case kAreaKindRow:
      if (p.kind == kAreaPatternPictureKind) {
        AskPatternReliefFile(d.reliefFile);
      } else {
        ChooseAreaPatternNumber(p.kind);
        // Keeps the remembered number in step, so a later switch to pictures and back returns to
        // this choice.
        d.lastNumberedKind = p.kind;
      }
      break;
    case kAreaProfileRow: {
      if (!AreaKindNeedsProfile(p.kind)) break;
      // Hatches, dot and strokes share one slot and the contour shapes have the other, so changing
      // between the groups loses neither file. The guard above leaves only contour shapes for the
      // second case.
      std::string& slot = p.kind <= kAreaStrokeLast ? d.profileSlot1 : d.profileSlot2;
      ChoosePatternProfile(slot, d.panel, p.kind <= kAreaStrokeLast ? 1 : 0);
      break;
    }
    case kAreaSpacingXRow: AskSpinValue(AreaText(kMsgPatternSpacingX), textRow, p.spacingX, 0.1f, 100, 0.5f, exit); break;
    case kAreaSpacingYRow: AskSpinValue(AreaText(kMsgPatternSpacingY), textRow, p.spacingY, 0.1f, 100, 0.5f, exit); break;
    case kAreaGridRow: AskAreaGridValues(p); break;
    case kAreaAngleRow:
      if (p.kind == kAreaPatternPictureKind) AskAreaPictureAngle(p);
      else AskSpinValue(AreaText(kMsgPatternAngle), textRow, p.angle, -180, 360, 1, exit);
      break;
    case kAreaLowerRow: InputValueOrPickHeight(AreaText(kMsgPatternLowerLimit), p.lowerLimit, textRow, 0); break;
    case kAreaAroundRow: p.aroundContour = p.aroundContour != 0 ? 0 : 1; break;
    default: break;
  }
  (void)run;
  // Refreshed after each row, since the kind or the file may have changed and the panel shows
  // both.
  ShowAreaPatternPanel(d);
}

TGeneratorOk AreaOk(TGeneratorRun&, TAreaPatternDialog& d) { return PatternOkAfterCheck(CheckAreaPatternFiles(d)); }

// Brings the file of the current slot and the mode of the run into the parameters, which is where
// AreaCompute and AreaRecord read them.
void AreaBeforeStore(TGeneratorRun& run, TAreaPatternDialog& d) {
  if (!AreaKindIsSolid(d.params.kind)) d.params.fileName = AreaPatternFileOfKind(d);
  d.params.mode = run.mode;
}

void AreaCompute(TGeneratorRun&, TAreaPatternDialog& d) { ComputeAreaPattern(d.params, true); }

bool AreaRecord(TGeneratorRun& run, TAreaPatternDialog& d) {
  // The project folder is stripped from a copy only, so the dialog keeps the name it can open the
  // file with.
  TAreaPatternParams record = ParamsOfRun(run, d.params);
  if (!record.fileName.empty()) StripProjectFolder(record.fileName, kPropertyLineMax);
  return WriteAreaPatternParams(kVectorStoreName, record);
}

void AreaOpenDialog(TGeneratorRun&, TAreaPatternDialog& d, bool) { ShowAreaPatternPanel(d); }

void AreaCloseDialog(TGeneratorRun&, TAreaPatternDialog& d) { ClosePatternSidePanel(d.panel, d.panelOpen); }

}  // namespace

const TGeneratorKind AreaPatternKind = {kMsgAreaPatternTitle, "_RELMUSTERFL", kAreaModeRows | 0x80 | 0x100, 1,
                                        kClassClosed,         false,          144};
// The six steps listed in the braces go by position; the optional ones are set by name afterwards,
// which is why a lambda builds the constant.
const TGeneratorSteps<TAreaPatternDialog> AreaPatternSteps = [] {
  TGeneratorSteps<TAreaPatternDialog> s{AreaInitialValues, AreaRows, AreaRow, AreaOk, AreaCompute, AreaRecord};
  s.openDialog = AreaOpenDialog;
  s.closeDialog = AreaCloseDialog;
  s.beforeStore = AreaBeforeStore;
  return s;
}();

// --- entry and replay ---------------------------------------------------------------------------------------------

void GenerateAreaPatternRelief(uint8_t flag) { RunReliefGenerator(AreaPatternKind, AreaPatternSteps, flag); }

// Computes from the stored line with draw false, where the dialog passes true. The lambda holds p
// by reference, so it may be used only while this call is running.
void ReplayAreaPatternOperation(int32_t n) {
  TAreaPatternParams p;
  ReadAreaPatternParams(n, p);
  ReplayPatternOperation(n, p.mode, p.fileName, p.kind == kAreaPatternPictureKind,
                         [&] { ComputeAreaPattern(p, false); });
}

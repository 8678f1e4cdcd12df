// Line equalising.
// Sections: the record; the computation; the level line; the dialog; entry
// and replay.
#include "relief/operations/line_equalising.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "cad/point_entry.h"
#include "cad/point_markers.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/guide_curve_relief.h"
#include "relief/operations/nearest_segments.h"
#include "relief/operations/operation_params.h"
#include "ui/prompt_strip.h"
#include "view/view_transform.h"

namespace {

// Fills closed contours with a surface whose height at a cell comes from two distances, one to the
// nearest contour segment and one to a level line, blended by BlendGuideHeight. The generator
// frame works through LineEqualisingSteps: values are loaded, the rows edit them, and the compute
// and record steps use the result. Replay reads the property line back and runs the same
// computation without drawing spans. During the dialog the level line stands on screen in xor, so
// it has to be hidden before its ends or height change and shown again afterwards.
constexpr int16_t kMsgLevelTitle = 1952, kMsgLevelLine = 1953, kMsgLevelHeight = 8337, kMsgLevelCellStep = 1974;
constexpr int16_t kLevelTransitionMessages[3] = {2570, 2571, 2572};
constexpr const char* kLevelTransitionKeys[3] = {"RelLLin", "RelLParab", "RelLCUBIC"};
constexpr int kLevelValueRow = 6;
constexpr double kLevelContourBoundSquare = 1e8;  // the contour search starts from 10^4 mm
constexpr int kLevelLineColour = 85, kLevelMarkerColour = 12;
constexpr int kLevelPointMarkerKind = 3;
constexpr uint16_t kLevelModeFlags = kLevelModeRows;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The line's values in aligned fields: the point records are packed.
struct TLevelLine {
  // These initial values are what an operation without a property line ends up with, so changing
  // one changes how such operations replay.
  uint8_t mode = 4;
  float sx = 0, sy = 0, ex = 0, ey = 0, height = 1;
  int16_t transition = 0;
  uint8_t cellStep = 1;
  // The slots stand in the order of the numbers on the property line; reordering them would
  // misread stored operations. They refer to the fields of this object, which must therefore live
  // until the slots have been read or written.
  std::array<TParamSlot, 8> Slots() {
    return {ModeSlot(mode), RealSlot(sx), RealSlot(sy), RealSlot(ex), RealSlot(ey), RealSlot(height),
            ByteSlot(transition), ByteSlot(cellStep)};
  }
};

bool LevelEndsCoincide(const TLineEqualisingParams& p) {
  return TestPointsEqualXY(TVectorRecord{kRecLinePoint, p.start.x, p.start.y, 0},
                           TVectorRecord{kRecLinePoint, p.end.x, p.end.y, 0});
}

// The start a line point; the end one while it differs from the start.
void MarkLevelLineTypes(TLineEqualisingParams& p) {
  // The types follow from the coordinates alone and are not stored, so this has to run again after
  // each change of an end.
  p.start.type = kRecLinePoint;
  p.end.type = LevelEndsCoincide(p) ? 0 : kRecLinePoint;
}

}  // namespace

void ReadLineEqualisingParams(int32_t n, TLineEqualisingParams& params) {
  TLevelLine line;
  ReadParamSlots(n, kLineEqualisingKeyword, line.Slots());
  // The five real values are made finite before they reach the distance formulas, where a NaN or
  // an infinity would spread into the heights.
  for (float* v : {&line.sx, &line.sy, &line.ex, &line.ey, &line.height})
    if (!std::isfinite(*v)) *v = 0;
  TLineEqualisingParams p;
  p.mode = line.mode;
  p.start = {kRecLinePoint, line.sx, line.sy};
  p.end = {kRecLinePoint, line.ex, line.ey};
  p.height = line.height;
  p.transition = line.transition < 0 || line.transition > 2 ? int16_t(0) : line.transition;
  // Brings the step into 1 to 5: a stored 0 becomes 1 and a stored 9 becomes 5.
  p.cellStep = std::min<uint8_t>(line.cellStep == 0 ? 1 : line.cellStep, kLevelCellStepMax);
  MarkLevelLineTypes(p);
  params = p;
}

// The values are copied into a TLevelLine because the slots need aligned fields they can refer to.
// The point types are left out, since reading derives them again.
bool WriteLineEqualisingParams(const std::string& vectorFile, const TLineEqualisingParams& params) {
  TLevelLine line;
  line.mode = params.mode;
  line.sx = params.start.x;
  line.sy = params.start.y;
  line.ex = params.end.x;
  line.ey = params.end.y;
  line.height = params.height;
  line.transition = params.transition;
  line.cellStep = params.cellStep;
  return WriteParamSlots(vectorFile, kLineEqualisingKeyword, line.Slots());
}

// --- the computation ------------------------------------------------------------------------------

double DistanceToLevelLine(const TLineEqualisingParams& p, double x, double y) {
  // Projects the point onto the line; t is the position of the foot, 0 at the start and 1 at the
  // end. For a line from (0, 0) to (10, 0) the point (4, 3) gives t = 40 / 100 = 0.4, foot (4, 0)
  // and distance 3. The point (13, 4) gives t = 1.3, so the nearer end counts: hypot(3, 4) = 5.
  const double ax = p.start.x, ay = p.start.y, bx = p.end.x, by = p.end.y;
  const double vx = bx - ax, vy = by - ay, vv = vx * vx + vy * vy;
  // A level point has vv = 0; skipping the projection avoids a division by zero, and the two end
  // distances below are then equal.
  if (vv > 0) {
    const double t = ((x - ax) * vx + (y - ay) * vy) / vv;
    if (t >= 0 && t <= 1) return std::hypot(ax + t * vx - x, ay + t * vy - y);
  }
  return std::min(std::hypot(ax - x, ay - y), std::hypot(bx - x, by - y));
}

namespace {

void BuildLevelEdge(TNearestSegments& edge, const std::vector<TVectorRecord>& contours, size_t count, double cell,
                    bool indexed) {
  // The segments must be in place before the box is taken, as the index is laid out over that box.
  // Without a box no index is built.
  AppendContourSegments(edge, contours, count);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (indexed && NearestSegmentsBox(edge, minX, minY, maxX, maxY)) edge.Index(cell, maxX - minX, maxY - minY);
}

// cells: the indexed search (cells asked row by row), null: the walk.
double EvaluateLevelCell(const TNearestSegments& edge, TNearestCells* cells, const TLineEqualisingParams& p, double x,
                         double y) {
  const TNearestHit hit = cells != nullptr ? cells->Nearest(x, y, kLevelContourBoundSquare)
                                           : edge.WalkRange(0, edge.segments.size(), x, y, kLevelContourBoundSquare);
  // The search works with squared distances, so the root is taken once here. With d = 2 to the
  // contour, f = 6 to the level line and height 4, g is 8: linear gives 4 x 2 / 8 = 1, parabolic 4
  // x (1 - 36 / 64) = 1.75.
  return BlendGuideHeight(std::sqrt(hit.square), DistanceToLevelLine(p, x, y), p.height, p.transition);
}

TScanBox LevelPointsBox(const std::vector<TPointRecord>& points) {
  TScanBox box;
  for (const TPointRecord& q : points) box.Add(q.x, q.y);
  return box;
}

std::vector<double> EvaluateLevelPoints(const TNearestSegments& edge, TNearestCells* cells,
                                        const TLineEqualisingParams& p, const std::vector<TPointRecord>& points) {
  std::vector<double> heights;
  heights.reserve(points.size());
  // Results come back in the order of the points. That order also matters for speed with cells,
  // which share work between neighbouring points of a row.
  for (const TPointRecord& q : points) heights.push_back(EvaluateLevelCell(edge, cells, p, q.x, q.y));
  return heights;
}

}  // namespace

std::vector<double> EvaluateLineEqualisingHeights(const std::vector<TVectorRecord>& contours,
                                                  const TLineEqualisingParams& p, double cell,
                                                  const std::vector<TPointRecord>& points, bool indexed) {
  TNearestSegments edge;
  BuildLevelEdge(edge, contours, contours.size(), cell, indexed);
  const TScanBox box = LevelPointsBox(points);
  // cells is built on edge and declared after it, so it is destroyed first. No relief header is
  // passed, which leaves the scan over blocks as the only search; box is the extent of the asked
  // points.
  std::unique_ptr<TNearestCells> cells =
      indexed ? std::make_unique<TNearestCells>(edge, cell, box, nullptr, box) : nullptr;
  return EvaluateLevelPoints(edge, cells.get(), p, points);
}

std::vector<double> EvaluateLineEqualisingCells(const std::vector<TVectorRecord>& contours,
                                                const TLineEqualisingParams& p, const TReliefHeader& h,
                                                const std::vector<TPointRecord>& points) {
  // The larger step sets the block size: steps of 0.1 and 0.2 give 0.2.
  const double cell = std::max(double(h.stepX), double(h.stepY));
  TNearestSegments edge;
  BuildLevelEdge(edge, contours, contours.size(), cell, false);
  const TScanBox box = LevelPointsBox(points);
  // Passing the header is what sets this apart from EvaluateLineEqualisingHeights: the cells may
  // then use the distance field over the relief's raster, as ComputeLineEqualisingRelief does.
  auto cells = std::make_unique<TNearestCells>(edge, cell, box, &h, box);
  return EvaluateLevelPoints(edge, cells.get(), p, points);
}

void ComputeLineEqualisingRelief(const TLineEqualisingParams& p, bool showSpans) {
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  // The count also serves as the length for the loops over records, so it is held within the
  // vector's size.
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  // Has to come before the segments are built, which expect starts of type 11 and points of type
  // 10.
  ConvertType12ToType10(records.data(), count);
  const TReliefHeader& h = g.header;
  const int step = std::clamp<int>(p.cellStep, 1, kLevelCellStepMax);
  // Fewer than two records make no segment, so there is nothing to measure against; the work
  // buffer is still closed below.
  if (count >= 2 && ErrorCode == 0) {
    const double cell = std::max(double(h.stepX), double(h.stepY));
    auto edge = std::make_unique<TNearestSegments>();
    BuildLevelEdge(*edge, records, size_t(count), cell, false);  // the field indexes it when it needs the grids
    // The raster of cells spans the whole relief, while this box tells the search that only the
    // extent of the contours will be asked.
    TScanBox inside;
    inside.Add(box.minCorner.x, box.minCorner.y);
    inside.Add(box.maxCorner.x, box.maxCorner.y);
    auto cells = std::make_unique<TNearestCells>(*edge, cell, ReliefScanBox(h), &h, inside);
    RaiseContourCellsToHeights(g, rowIndex, records, count, box, step, showSpans,
                               [&](double x, double y) { return EvaluateLevelCell(*edge, cells.get(), p, x, y); });
  }
  // With a step of 3 most columns inside a span are still uncomputed at this point, so the gaps
  // are filled before the work relief is combined. After an error the filling is skipped.
  if (ErrorCode == 0 && step > 1) FillWorkRowGaps(g, step);
  // Reached on errors too: once the buffer has been opened, each path through the function closes
  // it.
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(p.mode));
}

// --- the level line ---------------------------------------------------------------------------------

namespace {

// In xor (drawn again it is gone): the line, or a cross at a level point.
void DrawLevelLine(const TLineEqualisingParams& p) {
  // Takes the coordinates from p at the time of the call, so erasing works only with the same ends
  // that were drawn.
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, kLevelLineColour);
  if (LevelEndsCoincide(p)) {
    DrawPointMarker(kLevelPointMarkerKind, p.start.x, p.start.y);
  } else {
    MoveToWorldPoint(p.start.x, p.start.y);
    LineToWorldPoint(p.end.x, p.end.y);
  }
}

void ShowLevelLineMarkers(const TLineEqualisingParams& p) {
  DrawNumberedPointMarker(TPointRecord{kRecLinePoint, p.start.x, p.start.y}, kLevelMarkerColour, 0, p.height);
  if (!LevelEndsCoincide(p))
    DrawNumberedPointMarker(TPointRecord{kRecLinePoint, p.end.x, p.end.y}, kLevelMarkerColour, 1, p.height);
}

// The shown flag keeps calls in pairs: a second xor drawing would wipe the line out instead of
// showing it.
void ShowLevelLine(TLineEqualisingDialog& d) {
  if (d.shown) return;
  ShowLevelLineMarkers(d.params);
  DrawLevelLine(d.params);
  d.shown = true;
}

void HideLevelLine(TLineEqualisingDialog& d) {
  if (!d.shown) return;
  // Undoes ShowLevelLine in reverse: the line was drawn last and goes first, then marker 1, then
  // marker 0, so overlapping parts come back properly.
  DrawLevelLine(d.params);
  RestorePointMarkerBackground(1);
  RestorePointMarkerBackground(0);
  d.shown = false;
}

// Row 1: the start, then the end with a rubber band (a click, or x y typed;
// the right button makes the line a level point). A cancelled start keeps
// the line as it was.
void PickLevelLine(TLineEqualisingDialog& d) {
  // The old line is taken off while d.params still holds its coordinates; after the new points are
  // stored it could no longer be erased.
  HideLevelLine(d);
  TVectorRecord a{}, b{};
  AskTwoPointsWithBand(a, b);
  const bool endAnswered = b.type == kRecLinePoint;
  if (a.type != 0 || endAnswered) {
    TLineEqualisingParams& p = d.params;
    p.start = {kRecLinePoint, a.x, a.y};
    p.end = a.type != 0 ? TPointRecord{kRecLinePoint, b.x, b.y} : p.start;
    // The new ends may coincide, which turns the end's type to 0 and makes ShowLevelLine draw a
    // cross with one marker.
    MarkLevelLineTypes(p);
  }
  ShowLevelLine(d);
}

}  // namespace

// --- the dialog -------------------------------------------------------------------------------------

const TGeneratorKind LineEqualisingKind = {kMsgLevelTitle, "RelLinAusgl", kLevelModeFlags, 0, kClassClosed, false,
                                           kGeneratorPopupBelowPanel};

namespace {

void LevelInitialValues(TGeneratorRun& run, TLineEqualisingDialog& d, bool stored) {
  // Also resets shown, so the values may be loaded only while no line stands on screen.
  d = TLineEqualisingDialog{};
  if (stored) ReadLineEqualisingParams(run.objectNumber, d.params);
  else d.params.cellStep = 2;
  // For a new operation both ends lie at the origin, so the line begins as a level point there.
  MarkLevelLineTypes(d.params);
  run.mode = d.params.mode;
}

void LevelOpenDialog(TGeneratorRun&, TLineEqualisingDialog& d, bool) { ShowLevelLine(d); }

void LevelCloseDialog(TGeneratorRun&, TLineEqualisingDialog& d) { HideLevelLine(d); }

void LevelRows(const TGeneratorRun&, const TLineEqualisingDialog& d, TPopupList& list) {
  const TLineEqualisingParams& p = d.params;
  SetGeneratorRow(list, kLevelRowLine, GetMessageText(kMsgLevelLine, -39), "Linie");
  SetGeneratorRow(list, kLevelRowHeight, GetMessageText(kMsgLevelHeight, -39) + " " + FormatParamNumberFixed(p.height),
                  "RelLLevel");
  // t indexes two arrays of three entries, hence the clamp.
  const int t = std::clamp<int>(p.transition, 0, 2);
  SetGeneratorRow(list, kLevelRowTransition, GetMessageText(kLevelTransitionMessages[t], -39),
                  kLevelTransitionKeys[t]);
  SetGeneratorRow(list, kLevelRowCellStep,
                  GetMessageText(kMsgLevelCellStep, -39) + " " + std::to_string(int(p.cellStep)), "LinieFreihand");
}

void LevelRow(TGeneratorRun&, TLineEqualisingDialog& d, int row) {
  TLineEqualisingParams& p = d.params;
  switch (row) {
    case kLevelRowLine: PickLevelLine(d); break;
    case kLevelRowHeight:
      // The markers are drawn with the height, so they are removed before it changes and drawn
      // again with the new value.
      HideLevelLine(d);
      InputValueOrPickHeight(GetMessageText(kMsgLevelHeight, -39), p.height,
                             GeneratorRowTextRow(LineEqualisingKind, kLevelValueRow), 0);
      if (!std::isfinite(p.height)) p.height = 0;
      ShowLevelLine(d);
      break;
    // Steps through 0, 1, 2 and back to 0. Neither this nor the cell step appears in the drawn
    // line, so no hiding is needed.
    case kLevelRowTransition: p.transition = int16_t(p.transition >= 2 ? 0 : p.transition + 1); break;
    case kLevelRowCellStep: p.cellStep = uint8_t(p.cellStep >= kLevelCellStepMax ? 1 : p.cellStep + 1); break;
    default: break;
  }
}

void LevelCompute(TGeneratorRun& run, TLineEqualisingDialog& d) {
  ComputeLineEqualisingRelief(ParamsOfRun(run, d.params), true);
}

bool LevelRecord(TGeneratorRun& run, TLineEqualisingDialog& d) {
  return WriteLineEqualisingParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

}  // namespace

const TGeneratorSteps<TLineEqualisingDialog> LineEqualisingSteps = {.initialValues = LevelInitialValues,
                                                                    .fillRows = LevelRows,
                                                                    .actOnRow = LevelRow,
                                                                    .checkOk = AcceptGeneratorOk,
                                                                    .compute = LevelCompute,
                                                                    .writeRecord = LevelRecord,
                                                                    .openDialog = LevelOpenDialog,
                                                                    .closeDialog = LevelCloseDialog};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateLineEqualisingRelief(uint8_t entry) {
  RunReliefGenerator(LineEqualisingKind, LineEqualisingSteps, entry);
}

void ReplayLineEqualisingOperation(int32_t n) {
  TLineEqualisingParams p;
  ReadLineEqualisingParams(n, p);
  // The lambda refers to the local p, so it must not be kept beyond this call.
  ReplayGeneratorOperation(n, p.mode, [&] { ComputeLineEqualisingRelief(p, false); });
}

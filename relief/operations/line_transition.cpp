// The profile transition along a line.
// Sections: the record and the block; the band; the dialog; entry and replay.
#include "relief/operations/line_transition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_previews.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

// Stamps a band along a straight line whose cross section changes from a first profile at the
// start to a second at the end. Each profile is a table of heights by distance from the axis, and
// both the band's half width and its height are interpolated along the line. The dialog starts
// from a stored property line or from the parameter block, resolves the curve names to files and
// hands them to ComputeLineTransition, which reads the axis from the store. Recording writes the
// block and the property line; replay takes the property line and computes without drawing.
constexpr int16_t kMsgTransitionTitle = 700;
constexpr int16_t kMsgTransitionProfile = 1951;
constexpr int16_t kMsgTransitionLower = 1969;
constexpr int kTransitionValueRow = 6;
constexpr size_t kTransitionShortName = 20;
constexpr double kTransitionAxisLeast = 0.001;

// Binds the slots to the fields of p in property line order, so p must outlive them. It is not
// const because reading fills the same fields.
std::array<TParamSlot, 4> TransitionSlots(TLineTransitionParams& p) {
  return {TextSlot(p.firstName), TextSlot(p.secondName), RealSlot(p.lowerLimit), ModeSlot(p.mode, 255)};
}

}  // namespace

// --- the record and the block ----------------------------------------------------------------------------

void ReadLineTransitionParams(int32_t n, TLineTransitionParams& params) {
  TLineTransitionParams p;
  // Reads into a fresh object, so nothing of the caller's old values survives in params.
  ReadParamSlots(n, kLineTransitionKeyword, TransitionSlots(p));
  params = p;
}

bool WriteLineTransitionParams(const std::string& vectorFile, const TLineTransitionParams& params) {
  // A copy is needed because the slots take a modifiable object.
  TLineTransitionParams p = params;
  return WriteParamSlots(vectorFile, kLineTransitionKeyword, TransitionSlots(p));
}

void TakeLineTransitionBlock(TLineTransitionParams& params) {
  TLineTransitionBlock block;
  // The defaults are set before the fetch, so a block that cannot be fetched leaves a usable empty
  // set of parameters.
  params = TLineTransitionParams{};
  if (!FetchParamBlock(kLineTransitionBlock, block)) return;
  params.lowerLimit = std::isfinite(block.lowerLimit) ? block.lowerLimit : 0.0f;
  params.firstName = TakeBlockName(block.firstName);
  params.secondName = TakeBlockName(block.secondName);
  params.mode = block.mode;
}

void StoreLineTransitionBlock(const TLineTransitionParams& params) {
  // Starts from zeros so that bytes not set below are not written with random content.
  TLineTransitionBlock block{};
  block.lowerLimit = params.lowerLimit;
  PutBlockName(params.firstName, block.firstName);
  PutBlockName(params.secondName, block.secondName);
  block.mode = params.mode;
  PutParamBlock(kLineTransitionBlock, &block, sizeof block);
}

// --- the band -----------------------------------------------------------------------------------------

namespace {

double TransitionTableHeight(const TProfileTable& t, double u) {
  // From the edge of the band outward the profile's end height applies.
  if (u >= 1) return t.endHeight;
  // Takes the table entry at or below the position, without interpolation: with length 10, step
  // 0.5 and u = 0.33 the position is 3.3, 3.3 / 0.5 = 6.6, so entry 6 is used. The clamp comes
  // before the conversion to int, since a value outside the int range must not be converted.
  const int k = int(std::clamp(std::trunc(u * t.length / t.step), 0.0, double(kProfileTableHeights - 1)));
  return t.heights[k];
}

// A NaN length fails the first comparison and an infinite one the last. The positive step guards
// the division in TransitionTableHeight.
bool TableHasLength(const TProfileTable& t) { return t.length > 0 && t.step > 0 && std::isfinite(t.length); }

}  // namespace

// Leaves height untouched when it returns false. Example with the axis from (0, 0) to (10, 0),
// profile lengths 2 and 4 and the point (5, 1.5): t = 0.5, s = 5, e = 1.5, w = 3 and u = 0.5, so
// the first profile is read at 1 and the second at 2. If these give heights 1 and 3, the result is
// 1 + 5 x 2 / 10 = 2.
bool LineTransitionHeightAt(const TProfileTable& first, const TProfileTable& second, const TPointRecord& a,
                            const TPointRecord& b, double x, double y, double& height) {
  if (!TableHasLength(first) || !TableHasLength(second)) return false;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length = std::hypot(dx, dy);
  if (!(length > 0)) return false;
  const double t = ((x - a.x) * dx + (y - a.y) * dy) / (length * length);
  // Points whose foot lies beyond either end get no height, so the band ends squarely at the
  // line's ends.
  if (t < 0 || t > 1) return false;
  const double s = t * length;
  // The distance carries no sign, which makes both sides of the axis mirror images.
  const double e = std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
  const double w = first.length + (double(second.length) - first.length) * s / length;
  // The distance is taken as a share of the local half width, so each profile is stretched or
  // squeezed to fit the band at this place.
  const double u = w > 0 ? e / w : 1.0;
  const double h1 = TransitionTableHeight(first, u), h2 = TransitionTableHeight(second, u);
  height = h1 + s * (h2 - h1) / length;
  return true;
}

void ComputeLineTransition(const std::string& firstName, const std::string& secondName, uint8_t mode, bool show,
                           float lowerLimit) {
  auto first = std::make_unique<TProfileTable>();
  auto second = std::make_unique<TProfileTable>();
  // Both tables are emptied first, so a file that does not exist leaves a table without length and
  // the check below ends the run before the work buffer is opened.
  SetEmptyProfileTable(*first);
  SetEmptyProfileTable(*second);
  if (TestFileExists(firstName) != 0)
    FetchProfileTable(firstName, first->heights, first->length, first->step, first->endHeight);
  if (TestFileExists(secondName) != 0)
    FetchProfileTable(secondName, second->heights, second->length, second->step, second->endHeight);
  // A profile without length (gone, or empty) gives a band of no width.
  if (!TableHasLength(*first) || !TableHasLength(*second)) return;
  TPointRecord a{}, b{};
  if (!ReadStoreStraightAxis(kTransitionAxisLeast, false, a, b)) return;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length = std::hypot(dx, dy);
  // The unit normal to the axis, used to set the corners off to both sides.
  const double nx = -dy / length, ny = dx / length;
  const double w1 = first->length, w2 = second->length;
  // A closed trapezium, walked round in order with the first corner repeated at the end. For the
  // axis (0, 0) to (10, 0) and lengths 2 and 4 the corners are (0, 2), (10, 4), (10, -4) and (0,
  // -2). Swapping two corners would make the sides cross.
  std::vector<TVectorRecord> outline = {
      {kRecContourStart, float(a.x + nx * w1), float(a.y + ny * w1), 0},
      {kRecLinePoint, float(b.x + nx * w2), float(b.y + ny * w2), 0},
      {kRecLinePoint, float(b.x - nx * w2), float(b.y - ny * w2), 0},
      {kRecLinePoint, float(a.x - nx * w1), float(a.y - ny * w1), 0},
      {kRecLinePoint, float(a.x + nx * w1), float(a.y + ny * w1), 0}};
  TExtentsPair box{};
  ComputeRecordsBoundingBox(outline.data(), int32_t(outline.size()), box);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  float start = 0, end = 0;
  GetBoxScanRange(start, end, h, box);
  const bool scanned = ScanGeneratorSpans(
      g, rowIndex, outline, int32_t(outline.size()), start, end, [&](float y, int left, int right, int screenRow) {
        if (ReliefRowBuffer == nullptr) return;
        for (int i = left; i <= right; ++i) {
          // The spans come from the outline, but a cell at the slanting or end edges can still
          // have its foot off the line; such cells are left alone.
          double height = 0;
          if (!LineTransitionHeightAt(*first, *second, a, b, double(h.originX) + double(i) * h.stepX, y, height))
            continue;
          // The lower limit shifts the whole profile before rounding to Z units: height 1.5, limit
          // -0.5 and unit 0.01 give 100.
          const double raw = std::nearbyint((height + lowerLimit) / h.zUnit);
          if (!std::isfinite(raw)) continue;
          const int16_t v = CellFromUnits(raw);
          // Cells are only raised, so a higher value already in the row stays.
          if (v > ReliefRowBuffer[i]) ReliefRowBuffer[i] = v;
        }
        if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
      });
  // The scan is ended before the buffer is closed, whether or not it ran to its end.
  EndGeneratorScan(scanned);
  CloseReliefWorkBuffer(g, 0, mode);
}

// --- the dialog -------------------------------------------------------------------------------------------

namespace {

std::string TransitionShortName(const std::string& name) {
  // The dash marks a profile not yet chosen in the row text; other names are cut to 20 characters.
  if (name.empty()) return "-";
  std::string part;
  GetFileNamePart(name, 'N', part);
  return part.substr(0, kTransitionShortName);
}

void TransitionInitialValues(TGeneratorRun& run, TLineTransitionDialog& d, bool stored) {
  d = TLineTransitionDialog{};
  if (stored) ReadLineTransitionParams(run.objectNumber, d.params);
  else TakeLineTransitionBlock(d.params);
  // Recorded names have the project folder stripped, so they are resolved to files again before
  // the preview or computation uses them. An empty name stays empty, which TransitionOk relies on.
  for (std::string* name : {&d.params.firstName, &d.params.secondName})
    if (!name->empty()) ResolveProjectCurveFile(*name, kPropertyLineMax);
  run.mode = d.params.mode;
  run.profileName = d.params.firstName;
}

void TransitionRows(const TGeneratorRun&, const TLineTransitionDialog& d, TPopupList& list) {
  const std::string choose = GetMessageText(kMsgTransitionProfile, -39);
  SetGeneratorRow(list, kTransitionFirstRow, choose + " 0 " + TransitionShortName(d.params.firstName), "OEFFNEN");
  SetGeneratorRow(list, kTransitionSecondRow, choose + " 1 " + TransitionShortName(d.params.secondName), "OEFFNEN");
  SetGeneratorRow(list, kTransitionLowerRow,
                  GetMessageText(kMsgTransitionLower, -39) + " " + FormatParamNumber(d.params.lowerLimit),
                  "GrenzeUnten");
}

void TransitionRow(TGeneratorRun& run, TLineTransitionDialog& d, int row) {
  if (row == kTransitionFirstRow || row == kTransitionSecondRow) {
    std::string& name = row == kTransitionFirstRow ? d.params.firstName : d.params.secondName;
    // The chooser works on a copy, so an empty answer or a file that does not exist leaves the
    // earlier profile in place. The preview then shows whichever name holds.
    std::string chosen = name;
    ChooseProfileCurve(chosen, kPropertyLineMax, run.preview, kProfileKindFalling);
    if (!chosen.empty() && TestFileExists(chosen) != 0) name = chosen;
    if (!name.empty())
      ShowProfileCurvePreview(name, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
  }
  if (row == kTransitionLowerRow)
    InputValueOrPickHeight(GetMessageText(kMsgTransitionLower, -39), d.params.lowerLimit,
                           GeneratorRowTextRow(LineTransitionKind, kTransitionValueRow), 0);
}

TGeneratorOk TransitionOk(TGeneratorRun&, TLineTransitionDialog& d) {
  // Both profiles are needed, because the height at a cell is blended from the two; with one
  // missing the dialog stays open.
  return RequireProfileChosen(!d.params.firstName.empty() && !d.params.secondName.empty()) ? TGeneratorOk::kAccept
                                                                                           : TGeneratorOk::kStay;
}

void TransitionCompute(TGeneratorRun& run, TLineTransitionDialog& d) {
  const TLineTransitionParams& p = d.params;
  // Checked again here because TransitionOk looks only at the names, not at the files.
  if (TestFileExists(p.firstName) == 0 || TestFileExists(p.secondName) == 0) return;
  ComputeLineTransition(p.firstName, p.secondName, run.mode, true, p.lowerLimit);
}

bool TransitionRecord(TGeneratorRun& run, TLineTransitionDialog& d) {
  TLineTransitionParams p = ParamsOfRun(run, d.params);
  // The block is stored before the folders are stripped, so it keeps the names as the dialog held
  // them, while the property line gets the shortened ones. Only the property line's success is
  // returned.
  StoreLineTransitionBlock(p);
  StripProjectFolder(p.firstName, kPropertyLineMax);
  StripProjectFolder(p.secondName, kPropertyLineMax);
  return WriteLineTransitionParams(kVectorStoreName, p);
}

// Beyond the open line the frame checks: one line of two distinct points.
bool TransitionSelection(const TGeneratorRun&) {
  // The points themselves are not kept; ComputeLineTransition reads the axis again with the same
  // least length.
  TPointRecord a{}, b{};
  return ReadStoreStraightAxis(kTransitionAxisLeast, true, a, b);
}

}  // namespace

const TGeneratorKind LineTransitionKind = {kMsgTransitionTitle, "RelLinienVerl", kTransitionModeRows, 0,
                                           kClassOpen,          true,            kGeneratorPopupBelowPanel};
const TGeneratorSteps<TLineTransitionDialog> LineTransitionSteps = {
    .initialValues = TransitionInitialValues,
    .fillRows = TransitionRows,
    .actOnRow = TransitionRow,
    .checkOk = TransitionOk,
    .compute = TransitionCompute,
    .writeRecord = TransitionRecord,
    .acceptsSelection = TransitionSelection};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateLineTransitionRelief(uint8_t entry) {
  RunReliefGenerator(LineTransitionKind, LineTransitionSteps, entry);
}

void ReplayLineTransitionOperation(int32_t n) {
  TLineTransitionParams params;
  ReadLineTransitionParams(n, params);
  // Both lambdas share params by reference: the second puts the resolved file names where the
  // first reads them, so it has to run before the computation to take effect.
  ReplayGeneratorOperation(
      n, params.mode,
      [&] {
        if (params.firstName.empty() || params.secondName.empty()) return;
        ComputeLineTransition(params.firstName, params.secondName, params.mode, false, params.lowerLimit);
      },
      [&] {
        for (std::string* name : {&params.firstName, &params.secondName})
          if (!name->empty()) ResolveProjectCurveFile(*name, kPropertyLineMax);
      });
}

// The contour cylinder.
// Sections: the record; the computation; the axis; the dialog; entry and replay.
#include "relief/operations/contour_cylinder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawn_segments.h"
#include "model/geometry_2d.h"
#include "model/nearest_search.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "cad/point_entry.h"
#include "paths/path_ordering.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/relief_palette.h"
#include "view/world_lines.h"

namespace {

// Raises the cells inside closed contours to heights looked up in a resampled profile by their
// distance from an axis segment, then combines the result with the current relief. The dialog and
// the replay both copy the chosen curve to kProfileScratchName first, because the computation
// takes no profile argument and reads that scratch file. The 16-bit and float forms share the span
// loop and the height lookup and differ in how they reach a row and merge the result. During the
// dialog, mode and profile name live in TGeneratorRun and are joined with axis and lower limit
// when the record is written.
constexpr int16_t kMsgCylinderTitle = 698;
constexpr int16_t kMsgCylinderAxis = 699;
constexpr int16_t kMsgChooseProfile = 1951;
constexpr int16_t kMsgLowerLimit = 1969;
constexpr int16_t kMsgAxisFromSegment = 5105;
constexpr int16_t kMsgFaultyInput = 5104;  // the question about an axis without length
constexpr int16_t kMsgAbortTask = 29;
constexpr int16_t kMsgNoStraightPiece = 4968;
constexpr int16_t kPromptPickPoint = 32;
// CylinderRows asserts at compile time that its own rows end just before this one, so a row added
// there moves this number too.
constexpr int kCylinderModeRows = 5;  // the first mode row
constexpr int kAxisPointMarker = 2;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// The record's values as the line holds them (the axis coordinates apart:
// TPointRecord is packed).
struct TCylinderLine {
  TContourCylinderParams params;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // One slot list serves both reading and writing, so the two cannot drift apart. The order here
  // is the order of the values on the property line; the slots refer to this object's members,
  // which must outlive their use.
  std::array<TParamSlot, 7> Slots() {
    return {TextSlot(params.profileName), RealSlot(params.lowerLimit), RealSlot(x1), RealSlot(y1),
            RealSlot(x2),                 RealSlot(y2),                ModeSlot(params.mode, 255)};
  }
};

}  // namespace

void ReadContourCylinderParams(int32_t n, TContourCylinderParams& params) {
  TCylinderLine line;
  // Only a line that was read turns the axis ends into line points. Otherwise the axis keeps the
  // zero records of a fresh TContourCylinderParams, and the caller's old values are still replaced
  // below.
  if (ReadParamSlots(n, kContourCylinderKeyword, line.Slots())) {
    line.params.axis[0] = TPointRecord{kRecLinePoint, line.x1, line.y1};
    line.params.axis[1] = TPointRecord{kRecLinePoint, line.x2, line.y2};
  }
  params = line.params;
}

bool WriteContourCylinderParams(const std::string& vectorFile, const TContourCylinderParams& params) {
  // The slots need members they can write to, so the const params are copied into a local line
  // first; the caller's values stay untouched.
  TCylinderLine line;
  line.params = params;
  line.x1 = params.axis[0].x;
  line.y1 = params.axis[0].y;
  line.x2 = params.axis[1].x;
  line.y2 = params.axis[1].y;
  return WriteParamSlots(vectorFile, kContourCylinderKeyword, line.Slots());
}

// --- the computation ------------------------------------------------------------------------------

float ContourCylinderHeightAt(const TProfileTable& table, const TPointRecord (&axis)[2], double x, double y) {
  const double ax = axis[0].x, ay = axis[0].y, bx = axis[1].x, by = axis[1].y;
  // The squared length serves both as divisor of t and as the test for a point axis. Example: axis
  // (0,0) to (10,0), cell (4,3): squared is 100, t = 40 / 100 = 0.4, the foot is (4,0) and d is 3.
  const double dx = bx - ax, dy = by - ay, squared = dx * dx + dy * dy;
  double d = 0;
  // t is the position of the foot along the axis, 0 at the first end and 1 at the second. A point
  // axis would divide by zero; -1 sends it to the end point distance instead.
  const double t = squared > 0 ? ((x - ax) * dx + (y - ay) * dy) / squared : -1.0;
  // Beside the segment the nearer end counts: for the same axis and cell (13,4), t is 1.3 and d is
  // the lesser of 13.6 and 5, which rounds the cylinder off at its ends.
  if (squared > 0 && t >= 0 && t <= 1) d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
  else d = std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by));
  // Both tests are negated so that a NaN distance or step also ends here; past this line the
  // division by step is valid.
  if (!(d < table.length) || !(table.step > 0)) return table.endHeight;
  // Rounding in the division can carry a distance just under the length to an index past the
  // table, so the index is capped while still a double. With step 0.5, a distance of 5.2 gives
  // entry 10.
  const int k = int(std::min(std::trunc(d / table.step), double(kProfileTableHeights - 1)));
  assert(k >= 0 && k < kProfileTableHeights);
  return table.heights[k];
}

namespace {

// Reads whatever curve was last copied to the scratch name, so the copy has to precede the
// computation. Point list and table are held on the heap, and the list is released once the table
// has been resampled.
std::unique_ptr<TProfileTable> LoadCylinderProfile() {
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(kProfileScratchName, *points);
  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(points->points, points->count, *table, 1, 1);
  return table;
}

// The profile heights above the floor on the cells left .. right of the row
// whose centre is at centreY: raise(column, height); the height belongs to
// the centre of the cell.
template <typename TRaise>
void RaiseCylinderSpan(const TReliefHeader& h, const TProfileTable& table, const TPointRecord (&axis)[2],
                       double centreY, int left, int right, TRaise raise) {
  // Both ends are included; a span with left beyond right raises nothing.
  for (int i = left; i <= right; ++i) {
    // The centre is worked out from the column number in double instead of adding up steps, so no
    // rounding error builds up along a wide row. With origin 10 and step 0.5, column 4 lies at x =
    // 12.
    const float height = ContourCylinderHeightAt(table, axis, double(h.originX) + double(i) * h.stepX, centreY);
    // The floor is tested before the callers add the lower limit. With a lower limit of 2, a cell
    // of profile height 0 is therefore left alone and not raised to 2.
    if (height > kCylinderHeightFloor) raise(i, height);
  }
}

}  // namespace

void ComputeContourCylinderRelief16(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  const std::unique_ptr<TProfileTable> table = LoadCylinderProfile();
  TReliefGrid g;
  int rowIndex = 0;
  // Without a work buffer there is nothing to fill or combine, so the relief stays as it is and
  // the closing call is skipped.
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  // Carries the row centre from the row callback to the span callback. It is derived from
  // rowIndex, not from the scan's own y, so that distances are measured from cell centres.
  double centreY = 0;
  ScanGeneratorRows(
      g, rowIndex, records, count, box,
      [&](float, int left, int right, int screenRow) {
        // A negative index means that the scan line meets no relief row; raising or drawing its
        // spans would have no target.
        if (rowIndex < 0) return;
        // RaiseCellToHeight is given a column but no row and so acts on the row current at the
        // call; the spans must be handled while the scan stands on their row.
        RaiseCylinderSpan(h, *table, axis, centreY, left, right,
                          [&](int column, float height) { RaiseCellToHeight(height + lowerLimit, column, h.zUnit); });
        if (display) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float) { centreY = double(h.originY) + double(rowIndex) * h.stepY; });
  // The scan has only filled the work buffer; this call brings it into the relief by the
  // combination mode.
  CloseReliefWorkBuffer(g, 0, mode);
}

void ComputeContourCylinderReliefFloat(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit) {
  std::vector<TVectorRecord> records;
  int32_t count = 0;
  LoadVectorStoreRecords(records, count);
  TExtentsPair box{};
  ComputeRecordsBoundingBox(records.data(), count, box);
  const std::unique_ptr<TProfileTable> table = LoadCylinderProfile();
  TReliefGrid g;
  // The error test comes first, so an error already pending keeps the blank relief from being
  // created, and scan and commit are skipped with it.
  if (QuietFileError == 0 && CreateBlankReliefFromWork(g)) {
    const TReliefHeader& h = g.header;
    const TReliefScan scan = BeginReliefScan(h, box, true);
    float* row = nullptr;
    double centreY = 0;
    int screenRow = 0;
    const bool scanned = ScanContourSpans(
        h, records, count, scan.start, scan.end,
        [&](float y) {
          // The row pointer is looked up once for a scan line and shared by its spans. It is null
          // for a line off the relief; centreY then keeps its old value, which the span callback
          // never uses because it returns first.
          row = SelectFloatReliefRowAt(g, y);
          if (row != nullptr) centreY = double(h.originY) + double(ReliefRowIndexAtY(g, y)) * h.stepY;
          screenRow = WorldYToScreenRow(y);
        },
        [&](float, int left, int right) {
          if (row == nullptr) return;
          // Taking the greater value keeps the higher surface where spans overlap, whatever order
          // they come in. The lower limit is added in mm here, with no rounding to the Z unit.
          RaiseCylinderSpan(h, *table, axis, centreY, left, right,
                            [&](int column, float height) { row[column] = std::max(row[column], height + lowerLimit); });
          if (display) DrawRowSpanOnScreen(h, left, right, screenRow);
        },
        [&](float y) { return scan.StopsAt(y); });
    RefuseCrossedScan(scanned, true);
    ClearProgressBox();
    // The heights were gathered in a relief of their own, so the mode is applied once to the
    // finished surface and not cell by cell during the scan.
    CommitFloatReliefToWork(g, 1, mode);
  }
  // Stands outside the block so that ErrorCode is also set when the blank relief could not be
  // created.
  ErrorCode = int16_t(GetProgramStateWord());
}

void ComputeContourCylinderRelief(const TPointRecord (&axis)[2], uint8_t mode, bool display, float lowerLimit) {
  if (FloatReliefMode) ComputeContourCylinderReliefFloat(axis, mode, display, lowerLimit);
  else ComputeContourCylinderRelief16(axis, mode, display, lowerLimit);
}

// --- the axis ---------------------------------------------------------------------------------------

void DrawCylinderAxis(int drawMode, const TPointRecord (&axis)[2]) {
  SetLinePenMode(drawMode, MarkerColourSetting);
  // A line of no length would be hard to see, so coinciding ends are shown as a marker. The pen
  // mode is set beforehand and holds for both forms.
  if (TestPointsCoincide(axis[0], axis[1])) {
    DrawMarkerAtWorldPoint(kAxisPointMarker, axis[0].x, axis[0].y);
    return;
  }
  MovePenToWorldPoint(axis[0].x, axis[0].y);
  DrawLineToWorldPoint(axis[1].x, axis[1].y);
}

bool EnterCylinderAxisLine(TPointRecord (&axis)[2]) {
  TVectorRecord first{}, second{};
  AskTwoPointsWithBand(first, second);
  // The graphic area is restored before the cancel test, so a cancelled entry leaves it restored
  // as well.
  RestoreGraphicArea();
  if (first.type == 0) return false;
  axis[0] = TPointRecord{kRecLinePoint, first.x, first.y};
  axis[1] = TPointRecord{kRecLinePoint, second.x, second.y};
  DrawCylinderAxis(kXorMode, axis);
  return true;
}

bool NearestStraightPiece(const std::vector<TVectorRecord>& records, double x, double y, TDrawnSegment& piece) {
  // Pieces as drawn: a line after an arc starts at the arc's end. A click
  // nearer an arc or curve than any straight piece takes none.
  double best = kFileSearchStart, bestCurve = kFileSearchStart;
  bool found = false;
  // Straight pieces and curve pieces keep separate minima, as the comparison at the end needs
  // both. The strict test lets the first of several equally near straight pieces win.
  WalkDrawnSegments(records.data(), int64_t(records.size()), [&](const TDrawnSegment& s) {
    const double d = DistancePointToSegment(x, y, s.ax, s.ay, s.bx, s.by);
    if (s.curve) {
      bestCurve = std::min(bestCurve, d);
    } else if (d < best) {
      best = d;
      piece = s;
      found = true;
    }
  });
  // A tie goes to the straight piece: distances 2 and 2 succeed, 2 against a curve at 1.5 fails.
  // After a failure piece may already have been overwritten, so callers must not use it.
  return found && best <= bestCurve;
}

bool PickCylinderAxisFromSegment(TPointRecord (&axis)[2]) {
  TPointRecord point{};
  PromptPoint(GetMessageText(kPromptPickPoint, -39), point);
  RestoreGraphicArea();
  if (point.type == 0) return false;
  TDrawnSegment piece;
  if (!NearestStraightPiece(ReadAllVectorRecords(kScratchStoreName), point.x, point.y, piece)) {
    ShowMessageNumber(kMsgNoStraightPiece);
    return false;
  }
  // The axis is written only once a piece has been found; a cancelled or fruitless click leaves
  // the previous one in place.
  axis[0] = TPointRecord{kRecLinePoint, float(piece.ax), float(piece.ay)};
  axis[1] = TPointRecord{kRecLinePoint, float(piece.bx), float(piece.by)};
  DrawCylinderAxis(kXorMode, axis);
  return true;
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

void CylinderInitialValues(TGeneratorRun& run, TContourCylinderDialog& dialog, bool stored) {
  dialog = TContourCylinderDialog{};
  if (stored) {
    ReadContourCylinderParams(run.objectNumber, dialog.params);
    if (!dialog.params.profileName.empty()) ResolveProjectCurveFile(dialog.params.profileName, kPropertyLineMax);
    // A stored operation counts as having an axis even when its two points coincide; CylinderOk
    // tests the points themselves, not this flag.
    dialog.axisSet = true;
    DrawCylinderAxis(kCopyMode, dialog.params.axis);
  }
  // The frame works on run's mode and profile name from here on. The copies in dialog.params go
  // stale and are replaced when the record is written.
  run.mode = dialog.params.mode;
  run.profileName = dialog.params.profileName;
}

void CylinderRows(const TGeneratorRun&, const TContourCylinderDialog& dialog, TPopupList& list) {
  const struct {
    std::string caption;
    const char* picture;
  } rows[] = {
      {GetMessageText(kMsgChooseProfile, -39), "OEFFNEN"},
      {GetMessageText(kMsgLowerLimit, -39) + " " + FormatThreeDecimals(dialog.params.lowerLimit), "GrenzeUnten"},
      {GetMessageText(kMsgCylinderAxis, -39) + (dialog.axisSet ? " +" : " -"), "Linie"},
      {GetMessageText(kMsgAxisFromSegment, -39), "MarkPos"},
  };
  static_assert(std::size(rows) == kCylinderModeRows - 1);
  // Popup rows count from 1 and the array from 0, hence the added 1. The array order must match
  // the kCylinder...Row constants that CylinderRow switches on.
  for (size_t i = 0; i < std::size(rows); ++i) SetGeneratorRow(list, int(i) + 1, rows[i].caption, rows[i].picture);
}

void CylinderRow(TGeneratorRun& run, TContourCylinderDialog& dialog, int row) {
  switch (row) {
    case kCylinderProfileRow: ChooseGeneratorProfile(run, kProfileKindFalling); break;
    case kCylinderLowerLimitRow:
      InputValueOrPickHeight(GetMessageText(kMsgLowerLimit, -39), dialog.params.lowerLimit,
                             GeneratorRowTextRow(ContourCylinderKind, row), 0);
      break;
    case kCylinderAxisRow:
      // The flag is only ever raised here, so cancelling a new entry keeps an axis given earlier
      // valid.
      if (EnterCylinderAxisLine(dialog.params.axis)) dialog.axisSet = true;
      break;
    case kCylinderSegmentRow:
      if (PickCylinderAxisFromSegment(dialog.params.axis)) dialog.axisSet = true;
      break;
    default: break;
  }
}

TGeneratorOk CylinderOk(TGeneratorRun& run, TContourCylinderDialog& dialog) {
  if (!RequireGeneratorProfile(run)) return TGeneratorOk::kStay;
  // Coinciding axis points, which include the untouched zeros of a new operation, are not
  // accepted: yes to the question cancels the generator, no returns to the dialog.
  if (TestPointsCoincide(dialog.params.axis[0], dialog.params.axis[1])) {
    std::string abort = GetMessageText(kMsgAbortTask, -39);
    // The empty test must come first, since back() on an empty string is undefined. The question
    // mark is added only where the message text has none.
    if (abort.empty() || abort.back() != '?') abort += '?';
    const std::string question =
        GetMessageText(kMsgFaultyInput, -39) + "\r\n " + GetMessageText(kMsgCylinderAxis, -39) + "\r\n" + abort;
    return AskYesNo(question) != 0 ? TGeneratorOk::kCancel : TGeneratorOk::kStay;
  }
  return TGeneratorOk::kAccept;
}

void CylinderCompute(TGeneratorRun& run, TContourCylinderDialog& dialog) {
  if (run.profileName.empty() || TestFileExists(run.profileName) == 0) return;
  // This copy hands the chosen curve to the computation; without it the heights would come from
  // whatever the scratch file held before.
  CopyOrAppendRecordFile(run.profileName, kProfileScratchName, kCopyNew, 0);
  ComputeContourCylinderRelief(dialog.params.axis, run.mode, true, dialog.params.lowerLimit);
}

bool CylinderRecord(TGeneratorRun& run, TContourCylinderDialog& dialog) {
  return WriteContourCylinderParams(kVectorStoreName, ParamsOfRunWithProfile(run, dialog.params));
}

}  // namespace

const TGeneratorKind ContourCylinderKind = {kMsgCylinderTitle, "RelKontZyl",     kCylinderModeRows, 0,
                                            kClassClosed,      true,             kGeneratorPopupBelowPanel};
const TGeneratorSteps<TContourCylinderDialog> ContourCylinderSteps = {
    CylinderInitialValues, CylinderRows, CylinderRow, CylinderOk, CylinderCompute, CylinderRecord};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateContourCylinderRelief(uint8_t mode) { RunReliefGenerator(ContourCylinderKind, ContourCylinderSteps, mode); }

// The compute callback and the name callback share params by reference, so the full path set by
// the second is the one the first tests and copies.
void ReplayContourCylinderOperation(int32_t n) {
  TContourCylinderParams params;
  ReadContourCylinderParams(n, params);
  ReplayGeneratorOperation(
      n, params.mode,
      [&] {
        // Without its profile the operation adds nothing: said, as the other
        // profile operations say it, so it is not left out unseen.
        if (params.profileName.empty() || TestFileExists(params.profileName) == 0) {
          ShowFileNameMessage(params.profileName);
          return;
        }
        CopyOrAppendRecordFile(params.profileName, kProfileScratchName, kCopyNew, 0);
        // Replay draws no spans and takes the mode from the record, where the dialog takes it from
        // run.
        ComputeContourCylinderRelief(params.axis, params.mode, false, params.lowerLimit);
      },
      [&] {
        if (!params.profileName.empty()) ResolveProjectCurveFile(params.profileName, kPropertyLineMax);
      });
}

// Method machining of the preview's path list.
//
// Sections: preparation; one group (rows, corner cleaning); clearing of the
// rest; the driver and its group loop; the start display and command 2012.
#include "paths/method_machining.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "cad/contour_direction.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/curve_conversions.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/contour_booleans.h"
#include "paths/contour_offset.h"
#include "paths/contour_order.h"
#include "paths/corner_remnants.h"
#include "paths/hatching.h"
#include "paths/island_groups.h"
#include "paths/layer_output.h"
#include "paths/offset_results.h"
#include "paths/offset_rings.h"
#include "paths/offset_tolerances.h"
#include "paths/offset_variants.h"
#include "paths/path_errors.h"
#include "paths/path_generation.h"
#include "paths/path_ordering.h"
#include "paths/radius_compensation.h"
#include "paths/self_intersection.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/extents.h"
#include "view/frame_file.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Turns the contours of the path list into tool paths, one path layer per method row plus one for
// the clearing. A TMethodRun carries the rows, values, tolerance and result bits through all
// steps, while the geometry passes between them in the scratch files named here. Preparation must
// come first, because it sets the widest radius and the tolerance D and writes the prepared
// contours. Each group is then offset once, its rows are assembled from that offset and the rest
// is cleared. ErrorCode above 0 stops most later steps, while "no data" is usually cleared as a
// normal outcome.
constexpr const char* kPrepared = "VekAR1.TMP";
constexpr const char* kScratch10 = "VekAR10.TMP";
constexpr const char* kRowPath = "VekAR8.TMP";
constexpr const char* kCornerRemnants = "VekAR12.TMP";
constexpr const char* kScratch2 = "VekAR2.TMP";
constexpr const char* kRingCopy = "VekAR4.TMP";
constexpr const char* kCornerFile = "VekAR1.ECK";
constexpr const char* kSecondOutputName = "VekAR9";

constexpr int16_t kMsgNothingToMachine = 42;
constexpr int16_t kMsgBallRadiusIgnored = 1105;
constexpr int16_t kMsgCornerCleaning1 = 628;
constexpr int16_t kMsgCornerCleaning2 = 629;
constexpr int16_t kMsgClearPathLayers = 9;
constexpr int16_t kMsgForbiddenRecords1 = 6013;
constexpr int16_t kMsgForbiddenRecords2 = 1082;
constexpr int16_t kMsgRowsWithoutPath = 6780;

// A row at or below this tip radius stops the job during preparation.
constexpr float kLeastTipRadius = 0.001f;
constexpr float kReductionTolerance = 0.0001f;
constexpr float kReductionSpare = 0.01f;
constexpr float kMethodInnerLimit = 0.6283185f;  // 36 degrees
constexpr int16_t kPathListColour = 12;
constexpr int16_t kRingColour = 12;
constexpr int kCornerRoundingCount = 5;
constexpr float kCornerRoundingDivisor = 2.5f;
// Records kept at the start of a path layer when its paths are removed.
constexpr int32_t kHeaderRecords = 12;

std::string PathLayer(int n) { return BuildWLayerFileName(n); }

void AppendFile(const std::string& source, const std::string& target) { CopyFileBytes(source, target, true); }

// The two codes are tested separately and only for "no data", so any other error stays set and
// still stops the run.
void ClearNoDataCodes() {
  if (ErrorCode == kErrorNoContourData) ErrorCode = 0;
  if (QuietIoError == kQuietNoContourData) QuietIoError = 0;
}

// Distance between clearing lines: the tip diameter less lineStepover percent of it. With
// lineStepover 30 and a tip radius of 0.5 this is (2 - 0.6) * 0.5 = 0.7; at 100 it falls to 0.
float LineDistance(const TMethodRun& run, float tipRadius) {
  return (2.0f - run.comp.lineStepover / 50.0f) * tipRadius;
}
float RingStep(const TMethodRun& run, float tipRadius) { return (1.0f - run.comp.ringOverlap / 100.0f) * tipRadius; }

// The path layer file keeps its tool header and loses its paths.
void EmptyPathLayerKeepingHeader(int n) {
  // The first records are read into memory before the same file is rewritten without appending;
  // whatever lies beyond them is dropped.
  std::vector<TVectorRecord> r;
  ReadVectorRecords(PathLayer(n), kHeaderRecords, r);
  WriteVectorRecords(PathLayer(n), r.data(), r.size(), false);
}

// --- preparation ----------------------------------------------------------------------------

void PreparePathListContours(TMethodRun& run) {
  // Fills the run's derived values (last row, widest radius, D, extent) and leaves kPrepared
  // holding the reduced, oriented contours. It reports failure only through ErrorCode, so the
  // caller has to test that before machining a group.
  ResetDrawingArea();
  MarkWorkStartTime();
  ReadCompensationSettings(run.comp);
  ErrorCode = 0;
  QuietIoError = 0;
  run.last = FindLastMethodRow(run.rows);
  run.tmax = 0.0f;
  bool ball = false;
  for (int i = 0; i <= run.last; ++i) {
    const TMethodToolRow& row = run.rows[i];
    const float w = row.cuttingRadius + run.values.tipOffset;
    // Row 0 always seeds the maximum, so a negative sum is accepted too. On equal widths the
    // earlier row keeps the clearing colour: widths 0.5, 1.5, 1.5 take the colour of the second
    // row.
    if (i == 0 || w > run.tmax) {
      run.tmax = w;
      run.clearingColour = row.colorNumber;
    }
    if (row.ballRadius > 0.0f) ball = true;
    if (row.tipRadius <= kLeastTipRadius) ErrorCode = kErrorTipRadiusTooSmall;
  }
  if (ball) ShowMessageNumber(kMsgBallRadiusIgnored);
  if (ErrorCode > 0) return;
  // D depends on tmax, so it can only be computed after the loop over the rows; the extent is then
  // grown by it before the view is fitted.
  run.D = ComputeOffsetTolerance(LayoutArea, run.tmax);
  run.extent = GrowExtentToLimits(run.extent, run.D);
  FitViewToExtent(run.extent);
  int16_t list[kMethodRows];
  int count = 0;
  // The list ends at the first row without a tool, whereas run.last is the highest row that has
  // one.
  while (count < kMethodRows && run.rows[count].tool >= 0) {
    list[count] = run.rows[count].tool;
    ++count;
  }
  ResetPathLayersForTools(list, count, run.rows[run.last].tool);
  ReduceContourPoints(kPathListFile, kPrepared, kPathListColour, kReductionTolerance, -float(run.comp.reductionMode),
                      run.D, kReductionSpare);
  // Three records or fewer count as no contour. Both error codes are set because ClearNoDataCodes
  // and the callers look at them separately.
  if (CountVectorRecordsQuiet(kPrepared) <= 3) {
    ErrorCode = kErrorNoContourData;
    QuietIoError = kQuietNoContourData;
    return;
  }
  EmptyVectorFile(kScratch10);
  AppendContoursOriented(kPrepared, kScratch10, true, false, false);
  // The crossing check runs on the oriented copy before it replaces kPrepared, so a crossing ends
  // the preparation with the copy still in the scratch file.
  if (ErrorCode == 0 && run.comp.checkCrossings == 1 && CheckPathSelfIntersections(kScratch10, 0, 1)) {
    ErrorCode = kErrorSelfIntersection;
    return;
  }
  RenameFileQuiet(kScratch10, kPrepared);
  ResetDrawingArea();
  // Reverses when exactly one of two conditions holds: sideFlag differs from 1, or the direction
  // is 'V'. So sideFlag 1 with 'E' and sideFlag 0 with 'V' stay as they are, while sideFlag 1 with
  // 'V' and sideFlag 0 with 'E' are reversed.
  if (ErrorCode == 0 && ((run.comp.sideFlag ^ 1) != 0) != (run.values.direction == 'V'))
    ReverseFileContours(kPrepared, -1);
  EmptyVectorFile(kScratch2);
}

// --- one group ------------------------------------------------------------------------------

// The corners and narrow places the next row's larger tool cannot reach:
// this row's path, kept only where it runs farther from the next row's
// path than the two widths differ, into the row's layer. A next row without
// room anywhere leaves this row its whole path.
void CutCornerRemnants(const TMethodRun& run, int i) {
  const TMethodToolRow& row = run.rows[i];
  const float d = row.cuttingRadius + run.values.tipOffset;
  // The last row has no successor, so its e is the tip offset alone.
  const float e = (i + 1 <= run.last ? run.rows[i + 1].cuttingRadius : 0.0f) + run.values.tipOffset;
  EmptyVectorFile(kRowPath);
  AssembleOffsetPath(kSecondOutputName, kRowPath, run.comp.sideFlag, run.D, d, row.colorNumber, false);
  // No path for this row's own width is not an error here; the row simply contributes no pieces.
  if (ErrorCode == kErrorNoContourData) ClearNoDataCodes();
  if (ErrorCode > 0) return;
  EmptyVectorFile(kCornerRemnants);
  // Only a wider next row gets a comparison path. With d 0.5 and e 1.5 both paths are built; with
  // e 0.5 the second file stays empty and the extraction sees no larger path.
  if (e > d) AssembleOffsetPath(kSecondOutputName, kCornerRemnants, run.comp.sideFlag, run.D, e, -1, false);
  if (ErrorCode == kErrorNoContourData) ClearNoDataCodes();
  if (ErrorCode > 0) return;
  std::vector<TVectorRecord> small, large;
  ReadVectorRecords(kRowPath, -1, small);
  ReadVectorRecords(kCornerRemnants, -1, large);
  const std::vector<TVectorRecord> pieces = ExtractCornerRemnantPaths(small, large, d, e);
  // Appends, so the pieces of earlier groups in this layer are kept.
  if (!pieces.empty()) WriteVectorRecords(PathLayer(i), pieces.data(), pieces.size(), true);
}

// Empties the output first, so it may only be given a scratch file, never a path layer that
// already holds other groups. The group's offset must have been made by OffsetContourFile
// beforehand.
void AssembleRowPath(const TMethodRun& run, const TMethodToolRow& row, const std::string& output) {
  EmptyVectorFile(output);
  AssembleOffsetPath(kSecondOutputName, output, run.comp.sideFlag, run.D, row.cuttingRadius + run.values.tipOffset,
                     row.colorNumber, false);
}

// Clears a band of the given width with evenly spaced rings, using the tip radius of the last row.
// A count of 0 leaves the clearing layer untouched without an error; a negative count means the
// band is narrower than one ring step and sets the error.
void ClearBandOfRings(TMethodRun& run) {
  EmptyVectorFile(kScratch10);
  const float r = run.rows[run.last].tipRadius;
  int n = 0;
  float s = 0.0f;
  ComputeRingBand(run.values.clearingWidth, RingStep(run, r), n, s);
  if (n == 0) return;
  if (n < 0) {
    ErrorCode = kErrorRingBandTooNarrow;
    return;
  }
  CopyFileBytes(kPrepared, kRingCopy, false);
  // The array is just long enough to reach the letter byte, and all bytes before it are zero.
  uint8_t options[kRingOptionLetterByte + 1] = {};
  options[kRingOptionLetterByte] = uint8_t(run.values.direction);
  RunFirstRingAndSet(kScratch10, options, run.comp, kRingColour, n, s, run.tmax, run.D);
  AppendFile(kScratch10, PathLayer(kClearingPathLayer));
  // Whatever code the ring run left is dropped here, so it does not stop the following groups.
  ErrorCode = 0;
}

}  // namespace

// Clears what the rows left, by the method letter, into the clearing layer, and then optionally
// merges that layer with the last row's. It relies on the offset of the current group and on tmax,
// so it runs after the rows of each group. Line distance and ring step come from the last row's
// tip radius, the colour from the widest row.
void ClearRemainderByStrategy(TMethodRun& run) {
  const int L = run.last;
  const float r = run.rows[L].tipRadius;
  const int16_t c = run.clearingColour;
  const float lineDistance = LineDistance(run, r);
  const std::string layer10 = PathLayer(kClearingPathLayer);
  const uint8_t inside = run.values.direction == 'V' ? 1 : 0;
  const char letter = run.values.clearingMethod;
  switch (letter) {
    case 'A':
      EmptyVectorFile(kScratch10);
      AssembleOffsetPath(kSecondOutputName, kScratch10, run.comp.sideFlag, run.D, run.tmax, c, false);
      AppendFile(kScratch10, layer10);
      break;
    case 'B': ClearBandOfRings(run); break;
    case 'C':
    case 'D': {
      EmptyVectorFile(kScratch10);
      // Grown on a copy, because run.extent is shared by all groups and handed back to the caller.
      TExtentsPair grown = run.extent;
      GrowExtents(grown, run.D);
      const float W = run.tmax, s = RingStep(run, r);
      if (letter == 'C')
        ClearInsideByOffsetRings(kScratch10, GetFrameFileName(), inside, c, grown, run.comp, W, s, run.tmax, run.D);
      else
        ClearInsideByOffsetRingsClipped(kScratch10, GetFrameFileName(), inside, c, grown, run.comp, W, s, run.tmax,
                                        run.D);
      SortContoursNearestFirst(kScratch10, layer10, PathLayer(L), false, run.comp.linkAlways != 0, c, 2 * r);
      break;
    }
    // 'K' does no clearing: the layer is emptied, and the merge below is skipped for this letter.
    case 'K': EmptyVectorFile(layer10); break;
    case 'S':
      // The spiral is cut to the area inside the last row's path.
      EmptyVectorFile(kScratch10);
      AssembleOffsetPath(kSecondOutputName, kScratch10, run.comp.sideFlag, run.D, run.tmax, c, false);
      if (ErrorCode <= 0) ClipSpiralToContours(kScratch10, layer10, c, lineDistance);
      break;
    case 'Y':
      HatchInsideLastOffsetToLayer(layer10, GetFrameFileName(), inside, c, LayoutArea, run.values.clearingAngle,
                                   run.D - run.tmax, lineDistance);
      break;
    case 'Z':
      HatchInsideLastOffset(kScratch10, GetFrameFileName(), inside, c, LayoutArea, run.values.clearingAngle,
                            run.D - run.tmax, lineDistance);
      SortContoursNearestFirst(kScratch10, layer10, PathLayer(L), true, run.comp.linkAlways != 0, c, lineDistance);
      break;
    // Returns before the merge, so an unknown letter moves no points between layers.
    default: ErrorCode = kErrorUnknownClearing; return;
  }
  // Merges both layers into one: layerOrder 1 moves the last row's points behind the clearing, any
  // other value moves the clearing points behind the last row.
  if (run.comp.flag28 == 1 && letter != 'K') {
    const int from = run.comp.layerOrder == 1 ? L : kClearingPathLayer;
    const int to = run.comp.layerOrder == 1 ? kClearingPathLayer : L;
    std::vector<TVectorRecord> r0, points;
    ReadVectorRecords(PathLayer(from), -1, r0);
    // Only contour points are copied; the other records of the source, such as its header, must
    // not land in the middle of the target layer.
    for (const TVectorRecord& v : r0)
      if (IsContourPointType(v.type)) points.push_back(v);
    WriteVectorRecords(PathLayer(to), points.data(), points.size(), true);
    EmptyPathLayerKeepingHeader(from);
  }
  // A clearing that found no room is a normal result and must not stop the next group.
  ClearNoDataCodes();
}

namespace {

// Machines the contours currently in kPrepared, which hold either the whole path list or one
// island group. The contours are offset once, then each row assembles its path for its own width
// from that result, and the clearing comes last. Results are appended to the layers, and rowsCut
// and rowsEmpty collect one bit per row across all groups.
void MachinePathGroup(TMethodRun& run) {
  const uint8_t side = run.comp.sideFlag;
  if (run.comp.choiceSI > 1) ChooseContourStarts(kPrepared, side ^ 1, run.comp.choiceSI, -1);
  if (ErrorCode <= 0) {
    EmptyVectorFile(kCornerRemnants);
    SetDrawColorAndMode(kCopyMode, kPathListColour);
    // The rounding angle is set in degrees and passed in radians: 90 becomes about 1.571.
    OffsetContourFile(kPrepared, side, run.D, run.comp.secondRoundingAngle * float(kPi / 180.0), kMethodInnerLimit);
  }
  bool cornerFailed = false;
  for (int i = 0; i <= run.last && ErrorCode <= 0; ++i) {
    const TMethodToolRow& row = run.rows[i];
    const std::string layer = PathLayer(i);
    // Only methods '3' and 'A' with an angle above 0 use the flank; with angle 0 they take the
    // plain path in the last branch.
    const bool flanked = (row.method == '3' || row.method == 'A') && row.angle > 0.0f;
    if (row.method == 'E') {
      CutCornerRemnants(run, i);
      // A failed corner cleaning is remembered and reset so that the later rows and the clearing
      // still run; the message follows once at the end of the group. An 'E' row therefore always
      // gets its rowsCut bit and is never listed as empty.
      if (ErrorCode > 0) cornerFailed = true;
      ErrorCode = 0;
    } else if (flanked && run.values.ground == 'S') {
      const char cl = run.values.clearingMethod;
      // With line clearing the last row goes through kScratch10, which still holds that path when
      // ClearRemainderByStrategy starts. Other rows are written straight to their layer.
      if (i == run.last && (cl == 'Z' || cl == 'Y')) {
        EmptyVectorFile(kScratch10);
        BuildToolDepthPath(kScratch10, side, row, run.values.tipOffset, run.D);
        AppendFile(kScratch10, layer);
      } else {
        BuildToolDepthPath(layer, side, row, run.values.tipOffset, run.D);
      }
    } else if (flanked && run.values.ground == 'G') {
      // With ground 'G' the row's path is built in a scratch file first, because the corner apexes
      // are added while it is carried over into the layer.
      AssembleRowPath(run, row, kRowPath);
      TCornerPassParams p;
      p.colour = row.colorNumber;
      p.passDepth = row.plungeDepth;
      p.flankAngle = row.angle;
      p.third = row.tipRadius;
      if (ErrorCode <= 0) AddCornerApexesToPath(kRowPath, layer, side, p);
    } else {
      AssembleRowPath(run, row, kRowPath);
      if (ErrorCode <= 0) AppendFile(kRowPath, layer);
    }
    // A tool too wide for every contour of the group leaves its row
    // without a path: the row stays empty and the run goes on (told at the
    // end), instead of ending the whole job on "no data" with the rows
    // before it written and the clearing skipped.
    if (ErrorCode == kErrorNoContourData && row.method != 'E') {
      // The code must be cleared or the loop would end here. Row 3 (i = 2) sets bit value 4.
      ClearNoDataCodes();
      run.rowsEmpty |= uint16_t(1u << i);
    } else if (ErrorCode <= 0) {
      run.rowsCut |= uint16_t(1u << i);
    }
  }
  if (ErrorCode <= 0) ClearRemainderByStrategy(run);
  DeleteFileQuiet(kCornerFile);
  if (cornerFailed)
    ShowTitledMessage(GetMessageLine(kMsgCornerCleaning1) + "\r\n" + GetMessageLine(kMsgCornerCleaning2));
}

// Sorts the clearing layer once, after all groups. It is skipped when flag28 is set, since a value
// of 1 has already merged the clearing with the last row's layer.
void OrderClearingPaths(const TMethodRun& run) {
  if (run.comp.flagAN != 1 || run.comp.flag28 != 0) return;
  const char cl = run.values.clearingMethod;
  if (cl == 'C' || cl == 'D' || cl == 'Z')
    SortPathLayerFile(run.last, run.clearingColour, RingStep(run, run.rows[run.last].tipRadius));
  ClearNoDataCodes();
}

}  // namespace

// --- the driver -----------------------------------------------------------------------------

std::string ListMethodRows(uint16_t mask) {
  // Bit i stands for row i + 1: mask 5 gives "1, 3", and mask 0 gives an empty string, which the
  // driver takes as nothing to report.
  std::string list;
  for (int i = 0; i < kMethodRows; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    if (!list.empty()) list += ", ";
    list += std::to_string(i + 1);
  }
  return list;
}

// Searches from the end, so gaps do not matter: tools in rows 0 and 3 give 3. Without any tool it
// still returns 0, which keeps rows[last] a valid index.
int FindLastMethodRow(const TMethodToolRow (&rows)[kMethodRows]) {
  for (int i = kMethodRows - 1; i > 0; --i)
    if (rows[i].tool >= 0) return i;
  return 0;
}

// Splits width W into whole rings by rounding the count down and stretching the step to fill the
// band exactly. W = 1.0 with s = 0.4 gives 2 rings of 0.5. The count is 0 when W is not positive
// or s is below 0.01, and -1 when W is narrower than one step.
void ComputeRingBand(float W, float s, int& count, float& step) {
  count = 0;
  step = s;
  if (!(W > 0.0f) || !(s >= 0.01f)) return;
  if (W < s) {
    count = -1;
    return;
  }
  count = std::max(1, int(W / s));
  step = W / float(count);
}

// Runs the whole job on copies of the rows and values; only the extent is handed back. A nonzero
// runFlag skips the error report, the redraw and the list of empty rows, and leaves ErrorCode for
// the caller to read.
void MachinePathListByMethod(TMethodToolRow (&rows)[kMethodRows], const TMachiningMethodValues& values,
                             int runFlag, TExtentsPair& extent) {
  if (CountVectorRecordsQuiet(kPathListFile) < 1) {
    ShowMessageNumber(kMsgNothingToMachine);
    return;
  }
  TMethodRun run;
  std::copy(std::begin(rows), std::end(rows), std::begin(run.rows));
  run.values = values;
  run.extent = extent;
  LogCompensationSettings();
  PreparePathListContours(run);
  CloseProgressBox();
  // A choiceBL of 0 or 1 machines all contours as one group; from 2 on they are split, and
  // choiceBL - 2 is passed on as the grouping mode.
  if (ErrorCode <= 0 && run.comp.choiceBL <= 1) MachinePathGroup(run);
  if (ErrorCode <= 0 && run.comp.choiceBL >= 2) {
    const char direction = run.values.direction;
    OrderContoursIntoGroups(kPrepared, kIslandGroupFile, 0, run.comp.choiceBL - 2,
                            direction == 'V' ? kGroupExcludeNone : int16_t(-4));
    const int32_t total = CountVectorRecordsQuiet(kIslandGroupFile);
    int64_t position = 0;
    bool last = false;
    // Each pass overwrites kPrepared with the next group, so the contours of the previous one are
    // gone by then.
    while (ErrorCode <= 0 && !last && ReadNextGroupFile(kIslandGroupFile, kPrepared, position, last)) {
      // Unless the user chose 'V', the last group is worked with 'E' and those before it with 'V'.
      // The letter changes in the run, so the chosen one is restored after the loop.
      if (direction != 'V') run.values.direction = last ? 'E' : 'V';
      BeginProgressPart(total);
      MachinePathGroup(run);
      ClearNoDataCodes();
    }
    run.values.direction = direction;
  }
  if (ErrorCode <= 0) OrderClearingPaths(run);
  // Rounds the corners of the hatch lines only while they still have their own layer. A line
  // distance of 0.7 gives 0.7 / 2.5 = 0.28, and the layer is replaced only when the rounding
  // reports success.
  if (ErrorCode <= 0 && run.values.clearingMethod == 'Z' && run.comp.flag29 == 1 && run.comp.flag28 == 0) {
    const float d = LineDistance(run, run.rows[run.last].tipRadius) / kCornerRoundingDivisor;
    if (RoundContourCorners(PathLayer(kClearingPathLayer), kScratch2, kCornerRoundingCount, d))
      RenameFileQuiet(kScratch2, PathLayer(kClearingPathLayer));
  }
  DeleteFileQuiet(kIslandGroupFile);
  extent = run.extent;
  if (runFlag != 0) {
    RemoveLooseSegmentsFromPathLayers();
    return;
  }
  // The codes are reset after the report so that the failure does not carry over into the next
  // command.
  if (ErrorCode > 0) {
    ReportGlobalError();
    ErrorCode = 0;
    QuietIoError = 0;
    return;
  }
  RemoveLooseSegmentsFromPathLayers();
  RedrawFileView(kPathListFile, 3);
  // Rows empty in every group; a row's layer cannot tell, the clearing may
  // have taken its points over.
  const std::string empty = ListMethodRows(uint16_t(run.rowsEmpty & ~run.rowsCut));
  // A row cut in at least one group is not listed: rowsEmpty 6 and rowsCut 2 leave 4, which is
  // reported as row 3.
  if (!empty.empty()) ShowTitledMessage(GetMessageLine(kMsgRowsWithoutPath) + " " + empty);
}

// Checks for contours before opening the dialog, so nobody fills it in for nothing.
void RunMethodMachining(TExtentsPair& extent) {
  if (CountVectorRecordsQuiet(kPathListFile) < 1) {
    ShowMessageNumber(kMsgNothingToMachine);
    return;
  }
  TMethodToolRow rows[kMethodRows];
  TMachiningMethodValues values;
  if (!EditMachiningMethod(rows, false, values)) {
    // Cancelling sets ErrorCode, which lets the caller tell it from a finished run.
    ErrorCode = 1;
    return;
  }
  MachinePathListByMethod(rows, values, 0, extent);
}

// --- start display and command 2012 ---------------------------------------------------------

void ShowPathListPreview(TExtentsPair& extent) {
  ClearGraphicWindow();
  AssembleLayerOutputFile(kPathListFile, int16_t(CurrentLayer), false);
  // An empty layer is allowed here: the preview then just shows the layout area.
  if (ErrorCode == kErrorNoContourData) ErrorCode = 0;
  std::vector<TVectorRecord> r;
  ReadVectorRecords(kPathListFile, -1, r);
  // Looks for record types the path list must not contain. A hit shows the message and sets
  // ErrorCode to 1, but the preview is still drawn.
  const bool forbidden = std::any_of(r.begin(), r.end(), [](const TVectorRecord& v) {
    return v.type == kRecMinCorner || v.type == kRec3DPoint || (v.type >= kRecTool1 && v.type <= kRecTool8);
  });
  if (forbidden) {
    ShowTitledMessage(GetMessageLine(kMsgForbiddenRecords1) + "\r\n" + GetMessageLine(kMsgForbiddenRecords2));
    ErrorCode = 1;
  }
  GetVectorFileExtentOwnBuffer(kPathListFile, true, extent);
  TExtentsPair widened;
  // Merged with the layout area, so the view shows the whole area even when the contours fill only
  // a corner of it.
  MergeExtents(extent, LayoutArea, widened);
  extent = widened;
  FitViewToExtent(extent);
  DrawLayoutArea(false);
  RedrawFileView(kPathListFile, 3);
}

// Asks only when some layer holds data, and clears the layers only after a nonzero answer.
void DeleteAllPathLayers() {
  if (!CheckAnyLayerFileFilled(1)) {
    ShowMessageNumber(kMsgNothingToMachine);
    return;
  }
  if (AskYesNoMessage(kMsgClearPathLayers) != 0) ClearToolLayerFiles();
}

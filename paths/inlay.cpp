// Inlay menu, double offset and the two-tool inlay; see inlay.h.
//
// Sections: the offsets - path blocks - preparation - the two-tool command -
// the menu.
#include "paths/inlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/contour_direction.h"
#include "cad/mouse_selection.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/contour_order.h"
#include "paths/path_ordering.h"
#include "paths/inlay_clearing.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/offset_variants.h"
#include "paths/path_blocks.h"
#include "paths/path_errors.h"
#include "paths/radius_compensation.h"
#include "paths/tool_table.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/curves_to_lines.h"
#include "view/frame_file.h"
#include "view/redraw.h"

// Makes the two-tool inlay and supplies the offset, header and preparation steps that the clearing
// command uses as well. RunTwoToolInlay parks the user's contours, refills the store with prepared
// ones, has MakeTwoToolPaths write the blocks and then brings the parked contours back.
// MakeDoubleOffsetPath reads the store and leaves its path in VekAR11.TMP, from where it is
// collected in VekAR4.TMP for the band clearing. The steps pass their state on through such work
// files and the globals ErrorCode and CurrentLayer, so their order matters.
const char* const kInlayFirstOffsetFile = "VekAR10.TMP";
const char* const kInlaySecondOffsetFile = "VekAR11.TMP";
const char* const kInlayFirstBlockFile = "VekAR12.TMP";
const char* const kInlayBandFile = "VekAR4.TMP";
const char* const kInlayOrientedFile = "VekAR15.TMP";

namespace {

constexpr int16_t kStoreColour = 12;
constexpr float kLeastRadius = 0.01f;     // a radius at depth up to this offsets nothing
constexpr float kLeastCutting = 0.001f;   // tip radius + allowance must exceed this
constexpr int16_t kFlankWarning = 4711;   // the tool's flank angle is not taken into account
constexpr int16_t kFlankWarningLine2 = 1263;

// The contours of name reversed when the direction of travel and the cut
// side ask for it: with the side flag of the offsets the cut side then
// follows raised / sunken alone, the direction climb / conventional alone.
void ReverseByDirectionRule(const TMillingPathSettings& s, const std::string& name, int16_t colour) {
  // Reverses for direction 1 with sunken (true == true) and for direction 2 with raised (false ==
  // false); direction 1 with raised and direction 2 with sunken stay as they are.
  if ((s.millingDirection == 1) == (s.raisedOrSunken == 2)) ReverseFileContours(name, colour);
}

}  // namespace

// --- the offsets ------------------------------------------------------------------------------

void ReadInlayCompensation(const TMillingPathSettings& s, TCompensationSettings& comp) {
  ReadCompensationSettings(comp);
  comp.roundingAngle = s.roundingAngle;
  comp.secondRoundingAngle = s.roundingAngle;
  comp.sideFlag = s.millingDirection == 2 ? 1 : 0;
}

void OffsetContoursWithRetry(const std::string& source, const std::string& target, TCompensationSettings& settings,
                             float distance, int16_t colour) {
  // Written as a negation so that a NaN distance is refused too. Code 100 leaves the target
  // untouched, so callers must empty it beforehand.
  if (!(distance >= kMinCompensationWidth)) {
    ErrorCode = 100;
    return;
  }
  OffsetWithRetries(source, target, settings, distance, ComputeOffsetTolerance(LayoutArea, distance), 0, 0.001f,
                    colour);
}

// Example: for a radius of 3 and an allowance of 0.2, b is 3 and c is 0.2 - 3 = -2.8. The contour
// moves 2.8 to one side and 6 back, ending 3.2 away, which is radius plus allowance. Each call
// starts again from the store, which must still hold the prepared contours.
void MakeDoubleOffsetPath(const TMillingPathSettings& s, TCompensationSettings& comp, const std::string& target,
                          int16_t colour, float b, float c) {
  ReadInlayCompensation(s, comp);
  // The last path is always this one's: an older path left in the second
  // offset file must not reach the band clearing.
  EmptyVectorFile(kInlaySecondOffsetFile);
  if (!(std::fabs(b) > kLeastRadius)) {
    // A cutter this thin follows the contours themselves.
    CopyOrAppendRecordFile(kVectorStoreName, kInlaySecondOffsetFile, kCopyNew, -1);
    if (!target.empty()) CopyOrAppendRecordFile(kVectorStoreName, target, kCopyDraw, colour);
    return;
  }
  EmptyVectorFile(kInlayFirstOffsetFile);
  ErrorCode = 0;
  if (c < 0) {
    OffsetContoursWithRetry(kVectorStoreName, kInlayFirstOffsetFile, comp, -c, colour);
  } else if (c == 0) {
    CopyOrAppendRecordFile(kVectorStoreName, kInlayFirstOffsetFile, kCopyNew, -1);
  } else {
    // The flag is turned for this offset and turned back, so the flip before the second offset
    // starts from the same value for every sign of c. With flag 1 and c = 2 it runs 1, 0 for c, 1,
    // then 0 for 2b: both offsets go to the same side.
    comp.sideFlag = comp.sideFlag != 0 ? 0 : 1;
    OffsetContoursWithRetry(kVectorStoreName, kInlayFirstOffsetFile, comp, c, colour);
    comp.sideFlag = comp.sideFlag != 0 ? 0 : 1;
  }
  // A file with one record or none counts as no path. Without a first offset the second is not
  // tried and VekAR11.TMP stays empty.
  if (ErrorCode <= 0 && CountVectorRecordsQuiet(kInlayFirstOffsetFile) > 1) {
    comp.sideFlag = comp.sideFlag != 0 ? 0 : 1;  // stays on the cutting side
    EmptyVectorFile(kInlaySecondOffsetFile);
    OffsetContoursWithRetry(kInlayFirstOffsetFile, kInlaySecondOffsetFile, comp, 2 * b, colour);
    if (ErrorCode <= 0 && CountVectorRecordsQuiet(kInlaySecondOffsetFile) > 1 && !target.empty()) {
      CopyOrAppendRecordFile(kInlaySecondOffsetFile, target, kCopyDraw, colour);
    }
  }
  if (ErrorCode > 0) ReportGlobalError();
  DrawPanelBackground();
}

void ClearBetweenInlayPaths(const TMillingPathSettings& s, int32_t layer, float distance) {
  if (!(distance > kLeastRadius)) return;
  const int16_t colour = MapLayerToColorIndex(layer);
  EmptyVectorFile(kInlayFirstOffsetFile);
  AppendContoursOriented(kInlayBandFile, kInlayFirstOffsetFile, false, false, false);
  ReduceContourPoints(kInlayFirstOffsetFile, kInlayBandFile, colour, 0.002f, -1.0f, distance, 0.0f);
  ReverseByDirectionRule(s, kInlayBandFile, colour);
  TCompensationSettings comp;
  ReadInlayCompensation(s, comp);
  const uint8_t conventional = s.millingDirection == 2 ? 1 : 0;
  // Raised keeps the flag of ReadInlayCompensation, sunken takes the opposite: conventional with
  // sunken gives 1 - 1 = 0, climb with sunken 1 - 0 = 1.
  comp.sideFlag = s.raisedOrSunken == 1 ? conventional : uint8_t(1 - conventional);
  EmptyVectorFile(kInlaySecondOffsetFile);
  ErrorCode = 0;
  OffsetContoursWithRetry(kInlayBandFile, kInlaySecondOffsetFile, comp, distance, colour);
  if (ErrorCode <= 0 && CountVectorRecordsQuiet(kInlaySecondOffsetFile) > 1) {
    // The offset contours are saved in the first file before hatching, because the hatching leaves
    // its lines in the file it is given. The later copy with flags 0 adds those lines behind the
    // contours.
    CopyOrAppendRecordFile(kInlaySecondOffsetFile, kInlayFirstOffsetFile, kCopyNew | kCopyDraw, colour);
    HatchInsideLastOffset(kInlaySecondOffsetFile, GetFrameFileName(), 1, colour, LayoutArea, 0.0f, 0.0f, distance);
    CopyOrAppendRecordFile(kInlaySecondOffsetFile, kInlayFirstOffsetFile, 0, -1);
    // The ordering appends: the hatch lines must not stay in its target.
    EmptyVectorFile(kInlaySecondOffsetFile);
    const TVectorArray none{};
    // Ordered twice, first between the work files, then into the layer. Tool radii of 3 and 1 give
    // a distance of 2 and so a tolerance of 4.
    OrderContoursByNearest(kInlayFirstOffsetFile, kInlaySecondOffsetFile, none, false, false, colour,
                           2 * distance);
    OrderContoursByNearest(kInlaySecondOffsetFile, BuildLayerFileName(layer), none, true, false, colour,
                           2 * distance);
  }
  if (ErrorCode > 0 && ErrorCode != 100) ReportGlobalError();
  DrawPanelBackground();
}

// --- path blocks --------------------------------------------------------------------------------

void WriteInlayPathHeader(const std::string& file, const TMillingPathSettings& s, const TToolRecord& tool,
                          int16_t toolNumber, TInlayBlock& block) {
  // The reset leaves start at -1 on the early returns below, which tells PatchInlayPathHeader that
  // there is no header to close.
  block = TInlayBlock{};
  if (s.writeHeader != 'J' || toolNumber < 0) return;
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 2);
  if (slot == 0) return;
  SeekSlotEnd(slot);
  WritePathHeaderToSlot(int16_t(CurrentLayer), slot, tool, block.start, block.start2, block.header,
                        kMillingPathHeaderKind);
  CloseDataFileSlot(slot);
}

// Opens the file even when there is no header to patch, because the record count is stored either
// way. Call it after the last path of the block, since the file size at that moment goes into the
// patch, and with CurrentLayer set to the block's layer.
void PatchInlayPathHeader(const std::string& file, const TMillingPathSettings& s, int16_t toolNumber,
                          const TExtentsPair& extents, TInlayBlock& block) {
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 2);
  if (slot == 0) return;
  if (s.writeHeader == 'J' && toolNumber >= 0 && block.start >= 0) {
    SeekSlotEnd(slot);
    PatchPathFileHeader(slot, extents, block.header, DataFileSlotSize(slot), block.start);
  }
  LayerRecordCounts[CurrentLayer] = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
}

// --- preparation ---------------------------------------------------------------------------------

void PrepareInlayContours(const TMillingPathSettings& s, const TToolRecord& first, const TToolRecord* second,
                          float tolerance, bool sortByNesting) {
  EraseMouseCursor();
  TakeUndoSnapshot(6);
  // The user's contours wait as they came: the orientation turns holes and
  // the sort moves contours, neither of which may reach the drawing.
  CopyOrAppendRecordFile(kVectorStoreName, kScratchStoreName, kCopyNew, -1);
  // The paths follow the contours as drawn: arcs and curves become line
  // points first (the orientation and the offsets read points only, and
  // would take an arc for a chord, or for nothing).
  ConvertCurvesToLines(kScratchStoreName, kVectorStoreName, -1, 0);
  if (sortByNesting) SortContoursByNesting(kVectorStoreName, "", 0);
  EmptyVectorFile(kInlayOrientedFile);
  AppendContoursOriented(kVectorStoreName, kInlayOrientedFile, false, false, false);
  ClearVectorStore();
  ReduceContourPoints(kInlayOrientedFile, kVectorStoreName, kStoreColour, tolerance, -1.0f, 1.0f, first.tipRadius);
  ReverseByDirectionRule(s, kVectorStoreName, kStoreColour);
  // Drops codes left by the steps above; both commands make paths only when the code is 0 on
  // return.
  ErrorCode = 0;
  const auto ball = [](const TToolRecord* t) { return t != nullptr && t->ballRadius >= 0.001f; };
  const auto flank = [](const TToolRecord* t) { return t != nullptr && t->angle >= 0.001f; };
  if (ball(&first) || ball(second)) ShowTitledMessage(GetMessageText(1105, -39));
  if (flank(&first) || flank(second)) {
    ShowTitledMessage(GetMessageText(kFlankWarning, -39) + "\r\n" + GetMessageText(kFlankWarningLine2, -39));
  }
  // Told, not made: the user learns why no path came.
  if (!(first.tipRadius + s.width > kLeastCutting)) {
    ErrorCode = kErrorNoInlayRadius;
    ReportGlobalError();
  }
}

void RestoreInlayContours() {
  // The prepared contours go; the untouched ones come back.
  ClearVectorStore();
  LoadStoreFromScratchFile();
  // Writes to whatever CurrentLayer is, so callers must have set it back to the user's layer
  // before.
  FlushVectorStoreToCurrentLayer();
}

// --- the two-tool command -------------------------------------------------------------------------

namespace {

// The first tool's block is built in VekAR12.TMP and appended to its layer at the end, while the
// second tool's block goes straight into its own. With the same layer for both, the blocks
// therefore do not mix, and the second tool's stands in front. The tools come by value because a
// plunge depth is changed here.
void MakeTwoToolPaths(const TMillingPathSettings& s, TToolRecord first, TToolRecord second) {
  const float r1 = ComputeToolRadiusAtDepth(first);
  const float r2 = ComputeToolRadiusAtDepth(second);
  const float allowance = s.width, w = s.inlayShoulderWidth, p = s.inlayAllowance;
  const bool firstTakesShoulder = s.inlayShoulderPath != 2;
  const int32_t savedLayer = CurrentLayer;
  const int32_t firstLayer = std::clamp<int32_t>(s.layer, 0, std::max<int32_t>(0, HighestLayer));
  const int32_t secondLayer = std::clamp<int32_t>(s.inlaySecondLayer, 0, std::max<int32_t>(0, HighestLayer));
  const TExtentsPair extents = LayoutArea;
  TCompensationSettings comp;

  CurrentLayer = firstLayer;
  const int16_t firstColour = MapLayerToColorIndex(firstLayer);
  EmptyVectorFile(kInlayFirstBlockFile);
  TInlayBlock block1;
  WriteInlayPathHeader(kInlayFirstBlockFile, s, first, s.tool, block1);
  // Example with r1 = 3, r2 = 1, a shoulder of 5 and an allowance of 0.2: c1 is 2.2 and the path
  // ends at 2.2 + 6 = 8.2. The second tool's c2 is -0.8 and its path ends at 1.2.
  const float c1 = firstTakesShoulder ? w - r1 + allowance : allowance - r1;
  // A roughing pass that stays p percent of r1 farther out: 20 percent of 3 leaves 0.6 for the
  // final pass. The final pass must come last, because the band file below is filled from what
  // VekAR11.TMP then holds.
  if (p > 0.99f) MakeDoubleOffsetPath(s, comp, kInlayFirstBlockFile, firstColour, r1, r1 * p / 100.0f + c1);
  MakeDoubleOffsetPath(s, comp, kInlayFirstBlockFile, firstColour, r1, c1);
  CopyOrAppendRecordFile(kInlaySecondOffsetFile, kInlayBandFile, kCopyNew, -1);
  // Judged now, because the second tool's offset overwrites both ErrorCode and the file.
  const bool firstPath = ErrorCode <= 0 && CountVectorRecordsQuiet(kInlaySecondOffsetFile) > 1;
  PatchInlayPathHeader(kInlayFirstBlockFile, s, s.tool, extents, block1);

  if (w > 0 && s.inlaySecondDepth > 0) {
    CurrentLayer = secondLayer;
    const std::string layerFile = GetCurrentLayerFileName();
    second.plungeDepth = s.inlaySecondDepth;
    TInlayBlock block2;
    WriteInlayPathHeader(layerFile, s, second, s.inlaySecondTool, block2);
    const float c2 = firstTakesShoulder ? allowance - r2 : w - r1 + allowance;
    MakeDoubleOffsetPath(s, comp, layerFile, MapLayerToColorIndex(secondLayer), r2, c2);
    const bool secondPath = ErrorCode <= 0 && CountVectorRecordsQuiet(kInlaySecondOffsetFile) > 1;
    CopyOrAppendRecordFile(kInlaySecondOffsetFile, kInlayBandFile, 0, -1);
    // The band lies between two paths: with one of them missing the
    // clearing would run over the whole inside of the other.
    if (firstPath && secondPath) ClearBetweenInlayPaths(s, secondLayer, (r1 + r2) / 2);
    // Closed after the clearing, so that the band's lines lie inside the second tool's block.
    PatchInlayPathHeader(layerFile, s, s.inlaySecondTool, extents, block2);
  }

  const std::string firstFile = BuildLayerFileName(firstLayer);
  CopyOrAppendRecordFile(kInlayFirstBlockFile, firstFile, kCopyDraw, firstColour);
  // Patching the first block stored the work file's count for this layer; the count of the layer
  // file itself replaces it.
  LayerRecordCounts[firstLayer] = CountVectorRecordsQuiet(firstFile);
  CurrentLayer = savedLayer;
}

}  // namespace

void RunTwoToolInlay() {
  ErrorCode = 0;
  if (!EnsureSelectionInStore()) return;
  if (!AskStripToolAnd3DRecords(kVectorStoreName, kStoreColour, 7)) return;
  TMillingPathSettings s;
  TToolRecord first, second;
  SetToolRecordDefaults(first, 0);
  SetToolRecordDefaults(second, 0);
  uint8_t exitCode = kInlayCancelled;
  EditTwoToolInlayParameters(s, first, second, exitCode);
  if (exitCode == kInlayCancelled) return;
  PrepareInlayContours(s, first, &second, 0.0001f, false);
  if (ErrorCode == 0) MakeTwoToolPaths(s, first, second);
  // Runs also when error 51 kept the paths from being made, because the store already holds the
  // prepared contours by then.
  RestoreInlayContours();
  ErrorCode = 0;
  RedrawFileView("", 2);
}

// --- the menu -------------------------------------------------------------------------------------

void RunInlayMenu() {
  TPopupList list;
  EraseMouseCursor();
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(2099, -20);
  list.captions[0] = GetMessageText(2953, -39);
  list.names[0] = "_IntarsieSchult";
  list.captions[1] = GetMessageText(2952, -39);
  list.names[1] = "_IntarsieAbr";
  list.result = 1;
  ShowPopupMenu(list);
  // Results count from 1 and captions from 0: caption 0 starts the two-tool inlay, caption 1 the
  // clearing, and other results start nothing.
  if (list.result == kInlayTwoTools) RunTwoToolInlay();
  else if (list.result == kInlayWithClearing) RunInlayWithClearing();
}

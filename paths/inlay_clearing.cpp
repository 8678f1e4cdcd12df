// Inlay with pocket clearing; see inlay_clearing.h.
//
// Sections: the form - the clearing - the command.
#include "paths/inlay_clearing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/contour_offset_command.h"
#include "paths/contour_order.h"
#include "paths/inlay.h"
#include "paths/layer_output.h"
#include "paths/offset_rings.h"
#include "paths/offset_tolerances.h"
#include "paths/offset_variants.h"
#include "paths/path_generation.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/frame_file.h"
#include "view/redraw.h"

const char* const kInlayScratchFile = "VekAR3.TMP";

namespace {

constexpr const char* kClearingFile = "VekAR10.TMP";
constexpr const char* kBlockPathsFile = "VekAR12.TMP";
constexpr const char* kHatchScratchFile = "VekAR9.TMP";
constexpr int16_t kPassColour = 13;
constexpr float kNoFinishing = 0.99f;      // percentages up to this make no roughing contour

// Lines and ring tolerance of an overlap in percent of the tool's diameter.
float HatchDistance(const TMillingPathSettings& s, const TToolRecord& tool) {
  // Equals the tool's diameter less the overlap: 25 percent at a tip radius of 3 gives (2 - 0.5) *
  // 3 = 4.5, three quarters of 6.
  return (2.0f - s.clearingOverlap / 50.0f) * tool.tipRadius;
}

}  // namespace

// --- the form ---------------------------------------------------------------------------------

namespace {

using TFields = TInputField[kInputFieldEntries];
using TCaptionOf = std::string (*)(int);

void ListField(TInputField& f, int16_t caption, int value, int n, TCaptionOf captionOf, const char* picture, int w,
               int h) {
  // A stored value outside 1 to n is pulled to the nearest option, so the form opens on an
  // existing choice. The list made here is freed by the caller.
  SetMessageField(f, caption, 'A', float(std::clamp(value, 1, n)), 1, float(n), 8, 0, picture, w, h);
  NewFieldChoiceList(f.choiceList);
  for (int i = 1; i <= n; ++i) SetFieldChoiceOption(*f.choiceList, i, captionOf(i));
}

}  // namespace

void EditInlayClearingParameters(TMillingPathSettings& s, TToolRecord& tool, uint8_t& exitCode) {
  ReadMillingPathSettings(s);
  TFields f;
  SetMessageField(f[0], 2155, 'W', float(s.tool), 0, kHighestTool, 8, 0, "CAM_Werkzeug.GIF", 200, 120);
  f[0].toolField = 1;
  SetMessageField(f[1], 1423, 'L', float(s.layer), 0, float(std::max<int32_t>(0, HighestLayer)), 8, 0, "CAM_LayerauswKl.GIF",
        203, 120);
  SetMessageField(f[2], 1478, 'S', s.width, -99.999f, 99.999f, 8, 3, "CAM_KontOffs.GIF", 159, 142);
  SetMessageField(f[3], 2951, 'S', s.inlayAllowance, -99.999f, 99.999f, 8, 3, "CAM_Schlichtoffset_103x95.GIF", 103, 95);
  ListField(f[4], 1480, s.raisedOrSunken, 2, GetRaisedSunkenCaption, "CAM_erh-vert_200x92.GIF", 200, 92);
  ListField(f[5], 1481, s.millingDirection, 2, GetMillingDirectionCaption, "CAM_MitlGegenl_200x93.GIF", 200, 93);
  SetMessageField(f[6], 1482, 'S', s.roundingAngle, 5, 180, 8, 3, "CAM_AbrundWink.GIF", 200, 141);
  SetMessageField(f[7], 2092, 'B', s.deleteSources == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142);
  SetMessageField(f[8], 2314, 'B', s.writeHeader == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107);
  ListField(f[9], 2896, s.clearingMethod, 4, GetClearingMethodCaption, "CAM_Abr\x84umverf1.GIF", 200, 142);
  // The literal is split because a hex escape takes in all hex digits that follow it; unsplit, the
  // b and e of the name would become part of the character code.
  SetMessageField(f[10], 2898, 'S', s.clearingOverlap, 0, 90, 8, 3, "CAM_\x9A" "berlapp.GIF", 200, 141);
  SetMessageField(f[11], 141, 'S', s.clearingAngle, -180, 180, 8, 3, "CAM_SchraffWink.GIF", 200, 142);
  exitCode = 0;
  const std::string title = GetMessageText(2952, -39) + " " + GetMessageText(757, -39);
  EditInputForm(title, f, 12, 0, 0, exitCode);
  // Freed before the first return, so a cancelled form releases its lists too.
  for (TInputField& field : f) {
    delete field.choiceList;
    field.choiceList = nullptr;
  }
  if (CloseRequested) exitCode = 3;
  if (exitCode == 3) return;
  s.tool = std::clamp<int16_t>(RoundedFieldValue(f[0], s.tool), 0, kHighestTool);
  s.layer = std::clamp<int16_t>(RoundedFieldValue(f[1], s.layer), 0, int16_t(std::max<int32_t>(0, HighestLayer)));
  s.width = TakenFieldValue(f[2], s.width);
  s.inlayAllowance = TakenFieldValue(f[3], s.inlayAllowance);
  TakeSharedOffsetFields(f, s);
  // Stored before the tool is checked: refusing the tool values ends the command as cancelled, but
  // the entered settings are kept.
  WriteMillingPathSettings(s);
  ReadToolRecord(tool, s.tool);
  if (!ConfirmToolValues(tool, kToolCheckAll)) exitCode = 3;
}

// --- the clearing -------------------------------------------------------------------------------

void MakeDoubleOffsetToScratch(const TMillingPathSettings& s, TCompensationSettings& comp, float b, float c) {
  MakeDoubleOffsetPath(s, comp, "", kPassColour, b, c);
  // The path of this offset or nothing: never an older pass.
  CopyOrAppendRecordFile(kInlaySecondOffsetFile, kInlayScratchFile, kCopyNew, -1);
  // Zero and negative codes both count as success. Making them 0 lets ClearInlayPocket test for
  // anything but 0, while a positive code stays set and stops the clearing.
  if (ErrorCode <= 0) ErrorCode = 0;
}

void HatchInlayPocket(const TMillingPathSettings& s, const TToolRecord& tool) {
  const float spacing = HatchDistance(s, tool);
  const float angle = float(s.clearingAngle * kDegree);
  const uint8_t sunken = s.raisedOrSunken == 2 ? 1 : 0;
  const int16_t colour = MapLayerToColorIndex(s.layer);
  if (s.clearingMethod == 1) {
    // The hatching leaves its lines in the file it is given, so it works on a copy and the pass in
    // VekAR3.TMP is kept.
    CopyOrAppendRecordFile(kInlayScratchFile, kHatchScratchFile, kCopyNew, -1);
    HatchInsideLastOffset(kHatchScratchFile, GetFrameFileName(), sunken, colour, LayoutArea, angle, 0.0f, spacing);
    CopyOrAppendRecordFile(kHatchScratchFile, kClearingFile, kCopyNew, -1);
  } else {
    EmptyVectorFile(kClearingFile);
    // This variant is handed the layer file itself, so VekAR10.TMP stays empty and the later
    // ordering finds no clearing paths there.
    HatchInsideLastOffsetToLayer(BuildLayerFileName(s.layer), GetFrameFileName(), sunken, colour, LayoutArea, angle,
                                 0.0f, spacing);
  }
}

// Makes a first ring from the pass and continues inward from it. The ring step b is half the hatch
// distance: 25 percent overlap at a tip radius of 3 gives 2.25. comp must come from the double
// offset before, whose side flag keeps the rings on the cutting side. The store is overwritten
// with the pass.
void ClearInlayPocketByRings(const TMillingPathSettings& s, const TToolRecord& tool, TCompensationSettings& comp,
                             const TExtentsPair& extents, float margin) {
  const float b = (1.0f - s.clearingOverlap / 100.0f) * tool.tipRadius;
  const float d = ComputeOffsetTolerance(LayoutArea, b);
  const int16_t colour = MapLayerToColorIndex(s.layer);
  CopyOrAppendRecordFile(kInlayScratchFile, kVectorStoreName, kCopyNew, -1);
  EmptyVectorFile(kClearingFile);
  if (ErrorCode == 0) {
    ErrorCode = -2;
    OffsetContourFile(kInlayScratchFile, comp.sideFlag, d, float(s.roundingAngle * kDegree), kOffsetCommandInnerLimit);
  }
  if (ErrorCode <= 0) {
    ErrorCode = 0;
    AssembleOffsetRing(kClearingFile, comp.sideFlag, colour, true, b, d);
  }
  DrawPanelBackground();
  // The extents are those of the prepared contours, while the pass lies margin outside them: a
  // radius of 3 and an allowance of 0.2 make that 3.2.
  const TExtentsPair grown = GrowExtentToLimits(extents, margin + d);
  const uint8_t sunken = s.raisedOrSunken == 2 ? 1 : 0;
  if (ErrorCode == 0) ClearInsideByOffsetRings(kClearingFile, GetFrameFileName(), sunken, colour, grown, comp, d, b, b, d);
}

void ClearInlayPocket(const TMillingPathSettings& s, const TToolRecord& tool, TCompensationSettings& comp,
                      const TExtentsPair& extents, float margin) {
  // Clearing paths of an earlier run must never reach this block.
  EmptyVectorFile(kClearingFile);
  // MakeClearingPaths orders the clearing file without looking at ErrorCode, so after a failed
  // pass it must find the file empty.
  if (ErrorCode != 0) return;
  if (s.clearingMethod == 1 || s.clearingMethod == 2) HatchInlayPocket(s, tool);
  else if (s.clearingMethod == 3) ClearInlayPocketByRings(s, tool, comp, extents, margin);
}

// --- the command --------------------------------------------------------------------------------

namespace {

bool OrderedMethod(int16_t method) { return method >= 1 && method <= 3; }

// Steps of the paths: the contour pass(es) and the clearing into the layer
// file of the current layer, one block.
void MakeClearingPaths(const TMillingPathSettings& s, TToolRecord tool, const TExtentsPair& extents) {
  const float r = ComputeToolRadiusAtDepth(tool);
  const float allowance = s.width, p = s.inlayAllowance;
  const int16_t colour = MapLayerToColorIndex(CurrentLayer);
  const std::string layerFile = GetCurrentLayerFileName();
  TCompensationSettings comp;
  ReadInlayCompensation(s, comp);
  const bool linkAlways = comp.linkAlways != 0;
  const float tolerance = HatchDistance(s, tool);
  TInlayBlock block;
  // The header comes before any path, because the hatching of method 2 may write straight into the
  // layer.
  WriteInlayPathHeader(layerFile, s, tool, s.tool, block);

  TVectorArray pass{};
  if (!(p > kNoFinishing)) {
    MakeDoubleOffsetToScratch(s, comp, r, allowance - r);
    LoadVectorFileToBuffer(kInlayScratchFile, pass);
    // The rings of method 3 overwrite the store, which needs no backup in this branch because its
    // one pass has already been made from it.
    ClearInlayPocket(s, tool, comp, extents, r + allowance);
    EmptyVectorFile(kBlockPathsFile);
    if (OrderedMethod(s.clearingMethod))
      OrderContoursByNearest(kClearingFile, kBlockPathsFile, pass, true, linkAlways, colour, tolerance);
    WriteVectorRecords(kBlockPathsFile, pass.records, size_t(pass.count), true);
  } else {
    // Example with r = 3, p = 20 and an allowance of 0.2: e is 0.6, so the roughing pass ends at
    // 3.8 and the finishing pass below at 3.2.
    const float e = r * p / 100.0f;
    MakeDoubleOffsetToScratch(s, comp, r, allowance - r + e);
    LoadVectorFileToBuffer(kInlayScratchFile, pass);
    if (s.clearingMethod == 3) {
      // The rings take the store for their own; the prepared contours wait.
      const std::string backup = MakeBackupName(kVectorStoreName);
      RenameFileReplacing(kVectorStoreName, backup);
      ClearInlayPocket(s, tool, comp, extents, r + allowance + e);
      // Replaces what the rings left in the store; the finishing offset below reads the prepared
      // contours from it.
      RenameFileReplacing(backup, kVectorStoreName);
    } else {
      ClearInlayPocket(s, tool, comp, extents, r + allowance + e);
    }
    // The clearing paths must reach the block file now, since the finishing offset below empties
    // VekAR10.TMP for its own first offset.
    EmptyVectorFile(kBlockPathsFile);
    if (OrderedMethod(s.clearingMethod))
      OrderContoursByNearest(kClearingFile, kBlockPathsFile, pass, true, linkAlways, colour, tolerance);
    WriteVectorRecords(kBlockPathsFile, pass.records, size_t(pass.count), true);
    FreeVectorBuffer(pass);
    MakeDoubleOffsetToScratch(s, comp, r, allowance - r);
    LoadVectorFileToBuffer(kInlayScratchFile, pass);
    WriteVectorRecords(kBlockPathsFile, pass.records, size_t(pass.count), true);
  }
  OrderContoursByNearest(kBlockPathsFile, layerFile, pass, false, linkAlways, colour, tolerance);
  FreeVectorBuffer(pass);
  PatchInlayPathHeader(layerFile, s, s.tool, extents, block);
}

}  // namespace

void RunInlayWithClearing() {
  bool marked = false;
  if (!TakeCommandSelection(marked)) return;
  TMillingPathSettings s;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  uint8_t exitCode = kInlayCancelled;
  if (AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) EditInlayClearingParameters(s, tool, exitCode);
  // The exit code starts as cancelled, so a refusal of the question about 3D records ends here
  // too, without the form being shown.
  if (exitCode == kInlayCancelled) {
    // Contours taken from the layer for the command alone go again.
    if (!marked) ClearVectorStore();
    return;
  }
  PrepareInlayContours(s, tool, nullptr, 0.00002f, true);
  const int32_t savedLayer = CurrentLayer;
  TExtentsPair extents{};
  // Measured before the paths are made, because the ring clearing may replace the store's
  // contents.
  ComputeFileExtents(kVectorStoreName, extents);
  if (ErrorCode == 0) {
    CurrentLayer = std::clamp<int32_t>(s.layer, 0, std::max<int32_t>(0, HighestLayer));
    MakeClearingPaths(s, tool, extents);
    // Set back before the contours are restored, which writes to the current layer.
    CurrentLayer = savedLayer;
  }
  if (marked) {
    RestoreInlayContours();
  } else {
    // The contours came from the layer, which still holds them.
    ClearVectorStore();
    // The parked copy is dropped instead of restored; flushing it would put the contours into the
    // layer a second time.
    EmptyVectorFile(kScratchStoreName);
  }
  DrawPanelBackground();
  ErrorCode = 0;
  RedrawFileView("", 2);
}

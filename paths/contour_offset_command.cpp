// The contour offset and contour path commands; see contour_offset_command.h.
//
// Sections: captions - forms - the offset path - the commands.
#include "paths/contour_offset_command.h"

#include <algorithm>
#include <cmath>

#include "cad/contour_direction.h"
#include "frame/data_slots.h"
#include "frame/file_copy.h"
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
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/contour_offset.h"
#include "paths/contour_order.h"
#include "paths/layer_output.h"
#include "paths/offset_results.h"
#include "paths/offset_rings.h"
#include "paths/offset_tolerances.h"
#include "paths/offset_variants.h"
#include "paths/path_blocks.h"
#include "paths/path_errors.h"
#include "paths/path_generation.h"
#include "paths/radius_compensation.h"
#include "paths/tool_table.h"
#include "ui/field_choice_list.h"
#include "view/extents.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/frame_file.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Written by the point reduction and then read by the offset engine, the 2D assembly and the
// extent computation, so it must keep its contents until the finishing path is built.
const char* const kReducedContoursFile = "VekAR14.TMP";

namespace {

// Input of RunContourOffsetPath, which does not fill it itself: the calling command must have
// written the oriented contours here first.
constexpr const char* kOrientedFile = "VekArZw.TMP";
constexpr const char* kFinishingFile = "VekAR3.TMP";
constexpr const char* kAssembledFile = "VekAR8.TMP";
constexpr const char* kDepthSourceFile = "VekAR2.TMP";
constexpr const char* kHatchFile = "VekAR9.TMP";
constexpr const char* kRingFile = "VekAR10.TMP";
// Our numbers where the usual ones mean something else.
constexpr int16_t kRaisedText = 4700, kSunkenText = 4701, kRingsText = 4702, kNoSuchLayerText = 4703;

// Right-aligns a message in exactly 8 characters. Trailing blanks go first, so that "Ring    "
// becomes "    Ring", and the cut to 8 keeps the unsigned subtraction 8 - size from wrapping
// round.
std::string Caption8(int16_t message) {
  std::string text = GetMessageText(message, -8);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > 8) text.resize(8);
  return std::string(8 - text.size(), ' ') + text;
}

}  // namespace

// --- captions -------------------------------------------------------------------------------

std::string GetCorrectionModeCaption(int value) {
  // The literals are padded by hand to the 8 characters that Caption8 gives the other lists.
  switch (value) {
    case 1: return "      2D";
    case 2: return "   2D+3D";
    case 3: return "      3D";
    default: return "   Error";
  }
}

std::string GetRaisedSunkenCaption(int value) {
  if (value == 1) return Caption8(kRaisedText);
  if (value == 2) return Caption8(kSunkenText);
  return "   Error";
}

std::string GetMillingDirectionCaption(int value) {
  if (value == 1) return Caption8(1472);
  if (value == 2) return Caption8(1473);
  return "   Error";
}

// Methods 1 and 2 clear with hatch lines (1 joins them to the finishing path, 2 does not) and 3
// clears with rings. For 4, RunContourOffsetPath has no clearing branch, so only the finishing
// path results.
std::string GetClearingMethodCaption(int value) {
  switch (value) {
    case 1: return Caption8(529);
    case 2: return Caption8(2897);
    case 3: return Caption8(kRingsText);
    case 4: return Caption8(531);
    default: return "   Error";
  }
}

// --- forms ------------------------------------------------------------------------------------

namespace {

using TFields = TInputField[kInputFieldEntries];
using TCaptionOf = std::string (*)(int);

void Picture(TInputField& f, const char* name, int w, int h) {
  f.pictureName = name;
  f.pictureWidth = int16_t(w);
  f.pictureHeight = int16_t(h);
}

void ToolField(TInputField& f, const TMillingPathSettings& s) {
  f.caption = GetMessageText(2155, -29);
  f.kind = 'W';
  f.value = float(s.tool);
  f.lowerLimit = 0;
  f.upperLimit = kHighestTool;
  f.width = 8;
  f.decimals = 0;
  f.toolField = 1;
  Picture(f, "CAM_Werkzeug.GIF", 200, 120);
}

void LayerField(TInputField& f, const TMillingPathSettings& s) {
  f.caption = GetMessageText(1423, -29);
  f.kind = 'L';
  f.value = float(s.layer);
  f.lowerLimit = 0;
  // The max keeps the upper limit from falling below the lower limit 0 when HighestLayer is
  // negative.
  f.upperLimit = float(std::max<int32_t>(0, HighestLayer));
  f.width = 8;
  f.decimals = 0;
  Picture(f, "CAM_LayerauswKl.GIF", 203, 120);
}

void NumberField(TInputField& f, int16_t message, float value, float lower, float upper) {
  f.caption = GetMessageText(message, -29);
  f.kind = 'S';
  f.value = value;
  f.lowerLimit = lower;
  f.upperLimit = upper;
  f.width = 8;
  f.decimals = 3;
}

// Values and options count from 1 to n. A stored value outside that range is clamped, so 0 shows
// the first option and 9 of 3 the last. The list made here is owned by the field until RunForm
// frees it, so a form with a list field has to end through RunForm.
void ListField(TInputField& f, int16_t message, int value, int n, TCaptionOf captionOf) {
  f.caption = GetMessageText(message, -29);
  f.kind = 'A';
  f.value = float(std::clamp(value, 1, n));
  f.lowerLimit = 1;
  f.upperLimit = float(n);
  f.width = 8;
  NewFieldChoiceList(f.choiceList);
  for (int i = 1; i <= n; ++i) SetFieldChoiceOption(*f.choiceList, i, captionOf(i));
}

void YesNoField(TInputField& f, int16_t message, uint8_t value) {
  f.caption = GetMessageText(message, -29);
  f.kind = 'B';
  // Only 'J' counts as yes; whatever else is stored shows as no.
  f.value = value == 'J' ? 1.0f : 0.0f;
  f.lowerLimit = 0;
  f.upperLimit = 1;
  f.width = 5;
}

void FreeLists(TFields& fields) {
  for (TInputField& f : fields) {
    delete f.choiceList;
    // Cleared so that a second pass over the same fields deletes nothing twice.
    f.choiceList = nullptr;
  }
}

std::string OffsetTitle() { return GetMessageText(1476, -20) + " " + GetMessageText(757, -39); }

// The callers compare the returned code, not the local exitCode, with 3. The choice lists are
// already freed on return, so code that reads the fields afterwards must not touch choiceList.
uint8_t RunForm(const std::string& title, TFields& fields, int count, int option) {
  uint8_t exitCode = 0;
  const uint8_t code = EditInputForm(title, fields, uint8_t(count), 0, option, exitCode);
  FreeLists(fields);
  return code;
}

}  // namespace

// Reads f[4] to f[11] by position, so it fits only a table laid out like the full form. Moving a
// field there means moving it here too.
void TakeSharedOffsetFields(const TInputField* f, TMillingPathSettings& s) {
  s.raisedOrSunken = RoundedFieldValue(f[4], s.raisedOrSunken);
  s.millingDirection = RoundedFieldValue(f[5], s.millingDirection);
  s.roundingAngle = TakenFieldValue(f[6], s.roundingAngle);
  s.deleteSources = YesNoFieldValue(f[7]);
  s.writeHeader = YesNoFieldValue(f[8]);
  s.clearingMethod = RoundedFieldValue(f[9], s.clearingMethod);
  s.clearingOverlap = TakenFieldValue(f[10], s.clearingOverlap);
  s.clearingAngle = TakenFieldValue(f[11], s.clearingAngle);
}

// The index of each field ties its setup to the read after RunForm. On exit code 3 the function
// returns before the first read, so the settings stay as they were; every other code, also the one
// for switching forms, takes the entered values over.
void EditContourOffsetFormFull(TMillingPathSettings& s, uint8_t& exitCode) {
  TFields f;
  ToolField(f[0], s);
  LayerField(f[1], s);
  // The width is added to the tool radius and may be negative: radius 0.5 with width -0.2 offsets
  // by about 0.3.
  NumberField(f[2], 1478, s.width, -99.999f, 99.999f);
  Picture(f[2], "CAM_KontOffs.GIF", 159, 142);
  ListField(f[3], 1479, s.correctionMode, 3, GetCorrectionModeCaption);
  Picture(f[3], "CAM_KorrVerfahren.GIF", 200, 62);
  ListField(f[4], 1480, s.raisedOrSunken, 2, GetRaisedSunkenCaption);
  Picture(f[4], "CAM_erh-vert_200x92.GIF", 200, 92);
  ListField(f[5], 1481, s.millingDirection, 2, GetMillingDirectionCaption);
  Picture(f[5], "CAM_MitlGegenl_200x93.GIF", 200, 93);
  NumberField(f[6], 1482, s.roundingAngle, 5, 180);
  Picture(f[6], "CAM_AbrundWink.GIF", 200, 141);
  YesNoField(f[7], 2092, s.deleteSources);
  Picture(f[7], "CAM_OrgLoesch.GIF", 158, 142);
  YesNoField(f[8], 2314, s.writeHeader);
  Picture(f[8], "CAM_SpeichMitWZ.GIF", 200, 107);
  ListField(f[9], 2896, s.clearingMethod, 4, GetClearingMethodCaption);
  Picture(f[9], "CAM_Abr\x84umverf1.GIF", 200, 142);
  NumberField(f[10], 2898, s.clearingOverlap, 0, 90);
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the b and e of the name would become part of the escape. The \x84 above needs no break,
  // as u is not a hex digit.
  Picture(f[10], "CAM_\x9A" "berlapp.GIF", 200, 141);
  NumberField(f[11], 141, s.clearingAngle, -180, 180);
  Picture(f[11], "CAM_SchraffWink.GIF", 200, 142);
  exitCode = RunForm(OffsetTitle(), f, 12, 2);
  if (exitCode == 3) return;
  s.tool = RoundedFieldValue(f[0], s.tool);
  s.layer = RoundedFieldValue(f[1], s.layer);
  s.width = TakenFieldValue(f[2], s.width);
  s.correctionMode = RoundedFieldValue(f[3], s.correctionMode);
  TakeSharedOffsetFields(f, s);
}

// Here raised/sunken and clearing sit at f[2] and f[3], so TakeSharedOffsetFields cannot be used.
// The settings not shown keep their stored values and still take effect in the path run.
void EditContourOffsetFormShort(TMillingPathSettings& s, uint8_t& exitCode) {
  TFields f;
  ToolField(f[0], s);
  LayerField(f[1], s);
  ListField(f[2], 1480, s.raisedOrSunken, 2, GetRaisedSunkenCaption);
  Picture(f[2], "CAM_erh-vert_200x92.GIF", 200, 92);
  ListField(f[3], 2896, s.clearingMethod, 4, GetClearingMethodCaption);
  Picture(f[3], "CAM_Abr\x84umverf1.GIF", 200, 142);
  exitCode = RunForm(OffsetTitle(), f, 4, 1);
  if (exitCode == 3) return;
  s.tool = RoundedFieldValue(f[0], s.tool);
  s.layer = RoundedFieldValue(f[1], s.layer);
  s.raisedOrSunken = RoundedFieldValue(f[2], s.raisedOrSunken);
  s.clearingMethod = RoundedFieldValue(f[3], s.clearingMethod);
}

void EditContourPathForm(TMillingPathSettings& s, uint8_t& exitCode) {
  TFields f;
  ToolField(f[0], s);
  LayerField(f[1], s);
  YesNoField(f[2], 2092, s.deleteSources);
  Picture(f[2], "CAM_OrgLoesch.GIF", 158, 142);
  YesNoField(f[3], 2314, s.writeHeader);
  Picture(f[3], "CAM_SpeichMitWZ.GIF", 200, 107);
  exitCode = RunForm(GetMessageText(3736, -20) + " " + GetMessageText(757, -39), f, 4, 0);
  if (exitCode == 3) return;
  s.tool = RoundedFieldValue(f[0], s.tool);
  s.layer = RoundedFieldValue(f[1], s.layer);
  s.deleteSources = YesNoFieldValue(f[2]);
  s.writeHeader = YesNoFieldValue(f[3]);
}

namespace {

// Runs the form until it ends with 8 (accept) or 3 (cancel). Settings are written to disk only
// after 8. A caller has to test exitCode for 3 even then, because a refused tool check turns an
// accepted form into a cancel, with the settings already saved.
void EditSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode, bool offsetForms) {
  ReadMillingPathSettings(settings);
  exitCode = 0;
  while (exitCode != 8 && exitCode != 3) {
    if (!offsetForms) EditContourPathForm(settings, exitCode);
    else if (settings.contourOffsetForm == 1) EditContourOffsetFormShort(settings, exitCode);
    else EditContourOffsetFormFull(settings, exitCode);
    // A pending program close overrides whatever the form returned; otherwise codes like 10 would
    // open another form.
    if (CloseRequested) exitCode = 3;
    if (exitCode == 10 && offsetForms) {
      // Code 10 swaps the short form (1) and the full form (2). Any other stored value shows the
      // full form and so changes to 1.
      settings.contourOffsetForm = settings.contourOffsetForm == 1 ? 2 : 1;
      // Back to 0, which is neither 8 nor 3, so the loop shows the other form with the values
      // entered so far.
      exitCode = 0;
    } else if (exitCode == 8 && settings.layer > HighestLayer) {
      ShowTitledMessage(GetMessageText(kNoSuchLayerText, -39) + "?\r\n" + GetMessageText(1423, -39));
      // The highest layer is offered instead and the form opens again, so an accepted layer number
      // does not exceed HighestLayer, or 0 if that is negative.
      settings.layer = int16_t(std::max<int32_t>(0, HighestLayer));
      exitCode = 0;
    }
  }
  if (exitCode != 8) return;
  WriteMillingPathSettings(settings);
  // The clamp keeps the record number within the tool table even for a negative tool. Such a tool
  // is then refused by the next line without asking for confirmation.
  ReadToolRecord(tool, std::clamp<int16_t>(settings.tool, 0, kHighestTool));
  if (settings.tool < 0 || !ConfirmToolValues(tool, kToolCheckAll)) exitCode = 3;
}

}  // namespace

void EditContourOffsetSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode) {
  EditSettings(settings, tool, exitCode, true);
}

void EditContourPathSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode) {
  EditSettings(settings, tool, exitCode, false);
}

// --- the offset path ------------------------------------------------------------------------------

// Overlap 50 gives lines 1.5 tip radii apart and rings half a tip radius apart.
float ClearingLineDistance(float overlap, float tipRadius) { return (2.0f - overlap / 100.0f) * tipRadius; }
// The factor falls from 1 at overlap 0 to 0.1 at 90, the form's upper limit, so the step stays
// above zero for a positive tip radius. At 100 it would be zero and the rings would no longer
// advance. The line distance at 90 is still 1.1 tip radii.
float ClearingRingStep(float overlap, float tipRadius) { return (1.0f - overlap / 100.0f) * tipRadius; }

namespace {

// Values shared by the steps of one run. The two pointers refer to the caller's settings and tool
// and are not owned, so the struct must not outlive RunContourOffsetPath.
struct TOffsetRun {
  const TMillingPathSettings* s = nullptr;
  TToolRecord* tool = nullptr;
  TCompensationSettings block7{};
  uint8_t side = 0;
  int16_t colour = 0;
  // b is the tool radius at depth plus the width; d is the distance derived from b that the engine
  // really offsets by. The steps that turn the engine's result into a path need both.
  float b = 0, d = 0;
  std::string layerFile;
  TExtentsPair extent{};
};

void AppendOffsetPath2D(const TOffsetRun& r, const std::string& output) {
  AssembleOffsetPath(kReducedContoursFile, kAssembledFile, r.side, r.d, r.b, r.colour, true);
  CopyOrAppendRecordFile(kAssembledFile, output, 0, -1);
}

void BuildOffsetDepthPath(const TOffsetRun& r, const std::string& output) {
  // Side and d must be the ones the engine was run with, as the work files hold the result for
  // just that pair.
  WriteOffsetResultFiles("", kDepthSourceFile, r.side, r.d, r.b, 0.0f, 0, -1, 1);
  // As b is the radius at depth plus the width, the divisor comes down to radius at depth minus
  // tip radius. With radius 0.5, tip 0.1 and width 0.2, b is 0.7, the divisor 0.4 and the scale
  // 1.75.
  const float scale = r.b / (r.b - (r.tool->tipRadius + r.s->width));
  BuildDepthPathFromOffsets(kDepthSourceFile, output, r.s->correctionMode == 3 ? 1 : 0, r.colour,
                            r.tool->plungeDepth, scale);
}

// Method 2 (not joined) hatches straight into the layer file. Method 1 goes through a scratch
// file, because the lines have to be put in order together with the finishing path before they
// reach the layer.
void ClearInsideOffsetPath(const TOffsetRun& r, bool joined, const TVectorArray& finishing) {
  const float s = ClearingLineDistance(r.s->clearingOverlap, r.tool->tipRadius);
  const float angle = float(r.s->clearingAngle * kDegree);
  const uint8_t sunken = r.s->raisedOrSunken == 2 ? 1 : 0;
  if (!joined) {
    HatchInsideLastOffsetToLayer(r.layerFile, GetFrameFileName(), sunken, r.colour, LayoutArea, angle, 0.0f, s);
    return;
  }
  // The hatch file starts as a fresh copy of the finishing path, so lines of an earlier run do not
  // remain in it.
  CopyOrAppendRecordFile(kFinishingFile, kHatchFile, kCopyNew, -1);
  HatchInsideLastOffset(kHatchFile, GetFrameFileName(), sunken, r.colour, LayoutArea, angle, 0.0f, s);
  OrderContoursByNearest(kHatchFile, r.layerFile, finishing, true, r.block7.linkAlways != 0, r.colour, s);
}

void ClearInsideByOffsetRingsPath(const TOffsetRun& r, const TVectorArray& finishing) {
  // Needs r.extent, which the caller sets only after a successful offset. The contours' box is
  // widened by d to make room for the offset path.
  const TExtentsPair rect = GrowExtentToLimits(r.extent, r.d);
  WriteVectorRecords(kRingFile, nullptr, 0, false);
  const uint8_t sunken = r.s->raisedOrSunken == 2 ? 1 : 0;
  ClearInsideByOffsetRings(kRingFile, GetFrameFileName(), sunken, r.colour, rect, r.block7, r.d,
                           ClearingRingStep(r.s->clearingOverlap, r.tool->tipRadius), r.b, r.d);
  OrderContoursByNearest(kRingFile, r.layerFile, finishing, false, r.block7.linkAlways != 0, r.colour, 2 * r.b);
}

}  // namespace

// Runs reduction, offset, finishing path and clearing in turn. Each stage is skipped once
// ErrorCode is set, while the scratch files are emptied regardless. Output goes to the file of
// CurrentLayer, so the caller must have switched layers before. An extent left at its default
// means that the offset did not succeed.
void RunContourOffsetPath(const TMillingPathSettings& settings, TToolRecord& tool, TExtentsPair& extent) {
  TOffsetRun r;
  r.s = &settings;
  r.tool = &tool;
  ReadCompensationSettings(r.block7);
  // The engine leaves ErrorCode unchanged on success, and the stages below test for exactly 0, so
  // a leftover code would skip them all.
  ErrorCode = 0;
  extent = TExtentsPair{};
  // The engine's side 1 lies to the right of the direction of travel, side 0 to the left.
  r.side = settings.millingDirection == 2 ? 1 : 0;
  r.layerFile = GetCurrentLayerFileName();
  r.colour = MapLayerToColorIndex(CurrentLayer);
  if (settings.correctionMode == 3 && !(tool.angle > 0)) ErrorCode = kErrorNoFlankAngle;
  r.b = ComputeToolRadiusAtDepth(tool) + settings.width;
  r.d = ComputeOffsetTolerance(LayoutArea, r.b);
  if (tool.ballRadius > 0) ShowMessageNumber(1105);
  // The ErrorCode test keeps an earlier error from being replaced. A negative width can use up the
  // tip: tip 0.1 with width -0.1 gives 0 and ends here. The negated comparison also catches a NaN.
  if (ErrorCode == 0 && !(tool.tipRadius + settings.width > 0.001f)) ErrorCode = kErrorNoCuttingRadius;
  // The store stays as it came: the reduction writes a scratch file.
  WriteVectorRecords(kReducedContoursFile, nullptr, 0, false);
  if (ErrorCode == 0) {
    ReduceContourPoints(kOrientedFile, kReducedContoursFile, 12, 0.0001f, -float(r.block7.reductionMode), r.d,
                        0.01f);
    // The side follows the milling direction alone; this reversal brings in raised or sunken. Seen
    // along the original travel, raised (1) ends up on the right both for direction 1 (left,
    // reversed) and 2 (right, kept), and sunken (2) on the left for both. The direction thus
    // changes the travel but not the side that is cut. It has to happen before the offset reads
    // the file.
    if (settings.millingDirection == settings.raisedOrSunken) ReverseFileContours(kReducedContoursFile, 12);
  }
  if (ErrorCode == 0) {
    OffsetContourFile(kReducedContoursFile, r.side, r.d, float(settings.roundingAngle * kDegree),
                      kOffsetCommandInnerLimit);
  }
  if (ErrorCode == 0) {
    // Measured on the reduced contours, not on the offset path. The ring clearing and the path
    // header both use this box.
    ComputeFileExtents(kReducedContoursFile, extent);
    r.extent = extent;
  }
  DrawPanelBackground();
  // Emptied even after an error, so that the load below cannot pick up the finishing path of an
  // earlier run.
  WriteVectorRecords(kFinishingFile, nullptr, 0, false);
  if (ErrorCode == 0) {
    // Depth correction needs a flank angle. Mode 2 without one falls back to the plain 2D path;
    // mode 3 without one has already set an error above.
    if (tool.angle > 0 && settings.correctionMode > 1) BuildOffsetDepthPath(r, kFinishingFile);
    else AppendOffsetPath2D(r, kFinishingFile);
  }
  TVectorArray finishing;
  LoadVectorFileToBuffer(kFinishingFile, finishing);
  const int16_t method = settings.clearingMethod;
  // Pure 3D correction is not combined with clearing: methods 1 to 3 bring up a message instead,
  // and the finishing path is still written.
  if (settings.correctionMode == 3 && method >= 1 && method <= 3) {
    ShowTitledMessage(GetMessageText(2899, -39) + "\r\n " + GetMessageText(2900, -39));
  } else if (ErrorCode == 0) {
    if (method == 1 || method == 2) ClearInsideOffsetPath(r, method == 1, finishing);
    else if (method == 3) ClearInsideByOffsetRingsPath(r, finishing);
  }
  // The finishing path after the clearing paths.
  if (finishing.count > 0) WriteVectorRecords(r.layerFile, finishing.records, size_t(finishing.count), true);
  FreeVectorBuffer(finishing);
  // Only positive codes are reported. The command sets ErrorCode back to 0 afterwards.
  if (ErrorCode > 0) ReportGlobalError();
}

// --- the commands ------------------------------------------------------------------------------------

namespace {

// Opens a path block at the end of the current layer file when asked;
// gives back the file's size after the header (or before, without one).
struct TBlock {
  bool header = false;
  // A negative start means that no header was written. before is the record count from which
  // CloseBlock judges whether a path was added.
  int32_t start = -1, start2 = -1, before = 0;
  TToolPathHeader pathHeader{};
};

void OpenBlock(TBlock& b, const TMillingPathSettings& s, const TToolRecord& tool) {
  int slot = 0;
  OpenDataFileSlot(GetCurrentLayerFileName(), 1, slot, 2);
  if (slot == 0) return;
  // Taken before the header attempt, so that it holds when no header is wanted or written.
  b.before = DataFileSlotSize(slot);
  if (s.writeHeader == 'J' && s.tool >= 0) {
    SeekSlotEnd(slot);
    WritePathHeaderToSlot(int16_t(CurrentLayer), slot, tool, b.start, b.start2, b.pathHeader, kMillingPathHeaderKind);
    b.header = b.start >= 0;
    // Counted again so that the header itself does not pass for a path. With 100 records and a
    // header of 2, before becomes 102: an end of 102 is an empty block, 150 a filled one.
    if (b.header) b.before = DataFileSlotSize(slot);
  }
  // Closed here because the path steps that follow open the layer file themselves by name.
  CloseDataFileSlot(slot);
}

// Completes the block; an empty one goes again. True when a path was appended.
bool CloseBlock(TBlock& b, const TExtentsPair& extent) {
  int slot = 0;
  OpenDataFileSlot(GetCurrentLayerFileName(), 1, slot, 2);
  // Reported as nothing appended, which makes SettleSources keep the sources.
  if (slot == 0) return false;
  const int32_t end = DataFileSlotSize(slot);
  const bool appended = end > b.before;
  if (b.header && appended) {
    PatchPathFileHeader(slot, extent, b.pathHeader, end, b.start);
  } else if (b.header) {
    // Truncation cuts at the current position, so the seek to the header's start must come first.
    // The file then ends where it did before OpenBlock.
    SeekDataFileSlot(slot, b.start);
    plat::Truncate(DataFileSlotFile(slot));
  }
  // Read after the truncation, or the count would include the removed header. CurrentLayer must
  // still be the target layer here.
  LayerRecordCounts[CurrentLayer] = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
  return appended;
}

// Keeps or deletes the sources; nothing appended keeps them in any case.
void SettleSources(const TMillingPathSettings& s, bool marked, bool appended) {
  if (s.deleteSources != 'J' || !appended) {
    // The records in the store go back to the layer they came from, which is why CurrentLayer has
    // to be restored before this function is called.
    if (marked) FlushVectorStoreToCurrentLayer();
    return;
  }
  if (marked) {
    // Painting in the paper colour takes the sources off the screen. It needs the store's records,
    // so it comes before the clearing.
    DrawVectorFile(kVectorStoreName, 13, PaperColor, 0);
    ClearVectorStore();
    return;
  }
  WriteVectorRecords(GetCurrentLayerFileName(), nullptr, 0, false);
  LayerRecordCounts[CurrentLayer] = 0;
  if (HasTextLines()) DeleteTextLinesOfLayer(int16_t(CurrentLayer));
}

}  // namespace

void RunContourOffsetPathCommand() {
  bool marked = false;
  if (!TakeCommandSelection(marked)) return;
  TMillingPathSettings settings;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  // Starts as cancel, so that a refused record question skips the whole run just like a cancelled
  // form.
  uint8_t exitCode = 3;
  if (AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) EditContourOffsetSettings(settings, tool, exitCode);
  if (exitCode != 3) {
    // Taken before the first change to a layer file, so that undo covers both the new path and
    // deleted sources.
    TakeUndoSnapshot(14);
    WriteVectorRecords(kOrientedFile, nullptr, 0, false);
    AppendContoursOriented(kVectorStoreName, kOrientedFile, false, true, false);
    const int32_t savedLayer = CurrentLayer;
    // GetCurrentLayerFileName and the record counts follow CurrentLayer, so switching it sends
    // header, path and count to the chosen layer.
    CurrentLayer = std::clamp<int32_t>(settings.layer, 0, std::max<int32_t>(0, HighestLayer));
    TBlock block;
    OpenBlock(block, settings, tool);
    TExtentsPair extent{};
    RunContourOffsetPath(settings, tool, extent);
    const bool appended = CloseBlock(block, extent);
    // Has to stand between the two calls: CloseBlock works on the target layer, SettleSources on
    // the source layer.
    CurrentLayer = savedLayer;
    SettleSources(settings, marked, appended);
  }
  DrawPanelBackground();
  ErrorCode = 0;
  RedrawFileView("", 2);
}

// Puts the contours on the chosen layer as a tool path without any offset: the store is copied as
// it is between OpenBlock and CloseBlock.
void RunContourPathCommand() {
  ErrorCode = 0;
  // Asked before the store is filled from the layer; afterwards a real selection could not be told
  // from a whole layer, and SettleSources depends on the difference.
  const bool marked = StoreHoldsSelection();
  FillSelectionFromCurrentLayer();
  if (ErrorCode != 0) return;  // the main loop reports it
  TMillingPathSettings settings;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  uint8_t exitCode = 3;
  if (AskStripToolAnd3DRecords(kVectorStoreName, 12, 5)) EditContourPathSettings(settings, tool, exitCode);
  if (exitCode != 3) {
    TakeUndoSnapshot(14);
    const int32_t savedLayer = CurrentLayer;
    CurrentLayer = std::clamp<int32_t>(settings.layer, 0, std::max<int32_t>(0, HighestLayer));
    TBlock block;
    OpenBlock(block, settings, tool);
    // The header spans the path as it is cut: arcs and curves by their rims.
    TExtentsPair extent{};
    GetContourFileExtent(kVectorStoreName, extent);
    // Must run while CurrentLayer is the target and the block is open, so that the records land
    // behind the header and CloseBlock finds the file grown.
    CopyFileBlocks(kVectorStoreName, GetCurrentLayerFileName(), true);
    const bool appended = CloseBlock(block, extent);
    CurrentLayer = savedLayer;
    SettleSources(settings, marked, appended);
  }
  ErrorCode = 0;
  RedrawFileView("", 2);
}

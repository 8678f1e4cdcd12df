// Relief milling with up to three tools.
//
// Sections: the block and the settings; the passes; checks and services;
// the commands.
#include "relief/machining/relief_layer_milling.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/vector_store.h"
#include "paths/contour_groups.h"
#include "paths/self_intersection.h"
#include "paths/tool_table.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_smoothing.h"
#include "relief/machining/clearing_layers.h"
#include "relief/machining/layer_milling_dialogs.h"
#include "relief/machining/relief_draping.h"
#include "relief/machining/relief_milling_services.h"
#include "relief/machining/relief_reduction.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "view/redraw.h"

// --- the block and the settings ------------------------------------------------------------------

void ReadLayerMillingBlock(TLayerMillingBlock& b) { GetParamBlock(kLayerMillingBlock, &b, sizeof b); }
// The struct is stored as a raw byte image, so its member order, packing and size are the stored
// format: changing any of them changes how blocks already saved are read back. The reader above
// must use the same struct.
void WriteLayerMillingBlock(const TLayerMillingBlock& b) { PutParamBlock(kLayerMillingBlock, &b, sizeof b); }
void ReadGeneralSettings(TGeneralSettings& g) { GetParamBlock(kGeneralSettingsBlock, &g, sizeof g); }
void WriteGeneralSettings(const TGeneralSettings& g) { PutParamBlock(kGeneralSettingsBlock, &g, sizeof g); }

namespace {

// With a step-over of 0.6 the relief may be thinned with a tolerance of 0.6 * 0.25 = 0.15.
constexpr float kReductionShare = 0.25f;  // the reduction tolerance: a quarter of the step-over
constexpr int16_t kFlankWarning[3] = {2614, 2615, 2616};
constexpr int16_t kPromptBackground = 261, kPromptText = 274;


}  // namespace

// Collects values from three places: the general settings block, the clearing angle step and the
// compensation settings. Both kinds of command read them once, in StartMilling, and hand the same
// set to each pass.
void ReadMillingSettings(TMillingSettings& m) {
  TGeneralSettings general;
  ReadGeneralSettings(general);
  m.rampAngle = general.rampAngle;
  m.allowance = std::max(0.0f, float(general.allowance));  // a copy: the block is packed
  // std::max returns its first argument when the comparison is false, so NaN and negative values
  // are already 0 here; this test catches positive infinity.
  if (!std::isfinite(m.allowance)) m.allowance = 0;
  m.tolerance = general.tolerance;
  // The stored angle step is in degrees and TMillingSettings keeps radians, so 90 becomes about
  // 1.5708.
  m.spiralStep = float(double(ReadClearingAngleStep()) * kDegree);
  ReadCompensationSettings(m.path);
}

// Merges the three sources a clearing strategy needs: the slot, its tool and the shared settings.
// The first-layer offset and the clearance data are not set here; the finishing commands and
// RunFinishingPass fill them in afterwards on their own copy.
TClearingRun MakeClearingRun(const TLayerMillingSlot& slot, const TToolRecord& tool, const TMillingSettings& m) {
  TClearingRun run;
  run.tolerance = m.tolerance;
  run.settings = m.path;
  run.hatchAngle = slot.hatchAngle;
  run.cornerRadius = slot.cornerRadius;
  run.spiralStep = m.spiralStep;
  run.layerCount = slot.layers;
  run.rampAngle = m.rampAngle;
  run.allowance = m.allowance;
  run.percent = slot.stepPercent;
  run.ball = tool.ballRadius;
  run.tip = tool.tipRadius;
  run.letter = slot.letter;
  run.direction = slot.direction;
  return run;
}

// --- the passes ----------------------------------------------------------------------------------

namespace {

// Letters the first two tools clear with.
constexpr const char* kUpperPassLetters = "ABCDEFHIKLMNOPRTVWYZarsz";

// Shared body of the roughing and intermediate passes. The relief is reduced into a work copy, the
// copy is compensated into a second work file, and the paths are generated from that. Each stage
// runs only if the one before left no error, and control falls through to the end without an early
// return, so both work files are erased on failure too.
TCompensationResult RunUpperPass(const std::string& reliefName, const std::string& contourName,
                                 const TToolRecord& tool, const TClearingRun& run, int outlinePercent,
                                 bool withOutline, int layer, TCompensationMethod method, bool zeroPlane,
                                 bool reduction) {
  assert(layer == kSlotPathLayers[kRoughingSlot] || layer == kSlotPathLayers[kIntermediateSlot]);
  // The tests below read this global, so an error left by an earlier quiet file call would skip
  // the whole pass.
  QuietFileError = 0;
  const float step = PercentOfToolRadius(run.percent, tool.ballRadius, tool.tipRadius);
  // Called without reduction as well, with -1 as the tolerance, because the steps below read
  // kPassReliefName and not the original relief. With ball 1, tip 0.5 and 40 percent the step is
  // 0.6 and the tolerance 0.15.
  ReduceReliefFile(reliefName, kPassReliefName, reduction ? step * kReductionShare : -1.0f);
  TCompensationResult result = 0;
  TReliefHeader h;
  if (QuietFileError == 0) ReadReliefFileHeader(kPassReliefName, h);
  if (QuietFileError == 0) {
    // Copies, so that only the compensation sees the widened radii. The tool header written
    // further down still carries the real tool.
    float tip = tool.tipRadius, outer = tool.shankRadius;
    EnlargeToolByGridStep(tip, outer, method, h.stepX, h.stepY);
    CompensateReliefForTool(kPassReliefName, kCompensatedPassName, method, tip, tool.angle, tool.ballRadius, outer);
  }
  result = TakeCompensationResult();
  if (result == 0) {
    // A global that has to be set before the generators start. It is not restored, so each pass
    // sets it anew.
    ClearingZeroPlaneFlag = zeroPlane;
    const std::string pathName = BuildPLayerFileName(layer);
    // The header has to be written before the generators run, as the path records follow it in the
    // same file.
    WriteToolHeaderFile(tool, layer, pathName);
    // With a letter outside the set no generator is called, and the path file holds the tool
    // header alone.
    if (IsLetterInSet(run.letter, kUpperPassLetters)) {
      // The outline goes into the path file first, so it is cut before the area is cleared.
      if (withOutline) GenerateClearingOutlinePass(kCompensatedPassName, pathName, outlinePercent, run);
      GenerateReliefClearingPaths(kCompensatedPassName, pathName, contourName, run);
    }
    result = TakeCompensationResult();
  }
  EraseFileQuiet(kCompensatedPassName);
  EraseFileQuiet(kPassReliefName);
  return result;
}

}  // namespace

TCompensationResult RunRoughingPass(const std::string& reliefName, const std::string& contourName,
                                    const TToolRecord& tool, const TClearingRun& run, int outlinePercent,
                                    TCompensationMethod method, bool zeroPlane, bool reduction) {
  // Roughing always asks for the outline pass, with the slot's own percentage.
  return RunUpperPass(reliefName, contourName, tool, run, outlinePercent, true, kSlotPathLayers[kRoughingSlot],
                      method, zeroPlane, reduction);
}

TCompensationResult RunIntermediatePass(const std::string& reliefName, const std::string& contourName,
                                        const TToolRecord& tool, const TClearingRun& run,
                                        TCompensationMethod method, bool zeroPlane, bool reduction) {
  // The 0 is never used as a percentage: with the outline switched off, RunUpperPass does not look
  // at it.
  return RunUpperPass(reliefName, contourName, tool, run, 0, false, kSlotPathLayers[kIntermediateSlot], method,
                      zeroPlane, reduction);
}

// Unlike the upper passes, this one compensates the given relief directly, without a reduced copy
// and with the tool's real radii. Accuracy between the grid nodes comes from the clearance data
// handed to the generators instead of from a widened tool.
TCompensationResult RunFinishingPass(const std::string& reliefName, const std::string& contourName,
                                     const TToolRecord& tool, const TClearingRun& run, int outlinePercent,
                                     bool outlinePass, TCompensationMethod method, bool zeroPlane, bool smoothing) {
  QuietFileError = 0;
  CompensateReliefForTool(reliefName, kCompensatedPassName, method, tool.tipRadius, tool.angle, tool.ballRadius,
                          tool.shankRadius);
  TCompensationResult result = TakeCompensationResult();
  if (result == 0) {
    ClearingZeroPlaneFlag = zeroPlane;
    // Source and target are the same file, so the generators below read the smoothed surface.
    // Smoothing has to follow the compensation, which writes this file.
    if (smoothing) SmoothReliefFile(kCompensatedPassName, kCompensatedPassName, kFinishingSmoothing);
    const std::string pathName = BuildPLayerFileName(kSlotPathLayers[kFinishingSlot]);
    WriteToolHeaderFile(tool, kSlotPathLayers[kFinishingSlot], pathName);
    // The compensated relief is exact at its nodes only: every draped
    // sample keeps the tool off the relief itself, between nodes too.
    TClearingRun last = run;
    // This names the uncompensated relief, while the generators take their surface from
    // kCompensatedPassName. Swapping the two would measure the clearance against a surface that
    // already contains the tool shape.
    last.clearance.reliefName = reliefName;
    last.clearance.tool = TToolShape{tool.tipRadius, tool.angle, tool.ballRadius, tool.shankRadius};
    if (outlinePass) GenerateClearingOutlinePass(kCompensatedPassName, pathName, outlinePercent, last);
    GenerateReliefClearingPathsLast(kCompensatedPassName, pathName, contourName, last);
    result = TakeCompensationResult();
  }
  EraseFileQuiet(kCompensatedPassName);
  return result;
}

// --- checks and services -------------------------------------------------------------------------

void EnlargeToolByGridStep(float& tip, float& outer, int method, float xStep, float yStep) {
  const float g = std::max(xStep, yStep);
  // Only the low three bits select the factor. Method 9 gives 9 & 7 = 1 and doubles the step: with
  // grid steps 0.1 and 0.2 a tip of 0.5 becomes 0.9. Method 10 gives 2, and the tip becomes 0.7.
  const float factor = (method & 7) < 2 ? 2.0f : 1.0f;
  tip += factor * g;
  outer += factor * g;
}

// The result only says whether contours exist. Declining the question or having open contours does
// not turn it to false, so the run can go on after the message.
bool CheckBoundaryContours() {
  if (GetFileByteSizeQuiet(kBoundaryContoursName) < 4) return false;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kBoundaryContoursName, -1, records);
  const bool penUp = std::any_of(records.begin(), records.end(),
                                 [](const TVectorRecord& r) { return r.type == kRecLinePoint && r.z <= kPenUpZ; });
  // Recoding comes before the closed test, since it changes where contours start and so what that
  // test sees as one contour.
  if (penUp && AskYesNo(GetMessageLine(2240) + "?") == 1) RecodeContourStarts(kBoundaryContoursName, 0);
  if (!CheckAllContoursClosed(kBoundaryContoursName)) ShowTitledMessage(GetMessageLine(1395));
  return true;
}

// Only the first matching group is named, in the order radius, feeds, station. A tool that fails
// on both radius and feed shows the radius message; the feed message appears on the next attempt.
void ShowToolCheckFailure(int16_t title, uint8_t bits) {
  std::string text = GetMessageLine(title) + "\r\n";
  if (bits & kToolCheckRadius) {
    text += GetMessageLine(1032);
  } else if (bits & (kToolCheckFeedXY | kToolCheckFeedZ)) {
    text += GetMessageLine(1033);
  } else if (bits & kToolCheckStation) {
    text += GetMessageLine(1034);
  }
  ShowTitledMessage(text);
}

// --- the commands --------------------------------------------------------------------------------

namespace {

// Steps 1-3 of every run: the current relief, its extent (refused with
// positive depths under the Z-zero flag) as a depth range.
bool TakeMillingExtent(TVectorRecord& low, TVectorRecord& high) {
  ErrorCode = 0;
  if (!RequireCurrentRelief()) return false;
  // A float relief is measured from its own work file, and the Z-zero flag enters only later, in
  // the normalising step. The other branch passes the flag to the box query already.
  if (FloatReliefMode) {
    GetReliefFileExtent(kFloatWorkReliefName, low, high);
  } else {
    GetCurrentReliefBox(low, high, ReliefZeroFlag != 0);
  }
  TVectorExtentsPair extents{low, high};
  if (!WarnPositiveDepth(extents)) return false;
  // Done last, after the refusal has looked at the depths as read. Both commands later store
  // high.z as the depth range, so they rely on this conversion.
  NormaliseDepthRange(low, high, ReliefZeroFlag != 0);
  return true;
}

// Decided by the strategy letter alone.
bool NeedsCleanContours(const TLayerMillingSlot& s) { return s.letter == 'D' || s.letter == 'E' || s.letter == 'F'; }

// Redraw, start time, the path layers erased, the settings read.
void StartMilling(TMillingSettings& m) {
  RedrawFileView("", kReliefViewKind);
  MarkWorkStartTime();
  // This destroys the previous paths, so StartMilling may be called only once the dialog, the tool
  // checks and the contour check have all let the run through.
  for (int n = 0; n <= kLastPathLayer; ++n) EraseFileQuiet(BuildPLayerFileName(n));
  ReadMillingSettings(m);
}

void Prompt(int16_t message) {
  ShowPromptLine(0, "", kPromptBackground, kPromptText);
  ShowPromptLine(1, GetMessageLine(message), kPromptBackground, kPromptText);
}

void ShowFlankWarning() {
  ShowTitledMessage(GetMessageLine(kFlankWarning[0]) + "\r\n" + GetMessageLine(kFlankWarning[1]) + "\r\n" +
                    GetMessageLine(kFlankWarning[2]));
}

}  // namespace

// Runs in three stages: extent and dialog, then the checks, then up to three passes in the order
// roughing, intermediate, finishing. Each early return lies before StartMilling, so a cancelled or
// refused run leaves the old path files in place.
void RunReliefLayerMilling() {
  TVectorRecord low{}, high{};
  if (!TakeMillingExtent(low, high)) return;
  TToolRecord tools[3];
  for (TToolRecord& t : tools) SetToolRecordDefaults(t, 274);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  // Asked before the dialog opens, because the dialog is told whether contours exist.
  const bool contours = CheckBoundaryContours();
  if (EditLayerMillingSlots(b, tools, contours) == kSlotsCancelled) return;
  // Saved before the tools are checked, so a run refused below does not lose what was entered.
  WriteLayerMillingBlock(b);
  // The loop only collects the verdict and does not stop at the first bad tool, so each failing
  // tool gets its own box. The second flag limits the flank warning to one box even if both upper
  // tools are affected.
  bool cancelled = false, warned = false;
  const bool finishingUsed = SlotHasTool(b.slots[kFinishingSlot]);
  for (int i = 0; i < 3; ++i) {
    if (!SlotHasTool(b.slots[i])) continue;
    const uint8_t bits = CheckToolValues(tools[i], kMillingToolChecks);
    if (bits != 0) {
      ShowToolCheckFailure(kSlotTitles[i], bits);
      cancelled = true;
    }
    // A roughing or intermediate tool with a smaller flank angle than the
    // finishing tool leaves material the finishing tool cannot reach.
    if (i < kFinishingSlot && finishingUsed && !warned && tools[i].angle < tools[kFinishingSlot].angle) {
      ShowFlankWarning();
      warned = true;
    }
  }
  if (cancelled) return;
  // The costly path test runs only if some slot uses one of these strategies; a true result ends
  // the command before anything is erased.
  if (std::any_of(std::begin(b.slots), std::end(b.slots), NeedsCleanContours) &&
      CheckPathSelfIntersections(kBoundaryContoursName, 0, 0))
    return;
  TMillingSettings m;
  StartMilling(m);
  const std::string relief = GetCurrentReliefFileName();
  const bool zero = ReliefZeroFlag != 0;
  const uint8_t* bytes = BlockBytes(b);
  TCompensationResult result = 0;
  // Besides starting the pass, this decides how finishing works below: without roughing, finishing
  // has to take over the outline and the layers.
  const bool roughing = SlotHasTool(b.slots[kRoughingSlot]);
  if (roughing) {
    Prompt(kSlotTitles[kRoughingSlot]);
    const TLayerMillingSlot& s = b.slots[kRoughingSlot];
    result = RunRoughingPass(relief, kBoundaryContoursName, tools[kRoughingSlot],
                             MakeClearingRun(s, tools[kRoughingSlot], m), s.outlinePercent, kLayerMillingMethod, zero,
                             bytes[kRoughingReductionByte] != 0);
  }
  // The result starts at 0 and an unused slot leaves it alone, so skipping a slot does not hold up
  // the next one, while a failed pass blocks those after it.
  if (SlotHasTool(b.slots[kIntermediateSlot]) && result == 0) {
    Prompt(kSlotTitles[kIntermediateSlot]);
    const TLayerMillingSlot& s = b.slots[kIntermediateSlot];
    result = RunIntermediatePass(relief, kBoundaryContoursName, tools[kIntermediateSlot],
                                 MakeClearingRun(s, tools[kIntermediateSlot], m), kLayerMillingMethod, zero,
                                 bytes[kIntermediateReductionByte] != 0);
  }
  if (finishingUsed && result == 0) {
    Prompt(kSlotTitles[kFinishingSlot]);
    const TLayerMillingSlot& s = b.slots[kFinishingSlot];
    TClearingRun run = MakeClearingRun(s, tools[kFinishingSlot], m);
    // After roughing one layer is enough: a slot set to 4 layers runs 1, and without roughing it
    // runs all 4. An intermediate pass alone does not shorten it.
    run.layerCount = roughing ? 1 : s.layers;
    run.firstLayerOffset = bytes[kFirstLayerByte] != 0;
    result = RunFinishingPass(relief, kBoundaryContoursName, tools[kFinishingSlot], run, s.outlinePercent, !roughing,
                              kLayerMillingMethod, zero, bytes[kSmoothingByte] != 0);
  }
  // Reached after a failed pass too, so the output mode and depth range are stored whatever the
  // result.
  StoreReliefMillingResult(high.z);
  ShowCompensationError(result);
}

namespace {

// Single-tool counterpart of RunReliefLayerMilling, with the same order of extent, dialog, checks,
// StartMilling and pass, so the returns before StartMilling keep the old path files.
void RunOneSlot(int slotIndex, int16_t caption, int16_t command, int mode) {
  // The intermediate slot must not come here: the branch at the end treats everything except
  // finishing as roughing.
  assert(slotIndex == kRoughingSlot || slotIndex == kFinishingSlot);
  TVectorRecord low{}, high{};
  if (!TakeMillingExtent(low, high)) return;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 274);
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  // The form edits this copy and the block side by side. They are joined again below, before the
  // block is saved.
  TLayerMillingSlot slot = b.slots[slotIndex];
  const bool contours = CheckBoundaryContours();
  if (EditSingleToolSlot(b, slot, tool, command, caption, mode, contours) == kSlotsCancelled) return;
  // Bytes 0-26 of the slot; the flags stay as the parameter form left them.
  std::memcpy(&b.slots[slotIndex], &slot, offsetof(TLayerMillingSlot, flag27));
  WriteLayerMillingBlock(b);
  const int16_t title = kSlotTitles[slotIndex];
  const bool used = SlotHasTool(slot);
  if (used) {
    const uint8_t bits = CheckToolValues(tool, kMillingToolChecks);
    if (bits != 0) {
      ShowToolCheckFailure(title, bits);
      return;
    }
  }
  if (NeedsCleanContours(slot) && CheckPathSelfIntersections(kBoundaryContoursName, 0, 0)) return;
  TMillingSettings m;
  StartMilling(m);
  TCompensationResult result = 0;
  // Without a tool the command still counts as run: the path layers are already erased, and the
  // depth range is stored below.
  if (used) {
    Prompt(title);
    // Taken after the merge above, so the flags read through it are the ones just saved.
    const uint8_t* bytes = BlockBytes(b);
    TClearingRun run = MakeClearingRun(slot, tool, m);
    const std::string relief = GetCurrentReliefFileName();
    const bool zero = ReliefZeroFlag != 0;
    if (slotIndex == kFinishingSlot) {
      run.firstLayerOffset = bytes[kFirstLayerByte] != 0;
      // Finishing alone always cuts the outline and keeps the slot's own layer count, because no
      // roughing pass has gone before.
      result = RunFinishingPass(relief, kBoundaryContoursName, tool, run, slot.outlinePercent, true,
                                kLayerMillingMethod, zero, bytes[kSmoothingByte] != 0);
    } else {
      result = RunRoughingPass(relief, kBoundaryContoursName, tool, run, slot.outlinePercent, kLayerMillingMethod,
                               zero, bytes[kRoughingReductionByte] != 0);
    }
  }
  StoreReliefMillingResult(high.z);
  ShowCompensationError(result);
}

}  // namespace

// 1788 and 1787 are the numbers of the two commands, passed on to the parameter form with the
// caption and the mode.
void RunReliefRoughingOnly() { RunOneSlot(kRoughingSlot, 3796, 1788, 0); }
void RunReliefFinishingOnly() { RunOneSlot(kFinishingSlot, 3795, 1787, 1); }

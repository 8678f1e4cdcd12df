// Laser fill; see laser_fill.h.
//
// Sections: captions and directions - the form - the contour path - the command.
#include "paths/laser_fill.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "cad/contour_direction.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/hatch_clearing.h"
#include "paths/hatching.h"
#include "paths/layer_output.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/radius_compensation.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// The tool record lives at file level because ReadLaserToolRecord gets only a record and a number,
// so it has no other way to reach the beam width. EditLaserFillSettings must fill it before the
// form opens.
TToolRecord LaserFillTool{};

namespace {

constexpr const char* kOriented = "VekArZw.TMP";
constexpr const char* kReduced = "VekAR1.TMP";
constexpr const char* kAssembled = "VekAR8.TMP";
constexpr const char* kContourPath = "VekAR3.TMP";
constexpr const char* kLaserPoints = "VekH2R0.H2R";
constexpr const char* kLaserLines = "VekH2R1.H2R";
// From this contour offset up, the contours are offset; below it they are copied as they are.
constexpr float kLeastContourOffset = 0.001f;
constexpr int16_t kMsgHatchFailed = 57;
constexpr float kInnerLimit = 0.6283185f;

// Only the first count angles belong to the set. The rest are zero and would read as a second pass
// at 0 degrees, so loops must stop at count.
struct TDirectionSet {
  const char* caption;
  int count;
  float angles[kLaserDirectionSets];
};
// Set n stands at index n - 1 and divides the half turn into n equal steps: set 4 steps by 180 / 4
// = 45 degrees and ends at 135. A line at 180 degrees would repeat the one at 0. The captions name
// three angles at most, so the table, not the caption, tells what is hatched.
constexpr TDirectionSet kDirectionSets[kLaserDirectionSets] = {
    {"        0\xF8", 1, {0}},
    {"    0\xF8/90\xF8", 2, {0, 90}},
    {"0\xF8/60\xF8/120", 3, {0, 60, 120}},
    {"0\xF8/45\xF8/90\xF8", 4, {0, 45, 90, 135}},
    {"0\xF8/36\xF8/72\xF8", 5, {0, 36, 72, 108, 144}},
    {"0\xF8/30\xF8/60\xF8", 6, {0, 30, 60, 90, 120, 150}},
};

}  // namespace

// --- captions and directions ---------------------------------------------------------------

std::string GetLaserSideCaption(int side) {
  const std::string text = GetMessageText(side == 2 ? 1550 : 1549, -10);
  // The size is tested before the subtraction because it is unsigned and would wrap for a longer
  // text. Seven characters get three blanks in front; ten or more get none.
  return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
}

std::string GetLaserDirectionsCaption(int set) {
  if (set < 1 || set > kLaserDirectionSets) return "Fehler";
  return kDirectionSets[set - 1].caption;
}

// Writes only the angles the set has and returns their number. Entries past it, and the whole
// array for a set outside 1 to 6, stay as the caller left them.
int GetLaserDirectionAngles(int set, float (&angles)[kLaserDirectionSets]) {
  if (set < 1 || set > kLaserDirectionSets) return 0;
  const TDirectionSet& d = kDirectionSets[set - 1];
  for (int i = 0; i < d.count; ++i) angles[i] = d.angles[i];
  return d.count;
}

// --- the form -------------------------------------------------------------------------------

namespace {

// Sets up a field that picks one of n captions, numbered from 1. A stored value outside 1..n opens
// on the nearest choice. The choice list made here belongs to the caller, which deletes it after
// the form has run.
void LaserListField(TInputField& f, int16_t caption, int value, int n, std::string (*captionOf)(int),
               const char* picture, int w, int h) {
  SetMessageField(f, caption, 'A', float(std::clamp(value, 1, n)), 1, float(n), 10, 0, picture, w, h);
  NewFieldChoiceList(f.choiceList);
  for (int i = 1; i <= n; ++i) SetFieldChoiceOption(*f.choiceList, i, captionOf(i));
}

// The form's tool profile shows the laser whatever number its field holds.
void ReadLaserToolRecord(TToolRecord& tool, int32_t) { tool = LaserFillTool; }

}  // namespace

// Fills eight fields from the two settings blocks, runs the form and takes the values back. Values
// are clamped on the way in, since a stored block may hold anything, and again on the way out. On
// exit code 3 both blocks stay untouched.
uint8_t EditLaserFillForm(THatchSettings& h, TMillingPathSettings& p) {
  TInputField f[kInputFieldEntries];
  const float highestLayer = float(std::max<int32_t>(0, HighestLayer));
  SetMessageField(f[0], 3273, 'I', float(std::clamp<int16_t>(p.laserParameter, 1, 16)), 1, 16, 10, 0,
        "CAM_TrotecParam_180x100.GIF", 180, 100);
  f[0].toolField = 1;
  SetMessageField(f[1], 1423, 'L', float(p.layer), 0, highestLayer, 10, 0, "CAM_LayerauswKl.GIF", 203, 120);
  // The finite test comes first because std::clamp hands a NaN through unchanged. The same holds
  // for the half beam width below, which falls back to 0.05.
  SetMessageField(f[2], 3274, 'S', std::isfinite(p.width) ? std::clamp(p.width, 0.0f, 0.1f) : 0.0f, 0, 0.1f, 10, 3,
        "CAM_KontOffs.GIF", 159, 142);
  LaserListField(f[3], 1480, p.raisedOrSunken, 2, GetLaserSideCaption, "CAM_erh-vert_200x92.GIF", 200, 92);
  SetMessageField(f[4], 2092, 'B', p.deleteSources == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142);
  SetMessageField(f[5], 3272, 'S', std::isfinite(p.laserHalfWidth) ? std::clamp(p.laserHalfWidth, 0.01f, 0.5f) : 0.05f, 0.01f,
        0.5f, 10, 3, "CAM_Linienab_185x144.GIF", 185, 144);
  SetMessageField(f[6], 2091, 'B', h.contour == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142);
  LaserListField(f[7], 2394, h.directions, kLaserDirectionSets, GetLaserDirectionsCaption, "CAM_Richtungen_200x114.GIF",
            200, 114);
  const std::string title = GetMessageText(2393, -39) + " " + GetMessageText(757, -39);
  uint8_t exitCode = 0;
  // The reader is a global shared with other forms, so the previous one is kept and put back as
  // soon as the form returns. An early return between the two would leave the laser showing in
  // every later tool profile.
  void (*keptReader)(TToolRecord&, int32_t) = ToolRecordReader;
  ToolRecordReader = ReadLaserToolRecord;
  EditInputForm(title, f, 8, 0, 0, exitCode);
  ToolRecordReader = keptReader;
  // The choice lists go before the exit code is looked at, so that a cancelled form frees them
  // too.
  for (TInputField& field : f) {
    delete field.choiceList;
    field.choiceList = nullptr;
  }
  // A program that is closing counts as a cancel: nothing is stored and the command does not run.
  if (CloseRequested) exitCode = 3;
  if (exitCode == 3) return exitCode;
  p.laserParameter = std::clamp<int16_t>(RoundedFieldValue(f[0], p.laserParameter), 1, 16);
  p.layer = std::clamp<int16_t>(RoundedFieldValue(f[1], p.layer), 0, int16_t(highestLayer));
  p.width = std::clamp(TakenFieldValue(f[2], p.width), 0.0f, 0.1f);
  p.raisedOrSunken = std::clamp<int16_t>(RoundedFieldValue(f[3], p.raisedOrSunken), 1, 2);
  p.deleteSources = f[4].value == 1.0f ? 'J' : 'N';
  p.laserHalfWidth = std::clamp(TakenFieldValue(f[5], p.laserHalfWidth), 0.01f, 0.5f);
  h.contour = f[6].value == 1.0f ? 'J' : 'N';
  // With the set held to 1..6, GetLaserDirectionAngles finds at least one direction for an
  // accepted form.
  h.directions = uint8_t(std::clamp<int16_t>(RoundedFieldValue(f[7], h.directions), 1, kLaserDirectionSets));
  return exitCode;
}

void EditLaserFillSettings(THatchSettings& hatch, TMillingPathSettings& path, TToolRecord& tool, uint8_t& exitCode) {
  ReadMillingPathSettings(path);
  ReadHatchSettings(hatch);
  const float halfWidth = std::isfinite(path.laserHalfWidth) ? std::clamp(path.laserHalfWidth, 0.01f, 0.5f) : 0.05f;
  // The form shows LaserFillTool, so the record has to exist before it opens. The tool is as wide
  // as the whole beam: a half width of 0.05 gives 0.1.
  MakeLaserToolRecord(LaserFillTool, std::clamp<int32_t>(path.layer, 0, HighestLayer), 2.0f * halfWidth);
  exitCode = EditLaserFillForm(hatch, path);
  if (exitCode != 3) {
    WriteMillingPathSettings(path);
    WriteHatchSettings(hatch);
    // The header carries the laser as the form left it.
    MakeLaserToolRecord(LaserFillTool, std::clamp<int32_t>(path.layer, 0, HighestLayer), 2.0f * path.laserHalfWidth);
  }
  // The caller gets the record after a cancel as well; the exit code alone decides whether it is
  // used.
  tool = LaserFillTool;
}

// --- the contour path ---------------------------------------------------------------------

namespace {

// What the steps of one command hand to each other. Both extents must be cleared before the first
// step, because the steps only widen them.
struct TLaserRun {
  THatchSettings hatch{};
  TMillingPathSettings path{};
  TToolRecord tool{};
  int16_t colour = 0;
  TExtentsPair pathExtent{};
  TExtentsPair contourExtent{};
  std::vector<TVectorRecord> contourPath;  // loaded with the contour byte 'J'
  uint8_t hatchFailure = kHatchOk;          // the first direction that could not be hatched
  bool stopped = false;                     // Esc confirmed while hatching
};

// Leaves the contours to be hatched in kContourPath, either copied or offset by the contour
// offset. A failed offset leaves that file empty and its code in ErrorCode, which the caller picks
// up.
void PrepareLaserContourPath(TLaserRun& run) {
  const float w = run.path.width;
  // Written as a negated comparison so that a NaN offset also takes the plain copy.
  if (!(w >= kLeastContourOffset)) {
    CopyOrAppendRecordFile(kOriented, kContourPath, kCopyNew, -1);
    return;
  }
  const float d = ComputeOffsetTolerance(LayoutArea, w);
  ReduceContourPoints(kOriented, kReduced, 12, 0.0001f, -1.0f, d, run.tool.tipRadius);
  const uint8_t side = run.path.millingDirection == 2 ? 1 : 0;
  // The side follows the milling direction alone; the raised or sunken choice decides whether the
  // contours are turned round. With direction 2 the side is 1 for both choices, and only choice 2
  // reverses the contours.
  if (run.path.millingDirection == run.path.raisedOrSunken) ReverseFileContours(kReduced, 12);
  if (ErrorCode <= 0)
    OffsetContourFile(kReduced, side, d, float(double(run.path.roundingAngle) * kPi / 180.0), kInnerLimit);
  if (ErrorCode <= 0) ComputeFileExtents(kReduced, run.pathExtent);
  DrawPanelBackground();
  // Emptied even after an error, so that the contour path of an earlier run is not hatched in its
  // place.
  EmptyVectorFile(kContourPath);
  if (ErrorCode <= 0) {
    AssembleOffsetPath(kReduced, kAssembled, side, d, w, run.colour, true);
    CopyOrAppendRecordFile(kAssembled, kContourPath, 0, -1);
  }
}

// Loads the contour path for the later append and widens both extents by it. It has to run before
// the hatching, which takes its frame from contourExtent.
void MergeLaserContourExtent(TLaserRun& run) {
  run.contourPath = ReadAllVectorRecords(kContourPath);
  for (const TVectorRecord& r : run.contourPath) {
    if (!IsContourPointType(r.type) && r.type != 27) continue;
    run.contourExtent.minCorner.x = std::min(float(run.contourExtent.minCorner.x), float(r.x));
    run.contourExtent.minCorner.y = std::min(float(run.contourExtent.minCorner.y), float(r.y));
    run.contourExtent.maxCorner.x = std::max(float(run.contourExtent.maxCorner.x), float(r.x));
    run.contourExtent.maxCorner.y = std::max(float(run.contourExtent.maxCorner.y), float(r.y));
  }
  MergeExtents(run.pathExtent, run.contourExtent, run.pathExtent);
}

// Hatches one direction and appends its lines to the current layer. Each pass starts from a new
// copy of the contour path, and the angle goes into a copy of the settings, so run.hatch keeps
// angle 0.
void HatchLaserDirection(TLaserRun& run, float degrees) {
  CopyOrAppendRecordFile(kContourPath, kLaserPoints, kCopyNew | kCopyDropAttributes, -1);
  THatchSettings h = run.hatch;
  h.angle = degrees;
  THatchParams params = HatchParamsFromSettings(h);
  uint8_t result = kHatchOk;
  HatchContourFile(kLaserPoints, kLaserLines, run.colour, params, 1, result);
  if (result == kHatchAborted) run.stopped = true;
  // Only the first failure is kept, since one message is shown at the end. An abort is no failure:
  // it sets stopped, which ends the loop over the directions.
  if (result > kHatchAborted && run.hatchFailure == kHatchOk) run.hatchFailure = result;
  if (result != kHatchOk) return;  // a failed direction adds nothing
  ConvertPointFileToVectorFile(kLaserLines, GetCurrentLayerFileName(), true);
  MergePointFileExtents(kLaserLines, run.pathExtent);
}

void HatchLaserDirections(TLaserRun& run) {
  THatchSettings& h = run.hatch;
  h.blockWise = 0;
  h.safety = h.spacing / 4.0f;
  // Without the inside flag the hatch frame covers the layout area and the contour, widened on
  // each side by the safety distance. A spacing of 0.1 gives a safety of 0.025.
  if (h.inside == 0) {
    MergeExtents(run.contourExtent, LayoutArea, run.contourExtent);
    h.leftX = run.contourExtent.minCorner.x - h.safety;
    h.rightX = run.contourExtent.maxCorner.x + h.safety;
    h.upperY = run.contourExtent.maxCorner.y + h.safety;
    h.lowerY = run.contourExtent.minCorner.y - h.safety;
  }
  h.angle = 0.0f;
  WriteHatchSettings(h);
  float angles[kLaserDirectionSets] = {};
  const int n = GetLaserDirectionAngles(h.directions, angles);
  // After an Esc the directions still to come are not hatched either.
  for (int i = 0; i < n && !run.stopped; ++i) HatchLaserDirection(run, angles[i]);
  DeleteFileQuiet(kLaserPoints);
  DeleteFileQuiet(kLaserLines);
}

// Writes the contour behind the hatch lines, so the laser runs it last. Its extent is already in
// pathExtent.
void AppendLaserContourToLayer(TLaserRun& run) {
  if (run.contourPath.empty()) return;
  WriteVectorRecords(GetCurrentLayerFileName(), run.contourPath.data(), run.contourPath.size(), true);
  DrawVectorFile(kContourPath, 13, run.colour, 0);
  run.contourPath.clear();
}

}  // namespace

// --- the command -------------------------------------------------------------------------------

void RunLaserFillCommand() {
  if (!TakeFillSelection()) return;
  TLaserRun run;
  // Starts as cancelled, so a refusal at the question below skips the work just as a cancelled
  // form does.
  uint8_t exitCode = 3;
  if (AskStripToolAnd3DRecords(kVectorStoreName, 12, 7)) EditLaserFillSettings(run.hatch, run.path, run.tool, exitCode);
  if (exitCode != 3) {
    ErrorCode = 0;
    TakeUndoSnapshot(6);
    EmptyVectorFile(kOriented);
    AppendContoursOriented(kVectorStoreName, kOriented, false, true, false);
    ClearVectorStore();

    const uint8_t savedLayer = CurrentLayer;
    // The hatch lines and the contour go to whatever layer is current, so the target layer is made
    // current for the length of the block. It must be switched back before the sources are
    // flushed, or they would land in the target layer.
    CurrentLayer = uint8_t(std::clamp<int32_t>(run.path.layer, 0, HighestLayer));
    run.colour = MapLayerToColorIndex(CurrentLayer);
    TLayerPathBlock block;
    OpenLayerPathBlock(block, run.path.writeHeader == 'J' ? run.path.tool : int16_t(-1), run.tool);
    ClearPointExtents(run.pathExtent);
    ClearPointExtents(run.contourExtent);
    PrepareLaserContourPath(run);
    // The offset's code is set aside so that the hatching starts without an error; it is put back
    // and reported once the drawing is in order again.
    const TErrorCode offsetError = ErrorCode;
    ErrorCode = 0;
    if (run.hatch.contour == 'J') MergeLaserContourExtent(run);
    HatchLaserDirections(run);
    if (run.hatch.contour == 'J') AppendLaserContourToLayer(run);
    const bool appended = CloseLayerPathBlock(block, run.pathExtent);
    CurrentLayer = savedLayer;

    // The reduced contours of the offset are no selection.
    ClearVectorStore();
    if (run.path.deleteSources != 'J' || !appended) {
      LoadStoreFromScratchFile();
      // Restores the sources on the layer that was current when the command began.
      FlushVectorStoreToCurrentLayer();
    } else if (run.hatch.contour != 'J') {
      // The deleted sources are painted over in the paper colour. With the contour byte set this
      // is left out.
      DrawVectorFile(kOriented, 13, PaperColor, 0);
    }
    RecountCurrentLayerRecords();
    ErrorCode = offsetError;
    if (ErrorCode > 0) ReportGlobalError();
    // A fill that lacks a direction is no fill: said once, as hatch clearing says it.
    if (run.hatchFailure != kHatchOk) ShowMessageNumber(kMsgHatchFailed);
  }
  DrawPanelBackground();
  ErrorCode = 0;
  RedrawCurrentView(2);
}

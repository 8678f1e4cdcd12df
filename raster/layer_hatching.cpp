// Photo milling by layer hatching (see layer_hatching.h).
//
// Sections: settings and tables; slicing; hatching; the run and the command.
#include "raster/layer_hatching.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/relief_header.h"
#include "paths/hatching.h"
#include "paths/path_blocks.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "raster/photo_paths.h"
#include "raster/raster_passes.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_slicing.h"
#include "ui/input_form.h"
#include "view/redraw.h"
#include "view/scan_raster_view.h"

namespace {

// Turns the current relief into the hatch paths of tool layer 0. RunLayerHatching collects and
// stores the settings and the tool, then HatchReliefInLayers inverts the relief, cuts it from the
// top down into slice files and restores it. If no error is left, it writes the tool header, lets
// HatchAllLayers append the lines of one band after another, and patches the header last.
// ErrorCode is the shared stop signal: the slicing and hatching loops end as soon as it is not 0.
constexpr const char* kSliceTraceFile = "VekAR2.TMP";
constexpr int32_t kMinSliceRecords = 4;
constexpr float kLayerHatchHeaderKind = 40.0f;
constexpr uint8_t kHatchInvertMode = 3;
constexpr int kHatchToolTableSize = 200;
constexpr double kHatchClipMargin = 0.01;
constexpr uint8_t kHatchViewKind = 4;  // the tool layers

}  // namespace

// --- settings and tables ---------------------------------------------------------------------------

void ReadLayerHatchSettings(TLayerHatchSettings& s) {
  GetParamBlock(kLayerHatchBlock, &s, sizeof s);
  if (s.layerCount != 0) return;
  // Clearing the whole record is what sets both spacing factors and the second distance to 0; the
  // fields with other defaults are assigned below.
  std::memset(&s, 0, sizeof s);
  s.layerCount = 4;
  s.angle = -1;
  s.directions = 1;
  s.hatchSwitch = 'N';
  s.addContours = 'N';
  SetToolRecordDefaults(s.tool, MapLayerToColorIndex(0));
}

void WriteLayerHatchSettings(const TLayerHatchSettings& s) { PutParamBlock(kLayerHatchBlock, &s, sizeof s); }

void ComputeLayerHatchTables(const TLayerHatchSettings& s, TLayerHatchTables& t) {
  const int n = std::clamp<int>(s.layerCount, 1, kMaxHatchLayers);
  t.spacing.assign(size_t(n), 0.1);
  t.angle.assign(size_t(n), 0.0);
  const double tip = s.tool.tipRadius;
  assert(n >= 1 && n <= kMaxHatchLayers);
  for (int d = 1; d <= n; ++d) {
    // With n = 4, A = 0, B = 0 and a tip radius of 0.1, layer 1 gets 1 x 4 x 0.1 x 2 = 0.8 and
    // layer 4 gets 0.2. The form's lower limit of -20 keeps A + 25 at 5 or more, and B = -20 still
    // leaves a factor of 1.
    t.spacing[size_t(d - 1)] =
        25.0 / (double(s.spacingA) + 25.0) * (double(n) / d) * tip * (double(s.spacingB) / 20.0 + 2.0);
    // For n = 4 this runs 135, 90, 45, 0 degrees. The alternating mode mirrors the odd layers
    // only, which gives 45, 90, 135, 0.
    const double falling = (1.0 - double(d) / n) * 180.0;
    if (s.angle == -2) t.angle[size_t(d - 1)] = falling;
    else if (s.angle == -1) t.angle[size_t(d - 1)] = d % 2 == 0 ? falling : 180.0 - falling;
    else t.angle[size_t(d - 1)] = s.angle;
  }
}

std::string BuildSliceFileName(int layer) {
  char text[16];
  std::snprintf(text, sizeof text, "FotoSch%02d.TMP", std::clamp(layer, 0, 99));
  return text;
}

// --- slicing -------------------------------------------------------------------------------------

namespace {

// One slice at level v into its slice file; false (no file) when the slice
// traced fewer than four records.
bool SliceReliefLayer(const TReliefHeader& h, const TVectorRecord& low, double level, const std::string& file) {
  // A file of an earlier run goes first, so a false return really leaves no slice under this name.
  DeleteFileQuiet(file);
  const int sliced = SliceReliefToRaster(GetCurrentReliefFileName(), kScanRasterFile, false, float(level));
  if (sliced <= 0 || ErrorCode != 0 || !HasScanRaster()) {
    // A level that gives no raster counts as an empty layer, not as a failure: the error is
    // cleared so that the caller goes on to the next level. An error of the tracing further down
    // is kept instead and ends the caller's loop.
    ErrorCode = 0;
    return false;
  }
  ThickenScanRaster();
  // The raster's columns start one cell left of the relief and its rows two
  // below, as the level contour traces them: three cells in x put every
  // band two cells beside its slice.
  RunRasterEdgeSearch(1, 0, 0, kSliceTraceFile, h.stepX, h.stepY, float(low.x - h.stepX),
                      float(low.y - 2.0 * h.stepY));
  if (ErrorCode != 0 || CountFileRecords(kSliceTraceFile) < kMinSliceRecords) return false;
  RenameFileReplacing(kSliceTraceFile, file);
  CreateEmptyFileQuiet(kSliceTraceFile);
  return true;
}

// --- hatching ---

struct THatchRun {
  THatchParams params{};
  const TLayerHatchSettings* settings = nullptr;
  std::string pathFile;
};

void HatchLayerDirection(const THatchRun& run, THatchParams params, const std::string& current,
                         const std::string& next) {
  // Both outlines go into one source file, because the hatching takes a single file and has to see
  // the two edges of the band together. The first copy starts that file anew, the second adds to
  // it; with an empty next the layer is hatched against its own outline alone.
  CopyOrAppendRecordFile(current, kHatchSourceFile, kCopyNew, -1);
  if (!next.empty()) CopyOrAppendRecordFile(next, kHatchSourceFile, 0, -1);
  uint8_t result = 0;
  HatchContourFile(kHatchSourceFile, kHatchLinesFile, -1, params, 0, result);
  if (result != kHatchOk) {
    // A hatching result of 3, say, becomes error 23. It also stops the loops in HatchAllLayers,
    // while lines appended for earlier directions and layers stay in the path file.
    ErrorCode = int16_t(result + 20);
    return;
  }
  CopyOrAppendRecordFile(kHatchLinesFile, run.pathFile, 0, -1);
}

void HatchAllLayers(const THatchRun& run, const TLayerHatchTables& t, const std::vector<bool>& made) {
  const int n = int(t.spacing.size());
  const int directions = run.settings->directions;
  StartProgressBar(n);
  for (int i = 1; i <= n && ErrorCode == 0; ++i) {
    UpdateProgressBar(i);
    // A layer whose slice made no file has no band; it is no next file.
    if (!made[size_t(i - 1)]) continue;
    std::string next;
    // The nearest later layer with a file closes the band: if slices 2 and 3 are empty, layer 1 is
    // hatched against slice 4. The last layer with a file finds none and next stays empty.
    for (int j = i + 1; j <= n; ++j)
      if (made[size_t(j - 1)]) {
        next = BuildSliceFileName(j);
        break;
      }
    THatchParams p = run.params;
    p.spacing = float(t.spacing[size_t(i - 1)]);
    // The second distance of the hatching record: C percent of the spacing.
    p.safety = float(t.spacing[size_t(i - 1)] * std::clamp(double(run.settings->secondDistance), 0.0, 100.0) / 100.0);
    if (directions >= 1 && directions <= 6) {
      for (int k = 0; k < directions && ErrorCode == 0; ++k) {
        THatchParams q = p;
        // The directions share a half turn evenly: a layer angle of 45 with three directions gives
        // 45, 105 and 165 degrees, converted here to radians.
        q.angle = float((t.angle[size_t(i - 1)] + k * 180.0 / directions) * std::numbers::pi / 180.0);
        // The hatching takes angles below a full turn.
        q.angle = std::fmod(q.angle, float(2.0 * std::numbers::pi));
        HatchLayerDirection(run, q, BuildSliceFileName(i), next);
      }
    }
    // Outside the direction loop, so the contours are added once per layer however many directions
    // were hatched.
    if (ErrorCode == 0 && run.settings->addContours == 'J')
      CopyOrAppendRecordFile(BuildSliceFileName(i), run.pathFile, 0, -1);
  }
  CloseProgressBox();
}

}  // namespace

// --- the run and the command ----------------------------------------------------------------------

bool HatchReliefInLayers(const TLayerHatchSettings& s) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, true);
  const int n = std::clamp<int>(s.layerCount, 1, kMaxHatchLayers);
  const double step = (double(high.z) - double(low.z)) / n;
  // A flat relief has no layers: the slice loop would never end.
  if (!(step > 0.0) || !std::isfinite(step) || h.highestCell <= h.lowestCell) {
    ShowMessageNumber(kMsgPictureTooSmallOrFlat);
    return false;
  }
  ClearToolLayerFiles();
  ErrorCode = 0;
  const std::string relief = GetCurrentReliefFileName();
  // Dark parts become high: the relief inverted, its backup the original.
  TransformReliefFile(relief, kHatchInvertMode);
  std::vector<bool> made(size_t(n), false);
  StartProgressBar(n);
  {
    // The slices are scratch: the user's scanned picture waits aside and
    // comes back with its size after the last one.
    const TScanRasterScratch scratch;
    int b = 1;
    // Each level lies in the middle of its layer: for heights from -2 to 0 and n = 4 the step is
    // 0.5 and the levels are -0.25, -0.75, -1.25 and -1.75. The test of b guards the index into
    // made should rounding let one more level through.
    for (double v = high.z - 0.5 * step; v >= low.z && b <= n && ErrorCode == 0; v -= step, ++b) {
      UpdateProgressBar(b);
      made[size_t(b - 1)] = SliceReliefLayer(h, low, v, BuildSliceFileName(b));
    }
  }
  CloseProgressBox();
  // Outside the error test below, so the original heights come back after a failed slicing too. It
  // relies on the backup the inversion made, so nothing in between may write another one.
  RestoreReliefFromBackup();
  if (ErrorCode == 0) {
    THatchRun run;
    run.settings = &s;
    run.pathFile = BuildWLayerFileName(0);
    run.params.leftX = float(low.x - kHatchClipMargin - 2.0 * h.stepX);
    run.params.rightX = float(high.x + kHatchClipMargin);
    run.params.lowerY = float(low.y - kHatchClipMargin - 2.0 * h.stepY);
    run.params.upperY = float(high.y + kHatchClipMargin + 2.0 * h.stepY);
    run.params.inside = 1;
    run.params.join = s.hatchSwitch == 'J' ? 1 : 0;
    // The tool header opens the block of layer 0.
    int slot = 0;
    // start stays -1 when the file cannot be opened, and the patch at the end is then left out.
    int32_t start = -1, start2 = -1;
    TToolPathHeader header{};
    OpenDataFileSlot(run.pathFile, 2, slot, 2);
    if (slot != 0) {
      WritePathHeaderToSlot(0, slot, s.tool, start, start2, header, kLayerHatchHeaderKind);
      CloseDataFileSlot(slot);
    }
    TLayerHatchTables t;
    ComputeLayerHatchTables(s, t);
    HatchAllLayers(run, t, made);
    DeleteFileQuiet(kHatchSourceFile);
    DeleteFileQuiet(kHatchLinesFile);
    CreateEmptyFileQuiet(kSliceTraceFile);
    // The header was written before any line existed. Now that the lines are appended the file has
    // its final size, so the header is patched at start with that size and the relief's box.
    OpenDataFileSlot(run.pathFile, 1, slot, 2);
    if (slot != 0 && start >= 0) {
      TExtentsPair box{};
      box.minCorner = TPointRecord{1, low.x, low.y};
      box.maxCorner = TPointRecord{5, high.x, high.y};
      PatchPathFileHeader(slot, box, header, DataFileSlotSize(slot), start);
    }
    if (slot != 0) CloseDataFileSlot(slot);
  }
  for (int i = 1; i <= kMaxHatchLayers; ++i) DeleteFileQuiet(BuildSliceFileName(i));
  RedrawCurrentView(kHatchViewKind);
  return true;
}

int RunLayerHatching() {
  if (!RequireCurrentRelief()) return 0;
  ErrorCode = 0;
  TLayerHatchSettings s{};
  ReadLayerHatchSettings(s);
  TInputField fields[kInputFieldEntries];
  const int16_t captions[8] = {3281, 3282, 3283, 3284, 3285, 3286, 3287, 3288};
  const char kinds[8] = {'I', 'S', 'S', 'S', 'I', 'I', 'B', 'B'};
  const float values[8] = {float(s.layerCount), s.spacingA, s.spacingB, s.secondDistance, float(s.angle),
                           float(s.directions), s.hatchSwitch == 'J' ? 1.0f : 0.0f,
                           s.addContours == 'J' ? 1.0f : 0.0f};
  const float lower[8] = {1, -20, -20, 0, -2, 1, 0, 1}, upper[8] = {32, 100, 100, 100, 180, 6, 1, 1};
  for (int i = 0; i < 8; ++i) {
    fields[i].caption = GetMessageText(captions[i], -39);
    fields[i].kind = kinds[i];
    fields[i].value = values[i];
    // A switch gets the lower limit 0 whatever the table says, so the 1 at the end of lower has no
    // effect.
    fields[i].lowerLimit = kinds[i] == 'B' ? 0 : lower[i];
    fields[i].upperLimit = upper[i];
    fields[i].decimals = kinds[i] == 'S' ? 3 : 0;
  }
  if (RunInputForm(GetMessageText(3280, -39), fields, 8) == 3) return ErrorCode = 1, 0;
  s.layerCount = int16_t(std::lround(fields[0].value));
  s.spacingA = fields[1].value;
  s.spacingB = fields[2].value;
  s.secondDistance = fields[3].value;
  s.angle = int16_t(std::lround(fields[4].value));
  s.directions = int16_t(std::lround(fields[5].value));
  s.hatchSwitch = fields[6].value != 0.0f ? 'J' : 'N';
  s.addContours = fields[7].value != 0.0f ? 'J' : 'N';
  // The tool: entry 0 of a table of defaults.
  std::vector<TToolRecord> tools(kHatchToolTableSize);
  for (int i = 0; i < kHatchToolTableSize; ++i) SetToolRecordDefaults(tools[size_t(i)], MapLayerToColorIndex(i));
  tools[0] = s.tool;
  int16_t index = 0;
  // Nothing has been stored up to here, so cancelling the tool choice drops the values of the form
  // as well.
  if (!ShowToolListDialog(GetMessageText(1509, -39), tools.data(), index, 0, GetToolEditorGroup())) {
    ErrorCode = 1;
    return 0;
  }
  s.tool = tools[0];
  WriteLayerHatchSettings(s);
  HatchReliefInLayers(s);
  ReportGlobalError();
  return 1;
}

// Sections: shared steps; the layer raster commands 1760 and 1761; the
// compensation command 1756; slice by slice 1759; laser slices 1785.
#include "relief/machining/relief_slice_commands.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/projection_params.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/hatching.h"
#include "paths/path_blocks.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_transforms.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/machining/clearing_layers.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/level_panels.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief/machining/relief_milling_services.h"
#include "relief/machining/relief_path_export.h"
#include "relief/machining/relief_raster_slices.h"
#include "relief/machining/relief_reduction.h"
#include "relief/machining/tool_compensation.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"

// --- shared steps ---------------------------------------------------------------------------------

namespace {

void EraseAllPathLayers() {
  for (int n = 0; n <= kLastPathLayer; ++n) EraseFileQuiet(BuildPLayerFileName(n));
}

// The extent of the current relief, depths normalised; false (nothing to
// do) without a relief or after the positive-depth warning.
bool TakeSliceExtent(TVectorRecord& low, TVectorRecord& high) {
  ErrorCode = 0;
  if (!RequireCurrentRelief()) return false;
  GetCurrentReliefBox(low, high, ReliefZeroFlag != 0);
  const TVectorExtentsPair extents{low, high};
  if (!WarnPositiveDepth(extents)) return false;
  NormaliseDepthRange(low, high, ReliefZeroFlag != 0);
  return true;
}

}  // namespace

void BackUpMillingRelief() {
  EraseFileQuiet(kMillingBackupName);
  RenameFileReplacing(kMillingReliefName, kMillingBackupName);
}

// --- the layer raster commands -------------------------------------------------------------------

namespace {

// Steps 1-4 of both commands: extent, dialog, settings stored, screen.
bool StartLayerRasterCommand(bool outlines, TLayerRasterDialog& d, TVectorRecord& low, TVectorRecord& high) {
  if (!TakeSliceExtent(low, high)) return false;
  ReadLayerMillingBlock(d.block);
  ReadGeneralSettings(d.general);
  SetToolRecordDefaults(d.tool, 274);
  ReadCurrentReliefHeader(d.header);
  if (!(outlines ? EditReliefLayerOutlines(d) : EditReliefLayerClearing(d))) return false;
  d.block.slots[kRoughingSlot].method = kLayerMillingMethod;
  WriteLayerMillingBlock(d.block);
  WriteGeneralSettings(d.general);
  RedrawFileView("", kReliefViewKind);
  ClearDrawingArea();
  MarkWorkStartTime();
  EraseAllPathLayers();
  ErrorCode = 0;  // what the dialog and the screen met (a message text not read) is no error of the run
  return true;
}

TSliceMillingRun MakeSliceRun(const TVectorRecord& low, const TVectorRecord& high, int32_t levels) {
  TSliceMillingRun run;
  run.reliefName = kMillingReliefName;
  run.pathName = BuildPLayerFileName(0);
  run.low = low;
  run.high = high;
  run.levels = levels;
  run.absolute = ReliefZeroFlag != 0;
  return run;
}

}  // namespace

void RunReliefLayerClearing() {
  TLayerRasterDialog d;
  TVectorRecord low{}, high{};
  if (!StartLayerRasterCommand(false, d, low, high)) return;
  const TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  const double allowance = std::max<double>(0.0, s.allowance);
  // The lateral allowance widens the tip; the step-over leaves it out.
  float tip = d.tool.tipRadius + float(LateralAllowance(allowance));
  const float stepOver = PercentOfToolRadius(s.stepPercent, d.tool.ballRadius, tip);
  ReduceCurrentReliefForMilling(float(RasterResolutionTolerance(d.general.rasterResolution, stepOver, false)));
  TReliefHeader h;
  ReadMillingReliefHeader(h);
  BackUpMillingRelief();
  float outer = d.tool.shankRadius;
  const float tipBefore = tip;
  AddToolMargin(h.stepX, h.stepY, kLayerMillingMethod, tip, outer);
  const float margin = tip - tipBefore;
  CompensateReliefForTool(kMillingBackupName, kMillingReliefName, kLayerMillingMethod, tip, d.tool.angle,
                          d.tool.ballRadius, outer);
  TCompensationResult result = TakeCompensationResult();
  if (result == 0) {
    if (s.borderLetter == 'J') {
      TToolRecord widened = d.tool;
      widened.tipRadius = tip;
      widened.shankRadius = outer;
      const float r = ComputeToolRadiusAtDepth(widened);
      WidenRelief16File(kMillingReliefName, kMillingBackupName, 'J', r, 0);
      result = TakeCompensationResult();
      // The copy reports a failure by true.
      if (result == 0 && !CopyFileInBlocksWithProgress(kMillingBackupName, kMillingReliefName)) {
        low.x -= r, low.y -= r, high.x += r, high.y += r;
      }
    }
  }
  if (result == 0) {
    ClearDrawingArea();
    WriteToolHeaderToPathLayer(0, s.tool);
    TSliceMillingRun run = MakeSliceRun(low, high, s.layers);
    run.mode = s.modeLetter == 'J' ? 'J' : 'N';
    run.withContours = s.contoursLetter == 'J';
    run.allowance = allowance;
    run.hatchAngle = s.hatchAngle;
    run.distance = PercentOfToolRadius(s.stepPercent, d.tool.ballRadius, d.tool.tipRadius + margin);
    run.flankAngle = d.general.rampAngle;
    if (run.distance > 0) MillReliefBySlices(run);
  }
  StoreReliefMillingResult(high.z);
  ShowWorkingTime();
  ShowCompensationError(result);
}

void RunReliefLayerOutlines() {
  TLayerRasterDialog d;
  TVectorRecord low{}, high{};
  if (!StartLayerRasterCommand(true, d, low, high)) return;
  const TLayerMillingSlot& s = d.block.slots[kRoughingSlot];
  const float stepOver = PercentOfToolRadius(s.stepPercent, d.tool.ballRadius, d.tool.tipRadius);
  ReduceCurrentReliefForMilling(float(RasterResolutionTolerance(d.general.rasterResolution, stepOver, true)));
  TReliefHeader h;
  ReadMillingReliefHeader(h);
  BackUpMillingRelief();
  CompensateReliefForTool(kMillingBackupName, kMillingReliefName, kLayerMillingMethod, d.tool.tipRadius,
                          d.tool.angle, d.tool.ballRadius, d.tool.shankRadius);
  const TCompensationResult result = TakeCompensationResult();
  if (result == 0) {
    WriteToolHeaderToPathLayer(0, s.tool);
    TSliceMillingRun run = MakeSliceRun(low, high, s.layers);
    run.flankAngle = d.general.rampAngle;
    MillReliefLayerOutlines(run);
  }
  StoreReliefMillingResult(high.z);
  ShowWorkingTime();
  ShowCompensationError(result);
}

void RunReliefLayerRasterCommand(int code) {
  if (code == 1761)
    RunReliefLayerOutlines();
  else
    RunReliefLayerClearing();
}

// --- the compensation command ------------------------------------------------------------------

void CompensateReliefWithReduction(const std::string& backupName, const std::string& targetName, float tip,
                                   float angle, float ball, float outer, uint8_t method, bool reduction) {
  QuietFileError = 0;
  if (reduction) {
    ReduceReliefFile(backupName, kReducedCopyName, (tip + ball) * 25.0f / 100.0f);
    if (QuietFileError > 0) {
      EraseFileQuiet(kReducedCopyName);
      return;
    }
    TReliefHeader h;
    ReadReliefFileHeader(kReducedCopyName, h);
    EnlargeToolByGridStep(tip, outer, method, h.stepX, h.stepY);
    CompensateReliefForTool(kReducedCopyName, targetName, method, tip, angle, ball, outer);
  } else {
    CompensateReliefForTool(backupName, targetName, method, tip, angle, ball, outer);
  }
  EraseFileQuiet(kReducedCopyName);
}

void RunReliefCompensationCommand() {
  if (!RequireCurrentRelief()) return;
  if (IsFloatReliefFile(GetCurrentReliefFileName())) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TLayerMillingBlock b;
  ReadLayerMillingBlock(b);
  TToolRecord tool;
  SetToolRecordDefaults(tool, 274);
  if (!EditReliefCompensation(b, tool)) return;
  const TLayerMillingSlot& s = b.slots[kRoughingSlot];
  RedrawFileView("", kReliefViewKind);
  ClearDrawingArea();
  MarkWorkStartTime();
  const std::string current = GetCurrentReliefFileName();
  RenameReliefToBackup();
  // A relief that could not be moved aside stays where and as it is.
  if (TestFileExists(current) != 0 || TestFileExists(kCurrentReliefBackupName) == 0) {
    if (ErrorCode <= 0) ErrorCode = kMsgNoData;
    ReportGlobalError();
    RedrawFileView("", kReliefViewKind);
    return;
  }
  CompensateReliefWithReduction(kCurrentReliefBackupName, current, tool.tipRadius, tool.angle, tool.ballRadius,
                                tool.shankRadius, s.method, s.reductionLetter == 'N');
  const TCompensationResult result = TakeCompensationResult();
  if (result != 0) {
    // The relief from before comes back whole: a stopped or failed
    // compensation leaves nothing of its own.
    ShowCompensationError(result);
    EraseFileQuiet(current);
    RenameFileReplacing(kCurrentReliefBackupName, current);
  }
  RedrawFileView("", kReliefViewKind);
  ShowWorkingTime();
  UpdateWindowTitle(kVersionThousandths);  // the title names the relief now current
}

// --- slice by slice ---------------------------------------------------------------------------------

std::vector<TReliefSlice> PlanReliefSlices(const TReliefHeader& h, double top, double bottom, double depth) {
  std::vector<TReliefSlice> slices;
  const double unit = h.zUnit > 0 && std::isfinite(h.zUnit) ? h.zUnit : 1.0;
  const int32_t count = SliceCountForDepth(top - bottom, depth);
  for (int32_t k = 0; k < count; ++k) {
    TReliefSlice s;
    s.top = top - k * depth;
    s.bottom = std::max(bottom, s.top - depth);
    s.lowCell = std::max<int32_t>(int32_t(std::lround((s.top - depth - h.originZ) / unit)), h.lowestCell);
    s.highCell = std::min<int32_t>(int32_t(std::lround((s.top - h.originZ) / unit)), h.highestCell);
    slices.push_back(s);
  }
  return slices;
}

namespace {

struct TSliceSettings {
  double height = 0;
  double depth = 0;
  int32_t count = 3;
  bool depthMode = true;
  bool crop = true;
  double border = 0.1;
};

constexpr uint8_t kEntryOn = 0x01;
constexpr uint8_t kEntryOff = 0x02;
constexpr uint8_t kEntryGrey = 0x03;

std::string ThreeDecimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The settings menu; true when the milling is to start.
bool AskSliceSettings(TSliceSettings& s) {
  const std::string help[kPopupHelpLines] = {GetMessageLine(2587), GetMessageLine(2588)};
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.title = GetMessageLine(2589);
    list.helpLines = help;
    list.keyboardChoice = 1;
    list.result = 5;  // Enter starts the milling
    list.captions[0] = GetMessageLine(2590) + " " + ThreeDecimals(s.depth);
    list.captions[1] = GetMessageLine(2591) + " " + std::to_string(s.count);
    list.captions[2] = GetMessageLine(2592) + " " + GetMessageLine(s.crop ? 100 : 101);
    list.captions[3] = GetMessageLine(2593) + " " + ThreeDecimals(s.border);
    list.captions[4] = GetMessageLine(2594);
    list.names[0] = "SpanTiefen";
    list.names[1] = "SCHICHTZAHL";
    list.names[2] = "Auszug";
    list.names[3] = "GrenzenOffset";
    list.names[4] = "RelEinzelSch";
    list.states[0] = s.depthMode ? kEntryOn : kEntryOff;
    list.states[1] = s.depthMode ? kEntryOff : kEntryOn;
    list.states[3] = s.crop ? kEntryOn : kEntryGrey;
    ShowPopupMenu(list);
    uint8_t code = 0;
    switch (list.result) {
      case 1: {
        float d = float(s.depth);
        AskSpinValue(GetMessageLine(2590), 1, d, float(s.height / 100), float(s.height - 0.01), float(s.height / 5),
                     code);
        if (code == 2 && d > 0) {
          s.depth = d;
          s.count = SliceCountForDepth(s.height, s.depth);
          s.depthMode = true;
        }
        break;
      }
      case 2: {
        float n = float(s.count);
        AskSpinValue(GetMessageLine(2591), 2, n, 2, 99, 1, code);
        if (code == 2) {
          s.count = int32_t(std::lround(n));
          s.depth = SliceDepthForCount(s.height, s.count);
          s.depthMode = false;
        }
        break;
      }
      case 3:
        s.crop = !s.crop;
        break;
      case 4:
        if (s.crop) {
          float b = float(s.border);
          AskSpinValue(GetMessageLine(2593), 4, b, 0, 100, 0.1f, code);
          if (code == 2) s.border = b;
        }
        break;
      case 5:
        return true;
      default:
        return false;
    }
    if (CloseRequested) return false;
  }
}

// The menu after a slice; false to stop.
bool RunSliceResultMenu() {
  static constexpr TPopupEntry kEntries[] = {
      {1671, "ProjNormZoom"}, {1672, "ProjNZoom"}, {2583, "ExportFr"}, {2584, "KopAusLayer"}, {2585, "RelEinzelSch"}};
  const std::string help[kPopupHelpLines] = {GetMessageLine(2580), GetMessageLine(2581)};
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.title = GetMessageLine(2582);
    list.helpLines = help;
    SetPopupEntries(list, kEntries);
    list.keyboardChoice = 1;
    list.result = 5;  // Enter goes on with the next slice
    ShowPopupMenu(list);
    switch (list.result) {
      case 1:
        ShowObliqueViewHook(kObliquePathLayers);
        break;
      case 2:
        ShowObliqueViewHook(kObliquePathLayers | kObliqueZoomWindow);
        break;
      case 3:
        ExportReliefPaths();
        break;
      case 4:
        CopyPathsToLayer(2);
        break;
      case 5:
        return true;
      default:
        if (CloseRequested || AskYesNoMessage(kMsgStopSlices) || CloseRequested) return false;
        break;
    }
  }
}

// Crops the slice in the current relief file to its material and the border.
void CropSliceToMaterial(const std::string& current, double border) {
  TCellRect rect;
  if (!FindReliefMaterialRect(current, rect)) return;
  TReliefHeader h;
  ReadReliefFileHeader(current, h);
  const TCellRect w = WidenCellRect(rect, border, h.stepX, h.stepY, h.cellsPerRow, h.rows);
  // No material above the slice bottom, or material at the relief's last
  // column or row (which a cut-out cannot keep): the slice stays whole.
  if (w.Empty() || w.lastColumn >= int32_t(h.cellsPerRow) - 1 || w.lastRow >= int32_t(h.rows) - 1) return;
  RenameReliefToBackup();
  // The cut-out's rectangle ends are exclusive.
  if (!CopyReliefSubArea(kCurrentReliefBackupName, current, w.firstColumn, w.firstRow, w.lastColumn + 1,
                         w.lastRow + 1, true, false)) {
    EraseFileQuiet(current);
    RenameFileReplacing(kCurrentReliefBackupName, current);
  }
  RedrawFileView("", kReliefViewKind);
}

// Mills the slice held by the current relief file until it gives paths or
// the user stops (message 2586); false to stop.
bool MillSlice() {
  for (;;) {
    ErrorCode = 0;
    EraseAllPathLayers();
    RunReliefLayerMilling();
    if (ErrorCode == 0 && AnyPathLayerFileHoldsPaths(kCollectPathLayers)) return true;
    // A closing window ends the loop as a yes would.
    if (CloseRequested || AskYesNoMessage(kMsgStopSlices) || CloseRequested) {
      if (ErrorCode <= 0) ErrorCode = 1;
      return false;
    }
  }
}

void MillReliefInSlices(const TVectorRecord& low, const TVectorRecord& high, bool crop, double border,
                        double depth) {
  ErrorCode = 0;
  const std::string current = GetCurrentReliefFileName();
  TReliefHeader h;
  ReadReliefFileHeader(current, h);
  RenameFileReplacing(current, kFullReliefName);
  // A relief that could not be moved aside stays where and as it is.
  if (TestFileExists(current) != 0 || TestFileExists(kFullReliefName) == 0) {
    if (ErrorCode <= 0) ErrorCode = kMsgNoData;
    ReportGlobalError();
    return;
  }
  for (const TReliefSlice& slice : PlanReliefSlices(h, high.z, low.z, depth)) {
    // A slice cut short is not milled: Esc and file errors say so on
    // their own, a relief file that ends before its last row is told here.
    if (!CopyReliefHeightWindow(kFullReliefName, current, slice.lowCell, slice.highCell, false,
                                kSliceReliefComment)) {
      if (ErrorCode <= 0) ShowMessageNumber(kMsgReliefCutShort);
      break;
    }
    RedrawFileView("", kReliefViewKind);
    if (crop) CropSliceToMaterial(current, border);
    if (!MillSlice()) break;
    if (TestReliefOutputMode(1)) {
      ShowObliqueViewHook(kObliquePreview | kObliquePathLayers);
      if (!RunSliceResultMenu()) ErrorCode = 1;
    } else {
      ShowMessageNumber(kMsgNoReliefPaths);
    }
    if (ErrorCode > 0) break;
  }
  // One rename over the slice: a kill in between leaves one of them.
  RenameFileQuiet(kFullReliefName, current);
  EraseFileQuiet(kCurrentReliefBackupName);
  RedrawFileView("", kReliefViewKind);
}

}  // namespace

void RunReliefSliceCommand() {
  const std::string current = GetCurrentReliefFileName();
  if (!IsReliefFileNonEmpty(current) || IsFloatReliefFile(current)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, true);
  TSliceSettings s;
  s.height = double(high.z) - low.z;
  if (!(s.height > 0)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  s.depth = s.height / 3;
  if (!AskSliceSettings(s)) return;
  MillReliefInSlices(low, high, s.crop, s.border, s.depth);
}

// --- laser slices -------------------------------------------------------------------------------------

int16_t LaserSliceColour(int32_t k, int32_t n) {
  const double step = ComputeColourStepPerHeight(n + 3, 0);
  return int16_t(std::clamp<long>(std::lround(k * step) + ReliefColourBase, 0, 255));
}

uint8_t MakeLaserSlice(const TReliefGrid& g, const TLaserSliceRun& run, double depth,
                       std::vector<TVectorRecord>& path) {
  // The slice burns every cell at or below the depth, so the last slice
  // reaches the bottom: the raster marks the cells standing above it.
  const double unit = g.header.zUnit;
  const double cells = depth / unit;
  if (!std::isfinite(cells) || cells < 0.5) return kHatchOk;  // no cell lies below the top
  TSliceRaster raster;
  const double above = (std::lround(std::min(cells, 1e6)) - 1) * unit;
  if (!SliceReliefGrid(g, above, false, raster) || raster.setPixels == 0) return kHatchOk;
  std::vector<TVectorRecord> outline;
  if (!TraceSliceRaster(g.header, raster, outline) || outline.size() <= 3) return kHatchOk;
  // The outline burnt is the traced one within the box: clamped onto the
  // box it would run along the edge over material that reaches the edge.
  const std::vector<TVectorRecord> traced = outline;
  ClampPathToBox(outline, run.x0, run.y0, run.x1, run.y1);
  const TReliefHeader& h = g.header;
  const TLaserHatchParams& p = run.params;
  // The rectangle around the box, the outlines islands in it (even-odd).
  const float left = float(run.x0 - 0.01 - 2 * h.stepX), right = float(run.x1 + 0.01);
  const float upper = float(run.y1 + 0.01 + 2 * h.stepY), lower = float(run.y0 - 0.01 - 2 * h.stepY);
  std::vector<TPointRecord> frame = {{kRecContourStart, left, lower}, {kRecLinePoint, right, lower},
                                     {kRecLinePoint, right, upper},   {kRecLinePoint, left, upper},
                                     {kRecLinePoint, left, lower}};
  uint8_t result = kHatchOk;
  for (const double angle : LaserHatchAngles(p.directions)) {
    std::vector<TPointRecord> points = frame, lines;
    for (const TVectorRecord& r : outline) points.push_back(TPointRecord{r.type, r.x, r.y});
    THatchParams hp;
    hp.leftX = left;
    hp.rightX = right;
    hp.upperY = upper;
    hp.lowerY = lower;
    hp.spacing = p.spacing;
    hp.safety = p.spacing / 4;
    hp.angle = float(angle * kDegree);
    hp.inside = 1;
    hp.join = p.joined == 'J' ? 1 : 0;
    hp.oneWay = p.oneWay;
    HatchContourPoints(points, lines, -1, hp, 0, result);
    if (result != kHatchOk) continue;
    std::vector<TVectorRecord> v;
    v.reserve(lines.size());
    for (const TPointRecord& l : lines) v.push_back(TVectorRecord{l.type, l.x, l.y, 0});
    std::vector<TVectorRecord> kept;
    ClipPathToBox(v, kept, run.x0, run.y0, run.x1, run.y1);
    WriteContoursAtDepth(kept, path, depth);
  }
  if (result == kHatchOk && p.outline == 'J') {
    std::vector<TVectorRecord> kept;
    ClipPathToBox(traced, kept, run.x0, run.y0, run.x1, run.y1);
    WriteContoursAtDepth(kept, path, depth);
  }
  return result;
}

namespace {

// "k/N" in the status cell; a message text that cannot be read is no error of the run.
void ShowLaserSliceStatus(int32_t k, int32_t n) {
  const TErrorCode kept = ErrorCode;
  DrawPlainCellButton(2, 1, std::to_string(k) + "/" + std::to_string(n), 0, 15);
  ErrorCode = kept;
}

// Closes the laser block of "PLayer0.TMP": the relief box as its extent,
// its record count and the closing record.
void CloseLaserPathBlock(const std::string& name, const TToolRecord& laser, const TVectorRecord& low,
                         const TVectorRecord& high) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return;
  TToolPathHeader header{};
  BuildToolHeaderBlock(0, laser, header, kToolHeaderFileValue);
  TExtentsPair box{};
  box.minCorner = TPointRecord{kRecMinCorner, low.x, low.y};
  box.maxCorner = TPointRecord{kRecMaxCorner, high.x, high.y};
  PatchPathFileHeader(slot, box, header, DataFileSlotSize(slot), 0);
  CloseDataFileSlot(slot);
}

}  // namespace

void BurnLaserSlices(const TReliefGrid& g, const TLaserSliceRun& run, const std::vector<double>& depths,
                     const std::string& pathName) {
  ErrorCode = 0;
  const int32_t count = int32_t(depths.size());
  for (int32_t k = 1; k <= count && ErrorCode <= 0; ++k) {
    ShowLaserSliceStatus(k, count);
    std::vector<TVectorRecord> path;
    const uint8_t result = MakeLaserSlice(g, run, depths[size_t(k - 1)], path);
    if (result != kHatchOk) {
      ErrorCode = TErrorCode(result) + kSliceHatchErrorBase;
      break;
    }
    // Each slice in its own colour of the height ramp.
    DrawVectorRecords(path.data(), path.size(), kCopyMode, LaserSliceColour(k + 1, count), 0);
    if (!path.empty() && !WriteVectorRecords(pathName, path.data(), path.size(), true)) ErrorCode = 101;
    if (CheckEscapeAbort() != 0) break;
  }
}

void RunReliefLaserHatching() {
  if (!RequireCurrentRelief()) return;
  const std::string current = GetCurrentReliefFileName();
  TLaserHatchParams p;
  GetParamBlock(kLaserHatchBlock, &p, sizeof p);
  if (!EditLaserHatchParams(p) || !(p.sliceDistance >= 0.001f)) return;
  TReliefGrid g;
  if (!LoadSlicingRelief(current, g)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  const uint8_t keptZero = ReliefZeroFlag;
  ReliefZeroFlag = 0;
  EraseAllPathLayers();
  TToolRecord laser;
  MakeLaserToolRecord(laser, 0, float(LaserWidthOfSpacing(p.spacing, p.overlap)));
  const std::string pathName = BuildPLayerFileName(0);
  WriteToolHeaderFile(laser, 0, pathName);
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(g.header, low, high, false);
  // Slices cut from the relief widened by two cells that repeat its edge,
  // so that material at the edge keeps its outline off the box.
  WidenSliceReliefByEdgeCells(g, 2.0 * g.header.stepY);
  TLaserSliceRun run;
  run.params = p;
  run.x0 = low.x, run.y0 = low.y, run.x1 = high.x, run.y1 = high.y;
  const std::vector<double> depths = LaserSliceDepths(double(high.z) - low.z, p.sliceDistance, p.order);
  BurnLaserSlices(g, run, depths, pathName);
  ReportGlobalError();
  CloseLaserPathBlock(pathName, laser, low, high);
  StoreReliefMillingResult(high.z);
  ReliefZeroFlag = keptZero;
  RedrawFileView("", kReliefViewKind);
}

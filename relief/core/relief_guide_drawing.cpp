// The relief work guide's drawing; see relief_guide_drawing.h.
//
// Sections: state; record maps; redraws and checks; the commands; the menu.
#include "relief/core/relief_guide_drawing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <vector>

#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_files.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/direct_milling.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_table.h"
#include "relief/core/current_relief.h"
#include "relief/core/projection_door.h"
#include "relief/core/relief_files.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "ui/help_texts.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"

namespace {

constexpr int kGuideVectorFileKind = 1;     // the open dialog's ".LG1", ".H2R" list
constexpr int16_t kGuideMenuBelowTop = 32;  // the menu's top below the drawing area's
constexpr uint8_t kGuideFormCancelled = 3;  // exit code of a cancelled input form
constexpr int kGuideMenuCount = 10;

TToolRecord DefaultGuideTool() {
  TToolRecord tool{};
  SetToolRecordDefaults(tool, 0);
  return tool;
}

}  // namespace

TToolRecord GuideProjectionTool = DefaultGuideTool();

// --- state -------------------------------------------------------------------------------------

bool GuideDrawingPresent() { return GetFileByteSize(kGuideDrawingName) > kGuideDrawingAbsentBytes; }

bool GuidePathsPresent() { return AnyPathLayerFileHoldsPaths(kCollectPathLayers); }

void EmptyGuidePathLayers() {
  for (int32_t n = 0; n < kToolLayerCount; ++n) {
    const std::string name = BuildPLayerFileName(n);
    if (TestFileExists(name) != 0) CreateEmptyFile(name);
  }
}

void GuideDrawingRowStates(uint8_t (&states)[kGuideMenuRows]) {
  const bool drawing = GuideDrawingPresent();
  const bool paths = GuidePathsPresent();
  states[0] = kGuideRowOn;
  for (int row = 2; row <= 6; ++row) states[row - 1] = drawing ? kGuideRowOn : kGuideRowGrey;
  states[6] = drawing ? kGuidePathRowOn : kGuidePathRowGrey;
  for (int row = 8; row <= 10; ++row) states[row - 1] = paths ? kGuidePathRowOn : kGuidePathRowGrey;
}

// --- record maps ------------------------------------------------------------------------------------

namespace {

bool IsGuideHeadCorner(uint8_t type) { return type == kRecMinCorner || type == kRecMaxCorner; }

// x := ax x + bx, y := ay y + by for every position, the head corners
// included; arcs and radii follow the factors (MapRecordAxes).
void MapGuideRecords(TVectorRecord* records, int32_t count, double ax, double bx, double ay, double by) {
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord& r = records[i];
    if (IsGuideHeadCorner(r.type)) {
      r.x = float(ax * r.x + bx);
      r.y = float(ay * r.y + by);
    } else {
      MapRecordAxes(r, ax, bx, ay, by);
    }
  }
}

}  // namespace

void MoveGuideRecords(TVectorRecord* records, int32_t count, double dx, double dy) {
  MapGuideRecords(records, count, 1, dx, 1, dy);
}

void ScaleGuideRecords(TVectorRecord* records, int32_t count, double f, bool pathFile) {
  MapGuideRecords(records, count, f, 0, f, 0);
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord& r = records[i];
    const bool scalesZ = r.type == kRec3DPoint || r.type == kRecAltContourStart ||
                         (IsGuideHeadCorner(r.type) && !pathFile);
    if (scalesZ) r.z = float(r.z * f);
  }
}

void DistortGuideRecords(TVectorRecord* records, int32_t count, double fx, double fy) {
  MapGuideRecords(records, count, fx, 0, fy, 0);
}

float LimitGuideFactor(float factor) {
  if (!std::isfinite(factor)) return 1.0f;
  return std::clamp(factor, kGuideLeastFactor, kGuideMostFactor);
}

// --- redraws and checks --------------------------------------------------------------------------------

namespace {

void DrawGuideDrawing() {
  if (GuideDrawingPresent()) DrawVectorFile(kGuideDrawingName, kCopyMode, kGuideDrawingColour, kDrawIgnoreColours);
}

// The relief view with the drawing over it.
void RedrawGuideView() {
  RedrawFileView("", kReliefViewKind);
  DrawGuideDrawing();
}

void RedrawGuideLayoutArea() {
  RedrawFileInView("", LayoutArea, kReliefViewKind);
  DrawGuideDrawing();
}

// The drawing changed: its old paths go, the view shows it where it is now.
void FinishGuideChange() {
  EmptyGuidePathLayers();
  RedrawGuideView();
}

// A current relief, a drawing and, when asked, paths: else the message.
bool GuideCommandReady(bool needsPaths) {
  if (!RequireCurrentRelief()) return false;
  if (!GuideDrawingPresent()) {
    ShowTitledMessage(GetMessageLine(kMsgGuideNoDrawing));
    return false;
  }
  if (needsPaths && !GuidePathsPresent()) {
    ShowTitledMessage(GetMessageLine(kMsgGuideNoPaths));
    return false;
  }
  return true;
}

// The drawing in memory, changed by map and written back; false (nothing
// written) when it cannot be read whole.
template <typename TMap>
bool RewriteGuideDrawing(TMap map) {
  TVectorArray drawing;
  ErrorCode = 0;  // an earlier Esc must not read as a failed load
  LoadVectorFileToBuffer(kGuideDrawingName, drawing);
  const bool loaded = ErrorCode == 0 && drawing.count > 0;
  if (loaded) {
    map(drawing.records, drawing.count);
    WriteVectorBufferToFile(kGuideDrawingName, drawing);
  }
  FreeVectorBuffer(drawing);
  return loaded && ErrorCode == 0;
}

bool IsGuideMove(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  return std::fabs(dx) >= kGuideLeastMove || std::fabs(dy) >= kGuideLeastMove;
}

}  // namespace

// --- the commands -----------------------------------------------------------------------------------

void OpenGuideDrawing() {
  const std::string name = ChooseFileInKeptFolder(kGuideDrawingFolderBlock, "", kGuideVectorFileKind, 0);
  if (name.empty()) {
    RedrawGuideLayoutArea();
    return;
  }
  ClearVectorStore();
  if (CountFileRecords(name) > 0) {
    CopyOrAppendRecordFile(name, kGuideDrawingName, kCopyNew, 0);
    EmptyGuidePathLayers();
  }
  RedrawGuideLayoutArea();
}

void CentreGuideDrawingOnRelief() {
  if (!GuideCommandReady(false)) return;
  TExtentsPair drawing{};
  GetContourFileExtent(kGuideDrawingName, drawing);
  if (drawing.minCorner.x > drawing.maxCorner.x || drawing.minCorner.y > drawing.maxCorner.y) return;  // no point
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, false);
  const double dx = (double(low.x) + high.x) / 2 - (double(drawing.minCorner.x) + drawing.maxCorner.x) / 2;
  const double dy = (double(low.y) + high.y) / 2 - (double(drawing.minCorner.y) + drawing.maxCorner.y) / 2;
  // Centred already: the drawing and its paths stay as they are.
  if (!IsGuideMove(dx, dy)) return;
  TransformFileCoordinates(kGuideDrawingName, 0, 0, dx, dy, kTransformShift);
  FinishGuideChange();
}

namespace {

// The drawing drawn in XOR with its origin at (x, y); drawn twice it is gone.
void DrawGuideDrawingAt(const TVectorArray& drawing, std::vector<TVectorRecord>& shown, double x, double y) {
  shown.assign(drawing.records, drawing.records + drawing.count);
  MoveGuideRecords(shown.data(), int32_t(shown.size()), x, y);
  DrawVectorRecords(shown.data(), shown.size(), kXorMode, kGuideDrawingColour, kDrawIgnoreColours);
}

// The point the drawing's origin goes to: a click or Enter at the cursor,
// or Enter after two typed numbers; false after Esc or a right click.
bool FollowGuideCursor(const TVectorArray& drawing, double& tx, double& ty) {
  std::vector<TVectorRecord> shown;
  bool drawn = false;
  double x = 0, y = 0;
  std::string typed;
  for (;;) {
    // A press on the menus ends the wait and goes to them: no point.
    uint8_t buttons = PromptStepButtons(typed, true);
    if (typed.empty() && (!drawn || CursorPoint.x != x || CursorPoint.y != y)) {
      if (drawn) DrawGuideDrawingAt(drawing, shown, x, y);
      x = CursorPoint.x;
      y = CursorPoint.y;
      DrawGuideDrawingAt(drawing, shown, x, y);
      drawn = true;
    }
    if (buttons == 4) break;
    if (buttons != 2) continue;
    if (typed.empty()) {
      tx = x;
      ty = y;
    } else {
      TCoordinateList list{};
      int count = 0;
      ParseCoordinateList(typed, list, 2, count);
      if (count != 2) {
        typed.clear();
        continue;
      }
      tx = CoordinateListValue(list, 1);
      ty = CoordinateListValue(list, 2);
    }
    if (drawn) DrawGuideDrawingAt(drawing, shown, x, y);
    return true;
  }
  if (drawn) DrawGuideDrawingAt(drawing, shown, x, y);
  return false;
}

}  // namespace

void PlaceGuideDrawingOrigin() {
  if (!GuideCommandReady(false)) return;
  TVectorArray drawing;
  ErrorCode = 0;  // an earlier Esc must not read as a failed load
  LoadVectorFileToBuffer(kGuideDrawingName, drawing);
  if (ErrorCode != 0 || drawing.count == 0) {
    FreeVectorBuffer(drawing);
    return;
  }
  ShowInputPrompt(GetMessageLine(kMsgGuidePlacePrompt));
  double tx = 0, ty = 0;
  const bool taken = FollowGuideCursor(drawing, tx, ty);
  RestoreGraphicArea();
  if (taken && IsGuideMove(tx, ty)) {
    MoveGuideRecords(drawing.records, drawing.count, tx, ty);
    WriteVectorBufferToFile(kGuideDrawingName, drawing);
    FreeVectorBuffer(drawing);
    FinishGuideChange();
    return;
  }
  FreeVectorBuffer(drawing);
  RedrawGuideView();
}

void ShiftGuideDrawing() {
  if (!GuideCommandReady(false)) return;
  const std::string captions[4] = {"X:", "Y:"};
  float values[4] = {0, 0, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageLine(kMsgGuideMoveTitle), 2, captions, values, exitCode);
  if (exitCode == kGuideFormCancelled || !IsGuideMove(values[0], values[1])) return;
  TransformFileCoordinates(kGuideDrawingName, 0, 0, values[0], values[1], kTransformShift);
  FinishGuideChange();
}

void ScaleGuideDrawing() {
  if (!GuideCommandReady(false)) return;
  const std::string captions[4] = {GetMessageLine(kMsgGuideScaleCaption)};
  float values[4] = {100, 0, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageLine(kMsgGuideScaleTitle), 1, captions, values, exitCode);
  if (exitCode == kGuideFormCancelled) return;
  // 0 % would fold the drawing into its origin for good.
  const float f = LimitGuideFactor(std::fabs(values[0] / 100));
  if (f == 1.0f) return;
  const bool pathFile = IsToolPathFile(kGuideDrawingName);
  if (RewriteGuideDrawing([&](TVectorRecord* r, int32_t n) { ScaleGuideRecords(r, n, f, pathFile); }))
    FinishGuideChange();
}

void DistortGuideDrawing() {
  if (!GuideCommandReady(false)) return;
  const std::string captions[4] = {GetMessageLine(kMsgGuideFactorX), GetMessageLine(kMsgGuideFactorY)};
  float values[4] = {1, 1, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageLine(kMsgGuideDistortTitle), 2, captions, values, exitCode);
  if (exitCode == kGuideFormCancelled) return;
  const float fx = LimitGuideFactor(values[0]), fy = LimitGuideFactor(values[1]);
  if (fx == 1.0f && fy == 1.0f) return;
  if (RewriteGuideDrawing([&](TVectorRecord* r, int32_t n) { DistortGuideRecords(r, n, fx, fy); }))
    FinishGuideChange();
}

namespace {

// The open tool header of the paths (12 records) as path layer file 0.
void WriteGuidePathHeader(const std::string& name, const TToolRecord& tool) {
  TToolPathHeader header;
  BuildToolHeaderBlock(0, tool, header, kGuidePathKind);
  TVectorArray open{header.records, kPathLayerHeaderRecords, kPathLayerHeaderRecords};
  WriteVectorBufferToFile(name, open);
}

}  // namespace

void ProjectGuideDrawingOntoRelief(TToolRecord& tool) {
  if (!GuideCommandReady(false)) return;
  TProjectionParams params{};
  GetProjectionParams(params);
  TReliefHeader relief{};
  ReadCurrentReliefHeader(relief);
  params.StepX = relief.stepX;
  params.StepY = relief.stepY;
  EmptyGuidePathLayers();
  const std::string target = BuildPLayerFileName(0);
  if (IsToolPathFile(kGuideDrawingName)) {
    CreateEmptyFile(target);
    ReadFirstToolOfFile(kGuideDrawingName, tool);
  }
  if (!EditSingleToolRecord(tool)) return;
  if (!(tool.plungeDepth > 0) || !(tool.clearanceHeight >= 0)) {
    ShowMessageNumber(kMsgGuideToolRefused);
    return;
  }
  WriteGuidePathHeader(target, tool);
  if (ErrorCode != 0) return;
  bool stopped = false;
  ReliefProjectionDoor.projectPathsOntoRelief(params, kGuideDrawingName, target, stopped, tool.plungeDepth);
  // Paths cut short by Esc would export as if whole: none stay.
  if (stopped) EmptyGuidePathLayers();
  DeletePLayerFilesFrom(1);
  RedrawGuideView();
}

void ShowGuideProjectionView() {
  if (GuideCommandReady(true)) ShowObliqueViewHook(kObliquePathLayers);
}

void ShowGuideProjectionViewTilted() {
  if (GuideCommandReady(true)) ShowObliqueViewHook(kObliquePathLayers | kObliqueZoomWindow);
}

void ExportGuidePaths() {
  if (!GuideCommandReady(true)) return;
  const int16_t page = SideMenuNumber;
  RedrawFileInView("", LayoutArea, kReliefViewKind);
  AppendLayerPathFiles(kVectorStoreName, kCollectPathLayers);
  // The exporters fit arcs and round through "VekAR2.TMP": the drawing waits
  // in a copy of its own and comes back after the export.
  const bool kept = CopyVectorFile(kGuideDrawingName, kGuideDrawingKeptName);
  if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kVectorStoreName);
  if (kept && CopyVectorFile(kGuideDrawingKeptName, kGuideDrawingName)) DeleteFileIfExists(kGuideDrawingKeptName);
  ApplyConfiguredReliefPalette();  // the export menu's pictures bring their own colours
  RedrawGuideView();
  // The guide's own menu comes back, whatever the export menu showed.
  ShowSideMenu(page);
}

void RunGuideDrawingCommand(uint16_t code) {
  switch (code) {
    case kGuideProjectFreshTool:
      GuideProjectionTool = DefaultGuideTool();
      ProjectGuideDrawingOntoRelief(GuideProjectionTool);
      break;
    case kGuideProject:
      ProjectGuideDrawingOntoRelief(GuideProjectionTool);
      break;
    case kGuideViewFitted:
      ShowGuideProjectionView();
      break;
    case kGuideViewZoomed:
      ShowGuideProjectionViewTilted();
      break;
    case kGuideExport:
      ExportGuidePaths();
      break;
    case kGuideDrawingMenuCode:
      RunGuideDrawingMenu();
      break;
    case kGuideDistort:
      DistortGuideDrawing();
      break;
    case kGuideScale:
      ScaleGuideDrawing();
      break;
    case kGuideMove:
      ShiftGuideDrawing();
      break;
    case kGuidePlaceOrigin:
      PlaceGuideDrawingOrigin();
      break;
    case kGuideCentre:
      CentreGuideDrawingOnRelief();
      break;
    case kGuideOpen:
      OpenGuideDrawing();
      break;
    default:
      break;
  }
}

// --- the menu ----------------------------------------------------------------------------------------

namespace {

struct TGuideMenuRow {
  TPopupEntry entry;
  uint16_t code;
  int16_t helpTopic;
};

constexpr TGuideMenuRow kGuideMenu[kGuideMenuCount] = {
    {{kMsgGuideOpenRow, "Oeffnen"}, kGuideOpen, kGuideOpen},
    {{670, "_ZENTRIEREN"}, kGuideCentre, kGuideCentre},
    {{664, "BezugsPosXY"}, kGuidePlaceOrigin, kGuidePlaceOrigin},
    {{kMsgGuideMoveTitle, "SCHIEBEXY"}, kGuideMove, kGuideMoveTopic},
    {{kMsgGuideScaleTitle, "MASS"}, kGuideScale, kGuideScaleTopic},
    {{kMsgGuideDistortTitle, "VerzerrProz"}, kGuideDistort, kGuideDistort},
    {{477, "PProjektion"}, kGuideProject, kGuideProject},
    {{1671, "ProjNormZoom"}, kGuideViewFitted, kGuideViewFittedTopic},
    {{1672, "ProjNZoom"}, kGuideViewZoomed, kGuideViewZoomed},
    {{kMsgGuideExportRow, "ExportFr"}, kGuideExport, kGuideExportTopic},
};
static_assert(kGuideMenuCount == kGuideMenuRows);

// F9 while the menu is shown: the next row chosen shows its help.
bool guideMenuHelpMode = false;
void SwitchGuideMenuHelpOn() { guideMenuHelpMode = true; }

// Asks whether to drop a drawing left from before; without one the paths go.
void OfferToDropGuideDrawing() {
  if (!GuideDrawingPresent()) {
    EmptyGuidePathLayers();
    return;
  }
  if (AskYesNo(GetMessageLine(kMsgGuideDropQuestion1) + "\r\n" + GetMessageLine(kMsgGuideDropQuestion2)) == 0)
    return;
  CreateEmptyFile(kGuideDrawingName);
  EmptyGuidePathLayers();
}

}  // namespace

void BuildGuideDrawingMenuList(TPopupList& list) {
  InitPopupList(list);
  list.title = GetMessageText(kMsgGuideMenuTitle, -39);
  TPopupEntry entries[kGuideMenuCount];
  for (int i = 0; i < kGuideMenuCount; ++i) entries[i] = kGuideMenu[i].entry;
  SetPopupEntries(list, entries);
  uint8_t states[kGuideMenuRows];
  GuideDrawingRowStates(states);
  std::copy(std::begin(states), std::end(states), list.states);
  PlaceAtPopupColumn(list);
  list.y = int16_t(DrawingArea.y1 + kGuideMenuBelowTop);
}

int16_t GuideDrawingRowHelpTopic(int row) {
  return row >= 1 && row <= kGuideMenuCount ? kGuideMenu[row - 1].helpTopic : 0;
}

void RunGuideDrawingMenu() {
  if (!RequireCurrentRelief()) return;
  OfferToDropGuideDrawing();
  RedrawGuideLayoutArea();
  ErrorCode = 0;
  void (*const keptF9)() = F9Procedure;
  F9Procedure = SwitchGuideMenuHelpOn;
  guideMenuHelpMode = false;
  while (!CloseRequested) {
    CommandWord = kGuideDrawingMenuCode;
    TPopupList list;
    BuildGuideDrawingMenuList(list);
    ShowPopupMenu(list);
    const int row = list.result;
    if (row < 1 || row > kGuideMenuCount) break;
    if (guideMenuHelpMode) {
      guideMenuHelpMode = false;
      OpenHelpTopic(kGuideMenu[row - 1].helpTopic);
      continue;
    }
    RunGuideDrawingCommand(kGuideMenu[row - 1].code);
    ReportGlobalError();
    ErrorCode = 0;
    if (kGuideMenu[row - 1].code == kGuideExport) break;  // the export leaves the menu
    // A click on the menus that ended a point wait is for the guide's input
    // wait, which takes it as its own: the drawing menu does not open again.
    if (PendingMenuClick.pending) break;
  }
  F9Procedure = keptF9;
  guideMenuHelpMode = false;
}

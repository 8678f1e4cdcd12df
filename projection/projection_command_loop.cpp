// The projection command loop.
//
// Sections: entry steps; the command table; the loop.
#include "projection/projection_command_loop.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/state_icons.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "paths/direct_milling.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_table.h"
#include "projection/multi_axis_projection.h"
#include "projection/multi_axis_setups.h"
#include "projection/oblique_view.h"
#include "projection/projection_services.h"
#include "projection/projection_sources.h"
#include "projection/relief_projection.h"
#include "projection/ring_surface.h"
#include "projection/unrolling.h"
#include "projection/surface_unit_frame.h"
#include "projection/surface_units.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"

// Runs the interactive projection mode. RunProjectionCommandLoop sets up the source and the side
// menu, then takes one code after another from CommandWord and hands it to RunProjectionCommand,
// which tries the surface units, then the command table, then the page codes that merely restore
// the menu. The units and many commands work on the shared ProjectionSettings. CommandWord also
// ends the loop when it still holds a leave code after a command, so handlers that return through
// BackToOwnMenu, which clears it, keep the loop running.
TProjectionParams ProjectionSettings;

namespace {

constexpr uint8_t kCrossCursor = 5;
constexpr uint16_t kFirstUnitCode = 9932, kLastUnitCode = 9943;
constexpr uint16_t kSeveralRadiiCode = 9939;
constexpr uint16_t kFirstPageCode = 9901, kLastPageCode = 9997;
constexpr uint16_t kHandOverCommand = 3113;
constexpr int kPathLayerKind = 2;
constexpr int kToolLayerKind = 1;
constexpr int32_t kToolHeaderRecords = 13;

// Set on entry to the loop, so that BackToOwnMenu can return to the menu the loop was started
// with.
int16_t loopMenu = kProjectionSideMenu;

const std::string kSource = kProjectionSourceName;

constexpr uint16_t kMultiAxisSetupCommand = 8850;

// The set-ups line is offered only while the multi-axis flag is set.
void ShowMultiAxisLineState() {
  for (int i = 0; i <= LastSideItem && i < kSideItems; ++i)
    if (SideItems[i].code == kMultiAxisSetupCommand) SetSideMenuItemEnabled(i, ProjectionSettings.MultiAxisFlag != 0);
}

void BackToOwnMenu() {
  ShowSideMenu(loopMenu);
  // Showing the menu rebuilds its lines, so the state of the set-ups line is applied again
  // afterwards.
  ShowMultiAxisLineState();
  CommandWord = 0;
}

// --- the units ---------------------------------------------------------------------------

struct TUnitEntry {
  uint16_t code;
  void (*run)(TProjectionParams& p);
};

// Indexed by code - 9932, so the rows must stay in code order without gaps. The static_assert
// below checks only their number; the assert in RunUnit checks the code of the row used.
const TUnitEntry kUnits[] = {
    {9932, RunProjectionByPointsUnit},  {9933, RunInclinedPlaneUnit},      {9934, RunRadiusSurfaceUnit},
    {9935, RunSaddleSurfaceUnit},       {9936, RunEllipticDomeUnit},       {9937, RunConeSurfaceUnit},
    {9938, RunPolylineSurfaceUnit},     {9939, RunSeveralRadiiSurfaceUnit}, {9940, RunTwoPolylineSurfaceUnit},
    {9941, RunSupportPointSurfaceUnit}, {9942, RunRingProjectionLoop},        {9943, RunReliefProjectionLoop},
};
static_assert(std::size(kUnits) == kLastUnitCode - kFirstUnitCode + 1);

void RunUnit(uint16_t code) {
  const TUnitEntry& entry = kUnits[code - kFirstUnitCode];
  assert(entry.code == code);
  CommandWord = 0;
  // The unit's menu number is its code less 9900: 9934 opens menu 34.
  ShowSideMenu(int16_t(code - 9900));
  // Cleared again so that the unit starts with no command pending, whatever showing the menu left
  // there.
  CommandWord = 0;
  if (code != kSeveralRadiiCode) DrawReliefColourScale();
  // The multi-axis flag belongs to this loop's visit: a unit that stores
  // the record into block 5 stores it cleared.
  const uint8_t multiAxis = ProjectionSettings.MultiAxisFlag;
  ProjectionSettings.MultiAxisFlag = 0;
  entry.run(ProjectionSettings);
  // The saved value replaces whatever the unit left in the flag.
  ProjectionSettings.MultiAxisFlag = multiAxis;
  // This also clears CommandWord, so a code that ended the unit does not end the projection loop
  // as well.
  BackToOwnMenu();
}

// --- the commands --------------------------------------------------------------------------

void ExportProjectedPaths() {
  if (!CheckAnyLayerFileFilled(kPathLayerKind)) {
    ShowTitledMessage(GetMessageLine(kMsgNoProjectedPaths));
    return;
  }
  // The paths are collected before the output mode is looked at, so a mode above 2, or a hook that
  // is not set, leaves just the collected file.
  AppendLayerPathFiles(kProjectionCopyName, kCollectPathLayers | GetPathOrderFlag());
  const uint8_t mode = GetPathOutputMode();
  if (mode < 2) {
    if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kProjectionCopyName);
  } else if (mode == 2) {
    // Set before the hook runs; BackToOwnMenu clears it afterwards, so the hand-over code never
    // reaches the loop's leave test.
    CommandWord = kHandOverCommand;
    if (DispatchExportHook != nullptr) DispatchExportHook(kProjectionCopyName, 0);
  }
  BackToOwnMenu();
}

void EditLayerTools() {
  // A layer file with tool records of its own has them edited in place; otherwise a tool is
  // selected under the layer's number.
  const std::string layer = GetCurrentLayerFileName();
  if (CheckFileHasToolRecords(layer)) EditToolsInVectorFile(layer);
  else SelectTool(int16_t(CurrentLayer), GetToolEditorGroup());
}

void ShowDepthExtremes() {
  if (ViewKind != GetProjectionViewMode()) RedrawFileView(kSource, GetProjectionViewMode());
  ShowPathLayerDepthExtremes();
}

void ChangeLayer() {
  SelectCurrentLayer(false);
  // Only the drawing source follows the current layer. The check after it runs in both modes,
  // because with tool layers as the source it may offer to switch to the newly chosen layer.
  if (ProjectionSettings.ProjectionMode == kSourceDrawing) LoadCurrentLayerAsSource();
  CheckProjectionSource();
}

// A row answers the codes first to last, both included, and the first matching row wins.
struct TProjectionCommand {
  uint16_t first, last;
  void (*run)();
};

// clang-format off
const TProjectionCommand kCommands[] = {
    {15, 15, [] { RunProjectionSettingsDialog(ProjectionSettings); }},
    {16, 16, ShowDepthExtremes},
    {945, 945, EditLayerTools},
    {1092, 1092, RunSettingsDialog},
    {1102, 1102, [] { RedrawFileView(kSource, GetProjectionViewMode()); }},
    {1105, 1105, [] { RedrawFileInView(kSource, LayoutArea, GetProjectionViewMode()); }},
    {1106, 1106, [] { ZoomOutAroundCentre(kSource, GetProjectionViewMode()); }},
    {1107, 1107, [] { ZoomToWindow(kSource, GetProjectionViewMode()); }},
    {1111, 1111, [] { ZoomToAll(kSource, GetProjectionViewMode()); }},
    {1114, 1114, [] { ShowZoomPopup(kSource, GetProjectionViewMode(), 255); }},
    {1201, 1201, [] {
       ShowProjectionView(kObliquePathLayers);
       GetProjectionParams(ProjectionSettings);  // the view may have changed its angles
     }},
    {1202, 1202, [] { ShowProjectionView(kObliquePathLayers | kObliqueZoomWindow); }},
    {1714, 1714, ShowReliefPositionReadout},
    {1758, 1758, RunReliefZeroFlagDialog},
    {3123, 3123, [] { CopyPathsToLayer(kPathLayerKind); }},
    {7926, 7926, ChangeLayer},
    {8729, 8729, [] {
       if (AskMultiAxisSettings(ProjectionSettings)) ProjectOntoReliefMultiAxis(ProjectionSettings);
     }},
    {8730, 8730, [] { AskMultiAxisSettings(ProjectionSettings); }},
    {8798, 8798, [] { RunUnrollingMenu(ProjectionSettings); }},
    {kMultiAxisSetupCommand, kMultiAxisSetupCommand, [] {
       // Tested here as well as in the menu line's state, so the code does nothing while the flag
       // is 0.
       if (ProjectionSettings.MultiAxisFlag != 0) RunMultiAxisSetupMenu(ProjectionSettings);
     }},
    {9900, 9900, BackToOwnMenu},
    {9926, 9926, ExportProjectedPaths},
};
// clang-format on

}  // namespace

// --- entry steps ---------------------------------------------------------------------------

bool CheckDrawingSourceFilled() {
  // A file with a single record still counts as empty.
  if (CountFileRecords(kSource) > 1) return true;
  ShowTitledMessage(GetMessageLine(kMsgNoSource) + "\r\n" + GetMessageLine(kMsgEmptyDrawingLayer));
  return false;
}

uint8_t GetProjectionViewMode() {
  return ProjectionSettings.ProjectionMode == kSourceToolLayers ? kToolLayerViewMode : kDrawingViewMode;
}

void LoadCurrentLayerAsSource() { PrepareProjectionSource(kSourceDrawing); }

// Makes sure there is something to project. A drawing source only gets a message when it is empty;
// for tool layers without enough records the user may switch to the current drawing layer, and the
// switch is stored and loaded at once.
void CheckProjectionSource() {
  TProjectionParams& p = ProjectionSettings;
  if (p.ProjectionMode != kSourceToolLayers) {
    CheckDrawingSourceFilled();
    return;
  }
  // The records are summed over the tool layers, so several short files can reach the limit
  // together.
  if (SumLayerFileRecords(kToolLayerKind) >= kToolHeaderRecords) return;
  // With nothing in the current layer either, switching would not help, so the question is not
  // asked.
  if (CountFileRecords(GetCurrentLayerFileName()) <= 1) return;
  // Starts as no, so the mode changes only when the question sets a yes.
  uint8_t yes = 0;
  AskYesNoTwoLines(GetMessageLine(kMsgNoToolPaths), GetMessageLine(kMsgSwitchToDrawing), yes);
  if (yes == 0) return;
  p.ProjectionMode = kSourceDrawing;
  PutProjectionParams(p);
  LoadCurrentLayerAsSource();
}

void ShowProjectionInfoBox() {
  const TProjectionParams& p = ProjectionSettings;
  const std::string layerFile = GetCurrentLayerFileName();
  // Only the first three pairs are filled; the others stay empty.
  std::string pairs[7][2];
  float plunge = 0;
  pairs[0][0] = GetMessageLine(kMsgInfoSource);
  if (p.ProjectionMode == kSourceToolLayers) {
    pairs[0][1] = GetMessageLine(kMsgInfoToolLayers);
    pairs[1][1] = GetMessageLine(kMsgInfoPathTools);
    for (int32_t n = 0; n < kToolLayerCount; ++n) {
      TToolRecord tool;
      ReadFirstToolOfFile(BuildWLayerFileName(n), tool);
      // Keeps the deepest plunge over the first tool of each tool layer: 2.5, 4 and 1 show 4. The
      // maximum starts at 0, so a negative value is not shown here.
      plunge = std::max(plunge, float{tool.plungeDepth});
    }
  } else {
    pairs[0][1] = GetMessageLine(kMsgInfoLayer) + " " + std::to_string(CurrentLayer);
    if (CheckFileHasToolRecords(layerFile)) {
      pairs[1][1] = GetMessageLine(kMsgInfoLayerTools);
      TToolRecord tools[kToolCount];
      int32_t count = 0;
      ReadToolsOfFile(layerFile, tools, count);
      // The count is limited to the array size before the tools are read from it.
      for (int32_t i = 0; i < std::min<int32_t>(count, kToolCount); ++i)
        plunge = std::max(plunge, float{tools[i].plungeDepth});
    } else {
      pairs[1][1] = GetMessageLine(kMsgInfoTableTool) + " #" + std::to_string(CurrentLayer);
      TToolRecord tool;
      ReadToolRecord(tool, CurrentLayer);
      // The single table tool is taken as it is, without the maximum used for the other sources.
      plunge = tool.plungeDepth;
    }
  }
  pairs[2][0] = GetMessageLine(kMsgInfoPlunge);
  pairs[2][1] = FormatRealText(0, 3, plunge);
  ShowInfoPairsBox(pairs);
}

// For another side menu the loop body is skipped entirely, while the set-up before it and the
// clean-up after it still run.
bool PrepareProjectionEntry(int16_t sideMenu) { return sideMenu == kProjectionSideMenu; }

uint16_t SurfaceChoiceCode(int line) {
  static const uint16_t kCodes[] = {9934, 9939, 9935, 9937, 9938, 9942};
  return line >= 1 && line <= int(std::size(kCodes)) ? kCodes[line - 1] : 0;
}

// --- the loop ------------------------------------------------------------------------------

void RunProjectionCommand(uint16_t code) {
  if (code >= kFirstUnitCode && code <= kLastUnitCode) {
    RunUnit(code);
    return;
  }
  for (const TProjectionCommand& row : kCommands) {
    if (code < row.first || code > row.last) continue;
    row.run();
    return;
  }
  // Must stay last: the range 9901 to 9997 also covers the unit codes and the export command 9926.
  // Other unknown codes do nothing.
  if (code >= kFirstPageCode && code <= kLastPageCode) BackToOwnMenu();
}

void RunProjectionCommandLoop(int16_t sideMenu, uint16_t firstCommand) {
  loopMenu = sideMenu;
  ErrorCode = 0;
  CommandSubMode = kProjectionSubMode;
  ResetDrawingArea();
  ShowSideMenu(sideMenu);
  EraseMouseCursor();
  CursorMode = kCrossCursor;
  LastCursorMode = kCrossCursor;
  EnsureFileExists(kProjectionProfileName);
  EnsureFileExists(kProjectionSecondProfileName);
  SetUpProjectionSource(ProjectionSettings);
  // The paths onto the relief may be tilted: the machine set-ups are offered.
  if (sideMenu == kProjectionSideMenu && CurrentReliefExists()) ProjectionSettings.MultiAxisFlag = 1;
  ShowMultiAxisLineState();
  // Drops an error left by the set-up steps, so that it is not reported after the first command.
  ErrorCode = 0;
  ApplyConfiguredReliefPalette();
  // Runs before the info box because it may switch the source, and the box should show the one
  // finally chosen.
  CheckProjectionSource();
  ShowProjectionInfoBox();
  if (PrepareProjectionEntry(sideMenu)) {
    // A unit chosen before the entry runs at once; afterwards every pass waits.
    CommandWord = firstCommand;
    // Skips the wait for the first pass only, when a command came with the call.
    bool wait = firstCommand == 0;
    do {
      if (wait) {
        WaitForMenuCommand();
        ResetDrawingArea();
      }
      wait = true;
      RunProjectionCommand(CommandWord);
      ShowMultiAxisLineState();  // a new source clears the flag
      ReportGlobalError();
      // Cleared once reported, so the same error does not come up again after the next command.
      ErrorCode = 0;
      WaitForMouseRelease();
      DrawPathLayerIcon();
    } while (CommandWord < kProjectionLeaveCommand && !CloseRequested);
  }
  // The collected paths last only for this visit; the file is emptied on leaving.
  CreateEmptyFile(kProjectionCopyName);
  // Recounted from the layer files, since commands in the loop may have added paths.
  PathLayersPresent = AnyLayerFileHasRecords(kPathLayerKind) ? 1 : 0;
  CommandSubMode = 0;
}

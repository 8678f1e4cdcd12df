// The tool-path preview window and its command loop.
//
// Sections: statistics; view popup and marks; export and layer change; the
// command tables; the loop.
#include "paths/tool_path_preview.h"

#include <cassert>
#include <string>
#include <vector>

#include "cad/circular_copy.h"
#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/state_icons.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/depth_levels.h"
#include "paths/direct_milling.h"
#include "paths/linear_z_course.h"
#include "paths/method_machining.h"
#include "paths/special_deep_cutting.h"
#include "paths/path_depth_marks.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/path_layer_passes.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "paths/vector_clipping.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_hooks.h"

// Runs the preview as a modal loop: ShowToolPathPreview sets the view up, builds the path list
// picture with its statistics box, then waits for command codes and hands them to
// RunToolPathPreviewLine. That looks the code up in a basic table and, with the extended flag, in
// a second one, whose entries call the functions above them or other subsystems. The commands
// share state through globals: CommandWord carries the code and can also end the loop,
// CurrentLayer selects the layer counted, ErrorCode is reported and cleared after a command, and
// PreviewExtent goes to the builder and the machining commands. Leaving the loop restores the view
// and empties the temporary files.
TExtentsPair PreviewExtent{};
void (*FrameExportMenuHook)() = [] {};
// Both hooks start as empty functions because the command tables call them without a null test;
// whoever replaces them must supply a real function. The export hooks used by ExportPreviewPaths
// are tested instead.
void (*PreviewEngravingHook)(uint16_t) = [](uint16_t) {};

namespace {

constexpr const char* kExportFile = "VekAR1.TMP";
constexpr int16_t kMsgNothingToShow = 42;
constexpr int16_t kMsgStatLayer = 2755;
constexpr int16_t kMsgStatPoints = 6010;
constexpr int16_t kMsgStatClosed = 6011;
constexpr int16_t kMsgStatOpen = 6012;
constexpr int16_t kMsgViewTitle = 1665;
constexpr int kViewPopupLift = 80;
constexpr uint8_t kZoomBarViewKind = 36;
constexpr uint16_t kNoStoreChoice = 255;

bool PreviewHoldsRecords() { return CountVectorRecordsQuiet(kPathListFile) > 0; }

void Redraw() { RedrawFileView(kPathListFile, kPreviewViewKind); }

// The picture comes from the path list, but the statistics are counted from the current layer's
// own file, so the two read different sources.
void BuildPreview() {
  ShowPathListPreview(PreviewExtent);
  ShowLayerPathStatistics();
}

}  // namespace

// --- statistics -----------------------------------------------------------------------------

TLayerPathCounts CountLayerPaths(const std::string& layerFile) {
  // A contour is closed when its last counted point coincides with its start. Records start A,
  // points B, C, A give points 4 and closed 1; without the final A they give points 3 and open 1.
  // An empty record list gives three zeros.
  TLayerPathCounts counts;
  std::vector<TVectorRecord> r;
  ReadVectorRecords(layerFile, -1, r);
  bool started = false;
  int32_t pointsSinceStart = 0;
  TVectorRecord start{}, last{};
  const auto finish = [&] {
    // A start with no point after it is neither closed nor open, though it still counts as a
    // point.
    if (!started || pointsSinceStart < 1) return;
    if (TestPointsCoincide(last, start)) ++counts.closed;
    else ++counts.open;
  };
  for (const TVectorRecord& v : r) {
    // A Bezier segment or a curve piece ends at its end point record: a
    // contour closed by a curve ends on its start.
    if (v.type != kRecLinePoint && v.type != kRecContourStart && v.type != kRec3DPoint && v.type != kRecBezierEnd &&
        v.type != kRecCurvePieceEnd)
      continue;
    // Points ahead of the first contour start are counted here, but belong to no contour because
    // started is still false.
    ++counts.points;
    if (v.type == kRecContourStart) {
      // Must come before start is replaced: last still holds the previous contour's final point
      // and has to be compared with that contour's start.
      finish();
      started = true;
      pointsSinceStart = 0;
      start = v;
    } else {
      ++pointsSinceStart;
    }
    last = v;
  }
  // No further start follows the last contour, so it is judged here.
  finish();
  return counts;
}

void ShowLayerPathStatistics() {
  const TLayerPathCounts c = CountLayerPaths(GetCurrentLayerFileName());
  // Rows 0 to 3 are filled; rows 4 to 6 are passed on as empty strings.
  std::string pairs[7][2];
  pairs[0][0] = GetMessageLine(kMsgStatLayer);
  pairs[0][1] = std::to_string(CurrentLayer);
  pairs[1][0] = GetMessageLine(kMsgStatPoints);
  pairs[1][1] = std::to_string(c.points);
  pairs[2][0] = GetMessageLine(kMsgStatClosed);
  pairs[2][1] = std::to_string(c.closed);
  pairs[3][0] = GetMessageLine(kMsgStatOpen);
  // Open contours are flagged twice, by the mark and by the sound below: two of them show as "2!",
  // none as "0" in silence.
  pairs[3][1] = std::to_string(c.open) + (c.open > 0 ? "!" : "");
  ShowInfoPairsBox(pairs);
  if (c.open > 0) PlayDingOrBeep();
}

// --- view popup and marks -------------------------------------------------------------------

void ShowPathLayerMarks(int mode) {
  // The marks are drawn on top of the picture, so it is redrawn before they are added. Any mode
  // other than 1 takes the loop over the layer files.
  Redraw();
  if (mode == 1) {
    ShowToolLayerDepthLevels(1);
    return;
  }
  for (int n = 0; n < kToolLayerCount; ++n) {
    const std::string name = BuildWLayerFileName(n);
    if (PathFileHoldsPaths(name)) MarkPointsAtDepth(name, 0);
  }
}

void ShowPreviewViewMenu() {
  if (!AnyPathLayerFileHoldsPaths(kCollectToolLayers)) {
    ShowMessageNumber(kMsgNothingToShow);
    return;
  }
  static constexpr TPopupEntry kEntries[] = {
      {1666, "Auswahl"},   {1667, "FrSpur"},      {1668, "MarkAussp"}, {1669, "MarkLevel"},
      {1670, "ZeigePos3DZ"}, {1671, "ProjNormZoom"}, {1672, "ProjNZoom"},
  };
  // Taken once, before the loop, so the popup reopens at the same height although the mouse has
  // moved since; a MouseY of 300 gives 220.
  const int16_t y = int16_t(MouseY - kViewPopupLift);
  // The list is built anew on each pass and reopens after a choice, until nothing is chosen or the
  // program is closing.
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(DrawingAreaLastX + 1);
    list.y = y;
    list.title = GetMessageLine(kMsgViewTitle);
    SetPopupEntries(list, kEntries);
    ShowPopupMenu(list);
    if (list.result <= 0 || CloseRequested) return;
    // The result is the 1-based position in kEntries, not the message number: result 3 is entry
    // 1668. Reordering the entries means reordering these cases too.
    switch (list.result) {
      case 1: EditPathLayerSelection(); break;
      case 2: RunZoomBar(kPathListFile, kZoomBarViewKind); break;
      case 3: ShowPathLayerMarks(0); break;
      case 4: ShowPathLayerMarks(1); break;
      case 5: ShowPathPositions3D(0); break;
      case 6: ShowObliqueViewHook(kObliqueToolLayers); break;
      case 7: ShowObliqueViewHook(kObliqueToolLayers | kObliqueZoomWindow); break;
      default: return;
    }
  }
}

// --- export and layer change ----------------------------------------------------------------

void ExportPreviewPaths(int16_t sideMenu) {
  // Exports by gathering the layer files into one file first, so that either route below gets a
  // single file name. Output modes 0 and 1 open the export menu; 2 and above go straight to the
  // dispatcher as command 3113.
  if (!AnyPathLayerFileHoldsPaths(kCollectToolLayers)) {
    ShowMessageNumber(kMsgNothingToShow);
    CommandWord = 0;
    return;
  }
  AppendLayerPathFiles(kExportFile, uint16_t(kCollectToolLayers | GetPathOrderFlag()));
  if (GetPathOutputMode() < 2) {
    if (ShowExportMenuHook) ShowExportMenuHook(kExportFile);
  } else {
    CommandWord = 3113;
    if (DispatchExportHook) DispatchExportHook(kExportFile, 0);
  }
  ShowSideMenu(sideMenu);
  // The loop tests CommandWord once more after each command. Clearing it drops 3113, or whatever
  // the export left there, so that an export does not end the preview.
  CommandWord = 0;
}

void ChangePreviewLayer() {
  const int32_t before = CurrentLayer;
  SelectCurrentLayer(false);
  // Choosing the same layer again leaves the picture as it is. Otherwise the rebuild has to follow
  // the selection, because the statistics read CurrentLayer and its file.
  if (CurrentLayer == before) return;
  UpdateLayerPathFlag();
  DrawPanelBackground();
  BuildPreview();
}

void RunPathCourseCommand() {
  if (!PreviewHoldsRecords()) {
    ShowMessageNumber(kMsgNothingToShow);
    return;
  }
  ApplyLinearZCourse(kPathListFile);
}

// --- the command tables ---------------------------------------------------------------------

namespace {

// One table row. All functions take the side menu so that they share one signature; the export
// needs it to put the menu back, while the others ignore it.
struct TPreviewCommand {
  uint16_t code;
  void (*run)(int16_t sideMenu);
};

void MachineByMethod(int16_t) {
  if (!PreviewHoldsRecords()) {
    ShowMessageNumber(kMsgNothingToShow);
    return;
  }
  RunMethodMachining(PreviewExtent);
}

// clang-format off
const TPreviewCommand kBasicCommands[] = {
    {945,  [](int16_t) { SelectTool(0, 0); }},
    {1002, [](int16_t) { FrameExportMenuHook(); }},
    {1092, [](int16_t) { RunSettingsDialog(); }},
    {1102, [](int16_t) { Redraw(); }},
    {1105, [](int16_t) { RedrawFileInView(kPathListFile, LayoutArea, kPreviewViewKind); }},
    {1106, [](int16_t) { ZoomOutAroundCentre(kPathListFile, kPreviewViewKind); }},
    {1107, [](int16_t) { ZoomToWindow(kPathListFile, kPreviewViewKind); }},
    {1108, [](int16_t) { ShowPreviewViewMenu(); }},
    {1111, [](int16_t) { ZoomToAll(kPathListFile, kPreviewViewKind); }},
    {1114, [](int16_t) { ShowZoomPopup(kPathListFile, kPreviewViewKind, kNoStoreChoice); }},
    {2010, MachineByMethod},
    {3123, [](int16_t) { CopyPathsToLayer(kCollectToolLayers); }},  // without paths it says so
    {7926, [](int16_t) { ChangePreviewLayer(); }},
    {9926, ExportPreviewPaths},
};
// Codes 1201, 1202 and 2005 do the same as entries 6, 7 and 1 of the view popup, and 944 does the
// same as 945 in the basic set.
const TPreviewCommand kExtendedCommands[] = {
    {944,  [](int16_t) { SelectTool(0, 0); }},
    {1201, [](int16_t) { ShowObliqueViewHook(kObliqueToolLayers); }},
    {1202, [](int16_t) { ShowObliqueViewHook(kObliqueToolLayers | kObliqueZoomWindow); }},
    {2004, [](int16_t) { EditCompensationSettings(0, 1); }},
    {2005, [](int16_t) { EditPathLayerSelection(); }},
    {2006, [](int16_t) { RunPathLayerPasses(true); }},
    {2011, [](int16_t) { PreviewEngravingHook(2011); }},
    {2012, [](int16_t) { DeleteAllPathLayers(); }},
    {2013, [](int16_t) { RunPathCourseCommand(); }},
    {2014, [](int16_t) { PreviewEngravingHook(2014); }},
    {2020, [](int16_t) { ArrayLayerFiles(0, kArrayToolLayers); }},
    {2021, [](int16_t) { ArrayLayerFiles(1, kArrayToolLayers); }},
    {2022, [](int16_t) { AskArrayMode(1); }},
    {2023, [](int16_t) { RunSpecialDeepCutting(PreviewExtent); }},
    {3095, [](int16_t) { SaveToolTableFile(); }},
    {3096, [](int16_t) { LoadToolTableFile(); }},
};
// clang-format on

template <size_t N>
bool RunFromTable(const TPreviewCommand (&table)[N], uint16_t code, int16_t sideMenu) {
  // The first matching row wins, so a code entered twice would run its earlier row. The array is
  // taken by reference, which lets N follow the table's length.
  for (const TPreviewCommand& c : table)
    if (c.code == code) {
      c.run(sideMenu);
      return true;
    }
  return false;
}

}  // namespace

// --- the loop -------------------------------------------------------------------------------

bool RunToolPathPreviewLine(uint16_t code, int16_t sideMenu, int extended) {
  // The basic set is searched first. Code 2013 with extended 0 returns false and does nothing;
  // with extended 1 it runs the path course.
  if (RunFromTable(kBasicCommands, code, sideMenu)) return true;
  return extended != 0 && RunFromTable(kExtendedCommands, code, sideMenu);
}

void ShowToolPathPreview(int menu, int extended) {
  // The extended flag overrides the menu argument: menu 29 with extended 1 still shows side menu
  // 30.
  const int16_t sideMenu = int16_t(extended != 0 ? kPreviewExtendedSideMenu : menu);
  // The export file is the selection's file: the selection goes home first.
  FlushVectorStoreToCurrentLayer();
  CommandSubMode = kPreviewSubMode;
  ResetDrawingArea();
  const uint8_t keptView = ViewKind;
  ViewKind = kPreviewViewKind;
  ShowSideMenu(sideMenu);
  // An error left from before the preview must not be reported after its first command.
  ErrorCode = 0;
  BuildPreview();
  while (!CloseRequested) {
    WaitForMenuCommand();
    // A copy, because the command may change CommandWord while it runs. As an unsigned value a
    // negative word ends the loop as well: -1 becomes 65535, which is above 9999.
    const uint16_t code = uint16_t(CommandWord);
    if (code == kPreviewLeaveCommand || CloseRequested || code >= 9999) break;
    // The result is dropped: an unknown code does nothing but still passes through the steps
    // below.
    RunToolPathPreviewLine(code, sideMenu, extended);
    // Reported before it is cleared, so that one command's error is not shown again after the
    // next.
    ReportGlobalError();
    ErrorCode = 0;
    WaitForMouseRelease();
    ClearKeyBuffer();
    DrawPathLayerIcon();
    // A command can itself ask to leave by setting CommandWord; the test at the top of the loop
    // would come too late, after another wait.
    if (CommandWord == kPreviewLeaveCommand) break;
  }
  DeleteFileQuiet(kPathListFile);
  CreateEmptyFile(kExportFile);
  // The export file doubles as the selection's file and has just been emptied, so the store must
  // no longer count as filled.
  StoreHoldsData = 0;
  ViewKind = keptView;
  // Found afresh from the files, since commands may have written or deleted path layers in the
  // meantime.
  PathLayersPresent = AnyLayerFileHasRecords(1) ? 1 : 0;
  CommandSubMode = 0;
}

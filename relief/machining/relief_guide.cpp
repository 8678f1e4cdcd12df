// The relief work guide.
//
// Sections: start steps; opening files; the panel; the command table; the loop.
#include "relief/machining/relief_guide.h"

#include <cassert>
#include <cstring>

#include "commands/input_wait.h"
#include "commands/menu_pages.h"
#include "commands/navigation_guides.h"
#include "commands/settings_window.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/projection_params.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "paths/path_ordering.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_file_check.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_guide_drawing.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_cell_edits.h"
#include "relief/editing/relief_extract.h"
#include "relief/editing/relief_filter_menu.h"
#include "relief/editing/relief_interpolation.h"
#include "relief/editing/relief_layout.h"
#include "relief/editing/relief_limits.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_picture_import.h"
#include "relief/editing/relief_reshape_menus.h"
#include "relief/editing/relief_z_correction.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/mesh_relief_import.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_doors.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief/machining/relief_module_commands.h"
#include "relief/machining/relief_path_export.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/machining/relief_view_menus.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/help_texts.h"
#include "ui/info_window.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/relief_view.h"
#include "view/view_hooks.h"

// Runs the relief guide as a command loop with a step panel on top. The loop sets the screen
// state, prepares folder, tools and milling values, shows the panel once, then looks up each
// command word in a table and runs its row. Panel and loop share the step functions, such as
// opening a file or milling, which set CommandWord themselves where the panel calls them.
// ReliefGuideStep holds the panel's progress between openings: a step row runs when it is the one
// after that value, and its outcome moves the value on or back. Both loops report and clear
// ErrorCode after a command.
int8_t ReliefGuideStep = 0;

namespace {

constexpr uint8_t kGuideCursorKind = 132;  // the arrow (kind 4) with bit 7
constexpr int kGuidePathLayerKind = 2;
constexpr int kGuideSourceDialogKind = 22;  // pictures, STL, DXF and relief files
constexpr int kGuidePanelTop = 128;         // pixels below the drawing area's top
constexpr int16_t kGuidePictureWidth = 84, kGuidePictureHeight = 133;
constexpr const char* kGuidePicture = "RelAssistent";
constexpr uint8_t kGuideRowState = 115, kGuideNavigationState = 114, kGuideCurrentState = 113;
constexpr int kGuideRowCount = 9;
constexpr int kGuideLastStep = 4;
constexpr uint8_t kGuideNavigationBit = 4;  // block 0 byte 103
constexpr int kGuideNavigationByte = 103;
constexpr int kGuideLayoutValue = 3;

void RedrawGuideView() { RedrawFileView("", kReliefViewKind); }

}  // namespace

// --- start steps -----------------------------------------------------------------------------------

void SetGuideExampleFolder() {
  const std::string current = ReadParamNameBlock(kGuideFolderBlock);
  const std::string program = ProgramFolderName;
  // A folder that differs from the program folder is taken as chosen and kept. Lower-casing both
  // sides keeps a mere difference in case from counting as another folder.
  if (!current.empty() && plat::LowerAscii(current) != plat::LowerAscii(program)) return;
  // The examples ship beside the executable; the program folder's own copy
  // comes first.
  for (const std::string& base : {program, plat::ExecutableFolder()}) {
    // The parts are joined without a separator, so the base has to end in one. If neither base has
    // the example folder, the block stays as it was.
    const std::string folder = base + kGuideExampleFolder;
    // The existence test gets the name without its final backslash, while the stored name keeps
    // it.
    if (plat::FolderExists(folder.substr(0, folder.size() - 1))) {
      WriteParamNameBlock(kGuideFolderBlock, folder);
      return;
    }
  }
}

int CopyStartTools(const std::vector<uint8_t>& file, std::vector<TToolRecord>& table) {
  // The sizes are unsigned: without this check a file shorter than the note would wrap the
  // subtraction below into a huge record count.
  if (file.size() < size_t(kStartToolNoteBytes)) return 0;
  // The division drops a partial record at the end: 674 bytes less 204 leave 470, which holds 3
  // records of 140 bytes.
  const size_t records = (file.size() - size_t(kStartToolNoteBytes)) / sizeof(TToolRecord);
  int slot = 0;
  // The first slot in use ends the copying, even if empty ones follow. With 5 records in the file
  // and slot 2 in use, slots 0 and 1 are filled and the result is 2.
  while (size_t(slot) < records && size_t(slot) < table.size() && IsEmptyToolRecord(table[size_t(slot)])) {
    TToolRecord tool;
    // The record is copied out of the byte image because its position there need not be aligned
    // for a TToolRecord.
    std::memcpy(&tool, file.data() + kStartToolNoteBytes + size_t(slot) * sizeof(TToolRecord), sizeof tool);
    RepairToolRecordValues(tool);
    table[size_t(slot)] = tool;
    ++slot;
  }
  return slot;
}

int LoadStartToolFile() {
  // This looks at tools 0 to 49; a higher tool may still be defined, and CopyStartTools then stops
  // at its slot instead of overwriting it.
  if (HasDefinedTools(kHighestStartToolCheck)) return 0;
  const std::string name = plat::ShippedFile(kStartToolFileName);
  std::vector<uint8_t> file;
  // Far more than a table's worth: the reader stops at the table's end.
  constexpr uint64_t kMostBytes = uint64_t(1) << 24;
  if (TestFileExists(name) == 0 || !plat::ReadWholeFile(name, file, kMostBytes)) return 0;
  std::vector<TToolRecord> table(kToolCount);
  // The stored table is read first because the whole table is written back below; slots that were
  // not filled keep their contents that way.
  GetParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
  const int copied = CopyStartTools(file, table);
  if (copied > 0) PutParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
  return copied;
}

bool ApplyReliefMillingStartValues(uint8_t (&block)[87]) {
  // Words are moved with memcpy since several offsets in the block, such as 29 and 63, are odd.
  auto word = [&block](size_t at) {
    int16_t v;
    std::memcpy(&v, block + at, 2);
    return v;
  };
  // One tool number of 0 or more is enough to keep the whole block. The values below set the third
  // number to 8, so a second call on the same block changes nothing.
  if (word(0) >= 0 || word(29) >= 0 || word(58) >= 0) return false;
  auto putWord = [&block](size_t at, int16_t v) { std::memcpy(block + at, &v, 2); };
  auto putLong = [&block](size_t at, int32_t v) { std::memcpy(block + at, &v, 4); };
  // The block is three groups of 29 bytes, starting at 0, 29 and 58. The first two get just their
  // byte 27 set and keep their negative tool numbers; the third is written completely, bytes 58 to
  // 86.
  block[27] = 0;
  block[56] = 1;
  putWord(58, 8);
  block[60] = 2;
  block[61] = 'H';
  block[62] = 'A';
  putWord(63, 50);
  putWord(65, 100);
  putWord(67, 1);
  block[69] = 'J';
  block[70] = 'N';
  block[71] = 'J';
  putLong(72, 0);
  PutFloatAt(block, 76, 5.0f);
  block[80] = 'N';
  PutFloatAt(block, 81, 0.5f);
  block[85] = 0;
  block[86] = 1;
  return true;
}

bool SetReliefMillingStartValues() {
  // A block that stays all zero reads as three tool numbers of 0, which are not below 0, so no
  // start values are stored for it.
  uint8_t block[87] = {};
  GetParamBlock(kLayerMillingBlock, block, sizeof block);
  if (!ApplyReliefMillingStartValues(block)) return false;
  PutParamBlock(kLayerMillingBlock, block, sizeof block);
  return true;
}

// --- opening files ---------------------------------------------------------------------------------

bool OpenReliefFileNamed(const std::string& chosen) {
  std::string extension;
  GetFileNamePart(chosen, 'E', extension);
  // The comparisons below use capitals, so "part.stl" and "PART.STL" take the same branch. An
  // extension that matches none of them gives false without a message from here.
  UpperCaseString(extension);
  bool result = false;
  if (extension == ".BMP" || extension == ".GIF" || extension == ".JPG" || extension == ".PCX") {
    result = ImportPictureFileAsRelief(chosen);
  } else if (extension == ".STL") {
    WaitForMouseRelease();
    result = ImportStlRelief(chosen);
  } else if (extension == ".DXF") {
    result = ReliefExchangeDoor.importDxfFacesFile(chosen);
    if (!result) ShowMessageNumber(kMsgGuideDxfImportFailed);
  } else if (extension == ".HRL" || extension == ".HRP" || extension == ".HRS" || extension == ".RLF") {
    // Each takes the undo copy "RELAR0.BAK" first; a float ".HRS" becomes
    // 16-bit cells as "Relief öffnen" makes them.
    bool opened = true;
    if (extension == ".RLF") {
      DeleteObjectReliefCopies();
      ConvertRlfToRelief(chosen, CurrentReliefName);
      CreateEmptyFile("RELAR1.TMR");
    } else {
      opened = OpenReliefFileAsCurrent(chosen);
    }
    // Success of the open call is not enough: the result also needs a current relief to exist
    // afterwards, which an empty source file does not give.
    result = opened && CurrentReliefExists();
    // A file without a row (an empty ".HRL") leaves no relief: the old one
    // comes back instead.
    if (opened && !result) RestoreReliefFromBackup();
    if (result) FitWorkAreaToRelief();
  }
  UpdateWindowTitle(kVersionThousandths);
  return result;
}

bool OpenReliefFileByExtension() {
  const std::string chosen = ChooseFileInKeptFolder(kGuideFolderBlock, "", kGuideSourceDialogKind, 0);
  if (chosen.empty()) {
    // This return bypasses OpenReliefFileNamed, which otherwise refreshes the title, so a
    // cancelled dialog does it here.
    UpdateWindowTitle(kVersionThousandths);
    return false;
  }
  return OpenReliefFileNamed(chosen);
}

bool RunGuideReliefMilling() {
  SetReliefZeroFlag(0);
  // From the panel the word is still 6002. Setting it here lets the milling start with 1757
  // whether it was chosen there or through the command table.
  CommandWord = 1757;
  RunReliefLayerMilling();
  // The milling's prompt strip goes before the view and the panel follow.
  ResetDrawingArea();
  // The outcome is read from the layer files, since the milling call's own result is not used. The
  // flag is set before the oblique view is shown, and the panel moves on to the export only if it
  // is 1.
  ReliefPathLayersFlag = AnyLayerFileHasRecords(kGuidePathLayerKind) ? 1 : 0;
  if (ReliefPathLayersFlag != 0) ShowObliqueViewHook(kObliquePathLayers);
  return ReliefPathLayersFlag != 0;
}

// --- the panel -------------------------------------------------------------------------------------

namespace {

// A row's number is its index plus 1. When message is not 0 it supplies the caption and command is
// not looked at.
struct TGuidePanelRow {
  int16_t message;    // caption message, or 0 for the menu text of command
  uint16_t command;
  const char* key;
};
constexpr TGuidePanelRow kGuidePanelRows[kGuideRowCount] = {
    {598, 0, "IMPORT"},        {0, 1741, "RelFiltern"}, {0, 1738, "Spiegeln"},
    {0, 1757, "RelFrKorr"},    {0, 9926, "ExportFr"},   {1566, 0, "weiterv"},
    {1567, 0, "zurueckv"},     {1154, 0, "HILFE_W"},    {1687, 0, "EndNavig"},
};
// Rows 1 to 5 are the guide's steps; from row 6 on they steer the panel itself. The number must
// follow the table if rows are added before "weiterv".
constexpr int kGuideFirstNavigationRow = 6;

void SwitchGuideNavigationOn() {
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  // With the bit already set the function leaves early, so reopening the panel does not save the
  // parameter file again.
  if (block0[kGuideNavigationByte] & kGuideNavigationBit) return;
  block0[kGuideNavigationByte] = uint8_t(block0[kGuideNavigationByte] | kGuideNavigationBit);
  PutParamBlock(0, block0, sizeof block0);
  SaveParamFileSafely();
}

void FillGuidePanel(TPopupList& list) {
  InitPopupList(list);
  list.title = GetProgramTitle();
  for (int i = 0; i < kGuideRowCount; ++i) {
    const TGuidePanelRow& row = kGuidePanelRows[i];
    if (row.message != 0) {
      list.captions[i] = GetMessageText(row.message, -kPopupCaptionMax);
    } else {
      FindMenuTextOfCommand(row.command, list.captions[i]);
    }
    list.names[i] = row.key;
    list.states[i] = i + 1 >= kGuideFirstNavigationRow ? kGuideNavigationState : kGuideRowState;
  }
  // This has to follow the loop, which gives the step rows their plain state. The step is used as
  // an index (step 2 marks row 3), so the caller brings it into 0 to 4 beforehand.
  list.states[ReliefGuideStep] = kGuideCurrentState;
  list.pictureName = kGuidePicture;
  list.pictureWidth = kGuidePictureWidth;
  list.pictureHeight = kGuidePictureHeight;
  list.panelStyle = kGuideLayoutValue;
  PlaceAtPopupColumn(list);
  // Without a drawing area in use the top counts as 52, which puts the panel at y 180.
  list.y = int16_t((DrawingArea.used ? DrawingArea.y1 : 52) + kGuidePanelTop);
}

// A step row runs only at its own step; without a relief the guide goes
// back to the import.
void RunGuideStepRow(int row) {
  // At step 1 just row 2 does something. Choosing another step row has no effect, and the panel
  // comes up again.
  if (row != ReliefGuideStep + 1) return;
  switch (row) {
    case 1:
      CommandWord = 3306;
      // A cancelled or failed import leaves the step at 0, so the import stays the row to run.
      if (OpenReliefFileByExtension() && CurrentReliefExists()) ReliefGuideStep = 1;
      break;
    case 2:
    case 3:
      if (!CurrentReliefExists()) {
        ReliefGuideStep = 0;
        break;
      }
      CommandWord = row == 2 ? 1741 : 1738;
      if (row == 2) ShowReliefFilterMenu();
      else ShowReliefMirrorRotateMenu();
      // The menus give no result back, so the step moves on even if the user left the menu without
      // changing the relief.
      ReliefGuideStep = int8_t(row);
      break;
    case 4:
      if (!CurrentReliefExists()) {
        ReliefGuideStep = 0;
      } else if (RunGuideReliefMilling()) {
        ReliefGuideStep = 4;
      }
      break;
    case 5:
      CommandWord = 9926;
      // A successful export starts the guide over at the import; otherwise it goes back to step 3,
      // so the milling row is the next one to run.
      ReliefGuideStep = ExportReliefPaths() ? 0 : 3;
      break;
    default: break;
  }
}

}  // namespace

bool RunReliefGuidePanelRow(int row) {
  switch (row) {
    case 6:
      // Next and back move the mark without running a step or checking that one was done. At
      // either end the value stays and a sound answers.
      if (ReliefGuideStep >= kGuideLastStep) PlayDingOrBeep();
      else ++ReliefGuideStep;
      return true;
    case 7:
      if (ReliefGuideStep <= 0) PlayDingOrBeep();
      else --ReliefGuideStep;
      return true;
    case 8: ShowHelpTopic(kReliefGuidePanelCommand); return true;
    // Ending this way resets the progress. Leaving the panel without a choice does not come
    // through here, so the step is kept for the next opening.
    case 9: ReliefGuideStep = 0; return false;
    default:
      if (row < 1 || row > kGuideRowCount) return false;
      RunGuideStepRow(row);
      return true;
  }
}

void RunReliefGuidePanel() {
  CommandWord = kReliefGuidePanelCommand;
  SwitchGuideNavigationOn();
  CurrentGuide = 0;
  for (;;) {
    // FillGuidePanel indexes with the step, so a value outside 0 to 4 falls back to the import
    // before the list is built.
    if (ReliefGuideStep < 0 || ReliefGuideStep > kGuideLastStep) ReliefGuideStep = 0;
    TPopupList list;
    FillGuidePanel(list);
    // The step rows leave their own codes in this word, such as 3306 or 1741, so it is set back
    // for every showing of the panel.
    CommandWord = kReliefGuidePanelCommand;
    // The result is preset to a value that is no row. Whatever lies outside 1 to 9 afterwards
    // becomes 0 below and ends the panel.
    list.result = -1;
    ShowPopupMenu(list);
    const int chosen = list.result >= 1 && list.result <= kGuideRowCount ? list.result : 0;
    if (chosen == 0 || CloseRequested) break;
    ResetDrawingArea();
    ErrorCode = 0;
    if (!RunReliefGuidePanelRow(chosen)) break;
    // An error left standing would stop the next step's file work.
    ReportGlobalError();
    ErrorCode = 0;
    WaitForMouseRelease();
  }
  CommandWord = kReliefGuidePanelCommand;
}

// --- the command table -----------------------------------------------------------------------------

namespace {

// The table's actions take no arguments, so a row that covers several codes reads the actual one
// here: 8757 to 8759 share a row, and the drawing command still learns that it was 8758.
uint16_t guideCode = 0;  // the code of the pass being run

void RunGuideDisplayDialog() {
  // The view is redrawn just when the dialog returns true.
  if (RunReliefDisplayDialog()) RedrawGuideView();
}

void RunGuideLimits() {
  EditReliefLimits();
  // Editing the limits can change the relief's extent, so the work area is fitted again
  // afterwards.
  FitWorkAreaToRelief();
}

void RunGuideDrawingCode() { RunGuideDrawingCommand(guideCode); }

// clang-format off
const TReliefCommand kGuideTable[] = {
    {944, 946, "SelectTool", [] { SelectTool(CurrentLayer, 0); }, 0},
    {1091, 1091, "ShowInfoWindow", ShowInfoWindow, 0},
    {1092, 1092, "RunSettingsDialog", [] { RunSettingsDialog(); ReliefOverlayFlag = LayerVisible[CurrentLayer]; }, 0},
    {1093, 1093, "EditDisplayOptions", EditDisplayOptions, 0},
    {1102, 1102, "RedrawFileView(7)", RedrawGuideView, 0},
    {1105, 1105, "RedrawFileInView(7)", [] { RedrawFileInView("", CurrentViewExtent, kReliefViewKind); }, 0},
    {1106, 1106, "ZoomOutAroundCentre(7)", [] { ZoomOutAroundCentre("", kReliefViewKind); }, 0},
    {1107, 1107, "ZoomToWindow(7)", [] { ZoomToWindow("", kReliefViewKind); }, 0},
    {1111, 1111, "ZoomToAll(7)", [] { ZoomToAll("", kReliefViewKind); }, 0},
    {1114, 1114, "ShowZoomPopup(7)", [] { ShowZoomPopup("", kReliefViewKind, 255); }, 0},
    {1115, 1115, "RunReliefDisplayDialog", RunGuideDisplayDialog, 0},
    {1201, 1201, "ShowProjectionView(2)", [] { ShowObliqueViewHook(kObliquePathLayers); }, kReliefOutputGuard},
    {1202, 1202, "ShowProjectionView(3)", [] { ShowObliqueViewHook(kObliquePathLayers | kObliqueZoomWindow); },
     kReliefOutputGuard},
    {1702, 1702, "UndoReliefFromBackup", UndoReliefFromBackup, 0},
    {1710, 1710, "ShowReliefRowProfile", ShowReliefRowProfile, 0},
    {1711, 1711, "ShowReliefPointEditMenu", ShowReliefPointEditMenu, 0},
    {1712, 1712, "EditReliefBetweenTwoPoints", EditReliefBetweenTwoPoints, 0},
    {1713, 1713, "ShowReliefFourPointMenu", ShowReliefFourPointMenu, 0},
    {1714, 1714, "ShowReliefPositionReadout", ShowReliefPositionReadout, 0},
    {1718, 1718, "InterpolateReliefArea", InterpolateReliefArea, 0},
    {1738, 1738, "ShowReliefMirrorRotateMenu", ShowReliefMirrorRotateMenu, 0},
    {1739, 1739, "ShowReliefLayoutMenu", ShowReliefLayoutMenu, 0},
    {1740, 1740, "ShowReliefScaleMenu", ShowReliefScaleMenu, 0},
    {1741, 1741, "ShowReliefFilterMenu", ShowReliefFilterMenu, 0},
    {1747, 1747, "RunReliefViewCommand(1)", [] { RunReliefViewCommand(1); }, 0},
    {1748, 1748, "RunReliefViewCommand(0)", [] { RunReliefViewCommand(0); }, 0},
    {1749, 1749, "ShowReliefZCorrectionMenu", ShowReliefZCorrectionMenu, 0},
    {1750, 1750, "ShowReliefRasterInfo", ShowReliefRasterInfo, 0},
    {1751, 1751, "OpenReliefFileByExtension", [] { OpenReliefFileByExtension(); }, 0},
    {1752, 1752, "SaveReliefWithFileDialog", [] { SaveReliefWithFileDialog(); }, 0},
    {1757, 1757, "RunGuideReliefMilling", [] { RunGuideReliefMilling(); }, 0},
    {1760, 1760, "ShowReliefLayerPicture", [] { RunReliefLayerRasterCommand(1760); }, kRefreshPathLayers},
    {1762, 1762, "EditReliefLimits", RunGuideLimits, 0},
    {1767, 1767, "ExtractReliefPart", ExtractReliefPart, 0},
    {1776, 1776, "MeasurePickedDistance", [] { MeasurePickedDistance(); }, 0},
    {1781, 1781, "RunRenderMenu", RunRenderMenu, 0},
    {1786, 1786, "EditReliefBorder", EditReliefBorder, 0},
    {3095, 3095, "SaveToolTableFile", SaveToolTableFile, 0},
    {3096, 3096, "LoadToolTableFile", LoadToolTableFile, 0},
    {3306, 3306, "OpenReliefFileByExtension", [] { OpenReliefFileByExtension(); }, 0},
    {6002, 6002, "RunReliefGuidePanel", RunReliefGuidePanel, 0},
    {7901, 7901, "RunOptionsMenuAndRebuild", [] { ReliefShellDoor.optionsMenu(); }, 0},
    {7940, 7940, "OpenModeHelpPage", OpenModeHelpPage, 0},
    {8728, 8728, "RunGuideDrawingCommand", RunGuideDrawingCode, 0},
    {8757, 8759, "RunGuideDrawingCommand", RunGuideDrawingCode, 0},
    {8760, 8760, "RunGuideDrawingMenu", RunGuideDrawingMenu, 0},
    {8762, 8763, "RunGuideDrawingCommand", RunGuideDrawingCode, 0},
    {8765, 8769, "RunGuideDrawingCommand", RunGuideDrawingCode, 0},
    {9926, 9926, "ExportReliefPaths", [] { ExportReliefPaths(); }, 0},
};
// clang-format on

}  // namespace

// Both ends of a row's range belong to it: 945 finds the row 944 to 946, while 8761 and 8764 lie
// between rows and give null.
const TReliefCommand* FindReliefGuideCommand(uint16_t code) {
  for (const TReliefCommand& row : kGuideTable)
    if (code >= row.first && code <= row.last) return &row;
  return nullptr;
}

void RunReliefGuideCommand(uint16_t code) {
  const TReliefCommand* row = FindReliefGuideCommand(code);
  if (row == nullptr) return;
  assert(row->run != nullptr);
  // The code must be stored before the action runs, because the drawing rows read it from there.
  guideCode = code;
  // The guard comes before the action, so a refused oblique view (1201 or 1202) shows the message
  // and changes nothing on the screen.
  if ((row->flags & kReliefOutputGuard) && !TestReliefOutputMode(1)) {
    ShowMessageNumber(kMsgNoReliefPaths);
    return;
  }
  row->run();
  if (row->flags & kRefreshPathLayers)
    ReliefPathLayersFlag = AnyLayerFileHasRecords(kGuidePathLayerKind) ? 1 : 0;
}

// --- the loop --------------------------------------------------------------------------------------

void RunReliefGuideLoop() {
  ReliefGuideStep = 0;
  // A relief screen: the vector store serves the relief commands as their
  // scratch file (the path export collects into it), not as a selection.
  ScreenModeWord = 1;
  CommandSubMode = 1;
  // The relief file is checked before the overlay flag, palette and first redraw, so the view is
  // drawn after that check.
  CheckCurrentReliefFile();
  ReliefOverlayFlag = LayerVisible[CurrentLayer];
  EraseMouseCursor();
  CursorMode = kGuideCursorKind;
  LastCursorMode = kGuideCursorKind;
  ApplyConfiguredReliefPalette();
  DrawReliefColourScale();
  RedrawGuideView();
  UpdateWindowTitle(kVersionThousandths);
  ReliefShellDoor.checkProgramFiles();
  // These three steps come before the panel because its first rows depend on them: the import
  // dialog opens in the folder of block 10, and the milling works with the tool table and block
  // 25.
  SetGuideExampleFolder();
  LoadStartToolFile();
  SetReliefMillingStartValues();
  RunReliefGuidePanel();
  // The panel returns with 6002 in the word; it is cleared so that the loop starts without a
  // command. A close request made in the panel ends the guide before the first wait.
  CommandWord = 0;
  while (CommandWord < kReliefGuideEndCommand && !CloseRequested) {
    WaitForMenuCommand();
    ResetDrawingArea();
    CheckIoResult();
    // The end word passes through here as well: 9998 has no row in the table, so nothing runs and
    // the loop condition then ends the guide.
    RunReliefGuideCommand(CommandWord);
    // The error is reported before it is cleared, so a failure in one command is shown but does
    // not carry over into the next.
    ReportGlobalError();
    ErrorCode = 0;
    WaitForMouseRelease();
    ClearProgramStateWord();
  }
  // The vector store served as scratch space for the relief commands. It is emptied before the
  // screen mode returns to 0, so its leftovers are not taken for a selection.
  CreateEmptyFile(kVectorStoreName);
  ScreenModeWord = 0;
  CommandSubMode = 0;
}

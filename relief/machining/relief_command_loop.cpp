// The relief command loop.
//
// Sections: the routines with more than one step; the command table; the
// pass; set-up and tear-down.
#include "relief/machining/relief_command_loop.h"

#include <cassert>
#include <string>

#include "commands/icon_panel.h"
#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/main_screen.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/projection_params.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "commands/project_commands.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/path_ordering.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "relief/core/current_relief.h"
#include "relief/core/new_relief.h"
#include "relief/core/projection_door.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_file_check.h"
#include "relief/machining/converter_import.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_view_menus.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_cell_edits.h"
#include "relief/editing/relief_frame_export.h"
#include "relief/editing/relief_difference.h"
#include "relief/editing/relief_extract.h"
#include "relief/editing/relief_layout.h"
#include "relief/machining/relief_draft_angle.h"
#include "relief/editing/relief_height_tools.h"
#include "relief/editing/relief_interpolation.h"
#include "relief/editing/relief_limits.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_slicing.h"
#include "relief/editing/relief_volume.h"
#include "relief/editing/relief_z_correction.h"
#include "relief/editing/relief_picture_files.h"
#include "relief/editing/relief_filter_menu.h"
#include "relief/editing/relief_picture_import.h"
#include "relief/editing/relief_reshape_menus.h"
#include "relief/editing/relief_tilt_dialog.h"
#include "relief/machining/relief_area_closing.h"
#include "relief/machining/relief_vertex_lines.h"
#include "relief/machining/relief_layer_milling.h"
#include "relief/machining/relief_exchange_menus.h"
#include "relief/machining/relief_grid_dxf.h"
#include "relief/machining/point_data_import.h"
#include "relief/machining/tool_simulation_window.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/machining/relief_module_commands.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_list_commands.h"
#include "relief/operations/operation_list_window.h"
#include "relief/operations/relief_placement.h"
#include "relief/textures/ellipse_relief.h"
#include "relief/textures/line_engraving.h"
#include "relief/textures/scattered_caps.h"
#include "ui/graphic_controls.h"
#include "ui/info_window.h"
#include "ui/prompt_strip.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/relief_view.h"
#include "view/view_hooks.h"

// Runs the relief module as a loop of its own: DispatchReliefCommand takes over the screen, waits
// for command codes and passes each to RunReliefCommand, which looks it up in kTable and calls the
// row's handler. Handlers take no arguments, so the code and the entry page are first put into
// file-level variables that some of them read. CommandWord carries the code of the pass and also
// ends the loop: Back sets it to kReliefLeaveCommand. The tear-down then hands the screen back to
// the drawing mode.
uint8_t ReliefModuleFlag = 0;
// 1 when a layer file of kind 2 has records. This file recomputes it only after commands whose row
// carries kRefreshPathLayers, so a new command that writes path layers needs that flag in its row.
uint8_t ReliefPathLayersFlag = 0;

namespace {

constexpr uint8_t kReliefCursorKind = 132;  // the arrow (kind 4) with bit 7
constexpr uint8_t kDrawingViewKind = 2;
constexpr uint8_t kDrawingIconBar = 1;
constexpr int kReliefVariantWithZeroReset = 12;
constexpr int16_t kHighestReturnPage = 10;  // menu-bar pages kept as the return page after the module
constexpr const char* kPropertyListName = "EIGENSCH.TMP";
constexpr int kPathLayerKind = 2;

// Written by RunReliefCommand just before the handler runs. Handlers that serve several codes use
// it to tell them apart, such as 3308 from 3309 in the import menu, or the page codes in ShowPage.
uint16_t reliefCode = 0;  // the code of the pass being run
// The page the module was entered with, which Back compares with the page on screen to decide
// between leaving and going back.
int entryPage = kReliefEntryPage;

void Redraw() { RedrawFileView("", kReliefViewKind); }

// Most of the rows that start a new operation come through here with 1 and 0 as the last
// arguments; row 1721 calls ReliefOperationEntry itself because it needs 1 and 1.
void NewOperation(const char* kind) { ReliefOperationEntry(kind, 1, 0); }

// --- the routines with more than one step ----------------------------------------------------

void EditPropertyList() {
  if (TestFileExists(kPropertyListName) != 0) EditTextFileIfExists(kPropertyListName);
}

void RunSettingsThenOverlay() {
  RunSettingsDialog();
  // Read again after the dialog, which may have changed the current layer or its visibility;
  // DispatchReliefCommand sets the flag the same way on entry.
  ReliefOverlayFlag = LayerVisible[CurrentLayer];
}

void RunNewRelief() {
  RunNewReliefDialog();
  UpdateWindowTitle(kVersionThousandths);
  // The replay puts the listed operations on the new relief, as command 1731 does on request. It
  // is skipped when an error stands or the list has no records. The loop clears ErrorCode after
  // each pass, so an error seen here comes from this pass and not from an earlier command.
  if (ErrorCode == 0 && CountFileRecords(OperationListFile) > 0) ReplayReliefOperations(true);
}

void RunLayerMillingCommand() {
  // The flag is cleared ahead of the milling, so that for this variant the milling starts with it
  // at 0 whatever the zero flag dialog (1758) set before.
  if (VariantNumber == kReliefVariantWithZeroReset) SetReliefZeroFlag(0);
  RunReliefLayerMilling();
}

void PickLayerAtCursor() {
  PickCurrentLayerAtCursor();
  EnterMarkMode();
  SwitchOffStartPointDisplay();
}

// The chosen surface opens the projection workplace with that unit; the
// relief module then takes its screen back: sub-mode, page, cursor and view.
void ShowSurfaceChooser() {
  const uint16_t unit = ReliefProjectionDoor.chooseSurfaceUnit();
  // Unit 0 means nothing was chosen; the screen has not been touched yet, so there is nothing to
  // restore.
  if (unit == 0) return;
  // Kept before the workplace runs, since that may put up side menus of its own; the page is
  // needed below for both the icon panel and the side menu.
  const int16_t page = SideMenuNumber;
  ReliefProjectionDoor.runProjectionWorkplace(unit);
  // Without this the loop in DispatchReliefCommand would take the workplace's leave code as its
  // own and end. Only the exact code is cleared; a higher one stays and still ends the loop.
  if (CommandWord == kReliefLeaveCommand) CommandWord = 0;  // leaving the workplace stays in the module
  // From here on the steps repeat the set-up in DispatchReliefCommand in the same order: modes and
  // cursor, panel and page, then the palette before the colour scale and the view that are drawn
  // with it. A change to one place usually belongs in the other too.
  CommandSubMode = 1;
  CursorMode = kReliefCursorKind;
  LastCursorMode = kReliefCursorKind;
  FillIconPanelForMenu(page);
  ShowSideMenu(page);
  ApplyConfiguredReliefPalette();
  DrawReliefColourScale();
  Redraw();
}

void RunDisplayDialog() {
  // The view is redrawn only when the dialog returns true.
  if (RunReliefDisplayDialog()) Redraw();
}

// Keeps no history of pages: from the entry page it leaves the module, from any other it goes
// straight to kReliefEntryPage, however many pages were opened in between.
void Back() {
  if (SideMenuNumber == entryPage) {
    // The module does not end at once: the rest of the pass still runs, with error report and
    // mouse release, and the loop condition sees the code afterwards.
    CommandWord = kReliefLeaveCommand;
    return;
  }
  ShowSideMenu(kReliefEntryPage);
  DrawReliefColourScale();
}

// The page number is the distance of the code from the Back code: with Back at 9900, as in its
// row, code 9907 shows page 7. Code 9926 exports paths, which is why the page rows are split
// around it and page 26 cannot be reached this way.
void ShowPage() { ShowSideMenu(int16_t(reliefCode - kReliefBackCommand)); }

// clang-format off
const TReliefCommand kTable[] = {
    {859, 859, "EditTextFileInEditor", EditPropertyList, 0},
    {944, 945, "SelectTool(0)", [] { SelectTool(0, 0); }, 0},
    {1002, 1002, "ShowFrameExportMenu", ShowFrameExportMenu, 0},
    {1091, 1091, "ShowInfoWindow", ShowInfoWindow, 0},
    {1092, 1092, "RunSettingsDialog", RunSettingsThenOverlay, 0},
    {1102, 1102, "RedrawFileView(7)", Redraw, 0},
    {1103, 1103, "RedrawFileView(8)", [] { RedrawFileView("", kReliefContrastViewKind); }, 0},
    {1105, 1105, "RedrawFileInView(7)", [] { RedrawFileInView("", CurrentViewExtent, kReliefViewKind); }, 0},
    {1106, 1106, "ZoomOutAroundCentre(7)", [] { ZoomOutAroundCentre("", kReliefViewKind); }, 0},
    {1107, 1107, "ZoomToWindow(7)", [] { ZoomToWindow("", kReliefViewKind); }, 0},
    {1111, 1111, "ZoomToAll(7)", [] { ZoomToAll("", kReliefViewKind); }, 0},
    {1114, 1114, "ShowZoomPopup(7)", [] { ShowZoomPopup("", kReliefViewKind, 255); }, 0},
    {1115, 1115, "RunReliefDisplayDialog", RunDisplayDialog, 0},
    {1201, 1201, "ShowProjectionView(2)", [] { ShowObliqueViewHook(kObliquePathLayers); }, kReliefOutputGuard},
    {1202, 1202, "ShowProjectionView(3)", [] { ShowObliqueViewHook(kObliquePathLayers | kObliqueZoomWindow); },
     kReliefOutputGuard},
    {1702, 1702, "UndoReliefFromBackup", UndoReliefFromBackup, 0},
    {1709, 1709, "ShowReliefVolumeAndArea", ShowReliefVolumeAndArea, 0},
    {1710, 1710, "ShowReliefRowProfile", ShowReliefRowProfile, 0},
    {1711, 1711, "ShowReliefPointEditMenu", ShowReliefPointEditMenu, 0},
    {1712, 1712, "EditReliefBetweenTwoPoints", EditReliefBetweenTwoPoints, 0},
    {1713, 1713, "ShowReliefFourPointMenu", ShowReliefFourPointMenu, 0},
    {1714, 1714, "ShowReliefPositionReadout", ShowReliefPositionReadout, 0},
    {1715, 1715, "RunNewReliefDialog", RunNewRelief, 0},
    {1716, 1716, "DrawReliefOverlayVectors", DrawReliefOverlayVectors, 0},
    {1717, 1717, "New LINVER", [] { NewOperation("LINVER"); }, 0},
    {1718, 1718, "InterpolateReliefArea", InterpolateReliefArea, 0},
    {1719, 1719, "ShowReliefHeightToolsMenu", ShowReliefHeightToolsMenu, 0},
    {1720, 1720, "ShowReliefSliceMenu", ShowReliefSliceMenu, 0},
    {1721, 1721, "New SCHR\x8EG(1,1)", [] { ReliefOperationEntry("SCHR\x8EG", 1, 1); }, 0},
    {1722, 1722, "New SPIEGF", [] { NewOperation("SPIEGF"); }, 0},
    {1723, 1723, "New RANDFL", [] { NewOperation("RANDFL"); }, 0},
    {1724, 1724, "New STRECK", [] { NewOperation("STRECK"); }, 0},
    {1725, 1725, "New LINIEA", [] { NewOperation("LINIEA"); }, 0},
    {1726, 1726, "New SURFAS", [] { NewOperation("SURFAS"); }, 0},
    {1727, 1727, "PlaceDefaultEllipseRelief", StartEllipseRelief, 0},
    {1728, 1728, "New VERLAU", [] { NewOperation("VERLAU"); }, 0},
    {1729, 1729, "New KOZYLI", [] { NewOperation("KOZYLI"); }, 0},
    {1730, 1730, "PickAndEditReliefOperation", PickAndEditReliefOperation, 0},
    {1731, 1731, "ReplayReliefOperations(true)", [] { ReplayReliefOperations(true); }, 0},
    {1732, 1732, "DeleteReliefOperations", DeleteReliefOperations, 0},
    {1733, 1733, "PickOperationForOrderDialog", PickOperationForOrderDialog, 0},
    {1734, 1734, "RunReliefOperationListEditor", RunReliefOperationListEditor, 0},
    {1735, 1735, "New SURFA2", [] { NewOperation("SURFA2"); }, 0},
    {1736, 1736, "ChooseNewReliefOperation", ChooseNewReliefOperation, 0},
    {1737, 1737, "EditOperationContours", EditOperationContours, 0},
    {1738, 1738, "ShowReliefMirrorRotateMenu", ShowReliefMirrorRotateMenu, 0},
    {1739, 1739, "ShowReliefLayoutMenu", ShowReliefLayoutMenu, 0},
    {1740, 1740, "ShowReliefScaleMenu", ShowReliefScaleMenu, 0},
    {1741, 1741, "ShowReliefFilterMenu", ShowReliefFilterMenu, 0},
    {1742, 1742, "SetUpLineEngraving", SetUpLineEngraving, 0},
    {1743, 1743, "CreateLineEngraving", CreateLineEngraving, 0},
    {1746, 1746, "DrawReliefLevelLines", DrawReliefLevelLines, 0},
    {1747, 1747, "RunReliefViewCommand(1)", [] { RunReliefViewCommand(1); }, 0},
    {1748, 1748, "RunReliefViewCommand(0)", [] { RunReliefViewCommand(0); }, 0},
    {1749, 1749, "ShowReliefZCorrectionMenu", ShowReliefZCorrectionMenu, 0},
    {1750, 1750, "ShowReliefRasterInfo", ShowReliefRasterInfo, 0},
    {1751, 1751, "LoadReliefFromFileDialog", LoadReliefFromFileDialog, 0},
    {1752, 1752, "SaveReliefWithFileDialog", [] { SaveReliefWithFileDialog(); }, 0},
    {1754, 1754, "ImportPcxAsRelief", ImportPcxAsRelief, 0},
    {1756, 1756, "RunReliefCompensationCommand", RunReliefCompensationCommand, 0},
    {1757, 1757, "RunReliefLayerMilling", RunLayerMillingCommand, kRefreshPathLayers},
    {1758, 1758, "RunReliefZeroFlagDialog", RunReliefZeroFlagDialog, 0},
    {1759, 1759, "RunReliefSliceCommand", RunReliefSliceCommand, kRefreshPathLayers},
    {1760, 1761, "RunReliefLayerRasterCommand", [] { RunReliefLayerRasterCommand(reliefCode); },
     kRefreshPathLayers},
    {1762, 1762, "EditReliefLimits", EditReliefLimits, 0},
    {1765, 1765, "ExportReliefAsPcx", ExportReliefAsPcx, 0},
    {1766, 1766, "ExportReliefAsBitmap", ExportReliefAsBitmap, 0},
    {1767, 1767, "ExtractReliefPart", ExtractReliefPart, 0},
    {1768, 1768, "SaveReliefInsideContours", SaveReliefInsideContours, 0},
    {1769, 1769, "RunInsertReliefCommand", RunInsertReliefCommand, 0},
    {1770, 1770, "New SURFA3", [] { NewOperation("SURFA3"); }, 0},
    {1771, 1771, "SaveReliefAsBackground", SaveReliefAsBackground, 0},
    {1772, 1772, "CopyOperationsAsContours", CopyOperationsAsContours, 0},
    {1773, 1773, "New RSSKAL", [] { NewOperation("RSSKAL"); }, 0},
    {1774, 1774, "SetReliefOverlayOptions", SetReliefOverlayOptions, 0},
    {1775, 1775, "PickOperationToExchangeContours", PickOperationToExchangeContours, 0},
    {1776, 1776, "MeasureReliefPoints", MeasureReliefPoints, 0},
    {1777, 1777, "New SCHR\x8EG(1,0)", [] { ReliefOperationEntry("SCHR\x8EG", 1, 0); }, 0},
    {1778, 1778, "RunReliefVertexLines", RunReliefVertexLines, 0},
    {1779, 1779, "ApplyReliefDemouldingSlope", ApplyReliefDemouldingSlope, 0},
    {1780, 1780, "ShowReliefDifferenceMenu", ShowReliefDifferenceMenu, 0},
    {1781, 1781, "RunRenderMenu", RunRenderMenu, 0},
    {1782, 1782, "EditReliefSettings", EditReliefSettings, 0},
    {1783, 1783, "RunReliefAreaClosing", RunReliefAreaClosing, 0},
    {1784, 1784, "RunToolSimulationCommand", RunToolSimulationCommand, 0},
    {1785, 1785, "RunReliefLaserHatching", RunReliefLaserHatching, kRefreshPathLayers},
    {1786, 1786, "EditReliefBorder", EditReliefBorder, 0},
    {1787, 1787, "RunReliefFinishingOnly", RunReliefFinishingOnly, kRefreshPathLayers},
    {1788, 1788, "RunReliefRoughingOnly", RunReliefRoughingOnly, kRefreshPathLayers},
    {1800, 1800, "GenerateSegmentAreaRelief", [] { NewOperation("STREKA"); }, 0},
    {1801, 1801, "GenerateScatteredShapesRelief", [] { GenerateScatteredShapesRelief(1); }, 0},
    {1802, 1802, "RunProjectionCommandLoop", ShowSurfaceChooser, 0},
    {1803, 1803, "New KONTUR", [] { NewOperation("KONTUR"); }, 0},
    {1804, 1804, "New EINF\x9AG", [] { NewOperation("EINF\x9AG"); }, 0},
    {1805, 1805, "GenerateSurfaceEffectRelief", [] { NewOperation("FLAE3D"); }, 0},
    {1806, 1806, "ShowReliefLevelDialog", ShowReliefLevelDialog, 0},
    {1807, 1807, "New POLYRA", [] { NewOperation("POLYRA"); }, 0},
    {1808, 1808, "New SURFAR", [] { NewOperation("SURFAR"); }, 0},
    {1809, 1809, "New POLYLA", [] { NewOperation("POLYLA"); }, 0},
    {1811, 1811, "New BALLFL", [] { NewOperation("BALLFL"); }, 0},
    {1812, 1812, "New LINE3D", [] { NewOperation("LINE3D"); }, 0},
    {1813, 1813, "RunReliefTiltScaleDialog", RunReliefTiltScaleDialog, 0},
    {1814, 1814, "GenerateHammerRelief", [] { NewOperation("HAMMER"); }, 0},
    {1817, 1817, "New RWEAVE", [] { NewOperation("RWEAVE"); }, 0},
    {1818, 1818, "New RWEAS1", [] { NewOperation("RWEAS1"); }, 0},
    {1820, 1820, "New LEITKU", [] { NewOperation("LEITKU"); }, 0},
    {1821, 1821, "New SCULPT", [] { NewOperation("SCULPT"); }, 0},
    {3095, 3095, "SaveToolTableFile", SaveToolTableFile, 0},
    {3096, 3096, "LoadToolTableFile", LoadToolTableFile, 0},
    {3123, 3123, "CopyPathsToLayer(2)", [] { CopyPathsToLayer(kPathLayerKind); }, kReliefOutputGuard},
    {3192, 3192, "AskSaveAndClearProject", AskSaveAndClearProject, 0},
    {3194, 3194, "OpenProjectFile", OpenProjectFile, 0},
    {3195, 3195, "SaveProjectFile", [] { SaveProjectFile(); }, 0},
    {3301, 3301, "ImportRlfRelief", ImportRlfRelief, 0},
    {3302, 3302, "ExportRlfRelief", ExportRlfRelief, 0},
    {3303, 3303, "ImportLg1LinesRelief", ImportLg1LinesRelief, 0},
    {3304, 3304, "ImportDinIsoLinesRelief", ImportDinIsoLinesRelief, 0},
    {3305, 3305, "ImportBffRelief", ImportBffRelief, 0},
    {3306, 3306, "ImportPictureAsRelief", [] { ImportPictureAsRelief(); }, 0},
    {3307, 3307, "ImportMirrorSurfaceRelief", ImportMirrorSurfaceRelief, 0},
    {3308, 3309, "ShowReliefImportMenu", [] { ShowReliefImportMenu(reliefCode == 3308); }, 0},
    {3310, 3311, "ShowReliefExportMenu", [] { ShowReliefExportMenu(reliefCode == 3310); }, 0},
    {3314, 3314, "ExportReliefGridAsDxf", ExportReliefGridAsDxf, 0},
    {3316, 3316, "ShowConverterImportMenu", ShowConverterImportMenu, 0},
    {3317, 3317, "DumpBmpColourTable", DumpBmpColourTable, 0},
    {7901, 7902, "RunProgramOptionsCommand", RunProgramOptionsCommand, 0},
    {7926, 7926, "SelectCurrentLayer(0)", [] { SelectCurrentLayer(false); }, 0},
    {7927, 7927, "PickCurrentLayerAtCursor", PickLayerAtCursor, 0},
    {9900, 9900, "Back", Back, 0},
    {9901, 9925, "ShowSideMenu", ShowPage, 0},
    {9926, 9926, "ExportReliefPaths", [] { ExportReliefPaths(); }, kReliefOutputGuard},
    {9927, 9950, "ShowSideMenu", ShowPage, 0},
};
// clang-format on

}  // namespace

// Searches the table from the top and returns the first row whose range holds the code, both ends
// included: 1761 finds the row 1760 to 1761, while 1753 finds none and gives null. The rows do not
// overlap, so their order does not affect the result; keep it so when adding one, or the later row
// is hidden for the shared codes. The returned pointer leads into the static table and stays
// valid.
const TReliefCommand* FindReliefCommand(uint16_t code) {
  for (const TReliefCommand& row : kTable)
    if (code >= row.first && code <= row.last) return &row;
  return nullptr;
}

// --- the pass ------------------------------------------------------------------------------------

void RunReliefCommand(uint16_t code, int page) {
  const TReliefCommand* row = FindReliefCommand(code);
  // A code without a row is ignored without a message, and reliefCode and entryPage keep their
  // former values.
  if (row == nullptr) return;
  assert(row->run != nullptr);
  // Both have to be set before the handler is called, as it has no other way to learn the code or
  // the page.
  reliefCode = code;
  entryPage = page;
  // Rows with this flag (1201, 1202, 3123 and 9926) need relief paths to work on. When the test
  // fails, the message takes the place of the handler and the refresh below is skipped as well.
  if ((row->flags & kReliefOutputGuard) && !TestReliefOutputMode(1)) {
    ShowMessageNumber(kMsgNoReliefPaths);
    return;
  }
  row->run();
  // Done after the handler, because it may have written or emptied layer files. It also runs when
  // the user cancelled the command, which just computes the flag anew.
  if (row->flags & kRefreshPathLayers) ReliefPathLayersFlag = AnyLayerFileHasRecords(kPathLayerKind) ? 1 : 0;
}

// --- set-up and tear-down ----------------------------------------------------------------------

void DispatchReliefCommand(int page) {
  // Kept for the last line of the tear-down, which puts it back if the module leaves a page number
  // there that is not fit to return to.
  const int16_t savedPage = KeptSideMenu;
  ScreenModeWord = 1;
  CommandSubMode = 1;
  ResetDrawingArea();
  // The recovery comes ahead of the check, so that the check works on whatever relief the recovery
  // leaves in place.
  RecoverReliefKeptAside();
  CheckCurrentReliefFile();
  ReliefOverlayFlag = LayerVisible[CurrentLayer];
  // The cursor is taken off the screen while CursorMode still holds the kind it was drawn with;
  // only then does the kind change.
  EraseMouseCursor();
  CursorMode = kReliefCursorKind;
  LastCursorMode = kReliefCursorKind;
  FillIconPanelForMenu(int16_t(page));
  ShowSideMenu(int16_t(page));
  // The palette is set before the colour scale and the view, since both are drawn in its colours.
  ApplyConfiguredReliefPalette();
  DrawReliefColourScale();
  Redraw();
  ReliefModuleFlag = 1;
  CurrentListIndex = 0;
  UpdateWindowTitle(kVersionThousandths);
  // The info box appears only on kReliefEntryPage. The redraw that clears it away waits until the
  // first command arrives, so the box stays readable until then, and the flag makes it happen just
  // once.
  bool redrawAfterInfo = false;
  if (page == kReliefEntryPage) {
    ShowReliefInfoBox();
    redrawAfterInfo = true;
  }
  // Clears the code that was left from before the loop; one at or above kReliefLeaveCommand would
  // end the module before its first wait.
  CommandWord = 0;
  // Any code from kReliefLeaveCommand upwards ends the loop, not just that one. Both conditions
  // are tested between passes, so a close request lets the running command finish first.
  while (CommandWord < kReliefLeaveCommand && !CloseRequested) {
    WaitForMenuCommand();
    ResetDrawingArea();
    if (redrawAfterInfo) {
      Redraw();
      redrawAfterInfo = false;
    }
    CheckIoResult();
    RunReliefCommand(CommandWord, page);
    // The report has to come before the reset, which would otherwise wipe the error unseen. The
    // reset gives the next command a clean start; RunNewRelief relies on it when it tests
    // ErrorCode.
    ReportGlobalError();
    ErrorCode = 0;
    // Waits for the button to come up, so that the click which ended this command is not taken as
    // the start of the next.
    WaitForMouseRelease();
    ClearProgramStateWord();
  }
  // Leaving empties the vector store, so vectors the relief commands put there do not carry over
  // into the drawing mode.
  CreateEmptyFile(kVectorStoreName);
  ViewKind = kDrawingViewKind;
  ReliefModuleFlag = 0;
  // Relief commands can write to layer files directly, so the count held in memory for the current
  // layer is taken from its file again.
  LayerRecordCounts[CurrentLayer] = CountFileRecords(BuildLayerFileName(CurrentLayer));
  IconBarMode = kDrawingIconBar;
  DrawGraphicIconBar();
  // Undoes the two mode words set at the start of the function.
  ScreenModeWord = 0;
  CommandSubMode = 0;
  UpdateWindowTitle(kVersionThousandths);
  // A page above 10 is replaced by the one kept on entry: with 4 on entry, 27 becomes 4 again,
  // while 8 stays 8.
  if (KeptSideMenu > kHighestReturnPage) KeptSideMenu = savedPage;
}

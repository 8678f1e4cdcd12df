// The main command dispatcher: one table entry per command code of the main
// loop, with the module windows it opens.
//
// Sections: main screen leave and return; entries with more than one step;
// the dispatch table and DispatchMainCommand; hand-over and guide
// services; the font editor, relief guide and relief modules.
#include "app/dispatcher.h"

#include <string>

#include "cad/point_markers.h"
#include "cad/construction_frame.h"
#include "paths/wide_lines.h"
#include "cad/contour_smoothing.h"
#include "cad/contour_joining_edit.h"
#include "cad/contour_points.h"
#include "cad/contour_splitting.h"
#include "cad/corner_rounding.h"
#include "cad/drawing_transforms.h"
#include "cad/layout_limits_dialog.h"
#include "cad/segment_constructions.h"
#include "cad/segment_replacement.h"
#include "cad/selection_layers.h"
#include "cad/shape_replacement.h"
#include "cad/transform_dialog.h"
#include "cad/snapping.h"
#include "commands/record_viewer.h"
#include "commands/job_overview.h"
#include "commands/contour_area_command.h"
#include "commands/drawing_file_commands.h"
#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/menu_bar.h"
#include "commands/main_screen.h"
#include "commands/navigation_guides.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "exchange/format_menus.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "app/plate_jobs.h"
#include "app/program_start.h"
#include "machine/nc_handover_settings.h"
#include "model/drawing_file.h"
#include "model/drawing_load.h"
#include "model/layer_files.h"
#include "cad/marking_commands.h"
#include "cad/mouse_selection.h"
#include "cad/measuring.h"
#include "cad/point_editing.h"
#include "commands/project_commands.h"
#include "paths/layer_report.h"
#include "model/undo.h"
#include "relief/machining/relief_guide.h"
#include "relief/machining/milling_trace.h"
#include "relief/machining/relief_view_menus.h"
#include "model/vector_store.h"
#include "paths/contour_booleans.h"
#include "paths/cutting_depth.h"
#include "paths/direct_milling.h"
#include "paths/drill_patterns.h"
#include "paths/holding_tabs.h"
#include "paths/lead_moves.h"
#include "paths/clearing_menu.h"
#include "paths/milling_dispatch.h"
#include "paths/object_machining.h"
#include "paths/tool_table.h"
#include "paths/object_properties.h"
#include "paths/path_check_menu.h"
#include "paths/path_errors.h"
#include "paths/path_joining.h"
#include "paths/path_list_editor.h"
#include "paths/path_ordering.h"
#include "paths/step_smoothing_command.h"
#include "paths/tool_files.h"
#include "paths/tool_path_preview.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "projection/oblique_view.h"
#include "frame/projection_params.h"
#include "projection/relief_projection.h"
#include "raster/background_picture.h"
#include "raster/photo_milling_window.h"
#include "raster/raster_command_loop.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/machining/relief_command_loop.h"
#include "projection/projection_command_loop.h"
#include "relief/operations/profile_curve_menu.h"
#include "text/font_file.h"
#include "text/font_editor_loop.h"
#include "text/layout_functions.h"
#include "text/plate_array.h"
#include "text/text_sign_window.h"
#include "text/text_sign_entries.h"
#include "text/tool_width_trace.h"
#include "ui/info_window.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "ui/zoom_commands.h"
#include "view/cursor_tracking.h"
#include "view/contour_area.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Turns a numeric command word into a running operation by way of a sorted table of code ranges.
// DispatchMainCommand copies the word, looks up its range with FindDispatchEntry, records the
// operation's name here and calls the entry's function; an entry that chooses between operations
// then replaces the name through Reached. Entries that open a module put the vector store aside
// first and bring it back when the module returns, so the two halves of that bracket have to stay
// paired. The navigation guides reach many of the same commands through RunGuideService, which
// bypasses the table and leaves the recorded name to the commands themselves.
const char* DispatchedOperation = "";

namespace {

// The table's commands take the call; most read nothing of it.
using TCall = const TDispatchCall&;

// The name is asked for on each call, so an entry works on the layer that is current when its
// command runs, even if the layer was changed a moment before.
std::string LayerFile() { return GetCurrentLayerFileName(); }

// The rulers switch is the first byte of the graphic window record; a zoom
// switches the rulers on.
void SwitchRulersOn() { DrawingArea.used = 1; }

// Before a module window the main screen is suspended; afterwards it comes
// back (with redraw: the current view is drawn again). The selection waits
// in "VekArZw.TMP" meanwhile, as around the module loops, so a module that
// returns at once leaves it as it was.
void LeaveMainScreen() {
  // Each call needs a later ReturnToMainScreen, which loads the scratch file again. Whatever a
  // command still wants from the store must be taken out before this point, as
  // RunProjectionCommand does with its flush.
  MoveStoreToScratchFile();
  SuspendMainScreen();
}

// The module screen is gone: the main screen is laid out and drawn whole
// again (menu bar, side menu, rulers and the current view). The command word
// the module ended with (the quit command among them) is kept.
void ReturnToMainScreen() {
  // The copy is taken ahead of the restoring calls, so nothing they do to the command word reaches
  // the main loop. A module left with 9999, for example, still hands 9999 on, and the quit entry
  // can be run from it.
  const TCommandCode ending = CommandWord;
  // Loading comes before the rebuild so that the screen is drawn with the selection already back
  // in the store.
  LoadStoreFromScratchFile();
  RestoreMainScreen(0);
  RebuildScreen();
  CommandWord = ending;
}

// DispatchMainCommand has already stored the table's name when an entry runs, so this overwrites
// it: the double name of code 69 becomes the one operation really chosen. Only the pointer is
// kept, so the text must outlive the call; the callers here pass string literals.
void Reached(const char* operation) { DispatchedOperation = operation; }

// --- entries with more than one step ----------------------------------------------------
void RunPathDirections() {
  // The two tests are independent and both files may be shown in one run. A hidden layer
  // suppresses only its own directions; the contours in the store are shown whether their layer is
  // visible or not.
  if (LayerVisible[CurrentLayer] != 0) ShowPathDirections(LayerFile(), false);
  if (StoreHoldsData != 0) ShowPathDirections(kVectorStoreName, false);
}

// The text and sign dispatcher; a code it does not take is not built yet.
void RunTextSignDispatch() {
  // Several codes (1319, 1381, 1382, 1384, 9912 and 9920) and one guide service share this helper.
  // The message is called without a number here, unlike the one DispatchMainCommand gives for a
  // code that has no entry.
  if (!DispatchTextSignCommand()) ShowNotYetAvailable();
}

// The text line is edited only when the menu returns true. CurrentLayer is read after the menu has
// closed, so a layer change made while it was open counts for the edit.
void RunMarkingMenuCommand() {
  if (RunMarkingMenu()) EditTextLineAtCursor(CurrentLayer);
}

// 69: deleting works on the selection when there is one, else on the layer.
void RunDeleteCommand() {
  // The flag is tested first, so the records are counted only when the store claims to hold
  // something. A set flag with 0 records still leads to the layer's delete command, because there
  // is no selection to work on.
  if (StoreHoldsData != 0 && CountFileRecords(kVectorStoreName) > 0) {
    // Codes 50 to 68 and 70 to 80 go to this same dispatcher straight from the table; 69 is cut
    // out of that run just for the choice made here.
    Reached("DispatchMilling2DCommand");
    DispatchMilling2DCommand();
  } else {
    Reached("RunDeleteContourCommand");
    RunDeleteContourCommand(LayerFile());
  }
}

// Code 632 passes 0 and code 636 passes 1. The picture is drawn again only when StepUndoRedo
// returns true, so a step that reports false costs no redraw.
void RunUndoStep(int direction) {
  if (StepUndoRedo(direction)) RedrawFileView("", 2);
}

void RunMillingTraceCommand() {
  // The menu is given nothing but the layer's file name, so contours still held in the store have
  // to be written back first; otherwise the menu would work on a layer without them.
  FlushVectorStoreToCurrentLayer();
  RunMillingTraceMenu(LayerFile());
}

void RunInfoWindowCommand() {
  ShowInfoWindow();
  // The state is read after the window has closed, so it reflects what happened while it was open.
  // At 0 or below the picture stays as it is.
  if (RedrawState > 0) RedrawCurrentView(2);
}

void RunPathSwitchesCommand() {
  // The redraw depends on the return value, but mark mode is entered either way, so leaving the
  // settings without a redraw still ends in the same mode.
  if (EditSwitchSettings(0)) RedrawCurrentView(2);
  EnterMarkMode();
}

// Code 1111 alone does not tell the two zooms apart; the button state does, and it must still hold
// the value of the click when the command runs. A state of 1 gives the argument 13, any other
// value gives 2, and the recorded name carries that argument.
void RunZoomAllCommand() {
  // The middle button zooms to everything including the layout area.
  if (MouseButtonState == 1) {
    Reached("ZoomAllCurrentView(13)");
    ZoomAllCurrentView(13);
  } else {
    Reached("ZoomAllCurrentView(2)");
    ZoomAllCurrentView(2);
  }
  EnterMarkMode();
}

// Both ways of choosing must come before the fill, which takes no argument and works on whatever
// layer is current by then. Codes 7926 and 8916 pass false, code 7927 passes true and takes the
// layer from the cursor.
void RunLayerFillCommand(bool pick) {
  if (pick) {
    PickCurrentLayerAtCursor();
  } else {
    SelectCurrentLayer(1);
  }
  FillCurrentLayerContours();
  EnterMarkMode();
  SwitchOffStartPointDisplay();
}

void RunProjectionCommand() {
  // These two resets run on each start, before the menu opens, so the projection begins from the
  // same state however the last one ended.
  ResetProjectionParams();
  SetReliefZeroFlag(0);
  // The projection's source is the current layer: a marked drawing goes
  // back into it first, or the layer would look empty.
  FlushVectorStoreIntoFile(LayerFile());
  // The flush above cannot move below this call: LeaveMainScreen moves the store to the scratch
  // file, and the marked contours would no longer be there to put into the layer.
  LeaveMainScreen();
  RunReliefProjectionMenu();
  ReturnToMainScreen();
}

void RunScannerCommand() {
  ForgetCurrentGuide();
  LeaveMainScreen();
  // The font and the marker table are given up only once the main screen is suspended, so the
  // screen is not left active without them. Keep this order when adding a module entry.
  FreeLoadedFont();
  FreePointMarkerTable();
  // The raster dispatcher counts without the main loop's 9900: 9917 less 9900 gives 17.
  // RunReliefModule does the same step by subtraction, while here the result is written out
  // because only one code leads to it.
  DispatchRasterCommand(17);
  ReturnToMainScreen();
}

void RunPhotoMillingCommand() {
  LeaveMainScreen();
  FreeLoadedFont();
  FreePointMarkerTable();
  // The module's side menu is shown after the main screen has been suspended and before the loop
  // starts. ReturnToMainScreen lays out the main menus again, so it needs no undoing here.
  ShowSideMenu(kPhotoMillingSideMenu);
  RunPhotoMillingLoop(0);
  ReturnToMainScreen();
}

// The bracket is the same as for the photo window, but the loaded font stays in place and only the
// marker table is freed. The guides call the preview with 1 instead of 0 as second argument and do
// so without this bracket, since they do not come from the main screen's table.
void RunToolPathPreviewCommand() {
  LeaveMainScreen();
  FreePointMarkerTable();
  ShowToolPathPreview(29, 0);
  ReturnToMainScreen();
}

// The mode has to be set before the milling call, which is not told it as an argument. The
// parameter is a plain function pointer, so the lambdas in the table may not capture anything;
// that is why each writes its own number, such as 7 or 8, into its body.
void RunOutputModeThen(void (*run)()) {
  SetPathOutputMode(1);
  run();
}

// clang-format off
const TDispatchEntry kTable[] = {
    {1, 1, "RebuildScreen", [](TCall) { RebuildScreen(); }},
    {20, 20, "ShowLayoutLimitsDialog", [](TCall) { ShowLayoutLimitsDialog(); }},
    {26, 26, "RunLayoutFunctionsWindow", [](TCall) { RunLayoutFunctionsWindow(); }},
    {30, 30, "ScaleDrawingToMeasure(4)", [](TCall) { RunLayoutFunctionItem(6); }},
    {31, 31, "ScaleDrawingToMeasure(5)", [](TCall) { RunLayoutFunctionItem(7); }},
    {32, 32, "ScaleDrawingToMeasure(6)", [](TCall) { RunLayoutFunctionItem(8); }},
    {34, 34, "ShiftDrawing(2)", [](TCall) { RunLayoutFunctionItem(11); }},
    {36, 36, "RunSerialPlateJob", [](TCall) { RunSerialPlateJob(); }},
    {37, 37, "RunTextPlateJob(2)", [](TCall) { RunTextPlateJob(2); }},
    {38, 38, "ConfirmClearWork(0,1)", [](TCall) { ConfirmClearWork(0, 1); }},
    {39, 39, "ConfirmClearWork(1,1)", [](TCall) { ConfirmClearWork(1, 1); }},
    {40, 40, "ShowPathDirections", [](TCall) { RunPathDirections(); }},
    {41, 41, "MarkOrEditTextLine(0)", [](TCall) { MarkOrEditTextLine(0); }},
    {43, 43, "MarkWholeCurrentLayer", [](TCall) { MarkWholeCurrentLayer(); }},
    {44, 44, "UnmarkContoursWithMouse", [](TCall) { UnmarkContoursWithMouse(); }},
    {45, 45, "RunMarkingMenu", [](TCall) { RunMarkingMenuCommand(); }},
    {50, 68, "DispatchMilling2DCommand", [](TCall) { DispatchMilling2DCommand(); }},
    {69, 69, "DispatchMilling2DCommand|RunDeleteContourCommand", [](TCall) { RunDeleteCommand(); }},
    {70, 80, "DispatchMilling2DCommand", [](TCall) { DispatchMilling2DCommand(); }},
    {81, 81, "CopyLayerContoursToCurrent", [](TCall) { CopyLayerContoursToCurrent(); }},
    {83, 83, "RunCuttingDepthCommand(0)", [](TCall) { RunCuttingDepthCommand(0); }},
    {84, 84, "RunContourBooleanCommand", [](TCall) { RunContourBooleanCommand(); }},
    // Of these, 93, 103, 104, 113, 115 and 123 stand in no menu, icon or key:
    // steps of the constructions the operator reaches through 105, 102 and
    // the line popup (135), run only when a caller sets the command word to
    // them; F9 never reaches them, so they have no help topic of their own.
    {90, 399, "RunConstructionCommand", [](TCall call) { RunConstructionCommand(LayerFile(), call.code); }},
    {400, 400, "ScaleDrawingByPercent", [](TCall) { ScaleDrawingByPercent(); }},
    {401, 401, "DistortDrawingXYZ", [](TCall) { DistortDrawingXYZ(); }},
    {410, 410, "UnmarkAll", [](TCall) { UnmarkAll(); }},
    {411, 411, "RunContourMarking(layer,1)", [](TCall) { RunContourMarking(LayerFile(), 1); }},
    {412, 412, "PickInAnyLayerCommand", [](TCall) { PickInAnyLayerCommand(); }},
    {413, 413, "ShowSelectionPathInfo", [](TCall) { ShowSelectionPathInfo(); }},
    {414, 414, "CutStoreToClipboardFile", [](TCall) { CutStoreToClipboardFile(); }},
    {415, 415, "CopyStoreToClipboardFile", [](TCall) { CopyStoreToClipboardFile(); }},
    {416, 416, "PasteClipboardFileIntoStore", [](TCall) { PasteClipboardFileIntoStore(); }},
    {600, 600, "RunPointInfoCommand(12)", [](TCall) { RunPointInfoCommand(12); }},
    {601, 601, "RunMeasureCommand", [](TCall) { RunMeasureCommand(); }},
    {606, 606, "RunPointInfoCommand(13)", [](TCall) { RunPointInfoCommand(13); }},
    {607, 607, "RunStartPointCommand", [](TCall) { RunStartPointCommand(); }},
    {610, 610, "RunCloseContourCommand", [](TCall) { RunCloseContourCommand(); }},
    {611, 611, "RunReplaceSegmentCommand(13)", [](TCall) { RunReplaceSegmentCommand(13); }},
    {612, 612, "RunAlignPointsCommand", [](TCall) { RunAlignPointsCommand(); }},
    {613, 613, "RunDeletePointCommand", [](TCall) { RunDeletePointCommand(); }},
    {614, 614, "RunReplaceSegmentCommand(1)", [](TCall) { RunReplaceSegmentCommand(1); }},
    {615, 615, "RunReplaceSegmentCommand(2)", [](TCall) { RunReplaceSegmentCommand(2); }},
    {616, 616, "RunReplaceSegmentCommand(3)", [](TCall) { RunReplaceSegmentCommand(3); }},
    {617, 617, "RunInsertPointCommand", [](TCall) { RunInsertPointCommand(); }},
    {618, 618, "RunMovePointCommand", [](TCall) { RunMovePointCommand(); }},
    {619, 619, "RunDeleteSegmentCommand", [](TCall) { RunDeleteSegmentCommand(); }},
    {620, 620, "RunReplaceSegmentCommand(8)", [](TCall) { RunReplaceSegmentCommand(8); }},
    {621, 621, "RunCutSegmentCommand", [](TCall) { RunCutSegmentCommand(); }},
    {622, 622, "RunDrillPointsCommand", [](TCall) { RunDrillPointsCommand(); }},
    {624, 624, "EditWideLineSettings", [](TCall) { EditWideLineSettings(); }},
    {625, 625, "RunWideLineCommand", [](TCall) { RunWideLineCommand(); }},
    {626, 626, "RunTrimEndCommand", [](TCall) { RunTrimEndCommand(); }},
    {627, 627, "RunPointHeightCommand", [](TCall) { RunPointHeightCommand(); }},
    {628, 628, "RunContourPointsPopup", [](TCall) { RunContourPointsPopup(); }},
    {629, 629, "RunConnectEndsCommand", [](TCall) { RunConnectEndsCommand(); }},
    {630, 630, "RunCornerRoundingCommand", [](TCall) { RunCornerRoundingCommand(); }},
    {631, 631, "RunSplitContourCommand", [](TCall) { RunSplitContourCommand(); }},
    {632, 632, "StepUndoRedo(0)", [](TCall) { RunUndoStep(0); }},
    {633, 633, "RunReplaceByShapeCommand(10)", [](TCall) { RunReplaceByShapeCommand(10); }},
    {634, 634, "RunReplaceByShapeCommand(11)", [](TCall) { RunReplaceByShapeCommand(11); }},
    {635, 635, "RunReplaceByShapeCommand(12)", [](TCall) { RunReplaceByShapeCommand(12); }},
    {636, 636, "StepUndoRedo(1)", [](TCall) { RunUndoStep(1); }},
    {637, 637, "RunJoinContoursCommand", [](TCall) { RunJoinContoursCommand(); }},
    {638, 638, "RunAppendPointCommand", [](TCall) { RunAppendPointCommand(); }},
    {639, 639, "RunBreakAtPointCommand", [](TCall) { RunBreakAtPointCommand(); }},
    {640, 640, "RunDeleteContourCommand", [](TCall) { RunDeleteContourCommand(LayerFile()); }},
    {641, 641, "RunCornerInWindowCommand", [](TCall) { RunCornerInWindowCommand(); }},
    {642, 642, "SmoothContourSteps", [](TCall) { SmoothContourSteps(); }},
    {643, 643, "TransformSelectionCommand", [](TCall) { TransformSelectionCommand(); }},
    {645, 645, "ShowSortMenu", [](TCall) { ShowSortMenu(); }},
    {649, 649, "RunContourSmoothingCommand", [](TCall) { RunContourSmoothingCommand(); }},
    {660, 660, "RunIntersectSegmentsCommand", [](TCall) { RunIntersectSegmentsCommand(); }},
    {698, 698, "RunSegmentToolsCommand", [](TCall) { RunSegmentToolsCommand(); }},
    {699, 699, "RunProfileCurveMenu", [](TCall) { RunProfileCurveMenu(); }},
    {700, 799, "DispatchMilling2DCommand", [](TCall) { DispatchMilling2DCommand(); }},
    {801, 801, "RunDrillPatternMenu", [](TCall) { RunDrillPatternMenu(); }},
    {853, 853, "RunLeadInOutCommand", [](TCall) { RunLeadInOutCommand(); }},
    {854, 854, "RunHoldingTabs", [](TCall) { RunHoldingTabs(); }},
    {855, 855, "RunClearingMenu", [](TCall) { RunClearingMenu(); }},
    {856, 856, "RunObjectPropertyMenu", [](TCall) { RunObjectPropertyMenu(); }},
    {858, 858, "RunPathListEditor", [](TCall) { RunPathListEditor(); }},
    {860, 860, "RunHoldingTabs2D", [](TCall) { RunHoldingTabs2D(); }},
    {944, 944, "SelectTool(layer,0)", [](TCall) { SelectTool(CurrentLayer, 0); }},
    {945, 945, "EditToolsOfCurrentLayer", [](TCall) { RunToolTableCommand(); EnterMarkMode(); }},
    // The tool icon's middle click: the tool selection, as in the relief guide.
    {946, 946, "SelectTool(layer,0)", [](TCall) { SelectTool(CurrentLayer, 0); }},
    {1003, 1003, "RunMillingTraceMenu", [](TCall) { RunMillingTraceCommand(); }},
    {1091, 1091, "ShowInfoWindow", [](TCall) { RunInfoWindowCommand(); }},
    {1092, 1092, "RunSettingsDialog", [](TCall) { RunSettingsDialog(); EnterMarkMode(); }},
    {1094, 1094, "EditSwitchSettings(0)", [](TCall) { RunPathSwitchesCommand(); }},
    {1102, 1102, "RedrawCurrentView(2)", [](TCall) { RedrawCurrentView(2); EnterMarkMode(); }},
    {1105, 1105, "RedrawWithExtent(view,2)",
     [](TCall) { SwitchRulersOn(); RedrawWithExtent(CurrentViewExtent, 2); EnterMarkMode(); }},
    {1106, 1106, "ZoomOutCurrentView(2)", [](TCall) { SwitchRulersOn(); ZoomOutCurrentView(2); EnterMarkMode(); }},
    {1107, 1107, "ZoomWindowCurrentView(2)", [](TCall) { SwitchRulersOn(); ZoomWindowCurrentView(2); EnterMarkMode(); }},
    {1109, 1109, "OpenLayerPanel(12)", [](TCall) { if (OpenLayerPanel(12, LayerVisible)) RebuildScreen(); }},
    {1110, 1110, "RunJobOverview", [](TCall) { RunJobOverview(); EnterMarkMode(); }},
    {1111, 1111, "ZoomAllCurrentView", [](TCall) { RunZoomAllCommand(); }},
    {1112, 1112, "PanViewByDragging(0)", [](TCall) { PanViewByDragging(0); }},
    {1113, 1113, "RunBackgroundPictureCommand",
     [](TCall) { RunBackgroundPictureCommand(); EnterMarkMode(); RedrawCurrentView(2); }},
    {1114, 1114, "ShowZoomPopup", [](TCall) { SwitchRulersOn(); ShowZoomPopup("", 2, 13); EnterMarkMode(); }},
    {1201, 1201, "ShowProjectionView(6)", [](TCall) { ShowProjectionView(6); }},
    {1202, 1202, "ShowProjectionView(7)", [](TCall) { ShowProjectionView(7); }},
    {1203, 1203, "RunVolumeViewCommand", [](TCall) { RunVolumeViewCommand(); }},
    {1204, 1204, "RunVolumeRenderCommand", [](TCall) { RunVolumeRenderCommand(); }},
    {1306, 1306, "ShowMillingTrace", [](TCall) { ShowMillingTrace(); EnterMarkMode(); }},
    {1311, 1311, "EditDrawingNote", [](TCall) { EditDrawingNote(); }},
    {1318, 1318, "RunTextSignWindow", [](TCall) { ForgetCurrentGuide(); RunTextSignWindow(); }},
    {1319, 1319, "DispatchTextSignCommand", [](TCall) { RunTextSignDispatch(); }},
    {1381, 1382, "DispatchTextSignCommand", [](TCall) { RunTextSignDispatch(); }},
    {1383, 1383, "RunTextIntoFrame", [](TCall) { RunTextIntoFrame(); }},
    {1384, 1384, "DispatchTextSignCommand", [](TCall) { RunTextSignDispatch(); }},
    {1695, 1695, "RunGuideLineCommand(3)", [](TCall) { RunGuideLineCommand(3); }},
    {1696, 1696, "RunGuideLineCommand(1)", [](TCall) { RunGuideLineCommand(1); }},
    {1697, 1697, "RunGuideLineCommand(2)", [](TCall) { RunGuideLineCommand(2); }},
    {1698, 1698, "RunGuideLineCommand(0)", [](TCall) { RunGuideLineCommand(0); }},
    {3011, 3011, "RunOpenDrawingCommand", [](TCall) { RunOpenDrawingCommand(); }},
    {3012, 3012, "RunRecentDrawingsCommand", [](TCall) { RunRecentDrawingsCommand(); }},
    {3095, 3095, "SaveToolTableFile", [](TCall) { SaveToolTableFile(); }},
    {3096, 3096, "LoadToolTableFile", [](TCall) { LoadToolTableFile(); }},
    {3098, 3098, "OpenWorkTextFile(0)", [](TCall) { OpenWorkTextFile(0); }},
    {3099, 3099, "EditToolsInVectorFile(layer)", [](TCall) { EditToolsInVectorFile(LayerFile()); }},
    {3113, 3113, "SaveDrawing(0)", [](TCall) { SaveDrawing(0); }},
    {3114, 3114, "SaveDrawing(1)", [](TCall) { SaveDrawing(1); }},
    {3186, 3186, "RunDirectMillingRepeated", [](TCall) { RunOutputModeThen([] { RunDirectMillingRepeated(); }); }},
    {3189, 3189, "RunAutoHandOver", [](TCall) { RunAutoHandOver(); }},
    {3190, 3190, "RunAutoExportMenu", [](TCall) { RunAutoExportMenu(); }},
    {3192, 3192, "AskSaveAndClearProject", [](TCall) { AskSaveAndClearProject(); }},
    {3194, 3194, "OpenProjectFile", [](TCall) { OpenProjectFile(); }},
    {3195, 3195, "SaveProjectFile", [](TCall) { SaveProjectFile(); }},
    {3196, 3196, "RepeatDirectOutput", [](TCall) { RepeatDirectOutput(); }},
    {3197, 3197, "RunPlateArrayOutput", [](TCall) { RunPlateArrayOutput(); }},
    {3198, 3198, "RunDirectMilling(7)", [](TCall) { RunOutputModeThen([] { RunDirectMilling(7); }); }},
    {3199, 3199, "RunDirectMilling(8)", [](TCall) { RunOutputModeThen([] { RunDirectMilling(8); }); }},
    {3232, 3232, "RunDirectMilling(136)", [](TCall) { RunDirectMilling(136); }},
    {6001, 6001, "RunNavigationCommand", [](TCall call) { RunNavigationCommand(call.variant); }},
    {7901, 7901, "RunOptionsMenuAndRebuild", [](TCall) { RunOptionsMenuAndRebuild(); }},
    {7903, 7906, "OpenHelpTopic", [](TCall call) { OpenHelpTopic(call.code); }},
    {7925, 7925, "OpenLayerPanel(2)", [](TCall) { OpenLayerPanel(2, LayerVisible); }},
    {7926, 7926, "SelectCurrentLayer(1)", [](TCall) { RunLayerFillCommand(false); }},
    {7927, 7927, "PickCurrentLayerAtCursor", [](TCall) { RunLayerFillCommand(true); }},
    {7937, 7937, "ClearChosenLayers", [](TCall) { ClearChosenLayers(); }},
    {7938, 7938, "ConfirmClearTextLines", [](TCall) { ConfirmClearTextLines(); }},
    {7940, 7940, "OpenModeHelpPage", [](TCall) { OpenModeHelpPage(); }},
    {8795, 8795, "RunProjectionWindow", [](TCall) { RunProjectionCommand(); }},
    {8800, 8800, "RunOptimizeCommand", [](TCall) { RunOptimizeCommand(); }},
    {8801, 8801, "ShowPathCheckMenu", [](TCall) { ShowPathCheckMenu(); }},
    {8802, 8802, "ShowContourArea", [](TCall) { ShowContourArea(); }},
    {8804, 8804, "RunJoinCommand", [](TCall) { RunJoinCommand(); }},
    // The layer button's middle click does what its plain click does.
    {8916, 8916, "SelectCurrentLayer(1)", [](TCall) { RunLayerFillCommand(false); }},
    {8917, 8917, "RunLayerReport(1)", [](TCall) { RunLayerReport(1); }},
    {9911, 9911, "RunFontEditorLoop", [](TCall) { RunFontEditorModule(); }},
    {9912, 9912, "DispatchTextSignCommand", [](TCall) { RunTextSignDispatch(); }},
    {9915, 9915, "RunReliefGuideLoop", [](TCall) { ForgetCurrentGuide(); RunReliefGuideModule(); }},
    {9917, 9917, "DispatchRasterCommand(17)", [](TCall) { RunScannerCommand(); }},
    {9920, 9920, "DispatchTextSignCommand", [](TCall) { RunTextSignDispatch(); }},
    {9923, 9923, "RunPhotoMillingLoop(0)", [](TCall) { RunPhotoMillingCommand(); }},
    {9925, 9925, "ShowImportFormatMenu(1)", [](TCall) { ShowImportFormatMenu(1); }},
    {9929, 9929, "ShowToolPathPreview(29,0)", [](TCall) { RunToolPathPreviewCommand(); }},
    {9944, 9945, "DispatchReliefCommand", [](TCall call) { RunReliefModule(call.code); }},
    {9948, 9948, "DispatchReliefCommand", [](TCall call) { RunReliefModule(call.code); }},
    {9999, 9999, "AskQuitProgram", [](TCall) { AskQuitProgram(); }},
};
// clang-format on
constexpr int kTableCount = int(sizeof kTable / sizeof kTable[0]);

}  // namespace

// The pointer leads to the constant table itself, which lasts as long as the program. The caller
// reads count entries from it and must neither change nor free them.
const TDispatchEntry* DispatchTable(int& count) {
  count = kTableCount;
  return kTable;
}

// The search relies on ascending ranges that do not overlap. Code 95 runs past the entries up to
// 84 and stops at 90 to 399, which holds it. A new entry must be put in at its place by code:
// placed behind one with a higher first code, it would never be found.
const TDispatchEntry* FindDispatchEntry(uint16_t code) {
  for (const TDispatchEntry& entry : kTable) {
    // Reaching an entry that starts above the code means the code lies in a gap. For 82, the entry
    // 81 is passed because 82 is above its last code, and the entry 83 ends the search with null.
    if (code < entry.first) return nullptr;
    if (code <= entry.last) return &entry;
  }
  // This is reached only by codes above the last entry, such as 10000.
  return nullptr;
}

void DispatchMainCommand(int32_t variantCode) {
  // Commands may change CommandWord while they run, as ReturnToMainScreen does, so the entry, its
  // arguments and the test for 0 below all use this one copy.
  const TDispatchCall call{CommandWord, variantCode};
  const TDispatchEntry* entry = FindDispatchEntry(call.code);
  // The name is set before the entry runs so that Reached can still refine it. A code without an
  // entry clears it, and the name of the previous command does not linger.
  DispatchedOperation = entry != nullptr ? entry->operation : "";
  if (entry != nullptr) {
    entry->run(call);
  } else if (call.code != 0) {
    // A word of 0 also finds no entry, since the table starts at 1, but it means that no command
    // was given and passes silently. Code 82, in contrast, brings the message with its number.
    ShowNotYetAvailable(call.code);
  }
}

// Only the second branch sets an output mode; the first leaves it as it stands. Mode 2 is what
// separates this call from code 3198, which also runs RunDirectMilling(7) but after setting mode
// 1.
void RunAutoHandOver() {
  if (IsMachineRecordFieldClear()) {
    Reached("RepeatDirectOutput");
    RepeatDirectOutput();
  } else {
    Reached("RunDirectMilling(7)");
    SetPathOutputMode(2);
    RunDirectMilling(7);
  }
}

// Every variant offers "Stempel" beside "Schild" and "Frontplatte": its
// preview step is the only way to the extended tool-path preview.
void RunNavigationCommand(int32_t /*variantCode*/) {
  RunNavigation(true, kOfferSchild | kOfferFrontplatte | kOfferStempel);
}

// The return value carries an answer only for kConfirmClearWork; the other services end in 0, so a
// caller cannot read success or failure from that. The code argument is used by the raster,
// projection and relief services and ignored by the rest.
int RunGuideService(TGuideService service, int code) {
  switch (service) {
    case TGuideService::kConfirmClearWork: return ConfirmClearWork(1, 0);
    case TGuideService::kLayoutLimits: ShowLayoutLimitsDialog(); break;
    case TGuideService::kToolSelection: {
      // The dialog gets a local copy of the layer number, so it cannot change CurrentLayer through
      // this argument.
      int16_t index = CurrentLayer;
      RunToolSelectionDialog(index, HighestLayer, 2);
      break;
    }
    case TGuideService::kGuideLines: RunGuideLineCommand(0); break;
    // This leads to the text and sign dispatcher, not to RunTextSignWindow, which code 1318 calls
    // directly.
    case TGuideService::kTextSignWindow: RunTextSignDispatch(); break;
    // No output mode is set on this path, so the milling runs with the mode the guide's earlier
    // steps left behind, unlike codes 3198 and 3199.
    case TGuideService::kDirectMilling: RunDirectMilling(7); break;
    case TGuideService::kObjectMilling: RunObjectMachiningMenu(); break;
    case TGuideService::kMilling2D: DispatchMilling2DCommand(); break;
    case TGuideService::kRaster: DispatchRasterCommand(code); break;
    case TGuideService::kToolPathPreview: ShowToolPathPreview(29, 1); break;
    case TGuideService::kProjection: RunProjectionCommandLoop(int16_t(code)); break;
    // The code goes through unchanged, so a guide must pass the relief module's own number, such
    // as 44, and not the main loop's 9944.
    case TGuideService::kRelief: DispatchReliefCommand(code); break;
    case TGuideService::kFreeLoadedFont: FreeLoadedFont(); break;
    case TGuideService::kFreePointMarkers: FreePointMarkerTable(); break;
  }
  return 0;
}

// Lighter than the other two modules: the store is parked around the loop, but neither
// ReturnToMainScreen nor a rebuild is called here, and the command word is left as the editor set
// it.
void RunFontEditorModule() {
  MoveStoreToScratchFile();
  RunFontEditorLoop();
  LoadStoreFromScratchFile();
  // The drawing reads the store by its file name, so the store has to be loaded back before it.
  DrawVectorFile(kVectorStoreName, 13, 12, 0);
}

namespace {
// Both numbers are positions in parameter block 3 counted from 0, so the block must be at least 87
// bytes long for the second one to lie inside it.
constexpr int kMenuStyleByte = 63;
constexpr int kLayerBarByte = 86;
}  // namespace

// Runs in three stages: park the store and free what the guide does not need, change two bytes of
// parameter block 3 for the length of the loop, then put these back and return. A way out added
// between the two writes of the block would leave the main screen with the guide's settings.
void RunReliefGuideModule() {
  MoveStoreToScratchFile();
  DrawMenuBar(15);
  FreeLoadedFont();
  FreePointMarkerTable();
  // The number is noted before ShowSideMenu(15) below puts up the guide's own side menu; taken
  // later, it would no longer be the main screen's.
  KeptSideMenu = SideMenuNumber;
  // The guide lays out its screen with menu style 2 and without the layer
  // bar; the main screen's two settings come back when it is left.
  uint8_t block3[kParamBlockSizes[3]] = {};
  // PutParamBlock writes the block as a whole, so it is read in full first and just the two bytes
  // are changed; the others go back as they came.
  GetParamBlock(3, block3, kParamBlockSizes[3]);
  const uint8_t keptStyle = block3[kMenuStyleByte];
  const uint8_t keptLayerBar = block3[kLayerBarByte];
  block3[kMenuStyleByte] = 2;
  block3[kLayerBarByte] = 0;
  // The changed block is stored before the menu mode and the side menu are set, so the guide's
  // screen is laid out with the new values from the start.
  PutParamBlock(3, block3, kParamBlockSizes[3]);
  SetMenuBarMode(4);
  ShowSideMenu(15);
  BackgroundShown = 0;
  RunReliefGuideLoop();
  // The block is read afresh instead of being written from the earlier contents: settings in its
  // other bytes may have changed during the guide, and writing the old copy would undo them.
  GetParamBlock(3, block3, kParamBlockSizes[3]);
  block3[kMenuStyleByte] = keptStyle;
  block3[kLayerBarByte] = keptLayerBar;
  // The kept bytes must be stored before ReturnToMainScreen, or the main screen would be laid out
  // with menu style 2 and without its layer bar.
  PutParamBlock(3, block3, kParamBlockSizes[3]);
  SetMenuBarMode(7);
  // This also loads the store that was parked at the start, which is why no separate load stands
  // here.
  ReturnToMainScreen();
  // The report comes last so that it appears over the finished main screen and is not wiped by the
  // rebuild.
  ReportGlobalError();
}

// Like the guide, this parks the store itself rather than through LeaveMainScreen, yet ends with
// ReturnToMainScreen, which loads it again and keeps the command word the module ended with.
void RunReliefModule(uint16_t code) {
  SetReliefZeroFlag(0);
  MoveStoreToScratchFile();
  DrawMenuBar(44);
  FreeLoadedFont();
  FreePointMarkerTable();
  KeptSideMenu = SideMenuNumber;
  ReliefModuleFlag = 0;
  // The module's own numbers start after 9900, so 9944, 9945 and 9948 become 44, 45 and 48. The
  // subtraction is done in int; a code below 9900 would give a negative number, but the table
  // sends only these three.
  DispatchReliefCommand(code - 9900);
  SetMenuBarMode(7);
  ReturnToMainScreen();
}

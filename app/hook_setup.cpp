// Connects the hooks of the lower layers to the screen, the dialogs and the
// commands above them.
#include "app/hook_setup.h"

#include <utility>

#include "app/nc_screen_preview.h"

#include "app/dispatcher.h"

#include "cad/drawing_transforms.h"
#include "cad/layout_limits_dialog.h"
#include "cad/segment_constructions.h"
#include "cad/selection_handles.h"
#include "cad/snapping.h"
#include "cad/transform_dialog.h"
#include "commands/command_hooks.h"
#include "commands/hints.h"
#include "commands/input_wait.h"
#include "commands/menu_pages.h"
#include "commands/settings_window.h"
#include "exchange/din_iso_import.h"
#include "app/program_start.h"
#include "exchange/dxf_face_import.h"
#include "exchange/dxf_parser.h"
#include "exchange/format_menus.h"
#include "exchange/format_registry.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "machine/machine_settings.h"
#include "machine/nc_settings.h"
#include "machine/roland_drivers.h"
#include "machine/plotter_settings.h"
#include "frame/projection_params.h"
#include "projection/multi_axis_setups.h"
#include "projection/oblique_view.h"
#include "projection/projection_command_loop.h"
#include "projection/projection_services.h"
#include "projection/relief_projection.h"
#include "raster/background_picture.h"
#include "raster/raster_passes.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"
#include "relief/core/projection_door.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_slicing.h"
#include "relief/machining/point_data_import.h"
#include "relief/machining/relief_doors.h"
#include "relief/machining/relief_raster_slices.h"
#include "relief/machining/tool_compensation.h"
#include "paths/compensation_settings.h"
#include "paths/direct_milling.h"
#include "paths/path_blocks.h"
#include "paths/path_joining.h"
#include "paths/tool_path_preview.h"
#include "paths/tool_table.h"
#include "ui/prompt_line.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "frame/progress_bar.h"
#include "exchange/charset_sor_export.h"
#include "text/font_editor_loop.h"
#include "text/plate_array.h"
#include "text/plate_grid.h"
#include "text/sign_sets.h"
#include "text/text_sign_window.h"
#include "text/font_pass_hooks.h"
#include "text/glyph_render.h"
#include "text/font_chooser.h"
#include "text/text_conversion.h"
#include "text/text_line_extent.h"
#include "text/text_objects.h"
#include "text/text_placement.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/layer_list_dialog.h"
#include "ui/printer_setup_form.h"
#include "ui/prompt_strip.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "ui/ui_hooks.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_guide_drawing.h"
#include "view/relief_view.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_frame_export.h"
#include "relief/machining/relief_command_loop.h"
#include "relief/machining/relief_exchange_menus.h"
#include "relief/machining/relief_reduction.h"
#include "relief/operations/depth_profile_engraving.h"
#include "relief/operations/island_engraving.h"
#include "relief/operations/relief_placement.h"
#include "relief/machining/relief_guide.h"
#include "relief/textures/texture_kinds.h"
#include "view/redraw.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"
#include "platform/lazy_library.h"

// Fills function pointers through which lower layers call up into dialogs, drawing and commands
// without including them. Each Install function serves one group of layers and mostly just
// assigns; the assigned functions run later, when a lower layer calls its hook, so the installing
// has to be done before that. Where the signatures differ or a fixed argument is needed, a small
// lambda stands between, and it reads global state such as the current layer at the time of the
// call. The few larger adapters also check their input or translate an error into a result the
// lower layer understands.
void InstallFrameHooks() {
  WriteMachineDefaultsHook = WriteMachineDefaults;
  WritePlotterSettingsDefaultsHook = WritePlotterSettingsDefaults;
  WriteNcSettingsDefaultsHook = WriteNcSettingsDefaults;
  WriteProjectionDefaultsHook = WriteProjectionParamsDefaults;
  LoadBackgroundPictureHook = LoadBackgroundWithItsForm;
  ReadBackgroundExtentHook = [](double& x1, double& y1, double& x2, double& y2) {
    // Without a picture file the answer is false and the four outputs keep what the caller put in
    // them, so they may be used only after true.
    if (!FileExistsPlain(kBackgroundPictureName)) return false;
    TReliefHeader header{};
    ReadReliefHeader(kBackgroundPictureName, header);
    TVectorRecord low{}, high{};
    // The box comes back as two corner records; only their x and y are handed on, because the
    // caller asks for a flat extent.
    ComputeReliefHeaderBox(header, low, high, false);
    x1 = low.x;
    y1 = low.y;
    x2 = high.x;
    y2 = high.y;
    return true;
  };
  // One hook covers three sets of defaults, so the layer below resets the plate, the plate array
  // and the sign sets in a single call.
  WritePlateDefaultsHook = [] {
    WritePlateParamsDefaults();
    WritePlateArrayDefaults();
    WriteSignSetDefaults();
  };
  PrinterSetupFormHook = RunPrinterSetupForm;
  HelpHook = OpenCurrentHelpTopic;
  HelpTopicHook = [](int16_t topic) { OpenHelpTopic(topic); };
  // The number given for a missing library is also the number of its message line. The reason is
  // added behind it, giving a text of the form "message: reason".
  plat::LazyLibraryMissingHook = [](int number, const std::string& reason) {
    ShowErrorText(GetMessageLine(int16_t(number)) + ": " + reason);
  };
}

void InstallModelHooks() {
  ModelUiDoor.showPrompt = ShowPromptLine;
  ModelViewDoor.beep = [](int32_t code) { BeepSignal(code); };
  ModelViewDoor.waitMouseRelease = WaitForMouseRelease;
  // Only while the bar shows the button (its place is empty otherwise).
  ModelUiDoor.redrawLayerButton = [] {
    // An empty place has x2 equal to or below x1. With 0 and 0 nothing is drawn; with 10 and 42
    // the button is drawn for the layer current at that moment.
    if (ViewBarButtons[0].x2 > ViewBarButtons[0].x1) DrawLayerButton(CurrentLayer, 0);
  };
  ModelUiDoor.checkEscape = CheckEscapeAbort;
  // The question returns a number; any value other than 0 counts as a yes to the abort.
  ConfirmEscapeAbortHook = [] { return AskAbortQuestion() != 0; };
  ModelUiDoor.askPictureButtons = AskWithPictureButtons;
  ModelViewDoor.drawVectorFile = DrawVectorFile;
  ModelViewDoor.drawVectorRecord = DrawVectorRecord;
  // A lambda returns the scale at the time of each call. Storing the value once would leave the
  // model with an outdated scale after the next zoom.
  ModelViewDoor.viewScale = [] { return ViewScaleX; };
  ModelViewDoor.drawSquareMark = DrawSquareMark;
  ModelUiDoor.clearPromptStrip = DrawPanelBackground;
  ModelUiDoor.restoreGraphicArea = RestoreGraphicArea;
  ModelViewDoor.waitForInput = WaitMsOrInput;
  ModelTextDoor.chooseFontFile = ChooseFontFile;
  ModelViewDoor.saveLayoutArea = SaveLayoutAreaToParams;
  ModelViewDoor.flushDrawnRecords = FlushDashedContour;
  ModelViewDoor.redrawFileInView = RedrawFileInView;
  ResetTransformSettingsHook = ResetTransformSettings;
  ResetLayerToolRecordsHook = ResetFirstToolRecords;
  ModelTextDoor.placeTextLine = PlaceTextLine;
  TraceTextLineHook = TraceTextLineGlyphs;
  ModelTextDoor.textLineGlyphExtent = GetTextLineGlyphExtent;
  ModelTextDoor.convertTextLine = ConvertTextLineToVectors;
}

void InstallViewHooks() {
  // A zoom at the cursor (the wheel) or a scroll at the window's edge
  // repaints the view it changed.
  ViewRedrawHook = RedrawViewHook;
  ResetDrawingAreaHook = ResetDrawingArea;
  DrawTextLinesHook = DrawAllTextLines;
  ViewReliefDoor.drawCurrentRelief = [] { DrawCurrentRelief(); };
  ViewReliefDoor.drawReliefBackground = [](const std::string& name) { DrawReliefBackground(name); };
  // The relief's name is looked up when the picture is drawn, so a relief chosen after the
  // installation is the one shown.
  ViewReliefDoor.drawReliefShaded = [] { DrawShadedReliefPicture(CurrentReliefName); };
  ShowObliqueViewHook = ShowProjectionView;
  GlyphMoveToHook = MoveToWorldPoint;
  GlyphLineToHook = LineToWorldPoint;
  GlyphMarkerHook = DrawPointMarker;
  // Items 2 and 3 choose between the two exports; any other item does nothing and gives no
  // message.
  CharSetSorExportHook = [](TFontEditorState& state, int item) {
    if (item == 2) ExportCharSetSorFiles(state);
    else if (item == 3) ExportCharSetSorProgram(state);
  };
  FontPassPromptHook = [](const std::string& text) {
    // The background goes first because it clears the strip: drawn after the prompt, it would wipe
    // the text.
    DrawPanelBackground();
    ShowPromptLine(1, text, 261, 274);
  };
  FontPassProgressStartHook = StartProgressBar;
  FontPassProgressStepHook = ShowProgressStep;
  FontPassCellTextHook = [](int col, int row, const std::string& text, int16_t colour) {
    // The caller knows a single colour, which is passed for both colour arguments of the cell
    // text.
    WriteCellText(col, row, text, false, colour, colour);
  };
  FontPassPointMarkerHook = [](float x, float y) { DrawPointMarker(1, x, y); };
}

void InstallCommandHooks() {
  // A paint rebuilds the screen under an open hint: the hint is closed and
  // its wait starts again rather than standing over the new picture.
  HintCloseHook = CloseHint;
  CommandCadDoor.showSelectionHandles = [] { ShowSelectionHandles(); };
  CommandCadDoor.hideSelectionHandles = [] { HideSelectionHandles(); };
  CommandCadDoor.selectionHandleClick = [] { return HandleSelectionHandleClick(); };
  // The handles and their extent are read when the transform starts, so it works with the
  // selection as it then stands.
  CommandCadDoor.transformSelection = [] { RunTransformCommand(SelectionHandles, SelectionHandleExtent, true); };
  CommandCadDoor.cursorNearGuideLine = TestCursorNearGuideLine;
  // A command waits for a point while its prompt strip shows.
  MenuClickAreaHook = [](int x, int y) { return PromptStripShown != 0 && IsMenuClickArea(x, y); };
  CommandCadDoor.layoutLimitsDialog = ShowLayoutLimitsDialog;
  ConvertAllTextLinesHook = ConvertAllTextLinesToLayers;
  // Guide steps come back up through this pointer into the dispatcher's RunGuideService, so the
  // guides need not include the subsystems they start.
  GuideServiceHook = RunGuideService;
  CompensationSettingsPageHook = [](uint8_t pageFlag, int mode) { EditCompensationSettings(pageFlag, mode); };
  // The caption of the menu entry; a code only icons or keys give is
  // titled by its journal name, and one without a name by its number.
  CommandTitleHook = [](uint16_t code) {
    // Three sources are tried in turn, each only while the name is still empty: the menu caption,
    // the journal name, then the general text with the number. A code 82 unknown to the first two
    // would end as that text followed by " 82", so the title is never just blank.
    std::string name;
    FindMenuEntryCaption(code, name);
    if (name.empty()) CommandJournalName(code, name);
    if (name.empty()) name = GetMessageText(kMsgCommandNumber, -kMessageTextMax) + " " + std::to_string(code);
    return name;
  };
}

void InstallCadHooks() {
  AskIncludeTextsHook = AskIncludeTexts;
  // A single collected segment has nothing to be joined to: the joining
  // would only report that it found too little.
  JoinPathEndsHook = [](const std::string& file, int flags, int mode, double tolerance) {
    // The file size is compared with the least number of records times the record size; a file of
    // exactly that size is still joined. The product is formed in 64 bits to match a file size of
    // that width.
    if (GetFileByteSizeQuiet(file) < kLeastJoinRecords * int64_t(kVectorRecordSize)) return;
    // The hook passes the mode as a number, while the joining takes a yes or no: 0 is no, anything
    // else yes.
    JoinPathEnds(file, flags, mode != 0, tolerance);
  };
}

void InstallMachineHooks() {
  // NcScreenPreview() is evaluated once, here, and its result is kept, whereas the function hooks
  // are first run when they are called.
  NcPreview = NcScreenPreview();
}

namespace {

// A relief slice thickened once in memory and traced by its edges.
bool TraceReliefSliceRaster(const TReliefHeader& h, const TSliceRaster& raster,
                            std::vector<TVectorRecord>& contours) {
  // Thickening works on a copy in memory and leaves the raster itself alone. An empty result is
  // not treated as an error: the next lines then trace the original bits.
  const std::vector<uint8_t> thick =
      RunRasterPassInMemory(TRasterPass::kThicken, raster.bits, raster.width, raster.height);
  TTracePlanes planes;
  // A reference avoids copying the picture, so the thickened vector must stay alive until the
  // tracing has ended.
  const std::vector<uint8_t>& picture = thick.empty() ? raster.bits : thick;
  // A raster that cannot be set up as planes ends here with false, before anything has been added
  // to the contours.
  if (!SetTracePlanes(planes, picture.data(), picture.size(), raster.width, raster.height)) return false;
  TTraceOptions o;
  o.pass = TTracePass::Edges;
  // Pixel c + 1 of raster row r + 1 is cell c of file row r (file row 0 the top).
  o.place.xScale = h.stepX;
  o.place.yScale = h.stepY;
  // The offset takes back the one pixel by which the raster is shifted. With originX 10 and stepX
  // 0.5, cell 3 is pixel 4: 4 times 0.5 plus 9.5 gives 11.5, the same as 10 plus 3 times 0.5.
  o.place.xOffset = double(h.originX) - h.stepX;
  o.place.yOffset = double(h.originY) - 2.0 * h.stepY;
  const TTraceResult result = TracePlanes(
      planes, o,
      [&](const std::vector<TVectorRecord>& part) {
        // Parts are appended as they arrive and nothing is cleared first, so contours already in
        // the list stay. If the trace ends with another result than Done, the parts delivered
        // until then remain too, and the caller has to go by the return value.
        contours.insert(contours.end(), part.begin(), part.end());
        return true;
      },
      [] { return false; });
  return result == TTraceResult::Done;
}

}  // namespace

// Besides assigning doors, this calls InstallReliefTextureKinds at once. The raster adapters
// further down share one form, an output name with two scales and two offsets, and fill in the
// fixed arguments of the raster functions.
void InstallReliefHooks() {
  InstallReliefTextureKinds();
  SliceRasterTracer = TraceReliefSliceRaster;
  ReduceReliefFileHook = ReduceRelief16File;
  ReliefWidenServices.widen16 = WidenRelief16File;
  ReliefWidenServices.widenFloat = WidenFloatReliefFile;
  // The menu's choice is translated into a surface code here, so the relief side never sees the
  // menu's own numbering.
  ReliefProjectionDoor.chooseSurfaceUnit = [] { return SurfaceChoiceCode(RunSurfaceChooserMenu()); };
  ReliefProjectionDoor.runProjectionWorkplace = [](uint16_t unit) {
    RunProjectionCommandLoop(kProjectionSideMenu, unit);
  };
  ReliefExchangeDoor.importDxfFacesRelief = ImportDxfFacesRelief;
  ReliefProjectionDoor.projectPathsOntoRelief = ProjectPathsOntoRelief;
  ReliefExchangeDoor.importDxfFacesFile = ImportDxfFacesFile;
  ReliefShellDoor.checkProgramFiles = CheckProgramFiles;
  ReliefShellDoor.optionsMenu = RunOptionsMenuAndRebuild;
  ReliefExchangeDoor.convertDinIsoToVectors = [](const std::string& program, const std::string& target) {
    ReadDinIsoProgram(program, target, kDinIsoReliefMode);
  };
  ReliefExchangeDoor.readDxfIntoVectorFiles = [](const std::string& dxf, const std::string& target,
                                                 const std::string& work, const std::string& lineTypes) {
    // ParseDxfFile reports through the two bytes; only the error byte decides. On an error the
    // target is deleted, so a half-written file cannot be taken for a result, while the work file
    // is left alone.
    uint8_t flags = 0, error = 0;
    ParseDxfFile(dxf, target, work, flags, error, lineTypes);
    // A damaged or unreadable drawing gives no support points.
    if (error != kDxfOk) EraseFileQuiet(target);
  };
  SliceRasterPasses.edgeSearch = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterEdgeSearch(1, 0, 0, output, xs, ys, xo, yo);
  };
  SliceRasterPasses.mode12 = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterTraceMode12(1, 0, 0, output, xs, ys, xo, yo);
  };
  // The block trace of a slice: at least 6 points a contour, 40 smoothing
  // passes at 0.75, corners at 0.52 pixels, the outline half a pixel out.
  SliceRasterPasses.blocks = [](const std::string& output, float xs, float ys, float xo, float yo) {
    TSmoothTraceOptions o;
    o.minimumPoints = 6;
    // Half of the x scale is half a pixel in drawing units: a pixel width of 0.2 moves the outline
    // by 0.1.
    o.outlineOffset = xs / 2;
    o.smoothCount = 40;
    o.smoothFactor = 0.75;
    o.cornerFactor = 0.52;
    o.place = {xs, ys, xo, yo};
    // The picture is not an argument of the hook: the scan raster file and its height and width
    // are taken from shared state, so they must describe the slice before this is called. Height
    // comes before width in this call.
    TraceRasterBlocksToVectors(ErrorCode, kScanRasterFile, ScanRasterHeight, ScanRasterWidth, output, o);
  };
  SliceRasterPasses.thicken = ThickenScanRaster;
  SliceRasterPasses.lineTrace = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterLineTrace(1, 0, 0, output, xs, ys, xo, yo, 1);
  };
  SliceRasterPasses.skeletonPass = SkeletonPassScanRaster;
  SliceRasterPasses.swapTraceTypes = [](uint8_t& method, uint8_t& kind) {
    // The first call puts the slice's two settings in force and hands the scanner's back in the
    // same variables; a second call with these variables restores them. With 2 passed in and 5 in
    // force, 2 is in force afterwards and the caller holds 5.
    std::swap(method, ScanVectoriseMethod);
    std::swap(kind, ScanSmoothingKind);
  };
}

// Two codes start an engraving, and any other code returns without doing anything. The tests
// exclude each other, since the code is passed by value and cannot change between them.
void RunPreviewEngraving(uint16_t code) {
  if (code == 2011) RunIslandEngraving();
  if (code == 2014) RunDepthProfileEngraving();
}

void InstallPathHooks() {
  ShowExportMenuHook = ShowExportFormatMenu;
  // The automatic flag is handed on as it comes, so the export itself decides what it means; the
  // lambda only fits the call to the hook's form.
  DispatchExportHook = [](const std::string& fileName, uint8_t automatic) {
    DispatchImportExport(fileName, automatic);
  };
  FrameExportMenuHook = ShowFrameExportMenu;
  ShowMultiAxisExportMenuHook = ShowQuickExportMenu;
  PreviewEngravingHook = RunPreviewEngraving;
  PathLayerStationsHook = ReadPathLayerStations;
}


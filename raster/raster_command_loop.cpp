// The raster command loop. Sections: the info panel; the command table; the loop.
#include "raster/raster_command_loop.h"

#include <string>

#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "paths/path_errors.h"
#include "raster/raster_edits.h"
#include "raster/raster_passes.h"
#include "raster/raster_pictures.h"
#include "raster/raster_work_file.h"
#include "raster/scanner_menu.h"
#include "raster/vectorise_command.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/scan_raster_view.h"
#include "view/view_transform.h"

namespace {

// Maps command codes to raster operations and keeps running them while the raster is on screen.
// DispatchRasterCommand prepares the screen and loads the settings, then alternates between
// waiting for a command word and handing it to RunRasterCommand, which finds the row in
// kRasterCommands and calls its function. Errors travel through the shared ErrorCode, which the
// loop reports and clears after each command. Picture size and resolution are globals that the
// info panel reads, so the panel is drawn again after the commands that may have changed them.
constexpr int16_t kMsgRasterSize = 136;
constexpr int16_t kMsgNoRaster = 279;
constexpr int16_t kMsgNothingToWorkOn = 42;
constexpr int16_t kMsgRasterTooSmall = 4961;
constexpr int16_t kMsgResolution = 292;
constexpr int16_t kMsgLayer = 190;
constexpr uint8_t kRasterCrossCursor = 5;
constexpr uint16_t kRasterFirstPageCode = 9901, kRasterLastPageCode = 9997;

// Menu number the loop was started with, kept so that the page codes can bring the same menu back.
// Until a loop has set it, it is side menu 17.
int16_t rasterLoopMenu = kRasterSideMenu;

// --- the command table --------------------------------------------------------------------------------

struct TRasterCommand {
  uint16_t code;
  void (*run)();
};

// Searched from the top, and the first matching row runs. Codes inside the range but absent here,
// such as 8204, 8209 and 8216, have no effect. A new command that needs a loaded picture must also
// be covered by WorksOnThePicture, or it runs without that check.
const TRasterCommand kRasterCommands[] = {
    {1092, [] { RunSettingsDialog(); }},
    {1105, [] { ShowScanRaster(); }},
    {1106, [] { ZoomRaster(false); }},
    {1107, [] { ZoomRaster(true); }},
    {7926,
     [] {
       SelectCurrentLayer(false);
       RedrawFileInView(GetCurrentLayerFileName(), CurrentViewExtent, 1);
     }},
    {8002, [] { RunVectoriseCommand(10); }},
    {8003, [] { RunVectoriseCommand(11); }},
    {8201, RunRasterImportCommand},
    {8202, RunScannerMenu},
    {8203, ExportScanRasterAsPcx},
    {8205, ThinScanRaster},
    {8206, RunSkeletonPassCommand},
    {8207, OutlineScanRaster},
    {8210, RunRasterPixelEdit},
    {8211, [] { FillScanRectangle(1); }},
    {8212, [] { FillScanRectangle(2); }},
    {8213, CropScanRaster},
    {8214, RunRasterInvertCommand},
    {8215, RunThickenCommand},
    {8217, ShowRasterSmoothMenu},
    {8218, [] { EditRasterPolygon(0); }},
    {8219, [] { EditRasterPolygon(1); }},
    {8220, [] { EditRasterPolygon(2); }},
    {8221, RunSkeletonCommand},
};

// The export and the edits need a loaded picture; without one they say so
// rather than end without a word (import and scanner bring one).
bool WorksOnThePicture(uint16_t code) { return code == 8203 || (code >= 8205 && code <= 8221); }

// Why there is no picture to work on: a picture of a few rows or columns is
// there but too small for the edits, which is not the same as none at all.
int16_t NoPictureMessage() {
  // Asked only after HasScanRaster has said no, so stored bytes together with a positive width and
  // height mean that a picture exists but did not qualify.
  const bool pixels = GetFileByteSizeQuiet(kScanRasterFile) > 3 && ScanRasterWidth > 0 && ScanRasterHeight > 0;
  return pixels ? kMsgRasterTooSmall : kMsgNothingToWorkOn;
}

}  // namespace

// --- the info panel ---------------------------------------------------------------------------------------

void ShowRasterInfoPanel() {
  // Three of the seven pairs are filled; the other four stay empty strings.
  std::string pairs[7][2];
  pairs[0][0] = GetMessageText(kMsgRasterSize, -39);
  pairs[0][1] = HasScanRaster() ? std::to_string(ScanRasterWidth) + "x" + std::to_string(ScanRasterHeight)
                                : GetMessageText(kMsgNoRaster, 5);
  pairs[1][0] = GetMessageText(kMsgResolution, -39);
  pairs[1][1] = std::to_string(ScanRasterResolution);
  pairs[2][0] = GetMessageText(kMsgLayer, -39);
  pairs[2][1] = std::to_string(CurrentLayer);
  ShowInfoPairsBox(pairs);
}

// --- the loop ------------------------------------------------------------------------------------------------

void RunRasterCommand(uint16_t code) {
  for (const TRasterCommand& row : kRasterCommands) {
    if (row.code != code) continue;
    // Tested only after a row has matched, so an unlisted code within the range shows no message.
    if (WorksOnThePicture(code) && !HasScanRaster()) {
      ShowTitledMessage(GetMessageText(NoPictureMessage(), -39));
      return;
    }
    row.run();
    return;
  }
  // The leave command 9998 lies just past this range: it draws no menu and lets the loop end.
  if (code >= kRasterFirstPageCode && code <= kRasterLastPageCode) ShowSideMenu(rasterLoopMenu);
}

void DispatchRasterCommand(int menu) {
  rasterLoopMenu = int16_t(menu);
  CommandSubMode = kRasterSubMode;
  ResetDrawingArea();
  ShowSideMenu(rasterLoopMenu);
  LoadRasterSettings();
  ShowScanRaster();
  ShowRasterInfoPanel();
  LastCursorMode = kRasterCrossCursor;
  CommandWord = 0;
  do {
    EraseMouseCursor();
    CursorMode = kRasterCrossCursor;
    WaitForMenuCommand();
    ResetDrawingArea();
    // Kept apart from CommandWord, which is read again by the loop condition: the panel test below
    // goes by the command that was run, the loop by the word as it stands afterwards.
    const uint16_t code = uint16_t(CommandWord);
    RunRasterCommand(code);
    ReportGlobalError();
    // Without this the error of one command would still be set when the next one is reported.
    ErrorCode = 0;
    WaitForMouseRelease();
    if (code >= 8201 && code <= 8221) ShowRasterInfoPanel();
  } while (CommandWord < kRasterLeaveCommand && !CloseRequested);
  CommandSubMode = 0;
}

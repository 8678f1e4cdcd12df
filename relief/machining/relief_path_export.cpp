// The relief module's path export; see relief_path_export.h.
#include "relief/machining/relief_path_export.h"

#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/projection_params.h"
#include "model/vector_store.h"
#include "paths/direct_milling.h"
#include "paths/path_layer_collection.h"
#include "relief/core/relief_files.h"
#include "view/redraw.h"

namespace {

// Passes the collected path layers on to the export format menu or to direct sending, through
// hooks that may be null. Two checks come first, and a failed one ends with a message and false.
// The path output mode then picks the hook, and the menu bar, file view and side menu are set
// again at the end.
constexpr uint16_t kReliefDirectSendCommand = 3113;

}  // namespace

bool ExportReliefPaths() {
  // A file of no more than its tool header holds no path to export.
  if (!AnyPathLayerFileHoldsPaths(kCollectPathLayers)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  if (!TestReliefOutputMode(1)) {
    ShowMessageNumber(kMsgNoReliefPaths);
    return false;
  }
  // Read before the hooks run, because the last step shows this page again.
  const int16_t page = SideMenuNumber;
  AppendLayerPathFiles(kVectorStoreName, kCollectPathLayers);
  bool handedOn = false;
  const uint8_t mode = GetPathOutputMode();
  if (mode < 2) {
    if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kVectorStoreName);
    handedOn = true;
  } else if (mode == 2) {
    CommandWord = kReliefDirectSendCommand;
    if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 0);
    handedOn = true;
  }
  SetMenuBarMode(4);
  RedrawFileView("", kReliefViewKind);
  ShowSideMenu(page);
  return handedOn;
}

// The machine menu loop.
#include "machine/machine_menu.h"

#include <memory>

#include "commands/input_wait.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/state_icons.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/machine_info_panel.h"
#include "machine/probe_and_mill.h"
#include "machine/relief_probing.h"
#include "machine/tool_option_dialogs.h"
#include "machine/machine_output.h"
#include "machine/machine_settings.h"
#include "machine/machine_settings_dialog.h"
#include "machine/machine_settings_file.h"
#include "machine/mcg_driver.h"
#include "machine/machine_type_menu.h"
#include "machine/run_start_choice.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "model/vector_records.h"

namespace {

// What the loop holds for its lifetime.
struct TMachineMenu {
  // Points at the record owned by RunMachineMenuLoop and is valid no longer than that call.
  TMachineRecord* record = nullptr;
  uint8_t currentType = 1;
  // True when the caller of the loop passed a machine type of 0 or more, which then replaced the
  // stored one.
  bool typeFixed = false;
  TMachineJob job;
};
// Set only while the loop runs; it points at a local of RunMachineMenuLoop, so it must be cleared
// before that function returns.
TMachineMenu* Menu = nullptr;

constexpr uint8_t kJobViewKind = 1;

}  // namespace

// Any state other than kJobReady ends in a message: kJobNotPrepared has its own, while empty
// extents and a missing header share kMsgNothingToDo.
void ShowJobToolList(TMachineJob& job) {
  if (job.JobState != kJobReady) {
    ShowMessageNumber(job.JobState == kJobNotPrepared ? kMsgJobNotPrepared : kMsgNothingToDo);
    return;
  }
  int16_t index = 0;
  EditJobTools(job, GetMessageText(kMsgJobToolsTitle, -39), index);
}

// Works on the loop's one record and job through Menu, so a call outside the loop does nothing. An
// unknown code, and the leave code itself, falls through to default without effect.
void RunMachineMenuCommand(uint16_t code) {
  if (Menu == nullptr) return;
  TMachineRecord& record = *Menu->record;
  TMachineJob& job = Menu->job;
  switch (code) {
    case 1101:
    case 1105: RedrawFileInView(job.JobFileName, CurrentViewExtent, kJobViewKind); break;
    case 1106: ZoomOutAroundCentre(job.JobFileName, kJobViewKind); break;
    case 1107: ZoomToWindow(job.JobFileName, kJobViewKind); break;
    case 3208: RunMachineTypeMenu(record, Menu->currentType, Menu->typeFixed); break;
    case 3209: RunMachineSettingsDialog(record, Menu->currentType); break;
    case 3210: RunToolSettingsDialog(record, job); break;
    case 3211: RunProbingSettingsDialog(record, job); break;
    case 3214: RunToolProbingCommand(record, job); break;
    case 3218: ShowJobToolList(job); break;
    case 3223: RunMachineOutput(record, job, kOutputToolChange); break;
    case 3224: RunMachineOutput(record, job, kOutputWholeJob); break;
    case 3225: RunMachineOutput(record, job, kOutputFromStart); break;
    case 3226: RunMachineOutput(record, job, kOutputPreview); break;
    case 3227: RunMachineOutput(record, job, kOutputPreviewFromStart); break;
    case 3228: RunProbeAndMillMenu(record, job); break;
    case 3229: RunReliefProbing(record.machineType); break;
    default: break;
  }
}

// The order matters: the record must be read before the clearance override can be taken from it,
// and the job must be prepared before its state decides whether the loop is entered.
void RunMachineMenuLoop(const std::string& jobFile, int machineType) {
  TMachineMenu menu;
  const std::unique_ptr<TMachineRecord> record = std::make_unique<TMachineRecord>();
  menu.record = record.get();
  ShowSideMenu(kMachineSideMenu);
  ReadMachineRecord(*record);
  // Block 22 as the parameter file brought it: checked once, and the
  // mended record kept so that the next start finds it whole.
  if (CheckLoadedMachineRecord(*record, kParamFileName)) StoreMachineRecord(*record);
  // The override comes after the mended record was stored, so that store still holds the type read
  // from the parameters. From here on the record itself carries the new type.
  if (machineType >= 0) {
    record->machineType = uint8_t(machineType);
    menu.typeFixed = true;
  }
  menu.currentType = record->machineType;
  SetMenuItemValueText(0, GetMachineTypeName(menu.currentType));
  menu.job.JobFileName = jobFile.substr(0, 255);
  PrepareMachineJob(menu.job, false, GetClearanceOverride(*record));
  if (menu.currentType == 1 || menu.currentType == 3) ApplyNoMachineRule(*record);
  Menu = &menu;
  // The failure states are negative, so such a job skips the loop and goes straight to the
  // clean-up below.
  if (menu.job.JobState >= 0) {
    ShowMachineInfoPanel(*record, menu.job);
    UpdateMachineMenuItems(menu.currentType);
    // A leave code still standing here from earlier would end the loop before its first command.
    CommandWord = 0;
    while (CommandWord < kLeaveMachineMenu && !CloseRequested) {
      WaitForMenuCommand();
      DrawPanelBackground();
      EraseMouseCursor();
      // The mode is kept for each command and put back after the driver release, whatever the
      // command did to it.
      const uint8_t keptCursorMode = CursorMode;
      CursorMode = 4;
      RunMachineMenuCommand(CommandWord);
      ReleaseMachineDriver(*record);
      CursorMode = keptCursorMode;
      ReportMachineError();
      WaitForMouseRelease();
    }
  }
  // Cleared before the local menu goes out of scope, so no later command can reach a dead job.
  Menu = nullptr;
  FreeMachineJob(menu.job);
  ClearSideMenuArea();
}

void FreeLangDriverAtExit() { McgFreeDriverState(); }

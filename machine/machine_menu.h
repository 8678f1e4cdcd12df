// The machine menu: the loop that the export dispatcher enters for direct
// output to a connected machine (export code 3200) with the job's vector
// file. It loads the machine settings once, prepares the job and dispatches
// the commands of side menu 27 until a leave code (9900 or more) arrives.
// Every dialog, driver operation and run works on the loop's one machine
// record, so a change takes effect at once.
//
//   code        command
//   1101, 1105  redraw the job in the current view
//   1106, 1107  zoom out around the centre / to a dragged window
//   3208, 3209  machine type menu / machine settings dialog
//   3210, 3211  tool dialog / probing and options dialog
//   3214        tool probing
//   3218        the job's tool list (ShowJobToolList)
//   3223..3227  output run, modes 5, 1, 2, 3, 4 (RunMachineOutput)
//   3228        LANG MCG probe and mill
//   3229        relief probing
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_job.h"

constexpr uint16_t kLeaveMachineMenu = 9900;  // this code or above leaves
constexpr int16_t kMsgJobToolsTitle = 1509;

// machineType 0 or more overrides the stored type; the dispatcher passes -1.
void RunMachineMenuLoop(const std::string& jobFile, int machineType);
// One command of the loop (without the steps after it).
void RunMachineMenuCommand(uint16_t code);
// The job's elements in the tool list dialog; a changed tool value plays the
// Ding and opens help topic 7801. A job that is not ready: message 840 or 42.
void ShowJobToolList(TMachineJob& job);
// At program exit: frees what the LANG MCG driver still holds.
void FreeLangDriverAtExit();

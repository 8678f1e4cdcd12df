// The one entry through which the machine menu starts machine output: the
// whole job, the job from a chosen start, their previews on the screen and
// the tool change. A real run is first checked against the machine's tool
// set-up; afterwards the machine record, which the run changes (position,
// tool, tool lengths), is stored as parameter block 22.
//
//   mode  command  action
//     1    3224    whole job, real output
//     2    3225    real output from a chosen start
//     3    3226    preview of the whole job (trace only); the job is kept
//     4    3227    preview from a chosen start
//     5    3223    tool change by machine type
#pragma once

#include <cstdint>

#include "machine/machine_job.h"
#include "machine/machine_settings.h"

// Modes of RunMachineOutput.
constexpr uint8_t kOutputWholeJob = 1;
constexpr uint8_t kOutputFromStart = 2;
constexpr uint8_t kOutputPreview = 3;
constexpr uint8_t kOutputPreviewFromStart = 4;
constexpr uint8_t kOutputToolChange = 5;

// Messages of the checks.
constexpr int16_t kMsgOutputWarning = 4920;       // first line of every refusal box
constexpr int16_t kMsgSecondSpindle = 2325;       // also on the prompt line during a run
constexpr int16_t kMsgToolChanges = 1683;         // after the number of changes
constexpr int16_t kMsgNoToolChanger = 2716;
constexpr int16_t kMsgContinue = 15;
constexpr int16_t kMsgToolTooLong1 = 1240;        // 1240, 1241, 1593 to 1596
constexpr int16_t kMsgNoElements = 1243;
constexpr int kHelpToolTooLong = 7803;
constexpr uint16_t kStatusJobBeyondZ = 0x0604;    // kind 4, detail 6: ZMax beyond the work area

// Does nothing for any other mode.
void RunMachineOutput(TMachineRecord& record, TMachineJob& job, uint8_t mode);

// SurfaceOffset when SurfaceOffsetOn is 'J', else 0.
float GetClearanceOverride(const TMachineRecord& record);
// The tool changes of the run to come: from StartElement on, up to the first
// element that starts beyond EndRecord, every element whose tool number
// differs from the one before (the first unless its tool number is 0).
int16_t CountToolChanges(const TMachineJob& job);

// The checks before a real run; each tells the operator why it refuses.
bool CheckRunTools(const TMachineJob& job, const TMachineRecord& record);
bool CheckSecondSpindleJob(const TMachineJob& job, const TMachineRecord& record, int16_t toolChanges);
bool CheckSecondSpindleChanger(const TMachineJob& job, const TMachineRecord& record);
bool ConfirmToolChangesWithoutChanger(const TMachineRecord& record, int16_t toolChanges);

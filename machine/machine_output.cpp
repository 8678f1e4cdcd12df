// The machine output entry and its checks.
#include "machine/machine_output.h"

#include <algorithm>
#include <string>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/machine_run.h"
#include "machine/run_start_choice.h"
#include "machine/run_tool_change.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"

namespace {

// Shown by RunMachineOutput when the tool change command meets a type without one.
constexpr int16_t kMsgNoToolChangeForType = 4761;  // with 1605

// The refusal box of the second spindle.
void ShowSecondSpindleRefusal() { ShowTitledMessage(GetMessageLine(kMsgOutputWarning) + "\r\n" + GetMessageLine(kMsgSecondSpindle)); }

// The machine types whose tool set-up is checked before a run.
bool ChecksRunTools(uint8_t type) {
  // Types 1, 3, 9 and 10 are not in the list, so CheckRunTools lets them pass without looking at
  // tools, elements or depth.
  switch (type) {
    case 0: case 2: case 4: case 5: case 6: case 7: case 8: return true;
    default: return false;
  }
}

// The deepest cut of the job: with the surface offset the largest element
// depth, else the job's Z extent.
float LargestJobDepth(const TMachineJob& job, const TMachineRecord& record) {
  if (record.surfaceOffsetOn != 'J') return job.ExtentMax.z;
  float deepest = 0.0f;
  // The smaller of count and list size bounds the loop, so a count that outruns the list cannot
  // read past its end.
  const int n = std::min<int>(job.ElementCount, int(job.ElementInfos.size()));
  for (int i = 0; i < n; ++i) deepest = std::max(deepest, float(job.ElementInfos[size_t(i)].MaxDepth));
  return deepest;
}

// Preview: the trace switched on for the run alone.
void RunPreview(TMachineRecord& record, TMachineJob& job) {
  // The operator's own trace setting is put back after the run, so a later store of the record
  // does not save the preview's value.
  const char keptTrace = record.showTrace;
  record.showTrace = 'J';
  RunMachineJob(job, false, record);
  record.showTrace = keptTrace;
}

void StoreAndRelease(TMachineRecord& record) {
  StoreMachineRecord(record);
  ReleaseMachineDriver(record);
}

}  // namespace

// 0 stands for no override, since PrepareMachineJob replaces the clearances only for a value above
// 0.
float GetClearanceOverride(const TMachineRecord& record) {
  return record.surfaceOffsetOn == 'J' ? record.surfaceOffset : 0.0f;
}

// Counts from StartElement, so the start must be settled before the call. The comparison begins
// with tool 0, which makes the first tool count as a change too: tools 3, 3, 5, 3 give 3 changes,
// and from element 3 on they give 2.
int16_t CountToolChanges(const TMachineJob& job) {
  const int n = std::min({int(job.ElementCount), int(job.Elements.size()), int(job.ElementInfos.size())});
  int16_t changes = 0;
  int16_t previous = 0;
  for (int i = std::max(1, int(job.StartElement)) - 1; i < n; ++i) {
    // Elements that begin beyond the end of the run add no change.
    if (job.ElementInfos[size_t(i)].FirstRecord > job.EndRecord) break;
    const int16_t tool = job.Elements[size_t(i)].ToolNumber;
    if (tool != previous) ++changes;
    previous = tool;
  }
  return changes;
}

// Refuses only when the shift is set and both counts exceed two. Three elements with tools 1, 2, 1
// make 3 changes and are refused; tools 1, 1, 2 make 2 changes and pass.
bool CheckSecondSpindleJob(const TMachineJob& job, const TMachineRecord& record, int16_t toolChanges) {
  if (record.toolChangeShiftX == 0.0f || job.ElementCount <= 2 || toolChanges <= 2) return true;
  ShowSecondSpindleRefusal();
  return false;
}

// Stricter than CheckSecondSpindleJob: with the shift set, a second element is enough for a
// refusal, even if it uses the same tool.
bool CheckSecondSpindleChanger(const TMachineJob& job, const TMachineRecord& record) {
  if (record.toolChangeShiftX == 0.0f || job.ElementCount <= 1) return true;
  ShowSecondSpindleRefusal();
  return false;
}

// Asks only for type 4 without tool places. A single change passes unasked, because
// CountToolChanges already counts the first tool as one.
bool ConfirmToolChangesWithoutChanger(const TMachineRecord& record, int16_t toolChanges) {
  if (toolChanges < 2 || record.machineType != 4 || record.toolPlaceCount != 0) return true;
  return AskYesNo(std::to_string(toolChanges) + " " + GetMessageLine(kMsgToolChanges) + "\r\n" + GetMessageLine(kMsgNoToolChanger) +
                  "\r\n" + GetMessageLine(kMsgContinue)) == 1;
}

// The checks run in order and the first failure tells the operator and ends them: current tool
// against the probe height, elements present, tool lengths against the clamp, then depth against
// the work area.
bool CheckRunTools(const TMachineJob& job, const TMachineRecord& record) {
  if (!ChecksRunTools(record.machineType)) return true;
  // A tool that reaches down to the tool probe cannot be measured on it.
  if (record.toolLengthMethod != 3 &&
      !(record.toolProbeHeight > record.toolPlaces[UsedCurrentTool(record) - 1].length)) {
    BeepSignal();
    std::string text = GetMessageLine(kMsgOutputWarning);
    for (int16_t n : {kMsgToolTooLong1, int16_t(1241), int16_t(1593), int16_t(1594), int16_t(1595), int16_t(1596)})
      text += "\r\n" + GetMessageLine(n);
    ShowTitledMessage(text);
    return false;
  }
  if (job.ElementCount <= 0) {
    ShowTitledMessage(GetMessageLine(kMsgNoElements));
    return false;
  }
  // Clamp positions and tool places are numbered from 1, hence the - 1 on each index.
  const TClampPosition& clamp = record.clampPositions[UsedClampPosition(record) - 1];
  if (record.toolPlaceCount > 0) {
    // A tool longer than the clamping height would run into the work.
    const int n = std::min<int>(job.ElementCount, int(job.Elements.size()));
    for (int i = 0; i < n; ++i) {
      const int16_t tool = job.Elements[size_t(i)].ToolNumber;
      // Numbers outside the table have no place to look up and are passed over, not refused.
      if (tool < 1 || tool > kToolPlaceCount) continue;
      if (record.toolPlaces[tool - 1].length >= clamp.z) {
        BeepSignal();
        OpenHelpTopic(kHelpToolTooLong);
        return false;
      }
    }
  }
  // Clamp height and deepest cut together must fit into the Z range: 60 + 25 against 80 is
  // refused, while a sum of exactly 80 passes.
  if (clamp.z + LargestJobDepth(job, record) > record.workAreaZ) {
    MachineStatus = kStatusJobBeyondZ;
    ReportMachineError();
    return false;
  }
  return true;
}

void RunMachineOutput(TMachineRecord& record, TMachineJob& job, uint8_t mode) {
  if (mode < kOutputWholeJob || mode > kOutputToolChange) return;
  // With copies on, the job is built anew before any mode, now with the header points widening its
  // extents.
  if (record.copiesOn == 'J') PrepareMachineJob(job, true, GetClearanceOverride(record));
  switch (mode) {
    case kOutputWholeJob: {
      // Must come before CountToolChanges, which would otherwise count from an earlier chosen
      // start.
      ResetRunStartPosition(job);
      const int16_t changes = CountToolChanges(job);
      if (!CheckSecondSpindleJob(job, record, changes) || !CheckRunTools(job, record)) return;
      if (record.toolChangerCheck == 'J' && !CheckSecondSpindleChanger(job, record)) return;
      if (!ConfirmToolChangesWithoutChanger(record, changes)) return;
      ClearGraphicWindow();
      if (record.toolChangeShiftX != 0.0f) ShowPromptLine(1, GetMessageLine(kMsgSecondSpindle), 260, 274);
      // The whole job, but never beyond the elements the preparation recorded.
      job.EndRecord = job.RecordedEnd;
      RunMachineJob(job, true, record);
      DrawPanelBackground();
      StoreAndRelease(record);
      return;
    }
    case kOutputFromStart: {
      // Without a chosen start the command ends here, with nothing run or stored.
      if (!ChooseRunStart(record, job)) return;
      const int16_t changes = CountToolChanges(job);
      // Here the one-element limit of the second spindle holds regardless of toolChangerCheck,
      // unlike in the whole job.
      if (!CheckSecondSpindleChanger(job, record) || !CheckRunTools(job, record) ||
          !ConfirmToolChangesWithoutChanger(record, changes))
        return;
      ClearGraphicWindow();
      RunMachineJob(job, true, record);
      StoreAndRelease(record);
      return;
    }
    case kOutputPreview: {
      // The reset below overwrites the start and end of the job, so the whole job is copied and
      // put back after the preview.
      const TMachineJob kept = job;
      ResetRunStartPosition(job);
      job.EndRecord = job.RecordedEnd;
      RunPreview(record, job);
      job = kept;
      return;
    }
    case kOutputPreviewFromStart:
      // No copy is kept here, so the chosen start remains in the job afterwards. Like the other
      // preview, it skips the tool checks.
      if (ChooseRunStart(record, job)) RunPreview(record, job);
      return;
    default:
      // Only kOutputToolChange can arrive here, as the range test at the top turned other values
      // away.
      switch (record.machineType) {
        case 0: case 2: case 5: case 6: case 7: RunToolChangeCommand(job, record, true, true); break;
        case 4: RunSimpleToolChangeCommand(job, record, true); break;
        case 8: case 9: case 10: SetSpindleToolNumber(record); break;
        default:  // no tool to change: nothing stored
          ShowTitledMessage(GetMessageLine(kMsgNoToolChangeForType) + "\r\n" + GetMessageLine(1605));
          return;
      }
      // Reached only by the types that ran a tool command. The driver is not released here; the
      // menu loop does that after each command.
      StoreMachineRecord(record);
      return;
  }
}

// The machine output run: set-up, the machine and progress window, the job
// once, as repeats or as a grid of copies (each marked on request), and the
// report at the end.
#include <algorithm>
#include <cmath>
#include <string>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "machine/job_placement_view.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/machine_run.h"
#include "machine/nc_output_guard.h"
#include "machine/run_tool_change.h"
#include "machine/serial_port.h"
#include "paths/tool_table.h"

uint16_t LastMachineRunStatus = 0;

namespace {

constexpr uint8_t kTypeWithoutZ = 10;  // the 2D plotter: tool up and down, no Z axis

bool IsFeed(float feed) { return feed > 0.0f && std::isfinite(feed); }

// True when an element of the job has a feed it uses of 0, below 0 or no
// number: the machine would be sent a cut without a feed. The XY feed is
// used always, the Z feed where the element goes below the surface (a
// plunge depth, also of contours of arcs alone, or a 3D point) on a machine
// with a Z axis.
bool JobHasElementWithoutFeed(const TMachineJob& job, const TMachineRecord& m) {
  const size_t count = std::min(size_t(std::max<int16_t>(job.ElementCount, 0)), job.Elements.size());
  for (size_t i = 0; i < count; ++i) {
    const float xy = job.Elements[i].FeedXY, z = job.Elements[i].FeedZ;  // copies: the records are packed
    const float plunge = job.Elements[i].PlungeDepth;
    // An element without its depth counts as going down.
    const bool goesDown = i >= job.ElementInfos.size() || GoesBelowSurface(plunge, job.ElementInfos[i].MaxDepth);
    if (!IsFeed(xy) || (goesDown && m.machineType != kTypeWithoutZ && !IsFeed(z))) return true;
  }
  return false;
}

// True when the copies are marked with a tool whose XY feed, or whose Z feed
// where its mark goes below the surface on a machine with Z, is 0, below 0
// or no number: the marks are cut like an element.
bool MarkToolWithoutFeed(const TMachineRecord& m) {
  if (m.copiesMarkMode == 0 || m.copiesOn != 'J') return false;
  TToolRecord tool{};
  ReadToolRecord(tool, UsedCopiesMarkTool(m));
  const float xy = tool.feedXY, z = tool.feedZ, depth = tool.plungeDepth;  // copies: the record is packed
  return !IsFeed(xy) || (GoesBelowSurface(depth, 0.0f) && m.machineType != kTypeWithoutZ && !IsFeed(z));
}

constexpr int16_t kNextRepeatQuestion = 1104;
constexpr int16_t kContinueLine = 15;

int16_t ClampedInt16(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

// Types that park before a later repeat is asked for.
bool ParksAtOpening(uint8_t type) {
  return type == 0 || type == 2 || type == 4 || type == 5 || type == 8 || type == 9 || type == 10;
}

void OrderedAxis(const TMachineJob& job, char letter, float& lo, float& hi) {
  const float a = GetAxisValue(job.ExtentMin, letter), b = GetAxisValue(job.ExtentMax, letter);
  lo = std::min(a, b);
  hi = std::max(a, b);
}

// The controller is told to stop the job in hand, also while a failure
// stands (it is reported afterwards).
void AbortAside(TMachineRecord& m) {
  const uint16_t failure = MachineStatus;
  MachineStatus = 0;
  AbortMachine(m);
  MachineStatus = failure;
}

void SetTraceExtents(TRunState& run) {
  const TMachineRecord& m = *run.machine;
  const TMachineJob& job = *run.job;
  if (m.traceMachineCoords == 'J') {
    run.traceExtents.minCorner = {1, 0.0f, 0.0f, 0.0f};
    run.traceExtents.maxCorner = {5, m.workAreaX, m.workAreaY, m.workAreaZ};
    return;
  }
  run.traceExtents.minCorner = job.ExtentMin;
  run.traceExtents.maxCorner = job.ExtentMax;
  if (m.surfaceOffsetOn == 'J') {
    run.traceExtents.minCorner.z -= m.surfaceOffset;
    run.traceExtents.maxCorner.z -= m.surfaceOffset;
  }
}

void TraceFromSmallestPoint(TRunState& run) {
  if (run.machine->showTrace != 'J') return;
  const TVectorRecord& p = run.traceExtents.minCorner;
  TraceJumpTo(run.trace, p.x, p.y, p.z);
}

void RunRepeats(TRunState& run) {
  TMachineRecord& m = *run.machine;
  TMachineJob& job = *run.job;
  run.progress.CopyTotal = ClampedInt16(int32_t(m.repeatCount) + 1);
  for (int32_t i = job.CopyIndex; i <= m.repeatCount && MachineStatus == 0; ++i) {
    const bool later = i > job.CopyIndex;
    if (later) {
      run.recordIndex = JobCopyStartRecord(job);
      if (m.parkWhenOpening == 'J' && ParksAtOpening(m.machineType)) {
        uint8_t answer = 0;
        AskYesNoTwoLines(GetMessageText(kNextRepeatQuestion, -39), GetMessageText(kContinueLine, -39), answer);
        if (answer != 1) {
          MachineStatus = 5;
          AbortAside(m);
          break;
        }
      }
      PauseBetweenCopies(m);
    }
    run.progress.CopyCounter = ClampedInt16(i + 1);
    StartRunTrace(run);
    if (later && m.traceMachineCoords == 'J') {
      if (m.showTrace == 'J') TraceJumpTo(run.trace, run.machineX, run.machineY, run.machineZ);
    } else {
      TraceFromSmallestPoint(run);
    }
    RunJobCopy(run, m.parkAfterRun == 'J', true, 0.0f, 0.0f);
  }
}

void RunGrid(TRunState& run) {
  TMachineRecord& m = *run.machine;
  TMachineJob& job = *run.job;
  const int32_t columns = m.copiesCountX, rows = m.copiesCountY;
  if (m.traceMachineCoords != 'J') {
    run.traceExtents.maxCorner.x += float(columns - 1) * m.copiesStepX;
    run.traceExtents.maxCorner.y += float(rows - 1) * m.copiesStepY;
  }
  StartRunTrace(run);
  TraceFromSmallestPoint(run);
  run.progress.CopyTotal = ClampedInt16(columns * rows);
  const int32_t startRow = job.StartRow;
  for (int32_t row = startRow; row <= rows && MachineStatus == 0; ++row) {
    for (int32_t column = job.StartColumn; column <= columns; ++column) {
      job.StartColumn = 1;
      const bool last = column == columns && row == rows;
      run.progress.CopyCounter = ClampedInt16((row - 1) * columns + column);
      const float offsetX = float(column - 1) * m.copiesStepX;
      const float offsetY = float(row - 1) * m.copiesStepY;
      const bool query = column == 1 && row == startRow && !last;
      RunJobCopy(run, last && m.parkAfterRun == 'J', query, offsetX, offsetY);
      if (MachineStatus != 0) break;
      run.recordIndex = JobCopyStartRecord(job);
    }
  }
  job.StartColumn = 1;
}

}  // namespace

void MarkRectangle(TRunCopy& copy, float minX, float minY, float maxX, float maxY) {
  TRunState& run = *copy.run;
  MoveRunTo(copy, true, false, minX, minY, run.travelZ);
  MoveRunTo(copy, true, false, minX, minY, run.surfaceZ);
  UsePlungeFeed(run);
  MoveRunTo(copy, false, false, minX, minY, run.cutZ);
  UseCuttingFeed(run);
  MoveRunTo(copy, false, false, maxX, minY, run.cutZ);
  MoveRunTo(copy, false, false, maxX, maxY, run.cutZ);
  MoveRunTo(copy, false, false, minX, maxY, run.cutZ);
  MoveRunTo(copy, false, false, minX, minY, run.cutZ);
  UseRapidFeeds(run);
  MoveRunTo(copy, true, false, minX, minY, run.travelZ);
  copy.contourState = kLifted;
}

void MarkCornerAngle(TRunCopy& copy, float x1, float y1, float cornerX, float cornerY, float x2, float y2) {
  TRunState& run = *copy.run;
  MoveRunTo(copy, true, false, x1, y1, run.travelZ);
  MoveRunTo(copy, true, false, x1, y1, run.surfaceZ);
  UsePlungeFeed(run);
  MoveRunTo(copy, false, false, x1, y1, run.cutZ);
  UseCuttingFeed(run);
  MoveRunTo(copy, false, false, cornerX, cornerY, run.cutZ);
  MoveRunTo(copy, false, false, x2, y2, run.cutZ);
  UseRapidFeeds(run);
  MoveRunTo(copy, true, false, x2, y2, run.travelZ);
  copy.contourState = kLifted;
}

void MarkCornerPoint(TRunCopy& copy, float x, float y) {
  TRunState& run = *copy.run;
  MoveRunTo(copy, true, false, x, y, run.travelZ);
  MoveRunTo(copy, true, false, x, y, run.surfaceZ);
  UsePlungeFeed(run);
  MoveRunTo(copy, false, false, x, y, run.cutZ);
  UseRapidFeeds(run);
  MoveRunTo(copy, true, false, x, y, run.travelZ);
  copy.contourState = kLifted;
}

void MarkJobExtents(TRunCopy& copy) {
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  if (m.copiesMarkMode == 0 || m.copiesOn != 'J') return;
  UseRapidFeeds(run);
  MoveRunTo(copy, true, false, run.lastX, run.lastY, run.travelZ);
  copy.contourState = kLifted;
  // The marking tool of the tool table takes the place of the element's.
  TToolRecord tool{};
  ReadToolRecord(tool, UsedCopiesMarkTool(m));
  run.traceColour = tool.colorNumber;
  run.trace.cuttingColour = tool.colorNumber;
  run.toolName = ToolNameText(tool).substr(0, 21);
  run.spindleSpeed = tool.spindleSpeed;
  run.plungeDepth = tool.plungeDepth;
  run.clearance = tool.clearanceHeight;
  run.toolNumber = tool.changeStation;
  run.progress.ToolLife = tool.toolLifePath > 1.0f ? tool.toolLifePath : kUnlimitedToolLife;
  run.progress.ElementLength = tool.extra[0];
  SetRunFeeds(run, tool.feedXY, tool.feedZ);
  SetRunLevels(run, 1.0f);
  PrepareToolForElement(copy);
  if (MachineStatus != 0) return;
  const float x0 = run.axisMinX, x1 = run.axisMaxX, y0 = run.axisMinY, y1 = run.axisMaxY;
  constexpr float kLeg = 5.0f;
  switch (m.copiesMarkMode) {
    case 1:
      MarkRectangle(copy, x0, y0, x1, y1);
      break;
    case 2:
      MarkCornerAngle(copy, x0 + kLeg, y0, x0, y0, x0, y0 + kLeg);
      if (MachineStatus == 0) MarkCornerAngle(copy, x1 - kLeg, y0, x1, y0, x1, y0 + kLeg);
      if (MachineStatus == 0) MarkCornerAngle(copy, x1 - kLeg, y1, x1, y1, x1, y1 - kLeg);
      if (MachineStatus == 0) MarkCornerAngle(copy, x0 + kLeg, y1, x0, y1, x0, y1 - kLeg);
      break;
    case 3:
      MarkCornerPoint(copy, x0, y0);
      if (MachineStatus == 0) MarkCornerPoint(copy, x1, y0);
      if (MachineStatus == 0) MarkCornerPoint(copy, x1, y1);
      if (MachineStatus == 0) MarkCornerPoint(copy, x0, y1);
      break;
    default:
      MachineStatus = 20;
      break;
  }
}

void RunMachineJob(TMachineJob& job, bool realOutput, TMachineRecord& machine) {
  TRunState run;
  run.job = &job;
  run.machine = &machine;
  run.realOutput = realOutput;
  TMachineRecord& m = machine;
  if (job.JobState != kJobReady) {
    MachineStatus = 2;
  } else if (realOutput && (JobHasElementWithoutFeed(job, m) || MarkToolWithoutFeed(m))) {
    // Refused before anything is sent, in words: kind 11, told.
    ShowErrorText(GetMessageLine(kMsgNcFeedZero));
    MachineStatus = 11;
  } else {
    OrderedAxis(job, m.axisLetterX, run.axisMinX, run.axisMaxX);
    OrderedAxis(job, m.axisLetterY, run.axisMinY, run.axisMaxY);
    OrderedAxis(job, m.axisLetterZ, run.axisMinZ, run.axisMaxZ);
    run.machineX = m.lastPositionX;
    run.machineY = m.lastPositionY;
    run.machineZ = 0.0f;
    run.lastX = m.lastPositionX;
    run.lastY = m.lastPositionY;
    run.lastZ = run.axisMinZ;
    run.recordIndex = job.StartRecord;
    run.elementIndex = job.StartElement;
    run.passIndex = job.StartPass;
    run.resumePass = job.StartPass;
    run.contourCounter = job.StartContour;
    job.CopyIndex = 0;
    run.progress = TProgressWindow{};
    OpenProgressWindow(run.progress);
    run.forceDisplay = true;
    run.spindleToolCopy = m.spindleTool;
    run.toolChangeDue = false;
    run.toolLengthOffset = m.toolPlaces[UsedSpindleTool(m) - 1].length;
    if (realOutput) OpenMachine(m, &job);
    if (MachineStatus == 0) {
      SetTraceExtents(run);
      if (m.repeatCount > 0) m.copiesOn = 'N';
      if (m.repeatCount > 0 && realOutput) {
        RunRepeats(run);
      } else if (m.copiesOn == 'J') {
        RunGrid(run);
      } else {
        StartRunTrace(run);
        TraceFromSmallestPoint(run);
        run.progress.CopyCounter = 1;
        run.progress.CopyTotal = 1;
        RunJobCopy(run, m.parkAfterRun == 'J', true, 0.0f, 0.0f);
      }
      if (m.showTrace == 'J') ClosePathTrace(run.trace);
    }
    m.lastPositionX = run.machineX;
    m.lastPositionY = run.machineY;
    if (realOutput) FinishMachineRun(m);
    CloseProgressWindow(run.progress);
  }
  if ((MachineStatus & 0xFF) == 4) ShowJobPlacement(job, m);
  LastMachineRunStatus = MachineStatus;
  ReportMachineError();
  if (m.keepPortOpen == 'N') CloseSerialPort();
}

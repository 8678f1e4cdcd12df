// Placement of job points on the machine, the three Z levels, the feed
// modes, parking and the screen trace of a machine run.
#include <algorithm>
#include <cmath>

#include "machine/machine_driver.h"
#include "machine/machine_run.h"
#include "machine/serial_port.h"

namespace {

// Types whose Z is the tool tip: the tool length comes off machine Z, and
// parking is sent.
bool HasToolLengthAxis(uint8_t type) {
  return type == 0 || type == 2 || type == 4 || type == 5 || type == 8 || type == 9 || type == 10;
}

// Types that refuse a move below machine Z 0 when they have tool places.
bool GuardsToolChanger(uint8_t type) { return type == 0 || type == 2 || type == 4 || type == 5; }

// The value a machine axis takes by its letter; any other letter keeps the
// axis' own value.
float AxisOf(char letter, float own, float x, float y, float z) {
  switch (letter) {
    case 'X': return x;
    case 'Y': return y;
    case 'Z': return z;
    case 'x': return -x;
    case 'y': return -y;
    case 'z': return -z;
    default: return own;
  }
}

void TracePoint(TRunState& run, bool rapid, float x, float y, float z) {
  if (rapid) {
    TraceMoveTo(run.trace, x, y, z);
  } else {
    TraceLineTo(run.trace, x, y, z);
  }
}

}  // namespace

float GetAxisValue(const TVectorRecord& point, char letter) {
  switch (letter) {
    case 'X': return point.x;
    case 'Y': return point.y;
    case 'Z': return point.z;
    case 'x': return -point.x;
    case 'y': return -point.y;
    case 'z': return -point.z;
    default: return 0.0f;
  }
}

void MoveRunTo(TRunCopy& copy, bool rapid, bool zeroZ, float x, float y, float z) {
  if (MachineStatus != 0) return;
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  if (!rapid) {
    const double dx = double(x) - run.lastX, dy = double(y) - run.lastY, dz = double(z) - run.lastZ;
    run.progress.LengthDone += float(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (run.progress.ToolLife < kUnlimitedToolLife && run.progress.LengthDone >= run.progress.ToolLife &&
        m.replacementToolStep > 0) {
      run.toolChangeDue = true;
    }
  }
  run.lastX = x;
  run.lastY = y;
  run.lastZ = z;
  const bool grid = m.copiesOn == 'J';
  const float px = x + (grid ? copy.copyOffsetX : run.centreOffsetX);
  const float py = y + (grid ? copy.copyOffsetY : run.centreOffsetY);
  if (m.showTrace == 'J' && m.traceMachineCoords != 'J') {
    if (grid) {
      TracePoint(run, rapid, px, py, z);
    } else {
      TracePoint(run, rapid, x, y, z);
    }
  }
  const float u = AxisOf(m.axisLetterX, px, px, py, z);
  const float v = AxisOf(m.axisLetterY, py, px, py, z);
  const float w = AxisOf(m.axisLetterZ, z, px, py, z);
  const TClampPosition& p = m.clampPositions[UsedClampPosition(m) - 1];
  run.machineX = u + run.zeroX;
  run.machineY = v + p.y;
  run.machineZ = w + p.z;
  if (HasToolLengthAxis(m.machineType)) run.machineZ -= run.toolLengthOffset;
  if (zeroZ) run.machineZ = 0.0f;
  if (m.showTrace == 'J' && m.traceMachineCoords == 'J') TracePoint(run, rapid, run.machineX, run.machineY, run.machineZ);
  if (!run.realOutput) return;
  if (GuardsToolChanger(m.machineType) && m.toolPlaceCount > 0 && run.machineZ < 0.0f) {
    MachineStatus = 10;
    return;
  }
  MoveTo(m, rapid, run.machineX, run.machineY, run.machineZ);
}

void MoveMachineDirect(TRunState& run, bool send, float x, float y, float z) {
  run.machineX = x;
  run.machineY = y;
  run.machineZ = z;
  if (run.machine->showTrace == 'J' && run.machine->traceMachineCoords == 'J') TraceMoveTo(run.trace, x, y, z);
  if (send) MoveTo(*run.machine, true, x, y, z);
}

void UseRapidFeeds(TRunState& run) {
  if (run.feedMode == kFeedRapid) return;
  run.progress.FeedXY = run.feedXY * 0.06f;
  run.progress.FeedZ = run.feedZ * 0.06f;
  if (!run.realOutput) return;
  SetFeedXY(*run.machine, run.rapidFeed);
  SetFeedZ(*run.machine, run.rapidFeed);
  run.feedMode = kFeedRapid;
}

void UsePlungeFeed(TRunState& run) {
  // A Z feed changed inside the path is sent again.
  const float shown = run.feedZ * 0.06f;
  if (run.feedMode == kFeedPlunge && run.progress.FeedZ == shown) return;
  run.progress.FeedZ = shown;
  if (!run.realOutput) return;
  // No Z feed (a job that stays on the surface, a machine without Z): none
  // is sent; the Z does not move at this feed.
  if (!(run.feedZ > 0.0f) || !std::isfinite(run.feedZ)) return;
  SetFeedZ(*run.machine, run.feedZ);
  run.feedMode = kFeedPlunge;
}

void UseCuttingFeed(TRunState& run) {
  const float shown = run.feedXY * 0.06f;
  if (run.feedMode == kFeedCutting && run.progress.FeedXY == shown) return;
  run.progress.FeedXY = shown;
  if (!run.realOutput) return;
  SetFeedXY(*run.machine, run.feedXY);
  run.feedMode = kFeedCutting;
}

void SetRunLevels(TRunState& run, float ratio) {
  const TMachineRecord& m = *run.machine;
  if (m.surfaceOffsetOn == 'J') {
    run.travelZ = -m.surfaceOffset;
    run.surfaceZ = 0.0f;
    run.cutZ = run.plungeDepth * ratio;
  } else {
    run.travelZ = 0.0f;
    run.surfaceZ = run.clearance;
    run.cutZ = run.plungeDepth * ratio + run.clearance;
  }
}

void SetRunFeeds(TRunState& run, float feedXY, float feedZ) {
  const TMachineRecord& m = *run.machine;
  run.rapidFeed = m.rapidFeed / 0.06f;
  const float maxFeed = m.maxFeed;
  run.feedXY = std::min(feedXY, maxFeed) / 0.06f;
  run.feedZ = std::min(feedZ, maxFeed) / 0.06f;
}

void ParkMachine(TRunCopy& copy) {
  TRunState& run = *copy.run;
  const TMachineRecord& m = *run.machine;
  const bool send = HasToolLengthAxis(m.machineType) && run.realOutput;
  MoveMachineDirect(run, send, run.machineX, run.machineY, 0.0f);
  MoveMachineDirect(run, send, m.homeX, m.homeY, 0.0f);
  copy.contourState = kLifted;
}

void StopRunSpindle(TRunState& run) {
  if (run.realOutput && run.machine->sendSpindleSpeed == 'J') StopSpindle(*run.machine);
}

void ShutDownAfterFailure(TRunCopy& copy) {
  const uint16_t failure = MachineStatus;
  TRunState& run = *copy.run;
  // A broken serial line (or a wait the operator stopped, whose driver
  // closed its command itself) takes nothing more. Esc in a wait for the
  // controller's reply left no command cut short: the driver's stop
  // sequence follows (lift, spindle off).
  if ((failure & 0xFF) == 3) {
    if (run.realOutput && SerialStopSequenceDue() && StopMachineAtOperator(*run.machine)) {
      MachineStatus = failure;
      copy.contourState = kLifted;
      return;
    }
    if (run.realOutput) PurgeSerialPort();
    return;
  }
  // Otherwise the command in hand still goes out whole: a live driver keeps
  // no more than that one in the line, and a command cut short (a packet
  // without its parameters above all) would take what follows as its rest.
  // The operator's stop: then the driver's stop sequence, nothing more.
  if (run.realOutput && (failure & 0xFF) == kMachineStatusStopped && StopMachineAtOperator(*run.machine)) {
    MachineStatus = failure;
    copy.contourState = kLifted;
    return;
  }
  // Any other failure still lifts, parks and stops the machine before it is
  // reported.
  MachineStatus = 0;
  ParkMachine(copy);
  StopRunSpindle(run);
  if (run.realOutput) AbortMachine(*run.machine);
  MachineStatus = failure;
}

void StartRunTrace(TRunState& run) {
  const TMachineRecord& m = *run.machine;
  if (m.showTrace != 'J') return;
  OpenPathTrace(run.traceExtents, run.trace, false, true, 'J', m.previewAngle1, m.previewAngle2);
  // Rapid moves by the line style of the preview: 1, 2, 3 in their colours,
  // any other not drawn.
  static constexpr int16_t kRapidColours[4] = {0, 7, 3, 12};
  const uint8_t style = m.previewLineStyle;
  run.trace.drawRapidMoves = style >= 1 && style <= 3 ? 'J' : 'N';
  if (style >= 1 && style <= 3) run.trace.rapidColour = kRapidColours[style];
}

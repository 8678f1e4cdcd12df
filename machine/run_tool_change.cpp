// Tool changes inside a machine run and as machine menu commands.
#include "machine/run_tool_change.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/messages.h"
#include "machine/jog_window.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"

namespace {

// Also sets the line count of the popup frame, so a change here alters both the frame's bottom
// edge and its lines.
constexpr int kToolChangeWindowHeight = 207;

// Tool numbers count from 1. Zero, negative numbers and numbers above kToolPlaceCount have no
// entry in the table.
bool HasToolPlace(int16_t tool) { return tool >= 1 && tool <= kToolPlaceCount; }

// Does no range check: call it only after HasToolPlace has accepted the number, since tool 0 would
// index entry -1.
TToolPlace& PlaceOf(TMachineRecord& m, int16_t tool) { return m.toolPlaces[tool - 1]; }

// A message followed by a number (the message's trailing blank is trimmed).
std::string MessageWithNumber(int16_t n, int32_t number) { return GetMessageLine(n) + " " + std::to_string(number); }

// Rounds to a whole number and limits it to the int32_t range, because converting a double outside
// that range is undefined. The negated comparisons also catch NaN, which comes out as INT32_MIN.
// Under the default rounding mode halves go to the even number, so 2.5 gives 2.
int32_t RoundedSpeed(float rpm) {
  const double r = std::nearbyint(double(rpm));
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return int32_t(r);
}

// The changer serves a change to a tool with a place, from an empty spindle
// (tool 0) or from a tool it can put back; any other change is by hand.
bool ChangerServes(const TMachineRecord& m, int16_t oldTool, int16_t newTool) {
  // An old tool above the table, say kToolPlaceCount + 1, makes the whole change manual even if
  // the new tool has a place, because the changer could not put the old one down.
  return m.toolChangerCheck == 'J' && HasToolPlace(newTool) && (oldTool <= 0 || HasToolPlace(oldTool));
}

// The length of the new tool from a measured Z: a Z other than the sensor's
// gives a new length, stored with the tool's place; the sensor's own Z keeps
// the stored one. 0 when the tool has no place to hold a length. A length of
// 0 or less is a failed measurement and never replaces the stored one: a
// later run taking lengths from the table would cut deeper by it.
float LengthFromMeasure(TMachineRecord& m, int16_t tool, float measuredZ) {
  // The exact float comparison works because the jog window starts from toolProbeZ itself, so an
  // unmoved Z comes back identical. With a probe height of 60, a measured Z of 15 stores and
  // returns 45. A Z of 75 returns -15 and stores nothing, and the callers turn that into status 8.
  if (measuredZ != m.toolProbeZ) {
    const float length = m.toolProbeHeight - measuredZ;
    if (HasToolPlace(tool) && length > 0.0f) PlaceOf(m, tool).length = length;
    return length;
  }
  return HasToolPlace(tool) ? PlaceOf(m, tool).length : 0.0f;
}

std::string MeasureCaption(int16_t tool) {
  return MessageWithNumber(kToolMeasureCaption1, tool) + " " + GetMessageLine(kToolMeasureCaption2);
}

// The jog window at the tool sensor; true when the operator took a position.
bool JogAtToolSensor(TMachineRecord& m, int16_t tool, const std::string& axisText, float& x, float& y, float& z) {
  // The jog starts at the recorded sensor position. x, y and z are passed on to the window by the
  // same variables the caller reads afterwards; the angle a is only a local start value of 0 and
  // is dropped.
  x = m.toolProbeX;
  y = m.toolProbeY;
  z = m.toolProbeZ;
  float a = 0.0f;
  const uint8_t mode = HasMachineFeature(m, 2) ? kJogModeToolLength : kJogModeNone;
  // Cleared before the window so that an earlier abort is not taken for a cancel here, and cleared
  // again afterwards so that a cancel here does not reach later code.
  AbortFlag = 0;
  RunJogWindow(MeasureCaption(tool), axisText, x, kJogAxesAll, mode, m, a, z, y);
  const bool taken = AbortFlag == 0;
  AbortFlag = 0;
  return taken;
}

// Does nothing once MachineStatus is set, so callers can line up several moves and the first
// failure skips the rest. It follows run.realOutput, as the exchange moves do.
void MoveAtZeroDirect(TRunState& run, float x, float y) {
  if (MachineStatus == 0) MoveMachineDirect(run, run.realOutput, x, y, 0.0f);
}

// Keeps the two controller flags of the open and switches both off.
struct TControllerFlags {
  char suction, coolant;
};
// Call it before OpenMachine and hand the result to RestoreControllerFlags once the machine is
// finished with. The flags are changed in the machine record itself, so a path that skips the
// restore leaves both at 'N'.
TControllerFlags SwitchOffControllerFlags(TMachineRecord& m) {
  const TControllerFlags kept{m.suctionAtOpen, m.coolantAtOpen};
  m.suctionAtOpen = 'N';
  m.coolantAtOpen = 'N';
  return kept;
}
void RestoreControllerFlags(TMachineRecord& m, const TControllerFlags& kept) {
  m.suctionAtOpen = kept.suction;
  m.coolantAtOpen = kept.coolant;
}

// Opens the machine for a tool-change command at rapid feed.
void OpenForToolChange(TMachineJob& job, TMachineRecord& m) {
  OpenMachine(m, &job);
  // The feed is passed on divided by 0.06, so a rapidFeed of 6 becomes 100.
  SetFeedXY(m, m.rapidFeed / 0.06f);
}

// Parks at home when asked; the position reached is the last position.
void ParkAfterToolChange(TMachineRecord& m, bool park, float x, float y) {
  // Both conditions must hold: the setting in the machine record and the caller's wish. Otherwise
  // no move is made and the x, y passed in are recorded as they are.
  if (m.parkAfterRun == 'J' && park) {
    MoveTo(m, true, m.homeX, m.homeY, 0.0f);
    x = m.homeX;
    y = m.homeY;
  }
  m.lastPositionX = x;
  m.lastPositionY = y;
}

}  // namespace

// Machine type 5 gets no message, so callers go on at once without an operator's confirmation.
void AskManualToolChange(int16_t tool, const TMachineRecord& record) {
  if (record.machineType == 5) return;
  ShowTitledMessage(GetMessageLine(kToolChangeMessage1) + "\r\n" + MessageWithNumber(kToolChangeMessage2, tool) +
                    "\r\n" + GetMessageLine(kToolChangeMessage3));
}

// The frame stays open behind the message, so the operator sees the tool's picture while being
// asked to fit it, and it is closed only after the message returns. The frame runs from 60 to 267
// and holds 207 / 16 = 12 lines.
void ShowToolChangeWindow(int16_t tool, TRunCopy& copy) {
  TRunState& run = *copy.run;
  TPopupFrame frame{};
  frame.left = 8;
  frame.right = 8 + 320;
  frame.top = 60;
  frame.bottom = int16_t(60 + kToolChangeWindowHeight);
  frame.lines = int16_t(kToolChangeWindowHeight / 16);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageLine(kToolChangeTitle), frame.bottom);
  // elementIndex counts from 1, so element 1 is Elements[0]. With no job or an index outside it,
  // the window appears without a picture.
  if (run.job != nullptr && run.elementIndex >= 1 && run.elementIndex <= int16_t(run.job->Elements.size())) {
    TToolRecord picture{};
    JobElementToTool(run.job->Elements[size_t(run.elementIndex - 1)], picture);
    DrawToolPicture(frame.left + 8, frame.top + 28, frame.right - 8, frame.bottom - 8, 0, picture);
  }
  AskManualToolChange(tool, *run.machine);
  ClosePopupFrame(frame);
}

// Offers the tool now in the spindle as the default. With result 3 the caller's tool keeps its old
// value, so callers must test result before using it. Passing 0 as lowest permits an empty
// spindle.
void AskToolNumber(int16_t& tool, int16_t lowest, const TMachineRecord& record, uint8_t& result) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(kToolNumberLabel) + "(" + std::to_string(record.spindleTool) + ")";
  fields[0].kind = 'I';
  fields[0].value = float(record.spindleTool);
  fields[0].lowerLimit = float(lowest);
  fields[0].upperLimit = float(kToolPlaceCount);
  fields[0].width = 2;
  result = RunInputForm(GetMessageLine(kToolChangeTitle), fields, 1);
  // The value is rounded and limited once more here, so the number handed back lies between lowest
  // and kToolPlaceCount whatever the field contains.
  if (result != 3) tool = int16_t(std::clamp(RoundedSpeed(fields[0].value), int32_t(lowest), int32_t(kToolPlaceCount)));
}

// Grip true fetches the tool, false puts it down; the path is the same. It goes to the approach
// point at travel height, sideways over the place, down, works the clamp, then back up and out the
// same way. Each step needs MachineStatus 0, so after a failure the spindle stays where it stopped
// and the clamp is not touched.
void ExchangeToolAtPlace(TRunCopy& copy, int16_t tool, bool grip) {
  if (!HasToolPlace(tool)) return;
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  const TToolPlace place = PlaceOf(m, tool);
  const float travel = m.toolChangeTravelZ;
  const bool send = run.realOutput;
  if (MachineStatus == 0) MoveMachineDirect(run, send, place.approachX, place.approachY, travel);
  if (MachineStatus == 0) MoveMachineDirect(run, send, place.x, place.y, travel);
  if (MachineStatus == 0) MoveMachineDirect(run, send, place.x, place.y, place.z);
  // Without real output the moves are still passed on, but the clamp is left alone.
  if (MachineStatus == 0 && send) {
    if (grip) {
      CloseToolClamp(m);
    } else {
      OpenToolClamp(m);
    }
  }
  if (MachineStatus == 0) MoveMachineDirect(run, send, place.x, place.y, travel);
  if (MachineStatus == 0) MoveMachineDirect(run, send, place.approachX, place.approachY, travel);
}

// Takes one of three ways: the changer, a change by hand with the window, or a shift to a second
// spindle. It neither records the new tool nor measures it; PrepareToolForElement does both after
// it returns.
void ChangeToolInRun(TRunCopy& copy) {
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  UseRapidFeeds(run);
  if (ChangerServes(m, run.spindleToolCopy, run.toolNumber)) {
    MoveAtZeroDirect(run, run.machineX, run.machineY);
    // An empty spindle has nothing to put back, so only the fetch below is done.
    if (HasToolPlace(run.spindleToolCopy)) {
      const TToolPlace& old = PlaceOf(m, run.spindleToolCopy);
      MoveAtZeroDirect(run, old.approachX, old.approachY);
      if (MachineStatus == 0) ExchangeToolAtPlace(copy, run.spindleToolCopy, false);
    }
    // Fetching is tied to a clean status: if putting the old tool back failed, the clamp may still
    // hold it.
    if (MachineStatus == 0) ExchangeToolAtPlace(copy, run.toolNumber, true);
    MoveAtZeroDirect(run, PlaceOf(m, run.toolNumber).approachX, PlaceOf(m, run.toolNumber).approachY);
    return;
  }
  // Only without a second spindle is the operator asked. The spindle first goes up to Z 0 at its
  // present point, then to home if parking is set, so the window opens with the spindle raised.
  if (m.toolChangeShiftX == 0.0f) {
    MoveAtZeroDirect(run, run.machineX, run.machineY);
    if (m.parkAfterRun == 'J' && m.machineType != 5) MoveAtZeroDirect(run, m.homeX, m.homeY);
    if (MachineStatus != 0) return;
    ShowToolChangeWindow(run.toolNumber, copy);
  }
  // A second spindle beside the first takes the place of the change.
  if (run.elementIndex > 1) run.zeroX += m.toolChangeShiftX;
  // Reached after a change by hand as well as after a shift; with a shift of 0 the zero point has
  // not moved.
  MoveAtZeroDirect(run, run.machineX, run.machineY);
}

// Brings the spindle to the state the next element needs: the right tool, its length and its
// speed. Failures are reported through MachineStatus and an early return, which leaves
// toolChangeDue and the counters at the end untouched. Without real output only the bookkeeping at
// the end is done.
void PrepareToolForElement(TRunCopy& copy) {
  TRunState& run = *copy.run;
  TMachineRecord& m = *run.machine;
  if (run.toolNumber == 0) run.toolNumber = 1;
  if (run.realOutput) {
    // Kept before any change moves the spindle, so that the run can return to the same point once
    // the tool has been fitted and measured.
    const float keptX = run.machineX, keptY = run.machineY;
    const bool vhfWithoutPlaces = m.machineType == 4 && m.toolPlaceCount == 0;
    // A machine of type 4 without tool places skips the change altogether and goes straight on to
    // the speed.
    if (run.toolNumber != run.spindleToolCopy && !vhfWithoutPlaces) {
      const uint8_t type = m.machineType;
      if (type == 0 || type == 2 || type == 5) {
        BeginToolChange(m);
        if (type == 5) SendToolNumber(uint16_t(run.toolNumber), m);
        // Marking the spindle as stopped makes the speed block below start it again, even if the
        // new tool runs at the same speed as the old one.
        run.spindleRunning = false;
        run.speedSent = 0;
        if (!HasToolPlace(run.toolNumber)) {
          // No place holds this tool: the operator changes it by hand.
          uint8_t answer = 0;
          AskYesNoTwoLines(MessageWithNumber(kToolAboveChangerMessage, run.toolNumber),
                           GetMessageLine(kContinueMessage), answer);
          if (answer != 1) {
            MachineStatus = 5;
            return;
          }
          // The operator has put it in: recorded now, so that a run that
          // stops before the change ends does not leave the old tool on
          // record (a restart would then cut with this one unasked).
          run.spindleToolCopy = run.toolNumber;
          m.spindleTool = run.toolNumber;
        }
        const uint8_t method = m.toolLengthMethod;
        if (method == 1 || method == 2) {
          // Skipped for a tool the operator has just put in by hand, because the copy already
          // equals toolNumber; otherwise the change would be asked for twice.
          if (run.toolNumber != run.spindleToolCopy) ChangeToolInRun(copy);
          if (MachineStatus != 0) return;
          float measured = 0.0f;
          if (method == 1 && HasMachineFeature(m, 2)) {
            measured = MeasureToolLength(m);
            // A negative result means failure, but a status already set by the driver is kept
            // because it is the more exact one.
            if (measured < 0.0f && MachineStatus == 0) MachineStatus = 8;
          } else {
            float x = 0, y = 0;
            if (JogAtToolSensor(m, run.toolNumber, run.toolName, x, y, measured) && MachineStatus == 0) {
              MoveMachineDirect(run, true, x, y, 0.0f);
            }
          }
          if (MachineStatus != 0) return;
          run.toolLengthOffset = LengthFromMeasure(m, run.toolNumber, measured);
          // Written as a negation so that NaN stops the run too, not only 0 and negative lengths.
          // A tool without a place also ends here if the sensor's Z was left unchanged, as there
          // is no stored length to fall back on.
          if (!(run.toolLengthOffset > 0.0f)) {
            MachineStatus = 8;
            return;
          }
        } else if (method == 3) {
          if (run.toolNumber != run.spindleToolCopy) ChangeToolInRun(copy);
          if (MachineStatus != 0) return;
          if (!HasToolPlace(run.toolNumber)) {
            MachineStatus = 8;  // no stored length for it
            return;
          }
          // Method 3 measures nothing, so the stored length must be right before the run starts.
          run.toolLengthOffset = PlaceOf(m, run.toolNumber).length;
        } else {
          MachineStatus = 20;
          return;
        }
        // Back to the kept point at Z 0 before the change is ended, so the element starts from
        // where the change interrupted the run.
        MoveAtZeroDirect(run, keptX, keptY);
        if (MachineStatus != 0) return;
        EndToolChange(m);
      } else {
        SendToolNumber(uint16_t(run.toolNumber), m);
      }
      if (MachineStatus != 0) return;
      // Recorded only after the change and any length measurement have succeeded, apart from the
      // tool put in by hand above.
      m.spindleTool = run.toolNumber;
    }
    const int32_t speed = RoundedSpeed(run.spindleSpeed);
    // Sent only when needed: if the spindle runs at 18000 and the next element also wants 18000,
    // nothing goes out.
    if (m.sendSpindleSpeed == 'J' && (!run.spindleRunning || run.speedSent != speed)) {
      StartSpindle(m);
      if (MachineStatus != 0) return;
      SetSpindleSpeed(m, run.spindleSpeed);
      run.speedSent = speed;
      run.spindleRunning = true;
    }
    if (MachineStatus != 0) return;
  }
  run.progress.SpindleSpeed = RoundedSpeed(run.spindleSpeed);
  run.toolChangeDue = false;
  run.progress.LengthDone = 0.0f;
  run.contourCounter = 0;
  // Set without real output too, so the next element's comparison starts from this tool.
  run.spindleToolCopy = run.toolNumber;
}

// --- outside a run ------------------------------------------------------------------------------

void ExchangeToolAtPlaceDirect(TMachineRecord& m, int16_t tool, bool grip) {
  // The same path as ExchangeToolAtPlace, but for commands without a run state: it uses MoveTo,
  // and the clamp is always worked if the status allows. Keep the two step orders alike.
  if (!HasToolPlace(tool)) return;
  const TToolPlace place = PlaceOf(m, tool);
  const float travel = m.toolChangeTravelZ;
  if (MachineStatus == 0) MoveTo(m, true, place.approachX, place.approachY, travel);
  if (MachineStatus == 0) MoveTo(m, true, place.x, place.y, travel);
  if (MachineStatus == 0) MoveTo(m, true, place.x, place.y, place.z);
  if (MachineStatus == 0) {
    if (grip) {
      CloseToolClamp(m);
    } else {
      OpenToolClamp(m);
    }
  }
  if (MachineStatus == 0) MoveTo(m, true, place.x, place.y, travel);
  if (MachineStatus == 0) MoveTo(m, true, place.approachX, place.approachY, travel);
}

// x and y come in as the present position. After a change by the changer they hold the new tool's
// approach point; after a change by hand they are unchanged.
void ChangeToolDirect(TMachineRecord& m, int16_t oldTool, int16_t newTool, float& x, float& y) {
  if (!ChangerServes(m, oldTool, newTool)) {
    MoveTo(m, true, x, y, 0.0f);
    if (MachineStatus == 0) AskManualToolChange(newTool, m);
    return;
  }
  if (HasToolPlace(oldTool)) {
    MoveTo(m, true, PlaceOf(m, oldTool).approachX, PlaceOf(m, oldTool).approachY, 0.0f);
    ExchangeToolAtPlaceDirect(m, oldTool, false);
  }
  ExchangeToolAtPlaceDirect(m, newTool, true);
  x = PlaceOf(m, newTool).approachX;
  y = PlaceOf(m, newTool).approachY;
  if (MachineStatus == 0) MoveTo(m, true, x, y, 0.0f);
}

float MeasureToolByHand(TMachineRecord& m, int16_t tool) {
  float x = 0, y = 0, z = 0;
  if (JogAtToolSensor(m, tool, "", x, y, z) && MachineStatus == 0) MoveTo(m, true, x, y, 0.0f);
  return z;
}

// The order matters: flags off, open, change, measure, record, park, end, finish, and only then
// restore the flags and report. Errors on the way do not return early, so the closing steps run
// after a failure too.
void RunToolChangeCommand(TMachineJob& job, TMachineRecord& m, bool askFirst, bool park) {
  int16_t newTool = 0;
  uint8_t result = 0;
  AskToolNumber(newTool, 1, m, result);
  if (result == 3) return;
  // The tool is already in the spindle. With a length method above 2 there is nothing to measure,
  // so the command ends; otherwise going on means measuring it again.
  if (newTool == m.spindleTool) {
    if (m.toolLengthMethod > 2) {
      ShowTitledMessage(GetMessageLine(kToolAlreadyInSpindle1) + "\r\n" + GetMessageLine(kToolAlreadyInSpindle2));
      return;
    }
    if (askFirst && AskYesNo(GetMessageLine(kChangeToolAnywayQuestion) + " J/N?") != 1) return;
  }
  const TControllerFlags kept = SwitchOffControllerFlags(m);
  OpenForToolChange(job, m);
  float x = m.lastPositionX, y = m.lastPositionY;
  BeginToolChange(m);
  if (newTool != m.spindleTool) ChangeToolDirect(m, m.spindleTool, newTool, x, y);
  // A change that failed on its way leaves the old tool recorded, as in a
  // run: a new tool recorded but never fetched would be cut with at the
  // wrong length.
  const bool changed = MachineStatus == 0;
  // The check also stores the new length through LengthFromMeasure. A failure here sets the status
  // but not changed, so the new tool is still recorded: it is in the spindle, only its length is
  // unknown.
  if (m.toolLengthMethod < 3 && MachineStatus == 0) {
    const float measured =
        m.toolLengthMethod == 1 && HasMachineFeature(m, 2) ? MeasureToolLength(m) : MeasureToolByHand(m, newTool);
    if (measured < 0.0f && MachineStatus == 0) MachineStatus = 8;
    if (MachineStatus == 0 && !(LengthFromMeasure(m, newTool, measured) > 0.0f)) MachineStatus = 8;
  }
  if (changed) m.spindleTool = newTool;
  x = m.toolProbeX;
  y = m.toolProbeY;
  ParkAfterToolChange(m, park, x, y);
  EndToolChange(m);
  FinishMachineRun(m);
  RestoreControllerFlags(m, kept);
  ReportMachineError();
}

// For machines that need only the tool number: the spindle speed is set to 0 before the number
// goes out, and no length is measured. Tool 0 is allowed here.
void RunSimpleToolChangeCommand(TMachineJob& job, TMachineRecord& m, bool park) {
  int16_t newTool = 0;
  uint8_t result = 0;
  AskToolNumber(newTool, 0, m, result);
  if (result == 3) return;
  const TControllerFlags kept = SwitchOffControllerFlags(m);
  OpenForToolChange(job, m);
  BeginToolChange(m);
  SetSpindleSpeed(m, 0.0f);
  SendToolNumber(uint16_t(newTool), m);
  m.spindleTool = newTool;
  // Without parking the recorded last position stays as it was.
  if (m.parkAfterRun == 'J' && park) ParkAfterToolChange(m, park, m.homeX, m.homeY);
  EndToolChange(m);
  CloseMachine(m, false);
  RestoreControllerFlags(m, kept);
  ReportMachineError();
}

// Corrects the record only; the machine is neither opened nor moved.
void SetSpindleToolNumber(TMachineRecord& m) {
  int16_t tool = 0;
  uint8_t result = 0;
  AskToolNumber(tool, 0, m, result);
  if (result != 3) m.spindleTool = tool;
}

// Returns true only when it has set kMachineStatusNotAvailable. A tool without a place counts as
// length 0, so a probe height of 50 brings the question, while a stored length of 60 brings the
// message and true. Offering the tool change returns false whatever the answer.
bool CheckProbeTool(TMachineJob& job, TMachineRecord& m, bool park) {
  if (m.toolLengthMethod == 3) return false;
  const float length = HasToolPlace(m.currentTool) ? PlaceOf(m, m.currentTool).length : 0.0f;
  if (m.toolProbeHeight > length) {
    const int16_t firstTool = job.ElementCount > 0 && !job.Elements.empty() ? job.Elements[0].ToolNumber : 0;
    const std::string text = GetMessageLine(1787) + "\r\n" + GetMessageLine(1788) + "\r\n" +
                             MessageWithNumber(1789, m.spindleTool) + "\r\n" + MessageWithNumber(1790, firstTool) +
                             "\r\n" + MessageWithNumber(2062, m.currentTool) + " !\r\n" + GetMessageLine(1791);
    if (AskYesNo(text) == 1) RunToolChangeCommand(job, m, false, park);
    return false;
  }
  ShowTitledMessage(GetMessageLine(1240) + "\r\n" + GetMessageLine(1241) + "\r\n" + GetMessageLine(1242));
  MachineStatus = kMachineStatusNotAvailable;
  return true;
}

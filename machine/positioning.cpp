// Positioning dialog, point digitising and the surface-probing moves.
//
// Sections: machine type checks and the open with the controller outputs
// held off; RunPositioning; the digitised point and its layer file;
// RunPointDigitising; the surface-probing routines.
#include "machine/positioning.h"

#include <cassert>
#include <cstdio>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/jog_window.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "model/layer_files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"

TJogWindowProc PositioningJogWindow = RunJogWindow;

namespace {

constexpr const char* kLineBreak = "\r\n";

// --- machine types and opening ------------------------------------------------------------

// What positioning makes of each machine type; a type above 10 is as 1.
struct TPositioningTraits {
  bool positions;      // a jog window can move it (not 1 none, not 3 the NC file)
  bool digitises;      // follows a taught position well enough to digitise
  bool planeOnly;      // no Z and A to position
  bool tellsPosition;  // the controller reports where it is
  bool probes;         // probes surfaces
};
constexpr TPositioningTraits kPositioningTraits[kMachineTypeCount] = {
    {true, false, false, false, false},   // 0 HPGL-type cutter
    {false, false, false, false, false},  // 1 none
    {true, true, false, false, true},     // 2 LANG MCG
    {false, false, false, false, false},  // 3 NC program file
    {true, false, false, false, false},   // 4 vhf
    {true, true, false, true, false},     // 5 text-command controller
    {true, true, false, false, false},    // 6 coordinate controller
    {true, true, false, false, false},    // 7 empty driver
    {true, false, false, false, false},   // 8 Gravograph
    {true, false, false, false, false},   // 9 Roland 3D
    {true, true, true, false, false},     // 10 Roland 2D
};
constexpr uint8_t kTypeNone = 1;

const TPositioningTraits& TraitsOf(const TMachineRecord& machine) {
  return kPositioningTraits[machine.machineType < kMachineTypeCount ? machine.machineType : kTypeNone];
}

// Opens the machine with the controller outputs that an open may switch
// (suction, coolant and, when asked, the park of the engravers) held off.
void OpenWithOutputsOff(TMachineRecord& machine, TMachineJob* job, bool holdPark) {
  const char suction = machine.suctionAtOpen;
  const char coolant = machine.coolantAtOpen;
  const char park = machine.parkWhenOpening;
  machine.suctionAtOpen = 'N';
  machine.coolantAtOpen = 'N';
  if (holdPark) machine.parkWhenOpening = 'N';
  OpenMachine(machine, job);
  machine.suctionAtOpen = suction;
  machine.coolantAtOpen = coolant;
  machine.parkWhenOpening = park;
}

// The park question; Yes: up at the park XY, then down to the park Z.
bool ParkOnRequest(TMachineRecord& machine) {
  if (AskYesNoMessage(kMsgParkQuestion) != 1) return false;
  MoveTo(machine, true, machine.homeX, machine.homeY, 0.0f);
  MoveTo(machine, true, machine.homeX, machine.homeY, machine.homeZ);
  return true;
}

std::string Str10(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.3f", double(v));
  return text;
}

std::string DefaultAxisText(uint8_t flags) {
  std::string text = "Input ";
  if (flags & kPositionX) text += 'X';
  if (flags & kPositionY) text += 'Y';
  if (flags & kPositionZ) text += 'Z';
  if (flags & kPositionA) text += 'A';
  return text;
}

// The type-5 controller knows where it is: its position goes to the caller
// and becomes the start of the jog window. True when the operator takes it
// over as it is, or when the query failed (the positioning then ends).
bool TakeControllerPosition(TMachineRecord& machine, float& x, float& y, float& z, float& startX,
                            float& startY) {
  TVectorRecord position{kRecLinePoint, x, y, z};
  ReadMachinePosition(position, machine);
  // A query that failed has no position to offer: the positioning ends and
  // reports the failure, the values stay as they were.
  if (MachineStatus != 0) return true;
  x = position.x;
  y = position.y;
  z = position.z;
  startX = position.x;
  startY = position.y;
  const std::string question = GetMessageText(kMsgControllerPosition, -39) + kLineBreak + "X= " + Str10(x) +
                               kLineBreak + "Y= " + Str10(y) + kLineBreak + "Z= " + Str10(z) + kLineBreak +
                               GetMessageText(kMsgTakeOver, -39);
  return AskYesNo(question) == 1;
}

void ParkForToolChange(TMachineRecord& machine, uint8_t flags) {
  if (flags & kPositionParkAtToolChange) MoveTo(machine, true, machine.homeX, machine.homeY, 0.0f);
}

const TClampPosition& CurrentClamp(const TMachineRecord& machine) {
  const uint8_t n = UsedClampPosition(machine);
  assert(n >= 1 && n <= kClampPositionCount);
  return machine.clampPositions[n - 1];
}

// A lower-case axis letter reverses the axis; + 0 keeps a negated 0 a plain 0.
float AlongAxis(char letter, char upper, float v) { return letter == upper + ('a' - 'A') ? -v + 0.0f : v; }

// --- the layer file of the digitising -------------------------------------------------------

struct TDigitiseLayer {
  TFileRec file;
  int32_t layer = 0;
  bool open = false;
};

// Opens the layer (made when missing) at its end; false when it cannot be.
bool OpenDigitiseLayer(TDigitiseLayer& target, int32_t layer) {
  target.layer = WrapLayerNumber(layer);
  assert(target.layer >= 0 && target.layer <= kMaxLayerNumber);
  ErrorCode = 0;
  OpenOrCreateFileChecked(target.file, BuildLayerFileName(target.layer), kVectorRecordSize, 2);
  if (ErrorCode != 0 || target.file.fd < 0) return false;
  target.open = true;
  plat::Seek(target.file, plat::FileSize(target.file));
  return CheckIoResult() == 0;
}

// Appends a point whole or not at all: a point cut short by a full disk is
// taken off again, so the layer never ends in half a point.
bool AppendPoint(TDigitiseLayer& target, const TVectorRecord (&records)[2]) {
  const int64_t start = plat::FileSize(target.file);
  if (WriteBlockChecked(target.file, records, 2) == 2) return true;
  plat::Seek(target.file, start);
  plat::Truncate(target.file);
  CheckIoResult();
  return false;
}

void CloseDigitiseLayer(TDigitiseLayer& target) {
  if (target.open) CloseFileChecked(target.file);
  target.open = false;
  const std::string name = BuildLayerFileName(target.layer);
  LayerRecordCounts[target.layer] = CountFileRecords(name);
}

// The layer and the mode asked in a form; false on Esc.
bool AskDigitiseTarget(int32_t& layer, bool& withZ) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kMsgTargetLayer, -39);
  fields[0].kind = 'I';
  fields[0].width = 2;
  fields[0].value = float(std::min<int32_t>(kDigitiseDefaultLayer, HighestLayer));
  fields[0].lowerLimit = 0;
  fields[0].upperLimit = float(HighestLayer);
  fields[1].caption = GetMessageText(kMsgDigitiseXyz, -39);
  fields[1].kind = 'B';
  fields[1].width = 5;
  fields[1].value = 0.0f;
  if (ShowInputForm(GetMessageText(kMsgDigitiseTitle, -39), fields, 2, 0, 0, 0, "") == 3) return false;
  layer = int32_t(fields[0].value);
  withZ = fields[1].value != 0.0f;
  return true;
}

}  // namespace

// --- positioning ----------------------------------------------------------------------------

void RunPositioning(const std::string& caption, const std::string& axisText, uint8_t flags,
                    bool toolChangeBracket, TMachineJob* job, TMachineRecord& machine, float& a, float& z,
                    float& y, float& x, bool readBack, bool teachesPark, int jogMode) {
  if (!TraitsOf(machine).positions) {
    ShowTitledMessage(kWrongMachineTypeText);
    return;
  }
  if (TraitsOf(machine).planeOnly) flags &= uint8_t(~(kPositionZ | kPositionA));
  if (!(flags & kPositionRequired)) return;
  if ((flags & kPositionSameToolOnly) && machine.spindleTool != machine.currentTool) {
    ShowTitledMessage(GetMessageText(kMsgSpindleToolNotCurrent, -39) + kLineBreak +
                      GetMessageText(kMsgChangeToolFirst, -39));
    return;
  }
  const std::string shownAxes = axisText.empty() ? DefaultAxisText(flags) : axisText;
  float jogX = x, jogY = y, jogZ = z, jogA = a;

  OpenWithOutputsOff(machine, job, true);
  if (TraitsOf(machine).tellsPosition && TakeControllerPosition(machine, x, y, z, jogX, jogY)) {
    CloseMachine(machine, false);
    ReportMachineError();
    return;
  }
  if (toolChangeBracket) {
    ParkForToolChange(machine, flags);
    BeginToolChange(machine);
  }
  if (MachineStatus != 0) return;  // the status stays for the caller

  AbortFlag = 0;
  const uint8_t mode = jogMode >= 0 ? uint8_t(jogMode) : readBack ? kJogModeReadBack : kJogModeNone;
  PositioningJogWindow(caption, shownAxes, jogX, uint8_t(flags & kPositionAxes), mode, machine, jogA, jogZ, jogY);
  if (flags & kPositionX) x = jogX;
  if (flags & kPositionY) y = jogY;
  if (flags & kPositionZ) z = jogZ;
  if (flags & kPositionA) a = jogA;
  machine.lastPositionX = x;
  machine.lastPositionY = y;
  if (teachesPark && AbortFlag != 1) {
    machine.homeX = x;
    machine.homeY = y;
    machine.homeZ = z;
    machine.homeA = a;
  }

  if (!(flags & kPositionNoParkQuestion) && ParkOnRequest(machine)) {
    machine.lastPositionX = machine.homeX;
    machine.lastPositionY = machine.homeY;
  }
  if (toolChangeBracket) {
    ParkForToolChange(machine, flags);
    EndToolChange(machine);
  }
  CloseMachine(machine, false);
  ReportMachineError();
}

void TeachProbeStart(const std::string& caption, TMachineRecord& machine, float& x, float& y, float& z) {
  float a = 0.0f;
  RunPositioning(caption, "", kPositionProbeStart, false, nullptr, machine, a, z, y, x,
                 machine.probePresent == 'J');
}

// --- point digitising -------------------------------------------------------------------------

void MakeDigitisedPoint(const TMachineRecord& machine, float x, float y, float z, bool withZ,
                        TVectorRecord (&records)[2]) {
  const TClampPosition& c = CurrentClamp(machine);
  const float px = AlongAxis(machine.axisLetterX, 'X', x - c.x);
  const float py = AlongAxis(machine.axisLetterY, 'Y', y - c.y);
  records[0] = TVectorRecord{kRecContourStart, px, py, 0.0f};
  if (withZ)
    records[1] = TVectorRecord{kRec3DPoint, px, py, AlongAxis(machine.axisLetterZ, 'Z', z - c.z)};
  else
    records[1] = TVectorRecord{kRecLinePoint, px, py, 0.0f};
}

void RunPointDigitising(TMachineRecord& machine, TMachineJob* job) {
  if (!TraitsOf(machine).digitises) {
    ShowTitledMessage(kWrongMachineTypeText);
    return;
  }
  int32_t layer = 0;
  bool withZ = false;
  if (!AskDigitiseTarget(layer, withZ)) return;
  TDigitiseLayer target;
  if (!OpenDigitiseLayer(target, layer)) {
    // Points that cannot be kept are not asked for.
    CloseDigitiseLayer(target);
    return;
  }
  const std::string caption = GetMessageText(kMsgDigitiseTitle, -39);
  const std::string axisText = withZ ? "Input XYZ" : "Input XY";
  const uint8_t mode = uint8_t(kJogModeKeepZ | (machine.probePresent == 'J' ? kJogModeReadBack : kJogModeNone));
  float x = machine.lastPositionX, y = machine.lastPositionY, z = 0.0f, a = 0.0f;
  float lastX = x, lastY = y, lastZ = 0.0f;

  MachineStatus = 0;
  AbortFlag = 0;
  OpenWithOutputsOff(machine, job, false);
  // A close of the program ends the digitising like a cancel.
  while (MachineStatus == 0 && AbortFlag != 1 && !CloseRequested) {
    PositioningJogWindow(caption, axisText, x, kJogAxesAll, mode, machine, a, z, y);
    if (AbortFlag != 0) break;
    if (x == lastX && y == lastY && z == lastZ) continue;
    TVectorRecord records[2];
    MakeDigitisedPoint(machine, x, y, z, withZ, records);
    if (!AppendPoint(target, records)) break;  // the file wrappers said why
    lastX = x;
    lastY = y;
    lastZ = z;
  }
  if (MachineStatus == 0) {
    MoveTo(machine, true, x, y, 0.0f);
    ParkOnRequest(machine);
    machine.lastPositionX = x;
    machine.lastPositionY = y;
    StoreMachineRecord(machine);
  }
  CloseDigitiseLayer(target);
}

// --- surface probing ----------------------------------------------------------------------------

void OpenMachineForProbing(TMachineRecord& machine, TMachineJob* job) {
  if (IsProbingMachine(machine)) OpenMachine(machine, job);
}

void MapProbeToWorkpiece(const TMachineRecord& machine, float& x, float& y, float& z) {
  const float in[3] = {x, y, z};
  // The input axis a letter names; another letter keeps the result's own axis.
  auto take = [&in](char letter, int own) -> float {
    switch (letter) {
      case 'X': return in[0];
      case 'Y': return in[1];
      case 'Z': return in[2];
      case 'x': return -in[0];
      case 'y': return -in[1];
      case 'z': return -in[2];
      default: return in[own];
    }
  };
  const TClampPosition& c = CurrentClamp(machine);
  const int16_t tool = UsedSpindleTool(machine);
  assert(tool >= 1 && tool <= kToolPlaceCount);
  x = take(machine.axisLetterX, 0) + c.x;
  y = take(machine.axisLetterY, 1) + c.y;
  z = take(machine.axisLetterZ, 2) + c.z - machine.toolPlaces[tool - 1].length;
}

void SetLastProbePosition(TMachineRecord& machine, float x, float y) {
  float z = 0.0f;
  MapProbeToWorkpiece(machine, x, y, z);
  machine.lastPositionX = x;
  machine.lastPositionY = y;
}

void MoveProbeRapid(TMachineRecord& machine, float x, float y, float z) { MoveTo(machine, true, x, y, z); }

void LiftAndPark(TMachineRecord& machine, float x, float y) {
  MachineStatus = 0;
  MoveTo(machine, true, x, y, 0.0f);
  MoveTo(machine, true, machine.homeX, machine.homeY, 0.0f);
}

bool IsProbingMachine(const TMachineRecord& machine) { return TraitsOf(machine).probes; }

float ProbeSurfaceAt(TMachineRecord& machine, float x, float y, float z) { return ProbeSurface(machine, x, y, z); }

void FinishProbing(TMachineRecord& machine) {
  FinishMachineRun(machine);
  ReportMachineError();
}

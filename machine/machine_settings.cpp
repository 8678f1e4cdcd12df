// Defaults, presets and checked readers of the machine settings record.
#include "machine/machine_settings.h"

#include <algorithm>
#include <cstring>

#include "frame/param_file.h"

// Builds, adapts and reads back one machine record, which is kept as a raw parameter block.
// ChooseMachineType lays a type's values over the record it is given, while SetSerialPresets goes
// by the type already in the record and so has to run after the change. Both work in memory only:
// StoreMachineRecord must follow for a change to last. The readers at the end bound what they
// return and leave the record itself unaltered.
void SetMachineDefaults(TMachineRecord& r) {
  // Fields not assigned below stay zero, and no stray memory gets into the block that is stored
  // byte for byte.
  std::memset(&r, 0, sizeof r);
  r.machineType = 2;
  r.sendStopAtClose = 'J';
  r.toolPlaceCount = 0;
  r.jogRepeatInterval = 500;
  r.unitFactor = 1.0f;
  r.ncDialect = 0;
  SetFieldText(r.driverOutputFile, sizeof r.driverOutputFile, "AUSGABE.TXT");
  r.spareWord1 = 1;
  r.spindleSpeedOutput = 0;
  r.rapidFeed = 10.0f;
  // SetRunFeeds caps both feeds at this value before dividing by 0.06, so 6.0 becomes 100.
  r.maxFeed = 6.0f;
  r.mcgParameterB = 6;
  r.machinePageValue = 6400;
  r.spindleSpeedMax = 60000.0f;
  r.spindleSpeedMin = 5000.0f;
  r.reinitAtEveryOpen = 'N';
  r.probePresent = 'N';
  r.surfaceOffsetOn = 'J';
  // With the offset on, SetRunLevels takes travel Z as -1.0 and the surface as 0.
  r.surfaceOffset = 1.0f;
  r.extraToolChangeCommands = 'N';
  r.minMoveDistance = 0.005f;
  r.workAreaX = 480.0f;
  r.workAreaY = 300.0f;
  r.workAreaZ = 60.0f;
  r.rangeA = 360.0f;
  r.stepX = r.stepY = r.stepZ = r.stepA = 0.01f;
  r.workAreaCheck = 'J';
  r.parkAfterRun = 'J';
  r.parkPageValue = 1.0f;
  r.axisLetterX = 'X';
  r.axisLetterY = 'Y';
  r.axisLetterZ = 'Z';
  r.axisLetterA = 'A';
  r.comPort = 1;
  r.baudRate = 9600;
  r.parity = 'E';
  r.stopBits = 1;
  r.dataBits = 7;
  r.handshake = 1;
  r.charDelay = 0;
  SetFieldText(r.controllerFlags, sizeof r.controllerFlags, "111111111111111");
  r.toolLengthMethod = 3;
  r.openToolChangeFlap = 'J';
  r.probeMaxTravel = 50.0f;
  r.toolPageValue = 0.1f;
  r.probeFeed = 1.0f;
  r.toolPageOption = 'N';
  r.toolProbeHeight = 2.0f;
  r.toolChangerCheck = 'N';
  r.spareWord2 = 1;
  r.currentTool = 1;
  // MoveRunTo marks a tool change as due only while this is above 0.
  r.replacementToolStep = 1;
  r.spindleTool = 1;
  for (TToolPlace& place : r.toolPlaces) place.length = 1.0f;
  r.spareChar1 = 'K';
  r.spareChar2 = 'R';
  r.spareFloat2 = 1.0f;
  r.spareFloat4 = 90.0f;
  // Counted from 1; MoveRunTo subtracts 1 to index clampPositions.
  r.currentClampPosition = 1;
  for (TClampPosition& clamp : r.clampPositions) {
    clamp.z = 1.5f;
    clamp.centreX = 'N';
    clamp.centreY = 'N';
  }
  r.copiesOn = 'N';
  r.copiesCountX = 1;
  r.copiesCountY = 1;
  r.copiesPageOption = 'N';
  r.showTrace = 'J';
  r.traceMachineCoords = 'N';
  r.traceOption = 'J';
  r.previewAngle1 = 20.0f;
  r.previewAngle2 = 40.0f;
  r.previewLineStyle = 1;
  r.suctionAtOpen = 'N';
  r.coolantAtOpen = 'N';
  r.sendSpindleSpeed = 'J';
  r.spindleDelay = 1.0f;
  r.parkWhenOpening = 'N';
  r.parkAtToolChange = 'J';
  r.controllerOption1 = 'N';
  r.controllerOption2 = 'N';
  r.controllerValue = 0.5f;
  r.keepPortOpen = 'N';
  r.controllerOption3 = 'N';
  r.toolClampDelay = 1000.0f;
  r.circleProbeStart[0][3] = 30.0f;
  r.circleProbeStart[1][3] = 150.0f;
  r.circleProbeStart[2][3] = -90.0f;
  r.probeTravel = 100.0f;
  r.autoProbe = 'J';
}

void WriteMachineDefaults() {
  TMachineRecord record;
  SetMachineDefaults(record);
  StoreMachineRecord(record);
}

// Copies the bytes without checking any value, so fields used as an index or length should go
// through the Used... readers.
void ReadMachineRecord(TMachineRecord& record) { GetParamBlock(kMachineBlock, &record, sizeof record); }

void StoreMachineRecord(const TMachineRecord& record) { PutParamBlock(kMachineBlock, &record, sizeof record); }

namespace {

void SetAxisLetters(TMachineRecord& r, char y) {
  r.axisLetterX = 'X';
  r.axisLetterY = y;
  r.axisLetterZ = 'Z';
  r.axisLetterA = 'A';
}

void SetToolLengths(TMachineRecord& r, float length) {
  for (TToolPlace& place : r.toolPlaces) place.length = length;
}

void SetTypePresets(TMachineRecord& r, uint8_t type) {
  switch (type) {
    case 4:
      r.baudRate = 19200;
      // The lower-case letter makes AxisOf negate the job's Y: 25 becomes -25 before the clamp
      // position is added.
      SetAxisLetters(r, 'y');
      r.stepX = r.stepY = r.stepZ = r.stepA = 0.001f;
      break;
    case 8:
      r.maxFeed = 3.6f;
      r.spindleSpeedMax = 60000.0f;
      r.spindleSpeedMin = 5000.0f;
      SetAxisLetters(r, 'Y');
      r.stepX = r.stepY = r.stepZ = r.stepA = 0.01f;
      r.baudRate = 19200;
      break;
    case 9:
      r.maxFeed = 6.0f;
      r.spindleSpeedMax = 30000.0f;
      r.spindleSpeedMin = 8000.0f;
      SetAxisLetters(r, 'Y');
      r.workAreaX = 407.0f;
      r.workAreaY = 305.0f;
      r.workAreaZ = 42.5f;
      r.stepX = r.stepY = r.stepZ = r.stepA = 0.01f;
      r.parkAfterRun = 'J';
      r.baudRate = 19200;
      break;
    // The Z work area and the A step are not set here; after a change from type 9, workAreaZ stays
    // 42.5.
    case 10:
      r.maxFeed = 3.0f;
      r.spindleSpeedMax = 15000.0f;
      r.spindleSpeedMin = 4000.0f;
      SetAxisLetters(r, 'Y');
      r.workAreaX = 305.0f;
      r.workAreaY = 205.0f;
      r.stepX = r.stepY = r.stepZ = 0.01f;
      r.parkAfterRun = 'J';
      r.baudRate = 9600;
      break;
    // Everything but the axis letters carries over from the previous type: going from 9 to 2 keeps
    // the spindle maximum of 30000.
    default:
      SetAxisLetters(r, 'Y');
      break;
  }
}

}  // namespace

// Returns true only when the type really changes. Values set by hand survive unless the new type's
// preset overwrites them.
bool ChooseMachineType(TMachineRecord& r, uint8_t newType) {
  const uint8_t current = r.machineType;
  if (newType == current) {
    // Choosing type 4 again still resets the tool lengths and baud rate, so the record can change
    // although the result is false.
    if (newType == 4) {
      SetToolLengths(r, 1.0f);
      r.baudRate = 19200;
    }
    return false;
  }
  SetTypePresets(r, newType);
  if (newType == 4 && (current == 8 || current == 9 || current == 10)) SetToolLengths(r, 1.0f);
  ApplyNoMachineRule(r);
  r.machineType = newType;
  return true;
}

void ApplyNoMachineRule(TMachineRecord& r) {
  if (r.machineType != 1 && r.machineType != 3) return;
  r.toolProbeHeight = 1.0f;
  // The other clamp positions keep their Z.
  r.clampPositions[0].z = 0.0f;
}

void SetSerialPresets(TMachineRecord& r) {
  auto set = [&r](uint32_t baud, char parity, uint8_t stop, uint8_t data, uint8_t handshake) {
    // A baud of 0 means keep the rate: type 4 retains the 19200 that ChooseMachineType gave it.
    if (baud != 0) r.baudRate = baud;
    r.parity = parity;
    r.stopBits = stop;
    r.dataBits = data;
    r.handshake = handshake;
  };
  switch (r.machineType) {
    case 0: set(9600, 'E', 1, 7, 1); break;
    case 2:
    case 4:
    case 7: set(0, 'N', 1, 8, 1); break;
    case 5: set(9600, 'O', 1, 8, 1); break;
    case 6: set(115200, 'N', 1, 8, 3); break;
    case 8: set(19200, 'O', 1, 8, 1); break;
    case 9: set(19200, 'E', 1, 8, 1); break;
    case 10: set(9600, 'N', 1, 8, 1); break;
    default: break;  // 1, 3 and unknown types keep their frame
  }
}

// The caller must save the place count before editing the record. Only a step from some places to
// none acts, so lengths entered while the count was already 0 are not wiped.
void ApplyToolChangerOff(TMachineRecord& r, uint8_t previousPlaceCount) {
  if (previousPlaceCount == 0 || r.toolPlaceCount != 0) return;
  r.toolLengthMethod = 3;
  SetToolLengths(r, 0.0f);
  r.toolChangerCheck = 'N';
}

// The result lies between 1 and kClampPositionCount, so result - 1 is a valid index; a stored 0
// gives 1.
uint8_t UsedClampPosition(const TMachineRecord& r) {
  const uint8_t n = r.currentClampPosition;
  return n >= 1 && n <= kClampPositionCount ? n : 1;
}

namespace {
int16_t InRangeOr(int16_t value, int16_t low, int16_t high, int16_t fallback) {
  return value >= low && value <= high ? value : fallback;
}
}  // namespace

int16_t UsedCurrentTool(const TMachineRecord& r) { return InRangeOr(r.currentTool, 1, 99, 1); }
int16_t UsedSpindleTool(const TMachineRecord& r) { return InRangeOr(r.spindleTool, 1, 99, 1); }
// Unlike the two tool numbers above, 0 is a valid value here and also the fallback.
int16_t UsedCopiesMarkTool(const TMachineRecord& r) { return InRangeOr(r.copiesMarkTool, 0, 199, 0); }

std::string UsedControllerFlags(const TMachineRecord& r) {
  return FieldText(r.controllerFlags, sizeof r.controllerFlags);
}

std::string UsedDriverOutputFile(const TMachineRecord& r) {
  return FieldText(r.driverOutputFile, sizeof r.driverOutputFile);
}

// The first byte holds the length and the text follows without a terminator. A damaged length
// cannot read past the field: 200 in a 16-byte field yields 15 characters. fieldSize must be at
// least 1, since 0 - 1 wraps to a huge value.
std::string FieldText(const uint8_t* field, size_t fieldSize) {
  const size_t length = std::min<size_t>(field[0], fieldSize - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void SetFieldText(uint8_t* field, size_t fieldSize, const std::string& text) {
  // Longer text is cut to fit. The length must also fit its single byte, so fieldSize may not
  // exceed 256.
  const size_t length = std::min(text.size(), fieldSize - 1);
  field[0] = uint8_t(length);
  // Bytes after the new text keep their old contents; FieldText stops at the stored length, 11 for
  // "AUSGABE.TXT".
  std::memcpy(field + 1, text.data(), length);
}

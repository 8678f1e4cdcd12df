// Dispatch of the machine operations by machine type.
#include "machine/machine_driver.h"

#include "machine/coordinate_driver.h"
#include "machine/cutter_driver.h"
#include "machine/mcg_driver.h"
#include "machine/nc_file_driver.h"
#include "machine/roland_drivers.h"
#include "machine/text_command_driver.h"
#include "machine/vhf_driver.h"

// Routes each machine operation to the driver behind the record's type byte and keeps the shared
// status and tool place up to date around the call. A lookup takes a replacement driver first and
// the program's own otherwise, so it yields a driver for any type number. Operations that may
// shift the tool go through PlaceLost, which forgets the place; a later MoveTo without failure
// makes it known again. OpenMachine has to come first in a run, as it clears the status that
// MoveTo judges by.
uint16_t MachineStatus = 0;
std::string MachineStatusDetail;
TMachinePlace MachinePlace;

// The mask keeps the detail within 7 bits, so the word fits 16 bits: status 9 gives 3 + 256 x 9 =
// 2307, low byte 3 and high byte 9.
uint16_t SerialFailureStatus(int16_t serialStatus) { return uint16_t(3 + 256 * (serialStatus & 127)); }

namespace {

TMachineDriver NoMachine;  // type 1 and every unknown type: the defaults

TMachineDriver* ProgramDriverOf(uint8_t type) {
  switch (type) {
    case 0: return &CutterDriver();
    case 2: return &McgDriver();
    case 3: return &NcFileDriver();
    case 4: return &VhfDriver();
    case 5: return &TextCommandDriver();
    case 6: return &CoordinateDriver();
    case 7: return &EmptyDriver();
    case 8: return &GravographDriver();
    case 9: return &Roland3DDriver();
    case 10: return &Roland2DDriver();
    default: return &NoMachine;
  }
}

// A null entry means the program's own driver. The table does not own its drivers, so a
// replacement must live as long as it is set.
TMachineDriver* ReplacedDrivers[kMachineTypeCount] = {};

TMachineDriver& Driver(const TMachineRecord& record) { return MachineDriverOf(record.machineType); }

// An operation after which the tool may stand anywhere.
TMachineDriver& PlaceLost(const TMachineRecord& record) {
  // Cleared before the driver is called, so the place counts as lost even when the operation
  // fails.
  MachinePlace.known = false;
  return Driver(record);
}

}  // namespace

// The range check comes before the table access: type 11 or above skips the table and ends at
// NoMachine.
TMachineDriver& MachineDriverOf(uint8_t type) {
  if (type < kMachineTypeCount && ReplacedDrivers[type] != nullptr) return *ReplacedDrivers[type];
  return *ProgramDriverOf(type);
}

// The previous driver is looked up before the entry is overwritten. It is never null for a valid
// type, so a caller can put it back later; a type out of range changes nothing and returns null.
TMachineDriver* SetMachineDriver(uint8_t type, TMachineDriver* driver) {
  if (type >= kMachineTypeCount) return nullptr;
  TMachineDriver* previous = &MachineDriverOf(type);
  ReplacedDrivers[type] = driver;
  return previous;
}

void OpenMachine(TMachineRecord& record, TMachineJob* job) {
  MachineStatus = 0;
  PlaceLost(record).OpenMachine(record, job);
}

void PauseBetweenCopies(TMachineRecord& record) { PlaceLost(record).PauseBetweenCopies(record); }
void SwitchOutput(TMachineRecord& record, float number, float action) {
  Driver(record).SwitchOutput(record, number, action);
}
void BeginToolChange(TMachineRecord& record) { PlaceLost(record).BeginToolChange(record); }
float MeasureToolLength(TMachineRecord& record) { return PlaceLost(record).MeasureToolLength(record); }
void EndToolChange(TMachineRecord& record) { PlaceLost(record).EndToolChange(record); }
float ProbeSurface(TMachineRecord& record, float x, float y, float z) {
  return PlaceLost(record).ProbeSurface(record, x, y, z);
}
void MoveTo(TMachineRecord& record, bool rapid, float x, float y, float z) {
  Driver(record).MoveTo(record, rapid, x, y, z);
  // The status is not cleared before the move, so a failure still standing from an earlier
  // operation also leaves the place unknown. The coordinates are stored either way and count only
  // when known is true.
  MachinePlace = TMachinePlace{MachineStatus == 0, x, y, z};
}
void SetSpindleSpeed(TMachineRecord& record, float rpm) { Driver(record).SetSpindleSpeed(record, rpm); }
void SendToolNumber(uint16_t tool, TMachineRecord& record) { Driver(record).SendToolNumber(tool, record); }
void OpenToolClamp(TMachineRecord& record) { Driver(record).OpenToolClamp(record); }
void CloseToolClamp(TMachineRecord& record) { Driver(record).CloseToolClamp(record); }
void StartSpindle(TMachineRecord& record) { Driver(record).StartSpindle(record); }
void StopSpindle(TMachineRecord& record) { Driver(record).StopSpindle(record); }
void NoteNewContour(TMachineRecord& record) { Driver(record).NoteNewContour(record); }
void SetFeedXY(TMachineRecord& record, float feed) { Driver(record).SetFeedXY(record, feed); }
void SetFeedZ(TMachineRecord& record, float feed) { Driver(record).SetFeedZ(record, feed); }
void CloseMachine(TMachineRecord& record, bool flag) { PlaceLost(record).CloseMachine(record, flag); }
void FinishMachineRun(TMachineRecord& record) { CloseMachine(record, true); }
void AbortMachine(TMachineRecord& record) { PlaceLost(record).AbortMachine(record); }
bool StopMachineAtOperator(TMachineRecord& record) { return PlaceLost(record).StopAtOperator(record); }
bool HasMachineFeature(TMachineRecord& record, uint16_t feature) {
  return Driver(record).HasMachineFeature(record, feature);
}
void BeginManualMode(TMachineRecord& record) { PlaceLost(record).BeginManualMode(record); }

bool ReadManualPosition(TMachineRecord& record, float& x, float& y, uint16_t& misses) {
  if (Driver(record).ReadManualPosition(record, x, y)) {
    // A success takes back one miss instead of clearing the count: after 3 misses, one good
    // reading leaves 2.
    if (misses > 0) --misses;
    return true;
  }
  x = 0.0f;
  y = 0.0f;
  ++misses;
  return false;
}

void EndManualMode(TMachineRecord& record) { PlaceLost(record).EndManualMode(record); }
void ReleaseMachineDriver(TMachineRecord& record) { PlaceLost(record).ReleaseMachineDriver(record); }
void ReadMachinePosition(TVectorRecord& position, TMachineRecord& record) {
  Driver(record).ReadMachinePosition(position, record);
}

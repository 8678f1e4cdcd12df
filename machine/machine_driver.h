// The one set of operations through which everything talks to a connected
// machine. Each takes the machine settings record and hands the call to the
// driver of its machine type (the record's first byte); a type without such
// an operation does nothing and returns the fixed default.
//
// Machine types: 0 HPGL-type cutter, 1 none, 2 LANG MCG, 3 NC program file,
// 4 vhf, 5 text-command controller, 6 coordinate controller, 7 empty driver,
// 8 Gravograph, 9 Roland 3D, 10 Roland 2D; above 10 as 1.
//
// MachineStatus: 0 no failure; low byte the kind, high byte the detail.
// OpenMachine clears it before the driver runs; drivers set 3 + 256 x
// (SerialStatus and 127) for a serial failure. Coordinates are machine
// millimetres, feeds millimetres per second.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"
#include "model/vector_records.h"

struct TMachineJob;  // the element list of a machine run

extern uint16_t MachineStatus;
// What the report of MachineStatus adds in words (the file written short and
// why); set with the status, cleared when the status is reported.
extern std::string MachineStatusDetail;

constexpr uint16_t kMachineStatusFileNotOpened = 1;  // an output file could not be created (message 28)
constexpr uint16_t kMachineStatusStopped = 5;        // the operator stopped the run (no report of its own)
constexpr uint16_t kMachineStatusNotAvailable = 11;  // the operator was told
constexpr uint16_t kMachineStatusFileShort = 12;     // an output file was written short (message 8)
constexpr uint8_t kMachineTypeCount = 11;

// Where the last move sent through MoveTo leaves the tool, as far as the
// program knows it. Not known before the first move after OpenMachine, after a
// move that failed (MachineStatus set), nor after an operation with which the
// machine may move by itself or by hand (probing, tool measuring and changing,
// manual mode, a pause between copies, a stop, a close). Callers that move
// from an unknown place to a new one (the jog window) use it to go up first.
struct TMachinePlace {
  bool known = false;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // machine mm; z grows downwards from 0
};
extern TMachinePlace MachinePlace;

// Turns a serial failure into MachineStatus kind 3.
uint16_t SerialFailureStatus(int16_t serialStatus);

// A machine driver: every operation defaults to what a type without it
// does. Drivers override what their machine has.
class TMachineDriver {
 public:
  virtual ~TMachineDriver() = default;
  virtual void OpenMachine(TMachineRecord&, TMachineJob*) {}
  virtual void PauseBetweenCopies(TMachineRecord&) {}
  virtual void SwitchOutput(TMachineRecord&, float /*number*/, float /*action*/) {}
  virtual void BeginToolChange(TMachineRecord&) {}
  virtual float MeasureToolLength(TMachineRecord&) { return -1.0f; }
  virtual void EndToolChange(TMachineRecord&) {}
  virtual float ProbeSurface(TMachineRecord&, float, float, float) { return 0.0f; }
  virtual void MoveTo(TMachineRecord&, bool /*rapid*/, float, float, float) {}
  virtual void SetSpindleSpeed(TMachineRecord&, float /*rpm*/) {}
  virtual void SendToolNumber(uint16_t /*tool*/, TMachineRecord&) {}
  virtual void OpenToolClamp(TMachineRecord&) {}
  virtual void CloseToolClamp(TMachineRecord&) {}
  virtual void StartSpindle(TMachineRecord&) {}
  virtual void StopSpindle(TMachineRecord&) {}
  virtual void NoteNewContour(TMachineRecord&) {}
  virtual void SetFeedXY(TMachineRecord&, float /*mm/s*/) {}
  virtual void SetFeedZ(TMachineRecord&, float /*mm/s*/) {}
  virtual void CloseMachine(TMachineRecord&, bool /*flag*/) {}
  virtual void AbortMachine(TMachineRecord&) {}
  // The operator stopped the run between two commands: the command in
  // hand goes out whole, then the driver's stop sequence (the lift to Z 0
  // where the tool stands, the spindle off), nothing more of the job. False
  // for a driver without one on this output: the run then parks, stops the
  // spindle and aborts as after any other failure.
  virtual bool StopAtOperator(TMachineRecord&) { return false; }
  virtual bool HasMachineFeature(TMachineRecord&, uint16_t /*feature*/) { return false; }
  virtual void BeginManualMode(TMachineRecord&) {}
  virtual bool ReadManualPosition(TMachineRecord&, float& /*x*/, float& /*y*/) { return false; }
  virtual void EndManualMode(TMachineRecord&) {}
  virtual void ReleaseMachineDriver(TMachineRecord&) {}
  virtual void ReadMachinePosition(TVectorRecord& /*position*/, TMachineRecord&) {}
};

// The driver behind a machine type (types above 10 have the driver of 1).
TMachineDriver& MachineDriverOf(uint8_t type);
// Puts a driver behind a type 0..10 (a test's recording driver, say);
// nullptr puts the program's own back. Returns the one it replaces.
TMachineDriver* SetMachineDriver(uint8_t type, TMachineDriver* driver);

void OpenMachine(TMachineRecord& record, TMachineJob* job);
void PauseBetweenCopies(TMachineRecord& record);
void SwitchOutput(TMachineRecord& record, float number, float action);
void BeginToolChange(TMachineRecord& record);
float MeasureToolLength(TMachineRecord& record);
void EndToolChange(TMachineRecord& record);
float ProbeSurface(TMachineRecord& record, float x, float y, float z);
void MoveTo(TMachineRecord& record, bool rapid, float x, float y, float z);
void SetSpindleSpeed(TMachineRecord& record, float rpm);
void SendToolNumber(uint16_t tool, TMachineRecord& record);
void OpenToolClamp(TMachineRecord& record);
void CloseToolClamp(TMachineRecord& record);
void StartSpindle(TMachineRecord& record);
void StopSpindle(TMachineRecord& record);
void NoteNewContour(TMachineRecord& record);
void SetFeedXY(TMachineRecord& record, float feed);
void SetFeedZ(TMachineRecord& record, float feed);
void CloseMachine(TMachineRecord& record, bool flag);
void FinishMachineRun(TMachineRecord& record);  // CloseMachine with flag true
void AbortMachine(TMachineRecord& record);
bool StopMachineAtOperator(TMachineRecord& record);
// Feature 1: manual mode with position read-back; 2: tool length measurement.
bool HasMachineFeature(TMachineRecord& record, uint16_t feature);
void BeginManualMode(TMachineRecord& record);
// True: x, y hold the position reached by hand and misses goes down by 1
// when above 0. False: x = y = 0 and misses goes up by 1.
bool ReadManualPosition(TMachineRecord& record, float& x, float& y, uint16_t& misses);
void EndManualMode(TMachineRecord& record);
void ReleaseMachineDriver(TMachineRecord& record);
void ReadMachinePosition(TVectorRecord& position, TMachineRecord& record);

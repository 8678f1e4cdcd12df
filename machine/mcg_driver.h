// The LANG MCG controller of machine type 2: driven live over the serial
// port with single command bytes and binary parameters (numbers big-endian),
// positions kept in motor steps (round(mm / Step) of the machine record).
// Its outputs switch spindle (12, 13), tool clamp (1), tool-change flap
// (2, 7), spray (0) and suction (8); job outputs 0..16 are 2..18. While the
// port is in use a small panel "MCG-Übertragung" at the lower right shows the
// connection, the outputs and the speed channel.
//
//   bytes sent            reply      meaning
//   85 / 84               -          start / end of transmission
//   65 48                 -          zero the position counters
//   97 v / 98 v           -          parameters a and b
//   96 v                  -          speed byte 1..127 (127 = 28000 steps/s)
//   102 48+c              -          speed channel c: 0 Z feed, 1 rapid,
//                                    2 XY feed, 3 measuring runs
//   104 48+n / 103 48+n   -          output n on / off
//   123 n                 -          pulse output n (n at most 7)
//   116 n                 -          controller wait of n units (1..255)
//   128 hi lo             -          spindle speed / 100 (at most 50000 rpm)
//   48 X Y Z              -          absolute rapid, 24-bit counts each
//   16+d dx dy dz         -          relative move, magnitudes up to 255
//   32+d dx dy dz         -          the same, 16 bits each (up to 65535)
//   108                   1 byte     ready poll: 32, 36 or 69 is ready
//   53                    3 x 24 bit the position counters
//   55 / 51               16 bit / - measuring run until the probe switches
//                                    (the count of steps) / its end
//   68 / 69               -          joystick mode on / off
//   142                   1 byte     inputs E7..E0, active low: bit 5 clear
//                                    is probe contact, 255 no contact at all
// Direction bits d: 8, plus 4 when X decreases, 2 Y, 1 Z.
//
// Every command sends nothing while MachineStatus is set; a serial failure
// after a command becomes MachineStatus 3 + 256 x (SerialStatus and 127).
// "Purge" here drops only what came from the controller: what the program
// wrote stays on its way (a dropped packet would move the machine wrongly).
// After the operator's Esc in a held wait on a line with a handshake the
// packet in hand still goes out whole (a command byte without its
// parameters would take the next bytes as them), then the lift (channel 1,
// speed 127, a rapid 48 to Z 0 where the last packet left the controller)
// and outputs 12 and 13 off, nothing more of the job.
//
// The probing commands call McgOpenMachine, McgMeasuringMove,
// McgTestInputs, McgBeginToolChange and McgProbeSurface directly.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_driver.h"
#include "ui/panels.h"

constexpr int16_t kMsgMcgToolChangeWarning = 6130;  // clamp released or joystick at a tool change
constexpr int16_t kMsgMcgSpindleClampReleased = 4981;  // the spindle asked to start with the clamp released
constexpr int16_t kMsgMcgBadSteps = 6131;           // a step of 0 or not finite: the open is refused

// TMcgStateBits: bits 0-1 the speed channel, then one flag per panel row.
constexpr uint16_t kMcgChannelMask = 3;
constexpr uint16_t kMcgConnected = 4;
constexpr uint16_t kMcgSpindleOn = 8;
constexpr uint16_t kMcgClampReleased = 16;
constexpr uint16_t kMcgFlapOpen = 32;
constexpr uint16_t kMcgJoystick = 64;
constexpr uint16_t kMcgSprayOn = 128;
constexpr uint16_t kMcgSuctionOn = 256;
constexpr uint16_t kMcgMeasuring = 512;
constexpr uint16_t kMcgWaiting = 1024;

constexpr int32_t kMcgLargestCount = 8388607;  // of a 24-bit two's complement count
constexpr uint8_t kMcgProbeContactBit = 32;     // input E5, clear on contact

// The driver's state, made by the first open and kept until program exit.
struct TMcgDriverState {
  uint8_t kindMark = 2;
  int32_t positionX = 0, positionY = 0, positionZ = 0;  // steps, as last commanded
  uint8_t lastChannel = 255;    // 255 unknown
  uint8_t lastSpeedByte = 255;  // 255 unknown
  uint8_t notYetZeroed = 1;
  TPopupFrame panel{};          // open while panel.saved is not 0
  uint16_t stateBits = 0;
  int32_t shownBits = -1;       // the bits last drawn; -1 draws every row
  uint16_t savedBits = 0;       // taken at the start of a tool change
};
extern TMcgDriverState* McgState;  // null until the first open
// The words the last measuring move left on prompt line 1 (empty when it
// ended on a contact).
extern std::string McgMeasuringMoveNote;

TMachineDriver& McgDriver();

// Step count of a length: round(mm / step), within the 24-bit counts.
int32_t McgStepCount(float mm, float step);
// The speed byte of a feed (mm/s) on an axis of that step: 1..127.
uint8_t McgSpeedByte(float feed, float step);

void McgOpenMachine(TMachineRecord& r, bool suction, bool spray);
void McgCloseMachine(TMachineRecord& r);
void McgMoveTo(TMachineRecord& r, bool rapid, float x, float y, float z);
void McgSetFeedXY(TMachineRecord& r, float feed);
void McgSetFeedZ(TMachineRecord& r, float feed);
void McgSetSpindleSpeed(TMachineRecord& r, float rpm);
void McgStartSpindle(TMachineRecord& r);
void McgStopSpindle(TMachineRecord& r);
void McgOpenToolClamp(TMachineRecord& r);
void McgCloseToolClamp(TMachineRecord& r);
// Job output number 0..16 (output number + 2); action 1 on, 2 off, 3 pulse.
void McgSwitchOutput(TMachineRecord& r, float number, float action);
// Spindle, spray and suction off, the flap opened with openFlap; a change
// begun with the clamp released or in joystick mode is warned of.
void McgBeginToolChange(TMachineRecord& r, bool openFlap);
void McgEndToolChange(TMachineRecord& r);
// Polls 108 until the controller is ready; false after a serial failure or
// when the operator left a controller that stays busy with Esc (status 5).
bool McgWaitUntilReady();
// The tool length on the sensor (count x StepZ); 0 when the line failed.
float McgMeasureToolLength(TMachineRecord& r);
// A measuring run down at (x, y, z): count x StepZ; -1 when the line failed.
float McgProbeSurface(TMachineRecord& r, float x, float y, float z);
void McgBeginManualMode(TMachineRecord& r);
bool McgReadManualPosition(TMachineRecord& r, float& x, float& y);
void McgEndManualMode(TMachineRecord& r);
// What the input test shows for an input byte: eight binary digits (E7
// first) and " kein Kontakt" for 255, " Kontakt     " for any other.
std::string McgInputText(uint8_t inputs);
// The input test: the inputs as eight binary digits at cell (1, 2) until
// Esc is confirmed or the line fails.
void McgTestInputs(TMachineRecord& r);
// Searches from (x0, y0, z0) in steps of 1, 0.2, 0.04, 0.008 and 0.001 mm,
// upwards in Z (vertical) or along the angle (degrees) in the plane, at most
// maxTravel. Lift mode 0 or 2 lifts to Z 0 before, 0 or 1 after. True only
// when the search ended on a contact at the finest step: x, y, z the last
// point short of it. False (x, y, z the start point and a note on prompt
// line 1) after travel exceeded, a line failure, Esc or a failed open.
bool McgMeasuringMove(bool vertical, uint8_t liftMode, TMachineRecord& r, float x0, float y0, float z0,
                      float angle, float maxTravel, float& x, float& y, float& z);
// Closes the status panel.
void McgReleaseDriver();
// At program exit: the panel closed and the state freed.
void McgFreeDriverState();

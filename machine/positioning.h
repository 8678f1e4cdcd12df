// Positioning and point digitising: the guarded wrappers round the jog
// window through which the direct-control code teaches positions, the
// digitising of points into a layer, and the small machine routines of the
// surface probing.
//
// RunPositioning opens and closes the machine itself (except when opening
// fails: then it returns at once and leaves MachineStatus for the caller);
// its callers must not hold the machine open. Whether the operator
// cancelled the jog window is AbortFlag (ui/common_dialogs.h): 1 after a
// cancel; callers test it before they store what came back.
//
// A digitised point is two vector records appended to the chosen layer,
// relative to the current clamping position c (lower-case axis letters
// reverse the axis):
//   type 11 (contour start)  x - c.x, y - c.y, 0
//   type 12 (3D point)       x - c.x, y - c.y, z - c.z   (XYZ mode)
//   type 10 (line point)     x - c.x, y - c.y, 0         (XY mode)
// so each point is a contour of length zero that the drawing shows as a dot.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"
#include "model/vector_records.h"

struct TMachineJob;

// RunPositioning option flags.
constexpr uint8_t kPositionX = 1;  // bits 1, 2, 4, 8: the axes positioned and
constexpr uint8_t kPositionY = 2;  // written back, also the jog window's axis flags
constexpr uint8_t kPositionZ = 4;
constexpr uint8_t kPositionA = 8;
constexpr uint8_t kPositionAxes = 15;
constexpr uint8_t kPositionRequired = 16;       // without it the call does nothing
constexpr uint8_t kPositionNoParkQuestion = 32;
constexpr uint8_t kPositionSameToolOnly = 64;   // refused while SpindleTool is not CurrentTool
constexpr uint8_t kPositionParkAtToolChange = 128;  // bracket: park XY at Z 0 before Begin/EndToolChange
// The values the callers use.
constexpr uint8_t kPositionProbeStart = 55;    // X, Y, Z, no park question
constexpr uint8_t kPositionClampOrPlace = 23;  // X, Y, Z with park question
constexpr uint8_t kPositionApproach = 19;      // X, Y with park question

// Messages.
constexpr int16_t kMsgParkQuestion = 1209;
constexpr int16_t kMsgSpindleToolNotCurrent = 1517;
constexpr int16_t kMsgChangeToolFirst = 1518;
constexpr int16_t kMsgControllerPosition = 2715;
constexpr int16_t kMsgTakeOver = 44;
constexpr int16_t kMsgDigitiseTitle = 2148;
constexpr int16_t kMsgTargetLayer = 1423;
constexpr int16_t kMsgDigitiseXyz = 2149;
constexpr const char* kWrongMachineTypeText = "Error MaschTyp!";
constexpr int32_t kDigitiseDefaultLayer = 14;

// The jog window that positioning and digitising open: RunJogWindow (a test
// puts its own here to play the operator).
using TJogWindowProc = void (*)(const std::string& caption, const std::string& axisText, float& x,
                                uint8_t axisFlags, uint8_t mode, TMachineRecord& machine, float& a, float& z,
                                float& y);
extern TJogWindowProc PositioningJogWindow;

// The positioning dialog. Types 1 and 3 (and any type above 10) cannot be
// positioned: "Error MaschTyp!". Type 10 has no Z and A. An empty axis text
// becomes "Input " and the letters of the flagged axes. The job goes to
// OpenMachine; readBack switches the jog window's position read-back on.
// x, y, z, a: start values, and afterwards the flagged axes as positioned.
// teachesPark: the axes positioned are the park position itself; they are
// the machine's park position before the park question, which then goes
// to the place just taught (not after a cancel).
void RunPositioning(const std::string& caption, const std::string& axisText, uint8_t flags,
                    bool toolChangeBracket, TMachineJob* job, TMachineRecord& machine, float& a, float& z,
                    float& y, float& x, bool readBack, bool teachesPark = false, int jogMode = -1);
// jogMode: the jog window's mode when not -1 (kJogModeToolLength measures
// the tool); otherwise read-back or none by readBack.
// The teach-in of a probe start position: flags 55, no bracket, no job, A a
// local 0, read-back when a probe is fitted.
void TeachProbeStart(const std::string& caption, TMachineRecord& machine, float& x, float& y, float& z);

// Point digitising (types 2, 5, 6, 7 and 10): asks for the layer and XY or
// XYZ mode, then opens the jog window again and again (Z kept) and appends
// every new position taken with OK to the layer, until the operator cancels
// or the machine fails. Ends with a lift, the park question and the machine
// record stored.
void RunPointDigitising(TMachineRecord& machine, TMachineJob* job);
// The two records of a digitised point at machine (x, y, z).
void MakeDigitisedPoint(const TMachineRecord& machine, float x, float y, float z, bool withZ,
                        TVectorRecord (&records)[2]);

// --- machine routines of the surface probing ----------------------------------------------
// OpenMachine, only for the probing machine (type 2).
void OpenMachineForProbing(TMachineRecord& machine, TMachineJob* job);
// Machine position to workpiece: each result axis takes the input axis its
// letter names ("X", "Y", "Z"; lower case negated; another letter keeps the
// axis), then the clamping position is added and the length of the tool in
// the spindle taken from Z.
void MapProbeToWorkpiece(const TMachineRecord& machine, float& x, float& y, float& z);
// LastPositionX, LastPositionY from (x, y, 0) mapped as above.
void SetLastProbePosition(TMachineRecord& machine, float x, float y);
void MoveProbeRapid(TMachineRecord& machine, float x, float y, float z);
// Clears MachineStatus, lifts to Z 0 at (x, y) and goes to the park XY at Z 0.
void LiftAndPark(TMachineRecord& machine, float x, float y);
bool IsProbingMachine(const TMachineRecord& machine);
// Probes down from (x, y, z); the Z of contact, -1 on failure.
float ProbeSurfaceAt(TMachineRecord& machine, float x, float y, float z);
// FinishMachineRun, then the machine error reported.
void FinishProbing(TMachineRecord& machine);

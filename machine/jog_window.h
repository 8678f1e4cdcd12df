// The jog window: the one window in which the operator moves the connected
// machine by hand. It opens at the right edge of the main window, shows the
// target X, Y, Z and A, jogs the machine step by step with buttons, the
// numeric keypad and the cursor keys, and lets the operator take the reached
// value of each axis over as the result (teach-in). Optionally the
// controller is moved by its own manual means while the window reads the
// position back, or the tool length is measured and offered as Z.
//
// The window is modal and never opens or closes the machine: the caller has
// opened it (OpenMachine) before. Every target is sent as a rapid MoveTo,
// and only while MachineStatus is 0; the caller reports a status left set
// (ReportMachineError). The way to the start at Z 0 keeps the order of every
// other rapid: up first where the last move left the tool below Z 0
// (MachinePlace), then across, then down.
//
// Ending: OK writes the four taken values to x, y, z and a; cancel (the
// "Esc" button or the right mouse button, confirmed) writes nothing and sets
// AbortFlag to 1 (ui/common_dialogs.h). The window never clears AbortFlag:
// callers clear it before they open the window and test it afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"

// Axis flags: which axes take part. Only Z and A are read here: they enable
// the Z/A panel and the take-over of Z and A.
constexpr uint8_t kJogAxisX = 1;
constexpr uint8_t kJogAxisY = 2;
constexpr uint8_t kJogAxisZ = 4;
constexpr uint8_t kJogAxisA = 8;
constexpr uint8_t kJogAxesAll = 15;

// Mode: bits 0-1 the extra function of the mode button, bit value 4 keeps Z
// (no lift of Z to 0 when the window opens and when it closes).
constexpr uint8_t kJogModeNone = 0;
constexpr uint8_t kJogModeReadBack = 1;    // manual mode with position read-back (feature 1)
constexpr uint8_t kJogModeToolLength = 2;  // tool length measurement (feature 2, tool length method 1)
constexpr uint8_t kJogModeKeepZ = 4;

// Runs the jog window. x, y, z (mm) and a (degrees) are the start values and,
// on OK, the taken values. A mode function the machine does not offer is
// dropped before anything is drawn.
void RunJogWindow(const std::string& caption, const std::string& axisText, float& x, uint8_t axisFlags,
                  uint8_t mode, TMachineRecord& machine, float& a, float& z, float& y);

// The position input of the relief probing: "Position eingeben" over all four
// axes, with the position read-back when a probe is fitted (ProbePresent);
// A is a local 0.
void EnterProbePosition(TMachineRecord& machine, float& x, float& y, float& z);

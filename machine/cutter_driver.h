// The HPGL-type cutter of machine type 0 and the empty driver of type 7.
//
// The cutter takes HPGL-style commands over the serial port, each ended by
// CR; positions are motor steps (millimetres / axis step, whole numbers, Z
// with its own sign). It keeps no state: every move and feed sends its
// command. It never clears SerialStatus, so a serial failure stops all
// further output until the next OpenMachine. After the operator's Esc in a
// held wait on a line with a handshake the command in hand still goes out
// whole, then the lift ("ZM" to Z 0 where the last move left the tool) and
// "!MC0;", nothing more of the job.
//
// The empty driver accepts every operation and does nothing; its tool length
// measurement gives 0.0. A run with it goes through without a machine.
#pragma once

#include "machine/machine_driver.h"

TMachineDriver& CutterDriver();
TMachineDriver& EmptyDriver();

// The drivers of the plotter-style engravers: Roland 3D (type 9, moves in X,
// Y and Z), Roland 2D (type 10, tool-up and tool-down moves in X and Y) and
// Gravograph (type 8, X, Y and Z).
//
// Commands go to the serial port, or with ComPort 0 line by line (CR LF) into
// the export file in the program folder: "MKontr_Roland.DAT" for types 9 and
// 10, "MKontr_Gravo.DAT" for type 8. Positions are motor steps; a move that
// changes no compared axis by at least MinMoveDistance is not sent; speeds
// are sent only when they change. On the port a command is its text alone:
// the machine separates commands by their letters ("V 100F 100").
// After the operator's Esc in a held wait on a line with a handshake the
// command in hand still goes out whole, then the lift and the spindle off:
// types 9 and 8 a rapid to Z 0 where the last move left the tool and "!MC 0"
// (type 8 "! 0" while its spindle runs), type 10 "^PU;!MC0;".
#pragma once

#include <string>

#include "machine/machine_driver.h"

constexpr const char* kRolandExportFile = "MKontr_Roland.DAT";
constexpr const char* kGravographExportFile = "MKontr_Gravo.DAT";

TMachineDriver& Roland3DDriver();
TMachineDriver& Roland2DDriver();
TMachineDriver& GravographDriver();


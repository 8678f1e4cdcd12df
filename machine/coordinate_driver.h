// The coordinate controller of machine type 6 ("PC - NC"): short text
// commands over the serial port, one per line ended by CR, coordinates and
// feeds in thousandths. Feed moves after the first go relative to the last
// position, axis by axis, in whichever of the relative and the absolute form
// is shorter; the position kept stays on the controller's 0.001 mm grid.
// Operations the controller has no command for only mark that the next feed
// line must repeat its mode prefix "V9,".
//
// The controller cannot measure tools: it offers no feature.
//
// After the operator's Esc in a held wait on a line with a handshake the
// command in hand still goes out whole, then a rapid to Z 0 where the tool
// stands ("V0,"); the controller has no spindle command.
#pragma once

#include "machine/machine_driver.h"

TMachineDriver& CoordinateDriver();

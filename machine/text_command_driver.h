// The text-command controller of machine type 5 ("Kuhlmann"): readable text
// commands over the serial port, moves and arcs in millimetres with three
// decimals, feeds in metres per minute, numbered outputs, timed pauses, a
// spindle-speed code, a polled tool sensor and a position query. Opening
// runs the controller's handshake with the axis resolutions and travels.
// Feed moves of one Z level go through the arc-fitting buffer and leave as
// "AB" arcs where they lie on a circle; every other command empties the
// buffer first, so the controller gets everything in the run's order.
//
// A serial failure becomes MachineStatus 3 + 256 x (SerialStatus and 127)
// and SerialStatus starts clean; from then on nothing is sent. After the
// operator's Esc in a held wait on a line with a handshake the command in
// hand still goes out whole, then the lift ("V" at the rapid feed, "Z" to
// Z 0 where the tool stands) and "FKSA", nothing more of the job.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_driver.h"

TMachineDriver& TextCommandDriver();

// The code 0..127 the controller takes for a spindle speed above 127 rpm.
uint8_t SpindleSpeedCode(float rpm);
// Three decimals without trailing zeros or point: 12.5, 12, -3.25.
std::string ThreeDecimalText(double value);
// The next number of an answer (characters 0-9 + - .); text keeps what
// follows it. 0 when there is none or it does not convert.
double ParseNextNumber(std::string& text);

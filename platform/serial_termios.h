// The terminal settings a serial line asks for, apart from applying them, so
// that tests can check them for every combination.
#pragma once

#include <termios.h>

#include "platform/serial_line.h"

namespace plat {

// Raw mode with the baud rate, data bits, parity, stop bits and XON/XOFF of
// the settings on top of current. False (out unchanged) for a baud rate
// outside 1200..115200 or one the system has no code for, data bits outside
// 5..8, a parity letter or stop-bit count it does not know.
bool BuildSerialTermios(const TSerialConfig& config, const termios& current, termios& out);

}  // namespace plat

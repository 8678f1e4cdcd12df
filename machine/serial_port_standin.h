// TEMPORARY STAND-IN for the serial port, to be replaced when it is built.
// No serial port can be opened yet: opening reports the port as not open
// (status 8), so nothing is ever sent. Callers: app/program_start.cpp and
// machine/hpgl_writer.cpp.
#pragma once

#include <cstdint>

// 0 or the reason of the last failure (8: the port is not open, 1000: Esc
// confirmed during a wait).
extern int16_t SerialStatus;

void OpenSerialPort(uint8_t port, uint32_t baudRate, char parity, uint8_t stopBits, uint8_t dataBits,
                    uint8_t handshake, uint8_t charDelay);
void CloseSerialPort();
// True when SerialStatus is 0.
bool WaitSerialReady();
// Sends nothing while SerialStatus is not 0.
void SendSerialByte(uint8_t b);

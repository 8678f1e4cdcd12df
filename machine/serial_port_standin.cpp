// TEMPORARY STAND-IN: see serial_port_standin.h.
#include "machine/serial_port_standin.h"

// OpenSerialPort sets status 8, after which WaitSerialReady answers false; sending and closing
// leave the status alone.
int16_t SerialStatus = 0;

void OpenSerialPort(uint8_t, uint32_t, char, uint8_t, uint8_t, uint8_t, uint8_t) { SerialStatus = 8; }
void CloseSerialPort() {}
bool WaitSerialReady() { return SerialStatus == 0; }
void SendSerialByte(uint8_t) {}

// The one serial port through which the program drives a machine, plotter,
// cutter or laser: opened with the settings of the machine or plotter record,
// bytes sent one at a time under the line's handshake (CTS, DSR or XON/XOFF)
// and an optional pause per character, single bytes received under several
// waiting rules, and one status word that every driver tests after each step.
//
// Every wait polls the clock of the line (plat::TSerialLine). A wait that
// lasts shows message 759 on the prompt line, after which Esc ends it; a held
// handshake asks every 10 minutes whether to stop waiting.
//
// SerialStatus: 0 ok; 5 no byte arrived in time; 6 the user gave up waiting
// for the handshake; 7 the port was opened but its settings were not applied;
// 8 the port is not open (or its line is gone); 9 a receive ended without a
// byte; 1000 Esc was pressed and confirmed during a wait. Only OpenSerialPort
// sets it back to 0; once it is non-zero nothing more is sent.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_line.h"

constexpr int16_t kSerialWaitingMessage = 759;  // the machine does not answer
constexpr int16_t kSerialStopQuestion = 29;     // stop the operation?
constexpr uint32_t kSerialStopQuestionMs = 600000;
constexpr uint32_t kSerialInputTimeoutMs = 30000;
constexpr uint32_t kSerialShortWaitMs = 500;

extern bool SerialPortOpen;
extern uint8_t SerialHandshake;  // 1 CTS, 2 DSR, 3 XON/XOFF, 4 and 255 none, other DSR
extern uint8_t SerialCharDelay;  // ms before each character
extern int16_t SerialStatus;
extern int32_t SerialWaitMessageDelay;  // ms before a wait shows its message; 2000

// The line the port runs on: the system's, or a test's fake.
extern plat::TSerialLine* SerialLine;

// What a wait asks of the operator; app-level defaults (the prompt line, the
// Esc question of the toolkit, a yes/no box). Tests put their own in place.
struct TSerialOperator {
  bool (*escConfirmed)();                        // a key waits and it is a confirmed Esc
  void (*clearKeys)();                           // empties the key buffer
  void (*showWaiting)(const std::string& text);  // prompt line 1
  void (*clearWaiting)();                        // the panel background again
  bool (*askStop)(const std::string& text);      // yes/no: true for Yes
};
extern TSerialOperator SerialOperator;

void OpenSerialPort(uint8_t port, uint32_t baudRate, char parity, uint8_t stopBits, uint8_t dataBits,
                    uint8_t handshake, uint8_t charDelay);
void CloseSerialPort();
void PurgeSerialPort();
void ClearSerialInput();
uint16_t GetSerialInputCount();
bool IsSerialPortBusy();
void WaitWhileSerialBusy();
bool WaitSerialReady();
void SendSerialByte(uint8_t b);
// The text (at most 255 characters) and then the terminator.
void SendSerialLine(const std::string& text, char terminator);
// Waits on the handshake without time limit, only Esc ends the wait (1000);
// message 759 shows after the wait delay. The byte is written in every case.
void SendSerialByteQuiet(uint8_t b);
void WriteSerialByte(uint8_t b);
void WaitForSerialInput();
uint8_t ReadSerialByteRaw();
char ReceiveSerialByte();
uint8_t ReceiveSerialByteShortWait();
char ReceiveSerialByteUntilEsc();
char ReceiveSerialByteWithin(int32_t limitMs);

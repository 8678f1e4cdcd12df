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
// SerialStatus: 0 ok; 5 no byte arrived in time, or the line took none
// while its handshake did not hold it; 6 the user gave up waiting
// for the handshake; 7 the port was opened but its settings were not applied;
// 8 the port is not open (or its line is gone); 9 a receive ended without a
// byte; 1000 Esc was pressed and confirmed during a wait. Only OpenSerialPort
// sets it back to 0; once it is non-zero nothing more is sent.
//
// Stop, failure and close: the moment a wait ends in a status (Esc, the
// stop question, a time limit, a line that went away) the bytes written but
// not yet passed on by the system are dropped, so a machine that reads on
// later gets nothing the operator stopped; PurgeSerialPort drops them as
// well (the callers' stop). A driver that keeps no more than one command in
// the line may keep it at Esc or at the stop question
// (SerialStopKeepsOutput), close it and stop the machine
// (SendSerialAfterStop); the close then lets the line pass that on.
// SendSerialCommand does all of that for one command of a live driver, and
// StopSerialBetweenCommands for a stop the run itself makes between two
// commands. Where those closing bytes cannot go out whole, SerialStopUnsent
// says so for the run's report.
// CloseSerialPort after a failure drops them too (never a stop sequence
// that went out whole); after a run that went well it first lets the line
// pass them on, under the waits' rules (message 759, Esc), and says whether
// the machine's side took them or, where the line cannot tell (a pty), that
// they were handed to the line. SerialFailure keeps what the report of a
// failure says: the port, what went wrong, what was last sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/serial_line.h"

constexpr int16_t kSerialWaitingMessage = 759;  // the machine does not answer
constexpr int16_t kSerialStopQuestion = 29;     // stop the operation?
constexpr uint32_t kSerialStopQuestionMs = 600000;
constexpr uint32_t kSerialInputTimeoutMs = 30000;
constexpr uint32_t kSerialShortWaitMs = 500;
// After the operator stopped: a line that takes none of the closing bytes
// for this long (or does not pass them on) is given up.
constexpr uint32_t kSerialStopSendMs = 5000;

extern bool SerialPortOpen;
extern uint8_t SerialHandshake;  // 1 CTS, 2 DSR, 3 XON/XOFF, 4 and 255 none, other DSR
extern uint8_t SerialCharDelay;  // ms before each character
extern int16_t SerialStatus;
// Set by a driver around a command it can close after a stop: Esc in a held
// wait then leaves what waits in the line (the driver keeps no more than
// that command in it) and SendSerialAfterStop goes on from there.
extern bool SerialStopKeepsOutput;
extern int32_t SerialWaitMessageDelay;  // ms before a wait shows its message; 2000
// After a stop, the bytes that close what the machine was given (the rest
// of the command in hand, the driver's stop sequence) did not all go out:
// the tool may stand in the work with the spindle on. Cleared at open.
extern bool SerialStopUnsent;
constexpr int16_t kMsgSerialStopUnsent = 7820;  // the stop sequence was not sent
constexpr int16_t kMsgSerialStopByHand = 7821;  // stop the machine by hand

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
  // The run's bytes went out well (message 4681 or 4682); may be empty.
  void (*showDone)(const std::string& text);
};
extern TSerialOperator SerialOperator;

// Called once as a wait on a held line begins (the handshake holds, or the
// line takes no byte), before the wait: the output run shows where the job
// stands when the machine holds it. Empty outside a run.
extern void (*SerialHoldBegins)();

// What went wrong on the line, for the words of its report.
enum class TSerialFault : uint8_t {
  kNone,
  kNotOpened,        // the port did not open (SerialFailure.openFault says why)
  kSettingsRefused,  // the system refused the line settings
  kLineClosed,       // the line hung up or failed while open
  kNoAnswer,         // no byte came in time
  kWrongAnswer,      // an answer came that the machine should not give
  kUnreadable,       // an answer came that cannot be read (line noise)
  kGivenUp,          // the operator gave up waiting for the handshake
  kStopped,          // Esc during a wait
};

// The first failure since the port was last opened.
struct TSerialFailure {
  TSerialFault fault = TSerialFault::kNone;
  int16_t status = 0;        // SerialStatus it came with
  uint8_t port = 0;
  std::string path;          // the host path of the port
  plat::TSerialOpenFault openFault = plat::TSerialOpenFault::kNone;
  std::string lastSent;      // the last bytes written before it (at most 64)
  bool packets = false;      // the driver spoke in binary packets
  std::string lastPacket;    // then: the bytes of the packet in hand (at most 64)
  uint32_t bytesSent = 0;    // bytes written since the port opened
  uint32_t bytesDropped = 0; // written but not passed on, dropped at the failure
};
extern TSerialFailure SerialFailure;
extern uint8_t SerialPortNumber;   // the port last opened
extern uint32_t SerialBytesSent;   // bytes written since it opened
extern std::string SerialLastSent; // the last bytes written (at most 64)
// A driver of binary packets (LANG MCG) sets SerialSendsPackets after each
// open and calls BeginSerialPacket before each packet: its failure report
// shows the last packet as numbers, not as text. OpenSerialPort clears it.
extern bool SerialSendsPackets;
extern std::string SerialLastPacket;  // the bytes of the packet in hand (at most 64)
void BeginSerialPacket();

// Message numbers of the failure report.
constexpr int16_t kMsgSerialPortWord = 5250;       // "Schnittstelle"
constexpr int16_t kMsgSerialNotOpened = 5251;      // "lässt sich nicht öffnen"
constexpr int16_t kMsgSerialOpenMissing = 5252;    // 5252..5256: why, by TSerialOpenFault 2..6
constexpr int16_t kMsgSerialNothingSent = 5257;
constexpr int16_t kMsgSerialNoAnswer = 5258;
constexpr int16_t kMsgSerialLineClosed = 5259;
constexpr int16_t kMsgSerialWrongAnswer = 5260;
constexpr int16_t kMsgSerialGivenUp = 5261;
constexpr int16_t kMsgSerialSettingsRefused = 5262;
constexpr int16_t kMsgSerialLastSent = 5263;
constexpr int16_t kMsgSerialBytesSent = 5264;
constexpr int16_t kMsgSerialBytesDropped = 5265;
constexpr int16_t kMsgSerialMachineMayHold = 5266;
constexpr int16_t kMsgSerialStopped = 5267;
constexpr int16_t kMsgSerialNotOpen = 5268;
constexpr int16_t kMsgSerialUnreadable = 7550;
constexpr int16_t kMsgSerialJobTaken = 4681;        // the machine's side took every byte
constexpr int16_t kMsgSerialJobHandedOver = 4682;   // handed to the line, which cannot tell more

// The heading of a plotter's or laser's failed line.
constexpr int16_t kMsgSerialFailed = 1612;

// The one place a line failure is put in words: the heading, then below it
// what SerialFailureText says of the status (where it says anything).
std::string SerialFailureReport(const std::string& heading, int16_t status);
// A plotter's or laser's line that ended in a status (above 0): message
// 1612 and the words, in a titled box.
void ShowSerialFailureBox(int16_t status);

// Sets SerialStatus to status (non-zero) for the reason given, notes the
// first failure since the port opened and drops what waits for the machine.
void FailSerialPort(int16_t status, TSerialFault fault);
// What went wrong in words, for a status (5 to 9) the port or a driver
// ended with: the cause, the port, what was last sent and what the machine
// may still hold; lines joined by CR LF. Empty for other statuses.
std::string SerialFailureText(int16_t status);

void OpenSerialPort(uint8_t port, uint32_t baudRate, char parity, uint8_t stopBits, uint8_t dataBits,
                    uint8_t handshake, uint8_t charDelay);
void CloseSerialPort();
// Drops what waits for the machine (output) and what came from it (input).
void PurgeSerialPort();
// Waits until the line has passed on what was written, as the held waits
// do (message 759, Esc, the stop question); false when it ended in a status.
bool WaitSerialOutputSent();
void ClearSerialInput();
uint16_t GetSerialInputCount();
bool IsSerialPortBusy();
void WaitWhileSerialBusy();
bool WaitSerialReady();
void SendSerialByte(uint8_t b);
// The text (at most 255 characters) and then the terminator.
void SendSerialLine(const std::string& text, char terminator);
// Waits on the handshake without time limit, only Esc ends the wait (1000);
// message 759 shows after the wait delay. After Esc the byte is not written:
// nothing goes out once the operator stopped.
void SendSerialByteQuiet(uint8_t b);
// After the operator stopped a wait (status 1000, 9 in a wait for a reply,
// or 6 from the stop question): bytes that close what the machine was given (the rest of a
// command it got in part, the driver's stop sequence) go out under the
// handshake once the line takes them, and the call waits until the line has
// passed them on, the device's transmitter included (Drain). The waits
// show message 759; a confirmed Esc, a line that takes nothing for
// kSerialStopSendMs (one its handshake holds: Yes to the stop question
// after 10 minutes) ends them and drops what is left, so the operator of
// a machine that stopped reading hears within seconds. The status stays. False when not all of them went
// out (SerialStopUnsent is then set). Once they went out whole, no purge,
// failure or close drops them.
bool SendSerialAfterStop(const std::string& bytes);
// The operator stopped a wait (Esc, or the stop question) and nothing was
// sent after it: a stop in a wait for the controller's reply, which leaves
// no command cut short; the driver's stop sequence is still due.
bool SerialStopSequenceDue();
// The run stopped a live driver between two of its commands (the operator's
// stop in the progress window): the command in hand, which the line may
// still hold, goes out whole, then stopSequence, as after Esc in a wait
// (status 1000 from here on: nothing more of the job). False when the stop
// sequence did not all go out (SerialStopUnsent) or the port is not open.
bool StopSerialBetweenCommands(const std::string& stopSequence);

// How the bytes of a driver's command wait on a held line.
enum class TSerialByteWait : uint8_t {
  kQuiet,  // SendSerialByteQuiet: no time limit, Esc ends the wait
  kAsked,  // SendSerialByte: the waits' rules (message 759, Esc, the stop question)
};
// What a driver sends after the operator stopped: the lift and the spindle
// stop in its own language (empty where it has no such commands). begun: a
// byte of the command in hand had gone out, so the machine gets all of it
// and stands where that command leads; else where the one before led.
using TSerialStopSequence = std::function<std::string(bool begun)>;
// One command of a live driver over the port, byte by byte. It first waits
// until the command before has gone (on every line: one without handshake
// queues in the system as well), so that a stop finds no more than this one
// in the line. When the operator stops a wait (Esc: status 1000; "Ja" to
// the stop question: 6), the machine still gets the rest of this command
// (when it had begun; else the one before, whole) and then stopSequence,
// once the line takes them; nothing more. Returns the count of the
// command's bytes written before the stop or failure.
size_t SendSerialCommand(const std::string& command, TSerialByteWait wait, const TSerialStopSequence& stopSequence);
// Writes b; a byte the line does not take waits as a held handshake does
// (message 759, Esc, the stop question), but where the handshake does not
// hold it for kSerialInputTimeoutMs the machine has stopped reading: 5
// ("keine Antwort", naming the port), and what waits in the line is dropped.
void WriteSerialByte(uint8_t b);
void WaitForSerialInput();
uint8_t ReadSerialByteRaw();
// One byte within kSerialInputTimeoutMs (5, "keine Antwort", naming the
// port); message 759 after the delay, then Esc ends it (1000).
char ReceiveSerialByte();
uint8_t ReceiveSerialByteShortWait();
// A byte of a controller's reply: message 759 after the delay, Esc ends
// the wait at any time (9, an operator's stop). UntilEsc has no time limit
// (an answer that comes when the controller's work ends, a measuring run);
// ReplyByte gives "keine Antwort" (5) after kSerialInputTimeoutMs.
char ReceiveSerialByteUntilEsc();
char ReceiveSerialReplyByte();
char ReceiveSerialByteWithin(int32_t limitMs);

// The line handling every serial machine driver shares; the drivers keep
// only their protocol (the commands, the answers they read, the stop
// sequence in their language).
//
// A driver describes how its commands meet the line in one const row
// (TSerialLineRules) and holds a TSerialDriverLine: the row and, for a
// driver that can write to a file instead of a port, the export file. One
// command goes out through SendDriverCommand: nothing after a failure, the
// export file's branch, the stale answers dropped, the bytes under the
// line's waits (SendSerialCommand: the command in hand whole after a stop,
// then the driver's stop sequence), a serial failure turned into
// MachineStatus. SendDriverMove does the same for a command that moves the
// tool and keeps where the last one sent leaves it (TSentPlace), which the
// lift after a stop needs. ReadDriverAnswerLine reads one answer line
// within the receive's time limit (or until Esc).
//
// A new serial driver: a TSerialDriver subclass with its rules row, its
// commands through SendCommand / SendMove, its stop sequence, and
// StopAtOperator through StopBetweenCommands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/machine_driver.h"
#include "machine/machine_settings.h"
#include "machine/serial_port.h"

// How a driver's commands meet the line.
struct TSerialLineRules {
  TSerialByteWait wait;        // how the bytes wait on a held line
  char lineEnd;                // appended to every command; 0 none
  size_t longestCommand;       // a longer command is cut there before the line end; 0 no limit
  bool skipAfterFailure;       // nothing goes out once MachineStatus is set, nor an empty command
  bool dropAnswersFirst;       // stale answers are dropped before each command
  bool portStatusTaken;        // the port's status starts clean once it became MachineStatus
  bool firstFailureKept;       // a MachineStatus already set is not overwritten
  bool packets;                // binary packets: the failure report shows them as numbers
};

struct TSerialDriverLine {
  const TSerialLineRules* rules = nullptr;
  std::string exportFile;  // not empty: the commands go to this file, a line each
};

// Where the last move sent leaves the tool, for the lift after a stop;
// not known before the first move (or after the driver lost it).
template <typename TPlace>
struct TSentPlace {
  TPlace at{};
  bool known = false;
};

// Opens the port with the record's settings.
void OpenDriverPort(const TMachineRecord& r);
// A serial failure becomes MachineStatus by the rules; true when there was one.
bool TakeDriverSerialFailure(const TSerialLineRules& rules);
// From now on the commands go to the file (program folder + name), emptied
// here; the prompt line says so.
void BeginDriverExport(TSerialDriverLine& line, const std::string& fileName);
inline bool DriverExports(const TSerialDriverLine& line) { return !line.exportFile.empty(); }
// One command; stop gives the bytes that follow an operator stop. Returns
// the count of the command's bytes written (0 for the export file).
size_t SendDriverCommand(const TSerialDriverLine& line, const std::string& command, const TSerialStopSequence& stop);
size_t SendDriverCommand(const TSerialDriverLine& line, const std::string& command, TSerialByteWait wait,
                         const TSerialStopSequence& stop);
// The line is live: not an export file, the port open.
bool DriverLineLive(const TSerialDriverLine& line);
// One answer line: bytes from receive up to and with the terminator, at most
// kDriverLongestAnswer (a longer answer is none: a wrong answer). Empty and
// failed after a failure, which is taken by the rules.
constexpr size_t kDriverLongestAnswer = 255;
std::string ReadDriverAnswerLine(const TSerialLineRules& rules, char (*receive)(), char terminator, bool& failed);

// A command that leads the tool to leadsTo (nullptr: not a move). The stop
// sequence is stopAt(place, known) for where the machine stands after the
// command in hand: leadsTo when a byte of it had gone out, else the last
// place sent. A move of which a byte went out becomes the last place sent.
template <typename TPlace, typename TStopAt>
size_t SendDriverMove(const TSerialDriverLine& line, const std::string& command, const TPlace* leadsTo,
                      TSentPlace<TPlace>& sent, const TStopAt& stopAt) {
  const size_t written = SendDriverCommand(line, command, [&](bool begun) {
    if (begun && leadsTo != nullptr) return std::string(stopAt(*leadsTo, true));
    return std::string(stopAt(sent.at, sent.known));
  });
  if (leadsTo != nullptr && written > 0) {
    sent.at = *leadsTo;
    sent.known = true;
  }
  return written;
}

// A machine driver on the serial port (or its export file).
class TSerialDriver : public TMachineDriver {
 protected:
  explicit TSerialDriver(const TSerialLineRules& rules) { line_.rules = &rules; }

  bool TakeSerialFailure() const { return TakeDriverSerialFailure(*line_.rules); }
  size_t SendCommand(const std::string& command, const TSerialStopSequence& stop) const {
    return SendDriverCommand(line_, command, stop);
  }
  template <typename TPlace, typename TStopAt>
  size_t SendMove(const std::string& command, const TPlace* leadsTo, TSentPlace<TPlace>& sent,
                  const TStopAt& stopAt) const {
    return SendDriverMove(line_, command, leadsTo, sent, stopAt);
  }
  std::string ReadAnswerLine(char (*receive)(), char terminator, bool& failed) const {
    return ReadDriverAnswerLine(*line_.rules, receive, terminator, failed);
  }
  bool Exports() const { return DriverExports(line_); }
  // The run stopped between two commands: the command in hand whole, then
  // stopSequence. False (the run parks and aborts as after a failure) for an
  // export file or a closed port.
  bool StopBetweenCommands(const std::string& stopSequence) const {
    if (!DriverLineLive(line_)) return false;
    StopSerialBetweenCommands(stopSequence);
    return true;
  }

  TSerialDriverLine line_;
};

// The line handling the serial machine drivers share.
#include "machine/serial_driver.h"

#include <cassert>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/program_state.h"
#include "ui/prompt_line.h"

namespace {

// Appends the command and CR LF to the export file. The file routines
// report their own failures; the run goes on.
void AppendDriverExportLine(const std::string& fileName, const std::string& command) {
  // A code standing on entry is put back at the end only if the file routines leave 0, so a
  // failure of the write itself wins.
  const TErrorCode before = ErrorCode;
  TFileRec file;
  if (!OpenExistingFileChecked(file, fileName, 1, 2)) return;
  plat::Seek(file, plat::FileSize(file));
  CheckIoResult();
  const std::string exportLine = command + "\r\n";
  WriteBlockChecked(file, exportLine.data(), uint16_t(exportLine.size()));
  CloseFileChecked(file);
  if (ErrorCode == 0) ErrorCode = before;
}

}  // namespace

void OpenDriverPort(const TMachineRecord& r) {
  OpenSerialPort(r.comPort, r.baudRate, r.parity, r.stopBits, r.dataBits, r.handshake, r.charDelay);
}

// The result says that the port had failed, even when the rules keep an older MachineStatus and
// the new one is not stored.
bool TakeDriverSerialFailure(const TSerialLineRules& rules) {
  if (SerialStatus == 0) return false;
  if (!rules.firstFailureKept || MachineStatus == 0) MachineStatus = SerialFailureStatus(SerialStatus);
  // SendSerialCommand sends nothing while SerialStatus is set; a driver without this rule stays
  // blocked until the port is opened again.
  if (rules.portStatusTaken) SerialStatus = 0;
  return true;
}

void BeginDriverExport(TSerialDriverLine& line, const std::string& fileName) {
  // Once the name is set, DriverExports holds and no command reaches the port, even if creating
  // the file fails.
  line.exportFile = ProgramFolderName + fileName;
  ShowPromptLine(1, "Export in Datei!", 261, 274);
  CreateEmptyFile(line.exportFile);
}

size_t SendDriverCommand(const TSerialDriverLine& line, const std::string& command, const TSerialStopSequence& stop) {
  assert(line.rules != nullptr);
  return SendDriverCommand(line, command, line.rules->wait, stop);
}

size_t SendDriverCommand(const TSerialDriverLine& line, const std::string& command, TSerialByteWait wait,
                         const TSerialStopSequence& stop) {
  assert(line.rules != nullptr);
  const TSerialLineRules& rules = *line.rules;
  if (rules.skipAfterFailure && (MachineStatus != 0 || command.empty())) return 0;
  // The file gets the command uncut and with CR LF, since the length limit and the driver's own
  // line end apply only below.
  if (DriverExports(line)) {
    AppendDriverExportLine(line.exportFile, command);
    return 0;
  }
  // A failure left by an earlier step (the open) is taken first.
  if (rules.portStatusTaken && TakeDriverSerialFailure(rules)) return 0;
  if (rules.dropAnswersFirst) ClearSerialInput();
  if (rules.packets) BeginSerialPacket();
  // Cut before the line end is added, so the end is never lost: with a limit of 80, 100 characters
  // go out as 80 plus the end.
  std::string bytes = rules.longestCommand > 0 ? command.substr(0, rules.longestCommand) : command;
  if (rules.lineEnd != 0) bytes += rules.lineEnd;
  const size_t written = SendSerialCommand(bytes, wait, stop);
  // A failure at the last byte counts as well as one before it.
  TakeDriverSerialFailure(rules);
  // After an operator stop this counts only the bytes out before it: 3 of 10 gives 3, though the
  // other 7 follow ahead of the stop sequence.
  return written;
}

bool DriverLineLive(const TSerialDriverLine& line) { return !DriverExports(line) && SerialPortOpen; }

std::string ReadDriverAnswerLine(const TSerialLineRules& rules, char (*receive)(), char terminator, bool& failed) {
  std::string answer;
  failed = false;
  while (answer.size() < kDriverLongestAnswer) {
    // A failed receive still returns a filler character, so the status is checked before the
    // character is added.
    const char c = receive();
    if (TakeDriverSerialFailure(rules)) {
      failed = true;
      return std::string();
    }
    answer += c;
    if (c == terminator) return answer;
  }
  // Reached after 255 bytes without the terminator; a terminator as byte 255 still counts.
  FailSerialPort(5, TSerialFault::kWrongAnswer);
  TakeDriverSerialFailure(rules);
  failed = true;
  return std::string();
}

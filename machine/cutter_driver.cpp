// Machine type 0 (cutter) and type 7 (empty driver).
#include "machine/cutter_driver.h"

#include <cmath>
#include <cstdio>

#include "machine/machine_numbers.h"
#include "machine/serial_port.h"

namespace {

class TCutterDriver final : public TMachineDriver {
 public:
  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    placeKnown_ = false;
    SerialStatus = 0;
    OpenSerialPort(r.comPort, r.baudRate, r.parity, r.stopBits, r.dataBits, r.handshake, r.charDelay);
    if (SerialStatus > 0) {
      MachineStatus = SerialFailureStatus(SerialStatus);
      return;
    }
    Send("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;");
  }
  void MoveTo(TMachineRecord& r, bool, float x, float y, float z) override {
    const std::string xText = WholeNumberText(x / r.stepX), yText = WholeNumberText(y / r.stepY);
    const std::string command = "ZM" + xText + "," + yText + "," + WholeNumberText(z / r.stepZ) + ";";
    // Cut at 40 characters a command leads nowhere a lift could name.
    if (command.size() <= 40) {
      Send(command, xText + "," + yText);
    } else {
      Send(command.substr(0, 40));
      placeKnown_ = false;
    }
  }
  void SetFeedXY(TMachineRecord&, float feed) override { Send("VS" + WholeNumberText(feed) + ";"); }
  void SetFeedZ(TMachineRecord&, float feed) override { Send("!VZ" + FixedText(feed, 2) + ";"); }
  void StartSpindle(TMachineRecord&) override { Send("!MC1;"); }
  void EndToolChange(TMachineRecord&) override { Send("!MC1;"); }
  void StopSpindle(TMachineRecord&) override { Send("!MC0;"); }
  void BeginToolChange(TMachineRecord&) override { Send("!MC0;"); }
  void CloseMachine(TMachineRecord&, bool) override { CloseSerialPort(); }
  bool StopAtOperator(TMachineRecord&) override {
    if (!SerialPortOpen) return false;
    StopSerialBetweenCommands(StopSequence(place_, placeKnown_));
    return true;
  }

 private:
  // The lift at the place the machine stands, then the spindle off.
  static std::string StopSequence(const std::string& at, bool known) {
    return (known ? "ZM" + at + ",0;\r" : std::string()) + "!MC0;\r";
  }

  // Sends one command with CR (as SendSerialLine: at most 255 characters);
  // a serial failure becomes MachineStatus. place: the X and Y steps a
  // move leads to ("X,Y"), empty for other commands.
  void Send(const std::string& command, const std::string& place = std::string()) {
    const std::string line = command.substr(0, 255) + '\r';
    const size_t written = SendSerialCommand(line, TSerialByteWait::kAsked, [&](bool begun) {
      // Where the command in hand leads when it had begun.
      return begun && !place.empty() ? StopSequence(place, true) : StopSequence(place_, placeKnown_);
    });
    if (!place.empty() && written > 0) {
      place_ = place;
      placeKnown_ = true;
    }
    if (SerialStatus != 0) MachineStatus = SerialFailureStatus(SerialStatus);
  }

  std::string place_;        // "X,Y" in steps of the last move sent
  bool placeKnown_ = false;  // a move went out since the open
};

class TEmptyDriver final : public TMachineDriver {
 public:
  float MeasureToolLength(TMachineRecord&) override { return 0.0f; }
};

}  // namespace

TMachineDriver& CutterDriver() {
  static TCutterDriver driver;
  return driver;
}

TMachineDriver& EmptyDriver() {
  static TEmptyDriver driver;
  return driver;
}

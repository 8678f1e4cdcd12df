// Machine type 0 (cutter) and type 7 (empty driver).
#include "machine/cutter_driver.h"

#include <cmath>
#include <cstdio>

#include "machine/machine_numbers.h"
#include "machine/serial_driver.h"

namespace {

// Commands of at most 255 characters and CR, under the waits' rules; every
// command is tried (the port sends nothing once it failed).
constexpr TSerialLineRules kCutterLine = {TSerialByteWait::kAsked, '\r', 255, false, false, false, false, false};

class TCutterDriver final : public TSerialDriver {
 public:
  TCutterDriver() : TSerialDriver(kCutterLine) {}

  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    place_ = TSentPlace<std::string>{};
    SerialStatus = 0;
    OpenDriverPort(r);
    if (TakeSerialFailure()) return;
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
      place_.known = false;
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
    return StopBetweenCommands(StopSequence(place_.at, place_.known));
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
    SendMove(command, place.empty() ? nullptr : &place, place_, &StopSequence);
  }

  TSentPlace<std::string> place_;  // "X,Y" in steps of the last move sent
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

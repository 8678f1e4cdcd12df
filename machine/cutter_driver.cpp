// Machine type 0 (cutter) and type 7 (empty driver).
#include "machine/cutter_driver.h"

#include <cmath>
#include <cstdio>

#include "machine/machine_numbers.h"
#include "machine/serial_port.h"

namespace {

// Sends one command with CR; a serial failure becomes MachineStatus.
void SendCutterCommand(const std::string& command) {
  SendSerialLine(command, '\r');
  if (SerialStatus != 0) MachineStatus = SerialFailureStatus(SerialStatus);
}

class TCutterDriver final : public TMachineDriver {
 public:
  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    SerialStatus = 0;
    OpenSerialPort(r.comPort, r.baudRate, r.parity, r.stopBits, r.dataBits, r.handshake, r.charDelay);
    if (SerialStatus > 0) {
      MachineStatus = SerialFailureStatus(SerialStatus);
      return;
    }
    SendCutterCommand("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;");
  }
  void MoveTo(TMachineRecord& r, bool, float x, float y, float z) override {
    std::string command = "ZM" + WholeNumberText(x / r.stepX) + "," + WholeNumberText(y / r.stepY) + "," +
                          WholeNumberText(z / r.stepZ) + ";";
    SendCutterCommand(command.substr(0, 40));
  }
  void SetFeedXY(TMachineRecord&, float feed) override { SendCutterCommand("VS" + WholeNumberText(feed) + ";"); }
  void SetFeedZ(TMachineRecord&, float feed) override {
    SendCutterCommand("!VZ" + FixedText(feed, 2) + ";");
  }
  void StartSpindle(TMachineRecord&) override { SendCutterCommand("!MC1;"); }
  void EndToolChange(TMachineRecord&) override { SendCutterCommand("!MC1;"); }
  void StopSpindle(TMachineRecord&) override { SendCutterCommand("!MC0;"); }
  void BeginToolChange(TMachineRecord&) override { SendCutterCommand("!MC0;"); }
  void CloseMachine(TMachineRecord&, bool) override { CloseSerialPort(); }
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

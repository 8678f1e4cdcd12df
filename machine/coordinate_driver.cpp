// Machine type 6: the coordinate controller.
#include "machine/coordinate_driver.h"

#include <cmath>

#include "machine/machine_numbers.h"
#include "machine/serial_driver.h"

namespace {

// Commands end in CR; the port's status starts clean once taken.
constexpr TSerialLineRules kCoordinateLine = {TSerialByteWait::kQuiet, '\r', 0, true, false, true, false, false};

// Where a move leaves the tool in X and Y.
struct TCoordinatePlace {
  float x = 0.0f, y = 0.0f;
};

class TCoordinateDriver final : public TSerialDriver {
 public:
  TCoordinateDriver() : TSerialDriver(kCoordinateLine) {}

  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    held_ = true;
    lastX_ = lastY_ = lastZ_ = 0.0f;
    place_ = TSentPlace<TCoordinatePlace>{};
    absoluteFeedDue_ = true;
    feedPrefixDue_ = true;
    OpenDriverPort(r);
    Send("@M0");
    Send("#G0," + WholeNumberText(r.rapidFeed / 0.06f));
    Send("#G9,17");
    Send("#C7,1");
    DropAnswers();
    Send("@M1");
    Send("$Hzxy");
    WaitForAnswer();
    Send("@M2");
    DropAnswers();
  }

  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    if (!held_) return;
    if (rapid) {
      SendMove("V0," + AbsoluteWords(x, y, z), x, y);
      SetLast(x, y, z);
      feedPrefixDue_ = true;
      return;
    }
    if (absoluteFeedDue_) {
      SendMove("V9," + AbsoluteWords(x, y, z), x, y);
      SetLast(x, y, z);
      absoluteFeedDue_ = false;
      feedPrefixDue_ = false;
      return;
    }
    std::string words;
    AddAxis(words, 'X', x, lastX_);
    AddAxis(words, 'Y', y, lastY_);
    AddAxis(words, 'Z', z, lastZ_);
    if (words.empty()) return;
    if (feedPrefixDue_) {
      words = "V9," + words;
      feedPrefixDue_ = false;
    }
    // The controller stands on its grid: the sum of the steps sent.
    SendMove(words, lastX_, lastY_);
  }

  void SetFeedXY(TMachineRecord&, float feed) override { SetFeed(feed); }
  void SetFeedZ(TMachineRecord&, float feed) override { SetFeed(feed); }

  void CloseMachine(TMachineRecord&, bool) override {
    Send("@M0");
    CloseSerialPort();
    held_ = false;
  }

  // After a failure of the run the park moves went out behind the
  // command in hand; the controller's answers are dropped.
  void AbortMachine(TMachineRecord&) override { PrefixAndDropAnswers(); }
  bool StopAtOperator(TMachineRecord&) override {
    return StopBetweenCommands(place_.known ? LiftAt(place_.at) : std::string());
  }
  void BeginManualMode(TMachineRecord&) override { PrefixAndDropAnswers(); }
  void EndManualMode(TMachineRecord&) override { PrefixAndDropAnswers(); }
  bool ReadManualPosition(TMachineRecord&, float&, float&) override {
    PrefixAndDropAnswers();
    return false;
  }
  float MeasureToolLength(TMachineRecord&) override {
    feedPrefixDue_ = true;
    return 0.0f;
  }
  void SwitchOutput(TMachineRecord&, float, float) override { feedPrefixDue_ = true; }
  void BeginToolChange(TMachineRecord&) override { feedPrefixDue_ = true; }
  void EndToolChange(TMachineRecord&) override { feedPrefixDue_ = true; }
  void SetSpindleSpeed(TMachineRecord&, float) override { feedPrefixDue_ = true; }
  void SendToolNumber(uint16_t, TMachineRecord&) override { feedPrefixDue_ = true; }
  void OpenToolClamp(TMachineRecord&) override { feedPrefixDue_ = true; }
  void CloseToolClamp(TMachineRecord&) override { feedPrefixDue_ = true; }
  void StartSpindle(TMachineRecord&) override { feedPrefixDue_ = true; }
  void StopSpindle(TMachineRecord&) override { feedPrefixDue_ = true; }

 private:
  static std::string Thousandths(float value) { return WholeNumberText(double(value) * 1000.0); }

  static std::string AbsoluteWords(float x, float y, float z) {
    return "X" + Thousandths(x) + "Y" + Thousandths(y) + "Z" + Thousandths(z);
  }

  void SetLast(float x, float y, float z) {
    lastX_ = x;
    lastY_ = y;
    lastZ_ = z;
  }

  // One axis of a relative feed line: the step in thousandths, or the
  // absolute value where that is shorter; nothing for a step of 0.
  static void AddAxis(std::string& words, char axis, float target, float& last) {
    const double step = RoundToEven((double(target) - double(last)) * 1000.0);
    if (step == 0.0) return;
    const std::string relative = WholeNumberText(step);
    const std::string absolute = Thousandths(target);
    if (relative.size() < absolute.size()) {
      words += char(axis - 'A' + 'a');
      words += relative;
    } else {
      words += axis;
      words += absolute;
    }
    last = float(double(last) + step / 1000.0);
  }

  void SetFeed(float feed) {
    Send("G9," + Thousandths(feed));
    feedPrefixDue_ = true;
    DropAnswers();
  }

  void PrefixAndDropAnswers() {
    feedPrefixDue_ = true;
    DropAnswers();
  }

  // The port is cleared between commands of a sequence: the controller's
  // answers so far are dropped. What was written counts as sent (a
  // one-byte write has left the program); only a stop drops it.
  static void DropAnswers() { ClearSerialInput(); }

  void Send(const std::string& command) { SendLine(command, nullptr); }
  // The stop sequence: a rapid to Z 0 at the place.
  static std::string LiftAt(const TCoordinatePlace& at) { return "V0," + AbsoluteWords(at.x, at.y, 0.0f) + '\r'; }
  // A move that leaves the tool at (x, y).
  void SendMove(const std::string& command, float x, float y) {
    const TCoordinatePlace leadsTo{x, y};
    SendLine(command, &leadsTo);
  }

  // The command and CR. After an operator stop the command in hand goes
  // out whole, then the lift: a rapid to Z 0 where the tool stands (the
  // controller has no spindle command).
  void SendLine(const std::string& command, const TCoordinatePlace* leadsTo) {
    TSerialDriver::SendMove(command, leadsTo, place_, [](const TCoordinatePlace& at, bool known) {
      return known ? LiftAt(at) : std::string();
    });
  }

  // The answer to the reference run: bytes up to CR. 255 bytes without CR
  // are no answer.
  void WaitForAnswer() const {
    if (MachineStatus != 0) return;
    DropAnswers();
    bool failed = false;
    ReadAnswerLine(&ReceiveSerialByte, '\r', failed);
  }

  bool held_ = false;
  float lastX_ = 0.0f, lastY_ = 0.0f, lastZ_ = 0.0f;
  // Where the tool stands in X and Y after the last move sent, for the lift
  // after a stop; none before the first move.
  TSentPlace<TCoordinatePlace> place_;
  bool absoluteFeedDue_ = true;
  bool feedPrefixDue_ = true;
};

}  // namespace

TMachineDriver& CoordinateDriver() {
  static TCoordinateDriver driver;
  return driver;
}

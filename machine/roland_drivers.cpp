// Machine types 8, 9 and 10: one pattern, their differences by type.
#include "machine/roland_drivers.h"

#include <cmath>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "machine/machine_numbers.h"
#include "machine/serial_driver.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/text_files.h"
#include "view/character_cells.h"


namespace {

constexpr uint8_t kGravograph = 8;
constexpr uint8_t kRoland3D = 9;
constexpr uint8_t kRoland2D = 10;
constexpr float kNoTarget = -10000.0f;

// Commands carry their own ends; stale answers are dropped before each.
constexpr TSerialLineRules kRolandLine = {TSerialByteWait::kQuiet, 0, 0, true, true, false, false, false};

class TRolandDriver final : public TSerialDriver {
 public:
  explicit TRolandDriver(uint8_t type) : TSerialDriver(kRolandLine), type_(type) {}

  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    held_ = true;
    place_ = TSentPlace<std::string>{};
    rapidSpeed_ = currentSpeed_ = requestedSpeed_ = r.maxFeed / 0.06f;
    lastMoveKind_ = 0;
    lastX_ = lastY_ = lastZ_ = kNoTarget;
    spindleOn_ = false;
    line_.exportFile.clear();
    if (r.comPort == 0) BeginDriverExport(line_, ExportFileName());
    SerialStatus = 0;
    // A port that does not open shows at the first command sent.
    if (r.comPort > 0) {
      OpenDriverPort(r);
    }
    parkedAtOpen_ = r.parkWhenOpening == 'J';
    switch (type_) {
      case kRoland3D:
        if (parkedAtOpen_) Send("!NR");
        Send("V " + SpeedText());
        Send("F " + SpeedText());
        break;
      case kRoland2D:
        Send("^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
        Send("!RC20000;!MC1;");
        Send("!PZ0,4250;");
        Send("!PZ-100,200;");
        Send("^VS" + SpeedText());
        Send("!VZ" + SpeedText());
        break;
      default:
        Send("^DF");
        if (parkedAtOpen_) Send("!NR");
        Send("V " + SpeedText());
        break;
    }
  }

  void MoveTo(TMachineRecord& r, bool rapid, float x, float y, float z) override {
    if (!held_) return;
    const bool withZ = type_ != kRoland2D;
    if (lastMoveKind_ != 0) {
      const float least = r.minMoveDistance;
      bool moves = std::fabs(x - lastX_) >= least || std::fabs(y - lastY_) >= least;
      if (withZ && std::fabs(z - lastZ_) >= least) moves = true;
      if (!moves) return;
    }
    const std::string xText = WholeNumberText(double(x) / r.stepX);
    const std::string yText = WholeNumberText(double(y) / r.stepY);
    std::string zText;
    if (withZ) zText = z == 0.0f ? "0" : WholeNumberText(-double(z) / r.stepZ);
    if (rapid) {
      lastMoveKind_ = 11;
      if (withZ) requestedSpeed_ = r.maxFeed / 0.06f;
    } else {
      lastMoveKind_ = withZ ? 12 : 10;
    }
    if ((withZ || !rapid) && requestedSpeed_ != currentSpeed_) {
      if (type_ == kRoland3D) {
        Send("V " + SpeedText());
        Send("F " + SpeedText());
      } else if (type_ == kGravograph) {
        Send("V " + SpeedText());
      } else {
        Send("^VS" + SpeedText());
        Send("!VZ" + SpeedText());
      }
      currentSpeed_ = requestedSpeed_;
    }
    if (withZ) {
      Send("Z " + xText + " " + yText + " " + zText, xText + " " + yText);
    } else {
      Send((rapid ? "^PU" : "^PD") + xText + "," + yText + ";");
    }
    lastX_ = x;
    lastY_ = y;
    lastZ_ = z;
  }

  // The feed asked last is the one the next move takes, also when it equals
  // the speed last sent while another one waits: a plunge after a cut too
  // short to be sent must not go at the cutting feed.
  void SetFeedXY(TMachineRecord&, float feed) override { requestedSpeed_ = feed; }

  void SetFeedZ(TMachineRecord& r, float feed) override {
    if (type_ != kRoland2D && feed > 50.0f) feed = 50.0f;
    SetFeedXY(r, feed);
  }

  void SetSpindleSpeed(TMachineRecord& r, float rpm) override {
    if (type_ == kGravograph || r.sendSpindleSpeed != 'J') return;
    float speed = rpm;
    if (speed > r.spindleSpeedMax) speed = r.spindleSpeedMax;
    if (speed < r.spindleSpeedMin) speed = r.spindleSpeedMin;
    Send((type_ == kRoland3D ? "!RC " : "!RC") + WholeNumberText(speed));
  }

  void StartSpindle(TMachineRecord& r) override {
    if (type_ == kRoland3D) {
      Send("!MC 1");
    } else if (type_ == kRoland2D) {
      Send("!MC1");
    } else if (r.sendSpindleSpeed == 'J' && !spindleOn_) {
      // Noted first: a stop in the middle of it still stops the spindle.
      spindleOn_ = true;
      Send("! 1");
    }
  }

  void StopSpindle(TMachineRecord&) override {
    if (type_ == kRoland3D) {
      Send("!MC 0");
    } else if (type_ == kRoland2D) {
      Send("!MC0");
    } else if (spindleOn_) {
      Send("! 0");
      spindleOn_ = false;
    }
  }

  void SendToolNumber(uint16_t, TMachineRecord& r) override {
    if (!held_) return;
    if (r.parkAtToolChange == 'J' && !parkedAtOpen_) {
      if (type_ == kRoland3D) {
        Send("!MC 0");
        Send("!NR");
      } else if (type_ == kRoland2D) {
        Send("!MC0");
        Send("^PU");
        Send("!NR");
      } else {
        StopSpindle(r);
        Send("!NR");
        StartSpindle(r);
      }
    }
    parkedAtOpen_ = false;
    lastX_ = lastY_ = lastZ_ = kNoTarget;
    // Parked or not, the driver no longer knows where the tool stands
    // (types 8 and 9 send no move until the next one).
    place_.known = false;
  }

  float MeasureToolLength(TMachineRecord&) override { return 0.0f; }
  // An export file takes the run's park and stop as before.
  bool StopAtOperator(TMachineRecord&) override {
    return StopBetweenCommands(StopSequence(place_.at, place_.known));
  }

  void CloseMachine(TMachineRecord& r, bool) override {
    if (!held_) return;
    if (type_ == kRoland3D) {
      Send("!ZM 0");
      Send("!ZM 0");
    } else if (type_ == kRoland2D) {
      Send("^PU;!MC0;");
      Send("!PZ0,4250;^PU;");
    } else {
      Send("H");
    }
    if (r.comPort > 0 && r.keepPortOpen != 'J') CloseSerialPort();
    if (Exports()) OfferExportFile();
    held_ = false;
  }

 private:
  // In the program folder.
  std::string ExportFileName() const { return type_ == kGravograph ? kGravographExportFile : kRolandExportFile; }

  std::string SpeedText() const { return WholeNumberText(requestedSpeed_); }

  // place: the X and Y steps ("X Y") a move of types 8 and 9 leads to,
  // empty for other commands.
  void Send(const std::string& command, const std::string& place = std::string()) {
    SendMove(command, place.empty() ? nullptr : &place, place_,
             [this](const std::string& at, bool known) { return StopSequence(at, known); });
  }

  // What goes out after an operator stop, once the command in hand is
  // whole: the tool lifted and the spindle off. Types 8 and 9 lift by a
  // rapid move to Z 0 where the tool stands (at, empty before the first
  // move: no lift), type 10 by its tool-up command.
  std::string StopSequence(const std::string& at, bool known) const {
    if (type_ == kRoland2D) return "^PU;!MC0;";
    std::string stop;
    // The rapid's speed goes first: a speed command in hand may have
    // changed it after the driver last noted one.
    if (known) {
      const std::string speed = WholeNumberText(rapidSpeed_);
      stop += type_ == kRoland3D ? "V " + speed + "F " + speed : "V " + speed;
      stop += "Z " + at + " 0";
    }
    if (type_ == kRoland3D) return stop + "!MC 0";
    return spindleOn_ ? stop + "! 0" : stop;
  }

  void OfferExportFile() {
    const std::string name = line_.exportFile;
    DrawPanelBackground();
    PlayDingOrBeep();
    DelayMs(500);
    // "öffnen" in the DOS code page.
    if (AskYesNo("Datei \"" + name + "\"\r\n\x94" "ffnen J/N") != 0) EditTextFileIfExists(name);
  }

  uint8_t type_;
  bool held_ = false;
  float rapidSpeed_ = 0.0f;                 // the record's top feed, mm/s
  TSentPlace<std::string> place_;           // "X Y" in steps of the last move sent
  float currentSpeed_ = 0.0f;
  float requestedSpeed_ = 0.0f;
  uint8_t lastMoveKind_ = 0;
  float lastX_ = kNoTarget, lastY_ = kNoTarget, lastZ_ = kNoTarget;
  bool parkedAtOpen_ = false;
  bool spindleOn_ = false;
};

}  // namespace

TMachineDriver& Roland3DDriver() {
  static TRolandDriver driver(kRoland3D);
  return driver;
}

TMachineDriver& Roland2DDriver() {
  static TRolandDriver driver(kRoland2D);
  return driver;
}

TMachineDriver& GravographDriver() {
  static TRolandDriver driver(kGravograph);
  return driver;
}

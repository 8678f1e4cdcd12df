// Machine type 5: the text-command controller.
#include "machine/text_command_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/arc_fit_serial_driver.h"
#include "machine/machine_numbers.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"

namespace {

constexpr float kTextNoTarget = -10000.0f;
constexpr int32_t kTextOpeningWaitMs = 20000;
constexpr int kTextMostPositionQueries = 1000;
constexpr float kTextProbeSteps[] = {2.0f, 0.5f, 0.1f, 0.02f, 0.005f};

// Upper speed bounds of the codes 0..126; above the last, 127.
constexpr uint16_t kTextSpindleBounds[127] = {
    7200,  7250,  7300,  7350,  7400,  7450,  7500,  7550,  7600,  7650,  7700,  7760,  7820,  7880,  7940,  8000,
    8100,  8200,  8300,  8400,  8500,  8560,  8620,  8680,  8740,  8800,  8880,  8960,  9040,  9120,  9200,  9240,
    9280,  9320,  9360,  9400,  9480,  9560,  9640,  9720,  9800,  9900,  10000, 10120, 10260, 10300, 10460, 10620,
    10780, 10940, 11100, 11220, 11340, 11460, 11580, 11700, 11840, 11980, 12120, 12260, 12400, 12560, 12720, 12880,
    13040, 13200, 13380, 13560, 13740, 13920, 14100, 14320, 14540, 14760, 14980, 15200, 15520, 15840, 16180, 16500,
    16800, 17080, 17360, 17640, 17920, 18200, 18540, 18880, 19220, 19560, 19900, 20320, 20740, 21160, 21580, 22000,
    22200, 22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160, 25700, 26420, 27140, 27860, 28580, 29300, 30900,
    32500, 33550, 34600, 35800, 37000, 38350, 39700, 41200, 43000, 44700, 46700, 48700, 51300, 53800, 58500};

// Commands carry their own line ends; the first failure stays the run's and
// the port's status starts clean once taken.
constexpr TSerialLineRules kTextCommandLine = {TSerialByteWait::kQuiet, 0, 0, true, false, true, true, false};

// Where a move leaves the tool in X and Y (mm).
struct TTextPlace {
  float x = 0.0f, y = 0.0f;
};

class TTextCommandDriver final : public TArcFitSerialDriver {
 public:
  template <typename TDriver>
  friend void ::BindArcFitDriver(TArcFitProfile& profile, TDriver* driver);
  TTextCommandDriver() : TArcFitSerialDriver(kTextCommandLine) {
    profile_.refineMiddlePoint = true;
    BindArcFitDriver(profile_, this);
  }

  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    record_ = &r;
    held_ = true;
    OpenArcFitState(arc_);
    SerialStatus = 0;
    MachineStatus = 0;
    currentSpeed_ = 0.0f;
    feedSpeed_ = requestedSpeed_ = 1.0f;
    lastX_ = lastY_ = lastZ_ = kTextNoTarget;
    place_ = TSentPlace<TTextPlace>{};
    OpenDriverPort(r);
    TakeSerialFailure();
    RunOpeningDialogue(r);
    if (MachineStatus != 0) return;
    if (r.coolantAtOpen == 'J') SetControllerOutput(8, true);
    if (r.suctionAtOpen == 'J') SetControllerOutput(9, true);
  }

  void SetSpindleSpeed(TMachineRecord&, float rpm) override {
    Flush();
    const double speed = rpm <= 127.0f ? RoundToEven(rpm) : double(SpindleSpeedCode(rpm));
    Send("FD " + WholeNumberText(speed < 0.0 || !std::isfinite(speed) ? 0.0 : speed) + "\r\n");
  }
  void StartSpindle(TMachineRecord&) override {
    Flush();
    Send("FKT 11 E 3.00 0.00 FKSE\r\n");
  }
  void StopSpindle(TMachineRecord&) override {
    Flush();
    Send("FKSA\r\n");
  }

  void BeginToolChange(TMachineRecord& r) override {
    Flush();
    StopSpindle(r);
    SetControllerOutput(8, false);
    SetControllerOutput(9, false);
    SetControllerOutput(7, true);
    SendControllerPause(std::max(float(r.spindleDelay), 1.0f));
    if (r.extraToolChangeCommands == 'J') Send("LW 1 0 3 ");
  }
  void EndToolChange(TMachineRecord& r) override {
    Flush();
    StartSpindle(r);
    SetControllerOutput(7, false);
    if (r.coolantAtOpen == 'J') SetControllerOutput(8, true);
    if (r.suctionAtOpen == 'J') SetControllerOutput(9, true);
    SendControllerPause(std::max(float(r.spindleDelay), 1.0f));
    if (r.extraToolChangeCommands == 'J') Send("LW 2 0 3 ");
  }
  void OpenToolClamp(TMachineRecord& r) override {
    Flush();
    StopSpindle(r);
    SetControllerOutput(6, true);
    SendControllerPause(r.toolClampDelay / 1000.0f);
  }
  void CloseToolClamp(TMachineRecord& r) override {
    Flush();
    SetControllerOutput(6, false);
    SendControllerPause(r.toolClampDelay / 1000.0f);
  }
  void SendToolNumber(uint16_t tool, TMachineRecord& r) override {
    Flush();
    if (r.toolChangerCheck != 'J') Send("WZ " + std::to_string(tool) + "\n");
  }
  bool HasMachineFeature(TMachineRecord&, uint16_t feature) override { return feature == 2; }

  float MeasureToolLength(TMachineRecord& r) override;
  void ReadMachinePosition(TVectorRecord& position, TMachineRecord&) override;

  void AbortMachine(TMachineRecord&) override {
    if (MachineStatus == 0) Send("\x1b O*H\n");
    SetControllerOutput(8, false);
    SetControllerOutput(9, false);
    Release();
    if (MachineStatus == 0) Send("\x1b O*A\n");
  }

  // The moves the arc fit still holds are the job's, not sent: dropped.
  bool StopAtOperator(TMachineRecord&) override {
    if (!SerialPortOpen) return false;
    Release();
    return StopBetweenCommands(StopSequence(place_.at, place_.known));
  }

  void CloseMachine(TMachineRecord& r, bool) override {
    if (held_) {
      Flush();
      SetControllerOutput(8, false);
      SetControllerOutput(9, false);
      if (MachineStatus == 0 && r.sendStopAtClose == 'J') Send("STOP");
      Release();
    }
    CloseSerialPort();
  }

 private:
  void SetFeed(float feed) override {
    if (!held_) return;
    const float f = feed * 0.06f;
    // A feed that is not above 0 would stop the axes mid-cut: the last
    // feed stays.
    if (!(f > 0.0f) || !std::isfinite(f)) return;
    if (f != currentSpeed_) Flush();
    feedSpeed_ = requestedSpeed_ = f;
  }

  // leadsTo: the X and Y a move or arc leaves the tool at, none for other
  // commands.
  void Send(const std::string& text, const TTextPlace* leadsTo = nullptr) {
    SendMove(text, leadsTo, place_,
             [this](const TTextPlace& at, bool known) { return StopSequence(at, known); });
  }

  // What goes out after an operator stop, once the command in hand is
  // whole: a rapid to Z 0 where the tool stands (none before the first
  // move), then the spindle off.
  std::string StopSequence(const TTextPlace& at, bool known) const {
    std::string stop;
    if (known && record_ != nullptr) {
      stop += "V " + ThreeDecimalText(float(record_->rapidFeed)) + "\r\n";
      stop += "Z " + ThreeDecimalText(at.x) + " " + ThreeDecimalText(at.y) + " 0\r\n";
    }
    return stop + "FKSA\r\n";
  }

  void SetControllerOutput(int n, bool on) { Send("FK" + std::to_string(n) + (on ? "E " : "A ")); }
  void SendControllerPause(float seconds) { Send("FT " + FixedText(seconds, 2) + " "); }

  // Bytes from receive up to a line feed (at most 255; a longer answer is
  // none). Empty after a failure.
  std::string ReadAnswerLine(char (*receive)(), bool& failed) const {
    return TSerialDriver::ReadAnswerLine(receive, '\n', failed);
  }

  // The status answer: printable text ending in its status letter, CR and
  // LF ("OS B" ready, another letter not ready).
  static bool ReadableStatusAnswer(const std::string& answer) {
    if (answer.size() < 3 || answer[answer.size() - 2] != '\r') return false;
    const char letter = answer[answer.size() - 3];
    if (letter < 'A' || letter > 'Z') return false;
    for (size_t i = 0; i + 2 < answer.size(); ++i)
      if (uint8_t(answer[i]) < 32 || uint8_t(answer[i]) > 126) return false;
    return true;
  }

  static std::string StepsPerUnit(const TMachineRecord& r) {
    auto perUnit = [](float step) { return FixedText(1.0 / double(step), 5); };
    return perUnit(r.stepX) + " " + perUnit(r.stepY) + " " + perUnit(r.stepZ) + " " + perUnit(r.stepA);
  }

  void RunOpeningDialogue(const TMachineRecord& r) {
    const int32_t waitDelay = SerialWaitMessageDelay;
    SerialWaitMessageDelay = kTextOpeningWaitMs;
    RunOpeningSteps(r);
    SerialWaitMessageDelay = waitDelay;
  }

  void RunOpeningSteps(const TMachineRecord& r) {
    Send(std::string(30, '\x04') + " GN ZD ");
    Send(StepsPerUnit(r) + "\r\n");
    Send(FixedText(r.workAreaX, 3) + " " + FixedText(r.workAreaY, 3) + " " + FixedText(r.workAreaZ, 3) + " " +
         FixedText(r.workAreaX, 3) + "\r\n");
    Send("\x03");
    if (MachineStatus != 0) return;
    // Stale answers go; what was written stays (a purge of the output would
    // drop set-up lines the controller has not read yet).
    ClearSerialInput();
    Send(" OS");
    if (MachineStatus != 0) return;
    bool failed = false;
    const std::string status = ReadAnswerLine(&ReceiveSerialByte, failed);
    DrawPanelBackground();
    if (failed) return;
    // An answer garbled by the line says nothing about the controller:
    // taken as "not ready" it would send the set-up lines unasked.
    if (!ReadableStatusAnswer(status)) {
      FailSerialPort(5, TSerialFault::kUnreadable);
      TakeSerialFailure();
      return;
    }
    const bool ready = status[status.size() - 3] == 'B';
    if (!ready) {
      Send("OX ");
      if (MachineStatus != 0) return;
      std::string answer = ReadAnswerLine([] { return ReceiveSerialByteWithin(kSerialShortWaitMs); }, failed);
      DrawPanelBackground();
      if (failed) return;
      const double v = ParseNextNumber(answer);
      Send(FixedText(v / 3.0, 2) + "\r\n");
      const size_t length = std::min<size_t>(r.controllerFlags[0], 15);
      Send(std::string(reinterpret_cast<const char*>(r.controllerFlags + 1), length) + "  1\r\n");
    }
    Send("OE");
    if (MachineStatus != 0) return;
    ReadAnswerLine(&ReceiveSerialByte, failed);
    if (failed) return;
    Send("KD " + StepsPerUnit(r) + " 3 1000\r\n");
    Send("KS ");
    SetControllerOutput(9, false);
    SetControllerOutput(8, false);
    Send("KB 0 0 R 0\r\n");
    Send("VV\r\n");
  }

  void SendSpeedWhenChanged() {
    if (requestedSpeed_ == currentSpeed_) return;
    Send("V " + ThreeDecimalText(requestedSpeed_) + "\r\n");
    currentSpeed_ = requestedSpeed_;
  }

  void SendStraightMove(bool rapid, float x, float y, float z) {
    if (MachineStatus != 0 || record_ == nullptr) return;
    const TMachineRecord& r = *record_;
    const bool moves = std::fabs(x - lastX_) >= r.stepX || std::fabs(y - lastY_) >= r.stepY ||
                       std::fabs(z - lastZ_) >= r.stepZ;
    if (!moves) return;
    // A cut goes at the feed asked for, whatever speed the last rapid had.
    requestedSpeed_ = rapid ? float(r.rapidFeed) : feedSpeed_;
    SendSpeedWhenChanged();
    const TTextPlace leadsTo{x, y};
    Send("Z " + ThreeDecimalText(x) + " " + ThreeDecimalText(y) + " " + ThreeDecimalText(-double(z)) + "\r\n",
         &leadsTo);
    lastX_ = x;
    lastY_ = y;
    lastZ_ = z;
  }

  void SendArcMove(const TArcFitState& arc, float endX, float endY) {
    if (MachineStatus != 0) return;
    requestedSpeed_ = feedSpeed_;
    SendSpeedWhenChanged();
    const double degrees = 180.0 / 3.14159265358979323846;
    const TTextPlace leadsTo{endX, endY};
    Send("AB " + ThreeDecimalText(arc.ArcStartAngle * degrees) + " " + ThreeDecimalText(arc.ArcSweep * degrees) +
             " " + ThreeDecimalText(arc.ArcRadius) + "\r\n",
         &leadsTo);
    lastX_ = endX;
    lastY_ = endY;
  }

  // '0' the sensor has switched, '1' not; false on a failure.
  bool SensorSwitched(bool& failed) {
    Send("LI 5 ");
    failed = MachineStatus != 0;
    while (!failed) {
      const char c = ReceiveSerialByte();
      if (TakeSerialFailure()) {
        failed = true;
        break;
      }
      if (c == '0') return true;
      if (c == '1') return false;
    }
    return false;
  }

  float currentSpeed_ = 0.0f;
  float requestedSpeed_ = 1.0f;
  float feedSpeed_ = 1.0f;  // the feed last asked for
  float lastX_ = kTextNoTarget, lastY_ = kTextNoTarget, lastZ_ = kTextNoTarget;
  TSentPlace<TTextPlace> place_;  // where the last move sent left the tool
};

float TTextCommandDriver::MeasureToolLength(TMachineRecord& r) {
  if (MachineStatus != 0 || !held_) return 0.0f;
  Flush();
  SendStraightMove(true, r.toolProbeX, r.toolProbeY, 0.0f);
  const float keptSpeed = feedSpeed_;
  feedSpeed_ = r.probeFeed;
  SendStraightMove(false, r.toolProbeX, r.toolProbeY, r.toolProbeZ);
  float z = r.toolProbeZ, travel = 0.0f;
  int stage = 0;
  bool switched = false, failed = false, found = false;
  while (MachineStatus == 0) {
    const float step = kTextProbeSteps[stage];
    z += step;
    travel += step;
    if (travel > r.probeMaxTravel) break;
    SendStraightMove(false, r.toolProbeX, r.toolProbeY, z);
    switched = SensorSwitched(failed);
    if (!switched && !failed) continue;
    z -= step;
    travel -= step;
    if (failed) break;
    if (++stage > 4) {
      found = true;
      break;
    }
  }
  // Back up through the buffer's road, as every move of the run.
  MoveTo(r, true, r.toolProbeX, r.toolProbeY, 0.0f);
  feedSpeed_ = requestedSpeed_ = keptSpeed;
  if (MachineStatus != 0) return 0.0f;
  // A sensor that never switched measured nothing.
  return found ? z + 0.005f : -1.0f;
}

void TTextCommandDriver::ReadMachinePosition(TVectorRecord& position, TMachineRecord&) {
  if (MachineStatus != 0 || !held_) return;
  Flush();
  for (int attempt = 0; attempt < kTextMostPositionQueries && MachineStatus == 0; ++attempt) {
    Send("OT");
    bool failed = false;
    std::string answer = ReadAnswerLine(&ReceiveSerialReplyByte, failed);
    DrawPanelBackground();
    if (failed) return;
    if (answer.compare(0, 2, "OT") == 0) {
      position.type = kRecLinePoint;
      position.x = float(ParseNextNumber(answer));
      position.y = float(ParseNextNumber(answer));
      position.z = float(ParseNextNumber(answer));
      return;
    }
    if (CheckEscapeAbort() != 0) return;
  }
}

}  // namespace

TMachineDriver& TextCommandDriver() {
  static TTextCommandDriver driver;
  return driver;
}

uint8_t SpindleSpeedCode(float rpm) {
  if (!(rpm > 0.0f)) return 0;
  const double s = std::floor(double(rpm));
  for (uint8_t i = 0; i < 127; ++i)
    if (s <= kTextSpindleBounds[i]) return i;
  return 127;
}

std::string ThreeDecimalText(double value) { return TrimmedFixedText(value, 3); }

double ParseNextNumber(std::string& text) {
  auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
  size_t start = 0;
  while (start < text.size() && !isNumberChar(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && isNumberChar(text[end])) ++end;
  const std::string run = text.substr(start, end - start);
  text.erase(0, end);
  if (run.empty()) return 0.0;
  char* stop = nullptr;
  const double value = std::strtod(run.c_str(), &stop);
  if (stop != run.c_str() + run.size() || !std::isfinite(value)) return 0.0;
  return value;
}

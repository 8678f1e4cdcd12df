// Machine type 4: the vhf controller.
#include "machine/vhf_driver.h"

#include <cmath>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "machine/arc_fit_serial_driver.h"
#include "machine/machine_numbers.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

bool VhfInitPending = true;

namespace {

constexpr float kVhfNoTarget = -10000.0f;
constexpr int32_t kVhfSpeedAtOpen = 16666;  // 1 m/min in micrometres per second
constexpr uint16_t kVhfSetupBlockSize = 1000;
constexpr const char* kVhfSetupLine = "Steuerungs-Initialisierung";
constexpr size_t kVhfLongestNote = 1023;

// Up to four decimals, trailing zeros and point removed: 90.5, 90.
std::string VhfAngleText(double degrees) { return TrimmedFixedText(degrees, 4); }

// Commands carry their own ends; stale answers are dropped before each.
constexpr TSerialLineRules kVhfLine = {TSerialByteWait::kQuiet, 0, 0, true, true, false, false, false};

class TVhfDriver final : public TArcFitSerialDriver {
 public:
  template <typename TDriver>
  friend void ::BindArcFitDriver(TArcFitProfile& profile, TDriver* driver);
  TVhfDriver() : TArcFitSerialDriver(kVhfLine) {
    profile_.scaleMidpointLimit = true;
    profile_.inscribedChords = true;
    BindArcFitDriver(profile_, this);
  }

  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    record_ = &r;
    held_ = true;
    OpenArcFitState(arc_);
    feedSpeed_ = requestedSpeed_ = kVhfSpeedAtOpen;
    lastMoveKind_ = 0;
    lastX_ = lastY_ = lastZ_ = kVhfNoTarget;
    straightLast_ = true;
    spindleOn_ = false;
    line_.exportFile.clear();
    if (r.comPort == 0) BeginDriverExport(line_, kVhfExportFile);
    spindleSpeed_ = 0;
    SerialStatus = 0;
    currentSpeed_ = kVhfSpeedAtOpen + 1;  // the first move sends the speed
    // Without its set-up file the controller works with the settings it
    // holds: the operator hears of it once, before anything is sent, and
    // may stop here. The file stays pending.
    const bool setupDue = r.reinitAtEveryOpen == 'J' || VhfInitPending;
    if (!Exports() && setupDue && !SetupFileThere()) {
      if (AskYesNo(VhfSetupMissingText()) == 0) {
        MachineStatus = kMachineStatusNotAvailable;
        return;
      }
    }
    if (!Exports()) {
      OpenDriverPort(r);
      TakeSerialFailure();
    }
    if (setupDue) SendSetupFile();
    if (r.coolantAtOpen == 'J') SetVhfOutput(1, true);
    if (r.suctionAtOpen == 'J') SetVhfOutput(2, true);
  }

  void SetSpindleSpeed(TMachineRecord&, float rpm) override {
    Flush();
    if (!std::isfinite(rpm)) return;
    const double rounded = RoundToEven(rpm < 0.0f ? 0.0f : rpm);
    const int32_t s = rounded > 2e9 ? 2000000000 : int32_t(rounded);
    if (s == spindleSpeed_) return;
    spindleSpeed_ = s;
    Send("RV" + std::to_string(s) + ";");
  }
  void StartSpindle(TMachineRecord&) override {
    Flush();
    Send("RM1;");
    spindleOn_ = true;
  }
  void StopSpindle(TMachineRecord&) override {
    Flush();
    Send("RM0;");
    spindleOn_ = false;
  }

  void SendToolNumber(uint16_t tool, TMachineRecord&) override {
    Flush();
    Send("RM0;");
    Send(tool >= 1 ? "SP" + std::to_string(tool - 1) + ",1;" : std::string("SP;"));
    Send("!H0;");
    Send("!H0;");
    lastX_ = lastY_ = lastZ_ = kVhfNoTarget;
    // The spindle stopped for the change runs again as it ran before.
    if (spindleSpeed_ > 0 || spindleOn_) {
      Send("RM1;");
      spindleOn_ = true;
      if (spindleSpeed_ > 0) Send("RV" + std::to_string(spindleSpeed_) + ";");
    }
  }

  void BeginToolChange(TMachineRecord&) override { Flush(); }
  void EndToolChange(TMachineRecord&) override { Flush(); }
  void OpenToolClamp(TMachineRecord&) override { Flush(); }
  void CloseToolClamp(TMachineRecord&) override { Flush(); }
  void EndManualMode(TMachineRecord&) override { Flush(); }
  float MeasureToolLength(TMachineRecord&) override {
    Flush();
    return 0.0f;
  }

  // The moves the arc fit still holds are the job's, not sent: dropped.
  // An export file takes the run's park and stop as before.
  bool StopAtOperator(TMachineRecord&) override {
    if (!DriverLineLive(line_)) return false;
    Release();
    return StopBetweenCommands(StopSequence());
  }

  void CloseMachine(TMachineRecord& r, bool) override {
    if (held_) {
      Flush();
      if (r.coolantAtOpen == 'J') SetVhfOutput(1, false);
      if (r.suctionAtOpen == 'J') SetVhfOutput(2, false);
    }
    if (!Exports() && r.keepPortOpen != 'J') CloseSerialPort();
    if (held_ && Exports()) {
      PlayDingOrBeep();
      DelayMs(500);
      DrawPanelBackground();
    }
    Release();
  }

 private:
  static bool SetupFileThere() { return TestFileExists(ProgramFolderName + kVhfSetupFile) == 1; }

  void SetFeed(float feed) override {
    if (!held_ || !std::isfinite(feed)) return;
    const double rounded = RoundToEven(double(feed) * 1000.0);
    // A feed that is not above 0 would stop the axes mid-cut: the last
    // feed stays.
    if (!(rounded > 0.0)) return;
    const int32_t s = rounded > 2e9 ? 2000000000 : int32_t(rounded);
    // The machine stays where the buffer's last point was: a cut after
    // the plunge's feed continues from there.
    if (s != currentSpeed_ && held_) FlushPathBufferKeepingPosition(arc_, profile_);
    feedSpeed_ = requestedSpeed_ = s;
  }

  // After a stop the command in hand goes out whole, then the lift and
  // the spindle stop (the lift needs no position: "ZA" moves Z alone).
  void Send(const std::string& command) {
    SendCommand(command, [this](bool) { return StopSequence(); });
  }

  std::string StopSequence() const { return record_ != nullptr ? VhfStopSequence(*record_) : std::string("RM0;"); }

  void SetVhfOutput(int n, bool on) { Send(std::string("!O") + (n == 1 ? '3' : '1') + "," + (on ? '1' : '0') + ";"); }

  std::string Steps(float mm, float step) const { return WholeNumberText(double(mm) / double(step)); }

  void SendSpeedWhenChanged() {
    if (requestedSpeed_ == currentSpeed_) return;
    Send("VS" + std::to_string(requestedSpeed_) + ";");
    currentSpeed_ = requestedSpeed_;
  }

  void SendStraightMove(bool rapid, float x, float y, float z) {
    if (MachineStatus != 0 || record_ == nullptr) return;
    const TMachineRecord& r = *record_;
    const float least = r.minMoveDistance;
    // Copies: the record is packed.
    const float stepX = r.stepX, stepY = r.stepY, stepZ = r.stepZ;
    const float tx = straightLast_ ? least : stepX, ty = straightLast_ ? least : stepY,
                tz = straightLast_ ? least : stepZ;
    if (lastMoveKind_ != 0 && !(std::fabs(x - lastX_) >= tx) && !(std::fabs(y - lastY_) >= ty) &&
        !(std::fabs(z - lastZ_) >= tz))
      return;
    if (rapid) {
      lastMoveKind_ = 11;
      const double speed = RoundToEven(double(r.maxFeed) / 0.06 * 1000.0);
      requestedSpeed_ = speed > 0.0 && speed < 2e9 ? int32_t(speed) : feedSpeed_;
      if (requestedSpeed_ != currentSpeed_) {
        Send("VS-" + std::to_string(requestedSpeed_) + ";");
        currentSpeed_ = requestedSpeed_;
      }
    } else {
      lastMoveKind_ = 12;
      // A cut goes at the feed asked for, whatever speed the last rapid had.
      requestedSpeed_ = feedSpeed_;
      SendSpeedWhenChanged();
    }
    const bool xChanged = std::fabs(x - lastX_) >= r.stepX;
    const bool yChanged = std::fabs(y - lastY_) >= r.stepY;
    const bool zChanged = std::fabs(z - lastZ_) >= r.stepZ;
    const std::string xs = Steps(x, r.stepX), ys = Steps(y, r.stepY), zs = Steps(z, r.stepZ);
    if ((xChanged && yChanged && zChanged) || (zChanged && xChanged != yChanged)) {
      Send("A3" + xs + "," + ys + "," + zs + ";");
    } else if (xChanged && yChanged) {
      Send("PA" + xs + "," + ys + ";");
    } else if (xChanged) {
      Send("XA" + xs + ";");
    } else if (yChanged) {
      Send("YA" + ys + ";");
    } else {
      Send("ZA" + zs + ";");
    }
    straightLast_ = true;
    lastX_ = x;
    lastY_ = y;
    lastZ_ = z;
  }

  void SendArcMove(const TArcFitState& arc, float endX, float endY) {
    if (MachineStatus != 0 || record_ == nullptr) return;
    const TMachineRecord& r = *record_;
    requestedSpeed_ = feedSpeed_;
    SendSpeedWhenChanged();
    Send("AA" + Steps(arc.ArcCentreX, r.stepX) + "," + Steps(arc.ArcCentreY, r.stepY) + "," +
         VhfAngleText(-double(arc.ArcSweep) * 180.0 / 3.14159265358979323846) + ";");
    straightLast_ = false;
    lastX_ = endX;
    lastY_ = endY;
  }

  void SendSetupFile() {
    if (Exports()) {
      Send(kVhfSetupLine);
      VhfInitPending = false;
      return;
    }
    const std::string name = ProgramFolderName + kVhfSetupFile;
    // Missing: the operator was asked at the open.
    if (!SetupFileThere()) return;
    if (MachineStatus != 0) return;
    ShowPromptLine(0, kVhfSetupLine, 261, 274);
    // The file routines report their own failures; the run goes on.
    const TErrorCode before = ErrorCode;
    TFileRec file;
    if (!OpenExistingFileChecked(file, name, 1, 0)) {
      DrawPanelBackground();
      return;
    }
    ClearSerialInput();
    bool inComment = false;
    char block[kVhfSetupBlockSize];
    for (;;) {
      const uint16_t got = ReadBlockChecked(file, block, kVhfSetupBlockSize);
      for (char c : VhfSetupBytes(std::string(block, got), inComment)) {
        if (SerialStatus != 0) break;
        SendSerialByteQuiet(uint8_t(c));
      }
      if (TakeSerialFailure()) break;
      if (got < kVhfSetupBlockSize || ErrorCode != 0) break;
    }
    const bool whole = ErrorCode == 0;
    CloseFileChecked(file);
    if (ErrorCode == 0) ErrorCode = before;
    DrawPanelBackground();
    // The controller has it only when it all went out.
    if (MachineStatus == 0 && whole) VhfInitPending = false;
  }

  int32_t currentSpeed_ = kVhfSpeedAtOpen + 1;
  int32_t requestedSpeed_ = kVhfSpeedAtOpen;
  int32_t feedSpeed_ = kVhfSpeedAtOpen;  // the feed last asked for
  int32_t spindleSpeed_ = 0;
  bool spindleOn_ = false;
  uint8_t lastMoveKind_ = 0;
  float lastX_ = kVhfNoTarget, lastY_ = kVhfNoTarget, lastZ_ = kVhfNoTarget;
  bool straightLast_ = true;
};

}  // namespace

TMachineDriver& VhfDriver() {
  static TVhfDriver driver;
  return driver;
}

std::string VhfStopSequence(const TMachineRecord& r) {
  std::string stop;
  const double speed = RoundToEven(double(r.maxFeed) / 0.06 * 1000.0);
  if (speed > 0.0 && speed < 2e9) stop += "VS-" + std::to_string(int32_t(speed)) + ";";
  return stop + "ZA" + WholeNumberText(0.0 / double(r.stepZ)) + ";RM0;";
}

std::string VhfSetupMissingText() {
  return std::string("Ini-Datei ") + kVhfSetupFile + " " + GetMessageLine(kMsgVhfSetupFileMissing) + "\r\n" +
         GetMessageLine(kMsgVhfSetupKeepsSettings) + "\r\n" + GetMessageLine(kMsgVhfStartWithoutSetup);
}

std::string VhfSetupBytes(const std::string& block, bool& inComment) {
  std::string out;
  for (char c : block) {
    if (c == '\n' || c == '\r' || c == '}') {
      inComment = false;
    } else if (c == '{') {
      inComment = true;
    } else if (c != ' ' && !inComment) {
      out += c;
    }
  }
  return out;
}

std::string VhfSetupNoteText() {
  auto pair = [](int16_t a, int16_t b) { return GetMessageLine(a) + " " + GetMessageLine(b) + "\r\n"; };
  std::string text = pair(3159, 3160) + pair(3161, 3162) + pair(3163, 3164) + pair(3165, 3166) + pair(3167, 3168) +
                     "\r\n" + GetMessageLine(3169) + "\r\n" + pair(3170, 3171) + pair(3172, 3173) +
                     pair(3174, 3175) + GetMessageLine(3176);
  if (text.size() > kVhfLongestNote) text.resize(kVhfLongestNote);
  return text;
}

void ShowVhfSetupNote() {
  // Longer than a box's usual 255 characters: the text goes as it is, in
  // the system's code page.
  std::string text = VhfSetupNoteText();
  ShowTitledMessagePChar(MakeWinText(text, kVhfLongestNote));
}

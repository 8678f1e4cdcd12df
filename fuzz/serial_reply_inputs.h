// One input of the serial line as a machine answers on it, shared by the
// libFuzzer target and the seed replay test: a driver that talks on the
// serial port (the cutter, the coordinate controller, the Gravograph, the
// Roland 3D and 2D, the plotter port run in plain HPGL, the text-command
// controller and the vhf controller) runs a short job
// on the test's fake line, and the input decides everything that comes back
// from the machine: the bytes of its answers and when they arrive, XON and
// XOFF (under XON/XOFF handshake the line holds the output as the system's
// does and the reader never sees them), the modem lines, a hang-up, a line
// that keeps written bytes in its queue, and the operator (Esc once the
// waiting message shows, the answers to the stop question; Esc after 11
// minutes in any case, as a wait without a stop question ends only so, and
// once more 11 minutes later for the wait of a stop sequence).
//
// Layout: [0] the driver (modulo 8: 0-4 the types 0, 6, 8, 9, 10, 5 the
// plotter, 6 the text-command controller, 7 vhf); [1] the handshake as the record holds
// it; [2] flags: 1 the modem lines are known, 2 the port is kept open, 4
// park at the start, 8 the line queues what is written until the hang-up
// time, 16 Esc once the waiting message shows, 32 the line hangs up, 64 the
// first stop question is answered Yes (else No, then Yes), 128 a pause of
// 1 ms before each character; [3..4] the hang-up time in 16 ms steps
// (little-endian); then pairs (k, v): k below 128 lets byte v arrive k x 8 ms
// after the one before, k from 128 sets CTS (v bit 0) and DSR (v bit 1)
// (k - 128) x 8 ms after the last change. For vhf the pairs are preceded
// by [5] n and n bytes: its set-up file "VHF.DEV", sent at the open.
//
// What must hold: every step returns; what the machine received is the
// start of what the same job sends on a line that takes every byte (the
// plotter, stopped with Esc, may add its lone terminator and end sequence;
// a driver stopped with Esc, or by "Ja" to the stop question, ends the
// command in hand and adds its stop sequence: the lift where the tool
// stands and the spindle off, as far as its language has them);
// (the text-command controller's output follows its answers: it sends no
// number that is not one instead); once the run reports a failure nothing
// more reaches the machine; a failure
// is a serial one and is told in words; the port is closed at the end
// unless the record keeps it open.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_inputs.h"
#include "machine/hpgl_writer.h"
#include "machine/machine_driver.h"
#include "machine/machine_settings.h"
#include "machine/plotter_settings.h"
#include "machine/serial_port.h"
#include "machine/vhf_driver.h"
#include "frame/program_state.h"
#include "tests/support/fake_serial_line.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

constexpr int kSerialReplyDrivers = 8;
constexpr int kSerialReplyPlotter = 5;         // the plotter port run
constexpr int kSerialReplyTextController = 6;  // machine type 5
constexpr int kSerialReplyVhf = 7;             // machine type 4
constexpr uint8_t kSerialReplyTypes[kSerialReplyDrivers] = {0, 6, 8, 9, 10, 0, 5, 4};
constexpr size_t kSerialReplyHeader = 5;
constexpr uint32_t kSerialReplyLastEscMs = 11 * 60000;

// The fake line with its input counted by time (the arrival times only
// grow), CTS, DSR and XOFF looked up in their change lists: a wait polls
// these once per virtual millisecond.
class TReplyLine : public torvtest::TFakeSerialLine {
 public:
  std::vector<std::pair<uint32_t, uint8_t>> modem;  // time, CTS bit 0 and DSR bit 1
  std::vector<std::pair<uint32_t, bool>> xoff;      // time, held from then on

  TReplyLine() {
    cts = [this](uint32_t t) { return (ModemAt(t) & 1) != 0; };
    dsr = [this](uint32_t t) { return (ModemAt(t) & 2) != 0; };
    takes = [this](uint32_t t) { return !HeldAt(t); };
  }
  TReplyLine(const TReplyLine&) = delete;
  TReplyLine& operator=(const TReplyLine&) = delete;

  int32_t InputCount() override {
    if (now >= goneAt) return -1;
    const auto end = std::upper_bound(input.begin(), input.end(), now,
                                      [](uint32_t t, const std::pair<uint32_t, uint8_t>& b) { return t < b.first; });
    return int32_t(end - input.begin());
  }

 private:
  uint8_t ModemAt(uint32_t t) const {
    const auto it = std::upper_bound(modem.begin(), modem.end(), t,
                                     [](uint32_t v, const std::pair<uint32_t, uint8_t>& m) { return v < m.first; });
    return it == modem.begin() ? 3 : std::prev(it)->second;
  }
  bool HeldAt(uint32_t t) const {
    const auto it = std::upper_bound(xoff.begin(), xoff.end(), t,
                                     [](uint32_t v, const std::pair<uint32_t, bool>& m) { return v < m.first; });
    return it != xoff.begin() && std::prev(it)->second;
  }
};

struct TSerialReplyResult {
  bool sound = true;
  std::string fault;     // the first promise broken
  int driver = 0;        // 0..5
  uint16_t status = 0;   // MachineStatus at the end (the plotter: its SerialStatus)
  std::string sent;      // what the machine received
  std::string clean;     // what the job sends on a line that takes every byte
};

// The record of a driver: the defaults of its type on COM1 at 9600.
inline TMachineRecord SerialReplyRecord(uint8_t type, uint8_t handshake, uint8_t flags) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = type;
  r.comPort = 1;
  r.baudRate = 9600;
  r.handshake = handshake;
  r.charDelay = (flags & 128) != 0 ? 1 : 0;
  r.keepPortOpen = (flags & 2) != 0 ? 'J' : 'N';
  r.parkWhenOpening = (flags & 4) != 0 ? 'J' : 'N';
  return r;
}

// The plotter's settings: plain HPGL on COM1.
inline TPlotterSettings SerialReplyPlotterSettings(uint8_t handshake, uint8_t flags) {
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  s.OutputTarget = 'N';
  s.LastHpglVariant = kHpglPlainVariant;
  s.ComPort = 1;
  s.BaudRate = 9600;
  s.Parity = 'N';
  s.StopBits = 1;
  s.DataBits = 8;
  s.Handshake = handshake;
  s.CharDelay = (flags & 128) != 0 ? 1 : 0;
  return s;
}

// A short plot: a start record, two lines, the end.
inline void WriteSerialReplyPlotJob(const std::string& name) {
  const TVectorRecord records[] = {{1, 0, 0, 0},    {11, 10, 10, 0}, {10, 30, 10, 0},
                                   {10, 30, 20, 0}, {11, 5, 5, 0},   {10, 5, 25, 0}, {9, 0, 0, 0}};
  WriteInput(name, reinterpret_cast<const uint8_t*>(records), sizeof records);
}

// The job of one driver: every operation the run uses, through the machine
// driver calls. After each step: once a failure is reported, the machine
// receives nothing more.
inline void RunSerialReplyJob(TMachineRecord& r, const torvtest::TFakeSerialLine& line, TSerialReplyResult* run) {
  size_t sentAtFailure = SIZE_MAX;
  const auto step = [&](const char* what) {
    if (run == nullptr) return;
    if (sentAtFailure != SIZE_MAX && line.sent.size() != sentAtFailure)
      BreakRun(*run, std::string("sent after the failure, at ") + what);
    if (MachineStatus != 0 && sentAtFailure == SIZE_MAX) sentAtFailure = line.sent.size();
  };
  OpenMachine(r, nullptr);
  step("open");
  SetFeedXY(r, 20.0f);
  step("feed XY");
  SetFeedZ(r, 5.0f);
  step("feed Z");
  SetSpindleSpeed(r, 12000.0f);
  StartSpindle(r);
  step("spindle");
  MoveTo(r, true, 10.0f, 10.0f, 5.0f);
  step("rapid");
  for (const auto& [x, y] : {std::pair{10.0f, 10.0f}, std::pair{30.0f, 10.0f}, std::pair{30.0f, 20.0f}}) {
    MoveTo(r, false, x, y, -1.0f);
    step("feed move");
  }
  SendToolNumber(2, r);
  BeginToolChange(r);
  MeasureToolLength(r);
  EndToolChange(r);
  step("tool change");
  BeginManualMode(r);
  float x = 0.0f;
  float y = 0.0f;
  uint16_t misses = 0;
  ReadManualPosition(r, x, y, misses);
  EndManualMode(r);
  step("manual mode");
  TVectorRecord position{};
  ReadMachinePosition(position, r);
  step("position");
  StopSpindle(r);
  step("spindle stop");
  FinishMachineRun(r);
  step("close");
}

// The set-up file of a vhf input and where its answers begin.
inline std::string VhfSetupOfInput(const uint8_t* data, size_t size, size_t& answers) {
  answers = kSerialReplyHeader;
  if (size <= kSerialReplyHeader) return std::string();
  const size_t n = std::min<size_t>(data[kSerialReplyHeader], size - kSerialReplyHeader - 1);
  answers = kSerialReplyHeader + 1 + n;
  return std::string(reinterpret_cast<const char*>(data) + kSerialReplyHeader + 1, n);
}

inline void PutVhfSetupFile(const std::string& bytes) {
  WriteInput(ProgramFolderName + "VHF.DEV", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  VhfInitPending = true;
}

// What the driver sends on a line that takes every byte and answers CR
// every 50 ms (the text-command controller: ready, then "0OT 0 0 0" CR LF
// every 50 ms);
// kept per driver and start parking (vhf: per set-up file).
inline const std::string& CleanSerialReplyBytes(int driver, uint8_t flags, const std::string& setup = std::string()) {
  static std::map<std::string, std::string> kept;
  const std::string key = std::to_string(driver * 2 + ((flags & 4) != 0 ? 1 : 0)) + "|" + setup;
  if (const auto it = kept.find(key); it != kept.end()) return it->second;
  if (kept.size() > 64) kept.clear();
  TReplyLine line;
  if (driver == kSerialReplyTextController) {
    // Ready; the sensor switched at every probe ('0'); a position line.
    line.Arrive(50, "OS B\r\n");
    line.Arrive(100, "OE\r\n");
    for (uint32_t t = 150; t <= 120000; t += 50) line.Arrive(t, "0OT 0 0 0\r\n");
  } else {
    for (uint32_t t = 50; t <= 120000; t += 50) line.input.emplace_back(t, uint8_t('\r'));
  }
  if (driver == kSerialReplyVhf) PutVhfSetupFile(setup);
  {
    torvtest::TFakeSerialSetup setup(line);
    if (driver == kSerialReplyPlotter) {
      StorePlotterSettings(SerialReplyPlotterSettings(4, flags));
      WriteSerialReplyPlotJob("FUZZPLOT.TMP");
      WriteHpglFamilyJob("FUZZPLOT.TMP", "", kHpglPlainVariant);
    } else {
      TMachineRecord r = SerialReplyRecord(kSerialReplyTypes[driver], 4, flags);
      RunSerialReplyJob(r, line, nullptr);
    }
    CloseSerialPort();
  }
  MachineStatus = 0;
  SerialStatus = 0;
  ErrorCode = 0;
  return kept[key] = line.SentText();
}

// What a driver of the job may send after an operator stop, each in its
// own language: the spindle off alone, or the lift to Z 0 at one of the
// places the job's moves lead to and then the spindle off (none for vhf,
// checked by its own sequence, and the text-command controller).
inline std::vector<std::string> SerialReplyStopSequences(int driver, const TMachineRecord& r) {
  const std::pair<float, float> places[] = {{10.0f, 10.0f}, {30.0f, 10.0f}, {30.0f, 20.0f}};
  const auto steps = [](float mm, float step) { return std::to_string(std::lround(double(mm) / double(step))); };
  const std::string rapid = std::to_string(std::lround(double(r.maxFeed) / 0.06));
  std::vector<std::string> stops;
  switch (kSerialReplyTypes[driver]) {
    case 0:
      stops.push_back("!MC0;\r");
      for (const auto& [x, y] : places) stops.push_back("ZM" + steps(x, r.stepX) + "," + steps(y, r.stepY) + ",0;\r!MC0;\r");
      break;
    case 6:
      for (const auto& [x, y] : places) stops.push_back("V0,X" + steps(x, 0.001f) + "Y" + steps(y, 0.001f) + "Z0\r");
      break;
    case 8:
      for (const char* spindle : {"", "! 0"}) {
        stops.push_back(spindle);
        for (const auto& [x, y] : places)
          stops.push_back("V " + rapid + "Z " + steps(x, r.stepX) + " " + steps(y, r.stepY) + " 0" + spindle);
      }
      break;
    case 9:
      stops.push_back("!MC 0");
      for (const auto& [x, y] : places)
        stops.push_back("V " + rapid + "F " + rapid + "Z " + steps(x, r.stepX) + " " + steps(y, r.stepY) + " 0!MC 0");
      break;
    case 10:
      stops.push_back("^PU;!MC0;");
      break;
    default:
      break;
  }
  return stops;
}

// Whether `sent` is whole commands of the job (a start of `clean` that ends
// where a command ends) followed by the start of one of `stops`.
inline bool EndsInStopSequence(const std::string& sent, const std::string& clean, const std::vector<std::string>& stops,
                               char terminator) {
  for (size_t j = 0; j <= sent.size() && j <= clean.size(); ++j) {
    if (clean.compare(0, j, sent, 0, j) != 0) break;
    // Roland and Gravograph commands carry no terminator (0): any start.
    if (terminator != 0 && j > 0 && sent[j - 1] != terminator) continue;
    const size_t rest = sent.size() - j;
    for (const std::string& stop : stops)
      if (rest <= stop.size() && stop.compare(0, rest, sent, j, rest) == 0) return true;
  }
  return false;
}

// The serial failures a run may end in: 3 + 256 x (status and 127).
inline bool IsSerialFailureStatus(uint16_t status) {
  if ((status & 0xFF) != 3) return false;
  const int detail = status >> 8;
  return (detail >= 5 && detail <= 9) || detail == (1000 & 127);
}

inline TSerialReplyResult RunSerialReplyInput(const uint8_t* data, size_t size) {
  TSerialReplyResult result;
  uint8_t head[kSerialReplyHeader] = {};
  std::memcpy(head, data, std::min(size, kSerialReplyHeader));
  result.driver = head[0] % kSerialReplyDrivers;
  const uint8_t handshake = head[1];
  const uint8_t flags = head[2];
  const uint32_t hangUp = uint32_t(head[3] | head[4] << 8) * 16u;
  size_t answers = kSerialReplyHeader;
  std::string setup;
  if (result.driver == kSerialReplyVhf) setup = VhfSetupOfInput(data, size, answers);
  result.clean = CleanSerialReplyBytes(result.driver, flags, setup);
  if (result.driver == kSerialReplyVhf) PutVhfSetupFile(setup);
  // What the vhf sends of its set-up file. The end of those bytes ends a
  // command as a ';' does: they are the file's, whatever its last command
  // ends with.
  bool setupComment = false;
  const std::string setupSent = VhfSetupBytes(setup, setupComment);

  TReplyLine line;
  line.modemKnown = (flags & 1) != 0;
  if ((flags & 32) != 0) line.goneAt = hangUp;
  if ((flags & 8) != 0) {
    line.queueing = true;
    line.passesQueueAt = hangUp;
  }
  // Under XON/XOFF the system's line holds the output and the reader never
  // sees the two bytes; under any other handshake they are answer bytes.
  uint32_t at = 0;
  uint32_t modemAt = 0;
  for (size_t i = answers; i + 1 < size; i += 2) {
    const uint8_t k = data[i];
    const uint8_t v = data[i + 1];
    if (k >= 128) {
      modemAt += uint32_t(k - 128) * 8u;
      line.modem.emplace_back(modemAt, uint8_t(v & 3));
      continue;
    }
    at += uint32_t(k) * 8u;
    if (handshake == 3 && (v == 0x11 || v == 0x13)) {
      line.xoff.emplace_back(at, v == 0x13);
      continue;
    }
    line.input.emplace_back(at, v);
  }

  {
    torvtest::TFakeSerialSetup setup(line);
    torvtest::FakeOperator.escOnceShown = (flags & 16) != 0;
    torvtest::FakeOperator.stopAnswers = (flags & 64) != 0 ? std::deque<bool>{true} : std::deque<bool>{false, true};
    // A wait without a stop question (the drivers' quiet send) ends only
    // with Esc: the operator presses it after 11 minutes at the latest.
    torvtest::FakeOperator.escAt = {kSerialReplyLastEscMs, 2 * kSerialReplyLastEscMs};
    bool stoppedByOperator = false;
    std::string vhfStop;
    std::vector<std::string> stops;
    if (result.driver == kSerialReplyPlotter) {
      StorePlotterSettings(SerialReplyPlotterSettings(handshake, flags));
      WriteSerialReplyPlotJob("FUZZPLOT.TMP");
      WriteHpglFamilyJob("FUZZPLOT.TMP", "", kHpglPlainVariant);
      stoppedByOperator = SerialFailure.fault == TSerialFault::kStopped;
      result.status = uint16_t(SerialStatus);
      if (SerialPortOpen || line.open) BreakRun(result, "plotter: port left open");
    } else {
      TMachineRecord r = SerialReplyRecord(kSerialReplyTypes[result.driver], handshake, flags);
      RunSerialReplyJob(r, line, &result);
      stoppedByOperator = SerialFailure.fault == TSerialFault::kStopped || SerialFailure.fault == TSerialFault::kGivenUp;
      if (result.driver == kSerialReplyVhf) vhfStop = VhfStopSequence(r);
      stops = SerialReplyStopSequences(result.driver, r);
      result.status = MachineStatus;
      if (result.status != 0 && !IsSerialFailureStatus(result.status))
        BreakRun(result, "not a serial failure: " + std::to_string(result.status));
      const int detail = result.status >> 8;
      if (result.status != 0 && detail >= 5 && detail <= 9 && SerialFailureText(int16_t(detail)).empty())
        BreakRun(result, "failure not told in words");
      const bool keeps = r.keepPortOpen == 'J' && result.driver >= 2;
      if (!keeps && (SerialPortOpen || line.open)) BreakRun(result, "port left open");
    }
    result.sent = line.SentText();
    const std::string& clean = result.clean;
    const bool prefix = result.sent.size() <= clean.size() && clean.compare(0, result.sent.size(), result.sent) == 0;
    if (result.driver == kSerialReplyTextController) {
      // Its answers shape what it sends: only numbers, though.
      for (const char* word : {"nan", "inf", "NAN", "INF"})
        if (result.sent.find(word) != std::string::npos) BreakRun(result, "not a number sent");
    } else if (!prefix) {
      // The plotter stopped with Esc still lifts and parks: what follows
      // the cut is its terminator and end sequence, the clean run's last
      // bytes.
      const std::string tail = clean.substr(clean.size() - std::min<size_t>(clean.size(), 8));
      const bool ended = stoppedByOperator && result.driver == kSerialReplyPlotter &&
                         result.sent.size() >= tail.size() &&
                         result.sent.compare(result.sent.size() - tail.size(), tail.size(), tail) == 0;
      // The vhf stopped (Esc, the stop question) closes the command the
      // machine got in part, lifts and stops the spindle: whole commands of
      // the job, then (the start of) its stop sequence.
      const size_t setupAt = setupSent.empty() ? std::string::npos : clean.find(setupSent);
      const size_t setupEnd = setupAt == std::string::npos ? std::string::npos : setupAt + setupSent.size();
      bool stopped = false;
      for (size_t j = 0; j <= result.sent.size() && stoppedByOperator && !vhfStop.empty() && !stopped; ++j) {
        if (j > clean.size() || clean.compare(0, j, result.sent, 0, j) != 0) break;
        const size_t rest = result.sent.size() - j;
        stopped = (j == 0 || j == setupEnd || result.sent[j - 1] == ';') && rest <= vhfStop.size() &&
                  vhfStop.compare(0, rest, result.sent, j, rest) == 0;
      }
      // The other drivers the same way, each with its stop sequences.
      const char terminator = kSerialReplyTypes[result.driver] == 0 || kSerialReplyTypes[result.driver] == 6 ? '\r' : 0;
      if (stoppedByOperator && !stops.empty() && EndsInStopSequence(result.sent, clean, stops, terminator)) stopped = true;
      if (!ended && !stopped) BreakRun(result, "the machine received bytes the job does not send");
    }
    CloseSerialPort();
  }
  MachineStatus = 0;
  SerialStatus = 0;
  ErrorCode = 0;
  return result;
}

}  // namespace fuzzinput

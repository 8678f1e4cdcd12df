// A serial line for unit tests of the serial port and the drivers: a test
// clock in milliseconds, modem lines, a line that takes no byte for a while,
// refused writes, a line that goes away, and input bytes that arrive at given
// times. Every byte written is kept with the time it went out. A line can
// also keep what is written in its queue towards the machine (queueing):
// those bytes reach `sent` only when the queue passes them on, and a purge
// of the output drops them.
//
// TFakeSerialOperator stands for the user: it notes when the waiting message
// shows and is cleared, answers the stop question from a list, and presses
// Esc at given times (a key pressed before the key buffer is emptied is
// lost, as in the program). TFakeSerialSetup puts both behind the port for
// one test and restores the program's own afterwards.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine_driver.h"
#include "machine/serial_port.h"
#include "platform/serial_line.h"

namespace torvtest {

class TFakeSerialLine : public plat::TSerialLine {
 public:
  struct TSent {
    uint32_t at;
    uint8_t byte;
  };

  // --- what the test sets
  uint32_t now = 0;
  bool opens = true;
  bool configures = true;
  bool modemKnown = false;                             // false: the modem query fails (a pty)
  std::function<bool(uint32_t)> cts = [](uint32_t) { return true; };
  std::function<bool(uint32_t)> dsr = [](uint32_t) { return true; };
  std::function<bool(uint32_t)> takes = [](uint32_t) { return true; };  // takes a byte now
  int refuseWrites = 0;                                // writes refused before one is taken
  uint32_t goneAt = UINT32_MAX;                        // the line hangs up at this time
  bool queueing = false;                               // written bytes wait in `queued`
  uint32_t passesQueueAt = UINT32_MAX;                 // the queue goes out at this time
  bool hidesQueue = false;   // OutputCount says 0 while bytes wait (a pty)
  bool knowsTaken = false;   // KnowsOutputTaken: a serial device, not a pty
  bool drains = true;        // Drain: the device's transmitter empties in time
  plat::TSerialOpenFault openFault = plat::TSerialOpenFault::kMissing;  // when it does not open
  std::string path = "/dev/ttyFAKE";
  std::deque<std::pair<uint32_t, uint8_t>> input;      // bytes arriving at times

  // --- what the port did
  bool open = false;
  int opened = 0;
  uint8_t port = 0;
  plat::TSerialConfig config;
  bool configured = false;
  bool dtrRts = false;
  int inputPurges = 0;
  int outputPurges = 0;
  std::vector<uint8_t> queued;   // written, not passed on
  size_t dropped = 0;            // bytes a purge took from the queue
  int drainCalls = 0;
  std::vector<TSent> sent;
  std::vector<uint32_t> delays;

  void Arrive(uint32_t at, const std::string& bytes) {
    for (char c : bytes) input.emplace_back(at, uint8_t(c));
  }
  std::string SentText() const {
    std::string text;
    for (const TSent& s : sent) text += char(s.byte);
    return text;
  }

  bool Open(uint8_t n) override {
    open = false;
    port = n;
    if (!opens || n == 0) return false;
    queued.clear();
    open = true;
    ++opened;
    configured = false;
    return true;
  }
  bool IsOpen() const override { return open; }
  bool Configure(const plat::TSerialConfig& c) override {
    config = c;
    configured = configures;
    return configures;
  }
  void RaiseDtrRts() override { dtrRts = true; }
  void Purge(bool out, bool in) override {
    if (out) {
      ++outputPurges;
      dropped += queued.size();
      queued.clear();
    }
    if (!in) return;
    ++inputPurges;
    while (!input.empty() && input.front().first <= now) input.pop_front();
  }
  void Close() override { open = false; }
  int32_t OutputCount() override {
    PassQueue();
    return hidesQueue ? 0 : int32_t(queued.size());
  }
  bool KnowsOutputTaken() const override { return knowsTaken; }
  bool Drain(uint32_t ms) override {
    ++drainCalls;
    if (!drains) now += ms;
    return drains;
  }
  plat::TSerialOpenFault LastOpenFault() const override {
    return port == 0 ? plat::TSerialOpenFault::kNoPort : open ? plat::TSerialOpenFault::kNone : openFault;
  }
  std::string LastOpenPath() const override { return port == 0 ? std::string() : path; }
  // The queue goes out now when its time has come.
  void PassQueue() {
    if (now < passesQueueAt) return;
    for (uint8_t b : queued) sent.push_back({now, b});
    queued.clear();
  }
  int32_t InputCount() override {
    if (now >= goneAt) return -1;
    int32_t n = 0;
    for (const auto& b : input) n += b.first <= now ? 1 : 0;
    return n;
  }
  bool TakesByteNow() override { return takes(now); }
  bool ReadModemLines(bool& c, bool& d) override {
    if (!modemKnown) return false;
    c = cts(now);
    d = dsr(now);
    return true;
  }
  plat::TSerialWrite WriteByte(uint8_t b) override {
    if (now >= goneAt) return plat::TSerialWrite::kLineGone;
    if (refuseWrites > 0 || !takes(now)) {
      if (refuseWrites > 0) --refuseWrites;
      return plat::TSerialWrite::kNotTaken;
    }
    PassQueue();
    if (queueing && now < passesQueueAt) {
      queued.push_back(b);
    } else {
      sent.push_back({now, b});
    }
    return plat::TSerialWrite::kWritten;
  }
  int ReadByte() override {
    if (input.empty() || input.front().first > now) return -1;
    const uint8_t b = input.front().second;
    input.pop_front();
    return b;
  }
  uint32_t TickMs() override { return now; }
  void DelayMs(uint32_t ms) override {
    delays.push_back(ms);
    now += ms;
  }
  void Idle(uint32_t ms, plat::TSerialIdle) override { now += ms; }
};

// A real line (a pty's) whose clock runs ahead by `stepMs` at each idle:
// a wait of 30 s on a silent machine costs a few hundred idles, not 30 s.
class TFastClockLine final : public plat::TSerialLine {
 public:
  TFastClockLine(plat::TSerialLine& line, uint32_t stepMs) : line_(line), stepMs_(stepMs) {}
  bool Open(uint8_t port) override { return line_.Open(port); }
  bool IsOpen() const override { return line_.IsOpen(); }
  bool Configure(const plat::TSerialConfig& c) override { return line_.Configure(c); }
  void RaiseDtrRts() override { line_.RaiseDtrRts(); }
  void Purge(bool out, bool in) override { line_.Purge(out, in); }
  int32_t OutputCount() override { return line_.OutputCount(); }
  bool KnowsOutputTaken() const override { return line_.KnowsOutputTaken(); }
  bool Drain(uint32_t ms) override { return line_.Drain(ms); }
  plat::TSerialOpenFault LastOpenFault() const override { return line_.LastOpenFault(); }
  std::string LastOpenPath() const override { return line_.LastOpenPath(); }
  void Close() override { line_.Close(); }
  int32_t InputCount() override { return line_.InputCount(); }
  bool TakesByteNow() override { return line_.TakesByteNow(); }
  bool ReadModemLines(bool& c, bool& d) override { return line_.ReadModemLines(c, d); }
  plat::TSerialWrite WriteByte(uint8_t b) override { return line_.WriteByte(b); }
  int ReadByte() override { return line_.ReadByte(); }
  uint32_t TickMs() override { return line_.TickMs() + ahead_; }
  void DelayMs(uint32_t ms) override { line_.DelayMs(ms); }
  void Idle(uint32_t ms, plat::TSerialIdle what) override {
    line_.Idle(ms, what);
    ahead_ += stepMs_;
  }

 private:
  plat::TSerialLine& line_;
  uint32_t stepMs_;
  uint32_t ahead_ = 0;
};

struct TFakeSerialOperator {
  std::vector<uint32_t> escAt;       // Esc pressed at these times
  bool escOnceShown = false;         // Esc as soon as the message shows
  std::deque<bool> stopAnswers;      // answers to the stop question; none left: No
  std::vector<uint32_t> shownAt;     // the waiting message written
  std::vector<uint32_t> clearedAt;   // the panel drawn again
  std::vector<uint32_t> askedAt;     // the stop question asked
  std::string lastShown;
  std::string lastQuestion;
  bool shown = false;
  std::vector<std::string> done;     // what the end of a good run said
};

inline TFakeSerialOperator FakeOperator;
inline plat::TSerialLine* FakeOperatorClock = nullptr;

inline uint32_t FakeOperatorNow() { return FakeOperatorClock != nullptr ? FakeOperatorClock->TickMs() : 0; }

inline TSerialOperator FakeSerialOperatorHooks() {
  return TSerialOperator{
      [] {
        TFakeSerialOperator& op = FakeOperator;
        if (op.escOnceShown && op.shown) return true;
        const uint32_t now = FakeOperatorNow();
        for (auto it = op.escAt.begin(); it != op.escAt.end(); ++it) {
          if (*it <= now) {
            op.escAt.erase(it);
            return true;
          }
        }
        return false;
      },
      [] {
        const uint32_t now = FakeOperatorNow();
        std::erase_if(FakeOperator.escAt, [now](uint32_t at) { return at <= now; });
      },
      [](const std::string& text) {
        FakeOperator.lastShown = text;
        FakeOperator.shownAt.push_back(FakeOperatorNow());
        FakeOperator.shown = true;
      },
      [] {
        FakeOperator.clearedAt.push_back(FakeOperatorNow());
        FakeOperator.shown = false;
      },
      [](const std::string& text) {
        FakeOperator.askedAt.push_back(FakeOperatorNow());
        FakeOperator.lastQuestion = text;
        if (FakeOperator.stopAnswers.empty()) return false;
        const bool yes = FakeOperator.stopAnswers.front();
        FakeOperator.stopAnswers.pop_front();
        return yes;
      },
      [](const std::string& text) { FakeOperator.done.push_back(text); },
  };
}

// Puts a line (the fake, or the system's for pty tests) and the fake
// operator behind the port for one test, with the port's state fresh.
class TFakeSerialSetup {
 public:
  explicit TFakeSerialSetup(plat::TSerialLine& line) : previousLine_(SerialLine), previousOperator_(SerialOperator) {
    CloseSerialPort();
    SerialLine = &line;
    FakeOperator = TFakeSerialOperator();
    FakeOperatorClock = &line;
    SerialOperator = FakeSerialOperatorHooks();
    SerialPortOpen = false;
    SerialStatus = 0;
    SerialHandshake = 0;
    SerialCharDelay = 0;
    SerialWaitMessageDelay = 2000;
    MachineStatus = 0;
  }
  ~TFakeSerialSetup() {
    CloseSerialPort();
    SerialLine = previousLine_;
    SerialOperator = previousOperator_;
    FakeOperatorClock = nullptr;
    SerialStatus = 0;
    MachineStatus = 0;
  }
  TFakeSerialSetup(const TFakeSerialSetup&) = delete;
  TFakeSerialSetup& operator=(const TFakeSerialSetup&) = delete;

 private:
  plat::TSerialLine* previousLine_;
  TSerialOperator previousOperator_;
};

}  // namespace torvtest

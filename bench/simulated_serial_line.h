// A simulated 115200-baud 8N1 serial line with XON/XOFF and the machine at
// its far end, for the benches that measure whether the port keeps a machine
// fed: a 4 KB send buffer emptied by the UART at 11,520 bytes/s, a machine
// with a 1 KB buffer that sends XOFF at 768 and XON at 512 bytes and empties
// it at a rate that varies between 2,000 and 14,000 bytes/s. Simulated time
// runs on the CPU time the port and its caller take between calls and on the
// waits. idleUs counts the time the line sent nothing although the machine
// could take bytes. The machine answers the coordinate controller's
// reference run "$Hzxy" CR with CR.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/serial_line.h"

namespace benchsupport {

inline int64_t SimulatedLineNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class TSimulatedLine final : public plat::TSerialLine {
 public:
  static constexpr double kCharUs = 1e6 / 11520.0;  // 10 bits at 115200 baud
  static constexpr int kSendBuffer = 4096;
  static constexpr double kMachineBuffer = 1024, kXoffAt = 768, kXonAt = 512;

  double idleUs = 0, busyUs = 0, stoppedUs = 0;
  // The simulated time and the idle time when the first byte was written.
  double firstByteUs = -1, idleAtFirstByteUs = 0;
  int64_t bytes = 0, overflows = 0;

  bool Open(uint8_t) override { return open_ = true; }
  bool IsOpen() const override { return open_; }
  bool Configure(const plat::TSerialConfig&) override { return true; }
  void RaiseDtrRts() override {}
  void Purge(bool, bool) override {}
  void Close() override { open_ = false; }
  int32_t InputCount() override {
    Catch();
    return answers_;
  }
  bool TakesByteNow() override {
    Catch();
    return queued_ < kSendBuffer;
  }
  bool ReadModemLines(bool&, bool&) override { return false; }
  plat::TSerialWrite WriteByte(uint8_t b) override {
    Catch();
    if (queued_ >= kSendBuffer) return plat::TSerialWrite::kNotTaken;
    if (firstByteUs < 0) {
      firstByteUs = simUs_;
      idleAtFirstByteUs = idleUs;
    }
    ++queued_;
    tail_ = tail_.substr(tail_.size() >= 5 ? tail_.size() - 5 : 0) + char(b);
    if (tail_ == "$Hzxy\r") ++answers_;
    return plat::TSerialWrite::kWritten;
  }
  int ReadByte() override {
    if (answers_ == 0) return -1;
    --answers_;
    return '\r';
  }
  uint32_t TickMs() override {
    Catch();
    return uint32_t(simUs_ / 1000.0);
  }
  void DelayMs(uint32_t ms) override { Advance(simUs_ + ms * 1000.0); }
  void Idle(uint32_t ms, plat::TSerialIdle what) override {
    Catch();
    const double until = simUs_ + ms * 1000.0;
    // A wait for output ends as soon as the send buffer has room.
    while (simUs_ < until && (what != plat::TSerialIdle::kForOutput || queued_ >= kSendBuffer)) Step();
    lastNs_ = SimulatedLineNowNs();
  }
  // Sends what is still queued.
  void Drain() {
    while (queued_ > 0) Step();
  }
  double TotalUs() const { return simUs_; }

 private:
  // Simulated time moves on by the CPU time spent since the last call.
  void Catch() {
    const int64_t now = SimulatedLineNowNs();
    if (lastNs_ != 0) Advance(simUs_ + double(now - lastNs_) / 1000.0);
    lastNs_ = SimulatedLineNowNs();
  }
  void Advance(double until) {
    while (simUs_ + kCharUs <= until) Step();
  }
  // One character time of the line.
  void Step() {
    const double t = simUs_ / 1e6;
    const double rate = 8000.0 + 6000.0 * std::sin(2.0 * M_PI * t / 0.7) * std::sin(2.0 * M_PI * t / 3.1);
    fill_ = std::max(0.0, fill_ - rate * kCharUs / 1e6);
    if (stopAt_ >= 0 && simUs_ >= stopAt_) {
      stopped_ = true;
      stopAt_ = -1;
    }
    if (startAt_ >= 0 && simUs_ >= startAt_) {
      stopped_ = false;
      startAt_ = -1;
    }
    if (!stopped_ && queued_ > 0) {
      --queued_;
      ++bytes;
      fill_ += 1;
      if (fill_ > kMachineBuffer) ++overflows;
      busyUs += kCharUs;
    } else if (stopped_) {
      stoppedUs += kCharUs;
    } else if (!xoff_) {
      idleUs += kCharUs;  // the machine could take bytes, the line sends nothing
    }
    if (!xoff_ && fill_ >= kXoffAt) {
      xoff_ = true;
      stopAt_ = simUs_ + kCharUs;  // XOFF takes one character time to arrive
    } else if (xoff_ && fill_ <= kXonAt) {
      xoff_ = false;
      startAt_ = simUs_ + kCharUs;
    }
    simUs_ += kCharUs;
  }

  bool open_ = false;
  double simUs_ = 0;
  int64_t lastNs_ = 0;
  int queued_ = 0;
  double fill_ = 0;
  bool xoff_ = false, stopped_ = false;
  double stopAt_ = -1, startAt_ = -1;
  int answers_ = 0;
  std::string tail_;
};

}  // namespace benchsupport

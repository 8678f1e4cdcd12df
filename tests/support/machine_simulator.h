// A simulated machine at the far end of a real pty (openpty): a thread on the
// master side records every byte the drivers send, with the time it came,
// answers the coordinate controller's reference run "$Hzxy" CR with CR (or
// with noise first, or with noise only), and on request sends XOFF and XON,
// holds XOFF for ever (at once or once some bytes have come: then it takes
// no byte beyond them, however fast they are sent) or for a while (once, or
// several times in a row with a mark file made as each hold begins, each
// ended early by a release file when it has one), drops the
// line, reads slowly with stalls, or stops reading once some bytes have come
// without a word on the line (a mark file made as it stops), until the
// test lets it read on. It keeps a slave descriptor of its own
// open, so the port can close and open again.
//
// As a text-command controller (type 5, ModelTextController) it answers
// " OS" (ready or not, or line noise instead), "OX ", "OE", the sensor query "LI 5 " ('1', or '0'
// once the Z it was sent reaches the sensor) and "OT" (the position it
// integrates from the "Z" and "AB" lines, or nothing), and keeps the road
// it went.
//
// As a LANG MCG controller (type 2, ModelMcgController) it reads the byte
// commands, integrates the rapid and relative moves into a position in
// steps (McgPosition, McgRoad), records outputs, speed channel, speed byte
// and waits, and answers 108 (ready, after as many busy bytes as asked;
// or never, or with line noise),
// 53 (the position, 24-bit counts), 55 and 142 (the model's functions of
// the position: the sensor's count and the inputs, 255 no contact).
//
// LinkAsPort puts a link "COM" + n to the slave in a fresh program folder
// (TORV_HOME) so that OpenSerialPort (n) reaches the simulator.
//
// The program runs in its own process on real time, the machine here on
// another thread: "the line has stopped" is never a matter of how long a
// script took. ShotOnceStopped makes a screenshot's file a FIFO that is
// read only once the line can take nothing more (held, or dropped), so the
// program's step after the shot meets the stopped line on any machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvtest {

class TMachineSimulator {
 public:
  // The kernel's read buffer of a pty's side (N_TTY_BUF_SIZE).
  static constexpr int kPtyReadBuffer = 4096;
  enum class THoming { kCr, kNoiseThenCr, kNoiseOnly, kSilent };

  TMachineSimulator() {
    char name[256] = {};
    int master = -1;
    if (openpty(&master, &slave_, name, nullptr, nullptr) != 0) return;
    // A program the test starts must not hold the pty open: a hang-up
    // would not reach it.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    master_ = master;
    slavePath_ = name;
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { Run(); });
  }
  ~TMachineSimulator() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (shotThread_.joinable()) shotThread_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (!folder_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
      if (hadHome_) {
        setenv("TORV_HOME", previousHome_.c_str(), 1);
      } else {
        unsetenv("TORV_HOME");
      }
    }
  }
  TMachineSimulator(const TMachineSimulator&) = delete;
  TMachineSimulator& operator=(const TMachineSimulator&) = delete;

  bool Ready() const { return master_ >= 0 && !slavePath_.empty(); }
  const std::string& SlavePath() const { return slavePath_; }

  // The slave linked as `link` (a test folder's "COM1"): "" when the
  // simulator is ready and the link is made, else what failed.
  std::string LinkAt(const std::filesystem::path& link) const {
    if (!Ready()) return "no pseudo terminal";
    std::error_code ec;
    std::filesystem::create_symlink(slavePath_, link, ec);
    return ec ? ec.message() : "";
  }

  // A fresh program folder with "COM" + port linked to the slave.
  bool LinkAsPort(int port) {
    char pattern[] = "/tmp/torv_com_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    folder_ = pattern;
    const char* home = getenv("TORV_HOME");
    hadHome_ = home != nullptr;
    if (hadHome_) previousHome_ = home;
    setenv("TORV_HOME", folder_.c_str(), 1);
    std::error_code ec;
    std::filesystem::create_symlink(slavePath_, folder_ + "/COM" + std::to_string(port), ec);
    return !ec;
  }

  // The slave's settings as the port left them.
  termios SlaveSettings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // Milliseconds since the simulator started.
  uint32_t NowMs() const {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
                        .count());
  }

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Everything received once nothing more came for `quiet` polls of 2 ms
  // and nothing sent waits unread on the line (at most `limit` polls in all).
  std::string ReceivedWhenQuiet(int quiet = 5, int limit = 1000) {
    std::string all = Received();
    for (int still = 0, i = 0; still < quiet && i < limit; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::string now = Received();
      still = now == all && !UnreadWaiting() ? still + 1 : 0;
      all = now;
    }
    return all;
  }
  // Times (NowMs) at which each received byte came.
  std::vector<uint32_t> ReceivedTimes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_;
  }
  // Waits up to ms for at least count bytes.
  bool WaitForBytes(size_t count, int ms) {
    for (int i = 0; i < ms; ++i) {
      if (Received().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Received().size() >= count;
  }

  void Homing(THoming answer) { homing_ = answer; }

  // The text-command controller's answers; silent: it answers nothing.
  struct TTextController {
    bool ready = true;        // " OS" answers "OS B", else "OS N"
    std::string statusNoise;  // not empty: " OS" answers these bytes instead (line noise)
    bool silent = false;      // no answer to anything
    bool positionLine = true; // "OT" answers with its position, else "XX"
    bool silentPosition = false;  // "OT" is never answered (the rest is)
    double sensorZ = -1e9;    // the sensor switches at a sent Z at or below it
    double startX = 0, startY = 0, startZ = 0;  // where it stands at first
  };
  struct TRoadPoint {
    double x, y, z;
  };
  void ModelTextController(const TTextController& model) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = model;
    textOn_ = true;
    position_ = {model.startX, model.startY, model.startZ};
  }
  // Where the controller went: each "Z" target, each arc sampled at most
  // one degree apart.
  std::vector<TRoadPoint> Road() {
    std::lock_guard<std::mutex> lock(mutex_);
    return road_;
  }
  TRoadPoint Position() {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
  }
  // The LANG MCG controller's answers.
  struct TMcgStep {
    int32_t x = 0, y = 0, z = 0;
  };
  struct TMcgController {
    int busyAnswers = 0;  // 108 answers 0 this many times before 32
    bool silentReady = false;  // 108 is never answered (a controller hung in its move)
    std::string readyNoise;    // not empty: 108 is answered with these bytes (line noise)
    std::function<uint16_t(const TMcgStep&)> sensorCount = [](const TMcgStep&) { return uint16_t(0); };
    std::function<uint8_t(const TMcgStep&)> inputs = [](const TMcgStep&) { return uint8_t(255); };
    // Above 0: that measuring run (55, counted from 1) never ends: no
    // answer, and the controller reads nothing more, as a probe that hangs
    // while the operator looks on.
    int endlessMeasure = 0;
    // A file made once that endless run has begun (none when empty): the
    // session's script awaits it before the key meant for the hanging probe.
    std::string hangingMark;
  };
  struct TMcgMove {
    bool rapid;
    TMcgStep at;  // where the move ended
  };
  void ModelMcgController(const TMcgController& model) {
    std::lock_guard<std::mutex> lock(mutex_);
    mcg_ = model;
    mcgOn_ = true;
  }
  TMcgStep McgPosition() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgPosition_;
  }
  void SetMcgPosition(const TMcgStep& at) {
    std::lock_guard<std::mutex> lock(mutex_);
    mcgPosition_ = at;
  }
  // The measuring runs (55) asked for so far.
  int McgMeasures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgMeasures_;
  }
  std::vector<TMcgMove> McgRoad() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgRoad_;
  }
  // Outputs 0..31 that are on (bit n), the channel and speed byte last set
  // (-1 none yet), the waits summed in controller units, outputs pulsed.
  uint32_t McgOutputs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgOutputs_;
  }
  int McgChannel() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgChannel_;
  }
  int McgSpeed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgSpeed_;
  }
  long McgWaitUnits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mcgWaits_;
  }
  void Send(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ >= 0) (void)!write(master_, bytes.data(), bytes.size());
  }
  void SendXoff() {
    holding_ = true;
    Send("\x13");
  }
  void SendXon() {
    holding_ = false;
    Send("\x11");
  }
  // XOFF now and XON after ms milliseconds (0: never). While held, every
  // byte that still comes is answered with XOFF again, as a machine with a
  // full buffer does: a purge of the program's input can take an XOFF with
  // it before the line has stopped.
  void HoldXoff(uint32_t ms) {
    SendXoff();
    xonAt_ = ms == 0 ? UINT32_MAX : NowMs() + ms;
  }
  // Hangs up once count (above 0) bytes have come; a byte beyond them is
  // never taken, however much the program wrote before the machine read.
  void DropLineAfter(size_t count) { dropAfter_ = count; }
  // Takes count bytes, then sends XOFF, never followed by XON, and reads
  // nothing more, as a machine whose buffer is full (a program in another
  // process cannot be paused at a record): what it received ends at that
  // byte whenever the XOFF reaches the program.
  void HoldXoffAfter(size_t count) { HoldAfter(count, 0); }
  // The same hold for ms (above 0), then XON, and it reads on: a machine
  // that stops the line while it works off its buffer.
  void StallAfter(size_t count, uint32_t ms) { HoldAfter(count, ms); }
  // Stalls one after the other, as StallAfter each (counts ascending): when
  // a stall's hold begins its mark file (a host path) is made, so that a
  // script that awaits it acts while the program waits at the held line.
  // With a release file (a host path) the hold ends as soon as that file
  // exists, ms being only the longest it lasts: a script that makes the
  // file once it has done what it does at the held line (a shot after the
  // answer that stops the run) meets the line held however slowly it runs.
  struct TStall {
    size_t count;
    uint32_t ms;
    std::string mark;
    std::string release;
  };
  void StallsAfter(const std::vector<TStall>& stalls) {
    std::lock_guard<std::mutex> lock(mutex_);
    stalls_queue_.assign(stalls.begin(), stalls.end());
    NextStall();
  }
  // What the program had sent that waited unread when the stall ended: the
  // program was held by the line when it is less than what came after it.
  size_t UnreadWhenResumed() const { return unreadWhenResumed_; }
  // Takes count (above 0) bytes, then reads nothing and sends nothing (no
  // XOFF) until ResumeReading: a machine that stopped without a handshake.
  // What the program writes meanwhile waits in the line. A mark file (a
  // host path; none when empty) is made once the count has come and the
  // line is full (the program writes more than the pty holds), so that a
  // script that awaits it acts only once the machine has stopped and the
  // program's line takes nothing more.
  void StopReadingAfter(size_t count, const std::string& mark = std::string()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopMark_ = mark;
    }
    stopReadingAt_ = count;
  }
  void ResumeReading() { stopReadingAt_ = 0; }
  // Hangs up at once (after what was already read).
  void DropLine() { dropAt_ = NowMs(); }
  // Reads at most chunk bytes, then stalls for stallMs, again and again.
  void ReadSlowly(size_t chunk, uint32_t stallMs) {
    slowChunk_ = chunk;
    stallMs_ = stallMs;
  }
  size_t Stalls() const { return stalls_; }
  // The line takes nothing more: a hold has come and the port's output has
  // stopped (the pty reports no room to write), or the line was dropped;
  // also true once a stall has ended.
  bool LineStopped() {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ < 0 || stallEnded_) return true;
    if ((!holding_ && heldUntil_ == 0) || slave_ < 0) return false;
    pollfd p{slave_, POLLOUT, 0};
    return poll(&p, 1, 0) == 0;
  }
  // Waits until LineStopped (at most ms): the port has seen the XOFF.
  bool WaitUntilStopped(int ms = 10000) {
    for (int i = 0; i < ms; ++i) {
      if (LineStopped()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return LineStopped();
  }
  // The file at path (a screenshot's) becomes a FIFO that is opened for
  // reading only once LineStopped (or once a stall is already over, so
  // that a slow run ends in a failed check rather than a hang): the
  // program writing the shot waits there. What it wrote is then left at
  // path as an ordinary file. One shot per simulator.
  bool ShotOnceStopped(const std::string& path) {
    if (shotThread_.joinable() || mkfifo(path.c_str(), 0600) != 0) return false;
    shotThread_ = std::thread([this, path] {
      while (!LineStopped())
        if (stop_) return;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return;
      std::string bytes;
      bool writerCame = false;
      while (!stop_) {
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          bytes.append(buffer, size_t(n));
          writerCame = true;
        } else if (n == 0 && writerCame) {
          break;  // the writer has closed the shot
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      close(fd);
      std::error_code ec;
      std::filesystem::remove(path, ec);
      FILE* out = std::fopen(path.c_str(), "wb");
      if (out == nullptr) return;
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    });
    return true;
  }
  // HoldXoffAfter's hold has come and the program has opened the port
  // since: it waits at the held line in what it opened.
  bool OpenedWhileHeld() const {
    const size_t atHold = openingsAtHold_;
    return atHold != SIZE_MAX && portOpenings_ > atHold;
  }

 private:
  void Run() {
    size_t sinceStall = 0;
    while (!stop_) {
      if (dropAt_ != UINT32_MAX && NowMs() >= dropAt_) {
        dropAt_ = UINT32_MAX;
        if (master_ >= 0) Drop();
      }
      if (xonAt_ != UINT32_MAX && NowMs() >= xonAt_) {
        xonAt_ = UINT32_MAX;
        SendXon();
      }
      if (master_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      CountPortOpening();
      if (holdAt_ > 0 && ReceivedCount() >= holdAt_) {
        holdAt_ = 0;
        SendXoff();
        lastXoffAt_ = NowMs();
        openingsAtHold_ = portOpenings_.load();
        heldUntil_ = holdForMs_ == 0 ? UINT32_MAX : NowMs() + holdForMs_;
        std::string mark;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          mark.swap(stallMark_);
        }
        if (!mark.empty()) {
          FILE* made = std::fopen(mark.c_str(), "wb");
          if (made != nullptr) std::fclose(made);
        }
      }
      if (heldUntil_ != 0 && heldUntil_ != UINT32_MAX && (NowMs() >= heldUntil_ || Released())) {
        int unread = 0;
        ioctl(master_, FIONREAD, &unread);
        unreadWhenResumed_ = size_t(std::max(unread, 0));
        heldUntil_ = 0;
        stallEnded_ = true;
        SendXon();
        std::lock_guard<std::mutex> lock(mutex_);
        NextStall();
      }
      if (heldUntil_ != 0) {
        // Held with a full buffer: XOFF again now and then, in case a purge
        // of the program's input took the first one before the line stopped.
        if (NowMs() - lastXoffAt_ >= 10) {
          lastXoffAt_ = NowMs();
          Send("\x13");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (slowChunk_ > 0 && sinceStall >= slowChunk_) {
        ++stalls_;
        std::this_thread::sleep_for(std::chrono::milliseconds(stallMs_.load()));
        sinceStall = 0;
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1) <= 0 || !(p.revents & POLLIN)) continue;
      uint8_t buffer[4096];
      size_t want = sizeof buffer;
      if (slowChunk_ > 0) want = std::min(want, slowChunk_ - sinceStall);
      // A hold to come: nothing beyond its byte is taken.
      if (const size_t holdAt = holdAt_; holdAt > 0) want = std::min(want, holdAt - std::min(holdAt, ReceivedCount()));
      if (const size_t stopAt = stopReadingAt_; stopAt > 0) want = std::min(want, stopAt - std::min(stopAt, ReceivedCount()));
      if (const size_t dropAt = dropAfter_; dropAt > 0) want = std::min(want, dropAt - std::min(dropAt, ReceivedCount()));
      if (want == 0) {
        MakeStopMark();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      // From the read until the bytes are recorded they are neither in the
      // line nor in received_: a quiet check meanwhile must not end.
      reading_ = true;
      const ssize_t n = read(master_, buffer, want);
      if (n <= 0) {
        reading_ = false;
        continue;
      }
      sinceStall += size_t(n);
      bool homingAsked = false;
      std::string answers;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint32_t now = NowMs();
        for (ssize_t i = 0; i < n; ++i) {
          received_ += char(buffer[i]);
          times_.push_back(now);
          if (received_.size() >= 6 && received_.compare(received_.size() - 6, 6, "$Hzxy\r") == 0) {
            homingAsked = true;
          }
          if (textOn_) answers += TextControllerByte(char(buffer[i]));
          if (mcgOn_) answers += McgByte(buffer[i]);
        }
      }
      reading_ = false;
      if (homingAsked) AnswerHoming();
      if (!answers.empty()) Send(answers);
      if (holding_) Send("\x13");
      if (dropAfter_ > 0 && Received().size() >= dropAfter_) Drop();
    }
  }

  // StopReadingAfter's count has come and the line is full: its mark file,
  // once. The kernel passes what the program wrote on to the machine's
  // side of the pty (its 4096-byte read buffer) on a worker that a loaded
  // machine runs late, which makes room in the line again after the
  // program first found it full; the line is full for good only once that
  // buffer is full as well and the program's side takes nothing.
  void MakeStopMark() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopReadingAt_ == 0 || received_.size() < stopReadingAt_ || stopMark_.empty()) return;
    }
    if (!LineFull()) return;
    std::string mark;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      mark.swap(stopMark_);
    }
    if (mark.empty()) return;
    if (std::FILE* made = std::fopen(mark.c_str(), "wb")) std::fclose(made);
  }

  // The machine's side holds a full read buffer and the program's side
  // takes no byte: nothing the machine does not read moves in the line.
  bool LineFull() {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ < 0 || slave_ < 0) return false;
    int waiting = 0;
    if (ioctl(master_, FIONREAD, &waiting) != 0 || waiting < kPtyReadBuffer - 1) return false;
    pollfd p{slave_, POLLOUT, 0};
    return poll(&p, 1, 0) == 0;
  }

  // The program marks the port it opens as exclusive; the mark appearing is
  // one opening.
  void CountPortOpening() {
    int exclusive = 0;
    if (slave_ < 0 || ioctl(slave_, TIOCGEXCL, &exclusive) != 0) return;
    if (exclusive != 0 && !portHeld_) ++portOpenings_;
    portHeld_ = exclusive != 0;
  }

  // The hold in progress has a release file, and it exists.
  bool Released() {
    std::string release;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release = stallRelease_;
    }
    return !release.empty() && access(release.c_str(), F_OK) == 0;
  }

  // The next of StallsAfter's stalls, if any (under mutex_).
  void NextStall() {
    stallRelease_.clear();
    if (stalls_queue_.empty()) return;
    stallMark_ = stalls_queue_.front().mark;
    stallRelease_ = stalls_queue_.front().release;
    HoldAfter(stalls_queue_.front().count, stalls_queue_.front().ms);
    stalls_queue_.erase(stalls_queue_.begin());
  }

  void HoldAfter(size_t count, uint32_t ms) {
    holdForMs_ = ms;
    holdAt_ = count;
  }

  size_t ReceivedCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
  }

  // Bytes the program sent that the simulator has not recorded yet. A poll,
  // not FIONREAD: the kernel hands what the slave wrote to the master's
  // reader later, on a worker that a loaded machine runs late; FIONREAD
  // does not count bytes still on their way, a poll takes them over first.
  // Bytes the reader thread has taken from the line but not recorded (a
  // loaded machine can hold that thread between the two) wait as well.
  bool UnreadWaiting() {
    if (reading_) return true;
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ < 0 || heldUntil_ != 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) return true;
    return reading_;
  }

  static bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  }

  // One byte to the text-command controller (under mutex_); its answer.
  std::string TextControllerByte(char c) {
    line_ += c;
    std::string answer;
    if (EndsWith(line_, " OS")) {
      answer = !text_.statusNoise.empty() ? text_.statusNoise : text_.ready ? "OS B\r\n" : "OS N\r\n";
    } else if (EndsWith(line_, "OX ")) {
      answer = "OX 123\r\n";
    } else if (EndsWith(line_, "OE")) {
      answer = "OE\r\n";
    } else if (EndsWith(line_, "LI 5 ")) {
      answer = position_.z <= text_.sensorZ ? "0" : "1";
    } else if (EndsWith(line_, "OT")) {
      char text[128];
      std::snprintf(text, sizeof text, "OT %.3f %.3f %.3f\r\n", position_.x, position_.y, position_.z);
      answer = text_.silentPosition ? "" : text_.positionLine ? text : "XX\r\n";
    } else if (c == '\n') {
      TextControllerLine(line_);
    } else {
      return std::string();
    }
    line_.clear();
    return text_.silent ? std::string() : answer;
  }

  void TextControllerLine(const std::string& line) {
    double a = 0, b = 0, c = 0;
    if (std::sscanf(line.c_str(), "Z %lf %lf %lf", &a, &b, &c) == 3) {
      position_ = {a, b, c};
      road_.push_back(position_);
    } else if (std::sscanf(line.c_str(), "AB %lf %lf %lf", &a, &b, &c) == 3) {
      const double rad = 3.14159265358979323846 / 180.0;
      const double cx = position_.x - c * std::cos(a * rad), cy = position_.y - c * std::sin(a * rad);
      const int steps = std::max(1, int(std::fabs(b)));
      for (int i = 1; i <= steps; ++i) {
        const double angle = (a + b * i / steps) * rad;
        road_.push_back({cx + c * std::cos(angle), cy + c * std::sin(angle), position_.z});
      }
      position_.x = road_.back().x;
      position_.y = road_.back().y;
    }
  }

  // Parameter bytes that follow a command byte of the LANG MCG controller.
  static int McgParameterCount(uint8_t c) {
    switch (c) {
      case 65: case 96: case 97: case 98: case 102: case 103: case 104: case 116: case 123: return 1;
      case 128: return 2;
      case 48: return 9;
      default: break;
    }
    if (c >= 16 && c < 32) return 3;
    if (c >= 32 && c < 48) return 6;
    return 0;
  }
  static int32_t Count24(const uint8_t* b) {
    const int32_t v = (int32_t(b[0]) << 16) | (int32_t(b[1]) << 8) | b[2];
    return (v & 0x800000) != 0 ? v - 0x1000000 : v;
  }
  static void PutCount24(std::string& out, int32_t v) {
    const uint32_t u = uint32_t(v) & 0xFFFFFFu;
    out += char(u >> 16);
    out += char(u >> 8);
    out += char(u);
  }

  // One byte to the LANG MCG controller (under mutex_); its answer.
  std::string McgByte(uint8_t b) {
    if (mcgCommand_ < 0) {
      mcgCommand_ = b;
      mcgParams_.clear();
    } else {
      mcgParams_.push_back(b);
    }
    if (int(mcgParams_.size()) < McgParameterCount(uint8_t(mcgCommand_))) return std::string();
    const uint8_t c = uint8_t(mcgCommand_);
    const std::vector<uint8_t> p = mcgParams_;
    mcgCommand_ = -1;
    std::string answer;
    if (c >= 16 && c < 48) {
      const bool longForm = c >= 32;
      const int d = c & 15;
      auto magnitude = [&](int k) { return longForm ? int32_t(p[2 * k]) * 256 + p[2 * k + 1] : int32_t(p[k]); };
      mcgPosition_.x += (d & 4) ? -magnitude(0) : magnitude(0);
      mcgPosition_.y += (d & 2) ? -magnitude(1) : magnitude(1);
      mcgPosition_.z += (d & 1) ? -magnitude(2) : magnitude(2);
      mcgRoad_.push_back({false, mcgPosition_});
      return answer;
    }
    switch (c) {
      case 48:
        mcgPosition_ = {Count24(&p[0]), Count24(&p[3]), Count24(&p[6])};
        mcgRoad_.push_back({true, mcgPosition_});
        break;
      case 65: mcgPosition_ = {}; break;
      case 96: mcgSpeed_ = p[0]; break;
      case 102: mcgChannel_ = p[0] - 48; break;
      case 104: if (p[0] >= 48 && p[0] < 80) mcgOutputs_ |= 1u << (p[0] - 48); break;
      case 103: if (p[0] >= 48 && p[0] < 80) mcgOutputs_ &= ~(1u << (p[0] - 48)); break;
      case 116: mcgWaits_ += p[0]; break;
      case 108:
        if (mcg_.silentReady) break;
        if (!mcg_.readyNoise.empty()) {
          answer += mcg_.readyNoise;
          break;
        }
        if (mcg_.busyAnswers > 0) {
          --mcg_.busyAnswers;
          answer += char(0);
        } else {
          answer += char(32);
        }
        break;
      case 53:
        PutCount24(answer, mcgPosition_.x);
        PutCount24(answer, mcgPosition_.y);
        PutCount24(answer, mcgPosition_.z);
        break;
      case 55: {
        if (++mcgMeasures_ == mcg_.endlessMeasure) {
          stopReadingAt_ = received_.size();
          if (!mcg_.hangingMark.empty())
            if (std::FILE* mark = std::fopen(mcg_.hangingMark.c_str(), "wb")) std::fclose(mark);
          break;
        }
        const uint16_t n = mcg_.sensorCount(mcgPosition_);
        answer += char(n >> 8);
        answer += char(n & 0xFF);
        break;
      }
      case 142: answer += char(mcg_.inputs(mcgPosition_)); break;
      default: break;
    }
    return answer;
  }

  void AnswerHoming() {
    // A reference run takes its time before the controller answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    switch (homing_.load()) {
      case THoming::kCr: Send("\r"); break;
      case THoming::kNoiseThenCr: Send(std::string("\x01#?%&*") + "\xff\xfe" + "garbage\r"); break;
      case THoming::kNoiseOnly: Send(std::string(300, 'x')); break;
      case THoming::kSilent: break;
    }
  }

  // The machine's side closes: the program's line hangs up and the slave's
  // name disappears, so a link to it dangles. The simulator's own slave
  // descriptor stays open until it ends, which keeps the pty's number from
  // going to another pty meanwhile (a link left to it must not reach
  // someone else's machine).
  void Drop() {
    std::lock_guard<std::mutex> lock(writeMutex_);
    close(master_);
    master_ = -1;
    dropAfter_ = 0;
  }

  std::atomic<int> master_{-1};
  int slave_ = -1;
  std::string slavePath_;
  std::string folder_;
  std::string previousHome_;
  bool hadHome_ = false;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
  std::thread shotThread_;
  std::atomic<bool> stop_{false};
  std::atomic<THoming> homing_{THoming::kCr};
  std::atomic<uint32_t> xonAt_{UINT32_MAX};
  std::atomic<size_t> dropAfter_{0};
  std::atomic<bool> holding_{false};
  std::atomic<size_t> holdAt_{0};       // HoldAfter's count; 0 none to come
  std::vector<TStall> stalls_queue_;    // StallsAfter's stalls to come (under mutex_)
  std::string stallMark_;               // the mark of the stall to come (under mutex_)
  std::string stallRelease_;            // the release file of the stall to come or held (under mutex_)
  std::string stopMark_;                // StopReadingAfter's mark to make (under mutex_)
  std::atomic<size_t> stopReadingAt_{0};  // StopReadingAfter's count; 0 reads
  std::atomic<uint32_t> holdForMs_{0};  // 0 for ever
  std::atomic<uint32_t> heldUntil_{0};  // 0 not held, UINT32_MAX for ever
  std::atomic<size_t> unreadWhenResumed_{0};
  std::atomic<bool> stallEnded_{false};  // a StallAfter hold has come and gone
  uint32_t lastXoffAt_ = 0;  // the reader thread's own
  bool portHeld_ = false;    // the reader thread's own
  // How often the program has opened the port: the exclusive mark it puts on
  // the port, looked at every millisecond (a port opened and closed again
  // between two looks, or during a stall, is not counted).
  std::atomic<size_t> portOpenings_{0};
  std::atomic<size_t> openingsAtHold_{SIZE_MAX};
  std::atomic<uint32_t> dropAt_{UINT32_MAX};
  std::atomic<size_t> slowChunk_{0};
  std::atomic<uint32_t> stallMs_{0};
  std::atomic<size_t> stalls_{0};
  std::atomic<bool> reading_{false};  // the reader thread holds bytes read but not recorded
  std::mutex mutex_;
  std::mutex writeMutex_;
  std::string received_;
  std::vector<uint32_t> times_;
  bool textOn_ = false;  // under mutex_ from here
  TTextController text_;
  std::string line_;
  TRoadPoint position_{0, 0, 0};
  std::vector<TRoadPoint> road_;
  bool mcgOn_ = false;
  TMcgController mcg_;
  int mcgCommand_ = -1;
  std::vector<uint8_t> mcgParams_;
  TMcgStep mcgPosition_;
  std::vector<TMcgMove> mcgRoad_;
  uint32_t mcgOutputs_ = 0;
  int mcgChannel_ = -1, mcgSpeed_ = -1;
  long mcgWaits_ = 0;
  int mcgMeasures_ = 0;
};

}  // namespace torvtest

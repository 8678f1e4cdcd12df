// The serial line on termios: an exclusive, raw, non-blocking descriptor.
#include "platform/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/window.h"
#include "platform/files.h"
#include "platform/script.h"
#include "platform/serial_termios.h"
#include "platform/system.h"

namespace plat {

namespace {

speed_t SpeedCode(uint32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

class TTermiosLine final : public TSerialLine {
 public:
  ~TTermiosLine() override { Close(); }

  bool Open(uint8_t port) override {
    Close();
    openFault_ = TSerialOpenFault::kNone;
    openPath_ = SerialDevicePath(port);
    if (openPath_.empty()) {
      openFault_ = TSerialOpenFault::kNoPort;
      return false;
    }
    int fd = ::open(openPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      openFault_ = FaultOfErrno(errno);
      return false;
    }
    if (!isatty(fd)) {
      openFault_ = TSerialOpenFault::kNotSerial;
      ::close(fd);
      return false;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
      openFault_ = FaultOfErrno(errno);
      ::close(fd);
      return false;
    }
    fd_ = fd;
    struct stat st{};
    // Unix98 pty slaves (majors 136..143): the bytes go to a reader at the
    // other end whose progress the line cannot see.
    isPty_ = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
    return true;
  }

  TSerialOpenFault LastOpenFault() const override { return openFault_; }
  std::string LastOpenPath() const override { return openPath_; }

  bool IsOpen() const override { return fd_ >= 0; }

  bool Configure(const TSerialConfig& config) override {
    if (fd_ < 0) return false;
    termios current{};
    if (tcgetattr(fd_, &current) != 0) return false;
    termios wanted{};
    if (!BuildSerialTermios(config, current, wanted)) return false;
    // The kernel's own call: the C library's wrapper reports a pty, which
    // always has 8 bits and no parity, as refusing the settings even though
    // it took the rate, stop bits and flow control.
    if (ioctl(fd_, TCSETS, &wanted) != 0) return false;
    termios now{};
    return tcgetattr(fd_, &now) == 0 && cfgetospeed(&now) == cfgetospeed(&wanted);
  }

  void RaiseDtrRts() override {
    if (fd_ < 0) return;
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &bits);  // a line without modem lines refuses it
  }

  void Purge(bool output, bool input) override {
    if (fd_ < 0 || (!output && !input)) return;
    // What write() took but the device has not sent yet is dropped, so a
    // machine that reads on later gets none of it.
    tcflush(fd_, output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH);
  }

  int32_t OutputCount() override {
    if (fd_ < 0) return 0;
    int count = 0;
    if (ioctl(fd_, TIOCOUTQ, &count) != 0) return 0;
    return count > 0 ? count : 0;
  }

  bool KnowsOutputTaken() const override { return fd_ >= 0 && !isPty_; }

  bool Drain(uint32_t ms) override {
    if (fd_ < 0) return false;
    // tcdrain has no time limit of its own: it runs on a helper thread on
    // a copy of the descriptor, and a device that never empties leaves
    // that thread waiting, not the program (the caller then reports the
    // stop as not sent and drops what waits).
    struct TDrainState {
      std::mutex m;
      std::condition_variable done;
      bool finished = false;
      bool drained = false;
    };
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    auto state = std::make_shared<TDrainState>();
    std::thread helper([state, copy] {
      int r = 0;
      do {
        r = tcdrain(copy);
      } while (r != 0 && errno == EINTR);
      ::close(copy);
      std::lock_guard<std::mutex> lock(state->m);
      state->finished = true;
      state->drained = r == 0;
      state->done.notify_all();
    });
    const int64_t start = MonotonicUs();
    bool finished = false, drained = false;
    {
      std::unique_lock<std::mutex> lock(state->m);
      finished = state->done.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->finished; });
      drained = state->drained;
    }
    if (finished) {
      helper.join();
    } else {
      helper.detach();
    }
    if (IsHeadless()) {
      const int64_t waitedUs = std::clamp<int64_t>(MonotonicUs() - start, 0, int64_t(ms) * 1000);
      AdvanceVirtualClock(uint64_t(waitedUs));
    }
    return finished && drained;
  }

  void Close() override {
    if (fd_ < 0) return;
    // The exclusive mark stays with the terminal while anyone else holds it
    // open; take it off so that the port opens again.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

  int32_t InputCount() override {
    if (fd_ < 0) return 0;
    int count = 0;
    if (ioctl(fd_, FIONREAD, &count) != 0) return -1;
    if (count > 0) return count;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return errno == EINTR ? 0 : -1;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    return 0;
  }

  bool TakesByteNow() override {
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0) return true;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;  // the write will tell
    return (p.revents & POLLOUT) != 0;
  }

  bool ReadModemLines(bool& cts, bool& dsr) override {
    int bits = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    cts = (bits & TIOCM_CTS) != 0;
    dsr = (bits & TIOCM_DSR) != 0;
    return true;
  }

  TSerialWrite WriteByte(uint8_t b) override {
    if (fd_ < 0) return TSerialWrite::kLineGone;
    for (;;) {
      ssize_t n = ::write(fd_, &b, 1);
      if (n == 1) return TSerialWrite::kWritten;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return TSerialWrite::kNotTaken;
      return TSerialWrite::kLineGone;
    }
  }

  int ReadByte() override {
    if (fd_ < 0) return -1;
    uint8_t b = 0;
    for (;;) {
      ssize_t n = ::read(fd_, &b, 1);
      if (n == 1) return b;
      if (n < 0 && errno == EINTR) continue;
      return -1;
    }
  }

  uint32_t TickMs() override { return plat::TickMs(); }

  void DelayMs(uint32_t ms) override {
    if (ms > 0) SleepMs(ms);
  }

  void Idle(uint32_t ms, TSerialIdle what) override {
    const int64_t start = MonotonicUs();
    if (fd_ >= 0 && what != TSerialIdle::kForTime) {
      pollfd p{fd_, short(what == TSerialIdle::kForInput ? POLLIN : POLLOUT), 0};
      poll(&p, 1, int(ms));
    } else {
      timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
      nanosleep(&ts, nullptr);
    }
    // Headless time is virtual: it passes as the device kept us waiting,
    // so a machine at the other end meets the waits as they are, but never
    // by more than the wait asked for: a loaded machine that wakes us late
    // does not make the program's clock run ahead of its script.
    if (IsHeadless()) {
      const int64_t waitedUs = std::clamp<int64_t>(MonotonicUs() - start, 0, int64_t(ms) * 1000);
      AdvanceVirtualClock(uint64_t(waitedUs));
      ScriptOnSerialIdle();
    }
  }

 private:
  static TSerialOpenFault FaultOfErrno(int e) {
    switch (e) {
      case ENOENT:
      case ENXIO:
      case ENODEV:
      case EIO: return TSerialOpenFault::kMissing;
      case EBUSY: return TSerialOpenFault::kBusy;
      case EACCES:
      case EPERM: return TSerialOpenFault::kDenied;
      case ENOTTY: return TSerialOpenFault::kNotSerial;
      default: return TSerialOpenFault::kFailed;
    }
  }

  int fd_ = -1;
  bool isPty_ = false;
  TSerialOpenFault openFault_ = TSerialOpenFault::kNone;
  std::string openPath_;
};

}  // namespace

std::string SerialDevicePath(uint8_t port) {
  if (port == 0) return "";
  const std::string name = "COM" + std::to_string(port);
  const std::string local = HostPathOf(ProgramFolder() + name);
  // lstat: a link whose device is gone is still the port the user chose.
  struct stat st{};
  if (!local.empty() && ::lstat(local.c_str(), &st) == 0) return local;
  return "/dev/ttyS" + std::to_string(port - 1);
}

TSerialLine& SystemSerialLine() {
  static TTermiosLine line;
  return line;
}

bool BuildSerialTermios(const TSerialConfig& config, const termios& current, termios& out) {
  if (config.baudRate < 1200 || config.baudRate > 115200) return false;
  const speed_t speed = SpeedCode(config.baudRate);
  if (speed == 0) return false;
  tcflag_t size = 0;
  switch (config.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
  }
  tcflag_t parity = 0;
  switch (config.parity) {
    case 'N': parity = 0; break;
    case 'E': parity = PARENB; break;
    case 'O': parity = PARENB | PARODD; break;
    case ' ': parity = PARENB | CMSPAR; break;  // space: the parity bit always 0
    default: return false;
  }
  if (config.stopBits != 1 && config.stopBits != 2) return false;
  termios t = current;
  // Raw: no line editing, no echo, no signals, no translation of bytes.
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                         IGNPAR | INPCK);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= size | parity | CREAD | CLOCAL;
  if (config.stopBits == 2) t.c_cflag |= CSTOPB;
  // Parity is checked on input whenever the line has a parity bit.
  if (parity != 0) t.c_iflag |= INPCK;
  if (config.xonXoff) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  out = t;
  return true;
}

}  // namespace plat

// The terminal settings a serial line asks for, for the settings a machine
// record can hold, the device a port number names (a link whose device is
// gone names the link, never another device), why a port does not open,
// and what a purge of the output leaves of bytes a machine has not read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_line.h"
#include "platform/serial_termios.h"

namespace serial_line_test {

namespace {

TEST(SerialTermios, AsksForTheRateFrameAndFlowOfTheSettings) {
  struct TCase {
    uint32_t baud;
    uint8_t dataBits;
    char parity;
    uint8_t stopBits;
    bool xonXoff;
    speed_t speed;
    tcflag_t size, parityBits;
  };
  const std::vector<TCase> cases = {
      {9600, 7, 'E', 1, false, B9600, CS7, PARENB},                // 7E1
      {19200, 8, 'N', 2, false, B19200, CS8, 0},                   // 8N2
      {4800, 8, 'O', 1, false, B4800, CS8, PARENB | PARODD},       // odd
      {2400, 7, ' ', 1, false, B2400, CS7, PARENB | CMSPAR},       // space: stick parity 0
      {115200, 8, 'N', 1, true, B115200, CS8, 0},                  // the coordinate controller
      {1200, 8, 'N', 1, false, B1200, CS8, 0},
  };
  termios current{};
  // What a line may hold before: echo, canonical input, hardware flow, mark parity.
  current.c_lflag = ECHO | ICANON | ISIG;
  current.c_iflag = ICRNL | IXANY;
  current.c_oflag = OPOST;
  current.c_cflag = CRTSCTS | PARENB | PARODD | CMSPAR | CSTOPB | CS5;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.baud) + c.parity);
    plat::TSerialConfig config;
    config.baudRate = c.baud;
    config.dataBits = c.dataBits;
    config.parity = c.parity;
    config.stopBits = c.stopBits;
    config.xonXoff = c.xonXoff;
    termios t{};
    ASSERT_TRUE(plat::BuildSerialTermios(config, current, t));
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parityBits != 0);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.xonXoff ? tcflag_t(IXON | IXOFF) : 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXANY), 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    if (c.xonXoff) {
      EXPECT_EQ(t.c_cc[VSTART], 17);
      EXPECT_EQ(t.c_cc[VSTOP], 19);
    }
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}

TEST(SerialTermios, RefusesWhatTheLineCannotCarry) {
  struct TCase {
    uint32_t baud;
    uint8_t dataBits;
    char parity;
    uint8_t stopBits;
  };
  const std::vector<TCase> cases = {
      {600, 8, 'N', 1},    {230400, 8, 'N', 1}, {0, 8, 'N', 1},  {14400, 8, 'N', 1},
      {9600, 9, 'N', 1},   {9600, 4, 'N', 1},   {9600, 8, 'e', 1}, {9600, 8, 'X', 1},
      {9600, 8, 'N', 0},   {9600, 8, 'N', 3},
  };
  termios current{};
  for (const TCase& c : cases) {
    plat::TSerialConfig config;
    config.baudRate = c.baud;
    config.dataBits = c.dataBits;
    config.parity = c.parity;
    config.stopBits = c.stopBits;
    termios t{};
    t.c_cflag = 12345;
    EXPECT_FALSE(plat::BuildSerialTermios(config, current, t)) << c.baud << " " << c.parity;
    EXPECT_EQ(t.c_cflag, 12345u);
  }
}

TEST(SerialDevice, PortZeroNamesNothingAndALinkInTheProgramFolderWins) {
  EXPECT_EQ(plat::SerialDevicePath(0), "");
  EXPECT_FALSE(plat::SystemSerialLine().Open(0));
  char pattern[] = "/tmp/torv_serial_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  setenv("TORV_HOME", folder.c_str(), 1);
  EXPECT_EQ(plat::SerialDevicePath(3), "/dev/ttyS2");
  std::filesystem::create_symlink("/dev/null", folder + "/com3");
  EXPECT_EQ(plat::SerialDevicePath(3), folder + "/com3");
  // Not a terminal: not a serial port.
  EXPECT_FALSE(plat::SystemSerialLine().Open(3));
  EXPECT_FALSE(plat::SystemSerialLine().IsOpen());
  unsetenv("TORV_HOME");
  std::filesystem::remove_all(folder);
}

// A fresh program folder (TORV_HOME) for one test, removed afterwards.
class TPortFolder {
 public:
  TPortFolder() {
    char pattern[] = "/tmp/torv_serial_XXXXXX";
    if (mkdtemp(pattern) != nullptr) folder_ = pattern;
    setenv("TORV_HOME", folder_.c_str(), 1);
  }
  ~TPortFolder() {
    plat::SystemSerialLine().Close();
    unsetenv("TORV_HOME");
    std::filesystem::remove_all(folder_);
  }
  const std::string& Path() const { return folder_; }

 private:
  std::string folder_;
};

// The pair of a pty whose slave is linked as port n; the master is the
// machine, which reads nothing until the test does.
struct TPtyPort {
  int master = -1, slave = -1;
  std::string slavePath;
  explicit TPtyPort(const TPortFolder& folder, int port) {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    fcntl(master, F_SETFL, O_NONBLOCK);
    slavePath = name;
    std::filesystem::create_symlink(slavePath, folder.Path() + "/COM" + std::to_string(port));
  }
  ~TPtyPort() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Reads what the machine's side gets, up to `most` bytes or until nothing
  // more comes for half a second (the kernel passes its queue on as the
  // machine reads, not always before the next read).
  size_t ReadAll(size_t most) const {
    size_t total = 0;
    char buffer[4096];
    while (total < most) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 500) <= 0) break;
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      total += size_t(n);
    }
    return total;
  }
};

// The line's queue towards a machine that stopped reading holds far more
// than the pty's own buffer: everything written once the line takes no
// more. A purge of the output leaves only what the machine's side already
// holds (the pty's 4096-byte line buffer); without it every byte waits.
TEST(SerialDevice, APurgeOfTheOutputDropsWhatTheMachineHasNotTaken) {
  for (const bool purge : {false, true}) {
    SCOPED_TRACE(purge ? "purged" : "kept");
    TPortFolder folder;
    TPtyPort pty(folder, 1);
    ASSERT_FALSE(pty.slavePath.empty());
    plat::TSerialLine& line = plat::SystemSerialLine();
    ASSERT_TRUE(line.Open(1));
    ASSERT_TRUE(line.Configure(plat::TSerialConfig{}));
    size_t written = 0;
    while (written < 1000000 && line.WriteByte('x') == plat::TSerialWrite::kWritten) ++written;
    ASSERT_GT(written, 8192u) << "the queue holds more than the pty's line buffer";
    if (purge) line.Purge(true, false);
    line.Close();
    const size_t read = pty.ReadAll(written);
    if (purge) {
      EXPECT_LE(read, 4096u);
    } else {
      EXPECT_EQ(read, written);
    }
  }
}

// A link whose device is gone is the port the user chose: it does not open,
// and the path and cause it reports name the link. Only without any entry
// "COM" + n does the port mean the system's own device.
TEST(SerialDevice, ALinkWhoseDeviceIsGoneDoesNotOpenAndNamesTheLink) {
  TPortFolder folder;
  std::filesystem::create_symlink(folder.Path() + "/unplugged-adapter", folder.Path() + "/COM2");
  EXPECT_EQ(plat::SerialDevicePath(2), folder.Path() + "/COM2");
  EXPECT_EQ(plat::SerialDevicePath(4), "/dev/ttyS3");
  plat::TSerialLine& line = plat::SystemSerialLine();
  EXPECT_FALSE(line.Open(2));
  EXPECT_FALSE(line.IsOpen());
  EXPECT_EQ(line.LastOpenFault(), plat::TSerialOpenFault::kMissing);
  EXPECT_EQ(line.LastOpenPath(), folder.Path() + "/COM2");
  EXPECT_FALSE(line.Open(0));
  EXPECT_EQ(line.LastOpenFault(), plat::TSerialOpenFault::kNoPort);
  std::filesystem::create_symlink("/dev/null", folder.Path() + "/COM3");
  EXPECT_FALSE(line.Open(3));
  EXPECT_EQ(line.LastOpenFault(), plat::TSerialOpenFault::kNotSerial);
}

// A line pulled while its device node stays (the machine's side closed):
// the port does not open again, and says the device is missing.
TEST(SerialDevice, APulledLineDoesNotOpenAgain) {
  TPortFolder folder;
  TPtyPort pty(folder, 1);
  ASSERT_FALSE(pty.slavePath.empty());
  plat::TSerialLine& line = plat::SystemSerialLine();
  ASSERT_TRUE(line.Open(1));
  line.Close();
  close(pty.master);
  pty.master = -1;
  EXPECT_FALSE(line.Open(1));
  EXPECT_EQ(line.LastOpenFault(), plat::TSerialOpenFault::kMissing);
  EXPECT_EQ(line.LastOpenPath(), folder.Path() + "/COM1");
}

}  // namespace

}  // namespace serial_line_test

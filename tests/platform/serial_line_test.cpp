// The terminal settings a serial line asks for, for the settings a machine
// record can hold, and the device a port number names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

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

}  // namespace

}  // namespace serial_line_test

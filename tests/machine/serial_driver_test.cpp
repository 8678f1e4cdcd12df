// The serial drivers' base on the fake line: how each row of line rules
// treats a command (line end, length, a failure before it, stale answers,
// how the failure becomes MachineStatus), the place of the last move sent
// and the lift after the operator's Esc, answer lines and their limit, and
// the one wording of a failed line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/serial_driver.h"
#include "support/fake_serial_line.h"

namespace serial_driver_test {

namespace {

using torvtest::FakeOperator;
using torvtest::TFakeSerialLine;

constexpr TSerialLineRules kPlainRules = {TSerialByteWait::kQuiet, 0, 0, true, false, false, false, false};
constexpr TSerialLineRules kCrRules = {TSerialByteWait::kQuiet, '\r', 0, true, false, true, true, false};
constexpr TSerialLineRules kCutRules = {TSerialByteWait::kAsked, '\r', 6, false, false, false, false, false};
constexpr TSerialLineRules kDropRules = {TSerialByteWait::kQuiet, 0, 0, true, true, false, false, false};

class SerialDriverBase : public ::testing::Test {
 protected:
  void Open() {
    OpenSerialPort(1, 9600, 'N', 1, 8, 4, 0);
    ASSERT_EQ(SerialStatus, 0);
  }
  std::string NoStop(bool) const { return std::string(); }
  TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup{line};
};

TEST_F(SerialDriverBase, EachRowOfRulesTreatsACommandItsWay) {
  struct TCase {
    const char* what;
    const TSerialLineRules* rules;
    std::string command;
    uint16_t machineBefore;
    int16_t serialBefore;
    std::string sent;
    uint16_t machineAfter;
    int16_t serialAfter;
  };
  const uint16_t failed5 = SerialFailureStatus(5);
  const std::vector<TCase> cases = {
      {"as it is", &kPlainRules, "PA1,2;", 0, 0, "PA1,2;", 0, 0},
      {"with its line end", &kCrRules, "@M0", 0, 0, "@M0\r", 0, 0},
      {"cut, then the line end", &kCutRules, "ZM100,200;", 0, 0, "ZM100,\r", 0, 0},
      {"an empty command", &kPlainRules, "", 0, 0, "", 0, 0},
      {"after the run failed", &kPlainRules, "PA1,2;", 11, 0, "", 11, 0},
      {"tried after the run failed", &kCutRules, "VS5;", 11, 0, "VS5;\r", 11, 0},
      // A failure the port kept: the command is not sent; the failure
      // becomes the run's, the first kept or overwritten by the row.
      {"port failed, taken first", &kCrRules, "@M0", 0, 5, "", failed5, 0},
      {"port failed, turned into the run's", &kCutRules, "VS5;", 0, 5, "", failed5, 5},
      {"port failed, overwrites", &kCutRules, "VS5;", 11, 5, "", failed5, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    line.sent.clear();
    MachineStatus = c.machineBefore;
    SerialStatus = c.serialBefore;
    const TSerialDriverLine driverLine{c.rules, std::string()};
    const size_t written = SendDriverCommand(driverLine, c.command, [](bool) { return std::string(); });
    EXPECT_EQ(line.SentText(), c.sent);
    EXPECT_EQ(written, c.sent.size());
    EXPECT_EQ(MachineStatus, c.machineAfter);
    EXPECT_EQ(SerialStatus, c.serialAfter);
    CloseSerialPort();
    MachineStatus = 0;
    SerialStatus = 0;
  }
}

TEST_F(SerialDriverBase, StaleAnswersGoBeforeACommandOnlyWhereTheRowSaysSo) {
  Open();
  line.Arrive(0, "OK\r");
  const TSerialDriverLine keeping{&kPlainRules, std::string()};
  SendDriverCommand(keeping, "A;", [](bool) { return std::string(); });
  EXPECT_EQ(GetSerialInputCount(), 3u);
  const TSerialDriverLine dropping{&kDropRules, std::string()};
  SendDriverCommand(dropping, "B;", [](bool) { return std::string(); });
  EXPECT_EQ(GetSerialInputCount(), 0u);
  EXPECT_EQ(line.SentText(), "A;B;");
}

// The lift after Esc names the place the command in hand leads to once a
// byte of it went out; the place of a move becomes known only when some of
// it was written.
TEST_F(SerialDriverBase, TheLiftAfterEscNamesWhereTheMoveInHandLeads) {
  Open();
  const TSerialDriverLine driverLine{&kCrRules, std::string()};
  TSentPlace<std::string> sent;
  auto stopAt = [](const std::string& at, bool known) { return (known ? "L" + at : std::string()) + "S\r"; };
  SendDriverMove(driverLine, "M", static_cast<const std::string*>(nullptr), sent, stopAt);
  EXPECT_FALSE(sent.known);
  const std::string first = "1,1";
  SendDriverMove(driverLine, "M1,1", &first, sent, stopAt);
  EXPECT_TRUE(sent.known);
  EXPECT_EQ(sent.at, "1,1");
  ASSERT_EQ(line.SentText(), "M\rM1,1\r");
  // The line takes two bytes of the next move, then holds until 4 s after
  // the operator's Esc (within the time a stop waits for the line).
  int taken = 0;
  line.takes = [&taken](uint32_t now) { return taken++ < 2 || now >= 7000; };
  FakeOperator.escAt = {line.now + 3000};
  const std::string second = "2,2";
  SendDriverMove(driverLine, "M2,2", &second, sent, stopAt);
  EXPECT_EQ(SerialStatus, 0);  // taken into the run's status
  EXPECT_EQ(MachineStatus, SerialFailureStatus(1000));
  EXPECT_EQ(line.SentText(), "M\rM1,1\rM2,2\rL2,2S\r");
  EXPECT_EQ(sent.at, "2,2");
}

TEST_F(SerialDriverBase, AnAnswerLineEndsAtItsTerminatorWithin255Bytes) {
  struct TCase {
    const char* what;
    std::string arriving;
    char terminator;
    std::string answer;
    bool failed;
    uint16_t machineStatus;
  };
  const std::vector<TCase> cases = {
      {"a short answer", "OS B\r\nrest", '\n', "OS B\r\n", false, 0},
      {"the terminator as byte 255", std::string(254, 'x') + "\r", '\r', std::string(254, 'x') + "\r", false, 0},
      {"255 bytes without it", std::string(255, 'x') + "\r", '\r', "", true, SerialFailureStatus(5)},
      {"nothing comes", "", '\r', "", true, SerialFailureStatus(5)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    line.input.clear();
    line.Arrive(line.now, c.arriving);
    bool failed = false;
    const std::string answer = ReadDriverAnswerLine(kCrRules, &ReceiveSerialByte, c.terminator, failed);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(MachineStatus, c.machineStatus);
    EXPECT_EQ(SerialStatus, 0);
    CloseSerialPort();
    MachineStatus = 0;
  }
}

TEST_F(SerialDriverBase, AFailedLineIsWordedUnderItsHeadingOrTheHeadingStandsAlone) {
  setenv("TORV_HOME", TORV_BINARY_DIR, 1);
  OpenMessageFile();
  Open();
  SendDriverCommand(TSerialDriverLine{&kPlainRules, std::string()}, "PA1,2;", [](bool) { return std::string(); });
  line.goneAt = line.now;
  SendSerialByte('Z');
  ASSERT_EQ(SerialStatus, 8);
  EXPECT_EQ(SerialFailureReport("Kopf", 8), "Kopf\r\n" + SerialFailureText(8));
  EXPECT_NE(SerialFailureText(8).find("PA1,2;"), std::string::npos);
  // The operator's Esc has no words: the heading alone.
  EXPECT_EQ(SerialFailureReport("Kopf", 1000), "Kopf");
  CloseMessageFile();
  unsetenv("TORV_HOME");
}

}  // namespace

}  // namespace serial_driver_test

// The serial port on a fake line and a test clock: opening, the handshake
// tests, the waits with their message, Esc and stop question, the time-outs
// of the receives, the pause per character and the faults of the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "machine/serial_port.h"
#include "support/fake_serial_line.h"

namespace serial_port_test {

namespace {

using torvtest::FakeOperator;
using torvtest::TFakeSerialLine;
using torvtest::TFakeSerialSetup;

class SerialPort : public ::testing::Test {
 protected:
  // The message file beside the test build, for the texts of the waits.
  void OpenMessages() {
    setenv("TORV_HOME", TORV_BINARY_DIR, 1);
    OpenMessageFile();
  }
  void TearDown() override {
    CloseMessageFile();
    unsetenv("TORV_HOME");
  }
  void Open(uint8_t handshake, uint8_t charDelay = 0) {
    OpenSerialPort(1, 9600, 'N', 1, 8, handshake, charDelay);
    ASSERT_EQ(SerialStatus, 0);
  }
  TFakeSerialLine line;
  TFakeSerialSetup setup{line};
};

TEST_F(SerialPort, OpeningMapsTheSettingsOrEndsInItsStatus) {
  struct TCase {
    uint8_t port;
    bool opens, configures;
    char parity;
    uint8_t stopBits, handshake;
    int16_t status;
    bool heldOpen;
    bool xonXoff;
  };
  const std::vector<TCase> cases = {
      {1, true, true, 'E', 1, 1, 0, true, false},   {2, true, true, 'N', 2, 3, 0, true, true},
      {1, true, true, ' ', 1, 4, 0, true, false},   {1, true, true, 'O', 1, 2, 0, true, false},
      {0, true, true, 'E', 1, 1, 8, false, false},  {3, false, true, 'E', 1, 1, 8, false, false},
      {1, true, false, 'E', 1, 1, 7, false, false}, {1, true, true, 'e', 1, 1, 7, true, false},
      {1, true, true, 'E', 3, 1, 7, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.parity) + " port " + std::to_string(c.port));
    CloseSerialPort();
    line = TFakeSerialLine();
    line.opens = c.opens;
    line.configures = c.configures;
    OpenSerialPort(c.port, 19200, c.parity, c.stopBits, 7, c.handshake, 0);
    EXPECT_EQ(SerialStatus, c.status);
    EXPECT_EQ(SerialPortOpen, c.heldOpen);
    EXPECT_EQ(line.open, c.heldOpen);
    if (c.status == 0) {
      EXPECT_EQ(line.config.baudRate, 19200u);
      EXPECT_EQ(line.config.dataBits, 7);
      EXPECT_EQ(line.config.parity, c.parity);
      EXPECT_EQ(line.config.stopBits, c.stopBits);
      EXPECT_EQ(line.config.xonXoff, c.xonXoff);
      EXPECT_TRUE(line.dtrRts);
      EXPECT_EQ(SerialHandshake, c.handshake);
    }
  }
}

TEST_F(SerialPort, RefusedParityHoldsThePortAndSendsNothingUntilANewOpen) {
  OpenSerialPort(1, 9600, 'e', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 7);
  EXPECT_TRUE(SerialPortOpen);
  SendSerialLine("ABC", '\r');
  SendSerialByte('D');
  EXPECT_EQ(line.SentText(), "");
  OpenSerialPort(1, 9600, 'E', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 0);
  EXPECT_EQ(line.opened, 2);
  SendSerialByte('D');
  EXPECT_EQ(line.SentText(), "D");
}

TEST_F(SerialPort, BusyFollowsTheHandshakeAndAFailedModemQueryIsNotBusy) {
  struct TCase {
    uint8_t handshake;
    bool modemKnown, cts, dsr, takes;
    bool busy;
  };
  const std::vector<TCase> cases = {
      {1, true, false, true, true, true},    {1, true, true, false, true, false},
      {2, true, true, false, true, true},    {2, true, false, true, true, false},
      {7, true, true, false, true, true},    {3, true, false, false, false, true},
      {3, true, false, false, true, false},  {4, true, false, false, false, false},
      {255, true, false, false, false, false}, {1, false, false, false, true, false},
      {2, false, false, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.handshake));
    line.modemKnown = c.modemKnown;
    line.cts = [&c](uint32_t) { return c.cts; };
    line.dsr = [&c](uint32_t) { return c.dsr; };
    line.takes = [&c](uint32_t) { return c.takes; };
    Open(c.handshake);
    EXPECT_EQ(IsSerialPortBusy(), c.busy);
  }
  CloseSerialPort();
  EXPECT_FALSE(IsSerialPortBusy());
}

TEST_F(SerialPort, HeldLineShowsTheMessageAfterTheDelayAndOnlyALaterEscEndsIt) {
  line.modemKnown = true;
  line.cts = [](uint32_t) { return false; };
  FakeOperator.escAt = {1000, 2500};
  OpenMessages();
  ErrorCode = 0;
  Open(1);
  SendSerialByte('A');
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u);
  EXPECT_EQ(FakeOperator.lastShown, "Maschine antwortet nicht (Esc: Abbruch)");
  EXPECT_GE(FakeOperator.shownAt[0], 2000u);
  EXPECT_LE(FakeOperator.shownAt[0], 2002u);
  EXPECT_EQ(SerialStatus, 1000);
  EXPECT_GE(line.now, 2500u);  // the Esc at 1000 went with the key buffer
  EXPECT_LE(line.now, 2502u);
  EXPECT_EQ(line.SentText(), "");
  EXPECT_EQ(FakeOperator.clearedAt.size(), 1u);
  EXPECT_EQ(ErrorCode, -1);  // the output loop redraws its display
  ErrorCode = 0;
}

TEST_F(SerialPort, LongHoldAsksEveryTenMinutesUntilTheUserStops) {
  line.modemKnown = true;
  line.dsr = [](uint32_t) { return false; };
  FakeOperator.stopAnswers = {false, true};
  OpenMessages();
  Open(2);
  SendSerialByte('A');
  ASSERT_EQ(FakeOperator.askedAt.size(), 2u);
  EXPECT_NEAR(double(FakeOperator.askedAt[0]), 600000.0, 3.0);
  EXPECT_NEAR(double(FakeOperator.askedAt[1]), 1200000.0, 6.0);
  EXPECT_EQ(SerialStatus, 6);
  EXPECT_EQ(FakeOperator.lastQuestion, "Maschine antwortet nicht (Esc: Abbruch)\r\nVorgang abbrechen?");
  EXPECT_EQ(line.SentText(), "");
}

TEST_F(SerialPort, HeldLineGoesOnWhenItIsFreeAndTheMessageGoesAway) {
  line.modemKnown = true;
  line.cts = [](uint32_t now) { return now >= 3000; };
  SerialWaitMessageDelay = 20000;  // the text-command controller's start
  Open(1);
  SendSerialByte('A');
  EXPECT_EQ(SerialStatus, 0);
  EXPECT_TRUE(FakeOperator.shownAt.empty());
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_GE(line.sent[0].at, 3000u);
}

// The output run's panel is brought up to date once as each hold begins,
// never for a byte the line takes at once.
TEST_F(SerialPort, EachHoldTellsTheRunOnceBeforeItWaits) {
  static int holds = 0;
  holds = 0;
  void (*const kept)() = SerialHoldBegins;
  SerialHoldBegins = [] { ++holds; };
  line.modemKnown = true;
  line.cts = [](uint32_t now) { return now >= 3000 && (now < 5000 || now >= 6000); };
  Open(1);
  SendSerialByte('A');  // held from 0 to 3000
  EXPECT_EQ(holds, 1);
  SendSerialByte('B');  // free
  EXPECT_EQ(holds, 1);
  line.now = 5000;
  SendSerialByte('C');  // held again until 6000
  EXPECT_EQ(holds, 2);
  Open(4);
  line.refuseWrites = 2;  // a byte the line does not take is a hold too
  SendSerialByte('D');
  EXPECT_EQ(holds, 3);
  SerialHoldBegins = kept;
  EXPECT_EQ(line.SentText(), "ABCD");
}

TEST_F(SerialPort, PausesBeforeEveryCharacterTerminatorIncluded) {
  Open(4, 255);
  SendSerialLine("AB", '\r');
  ASSERT_EQ(line.sent.size(), 3u);
  EXPECT_EQ(line.delays, (std::vector<uint32_t>{255, 255, 255}));
  EXPECT_EQ(line.sent[0].at, 255u);
  EXPECT_EQ(line.sent[2].at, 765u);
  line.delays.clear();
  SerialCharDelay = 0;
  SendSerialLine("C", '\r');
  EXPECT_TRUE(line.delays.empty());
}

TEST_F(SerialPort, ALineOf255CharactersKeepsItsTerminator) {
  Open(4);
  SendSerialLine(std::string(255, 'x'), '\r');
  EXPECT_EQ(line.SentText(), std::string(255, 'x') + "\r");
  line.sent.clear();
  SendSerialLine(std::string(300, 'y'), '\r');
  EXPECT_EQ(line.SentText(), std::string(255, 'y') + "\r");
}

TEST_F(SerialPort, HandshakesFourAnd255NeverHold) {
  line.modemKnown = true;
  line.cts = [](uint32_t) { return false; };
  line.dsr = [](uint32_t) { return false; };
  for (uint8_t handshake : {uint8_t(4), uint8_t(255)}) {
    line.sent.clear();
    line.now = 0;
    Open(handshake);
    SendSerialLine("OK", '\r');
    EXPECT_EQ(line.SentText(), "OK\r");
    EXPECT_EQ(line.now, 0u);
  }
}

TEST_F(SerialPort, AByteTheLineDoesNotTakeWaitsAsAHeldHandshake) {
  // A short refusal: written again after a millisecond each, no message.
  Open(4);
  line.refuseWrites = 3;
  SendSerialByte('A');
  EXPECT_EQ(line.SentText(), "A");
  EXPECT_EQ(line.now, 3u);
  EXPECT_TRUE(FakeOperator.shownAt.empty());
  // A long one shows the message and can be ended with Esc.
  line.takes = [](uint32_t now) { return now >= 5000; };
  SendSerialByte('B');
  EXPECT_EQ(line.SentText(), "AB");
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u);
  EXPECT_NEAR(double(FakeOperator.shownAt[0]), 2003.0, 2.0);
  line.takes = [](uint32_t) { return false; };
  FakeOperator.escAt = {line.now + 2500};
  SendSerialByte('C');
  EXPECT_EQ(SerialStatus, 1000);
  EXPECT_EQ(line.SentText(), "AB");
}

// A line that takes no byte while its handshake does not hold it: the
// machine stopped reading, which is "keine Antwort" after the same 30 s as
// a silent answer, naming the port, and nothing more is written; a time in
// which the handshake held does not count, so a machine that holds its
// line stays waited for.
TEST_F(SerialPort, ALineThatTakesNothingWithoutAHandshakeHoldIsNoAnswerAfter30Seconds) {
  OpenMessages();
  struct TCase {
    const char* what;
    uint8_t handshake;
    bool (*cts)(uint32_t);
    bool (*takes)(uint32_t);
    int16_t status;
    uint32_t endsAfter;  // at least, ms
    uint32_t endsBy;     // at most, ms
  };
  const TCase cases[] = {
      {"no handshake, never takes", 4, nullptr, [](uint32_t) { return false; }, 5, kSerialInputTimeoutMs,
       kSerialInputTimeoutMs + 10},
      {"CTS says go, never takes", 1, [](uint32_t) { return true; }, [](uint32_t) { return false; }, 5,
       kSerialInputTimeoutMs, kSerialInputTimeoutMs + 10},
      {"CTS holds from 20 s to 45 s, takes at 50 s", 1, [](uint32_t now) { return now < 20000 || now >= 45000; },
       [](uint32_t now) { return now >= 50000; }, 0, 50000, 50010},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeSerialLine fake;
    TFakeSerialSetup fakeSetup(fake);
    fake.queueing = true;
    fake.passesQueueAt = UINT32_MAX;
    fake.modemKnown = c.cts != nullptr;
    if (c.cts != nullptr) fake.cts = c.cts;
    OpenSerialPort(1, 9600, 'N', 1, 8, c.handshake, 0);
    ASSERT_EQ(SerialStatus, 0);
    SendSerialLine("PD1,1;", '\r');
    fake.takes = c.takes;
    const uint32_t start = fake.now;
    WriteSerialByte('X');
    EXPECT_EQ(SerialStatus, c.status);
    EXPECT_GE(fake.now - start, c.endsAfter);
    EXPECT_LE(fake.now - start, c.endsBy);
    if (c.status == 0) {
      EXPECT_EQ(fake.queued.size(), 8u);
      fake.passesQueueAt = fake.now;  // the port's close does not wait for a queue that never goes
      continue;
    }
    EXPECT_TRUE(fake.queued.empty()) << "what waited for the machine is dropped";
    const std::string words = SerialFailureText(5);
    EXPECT_NE(words.find(GetMessageLine(kMsgSerialNoAnswer) + "\r\n" + GetMessageLine(kMsgSerialPortWord) + " COM1"),
              std::string::npos)
        << words;
    fake.takes = [](uint32_t) { return true; };
    SendSerialByte('Y');
    EXPECT_TRUE(fake.queued.empty()) << "nothing after the failure";
  }
}

TEST_F(SerialPort, ALineThatIsGoneGivesEightAndClosesThePort) {
  Open(4);
  line.goneAt = 10;
  line.now = 10;
  SendSerialByte('A');
  EXPECT_EQ(SerialStatus, 8);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_FALSE(line.open);
  // On receiving as well.
  SerialStatus = 0;
  line.goneAt = UINT32_MAX;
  Open(4);
  line.goneAt = 20;
  EXPECT_EQ(ReceiveSerialByte(), ' ');
  EXPECT_EQ(SerialStatus, 8);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_LE(line.now, 21u);
}

TEST_F(SerialPort, ReceiveWaitsThirtySecondsThenAnswersBlankAtOnceUntilCleared) {
  Open(4);
  line.Arrive(1000, "Q");
  EXPECT_EQ(ReceiveSerialByte(), 'Q');
  EXPECT_EQ(line.now, 1000u);
  EXPECT_TRUE(FakeOperator.shownAt.empty());
  EXPECT_EQ(ReceiveSerialByte(), ' ');
  EXPECT_EQ(SerialStatus, 5);
  EXPECT_NEAR(double(line.now), 31001.0, 2.0);
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u);
  EXPECT_NEAR(double(FakeOperator.shownAt[0]), 3001.0, 2.0);
  EXPECT_EQ(FakeOperator.clearedAt.size(), 1u);
  line.Arrive(line.now, "R");
  const uint32_t before = line.now;
  EXPECT_EQ(ReceiveSerialByte(), ' ');
  EXPECT_EQ(line.now, before);
  SerialStatus = 0;
  EXPECT_EQ(ReceiveSerialByte(), 'R');
}

TEST_F(SerialPort, EscDuringAReceiveCountsOnlyOnceTheMessageShows) {
  Open(4);
  FakeOperator.escAt = {500, 4000};
  EXPECT_EQ(ReceiveSerialByte(), ' ');
  EXPECT_EQ(SerialStatus, 1000);
  EXPECT_NEAR(double(line.now), 4000.0, 2.0);
}

TEST_F(SerialPort, ShortWaitGivesUpAfter500Milliseconds) {
  Open(4);
  line.Arrive(499, "A");
  EXPECT_EQ(ReceiveSerialByteShortWait(), 'A');
  line.now = 0;
  EXPECT_EQ(ReceiveSerialByteShortWait(), 0);
  EXPECT_EQ(SerialStatus, 5);
  EXPECT_NEAR(double(line.now), 501.0, 1.0);
  CloseSerialPort();
  SerialStatus = 0;
  EXPECT_EQ(ReceiveSerialByteShortWait(), 0);
  EXPECT_EQ(SerialStatus, 8);
}

TEST_F(SerialPort, ReceiveUntilEscAndWithinALimit) {
  Open(4);
  line.Arrive(70000, "Z");
  EXPECT_EQ(ReceiveSerialByteUntilEsc(), 'Z');  // no time limit
  FakeOperator.escAt = {line.now + 10};
  EXPECT_EQ(ReceiveSerialByteUntilEsc(), ' ');
  EXPECT_EQ(SerialStatus, 9);
  SerialStatus = 0;
  const uint32_t start = line.now;
  EXPECT_EQ(ReceiveSerialByteWithin(250), ' ');
  EXPECT_EQ(SerialStatus, 9);
  EXPECT_NEAR(double(line.now - start), 251.0, 1.0);
  // A closed port never brings a byte: 8 at once, not a wait for Esc.
  CloseSerialPort();
  SerialStatus = 0;
  EXPECT_EQ(ReceiveSerialByteUntilEsc(), ' ');
  EXPECT_EQ(SerialStatus, 8);
  EXPECT_EQ(ReceiveSerialByte(), ' ');
}

TEST_F(SerialPort, QuietSendHasNoLimitShowsTheMessageAndSendsNothingAfterEsc) {
  line.modemKnown = true;
  line.cts = [](uint32_t now) { return now >= 700000; };
  Open(1);
  SendSerialByteQuiet('A');
  EXPECT_EQ(SerialStatus, 0);
  EXPECT_TRUE(FakeOperator.askedAt.empty());  // no stop question
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u);
  EXPECT_NEAR(double(FakeOperator.shownAt[0]), 2001.0, 2.0);
  ASSERT_EQ(line.sent.size(), 1u);
  EXPECT_GE(line.sent[0].at, 700000u);
  // Esc, at any time, ends the wait; the byte stays: nothing goes out
  // once the operator stopped.
  line.cts = [](uint32_t) { return false; };
  FakeOperator.escAt = {line.now + 100};
  SendSerialByteQuiet('B');
  EXPECT_EQ(SerialStatus, 1000);
  EXPECT_EQ(line.SentText(), "A");
}

TEST_F(SerialPort, PurgeAndClearDropWhatWasReceived) {
  Open(4);
  line.Arrive(0, "junk");
  EXPECT_EQ(GetSerialInputCount(), 4);
  ClearSerialInput();
  EXPECT_EQ(GetSerialInputCount(), 0);
  line.Arrive(0, "more");
  PurgeSerialPort();
  EXPECT_EQ(GetSerialInputCount(), 0);
  CloseSerialPort();
  EXPECT_EQ(GetSerialInputCount(), 0);
}

// A machine that stopped reading: what was written waits in the line's
// queue and the next byte is not taken. However the wait ends (Esc, the
// stop question, a receive that times out, Esc in a receive), the queue is
// dropped at that moment, the status stays, and nothing more reaches the
// machine: not the bytes sent after it, not at the close, not when the
// machine reads on.
TEST_F(SerialPort, AWaitThatEndsInAStatusDropsWhatWaitsForTheMachine) {
  struct TCase {
    const char* what;
    int16_t status;
  };
  const TCase cases[] = {{"Esc in the held wait", 1000},
                         {"the stop question", 6},
                         {"no answer in time", 5},
                         {"Esc in a receive until Esc", 9}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeSerialLine fake;
    TFakeSerialSetup fakeSetup(fake);
    fake.queueing = true;
    // The stop question comes in a wait the handshake holds (CTS off): a
    // line that only takes nothing is no answer long before it.
    fake.modemKnown = true;
    OpenSerialPort(1, 9600, 'N', 1, 8, c.status == 6 ? 1 : 4, 0);
    ASSERT_EQ(SerialStatus, 0);
    SendSerialLine("PD100,100;PD200,200;", '\r');
    ASSERT_EQ(fake.queued.size(), 21u);
    if (c.status == 1000 || c.status == 6) {
      fake.takes = [](uint32_t) { return false; };
      fake.cts = [](uint32_t) { return false; };
      if (c.status == 1000) FakeOperator.escAt = {5000};
      else FakeOperator.stopAnswers = {true};
      SendSerialByte('X');
    } else if (c.status == 5) {
      ReceiveSerialByte();
    } else {
      FakeOperator.escAt = {100};
      ReceiveSerialByteUntilEsc();
    }
    EXPECT_EQ(SerialStatus, c.status);
    EXPECT_TRUE(fake.queued.empty());
    EXPECT_EQ(fake.dropped, 21u);
    EXPECT_EQ(SerialFailure.bytesDropped, 21u);
    fake.takes = [](uint32_t) { return true; };
    SendSerialLine("PD300,300;", '\r');
    CloseSerialPort();
    fake.passesQueueAt = 0;
    fake.PassQueue();
    EXPECT_EQ(fake.SentText(), "") << "the machine reads on and gets nothing";
  }
}

// The close after a run that went well lets the line pass its queue on,
// under the waits' rules: the message after the delay, and Esc drops the
// rest. After a failure the close drops the queue at once.
TEST_F(SerialPort, TheCloseLetsTheQueueGoAfterAGoodRunAndDropsItAfterAFailure) {
  line.queueing = true;
  line.passesQueueAt = 4000;
  Open(4);
  SendSerialLine("PU0,0;", '\r');
  CloseSerialPort();
  EXPECT_EQ(line.SentText(), "PU0,0;\r");
  EXPECT_GE(line.now, 4000u);
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u) << "a close that waits says so";
  EXPECT_EQ(SerialStatus, 0);
  // Esc during that wait: the rest is dropped.
  line.sent.clear();
  line.passesQueueAt = UINT32_MAX;
  Open(4);
  SendSerialLine("PD1,1;", '\r');
  FakeOperator.escAt = {line.now + 3000};
  CloseSerialPort();
  EXPECT_EQ(SerialStatus, 1000);
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_TRUE(line.queued.empty());
  EXPECT_EQ(line.SentText(), "");
  // After a failure: dropped at once, no wait.
  Open(4);
  SendSerialLine("PD2,2;", '\r');
  const uint32_t before = line.now;
  SerialStatus = 5;
  CloseSerialPort();
  EXPECT_TRUE(line.queued.empty());
  EXPECT_EQ(line.now, before);
  EXPECT_EQ(line.SentText(), "");
}

// The words of a failure: what happened, the port and its device, what was
// last sent and what the machine may still hold; a port that does not open
// says why and that nothing was sent.
TEST_F(SerialPort, AFailureIsSaidInWordsNamingThePortAndWhatWasLastSent) {
  OpenMessages();
  line.path = "/dev/ttyUSB7";
  line.opens = false;
  OpenSerialPort(3, 9600, 'N', 1, 8, 4, 0);
  EXPECT_EQ(SerialStatus, 8);
  const std::string notOpened = SerialFailureText(8);
  EXPECT_EQ(notOpened, GetMessageLine(5250) + " COM3 " + GetMessageLine(5251) + "\r\nZ:\\dev\\ttyUSB7\r\n" +
                           GetMessageLine(5252) + "\r\n" + GetMessageLine(5257));
  line.opens = true;
  Open(4);
  SendSerialLine("ZM100,200,-50;", '\r');
  SendSerialLine("ZM110,200,-50;", '\r');
  line.goneAt = line.now;
  SendSerialByte('Z');
  EXPECT_EQ(SerialStatus, 8);
  EXPECT_EQ(SerialFailureText(8), GetMessageLine(5259) + "\r\n" + GetMessageLine(5250) +
                                      " COM1 (Z:\\dev\\ttyUSB7)\r\n" + GetMessageLine(5263) +
                                      " ZM110,200,-50;\r\n" + GetMessageLine(5264) + " 30\r\n" + GetMessageLine(5266));
  // A status the failure did not come with: the cause by the status alone.
  EXPECT_EQ(SerialFailureText(5), GetMessageLine(5258) + "\r\n" + GetMessageLine(5250) + " COM1");
  EXPECT_EQ(SerialFailureText(1000), "");
  for (int16_t n = 5250; n <= 5268; ++n) EXPECT_FALSE(GetMessageLine(n).empty()) << n;
}

// A driver of binary packets: the report shows the packet in hand as
// numbers, whatever bytes it holds (line ends and control bytes among
// them); a text driver's port opened later shows text again.
TEST_F(SerialPort, ABinaryDriversLastPacketIsShownAsNumbers) {
  OpenMessages();
  line.path = "/dev/ttyUSB7";
  Open(4);
  SerialSendsPackets = true;
  BeginSerialPacket();
  for (uint8_t b : {85, 97, 1}) SendSerialByte(b);
  BeginSerialPacket();
  for (uint8_t b : {48, 0, 13, 10, 255, 3, 0}) SendSerialByte(b);
  line.goneAt = line.now;
  // The next packet fails at its first byte: the one before is the last sent.
  BeginSerialPacket();
  SendSerialByte(128);
  EXPECT_EQ(SerialStatus, 8);
  const std::string text = SerialFailureText(8);
  EXPECT_NE(text.find(GetMessageLine(5263) + " 48 0 13 10 255 3 0\r\n"), std::string::npos) << text;
  // Packets longer than the report shows end in "...".
  line.goneAt = UINT32_MAX;
  Open(4);
  SerialSendsPackets = true;
  BeginSerialPacket();
  for (int i = 0; i < 40; ++i) SendSerialByte(uint8_t(200 + i));
  line.goneAt = line.now;
  SendSerialByte(1);
  std::string shown = " 200";
  for (int i = 1; i < 30; ++i) shown += " " + std::to_string(200 + i);
  EXPECT_NE(SerialFailureText(8).find(GetMessageLine(5263) + shown + " ...\r\n"), std::string::npos)
      << SerialFailureText(8);
  line.goneAt = UINT32_MAX;
  Open(4);
  EXPECT_FALSE(SerialSendsPackets);
  SendSerialLine("PU10,10;", '\r');
  line.goneAt = line.now;
  SendSerialByte('P');
  EXPECT_NE(SerialFailureText(8).find(GetMessageLine(5263) + " PU10,10;\r\n"), std::string::npos)
      << SerialFailureText(8);
}

// A controller's reply: Esc ends the wait at any time (9); the wait is
// never silent (the message after the delay); the query reply gives up
// after 30 s as "keine Antwort" (5), the measuring reply waits on.
TEST_F(SerialPort, AReplyWaitShowsTheMessageAndOnlyAQueryReplyHasATimeLimit) {
  Open(4);
  line.Arrive(70000, "Z");
  EXPECT_EQ(ReceiveSerialByteUntilEsc(), 'Z');
  ASSERT_EQ(FakeOperator.shownAt.size(), 1u) << "a long wait says so";
  EXPECT_NEAR(double(FakeOperator.shownAt[0]), 2001.0, 2.0);
  EXPECT_EQ(FakeOperator.clearedAt.size(), 1u);
  line.Arrive(line.now + 29000, "Y");
  EXPECT_EQ(ReceiveSerialReplyByte(), 'Y');
  EXPECT_EQ(SerialStatus, 0);
  const uint32_t start = line.now;
  EXPECT_EQ(ReceiveSerialReplyByte(), ' ');
  EXPECT_EQ(SerialStatus, 5);
  EXPECT_NEAR(double(line.now - start), 30001.0, 2.0);
  EXPECT_EQ(SerialFailure.fault, TSerialFault::kNoAnswer);
  SerialStatus = 0;
  SerialFailure = TSerialFailure{};
  FakeOperator.escAt = {line.now + 10};
  EXPECT_EQ(ReceiveSerialReplyByte(), ' ');
  EXPECT_EQ(SerialStatus, 9) << "Esc before the message counts: an operator's stop";
  EXPECT_TRUE(SerialStopSequenceDue());
}

// After the operator's stop, the closing bytes (the rest of the command,
// the stop sequence) on a line that takes none of them, or never passes
// them on: given up within seconds, the stop said unsent, not after ten
// minutes of silence.
TEST_F(SerialPort, ClosingBytesOnALineThatTakesNothingAreGivenUpWithinSeconds) {
  struct TCase {
    const char* what;
    bool takes;
    bool passes;
    bool drains;
  };
  const TCase cases[] = {{"the line takes no byte", false, true, true},
                         {"the queue never passes on", true, false, true},
                         {"the transmitter never empties", true, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeSerialLine fake;
    TFakeSerialSetup fakeSetup(fake);
    fake.queueing = true;
    fake.passesQueueAt = c.passes ? 0 : UINT32_MAX;
    fake.drains = c.drains;
    FakeOperator.stopAnswers = {true, true};
    OpenSerialPort(1, 9600, 'N', 1, 8, 4, 0);
    ASSERT_EQ(SerialStatus, 0);
    if (!c.takes) fake.takes = [](uint32_t) { return false; };
    const uint32_t start = fake.now;
    EXPECT_FALSE(StopSerialBetweenCommands(";PU0 0;SP0;"));
    EXPECT_LE(fake.now - start, kSerialStopSendMs + 10) << "the operator hears within seconds";
    EXPECT_TRUE(SerialStopUnsent);
    EXPECT_TRUE(FakeOperator.askedAt.empty());
    EXPECT_TRUE(fake.queued.empty()) << "what is left is dropped";
  }
}

// A stop sequence that went out whole into a line that cannot tell whether
// the machine has read it (a pty: its bytes wait unread at the other end)
// is drained first and then never dropped: not by the run's purge after the
// stop, not by a later failure, not at the close.
TEST_F(SerialPort, AStopSequenceSentWholeIsNeverDroppedAfterwards) {
  line.queueing = true;
  line.hidesQueue = true;
  Open(4);
  SendSerialLine("PD1,1;", '\r');
  PurgeSerialPort();  // the stop drops the job's bytes
  ASSERT_EQ(line.dropped, 7u);
  EXPECT_TRUE(StopSerialBetweenCommands("RM0;"));
  EXPECT_EQ(line.drainCalls, 1);
  PurgeSerialPort();
  FailSerialPort(5, TSerialFault::kNoAnswer);
  CloseSerialPort();
  EXPECT_EQ(line.dropped, 7u);
  line.passesQueueAt = 0;
  line.PassQueue();
  EXPECT_EQ(line.SentText(), "RM0;") << "the machine reads on and gets the whole stop";
}

// The close after a run that went well says what became of the job: taken
// by the machine's side where the line can tell (its transmitter drained),
// handed to the line where it cannot.
TEST_F(SerialPort, TheEndOfAGoodRunSaysWhetherTheMachineTookTheJob) {
  OpenMessages();
  struct TCase {
    bool knows, drains;
    int16_t message;
  };
  for (const TCase& c : {TCase{true, true, 4681}, TCase{false, true, 4682}, TCase{true, false, 4682}}) {
    line = TFakeSerialLine();
    line.knowsTaken = c.knows;
    line.drains = c.drains;
    FakeOperator.done.clear();
    Open(4);
    SendSerialLine("PU0,0;", '\r');
    CloseSerialPort();
    ASSERT_EQ(FakeOperator.done.size(), 1u);
    EXPECT_EQ(FakeOperator.done[0], GetMessageLine(c.message));
  }
  Open(4);  // nothing sent: nothing to say
  CloseSerialPort();
  EXPECT_EQ(FakeOperator.done.size(), 1u);
  // A run the operator stopped, whose stop went out whole, was not handed
  // over: nothing said, even with the status clean again.
  line = TFakeSerialLine();
  Open(4);
  SendSerialLine("PU1,1;", '\r');
  EXPECT_TRUE(StopSerialBetweenCommands("SP0;"));
  SerialStatus = 0;
  CloseSerialPort();
  EXPECT_EQ(FakeOperator.done.size(), 1u);
}

}  // namespace

}  // namespace serial_port_test

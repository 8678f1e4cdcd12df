// The text-command controller of type 5 against the simulated controller on
// a real pty: the opening dialogue byte for byte (ready, and through "OX "
// when not), moves, feeds, spindle codes, tool change, arcs the controller
// replays onto the drawn points, the tool sensor, the position query, the
// break-off and the close; and on the fake line the waits that end without
// an answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "frame/arc_fit_setting.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "machine/machine_driver.h"
#include "machine/machine_numbers.h"
#include "machine/serial_port.h"
#include "machine/text_command_driver.h"
#include "support/fake_serial_line.h"
#include "support/machine_simulator.h"
#include "support/param_image.h"

namespace text_command_driver_test {

namespace {

using torvtest::FakeOperator;
using torvtest::TFakeSerialLine;
using torvtest::TMachineSimulator;

// The defaults keep port 1, the work area 480 x 300 x 60, the rapid feed
// 10, coolant and suction off at the opening, the stop sent at the close,
// no extra tool change commands and no tool changer check.
void SetTextControllerRecord(TMachineRecord& r) {
  SetMachineDefaults(r);
  r.machineType = 5;
  r.handshake = 4;
  r.stepX = r.stepY = 0.01f;
  r.stepZ = 0.005f;
  r.stepA = 0.1f;
  r.spindleDelay = 0.5f;
  r.toolClampDelay = 1500.0f;
  r.controllerFlags[0] = 15;
  std::memcpy(r.controllerFlags + 1, "010011000000001", 15);
}

const std::string kSteps = "100.00000 100.00000 200.00000 10.00000";
const std::string kOpeningHead =
    std::string(30, '\x04') + " GN ZD " + kSteps + "\r\n480.000 300.000 60.000 480.000\r\n\x03 OS";
const std::string kOpeningTail = "OEKD " + kSteps + " 3 1000\r\nKS FK9A FK8A KB 0 0 R 0\r\nVV\r\n";

class TextCommandOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    params.Install();
    ASSERT_TRUE(sim.Ready());
    ASSERT_TRUE(sim.LinkAsPort(1));
    SetTextControllerRecord(r);
    SerialWaitMessageDelay = 200;
  }
  void TearDown() override {
    CloseMachine(r, true);
    SerialWaitMessageDelay = 2000;
    params.Restore();
    ErrorCode = 0;
  }
  // The bytes that came since the last call, once the line is quiet.
  std::string Next() {
    const std::string all = sim.ReceivedWhenQuiet(20);
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }
  void Open(const TMachineSimulator::TTextController& model = {}) {
    sim.ModelTextController(model);
    OpenMachine(r, nullptr);
  }

  torvtest::TZeroedParamImage params;
  TMachineSimulator sim;
  torvtest::TFakeSerialSetup setup{plat::SystemSerialLine()};
  TMachineRecord r;
  size_t seen_ = 0;
};

TEST_F(TextCommandOnPty, OpeningDialogueOfAReadyController) {
  r.coolantAtOpen = 'J';
  r.suctionAtOpen = 'J';
  Open();
  ASSERT_EQ(MachineStatus, 0);
  EXPECT_EQ(Next(), kOpeningHead + kOpeningTail + "FK8E FK9E ");
  EXPECT_EQ(SerialWaitMessageDelay, 200);  // the dialogue's 20 s are over
}

TEST_F(TextCommandOnPty, OpeningDialogueThroughOxWhenNotReady) {
  TMachineSimulator::TTextController model;
  model.ready = false;
  Open(model);
  ASSERT_EQ(MachineStatus, 0);
  // "OX 123" gives 41.00; the flags follow.
  EXPECT_EQ(Next(), kOpeningHead + "OX 41.00\r\n010011000000001  1\r\n" + kOpeningTail);
}

TEST_F(TextCommandOnPty, MovesFeedsSpindleToolAndClose) {
  Open();
  ASSERT_EQ(MachineStatus, 0);
  Next();
  SetFeedXY(r, 2.0f / 0.06f);
  MoveTo(r, false, 12.5f, 3.0f, 5.0f);
  MoveTo(r, false, 12.505f, 3.0f, 5.0f);  // less than a step
  EXPECT_EQ(Next(), "V 2\r\nZ 12.5 3 -5\r\n");
  MoveTo(r, true, 20.0f, 3.0f, 0.0f);
  MoveTo(r, false, 20.0f, 3.0f, 2.25f);
  // The rapid at RapidFeed; the cut after it at the feed asked for.
  EXPECT_EQ(Next(), "V 10\r\nZ 20 3 0\r\nV 2\r\nZ 20 3 -2.25\r\n");
  SetFeedXY(r, 0.0f);  // no feed of 0: the last one stays
  MoveTo(r, false, 21.0f, 3.0f, 2.25f);
  EXPECT_EQ(Next(), "Z 21 3 -2.25\r\n");
  SetSpindleSpeed(r, 100.0f);
  SetSpindleSpeed(r, 18000.0f);
  SetSpindleSpeed(r, 100000.0f);
  EXPECT_EQ(Next(), "FD 100\r\nFD 85\r\nFD 127\r\n");
  BeginToolChange(r);
  EXPECT_EQ(Next(), "FKSA\r\nFK8A FK9A FK7E FT 1.00 ");
  SendToolNumber(3, r);
  EndToolChange(r);
  EXPECT_EQ(Next(), "WZ 3\nFKT 11 E 3.00 0.00 FKSE\r\nFK7A FT 1.00 ");
  OpenToolClamp(r);
  CloseToolClamp(r);
  EXPECT_EQ(Next(), "FKSA\r\nFK6E FT 1.50 FK6A FT 1.50 ");
  EXPECT_TRUE(HasMachineFeature(r, 2));
  EXPECT_FALSE(HasMachineFeature(r, 1));
  TVectorRecord position{0, -1.0f, -1.0f, -1.0f};
  ReadMachinePosition(position, r);
  EXPECT_EQ(int(position.type), kRecLinePoint);
  EXPECT_FLOAT_EQ(float(position.x), 21.0f);
  EXPECT_FLOAT_EQ(float(position.y), 3.0f);
  EXPECT_FLOAT_EQ(float(position.z), -2.25f);
  Next();
  CloseMachine(r, true);
  EXPECT_EQ(Next(), "FK8A FK9A STOP");
  EXPECT_FALSE(SerialPortOpen);
  EXPECT_EQ(MachineStatus, 0);
}

TEST_F(TextCommandOnPty, CircleGoesOutAsArcsTheControllerReplaysOntoThePoints) {
  SetArcFitTolerance(0.01f);
  Open();
  ASSERT_EQ(MachineStatus, 0);
  Next();
  SetFeedXY(r, 1.0f / 0.06f);
  const double cx = 40, cy = 30, radius = 20;
  MoveTo(r, true, float(cx + radius), float(cy), 0.0f);
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i <= 144; ++i) {
    const double a = 2 * M_PI * i / 144;
    points.emplace_back(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
    MoveTo(r, false, points.back().first, points.back().second, 1.0f);
  }
  SwitchOutput(r, 1, 1);  // a command: what is buffered goes first
  const std::string sent = Next();
  size_t arcs = 0;
  for (size_t at = sent.find("AB "); at != std::string::npos; at = sent.find("AB ", at + 1)) ++arcs;
  EXPECT_GE(arcs, 2u);
  EXPECT_LE(arcs, 4u);
  const auto road = sim.Road();
  ASSERT_FALSE(road.empty());
  // Every drawn point lies within the tolerance of the road.
  for (const auto& [x, y] : points) {
    double nearest = 1e9;
    for (size_t k = 1; k < road.size(); ++k) {
      const double dx = road[k].x - road[k - 1].x, dy = road[k].y - road[k - 1].y, l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((x - road[k - 1].x) * dx + (y - road[k - 1].y) * dy) / l2 : 0;
      t = std::max(0.0, std::min(1.0, t));
      nearest = std::min(nearest, std::hypot(road[k - 1].x + t * dx - x, road[k - 1].y + t * dy - y));
    }
    // The road samples arcs per degree: 20 mm x (1 - cos 0.5 degree).
    EXPECT_LT(nearest, 0.01 + 0.001) << x << ", " << y;
  }
  const auto end = sim.Position();
  EXPECT_NEAR(end.x, cx + radius, 0.002);
  EXPECT_NEAR(end.y, cy, 0.002);
}

TEST_F(TextCommandOnPty, SensorSwitchingAt12345IsMeasuredWithin5Microns) {
  TMachineSimulator::TTextController model;
  model.sensorZ = -12.345;
  Open(model);
  ASSERT_EQ(MachineStatus, 0);
  r.toolProbeX = 100.0f;
  r.toolProbeY = 50.0f;
  r.toolProbeZ = 5.0f;
  r.probeMaxTravel = 20.0f;
  r.probeFeed = 0.5f;
  r.stepZ = 0.001f;
  const float length = MeasureToolLength(r);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_GE(length, 12.345f - 1e-4f);
  EXPECT_LE(length, 12.345f + 0.005f);
  EXPECT_NE(Next().find("V 0.5\r\nZ 100 50 -5\r\n"), std::string::npos);
  // Back up at the end, above the sensor.
  EXPECT_NEAR(sim.Position().z, 0.0, 1e-9);
}

TEST_F(TextCommandOnPty, SensorThatNeverSwitchesMeasuresNothing) {
  Open();  // the sensor sits far below
  r.toolProbeZ = 5.0f;
  r.probeMaxTravel = 10.0f;
  r.probeFeed = 0.5f;
  EXPECT_EQ(MeasureToolLength(r), -1.0f);
  EXPECT_EQ(MachineStatus, 0);
  // It never went deeper than the travel allows.
  double deepest = 0;
  for (const auto& p : sim.Road()) deepest = std::min(deepest, p.z);
  EXPECT_GE(deepest, -15.0 - 1e-6);
}

TEST_F(TextCommandOnPty, PositionQueryWithoutAnOtAnswerLeavesTheRecord) {
  TMachineSimulator::TTextController model;
  model.positionLine = false;
  Open(model);
  ASSERT_EQ(MachineStatus, 0);
  Next();
  TVectorRecord position{7, 1.0f, 2.0f, 3.0f};
  ReadMachinePosition(position, r);
  EXPECT_EQ(int(position.type), 7);
  EXPECT_EQ(float(position.x), 1.0f);
  EXPECT_EQ(float(position.y), 2.0f);
  EXPECT_EQ(float(position.z), 3.0f);
  const std::string sent = Next();
  size_t asked = 0;
  for (size_t at = sent.find("OT"); at != std::string::npos; at = sent.find("OT", at + 1)) ++asked;
  EXPECT_EQ(asked, 1000u);
}

// A controller that answers everything but the position query: the query
// ends as "keine Antwort" once the receive's 30 s have passed (the script's
// wait lets them pass at once), the record is left, and nothing more goes
// out, not even a second query.
TEST_F(TextCommandOnPty, APositionQueryWithoutAnyAnswerEndsAsNoAnswer) {
  TMachineSimulator::TTextController model;
  model.silentPosition = true;
  Open(model);
  ASSERT_EQ(MachineStatus, 0);
  Next();
  torvtest::TFastClockLine fast(plat::SystemSerialLine(), 100);
  SerialLine = &fast;
  TVectorRecord position{7, 1.0f, 2.0f, 3.0f};
  ReadMachinePosition(position, r);
  EXPECT_EQ(int(position.type), 7);
  EXPECT_EQ(MachineStatus, 3 + 256 * 5);
  EXPECT_EQ(SerialFailure.fault, TSerialFault::kNoAnswer);
  MoveTo(r, true, 1, 1, 1);
  EXPECT_EQ(Next(), "OT") << "one query, then nothing";
  CloseMachine(r, true);
  SerialLine = &plat::SystemSerialLine();
}

TEST_F(TextCommandOnPty, BreakOffSendsTwoEscLinesAndCloseNothingMore) {
  Open();
  ASSERT_EQ(MachineStatus, 0);
  Next();
  AbortMachine(r);
  EXPECT_EQ(Next(), "\x1b O*H\nFK8A FK9A \x1b O*A\n");
  MoveTo(r, true, 1, 1, 1);
  CloseMachine(r, true);
  EXPECT_EQ(Next(), "");
  EXPECT_FALSE(SerialPortOpen);
}

TEST_F(TextCommandOnPty, DroppedLineStopsEverything) {
  Open();
  ASSERT_EQ(MachineStatus, 0);
  Next();
  sim.DropLine();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 50 && MachineStatus == 0; ++i) MoveTo(r, false, float(i), 1, 1);
  EXPECT_EQ(MachineStatus & 0xFF, 3);
  EXPECT_EQ(SerialStatus, 0);  // handed on as MachineStatus
  const uint16_t status = MachineStatus;
  StartSpindle(r);
  EXPECT_EQ(MachineStatus, status);
}

// --- waits on the fake line -----------------------------------------------------------------

class TextCommandOnFakeLine : public ::testing::Test {
 protected:
  void SetUp() override {
    params.Install();
    SetTextControllerRecord(r);
  }
  void TearDown() override {
    CloseMachine(r, true);
    params.Restore();
    ErrorCode = 0;
  }
  torvtest::TZeroedParamImage params;
  TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup{line};
  TMachineRecord r;
};

TEST_F(TextCommandOnFakeLine, NoAnswerToOsGivesDetail5AndSendsNoMore) {
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 5 * 256);
  EXPECT_GE(line.now, kSerialInputTimeoutMs);
  EXPECT_EQ(line.SentText(), kOpeningHead);
  EXPECT_EQ(SerialStatus, 0);
}

TEST_F(TextCommandOnFakeLine, NoAnswerToOxGivesDetail9) {
  line.Arrive(1, "OS N\r\n");
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 9 * 256);
  EXPECT_EQ(line.SentText(), kOpeningHead + "OX ");
}

// A status answer the line garbled is neither ready nor not ready: a line
// failure (detail 5, told as unreadable, naming the port), and no set-up
// line goes out after the query. Readable answers keep their meaning.
TEST_F(TextCommandOnFakeLine, AGarbledStatusAnswerIsALineFailureAndNothingMoreIsSent) {
  const std::string garbled[] = {
      "OS \x8F\r\n",          // the status letter lost
      "O\xD3 B\r\n",          // noise before the letter
      "OS \x02N\r\n",         // a control byte in the text
      "OS N\n",               // the CR lost
      "\r\n",                // nothing but the line end
      "OS b\r\n",            // not a status letter
  };
  for (const std::string& answer : garbled) {
    SCOPED_TRACE(answer);
    line.sent.clear();
    line.Arrive(line.now + 1, answer);
    OpenMachine(r, nullptr);
    EXPECT_EQ(MachineStatus, 3 + 5 * 256);
    EXPECT_EQ(line.SentText(), kOpeningHead) << "nothing after the status query";
    EXPECT_EQ(SerialFailure.fault, TSerialFault::kUnreadable);
    const std::string text = SerialFailureText(5);
    EXPECT_EQ(text.rfind(GetMessageLine(kMsgSerialUnreadable) + "\r\n" + GetMessageLine(kMsgSerialPortWord) + " COM", 0),
              0u)
        << text;
    CloseMachine(r, true);
    MachineStatus = 0;
  }
  line.sent.clear();
  line.Arrive(line.now + 1, "OS N\r\n");
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus, 3 + 9 * 256) << "not ready: \"OX \" asked, unanswered here";
  EXPECT_EQ(line.SentText(), kOpeningHead + "OX ");
}

TEST_F(TextCommandOnFakeLine, EscDuringThePositionQueryLeavesTheRecord) {
  line.Arrive(1, "OS B\r\nOE\r\n");
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  FakeOperator.escAt = {line.now + 3000};
  TVectorRecord position{7, 1.0f, 2.0f, 3.0f};
  ReadMachinePosition(position, r);
  EXPECT_EQ(MachineStatus, 3 + 9 * 256);  // the wait ended by Esc
  EXPECT_EQ(int(position.type), 7);
  EXPECT_EQ(float(position.x), 1.0f);
}

TEST_F(TextCommandOnFakeLine, PortNobodyChoseSendsNothing) {
  r.comPort = 0;
  OpenMachine(r, nullptr);
  EXPECT_EQ(MachineStatus & 0xFF, 3);
  MoveTo(r, true, 1, 2, 3);
  EXPECT_TRUE(line.sent.empty());
}

TEST(TextCommandNumbers, SpindleCodesNumbersAndAnswers) {
  const struct {
    float rpm;
    uint8_t code;
  } codes[] = {{128, 0},     {7200, 0},    {7201, 1},    {30000, 111}, {44700, 121}, {44701, 122},
               {46700, 122}, {46701, 123}, {58500, 126}, {58501, 127}, {60000, 127}};
  for (const auto& c : codes) EXPECT_EQ(SpindleSpeedCode(c.rpm), c.code) << c.rpm;
  const struct {
    double value;
    const char* text;
  } numbers[] = {{12.5, "12.5"}, {12.0, "12"}, {-3.25, "-3.25"}, {0.0004, "0"}, {-0.0004, "0"}, {100.0, "100"}};
  for (const auto& n : numbers) EXPECT_EQ(ThreeDecimalText(n.value), n.text) << n.value;
  // The same trim at the vhf controller's four decimals of an angle.
  const struct {
    double value;
    const char* text;
  } angles[] = {{90.5, "90.5"}, {90.0, "90"}, {-12.34567, "-12.3457"}, {-0.00004, "0"}, {std::nan(""), "0"}};
  for (const auto& a : angles) EXPECT_EQ(TrimmedFixedText(a.value, 4), a.text) << a.value;
  std::string answer = "OT 10.5 -3 25.125\r\n";
  EXPECT_EQ(ParseNextNumber(answer), 10.5);
  EXPECT_EQ(ParseNextNumber(answer), -3.0);
  EXPECT_EQ(ParseNextNumber(answer), 25.125);
  EXPECT_EQ(ParseNextNumber(answer), 0.0);
  std::string broken = "X 1.2.3 -- 7";
  EXPECT_EQ(ParseNextNumber(broken), 0.0);  // does not convert
  EXPECT_EQ(ParseNextNumber(broken), 0.0);  // "--"
  EXPECT_EQ(ParseNextNumber(broken), 7.0);
}

}  // namespace

}  // namespace text_command_driver_test

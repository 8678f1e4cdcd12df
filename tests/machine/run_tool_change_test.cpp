// The tool-change commands of the machine menu outside a run, on a recording
// driver behind the machine type: what each type sends, the tool places a
// changer visits, the questions asked, the tool lengths measured on the
// sensor or by hand in the jog window, and what reaches the machine record
// and parameter block 22, after a change, a refusal or a cancel.
#include "machine/run_tool_change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/messages.h"
#include "machine/machine_output.h"
#include "machine_run_support.h"
#include "platform/backend.h"
#include "tests/ui/paced_script.h"

namespace run_tool_change_test {

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// Places 2 and 4 of the changer, each with its approach point 30 mm in Y
// before it; the sensor at (100, 120), its top at Z 5, 50 mm high.
TMachineRecord ChangeMachine(uint8_t type) {
  TMachineRecord m = PlainMachine(type);
  m.spindleTool = 2;
  m.currentTool = 2;
  m.lastPositionX = 50.0f;
  m.lastPositionY = 60.0f;
  m.toolProbeX = 100.0f;
  m.toolProbeY = 120.0f;
  m.toolProbeZ = 5.0f;
  m.toolProbeHeight = 50.0f;
  m.toolChangeTravelZ = -5.0f;
  m.homeX = 5.0f;
  m.homeY = 7.0f;
  m.toolPlaces[1] = TToolPlace{200, 10, -20, 200, 40, 30};
  m.toolPlaces[3] = TToolPlace{300, 10, -20, 300, 40, 35};
  m.suctionAtOpen = 'J';
  m.coolantAtOpen = 'J';
  return m;
}

std::string RecordBytes(const TMachineRecord& m) { return std::string(reinterpret_cast<const char*>(&m), sizeof m); }

class ToolChangeTest : public RunTest {
 protected:
  // A job of one element with tool 3.
  void SetUp() override {
    RunTest::SetUp();
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Erster", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 3});
    AddContour(r, {{0, 0}, {10, 0}});
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
  }
  // A paced script; the close that ended the previous one is over.
  void Play(const std::string& script) {
    uitest::Script(screen, "");
    uitest::NewScript(screen, script);
  }
  // The machine menu's tool change (output entry mode 5) over a paced script.
  void MenuToolChange(TMachineRecord& m, const std::string& script) {
    Play(script);
    SetMachineDriver(m.machineType, &driver);
    RunMachineOutput(m, job, kOutputToolChange);
  }
  TMachineRecord Stored() {
    TMachineRecord m{};
    ReadMachineRecord(m);
    return m;
  }
  // The message boxes of the transcript, one "text|answer" each.
  std::vector<std::string> Boxes() const {
    return uitest::TranscriptBoxes(Transcript());
  }
  // Message n as the transcript shows it.
  static std::string Message(int16_t n) { return uitest::TranscriptMessage(n); }
};

// --- by machine type --------------------------------------------------------------------------

struct TTypeCase {
  uint8_t type;
  bool park;
  const char* script;  // after the tool number
  Ops ops;
  float lastX, lastY;  // the last position stored afterwards
  bool changeBox;      // the manual change question
};

// Tool 2 in the spindle, tool 4 asked for, lengths from the table.
TEST_F(ToolChangeTest, EachMachineTypeGetsItsOwnChangeAndBlock22TheNewTool) {
  const Ops manual = {"open", "feed xy 50", "begin change", "R 50 60 0", "end change", "close"};
  const Ops manualParked = {"open", "feed xy 50", "begin change", "R 50 60 0", "R 5 7 0", "end change", "close"};
  const Ops simple = {"open", "feed xy 50", "begin change", "speed 0", "tool 4", "end change", "close"};
  const Ops simpleParked = {"open", "feed xy 50", "begin change", "speed 0", "tool 4", "R 5 7 0", "end change",
                            "close"};
  const TTypeCase cases[] = {
      {0, false, "key Enter\n", manual, 100, 120, true},
      {2, false, "key Enter\n", manual, 100, 120, true},
      {5, false, "", manual, 100, 120, false},  // the controller asks for itself
      {6, false, "key Enter\n", manual, 100, 120, true},
      {7, false, "key Enter\n", manual, 100, 120, true},
      {6, true, "key Enter\n", manualParked, 5, 7, true},
      {4, false, "", simple, 50, 60, false},
      {4, true, "", simpleParked, 5, 7, false},
      {8, false, "", {}, 50, 60, false},
      {9, false, "", {}, 50, 60, false},
      {10, true, "", {}, 50, 60, false},
  };
  for (const TTypeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.park ? " parked" : ""));
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    TMachineRecord m = ChangeMachine(c.type);
    m.parkAfterRun = c.park ? 'J' : 'N';
    StoreMachineRecord(PlainMachine(1));
    MenuToolChange(m, std::string("text 4\nkey Enter\n") + c.script);
    EXPECT_EQ(driver.ops, c.ops);
    EXPECT_EQ(MachineStatus, 0);
    const TMachineRecord stored = Stored();
    EXPECT_EQ(stored.machineType, c.type);
    EXPECT_EQ(int(stored.spindleTool), 4);
    EXPECT_EQ(float(stored.lastPositionX), c.lastX);
    EXPECT_EQ(float(stored.lastPositionY), c.lastY);
    // The controller flags switched off for the change are back.
    EXPECT_EQ(stored.suctionAtOpen, 'J');
    EXPECT_EQ(stored.coolantAtOpen, 'J');
    const std::vector<std::string> boxes = Boxes();
    const bool asked = !boxes.empty() && boxes.back().find(Message(822) + " 4") != std::string::npos;
    EXPECT_EQ(asked, c.changeBox) << Transcript();
  }
}

// Esc in the tool number form: nothing is sent and block 22 gets the record
// exactly as it was.
TEST_F(ToolChangeTest, CancellingTheToolNumberLeavesTheRecordAsItWas) {
  for (uint8_t type : {uint8_t(2), uint8_t(4), uint8_t(9)}) {
    SCOPED_TRACE(int(type));
    driver.ops.clear();
    TMachineRecord m = ChangeMachine(type);
    m.toolLengthMethod = 2;
    const TMachineRecord before = m;
    StoreMachineRecord(PlainMachine(1));
    MenuToolChange(m, "text 7\nkey Esc\n");
    EXPECT_TRUE(driver.ops.empty());
    EXPECT_TRUE(RecordBytes(m) == RecordBytes(before));
    EXPECT_TRUE(RecordBytes(Stored()) == RecordBytes(before));
  }
}

// The form takes tool numbers from 1 (0 for the vhf, Gravograph and Roland
// machines, whose spindle may be left empty) to 99, two digits: a number
// outside is refused with a box and asked again.
TEST_F(ToolChangeTest, TheToolNumberFormKeepsTheNumberWithinItsLimits) {
  struct TCase {
    uint8_t type;
    const char* script;
    int16_t tool;
  } cases[] = {
      {6, "text 0\nkey Enter\nkey Enter\ntext 99\nkey Enter\nkey Enter\n", 99},
      {6, "text 150\nkey Enter\nkey Enter\n", 15},  // the third digit does not fit
      {4, "text -1\nkey Enter\nkey Enter\ntext 0\nkey Enter\n", 0},
      {9, "text 0\nkey Enter\n", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    TMachineRecord m = ChangeMachine(c.type);
    MenuToolChange(m, c.script);
    EXPECT_EQ(int(m.spindleTool), c.tool);
    EXPECT_EQ(int(Stored().spindleTool), c.tool);
  }
}

// --- the tool already in the spindle ----------------------------------------------------------

TEST_F(ToolChangeTest, TheToolAlreadyInTheSpindleWithTableLengthsIsOnlyTold) {
  TMachineRecord m = ChangeMachine(2);
  const TMachineRecord before = m;
  MenuToolChange(m, "text 2\nkey Enter\nkey Enter\n");
  EXPECT_TRUE(driver.ops.empty());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find(Message(1785)), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find(Message(1786)), std::string::npos) << Boxes().back();
  EXPECT_TRUE(RecordBytes(m) == RecordBytes(before));
}

// With a measured length the same tool may be measured again after a
// question; No sends nothing.
TEST_F(ToolChangeTest, TheSameToolIsMeasuredAgainOnlyAfterYes) {
  struct TCase {
    const char* answer;
    Ops ops;
  } cases[] = {
      {"key n\n", {}},
      {"key y\n", {"open", "feed xy 50", "begin change", "measure", "end change", "close"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    driver.ops.clear();
    driver.measures = true;
    driver.measuredZ = 8.0f;
    TMachineRecord m = ChangeMachine(2);
    m.toolLengthMethod = 1;
    MenuToolChange(m, std::string("text 2\nkey Enter\n") + c.answer);
    EXPECT_EQ(driver.ops, c.ops);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().front().find(Message(942) + " J/N?"), std::string::npos) << Boxes().front();
    EXPECT_EQ(float(m.toolPlaces[1].length), c.ops.empty() ? 30.0f : 42.0f);
  }
}

// --- the changer ------------------------------------------------------------------------------

struct TChangerCase {
  const char* name;
  int16_t oldTool;
  Ops ops;  // from "begin change" to "end change"
  bool changeBox;
};

// Tool 4 asked for; the old tool goes back to its place when it has one. A
// tool outside the places (empty spindle 0, or one above 99 changed by hand
// in a run) never reaches a place: with 0 the new tool is fetched, above 99
// the operator changes it.
TEST_F(ToolChangeTest, TheChangerVisitsThePlacesThroughTheirApproachPoints) {
  const Ops release2 = {"R 200 40 0",   "R 200 40 -5", "R 200 10 -5", "R 200 10 -20",
                        "release",      "R 200 10 -5", "R 200 40 -5"};
  const Ops grip4 = {"R 300 40 -5", "R 300 10 -5", "R 300 10 -20", "grip", "R 300 10 -5", "R 300 40 -5", "R 300 40 0"};
  Ops both = {"begin change"};
  both.insert(both.end(), release2.begin(), release2.end());
  both.insert(both.end(), grip4.begin(), grip4.end());
  both.push_back("end change");
  Ops fetch = {"begin change"};
  fetch.insert(fetch.end(), grip4.begin(), grip4.end());
  fetch.push_back("end change");
  const TChangerCase cases[] = {
      {"2 to 4", 2, both, false},
      {"empty spindle", 0, fetch, false},
      {"tool above the places", 150, {"begin change", "R 50 60 0", "end change"}, true},
  };
  for (const TChangerCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    TMachineRecord m = ChangeMachine(2);
    m.toolPlaceCount = 99;
    m.toolChangerCheck = 'J';
    m.spindleTool = c.oldTool;
    MenuToolChange(m, std::string("text 4\nkey Enter\n") + (c.changeBox ? "key Enter\n" : ""));
    Ops expected = c.ops;
    expected.push_back("close");
    EXPECT_EQ(driver.From("begin change"), expected);
    EXPECT_EQ(int(Stored().spindleTool), 4);
    const std::string transcript = Transcript();
    EXPECT_EQ(transcript.find(Message(822) + " 4") != std::string::npos, c.changeBox) << transcript;
  }
}

// --- the tool length --------------------------------------------------------------------------

// The operator in the jog window, once it is open: Z up by two steps of
// 2 mm, Z taken, OK.
constexpr const char* kJogTwoUpTakeZ = "wait 300\nkey R\nkey 2\nkey 2\nkey Z\nkey E\n";
// Its "Esc" button (no mode function here), then Yes.
constexpr const char* kJogCancel = "wait 300\nclick 772 360\nkey y\n";

struct TLengthCase {
  const char* name;
  uint8_t method;
  bool sensor;        // the controller measures on the sensor
  float measuredZ;    // what its measurement answers
  float placeLength;  // stored for tool 4 before
  const char* jog;    // the operator in the jog window; empty: no window
  float length;       // stored for tool 4 afterwards
  bool failed;        // the length cannot be had: status 8 told
};

// Tool 2 changed by hand for tool 4, then measured: the sensor's top is at
// Z 5, 50 mm above the table. A new length is the height minus the Z
// measured; the sensor's own Z keeps the stored length.
TEST_F(ToolChangeTest, TheNewToolsLengthIsMeasuredOnTheSensorOrByHand) {
  const TLengthCase cases[] = {
      {"sensor", 1, true, 12.0f, 35.0f, "", 38.0f, false},
      {"sensor answers its own Z", 1, true, 5.0f, 35.0f, "", 35.0f, false},
      {"method 1 without the sensor", 1, false, 0.0f, 35.0f, kJogTwoUpTakeZ, 41.0f, false},
      {"by hand", 2, false, 0.0f, 35.0f, kJogTwoUpTakeZ, 41.0f, false},
      {"by hand on a machine with the sensor", 2, true, 12.0f, 35.0f, kJogTwoUpTakeZ, 41.0f, false},
      {"by hand, nothing taken", 2, false, 0.0f, 35.0f, "wait 300\nkey E\nkey y\n", 35.0f, false},
      {"by hand, cancelled", 2, false, 0.0f, 35.0f, kJogCancel, 35.0f, false},
      {"sensor fails", 1, true, -1.0f, 35.0f, "", 35.0f, true},
      {"sensor below zero length", 1, true, 60.0f, 35.0f, "", 35.0f, true},
      {"by hand, Z lowered to the table", 2, false, 0.0f, 35.0f, "wait 300\nkey R\nkey 8\nkey 8\nkey 8\nkey Z\nkey E\n",
       50.0f, false},
      {"cancelled without a stored length", 2, false, 0.0f, 0.0f, kJogCancel, 0.0f, true},
  };
  for (const TLengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver = TRecordingDriver{};
    driver.measures = c.sensor;
    driver.measuredZ = c.measuredZ;
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    TMachineRecord m = ChangeMachine(6);
    m.toolLengthMethod = c.method;
    m.toolPlaces[3].length = c.placeLength;
    StoreMachineRecord(PlainMachine(1));
    MenuToolChange(m, std::string("text 4\nkey Enter\nkey Enter\n") + c.jog + (c.failed ? "key Enter\n" : ""));
    const TMachineRecord stored = Stored();
    EXPECT_FLOAT_EQ(float(stored.toolPlaces[3].length), c.length);
    EXPECT_FLOAT_EQ(float(stored.toolPlaces[1].length), 30.0f);  // the old tool's place is not touched
    EXPECT_EQ(int(stored.spindleTool), 4);  // changed, whether measured or not
    EXPECT_EQ(MachineStatus, 0);            // told and cleared
    EXPECT_EQ(Transcript().find("nicht messbar") != std::string::npos, c.failed) << Transcript();
    EXPECT_EQ(driver.Count("measure"), c.sensor && c.method == 1 ? 1u : 0u);
    // The jog window starts over the sensor.
    EXPECT_EQ(driver.Count("R 100 120 0") > 0, *c.jog != '\0');
    // A failed measurement leaves the controller in its failure: nothing
    // more is sent but the close.
    ASSERT_FALSE(driver.ops.empty());
    EXPECT_EQ(driver.ops.back(), "close");
    EXPECT_EQ(driver.Count("end change"), c.failed ? 0u : 1u);
  }
}

// By hand: the window opens over the sensor, and the tool leaves it at Z 0
// over the point taken; the last position is the sensor's.
TEST_F(ToolChangeTest, MeasuringByHandStartsOverTheSensorAndEndsAtZZero) {
  TMachineRecord m = ChangeMachine(6);
  m.toolLengthMethod = 2;
  MenuToolChange(m, std::string("text 4\nkey Enter\nkey Enter\n") + kJogTwoUpTakeZ);
  const Ops got = driver.From("R 50 60 0");
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[1], "R 100 120 0");  // the window's start, lifted
  for (size_t k = 2; k + 3 < got.size(); ++k) EXPECT_EQ(got[k].substr(0, 10), "R 100 120 ") << got[k];
  EXPECT_EQ(Ops(got.end() - 3, got.end()), (Ops{"R 100 120 0", "end change", "close"}));
  EXPECT_EQ(float(Stored().lastPositionX), 100.0f);
  EXPECT_EQ(float(Stored().lastPositionY), 120.0f);
  EXPECT_FLOAT_EQ(float(Stored().toolPlaces[3].length), 41.0f);
}

// A change that fails on its way (the controller refuses a move) records no
// new tool and no length; the failure is told and cleared.
TEST_F(ToolChangeTest, AFailedChangeKeepsTheOldToolRecorded) {
  struct TCase {
    const char* name;
    char changer;
    int failMoveAt;
  } cases[] = {
      {"manual, the move to the change position", 'N', 1},
      {"changer, on the way to the old place", 'J', 1},
      {"changer, after the old tool was put back", 'J', 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver = TRecordingDriver{};
    driver.failMoveAt = c.failMoveAt;
    driver.failStatus = 6;
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    TMachineRecord m = ChangeMachine(2);
    m.toolPlaceCount = 99;
    m.toolChangerCheck = c.changer;
    m.toolLengthMethod = 2;
    const TMachineRecord before = m;
    MenuToolChange(m, "text 4\nkey Enter\nkey Enter\n");
    EXPECT_EQ(MachineStatus, 0);
    EXPECT_EQ(int(Stored().spindleTool), 2);
    EXPECT_EQ(std::memcmp(before.toolPlaces, m.toolPlaces, sizeof m.toolPlaces), 0);
    EXPECT_EQ(driver.Count("grip"), 0u);
    EXPECT_EQ(driver.Count("R 100 120 0"), 0u);  // no measuring
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << Transcript();  // the failure, no change question
    EXPECT_EQ(boxes[0].find(Message(822)), std::string::npos) << boxes[0];
  }
}

// --- before a clamping position is taught -----------------------------------------------------

// The current tool 4 with 35 mm is shorter than the sensor is high (50 mm):
// the operator is asked for another tool, Yes runs the tool change (and
// the measuring on the sensor) without its own question.
TEST_F(ToolChangeTest, AToolShorterThanTheSensorIsHighIsOfferedAChange) {
  struct TCase {
    const char* answer;
    int16_t spindleTool;
  } cases[] = {{"key n\n", 2}, {"key y\ntext 6\nkey Enter\nkey Enter\n", 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    TMachineRecord m = ChangeMachine(6);
    m.currentTool = 4;
    m.toolLengthMethod = 1;
    driver.measures = true;
    driver.measuredZ = 10.0f;
    SetMachineDriver(6, &driver);
    Play(c.answer);
    CheckProbeTool(job, m, true);
    EXPECT_EQ(int(m.spindleTool), c.spindleTool);
    EXPECT_EQ(MachineStatus, 0);
    EXPECT_EQ(driver.Count("begin change"), c.spindleTool == 6 ? 1u : 0u);
    EXPECT_FLOAT_EQ(float(m.toolPlaces[5].length), c.spindleTool == 6 ? 40.0f : 30.0f);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty()) << Transcript();
    const std::string& question = boxes.front();
    for (const std::string& line : {Message(1788), Message(1789) + " 2", Message(1790) + " 3",
                                    Message(2062) + " 4 !", Message(1791)}) {
      EXPECT_NE(question.find(line), std::string::npos) << line << " in " << question;
    }
  }
}

// A tool long enough is not changed: the operator is told (status 11); with
// lengths from the table nothing is checked at all.
TEST_F(ToolChangeTest, ALongEnoughToolOrTableLengthsAskForNoChange) {
  struct TCase {
    uint8_t method;
    float length;
    uint16_t status;
  } cases[] = {{2, 50.0f, 11}, {1, 60.0f, 11}, {3, 10.0f, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.method));
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    MachineStatus = 0;
    TMachineRecord m = ChangeMachine(6);
    m.toolLengthMethod = c.method;
    m.currentTool = 4;
    m.toolPlaces[3].length = c.length;
    const TMachineRecord before = m;
    SetMachineDriver(6, &driver);
    Play(c.status != 0 ? "key Enter\n" : "");
    CheckProbeTool(job, m, true);
    EXPECT_EQ(MachineStatus, c.status);
    EXPECT_TRUE(driver.ops.empty());
    EXPECT_TRUE(RecordBytes(m) == RecordBytes(before));
    EXPECT_EQ(Transcript().find(Message(1242)) != std::string::npos, c.status != 0) << Transcript();
  }
  MachineStatus = 0;
}

}  // namespace

}  // namespace run_tool_change_test

// The dispatch of the machine operations by type: the defaults of a type
// without a driver routine, the clearing of MachineStatus at open, and a
// recording driver put behind a type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine_driver.h"
#include "support/fake_serial_line.h"
#include "support/work_folder.h"

namespace machine_driver_test {

namespace {

class TRecordingDriver final : public TMachineDriver {
 public:
  std::vector<std::string> calls;
  uint16_t statusAtOpen = 0xFFFF;
  void OpenMachine(TMachineRecord&, TMachineJob*) override {
    statusAtOpen = MachineStatus;
    calls.push_back("Open");
  }
  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    calls.push_back(std::string(rapid ? "Rapid " : "Feed ") + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                    "," + std::to_string(int(z)));
  }
  void SendToolNumber(uint16_t tool, TMachineRecord&) override { calls.push_back("Tool " + std::to_string(tool)); }
  void CloseMachine(TMachineRecord&, bool flag) override { calls.push_back(flag ? "Close+" : "Close-"); }
  float MeasureToolLength(TMachineRecord&) override { return 12.5f; }
  bool ReadManualPosition(TMachineRecord&, float& x, float& y) override {
    x = 3.0f;
    y = 4.0f;
    return true;
  }
};

TMachineRecord RecordOfType(uint8_t type) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = type;
  return r;
}

TEST(MachineDriver, DefaultsOfEveryTypeWhereNoPortIsTouched) {
  struct TCase {
    uint8_t type;
    float toolLength;
  };
  // The value-returning operations that send nothing (the LANG MCG driver,
  // type 2, measures on its port: its own tests).
  const std::vector<TCase> cases = {
      {0, -1.0f}, {1, -1.0f}, {3, -1.0f}, {4, 0.0f}, {5, 0.0f}, {6, 0.0f},
      {7, 0.0f},  {8, 0.0f},  {9, 0.0f},  {10, 0.0f}, {11, -1.0f}, {255, -1.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    TMachineRecord r = RecordOfType(c.type);
    EXPECT_FLOAT_EQ(MeasureToolLength(r), c.toolLength);
    EXPECT_FLOAT_EQ(ProbeSurface(r, 1, 2, 3), 0.0f);
    // Only the text-command controller (5) measures tools; no driver built
    // so far reads back a position by hand. Type 6 has no way to measure,
    // so it does not claim one.
    for (uint16_t feature : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(0xFFFF)}) {
      EXPECT_EQ(HasMachineFeature(r, feature), c.type == 5 && feature == 2) << feature;
    }
    float x = 9.0f;
    float y = 9.0f;
    uint16_t misses = 2;
    EXPECT_FALSE(ReadManualPosition(r, x, y, misses));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(misses, 3);
    TVectorRecord position{7, 1.0f, 2.0f, 3.0f};
    ReadMachinePosition(position, r);
    EXPECT_EQ(position.type, 7);
  }
}

TEST(MachineDriver, TypeOneAndUnknownTypesOpenCleanAndDoNothing) {
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup(line);
  for (uint8_t type : {uint8_t(1), uint8_t(11), uint8_t(200), uint8_t(255)}) {
    TMachineRecord r = RecordOfType(type);
    MachineStatus = 0x0503;
    OpenMachine(r, nullptr);
    EXPECT_EQ(MachineStatus, 0);
    MoveTo(r, true, 1, 2, 3);
    SetFeedXY(r, 10);
    StartSpindle(r);
    SendToolNumber(3, r);
    AbortMachine(r);
    FinishMachineRun(r);
    EXPECT_EQ(line.opened, 0);
    EXPECT_TRUE(line.sent.empty());
  }
}

TEST(MachineDriver, ARecordingDriverBehindATypeGetsEveryCallInOrder) {
  TRecordingDriver recorder;
  TMachineDriver* previous = SetMachineDriver(9, &recorder);
  ASSERT_NE(previous, nullptr);
  TMachineRecord r = RecordOfType(9);
  MachineStatus = 0x0803;
  OpenMachine(r, nullptr);
  MoveTo(r, true, 1, 2, 3);
  MoveTo(r, false, 4, 5, 6);
  SendToolNumber(17, r);
  EXPECT_FLOAT_EQ(MeasureToolLength(r), 12.5f);
  float x = 0;
  float y = 0;
  uint16_t misses = 2;
  EXPECT_TRUE(ReadManualPosition(r, x, y, misses));
  EXPECT_EQ(misses, 1);
  EXPECT_EQ(x, 3.0f);
  FinishMachineRun(r);
  CloseMachine(r, false);
  EXPECT_EQ(recorder.statusAtOpen, 0);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Open", "Rapid 1,2,3", "Feed 4,5,6", "Tool 17", "Close+",
                                                      "Close-"}));
  // Another type is not affected; the program's own driver comes back.
  TMachineRecord other = RecordOfType(10);
  EXPECT_FLOAT_EQ(MeasureToolLength(other), 0.0f);
  EXPECT_EQ(SetMachineDriver(9, nullptr), &recorder);
  EXPECT_FLOAT_EQ(MeasureToolLength(r), 0.0f);
  EXPECT_EQ(SetMachineDriver(11, &recorder), nullptr);
  TMachineRecord unknown = RecordOfType(11);
  EXPECT_FLOAT_EQ(MeasureToolLength(unknown), -1.0f);
}

TEST(MachineDriver, TypesTwoAndThreeReachTheirDrivers) {
  torvtest::TWorkFolder work;
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup(line);
  // LANG MCG: the port opens (the fake line takes the bytes), manual mode
  // and tool measuring are offered.
  TMachineRecord mcg = RecordOfType(2);
  mcg.comPort = 1;
  mcg.stepX = mcg.stepY = mcg.stepZ = 0.01f;
  EXPECT_TRUE(HasMachineFeature(mcg, 1));
  EXPECT_TRUE(HasMachineFeature(mcg, 2));
  OpenMachine(mcg, nullptr);
  EXPECT_EQ(line.opened, 1);
  ASSERT_FALSE(line.sent.empty());
  EXPECT_EQ(line.sent.front().byte, 85);
  CloseMachine(mcg, true);
  EXPECT_EQ(line.sent.back().byte, 84);
  ReleaseMachineDriver(mcg);
  // The NC file: no port, no feature.
  TMachineRecord nc = RecordOfType(3);
  EXPECT_FALSE(HasMachineFeature(nc, 1));
  EXPECT_FALSE(HasMachineFeature(nc, 2));
}

TEST(MachineDriver, EmptyDriverAcceptsEverythingAndTouchesNothing) {
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup(line);
  TMachineRecord r = RecordOfType(7);
  SerialStatus = 5;
  OpenMachine(r, nullptr);
  MoveTo(r, false, 1, 2, 3);
  SetSpindleSpeed(r, 1000);
  SendToolNumber(2, r);
  BeginToolChange(r);
  EndToolChange(r);
  OpenToolClamp(r);
  StartSpindle(r);
  SetFeedZ(r, 3);
  AbortMachine(r);
  FinishMachineRun(r);
  EXPECT_FLOAT_EQ(MeasureToolLength(r), 0.0f);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(SerialStatus, 5);
  EXPECT_EQ(line.opened, 0);
}

TEST(MachineDriver, AFailureAtTheLastCharacterOfACommandIsReported) {
  // The line stops taking bytes before the last character of the last
  // command and the operator gives up with Esc: with no command after it,
  // the failure must still reach MachineStatus.
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup(line);
  torvtest::FakeOperator.escOnceShown = true;
  size_t taken = 9;  // "V 100F 10" of the Roland's "V 100" "F 100"
  line.takes = [&line, &taken](uint32_t) { return line.sent.size() < taken; };
  TMachineRecord r = RecordOfType(9);
  r.handshake = 4;
  OpenMachine(r, nullptr);
  EXPECT_EQ(line.SentText(), "V 100F 10");
  EXPECT_EQ(MachineStatus, 3 + 104 * 256);
  FinishMachineRun(r);
  // The coordinate controller's close: "@M0" goes, its CR does not.
  line.sent.clear();
  taken = 1000;
  line.Arrive(line.now + 50, "\r");  // the answer to the reference run
  r = RecordOfType(6);
  r.handshake = 4;
  OpenMachine(r, nullptr);
  ASSERT_EQ(MachineStatus, 0);
  taken = line.sent.size() + 3;
  FinishMachineRun(r);
  EXPECT_EQ(line.SentText().substr(line.sent.size() - 3), "@M0");
  EXPECT_EQ(MachineStatus, 3 + 104 * 256);
  EXPECT_EQ(SerialStatus, 0);
}

}  // namespace

}  // namespace machine_driver_test

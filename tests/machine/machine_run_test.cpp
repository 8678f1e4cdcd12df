// The machine run on a recording driver: placement of job points, the
// record loop with its depth passes, repeats and grid copies with marking,
// tool changes with their lengths, and what reaches the machine after a
// failure or the operator's stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages.h"
#include "machine/machine_run.h"
#include "machine/run_tool_change.h"
#include "machine_run_support.h"
#include "paths/tool_table.h"

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// Two elements: tool 3 (3 mm deep, cut in passes of 1, 2 and 3 mm) on an
// L-shaped contour, then tool 5 (1 mm) on one line.
std::vector<TVectorRecord> TwoElementJob() {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Erster", 1.0f, 2.0f, 3.0f, 1.0f, 10000.0f, 0.0f, 3});
  AddContour(r, {{0, 0}, {10, 0}, {10, 10}});
  AddHeader(r, TTool{"Zweiter", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 5});
  AddContour(r, {{20, 20}, {30, 20}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

TEST_F(RunTest, DepthPassesRewindToTheElementAndGiveTheGoldenOperations) {
  Prepare(TwoElementJob());
  ASSERT_EQ(job.JobState, 0);
  ASSERT_EQ(job.ElementCount, 2);
  for (int k = 0; k < 5; ++k) job.Elements[0].PassDepths[k] = k < 3 ? float(k + 1) : 3.0f;
  TMachineRecord m = PlainMachine(3);
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  // Cut depths: pass depth + clearance 1 for the first tool, 1 + 2 for the second.
  const Ops pass1 = {"contour", "R 0 0 1", "feed z 16.667", "C 0 0 2", "feed xy 33.333", "C 10 0 2", "C 10 10 2"};
  Ops golden = {"open", "position", "R 0 0 0", "tool 3", "spindle on", "speed 10000", "R 0 0 0", "R 0 0 0"};
  golden.insert(golden.end(), pass1.begin(), pass1.end());
  for (const char* cut : {"3", "4"}) {
    // The next element's header ends the pass: lift, back to the start.
    const Ops pass = {"feed xy 50", "feed z 50", "R 10 10 0", "R 0 0 0", "contour",           "R 0 0 1",
                      "feed z 16.667", std::string("C 0 0 ") + cut, "feed xy 33.333", std::string("C 10 0 ") + cut,
                      std::string("C 10 10 ") + cut};
    golden.insert(golden.end(), pass.begin(), pass.end());
  }
  const Ops second = {"R 10 10 0", "tool 5",   "spindle on", "speed 12000", "R 20 20 0", "R 20 20 0",
                      "contour",   "R 20 20 2", "feed z 10",  "C 20 20 3",   "feed xy 25", "C 30 20 3",
                      "feed xy 50", "feed z 50", "R 30 20 0", "spindle off", "close"};
  golden.insert(golden.end(), second.begin(), second.end());
  EXPECT_EQ(driver.ops, golden);
}

// A pass depth within 0.001 mm of the depth reached is no pass of its own;
// the element is cut at 1 and 3 mm only.
TEST_F(RunTest, PassDepthsCloserThanAThousandthAreOnePass) {
  Prepare(TwoElementJob());
  const float depths[5] = {1.0f, 1.0008f, 3.0f, 3.0f, 3.0f};
  for (int k = 0; k < 5; ++k) job.Elements[0].PassDepths[k] = depths[k];
  TMachineRecord m = PlainMachine(3);
  Run(m);
  EXPECT_EQ(driver.Count("C 10 10 2"), 1u);
  EXPECT_EQ(driver.Count("C 10 10 4"), 1u);
  EXPECT_EQ(driver.Count("C 10 10 3"), 0u);
}

// EndRecord at the second element's header runs the first element alone,
// with all its passes.
TEST_F(RunTest, EndRecordAtTheNextHeaderRunsOneElementWithItsPasses) {
  Prepare(TwoElementJob());
  for (int k = 0; k < 5; ++k) job.Elements[0].PassDepths[k] = k < 3 ? float(k + 1) : 3.0f;
  job.EndRecord = 15;  // 12 header records, 3 path records
  TMachineRecord m = PlainMachine(3);
  Run(m);
  EXPECT_EQ(driver.Count("tool 5"), 0u);
  EXPECT_EQ(driver.Count("C 10 10 4"), 1u);
  EXPECT_EQ(driver.ops.back(), "close");
}

struct TPlacementCase {
  const char* name;
  uint8_t type;
  uint8_t places;
  char letterX;
  bool zeroZ;
  const char* sent;  // empty: refused
  uint16_t status;
};

TEST_F(RunTest, JobPointsArePlacedOnTheMachine) {
  const TPlacementCase cases[] = {
      {"tool length off the tip", 2, 0, 'X', false, "C 15 25 -26.5", 0},
      {"below zero with a changer", 2, 3, 'X', false, "", 10},
      {"NC file without tool length", 3, 0, 'X', false, "C 15 25 3.5", 0},
      {"NC file ignores places", 3, 3, 'X', false, "C 15 25 3.5", 0},
      {"y for machine X", 3, 0, 'y', false, "C 5 25 3.5", 0},
      {"zero Z", 2, 3, 'X', true, "R 15 25 0", 0},
  };
  for (const TPlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMachineRecord m = PlainMachine(c.type);
    m.clampPositions[0] = TClampPosition{10.0f, 20.0f, 1.5f, 'N', 'N', {}};
    m.toolPlaceCount = c.places;
    m.axisLetterX = c.letterX;
    TRunState run;
    run.machine = &m;
    run.realOutput = true;
    run.toolLengthOffset = 30.0f;
    run.zeroX = 10.0f;
    TRunCopy copy;
    copy.run = &run;
    driver.ops.clear();
    SetMachineDriver(c.type, &driver);
    MachineStatus = 0;
    MoveRunTo(copy, c.zeroZ, c.zeroZ, 5.0f, 5.0f, 2.0f);
    EXPECT_EQ(MachineStatus, c.status);
    EXPECT_EQ(driver.ops, std::string(c.sent).empty() ? Ops{} : Ops{c.sent});
    MachineStatus = 0;
  }
}

struct TWorkAreaCase {
  const char* name;
  float clampX, clampY, clampZ, offsetX;
  uint16_t status;
};

// Job extents (0, 0, 0) to (100, 50, 4) on a 300 x 200 x 10 table; a later
// failed test overwrites an earlier one.
TEST_F(RunTest, TheWorkAreaCheckRefusesACopyByItsLastFailedTest) {
  const TWorkAreaCase cases[] = {
      {"inside", 10, 10, 1, 0, 0},          {"X below 0", -1, 10, 1, 0, 260},
      {"Y below 0", 10, -1, 1, 0, 516},     {"Z below 0", 10, 10, -1, 0, 772},
      {"X above", 201, 10, 1, 0, 1028},     {"Y above", 10, 151, 1, 0, 1284},
      {"Z above", 10, 10, 7, 0, 1540},      {"X below, Y above", -1, 151, 1, 0, 1284},
      {"copy offset beyond", 10, 10, 1, 250, 1028},
  };
  for (const TWorkAreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMachineRecord m = PlainMachine(7);
    m.workAreaCheck = 'J';
    m.workAreaX = 300;
    m.workAreaY = 200;
    m.workAreaZ = 10;
    m.clampPositions[0] = TClampPosition{c.clampX, c.clampY, c.clampZ, 'N', 'N', {}};
    TMachineJob area;
    area.ExtentMin = {1, 0, 0, 0};
    area.ExtentMax = {5, 100, 50, 4};
    area.JobFileName = "MISSING.TMP";
    TRunState run;
    run.job = &area;
    run.machine = &m;
    MachineStatus = 0;
    RunJobCopy(run, false, false, c.offsetX, 0.0f);
    // A copy that passes goes on to open its (missing) file.
    EXPECT_EQ(MachineStatus, c.status == 0 ? 1 : c.status);
    MachineStatus = 0;
  }
}

TEST_F(RunTest, TheSegmentMeetsTheLevelWhereItCrossesIt) {
  float x = 0, y = 0;
  IntersectSegmentWithLevel(0, 0, 0, 10, 20, 4, 1, x, y);
  EXPECT_FLOAT_EQ(x, 2.5f);
  EXPECT_FLOAT_EQ(y, 5.0f);
  IntersectSegmentWithLevel(0, 3, 0, 8, 3, 4, 3, x, y);
  EXPECT_FLOAT_EQ(x, 6.0f);
  EXPECT_FLOAT_EQ(y, 3.0f);
  IntersectSegmentWithLevel(1, 2, 5, 7, 9, 5, 3, x, y);
  EXPECT_FLOAT_EQ(x, 7.0f);
  EXPECT_FLOAT_EQ(y, 9.0f);
}

// A contour opened by a type-27 record is lifted and approached like 11.
TEST_F(RunTest, AContourStartOf27IsLiftedNotDraggedThroughTheWork) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{0, 0}, {10, 0}});
  AddContour(r, {{50, 50}, {60, 50}}, 27);
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  TMachineRecord m = PlainMachine(3);
  Run(m);
  const Ops tail = {"C 10 0 3",  "feed xy 50", "feed z 50",  "R 10 0 0",   "R 50 50 0",  "contour",
                    "R 50 50 2", "feed z 10",  "C 50 50 3",  "feed xy 25", "C 60 50 3",  "feed xy 50",
                    "feed z 50", "R 60 50 0",  "spindle off", "close"};
  EXPECT_EQ(driver.From("C 10 0 3"), tail);
}

}  // namespace

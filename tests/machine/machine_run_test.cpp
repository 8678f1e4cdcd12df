// The machine run on a recording driver: placement of job points, the
// record loop with its depth passes, repeats and grid copies with marking,
// tool changes with their lengths, and what reaches the machine after a
// failure or the operator's stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "machine/machine_run.h"
#include "machine/run_tool_change.h"
#include "machine_run_support.h"
#include "paths/tool_table.h"

namespace machine_run_test {

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// Answers to message boxes, held back until a box waits for them: the run's
// polling of the progress window would otherwise take them as keys.
const char* const kAnswerYes = "wait 60000\nkey Enter\n";
const char* const kAnswerYesTwice = "wait 60000\nkey Enter\nwait 60000\nkey Enter\n";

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
// A circle of radius 10 about (20, 20) given by arc centre records (19,
// counter-clockwise, then the same clockwise) is cut along the circle, not
// along its diameter: every cut move and the middle of every cut stay on
// the circle within a chord's height, and the cut reaches its top and
// bottom; a centre holding its signed sweep turns as the sign says. A
// record that moves no tool (a layer record) between a centre and
// its end leaves the centre waiting, as the NC writer takes it.
TEST_F(RunTest, ArcCentreRecordsAreCutAlongTheirArcs) {
  // The direction 1 or 0, or the signed sweep of half a turn; each without
  // and with a layer record before the arcs' ends.
  const float kDirections[] = {1.0f, 0.0f, float(std::numbers::pi), float(-std::numbers::pi)};
  for (int run = 0; run < 8; ++run) {
    const float direction = kDirections[run % 4];
    const bool layerBetween = run >= 4;
    SCOPED_TRACE(direction > 0 ? "counter-clockwise" : "clockwise");
    SCOPED_TRACE(direction);
    SCOPED_TRACE(layerBetween ? "a layer record before each end" : "each end after its centre");
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
    r.push_back(Rec(11, 30, 20, 0));
    r.push_back(Rec(19, 20, 20, direction));
    if (layerBetween) r.push_back(Rec(128, 1, 0, 0));
    r.push_back(Rec(10, 10, 20, 0));
    r.push_back(Rec(19, 20, 20, direction));
    if (layerBetween) r.push_back(Rec(128, 1, 0, 0));
    r.push_back(Rec(10, 30, 20, 0));
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    TMachineRecord m = PlainMachine(3);
    driver.ops.clear();
    Run(m);
    std::vector<std::pair<double, double>> cuts;
    for (const std::string& op : driver.ops) {
      double x = 0, y = 0, z = 0;
      if (std::sscanf(op.c_str(), "C %lf %lf %lf", &x, &y, &z) == 3 && z > 2.5) cuts.push_back({x, y});
    }
    ASSERT_GT(cuts.size(), 20u) << ::testing::PrintToString(driver.ops);
    double top = -1e9, bottom = 1e9;
    for (size_t i = 0; i < cuts.size(); ++i) {
      EXPECT_NEAR(std::hypot(cuts[i].first - 20, cuts[i].second - 20), 10.0, 0.01);
      if (i > 0) {
        const double mx = (cuts[i - 1].first + cuts[i].first) / 2, my = (cuts[i - 1].second + cuts[i].second) / 2;
        EXPECT_NEAR(std::hypot(mx - 20, my - 20), 10.0, 0.05)
            << "the cut to " << cuts[i].first << " " << cuts[i].second;
      }
      top = std::max(top, cuts[i].second);
      bottom = std::min(bottom, cuts[i].second);
    }
    EXPECT_GT(top, 29.9);
    EXPECT_LT(bottom, 10.1);
    // Counter-clockwise from (30, 20) the cut goes up first, clockwise down.
    EXPECT_EQ(cuts[1].second > 20.0, direction > 0.0f);
  }
}

// Path records ahead of the first tool header (a layer sent on without a
// tool) are cut by the first tool, as the NC writer cuts them: its depth,
// feeds and speed, in the first element, every repeat alike; the next
// header still changes the tool.
TEST_F(RunTest, PathAheadOfTheFirstHeaderIsCutWithTheFirstTool) {
  std::vector<TVectorRecord> r;
  AddContour(r, {{50, 50}, {60, 50}});
  AddHeader(r, TTool{"Erster", 1.0f, 2.0f, 3.0f, 1.0f, 10000.0f, 0.0f, 3});
  AddContour(r, {{0, 0}, {10, 0}});
  AddHeader(r, TTool{"Zweiter", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 5});
  AddContour(r, {{20, 20}, {30, 20}});
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  ASSERT_EQ(job.JobState, 0);
  ASSERT_EQ(job.ElementCount, 2);
  TMachineRecord m = PlainMachine(3);
  m.repeatCount = 1;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  // Cut depth: the first tool's 3 mm below its clearance of 1, the second's 1 below 2.
  const Ops copy = {"C 50 50 4", "C 60 50 4", "C 0 0 4", "C 10 0 4", "C 20 20 3", "C 30 20 3"};
  Ops cuts;
  for (const std::string& op : driver.ops)
    if (op.rfind("C ", 0) == 0) cuts.push_back(op);
  Ops twice = copy;
  twice.insert(twice.end(), copy.begin(), copy.end());
  EXPECT_EQ(cuts, twice) << ::testing::PrintToString(driver.ops);
  // Each copy: the first tool with its speed and feeds before the first
  // cut, the second tool only after the first tool's path.
  size_t at = 0;
  for (int c = 0; c < 2; ++c) {
    std::string tool, speed, feedXY, feedZ;
    for (; at < driver.ops.size() && driver.ops[at] != "C 50 50 4"; ++at) {
      const std::string& op = driver.ops[at];
      if (op.rfind("tool ", 0) == 0) tool = op;
      if (op.rfind("speed ", 0) == 0) speed = op;
      if (op.rfind("feed xy ", 0) == 0) feedXY = op;
      if (op.rfind("feed z ", 0) == 0) feedZ = op;
    }
    ASSERT_LT(at, driver.ops.size()) << "copy " << c + 1;
    EXPECT_EQ(tool, "tool 3") << "copy " << c + 1;
    EXPECT_EQ(speed, "speed 10000") << "copy " << c + 1;
    EXPECT_EQ(feedZ, "feed z 16.667") << "copy " << c + 1;
    for (; at < driver.ops.size() && driver.ops[at] != "C 10 0 4"; ++at) {
      EXPECT_NE(driver.ops[at].rfind("tool ", 0), 0u) << "no tool change within the first element";
      if (driver.ops[at].rfind("feed xy ", 0) == 0) feedXY = driver.ops[at];
    }
    EXPECT_EQ(feedXY, "feed xy 33.333") << "copy " << c + 1;
    const Ops rest(driver.ops.begin() + long(at), driver.ops.end());
    const auto second = std::find(rest.begin(), rest.end(), "tool 5");
    EXPECT_NE(second, rest.end()) << "copy " << c + 1;
    EXPECT_LT(second - rest.begin(), std::find(rest.begin(), rest.end(), "C 20 20 3") - rest.begin());
    ++at;
  }
}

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

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// One element, tool 1, a single line from (0, 0) to (10, 0), 1 mm deep.
std::vector<TVectorRecord> LineJob() {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  AddContour(r, {{0, 0}, {10, 0}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

size_t Index(const Ops& ops, const std::string& op, size_t from = 0) {
  for (size_t i = from; i < ops.size(); ++i)
    if (ops[i] == op) return i;
  return ops.size();
}

// Repeats on a Roland 2D with park at opening: each later run is asked for
// and, agreed, starts again at the first path record.
TEST_F(RunTest, RepeatsRunTheJobAgainAfterTheQuestion) {
  screen.UseScript(kAnswerYesTwice);
  Prepare(LineJob());
  TMachineRecord m = PlainMachine(10);
  m.repeatCount = 2;
  m.parkWhenOpening = 'J';
  m.copiesOn = 'J';
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(m.copiesOn, 'N');
  EXPECT_EQ(driver.Count("open"), 1u);
  EXPECT_EQ(driver.Count("pause"), 2u);
  EXPECT_EQ(driver.Count("C 10 0 -27"), 3u);  // 1 mm deep + 2 clearance, tool 30 mm long
  const std::string t = Transcript();
  const std::string question = "Durchlauf starten?";
  ASSERT_NE(t.find(question), std::string::npos) << t;
  EXPECT_NE(t.find(question, t.find(question) + 1), std::string::npos) << t;
}

TEST_F(RunTest, RepeatsOnAnNcFileArePausedNotAsked) {
  Prepare(LineJob());
  TMachineRecord m = PlainMachine(3);
  m.repeatCount = 2;
  m.parkWhenOpening = 'J';
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(driver.Count("pause"), 2u);
  EXPECT_EQ(driver.Count("C 10 0 3"), 3u);
  EXPECT_EQ(Transcript().find("Durchlauf starten?"), std::string::npos);
  // Each pause comes after a whole run.
  const size_t pause = Index(driver.ops, "pause");
  EXPECT_LT(Index(driver.ops, "C 10 0 3"), pause);
  EXPECT_LT(pause, Index(driver.ops, "C 10 0 3", Index(driver.ops, "C 10 0 3") + 1));
}

TEST_F(RunTest, ARefusedRepeatStopsAndTheControllerIsTold) {
  screen.UseScript("wait 60000\nkey n\n");
  Prepare(LineJob());
  TMachineRecord m = PlainMachine(10);
  m.repeatCount = 2;
  m.parkWhenOpening = 'J';
  Run(m);
  EXPECT_EQ(driver.Count("C 10 0 -27"), 1u);
  EXPECT_EQ(driver.Count("abort"), 1u);
  EXPECT_EQ(driver.ops.back(), "close");
  EXPECT_EQ(MachineStatus, 0) << "reported and cleared";
}

TEST_F(RunTest, RepeatsWithoutRealOutputRunOnce) {
  Prepare(LineJob());
  TMachineRecord m = PlainMachine(3);
  m.repeatCount = 2;
  m.copiesOn = 'J';
  m.showTrace = 'J';
  Run(m, false);
  EXPECT_TRUE(driver.ops.empty());
  EXPECT_EQ(m.copiesOn, 'N');
}

TEST_F(RunTest, AJobThatIsNotReadyOpensNothing) {
  screen.UseScript(kAnswerYes);
  Prepare(LineJob());
  job.JobState = -2;
  TMachineRecord m = PlainMachine(3);
  Run(m);
  EXPECT_TRUE(driver.ops.empty());
  EXPECT_NE(Transcript().find(GetMessageText(42, -39)), std::string::npos);
}

struct TMarkCase {
  uint8_t mode;
  Ops firstCopyMarks;  // the cuts of the marking tool round the first copy run
};

// A 3 x 2 grid from column 2: copies 2 and 3 of row 1, then 1 to 3 of row 2;
// only the last parks; each copy is marked with tool 7 of the tool table.
TEST_F(RunTest, AGridFromColumnTwoRunsTheRestAndMarksEveryCopy) {
  const TMarkCase cases[] = {
      {1, {"C 100 0 -28.5", "C 110 0 -28.5", "C 110 0 -28.5", "C 100 0 -28.5", "C 100 0 -28.5"}},
      {2,
       {"C 105 0 -28.5", "C 100 0 -28.5", "C 100 5 -28.5", "C 105 0 -28.5", "C 110 0 -28.5", "C 110 5 -28.5",
        "C 105 0 -28.5", "C 110 0 -28.5", "C 110 -5 -28.5", "C 105 0 -28.5", "C 100 0 -28.5", "C 100 -5 -28.5"}},
      {3, {"C 100 0 -28.5", "C 110 0 -28.5", "C 110 0 -28.5", "C 100 0 -28.5"}},
  };
  for (const TMarkCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    driver.ops.clear();
    Prepare(LineJob());
    job.StartColumn = 2;
    TToolRecord mark = MarkingTool();
    mark.plungeDepth = 0.5f;
    mark.spindleSpeed = 12000.0f;
    WriteToolRecord(mark, 7);
    TMachineRecord m = MarkingCopiesMachine(10, 3, 2, c.mode);
    m.copiesStepX = 100.0f;
    m.copiesStepY = 50.0f;
    m.parkAfterRun = 'J';
    m.homeX = 500.0f;
    m.homeY = 400.0f;
    Run(m);
    EXPECT_EQ(MachineStatus, 0);
    for (const char* cut : {"C 110 0 -27", "C 210 0 -27", "C 10 50 -27", "C 110 50 -27", "C 210 50 -27"})
      EXPECT_EQ(driver.Count(cut), 1u) << cut;
    EXPECT_EQ(driver.Count("C 10 0 -27"), 0u) << "copy 1 is before the start";
    EXPECT_EQ(driver.Count("R 500 400 0"), 1u);
    EXPECT_EQ(Index(driver.ops, "R 500 400 0"), driver.ops.size() - 3) << "park, spindle off, close";
    EXPECT_EQ(job.StartColumn, 1);
    // The marks round the first copy run, between its cut and the next copy.
    Ops marks;
    for (size_t i = Index(driver.ops, "C 110 0 -27") + 1; i < Index(driver.ops, "C 210 0 -27"); ++i)
      if (driver.ops[i][0] == 'C' && driver.ops[i].ends_with("-28.5")) marks.push_back(driver.ops[i]);
    EXPECT_EQ(marks, c.firstCopyMarks);
  }
}

}  // namespace

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// Elements with the tools given, each a line 10 mm long at y = 10 k.
std::vector<TVectorRecord> ToolsJob(const std::vector<int>& tools) {
  std::vector<TVectorRecord> r;
  for (size_t k = 0; k < tools.size(); ++k) {
    AddHeader(r, TTool{"T" + std::to_string(tools[k]), 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, tools[k]});
    AddContour(r, {{0, float(10 * k)}, {10, float(10 * k)}});
  }
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

// A manual change on a LANG MCG machine with lengths from the table: the
// window for tool 5, the length of place 5, and no change for tool 3 that
// is already in the spindle.
TEST_F(RunTest, AManualChangeAsksForTheToolAndTakesItsPlaceLength) {
  screen.UseScript(kAnswerYes);
  Prepare(ToolsJob({3, 5}));
  TMachineRecord m = PlainMachine(2);
  m.spindleTool = 3;
  m.toolPlaces[2].length = 30.0f;
  m.toolPlaces[4].length = 42.5f;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(driver.Count("begin change"), 1u);
  EXPECT_EQ(driver.Count("end change"), 1u);
  EXPECT_EQ(driver.Count("C 10 0 -27"), 1u);     // tool 3: 30 mm
  EXPECT_EQ(driver.Count("C 10 10 -39.5"), 1u);  // tool 5: 42.5 mm
  const std::string t = Transcript();
  EXPECT_NE(t.find(GetMessageText(822, -39) + " 5"), std::string::npos) << t;
  EXPECT_EQ(t.find(GetMessageText(822, -39) + " 3"), std::string::npos) << t;
  EXPECT_EQ(int(m.spindleTool), 5);
  // The change happens at machine Z 0, after the lift from the first element.
  const size_t begin = Index(driver.ops, "begin change");
  EXPECT_LT(Index(driver.ops, "C 10 0 -27"), begin);
  EXPECT_EQ(driver.ops[begin - 1], "R 10 0 0");
}

// A vhf machine without tool places never stops for a change: no change
// block, no tool number, no question; its spindle still starts at the
// elements' speed.
TEST_F(RunTest, AVhfMachineWithoutPlacesRunsOnWithItsSpindleStarted) {
  Prepare(ToolsJob({3, 5}));
  TMachineRecord m = PlainMachine(4);
  m.spindleTool = 3;
  m.toolPlaceCount = 0;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(driver.Count("begin change"), 0u);
  EXPECT_EQ(driver.Count("tool 5"), 0u);
  EXPECT_EQ(Transcript().find(GetMessageText(822, -39)), std::string::npos);
  EXPECT_GE(driver.Count("spindle on"), 1u);
  EXPECT_GE(driver.Count("speed 12000"), 1u);
  size_t firstCut = driver.ops.size();
  for (size_t i = 0; i < driver.ops.size() && firstCut == driver.ops.size(); ++i)
    if (driver.ops[i].rfind("C ", 0) == 0) firstCut = i;
  EXPECT_LT(Index(driver.ops, "spindle on"), firstCut) << "the spindle turns before the first cut";
}

// With a second spindle 80 mm beside the first no one is asked: every new
// tool shifts the moves by another 80 mm.
TEST_F(RunTest, ASecondSpindleShiftsInsteadOfChanging) {
  Prepare(ToolsJob({3, 5, 7}));
  TMachineRecord m = PlainMachine(2);
  m.spindleTool = 3;
  m.toolChangeShiftX = 80.0f;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(driver.Count("C 10 0 -27"), 1u);
  EXPECT_EQ(driver.Count("C 90 10 -27"), 1u);
  EXPECT_EQ(driver.Count("C 170 20 -27"), 1u);
  EXPECT_EQ(Transcript().find(GetMessageText(822, -39)), std::string::npos);
}

// The changer puts tool 2 back at its place and fetches tool 4, each through
// its approach point at the travel height.
TEST_F(RunTest, TheChangerVisitsTheOldPlaceThenTheNewThroughTheirApproachPoints) {
  Prepare(ToolsJob({4}));
  TMachineRecord m = PlainMachine(2);
  m.spindleTool = 2;
  m.toolPlaceCount = 4;
  m.toolChangerCheck = 'J';
  m.toolChangeTravelZ = -5.0f;
  m.toolPlaces[1] = TToolPlace{200, 10, -20, 200, 40, 30};
  m.toolPlaces[3] = TToolPlace{300, 10, -20, 300, 40, 35};
  m.clampPositions[0].z = 40.0f;  // the cuts stay above machine Z 0
  m.lastPositionX = 50;
  m.lastPositionY = 60;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(driver.Count("C 10 0 8"), 1u);
  const Ops golden = {"begin change", "feed xy 50",   "feed z 50",   "R 50 60 0",   "R 200 40 0",
                      "R 200 40 -5",  "R 200 10 -5",  "R 200 10 -20", "release",     "R 200 10 -5",
                      "R 200 40 -5",  "R 300 40 -5",  "R 300 10 -5",  "R 300 10 -20", "grip",
                      "R 300 10 -5",  "R 300 40 -5",  "R 300 40 0",   "R 50 60 0",    "end change"};
  const Ops got = driver.From("begin change");
  ASSERT_GE(got.size(), golden.size());
  EXPECT_EQ(Ops(got.begin(), got.begin() + long(golden.size())), golden);
}

// A measured Z equal to the sensor's keeps the stored length; another Z
// gives the sensor height minus it, stored with the place. A Z at or above
// the sensor height gives no length: the run stops before cutting (status 8)
// and the stored length stays.
TEST_F(RunTest, AMeasuredLengthIsStoredUnlessTheSensorZComesBack) {
  struct TCase {
    float measured;
    float length;
    const char* cut;  // null: refused
  } cases[] = {{5.0f, 30.0f, "C 10 0 -27"}, {12.0f, 38.0f, "C 10 0 -35"}, {60.0f, 30.0f, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.measured);
    screen.UseScript(kAnswerYes);
    driver.ops.clear();
    Prepare(ToolsJob({5}));
    TMachineRecord m = PlainMachine(2);
    m.toolLengthMethod = 1;
    m.toolProbeZ = 5.0f;
    m.toolProbeHeight = 50.0f;
    m.toolPlaces[4].length = 30.0f;
    driver.measures = true;
    driver.measuredZ = c.measured;
    Run(m);
    EXPECT_EQ(MachineStatus, 0);
    EXPECT_EQ(driver.Count("measure"), 1u);
    if (c.cut != nullptr) {
      EXPECT_EQ(driver.Count(c.cut), 1u);
    } else {
      for (const std::string& op : driver.ops) EXPECT_NE(op[0], 'C') << op;
      EXPECT_NE(Transcript().find("nicht messbar"), std::string::npos) << Transcript();
    }
    EXPECT_FLOAT_EQ(float(m.toolPlaces[4].length), c.length);
  }
}

// A tool outside the places is changed by hand after a question and, with
// lengths from the table, has no length: the run stops with status 8 and
// no place is read or written for it. The tool the operator put in stays
// recorded, so a restart with the old tool asks for the change again.
TEST_F(RunTest, AToolOutsideThePlacesHasNoTableLength) {
  screen.UseScript(kAnswerYesTwice);
  Prepare(ToolsJob({5}));
  job.Elements[0].ToolNumber = 150;
  TMachineRecord m = PlainMachine(2);
  m.toolChangerCheck = 'J';
  m.toolPlaceCount = 99;
  const TMachineRecord before = m;
  Run(m);
  EXPECT_NE(Transcript().find(GetMessageText(1103, -39) + " 150"), std::string::npos) << Transcript();
  EXPECT_NE(Transcript().find("nicht messbar"), std::string::npos) << Transcript();
  EXPECT_EQ(driver.Count("release"), 0u);
  EXPECT_EQ(driver.Count("grip"), 0u);
  EXPECT_EQ(std::memcmp(before.toolPlaces, m.toolPlaces, sizeof m.toolPlaces), 0);
  for (const std::string& op : driver.ops) EXPECT_NE(op[0], 'C') << op;
  EXPECT_EQ(int(m.spindleTool), 150);
}

// A tool life of 500 mm with replacement step 10: tool 3 becomes tool 13 in
// the middle of the contour, lifted where the life ran out and back down at
// the same point.
TEST_F(RunTest, AUsedUpToolLifeChangesToTheReplacementMidContour) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 500.0f, 3});
  AddContour(r, {{0, 0}, {300, 0}, {300, 300}, {0, 300}});
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  TMachineRecord m = PlainMachine(6);
  m.spindleTool = 3;
  m.replacementToolStep = 10;
  Run(m);
  EXPECT_EQ(MachineStatus, 0);
  // 1 mm plunge + 300 + 300 passes 500 at (300, 300).
  const Ops golden = {"C 300 300 3", "feed xy 50", "feed z 50", "R 300 300 0", "tool 13",  "R 300 300 2",
                      "feed z 10",   "C 300 300 3", "feed xy 25", "C 0 300 3"};
  const Ops got = driver.From("C 300 300 3");
  ASSERT_GE(got.size(), golden.size());
  EXPECT_EQ(Ops(got.begin(), got.begin() + long(golden.size())), golden);
}

}  // namespace

namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

std::vector<TVectorRecord> SquareJob(int rounds) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
  for (int i = 0; i < rounds; ++i) AddContour(r, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

Ops Tail(const Ops& ops, size_t n) { return ops.size() < n ? ops : Ops(ops.end() - long(n), ops.end()); }

// After a refused move, the operator's stop or another failure that is not
// the line's, park, spindle off and the controller's abort still reach the
// machine before the failure is reported; after a serial failure nothing
// more is sent.
TEST_F(RunTest, AFailedRunStillParksStopsTheSpindleAndAborts) {
  struct TCase {
    const char* name;
    uint8_t places;
    int failMoveAt;
    uint16_t failStatus;
    const char* script;
    Ops tail;
    const char* report;
  } cases[] = {
      {"refused below Z 0", 1, 0, 0, kAnswerYes, {"R 0 0 0", "R 100 100 0", "spindle off", "abort", "close"},
       "Fahrt unter Z 0"},
      {"controller failure", 0, 12, 6, kAnswerYes, {"R 0 0 0", "R 100 100 0", "spindle off", "abort", "close"},
       nullptr},
      {"serial line", 0, 12, 3 + 8 * 256, kAnswerYes, {"contour", "close"}, "Nr. 8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen.UseScript(c.script);
    driver = TRecordingDriver{};
    driver.failMoveAt = c.failMoveAt;
    driver.failStatus = c.failStatus;
    Prepare(SquareJob(3));
    TMachineRecord m = PlainMachine(2);
    m.toolPlaceCount = c.places;
    m.homeX = m.homeY = 100.0f;
    Run(m);
    EXPECT_EQ(Tail(driver.ops, c.tail.size()), c.tail);
    EXPECT_EQ(driver.Count("abort"), c.tail.size() > 2 ? 1u : 0u);
    if (c.report != nullptr) {
      EXPECT_NE(Transcript().find(c.report), std::string::npos) << Transcript();
    }
    EXPECT_EQ(MachineStatus, 0);
  }
}

// The stop question of the progress window, answered yes: the run parks,
// stops the spindle, aborts the controller and cuts nothing more.
TEST_F(RunTest, TheOperatorsStopParksAndAborts) {
  Prepare(SquareJob(40));
  TMachineRecord m = PlainMachine(9);
  m.homeX = m.homeY = 100.0f;
  screen.UseScript("wait 10\nclick 500 400 right\nkey Enter\n");
  Run(m);
  EXPECT_EQ(Tail(driver.ops, 4), (Ops{"R 100 100 0", "spindle off", "abort", "close"}));
  EXPECT_LT(driver.Count("C 10 10 -27"), 40u);
  EXPECT_NE(Transcript().find(GetMessageText(29, -39)), std::string::npos) << Transcript();
}

}  // namespace


namespace {

using namespace runtest;
using Ops = std::vector<std::string>;

// A feed record inside the path (the slower exit stretch of a lead and the
// full feed after it) changes the cutting feed, but never past the
// machine's upper feed limit, and a feed of 0 or less is no feed: the
// cutting feed stays.
TEST_F(RunTest, AFeedRecordInThePathKeepsToTheMachinesFeedLimit) {
  struct TCase {
    float feed;        // m/min in the record
    const char* sent;  // the feed the next cut runs at, mm/s
  };
  const TCase cases[] = {{0.6f, "feed xy 10"}, {6.0f, "feed xy 33.333"}, {0.0f, "feed xy 25"},
                         {-3.0f, "feed xy 25"}, {std::nanf(""), "feed xy 25"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.feed);
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
    AddContour(r, {{0, 0}, {10, 0}});
    r.push_back(Rec(156, c.feed, 1.0f, 2.0f));
    r.push_back(Rec(10, 20, 0, 0));
    r.push_back(Rec(156, 1.5f, 1.0f, 2.0f));  // the tool's own feed again
    r.push_back(Rec(10, 30, 0, 0));
    RunAtFeedLimit(r);
    const Ops from = driver.From("C 10 0 3");
    const bool kept = std::string(c.sent) == "feed xy 25";
    // Without a new feed the element's goes on and nothing is sent.
    const Ops cut = kept ? Ops{"C 10 0 3", "C 20 0 3", "C 30 0 3"}
                         : Ops{"C 10 0 3", c.sent, "C 20 0 3", "feed xy 25", "C 30 0 3"};
    ASSERT_GE(from.size(), cut.size());
    EXPECT_EQ(Ops(from.begin(), from.begin() + long(cut.size())), cut);
    for (const std::string& op : driver.ops) {
      EXPECT_NE(op, "feed xy 0");
      EXPECT_NE(op, "feed xy 100");
    }
    FreeMachineJob(job);
  }
}

// A Z feed record inside the path (a hole's first plunge slowed to the
// operation's plunge percentage and the tool's Z feed after it) changes the
// plunge feed as the NC program does, within the machine's feed limit; a
// feed of 0, below 0 or no number is none: the plunge feed stays.
TEST_F(RunTest, AZFeedRecordInThePathSlowsThePlunge) {
  struct TCase {
    float feedZ;       // m/min in the record
    const char* sent;  // the feed the plunge runs at, mm/s
  };
  const TCase cases[] = {{0.3f, "feed z 5"},  {6.0f, "feed z 33.333"}, {0.0f, "feed z 20"},
                         {-1.0f, "feed z 20"}, {std::nanf(""), "feed z 20"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.feedZ);
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Bohrer", 1.2f, 1.5f, 4.0f, 2.0f, 12000.0f, 0.0f, 1});
    r.push_back(Rec(11, 5, 5, 0));
    r.push_back(Rec(155, 0, 0, c.feedZ));
    r.push_back(Rec(12, 5, 5, 2));
    r.push_back(Rec(155, 0, 0, 1.2f));  // the tool's own Z feed again
    r.push_back(Rec(11, 15, 5, 0));
    r.push_back(Rec(12, 15, 5, 2));
    RunAtFeedLimit(r);
    const Ops first = driver.From("R 5 5 2");
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(Ops(first.begin(), first.begin() + 3), (Ops{"R 5 5 2", c.sent, "C 5 5 4"}));
    const Ops second = driver.From("R 15 5 2");
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(Ops(second.begin(), second.begin() + 3), (Ops{"R 15 5 2", "feed z 20", "C 15 5 4"}));
    FreeMachineJob(job);
  }
}

// A tool whose XY or Z feed is 0, below 0 or no number: the run refuses
// the job in words (message 5011) before anything goes to the machine, so
// that no cut is sent without a feed.
TEST_F(RunTest, AToolWithoutAFeedIsRefusedBeforeTheMachineMoves) {
  struct TCase {
    float feedZ, feedXY;
  };
  const TCase cases[] = {{0.6f, 0.0f}, {0.0f, 1.5f}, {0.6f, -1.0f}, {std::nanf(""), 1.5f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.feedZ) + " " + std::to_string(c.feedXY));
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Fraeser", c.feedZ, c.feedXY, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
    AddContour(r, {{0, 0}, {10, 0}});
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    TMachineRecord m = PlainMachine(3);
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    screen.UseScript("key Enter\n");
    Run(m);
    EXPECT_TRUE(driver.ops.empty()) << driver.ops.front();
    EXPECT_NE(Transcript().find("Vorschub 0 oder ung"), std::string::npos) << Transcript();
    EXPECT_EQ(MachineStatus, 0) << "told once, in the box";
    FreeMachineJob(job);
  }
}

// The Z feed is refused only where the job goes down: a job that never
// leaves the surface (no plunge depth, no 3D point below it) or a machine
// without Z (type 10) runs without one, and no feed of 0 reaches the
// machine; a plunge depth or a 3D point below the surface needs it, and the
// XY feed is needed always.
TEST_F(RunTest, OnlyTheFeedsTheJobUsesAreRefused) {
  struct TCase {
    const char* name;
    uint8_t type;
    float feedZ, feedXY, depth, pointZ;  // pointZ: a 3D point's depth after the line, < 0 none, -2 an arc alone
    bool refused;
  };
  const TCase cases[] = {
      {"no plunge depth, Z feed 0", 3, 0.0f, 1.5f, 0.0f, -1.0f, false},
      {"no plunge depth, Z feed no number", 3, std::nanf(""), 1.5f, 0.0f, -1.0f, false},
      {"no Z axis, Z feed 0", 10, 0.0f, 1.5f, 1.0f, -1.0f, false},
      {"plunge depth, Z feed 0", 3, 0.0f, 1.5f, 1.0f, -1.0f, true},
      {"3D point below the surface, Z feed 0", 3, 0.0f, 1.5f, 0.0f, 2.0f, true},
      {"a contour of an arc alone, Z feed 0", 3, 0.0f, 1.5f, 1.0f, -2.0f, true},
      {"no plunge depth, XY feed 0", 3, 0.6f, 0.0f, 0.0f, -1.0f, true},
      {"no Z axis, XY feed 0", 10, 0.6f, 0.0f, 1.0f, -1.0f, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Fraeser", c.feedZ, c.feedXY, c.depth, 2.0f, 12000.0f, 0.0f, 1});
    if (c.pointZ > -2.0f) {
      AddContour(r, {{0, 0}, {10, 0}});
    } else {  // a half circle of radius 5 from (0, 0) about (5, 0), then a tool with its feeds on a line
      r.push_back(Rec(11, 0, 0, 0));
      r.push_back(Rec(kRecArc, 5, float(M_PI), float(-M_PI)));
      AddHeader(r, TTool{"Zweiter", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
      AddContour(r, {{20, 0}, {30, 0}});
    }
    if (c.pointZ >= 0.0f) r.push_back(Rec(12, 10, 5, c.pointZ));
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    TMachineRecord m = PlainMachine(c.type);
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    screen.UseScript(c.refused ? "key Enter\n" : "");
    Run(m);
    EXPECT_EQ(Transcript().find("Vorschub 0 oder ung") != std::string::npos, c.refused) << Transcript();
    if (c.refused) {
      EXPECT_TRUE(driver.ops.empty()) << driver.ops.front();
    } else {
      EXPECT_EQ(std::count_if(driver.ops.begin(), driver.ops.end(),
                              [](const std::string& op) { return op.rfind("C 10 0 ", 0) == 0; }),
                1)
          << "the line is cut";
      for (const std::string& op : driver.ops) {
        if (op.rfind("feed ", 0) == 0) {
          EXPECT_GT(std::strtod(op.c_str() + 7, nullptr), 0.0) << op;
        }
      }
    }
    FreeMachineJob(job);
  }
}

// The tool that marks the copies cuts like an element: a feed it uses of 0
// refuses the run before the machine moves (its Z feed only where its mark
// goes below the surface).
TEST_F(RunTest, AMarkingToolWithoutAFeedIsRefusedBeforeTheMachineMoves) {
  struct TCase {
    const char* name;
    float feedZ, feedXY, depth;
    bool refused;
  };
  const TCase cases[] = {
      {"Z feed 0", 0.0f, 2.0f, 0.5f, true},
      {"XY feed 0", 0.6f, 0.0f, 0.5f, true},
      {"Z feed 0, a mark on the surface", 0.0f, 2.0f, 0.0f, false},
      {"both feeds", 0.6f, 2.0f, 0.5f, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Fraeser", 0.6f, 1.5f, 1.0f, 2.0f, 12000.0f, 0.0f, 1});
    AddContour(r, {{0, 0}, {10, 0}});
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    TToolRecord mark = MarkingTool();
    mark.feedZ = c.feedZ;
    mark.feedXY = c.feedXY;
    mark.plungeDepth = c.depth;
    WriteToolRecord(mark, 7);
    TMachineRecord m = MarkingCopiesMachine(3, 1, 1, 1);
    driver.ops.clear();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
    screen.UseScript(c.refused ? "key Enter\n" : "");
    Run(m);
    EXPECT_EQ(Transcript().find("Vorschub 0 oder ung") != std::string::npos, c.refused) << Transcript();
    if (c.refused) {
      EXPECT_TRUE(driver.ops.empty()) << driver.ops.front();
    } else {
      EXPECT_GE(driver.Count("spindle off"), 1u) << "the job and its mark ran";
    }
    for (const std::string& op : driver.ops) {
      if (op.rfind("feed ", 0) == 0) {
        EXPECT_GT(std::strtod(op.c_str() + 7, nullptr), 0.0) << op;
      }
    }
    FreeMachineJob(job);
  }
}

// An element whose path begins with a point, not a contour start: each
// further pass lifts at the end of the last one and goes down again at the
// path's first point, instead of cutting straight back to it through the
// work. Every cut runs along the path (an L, as lines and as 3D points).
TEST_F(RunTest, APassAfterAPathWithoutAContourStartGoesDownAtItsFirstPoint) {
  const std::pair<float, float> path[3] = {{0, 0}, {10, 0}, {10, 10}};
  for (const uint8_t type : {uint8_t(10), uint8_t(12)}) {
    SCOPED_TRACE(int(type));
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{"Erster", 1.0f, 2.0f, 2.0f, 1.0f, 10000.0f, 0.0f, 3});
    for (const auto& [x, y] : path) r.push_back(Rec(type, x, y, type == 12 ? 2.0f : 0.0f));
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    ASSERT_EQ(job.JobState, 0);
    for (int k = 0; k < 5; ++k) job.Elements[0].PassDepths[k] = k == 0 ? 1.0f : 2.0f;
    driver.ops.clear();
    TMachineRecord m = PlainMachine(3);
    Run(m);
    EXPECT_EQ(MachineStatus, 0);
    const auto onPath = [&](float x0, float y0, float x1, float y1) {
      for (int k = 0; k + 1 < 3; ++k) {
        const auto [ax, ay] = path[k];
        const auto [bx, by] = path[k + 1];
        if ((ax == x0 && ay == y0 && bx == x1 && by == y1) || (ax == x1 && ay == y1 && bx == x0 && by == y0)) return true;
      }
      return false;
    };
    float x = 0, y = 0;
    int cuts = 0;
    for (const std::string& op : driver.ops) {
      char kind = 0;
      float nx = 0, ny = 0, nz = 0;
      if (std::sscanf(op.c_str(), "%c %f %f %f", &kind, &nx, &ny, &nz) != 4 || (kind != 'R' && kind != 'C')) continue;
      if (kind == 'C' && (nx != x || ny != y)) {
        ++cuts;
        EXPECT_TRUE(onPath(x, y, nx, ny)) << "a cut off the path to " << op;
      }
      x = nx, y = ny;
    }
    EXPECT_EQ(cuts, 4) << "two passes of two segments";
    FreeMachineJob(job);
  }
}

}  // namespace

}  // namespace machine_run_test


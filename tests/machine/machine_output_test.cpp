// The machine output entry with its checks, the choice of the run start and
// the machine menu's job tool list, on a recording driver behind the type.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "commands/main_screen.h"
#include "commands/command_names.h"
#include "commands/icon_panel.h"
#include "commands/side_menu.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "machine/machine_menu.h"
#include "machine/machine_output.h"
#include "machine/machine_type_menu.h"
#include "machine/run_start_choice.h"
#include "machine_run_support.h"
#include "../view/view_screen.h"
#include "platform/system.h"

namespace machine_output_test {

namespace {

using namespace runtest;

// The colour of the stretch drawn as done.
constexpr int16_t kDoneColourForTest = 13;

// Three elements with tools 1, 2 and 1, each one contour; the third is 4 mm deep.
std::vector<TVectorRecord> ThreeElementJob() {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{"Eins", 1.2f, 3.0f, 1.0f, 1.0f, 10000.0f, 0.0f, 1});
  AddContour(r, {{0, 0}, {10, 0}, {10, 10}});
  AddHeader(r, TTool{"Zwei", 1.2f, 3.0f, 1.0f, 1.0f, 10000.0f, 0.0f, 2});
  AddContour(r, {{20, 0}, {30, 0}});
  AddContour(r, {{20, 10}, {30, 10}, {30, 20}});
  AddHeader(r, TTool{"Drei", 1.2f, 3.0f, 4.0f, 1.0f, 10000.0f, 0.0f, 1});
  AddContour(r, {{40, 0}, {50, 0}});
  r.push_back(Rec(9, 0, 0, 0));
  return r;
}

// Every byte of the job record that a run could change.
std::string JobBytes(const TMachineJob& j) {
  std::string s(reinterpret_cast<const char*>(j.Elements.data()), j.Elements.size() * sizeof(TJobElement));
  s.append(reinterpret_cast<const char*>(j.ElementInfos.data()), j.ElementInfos.size() * sizeof(TJobElementInfo));
  const int32_t fields[] = {j.ElementCount, j.ChangerCodeCount, j.JobState, j.CopyIndex, j.StartRecord,
                            j.EndRecord, j.StartElement, j.StartPass, j.StartContour, j.StartColumn,
                            j.StartRow, j.SavedStartRecord, j.SavedStartElement, j.SavedStartPass,
                            j.SavedStartContour, j.SavedStartColumn, j.SavedStartRow, j.RecordedEnd};
  s.append(reinterpret_cast<const char*>(fields), sizeof fields);
  s.append(reinterpret_cast<const char*>(&j.ExtentMin), sizeof j.ExtentMin);
  s.append(reinterpret_cast<const char*>(&j.ExtentMax), sizeof j.ExtentMax);
  return s + j.JobFileName;
}

class OutputTest : public RunTest {
 protected:
  // The record as block 22 holds it.
  TMachineRecord Stored() {
    TMachineRecord m{};
    ReadMachineRecord(m);
    return m;
  }
  void Output(TMachineRecord& m, uint8_t mode) {
    SetMachineDriver(m.machineType, &driver);
    RunMachineOutput(m, job, mode);
  }
};

TEST_F(OutputTest, PreviewOfTheWholeJobKeepsTheJobRecordAndSendsNothing) {
  Prepare(ThreeElementJob());
  ASSERT_EQ(job.ElementCount, 3);
  StartAtElement(job, 1);  // a start chosen before must survive the preview
  job.SavedStartRecord = 40;
  TMachineRecord m = PlainMachine(6);
  m.showTrace = 'N';
  const std::string before = JobBytes(job);
  Output(m, kOutputPreview);
  EXPECT_TRUE(JobBytes(job) == before);
  EXPECT_EQ(m.showTrace, 'N');
  EXPECT_EQ(driver.Count("open"), 0u);
  EXPECT_TRUE(driver.ops.empty());
}

// With copies on, every mode prepares the job anew, the surface offset as
// the clearance when it is switched on.
TEST_F(OutputTest, CopiesPrepareTheJobAnewWithTheSurfaceOffsetAsClearance) {
  Prepare(ThreeElementJob());
  const struct {
    char offsetOn;
    float clearance;
  } cases[] = {{'J', 2.5f}, {'N', 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsetOn);
    job.Elements[0].Clearance = 9.0f;  // an edit the preparation replaces
    TMachineRecord m = PlainMachine(3);
    m.copiesOn = 'J';
    m.copiesCountX = m.copiesCountY = 1;
    m.surfaceOffsetOn = c.offsetOn;
    m.surfaceOffset = 2.5f;
    Output(m, kOutputPreview);
    EXPECT_FLOAT_EQ(float(job.Elements[0].Clearance), c.clearance);
  }
}

// The NC file machine and the machine of type 1 have no tool to change:
// nothing is stored and a box says why.
TEST_F(OutputTest, ToolChangeOnAnNcFileMachineStoresNothing) {
  Prepare(ThreeElementJob());
  for (uint8_t type : {uint8_t(3), uint8_t(1)}) {
    SCOPED_TRACE(int(type));
    TMachineRecord stored = PlainMachine(type);
    stored.lastPositionX = 77.0f;
    StoreMachineRecord(stored);
    TMachineRecord m = stored;
    m.lastPositionX = 12.0f;  // changed in memory only
    screen.UseScript("key Enter\n");
    const size_t boxes = uitest::TranscriptBoxes(Transcript()).size();
    Output(m, kOutputToolChange);
    EXPECT_EQ(Stored().lastPositionX, 77.0f);
    EXPECT_TRUE(driver.ops.empty());
    const std::vector<std::string> shown = uitest::TranscriptBoxes(Transcript());
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_NE(shown.back().find(uitest::TranscriptMessage(4761)), std::string::npos) << shown.back();
  }
}

struct TChangeCase {
  const char* name;
  int16_t startElement;
  int32_t endRecord;  // 0: to the end
  int16_t changes;
};

TEST_F(OutputTest, ToolChangesAreCountedFromTheStartToTheEndRecord) {
  Prepare(ThreeElementJob());
  const TChangeCase cases[] = {
      {"whole job, tools 1 2 1", 1, 0, 3},
      {"from the second element", 2, 0, 2},
      {"first two elements", 1, job.ElementInfos[2].FirstRecord - 4, 2},
      {"third alone", 3, 0, 1},
  };
  for (const TChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    job.StartElement = c.startElement;
    job.EndRecord = c.endRecord == 0 ? job.RecordedEnd : c.endRecord;
    EXPECT_EQ(CountToolChanges(job), c.changes);
  }
  job.Elements[0].ToolNumber = 0;  // a first element without a tool number is no change
  job.StartElement = 1;
  job.EndRecord = job.RecordedEnd;
  EXPECT_EQ(CountToolChanges(job), 2);
}

TEST_F(OutputTest, ASecondSpindleRefusesThreeToolChangesAndStoresNothing) {
  Prepare(ThreeElementJob());
  TMachineRecord m = PlainMachine(6);
  m.toolChangeShiftX = 50.0f;
  m.lastPositionX = 5.0f;
  StoreMachineRecord(m);
  m.lastPositionX = 9.0f;
  screen.UseScript("wait 60000\nkey Enter\n");
  Output(m, kOutputWholeJob);
  EXPECT_EQ(driver.Count("open"), 0u);
  EXPECT_EQ(Stored().lastPositionX, 5.0f);
  EXPECT_NE(Transcript().find("zweiter Spindel"), std::string::npos) << Transcript();
  // Without the second spindle the same job runs.
  m.toolChangeShiftX = 0.0f;
  Output(m, kOutputWholeJob);
  EXPECT_EQ(driver.Count("open"), 1u);
}

struct TWorkAreaCase {
  const char* name;
  uint8_t type;
  bool refused;
};

// Clamping height 8 plus the deepest cut 4 + clearance 1 beyond a 10 mm Z travel.
TEST_F(OutputTest, TheZWorkAreaRefusesTheJobOnlyWhereTheToolsAreChecked) {
  Prepare(ThreeElementJob());
  const TWorkAreaCase cases[] = {{"LANG MCG", 2, true}, {"Roland 3D", 9, false}};
  for (const TWorkAreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver.ops.clear();
    Script(screen, c.refused ? "wait 60000\nkey Enter\n" : "");
    TMachineRecord m = PlainMachine(c.type);
    m.workAreaZ = 10.0f;
    m.clampPositions[0].z = 8.0f;
    Output(m, kOutputWholeJob);
    EXPECT_EQ(driver.Count("open"), c.refused ? 0u : 1u);
    EXPECT_EQ(MachineStatus, 0);
    EXPECT_EQ(Transcript().find("ZMax") != std::string::npos, c.refused) << Transcript();
    std::filesystem::remove(screen.Dir() / "transcript.txt");
  }
}

// --- the run start ---------------------------------------------------------------------------

TEST_F(OutputTest, OneElementChosenRunsThatElementWholeAndNothingElse) {
  Prepare(ThreeElementJob());
  StartAtElement(job, 1);
  EXPECT_EQ(job.StartElement, 2);
  EXPECT_EQ(job.StartRecord, job.ElementInfos[1].FirstRecord + 8);
  TMachineRecord m = PlainMachine(6);
  Run(m);
  EXPECT_EQ(driver.Count("tool 1"), 0u);
  EXPECT_EQ(driver.Count("tool 2"), 1u);
  EXPECT_EQ(driver.Count("C 30 20 2"), 1u);  // the element's last point is cut too
  EXPECT_EQ(driver.Count("C 20 0 2") + driver.Count("C 20 10 2"), 2u);
  EXPECT_EQ(driver.Count("C 50 0 5"), 0u);
}

class StartTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    w.job = &job;
    w.machine = &machine;
    w.draw = false;
    machine = PlainMachine(6);
  }
  // Each step from its record: the record the start goes to and its contour.
  struct TStepMove {
    int32_t from;
    int step;
    int32_t to, contour;
  };
  void ExpectSteps(std::initializer_list<TStepMove> steps) {
    for (const TStepMove& c : steps) {
      SCOPED_TRACE(std::to_string(c.from) + " step " + std::to_string(c.step));
      job.StartRecord = c.from;
      job.StartContour = 0;
      StepStartPosition(w, c.step);
      EXPECT_EQ(job.StartRecord, c.to);
      EXPECT_EQ(job.StartContour, c.contour);
    }
  }
  TStartWindow w;
  TMachineRecord machine{};
};

TEST_F(StartTest, StepsByRecordAndContourStayWithinThePath) {
  Prepare(ThreeElementJob());
  StartAtElement(job, 1);  // the second element: contours at 24..25 and 26..28
  const int32_t first = job.StartRecord;
  StepStartPosition(w, 2);
  EXPECT_EQ(job.StartRecord, first + 2);
  EXPECT_EQ(job.StartContour, 2);
  // The last contour of the element: "+ Kont" does not move the start.
  StepStartPosition(w, 2);
  EXPECT_EQ(job.StartRecord, first + 2);
  StepStartPosition(w, 1);
  StepStartPosition(w, 1);
  EXPECT_EQ(job.StartRecord, first + 4);
  StepStartPosition(w, 1);  // the next header: no path record
  EXPECT_EQ(job.StartRecord, first + 4);
  StepStartPosition(w, -2);
  EXPECT_EQ(job.StartRecord, first + 2);
  StepStartPosition(w, -2);
  EXPECT_EQ(job.StartRecord, first);
  EXPECT_EQ(job.StartContour, 1);
}

TEST_F(StartTest, DistanceZeroStartsAtTheFirstPathRecordAndALongerOneInItsElement) {
  Prepare(ThreeElementJob());
  job.StartRecord = 20;
  StartAtDistance(w, 0.0f);
  EXPECT_EQ(job.StartRecord, 12);
  EXPECT_EQ(job.StartElement, 1);
  // Element 1: plunge 1 + 20 mm; element 2 starts with plunge 1 + 10 mm.
  StartAtDistance(w, 25.0f);
  EXPECT_EQ(job.StartElement, 2);
  EXPECT_EQ(job.StartRecord, job.ElementInfos[1].FirstRecord + 9);
  EXPECT_EQ(job.StartContour, 1);
  StartAtDistance(w, 1.0e6f);  // never reached: the last path record
  EXPECT_EQ(job.StartElement, 3);
  EXPECT_EQ(job.StartRecord, job.ElementInfos[2].FirstRecord + 9);
}

struct TStepCase {
  uint8_t index;
  int32_t forward;   // records "+ mm" moves over 1 mm records: until the step is reached
  int32_t backward;  // where "- mm" then puts the start: until the step is exceeded
};

TEST_F(StartTest, TheStepIndexGivesTheDistanceOfAMillimetreStep) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{});
  r.push_back(Rec(11, 0, 0, 0));
  for (int i = 1; i <= 1200; ++i) r.push_back(Rec(10, float(i), 0, 0));  // 1 mm a record
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  const TStepCase cases[] = {{15, 1000, 19}, {9, 10, 19}, {0, 1, 20}};
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(int(c.index));
    job.StartRecord = 20;
    w.stepIndex = c.index;
    StepStartPosition(w, 3);
    EXPECT_EQ(job.StartRecord, 20 + c.forward);
    StepStartPosition(w, -3);
    EXPECT_EQ(job.StartRecord, c.backward);
  }
  // Less path before the start than a step: the element's first path record.
  job.StartRecord = 15;
  w.stepIndex = 9;
  StepStartPosition(w, -3);
  EXPECT_EQ(job.StartRecord, 12);
}

// A picked point starts the run at the nearest path point of the start
// element (position) or at the start of its contour; a point nearer to
// another element's path stays within the start element.
TEST_F(StartTest, APickedPointStartsAtTheNearestPointOrItsContour) {
  Prepare(ThreeElementJob());
  StartAtElement(job, 1);  // the second element: contours at 24..25 and 26..28
  const int32_t first = job.StartRecord;
  const struct {
    float x, y;
    bool position;
    int32_t record, contour;  // the start record after first, the contour
  } kCases[] = {{29, 15, true, 4, 2}, {29, 15, false, 2, 2}, {21, 1, true, 1, 1},
                {21, 1, false, 0, 1}, {45, 1, true, 1, 1},  {26, 9, true, 3, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + (c.position ? " position" : " contour"));
    job.StartRecord = first + 4;
    job.StartContour = 2;
    PickStartNear(w, TPointRecord{10, c.x, c.y}, c.position);
    EXPECT_EQ(job.StartRecord, first + c.record);
    EXPECT_EQ(job.StartContour, c.contour);
    EXPECT_EQ(job.StartElement, 2);
  }
}

// A job whose first contour runs over a half circle about a centre (19):
// (0, 0) to (10, 0), the arc over (15, 5) to (10, 10), on to (0, 10); a
// second contour along x = 17 beside the arc's bulge. The steps, the start
// by distance and the picked point go over the arc as the machine cuts it,
// and a start never stands on the centre record.
TEST_F(StartTest, TheStartGoesOverArcsAsTheyAreCut) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{});  // plunge 1 mm
  r.push_back(Rec(11, 0, 0, 0));    // 12
  r.push_back(Rec(10, 10, 0, 0));   // 13
  r.push_back(Rec(19, 10, 5, 1));   // 14: counter-clockwise about (10, 5)
  r.push_back(Rec(10, 10, 10, 0));  // 15
  r.push_back(Rec(10, 0, 10, 0));   // 16
  r.push_back(Rec(11, 17, -5, 0));  // 17
  r.push_back(Rec(10, 17, 15, 0));  // 18
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  StartAtElement(job, 0);
  ExpectSteps({{13, 1, 15, 1}, {15, -1, 13, 1}, {12, 2, 17, 2}, {18, -2, 17, 2}, {17, -2, 12, 1}, {16, -2, 12, 1}});
  // Plunge 1, the line 10, the arc 5 pi (15.7; its chord is 10): 25 mm are
  // reached at the arc's end.
  StartAtDistance(w, 25.0f);
  EXPECT_EQ(job.StartRecord, 15);
  EXPECT_EQ(job.StartContour, 1);
  // 0.2 mm outside the arc's bulge, 1.8 mm from the second contour.
  job.StartRecord = 12;
  PickStartNear(w, TPointRecord{10, 15.2f, 5.0f}, true);
  EXPECT_EQ(job.StartRecord, 15);
  EXPECT_EQ(job.StartContour, 1);
}

// The same half circle as an arc from the current point (13): the start by
// distance counts its length, and the line after it leaves its end.
TEST_F(StartTest, TheStartByDistanceGoesOverAnArcFromTheCurrentPoint) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{});  // plunge 1 mm
  r.push_back(Rec(11, 0, 0, 0));                                                      // 12
  r.push_back(Rec(10, 10, 0, 0));                                                     // 13
  r.push_back(Rec(13, 5, float(-std::numbers::pi / 2), float(std::numbers::pi)));  // 14: to (10, 10)
  r.push_back(Rec(10, 0, 10, 0));                                                     // 15
  r.push_back(Rec(10, 0, 0, 0));                                                      // 16
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  // Plunge 1, the line 10, the arc 5 pi (15.7): 26.7 at the arc's end,
  // 36.7 at 15, 46.7 at 16. By the chord 35 would pass 15; from the arc's
  // start the line to 15 would reach 40 there.
  const struct { float distance; int32_t record; } cases[] = {{20.0f, 15}, {35.0f, 15}, {40.0f, 16}, {46.0f, 16}};
  for (const auto& c : cases) {
    StartAtElement(job, 0);
    StartAtDistance(w, c.distance);
    EXPECT_EQ(job.StartRecord, c.record) << c.distance;
    EXPECT_EQ(job.StartContour, 1) << c.distance;
  }
}

// A contour begun by an alternative start (27) after a line, and after an
// arc centre (19) whose arc it leaves uncut: the machine goes to the 27 and
// cuts from there, so the start by distance and the picked point measure the
// next line from the 27 (not from the point before it, nor as the arc about
// the abandoned centre). A second contour along x = 35 lies beside the line.
TEST_F(StartTest, AnAlternativeStartBeginsTheTravelAfterALineOrAnArcCentre) {
  const struct {
    const char* what;
    bool centre;  // a centre waits before the 27
  } cases[] = {{"a line before the 27", false}, {"an arc centre before the 27", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> r;
    AddHeader(r, TTool{});  // plunge 1 mm
    r.push_back(Rec(11, 0, 0, 0));                    // 12
    r.push_back(Rec(10, 10, 0, 0));                   // 13
    if (c.centre) r.push_back(Rec(19, 10, 5, 1));     // counter-clockwise about (10, 5)
    const int32_t alt = int32_t(r.size());
    r.push_back(Rec(27, 30, 0, 0));                   // the machine goes here
    r.push_back(Rec(10, 30, 40, 0));                  // alt + 1: cut from (30, 0)
    r.push_back(Rec(10, 30, 50, 0));                  // alt + 2
    r.push_back(Rec(11, 35, 0, 0));                   // alt + 3
    r.push_back(Rec(10, 35, 40, 0));                  // alt + 4
    r.push_back(Rec(9, 0, 0, 0));
    Prepare(r);
    // Plunge 1 and 10 mm to record 13 (11), plunge 1 and 40 mm to alt + 1
    // (52), 10 mm to alt + 2 (62).
    const struct { float distance; int32_t record, contour; } distances[] = {
        {11.0f, 13, 1}, {45.0f, alt + 1, 2}, {52.0f, alt + 1, 2}, {53.0f, alt + 2, 2}};
    for (const auto& d : distances) {
      SCOPED_TRACE(d.distance);
      StartAtElement(job, 0);
      StartAtDistance(w, d.distance);
      EXPECT_EQ(job.StartRecord, d.record);
      EXPECT_EQ(job.StartContour, d.contour);
    }
    // 0.1 mm beside the line from the 27, 4.9 mm from the second contour.
    const struct { bool position; int32_t record, contour; } picks[] = {{true, alt + 1, 2}, {false, alt, 2}};
    for (const auto& p : picks) {
      SCOPED_TRACE(p.position ? "position" : "contour");
      StartAtElement(job, 0);
      PickStartNear(w, TPointRecord{10, 30.1f, 20.0f}, p.position);
      EXPECT_EQ(job.StartRecord, p.record);
      EXPECT_EQ(job.StartContour, p.contour);
      // Confirming the window counts the contours again, the same way.
      job.StartContour = 0;
      RecountStartContour(w);
      EXPECT_EQ(job.StartContour, p.contour);
    }
  }
}

// An alternative start (27) between two cuts: the machine goes to it and
// cuts on from there. The steps go on past it and may stand on it like on
// a contour start, and the stretch drawn as done leaves the gap to it
// undrawn.
TEST_F(StartTest, TheStepsAndTheDrawnStretchGoOverAnAlternativeStart) {
  std::vector<TVectorRecord> r;
  AddHeader(r, TTool{});
  r.push_back(Rec(11, 0, 0, 0));    // 12
  r.push_back(Rec(10, 10, 0, 0));   // 13
  r.push_back(Rec(27, 10, 20, 0));  // 14: the machine goes here uncut
  r.push_back(Rec(10, 20, 20, 0));  // 15
  r.push_back(Rec(10, 20, 30, 0));  // 16
  r.push_back(Rec(9, 0, 0, 0));
  Prepare(r);
  StartAtElement(job, 0);
  w.stepIndex = 9;  // 10 mm: from 13 the 27 adds nothing, its line 10
  ExpectSteps({{13, 1, 14, 2}, {14, 1, 15, 2}, {15, -1, 14, 2}, {14, -1, 13, 1}, {12, 2, 14, 2},
               {16, -2, 14, 2}, {14, -2, 12, 1}, {13, 3, 15, 2}, {16, -3, 14, 2}});
  viewtest::LoadTestPalette();
  FitViewToExtent(TExtentsPair{{1, 0, 0}, {5, 20, 30}});
  ClearGraphicWindow();
  w.draw = true;
  HighlightJobStretch(w, 12, 16, kDoneColourForTest);
  const auto drawn = [](float x, float y) {
    int32_t sx, sy;
    WorldToScreenLong(x, y, sx, sy);
    return viewtest::CountPixels(sx - 1, sy - 1, sx + 1, sy + 1, viewtest::ColourOf(kDoneColourForTest)) > 0;
  };
  EXPECT_TRUE(drawn(5, 0)) << "the cut to 13";
  EXPECT_TRUE(drawn(15, 20)) << "the cut from the 27";
  EXPECT_TRUE(drawn(20, 25)) << "the cut to 16";
  EXPECT_FALSE(drawn(10, 10)) << "the move to the 27";
  EXPECT_FALSE(drawn(15, 10)) << "a chord from 13 to 15";
}

TEST_F(StartTest, CancellingTheWindowAfterStepsRestoresEveryStartField) {
  Prepare(ThreeElementJob());
  job.StartRecord = job.SavedStartRecord = 13;
  job.SavedStartElement = 1;
  job.SavedStartPass = 1;
  job.SavedStartContour = 1;
  job.SavedStartColumn = 1;
  job.SavedStartRow = 1;
  const std::string before = JobBytes(job);
  // Records row: two steps forward, a contour step, then the right button and Yes.
  screen.UseScript("wait 50\nkey P\nkey +\nkey +\nkey B\nkey +\nwait 50\nclick 300 300 right\nwait 60000\nkey Enter\n");
  EXPECT_FALSE(RunStartChoiceWindow(machine, job));
  job.EndRecord = job.RecordedEnd;
  EXPECT_TRUE(JobBytes(job) == before);
}

// --- the job tool list -------------------------------------------------------------------------

TEST_F(OutputTest, AnUnchangedToolListPlaysNoSoundAndAChangedOneTheDing) {
  Prepare(ThreeElementJob());
  screen.UseScript("wait 60000\nkey Enter\n");
  const int beeps = plat::BeepCount();
  ShowJobToolList(job);
  EXPECT_EQ(plat::BeepCount(), beeps);
  EXPECT_EQ(Transcript().find("noch nicht"), std::string::npos) << Transcript();
  // A plunge depth deeper than the element's deepest cut raises it.
  job.ElementInfos[0].MaxDepth = 0.5f;
  ShowJobToolList(job);
  EXPECT_EQ(job.ElementInfos[0].MaxDepth, 1.0f);
  // A new tool name typed into the list: the Ding, and the list's help topic
  // in the text window (closed by Enter), not a box.
  Script(screen, "text Neu\nkey Enter\nkey F1\nwait 60000\nkey Enter\n");
  const int dings = plat::BeepCount();
  ShowJobToolList(job);
  EXPECT_GT(plat::BeepCount(), dings);
  EXPECT_EQ(Transcript().find("noch nicht"), std::string::npos) << Transcript();
  EXPECT_NE(std::string(reinterpret_cast<const char*>(job.Elements[0].Name + 1), job.Elements[0].Name[0]).find("Neu"),
            std::string::npos);
  job.JobState = kJobNotPrepared;
  Script(screen, "wait 60000\nkey Enter\n");
  ShowJobToolList(job);
  EXPECT_NE(Transcript().find("nicht vorbereitet"), std::string::npos) << Transcript();
}

}  // namespace

namespace {

// --- the machine menu loop ----------------------------------------------------------------------

class MenuLoopTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / kMenuTextFileName,
                               screen.Dir() / kMenuTextFileName, ec);
    OpenMenuTextFile();
    EnsureMenuTables();
    LayOutScreen();  // the side panel the hot keys click into
  }
  void TearDown() override {
    CloseMenuTextFile();
    OutputTest::TearDown();
  }
};

// The side menu's hot keys: V the preview, U the leave code 9900. A loop that
// did not leave would wait for more input than the script holds.
TEST_F(MenuLoopTest, ThePreviewSendsNothingAndTheLeaveCodeEndsTheLoopAfterItsPass) {
  Prepare(ThreeElementJob());
  TMachineRecord m = PlainMachine(6);
  m.lastPositionX = 3.0f;
  StoreMachineRecord(m);
  SetMachineDriver(6, &driver);
  screen.UseScript("key V\nwait 200\nkey U\n");
  RunMachineMenuLoop("JOB.TMP", -1);
  EXPECT_GE(CommandWord, kLeaveMachineMenu);
  EXPECT_TRUE(driver.ops.empty());
  EXPECT_EQ(Stored().lastPositionX, 3.0f);
  EXPECT_EQ(SideMenuNumber, kMachineSideMenu);
  EXPECT_EQ(SideItems[0].caption.substr(0, 9), "Maschine:");
}

// A job whose preparation failed ends the menu at once: no command is taken.
TEST_F(MenuLoopTest, AJobThatCannotBePreparedEndsTheMenuAtOnce) {
  WriteRecords(screen.Dir() / "JOB.TMP", {Rec(11, 0, 0, 0), Rec(10, 5, 5, 0)});
  StoreMachineRecord(PlainMachine(6));
  SetMachineDriver(6, &driver);
  screen.UseScript("wait 60000\nkey n\n");  // no default tool
  CommandWord = 0;
  RunMachineMenuLoop("JOB.TMP", -1);
  EXPECT_EQ(CommandWord, 0);
  EXPECT_TRUE(driver.ops.empty());
}

}  // namespace

}  // namespace machine_output_test

// The probing and tool option logic of the machine menu: probing angles by
// axis letters, touches and the centres and circles they give (a side or
// point counts only after a contact), the Z-level result, the arrow limits of
// clamping positions, tool places and the length table, and the option
// pages' field masks and take-back rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/clamp_positions.h"
#include "machine/edge_probing.h"
#include "machine/tool_option_dialogs.h"
#include "machine/tool_places.h"
#include "ui/field_choice_list.h"

namespace machine_probing_test {
namespace {

// A form filled but not run still owns its choice lists.
void FreeChoices(TInputField (&fields)[kInputFieldEntries]) {
  for (TInputField& f : fields) {
    delete f.choiceList;
    f.choiceList = nullptr;
  }
}

TMachineRecord Record(uint8_t type) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = type;
  return r;
}

// --- angles ----------------------------------------------------------------------------------

struct TAngleCase {
  char x, y;
  float angle, expected;
};

TEST(ProbeAngle, AllSixteenLetterPairsTurnAndWrap) {
  // Workpiece angle 30: the X letter turns first, the Y letter second, then
  // the angle is brought into -180..180.
  const TAngleCase cases[] = {
      {'X', 'X', 30, 120},  {'X', 'Y', 30, 30},    {'X', 'x', 30, -60},   {'X', 'y', 30, -30},
      {'Y', 'X', 30, 30},   {'Y', 'Y', 30, -60},   {'Y', 'x', 30, -150},  {'Y', 'y', 30, 60},
      {'x', 'X', 30, -120}, {'x', 'Y', 30, 150},   {'x', 'x', 30, 60},    {'x', 'y', 30, -150},
      {'y', 'X', 30, -150}, {'y', 'Y', 30, 120},   {'y', 'x', 30, 30},    {'y', 'y', 30, -120},
      // The +Y side with both letters reversed, and with only Y reversed.
      {'x', 'y', 90, -90},  {'X', 'y', 90, -90},   {'X', 'y', 0, 0},      {'X', 'Y', 270, -90},
  };
  for (const TAngleCase& c : cases) {
    bool known = false;
    EXPECT_FLOAT_EQ(ProbeMachineAngle(c.x, c.y, c.angle, known), c.expected) << c.x << c.y << " " << c.angle;
    EXPECT_TRUE(known);
  }
}

TEST(ProbeAngle, UnknownLetterIsReported) {
  bool known = true;
  ProbeMachineAngle('Z', 'Y', 0, known);
  EXPECT_FALSE(known);
  known = true;
  ProbeMachineAngle('X', 'A', 0, known);
  EXPECT_FALSE(known);
}

TEST(ThreeSide, OffsetByLetterCase) {
  struct {
    char letter;
    float expected;
  } const cases[] = {{'Y', 65}, {'X', 65}, {'y', 15}, {'x', 15}};
  for (const auto& c : cases) {
    float y = -1;
    EXPECT_TRUE(ThreeSideResultY(c.letter, 40, 25, y));
    EXPECT_FLOAT_EQ(y, c.expected) << c.letter;
  }
  float y = 7;
  EXPECT_FALSE(ThreeSideResultY('Z', 40, 25, y));
  EXPECT_FLOAT_EQ(y, 7);

  // Side 2 of the three-side dialog gives the Y result, sides 1 and 3 the X.
  TRectProbeResult r;
  TakeThreeSideTouch(r, 2, true, 40, 'y', 25);
  TakeThreeSideTouch(r, 1, true, 10, 'y', 25);
  TakeThreeSideTouch(r, 3, true, 110, 'y', 25);
  EXPECT_FLOAT_EQ(r.centreY, 15);
  EXPECT_FLOAT_EQ(r.centreX, 60);
  TRectProbeResult missed;
  TakeThreeSideTouch(missed, 2, false, 40, 'Y', 25);
  EXPECT_FLOAT_EQ(missed.centreY, kNotMeasured);
}

// --- rectangle -------------------------------------------------------------------------------

TEST(RectangleProbe, CentresFromOppositeTouches) {
  TRectProbeResult r;
  TakeRectangleTouch(r, 1, true, 10);
  EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);  // one side alone is no centre
  TakeRectangleTouch(r, 3, true, 100);
  TakeRectangleTouch(r, 3, true, 110);       // the last touch counts
  EXPECT_FLOAT_EQ(r.centreX, 60);
  TakeRectangleTouch(r, 2, true, 20);
  TakeRectangleTouch(r, 4, true, 80);
  EXPECT_FLOAT_EQ(r.centreY, 50);
  EXPECT_EQ(r.done, 15);
}

TEST(RectangleProbe, SideWithoutContactStaysUndone) {
  // A measuring move that found nothing leaves the touch at the start; it
  // must not become an edge.
  TRectProbeResult r;
  TakeRectangleTouch(r, 1, true, 10);
  TakeRectangleTouch(r, 3, false, 150);
  EXPECT_EQ(r.done, 1);
  EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);
  // A failed repeat of a done side keeps the earlier touch.
  TakeRectangleTouch(r, 3, true, 110);
  TakeRectangleTouch(r, 1, false, -40);
  EXPECT_FLOAT_EQ(r.centreX, 60);
}

TEST(RectangleProbe, AcceptMessages) {
  EXPECT_EQ(AcceptedProbeMessage(kNotMeasured, kNotMeasured), 0);
  EXPECT_EQ(AcceptedProbeMessage(60, kNotMeasured), 3037);
  EXPECT_EQ(AcceptedProbeMessage(kNotMeasured, 50), 3038);
  EXPECT_EQ(AcceptedProbeMessage(60, 50), 3039);
  EXPECT_EQ(AcceptedProbeMessage(-5000, 0), 3039);  // negative positions are measured ones
}

// --- ProbeInDirection ------------------------------------------------------------------------

struct TMoveCall {
  int calls = 0;
  bool vertical = true;
  uint8_t lift = 99;
  float angle = 0, travel = 0, x0 = 0, y0 = 0, z0 = 0;
};
TMoveCall LastMove;
bool MoveTouches = true;

bool FakeMove(bool vertical, uint8_t liftMode, TMachineRecord&, float x0, float y0, float z0, float angle,
              float maxTravel, float& x, float& y, float& z) {
  LastMove = {LastMove.calls + 1, vertical, liftMode, angle, maxTravel, x0, y0, z0};
  if (!MoveTouches) {
    x = x0;
    y = y0;
    z = z0;
    return false;
  }
  x = x0 + 5;
  y = y0 - 3;
  z = z0;
  return true;
}

class ProbeMove : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = ProbeMeasuringMove;
    ProbeMeasuringMove = FakeMove;
    LastMove = {};
    MoveTouches = true;
  }
  void TearDown() override { ProbeMeasuringMove = kept_; }
  TProbeMoveProc kept_ = nullptr;
};

TEST_F(ProbeMove, OnlyTheMcgProbes) {
  TMachineRecord r = Record(5);
  float tx = 0, ty = 0;
  EXPECT_FALSE(ProbeInDirection(0, r, tx, ty, 50, 0, 1, 2, 3));
  EXPECT_EQ(LastMove.calls, 0);
  EXPECT_FLOAT_EQ(tx, 3);
  EXPECT_FLOAT_EQ(ty, 2);
}

TEST_F(ProbeMove, TouchIsTheContactAndAngleTurned) {
  TMachineRecord r = Record(2);
  r.axisLetterX = 'X';
  r.axisLetterY = 'y';
  float tx = 0, ty = 0;
  EXPECT_TRUE(ProbeInDirection(0, r, tx, ty, 50, 90, 1, 2, 3));
  EXPECT_EQ(LastMove.calls, 1);
  EXPECT_FALSE(LastMove.vertical);
  EXPECT_EQ(LastMove.lift, 0);
  EXPECT_FLOAT_EQ(LastMove.angle, -90);
  EXPECT_FLOAT_EQ(LastMove.travel, 50);
  EXPECT_FLOAT_EQ(LastMove.z0, 1);
  EXPECT_FLOAT_EQ(tx, 8);
  EXPECT_FLOAT_EQ(ty, -1);
}

TEST_F(ProbeMove, NoContactLeavesStartAndSaysSo) {
  TMachineRecord r = Record(2);
  r.axisLetterX = 'X';
  r.axisLetterY = 'Y';
  MoveTouches = false;
  float tx = 0, ty = 0;
  EXPECT_FALSE(ProbeInDirection(0, r, tx, ty, 50, 0, 1, 2, 3));
  EXPECT_FLOAT_EQ(tx, 3);
  EXPECT_FLOAT_EQ(ty, 2);
}

// --- circles ---------------------------------------------------------------------------------

TEST(CircleProbe, OutsideLessAndBoreMoreByHalfTheTip) {
  for (const bool bore : {false, true}) {
    TCircleProbeResult r;
    TakeCircleTouch(r, 1, true, 0, 10, bore, 2);
    TakeCircleTouch(r, 2, true, 10, 0, bore, 2);
    EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);  // two points are no circle
    TakeCircleTouch(r, 3, true, 0, -10, bore, 2);
    EXPECT_NEAR(r.centreX, 0, 1e-4);
    EXPECT_NEAR(r.centreY, 0, 1e-4);
    EXPECT_NEAR(r.radius, bore ? 11 : 9, 1e-4) << bore;
  }
}

TEST(CircleProbe, ShiftedCircleAndWideTip) {
  TCircleProbeResult r;
  const float cx = 200, cy = 100, d = 26;  // touch points of a tip 2 on a boss of 25
  for (int i = 0; i < 3; ++i) {
    const double a = (30.0 + 120.0 * i) * M_PI / 180.0;
    TakeCircleTouch(r, i + 1, true, float(cx + d * std::cos(a)), float(cy + d * std::sin(a)), false, 2);
  }
  EXPECT_NEAR(r.centreX, 200, 0.002);
  EXPECT_NEAR(r.centreY, 100, 0.002);
  EXPECT_NEAR(r.radius, 25, 0.002);
  ComputeProbedCircle(r, false, 60);
  EXPECT_FLOAT_EQ(r.radius, 0);  // a tip wider than the circle shows 0
}

TEST(CircleProbe, PointsOnOneLineGiveNoCircle) {
  TCircleProbeResult r;
  TakeCircleTouch(r, 1, true, 0, 0, false, 2);
  TakeCircleTouch(r, 2, true, 10, 10, false, 2);
  TakeCircleTouch(r, 3, true, 20, 20, false, 2);
  EXPECT_TRUE(r.inLine);
  EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);
  EXPECT_FLOAT_EQ(r.centreY, kNotMeasured);
  EXPECT_EQ(AcceptedProbeMessage(r.centreX, r.centreY), 0);
  // A new touch off the line gives the circle at once.
  TakeCircleTouch(r, 2, true, 20, 0, false, 0);
  EXPECT_FALSE(r.inLine);
  EXPECT_NEAR(r.centreX, 10, 0.001);
}

TEST(CircleProbe, MissedPointIsNotDone) {
  TCircleProbeResult r;
  TakeCircleTouch(r, 1, true, 0, 10, false, 2);
  TakeCircleTouch(r, 2, true, 10, 0, false, 2);
  TakeCircleTouch(r, 3, false, 0, 0, false, 2);  // the start of a failed move
  EXPECT_EQ(r.done, 3);
  EXPECT_FLOAT_EQ(r.centreX, kNotMeasured);
}

// --- Z level and clamping positions ----------------------------------------------------------

TEST(ZLevel, ContactPlusSensorHeightElseZero) {
  EXPECT_FLOAT_EQ(ZLevelResult(true, 12.5f, 20), 32.5f);
  EXPECT_FLOAT_EQ(ZLevelResult(false, 12.5f, 20), 0);  // the start Z is no measurement
  EXPECT_FLOAT_EQ(ZLevelResult(true, 0, 20), 0);
}

TEST(ClampNumber, ArrowsStopAtTheLimitsWithABeep) {
  struct {
    int n, arrow, expected;
    bool moved;
  } const cases[] = {
      {4, 1, 1, false}, {9, 1, 4, true},  {7, 1, 2, true},  {1, 0, 1, false}, {2, 0, 1, true},
      {16, 2, 20, false}, {14, 2, 19, true}, {20, 3, 20, false}, {19, 3, 20, true},
  };
  for (const auto& c : cases) {
    int n = c.n;
    EXPECT_EQ(StepClampNumber(n, c.arrow), c.moved) << c.n << " " << c.arrow;
    EXPECT_EQ(n, c.expected) << c.n << " " << c.arrow;
  }
}

// --- tool places and lengths -----------------------------------------------------------------

TEST(ToolPlaces, ArrowLimits) {
  EXPECT_EQ(StepToolPlace(95, 2), 99);
  EXPECT_EQ(StepToolPlace(93, 2), 98);
  EXPECT_EQ(StepToolPlace(4, 1), 1);
  EXPECT_EQ(StepToolPlace(7, 1), 2);
  EXPECT_EQ(StepToolPlace(1, 0), 1);
  EXPECT_EQ(StepToolPlace(99, 3), 99);
  EXPECT_EQ(StepLengthTableStart(85, 2), 92);
  EXPECT_EQ(StepLengthTableStart(83, 2), 91);
  EXPECT_EQ(StepLengthTableStart(92, 3), 92);
  EXPECT_EQ(StepLengthTableStart(9, 1), 1);
  EXPECT_EQ(StepLengthTableStart(10, 1), 2);
}

TEST(ToolPlaces, LengthTableScrollsAtItsEdges) {
  int n = 92, row = 8;
  LengthTableDown(n, row);
  EXPECT_EQ(n, 92);
  EXPECT_EQ(row, 8);
  n = 50;
  LengthTableDown(n, row);
  EXPECT_EQ(n, 51);
  row = 1;
  LengthTableUp(n, row);
  EXPECT_EQ(n, 50);
  n = 1;
  LengthTableUp(n, row);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(row, 1);
  row = 3;
  LengthTableDown(n, row);
  EXPECT_EQ(row, 4);
}

// --- option pages ----------------------------------------------------------------------------

TEST(OptionPages, MasksByType) {
  const uint16_t all = 0xFFFF;
  const uint16_t tool[11] = {2021, 0, 2023, 0, all, 2029, all, all, all, all, all};
  const uint16_t copies[11] = {383, 383, 65407, 383, 65407, 65407, all, all, all, 65407, 65407};
  const uint16_t controller[11] = {100, 39, 4223, 34, 1127, 127, all, all, 1124, 1124, 1124};
  for (uint8_t t = 0; t < 11; ++t) {
    EXPECT_EQ(GetOptionFieldMask(kToolPage, t), tool[t]) << int(t);
    EXPECT_EQ(GetOptionFieldMask(kCopiesPage, t), copies[t]) << int(t);
    EXPECT_EQ(GetOptionFieldMask(kControllerPage, t), controller[t]) << int(t);
    EXPECT_EQ(GetOptionFieldMask(kPreviewPage, t), 11) << int(t);
  }
  EXPECT_EQ(GetOptionFieldMask(kToolPage, 200), 0);  // an unknown type has the fields of type 1
}

// The kinds and upper limits of a page's form in order: each field of these
// pages is told apart by them.
std::string FormShape(const TMachineRecord& r, TOptionPage page) {
  TInputField fields[kInputFieldEntries];
  const int n = FillOptionForm(page, r, fields);
  std::string shape;
  for (int i = 0; i < n; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%.3f ", fields[i].kind, double(fields[i].upperLimit));
    shape += text;
  }
  FreeChoices(fields);
  return shape;
}

TEST(OptionPages, ToolPageFieldsShown) {
  TMachineRecord r = Record(0);
  r.unitFactor = 1;
  // Type 0: method, tool, feed, option, probe X, Y, Z, height.
  EXPECT_EQ(FormShape(r, kToolPage), "A3.000 I99.000 S99.999 B1.000 S9999.999 S9999.999 S9999.999 S999.999 ");
  // Type 5: the maximum travel, no flap.
  r.machineType = 5;
  EXPECT_EQ(FormShape(r, kToolPage), "A3.000 I99.000 S9999.999 S99.999 B1.000 S9999.999 S9999.999 S9999.999 S999.999 ");
  // Type 2: the flap.
  r.machineType = 2;
  EXPECT_EQ(FormShape(r, kToolPage), "A3.000 B1.000 I99.000 S99.999 B1.000 S9999.999 S9999.999 S9999.999 S999.999 ");
  r.machineType = 1;
  EXPECT_EQ(FormShape(r, kToolPage), "");
  // Lengths show in the record's unit.
  r.machineType = 0;
  r.unitFactor = 0.5f;
  EXPECT_EQ(FormShape(r, kToolPage), "A3.000 I99.000 S199.998 B1.000 S19999.998 S19999.998 S19999.998 S1999.998 ");
}

TEST(OptionPages, HiddenToolProbeFieldsKeepTheirValues) {
  TMachineRecord r = Record(1);  // an empty page
  r.toolProbeX = 12;
  r.toolProbeY = 34;
  r.toolProbeZ = 56;
  const TMachineRecord before = r;
  TInputField fields[kInputFieldEntries];
  FillOptionForm(kToolPage, r, fields);
  int picked = 0;
  EXPECT_EQ(TakeToolPageFields(r, fields, 8, picked), 0);
  EXPECT_EQ(picked, -1);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  FreeChoices(fields);
}

TEST(OptionPages, ToolPageTeachWord) {
  TMachineRecord r = Record(0);
  TInputField fields[kInputFieldEntries];
  FillOptionForm(kToolPage, r, fields);
  // Type 0 shows bits 0, 2, 5, 6, 7, 8, 9, 10: line 6 is ToolProbeY.
  fields[kInputResultEntry].lowerLimit = 6;
  fields[5].value = 77;
  int picked = 0;
  EXPECT_EQ(TakeToolPageFields(r, fields, 9, picked), 7 + 16);
  EXPECT_EQ(picked, 8);
  EXPECT_FLOAT_EQ(r.toolProbeY, 77 * r.unitFactor);
  // OK instead of F2: no teach-in.
  EXPECT_EQ(TakeToolPageFields(r, fields, 8, picked), 7);
  FreeChoices(fields);
}

TEST(OptionPages, RepeatCountSwitchesCopiesOff) {
  TMachineRecord r = Record(0);
  r.copiesOn = 'J';
  r.repeatCount = 0;
  TInputField fields[kInputFieldEntries];
  const int n = FillOptionForm(kCopiesPage, r, fields);
  ASSERT_EQ(n, 8);  // bits 0-6 and 8
  fields[7].value = 5;
  EXPECT_TRUE(TakeOptionForm(kCopiesPage, r, fields));
  EXPECT_EQ(r.copiesOn, 'N');
  EXPECT_EQ(int(r.repeatCount), 5);
  // Copies off and a repeat count: both stay.
  TMachineRecord off = Record(0);
  off.copiesOn = 'N';
  FillOptionForm(kCopiesPage, off, fields);
  fields[7].value = 3;
  EXPECT_FALSE(TakeOptionForm(kCopiesPage, off, fields));
  EXPECT_EQ(int(off.repeatCount), 3);
}

TEST(OptionPages, ControllerFieldsByType) {
  TMachineRecord r = Record(2);
  r.unitFactor = 1;
  // Type 2: bits 0-6 and the shift in X.
  EXPECT_EQ(FormShape(r, kControllerPage), "B1.000 B1.000 B1.000 S20.000 S4000.000 B1.000 B1.000 S1000.000 ");
  r.machineType = 0;
  EXPECT_EQ(FormShape(r, kControllerPage), "B1.000 B1.000 B1.000 ");
  r.machineType = 4;  // bits 0, 1, 2, 5, 6, 10
  EXPECT_EQ(FormShape(r, kControllerPage), "B1.000 B1.000 B1.000 B1.000 B1.000 B1.000 ");
  r.machineType = 6;
  EXPECT_EQ(FormShape(r, kControllerPage),
            "B1.000 B1.000 B1.000 S20.000 S4000.000 B1.000 B1.000 B1.000 B1.000 S99.999 B1.000 B1.000 S1000.000 ");
}

}  // namespace
}  // namespace machine_probing_test

// The mirror surface: its property line and reader (kind, direction and
// mode rounded, outside 0..255 replaced), the passes on a rectangle against
// numpy for each direction, the apex, the tilt, the flat run and the lower
// limit (check_mirror.py rect, one run for the table), the dome on a circle
// (height P + lower at the centre, symmetric), the kind cycle (a stored 0
// stays), Esc, a new operation through the dialog with its replay byte for
// byte, and the warning for contours that turn both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "frame/messages.h"
#include "model/record_files.h"
#include "frame/main_window.h"
#include "relief/operations/mirror_surface.h"
#include "relief/operations/operation_dispatch.h"
#include "support/property_line.h"
#include "ui/spin_value.h"
#include "relief/operations/generator_frame.h"
#include "view/view_transform.h"
#include "replay_test_support.h"
#include "support/program_runner.h"

namespace mirror_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

constexpr float kX0 = 8, kY0 = 6, kX1 = 32, kY1 = 22;
const TRecs kRect = {Rec(kRecContourStart, kX0, kY0), Rec(kRecLinePoint, kX1, kY0), Rec(kRecLinePoint, kX1, kY1),
                     Rec(kRecLinePoint, kX0, kY1), Rec(kRecLinePoint, kX0, kY0)};

// A closed polygon of n corners on the circle (cx, cy, r), symmetric about
// both axes through its centre.
TRecs Circle(float cx, float cy, float r, int n = 72) {
  TRecs c;
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * M_PI * (i % n) / n + M_PI / n;
    c.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(cx + r * std::cos(t)),
                    float(cy + r * std::sin(t))));
  }
  return c;
}

class MirrorSurface : public replaytest::KeptReliefWindow<> {
 protected:
  static std::string ClickRow(int row, const TMirrorSurfaceDialog& d = {}, bool editing = false) {
    return ClickKindRow(MirrorSurfaceKind, MirrorSurfaceSteps, row, d, editing);
  }
};

TEST_F(MirrorSurface, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kRect);
  TMirrorSurfaceParams p;
  p.height = 2.5f;
  p.flatRun = 0.25f;
  p.apexX = -0.5f;
  p.apexY = 0.3f;
  p.tiltX = 1.5f;
  p.tiltY = 0;
  p.lowerLimit = 0.125f;
  p.kind = 5;
  p.direction = 2;
  p.mode = 133;
  ASSERT_TRUE(WriteMirrorSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "SURFA2 2.5 0.25 -0.5 0.3 1.5 0 0.125 5 2 133");
  const struct {
    const char* line;
    float P, Q, ax, ay, tx, ty, lower;
    int kind, direction, mode;
  } cases[] = {
      {"", 1, 0.1f, 0, 0, 1, 1, 0, 2, 0, 4},                                      // no line
      {"SURFA2 2 0 0 0 1 1 0 4.6 1.4 0", 2, 0, 0, 0, 1, 1, 0, 5, 1, 0},          // rounded
      {"SURFA2 2 0 0 0 1 1 0 300 -1 256", 2, 0, 0, 0, 1, 1, 0, 0, 0, 4},         // outside 0..255
      {"SURFA2 2 0 0 0 1 1 -0.5 0 7 255", 2, 0, 0, 0, 1, 1, -0.5f, 0, 7, 255},   // kept as stored
      {"SURFA2 3 1", 3, 1, 0, 0, 0, 0, 0, 0, 0, 0},                               // short: zeros
  };
  for (const auto& c : cases) {
    const TMirrorSurfaceParams r = torvtest::ReadObjectLine<TMirrorSurfaceParams>(c.line, ReadMirrorSurfaceParams);
    EXPECT_EQ(r.height, c.P) << c.line;
    EXPECT_EQ(r.flatRun, c.Q) << c.line;
    EXPECT_EQ(r.apexX, c.ax) << c.line;
    EXPECT_EQ(r.apexY, c.ay) << c.line;
    EXPECT_EQ(r.tiltX, c.tx) << c.line;
    EXPECT_EQ(r.tiltY, c.ty) << c.line;
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(+r.kind, c.kind) << c.line;
    EXPECT_EQ(+r.direction, c.direction) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
}

// Each case on the rectangle, its relief and profile kept, then numpy
// checks them all in one run.
TEST_F(MirrorSurface, PassesOnARectangleMatchNumpy) {
  const struct {
    int direction;
    float P, Q, ax, ay, tx, ty, lower;
    int kind;
  } cases[] = {
      {1, 2, 0, 0, 0, 1, 1, 0, 2},        // rows: a ridge along Y
      {2, 2, 0, 0, 0, 1, 1, 0, 2},        // columns: a ridge along X
      {0, 2, 0, 0, 0, 1, 1, 0, 2},        // both: the geometric mean
      {1, 1.5f, 0, 0.5f, 0, 2, 1, 0, 4},  // apex moved right, the left end twice as high
      {2, 1, 1, 0, -0.4f, 1, 0.5f, 0.3f, 5},  // flat run Q = P, tilt, lower limit
      {0, 3, 0.5f, -0.3f, 0.2f, 1.2f, 0.8f, 0.1f, 5},
  };
  PutRecords(kVectorStoreName, kRect);
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    TMirrorSurfaceParams p;
    p.direction = uint8_t(c.direction);
    p.height = c.P;
    p.flatRun = c.Q;
    p.apexX = c.ax;
    p.apexY = c.ay;
    p.tiltX = c.tx;
    p.tiltY = c.ty;
    p.lowerLimit = c.lower;
    p.kind = uint8_t(c.kind);
    p.mode = kRelCopy;
    ComputeMirrorSurface(p, false);
    ASSERT_EQ(ErrorCode, 0);
    const std::string out = "OUT" + std::to_string(i) + ".TMR", prof = "PROF" + std::to_string(i) + ".TMP";
    Put(out, Get("RELAR0.TMR"));
    Put(prof, Get(kRectangleRestName));
    if (!args.empty()) args.push_back("--");
    for (const std::string& a :
         {std::string("rect"), HostOf(out), HostOf("BEFORE.TMR"), HostOf(prof), std::to_string(kX0), std::to_string(kY0),
          std::to_string(kX1), std::to_string(kY1), std::to_string(c.direction), std::to_string(c.ax),
          std::to_string(c.ay), std::to_string(c.tx), std::to_string(c.ty), std::to_string(c.lower)})
      args.push_back(a);
    ++i;
  }
  EXPECT_TRUE(replaytest::CheckerPasses("check_mirror.py", args));
  // The ridges by hand: the crest at the middle, P there.
  Put("RELAR0.TMR", before_);
  ComputeMirrorSurface([] {
    TMirrorSurfaceParams p;
    p.height = 2;
    p.direction = kMirrorRows;
    p.mode = kRelCopy;
    return p;
  }(), false);
  EXPECT_EQ(CellAt(20, 10), 200) << "the crest of the rows' ridge";
  EXPECT_EQ(CellAt(20, 18), 200) << "along Y";
}

TEST_F(MirrorSurface, ADomeOnACircleIsSymmetricWithPPlusLowerAtItsCentre) {
  PutRecords(kVectorStoreName, Circle(20, 15, 10));
  TMirrorSurfaceParams p;
  p.height = 2;
  p.lowerLimit = 0.5f;
  p.mode = kRelCopy;
  ComputeMirrorSurface(p, false);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_NEAR(CellAt(20, 15), 250, 1);
  int checked = 0;
  for (int dy = 0; dy <= 9; ++dy)
    for (int dx = 0; dx <= 9; ++dx) {
      if (dx * dx + dy * dy > 81) continue;
      const int c = CellAt(20 + dx, 15 + dy);
      EXPECT_NEAR(CellAt(20 - dx, 15 + dy), c, 1) << dx << " " << dy;
      // The rows' scan lines run 0.1 step above the cell centres: on 1 mm
      // cells the rim's spans differ a little above and below the centre.
      EXPECT_NEAR(CellAt(20 + dx, 15 - dy), c, 3) << dx << " " << dy;
      EXPECT_NEAR(CellAt(20 + dy, 15 + dx), c, 1) << "turned by a quarter: " << dx << " " << dy;
      EXPECT_LE(c, CellAt(20 + std::max(dx - 1, 0), 15 + dy)) << "falling from the centre: " << dx << " " << dy;
      ++checked;
    }
  EXPECT_GT(checked, 60);
  EXPECT_EQ(CellAt(5, 5), (int(replaytest::kRows - 1 - 5) * 7 + 5 * 3) % 50) << "outside the circle it stays";
}

// The float twin on "SRELAR0.TMR" holding the fixture's heights: the dome
// both ways, the rows' ridge and the columns' one, with apex and tilt,
// equal the 16-bit results within one Z unit.
TEST_F(MirrorSurface, TheFloatTwinEqualsTheSixteenBitOne) {
  PutRecords(kVectorStoreName, Circle(20, 15, 10));
  const struct {
    uint8_t direction;
    float apexX, tiltY;
    uint8_t mode;
  } cases[] = {{kMirrorBoth, 0, 1, kRelCopy}, {kMirrorBoth, 0.4f, 1.5f, kRelMax}, {kMirrorRows, 0.4f, 1, kRelCopy},
               {kMirrorColumns, 0, 0.5f, kRelAdd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.direction));
    Put("RELAR0.TMR", before_);
    const std::string floatBefore = replaytest::FloatReliefOf(before_);
    Put("SRELAR0.TMR", floatBefore);
    TMirrorSurfaceParams p;
    p.height = 2;
    p.lowerLimit = 0.5f;
    p.direction = c.direction;
    p.apexX = c.apexX;
    p.tiltY = c.tiltY;
    p.mode = c.mode;
    ComputeMirrorSurface(p, false);
    ASSERT_EQ(ErrorCode, 0);
    ComputeFloatMirrorSurface(p, false);
    ASSERT_EQ(ErrorCode, 0);
    const replaytest::TFloatComparison r = replaytest::CompareFloatWith16(
        Get("RELAR0.TMR"), Get("SRELAR0.TMR"), floatBefore, replaytest::kZUnit + 1e-4f);
    EXPECT_EQ(r.apart, 0);
    EXPECT_GT(r.changed, 200);
  }
}

TEST_F(MirrorSurface, KindCycleAndAStoredZero) {
  std::string seen;
  uint8_t kind = 2;
  for (int i = 0; i < 4; ++i) seen += std::to_string(kind = NextMirrorKind(kind));
  EXPECT_EQ(seen, "4524");
  // A stored 0 (or any kind the cycle does not hold) moves on to the radius:
  // the row never stands still.
  for (const uint8_t stored : {0, 1, 3, 255}) EXPECT_EQ(NextMirrorKind(stored), 2) << int(stored);
  // The row names each kind as it computes it: a stored 0 is flat, not radius.
  const struct {
    uint8_t kind;
    int16_t message;
  } captions[] = {{2, 3105}, {4, 2571}, {5, 2572}, {0, 5014}};
  for (const auto& c : captions) {
    TGeneratorRun run;
    TMirrorSurfaceDialog d;
    d.params.kind = c.kind;
    TPopupList list;
    InitPopupList(list);
    MirrorSurfaceSteps.fillRows(run, d, list);
    EXPECT_EQ(list.captions[kMirrorKindRow - 1], GetMessageText(c.message, -39)) << int(c.kind);
  }
  // A stored 0 is the flat shape: every cell of the span at P.
  PutRecords(kVectorStoreName, kRect);
  TMirrorSurfaceParams p;
  p.kind = 0;
  p.direction = kMirrorRows;
  p.height = 1;
  p.mode = kRelCopy;
  ComputeMirrorSurface(p, false);
  EXPECT_EQ(CellAt(10, 10), 100);
  EXPECT_EQ(CellAt(20, 10), 100);
}

TEST_F(MirrorSurface, EscLeavesTheReliefAsItWas) {
  PutRecords(kVectorStoreName, kRect);
  Script("key Enter\n");  // yes, stop
  PushKeyCode(27);
  TMirrorSurfaceParams p;
  ComputeMirrorSurface(p, false);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  ErrorCode = 0;
}

TEST_F(MirrorSurface, NewOperationThroughTheDialogAndItsReplay) {
  PutRecords(kScratchStoreName, kRect);
  TMirrorSurfaceDialog d;
  Script(ClickWorld(kX0, 15) + ClickRow(kMirrorKindRow, d) + ClickRow(kMirrorDirectionRow, d) +
         ClickRow(kMirrorTiltXRow, d) + "text 1.5\nkey Enter\n" + ClickRow(kMirrorLowerRow, d) + "text -1\nkey Enter\n" +
         ClickRow(kMirrorOkRow, d));
  ReliefOperationEntry(kMirrorSurfaceKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(LineOf(1), "SURFA2 1 0 0 0 1.5 1 0 4 1 4") << "the lower limit not negative";
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  ExpectReplayRemakes(before_, made);
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

// The apex marker follows the apex value while its spin popup is open: five
// clicks on the plus button move apex X from 0 to 0.5, and the marker leaves
// the box's centre (20, 14) for (26, 14) before the popup is closed. Esc
// gives the old value back: the line keeps apex X 0.
TEST_F(MirrorSurface, TheApexMarkerFollowsTheSpinValueAndEscTakesItBack) {
  PutRecords(kScratchStoreName, kRect);
  // The plus button of the spin popup on the value row (6) of the dialog.
  TSpinValue probe;
  OpenSpinValuePopup(probe, "Mitte X", MaxX / 8, GeneratorRowTextRow(MirrorSurfaceKind, 6), true);
  ClosePopupFrame(probe.frame);
  const TBox& plus = probe.boxes[kSpinPlus];
  const std::string at = std::to_string((plus.x1 + plus.x2) / 2) + " " + std::to_string((plus.y1 + plus.y2) / 2);
  std::string fiveUp;
  for (int i = 0; i < 5; ++i) fiveUp += "move " + at + "\nclick " + at + " left\nwait 100\n";
  TMirrorSurfaceDialog d;
  const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
  Script(ClickWorld(kX0, 15) + ClickRow(kMirrorApexXRow, d) + "wait 300\nshot " + a + "\n" + fiveUp + "wait 300\nshot " +
         b + "\nkey Esc\n" + ClickRow(kMirrorOkRow, d));
  int16_t oldX = 0, oldY = 0, newX = 0, newY = 0;
  WorldToScreen(20, 14, oldX, oldY);
  WorldToScreen(26, 14, newX, newY);
  ReliefOperationEntry(kMirrorSurfaceKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "SURFA2 1 0 0 0 1 1 0 2 0 4") << "Esc keeps apex X 0";
  const torvtest::TPicture before = torvtest::ReadPng(a), after = torvtest::ReadPng(b);
  ASSERT_TRUE(before.error.empty() && after.error.empty()) << before.error << after.error;
  // The pixels of a small square around a screen point that differ.
  auto changedAround = [&](int cx, int cy) {
    int changed = 0;
    for (int y = cy - 6; y <= cy + 6; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x) changed += before.At(x, y) != after.At(x, y);
    return changed;
  };
  EXPECT_GT(changedAround(newX, newY), 4) << "the marker drawn at the new apex";
  EXPECT_GT(changedAround(oldX, oldY), 4) << "and gone from the old one";
}

TEST_F(MirrorSurface, ContoursTurningBothWaysAreWarnedOfAndStillBuilt) {
  // Two squares, the second drawn the other way round.
  const TRecs second = {Rec(kRecContourStart, 22, 6), Rec(kRecLinePoint, 22, 16), Rec(kRecLinePoint, 32, 16),
                        Rec(kRecLinePoint, 32, 6), Rec(kRecLinePoint, 22, 6)};
  PutRecords(kScratchStoreName, replaytest::Join({replaytest::Square(6, 6, 10), second}));
  TMirrorSurfaceDialog d;
  Script(replaytest::ReliefOperationWindow::DragWorld(2, 2, 36, 20) + "key Enter\n" + ClickRow(kMirrorOkRow, d));
  GenerateMirrorSurfaceRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Shows(2129)) << Transcript();
  EXPECT_TRUE(Shows(4010)) << Transcript();
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  EXPECT_EQ(LineOf(1), "SURFA2 1 0 0 0 1 1 0 2 0 4");
  EXPECT_GT(CellAt(11, 11), 50) << "the first square raised";
  EXPECT_GT(CellAt(27, 11), 50) << "the second too";
}

}  // namespace

}  // namespace mirror_surface_test

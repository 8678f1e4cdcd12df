// The profile transition along a line: its property line and block 52, a
// band 4 wide at its start and 8 at its end with the profiles' heights
// blended along it (cells beyond the line's ends untouched), two equal
// profiles giving one cross-section along the whole line, a replay whose
// profile has gone writing nothing, and the refusals (a line of two points
// closer than 0.001 or an arc: 1289; OK without both profiles: 2693, the
// dialog stays).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/line_transition.h"
#include "relief/operations/operation_dispatch.h"
#include "replay_test_support.h"
#include "support/param_image.h"
#include "support/property_line.h"

namespace line_transition_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kLine = {Rec(kRecContourStart, 5, 15), Rec(kRecLinePoint, 35, 15)};

class LineTransition : public replaytest::ZeroedImageOperationWindow {
 protected:
  void SetUp() override {
    ZeroedImageOperationWindow::SetUp();
    zero_ = replaytest::ReliefBytes([](int, int) { return int16_t(0); });
    Put("RELAR0.TMR", zero_);
    // Falling straight from 2 to 0 over 2 mm, and from 4 to 0 over 4 mm.
    Put("PROJECT/TWO.PLI", PointBytes({{11, 0, 2}, {10, 2, 0}}));
    Put("PROJECT/FOUR.PLI", PointBytes({{11, 0, 4}, {10, 4, 0}}));
  }

  std::string zero_;
};

TEST_F(LineTransition, PropertyLineAndBlock) {
  PutRecords(kVectorStoreName, kLine);
  TLineTransitionParams p;
  p.firstName = "TWO.PLI";
  p.secondName = "FOUR.PLI";
  p.lowerLimit = 0.5f;
  p.mode = 1;
  ASSERT_TRUE(WriteLineTransitionParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "LINVER \"TWO.PLI\" \"FOUR.PLI\" 0.5 1");
  const struct {
    const char* line;
    const char* second;
    float lower;
    int mode;
  } cases[] = {
      {"", "", 0, 4},
      {"LINVER \"A.PLI\" \"B.PLI\" 1 300", "B.PLI", 1, 4},  // a mode beyond a byte reads 4
      {"LINVER \"A.PLI\"", "", 0, 0},
  };
  for (const auto& c : cases) {
    const TLineTransitionParams r = torvtest::ReadObjectLine<TLineTransitionParams>(c.line, ReadLineTransitionParams);
    EXPECT_EQ(r.secondName, c.second) << c.line;
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
  TLineTransitionParams fresh;
  TakeLineTransitionBlock(fresh);
  EXPECT_EQ(fresh.mode, 4);
  StoreLineTransitionBlock(p);
  TLineTransitionParams back;
  TakeLineTransitionBlock(back);
  EXPECT_EQ(back.firstName, "TWO.PLI");
  EXPECT_EQ(back.secondName, "FOUR.PLI");
  EXPECT_EQ(back.lowerLimit, 0.5f);
  EXPECT_EQ(back.mode, 1);
}

// The band from (5, 15) to (35, 15): half-width 2 at the start, 4 at the end;
// on the line 2 at the start, 4 at the end; everything linear in between.
TEST_F(LineTransition, BandWidensAndBlendsBetweenTheProfiles) {
  PutRecords(kVectorStoreName, kLine);
  ComputeLineTransition(Project("TWO.PLI"), Project("FOUR.PLI"), kRelCopy, false, 0);
  ASSERT_EQ(ErrorCode, 0);
  for (int x = 6; x <= 34; ++x)
    for (int y = 8; y <= 22; ++y) {
      const double s = x - 5.0, e = std::fabs(y + 0.2 - 15);  // rows are scanned 0.2 step above their centre
      const double w = 2 + 2 * s / 30, u = e / w;
      const double expected = u >= 1 ? 0 : (2 * (1 - u)) + s * ((4 * (1 - u)) - (2 * (1 - u))) / 30;
      EXPECT_NEAR(CellAt(x, y) * 0.01, expected, 0.03) << x << " " << y;
    }
  EXPECT_NEAR(CellAt(20, 15) * 0.01, 3 * (1 - 0.2 / 3), 0.03) << "half way along the line";
  for (int y = 10; y <= 20; ++y) {
    EXPECT_EQ(CellAt(3, y), 0) << "before the start";
    EXPECT_EQ(CellAt(37, y), 0) << "beyond the end";
  }
  // Two equal profiles: the same cross-section all along.
  Put("RELAR0.TMR", zero_);
  ComputeLineTransition(Project("FOUR.PLI"), Project("FOUR.PLI"), kRelCopy, false, 0.5f);
  for (int y = 12; y <= 18; ++y)
    for (int x = 8; x <= 32; ++x) EXPECT_EQ(CellAt(x, y), CellAt(8, y)) << x << " " << y;
  EXPECT_NEAR(CellAt(20, 15) * 0.01, 4 * (1 - 0.2 / 4) + 0.5, 0.03) << "the lower limit added";
}

TEST_F(LineTransition, AReplayWhoseProfileHasGoneWritesNothing) {
  TRecs chain = kLine;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nLINVER \"TWO.PLI\" \"GONE.PLI\" 0 4\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayLineTransitionOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

TEST_F(LineTransition, Refusals) {
  const TRecs close = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 10.0005f, 15)};
  PutRecords(kScratchStoreName, close);
  Script(ClickWorld(10, 15) + "key Enter\n");
  ReliefOperationEntry(kLineTransitionKeyword, 1, 0);
  EXPECT_TRUE(Shows(1289)) << Transcript();
  EXPECT_EQ(Records(kScratchStoreName).size(), close.size());
  Put("transcript.txt", "");
  PutRecords(kScratchStoreName, kLine);
  const TLineTransitionDialog none;
  Script(ClickWorld(20, 15) + ClickKindRow(LineTransitionKind, LineTransitionSteps, 11, none) + "key Enter\n" +
         "key Esc\n");
  ReliefOperationEntry(kLineTransitionKeyword, 1, 0);
  EXPECT_TRUE(Shows(2693)) << Transcript();
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
}

// A contour of a start and one arc record is two records too, but its
// second holds a radius and angles: no line. The entry refuses it, and a
// computation from it writes nothing.
TEST_F(LineTransition, AnArcIsNoLine) {
  // From (35, 15) about (25, 15) over (25, 25) to (15, 15).
  const TRecs arc = {Rec(kRecContourStart, 35, 15), Rec(kRecArc, 10, 0, 3.14159265f)};
  PutRecords(kVectorStoreName, arc);
  ComputeLineTransition(Project("TWO.PLI"), Project("FOUR.PLI"), kRelCopy, false, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
  ClearVectorStore();
  PutRecords(kScratchStoreName, arc);
  Put("transcript.txt", "");
  Script(ClickWorld(35, 15) + "key Enter\n");
  ReliefOperationEntry(kLineTransitionKeyword, 1, 0);
  EXPECT_TRUE(Shows(1289)) << Transcript();
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(Get("RELAR0.TMR"), zero_);
}

}  // namespace

}  // namespace line_transition_test

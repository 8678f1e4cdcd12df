// The relief along a path: its property line (a mode with the inactive bit
// kept, a line without side, ends beyond a byte), a store of two records
// at one point stamping one disc, one side only, a missing profile file,
// and a new operation made through the dialog against its replay, 16-bit
// and float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/relief_along_path.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/property_line.h"

namespace relief_along_path_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kLine = {Rec(kRecContourStart, 8, 15), Rec(kRecLinePoint, 30, 15)};
constexpr int kOkRow = 12;

class ReliefAlongPath : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    before_ = Get("RELAR0.TMR");
  }
  // The cell of the 16-bit relief at world (x, y) (1 mm cells from 0, 0).
  int16_t BeforeAt(int x, int y) const { return int16_t(((replaytest::kRows - 1 - y) * 7 + x * 3) % 50); }
  static std::string ClickRow(int row, bool editing = false) {
    return ClickKindRow(ReliefAlongPathKind, ReliefAlongPathSteps, row, TStreckParams{}, editing);
  }
  void PutStore(const std::string& text) const { Put(kPropertyStoreName, text); }
  std::string before_;
};

TEST_F(ReliefAlongPath, PropertyLineRoundTripAndReaderRules) {
  PutRecords(kVectorStoreName, kLine);
  TStreckParams p;
  p.profileName = "MY CURVE.PLI";
  p.ends = 0;
  p.mode = 132;  // inactive add
  p.lowerLimit = 0.25f;
  p.side = 2;
  ASSERT_TRUE(WriteStreckParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "STRECK \"MY CURVE.PLI\" 0 132 0.25 2");
  TStreckParams q;
  ReadStreckParams(1, q);
  EXPECT_EQ(q.profileName, p.profileName);
  EXPECT_EQ(+q.ends, 0);
  EXPECT_EQ(+q.mode, 132);
  EXPECT_EQ(q.lowerLimit, 0.25f);
  EXPECT_EQ(q.side, 2);
  const struct {
    const char* line;
    int ends, mode, side;
    float lower;
  } cases[] = {
      {"", 1, 4, 0, 0},                               // no line: the defaults
      {"STRECK \"A.PLI\" 1 5 0.5", 1, 5, 0, 0.5f},    // four values: side 0
      {"STRECK \"A.PLI\" 300 2 0 1", 4, 2, 1, 0},     // ends beyond a byte: 4 (square)
      {"STRECK \"A.PLI\" 1 -3 0 2", 1, 4, 2, 0},      // a mode below 0
  };
  for (const auto& c : cases) {
    const TStreckParams r = torvtest::ReadObjectLine<TStreckParams>(c.line, ReadStreckParams);
    EXPECT_EQ(+r.ends, c.ends) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
    EXPECT_EQ(r.side, c.side) << c.line;
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
  }
}

TEST_F(ReliefAlongPath, TwoRecordsAtOnePointStampOneDisc) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 10, 15, 0.5f)});
  ApplyZProfileToPaths16(Project("LIN.PLI"), 0, 1, kRelCopy, 0.25f, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  // LIN.PLI falls from 5 at the point to 0 at 5 mm; base = z + lower limit.
  EXPECT_EQ(CellAt(10, 15), 575);
  EXPECT_NEAR(CellAt(13, 15), 275, 1);
  EXPECT_NEAR(CellAt(10, 11), 175, 1);
  EXPECT_EQ(CellAt(16, 15), BeforeAt(16, 15));
  EXPECT_EQ(CellAt(20, 15), BeforeAt(20, 15));
}

TEST_F(ReliefAlongPath, OneSideOnlyAndAMissingProfile) {
  PutRecords(kVectorStoreName, kLine);
  ApplyZProfileToPaths16(Project("LIN.PLI"), 1, 0, kRelCopy, 0, 0, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NEAR(CellAt(20, 17), 300, 1);             // left of the path
  EXPECT_EQ(CellAt(20, 13), BeforeAt(20, 13));     // right of it
  const std::string stamped = Get("RELAR0.TMR");
  Script("key Enter\n");
  ApplyZProfileToPaths16(Project("NONE.PLI"), 0, 1, kRelCopy, 0, 0, 0);
  EXPECT_TRUE(Shows(1704) && Shows(8720)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), stamped);
}

// A circle kept as two arc records is stamped along the circle, as the
// same circle drawn as line points: in a small store and in one past the
// 100000 records that is streamed from its file (a to-and-fro line at
// y 2 fills it up).
TEST_F(ReliefAlongPath, ArcsInTheStoreAreStampedAlongTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  TRecs filler = {Rec(kRecContourStart, 2, 2)};
  for (int i = 1; i <= kReliefRecordLimit; ++i) filler.push_back(Rec(kRecLinePoint, i % 2 ? 5.0f : 2.0f, 2));
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "loaded");
    std::string reliefs[2];
    int i = 0;
    for (const TRecs& circle : {replaytest::PointCircle(20, 15, 6), replaytest::ArcCircle(20, 15, 6)}) {
      PutRecords(kVectorStoreName, streamed ? replaytest::Join({circle, filler}) : circle);
      Put("RELAR0.TMR", before_);
      ErrorCode = 0;
      ApplyZProfileToPaths16(Project("LIN.PLI"), 0, 1, kRelCopy, 0, 0, 0);
      ASSERT_EQ(ErrorCode, 0);
      EXPECT_NEAR(CellAt(26, 15), 500, 2) << "on the circle's right";
      EXPECT_NEAR(CellAt(20, 21), 500, 2) << "on its top";
      EXPECT_EQ(CellAt(20, 15), BeforeAt(20, 15)) << "at its centre, 6 mm from it";
      EXPECT_FALSE(Exists("VekPaLn.TMP"));
      reliefs[i++] = Get("RELAR0.TMR");
    }
    // Cells at the profile's end (5 mm from the circle) take its last step
    // or none by a hundredth of a millimetre: they are left out.
    int apart = 0;
    for (int x = 0; x < replaytest::kCols; ++x)
      for (int y = 0; y < replaytest::kRows; ++y) {
        if (std::fabs(std::fabs(std::hypot(x - 20.0, y - 15.0) - 6) - 5) < 0.5) continue;
        apart += std::abs(replaytest::CellOf(reliefs[0], x, y) - replaytest::CellOf(reliefs[1], x, y)) > 10;
      }
    EXPECT_EQ(apart, 0) << "cells further apart than 0.1 mm";
  }
}

TEST_F(ReliefAlongPath, EscStopsTheStampWithTheReliefAsItWas) {
  PutRecords(kVectorStoreName, kLine);
  for (int16_t side : {0, 1}) {
    Script("key Enter\n");  // yes, abort
    PushKeyCode(27);
    ApplyZProfileToPaths16(Project("LIN.PLI"), side, 1, kRelCopy, 0, 0, 0);
    EXPECT_EQ(ErrorCode, 1) << side;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << side;
    EXPECT_FALSE(Exists("ROSICH.TMR")) << side;
    ErrorCode = 0;
  }
  // The float run: the relief error word, copied into the error code.
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string zero = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  Put("SRELAR0.TMR", zero);
  Script("key Enter\n");
  PushKeyCode(27);
  ApplyZProfileToPathsFloat(Project("LIN.PLI"), 0, 1, kRelCopy, 0, 0, 0);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("SRELAR0.TMR"), zero);
  ErrorCode = 0;
  QuietFileError = 0;
}

TEST_F(ReliefAlongPath, ANewOperationEqualsItsReplay) {
  PutRecords(kScratchStoreName, kLine);
  Script(ClickWorld(20, 15) + ClickRow(1) + EditorOk() + ClickRow(kOkRow));
  GenerateReliefAlongPath(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "STRECK \"LINE0001.PLI\" 1 4 0 0");
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  EXPECT_EQ(Records(replaytest::kListName).size(), kLine.size());
  // The replay from the relief before, without the operation's copy.
  Put("RELAR0.TMR", before_);
  std::remove((dir_ / "RO000001.TMR").c_str());
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayReliefAlongPathOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), made);
  // Inactive, the replay leaves the relief.
  PutStore("#000001\r\nSTRECK \"LINE0001.PLI\" 1 132 0 0\r\n");
  Put("RELAR0.TMR", before_);
  std::remove((dir_ / "RO000001.TMR").c_str());
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayReliefAlongPathOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

TEST_F(ReliefAlongPath, TheFloatRunDrawingOrNotGivesOneReliefMatchingThe16BitOne) {
  PutRecords(kVectorStoreName, replaytest::Join({kLine, {Rec(kRecContourStart, 10, 5), Rec(kRecLinePoint, 25, 25)}}));
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string zero = relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  for (int16_t side : {0, 2}) {
    Put("SRELAR0.TMR", zero);
    ApplyZProfileToPathsFloat(Project("LIN.PLI"), side, 1, kRelCopy, 0.5f, 1, 0);
    ASSERT_EQ(ErrorCode, 0);
    const std::string drawn = Get("SRELAR0.TMR");
    Put("SRELAR0.TMR", zero);
    ApplyZProfileToPathsFloat(Project("LIN.PLI"), side, 1, kRelCopy, 0.5f, 0, 0);
    EXPECT_EQ(Get("SRELAR0.TMR"), drawn) << side;
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    ApplyZProfileToPaths16(Project("LIN.PLI"), side, 1, kRelCopy, 0.5f, 0, 0);
    const std::string cells = Get("RELAR0.TMR");
    ASSERT_EQ(drawn.size(), 128u + 4 * replaytest::kRows * replaytest::kCols);
    int heights = 0;
    for (int i = 0; i < replaytest::kRows * replaytest::kCols; ++i) {
      int16_t c = 0;
      float f = 0;
      std::memcpy(&c, cells.data() + 128 + 2 * i, 2);
      std::memcpy(&f, drawn.data() + 128 + 4 * i, 4);
      EXPECT_NEAR(f, c * replaytest::kZUnit, replaytest::kZUnit + 1e-4) << "side " << side << " cell " << i;
      heights += c != 0;
    }
    EXPECT_GT(heights, 100) << side;
  }
}

}  // namespace

}  // namespace relief_along_path_test

// The 3D line relief: heights along the lines (a straight contour rising
// from 1 to 3, coinciding points dropped, too many records refused), the
// property line, a new operation without its profile file stored without
// a computation, a cancelled new operation that leaves the free contours
// byte for byte, a new operation against its replay, and an edit whose
// longer chain replaces its own object in the list without touching the
// operation after it.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/line3d_relief.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/profile_curve_editor.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "frame/window_draw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace line3d_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kLine = {Rec(kRecContourStart, 8, 15), Rec(kRecLinePoint, 18, 15), Rec(kRecLinePoint, 28, 15)};
constexpr int kOkRow = 12;

class Line3DRelief : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    before_ = Get("RELAR0.TMR");
  }
  static std::string ClickRow(int row, bool editing = false) {
    return ClickKindRow(Line3DKind, Line3DSteps, row, TLine3DDialog{}, editing);
  }
  std::string before_;
};

TEST_F(Line3DRelief, HeightsRiseLinearlyAlongEachContour) {
  TRecs r = replaytest::Join({kLine,
                              {Rec(kRecContourStart, 3, 3), Rec(kRecLinePoint, 3, 3), Rec(kRecLinePoint, 3, 3)},
                              {Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, 0, 4, 9), Rec(kRecArc, 1, 1, 1),
                               Rec(kRecLinePoint, 4, 4)},
                              {Rec(kRecContourStart, 9, 9)}});
  int32_t count = int32_t(r.size());
  AssignLineHeights(r, count, 1, 3);
  ASSERT_EQ(count, 8);
  const struct {
    uint8_t type;
    float x, y, z;
  } want[] = {
      {kRecContourStart, 8, 15, 0}, {kRec3DPoint, 8, 15, 1}, {kRec3DPoint, 18, 15, 2}, {kRec3DPoint, 28, 15, 3},
      // the coinciding contour is gone; a 3D contour starts at the start height too
      {kRecContourStart, 0, 0, 0},  {kRec3DPoint, 0, 0, 1},  {kRec3DPoint, 0, 4, 2},  {kRec3DPoint, 4, 4, 3},
  };
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(r[size_t(i)].type, want[i].type) << i;
    EXPECT_EQ(float(r[size_t(i)].x), want[i].x) << i;
    EXPECT_EQ(float(r[size_t(i)].y), want[i].y) << i;
    EXPECT_NEAR(float(r[size_t(i)].z), want[i].z, 1e-5) << i;
  }
}

// Turning the store into 3D lines marks each line's start with a square
// (colour 2) and its end with a triangle (colour 4).
TEST_F(Line3DRelief, TheLinesStartsAndEndsAreMarked) {
  PutRecords(kVectorStoreName, kLine);
  InitScreenPalette();  // the marks' colours 2 and 4 apart from the black ground
  int32_t sx = 0, sy = 0, ex = 0, ey = 0;
  WorldToScreenLong(8, 15, sx, sy);
  WorldToScreenLong(28, 15, ex, ey);
  ASSERT_NE(GetScreenPixelIndex(sx - 3, sy), 2);
  ASSERT_NE(GetScreenPixelIndex(ex, ey + 2), 4);
  Make3DLinesInStore(1, 3);
  EXPECT_EQ(GetScreenPixelIndex(sx - 3, sy), 2) << "the start's square";
  EXPECT_EQ(GetScreenPixelIndex(sx + 3, sy), 2);
  EXPECT_EQ(GetScreenPixelIndex(ex, ey + 2), 4) << "the end's triangle";
  EXPECT_NE(GetScreenPixelIndex(ex - 3, ey), 2) << "no square at the end";
}

// A circle kept as two arc records becomes a 3D line along the circle,
// rising from the start height to the end height, as its line points would.
TEST_F(Line3DRelief, ArcsBecomeA3DLineAlongTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  PutRecords(kVectorStoreName, replaytest::ArcCircle(20, 15, 6));
  Make3DLinesInStore(1, 3);
  const TRecs r = Records(kVectorStoreName);
  ASSERT_GT(r.size(), 20u);
  EXPECT_EQ(r[0].type, kRecContourStart);
  float lastZ = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    EXPECT_EQ(r[i].type, kRec3DPoint) << i;
    EXPECT_NEAR(std::hypot(r[i].x - 20.0, r[i].y - 15.0), 6, 0.01) << i;
    EXPECT_GE(float(r[i].z), lastZ) << i;
    lastZ = r[i].z;
  }
  EXPECT_NEAR(float(r[1].z), 1, 1e-5);
  EXPECT_NEAR(float(r.back().z), 3, 1e-5);
  EXPECT_NEAR(r.back().x, 26, 0.01) << "closed at the start";
}

TEST_F(Line3DRelief, MoreLinesThanTheBuffersHoldAreRefusedWithAMessage) {
  TRecs r;
  for (int i = 0; i < 40000; ++i) {
    r.push_back(Rec(kRecContourStart, 0, float(i)));
    r.push_back(Rec(kRecLinePoint, 1, float(i)));
  }
  int32_t count = int32_t(r.size());
  Script("key Enter\n");
  AssignLineHeights(r, count, 1, 2);
  EXPECT_EQ(ErrorCode, 1101);
  EXPECT_TRUE(Shows(1097)) << Transcript();
  EXPECT_LE(count, 100001);
  EXPECT_EQ(count % 3, 0) << "whole paths only";
  ErrorCode = 0;
}

TEST_F(Line3DRelief, PropertyLine) {
  PutRecords(kVectorStoreName, kLine);
  TLine3DParams p;
  p.startHeight = 1.25f;
  p.endHeight = 3;
  p.mode = 133;
  ASSERT_TRUE(Write3DLineParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "LINE3D \"leer\" 1.25 3 1 133");
  TLine3DParams q;
  Read3DLineParams(1, q);
  EXPECT_EQ(q.profileName, "");
  EXPECT_EQ(q.startHeight, 1.25f);
  EXPECT_EQ(q.endHeight, 3.0f);
  EXPECT_EQ(+q.ends, 1);
  EXPECT_EQ(+q.mode, 133);
  Put(kPropertyStoreName, "#000001\r\n");
  Read3DLineParams(1, q);
  EXPECT_EQ(q.startHeight, 1.0f);
  EXPECT_EQ(+q.mode, 4);
}

TEST_F(Line3DRelief, ANewOperationWithoutItsProfileFileIsStoredWithoutComputing) {
  PutRecords(kVectorStoreName, kLine);
  TGeneratorRun run;
  run.profileName = ProjectFolder() + "GONE.PLI";
  run.mode = kRelSubtract;
  TLine3DDialog dialog;
  dialog.params.startHeight = 1;
  dialog.params.endHeight = 3;
  Line3DSteps.compute(run, dialog);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  ASSERT_TRUE(Line3DSteps.writeRecord(run, dialog));
  EXPECT_EQ(LineOf(1), "LINE3D \"GONE.PLI\" 1 3 1 5");
  const TRecs lines = Records(kVectorStoreName);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(float(lines[2].z), 2, 1e-5);
}

TEST_F(Line3DRelief, ACancelledNewOperationLeavesTheContoursAsTheyWere) {
  PutRecords(kScratchStoreName, kLine);
  const std::string parked = Get(kScratchStoreName);
  Script(ClickWorld(18, 15) + ClickRow(3) + "text 2\nkey Enter\n" + "key Esc\n");
  Generate3DLineRelief(1);
  EXPECT_EQ(Get(kScratchStoreName), parked);
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
}

TEST_F(Line3DRelief, ANewOperationEqualsItsReplay) {
  PutRecords(kScratchStoreName, kLine);
  Script(ClickWorld(18, 15) + ClickRow(1) + EditorOk() + ClickRow(3) + "text 2\nkey Enter\n" + ClickRow(4) +
         "text 4\nkey Enter\n" + ClickRow(kOkRow));
  Generate3DLineRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "LINE3D \"LINE0001.PLI\" 2 4 1 5");
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kLine.size() + 1) << "the start repeated as the line's first 3D point";
  Put("RELAR0.TMR", before_);
  std::remove((dir_ / "RO000001.TMR").c_str());
  ASSERT_TRUE(CopyListObjectToStore(0));
  Replay3DLineOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), made);
}

TEST_F(Line3DRelief, AnEditReplacesItsOwnObjectInTheList) {
  // Operation 1 as 2D points (three records), operation 2 after it.
  TRecs first = kLine;
  first[0].z = -1001;
  TRecs second = {Rec(kRecContourStart, 5, 25, -1002), Rec(kRecLinePoint, 30, 25)};
  PutRecords(replaytest::kListName, replaytest::Join({first, second}));
  Put(kPropertyStoreName, "#000001\r\nLINE3D \"LIN.PLI\" 1 3 1 5\r\n#000002\r\nLINE3D \"LIN.PLI\" 2 2 1 5\r\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  Script(ClickRow(kOkRow, true));
  EditSelectedReliefOperation();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), first.size() + 1 + second.size());
  EXPECT_EQ(float(list[0].z), -1001.0f);
  EXPECT_NEAR(float(list[1].z), 1, 1e-5);
  EXPECT_NEAR(float(list[2].z), 2, 1e-5);
  EXPECT_NEAR(float(list[3].z), 3, 1e-5);
  for (size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(list[4 + i].type, second[i].type) << i;
    EXPECT_EQ(float(list[4 + i].z), float(second[i].z)) << i;
  }
}

}  // namespace

}  // namespace line3d_relief_test

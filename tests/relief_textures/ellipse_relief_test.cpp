// The ellipse relief: its property line (three decimals, defaults, modes out
// of range), domes and bowls against numpy (round, stretched, limited to
// the radius, at the relief's border and beyond it, merged by several
// modes), the footprint of the round dome, the float twin against the
// 16-bit cells, the dialog's check of the values, a new ellipse through its
// dialog equal to its replay, the outline following each spin value while
// it runs, an inactive replay, and the edit through the kind table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/messages.h"
#include "platform/files.h"
#include "model/record_files.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/textures/ellipse_relief.h"
#include "relief_textures/texture_test_support.h"
#include "support/program_runner.h"
#include "frame/window_draw.h"
#include "platform/window.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"

namespace ellipse_relief_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

class Ellipse : public texturetest::TextureWindow {
 protected:
  static std::string ClickEllipseRow(int row, const TEllipseParams& p = {}, bool editing = false) {
    TGeneratorRun run;
    run.editing = editing;
    TPopupList list;
    BuildEllipsePopup(run, p, list);
    return ClickPopupRow(list, row);
  }
  static constexpr int kOkRow = 14, kActiveRow = 13;
};

TEST_F(Ellipse, PropertyLineKeepsThreeDecimalsAndReadsModesOutOfRangeAsAdd) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 12, 8), Rec(kRecLinePoint, 12, 8)});
  ASSERT_TRUE(WriteEllipseParams(kVectorStoreName, 1, 10, 20, -2.5f));
  EXPECT_EQ(LineOf(1), "ELLIPS -2.500 20.000 10.000 1.000");
  Put(kPropertyStoreName,
      "#000001\r\nELLIPS 0.1 10 7.5 5\r\n#000002\r\n#000003\r\nELLIPS -1 2 3 -1\r\n#000004\r\nELLIPS -1 2 3 255\r\n"
      "#000005\r\nELLIPS -1 2 3 132.4\r\n");
  const struct {
    int32_t n;
    float z, r1, r2;
    uint8_t mode;
  } cases[] = {
      {1, 0.1f, 10, 7.5f, 5},  // as written
      {2, 0, 0, 0, 4},         // no line: the defaults
      {3, -1, 2, 3, 4},        // mode below 0
      {4, -1, 2, 3, 4},        // mode 255
      {5, -1, 2, 3, 132},      // rounded, inactive bit kept
  };
  for (const auto& c : cases) {
    TEllipseParams p;
    p.mode = 99;
    ReadEllipseParams(c.n, p);
    EXPECT_EQ(p.z, c.z) << c.n;
    EXPECT_EQ(p.r1, c.r1) << c.n;
    EXPECT_EQ(p.r2, c.r2) << c.n;
    EXPECT_EQ(p.mode, c.mode) << c.n;
  }
}

TEST_F(Ellipse, DomesAndBowlsAgainstNumpy) {
  const struct {
    const char* file;
    float x, y, z, r1, r2;
    uint8_t mode;
  } cases[] = {
      {"E0.TMR", 20, 15, -2, 10, 10, kRelAdd},       // round dome 2 high, footprint 6
      {"E1.TMR", 20, 15, -2, 20, 10, kRelAdd},       // stretched to 12 in X
      {"E2.TMR", 20, 15, 2, 10, 10, kRelAdd},        // bowl: 0 at the centre, 2 at radius 6
      {"E3.TMR", 20, 15, -10, 10, 10, kRelMax},      // limited below the radius: a half sphere
      {"E4.TMR", 1.5f, 28.5f, -3, 8, 6, kRelCopy},   // over the corner: only the part on the relief
      {"E5.TMR", -20, 15, -2, 10, 10, kRelAdd},      // beside the relief: nothing
      {"E6.TMR", 20, 15, -1.5f, 7.5f, 12, kRelSubtract},  // R2 above R1, subtracted
      {"E7.TMR", 20, 50, -2, 10, 10, kRelAdd},       // above the top: nothing
  };
  std::vector<std::string> args = {"ellipse", HostOf("BEFORE.TMR")};
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    ComputeEllipseRelief(c.mode, false, c.r2, c.r1, c.z, c.y, c.x);
    ASSERT_EQ(ErrorCode, 0) << c.file;
    Put(c.file, Get("RELAR0.TMR"));
    for (const std::string& a : {HostOf(c.file), std::to_string(c.x), std::to_string(c.y), std::to_string(c.z),
                                 std::to_string(c.r1), std::to_string(c.r2), std::to_string(c.mode)})
      args.push_back(a);
  }
  std::vector<std::string> lines;
  EXPECT_TRUE(Check(args, &lines));
  ASSERT_EQ(lines.size(), std::size(cases));
  EXPECT_GT(NumberAfter({lines[0]}, "raised"), 100) << "a dome of radius 6 on 1 mm cells";
  EXPECT_EQ(NumberAfter({lines[5]}, "raised"), 0);
  EXPECT_EQ(NumberAfter({lines[7]}, "raised"), 0);
  EXPECT_TRUE(Get("E5.TMR") == before_);
  EXPECT_TRUE(Get("E7.TMR") == before_);
}

TEST_F(Ellipse, TheRoundDomeRisesOnlyWithinItsFootprint) {
  PutFlatRelief();
  ComputeEllipseRelief(kRelAdd, false, 10, 10, -2, 15, 20);
  for (int row = 0; row < replaytest::kRows; ++row)
    for (int col = 0; col < replaytest::kCols; ++col) {
      const double d = std::hypot(col - 20.0, row - 15.0);
      const int16_t cell = CellAt(col, row);
      if (d >= 6) {
        EXPECT_EQ(cell, 0) << col << " " << row;
      } else {
        EXPECT_NEAR(cell, (std::sqrt(100 - d * d) - 8) / replaytest::kZUnit, 1) << col << " " << row;
      }
    }
  EXPECT_EQ(CellAt(20, 15), 200);
}

TEST_F(Ellipse, TheFloatTwinHoldsTheHeightsOfTheCells) {
  for (const float z : {-2.0f, 2.0f}) {
    TReliefGrid g;
    BuildFloatReliefHeader(g.header, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "F");
    ASSERT_TRUE(AllocateFloatReliefRows(g));
    FillFloatReliefCells(g, kNoHeightFloat);
    StampEllipsoidCapFloat(false, g, 10, 14, z, 15, 20);
    TReliefGrid w;
    BuildReliefHeader(w.header, replaytest::kRows, replaytest::kCols, 0, 0, 1, 1, replaytest::kZUnit, 0, 0, 0, "W");
    ASSERT_TRUE(AllocateRelief16Rows(w));
    FillRelief16(w, kNoHeightCell);
    StampEllipsoidCap(false, w, 0.5f, 10, 14, z, 15, 20);
    int written = 0;
    for (int row = 0; row < replaytest::kRows; ++row)
      for (int col = 0; col < replaytest::kCols; ++col) {
        const float f = g.rowsFloat[size_t(row)][size_t(col)];
        const int16_t c = w.rows16[size_t(row)][size_t(col)];
        ASSERT_EQ(f > kNoHeightFloat, c != kNoHeightCell) << col << " " << row;
        if (c == kNoHeightCell) continue;
        ++written;
        EXPECT_NEAR(c, std::nearbyint((f + 0.5) / replaytest::kZUnit), 0.5) << "z offset 0.5 in the cells";
        EXPECT_TRUE(f > 0 && f <= 2.0001f) << f;
      }
    EXPECT_GT(written, 100) << z;
  }
}

TEST_F(Ellipse, TheDialogCheckWarnsLimitsAndDrops) {
  const struct {
    float z, r1, r2;
    bool kept, warned;
    float limited;
  } cases[] = {
      {-2, 10, 10, true, false, -2},
      {-10, 10, 10, true, true, -9.999f},   // shown 10: limited to 9.999
      {3, 2.5f, 10, true, true, 2.499f},    // the smaller radius limits
      {-0.0005f, 10, 10, false, false, 0},  // no height
      {-2, 0.0005f, 10, false, true, 0},    // no radius (and the height reaches it)
  };
  const std::string warning = plat::Utf8FromDos(GetMessageText(kMsgEllipseTooHigh, -39));
  ASSERT_FALSE(warning.empty());
  for (const auto& c : cases) {
    const size_t seen = Transcript().size();
    TEllipseParams p;
    p.z = c.z;
    p.r1 = c.r1;
    p.r2 = c.r2;
    EXPECT_EQ(CheckEllipseValues(p), c.kept) << c.z << " " << c.r1;
    EXPECT_EQ(Transcript().find(warning, seen) != std::string::npos, c.warned) << c.z << " " << c.r1;
    if (c.kept) {
      EXPECT_FLOAT_EQ(p.z, c.limited);
    }
  }
}

TEST_F(Ellipse, ANewEllipseThroughItsDialogEqualsItsReplay) {
  PutFlatRelief();
  Script(ClickEllipseRow(kOkRow));
  StartEllipseRelief();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "ELLIPS 0.100 10.000 10.000 4.000") << Transcript();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_NO_FATAL_FAILURE(texturetest::ExpectOnePointObject(list, 20, 15));
  EXPECT_EQ(CellAt(20, 15), 0) << "a bowl 0.1 deep";
  EXPECT_EQ(CellAt(21, 15), 5) << "10 - sqrt(99) = 0.050";
  ExpectReplayRemakes(ReplayEllipseOperation, [&] {
    PutRecords(kVectorStoreName, list);  // as the recompute puts the object there
    return true;
  });
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

// Each spin row redraws the footprint's outline while its popup runs: a
// shot before and one after a click on the plus button differ around the
// centre. The spin is then cancelled and the dialog left: the screen is as
// it was and nothing is stored.
TEST_F(Ellipse, TheOutlineFollowsEachSpinWhileItRuns) {
  PutFlatRelief();
  // The centre (20, 15) and a box of 12 mm about it, on the screen.
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  WorldToScreen(8, 27, left, top);
  WorldToScreen(32, 3, right, bottom);
  // The outline is drawn in xor with the highlight colour: white here, so
  // that every pixel it passes changes.
  const int16_t keptHighlight = HighlightColor;
  HighlightColor = 261;
  const int rows[] = {kEllipseHeightRow, kEllipseRadiusXRow, kEllipseRadiusYRow, kEllipseBothRow};
  for (int row : rows) {
    SCOPED_TRACE(row);
    // The plus button of the spin popup the row opens.
    TSpinValue probe;
    OpenSpinValuePopup(probe, "", MaxX / 8, std::max(1, GeneratorRowTextRow(EllipseKind, row)), true);
    ClosePopupFrame(probe.frame);
    const TBox& plus = probe.boxes[kSpinPlus];
    const std::string at = std::to_string((plus.x1 + plus.x2) / 2) + " " + std::to_string((plus.y1 + plus.y2) / 2);
    const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
    std::remove(a.c_str());
    std::remove(b.c_str());
    Script(ClickEllipseRow(row) + "wait 500\nshot " + a + "\nmove " + at + "\nclick " + at + " left\nwait 100\nshot " +
           b + "\nkey Esc\nkey Esc\n");
    const std::vector<uint32_t> screenBefore = plat::WindowFrameBuffer().pixels;
    StartEllipseRelief();
    const plat::TFrameBuffer& screenAfter = plat::WindowFrameBuffer();
    int leftBehind = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const size_t at = size_t(y) * size_t(screenAfter.width) + size_t(x);
        leftBehind += screenAfter.pixels[at] != screenBefore[at];
      }
    EXPECT_EQ(leftBehind, 0) << "the outline and the marker are gone when the dialog ends";
    const torvtest::TPicture before = torvtest::ReadPng(a), after = torvtest::ReadPng(b);
    ASSERT_TRUE(before.error.empty() && after.error.empty()) << before.error << after.error;
    int changed = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) changed += before.At(x, y) != after.At(x, y);
    EXPECT_GT(changed, 8) << "the outline of the spun value is drawn while the spin runs";
    EXPECT_TRUE(Get("RELAR0.TMR") == before_);
    EXPECT_TRUE(Records(replaytest::kListName).empty());
  }
  HighlightColor = keptHighlight;
}

TEST_F(Ellipse, AnInactiveEllipseReplaysToNothing) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 20, 15), Rec(kRecLinePoint, 20, 15)});
  ASSERT_TRUE(WriteEllipseParams(kVectorStoreName, kRelAdd | kRelInactive, 10, 10, -2));
  ReplayEllipseOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

TEST_F(Ellipse, EditingThroughTheKindTableRewritesTheLineAndKeepsTheRelief) {
  // The stored operation, as a list command puts it into the store.
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 20, 15), Rec(kRecLinePoint, 20, 15)});
  ASSERT_TRUE(WriteEllipseParams(kVectorStoreName, kRelAdd, 10, 10, -2));
  PutRecords(replaytest::kListName, Records(kVectorStoreName));
  // The active row makes it inactive, then OK.
  TEllipseParams shown;
  shown.z = -2;
  shown.r1 = shown.r2 = 10;
  Script(ClickEllipseRow(kActiveRow, shown, true) + ClickEllipseRow(kOkRow, shown, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "ELLIPS -2.000 10.000 10.000 132.000") << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "an edit is not computed";
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_EQ(Records(replaytest::kListName).size(), 2u);
}

}  // namespace

}  // namespace ellipse_relief_test

// The sculpting operation: its property line and reader (limits, a mode
// outside 0..255), the relief-file check, the failures that leave the
// relief unchanged, the relief-file tool and the brush within their
// stamps, the point tool stamped along a line into the relief
// by maximum, and a new operation on a 3D path through the dialog with the
// height scaled by z, replayed byte for byte (the start's object number
// code in its z does not scale the first stamps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "model/record_files.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/sculpt_operation.h"
#include "support/property_line.h"
#include "ui/popup_list.h"
#include "replay_test_support.h"

namespace sculpt_operation_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kLine = {Rec(kRecContourStart, 5, 15), Rec(kRecLinePoint, 35, 15)};

class SculptOperation : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    before_ = Get("RELAR0.TMR");
  }
  int16_t CellAt(int x, int y) const { return CellIn(Get("RELAR0.TMR"), x, y); }
  static int16_t CellIn(const std::string& bytes, int x, int y) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * ((replaytest::kRows - 1 - y) * replaytest::kCols + x), 2);
    return v;
  }
  static std::string ClickRow(int row, const TSculptParams& p = {}) {
    return ClickKindRow(SculptKind, SculptSteps, row, p, false);
  }
  std::string before_;
};

constexpr int kSculptOkRow = 25;  // 14 rows, 9 mode rows, the active row

// The rows that do not apply to the method are dimmed: per method the rows
// shown in the other colour.
// The float twin on "SRELAR0.TMR" holding the fixture's heights: per tool
// (point, mirror, relief file, brush) the result equals the 16-bit one
// within one Z unit, and the stamps changed the relief.
TEST_F(SculptOperation, TheFloatTwinEqualsTheSixteenBitOne) {
  PutRecords(kVectorStoreName, kLine);
  Put("PYRAMID.TMR", replaytest::ReliefBytes(
                         [](int r, int c) { return int16_t(10 * (2 - std::max(std::abs(r - 2), std::abs(c - 2))) + 20); },
                         0.01f, 5, 5));
  TSculptParams point;
  TSculptParams mirror;
  mirror.tool.method = kSculptMirror;
  mirror.tool.kind = 4;
  mirror.tool.apexX = 0.3f;
  mirror.tool.angle = 30;
  TSculptParams file;
  file.tool.method = kSculptReliefFile;
  file.reliefFile = "PYRAMID.TMR";
  file.tool.radiusX = file.tool.radiusY = 3;
  file.tool.height = 2;
  file.tool.lowerLimit = 0.5f;
  TSculptParams brush;
  brush.tool.method = kSculptSmooth;
  brush.tool.radiusX = brush.tool.radiusY = 3;
  brush.tool.kind = 2;
  brush.smoothingRadius = 2;
  brush.mode = kRelCopy;
  const struct {
    const char* what;
    TSculptParams p;
    float spacing;
  } cases[] = {{"point tool", point, -1}, {"mirror tool", mirror, -1}, {"relief file", file, 4},
               {"brush", brush, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("RELAR0.TMR", before_);
    const std::string floatBefore = replaytest::FloatReliefOf(before_);
    Put("SRELAR0.TMR", floatBefore);
    ComputeSculpt(c.p, false, c.spacing);
    ASSERT_EQ(ErrorCode, 0);
    ComputeFloatSculpt(c.p, c.spacing);
    ASSERT_EQ(ErrorCode, 0);
    const replaytest::TFloatComparison r = replaytest::CompareFloatWith16(
        Get("RELAR0.TMR"), Get("SRELAR0.TMR"), floatBefore, replaytest::kZUnit + 1e-4f);
    EXPECT_EQ(r.apart, 0);
    EXPECT_GT(r.changed, 20);
  }
}

TEST_F(SculptOperation, RowsThatDoNotApplyToTheMethodAreDimmed) {
  const struct {
    int32_t method;
    std::set<int> dimmed;
  } cases[] = {
      {kSculptPoint, {kSculptFileRow, kSculptSmoothingRow, kSculptAngleRow, kSculptTurnRow, kSculptApexXRow,
                      kSculptApexYRow}},
      {kSculptReliefFile,
       {kSculptSmoothingRow, kSculptFlatRunRow, kSculptKindRow, kSculptApexXRow, kSculptApexYRow}},
      {kSculptMirror, {kSculptFileRow, kSculptSmoothingRow}},
      {kSculptSmooth, {kSculptFileRow}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    TSculptParams p;
    p.tool.method = c.method;
    TGeneratorRun run;
    TPopupList list;
    SculptSteps.fillRows(run, p, list);
    for (int row = kSculptMethodRow; row < kSculptModeRows; ++row)
      EXPECT_EQ(list.states[row - 1], c.dimmed.count(row) ? kGeneratorRowDimmed : kGeneratorRowState) << row;
  }
}

TEST_F(SculptOperation, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kLine);
  TSculptParams p;
  p.tool.method = kSculptMirror;
  p.reliefFile = "A.TMR";
  p.smoothingRadius = 0.5f;
  p.tool.zUse = kSculptZHeight;
  p.tool.radiusX = 4;
  p.tool.radiusY = 2.25f;
  p.tool.height = 1.5f;
  p.tool.flatRun = 0.3f;
  p.tool.angle = -45;
  p.tool.turn = 0;
  p.tool.kind = 5;
  p.tool.apexX = 0.5f;
  p.tool.apexY = -0.25f;
  p.tool.lowerLimit = 0.125f;
  p.mode = 133;
  ASSERT_TRUE(WriteSculptParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "SCULPT 2 \"A.TMR\" 0.5 2 4 2.25 1.5 0.3 -45 0 5 0.5 -0.25 0.125 133");
  const struct {
    const char* line;
    int method;
    float smoothing, rx, Q, angle, ax, ay;
    int kind, mode;
  } cases[] = {
      {"", 0, 1, 5, 0, 0, 0, 0, 1, 1},                                                    // no line: defaults
      {"SCULPT 3 \"\" 2 0 6 3 1 0.5 30 1 4 0.2 0.1 0 1", 3, 2, 6, 0.5f, 30, 0.2f, 0.1f, 4, 1},  // as stored
      {"SCULPT 2 \"\" 1 0 5 3 1 5 900 1 2 3 -3 0 999", 2, 1, 5, 0.9f, 180, 0.9f, -0.9f, 2, 1},  // limits
      {"SCULPT 0 \"\" 1 0 5 3 1 -1 -900 1 1 0 0 0 -5", 0, 1, 5, 0, -180, 0, 0, 1, 1},  // below the limits
  };
  for (const auto& c : cases) {
    const TSculptParams r = torvtest::ReadObjectLine<TSculptParams>(c.line, ReadSculptParams);
    EXPECT_EQ(r.tool.method, c.method) << c.line;
    EXPECT_EQ(r.smoothingRadius, c.smoothing) << c.line;
    EXPECT_EQ(r.tool.radiusX, c.rx) << c.line;
    EXPECT_EQ(r.tool.flatRun, c.Q) << c.line;
    EXPECT_EQ(r.tool.angle, c.angle) << c.line;
    EXPECT_EQ(r.tool.apexX, c.ax) << c.line;
    EXPECT_EQ(r.tool.apexY, c.ay) << c.line;
    EXPECT_EQ(r.tool.kind, c.kind) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
}

TEST_F(SculptOperation, FailuresLeaveTheReliefUnchanged) {
  std::string name;
  EXPECT_TRUE(CheckSculptReliefFile(kSculptPoint, name)) << "only the relief-file tool needs a file";
  name = "GONE.TMR";
  EXPECT_FALSE(CheckSculptReliefFile(kSculptReliefFile, name));
  EXPECT_EQ(name, "");
  EXPECT_NE(Transcript().find("Reliefdatei nicht gefunden!"), std::string::npos) << Transcript();
  const struct {
    TRecs path;
    int method;
    const char* file;
    float smoothing;
    const char* what;
  } cases[] = {
      {{Rec(kRecContourStart, 5, 15)}, kSculptPoint, "", 1, "fewer than two records"},
      {kLine, kSculptReliefFile, "GONE.TMR", 1, "a missing insert file"},
      {kLine, kSculptSmooth, "", 0.005f, "a smoothing radius below 0.01"},
      {kLine, 9, "", 1, "an unknown method"},
  };
  for (const auto& c : cases) {
    PutRecords(kVectorStoreName, c.path);
    TSculptParams p;
    p.tool.method = c.method;
    p.reliefFile = c.file;
    p.smoothingRadius = c.smoothing;
    ComputeSculpt(p, false, -1);
    EXPECT_EQ(ErrorCode, 1) << c.what;
    EXPECT_TRUE(Get("RELAR0.TMR") == before_) << c.what;
    ErrorCode = 0;
  }
}

TEST_F(SculptOperation, ThePointToolAlongALineRaisesTheReliefByMaximum) {
  PutRecords(kVectorStoreName, kLine);
  TSculptParams p;  // point tool, radius X 5, Y 3, height 1, linear, maximum
  ComputeSculpt(p, false, -1);
  ASSERT_EQ(ErrorCode, 0);
  const std::string after = Get("RELAR0.TMR");
  for (int x = 5; x <= 35; x += 2) EXPECT_EQ(CellAt(x, 15), 100) << x << ": a stamp's centre every 2 mm";
  for (int x = 0; x < replaytest::kCols; ++x) {
    EXPECT_EQ(CellIn(after, x, 25), CellIn(before_, x, 25)) << x << ": beyond radius Y unchanged";
    EXPECT_GE(CellIn(after, x, 16), CellIn(before_, x, 16)) << x << ": never lowered";
  }
  EXPECT_NEAR(CellAt(21, 17), 100 * (1 - 2 / 3.0), 2) << "2 mm beside a stamp's centre: a third of the height";
  EXPECT_NEAR(CellAt(20, 17), 100 * (1 - std::hypot(0.6, 2) / 3), 2) << "between two stamps, X counted 3/5";
}

// The relief-file tool: a 5 x 5 pyramid (20..40 units) stamped 6 x 6 mm
// wide and 2 mm high along the line, its foot on the lower limit; the
// brush: the stamps' cells smoothed, the others left as they were.
TEST_F(SculptOperation, TheReliefFileToolAndTheBrushStayWithinTheirStamps) {
  PutRecords(kVectorStoreName, kLine);
  Put("PYRAMID.TMR", replaytest::ReliefBytes(
                         [](int r, int c) { return int16_t(10 * (2 - std::max(std::abs(r - 2), std::abs(c - 2))) + 20); },
                         0.01f, 5, 5));
  TSculptParams p;
  p.tool.method = kSculptReliefFile;
  p.reliefFile = "PYRAMID.TMR";
  p.tool.radiusX = p.tool.radiusY = 3;
  p.tool.height = 2;
  p.tool.lowerLimit = 0.5f;
  ComputeSculpt(p, false, 4);
  ASSERT_EQ(ErrorCode, 0);
  const std::string stamped = Get("RELAR0.TMR");
  // Samples every 3.75 mm from x 5: one at 20, its top 2 mm above the foot.
  EXPECT_NEAR(CellIn(stamped, 20, 15), 250, 10) << "the top: lower limit and height";
  EXPECT_NEAR(CellIn(stamped, 20, 17), 250 - 2 * 200 / 3.0, 15) << "falling away from the line";
  for (int x = 0; x < replaytest::kCols; ++x) {
    EXPECT_EQ(CellIn(stamped, x, 19), CellIn(before_, x, 19)) << x << ": beyond the stamps unchanged";
    EXPECT_GE(CellIn(stamped, x, 15), CellIn(before_, x, 15)) << x << ": never lowered";
  }

  // The brush over a checkerboard of 0 and 100: smoothed cells lie between.
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t((r + c) % 2 * 100); }));
  const std::string board = Get("RELAR0.TMR");
  TSculptParams b;
  b.tool.method = kSculptSmooth;
  b.tool.radiusX = b.tool.radiusY = 3;
  b.tool.height = 1;
  b.tool.kind = 2;
  b.smoothingRadius = 2;
  b.mode = kRelCopy;
  ComputeSculpt(b, false, -1);
  ASSERT_EQ(ErrorCode, 0);
  const std::string brushed = Get("RELAR0.TMR");
  EXPECT_GT(CellIn(brushed, 20, 15), 10) << "smoothed on the line";
  EXPECT_LT(CellIn(brushed, 20, 15), 90) << "smoothed on the line";
  for (int x = 0; x < replaytest::kCols; ++x)
    EXPECT_EQ(CellIn(brushed, x, 20), CellIn(board, x, 20)) << x << ": beyond the stamps unchanged";
}

TEST_F(SculptOperation, NewOperationThroughTheDialogAndItsReplay) {
  // A 3D path rising to z 2: with the height scaled by |z| the start (z 0)
  // gets the least factor, the end twice the height.
  const TRecs path = {Rec(kRecContourStart, 5, 15, 0), Rec(kRec3DPoint, 35, 15, 2)};
  PutRecords(kScratchStoreName, path);
  TSculptParams d;
  Script(ClickWorld(20, 15) + ClickRow(kSculptZUseRow, d) + ClickRow(kSculptZUseRow, d) +
         ClickRow(kSculptOkRow, d));
  ReliefOperationEntry(kSculptKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0) << Transcript();
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(LineOf(1).substr(0, 19), "SCULPT 0 \"\" 1 2 5 3") << LineOf(1);
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NEAR(CellIn(made, 35, 15), 200, 1) << "the end at twice the height";
  EXPECT_LE(CellIn(made, 5, 15), 50) << "the start at the least factor";
  ExpectReplayRemakes(before_, made);
}

}  // namespace

}  // namespace sculpt_operation_test

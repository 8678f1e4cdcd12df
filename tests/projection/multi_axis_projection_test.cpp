// The multi-axis projection: the rotation of tilted paths (contour starts
// rebuilt after a zero angle record, angle records shifted, points turned
// about the origin), the tilt between the two reference points read from a
// real following, the correction skipped without reference offsets and run
// with only the y offset, and a projection run into "PLayer0.TMP".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "projection/multi_axis_projection.h"
#include "projection/projection_sources.h"
#include "relief/machining/tilted_relief_following.h"
#include "tests/projection/projection_test_support.h"

namespace multi_axis_projection_test {

namespace {

using projectiontest::TRec;

constexpr int kRows = 20, kCols = 30;
constexpr float kStep = 0.5f;

// The X slope grows with y: cell = column x (10 + 4 x rows above the last),
// so aB differs between two points of one x and different y.
TReliefGrid TwistedGrid() {
  TReliefGrid g;
  g.rows16.assign(kRows, std::vector<int16_t>(kCols));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) g.rows16[size_t(r)][size_t(c)] = int16_t(c * (10 + 4 * (kRows - 1 - r)));
  BuildReliefHeader(g.header, kRows, kCols, 0, int16_t((kCols - 1) * (10 + 4 * (kRows - 1))), kStep, kStep, 0.01f,
                    0, 0, 0, "TW");
  return g;
}

std::string GridBytes(const TReliefGrid& g) {
  std::string bytes(reinterpret_cast<const char*>(&g.header), sizeof g.header);
  for (const auto& row : g.rows16) bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  return bytes;
}

std::vector<TRec> ToRecs(const std::vector<TVectorRecord>& records) {
  std::vector<TRec> out;
  for (const TVectorRecord& r : records) out.push_back({r.type, r.x, r.y, r.z});
  return out;
}

class MultiAxisProjectionTest : public projectiontest::ProjectionFolderTest {
 protected:
  // The records of a file as the program wrote them (numpy reads the
  // following's output elsewhere; here only the order and the copies count).
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string bytes = Bytes(name);
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
  }
};

TEST_F(MultiAxisProjectionTest, SettingsShowDegreesAndKeepRadians) {
  TProjectionParams p = Params();
  p.AngleAUpper = 0.5f;
  p.AngleDeadBand = 0.02f;
  p.AxisOffsetSwitch = 2;
  const TProjectionParams before = p;
  uitest::Script(*screen_, "text 30\nkey Esc\n");
  EXPECT_FALSE(AskMultiAxisSettings(p));
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << "Esc changes nothing";
  // 30 degrees into the first field, the rest confirmed as shown.
  uitest::Script(*screen_, "text 30\nkey Enter\nkey F1\n");
  ASSERT_TRUE(AskMultiAxisSettings(p));
  EXPECT_NEAR(p.AngleAUpper, 30 * kDegree, 1e-6);
  EXPECT_NEAR(p.AngleDeadBand, 0.02, 1e-5) << "shown in degrees, kept in radians";
  EXPECT_NEAR(p.AngleALower, before.AngleALower, 1e-5);
  EXPECT_EQ(p.AxisOffsetSwitch, 2);
  EXPECT_EQ(p.SmallContourSize, before.SmallContourSize);
  EXPECT_NEAR(Params().AngleAUpper, 30 * kDegree, 1e-6) << "block 5 written";
}

// The list field chooses the direction of the engraving depth: its caption
// says so, its options are the axis and straight down.
TEST_F(MultiAxisProjectionTest, TheAxisSwitchIsCaptionedByWhatItChooses) {
  EXPECT_EQ(GetMessageText(kMsgAxisOffsetSwitch, -39), "Richtung der Gravurtiefe");
  EXPECT_EQ(GetMessageText(kMsgAxisOffsetAlong, -39), "Achse");
  EXPECT_EQ(GetMessageText(kMsgAxisOffsetAlong + 1, -39), "lotrecht");
}

TEST_F(MultiAxisProjectionTest, RotationRebuildsStartsAndShiftsAngles) {
  const double a = 0.3, b = -0.2;
  const std::vector<TVectorRecord> in = {
      {kRecTool6, 33, 0, 2},         {kRec3DPoint, 1, 2, 0.5f},      {kRecTiltAngles, 0.1f, 0.2f, 0},
      {kRecContourStart, 5, 5, 0},   {kRecTiltAngles, 0.05f, -0.1f, 0}, {kRec3DPoint, 5, 5, -1},
      {kRecTiltAngles, 0.05f, -0.1f, 0}, {kRec3DPoint, 6, 5, 0.25f}, {kRecAltContourStart, 9, 9, 0},
      {kRec3DPoint, 9, 9, 0}};
  const std::vector<TVectorRecord> out = RotateTiltedRecords(in.data(), int32_t(in.size()), a, b);
  // Turned about the origin: (x, z) by a, then (y, z) by b.
  auto turn = [&](const TVectorRecord& r) {
    double x = r.x, y = r.y, z = r.z;
    const double x1 = x * std::cos(a) - z * std::sin(a), z1 = x * std::sin(a) + z * std::cos(a);
    const double y1 = y * std::cos(b) - z1 * std::sin(b), z2 = y * std::sin(b) + z1 * std::cos(b);
    return TRec{r.type, float(x1), float(y1), float(z2)};
  };
  const TRec p1 = turn(in[1]), p2 = turn(in[5]), p3 = turn(in[7]), p4 = turn(in[9]);
  const float shiftedA = float(0.05f + b), shiftedB = float(-0.1f + a);
  const std::vector<TRec> want = {
      {155, 33, 0, 2},
      // A point ahead of the first angle record: a zero angle record and a
      // contour start at it, then the zero record again.
      {131, 0, 0, 0}, {11, p1.x, p1.y, 0}, {131, 0, 0, 0}, p1,
      // The contour start is rebuilt from the first point after it.
      {131, 0, 0, 0}, {11, p2.x, p2.y, 0}, {131, shiftedA, shiftedB, 0}, p2,
      {131, shiftedA, shiftedB, 0}, p3,
      // Type 27 starts a contour as well.
      {131, 0, 0, 0}, {11, p4.x, p4.y, 0}, {131, shiftedA, shiftedB, 0}, p4};
  const std::vector<TRec> got = ToRecs(out);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5);
    EXPECT_NEAR(got[i].z, want[i].z, 1e-5);
  }
}

TEST_F(MultiAxisProjectionTest, ReferenceTiltsFromARealFollowing) {
  const TReliefGrid g = TwistedGrid();
  TProjectionParams p = Params();
  p.StepX = p.StepY = kStep;
  // Each reference point alone, then both as the correction writes them.
  auto contactTilts = [&](float x, float y, float& aA, float& aB) {
    std::vector<TVectorRecord> out;
    ASSERT_EQ(FollowRecordsWithTiltedTool(g, false, {{kRecContourStart, x, y, 0}, {kRec3DPoint, x, y, 0}}, p, 1, 0,
                                          kTiltFilterPlain, out),
              kTiltDone);
    ASSERT_GE(out.size(), 6u);
    aA = out[4].x;  // the angle record of the contact
    aB = out[4].y;
  };
  float a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  contactTilts(7, 3, a1, b1);
  contactTilts(7, 6, a2, b2);
  ASSERT_GT(std::fabs(b2 - b1), 0.05f) << "the fixture's X slope differs between the points";
  std::vector<TVectorRecord> out;
  ASSERT_EQ(FollowRecordsWithTiltedTool(g, false,
                                        {{kRecContourStart, 7, 3, 0}, {kRec3DPoint, 7, 3, 0},
                                         {kRecContourStart, 7, 6, 0}, {kRec3DPoint, 7, 6, 0}},
                                        p, 0, 0, kTiltFilterPlain, out),
            kTiltDone);
  double a = 0, b = 0;
  ASSERT_TRUE(ReadReferenceTilts(out, a, b));
  EXPECT_NEAR(a, double(b2) - b1, 1e-6);
  EXPECT_NEAR(b, double(a2) - a1, 1e-6);
  // One point alone gives no difference.
  out.resize(6);
  EXPECT_FALSE(ReadReferenceTilts(out, a, b));
}

TEST_F(MultiAxisProjectionTest, CorrectionWithoutOffsetsAndWithOnlyTheYOffset) {
  std::ofstream(screen_->Dir() / "RELAR0.TMR", std::ios::binary | std::ios::trunc) << GridBytes(TwistedGrid());
  // The source: a line at x 7 from y 3 to y 5 (centre y 4).
  Write("VekAR2.TMP", {{11, 7, 3, 0}, {10, 7, 5, 0}});
  const std::vector<TRec> path = {{131, 0, 0, 0}, {11, 7, 3, 0}, {131, 0.1f, 0.2f, 0}, {12, 7, 3, 1},
                                  {131, 0.1f, 0.2f, 0}, {12, 7, 5, 1}};
  Write("PLayer0.TMP", path);
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  p.StepX = p.StepY = kStep;

  // Both offsets 0: no reference points, no menu, the path stays.
  p.ReferenceOffsetX = p.ReferenceOffsetY = 0;
  CorrectProjectionTilt(p);
  EXPECT_FALSE(Exists(kTiltReferenceName));
  EXPECT_EQ(ToRecs(Records("PLayer0.TMP")), path);

  // Only the y offset: line 1 does nothing, OK writes the path turned by A
  // (from the X slopes at y 4 and 6) and B.
  p.ReferenceOffsetY = 2;
  // Enter takes the preset line 1; Up goes round to line 3 (OK).
  screen_->UseScript("key Enter\nkey Up\nkey Enter\n");
  CorrectProjectionTilt(p);
  const std::vector<TVectorRecord> reference = Records(kTiltReferencePathName);
  double a = 0, b = 0;
  ASSERT_TRUE(ReadReferenceTilts(reference, a, b));
  EXPECT_GT(std::fabs(a), 0.01);
  std::vector<TVectorRecord> original;
  for (const TRec& r : path) original.push_back({uint8_t(r.type), r.x, r.y, r.z});
  const std::vector<TRec> want = ToRecs(RotateTiltedRecords(original.data(), int32_t(original.size()), a, b));
  const std::vector<TRec> got = ToRecs(Records("PLayer0.TMP"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_NE(got, path);
}

// A drawing of a lone contour start holds nothing to project: 42 before the
// tool values are asked, nothing written.
TEST_F(MultiAxisProjectionTest, ASourceWithoutAPathIsRefusedWith42) {
  std::ofstream(screen_->Dir() / "RELAR0.TMR", std::ios::binary | std::ios::trunc) << GridBytes(TwistedGrid());
  Write("VekAR2.TMP", {{11, 4, 3, 0}});
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  screen_->UseScript("key Enter\nkey F1\n");  // the refusal; the tool values form would take F1
  ProjectOntoReliefMultiAxis(p);
  EXPECT_FALSE(Exists("PLayer0.TMP"));
  const std::vector<std::string> shown = uitest::TranscriptBoxes(Transcript());
  ASSERT_EQ(shown.size(), 1u) << Transcript();
  EXPECT_NE(shown[0].find("Nichts zu bearbeiten"), std::string::npos) << shown[0];
}

TEST_F(MultiAxisProjectionTest, ProjectionRunWritesTheTiltedPathBehindItsHeader) {
  std::ofstream(screen_->Dir() / "RELAR0.TMR", std::ios::binary | std::ios::trunc) << GridBytes(TwistedGrid());
  Write("VekAR2.TMP", {{11, 4, 3, 0}, {10, 9, 3, 0}});
  Write("PLayer3.TMP", {{11, 1, 1, 0}});
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  p.StepX = p.StepY = kStep;
  p.PlungeDepth = 0.3f;
  p.ReferenceOffsetX = p.ReferenceOffsetY = 0;
  TToolRecord tool;
  ReadToolRecord(tool, 0);
  tool.ballRadius = 1;
  tool.feedXY = 100;
  tool.changeStation = 1;
  WriteToolRecord(tool, 0);
  // The tool values form, confirmed as it stands.
  screen_->UseScript("key F1\n");
  ProjectOntoReliefMultiAxis(p);
  ASSERT_TRUE(Exists("PLayer0.TMP")) << Transcript();
  const std::vector<TRec> got = ToRecs(Records("PLayer0.TMP"));
  ASSERT_GT(got.size(), 13u);
  size_t angles = 0, points = 0;
  for (size_t i = 12; i < got.size(); ++i) {
    if (got[i].type == 131) ++angles;
    if (got[i].type == 11 || got[i].type == 12) {
      ++points;
      EXPECT_EQ(got[i - 1].type, 131) << i;
    }
  }
  EXPECT_EQ(angles, points);
  EXPECT_GE(points, 6u);
  EXPECT_FALSE(Exists("PLayer3.TMP"));
  EXPECT_EQ(Params().ReliefOutputMode, 0);
}

}  // namespace

}  // namespace multi_axis_projection_test

// The line engraving: the settings block and its defaults, the line kinds,
// the spline records (control points kept, taken out, rebuilt at any
// resolution), the write-back of an edited line that leaves the objects
// after it whole, the Z keys and scroll steps, the nearest point, the point
// table's paging, freehand strokes, and a line drawn with the mouse and
// engraved against its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "support/kept_globals.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/textures/line_engraving.h"
#include "relief/textures/line_engraving_input.h"
#include "relief_textures/texture_test_support.h"
#include "model/curve_through_points.h"

namespace line_engraving_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

float FloatAt(const uint8_t* block, int at) {
  float v = 0;
  std::memcpy(&v, block + at, sizeof v);
  return v;
}

// --- the settings ---------------------------------------------------------------------------------

TEST(LineEngravingSettings, ABlockNeverWrittenReadsTheDefaultsAndKeepsTheZCourse) {
  uint8_t block[kLineEngravingBlockBytes] = {};
  const float start = 2.5f, end = 0.75f;
  std::memcpy(block + 279, &start, 4);
  std::memcpy(block + 283, &end, 4);
  TLineEngravingSettings s;
  s.profileName = "X";
  DecodeLineEngravingBlock(block, s);
  EXPECT_EQ(s.profileName, "#Rad003.000");
  EXPECT_EQ(+s.mode, 5);
  EXPECT_EQ(+s.endShape, 1);
  EXPECT_EQ(+s.lineKind, 3);
  EXPECT_EQ(s.currentZ, 0.2f);
  EXPECT_EQ(s.upperLimit, 10.0f);
  EXPECT_EQ(s.lowerLimit, 0.0f);
  EXPECT_EQ(s.zStep, 0.05f);
  EXPECT_EQ(s.levelUnit, 0.0390625f);
  EXPECT_EQ(s.courseStartZ, start);
  EXPECT_EQ(s.courseEndZ, end);
}

TEST(LineEngravingSettings, FieldsStandAtTheirOffsetsAndReadBack) {
  TLineEngravingSettings s;
  s.profileName = "C:\\TORV\\PROJECT\\RILLE.PLI";
  s.mode = 0x84;
  s.endShape = 0;
  s.lineKind = 2;
  s.currentZ = 1.5f;
  s.upperLimit = 4;
  s.lowerLimit = -1;
  s.zStep = 0.25f;
  s.levelUnit = 5.0f / 256;
  s.courseStartZ = 3;
  s.courseEndZ = 7;
  uint8_t block[kLineEngravingBlockBytes];
  EncodeLineEngravingBlock(s, block);
  EXPECT_EQ(block[0], s.profileName.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 1), block[0]), s.profileName);
  EXPECT_EQ(block[256], 0x84);
  EXPECT_EQ(block[257], 0);
  EXPECT_EQ(block[258], 2);
  const struct {
    int at;
    float value;
  } floats[] = {{259, 1.5f}, {263, 4}, {267, -1}, {271, 0.25f}, {275, 5.0f / 256}, {279, 3}, {283, 7}};
  for (const auto& f : floats) EXPECT_EQ(FloatAt(block, f.at), f.value) << f.at;
  TLineEngravingSettings back;
  DecodeLineEngravingBlock(block, back);
  EXPECT_EQ(back.profileName, s.profileName);
  EXPECT_EQ(+back.mode, 0x84);
  EXPECT_EQ(back.zStep, 0.25f);
  EXPECT_EQ(back.courseEndZ, 7.0f);
}

TEST(LineEngravingSettings, AFloatThatIsNoNumberReadsAsItsDefault) {
  TLineEngravingSettings s;
  s.currentZ = 3;
  uint8_t block[kLineEngravingBlockBytes];
  EncodeLineEngravingBlock(s, block);
  const float nan = NAN;
  std::memcpy(block + 259, &nan, 4);
  std::memcpy(block + 263, &nan, 4);
  block[0] = 255;  // the longest name the block holds
  TLineEngravingSettings back;
  DecodeLineEngravingBlock(block, back);
  EXPECT_EQ(back.currentZ, 0.2f);
  EXPECT_EQ(back.upperLimit, 10.0f);
  EXPECT_EQ(back.profileName.size(), 255u);
}

TEST(LineEngravingKinds, SuffixPictureAndStep) {
  const struct {
    int kind;
    const char* suffix;
    const char* picture;
    int next;
  } cases[] = {{0, "", "", 1},
               {1, " Posit.", "POSITE", 2},
               {2, " FreiH.", "LinieFreihand", 3},
               {3, " Spline", "SPLINE", 1},
               {4, "", "", 1},
               {255, "", "", 1}};
  for (const auto& c : cases) {
    EXPECT_STREQ(GetLineKindSuffix(c.kind), c.suffix) << c.kind;
    EXPECT_STREQ(GetLineKindPicture(c.kind), c.picture) << c.kind;
    EXPECT_EQ(NextLineKind(uint8_t(c.kind)), c.next) << c.kind;
  }
}

// --- the spline records ---------------------------------------------------------------------------

// A stored spline: start, first point as 3D point and control, one span of
// two curve points, its control.
const TRecs kStoredSpline = {Rec(kRecContourStart, 0, 0, -1001), Rec(kRec3DPoint, 0, 0, 0.2f),
                             Rec(kRecLinePoint, 0, 0, 0.2f),     Rec(kRec3DPoint, 1, 1, 0.3f),
                             Rec(kRec3DPoint, 2, 0, 0.4f),       Rec(kRecLinePoint, 2, 0, 0.4f)};

TEST(LineEngravingRecords, ControlRecordsTakenOutOrKeptInOrder) {
  TRecs r = kStoredSpline;
  RemoveSplineControlRecords(r);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].type, kRecContourStart);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].type, kRec3DPoint) << i;
  EXPECT_EQ(float(r[3].x), 2.0f);
  r = kStoredSpline;
  KeepSplineControlRecords(r);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].type, kRecContourStart);
  EXPECT_EQ(float(r[0].z), -1001.0f) << "the object number stays";
  EXPECT_EQ(float(r[1].x), 0.0f);
  EXPECT_EQ(float(r[2].x), 2.0f);
}

// Four control points P0..P3 rebuilt at several resolutions: the first point
// twice (3D point and control), 3n curve points, a control record at P1, P2
// and P3 right after the curve point that reaches it.
TEST(LineEngravingRecords, ASplineRebuiltHasThreeSpansOfTheResolution) {
  const TRecs controls = {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 0, 0, 0.2f),
                          Rec(kRecLinePoint, 10, 5, 0.4f), Rec(kRecLinePoint, 20, 0, 0.6f),
                          Rec(kRecLinePoint, 30, 5, 0.8f)};
  for (int n : {2, 5, 80}) {
    TRecs r = controls;
    RebuildSplineLine(r, n);
    ASSERT_EQ(r.size(), size_t(1 + 2 + 3 * n + 3)) << n;
    EXPECT_EQ(r[0].type, kRecContourStart);
    EXPECT_EQ(float(r[0].z), -1001.0f);
    EXPECT_EQ(r[1].type, kRec3DPoint);
    EXPECT_EQ(r[2].type, kRecLinePoint);
    for (int span = 0; span < 3; ++span) {
      const size_t end = size_t(3 + (span + 1) * n + span);  // the control after the span's n points
      ASSERT_EQ(r[end].type, kRecLinePoint) << n << " span " << span;
      EXPECT_EQ(float(r[end].x), float(controls[size_t(span + 2)].x)) << n << " span " << span;
      EXPECT_EQ(float(r[end].z), float(controls[size_t(span + 2)].z));
      const TVectorRecord& reached = r[end - 1];
      EXPECT_EQ(reached.type, kRec3DPoint);
      EXPECT_NEAR(float(reached.x), float(controls[size_t(span + 2)].x), 1e-4) << "the curve reaches the point";
      EXPECT_NEAR(float(reached.z), float(controls[size_t(span + 2)].z), 1e-4);
    }
    // The curve's z rises between the points as the points do.
    EXPECT_GT(float(r[4].z), 0.2f);
  }
  // The same curve as the curve engine's own fit through the points.
  TRecs r = controls;
  RebuildSplineLine(r, 5);
  std::vector<TVectorRecord> given(controls.begin() + 1, controls.end()), fit(40);
  int32_t count = 0;
  FitCurveThroughPoints(given.data(), 4, 5, count, fit.data(), 40);
  ASSERT_EQ(count, 16);
  TRecs curve;
  for (size_t i = 3; i < r.size(); ++i)
    if (r[i].type == kRec3DPoint) curve.push_back(r[i]);
  ASSERT_EQ(curve.size(), 15u);
  for (size_t i = 0; i < curve.size(); ++i) {
    EXPECT_FLOAT_EQ(curve[i].x, fit[i + 1].x) << i;
    EXPECT_FLOAT_EQ(curve[i].y, fit[i + 1].y) << i;
  }
}

// A spline of one point keeps it; of two points it is one straight span
// (evenly spaced, Z along the line); of three, two spans that are the curve
// engine's own fit through them; a last point on the one before adds
// nothing.
TEST(LineEngravingRecords, ASplineOfTwoOrThreePointsRunsThroughThem) {
  TRecs one = {Rec(kRecContourStart, 0, 0, -1002), Rec(kRecLinePoint, 0, 0, 0)};
  RebuildSplineLine(one, 5);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[1].type, kRec3DPoint);
  EXPECT_EQ(one[2].type, kRecLinePoint);

  for (int n : {2, 5, 80}) {
    TRecs two = {Rec(kRecContourStart, 0, 0, -1002), Rec(kRecLinePoint, 2, 1, 0.2f), Rec(kRecLinePoint, 12, 6, 0.7f)};
    RebuildSplineLine(two, n);
    ASSERT_EQ(two.size(), size_t(1 + 2 + n + 1)) << n;
    EXPECT_EQ(float(two[0].z), -1002.0f);
    for (int i = 1; i <= n; ++i) {
      const TVectorRecord& q = two[size_t(2 + i)];
      const float t = float(i) / float(n);
      EXPECT_EQ(q.type, kRec3DPoint) << n << " " << i;
      EXPECT_NEAR(float(q.x), 2 + 10 * t, 1e-4) << n << " " << i;
      EXPECT_NEAR(float(q.y), 1 + 5 * t, 1e-4) << n << " " << i;
      EXPECT_NEAR(float(q.z), 0.2f + 0.5f * t, 1e-5) << n << " " << i;
    }
    EXPECT_EQ(two.back().type, kRecLinePoint);
    EXPECT_EQ(float(two.back().x), 12.0f);
  }

  const TRecs controls = {Rec(kRecContourStart, 0, 0, -1002), Rec(kRecLinePoint, 0, 0, 0.2f),
                          Rec(kRecLinePoint, 10, 5, 0.4f), Rec(kRecLinePoint, 20, 0, 0.6f)};
  TRecs three = controls;
  RebuildSplineLine(three, 5);
  ASSERT_EQ(three.size(), size_t(1 + 2 + 2 * 5 + 2));
  EXPECT_EQ(three[8].type, kRecLinePoint);
  EXPECT_EQ(float(three[8].x), 10.0f);
  EXPECT_EQ(three.back().type, kRecLinePoint);
  EXPECT_EQ(float(three.back().x), 20.0f);
  std::vector<TVectorRecord> given(controls.begin() + 1, controls.end()), fit(20);
  int32_t count = 0;
  FitCurveThroughPoints(given.data(), 3, 5, count, fit.data(), 20);
  ASSERT_EQ(count, 11);
  TRecs curve;
  for (size_t i = 3; i < three.size(); ++i)
    if (three[i].type == kRec3DPoint) curve.push_back(three[i]);
  ASSERT_EQ(curve.size(), 10u);
  for (size_t i = 0; i < curve.size(); ++i) {
    EXPECT_FLOAT_EQ(curve[i].x, fit[i + 1].x) << i;
    EXPECT_FLOAT_EQ(curve[i].y, fit[i + 1].y) << i;
    EXPECT_FLOAT_EQ(curve[i].z, fit[i + 1].z) << i;
  }

  TRecs repeated = {Rec(kRecContourStart, 0, 0, -1002), Rec(kRecLinePoint, 3, 3, 0), Rec(kRecLinePoint, 3, 3, 0)};
  RebuildSplineLine(repeated, 5);
  EXPECT_EQ(repeated.size(), 3u) << "a second point on the first adds nothing";
  TRecs none = {Rec(kRecContourStart, 0, 0, -1002)};
  RebuildSplineLine(none, 5);
  EXPECT_EQ(none.size(), 1u);
}

// --- ZAkt -------------------------------------------------------------------------------------------

TEST(LineEngravingZ, AScrollStepFirstRoundsToTheStepHalvesToEven) {
  const struct {
    float z, step;
    int32_t remembered, position;
    bool changed;
    float want;
  } cases[] = {
      {0.23f, 0.05f, 100, 100, false, 0.23f},  // no move: nothing
      {0.23f, 0.05f, 100, 99, true, 0.30f},    // 0.25 + one step up
      {0.23f, 0.05f, 100, 101, true, 0.20f},   // 0.25 - one step
      {1.25f, 0.5f, 10, 10 - 0, false, 1.25f},
      {1.25f, 0.5f, 10, 8, true, 2.0f},   // 2.5 rounds to 2: 1.0 + 2 steps
      {1.75f, 0.5f, 10, 11, true, 1.5f},  // 3.5 rounds to 4: 2.0 - 1 step
  };
  for (const auto& c : cases) {
    int32_t remembered = c.remembered;
    float z = c.z;
    EXPECT_EQ(ScrollStepZ(remembered, c.position, z, c.step), c.changed) << c.z << " " << c.position;
    EXPECT_NEAR(z, c.want, 1e-5) << c.z << " " << c.position;
    EXPECT_EQ(remembered, c.position);
  }
}

// --- the point table --------------------------------------------------------------------------------

TEST(LineEngravingTable, PagesAndFieldsOfTwentyFivePoints) {
  struct TStep {
    int code;
    int32_t point, field, top;
  };
  const struct {
    TPointTableCursor start;
    std::vector<TStep> steps;
  } cases[] = {
      // One page forward from point 0: point 10 in the first row, then 20, then the last.
      {{0, 0, 0}, {{6, 10, 0, 10}, {6, 20, 0, 20}, {6, 24, 0, 20}, {7, 14, 0, 10}, {7, 4, 0, 0}, {7, 0, 0, 0}}},
      // Fields: X -> Y -> Z -> X of the next row; past the last row by one row.
      {{9, 1, 0}, {{2, 9, 2, 0}, {121, 10, 0, 1}, {122, 9, 2, 1}, {4, 8, 2, 1}, {5, 9, 2, 1}}},
      // At X of row 0 a previous field stays; at Z of the last row a next one stays.
      {{0, 0, 0}, {{122, 0, 0, 0}, {4, 0, 0, 0}}},
      {{24, 2, 20}, {{2, 24, 2, 20}, {5, 24, 2, 20}}},
  };
  for (const auto& c : cases) {
    TPointTableCursor cursor = c.start;
    for (const TStep& s : c.steps) {
      StepPointTable(cursor, s.code, 25);
      EXPECT_EQ(cursor.point, s.point) << "code " << s.code;
      EXPECT_EQ(cursor.field, s.field) << "code " << s.code;
      EXPECT_EQ(cursor.top, s.top) << "code " << s.code;
    }
  }
}

// --- in the relief window -------------------------------------------------------------------------------

class LineEngraving : public texturetest::TextureWindow {
 protected:
  void SetUp() override {
    TextureWindow::SetUp();
    keptResolution_ = ArcResolution;
    ASSERT_NE(ParamImage, nullptr);
  }
  void TearDown() override {
    ArcResolution = keptResolution_;
    TextureWindow::TearDown();
  }
  // Block 28 with a linear profile of the project folder and the kind given.
  void PutSettings(uint8_t kind, float currentZ, float step) {
    TLineEngravingSettings s;
    s.profileName = ProjectFolder() + "LIN.PLI";
    s.lineKind = kind;
    s.currentZ = currentZ;
    s.zStep = step;
    WriteLineEngravingSettings(s);
  }
  static std::string ClickEditRow(int row, const TLineEngravingParams& p = {}) {
    TPopupList list;
    BuildLineEngravingEditPopup(p, list);
    return ClickPopupRow(list, row);
  }
  static std::string ClickSetUpRow(int row, const TLineEngravingSettings& s = {}) {
    TPopupList list;
    BuildLineEngravingSetUpPopup(s, list);
    return ClickPopupRow(list, row);
  }
  static std::string RightClickWorld(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    const std::string at = std::to_string(sx) + " " + std::to_string(sy);
    return "move " + at + "\nclick " + at + " right\n";
  }
  uint8_t keptResolution_ = 0;
};

TEST_F(LineEngraving, TheZKeysStopAtTheLimitsAndTheScrollIsHeldWithinThem) {
  TLineEngravingSettings s;
  s.upperLimit = 1;
  s.lowerLimit = 0;
  s.zStep = 0.25f;
  const struct {
    float z;
    uint8_t key;
    int32_t scroll;  // from the middle
    float want;
  } cases[] = {{1, 61, 0, 1},     {0.9f, 61, 0, 1},  {0.5f, 61, 0, 0.75f}, {0, 62, 0, 0},
               {0.1f, 62, 0, 0},  {0.5f, 0, -3, 1},  {0.5f, 0, 5, 0},     {0.5f, 0, -1, 0.75f}};
  for (const auto& c : cases) {
    ResetScrollForZ();
    s.currentZ = c.z;
    ChangeCurrentZ(s, c.key, ScrollPosition + c.scroll);
    EXPECT_NEAR(s.currentZ, c.want, 1e-6) << c.z << " key " << +c.key << " scroll " << c.scroll;
  }
}

TEST_F(LineEngraving, TheNearestPointIsAStrictlyNearerLineOr3DPoint) {
  const TRecs r = {Rec(kRecContourStart, 5, 5), Rec(kRec3DPoint, 0, 0, 1), Rec(kRecLinePoint, 2, 0, 2),
                   Rec(kRec3DPoint, 2, 0, 3), Rec(kRecLinePoint, 10, 10, kPenUpZ)};
  const struct {
    float x, y;
    int32_t index;
    float z;
  } cases[] = {{9, 9, 4, kPenUpZ}, {5, 5, 2, 2}, {1.9f, 0, 2, 2}, {0.1f, 0.1f, 1, 1}, {1, 0, 1, 1}};
  for (const auto& c : cases) {
    TVectorRecord found;
    EXPECT_EQ(FindNearestLinePoint(r, c.x, c.y, found), c.index) << c.x << " " << c.y;
    EXPECT_EQ(float(found.z), c.z);
  }
  TVectorRecord found;
  EXPECT_EQ(FindNearestLinePoint({Rec(kRecContourStart, 5, 5)}, 5, 5, found), 0);
  EXPECT_EQ(found.type, kRecContourStart);
  EXPECT_EQ(float(found.x), 0.0f);
}

TEST_F(LineEngraving, TwoFreehandStrokesGiveOneStartAndOnePenUpEveryPointKept) {
  TRecs first = {Rec(kRecContourStart, 1, 1), Rec(kRec3DPoint, 1, 1, 0.5f)};
  for (int i = 1; i <= 1500; ++i) first.push_back(Rec(kRec3DPoint, 1 + 0.01f * float(i), 1, 0.5f));
  const TRecs second = {Rec(kRecContourStart, 5, 5), Rec(kRec3DPoint, 5, 5, 1), Rec(kRecLinePoint, 6, 6, 1.5f),
                        Rec(kRecArc, 1, 2, 3)};
  EmptyVectorFile(kVectorStoreName);
  StartLineInput();
  PutRecords(kFreehandStrokeFile, first);
  AppendFreehandStroke(kFreehandStrokeFile, true);
  PutRecords(kFreehandStrokeFile, second);
  AppendFreehandStroke(kFreehandStrokeFile, false);
  FlushLinePointRecords();
  const TRecs line = Records(kVectorStoreName);
  ASSERT_EQ(line.size(), first.size() + 3);
  int starts = 0, penUps = 0;
  for (const TVectorRecord& r : line) {
    starts += r.type == kRecContourStart;
    penUps += r.type == kRecLinePoint && r.z == kPenUpZ;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(penUps, 1);
  EXPECT_EQ(float(line[0].z), 0.0f);
  EXPECT_EQ(line[first.size()].type, kRecLinePoint) << "the pen-up where the second stroke begins";
  EXPECT_EQ(float(line[first.size()].x), 5.0f);
  EXPECT_EQ(line.back().type, kRec3DPoint);
  EXPECT_EQ(float(line.back().z), 1.5f);
}

// A spline edited after the curve resolution changed: its object holds
// another count of records, and the object after it stays byte for byte.
TEST_F(LineEngraving, AnEditedLineOfAnotherLengthLeavesTheNextObjectWhole) {
  const TRecs controls = {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 2, 2, 0.2f),
                          Rec(kRecLinePoint, 10, 6, 0.4f), Rec(kRecLinePoint, 20, 2, 0.6f),
                          Rec(kRecLinePoint, 30, 6, 0.8f)};
  TRecs drawn = controls;
  RebuildSplineLine(drawn, 5);
  const TRecs next = replaytest::Square(5, 5, 10, -1002);
  PutRecords(replaytest::kListName, replaytest::Join({drawn, next}));
  const std::string nextBytes = replaytest::RecordBytes(next);
  for (int n : {20, 2, 80}) {
    TRecs edited = controls;
    RebuildSplineLine(edited, n);
    PutRecords(kVectorStoreName, edited);
    ASSERT_TRUE(WriteBackEditedLine()) << n;
    const std::string list = Get(replaytest::kListName);
    const std::string editedBytes = replaytest::RecordBytes(edited);
    ASSERT_EQ(list.size(), editedBytes.size() + nextBytes.size()) << n;
    EXPECT_EQ(list.substr(0, editedBytes.size()), editedBytes) << n;
    EXPECT_EQ(list.substr(editedBytes.size()), nextBytes) << n;
  }
  // More than 5000 records are written back whole.
  TRecs longLine = {Rec(kRecContourStart, 0, 0, -1001)};
  for (int i = 0; i < 6000; ++i) longLine.push_back(Rec(kRec3DPoint, 0.001f * float(i), 1, 0.5f));
  PutRecords(kVectorStoreName, longLine);
  ASSERT_TRUE(WriteBackEditedLine());
  EXPECT_EQ(Get(replaytest::kListName), replaytest::RecordBytes(longLine) + nextBytes);
}

// A positions line of three points drawn with the mouse, "=" raising ZAkt
// between them, the last given with the right button: its records, its
// property line, the groove (numpy) and its replay byte for byte.
TEST_F(LineEngraving, APositionsLineDrawnWithTheMouseIsEngravedAndReplayed) {
  PutFlatRelief();
  PutSettings(kLinePositions, 1, 0.5f);
  int16_t sx = 0, sy = 0;
  WorldToScreen(28, 15, sx, sy);
  const std::string right = std::to_string(sx) + " " + std::to_string(sy);
  Script(ClickWorld(8, 15) + "wait 20\nkey =\nwait 20\n" + ClickWorld(18, 15) + "wait 20\nkey =\nwait 20\n" +
         "move " + right + "\nclick " + right + " right\n");
  CreateLineEngraving();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 1 5 0 1");
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 4u);
  const struct {
    uint8_t type;
    float x, z;
  } want[] = {{kRecContourStart, 8, -1001}, {kRec3DPoint, 8, 1}, {kRec3DPoint, 18, 1.5f}, {kRec3DPoint, 28, 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].type, want[i].type) << i;
    EXPECT_NEAR(float(list[i].x), want[i].x, 0.07f) << i;
    EXPECT_NEAR(float(list[i].y), 15, 0.07f) << i;
    EXPECT_NEAR(float(list[i].z), want[i].z, 1e-6) << i;
  }
  TLineEngravingSettings kept;
  ReadLineEngravingSettings(kept);
  EXPECT_EQ(kept.currentZ, 2.0f) << "ZAkt stays for the next line";
  EXPECT_EQ(Records(kVectorStoreName).size(), 0u);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "RO000001.TMR"));
  const std::string made = Get("RELAR0.TMR");
  Put("LINE.TMP", replaytest::RecordBytes(list));
  std::vector<std::string> lines;
  EXPECT_TRUE(Check({"engraving", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf("LINE.TMP"),
                     HostOf("PROJECT/LIN.PLI"), "5"}, &lines));
  EXPECT_GT(NumberAfter(lines, "engraved"), 40);
  EXPECT_EQ(NumberAfter(lines, "deepest"), 200) << "2 mm at the last point";
  // The replay from the list without the copy.
  Put("RELAR0.TMR", before_);
  std::filesystem::remove(dir_ / "RO000001.TMR");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayLineEngraving(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Get("RELAR0.TMR") == made) << "the replay engraves the same groove";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "RO000001.TMR"));
}

// The same line on a disk that fills after each budget in turn, from no
// room to the room a whole run uses: a line that does not stand whole in
// the list engraves nothing, the relief stays as it was, the list keeps no
// part of it, and the failed write is told.
TEST_F(LineEngraving, ALineTheDiskCannotTakeEngravesNothing) {
  const auto run = [this](int64_t budget) {
    PutFlatRelief();
    PutSettings(kLinePositions, 1, 0.5f);
    Put(replaytest::kListName, "");
    Put(kVectorStoreName, "");
    std::filesystem::remove(dir_ / "transcript.txt");
    int16_t sx = 0, sy = 0;
    WorldToScreen(28, 15, sx, sy);
    const std::string right = std::to_string(sx) + " " + std::to_string(sy);
    Script(ClickWorld(8, 15) + "wait 20\n" + ClickWorld(18, 15) + "wait 20\nmove " + right + "\nclick " + right +
           " right\nkey Enter\n");
    plat::gDiskBytesLeft = budget;
    CreateLineEngraving();
    const int64_t left = plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = -1;
    ErrorCode = 0;
    return left;
  };
  constexpr int64_t kRoom = int64_t(1) << 40;
  const int64_t used = kRoom - run(kRoom);
  ASSERT_EQ(Records(replaytest::kListName).size(), 4u) << "the line reaches the list when there is room";
  int failures = 0;
  for (int64_t budget = 0; budget < used; budget += std::max<int64_t>(13, used / 97)) {
    SCOPED_TRACE(budget);
    run(budget);
    if (Records(replaytest::kListName).size() == 4) continue;
    ++failures;
    EXPECT_TRUE(Get("RELAR0.TMR") == before_) << "the relief stays as it was";
    EXPECT_TRUE(Records(replaytest::kListName).empty()) << "the list keeps no part of the line";
    EXPECT_TRUE(Shows(8)) << Transcript();
  }
  EXPECT_GT(failures, 0) << "some budget makes a write fail";
}

// The settings dialog: the kind row steps 3 -> 1 -> 2, a mode row sets the
// mode, OK writes the block; Esc leaves the block as it was.
TEST_F(LineEngraving, TheSettingsDialogStepsTheKindAndKeepsItOnlyWhenLeftByARow) {
  PutSettings(kLineSpline, 0.5f, 0.1f);
  uint8_t before[kLineEngravingBlockBytes];
  GetParamBlock(kLineEngravingBlock, before, kLineEngravingBlockBytes);
  Script(ClickSetUpRow(3) + ClickSetUpRow(3) + "key Esc\n");
  SetUpLineEngraving();
  uint8_t after[kLineEngravingBlockBytes];
  GetParamBlock(kLineEngravingBlock, after, kLineEngravingBlockBytes);
  EXPECT_EQ(std::memcmp(before, after, kLineEngravingBlockBytes), 0) << "Esc keeps the block";
  Script(ClickSetUpRow(3) + ClickSetUpRow(3) + ClickSetUpRow(4) + ClickSetUpRow(kLineEngravingSetUpOkRow));
  SetUpLineEngraving();
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  EXPECT_EQ(+s.lineKind, kLineFreehand);
  EXPECT_EQ(+s.mode, kRelAdd);
  EXPECT_EQ(+s.endShape, 1);
  EXPECT_EQ(s.currentZ, 0.5f);
  EXPECT_EQ(s.profileName, ProjectFolder() + "LIN.PLI");
}

// The list: a positions line (object 1) and a square after it (object 2).
class LineEngravingEdit : public LineEngraving {
 protected:
  void PutList(const TRecs& line, const std::string& property) {
    next_ = replaytest::Square(5, 5, 10, -1002);
    PutRecords(replaytest::kListName, replaytest::Join({line, next_}));
    Put(kPropertyStoreName, "#000001\r\n" + property + "\r\n#000002\r\nRELIEF \"A.HRL\" 0 0 0 1 1 1 0 4\r\n");
    listBefore_ = Get(replaytest::kListName);
    ASSERT_TRUE(CopyListObjectToStore(0));
  }
  TRecs next_;
  std::string listBefore_;
};

const TRecs kPositions = {Rec(kRecContourStart, 8, 15, -1001), Rec(kRec3DPoint, 8, 15, 1),
                          Rec(kRec3DPoint, 18, 15, 1.5f), Rec(kRec3DPoint, 28, 15, 2)};

TEST_F(LineEngravingEdit, OnlyTheEndShapeChangedRewritesTheLineButNotTheRecords) {
  PutList(kPositions, "LINGRA \"LIN.PLI\" 1 5 0 1");
  Script(ClickEditRow(2) + ClickEditRow(kLineEngravingEditApplyRow));
  EditLineEngraving();
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 0 5 0 1");
  EXPECT_TRUE(Get(replaytest::kListName) == listBefore_) << "nothing written back";
  EXPECT_EQ(Records(kVectorStoreName).size(), 0u);
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "an edit does not engrave";
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  EXPECT_EQ(+s.endShape, 0);
  EXPECT_EQ(+s.lineKind, kLinePositions);
}

TEST_F(LineEngravingEdit, EscLeavesTheLineAndTheList) {
  PutList(kPositions, "LINGRA \"LIN.PLI\" 1 5 0 1");
  Script(ClickEditRow(2) + "key Esc\n");
  EditLineEngraving();
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 1 5 0 1");
  EXPECT_TRUE(Get(replaytest::kListName) == listBefore_);
}

// A spline drawn at 5 curve points per span and edited at 12: a control
// point's Z entered anew, the line rebuilt at 12 and put in its place; the
// object after it stays byte for byte.
TEST_F(LineEngravingEdit, ASplineEditedAtAnotherResolutionLeavesTheNextObjectWhole) {
  const TRecs controls = {Rec(kRecContourStart, 2, 10, -1001), Rec(kRecLinePoint, 2, 10, 0.2f),
                          Rec(kRecLinePoint, 10, 18, 0.4f), Rec(kRecLinePoint, 20, 10, 0.6f),
                          Rec(kRecLinePoint, 30, 18, 0.8f)};
  TRecs drawn = controls;
  RebuildSplineLine(drawn, 5);
  PutList(drawn, "LINGRA \"LIN.PLI\" 1 5 0 3");
  ArcResolution = 12;
  Script(ClickEditRow(6) + ClickWorld(20.2f, 10.1f) + "wait 20\ntext 0.9\nkey Enter\nwait 20\n" +
         RightClickWorld(15, 25) + "wait 20\n" + ClickEditRow(kLineEngravingEditApplyRow));
  EditLineEngraving();
  TRecs want = controls;
  want[3].z = 0.9f;
  RebuildSplineLine(want, 12);
  ASSERT_EQ(want.size(), size_t(1 + 2 + 3 * 12 + 3));
  const std::string list = Get(replaytest::kListName);
  const std::string wantBytes = replaytest::RecordBytes(want), nextBytes = replaytest::RecordBytes(next_);
  ASSERT_EQ(list.size(), wantBytes.size() + nextBytes.size());
  EXPECT_TRUE(list.substr(0, wantBytes.size()) == wantBytes) << "the line rebuilt at 12 with the new Z";
  EXPECT_TRUE(list.substr(wantBytes.size()) == nextBytes) << "the next object whole";
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 1 5 0 3");
  EXPECT_EQ(LineOf(2), "RELIEF \"A.HRL\" 0 0 0 1 1 1 0 4");
}

TEST_F(LineEngraving, AnInactiveLineIsPassedOverByTheRecompute) {
  PutRecords(kVectorStoreName, kPositions);
  Put(kPropertyStoreName, "#000001\r\nLINGRA \"LIN.PLI\" 1 133 0 1\r\n");
  ReplayLineEngraving(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "RO000001.TMR"));
}

// A positions line ended with Esc takes the point under the cursor as its
// last; a first point given with the right button ends the command with
// nothing stored and nothing engraved.
TEST_F(LineEngraving, APositionsLineEndedByEscGetsItsLastPointAndARightFirstPointNone) {
  PutFlatRelief();
  PutSettings(kLinePositions, 1, 0.5f);
  int16_t sx = 0, sy = 0;
  WorldToScreen(20, 10, sx, sy);
  Script(ClickWorld(8, 15) + ClickWorld(14, 15) + "move " + std::to_string(sx) + " " + std::to_string(sy) +
         "\nwait 20\nkey Esc\n");
  CreateLineEngraving();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_NEAR(float(list[3].x), 20, 0.07f);
  EXPECT_NEAR(float(list[3].y), 10, 0.07f);
  EXPECT_EQ(list[3].type, kRec3DPoint);
  EXPECT_NE(Get("RELAR0.TMR"), before_);

  Put(replaytest::kListName, "");
  PutFlatRelief();
  CreateEmptyPropertyStore();
  Script(RightClickWorld(8, 15));
  CreateLineEngraving();
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(Records(kVectorStoreName).size(), 0u);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(LineOf(1), "");
}

// Two freehand strokes, each given its linear Z course in the form, and an
// Esc for a third: one start, one pen-up, the courses' heights, the groove
// (numpy) along both strokes.
TEST_F(LineEngraving, TwoFreehandStrokesThroughTheRecorderAndTheZCourse) {
  PutFlatRelief();
  PutSettings(kLineFreehand, 1, 0.5f);
  auto stroke = [](float x1, float y, float x2) {
    std::string s;
    int16_t ax = 0, ay = 0;
    WorldToScreen(x1, y, ax, ay);
    s += "move " + std::to_string(ax) + " " + std::to_string(ay) + "\npress " + std::to_string(ax) + " " +
         std::to_string(ay) + " left\n";
    for (int i = 1; i <= 4; ++i) {
      int16_t bx = 0, by = 0;
      WorldToScreen(x1 + (x2 - x1) * float(i) / 4, y, bx, by);
      s += "move " + std::to_string(bx) + " " + std::to_string(by) + "\nwait 20\n";
    }
    int16_t ex = 0, ey = 0;
    WorldToScreen(x2, y, ex, ey);
    return s + "release " + std::to_string(ex) + " " + std::to_string(ey) + " left\n";
  };
  Script(stroke(5, 8, 25) + "text 1\nkey Enter\ntext 2\nkey F1\n" + stroke(5, 20, 30) +
         "text 0.5\nkey Enter\ntext 0.5\nkey F1\n" + "wait 20\nkey Esc\n");
  CreateLineEngraving();
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 1 5 0 2");
  const TRecs list = Records(replaytest::kListName);
  ASSERT_GE(list.size(), 6u);
  int starts = 0, penUps = 0;
  float highest = 0;
  for (const TVectorRecord& r : list) {
    starts += r.type == kRecContourStart;
    penUps += r.type == kRecLinePoint && r.z == kPenUpZ;
    if (r.type == kRec3DPoint) highest = std::max(highest, float(r.z));
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(penUps, 1);
  EXPECT_NEAR(highest, 2, 1e-4) << "the first stroke's course ends at 2";
  TLineEngravingSettings kept;
  ReadLineEngravingSettings(kept);
  EXPECT_EQ(kept.courseStartZ, 0.5f);
  EXPECT_EQ(kept.courseEndZ, 0.5f);
  Put("LINE.TMP", replaytest::RecordBytes(list));
  std::vector<std::string> lines;
  EXPECT_TRUE(Check({"engraving", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf("LINE.TMP"),
                     HostOf("PROJECT/LIN.PLI"), "5"}, &lines));
  EXPECT_EQ(NumberAfter(lines, "deepest"), 200);
}

// The point table of 25 points: one page forward makes point 10 current,
// its X typed anew, F1 confirms; Esc in a field keeps its value, "Abbruch"
// by the cancel code leaves the points.
TEST_F(LineEngraving, ThePointTablePagesToPointTenAndConfirms) {
  std::vector<TVectorRecord> points;
  for (int i = 0; i < 25; ++i) points.push_back(Rec(kRec3DPoint, float(i), float(2 * i), 0.1f * float(i)));
  std::vector<TVectorRecord> edited = points;
  Script("key PgDn\ntext 7.5\nkey Enter\ntext 8.25\nkey Enter\nkey F1\n");
  ASSERT_TRUE(RunPointTableEditor("Tabelle", edited));
  for (int i = 0; i < 25; ++i) {
    const float x = i == 10 ? 7.5f : float(i), y = i == 10 ? 8.25f : float(2 * i);
    EXPECT_EQ(float(edited[size_t(i)].x), x) << i;
    EXPECT_EQ(float(edited[size_t(i)].y), y) << i;
    EXPECT_FLOAT_EQ(float(edited[size_t(i)].z), 0.1f * float(i)) << i;
  }
  edited = points;
  Script("text 99\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(RunPointTableEditor("Tabelle", edited));
  EXPECT_TRUE(replaytest::RecordBytes(edited) == replaytest::RecordBytes(points));
}

// The point table by the mouse: a click on a value opens that field, the
// arrows of the scroll bar page and step, "OK" confirms and "Abbruch"
// leaves the points as they were.
TEST_F(LineEngraving, ThePointTableAnswersItsMouseClicks) {
  std::vector<TVectorRecord> points;
  for (int i = 0; i < 25; ++i) points.push_back(Rec(kRec3DPoint, float(i), float(2 * i), 0.1f * float(i)));
  // The panel's geometry: 47 columns from 53 cells left of the drawing
  // area's right edge, the rows from text row 7, the scroll bar 17 wide.
  const int column = std::max(DrawingArea.x2 / 8 - 53, 0);
  const int left = 8 * column, right = left + 8 * 47 + 32 + 17, bar = right - 17;
  auto click = [](int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\nwait 20\n";
  };
  const int fieldColumns[3] = {8, 22, 36};
  auto field = [&](int row, int f) { return click(8 * (column + fieldColumns[f] + 4) + 20, 16 * (7 + row) + 8); };
  const std::string ok = click(bar - 15, 64 + 15), cancel = click(bar - 26 - 33, 64 + 15);
  const std::string pageForward = click(right - 8, 112 + 3 * 40 + 20), nextRow = click(right - 8, 112 + 2 * 40 + 20);
  const struct {
    const char* what;
    std::string steps;
    bool confirmed;
    int point, fieldIndex;
    float value;
  } cases[] = {
      {"a click on point 3's Y", field(3, 1) + "text 5\nkey Enter\n" + ok, true, 3, 1, 5},
      {"a page forward, then the first row's X", pageForward + field(0, 0) + "text 9\nkey Enter\n" + ok, true, 10, 0,
       9},
      {"a row down by its arrow", nextRow + "text 4\nkey Enter\n" + ok, true, 1, 0, 4},
      {"point 2's Z", field(2, 2) + "text 4\nkey Enter\n" + ok, true, 2, 2, 4},
      {"typed, then Abbruch", "text 77\nkey Enter\n" + cancel, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<TVectorRecord> edited = points;
    Script(c.steps);
    EXPECT_EQ(RunPointTableEditor("Tabelle", edited), c.confirmed) << c.what;
    for (int i = 0; i < 25; ++i) {
      float want[3] = {float(i), float(2 * i), 0.1f * float(i)};
      if (c.confirmed && i == c.point) want[c.fieldIndex] = c.value;
      EXPECT_FLOAT_EQ(float(edited[size_t(i)].x), want[0]) << c.what << " point " << i;
      EXPECT_FLOAT_EQ(float(edited[size_t(i)].y), want[1]) << c.what << " point " << i;
      EXPECT_FLOAT_EQ(float(edited[size_t(i)].z), want[2]) << c.what << " point " << i;
    }
  }
}

// A spline drawn with the mouse at 6 curve points per span: three points
// after the first, the last with the right button, give 3 x 6 curve points
// and control records at the second, third and fourth point (after the
// first span when the fourth point came, after the last two at the end);
// ended at its third point it has the two spans through its three points.
TEST_F(LineEngraving, ASplineDrawnWithTheMouseHasOneSpanLessThanItsPoints) {
  PutFlatRelief();
  PutSettings(kLineSpline, 0.5f, 0.25f);
  ArcResolution = 6;
  Script(ClickWorld(5, 10) + "wait 20\nkey =\nwait 20\n" + ClickWorld(12, 15) + ClickWorld(20, 10) +
         RightClickWorld(28, 15));
  CreateLineEngraving();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), size_t(1 + 2 + 3 * 6 + 3));
  const size_t controls[] = {2, 9, 16, 23};
  const float x[] = {5, 12, 20, 28}, z[] = {0.5f, 0.75f, 0.75f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[controls[i]].type, kRecLinePoint) << i;
    EXPECT_NEAR(float(list[controls[i]].x), x[i], 0.07f) << i;
    EXPECT_EQ(float(list[controls[i]].z), z[i]) << i;
  }
  int curve = 0;
  for (const TVectorRecord& r : list) curve += r.type == kRec3DPoint;
  EXPECT_EQ(curve, 1 + 18);
  EXPECT_EQ(LineOf(1), "LINGRA \"LIN.PLI\" 1 5 0 3");
  EXPECT_NE(Get("RELAR0.TMR"), before_);

  Put(replaytest::kListName, "");
  CreateEmptyPropertyStore();
  PutFlatRelief();
  Script(ClickWorld(5, 10) + ClickWorld(12, 15) + RightClickWorld(20, 10));
  CreateLineEngraving();
  const TRecs first = Records(replaytest::kListName);
  ASSERT_EQ(first.size(), size_t(1 + 2 + 2 * 6 + 2));
  EXPECT_EQ(first[0].type, kRecContourStart);
  EXPECT_EQ(first[1].type, kRec3DPoint);
  const size_t shortControls[] = {2, 9, 16};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[shortControls[i]].type, kRecLinePoint) << i;
    EXPECT_NEAR(float(first[shortControls[i]].x), x[i], 0.07f) << i;
  }
  EXPECT_NE(Get("RELAR0.TMR"), before_) << "the short line is engraved";
}

// With snapping on, a point given near a drawing point of the snap layer
// is that point.
TEST_F(LineEngraving, APointNearADrawingPointSnapsToItWhenSnappingIsOn) {
  torvtest::TKeptGlobals kept;
  kept.Keep(SnapRadius, SnapLayerSelector);
  PutFlatRelief();
  PutSettings(kLinePositions, 1, 0.5f);
  const TRecs drawing = {Rec(kRecContourStart, 13, 13), Rec(kRecLinePoint, 27, 17)};
  ASSERT_TRUE(WriteVectorRecords(BuildLayerFileName(0), drawing.data(), drawing.size(), false));
  SnapLayerSelector = 0;
  SnapRadius = 16;  // 2 mm at 8 pixels per millimetre
  Script(ClickWorld(13.6f, 13.5f) + ClickWorld(21, 24) + RightClickWorld(26.4f, 16.4f));
  CreateLineEngraving();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(float(list[1].x), 13.0f);
  EXPECT_EQ(float(list[1].y), 13.0f);
  EXPECT_NEAR(float(list[2].x), 21, 0.07f) << "no drawing point near";
  EXPECT_EQ(float(list[3].x), 27.0f);
  EXPECT_EQ(float(list[3].y), 17.0f);
}

// The Z of a point typed in its popup may be picked on the relief instead
// (F2 in the popup): the click on the relief gives the point that cell's
// height; a right click in place of the pick leaves the point's Z.
TEST_F(LineEngraving, APointsZIsPickedOnTheReliefFromItsPopup) {
  const TRecs line = {Rec(kRecContourStart, 8, 15, -1001), Rec(kRec3DPoint, 8, 15, 1), Rec(kRec3DPoint, 18, 15, 1.6f),
                      Rec(kRec3DPoint, 28, 15, 2)};
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(300); }));
  const struct {
    const char* what;
    std::string pick;
    bool modified;
    float z;
  } cases[] = {
      {"picked on the relief", ClickWorld(20, 20), true, 300 * replaytest::kZUnit},
      {"the pick refused", RightClickWorld(20, 20), false, 1.6f},
  };
  for (const auto& c : cases) {
    PutRecords(kVectorStoreName, line);
    TLinePointTools tools;
    tools.zStep = 0.5f;
    Script(ClickWorld(18.2f, 15.1f) + "wait 20\nkey F2\nwait 20\n" + c.pick + "wait 20\n" + RightClickWorld(0, 0));
    EnterLinePointZ(tools);
    EXPECT_EQ(tools.modified, c.modified) << c.what;
    const TRecs r = Records(kVectorStoreName);
    ASSERT_EQ(r.size(), line.size()) << c.what;
    EXPECT_NEAR(float(r[2].z), c.z, 1e-5f) << c.what;
    EXPECT_EQ(float(r[1].z), 1.0f) << c.what;
  }
}

// The point tools on the store: a point moved where the next click is (the
// second point takes the start with it), a point's Z scrolled by the wheel
// (rounded to the step first), each setting the modified flag; a right
// click ends a tool without a change; Esc or a right click while a point
// follows the cursor leaves it where it was.
TEST_F(LineEngraving, PointsMovedAndTheirZScrolledInTheStore) {
  const TRecs line = {Rec(kRecContourStart, 8, 15, -1001), Rec(kRec3DPoint, 8, 15, 1), Rec(kRec3DPoint, 18, 15, 1.6f),
                      Rec(kRec3DPoint, 28, 15, 2)};
  PutRecords(kVectorStoreName, line);
  TLinePointTools tools;
  tools.zStep = 0.5f;
  Script(RightClickWorld(18, 15));
  MoveLinePoints(tools);
  EXPECT_FALSE(tools.modified);
  int16_t escX = 0, escY = 0;
  WorldToScreen(30, 25, escX, escY);
  Script(ClickWorld(18.2f, 15.1f) + "wait 20\nmove " + std::to_string(escX) + " " + std::to_string(escY) +
         "\nwait 20\nkey Esc\nwait 20\n" + ClickWorld(8.1f, 15) + "wait 20\n" + RightClickWorld(30, 25) + "wait 20\n" +
         RightClickWorld(0, 0));
  MoveLinePoints(tools);
  EXPECT_FALSE(tools.modified);
  const TRecs kept = Records(kVectorStoreName);
  ASSERT_EQ(kept.size(), line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(float(kept[i].x), float(line[i].x)) << "Esc and a right click move nothing: " << i;
    EXPECT_EQ(float(kept[i].y), float(line[i].y)) << i;
  }
  Script(ClickWorld(18.2f, 15.1f) + "wait 20\n" + ClickWorld(18, 20) + "wait 20\n" + ClickWorld(8.1f, 15) +
         "wait 20\n" + ClickWorld(6, 12) + "wait 20\n" + RightClickWorld(0, 0));
  MoveLinePoints(tools);
  EXPECT_TRUE(tools.modified);
  TRecs r = Records(kVectorStoreName);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(float(r[2].x), 18, 0.07f);
  EXPECT_NEAR(float(r[2].y), 20, 0.07f);
  EXPECT_EQ(float(r[2].z), 1.6f) << "a move keeps the point's Z";
  for (int i : {0, 1}) {
    EXPECT_NEAR(float(r[size_t(i)].x), 6, 0.07f) << i;
    EXPECT_NEAR(float(r[size_t(i)].y), 12, 0.07f) << i;
  }
  EXPECT_EQ(float(r[0].z), -1001.0f);

  tools.modified = false;
  Script(ClickWorld(18, 20) + "wait 20\nwheel 240\nwait 20\n" + ClickWorld(40, 40) + "wait 20\n" +
         RightClickWorld(0, 0));
  ScrollLinePointZ(tools);
  EXPECT_TRUE(tools.modified);
  r = Records(kVectorStoreName);
  EXPECT_NEAR(float(r[2].z), 2.5f, 1e-5) << "1.6 rounds to 1.5, two notches up";
  EXPECT_EQ(float(r[3].z), 2.0f);
}

// The parameter form of the settings: the upper limit, the current Z and
// the step stored, byte 275 the range in 256 levels; a cancelled form
// changes nothing.
TEST_F(LineEngraving, TheParameterFormStoresTheLimitsAndTheLevelUnit) {
  PutSettings(kLineSpline, 0.5f, 0.1f);
  Script(ClickSetUpRow(2) + "text 5\nkey Enter\ntext 0.3\nkey Enter\ntext 0.25\nkey F1\n" +
         ClickSetUpRow(kLineEngravingSetUpOkRow));
  SetUpLineEngraving();
  TLineEngravingSettings s;
  ReadLineEngravingSettings(s);
  EXPECT_EQ(s.upperLimit, 5.0f);
  EXPECT_EQ(s.currentZ, 0.3f);
  EXPECT_EQ(s.zStep, 0.25f);
  EXPECT_EQ(s.levelUnit, 5.0f / 256);
  TLineEngravingSettings cancelled = s;
  Script("text 7\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(AskLineEngravingParameters(cancelled));
  EXPECT_EQ(cancelled.upperLimit, 5.0f);
  EXPECT_EQ(cancelled.zStep, 0.25f);
}

}  // namespace

}  // namespace line_engraving_test

// The profile curve menu's pieces: the profile check (the rising-x rule with
// its step-back limit), the guide-line entry, the drawing frame and the
// guide lines given back byte for byte, the curve conversion (suffix, point
// files, the 2000-record cut told), the frame contour rule and its failures,
// and the standard profile built from the panel values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/snapping.h"
#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "model/vector_store.h"
#include "profile_test_support.h"
#include "support/arc_sampler_settings.h"
#include "relief/operations/profile_curve_menu.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/depth_profile_editor.h"
#include "support/arc_sampler_settings.h"

namespace profile_curve_menu_test {

namespace {

using profiletest::CurveBytes;
using profiletest::TRec;

TVectorRecord V(uint8_t type, float x, float y) { return TVectorRecord{type, x, y, 0}; }

class ProfileMenu : public relieftest::ReliefWindowTest {
 protected:
  int Count(const std::string& text) const {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  std::vector<TVectorRecord> Records(const std::string& name) const { return ReadAllVectorRecords(name); }
};

// --- the profile rule ---------------------------------------------------------------------------

TEST(ProfileRule, StepsBackAndTypesAreJudgedAsTheCheckSays) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    int32_t fault;
  };
  const float nan = std::nanf("");
  const TCase cases[] = {
      {"back to 9.998 passes", {V(11, 0, 0), V(10, 10, 1), V(10, 9.998f, 2)}, -1},
      {"back to 9.99 fails there", {V(11, 0, 0), V(10, 10, 1), V(10, 9.99f, 2)}, 2},
      {"one record passes", {V(11, 5, 5)}, -1},
      {"Bezier ends count as points", {V(11, 0, 0), V(16, 1, 1), V(10, 2, 0)}, -1},
      {"a second start fails", {V(11, 0, 0), V(10, 1, 1), V(11, 2, 0)}, 2},
      {"a 3D point fails", {V(11, 0, 0), V(12, 1, 1)}, 1},
      {"a lost x fails", {V(11, 0, 0), V(10, nan, 1)}, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FindProfileFault(c.records.data(), int32_t(c.records.size())), c.fault) << c.what;
}

TEST_F(ProfileMenu, AFileThatIsNoProfileShowsMessage300) {
  Put("P.TMP", CurveBytes({{11, 0, 0, 0}, {10, 10, 1, 0}, {10, 9.99f, 2, 0}}, 13));
  Put("Q.PLI", CurveBytes({{11, 0, 0, 0}, {10, 10, 1, 0}, {10, 9.998f, 2, 0}}, 9));
  Script("key Enter\n");
  EXPECT_FALSE(CheckProfileRisesInX("P.TMP"));
  EXPECT_EQ(Count("msgbox|"), 1) << Transcript();
  EXPECT_TRUE(CheckProfileRisesInX("Q.PLI"));
  EXPECT_EQ(Count("msgbox|"), 1) << "no box for a profile";
}

// --- guide lines and the drawing frame -------------------------------------------------------------

TEST(GuideLineValue, NearEntriesFreeSlotsAndAFullList) {
  float list[kGuideLineSlots];
  for (float& v : list) v = kFreeGuideLine;
  list[0] = 10.0005f;
  EXPECT_FALSE(AddGuideLineValue(list, 10.0f)) << "10.0005 already stands within 0.001";
  EXPECT_EQ(list[1], kFreeGuideLine);
  EXPECT_TRUE(AddGuideLineValue(list, 10.002f));
  EXPECT_FLOAT_EQ(list[1], 10.002f);
  for (int i = 2; i < kGuideLinesManaged; ++i) list[i] = float(100 + i);
  EXPECT_FALSE(AddGuideLineValue(list, -50.0f)) << "the first 50 are taken";
  EXPECT_EQ(list[kGuideLinesManaged], kFreeGuideLine) << "slots beyond 50 are never used";
}

TEST_F(ProfileMenu, DrawingFrameTwentyByFiveSetsGuideLinesAndViewAndGivesThemBack) {
  TGuideLineBlock before;
  ReadGuideLineBlock(before);
  before.xLines[0] = 7.5f;
  before.catching = 1;
  WriteGuideLineBlock(before);
  std::vector<uint8_t> block1(sizeof before), block3(50), block3After(50);
  GetParamBlock(1, block1.data(), uint16_t(block1.size()));
  GetParamBlock(3, block3.data(), uint16_t(block3.size()));
  // The form: height 5, width 20.
  Script("text 5\nkey Enter\ntext 20\nkey Enter\n");
  SetUpProfileDrawingFrame();
  TGuideLineBlock g;
  ReadGuideLineBlock(g);
  EXPECT_EQ(int(g.shown), 1);
  EXPECT_EQ(int(g.catching), 1) << "the catch switch stays";
  EXPECT_FLOAT_EQ(float(g.xLines[0]), 0);
  EXPECT_FLOAT_EQ(float(g.xLines[1]), 20);
  EXPECT_EQ(float(g.xLines[2]), kFreeGuideLine) << "the old line 7.5 is cleared";
  EXPECT_FLOAT_EQ(float(g.yLines[0]), 0);
  EXPECT_FLOAT_EQ(float(g.yLines[1]), 5);
  EXPECT_FLOAT_EQ(LayoutArea.minCorner.x, -2);
  EXPECT_FLOAT_EQ(LayoutArea.maxCorner.x, 22);
  EXPECT_FLOAT_EQ(LayoutArea.minCorner.y, -0.5f);
  EXPECT_FLOAT_EQ(LayoutArea.maxCorner.y, 5.5f);
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  EXPECT_FLOAT_EQ(float(block.panel.frameX2), 20);
  EXPECT_FLOAT_EQ(float(block.panel.frameY2), 5);
  // A second frame keeps the first copy of block 1.
  Script("text 3\nkey Enter\ntext 4\nkey Enter\n");
  SetUpProfileDrawingFrame();
  RestoreGuideLinesAndView();
  std::vector<uint8_t> after(sizeof before);
  GetParamBlock(1, after.data(), uint16_t(after.size()));
  EXPECT_EQ(after, block1) << "block 1 restored byte for byte";
  GetParamBlock(3, block3After.data(), uint16_t(block3After.size()));
  EXPECT_EQ(block3After, block3);
  EXPECT_EQ(std::memcmp(&LayoutArea, block3.data() + 14, sizeof LayoutArea), 0) << "the layout area of block 3";
  uint8_t copy[443];
  GetParamBlock(kGuideCopyBlock, copy, sizeof copy);
  EXPECT_EQ(copy[kGuideCopyFlagByte], 0) << "block 44 no longer holds a copy";
}

TEST_F(ProfileMenu, ACancelledFrameFormChangesNothing) {
  std::vector<uint8_t> block1(443);
  GetParamBlock(1, block1.data(), 443);
  const TExtentsPair area = LayoutArea;
  Script("key Esc\n");
  SetUpProfileDrawingFrame();
  std::vector<uint8_t> after(443);
  GetParamBlock(1, after.data(), 443);
  EXPECT_EQ(after, block1);
  EXPECT_EQ(std::memcmp(&area, &LayoutArea, sizeof area), 0);
}

// A curve saved as a profile: one whose lowest point lies off the origin
// offers the move there; yes saves it moved, no as it was, and a curve at
// the origin is saved without the question.
TEST_F(ProfileMenu, ACurveOffTheOriginIsOfferedTheMoveBeforeItIsSaved) {
  const struct {
    const char* what;
    float x0, y0;
    const char* answer;
    bool asked;
    float savedX, savedY;
  } cases[] = {
      {"lowest point (3, 2), yes", 3, 2, "key y\n", true, 0, 0},
      {"lowest point (3, 2), no", 3, 2, "key n\n", true, 3, 2},
      {"at the origin", 0, 0, "", false, 0, 0},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "OUT" + std::to_string(++k) + ".PLI";
    const int asked = Count("Kurve liegt nicht im Nullpunkt.");
    Put("VekAR1.TMP", CurveBytes({{11, c.x0, c.y0 + 1, 0}, {10, c.x0 + 2, c.y0, 0}, {10, c.x0 + 5, c.y0 + 3, 0}}, 13));
    StoreHoldsData = 1;
    Script("text " + name + "\nkey Enter\n" + c.answer);
    SaveSelectionAsProfile("VekAR1.TMP");
    EXPECT_EQ(Count("Kurve liegt nicht im Nullpunkt.") - asked, c.asked ? 1 : 0) << Transcript();
    // A point file: type, x and y, 9 bytes a point.
    const std::string bytes = Get(name);
    ASSERT_EQ(bytes.size(), 27u) << Transcript();
    std::vector<TPointRecord> saved(3);
    std::memcpy(saved.data(), bytes.data(), bytes.size());
    EXPECT_FLOAT_EQ(saved[0].x, c.savedX);
    EXPECT_FLOAT_EQ(saved[0].y, c.savedY + 1);
    EXPECT_FLOAT_EQ(saved[1].x, c.savedX + 2);
    EXPECT_FLOAT_EQ(saved[1].y, c.savedY);
  }
}

// A marked curve drawn with an arc is a profile when it rises in x along the
// arc: it is saved as the points along it, not refused for the arc record.
TEST_F(ProfileMenu, ACurveWithAnArcIsSavedAlongTheArc) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // A line to (5, 0), then a quarter circle about (5, 5) up to (10, 5).
  Put("VekAR1.TMP", CurveBytes({{11, 0, 0, 0}, {10, 5, 0, 0}, {13, 5, -pi / 2, pi / 2}}, 13));
  StoreHoldsData = 1;
  Script("text ARC.PLI\nkey Enter\n");
  SaveSelectionAsProfile("VekAR1.TMP");
  EXPECT_EQ(Count("msgbox|"), 0) << Transcript();
  const std::string bytes = Get("ARC.PLI");
  ASSERT_EQ(bytes.size() % 9, 0u);
  std::vector<TPointRecord> saved(bytes.size() / 9);
  std::memcpy(saved.data(), bytes.data(), bytes.size());
  ASSERT_GT(saved.size(), 4u) << "points along the arc";
  EXPECT_FLOAT_EQ(saved.back().x, 10);
  EXPECT_NEAR(saved.back().y, 5, 1e-3);
  for (size_t i = 2; i < saved.size(); ++i) {
    EXPECT_GT(saved[i].x, saved[i - 1].x) << i;
    EXPECT_NEAR(std::hypot(saved[i].x - 5.0, saved[i].y - 5.0), 5.0, 1e-3) << i;
  }
}

// The generators read the first 2000 points of a profile: a longer curve is
// saved whole, and that only its start counts is said.
TEST_F(ProfileMenu, ACurveLongerThanTheProfilesReadIsSavedWholeAndTold) {
  const struct {
    int points;
    int told;
  } cases[] = {{2000, 0}, {2100, 1}, {8100, 1}};
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    std::vector<TRec> curve;
    // A zigzag: no point lies on the chord of its neighbours, so thinning keeps them all.
    for (int i = 0; i < c.points; ++i) curve.push_back({i == 0 ? 11 : 10, float(i), 0.5f * float(i % 2), 0});
    Put("VekAR1.TMP", CurveBytes(curve, 13));
    StoreHoldsData = 1;
    const std::string name = "LONG" + std::to_string(++k) + ".PLI";
    const int before = Count("Profil zu lang");
    Script("text " + name + "\nkey Enter\nkey Enter\n");
    SaveSelectionAsProfile("VekAR1.TMP");
    EXPECT_EQ(Get(name).size(), size_t(c.points) * 9) << "saved whole: " << Transcript();
    EXPECT_EQ(Count("Profil zu lang") - before, c.told) << Transcript();
  }
}

// --- conversion --------------------------------------------------------------------------------------

TEST_F(ProfileMenu, ConversionTakesSuffixesParameterRecordsAndTheCut) {
  // A point file with its parameter records and a Bezier end.
  Put("A.PLI", CurveBytes({{135, 7, 1, 0}, {136, 5, 10, 0}, {11, 0, 5, 0}, {16, 4, 3, 0}, {10, 10, 0, 0}}, 9));
  Put("T.TMP", "junk");
  Script("key Enter\nkey Enter\n");
  TProfileConversion c = CopyProfileFileConverting("A.PLI", "T.TMP");
  EXPECT_EQ(c.written, 3);
  std::vector<TVectorRecord> r = Records("T.TMP");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(int(r[0].type), 11);
  EXPECT_EQ(int(r[1].type), 10) << "type 16 becomes a line point";
  EXPECT_FLOAT_EQ(float(r[1].x), 4);
  EXPECT_EQ(float(r[2].z), 0);
  // A vector file loses only its leading parameter records.
  Put("B.LG1", CurveBytes({{137, 1, 1, 7}, {11, 0, 1, 0}, {10, 1, 0, 0}}, 13));
  EXPECT_EQ(CopyProfileFileConverting("B.LG1", "T.TMP").written, 2);
  // Another suffix: nothing written.
  Put("C.DAT", CurveBytes({{11, 0, 1, 0}}, 13));
  EXPECT_EQ(CopyProfileFileConverting("C.DAT", "T.TMP").written, -1);
  EXPECT_EQ(Records("T.TMP").size(), 2u);
  EXPECT_EQ(Count("msgbox|"), 0);
  // A wrong target suffix: the target is made empty and the text shown.
  // The text reaches the box in the system's code page, as in the program.
  Put("T.PLI", "something");
  CodePageConversion = 1;
  EXPECT_EQ(CopyProfileFileConverting("B.LG1", "T.PLI").written, -1);
  CodePageConversion = 0;
  EXPECT_EQ(Get("T.PLI"), "");
  EXPECT_EQ(Count("Falscher Suffix für Spiegelverlauf!"), 1) << Transcript();
  // A long source is cut to 2000 records and the cut told.
  std::vector<TRec> longCurve;
  for (int i = 0; i < 2100; ++i) longCurve.push_back({i == 0 ? 11 : 10, float(i), 1, 0});
  Put("L.LG1", CurveBytes(longCurve, 13));
  c = CopyProfileFileConverting("L.LG1", "T.TMP");
  EXPECT_TRUE(c.cut);
  EXPECT_EQ(c.written, 2000);
  EXPECT_EQ(Records("T.TMP").size(), 2000u);
  EXPECT_EQ(Count("msgbox|"), 2) << "the cut is told: " << Transcript();
}

// A profile drawn with an arc (a rounded edge: a quarter circle about
// (0, 5) from (0, 0) to (5, 5), then flat) is copied as the points along the
// arc, so the profile check passes and the depth profile follows the round
// instead of a chord; a guide profile's lone type-16 apex stays a point and a
// Bezier segment (14, 15, 16) becomes its points.
TEST_F(ProfileMenu, ConversionTurnsArcsAndCurvesIntoTheirPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  struct TCase {
    const char* what;
    std::vector<TRec> records;
  };
  const TCase arcs[] = {
      {"an arc from the current point", {{11, 0, 0, 0}, {13, 5, -pi / 2, pi / 2}, {10, 9, 5, 0}}},
      {"an arc about its centre", {{11, 0, 0, 0}, {19, 0, 5, 1}, {10, 5, 5, 0}, {10, 9, 5, 0}}},
  };
  for (const TCase& c : arcs) {
    Put("ARC.LG1", CurveBytes(c.records, 13));
    Script("");
    ASSERT_GT(CopyProfileFileConverting("ARC.LG1", "SPVERL.TMP").written, 4) << c.what;
    const std::vector<TVectorRecord> r = Records("SPVERL.TMP");
    int onArc = 0;
    for (const TVectorRecord& p : r) {
      EXPECT_TRUE(p.type == 10 || p.type == 11) << c.what << ": type " << int(p.type);
      if (p.x > 0.5f && p.x < 4.5f) {
        ++onArc;
        EXPECT_NEAR(std::hypot(double(p.x), double(p.y) - 5), 5, 0.01) << c.what << " at x " << float(p.x);
      }
    }
    EXPECT_GE(onArc, 3) << c.what;
    EXPECT_TRUE(CheckProfileRisesInX("SPVERL.TMP")) << c.what;
    EXPECT_EQ(Count("msgbox|"), 0) << c.what << ": " << Transcript();
    // The depth profile reads the round, not the chord from (0, 0) to (5, 5).
    TDepthProfileCheck check;
    CheckDepthProfile(check);
    EXPECT_EQ(check.result, kDepthProfileOk) << c.what;
    bool round = false;
    for (const TVectorRecord& p : check.points)
      if (p.x > 1.5f && p.x < 3.5f) round = std::fabs(std::hypot(double(p.x), double(p.y) - 5) - 5) < 0.01;
    EXPECT_TRUE(round) << c.what;
  }
  // A guide profile's apex: copied as it stands.
  const std::vector<TRec> guide = {{11, 0, 0, 0}, {10, 1, 1, 0}, {16, 2, 2, 0}, {10, 3, 0, 0}};
  Put("G.LG1", CurveBytes(guide, 13));
  ASSERT_EQ(CopyProfileFileConverting("G.LG1", "T.TMP").written, 4);
  const std::vector<TVectorRecord> g = Records("T.TMP");
  ASSERT_EQ(g.size(), 4u);
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(int(g[i].type), guide[i].type) << i;
    EXPECT_FLOAT_EQ(float(g[i].x), guide[i].x) << i;
    EXPECT_FLOAT_EQ(float(g[i].y), guide[i].y) << i;
  }
  // A Bezier segment from (0, 0) to (6, 0) bulging up: points between.
  Put("B.LG1", CurveBytes({{11, 0, 0, 0}, {14, 2, 3, 0}, {15, 4, 3, 0}, {16, 6, 0, 0}}, 13));
  EXPECT_GT(CopyProfileFileConverting("B.LG1", "T.TMP").written, 4);
  float top = 0;
  for (const TVectorRecord& p : Records("T.TMP")) {
    EXPECT_TRUE(p.type == 10 || p.type == 11) << int(p.type);
    top = std::max(top, float(p.y));
  }
  EXPECT_NEAR(top, 2.25f, 0.05f) << "the curve's top, not its control points";
}

// --- the frame contour --------------------------------------------------------------------------------

TEST(FrameRule, ClosedContoursOfLinesOnly) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    bool ok;
  };
  const TCase cases[] = {
      {"a closed square", {V(11, 0, 0), V(10, 1, 0), V(10, 1, 1), V(10, 0, 1), V(10, 0, 0)}, true},
      {"closed within 0.001", {V(11, 0, 0), V(10, 1, 0), V(10, 1, 1), V(10, 0.0005f, 0)}, true},
      {"open", {V(11, 0, 0), V(10, 1, 0), V(10, 1, 1)}, false},
      {"a 3D point", {V(11, 0, 0), V(12, 1, 0), V(10, 1, 1), V(10, 0, 0)}, false},
      {"the second contour open",
       {V(11, 0, 0), V(10, 1, 0), V(10, 0, 0), V(11, 5, 5), V(10, 6, 5), V(10, 6, 6)}, false},
      {"empty", {}, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(FrameContoursAreClosed(c.records), c.ok) << c.what;
}

TEST_F(ProfileMenu, FrameFailuresShowTheirMessagesAndWriteNoFrame) {
  // Open contour: 1617.
  const std::vector<TVectorRecord> open = {V(11, 0, 0), V(10, 10, 0), V(10, 10, 10)};
  WriteVectorRecords("VekAR1.TMP", open.data(), open.size(), false);
  StoreHoldsData = 1;
  Script("key Enter\n");
  MakeFrameFromSelection();
  EXPECT_EQ(Count("msgbox|"), 1);
  EXPECT_FALSE(Exists("RAHMEN.TMP"));
  // A bow tie crosses itself: 1616.
  const std::vector<TVectorRecord> bow = {V(11, 0, 0), V(10, 10, 10), V(10, 10, 0), V(10, 0, 10), V(10, 0, 0)};
  WriteVectorRecords("VekAR1.TMP", bow.data(), bow.size(), false);
  StoreHoldsData = 1;
  Script("key Enter\n");
  MakeFrameFromSelection();
  EXPECT_EQ(Count("msgbox|"), 2) << Transcript();
  EXPECT_FALSE(Exists("RAHMEN.TMP"));
}

TEST_F(ProfileMenu, AClosedSquareBecomesAClockwiseFrameOnTheGrid) {
  // Counter-clockwise, off the 0.001 grid.
  const std::vector<TVectorRecord> square = {V(11, 0.0004f, 0), V(10, 20.0002f, 0), V(10, 20, 10.0003f),
                                             V(10, 0, 10), V(10, 0.0004f, 0)};
  WriteVectorRecords("VekAR1.TMP", square.data(), square.size(), false);
  StoreHoldsData = 1;
  Script("");
  MakeFrameFromSelection();
  const std::vector<TVectorRecord> frame = Records("RAHMEN.TMP");
  ASSERT_GE(frame.size(), 5u);
  double area = 0;
  for (size_t i = 1; i < frame.size(); ++i) {
    area += double(frame[i - 1].x) * frame[i].y - double(frame[i].x) * frame[i - 1].y;
    for (float v : {frame[i].x, frame[i].y}) EXPECT_NEAR(v * 1000, std::round(v * 1000), 1e-3) << v;
  }
  EXPECT_LT(area, 0) << "clockwise";
  EXPECT_EQ(int(frame.front().type), 11);
}

// --- the standard profiles ---------------------------------------------------------------------------

// A frame drawn as a circle (one arc record) or a rounded slot closes along
// its arcs: it becomes a clockwise frame of line points along them.
TEST_F(ProfileMenu, AFrameDrawnWithArcsBecomesAFrameAlongThem) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    float minX, minY, maxX, maxY;
  } cases[] = {
      {"circle", {V(11, 10, 0), TVectorRecord{13, 10, 0, 2 * pi}}, -10, -10, 10, 10},
      {"slot", {V(11, 0, 0), V(10, 10, 0), TVectorRecord{13, 5, -pi / 2, pi}, V(10, 0, 10),
                TVectorRecord{13, 5, pi / 2, pi}}, -5, 0, 15, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteVectorRecords("VekAR1.TMP", c.records.data(), c.records.size(), false);
    StoreHoldsData = 1;
    Script("");
    MakeFrameFromSelection();
    EXPECT_EQ(Count("msgbox|"), 0) << Transcript();
    const std::vector<TVectorRecord> frame = Records("RAHMEN.TMP");
    ASSERT_GE(frame.size(), 10u);
    EXPECT_EQ(int(frame.front().type), 11);
    double area = 0;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = 0; i < frame.size(); ++i) {
      EXPECT_TRUE(frame[i].type == 10 || (i == 0 && frame[i].type == 11)) << i << " type " << int(frame[i].type);
      minX = std::min(minX, float(frame[i].x));
      minY = std::min(minY, float(frame[i].y));
      maxX = std::max(maxX, float(frame[i].x));
      maxY = std::max(maxY, float(frame[i].y));
      if (i > 0) area += double(frame[i - 1].x) * frame[i].y - double(frame[i].x) * frame[i - 1].y;
    }
    EXPECT_LT(area, 0) << "clockwise";
    EXPECT_NEAR(minX, c.minX, 0.01);
    EXPECT_NEAR(minY, c.minY, 0.01);
    EXPECT_NEAR(maxX, c.maxX, 0.01);
    EXPECT_NEAR(maxY, c.maxY, 0.01);
    EXPECT_NEAR(frame.back().x, frame.front().x, 0.001);
    EXPECT_NEAR(frame.back().y, frame.front().y, 0.001);
  }
}

TEST(PanelProfile, TheKindsAreTheShapeKinds) {
  TProfilePanelValues v{};
  v.height = 5;
  v.startOffset = 2;
  v.angle = 45;
  v.kind = kPanelProfileDiagonal;
  std::vector<TVectorRecord> built, shape;
  BuildProfilePoints(v, built, kProfileCurvePoints);
  TProfileShapeParams p;
  p.kind = kShapeChamfer;
  p.height = 5;
  p.offset = 2;
  p.angle = 45;
  GenerateShapeProfilePoints(p, shape, kProfileCurvePoints);
  ASSERT_EQ(built.size(), shape.size());
  EXPECT_EQ(std::memcmp(built.data(), shape.data(), built.size() * sizeof(TVectorRecord)), 0);
  // (0, 5), (2, 5), then down at 45 degrees to (7, 0).
  ASSERT_EQ(built.size(), 3u);
  EXPECT_NEAR(float(built[2].x), 7, 1e-5);
  EXPECT_EQ(FindProfileFault(built.data(), int32_t(built.size())), -1);
  // The switch turns the profile upside down; kinds 0 and 6 build nothing.
  v.invert = 1;
  BuildProfilePoints(v, built, kProfileCurvePoints);
  EXPECT_NEAR(float(built[0].y), 0, 1e-6);
  for (uint8_t kind : {uint8_t(kPanelProfileNone), uint8_t(kPanelProfileLoaded)}) {
    v.kind = kind;
    BuildProfilePoints(v, built, kProfileCurvePoints);
    EXPECT_TRUE(built.empty()) << int(kind);
  }
}

}  // namespace

}  // namespace profile_curve_menu_test

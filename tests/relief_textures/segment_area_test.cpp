// The segment area: its property line, the corner threshold, the sweep
// against numpy (a single segment with its caps, a gentle and a sharp
// joint, overlapping bands, a standard profile of 1 mm), the base relief
// under bands and caps, a segment shorter than half a cell, the fill of
// closed contours (not of open ones), a missing or empty profile, Esc, the
// dialog (no profile: 2693; a new operation; an edit) and the recompute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "model/record_files.h"
#include "platform/files.h"
#include "platform/script.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/profile_shapes.h"
#include "relief/textures/segment_area.h"
#include "relief_textures/texture_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/property_line.h"

namespace segment_area_test {

namespace {

using texturetest::Rec;
using texturetest::TRecs;

class SegmentArea : public texturetest::TextureWindow {
 protected:
  void SetUp() override {
    TextureWindow::SetUp();
    PutFlatRelief();
    linear_ = Project("LIN.PLI");  // falling from 5 mm at 0 to 0 at 5 mm
  }
  int16_t Cell(int k, int c) const { return CellAt(c, k); }
  // One sweep of the store with the linear profile kept for numpy.
  std::string Keep(const std::string& name, const TRecs& store, const std::string& profile, float top,
                   float length) {
    Put("RELAR0.TMR", before_);
    PutRecords(kVectorStoreName, store);
    ComputeSegmentArea(profile, kRelMax, false, false, 0);
    EXPECT_EQ(ErrorCode, 0) << name;
    Put(name + ".TMR", Get("RELAR0.TMR"));
    PutRecords(name + ".TMP", store);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %g %g", double(top), double(length));
    return HostOf(name + ".TMR") + " " + HostOf("BEFORE.TMR") + " " + HostOf(name + ".TMP") + numbers;
  }
  ::testing::AssertionResult Numpy(const std::vector<std::string>& cases, std::vector<std::string>* lines) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_segment_area.py").string();
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, cases);
    *lines = run.Lines();
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_segment_area.py exit " << run.exitCode << ": " << run.out;
  }
  static std::string ClickRow(int row, const TSegmentAreaParams& p = {}, bool editing = false) {
    TGeneratorRun run;
    run.editing = editing;
    TPopupList list;
    BuildSegmentAreaPopup(run, p, list);
    return ClickPopupRow(list, row);
  }
  std::string linear_;
};

TEST_F(SegmentArea, PropertyLineHasThreeDecimalsAndReadsBack) {
  PutRecords(kVectorStoreName, replaytest::Square(5, 5, 10));
  TSegmentAreaParams p;
  p.profileName = "LIN.PLI";
  p.mode = kRelMax;
  p.lowerLimit = -0.25f;
  p.fill = 1;
  ASSERT_TRUE(WriteSegmentAreaParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "STREKA \"LIN.PLI\" 1.000 1.000 -0.250 1.000");
  const struct {
    const char* line;
    const char* name;
    int reserved, mode;
    float lower;
    int fill;
  } cases[] = {
      {"STREKA \"LIN.PLI\" 1.000 1.000 -0.250 1.000", "LIN.PLI", 1, 1, -0.25f, 1},
      {"", "", 1, 4, 0, 0},                                 // no line: the reader's defaults
      {"STREKA \"#Rad001.000\" 7 1 2 0", "#Rad001.000", 7, 1, 2, 0},  // the reserved byte kept
  };
  for (const auto& c : cases) {
    const TSegmentAreaParams r = torvtest::ReadObjectLine<TSegmentAreaParams>(c.line, ReadSegmentAreaParams);
    EXPECT_EQ(r.profileName, c.name) << c.line;
    EXPECT_EQ(+r.flag, c.reserved) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(+r.fill, c.fill) << c.line;
  }
}

TEST_F(SegmentArea, CornerThresholdSeparatesTwoDegrees) {
  const double threshold = ComputeCornerThreshold();
  EXPECT_NEAR(threshold, 4 * std::pow(std::sin(89 * M_PI / 180), 2), 1e-12);
  for (const double turn : {0.5, 1.5, 1.99, 2.01, 3.0, 90.0}) {
    const double a = turn * M_PI / 180;
    const double ux = 1 + std::cos(a), uy = std::sin(a);
    EXPECT_EQ(ux * ux + uy * uy < threshold, turn > 2) << turn;
  }
}

// A falling profile: every cell gets the profile height at its distance
// from the nearest segment, whether a band, a wedge or a cap gave it.
TEST_F(SegmentArea, SweepsMatchNumpy) {
  const TRecs single = {Rec(kRecContourStart, 10, 12), Rec(kRecLinePoint, 28, 18)};
  // A joint turning by 1 degree (wedge, no cap) and one by 60 (caps).
  const double a = 1 * M_PI / 180, b = 60 * M_PI / 180;
  const TRecs gentle = {Rec(kRecContourStart, 6, 10), Rec(kRecLinePoint, 20, 10),
                        Rec(kRecLinePoint, float(20 + 14 * std::cos(a)), float(10 + 14 * std::sin(a)))};
  const TRecs sharp = {Rec(kRecContourStart, 6, 8), Rec(kRecLinePoint, 20, 8),
                       Rec(kRecLinePoint, float(20 - 12 * std::cos(b)), float(8 + 12 * std::sin(b)))};
  // Two crossing lines as one chain with a pen-up mark, and a point within
  // 0.001 of its predecessor.
  TRecs crossing = {Rec(kRecContourStart, 8, 6),     Rec(kRecLinePoint, 30, 24), Rec(kRecLinePoint, 30.0005f, 24),
                    Rec(kRecLinePoint, 8, 24, -10000), Rec(kRecLinePoint, 32, 6)};
  // A line of 6001 points 0.004 mm apart, read in more than one block:
  // each segment is shorter than half a cell and caps its start.
  TRecs dense = {Rec(kRecContourStart, 6, 20)};
  for (int i = 1; i <= 6000; ++i) dense.push_back(Rec(kRecLinePoint, 6 + 0.004f * float(i), 20));
  const std::vector<std::string> cases = {
      Keep("D", dense, linear_, 5, 5),
      Keep("S", single, linear_, 5, 5),
      Keep("G", gentle, linear_, 5, 5),
      Keep("C", sharp, linear_, 5, 5),
      Keep("X", crossing, linear_, 5, 5),
  };
  std::vector<std::string> lines;
  ASSERT_TRUE(Numpy(cases, &lines));
  for (int k = 0; k < int(cases.size()); ++k)
    EXPECT_GT(NumberAfter(lines, "case " + std::to_string(k) + " raised"), 150) << k;
}

// The standard radius profile of 1 mm (rising from 0 on the line to 1 mm)
// on an open line: no cell farther than 1 mm rises, every cell off the line
// within 1 mm does, to 1 mm at 1 mm.
TEST_F(SegmentArea, StandardRadiusRaisesOnlyTheCellsWithinOneMillimetre) {
  std::string radius = "#Rad001.000";
  ResolveStandardProfile(radius, 255, kShapeBezierSteps);
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 30, 15), Rec(kRecLinePoint, 30, 25)});
  ComputeSegmentArea(radius, kRelMax, false, false, 0);
  ASSERT_EQ(ErrorCode, 0);
  int raised = 0, beyond = 0, missing = 0;
  for (int k = 0; k < replaytest::kRows; ++k)
    for (int c = 0; c < replaytest::kCols; ++c) {
      const double along = c >= 10 && c <= 30 ? std::fabs(k - 15.0) : std::hypot(c < 10 ? c - 10.0 : c - 30.0, k - 15.0);
      const double up = k >= 15 && k <= 25 ? std::fabs(c - 30.0) : std::hypot(c - 30.0, k < 15 ? k - 15.0 : k - 25.0);
      const double d = std::min(along, up);
      const bool rises = Cell(k, c) > 0;
      raised += rises;
      beyond += rises && d > 1;
      missing += !rises && d > 0 && d <= 1;
    }
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(missing, 0);
  EXPECT_GT(raised, 60);
  EXPECT_EQ(Cell(14, 20), 100) << "1 mm beside the line";
  EXPECT_EQ(Cell(15, 20), 0) << "on the line the profile starts at 0";
}

// Bands stand on the relief cell by cell, a cap on the height at its centre.
TEST_F(SegmentArea, BandsFollowTheBaseAndCapsTakeItAtTheirCentre) {
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int c) { return int16_t(c * 10); }));
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 25, 15)});
  ComputeSegmentArea(linear_, kRelMax, false, false, 0.5f);
  ASSERT_EQ(ErrorCode, 0);
  // Band cell (18, 17): base 180, distance 2, height 3 + 0.5.
  EXPECT_NEAR(Cell(17, 18), 180 + 350, 1);
  // Cap cell (28, 15): the base of the end point (250), distance 3.
  EXPECT_NEAR(Cell(15, 28), 250 + 250, 1);
  // Cap cell (7, 15) at the start: base 100 at (10, 15), distance 3; the
  // relief there (70) is lower.
  EXPECT_NEAR(Cell(15, 7), 100 + 250, 1);
  EXPECT_EQ(Cell(15, 2), 20) << "beyond the profile the relief stays";
}

// Arcs and curves are swept along their points, not along their chords:
// the band follows a half circle, a circle held as one record and a Bezier
// segment, and leaves their chords alone.
TEST_F(SegmentArea, ArcsAndCurvesAreSweptAlongTheirPoints) {
  TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const struct {
    const char* name;
    TRecs store;
    int onX, onY;      // a point on the curve
    int chordX, chordY;  // a point on the chord, 10 mm from the curve
  } cases[] = {
      // A half circle about (20, 15) from (30, 15) over (20, 25) to (10, 15).
      {"arc", {Rec(kRecContourStart, 30, 15), Rec(kRecArc, 10, 0, float(kPi))}, 20, 25, 20, 15},
      // The same half circle by its centre and its end.
      {"arc by its centre", {Rec(kRecContourStart, 30, 15), Rec(kRecArcCentre, 20, 15, 1), Rec(kRecLinePoint, 10, 15)},
       20, 25, 20, 15},
      // A Bezier segment from (10, 5) to (30, 5) whose middle lies at (20, 20).
      {"Bezier", {Rec(kRecContourStart, 10, 5), Rec(kRecBezierControl1, 10, 25), Rec(kRecBezierControl2, 30, 25),
                  Rec(kRecBezierEnd, 30, 5)},
       20, 20, 20, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("RELAR0.TMR", before_);
    PutRecords(kVectorStoreName, c.store);
    ComputeSegmentArea(linear_, kRelMax, false, false, 0);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_NEAR(Cell(c.onY, c.onX), 500, 30) << "on the curve: the profile's top";
    EXPECT_EQ(Cell(c.chordY, c.chordX), 0) << "on the chord, 10 mm from the curve: untouched";
    EXPECT_FALSE(plat::FileExists("VekSgLn.TMP")) << "the work file of line points goes";
  }
}

TEST_F(SegmentArea, ASegmentShorterThanHalfACellCapsOnlyItsStart) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 10.3f, 15)});
  ComputeSegmentArea(linear_, kRelMax, false, false, 0);
  EXPECT_NEAR(Cell(15, 14), 100, 1) << "4 mm from the start; 3.7 from an end cap would give 130";
  EXPECT_EQ(Cell(15, 15), 0) << "5 mm from the start";
  EXPECT_NEAR(Cell(15, 10), 500, 1);
}

TEST_F(SegmentArea, FillRaisesClosedContoursOnlyToTheHighestValue) {
  // A closed square 6..26 x 5..25 and an open U 30..38 x 4..28.
  const TRecs closed = replaytest::Square(6, 5, 20);
  const TRecs open = {Rec(kRecContourStart, 30, 28), Rec(kRecLinePoint, 30, 4), Rec(kRecLinePoint, 38, 4),
                      Rec(kRecLinePoint, 38, 28)};
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(40); }));
  PutRecords(kVectorStoreName, replaytest::Join({closed, open}));
  ComputeSegmentArea(linear_, kRelMax, false, true, 0);
  ASSERT_EQ(ErrorCode, 0);
  EXPECT_EQ(Cell(15, 16), 40 + 500) << "the square's middle: the base + 5 mm";
  EXPECT_NEAR(Cell(15, 7), 540, 1) << "beside the outline inside: the fill";
  EXPECT_EQ(Cell(15, 0), 40) << "outside the square, beyond the profile";
  EXPECT_NEAR(Cell(15, 32), 40 + 300, 1) << "the U is swept (2 mm from its side)";
  EXPECT_EQ(Cell(20, 34), 40 + 100) << "the U's middle is 4 mm from its sides, not filled";
}

TEST_F(SegmentArea, AMissingOrEmptyProfileComputesNothing) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 30, 15)});
  Script("key Enter\n");
  ComputeSegmentArea(Project("NONE.PLI"), kRelMax, false, false, 0);
  EXPECT_TRUE(Shows(1704)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  // A curve of length 0 (all its points at distance 0): nothing, and that
  // is said, as is the missing file.
  Put("PROJECT/ZERO.PLI", PointBytes({{11, 0, 5}, {10, 0, 0}}));
  Put("transcript.txt", "");
  ComputeSegmentArea(Project("ZERO.PLI"), kRelMax, false, false, 0);
  EXPECT_TRUE(Shows(5015)) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(SegmentArea, EscLeavesTheReliefAsItWas) {
  PutRecords(kVectorStoreName, {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 30, 15)});
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeSegmentArea(linear_, kRelMax, true, false, 0);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(SegmentArea, NewOperationNeedsAProfileThenRecomputesByteForByte) {
  const TRecs line = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 30, 15)};
  PutRecords(kScratchStoreName, line);
  // OK without a profile: message 2693, the dialog stays; the profile row
  // makes one in the editor; fill on; OK.
  TSegmentAreaParams filled;
  filled.fill = 1;
  Script(ClickWorld(20, 15) + ClickRow(kSegmentOkRow) + "key Enter\n" + ClickRow(kSegmentProfileRow) + EditorOk() +
         ClickRow(kSegmentFillRow) + ClickRow(kSegmentOkRow, filled));
  GenerateSegmentAreaRelief(1);
  EXPECT_TRUE(Shows(2693)) << Transcript();
  const std::string line1 = LineOf(1);
  EXPECT_EQ(line1.rfind("STREKA \"", 0), 0u) << line1;
  EXPECT_NE(line1.find(".PLI\" 1.000 1.000 0.000 1.000"), std::string::npos) << line1;
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const std::string computed = Get("RELAR0.TMR");
  EXPECT_TRUE(computed.substr(128) != before_.substr(128)) << "the line swept";
  std::filesystem::remove(dir_ / "RO000001.TMR");
  Put("RELAR0.TMR", before_);
  ReplayReliefOperations(true);
  EXPECT_TRUE(Get("RELAR0.TMR").substr(128) == computed.substr(128)) << "recomputed without the copy";
}

TEST_F(SegmentArea, EditingKeepsTheProfileAndDropsTheCopy) {
  TRecs chain = {Rec(kRecContourStart, 10, 15, -1001), Rec(kRecLinePoint, 30, 15)};
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nSTREKA \"LIN.PLI\" 1.000 1.000 0.000 0.000\r\n");
  Put("RO000001.TMR", "a copy");
  ASSERT_TRUE(CopyListObjectToStore(0));
  TSegmentAreaParams stored;
  stored.profileName = "LIN.PLI";
  stored.mode = 1;
  Script(ClickRow(kSegmentLowerRow, stored, true) + "text 0.5\nkey Enter\n" + ClickRow(kSegmentOkRow, stored, true));
  EditSelectedReliefOperation();
  EXPECT_EQ(LineOf(1), "STREKA \"LIN.PLI\" 1.000 1.000 0.500 0.000");
  EXPECT_FALSE(Exists("RO000001.TMR")) << "the edit drops the copy";
  EXPECT_EQ(Get("RELAR0.TMR"), before_) << "editing does not compute";
  // The replay resolves the name in the project folder and computes.
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplaySegmentArea(1);
  EXPECT_NEAR(Cell(15, 20), 550, 1) << "5 mm on the line + 0.5";
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

}  // namespace

}  // namespace segment_area_test

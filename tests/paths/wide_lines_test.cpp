// Wide lines (passes checked with shapely), the settings in block 0, and
// trimming a contour end before the nearest line.
#include "paths/wide_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../support/contour_checker.h"
#include "../cad/contour_edit_screen.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "../cad/geometry_test_support.h"
#include "support/arc_sampler_settings.h"

namespace wide_lines_test {

namespace {

using edittest::TEditScreen;
using geomtest::Rec;

void PutBlock0(float width, uint16_t passes, float gap) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  std::memcpy(block + kWideWidthOffset, &width, sizeof width);
  std::memcpy(block + kWidePassesOffset, &passes, sizeof passes);
  std::memcpy(block + kWideGapOffset, &gap, sizeof gap);
  PutParamBlock(0, block, sizeof block);
}

std::string CheckerScript() {
  return (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "paths" / "check_wide_line.py").string();
}

TEST(WideLines, PassOffsetsSpanTheWidthInEqualSteps) {
  const double five[5] = {1, 0.5, 0, -0.5, -1};
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(WidePassOffset(k, 5, 2.0), five[k - 1]) << k;
  EXPECT_DOUBLE_EQ(WidePassOffset(1, 2, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(WidePassOffset(2, 2, 2.0), -1.0);
}

TEST(WideLines, PassesJoinBackAndForthIntoOneContour) {
  const std::vector<std::vector<TVectorRecord>> passes = {
      {Rec(11, 0, 1), Rec(10, 10, 1)}, {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, 0, -1), Rec(10, 10, -1)}};
  const std::vector<TVectorRecord> joined = JoinPassesZigZag(passes);
  const float want[6][3] = {{11, 0, 1}, {10, 10, 1}, {10, 10, 0}, {10, 0, 0}, {10, 0, -1}, {10, 10, -1}};
  ASSERT_EQ(joined.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(int(joined[i].type), int(want[i][0])) << i;
    EXPECT_EQ(float(joined[i].x), want[i][1]) << i;
    EXPECT_EQ(float(joined[i].y), want[i][2]) << i;
  }
}

TEST(WideLines, DamagedBlockValuesAreBroughtIntoTheFormLimits) {
  TEditScreen screen({});
  struct TCase {
    float width;
    uint16_t passes;
    float gap;
    float wantWidth;
    uint16_t wantPasses;
    float wantGap;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0, -5, 0.2f, 2, 0.01f},
      {0, 1, 0, 0.2f, 2, 0.01f},
      {1000, 9999, 1e9f, 50, 50, 99.999f},
      {2, 5, 0.5f, 2, 5, 0.5f},
  };
  for (const TCase& c : cases) {
    PutBlock0(c.width, c.passes, c.gap);
    const TWideLineSettings s = ReadWideLineSettings();
    EXPECT_EQ(s.width, c.wantWidth);
    EXPECT_EQ(s.passes, c.wantPasses);
    EXPECT_EQ(s.gap, c.wantGap);
  }
}

TEST(WideLines, TheFormStoresWidthPassesAndGapInBlock0) {
  TEditScreen screen({});
  PutBlock0(2, 5, 0.5f);
  uitest::NewScript(screen, "text 3.5\nkey Enter\ntext 7\nkey Enter\ntext 0.25\nkey F1\n");
  EditWideLineSettings();
  const TWideLineSettings s = ReadWideLineSettings();
  EXPECT_FLOAT_EQ(s.width, 3.5f);
  EXPECT_EQ(s.passes, 7);
  EXPECT_FLOAT_EQ(s.gap, 0.25f);
}

// The command on a picked path: the layer holds one contour whose points lie
// on the passes, checked by shapely against the path's mitred offsets.
TEST(WideLineCommand, PassesLieAtTheirOffsetsInZigZagOrder) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> path;
    std::string points;
    double pickX, pickY;
    uint16_t passes;
  } cases[] = {
      {"straight, five passes", {Rec(11, 10, 50), Rec(10, 90, 50)}, "10,50 90,50", 50, 50, 5},
      {"L-shaped, five passes", {Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 60)}, "10,10 60,10 60,60", 35, 10, 5},
      {"straight, two passes: the path itself is dropped", {Rec(11, 10, 50), Rec(10, 90, 50)}, "10,50 90,50", 50,
       50, 2},
      {"L-shaped, four passes", {Rec(11, 10, 10), Rec(10, 60, 10), Rec(10, 60, 60)}, "10,10 60,10 60,60", 60, 35, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.path);
    PutBlock0(2, c.passes, 0.5f);
    uitest::NewScript(screen, TEditScreen::Click(c.pickX, c.pickY));
    RunWideLineCommand();
    const std::vector<TVectorRecord> layer = TEditScreen::Layer();
    ASSERT_EQ(geomtest::Contours(layer).size(), 1u);
    const torvtest::TContourCheck run = torvtest::RunPythonScript(
        CheckerScript(), {(screen.Dir() / BuildLayerBareName(0)).string(), c.points, "2", std::to_string(c.passes)});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// A path with a half circle kept as an arc: the passes follow the arc
// (points near its top at every pass's radius), none cuts its chord.
TEST(WideLineCommand, PassesFollowAnArcOfThePath) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  const std::vector<TVectorRecord> path = {Rec(11, 10, 50), Rec(10, 30, 50), Rec(13, 20, pi, -pi), Rec(10, 90, 50)};
  TEditScreen screen(path);
  PutBlock0(2, 5, 0.5f);
  uitest::NewScript(screen, TEditScreen::Click(20, 50));
  RunWideLineCommand();
  const std::vector<TVectorRecord> layer = TEditScreen::Layer();
  ASSERT_EQ(geomtest::Contours(layer).size(), 1u);
  for (const float r : {19.0f, 19.5f, 20.0f, 20.5f, 21.0f}) {
    bool nearTop = false;
    for (const TVectorRecord& p : layer)
      nearTop = nearTop || (std::fabs(p.x - 50) < 3 && p.y > 50 && std::fabs(std::hypot(p.x - 50, p.y - 50) - r) < 0.05);
    EXPECT_TRUE(nearTop) << "a pass at radius " << r << " over the top of the arc";
  }
  for (const TVectorRecord& p : layer)
    EXPECT_FALSE(p.x > 32 && p.x < 68 && std::fabs(p.y - 50) < 1.5) << "on the chord: " << p.x << ", " << p.y;
}

TEST(WideLineCommand, NothingPickedLeavesTheLayer) {
  const std::vector<TVectorRecord> path = {Rec(11, 10, 50), Rec(10, 90, 50)};
  TEditScreen screen(path);
  PutBlock0(2, 5, 0.5f);
  uitest::NewScript(screen, TEditScreen::Click(200, 200));
  RunWideLineCommand();
  EXPECT_EQ(TEditScreen::Layer().size(), path.size());
}

// A path with 3D points is offset once per pass: that they are left out is
// told once for the command, not once for every pass.
TEST(WideLineCommand, ThreeDPointsLeftOutAreToldOnce) {
  // The 3D point is a corner: the clean-up before the passes keeps it.
  const std::vector<TVectorRecord> path = {Rec(11, 10, 50), Rec(12, 50, 70, 2), Rec(10, 90, 50)};
  const std::string told = uitest::TranscriptMessage(5064);
  for (const uint16_t passes : {uint16_t(4), uint16_t(5), uint16_t(9)}) {
    SCOPED_TRACE(passes);
    TEditScreen screen(path);
    PutBlock0(2, passes, 0.5f);
    std::string answers;
    for (int i = 0; i < 2 * passes; ++i) answers += "key Enter\n";
    uitest::NewScript(screen, TEditScreen::Click(70, 60) + answers);
    const uint8_t checked = Check3DPoints;
    Check3DPoints = 0;  // the 3D points stay, unasked
    RunWideLineCommand();
    Check3DPoints = checked;
    int count = 0;
    for (const std::string& box : uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")))
      count += box.find(told) != std::string::npos;
    EXPECT_EQ(count, 1) << screen.ReadFile("transcript.txt");
    EXPECT_FALSE(TEditScreen::Layer().empty());
  }
}

// --- trimming ------------------------------------------------------------------------------

// A line from (0, 0) to (20, 0) ends 5 mm before the vertical line x = 25.
const std::vector<TVectorRecord> kCrossing = {Rec(11, 25, -10), Rec(10, 25, 10)};

TEST(TrimContourEnd, EndsTheGapBeforeTheCrossingOrOnItsNeighbour) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> contour;
    bool atStart;
    double gap;
    TTrimResult result;
    float x, y;
  } cases[] = {
      {"the end extended to 0.5 before the line", {Rec(11, 0, 0), Rec(10, 20, 0)}, false, 0.5, TTrimResult::kTrimmed,
       24.5f, 0},
      {"the start extended likewise", {Rec(11, 20, 0), Rec(10, 0, 0)}, true, 0.5, TTrimResult::kTrimmed, 24.5f, 0},
      {"an end beyond the line pulled back", {Rec(11, 0, 0), Rec(10, 30, 0)}, false, 0.5, TTrimResult::kTrimmed,
       24.5f, 0},
      {"a neighbour nearer than the gap takes the end", {Rec(11, 24.8f, 0), Rec(10, 24.9f, 0)}, false, 0.5,
       TTrimResult::kTrimmed, 24.8f, 0},
      {"a parallel line", {Rec(11, 25, -30), Rec(10, 25, -20)}, false, 0.5, TTrimResult::kParallel, 25, -20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> contour = c.contour;
    EXPECT_EQ(TrimContourEnd(contour, c.atStart, kCrossing, c.gap), c.result);
    const TVectorRecord& end = c.atStart ? contour.front() : contour.back();
    EXPECT_NEAR(end.x, c.x, 1e-4);
    EXPECT_NEAR(end.y, c.y, 1e-4);
  }
  std::vector<TVectorRecord> lonely = {Rec(11, 0, 0), Rec(10, 20, 0)};
  EXPECT_EQ(TrimContourEnd(lonely, false, {}, 0.5), TTrimResult::kNoSegment);
  EXPECT_EQ(float(lonely[1].x), 20.0f);
}

// Arcs and curves count as the line they are drawn as: an end that is an
// arc's end moves along the arc's last piece (the arc record is not taken
// for a point), and an arc nearest to the end is the piece it stops before.
TEST(TrimContourEnd, ArcsAreTheirDrawnPiecesOnBothSides) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  // Half a circle about (35, 0) of radius 10: its leftmost point is (25, 0).
  const std::vector<TVectorRecord> halfCircle = {Rec(11, 35, -10), Rec(13, 10, -pi / 2, -pi)};
  // A quarter arc about (10, 5) from (10, 0) up to (15, 5), leaving upwards.
  const std::vector<TVectorRecord> endsInArc = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, -pi / 2, pi / 2)};
  const std::vector<TVectorRecord> topLine = {Rec(11, 0, 20), Rec(10, 30, 20)};
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> contour, others;
    bool atStart;
    float x, y;
    float tolerance;  // along the line stopped at, where the arc's last chord leans
  } cases[] = {
      {"a line end before an arc", {Rec(11, 0, 0), Rec(10, 20, 0)}, halfCircle, false, 24.5f, 0, 0.05f},
      {"a line start before an arc", {Rec(11, 20, 0), Rec(10, 0, 0)}, halfCircle, true, 24.5f, 0, 0.05f},
      {"an arc's end before a line", endsInArc, topLine, false, 15, 19.5f, 1.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> contour = c.contour;
    ASSERT_EQ(TrimContourEnd(contour, c.atStart, c.others, 0.5), TTrimResult::kTrimmed);
    const TVectorRecord& end = c.atStart ? contour.front() : contour.back();
    EXPECT_EQ(end.type, c.atStart ? kRecContourStart : kRecLinePoint);
    EXPECT_NEAR(end.x, c.x, c.tolerance);
    EXPECT_NEAR(end.y, c.y, 0.05);
    for (const TVectorRecord& r : contour) {
      EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << int(r.type);
      EXPECT_TRUE(r.x >= -1e-3 && r.x <= 25 && r.y >= -1e-3 && r.y <= 20) << r.x << ", " << r.y;
      if (&r != &end && r.y > 0.1f) {
        EXPECT_NEAR(std::hypot(r.x - 10, r.y - 5), 5.0, 0.01) << "on the arc";
      }
    }
  }
  // An arc before the straight last piece stays an arc: the piece leaves it
  // at the arc's end (15, 0), here in the line of the crossing.
  for (const float endX : {20.0f, 15.2f}) {
    SCOPED_TRACE(endX);
    std::vector<TVectorRecord> arcFirst = {Rec(11, 10, -5), Rec(13, 5, -pi / 2, pi / 2), Rec(10, endX, 0)};
    ASSERT_EQ(TrimContourEnd(arcFirst, false, halfCircle, 0.5), TTrimResult::kTrimmed);
    ASSERT_EQ(arcFirst.size(), 3u);
    EXPECT_EQ(arcFirst[1].type, 13);
    EXPECT_EQ(arcFirst[1].x, 5.0f);
    EXPECT_NEAR(arcFirst[2].x, 24.5f, 0.05);
    EXPECT_NEAR(arcFirst[2].y, 0.0f, 0.05);
  }
}

TEST(TrimEndCommand, TheClickedEndStopsBeforeTheNearestLine) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    double clickX;
    float wantX;
    bool message;
  } cases[] = {
      {"crossing line", {Rec(11, 25, -10), Rec(10, 25, 10), Rec(11, 0, 0), Rec(10, 20, 0)}, 20, 24.5f, false},
      {"parallel line: nothing changes", {Rec(11, 0, 10), Rec(10, 20, 10), Rec(11, 0, 0), Rec(10, 20, 0)}, 20, 20,
       true},
      {"no other segment: nothing changes", {Rec(11, 0, 0), Rec(10, 20, 0)}, 20, 20, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.layer);
    PutBlock0(2, 5, 0.5f);
    uitest::NewScript(screen, TEditScreen::Click(c.clickX, 0) + "key Enter\n");
    RunTrimEndCommand();
    const std::vector<TVectorRecord> layer = TEditScreen::Layer();
    ASSERT_EQ(layer.size(), c.layer.size());
    // The trimmed contour goes back after the other one.
    EXPECT_EQ(float(layer.back().x), c.wantX);
    EXPECT_EQ(float(layer.back().y), 0.0f);
    const bool shown = screen.ReadFile("transcript.txt").find("Kein Schnittpunkt") != std::string::npos;
    EXPECT_EQ(shown, c.message) << screen.ReadFile("transcript.txt");
  }
}

// A disk that fills at any point of a wide line or a trim loses no
// contour: the picked one stays in the store, as it was, until the result
// is written, and a result the layer cannot take leaves it there as the
// selection, said.
TEST(WideLineCommand, AFullDiskAtAnyPointLosesNoContour) {
  const std::vector<TVectorRecord> layer = {Rec(11, 25, -10), Rec(10, 25, 10), Rec(11, 10, 50), Rec(10, 60, 50),
                                            Rec(10, 60, 80), Rec(11, 0, 0),    Rec(10, 20, 0)};
  TEditScreen layout(layer);  // the clicks need the screen's layout
  edittest::ExpectNoContourLostOnAFullDisk({
      {"three passes", layer, TEditScreen::Click(35, 50),
       [] {
         PutBlock0(2, 3, 0.5f);
         RunWideLineCommand();
       }},
      {"four passes", layer, TEditScreen::Click(35, 50),
       [] {
         PutBlock0(2, 4, 0.5f);
         RunWideLineCommand();
       }},
      {"trim an end", layer, TEditScreen::Click(20, 0) + "key Enter\n",
       [] {
         PutBlock0(2, 5, 0.5f);
         RunTrimEndCommand();
       }},
  });
}

}  // namespace

}  // namespace wide_lines_test

// Method machining of the path list, and the services of the preview's
// output: clipping to a rectangle, the LG1 header values and 3D conversion,
// the collection of the path layer files and the array's care for the
// selection.
#include "paths/method_machining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/corner_remnants.h"
#include "paths/line_ends.h"
#include "paths/path_export.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_path_preview.h"
#include "paths/vector_clipping.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "paths_test_support.h"

namespace method_machining_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Rect;
using pathstest::Join;
using TRecords = std::vector<TVectorRecord>;

int CountType(const TRecords& r, uint8_t type) {
  int n = 0;
  for (const TVectorRecord& v : r) n += v.type == type;
  return n;
}

bool SameRecords(const TRecords& a, const TRecords& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0;
}

class MethodMachining : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    LayoutArea.minCorner.x = -10;
    LayoutArea.minCorner.y = -10;
    LayoutArea.maxCorner.x = 60;
    LayoutArea.maxCorner.y = 50;
    for (TMethodToolRow& r : rows_) r = TMethodToolRow{};
    rows_[0].tool = 0;
    rows_[0].colorNumber = 3;
    rows_[0].tipRadius = 0.5f;
    rows_[0].cuttingRadius = 0.5f;
    rows_[0].method = '2';
    values_.clearingMethod = 'Z';
    values_.direction = 'V';
    values_.ground = 'S';
    extent_.minCorner.x = 0;
    extent_.minCorner.y = 0;
    extent_.maxCorner.x = 50;
    extent_.maxCorner.y = 40;
    WritePathList(Join({Rect(0, 0, 50, 40), Rect(10, 10, 20, 20)}));
  }
  static void WritePathList(const TRecords& r) { WriteVectorRecords(kPathListFile, r.data(), r.size(), false); }
  static void SetCompensation(void (*change)(TCompensationSettings&)) {
    TCompensationSettings c{};
    GetParamBlock(kCompensationBlock, &c, sizeof c);
    change(c);
    PutParamBlock(kCompensationBlock, &c, sizeof c);
  }
  static TRecords PathLayer(int n) { return ReadAllVectorRecords(BuildWLayerFileName(n)); }
  TMethodToolRow rows_[kMethodRows];
  TMachiningMethodValues values_;
  TExtentsPair extent_{};
};

TEST(MethodRows, TheLastRowInUseAndTheRingBand) {
  TMethodToolRow rows[kMethodRows];
  EXPECT_EQ(FindLastMethodRow(rows), 0) << "no row in use: L = 0";
  rows[0].tool = 4;
  EXPECT_EQ(FindLastMethodRow(rows), 0);
  rows[3].tool = 2;
  EXPECT_EQ(FindLastMethodRow(rows), 3);
  const struct {
    float width, step;
    int count;
    float newStep;
  } cases[] = {{1.0f, 0.3f, 3, 1.0f / 3}, {1.2f, 0.5f, 2, 0.6f}, {0.2f, 0.3f, -1, 0.3f},
               {0.0f, 0.3f, 0, 0.3f},     {1.0f, 0.005f, 0, 0.005f}};
  for (const auto& c : cases) {
    int n = 0;
    float s = 0;
    ComputeRingBand(c.width, c.step, n, s);
    EXPECT_EQ(n, c.count) << c.width << " " << c.step;
    if (n > 0) {
      EXPECT_NEAR(s, c.newStep, 1e-5) << c.width << " " << c.step;
    }
  }
}

TEST_F(MethodMachining, OneRowWritesItsLayerAndTheClearingLayer10) {
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  const TRecords row0 = PathLayer(0);
  ASSERT_GT(row0.size(), 13u);
  EXPECT_EQ(+row0[0].type, kRecMinCorner) << "the tool header first";
  EXPECT_EQ(CountType(row0, kRecContourStart), 2) << "one path per contour";
  for (int n = 1; n <= 9; ++n) EXPECT_LE(PathLayer(n).size(), 12u) << "row " << n << " is not used";
  const TRecords clearing = PathLayer(kClearingPathLayer);
  EXPECT_GT(CountType(clearing, kRecLinePoint), 20) << "hatch lines between the pocket's paths";
  // Every clearing point lies inside the pocket: in the outer rectangle, not in the island.
  for (const TVectorRecord& r : clearing) {
    if (!IsContourPointType(r.type)) continue;
    EXPECT_TRUE(r.x > 0.5f && r.x < 49.5f && r.y > 0.5f && r.y < 39.5f) << r.x << " " << r.y;
    EXPECT_FALSE(r.x > 9.5f && r.x < 20.5f && r.y > 9.5f && r.y < 20.5f) << r.x << " " << r.y;
  }
  EXPECT_FALSE(FileExistsQuiet(kIslandGroupFile));
}

TEST_F(MethodMachining, ClearingKLeavesLayer10EmptyAndNeverMerges) {
  SetCompensation([](TCompensationSettings& c) { c.flag28 = 1; c.layerOrder = 1; });
  values_.clearingMethod = 'K';
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(PathLayer(kClearingPathLayer).empty());
  EXPECT_EQ(CountType(PathLayer(0), kRecContourStart), 2) << "row 0 keeps its paths";
}

// An island drawn as a circle of two half arcs is machined along its
// shape: the path list's arcs are not lost in the point reduction.
TEST_F(MethodMachining, AnIslandDrawnWithArcsGetsItsPath) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  TRecords list = Rect(0, 0, 50, 40);
  const TRecords circle = {Rec(11, 33, 20), Rec(13, 8, 0, pi), Rec(13, 8, pi, pi)};
  list.insert(list.end(), circle.begin(), circle.end());
  WritePathList(list);
  values_.clearingMethod = 'K';
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  const TRecords row0 = PathLayer(0);
  EXPECT_EQ(CountType(row0, kRecContourStart), 2) << "the pocket's edge and the island's";
  int aroundIsland = 0;
  for (const TVectorRecord& r : row0) {
    if (!IsContourPointType(r.type)) continue;
    const double d = std::hypot(r.x - 25.0, r.y - 20.0);
    if (d < 15.0) {
      EXPECT_NEAR(d, 8.5, 0.1) << r.x << " " << r.y;
      ++aroundIsland;
    }
  }
  EXPECT_GT(aroundIsland, 12);
}

TEST_F(MethodMachining, RefusedRunsLeaveTheirErrorCode) {
  struct TCase {
    const char* name;
    float tipRadius;
    TRecords pathList;
    bool check;
    char clearing;
    int32_t error;
  };
  const TRecords eight = {Rec(11, 0, 0), Rec(10, 30, 30), Rec(10, 30, 0), Rec(10, 0, 30), Rec(10, 0, 0)};
  const TCase cases[] = {
      {"tip radius 0.001", 0.001f, Rect(0, 0, 50, 40), false, 'Z', kErrorTipRadiusTooSmall},
      {"self-intersection", 0.5f, eight, true, 'Z', kErrorSelfIntersection},
      {"unknown clearing", 0.5f, Rect(0, 0, 50, 40), false, 'Q', kErrorUnknownClearing},
      {"nothing after reduction", 0.5f, {Rec(11, 0, 0), Rec(10, 1, 0)}, false, 'Z', kErrorNoContourData},
  };
  for (const TCase& c : cases) {
    ErrorCode = 0;
    rows_[0].tipRadius = c.tipRadius;
    values_.clearingMethod = c.clearing;
    const uint8_t check = c.check ? 1 : 0;
    TCompensationSettings comp{};
    GetParamBlock(kCompensationBlock, &comp, sizeof comp);
    comp.checkCrossings = check;
    PutParamBlock(kCompensationBlock, &comp, sizeof comp);
    WritePathList(c.pathList);
    MachinePathListByMethod(rows_, values_, 1, extent_);
    EXPECT_EQ(ErrorCode, c.error) << c.name;
  }
  ErrorCode = 0;
}

// A second row whose tool (radius 1.5) fits nowhere in a slot 2.5 wide,
// machined whole and island group by island group: the row stays empty and
// the run still ends without an error, telling which row got no path; the
// old run ended the whole job on "no data" (error 100) after the first row
// and said nothing by groups. With room for both rows nothing is told,
// also when the clearing takes the last row's points over and leaves its
// layer empty.
TEST_F(MethodMachining, ARowWithoutRoomStaysEmptyAndTheRunSaysWhich) {
  rows_[1] = rows_[0];
  rows_[1].tool = 1;
  rows_[1].colorNumber = 4;
  rows_[1].tipRadius = rows_[1].cuttingRadius = 1.5f;
  values_.clearingMethod = 'K';
  const auto boxes = [this] {
    std::vector<std::string> shown;
    for (const std::string& line : TranscriptLines())
      if (line.rfind("msgbox|", 0) == 0) shown.push_back(line);
    return shown;
  };
  static uint8_t groups;
  for (uint8_t g : {uint8_t(0), uint8_t(4)}) {
    groups = g;
    SetCompensation([](TCompensationSettings& c) { c.choiceBL = groups; });
    WritePathList(Rect(0, 0, 50, 2.5f));
    MachinePathListByMethod(rows_, values_, 1, extent_);
    EXPECT_EQ(ErrorCode, 0) << "groups " << int(g);
    EXPECT_EQ(CountType(PathLayer(0), kRecContourStart), 1) << "row 1 cuts the slot; groups " << int(g);
    EXPECT_LE(PathLayer(1).size(), 12u) << "row 2 has no room";

    const size_t before = boxes().size();
    MachinePathListByMethod(rows_, values_, 0, extent_);
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), before + 1) << "groups " << int(g);
    EXPECT_NE(shown.back().find("Werkzeug in Zeile 2|"), std::string::npos) << shown.back();
  }

  const size_t before = boxes().size();
  WritePathList(Join({Rect(0, 0, 50, 40), Rect(10, 10, 20, 20)}));
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(CountType(PathLayer(1), kRecContourStart), 2);
  SetCompensation([](TCompensationSettings& c) { c.flag28 = 1; c.layerOrder = 1; });
  values_.clearingMethod = 'Z';
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(CountType(PathLayer(1), kRecContourStart), 0) << "the clearing took row 2's paths";
  EXPECT_EQ(boxes().size(), before) << "no note";
}

// A parameter file whose stepover or rounding angle no settings page gives
// (damaged, or from elsewhere) machines as the defaults do: the hatch spacing
// of a stepover of 150 % would be negative, of a NaN no number.
TEST_F(MethodMachining, DamagedCompensationValuesMachineAsTheDefaults) {
  MachinePathListByMethod(rows_, values_, 0, extent_);
  ASSERT_EQ(ErrorCode, 0);
  const TRecords cut = PathLayer(0), clearing = PathLayer(kClearingPathLayer);
  ASSERT_GT(CountType(clearing, kRecLinePoint), 20);
  static float damaged;
  const struct {
    const char* name;
    void (*change)(TCompensationSettings&);
    float value;
  } cases[] = {
      {"stepover 150", [](TCompensationSettings& c) { c.lineStepover = damaged; }, 150.0f},
      {"stepover NaN", [](TCompensationSettings& c) { c.lineStepover = damaged; },
       std::numeric_limits<float>::quiet_NaN()},
      {"stepover -40", [](TCompensationSettings& c) { c.lineStepover = damaged; }, -40.0f},
      {"rounding angle 0", [](TCompensationSettings& c) { c.roundingAngle = damaged; }, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCompensation([](TCompensationSettings& s) {
      uint8_t bytes[kCompensationSettingsSize];
      SetCompensationDefaults(bytes);
      std::memcpy(&s, bytes, sizeof s);
    });
    damaged = c.value;
    SetCompensation(c.change);
    ErrorCode = 0;
    MachinePathListByMethod(rows_, values_, 0, extent_);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SameRecords(PathLayer(0), cut));
    EXPECT_TRUE(SameRecords(PathLayer(kClearingPathLayer), clearing));
  }
}

TEST_F(MethodMachining, IslandGroupsMachineEachGroup) {
  SetCompensation([](TCompensationSettings& c) { c.choiceBL = 4; });
  WritePathList(Join({Rect(0, 0, 20, 40), Rect(5, 5, 10, 10), Rect(30, 0, 50, 40)}));
  MachinePathListByMethod(rows_, values_, 0, extent_);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(CountType(PathLayer(0), kRecContourStart), 3);
  EXPECT_FALSE(FileExistsQuiet(kIslandGroupFile)) << "the group file is deleted at the end";
}

// A corner row ('E', 0.5 mm) before a 2 mm row cuts what the larger tool
// leaves: the pocket's corners, and a strip too narrow for the larger tool
// all along. Its tool never comes nearer than its radius to a wall or the
// island.
TEST_F(MethodMachining, ACornerRowCutsWhatTheNextLargerToolLeaves) {
  rows_[0].method = 'E';
  rows_[1] = rows_[0];
  rows_[1].tool = 1;
  rows_[1].colorNumber = 4;
  rows_[1].method = '2';
  rows_[1].tipRadius = rows_[1].cuttingRadius = 2.0f;
  const float d = 0.5f, tol = 0.01f;
  const struct {
    const char* name;
    TRecords pathList;
    float width, height;
    int pieces;
    bool withIsland;
  } cases[] = {
      {"pocket with island", Join({Rect(0, 0, 50, 40), Rect(10, 10, 20, 20)}), 50, 40, 4, true},
      {"strip narrower than the larger tool", Rect(0, 0, 50, 3), 50, 3, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePathList(c.pathList);
    MachinePathListByMethod(rows_, values_, 1, extent_);
    EXPECT_EQ(ErrorCode, 0);
    const TRecords layer = PathLayer(0);
    EXPECT_EQ(CountType(layer, kRecContourStart), c.pieces);
    const float corners[4][2] = {{d, d}, {c.width - d, d}, {c.width - d, c.height - d}, {d, c.height - d}};
    bool reached[4] = {};
    for (const TVectorRecord& r : layer) {
      if (!IsContourPointType(r.type)) continue;
      EXPECT_TRUE(r.x > d - tol && r.x < c.width - d + tol && r.y > d - tol && r.y < c.height - d + tol)
          << "into the wall at " << r.x << " " << r.y;
      if (c.withIsland) {
        const float dx = std::max({10.0f - r.x, r.x - 20.0f, 0.0f}), dy = std::max({10.0f - r.y, r.y - 20.0f, 0.0f});
        EXPECT_GT(std::hypot(dx, dy), d - tol) << "into the island at " << r.x << " " << r.y;
        // Only the corners are left: each point near a corner of the pocket.
        EXPECT_TRUE((r.x < 2.6f || r.x > 47.4f) && (r.y < 2.6f || r.y > 37.4f)) << r.x << " " << r.y;
      }
      for (int k = 0; k < 4; ++k)
        reached[k] |= std::fabs(r.x - corners[k][0]) < tol && std::fabs(r.y - corners[k][1]) < tol;
    }
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(reached[k]) << "corner " << k << " stays uncut";
  }
}

// The remnant stretches of a path against a larger tool's path: none when
// the other tool is not larger; every contour whole when it has no path; a
// point that is no number ends its contour without harm.
TEST(CornerRemnants, WholeContoursOrNothingAtTheEdges) {
  const TRecords square = Rect(1, 1, 9, 9);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    TRecords small, large;
    float d, e;
    size_t records;
  } cases[] = {
      {"larger tool not larger", square, Rect(2, 2, 8, 8), 1.0f, 1.0f, 0},
      {"no larger path", square, {}, 1.0f, 2.0f, 0},
      {"larger path at e - d all along", {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, -1, 1), Rec(10, 11, 1)}, 1.0f, 2.0f,
       0},
      {"a point that is no number", Join({{Rec(11, 1, 1), Rec(10, 5, 1), Rec(10, nan, 1), Rec(10, 9, 1)}}), {}, 1.0f,
       2.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecords out = ExtractCornerRemnantPaths(c.small, c.large, c.d, c.e);
    if (std::string(c.name) == "no larger path") {
      ASSERT_GT(out.size(), 4u);
      EXPECT_EQ(CountType(out, kRecContourStart), 1);
      EXPECT_EQ(out.front().x, out.back().x) << "closed again";
      EXPECT_EQ(out.front().y, out.back().y);
    } else if (std::string(c.name) == "a point that is no number") {
      EXPECT_EQ(CountType(out, kRecContourStart), 1);
      for (const TVectorRecord& r : out) EXPECT_TRUE(r.x >= 1 && r.x <= 5 && r.y == 1) << r.x << " " << r.y;
    } else {
      EXPECT_EQ(out.size(), c.records);
    }
  }
}

TEST_F(MethodMachining, TheStatisticsCountClosedAndOpenContours) {
  const TRecords layer = Join({Rect(0, 0, 10, 10), {Rec(11, 20, 20), Rec(10, 30, 20)}, {Rec(11, 5, 5)}});
  WriteVectorRecords("STAT.TMP", layer.data(), layer.size(), false);
  const TLayerPathCounts c = CountLayerPaths("STAT.TMP");
  EXPECT_EQ(c.points, 8);
  EXPECT_EQ(c.closed, 1);
  EXPECT_EQ(c.open, 1) << "a start without points is no contour";
}

// Contours closed by a curve end on their start: a circle of two arcs about
// its centre, a contour closed by a Bezier segment and one closed by a
// builder curve are closed; a Bezier ending elsewhere leaves its contour open.
TEST_F(MethodMachining, TheStatisticsTakeCurvesToTheirEnds) {
  const TRecords layer = {Rec(11, 10, 0), Rec(19, 0, 0, 1), Rec(10, -10, 0), Rec(19, 0, 0, 1), Rec(10, 10, 0),
                          Rec(11, 20, 0), Rec(10, 30, 0), Rec(14, 30, 10), Rec(15, 20, 10), Rec(16, 20, 0),
                          Rec(11, 40, 0), Rec(10, 50, 0), Rec(25, 45, 10), Rec(26, 40, 0),
                          Rec(11, 60, 0), Rec(10, 70, 0), Rec(14, 70, 10), Rec(15, 60, 10), Rec(16, 65, 5)};
  WriteVectorRecords("STAT.TMP", layer.data(), layer.size(), false);
  const TLayerPathCounts c = CountLayerPaths("STAT.TMP");
  EXPECT_EQ(c.closed, 3);
  EXPECT_EQ(c.open, 1);
  EXPECT_EQ(c.points, 12);
}

// "Bahnen in Layer" in the preview without paths (none, or a header only)
// says that there is nothing to do, as the other modules do.
TEST_F(PathsTest, CopyingNoPathsIntoALayerSaysSo) {
  const TRecords headerOnly(kPathLayerHeaderRecords, Rec(1, 0, 0));
  WriteVectorRecords(BuildWLayerFileName(0), headerOnly.data(), headerOnly.size(), false);
  ASSERT_TRUE(RunToolPathPreviewLine(3123, kPreviewSideMenu, 0));
  const std::vector<std::string> lines = TranscriptLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Nichts zu bearbeiten (keine Daten)"), std::string::npos) << lines[0];
  EXPECT_TRUE(ReadLayer().empty());
}

// --- clipping ------------------------------------------------------------------------------

TEST_F(PathsTest, ClippingSplitsReenteringPathsAndDropsOtherRecords) {
  const TRecords source = {
      Rec(11, -5, 5), Rec(10, 5, 5),   // enters at x 0
      Rec(10, 5, 15),                  // leaves at y 10
      Rec(10, 8, 15),                  // wholly outside
      Rec(10, 8, 5),                   // re-enters at y 10
      Rec(27, 1, 1), Rec(128, 3, 0),
  };
  WriteVectorRecords("SRC.TMP", source.data(), source.size(), false);
  ClipVectorFileToRectangle("SRC.TMP", "CLIP.TMP", 0, 1.0f, 2.0f, 10, 10, 0, 0);
  const TRecords out = ReadAllVectorRecords("CLIP.TMP");
  // Shifted by (2, 1): (0,5)-(5,5)-(5,10), then a move at (8,10) and a line to (8,5).
  const TRecords want = {Rec(11, -2, 4), Rec(10, 3, 4), Rec(10, 3, 9), Rec(11, 6, 9), Rec(10, 6, 4)};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(+out[i].type, +want[i].type) << i;
    EXPECT_NEAR(out[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(out[i].y, want[i].y, 1e-4) << i;
  }
}

// A plate cell of a job with arcs: the arcs are cut along their circles
// inside the cell, and a contour begun by a type-27 start begins there; a
// dropped record would leave a straight cut across the plate.
TEST_F(PathsTest, ClippingFollowsArcsAndStartsContoursAtEveryStart) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  const TRecords source = {
      // Half a circle about (25, 25), radius 3, from (22, 25) through (25, 22) to (28, 25).
      Rec(11, 22, 25), Rec(13, 3, pi, pi), Rec(10, 28, 29),
      // A whole circle about (25, 25), radius 4, around its centre (19).
      Rec(11, 25, 21), Rec(19, 25, 25, 1), Rec(10, 25, 21),
      // A contour of its own, begun by a type-27 start.
      Rec(27, 21, 21), Rec(10, 21, 28),
  };
  WriteVectorRecords("SRC.TMP", source.data(), source.size(), false);
  ClipVectorFileToRectangle("SRC.TMP", "CLIP.TMP", 0, 20.0f, 20.0f, 30, 30, 20, 20);
  const TRecords out = ReadAllVectorRecords("CLIP.TMP");
  ASSERT_GT(out.size(), 12u);
  // Every point lies on one of the circles (shifted to (5, 5)) or on the last segments.
  size_t start = 0;
  bool bottomOfHalf = false, topOfWhole = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const double d = std::hypot(out[i].x - 5.0, out[i].y - 5.0);
    if (out[i].type == kRecContourStart) ++start;
    if (start == 1 && out[i].type == kRecLinePoint && out[i].y < 8.5f) {
      EXPECT_NEAR(d, 3.0, 0.01) << "point " << i << " of the half circle";
      bottomOfHalf = bottomOfHalf || (std::fabs(out[i].x - 5.0f) < 0.2f && std::fabs(out[i].y - 2.0f) < 0.01f);
    }
    if (start == 2 && out[i].type == kRecLinePoint) {
      EXPECT_NEAR(d, 4.0, 0.01) << "point " << i << " of the whole circle";
      topOfWhole = topOfWhole || (std::fabs(out[i].x - 5.0f) < 0.3f && std::fabs(out[i].y - 9.0f) < 0.01f);
    }
  }
  EXPECT_TRUE(bottomOfHalf);
  EXPECT_TRUE(topOfWhole);
  EXPECT_EQ(start, 3u);
  // The type-27 contour begins at its own start, not where the circle ended.
  ASSERT_GE(out.size(), 2u);
  const TVectorRecord& last = out.back();
  const TVectorRecord& beforeLast = out[out.size() - 2];
  EXPECT_EQ(+beforeLast.type, +kRecContourStart);
  EXPECT_NEAR(beforeLast.x, 1.0f, 1e-4);
  EXPECT_NEAR(beforeLast.y, 1.0f, 1e-4);
  EXPECT_EQ(+last.type, +kRecLinePoint);
  EXPECT_NEAR(last.x, 1.0f, 1e-4);
  EXPECT_NEAR(last.y, 8.0f, 1e-4);
}

TEST_F(PathsTest, APathBlockWithoutPointsDisappearsWithItsHeader) {
  TRecords head = {Rec(1, 0, 0), Rec(5, 0, 0), Rec(6, 1, 0), Rec(7, 1, 0)};
  const TRecords source = Join({head, {Rec(11, 50, 50), Rec(10, 60, 60), Rec(9, 0, 0)},
                                head, {Rec(11, 1, 1), Rec(10, 2, 2), Rec(9, 0, 0)}});
  WriteVectorRecords("SRC.TMP", source.data(), source.size(), false);
  ClipVectorFileToRectangle("SRC.TMP", "CLIP.TMP", 0, 0, 0, 10, 10, 0, 0);
  const TRecords out = ReadAllVectorRecords("CLIP.TMP");
  EXPECT_EQ(CountType(out, kRecMinCorner), 1);
  EXPECT_EQ(CountType(out, kRecPathEnd), 1);
  EXPECT_EQ(CountType(out, kRecContourStart), 1);
  EXPECT_EQ(out.size(), 4u + 3u);
}

// --- line ends ------------------------------------------------------------------------------

// Only the first 255 bytes are judged: a line end after them does not count.
TEST_F(PathsTest, LineEndsAreJudgedFromTheFilesFirst255Bytes) {
  const struct {
    const char* what;
    std::string bytes;
    int kind;
  } cases[] = {
      {"CR LF", "0\r\nSECTION\r\n", 3},
      {"LF only", "0\nSECTION\n", 2},
      {"CR only", "0\rSECTION\r", 1},
      {"none", "0 SECTION", 0},
      {"empty", "", 0},
      {"LF as the 255th byte", std::string(254, 'x') + "\n", 2},
      {"LF and CR after the first 255 bytes", std::string(255, 'x') + "\n\r", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Folder() + "/ENDS.DXF", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(DetectLineEnds("ENDS.DXF"), c.kind);
  }
}

// --- LG1 export ----------------------------------------------------------------------------

TEST_F(PathsTest, ExportHeadersCarryTheLayoutAreaAndTrueCounts) {
  LayoutArea.minCorner.x = -1;
  LayoutArea.minCorner.y = -2;
  LayoutArea.maxCorner.x = 30;
  LayoutArea.maxCorner.y = 40;
  TRecords file;
  for (int len : {20, 30}) {
    TRecords block = {Rec(1, 0, 0, 777), Rec(5, 0, 0), Rec(155, 3, 4, 5)};
    while (int(block.size()) < len - 1) block.push_back(Rec(10, 1, 1));
    block.push_back(Rec(9, 0, 0));
    file.insert(file.end(), block.begin(), block.end());
  }
  WriteVectorRecords("PATHS.TMP", file.data(), file.size(), false);
  SetExportHeaderValues("PATHS.TMP", true);
  const TRecords out = ReadAllVectorRecords("PATHS.TMP");
  ASSERT_EQ(out.size(), 50u);
  EXPECT_EQ(GetRecordZInt(out[0]), 20);
  EXPECT_EQ(GetRecordZInt(out[20]), 30);
  for (size_t at : {size_t(0), size_t(20)}) {
    EXPECT_EQ(+out[at].x, -1.0f);
    EXPECT_EQ(+out[at].y, -2.0f);
    EXPECT_EQ(+out[at + 1].x, 30.0f);
    EXPECT_EQ(+out[at + 1].y, 40.0f);
    EXPECT_EQ(+out[at + 2].x, 0.0f);
    EXPECT_EQ(+out[at + 2].z, 0.0f) << "feed record cleared";
  }
}

TEST_F(PathsTest, ThreeDConversionLiftsBetweenContours) {
  // Feed records set the plunge depth 2; a 3D point at depth 1 sets the lift level 1 - 5.
  const TRecords file = {Rec(155, 0, 0), Rec(156, 10, 2, 5), Rec(11, 0, 0), Rec(10, 10, 0),
                         Rec(11, 20, 0), Rec(12, 30, 0, 1), Rec(128, 1, 0)};
  WriteVectorRecords("PATHS.TMP", file.data(), file.size(), false);
  ConvertPathsTo3D("PATHS.TMP", 1, 5.0f);
  const TRecords out = ReadAllVectorRecords("PATHS.TMP");
  const TRecords want = {Rec(155, 0, 0),     Rec(156, 10, 2, 5), Rec(13, 0, 0, -4), Rec(12, 0, 0, 2),
                         Rec(12, 10, 0, 2),  Rec(13, 10, 0, -4), Rec(13, 20, 0, -4), Rec(12, 30, 0, 1)};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(+out[i].type, +want[i].type) << i;
    EXPECT_EQ(+out[i].x, +want[i].x) << i;
    EXPECT_EQ(+out[i].z, +want[i].z) << i;
  }
}

TEST_F(PathsTest, AOneRecordSourceExportsNothingAndAsksNothing) {
  const TRecords one = {Rec(11, 0, 0)};
  WriteVectorRecords("ONE.TMP", one.data(), one.size(), false);
  ExportPathsAsVectorFile("ONE.TMP");
  EXPECT_TRUE(TranscriptLines().empty());
}

TEST_F(PathsTest, AHardDiskTargetIsWrittenWhole) {
  TRecords file(12000, Rec(10, 1, 2));
  WriteVectorRecords("PATHS.TMP", file.data(), file.size(), false);
  ASSERT_TRUE(CopyFileAcrossDisks("PATHS.TMP", "OUT.LG1"));
  EXPECT_EQ(ReadAllVectorRecords("OUT.LG1").size(), file.size());
}

// --- collection and arrays -----------------------------------------------------------------

// The twelve records a path layer opens with: corners, factor, layer, tool.
TRecords PathLayerHeader() {
  TRecords header = {Rec(1, 0, 0), Rec(5, 0, 0), Rec(6, 1, 0), Rec(7, 1, 0)};
  while (header.size() < 12) header.push_back(Rec(150, 0, 0));
  return header;
}

TEST_F(PathsTest, HeaderOnlyPathLayersAreNotCollectedAndBlocksEndOnce) {
  const TRecords header = PathLayerHeader();
  const TRecords withEnd = Join({header, {Rec(11, 1, 1), Rec(10, 2, 2), Rec(9, 0, 0)}});
  const TRecords withoutEnd = Join({header, {Rec(11, 3, 3), Rec(10, 4, 4)}});
  WriteVectorRecords(BuildWLayerFileName(0), header.data(), header.size(), false);  // 12 records
  WriteVectorRecords(BuildWLayerFileName(1), withEnd.data(), withEnd.size(), false);
  WriteVectorRecords(BuildWLayerFileName(2), withoutEnd.data(), withoutEnd.size(), false);
  AppendLayerPathFiles("OUT.TMP", kCollectToolLayers | kCollectAscending | kCollectKeepWindow);
  const TRecords out = ReadAllVectorRecords("OUT.TMP");
  EXPECT_EQ(CountType(out, kRecMinCorner), 2) << "the header-only layer is left out";
  EXPECT_EQ(CountType(out, kRecPathEnd), 2) << "one end record per block";
  EXPECT_EQ(out.size(), size_t(15 + 15));
}

// Copying the tool layers into a drawing layer: appended after its records
// or in their place; a disk that fills while the copy is written keeps the
// layer as it was, whichever way it was asked.
TEST_F(PathsTest, CopyingPathsIntoALayerKeepsItWholeWhenTheDiskFills) {
  const TRecords header = PathLayerHeader();
  TRecords block = header;
  for (int i = 0; i < 400; ++i) block.push_back(Rec(i == 0 ? 11 : 10, float(i), 1));
  WriteVectorRecords(BuildWLayerFileName(0), block.data(), block.size(), false);
  const TRecords drawn = Rect(0, 0, 5, 5);
  const std::string layer = BuildLayerFileName(3);
  for (const uint16_t append : {uint16_t(kCollectAppend), uint16_t(0)}) {
    SCOPED_TRACE(append);
    WriteVectorRecords(layer, drawn.data(), drawn.size(), false);
    ErrorCode = 0;
    CopyPathsIntoLayerFile(3, uint16_t(kCollectToolLayers | kCollectKeepWindow | append));
    const TRecords copied = ReadAllVectorRecords(layer);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(copied.size(), (append ? drawn.size() : 0) + block.size() + 1) << "the block and its end record";
    EXPECT_EQ(int(copied[append ? drawn.size() : 0].type), 1) << "the block's header follows what is kept";
    EXPECT_EQ(LayerRecordCounts[3], int32_t(copied.size()));

    WriteVectorRecords(layer, drawn.data(), drawn.size(), false);
    ErrorCode = 0;
    plat::gDiskBytesLeft = int64_t(200 * sizeof(TVectorRecord));
    CopyPathsIntoLayerFile(3, uint16_t(kCollectToolLayers | kCollectKeepWindow | append));
    plat::gDiskBytesLeft = -1;
    EXPECT_NE(ErrorCode, 0) << "the failed write is told";
    EXPECT_EQ(LastIoFailureFile, "VekAR18.TMP") << "naming the file it could not write";
    ErrorCode = 0;
    LastIoFailure = 0;
    LastIoFailureFile.clear();
    const TRecords after = ReadAllVectorRecords(layer);
    ASSERT_EQ(after.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(float(after[i].x), float(drawn[i].x)) << i;
    EXPECT_FALSE(TestFileExists("VekAR18.TMP")) << "no work file is left";
  }
}

TEST_F(PathsTest, TheArrayOfToolLayersPutsTheSelectionBackFirst) {
  const TRecords selection = Rect(0, 0, 5, 5);
  WriteVectorRecords("VekAR1.TMP", selection.data(), selection.size(), false);
  StoreHoldsData = 1;
  EmptyVectorFile(GetCurrentLayerFileName());
  ClearToolLayerFiles();
  ArrayLayerFiles(0, kArrayToolLayers);  // no tool layer holds paths: message 42
  EXPECT_EQ(ReadLayer().size(), selection.size()) << "the selection is in its layer, not lost";
  EXPECT_EQ(StoreHoldsData, 0);
}

}  // namespace

}  // namespace method_machining_test

namespace method_machining_test {

namespace {

using pathstest::PathsTest;

TEST_F(PathsTest, WithoutPathLayersTheExportAndTheDeletionOnlySayNothingToDo) {
  ClearToolLayerFiles();
  const std::vector<TVectorRecord> kept = {pathstest::Rec(11, 1, 1), pathstest::Rec(10, 2, 2)};
  WriteVectorRecords("VekAR1.TMP", kept.data(), kept.size(), false);
  ExportPreviewPaths(kPreviewSideMenu);
  DeleteAllPathLayers();
  EXPECT_EQ(ReadAllVectorRecords("VekAR1.TMP").size(), kept.size()) << "nothing was collected or sent";
  int boxes = 0;
  for (const std::string& line : TranscriptLines())
    if (line.rfind("msgbox|", 0) == 0) {
      ++boxes;
      EXPECT_NE(line.find("Nichts zu bearbeiten"), std::string::npos) << line;
    }
  EXPECT_EQ(boxes, 2);
}

}  // namespace

}  // namespace method_machining_test

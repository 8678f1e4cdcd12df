// Automatic machining of drawing layers: marked contours come out as
// compensated paths in depth passes with tabs, object properties as holes
// and pockets, everything else as it was.
#include "paths/layer_machining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_screen.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/property_store.h"
#include "model/vector_records.h"
#include "paths/layer_output.h"
#include "paths/machining_values.h"
#include "support/arc_sampler_settings.h"
#include "paths/offset_results.h"
#include "paths/tool_table.h"
#include "ui/prompt_line.h"
#include "support/record_bytes.h"
#include "tests/paths/layer_screen_test.h"

namespace layer_machining_test {

namespace {

namespace fs = std::filesystem;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// A 60 x 40 rectangle at the origin, clockwise, its start marked with z.
std::vector<TVectorRecord> Rectangle(float mark, float w = 60, float h = 40) {
  return {Rec(kRecContourStart, 0, 0, mark), Rec(kRecLinePoint, 0, h), Rec(kRecLinePoint, w, h),
          Rec(kRecLinePoint, w, 0), Rec(kRecLinePoint, 0, 0)};
}

// The distance of (x, y) from the outline of the w x h rectangle at the origin.
double DistanceFromRectangle(double x, double y, double w = 60, double h = 40) {
  const double dx = std::max({-x, 0.0, x - w}), dy = std::max({-y, 0.0, y - h});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return -std::min({x, w - x, y, h - y});  // inside: negative
}

class LayerMachining : public pathstest::LayerScreenTest {
 protected:
  void SetUp() override {
    pathstest::LayerScreenTest::SetUp();
    LayoutArea = TExtentsPair{{kRecMinCorner, -50, -50}, {kRecMaxCorner, 200, 200}};
    SetToolRecordDefaults(tool_, 2);
    tool_.tipRadius = 1.5f;
    tool_.plungeDepth = 2.0f;
    tool_.extra[1] = 1.0f;  // per pass
    tool_.extra[2] = 0.5f;  // retract
    tool_.extra[3] = 0.0f;  // allowance
    tool_.changeStation = 1;
  }
  // Machines layer 0 holding the records into "OUT.TMP" with every tool
  // tool_, growing extents.
  void MachineInto(const std::vector<TVectorRecord>& layer, TExtentsPair& extents, uint8_t radiusSetting) {
    Write("Layer0.TMP", layer);
    Write("OUT.TMP", {});
    std::vector<TToolRecord> tools(kToolCount, tool_);
    int slot = 0;
    OpenDataFileSlot("OUT.TMP", 1, slot, 2);
    EXPECT_NE(slot, 0);
    MachineDrawingLayer(0, slot, extents, radiusSetting, tools.data());
    CloseDataFileSlot(slot);
  }
  // Machines layer 0 holding the records into "OUT.TMP" and reads it back.
  std::vector<TVectorRecord> Machine(const std::vector<TVectorRecord>& layer, uint8_t radiusSetting = 0) {
    TExtentsPair extents{};
    MachineInto(layer, extents, radiusSetting);
    return Read("OUT.TMP");
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }

  TToolRecord tool_{};
};

bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

TEST_F(LayerMachining, OutsideCutOutRunsOneAndAHalfOutsideInTwoPassesWithTwoTabs) {
  const auto out = Machine(Rectangle(-2.0f));
  ASSERT_GT(out.size(), 20u);
  EXPECT_EQ(ErrorCode, 0);
  int atOne = 0, atTwo = 0, onTab = 0;
  for (const auto& r : out) {
    if (r.type != kRec3DPoint) continue;
    // Never closer than the radius; the corner arcs' points stand a little
    // out so that their chords do not cut in.
    EXPECT_GE(DistanceFromRectangle(float(r.x), float(r.y)), 1.5 - 0.002) << float(r.x) << " " << float(r.y);
    EXPECT_LE(DistanceFromRectangle(float(r.x), float(r.y)), 1.5 + 0.03) << float(r.x) << " " << float(r.y);
    EXPECT_LE(float(r.z), 2.0001f);
    if (std::fabs(r.z - 1.0f) < 1e-4f) ++atOne;
    if (std::fabs(r.z - 2.0f) < 1e-4f) ++atTwo;
    if (std::fabs(r.z - 1.8f) < 1e-4f) ++onTab;
  }
  EXPECT_GT(atOne, 4);
  EXPECT_GT(atTwo, 4);
  EXPECT_GE(onTab, 4) << "two tabs 0.2 high, each entered and left";
}

TEST_F(LayerMachining, InsideCutOutRunsInside) {
  const auto out = Machine(Rectangle(-1.0f));
  int points = 0;
  for (const auto& r : out)
    if (r.type == kRec3DPoint) {
      ++points;
      EXPECT_NEAR(DistanceFromRectangle(float(r.x), float(r.y)), -1.5, 0.01) << float(r.x) << " " << float(r.y);
    }
  EXPECT_GT(points, 8);
}

TEST_F(LayerMachining, AFinishingAllowanceRoughsFartherOutAndFinishesAtFullDepth) {
  tool_.tipRadius = 3.0f;
  tool_.plungeDepth = 5.0f;
  tool_.extra[1] = 5.0f;
  tool_.extra[3] = 10.0f;
  const auto out = Machine(Rectangle(-2.0f));
  bool rough = false, finish = false;
  for (const auto& r : out) {
    if (r.type != kRec3DPoint) continue;
    if (std::fabs(r.z - 4.5f) < 1e-3f && std::fabs(r.y + 3.3f) < 0.01f) rough = true;
    if (std::fabs(r.z - 5.0f) < 1e-3f && std::fabs(r.y + 3.0f) < 0.01f) finish = true;
  }
  EXPECT_TRUE(rough) << "rough pass 0.3 farther out, to 4.5";
  EXPECT_TRUE(finish) << "finishing pass on the compensated contour at 5";
}

TEST_F(LayerMachining, AMarkedContourOfMoreThan5000RecordsIsCompensated) {
  std::vector<TVectorRecord> circle{Rec(kRecContourStart, 20, 0, -2.0f)};
  const int n = 6000;
  for (int i = 1; i <= n; ++i) {
    const double a = -2 * M_PI * i / n;
    circle.push_back(Rec(kRecLinePoint, float(20 * std::cos(a)), float(20 * std::sin(a))));
  }
  circle.back().x = 20, circle.back().y = 0;
  const auto out = Machine(circle);
  int points = 0;
  for (const auto& r : out)
    if (r.type == kRec3DPoint) {
      ++points;
      EXPECT_NEAR(std::hypot(float(r.x), float(r.y)), 21.5, 0.01);
    }
  EXPECT_GT(points, 100);
}

// Contours written exactly as they stand in the layer.
TEST_F(LayerMachining, UnmachinedContoursGoOutAsTheyAre) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    std::vector<TVectorRecord> expected;
    int16_t station;
  };
  const std::vector<TVectorRecord> open = {Rec(kRecContourStart, 0, 0, -2.0f), Rec(kRecLinePoint, 10, 0),
                                           Rec(kRecLinePoint, 10, 10)};
  const TCase cases[] = {
      {"-1 with a tool without station", Rectangle(-1.0f), Rectangle(-1.0f), 0},
      {"an open contour marked -2", open, open, 1},
      {"unmarked", Rectangle(0), Rectangle(0), 1},
      {"a start after a start: the second is kept",
       {Rec(kRecContourStart, 5, 5), Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 1, 1)},
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 1, 1)},
       1},
      {"z -10000 starts a contour",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 5, 5, -10000.0f),
        Rec(kRecLinePoint, 6, 5)},
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecContourStart, 5, 5),
        Rec(kRecLinePoint, 6, 5)},
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    tool_.changeStation = c.station;
    EXPECT_TRUE(SameRecords(Machine(c.layer), c.expected));
  }
}

// Arcs, elliptic arcs, arcs about a centre and Bezier segments of a drawn
// contour are cut along the curve the drawing shows: a circle kept as
// records, marked for milling on the line or as a cut-out, comes out round,
// not as its start point (nor, about a centre, as a flat chord).
TEST_F(LayerMachining, CurveRecordsAreCutAlongTheirCurve) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  // Centre (50, 50), radius 20, from (70, 50) once round counter-clockwise.
  const std::vector<TVectorRecord> arcCircle = {Rec(kRecContourStart, 70, 50, -4.0f), Rec(kRecArc, 20, 0, 2 * pi),
                                                Rec(kRecLinePoint, 70, 50)};
  // The same circle as radii and an elliptic arc.
  const std::vector<TVectorRecord> ellipseCircle = {Rec(kRecContourStart, 70, 50, -4.0f),
                                                    Rec(kRecEllipseRadii, 20, 20), Rec(kRecEllipticArc, 0, 2 * pi),
                                                    Rec(kRecLinePoint, 70, 50)};
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    float mark;
    double distance;  // of every cut point from the circle's centre
  };
  // The same circle as two half circles about their centre, counter-clockwise.
  const std::vector<TVectorRecord> centreCircle = {Rec(kRecContourStart, 70, 50, -4.0f), Rec(kRecArcCentre, 50, 50, 1),
                                                   Rec(kRecLinePoint, 30, 50), Rec(kRecArcCentre, 50, 50, 1),
                                                   Rec(kRecLinePoint, 70, 50)};
  const TCase cases[] = {{"arc on the line", arcCircle, -4.0f, 20.0},
                         {"elliptic arc on the line", ellipseCircle, -4.0f, 20.0},
                         {"arc inside cut-out", arcCircle, -1.0f, 18.5},
                         {"elliptic arc outside cut-out", ellipseCircle, -2.0f, 21.5},
                         {"arcs about a centre on the line", centreCircle, -4.0f, 20.0},
                         {"arcs about a centre outside cut-out", centreCircle, -2.0f, 21.5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> layer = c.layer;
    layer[0].z = c.mark;
    ErrorCode = 0;
    const auto out = Machine(layer);
    EXPECT_EQ(ErrorCode, 0);
    int points = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& r : out) {
      if (r.type != kRec3DPoint) continue;
      ++points;
      EXPECT_NEAR(std::hypot(r.x - 50.0, r.y - 50.0), c.distance, 0.05) << float(r.x) << " " << float(r.y);
      minX = std::min(minX, double(r.x)), maxX = std::max(maxX, double(r.x));
      minY = std::min(minY, double(r.y)), maxY = std::max(maxY, double(r.y));
    }
    EXPECT_GT(points, 20);
    EXPECT_NEAR(maxX - minX, 2 * c.distance, 0.1);
    EXPECT_NEAR(maxY - minY, 2 * c.distance, 0.1);
  }
  // A Bezier side of a contour milled on the line bulges as drawn.
  const std::vector<TVectorRecord> bezier = {Rec(kRecContourStart, 0, 0, -4.0f), Rec(kRecLinePoint, 30, 0),
                                             Rec(kRecBezierControl1, 30, 20), Rec(kRecBezierControl2, 0, 20),
                                             Rec(kRecBezierEnd, 0, 0)};
  const auto out = Machine(bezier);
  double maxY = 0;
  for (const auto& r : out)
    if (r.type == kRec3DPoint) maxY = std::max(maxY, double(r.y));
  EXPECT_NEAR(maxY, 15.0, 0.1) << "the Bezier's highest point, 3/4 of its control points' height";
  // An arc before any point has no start and is no part of the drawing.
  for (const auto& r : Machine({Rec(kRecArc, 20, 0, pi), Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)}))
    EXPECT_TRUE(r.x >= 0 && r.x <= 10 && r.y == 0) << float(r.x) << " " << float(r.y);
}

// An unmarked contour goes out as drawn, but its 3D points never above the
// surface nor below the tool's plunge depth (2): a drawn z of 16.9, -1e23
// or NaN would send the tool past what it may cut.
TEST_F(LayerMachining, DrawnDepthsGoOutWithinTheToolsDepth) {
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 0, 0, 0.5f), Rec(kRec3DPoint, 1, 0, 1.5f),
                                            Rec(kRec3DPoint, 2, 0, 16.9f),     Rec(kRec3DPoint, 3, 0, -1e23f),
                                            Rec(kRec3DPoint, 4, 0, NAN),       Rec(kRecLinePoint, 5, 0)};
  PromptFlags = 0;
  const auto out = Machine(layer);
  ASSERT_EQ(out.size(), layer.size());
  const float expected[] = {0.5f, 1.5f, 2.0f, 0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, layer[i].type) << i;
    EXPECT_EQ(float(out[i].x), float(layer[i].x)) << i;
    EXPECT_EQ(float(out[i].z), expected[i]) << i;
  }
  EXPECT_NE(PromptFlags & 2, 0) << "message 7150 on the prompt line";
  // Depths within the tool's reach go out untouched, without a word.
  PromptFlags = 0;
  const std::vector<TVectorRecord> within = {Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, 1, 0, 2.0f),
                                             Rec(kRec3DPoint, 2, 0, 0.0f)};
  EXPECT_TRUE(SameRecords(Machine(within), within));
  EXPECT_EQ(PromptFlags & 2, 0);
}

// A contour with a point whose place is no number is left out whole, told
// on the prompt line (message 7990): milled on the line its ramp depths
// came out NaN. The contours around it are machined as without it.
TEST_F(LayerMachining, AContourWithAPointThatIsNoNumberIsLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    std::vector<TVectorRecord> damaged;
    float goodMark;
  } cases[] = {
      {"on the line, y NaN", {Rec(kRecContourStart, 0, 0, -4.0f), Rec(kRecLinePoint, 10, nan), Rec(kRecLinePoint, 0, 0)}, -4.0f},
      {"cut-out, x infinite", {Rec(kRecContourStart, 0, 0, -2.0f), Rec(kRecLinePoint, inf, 40), Rec(kRecLinePoint, 60, 40),
                               Rec(kRecLinePoint, 60, 0), Rec(kRecLinePoint, 0, 0)}, -2.0f},
      {"unmarked, a start at NaN", {Rec(kRecContourStart, nan, 0), Rec(kRec3DPoint, 1, 0, 1.0f)}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PromptFlags = 0;
    const auto alone = Machine(Rectangle(c.goodMark));
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(PromptFlags & 2, 0);
    std::vector<TVectorRecord> layer = c.damaged;
    const auto good = Rectangle(c.goodMark);
    layer.insert(layer.end(), good.begin(), good.end());
    const auto out = Machine(layer);
    EXPECT_TRUE(SameRecords(out, alone)) << out.size() << " records, " << alone.size() << " without the damaged contour";
    for (const TVectorRecord& r : out) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    EXPECT_NE(PromptFlags & 2, 0) << "message 7990 on the prompt line";
  }
}

TEST_F(LayerMachining, ADrillMarkOnThreeRecordsCutsNothing) {
  CreateEmptyPropertyStore();
  TPropertyLines line{"BOHRUN    3.000"};
  WriteObjectProperties(1, line);
  const auto out = Machine({Rec(kRecContourStart, 5, 5, -1001.0f), Rec(kRecLinePoint, 5, 5), Rec(kRecLinePoint, 5, 5)});
  for (const auto& r : out) EXPECT_NE(r.type, kRec3DPoint);
  EXPECT_TRUE(out.empty());
}

TEST_F(LayerMachining, ADrillPropertyBoresRoundThePointObject) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"BOHRUN    3.000"});
  const auto out = Machine({Rec(kRecContourStart, 40, 30, -1001.0f), Rec(kRecLinePoint, 40, 30)});
  int onCircle = 0;
  for (const auto& r : out) {
    if (r.type != kRec3DPoint || r.z < 1.999f) continue;
    const double d = std::hypot(r.x - 40, r.y - 30);
    EXPECT_LE(d, 1.5 + 1e-3);
    if (std::fabs(d - 1.5) < 1e-3) ++onCircle;
  }
  EXPECT_GT(onCircle, 36) << "the bore's circle at full depth";
}

// A spiral drill hole the spiral cannot be made for (the hole as wide as the
// tool or less than 0.018 mm wider, a pitch of 0.009 mm or less) cuts
// nothing and says why: a lone plunge at the centre would have been fed
// from wherever the tool stood. A spiral that can be made starts at its
// contour start and stays within the hole.
TEST_F(LayerMachining, ASpiralDrillHoleThatCannotBeMadeCutsNothingAndSaysWhy) {
  const struct {
    const char* line;
    const char* told;  // empty: the spiral is made
  } cases[] = {
      {"SPIRBO    1.500    0.500 1", "Werkzeug gr"},
      {"SPIRBO    1.505    0.500 2", "Werkzeug gr"},
      {"SPIRBO    3.000    0.005 1", "Spirale"},
      {"SPIRBO    3.000    0.500 2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CreateEmptyPropertyStore();
    WriteObjectProperties(1, TPropertyLines{c.line});
    const size_t before = Transcript().size();
    const auto out = Machine({Rec(kRecContourStart, 40, 30, -1001.0f), Rec(kRecLinePoint, 40, 30)});
    if (*c.told != 0) {
      EXPECT_TRUE(out.empty()) << out.size() << " records";
      EXPECT_NE(Transcript().find(c.told, before), std::string::npos) << Transcript().substr(before);
      continue;
    }
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(int(out.front().type), int(kRecContourStart));
    for (const auto& r : out) EXPECT_LE(std::hypot(r.x - 40, r.y - 30), 1.5 + 1e-3);
  }
}

TEST_F(LayerMachining, APocketHatchesInsideTheShrunkContour) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"TASCHE "});
  std::vector<TVectorRecord> inner = Rectangle(-1001.0f, 20, 10);
  const auto out = Machine(inner);
  std::vector<float> levels;
  int points = 0;
  for (const auto& r : out) {
    if (r.type != kRec3DPoint) continue;
    ++points;
    EXPECT_GE(float(r.x), 1.5f - 0.01f);
    EXPECT_LE(float(r.x), 18.5f + 0.01f);
    EXPECT_GE(float(r.y), 1.5f - 0.01f);
    EXPECT_LE(float(r.y), 8.5f + 0.01f);
  }
  EXPECT_GT(points, 6);
}

TEST_F(LayerMachining, APocketWithoutTipRadiusIsRefused) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"TASCHE "});
  // A V cutter: its radius at the plunge depth is large, its tip none.
  tool_.tipRadius = 0.0f;
  tool_.angle = 45.0f;
  tool_.shankRadius = 3.0f;
  tool_.plungeDepth = 2.0f;
  const auto out = Machine(Rectangle(-1001.0f, 20, 10), 4);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(Transcript().find(GetMessageLine(kMsgPocketWithoutRadius)), std::string::npos) << Transcript();
}

TEST_F(LayerMachining, AnObjectWithoutMachiningKindIsReported) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"RELIEF 1 2 3"});
  const auto out = Machine(Rectangle(-1001.0f));
  EXPECT_TRUE(out.empty());
  EXPECT_NE(Transcript().find("Objekt hat keine Fr"), std::string::npos) << Transcript();
}

TEST_F(LayerMachining, AFailedOffsetIsShownWithItsCodeAndLeavesTheContourOut) {
  // A closed contour of one point: nothing is left to offset (code 100),
  // which is told with its code; the next contour is still machined.
  auto layer = std::vector<TVectorRecord>{Rec(kRecContourStart, 0, 0, -2.0f), Rec(kRecLinePoint, 0, 0.0f),
                                          Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 0, 0)};
  const auto next = Rectangle(-2.0f);
  layer.insert(layer.end(), next.begin(), next.end());
  const auto out = Machine(layer);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NE(Transcript().find("Versatz gescheitert, Code  100"), std::string::npos) << Transcript();
  int points = 0;
  for (const auto& r : out) points += r.type == kRec3DPoint;
  EXPECT_GT(points, 8) << "the rectangle after it";
}

}  // namespace

}  // namespace layer_machining_test

namespace layer_machining_test {

namespace {

// The output and every work file after a layer run, byte for byte ("-" for
// a missing file), and the extents grown.
struct TRoadResult {
  std::vector<std::string> files;
  TExtentsPair extents{};
};

class LayerMachiningRoads : public LayerMachining {
 protected:
  TRoadResult Run(bool inMemory, const std::vector<TVectorRecord>& layer) {
    static const char* const kWorkFiles[] = {"VekAR2.TMP",  "VekAR9.TMP", "VekAR10.TMP", "VekAR11.TMP",
                                             "VekAR7.TMP",  "VekAR6.TMP", "VekAR5.TMP"};
    for (const char* name : kWorkFiles) fs::remove(Host(name));
    OffsetWorkCopy = TOffsetWorkCopy{};
    LayerWorkFilesInMemory = inMemory;
    TRoadResult result;
    MachineInto(layer, result.extents, 0);
    LayerWorkFilesInMemory = true;
    result.files.push_back(screen_->ReadFile("OUT.TMP"));
    for (const char* name : kWorkFiles)
      result.files.push_back(fs::exists(Host(name)) ? screen_->ReadFile(name) : std::string("-"));
    return result;
  }
};

std::vector<TVectorRecord> Moved(std::vector<TVectorRecord> c, float dx, float dy) {
  for (auto& r : c) r.x += dx, r.y += dy;
  return c;
}

// Cut-outs and milling on the line go from step to step in memory; the
// program that comes out, and the work files left behind, are those of the
// road through the files, with and without finishing allowance, when a
// pocket in between runs through the files and when an offset fails.
TEST_F(LayerMachiningRoads, TheRoadInMemoryWritesWhatTheRoadThroughTheFilesWrites) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"TASCHE "});
  const std::vector<TVectorRecord> failing = {Rec(kRecContourStart, 0, 0, -2.0f), Rec(kRecLinePoint, 0, 0),
                                              Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 0, 0)};
  std::vector<TVectorRecord> circle{Rec(kRecContourStart, 130, 50, -1.0f)};
  for (int i = 1; i <= 90; ++i)
    circle.push_back(Rec(kRecLinePoint, float(110 + 20 * std::cos(i * M_PI / 45)), float(50 + 20 * std::sin(i * M_PI / 45))));
  circle.back().x = 130, circle.back().y = 50;
  std::vector<TVectorRecord> mixed;
  for (const auto& c : {Rectangle(-2.0f), circle, Moved(Rectangle(-4.0f, 10, 10), 0, 60), Moved(Rectangle(0), 20, 60),
                        Moved(Rectangle(-1001.0f, 20, 10), 40, 60), Moved(Rectangle(-1.0f), 80, 100), failing,
                        Moved(Rectangle(-2.0f, 30, 20), 0, 150)})
    mixed.insert(mixed.end(), c.begin(), c.end());
  std::vector<TVectorRecord> endsFailing = Rectangle(-2.0f);
  endsFailing.insert(endsFailing.end(), failing.begin(), failing.end());
  struct TCase {
    const char* what;
    const std::vector<TVectorRecord>& layer;
    float allowance;
  };
  const TCase cases[] = {{"mixed, no allowance", mixed, 0.0f},
                         {"mixed, 10 % allowance", mixed, 10.0f},
                         {"ends with a failed offset", endsFailing, 0.0f}};
  const char* const names[] = {"OUT.TMP",    "VekAR2.TMP", "VekAR9.TMP", "VekAR10.TMP",
                               "VekAR11.TMP", "VekAR7.TMP", "VekAR6.TMP", "VekAR5.TMP"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    tool_.extra[3] = c.allowance;
    const TRoadResult files = Run(false, c.layer);
    const TRoadResult memory = Run(true, c.layer);
    ASSERT_GT(files.files[0].size(), 40 * sizeof(TVectorRecord));
    for (size_t i = 0; i < files.files.size(); ++i) {
      SCOPED_TRACE(names[i]);
      // The finish file is only written with an allowance.
      if (std::strcmp(names[i], "VekAR11.TMP") != 0 || c.allowance > 0) {
        EXPECT_NE(files.files[i], "-");
      }
      EXPECT_EQ(files.files[i].size(), memory.files[i].size());
      EXPECT_TRUE(files.files[i] == memory.files[i]);
    }
    EXPECT_EQ(std::memcmp(&files.extents, &memory.extents, sizeof files.extents), 0);
  }
}

}  // namespace

}  // namespace layer_machining_test

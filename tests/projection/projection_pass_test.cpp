// The worker and the pass of the surface unit frame on small fixture files,
// read back through numpy: the division of segments, plunges, runs of equal
// depth, a second surface over projected layers, ZMax, the tool layers kept,
// the path layers a drawing pass leaves, sources without a path refused, the
// V-cutter pass and the wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "platform/script.h"
#include "platform/window.h"
#include "support/arc_sampler.h"
#include "support/arc_sampler_settings.h"
#include "support/host_files.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"
#include "model/layer_files.h"
#include "paths/tool_table.h"
#include "projection/projection_sources.h"
#include "projection/surface_unit_frame.h"
#include "projection/surface_units.h"
#include "tests/projection/projection_test_support.h"
#include "support/arc_sampler_settings.h"
#include "tests/projection/surface_params.h"

namespace projection_pass_test {

namespace {

using projectiontest::SetCone;
using projectiontest::SetCylinder;
using projectiontest::SetSaddle;
using projectiontest::TRec;

// A test surface: depth = slope * x + level.
float slope = 0, level = 0;
bool PrepareFlat(TProjectionParams&, bool) { return true; }
float DepthAt(double x, double) { return float(slope * x + level); }
float Step(const TProjectionParams& p) { return p.StepX; }
float Range(const TProjectionParams&) { return 1; }
const char* Picture(const TProjectionParams&) { return "ProjBRadXV"; }
bool NoCommand(TProjectionParams&, uint16_t) { return false; }
const TSurfaceUnit kTestUnit = {"test", 23, PrepareFlat, DepthAt, Step, Range, nullptr, Picture, nullptr,
                                NoCommand, nullptr, nullptr, 0, false};

class ProjectionPassTest : public projectiontest::ProjectionFolderTest {
 protected:
  void SetUp() override {
    ProjectionFolderTest::SetUp();
    slope = 0;
    level = 0;
  }
  // The worker alone: source into a fresh target.
  std::vector<TRec> Work(const std::vector<TRec>& source, float step, float depth, TProjectionParams& p) {
    Write("S.TMP", source);
    Write("T.TMP", {});
    ProjectionPass = TProjectionPassState{&kTestUnit, step, false};
    ProjectPathFile("S.TMP", "T.TMP", depth, p);
    ProjectionPass.unit = nullptr;
    return Read("T.TMP");
  }
  // Tool 0 of a drawing pass with the given ball radius, feed 100, station 1.
  static TToolRecord PassTool(float ballRadius) {
    TToolRecord tool;
    ReadToolRecord(tool, 0);
    tool.ballRadius = ballRadius;
    tool.feedXY = 100;
    tool.changeStation = 1;
    return tool;
  }
};

TEST_F(ProjectionPassTest, WorkerTable) {
  struct TCase {
    const char* what;
    float slope, level, step;
    std::vector<TRec> in, out;
  } cases[] = {
      {"a segment no longer than the step gives one point", 1, 0, 0.5f,
       {{11, 0, 0, 0}, {10, 0.5f, 0, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 0.5f, 0, 2.5f}}},
      {"a segment of exactly n steps gives n + 1 parts", 1, 0, 0.5f,
       {{11, 0, 0, 0}, {10, 2, 0, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 0.4f, 0, 2.4f}, {12, 0.8f, 0, 2.8f}, {12, 1.2f, 0, 3.2f},
        {12, 1.6f, 0, 3.6f}, {12, 2, 0, 4}}},
      {"a plunge gives one point at the new depth", 1, 0, 0.5f,
       {{11, 0, 0, 0}, {10, 0.5f, 0, 0}, {12, 0.5f, 0, 7}},
       {{11, 0, 0, 0}, {12, 0, 0, 2}, {12, 0.5f, 0, 2.5f}, {12, 0.5f, 0, 7.5f}}},
      {"a run of equal depth keeps its ends (and the part held last before them)", 0, 1, 0.1f,
       {{11, 0, 0, 0}, {10, 3, 0, 0}, {10, 3, 2, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 3}, {12, 2.9f, 0, 3}, {12, 3, 0, 3}, {12, 3, 1.9f, 3}, {12, 3, 2, 3}}},
      {"a start followed by a 3D point elsewhere: the start without the path's depth", 0, 1, 10,
       {{11, 0, 0, 0}, {12, 4, 0, 5}},
       {{11, 0, 0, 0}, {12, 0, 0, 1}, {12, 4, 0, 6}}},
      {"type 156 switches the depth, type 155 takes the path kind", 0, 0, 10,
       {{155, 0, 0, 9}, {156, 100, 4, 1}, {11, 0, 0, 0}, {10, 1, 0, 0}},
       {{155, 23, 0, 9}, {156, 100, 4, 1}, {11, 0, 0, 0}, {12, 0, 0, 4}, {12, 1, 0, 4}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    slope = c.slope;
    level = c.level;
    TProjectionParams p = Params();
    const std::vector<TRec> got = Work(c.in, c.step, 2, p);
    ASSERT_EQ(got.size(), c.out.size()) << testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, c.out[i].type) << i;
      EXPECT_NEAR(got[i].x, c.out[i].x, 1e-5) << i;
      EXPECT_NEAR(got[i].y, c.out[i].y, 1e-5) << i;
      EXPECT_NEAR(got[i].z, c.out[i].z, 1e-5) << i;
    }
  }
}

// Circles and arcs of the source are draped along them: a record-form
// circle about (5, 0) of radius 2 and an arc from a 3D point about its
// centre come out as 3D points on the circles, each at the surface depth
// under it plus the path's own depth, and no curve record goes out flat.
TEST_F(ProjectionPassTest, CirclesAndArcsAreDrapedAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  slope = 0.5f;
  level = 1;
  TProjectionParams p = Params();
  const float pi = float(M_PI);
  const std::vector<TRec> got =
      Work({{11, 7, 0, 0}, {20, 2, 2, -1}, {21, 0, 2 * pi, 0}, {10, 7, 0, 0},
            {11, 14, 0, 0}, {12, 14, 0, 0.5f}, {19, 12, 0, 1}, {12, 10, 0, 0.5f}},
           0.5f, 2, p);
  int onCircle = 0, onArc = 0;
  bool circleTop = false, arcTop = false;
  for (const TRec& r : got) {
    EXPECT_TRUE(r.type == 11 || r.type == 12) << int(r.type);
    if (r.type != 12) continue;
    if (std::fabs(std::hypot(r.x - 5, r.y) - 2) < 0.01) {
      ++onCircle;
      EXPECT_NEAR(r.z, DepthAt(r.x, r.y) + 2, 1e-4) << r.x << " " << r.y;
      circleTop = circleTop || (std::fabs(r.x - 5) < 0.3 && std::fabs(r.y - 2) < 0.01);
    } else if (std::fabs(std::hypot(r.x - 12, r.y) - 2) < 0.01) {
      ++onArc;
      EXPECT_NEAR(r.z, DepthAt(r.x, r.y) + 0.5f, 1e-4) << r.x << " " << r.y;
      arcTop = arcTop || (std::fabs(r.x - 12) < 0.3 && std::fabs(r.y - 2) < 0.01);
    } else {
      ADD_FAILURE() << "off the curves: " << r.x << " " << r.y;
    }
  }
  EXPECT_GT(onCircle, 12);
  EXPECT_GT(onArc, 6);
  EXPECT_TRUE(circleTop);
  EXPECT_TRUE(arcTop);
}

TEST_F(ProjectionPassTest, ZMaxGrowsAndNeverDropsBelow0) {
  TProjectionParams p = Params();
  p.ZMax = 0;
  level = -3;  // a lift: every point above the work piece
  Work({{11, 0, 0, 0}, {12, 1, 0, -1}}, 1, 0, p);
  EXPECT_EQ(float{p.ZMax}, 0);
  level = 2;
  Work({{11, 0, 0, 0}, {10, 1, 0, 0}}, 1, 1.5f, p);
  EXPECT_FLOAT_EQ(float{p.ZMax}, 3.5f);
  level = 1;
  Work({{11, 0, 0, 0}, {10, 1, 0, 0}}, 1, 0, p);
  EXPECT_FLOAT_EQ(float{p.ZMax}, 3.5f) << "a shallower pass leaves it";
}

// Mode 'W' through the radius unit: the tool values become 0, the tool
// layers stay, and a second pass over the path layers adds its depths.
TEST_F(ProjectionPassTest, ToolLayerPassesThroughTheRadiusUnit) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceToolLayers;
  p.ClearanceHeight = 3;
  p.PlungeDepth = 2;
  p.BallRadius = 1;
  SetCylinder(p, 1, 0, 10);
  p.RadiusHeight = 4;
  p.StepY = 1;
  p.FixedDepthOn = 1;
  p.LiftHeight = 1;
  std::vector<TRec> layer = {{1, 0, 0, 0},   {5, 0, 0, 0},   {6, 1, 0, 0},   {7, 1, 0, 0},
                             {150, 0, 0, 0}, {151, 0, 0, 0}, {152, 0, 0, 0}, {153, 0, 0, 0},
                             {154, 0, 0, 0}, {155, 0, 0, 0}, {156, 0, 0.5f, 0}, {157, 0, 0, 1},
                             {11, 0, 0, 0},  {10, 0, 3, 0}};
  Write(BuildWLayerBareName(2), layer);
  for (int n = 0; n < 16; ++n)
    if (n != 2) Write(BuildWLayerBareName(n), {});
  const std::string before = Bytes(BuildWLayerBareName(2));
  screen_->UseScript("key Enter\n");  // the path-tool field of the value form
  RunProjectionPass(RadiusSurfaceUnit, p, 0);
  EXPECT_EQ(float{p.ClearanceHeight}, 0);
  EXPECT_EQ(float{p.PlungeDepth}, 0);
  EXPECT_EQ(float{p.BallRadius}, 0);
  EXPECT_EQ(Bytes(BuildWLayerBareName(2)), before) << "the 2D tool layer stays as the 2D output wrote it";
  const std::vector<TRec> first = Points(BuildPLayerBareName(2));
  ASSERT_GE(first.size(), 3u) << testing::PrintToString(Read(BuildPLayerBareName(2)));
  // No ball offset in mode 'W': the trough of radius 10 and height 4.
  const auto trough = [](double y) { return y * y < 100 ? std::max(0.0, std::sqrt(100 - y * y) - 6) : 0.0; };
  EXPECT_NEAR(first.back().z, trough(3) + 0.5, 1e-4) << "surface plus the tool's plunge depth";
  EXPECT_FLOAT_EQ(float{p.ZMax}, float(trough(0) + 0.5));
  EXPECT_EQ(Read(BuildPLayerBareName(2))[9].x, kRadiusPathKind);
  EXPECT_EQ(Read(BuildPLayerBareName(5)).size(), 0u) << "a header-only layer is created empty";
  // Flag 1: the same surface once more over the projected layers.
  p.FixedDepthOn = 0;
  uitest::Script(*screen_, "key Enter\n");  // yes, project the path layers again
  RunProjectionPass(RadiusSurfaceUnit, p, 1);
  const std::vector<TRec> second = Points(BuildPLayerBareName(2));
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(second.back().z, 2 * trough(3) + 0.5, 1e-4) << "the second depth adds";
  EXPECT_FLOAT_EQ(float{p.ZMax}, float(2 * trough(0) + 0.5));
}

// A drawing pass writes path layer 0 under a projection header and erases
// every other path layer the export would collect.
TEST_F(ProjectionPassTest, DrawingPassErasesPathLayers1To15) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  SetSaddle(p, 5, 6);
  TToolRecord tool = PassTool(0);
  tool.tipRadius = 0.5f;
  tool.feedZ = 50;
  WriteToolRecord(tool, 0);
  for (int n = 0; n < 16; ++n) Write(BuildPLayerBareName(n), {{11, 0, 0, 0}});
  Write("VekAR2.TMP", {{11, 50, 40, 0}, {10, 51, 40, 0}});
  // The value form confirmed as the tool gives it (ball radius 0: no offset).
  screen_->UseScript("key F1\n");
  RunProjectionPass(SaddleSurfaceUnit, p, 0);
  for (int n = 1; n < 16; ++n) EXPECT_FALSE(Exists(BuildPLayerBareName(n))) << n << Transcript();
  const std::vector<TRec> got = Read(BuildPLayerBareName(0));
  ASSERT_GT(got.size(), 12u);
  EXPECT_EQ(got[9], (TRec{155, kSaddlePathKind, 0, got[9].z}));
  const std::vector<TRec> points = Points(BuildPLayerBareName(0));
  ASSERT_GE(points.size(), 2u);
  EXPECT_NEAR(points[1].z, 11 + p.PlungeDepth, 1e-4) << "two troughs crossing add";
}

// The cone in a drawing pass: a ball larger than both trough radii is
// reported once and the troughs vanish; a layout without length along the
// axis is refused before anything is asked or written.
TEST_F(ProjectionPassTest, ConePassWarnsOnceAndRefusesALayoutWithoutLength) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  SetCone(p, 2, 1, 3, 2);
  WriteToolRecord(PassTool(5), 0);
  Write("VekAR2.TMP", {{11, 10, 40, 0}, {10, 30, 40, 0}});
  screen_->UseScript("key F1\nwait 20\nkey Enter\n");  // the value form, then the one warning
  RunProjectionPass(ConeSurfaceUnit, p, 0);
  std::vector<std::string> boxes = uitest::TranscriptBoxes(Transcript());
  ASSERT_EQ(boxes.size(), 1u) << Transcript();
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgRadiusNegative)), std::string::npos) << boxes[0];
  const std::vector<TRec> points = Points(BuildPLayerBareName(0));
  ASSERT_GE(points.size(), 3u);
  for (const TRec& r : points) {
    if (r.type == 12) {
      EXPECT_NEAR(r.z, p.PlungeDepth, 1e-5) << "no trough left at " << r.x;
    }
  }

  LayoutArea.maxCorner.x = LayoutArea.minCorner.x;
  Write(BuildPLayerBareName(0), {});
  uitest::Script(*screen_, "key Enter\n");  // the refusal comes before the value form
  RunProjectionPass(ConeSurfaceUnit, p, 0);
  boxes = uitest::TranscriptBoxes(Transcript());
  ASSERT_EQ(boxes.size(), 2u) << Transcript();
  EXPECT_NE(boxes[1].find(uitest::TranscriptMessage(kMsgConeWithoutLength)), std::string::npos) << boxes[1];
  EXPECT_EQ(Bytes(BuildPLayerBareName(0)), "") << "nothing projected";
}

// Sources that are there but hold no path (the tool layers are created at
// the workplace's entry, a milling run may leave only headers): message 42
// before any question, and the path layers stay as they were.
TEST_F(ProjectionPassTest, SourcesWithoutAPathAreRefusedWith42) {
  const std::vector<TRec> header = {{1, 0, 0, 13},   {5, 0, 0, 0},   {6, 1, 0, 0},     {7, 1, 0, 0},
                                    {150, 0, 0, 0},  {151, 0, 0, 0}, {152, 0, 0, 0},   {153, 0, 0, 0},
                                    {154, 0, 0, 0},  {155, 0, 0, 0}, {156, 0, 0.5f, 0}, {157, 0, 0, 1},
                                    {11, 5, 5, 0},   {9, 0, 0, 0}};
  const std::vector<TRec> kept = {{11, 1, 2, 0}, {12, 3, 4, 5}};
  const struct {
    const char* what;
    char mode;
    int flag;
  } cases[] = {
      {"tool layers holding a header and a lone start", kSourceToolLayers, 0},
      {"a drawing of a lone contour start", kSourceDrawing, 0},
      {"path layers holding only headers", kSourceToolLayers, 1},
  };
  size_t boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProjectionParams p = Params();
    p.ProjectionMode = c.mode;
    SetCylinder(p, 1, 0, 10);
    std::vector<std::string> before;
    for (int n = 0; n < 16; ++n) {
      Write(BuildWLayerBareName(n), header);
      Write(BuildPLayerBareName(n), c.flag == 1 ? header : kept);
      before.push_back(Bytes(BuildPLayerBareName(n)));
      ASSERT_EQ(before.back().size(), 13 * (c.flag == 1 ? header.size() : kept.size()));
    }
    Write("VekAR2.TMP", {{11, 5, 5, 0}});
    uitest::Script(*screen_, "key Enter\nkey Enter\n");  // the refusal; a question or form would take the other
    RunProjectionPass(RadiusSurfaceUnit, p, c.flag);
    const std::vector<std::string> shown = uitest::TranscriptBoxes(Transcript());
    ASSERT_EQ(shown.size(), ++boxes) << Transcript();
    EXPECT_NE(shown.back().find(uitest::TranscriptMessage(kMsgNoSource)), std::string::npos) << shown.back();
    // The path layers byte for byte as written (no reader started per layer).
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(Bytes(BuildPLayerBareName(n)) == before[size_t(n)]) << n;
  }
}

TEST_F(ProjectionPassTest, VCutterPassOnTheSaddle) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  SetSaddle(p, 5, 6);
  p.StepX = 0.5f;
  p.StepY = 0.5f;
  TToolRecord v;
  SetToolRecordDefaults(v, 0);
  v.angle = 30;
  v.tipRadius = 0.1f;
  v.plungeDepth = 0.3f;
  // The target already holds the projection header when the pass starts.
  WriteProjectionToolHeader(0, true, "T.TMP", 0, 1, 0.3f, kSaddlePathKind);
  // A segment parallel to cylinder 1's axis, far from cylinder 2.
  Write("S.TMP", {{11, 90, 44, 0}, {10, 99, 44, 0}});
  ProjectionPass = TProjectionPassState{&SaddleSurfaceUnit, 0.5f, false};
  ProjectWithToolShape("S.TMP", "T.TMP", v, kToolShapeSaddleKind, p);
  const std::vector<TRec> got = Read("T.TMP");
  int headers = 0;
  for (const TRec& r : got) headers += r.type == 155;
  EXPECT_EQ(headers, 1) << "one tool header: none through the scratch file";
  const std::vector<TRec> points = Points("T.TMP");
  ASSERT_GE(points.size(), 3u) << testing::PrintToString(got);
  for (const TRec& r : points) {
    if (r.type != 12) continue;
    EXPECT_LT(r.y, 44) << "the cutter moved toward the axis to meet both groove edges";
    EXPECT_GT(r.z, 0.3f) << "deeper than the nominal depth in the trough";
  }
  // One cylinder: a segment along its axis is written as it comes, not divided.
  const TToolShapeCylinder trough = MakeToolShapeCylinder(20, 5, true, 40, 0.3f);
  Write("U.TMP", {});
  ProjectFileWithToolShape("S.TMP", "U.TMP", p, 13, 30, 0.3f, 0.1f, trough);
  const std::vector<TRec> one = Read("U.TMP");
  ASSERT_EQ(one.size(), 3u) << testing::PrintToString(one);
  EXPECT_EQ(one[0].type, 11);
  EXPECT_EQ(one[2].x, 99);
  float lateral = 44;
  const float depth = ToolShapeDepth(trough, MakeToolShapeTool(30, 0.1f), lateral, 0.3f);
  EXPECT_EQ(one[2], (TRec{12, 99, lateral, depth}));
  ProjectionPass.unit = nullptr;
}

// A circle drawn as one arc record, and an open path with a half circle in
// it: both walks follow the curves. Taken as records, the arc's radius and
// angles would be read as a point and the contour start moved there.
TEST_F(ProjectionPassTest, ArcsOfTheSourceAreFollowedAlongTheirCurve) {
  const TFreshArcSampler sampler;
  constexpr float kPi = 3.14159265f;
  TProjectionParams p = Params();
  p.StepX = 0.5f;
  p.StepY = 0.5f;
  struct {
    const char* what;
    std::vector<TRec> source;
    // The distance of a written point from the curve the source draws.
    double (*offCurve)(double x, double y);
  } cases[] = {
      {"circle of radius 5 about (10, 10)",
       {{11, 15, 10, 0}, {13, 5, 0, 2 * kPi}, {10, 15, 10, 0}},
       [](double x, double y) { return std::fabs(std::hypot(x - 10, y - 10) - 5); }},
      // From (0, 0) to (10, 0), a half circle about (10, 5) up to (10, 10), back to (0, 10).
      {"line, half circle, line",
       {{11, 0, 0, 0}, {10, 10, 0, 0}, {13, 5, -kPi / 2, kPi}, {10, 0, 10, 0}},
       [](double x, double y) {
         if (x <= 10 + 1e-4) return std::min(std::fabs(y), std::fabs(y - 10));
         return std::fabs(std::hypot(x - 10, y - 5) - 5);
       }},
  };
  const TToolShapeCylinder trough = MakeToolShapeCylinder(20, 5, false, 200, 0.3f);  // far away: depths stay nominal
  for (const auto& c : cases) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(c.what) + (run == 0 ? ", worker" : ", V-cutter"));
      Write("S.TMP", c.source);
      Write("T.TMP", {});
      ProjectionPass = TProjectionPassState{&kTestUnit, 0.5f, false};
      if (run == 0) ProjectPathFile("S.TMP", "T.TMP", 0.3f, p);
      else ProjectFileWithToolShape("S.TMP", "T.TMP", p, 13, 30, 0.3f, 0.1f, trough);
      ProjectionPass.unit = nullptr;
      const std::vector<TRec> got = Read("T.TMP");
      int points = 0;
      double right = -1e9;
      for (const TRec& r : got) {
        EXPECT_NE(r.type, 13) << "no arc record left in a projected path";
        if (r.type != 11 && r.type != 12) continue;
        ++points;
        right = std::max(right, double(r.x));
        EXPECT_LT(c.offCurve(r.x, r.y), 0.05) << "(" << r.x << ", " << r.y << ") off the drawn curve";
      }
      EXPECT_GT(points, 12) << "the curve as points along it";
      EXPECT_NEAR(right, 15.0, 0.05) << "the curve reaches x 15";
      EXPECT_EQ(got.front().type, 11);
      EXPECT_FLOAT_EQ(got.front().x, c.source.front().x) << "the contour starts where the source does";
      EXPECT_FLOAT_EQ(got.front().y, c.source.front().y);
    }
  }
  EXPECT_FALSE(Exists("PROJLIN.TMP")) << "the scratch copy goes";
}

// Esc answered yes stops the worker and the V-cutter pass at their next poll.
TEST_F(ProjectionPassTest, EscStopsTheWorkerAndTheVCutterPass) {
  TProjectionParams p = Params();
  p.StepX = 1;
  p.StepY = 1;
  std::vector<TRec> path = {{11, 0, 40, 0}};
  for (int i = 1; i <= 60; ++i) path.push_back({10, float(i), 40, 0});
  Write("S.TMP", path);
  const TToolShapeCylinder trough = MakeToolShapeCylinder(20, 5, false, 30, 0.3f);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "worker" : "V-cutter");
    Write("T.TMP", {});
    // Without the window nothing pumps the script before the question takes its answer.
    plat::CloseWindow();
    torvtest::WriteHostFile(screen_->Dir() / "script.txt", "key Enter\n");
    plat::ResetScript();
    PushKeyCode(27);
    ProjectionPass = TProjectionPassState{&kTestUnit, 1, false};
    if (run == 0) ProjectPathFile("S.TMP", "T.TMP", 0, p);
    else ProjectFileWithToolShape("S.TMP", "T.TMP", p, 13, 30, 0.3f, 0.1f, trough);
    EXPECT_TRUE(ProjectionPass.aborted);
    EXPECT_EQ(ErrorCode, 1);
    EXPECT_LT(Read("T.TMP").size(), 5u) << "stopped at the first poll";
    ErrorCode = 0;
    AbortFlag = 0;
  }
  ProjectionPass.unit = nullptr;
}

// The grey preview of the cylinder: one grey per depth, constant along the
// axis, the deepest row (the axis line) another grey than the flat margin.
TEST_F(ProjectionPassTest, GreyPreviewFollowsTheCylinder) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceToolLayers;
  SetCylinder(p, 1, 50, 30);
  p.RadiusHeight = 10;
  LayoutArea.maxCorner = {5, 100, 100};
  DrawSurfaceShading(RadiusSurfaceUnit, p);
  int16_t x1 = 0, yAxis = 0, x2 = 0, yMargin = 0, unused = 0;
  WorldToScreen(20, 50, x1, yAxis);
  WorldToScreen(80, 95, x2, yMargin);
  WorldToScreen(80, 50, x2, unused);
  EXPECT_EQ(uitest::TScreen::PixelAt(x1, yAxis), uitest::TScreen::PixelAt(x2, yAxis)) << "constant along X";
  EXPECT_NE(uitest::TScreen::PixelAt(x1, yAxis), uitest::TScreen::PixelAt(x1, yMargin)) << "the trough shows";
  int16_t xEdge = 0, yInside = 0, yOutside = 0;
  WorldToScreen(20, 50 + 20, xEdge, yInside);   // inside the chord (half chord 22.4)
  WorldToScreen(20, 50 + 26, xEdge, yOutside);  // beyond it: depth 0 as the margin
  EXPECT_NE(uitest::TScreen::PixelAt(x1, yInside), uitest::TScreen::PixelAt(x1, yMargin));
  EXPECT_EQ(uitest::TScreen::PixelAt(x1, yOutside), uitest::TScreen::PixelAt(x1, yMargin));
}

// "Achse" of the cylinder: the guides and the section move to the other
// axis, and a second toggle gives back the screen of the first, pixel for
// pixel (the xor guides of the old axis are taken off, not left behind).
TEST_F(ProjectionPassTest, TogglingTheCylindersAxisTwiceRestoresTheScreen) {
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceToolLayers;
  SetCylinder(p, 1, 40, 30);
  p.RadiusHeight = 10;
  LayoutArea.maxCorner = {5, 100, 100};
  RedrawProjectionScreen(RadiusSurfaceUnit, p);
  const std::vector<uint32_t> first = uitest::TScreen::Pixels();
  ASSERT_TRUE(RadiusSurfaceUnit.command(p, 8721));
  EXPECT_EQ(int(p.RadiusAxis), 0);
  EXPECT_NE(uitest::TScreen::Pixels(), first) << "the guides moved to the Y axis";
  ASSERT_TRUE(RadiusSurfaceUnit.command(p, 8721));
  EXPECT_EQ(int(p.RadiusAxis), 1);
  const std::vector<uint32_t> back = uitest::TScreen::Pixels();
  ASSERT_EQ(back.size(), first.size());
  size_t differing = 0;
  for (size_t i = 0; i < back.size(); ++i) differing += back[i] != first[i];
  EXPECT_EQ(differing, 0u);
}

// The cone's section panel shows both ends: the start section as hatched
// material and the end section drawn over it as an outline. A cone whose
// end differs from its start shows another panel than one whose two ends
// are the same, and the difference lies where the end's profile runs.
TEST_F(ProjectionPassTest, TheConesPanelShowsTheEndSectionOverTheStart) {
  LayoutArea.maxCorner = {5, 100, 80};
  auto screen = [&](float h2, float r2) {
    TProjectionParams p = Params();
    p.ProjectionMode = kSourceToolLayers;
    SetCone(p, 5, h2, 20, r2);
    RedrawProjectionScreen(ConeSurfaceUnit, p);
    return uitest::TScreen::Pixels();
  };
  // The right panel, across the axis along X (inside its frame).
  const int x1 = DrawingArea.x2 - kProjectionPicture + 1, x2 = DrawingArea.x2 - 3;
  const int bottom = plat::WindowFrameBuffer().height - 1;
  const std::vector<uint32_t> same = screen(5, 20);
  const std::vector<uint32_t> deeper = screen(15, 30);
  EXPECT_GT(uitest::TScreen::CountChanged(same, deeper, x1, 0, x2, bottom), 20)
      << "the end section (15 deep) is not drawn in the panel";
  // A cone of equal ends draws its one section twice: the outline lies on the material's edge.
  EXPECT_EQ(uitest::TScreen::CountChanged(screen(5, 20), same, x1, 0, x2, bottom), 0);
}

TEST_F(ProjectionPassTest, WrappingADrawing) {
  TProjectionParams p = Params();
  SetCylinder(p, 1, 40, 10);
  p.StepX = 1;
  p.StepY = 1;
  Write("VekAR2.TMP", {{11, 0, 40, 0}, {10, 0, 40, 0}, {10, 0.002f, 40.002f, 0}, {10, 0, 40 + 10 * 3.2f, 0}});
  WrapDrawingOntoCylinder(p);
  const std::vector<TRec> got = Read("VekAR2.TMP");
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], (TRec{11, 0, 40, 0}));
  // The zero-length segment writes nothing, the point within 0.005 is dropped.
  EXPECT_GT(got[1].y - 40, 0.5f);
  for (size_t i = 1; i < got.size(); ++i) {
    const double s = got[i].y - 40.0;
    EXPECT_LE(s, 10 + 1e-4) << i;
  }
  EXPECT_NEAR(got.back().y, 50, 1e-4) << "beyond a quarter circumference: the edge line";
}

// An arc is wrapped along its points: a half circle about (5, 40), radius
// 5, from (0, 40) through (5, 35). Unwrapped again (y = 40 + 10 asin((y' -
// 40) / 10)) every point lies on the circle; no arc record stays.
TEST_F(ProjectionPassTest, WrappingAnArcAlongItsPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  TProjectionParams p = Params();
  SetCylinder(p, 1, 40, 10);
  p.StepX = 1;
  p.StepY = 1;
  const float pi = float(M_PI);
  Write("VekAR2.TMP", {{11, 0, 40, 0}, {13, 5, pi, pi}});
  WrapDrawingOntoCylinder(p);
  const std::vector<TRec> got = Read("VekAR2.TMP");
  ASSERT_GT(got.size(), 8u) << testing::PrintToString(got);
  EXPECT_EQ(got[0], (TRec{11, 0, 40, 0}));
  for (size_t i = 1; i < got.size(); ++i) {
    ASSERT_EQ(got[i].type, kRecLinePoint) << i;
    const double y = 40 + 10 * std::asin((got[i].y - 40.0) / 10);
    EXPECT_NEAR(std::hypot(got[i].x - 5.0, y - 40), 5, 1e-3) << i;
    EXPECT_LE(got[i].y, 40 + 1e-4) << i;
  }
  EXPECT_NEAR(got.back().x, 10, 1e-3);
  EXPECT_NEAR(got.back().y, 40, 1e-3);
}

// The record kinds of the wrapping: a 3D contour is divided with its depths
// (a line point after a 3D point becomes one, at the depth of the last depth
// record); a plain contour keeps its line points at depth 0; the start, the
// depth record and other records pass without division.
TEST_F(ProjectionPassTest, WrappingKeepsThe3DContoursAndTheDepthRecords) {
  TProjectionParams p = Params();
  SetCylinder(p, 1, 40, 10);
  p.StepX = 2;
  p.StepY = 1;
  Write("VekAR2.TMP", {{11, 5, 40, 0}, {12, 5, 42, 1.5f}, {156, 0, 2.5f, 0}, {10, 5, 44, 0}, {11, 20, 40, 0},
                       {10, 20, 43, 7}, {7, 1, 2, 3}});
  WrapDrawingOntoCylinder(p);
  auto wrap = [](double y) { return float(40 + 10 * std::sin((y - 40) / 10)); };
  const std::vector<TRec> want = {
      {11, 5, 40, 0},
      {12, 5, wrap(40 + 2.0 / 3), 0.5f}, {12, 5, wrap(40 + 4.0 / 3), 1}, {12, 5, wrap(42), 1.5f},
      {156, 0, 2.5f, 0},
      {12, 5, wrap(42 + 2.0 / 3), 1.5f + 1.0f / 3}, {12, 5, wrap(42 + 4.0 / 3), 1.5f + 2.0f / 3}, {12, 5, wrap(44), 2.5f},
      {11, 20, 40, 0},
      {10, 20, wrap(40.75), 0}, {10, 20, wrap(41.5), 0}, {10, 20, wrap(42.25), 0}, {10, 20, wrap(43), 0},
      {7, 1, 2, 3}};
  const std::vector<TRec> got = Read("VekAR2.TMP");
  ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << i;
  }
}

}  // namespace

}  // namespace projection_pass_test

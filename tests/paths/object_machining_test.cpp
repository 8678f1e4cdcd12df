// Per-object milling and drilling at the marked objects: cut-outs with
// allowance and tabs, the pocket, the hole operations and their centres.
#include "paths/object_machining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "paths_test_support.h"
#include "support/arc_sampler_settings.h"
#include "frame/data_slots.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/drilling_operations.h"
#include "paths/machining_values.h"
#include "paths/tool_table.h"
#include "ui/paced_script.h"

namespace object_machining_test {

namespace {

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// A w x h rectangle at the origin, counter-clockwise.
std::vector<TVectorRecord> Rectangle(float w, float h) {
  return {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, w, 0), Rec(kRecLinePoint, w, h), Rec(kRecLinePoint, 0, h),
          Rec(kRecLinePoint, 0, 0)};
}

std::vector<TVectorRecord> Circle(float cx, float cy, float r) { return pathstest::Circle36(cx, cy, r); }

class ObjectMachining : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<pathstest::TRecordScreen>();
    InitDataFileSlots();
    HighestLayer = 3;
    CurrentLayer = 0;
    ErrorCode = 0;
    LayoutArea = TExtentsPair{{kRecMinCorner, -50, -50}, {kRecMaxCorner, 200, 200}};
    SetToolRecordDefaults(tool_, 2);
    tool_.changeStation = 1;
    tool_.tipRadius = 3.0f;
    tool_.plungeDepth = 5.0f;
    tool_.extra[1] = 5.0f;
    screen_->Write(GetCurrentLayerFileName().substr(GetCurrentLayerFileName().find_last_of("\\/") + 1), {});
    TMachiningValues v;
    ReadMachiningValues(v);
    v.layer = 1;
    WriteMachiningValues(v);
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    screen_.reset();
    ErrorCode = 0;
  }
  void Store(const std::vector<TVectorRecord>& records) {
    screen_->Write(kVectorStoreName, records);
    StoreHoldsData = 1;
  }
  void Script(const std::string& s) { uitest::NewScript(*screen_, s); }
  std::vector<TVectorRecord> PathLayer() const { return screen_->Read("Layer1.TMP"); }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  void UseTool() { WriteToolRecord(tool_, 0); }

  std::unique_ptr<pathstest::TRecordScreen> screen_;
  TToolRecord tool_{};
};

TEST_F(ObjectMachining, OutsideCutOutWithAllowanceRoughsFartherOutAndFinishesAtFullDepth) {
  tool_.extra[3] = 10.0f;
  UseTool();
  Store(Rectangle(60, 40));
  Script("key F1\n");
  RunOutsideCutOut();
  const auto layer = PathLayer();
  ASSERT_GT(layer.size(), 13u);
  EXPECT_EQ(int(layer.front().type), int(kRecMinCorner));
  EXPECT_EQ(int(layer.back().type), int(kRecPathEnd));
  bool rough = false, finish = false;
  for (const auto& r : layer) {
    if (r.type != kRec3DPoint) continue;
    EXPECT_LE(float(r.z), 5.0f + 1e-4f);
    if (std::fabs(r.y + 3.3f) < 0.01f && std::fabs(r.z - 4.5f) < 1e-3f) rough = true;
    if (std::fabs(r.y + 3.0f) < 0.01f && std::fabs(r.z - 5.0f) < 1e-3f) finish = true;
    EXPECT_FALSE(float(r.x) > 0.5f && float(r.x) < 59.5f && float(r.y) > 0.5f && float(r.y) < 39.5f) << "into the part at " << float(r.x) << " " << float(r.y);
  }
  EXPECT_TRUE(rough) << "rough passes 0.3 farther out, down to 4.5";
  EXPECT_TRUE(finish) << "finishing pass on the compensated contour at 5";
  EXPECT_TRUE(screen_->Read(kVectorStoreName).empty());
  EXPECT_EQ(screen_->Read("Layer0.TMP").size(), 5u) << "the drawn rectangle stays in the drawing";
}

// How far the tool's edge reaches into the w x h rectangle at the origin
// anywhere along the cutting moves of a path layer (3D points below the
// surface and the moves between them, leads included): the centre's
// distance from the outline, less the radius, on the part's side. The part
// is the rectangle for an outside cut-out, everything around it for an
// inside one.
// How near the offset engine places a compensated contour: within this of
// the distance asked.
constexpr double kOffsetPlacing = 0.0025;

double DeepestIntoPart(const std::vector<TVectorRecord>& layer, double w, double h, double radius, bool outside) {
  auto intrusion = [&](double x, double y) {
    const double qx = std::fabs(x - w / 2) - w / 2, qy = std::fabs(y - h / 2) - h / 2;
    const double outward =
        std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);  // < 0 inside
    return outside ? radius - outward : radius + outward;
  };
  double deepest = -1e9;
  const TVectorRecord* last = nullptr;
  for (const TVectorRecord& r : layer) {
    if (r.type != kRec3DPoint) {
      last = r.type == kRecContourStart ? &r : nullptr;
      continue;
    }
    if (last != nullptr && (last->z > 0 || r.z > 0)) {
      constexpr int kSteps = 50;
      for (int k = 0; k <= kSteps; ++k) {
        const double t = double(k) / kSteps;
        const double x = last->x + t * (double(r.x) - last->x), y = last->y + t * (double(r.y) - last->y);
        deepest = std::max(deepest, intrusion(x, y));
      }
    }
    last = &r;
  }
  return deepest;
}

// The cut-outs with a finishing allowance, both milling senses: the rough
// passes, the finishing pass and its curved lead-in and lead-out keep the
// tool's edge out of the part (the leads on the waste side).
TEST_F(ObjectMachining, CutOutsWithAllowanceKeepTheToolOutOfThePartLeadsIncluded) {
  struct TCase {
    bool outside;
    uint8_t sense;
  };
  const TCase cases[] = {{true, 1}, {true, 2}, {false, 1}, {false, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.outside ? "outside" : "inside") + " cut-out, milling sense " + std::to_string(c.sense));
    tool_.tipRadius = 1.5f;
    tool_.plungeDepth = 3.0f;
    tool_.extra[1] = 3.0f;
    tool_.extra[3] = 10.0f;
    UseTool();
    TMachiningValues v;
    ReadMachiningValues(v);
    v.millingSense = c.sense;
    WriteMachiningValues(v);
    screen_->Write("Layer1.TMP", {});
    Store(Rectangle(60, 40));
    Script("key F1\n");
    if (c.outside) RunOutsideCutOut();
    else RunInsideCutOut();
    const auto layer = PathLayer();
    int leads = 0;  // points of the finishing pass off both the rough and the finish contour
    for (const TVectorRecord& r : layer)
      if (r.type == kRec3DPoint && std::fabs(r.z - 3.0f) < 1e-4f) ++leads;
    ASSERT_GT(leads, 12) << "a finishing pass with its leads";
    // The compensated contour itself lies up to 0.0025 nearer than the
    // radius (the offset engine's placing); the leads add nothing to it.
    EXPECT_LE(DeepestIntoPart(layer, 60, 40, 1.5, c.outside), kOffsetPlacing);
  }
}

TEST_F(ObjectMachining, ACutOutWithoutTipRadiusMillsOnTheContour) {
  tool_.tipRadius = 0;
  UseTool();
  Store(Rectangle(60, 40));
  Script("key F1\n");
  RunInsideCutOut();
  int points = 0;
  for (const auto& r : PathLayer())
    if (r.type == kRec3DPoint) {
      ++points;
      const bool onEdge = std::fabs(r.x) < 1e-3f || std::fabs(r.x - 60) < 1e-3f || std::fabs(r.y) < 1e-3f ||
                          std::fabs(r.y - 40) < 1e-3f;
      EXPECT_TRUE(onEdge) << float(r.x) << " " << float(r.y);
    }
  EXPECT_GT(points, 3);
}

// A marked circle as the circle commands draw it (a record-form circle, or
// two arcs about its centre) is cut out along it: every cut below the
// surface lies the tip radius outside the circle, all the way round, in both
// milling senses.
TEST_F(ObjectMachining, CirclesDrawnAsArcsAreCutOutAlongThem) {
  const pathstest::TProgramArcSampling sampling;
  const float pi = float(M_PI);
  const std::vector<std::vector<TVectorRecord>> circles = {
      {Rec(kRecContourStart, 40, 20), Rec(kRecEllipseRadii, 10, 10, -1), Rec(kRecEllipticArc, 0, 2 * pi),
       Rec(kRecLinePoint, 40, 20)},
      {Rec(kRecContourStart, 40, 20), Rec(kRecArcCentre, 30, 20, 1), Rec(kRecLinePoint, 20, 20),
       Rec(kRecArcCentre, 30, 20, 1), Rec(kRecLinePoint, 40, 20)},
      {Rec(kRecContourStart, 40, 20), Rec(kRecArcCentre, 30, 20, 0), Rec(kRecLinePoint, 20, 20),
       Rec(kRecArcCentre, 30, 20, 0), Rec(kRecLinePoint, 40, 20)}};
  for (size_t k = 0; k < circles.size(); ++k) {
    SCOPED_TRACE(k);
    for (uint8_t sense : {uint8_t(1), uint8_t(2)}) {
      SCOPED_TRACE(int(sense));
      TMachiningValues v;
      ReadMachiningValues(v);
      v.millingSense = sense;
      WriteMachiningValues(v);
      UseTool();
      screen_->Write("Layer1.TMP", {});
      Store(circles[k]);
      Script("key F1\n");
      RunOutsideCutOut();
      std::vector<bool> reached(36, false);
      int cuts = 0;
      for (const auto& r : PathLayer()) {
        if (r.type != kRec3DPoint || !(r.z > 0)) continue;
        ++cuts;
        const double d = std::hypot(double(r.x) - 30, double(r.y) - 20);
        EXPECT_NEAR(d, 13.0, 0.05) << float(r.x) << " " << float(r.y);
        const double a = std::atan2(double(r.y) - 20, double(r.x) - 30) + M_PI;
        reached[std::min<size_t>(35, size_t(a / (2 * M_PI) * 36))] = true;
      }
      EXPECT_GT(cuts, 20);
      EXPECT_EQ(std::count(reached.begin(), reached.end(), false), 0) << "the cut goes all the way round";
    }
  }
}

// A marked contour with arcs is cut along its arcs: a slot of two straight
// sides and two half circles (centres (0, 10) and (40, 10), radius 10). Every
// cut at the tool's depth keeps its distance from the outline (on it with no
// tip radius, outside it by the radius on an outside cut-out), and the cut
// reaches round the arcs' far sides (x -10 and 50) instead of their chords.
TEST_F(ObjectMachining, ArcsOfTheMarkedContourAreCutAlongTheirCurve) {
  const pathstest::TProgramArcSampling sampling;
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> slot = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0),
                                           Rec(kRecArc, 10, -pi / 2, pi), Rec(kRecLinePoint, 0, 20),
                                           Rec(kRecArc, 10, pi / 2, pi)};
  // The signed distance from the slot's outline, positive outside.
  auto outward = [](double x, double y) { return std::hypot(x - std::clamp(x, 0.0, 40.0), y - 10) - 10; };
  struct TCase {
    const char* name;
    void (*run)();
    float tipRadius;
    double distance;
  } cases[] = {{"line", RunLineMachining, 3, 0}, {"inside, no radius", RunInsideCutOut, 0, 0},
               {"outside", RunOutsideCutOut, 3, 3}};
  bool fresh = true;
  for (const TCase& c : cases) {
    if (!fresh) {  // each operation in a fresh folder
      TearDown();
      SetUp();
    }
    fresh = false;
    tool_.tipRadius = c.tipRadius;
    UseTool();
    Store(slot);
    Script("key F1\n");
    c.run();
    double left = 1e9, right = -1e9;
    int cuts = 0;
    for (const auto& r : PathLayer()) {
      if (r.type != kRec3DPoint || !(r.z > 0)) continue;
      left = std::min(left, double(r.x));
      right = std::max(right, double(r.x));
      if (std::fabs(r.z - 5) > 1e-3f) continue;
      ++cuts;
      EXPECT_NEAR(outward(r.x, r.y), c.distance, 0.05) << c.name << " at " << float(r.x) << " " << float(r.y);
    }
    EXPECT_GT(cuts, 20) << c.name;
    // Within the sampling of the arcs (a chord would stay at x 0 and 40).
    EXPECT_NEAR(left, -10 - c.distance, 0.25) << c.name;
    EXPECT_NEAR(right, 50 + c.distance, 0.25) << c.name;
  }
}

TEST_F(ObjectMachining, APocketToolWithoutTipRadiusIsRefused) {
  tool_.tipRadius = 0;
  UseTool();
  Store(Rectangle(20, 10));
  Script("key F1\nkey Enter\n");
  RunPocketMilling();
  EXPECT_NE(Transcript().find("Tasche: Werkzeug ohne"), std::string::npos) << Transcript();
  EXPECT_TRUE(PathLayer().empty());
}

// An operation that stops after the dialog leaves the marked contour in the
// drawing once: not in the layer and again in the selection, from where it
// would go back into the layer a second time.
TEST_F(ObjectMachining, AStoppedOperationLeavesTheContourInTheDrawingOnce) {
  struct TCase {
    const char* what;
    float tipRadius;
    void (*run)();
    const char* message;
  } cases[] = {
      {"inside cut-out of a hole narrower than the tool", 3.0f, RunInsideCutOut, "Auswahl passt nicht"},
      {"pocket narrower than the tool", 3.0f, RunPocketMilling, "Auswahl passt nicht"},
      {"pocket without tip radius", 0.0f, RunPocketMilling, "Tasche: Werkzeug ohne"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    screen_->Write("Layer0.TMP", {});
    tool_.tipRadius = c.tipRadius;
    UseTool();
    Store(Circle(10, 10, 2));
    const size_t told = Transcript().size();
    Script("key F1\nkey Enter\nkey Enter\n");
    c.run();
    EXPECT_NE(Transcript().find(c.message, told), std::string::npos) << Transcript();
    EXPECT_TRUE(PathLayer().empty());
    FlushVectorStoreToCurrentLayer();
    int starts = 0;
    for (const auto& r : screen_->Read("Layer0.TMP")) starts += r.type == kRecContourStart;
    EXPECT_EQ(starts, 1);
  }
}

TEST_F(ObjectMachining, APocketHatchesInsideTheShrunkContour) {
  tool_.tipRadius = 1.5f;
  tool_.plungeDepth = 2.0f;
  tool_.extra[1] = 1.0f;
  UseTool();
  Store(Rectangle(20, 10));
  Script("key F1\n");
  RunPocketMilling();
  std::vector<float> rows;
  for (const auto& r : PathLayer()) {
    if (r.type != kRec3DPoint) continue;
    EXPECT_GE(float(r.x), 1.5f - 0.01f);
    EXPECT_LE(float(r.x), 18.5f + 0.01f);
    EXPECT_GE(float(r.y), 1.5f - 0.01f);
    EXPECT_LE(float(r.y), 8.5f + 0.01f);
  }
  EXPECT_GT(PathLayer().size(), 20u);
}

// What an earlier operation left in the offset file is never milled: the
// store that is no single closed contour stops the operation.
TEST_F(ObjectMachining, AStoreOfTwoContoursStopsTheCutOutWithNothingOfAnEarlierOffset) {
  UseTool();
  screen_->Write("VekAR10.TMP", Rectangle(5, 5));
  auto two = Circle(10, 10, 3);
  const auto second = Circle(30, 10, 3);
  two.insert(two.end(), second.begin(), second.end());
  Store(two);
  Script("key F1\nkey Enter\n");
  RunOutsideCutOut();
  EXPECT_NE(Transcript().find("Auswahl passt nicht"), std::string::npos) << Transcript();
  EXPECT_TRUE(PathLayer().empty());
  EXPECT_TRUE(screen_->Read("VekAR10.TMP").empty());
}

TEST_F(ObjectMachining, TheSelectionClasses) {
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> store;
    int bits, single;
    bool flag;
  };
  const pathstest::TProgramArcSampling sampling;
  const float pi = float(M_PI);
  auto twoCircles = Circle(10, 10, 3);
  const auto other = Circle(30, 10, 3);
  twoCircles.insert(twoCircles.end(), other.begin(), other.end());
  auto twoArcCircles = std::vector<TVectorRecord>{Rec(11, 40, 20), Rec(13, 10, 0, 2 * pi), Rec(10, 40, 20)};
  twoArcCircles.insert(twoArcCircles.end(), {Rec(11, 80, 20), Rec(13, 10, 0, 2 * pi), Rec(10, 80, 20)});
  const TCase cases[] = {
      {"one closed contour", Rectangle(10, 10), 1, 1, true},
      {"two circles", twoCircles, 1, 0, false},
      // Circles as the circle commands write them are one closed contour each.
      {"a circle of one arc and its end", {Rec(11, 40, 20), Rec(13, 10, 0, 2 * pi), Rec(10, 40, 20)}, 1, 1, true},
      {"a circle of one bare arc", {Rec(11, 40, 20), Rec(13, 10, 0, 2 * pi)}, 1, 1, true},
      {"a circle about its centre", {Rec(11, 40, 20), Rec(19, 30, 20, 1), Rec(10, 40, 20)}, 1, 1, true},
      {"two circles of arcs", twoArcCircles, 1, 0, false},
      {"a point object", {Rec(11, 5, 5), Rec(10, 5, 5)}, 2, 2, true},
      {"a segment of two points", {Rec(11, 5, 5), Rec(10, 8, 5)}, 4, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.store);
    const TObjectSelection s = ClassifyObjectSelection();
    EXPECT_EQ(s.bits, c.bits);
    EXPECT_EQ(s.single, c.single);
    EXPECT_EQ(s.singleFlag, c.flag);
  }
}

// The centres FindNextContourCentre gives, contour by contour.
std::vector<std::pair<float, float>> ContourCentres(const std::string& file) {
  std::vector<std::pair<float, float>> centres;
  TVectorRecord c{};
  for (int32_t position = 0; position >= 0;) {
    FindNextContourCentre(file, position, c);
    if (c.type == 10) centres.push_back({float(c.x), float(c.y)});
  }
  return centres;
}

TEST_F(ObjectMachining, DrillCentres) {
  TVectorRecord c{};
  screen_->Write("C.TMP", {Rec(11, 5, 5), Rec(10, 5.0005f, 5)});
  FindDrillCentre("C.TMP", c);
  EXPECT_EQ(int(c.type), 10) << "a point object";
  screen_->Write("C.TMP", {Rec(11, 0, 0), Rec(10, 8, 4)});
  FindDrillCentre("C.TMP", c);
  EXPECT_EQ(int(c.type), 12) << "a segment of two points is no point object";
  EXPECT_FLOAT_EQ(float(c.x), 4);
  EXPECT_FLOAT_EQ(float(c.y), 2);
  EXPECT_FLOAT_EQ(float(c.z), 3);
  auto three = Circle(10, 10, 3);
  for (float x : {30.0f, 50.0f}) {
    const auto more = Circle(x, 20, 3);
    three.insert(three.end(), more.begin(), more.end());
  }
  screen_->Write("C.TMP", three);
  const std::vector<std::pair<float, float>> centres = ContourCentres("C.TMP");
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_NEAR(centres[1].first, 30, 1e-3);
  EXPECT_NEAR(centres[2].second, 20, 1e-3);
}

// Circles drawn as one arc record (or an ellipse, or arcs about a centre)
// have their centre in the middle: the hole goes there, not to the point
// where the circle starts.
TEST_F(ObjectMachining, CirclesDrawnAsArcsAreDrilledAtTheirCentres) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  const std::vector<TVectorRecord> arcCircle = {Rec(11, 13, 10), Rec(13, 3, 0, 2 * pi)};
  // As the circle command draws it: a record-form circle closed by its start point.
  const std::vector<TVectorRecord> recordCircle = {Rec(11, 13, 10), Rec(20, 3, 3, -1), Rec(21, 0, 2 * pi),
                                                   Rec(10, 13, 10)};
  TVectorRecord c{};
  for (const auto& circle : {arcCircle, recordCircle}) {
    screen_->Write("C.TMP", circle);
    FindDrillCentre("C.TMP", c);
    EXPECT_EQ(int(c.type), 12) << circle.size();
    EXPECT_NEAR(float(c.x), 10, 1e-3) << circle.size();
    EXPECT_NEAR(float(c.y), 10, 1e-3) << circle.size();
    EXPECT_NEAR(float(c.z), 3, 1e-3) << "the mean radius";
  }
  // Several marked: each contour's centre.
  std::vector<TVectorRecord> several = arcCircle;
  for (const TVectorRecord& r : {Rec(11, 33, 20), Rec(19, 30, 20, 1), Rec(10, 27, 20), Rec(19, 30, 20, 1),
                                 Rec(10, 33, 20), Rec(11, 53, 20), Rec(20, 3, 3), Rec(21, 0, 2 * pi)})
    several.push_back(r);
  screen_->Write("C.TMP", several);
  const std::vector<std::pair<float, float>> centres = ContourCentres("C.TMP");
  ASSERT_EQ(centres.size(), 3u);
  const std::pair<float, float> want[] = {{10, 10}, {30, 20}, {50, 20}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(centres[i].first, want[i].first, 1e-3) << i;
    EXPECT_NEAR(centres[i].second, want[i].second, 1e-3) << i;
  }
  // The drilling command on one such circle plunges at its centre.
  tool_.tipRadius = 1.6f;
  tool_.plungeDepth = 2.0f;
  UseTool();
  for (const auto& circle : {arcCircle, recordCircle}) {
    Store(circle);
    Script("key Enter\nkey Enter\ntext 3.2\nkey Enter\nkey F1\n");
    RunDrillingOperation();
    std::vector<std::pair<float, float>> plunges;
    for (const auto& r : PathLayer())
      if (r.type == kRec3DPoint) plunges.push_back({float(r.x), float(r.y)});
    ASSERT_FALSE(plunges.empty()) << Transcript();
    for (const auto& [x, y] : plunges) {
      EXPECT_NEAR(x, 10, 1e-3) << circle.size();
      EXPECT_NEAR(y, 10, 1e-3) << circle.size();
    }
  }
}

TEST_F(ObjectMachining, ThreeCirclesAreDrilledInOneBlock) {
  tool_.tipRadius = 1.6f;
  tool_.plungeDepth = 2.0f;
  UseTool();
  auto three = Circle(10, 10, 3);
  for (float x : {30.0f, 50.0f}) {
    const auto more = Circle(x, 20, 3);
    three.insert(three.end(), more.begin(), more.end());
  }
  Store(three);
  // Tool, layer, hole diameter 3.2: pecks.
  Script("key Enter\nkey Enter\ntext 3.2\nkey Enter\nkey F1\n");
  RunDrillingOperation();
  const auto layer = PathLayer();
  int blocks = 0;
  std::vector<std::pair<float, float>> plunges;
  for (const auto& r : layer) {
    blocks += r.type == kRecPathEnd;
    if (r.type == kRec3DPoint) plunges.push_back({float(r.x), float(r.y)});
  }
  EXPECT_EQ(blocks, 1);
  ASSERT_EQ(plunges.size(), 3u);
  EXPECT_NEAR(plunges[0].first, 10, 1e-3);
  EXPECT_NEAR(plunges[1].first, 30, 1e-3);
  EXPECT_NEAR(plunges[2].first, 50, 1e-3);
}

// In a program folder that takes no new file (its work files are there from
// earlier runs) the holes are still drilled: the one-hole scratch file goes
// to the session's temporary folder.
TEST_F(ObjectMachining, HolesAreDrilledInAReadOnlyProgramFolder) {
  tool_.tipRadius = 1.6f;
  tool_.plungeDepth = 2.0f;
  UseTool();
  auto three = Circle(10, 10, 3);
  const auto more = Circle(30, 20, 3);
  three.insert(three.end(), more.begin(), more.end());
  Store(three);
  for (const char* name : {"VekAR2.TMP", "Layer1.TMP"}) std::ofstream(screen_->Dir() / name).close();
  ASSERT_FALSE(std::filesystem::exists(screen_->Dir() / "VekAR4.TMP"));
  std::filesystem::permissions(screen_->Dir(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ProgramFolderReadOnly = true;
  Script("key Enter\nkey Enter\ntext 3.2\nkey Enter\nkey F1\n");
  RunDrillingOperation();
  ProgramFolderReadOnly = false;
  std::filesystem::permissions(screen_->Dir(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  int plunges = 0;
  for (const auto& r : PathLayer()) plunges += r.type == kRec3DPoint;
  EXPECT_EQ(plunges, 2) << Transcript();
  EXPECT_EQ(Transcript().find("Error"), std::string::npos) << Transcript();
}

// A hole as wide as the tool, or less than 0.018 mm wider (a spiral of
// 0.009 mm or less, which neither spiral writer makes): refused in words,
// by both spiral kinds, nothing written.
TEST_F(ObjectMachining, SpiralDrillingOfAHoleAsWideAsTheToolIsRefused) {
  tool_.tipRadius = 1.6f;
  UseTool();
  for (const char* diameter : {"3.2", "3.21"}) {
    for (int kind : {1, 2}) {
      SCOPED_TRACE(std::string(diameter) + " kind " + std::to_string(kind));
      const size_t before = Transcript().size();
      Store({Rec(11, 5, 5), Rec(10, 5, 5)});
      Script(std::string("key Enter\nkey Enter\ntext ") + diameter + "\nkey Enter\nkey Enter\nkey F1\nkey Enter\n");
      RunSpiralDrilling(kind);
      EXPECT_NE(Transcript().find("Werkzeug gr", before), std::string::npos) << Transcript().substr(before);
      EXPECT_TRUE(PathLayer().empty());
    }
  }
}

// A helix the first spiral kind cannot make (a tool depth of 0.009 mm or
// less, under its least pitch): nothing written, and said.
TEST_F(ObjectMachining, AHelixThatCannotBeMadeIsSaid) {
  tool_.tipRadius = 1.0f;
  tool_.plungeDepth = 0.005f;
  UseTool();
  Store({Rec(11, 5, 5), Rec(10, 5, 5)});
  Script("key Enter\nkey Enter\ntext 6\nkey Enter\ntext 0.5\nkey Enter\nkey F1\nkey Enter\n");
  RunSpiralDrilling(1);
  EXPECT_NE(Transcript().find("Spirale nicht m"), std::string::npos) << Transcript();
  EXPECT_TRUE(PathLayer().empty());
}

TEST_F(ObjectMachining, SpiralDrillingWritesAClockwiseHelixToTheDepth) {
  tool_.tipRadius = 1.0f;
  tool_.plungeDepth = 2.0f;
  UseTool();
  Store({Rec(11, 5, 5), Rec(10, 5, 5)});
  // Diameter 6, pitch 0.5.
  Script("key Enter\nkey Enter\ntext 6\nkey Enter\ntext 0.5\nkey Enter\nkey F1\n");
  RunSpiralDrilling(1);
  float deepest = 0;
  int onHelix = 0;
  for (const auto& r : PathLayer()) {
    if (r.type != kRec3DPoint) continue;
    deepest = std::max(deepest, float(r.z));
    if (std::fabs(std::hypot(r.x - 5, r.y - 5) - 2) < 1e-3) ++onHelix;
  }
  EXPECT_NEAR(deepest, 2.0f, 1e-4);
  EXPECT_GT(onHelix, 4 * 180 - 5) << "four turns in 2-degree steps on radius 2";
}

// A disk that fills anywhere in the spiral drilling, the centre's closing
// plunge after the helix included, leaves the path layer either with the
// whole hole, its plunge last, or as it was, and a failure is said.
TEST_F(ObjectMachining, SpiralDrillingOnAFullDiskWritesTheWholeHoleOrNothing) {
  tool_.tipRadius = 1.0f;
  tool_.plungeDepth = 2.0f;
  UseTool();
  int64_t used = 0;  // bytes written by the last drilling
  const auto drill = [&](int64_t budget) {
    Store({Rec(11, 5, 5), Rec(10, 5, 5)});
    // Diameter 6, pitch 2: one turn.
    Script("key Enter\nkey Enter\ntext 6\nkey Enter\ntext 2\nkey Enter\nkey F1\nkey Enter\nkey Enter\n");
    plat::gDiskBytesLeft = budget;
    RunSpiralDrilling(1);
    used = budget - plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = -1;
    return PathLayer();
  };
  constexpr int64_t kRoom = int64_t(1) << 40;
  const std::filesystem::path layer = screen_->Dir() / "Layer1.TMP";
  const bool layerThere = std::filesystem::exists(layer);
  const std::vector<TVectorRecord> empty = PathLayer();
  const std::vector<TVectorRecord> whole = drill(kRoom);
  ASSERT_GT(whole.size(), 100u);
  const TVectorRecord& plunge = whole[whole.size() - 2];  // before the block's end
  EXPECT_EQ(int(plunge.type), int(kRec3DPoint));
  EXPECT_FLOAT_EQ(float(plunge.x), 5.0f);
  EXPECT_FLOAT_EQ(float(plunge.y), 5.0f);
  EXPECT_FLOAT_EQ(float(plunge.z), 2.0f);
  const auto same = [](const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 13) == 0);
  };
  const int64_t wholeBytes = used;
  int refused = 0;
  for (int64_t budget = 0; budget < wholeBytes; budget += 13) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
    if (layerThere) screen_->Write("Layer1.TMP", empty);
    else std::filesystem::remove(layer);
    const size_t before = Transcript().size();
    const std::vector<TVectorRecord> now = drill(budget);
    if (same(now, whole)) continue;
    ++refused;
    EXPECT_TRUE(same(now, empty)) << now.size() << " records";
    // The helix or its plunge not written: the spiral is said not made;
    // the layer not written whole: the failed write is said.
    const std::string said = Transcript().substr(before);
    EXPECT_TRUE(said.find("Spirale nicht m") != std::string::npos || said.find("Schreibfehler") != std::string::npos)
        << said;
  }
  EXPECT_GT(refused, 0) << "some budget makes a write fail";
}

// The helix writer: a depth that is a whole number of z steps ends with a
// point at that depth, also where the float inputs make the summed steps
// pass it by a hair; the turn is clockwise from the start angle; a helix of
// more than one 5000-record block is appended whole behind what was there.
TEST_F(ObjectMachining, TheHelixEndsAtItsDepthTurnsClockwiseAndAppends) {
  const struct {
    float pitch, depth, step;
    size_t points;
  } cases[] = {
      {0.3f, 0.9f, float(M_PI / 2), 13},     // 12 steps of 0.075
      {0.7f, 2.1f, float(M_PI / 2), 13},     // 12 steps of 0.175
      {1.0f, 2.0f, 0.034906585f, 361},      // 2-degree steps, 2 turns
      {0.1f, 3.0f, 0.034906585f, 5401},     // past one block of 5000
  };
  for (const auto& c : cases) {
    const TVectorRecord before{kRecContourStart, 7, 8, 0};
    ASSERT_TRUE(WriteVectorRecords("H.TMP", &before, 1, false));
    EXPECT_TRUE(AppendHelixToFile("H.TMP", 5, 5, 2, 0, c.step, c.pitch, c.depth)) << c.depth;
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(ReadVectorRecords("H.TMP", -1, out));
    ASSERT_EQ(out.size(), c.points + 1) << c.pitch << " " << c.depth;
    EXPECT_EQ(out[0].x, 7.0f) << "what was there stays first";
    EXPECT_EQ(out[1].type, kRecContourStart);
    EXPECT_EQ(out[1].z, 0.0f);
    for (size_t i = 2; i < out.size(); ++i) {
      EXPECT_EQ(out[i].type, kRec3DPoint);
      EXPECT_LE(out[i].z, c.depth) << i;
    }
    EXPECT_NEAR(out.back().z, c.depth, 1e-5) << c.pitch << " " << c.depth;
  }
  // A quarter step from angle 0: 0, 3/2 pi, pi, 1/2 pi, 0.
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReadVectorRecords("H.TMP", -1, out));
  ASSERT_TRUE(WriteVectorRecords("H.TMP", nullptr, 0, false));
  ASSERT_TRUE(AppendHelixToFile("H.TMP", 5, 5, 2, 0, float(M_PI / 2), 0.3f, 0.9f));
  ASSERT_TRUE(ReadVectorRecords("H.TMP", -1, out));
  const float xs[] = {7, 5, 3, 5, 7}, ys[] = {5, 3, 5, 7, 5};
  ASSERT_GE(out.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(out[i].x, xs[i], 1e-5) << i;
    EXPECT_NEAR(out[i].y, ys[i], 1e-5) << i;
  }
}

TEST_F(ObjectMachining, ACountersinkBelowTheHoleIsAskedAgain) {
  tool_.tipRadius = 1.0f;
  tool_.plungeDepth = 3.0f;
  UseTool();
  Store({Rec(11, 5, 5), Rec(10, 5, 5)});
  // Countersink 2 below hole 4: message 1558, the dialog again, cancelled.
  Script("key Enter\nkey Enter\nkey Enter\ntext 2\nkey Enter\nkey Enter\ntext 4\nkey Enter\nkey F1\nkey Enter\nkey Esc\n");
  RunCountersinkOperation();
  EXPECT_NE(Transcript().find("Senkung nicht gr"), std::string::npos) << Transcript();
  EXPECT_TRUE(PathLayer().empty());
}

// The hole below the cone takes the plunge percentage and the tool of the
// operation: its first plunge runs at half the Z feed of tool 0 (feed
// records before it), the full feeds come back after it. Hole as wide as
// the tool (pecks only) and a hair wider (pecks and the finish circle);
// countersink 8 at 90 degrees: the cone ends 3 deep, the tool goes to 5.
TEST_F(ObjectMachining, TheHoleBelowACountersinkPlungesAtThePlungePercentage) {
  tool_.tipRadius = 1.0f;
  tool_.feedZ = 0.6f;
  tool_.feedXY = 2.0f;
  UseTool();
  TMachiningValues v;
  ReadMachiningValues(v);
  v.plungePercent = 50;
  WriteMachiningValues(v);
  for (const char* hole : {"2", "2.01"}) {
    SCOPED_TRACE(hole);
    screen_->Write("Layer1.TMP", {});
    Store({Rec(11, 5, 5), Rec(10, 5, 5)});
    Script(std::string("key Enter\nkey Enter\ntext 0\nkey Enter\ntext 8\nkey Enter\ntext 90\nkey Enter\ntext ") +
           hole + "\nkey Enter\nkey F1\n");
    RunCountersinkOperation();
    const auto layer = PathLayer();
    // The feed records inside the path (the block's header holds the tool's).
    size_t from = 0;
    while (from < layer.size() && layer[from].type != kRecContourStart) ++from;
    ASSERT_LT(from, layer.size()) << Transcript();
    std::vector<std::pair<int, float>> feeds;  // type, the feed it sets
    size_t slowAt = layer.size(), firstDeep = layer.size();
    for (size_t i = from; i < layer.size(); ++i) {
      const auto& r = layer[i];
      if (r.type == 155 || r.type == 156) feeds.push_back({r.type, r.type == 155 ? float(r.z) : float(r.x)});
      if (r.type == 155 && slowAt == layer.size()) slowAt = i;
      if (r.type == kRec3DPoint && float(r.z) > 3.0f + 1e-3f && firstDeep == layer.size()) firstDeep = i;
    }
    ASSERT_GE(feeds.size(), 4u) << "no slowed plunge below the cone";
    EXPECT_EQ(feeds[0].first, 155);
    EXPECT_FLOAT_EQ(feeds[0].second, 0.3f) << "half the Z feed of tool 0";
    EXPECT_EQ(feeds[1].first, 156);
    EXPECT_FLOAT_EQ(feeds[1].second, 0.3f);
    EXPECT_LT(slowAt, firstDeep) << "the slow feed stands before the first plunge below the cone";
    EXPECT_EQ(feeds[2].first, 155);
    EXPECT_FLOAT_EQ(feeds[2].second, 0.6f);
    EXPECT_EQ(feeds[3].first, 156);
    EXPECT_FLOAT_EQ(feeds[3].second, 2.0f);
    float deepest = 0;
    for (const auto& r : layer)
      if (r.type == kRec3DPoint) deepest = std::max(deepest, float(r.z));
    EXPECT_NEAR(deepest, 5.0f, 1e-4);
  }
}

// Every plunge of a countersink into the material goes at the operation's
// plunge percentage of the Z feed: the counterbore's first entry, the first
// point of the cone below its floor and the hole below the cone each stand
// between the slowed feed records and the tool's own. At 100 % the path
// holds no feed records at all.
TEST_F(ObjectMachining, EveryPlungeOfACountersinkGoesAtThePlungePercentage) {
  tool_.tipRadius = 1.0f;
  tool_.feedZ = 0.6f;
  tool_.feedXY = 2.0f;
  UseTool();
  struct TCase {
    float percent;
    std::vector<float> slowedDepths;  // the depth of each plunge between slowed feeds
  };
  // Counterbore 1 deep in one pass; a 90-degree cone from radius 3 to 0
  // starting 0.1 x cos 45 degrees below the floor; the hole pecked to 5.
  const TCase cases[] = {{50, {1.0f, float(1 + 0.1 * std::cos(M_PI / 4)), 5.0f}}, {100, {}}};
  std::vector<std::string> pointsOfFirst;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.percent);
    TMachiningValues v;
    ReadMachiningValues(v);
    v.plungePercent = c.percent;
    WriteMachiningValues(v);
    screen_->Write("Layer1.TMP", {});
    Store({Rec(11, 5, 5), Rec(10, 5, 5)});
    Script("key Enter\nkey Enter\ntext 1\nkey Enter\ntext 8\nkey Enter\ntext 90\nkey Enter\ntext 2\nkey Enter\nkey F1\n");
    RunCountersinkOperation();
    const auto layer = PathLayer();
    size_t from = 0;
    while (from < layer.size() && layer[from].type != kRecContourStart) ++from;
    ASSERT_LT(from, layer.size()) << Transcript();
    std::vector<float> slowed;
    size_t feedRecords = 0;
    for (size_t i = from; i < layer.size(); ++i) {
      const auto& r = layer[i];
      if (r.type == 155 || r.type == 156) ++feedRecords;
      if (r.type != 155 || float(r.z) != 0.3f) continue;
      // slowed Z and XY feed, the plunge, the tool's Z and XY feed
      ASSERT_LT(i + 4, layer.size());
      EXPECT_EQ(layer[i + 1].type, 156);
      EXPECT_FLOAT_EQ(float(layer[i + 1].x), 0.3f);
      EXPECT_EQ(layer[i + 2].type, kRec3DPoint);
      EXPECT_EQ(layer[i + 3].type, 155);
      EXPECT_FLOAT_EQ(float(layer[i + 3].z), 0.6f);
      EXPECT_EQ(layer[i + 4].type, 156);
      EXPECT_FLOAT_EQ(float(layer[i + 4].x), 2.0f);
      slowed.push_back(float(layer[i + 2].z));
    }
    ASSERT_EQ(slowed.size(), c.slowedDepths.size());
    for (size_t k = 0; k < slowed.size(); ++k) EXPECT_NEAR(slowed[k], c.slowedDepths[k], 1e-4) << "plunge " << k;
    EXPECT_EQ(feedRecords, 4 * c.slowedDepths.size());
    // The slowing only adds feed records: the points are those cut at 100 %.
    std::vector<std::string> points;
    for (size_t i = from; i < layer.size(); ++i) {
      const auto& r = layer[i];
      if (r.type != 155 && r.type != 156)
        points.push_back(std::to_string(int(r.type)) + " " + std::to_string(float(r.x)) + " " +
                         std::to_string(float(r.y)) + " " + std::to_string(float(r.z)));
    }
    if (pointsOfFirst.empty()) pointsOfFirst = points;
    else EXPECT_EQ(points, pointsOfFirst);
  }
}

}  // namespace

}  // namespace object_machining_test

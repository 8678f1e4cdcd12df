// The inlay: the double offset against Clipper, the two-tool inlay and the
// inlay with pocket clearing on a square frame with a square hole, their
// dialogs, refusals and error 51.
#include "paths/inlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "cad/contour_direction.h"
#include "dialog_test_support.h"
#include "support/arc_sampler_settings.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paths/contour_offset.h"
#include "paths/inlay_clearing.h"
#include "paths/radius_compensation.h"
#include "paths/milling_path_settings.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"
#include "platform/backend.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace inlay_test {

namespace {

using pathstest::Rec;

constexpr int16_t kSmallTool = 5, kLargeTool = 6, kThinTool = 7, kVTool = 8;
constexpr float kSmallTip = 1.0f, kLargeTip = 2.5f, kDepth = 2.0f;
constexpr int16_t kFirstLayer = 16, kSecondLayer = 17;

// A box of a contour: minimum and maximum x and y.
struct TBox2 {
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
};

std::vector<std::vector<TVectorRecord>> ContoursOf(const std::vector<TVectorRecord>& r) {
  std::vector<std::vector<TVectorRecord>> out;
  for (const TVectorRecord& v : r) {
    if (v.type == 11) out.emplace_back();
    if ((v.type == 10 || v.type == 11) && !out.empty()) out.back().push_back(v);
  }
  return out;
}

TBox2 BoxOf(const std::vector<TVectorRecord>& c) {
  TBox2 b;
  for (const TVectorRecord& v : c) {
    b.x1 = std::min(b.x1, double(v.x));
    b.y1 = std::min(b.y1, double(v.y));
    b.x2 = std::max(b.x2, double(v.x));
    b.y2 = std::max(b.y2, double(v.y));
  }
  return b;
}

// Path records only (the block's header and closing record left out).
std::vector<TVectorRecord> PathRecords(const std::vector<TVectorRecord>& r) {
  std::vector<TVectorRecord> out;
  for (const TVectorRecord& v : r)
    if (v.type == 10 || v.type == 11 || v.type == 12) out.push_back(v);
  return out;
}

int CountType(const std::vector<TVectorRecord>& r, uint8_t type) {
  return int(std::count_if(r.begin(), r.end(), [&](const TVectorRecord& v) { return v.type == type; }));
}

// The drawing: a 60 mm square frame (20..80) with a 20 mm square hole
// (40..60), both counter-clockwise as drawn.
const std::vector<TVectorRecord> kFrameWithHole = {
    Rec(11, 20, 20), Rec(10, 80, 20), Rec(10, 80, 80), Rec(10, 20, 80), Rec(10, 20, 20),
    Rec(11, 40, 40), Rec(10, 60, 40), Rec(10, 60, 60), Rec(10, 40, 60), Rec(10, 40, 40)};

// Distance of a path contour from the outer square (outside) or the hole
// (inside), read at its box.
double OuterDistance(const TBox2& b) { return 20.0 - b.x1; }
double HoleDistance(const TBox2& b) { return b.x1 - 40.0; }
bool IsOuterPath(const TBox2& b) { return b.x1 < 30; }

class InlayTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    UseLayerTwoOfTwenty();
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    TToolRecord tool;
    SetToolRecordDefaults(tool, 4);
    tool.plungeDepth = kDepth;
    tool.tipRadius = kSmallTip;
    tool.angle = 0.0f;
    tool.ballRadius = 0.0f;
    tool.shankRadius = 3.0f;
    tool.changeStation = 1;
    WriteToolRecord(tool, kSmallTool);
    tool.tipRadius = kLargeTip;
    WriteToolRecord(tool, kLargeTool);
    tool.tipRadius = 0.005f;
    WriteToolRecord(tool, kThinTool);
    tool.tipRadius = 0.1f;
    tool.angle = 30.0f;
    WriteToolRecord(tool, kVTool);
    s_ = MakeDefaultMillingPathSettings();
    s_.tool = kSmallTool;
    s_.layer = kFirstLayer;
    s_.inlaySecondTool = kLargeTool;
    s_.inlaySecondLayer = kSecondLayer;
    s_.raisedOrSunken = 1;
    s_.millingDirection = 1;
    s_.roundingAngle = 20.0f;
    s_.width = 0.0f;
    s_.inlayAllowance = 0.0f;
    s_.inlayShoulderPath = 1;
    s_.writeHeader = 'J';
    view_ = pathstest::KeepView();
  }
  void TearDown() override {
    pathstest::RestoreView(view_);
    StoreHoldsData = 0;
    ReleaseUndoSlots();
    pathstest::DialogScreenTest::TearDown();
  }
  static void Write(const std::string& name, const std::vector<TVectorRecord>& r) {
    WriteVectorRecords(name, r.data(), r.size(), false);
  }
  static std::vector<TVectorRecord> Read(const std::string& name) { return ReadAllVectorRecords(name); }
  static std::vector<TVectorRecord> Layer(int n) { return Read(BuildLayerFileName(n)); }
  // The drawing marked in layer 2; layers 16 and 17 empty.
  void Mark(const std::vector<TVectorRecord>& store = kFrameWithHole) {
    WriteMillingPathSettings(s_);
    Write(kVectorStoreName, store);
    StoreHoldsData = 1;
    Write(BuildLayerFileName(2), {});
    LayerRecordCounts[2] = 0;
    Write(BuildLayerFileName(kFirstLayer), {});
    Write(BuildLayerFileName(kSecondLayer), {});
  }
  void RunTwoTools(const std::string& script = "key F1\n") {
    Mark();
    uitest::NewScript(*screen_, script);
    RunTwoToolInlay();
  }
  void RunClearing(const std::string& script = "key F1\n") {
    Mark();
    uitest::NewScript(*screen_, script);
    RunInlayWithClearing();
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  bool Told(int16_t message) const {
    return Transcript().find(plat::wnd::Utf8FromWin(GetMessageText(message, -39))) != std::string::npos;
  }
  // The user's contours are back in layer 2 as they were marked.
  void ExpectContoursBack() const {
    const std::vector<TVectorRecord> back = Layer(2);
    ASSERT_EQ(back.size(), kFrameWithHole.size());
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].type, kFrameWithHole[i].type) << i;
      EXPECT_EQ(float(back[i].x), float(kFrameWithHole[i].x)) << i;
      EXPECT_EQ(float(back[i].y), float(kFrameWithHole[i].y)) << i;
    }
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
    EXPECT_EQ(CurrentLayer, 2);
    EXPECT_EQ(ErrorCode, 0);
  }
  TMillingPathSettings s_;
  pathstest::TKeptView view_;
};

// One path block: header, paths, closing record, the count in record 0.
void ExpectBlock(const std::vector<TVectorRecord>& block) {
  ASSERT_GE(block.size(), 14u);
  EXPECT_EQ(block[0].type, kRecMinCorner);
  EXPECT_EQ(GetRecordZInt(block[0]), int32_t(block.size()));
  EXPECT_EQ(block.back().type, kRecPathEnd);
  EXPECT_EQ(CountType(block, kRecMinCorner), 1);
}

// --- the double offset ------------------------------------------------------------------------

// The double offset agrees with Clipper's offset by c followed by one by 2b
// (round joins, both toward the cut side of raised or sunken), and its
// straight stretches lie at c + 2b from the contour.
TEST_F(InlayTest, DoubleOffsetAgreesWithClipper) {
  using namespace offsetref;
  constexpr double kTwentyDegrees = 0.3490658;
  struct TCase {
    const char* name;
    int16_t raised, direction;
    float b, c;
  };
  const TCase cases[] = {
      {"raised, climb, c < 0", 1, 1, 1.5f, -1.0f},
      {"raised, conventional, c < 0", 1, 2, 1.5f, -1.0f},
      {"raised, c > 0", 1, 1, 1.0f, 0.5f},
      {"sunken, climb, c < 0", 2, 1, 1.5f, -1.0f},
      {"sunken, c = 0", 2, 2, 2.0f, 0.0f},
  };
  LayoutArea.minCorner.x = -50;
  LayoutArea.minCorner.y = -50;
  LayoutArea.maxCorner.x = 200;
  LayoutArea.maxCorner.y = 200;
  TShape shape = MakeSquareWithHole(600);
  OrientByNesting(shape);
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    s_.raisedOrSunken = k.raised;
    s_.millingDirection = k.direction;
    WriteShapeFile(kVectorStoreName, shape);
    // The direction rule of the preparation.
    if ((k.direction == 1) == (k.raised == 2)) ReverseFileContours(kVectorStoreName, -1);
    Write("Target.TMP", {});
    TCompensationSettings comp;
    ErrorCode = 0;
    MakeDoubleOffsetPath(s_, comp, "Target.TMP", 3, k.b, k.c);
    EXPECT_EQ(ErrorCode, 0);
    const double sign = k.raised == 1 ? 1.0 : -1.0;
    TShape reference = shape;
    if (k.c != 0) reference = ClipperOffsetShape(reference, sign * k.c, kTwentyDegrees);
    reference = ClipperOffsetShape(reference, sign * 2 * k.b, kTwentyDegrees);
    const TShape ours = ReadShapeFile("Target.TMP");
    const TOffsetComparison cmp = CompareOffsets(ours, reference, shape, 0.5);
    EXPECT_EQ(cmp.contoursOurs, cmp.contoursReference) << DescribeComparison(cmp);
    EXPECT_EQ(cmp.holesOurs, cmp.holesReference) << DescribeComparison(cmp);
    EXPECT_LE(cmp.relativeXor, 3e-3) << DescribeComparison(cmp);
    EXPECT_LE(cmp.hausdorff, 2 * ArcChordError(2 * k.b, kTwentyDegrees) + 0.01) << DescribeComparison(cmp);
    // The square's sides: the net distance c + 2b on the cutting side.
    double least = 1e30, most = -1e30;
    for (const TContour& c : ours)
      for (const TPt& p : c) {
        least = std::min(least, p.x);
        most = std::max(most, p.x);
      }
    const double net = k.c + 2 * k.b;
    EXPECT_NEAR(least, 0.0 - sign * net, 0.005) << "the outer side at c + 2b";
    EXPECT_NEAR(most, 100.0 + sign * net, 0.005);
    EXPECT_EQ(Read(kInlaySecondOffsetFile).size(), Read("Target.TMP").size()) << "the path stays in VekAR11";
  }
}

TEST_F(InlayTest, ThinCutterTakesTheContoursUnchanged) {
  Write(kVectorStoreName, kFrameWithHole);
  Write(kInlaySecondOffsetFile, {Rec(11, 1, 1), Rec(10, 2, 2)});  // an older path
  Write("Target.TMP", {Rec(11, 5, 5), Rec(10, 6, 6)});
  TCompensationSettings comp;
  MakeDoubleOffsetPath(s_, comp, "Target.TMP", 3, 0.01f, -0.5f);
  const std::vector<TVectorRecord> out = Read("Target.TMP");
  ASSERT_EQ(out.size(), 2 + kFrameWithHole.size()) << "appended after what the target held";
  for (size_t i = 0; i < kFrameWithHole.size(); ++i) {
    EXPECT_EQ(float(out[i + 2].x), float(kFrameWithHole[i].x));
    EXPECT_EQ(float(out[i + 2].y), float(kFrameWithHole[i].y));
  }
  EXPECT_EQ(Read(kInlaySecondOffsetFile).size(), kFrameWithHole.size()) << "the last path is this one";
}

// --- the two-tool inlay ----------------------------------------------------------------------------

TEST_F(InlayTest, TwoToolPathsLieAtTheirDistances) {
  struct TCase {
    const char* name;
    int16_t tool;
    float allowance, shoulder, depth, prePass;
    uint8_t shoulderPath;
    double first;      // distance of the first tool's path
    double roughing;   // of its pre-pass, 0 none
    double second;     // of the second tool's path, 0 no second block
  };
  const TCase cases[] = {
      {"first tool alone", kSmallTool, 0.0f, 0.0f, 0.0f, 0.0f, 1, 1.0, 0, 0},
      {"shoulder width 0: no second block", kSmallTool, 0.0f, 0.0f, 1.0f, 0.0f, 1, 1.0, 0, 0},
      {"second depth 0: no second block", kSmallTool, 0.0f, 3.0f, 0.0f, 0.0f, 1, 4.0, 0, 0},
      {"allowance with c > 0", kSmallTool, 1.5f, 0.0f, 0.0f, 0.0f, 2, 2.5, 0, 0},
      {"pre-pass 0.99: none", kSmallTool, 0.0f, 0.0f, 0.0f, 0.99f, 1, 1.0, 0, 0},
      {"pre-pass 50 %", kSmallTool, 0.0f, 0.0f, 0.0f, 50.0f, 1, 1.0, 1.5, 0},
      {"first path takes the shoulder", kSmallTool, 0.0f, 4.0f, 1.0f, 0.0f, 1, 5.0, 0, 2.5},
      {"second path takes the shoulder", kSmallTool, 0.25f, 4.0f, 1.0f, 0.0f, 2, 1.25, 0, 8.25},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    s_.tool = k.tool;
    s_.width = k.allowance;
    s_.inlayShoulderWidth = k.shoulder;
    s_.inlaySecondDepth = k.depth;
    s_.inlayAllowance = k.prePass;
    s_.inlayShoulderPath = k.shoulderPath;
    RunTwoTools();
    ExpectContoursBack();
    const std::vector<TVectorRecord> first = Layer(kFirstLayer);
    ASSERT_NO_FATAL_FAILURE(ExpectBlock(first));
    EXPECT_FLOAT_EQ(float(first[4].y), kSmallTip) << "the first tool's header";
    std::vector<double> outer, hole;
    for (const auto& c : ContoursOf(PathRecords(first))) {
      const TBox2 b = BoxOf(c);
      if (IsOuterPath(b)) outer.push_back(OuterDistance(b));
      else hole.push_back(HoleDistance(b));
    }
    std::vector<double> expected = {k.first};
    if (k.roughing > 0) expected.insert(expected.begin(), k.roughing);
    ASSERT_EQ(outer.size(), expected.size());
    ASSERT_EQ(hole.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(outer[i], expected[i], 0.002) << i;
      EXPECT_NEAR(hole[i], expected[i], 0.002) << i;
    }
    const std::vector<TVectorRecord> second = Layer(kSecondLayer);
    if (k.second == 0) {
      EXPECT_TRUE(second.empty()) << "the second layer untouched";
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectBlock(second));
    EXPECT_FLOAT_EQ(float(second[4].y), kLargeTip) << "the second tool's header";
    EXPECT_FLOAT_EQ(float(second[10].y), k.depth) << "at the second depth";
    const auto paths = ContoursOf(PathRecords(second));
    ASSERT_GE(paths.size(), 2u);
    // The shoulder path first, around the frame and in the hole.
    for (int i = 0; i < 2; ++i) {
      const TBox2 b = BoxOf(paths[size_t(i)]);
      EXPECT_NEAR(IsOuterPath(b) ? OuterDistance(b) : HoleDistance(b), k.second, 0.002) << i;
    }
    EXPECT_NE(IsOuterPath(BoxOf(paths[0])), IsOuterPath(BoxOf(paths[1])));
  }
}

// Least distance of a point from the segments of the contours.
double DistanceTo(const std::vector<std::vector<TVectorRecord>>& contours, double x, double y) {
  double d = 1e30;
  for (const auto& c : contours)
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const double ax = c[i].x, ay = c[i].y, bx = c[i + 1].x, by = c[i + 1].y;
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
      d = std::min(d, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return d;
}

// With the second path 7 mm beyond the first, the band between them is
// cleared in the second block after the shoulder path, around the frame
// and in the hole, and nothing of the clearing comes nearer either path
// than the tools' mean radius (1.75 mm).
TEST_F(InlayTest, BandBetweenThePathsIsCleared) {
  s_.inlayShoulderWidth = 4.0f;
  s_.inlaySecondDepth = 1.0f;
  s_.inlayShoulderPath = 2;
  RunTwoTools();
  const auto second = ContoursOf(PathRecords(Layer(kSecondLayer)));
  ASSERT_GT(second.size(), 2u) << "clearing after the shoulder path";
  std::vector<std::vector<TVectorRecord>> paths = ContoursOf(PathRecords(Layer(kFirstLayer)));
  ASSERT_EQ(paths.size(), 2u);
  paths.push_back(second[0]);
  paths.push_back(second[1]);
  int aroundFrame = 0, inHole = 0;
  for (size_t i = 2; i < second.size(); ++i) {
    for (const TVectorRecord& v : second[i]) {
      EXPECT_GE(DistanceTo(paths, v.x, v.y), 1.75 - 0.01) << float(v.x) << " " << float(v.y);
      const bool outside = v.x < 20 || v.x > 80 || v.y < 20 || v.y > 80;
      const bool hole = v.x > 40 && v.x < 60 && v.y > 40 && v.y < 60;
      EXPECT_TRUE(outside || hole) << "into the part at " << float(v.x) << " " << float(v.y);
      EXPECT_TRUE(v.x > 12 && v.x < 88 && v.y > 12 && v.y < 88) << "beyond the shoulder at " << float(v.x) << " " << float(v.y);
      aroundFrame += outside;
      inHole += hole;
    }
  }
  EXPECT_GT(aroundFrame, 8);
  EXPECT_GT(inHole, 8);
  // Each hatch line is cut once.
  std::vector<std::vector<std::pair<float, float>>> seenLines;
  for (size_t i = 2; i < second.size(); ++i) {
    std::vector<std::pair<float, float>> line;
    for (const TVectorRecord& v : second[i]) line.push_back({float(v.x), float(v.y)});
    EXPECT_EQ(std::count(seenLines.begin(), seenLines.end(), line), 0) << "contour " << i << " again";
    seenLines.push_back(line);
  }
}

// The fourth offset of the command (the second tool's second offset) fails
// in the engine.
int OffsetCalls = 0;
void OffsetFailingFourth(const std::string& name, uint8_t side, float d, float rounding, float limit) {
  if (++OffsetCalls == 4) {
    ErrorCode = 13;
    return;
  }
  OffsetContourFile(name, side, d, rounding, limit);
}

// Without the shoulder path there is no band: the clearing would cover the
// whole inside of the first path, the raised part itself. The failure is
// told and the second block holds nothing.
TEST_F(InlayTest, NoBandClearingWithoutTheShoulderPath) {
  s_.inlayShoulderWidth = 4.0f;
  s_.inlaySecondDepth = 1.0f;
  s_.inlayShoulderPath = 2;
  OffsetCalls = 0;
  CompensationStages.offset = OffsetFailingFourth;
  RunTwoTools("key F1\nkey Enter\n");
  ResetCompensationStages();
  EXPECT_EQ(OffsetCalls, 4);
  EXPECT_EQ(ContoursOf(PathRecords(Layer(kFirstLayer))).size(), 2u);
  EXPECT_TRUE(PathRecords(Layer(kSecondLayer)).empty());
  EXPECT_NE(Transcript().find("HRKORRD"), std::string::npos) << Transcript();
  ExpectContoursBack();
}

TEST_F(InlayTest, EqualLayersPutTheSecondBlockFirst) {
  s_.inlaySecondLayer = kFirstLayer;
  s_.inlayShoulderWidth = 4.0f;
  s_.inlaySecondDepth = 1.0f;
  RunTwoTools();
  const std::vector<TVectorRecord> layer = Layer(kFirstLayer);
  ASSERT_GT(layer.size(), 28u);
  ASSERT_EQ(layer[0].type, kRecMinCorner);
  const int32_t firstCount = GetRecordZInt(layer[0]);
  ASSERT_GT(firstCount, 13);
  ASSERT_LT(size_t(firstCount), layer.size());
  EXPECT_FLOAT_EQ(float(layer[4].y), kLargeTip) << "the second tool's block first";
  EXPECT_EQ(layer[size_t(firstCount) - 1].type, kRecPathEnd);
  const std::vector<TVectorRecord> rest(layer.begin() + firstCount, layer.end());
  ASSERT_NO_FATAL_FAILURE(ExpectBlock(rest));
  EXPECT_FLOAT_EQ(float(rest[4].y), kSmallTip);
  EXPECT_EQ(LayerRecordCounts[kFirstLayer], int32_t(layer.size())) << "the count of the whole file";
}

TEST_F(InlayTest, WithoutHeadersOnlyThePathsAreWritten) {
  s_.writeHeader = 'N';
  s_.inlayShoulderWidth = 4.0f;
  s_.inlaySecondDepth = 1.0f;
  RunTwoTools();
  for (int layer : {kFirstLayer, kSecondLayer}) {
    const std::vector<TVectorRecord> r = Layer(layer);
    ASSERT_FALSE(r.empty()) << layer;
    EXPECT_EQ(PathRecords(r).size(), r.size()) << layer;
    EXPECT_EQ(r[0].type, 11) << layer;
  }
  ExpectContoursBack();
}

TEST_F(InlayTest, ThinFirstToolCutsAlongTheContours) {
  s_.tool = kThinTool;
  RunTwoTools();
  const std::vector<TVectorRecord> paths = PathRecords(Layer(kFirstLayer));
  const auto contours = ContoursOf(paths);
  ASSERT_EQ(contours.size(), 2u);
  for (const auto& c : contours) {
    const TBox2 b = BoxOf(c);
    EXPECT_TRUE((b.x1 == 20 && b.x2 == 80) || (b.x1 == 40 && b.x2 == 60)) << b.x1 << ".." << b.x2;
  }
}

TEST_F(InlayTest, SecondDepthAtTheFirstToolsDepthIsRefused) {
  s_.inlayShoulderWidth = 4.0f;
  s_.inlaySecondDepth = kDepth;
  RunTwoTools("key F1\nkey Enter\n");
  EXPECT_TRUE(Told(4710));
  EXPECT_TRUE(Told(2691));
  EXPECT_TRUE(Told(2692));
  EXPECT_TRUE(Layer(kFirstLayer).empty());
  EXPECT_TRUE(Layer(kSecondLayer).empty());
  // The store keeps the selection, block 32 the values.
  EXPECT_EQ(Read(kVectorStoreName).size(), kFrameWithHole.size());
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_FLOAT_EQ(float(stored.inlaySecondDepth), kDepth);
}

// Error 51 is told, not silently dropped; the contours come back and the
// code is cleared.
TEST_F(InlayTest, NoCuttingRadiusIsToldInBothCommands) {
  s_.width = -kSmallTip;
  for (int command = 0; command < 2; ++command) {
    SCOPED_TRACE(command);
    const size_t before = Transcript().size();
    if (command == 0) RunTwoTools("key F1\nkey Enter\n");
    else RunClearing("key F1\nkey Enter\n");
    EXPECT_NE(Transcript().find(plat::wnd::Utf8FromWin(GetMessageText(1106, -39)), before), std::string::npos)
        << Transcript();
    EXPECT_TRUE(PathRecords(Layer(kFirstLayer)).empty());
    ExpectContoursBack();
  }
}

TEST_F(InlayTest, FlankAndBallWarningsLetTheCommandGoOn) {
  s_.tool = kVTool;
  RunTwoTools("key F1\nkey Enter\n");
  EXPECT_TRUE(Told(4711));
  EXPECT_TRUE(Told(1263));
  EXPECT_FALSE(PathRecords(Layer(kFirstLayer)).empty());
  ExpectContoursBack();
}

// --- the dialog ---------------------------------------------------------------------------------------

// An arc of the marked contour bounds the inlay paths as drawn: a pocket
// whose left side is an arc bulging 10 into it keeps the tool's radius off
// the arc (taken as its chord, or dropped, the paths would cut through the
// bulge, which stays). Both inlay commands, sunken.
TEST_F(InlayTest, AnArcOfTheContourBoundsThePaths) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  double cx = 0, r = 0;
  const std::vector<TVectorRecord> d = pathstest::RectWithInwardArc(0, 0, 40, 40, 10, cx, r);
  s_.raisedOrSunken = 2;
  s_.clearingMethod = 4;
  struct TCase {
    const char* name;
    void (*run)();
  };
  const TCase cases[] = {{"two tools", RunTwoToolInlay}, {"with clearing", RunInlayWithClearing}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mark(d);
    uitest::NewScript(*screen_, "key F1\n");
    c.run();
    const std::vector<TVectorRecord> paths = PathRecords(Layer(kFirstLayer));
    ASSERT_GT(paths.size(), 8u) << Transcript();
    int nearArc = 0;
    for (const TVectorRecord& p : paths) {
      const double fromCentre = std::hypot(p.x - cx, p.y - 20.0);
      // In the pocket: outside the arc's circle by the cutter's radius.
      EXPECT_GE(fromCentre, r + kSmallTip - 0.05) << p.x << " " << p.y;
      nearArc += fromCentre < r + kSmallTip + 0.05 && p.x > 0.5;
    }
    EXPECT_GE(nearArc, 4) << "the pass follows the arc";
  }
}

TEST_F(InlayTest, DialogTakesTheRowsInTabOrder) {
  WriteMillingPathSettings(s_);
  // Tool 1, layer 1, allowance, tool 2 (wide), layer 2, shoulder 4, second
  // depth; back up to tool 2, made the small one: the shoulder is cut to
  // its limit. On: raised / sunken typed, direction stepped, rounding,
  // pre-pass, shoulder path stepped, headers stepped to no; F1.
  uitest::NewScript(*screen_,
                    "text 6\nkey Enter\ntext 12\nkey Enter\ntext 0.2\nkey Enter\ntext 6\nkey Enter\ntext 13\n"
                    "key Enter\ntext 4\nkey Enter\ntext 1.5\nkey Up\nkey Up\nkey Up\ntext 5\nkey Enter\nkey Enter\n"
                    "key Enter\nkey Enter\ntext 2\nkey Enter\nkey PgDn\nkey PgUp\nkey Enter\ntext 25\nkey Enter\n"
                    "text 40\nkey Enter\nkey PgDn\nkey Enter\nkey PgDn\nkey F1\n");
  TMillingPathSettings s;
  TToolRecord first, second;
  uint8_t exitCode = 0;
  EditTwoToolInlayParameters(s, first, second, exitCode);
  ASSERT_EQ(exitCode, kInlayConfirmed);
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_EQ(int(stored.tool), kLargeTool);
  EXPECT_EQ(int(stored.layer), 12);
  EXPECT_FLOAT_EQ(float(stored.width), 0.2f);
  EXPECT_EQ(int(stored.inlaySecondTool), kSmallTool);
  EXPECT_EQ(int(stored.inlaySecondLayer), 13);
  EXPECT_FLOAT_EQ(float(stored.inlayShoulderWidth), 1.999f) << "cut to twice the second tool's tip radius";
  EXPECT_FLOAT_EQ(float(stored.inlaySecondDepth), 1.5f);
  EXPECT_EQ(int(stored.raisedOrSunken), 2);
  EXPECT_EQ(int(stored.millingDirection), 1);
  EXPECT_FLOAT_EQ(float(stored.roundingAngle), 25.0f);
  EXPECT_FLOAT_EQ(float(stored.inlayAllowance), 40.0f);
  EXPECT_EQ(int(stored.inlayShoulderPath), 2);
  EXPECT_EQ(int(stored.writeHeader), int('N'));
  EXPECT_FLOAT_EQ(float(first.tipRadius), kLargeTip);
  EXPECT_FLOAT_EQ(float(second.tipRadius), kSmallTip);
}

TEST_F(InlayTest, CancelledDialogChangesNothing) {
  for (const char* script : {"key Esc\n", "click 100 200 right\n"}) {
    SCOPED_TRACE(script);
    s_.width = 0.5f;
    RunTwoTools(std::string("text 9\nkey Enter\n") + script);
    TMillingPathSettings stored;
    ReadMillingPathSettings(stored);
    EXPECT_EQ(int(stored.tool), kSmallTool);
    EXPECT_TRUE(Layer(kFirstLayer).empty());
    EXPECT_EQ(Read(kVectorStoreName).size(), kFrameWithHole.size()) << "the selection stays";
    EXPECT_EQ(UndoSlots[0].size, 0) << "no undo step";
  }
}

// --- the inlay with pocket clearing -----------------------------------------------------------------------

// Sunken (a pocket in the square frame): the contour pass runs r +
// allowance inside the frame's outline and outside the hole's; finishing
// passes come last.
TEST_F(InlayTest, ClearingMethodsAndFinishing) {
  struct TCase {
    const char* name;
    int16_t method;
    float finishing;
    bool hatchFirst;   // single hatch lines before the ordered paths
    bool clearing;     // clearing paths besides the passes
    bool roughing;
  };
  const TCase cases[] = {
      {"method 4: the contour pass alone", 4, 0.0f, false, false, false},
      {"method 4 with finishing", 4, 50.0f, false, false, true},
      {"method 1: joined hatch lines", 1, 0.0f, false, true, false},
      {"method 2: single hatch lines first", 2, 0.0f, true, true, false},
      {"method 3: rings", 3, 0.0f, false, true, false},
      {"method 3, finishing 0.99: no roughing", 3, 0.99f, false, true, false},
      {"method 3 with finishing", 3, 50.0f, false, true, true},
  };
  s_.raisedOrSunken = 2;
  s_.width = 0.25f;
  s_.clearingOverlap = 20.0f;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    s_.clearingMethod = k.method;
    s_.inlayAllowance = k.finishing;
    RunClearing();
    ExpectContoursBack();
    const std::vector<TVectorRecord> block = Layer(kFirstLayer);
    ASSERT_NO_FATAL_FAILURE(ExpectBlock(block));
    const std::vector<TVectorRecord> paths = PathRecords(block);
    const auto contours = ContoursOf(paths);
    ASSERT_GE(contours.size(), 1u);
    // The passes by their points on the straight stretches: 1.25 from the
    // frame's or the island's sides (finishing), 1.75 (roughing). Short
    // links may join passes into one contour, so points are counted, each
    // kind with its first and last place in the block.
    struct TSeen {
      int count = 0;
      size_t first = 0, last = 0;
    };
    TSeen seen[2][2];  // [frame, island][finishing, roughing]
    int deep = 0;      // points farther into the pocket than any pass
    size_t lines = 0;  // single lines before the first pass point
    bool passMet = false;
    for (size_t i = 0; i < paths.size(); ++i) {
      const double x = paths[i].x, y = paths[i].y;
      const double frame = std::min({x - 20.0, 80.0 - x, y - 20.0, 80.0 - y});
      const bool besideIsland = (x > 40 && x < 60) || (y > 40 && y < 60);
      const double island = besideIsland ? std::max({40.0 - x, x - 60.0, 40.0 - y, y - 60.0}) : 1e30;
      const double hole = std::hypot(std::max({40.0 - x, x - 60.0, 0.0}), std::max({40.0 - y, y - 60.0, 0.0}));
      deep += std::min(frame, hole) > 1.85;
      for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < 2; ++kind) {
          const double d = kind == 0 ? 1.25 : 1.75;
          if (std::fabs((side == 0 ? frame : island) - d) > 0.003) continue;
          TSeen& t = seen[side][kind];
          if (t.count++ == 0) t.first = i;
          t.last = i;
          passMet = true;
        }
      if (!passMet && paths[i].type == 11 && i + 1 < paths.size() && paths[i + 1].type == 10 &&
          (i + 2 == paths.size() || paths[i + 2].type == 11))
        ++lines;
    }
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side == 0 ? "frame" : "island");
      EXPECT_GT(seen[side][0].count, 0) << "the finishing pass";
      EXPECT_EQ(seen[side][1].count > 0, k.roughing) << "the roughing pass";
      if (k.roughing) {
        EXPECT_LT(seen[side][1].last, seen[side][0].first) << "the roughing contour before the finishing one";
      }
    }
    EXPECT_EQ(deep > 0, k.clearing) << "clearing paths";
    EXPECT_EQ(lines > 10, k.hatchFirst) << "single hatch lines open the block";
    // Nothing leaves the pocket between the passes. The island's corners
    // are rounded as the part's inner corners must be (radius r - allowance
    // = 0.75): there the pass comes to 2 - 0.75 sqrt 2 of the corner.
    for (const TVectorRecord& v : paths) {
      const bool inFrame = v.x > 21.25 - 0.01 && v.x < 78.75 + 0.01 && v.y > 21.25 - 0.01 && v.y < 78.75 + 0.01;
      const double island = std::hypot(std::max({40.0 - v.x, v.x - 60.0, 0.0}), std::max({40.0 - v.y, v.y - 60.0, 0.0}));
      EXPECT_TRUE(inFrame) << float(v.x) << " " << float(v.y);
      EXPECT_GE(island, 2 - 0.75 * std::sqrt(2.0) - 0.02) << float(v.x) << " " << float(v.y);
    }
  }
}

TEST_F(InlayTest, ClearingWithoutHeaderStillOrdersThePaths) {
  s_.writeHeader = 'N';
  s_.clearingMethod = 3;
  s_.raisedOrSunken = 2;
  RunClearing();
  const std::vector<TVectorRecord> layer = Layer(kFirstLayer);
  ASSERT_GT(layer.size(), 10u);
  EXPECT_EQ(PathRecords(layer).size(), layer.size()) << "no header";
  EXPECT_EQ(layer[0].type, 11);
  ExpectContoursBack();
}

// A raised part with the frame shown: the hatch lines cover the ring
// between the frame and the part's contour pass, never the part.
TEST_F(InlayTest, RaisedPartWithFrameHatchesUpToTheFrame) {
  const std::vector<TVectorRecord> frame = {Rec(11, 5, 5), Rec(10, 95, 5), Rec(10, 95, 95), Rec(10, 5, 95),
                                            Rec(10, 5, 5)};
  Write(kFrameFileName, frame);
  const uint8_t keptFlags = DisplayFlags;
  DisplayFlags |= 64;
  s_.raisedOrSunken = 1;
  s_.clearingMethod = 2;
  const std::vector<TVectorRecord> square = {Rec(11, 40, 40), Rec(10, 60, 40), Rec(10, 60, 60), Rec(10, 40, 60),
                                             Rec(10, 40, 40)};
  Mark(square);
  uitest::NewScript(*screen_, "key F1\n");
  RunInlayWithClearing();
  DisplayFlags = keptFlags;
  const auto contours = ContoursOf(PathRecords(Layer(kFirstLayer)));
  int outside = 0, beside = 0;
  for (const auto& c : contours) {
    if (c.size() != 2) continue;
    const float ax = c[0].x, bx = c[1].x, y = c[0].y;
    const float x1 = std::min(ax, bx), x2 = std::max(ax, bx);
    EXPECT_GE(x1, 5.0f);
    EXPECT_LE(x2, 95.0f);
    EXPECT_FALSE(y > 39 && y < 61 && x1 < 61 && x2 > 39) << "through the part at " << y;
    outside += y < 38 || y > 62;
    beside += y > 41 && y < 59;
  }
  EXPECT_GT(beside, 10) << "lines left and right of the part";
  EXPECT_GT(outside, 20) << "lines below and above the part up to the frame";
}

// Nothing marked: the command takes the current layer's contours, and the
// layer keeps them once, not twice.
TEST_F(InlayTest, ClearingOfTheWholeLayerLeavesItAsItWas) {
  s_.clearingMethod = 4;
  Mark({});
  StoreHoldsData = 0;
  Write(BuildLayerFileName(2), kFrameWithHole);
  LayerRecordCounts[2] = int32_t(kFrameWithHole.size());
  uitest::NewScript(*screen_, "key F1\n");
  RunInlayWithClearing();
  ExpectContoursBack();
  ASSERT_NO_FATAL_FAILURE(ExpectBlock(Layer(kFirstLayer)));
  EXPECT_EQ(ContoursOf(PathRecords(Layer(kFirstLayer))).size(), 2u);
}

TEST_F(InlayTest, ClearingFormCancelledChangesNothing) {
  RunClearing("key Esc\nkey Enter\n");
  EXPECT_TRUE(Layer(kFirstLayer).empty());
  EXPECT_EQ(Read(kVectorStoreName).size(), kFrameWithHole.size());
  EXPECT_EQ(UndoSlots[0].size, 0);
}

}  // namespace

}  // namespace inlay_test

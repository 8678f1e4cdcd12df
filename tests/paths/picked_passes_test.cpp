// The pick loop of tabs and leads on contours already cut in passes: the
// tab picked on one pass comes out on every pass below its top, exactly as
// the tab set first and the passes cut after it, in a plain layer (no
// passes mark) and in a path block with the mark; passes that cannot be
// read back are refused with the caller's message, the block as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ui/paced_script.h"
#include "../ui/ui_screen.h"
#include "dialog_test_support.h"
#include "paths_test_support.h"
#include "frame/data_slots.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/depth_passes.h"
#include "paths/holding_tabs.h"
#include "paths/path_block_list.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "support/course_distance.h"
#include "view/curves_to_lines.h"

namespace picked_passes_test {

namespace {

using TRecords = std::vector<TVectorRecord>;

// Layer 0's file in the screen's folder (the program names it with the folder).
constexpr const char* kLayerFile = "Layer0.TMP";

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

TRecords Rectangle() {
  return {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 40, 30),
          Rec(kRecLinePoint, 0, 30), Rec(kRecLinePoint, 0, 0)};
}

TToolRecord Tool() { return pathstest::PassTool(2); }

// 4 passes of 0.5 at 30 degrees, as the cutting-depth command cuts them.
TRecords Passes(const TRecords& source) {
  TRecords out;
  TPathRecordWriter w;
  OpenPathRecordMemory(w, out, -1, false);
  uint8_t aborted = 0;
  EXPECT_TRUE(RunDepthPassesOnRecords(source, w, 4, kPassLinear, 0, 2.0, 0, 0, 30, Tool(), aborted));
  ClosePathRecordWriter(w);
  return out;
}

// The rectangle with a tab of width 1 and height 1 ending at (20, 0).
TRecords Tabbed() {
  TTabValues v;
  EXPECT_TRUE(PrepareTabValues(Tool(), 1, 1, v));
  TRecords out;
  bool refused = true;
  BuildTabAtPickedPoint(Rectangle(), 1, 20, 0, v, out, refused);
  EXPECT_FALSE(refused);
  return out;
}

// The twelve header records of a path block of Tool(), with the passes mark when asked.
TRecords Header(bool passesMark) {
  TToolPathHeader header{};
  BuildToolHeaderBlock(16, Tool(), header, 50.0f);
  TRecords r(header.records, header.records + 12);
  if (passesMark) r[9].y = 1.0f;
  return r;
}

std::string Difference(const TRecords& a, const TRecords& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i].type != b[i].type || std::fabs(a[i].x - b[i].x) > 1e-4f || std::fabs(a[i].y - b[i].y) > 1e-4f ||
        std::fabs(a[i].z - b[i].z) > 1e-4f)
      return "record " + std::to_string(i) + " differs";
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

class PickedPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<pathstest::TRecordScreen>();
    InitDataFileSlots();
    view_ = pathstest::KeepView();
    ViewScaleX = ViewScaleY = 4.0f;  // a pick reaches 5 mm
    keptScale_ = ModelViewDoor.viewScale;
    ModelViewDoor.viewScale = [] { return ViewScaleX; };
    ErrorCode = 0;
  }
  void TearDown() override {
    pathstest::RestoreView(view_);
    ModelViewDoor.viewScale = keptScale_;
    CloseOpenDataFileSlots();
    screen_.reset();
    ErrorCode = 0;
  }
  // Picks (20, 0) for a tab as the tab command sets it (method 1, width 1,
  // height 1), then ends the loop; a refusal's box is answered.
  void PickTab(bool blocks, bool refused = false, const std::string& at = "20 0") {
    const std::string answer = refused ? "key Enter\n" : "";
    uitest::NewScript(*screen_, "text " + at + "\nkey Enter\n" + answer + "key Esc\n");
    TToolRecord tool = Tool();
    // A plain layer's contour is worked with the layer's tool, prepared
    // before the loop as the tab command does.
    TTabValues v;
    EXPECT_TRUE(PrepareTabValues(tool, 1, 1, v));
    worked_ = 0;
    WorkPickedPathContours(
        GetCurrentLayerFileName(), blocks, 32, tool,
        [&](const TToolRecord& t) { return PrepareTabValues(t, 1, 1, v); },
        [&](const TPointRecord& p, const TRecords& contour, const TToolRecord&, TRecords& out) {
          TPointRecord near = p;
          int32_t i = 0;
          FindNearestVectorPoint(kVectorStoreName, near, i, kNearestSegment);
          if (near.type == 0) return false;  // as the tab command: no segment there
          double fx = 0, fy = 0;
          if (!FindTabAttachPoint(contour, std::max(i, 1), p.x, p.y, fx, fy)) return false;
          bool refused = false;
          BuildTabAtPickedPoint(contour, std::max(i, 1), fx, fy, v, out, refused);
          ++worked_;
          return !refused;
        },
        [](const TRecords&, bool) {}, "REFUSED");
  }
  TRecords Layer() const { return screen_->Read(kLayerFile); }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }

  std::unique_ptr<pathstest::TRecordScreen> screen_;
  pathstest::TKeptView view_;
  float (*keptScale_)() = nullptr;
  int worked_ = 0;
};

TEST_F(PickedPasses, ATabOnAPlainLayersPassesStandsOnEveryPass) {
  screen_->Write(kLayerFile, Passes(Rectangle()));
  PickTab(false);
  EXPECT_EQ(worked_, 1);
  EXPECT_EQ(Difference(Layer(), Passes(Tabbed())), "");
}

TEST_F(PickedPasses, ATabOnABlockInPassesStandsOnEveryPass) {
  TRecords block = Header(true);
  const TRecords passes = Passes(Rectangle());
  block.insert(block.end(), passes.begin(), passes.end());
  block.push_back(Rec(kRecPathEnd, 0, 0));
  screen_->Write(kLayerFile, block);
  PickTab(true);
  EXPECT_EQ(worked_, 1);
  const TRecords layer = Layer();
  const std::vector<TPathBlockSpan> spans = FindPathBlocks(layer);
  ASSERT_EQ(spans.size(), 1u);
  ASSERT_GE(spans[0].closing, 12);
  EXPECT_GT(layer[9].y, 0.0f) << "the passes mark stays";
  const TRecords body(layer.begin() + 12, layer.begin() + spans[0].closing);
  EXPECT_EQ(Difference(body, Passes(Tabbed())), "");
  EXPECT_EQ(GetRecordZInt(layer[0]), int32_t(layer.size())) << "the count renewed";
}

TEST_F(PickedPasses, PassesNotReadBackAreRefusedAndTheBlockStays) {
  // The deepest pass first: no passes from the top down.
  const TRecords passes = Passes(Rectangle());
  std::vector<size_t> starts;
  for (size_t k = 0; k < passes.size(); ++k)
    if (passes[k].type == kRecContourStart) starts.push_back(k);
  ASSERT_EQ(starts.size(), 4u);
  TRecords block = Header(true);
  block.insert(block.end(), passes.begin() + long(starts[3]), passes.end());
  block.insert(block.end(), passes.begin(), passes.begin() + long(starts[3]));
  block.push_back(Rec(kRecPathEnd, 0, 0));
  screen_->Write(kLayerFile, block);
  PickTab(true, true);
  EXPECT_EQ(worked_, 0);
  EXPECT_NE(Transcript().find("REFUSED"), std::string::npos) << Transcript();
  EXPECT_EQ(Difference(Layer(), block), "");
}

// A tab picked on a contour of a plain drawing layer that has an arc (its
// right side about (40, 15), bulging to x 55): picked on a straight side or
// on the arc itself, the tab is set and the whole path runs along the arc as
// drawn, never along its chord or through its centre; a pick beside the
// contour leaves it as it was drawn, arc record and all.
TEST_F(PickedPasses, ATabOnAContourWithAnArcFollowsTheArc) {
  const pathstest::TProgramArcSampling sampling;
  const TRecords drawn = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecArcCentre, 40, 15, 1),
                          Rec(kRecLinePoint, 40, 30), Rec(kRecLinePoint, 0, 30), Rec(kRecLinePoint, 0, 0)};
  const TRecords course = DrawingRecordsAsLines(drawn);
  for (const char* at : {"20 0", "55 15"}) {
    SCOPED_TRACE(at);
    screen_->Write(kLayerFile, drawn);
    PickTab(false, false, at);
    EXPECT_EQ(worked_, 1);
    const TRecords layer = Layer();
    int raised = 0;
    for (const TVectorRecord& r : layer) {
      EXPECT_TRUE(IsContourPointType(r.type)) << int(r.type);
      EXPECT_LT(torvtest::DistanceToCourse(r, course), 0.01) << r.x << " " << r.y;
      raised += r.type == kRec3DPoint;
    }
    EXPECT_GT(raised, 0) << "a tab";
    double farthest = 0;
    for (const TVectorRecord& r : layer) farthest = std::max(farthest, double(r.x));
    EXPECT_GT(farthest, 54.9) << "round the arc";
  }
  screen_->Write(kLayerFile, drawn);
  PickTab(false, false, "80 80");
  EXPECT_EQ(Difference(Layer(), drawn), "");
}

}  // namespace

}  // namespace picked_passes_test

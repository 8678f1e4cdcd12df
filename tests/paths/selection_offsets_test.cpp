// Hatching and offsets of the selection: the half-spacing question, the
// lines and the selection in the current layer, the small offset steps, the
// inward rings kept only on yes.
#include "paths/selection_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "dialog_test_support.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "view/redraw.h"
#include "view/view_transform.h"
#include "ui/paced_script.h"

namespace selection_offsets_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

const TRecs kSquare = {{11, 0, 0, 0}, {10, 20, 0, 0}, {10, 20, 20, 0}, {10, 0, 20, 0}, {10, 0, 0, 0}};

class SelectionOffsetsTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    keptView_ = pathstest::KeepView();
    InitUndoSlots();
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, kSquare);
    StoreHoldsData = 1;
  }
  void TearDown() override {
    // The redraw after the tool offsets fits the painter's view; later tests
    // expect the view they had.
    pathstest::RestoreView(keptView_);
    for (int i = 0; i < kUndoSlotCount; ++i) ClearUndoSlot(UndoSlots[i]);
    StoreHoldsData = 0;
    pathstest::DialogScreenTest::TearDown();
  }
  pathstest::TKeptView keptView_;
  void Script(const std::string& s) const { uitest::NewScript(*screen_, s); }
  static THatchSettings Block() {
    THatchSettings b{};
    ReadHatchSettings(b);
    return b;
  }
  // Contours of a file, each as its records.
  static std::vector<TRecs> Contours(const TRecs& file) {
    std::vector<TRecs> out;
    for (const auto& r : file) {
      if (r.type == kRecContourStart || out.empty()) out.emplace_back();
      out.back().push_back(r);
    }
    return out;
  }
};

TEST_F(SelectionOffsetsTest, HatchingAsksToHalveASafetyAboveHalfTheSpacing) {
  struct TCase {
    const char* safety;
    const char* answer;  // "" when no question comes
    float kept;
  };
  const TCase cases[] = {{"1.5", "key y\n", 1.0f}, {"1.5", "key n\n", 1.5f}, {"0.5", "", 0.5f}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.safety) + " " + c.answer);
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, kSquare);
    StoreHoldsData = 1;
    Script(std::string("text 2\nkey Enter\ntext ") + c.safety + "\nkey Enter\ntext 0\nkey Enter\ntext n\nkey Enter\n" +
           c.answer);
    HatchSelection(0);
    EXPECT_FLOAT_EQ(Block().spacing, 2.0f);
    EXPECT_FLOAT_EQ(Block().safety, c.kept);
    const TRecs layer = Get(GetCurrentLayerFileName());
    // The selection went back into the layer after the lines.
    ASSERT_GE(layer.size(), kSquare.size() + 2);
    EXPECT_EQ(std::memcmp(&layer[layer.size() - kSquare.size()], kSquare.data(), kSquare.size() * sizeof(TVectorRecord)), 0);
    EXPECT_EQ(StoreHoldsData, 0);
    // Horizontal lines 2 apart inside the square, kept the safety away from its sides.
    int lines = 0;
    for (size_t i = 0; i + 1 < layer.size() - kSquare.size(); ++i) {
      const TVectorRecord& a = layer[i];
      const TVectorRecord& b = layer[i + 1];
      if (a.type != kRecContourStart || b.type != kRecLinePoint) continue;
      ++lines;
      EXPECT_NEAR(double(a.y), double(b.y), 1e-4);
      EXPECT_GE(std::min(double(a.x), double(b.x)), c.kept - 0.01);
      EXPECT_LE(std::max(double(a.x), double(b.x)), 20 - c.kept + 0.01);
    }
    EXPECT_GE(lines, 8);
    EXPECT_LE(lines, 11);
    EXPECT_FALSE(plat::FileExists("VekH2R0.H2R"));
    EXPECT_FALSE(plat::FileExists("VekH2R1.H2R"));
  }
}

TEST_F(SelectionOffsetsTest, CancelledHatchFormChangesNothing) {
  Script("key Esc\n");
  HatchSelection(2);
  EXPECT_TRUE(Get(GetCurrentLayerFileName()).empty());
  EXPECT_EQ(Get(kVectorStoreName).size(), kSquare.size());
  EXPECT_EQ(StoreHoldsData, 1);
}

TEST_F(SelectionOffsetsTest, SmallStepsRoundTheWidthUpToWholeHundredths) {
  struct TCase {
    const char* width;
    double grown;  // how much each side moved out
  };
  const TCase cases[] = {{"0.025", 0.03}, {"0.05", 0.05}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.width);
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, kSquare);
    StoreHoldsData = 1;
    Script(std::string("text ") + c.width + "\nkey Enter\n");
    OffsetSelectionInSmallSteps();
    const auto contours = Contours(Get(GetCurrentLayerFileName()));
    ASSERT_EQ(contours.size(), 2u) << "the offset contour and the selection";
    double lo = 1e9, hi = -1e9;
    for (const auto& r : contours[0]) lo = std::min(lo, double(r.x)), hi = std::max(hi, double(r.x));
    EXPECT_NEAR(hi - lo, 20 + 2 * c.grown, 2e-4);
    EXPECT_EQ(contours[1].size(), kSquare.size());
    EXPECT_EQ(StoreHoldsData, 0);
  }
}

// Each ring lies one width to the right of the last (outside a
// counter-clockwise contour) and stays only when the user says yes.
TEST_F(SelectionOffsetsTest, RingsOneWidthApartAreKeptOnlyOnYes) {
  struct TCase {
    const char* answers;
    size_t contours;
  };
  const TCase cases[] = {{"key n\n", 1}, {"key y\nkey n\n", 2}, {"key y\nkey y\nkey n\n", 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answers);
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, kSquare);
    StoreHoldsData = 1;
    Script(std::string("text 2\nkey Enter\n") + c.answers);
    RepeatInwardOutlines();
    const auto contours = Contours(Get(GetCurrentLayerFileName()));
    ASSERT_EQ(contours.size(), c.contours);
    for (size_t k = 0; k + 1 < contours.size(); ++k) {
      double lo = 1e9, hi = -1e9;
      for (const auto& r : contours[k]) lo = std::min(lo, double(r.x)), hi = std::max(hi, double(r.x));
      EXPECT_NEAR(hi - lo, 20 + 4.0 * double(k + 1), 1e-3) << "ring " << k;
    }
    EXPECT_EQ(contours.back().size(), kSquare.size()) << "the selection last";
  }
}

TEST_F(SelectionOffsetsTest, ACancelledWidthLeavesTheSelection) {
  Script("key Esc\n");
  OffsetSelectionInSmallSteps();
  EXPECT_TRUE(Get(GetCurrentLayerFileName()).empty());
  EXPECT_EQ(StoreHoldsData, 1);
}

// The rectangle variant hatches the picked rectangle around the selection,
// never inside it, and never tiled.
TEST_F(SelectionOffsetsTest, RectangleHatchingKeepsOutOfTheSelection) {
  const TRecs inner = {{11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 30, 0}, {10, 10, 30, 0}, {10, 10, 10, 0}};
  Put(kVectorStoreName, inner);
  Script("text 0 0\nkey Enter\ntext 40 40\nkey Enter\n"
         "text 2\nkey Enter\ntext 0.5\nkey Enter\ntext 0\nkey Enter\ntext j\nkey Enter\n");
  HatchSelection(1);
  const THatchSettings b = Block();
  EXPECT_EQ(b.inside, 0);
  EXPECT_EQ(b.blockWise, 0) << "no tiles for a rectangle";
  EXPECT_EQ(b.clearing, 0);
  EXPECT_FLOAT_EQ(b.rightX, 40.0f);
  EXPECT_FLOAT_EQ(b.upperY, 40.0f);
  const TRecs layer = Get(GetCurrentLayerFileName());
  ASSERT_GT(layer.size(), inner.size());
  int segments = 0;
  for (size_t i = 0; i + 1 < layer.size() - inner.size(); ++i) {
    const TVectorRecord& a = layer[i];
    const TVectorRecord& c = layer[i + 1];
    if (c.type != kRecLinePoint) continue;
    ++segments;
    const double mx = (double(a.x) + c.x) / 2, my = (double(a.y) + c.y) / 2;
    EXPECT_FALSE(mx > 10.1 && mx < 29.9 && my > 10.1 && my < 29.9) << mx << " " << my;
    EXPECT_GE(std::min(double(a.x), double(c.x)), -0.01);
    EXPECT_LE(std::max(double(a.x), double(c.x)), 40.01);
  }
  EXPECT_GT(segments, 10);
}

// Arcs and Bezier curves in the selection bound the hatching as drawn: an
// arc bulging into the square keeps the lines out of its bulge, and a
// Bezier edge is no chord. Lines through the bulge would cut into the part.
TEST_F(SelectionOffsetsTest, HatchingFollowsArcsAndCurvesOfTheSelection) {
  // The square's left side an arc from (0, 20) to (0, 0) that reaches x = 8
  // at y = 10.
  double cx = 0, r = 0;
  const double cy = 10;
  const TRecs withArc = pathstest::RectWithInwardArc(0, 0, 20, 20, 8, cx, r);
  // The same with the bottom a Bezier curve dipping to y = -7.5 at x = 10.
  TRecs withCurve = withArc;
  withCurve.erase(withCurve.begin() + 1);
  withCurve.insert(withCurve.begin() + 1, {{14, 5, -10, 0}, {15, 15, -10, 0}, {16, 20, 0, 0}});
  struct TCase {
    const char* what;
    const TRecs* selection;
    int kind;
    const char* tiled;
  };
  const pathstest::TProgramArcSampling sampling;
  const TCase cases[] = {{"arc, inside", &withArc, 0, "n"},
                         {"arc, clearing", &withArc, 2, "n"},
                         {"arc, tiled", &withArc, 0, "j"},
                         {"arc and curve, clearing", &withCurve, 2, "n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, *c.selection);
    StoreHoldsData = 1;
    Script(std::string("text 1\nkey Enter\ntext 0.1\nkey Enter\ntext 0\nkey Enter\ntext ") + c.tiled +
           "\nkey Enter\n");
    HatchSelection(c.kind);
    const TRecs layer = Get(GetCurrentLayerFileName());
    ASSERT_GT(layer.size(), c.selection->size());
    int lines = 0;
    double lowest = 1e9;
    for (size_t i = 0; i + 1 < layer.size() - c.selection->size(); ++i) {
      const TVectorRecord& a = layer[i];
      const TVectorRecord& b = layer[i + 1];
      if (b.type != kRecLinePoint) continue;
      ++lines;
      lowest = std::min({lowest, double(a.y), double(b.y)});
      // No end of a line lies inside the arc's circle: the bulge is not hatched.
      for (const TVectorRecord* p : {&a, &b})
        EXPECT_GE(std::hypot(double(p->x) - cx, double(p->y) - cy), r - 0.05) << p->x << " " << p->y;
    }
    EXPECT_GE(lines, 15);
    if (c.selection == &withCurve) {
      EXPECT_LT(lowest, -5.0) << "the lines reach down into the curve";
    }
  }
}

TEST_F(SelectionOffsetsTest, ToolOffsetAndOutlineReplaceTheSelection) {
  struct TCase {
    const char* what;
    void (*run)(int);
    int flags;
    size_t contours;  // in the layer afterwards
  };
  const TCase cases[] = {{"offset", OffsetSelectionWithTool, 1, 1},
                         {"offset keeping the input", OffsetSelectionWithTool, 3, 2},
                         {"outline", OutlineSelectionWithTool, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(GetCurrentLayerFileName(), {});
    Put(kVectorStoreName, kSquare);
    StoreHoldsData = 1;
    Script("text 1\nkey Enter\n");
    c.run(c.flags);
    const auto contours = Contours(Get(GetCurrentLayerFileName()));
    ASSERT_EQ(contours.size(), c.contours);
    EXPECT_EQ(StoreHoldsData, 0);
    // The offset lies one width from the square, on either side.
    const TRecs& path = contours.back().size() == kSquare.size() ? contours.front() : contours.back();
    double lo = 1e9, hi = -1e9;
    for (const auto& r : path) lo = std::min(lo, double(r.x)), hi = std::max(hi, double(r.x));
    EXPECT_NEAR(std::fabs(hi - lo - 20), 2.0, 0.05);
  }
}

}  // namespace

}  // namespace selection_offsets_test

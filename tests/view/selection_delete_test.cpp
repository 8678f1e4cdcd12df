// Deleting the selection: a redraw for small drawings, painting out for
// large ones.
#include "view/selection_delete.h"

#include <gtest/gtest.h>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "view/redraw.h"
#include "view/view_screen.h"

namespace selection_delete_test {

using namespace viewtest;

namespace {

class SelectionDelete : public LayerFilesScreenTest {
 protected:
  void SetUp() override {
    LayerFilesScreenTest::SetUp();
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    ViewSetFlag = 1;
    FitViewToExtent(Extent(0, 0, 100, 75));
    RedrawCurrentView(0);
    // The selection: a line from (50, 50) to (90, 60), drawn as selected.
    WriteRecordFile(kVectorStoreName, {Rec(kRecContourStart, 50, 50), Rec(kRecLinePoint, 90, 60)});
    StoreHoldsData = 1;
    DrawVectorFile(kVectorStoreName, 13, 12, 0);
    // A mark that only a full redraw removes.
    WorldToScreen(80, 10, markX_, markY_);
    FillColorRect(markX_ - 1, markY_ - 1, markX_ + 1, markY_ + 1, plat::Rgb(1, 2, 3));
    WorldToScreen(70, 55, storeX_, storeY_);
    WorldToScreen(25, 25, layerX_, layerY_);
  }
  int StorePixels(uint32_t rgb) const { return CountPixels(storeX_ - 1, storeY_ - 1, storeX_ + 1, storeY_ + 1, rgb); }
  bool MarkShown() const { return CountPixels(markX_ - 1, markY_ - 1, markX_ + 1, markY_ + 1, 0x010203) == 9; }
  int16_t markX_ = 0, markY_ = 0, storeX_ = 0, storeY_ = 0, layerX_ = 0, layerY_ = 0;
};

// Up to 20,000 records in the layers the view is redrawn without the
// selection; above, the selection is painted in the paper colour and the
// rest of the picture stays. Either way the store is emptied after an
// undo snapshot of the current layer and the store.
TEST_F(SelectionDelete, LargeDrawingsPaintTheSelectionOut) {
  ASSERT_GT(StorePixels(ColourOf(12)), 0);
  ASSERT_TRUE(MarkShown());
  const struct { int32_t layer0, layer1; bool paintedOut; } cases[] = {
      {2, 0, false},
      {2, 19998, false},
      {2, 19999, true},
      {2, 25000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layer0 + c.layer1 << " layer records");
    SetUp();
    LayerRecordCounts[0] = c.layer0;
    LayerRecordCounts[1] = c.layer1;
    ViewKind = 99;
    DeleteSelection();
    EXPECT_EQ(StoreHoldsData, 0);
    EXPECT_TRUE(ReadRecordFile(kVectorStoreName).empty());
    EXPECT_TRUE(UndoSlotHoldsStep(0)) << "the deletion can be undone";
    EXPECT_EQ(StorePixels(ColourOf(12)), 0) << "the selection is gone from the screen";
    EXPECT_GT(CountPixels(layerX_ - 1, layerY_ - 1, layerX_ + 1, layerY_ + 1, ColourOf(8)), 0)
        << "the layer's contour is still shown";
    if (c.paintedOut) {
      EXPECT_GT(StorePixels(ColourOf(PaperColor)), 0);
      EXPECT_TRUE(MarkShown()) << "no full redraw";
      EXPECT_EQ(ViewKind, 99);
    } else {
      EXPECT_FALSE(MarkShown()) << "the view was redrawn";
      EXPECT_EQ(ViewKind, 2);
    }
  }
}

TEST_F(SelectionDelete, WithoutASelectionNothingHappens) {
  StoreHoldsData = 0;
  ViewKind = 99;
  DeleteSelection();
  EXPECT_EQ(ReadRecordFile(kVectorStoreName).size(), 2u) << "the store file is left alone";
  EXPECT_FALSE(UndoSlotHoldsStep(0)) << "no snapshot";
  EXPECT_TRUE(MarkShown());
  EXPECT_GT(StorePixels(ColourOf(12)), 0);
  EXPECT_EQ(ViewKind, 99);
}

}  // namespace

}  // namespace selection_delete_test

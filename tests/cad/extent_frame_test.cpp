// The frame round the drawing: five records counter-clockwise round the
// extents of every drawing layer, appended to the current layer as one undo
// step; nothing for a drawing without area, and an empty one is told.
#include "cad/extent_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/construction_screen.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "platform/files.h"

namespace extent_frame_test {

namespace {
using namespace cadtest;

class ExtentFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UndoSlots == nullptr) InitUndoSlots();
    HighestLayer = 1;
    LayerVisible[0] = 1;
    LayerVisible[1] = 1;
  }
  void TearDown() override {
    ReleaseUndoSlots();
    HighestLayer = 0;
  }
};

TEST(ExtentFrameRecords, CounterClockwiseFromTheLowerLeft) {
  TVectorRecord frame[5];
  BuildExtentFrame(TExtentsPair{{1, -3, 2}, {5, 7, 9}}, frame);
  ExpectRecords(std::vector<TVectorRecord>(frame, frame + 5),
                {Rec(kRecContourStart, -3, 2), Rec(kRecLinePoint, 7, 2), Rec(kRecLinePoint, 7, 9),
                 Rec(kRecLinePoint, -3, 9), Rec(kRecLinePoint, -3, 2)});
}

TEST_F(ExtentFrame, FramesEveryLayerIntoTheCurrentOneAsOneUndoStep) {
  TLineScreen screen;
  HighestLayer = 1;
  const std::vector<TVectorRecord> own = {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 25)};
  screen.Write(GetCurrentLayerFileName(), own);
  screen.Write(BuildLayerBareName(1), {Rec(kRecContourStart, -5, 30), Rec(kRecLinePoint, 0, 60)});
  AppendExtentFrameToLayer();
  ExpectRecords(screen.Layer(), {own[0], own[1], Rec(kRecContourStart, -5, 20), Rec(kRecLinePoint, 40, 20),
                                 Rec(kRecLinePoint, 40, 60), Rec(kRecLinePoint, -5, 60), Rec(kRecLinePoint, -5, 20)});
  ASSERT_TRUE(StepUndoRedo(0));
  ExpectRecords(screen.Layer(), own);
}

// A disk that fills while the frame is written: the layer keeps what it
// held, no part of a frame, and the failure is told (message 8).
TEST_F(ExtentFrame, AFullDiskLeavesTheLayerWholeAndIsTold) {
  const std::vector<TVectorRecord> own = {Rec(kRecContourStart, 10, 20), Rec(kRecLinePoint, 40, 25)};
  constexpr int64_t kRoom = int64_t(1) << 40;
  int64_t used = 0;
  std::vector<TVectorRecord> framed;
  {
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), own);
    plat::gDiskBytesLeft = kRoom;
    AppendExtentFrameToLayer();
    used = kRoom - plat::gDiskBytesLeft;
    plat::gDiskBytesLeft = -1;
    framed = screen.Layer();
    ASSERT_EQ(framed.size(), own.size() + 5);
  }
  int failures = 0;
  for (int64_t budget = 0; budget < used; ++budget) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " of " + std::to_string(used) + " bytes");
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), own);
    plat::gDiskBytesLeft = budget;
    AppendExtentFrameToLayer();
    plat::gDiskBytesLeft = -1;
    const std::vector<TVectorRecord> now = screen.Layer();
    if (now.size() == framed.size()) {
      ExpectRecords(now, framed);
      continue;
    }
    ++failures;
    ExpectRecords(now, own);
    EXPECT_TRUE(TranscriptShows(screen, "Schreibfehler: Daten unvollst")) << screen.ReadFile("transcript.txt");
  }
  EXPECT_GT(failures, 0) << "some budget makes the write fail";
}

TEST_F(ExtentFrame, NothingWithoutArea) {
  TLineScreen screen;
  HighestLayer = 1;
  screen.Write(BuildLayerBareName(1), {});
  for (const std::vector<TVectorRecord>& drawn :
       {std::vector<TVectorRecord>{Rec(kRecContourStart, 0, 5), Rec(kRecLinePoint, 30, 5)}, std::vector<TVectorRecord>{}}) {
    screen.Write(GetCurrentLayerFileName(), drawn);
    AppendExtentFrameToLayer();
    ExpectRecords(screen.Layer(), drawn);
    // An empty drawing is told (the line comes first: the transcript keeps
    // what it shows); a line without area frames nothing.
    EXPECT_EQ(TranscriptShows(screen, "Die Zeichnung enth"), drawn.empty());
  }
}

}  // namespace

}  // namespace extent_frame_test

// Undo and redo.
#include "model/undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "support/store_test_support.h"
#include "model/text_job.h"

namespace undo_test {

namespace {
using namespace storetest;

// Writes layer, store and other model files, takes a snapshot, changes the files and steps back
// and forth to compare them. TakeUndoSnapshot must run before the change it is to undo, and its
// flag bits choose what is saved. StepUndoRedo(0) undoes, StepUndoRedo(1) redoes, and both return
// false when there is no step. A step also restores global state such as CurrentLayer,
// StoreHoldsData and the layer record counts. Block memory comes through the hook
// AllocUndoBlockMemory, which the fixture puts back after each test.
class UndoTest : public StoreTest {
 protected:
  void TearDown() override {
    AllocUndoBlockMemory = kept_;
    StoreTest::TearDown();
  }
  // A layer file content that tells the versions apart.
  static TRecs Version(int n) {
    TRecs r;
    // Version 3 gives the four points (3, 0) to (3, 3), so both the number of records and their x
    // tell which version a file holds.
    for (int i = 0; i <= n; ++i) r.push_back(Rec(kRecLinePoint, float(n), float(i)));
    return r;
  }
  // Taken when the fixture is built, before a test can replace the allocator.
  uint8_t* (*kept_)(uint32_t) = AllocUndoBlockMemory;
};

// Seven snapshots: the oldest is dropped, six undo steps succeed and the
// seventh finds nothing (message 42).
TEST_F(UndoTest, SevenSnapshotsGiveSixUndoSteps) {
  for (int n = 0; n < 7; ++n) {
    Put(Layer(0), Version(n));
    ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer)) << n;
  }
  Put(Layer(0), Version(7));
  // The snapshots held versions 0 to 6. Version 0 went when the seventh was taken, so undo leads
  // from 7 back to 6 and ends at 1.
  for (int n = 6; n >= 1; --n) {
    ASSERT_TRUE(StepUndoRedo(0)) << n;
    EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(n))) << n;
    // The count table follows the restored file: version n has n + 1 records.
    EXPECT_EQ(LayerRecordCounts[0], n + 1);
  }
  // Checked before the failing step too, so that the message found afterwards must come from that
  // step.
  EXPECT_FALSE(TranscriptShows(42));
  EXPECT_FALSE(StepUndoRedo(0));
  EXPECT_TRUE(TranscriptShows(42));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(1)));
  // Redo brings back the state before the last undo.
  ASSERT_TRUE(StepUndoRedo(1));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(2)));
}

// Undo and redo restore the files, StoreHoldsData and the current layer.
TEST_F(UndoTest, RedoRestoresTheStateBeforeTheUndo) {
  const TRecs layerA = Square(0, 0, 10), storeA = Square(50, 0, 5), layerB = Square(7, 7, 3),
              storeB = Square(90, 0, 2);
  CurrentLayer = 1;
  Put(Layer(1), layerA);
  Put(kVectorStoreName, storeA);
  StoreHoldsData = 1;
  // The flag means the layer that is current at this moment, layer 1, and not the one current when
  // the step is undone.
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore));

  // Changes everything the step covers, and layer 0 as well, which it does not cover.
  CurrentLayer = 0;
  Put(Layer(0), layerB);
  Put(Layer(1), {});
  Put(kVectorStoreName, storeB);

  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(CurrentLayer, 1);
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_TRUE(SameRecords(Get(Layer(1)), layerA));
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), storeA));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), layerB));  // not part of the step

  ASSERT_TRUE(StepUndoRedo(1));
  EXPECT_EQ(CurrentLayer, 0);
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_TRUE(SameRecords(Get(Layer(0)), layerB));
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), storeB));
  // The step is back in the undo slot.
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), storeA));
}

// A step that makes another layer current shows it on the layer button: the
// button is drawn again with the layer the step restored.
std::vector<int> shownLayers;
TEST_F(UndoTest, TheLayerOfARestoredStoreIsShownOnTheLayerButton) {
  void (*kept)() = ModelUiDoor.redrawLayerButton;
  // The list lies outside the test because the hook is a plain function pointer whose lambda
  // cannot capture. It therefore has to be emptied here.
  shownLayers.clear();
  ModelUiDoor.redrawLayerButton = [] { shownLayers.push_back(CurrentLayer); };
  CurrentLayer = 2;
  Put(Layer(2), Square(0, 0, 10));
  Put(kVectorStoreName, Square(50, 0, 5));
  StoreHoldsData = 1;
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore));
  CurrentLayer = 0;
  Put(kVectorStoreName, Square(90, 0, 2));
  ASSERT_TRUE(StepUndoRedo(0));
  ASSERT_TRUE(StepUndoRedo(1));
  ModelUiDoor.redrawLayerButton = kept;
  EXPECT_EQ(shownLayers, (std::vector<int>{2, 0})) << "undo shows layer 2, redo layer 0 again";
  EXPECT_EQ(CurrentLayer, 0);
}

TEST_F(UndoTest, ANewSnapshotDiscardsTheRedoStep) {
  Put(Layer(0), Version(1));
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  Put(Layer(0), Version(2));
  ASSERT_TRUE(StepUndoRedo(0));
  // Taken after an undo, this drops the way forward to version 2. The redo below fails and leaves
  // version 1 in the file.
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  EXPECT_FALSE(StepUndoRedo(1));
  EXPECT_TRUE(TranscriptShows(42));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(1)));
}

TEST_F(UndoTest, StoreSnapshotWithoutSelectionClearsTheFlagAndLeavesTheFile) {
  Put(kVectorStoreName, Square(0, 0, 1));
  StoreHoldsData = 0;
  // With StoreHoldsData at 0 only the flag is worth keeping. Undo sets it back to 0 and redo to 1,
  // while the store file keeps its later content throughout.
  ASSERT_TRUE(TakeUndoSnapshot(kUndoStore));
  const TRecs later = Square(5, 5, 5);
  Put(kVectorStoreName, later);
  StoreHoldsData = 1;
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), later));
  ASSERT_TRUE(StepUndoRedo(1));
  EXPECT_EQ(StoreHoldsData, 1);
  EXPECT_TRUE(SameRecords(Get(kVectorStoreName), later));
}

TEST_F(UndoTest, AllLayersPropertiesScratchAndViewComeBack) {
  for (int n = 0; n <= HighestLayer; ++n) Put(Layer(n), Version(n));
  WriteFile("EIGENSCH.TMP", "#000001\r\nFARBE 1\r\n");
  Put(kScratchStoreName, Version(9));
  const TExtentsPair view{{1, -5, -6}, {5, 70, 80}};
  CurrentViewExtent = view;
  ASSERT_TRUE(TakeUndoSnapshot(kUndoAllLayers | kUndoProperties | kUndoScratch | kUndoView));
  for (int n = 0; n <= HighestLayer; ++n) Put(Layer(n), {});
  WriteFile("EIGENSCH.TMP", "");
  Put(kScratchStoreName, {});
  // Overwritten so that the comparison below can only succeed if the step restored the view.
  CurrentViewExtent = TExtentsPair{};
  ASSERT_TRUE(StepUndoRedo(0));
  for (int n = 0; n <= HighestLayer; ++n) EXPECT_TRUE(SameRecords(Get(Layer(n)), Version(n))) << n;
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "#000001\r\nFARBE 1\r\n");
  EXPECT_TRUE(SameRecords(Get(kScratchStoreName), Version(9)));
  EXPECT_EQ(memcmp(&CurrentViewExtent, &view, sizeof view), 0);
}

// Sizes are kept exactly, also where a 4-byte float could not count them.
TEST_F(UndoTest, LargeFilesComeBackWithTheirExactSize) {
  const size_t size = (size_t(1) << 24) + 1;  // 16,777,217: no float holds it
  std::string bytes(size, '\0');
  // The marks lie 4093 bytes apart, a prime, so they do not fall in step with blocks of a round
  // size and a misplaced block would show.
  for (size_t i = 0; i < size; i += 4093) bytes[i] = char(i / 4093);
  // This is the byte a float count would lose, as 16,777,217 rounds to 16,777,216.
  bytes.back() = 'Z';
  WriteFile(Layer(0), bytes);
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  WriteFile(Layer(0), "");
  ASSERT_TRUE(StepUndoRedo(0));
  // Compared inside EXPECT_TRUE so that a failure does not print 16 MB of bytes.
  EXPECT_TRUE(ReadFile(Layer(0)) == bytes);
}

// The size check uses the files' real sizes, not the layer count table.
TEST_F(UndoTest, TooLargeSnapshotIsRefusedAndOlderStepsStay) {
  Put(Layer(0), Version(3));
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  WriteFile(Layer(1), "");
  // A file as large as the whole slot capacity is already refused.
  std::filesystem::resize_file(Host(Layer(1)), uint64_t(kUndoSlotCapacity));  // sparse
  CurrentLayer = 1;
  // The table now calls the layer empty. A check that trusted it would let the snapshot through.
  LayerRecordCounts[1] = 0;
  EXPECT_FALSE(TakeUndoSnapshot(kUndoCurrentLayer));
  EXPECT_FALSE(TakeUndoSnapshot(kUndoAllLayers));
  CurrentLayer = 0;
  Put(Layer(0), Version(5));
  // The two refused snapshots must not have moved or dropped the first one, so version 3 is still
  // the next step.
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(3)));
}

// A snapshot that cannot be stored whole is dropped; undo never writes a
// truncated file back.
TEST_F(UndoTest, SnapshotThatCannotBeStoredWholeIsDropped) {
  Put(Layer(0), Version(3));
  ASSERT_TRUE(TakeUndoSnapshot(kUndoCurrentLayer));
  TRecs big;
  for (int i = 0; i < 10000; ++i) big.push_back(Rec(kRecLinePoint, float(i), 1));  // 130,000 bytes: 4 blocks
  Put(Layer(0), big);
  // Static so that the lambda can use it without a capture. It is assigned separately because a
  // static initialiser would run only once, even if the test is repeated.
  static int allowed;
  allowed = 2;
  AllocUndoBlockMemory = [](uint32_t bytes) -> uint8_t* {
    // Two blocks are granted and the third request gets null, so the snapshot fails when part of
    // it is already stored.
    return allowed-- > 0 ? new uint8_t[bytes] : nullptr;
  };
  EXPECT_FALSE(TakeUndoSnapshot(kUndoCurrentLayer));
  // The normal allocator has to be back before the undo below, which itself stores the present
  // state for redo.
  AllocUndoBlockMemory = kept_;
  EXPECT_FALSE(UndoSlotHoldsStep(1));  // nothing was shifted
  Put(Layer(0), Version(8));
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), Version(3)));
  EXPECT_FALSE(StepUndoRedo(0));
}

// Text lines come back with their parameters and cleared placements.
TEST_F(UndoTest, TextJobComesBackWithClearedPlacements) {
  std::string head(kTextJobHeadBytes, '\x11');
  const int16_t lines = 3;
  memcpy(&head[35], &lines, 2);
  std::string file = head;
  for (int n = 0; n < lines; ++n) {
    // The 160 parameter bytes differ from line to line, so lines restored in the wrong order would
    // show. The placement bytes behind them are set to a value that clearing must replace.
    file += std::string(160, char('a' + n));
    file += std::string(kTextPlacementBytes, '\x7f');
  }
  WriteFile("HS01.TMP", file);
  ASSERT_TRUE(TakeUndoSnapshot(kUndoTextJob));
  WriteFile("HS01.TMP", "");
  ASSERT_TRUE(StepUndoRedo(0));
  const std::string back = ReadFile("HS01.TMP");
  ASSERT_EQ(back.size(), file.size());
  EXPECT_EQ(back.substr(0, kTextJobHeadBytes), head);
  uint8_t cleared[kTextPlacementBytes];
  memset(cleared, 0x7f, sizeof cleared);
  TTextPlacement zero;
  // The expected bytes come from ClearTextPlacement itself, so the test does not settle what a
  // cleared placement looks like.
  ClearTextPlacement(zero);
  memcpy(cleared, &zero, sizeof cleared);
  for (int n = 0; n < lines; ++n) {
    const size_t at = kTextJobHeadBytes + size_t(n) * kTextLineBytes;
    EXPECT_EQ(back.substr(at, 160), std::string(160, char('a' + n))) << n;
    EXPECT_EQ(memcmp(back.data() + at + 160, cleared, sizeof cleared), 0) << n;
  }
}

TEST_F(UndoTest, SlotPrimitivesCrossBlockBoundaries) {
  TUndoSlot& slot = UndoSlots[3];
  std::string data(kUndoBlockBytes + 100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  // Starting 50 bytes before a block ends, the data fills those 50, the whole next block and 50
  // bytes of a third.
  SetUndoSlotPosition(slot, kUndoBlockBytes - 50);
  int32_t done = 0;
  WriteUndoSlot(slot, data.data(), int32_t(data.size()), done);
  EXPECT_EQ(done, int32_t(data.size()));
  // The size runs from the start of the slot, so it includes the stretch before the first byte
  // written.
  EXPECT_EQ(slot.size, kUndoBlockBytes - 50 + int32_t(data.size()));
  std::string back(data.size(), '\0');
  SetUndoSlotPosition(slot, kUndoBlockBytes - 50);
  // Asks for ten bytes more than the slot holds. The buffer has room only for the data, so reading
  // must end at the slot's size, and done gives the bytes really read.
  ReadUndoSlot(slot, back.data(), int32_t(back.size()) + 10, done);  // stops at the size
  EXPECT_EQ(done, int32_t(data.size()));
  EXPECT_EQ(back, data);
  // Moving hands the blocks over; moving into a slot that holds data is refused.
  MoveUndoSlot(slot, UndoSlots[4]);
  EXPECT_EQ(UndoSlots[4].size, kUndoBlockBytes - 50 + int32_t(data.size()));
  EXPECT_EQ(slot.size, 0);
  SetUndoSlotPosition(slot, 5);
  MoveUndoSlot(slot, UndoSlots[4]);
  // The refused move marks both slots, the source as well as the target.
  EXPECT_EQ(UndoSlots[4].status, kUndoLogicalError);
  EXPECT_EQ(slot.status, kUndoLogicalError);
}

TEST_F(UndoTest, ReleasingTwiceIsReported) {
  ReleaseUndoSlots();
  EXPECT_EQ(UndoSlots, nullptr);
  // Without slots a snapshot fails with false and does not touch the null pointer.
  EXPECT_FALSE(TakeUndoSnapshot(kUndoCurrentLayer));
  ReleaseUndoSlots();
  EXPECT_NE(Transcript().find("H3UnDo: Doppelter Aufruf!"), std::string::npos);
  // UndoSlots is global, so the slots are set up again for whatever runs after this test.
  InitUndoSlots();
  ASSERT_NE(UndoSlots, nullptr);
}

}  // namespace

}  // namespace undo_test

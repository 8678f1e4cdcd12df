// The path list: built from the layer's blocks, moved entries, a reorder
// that keeps every record, deletion and copies.
#include "paths/path_list_editor.h"

#include <algorithm>
#include <numeric>

#include "paths/tool_table.h"
#include "model/tool_header_records.h"
#include "paths_test_support.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace path_list_editor_test {

namespace {

using pathstest::AsciiPart;
using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

// Builds one block whose tag lets a test follow it through a rewrite: BlockTags reads the tags
// back in file order. The block is 15 records long, and the tests below rely on that length and on
// fixed indices in it.
TRecords Block(float tag, int16_t station = 1) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.changeStation = station;
  tool.tipRadius = 1;
  return pathstest::TaggedBlock(tool, tag);
}

bool Same(const TRecords& a, const TRecords& b) {
  // The sizes are compared first, so memcmp never reads past the shorter vector. The test is
  // bytewise, stricter than comparing coordinates.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0;
}

using PathListEditor = PathsTest;

TEST_F(PathListEditor, PositionOneIsTheFront) {
  std::vector<int32_t> byNumber = {0, 1, 2, 3}, toFront = byNumber;
  // The target counts from 0 and the return value is the place the entry really got, which differs
  // from the request when that is out of range.
  EXPECT_EQ(MovePathListEntry(byNumber, 2, 0), 0);
  EXPECT_EQ(MovePathListEntry(toFront, 2, -5), 0) << "clamped to the front";
  EXPECT_EQ(byNumber, (std::vector<int32_t>{2, 0, 1, 3}));
  EXPECT_EQ(byNumber, toFront);
  std::vector<int32_t> later = {0, 1, 2, 3};
  // The target is the entry's index in the finished list, not a gap in the old one: 0 moved to 2
  // has 1 and 2 in front of it.
  EXPECT_EQ(MovePathListEntry(later, 0, 2), 2);
  EXPECT_EQ(later, (std::vector<int32_t>{1, 2, 0, 3}));
}

// 250 blocks with drawing contours among them: the list holds 199, a
// reverse of the listed ones keeps all 250 blocks and every drawing record.
TEST_F(PathListEditor, AReorderOfALongLayerKeepsEveryRecord) {
  // A drawing contour in front of the first block, so that the rewrite also meets records that
  // precede every path.
  TRecords file = {Rec(kRecContourStart, -1, -1), Rec(kRecLinePoint, -2, -2)};
  for (int k = 0; k < 250; ++k) {
    const TRecords b = Block(float(k));
    file.insert(file.end(), b.begin(), b.end());
    // True for k = 7, 57, 107, 157 and 207. The last of these contours lies behind the listed
    // blocks, among those the list has no room for.
    if (k % 50 == 7) {
      file.push_back(Rec(kRecContourStart, 1000.0f + k, 0));
      file.push_back(Rec(kRecLinePoint, 1000.0f + k, 9));
    }
  }
  WriteLayer(file);
  std::vector<TPathListEntry> entries;
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  ASSERT_EQ(entries.size(), size_t(kPathListMost));
  std::vector<int32_t> order(entries.size());
  // Filling through the reverse iterators gives order[0] = 198 down to order[198] = 0, a full
  // reversal of the listed entries.
  std::iota(order.rbegin(), order.rend(), 0);
  ASSERT_TRUE(RewritePathsInListOrder(GetCurrentLayerFileName(), entries, order));
  const TRecords after = ReadLayer();
  ASSERT_EQ(after.size(), file.size());
  std::vector<float> expected;
  for (int k = 198; k >= 0; --k) expected.push_back(float(k));
  // Blocks 199 to 249 have no entry, so no order can name them; they must follow the listed ones
  // in their old sequence.
  for (int k = 199; k < 250; ++k) expected.push_back(float(k));
  EXPECT_EQ(pathstest::BlockTags(after), expected);
  // The drawing records lead, in their order.
  EXPECT_EQ(+(after[0].x), -1.0f);
  // Records 0 and 1 are the leading contour; the five others follow as pairs, so their starts
  // stand at 2, 4, 6, 8 and 10 with x from 1007 to 1207.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(+(after[size_t(2 + 2 * i)].x), 1007.0f + 50 * i);
  // Same records as before, as a multiset.
  auto key = [](const TVectorRecord& r) { return std::make_tuple(uint8_t(r.type), float(r.x), float(r.y), float(r.z)); };
  // Sorting both sides removes the order but keeps duplicates, so a record lost and another
  // written twice would still show.
  std::vector<std::tuple<uint8_t, float, float, float>> a, b;
  for (const TVectorRecord& r : file) a.push_back(key(r));
  for (const TVectorRecord& r : after) b.push_back(key(r));
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

TEST_F(PathListEditor, AnOrderThatWouldChangeTheCountIsRefused) {
  const TRecords file = [] {
    TRecords f;
    for (int k = 0; k < 3; ++k) {
      const TRecords b = Block(float(k));
      f.insert(f.end(), b.begin(), b.end());
    }
    return f;
  }();
  WriteLayer(file);
  std::vector<TPathListEntry> entries;
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  ASSERT_EQ(entries.size(), 3u);
  // One order is too short, one has the right length but names 1 twice and drops 2, and one is too
  // long with an index past the last entry.
  const std::vector<std::vector<int32_t>> bad = {{0, 1}, {0, 1, 1}, {2, 1, 0, 3}};
  for (const std::vector<int32_t>& order : bad) {
    EXPECT_FALSE(RewritePathsInListOrder(GetCurrentLayerFileName(), entries, order));
    // A refusal must leave the file byte for byte as it was, which also lets the next order start
    // from the same layer.
    EXPECT_TRUE(Same(ReadLayer(), file));
    const std::vector<std::string> lines = TranscriptLines();
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was
    // reported.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(AsciiPart(GetMessageLine(5701))), std::string::npos) << lines.back();
  }
}

TEST_F(PathListEditor, TheOnlyBlockIsNotDeleted) {
  WriteLayer(Block(1));
  std::vector<TPathListEntry> entries;
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(DeletePathListEntry(GetCurrentLayerFileName(), entries, 0));
  EXPECT_EQ(pathstest::BlockTags(ReadLayer()), std::vector<float>{1});
  const std::vector<std::string> lines = TranscriptLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(AsciiPart(GetMessageLine(3911))), std::string::npos) << lines.back();

  TRecords two = Block(1);
  const TRecords b = Block(2);
  two.insert(two.end(), b.begin(), b.end());
  WriteLayer(two);
  // The entries hold record positions in the file, so the list is built anew after the layer has
  // been rewritten.
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  EXPECT_TRUE(DeletePathListEntry(GetCurrentLayerFileName(), entries, 0));
  EXPECT_EQ(pathstest::BlockTags(ReadLayer()), std::vector<float>{2});
}

TEST_F(PathListEditor, ACopyToTheCurrentLayerDoesNothing) {
  WriteLayer(Block(1));
  // Layer 2 starts empty, so the tag and the count found there later can come only from the copy.
  WriteVectorRecords(BuildLayerFileName(2), nullptr, 0, false);
  std::vector<TPathListEntry> entries;
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(CopyPathListEntryToLayer(GetCurrentLayerFileName(), entries[0], CurrentLayer));
  EXPECT_EQ(ReadLayer().size(), 15u);
  EXPECT_TRUE(CopyPathListEntryToLayer(GetCurrentLayerFileName(), entries[0], 2));
  EXPECT_EQ(pathstest::BlockTags(ReadAllVectorRecords(BuildLayerFileName(2))), std::vector<float>{1});
  // The copy must also update the record count kept in memory for the target layer, not just its
  // file.
  EXPECT_EQ(LayerRecordCounts[2], 15);
  EXPECT_EQ(ReadLayer().size(), 15u);
}

TEST_F(PathListEditor, EntriesCarryTheirBlocksToolAndMarks) {
  TRecords file = Block(1, 7);
  // Record 9 is the block's 155 record; its y is what the list reports as depthFlag.
  file[9].y = 1.0f;  // cut in depth passes
  WriteLayer(file);
  std::vector<TPathListEntry> entries;
  BuildPathList(GetCurrentLayerFileName(), entries, false);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(+(entries[0].tool.changeStation), 7);
  EXPECT_EQ(entries[0].kind, 50);
  EXPECT_EQ(entries[0].depthFlag, 1);
  EXPECT_EQ(entries[0].span.first, 0);
  // The closing index is inclusive: 0 to 14 covers the 15 records.
  EXPECT_EQ(entries[0].span.closing, 14);
}

// The editor's picture of the layer: every contour start of a block is
// marked, a block of a multi-head drilling tool (change station 1000 plus
// one bit per head) by a cross with one square per head below and left of
// it, filled in 12 where that head drills and in 15 where not. Wiping a
// block out in the paper colour takes its squares with it.
TEST(PathListPicture, ContourStartsAndDrillHeadsAreMarked) {
  viewtest::TViewScreen screen;
  ASSERT_TRUE(screen.Entered());
  OpenParamImage(1);
  FillParamDefaults();
  // The view is fitted before anything is drawn, because the pixel positions below are computed
  // through the same transform.
  FitViewToExtent(viewtest::Extent(0, 0, 100, 75));
  TToolRecord plain;
  SetToolRecordDefaults(plain, 2);
  plain.changeStation = 1;
  plain.tipRadius = 1;
  TToolRecord heads = plain;
  // Bit n - 1 stands for head n, so the station is 1005 here.
  heads.changeStation = 1000 + 0b101;  // heads 1 and 3 drill
  // Each block's contour runs from (x, 40) straight up to (x, 50).
  auto block = [](const TToolRecord& tool, float x) {
    // The tag doubles as the x of the contour, which places the block in the picture; records 12
    // and 13 are its start and its line point.
    TRecords b = pathstest::TaggedBlock(tool, x);
    b[12].y = 40;
    b[13].y = 50;
    return b;
  };
  const TRecords file = pathstest::Join({block(plain, 20), block(heads, 60)});
  WriteVectorRecords(GetCurrentLayerFileName(), file.data(), file.size(), false);
  std::vector<TPathListEntry> entries;
  // With true the list is drawn while it is built; no other call paints the blocks before the
  // pixels are read.
  BuildPathList(GetCurrentLayerFileName(), entries, true);
  ASSERT_EQ(entries.size(), 2u);
  int32_t px = 0, py = 0, hx = 0, hy = 0, gx = 0, gy = 0;
  // The point (90, 70) is clear of both contours, at x 20 and 60, and so gives the background
  // colour.
  WorldToScreenLong(90, 70, gx, gy);
  const uint32_t ground = viewtest::PixelAt(gx, gy);
  WorldToScreenLong(20, 40, px, py);
  WorldToScreenLong(60, 40, hx, hy);
  const uint32_t own = viewtest::ColourOf(entries[0].tool.colorNumber);
  // If the tool had the background's colour, the checks for marks and for their absence could not
  // be told apart.
  ASSERT_NE(own, ground);
  EXPECT_EQ(viewtest::PixelAt(px + 3, py), own) << "the plain block's start square";
  EXPECT_EQ(viewtest::PixelAt(px - 3, py), own);
  // Screen y grows downwards; 8 pixels below the start is where head 1 would have its square.
  EXPECT_EQ(viewtest::PixelAt(px, py + 8), ground) << "no head squares without several heads";
  EXPECT_EQ(viewtest::PixelAt(hx - 4, hy), viewtest::ColourOf(entries[1].tool.colorNumber)) << "the cross";
  // Heads 1 to 4 downwards, 5 to 9 leftwards from the fourth.
  const struct {
    int head;
    int32_t x, y;
    int colour;
  } squares[] = {{1, hx, hy + 8, 12},  {2, hx, hy + 12, 15},     {3, hx, hy + 16, 12},
                 {4, hx, hy + 20, 15}, {5, hx - 4, hy + 20, 15}, {9, hx - 20, hy + 20, 15}};
  for (const auto& q : squares)
    EXPECT_EQ(viewtest::PixelAt(q.x, q.y), viewtest::ColourOf(q.colour)) << "head " << q.head;
  // Redrawing the same entry in the paper colour must reach every pixel checked above, including
  // the squares outside the contour itself.
  DrawPathBlock(GetCurrentLayerFileName(), entries[1], PaperColor);
  for (const auto& q : squares)
    EXPECT_EQ(viewtest::PixelAt(q.x, q.y), viewtest::ColourOf(PaperColor)) << "wiped out: head " << q.head;
  OpenParamImage(0);
}

}  // namespace

}  // namespace path_list_editor_test

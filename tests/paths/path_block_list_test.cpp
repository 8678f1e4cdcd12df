// The path blocks of a layer file: found, taken out, put back whole,
// copied, replaced and reordered without losing a record.
#include "paths/path_block_list.h"

#include <cmath>

#include "paths/tool_table.h"
#include "model/tool_header_records.h"
#include "paths_test_support.h"
#include "view/view_transform.h"

namespace path_block_list_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Join;
using TRecords = std::vector<TVectorRecord>;

// A block of a square of side a at (x, y) with the change station: header,
// five points, closing record; the type-1 record counts the block.
TRecords Block(float x, float y, float a, int16_t station, float tip = 1.0f) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.tipRadius = tip;
  tool.plungeDepth = 2;
  tool.changeStation = station;
  TToolPathHeader header{};
  BuildToolHeaderBlock(16, tool, header, 50.0f);
  TRecords r(header.records, header.records + 12);
  r.push_back(Rec(kRecContourStart, x, y));
  r.push_back(Rec(kRecLinePoint, x + a, y));
  r.push_back(Rec(kRecLinePoint, x + a, y + a));
  r.push_back(Rec(kRecLinePoint, x, y + a));
  r.push_back(Rec(kRecLinePoint, x, y));
  r.push_back(Rec(kRecPathEnd, 0, 0));
  SetRecordZInt(r[0], int32_t(r.size()));
  r[0].x = x, r[0].y = y, r[1].x = x + a, r[1].y = y + a;
  return r;
}

bool SameRecords(const TRecords& a, const TRecords& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0;
}

class PathBlockList : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ViewScaleX = 4.0f;  // a pick reaches 5 mm
  }
};

TEST_F(PathBlockList, FindsClosedAndOpenBlocksBetweenDrawingRecords) {
  const TRecords drawing = {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)};
  TRecords open = Block(50, 0, 10, 1);
  open.pop_back();  // no closing record
  const TRecords file = Join({drawing, Block(0, 0, 10, 1), open, Block(20, 0, 10, 2)});
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(file);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].first, 2);
  EXPECT_EQ(blocks[0].closing, 2 + 17);
  EXPECT_EQ(blocks[0].end, 20);
  EXPECT_EQ(blocks[1].first, 20);
  EXPECT_EQ(blocks[1].closing, -1) << "open: it runs up to the next header";
  EXPECT_EQ(blocks[1].end, 37);
  EXPECT_EQ(blocks[2].end, int32_t(file.size()));
}

TEST_F(PathBlockList, HeadersCutShortOrLyingCountsAreNeverTrusted) {
  TRecords file = Block(0, 0, 10, 1);
  SetRecordZInt(file[0], 1000000);
  file.resize(6);  // a header torn after its fifth record
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(file);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].end, 6);
  EXPECT_EQ(blocks[0].closing, -1);
  TToolRecord tool;
  ReadBlockTool(file, blocks[0], tool, 3);
  EXPECT_FLOAT_EQ(+(tool.tipRadius), 1.0f);
}

// The passes mark of any block (the y of its type-155 record) is found;
// a header torn before that record is never read past the file.
TEST_F(PathBlockList, APassesMarkIsFoundInAnyBlock) {
  const TRecords drawing = {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)};
  TRecords marked = Block(20, 0, 10, 2);
  ASSERT_EQ(marked[9].type, kRecTool6);
  marked[9].y = 1.0f;
  TRecords torn = Block(40, 0, 10, 1);
  torn.resize(8);
  struct TCase {
    const char* what;
    TRecords file;
    bool found;
  } cases[] = {
      {"no mark", Join({drawing, Block(0, 0, 10, 1), Block(20, 0, 10, 2)}), false},
      {"second block marked", Join({drawing, Block(0, 0, 10, 1), marked}), true},
      {"torn header", Join({Block(0, 0, 10, 1), torn}), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLayer(c.file);
    EXPECT_EQ(FileHasPassesBlock(GetCurrentLayerFileName()), c.found);
  }
  TExtractedPathBlock block;
  for (int i = 0; i < kPathBlockHeaderRecords; ++i) block.header[i] = marked[size_t(i)];
  EXPECT_TRUE(HasPassesMark(block.header));
  block.header[9].y = 0;
  EXPECT_FALSE(HasPassesMark(block.header));
}

// A block taken out for a pick and put back with extra records: closing
// record, renewed count and extents; the other block and the drawing stay.
TEST_F(PathBlockList, ATakenBlockGoesBackWhole) {
  const TRecords drawing = {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)};
  WriteLayer(Join({drawing, Block(0, 0, 10, 1), Block(20, 0, 10, 2)}));
  TExtractedPathBlock block;
  ExtractPathBlockNearPoint(GetCurrentLayerFileName(), TPointRecord{10, 5, 0.5f}, 4, block);
  ASSERT_TRUE(block.found);
  EXPECT_EQ(+(block.header[0].x), 0.0f) << "the block of the left square";
  EXPECT_EQ(ReadVectors(kPathBlockWorkFile).size(), 5u) << "its body, no header and no closing record";
  EXPECT_EQ(ReadLayer().size(), 2u + 18u);

  const TRecords extra = {Rec(kRecContourStart, -3, -3), Rec(kRecLinePoint, 0, 0)};
  ASSERT_TRUE(WriteBackPathBlock(GetCurrentLayerFileName(), block, extra));
  const TRecords layer = ReadLayer();
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(layer);
  ASSERT_EQ(blocks.size(), 2u);
  const TPathBlockSpan& back = blocks[1];
  EXPECT_EQ(back.end - back.first, 12 + 5 + 2 + 1);
  EXPECT_EQ(GetRecordZInt(layer[size_t(back.first)]), back.end - back.first);
  EXPECT_EQ(layer.back().type, kRecPathEnd);
  EXPECT_EQ(+(layer[size_t(back.first)].x), -3.0f) << "the extents hold the new points";
  EXPECT_EQ(+(layer[size_t(back.first) + 1].x), 10.0f);
  EXPECT_EQ(+(layer[size_t(back.first) + 1].z), -3.0f);
  EXPECT_EQ(+(layer[0].x), 100.0f) << "the drawing stays";
}

TEST_F(PathBlockList, APickAwayFromEveryBlockTakesNothing) {
  const TRecords file = Join({Block(0, 0, 10, 1)});
  WriteLayer(file);
  TExtractedPathBlock block;
  ExtractPathBlockNearPoint(GetCurrentLayerFileName(), TPointRecord{10, 60, 60}, 4, block);
  EXPECT_FALSE(block.found);
  EXPECT_TRUE(SameRecords(ReadLayer(), file));
}

TEST_F(PathBlockList, CopyAndReplaceWorkOnTheSpanAlone) {
  const TRecords a = Block(0, 0, 10, 1), b = Block(20, 0, 10, 2), c = Block(40, 0, 10, 3);
  WriteLayer(Join({a, b, c}));
  const std::string layer = GetCurrentLayerFileName();
  std::vector<TPathBlockSpan> blocks = FindPathBlocks(ReadLayer());
  ASSERT_TRUE(CopyPathBlockToFile(layer, "VekAR1.TMP", blocks[1]));
  EXPECT_TRUE(SameRecords(ReadVectors("VekAR1.TMP"), b));
  ASSERT_TRUE(ReplacePathBlock(layer, "", blocks[1]));
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({a, c})));
  blocks = FindPathBlocks(ReadLayer());
  WriteVectors("VekAR1.TMP", b);
  ASSERT_TRUE(ReplacePathBlock(layer, "VekAR1.TMP", blocks[0]));
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({b, c})));
  TPathBlockSpan beyond{int32_t(ReadLayer().size()), -1, int32_t(ReadLayer().size()) + 5};
  EXPECT_FALSE(ReplacePathBlock(layer, "", beyond));
  EXPECT_FALSE(CopyPathBlockToFile(layer, "VekAR1.TMP", beyond));
}

// A reorder keeps every record: drawing records between blocks move ahead
// of the blocks, blocks not named follow in their order.
TEST_F(PathBlockList, AReorderKeepsEveryRecord) {
  const TRecords head = {Rec(kRecContourStart, 100, 100), Rec(kRecLinePoint, 110, 100)};
  const TRecords between = {Rec(kRecContourStart, 200, 200), Rec(kRecLinePoint, 210, 200)};
  const TRecords a = Block(0, 0, 10, 1), b = Block(20, 0, 10, 2), c = Block(40, 0, 10, 3);
  WriteLayer(Join({head, a, between, b, c}));
  ASSERT_TRUE(RewritePathBlocksInOrder(GetCurrentLayerFileName(), {2, 0}));
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({head, between, c, a, b})));
  EXPECT_FALSE(RewritePathBlocksInOrder(GetCurrentLayerFileName(), {0, 0})) << "not a permutation";
  EXPECT_FALSE(RewritePathBlocksInOrder(GetCurrentLayerFileName(), {3})) << "no such block";
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({head, between, c, a, b})));
}

}  // namespace

}  // namespace path_block_list_test

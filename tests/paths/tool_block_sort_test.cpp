// Tool blocks sorted by a tool value, the tool line and the laser tool.
#include "paths/tool_block_sort.h"

#include "paths/path_block_list.h"
#include "model/tool_header_records.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"

namespace tool_block_sort_test {

namespace {

using pathstest::AsciiPart;
using pathstest::BlockTags;
using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::TaggedBlock;
using TRecords = std::vector<TVectorRecord>;

// Every field not passed in keeps its value from SetToolRecordDefaults or the fixed plunge depth,
// so the tools of a test differ just by station, tip radius and name.
TToolRecord Tool(int16_t station, float tip = 1, const std::string& name = "") {
  TToolRecord t;
  SetToolRecordDefaults(t, 2);
  t.changeStation = station;
  t.tipRadius = tip;
  t.plungeDepth = 2;
  SetToolNameText(t, name);
  return t;
}

// rfind searching from position 0 can match only at the start of a line, so a box text quoted
// later in a line does not count. The transcript grows during a test, so callers compare the count
// before and after a call.
int Boxes(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind("msgbox|", 0) == 0;
  return n;
}

using ToolBlockSort = PathsTest;

// Two blocks share station 5, so the order is checked by the tags 1, 2 and 3, which tell them
// apart where the station cannot.
TEST_F(ToolBlockSort, StationsFiveTwoFiveByBothStationKeys) {
  const TRecords head = {Rec(kRecContourStart, 500, 500), Rec(kRecLinePoint, 510, 500)};
  TRecords file = head;
  const TRecords blocks[3] = {TaggedBlock(Tool(5), 1), TaggedBlock(Tool(2), 2), TaggedBlock(Tool(5), 3)};
  for (const TRecords& b : blocks) file.insert(file.end(), b.begin(), b.end());
  const struct {
    int key;
    std::vector<float> order;
  } cases[] = {
      {kSortStationUp, {2, 1, 3}},  // the two blocks of station 5 keep their order
      {kSortStationDown, {1, 3, 2}},
      {kSortReverse, {3, 2, 1}},
  };
  // SortToolBlocks rewrites T.TMP in place, so each key starts from a freshly written file and not
  // from the order the last key left.
  for (const auto& c : cases) {
    WriteVectors("T.TMP", file);
    ASSERT_TRUE(SortToolBlocks("T.TMP", c.key)) << c.key;
    const TRecords sorted = ReadVectors("T.TMP");
    EXPECT_EQ(BlockTags(sorted), c.order) << c.key;
    ASSERT_EQ(sorted.size(), file.size());
    EXPECT_EQ(+(sorted[0].x), 500.0f) << "the records before the first block stay at the head";
    EXPECT_EQ(+(sorted[1].x), 510.0f);
  }
}

// Station 3 is used with tip radii 1 and 2 and conflicts; station 4 is used twice with equal tools
// and does not. The repeated clashes at station 3 still give one entry and one box.
TEST_F(ToolBlockSort, OneWarningPerSharedStation) {
  const std::vector<TToolRecord> tools = {Tool(3, 1), Tool(3, 2), Tool(3, 2), Tool(4, 1), Tool(4, 1), Tool(3, 1)};
  EXPECT_EQ(ConflictingStations(tools), std::vector<int16_t>{3});
  TRecords file;
  for (size_t k = 0; k < tools.size(); ++k) {
    const TRecords b = TaggedBlock(tools[k], float(k));
    file.insert(file.end(), b.begin(), b.end());
  }
  WriteVectors("T.TMP", file);
  const int before = Boxes(TranscriptLines());
  ASSERT_TRUE(SortToolBlocks("T.TMP", kSortTipRadius));
  EXPECT_EQ(Boxes(TranscriptLines()) - before, 1);
}

TEST_F(ToolBlockSort, FewerThanTwoBlocksLeaveTheFileAlone) {
  const TRecords one = TaggedBlock(Tool(1), 1);
  const TRecords drawing = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0)};
  const struct {
    TRecords file;
    int16_t message;
  } cases[] = {{one, 2626}, {drawing, 2625}};
  // A refused sort tells its reason in exactly one box: one block and no block at all have
  // different messages.
  for (const auto& [file, message] : cases) {
    WriteVectors("T.TMP", file);
    const int before = Boxes(TranscriptLines());
    EXPECT_FALSE(SortToolBlocks("T.TMP", kSortStationUp));
    EXPECT_EQ(ReadVectors("T.TMP").size(), file.size());
    const std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(Boxes(lines) - before, 1);
    EXPECT_NE(lines.back().find(AsciiPart(GetMessageLine(message))), std::string::npos) << lines.back();
  }
}

// The result lists input positions, not names: Bohrer is at 1, Kugel at 2 and V30 at 0.
TEST_F(ToolBlockSort, NamesSortInTextOrder) {
  EXPECT_EQ(ToolBlockOrder({Tool(1, 1, "V30"), Tool(1, 1, "Bohrer"), Tool(1, 1, "Kugel")}, kSortName),
            (std::vector<size_t>{1, 2, 0}));
}

// The trailing blanks of the name are dropped, and the FrK part appears once a ball radius is set.
// The last check compares 18 characters, up to and including the 2.
TEST_F(ToolBlockSort, ToolLines) {
  TToolRecord t = Tool(4, 0.5f, "V30   ");
  t.angle = 30;
  t.shankRadius = 3;
  t.plungeDepth = 2;
  EXPECT_EQ(FormatToolLine(t), "T4 FrS=0.500 FWi=30.000 SnR=3.000 FEt= 2.000  V30");
  t.ballRadius = 1.5f;
  EXPECT_EQ(FormatToolLine(t), "T4 FrS=0.500 FrK=1.5 FWi=30.000 SnR=3.000 FEt= 2.000  V30");
  t.ballRadius = 2;
  EXPECT_EQ(FormatToolLine(t).substr(0, 18), "T4 FrS=0.500 FrK=2");
}

TEST_F(ToolBlockSort, TheLaserToolHalvesTheBeamWidth) {
  TToolRecord t;
  MakeLaserToolRecord(t, 3, 0.2f);
  EXPECT_FLOAT_EQ(+(t.tipRadius), 0.1f);
  EXPECT_FLOAT_EQ(+(t.shankRadius), 0.1f);
  EXPECT_EQ(ToolNameText(t), "Laser");
  EXPECT_EQ(+(t.plungeDepth), 0.0f);
  EXPECT_EQ(+(t.changeStation), 1);
  EXPECT_EQ(+(t.feedXY), 1.0f);
  EXPECT_EQ(+(t.version), kToolRecordVersion);
}

}  // namespace

}  // namespace tool_block_sort_test

// The tool table and the tools carried by path files.
#include "paths/tool_table.h"

#include "frame/data_slots.h"
#include "model/tool_header_records.h"
#include "paths_test_support.h"
#include "ui/ui_hooks.h"
#include "view/view_transform.h"

namespace tool_table_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;

// Checks the tool table, the value and range tests on a tool record, and the way tools travel
// through the header records of path files. Most cases start from MakeTool, whose record passes
// the checks, and then spoil one or two fields, so a failure points at the field that was changed.
// The fixture tests also write tools into table places or temporary files and read them back, with
// the globals CurrentLayer and ErrorCode set first where the result depends on them. MakeTool
// stores the name as a length byte followed by the characters and does not test the length, so
// callers must keep names short enough for the field.
TToolRecord MakeTool(const std::string& name) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 5);
  tool.name[0] = uint8_t(name.size());
  std::memcpy(&tool.name[1], name.data(), name.size());
  tool.plungeDepth = 2.5f;
  tool.tipRadius = 0.1f;
  tool.angle = 30.0f;
  tool.ballRadius = 0.0f;
  tool.shankRadius = 3.0f;
  tool.feedXY = 12.0f;
  tool.feedZ = 4.0f;
  tool.clearanceHeight = 1.5f;
  tool.spindleSpeed = 24000.0f;
  tool.toolLifePath = 7.0f;
  tool.changeStation = 3;
  return tool;
}

// The length byte at index 0 alone decides where the name ends, so padding blanks count as part of
// it. Names read from files are therefore compared with their blanks.
std::string NameOf(const TToolRecord& tool) { return std::string(reinterpret_cast<const char*>(&tool.name[1]), tool.name[0]); }

TEST(ToolColours, StandardColoursAndTheirRepeats) {
  // Above 15 the colours repeat 14 numbers further on: 2, 16 and 30 share 32768, and 29 matches 1
  // because 15 has a colour of its own. Numbers outside the table, here -1 and 32, give 0.
  const struct { int32_t number; uint32_t rgb; } cases[] = {
      {0, 0},        {1, 8388608},  {29, 8388608}, {2, 32768},     {16, 32768},   {30, 32768},
      {4, 128},      {6, 128},      {18, 128},     {20, 128},      {7, 12632256}, {21, 12632256},
      {9, 16711680}, {12, 255},     {26, 255},     {14, 65535},    {28, 65535},   {15, 16777215},
      {31, 8421376}, {32, 0},       {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolColourToRgb(c.number), c.rgb) << c.number;
}

// Path headers, tool files and the editor's swatches take one table: a tool
// numbered 15 is white everywhere, and every standard number comes back from
// the colour value a path header stores as itself.
TEST(ToolColours, OneTableForHeadersAndEditor) {
  for (int32_t n : {-1, 0, 1, 14, 15, 16, 28, 29, 31, 32})
    EXPECT_EQ(ToolColourToRgb(n), GetColorNumberRgb(n)) << n;
  EXPECT_EQ(ToolColourToRgb(15), 0xFFFFFFu);
  EXPECT_NE(ToolColourToRgb(15), ToolColourToRgb(1));
  // The round trip stops at 15 because higher numbers share their value with a lower one: 21 has
  // the value of 7 and would read back as 7.
  for (int32_t n = 0; n <= 15; ++n) {
    if (n == 4) continue;  // 4 and 6 are the same dark red; the value reads back as 6
    TVectorRecord colour{kRecToolColour, 0, 0, 0};
    SetRecordZInt(colour, int32_t(ToolColourToRgb(n)));
    EXPECT_EQ(GetRecordColorIndex(colour), n) << n;
  }
}

TEST(ToolChecks, EachBitNamesItsValue) {
  const TToolRecord good = MakeTool("T");
  EXPECT_EQ(CheckToolValues(good, kToolCheckAll), 0);
  EXPECT_TRUE(AreToolValuesComplete(good));
  struct TCase { const char* what; void (*change)(TToolRecord&); uint8_t failed; };
  // Each row gives the bits that must fail after its change. A ball radius without a tip radius
  // gives 0, because either of the two radii is enough.
  const TCase cases[] = {
      {"plunge 0", [](TToolRecord& t) { t.plungeDepth = 0; }, kToolCheckPlunge},
      {"no radius", [](TToolRecord& t) { t.tipRadius = 0; t.ballRadius = 0; }, kToolCheckRadius},
      {"ball radius only", [](TToolRecord& t) { t.tipRadius = 0; t.ballRadius = 1; }, 0},
      {"XY feed negative", [](TToolRecord& t) { t.feedXY = -1; }, kToolCheckFeedXY},
      {"Z feed 0", [](TToolRecord& t) { t.feedZ = 0; }, kToolCheckFeedZ},
      {"no station", [](TToolRecord& t) { t.changeStation = 0; }, kToolCheckStation},
  };
  for (const TCase& c : cases) {
    TToolRecord tool = good;
    c.change(tool);
    EXPECT_EQ(CheckToolValues(tool, kToolCheckAll), c.failed) << c.what;
    // With the failed bit taken out of the mask the same spoiled tool must pass, which shows that
    // the result holds no bits beyond those asked for.
    EXPECT_EQ(CheckToolValues(tool, uint8_t(kToolCheckAll & ~c.failed)), 0) << c.what << ": only asked bits fail";
  }
}

TEST_F(PathsTest, ConfirmShowsOnlyTheFirstFailedGroup) {
  TToolRecord tool = MakeTool("T");
  tool.plungeDepth = 0;
  tool.changeStation = 0;
  EXPECT_FALSE(ConfirmToolValues(tool, kToolCheckAll));
  // The plunge depth and the station are still missing here, but only the XY feed is asked for, so
  // no box may appear. The count of one box below covers both calls.
  EXPECT_TRUE(ConfirmToolValues(tool, kToolCheckFeedXY)) << "checks not asked for do not count";
  const std::vector<std::string> boxes = TranscriptLines();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(GetMessageText(1031, -39)), std::string::npos) << boxes[0];
}

TEST_F(PathsTest, EmptyToolsAndTheFreshTable) {
  // The argument is the last place looked at, itself included: after the write to place 3 below, 2
  // still finds nothing and 3 finds the tool.
  EXPECT_FALSE(HasDefinedTools(199)) << "a table of default tools holds no tool";
  TToolRecord tool;
  SetToolRecordDefaults(tool, 9);
  EXPECT_TRUE(IsEmptyToolRecord(tool)) << "the colour does not count";
  tool.extra[2] = 1.0f;
  EXPECT_FALSE(IsEmptyToolRecord(tool));
  WriteToolRecord(MakeTool("Stichel"), 3);
  EXPECT_FALSE(HasDefinedTools(2));
  EXPECT_TRUE(HasDefinedTools(3));
  TToolRecord back;
  ReadToolRecord(back, 3);
  EXPECT_EQ(NameOf(back), "Stichel");
  // The unary plus turns the field into a plain integer value, so the macro binds no reference to
  // the field itself. For byte fields it also makes a failure print a number instead of a
  // character.
  EXPECT_EQ(+back.changeStation, 3);
}

TEST_F(PathsTest, OnlyPlacesZeroTo199AreTools) {
  for (int32_t place : {-1, 200, 100000}) WriteToolRecord(MakeTool("Falsch"), place);
  EXPECT_FALSE(HasDefinedTools(199)) << "no write outside the table";
  for (int32_t place : {-5, 200}) {
    // Starting from a filled record shows that a read outside the table overwrites its target with
    // an empty tool rather than leaving it as it was.
    TToolRecord tool = MakeTool("x");
    ReadToolRecord(tool, place);
    EXPECT_TRUE(IsEmptyToolRecord(tool)) << place;
  }
}

TEST_F(PathsTest, CurrentToolUsableAndCutRadius) {
  // The current layer's number is also the place of its tool, so the writes to place 2 below
  // change what the two functions see.
  CurrentLayer = 2;
  EXPECT_FALSE(IsCurrentToolUsable());
  TToolRecord tool = MakeTool("V");
  // With an angle of 0 the cut radius is the tip radius itself, 1.25 here.
  tool.angle = 0.0f;
  tool.tipRadius = 1.25f;
  WriteToolRecord(tool, 2);
  EXPECT_TRUE(IsCurrentToolUsable());
  EXPECT_FLOAT_EQ(GetCurrentToolCutRadius(), 1.25f);
  tool.changeStation = 0;
  WriteToolRecord(tool, 2);
  EXPECT_FALSE(IsCurrentToolUsable()) << "no change station, whatever the rest";
}

// The refusal of an unusable tool names the layer and the first missing
// value, and where the tool is set.
TEST_F(PathsTest, AnUnusableToolIsNamedWithItsLayerAndWhatIsMissing) {
  CurrentLayer = 4;
  struct TCase {
    const char* what;
    void (*change)(TToolRecord&);
    int16_t message;
  };
  // Rows with two missing values fix the order of the report: the station (508) comes before the
  // plunge depth (1031), and that before the radius (1032).
  const TCase cases[] = {
      {"usable", [](TToolRecord&) {}, 0},
      {"no station", [](TToolRecord& t) { t.changeStation = 0; t.plungeDepth = 0; }, 508},
      {"no plunge depth", [](TToolRecord& t) { t.plungeDepth = 0; t.tipRadius = 0; }, 1031},
      {"no tip or ball", [](TToolRecord& t) { t.tipRadius = 0; t.ballRadius = 0; }, 1032},
      {"ball only", [](TToolRecord& t) { t.tipRadius = 0; t.ballRadius = 1; }, 0},
  };
  for (const TCase& c : cases) {
    TToolRecord tool = MakeTool("T");
    c.change(tool);
    WriteToolRecord(tool, 4);
    const std::string text = CurrentToolFaultText();
    EXPECT_EQ(IsCurrentToolUsable(), c.message == 0) << c.what;
    if (c.message == 0) {
      EXPECT_EQ(text, "") << c.what;
    } else {
      EXPECT_EQ(text, "Layer: 4  " + GetMessageText(c.message, -39) + "\r\n" + GetMessageText(5482, -39)) << c.what;
    }
  }
}

TEST(ToolRanges, OutOfRangeValues) {
  EXPECT_FALSE(IsToolRecordOutOfRange(MakeTool("ok")));
  struct TCase { const char* what; void (*change)(TToolRecord&); };
  // Each row pushes a single field beyond its range while the rest stays valid. The limits
  // themselves are not tested.
  const TCase cases[] = {
      {"name length 41", [](TToolRecord& t) { t.name[0] = 41; }},
      {"angle 91", [](TToolRecord& t) { t.angle = 91; }},
      {"feed 1001", [](TToolRecord& t) { t.feedXY = 1001; }},
      {"plunge negative", [](TToolRecord& t) { t.plungeDepth = -0.1f; }},
      {"speed 500001", [](TToolRecord& t) { t.spindleSpeed = 500001; }},
      {"station 10001", [](TToolRecord& t) { t.changeStation = 10001; }},
  };
  for (const TCase& c : cases) {
    TToolRecord tool = MakeTool("ok");
    c.change(tool);
    EXPECT_TRUE(IsToolRecordOutOfRange(tool)) << c.what;
  }
}

TEST(ToolHeaderRecords, RecordsApplyFieldByField) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  // The type comes from the record's x, rounded to the nearest whole number: 12.6 gives 13 and
  // 255.4 still fits as 255. A value that does not fit a byte becomes 0 instead of being held to
  // the nearest end, as 300 and -1 show.
  const struct { float x; uint8_t type; } typeCases[] = {{300.0f, 0}, {12.6f, 13}, {-1.0f, 0}, {255.4f, 255}};
  for (const auto& c : typeCases) {
    ReadToolHeaderRecord(Rec(155, c.x, 0, 6.0f), tool);
    EXPECT_EQ(+tool.switch132, c.type) << c.x;
    EXPECT_EQ(+tool.feedZ, 6.0f);
  }
  TVectorRecord colour = Rec(151, 0.75f, 0);
  SetRecordZInt(colour, int32_t(ToolColourToRgb(21)));
  ReadToolHeaderRecord(colour, tool);
  EXPECT_EQ(+tool.colorNumber, 7) << "21 comes back as its twin";
  EXPECT_EQ(+tool.ballRadius, 0.75f);
  // Set beforehand so that the 0 expected below can only come from reading the record.
  tool.radiusLimited = 1;
  ReadToolHeaderRecord(Rec(157, 9000, 3, 17.0f), tool);
  EXPECT_EQ(+tool.changeStation, 17);
  EXPECT_EQ(+tool.radiusLimited, 0);
  ReadToolHeaderRecord(Rec(157, 9000, 3, 1e9f), tool);
  EXPECT_EQ(+tool.changeStation, 32767) << "a station beyond the 16-bit field is held to it, not wrapped";
}

TEST(ToolHeaderRecords, NamePiecesNeverReadPastTheirRecord) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  TVectorRecord piece = Rec(152, 0, 0);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&piece);
  // The length sits in the byte after the type and the text starts at offset 2. A 13-byte record
  // has 11 bytes left there, but a piece carries at most 10 characters, so the K is not taken.
  bytes[1] = 255;  // a damaged length byte
  std::memcpy(bytes + 2, "ABCDEFGHIJK", 11);
  ReadToolHeaderRecord(piece, tool);
  EXPECT_EQ(NameOf(tool), "ABCDEFGHIJ");
  bytes[1] = 3;
  // Type 153 appends to the name that 152 began. The bytes still hold the old text, so a length of
  // 3 adds ABC and the name grows from 10 to 13 characters.
  piece.type = 153;
  ReadToolHeaderRecord(piece, tool);
  EXPECT_EQ(NameOf(tool), "ABCDEFGHIJABC") << "the length byte limits a short piece";
}

TEST_F(PathsTest, ToolsOfAFileAreReadAndRewrittenInPlace) {
  TToolPathHeader first, second;
  BuildToolHeaderBlock(0, MakeTool("Fraeser-Lang-25-Zeichen!"), first, 50.0f);
  BuildToolHeaderBlock(1, MakeTool("Bohrer"), second, 70.0f);
  std::vector<TVectorRecord> file = {Rec(11, 0, 0), Rec(10, 5, 5)};
  // The first block is split on purpose: 12 of its records, then a foreign start point, then the
  // thirteenth. The tool must still be found.
  file.insert(file.end(), first.records, first.records + 12);
  file.push_back(Rec(11, 1, 1));
  file.push_back(first.records[12]);
  // The tool's own records begin four records into its block. The file holds 2 + 12 + 1 + 1 = 16
  // records here, so the position is 20, and the rewrite below may touch only records 20 to 27.
  const int32_t secondAt = int32_t(file.size()) + 4;
  file.insert(file.end(), second.records, second.records + 13);
  WriteVectors("TOOLS.TMP", file);

  TToolRecord tools[kToolCount];
  int32_t count = -1;
  ReadToolsOfFile("TOOLS.TMP", tools, count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(NameOf(tools[0]), "Fraeser-Lang-25-Zeic") << "20 characters travel";
  EXPECT_EQ(NameOf(tools[1]), "Bohrer              ");
  EXPECT_EQ(+tools[1].feedXY, 12.0f);
  EXPECT_EQ(+tools[1].changeStation, 3);
  EXPECT_EQ(+tools[1].switch132, 70);
  EXPECT_TRUE(IsEmptyToolRecord(tools[2]));

  TToolRecord first_;
  ReadFirstToolOfFile("TOOLS.TMP", first_);
  EXPECT_EQ(+first_.switch132, 50);
  TToolRecord fromHeader;
  ReadToolFromHeaderRecords(second.records, 13, fromHeader);
  EXPECT_EQ(NameOf(fromHeader), "Bohrer") << "cut before the first blank";

  TToolRecord changed = MakeTool("Neu");
  changed.feedXY = 33.0f;
  // 12 is the lower of the two numbers that share this colour, so it reads back unchanged; 26
  // would come back as 12.
  changed.colorNumber = 12;
  WriteToolHeaderRecords("TOOLS.TMP", secondAt, changed);
  std::vector<TVectorRecord> after = ReadVectors("TOOLS.TMP");
  ASSERT_EQ(after.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i)
    if (i < size_t(secondAt) || i >= size_t(secondAt) + 8) { EXPECT_EQ(std::memcmp(&after[i], &file[i], 13), 0) << i; }
  ReadToolsOfFile("TOOLS.TMP", tools, count);
  EXPECT_EQ(+tools[1].feedXY, 33.0f);
  EXPECT_EQ(+tools[1].colorNumber, 12);
  EXPECT_EQ(NameOf(tools[1]), "Neu                 ");
  // Record 25 carries the 70 given when the block was built. The rewrite changes the tool's values
  // but must keep this one.
  EXPECT_EQ(+after[size_t(secondAt) + 5].x, 70.0f) << "the block kind stays";

  // Position 1 is an ordinary path point, so the call must change neither the length nor a single
  // byte.
  WriteToolHeaderRecords("TOOLS.TMP", 1, changed);
  EXPECT_EQ(ReadVectors("TOOLS.TMP").size(), file.size());
  EXPECT_EQ(std::memcmp(ReadVectors("TOOLS.TMP").data(), after.data(), after.size() * 13), 0)
      << "a position that holds no tool is left alone";
}

// A file of whole slot blocks (5000 records each) ends without a read past
// its end: no error code, and a tool in the last records of the last block
// is found at its position.
TEST_F(PathsTest, ToolsOfAFileOfWholeBlocksAreReadWithoutAnError) {
  // The sizes lie just below, on and just above one block, and on two full blocks. An exact
  // multiple is the case where the reader meets the end of the file at a block boundary.
  for (const size_t size : {4999u, 5000u, 5001u, 10000u}) {
    SCOPED_TRACE(size);
    TToolPathHeader header;
    BuildToolHeaderBlock(0, MakeTool("Ende"), header, 50.0f);
    std::vector<TVectorRecord> file;
    while (file.size() < size - 13) file.push_back(Rec(file.size() % 2 == 0 ? 11 : 10, 1, 1));
    file.insert(file.end(), header.records, header.records + 13);
    ASSERT_EQ(file.size(), size);
    WriteVectors("BLOCKS.TMP", file);
    ErrorCode = 0;
    TToolRecord tools[kToolCount];
    int32_t positions[kToolCount] = {};
    int32_t count = -1;
    int slot = 0;
    OpenDataFileSlot("BLOCKS.TMP", 1, slot, 0);
    ASSERT_NE(slot, 0);
    ReadToolRecordsFromSlot(tools, positions, count, slot);
    CloseDataFileSlot(slot);
    EXPECT_EQ(ErrorCode, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(NameOf(tools[0]), "Ende                ");
    int32_t first = 0;
    while (file[size_t(first)].type != 150) ++first;
    // The 13 header records close the file: with 5000 records they start at index 4987, just above
    // the bound of 4986.
    EXPECT_GT(first, int32_t(size) - 14) << "the tool lies in the last records";
    EXPECT_EQ(positions[0], first);
  }
}

TEST_F(PathsTest, AFileWithoutToolsCountsNone) {
  // A single record of type 150 between path points does not make a tool.
  WriteVectors("PLAIN.TMP", {Rec(11, 0, 0), Rec(10, 1, 1), Rec(150, 1, 1), Rec(10, 2, 2)});
  TToolRecord tools[kToolCount];
  int32_t count = -1;
  ReadToolsOfFile("PLAIN.TMP", tools, count);
  EXPECT_EQ(count, 0);
}

// The tool picture hands the sketch its box, its mode and a copy of the tool.
struct TSketchCall {
  // The mode starts at -1, which no pass asks for, so a hook that was not called shows up as a
  // failure.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, mode = -1;
  // Kept only to compare addresses. It may point to a copy that is gone after the call, so it must
  // not be read through; the name is copied during the call for that reason.
  const TToolRecord* tool = nullptr;
  std::string name;
};
// The hook's lambda captures nothing, so it hands its arguments back through this variable, which
// is reset before each call.
TSketchCall LastSketch;

TEST(ToolPictures, ThePictureHandsItsModeToTheSketch) {
  // The hook is shared by the whole program and is put back at the end. The checks in between are
  // EXPECTs, which do not leave the test early, so a failed one does not skip that step.
  auto* const kept = DrawToolProfileHook;
  DrawToolProfileHook = [](int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool) {
    LastSketch = TSketchCall{x1, y1, x2, y2, mode, &tool, NameOf(tool)};
  };
  const TToolRecord tool = MakeTool("V 60");
  for (int mode : {0, 2, 3, 4}) {
    LastSketch = TSketchCall{};
    DrawToolPicture(10, 20, 130, 240, mode, tool);
    EXPECT_EQ(LastSketch.mode, mode);
    EXPECT_EQ(LastSketch.x1, 10);
    EXPECT_EQ(LastSketch.y1, 20);
    EXPECT_EQ(LastSketch.x2, 130);
    EXPECT_EQ(LastSketch.y2, 240);
    EXPECT_EQ(LastSketch.name, "V 60");
    EXPECT_NE(LastSketch.tool, &tool) << "a copy";
  }
  DrawToolProfileHook = kept;
}

}  // namespace

}  // namespace tool_table_test

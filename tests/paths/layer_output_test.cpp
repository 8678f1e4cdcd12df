// Layer output assembly: layer order, layer marks, tool headers, text lines
// with their serial numbers and tool conflicts.
#include "paths/layer_output.h"

#include "support/app_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_screen.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/text_job.h"
#include "model/vector_store.h"
#include "model/vector_records.h"
#include "paths/layer_machining.h"
#include "paths/path_blocks.h"
#include "support/arc_sampler_settings.h"
#include "paths/tool_table.h"
#include "support/text_lines.h"
#include "text/font_file.h"
#include "ui/common_dialogs.h"
#include "support/record_bytes.h"
#include "tests/paths/layer_screen_test.h"
#include "support/transcript_checks.h"

namespace layer_output_test {

namespace {

namespace fs = std::filesystem;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// The defaults of type 2 are laid down first and then overwritten, so fields not named here keep
// known values. The station decides which question a test meets: 0 makes the assembly ask about a
// missing change station, and two layers with the same station but other tip radii make it ask
// about a conflict.
TToolRecord Tool(int16_t station, float tip) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.tipRadius = tip;
  tool.plungeDepth = 1.0f;
  tool.feedXY = 10.0f;
  tool.feedZ = 2.0f;
  tool.changeStation = station;
  return tool;
}

// A closed square contour at (x, y), side 10, its start marked with z.
std::vector<TVectorRecord> Square(float x, float y, float mark = 0.0f) {
  // Five records, with the start point repeated at the end to close the contour. The size checks
  // build on this: a layer mark and a square make 6 records, and a tool header, a square and the
  // end record make 12 + 5 + 1 = 18.
  return {Rec(kRecContourStart, x, y, mark), Rec(kRecLinePoint, x + 10, y), Rec(kRecLinePoint, x + 10, y + 10),
          Rec(kRecLinePoint, x, y + 10), Rec(kRecLinePoint, x, y)};
}

std::vector<uint8_t> Types(const std::vector<TVectorRecord>& records) {
  std::vector<uint8_t> types;
  for (const auto& r : records) types.push_back(r.type);
  return types;
}

// The twelve record types that open a tool block, in file order. The tests index into them: record
// 0 is the minimum corner, whose z read as an integer counts the block's records, record 1 is the
// maximum corner, record 3 carries the layer and record 11 the change station.
const std::vector<uint8_t> kHeaderTypes = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};

// The click on the button "OK" ("Weiter"; second from the left) of the
// tool question with the text, as the question lays itself out.
std::string GoOnClick(const std::string& text) {
  // The text has to be the very text the question shows, line breaks included, because the same
  // splitting and layout functions compute the button's place from it. A different text could move
  // the button away from the click.
  std::string lines[6];
  const int n = SplitMessageLines(text, lines);
  const std::string captions[3] = {GetMessageText(4511, -16), GetMessageText(1494, -16),
                                   GetMessageText(1493, -20).substr(0, 16)};
  const std::string pictures[3] = {"Werkzeug", "OK", "Abbruch"};
  TPictureQuestionLayout layout;
  LayOutPictureQuestion(GetMessageText(1495, -39), lines, n, captions, pictures, layout);
  // The click goes to the middle of the box, so it stays inside when the layout shifts the edges a
  // little. The division is in whole numbers: edges 100 and 181 give 140.
  const TBox& b = layout.boxes[2];
  return "click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n";
}

// Fixture for runs through real files: a test writes layer files, tool records and a text job into
// the folder of the scripted screen, calls the assembly and reads back the output, the job or the
// transcript. The tool table, the layout area and ErrorCode are global, so a test that needs other
// values sets them before the call.
class LayerOutputTest : public pathstest::LayerScreenTest {
 protected:
  void SetUp() override {
    pathstest::LayerScreenTest::SetUp();
    std::error_code ec;
    // The copy needs the folder that the base SetUp makes, and it is in place before the font
    // cache is set up. A failed copy ends the setup here instead of showing up later as missing
    // glyphs.
    fs::copy_file(fs::path(TORV_BINARY_DIR) / "G1500010.HZE", screen_->Dir() / "G1500010.HZE", ec);
    ASSERT_FALSE(ec) << ec.message();
    InitFontCache();
    // The area spans x 0 to 500 and y 0 to 300. The warning tests place their paths against its
    // right edge at x 500.
    LayoutArea = TExtentsPair{{kRecMinCorner, 0, 0}, {kRecMaxCorner, 500, 300}};
    // Tools 0 to 3 get the stations 1 to 4. None is 0 and no two are equal, so neither the station
    // question nor the conflict question comes up unless a test overwrites a tool.
    for (int n = 0; n <= 3; ++n) WriteToolRecord(Tool(int16_t(n + 1), 0.5f), n);
  }
  void TearDown() override {
    // The font is freed before the base class takes down the screen, the reverse of the order in
    // SetUp.
    FreeLoadedFont();
    pathstest::LayerScreenTest::TearDown();
  }

  static std::string Layer(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
  // "HS01.TMP" with the lines given; count overrides the head's line count.
  void WriteTextJob(const std::vector<TTextParams>& lines, int32_t step = 1, int count = -1) const {
    TTextJobHead head;
    InitTextJobHead(head);
    // A count of -1 means the true number of lines. Another count goes into the head unchanged
    // while the file still holds just the lines given, which is how a test makes a job whose head
    // promises more than follows.
    head.lineCount = int16_t(count >= 0 ? count : int(lines.size()));
    head.numberField = step;
    std::ofstream out(Host("HS01.TMP"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    for (const auto& params : lines) {
      // The braces zero the whole line record, so the bytes outside params are the same on every
      // run.
      TTextLine line{};
      line.params = params;
      out.write(reinterpret_cast<const char*>(&line), sizeof line);
    }
  }
  static TTextParams TextLine(const std::string& text, uint16_t layer, float x = 50, float y = 50) {
    TTextParams p = torvtest::DefaultTextLine(text);
    p.x = x;
    p.y = y;
    p.textWidth = 100;
    // With this alignment the text starts at x and runs to the right, so its glyphs reach beyond x
    // 50. The check on the header's extents relies on that.
    p.alignment = kAlignLeftBottom;
    p.layer = layer;
    return p;
  }
  std::string TextOfLine(int n) const {
    const std::string bytes = screen_->ReadFile("HS01.TMP");
    const size_t at = kTextJobHeadBytes + size_t(n - 1) * kTextLineBytes + 57;
    if (bytes.size() < at + 101) return "?";
    return bytes.substr(at + 1, uint8_t(bytes[at]));
  }
  // A path layer: a header block of the layer's tool around a square; closed or left open.
  void WritePathBlock(int layer, float x, bool close) const { WritePathBlockOf(layer, Square(x, 20), close); }
  void WritePathBlockOf(int layer, const std::vector<TVectorRecord>& square, bool close) const {
    int slot = 0;
    // An existing file is opened with mode 1 and a new one with mode 2. Together with the seek to
    // the end this lets a second call add another block behind the first, so a test that wants a
    // single block in a file used before has to remove the file.
    OpenDataFileSlot(Layer(layer), fs::exists(Host(Layer(layer))) ? 1 : 2, slot, 2);
    ASSERT_NE(slot, 0);
    SeekSlotEnd(slot);
    TToolPathHeader header;
    int32_t start = 0, start2 = 0;
    // Station 7 and tip radius 0.25 occur in none of the fixture's tools, so a header taken from
    // the tool table instead of the layer file would differ in its bytes. start receives the place
    // of this block's header, which the patch below needs.
    WritePathHeaderToSlot(int16_t(layer), slot, Tool(7, 0.25f), start, start2, header, 50.0f);
    TRecordBuffer buffer;
    // The buffer is sized in bytes, while the write below takes its count in records.
    buffer.bytes.assign(square.size() * sizeof(TVectorRecord), 0);
    std::memcpy(buffer.bytes.data(), square.data(), buffer.bytes.size());
    int32_t written = 0;
    WriteDataFileSlot(slot, buffer, int32_t(square.size()), written);
    // Closing comes after the square is written, because the patch is given the size the file has
    // by then. Without it the block stays open: no end record follows the square, and the header
    // does not yet count its records.
    if (close) PatchPathFileHeader(slot, LayoutArea, header, DataFileSlotSize(slot), start);
    CloseDataFileSlot(slot);
  }
  // A plain array cannot be returned from a function, so the table travels inside a struct and
  // converts itself where a table is expected. The reference stays valid during the call, since a
  // temporary lives until the end of the full expression.
  struct TTable {
    TLayerTable layers;
    operator const TLayerTable&() const { return layers; }
  };
  static TTable Table(std::initializer_list<uint8_t> layers) {
    TTable table;
    // Filling the table with the end mark first means that the entries listed below are followed
    // by an end. Their order is the order in which the layers go out.
    std::memset(table.layers, kLayerTableEnd, sizeof table.layers);
    size_t i = 0;
    for (uint8_t n : layers) table.layers[i++] = n;
    return table;
  }
  // Indices of the records of the given type.
  static std::vector<size_t> Find(const std::vector<TVectorRecord>& records, uint8_t type) {
    std::vector<size_t> at;
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].type == type) at.push_back(i);
    return at;
  }

};

// The x of a square is 20 times its layer number, so a start point tells which layer it came from,
// whatever the order of writing.
TEST_F(LayerOutputTest, AllLayersGoOutInLayerOrderWithTheirMarks) {
  // Written out of order, and a layer above the highest that must stay out.
  for (int n : {3, 1, 0, 2, 4}) Write(Layer(n), Square(float(n * 20), 10));
  AssembleLayerOutputFile("OUT.TMP", -1, true);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  const auto marks = Find(out, kRecLayer);
  const auto starts = Find(out, kRecContourStart);
  ASSERT_EQ(marks.size(), 4u);
  ASSERT_EQ(starts.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(float(out[marks[i]].x), float(i)) << "table position";
    EXPECT_EQ(marks[i] + 1, starts[i]) << "the mark stands before its layer";
    EXPECT_EQ(float(out[starts[i]].x), float(i * 20)) << "layer " << i;
  }
  // Four layers with one mark and five square records each make 24 records. Had layer 4 gone out
  // as well, there would be 30.
  EXPECT_EQ(out.size(), 4u * 6u);
}

TEST_F(LayerOutputTest, OneLayerWithoutMarksIsItsFileAlone) {
  Write(Layer(0), Square(0, 0));
  Write(Layer(2), Square(40, 0));
  AssembleLayerOutputFile("OUT.TMP", 2, false);
  EXPECT_EQ(ErrorCode, 0);
  // Without marks nothing is added or changed, so the comparison is of whole files, byte for byte.
  EXPECT_EQ(screen_->ReadFile("OUT.TMP"), screen_->ReadFile(Layer(2)));
}

// No layer file has been written here. The output file is left empty, and the error code tells the
// caller so.
TEST_F(LayerOutputTest, EmptyOutputIsError100) {
  AssembleLayerOutputFile("OUT.TMP", -1, true);
  EXPECT_EQ(ErrorCode, 100);
  EXPECT_TRUE(Read("OUT.TMP").empty());
}

TEST_F(LayerOutputTest, TextOnlyLayerGetsAMarkOrAHeaderBeforeItsGlyphs) {
  // The line for layer 2 stands first in the job, so a run that took lines by position instead of
  // by layer would put out the wrong text.
  WriteTextJob({TextLine("AB", 2), TextLine("CD", 1)});
  // Without tools, with marks: one type-128 record, then glyph contours of layer 1 only.
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({1}), true, false);
  EXPECT_EQ(ErrorCode, 0);
  auto out = Read("OUT.TMP");
  ASSERT_GT(out.size(), 3u);
  EXPECT_EQ(out[0].type, kRecLayer);
  // The mark's x is the position in the table and not the layer number: layer 1 is the only entry
  // and gets 0.
  EXPECT_EQ(float(out[0].x), 0.0f);
  EXPECT_EQ(Find(out, kRecLayer).size(), 1u);
  EXPECT_EQ(out[1].type, kRecContourStart);

  // With tools: the header of tool 1 opens before the glyphs and the block is closed.
  AssembleLayersWithTexts("HS01.TMP", "OUT2.TMP", Table({1}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  out = Read("OUT2.TMP");
  ASSERT_GT(out.size(), 14u);
  const auto types = Types(out);
  EXPECT_EQ(std::vector<uint8_t>(types.begin(), types.begin() + 12), kHeaderTypes);
  EXPECT_EQ(GetRecordZInt(out[3]), 1) << "layer of the header";
  EXPECT_EQ(out[12].type, kRecContourStart);
  EXPECT_EQ(out.back().type, kRecPathEnd);
  // The count takes in the twelve header records and the end record, so it equals the file's size
  // when there is one block.
  EXPECT_EQ(GetRecordZInt(out[0]), int32_t(out.size())) << "the block counts its records";
  // Marks were asked for, but with tools the header takes their place and already names the layer.
  EXPECT_EQ(Find(out, kRecLayer).size(), 0u);
  EXPECT_GT(float(out[1].x), 50.0f) << "the header's extents cover the glyphs";
}

// A layer file that brings its own headers is copied as it is. Its block came from station 7, not
// from the tool table, so equal bytes also show that no new header was put in.
TEST_F(LayerOutputTest, PathLayerKeepsItsHeadersAndLeavesItsTextsOut) {
  WritePathBlock(1, 30, true);
  WriteTextJob({TextLine("XY", 1)});
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({1}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(screen_->ReadFile("OUT.TMP"), screen_->ReadFile(Layer(1)));
  EXPECT_EQ(TextOfLine(1), "XY");
}

TEST_F(LayerOutputTest, OpenLastBlockIsClosedAndTheClosedOneBeforeItKept) {
  WritePathBlock(1, 30, true);
  WritePathBlock(1, 60, false);
  const auto layer = Read(Layer(1));
  // The count in the first header also tells where the second block begins, because the blocks lie
  // end to end.
  const size_t firstBlock = size_t(GetRecordZInt(layer[0]));
  ASSERT_EQ(layer[firstBlock - 1].type, kRecPathEnd);
  ASSERT_NE(layer.back().type, kRecPathEnd);

  Write(Layer(0), Square(0, 0));  // a plain layer before it shifts the output positions
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 1}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  // The one record taken off is the end record that the run adds to the open block. Layer 0
  // becomes a block of 12 + 5 + 1 records, so layer 1's copy begins at 18.
  const size_t copy = out.size() - layer.size() - 1;  // where layer 1's copy begins
  ASSERT_EQ(out[copy].type, kRecMinCorner);
  for (size_t i = 0; i < firstBlock; ++i)
    EXPECT_EQ(std::memcmp(&out[copy + i], &layer[i], sizeof(TVectorRecord)), 0) << "closed block record " << i;
  const size_t second = copy + firstBlock;
  ASSERT_EQ(out[second].type, kRecMinCorner);
  // The count runs from the block's own header to the end of the output, not from the start of the
  // file. That is why the plain layer in front matters: it makes positions in the output differ
  // from those in the layer file.
  EXPECT_EQ(GetRecordZInt(out[second]), int32_t(out.size() - second)) << "the open block now counts its records";
  EXPECT_EQ(out.back().type, kRecPathEnd);
  EXPECT_EQ(Find(out, kRecPathEnd).size(), 3u) << "layer 0's block, and both of layer 1";
}

TEST(SerialNumber, AdvancesTheFieldAfterTheMark) {
  // The mark is kept apart from the digits because a hex escape takes in the hex digits that
  // follow it: written in one literal with 007 it would become another character.
  const std::string m(1, '\x08');
  // The number keeps its width through leading zeros, as 007 turns into 008, and keeps its sign
  // while it stays negative, so -5 goes to -4. A plus sign is dropped, and +9 becomes 10. Without
  // digits the step itself is put in, and a second mark is left alone. The last row is full at 97
  // + 1 + 2 = 100 characters: 99 becomes 100, and the cut back to 100 characters leaves 10.
  struct TCase {
    std::string text;
    int32_t step;
    std::string expected;
  } cases[] = {
      {"Nr. " + m + "007 Stk", 1, "Nr. " + m + "008 Stk"},
      {m + "099", 1, m + "100"},
      {"A" + m + "-5b", 1, "A" + m + "-4b"},
      {m + "-005", 1, m + "-004"},
      {m + "+9", 1, m + "10"},
      {m + "12", 5, m + "17"},
      {m + "x", 1, m + "1x"},
      {m + "5-3", 2, m + "02"},  // no number: the step alone, in the field's width of two digits
      {"ohne Feld 12", 1, "ohne Feld 12"},
      {m + "1" + m + "9", 1, m + "2" + m + "9"},
      {std::string(97, 'a') + m + "99", 1, std::string(97, 'a') + m + "10"},
  };
  for (const auto& c : cases) EXPECT_EQ(AdvanceSerialNumber(c.text, c.step), c.expected) << c.text;
}

TEST_F(LayerOutputTest, SerialNumbersAdvanceInTheTextJob) {
  const std::string m(1, '\x08');
  WriteTextJob({TextLine("S" + m + "007", 0), TextLine(m + "099", 1), TextLine(m + "-5", 3), TextLine(m + "1", 2)},
               0);  // step 0 counts as 1
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 1, 3}), false, false);
  EXPECT_EQ(ErrorCode, 0);
  // The new numbers are read from the job file and not from the output, so the next run would go
  // on from them. Only lines whose layer was in the table move on.
  EXPECT_EQ(TextOfLine(1), "S" + m + "008");
  EXPECT_EQ(TextOfLine(2), m + "100");
  EXPECT_EQ(TextOfLine(3), m + "-4");
  EXPECT_EQ(TextOfLine(4), m + "1") << "layer 2 was not put out";
}

TEST_F(LayerOutputTest, LyingLineCountAndShortJobDoNotBreakTheRun) {
  WriteTextJob({TextLine("AB", 0)}, 1, 3000);
  Write(Layer(0), Square(0, 0));
  // Layer 0 is listed twice and goes out twice, with a mark each time, while entry 200 adds
  // nothing. Two marks and two squares are 12 records, so more than 14 can only come from glyphs.
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 0, 200}), true, false);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  EXPECT_EQ(Find(out, kRecLayer).size(), 2u) << "layer 200 is no layer";
  EXPECT_GT(out.size(), 14u) << "the glyphs of the one line";
}

// Two layers whose tools share change station 3.
class ToolConflictTest : public LayerOutputTest {
 protected:
  // Both tools share station 3 and the first has tip radius 0.5, so secondTip alone decides: 0.5
  // is the same tool, another value is a conflict. The squares lie at x 0 to 10 and 40 to 50,
  // which keeps their points apart.
  void Prepare(float secondTip) {
    WriteToolRecord(Tool(3, 0.5f), 0);
    WriteToolRecord(Tool(3, secondTip), 1);
    Write(Layer(0), Square(0, 0));
    Write(Layer(1), Square(40, 0));
  }
};

TEST_F(ToolConflictTest, SameToolValuesGoOnWithoutAQuestion) {
  Prepare(0.5f);
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 1}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  // Even with one and the same tool, each of the two layers opens a block with its own header.
  EXPECT_EQ(Find(Read("OUT.TMP"), kRecMinCorner).size(), 2u);
}

TEST_F(ToolConflictTest, OtherTipRadiusAsksAndEscStopsBeforeTheSecondLayer) {
  Prepare(1.0f);
  screen_->UseScript("key Esc\n");
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 1}), true, true);
  EXPECT_EQ(ErrorCode, 1);
  const auto out = Read("OUT.TMP");
  // The second header was written when the question came; nothing of layer 1's contour follows.
  for (const auto& r : out) EXPECT_NE(float(r.x), 40.0f);
}

TEST_F(ToolConflictTest, OtherTipRadiusAnsweredOkGoesOn) {
  Prepare(1.0f);
  screen_->UseScript(
      GoOnClick("Layer: 0 + 1\r\n" + GetMessageText(1496, -39) + " " + GetMessageText(1497, -39)));
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0, 1}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  // The answer lets the second layer go out as well, so both blocks are there and both are closed.
  EXPECT_EQ(Find(Read("OUT.TMP"), kRecPathEnd).size(), 2u);
}

TEST_F(LayerOutputTest, UnmarkedContoursGoOutUnderTheLayersTool) {
  Write(Layer(0), Square(5, 5));
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  ASSERT_EQ(out.size(), 12u + 5u + 1u);
  const auto square = Square(5, 5);
  for (size_t i = 0; i < square.size(); ++i)
    EXPECT_EQ(std::memcmp(&out[12 + i], &square[i], sizeof(TVectorRecord)), 0) << i;
  // The last header record carries the change station in z. The fixture gave tool 0 station 1.
  EXPECT_EQ(float(out[11].z), 1.0f) << "tool 0's change station";
}

TEST_F(LayerOutputTest, ToolWithoutChangeStationAsksAndEscWritesNothing) {
  WriteToolRecord(Tool(0, 0.5f), 2);
  Write(Layer(2), Square(5, 5));
  screen_->UseScript("key Esc\n");
  // Layer 2 stands first in the table, so the question comes before a record is written. Stopping
  // there gives error 1, although the output is empty as it is with error 100.
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({2, 0}), true, true);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Read("OUT.TMP").empty()) << "no header and no path of layer 2, and layer 0 not reached";
}

// "Weiter" for a layer whose tool has no change station is the answer for
// the whole layer: its contour and all its text lines go out without a
// header after one question, not one question per text line.
TEST_F(LayerOutputTest, WeiterAnswersOnceForTheWholeLayer) {
  WriteToolRecord(Tool(0, 0.5f), 2);
  Write(Layer(2), Square(5, 5));
  WriteTextJob({TextLine("AB", 2), TextLine("CD", 2), TextLine("EF", 2)});
  // One answer only: a second question would find the script used up and stop the run.
  screen_->UseScript(GoOnClick("Layer: 2  " + GetMessageText(508, -39)));
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({2}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  EXPECT_TRUE(Find(out, kRecMinCorner).empty()) << "no header for layer 2";
  // The square's start and at least one contour per glyph of the six letters.
  EXPECT_GE(Find(out, kRecContourStart).size(), 7u);
}

TEST_F(LayerOutputTest, PathsBeyondTheLayoutAreaWarnButGoOut) {
  Write(Layer(0), Square(495, 5));  // reaches x 505, the layout ends at 500
  screen_->UseScript("key Enter\n");
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  const auto out = Read("OUT.TMP");
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(float(out[1].x), 505.0f) << "the header's extents hold the path";
  // Searching for just the first nine characters keeps the check independent of how the transcript
  // carries the rest of the message.
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(GetMessageText(4512, -39).substr(0, 9)), std::string::npos);

  Write(Layer(0), Square(490, 5));  // touching the edge is inside
  screen_->UseScript("");
  AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({0}), true, true);
  EXPECT_EQ(ErrorCode, 0);
  // The transcript still holds the box of the first run, so a count of 1 means the second run
  // added none. Its square reaches x 490 + 10 = 500, exactly the edge.
  EXPECT_EQ(torvtest::MessageBoxCount(screen_->ReadFile("transcript.txt")), 1);
}

// A path layer's open block is closed with extents that reach as far as
// its arcs bulge, and an arc beyond the layout area warns like a point
// there: an arc from the current point and an arc about its centre, both
// bulging to x 502 (the layout ends at 500) between points at x 490.
TEST_F(LayerOutputTest, ArcsOfAPathLayerCountInItsExtentsAndTheWarning) {
  // The object has a name so that it lives, with its sampling settings, until the end of the test.
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  // Both arcs are the same half circle from (490, 10) to (490, 34) about (490, 22). The first
  // record gives radius 12, start angle -pi/2 and a sweep of pi; the second gives the centre, and
  // the point after it is the arc's end. With radius 12 the bulge reaches 490 + 12 = 502.
  const struct {
    const char* what;
    std::vector<TVectorRecord> path;
  } cases[] = {
      {"arc from the current point",
       {Rec(kRecContourStart, 480, 10), Rec(kRecLinePoint, 490, 10), Rec(kRecArc, 12, -1.5707964f, 3.1415927f),
        Rec(kRecLinePoint, 480, 34), Rec(kRecLinePoint, 480, 10)}},
      {"arc about its centre",
       {Rec(kRecContourStart, 480, 10), Rec(kRecLinePoint, 490, 10), Rec(kRecArcCentre, 490, 22, 1),
        Rec(kRecLinePoint, 490, 34), Rec(kRecLinePoint, 480, 34), Rec(kRecLinePoint, 480, 10)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The helper adds to an existing file, so without this the second case would be written behind
    // the block of the first.
    fs::remove(Host(Layer(1)));
    WritePathBlockOf(1, c.path, false);
    screen_->UseScript("key Enter\n");
    AssembleLayersWithTexts("HS01.TMP", "OUT.TMP", Table({1}), true, true);
    EXPECT_EQ(ErrorCode, 0);
    const auto out = Read("OUT.TMP");
    ASSERT_GE(out.size(), 2u);
    ASSERT_EQ(out[1].type, kRecMaxCorner);
    // The tolerance leaves room for an arc measured through sampled points, which can fall just
    // short of its outermost point.
    EXPECT_NEAR(float(out[1].x), 502.0f, 0.05f) << "the header's extents hold the arc";
    EXPECT_NE(screen_->ReadFile("transcript.txt").find(GetMessageText(4512, -39).substr(0, 9)), std::string::npos);
  }
}

TEST_F(LayerOutputTest, SelectionIsFilledFromTheCurrentLayerOrRefused) {
  CurrentLayer = 1;
  Write(Layer(1), Square(0, 0));
  StoreHoldsData = 0;
  FillSelectionFromCurrentLayer();
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(screen_->ReadFile("VekAR1.TMP"), screen_->ReadFile(Layer(1)));

  Write(Layer(1), {});
  screen_->UseScript("key Enter\n");
  FillSelectionFromCurrentLayer();
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(GetMessageText(42, -39)), std::string::npos);

  // The flag alone is not believed: the selection file is looked at too. A closed square counts as
  // a selection, a lone start point does not, and in that case the call also clears the flag, so
  // it is more than a query.
  StoreHoldsData = 1;
  Write("VekAR1.TMP", Square(1, 1));
  EXPECT_TRUE(StoreHoldsSelection());
  Write("VekAR1.TMP", {Rec(kRecContourStart, 1, 1)});
  EXPECT_FALSE(StoreHoldsSelection());
  EXPECT_EQ(StoreHoldsData, 0);
}

}  // namespace

}  // namespace layer_output_test

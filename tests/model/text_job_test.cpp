// The text job file: offsets, reading with repair, counts, the passes over
// the whole job and the per-layer statistics.
#include "model/text_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "platform/files.h"
#include "support/data_file_folder.h"
#include "support/host_files.h"
#include "support/text_lines.h"

namespace text_job_test {

namespace {

// Builds one raw record from byte offsets instead of the program's struct, so a shifted field
// would be noticed. The text length is at 57, up to 100 characters follow from 58, and the layer
// is at 158. A longer text would run into the layer, so callers keep it short.
std::string Line(const std::string& text, uint16_t layer) {
  std::string line(kTextLineBytes, '\0');
  line[57] = char(text.size());
  std::memcpy(line.data() + 58, text.data(), text.size());
  std::memcpy(line.data() + 158, &layer, 2);
  return line;
}

// Runs each test in its own data folder and writes jobs with a zeroed head, for the per-layer
// statistics alone.
class TextStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TDataFileFolder>();
    ASSERT_TRUE(work_->Entered());
  }
  void TearDown() override {
    // ErrorCode is global; a failure left in it would reach the next test.
    ErrorCode = 0;
    work_.reset();
  }
  // Only the line count, at byte 35 of the head, is set. It need not match the lines given, which
  // is how the tests make a job lie about its length.
  void WriteJob(int16_t count, const std::string& lines) const {
    std::string head(kTextJobHeadBytes, '\0');
    std::memcpy(head.data() + 35, &count, 2);
    std::ofstream(work_->Path() + "/HS01.TMP", std::ios::binary) << head << lines;
  }
  std::unique_ptr<torvtest::TDataFileFolder> work_;
};

TEST_F(TextStatsTest, CountsVisibleCharactersAndNonEmptyLinesByLayer) {
  // Layer 2 gets "Ab c", three visible characters, and an empty line. Layer 50 is expected to
  // count although a line naming layer 51 stands just before it.
  WriteJob(6, Line("Ab c", 2) + Line("", 2) + Line("xyz", 0) + Line("  ", 3) + Line("far", 51) + Line("q", 50));
  TTextLayerStats stats;
  // Filled with a pattern so that an entry the count fails to clear cannot pass for zero; layer 1,
  // which has no line, shows it.
  std::memset(&stats, 0x55, sizeof stats);
  CountTextPerLayer(stats);
  EXPECT_EQ(int(stats.layers[2].characters), 3);
  EXPECT_EQ(int(stats.layers[2].lines), 1) << "the empty line is not counted";
  EXPECT_EQ(int(stats.layers[0].characters), 3);
  EXPECT_EQ(int(stats.layers[0].lines), 1);
  EXPECT_EQ(int(stats.layers[3].characters), 0);
  EXPECT_EQ(int(stats.layers[3].lines), 1) << "a line of blanks is a line without characters";
  EXPECT_EQ(int(stats.layers[50].lines), 1);
  EXPECT_EQ(int(stats.layers[1].lines), 0) << "entries are cleared first";
  EXPECT_EQ(int(stats.layers[1].characters), 0);
  EXPECT_EQ(int(TextJobHead.lineCount), 6) << "the head is read into the current job head";
}

// The count in the head is only an upper bound: reading also ends where the file holds no further
// whole record of 219 bytes. A second record of 160 bytes is therefore left out, and a negative
// count reads nothing.
TEST_F(TextStatsTest, LyingCountsAndCutRecordsCountOnlyWholeLines) {
  const struct {
    const char* what;
    int16_t count;
    std::string lines;
    int16_t linesOnLayer1;
  } cases[] = {
      {"count above the lines held", 40, Line("a", 1) + Line("b", 1), 2},
      {"last record cut short", 2, Line("a", 1) + Line("b", 1).substr(0, 160), 1},
      {"negative count", -3, Line("a", 1), 0},
      {"no lines", 0, "", 0},
  };
  for (const auto& c : cases) {
    WriteJob(c.count, c.lines);
    TTextLayerStats stats;
    CountTextPerLayer(stats);
    EXPECT_EQ(int(stats.layers[1].lines), c.linesOnLayer1) << c.what;
  }
  // Without a job file the statistics must come out empty and ErrorCode must stay 0, so a missing
  // job is no failure here.
  std::remove((work_->Path() + "/HS01.TMP").c_str());
  TTextLayerStats stats;
  CountTextPerLayer(stats);
  EXPECT_EQ(int(stats.layers[1].lines), 0) << "no job file";
  EXPECT_EQ(ErrorCode, 0);
}

}  // namespace

// --- the job file: offsets, reading with repair, counts, reset --------------------------------


namespace {

// A line the check accepts without a repair. Tests spoil single fields of it, so a repair they see
// belongs to the spoiled field.
TTextParams ValidLine(const char* text = "Hallo", uint16_t layer = 0) {
  TTextParams p = torvtest::DefaultTextLine(text);
  p.height = 5;
  p.textWidth = 30;
  p.layer = layer;
  return p;
}

// Gives the raw bytes of a value, so that whole structs and length-prefixed texts can be compared
// at once.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Fixture for the job file itself: it writes jobs from the program's own structs, reads them back
// as bytes and picks out single lines.
class TextJobFile : public torvtest::DataFileFolderTest {
 protected:
  void SetUp() override {
    DataFileFolderTest::SetUp();
    FillParamDefaults();
    // The head and the current line number are globals, so each test starts them afresh instead of
    // inheriting the job of the test before.
    TextJobHead = TTextJobHead{};
    CurrentTextLineNumber = 1;
  }
  // A job of the given lines (each 219 bytes, the last cut to `lastBytes`).
  void WriteJob(int16_t count, const std::vector<TTextParams>& lines, size_t lastBytes = kTextLineBytes) {
    TTextJobHead head{};
    SetTextJobFormattingDefaults(head);
    head.lineCount = count;
    std::string job = Bytes(&head, sizeof head);
    for (size_t i = 0; i < lines.size(); ++i) {
      TTextLine line{};
      line.params = lines[i];
      // A non-zero pattern lets a test tell a placement that was kept from one that was filled
      // with zeros.
      memset(&line.placement, 0x11, sizeof line.placement);
      std::string bytes = Bytes(&line, sizeof line);
      // Only the last line can be cut. One line cut to 160 bytes gives a file of 379 + 160 = 539
      // bytes that still holds the parameters, but not the placement.
      if (i + 1 == lines.size()) bytes.resize(lastBytes);
      job += bytes;
    }
    std::ofstream(Host("HS01.TMP"), std::ios::binary) << job;
  }
  std::string Job() const { return torvtest::ReadHostFile(Host("HS01.TMP")); }
  // Line n counts from 0 here, while the program counts its lines from 1; n = 1 starts at byte 379
  // + 219 = 598. The job must hold that record whole, as nothing here checks the length.
  TTextLine LineOf(const std::string& job, int n) const {
    TTextLine line{};
    memcpy(&line, job.data() + kTextJobHeadBytes + size_t(n) * kTextLineBytes, sizeof line);
    return line;
  }
};

// An index is limited to 0 at the bottom and to one past the count at the top, but never above
// 4000. With 3 lines, index 4 is the place for a new line and gives 876 without a report, while
// index 5 gives the same 876 and is reported. With 4000 lines, index 4001 gives the offset of 4000
// and is not reported.
TEST_F(TextJobFile, LineOffsetsAndTheReportOfAnIndexBeyondTheJob) {
  const struct {
    int16_t count, index;
    int32_t offset;
    bool reported;
  } cases[] = {
      {3, 0, 0, false},          {3, -7, 0, false},   {3, 1, 219, false},
      {3, 4, 4 * 219, false},    {3, 5, 4 * 219, true}, {3, 4000, 4 * 219, true},
      {3999, 4000, 4000 * 219, false}, {4000, 4001, 4000 * 219, false},
  };
  for (const auto& c : cases) {
    TextJobHead.lineCount = c.count;
    // The journal is removed before each call, so a report found in it belongs to this case.
    std::remove(Host("MENUREC.TXT").c_str());
    EXPECT_EQ(TextLineFileOffset(c.index), c.offset) << c.count << " " << c.index;
    const std::string expected = "Fehler: TextZeile #" + std::to_string(c.index) + "!";
    EXPECT_EQ(Journal().find(expected) != std::string::npos, c.reported) << c.index << ": " << Journal();
  }
}

// Spoils one field at a time, sends the line through the file and checks what loading makes of it.
// Some values are replaced and others are left alone, such as radius 1 or a negative line spacing.
TEST_F(TextJobFile, ReadingRepairsTheValuesNoLayoutCanUse) {
  const struct {
    const char* what;
    void (*spoil)(TTextParams&);
    bool (*check)(const TTextParams&);
    // Loading and validity have different limits: a height of 0.004 is replaced by 10 and is then
    // valid, while 0.007 is loaded unchanged and refused by IsTextLineInvalid.
    bool invalidAfter;
  } cases[] = {
      {"height 0.004", [](TTextParams& p) { p.height = 0.004f; }, [](const TTextParams& p) { return p.height == 10; }, false},
      {"height 0.007 kept but invalid", [](TTextParams& p) { p.height = 0.007f; },
       [](const TTextParams& p) { return p.height == 0.007f; }, true},
      {"radius 0.5", [](TTextParams& p) { p.radius = 0.5f; }, [](const TTextParams& p) { return p.radius == 0; }, false},
      {"radius -0.5", [](TTextParams& p) { p.radius = -0.5f; }, [](const TTextParams& p) { return p.radius == 0; }, false},
      {"radius 1 stays", [](TTextParams& p) { p.radius = 1; }, [](const TTextParams& p) { return p.radius == 1; }, false},
      {"alignment 77", [](TTextParams& p) { p.alignment = 77; }, [](const TTextParams& p) { return p.alignment == 90; }, false},
      {"NaN x", [](TTextParams& p) { p.x = std::numeric_limits<float>::quiet_NaN(); },
       [](const TTextParams& p) { return p.x == 0; }, false},
      {"text length 120", [](TTextParams& p) { p.text[0] = 120; }, [](const TTextParams& p) { return p.text[0] == 0; }, false},
      {"layer 51", [](TTextParams& p) { p.layer = 51; }, [](const TTextParams& p) { return p.layer == 0; }, false},
      {"a gap in mm stays", [](TTextParams& p) { p.lineSpacing = -5; },
       [](const TTextParams& p) { return p.lineSpacing == -5; }, false},
  };
  for (const auto& c : cases) {
    TTextParams p = ValidLine();
    c.spoil(p);
    WriteJob(1, {p});
    // Brings the current head in line with the file just written, so that its count of 1 covers
    // the line loaded next.
    ReloadTextJobHead();
    TTextParams read{};
    LoadTextLineParams(1, read);
    EXPECT_TRUE(c.check(read)) << c.what;
    EXPECT_EQ(IsTextLineInvalid(read), c.invalidAfter) << c.what;
  }
}

// Every ordered comparison with NaN is false, so a plain test for a height below the limit would
// let NaN through. The end of the test separates the two checks: an empty text is not invalid, but
// it does count for IsTextLineEmptyOrInvalid.
TEST_F(TextJobFile, ValidityRulesRefuseNaN) {
  TTextParams p = ValidLine();
  EXPECT_FALSE(IsTextLineEmptyOrInvalid(p));
  p.height = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(IsTextLineInvalid(p)) << "a NaN height is no height";
  p = ValidLine();
  p.widthFactor = 0.005f;
  EXPECT_TRUE(IsTextLineInvalid(p));
  p = ValidLine();
  p.text[0] = 0;
  EXPECT_FALSE(IsTextLineInvalid(p));
  EXPECT_TRUE(IsTextLineEmptyOrInvalid(p));
}

TEST_F(TextJobFile, MissingAndShortRecordsGiveTheDefaults) {
  // An area from 0 to 200 puts the expected default x of 100 in its middle; the current layer 4 is
  // likewise expected in the default line.
  LayoutArea.minCorner.x = 0;
  LayoutArea.minCorner.y = 0;
  LayoutArea.maxCorner.x = 200;
  LayoutArea.maxCorner.y = 100;
  CurrentLayer = 4;
  WriteJob(2, {});  // 379 bytes that claim two lines
  ReloadTextJobHead();
  for (int16_t n : {1, 2, 3}) {
    TTextParams read{};
    // The pattern shows any checked field that the defaults leave unset.
    memset(&read, 0x55, sizeof read);
    LoadTextLineParams(n, read);
    EXPECT_EQ(int(read.text[0]), 0) << n;
    EXPECT_EQ(int(read.layer), 4) << n;
    EXPECT_FLOAT_EQ(read.x, 100) << n;
    EXPECT_FALSE(IsTextLineInvalid(read)) << n;
  }
  // CurrentLayer is global, and later tests load default lines as well.
  CurrentLayer = 0;
}

TEST_F(TextJobFile, NonEmptyTextCutsItsLength) {
  // One length byte and room for 100 characters. A length of 120 would reach past the array, so
  // the function is expected to correct it in place to 100, changing its argument.
  uint8_t text[101] = {120};
  EXPECT_TRUE(IsTextLineNonEmpty(text));
  EXPECT_EQ(int(text[0]), 100);
  text[0] = 0;
  EXPECT_FALSE(IsTextLineNonEmpty(text));
}

TEST_F(TextJobFile, CountTextLinesSkipsEmptyTextsAndCountsACutLastRecord) {
  // Byte 160 is the first behind the layer field, so the cut last record still has its text and
  // layer. Of the four lines the empty one drops out: 3 in all, 2 on layer 1 and 1 on layer 2.
  WriteJob(4, {ValidLine("a", 1), ValidLine("", 1), ValidLine("b", 2), ValidLine("c", 1)}, 160);
  // A layer of -1 counts the lines of all layers.
  EXPECT_EQ(CountTextLines(-1), 3);
  EXPECT_EQ(CountTextLines(1), 2) << "the cut last record counts";
  EXPECT_EQ(CountTextLines(2), 1);
  // One byte less cuts the layer field, and the record no longer counts, whatever the head claims.
  WriteJob(4, {ValidLine("a", 1), ValidLine("b", 1)}, 159);
  EXPECT_EQ(CountTextLines(-1), 1) << "159 bytes are no record";
  EXPECT_TRUE(HasTextLines());
  WriteJob(0, {});
  EXPECT_FALSE(HasTextLines());
}

TEST_F(TextJobFile, ResetKeepsTheFormattingAndTheNote) {
  WriteJob(2, {ValidLine("a"), ValidLine("b")});
  ReloadTextJobHead();
  TextJobHead.largerPercent = 180;
  // A note line starts with its length byte, followed by the characters.
  TextJobHead.note.lines[0][0] = 3;
  memcpy(TextJobHead.note.lines[0] + 1, "abc", 3);
  WriteTextJobHead(TextJobHead, 0);
  CurrentTextLineNumber = 7;
  ResetTextJobFile();
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes));
  TTextJobHead head;
  memcpy(&head, job.data(), sizeof head);
  EXPECT_EQ(int(head.lineCount), 0);
  EXPECT_FLOAT_EQ(head.largerPercent, 180);
  // The literal is split because a, b and c are hexadecimal digits and would otherwise be taken
  // into the \x escape.
  EXPECT_EQ(Bytes(head.note.lines[0], 4), std::string("\x03" "abc"));
  EXPECT_EQ(int(CurrentTextLineNumber), 1);
  EXPECT_EQ(int(CurrentTextParams.text[0]), 0);
}

TEST_F(TextJobFile, ReloadOnAMissingJobCreatesAFreshHead) {
  // Values left in memory from another job; none of them may survive into the head created for the
  // missing file.
  TextJobHead.largerPercent = 3;
  TextJobHead.note.lines[1][0] = 9;
  CurrentTextLineNumber = 5;
  ReloadTextJobHead();
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes));
  TTextJobHead head;
  memcpy(&head, job.data(), sizeof head);
  // The new head must be the same in the file and in memory, byte for byte.
  EXPECT_EQ(Bytes(&head, sizeof head), Bytes(&TextJobHead, sizeof head));
  EXPECT_EQ(int(head.lineCount), 0) << "a fresh job has no lines";
  EXPECT_FLOAT_EQ(head.largerPercent, 150);
  EXPECT_FLOAT_EQ(head.wordSpaceFactor, 1);
  EXPECT_FLOAT_EQ(head.objectDistance, 3);
  EXPECT_EQ(int(head.numberField), 1);
  EXPECT_EQ(int(head.layoutSwitches), 7);
  EXPECT_EQ(int(head.formatVersion), 8);
  EXPECT_EQ(int(head.note.lines[1][0]), 0);
  EXPECT_EQ(int(CurrentTextLineNumber), 1);
}

// The second argument is a lower bound for the stored count: 1 raised by 3 gives 3, and 3 with a
// bound of 2 stays 3. Only the head is rewritten, so the file keeps its size and its one line even
// though the count now says 3.
TEST_F(TextJobFile, WriteHeadRaisesTheCountAndKeepsTheLines) {
  WriteJob(1, {ValidLine("a")});
  ReloadTextJobHead();
  WriteTextJobHead(TextJobHead, 3);
  const std::string job = Job();
  EXPECT_EQ(job.size(), size_t(kTextJobHeadBytes + kTextLineBytes));
  EXPECT_EQ(int(LineOf(job, 0).params.text[0]), 1);
  TTextJobHead head;
  memcpy(&head, job.data(), sizeof head);
  EXPECT_EQ(int(head.lineCount), 3);
  WriteTextJobHead(head, 2);
  memcpy(&head, Job().data(), sizeof head);
  EXPECT_EQ(int(head.lineCount), 3) << "never lowered";
}

TEST_F(TextJobFile, NumberFieldIsKeptUsable) {
  // Allowed are -100000 to 100000 without 0; everything else becomes 1. The sign alone is no
  // reason for a repair, as -5 shows.
  const struct { int32_t in, out; } cases[] = {{0, 1}, {100000, 100000}, {100001, 1}, {-100001, 1}, {-5, -5}};
  for (const auto& c : cases) {
    TTextJobHead head{};
    head.numberField = c.in;
    ValidateTextNumberField(head);
    EXPECT_EQ(int(head.numberField), c.out) << c.in;
  }
}

// Loading a line that exists only reads it, with its placement. Loading one past the end appends a
// default line, so the calls build on each other: 1 reads, 2 makes the file 379 + 2 * 219 = 817
// bytes, and 9 makes it 1036.
TEST_F(TextJobFile, CurrentLineIsReadOrWrittenWithTheDefaults) {
  TTextParams p = ValidLine("eins");
  WriteJob(1, {p});
  LoadCurrentTextLine(1);
  EXPECT_EQ(Bytes(&CurrentTextParams, sizeof p), Bytes(&p, sizeof p));
  EXPECT_EQ(CurrentTextPlacement.onCircle, 0x11);
  LoadCurrentTextLine(2);
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes));
  EXPECT_EQ(int(LineOf(job, 1).params.text[0]), 0);
  EXPECT_EQ(LineOf(job, 1).placement.onCircle, 0);
  EXPECT_EQ(int(CurrentTextLineNumber), 2);
  LoadCurrentTextLine(9);  // far beyond: written at the next free place, no gap
  EXPECT_EQ(Job().size(), size_t(kTextJobHeadBytes + 3 * kTextLineBytes));
}

}  // namespace

// --- passes over the whole job -------------------------------------------------------------------

namespace {

// Adds nothing to the fixture; it gives the tests of the whole-job passes a suite name of their
// own.
class TextJobPasses : public TextJobFile {};

// A negative count keeps no line; a count above the job's limit keeps the
// lines that fit, as far as the file holds them (a cut last line counts),
// and is kept for the start to tell.
TEST_F(TextJobPasses, CheckKeepsTheLinesThatFitWhenTheCountIsImpossible) {
  // The limit is 4000 lines. A last line counts as held when its parameters are complete: cut one
  // byte earlier, three lines become two. The last case holds 4002 whole lines, of which 4000 are
  // kept.
  const struct {
    const char* what;
    int16_t count;
    size_t lines;
    size_t lastBytes;
    int16_t kept;
    int32_t aboveLimit;
  } cases[] = {
      {"negative", -5, 3, kTextLineBytes, 0, 0},
      {"above the limit, 3 lines held", 5000, 3, kTextLineBytes, 3, 5000},
      {"above the limit, the last cut behind its parameters", 4001, 3, kTextParamsBytes, 3, 4001},
      {"above the limit, the last cut inside its parameters", 4001, 3, kTextParamsBytes - 1, 2, 4001},
      {"above the limit, more held than fit", 4002, 4002, kTextLineBytes, 4000, 4002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteJob(c.count, std::vector<TTextParams>(c.lines, ValidLine()), c.lastBytes);
    // However far the count is off, correcting it is one repair, and the sound lines behind it add
    // none.
    EXPECT_EQ(CheckTextJobFile(), 1) << "the count";
    TTextJobHead head;
    memcpy(&head, Job().data(), sizeof head);
    EXPECT_EQ(int(head.lineCount), c.kept);
    EXPECT_EQ(int(TextJobHead.lineCount), c.kept) << "the current head is the repaired one";
    EXPECT_EQ(TextJobCountAboveLimit, c.aboveLimit);
  }
}

// The second of two lines is spoiled and the repairs are counted. A value set to zero first can
// need a second repair where zero is not allowed: a NaN height counts twice, while an infinite x
// counts once because 0 is a valid position.
TEST_F(TextJobPasses, CheckCountsEachRepairOfTheLines) {
  const struct {
    const char* what;
    void (*spoil)(TTextParams&);
    int32_t repairs;
  } cases[] = {
      {"sound", [](TTextParams&) {}, 0},
      {"NaN height: zeroed, then the default", [](TTextParams& p) { p.height = std::numeric_limits<float>::quiet_NaN(); }, 2},
      {"alignment 0 and direction X", [](TTextParams& p) { p.alignment = 0; p.direction = 'X'; }, 2},
      {"infinite x", [](TTextParams& p) { p.x = std::numeric_limits<float>::infinity(); }, 1},
      {"angle 400", [](TTextParams& p) { p.angle = 400; }, 1},
      {"width factor 0", [](TTextParams& p) { p.widthFactor = 0; }, 1},
      {"font name 13 long, capitals Q", [](TTextParams& p) { p.fontName[0] = 13; p.capitals = 'Q'; }, 2},
      {"NaN line spacing", [](TTextParams& p) { p.lineSpacing = std::numeric_limits<float>::quiet_NaN(); }, 2},
      {"layer 60", [](TTextParams& p) { p.layer = 60; }, 1},
  };
  for (const auto& c : cases) {
    TTextParams p = ValidLine("ab", 3);
    c.spoil(p);
    WriteJob(2, {ValidLine("x", 3), p});
    const std::string before = Job();
    EXPECT_EQ(CheckTextJobFile(), c.repairs) << c.what;
    const std::string after = Job();
    ASSERT_EQ(after.size(), before.size()) << c.what;
    // The head and the first line, 598 bytes together, must come out untouched when only the
    // second line is damaged.
    EXPECT_EQ(after.substr(0, kTextJobHeadBytes + kTextLineBytes), before.substr(0, kTextJobHeadBytes + kTextLineBytes))
        << c.what;
    // The repaired values have to pass the check's own rules, or each later check would report the
    // same job again.
    EXPECT_EQ(CheckTextJobFile(), 0) << c.what << ": a second check finds nothing";
  }
}

TEST_F(TextJobPasses, CheckRepairsTheHeadValues) {
  WriteJob(0, {});
  std::string job = Job();
  TTextJobHead head;
  memcpy(&head, job.data(), sizeof head);
  head.largerPercent = 0.5f;                                     // below 1
  head.wordSpaceFactor = std::numeric_limits<float>::infinity();  // not finite
  head.verticalSlant = 50;                                       // above 45
  head.sectionPos[2] = -1;
  head.numberField = 0;
  head.marginTop = 20000;
  std::ofstream(Host("HS01.TMP"), std::ios::binary) << Bytes(&head, sizeof head);
  // Six values were spoiled above, and each counts once.
  EXPECT_EQ(CheckTextJobFile(), 6);
  memcpy(&head, Job().data(), sizeof head);
  EXPECT_FLOAT_EQ(head.largerPercent, 100);
  EXPECT_FLOAT_EQ(head.wordSpaceFactor, 1);
  EXPECT_FLOAT_EQ(head.verticalSlant, 0);
  EXPECT_EQ(int(head.sectionPos[2]), 9999999);
  EXPECT_EQ(int(head.numberField), 1);
  EXPECT_FLOAT_EQ(head.marginTop, 0);
  EXPECT_EQ(CheckTextJobFile(), 0);
}

// Formatting left at 0 (a drawing of another writer, a head without texts)
// is unset, not damaged: the check fills in the defaults without counting
// them, beside a value it does count.
TEST_F(TextJobPasses, CheckFillsUnsetFormattingWithoutCountingIt) {
  WriteJob(0, {});
  TTextJobHead head;
  memcpy(&head, Job().data(), sizeof head);
  TTextJobHead defaults = head;
  // The expected values come from the same function that supplies the creation defaults, so the
  // test follows when a default changes.
  SetTextJobFormattingDefaults(defaults);
  head.largerPercent = head.smallerPercent = head.raisePercent = head.lowerPercent = 0;
  head.widenPercent = head.italicSlant = head.unusedPercent = 0;
  head.spacingPercent = 2000;  // above 1000: damaged
  std::ofstream(Host("HS01.TMP"), std::ios::binary) << Bytes(&head, sizeof head);
  // Seven fields are zero and filled in silently; only the spacing of 2000 is counted.
  EXPECT_EQ(CheckTextJobFile(), 1);
  memcpy(&head, Job().data(), sizeof head);
  EXPECT_FLOAT_EQ(head.largerPercent, defaults.largerPercent);
  EXPECT_FLOAT_EQ(head.smallerPercent, defaults.smallerPercent);
  EXPECT_FLOAT_EQ(head.raisePercent, defaults.raisePercent);
  EXPECT_FLOAT_EQ(head.lowerPercent, defaults.lowerPercent);
  EXPECT_FLOAT_EQ(head.widenPercent, defaults.widenPercent);
  EXPECT_FLOAT_EQ(head.italicSlant, defaults.italicSlant);
  EXPECT_FLOAT_EQ(head.unusedPercent, defaults.unusedPercent);
  EXPECT_FLOAT_EQ(head.spacingPercent, 100);
  EXPECT_EQ(CheckTextJobFile(), 0);
}

// The damaged kind makes the check rewrite the line. The record had lost its placement, so it is
// written at its full 219 bytes with zeros there, and the file grows from 539 to 598 bytes.
TEST_F(TextJobPasses, CheckWritesACutLastRecordBackWhole) {
  TTextParams p = ValidLine();
  p.kind = 'Q';
  WriteJob(1, {p}, 160);
  EXPECT_EQ(CheckTextJobFile(), 1);
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + kTextLineBytes));
  EXPECT_EQ(LineOf(job, 0).params.kind, 'V');
  const TTextLine line = LineOf(job, 0);
  EXPECT_EQ(Bytes(&line.placement, kTextPlacementBytes), std::string(kTextPlacementBytes, '\0'));
}

// Every text becomes a single blank, even the empty one. All three lines are then non-empty, so
// the compaction that follows finds nothing to drop and reports false.
TEST_F(TextJobPasses, BlankingKeepsEveryLineAndCompactionThenKeepsThemAll) {
  WriteJob(3, {ValidLine("a"), ValidLine(""), ValidLine("abc")});
  BlankAllTextLines();
  std::string job = Job();
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(Bytes(LineOf(job, n).params.text, 2), std::string("\x01 ", 2)) << n;
    EXPECT_EQ(LineOf(job, n).placement.onCircle, 0x11) << n << ": the placement stays";
  }
  EXPECT_FALSE(CompactTextJobFile()) << "no line dropped";
  job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 3 * kTextLineBytes));
  // The compaction must not leave its temporary copy behind, even when it changes nothing.
  EXPECT_FALSE(std::ifstream(Host("HS04.TMP")).good());
}

// Clearing empties the texts in place: the file keeps four records and the head its count, but
// CountTextLines finds only two. The copy is what drops the empty ones, giving 379 + 2 * 219 = 817
// bytes, and its result is true only when lines were dropped.
TEST_F(TextJobPasses, ClearingALayerEmptiesItsTextsAndKeepsTheCount) {
  WriteJob(4, {ValidLine("eins", 1), ValidLine("zwei", 2), ValidLine("drei", 2), ValidLine("vier", 3)});
  EXPECT_FALSE(CopyNonEmptyTextLines("HS01.TMP", "COPY.TMP")) << "no empty line: the count stays";
  ClearTextLinesOfLayer(2);
  const std::string job = Job();
  EXPECT_EQ(job.size(), size_t(kTextJobHeadBytes + 4 * kTextLineBytes));
  EXPECT_EQ(int(LineOf(job, 1).params.text[0]), 0);
  EXPECT_EQ(int(LineOf(job, 2).params.text[0]), 0);
  EXPECT_EQ(CountTextLines(-1), 2);
  EXPECT_EQ(int(TextJobHead.lineCount), 4) << "clearing keeps the count";
  EXPECT_TRUE(CopyNonEmptyTextLines("HS01.TMP", "COPY.TMP"));
  EXPECT_EQ(torvtest::ReadHostFile(Host("COPY.TMP")).size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes));
}

// The empty third line goes and the others move up in order, so "vier" lands at index 2. Its
// record was cut to 160 bytes and would make the lines behind it start in the wrong place if it
// were copied as it is.
TEST_F(TextJobPasses, CompactionDropsEmptyLinesInOrderAndCompletesACutRecord) {
  WriteJob(4, {ValidLine("eins", 1), ValidLine("zwei", 2), ValidLine("", 2), ValidLine("vier", 3)}, 160);
  CurrentTextLineNumber = 4;
  EXPECT_TRUE(CompactTextJobFile());
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 3 * kTextLineBytes));
  TTextJobHead head;
  memcpy(&head, job.data(), sizeof head);
  EXPECT_EQ(int(head.lineCount), 3);
  // Split because e is a hexadecimal digit and would be read as part of the \x escape.
  EXPECT_EQ(Bytes(LineOf(job, 0).params.text, 5), std::string("\x04" "eins"));
  EXPECT_EQ(Bytes(LineOf(job, 1).params.text, 5), std::string("\x04" "zwei"));
  EXPECT_EQ(Bytes(LineOf(job, 2).params.text, 5), std::string("\x04" "vier"));
  EXPECT_EQ(LineOf(job, 1).placement.onCircle, 0x11) << "a whole record keeps its placement";
  const TTextLine last = LineOf(job, 2);
  EXPECT_EQ(Bytes(&last.placement, kTextPlacementBytes), std::string(kTextPlacementBytes, '\0'))
      << "the cut record comes out whole with a zero placement";
  EXPECT_EQ(int(CurrentTextLineNumber), 1);
  EXPECT_FALSE(std::ifstream(Host("HS04.TMP")).good());
}

// Unlike ClearTextLinesOfLayer, this takes the records out of the file: four lines become two, and
// layers 1 and 3 stand next to each other.
TEST_F(TextJobPasses, DeleteTextLinesOfLayerLeavesTheOtherLayers) {
  WriteJob(4, {ValidLine("eins", 1), ValidLine("zwei", 2), ValidLine("drei", 2), ValidLine("vier", 3)});
  DeleteTextLinesOfLayer(2);
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 2 * kTextLineBytes));
  EXPECT_EQ(int(LineOf(job, 0).params.layer), 1);
  EXPECT_EQ(int(LineOf(job, 1).params.layer), 3);
}

// The job may be replaced only by a complete copy. When the copy fails, the job must be byte for
// byte what it was, and its empty line must still be there.
TEST_F(TextJobPasses, AFullDiskLeavesTheJobAsItWas) {
  WriteJob(3, {ValidLine("eins"), ValidLine(""), ValidLine("drei")});
  const std::string before = Job();
  plat::gDiskBytesLeft = kTextJobHeadBytes + 100;  // the copy runs out within its first line
  EXPECT_FALSE(CompactTextJobFile());
  // The limit and the error code are globals; both are put back before the files are examined and
  // before another test runs.
  plat::gDiskBytesLeft = -1;
  ErrorCode = 0;
  EXPECT_EQ(Job(), before);
  EXPECT_FALSE(std::ifstream(Host("HS04.TMP")).good()) << "the cut copy is removed";
}

TEST_F(TextJobPasses, JournalLinesOfTheFormattingValues) {
  ReloadTextJobHead();  // a fresh head: the creation values
  std::remove(Host("MENUREC.TXT").c_str());
  // The formatting values go to the journal as text. The word space factor appears as a
  // percentage, 1 as 100 and 0.125 as 12.5, and numbers carry no trailing zeros.
  LogTextParameters();
  const std::string journal = Journal();
  EXPECT_NE(journal.find("SPar Gr=150 Kl=75 Ho=50 Ti=50 Ve=150"), std::string::npos) << journal;
  EXPECT_NE(journal.find("SPar Ne=10 Sp=150 Sv=10 Wa=100 Nr=1"), std::string::npos) << journal;
  EXPECT_NE(journal.find("9805"), std::string::npos) << journal;
  EXPECT_NE(journal.find("9806"), std::string::npos) << journal;
  TextJobHead.italicSlant = 2.5f;
  TextJobHead.wordSpaceFactor = 0.125f;
  TextJobHead.numberField = -42;
  std::remove(Host("MENUREC.TXT").c_str());
  LogTextParameters();
  EXPECT_NE(Journal().find("SPar Ne=2.5 Sp=150 Sv=10 Wa=12.5 Nr=-42"), std::string::npos) << Journal();
}

// The statistics are stricter than CountTextLines: a last record of 200 bytes has its text and
// layer but is not the full 219, so "xy" is left out and only the three visible characters of "Ab
// c" remain.
TEST_F(TextJobPasses, PerLayerCountsTakeVisibleCharactersOfWholeRecords) {
  WriteJob(3, {ValidLine("Ab c", 7), ValidLine("", 7), ValidLine("xy", 7)}, 200);
  TTextLayerStats stats;
  CountTextPerLayer(stats);
  EXPECT_EQ(int(stats.layers[7].characters), 3);
  EXPECT_EQ(int(stats.layers[7].lines), 1) << "the cut last record is not a whole one";
}

}  // namespace

namespace {

TEST_F(TextJobFile, CurrentLineOfACutRecordKeepsItsTextAndPaddingMakesNoLine) {
  // The record holds its parameters without the placement. Loading must take it as an existing
  // line, neither replacing it by defaults nor lengthening the file.
  WriteJob(1, {ValidLine("kurz")}, 160);
  LoadCurrentTextLine(1);
  EXPECT_EQ(Bytes(CurrentTextParams.text, 5), std::string("\x04kurz")) << "read, not overwritten";
  EXPECT_EQ(Job().size(), size_t(kTextJobHeadBytes + 160));
  // A fragment too short for a line is not padded into one.
  WriteJob(3, {ValidLine("eins"), ValidLine("zwei")}, 100);
  LoadCurrentTextLine(3);
  const std::string job = Job();
  ASSERT_EQ(job.size(), size_t(kTextJobHeadBytes + 3 * kTextLineBytes));
  const TTextLine padded = LineOf(job, 1);
  EXPECT_EQ(Bytes(&padded, kTextLineBytes), std::string(kTextLineBytes, '\0'));
  EXPECT_EQ(CountTextLines(-1), 1);
}

}  // namespace

}  // namespace text_job_test

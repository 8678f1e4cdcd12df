// Texts of a text job as a plain text file: the code-page table both ways,
// the export (empty marks, numbers, short records), and the import into
// existing and appended records, with and without cut and line numbers,
// up to the 4000-line limit.
#include "text/text_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/text_job.h"
#include "support/host_files.h"
#include "support/param_image.h"
#include "support/text_lines.h"
#include "text/font_folder.h"

namespace text_exchange_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// Starts from the default line and overrides only what the tests compare. The optional arguments
// run y, height, spacing, so Line("b", 70) moves a line without changing its size. Every line gets
// x 50 and layer 3.
TTextParams Line(const std::string& text, float y = 100, float height = 10, float spacing = 15) {
  TTextParams p = torvtest::DefaultTextLine(text);
  p.x = 50;
  p.y = y;
  p.height = height;
  p.lineSpacing = spacing;
  p.layer = 3;
  return p;
}

// The record's text is length-prefixed: text[0] holds the count and the characters start at text +
// 1. The mark "\x01" therefore comes back as a one-character string, distinct from a text of
// length 0.
std::string Text(const TTextParams& p) { return std::string(reinterpret_cast<const char*>(p.text + 1), p.text[0]); }

class TextExchangeTest : public texttest::FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    image_.Install();
    FillParamDefaults();
  }
  // Undoes SetUp in reverse: the parameter image goes back before the base fixture is torn down.
  void TearDown() override {
    image_.Restore();
    FontFolderTest::TearDown();
  }

  // A job file of the lines, its head counting count lines (-1: all).
  void WriteJob(const std::vector<TTextParams>& lines, int count = -1, const std::string& name = "HS01.TMP") {
    TTextJobHead head;
    // Zeroed first, so that every head byte not set below has a known value in the file.
    std::memset(&head, 0, sizeof head);
    head.lineCount = int16_t(count < 0 ? int(lines.size()) : count);
    head.numberField = 1;
    head.formatVersion = 8;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    for (const TTextParams& p : lines) {
      TTextLine line;
      std::memset(&line, 0, sizeof line);
      line.params = p;
      line.placement.radius1 = 7;  // an old placement the import clears
      bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    WriteHostFile(Host(name), bytes);
  }
  int Count(const std::string& name = "HS01.TMP") {
    const std::string bytes = ReadHostFile(Host(name));
    int16_t n = -1;
    // Reads the 16-bit line count straight from byte 35 of the 379-byte head, so the check covers
    // what is on disk and not the head in memory. A file too short for a head gives -1.
    if (bytes.size() >= 379) std::memcpy(&n, bytes.data() + 35, 2);
    return n;
  }
  // Record index (0-based) of the job file.
  TTextLine Record(int index, const std::string& name = "HS01.TMP") {
    const std::string bytes = ReadHostFile(Host(name));
    TTextLine line;
    // A record the file does not hold in full keeps 0xEE in all its bytes, so it cannot pass for a
    // zeroed one. Record 1 needs the bytes from 598 up to 817.
    std::memset(&line, 0xEE, sizeof line);
    const size_t at = 379 + size_t(index) * 219;
    if (bytes.size() >= at + 219) std::memcpy(&line, bytes.data() + at, 219);
    return line;
  }
  size_t JobSize() { return ReadHostFile(Host("HS01.TMP")).size(); }
  // Import and export are handed only the job's name; the exchange file is always this one in the
  // work folder.
  void WriteText(const std::string& bytes) { WriteHostFile(Host("HS05.TMP"), bytes); }
  std::string ExchangeFile() { return ReadHostFile(Host("HS05.TMP")); }

  torvtest::TZeroedParamImage image_;
};

TEST(TextCodePage, ElevenCharactersBothWaysOthersPass) {
  // Each pair is the DOS code, then the Windows code. No code stands in both columns, which the
  // sweep below relies on.
  const int pairs[11][2] = {{129, 252}, {132, 228}, {142, 196}, {148, 246}, {153, 214}, {154, 220},
                            {225, 223}, {227, 182}, {241, 177}, {248, 176}, {253, 178}};
  for (const auto& p : pairs) {
    std::string dos(1, char(p[0])), win(1, char(p[1]));
    ConvertDosTextToWin(dos);
    // The codes lie above 127 and may be negative as char, hence the uint8_t casts in the
    // comparisons.
    ConvertWinTextToDos(win);
    EXPECT_EQ(uint8_t(dos[0]), p[1]) << "DOS " << p[0];
    EXPECT_EQ(uint8_t(win[0]), p[0]) << "Windows " << p[1];
  }
  // Every code either way: the table's own partner, else unchanged.
  for (int c = 0; c < 256; ++c) {
    // For c = 129 win becomes 252 and dos stays 129; for c = 252 it is the other way round. DOS
    // 129 and 252 thus both end as Windows 252, and the way back gives 129 for either.
    int win = c, dos = c;
    for (const auto& p : pairs) {
      if (p[0] == c) win = p[1];
      if (p[1] == c) dos = p[0];
    }
    std::string s(1, char(c)), back = s;
    ConvertDosTextToWin(s);
    ConvertWinTextToDos(back);
    EXPECT_EQ(uint8_t(s[0]), win) << c;
    EXPECT_EQ(uint8_t(back[0]), dos) << c;
  }
  // The literal is split after \xE1 because a hex escape takes every hex digit that follows, and
  // the letter e is one.
  std::string text = "Gr\x81\xE1" "e 5\xF8";
  ConvertDosTextToWin(text);
  EXPECT_EQ(text, "Gr\xFC\xDF" "e 5\xB0");
}

TEST_F(TextExchangeTest, ExportWritesEmptyMarksAsEmptyLinesAndNumbers) {
  // Length 0, a single space and a single \x01 all mark an empty text. Each still yields a line
  // and is counted, so line n of the export belongs to record n.
  WriteJob({Line("Abc"), Line(""), Line(" "), Line("\x01"), Line("M\x84\xE1")});
  // Starts at a value no export returns, so a count left unset would show.
  int32_t count = -1;
  ExportTextLinesToText("HS01.TMP", false, count);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ExchangeFile(), "Abc\r\n\r\n\r\n\r\nM\xE4\xDF\r\n");
  ExportTextLinesToText("HS01.TMP", true, count);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ExchangeFile(), "001:Abc\r\n002:\r\n003:\r\n004:\r\n005:M\xE4\xDF\r\n");
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(TextExchangeTest, ExportLeavesLineEndsOutOfTexts) {
  // A CR or LF inside a text would split it and move every later text
  // to the wrong line on the way back.
  WriteJob({Line("a\rb\n"), Line("\r "), Line("c")});
  int32_t count = 0;
  ExportTextLinesToText("HS01.TMP", true, count);
  EXPECT_EQ(count, 3);
  // The second text loses its CR, and the single space left over is an empty mark, so only its
  // number is written.
  EXPECT_EQ(ExchangeFile(), "001:ab\r\n002:\r\n003:c\r\n");
  ImportTextLinesFromText("HS01.TMP", true, true, 0, 4000);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Text(Record(2).params), "c");
}

TEST_F(TextExchangeTest, ExportOfMissingHeadOnlyAndShortJobs) {
  int32_t count = -1;
  ExportTextLinesToText("HS01.TMP", true, count);  // no job file
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(std::filesystem::exists(Host("HS05.TMP")));
  EXPECT_EQ(ExchangeFile(), "");

  WriteJob({}, 0);
  // Old content must vanish even when there is no line to write.
  WriteText("old");
  ExportTextLinesToText("HS01.TMP", false, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ExchangeFile(), "");

  // A count above the records held: the last record cut to its
  // parameters is still written and ends the export; a text length above
  // 100 is cut to 100.
  TTextParams longText = Line("");
  // The length byte claims 200 characters while only 100 are filled in, so an export trusting it
  // would read on past the text.
  longText.text[0] = 200;
  std::memset(longText.text + 1, 'x', 100);
  WriteJob({Line("A"), longText, Line("B")}, 9);
  std::string bytes = ReadHostFile(Host("HS01.TMP"));
  // The head counts 9 records, but the file ends 160 bytes into the third one, leaving out the
  // last 59 of its 219 bytes.
  WriteHostFile(Host("HS01.TMP"), bytes.substr(0, 379 + 219 + 219 + 160));
  ExportTextLinesToText("HS01.TMP", false, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ExchangeFile(), "A\r\n" + std::string(100, 'x') + "\r\nB\r\n");
}

TEST_F(TextExchangeTest, StripNumbersTakesOnlyTheLineNumberPrefix) {
  const struct { const char* line; std::string text; } cases[] = {
      {"001:Neu", "Neu"},
      {"12:Neu", "12:Neu"},
      {"002:", "\x01"},               // an empty numbered line keeps its record
      {"1000:Neu", "Neu"},            // lines from 1000 on carry four digits
      {"0123:Neu", "0123:Neu"},
      {"1a3:Neu", "1a3:Neu"},
      {"003:M\xE4", "M\x84"},        // converted to the DOS code page after the cut
      {"004:005:x", "005:x"},         // one prefix only
  };
  // The job is written anew for each case, so every result comes from the one record "Alt". A
  // prefix is three digits and a colon, or four digits without a leading zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteJob({Line("Alt")});
    WriteText(std::string(c.line) + "\r\n");
    // After the job name come the cut flag, the strip-numbers flag, and the first and last record
    // index, zero-based and inclusive.
    ImportTextLinesFromText("HS01.TMP", true, true, 0, 4000);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Text(Record(0).params), c.text);
  }
  // Without the flag the line is taken as it stands.
  WriteJob({Line("Alt")});
  WriteText("001:Neu\r\n");
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  EXPECT_EQ(Text(Record(0).params), "001:Neu");
}

TEST_F(TextExchangeTest, TwoLinesIntoFiveWithAndWithoutCut) {
  const std::vector<TTextParams> five = {Line("a", 100), Line("b", 90), Line("c", 80), Line("d", 70), Line("e", 60)};
  WriteJob(five);
  WriteText("Eins\r\nZwei\r\n");
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  EXPECT_EQ(Count(), 2);
  // The cut drops the records behind the last imported line and shortens the file: 379 + 2 * 219 =
  // 817 bytes.
  EXPECT_EQ(JobSize(), 379u + 2 * 219);
  EXPECT_EQ(Text(Record(0).params), "Eins");
  EXPECT_EQ(Text(Record(1).params), "Zwei");
  // The head in memory must follow the file, as it holds the count too.
  EXPECT_EQ(int(TextJobHead.lineCount), 2);

  WriteJob(five);
  // The exchange file written above is still there, since an import does not use it up. Without
  // the cut, the records of the range that get no line are blanked with a single space.
  ImportTextLinesFromText("HS01.TMP", false, false, 0, 4);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(JobSize(), 379u + 5 * 219);
  const char* texts[5] = {"Eins", "Zwei", " ", " ", " "};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TTextLine r = Record(i);
    EXPECT_EQ(Text(r.params), texts[i]);
    // Only the text changes; the placement is cleared for recomputing.
    TTextParams expected = five[size_t(i)];
    // Only the length and the characters in use are taken over from the result. The bytes behind
    // them still come from the old line, so the comparison also demands that the import leaves the
    // rest of the text field alone.
    expected.text[0] = r.params.text[0];
    std::memcpy(expected.text + 1, r.params.text + 1, r.params.text[0]);
    EXPECT_EQ(std::memcmp(&r.params, &expected, sizeof expected), 0);
    EXPECT_EQ(float(r.placement.radius1), 0.0f);
  }
}

TEST_F(TextExchangeTest, ARangeChangesOnlyItsLines) {
  WriteJob({Line("a"), Line("b"), Line("c"), Line("d")});
  WriteText("002:X\r\n003:Y\r\n");
  // Lines are dealt out in file order from the first index on: X goes to index 1, Y to index 2.
  // The number prefix does not choose the record; "1000:Neu" above lands in record 0.
  ImportTextLinesFromText("HS01.TMP", false, true, 1, 2);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Text(Record(0).params), "a");
  EXPECT_EQ(Text(Record(1).params), "X");
  EXPECT_EQ(Text(Record(2).params), "Y");
  EXPECT_EQ(Text(Record(3).params), "d");
}

TEST_F(TextExchangeTest, AppendedLinesContinueTheLastLineOneSpacingLower) {
  const struct { float height, spacing, step; } cases[] = {
      {4, 20, 8},     // tenths of the height
      {10, -3, 13},   // a gap in mm: height plus gap
      {10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " spacing " << c.spacing);
    // The last record differs from the first in position, layer and angle, which shows that
    // appended lines are copied from the last one.
    TTextParams second = Line("b", 70, c.height, c.spacing);
    second.layer = 7;
    second.angle = 30;
    WriteJob({Line("a", 100), second});
    // A and B replace the two existing texts; C and D have no record yet and are appended.
    WriteText("A\r\nB\r\nC\r\nD\r\n");
    ImportTextLinesFromText("HS01.TMP", false, false, 0, 4000);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(JobSize(), 379u + 4 * 219);
    for (int i = 2; i < 4; ++i) {
      const TTextParams p = Record(i).params;
      EXPECT_EQ(Text(p), i == 2 ? "C" : "D");
      // Each appended line steps down from the one before it. With height 4 and spacing 20 the
      // step is 4 * 20 / 10 = 8, which puts C at 62 and D at 54.
      EXPECT_NEAR(p.y, 70 - (i - 1) * c.step, 1e-4);
      EXPECT_EQ(float(p.x), float(second.x));
      EXPECT_EQ(int(p.layer), 7);
      EXPECT_EQ(float(p.angle), 30.0f);
      EXPECT_EQ(float(p.height), c.height);
    }
    EXPECT_EQ(float(Record(1).params.y), 70.0f);
  }
}

TEST_F(TextExchangeTest, EmptyFileWithCutLeavesOneBlankLine) {
  WriteJob({Line("a"), Line("b"), Line("c")});
  WriteText("");
  ImportTextLinesFromText("HS01.TMP", true, true, 0, 4000);
  // The cut stops at one record: a job is not emptied to zero lines, and the one left holds the
  // blank text " ".
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(JobSize(), 379u + 219);
  EXPECT_EQ(Text(Record(0).params), " ");
}

TEST_F(TextExchangeTest, EmptyLinesWithoutNumbersAreSkipped) {
  WriteJob({});
  // A lone LF ends a line as well as CR LF does. An empty line without a number takes no record,
  // so B follows A directly, whereas "002:" with numbers stripped keeps its place as "\x01".
  WriteText("A\r\n\r\nB\n\n");
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(JobSize(), 379u + 2 * 219);
  EXPECT_EQ(Text(Record(0).params), "A");
  EXPECT_EQ(Text(Record(1).params), "B");
}

TEST_F(TextExchangeTest, NewJobFileGetsAFreshHeadAndDefaultLines) {
  WriteText("Hallo\r\nWelt\r\n");
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  // Stops the test here if the file is missing or short; the head copied further down needs its
  // 379 bytes.
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(JobSize(), 379u + 2 * 219);
  const TTextParams a = Record(0).params, b = Record(1).params;
  EXPECT_EQ(Text(a), "Hallo");
  EXPECT_EQ(Text(b), "Welt");
  EXPECT_FALSE(IsTextLineInvalid(a));
  // The default spacing is positive, so the step is tenths of the height, as for appended lines.
  EXPECT_NEAR(b.y, a.y - a.height * a.lineSpacing / 10, 1e-4);
  TTextJobHead head;
  std::memcpy(&head, ReadHostFile(Host("HS01.TMP")).data(), sizeof head);
  EXPECT_EQ(float(head.largerPercent), 150.0f);
  EXPECT_EQ(int(head.numberField), 1);
}

TEST_F(TextExchangeTest, MissingExchangeFileChangesNothing) {
  WriteJob({Line("a"), Line("b")});
  const std::string before = ReadHostFile(Host("HS01.TMP"));
  // The cut is on, yet nothing is dropped: a missing exchange file is not treated like an empty
  // one, which would leave a single blank line.
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  EXPECT_EQ(ReadHostFile(Host("HS01.TMP")), before);
}

TEST_F(TextExchangeTest, ImportStopsAfter4000Lines) {
  std::string lines;
  // A hundred lines more than a job may hold. The index range given below would admit one record
  // more than 4000, so the limit itself has to end the import.
  for (int i = 1; i <= 4100; ++i) lines += "Z" + std::to_string(i) + "\r\n";
  WriteText(lines);
  WriteJob({Line("a")});
  ImportTextLinesFromText("HS01.TMP", true, false, 0, 4000);
  EXPECT_EQ(Count(), 4000);
  EXPECT_EQ(JobSize(), 379u + 4000 * 219);
  EXPECT_EQ(Text(Record(3999).params), "Z4000");
  // Reaching the limit is not an error; the surplus lines are left out silently.
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(int(TextJobHead.lineCount), 4000);
}

TEST_F(TextExchangeTest, HostileHeadCountsOnlyTheRecordsHeld) {
  // A count of 5000 over one record, and a negative count over two.
  for (int count : {5000, -3}) {
    SCOPED_TRACE(count);
    WriteJob({Line("a"), Line("b")}, count);
    std::string bytes = ReadHostFile(Host("HS01.TMP"));
    // With 5000 counted, only one record is really there: X replaces it, Y is appended at index 1,
    // and the head is written back with 2.
    if (count > 0) WriteHostFile(Host("HS01.TMP"), bytes.substr(0, 379 + 219));
    WriteText("X\r\nY\r\n");
    ImportTextLinesFromText("HS01.TMP", false, false, 0, 4000);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(JobSize(), 379u + 2 * 219);
    EXPECT_EQ(Text(Record(0).params), "X");
    EXPECT_EQ(Text(Record(1).params), "Y");
    EXPECT_EQ(ErrorCode, 0);
  }
}

TEST_F(TextExchangeTest, AppendAfterAShortLastRecordFillsItsPlacement) {
  WriteJob({Line("a"), Line("b", 70)});
  std::string bytes = ReadHostFile(Host("HS01.TMP"));
  // Leaves the second record 59 bytes short. It has to be filled up to 219 bytes before the
  // append, otherwise the third record would start at 758 instead of 817 and every read by index
  // would miss it.
  WriteHostFile(Host("HS01.TMP"), bytes.substr(0, 379 + 219 + 160));
  WriteText("002:B\r\n003:C\r\n");
  // The range starts at index 1, so B goes into the short record and C is appended after it.
  ImportTextLinesFromText("HS01.TMP", false, true, 1, 4000);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(JobSize(), 379u + 3 * 219);
  EXPECT_EQ(Text(Record(1).params), "B");
  EXPECT_EQ(Text(Record(2).params), "C");
  EXPECT_EQ(float(Record(1).placement.radius1), 0.0f);
}

TEST_F(TextExchangeTest, ExportThenImportKeepsTheJob) {
  WriteJob({Line("Gr\x81\xE1" "e"), Line(""), Line("5\xF8 \xF1" "1")});
  const std::string before = ReadHostFile(Host("HS01.TMP"));
  int32_t count = 0;
  // The numbers matter for the empty second text: without them its line would be skipped on import
  // and the third text would move up.
  ExportTextLinesToText("HS01.TMP", true, count);
  ImportTextLinesFromText("HS01.TMP", true, true, 0, 4000);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Text(Record(0).params), "Gr\x81\xE1" "e");
  // The text of length 0 returns as the mark "\x01". Both export as an empty line, so a further
  // round trip changes nothing.
  EXPECT_EQ(Text(Record(1).params), "\x01");
  EXPECT_EQ(Text(Record(2).params), "5\xF8 \xF1" "1");
}

}  // namespace

}  // namespace text_exchange_test

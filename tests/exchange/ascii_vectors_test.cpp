// The ASCII vector format: the lines the export writes for every record
// kind, the records the import makes of them (the tool block's losses),
// single lines by case, the import's stop at a bad line, long lines and a
// last line without its end, the arc-fitted copy, a full disk and a source
// read that fails or comes short.
#include "exchange/ascii_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"
#include "support/record_bytes.h"
#include "tests/exchange/vector_file_fixture.h"

namespace ascii_vectors_test {

namespace {

namespace fs = std::filesystem;
using viewtest::NameRecord;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

TVectorRecord Colour(float x, float y, uint32_t rgb) {
  TVectorRecord r = Rec(kRecToolColour, x, y);
  SetRecordZInt(r, int32_t(rgb));
  return r;
}

TVectorRecord Empty(uint8_t type) {
  TVectorRecord r;
  ZeroVectorRecord(r);
  r.type = type;
  return r;
}

// Records compared byte for byte (names and colours live in the bytes).
std::string Bytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

// A drawing with a tool block: the header (1, 5, 6, 7), the tool records
// 150-157 with a name of 14 characters and a colour, points of each kind,
// the records the format leaves out (9, 27, 131, 132) and a 129.
std::vector<TVectorRecord> ToolDrawing() {
  return {
      Rec(1, 0, 0, 14),
      Rec(5, 100, 50, 0),
      Rec(6, 1, 0, 0),
      Rec(7, 1, 0, 3),
      Rec(150, 3, 0.5f, 90),
      Colour(1.5f, 0, 0x000080),
      NameRecord(152, "FRAESER 3M"),
      NameRecord(153, "M VA"),
      Empty(154),
      Rec(155, 2, 0, 300),
      Rec(156, 1200, -2, 5),
      Rec(157, 18000, 0, 1),
      Rec(128, 2, 0),
      Rec(11, 0, 0),
      Rec(10, 2, 2.5f, 0.125f),
      Rec(10, -0.5f, 0, 1234.5678f),
      Rec(12, 1, 1, -3),
      Rec(13, 5, 0, -6.2831855f),
      Rec(14, 1, 2), Rec(15, 3, 4), Rec(16, 5, 6),
      Rec(17, 0, 0), Rec(18, 7, 8),
      Rec(9, 0, 0),
      Rec(27, 9, 9, -1),
      Rec(131, 1, 2, 3),
      Rec(132, 0, 0),
      Rec(129, 100, 0, 7),
      Empty(0),
  };
}

constexpr const char* kToolDrawingText =
    "R0 0 0 14\r\n"
    "R1 100 50 0\r\n"
    "W1 3 0.5 90\r\n"
    "W2 1.5 0 6\r\n"
    "W3 FRAESER 3MM VA\r\n"
    "W6 2 0 300\r\n"
    "W7 1200 -2 5\r\n"
    "W8 18000 0 1\r\n"
    "BT 2 0 0\r\n"
    "PA 0 0 0\r\n"
    "PE 2 2.5 0.125\r\n"
    "PE -0.5 0 1234.568\r\n"
    "P3 1 1 -3\r\n"
    "KR 5 0 -6.283\r\n"
    "B1 1 2 0\r\nB2 3 4 0\r\nBE 5 6 0\r\n"
    "ST 0 0 0\r\nSP 7 8 0\r\n"
    "W7 100 0 7\r\n"
    "F0 0 0 0\r\n";

class AsciiVectors : public exchangetest::VectorFileTest {
 protected:
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(Text("transcript.txt")); }
};

// Every written kind by its code; the number forms (2, 2.5, 0.125, -0.5,
// 0); the colour as an index (0x000080 is 6); the name in one line; the
// records left out; 129 as "W7".
TEST_F(AsciiVectors, ExportWritesOneLinePerRecordAsTheFormatNamesIt) {
  WriteRecordFile("JOB.TMP", ToolDrawing());
  ASSERT_TRUE(WriteAsciiVectorFile("JOB.TMP", "OUT.TXT"));
  EXPECT_EQ(Text("OUT.TXT"), kToolDrawingText);
}

// The text read back: the tool block without its 6, 7, 9 and with a 154 of
// zeros after the name, 129 back as 156, colour index 6 as 0x000080, F0
// never stored.
TEST_F(AsciiVectors, ImportMakesTheRecordsOfTheCodes) {
  Put("IN.TXT", kToolDrawingText);
  ASSERT_TRUE(ReadAsciiVectorText("IN.TXT", "OUT.TMP"));
  const std::vector<TVectorRecord> expected = {
      Rec(1, 0, 0, 14),
      Rec(5, 100, 50, 0),
      Rec(150, 3, 0.5f, 90),
      Colour(1.5f, 0, 0x000080),
      NameRecord(152, "FRAESER 3M"),
      NameRecord(153, "M VA"),
      Empty(154),
      Rec(155, 2, 0, 300),
      Rec(156, 1200, -2, 5),
      Rec(157, 18000, 0, 1),
      Rec(128, 2, 0),
      Rec(11, 0, 0),
      Rec(10, 2, 2.5f, 0.125f),
      Rec(10, -0.5f, 0, 1234.568f),
      Rec(12, 1, 1, -3),
      Rec(13, 5, 0, -6.283f),
      Rec(14, 1, 2), Rec(15, 3, 4), Rec(16, 5, 6),
      Rec(17, 0, 0), Rec(18, 7, 8),
      Rec(156, 100, 0, 7),
  };
  EXPECT_EQ(Bytes(ReadRecordFile("OUT.TMP")), Bytes(expected));
}

// Lines one by one: codes compared as written, characters below "A" in
// front skipped, the values' forms, the colour table and the name line.
TEST_F(AsciiVectors, LinesByCase) {
  const struct {
    const char* line;
    TAsciiLineResult result;
    std::vector<TVectorRecord> records;
  } cases[] = {
      {"PE 1 2 3", kAsciiRecords, {Rec(10, 1, 2, 3)}},
      {"pe 1 2 3", kAsciiIgnored, {}},                    // small letters: no code
      {"0042 PA 1 2 3", kAsciiRecords, {Rec(11, 1, 2, 3)}},  // a line number in front
      {"  -+PE +1.5 -2 .5", kAsciiRecords, {Rec(10, 1.5f, -2, 0.5f)}},
      {"PE x=1; y=2; z=3", kAsciiRecords, {Rec(10, 1, 2, 3)}},  // other characters between the values
      {"XX 1 2 3", kAsciiIgnored, {}},
      {"PE", kAsciiIgnored, {}},  // fewer than three characters from the code on
      {"", kAsciiIgnored, {}},
      {"PE 1 2", kAsciiBad, {}},
      {"PE 1.2.3 0 0", kAsciiBad, {}},
      {"PE - 0 0", kAsciiBad, {}},
      {"PE 1-2 0 0", kAsciiBad, {}},
      {"F0 1 2 3", kAsciiIgnored, {}},
      {"F0 1 2", kAsciiBad, {}},  // F0 makes nothing but its values are read
      {"W2 1 2 4", kAsciiRecords, {Colour(1, 2, 0x000080)}},
      {"W2 1 2 6", kAsciiRecords, {Colour(1, 2, 0x000080)}},
      {"W2 1 2 9", kAsciiRecords, {Colour(1, 2, 0xFF0000)}},
      {"W2 1 2 15", kAsciiRecords, {Colour(1, 2, 0xFFFFFF)}},
      {"W2 1 2 99", kAsciiRecords, {Colour(1, 2, 0xFFFFFF)}},
      {"W3 ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       kAsciiRecords,
       {NameRecord(152, "ABCDEFGHIJ"), NameRecord(153, "KLMNOPQRST"), Empty(154)}},
      {"W3 KURZ", kAsciiRecords, {NameRecord(152, "KURZ"), NameRecord(153, ""), Empty(154)}},
      {"W3", kAsciiIgnored, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TVectorRecord records[3];
    int count = -1;
    EXPECT_EQ(ParseAsciiVectorLine(c.line, std::strlen(c.line), records, count), c.result);
    ASSERT_EQ(count, int(c.records.size()));
    EXPECT_EQ(Bytes(std::vector<TVectorRecord>(records, records + count)), Bytes(c.records));
  }
}

// A line longer than 80 characters goes on as the next line; the last line
// is read without its line end; LF alone ends a line too.
TEST_F(AsciiVectors, LongLinesGoOnAndTheLastLineNeedsNoEnd) {
  Put("IN.TXT", "PA 1 2 3" + std::string(75, ' ') + "PE 4 5 6\r\nPE 7 8 9\nPE 10 11 12");
  ASSERT_TRUE(ReadAsciiVectorText("IN.TXT", "OUT.TMP"));
  EXPECT_EQ(Bytes(ReadRecordFile("OUT.TMP")),
            Bytes({Rec(11, 1, 2, 3), Rec(10, 4, 5, 6), Rec(10, 7, 8, 9), Rec(10, 10, 11, 12)}));
}

// Line ends: a CR inside a line is dropped (its two sides join), a CR as
// the 80th character is read as part of the line and its LF ends it, a CR
// after 80 characters begins an empty next line.
TEST_F(AsciiVectors, CarriageReturnsAreDroppedWhereverTheyStand) {
  const struct {
    std::string text;
    std::vector<TVectorRecord> records;
  } cases[] = {
      {"PE 1\r2 3 4\r\nPE 5 6 7\r\n", {Rec(10, 12, 3, 4), Rec(10, 5, 6, 7)}},
      {"PE 1 2 3\r\r\nPE 4 5 6", {Rec(10, 1, 2, 3), Rec(10, 4, 5, 6)}},
      {"\r\r\nPE 1 2 3\r\n", {Rec(10, 1, 2, 3)}},
      {"PE 1 2 3" + std::string(71, ' ') + "\r\nPE 4 5 6\r\n", {Rec(10, 1, 2, 3), Rec(10, 4, 5, 6)}},
      {"PE 1 2 3" + std::string(72, ' ') + "\r\nPE 4 5 6\r\n", {Rec(10, 1, 2, 3), Rec(10, 4, 5, 6)}},
      {"PE 1 2" + std::string(74, ' ') + "\r3\r\n", {}},  // the line ends before its third value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Put("IN.TXT", c.text);
    EXPECT_EQ(ReadAsciiVectorText("IN.TXT", "OUT.TMP"), !c.records.empty());
    EXPECT_EQ(Bytes(ReadRecordFile("OUT.TMP")), Bytes(c.records));
  }
}

// A text of many chunks and blocks of records: lines with CR LF, LF alone
// and a CR inside, some as long as a line may be, every record in its place.
TEST_F(AsciiVectors, ALongTextIsReadAcrossItsChunks) {
  std::string text;
  std::vector<TVectorRecord> expected;
  for (int i = 0; i < 90000; ++i) {
    const std::string x = std::to_string(i % 5000) + "." + std::to_string(i % 8) + "25";
    if (i % 3 == 0) text += "PE " + x + " -2.5 " + std::to_string(i) + "\r\n";
    else if (i % 3 == 1) text += "PA " + x + " -2.5 " + std::to_string(i) + "\n";
    else text += "PE " + x + " -2\r.5 " + std::to_string(i) + std::string(60 - x.size(), ' ') + "\r\n";
    expected.push_back(Rec(i % 3 == 1 ? 11 : 10, float(std::stod(x)), -2.5f, float(i)));
  }
  Put("IN.TXT", text);
  ASSERT_TRUE(ReadAsciiVectorText("IN.TXT", "OUT.TMP"));
  EXPECT_EQ(Bytes(ReadRecordFile("OUT.TMP")), Bytes(expected));
}

// Every form a value takes is read as from_chars reads its digits (sign
// apart) into a double, then stored as a float, to the bit; any other run
// of number characters is a bad line. A colour index is whole as the double
// is, not as the float.
TEST_F(AsciiVectors, ValuesAreReadAsFromCharsReadsThem) {
  const char* texts[] = {"7", "-0", "+2.5", ".5", "5.", "-.125", "0.1", "2.675", "1234.5678", "-9.87654321",
                         "0.0001", "2.0000001", "123456789012345", "1234567890123456", "0.30000000000000004",
                         "99999999999999.9", "0000000000000001.5", "16777217", "-16777219.5",
                         "340282350000000000000000000000000000000", "340282360000000000000000000000000000000.5",
                         "1.2.3", "1-2", "-", "+-1", "1+", "..5", ".", "00012.50"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const char* digits = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    const char* end = text + std::strlen(text);
    double magnitude = 0;
    const std::from_chars_result r = std::from_chars(digits, end, magnitude, std::chars_format::fixed);
    const double want = text[0] == '-' ? -magnitude : magnitude;
    const bool valid = *digits != '+' && *digits != '-' && r.ec == std::errc() && r.ptr == end &&
                       std::isfinite(float(want));
    const std::string line = std::string("PE ") + text + " 0 0";
    TVectorRecord records[3];
    int count = 0;
    const TAsciiLineResult result = ParseAsciiVectorLine(line.data(), line.size(), records, count);
    if (!valid) {
      EXPECT_EQ(result, kAsciiBad);
      continue;
    }
    ASSERT_EQ(result, kAsciiRecords);
    EXPECT_EQ(std::bit_cast<uint32_t>(records[0].x), std::bit_cast<uint32_t>(float(want)));
  }
  const struct {
    const char* line;
    uint32_t rgb;
  } colours[] = {{"W2 0 0 3.0000001", 0xFFFFFF}, {"W2 0 0 3.00000000000000001", 0x808000}, {"W2 0 0 3.", 0x808000}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.line);
    TVectorRecord records[3];
    int count = 0;
    ASSERT_EQ(ParseAsciiVectorLine(c.line, std::strlen(c.line), records, count), kAsciiRecords);
    EXPECT_EQ(Bytes({records[0]}), Bytes({Colour(0, 0, c.rgb)}));
  }
}

// The import through its dialog: a line with two values ends the reading
// with message 8091; the records before it reach the layer, the tool block
// is dropped when appending, what followed the bad line is not read.
TEST_F(AsciiVectors, ABadLineEndsTheImportAndKeepsWhatCameBefore) {
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, -1, -1), Rec(10, -2, -2)});
  Put("IN.TXT",
      "R0 0 0 7\r\nW1 3 0.5 90\r\nW3 T1\r\nW8 1 2 3\r\n"
      "PA 0 0 0\r\nPE 10 0 0\r\nPE 10 10\r\nPE 20 20 0\r\n");
  uitest::Script(screen_, "text IN.TXT\nkey Enter\nkey Enter\n");
  ImportAsciiVectors(BuildLayerFileName(0));
  EXPECT_EQ(Bytes(ReadRecordFile(BuildLayerFileName(0))),
            Bytes({Rec(11, -1, -1), Rec(10, -2, -2), Rec(11, 0, 0), Rec(10, 10, 0)}));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgAsciiReadStopped)), std::string::npos) << boxes[0];
}

// Export and import through the commands give the drawing back (without
// its tool block, as the import drops it).
TEST_F(AsciiVectors, ExportAndImportRoundTripThroughTheCommands) {
  const std::vector<TVectorRecord> drawing = {Rec(128, 0, 0),  Rec(11, 0, 0),    Rec(10, 10.125f, 0),
                                              Rec(10, 10, 10), Rec(10, 0, 10.5f), Rec(10, 0, 0),
                                              Rec(11, -3.25f, 7), Rec(10, 4, -2.5f)};
  std::vector<TVectorRecord> job = ToolDrawing();
  job.resize(12);  // the header and tool records
  job.insert(job.end(), drawing.begin(), drawing.end());
  WriteRecordFile("JOB.TMP", job);
  uitest::Script(screen_, "text RUND.TXT\nkey Enter\n");
  ExportAsciiVectors("JOB.TMP");
  ASSERT_TRUE(fs::exists(screen_.Dir() / "RUND.TXT"));
  EXPECT_EQ(Bytes(ReadRecordFile("JOB.TMP")), Bytes(job)) << "the source stays";
  WriteRecordFile(BuildLayerFileName(0), {});
  uitest::Script(screen_, "text RUND.TXT\nkey Enter\n");
  ImportAsciiVectors(BuildLayerFileName(0));
  EXPECT_EQ(Bytes(ReadRecordFile(BuildLayerFileName(0))), Bytes(drawing));
  EXPECT_TRUE(Boxes().empty());
}

// Curves the format has no code for (an ellipse in record form, an arc
// about its centre, a builder curve) are written as the points along them:
// the text read back draws them, it does not lose them or cut their chords.
TEST_F(AsciiVectors, CurvesWithoutACodeAreWrittenAsTheirPoints) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> drawing;
    float onX, onY;  // a point on the curve away from its ends
  } cases[] = {
      {"ellipse in record form about (10, 0)",
       {Rec(11, 20, 0), Rec(20, 10, 5, -1), Rec(21, 0, 6.2831855f, 0)}, 10, 5},
      {"arc about its centre (5, -20)", {Rec(11, 0, -20), Rec(19, 5, -20, -3.1415927f), Rec(10, 10, -20)}, 5, -15},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecordFile("JOB.TMP", c.drawing);
    fs::remove(screen_.Dir() / "KURVE.TXT");
    uitest::Script(screen_, "text KURVE.TXT\nkey Enter\n");
    ExportAsciiVectors("JOB.TMP");
    EXPECT_EQ(Bytes(ReadRecordFile("JOB.TMP")), Bytes(c.drawing)) << "the source stays";
    WriteRecordFile(BuildLayerFileName(0), {});
    uitest::Script(screen_, "text KURVE.TXT\nkey Enter\n");
    ImportAsciiVectors(BuildLayerFileName(0));
    const std::vector<TVectorRecord> back = ReadRecordFile(BuildLayerFileName(0));
    EXPECT_GT(back.size(), 10u) << Text("KURVE.TXT");
    double nearest = 1e9;
    for (const TVectorRecord& r : back) nearest = std::min(nearest, std::hypot(double(r.x) - c.onX, double(r.y) - c.onY));
    EXPECT_LT(nearest, 0.3) << Text("KURVE.TXT");
  }
}

// A file of one record exports nothing: no dialog, no file.
TEST_F(AsciiVectors, OneRecordExportsNothing) {
  WriteRecordFile("ONE.TMP", {Rec(11, 1, 1)});
  uitest::Script(screen_, "text ONE.TXT\nkey Enter\n");
  ExportAsciiVectors("ONE.TMP");
  EXPECT_FALSE(fs::exists(screen_.Dir() / "ONE.TXT"));
}

// With an arc tolerance the contours are fitted into a copy first: a
// polygon round a circle comes out as arcs ("KR"), and the source stays.
TEST_F(AsciiVectors, ArcToleranceWritesFittedArcs) {
  std::vector<TVectorRecord> circle = {Rec(11, 10, 0)};
  for (int i = 1; i <= 72; ++i) {
    const double a = i * 2 * 3.14159265358979 / 72;
    circle.push_back(Rec(10, float(10 * std::cos(a)), float(10 * std::sin(a))));
  }
  WriteRecordFile("JOB.TMP", circle);
  SetArcFitTolerance(0.01f);
  uitest::Script(screen_, "text BOGEN.TXT\nkey Enter\n");
  ExportAsciiVectors("JOB.TMP");
  const std::string text = Text("BOGEN.TXT");
  EXPECT_NE(text.find("\r\nKR "), std::string::npos) << text;
  EXPECT_LT(text.size(), 300u) << "arcs, not the 72 points";
  EXPECT_EQ(Bytes(ReadRecordFile("JOB.TMP")), Bytes(circle));
  EXPECT_LE(GetFileByteSize(kAsciiRecordFile), 0) << "the fitted copy is scratch";
}

// A full disk: the old file stays whole and the box names the file.
TEST_F(AsciiVectors, AFullDiskKeepsTheOldFile) {
  std::vector<TVectorRecord> job = {Rec(11, 0, 0)};
  for (int i = 0; i < 3000; ++i) job.push_back(Rec(10, float(i), float(i % 7)));
  WriteRecordFile("JOB.TMP", job);
  Put("OUT.TXT", "old text");
  plat::gDiskBytesLeft = 20000;
  EXPECT_FALSE(WriteAsciiVectorFile("JOB.TMP", "OUT.TXT"));
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(Text("OUT.TXT"), "old text");
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("OUT.TXT"), std::string::npos) << boxes[0];
  EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT.$$$"));
}

// A read of the source that fails (a failing disk) or comes short (a file
// cut short while it is read) in the first block, midway or in the last
// record: the old file stays whole, no temporary is left, false comes back
// and the read's failure is kept for the command's box.
TEST_F(AsciiVectors, ASourceReadThatFailsOrComesShortKeepsTheOldFile) {
  std::vector<TVectorRecord> job = {Rec(11, 0, 0)};
  for (int i = 0; i < 19999; ++i) job.push_back(Rec(10, float(i % 500), float(i / 500)));
  WriteRecordFile("JOB.TMP", job);
  const int64_t sourceBytes = int64_t(job.size()) * kVectorRecordSize;
  const std::string old("old text\0\xff", 10);
  for (const int64_t readable : {int64_t(100 * kVectorRecordSize + 5), sourceBytes / 2, sourceBytes - 1}) {
    for (const int err : {EIO, 0}) {
      SCOPED_TRACE(std::to_string(readable) + " bytes readable" + (err == 0 ? ", cut short" : ", failing disk"));
      Put("OUT.TXT", old);
      ErrorCode = 0;
      plat::gReadLimitErrno = err;
      plat::gReadBytesLeft = readable;
      EXPECT_FALSE(WriteAsciiVectorFile("JOB.TMP", "OUT.TXT"));
      plat::gReadBytesLeft = -1;
      EXPECT_EQ(Text("OUT.TXT"), old);
      EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.TXT.$$$"));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailureFile, "JOB.TMP");
      EXPECT_EQ(LastIoFailure, err == 0 ? 100 : 5);
    }
  }
  EXPECT_TRUE(Boxes().empty()) << "the command's loop tells the failure";
  ErrorCode = 0;
  plat::gReadBytesLeft = sourceBytes;
  EXPECT_TRUE(WriteAsciiVectorFile("JOB.TMP", "OUT.TXT")) << "every byte readable";
  EXPECT_EQ(ErrorCode, 0);
  const std::string text = Text("OUT.TXT");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20000) << "a line per record";
}

}  // namespace

}  // namespace ascii_vectors_test

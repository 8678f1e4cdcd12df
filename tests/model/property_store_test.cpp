// The object property store.
#include "model/property_store.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/drawing_test_support.h"
#include "support/arc_sampler_settings.h"

namespace property_store_test {

namespace {

using drawtest::Rec;

class PropertyStoreTest : public drawtest::DrawingFolderTest {};

TEST_F(PropertyStoreTest, NextNumberFollowsTheHighestObjectLine) {
  EXPECT_EQ(GetNextObjectNumber(), 1);  // missing store: created empty
  EXPECT_TRUE(Exists("EIGENSCH.TMP"));
  WriteFile("EIGENSCH.TMP", "#000003\r\nBOHRUN 1\r\n#000017\r\n#000005\r\nTASCHE 2\r\n");
  EXPECT_EQ(GetNextObjectNumber(), 18);
  WriteFile("EIGENSCH.TMP", "#abcdef\r\n#0000x1\r\n");
  EXPECT_EQ(GetNextObjectNumber(), 1);
}

TEST_F(PropertyStoreTest, RewritingKeepsPlacesAndAppendsNewObjects) {
  WriteFile("EIGENSCH.TMP", "#000003\r\nBOHRUN 1\r\n#000017\r\nTASCHE 2 3\r\n#000005\r\n");
  TPropertyLines lines;
  SetPropertyLine(lines, "SENKUN", "4.5 \"a b\"");
  WriteObjectProperties(17, lines);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "#000003\r\nBOHRUN 1\r\n#000017\r\nSENKUN 4.5 \"a b\"\r\n#000005\r\n");
  EXPECT_EQ(ReadFile("EIGENSCH.BAK"), "#000003\r\nBOHRUN 1\r\n#000017\r\nTASCHE 2 3\r\n#000005\r\n");
  WriteObjectProperties(18, lines);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"),
            "#000003\r\nBOHRUN 1\r\n#000017\r\nSENKUN 4.5 \"a b\"\r\n#000005\r\n#000018\r\nSENKUN 4.5 \"a b\"\r\n");
  DeleteObjectProperties(3);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "#000017\r\nSENKUN 4.5 \"a b\"\r\n#000005\r\n#000018\r\nSENKUN 4.5 \"a b\"\r\n");
}

TEST_F(PropertyStoreTest, ReadingLinesAndKinds) {
  WriteFile("EIGENSCH.TMP", "#000001\r\n#000002\r\nSCHR\x8EG 1 2\r\n#000003\r\nNOTAKIND 1\r\n#000004\r\n" +
                                std::string(300, 'R') + "\r\n");
  EXPECT_EQ(GetObjectPropertyKind(1), 0);  // followed by an object line: no property line
  EXPECT_EQ(GetObjectPropertyKind(2), -995);
  EXPECT_EQ(GetObjectPropertyKind(3), 0);
  EXPECT_EQ(GetObjectPropertyKind(9), 0);
  TPropertyLines lines;
  ReadObjectPropertyLine(4, lines);
  EXPECT_EQ(lines.line.size(), 255u);
  ReadObjectPropertyLine(1, lines);
  EXPECT_TRUE(lines.line.empty());
}

// Objects merged in one rewrite give the store, the backup's absence of
// harm and the numbers that writing them one by one gives: random stores
// with repeated and line-less objects, random sections with taken numbers,
// empty lines and numbers given twice.
TEST_F(PropertyStoreTest, AMergeInOneRewriteEqualsWritingObjectByObject) {
  uint32_t seed = 2026;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string store;
    const uint32_t stored = next(12);
    for (uint32_t i = 0; i < stored; ++i) {
      std::string line;
      BuildObjectNumberLine(int32_t(1 + next(15)), line, 255);
      store += line + "\r\n";
      if (next(3) != 0) store += "BOHRUN " + std::to_string(next(100)) + "\r\n";
    }
    std::vector<std::pair<int32_t, std::string>> section;
    const uint32_t merged = 1 + next(10);
    for (uint32_t i = 0; i < merged; ++i)
      section.emplace_back(int32_t(1 + next(18)), next(4) == 0 ? "" : "TASCHE " + std::to_string(i));
    // Object by object, as the merge read and wrote the store before.
    WriteFile("EIGENSCH.TMP", store);
    std::vector<int32_t> oneByOne;
    for (const auto& [n, text] : section) {
      TPropertyLines existing;
      ReadObjectPropertyLine(n, existing);
      oneByOne.push_back(existing.line.empty() ? n : GetNextObjectNumber());
      WriteObjectProperties(oneByOne.back(), TPropertyLines{text});
    }
    const std::string expected = ReadFile("EIGENSCH.TMP");
    // In one rewrite.
    WriteFile("EIGENSCH.TMP", store);
    TPropertyMerge merge;
    std::vector<int32_t> together;
    for (const auto& [n, text] : section) {
      together.push_back(merge.HasLine(n) ? merge.NextNumber() : n);
      merge.Put(together.back(), text);
    }
    merge.Write();
    EXPECT_EQ(together, oneByOne);
    EXPECT_EQ(ReadFile("EIGENSCH.TMP"), expected) << store;
    EXPECT_EQ(ReadFile("EIGENSCH.BAK"), store) << "the backup holds the store before the merge";
  }
}

// A held store answers as the file does, sees a rewrite made through the
// store at once and is read from the file again after its release.
TEST_F(PropertyStoreTest, HeldLinesAnswerAsTheFileAndFollowRewrites) {
  const std::string store = "#000001\r\n#000002\r\nKOZYLI 1 2\r\n#000002\r\nRELIEF 9\r\nBOHRUN 3\r\n#000004\r\n" +
                            std::string(300, 'R') + "\r\n#000005\r\nTASCHE 7";
  WriteFile("EIGENSCH.TMP", store);
  std::vector<std::string> plain;
  TPropertyLines lines;
  for (int32_t n : {-1, 0, 1, 2, 3, 4, 5}) {
    ReadObjectPropertyLine(n, lines);
    plain.push_back(lines.line);
  }
  HoldPropertyStoreLines();
  for (int k = 0; k < 2; ++k) {
    size_t i = 0;
    for (int32_t n : {-1, 0, 1, 2, 3, 4, 5}) {
      ReadObjectPropertyLine(n, lines);
      EXPECT_EQ(lines.line, plain[i++]) << "object " << n;
    }
  }
  EXPECT_EQ(GetObjectPropertyKind(2), -987);
  ClearPropertyLines(lines);
  SetPropertyLine(lines, "SAND__", "3");
  WriteObjectProperties(2, lines);
  EXPECT_EQ(GetObjectPropertyKind(2), -979);
  DeleteObjectProperties(5);
  ReadObjectPropertyLine(5, lines);
  EXPECT_TRUE(lines.line.empty());
  ReleasePropertyStoreLines();
  WriteFile("EIGENSCH.TMP", "#000002\r\nBALLFL 1\r\n");
  EXPECT_EQ(GetObjectPropertyKind(2), -968);
}

// A store missing when the hold begins gives empty lines, and one written
// through the store during the hold is read.
TEST_F(PropertyStoreTest, HeldLinesOfAMissingStore) {
  HoldPropertyStoreLines();
  EXPECT_EQ(GetObjectPropertyKind(1), 0);
  TPropertyLines lines;
  SetPropertyLine(lines, "KONTUR", "1");
  WriteObjectProperties(1, lines);
  EXPECT_EQ(GetObjectPropertyKind(1), -975);
  ReleasePropertyStoreLines();
}

TEST_F(PropertyStoreTest, AnUnreadableBackupKeepsTheOldStoreWhole) {
  const std::string old = "#000001\r\nBOHRUN 1\r\n";
  WriteFile("EIGENSCH.TMP", old);
  // The backup name is taken by a folder: the store cannot be moved to it.
  std::filesystem::create_directory(Host("EIGENSCH.BAK"));
  TPropertyLines lines;
  SetPropertyLine(lines, "TASCHE", "9");
  WriteObjectProperties(2, lines);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), old);
  ErrorCode = 0;
}

TEST_F(PropertyStoreTest, SetPropertyLineOnlyReplacesTheSameKey) {
  TPropertyLines lines;
  SetPropertyLine(lines, "BOHRUN", "1");
  SetPropertyLine(lines, "TASCHE", "2");
  EXPECT_EQ(lines.line, "BOHRUN 1");
  SetPropertyLine(lines, "BOHRUN", std::string(300, '7'));
  EXPECT_EQ(lines.line.size(), 255u);
}

TEST(PropertyTextParsing, NumbersWordsAndFields) {
  std::string text = " 1.5 -2 a";
  EXPECT_FLOAT_EQ(TakeNextNumberFromText(text, 128), 1.5f);
  EXPECT_EQ(text, " -2 a");
  EXPECT_FLOAT_EQ(TakeNextNumberFromText(text, 128), -2.0f);
  EXPECT_EQ(text, " a");
  EXPECT_FLOAT_EQ(TakeNextNumberFromText(text, 128), 0.0f);
  EXPECT_EQ(text, " a");
  text = " 1,5 7";
  EXPECT_FLOAT_EQ(TakeNextNumberFromText(text, 128), 0.0f);  // a run that does not parse is removed
  EXPECT_EQ(text, " 7");
  text = " 300 -40000 12.6";
  EXPECT_EQ(TakeNextByteFromText(text, 128), 0);
  EXPECT_EQ(TakeNextIntegerFromText(text, 128), 0);
  EXPECT_EQ(TakeNextIntegerFromText(text, 128), 13);

  text = "  \"one two\" \"three\" x";
  std::string word;
  TakeNextWordFromText(text, 128, word);
  EXPECT_EQ(word, "one two");
  TakeNextWordFromText(text, 128, word);
  EXPECT_EQ(word, "three");
  EXPECT_EQ(text, " x");
  text = "   ";
  TakeNextWordFromText(text, 128, word);
  EXPECT_EQ(word, "");
  EXPECT_EQ(text, "   ");
  text = " \"\" \"b c\" 4";  // an empty text is taken out, not read again as the next word
  TakeNextWordFromText(text, 128, word);
  EXPECT_EQ(word, "");
  TakeNextWordFromText(text, 128, word);
  EXPECT_EQ(word, "b c");
  EXPECT_EQ(text, " 4");

  std::string field;
  GetPropertyField("BOHRUN 1 2", "BOHRUN", field, 128);
  EXPECT_EQ(field, " 1 2");
  GetPropertyField("TASCHE 1", "BOHRUN", field, 128);
  EXPECT_EQ(field, "");
}

TEST(ObjectNumbers, CodingInZ) {
  const struct {
    float z;
    int32_t n;
  } cases[] = {{-1000, -1},     {-1001, 1},         {-32999, 31999}, {-33000, -1},
               {0, -1},         {-1042.4f, 42},     {-1000.4f, -1},  {-1000.6f, 1},
               {-32999.4f, 31999}, {-32999.6f, -1},  {NAN, -1}};  // -32999.6 would round to 32000
  for (const auto& c : cases) EXPECT_EQ(DecodeObjectNumberFromZ(c.z), c.n) << c.z;
  float z = 5;
  EncodeObjectNumberInZ(0, z);
  EXPECT_EQ(z, 5);
  EncodeObjectNumberInZ(42, z);
  EXPECT_EQ(z, -1042);
  std::string line;
  BuildObjectNumberLine(42, line, 255);
  EXPECT_EQ(line, "#000042");
}

TEST_F(PropertyStoreTest, ContourClasses) {
  int32_t number = 0;
  WriteFile("A.TMP", drawtest::Bytes({Rec(11, 1, 1, -1007), Rec(10, 1, 1)}));
  EXPECT_EQ(ClassifyContoursInFile("A.TMP", 0, number), kClassSinglePoint);
  EXPECT_EQ(number, 7);
  WriteFile("A.TMP", drawtest::Bytes({Rec(11, 0, 0, -2), Rec(10, 5, 0), Rec(10, 5, 5), Rec(10, 0, 0)}));
  EXPECT_EQ(ClassifyContoursInFile("A.TMP", 0, number), kClassClosed);
  EXPECT_EQ(number, -2);
  WriteFile("A.TMP", drawtest::Bytes({Rec(11, 0, 0), Rec(10, 5, 0), Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 0, 0.0005f)}));
  EXPECT_EQ(ClassifyContoursInFile("A.TMP", 0, number), kClassClosed | kClassOpen);
}

// A contour closed by a curve ends where its curve ends: closed by a Bezier
// segment or a builder curve it is closed, a Bezier ending elsewhere leaves
// it open; a record-form circle and a circle of arcs about the centre are
// closed.
TEST_F(PropertyStoreTest, ContoursClosedByACurveAreClosed) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    int expected;
  } cases[] = {
      {"Bezier back to the start", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(14, 10, 10), Rec(15, 0, 10), Rec(16, 0, 0)},
       kClassClosed},
      {"builder curve back to the start", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(25, 5, 10), Rec(26, 0, 0)}, kClassClosed},
      {"Bezier ending elsewhere", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(14, 10, 10), Rec(15, 0, 10), Rec(16, 5, 5)},
       kClassOpen},
      {"record-form circle", {Rec(11, 10, 0), Rec(20, 10, 10, -1), Rec(21, 0, 6.2831853f), Rec(10, 10, 0)},
       kClassClosed},
      {"circle of arcs", {Rec(11, 10, 0), Rec(19, 0, 0, 1), Rec(10, -10, 0), Rec(19, 0, 0, 1), Rec(10, 10, 0)},
       kClassClosed},
      // An arc from the current point ends where it ends, which no record holds.
      {"circle as one arc", {Rec(11, 10, 0), Rec(13, 10, 3.1415927f, 6.2831853f)}, kClassClosed},
      {"line out, half circle back", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, 0, 3.1415927f)}, kClassClosed},
      {"half circle ending away", {Rec(11, 0, 0), Rec(13, 5, 3.1415927f, 3.1415927f)}, kClassOpen},
  };
  for (const auto& c : cases) {
    int32_t number = 0;
    WriteFile("A.TMP", drawtest::Bytes(c.records));
    EXPECT_EQ(ClassifyContoursInFile("A.TMP", 0, number), c.expected) << c.what;
  }
}

TEST_F(PropertyStoreTest, AssigningNumbersEveryContourAndKeepsValidOnes) {
  WriteFile("EIGENSCH.TMP", "#000004\r\nBOHRUN 1\r\n");
  WriteFile("A.TMP", drawtest::Bytes({Rec(11, 0, 0, 0), Rec(10, 1, 0), Rec(11, 0, 0, -1002), Rec(10, 1, 0),
                                      Rec(11, 0, 0, -33000), Rec(10, 1, 0)}));
  WriteFile("ROSICH.TMR", "relief");
  AssignPropertiesToContours("A.TMP", "TASCHE", "1.5", true);
  auto records = drawtest::Records(ReadFile("A.TMP"));
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(float(records[0].z), -1005);
  EXPECT_EQ(float(records[2].z), -1002);
  EXPECT_EQ(float(records[4].z), -1006);
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"),
            "#000004\r\nBOHRUN 1\r\n#000005\r\nTASCHE 1.5\r\n#000002\r\nTASCHE 1.5\r\n#000006\r\nTASCHE 1.5\r\n");
  EXPECT_EQ(ReadFile("RO000005.TMR"), "relief");  // the first contour gets the work copy
  EXPECT_FALSE(Exists("RO000002.TMR"));
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

}  // namespace

}  // namespace property_store_test

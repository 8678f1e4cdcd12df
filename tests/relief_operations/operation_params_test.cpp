// The parameter line form: numbers and names as the line holds them and as
// they read back, keyword and kind of every operation kind (the code-page
// keywords as bytes), a long line that keeps its trailing mode, a line too
// long to keep refused, and short lines.
#include "relief/operations/operation_params.h"

#include <cfloat>
#include <cmath>
#include <set>

#include "relief/operations/texture_operation_params.h"
#include "relief_operations/operation_test_support.h"

namespace operation_params_test {

namespace {

using OperationParams = optest::OperationTest;

TEST(ParamNumbers, WrittenFormAndReadBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {4, "4"},          {2.5, "2.5"},      {0.25, "0.25"}, {1.234, "1.234"},   {-25, "-25"},
      {0, "0"},          {1.2345f, "1.235"}, {132, "132"},  {-0.0001, "0"},     {0.0005f, "0.001"},
      {-2.5004, "-2.5"}, {100000, "100000"}, {NAN, "0"},    {INFINITY, "0"},
  };
  for (const auto& c : cases) {
    const std::string text = FormatParamNumber(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    std::string rest = " " + text;
    EXPECT_FLOAT_EQ(TakeNextNumberFromText(rest, kPropertyLineMax), std::stof(c.text)) << c.value;
  }
  // The largest floats come back whole (no cut after 20 characters).
  for (float big : {1e20f, -3e38f, FLT_MAX}) {
    std::string rest = FormatParamNumber(big);
    EXPECT_EQ(TakeNextNumberFromText(rest, kPropertyLineMax), big) << big;
  }
}

TEST(ParamNames, QuotedNamesRoundTrip) {
  const struct {
    std::string name;
    std::string written;
    std::string read;
  } cases[] = {
      {"Mein Relief 2.HRL", "\"Mein Relief 2.HRL\"", "Mein Relief 2.HRL"},
      {"", "\"\"", ""},
      {"C:\\A B\\x.PLI", "\"C:\\A B\\x.PLI\"", "C:\\A B\\x.PLI"},
      // What the line cannot hold is left out rather than break the line.
      {"a\"b\r\nc", "\"abc\"", "abc"},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    float after = 7;
    const TParamSlot slots[] = {TextSlot(name), RealSlot(after)};
    const std::string text = BuildParamText(slots);
    EXPECT_EQ(text, c.written + " 7");
    std::string rest = " " + text;
    name = "x";
    after = 0;
    TakeParamSlots(rest, slots);
    EXPECT_EQ(name, c.read);
    EXPECT_EQ(after, 7) << "the value after the name";
  }
  // A stored line with line ends inside a name (a lone CR): the name reads
  // without them, as it is written back.
  const std::pair<std::string, std::string> stored[] = {{" \r 7", ""}, {" \"a\rb\n\" 7", "ab"}};
  for (const auto& [line, read] : stored) {
    std::string name = "x", rest = line;
    float after = 0;
    const TParamSlot slots[] = {TextSlot(name), RealSlot(after)};
    TakeParamSlots(rest, slots);
    EXPECT_EQ(name, read);
    EXPECT_EQ(after, 7);
    EXPECT_EQ(BuildParamText(slots), "\"" + read + "\" 7");
  }
}

// An empty name between other values, written and read back through the store.
TEST_F(OperationParams, AnEmptyNameReadsBackEmpty) {
  PutChain();
  TLineEngravingParams p;
  p.endShape = 0;
  p.lowerLimit = 1.5f;
  ASSERT_TRUE(WriteLineEngravingParams(kVectorStoreName, p));
  EXPECT_EQ(Store(), "#000001\r\nLINGRA \"\" 0 4 1.5 3\r\n");
  TLineEngravingParams back;
  back.profileName = "old";
  ReadLineEngravingParams(1, back);
  EXPECT_EQ(back.profileName, "");
  EXPECT_EQ(back.endShape, 0);
  EXPECT_FLOAT_EQ(back.lowerLimit, 1.5f);
  EXPECT_EQ(back.lineKind, 3);
}

TEST(OperationKinds, KeywordAndKindOfEveryKind) {
  std::set<std::string> keywords;
  for (TPropertyKind kind = -999; kind <= -957; ++kind) {
    const std::string keyword = PropertyKindKeyword(kind);
    ASSERT_EQ(keyword.size(), 6u) << kind;
    keywords.insert(keyword);
    EXPECT_EQ(PropertyKindOfLine(keyword), kind) << keyword;
    EXPECT_EQ(PropertyKindOfLine(keyword + " 1 \"a\" 4"), kind) << keyword;
  }
  EXPECT_EQ(keywords.size(), 43u) << "every kind has a keyword of its own";
  // The keywords of the code page, byte for byte (DOS: 0x8E, 0x9A).
  EXPECT_EQ(std::string(PropertyKindKeyword(-995)), std::string("SCHR\x8E" "G"));
  EXPECT_EQ(std::string(PropertyKindKeyword(-974)), std::string("EINF\x9A" "G"));
  EXPECT_EQ(PropertyKindOfLine("SCHR\xC4G 1"), 0) << "the Windows spelling is no keyword";
  EXPECT_EQ(PropertyKindOfLine("EINF\xDCG 1"), 0);
  const struct {
    const char* keyword;
    TPropertyKind kind;
  } spots[] = {{"BOHRUN", -999}, {"TASCHE", -996}, {"RELIEF", -990}, {"GITTER", -984}, {"SAND__", -979},
               {"KONTUR", -975},  {"RKETTE", -966}, {"SCULPT", -958}, {"STREUF", -957}};
  for (const auto& s : spots) EXPECT_EQ(PropertyKindOfLine(s.keyword), s.kind) << s.keyword;
  for (const char* none : {"", "RELIE", "relief", "XXXXXX", "#00001"}) EXPECT_EQ(PropertyKindOfLine(none), 0) << none;
  EXPECT_STREQ(PropertyKindKeyword(-1000), "");
  EXPECT_STREQ(PropertyKindKeyword(-956), "");
  EXPECT_STREQ(PropertyKindKeyword(0), "");
}

TEST_F(OperationParams, KindsOfObjectsInTheStore) {
  PutStore("#000001\r\nSCHR\x8EG 1 2\r\n#000002\r\nEINF\x9AG \"L.TMP\" 4\r\n#000003\r\n#000004\r\nRKETTE 3\r\n");
  EXPECT_EQ(GetObjectPropertyKind(1), -995);
  EXPECT_EQ(GetObjectPropertyKind(2), -974);
  EXPECT_EQ(GetObjectPropertyKind(3), 0) << "no property line";
  EXPECT_EQ(GetObjectPropertyKind(4), -966);
  EXPECT_EQ(GetObjectPropertyKind(5), 0) << "no object";
}

// A line of 200 characters keeps the mode at its end: read only to 128
// characters the mode would be lost and read as 0, copy, which replaces the
// relief region.
TEST_F(OperationParams, ALongLineKeepsItsTrailingMode) {
  const std::string name(180, 'N');
  const std::string line = "RELIEF \"" + name + "\" 1.5 2.5 0 1 1 1 90 5";
  ASSERT_GE(line.size(), 200u);
  PutStore("#000003\r\n" + line + "\r\n#000004\r\nSAND__ 1\r\n");
  TReliefInsertParams p;
  ReadReliefInsertParams(3, p);
  EXPECT_EQ(p.mode, 5);
  EXPECT_EQ(p.fileName, name);
  EXPECT_FLOAT_EQ(p.position.y, 2.5f);

  // The same through the writer: a name of 190 characters (the numbers take
  // their 3 decimals: the line stays within 255).
  PutChain(-1009);
  p.fileName = std::string(190, 'M');
  p.mode = 2;
  ASSERT_TRUE(WriteReliefInsertParams(kVectorStoreName, p));
  TReliefInsertParams back;
  ReadReliefInsertParams(9, back);
  EXPECT_EQ(back.fileName, p.fileName);
  EXPECT_EQ(back.mode, 2);
}

// A line the store cannot keep whole is not written: no number, no line, the
// relief copy left for the caller; message 5150.
TEST_F(OperationParams, ALineTooLongIsRefused) {
  PutStore("#000001\r\nBOHRUN 1\r\n");
  PutChain(0);
  WriteFile(kObjectReliefWorkName, "copy");
  TReliefInsertParams p;
  p.fileName = std::string(240, 'L');
  Answer("key Enter\n");
  EXPECT_FALSE(WriteReliefInsertParams(kVectorStoreName, p));
  EXPECT_EQ(ErrorCode, kErrorParamLineTooLong);
  EXPECT_TRUE(TranscriptShows(kMsgParamLineTooLong)) << Transcript();
  EXPECT_EQ(Store(), "#000001\r\nBOHRUN 1\r\n");
  EXPECT_EQ(float(Get(kVectorStoreName)[0].z), 0) << "the chain is not numbered";
  EXPECT_TRUE(Exists(kObjectReliefWorkName));
  ErrorCode = 0;

  // 255 characters exactly are kept.
  std::string name;
  const TParamSlot slots[] = {TextSlot(name)};
  name = std::string(255 - 9, 'K');  // "GITTER " and the quotes
  ASSERT_TRUE(WriteParamSlots(kVectorStoreName, "GITTER", slots));
  std::string text;
  ASSERT_TRUE(ReadOperationParams(2, "GITTER", text));
  EXPECT_EQ(text.size(), 255u - 6);
  name.clear();
  ReadParamSlots(2, "GITTER", slots);
  EXPECT_EQ(name.size(), 246u);
}

// With object 31999 in the store no number is left: a chain without one is
// refused (message 5735; a number 32000 would decode to none, the chain
// would stay a plain contour and its line an orphan); a numbered chain
// still gets its line.
TEST_F(OperationParams, NoNumberLeftRefusesAnUnnumberedChain) {
  PutStore("#031998\r\nBOHRUN 1\r\n");
  EXPECT_TRUE(RequireFreeObjectNumber());
  PutStore("#031999\r\nBOHRUN 1\r\n");
  PutChain(0);
  Answer("key Enter\n");
  float lower = 2;
  const TParamSlot slots[] = {RealSlot(lower)};
  EXPECT_FALSE(WriteParamSlots(kVectorStoreName, "KONTUR", slots));
  EXPECT_TRUE(TranscriptShows(kMsgNoObjectNumberLeft)) << Transcript();
  EXPECT_EQ(Store(), "#031999\r\nBOHRUN 1\r\n");
  EXPECT_EQ(float(Get(kVectorStoreName)[0].z), 0) << "the chain is not numbered";

  PutChain(-1009);
  EXPECT_TRUE(WriteParamSlots(kVectorStoreName, "KONTUR", slots));
  EXPECT_EQ(Store(), "#031999\r\nBOHRUN 1\r\n#000009\r\nKONTUR 2\r\n");
}

// A line of the kind that ends early reads 0 and empty for what is missing;
// an object without a line of the kind (none, another kind, an empty one)
// gets the defaults.
TEST_F(OperationParams, ShortAndMissingLines) {
  PutStore("#000001\r\nSAND__ 1.5\r\n#000002\r\nRKETTE 1 2 3\r\n#000003\r\nSAND__\r\n#000004\r\n");
  TSandParams sand;
  ReadSandParams(1, sand);
  EXPECT_FLOAT_EQ(sand.lowerLimit, 1.5f);
  EXPECT_EQ(sand.scatterHeight, 0);
  EXPECT_EQ(sand.scatterDensity, 0);
  EXPECT_EQ(sand.mode, 0);
  for (int32_t n : {2, 3, 4, 5}) {
    ReadSandParams(n, sand);
    EXPECT_FLOAT_EQ(sand.scatterHeight, 0.2f) << n;
    EXPECT_EQ(sand.mode, 4) << n;
  }
  std::string text = "x";
  EXPECT_FALSE(ReadOperationParams(2, "SAND__", text));
  EXPECT_EQ(text, "");
}

// Without a store every reader fills its defaults.
TEST_F(OperationParams, NoStoreGivesDefaults) {
  std::filesystem::remove(Host(kPropertyStoreName));
  TChainParams chain;
  chain.mode = 0;
  ReadChainParams(1, chain);
  EXPECT_EQ(chain.mode, 1);
  EXPECT_EQ(chain.chainType, 3);
}

}  // namespace

}  // namespace operation_params_test

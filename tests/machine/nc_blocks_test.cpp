// NC blocks: numbering modes, line ends, the output buffer, the number
// formats of the dialects, rounding and the point and angle words.
#include "machine/nc_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <utility>
#include <string>

#include "frame/checked_files.h"
#include "machine/nc_dialect_words.h"
#include "machine/nc_test_support.h"
#include "support/work_folder.h"

namespace nc_blocks_test {

namespace {

using nctest::Buffered;
using nctest::MakeState;

TEST(NcNumberTest, FormatsOfTheDialects) {
  struct TCase {
    int dialect;
    float value;
    const char* expected;
  };
  const TCase cases[] = {
      {0, 12.0f, "12"},        {4, 12.0f, "12."},       {23, 12.0f, "12.0"},    {26, 12.0f, "12.0"},
      {42, 12.0f, "12.0"},     {31, 12.0f, "12.00"},    {9, 12.0f, "12000"},    {87, 12.0f, "+12000"},
      {87, 12.5f, "+12500"},   {87, -0.3f, "-300"},     {0, 12.5f, "12.5"},     {0, 0.05f, "0.05"},
      {0, -3.25f, "-3.25"},    {0, 12.505f, "12.505"},  {0, 10.25f, "10.25"},   {23, 12.5f, "12.5"},
      {25, 12.0f, "12."},      {25, 12.25f, "12.25"},   {45, 0.5f, "0.5"},      {26, 12.25f, "12.25"},
      {31, 12.5f, "12.50"},    {80, 25.4f, "1"},        {80, 12.7f, "0.5"},     {42, 5.5f, "5.5"},
      {0, 0.0f, "0"},          {0, -0.0f, "0"},         {0, -0.0001f, "0"},     {9, -1.5f, "-1500"},
      {0, -12345.501f, "-12345.501"},  // wider than the field: no digit is lost
      {0, 100000.0f, "100000."},        {0, 1000000.0f, "1000000."},
      {48, 123456.78f, "123456.781"},
      {100, 12.0f, "12"},      // the generic dialect takes the general format
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    EXPECT_EQ(FormatNcNumber(*st, c.value), c.expected) << "dialect " << c.dialect << " value " << c.value;
  }
}

// Exact halves of the last decimal go to the even digit (a float's value,
// not its product with 10^d, decides), and a text at, above or below its
// field's width keeps or cuts its trailing zeros as the form says.
TEST(NcNumberTest, HalvesAndFieldEdgesOfTheMillimetreForms) {
  struct TCase {
    int dialect;
    float value;
    const char* expected;
  };
  const TCase cases[] = {
      // 3 decimals, zeros and the point cut (dialect 0) or a "." added (4)
      {0, 0.0625f, "0.062"},      {0, 0.1875f, "0.188"},      {0, -0.0625f, "-0.062"},
      {0, 0.0005f, "0.001"},      {0, -0.0005f, "-0.001"},    {0, -0.00049f, "0"},
      {0, 12345.678f, "12345.678"}, {0, -9999.999f, "-9999.999"}, {0, 123456.5f, "123456.5"},
      {0, -10000.5f, "-10000.5"}, {0, 1234567.0f, "1234567."}, {0, 1e30f, "1000000015047466219876688855040.000"},
      {4, 3.0f, "3."},            {4, 0.0625f, "0.062"},
      // 3 decimals, one kept
      {23, 0.0625f, "0.062"},     {23, 3.0f, "3.0"},          {23, -3.0f, "-3.0"},
      // 4 decimals, the point kept
      {25, 0.03125f, "0.0312"},   {25, 3.0f, "3."},           {25, -0.00006103515625f, "-0.0001"}, {25, -0.00003f, "0."},
      // 4 decimals, one kept
      {26, 0.03125f, "0.0312"},   {26, 3.0f, "3.0"},          {26, 123456.5f, "123456.5"},
      {26, 1234567.0f, "1234567."},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    EXPECT_EQ(FormatNcNumber(*st, c.value), c.expected) << "dialect " << c.dialect << " value " << c.value;
  }
}

// Rounding to the output resolution: halves of a step to the even step;
// values past the integer range stop at its ends, NaN becomes 0.
TEST(NcNumberTest, ResolutionRoundingOfHalvesAndExtremes) {
  struct TCase {
    int dialect;
    float value;
    float expected;
  };
  const TCase cases[] = {
      {0, 0.0625f, 0.062f},  {0, -0.0625f, -0.062f}, {0, 0.1875f, 0.188f}, {25, 0.03125f, 0.0312f},
      {0, 1e30f, static_cast<float>(static_cast<double>(INT64_MAX) / 1000.0)},
      {0, -3e38f, static_cast<float>(static_cast<double>(INT64_MIN) / 1000.0)},
      {0, 0.0f, 0.0f},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    float v = c.value;
    RoundToNcResolution(*st, v);
    EXPECT_EQ(v, c.expected) << "dialect " << c.dialect << " value " << c.value;
  }
  auto st = MakeState(0);
  float v = std::nanf("");
  RoundToNcResolution(*st, v);
  EXPECT_EQ(v, 0.0f);
}

// A carry that adds a whole digit, and a number appended to a text that is
// nearly full: the text ends at its capacity, cut like any other word, and
// the bytes before the number stay as they were.
TEST(NcNumberTest, CarriesAndAppendingToANearlyFullText) {
  struct TCase {
    int dialect;
    float value;
    const char* expected;
  };
  const TCase carries[] = {
      {0, 9.9996f, "10"},   {0, 99.9996f, "100"},   {0, -999.9996f, "-1000"}, {23, 9.9996f, "10.0"},
      {26, 9.99996f, "10.0"}, {0, 1234.5f, "1234.5"}, {0, 0.1f, "0.1"},        {25, 10.0f, "10."},
  };
  for (const TCase& c : carries) {
    auto st = MakeState(c.dialect);
    EXPECT_EQ(FormatNcNumber(*st, c.value), c.expected) << "dialect " << c.dialect << " value " << c.value;
  }
  auto st = MakeState(0);
  for (const size_t used : {size_t{470}, size_t{480}, size_t{481}, size_t{505}, size_t{511}, size_t{512}}) {
    TNcText t;
    std::memset(t.Chars, '#', sizeof t.Chars);
    t.Size = used;
    AddNcNumber(*st, -1234.567f, t);
    const std::string full = "-1234.567";
    const size_t room = sizeof t.Chars - used;
    const size_t kept = std::min(room, full.size());
    ASSERT_EQ(t.Size, used + kept) << "used " << used;
    EXPECT_EQ(std::string(t.Chars + used, kept), full.substr(0, kept)) << "used " << used;
    EXPECT_EQ(std::string(t.Chars, used), std::string(used, '#')) << "used " << used;
  }
}

// X and Y rounded together come out as each rounded alone, halves and the
// integer range's ends included; the same value rounded again right after,
// at another dialect's step in between or with the other zero, as well.
TEST(NcNumberTest, PointRoundingEqualsRoundingEachCoordinate) {
  const float values[] = {0.0625f, -0.0625f, 0.1875f, 0.03125f, 0.03125f, 12.3456f, -7.0005f,
                          1e30f,   -3e38f,   0.0f,    -0.0f,    -0.0f,    0.0f};
  for (const float a : values) {
    for (const int dialect : {0, 25, 25, 0, 31, 0}) {
      auto st = MakeState(dialect);
      float x = a, y = -a / 3.0f;
      float ex = x, ey = y;
      RoundToNcResolution(*st, ex);
      RoundToNcResolution(*st, ey);
      RoundXYToNcResolution(*st, x, y);
      EXPECT_EQ(x, ex) << "dialect " << dialect << " value " << a;
      EXPECT_EQ(y, ey) << "dialect " << dialect << " value " << a;
      EXPECT_EQ(std::signbit(x), std::signbit(ex)) << "dialect " << dialect << " value " << a;
      EXPECT_EQ(std::signbit(y), std::signbit(ey)) << "dialect " << dialect << " value " << a;
    }
  }
}

// A value already on an output step comes back unchanged, as the quotient of
// its rounded step count gives it: zeros keep their sign, and values close
// to where the rounding leaves the double range stay exact.
TEST(NcNumberTest, ValuesOnAStepKeepTheirValue) {
  const float values[] = {0.125f, -0.125f, 0.0f, -0.0f, 1024.5f, -7.25f, 1.0e12f, 2.0e12f, -2.2e12f,
                          2251799813685.0f, 1.0e13f, 0.0005f, 0.0015f, 0.1f};
  for (const int dialect : {0, 25, 48}) {
    auto st = MakeState(dialect);
    const double steps = NcNumberSteps(NcWordsRow(dialect).Number);
    for (const float a : values) {
      const float expected = static_cast<float>(static_cast<double>(RoundHalfEven(double(a) * steps)) / steps);
      float v = a;
      RoundToNcResolution(*st, v);
      EXPECT_EQ(v, expected) << "dialect " << dialect << " value " << a;
      EXPECT_EQ(std::signbit(v), std::signbit(a)) << "dialect " << dialect << " value " << a;
    }
  }
}

TEST(NcNumberTest, RoundingTakesHalvesToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.5000001), 3);
  EXPECT_EQ(FormatRoundedInteger(2.5f), "2");
  EXPECT_EQ(FormatRoundedInteger(3.5f), "4");
  EXPECT_EQ(FormatRoundedInteger(-0.5f), "0");
  auto st = MakeState(48);  // resolution 0.01
  float a = 0.125f;
  float b = 0.375f;
  RoundToNcResolution(*st, a);
  RoundToNcResolution(*st, b);
  EXPECT_FLOAT_EQ(a, 0.12f);
  EXPECT_FLOAT_EQ(b, 0.38f);
  auto fine = MakeState(25);  // resolution 0.0001
  float c = 1.00004f;
  RoundToNcResolution(*fine, c);
  EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST(NcNumberTest, SmallHelpers) {
  EXPECT_EQ(FormatZeroPaddedInteger(12, 4), "0012");
  EXPECT_EQ(FormatZeroPaddedInteger(12345, 4), "12345");
  EXPECT_EQ(FormatToolOffsetWord(5), " D+05");
  EXPECT_EQ(FormatToolOffsetWord(12), " D+12");
  EXPECT_EQ(FormatToolOffsetWord(100), " D+100");
  EXPECT_EQ(GetNcBlockNumberLimit(67), 8999);
  EXPECT_EQ(GetNcBlockNumberLimit(87), 9999);
  EXPECT_EQ(GetNcBlockNumberLimit(30), 999999999);
  EXPECT_EQ(GetNcBlockNumberLimit(5), 99999);
}

TEST(NcBlockTest, FirstNumberedBlockOfEachDialectForm) {
  struct TCase {
    int dialect;
    int16_t mode;
    const char* expected;
  };
  const TCase cases[] = {
      {9, 1, "N000001 G0\r\n"},  {87, 1, "N0001 G0\r\n"}, {74, 1, ":10 G0\r\n"},
      {22, 1, "0 G0\r\n"},       {0, 1, "N1 G0\r\n"},     {1, 1, "N1 G0 *\r\n"},
      {24, 1, "N1 G0;\r\n"},     {48, 1, "G0\r\n"},       {0, 3, "N10 G0\r\n"},
      {74, 3, ":10 G0\r\n"},     {87, 3, "N0010 G0\r\n"}, {0, 0, "G0\r\n"},
      {99, 1, "1 G0\r\n"},       {0, 7, "G0\r\n"},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect, c.mode);
    WriteNcBlock(*st, "G0");
    EXPECT_EQ(Buffered(*st), c.expected) << "dialect " << c.dialect << " mode " << c.mode;
  }
}

// A block written in two parts is the block of the parts joined: the first
// blank of the whole dropped, the whole cut at 255 bytes with its number and
// line end, nothing written for nothing.
TEST(NcBlockTest, BlockOfTwoPartsIsTheBlockOfThePartsJoined) {
  const std::string longHead(300, 'H'), head200(200, 'H'), rest100(100, 'R');
  const std::pair<std::string, std::string> cases[] = {
      {"G1", " X1 Y2"}, {" ", " X1"}, {"", " Y2"}, {" ", ""}, {"", ""}, {"G1", ""},
      {longHead, " X1"}, {head200, rest100}, {" " + head200, rest100}, {std::string(254, 'H'), rest100},
  };
  for (const int mode : {0, 1}) {
    for (const auto& [head, rest] : cases) {
      auto joined = MakeState(0, mode);
      auto parts = MakeState(0, mode);
      WriteNcBlock(*joined, head + rest);
      WriteNcBlockOfParts(*parts, head, rest);
      EXPECT_EQ(Buffered(*parts), Buffered(*joined)) << "mode " << mode << " head " << head.size() << " rest " << rest;
      EXPECT_EQ(parts->BlockNumber, joined->BlockNumber);
    }
  }
  auto st = MakeState(0, 1);
  WriteNcBlockOfParts(*st, "G1", " X1");
  EXPECT_EQ(Buffered(*st), "N1 G1 X1\r\n");
}

// A block without a number still brings a block number past the dialect's
// limit back to 1, as a numbered one does.
TEST(NcBlockTest, UnnumberedBlockWrapsANumberPastTheLimit) {
  auto st = MakeState(0, 4);
  st->BlockNumber = st->BlockNumberLimit + 1;
  WriteNcBlock(*st, "A");
  EXPECT_EQ(st->BlockNumber, 1);
  st->NumberNextToolBlock = 1;
  WriteNcBlock(*st, "T1");
  EXPECT_EQ(Buffered(*st), "A\r\nN1 T1\r\n");
}

TEST(NcBlockTest, ModeThreeCountsInTensEverywhere) {
  auto st = MakeState(74, 3);
  WriteNcBlock(*st, "A");
  WriteNcBlock(*st, "B");
  EXPECT_EQ(Buffered(*st), ":10 A\r\n:20 B\r\n");
  auto st4 = MakeState(74, 1);
  WriteNcBlock(*st4, "A");
  WriteNcBlock(*st4, "B");
  EXPECT_EQ(Buffered(*st4), ":10 A\r\n:20 B\r\n");
}

TEST(NcBlockTest, ModesTwoAndFourNumberOnlyFlaggedBlocks) {
  auto st = MakeState(0, 2);
  WriteNcBlock(*st, "A");
  WriteNcBlock(*st, "B");
  st->NumberNextMove = 1;  // a rapid move begins
  WriteNcBlock(*st, "C");
  EXPECT_EQ(Buffered(*st), "N1 A\r\nB\r\nN2 C\r\n");
  auto st4 = MakeState(87, 4);
  WriteNcBlock(*st4, "A");
  st4->NumberNextToolBlock = 1;  // a tool word was built
  WriteNcBlock(*st4, "T1");
  WriteNcBlock(*st4, "B");
  EXPECT_EQ(Buffered(*st4), "A\r\nN0001 T1\r\nB\r\n");
}

TEST(NcBlockTest, NumbersWrapPastTheLimit) {
  auto st = MakeState(67, 1);
  st->BlockNumber = 8999;
  WriteNcBlock(*st, "A");
  WriteNcBlock(*st, "B");
  EXPECT_EQ(Buffered(*st), "N8999 A\r\nN1 B\r\n");
  auto st1 = MakeState(1, 3);
  st1->BlockNumber = 65535;
  WriteNcBlock(*st1, "A");
  WriteNcBlock(*st1, "B");
  EXPECT_EQ(Buffered(*st1), "N655350 A *\r\nN10 B *\r\n");
}

TEST(NcBlockTest, BlankTextsAndLongTexts) {
  auto st = MakeState(0, 1);
  WriteNcBlock(*st, " ");
  WriteNcBlock(*st, "");
  EXPECT_EQ(st->OutCount, 0);
  EXPECT_EQ(st->BlockNumber, 1);  // no number used
  WriteNcBlock(*st, "  ");
  EXPECT_EQ(Buffered(*st), "N1  \r\n");
  // A long text is cut so that the block with its number and line end
  // keeps 255 bytes: the line end never goes, or the next block would run on.
  for (const int mode : {0, 1, 3}) {
    auto st2 = MakeState(0, mode);
    WriteNcBlock(*st2, std::string(300, 'X'));
    WriteNcBlock(*st2, "G0");
    const std::string out = Buffered(*st2);
    const size_t first = out.find("\r\n");
    EXPECT_EQ(first, 253u) << "mode " << mode;
    EXPECT_EQ(out.find_first_not_of("NX0123456789 "), first) << "mode " << mode;
    EXPECT_EQ(out.substr(first + 2).find("G0\r\n") != std::string::npos, true) << out.substr(first + 2);
  }
}

class NcOutputFileTest : public ::testing::Test {
 protected:
  torvtest::TWorkFolder work_;
  std::string HostFile(const std::string& name) {
    std::ifstream in(work_.Path() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(NcOutputFileTest, BufferIsWrittenInPiecesBelowFiveThousandBytes) {
  auto st = MakeState(0, 0);
  ErrorCode = 0;
  AssignFileChecked(st->OutFile, "OUT.NC");
  RewriteFileChecked(st->OutFile, 1);
  ASSERT_EQ(ErrorCode, 0);
  std::string expected;
  for (int i = 0; i < 1200; ++i) {
    const std::string text = "G1 X" + std::to_string(i);
    WriteNcBlock(*st, text);
    expected += text + "\r\n";
    ASSERT_LT(st->OutCount, 5000);
  }
  EXPECT_GT(static_cast<size_t>(st->OutTotal), static_cast<size_t>(st->OutCount));  // flushed at least once
  FlushNcBuffer(*st);
  CloseFileChecked(st->OutFile);
  EXPECT_EQ(st->WriteFailed, 0);
  EXPECT_EQ(st->OutTotal, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(HostFile("OUT.NC"), expected);
}

TEST_F(NcOutputFileTest, AWriteFailureIsNotClearedByALaterFlush) {
  auto st = MakeState(0, 0);
  {
    std::ofstream(work_.Path() + "/RO.NC").close();
  }
  ErrorCode = 0;
  AssignFileChecked(st->OutFile, "RO.NC");
  ResetFileChecked(st->OutFile, 1, 0);  // read only: every write fails
  ASSERT_EQ(ErrorCode, 0);
  WriteNcBlock(*st, "G0 X1");
  FlushNcBuffer(*st);
  EXPECT_EQ(st->WriteFailed, 1);
  CloseFileChecked(st->OutFile);
  // A later flush that could succeed must not report the program as whole.
  AssignFileChecked(st->OutFile, "OK.NC");
  RewriteFileChecked(st->OutFile, 1);
  WriteNcBlock(*st, "G0 X2");
  FlushNcBuffer(*st);
  CloseFileChecked(st->OutFile);
  EXPECT_EQ(st->WriteFailed, 1);
  EXPECT_EQ(HostFile("OK.NC"), "");  // nothing written behind the gap
  ErrorCode = 0;
}

TEST(NcPointWordsTest, ModalWordsByDialect) {
  struct TCase {
    int dialect;
    const char* first;
    const char* repeated;
  };
  const TCase cases[] = {
      {0, " X10 Y5 Z-2", ""},
      {31, " X10.00 Y5.00 Z2.00", " X10.00 Y5.00 Z2.00"},
      {9, " X10000 Y5000 Z-2000", ""},
      {12, " X10 Y5 Z-2", ""},
      {11, " X-10 Z5 Y-2", ""},
      {44, "X10, Y 5, Z -2", ""},
      {74, " Z10 Y-5 X-2", ""},
      {25, " X10. Y5. Z2.", ""},
      {38, " X10. Y5.", ""},
      {87, " X+10000 Y+5000 Z-2000 D+03", ""},
  };
  for (const TCase& c : cases) {
    auto st = MakeState(c.dialect);
    st->LastToolStation = 3;
    TVectorRecord p{10, 10.0f, 5.0f, 2.0f};
    EXPECT_EQ(FormatPointWords(*st, p), c.first) << "dialect " << c.dialect;
    TVectorRecord q{10, 10.0f, 5.0f, 2.0f};
    EXPECT_EQ(FormatPointWords(*st, q), c.repeated) << "dialect " << c.dialect;
  }
}

TEST(NcPointWordsTest, OnlyChangedWordsAreWritten) {
  auto st = MakeState(0);
  TVectorRecord p{10, 10.0f, 5.0f, 2.0f};
  FormatPointWords(*st, p);
  TVectorRecord q{10, 10.0f, 7.0f, 2.0f};
  EXPECT_EQ(FormatPointWords(*st, q), " Y7");
  TVectorRecord r{10, 10.0004f, 7.0f, 2.0f};  // rounds to the last X
  EXPECT_EQ(FormatPointWords(*st, r), "");
  EXPECT_EQ(+st->LastPos.y, 7.0f);
}

TEST(NcPointWordsTest, SmallMovesWriteNothingInDialectsNineAndTwelve) {
  auto st = MakeState(12);
  TVectorRecord p{10, 1.0f, 1.0f, 0.0f};
  FormatPointWords(*st, p);
  TVectorRecord q{10, 1.0005f, 1.0f, 0.0f};
  EXPECT_EQ(FormatPointWords(*st, q), "");
  EXPECT_EQ(+st->LastPos.x, 1.0f);
}

TEST(NcPointWordsTest, RotaryAxisReplacesY) {
  auto st = MakeState(0);
  st->RotaryActive = 1;
  st->RotaryMode = 2;
  st->RotaryAxis = 1;
  st->RotaryFactor = static_cast<float>(2 * 57.29577951308232 / 40.0);
  TVectorRecord p{10, 0.0f, 10.0f, 0.0f};
  EXPECT_EQ(FormatPointWords(*st, p), " X0 A28.648");
  EXPECT_EQ(FormatYWord(*st, 10.0f), " A28.648");
  st->RotaryAxis = 4;  // no letter: no word
  EXPECT_EQ(FormatYWord(*st, 10.0f), "");
  st->RotaryMode = 1;
  st->RotaryAxis = 3;
  EXPECT_EQ(FormatXWord(*st, 10.0f), " C28.648");
}

TEST(NcPointWordsTest, CylinderModeTurnsIncrementally) {
  auto st = MakeState(32);
  st->RotaryActive = 1;
  st->RotaryIncremental = 1;
  st->RotaryMode = 3;
  st->RotaryFactor = 2.0f;
  st->LastPos = {0, 0.0f, 0.0f, 0.0f};
  TVectorRecord p{10, 1.0f, 3.0f, 2.0f};
  EXPECT_EQ(FormatPointWords(*st, p), " Z1. H-6. X-2.");
  EXPECT_EQ(+st->LastPos.y, 3.0f);
}

TEST(NcAngleWordsTest, SignsOfTheBAndCWords) {
  const float half = static_cast<float>(std::numbers::pi / 2);
  auto st = MakeState(39);
  st->AngleFactorB = 1.0f;
  st->AngleFactorC = -1.0f;  // the dialect record's SignC
  EXPECT_EQ(FormatAngleWords(*st, TVectorRecord{131, 0.0f, 0.0f, half}), " C-90");
  EXPECT_EQ(FormatAngleWords(*st, TVectorRecord{131, 0.0f, 0.0f, half}), "");
  auto st2 = MakeState(39);
  st2->AngleFactorC = -1.0f;
  EXPECT_EQ(FormatAngleWords(*st2, TVectorRecord{131, half, 0.0f, 0.0f}), " A90");
  auto other = MakeState(0);
  EXPECT_EQ(FormatAngleWords(*other, TVectorRecord{131, half, half, half}), "");
}

}  // namespace

}  // namespace nc_blocks_test

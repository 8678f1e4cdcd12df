// Number texts of NC words from a word row alone, without a run: the forms
// of the rows, the inline narrow forms beside an independent text of
// std::to_chars, rounding, fixed texts and the short text's capacity.
#include "machine/nc_numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace nc_numbers_test {

namespace {

TNcWordsRow RowOfForm(TNcNumberForm form, const char* wholeSuffix) {
  TNcWordsRow row = NcWordsRow(0);
  row.Number = form;
  row.WholeSuffix = wholeSuffix;
  return row;
}

TEST(NcNumbers, EveryFormFromItsRow) {
  struct TCase {
    TNcNumberForm form;
    const char* suffix;
    float value;
    const char* expected;
  };
  const TCase cases[] = {
      {kNcMm3, "", 12.0f, "12"},           {kNcMm3, ".", 12.0f, "12."},         {kNcMm3, "", -0.0625f, "-0.062"},
      {kNcMm3, "", -0.0001f, "0"},         {kNcMm3, "", 1234567.0f, "1234567."},
      {kNcMm3Point, "", 12.0f, "12.0"},    {kNcMm3Point, "", 0.1875f, "0.188"},
      {kNcMm3Short, "", 12.0f, "12"},      {kNcMm3Short, "", 123456.5f, "123456.5"},
      {kNcMm2, "", 12.0f, "12.00"},        {kNcMm2, "", -0.125f, "-0.12"},
      {kNcMm4Point, "", 3.0f, "3."},       {kNcMm4Point, "", 0.03125f, "0.0312"},
      {kNcMm4, "", 3.0f, "3.0"},           {kNcMm4, "", 1234567.0f, "1234567."},
      {kNcInch4, "", 25.4f, "1"},          {kNcInch4, "", 12.7f, "0.5"},
      {kNcMicrometre, "", 12.0f, "12000"}, {kNcMicrometre, "", -0.0004f, "0"},
      {kNcMicrometreSigned, "", 12.5f, "+12500"}, {kNcMicrometreSigned, "", -0.3f, "-300"},
  };
  for (const TCase& c : cases) {
    const TNcWordsRow row = RowOfForm(c.form, c.suffix);
    EXPECT_EQ(FormatNcNumber(row, c.value), c.expected) << "form " << int(c.form) << " value " << c.value;
    TNcText t;
    AddNcText(t, "X");
    AddNcNumber(row, c.value, t);
    EXPECT_EQ(NcTextView(t), std::string("X") + c.expected) << "form " << int(c.form) << " value " << c.value;
  }
}

TEST(NcNumbers, ScaleOfTheForms) {
  EXPECT_EQ(NcNumberScale(RowOfForm(kNcMm3, "")), 1.0);
  EXPECT_EQ(NcNumberScale(RowOfForm(kNcMm4, "")), 1.0);
  EXPECT_EQ(NcNumberScale(RowOfForm(kNcMicrometre, "")), 1000.0);
  EXPECT_EQ(NcNumberScale(RowOfForm(kNcMicrometreSigned, "")), 1000.0);
  EXPECT_DOUBLE_EQ(NcNumberScale(RowOfForm(kNcInch4, "")), 1.0 / 25.4);
}

// The text a narrow form should give, from std::to_chars: all decimals, the
// trailing zeros cut down to keep, a bare point dropped when the form says,
// a zero without its sign. Empty when the full text is wider than the field.
std::string NarrowReference(float value, const ncnumbers::TNarrowForm& f, bool& point) {
  char text[64];
  const auto res = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed,
                                 f.Decimals);
  std::string s(text, res.ptr);
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  if (static_cast<int>(s.size()) > f.Width) return {};
  size_t decimals = static_cast<size_t>(f.Decimals);
  while (decimals > static_cast<size_t>(f.Keep) && s.back() == '0') s.pop_back(), --decimals;
  point = !(f.DropPoint && decimals == 0);
  if (!point) s.pop_back();
  return s;
}

// The inline narrow forms of the direct road give the text of the general
// way digit for digit, halves and carries included, and refuse exactly the
// numbers too wide for their field.
TEST(NcNumbers, NarrowFormsMatchAnIndependentText) {
  std::vector<float> values = {0.0f,     -0.0f,     0.0625f,   -0.0625f,   0.1875f,    0.03125f, -0.00006103515625f,
                               -0.00003f, 9.9996f,  -999.9996f, 99999.999f, 99999.9999f, 12345.678f, -9999.999f,
                               123456.5f, 1234567.0f, 1e30f,    -3e38f,     0.0005f,    -0.0005f,   3.0f};
  std::mt19937 random(126);
  std::uniform_real_distribution<float> wide(-2.0e5f, 2.0e5f);
  std::uniform_int_distribution<int> grid(-8000000, 8000000);
  for (int i = 0; i < 2000; ++i) {
    values.push_back(wide(random));
    values.push_back(static_cast<float>(grid(random)) / 16.0f);  // exact halves of the last decimals
  }
  for (const TNcNumberForm form : {kNcMm3, kNcMm3Point, kNcMm4Point, kNcMm4}) {
    ncnumbers::TNarrowForm f{};
    ASSERT_TRUE(ncnumbers::NarrowFormOf(form, f));
    for (const float v : values) {
      bool expectedPoint = true;
      const std::string expected = NarrowReference(v, f, expectedPoint);
      char text[32];
      bool point = true;
      const char* end = f.Decimals == 3 ? ncnumbers::PutNarrowNumber<3>(text, v, f.Width, f.Keep, f.DropPoint, point)
                                        : ncnumbers::PutNarrowNumber<4>(text, v, f.Width, f.Keep, f.DropPoint, point);
      if (expected.empty()) {
        EXPECT_EQ(end, nullptr) << "form " << int(form) << " value " << v;
        continue;
      }
      ASSERT_NE(end, nullptr) << "form " << int(form) << " value " << v;
      EXPECT_EQ(std::string(static_cast<const char*>(text), end), expected) << "form " << int(form) << " value " << v;
      EXPECT_EQ(point, expectedPoint) << "form " << int(form) << " value " << v;
    }
  }
  ncnumbers::TNarrowForm other{};
  for (const TNcNumberForm form : {kNcMm3Short, kNcMm2, kNcInch4, kNcMicrometre, kNcMicrometreSigned})
    EXPECT_FALSE(ncnumbers::NarrowFormOf(form, other)) << "form " << int(form);
}

TEST(NcNumbers, RoundingFixedTextsAndIntegers) {
  struct TRound {
    double value;
    int64_t expected;
  };
  const TRound rounds[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.5000001, 3}, {-0.5, 0}, {4503599627370497.0, 4503599627370497},
      {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0},
  };
  for (const TRound& r : rounds) EXPECT_EQ(RoundHalfEven(r.value), r.expected) << r.value;
  EXPECT_TRUE(std::signbit(ncnumbers::NearestEven(-0.25)));
  EXPECT_EQ(FormatFixedText(1.5, 8, 3), "   1.500");
  EXPECT_EQ(FormatFixedText(-0.0001, 1, 3), "0.000");
  EXPECT_EQ(FormatFixedText(-12345.5, 3, 1), "-12345.5");
  EXPECT_EQ(FormatFixedText(7.0, 3, 0), "  7");
  EXPECT_EQ(FormatRoundedInteger(3.5f), "4");
  EXPECT_EQ(FormatRoundedInteger(-1e30f), std::to_string(INT64_MIN).substr(0, 15));
}

TEST(NcNumbers, ShortTextStopsAtItsCapacity) {
  TNcText t;
  const std::string block(500, 'a');
  AddNcText(t, block);
  AddNcText(t, std::string(20, 'b'));
  ASSERT_EQ(t.Size, sizeof t.Chars);
  EXPECT_EQ(NcTextView(t), block + std::string(sizeof t.Chars - block.size(), 'b'));
  AddNcNumber(RowOfForm(kNcMm3, ""), 1.5f, t);  // a full text takes nothing more
  EXPECT_EQ(t.Size, sizeof t.Chars);
}

}  // namespace

}  // namespace nc_numbers_test

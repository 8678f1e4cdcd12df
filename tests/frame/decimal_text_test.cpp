// The decimal formatter the exchange files and the dialogs share.
#include "frame/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace decimal_text_test {

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  return std::string(text, WriteDecimalText(text, text + sizeof text, value, decimals));
}

TEST(DecimalText, TrimmedThreeDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.0, "2"},         {2.5, "2.5"},      {0.125, "0.125"},   {-0.5, "-0.5"},   {0.0, "0"},
      {-0.0, "0"},        {-0.0004, "0"},    {0.0005, "0.001"},       {0.0015, "0.002"}, {12.25, "12.25"},
      {-3.0, "-3"},       {1234567.0, "1234567"}, {100.0, "100"}, {0.001, "0.001"}, {-10.1, "-10.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TrimmedDecimalText(c.value, 3), c.text);
  }
}

// The fixed form equals printf's "%.*f" (the rounding of the dialogs before)
// for seeded random values of every size the writers meet, with and without
// the trimming.
TEST(DecimalText, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 random(121);
  std::uniform_real_distribution<double> exponent(-6.0, 12.0);
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, exponent(random));
    const double value = (random() & 1) != 0 ? -magnitude : magnitude;
    const int decimals = int(random() % 10);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
    ASSERT_EQ(Fixed(value, decimals), expected) << value << " " << decimals;
    const float single = float(value);
    std::snprintf(expected, sizeof expected, "%.3f", double(single));
    std::string trimmed = expected;
    if (trimmed.find('.') != std::string::npos) {
      while (trimmed.back() == '0') trimmed.pop_back();
      if (trimmed.back() == '.') trimmed.pop_back();
    }
    if (trimmed == "-0") trimmed = "0";
    ASSERT_EQ(TrimmedDecimalText(single, 3), trimmed) << single;
  }
}

TEST(DecimalText, TiesGoToEvenFromTheBinaryValue) {
  EXPECT_EQ(Fixed(0.125, 2), "0.12");  // exactly a tie
  EXPECT_EQ(Fixed(0.375, 2), "0.38");
  EXPECT_EQ(Fixed(2.675, 2), "2.67");  // 2.67499999... in binary
  EXPECT_EQ(Fixed(1e12, 3), "1000000000000.000");
}

TEST(DecimalText, TooLittleRoomLeavesTheTextEmpty) {
  char text[4];
  EXPECT_EQ(WriteDecimalText(text, text + sizeof text, 12345.678, 3), text);
}

}  // namespace

}  // namespace decimal_text_test

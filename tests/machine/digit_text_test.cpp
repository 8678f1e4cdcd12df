// Whole numbers written from the digit pair table: the text std::to_chars
// gives, at every change of the digit count, the ends of the ranges and
// seeded random values of every size.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "machine/digit_text.h"

namespace digit_text_test {

namespace {

std::string Expected(int64_t v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

TEST(DigitText, SignedNumbersAreTheTextOfToChars) {
  std::vector<int64_t> values = {0, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                 999999999, -999999999};
  for (int64_t power = 1; power <= 1000000000000000000; power *= 10) {
    for (const int64_t v : {power - 1, power, power + 1, 10 * power - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  std::mt19937_64 random(104);
  for (int k = 0; k < 20000; ++k) values.push_back(int64_t(random()) >> (random() % 64));
  for (const int64_t v : values) {
    char text[48];
    std::memset(text, '#', sizeof text);
    char* const end = digittext::AppendSigned(text, v);
    ASSERT_EQ(std::string(text, end), Expected(v)) << v;
  }
}

TEST(DigitText, UnsignedNumbersUpToTheLargest) {
  const uint64_t values[] = {0, 7, 42, 100, 65535, 99999999, 100000000, 4294967295u, 4294967296u,
                             std::numeric_limits<uint64_t>::max()};
  for (const uint64_t v : values) {
    char text[32], expected[32];
    const std::string want(expected, std::to_chars(expected, expected + sizeof expected, v).ptr);
    EXPECT_EQ(std::string(text, digittext::AppendUnsigned(text, v)), want) << v;
    EXPECT_EQ(std::string(text, digittext::AppendUnsignedShort(text, v)), want) << v;
  }
}

}  // namespace

}  // namespace digit_text_test

// The rounding without the library call gives what std::nearbyint gives:
// halves to the even neighbour on both sides of 0, values near and beyond
// 2^52, infinities and NaN, and a sweep of random values of every size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "frame/fast_rounding.h"

namespace fast_rounding_test {

namespace {

// Equal as nearbyint's result: the same value, NaN for NaN (the sign of a
// zero does not matter to the callers, which turn it into an integer).
::testing::AssertionResult RoundsAsNearbyInt(double v) {
  const double want = std::nearbyint(v), got = FastNearbyInt(v);
  if (std::isnan(want) ? std::isnan(got) : got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "v " << v << ": " << got << " instead of " << want;
}

TEST(FastRounding, EdgeValuesRoundAsNearbyInt) {
  const double two52 = 4503599627370496.0;
  const double values[] = {0.0,         -0.0,        0.5,          -0.5,       1.5,        -1.5,
                           2.5,         -2.5,        0.49999999999999994, -0.49999999999999994,
                           1e-300,      -1e-300,     3.4999999,    -3.5000001, 32766.5,    -32766.5,
                           1e9 + 0.5,   two52 - 0.5, -(two52 - 0.5), two52 - 1.5, two52,   two52 + 1,
                           two52 * 2 + 2, 1e300,     -1e300,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
  for (const double v : values) EXPECT_TRUE(RoundsAsNearbyInt(v));
  EXPECT_EQ(FastNearbyInt(2.5), 2.0);
  EXPECT_EQ(FastNearbyInt(-3.5), -4.0);
}

TEST(FastRounding, RandomValuesOfEverySizeRoundAsNearbyInt) {
  std::mt19937_64 g(7);
  std::uniform_int_distribution<int> exponent(-60, 60);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::ldexp(mantissa(g), exponent(g));
    ASSERT_TRUE(RoundsAsNearbyInt(v));
    // Exact halves and their neighbours.
    const double half = std::floor(v) + 0.5;
    ASSERT_TRUE(RoundsAsNearbyInt(half));
    ASSERT_TRUE(RoundsAsNearbyInt(std::nextafter(half, 0.0)));
    ASSERT_TRUE(RoundsAsNearbyInt(std::nextafter(half, 1e300)));
  }
}

}  // namespace

}  // namespace fast_rounding_test

// The program's random generator: its first draws from a seed follow the
// rule computed here in 64-bit arithmetic, reals stay in [0, 1), and a
// clock seed under a fixed headless clock is the same at every run.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/program_random.h"

namespace program_random_test {

namespace {

// state := state x 134775813 + 1 modulo 2^32, worked out without the
// generator's own 32-bit wrap.
uint64_t NextState(uint64_t state) { return (state * 134775813ull + 1ull) % 4294967296ull; }

TEST(ProgramRandom, FirstDrawsFromSeedFiveFollowTheRule) {
  SeedProgramRandom(5);
  uint64_t state = 5;
  for (int i = 0; i < 8; ++i) {
    state = NextState(state);
    EXPECT_EQ(NextRandomReal(), double(state) / 4294967296.0) << "draw " << i;
    EXPECT_EQ(ProgramRandomState, uint32_t(state));
  }
  // The first one by hand: 5 x 134775813 + 1 = 673879066.
  SeedProgramRandom(5);
  EXPECT_EQ(NextRandomReal(), 673879066.0 / 4294967296.0);
}

TEST(ProgramRandom, IntegerDrawIsTheHighWordOfStateTimesN) {
  SeedProgramRandom(5);
  uint64_t state = 5;
  for (int32_t n : {1, 7, 100, 65536, 2147483647}) {
    state = NextState(state);
    EXPECT_EQ(NextRandomBelow(n), int32_t((state * uint64_t(n)) >> 32)) << n;
  }
  state = NextState(state);
  EXPECT_EQ(NextRandomBelow(0), 0) << "no range: 0, the state still advances";
  EXPECT_EQ(ProgramRandomState, uint32_t(state));
}

TEST(ProgramRandom, TheLargestStateStillGivesARealBelowOne) {
  // The seed whose successor is 2^32 - 1: (2^32 - 2) times the inverse of
  // the multiplier modulo 2^32 (Newton's iteration doubles the good bits).
  uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  ASSERT_EQ(inverse * 134775813u, 1u);
  SeedProgramRandom(0xFFFFFFFEu * inverse);
  const double r = NextRandomReal();
  EXPECT_EQ(ProgramRandomState, 0xFFFFFFFFu);
  EXPECT_LT(r, 1.0);
  EXPECT_GT(r, 0.999999999);
}

}  // namespace

}  // namespace program_random_test

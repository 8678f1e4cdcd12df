// The row merge of the work buffer against a plain cell-by-cell model of
// every mode, through each loop width (512, 256 and 128 bits, cell by cell)
// as far as the processor has them: random rows rich in the no-height
// values and the 16-bit limits, mode 7 over every source value for chosen
// targets and Z units, and products whose double rounds onto a half
// although the exact product does not (the cell then rounds that double).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "combine_row_reference.h"
#include "relief/core/relief_work_buffer.h"

namespace combine_row_test {

namespace {

struct Rows {
  std::vector<int16_t> source, target;
};

// The merge of the rows through each loop width against the cell model.
void ExpectLikeModel(const Rows& in, int mode, int16_t highest, float zUnit, int offset = 0) {
  EXPECT_EQ(combinerowref::CombineRowDifferences(in.source.data(), in.target.data(), int(in.source.size()), mode,
                                                  highest, zUnit, offset),
            "");
}

const int16_t kEdges[] = {-32768, -32767, -32766, -32765, -1, 0, 1, 2, 181, -182, 32766, 32767, -16384, 16384};

struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  // Mostly plain values, often an edge value.
  int16_t Cell() {
    const uint32_t r = Next();
    return r % 4 == 0 ? kEdges[(r >> 8) % (sizeof kEdges / sizeof kEdges[0])] : int16_t(r >> 9);
  }
};

const float kUnits[] = {0.001f,
                        0.01f,
                        0.0003f,
                        1.0f,
                        0.5f,
                        1.0f / 32768.0f,
                        3.0517578e-05f,
                        3.0518e-05f,
                        3.0517576e-05f,
                        0.0007f,
                        -0.01f,
                        0.0f,
                        -0.0f,
                        1e-40f,
                        std::nextafter(2.0f, 0.0f),  // the widest unit of the exact vector product
                        -std::nextafter(2.0f, 0.0f),
                        2.0f,
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};

TEST(CombineRowTest, EveryModeAndWidthLikeTheCellModel) {
  Random rnd{42};
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 19, 20, 27, 128 + 1, 128 + 7, 128 + 20};
  // 0-40 cover every vector width with every tail, the offsets every start
  // within a cache line; 2000 is a bench row.
  std::vector<int> widths;
  for (int n = 0; n <= 40; ++n) widths.push_back(n);
  widths.push_back(2000);
  for (int mode : modes)
    for (int n : widths)
      for (int offset = 0; offset < 32; ++offset) {
        Rows in;
        for (int k = 0; k < n; ++k) {
          in.source.push_back(rnd.Cell());
          in.target.push_back(rnd.Cell());
        }
        const int16_t highest = rnd.Cell();
        const float unit = kUnits[rnd.Next() % (sizeof kUnits / sizeof kUnits[0])];
        ExpectLikeModel(in, mode, highest, unit, offset);
      }
}

// Every source value against targets at the limits and random ones, for
// units small enough that |target x source| near 2^30 lands inside the range
// (its double product needs 54 bits and rounds) and for random units.
TEST(CombineRowTest, MultiplyEverySourceValueLikeTheCellModel) {
  Random rnd{7};
  std::vector<float> units(std::begin(kUnits), std::end(kUnits));
  for (int k = 0; k < 6; ++k) {  // just below 1 / 32767 and random units of every size
    units.push_back(std::nextafter(1.0f / 32767.0f, 0.0f) * (1.0f - float(rnd.Next() % 1000) * 1e-6f));
    units.push_back(std::ldexp(1.0f + float(rnd.Next() % 8388608) / 8388608.0f, -int(rnd.Next() % 24)));
  }
  std::vector<int16_t> targets(std::begin(kEdges), std::end(kEdges));
  for (int k = 0; k < 6; ++k) targets.push_back(int16_t(rnd.Next()));
  Rows in;
  in.source.resize(65536);
  std::iota(in.source.begin(), in.source.end(), int16_t(-32768));
  for (float unit : units)
    for (int16_t target : targets) {
      in.target.assign(in.source.size(), target);
      ExpectLikeModel(in, 7, 0, unit);
    }
}

// Products beyond 2^53, rounded to a double before the cell is: targets and
// sources near the limits with units that put the product near a half.
TEST(CombineRowTest, MultiplyRoundedProductsLikeTheCellModel) {
  Random rnd{99};
  for (int rep = 0; rep < 200; ++rep) {
    const float unit = std::ldexp(float(8388608 + rnd.Next() % 8388608), -24 - 15 - int(rnd.Next() % 3));
    Rows in;
    auto nearLimit = [&rnd] {
      const int offset = int(rnd.Next() % 2048);
      return int16_t(rnd.Next() & 1 ? 32767 - offset : -32766 + offset);
    };
    for (int k = 0; k < 4000; ++k) {
      in.source.push_back(nearLimit());
      in.target.push_back(nearLimit());
    }
    ExpectLikeModel(in, 7, 0, unit);
  }
}

// Odd target x source P and units u = m x 2^-L (m of 24 bits) with
// P x m = q x 2^(L-1) +- 1, q odd and P x m of 54 bits: the double product
// is a tie between its two neighbours and goes to the even one, q x 2^(L-1),
// so it is exactly the half q / 2, and the cell rounds that half to even,
// while the exact product lies 2^-L beside it. Found by search over odd
// pairs near the limits: m is +-P^-1 modulo 2^(L-1) when that has 24 bits.
TEST(CombineRowTest, MultiplyDoubleRoundedHalvesLikeTheCellModel) {
  int found = 0, awayFromExact = 0;
  for (int t = 32767; t > 16384 && found < 64; t -= 2)
    for (int s = t; s > 16384 && found < 64; s -= 2) {
      const uint64_t p = uint64_t(t) * uint64_t(s);
      if (p < (uint64_t(1) << 29)) break;
      uint64_t inverse = p;  // Newton's steps to p x inverse = 1 modulo 2^64
      for (int i = 0; i < 5; ++i) inverse *= 2 - p * inverse;
      for (int l = 39; l <= 41; ++l)
        for (int side : {1, -1}) {
          const uint64_t modulus = uint64_t(1) << (l - 1);
          const uint64_t m = (side > 0 ? inverse : 0 - inverse) & (modulus - 1);
          const uint64_t product = p * m;
          if (m < (1u << 23) || m >= (1u << 24) || product < (uint64_t(1) << 53)) continue;
          const uint64_t q = (product - uint64_t(int64_t(side))) >> (l - 1);
          if (q % 2 == 0 || q >= 65533) continue;
          const float unit = std::ldexp(float(m), -l);
          const double x = double(t) * double(s) * double(unit);
          ASSERT_EQ(x - std::floor(x), 0.5) << t << " x " << s << " x " << unit;
          // The exact product is above the half for side 1, below for -1.
          if (std::nearbyint(x) != (side > 0 ? std::floor(x) + 1 : std::floor(x))) ++awayFromExact;
          ++found;
          // Every sign combination, in every lane of every loop width.
          Rows in;
          for (int k = 0; k < 63; ++k) {
            in.target.push_back(int16_t(k % 2 ? -t : t));
            in.source.push_back(int16_t(k % 4 < 2 ? s : -s));
          }
          ExpectLikeModel(in, 7, 0, unit);
        }
    }
  EXPECT_EQ(found, 64);
  EXPECT_GT(awayFromExact, 0);  // cases where rounding the exact product once would differ
}

}  // namespace

}  // namespace combine_row_test

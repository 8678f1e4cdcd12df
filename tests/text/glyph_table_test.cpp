// The glyph table's grid: the smallest h whose 24 h x h units hold the
// summed glyph widths, found from the start size 6 either way.
#include "text/glyph_table.h"

#include <gtest/gtest.h>

namespace glyph_table_test {

namespace {

TEST(GlyphTable, GridHoldsTheWidths) {
  const struct {
    double w;
    int h;
  } cases[] = {{1, 1}, {24, 2}, {25, 2}, {500, 5}, {800, 6}, {864, 6}, {865, 7}, {2000, 10}};
  for (const auto& c : cases) EXPECT_EQ(GlyphTableGridSize(c.w), c.h) << c.w;
  for (double w = 25; w < 100000; w *= 1.37) {
    const int h = GlyphTableGridSize(w);
    EXPECT_LE(24.0 * (h - 1) * (h - 1), w) << w;
    EXPECT_GE(24.0 * h * h, w) << w;
  }
}

}  // namespace

}  // namespace glyph_table_test

// Float relief row filters: spike, median and ball.
#include "relief/editing/relief_float_filters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"

namespace {

using TFloatFilterRow = std::vector<float>;

// Filters a relief of 32-bit float heights row by row, holding only three input rows and one
// output row in memory. Each public filter supplies functions for the first, middle and last rows,
// and StreamFloatFilterRows does the reading, shifting and writing. The middle function may change
// the middle row in place, and that row is then the upper neighbour of the next one. The spike and
// ball filters use this to build on heights already filtered, while the median keeps its input
// rows unchanged.
constexpr int kFloatSpikeMinimumRows = 5;
constexpr int kFloatMedianMinimumRows = 5;
constexpr int kFloatBallMinimumRows = 3;

// A NaN fails the comparison and so counts as no height too.
bool FloatFilterHasHeight(float v) { return v > kNoHeightFloat; }

// The first and last rows lack a neighbour above or below, so the median runs along the row only.
// Their end cells keep the value from the copy. The count is added to, not reset.
void MedianFloatEdgeRow(const TFloatFilterRow& row, TFloatFilterRow& out, int32_t& changed) {
  out = row;
  for (size_t i = 1; i + 1 < row.size(); ++i) {
    out[i] = MedianOfThreeFloats(row[i + 1], row[i], row[i - 1]);
    if (out[i] != row[i]) ++changed;
  }
}

// Streams input into output: first(row0, out) gives the first output row,
// middle(a, m, b, out) each middle row, last(row, out) the last. Nothing is
// written for a short header or fewer than minimumRows rows.
template <typename First, typename Middle, typename Last>
void StreamFloatFilterRows(const std::string& input, const std::string& output, int minimumRows, First first,
                           Middle middle, Last last) {
  plat::TPasFile in{};
  TReliefHeader h{};
  if (!OpenReliefFileForRows(in, input, 4, h)) return;
  // Refused before the output is created, so the caller finds no result file and can bring the
  // relief back from its backup.
  if (h.rows < minimumRows || h.cellsPerRow == 0 || !ReliefWithinLimits(h)) {
    CloseFileQuiet(in);
    return;
  }
  plat::TPasFile out{};
  plat::Assign(out, output);
  RewriteFileQuiet(out, 4);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  WriteReliefHeaderOfOpenFile(out, h);
  const uint32_t n = h.cellsPerRow;
  assert(n <= uint32_t(kMaxReliefCellsPerRow));
  TFloatFilterRow a(n), m(n), b(n), o(n);
  const auto read = [&](TFloatFilterRow& row) {
    uint32_t count = 0;
    BlockReadQuiet(in, row.data(), n, count);
    // A row cut short counts as the end of the file; its cells are not used.
    return count == n;
  };
  const auto write = [&](const TFloatFilterRow& row) {
    uint32_t count = 0;
    BlockWriteQuiet(out, row.data(), n, count);
    // A short write without an error of its own is recorded as 1011, but an error already noted is
    // kept, so the first cause survives.
    if (count != n && QuietFileError == 0) QuietFileError = 1011;
  };
  StartProgressBar(h.rows);
  if (read(a)) {
    first(a, o);
    write(o);
    if (read(m)) {
      if (read(b)) {
        middle(a, m, b, o);
        write(o);
        int32_t treated = 1;
        // The rows are shifted before the next read, so when the file ends, m holds the last row,
        // not yet written. With rows 0 to 3, the middle step treats 1 and 2, the second shift puts
        // 3 into m, the read fails and last writes 3.
        for (;;) {
          a = m;  // the row above takes the middle row (filtered for spike and ball)
          m = b;
          if (!read(b)) break;
          middle(a, m, b, o);
          write(o);
          UpdateProgressBar(++treated);
        }
      }
      // Also reached when the file has only two rows, with m then being the second.
      last(m, o);
      write(o);
    }
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

}  // namespace

// Limits c to the range between a and b, which gives the middle value: for 3, 9 and 5 it is 5, for
// 3, 9 and 12 it is 9.
float MedianOfThreeFloats(float a, float b, float c) { return std::clamp(c, std::min(a, b), std::max(a, b)); }

// Lays a circle of squared radius r2 through the neighbours p and q, each s away from the cell,
// and limits v to its arc. With p = q = 0, s = 3 and r2 = 25, half the chord is 3 and the centre
// lies 4 below, so a peak of 10 is cut to -4 + 5 = 1; a pit of -10 is raised to -1 in the same
// way. If one of the three has no height, v stays.
float BallFilterStep32(float p, float v, float q, float s, float r2) {
  if (!FloatFilterHasHeight(v) || !FloatFilterHasHeight(p) || !FloatFilterHasHeight(q)) return v;
  const float m = (p + q) / 2;
  const float d = (q - p) / 2;
  const float l = std::sqrt(s * s + d * d);
  const float t = r2 - l * l;
  // The circle is too small to reach both neighbours, so the cell takes their mean.
  if (t <= 0) return m;
  float k = std::sqrt(t);
  // The centre goes to the side of the chord away from the cell, so the arc bulges towards it.
  if (v > m) k = -k;
  // Equal neighbours with a step of 0 would otherwise divide by zero below.
  if (l == 0) return v;
  const float cx = -d * k / l;
  const float cz = m + s * k / l;
  const float e = std::sqrt(r2 - cx * cx);
  if (std::isnan(e)) return v;
  if (v <= m) return std::max(v, cz - e);
  return std::min(v, cz + e);
}

void FilterReliefSpikes32(const std::string& input, const std::string& output, float threshold, int32_t& changed) {
  changed = 0;
  // Compares a cell with the mean of two opposite neighbours; a difference equal to the threshold
  // is still accepted.
  const auto exceeds = [threshold](float v, float p, float q) { return std::fabs(v - (p + q) / 2) > threshold; };
  const auto copy = [](const TFloatFilterRow& row, TFloatFilterRow& out) { out = row; };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    for (size_t i = 1; i + 1 < m.size(); ++i) {
      const float v = m[i];
      // A spike must stand out along the row, the column and both diagonals. A cell of 5 among
      // zeros does, but a cell on a straight ridge agrees with its neighbours along the ridge and
      // stays.
      if (!exceeds(v, m[i - 1], m[i + 1]) || !exceeds(v, a[i], b[i]) || !exceeds(v, a[i - 1], b[i + 1]) ||
          !exceeds(v, a[i + 1], b[i - 1]))
        continue;
      float sum = a[i - 1];
      sum += a[i];
      sum += a[i + 1];
      sum += m[i - 1];
      sum += m[i + 1];
      sum += b[i - 1];
      sum += b[i];
      sum += b[i + 1];
      // The mean of the eight neighbours without the cell itself. Written into m, it also counts
      // as the left neighbour of the next cell.
      m[i] = sum / 8;
      ++changed;
    }
    out = m;
  };
  StreamFloatFilterRows(input, output, kFloatSpikeMinimumRows, copy, middle, copy);
}

void FilterReliefMedian32(const std::string& input, const std::string& output, int32_t& changed) {
  changed = 0;
  const auto edge = [&](const TFloatFilterRow& row, TFloatFilterRow& out) { MedianFloatEdgeRow(row, out, changed); };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    const size_t n = m.size();
    out = m;
    // The end cells have no neighbour on one side, so they take the median of their column. The
    // row has at least one cell here, so n - 1 cannot wrap.
    for (size_t i : {size_t(0), n - 1}) {
      out[i] = MedianOfThreeFloats(b[i], m[i], a[i]);
      if (out[i] != m[i]) ++changed;
      // With one cell both indices are 0, and the second pass would count the change twice.
      if (n == 1) break;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      const float h = MedianOfThreeFloats(m[i + 1], m[i], m[i - 1]);
      // A cell changes only if it is an extreme both along the row and down the column. With 9
      // between 1 and 3 in the row and 2 and 4 in the column, the medians are 3 and 4 and the
      // result is 3.5.
      if (h == m[i]) continue;
      const float w = MedianOfThreeFloats(b[i], m[i], a[i]);
      if (w == m[i]) continue;
      out[i] = (h + w) / 2;
      // The mean of the two medians can equal the old height, as 8 and 10 do for a 9, and is then
      // not counted.
      if (out[i] != m[i]) ++changed;
    }
  };
  StreamFloatFilterRows(input, output, kFloatMedianMinimumRows, edge, middle, edge);
}

void FilterReliefBall32(const std::string& input, const std::string& output, float radius) {
  TReliefHeader h{};
  const int16_t before = QuietFileError;
  ReadReliefFileHeader(input, h);
  // The header is read here only for the step; its error state is put back, as the streaming opens
  // the file again and does its own checks.
  QuietFileError = before;
  const float s = h.stepX;
  const float r2 = (radius * radius) * (radius * radius);
  const auto copy = [](const TFloatFilterRow& row, TFloatFilterRow& out) { out = row; };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    const size_t n = m.size();
    if (n >= 3) {
      // Three passes in place: down the column, then along the row to the right and back to the
      // left, each working on the heights left by the one before. Changing their order changes the
      // result.
      for (size_t i = 1; i + 1 < n; ++i) m[i] = BallFilterStep32(a[i], m[i], b[i], s, r2);
      for (size_t i = 1; i + 1 < n; ++i) m[i] = BallFilterStep32(m[i - 1], m[i], m[i + 1], s, r2);
      // Stops at 1, so the unsigned index does not run below 0; the test for three cells above
      // keeps n - 2 valid.
      for (size_t i = n - 2; i >= 1; --i) m[i] = BallFilterStep32(m[i + 1], m[i], m[i - 1], s, r2);
    }
    out = m;
  };
  StreamFloatFilterRows(input, output, kFloatBallMinimumRows, copy, middle, copy);
}

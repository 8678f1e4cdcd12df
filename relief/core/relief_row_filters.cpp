// Relief row filters: spike, ball and median, on 16-bit and on float cells.
//
// Sections: spike; ball; the three-row stream; median; the float filters.
#include "relief/core/relief_row_filters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_row_stream.h"
#include "ui/common_dialogs.h"

namespace {

using TRow = std::vector<int16_t>;

int16_t RoundCell(double v) {
  if (std::isnan(v)) return kNoHeightCell;
  return SaturateCell(int32_t(std::clamp(std::nearbyint(v), -40000.0, 40000.0)));
}

// --- spike --------------------------------------------------------------------------------------------

// A spike takes the mean of its eight neighbours: with one of them without
// height that mean would be a height far below the relief (a pit the tool
// cuts), so a cell beside one without height is no spike.
template <typename TCells, typename TCell>
bool AllNeighboursHaveHeight(const TCells& a, const TCells& m, const TCells& b, size_t i, TCell none) {
  for (const TCells* row : {&a, &m, &b})
    for (size_t k = i - 1; k <= i + 1; ++k)
      if ((row != &m || k != i) && !((*row)[k] > none)) return false;
  return true;
}

struct TSpikeFilter {
  int32_t threshold;  // whole Z units
  int32_t* changed;
  void operator()(const TRow& a, TRow& m, const TRow& b) const {
    const auto exceeds = [&](int32_t v, int32_t p, int32_t q) {
      return std::fabs(double(v) - (double(p) + q) / 2) > threshold;
    };
    for (size_t i = 1; i + 1 < m.size(); ++i) {
      const int32_t v = m[i];
      if (!exceeds(v, m[i - 1], m[i + 1]) || !exceeds(v, a[i], b[i]) || !exceeds(v, a[i - 1], b[i + 1]) ||
          !exceeds(v, a[i + 1], b[i - 1]) || !AllNeighboursHaveHeight(a, m, b, i, kNoHeightCell))
        continue;
      const double sum = double(a[i - 1]) + a[i] + a[i + 1] + m[i - 1] + m[i + 1] + b[i - 1] + b[i] + b[i + 1];
      m[i] = RoundCell(sum / 8);
      ++*changed;
    }
  }
};

// --- ball ---------------------------------------------------------------------------------------------

struct TBallFilter {
  float r2;                 // the radius to the fourth power
  const TReliefHeader* h;   // the source's header as the stream repaired it (step X, Z unit)
  static void Step(float r2, float s, float u, int16_t p, int16_t& cell, int16_t q) {
    const int16_t v = cell;
    if (p < -32766 || v < -32766 || q < -32766) return;
    const float hp = u * float(p);
    const float m = (u * float(q) + hp) / 2;
    const float d = m - hp;
    const float t = r2 - (s * s + d * d);
    if (t <= 0) {
      cell = RoundCell(double(m) / u);
      return;
    }
    const bool above = m / u < float(v);
    float k = std::sqrt(t);
    if (above) k = -k;
    const float l = std::sqrt(s * s + d * d);
    const float cx = l == 0 ? 0.0f : -d * k / l;
    const float cz = l == 0 ? m : m + s * k / l;
    const float e = std::sqrt(r2 - cx * cx);
    if (std::isnan(e)) return;
    if (above) {
      const int16_t w = RoundCell(double(cz + e) / u);
      if (w < v) cell = w;
    } else {
      const int16_t w = RoundCell(double(cz - e) / u);
      if (w > v) cell = w;
    }
  }
  void operator()(const TRow& a, TRow& m, const TRow& b) const {
    const size_t n = m.size();
    if (n < 3) return;
    const float s = h->stepX, u = h->zUnit;
    for (size_t i = 1; i + 1 < n; ++i) Step(r2, s, u, a[i], m[i], b[i]);
    for (size_t i = 1; i + 1 < n; ++i) Step(r2, s, u, m[i - 1], m[i], m[i + 1]);
    for (size_t i = n - 2; i >= 1; --i) Step(r2, s, u, m[i + 1], m[i], m[i - 1]);
  }
};

// --- the three-row stream -------------------------------------------------------------------------------

// Streams source into destination through filter; a relief of fewer than
// minimumRows rows is copied unchanged. Returns false when nothing was written.
template <typename Filter>
bool StreamRows(const std::string& source, const std::string& destination, int minimumRows, Filter filter,
                TReliefHeader* header = nullptr) {
  TFileRec in;
  AssignFileChecked(in, source);
  ResetFileChecked(in, 2, 0);
  if (in.state < plat::kFileInput) return false;
  TReliefHeader h{};
  if (ReadBlockLongChecked(in, &h, 64) != 64) {
    CloseFileChecked(in);
    return false;
  }
  // A row of no cells reads as whole without end: such a relief holds
  // nothing to filter and is copied like a short one.
  if (h.rows < minimumRows || h.cellsPerRow == 0 || !ReliefWithinLimits(h)) {
    CloseFileChecked(in);
    plat::CopyFileByName(source, destination);
    return true;
  }
  CheckReliefHeaderAndWarn(h);
  if (header) *header = h;
  TFileRec out;
  AssignFileChecked(out, destination);
  RewriteFileChecked(out, 2);
  if (out.state < plat::kFileInput) {
    CloseFileChecked(in);
    return false;
  }
  WriteBlockLongChecked(out, &h, 64);
  StartProgressBar(h.rows);
  const int32_t n = h.cellsPerRow;
  TRow a(static_cast<size_t>(n)), m(static_cast<size_t>(n)), b(static_cast<size_t>(n));
  const auto read = [&](TRow& row) { return ReadBlockLongChecked(in, row.data(), n) == n; };
  const auto write = [&](const TRow& row) { WriteBlockLongChecked(out, row.data(), n); };
  if (read(a)) {
    write(a);
    if (read(m)) {
      if (read(b)) {
        filter(a, m, b);
        write(m);
        int32_t treated = 1;
        for (;;) {
          std::swap(a, m);  // a: the treated row, m: the next to treat
          std::swap(m, b);
          if (!read(b)) break;
          filter(a, m, b);
          write(m);
          UpdateProgressBar(++treated);
        }
      }
      write(m);  // the last row the source holds, unchanged
    }
  }
  CloseFileChecked(out);
  CloseFileChecked(in);
  return true;
}

// --- median ------------------------------------------------------------------------------------------------

// The first or last row: horizontal medians, ends kept.
void MedianEdgeRow(const int16_t* row, int16_t* out, size_t n, int32_t& changed) {
  std::copy(row, row + n, out);
  for (size_t i = 1; i + 1 < n; ++i) {
    out[i] = MedianOfThreeCells(row[i - 1], row[i], row[i + 1]);
    if (out[i] != row[i]) ++changed;
  }
}

// Value minimum and maximum of two cells. std::min and std::max return
// references, and g++ vectorises their nests into compare-and-select chains;
// these become single pminsw / pmaxsw.
inline int16_t LowerCell(int16_t a, int16_t b) { return a < b ? a : b; }
inline int16_t HigherCell(int16_t a, int16_t b) { return a < b ? b : a; }

// Cells 1 .. n - 2 of a middle row; returns how many changed. Without
// branches and in 16-bit lanes throughout, so that the loop runs on vectors
// (compiled for AVX2 beside the base set; the loader picks the one the
// processor runs): a cell changes when both its medians (across and down)
// differ from it, to their mean rounded towards zero. The mean is taken
// without a 17-bit sum: the floor of the halves plus the carry of the low
// bits, one up when the sum is odd and negative. A median without height
// (a one-cell tip between cells without height) takes no part: the mean
// with -32767 would be a pit far below the relief, so the cell takes the
// other median (both without height: none). The count fits its 16-bit
// lanes: a row holds at most 65535 cells.
__attribute__((target_clones("avx2", "default"))) uint16_t MedianInnerCells(const int16_t* __restrict a,
                                                                            const int16_t* __restrict m,
                                                                            const int16_t* __restrict b,
                                                                            int16_t* __restrict out, size_t n) {
  uint16_t count = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const int16_t c = m[i];
    const int16_t h = LowerCell(HigherCell(m[i + 1], LowerCell(m[i - 1], c)), HigherCell(m[i - 1], c));
    const int16_t w = LowerCell(HigherCell(b[i], LowerCell(a[i], c)), HigherCell(a[i], c));
    const int16_t floor = int16_t((h >> 1) + (w >> 1) + (h & w & 1));
    const int16_t halfway = int16_t(floor + ((floor >> 15) & (h ^ w) & 1));
    const int16_t hEmpty = int16_t(-int16_t(h <= kNoHeightCell)), wEmpty = int16_t(-int16_t(w <= kNoHeightCell));
    const int16_t byW = int16_t((h & wEmpty) | (halfway & ~wEmpty));
    const int16_t mean = int16_t((w & hEmpty) | (byW & ~hEmpty));
    const int16_t both = int16_t(-int16_t((h != c) & (w != c)));  // all ones or none
    out[i] = int16_t((mean & both) | (c & ~both));
    count = uint16_t(count - both);
  }
  return count;
}

// A middle row from the original rows above (a), itself (m) and below (b).
void MedianMiddleRow(const int16_t* a, const int16_t* m, const int16_t* b, int16_t* out, size_t n,
                     int32_t& changed) {
  if (n == 0) return;
  assert(n <= 65535);
  const auto end = [&](size_t i) {
    out[i] = MedianOfThreeCells(a[i], m[i], b[i]);
    if (out[i] != m[i]) ++changed;
  };
  end(0);
  if (n > 1) end(n - 1);  // a row of one cell has one end, counted once
  changed += MedianInnerCells(a, m, b, out, n);
}

// The median over rows 0 .. rows - 1 of n cells. row(k) gives the original
// row k, asked for in rising order; after it the rows k - 2 .. k stay valid.
// out(r) gives where result row r goes, done() takes it once written.
template <typename Row, typename Out, typename Done>
void MedianRows(int rows, size_t n, int32_t& changed, bool progress, Row row, Out out, Done done) {
  changed = 0;
  if (progress) StartProgressBar(rows);
  MedianEdgeRow(row(0), out(0), n, changed);
  done();
  for (int r = 1; r + 1 < rows; ++r) {
    const int16_t* below = row(r + 1);
    MedianMiddleRow(row(r - 1), row(r), below, out(r), n, changed);
    done();
    if (progress && r >= 2) UpdateProgressBar(r + 1);
  }
  MedianEdgeRow(row(rows - 1), out(rows - 1), n, changed);
  done();
}

// The median filter of a 16-bit relief file a band at a time; false when
// the source is no 16-bit relief (the grid road then takes it). The rows
// are filtered where they were read: the two rows before a new band move
// to the front of the buffer and the band is read after them.
bool FilterMedianStream(const std::string& source, const std::string& destination, int32_t& changed) {
  TRowStream16 stream;
  if (!stream.Open(source, 1102)) return false;
  if (!stream.Create(destination)) return true;
  const int rows = stream.h.rows;
  const size_t n = stream.h.cellsPerRow;
  const int band = BandRows(stream.h.cellsPerRow);
  std::vector<int16_t> in(size_t(band + 2) * n), out(size_t(band) * n);
  int first = 0, held = 0, pending = 0;  // in holds rows first .. first + held - 1
  const auto row = [&](int k) -> const int16_t* {
    if (k >= first + held) {
      assert(k == first + held);
      const int keep = std::min(held, 2);
      if (held > keep) std::copy(in.data() + size_t(held - keep) * n, in.data() + size_t(held) * n, in.data());
      const int count = std::min(band, rows - k);
      stream.ReadRows(k, count, in.data() + size_t(keep) * n);
      first = k - keep;
      held = keep + count;
    }
    assert(k >= first);
    return in.data() + size_t(k - first) * n;
  };
  const auto put = [&](int) { return out.data() + size_t(pending) * n; };
  const auto done = [&] {
    if (++pending == band) {
      stream.WriteCells(out.data(), size_t(pending) * n);
      pending = 0;
    }
  };
  if (rows < kMedianFilterMinimumRows) {
    for (int r = 0; r < rows; ++r) {
      std::copy_n(row(r), n, put(r));
      done();
    }
  } else {
    MedianRows(rows, n, changed, true, row, put, done);
  }
  stream.WriteCells(out.data(), size_t(pending) * n);
  stream.Finish(stream.h, false);
  return true;
}

// The source's header as stored, for the filter's settings; false when the
// file cannot be opened or is shorter than a header.
bool ReadSourceHeader(const std::string& source, TReliefHeader& h) {
  TFileRec probe;
  AssignFileChecked(probe, source);
  ResetFileChecked(probe, 2, 0);
  if (probe.state < plat::kFileInput) return false;
  const bool whole = ReadBlockLongChecked(probe, &h, 64) == 64;
  CloseFileChecked(probe);
  return whole;
}

}  // namespace

int16_t MedianOfThreeCells(int16_t a, int16_t b, int16_t c) { return MedianOfThree(a, b, c); }
float MedianOfThreeFloats(float a, float b, float c) { return MedianOfThree(a, b, c); }

void FilterReliefSpikes16(const std::string& source, const std::string& destination, int32_t& changed,
                          float threshold) {
  TReliefHeader h{};
  if (!ReadSourceHeader(source, h)) return;
  const float unit = h.zUnit != 0 && std::isfinite(h.zUnit) ? h.zUnit : 1.0f;
  const double t = std::nearbyint(double(threshold) / unit);
  const TSpikeFilter filter{int32_t(std::min(std::fabs(t), 1e9)), &changed};
  StreamRows(source, destination, kSpikeFilterMinimumRows, filter);
}

void FilterReliefBall16(const std::string& source, const std::string& destination, float radius) {
  // The stream repairs (and tells) the header once; the filter reads its
  // steps from there.
  TReliefHeader h{};
  const TBallFilter filter{(radius * radius) * (radius * radius), &h};
  StreamRows(source, destination, kBallFilterMinimumRows, filter, &h);
}

void FilterReliefGridMedian16(TReliefGrid& g, int32_t& changed, bool progress) {
  const int rows = int(g.rows16.size());
  if (rows < kMedianFilterMinimumRows) return;
  const size_t n = g.rows16[0].size();
  // The result rows go back from row 0 on; the window rows are copies in a
  // ring of three, each taken before its grid row is overwritten.
  std::vector<int16_t> ring(3 * n);
  int copied = -1;
  MedianRows(
      rows, n, changed, progress,
      [&](int k) -> const int16_t* {
        for (; copied < k; ++copied)
          std::copy_n(g.rows16[size_t(copied + 1)].data(), n, ring.data() + size_t((copied + 1) % 3) * n);
        return ring.data() + size_t(k % 3) * n;
      },
      [&](int r) { return g.rows16[size_t(r)].data(); }, [] {});
  ReliefRowBuffer = g.rows16[0].data();
}

void FilterReliefMedian16(const std::string& source, const std::string& destination, int32_t& changed) {
  if (FilterMedianStream(source, destination, changed)) return;
  TReliefGrid g;
  if (!LoadReliefFile16(source, g)) return;
  FilterReliefGridMedian16(g, changed, true);
  SaveReliefFile16(g, destination, false);
  FreeReliefRows(g);
}

// --- the float filters ----------------------------------------------------------------------------------
// (4-byte cells in mm, through the quiet file layer)

namespace {

using TFloatFilterRow = std::vector<float>;

bool FloatFilterHasHeight(float v) { return v > kNoHeightFloat; }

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
    return count == n;
  };
  const auto write = [&](const TFloatFilterRow& row) {
    uint32_t count = 0;
    BlockWriteQuiet(out, row.data(), n, count);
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
        for (;;) {
          a = m;  // the row above takes the middle row (filtered for spike and ball)
          m = b;
          if (!read(b)) break;
          middle(a, m, b, o);
          write(o);
          UpdateProgressBar(++treated);
        }
      }
      last(m, o);
      write(o);
    }
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

}  // namespace

float BallFilterStep32(float p, float v, float q, float s, float r2) {
  if (!FloatFilterHasHeight(v) || !FloatFilterHasHeight(p) || !FloatFilterHasHeight(q)) return v;
  const float m = (p + q) / 2;
  const float d = (q - p) / 2;
  const float l = std::sqrt(s * s + d * d);
  const float t = r2 - l * l;
  if (t <= 0) return m;
  float k = std::sqrt(t);
  if (v > m) k = -k;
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
  const auto exceeds = [threshold](float v, float p, float q) { return std::fabs(v - (p + q) / 2) > threshold; };
  const auto copy = [](const TFloatFilterRow& row, TFloatFilterRow& out) { out = row; };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    for (size_t i = 1; i + 1 < m.size(); ++i) {
      const float v = m[i];
      if (!exceeds(v, m[i - 1], m[i + 1]) || !exceeds(v, a[i], b[i]) || !exceeds(v, a[i - 1], b[i + 1]) ||
          !exceeds(v, a[i + 1], b[i - 1]) || !AllNeighboursHaveHeight(a, m, b, i, kNoHeightFloat))
        continue;
      float sum = a[i - 1];
      sum += a[i];
      sum += a[i + 1];
      sum += m[i - 1];
      sum += m[i + 1];
      sum += b[i - 1];
      sum += b[i];
      sum += b[i + 1];
      m[i] = sum / 8;
      ++changed;
    }
    out = m;
  };
  StreamFloatFilterRows(input, output, kSpikeFilterMinimumRows, copy, middle, copy);
}

void FilterReliefMedian32(const std::string& input, const std::string& output, int32_t& changed) {
  changed = 0;
  const auto edge = [&](const TFloatFilterRow& row, TFloatFilterRow& out) { MedianFloatEdgeRow(row, out, changed); };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    const size_t n = m.size();
    out = m;
    for (size_t i : {size_t(0), n - 1}) {
      out[i] = MedianOfThreeFloats(b[i], m[i], a[i]);
      if (out[i] != m[i]) ++changed;
      if (n == 1) break;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      const float h = MedianOfThreeFloats(m[i + 1], m[i], m[i - 1]);
      if (h == m[i]) continue;
      const float w = MedianOfThreeFloats(b[i], m[i], a[i]);
      if (w == m[i]) continue;
      // A median without height takes no part (see MedianInnerCells).
      if (!FloatFilterHasHeight(h)) out[i] = w;
      else if (!FloatFilterHasHeight(w)) out[i] = h;
      else out[i] = (h + w) / 2;
      if (out[i] != m[i]) ++changed;
    }
  };
  StreamFloatFilterRows(input, output, kMedianFilterMinimumRows, edge, middle, edge);
}

void FilterReliefBall32(const std::string& input, const std::string& output, float radius) {
  TReliefHeader h{};
  const int16_t before = QuietFileError;
  ReadReliefFileHeader(input, h);
  QuietFileError = before;
  const float s = h.stepX;
  const float r2 = (radius * radius) * (radius * radius);
  const auto copy = [](const TFloatFilterRow& row, TFloatFilterRow& out) { out = row; };
  const auto middle = [&](const TFloatFilterRow& a, TFloatFilterRow& m, const TFloatFilterRow& b,
                          TFloatFilterRow& out) {
    const size_t n = m.size();
    if (n >= 3) {
      for (size_t i = 1; i + 1 < n; ++i) m[i] = BallFilterStep32(a[i], m[i], b[i], s, r2);
      for (size_t i = 1; i + 1 < n; ++i) m[i] = BallFilterStep32(m[i - 1], m[i], m[i + 1], s, r2);
      for (size_t i = n - 2; i >= 1; --i) m[i] = BallFilterStep32(m[i + 1], m[i], m[i - 1], s, r2);
    }
    out = m;
  };
  StreamFloatFilterRows(input, output, kBallFilterMinimumRows, copy, middle, copy);
}

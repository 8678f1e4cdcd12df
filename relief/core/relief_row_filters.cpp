// 16-bit relief row filters: spike, ball and median.
#include "relief/core/relief_row_filters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "relief/core/relief_row_stream.h"
#include "ui/common_dialogs.h"

namespace {

using TRow = std::vector<int16_t>;

int16_t RoundCell(double v) {
  if (std::isnan(v)) return kNoHeightCell;
  return SaturateCell(int32_t(std::clamp(std::nearbyint(v), -40000.0, 40000.0)));
}

// --- spike --------------------------------------------------------------------------------------------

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
          !exceeds(v, a[i + 1], b[i - 1]))
        continue;
      const double sum = double(a[i - 1]) + a[i] + a[i + 1] + m[i - 1] + m[i + 1] + b[i - 1] + b[i] + b[i + 1];
      m[i] = RoundCell(sum / 8);
      ++*changed;
    }
  }
};

// --- ball ---------------------------------------------------------------------------------------------

struct TBallFilter {
  float r2;     // the radius to the fourth power
  float s;      // step X
  float u;      // Z unit
  void Step(int16_t p, int16_t& cell, int16_t q) const {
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
    for (size_t i = 1; i + 1 < n; ++i) Step(a[i], m[i], b[i]);
    for (size_t i = 1; i + 1 < n; ++i) Step(m[i - 1], m[i], m[i + 1]);
    for (size_t i = n - 2; i >= 1; --i) Step(m[i + 1], m[i], m[i - 1]);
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
  if (h.rows < minimumRows || !ReliefWithinLimits(h)) {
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

// A middle row from the original rows above (a), itself (m) and below (b).
void MedianMiddleRow(const int16_t* a, const int16_t* m, const int16_t* b, int16_t* out, size_t n,
                     int32_t& changed) {
  if (n == 0) return;
  for (size_t i : {size_t(0), n - 1}) {
    out[i] = MedianOfThreeCells(a[i], m[i], b[i]);
    if (out[i] != m[i]) ++changed;
  }
  // Without branches, so that the loop runs on vectors: a cell changes when
  // both its medians (across and down) differ from it.
  int32_t count = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const int16_t c = m[i];
    const int16_t h = std::min(std::max(m[i + 1], std::min(m[i - 1], c)), std::max(m[i - 1], c));
    const int16_t w = std::min(std::max(b[i], std::min(a[i], c)), std::max(a[i], c));
    const bool both = (h != c) & (w != c);
    out[i] = both ? int16_t((int32_t(h) + w) / 2) : c;
    count += both;
  }
  changed += count;
}

// The median over rows 0 .. rows - 1 given one after the other by next(row);
// each result row goes to put(row). Windows are the original rows.
template <typename Next, typename Put>
void MedianRows(int rows, size_t n, int32_t& changed, bool progress, Next next, Put put) {
  changed = 0;
  if (progress) StartProgressBar(rows);
  TRow a(n), m(n), b(n), out(n);
  next(a.data());
  next(m.data());
  next(b.data());
  MedianEdgeRow(a.data(), out.data(), n, changed);
  put(out.data());
  MedianMiddleRow(a.data(), m.data(), b.data(), out.data(), n, changed);
  put(out.data());
  for (int r = 3; r < rows; ++r) {
    a.swap(m);
    m.swap(b);
    next(b.data());
    MedianMiddleRow(a.data(), m.data(), b.data(), out.data(), n, changed);
    put(out.data());
    if (progress) UpdateProgressBar(r);
  }
  MedianEdgeRow(b.data(), out.data(), n, changed);
  put(out.data());
}

// The median filter of a 16-bit relief file a band at a time; false when
// the source is no 16-bit relief (the grid road then takes it).
bool FilterMedianStream(const std::string& source, const std::string& destination, int32_t& changed) {
  TRowStream16 stream;
  if (!stream.Open(source, 1102)) return false;
  if (!stream.Create(destination)) return true;
  const int rows = stream.h.rows;
  const size_t n = stream.h.cellsPerRow;
  const int band = BandRows(stream.h.cellsPerRow);
  std::vector<int16_t> in(size_t(band) * n), out(size_t(band) * n);
  int read = 0, pending = 0;
  const auto next = [&](int16_t* row) {
    if (read % band == 0) stream.ReadRows(read, std::min(band, rows - read), in.data());
    std::copy_n(in.data() + size_t(read % band) * n, n, row);
    ++read;
  };
  const auto put = [&](const int16_t* row) {
    std::copy_n(row, n, out.data() + size_t(pending) * n);
    if (++pending == band) {
      stream.WriteCells(out.data(), size_t(pending) * n);
      pending = 0;
    }
  };
  if (rows < kMedianFilterMinimumRows) {
    std::vector<int16_t> row(n);
    for (int r = 0; r < rows; ++r) {
      next(row.data());
      put(row.data());
    }
  } else {
    MedianRows(rows, n, changed, true, next, put);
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

int16_t MedianOfThreeCells(int16_t a, int16_t b, int16_t c) {
  const int16_t low = std::min(a, b), high = std::max(a, b);
  return std::clamp(c, low, high);
}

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
  TReliefHeader h{};
  if (!ReadSourceHeader(source, h)) return;
  CheckReliefHeaderAndWarn(h);
  const TBallFilter filter{(radius * radius) * (radius * radius), h.stepX, h.zUnit};
  StreamRows(source, destination, kBallFilterMinimumRows, filter);
}

void FilterReliefGridMedian16(TReliefGrid& g, int32_t& changed, bool progress) {
  const int rows = int(g.rows16.size());
  if (rows < kMedianFilterMinimumRows) return;
  const size_t n = g.rows16[0].size();
  // The result rows go back from row 0 on; the windows are copies, so a
  // row is only overwritten after it was read.
  int read = 0, written = 0;
  MedianRows(
      rows, n, changed, progress, [&](int16_t* row) { std::copy_n(g.rows16[size_t(read++)].data(), n, row); },
      [&](const int16_t* row) { std::copy_n(row, n, g.rows16[size_t(written++)].data()); });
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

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
void MedianEdgeRow(const TRow& row, TRow& out, int32_t& changed) {
  const size_t n = row.size();
  out = row;
  for (size_t i = 1; i + 1 < n; ++i) {
    out[i] = MedianOfThreeCells(row[i - 1], row[i], row[i + 1]);
    if (out[i] != row[i]) ++changed;
  }
}

void MedianMiddleRow(const TRow& a, const TRow& m, const TRow& b, TRow& out, int32_t& changed) {
  const size_t n = m.size();
  out = m;
  if (n == 0) return;
  for (size_t i : {size_t(0), n - 1}) {
    out[i] = MedianOfThreeCells(a[i], m[i], b[i]);
    if (out[i] != m[i]) ++changed;
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    const int16_t h = MedianOfThreeCells(m[i - 1], m[i], m[i + 1]);
    if (h == m[i]) continue;
    const int16_t w = MedianOfThreeCells(a[i], m[i], b[i]);
    if (w == m[i]) continue;
    out[i] = int16_t((int32_t(h) + w) / 2);
    ++changed;
  }
}

}  // namespace

int16_t MedianOfThreeCells(int16_t a, int16_t b, int16_t c) {
  const int16_t low = std::min(a, b), high = std::max(a, b);
  return std::clamp(c, low, high);
}

void FilterReliefSpikes16(const std::string& source, const std::string& destination, int32_t& changed,
                          float threshold) {
  TFileRec probe;
  TReliefHeader h{};
  AssignFileChecked(probe, source);
  ResetFileChecked(probe, 2, 0);
  if (probe.state < plat::kFileInput) return;
  const bool whole = ReadBlockLongChecked(probe, &h, 64) == 64;
  CloseFileChecked(probe);
  if (!whole) return;
  const float unit = h.zUnit != 0 && std::isfinite(h.zUnit) ? h.zUnit : 1.0f;
  const double t = std::nearbyint(double(threshold) / unit);
  const TSpikeFilter filter{int32_t(std::min(std::fabs(t), 1e9)), &changed};
  StreamRows(source, destination, kSpikeFilterMinimumRows, filter);
}

void FilterReliefBall16(const std::string& source, const std::string& destination, float radius) {
  TFileRec probe;
  TReliefHeader h{};
  AssignFileChecked(probe, source);
  ResetFileChecked(probe, 2, 0);
  if (probe.state < plat::kFileInput) return;
  const bool whole = ReadBlockLongChecked(probe, &h, 64) == 64;
  CloseFileChecked(probe);
  if (!whole) return;
  CheckReliefHeaderAndWarn(h);
  const TBallFilter filter{(radius * radius) * (radius * radius), h.stepX, h.zUnit};
  StreamRows(source, destination, kBallFilterMinimumRows, filter);
}

void FilterReliefGridMedian16(TReliefGrid& g, int32_t& changed, bool progress) {
  const int rows = int(g.rows16.size());
  if (rows < kMedianFilterMinimumRows) return;
  changed = 0;
  if (progress) StartProgressBar(rows);
  TRow a = g.rows16[0], m = g.rows16[1], b = g.rows16[2], out;
  MedianEdgeRow(a, out, changed);
  g.rows16[0] = out;
  MedianMiddleRow(a, m, b, out, changed);
  g.rows16[1] = out;
  for (int n = 3; n < rows; ++n) {
    a.swap(m);
    m.swap(b);
    b = g.rows16[size_t(n)];
    MedianMiddleRow(a, m, b, out, changed);
    g.rows16[size_t(n - 1)] = out;
    if (progress) UpdateProgressBar(n);
  }
  MedianEdgeRow(b, out, changed);
  g.rows16[size_t(rows - 1)] = out;
  ReliefRowBuffer = g.rows16[0].data();
}

void FilterReliefMedian16(const std::string& source, const std::string& destination, int32_t& changed) {
  TReliefGrid g;
  if (!LoadReliefFile16(source, g)) return;
  FilterReliefGridMedian16(g, changed, true);
  SaveReliefFile16(g, destination, false);
  FreeReliefRows(g);
}

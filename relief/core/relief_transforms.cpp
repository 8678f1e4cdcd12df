// Whole-relief transforms, copies and tilt.
// Sections: grids (mirror, invert, turn, reduction, tilt), whole files,
// row transforms, reduction commands and panels, copies and cuts.
#include "relief/core/relief_transforms.h"

#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_cutouts.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_row_stream.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/redraw.h"

namespace {

constexpr int16_t kRowWriteFailure = 102;
constexpr int kShrinkRefusedMessage = 5102;

bool HasHeight(float v) { return v > kNoHeightFloat; }
bool Is16(const TReliefGrid& g) { return !g.rows16.empty() && g.rowsFloat.empty(); }

void RedrawReliefView() { RedrawFileView("", kReliefViewKind); }

// Progress over n steps of a grid operation.
struct TGridProgress {
  explicit TGridProgress(int32_t n) { BeginProgressDisplay(n); }
  void Step(int32_t i) const { UpdateProgressDisplay(i); }
};

}  // namespace

// --- grids: mirror and invert ------------------------------------------------------------------

void MirrorReliefGridX(TReliefGrid& g) {
  const TGridProgress progress(int32_t(g.header.rows) - 1);
  if (Is16(g)) {
    for (size_t r = 0; r < g.rows16.size(); ++r) {
      std::reverse(g.rows16[r].begin(), g.rows16[r].end());
      progress.Step(int32_t(r));
    }
    return;
  }
  for (auto& row : g.rowsFloat) std::reverse(row.begin(), row.end());
}

void ReverseReliefGridRows(TReliefGrid& g) {
  const TGridProgress progress(2 * int32_t(g.header.rows));
  std::reverse(g.rows16.begin(), g.rows16.end());
  std::reverse(g.rowsFloat.begin(), g.rowsFloat.end());
  progress.Step(2 * int32_t(g.header.rows));
}

namespace {
// Each height h of a row becomes (highest + lowest) - h, read from column
// reversed ? n - 1 - j : j; empty cells stay empty.
void InvertRows(TReliefGrid& g, bool reversed) {
  const float sum = GetReliefHighestHeight(g) + GetReliefLowestHeight(g);
  const int n = g.header.cellsPerRow;
  std::vector<float> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  const TGridProgress progress(int32_t(g.header.rows) - 1);
  for (int r = 0; r < int(g.header.rows); ++r) {
    ReadReliefRowAsHeights(g, r, in.data());
    for (int j = 0; j < n; ++j) {
      const float v = in[size_t(reversed ? n - 1 - j : j)];
      out[size_t(j)] = HasHeight(v) ? sum - v : kNoHeightFloat;
    }
    WriteReliefRowFromHeights(g, r, out.data());
    progress.Step(r);
  }
}
}  // namespace

void InvertReliefGridHeights(TReliefGrid& g) { InvertRows(g, false); }
void MirrorAndInvertReliefGrid(TReliefGrid& g) { InvertRows(g, true); }

// --- grids: quarter turn -------------------------------------------------------------------------

namespace {

constexpr int kTurnTile = 256;  // cells of a square tile of the blocked turn

// The rows as one block, and the rows freed: the rows that replace them
// then take the memory these leave, so whole-relief work does not scatter
// the heap.
template <typename T>
std::vector<T> TakeRowsFlat(std::vector<std::vector<T>>& rows, int C) {
  std::vector<T> flat(rows.size() * size_t(C));
  for (size_t r = 0; r < rows.size(); ++r) std::copy(rows[r].begin(), rows[r].end(), flat.begin() + std::ptrdiff_t(r * C));
  rows.clear();
  rows.shrink_to_fit();
  return flat;
}

// Cell j of new row i of the quarter turn of R rows of C cells.
template <typename T>
T TurnedCell(const T* old, int R, int C, bool plus, int i, int j) {
  return plus ? old[size_t(j) * C + size_t(C - 1 - i)] : old[size_t(R - 1 - j) * C + size_t(i)];
}

// New rows i0 .. i1 - 1, cells j0 .. j1 - 1, one cell at a time.
template <typename T, typename Out>
void TurnCellByCell(const T* old, int R, int C, bool plus, int i0, int i1, int j0, int j1, Out& out) {
  for (int i = i0; i < i1; ++i) {
    T* row = out(i);
    for (int j = j0; j < j1; ++j) row[j] = TurnedCell(old, R, C, plus, i, j);
  }
}

// A tile of the turn: float cells one at a time.
template <typename T, typename Out>
void TurnTile(const T* old, int R, int C, bool plus, int i0, int i1, int j0, int j1, Out& out) {
  TurnCellByCell(old, R, C, plus, i0, i1, j0, j1, out);
}

// Eight vectors of eight cells (rows) turned into their columns.
inline void Transpose8x8(__m128i v[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4), v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5), v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6), v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7), v[7] = _mm_unpackhi_epi64(b3, b7);
}

// Eight cells in the opposite order.
inline __m128i Reverse8Cells(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// The same tile of 16-bit cells in blocks of 8 x 8 turned in vector
// registers; the cells left at the right and lower sides one at a time.
template <typename Out>
void TurnTile(const int16_t* old, int R, int C, bool plus, int i0, int i1, int j0, int j1, Out& out) {
  int i = i0;
  for (; i + 8 <= i1; i += 8) {
    int j = j0;
    for (; j + 8 <= j1; j += 8) {
      __m128i v[8];
      if (plus) {
        // Old rows j .. j + 7, columns C - 8 - i .. C - 1 - i: column
        // C - 8 - i + k becomes cells j .. j + 7 of new row i + 7 - k.
        for (int l = 0; l < 8; ++l)
          v[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + size_t(j + l) * C + size_t(C - 8 - i)));
        Transpose8x8(v);
        for (int k = 0; k < 8; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out(i + 7 - k) + j), v[k]);
      } else {
        // Old rows R - 8 - j .. R - 1 - j, columns i .. i + 7: column i + k,
        // bottom row first, becomes cells j .. j + 7 of new row i + k.
        for (int l = 0; l < 8; ++l)
          v[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + size_t(R - 8 - j + l) * C + size_t(i)));
        Transpose8x8(v);
        for (int k = 0; k < 8; ++k)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out(i + k) + j), Reverse8Cells(v[k]));
      }
    }
    TurnCellByCell(old, R, C, plus, i, i + 8, j, j1, out);
  }
  TurnCellByCell(old, R, C, plus, i, i1, j0, j1, out);
}

// The quarter turn of R rows of C cells (old, file order, one block) into
// the rows out(i), in square tiles so that both sides stay in the caches.
// New rows first .. first + count - 1 only.
template <typename T, typename Out>
void TurnCells(const T* old, int R, int C, uint8_t direction, int first, int count, Out out) {
  if (first == 0) BeginProgressDisplay(C);
  const bool plus = direction == kTurnPlus90;
  for (int i0 = first; i0 < first + count; i0 += kTurnTile) {
    const int i1 = std::min(i0 + kTurnTile, first + count);
    for (int j0 = 0; j0 < R; j0 += kTurnTile) TurnTile(old, R, C, plus, i0, i1, j0, std::min(j0 + kTurnTile, R), out);
    UpdateProgressDisplay(i0);
  }
}

template <typename T>
void TurnRows(std::vector<std::vector<T>>& rows, int R, int C, uint8_t direction) {
  const std::vector<T> old = TakeRowsFlat(rows, C);
  rows.assign(size_t(C), std::vector<T>(size_t(R)));
  TurnCells(old.data(), R, C, direction, 0, C, [&](int i) { return rows[size_t(i)].data(); });
}
// The header of the turned relief: rows and cells, steps exchanged. False
// (QuietFileError 1) when it would lie beyond the limits: a relief of more
// rows than a row may hold cells cannot be turned.
bool TurnedHeader(const TReliefHeader& h, TReliefHeader& turned) {
  turned = h;
  turned.rows = h.cellsPerRow;
  turned.cellsPerRow = h.rows;
  turned.stepX = h.stepY;
  turned.stepY = h.stepX;
  if (ReliefWithinLimits(turned)) return true;
  QuietFileError = 1;
  return false;
}

}  // namespace

bool RotateReliefGrid90(TReliefGrid& g, uint8_t direction) {
  TReliefHeader turned;
  if (!TurnedHeader(g.header, turned)) return false;
  const int R = g.header.rows, C = g.header.cellsPerRow;
  ReliefRowBuffer = nullptr;
  CurrentFloatReliefRow = nullptr;
  if (!g.rows16.empty()) TurnRows(g.rows16, R, C, direction);
  if (!g.rowsFloat.empty()) TurnRows(g.rowsFloat, R, C, direction);
  g.header = turned;
  return true;
}

// --- grids: reduction ---------------------------------------------------------------------------

void ShrinkedReliefSize(const TReliefHeader& h, double factor, int32_t& rows, int32_t& columns) {
  rows = columns = 0;
  if (!(factor > 0 && factor < 1)) return;
  rows = int32_t(std::nearbyint(double(h.rows) * factor));
  columns = int32_t(std::nearbyint(factor * double(h.cellsPerRow)));
  if (rows == 0 || columns == 0) rows = columns = 0;
}

namespace {
// Rows are sampled, the cells of a row merged by their largest value:
// source row s through in(s), the result into out (newRows x newColumns).
// out(d) gives destination row d, done() follows each row made.
template <typename T, typename In, typename Out, typename Done>
void ShrinkCells(In in, int32_t R, int32_t C, double factor, int32_t newRows, int32_t newColumns, Out out,
                 Done done) {
  std::vector<int32_t> map(size_t(newColumns) + 2);
  for (int32_t k = 0; k <= newColumns + 1; ++k)
    map[size_t(k)] = std::min<int32_t>(int32_t(std::nearbyint(double(k) / factor)), C - 1);
  BeginProgressDisplay(R - 1);
  int64_t d = 0;
  for (int32_t s = 0; s < R && d < newRows; ++s) {
    if (int64_t(std::nearbyint(factor * double(s))) < d) continue;
    const T* row = in(s);
    T* o = out(int32_t(d));
    for (int32_t j = 0; j < newColumns; ++j) {
      const int32_t a = j == 0 ? 0 : map[size_t(j - 1)] + 1, b = map[size_t(j)];
      o[j] = a < b ? *std::max_element(row + a, row + b + 1) : row[b];
    }
    done();
    ++d;
    UpdateProgressDisplay(s);
  }
}

// The grid's rows replaced by their reduction.
template <typename T>
void ShrinkRows(TReliefGrid& g, double factor, int32_t newRows, int32_t newColumns,
                std::vector<std::vector<T>>& rows) {
  std::vector<T> shrunk(size_t(newRows) * size_t(newColumns), T(0));
  ShrinkCells<T>([&](int32_t s) { return rows[size_t(s)].data(); }, g.header.rows, g.header.cellsPerRow, factor,
                 newRows, newColumns, [&](int32_t d) { return shrunk.data() + size_t(d) * size_t(newColumns); },
                 [] {});
  rows.clear();
  rows.shrink_to_fit();
  rows.resize(size_t(newRows));
  for (int32_t r = 0; r < newRows; ++r)
    rows[size_t(r)].assign(shrunk.begin() + std::ptrdiff_t(size_t(r) * newColumns),
                           shrunk.begin() + std::ptrdiff_t(size_t(r + 1) * newColumns));
}

// The header of a reduction to rows x columns.
TReliefHeader ShrunkHeader(const TReliefHeader& old, int32_t rows, int32_t columns) {
  TReliefHeader h = old;
  h.stepX = float(double(old.cellsPerRow) * old.stepX / columns);
  h.stepY = float(double(old.rows) * old.stepY / rows);
  h.rows = uint16_t(rows);
  h.cellsPerRow = uint16_t(columns);
  return h;
}
}  // namespace

bool ShrinkReliefGrid(TReliefGrid& g, double factor) {
  int32_t newRows = 0, newColumns = 0;
  ShrinkedReliefSize(g.header, factor, newRows, newColumns);
  if (newRows == 0 || !g.HasRows()) return false;
  const TReliefHeader h = ShrunkHeader(g.header, newRows, newColumns);
  // On 16-bit cells of a rising Z unit the largest cell is the highest
  // height and no height the smallest value: the cells merge directly.
  if (!g.rows16.empty()) {
    if (!(g.header.zUnit > 0)) {
      TReliefGrid heights;
      heights.header = g.header;
      heights.header.cellFormat = kFloatCellFormat;
      heights.rowsFloat.assign(g.rows16.size(), std::vector<float>(g.header.cellsPerRow));
      for (size_t r = 0; r < g.rows16.size(); ++r) ReadReliefRowAsHeights(g, int(r), heights.rowsFloat[r].data());
      ShrinkRows(heights, factor, newRows, newColumns, heights.rowsFloat);
      FreeRelief16Rows(g);
      g.header = h;
      g.rows16.assign(size_t(newRows), std::vector<int16_t>(size_t(newColumns)));
      for (int r = 0; r < newRows; ++r) WriteReliefRowFromHeights(g, r, heights.rowsFloat[size_t(r)].data());
      return true;
    }
    ReliefRowBuffer = nullptr;
    ShrinkRows(g, factor, newRows, newColumns, g.rows16);
  } else {
    CurrentFloatReliefRow = nullptr;
    ShrinkRows(g, factor, newRows, newColumns, g.rowsFloat);
  }
  g.header = h;
  return true;
}

// --- grids: tilt -------------------------------------------------------------------------------

namespace {

struct TTiltScale {
  float k = 1;     // height factor of the ramp tops
  float base = 0;  // the lowest height of the result
  float lowest = 0;
};

TTiltScale PrepareTilt(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angle) {
  TTiltScale t;
  t.lowest = GetReliefLowestHeight(source);
  if (scaleHeights) {
    t.k = float(std::cos(angle));
    SetReliefHighestHeight(destination, GetReliefHighestHeight(source) * t.k);
    t.base = t.k * t.lowest;
    SetReliefLowestHeight(destination, t.base);
  } else {
    t.base = t.lowest;
  }
  return t;
}

// The ramp of one cell over run r (cells, signed) to top m, starting at
// index j: raise(index, value) for each ramp cell and the end cell; stops at
// the first index outside 0 .. n - 1.
template <typename Raise>
void LayRamp(int j, float r, float m, int n, Raise raise) {
  if (r >= 0) {
    for (int k = 0; float(k) + 0.49995f < r; ++k) {
      if (j + k >= n) return;
      raise(j + k, (float(k) + 0.50005f) * m / r);
    }
  } else {
    for (int k = 0; float(k) - 0.49995f > r; --k) {
      if (j + k < 0) return;
      raise(j + k, (float(k) - 0.50005f) * m / r);
    }
  }
  const double end = std::nearbyint(double(j) + r);
  if (end >= 0 && end < n) raise(int(end), m);
}

}  // namespace

void TiltReliefGridAlongX(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angle,
                          bool progress) {
  if (angle == 0) return;
  TReliefGrid& src = const_cast<TReliefGrid&>(source);  // reading widens nothing it keeps
  const TTiltScale t = PrepareTilt(source, destination, scaleHeights, angle);
  const float s = float(std::sin(angle) / source.header.stepX);
  const int n = destination.header.cellsPerRow;
  std::vector<float> in(source.header.cellsPerRow), out(static_cast<size_t>(n));
  if (progress) BeginProgressDisplay(int32_t(source.header.rows) - 1);
  const int rows = std::min<int>(source.header.rows, destination.header.rows);
  for (int i = 0; i < rows; ++i) {
    const TReliefHeader keep = src.header;
    ReadReliefRowAsHeights(src, i, in.data());
    src.header = keep;
    std::fill(out.begin(), out.end(), 0.0f);
    for (int j = 0; j < int(in.size()); ++j) {
      const float h = in[size_t(j)] - t.lowest;
      if (!(h > 0) || !HasHeight(in[size_t(j)])) continue;
      const float m = t.k * h;
      LayRamp(j, s * h, m, n, [&](int c, float v) { out[size_t(c)] = std::max(out[size_t(c)], v); });
    }
    if (t.base != 0)
      for (float& v : out) v += t.base;
    WriteReliefRowFromHeights(destination, i, out.data());
    if (progress) UpdateProgressDisplay(i);
  }
}

void TiltReliefGridAlongY(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angle,
                          bool progress) {
  if (angle == 0) return;
  TReliefGrid& src = const_cast<TReliefGrid&>(source);
  const TTiltScale t = PrepareTilt(source, destination, scaleHeights, angle);
  const float s = float(-std::sin(angle) / source.header.stepY);
  const int rows = std::min<int>(source.header.rows, destination.header.rows);
  const int columns = std::min<int>(source.header.cellsPerRow, destination.header.cellsPerRow);
  std::vector<float> in(source.header.cellsPerRow);
  if (progress) BeginProgressDisplay(int32_t(source.header.rows) - 1);
  for (int i = 0; i < rows; ++i) {
    const TReliefHeader keep = src.header;
    ReadReliefRowAsHeights(src, i, in.data());
    src.header = keep;
    for (int j = 0; j < columns; ++j) {
      const float h = in[size_t(j)] - t.lowest;
      if (!(h > 0) || !HasHeight(in[size_t(j)])) continue;
      LayRamp(i, s * h, t.k * h, rows, [&](int row, float v) {
        const float value = t.base + v;
        if (value > GetReliefHeightAt(destination, j, row)) SetReliefHeightAt(destination, j, row, value);
      });
    }
    if (progress) UpdateProgressDisplay(i);
  }
}

void TiltReliefGrid(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angleX,
                    double angleY, bool progress) {
  const auto limit = [](double a) {
    return std::fabs(a) > kTiltAngleLimit ? std::copysign(double(kTiltAngleLimitSingle), a) : a;
  };
  angleX = limit(angleX);
  angleY = limit(angleY);
  if (angleX != 0 && angleY != 0) {
    TReliefGrid between;
    between.header = source.header;
    if (!AllocateReliefRows(between)) return;
    FillReliefCells(between,
                    IsFloatRelief(source.header) ? source.header.lowestHeight : float(source.header.lowestCell));
    TiltReliefGridAlongX(source, between, scaleHeights, angleX, progress);
    TiltReliefGridAlongY(between, destination, scaleHeights, angleY, progress);
    FreeReliefRows(between);
  } else if (angleY != 0) {
    TiltReliefGridAlongY(source, destination, scaleHeights, angleY, progress);
  } else if (angleX != 0) {
    TiltReliefGridAlongX(source, destination, scaleHeights, angleX, progress);
  } else {
    for (size_t r = 0; r < std::min(source.rows16.size(), destination.rows16.size()); ++r)
      std::copy_n(source.rows16[r].begin(), std::min(source.rows16[r].size(), destination.rows16[r].size()),
                  destination.rows16[r].begin());
    for (size_t r = 0; r < std::min(source.rowsFloat.size(), destination.rowsFloat.size()); ++r)
      std::copy_n(source.rowsFloat[r].begin(),
                  std::min(source.rowsFloat[r].size(), destination.rowsFloat[r].size()),
                  destination.rowsFloat[r].begin());
  }
}

// --- 16-bit files streamed row by row -------------------------------------------------------

namespace {


// Mirror in X or Y a band of rows at a time; false when the source is no
// 16-bit relief.
bool MirrorRelief16(const std::string& source, const std::string& destination, uint8_t mode) {
  TRowStream16 stream;
  if (!stream.Open(source)) return false;
  if (!stream.Create(destination)) return true;
  const int rows = stream.h.rows, band = BandRows(stream.h.cellsPerRow);
  const size_t n = stream.h.cellsPerRow;
  std::vector<int16_t> in(size_t(band) * n), out(size_t(band) * n);
  for (int first = 0; first < rows; first += band) {
    const int count = std::min(band, rows - first);
    stream.ReadRows(mode == kMirrorY ? rows - first - count : first, count, in.data());
    for (int i = 0; i < count; ++i) {
      const int16_t* from = in.data() + size_t(mode == kMirrorY ? count - 1 - i : i) * n;
      int16_t* to = out.data() + size_t(i) * n;
      if (mode == kMirrorX) std::reverse_copy(from, from + n, to);
      else std::copy(from, from + n, to);
    }
    stream.WriteCells(out.data(), size_t(count) * n);
  }
  stream.Finish(stream.h);
  return true;
}

bool TurnRelief16(const std::string& source, const std::string& destination, uint8_t direction) {
  TRowStream16 stream;
  if (!stream.Open(source)) return false;
  TReliefHeader turned;
  if (!TurnedHeader(stream.h, turned)) return true;
  const int R = stream.h.rows, C = stream.h.cellsPerRow;
  // Every cell is read or set to no height: no need to clear them first.
  const std::unique_ptr<int16_t[]> old(new int16_t[size_t(R) * size_t(C)]);
  stream.ReadRows(0, R, old.get());
  if (!stream.Create(destination)) return true;
  // Whole blocks of eight rows for the vector turn.
  const int bandRows = BandRows(R) >= 8 ? BandRows(R) / 8 * 8 : BandRows(R);
  std::vector<int16_t> band(size_t(bandRows) * size_t(R));
  for (int first = 0; first < C; first += bandRows) {
    const int count = std::min(bandRows, C - first);
    TurnCells(old.get(), R, C, direction, first, count, [&](int i) { return band.data() + size_t(i - first) * R; });
    stream.WriteCells(band.data(), size_t(count) * R);
  }
  stream.Finish(turned, false);  // a turn keeps the stored range
  return true;
}

bool ShrinkRelief16Stream(const std::string& source, const std::string& destination, double factor) {
  TRowStream16 stream;
  if (!stream.Open(source) || !(stream.h.zUnit > 0)) return false;
  int32_t rows = 0, columns = 0;
  ShrinkedReliefSize(stream.h, factor, rows, columns);
  if (rows == 0 || !stream.Create(destination)) return true;
  const size_t n = stream.h.cellsPerRow;
  const int inBand = BandRows(stream.h.cellsPerRow), outBand = BandRows(columns);
  std::vector<int16_t> in(size_t(inBand) * n), out(size_t(outBand) * size_t(columns));
  int bandFirst = -inBand, made = 0, pending = 0;
  ShrinkCells<int16_t>(
      [&](int32_t s) {
        if (s >= bandFirst + inBand) {
          bandFirst = s;
          stream.ReadRows(s, std::min<int>(inBand, stream.h.rows - s), in.data());
        }
        return in.data() + size_t(s - bandFirst) * n;
      },
      stream.h.rows, stream.h.cellsPerRow, factor, rows, columns,
      [&](int32_t) { return out.data() + size_t(pending) * size_t(columns); },
      [&] {
        ++made;
        if (++pending == outBand) {
          stream.WriteCells(out.data(), size_t(pending) * size_t(columns));
          pending = 0;
        }
      });
  stream.WriteCells(out.data(), size_t(pending) * size_t(columns));
  stream.Finish(ShrunkHeader(stream.h, rows, columns));
  return made == rows;
}

}  // namespace

// --- whole files ---------------------------------------------------------------------------------

void TransformReliefFileInMemory(const std::string& source, const std::string& destination, uint8_t mode) {
  if ((mode == kMirrorX || mode == kMirrorY) && MirrorRelief16(source, destination, mode)) return;
  TReliefGrid g;
  if (!LoadReliefFile(source, g)) return;
  switch (mode) {
    case kMirrorX: MirrorReliefGridX(g); break;
    case kMirrorY: ReverseReliefGridRows(g); break;
    case kMirrorZ: InvertReliefGridHeights(g); break;
    case kMirrorXAndZ: MirrorAndInvertReliefGrid(g); break;
    default: break;
  }
  RecomputeReliefRange(g);
  SaveReliefFile(g, destination, false);
  FreeReliefRows(g);
}

namespace {

// The transform of source written as destination, its height range rescanned.
void TransformReliefInto(const std::string& source, const std::string& destination, uint8_t mode) {
  if (IsFloatReliefFile(source) || mode == kMirrorX || mode == kMirrorY) {
    TransformReliefFileInMemory(source, destination, mode);
  } else {
    TransformReliefRows(source, destination, mode);
    UpdateReliefFileHeightRange(destination);
  }
}

// True when name holds a whole relief: its header and every row it names.
bool IsWholeReliefFile(const std::string& name) {
  const int64_t bytes = plat::FileSizeBytes(name);
  if (bytes < kReliefHeaderBytes) return false;
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  return h.rows > 0 && h.cellsPerRow > 0 && bytes >= ReliefFileBytes(h);
}

// A user's relief file: the transform goes to a work file first and
// replaces the file through a whole-file save, so that a kill or a full disk
// leaves the old or the new file under its name; the previous version is
// kept as its ".BAK" twin (also whole). A transform that cannot be made
// leaves the file as it was.
void TransformReliefFileWhole(const std::string& name, uint8_t mode) {
  DeleteFileQuiet(kTransformWorkName);
  const TErrorCode errorBefore = ErrorCode;
  const int16_t quietBefore = QuietFileError;
  ErrorCode = 0;
  QuietFileError = 0;
  TransformReliefInto(name, kTransformWorkName, mode);
  const bool made = ErrorCode == 0 && QuietFileError == 0 && IsWholeReliefFile(kTransformWorkName);
  // A work file that could not be written whole is told as a write error,
  // as the row road tells its own.
  if (QuietFileError != 0) ShowMessageNumber(8);
  if (ErrorCode == 0) ErrorCode = errorBefore;
  if (QuietFileError == 0) QuietFileError = quietBefore;
  if (made && SaveFileCopyWhole(name, MakeBackupName(name))) SaveFileCopyWhole(kTransformWorkName, name);
  DeleteFileQuiet(kTransformWorkName);
}

// A relief work file of the program (".TMR": the current relief and the
// copies the commands work on) rather than a user's file.
bool IsReliefWorkFile(const std::string& name) {
  std::string extension = ExtensionPart(name);
  UpperCaseString(extension);
  return extension == ".TMR";
}

}  // namespace

void TransformReliefFile(const std::string& name, uint8_t mode) {
  if (mode < kMirrorX || mode > kMirrorXAndZ) return;
  const bool current = name == GetCurrentReliefFileName();
  if (!current && !IsReliefWorkFile(name)) {
    TransformReliefFileWhole(name, mode);
    return;
  }
  // A work file goes through its backup: moved there, then written anew.
  std::string source;
  if (current) {
    if (!MoveCurrentReliefToBackup()) return;
    source = GetCurrentReliefBackupName();
  } else {
    source = MakeBackupName(name);
    RenameFileReplacing(name, source);
  }
  TransformReliefInto(source, name, mode);
  if (current) RedrawReliefView();
}

namespace {

// A 16-bit relief opened for row work: header read and checked.
struct TRowFiles {
  TFileRec in, out;
  TReliefHeader h{};
  bool inOpen = false, outOpen = false;
  ~TRowFiles() {
    if (outOpen) CloseFileChecked(out);
    if (inOpen) CloseFileChecked(in);
  }
  // 0 opened; 1 the source is missing (reported by the checked layer);
  // 2 a short or unusable header or no destination.
  int Open(const std::string& source, const std::string& destination) {
    AssignFileChecked(in, source);
    ResetFileChecked(in, 2, 0);
    if (in.state < plat::kFileInput) return 1;
    inOpen = true;
    if (ReadBlockLongChecked(in, &h, 64) != 64) return 2;
    CheckReliefHeaderAndWarn(h);
    if (!ReliefWithinLimits(h)) return 2;
    AssignFileChecked(out, destination);
    RewriteFileChecked(out, 2);
    if (out.state < plat::kFileInput) return 2;
    outOpen = true;
    return WriteBlockLongChecked(out, &h, 64) == 64 ? 0 : 2;
  }
  bool ReadRow(int32_t fileRow, std::vector<int16_t>& row) {
    plat::Seek(in, 64 + int64_t(fileRow) * h.cellsPerRow);
    plat::IoResult();
    return ReadBlockLongChecked(in, row.data(), int32_t(row.size())) == int32_t(row.size());
  }
  bool WriteRow(const std::vector<int16_t>& row) {
    return WriteBlockLongChecked(out, row.data(), int32_t(row.size())) == int32_t(row.size());
  }
};

// Mode 3 and 4: high + low - v (or -v over a range of 32768 and more);
// empty cells stay empty.
void InvertCells(const std::vector<int16_t>& in, std::vector<int16_t>& out, int32_t sum, bool reversed) {
  const size_t n = in.size();
  for (size_t j = 0; j < n; ++j) {
    const int16_t v = in[reversed ? n - 1 - j : j];
    out[j] = v == kNoHeightCell ? kNoHeightCell : SaturateCell(sum - v);
  }
}

// Returns false when a row was written short.
bool TransformRows(TRowFiles& files, uint8_t mode, bool progress) {
  const TReliefHeader& h = files.h;
  std::vector<int16_t> in(h.cellsPerRow), out(h.cellsPerRow);
  const int32_t low = h.lowestCell, high = h.highestCell;
  const int32_t sum = high - low < 32768 ? high + low : 0;
  if (progress) StartProgressBar(int32_t(h.rows) - 1);
  for (int32_t i = 0; i < int32_t(h.rows); ++i) {
    const int32_t fileRow = mode == kMirrorY ? int32_t(h.rows) - 1 - i : i;
    if (files.ReadRow(fileRow, in)) {
      switch (mode) {
        case kMirrorX: std::reverse_copy(in.begin(), in.end(), out.begin()); break;
        case kMirrorY: out = in; break;
        case kMirrorZ: InvertCells(in, out, sum, false); break;
        default: InvertCells(in, out, sum, true); break;
      }
      if (!files.WriteRow(out)) return false;
    }
    if (progress) UpdateProgressBar(i);
  }
  return true;
}

}  // namespace

namespace {

// 0 written; 1 the source is missing (reported by the checked layer); 2 a
// header or row that could not be written.
int TransformRowsOf(const std::string& source, const std::string& destination, uint8_t mode) {
  TRowFiles files;  // closed before any message
  const int opened = files.Open(source, destination);
  if (opened == 1) return 1;
  return opened != 0 || !TransformRows(files, mode, true) ? 2 : 0;
}

}  // namespace

void TransformReliefRows(const std::string& source, const std::string& destination, uint8_t mode) {
  if (TransformRowsOf(source, destination, mode) == 2) {
    ShowMessageNumber(8);
    ErrorCode = kRowWriteFailure;
  }
}

int TransformReliefRowsQuiet(const std::string& source, const std::string& destination, uint8_t mode) {
  return TransformRowsOf(source, destination, mode);
}

void CopyReliefRowsReversed(const std::string& source, const std::string& destination) {
  TRowFiles files;
  if (files.Open(source, destination) == 0) TransformRows(files, kMirrorY, false);
}

void RotateReliefFile90(const std::string& source, const std::string& destination, uint8_t direction) {
  if (TurnRelief16(source, destination, direction)) return;
  TReliefGrid g;
  if (!LoadReliefFile(source, g)) return;
  if (RotateReliefGrid90(g, direction)) SaveReliefFile(g, destination, false);
  FreeReliefRows(g);
}

void RotateCurrentRelief90(uint8_t direction) {
  TReliefHeader h;
  ReadReliefFileHeader(GetCurrentReliefFileName(), h);
  const uint16_t rows = h.rows;
  h.rows = h.cellsPerRow;
  h.cellsPerRow = rows;
  if (!ReliefWithinLimits(h)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  if (!MoveCurrentReliefToBackup()) return;
  RotateReliefFile90(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), direction);
  RedrawReliefView();
}

// --- reduction ------------------------------------------------------------------------------------

void ShrinkReliefFile(const std::string& source, const std::string& destination, double factor) {
  if (ShrinkRelief16Stream(source, destination, factor)) return;
  TReliefGrid g;
  if (!LoadReliefFile(source, g)) return;
  if (ShrinkReliefGrid(g, factor)) {
    RecomputeReliefRange(g);
    SaveReliefFile(g, destination, false);
  }
  FreeReliefRows(g);
}

void ShrinkRelief16File(const std::string& source, const std::string& destination, double factor) {
  TReliefGrid g;
  if (!LoadRelief16Checked(source, g)) return;
  if (ShrinkReliefGrid(g, factor)) SaveRelief16ViaSlot(g, destination, false);
  FreeRelief16Rows(g);
}

void ShrinkReliefFileByMode(const std::string& source, const std::string& destination, double factor) {
  if (FloatReliefMode) {
    ShrinkReliefFile(source, destination, factor);
    return;
  }
  ShrinkRelief16File(source, destination, factor);
  UpdateReliefFileHeightRange(GetCurrentReliefFileName());
}

void ShrinkCurrentRelief(double factor) {
  TReliefHeader h;
  ReadReliefFileHeader(GetCurrentReliefFileName(), h);
  int32_t rows = 0, columns = 0;
  ShrinkedReliefSize(h, factor, rows, columns);
  if (rows == 0) {
    if (factor > 0 && factor < 1) ShowMessageNumber(kShrinkRefusedMessage);
    return;
  }
  if (!MoveCurrentReliefToBackup()) return;
  ShrinkReliefFileByMode(GetCurrentReliefBackupName(), GetCurrentReliefFileName(), factor);
  // A relief the loader refused (too small to load) was not written: it
  // comes back from the backup rather than leaving no current relief.
  if (!IsReliefFileNonEmpty(GetCurrentReliefFileName())) RestoreReliefFromBackup();
}

namespace {

// The panel of both reductions: three text lines and one number field;
// false when it was cancelled.

void ApplyShrink(double factor) {
  if (factor > 0 && factor < 1) {
    DeleteObjectReliefCopies();
    ShrinkCurrentRelief(factor);
    RedrawReliefView();
  }
  WaitForMouseRelease();
}

}  // namespace

bool AskShrinkValue(int thirdLine, int thirdLength, float& value, float max, float min) {
  TPopupFrame frame{};
  frame.left = 0;
  frame.top = 0;
  frame.right = 416;
  frame.bottom = 95;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(0, 0, 416, "", 95);
  DrawCellButton(2, 1, GetMessageText(461, 39), false, 274, 260);
  DrawCellButton(2, 2, GetMessageText(462, 39), false, 274, 260);
  DrawCellButton(2, 3, GetMessageText(int16_t(thirdLine), int16_t(thirdLength)), false, 274, 260);
  DrawCellField(41, 3, 8);
  uint8_t exitCode = 0;
  EditRealFieldThreeDecimals(value, 41, 3, max, min, exitCode);
  ClosePopupFrame(frame);
  return exitCode != 3;
}

void RunShrinkByPercent() {
  float percent = 100;
  if (AskShrinkValue(463, 39, percent, 100, 1)) ApplyShrink(std::fabs(double(percent) / 100));
  else WaitForMouseRelease();
}

void RunShrinkByCellSize() {
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  float step = h.stepX;
  if (AskShrinkValue(2146, 20, step, 100 * h.stepX, h.stepX) && step != 0)
    ApplyShrink(std::fabs(double(h.stepX) / step));
  else WaitForMouseRelease();
}

// --- copies and cuts ----------------------------------------------------------------------------

bool CopyReliefSubArea(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin) {
  if (FloatReliefMode) CutFloatReliefRectangle(source, destination, x0, y0, x1, y1, emptyAsMinusOne, moveOrigin);
  else CutReliefRectangle(source, destination, x0, y0, x1, y1, emptyAsMinusOne, moveOrigin);
  return GetQuietFileError() == 0;
}

bool CopyReliefHeightWindow(const std::string& source, const std::string& destination, int32_t from, int32_t to,
                            bool emptyAsMinusOne, const char* comment) {
  TRowFiles files;
  if (files.Open(source, destination) != 0) return false;
  TReliefHeader h = files.h;
  int32_t window = to - from;
  const bool halve = window >= 32768;
  if (halve) {
    window /= 2;
    from /= 2;
    h.zUnit *= 2;
  }
  h.lowestCell = emptyAsMinusOne ? -1 : 0;
  h.highestCell = SaturateCell(window);
  if (comment != nullptr) SetReliefComment(h, comment);
  plat::Seek(files.out, 0);
  plat::IoResult();
  bool whole = WriteBlockLongChecked(files.out, &h, 64) == 64;
  std::vector<int16_t> row(h.cellsPerRow);
  StartProgressBar(int32_t(h.rows) - 1);
  for (int32_t r = 0; r < int32_t(h.rows) && whole; ++r) {
    if (CheckEscapeAbort() != 0 || !files.ReadRow(r, row)) {
      whole = false;
      break;
    }
    for (int16_t& v : row) {
      const int32_t cell = halve ? v / 2 : v;
      const int32_t a = std::clamp(cell - from, 0, std::max(window, 0));
      v = emptyAsMinusOne && a <= 0 ? int16_t(-1) : SaturateCell(a);
    }
    whole = files.WriteRow(row);
    UpdateProgressBar(r);
  }
  return whole;
}

void CutReliefToStoreContours(bool save) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  if (!MoveCurrentReliefToBackup()) return;
  if (FloatReliefMode)
    CutFloatReliefToContour(kFloatWorkReliefBackupName, kFloatWorkReliefName, records.data(), box, count);
  else CutReliefToContour(kCurrentReliefBackupName, CurrentReliefName, records.data(), false, box, count);
  const bool cut = GetQuietFileError() == 0;
  if (cut) StoreHoldsData = 0;
  if (save) {
    if (cut) {
      RedrawReliefView();
      SaveReliefWithFileDialog();
    }
    RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
  } else if (!cut) {
    RenameFileReplacing(GetCurrentReliefBackupName(), GetCurrentReliefFileName());
  }
}

void ShowReliefZReferenceNotice() {
  if (ReliefZeroFlag != 0) return;
  ShowTitledMessage(GetMessageText(5103, 29) + "\r\n" + GetMessageText(2331, 39));
  ReliefZeroFlag = 1;
}

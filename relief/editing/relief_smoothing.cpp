// Relief smoothing and resolution doubling.
#include "relief/editing/relief_smoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"

namespace {

// The kernels, weights in extended precision; each divisor is the sum of
// its table.
constexpr long double kWeights5[5][5] = {
    {0.007L, 0.07L, 0.213L, 0.07L, 0.007L},  {0.07L, 0.487L, 0.7L, 0.487L, 0.07L}, {0.213L, 0.7L, 1.0L, 0.7L, 0.213L},
    {0.07L, 0.487L, 0.7L, 0.487L, 0.07L},    {0.007L, 0.07L, 0.213L, 0.07L, 0.007L}};
// Dividing by the exact table sum keeps a level area at its height. Here that is 2 * (0.367 +
// 1.814) + 2.826 = 7.188, so a changed weight needs a new divisor.
constexpr long double kDivisor5 = 7.188L;
constexpr long double kWeights7[7][7] = {
    {0.0L, 0.017L, 0.088L, 0.123L, 0.088L, 0.017L, 0.0L},
    {0.017L, 0.167L, 0.282L, 0.443L, 0.282L, 0.167L, 0.017L},
    {0.088L, 0.282L, 0.668L, 0.815L, 0.668L, 0.282L, 0.088L},
    {0.123L, 0.443L, 0.815L, 1.0L, 0.815L, 0.443L, 0.123L},
    {0.088L, 0.282L, 0.668L, 0.815L, 0.668L, 0.282L, 0.088L},
    {0.017L, 0.167L, 0.282L, 0.443L, 0.282L, 0.167L, 0.017L},
    {0.0L, 0.017L, 0.088L, 0.123L, 0.088L, 0.017L, 0.0L}};
constexpr long double kDivisor7 = 12.96L;

// The cell size picks the grid's row table. The branch must be if constexpr, because the two
// tables have different types and only one matches the return type.
template <typename T>
std::vector<std::vector<T>>& RowsOf(TReliefGrid& g) {
  if constexpr (sizeof(T) == 2) return g.rows16;
  else return g.rowsFloat;
}

// Every sum reads the untouched input rows and writes into a second table, so smoothed cells never
// feed their neighbours. The second table replaces the rows only at the end. After Esc the relief
// therefore holds smoothed rows above the stopping point and input rows below it, with a header
// range that fits this mixture.
template <typename T>
void Smooth(TReliefGrid& relief, int size) {
  // Cleared first because SmoothFile reads a nonzero word after the call as a stopped smoothing.
  QuietFileError = 0;
  const int k = size == 7 ? 3 : 2;
  auto& rows = RowsOf<T>(relief);
  const int nRows = int(rows.size());
  // The first row's length stands for all rows, so the grid must be rectangular. An empty grid
  // gives 0 columns and skips the loop.
  const int nCols = nRows > 0 ? int(rows[0].size()) : 0;
  // The result starts as the input, so the border rows and cells and
  // anything an abort leaves are the input's.
  std::vector<std::vector<T>> result = rows;
  BeginProgressDisplay(nRows);
  // Only cells with k neighbours on each side are computed. With k = 2, a relief of 4 rows or 4
  // cells per row has none and stays as it is.
  for (int y = k; y < nRows - k && nCols > 2 * k; ++y) {
    std::vector<T>& out = result[size_t(y)];
    for (int x = k; x < nCols - k; ++x) {
      long double sum = 0;
      for (int dy = -k; dy <= k; ++dy) {
        const std::vector<T>& in = rows[size_t(y + dy)];
        for (int dx = -k; dx <= k; ++dx) {
          // Adding k turns the offsets into table indexes: for k = 2, dy = -2 reads table row 0
          // and dy = 2 reads row 4.
          const long double w = k == 2 ? kWeights5[dy + 2][dx + 2] : kWeights7[dy + 3][dx + 3];
          sum += w * (long double)in[size_t(x + dx)];
        }
      }
      const long double v = sum / (k == 2 ? kDivisor5 : kDivisor7);
      // Rounds to the nearest whole cell, ties to even in the default rounding mode (2.5 gives 2).
      // The clamp comes before the cast because converting a value outside int16_t would be
      // undefined.
      if constexpr (sizeof(T) == 2) out[size_t(x)] = int16_t(std::clamp(std::nearbyint((double)v), -32768.0, 32767.0));
      else out[size_t(x)] = float(v);
    }
    UpdateProgressDisplay(y + 1);
    // Polled after a whole row, so no row is left half smoothed. The break still runs the range
    // scan and the exchange of rows below.
    if (PollEscapeAbort()) {
      QuietFileError = 1;
      break;
    }
  }
  // The range takes in every cell, copied ones and those without height.
  T low = sizeof(T) == 2 ? T(32767) : T(10000.0f), high = sizeof(T) == 2 ? T(-32767) : T(-10000.0f);
  for (const auto& row : result)
    for (T v : row) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  TReliefHeader& h = relief.header;
  if constexpr (sizeof(T) == 2) {
    SetReliefCellRange(h, low, high);
  } else {
    h.lowestHeight = low;
    h.highestHeight = high;
  }
  rows = std::move(result);
}

// The output is first touched by the save, after the input is fully in memory, so both names may
// be the same file.
template <typename T>
void SmoothFile(const std::string& inName, const std::string& outName, int size) {
  TReliefGrid g;
  const bool ok = sizeof(T) == 2 ? LoadReliefFile16(inName, g) : LoadReliefFile32(inName, g);
  if (!ok) {
    // A code already set by the loader is kept. 1011 only fills in when there is none, so a caller
    // that looks at the error word alone still sees the failure.
    if (QuietFileError == 0) QuietFileError = 1011;
    return;
  }
  Smooth<T>(g, size);
  if (QuietFileError == 0) {
    if constexpr (sizeof(T) == 2) SaveReliefFile16(g, outName, false);
    else SaveReliefFile32(g, outName, false);
  }
  FreeReliefRows(g);
}

// The comparison is strict: the marker itself and anything below it count as having no height.
template <typename T>
bool HasHeight(T v) {
  if constexpr (sizeof(T) == 2) return v > kNoHeightCell;
  else return v > kNoHeightFloat;
}

template <typename T>
T NoHeight() {
  if constexpr (sizeof(T) == 2) return kNoHeightCell;
  else return kNoHeightFloat;
}

// A missing operand makes the mean missing, so gaps are not filled with invented heights. Integer
// division cuts toward zero: 3 and 4 give 3, -3 and -4 give -3.
template <typename T>
T Mean(T a, T b) {
  if (!HasHeight(a) || !HasHeight(b)) return NoHeight<T>();
  if constexpr (sizeof(T) == 2) return int16_t((int32_t(a) + int32_t(b)) / 2);
  else return (a + b) / 2;
}

template <typename T>
void Double(const std::string& inName, const std::string& outName) {
  // The files are opened with one cell as the record, so block counts are cells. The header is
  // written as kReliefHeaderBytes / kCell records and must divide evenly by the cell size.
  constexpr uint32_t kCell = sizeof(T);
  plat::TPasFile in;
  TReliefHeader h;
  if (!OpenReliefFileForRows(in, inName, kCell, h)) return;
  uint32_t count = 0;
  const int rows = h.rows, c = h.cellsPerRow;
  // Tested before the output is created, so a refusal leaves an existing output file untouched.
  if (2 * c > kMaxReliefCellsPerRow || 2 * rows > kMaxReliefRows) {
    QuietFileError = 1;
    CloseFileQuiet(in);
    return;
  }
  // The copied height range stays a valid bound, since a mean lies between its two operands.
  // Halved steps with doubled counts keep the size: 100 cells of 0.2 become 200 of 0.1.
  TReliefHeader o = h;
  o.rows = uint16_t(2 * rows);
  o.cellsPerRow = uint16_t(2 * c);
  o.stepX = h.stepX / 2;
  o.stepY = h.stepY / 2;
  plat::TPasFile out;
  plat::Assign(out, outName);
  RewriteFileQuiet(out, kCell);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  BlockWriteQuiet(out, &o, kReliefHeaderBytes / kCell, count);
  const int w = 2 * c;
  // At least one element each, so a header with no cells per row still gives valid buffers.
  std::vector<T> row(size_t(std::max(c, 1))), n(size_t(std::max(w, 1))), p(size_t(std::max(w, 1)));
  int written = 0;
  BeginProgressDisplay(rows);
  for (int r = 0; r < rows && c > 0; ++r) {
    BlockReadQuiet(in, row.data(), uint32_t(c), count);
    if (count != uint32_t(c)) break;
    // A row 10, 20, 30 becomes 10, 10, 15, 20, 25, 30. The first cell has no left neighbour and is
    // averaged with itself.
    for (int i = 0; i < c; ++i) {
      n[size_t(2 * i + 1)] = row[size_t(i)];
      n[size_t(2 * i)] = Mean(row[size_t(std::max(i - 1, 0))], row[size_t(i)]);
    }
    if (r == 0) p = n;
    // p comes in as the previous doubled row and is turned in place into the row between it and n.
    // The end cells are settled before the diagonal cases, which keeps s - 1 and s + 1 inside the
    // row.
    for (int i = 0; i < w; ++i) {
      const size_t s = size_t(i);
      if (HasHeight(p[s]) && HasHeight(n[s])) p[s] = Mean(p[s], n[s]);
      else if (i == 0 || i == w - 1) p[s] = NoHeight<T>();
      else if (HasHeight(p[s + 1]) && HasHeight(n[s - 1])) p[s] = Mean(p[s + 1], n[s - 1]);
      else if (HasHeight(p[s - 1]) && HasHeight(n[s + 1])) p[s] = Mean(p[s - 1], n[s + 1]);
      else p[s] = NoHeight<T>();
    }
    // The between row goes out before the doubled row, so input row r yields output rows 2r and 2r
    // + 1.
    BlockWriteQuiet(out, p.data(), uint32_t(w), count);
    BlockWriteQuiet(out, n.data(), uint32_t(w), count);
    if (count != uint32_t(w)) break;
    p = n;
    written += 2;
    UpdateProgressDisplay(r + 1);
    if (PollEscapeAbort()) break;
  }
  // The header written at the start promised all rows. If 30 of 100 input rows were handled, it is
  // rewritten here with 60 instead of 200.
  if (written != o.rows) {
    // The header states the rows the file holds.
    o.rows = uint16_t(written);
    plat::Seek(out, 0);
    plat::IoResult();
    BlockWriteQuiet(out, &o, kReliefHeaderBytes / kCell, count);
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

}  // namespace

void SmoothRelief16(TReliefGrid& relief, int size) { Smooth<int16_t>(relief, size); }
void SmoothRelief32(TReliefGrid& relief, int size) { Smooth<float>(relief, size); }
void SmoothReliefFile16(const std::string& inName, const std::string& outName, int size) {
  SmoothFile<int16_t>(inName, outName, size);
}
void SmoothReliefFile32(const std::string& inName, const std::string& outName, int size) {
  SmoothFile<float>(inName, outName, size);
}
void SmoothReliefFile(const std::string& inName, const std::string& outName, int size) {
  if (IsFloatReliefFile(inName)) SmoothReliefFile32(inName, outName, size);
  else SmoothReliefFile16(inName, outName, size);
}

void DoubleReliefResolution16(const std::string& inName, const std::string& outName) {
  Double<int16_t>(inName, outName);
}
void DoubleReliefResolution32(const std::string& inName, const std::string& outName) {
  Double<float>(inName, outName);
}

// The smoothing reads only the work file, and the doubling has closed the input by then, which is
// why the output may overwrite the input. The work file has one fixed name and is deleted after a
// failure too.
void DoubleAndSmoothReliefFile16(const std::string& inName, const std::string& outName, int size) {
  DoubleReliefResolution16(inName, kDoublingWorkName);
  if (QuietFileError == 0) SmoothReliefFile16(kDoublingWorkName, outName, size);
  DeleteFileQuiet(kDoublingWorkName);
}
void DoubleAndSmoothReliefFile32(const std::string& inName, const std::string& outName, int size) {
  DoubleReliefResolution32(inName, kDoublingWorkName);
  if (QuietFileError == 0) SmoothReliefFile32(kDoublingWorkName, outName, size);
  DeleteFileQuiet(kDoublingWorkName);
}
void DoubleAndSmoothReliefFile(const std::string& inName, const std::string& outName, int size) {
  if (IsFloatReliefFile(inName)) DoubleAndSmoothReliefFile32(inName, outName, size);
  else DoubleAndSmoothReliefFile16(inName, outName, size);
}

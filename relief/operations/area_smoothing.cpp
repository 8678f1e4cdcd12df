// Area smoothing of the relief.
// Sections: the record; the kernels; the computation; the dialog; entry
// and replay.
#include "relief/operations/area_smoothing.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set on x86-64 with a GCC-compatible compiler, because the vector code needs its target attribute
// and __builtin_cpu_supports. Elsewhere the portable lane loop does the summing.
#define TORV_SMOOTHING_AVX2 1
#endif

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/radius_compensation.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_distance_relief.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_shapes.h"
#include "ui/spin_value.h"
#include "view/extents.h"
#include "view/relief_view.h"

namespace {

constexpr int16_t kMsgSmoothTitle = 2725;
constexpr int16_t kMsgSmoothLevel = 9970;  // the factor on the smoothed heights
constexpr int16_t kMsgSmoothRadius = 3113;
constexpr int16_t kMsgSmoothTransition = 9433;  // 3432 is the run-out length elsewhere
constexpr int kSmoothValueRow = 6;
// Limits of the values asked for in the dialog. The radius starts above 0 because it becomes the
// reach of the averaging window.
constexpr float kSmoothLevelMax = 10, kSmoothRadiusMin = 0.01f, kSmoothRadiusMax = 100, kSmoothTransitionMax = 100;
constexpr float kSmoothSpinStep = 0.1f;
// Limit on the kernel's side n. At 1000 the quadrant holds a million floats, and the window of a
// cell is 1999 cells wide.
constexpr int kSmoothKernelMax = 1000;
// Longest radius of the variable smoothing, in X steps; a longer one is cut to it before the first
// cell.
constexpr double kSmoothVariableStepsMax = 100;
// Turns a distance measured in window radii into a table index: 0 gives 0, 1 gives 7000, and a
// window corner (below sqrt 2) stays under 9900.
constexpr double kSmoothWeightIndexScale = 7000;  // trunc(100 / sqrt 2) x 100
constexpr float kSmoothWorkZUnit = 0.001f;        // work values 0..1000 stand for 0..1
constexpr int kSmoothGapFill = 3;
// With fewer records than this in the store, CopyRegionIntoWork copies no cell and reports no
// error of its own.
constexpr int32_t kSmoothFewestRecords = 4;
// Added to the kind for the variable smoothing, whose table is read from the centre outwards. The
// fixed kernel reads the plain kind from the rim inwards instead.
constexpr uint8_t kSmoothFallingShape = 128;
constexpr uint8_t kSmoothOffsetMode = 12;
// Keeps the user's contours while the offset contours stand in the vector store;
// ComputeAreaSmoothing copies them back on success and on failure.
constexpr const char* kSmoothSavedStore = "VekAR8.TMP";
constexpr const char* kSmoothOffsetFirst = "VekAR4.TMP";
constexpr const char* kSmoothOffsetSecond = "VekAR3.TMP";
// Mode rows ADD, SUB, COPY, AND, OR, -OR from row 6.
constexpr uint16_t kSmoothModeFlags = kSmoothModeRows;

// One kind of weight profile: its code, the code that the next click on the row selects, and the
// caption and key of its dialog row.
struct TSmoothKindRow {
  uint8_t kind, next;
  int16_t message;  // 0: no caption
  const char* key;
};
// Clicking runs 0, 1, 2, 4, 5 and back to 0. No row leads to 7 or 8, so they can be shown when a
// record brings them, but one click leaves them: 7 goes to 5, 8 to 0.
constexpr TSmoothKindRow kSmoothKinds[] = {
    {0, 1, 101, "RelSprung"},    {1, 2, 2570, "RelLLin"},    {2, 4, 3105, "_RELLRADIUS"},
    {4, 5, 2571, "RelLParab"},   {5, 0, 2572, "RelLCUBIC"},  {7, 5, 2571, "RelLParab"},
    {8, 0, 2572, "RelLCUBIC"},
};
// Returns null for a code without a row, such as 3, so callers have to test the result.
const TSmoothKindRow* SmoothKindRow(uint8_t kind) {
  for (const TSmoothKindRow& k : kSmoothKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

const char* SmoothRegionLabel(uint8_t region) {
  // Indexed by the region code, so the order is fixed. The second label is split in two literals
  // because a hex escape runs on through hex digits and would otherwise swallow the following c.
  static const char* const labels[] = {"Strecke", "Fl\x84" "che", "Offset re", "Konturband", "Band rechts",
                                       "Band links"};
  return region < std::size(labels) ? labels[region] : "";
}

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// Reading and writing share this one slot list, so both keep the same order. Reordering the slots
// would make records already stored read back into the wrong fields.
struct TSmoothLine {
  TAreaSmoothingParams params;
  // The slots refer to this object's own params, so it has to outlive the call they are passed to.
  std::array<TParamSlot, 7> Slots() {
    return {RealSlot(params.level),  ByteSlot(params.kind),      RealSlot(params.radius), ByteSlot(params.around),
            ByteSlot(params.mode),   RealSlot(params.transition), ByteSlot(params.region)};
  }
};

}  // namespace

void ReadAreaSmoothingParams(int32_t n, TAreaSmoothingParams& params) {
  // Read into a fresh line and copied out as a whole: a value the record does not supply comes
  // from this line, not from what the caller's params held before.
  TSmoothLine line;
  ReadParamSlots(n, kAreaSmoothingKeyword, line.Slots());
  params = line.params;
}

bool WriteAreaSmoothingParams(const std::string& vectorFile, const TAreaSmoothingParams& params) {
  TSmoothLine line;
  line.params = params;
  return WriteParamSlots(vectorFile, kAreaSmoothingKeyword, line.Slots());
}

// --- the kernels ----------------------------------------------------------------------------------

namespace {

// Looks up a weight by truncated index: 12.9 reads heights[12]. Past the table the end height
// holds.
float SmoothTableHeight(const TProfileTable& t, double index) {
  // Written as a negated comparison so that NaN lands here as well as negative indexes; converting
  // either to size_t would be undefined.
  if (!(index >= 0)) return t.heights[0];
  if (index >= kProfileTableHeights) return t.endHeight;
  return t.heights[size_t(index)];
}

bool HasSmoothHeight(int16_t v) { return v > kNoHeightCell; }

// Bounds a result to the cell's range, so 40000 becomes 32767. The cast cuts off fractions, which
// is why the stores round first.
int16_t SmoothCell(double v) {
  if (!(v > -32766)) return -32766;  // NaN too: a height, never the no-height mark
  if (v > 32767) return 32767;
  return int16_t(v);
}

// The two cell types one smoothing serves: 16-bit cells in Z units and
// float cells in mm (the float work relief). Heights above the no-height
// mark take part; the stores bound a result to the cell's range.
template <typename TCell>
struct TSmoothCells;

template <>
struct TSmoothCells<int16_t> {
  static constexpr int16_t kNone = kNoHeightCell;
  static std::vector<std::vector<int16_t>>& Rows(TReliefGrid& g) { return g.rows16; }
  static const std::vector<std::vector<int16_t>>& Rows(const TReliefGrid& g) { return g.rows16; }
  static bool Has(int16_t v) { return HasSmoothHeight(v); }
  // Rounding comes before the bounds check: 133.4 is stored as 133, 133.6 as 134.
  static int16_t StoreKernel(double v) { return SmoothCell(std::nearbyint(v)); }
  static int16_t StoreVariable(double v) { return SmoothCell(std::nearbyint(v)); }
};

template <>
struct TSmoothCells<float> {
  static constexpr float kNone = kNoHeightFloat;
  static constexpr double kLimit = 9999;  // smoothed heights within +-9999 mm
  static std::vector<std::vector<float>>& Rows(TReliefGrid& g) { return g.rowsFloat; }
  static const std::vector<std::vector<float>>& Rows(const TReliefGrid& g) { return g.rowsFloat; }
  static bool Has(float v) { return v > kNoHeightFloat; }
  static float StoreKernel(double v) { return float(std::clamp(v, -kLimit, kLimit)); }
  static float StoreVariable(double v) {
    // The lower bound sits 0.001 above the no-height mark, so that a very deep result is not taken
    // for a cell without height.
    return float(std::clamp(v, double(kNoHeightFloat) + 0.001, -double(kNoHeightFloat)));
  }
};

}  // namespace

// Builds one quadrant of the weights, the cell itself at (0, 0); the caller mirrors it. n comes
// back as the radius in cells: radius 0.5 at step 0.1 gives n = 5, thus offsets up to 4 and a
// window of 9 by 9.
std::vector<float> FixedSmoothingKernel(uint8_t kind, float radius, float stepX, int& n) {
  const double q = double(radius) / stepX;
  // A step of 0 makes q infinite or NaN, and converting that to int would be undefined; n is then
  // 1 and the window is the cell alone.
  n = std::isfinite(q) ? int(std::clamp(std::nearbyint(q), 1.0, double(kSmoothKernelMax))) : 1;
  auto table = std::make_unique<TProfileTable>();
  ShapeProfileToTable(kind, *table, 1, 0, 1, 1);
  // The table is built without the radius, so its length and step are scaled to the radius here.
  const double length = double(table->length) * radius, step = double(table->step) * radius;
  std::vector<float> kernel(size_t(n) * size_t(n), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double d = std::sqrt(double(i) * i + double(j) * j) * stepX;
      // Beyond the profile's length the weight stays 0, which rounds off the square window. With n
      // = 5, step 0.1 and a length of 0.5, the corner (4, 4) lies 0.566 away and does not count.
      if (length - d < 0) continue;
      // Read from the rim inwards: the index grows as the distance shrinks, and the centre reads
      // at the full length. A table without a step has a single height, and the test avoids
      // dividing by 0.
      kernel[size_t(i) * size_t(n) + size_t(j)] =
          step > 0 ? SmoothTableHeight(*table, std::trunc((length - d) / step)) : table->endHeight;
    }
  return kernel;
}

namespace {

// The AVX2 version is laid out for exactly 16 lanes (four vectors of four doubles, two loads of
// eight cells), so a change here has to be made there too.
constexpr int kSmoothLanes = 16;  // neighbouring cells summed together

// The window rows of a batch of kSmoothLanes cells c .. c + 15 of one row:
// rows[i] is the relief row r + first + i from column c - (n - 1) on, wide
// enough for every lane's window (2 n - 1 + 15 cells); beyond the relief's
// columns (or a shorter row's) it holds cells without a height.
template <typename TCell>
struct TSmoothingWindow {
  // Near the top or bottom edge the range is cut: with n = 5, row 1 starts at -1 instead of -4.
  int first = 0, last = 0;  // the row offsets di within the relief
  // Borrowed pointers into the relief or the scratch buffer; they hold until the next batch is
  // prepared.
  std::vector<const TCell*> rows;
};

// Each lane sums its cell's window as the cell-by-cell walk does: rows, then
// columns, both ascending, w times the height into the sum and w into the
// total for every cell with a height. A cell without one (or beyond the
// row) adds +0, which leaves a sum that started at +0 as it is, and a
// weight times a 16-bit height is exact in a double (a float height's
// product is the walk's own), so every lane's sums are the walk's doubles.
// mirrored: each kernel row as doubles from -(n - 1) to n - 1.
template <typename TCell>
void SumSmoothingWindowLanes(const TSmoothingWindow<TCell>& window, const double* mirrored, int n,
                             double (&sum)[kSmoothLanes], double (&total)[kSmoothLanes]) {
  const int width = 2 * n - 1;
  for (int l = 0; l < kSmoothLanes; ++l) sum[l] = total[l] = 0;
  for (int di = window.first; di <= window.last; ++di) {
    const TCell* other = window.rows[size_t(di - window.first)];
    // The kernel is symmetric, so rows -2 and +2 share kernel row 2, and n mirrored rows serve all
    // 2 n - 1 offsets.
    const double* weights = mirrored + size_t(std::abs(di)) * size_t(width);
    for (int k = 0; k < width; ++k) {
      const double w = weights[k];
      for (int l = 0; l < kSmoothLanes; ++l) {
        // Lane l sees the same window shifted l columns to the right. With n = 3, lane 0 reads
        // cells 0 to 4 and lane 15 reads 15 to 19, hence the 20 cells a row has to offer.
        const TCell h = other[k + l];
        const bool has = TSmoothCells<TCell>::Has(h);
        sum[l] += has ? w * h : 0.0;
        total[l] += has ? w : 0.0;
      }
    }
  }
}

#if defined(TORV_SMOOTHING_AVX2)
// Has to be asked before the AVX2 function is called, since a processor without AVX2 would stop on
// its instructions. The processor is probed once; the switch is read on each call, so changing it
// takes effect at the next batch.
bool SmoothingHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && SmoothingWideLanes;
}

// Four lanes of heights (32-bit) as doubles, with their has-a-height mask.
__attribute__((target("avx2"), always_inline)) inline void AddSmoothingQuarter(__m128i heights, __m128i has, __m256d w,
                                                                              __m256d& sum, __m256d& total) {
  // Sign extension widens the 32-bit compare result to 64 bits of all ones or all zeros. The AND
  // below then keeps a term or turns it into +0, just as the portable loop's selection does.
  const __m256d mask = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(has));
  sum = _mm256_add_pd(sum, _mm256_and_pd(_mm256_mul_pd(w, _mm256_cvtepi32_pd(heights)), mask));
  total = _mm256_add_pd(total, _mm256_and_pd(w, mask));
}

// SumSmoothingWindowLanes four lanes to a vector: the same terms in the
// same order (multiply, then add: no fused step).
__attribute__((target("avx2"))) void SumSmoothingWindowLanesAvx2(const TSmoothingWindow<int16_t>& window,
                                                                 const double* mirrored, int n,
                                                                 double (&sum)[kSmoothLanes],
                                                                 double (&total)[kSmoothLanes]) {
  const int width = 2 * n - 1;
  __m256d s[4], t[4];
  // Vector q carries lanes 4 q to 4 q + 3.
  for (int q = 0; q < 4; ++q) s[q] = t[q] = _mm256_setzero_pd();
  const __m256i none = _mm256_set1_epi32(kNoHeightCell);
  for (int di = window.first; di <= window.last; ++di) {
    const int16_t* other = window.rows[size_t(di - window.first)];
    const double* weights = mirrored + size_t(std::abs(di)) * size_t(width);
    for (int k = 0; k < width; ++k) {
      const __m256d w = _mm256_broadcast_sd(weights + k);
      for (int half = 0; half < 2; ++half) {
        // Eight cells are widened to 32 bits from an unaligned address. The last load (k = 2 n -
        // 2, second half) ends at cell 2 n + 13, which is the last one that PrepareSmoothingWindow
        // provides.
        const __m256i h = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(other + k + 8 * half)));
        const __m256i has = _mm256_cmpgt_epi32(h, none);
        AddSmoothingQuarter(_mm256_castsi256_si128(h), _mm256_castsi256_si128(has), w, s[2 * half], t[2 * half]);
        // The upper four of the eight cells belong to the odd vectors: in the second half these
        // are lanes 12 to 15.
        AddSmoothingQuarter(_mm256_extracti128_si256(h, 1), _mm256_extracti128_si256(has, 1), w, s[2 * half + 1],
                            t[2 * half + 1]);
      }
    }
  }
  for (int q = 0; q < 4; ++q) {
    _mm256_storeu_pd(sum + 4 * q, s[q]);
    _mm256_storeu_pd(total + 4 * q, t[q]);
  }
}
#endif

// The window rows of the batch at (r, c): pointers into the relief where
// every lane's window lies within the narrowest row, else padded copies in
// scratch.
template <typename TCell>
void PrepareSmoothingWindow(const std::vector<std::vector<TCell>>& copy, int n, int r, int c, size_t narrowest,
                            TSmoothingWindow<TCell>& window, std::vector<TCell>& scratch) {
  const int rows = int(copy.size()), span = 2 * n - 1 + kSmoothLanes - 1;
  // Cuts the window at the relief's first and last row, so the sums need no row check of their
  // own.
  window.first = std::max(-(n - 1), -r);
  window.last = std::min(n - 1, rows - 1 - r);
  window.rows.clear();
  // One test for the whole batch, against the narrowest row so that it holds for each window row.
  // With n = 5 and c = 16 the lanes need columns 12 to 35, so the narrowest row must have at least
  // 36 cells.
  const bool inside = c >= n - 1 && int64_t(c) + kSmoothLanes - 1 + (n - 1) < int64_t(narrowest);
  // Sized once before the loop, because window.rows keeps pointers into it; growing it row by row
  // could move the buffer under pointers already stored.
  if (!inside) scratch.resize(size_t(window.last - window.first + 1) * size_t(span));
  for (int di = window.first; di <= window.last; ++di) {
    const std::vector<TCell>& row = copy[size_t(r + di)];
    if (inside) {
      window.rows.push_back(row.data() + (c - (n - 1)));
      continue;
    }
    TCell* padded = scratch.data() + size_t(di - window.first) * size_t(span);
    for (int k = 0; k < span; ++k) {
      // Window cell n - 1 is column c itself. Columns before the row or past its end become cells
      // without height, which count neither in the sum nor in the total.
      const int64_t column = int64_t(c) - (n - 1) + k;
      padded[k] = column >= 0 && column < int64_t(row.size()) ? row[size_t(column)] : TSmoothCells<TCell>::kNone;
    }
    window.rows.push_back(padded);
  }
}

// The fixed-radius smoothing of either cell type; the 16-bit lanes sum
// with AVX2 where they may.
template <typename TCell>
void SmoothCellsWithKernelOf(const TReliefGrid& copyGrid, TReliefGrid& outGrid, const std::vector<float>& kernel,
                             int n, float level, bool show) {
  using TCells = TSmoothCells<TCell>;
  // Source and target have to be different grids: a cell already smoothed would otherwise flow
  // into the means of its neighbours.
  const std::vector<std::vector<TCell>>& copy = TCells::Rows(copyGrid);
  std::vector<std::vector<TCell>>& out = TCells::Rows(outGrid);
  const int rows = int(copy.size());
  assert(kernel.size() == size_t(n) * size_t(n) && out.size() == copy.size());
  // The width of the shortest row decides which batches can read the relief directly instead of
  // through padded copies.
  size_t narrowest = rows > 0 ? copy[0].size() : 0;
  for (const auto& row : copy) narrowest = std::min(narrowest, row.size());
  // Spreads each quadrant row to the full window width: the weights a, b, c of n = 3 become c, b,
  // a, b, c. Doing it once saves an absolute value per term in the sums.
  std::vector<double> mirrored(size_t(n) * size_t(2 * n - 1));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2 * n - 1; ++k)
      mirrored[size_t(i) * size_t(2 * n - 1) + size_t(k)] = kernel[size_t(i) * size_t(n) + size_t(std::abs(k - (n - 1)))];
  TSmoothingWindow<TCell> window;
  std::vector<TCell> scratch;
  StartProgressBar(std::max(rows, 1));
  for (int r = 0; r < rows && ErrorCode == 0; ++r) {
    const int cols = int(copy[size_t(r)].size());
    // The last batch may run past the row: with 40 columns it starts at 32, and lanes 8 to 15 are
    // summed but not written.
    for (int c = 0; c < cols; c += kSmoothLanes) {
      double sum[kSmoothLanes], total[kSmoothLanes];
      PrepareSmoothingWindow(copy, n, r, c, narrowest, window, scratch);
#if defined(TORV_SMOOTHING_AVX2)
      // The AVX2 function takes 16-bit windows, so the choice is made at compile time; with an
      // ordinary if, the float version would not compile.
      if constexpr (std::is_same_v<TCell, int16_t>) {
        if (SmoothingHasAvx2()) SumSmoothingWindowLanesAvx2(window, mirrored.data(), n, sum, total);
        else SumSmoothingWindowLanes(window, mirrored.data(), n, sum, total);
      } else {
        SumSmoothingWindowLanes(window, mirrored.data(), n, sum, total);
      }
#else
      SumSmoothingWindowLanes(window, mirrored.data(), n, sum, total);
#endif
      for (int l = 0; l < kSmoothLanes && c + l < cols; ++l) {
        const TCell own = copy[size_t(r)][size_t(c + l)];
        // A cell without height stays as the caller put it into out, so smoothing does not widen
        // the region.
        if (!TCells::Has(own)) continue;
        // Dividing by the weights that really counted keeps missing neighbours from pulling the
        // mean down. Heights 100 (weight 1) and 200 (weight 0.5) give 200 / 1.5 = 133.3, and a
        // level of 2 stores 267. Without any weight the cell keeps its own height, still times the
        // level.
        const double mean = total[l] > 0 ? sum[l] / total[l] : double(own);
        out[size_t(r)][size_t(c + l)] = TCells::StoreKernel(mean * level);
        if (show) PlotReliefPixel(WorldXToScreenColumn(copyGrid.header.originX + float(c + l) * copyGrid.header.stepX),
                                  WorldYToScreenRow(copyGrid.header.originY + float(r) * copyGrid.header.stepY));
      }
    }
    UpdateProgressBar(r + 1);
    // Esc is looked at once per row. The error ends the loop, and the callers then leave out
    // unused instead of swapping it in.
    if (PollEscapeAbort()) ErrorCode = 1;
  }
  ClearProgressBox();
}

}  // namespace

// Switches between the AVX2 sums and the portable ones where both are built in; the results are
// the same, so it affects speed alone.
bool SmoothingWideLanes = true;

void SmoothCellsWithKernel(const TReliefGrid& copy, TReliefGrid& out, const std::vector<float>& kernel, int n,
                           float level, bool show) {
  SmoothCellsWithKernelOf<int16_t>(copy, out, kernel, n, level, show);
}

void SmoothFloatReliefWithKernel(TReliefGrid& g, uint8_t kind, float radius, float level) {
  // Also refuses a NaN step, as the comparison is negated. The grid then stays unsmoothed and no
  // error is set.
  if (g.rowsFloat.empty() || !(g.header.stepX > 0)) return;
  int n = 1;
  const std::vector<float> kernel = FixedSmoothingKernel(kind, radius, g.header.stepX, n);
  TReliefGrid out;
  out.header = g.header;
  // Starts as a full copy, so cells without height and the row widths carry over to the result.
  out.rowsFloat = g.rowsFloat;
  SmoothCellsWithKernelOf<float>(g, out, kernel, n, level, false);
  // After Esc the half-finished result is dropped and g keeps its old heights.
  if (ErrorCode == 0) g.rowsFloat.swap(out.rowsFloat);
}

namespace {

// The window weights of one window value, kept while cells of the same
// value follow one another (a ramp's cells mostly do): each weight is the
// one the cell-by-cell walk works out, from di, dj and the window alone.
struct TVariableWeights {
  // False before the first window and after one too large to keep; the weights may be read only
  // while it is true.
  bool held = false;
  double value = 0;
  int wx = 0, wy = 0;
  std::vector<double> weights;  // (2 wy + 1) rows of 2 wx + 1
};
// Room for a reach of 100 cells to each side, about 320 KB of doubles.
constexpr size_t kVariableWeightsMost = size_t(201) * 201;  // larger windows work each weight out

// The distance is measured in window radii for each axis, so unequal steps give an ellipse in
// cells. With rx = ry = 5, the offset (3, 4) has distance 1 and reads index 7000.
double VariableWeight(const TProfileTable& table, int di, int dj, double rx, double ry) {
  const double d = std::sqrt((dj / rx) * (dj / rx) + (di / ry) * (di / ry));
  return SmoothTableHeight(table, std::nearbyint(kSmoothWeightIndexScale * d));
}

void HoldVariableWeights(TVariableWeights& held, const TProfileTable& table, double value, int wx, int wy, double rx,
                         double ry) {
  // rx, ry and the table are not compared: within one smoothing run they follow from the value.
  // The held weights must therefore not be carried over to a run with another radius, step or
  // kind. wx and wy are compared because they also depend on the row's length.
  if (held.held && held.value == value && held.wx == wx && held.wy == wy) return;
  const size_t width = size_t(2 * wx + 1), height = size_t(2 * wy + 1);
  // A window above the limit leaves held false, so the caller works out each weight itself and the
  // next cell is tested again.
  held.held = width * height <= kVariableWeightsMost;
  held.value = value, held.wx = wx, held.wy = wy;
  if (!held.held) return;
  held.weights.resize(width * height);
  for (int di = -wy; di <= wy; ++di)
    for (int dj = -wx; dj <= wx; ++dj)
      held.weights[size_t(di + wy) * width + size_t(dj + wx)] = VariableWeight(table, di, dj, rx, ry);
}

// The variable smoothing of either cell type: the window radius is the
// work cell's value x workZUnit x radius.
template <typename TCell>
void SmoothByVariableRadiusOf(TReliefGrid& workGrid, float workZUnit, const TReliefGrid& sourceGrid, uint8_t kind,
                              float radius, float level, bool show) {
  using TCells = TSmoothCells<TCell>;
  // The work grid has three roles: its value sets the window radius, its cells with a height mark
  // the region, and at the end it receives the smoothed heights.
  std::vector<std::vector<TCell>>& work = TCells::Rows(workGrid);
  const std::vector<std::vector<TCell>>& source = TCells::Rows(sourceGrid);
  const TReliefHeader& h = workGrid.header;
  const int rows = int(work.size());
  // Grids with differing row counts or a step that is not positive are left alone, without an
  // error.
  if (rows == 0 || source.size() != work.size() || !(h.stepX > 0) || !(h.stepY > 0)) return;
  // At step 0.05 a radius of 10 would be 200 steps, so it is cut to 5. This bounds the time spent
  // on each cell.
  if (double(radius) / h.stepX > kSmoothVariableStepsMax) radius = float(kSmoothVariableStepsMax * h.stepX);
  auto table = std::make_unique<TProfileTable>();
  ShapeProfileToTable(kind + kSmoothFallingShape, *table, 1, 0, 1, 1);
  // A work value of 500 with unit 0.001 and radius 2 reaches 1 mm; at step 0.1 that makes rx = 10
  // and wx = 9.
  const double scale = double(workZUnit) * radius;
  const bool sameSteps = h.stepX == h.stepY;
  // Results gather in a copy, because the neighbours still need the work values as mask while the
  // rows are walked.
  std::vector<std::vector<TCell>> out = work;
  TVariableWeights held;
  StartProgressBar(std::max(rows, 1));
  for (int r = 0; r < rows && ErrorCode == 0; ++r) {
    const int cols = int(work[size_t(r)].size());
    for (int c = 0; c < cols; ++c) {
      const TCell v = work[size_t(r)][size_t(c)];
      if (!TCells::Has(v)) continue;
      const double reach = double(v) * scale;
      // At least one step, which avoids dividing by 0 in the weights. At the low end of the ramp
      // wx is then 0 and the window is the cell alone, so the smoothing fades out towards the
      // edge.
      const double rx = std::max(reach / h.stepX, 1.0);
      const double ry = sameSteps ? rx : std::max(reach / h.stepY, 1.0);
      // (a window wider than the relief reaches its edges only)
      const int wx = int(std::nearbyint(std::min(rx, double(cols) + 1))) - 1;
      // Bounded before the conversion to int; the extra width could not add anything, since the
      // loops below stop at the relief's edges.
      const int wy = int(std::nearbyint(std::min(ry, double(rows) + 1))) - 1;
      HoldVariableWeights(held, *table, double(v), wx, wy, rx, ry);
      const size_t width = size_t(2 * wx + 1);
      double sum = 0, total = 0;
      for (int di = std::max(-wy, -r); di <= std::min(wy, rows - 1 - r); ++di) {
        const std::vector<TCell>& mask = work[size_t(r + di)];
        const std::vector<TCell>& values = source[size_t(r + di)];
        // Stops at the end of the shorter of the two rows, as work and source rows may differ in
        // length.
        const int last = std::min<int>(wx, int(std::min(mask.size(), values.size())) - 1 - c);
        for (int dj = std::max(-wx, -c); dj <= last; ++dj) {
          // A neighbour counts if it lies in the region and has a source height, so heights
          // outside the region do not bleed into it.
          if (!TCells::Has(mask[size_t(c + dj)]) || !TCells::Has(values[size_t(c + dj)])) continue;
          const double w = held.held ? held.weights[size_t(di + wy) * width + size_t(dj + wx)]
                                     : VariableWeight(*table, di, dj, rx, ry);
          sum += w * values[size_t(c + dj)];
          total += w;
        }
      }
      const TCell own = c < int(source[size_t(r)].size()) ? source[size_t(r)][size_t(c)] : TCells::kNone;
      // A region cell without a source height takes the mean of its neighbours. If nothing carried
      // weight, its own height stands, or 0 where it has none.
      const double mean = total > 0 ? sum / total : (TCells::Has(own) ? double(own) : 0.0);
      out[size_t(r)][size_t(c)] = TCells::StoreVariable(mean * level);
      if (show) PlotReliefPixel(WorldXToScreenColumn(h.originX + float(c) * h.stepX),
                                WorldYToScreenRow(h.originY + float(r) * h.stepY));
    }
    UpdateProgressBar(r + 1);
    if (PollEscapeAbort()) ErrorCode = 1;
  }
  ClearProgressBox();
  // Swapped in on success alone; after Esc the work grid still holds ramp values, not heights, and
  // must not be merged as a relief.
  if (ErrorCode == 0) work.swap(out);
}

}  // namespace

void SmoothByVariableRadius(TReliefGrid& work, float workZUnit, const TReliefGrid& source, uint8_t kind, float radius,
                            float level, bool show) {
  SmoothByVariableRadiusOf<int16_t>(work, workZUnit, source, kind, radius, level, show);
}

void SmoothFloatByVariableRadius(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                                 float level) {
  // Float work cells hold the ramp as 0 to 1 directly, so their unit is 1.
  SmoothByVariableRadiusOf<float>(work, 1.0f, source, kind, radius, level, false);
}

// --- the computation ------------------------------------------------------------------------------

namespace {

// The region's cells of the source relief into g (both of one cell type,
// rows in grid order); false on Esc or too many crossings.
template <typename TCell>
bool CopyRegionIntoWork(TReliefGrid& g, const TReliefGrid& source, uint8_t around, bool show) {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  if (count < kSmoothFewestRecords) return ErrorCode == 0;
  ConvertType12ToType10(records.data(), count);
  const TReliefHeader& h = g.header;
  if (around == 1) {
    int32_t index = count;
    AppendFrameRectangleRecords(records, box, h, count, index);
    // The append may move index past the added records; the larger value is taken so that count
    // cannot shrink.
    count = std::max(count, index);
  }
  int rowIndex = 0;
  // The callback uses rowIndex, which the scan updates through its reference, so it has to be read
  // inside the callback for each span.
  ScanGeneratorRows(g, rowIndex, records, count, box, [&](float, int left, int right, int screenRow) {
    // The same world row of the relief: both grids in grid order.
    const std::vector<TCell>& from = TSmoothCells<TCell>::Rows(source)[size_t(rowIndex)];
    // Cells outside the spans are not touched, and this is what limits the later smoothing to the
    // region.
    std::vector<TCell>& to = TSmoothCells<TCell>::Rows(g)[size_t(rowIndex)];
    for (int i = left; i <= right && size_t(i) < from.size() && size_t(i) < to.size(); ++i)
      to[size_t(i)] = from[size_t(i)];
    if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
  });
  return ErrorCode == 0;
}

bool LoadSmoothingSource(const TReliefGrid& g, TReliefGrid& source) {
  if (!LoadRelief16CheckedReversed(kCurrentReliefName, source)) return false;
  // The row counts are compared first, then the source is checked for being empty; that makes
  // rows16[0] valid in both grids. The width is compared on the first row.
  return source.rows16.size() == g.rows16.size() && !source.rows16.empty() &&
         source.rows16[0].size() == g.rows16[0].size();
}

void SmoothFixedRadius(const TAreaSmoothingParams& p, bool show) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  TReliefGrid source;
  // The kernel afterwards reads the buffer filled here and not the source, so heights outside the
  // contours take no part in the means.
  if (LoadSmoothingSource(g, source) && CopyRegionIntoWork<int16_t>(g, source, p.around, show)) {
    int n = 1;
    const std::vector<float> kernel = FixedSmoothingKernel(p.kind, p.radius, g.header.stepX, n);
    TReliefGrid out;
    out.header = g.header;
    out.rows16 = g.rows16;
    SmoothCellsWithKernel(g, out, kernel, n, p.level, show);
    if (ErrorCode == 0) g.rows16.swap(out.rows16);
  } else if (ErrorCode == 0) {
    ErrorCode = 1;  // the relief could not be read: nothing merged
  }
  // Reached on failure too, with ErrorCode set, so a buffer that was opened is also closed.
  CloseReliefWorkBuffer(g, 0, p.mode);
}

// Transition (area types) or band (lines) heights 0..1000 into a work
// buffer of Z unit 0.001, then the variable smoothing.
void SmoothVariableRadius(const TAreaSmoothingParams& p, bool show) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  // While the buffer holds ramp values its unit is 0.001; the relief's own unit has to be back
  // before the merge, when the cells hold heights again.
  const float reliefZUnit = g.header.zUnit;
  g.header.zUnit = kSmoothWorkZUnit;
  if (p.region == kSmoothLines) {
    // The flat part cannot be longer than the radius, which keeps its share at 1 or below:
    // transition 1 with radius 4 gives 0.25.
    const float flat = std::min(p.transition, p.radius);
    const bool ramp = p.transition > kSmoothingTransitionMin;
    std::vector<TVectorRecord> band;
    GenerateShapeProfileByCode(ramp ? 129 : 128, band, 1, ramp && p.radius > 0 ? flat / p.radius : 0);
    // The profile was generated over a width of 1, so its x values are stretched to the radius;
    // the heights keep their 0 to 1.
    for (TVectorRecord& r : band) r.x = r.x * p.radius;
    WriteVectorRecords(kProfileScratchName, band.data(), band.size(), false);
    // The band follows arcs and curves along their points, not their records.
    const std::string paths = StorePathsFile();
    if (!paths.empty()) {
      TExtentsPair box{};
      GetVectorFileExtentOwnBuffer(paths, true, box);
      ApplyProfileAlongPathFile(g, rowIndex, paths, 1, show ? 1 : 0, box, 0, 0);
    }
    // StorePathsFile can also name a different file, which must stay; only the derived lines file
    // is removed.
    if (paths == kStorePathLinesFile) DeleteFileQuiet(kStorePathLinesFile);
  } else {
    auto ramp = std::make_unique<TProfileTable>();
    ShapeProfileToTable(1, *ramp, 1, 0, p.transition, 1);
    BuildReliefFromContours(show, kSmoothGapFill, kDistanceNearest, 0, p.around, g, rowIndex, *ramp);
    if (ErrorCode == 0) {
      // The smoothing skips cells without a work value, so small gaps in the ramp are closed first
      // or they would remain as holes.
      FillWorkRowGaps(g, kSmoothGapFill);
      FillWorkColumnGaps(g, kSmoothGapFill);
    }
  }
  TReliefGrid source;
  if (ErrorCode == 0) {
    if (LoadSmoothingSource(g, source)) SmoothByVariableRadius(g, kSmoothWorkZUnit, source, p.kind, p.radius, p.level, show);
    else ErrorCode = 1;
  }
  // The cells now hold smoothed relief heights, or an error is set; either way the header gets its
  // unit back before closing.
  g.header.zUnit = reliefZUnit;
  CloseReliefWorkBuffer(g, 0, p.mode);
}

// The offset contours of region types 2 to 5 into the store; false when
// the offset failed (the store is then put back by the caller).
bool BuildSmoothingRegion(const TAreaSmoothingParams& p) {
  TCompensationSettings settings;
  // The changes below go to this local copy; the stored settings are not written back.
  ReadCompensationSettings(settings);
  settings.reductionMode = kSmoothOffsetMode;
  // Cleared because the tests below take ErrorCode as the outcome of the offset; an older error
  // would look like a failed one.
  ErrorCode = 0;
  // A file left from an earlier run could otherwise be copied into the store as if it were this
  // offset.
  DeleteFileIfExists(kSmoothOffsetFirst);
  settings.sideFlag = p.region == kSmoothBandLeft ? 1 : 0;
  CompensateRadiusWithRetry(kVectorStoreName, kSmoothOffsetFirst, 0, settings, p.radius, p.radius);
  if (ErrorCode != 0) return false;
  CopyOrAppendRecordFile(kSmoothOffsetFirst, kVectorStoreName, kCopyNew, 0);
  if (p.region == kSmoothContourBand) {
    CopyOrAppendRecordFile(kSmoothSavedStore, kRectangleRestName, kCopyNew, 0);
    DeleteFileIfExists(kSmoothOffsetSecond);
    // The second side is computed from the saved contours, because the store already holds the
    // first offset. Its result is added to the store, so the two offsets together bound the band.
    settings.sideFlag = 1;
    CompensateRadiusWithRetry(kSmoothSavedStore, kSmoothOffsetSecond, 0, settings, p.radius, p.radius);
    if (ErrorCode != 0) return false;
    CopyOrAppendRecordFile(kSmoothOffsetSecond, kVectorStoreName, 0, 0);
  }
  return true;
}

// The float work relief in work order, of g's grid.
bool LoadFloatSmoothingSource(const TReliefGrid& g, TReliefGrid& source) {
  if (!LoadFloatReliefFileReversed(kFloatWorkReliefName, source)) return false;
  return source.rowsFloat.size() == g.rowsFloat.size() && !source.rowsFloat.empty() &&
         source.rowsFloat[0].size() == g.rowsFloat[0].size();
}

void CommitFloatOrDrop(TReliefGrid& g, uint8_t mode) {
  // After an error the rows are freed without touching the work relief; a failed file access
  // counts as much as ErrorCode does.
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 0, TReliefCombineMode(mode));
}

}  // namespace

// --- the same on the float work relief --------------------------------------------------------

bool CopyWorkReliefInsideContours(TReliefGrid& g, uint8_t around, bool show) {
  TReliefGrid source;
  // Can fail with ErrorCode still 0, for instance when the grids differ in size, so callers set an
  // error themselves.
  if (!LoadFloatSmoothingSource(g, source)) return false;
  return CopyRegionIntoWork<float>(g, source, around, show);
}

void SmoothFloatAreaFixed(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) {
    ErrorCode = 1;
    return;
  }
  if (CopyWorkReliefInsideContours(g, p.around, show)) SmoothFloatReliefWithKernel(g, p.kind, p.radius, p.level);
  else if (ErrorCode == 0) ErrorCode = 1;  // the relief could not be read: nothing merged
  CommitFloatOrDrop(g, p.mode);
}

void SmoothFloatAreaTransition(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  // Negated so that NaN is refused as well; the ramp needs a real width.
  if (!(p.transition >= kSmoothingTransitionMin)) {
    ErrorCode = 1;
    return;
  }
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) {
    ErrorCode = 1;
    return;
  }
  // The ramp 0 .. 1 over the transition width, as heights of the grid.
  auto ramp = std::make_unique<TProfileTable>();
  ShapeProfileToTable(1, *ramp, 1, 0, p.transition, 1);
  int rowIndex = 0;
  BuildReliefFromContours(show, kSmoothGapFill, kDistanceNearest, 0, p.around, g, rowIndex, *ramp);
  if (ErrorCode == 0) {
    FillReliefRowGaps(g, kSmoothGapFill);
    FillReliefColumnGaps(g, kSmoothGapFill);
  }
  TReliefGrid source;
  if (ErrorCode == 0) {
    if (LoadFloatSmoothingSource(g, source)) SmoothFloatByVariableRadius(g, source, p.kind, p.radius, p.level);
    else ErrorCode = 1;
  }
  CommitFloatOrDrop(g, p.mode);
}

void SmoothFloatAlongLines(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  // The band: 1 on the line falling to 0 at the radius, flat up to the
  // transition when there is one.
  const float flat = std::min(p.transition, p.radius);
  const bool ramp = p.transition > kSmoothingTransitionMin;
  std::vector<TVectorRecord> band;
  GenerateShapeProfileByCode(ramp ? 129 : 128, band, 1, ramp && p.radius > 0 ? flat / p.radius : 0);
  std::vector<TPointRecord> points;
  // The points take the generated profile with x stretched to the radius, as the 16-bit version
  // does through its file.
  for (const TVectorRecord& r : band) points.push_back(TPointRecord{r.type, r.x * p.radius, r.y});
  TExtentsPair box{};
  GetVectorFileExtentOwnBuffer(kVectorStoreName, true, box);
  const std::unique_ptr<THeightStampContext> c = NewProfileStampContext(box, 0, 0, show ? 1 : 0);
  // The stamping writes into the context's own grid, so that grid has to be created from the work
  // relief first.
  if (!CreateBlankReliefFromWork(c->grid)) {
    ErrorCode = 1;
    return;
  }
  std::vector<TVectorRecord> records;
  TExtentsPair bounds{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, bounds, count);
  // A path needs at least two records. Without a path or a profile nothing is stamped.
  if (count >= 2 && !points.empty())
    StampProfileAlongPaths(*c, records.data(), count, points.data(), int32_t(points.size()), 1);
  TReliefGrid source;
  if (ErrorCode == 0) {
    if (LoadFloatSmoothingSource(c->grid, source)) SmoothFloatByVariableRadius(c->grid, source, p.kind, p.radius, p.level);
    else ErrorCode = 1;
  }
  CommitFloatOrDrop(c->grid, p.mode);
}

// --- the operation ------------------------------------------------------------------------------

void ComputeAreaSmoothing(const TAreaSmoothingParams& p, bool show) {
  // Relies on the region codes from the right offset to the left band following one another
  // without a gap.
  const bool offset = p.region >= kSmoothOffsetRight && p.region <= kSmoothBandLeft;
  if (offset) {
    // The computation reads its region from the vector store, so the offset contours have to
    // replace the user's there for a while.
    CopyOrAppendRecordFile(kVectorStoreName, kSmoothSavedStore, kCopyNew, 0);
    const bool built = BuildSmoothingRegion(p);
    if (!built) {
      // A failed offset smooths nothing: no stale region from an earlier run.
      const int16_t failure = ErrorCode != 0 ? ErrorCode : int16_t(1);
      // The failure was saved above because restoring the contours can change ErrorCode, and the
      // caller must still see the first cause.
      CopyOrAppendRecordFile(kSmoothSavedStore, kVectorStoreName, kCopyNew, 0);
      ErrorCode = failure;
      return;
    }
  }
  if (FloatReliefMode) {
    // The float work relief: the same three forms on float cells.
    if (p.region == kSmoothLines) SmoothFloatAlongLines(p, show);
    else if (p.transition > kSmoothingTransitionMin) SmoothFloatAreaTransition(p, show);
    else SmoothFloatAreaFixed(p, show);
  } else if (p.region == kSmoothLines || p.transition > kSmoothingTransitionMin) {
    SmoothVariableRadius(p, show);
  } else {
    SmoothFixedRadius(p, show);
  }
  if (offset) {
    // Kept across the restore for the same reason, so that an Esc during the smoothing still
    // reaches the caller.
    const int16_t kept = ErrorCode;
    CopyOrAppendRecordFile(kSmoothSavedStore, kVectorStoreName, kCopyNew, 0);
    ErrorCode = kept;
  }
}

// --- the dialog ---------------------------------------------------------------------------------------

uint8_t NextSmoothingKind(uint8_t kind) {
  const TSmoothKindRow* row = SmoothKindRow(kind);
  // A kind without a row stays as it is, so clicking does not change a code the table does not
  // know.
  return row != nullptr ? row->next : kind;
}

namespace {

void ShowSmoothPreview(TGeneratorRun& run, const TAreaSmoothingDialog& d) {
  WriteStandardProfileToScratch(d.params.kind, 1, 0);
  ShowProfileCurvePreview(kRectangleRestName, run.preview.x1, run.preview.x2, run.preview.y1, run.preview.y2);
}

bool SmoothAcceptsSelection(const TGeneratorRun&) {
  int32_t number = 0;
  return ClassifyContoursInFile(kVectorStoreName, 0, number) != 0;
}

void SmoothInitialValues(TGeneratorRun& run, TAreaSmoothingDialog& d, bool stored) {
  d = TAreaSmoothingDialog{};
  int32_t number = 0;
  const int state = ClassifyContoursInFile(kVectorStoreName, 0, number);
  // For a selection in these states the region is fixed to lines, in the starting values and on
  // each click.
  d.linesOnly = state == 2 || state == 3 || state == 4;
  if (stored) ReadAreaSmoothingParams(run.objectNumber, d.params);
  // Comes after the record is read, so it also overrides an area region stored there.
  if (d.linesOnly) d.params.region = kSmoothLines;
  // The run takes over the mode here; ParamsOfRun later combines the run with the dialog's values
  // for computing and recording.
  run.mode = d.params.mode;
}

void SmoothOpenDialog(TGeneratorRun& run, TAreaSmoothingDialog& d, bool) { ShowSmoothPreview(run, d); }

void SmoothRows(const TGeneratorRun&, const TAreaSmoothingDialog& d, TPopupList& list) {
  const TAreaSmoothingParams& p = d.params;
  auto value = [](float v) { return " " + FormatParamNumberFixed(v); };
  SetGeneratorRow(list, kSmoothLevelRow, GetMessageText(kMsgSmoothLevel, -39) + value(p.level), "RelLLevel");
  const TSmoothKindRow* kind = SmoothKindRow(p.kind);
  SetGeneratorRow(list, kSmoothKindRow, kind != nullptr ? GetMessageText(kind->message, -39) : std::string(),
                  kind != nullptr ? kind->key : "");
  SetGeneratorRow(list, kSmoothRadiusRow, GetMessageText(kMsgSmoothRadius, -39) + value(p.radius), "BAHNGLAE");
  SetGeneratorRow(list, kSmoothTransitionRow, GetMessageText(kMsgSmoothTransition, -39) + value(p.transition),
                  "RelLLin");
  SetGeneratorRow(list, kSmoothRegionRow, SmoothRegionLabel(p.region),
                  p.region == kSmoothLines ? "RelLLin" : "RichtFlaech");
}

void AskSmoothValue(int16_t message, float& value, float low, float high) {
  uint8_t exitCode = 0;
  // A stored value outside the limits opens at the nearest one, a radius of 250 at 100; NaN and
  // infinity open at the lower limit. The answer passes through the same bounds.
  float v = std::isfinite(value) ? std::clamp(value, low, high) : low;
  AskSpinValue(GetMessageText(message, -39), GeneratorRowTextRow(AreaSmoothingKind, kSmoothValueRow), v, low, high,
               kSmoothSpinStep, exitCode);
  value = std::isfinite(v) ? std::clamp(v, low, high) : low;
}

void SmoothRow(TGeneratorRun& run, TAreaSmoothingDialog& d, int row) {
  TAreaSmoothingParams& p = d.params;
  switch (row) {
    case kSmoothLevelRow: AskSmoothValue(kMsgSmoothLevel, p.level, 0, kSmoothLevelMax); break;
    case kSmoothKindRow:
      p.kind = NextSmoothingKind(p.kind);
      // The preview shows the weight profile, so it has to be redrawn when the kind changes.
      ShowSmoothPreview(run, d);
      break;
    case kSmoothRadiusRow: AskSmoothValue(kMsgSmoothRadius, p.radius, kSmoothRadiusMin, kSmoothRadiusMax); break;
    case kSmoothTransitionRow: AskSmoothValue(kMsgSmoothTransition, p.transition, 0, kSmoothTransitionMax); break;
    case kSmoothRegionRow:
      // The click runs lines, area, contour band and back to lines. The one-sided regions are not
      // offered: a record that holds one shows it, and the next click moves to lines.
      if (d.linesOnly) p.region = kSmoothLines;
      else p.region = p.region == kSmoothLines ? kSmoothArea : p.region == kSmoothArea ? kSmoothContourBand : kSmoothLines;
      break;
    default: break;
  }
}

void SmoothCompute(TGeneratorRun& run, TAreaSmoothingDialog& d) {
  ComputeAreaSmoothing(ParamsOfRun(run, d.params), true);
}

bool SmoothRecord(TGeneratorRun& run, TAreaSmoothingDialog& d) {
  // Built the same way as in SmoothCompute, so a replay gets the values that were computed with.
  TAreaSmoothingParams p = ParamsOfRun(run, d.params);
  DeleteFileIfExists(kReliefSafetyCopyName);  // no copy of its own: a replay always smooths anew
  return WriteAreaSmoothingParams(kVectorStoreName, p);
}

}  // namespace

const TGeneratorKind AreaSmoothingKind = {kMsgSmoothTitle, "BAHNGLAE", kSmoothModeFlags, 0, kAnyContourState, true,
                                          kGeneratorPopupBelowPanel};
// Filled by position, so the functions have to stay in the order of the struct's members.
const TGeneratorSteps<TAreaSmoothingDialog> AreaSmoothingSteps = {SmoothInitialValues,    SmoothRows,      SmoothRow,
                                                                  AcceptGeneratorOk,      SmoothCompute,   SmoothRecord,
                                                                  SmoothAcceptsSelection, SmoothOpenDialog};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateAreaSmoothingRelief(uint8_t entry) {
  RunReliefGenerator(AreaSmoothingKind, AreaSmoothingSteps, entry);
}

void ReplayAreaSmoothingOperation(int32_t n) {
  TAreaSmoothingParams params;
  ReadAreaSmoothingParams(n, params);
  // A step switched off is left before the store or the relief is touched.
  if (params.mode & kRelInactive) return;
  // No copy of its own: it always smooths the relief reached at this point,
  // from the relief file (a recompute holds it again afterwards).
  const bool held = ReliefHeldInMemory();
  ReleaseReliefFromMemory();
  // If the release reports an error, the replay ends before contours or relief are changed.
  if (ErrorCode != 0) return;
  // Has to come before the computation, which takes its region from the vector store.
  PutReplayedContoursIntoStore();
  ComputeAreaSmoothing(params, false);
  // Taken back into memory if it was held before and the smoothing succeeded.
  if (held && ErrorCode == 0) HoldReliefInMemory();
}

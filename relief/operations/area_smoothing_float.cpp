// The area smoothing on a float relief.
#include "relief/operations/area_smoothing_float.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_distance_relief.h"
#include "relief/operations/profile_shapes.h"
#include "view/extents.h"

namespace {

constexpr double kFloatSmoothStepsMax = 100;            // the radius factor at most 100 X steps
constexpr double kFloatSmoothWeightIndex = 7000;        // table index of the weight at distance 1
constexpr TShapeProfileCode kFloatSmoothFalling = 128;  // the falling form of a shape
constexpr double kFloatSmoothLimit = 9999;              // smoothed heights within +-9999 mm
constexpr int kFloatSmoothGapFill = 3;
constexpr int32_t kFloatSmoothFewestRecords = 4;

// A negative or NaN index fails the first test and takes entry 0, so neither reaches the size_t
// cast. Between the ends the index is truncated, which is why the caller rounds it first.
float FloatSmoothWeight(const TProfileTable& t, double index) {
  if (!(index >= 0)) return t.heights[0];
  if (index >= kProfileTableHeights) return t.endHeight;
  return t.heights[size_t(index)];
}

bool HasFloatHeight(float v) { return v > kNoHeightFloat; }

// The float work relief in work order, of g's grid.
bool LoadFloatSmoothingSource(const TReliefGrid& g, TReliefGrid& source) {
  if (!LoadFloatReliefFileReversed(kFloatWorkReliefName, source)) return false;
  // Only the row count and the first row's width are compared here; the smoothing and copying
  // loops check the width of each row again before they read it.
  return source.rowsFloat.size() == g.rowsFloat.size() && !source.rowsFloat.empty() &&
         source.rowsFloat[0].size() == g.rowsFloat[0].size();
}

// The shared last step of the three operations: after an error or a failed file access the rows
// are freed and nothing is merged, otherwise the grid goes into the work relief by the mode.
void CommitOrDrop(TReliefGrid& g, uint8_t mode) {
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 0, TReliefCombineMode(mode));
}

}  // namespace

// Each cell of work plays two parts: its value scales the window radius, and having a value at all
// marks it as inside the region. The heights averaged come from source alone, and the smoothed
// height then replaces the factor.
void SmoothFloatByVariableRadius(TReliefGrid& work, const TReliefGrid& source, uint8_t kind, float radius,
                                 float level) {
  const TReliefHeader& h = work.header;
  const int rows = int(work.rowsFloat.size());
  if (rows == 0 || source.rowsFloat.size() != work.rowsFloat.size() || !(h.stepX > 0) || !(h.stepY > 0)) return;
  // Bounds the cost per cell: with a step of 0.1 mm a radius of 25 mm is cut to 10 mm, so a factor
  // of 1 gives a window of at most 199 cells across.
  if (double(radius) / h.stepX > kFloatSmoothStepsMax) radius = float(kFloatSmoothStepsMax * h.stepX);
  auto table = std::make_unique<TProfileTable>();
  ShapeProfileToTable(TShapeProfileCode(kind + kFloatSmoothFalling), *table, 1, 0, 1, 1);
  const bool sameSteps = h.stepX == h.stepY;
  std::vector<std::vector<float>> out = work.rowsFloat;
  StartProgressBar(std::max(rows, 1));
  for (int r = 0; r < rows && ErrorCode == 0; ++r) {
    const int cols = int(work.rowsFloat[size_t(r)].size());
    for (int c = 0; c < cols; ++c) {
      const float v = work.rowsFloat[size_t(r)][size_t(c)];
      if (!(v > kNoHeightFloat)) continue;
      // The window's radius: the stamped height (mm) times the brush radius.
      const double reach = double(v) * radius;
      // The floor of one cell keeps the divisions below defined. A factor of 0 gives rx = 1 and wx
      // = 0, so that cell averages only itself and the smoothing fades out where the ramp starts.
      // With factor 0.5, radius 2 mm and step 0.1 mm, rx is 10 and wx is 9.
      const double rx = std::max(reach / h.stepX, 1.0);
      const double ry = sameSteps ? rx : std::max(reach / h.stepY, 1.0);
      // (a window wider than the relief reaches its edges only)
      const int wx = int(std::nearbyint(std::min(rx, double(cols) + 1))) - 1;
      // The cap is applied before the cast, so a very large reach cannot overflow the int. One is
      // subtracted because a cell at the full radius already has normalised distance 1.
      const int wy = int(std::nearbyint(std::min(ry, double(rows) + 1))) - 1;
      double sum = 0, total = 0;
      for (int di = std::max(-wy, -r); di <= std::min(wy, rows - 1 - r); ++di) {
        const std::vector<float>& mask = work.rowsFloat[size_t(r + di)];
        const std::vector<float>& values = source.rowsFloat[size_t(r + di)];
        // The window ends at the shorter of the two rows, as their widths may differ.
        const int last = std::min<int>(wx, int(std::min(mask.size(), values.size())) - 1 - c);
        for (int dj = std::max(-wx, -c); dj <= last; ++dj) {
          const float s = values[size_t(c + dj)];
          // A neighbour counts only if it lies in the region and has a height, so relief outside
          // the region never leaks into the mean.
          if (!(mask[size_t(c + dj)] > kNoHeightFloat) || !(s > kNoHeightFloat)) continue;
          // The distance is measured on an ellipse with half axes rx and ry, which allows for
          // unequal steps. With both at 10, the offset (5, 0) gives 0.5 and table index 3500; the
          // corner (9, 9) gives about 1.27 and index 8910, beyond distance 1.
          const double d = std::sqrt((dj / rx) * (dj / rx) + (di / ry) * (di / ry));
          const double w = FloatSmoothWeight(*table, std::nearbyint(kFloatSmoothWeightIndex * d));
          sum += w * s;
          total += w;
        }
      }
      const float own = c < int(source.rowsFloat[size_t(r)].size()) ? source.rowsFloat[size_t(r)][size_t(c)]
                                                                      : kNoHeightFloat;
      // Without any weight the cell keeps its own source height, or 0 where the source has none.
      const double mean = total > 0 ? sum / total : (own > kNoHeightFloat ? double(own) : 0.0);
      // The lower bound lies just above the no-height value, so a strongly scaled result cannot
      // turn into a hole.
      out[size_t(r)][size_t(c)] = float(std::clamp(mean * level, double(kNoHeightFloat) + 0.001,
                                                   -double(kNoHeightFloat)));
    }
    UpdateProgressBar(r + 1);
    if (PollEscapeAbort()) ErrorCode = 1;
  }
  ClearProgressBox();
  if (ErrorCode == 0) work.rowsFloat.swap(out);
}

void SmoothFloatReliefWithKernel(TReliefGrid& g, uint8_t kind, float radius, float level) {
  const int rows = int(g.rowsFloat.size());
  if (rows == 0 || !(g.header.stepX > 0)) return;
  int n = 1;
  const std::vector<float> kernel = FixedSmoothingKernel(kind, radius, g.header.stepX, n);
  // Neighbours must be read unsmoothed, so results go into a copy; writing into g would feed
  // finished cells into the means of later ones.
  std::vector<std::vector<float>> out = g.rowsFloat;
  StartProgressBar(std::max(rows, 1));
  for (int r = 0; r < rows && ErrorCode == 0; ++r) {
    const int cols = int(g.rowsFloat[size_t(r)].size());
    for (int c = 0; c < cols; ++c) {
      const float own = g.rowsFloat[size_t(r)][size_t(c)];
      if (!HasFloatHeight(own)) continue;
      double sum = 0, total = 0;
      for (int di = std::max(-(n - 1), -r); di <= std::min(n - 1, rows - 1 - r); ++di) {
        const std::vector<float>& other = g.rowsFloat[size_t(r + di)];
        // The kernel holds one quadrant and is mirrored through the absolute offsets: with n = 3,
        // di = -2 and dj = 1 read entry 2 x 3 + 1 = 7.
        const float* weights = kernel.data() + size_t(std::abs(di)) * size_t(n);
        const int last = std::min(n - 1, int(other.size()) - 1 - c);
        for (int dj = std::max(-(n - 1), -c); dj <= last; ++dj) {
          const float h = other[size_t(c + dj)];
          if (!HasFloatHeight(h)) continue;
          sum += double(weights[std::abs(dj)]) * h;
          total += weights[std::abs(dj)];
        }
      }
      const double mean = total > 0 ? sum / total : double(own);
      out[size_t(r)][size_t(c)] = float(std::clamp(mean * level, -kFloatSmoothLimit, kFloatSmoothLimit));
    }
    UpdateProgressBar(r + 1);
    if (PollEscapeAbort()) ErrorCode = 1;
  }
  ClearProgressBox();
  if (ErrorCode == 0) g.rowsFloat.swap(out);
}

bool CopyWorkReliefInsideContours(TReliefGrid& g, uint8_t around, bool show) {
  TReliefGrid source;
  if (!LoadFloatSmoothingSource(g, source)) return false;
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  // Too few records for a contour leave g as it came, which still counts as success unless an
  // error is set.
  if (count < kFloatSmoothFewestRecords) return ErrorCode == 0;
  ConvertType12ToType10(records.data(), count);
  const TReliefHeader& h = g.header;
  if (around == 1) {
    int32_t index = count;
    AppendFrameRectangleRecords(records, box, h, count, index);
    count = std::max(count, index);
  }
  int rowIndex = 0, screenRow = 0;
  float start = 0, end = 0, progressStart = 0, factor = 1;
  GetGeneratorScanRange(start, end, h, box);
  BeginGeneratorProgress(progressStart, factor, start, end);
  const bool scanned = ScanContourSpans(
      h, records, count, start, end,
      [&](float y) {
        // The row chosen here is kept in rowIndex for the spans that follow at the same y.
        SelectReliefRowIndexAtY(g, rowIndex, y);
        if (show) screenRow = WorldYToScreenRow(y);
      },
      [&](float, int left, int right) {
        // The same world row of the relief: both grids in work order.
        const std::vector<float>& from = source.rowsFloat[size_t(rowIndex)];
        std::vector<float>& to = g.rowsFloat[size_t(rowIndex)];
        // Cells without a height are copied as they are and stay holes, since the kernel walk
        // skips them.
        for (int i = left; i <= right && size_t(i) < from.size() && size_t(i) < to.size(); ++i)
          to[size_t(i)] = from[size_t(i)];
        if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
      },
      [&](float y) { return GeneratorScanStopsAt(factor, progressStart, y); });
  EndGeneratorScan(scanned);
  return ErrorCode == 0;
}

void SmoothFloatAreaFixed(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) {
    ErrorCode = 1;
    return;
  }
  // g holds heights only inside the region, so the kernel walk needs no separate mask.
  if (CopyWorkReliefInsideContours(g, p.around, show)) SmoothFloatReliefWithKernel(g, p.kind, p.radius, p.level);
  else if (ErrorCode == 0) ErrorCode = 1;  // the relief could not be read: nothing merged
  CommitOrDrop(g, p.mode);
}

void SmoothFloatAreaTransition(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  // Written as a negated comparison so that a NaN width is refused too.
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
  BuildReliefFromContours(show, kFloatSmoothGapFill, kDistanceNearest, 0, p.around, g, rowIndex, *ramp);
  if (ErrorCode == 0) {
    // Gaps are filled before smoothing, because a cell without a factor is skipped and would
    // remain a hole in the result.
    FillReliefRowGaps(g, kFloatSmoothGapFill);
    FillReliefColumnGaps(g, kFloatSmoothGapFill);
  }
  TReliefGrid source;
  if (ErrorCode == 0) {
    // The ramp heights serve as radius factors: a cell at 0.25 with a radius of 2 mm is averaged
    // over 0.5 mm.
    if (LoadFloatSmoothingSource(g, source)) SmoothFloatByVariableRadius(g, source, p.kind, p.radius, p.level);
    else ErrorCode = 1;
  }
  CommitOrDrop(g, p.mode);
}

void SmoothFloatAlongLines(const TAreaSmoothingParams& p, bool show) {
  ErrorCode = 0;
  // The band: 1 on the line falling to 0 at the radius, flat up to the
  // transition when there is one.
  const float flat = std::min(p.transition, p.radius);
  const bool ramp = p.transition > kSmoothingTransitionMin;
  std::vector<TVectorRecord> band;
  // The flat part is passed as a fraction of the radius: transition 0.5 and radius 2 give 0.25,
  // and a transition beyond the radius gives 1. The radius test avoids a division by zero.
  GenerateShapeProfileByCode(ramp ? 129 : 128, band, 1, ramp && p.radius > 0 ? flat / p.radius : 0);
  std::vector<TPointRecord> points;
  // Only x is stretched to millimetres; y stays the unit factor that the variable smoothing
  // multiplies by the radius.
  for (const TVectorRecord& r : band) points.push_back(TPointRecord{r.type, r.x * p.radius, r.y});
  TExtentsPair box{};
  GetVectorFileExtentOwnBuffer(kVectorStoreName, true, box);
  const std::unique_ptr<THeightStampContext> c = NewProfileStampContext(box, 0, 0, show ? 1 : 0);
  if (!CreateBlankReliefFromWork(c->grid)) {
    ErrorCode = 1;
    return;
  }
  std::vector<TVectorRecord> records;
  TExtentsPair bounds{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, bounds, count);
  // With fewer than two records nothing is stamped, so the grid stays blank and the smoothing
  // finds no cell to change.
  if (count >= 2 && !points.empty())
    StampProfileAlongPaths(*c, records.data(), count, points.data(), int32_t(points.size()), 1);
  TReliefGrid source;
  if (ErrorCode == 0) {
    if (LoadFloatSmoothingSource(c->grid, source)) SmoothFloatByVariableRadius(c->grid, source, p.kind, p.radius, p.level);
    else ErrorCode = 1;
  }
  CommitOrDrop(c->grid, p.mode);
}

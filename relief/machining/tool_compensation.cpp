// Tool-shape compensation of a relief.
//
// Sections: tool surface and kernel; lanes and padded rows; the methods;
// bands on threads; passes and variants; results and comment; widening.
#include "relief/machining/tool_compensation.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <new>
#include <thread>

#include "frame/fast_rounding.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"

int CompensationWorkerLimit = 0;

namespace {

// A pure ball is split into passes of at most this many X steps.
constexpr double kStepsPerBallPass = 15.0;
constexpr int kMostBallPasses = 4;
// Rows a band takes; the calling thread polls Esc after each of its bands.
constexpr int kBandRows = 8;
// Below this many cell samples a pass runs on the calling thread alone.
constexpr int64_t kThreadedWork = int64_t(1) << 21;
constexpr int kMostWorkers = 16;
// 16-bit lanes hold kernel entries up to this; a larger entry never raises a cell.
constexpr int32_t kLargestLaneEntry = 65535;
// Error word when memory runs out.
constexpr int16_t kNoMemoryError = 1080;
// Largest kernel length the arithmetic is done with (far beyond any relief).
constexpr double kLongestKernel = 1 << 30;

}  // namespace

// --- tool surface and kernel --------------------------------------------------------------------

namespace {

// End angle of the ball zone (radians).
double BallZoneEnd(const TToolShape& t) {
  const double d = (double(t.outer) - t.tip) / t.ball;
  const double f = (90.0 - double(t.angle)) * kDegree;
  if (d >= 1.0) return f;
  return std::min(f, std::asin(std::max(d, 0.0)));
}

}  // namespace

TToolProfile MakeToolProfile(const TToolShape& t) {
  TToolProfile p;
  p.tool = t;
  if (t.angle != 0) p.flankSlope = std::tan(double(t.angle) * kDegree);
  if (t.ball > 0) {
    const double e = BallZoneEnd(t);
    p.ballZoneEdge = t.tip + double(t.ball) * std::sin(e);
    p.coneCos = std::cos(e);
    p.coneSlope = std::tan(e);
  }
  return p;
}

double ToolProfileHeightOf(const TToolProfile& p, double q) {
  const TToolShape& t = p.tool;
  if (q <= t.tip) return 0.0;
  if (q > t.outer) return -1.0;
  if (!(t.ball > 0)) {
    if (t.angle == 0) return 0.0;
    return (q - t.tip) / p.flankSlope;
  }
  const double ball = t.ball;
  if (q <= p.ballZoneEdge) {
    const double u = q - t.tip;
    return ball - std::sqrt(std::max(0.0, ball * ball - u * u));
  }
  if (!(std::fabs(p.coneCos) > 1e-12)) return -1.0;  // the ball zone ends at 90 degrees: no cone
  return (q - t.tip) * p.coneSlope - ball / p.coneCos + ball;
}

double ToolProfileHeight(const TToolShape& t, double q) { return ToolProfileHeightOf(MakeToolProfile(t), q); }

double ToolReachRadius(const TToolShape& t, double h) {
  h = std::max(h, 0.0);
  double r = t.tip;
  double b = 0.0;
  if (t.ball > 0) {
    const double ball = t.ball;
    const double e = BallZoneEnd(t);
    b = ball * (1.0 - std::cos(e));
    if (b > h) return std::min(double(t.outer), t.tip + std::sqrt(std::max(0.0, ball * ball - (ball - h) * (ball - h))));
    r = t.tip + ball * std::sin(e);
  }
  if (t.angle > 0) r += std::tan(double(t.angle) * kDegree) * (h - b);
  return std::min(r, double(t.outer));
}

int32_t TToolKernel::At(int dx, int dy) const {
  dx = std::abs(dx);
  dy = std::abs(dy);
  assert(!isFloat && dx <= quadX && dy <= quadY);
  return cells[size_t(dy) * size_t(quadX + 1) + size_t(dx)];
}

float TToolKernel::AtFloat(int dx, int dy) const {
  dx = std::abs(dx);
  dy = std::abs(dy);
  assert(isFloat && dx <= quadX && dy <= quadY);
  return heights[size_t(dy) * size_t(quadX + 1) + size_t(dx)];
}

namespace {

int KernelLength(double r, float step) {
  const double s = std::fabs(double(step));
  int n = int(std::min(std::trunc(2.0 * r / s), kLongestKernel));
  if (n < 1) n = 0;
  if (n % 2 == 0) ++n;
  return n;
}

}  // namespace

bool BuildToolKernel(TToolKernel& k, const TToolShape& tool, double r, const TReliefHeader& h, bool isFloat,
                     int limitX, int limitY) {
  k = TToolKernel{};
  k.isFloat = isFloat;
  k.lenX = KernelLength(r, h.stepX);
  k.lenY = KernelLength(r, h.stepY);
  k.cx = k.lenX / 2;
  k.cy = k.lenY / 2;
  k.quadX = std::clamp(limitX, 0, k.cx);
  k.quadY = std::clamp(limitY, 0, k.cy);
  const size_t n = size_t(k.quadX + 1) * size_t(k.quadY + 1);
  try {
    if (isFloat) k.heights.assign(n, kKernelOutsideFloat);
    else k.cells.assign(n, kKernelOutside);
  } catch (const std::bad_alloc&) {
    k = TToolKernel{};
    QuietFileError = kNoMemoryError;
    return false;
  }
  const double zUnit = std::fabs(double(h.zUnit));
  for (int i = 0; i <= k.quadX; ++i) {
    for (int j = 0; j <= k.quadY; ++j) {
      const double qx = i * double(h.stepX);
      const double qy = j * double(h.stepY);
      const double z = ToolProfileHeight(tool, std::sqrt(qx * qx + qy * qy));
      const size_t at = size_t(j) * size_t(k.quadX + 1) + size_t(i);
      if (z < 0) continue;
      if (isFloat) k.heights[at] = float(z);
      else k.cells[at] = int32_t(std::min(NearestEvenWhole(z / zUnit), double(kKernelOutside - 1)));
    }
    if (PollEscapeAbort()) {
      QuietFileError = 1;
      return false;
    }
  }
  return true;
}

int CompensationPassCount(const TToolShape& t, float stepX) {
  if (t.tip != 0 || t.angle != 0) return 1;
  const int n = int(std::clamp(NearestEvenWhole(double(t.ball) / std::fabs(double(stepX)) / kStepsPerBallPass), 1.0,
                               double(kMostBallPasses)));
  return n;
}

// --- lanes and padded rows ------------------------------------------------------------------------

namespace {

// The inner loops: acc[j] = max(acc[j], max(a[j - d], a[j + d]) - k) over n
// cells, a padded by d on both sides. On x86-64 compiled for AVX2 beside the
// base instruction set; the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define TORV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TORV_AVX2_CLONES
#endif
TORV_AVX2_CLONES void RaiseByPair16(uint16_t* __restrict acc, const uint16_t* __restrict a, int d, uint16_t k,
                                    int n) {
  const uint16_t* left = a - d;
  const uint16_t* right = a + d;
  for (int j = 0; j < n; ++j) {
    const uint16_t m = left[j] > right[j] ? left[j] : right[j];
    const uint16_t v = m > k ? uint16_t(m - k) : uint16_t(0);
    acc[j] = acc[j] > v ? acc[j] : v;
  }
}

TORV_AVX2_CLONES void RaiseByPairFloat(float* __restrict acc, const float* __restrict a, int d, float k, int n) {
  const float* left = a - d;
  const float* right = a + d;
  for (int j = 0; j < n; ++j) {
    const float v = (left[j] > right[j] ? left[j] : right[j]) - k;
    acc[j] = acc[j] > v ? acc[j] : v;
  }
}

// 16-bit cells as biased unsigned values: 0 never raises a cell.
struct TLanes16 {
  using TCell = int16_t;
  using T = uint16_t;
  static constexpr T kNeutral = 0;
  static T In(int16_t v) { return T(uint16_t(v) ^ 0x8000u); }
  static int16_t Out(T v) { return int16_t(uint16_t(v ^ 0x8000u)); }
  static T Sub(T a, T k) { return a > k ? T(a - k) : T(0); }
  static T Max(T a, T b) { return a > b ? a : b; }
  static void Raise(T* acc, const T* a, int d, T k, int n) { RaiseByPair16(acc, a, d, k, n); }
  static std::vector<std::vector<int16_t>>& Rows(TReliefGrid& g) { return g.rows16; }
  static const std::vector<std::vector<int16_t>>& Rows(const TReliefGrid& g) { return g.rows16; }
};

struct TLanesFloat {
  using TCell = float;
  using T = float;
  static constexpr T kNeutral = -std::numeric_limits<float>::infinity();
  static T In(float v) { return v; }
  static float Out(T v) { return v; }
  static T Sub(T a, T k) { return a - k; }
  static T Max(T a, T b) { return a > b ? a : b; }
  static void Raise(T* acc, const T* a, int d, T k, int n) { RaiseByPairFloat(acc, a, d, k, n); }
  static std::vector<std::vector<float>>& Rows(TReliefGrid& g) { return g.rowsFloat; }
  static const std::vector<std::vector<float>>& Rows(const TReliefGrid& g) { return g.rowsFloat; }
};

// The kernel quadrant in lane values; inside false for entries the tool
// does not reach.
template <class L>
struct TLaneKernel {
  int quadX = 0, quadY = 0;
  std::vector<typename L::T> value;
  std::vector<uint8_t> inside;
  bool In(int dx, int dy) const { return inside[size_t(dy) * size_t(quadX + 1) + size_t(dx)] != 0; }
  typename L::T K(int dx, int dy) const { return value[size_t(dy) * size_t(quadX + 1) + size_t(dx)]; }
};

template <class L>
TLaneKernel<L> LaneKernel(const TToolKernel& k) {
  TLaneKernel<L> lk;
  lk.quadX = k.quadX;
  lk.quadY = k.quadY;
  const size_t n = size_t(k.quadX + 1) * size_t(k.quadY + 1);
  lk.value.assign(n, typename L::T(0));
  lk.inside.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<L, TLanesFloat>) {
      lk.inside[i] = k.heights[i] < kKernelOutsideFloat;
      lk.value[i] = k.heights[i];
    } else {
      lk.inside[i] = k.cells[i] < kKernelOutside;
      lk.value[i] = uint16_t(std::min(k.cells[i], kLargestLaneEntry));
    }
  }
  return lk;
}

// The source in lane values, each row with pad neutral cells on both sides.
template <class L>
struct TPadded {
  int rows = 0, cols = 0, pad = 0, stride = 0;
  std::vector<typename L::T> cells;
  typename L::T* Row(int r) { return cells.data() + size_t(r) * size_t(stride) + size_t(pad); }
  const typename L::T* Row(int r) const { return cells.data() + size_t(r) * size_t(stride) + size_t(pad); }
};

template <class L>
void FillPadded(TPadded<L>& p, const std::vector<std::vector<typename L::TCell>>& rows, int cols, int pad, int from,
                int to) {
  for (int r = from; r < to; ++r) {
    typename L::T* out = p.Row(r);
    const typename L::TCell* in = rows[size_t(r)].data();
    for (int j = 0; j < cols; ++j) out[j] = L::In(in[j]);
  }
}

template <class L>
inline void RaiseByPair(typename L::T* acc, const typename L::T* a, int d, typename L::T k, int n) {
  L::Raise(acc, a, d, k, n);
}

// --- the methods ------------------------------------------------------------------------------------

struct TSampleStep {
  int dx, dy;
};

// The samples of the cross and star methods: k = 1..count, each ratio a
// single-precision float.
std::vector<TSampleStep> SampleSteps(const TToolKernel& k) {
  std::vector<TSampleStep> steps;
  const int count = k.lenX < k.lenY ? k.cy : k.cx;
  if (count <= 0) return steps;
  const float rx = float(k.cx) / float(count);
  const float ry = float(k.cy) / float(count);
  for (int i = 1; i <= count; ++i) {
    const TSampleStep s{int(NearestEvenWhole(double(i) * double(rx))), int(NearestEvenWhole(double(i) * double(ry)))};
    // The steps only grow: once both leave the stored quadrant (the
    // relief's extent) every later sample lies outside the relief.
    if (s.dx > k.quadX && s.dy > k.quadY) break;
    // A step beyond the quadrant on one axis adds only its other arm, and a
    // sample taken twice raises nothing more: while that arm stays the same
    // the samples are skipped (a tool of millions of cells on a small
    // relief once took minutes here).
    const bool xOut = s.dx > k.quadX, yOut = s.dy > k.quadY;
    if (!steps.empty() && (xOut || yOut)) {
      const TSampleStep& last = steps.back();
      const bool lastXOut = last.dx > k.quadX, lastYOut = last.dy > k.quadY;
      if ((xOut && lastXOut && s.dy == last.dy) || (yOut && lastYOut && s.dx == last.dx)) continue;
    }
    steps.push_back(s);
    if (xOut || yOut) {
      // The next sample whose inner arm changes: i x ratio reaches the
      // arm's next half step; the ones before it repeat this one.
      const float ratio = xOut ? ry : rx;
      const int arm = xOut ? s.dy : s.dx;
      if (!(ratio > 0.0f)) break;  // the inner arm never changes again
      const double next = std::floor((double(arm) + 0.5) / double(ratio)) - 1.0;
      if (next > double(i)) i = int(std::min(next, double(count)));
    }
  }
  return steps;
}

template <class L>
struct TPassContext {
  const TPadded<L>* src = nullptr;
  const TLaneKernel<L>* kernel = nullptr;
  std::vector<std::vector<typename L::TCell>>* dst = nullptr;
  std::vector<TSampleStep> steps;
  TCompensationMethod method = 0;
  int rows = 0, cols = 0;
};

template <class L>
void StoreRow(const TPassContext<L>& c, int i, const typename L::T* acc) {
  typename L::TCell* out = (*c.dst)[size_t(i)].data();
  for (int j = 0; j < c.cols; ++j) out[j] = L::Out(acc[j]);
}

// Cross (0) and star (1): samples outside the relief are skipped (the pads
// are neutral).
template <class L>
void CrossOrStarRows(const TPassContext<L>& c, int from, int to) {
  const TPadded<L>& p = *c.src;
  const TLaneKernel<L>& k = *c.kernel;
  std::vector<typename L::T> acc(size_t(c.cols));
  std::vector<typename L::T> pair(size_t(p.stride), L::kNeutral);
  typename L::T* m = pair.data() + p.pad;
  for (int i = from; i < to; ++i) {
    std::copy(p.Row(i), p.Row(i) + c.cols, acc.begin());
    for (const TSampleStep& s : c.steps) {
      if (s.dx <= k.quadX && k.In(s.dx, 0)) RaiseByPair<L>(acc.data(), p.Row(i), s.dx, k.K(s.dx, 0), c.cols);
      if (s.dy > k.quadY) continue;
      const bool up = i - s.dy >= 0, down = i + s.dy < c.rows;
      if (!up && !down) continue;
      const typename L::T* a = p.Row(up ? i - s.dy : i + s.dy);
      const typename L::T* b = p.Row(down ? i + s.dy : i - s.dy);
      for (int j = 0; j < c.cols; ++j) m[j] = L::Max(a[j], b[j]);
      if (k.In(0, s.dy)) RaiseByPair<L>(acc.data(), m, 0, k.K(0, s.dy), c.cols);
      if (c.method == kCompensateStar && s.dx <= k.quadX && k.In(s.dx, s.dy))
        RaiseByPair<L>(acc.data(), m, s.dx, k.K(s.dx, s.dy), c.cols);
    }
    StoreRow(c, i, acc.data());
  }
}

// Full window: rows outside are skipped; when the row above (i - |dy|)
// exists a column left of the first takes the first column's cell and one
// right of the last is skipped, when only the row below exists the other
// way round. The two rows of one |dy| are combined first.
template <class L>
void FullWindowRows(const TPassContext<L>& c, int from, int to) {
  const TPadded<L>& p = *c.src;
  const TLaneKernel<L>& k = *c.kernel;
  const int n = c.cols, pad = p.pad;
  std::vector<typename L::T> acc(static_cast<size_t>(n));
  std::vector<typename L::T> pair(size_t(p.stride));
  typename L::T* m = pair.data() + pad;
  for (int i = from; i < to; ++i) {
    std::copy(p.Row(i), p.Row(i) + n, acc.begin());
    for (int dy = 0; dy <= k.quadY; ++dy) {
      const bool up = i - dy >= 0, down = i + dy < c.rows;
      if (!up && !down) continue;
      const typename L::T* a = p.Row(up ? i - dy : i + dy);
      const typename L::T* b = p.Row(down ? i + dy : i - dy);
      for (int j = 0; j < n; ++j) m[j] = L::Max(a[j], b[j]);
      std::fill(pair.begin(), pair.begin() + pad, up ? m[0] : L::kNeutral);
      std::fill(pair.begin() + pad + n, pair.end(), up ? L::kNeutral : m[n - 1]);
      for (int dx = 0; dx <= k.quadX; ++dx)
        if ((dx | dy) != 0 && k.In(dx, dy)) RaiseByPair<L>(acc.data(), m, dx, k.K(dx, dy), n);
    }
    StoreRow(c, i, acc.data());
  }
}

// Separable, vertical half: a row before the first takes the first row's
// cell, a row after the last is left out. Writes lane rows of scratch.
template <class L>
void SeparableColumns(const TPassContext<L>& c, TPadded<L>& scratch, int from, int to) {
  const TPadded<L>& p = *c.src;
  const TLaneKernel<L>& k = *c.kernel;
  for (int i = from; i < to; ++i) {
    typename L::T* acc = scratch.Row(i);
    std::copy(p.Row(i), p.Row(i) + c.cols, acc);
    for (int dy = 1; dy <= k.quadY; ++dy) {
      if (!k.In(0, dy)) continue;
      const typename L::T* a = p.Row(std::max(i - dy, 0));
      const typename L::T kv = k.K(0, dy);
      if (i + dy < c.rows) {
        const typename L::T* b = p.Row(i + dy);
        for (int j = 0; j < c.cols; ++j) acc[j] = L::Max(acc[j], L::Sub(L::Max(a[j], b[j]), kv));
      } else {
        for (int j = 0; j < c.cols; ++j) acc[j] = L::Max(acc[j], L::Sub(a[j], kv));
      }
    }
  }
}

// Separable, horizontal half: a column before the first takes the first
// column's cell, a column after the last is left out.
template <class L>
void SeparableRows(const TPassContext<L>& c, TPadded<L>& scratch, int from, int to) {
  const TLaneKernel<L>& k = *c.kernel;
  std::vector<typename L::T> acc(size_t(c.cols));
  for (int i = from; i < to; ++i) {
    typename L::T* v = scratch.Row(i);
    std::fill(v - scratch.pad, v, v[0]);
    std::copy(v, v + c.cols, acc.begin());
    for (int dx = 1; dx <= k.quadX; ++dx)
      if (k.In(dx, 0)) RaiseByPair<L>(acc.data(), v, dx, k.K(dx, 0), c.cols);
    StoreRow(c, i, acc.data());
  }
}

// --- bands on threads --------------------------------------------------------------------------------

// Runs work(from, to) over rows 0..rows-1 in bands of kBandRows, on worker
// threads when the pass is large, and on the calling thread, which alone
// polls Esc and draws the progress (base + rows done, scaled by
// progressScale). False when Esc was confirmed.
template <class F>
bool RunRowBands(int rows, int64_t work, int32_t base, double progressScale, F&& band) {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  auto take = [&]() -> bool {
    if (stop.load(std::memory_order_relaxed)) return false;
    const int from = next.fetch_add(kBandRows);
    if (from >= rows) return false;
    const int to = std::min(rows, from + kBandRows);
    band(from, to);
    done.fetch_add(to - from);
    return true;
  };
  int workers = 0;
  if (work >= kThreadedWork && rows > kBandRows) {
    const int cpus = CompensationWorkerLimit > 0 ? CompensationWorkerLimit : int(std::thread::hardware_concurrency());
    workers = std::clamp(cpus - 1, 0, std::min(kMostWorkers, rows / kBandRows));
  }
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&]() {
      while (take()) {
      }
    });
  bool aborted = false;
  bool polled = false;
  while (!aborted && take()) {
    polled = true;
    UpdateProgressDisplay(base + int32_t(done.load() * progressScale));
    if (PollEscapeAbort()) aborted = true;
  }
  if (aborted) stop = true;
  for (std::thread& t : threads) t.join();
  if (!aborted && !polled && PollEscapeAbort()) aborted = true;
  UpdateProgressDisplay(base + int32_t(done.load() * progressScale));
  return !aborted;
}

template <class L>
void DilatePass(const TReliefGrid& src, TReliefGrid& dst, const TToolKernel& kernel, TCompensationMethod method,
                bool separable, int32_t base) {
  const int rows = src.header.rows, cols = src.header.cellsPerRow;
  const auto& srcRows = L::Rows(src);
  auto& dstRows = L::Rows(dst);
  assert(int(srcRows.size()) == rows && int(dstRows.size()) == rows);
  if (rows == 0 || cols == 0) return;
  const TLaneKernel<L> lk = LaneKernel<L>(kernel);
  TPadded<L> p;
  p.rows = rows;
  p.cols = cols;
  p.pad = lk.quadX;
  p.stride = cols + 2 * lk.quadX;
  p.cells.assign(size_t(p.stride) * size_t(rows), L::kNeutral);
  FillPadded<L>(p, srcRows, cols, p.pad, 0, rows);
  TPassContext<L> c;
  c.src = &p;
  c.kernel = &lk;
  c.dst = &dstRows;
  c.method = method;
  c.rows = rows;
  c.cols = cols;
  const int64_t cells = int64_t(rows) * cols;
  if (method == kCompensateCross || method == kCompensateStar) {
    c.steps = SampleSteps(kernel);
    const int64_t work = cells * int64_t(c.steps.size() + 1) * 4;
    if (!RunRowBands(rows, work, base, 1.0, [&](int a, int b) { CrossOrStarRows<L>(c, a, b); })) QuietFileError = 1;
    return;
  }
  const int64_t window = int64_t(lk.quadX + 1) * (lk.quadY + 1);
  if (method == kCompensateSeparable && separable) {
    TPadded<L> scratch = p;
    const int64_t work = cells * (lk.quadX + lk.quadY + 1);
    const double scale = double(cols) / rows;
    if (!RunRowBands(rows, work, base, scale, [&](int a, int b) { SeparableColumns<L>(c, scratch, a, b); })) {
      QuietFileError = 1;
      return;
    }
    if (!RunRowBands(rows, work, base + cols, 1.0, [&](int a, int b) { SeparableRows<L>(c, scratch, a, b); }))
      QuietFileError = 1;
    return;
  }
  if (!RunRowBands(rows, cells * window, base, 1.0, [&](int a, int b) { FullWindowRows<L>(c, a, b); }))
    QuietFileError = 1;
}

}  // namespace

void DilateByMethod(const TReliefGrid& src, TReliefGrid& dst, const TToolKernel& kernel, TCompensationMethod method,
                    bool separable, int32_t progressBase) {
  try {
    if (IsFloatRelief(src.header) || !src.rowsFloat.empty())
      DilatePass<TLanesFloat>(src, dst, kernel, method, separable, progressBase);
    else
      DilatePass<TLanes16>(src, dst, kernel, method, separable, progressBase);
  } catch (const std::bad_alloc&) {
    QuietFileError = kNoMemoryError;  // the padded copy of a very large relief
  }
}

// --- passes and variants --------------------------------------------------------------------------------

namespace {

// Height range of the relief for the reach: the header's, or the cells'
// when they span more (a stale header must not shrink the kernel).
double ReliefHeightRange(const TReliefGrid& g) {
  const TReliefHeader& h = g.header;
  if (!g.rowsFloat.empty()) {
    float low = h.lowestHeight, high = h.highestHeight;
    for (const auto& row : g.rowsFloat)
      for (float v : row)
        if (v > kNoHeightFloat) {
          low = std::min(low, v);
          high = std::max(high, v);
        }
    return double(high) - low;
  }
  int32_t low = h.lowestCell, high = h.highestCell;
  for (const auto& row : g.rows16)
    for (int16_t v : row)
      if (v > kNoHeightCell) {
        low = std::min<int32_t>(low, v);
        high = std::max<int32_t>(high, v);
      }
  return double(high - low) * std::fabs(double(h.zUnit));
}

// A relief with the source's header and rows of the same cell type.
bool MakeLike(const TReliefGrid& s, TReliefGrid& g) {
  g.header = s.header;
  const bool ok = s.rowsFloat.empty() ? AllocateRelief16Rows(g) : AllocateFloatReliefRows(g);
  if (ok) FillReliefCells(g, 0);
  return ok;
}

// S to D through T as the pass count says; the source is read only by the
// first pass and the result ends in D.
void DilateInPasses(const TReliefGrid& s, TReliefGrid& d, TReliefGrid& t, const TToolKernel& k,
                    TCompensationMethod method, int n) {
  const int32_t r = s.header.rows;
  auto pass = [&](const TReliefGrid& from, TReliefGrid& to, int index) {
    if (QuietFileError != 0) return;
    DilateByMethod(from, to, k, method, false, index * r);
  };
  switch (n) {
    case 1: pass(s, d, 0); break;
    case 2: pass(s, t, 0); pass(t, d, 1); break;
    case 3: pass(s, d, 0); pass(d, t, 1); pass(t, d, 2); break;
    default: pass(s, t, 0); pass(t, d, 1); pass(d, t, 2); pass(t, d, 3); break;
  }
}

void SetOutputHeader(TReliefGrid& d, const TReliefHeader& source, const TToolShape& passed, double r) {
  d.header = source;
  d.header.kind = 255;
  if (d.rowsFloat.empty()) {
    d.header.lowestHeight = float(source.lowestCell) * source.zUnit;
    d.header.highestHeight = float(source.highestCell) * source.zUnit;
  }
  // A float relief keeps its height range: it is the range its readers use,
  // and the result lies within it.
  WriteToolCommentToHeader(d.header, passed.tip, passed.angle, passed.ball, float(r));
}

// The 16-bit and float variants: 1-4 passes.
void RunCompensation(TReliefGrid& s, TReliefGrid& d, TCompensationMethod method, const TToolShape& passed) {
  QuietFileError = 0;
  if (method > kCompensateSeparable) {
    QuietFileError = kCompensationMethodError;
    return;
  }
  const bool isFloat = !s.rowsFloat.empty();
  TToolShape tool = passed;
  const int n = CompensationPassCount(tool, s.header.stepX);
  if (n > 1) tool.ball = passed.ball / float(n);
  const double r = std::min(double(tool.outer), ToolReachRadius(tool, ReliefHeightRange(s)));
  TToolKernel k;
  const int rows = s.header.rows, cols = s.header.cellsPerRow;
  if (!BuildToolKernel(k, tool, r, s.header, isFloat, cols - 1, rows - 1)) return;
  TReliefGrid t;
  if (!MakeLike(s, d) || (n > 1 && !MakeLike(s, t))) {
    QuietFileError = kNoMemoryError;
    return;
  }
  BeginProgressDisplay(n * rows);
  DilateInPasses(s, d, t, k, method, n);
  SetOutputHeader(d, s.header, passed, r);
}

// The converted variants: one pass over 16-bit cells; method 3 separable.
void RunCompensationConverted(TReliefGrid& s, TReliefGrid& d, TCompensationMethod method, const TToolShape& tool) {
  QuietFileError = 0;
  if (method > kCompensateSeparable) {
    QuietFileError = kCompensationMethodError;
    return;
  }
  const double r = std::min(double(tool.outer), ToolReachRadius(tool, ReliefHeightRange(s)));
  TToolKernel k;
  const int rows = s.header.rows, cols = s.header.cellsPerRow;
  if (!BuildToolKernel(k, tool, r, s.header, false, cols - 1, rows - 1)) return;
  if (!MakeLike(s, d)) {
    QuietFileError = kNoMemoryError;
    return;
  }
  SetOutputHeader(d, s.header, tool, r);
  BeginProgressDisplay(method == kCompensateSeparable ? rows + cols : rows);
  DilateByMethod(s, d, k, method, true, 0);
}

// A loader that leaves no rows without saying why counts as a read error.
bool Loaded(bool ok) {
  if (!ok && QuietFileError == 0) QuietFileError = 1011;
  return QuietFileError == 0;
}

// The four file forms differ only in how the rows are read, compensated
// and written: load, run and save are theirs.
void CompensateFile(const std::string& inName, const std::string& outName, TCompensationMethod method,
                    const TToolShape& tool, bool (*load)(const std::string&, TReliefGrid&),
                    void (*run)(TReliefGrid&, TReliefGrid&, TCompensationMethod, const TToolShape&),
                    void (*save)(const TReliefGrid&, const std::string&, bool)) {
  TReliefGrid s, d;
  if (!Loaded(load(inName, s))) return;
  run(s, d, method, tool);
  FreeReliefRows(s);
  if (QuietFileError == 0) save(d, outName, false);
}

}  // namespace

void CompensateFloatReliefFile(const std::string& inName, const std::string& outName, TCompensationMethod method,
                               float tip, float angle, float ball, float outer) {
  CompensateFile(inName, outName, method, {tip, angle, ball, outer}, LoadReliefFile32, RunCompensation,
                 SaveReliefFile32);
}

void CompensateReliefForTool(const std::string& inName, const std::string& outName, TCompensationMethod method,
                             float tip, float angle, float ball, float outer) {
  const TToolShape tool{tip, angle, ball, outer};
  if (method & kCompensateFloatBit)
    CompensateFloatReliefFile(inName, outName, TCompensationMethod(method & 127), tip, angle, ball, outer);
  else if (IsFloatReliefFile(inName))
    CompensateFile(inName, outName, method, tool, LoadFloatReliefAs16, RunCompensationConverted, SaveReliefFile16);
  else
    CompensateFile(inName, outName, method, tool, LoadReliefFile16, RunCompensation, SaveReliefFile16);
}

void CompensateFloatReliefVia16(const std::string& inName, const std::string& outName, TCompensationMethod method,
                                float tip, float angle, float ball, float outer) {
  CompensateFile(inName, outName, method, {tip, angle, ball, outer}, LoadFloatReliefAs16, RunCompensationConverted,
                 SaveRelief16AsFloat);
}

// --- results and comment ------------------------------------------------------------------------------------

int16_t LastCompensationWord = 0;

TCompensationResult TakeCompensationResult() {
  const int16_t word = QuietFileError;
  QuietFileError = 0;
  LastCompensationWord = word;
  if (word == 0) return 0;
  if (word == 1011) return 1;
  if (word == kCompensationMethodError) return 3;
  return 4;
}

void ShowCompensationError(TCompensationResult result) {
  if (result == 1) ShowMessageNumber(28);
  else if (result == 3) ShowMessageNumber(kCompensationMethodMessage);
  // A failure the operator did not ask for is told; the callers put the
  // relief back either way.
  else if (result == 4 && LastCompensationWord == kWidenedTooWideError) ShowMessageNumber(kWidenedTooWideMessage);
  else if (result == 4 && LastCompensationWord != kCompensationAborted) ShowMessageNumber(28);
}

std::string FormatTwoDecimals(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.2f", x);
  std::string s = text;
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

void WriteToolCommentToHeader(TReliefHeader& h, float tip, float angle, float ball, float outer) {
  std::string text = "WZ: FrS=" + FormatTwoDecimals(tip) + "mm" + " FrK=" + FormatTwoDecimals(ball) + "mm" +
                     " FWi=" + FormatTwoDecimals(angle) + "\xB0" + " Snr=" + FormatTwoDecimals(outer) + "mm";
  if (text.size() > 63) text.resize(63);
  SetReliefComment(h, text);
}

// --- widening --------------------------------------------------------------------------------------------------

namespace {

template <typename T>
void WidenReliefFile(const std::string& inName, const std::string& outName, char mode, float border, float fill) {
  constexpr uint32_t kCell = sizeof(T);
  plat::TPasFile in;
  TReliefHeader h;
  if (!OpenReliefFileForRows(in, inName, kCell, h)) return;
  // A file without the rows its header states is cut: refused as the loaders
  // refuse it, before a few bytes stating 30,000 x 30,000 cells are widened
  // into a relief of that size.
  if (!ReliefFileMatchesHeader(inName, h)) {
    QuietFileError = 1011;
    CloseFileQuiet(in);
    return;
  }
  uint32_t count = 0;
  const int rows = h.rows, cols = h.cellsPerRow;
  const int c = std::max(1, int(std::clamp(NearestEvenWhole(double(border) / std::fabs(double(h.stepX))), 0.0, 65536.0)));
  // A header holds at most 65535 rows: a taller result would lose its count.
  if (cols + 2 * c > kMaxReliefCellsPerRow || rows + 2 * c > kMaxReliefRows) {
    QuietFileError = kWidenedTooWideError;
    CloseFileQuiet(in);
    return;
  }
  T fillCell;
  if constexpr (sizeof(T) == 2) fillCell = SaturateCell(int32_t(std::clamp(NearestEvenWhole(double(fill) / h.zUnit), -40000.0, 40000.0)));
  else fillCell = fill;
  TReliefHeader out = h;
  out.originX = h.originX - float(c) * h.stepX;
  out.originY = h.originY - float(c) * h.stepY;
  out.rows = uint16_t(rows + 2 * c);
  out.cellsPerRow = uint16_t(cols + 2 * c);
  plat::TPasFile o;
  plat::Assign(o, outName);
  RewriteFileQuiet(o, kCell);
  if (o.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  BlockWriteQuiet(o, &out, kReliefHeaderBytes / kCell, count);
  const int width = cols + 2 * c;
  std::vector<T> row(size_t(width), fillCell), fillRow(size_t(width), fillCell);
  auto write = [&](const std::vector<T>& r) {
    BlockWriteQuiet(o, r.data(), uint32_t(width), count);
    if (count != uint32_t(width) && QuietFileError == 0) QuietFileError = 1011;
  };
  // Reads source row r into the middle of row; cells the file lacks have no height.
  auto readRow = [&]() {
    T* cells = row.data() + c;
    BlockReadQuiet(in, cells, uint32_t(cols), count);
    std::fill(cells + std::min<uint32_t>(count, uint32_t(cols)), cells + cols,
              T(sizeof(T) == 2 ? T(kNoHeightCell) : T(kNoHeightFloat)));
    const T first = mode == 'J' ? cells[0] : fillCell;
    const T last = mode == 'J' ? cells[cols - 1] : fillCell;
    std::fill(row.begin(), row.begin() + c, first);
    std::fill(row.begin() + c + cols, row.end(), last);
  };
  BeginProgressDisplay(rows);
  for (int r = 0; r < rows && QuietFileError == 0; ++r) {
    readRow();
    if (r == 0)
      for (int b = 0; b < c; ++b) write(mode == 'J' ? row : fillRow);
    write(row);
    if (r == rows - 1)
      for (int b = 0; b < c; ++b) write(mode == 'J' ? row : fillRow);
    UpdateProgressDisplay(r + 1);
  }
  if (rows == 0)
    for (int b = 0; b < 2 * c; ++b) write(fillRow);
  CloseFileQuiet(o);
  CloseFileQuiet(in);
}

}  // namespace

void WidenRelief16File(const std::string& inName, const std::string& outName, char mode, float border, float fill) {
  WidenReliefFile<int16_t>(inName, outName, mode, border, fill);
}

void WidenFloatReliefFile(const std::string& inName, const std::string& outName, float border, float fill,
                          char mode) {
  WidenReliefFile<float>(inName, outName, mode, border, fill);
}

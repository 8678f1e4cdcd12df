// Path stamping in one pass over the cells in reach.
//
// Sections: the active bands and discs of a row; rounding, smallest and
// largest without branches; reading the profile; the cell table; runs of
// bands and of close discs as chords; the row sweep (StampPiecesInOnePass)
// and when it serves (OnePassServes). The sweep's kernels take two rows at
// a time in SSE2 lanes, or four in AVX2 lanes where the processor has them
// (without fused multiply-add, so both give the same bytes).
#include "relief/operations/path_reach_pass.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include <emmintrin.h>
#include <immintrin.h>

namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();
// Half-planes and intervals are widened by this much (mm) so a cell on a
// border is swept by both sides: a cell swept twice keeps its smallest
// distance, a cell swept by neither would lose its height.
constexpr double kBorderSlack = 1e-7;
// A whole disc gives up the cells nearer to a neighbouring whole disc's
// centre than to its own by this many radii, where the two centres lie at
// least kApartForHalving radii apart and every position (centres, cells)
// within kHalvingReach radii of 0: the squared distances then differ by far
// more than their rounding, so the cell's smallest distance is the same
// without it.
constexpr double kHalvingMargin = 1e-5, kApartForHalving = 1e-4, kHalvingReach = 1e4;
// A disc's half-plane bounds in columns are worked out as a line over the
// rows when every term of them stays within kNarrowTerms columns (so their
// rounding stays far below kNarrowSlack columns).
constexpr double kNarrowSlack = 1e-4, kNarrowTerms = 1e8;
constexpr double kDirectionTiny = 1e-12;
// The cells after a span's first that the sweep takes without a loop (the
// row of smallest distances has as many more at its end).
constexpr int kWindow = 4;
// The same for a band's spans on two rows at once (most are a few cells).
constexpr int kPairWindow = 2;
// How many items ahead the activation fetches a band or disc.
constexpr int kActivateAhead = 8;
// How far the walk's discs beside a band are looked for.
constexpr int kDiscsBeside = 3;
// A run of bands within a cell side / this of its chord is swept as the
// chord: far below the hundredth of a cell that would be a visible change.
constexpr double kBandChordTolerancePerCell = 128;

struct TBand {
  double ax, ay, bx, by;
  double ux, uy;  // unit direction a to b
  double length;
  double invUx, invUy;  // 1 / ux and 1 / uy, 0 for a direction along an axis
};

// A disc swept where every half-plane (c - centre) . keep[k] >= -offset[k]
// holds: the first bandKeeps behind or beyond a band at its centre (offset
// kBorderSlack), the others on its side of the line halfway to a
// neighbouring disc (by a margin).
struct TDisc {
  double x, y;
  int keepCount = 0, bandKeeps = 0;
  double keepX[2] = {0, 0}, keepY[2] = {0, 0};
  double invKeepX[2] = {0, 0};  // 1 / keepX, 0 for a half-plane bounded along a row
  double offset[2] = {kBorderSlack, kBorderSlack};
};

struct TItem {
  int firstRow, lastRow;
  int index;  // >= 0 band, else disc -1 - index
};

// A band while the sweep crosses it, the parts of its along and across
// coordinates that do not change from row to row taken out:
// along = ux x + alongAtX0 + (y - ay) uy, across = acrossAtX0 + (y - ay) ux - uy x.
struct TActiveBand {
  double ax, ay, ux, uy, length, invUx, invUy;
  double alongAtX0, acrossAtX0;
  int firstRow, lastRow;
};

// A disc while the sweep crosses it; an unused half-plane has keepY 0 and
// invKeepX +infinity (its bound lies at minus infinity).
//
// Bounded on the left and on the right by its half-planes (a thin wedge),
// those bounds in columns, leftAt0 + leftStep row and rightAt0 + rightStep
// row, tell within far less than kNarrowSlack a row whose interval holds
// no column: such a row is passed over.
struct TActiveDisc {
  double x, y;
  double keepY[2], invKeepX[2], offset[2];
  int firstRow, lastRow;
  bool narrow;
  double leftAt0, leftStep, rightAt0, rightStep;
};

// Takes the items whose last row lies above row out of an active list (its
// order does not matter: each cell keeps the smallest distance).
template <typename TActive>
void DropEnded(std::vector<TActive>& active, int row) {
  for (size_t k = 0; k < active.size();) {
    if (active[k].lastRow >= row) {
      ++k;
      continue;
    }
    active[k] = active.back();
    active.pop_back();
  }
}

bool SamePlace(const TVectorRecord& p, const TVectorRecord& q) { return p.x == q.x && p.y == q.y; }

// Rounding without a library call (the program is built for the plain
// x86-64 instruction set, where floor and nearbyint are calls); v is
// clamped to a small range first.
int FloorToInt(double v) {
  const int i = int(v);
  return i - (double(i) > v);
}
int CeilToInt(double v) { return -FloorToInt(-v); }
// To nearest, ties to even: std::nearbyint in the default rounding mode,
// by the conversion that rounds as the mode says (no branch on the
// fraction, which a sweep would mispredict every other cell).
int NearestToInt(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }
// std::min, std::max and a choice, each by one instruction without a jump
// (the compiler turns a choice between doubles into a branch, which the
// sweep's data mispredict): minsd and maxsd answer their second operand
// unless the first is smaller (larger), as std::min (std::max) answers its
// first unless the second is.
double Smaller(double a, double b) { return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(b), _mm_set_sd(a))); }
double Larger(double a, double b) { return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(b), _mm_set_sd(a))); }
// take ? a : b, take a mask of all ones or all zeros from a comparison.
double Pick(__m128d take, double a, double b) {
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(take, _mm_set_sd(a)), _mm_andnot_pd(take, _mm_set_sd(b))));
}
__m128d AtMost(double a, double b) { return _mm_cmple_sd(_mm_set_sd(a), _mm_set_sd(b)); }

// An index from a real position, kept within [-1, limit].
double Within(double v, int limit) { return std::clamp(v, -1.0, double(limit)); }

// ProfileHeightAt (the band rule) without a library call or a branch: the
// table is read at step 0 where the end height or the first height
// serves, and the answer picked after. The table's scalars are held apart
// so a sweep keeps them in registers.
struct TProfileReading {
  double length, step;
  float endHeight, first;
  const float* heights;
  explicit TProfileReading(const TProfileTable& p)
      : length(p.length), step(p.step), endHeight(p.endHeight), first(p.heights[0]), heights(p.heights) {}
};
float ProfileAt(const TProfileReading& p, float d) {
  const bool inside = double(d) < p.length && d > 0;
  const double q = inside ? double(d) / p.step : 0.0;
  const int k = int(std::min(q, double(kProfileTableHeights - 1)));
  const int next = std::min(k + 1, kProfileTableHeights - 1);
  const double fraction = q - k;
  const float between = float(p.heights[k] + fraction * (double(p.heights[next]) - p.heights[k]));
  return !(double(d) < p.length) ? p.endHeight : d <= 0 ? p.first : between;
}

// A squared distance to the 16-bit cell value it stamps (TStampCells::Combine
// on the profile's height), or kNotStamped: no distance, hung at or below
// the cut, not a number.
constexpr int kNotStamped = std::numeric_limits<int>::min();
constexpr int kMixedBucket = kNotStamped + 1;
struct TCellReading {
  TProfileReading profile;
  double zBase, zUnit;
  float base;
  bool hang;
  int lowest, highest;
  int At(double d2) const {
    const float v = float(zBase + ProfileAt(profile, float(std::sqrt(d2))));
    const double raw = double(v + base) / zUnit;
    const int nearest = std::clamp(NearestToInt(std::clamp(raw, -40001.0, 40001.0)), -40000, 40000);
    const int c = std::clamp(nearest, lowest, highest);
    const bool stamped = d2 != kFar && !(hang && v <= kHangCutHeight) && !std::isnan(raw);
    return stamped ? c : kNotStamped;
  }
};

// TCellReading::At by buckets of squared distance below the profile's
// length. With finite heights, base and Z unit every step from the squared
// distance to the cell value is monotone (the table falls or rises
// throughout, the interpolation within a step stays between its ends, the
// roundings keep order, and the hang cut takes one end of the range), so a
// bucket whose two ends (widened far beyond any rounding of the index)
// give one value gives it throughout; other buckets read the profile.
class TCellTable {
 public:
  void Build(const TCellReading& reading, double cellsToRead) {
    values_.clear();
    limit_ = 0;
    const TProfileReading& p = reading.profile;
    bool finite = std::isfinite(reading.zBase) && std::isfinite(reading.base) && std::isfinite(p.endHeight) &&
                  reading.zUnit > 0 && std::isfinite(reading.zUnit) && p.length > 0 && std::isfinite(p.length);
    bool falls = true, rises = true;
    for (int k = 0; k < kProfileTableHeights && finite; ++k) {
      finite = std::isfinite(p.heights[k]);
      if (k > 0) falls = falls && p.heights[k] <= p.heights[k - 1], rises = rises && p.heights[k] >= p.heights[k - 1];
    }
    int buckets = kCellTableMostBuckets;
    while (buckets >= kCellTableFewestBuckets && cellsToRead < double(buckets) * kCellsPerBucket) buckets /= 2;
    if (!finite || !(falls || rises) || buckets < kCellTableFewestBuckets) return;
    // Short of the length, so no bucket end (widened by a thousandth of a
    // bucket) reaches the end height.
    const double reach = p.length * (1 - 1e-4);
    limit_ = reach * reach;
    width_ = limit_ / buckets;
    perWidth_ = buckets / limit_;
    values_.resize(size_t(buckets));
    for (int k = 0; k < buckets; ++k) {
      const int low = reading.At(std::max(0.0, (k - 0.001) * width_)), high = reading.At((k + 1.001) * width_);
      values_[size_t(k)] = low == high ? low : kMixedBucket;
    }
  }
  int At(const TCellReading& reading, double d2) const {
    if (d2 < limit_) {
      const int k = std::min(int(d2 * perWidth_), int(values_.size()) - 1);
      const int v = values_[size_t(k)];
      if (v != kMixedBucket) return v;
    }
    return reading.At(d2);
  }

 private:
  // Buckets as the cells the sweep may read allow, at least 16 cells a
  // bucket (the table costs two readings a bucket).
  static constexpr int kCellTableMostBuckets = 1 << 16, kCellTableFewestBuckets = 256;
  static constexpr double kCellsPerBucket = 16;
  std::vector<int> values_;
  double limit_ = 0, width_ = 0, perWidth_ = 0;
};

// What the passes did, counted for the tests that read them.
struct TReachPassCounts {
  // How many band ends without a disc the passes kept for their whole discs.
  std::atomic<long> holesKept{0};
  // How many rows took their column bounds by the division where the product
  // with 1 / sx would have rounded them to other columns.
  std::atomic<long> columnsRoundedApart{0};
  // How many runs of bands became their chords' bands.
  std::atomic<long> bandRunsMerged{0};
} gReachCounts;

// Where the sweep keeps a disc whole: within two radii of a band end
// without a disc, a cell outside the disc's wedge need not be covered by a
// nearer band or disc. The ends lie in squares of two radii, sorted by
// square.
//
// Only the ends near the grid's cells (x0 .. x1, y0 .. y1) are kept: the
// discs whose answer can change any cell lie within a radius of them, and
// the ends that answer for those within two radii more (the margin is
// twice that and a cell). Any other end can only make whole a disc that
// sweeps no cell, and such a disc takes from a neighbouring disc only the
// cells within a radius of its own centre, so none either. A pattern
// reaching far beyond a small relief then sorts only its ends over it.
class THoles {
 public:
  THoles(const std::vector<TVectorRecord>& points, double reach, double x0, double y0, double x1, double y1,
         double cell)
      : size_(std::max(reach, 1e-6)) {
    const double margin = 2 * (size_ + reach / 2) + cell;
    for (const TVectorRecord& p : points)
      if (p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin)
        ends_.push_back({Key(Square(p.x), Square(p.y)), p.x, p.y});
    around_.reserve(9 * ends_.size());
    for (const TEnd& e : ends_) {
      const int64_t kx = Square(e.x), ky = Square(e.y);
      for (int64_t i = -1; i <= 1; ++i)
        for (int64_t j = -1; j <= 1; ++j) around_.push_back(Key(kx + i, ky + j));
    }
    std::sort(ends_.begin(), ends_.end(), [](const TEnd& a, const TEnd& b) { return a.key < b.key; });
    std::sort(around_.begin(), around_.end());
    around_.erase(std::unique(around_.begin(), around_.end()), around_.end());
    gReachCounts.holesKept.fetch_add(long(ends_.size()), std::memory_order_relaxed);
  }
  bool Near(double x, double y) const {
    if (ends_.empty()) return false;
    const int64_t kx = Square(x), ky = Square(y);
    if (!std::binary_search(around_.begin(), around_.end(), Key(kx, ky))) return false;
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j) {
        const uint64_t key = Key(kx + i, ky + j);
        auto it = std::lower_bound(ends_.begin(), ends_.end(), key, [](const TEnd& e, uint64_t k) { return e.key < k; });
        for (; it != ends_.end() && it->key == key; ++it) {
          const double dx = it->x - x, dy = it->y - y;
          if (dx * dx + dy * dy <= size_ * size_ * (1 + 1e-9)) return true;
        }
      }
    return false;
  }

 private:
  struct TEnd {
    uint64_t key;
    double x, y;
  };
  int64_t Square(double v) const { return int64_t(FloorToInt(std::clamp(v / size_, -1e9, 1e9))); }
  static uint64_t Key(int64_t kx, int64_t ky) { return (uint64_t(kx + (int64_t(1) << 31)) << 32) ^ uint64_t(ky + (int64_t(1) << 31)); }
  double size_;
  std::vector<TEnd> ends_;
  std::vector<uint64_t> around_;  // the squares of the ends and those around them
};

// The pass's buffers, kept from one pass to the next: on a large path,
// fresh memory costs more than the pass itself.
struct TScratch {
  std::vector<TBand> bands;
  std::vector<int> bandOf;
  std::vector<char> whole;  // discs swept whole but for their neighbours' cells
  std::vector<TVectorRecord> holes;
  std::vector<TDisc> discs;
  std::vector<TItem> items, sorted;
  std::vector<TActiveBand> activeBands;
  std::vector<TActiveDisc> activeDiscs;
  std::vector<int> starts, fill;
  // The smallest squared distances of a tile of rows, and the columns
  // each of its rows reached.
  std::vector<double> best;
  std::vector<int> rowLo, rowHi;
  TCellTable cellTable;
  TPathPieces merged;
};

TScratch& Scratch() {
  static thread_local TScratch scratch;
  return scratch;
}

// Whether the sweep takes its AVX2 kernels (the processor has them and the
// caller has not kept it to SSE2).
std::atomic<bool> gReachSweepAvx2Allowed{true};
bool ReachSweepTakesAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && gReachSweepAvx2Allowed.load(std::memory_order_relaxed);
}
}  // namespace

void AllowReachSweepAvx2(bool allowed) { gReachSweepAvx2Allowed.store(allowed, std::memory_order_relaxed); }

long ReachPassBandRunsMerged() { return gReachCounts.bandRunsMerged.load(std::memory_order_relaxed); }

long ReachPassHolesKept() { return gReachCounts.holesKept.load(std::memory_order_relaxed); }

long ReachSweepColumnsRoundedApart() { return gReachCounts.columnsRoundedApart.load(std::memory_order_relaxed); }

bool OnePassServes(const TProfileTable& p, bool combineByMin, const TPathPieces& pieces, float& z) {
  if (pieces.pieces.empty() || !(p.step > 0) || !(p.length > 0) || !std::isfinite(p.length)) return false;
  z = pieces.pieces.front().a.z;
  for (const TStampPiece& s : pieces.pieces) {
    if (!(s.a.z == z) || (s.band && !(s.b.z == z))) return false;
    if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y)) return false;
  }
  for (int k = 1; k < kProfileTableHeights; ++k) {
    const bool ordered = combineByMin ? p.heights[k] >= p.heights[k - 1] : p.heights[k] <= p.heights[k - 1];
    if (!ordered) return false;
  }
  return true;
}

namespace {

// The grid the sweep runs over and the reach of the profile.
struct TReachSweepGrid {
  int rows, cols, lastColumn;
  double ox, oy, sx, sy;
  double r, r2;
  double perColumn;  // 1 / sx
};

// How far (in columns) a column position by 1 / sx may lie from the one by
// the division, and more: far beyond the few units in the last place the
// two differ by within the rows' columns.
constexpr double kProductSlack = 1e-9;

// Two positions (mm) to column positions (v - ox) / sx, each kept within
// [-1, cols]; exact is the division, the other the product with 1 / sx.
__m128d ReachColumnsExact(const TReachSweepGrid& g, __m128d v) {
  return _mm_min_pd(_mm_max_pd(_mm_div_pd(_mm_sub_pd(v, _mm_set1_pd(g.ox)), _mm_set1_pd(g.sx)), _mm_set1_pd(-1.0)),
                    _mm_set1_pd(double(g.cols)));
}
__m128d ReachColumnsByProduct(const TReachSweepGrid& g, __m128d v) {
  return _mm_min_pd(
      _mm_max_pd(_mm_mul_pd(_mm_sub_pd(v, _mm_set1_pd(g.ox)), _mm_set1_pd(g.perColumn)), _mm_set1_pd(-1.0)),
      _mm_set1_pd(double(g.cols)));
}
// How far each lane lies from the nearest whole number.
__m128d ReachOffWhole(__m128d c) {
  return _mm_and_pd(_mm_sub_pd(c, _mm_cvtepi32_pd(_mm_cvtpd_epi32(c))),
                    _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
}

// Which of two lanes (bits) round to other columns by the product (p)
// than by the division (e), left (l) and right (r) bounds: a band's to the
// nearest column, a disc's left up and right down. Inline, without a call
// (which would cost the sweep's loops their registers).
inline int ReachBandApart(__m128d pl, __m128d pr, __m128d el, __m128d er) {
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_cvtpd_epi32(pl), _mm_cvtpd_epi32(el)),
                                     _mm_cmpeq_epi32(_mm_cvtpd_epi32(pr), _mm_cvtpd_epi32(er)));
  return ~_mm_movemask_ps(_mm_castsi128_ps(same)) & 3;
}
// FloorToInt on two lanes (within [-1, cols]), as doubles.
inline __m128d ReachFloor(__m128d v) {
  const __m128d toward = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
  return _mm_sub_pd(toward, _mm_and_pd(_mm_cmpgt_pd(toward, v), _mm_set1_pd(1.0)));
}
inline int ReachDiscApart(__m128d pl, __m128d pr, __m128d el, __m128d er) {
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d leftApart = _mm_cmpneq_pd(ReachFloor(_mm_xor_pd(pl, sign)), ReachFloor(_mm_xor_pd(el, sign)));
  return _mm_movemask_pd(_mm_or_pd(leftApart, _mm_cmpneq_pd(ReachFloor(pr), ReachFloor(er))));
}
// How many bits of four are set.
inline int ReachLanes(int bits) { return (bits & 1) + (bits >> 1 & 1) + (bits >> 2 & 1) + (bits >> 3 & 1); }

// Bands, and the places that need whole discs: band ends without a disc
// and the ends of segments too short for a band (with the holes the walk
// handed over).
void CollectReachBands(const TPathPieces& pieces, TScratch& scratch) {
  const std::vector<TStampPiece>& all = pieces.pieces;
  std::vector<TBand>& bands = scratch.bands;
  bands.clear();
  std::vector<int>& bandOf = scratch.bandOf;
  bandOf.assign(all.size(), -1);
  // A disc of the walk next to piece k (across other discs) at q: the
  // joint's disc follows its band, a start disc precedes it.
  auto discBeside = [&](size_t k, const TVectorRecord& q) {
    for (const int step : {-1, 1})
      for (size_t j = k + size_t(step), n = 0; j < all.size() && !all[j].band && n < kDiscsBeside; j += size_t(step), ++n)
        if (SamePlace(all[j].a, q)) return true;
    return false;
  };
  std::vector<TVectorRecord>& holes = scratch.holes;
  holes.assign(pieces.holes.begin(), pieces.holes.end());
  for (size_t k = 0; k < all.size(); ++k) {
    const TStampPiece& s = all[k];
    if (!s.band) continue;
    const double dx = double(s.b.x) - s.a.x, dy = double(s.b.y) - s.a.y, length = std::hypot(dx, dy);
    if (!(length > 0)) continue;
    bandOf[k] = int(bands.size());
    const double ux = dx / length, uy = dy / length;
    bands.push_back({s.a.x, s.a.y, s.b.x, s.b.y, ux, uy, length, std::fabs(ux) > kDirectionTiny ? 1 / ux : 0,
                     std::fabs(uy) > kDirectionTiny ? 1 / uy : 0});
    if (!discBeside(k, s.a)) holes.push_back(s.a);
    if (!discBeside(k, s.b)) holes.push_back(s.b);
  }
}

// One item per band: the rows its reach crosses.
void AddReachBandItems(const TReachSweepGrid& g, TScratch& scratch) {
  for (const TBand& b : scratch.bands) {
    const double spread = std::fabs(b.ux) * g.r;
    const double lowest = std::min(b.ay, b.by) - spread, highest = std::max(b.ay, b.by) + spread;
    scratch.items.push_back({CeilToInt(Within((lowest - g.oy) / g.sy, g.rows)),
                             FloorToInt(Within((highest - g.oy) / g.sy, g.rows)), int(&b - scratch.bands.data())});
  }
}

// The disc of piece k, kept to the wedge between the bands that end or
// start at its centre. Near a band end without a disc (whole[k]) it is
// swept whole, but for the cells nearer, by far more than any rounding, to
// the centre of a disc next to it in the walk that is swept whole too:
// that disc gives them a smaller distance.
TDisc ReachDiscOf(const std::vector<TStampPiece>& all, size_t k, const std::vector<char>& whole,
                  const TScratch& scratch, const TReachSweepGrid& g) {
  const TStampPiece& s = all[k];
  TDisc d{s.a.x, s.a.y};
  const double r = g.r, reach = kHalvingReach * r;
  if (whole[k]) {
    const bool small = std::max({std::fabs(g.ox), std::fabs(g.oy), std::fabs(g.ox + g.cols * g.sx),
                                 std::fabs(g.oy + g.rows * g.sy), std::fabs(d.x), std::fabs(d.y)}) <= reach;
    for (const int step : {-1, 1}) {
      if (!small) break;
      size_t n = k + size_t(step);
      for (int m = 0; n < all.size() && m < 2 * kDiscsBeside && (all[n].band || SamePlace(all[n].a, s.a)); ++m)
        n += size_t(step);
      if (n >= all.size() || all[n].band || !whole[n]) continue;
      if (!(std::fabs(all[n].a.x) <= reach && std::fabs(all[n].a.y) <= reach)) continue;
      // (c - centre) . w >= -(apart / 2 + margin), w the unit vector from
      // the other centre to this one.
      const double wx = d.x - all[n].a.x, wy = d.y - all[n].a.y, apart = std::hypot(wx, wy);
      if (!(apart >= kApartForHalving * r)) continue;
      d.keepX[d.keepCount] = wx / apart;
      d.keepY[d.keepCount] = wy / apart;
      d.invKeepX[d.keepCount] = std::fabs(wx / apart) > kDirectionTiny ? apart / wx : 0;
      d.offset[d.keepCount] = apart / 2 + kHalvingMargin * r;
      ++d.keepCount;
    }
    return d;
  }
  // The nearest bands before and after it in the walk that end or start
  // at its centre.
  for (const int step : {-1, 1}) {
    size_t n = k + size_t(step);
    for (int m = 0; n < all.size() && !all[n].band && m < kDiscsBeside; ++m) n += size_t(step);
    if (n >= all.size() || scratch.bandOf[n] < 0) continue;
    const TBand& b = scratch.bands[size_t(scratch.bandOf[n])];
    const double sign = SamePlace(all[n].b, s.a) ? 1 : SamePlace(all[n].a, s.a) ? -1 : 0;
    if (sign == 0) continue;
    d.keepX[d.keepCount] = sign * b.ux;
    d.keepY[d.keepCount] = sign * b.uy;
    d.invKeepX[d.keepCount] = sign * b.invUx;
    ++d.keepCount;
  }
  d.bandKeeps = d.keepCount;
  return d;
}

// The first and last row (in rows of the grid, unrounded) of the cells a
// disc keeps by its half-planes: of the circle's top and bottom, the
// points where a half-plane's line meets the circle and where the two
// lines meet, those inside the kept part (by a small tolerance).
void ReachKeptRows(const TDisc& d, double r, double& lowest, double& highest) {
  const double tolerance = 1e-9 * r;
  auto kept = [&](double x, double y, int skip) {
    for (int c = 0; c < d.keepCount; ++c)
      if (c != skip && (x - d.x) * d.keepX[c] + (y - d.y) * d.keepY[c] < -d.offset[c] - tolerance) return false;
    return (x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= r * r * (1 + 1e-9);
  };
  lowest = d.y, highest = d.y;
  auto take = [&](double x, double y, int skip) {
    if (kept(x, y, skip)) lowest = std::min(lowest, y), highest = std::max(highest, y);
  };
  take(d.x, d.y + r, -1);
  take(d.x, d.y - r, -1);
  for (int c = 0; c < d.keepCount; ++c) {
    // The line (p - centre) . keep = -offset: its foot and its direction.
    const double fx = d.x - d.offset[c] * d.keepX[c], fy = d.y - d.offset[c] * d.keepY[c];
    const double half = std::sqrt(std::max(0.0, r * r - d.offset[c] * d.offset[c]));
    take(fx - half * d.keepY[c], fy + half * d.keepX[c], c);
    take(fx + half * d.keepY[c], fy - half * d.keepX[c], c);
  }
  if (d.keepCount == 2) {
    const double det = d.keepX[0] * d.keepY[1] - d.keepY[0] * d.keepX[1];
    if (std::fabs(det) > kDirectionTiny) {
      // keep[c] . (p - centre) = -offset[c] for both.
      const double px = (-d.offset[0] * d.keepY[1] + d.offset[1] * d.keepY[0]) / det;
      const double py = (-d.offset[1] * d.keepX[0] + d.offset[0] * d.keepX[1]) / det;
      take(d.x + px, d.y + py, 2);
    }
  }
}

// The discs and their items. The rows of a kept sector: its centre, the
// ends of its arc and the arc's top and bottom where it reaches them.
void AddReachDiscItems(const TPathPieces& pieces, const TReachSweepGrid& g, const THoles& near, TScratch& scratch) {
  const std::vector<TStampPiece>& all = pieces.pieces;
  const double r = g.r;
  std::vector<char>& whole = scratch.whole;
  whole.assign(all.size(), 0);
  for (size_t k = 0; k < all.size(); ++k) whole[k] = !all[k].band && near.Near(all[k].a.x, all[k].a.y);
  for (size_t k = 0; k < all.size(); ++k) {
    const TStampPiece& s = all[k];
    if (s.band) continue;
    // The same disc again (a joint's disc and that of a short segment after it).
    if (k > 0 && !all[k - 1].band && SamePlace(all[k - 1].a, s.a) && all[k - 1].a.z == s.a.z) continue;
    const TDisc d = ReachDiscOf(all, k, whole, scratch, g);
    double lowest = d.y - r, highest = d.y + r;
    if (d.bandKeeps > 0) {
      lowest = highest = d.y;
      const double dirs[6][2] = {{-d.keepY[0], d.keepX[0]}, {d.keepY[0], -d.keepX[0]}, {-d.keepY[1], d.keepX[1]},
                                 {d.keepY[1], -d.keepX[1]}, {0, 1},                   {0, -1}};
      for (const auto& w : dirs) {
        bool kept = true;
        for (int c = 0; c < d.bandKeeps; ++c) kept = kept && w[0] * d.keepX[c] + w[1] * d.keepY[c] >= -1e-9;
        if (!kept || (w[0] == 0 && w[1] == 0)) continue;
        lowest = std::min(lowest, d.y + r * w[1]);
        highest = std::max(highest, d.y + r * w[1]);
      }
    }
    // Halved by a neighbour: within the rows of the part it keeps too.
    if (d.keepCount > d.bandKeeps) {
      double low, high;
      ReachKeptRows(d, r, low, high);
      lowest = std::max(lowest, low - 1e-9 * r), highest = std::min(highest, high + 1e-9 * r);
    }
    scratch.items.push_back({CeilToInt(Within((lowest - g.oy) / g.sy - 1e-9, g.rows)),
                             FloorToInt(Within((highest - g.oy) / g.sy + 1e-9, g.rows)), -1 - int(scratch.discs.size())});
    scratch.discs.push_back(d);
  }
}

// The items by first row (a counting sort) into scratch.sorted, their
// first rows at scratch.starts; the rows any item crosses.
void SortReachItemsByRow(int rows, TScratch& scratch, int& firstRow, int& lastRow) {
  firstRow = rows;
  lastRow = -1;
  std::vector<int>& starts = scratch.starts;
  starts.assign(size_t(rows) + 1, 0);
  for (TItem& it : scratch.items) {
    it.firstRow = std::max(it.firstRow, 0);
    it.lastRow = std::min(it.lastRow, rows - 1);
    if (it.firstRow > it.lastRow) continue;
    ++starts[size_t(it.firstRow) + 1];
    firstRow = std::min(firstRow, it.firstRow);
    lastRow = std::max(lastRow, it.lastRow);
  }
  for (size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<TItem>& sorted = scratch.sorted;
  sorted.resize(size_t(starts.back()));
  std::vector<int>& fill = scratch.fill;
  fill.assign(starts.begin(), starts.end() - 1);
  for (const TItem& it : scratch.items)
    if (it.firstRow <= it.lastRow) sorted[size_t(fill[size_t(it.firstRow)]++)] = it;
}

// A disc's bounds in columns from its half-planes, when it has one on
// each side: bound = x - (dy keepY + offset) invKeepX, dy = oy + row sy - y,
// in columns (bound - ox) / sx.
void NarrowReachDisc(const TReachSweepGrid& g, TActiveDisc& a) {
  if (!((a.invKeepX[0] > 0 && a.invKeepX[1] < 0) || (a.invKeepX[0] < 0 && a.invKeepX[1] > 0))) return;
  const double perColumn = 1 / g.sx;
  double at0[2], step[2];
  int left = -1, right = -1;
  for (int c = 0; c < 2; ++c) {
    const double inv = a.invKeepX[c];
    if (!(std::fabs(inv) < kFar)) continue;
    const double lean = a.keepY[c] * inv * perColumn;
    const double terms[6] = {a.x * perColumn, g.ox * perColumn, g.oy * lean, a.y * lean,
                             a.offset[c] * inv * perColumn, g.sy * lean * g.rows};
    bool small = true;
    for (const double t : terms) small = small && std::fabs(t) <= kNarrowTerms;
    if (!small) continue;
    at0[c] = (a.x - ((g.oy - a.y) * a.keepY[c] + a.offset[c]) * inv - g.ox) * perColumn;
    step[c] = -g.sy * lean;
    if (inv > 0) left = c;
    if (inv < 0) right = c;
  }
  if (left < 0 || right < 0) return;
  a.narrow = true;
  a.leftAt0 = at0[left], a.leftStep = step[left], a.rightAt0 = at0[right], a.rightStep = step[right];
}

// Whether the disc's half-planes surely leave no column on row and, with
// both, on the row after it (see TActiveDisc): no whole number from the
// left bound to the right, the largest one up to the right bound lying
// below the left.
bool ReachRowsMissDisc(const TActiveDisc& d, int row, bool both) {
  const __m128d rows = _mm_set_pd(double(row + 1), double(row)), slack = _mm_set1_pd(kNarrowSlack);
  const __m128d left = _mm_sub_pd(_mm_add_pd(_mm_set1_pd(d.leftAt0), _mm_mul_pd(rows, _mm_set1_pd(d.leftStep))), slack);
  const __m128d right = _mm_min_pd(
      _mm_max_pd(_mm_add_pd(_mm_add_pd(_mm_set1_pd(d.rightAt0), _mm_mul_pd(rows, _mm_set1_pd(d.rightStep))), slack),
                 _mm_set1_pd(-1e9)),
      _mm_set1_pd(1e9));
  const __m128d toward = _mm_cvtepi32_pd(_mm_cvttpd_epi32(right));
  const __m128d below = _mm_sub_pd(toward, _mm_and_pd(_mm_cmpgt_pd(toward, right), _mm_set1_pd(1.0)));
  const int miss = _mm_movemask_pd(_mm_cmplt_pd(below, left));
  return both ? miss == 3 : (miss & 1) != 0;
}

// The bands and discs that begin at row join the active ones, each with
// what its rows need.
void ActivateReachItems(int row, const TReachSweepGrid& g, TScratch& scratch) {
  const int count = int(scratch.sorted.size());
  for (int k = scratch.starts[size_t(row)]; k < scratch.starts[size_t(row) + 1]; ++k) {
    // The bands and discs lie in the order of the walk, not of the rows:
    // the one some items on is fetched while this one is set up.
    if (k + kActivateAhead < count) {
      const int ahead = scratch.sorted[size_t(k + kActivateAhead)].index;
      if (ahead >= 0) __builtin_prefetch(&scratch.bands[size_t(ahead)]);
      else {
        // A disc may span two cache lines.
        const char* disc = reinterpret_cast<const char*>(&scratch.discs[size_t(-1 - ahead)]);
        __builtin_prefetch(disc);
        __builtin_prefetch(disc + sizeof(TDisc) - 1);
      }
    }
    const TItem& it = scratch.sorted[size_t(k)];
    if (it.index >= 0) {
      const TBand& b = scratch.bands[size_t(it.index)];
      scratch.activeBands.push_back(
          {b.ax, b.ay, b.ux, b.uy, b.length, b.invUx, b.invUy, -b.ax * b.ux, b.ax * b.uy, row, it.lastRow});
    } else {
      const TDisc& d = scratch.discs[size_t(-1 - it.index)];
      TActiveDisc a{d.x, d.y, {0, 0}, {kFar, kFar}, {kBorderSlack, kBorderSlack}, row, it.lastRow, false, 0, 0, 0, 0};
      for (int c = 0; c < d.keepCount; ++c)
        a.keepY[c] = d.keepY[c], a.invKeepX[c] = d.invKeepX[c], a.offset[c] = d.offset[c];
      NarrowReachDisc(g, a);
      scratch.activeDiscs.push_back(a);
    }
  }
}

// The rows of a tile of the sweep: the smallest squared distances of row
// (tileFirst + k) at cell + k stride, the columns reached at lo[k], hi[k].
// Each band and disc is swept over all its rows in the tile before the
// next: its set-up stays in registers, its branches go the same way from
// row to row, and the cells one row writes are not read back by the next.
struct TReachTile {
  int first, last;
  double* cell;
  size_t stride;
  int* lo;
  int* hi;
};

// Two positions (mm) to column positions, each kept within [-1, cols]:
// (v - ox) / sx by one division for both.
void ReachColumnsOf(const TReachSweepGrid& g, double left, double right, double& cl, double& cr) {
  const __m128d q = _mm_div_pd(_mm_sub_pd(_mm_set_pd(right, left), _mm_set1_pd(g.ox)), _mm_set1_pd(g.sx));
  const __m128d kept = _mm_min_pd(_mm_max_pd(q, _mm_set1_pd(-1.0)), _mm_set1_pd(double(g.cols)));
  cl = _mm_cvtsd_f64(kept);
  cr = _mm_cvtsd_f64(_mm_unpackhi_pd(kept, kept));
}

// The cells from to before end of a band's span, inside it, at their
// distance across (c0 - uy x), two at a time.
void SweepReachAcross(double* cell, int from, int end, double c0, double uy, double ox, double sx) {
  const __m128d c0s = _mm_set1_pd(c0), uys = _mm_set1_pd(uy), oxs = _mm_set1_pd(ox), sxs = _mm_set1_pd(sx);
  int i = from;
  for (; i + 1 < end; i += 2) {
    const __m128d x = _mm_add_pd(oxs, _mm_mul_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, i + 1, i)), sxs));
    const __m128d across = _mm_sub_pd(c0s, _mm_mul_pd(uys, x));
    _mm_storeu_pd(cell + i, _mm_min_pd(_mm_mul_pd(across, across), _mm_loadu_pd(cell + i)));
  }
  if (i < end) {
    const double across = c0 - uy * (ox + double(i) * sx);
    cell[i] = std::min(cell[i], across * across);
  }
}

// The cells of one band on one row from first to last (y the row's
// position, a0 and c0 the along and across parts that depend on it).
void SweepReachBandSpan(const TReachSweepGrid& g, const TActiveBand& b, int row, double y, double a0, double c0,
                        int first, int last, const TReachTile& t) {
  const double ox = g.ox, sx = g.sx;
  const double ux = b.ux, uy = b.uy, ax = b.ax, ay = b.ay, length = b.length;
  double* cell = t.cell + size_t(row - t.first) * t.stride;
  // The first and last cell may lie up to half a cell outside the band
  // (beyond an end: the distance to that end); the cells between lie
  // inside, at their distance across.
  auto edgeCell = [&](int i) {
    const double x = ox + double(i) * sx;
    const double along = Smaller(Larger(ux * x + a0, 0.0), length);
    const double fx = x - (ax + along * ux), fy = y - (ay + along * uy);
    cell[i] = Smaller(cell[i], fx * fx + fy * fy);
  };
  edgeCell(first);
  // The first cells between in a window of fixed width, two at a time
  // (those at or beyond the last keep their value), so a short span costs
  // no mispredicted loop end; the rest of a long one after it.
  const __m128d between = _mm_set1_pd(double(last - first)), far = _mm_set1_pd(kFar);
  for (int j = 1; j <= kWindow; j += 2) {
    const __m128d x = _mm_add_pd(_mm_set1_pd(ox), _mm_mul_pd(_mm_set_pd(double(first + j + 1), double(first + j)),
                                                             _mm_set1_pd(sx)));
    const __m128d across = _mm_sub_pd(_mm_set1_pd(c0), _mm_mul_pd(_mm_set1_pd(uy), x));
    const __m128d inside = _mm_cmplt_pd(_mm_set_pd(double(j + 1), double(j)), between);
    const __m128d d2 = _mm_or_pd(_mm_and_pd(inside, _mm_mul_pd(across, across)), _mm_andnot_pd(inside, far));
    _mm_storeu_pd(cell + first + j, _mm_min_pd(d2, _mm_loadu_pd(cell + first + j)));
  }
  if (last > first + kWindow + 1) SweepReachAcross(cell, first + kWindow + 1, last, c0, uy, ox, sx);
  edgeCell(last);
  int& lo = t.lo[row - t.first];
  int& hi = t.hi[row - t.first];
  lo = std::min(lo, first), hi = std::max(hi, last);
}

// The cells of one band on rows row and row + 1 (lanes 0 and 1 of y, a0
// and c0), from first to last of each: SweepReachBandSpan on both rows at
// once, each step as it takes it.
void SweepReachBandSpans(const TReachSweepGrid& g, const TActiveBand& b, int row, __m128d y, __m128d a0, __m128d c0,
                         const int* first, const int* last, const TReachTile& t) {
  double* cell0 = t.cell + size_t(row - t.first) * t.stride;
  double* cell1 = cell0 + t.stride;
  const __m128d ox = _mm_set1_pd(g.ox), sx = _mm_set1_pd(g.sx), ux = _mm_set1_pd(b.ux), uy = _mm_set1_pd(b.uy);
  auto minInto = [&](int i0, int i1, __m128d v) {
    const __m128d m = _mm_min_pd(v, _mm_loadh_pd(_mm_load_sd(cell0 + i0), cell1 + i1));
    _mm_storel_pd(cell0 + i0, m);
    _mm_storeh_pd(cell1 + i1, m);
  };
  auto columnX = [&](int i0, int i1) { return _mm_add_pd(ox, _mm_mul_pd(_mm_set_pd(double(i1), double(i0)), sx)); };
  auto edgeCells = [&](int i0, int i1) {
    const __m128d x = columnX(i0, i1);
    const __m128d along = _mm_min_pd(_mm_set1_pd(b.length), _mm_max_pd(_mm_setzero_pd(), _mm_add_pd(_mm_mul_pd(ux, x), a0)));
    const __m128d fx = _mm_sub_pd(x, _mm_add_pd(_mm_set1_pd(b.ax), _mm_mul_pd(along, ux)));
    const __m128d fy = _mm_sub_pd(y, _mm_add_pd(_mm_set1_pd(b.ay), _mm_mul_pd(along, uy)));
    minInto(i0, i1, _mm_add_pd(_mm_mul_pd(fx, fx), _mm_mul_pd(fy, fy)));
  };
  edgeCells(first[0], first[1]);
  const __m128d between = _mm_set_pd(double(last[1] - first[1]), double(last[0] - first[0]));
  const __m128d far = _mm_set1_pd(kFar);
  for (int j = 1; j <= kPairWindow; ++j) {
    const __m128d across = _mm_sub_pd(c0, _mm_mul_pd(uy, columnX(first[0] + j, first[1] + j)));
    const __m128d inside = _mm_cmplt_pd(_mm_set1_pd(double(j)), between);
    minInto(first[0] + j, first[1] + j,
            _mm_or_pd(_mm_and_pd(inside, _mm_mul_pd(across, across)), _mm_andnot_pd(inside, far)));
  }
  if (std::max(last[0] - first[0], last[1] - first[1]) > kPairWindow + 1) {
    alignas(16) double c0s[2];
    _mm_store_pd(c0s, c0);
    for (int k = 0; k < 2; ++k)
      SweepReachAcross(k == 0 ? cell0 : cell1, first[k] + kPairWindow + 1, last[k], c0s[k], b.uy, g.ox, g.sx);
  }
  edgeCells(last[0], last[1]);
  for (int k = 0; k < 2; ++k) {
    int& lo = t.lo[row + k - t.first];
    int& hi = t.hi[row + k - t.first];
    lo = std::min(lo, first[k]), hi = std::max(hi, last[k]);
  }
}

// A band along an axis: its rows one by one, the half-plane along the
// axis a test of the whole row.
void SweepReachAxisBandRows(const TReachSweepGrid& g, const TActiveBand& b, int firstRow, int lastRow,
                            const TReachTile& t) {
  const double r = g.r;
  for (int row = firstRow; row <= lastRow; ++row) {
    const double y = g.oy + double(row) * g.sy;
    // along = ux x + a0 within [0, length], across = c0 - uy x within [-r, r].
    const double a0 = b.alongAtX0 + (y - b.ay) * b.uy, c0 = b.acrossAtX0 + (y - b.ay) * b.ux;
    double xl = -kFar, xr = kFar;
    if (b.invUx != 0) {
      const double p = -a0 * b.invUx, q = (b.length - a0) * b.invUx;
      xl = std::min(p, q), xr = std::max(p, q);
    } else if (a0 < 0 || a0 > b.length) {
      continue;
    }
    if (b.invUy != 0) {
      const double p = (c0 - r) * b.invUy, q = (c0 + r) * b.invUy;
      xl = std::max(xl, std::min(p, q)), xr = std::min(xr, std::max(p, q));
    } else if (c0 < -r || c0 > r) {
      continue;
    }
    if (!(xl <= xr)) continue;
    double cl, cr;
    ReachColumnsOf(g, xl, xr, cl, cr);
    const int first = std::max(0, NearestToInt(cl));
    const int last = std::min(g.lastColumn, NearestToInt(cr));
    if (first <= last) SweepReachBandSpan(g, b, row, y, a0, c0, first, last, t);
  }
}

// The spans of a band on rows row and row + 1 (lanes 0 and 1; the second
// only up to lastRow): spans the lanes whose bounds hold columns, cl and cr
// the bounds in columns, y, a0 and c0 as the rows take them.
inline void SweepReachBandPair(const TReachSweepGrid& g, const TActiveBand& b, int row, int lastRow, int spans,
                               __m128d cl, __m128d cr, __m128d y, __m128d a0, __m128d c0, const TReachTile& t) {
  alignas(16) int firsts[4], lasts[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(firsts), _mm_cvtpd_epi32(cl));
  _mm_store_si128(reinterpret_cast<__m128i*>(lasts), _mm_cvtpd_epi32(cr));
  int first[2], last[2];
  bool both = row < lastRow && spans == 3;
  for (int k = 0; k < 2; ++k) {
    first[k] = std::max(0, firsts[k]), last[k] = std::min(g.lastColumn, lasts[k]);
    both = both && first[k] <= last[k];
  }
  if (both) return SweepReachBandSpans(g, b, row, y, a0, c0, first, last, t);
  alignas(16) double ys[2], a0s[2], c0s[2];
  _mm_store_pd(ys, y), _mm_store_pd(a0s, a0), _mm_store_pd(c0s, c0);
  for (int k = 0; k < 2 && row + k <= lastRow; ++k)
    if ((spans >> k & 1) && first[k] <= last[k]) SweepReachBandSpan(g, b, row + k, ys[k], a0s[k], c0s[k], first[k], last[k], t);
}

// A band off the axes on rows firstRow to lastRow, two at a time: each
// step as the rows one by one take it (std::min (p, q) is minpd (q, p),
// std::max (p, q) maxpd (q, p)).
inline void SweepReachBandRowPairs(const TReachSweepGrid& g, const TActiveBand& b, int firstRow, int lastRow,
                                   const TReachTile& t) {
  const __m128d ay = _mm_set1_pd(b.ay), ux = _mm_set1_pd(b.ux), uy = _mm_set1_pd(b.uy);
  const __m128d invUx = _mm_set1_pd(b.invUx), invUy = _mm_set1_pd(b.invUy), length = _mm_set1_pd(b.length);
  const __m128d r = _mm_set1_pd(g.r);
  const __m128d sign = _mm_set1_pd(-0.0);
  int apart = 0;
  for (int row = firstRow; row <= lastRow; row += 2) {
    const __m128d y = _mm_add_pd(_mm_set1_pd(g.oy), _mm_mul_pd(_mm_set_pd(double(row + 1), double(row)),
                                                             _mm_set1_pd(g.sy)));
    const __m128d dy = _mm_sub_pd(y, ay);
    const __m128d a0 = _mm_add_pd(_mm_set1_pd(b.alongAtX0), _mm_mul_pd(dy, uy));
    const __m128d c0 = _mm_add_pd(_mm_set1_pd(b.acrossAtX0), _mm_mul_pd(dy, ux));
    const __m128d p = _mm_mul_pd(_mm_xor_pd(a0, sign), invUx), q = _mm_mul_pd(_mm_sub_pd(length, a0), invUx);
    const __m128d p2 = _mm_mul_pd(_mm_sub_pd(c0, r), invUy), q2 = _mm_mul_pd(_mm_add_pd(c0, r), invUy);
    const __m128d xl = _mm_max_pd(_mm_min_pd(q2, p2), _mm_min_pd(q, p));
    const __m128d xr = _mm_min_pd(_mm_max_pd(q2, p2), _mm_max_pd(q, p));
    const int spans = _mm_movemask_pd(_mm_cmple_pd(xl, xr));
    if (spans == 0) continue;
    // Rounded to the nearest column: by the product unless it lies that
    // close to a half column.
    __m128d cl = ReachColumnsByProduct(g, xl), cr = ReachColumnsByProduct(g, xr);
    const __m128d edge = _mm_set1_pd(0.5 - kProductSlack);
    if (_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(ReachOffWhole(cl), edge), _mm_cmpgt_pd(ReachOffWhole(cr), edge))) != 0) {
      const __m128d exactLeft = ReachColumnsExact(g, xl), exactRight = ReachColumnsExact(g, xr);
      apart += ReachLanes(ReachBandApart(cl, cr, exactLeft, exactRight) & spans);
      cl = exactLeft, cr = exactRight;
    }
    SweepReachBandPair(g, b, row, lastRow, spans, cl, cr, y, a0, c0, t);
  }
  if (apart > 0) gReachCounts.columnsRoundedApart.fetch_add(apart, std::memory_order_relaxed);
}

// A band's smallest squared distances on its rows within the tile: along
// an axis row by row, else two rows at a time.
void SweepReachBandRows(const TReachSweepGrid& g, const TActiveBand& b, const TReachTile& t) {
  const int firstRow = std::max(b.firstRow, t.first), lastRow = std::min(b.lastRow, t.last);
  if (b.invUx == 0 || b.invUy == 0) return SweepReachAxisBandRows(g, b, firstRow, lastRow, t);
  SweepReachBandRowPairs(g, b, firstRow, lastRow, t);
}

// ReachOffWhole on four lanes.
__attribute__((target("avx2"))) inline __m256d ReachOffWholeAvx2(__m256d c) {
  return _mm256_and_pd(_mm256_sub_pd(c, _mm256_cvtepi32_pd(_mm256_cvtpd_epi32(c))),
                       _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff)));
}

// The cells of one band on rows row to row + 3 (lanes 0 to 3 of y, a0 and
// c0), from firsts to lasts of each: SweepReachBandSpans on four rows at
// once, each lane's operations in the same order.
__attribute__((target("avx2"))) void SweepReachBandQuad(const TReachSweepGrid& g, const TActiveBand& b, int row,
                                                        __m256d y, __m256d a0, __m256d c0, __m128i firsts,
                                                        __m128i lasts, const TReachTile& t) {
  alignas(16) int first[4], last[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(first), firsts);
  _mm_store_si128(reinterpret_cast<__m128i*>(last), lasts);
  double* cell[4];
  for (int k = 0; k < 4; ++k) cell[k] = t.cell + size_t(row + k - t.first) * t.stride;
  const __m256d ox = _mm256_set1_pd(g.ox), sx = _mm256_set1_pd(g.sx), ux = _mm256_set1_pd(b.ux);
  const __m256d uy = _mm256_set1_pd(b.uy);
  // Each lane's cell at column offset j from its first (a column of its own).
  const auto minInto = [&](const int* at, __m256d v) __attribute__((target("avx2"))) {
    const __m256d old = _mm256_set_pd(cell[3][at[3]], cell[2][at[2]], cell[1][at[1]], cell[0][at[0]]);
    alignas(32) double m[4];
    _mm256_store_pd(m, _mm256_min_pd(v, old));
    for (int k = 0; k < 4; ++k) cell[k][at[k]] = m[k];
  };
  const auto columnX = [&](__m128i at) __attribute__((target("avx2"))) {
    return _mm256_add_pd(ox, _mm256_mul_pd(_mm256_cvtepi32_pd(at), sx));
  };
  const auto edgeCells = [&](__m128i at, const int* ats) __attribute__((target("avx2"))) {
    const __m256d x = columnX(at);
    const __m256d along = _mm256_min_pd(_mm256_set1_pd(b.length),
                                        _mm256_max_pd(_mm256_setzero_pd(), _mm256_add_pd(_mm256_mul_pd(ux, x), a0)));
    const __m256d fx = _mm256_sub_pd(x, _mm256_add_pd(_mm256_set1_pd(b.ax), _mm256_mul_pd(along, ux)));
    const __m256d fy = _mm256_sub_pd(y, _mm256_add_pd(_mm256_set1_pd(b.ay), _mm256_mul_pd(along, uy)));
    minInto(ats, _mm256_add_pd(_mm256_mul_pd(fx, fx), _mm256_mul_pd(fy, fy)));
  };
  edgeCells(firsts, first);
  const __m256d between = _mm256_cvtepi32_pd(_mm_sub_epi32(lasts, firsts));
  const __m256d far = _mm256_set1_pd(kFar);
  int widest = 0;
  for (int k = 0; k < 4; ++k) widest = std::max(widest, last[k] - first[k]);
  for (int j = 1; j <= kPairWindow; ++j) {
    const __m128i at = _mm_add_epi32(firsts, _mm_set1_epi32(j));
    alignas(16) int ats[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ats), at);
    const __m256d across = _mm256_sub_pd(c0, _mm256_mul_pd(uy, columnX(at)));
    const __m256d inside = _mm256_cmp_pd(_mm256_set1_pd(double(j)), between, _CMP_LT_OQ);
    minInto(ats, _mm256_or_pd(_mm256_and_pd(inside, _mm256_mul_pd(across, across)), _mm256_andnot_pd(inside, far)));
  }
  if (widest > kPairWindow + 1) {
    alignas(32) double c0s[4];
    _mm256_store_pd(c0s, c0);
    for (int k = 0; k < 4; ++k) SweepReachAcross(cell[k], first[k] + kPairWindow + 1, last[k], c0s[k], b.uy, g.ox, g.sx);
  }
  edgeCells(lasts, last);
  for (int k = 0; k < 4; ++k) {
    int& lo = t.lo[row + k - t.first];
    int& hi = t.hi[row + k - t.first];
    lo = std::min(lo, first[k]), hi = std::max(hi, last[k]);
  }
}

// SweepReachBandRows with the bounds of four rows in one step of AVX2
// lanes, each lane's operations those of SweepReachBandRowPairs in the
// same order (no fused multiply-add: not enabled), so each row's columns
// and distances are the same; the spans two rows at a time as there. A
// lane's column by the product and by the division round alike unless it
// lies close to a half column, so one lane close sends all four to the
// division.
__attribute__((target("avx2"))) void SweepReachBandRowsAvx2(const TReachSweepGrid& g, const TActiveBand& b,
                                                            const TReachTile& t) {
  const int firstRow = std::max(b.firstRow, t.first), lastRow = std::min(b.lastRow, t.last);
  if (b.invUx == 0 || b.invUy == 0) return SweepReachAxisBandRows(g, b, firstRow, lastRow, t);
  const __m256d ay = _mm256_set1_pd(b.ay), ux = _mm256_set1_pd(b.ux), uy = _mm256_set1_pd(b.uy);
  const __m256d invUx = _mm256_set1_pd(b.invUx), invUy = _mm256_set1_pd(b.invUy), length = _mm256_set1_pd(b.length);
  const __m256d r = _mm256_set1_pd(g.r), sign = _mm256_set1_pd(-0.0);
  const __m256d oy = _mm256_set1_pd(g.oy), sy = _mm256_set1_pd(g.sy);
  const __m256d alongAtX0 = _mm256_set1_pd(b.alongAtX0), acrossAtX0 = _mm256_set1_pd(b.acrossAtX0);
  const __m256d ox = _mm256_set1_pd(g.ox), sx = _mm256_set1_pd(g.sx), perColumn = _mm256_set1_pd(g.perColumn);
  const __m256d lowest = _mm256_set1_pd(-1.0), highest = _mm256_set1_pd(double(g.cols));
  const __m256d edge = _mm256_set1_pd(0.5 - kProductSlack);
  int row = firstRow, apart = 0;
  for (; row + 3 <= lastRow; row += 4) {
    const __m256d y = _mm256_add_pd(
        oy, _mm256_mul_pd(_mm256_set_pd(double(row + 3), double(row + 2), double(row + 1), double(row)), sy));
    const __m256d dy = _mm256_sub_pd(y, ay);
    const __m256d a0 = _mm256_add_pd(alongAtX0, _mm256_mul_pd(dy, uy));
    const __m256d c0 = _mm256_add_pd(acrossAtX0, _mm256_mul_pd(dy, ux));
    const __m256d p = _mm256_mul_pd(_mm256_xor_pd(a0, sign), invUx), q = _mm256_mul_pd(_mm256_sub_pd(length, a0), invUx);
    const __m256d p2 = _mm256_mul_pd(_mm256_sub_pd(c0, r), invUy), q2 = _mm256_mul_pd(_mm256_add_pd(c0, r), invUy);
    const __m256d xl = _mm256_max_pd(_mm256_min_pd(q2, p2), _mm256_min_pd(q, p));
    const __m256d xr = _mm256_min_pd(_mm256_max_pd(q2, p2), _mm256_max_pd(q, p));
    const int spans = _mm256_movemask_pd(_mm256_cmp_pd(xl, xr, _CMP_LE_OQ));
    if (spans == 0) continue;
    const __m256d dl = _mm256_sub_pd(xl, ox), dr = _mm256_sub_pd(xr, ox);
    __m256d cl = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(dl, perColumn), lowest), highest);
    __m256d cr = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(dr, perColumn), lowest), highest);
    if (_mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(ReachOffWholeAvx2(cl), edge, _CMP_GT_OQ),
                                        _mm256_cmp_pd(ReachOffWholeAvx2(cr), edge, _CMP_GT_OQ))) != 0) {
      const __m256d exactLeft = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(dl, sx), lowest), highest);
      const __m256d exactRight = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(dr, sx), lowest), highest);
      const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm256_cvtpd_epi32(cl), _mm256_cvtpd_epi32(exactLeft)),
                                         _mm_cmpeq_epi32(_mm256_cvtpd_epi32(cr), _mm256_cvtpd_epi32(exactRight)));
      apart += ReachLanes(~_mm_movemask_ps(_mm_castsi128_ps(same)) & spans);
      cl = exactLeft, cr = exactRight;
    }
    if (spans == 15) {
      const __m128i firsts = _mm_max_epi32(_mm256_cvtpd_epi32(cl), _mm_setzero_si128());
      const __m128i lasts = _mm_min_epi32(_mm256_cvtpd_epi32(cr), _mm_set1_epi32(g.lastColumn));
      if (_mm_movemask_epi8(_mm_cmpgt_epi32(firsts, lasts)) == 0) {
        SweepReachBandQuad(g, b, row, y, a0, c0, firsts, lasts, t);
        continue;
      }
    }
    if (spans & 3)
      SweepReachBandPair(g, b, row, lastRow, spans & 3, _mm256_castpd256_pd128(cl), _mm256_castpd256_pd128(cr),
                         _mm256_castpd256_pd128(y), _mm256_castpd256_pd128(a0), _mm256_castpd256_pd128(c0), t);
    if (spans >> 2)
      SweepReachBandPair(g, b, row + 2, lastRow, spans >> 2, _mm256_extractf128_pd(cl, 1), _mm256_extractf128_pd(cr, 1),
                         _mm256_extractf128_pd(y, 1), _mm256_extractf128_pd(a0, 1), _mm256_extractf128_pd(c0, 1), t);
  }
  if (apart > 0) gReachCounts.columnsRoundedApart.fetch_add(apart, std::memory_order_relaxed);
  if (row <= lastRow) SweepReachBandRowPairs(g, b, row, lastRow, t);
}

// The cells of one disc on one row from first to last (dy2 the squared
// distance of the row from the centre).
void SweepReachDiscSpan(const TReachSweepGrid& g, const TActiveDisc& d, int row, double dy2, int first, int last,
                        const TReachTile& t) {
  const double ox = g.ox, sx = g.sx, r2 = g.r2;
  double* cell = t.cell + size_t(row - t.first) * t.stride;
  // The cells between the first and the last lie inside the chord.
  auto edgeCell = [&](int i) {
    const double dx = ox + double(i) * sx - d.x;
    const double d2 = dx * dx + dy2;
    cell[i] = Smaller(cell[i], Pick(AtMost(d2, r2), d2, kFar));
  };
  edgeCell(first);
  const __m128d between = _mm_set1_pd(double(last - first)), far = _mm_set1_pd(kFar);
  for (int j = 1; j <= kWindow; j += 2) {
    const __m128d x = _mm_add_pd(_mm_set1_pd(ox), _mm_mul_pd(_mm_set_pd(double(first + j + 1), double(first + j)),
                                                             _mm_set1_pd(sx)));
    const __m128d dx = _mm_sub_pd(x, _mm_set1_pd(d.x));
    const __m128d within = _mm_min_pd(_mm_set1_pd(r2), _mm_add_pd(_mm_mul_pd(dx, dx), _mm_set1_pd(dy2)));
    const __m128d inside = _mm_cmplt_pd(_mm_set_pd(double(j + 1), double(j)), between);
    const __m128d d2 = _mm_or_pd(_mm_and_pd(inside, within), _mm_andnot_pd(inside, far));
    _mm_storeu_pd(cell + first + j, _mm_min_pd(d2, _mm_loadu_pd(cell + first + j)));
  }
  for (int i = first + kWindow + 1; i < last; ++i) {
    const double dx = ox + double(i) * sx - d.x;
    cell[i] = std::min(cell[i], std::min(dx * dx + dy2, r2));
  }
  edgeCell(last);
  int& lo = t.lo[row - t.first];
  int& hi = t.hi[row - t.first];
  lo = std::min(lo, first), hi = std::max(hi, last);
}

// A disc's squared distances on rows firstRow to lastRow, within its kept
// half-planes, two rows at a time: each step as the rows one by one take
// it (Larger (a, b) is maxpd (b, a), Smaller (a, b) minpd (b, a)).
void SweepReachDiscRowPairs(const TReachSweepGrid& g, const TActiveDisc& d, int firstRow, int lastRow,
                            const TReachTile& t) {
  const __m128d centreX = _mm_set1_pd(d.x), r2 = _mm_set1_pd(g.r2), slack = _mm_set1_pd(kBorderSlack);
  const __m128d zero = _mm_setzero_pd();
  int apart = 0;
  for (int row = firstRow; row <= lastRow; row += 2) {
    if (d.narrow && ReachRowsMissDisc(d, row, row < lastRow)) continue;
    const __m128d y = _mm_add_pd(_mm_set1_pd(g.oy), _mm_mul_pd(_mm_set_pd(double(row + 1), double(row)),
                                                             _mm_set1_pd(g.sy)));
    const __m128d dy = _mm_sub_pd(y, _mm_set1_pd(d.y)), dy2 = _mm_mul_pd(dy, dy);
    const __m128d s = _mm_sqrt_pd(_mm_sub_pd(r2, dy2));
    __m128d xl = _mm_sub_pd(_mm_sub_pd(centreX, s), slack), xr = _mm_add_pd(_mm_add_pd(centreX, s), slack);
    __m128d none = _mm_cmpgt_pd(dy2, r2);
    for (int c = 0; c < 2; ++c) {
      // (x - d.x) keepX + dy keepY >= -offset: a bound on the left where
      // keepX is positive, on the right where it is negative, else on
      // the row as a whole.
      const __m128d lean = _mm_add_pd(_mm_mul_pd(dy, _mm_set1_pd(d.keepY[c])), _mm_set1_pd(d.offset[c]));
      const double inv = d.invKeepX[c];
      const __m128d bound = _mm_sub_pd(centreX, _mm_mul_pd(lean, _mm_set1_pd(inv)));
      if (inv > 0) xl = _mm_max_pd(bound, xl);
      if (inv < 0) xr = _mm_min_pd(bound, xr);
      if (inv == 0) none = _mm_or_pd(none, _mm_cmplt_pd(lean, zero));
    }
    const int spans = _mm_movemask_pd(_mm_andnot_pd(none, _mm_cmple_pd(xl, xr)));
    if (spans == 0) continue;
    // Rounded up and down to whole columns: by the product unless it lies
    // that close to a whole column.
    __m128d left = ReachColumnsByProduct(g, xl), right = ReachColumnsByProduct(g, xr);
    const __m128d near = _mm_set1_pd(kProductSlack);
    if (_mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(ReachOffWhole(left), near), _mm_cmplt_pd(ReachOffWhole(right), near))) !=
        0) {
      const __m128d exactLeft = ReachColumnsExact(g, xl), exactRight = ReachColumnsExact(g, xr);
      apart += ReachLanes(ReachDiscApart(left, right, exactLeft, exactRight) & spans);
      left = exactLeft, right = exactRight;
    }
    alignas(16) double cl[2], cr[2], dy2s[2];
    _mm_store_pd(cl, left);
    _mm_store_pd(cr, right);
    _mm_store_pd(dy2s, dy2);
    for (int k = 0; k < 2 && row + k <= lastRow; ++k) {
      const int first = std::max(0, CeilToInt(cl[k])), last = std::min(g.lastColumn, FloorToInt(cr[k]));
      if ((spans >> k & 1) && first <= last) SweepReachDiscSpan(g, d, row + k, dy2s[k], first, last, t);
    }
  }
  if (apart > 0) gReachCounts.columnsRoundedApart.fetch_add(apart, std::memory_order_relaxed);
}

// A disc's squared distances on its rows within the tile.
void SweepReachDiscRows(const TReachSweepGrid& g, const TActiveDisc& d, const TReachTile& t) {
  SweepReachDiscRowPairs(g, d, std::max(d.firstRow, t.first), std::min(d.lastRow, t.last), t);
}

// The cells of one disc on rows row to row + 3 (dy2 the squared distances
// of the rows from the centre, lanes 0 to 3), from first to last of each:
// SweepReachDiscSpan on four rows at once, each lane's operations in the
// same order.
__attribute__((target("avx2"))) void SweepReachDiscQuad(const TReachSweepGrid& g, const TActiveDisc& d, int row,
                                                        __m256d dy2, const int* first, const int* last,
                                                        const TReachTile& t) {
  double* cell[4];
  for (int k = 0; k < 4; ++k) cell[k] = t.cell + size_t(row + k - t.first) * t.stride;
  const __m256d ox = _mm256_set1_pd(g.ox), sx = _mm256_set1_pd(g.sx), centreX = _mm256_set1_pd(d.x);
  const __m256d r2 = _mm256_set1_pd(g.r2), far = _mm256_set1_pd(kFar);
  const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
  const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
  const auto minInto = [&](const int* at, __m256d v) __attribute__((target("avx2"))) {
    const __m256d old = _mm256_set_pd(cell[3][at[3]], cell[2][at[2]], cell[1][at[1]], cell[0][at[0]]);
    alignas(32) double m[4];
    _mm256_store_pd(m, _mm256_min_pd(v, old));
    for (int k = 0; k < 4; ++k) cell[k][at[k]] = m[k];
  };
  // The squared distances of each lane's cell at columns at.
  const auto distances = [&](__m128i at) __attribute__((target("avx2"))) {
    const __m256d dx = _mm256_sub_pd(_mm256_add_pd(ox, _mm256_mul_pd(_mm256_cvtepi32_pd(at), sx)), centreX);
    return _mm256_add_pd(_mm256_mul_pd(dx, dx), dy2);
  };
  const auto edgeCells = [&](__m128i at, const int* ats) __attribute__((target("avx2"))) {
    const __m256d d2 = distances(at);
    const __m256d take = _mm256_cmp_pd(d2, r2, _CMP_LE_OQ);
    minInto(ats, _mm256_or_pd(_mm256_and_pd(take, d2), _mm256_andnot_pd(take, far)));
  };
  edgeCells(firsts, first);
  const __m256d between = _mm256_cvtepi32_pd(_mm_sub_epi32(lasts, firsts));
  for (int j = 1; j <= kWindow; ++j) {
    const __m128i at = _mm_add_epi32(firsts, _mm_set1_epi32(j));
    alignas(16) int ats[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ats), at);
    const __m256d within = _mm256_min_pd(r2, distances(at));
    const __m256d inside = _mm256_cmp_pd(_mm256_set1_pd(double(j)), between, _CMP_LT_OQ);
    minInto(ats, _mm256_or_pd(_mm256_and_pd(inside, within), _mm256_andnot_pd(inside, far)));
  }
  alignas(32) double dy2s[4];
  _mm256_store_pd(dy2s, dy2);
  for (int k = 0; k < 4; ++k)
    for (int i = first[k] + kWindow + 1; i < last[k]; ++i) {
      const double dx = g.ox + double(i) * g.sx - d.x;
      cell[k][i] = std::min(cell[k][i], std::min(dx * dx + dy2s[k], g.r2));
    }
  edgeCells(lasts, last);
  for (int k = 0; k < 4; ++k) {
    int& lo = t.lo[row + k - t.first];
    int& hi = t.hi[row + k - t.first];
    lo = std::min(lo, first[k]), hi = std::max(hi, last[k]);
  }
}

// SweepReachDiscRows with the bounds of four rows in one step of AVX2
// lanes, each lane's operations those of SweepReachDiscRows in the same
// order; a lane's column by the product and by the division round alike
// unless it lies close to a whole column, so one lane close sends all four
// to the division. The last rows (fewer than four) as there.
__attribute__((target("avx2"))) void SweepReachDiscRowsAvx2(const TReachSweepGrid& g, const TActiveDisc& d,
                                                            const TReachTile& t) {
  const int firstRow = std::max(d.firstRow, t.first), lastRow = std::min(d.lastRow, t.last);
  const __m256d centreX = _mm256_set1_pd(d.x), centreY = _mm256_set1_pd(d.y), r2 = _mm256_set1_pd(g.r2);
  const __m256d slack = _mm256_set1_pd(kBorderSlack), zero = _mm256_setzero_pd();
  const __m256d oy = _mm256_set1_pd(g.oy), sy = _mm256_set1_pd(g.sy), ox = _mm256_set1_pd(g.ox);
  const __m256d sx = _mm256_set1_pd(g.sx), perColumn = _mm256_set1_pd(g.perColumn);
  const __m256d lowest = _mm256_set1_pd(-1.0), highest = _mm256_set1_pd(double(g.cols));
  const __m256d near = _mm256_set1_pd(kProductSlack);
  int row = firstRow, apart = 0;
  for (; row + 3 <= lastRow; row += 4) {
    if (d.narrow && ReachRowsMissDisc(d, row, true) && ReachRowsMissDisc(d, row + 2, true)) continue;
    const __m256d y = _mm256_add_pd(
        oy, _mm256_mul_pd(_mm256_set_pd(double(row + 3), double(row + 2), double(row + 1), double(row)), sy));
    const __m256d dy = _mm256_sub_pd(y, centreY), dy2 = _mm256_mul_pd(dy, dy);
    const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(r2, dy2));
    __m256d xl = _mm256_sub_pd(_mm256_sub_pd(centreX, s), slack), xr = _mm256_add_pd(_mm256_add_pd(centreX, s), slack);
    __m256d none = _mm256_cmp_pd(dy2, r2, _CMP_GT_OQ);
    for (int c = 0; c < 2; ++c) {
      const __m256d lean = _mm256_add_pd(_mm256_mul_pd(dy, _mm256_set1_pd(d.keepY[c])), _mm256_set1_pd(d.offset[c]));
      const double inv = d.invKeepX[c];
      const __m256d bound = _mm256_sub_pd(centreX, _mm256_mul_pd(lean, _mm256_set1_pd(inv)));
      if (inv > 0) xl = _mm256_max_pd(bound, xl);
      if (inv < 0) xr = _mm256_min_pd(bound, xr);
      if (inv == 0) none = _mm256_or_pd(none, _mm256_cmp_pd(lean, zero, _CMP_LT_OQ));
    }
    const int spans = _mm256_movemask_pd(_mm256_andnot_pd(none, _mm256_cmp_pd(xl, xr, _CMP_LE_OQ)));
    if (spans == 0) continue;
    const __m256d dl = _mm256_sub_pd(xl, ox), dr = _mm256_sub_pd(xr, ox);
    __m256d left = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(dl, perColumn), lowest), highest);
    __m256d right = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(dr, perColumn), lowest), highest);
    if (_mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(ReachOffWholeAvx2(left), near, _CMP_LT_OQ),
                                        _mm256_cmp_pd(ReachOffWholeAvx2(right), near, _CMP_LT_OQ))) != 0) {
      const __m256d exactLeft = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(dl, sx), lowest), highest);
      const __m256d exactRight = _mm256_min_pd(_mm256_max_pd(_mm256_div_pd(dr, sx), lowest), highest);
      const __m256d leftApart = _mm256_cmp_pd(_mm256_ceil_pd(left), _mm256_ceil_pd(exactLeft), _CMP_NEQ_UQ);
      const __m256d rightApart = _mm256_cmp_pd(_mm256_floor_pd(right), _mm256_floor_pd(exactRight), _CMP_NEQ_UQ);
      apart += ReachLanes(_mm256_movemask_pd(_mm256_or_pd(leftApart, rightApart)) & spans);
      left = exactLeft, right = exactRight;
    }
    alignas(32) double cl[4], cr[4], dy2s[4];
    _mm256_store_pd(cl, left);
    _mm256_store_pd(cr, right);
    alignas(16) int first[4], last[4];
    bool all = spans == 15;
    for (int k = 0; k < 4; ++k) {
      first[k] = std::max(0, CeilToInt(cl[k])), last[k] = std::min(g.lastColumn, FloorToInt(cr[k]));
      all = all && first[k] <= last[k];
    }
    if (all) {
      SweepReachDiscQuad(g, d, row, dy2, first, last, t);
      continue;
    }
    _mm256_store_pd(dy2s, dy2);
    for (int k = 0; k < 4; ++k)
      if ((spans >> k & 1) && first[k] <= last[k]) SweepReachDiscSpan(g, d, row + k, dy2s[k], first[k], last[k], t);
  }
  if (apart > 0) gReachCounts.columnsRoundedApart.fetch_add(apart, std::memory_order_relaxed);
  if (row <= lastRow) SweepReachDiscRowPairs(g, d, row, lastRow, t);
}

// The row's smallest distances lo..hi through the profile into the cells
// of row, each distance set back to none.
void CombineReachRow(const TStampCells& cells, const TReachPassStyle& style, const TCellReading& cellReading,
                     const TCellTable& cellTable, int row, int lo, int hi, double* cell) {
  void* cellsRow = cells.RowAt(row);
  if (cells.floatCells) {
    for (int i = lo; i <= hi; ++i) {
      const double d2 = cell[i];
      if (d2 == kFar) continue;
      cell[i] = kFar;
      const float v = float(cellReading.zBase + ProfileAt(cellReading.profile, float(std::sqrt(d2))));
      if (style.hangFromTop && v <= kHangCutHeight) continue;
      if (cellsRow) cells.Combine(cellsRow, i, v + style.baseHeight, style.combineByMin);
    }
  } else if (!cellsRow) {
    std::fill(cell + lo, cell + hi + 1, kFar);
  } else {
    // TStampCells::Combine for a 16-bit cell, every step without a
    // branch: a cell without a distance, a hung height at or below the
    // cut, or a height that is not a number keeps its value.
    int16_t* row16 = static_cast<int16_t*>(cellsRow);
    const bool byMin = style.combineByMin;
    for (int i = lo; i <= hi; ++i) {
      const double d2 = cell[i];
      cell[i] = kFar;
      const int e = cellTable.At(cellReading, d2);
      const int16_t old = row16[i];
      const int16_t c = int16_t(e == kNotStamped ? old : e);
      const bool take = byMin ? (c < old || old == kNoHeightCell) : c > old;
      row16[i] = e != kNotStamped && take ? c : old;
    }
  }
}

// The directions from a run's first centre that keep every later centre
// within the tolerance of the chord: for a centre at distance d, within
// asin(tolerance / d) of its own direction. Kept as the cone's two edges
// (unit vectors, right then left, counter-clockwise).
class TChordCone {
 public:
  TChordCone(double x, double y, double tolerance) : x_(x), y_(y), tolerance_(tolerance) {}
  // Whether (px, py) may end the chord: no nearer than the farthest centre
  // so far (the centres progress along it) and inside the cone.
  bool Admits(double px, double py) const {
    const double vx = px - x_, vy = py - y_;
    if (!(vx * vx + vy * vy >= farthest2_)) return false;
    if (!bounded_) return true;
    return Cross(rightX_, rightY_, vx, vy) >= 0 && Cross(vx, vy, leftX_, leftY_) >= 0 &&
           vx * (rightX_ + leftX_) + vy * (rightY_ + leftY_) > 0;
  }
  // Narrows the cone to the directions that keep (px, py) near the chord.
  void Keep(double px, double py) {
    const double vx = px - x_, vy = py - y_, d2 = vx * vx + vy * vy, d = std::sqrt(d2);
    farthest2_ = std::max(farthest2_, d2);
    if (d <= tolerance_) return;
    const double sine = tolerance_ / d, cosine = std::sqrt(1 - sine * sine), ux = vx / d, uy = vy / d;
    const double rx = ux * cosine + uy * sine, ry = uy * cosine - ux * sine;
    const double lx = ux * cosine - uy * sine, ly = uy * cosine + ux * sine;
    if (!bounded_) {
      rightX_ = rx, rightY_ = ry, leftX_ = lx, leftY_ = ly;
      bounded_ = true;
      return;
    }
    if (Cross(rightX_, rightY_, rx, ry) > 0) rightX_ = rx, rightY_ = ry;
    if (Cross(lx, ly, leftX_, leftY_) > 0) leftX_ = lx, leftY_ = ly;
  }

 private:
  static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
  double x_, y_, tolerance_;
  double farthest2_ = 0;  // the squared distance of the farthest centre so far
  bool bounded_ = false;
  double rightX_ = 0, rightY_ = 0, leftX_ = 0, leftY_ = 0;
};

// The last disc of the run of close discs that starts at first: each
// centre closer than closeStep to the one before, at the same height, all
// within tolerance of the chord from the first centre to the last.
size_t CloseDiscRunEnd(const std::vector<TStampPiece>& all, size_t first, double closeStep, double tolerance) {
  const TVectorRecord& start = all[first].a;
  TChordCone cone(start.x, start.y, tolerance);
  size_t end = first;
  for (size_t k = first + 1; k < all.size() && !all[k].band; ++k) {
    const TVectorRecord &p = all[k].a, &before = all[k - 1].a;
    const double stepX = double(p.x) - before.x, stepY = double(p.y) - before.y;
    if (!(stepX * stepX + stepY * stepY < closeStep * closeStep) || !(p.z == start.z) || !cone.Admits(p.x, p.y)) break;
    cone.Keep(p.x, p.y);
    end = k;
  }
  return end;
}

// The band that continues band k across its joint: the next piece but the
// joint's discs (one or more, all at its end, at height z), when it is a
// band starting there at height z; all.size() when there is none.
size_t JoinedBandAfter(const std::vector<TStampPiece>& all, size_t k, float z) {
  const TVectorRecord& joint = all[k].b;
  size_t n = k + 1;
  while (n < all.size() && !all[n].band && SamePlace(all[n].a, joint) && all[n].a.z == z) ++n;
  if (n == k + 1 || n >= all.size() || !all[n].band) return all.size();
  const TStampPiece& next = all[n];
  return SamePlace(next.a, joint) && next.a.z == z && next.b.z == z ? n : all.size();
}

// Whether the cone could admit the chord from a over b to c at all: b no
// farther from a than c and, unless within the tolerance of a, ahead of
// it and within the tolerance of the line a to c (loosely, so the cone
// decides every case near its edge). Spares the cone's square roots where
// a path bends.
bool ChordMayHold(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, double tolerance) {
  const double bx = double(b.x) - a.x, by = double(b.y) - a.y, cx = double(c.x) - a.x, cy = double(c.y) - a.y;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  if (!(c2 >= b2 * (1 - 1e-9))) return false;
  if (b2 <= tolerance * tolerance) return true;
  const double cross = bx * cy - by * cx;
  return bx * cx + by * cy > 0 && cross * cross <= tolerance * tolerance * c2 * (1 + 1e-6);
}

// Whether piece s is a disc at p.
bool DiscAt(const TStampPiece& s, const TVectorRecord& p) { return !s.band && SamePlace(s.a, p) && s.a.z == p.z; }

// The last band of the run of bands that starts with band first: each
// joined to the one before (JoinedBandAfter), every vertex within
// tolerance of the chord from the first band's start to the last band's
// end and no nearer to that start than the one before (the run progresses
// along the chord, which ends at its farthest vertex), a disc next to the
// run at either end. A band end without a disc (a square end) stays as it
// is: the chord's square end would turn with the chord, by far more than
// the tolerance at the reach. first when no band follows so.
size_t BandChordRunEnd(const std::vector<TStampPiece>& all, size_t first, double tolerance) {
  const TVectorRecord& start = all[first].a;
  if (first == 0 || !DiscAt(all[first - 1], start) || !(all[first].b.z == start.z)) return first;
  size_t next = JoinedBandAfter(all, first, start.z);
  if (next == all.size() || !ChordMayHold(start, all[first].b, all[next].b, tolerance)) return first;
  TChordCone cone(start.x, start.y, tolerance);
  cone.Keep(all[first].b.x, all[first].b.y);
  size_t end = first, before = first;
  while (next < all.size() && cone.Admits(all[next].b.x, all[next].b.y)) {
    cone.Keep(all[next].b.x, all[next].b.y);
    before = end;
    end = next;
    next = JoinedBandAfter(all, end, start.z);
  }
  // Ending without a disc: the run up to the band before (its end has its
  // joint's disc, and the cone admitted it then).
  if (end + 1 >= all.size() || !DiscAt(all[end + 1], all[end].b)) end = before;
  return end;
}

// The pieces with runs merged into chords: with style.mergeChordRuns
// every run of two or more bands that stays within a 128th of a cell of
// its chord (see BandChordRunEnd) becomes the chord's band, the discs
// before and after the run kept, those at its inner joints dropped; every
// point of the run lies within that 128th of the chord and every point of
// the chord within it of the run, so a cell's distance to the path moves
// by at most the 128th. With style.mergeDiscRuns every run of three or
// more close discs becomes its chord's band and the discs at its ends (a
// run's last disc starts the next run). Dropping a band run's inner discs
// makes no discs neighbours that were not, so both merges in one walk give
// what one after the other would. The pieces themselves where no run is
// found.
const TPathPieces& MergeChordRuns(const TPathPieces& pieces, const TReachSweepGrid& g, const TReachPassStyle& style,
                                  TScratch& scratch) {
  const std::vector<TStampPiece>& all = pieces.pieces;
  bool discRuns = style.mergeDiscRuns;
  if (discRuns) {
    // A run needs three discs in a row.
    size_t discsInARow = 0;
    for (size_t k = 0; k < all.size() && discsInARow < 3; ++k) discsInARow = all[k].band ? 0 : discsInARow + 1;
    discRuns = discsInARow >= 3;
  }
  if (!discRuns && !style.mergeChordRuns) return pieces;
  const double cell = std::min(g.sx, g.sy), closeStep = cell / 2, discTolerance = cell / 256;
  const double bandTolerance = cell / kBandChordTolerancePerCell;
  TPathPieces& merged = scratch.merged;
  merged.pieces.clear();
  bool any = false;
  long bandRuns = 0;
  size_t lastRunEnd = all.size();  // the disc that ended the last run, already taken
  for (size_t k = 0; k < all.size();) {
    if (all[k].band) {
      const size_t end = style.mergeChordRuns ? BandChordRunEnd(all, k, bandTolerance) : k;
      if (end == k || SamePlace(all[k].a, all[end].b)) {
        merged.pieces.push_back(all[k++]);
        continue;
      }
      any = true;
      ++bandRuns;
      merged.pieces.push_back({all[k].a, all[end].b, true});
      k = end + 1;
      continue;
    }
    const size_t end = discRuns ? CloseDiscRunEnd(all, k, closeStep, discTolerance) : k;
    if (k != lastRunEnd) merged.pieces.push_back(all[k]);
    if (end < k + 2 || SamePlace(all[k].a, all[end].a)) {
      ++k;
      continue;
    }
    any = true;
    merged.pieces.push_back({all[k].a, all[end].a, true});
    merged.pieces.push_back(all[end]);
    lastRunEnd = k = end;
  }
  if (bandRuns > 0) gReachCounts.bandRunsMerged.fetch_add(bandRuns, std::memory_order_relaxed);
  if (!any) return pieces;
  merged.holes.assign(pieces.holes.begin(), pieces.holes.end());
  return merged;
}

}  // namespace

bool StampPiecesInOnePass(const TStampCells& cells, const TProfileTable& p, const TReachPassStyle& style,
                          const TPathPieces& pieces, float z) {
  const TReliefHeader& h = cells.grid->header;
  const int rows = int(cells.floatCells ? cells.grid->rowsFloat.size() : cells.grid->rows16.size());
  const int cols = int(h.cellsPerRow);
  if (rows == 0 || cols == 0 || !(h.stepX > 0) || !(h.stepY > 0)) return true;
  const double r = p.length;
  const TReachSweepGrid g{rows, cols, cols - 1, h.originX, h.originY, h.stepX, h.stepY, r, r * r, 1 / double(h.stepX)};

  TScratch& scratch = Scratch();
  const TPathPieces& walked = MergeChordRuns(pieces, g, style, scratch);
  CollectReachBands(walked, scratch);
  const THoles near(scratch.holes, 2 * g.r, g.ox, g.oy, g.ox + double(cols - 1) * g.sx,
                    g.oy + double(rows - 1) * g.sy, std::max(g.sx, g.sy));
  scratch.discs.clear();
  scratch.items.clear();
  AddReachBandItems(g, scratch);
  AddReachDiscItems(walked, g, near, scratch);
  int firstRow = rows, lastRow = -1;
  SortReachItemsByRow(rows, scratch, firstRow, lastRow);

  // Tiles of rows of at most about 32768 distances (at least 4 rows, at
  // most 32), so a tile stays in the core's cache.
  const size_t stride = size_t(cols) + kWindow;
  const int tileRows = int(std::clamp(size_t(32768) / stride, size_t(4), size_t(32)));
  std::vector<double>& best = scratch.best;
  best.assign(stride * size_t(tileRows), kFar);
  scratch.rowLo.assign(size_t(tileRows), cols);
  scratch.rowHi.assign(size_t(tileRows), -1);
  // Bands and discs kept apart while active, each with what its rows need.
  scratch.activeBands.clear();
  scratch.activeDiscs.clear();
  const double zBase = double(z) - (style.hangFromTop ? double(style.profileMax) : 0.0);
  const TProfileReading reading(p);
  // SaturateCell clamps into the stored range: between its answers at the
  // ends of what it is handed here (-40000 to 40000).
  const int lowestCell = SaturateCell(-40000), highestCell = SaturateCell(40000);
  const TCellReading cellReading{reading, zBase, h.zUnit, style.baseHeight, style.hangFromTop, lowestCell, highestCell};
  // The cells the sweep reads at most: the rows it crosses, whole.
  TCellTable& cellTable = scratch.cellTable;
  if (!cells.floatCells) cellTable.Build(cellReading, double(lastRow - firstRow + 1) * cols);
  // Four rows of a band at a time where the processor has AVX2.
  const bool avx2 = ReachSweepTakesAvx2();
  for (int tileFirst = firstRow; tileFirst <= lastRow; tileFirst += tileRows) {
    const TReachTile tile{tileFirst, std::min(lastRow, tileFirst + tileRows - 1), best.data(), stride,
                          scratch.rowLo.data(), scratch.rowHi.data()};
    for (int row = tile.first; row <= tile.last; ++row) ActivateReachItems(row, g, scratch);
    DropEnded(scratch.activeBands, tile.first);
    DropEnded(scratch.activeDiscs, tile.first);
    if (avx2) {
      for (const TActiveBand& b : scratch.activeBands) SweepReachBandRowsAvx2(g, b, tile);
    } else {
      for (const TActiveBand& b : scratch.activeBands) SweepReachBandRows(g, b, tile);
    }
    if (avx2) {
      for (const TActiveDisc& d : scratch.activeDiscs) SweepReachDiscRowsAvx2(g, d, tile);
    } else {
      for (const TActiveDisc& d : scratch.activeDiscs) SweepReachDiscRows(g, d, tile);
    }
    for (int row = tile.first; row <= tile.last; ++row) {
      int& lo = tile.lo[row - tile.first];
      int& hi = tile.hi[row - tile.first];
      if (lo > hi) continue;
      CombineReachRow(cells, style, cellReading, cellTable, row, lo, hi, tile.cell + size_t(row - tile.first) * stride);
      cells.DrawSpan(lo, hi, float(g.oy + double(row) * g.sy));
      lo = cols, hi = -1;
      if (cells.PollAbort()) return false;
    }
  }
  return true;
}

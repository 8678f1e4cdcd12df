// Hatching of closed contours by horizontal scan lines.
//
// The source is read once into memory. A large source is still hatched
// band by band (the band's points, its lines and its joining as before),
// but a band's points come from an index of the segments by height instead
// of a new pass over the file.
//
// Sections:
//   output and the run
//   scan lines
//   joining
//   bands
//   entry points
#include "paths/hatching.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "view/curves_to_lines.h"
#include "view/world_lines.h"
#include "ui/common_dialogs.h"

namespace {

// Records moved by one read or write of the source and the target.
constexpr int32_t kFileBlock = 30000;
constexpr int32_t kBandBudget = 6000;
constexpr int32_t kLeastBandBudget = 750;
constexpr int kLineRetries = 10;
// Buckets of the band's segments for the connection test.
constexpr int32_t kMaxBuckets = 256;

// --- output and the run ------------------------------------------------------------------

void PutPoint(std::vector<TPointRecord>& out, uint8_t type, float x, float y) {
  out.push_back(TPointRecord{type, x, y});
}

struct THatchLine {
  double sx, ex, y;  // start and end x on the (turned) scan line y
};

// A segment of the band index: the number of its second record and its
// height range, kept beside the number so that choosing a band's segments
// reads the index in order instead of the source at scattered places. Made
// without a value: the index is sized and then filled, not zeroed first.
struct TBandSegment {
  TBandSegment() {}
  TBandSegment(int32_t segment, float from, float to) : k(segment), low(from), high(to) {}
  int32_t k;
  float low, high;
};

struct TSourceExtents {
  double minX = 10000.0, minY = 10000.0, maxX = -10000.0, maxY = -10000.0;
};

struct THatchRun {
  THatchParams* params = nullptr;
  double d = 1.0;
  double g = 0.0;
  float angle = 0.0f;
  int16_t colour = -1;
  uint8_t result = kHatchOk;
  bool keepSafetyAcross = false;  // lines keep g from every contour, not only along them
  const std::vector<TPointRecord>* source = nullptr;  // every record, in file order
  TSourceExtents extents;  // of the source's line points
  bool measured = false;   // extents taken while the source was read
  int64_t records = 0;
  std::vector<TPointRecord> points;  // the band's loaded points
  int32_t counted = 0;
  std::vector<double> crossings;
  double y = 0.0;           // the current scan line, kept from band to band
  bool increasing = true;   // direction of the next line
  bool extraLineDone = false;
  std::vector<TPointRecord>* target = nullptr;  // the lines made
  std::vector<THatchLine> bandLines;  // the band's lines to join
  // The band index: segments (with their height ranges) in buckets by
  // falling top; the active ones reach down into the bands still to come.
  std::vector<TBandSegment> byTop;
  std::vector<uint8_t> mark;  // segments of the band being loaded
  std::vector<uint32_t> bucketStart;  // byTop[bucketStart[b], bucketStart[b + 1]) is bucket b
  std::vector<float> bucketTop;     // the highest top in a bucket
  size_t entered = 0;               // buckets entered
  std::vector<TBandSegment> active;
  std::vector<int32_t> chosen;
  std::vector<std::pair<double, double>> zones;  // keepSafetyAcross: x ranges nearer than g
  std::vector<uint32_t> fill;       // the next free place of each bucket while the index is built
  // Connection test: the band's segments by y bucket, bucket b being
  // segmentItems[segmentFirst[b], segmentFirst[b + 1]).
  double bucketLow = 0.0;
  double bucketHeight = 1.0;
  int32_t segmentBuckets = 0;
  std::vector<uint32_t> segmentFirst;
  std::vector<int32_t> segmentItems;
  std::vector<uint8_t> used;  // the band's lines already joined
  std::vector<std::pair<double, double>> kept;  // the parts of a line the safety zones leave
  // The source read from the file (through block, one read's worth) and
  // the lines made for it.
  std::vector<TPointRecord> read, block, made;
};

// Calls f on every buffer of a and the same buffer of b.
template <typename F>
void ForEachBufferPair(THatchRun& a, THatchRun& b, F&& f) {
  f(a.points, b.points), f(a.crossings, b.crossings), f(a.bandLines, b.bandLines), f(a.byTop, b.byTop);
  f(a.mark, b.mark), f(a.bucketStart, b.bucketStart), f(a.bucketTop, b.bucketTop), f(a.active, b.active);
  f(a.chosen, b.chosen), f(a.zones, b.zones), f(a.fill, b.fill), f(a.segmentFirst, b.segmentFirst);
  f(a.segmentItems, b.segmentItems), f(a.used, b.used), f(a.kept, b.kept), f(a.read, b.read);
  f(a.block, b.block), f(a.made, b.made);
}

// The buffers of the last run, kept for the next one: a hatching reuses
// memory already mapped instead of faulting in fresh pages for its source,
// its index and its bands. Buffers of more than kKeptHatchBytes in all are
// let go with their run.
constexpr size_t kKeptHatchBytes = size_t(64) << 20;

THatchRun& KeptHatchBuffers() {
  static THatchRun kept;
  return kept;
}

// Lends the kept buffers, emptied, to a run for its lifetime.
class THatchBufferLoan {
 public:
  explicit THatchBufferLoan(THatchRun& run) : run_(run) {
    ForEachBufferPair(run_, KeptHatchBuffers(), [](auto& mine, auto& kept) {
      mine.swap(kept);
      mine.clear();
    });
  }
  ~THatchBufferLoan() {
    size_t bytes = 0;
    ForEachBufferPair(run_, run_, [&](auto& v, auto&) { bytes += v.capacity() * sizeof(v[0]); });
    if (bytes <= kKeptHatchBytes)
      ForEachBufferPair(run_, KeptHatchBuffers(), [](auto& mine, auto& kept) { mine.swap(kept); });
  }
  THatchBufferLoan(const THatchBufferLoan&) = delete;
  THatchBufferLoan& operator=(const THatchBufferLoan&) = delete;

 private:
  THatchRun& run_;
};

// Writes a point turned back into the drawing and draws it.
void EmitPoint(THatchRun& run, std::vector<TPointRecord>& writer, uint8_t type, double x, double y) {
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (run.angle != 0.0f) RotatePoint(fx, fy, run.angle);
  if (run.colour >= 0) {
    if (type == kRecContourStart)
      MovePenToWorldPoint(fx, fy);
    else
      DrawLineToWorldPoint(fx, fy);
  }
  PutPoint(writer, type, fx, fy);
}

void EmitOneLine(THatchRun& run, double sx, double ex, double y) {
  if (run.params->join) {
    run.bandLines.push_back(THatchLine{sx, ex, y});
    return;
  }
  EmitPoint(run, *run.target, kRecContourStart, sx, y);
  EmitPoint(run, *run.target, kRecLinePoint, ex, y);
}

// --- safety across the lines ---------------------------------------------------------------

// The x range of the points of line y nearer than g to the segment a-b
// (the segment widened by a disc of radius g, cut by the line); false when
// the line passes at g or farther.
bool NearRange(double ax, double ay, double bx, double by, double y, double g, double& lo, double& hi) {
  lo = HUGE_VAL;
  hi = -HUGE_VAL;
  auto disc = [&](double cx, double cy) {
    const double h = g * g - (y - cy) * (y - cy);
    if (!(h > 0.0)) return;
    const double s = std::sqrt(h);
    lo = std::min(lo, cx - s);
    hi = std::max(hi, cx + s);
  };
  disc(ax, ay);
  disc(bx, by);
  const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
  if (len2 > 0.0) {
    // Across: |vx (y - ay) - vy (x - ax)| < g len; along: 0 <= vx (x - ax) + vy (y - ay) <= len2.
    const double len = std::sqrt(len2), c = vx * (y - ay);
    double l1 = -HUGE_VAL, h1 = HUGE_VAL, l2 = -HUGE_VAL, h2 = HUGE_VAL;
    bool empty = false;
    if (vy != 0.0) {
      const double p = (c - g * len) / vy, q = (c + g * len) / vy;
      l1 = ax + std::min(p, q);
      h1 = ax + std::max(p, q);
    } else if (!(std::fabs(y - ay) < g)) {
      empty = true;
    }
    const double w = vy * (y - ay);
    if (vx != 0.0) {
      const double p = -w / vx, q = (len2 - w) / vx;
      l2 = ax + std::min(p, q);
      h2 = ax + std::max(p, q);
    } else if (!(w >= 0.0 && w <= len2)) {
      empty = true;
    }
    const double l = std::max(l1, l2), h = std::min(h1, h2);
    if (!empty && l < h) {
      lo = std::min(lo, l);
      hi = std::max(hi, h);
    }
  }
  return lo < hi;
}

// A range that reaches into a line by less than this leaves it as it is (a
// line that stops g short of an edge it crosses at a right angle stays
// whole); the same slack on the distance keeps a line that lies at g.
constexpr double kZoneSlack = 1e-7;

// The ranges of line y nearer than g to a segment of the band, by their start.
void FindNearRanges(THatchRun& run, double y) {
  run.zones.clear();
  const std::vector<TPointRecord>& p = run.points;
  // Rounding of the stepped lines must not take a line that lies at the
  // safety distance.
  const double g = run.g - kZoneSlack;
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i].type != kRecLinePoint && p[i].type != kRec3DPoint) continue;
    const double y1 = p[i - 1].y, y2 = p[i].y;
    if (!(std::min(y1, y2) - g < y && std::max(y1, y2) + g > y)) continue;
    double lo = 0.0, hi = 0.0;
    if (NearRange(p[i - 1].x, y1, p[i].x, y2, y, g, lo, hi)) run.zones.emplace_back(lo, hi);
  }
  std::sort(run.zones.begin(), run.zones.end());
}

// A line from sx to ex, less the parts nearer than g to a contour when the
// safety distance holds across the lines.
void EmitLine(THatchRun& run, double sx, double ex, double y) {
  if (!run.keepSafetyAcross || run.g <= 0.0) {
    EmitOneLine(run, sx, ex, y);
    return;
  }
  const double a = std::min(sx, ex), b = std::max(sx, ex);
  std::vector<std::pair<double, double>>& kept = run.kept;
  kept.clear();
  double from = a;
  for (const auto& [lo, hi] : run.zones) {
    if (hi <= from + kZoneSlack) continue;
    if (lo >= b - kZoneSlack) break;
    if (lo > from + kZoneSlack) kept.emplace_back(from, lo);
    from = std::max(from, hi);
    if (from >= b) break;
  }
  if (from == a)
    kept.emplace_back(a, b);
  else if (from < b - kZoneSlack)
    kept.emplace_back(from, b);
  if (sx <= ex) {
    for (const auto& [l, h] : kept) EmitOneLine(run, l, h, y);
  } else {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) EmitOneLine(run, it->second, it->first, y);
  }
}

// --- scan lines --------------------------------------------------------------------------

// The crossings of scan line y with the band's segments; false when a
// point lies on the line or the count is odd.
bool FindScanCrossings(THatchRun& run, double y) {
  run.crossings.clear();
  const std::vector<TPointRecord>& p = run.points;
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i].type != kRecLinePoint && p[i].type != kRec3DPoint) continue;
    const double y1 = p[i - 1].y, y2 = p[i].y;
    if (y1 == y || y2 == y) return false;
    if (y1 == y2) continue;
    const double t = (y - y1) / (y2 - y1);
    if (t > 0.0 && t < 1.0) run.crossings.push_back(p[i - 1].x + t * (static_cast<double>(p[i].x) - p[i - 1].x));
  }
  return run.crossings.size() % 2 == 0;
}

// One scan line from the crossings found.
void WriteScanLine(THatchRun& run, double y, bool increasing) {
  const THatchParams& p = *run.params;
  std::vector<double>& c = run.crossings;
  std::sort(c.begin(), c.end());
  if (!increasing) std::reverse(c.begin(), c.end());
  const double dir = increasing ? 1.0 : -1.0;
  const double left = p.leftX, right = p.rightX;
  bool open = p.inside == 0;  // begun at the rectangle's edge
  double start = increasing ? left : right;
  for (double x : c) {
    if (!(x > left && x < right)) continue;
    if (open) {
      const double end = x - dir * run.g;
      if ((end - start) * dir > 0.0) EmitLine(run, start, end, y);
      open = false;
    } else {
      start = x + dir * run.g;
      open = true;
    }
  }
  if (open && p.inside == 0) {
    const double end = increasing ? right : left;
    if ((end - start) * dir > 0.0) EmitLine(run, start, end, y);
  }
}

// The scan lines of one band, from run.y down to the band's bottom.
void MakeBandLines(THatchRun& run, double bottom) {
  const THatchParams& p = *run.params;
  const bool alternate = p.oneWay == 0 || p.join != 0;
  const double d = run.d;
  run.increasing = true;
  bool lineWorked = false;
  while (run.y > bottom && run.result == kHatchOk) {
    const bool increasing = alternate ? run.increasing : true;
    double lineY = run.y;
    bool found = FindScanCrossings(run, lineY);
    for (int attempt = 0; !found && attempt < kLineRetries; ++attempt) {
      lineY += lineWorked ? d / 20.0 : -d / 20.0;
      found = FindScanCrossings(run, lineY);
    }
    if (found) {
      lineWorked = true;
      if (run.keepSafetyAcross) FindNearRanges(run, lineY);
      WriteScanLine(run, lineY, increasing);
    } else {
      run.crossings.clear();
      run.increasing = !run.increasing;
    }
    run.increasing = !run.increasing;
    if (increasing && PollEscapeAbort()) run.result = kHatchAborted;

    run.y -= d;
    if (run.y <= bottom && bottom - run.y < d / 2.0) run.y = bottom + d / 8.0;
    if (p.join && !run.extraLineDone && run.y < p.lowerY && p.lowerY - run.y <= 0.75 * d) {
      run.extraLineDone = true;
      run.y = p.lowerY + 0.01;
    }
  }
}

// --- joining -----------------------------------------------------------------------

// Bucket of height y, clamped to the table (also for far or broken values).
int32_t BucketOf(const THatchRun& run, double y) {
  const double v = (y - run.bucketLow) / run.bucketHeight;
  const int32_t last = run.segmentBuckets - 1;
  if (!(v >= 0.0)) return 0;
  if (v >= last) return last;
  return static_cast<int32_t>(v);
}

// The band's segments into their buckets: counted, then placed (two passes,
// one flat list reused from band to band instead of a vector per bucket).
void BuildSegmentBuckets(THatchRun& run, double low, double high) {
  if (!(high > low)) high = low + run.d;
  const double wanted = std::ceil((high - low) / run.d);
  const int32_t count = wanted >= kMaxBuckets ? kMaxBuckets : std::max(1, static_cast<int32_t>(wanted));
  run.bucketLow = low;
  run.bucketHeight = (high - low) / count;
  run.segmentBuckets = count;
  run.segmentFirst.assign(static_cast<size_t>(count) + 1, 0);
  const std::vector<TPointRecord>& p = run.points;
  const auto visit = [&](auto&& place) {
    for (size_t i = 1; i < p.size(); ++i) {
      const double ya = p[i - 1].y, yb = p[i].y;
      const double y1 = std::min(ya, yb), y2 = std::max(ya, yb);
      if (y2 < low || y1 > high) continue;
      const int32_t b1 = BucketOf(run, y1), b2 = BucketOf(run, y2);
      for (int32_t b = b1; b <= b2; ++b) place(static_cast<size_t>(b), static_cast<int32_t>(i));
    }
  };
  visit([&](size_t b, int32_t) { ++run.segmentFirst[b + 1]; });
  for (size_t b = 0; b < static_cast<size_t>(count); ++b) run.segmentFirst[b + 1] += run.segmentFirst[b];
  run.fill.assign(run.segmentFirst.begin(), run.segmentFirst.end() - 1);
  run.segmentItems.resize(run.segmentFirst.back());
  visit([&](size_t b, int32_t i) { run.segmentItems[run.fill[b]++] = i; });
}

// True when the segment from (ax, ay) to (bx, by) meets a segment of the
// band (consecutive loaded points, whatever their types).
bool ConnectionCrossesContour(const THatchRun& run, double ax, double ay, double bx, double by) {
  if (run.segmentBuckets == 0) return false;
  const double lowY = std::min(ay, by), highY = std::max(ay, by);
  const int32_t b1 = BucketOf(run, lowY), b2 = BucketOf(run, highY);
  const double ux = bx - ax, uy = by - ay;
  for (int32_t b = b1; b <= b2; ++b) {
    for (uint32_t at = run.segmentFirst[size_t(b)]; at < run.segmentFirst[size_t(b) + 1]; ++at) {
      const int32_t i = run.segmentItems[at];
      const TPointRecord& p = run.points[static_cast<size_t>(i - 1)];
      const TPointRecord& q = run.points[static_cast<size_t>(i)];
      const double py = p.y, qy = q.y;
      if (std::max(py, qy) < lowY || std::min(py, qy) > highY) continue;
      const double vx = static_cast<double>(q.x) - p.x, vy = static_cast<double>(q.y) - p.y;
      const double den = ux * vy - uy * vx;
      if (den == 0.0) continue;
      const double wx = p.x - ax, wy = p.y - ay;
      const double t = (wx * vy - wy * vx) / den;  // along the connection
      const double s = (wx * uy - wy * ux) / den;  // along the band's segment
      if (t >= -0.0001 && t <= 0.9999 && s >= -0.0001 && s <= 0.9999) return true;
    }
  }
  return false;
}

void JoinHatchLines(THatchRun& run, double low, double high) {
  std::vector<THatchLine>& lines = run.bandLines;
  if (static_cast<int32_t>(lines.size()) > kMaxJoinLines) {
    run.result = kHatchTooManyLines;
    return;
  }
  BuildSegmentBuckets(run, low, high);
  const double d = run.d;
  std::vector<uint8_t>& used = run.used;
  used.assign(lines.size(), 0);
  for (size_t first = 0; first < lines.size() && run.result == kHatchOk; ++first) {
    if (used[first]) continue;
    used[first] = 1;
    EmitPoint(run, *run.target, kRecContourStart, lines[first].sx, lines[first].y);
    EmitPoint(run, *run.target, kRecLinePoint, lines[first].ex, lines[first].y);
    size_t current = first;
    for (;;) {
      const THatchLine& cur = lines[current];
      size_t best = lines.size();
      double bestDistance = 36.0 * d;
      for (size_t j = current + 1; j < lines.size(); ++j) {
        // Lines come in falling y (a nudged line by at most d/2): none below
        // this one can still be within 1.9 d.
        if (lines[j].y < cur.y - 2.9 * d) break;
        if (used[j] || !(std::fabs(lines[j].y - cur.y) < 1.9 * d)) continue;
        const double distance = std::hypot(lines[j].sx - cur.ex, lines[j].y - cur.y);
        if (distance < bestDistance) {
          bestDistance = distance;
          best = j;
        }
      }
      if (best == lines.size()) break;
      const THatchLine& next = lines[best];
      bool joined = false;
      if (!ConnectionCrossesContour(run, cur.ex, cur.y, next.sx, next.y)) {
        joined = true;
      } else if (next.sx >= std::min(cur.sx, cur.ex) && next.sx <= std::max(cur.sx, cur.ex) &&
                 !ConnectionCrossesContour(run, next.sx, cur.y, next.sx, next.y)) {
        EmitPoint(run, *run.target, kRecLinePoint, next.sx, cur.y);
        joined = true;
      }
      if (!joined) break;
      EmitPoint(run, *run.target, kRecLinePoint, next.sx, next.y);
      EmitPoint(run, *run.target, kRecLinePoint, next.ex, next.y);
      used[best] = 1;
      current = best;
      if (PollEscapeAbort()) {
        run.result = kHatchAborted;
        break;
      }
    }
  }
}

// --- bands -------------------------------------------------------------------------------

bool CrossesLevel(const TPointRecord& a, const TPointRecord& b, double level) {
  if (a.y == b.y) return false;
  const double t = (level - a.y) / (static_cast<double>(b.y) - a.y);
  return t >= 0.0 && t <= 1.0;
}

// A band (from high down to low, margins included) takes a segment when one
// of its ends lies in it or it crosses the band's top.
bool SegmentInBand(const TPointRecord& a, const TPointRecord& b, double high, double low) {
  const auto in = [&](const TPointRecord& r) { return r.y <= high && r.y >= low; };
  return in(a) || in(b) || CrossesLevel(a, b, high);
}

// The height range of segment k (records k-1 and k): that of its ends; of
// a segment with one end not a number, that of the other; from a finite end
// to an infinite one everything (the top test holds for every band). False
// for a segment without a finite end: no band takes it.
bool OddSegmentRange(float a, float b, float& low, float& high) {
  const bool fa = std::isfinite(a), fb = std::isfinite(b);
  if (!fa && !fb) return false;
  if (std::isinf(fa ? b : a)) {
    low = -HUGE_VALF;
    high = HUGE_VALF;
  } else {
    low = high = fa ? a : b;
  }
  return true;
}

inline bool SegmentRange(const std::vector<TPointRecord>& p, size_t k, float& low, float& high) {
  const float a = p[k - 1].y, b = p[k].y;
  if (std::isfinite(a) && std::isfinite(b)) [[likely]] {
    low = std::min(a, b);
    high = std::max(a, b);
    return true;
  }
  return OddSegmentRange(a, b, low, high);
}

// The segments by height, in buckets by their top, from the highest down
// (a counting sort in two passes over the source: no comparison sort).
void BuildBandIndex(THatchRun& run) {
  const std::vector<TPointRecord>& p = *run.source;
  const size_t n = p.size();
  // The buckets divide the rectangle's height, which holds the line points
  // (a top beyond it goes to the first or the last bucket: the buckets stay
  // in the order of falling tops), about 32 segments to a bucket.
  const double highest = run.params->upperY, lowest = run.params->lowerY;
  const size_t buckets = std::max<size_t>(1, (n - 1) / 32);
  const double scale = highest > lowest ? double(buckets) / (highest - lowest) : 0.0;
  const auto bucketOf = [&](float h) -> size_t {
    if (std::isinf(h)) return 0;
    const double v = (highest - h) * scale;
    return v >= double(buckets - 1) ? buckets - 1 : size_t(std::max(v, 0.0));
  };
  run.bucketStart.assign(buckets + 1, 0);
  run.bucketTop.assign(buckets, -HUGE_VALF);
  for (size_t k = 1; k < n; ++k) {
    float low = 0.0f, high = 0.0f;
    if (!SegmentRange(p, k, low, high)) continue;
    const size_t b = bucketOf(high);
    ++run.bucketStart[b + 1];
    run.bucketTop[b] = std::max(run.bucketTop[b], high);
  }
  for (size_t b = 0; b < buckets; ++b) run.bucketStart[b + 1] += run.bucketStart[b];
  std::vector<uint32_t>& fill = run.fill;
  fill.assign(run.bucketStart.begin(), run.bucketStart.end() - 1);
  run.byTop.resize(run.bucketStart[buckets]);
  for (size_t k = 1; k < n; ++k) {
    float low = 0.0f, high = 0.0f;
    if (!SegmentRange(p, k, low, high)) continue;
    run.byTop[fill[bucketOf(high)]++] = TBandSegment{static_cast<int32_t>(k), low, high};
  }
  run.mark.assign(n, 0);
  run.entered = 0;
  run.active.clear();
}

void AddBandPoint(THatchRun& run, const TPointRecord& record) {
  if (run.counted < kMaxBandPoints) run.points.push_back(record);
  ++run.counted;
}

// Loads the points of the band from top down to bottom, as a pass over the
// file would: the file's first point, every point that or whose predecessor
// lies in the band (with a margin of one spacing), the ends of segments
// that cross its top, and before a point that follows skipped ones the last
// skipped point. Bands come from the top down (a band taken again smaller
// keeps its top), so a segment above the band is never needed again.
void LoadBand(THatchRun& run, double top, double bottom) {
  const std::vector<TPointRecord>& p = *run.source;
  run.points.clear();
  run.counted = 0;
  const double margin = run.keepSafetyAcross ? std::max(run.d, run.g) : run.d;
  const double high = top + margin, low = bottom - margin;
  // The index's ranges are single precision: widened a little, the exact
  // test below decides.
  const double slack = 1e-6 * (1.0 + std::fabs(high) + std::fabs(low));
  const double indexHigh = high + slack, indexLow = low - slack;
  // Whole buckets enter while their highest top reaches the band; a segment
  // that enters early waits in the active list (buckets lie one below the
  // other, so the first that does not reach ends the walk).
  while (run.entered + 1 < run.bucketStart.size()) {
    const size_t b = run.entered;
    if (run.bucketStart[b] != run.bucketStart[b + 1] && !(run.bucketTop[b] >= indexLow)) break;
    const auto from = run.byTop.begin() + run.bucketStart[b];
    run.active.insert(run.active.end(), from, from + (run.bucketStart[b + 1] - run.bucketStart[b]));
    ++run.entered;
  }
  run.chosen.clear();
  size_t kept = 0;
  int32_t first = INT32_MAX, last = 0;
  for (size_t i = 0; i < run.active.size(); ++i) {
    const TBandSegment segment = run.active[i];
    const int32_t k = segment.k;
    const float segmentLow = segment.low, segmentHigh = segment.high;
    if (segmentLow > indexHigh) continue;  // above this band and every later one
    run.active[kept++] = segment;
    // Unless an end is infinite, a segment lies in the band exactly when its
    // height range meets the band's (an end inside, or across the top).
    if (segmentHigh >= indexLow && (std::isfinite(segmentHigh) ? double(segmentLow) <= high && double(segmentHigh) >= low
                                           : SegmentInBand(p[size_t(k) - 1], p[size_t(k)], high, low))) {
      run.chosen.push_back(k);
      first = std::min(first, k);
      last = std::max(last, k);
    }
  }
  run.active.resize(kept);
  // Into file order: through marks when the band's segments lie close
  // together in the file (contours drawn row by row), else sorted.
  if (!run.chosen.empty() && size_t(last - first) <= 8 * run.chosen.size() + 1024) {
    for (int32_t k : run.chosen) run.mark[size_t(k)] = 1;
    run.chosen.clear();
    for (int32_t k = first; k <= last; ++k) {
      if (!run.mark[size_t(k)]) continue;
      run.mark[size_t(k)] = 0;
      run.chosen.push_back(k);
    }
  } else {
    std::sort(run.chosen.begin(), run.chosen.end());
  }
  AddBandPoint(run, p[0]);
  int32_t previous = 0;  // the last point loaded
  for (int32_t k : run.chosen) {
    if (k - 1 != previous) AddBandPoint(run, p[size_t(k) - 1]);
    AddBandPoint(run, p[size_t(k)]);
    previous = k;
  }
}

// Widens the extents by the points of types 10 and 12 among count records
// (a coordinate that is not a number leaves them as they are).
void MeasureRecords(const TPointRecord* records, size_t count, TSourceExtents& e) {
  for (size_t i = 0; i < count; ++i) {
    const TPointRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    e.minX = std::min<double>(e.minX, r.x);
    e.maxX = std::max<double>(e.maxX, r.x);
    e.minY = std::min<double>(e.minY, r.y);
    e.maxY = std::max<double>(e.maxY, r.y);
  }
}

// Appends the rectangle as a closed contour and turns every record by alpha.
void TurnSource(std::vector<TPointRecord>& points, const THatchParams& p, bool appendRectangle, float alpha) {
  if (appendRectangle) {
    points.push_back({kRecContourStart, p.leftX, p.lowerY});
    points.push_back({kRecLinePoint, p.rightX, p.lowerY});
    points.push_back({kRecLinePoint, p.rightX, p.upperY});
    points.push_back({kRecLinePoint, p.leftX, p.upperY});
    points.push_back({kRecLinePoint, p.leftX, p.lowerY});
  }
  for (TPointRecord& r : points) {
    float x = r.x, y = r.y;  // packed fields: no references into them
    RotatePoint(x, y, alpha);
    r.x = x;
    r.y = y;
  }
}

void MakeBand(THatchRun& run, double bottom, uint8_t showProgress) {
  const THatchParams& p = *run.params;
  if (showProgress) UpdateProgressDisplay(static_cast<int32_t>(std::nearbyint(p.upperY - bottom)));
  if (run.colour >= 0) SetLinePenMode(13, run.colour);
  const double top = run.y;
  if (!p.join) {
    MakeBandLines(run, bottom);
    return;
  }
  run.bandLines.clear();
  MakeBandLines(run, bottom);
  if (run.result == kHatchOk) JoinHatchLines(run, std::min(bottom, run.y) - 3.0 * run.d, top + 3.0 * run.d);
}

// Checks the values and sets the rectangle; turns the points when the angle
// is not 0 (the result then says whether they changed).
void PrepareHatching(THatchRun& run, std::vector<TPointRecord>& points, bool& turned) {
  THatchParams& params = *run.params;
  turned = false;
  if (!(std::fabs(params.angle) < kTwoPi)) run.result = kHatchBadAngle;
  // A zero spacing (a pocket tool with tip radius 0) would never leave the
  // first line.
  if (!(params.spacing >= kMinHatchSpacing) || !std::isfinite(params.spacing)) run.result = kHatchTooDense;
  if (!(params.safety >= 0.0f) || !std::isfinite(params.safety)) params.safety = 0.0f;
  run.d = params.spacing;
  run.g = params.safety;

  // Extents of the points of types 10 and 12 (measured while the file was
  // read, or here).
  if (run.result == kHatchOk && !run.measured) MeasureRecords(points.data(), points.size(), run.extents);
  const double minX = run.extents.minX, minY = run.extents.minY, maxX = run.extents.maxX, maxY = run.extents.maxY;
  // Broken coordinates, or more lines than any machine can use, would keep
  // the scan going without end.
  if (run.result == kHatchOk &&
      (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY) ||
       std::fabs(minX) > kMaxHatchCoordinate || std::fabs(maxX) > kMaxHatchCoordinate ||
       std::fabs(minY) > kMaxHatchCoordinate || std::fabs(maxY) > kMaxHatchCoordinate))
    run.result = kHatchBadData;
  if (run.result == kHatchOk) {
    if (params.inside) {
      params.leftX = static_cast<float>(minX - 0.01);
      params.rightX = static_cast<float>(maxX + 0.01);
      params.upperY = static_cast<float>(maxY + 0.01);
      params.lowerY = static_cast<float>(minY - 0.01);
    } else if (minX < params.leftX || maxX > params.rightX || maxY > params.upperY || minY < params.lowerY) {
      run.result = kHatchRectangleTooSmall;
    }
  }
  if (run.result == kHatchOk && !params.inside &&
      (!(std::fabs(params.leftX) <= kMaxHatchCoordinate) || !(std::fabs(params.rightX) <= kMaxHatchCoordinate) ||
       !(std::fabs(params.upperY) <= kMaxHatchCoordinate) || !(std::fabs(params.lowerY) <= kMaxHatchCoordinate)))
    run.result = kHatchBadData;
  if (run.result == kHatchOk && params.angle != 0.0f) {
    const bool appendRectangle = params.inside == 0;
    params.inside = 1;
    float xs[4] = {params.leftX, params.rightX, params.rightX, params.leftX};
    float ys[4] = {params.lowerY, params.lowerY, params.upperY, params.upperY};
    double l = 10000.0, r = -10000.0, u = -10000.0, b = 10000.0;
    for (int k = 0; k < 4; ++k) {
      RotatePoint(xs[k], ys[k], -params.angle);
      l = std::min<double>(l, xs[k]);
      r = std::max<double>(r, xs[k]);
      b = std::min<double>(b, ys[k]);
      u = std::max<double>(u, ys[k]);
    }
    TurnSource(points, params, appendRectangle, -params.angle);
    turned = true;
    params.leftX = static_cast<float>(l - 0.01);
    params.rightX = static_cast<float>(r + 0.01);
    params.upperY = static_cast<float>(u + 0.01);
    params.lowerY = static_cast<float>(b - 0.01);
  }
  run.angle = params.angle;
  // Scan lines are counted before the first is made: a hostile spacing or
  // rectangle would otherwise run for hours.
  if (run.result == kHatchOk &&
      !((static_cast<double>(params.upperY) - params.lowerY) / run.d <= static_cast<double>(kMaxHatchScanLines)))
    run.result = kHatchTooManyLines;
}

// The scan lines of the prepared points into target.
void MakeAllLines(THatchRun& run, std::vector<TPointRecord>& points, uint8_t showProgress) {
  THatchParams& params = *run.params;
  run.source = &points;
  run.records = static_cast<int64_t>(points.size());
  if (showProgress) BeginProgressDisplay(static_cast<int32_t>(std::nearbyint(params.upperY - params.lowerY)));
  run.y = static_cast<double>(params.upperY) - run.d / 8.0;
  // Across the lines the first one lies the safety distance below the top
  // of the contours when d/8 below the rectangle is nearer to it (inside
  // only: outside, the rectangle's own edge is no contour).
  if (run.keepSafetyAcross && run.g > 0.0 && params.inside != 0) {
    double top = -HUGE_VAL;
    for (const TPointRecord& r : points)
      if (r.type == kRecLinePoint || r.type == kRec3DPoint) top = std::max<double>(top, r.y);
    if (top - run.g < run.y) run.y = top - run.g;
  }
  const double lower = params.lowerY;
  if (run.records < kSingleBandRecords) {
    run.points = points;
    run.counted = static_cast<int32_t>(points.size());
    if (run.y > lower) MakeBand(run, lower, showProgress);
    return;
  }
  BuildBandIndex(run);
  int32_t budget = kBandBudget;
  while (run.y > lower && run.result == kHatchOk) {
    const double height = (static_cast<double>(params.upperY) - lower) / (static_cast<double>(run.records) / budget);
    const double bottom = std::max(run.y - height, lower);
    LoadBand(run, run.y, bottom);
    if (run.counted > kMaxBandPoints - 1) {
      budget /= 2;
      if (budget < kLeastBandBudget) run.result = kHatchTooDense;
      continue;
    }
    MakeBand(run, bottom, showProgress);
  }
}

// Reads the file through a small block that stays in the cache, so the
// source is written once instead of zero-filled and then overwritten. What
// a failed read leaves is the same: the records read, then zeros. The
// extents of the records read are taken from the block while it is at hand.
bool ReadWholePointFile(plat::TPasFile& file, int64_t records, std::vector<TPointRecord>& points,
                        std::vector<TPointRecord>& block, TSourceExtents& extents) {
  points.clear();
  points.reserve(static_cast<size_t>(records));
  block.resize(static_cast<size_t>(std::min<int64_t>(kFileBlock, records)));
  for (int64_t at = 0; at < records;) {
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(kFileBlock, records - at));
    uint32_t read = 0;
    plat::Seek(file, at);
    BlockReadQuiet(file, block.data(), want, read);
    MeasureRecords(block.data(), std::min(read, want), extents);
    points.insert(points.end(), block.begin(), block.begin() + std::min(read, want));
    if (read != want) {
      points.resize(static_cast<size_t>(records));
      return false;
    }
    at += read;
  }
  return true;
}

bool WriteWholePointFile(plat::TPasFile& file, const std::vector<TPointRecord>& points) {
  for (size_t at = 0; at < points.size();) {
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(kFileBlock, points.size() - at));
    uint32_t written = 0;
    plat::Seek(file, static_cast<int64_t>(at));
    BlockWriteQuiet(file, points.data() + at, want, written);
    if (written != want) return false;
    at += written;
  }
  return true;
}

}  // namespace

// --- entry points ------------------------------------------------------------------------

void RotatePoint(float& x, float& y, float alpha) {
  if (alpha == 0.0f) return;
  const float r = std::sqrt(x * x + y * y);
  float theta;
  if (x == 0.0f)
    theta = y >= 0.0f ? 1.5707963f : -1.5707963f;
  else
    theta = std::atan(y / x) + (x < 0.0f ? 3.14159265f : 0.0f);
  x = r * std::cos(theta + alpha);
  y = r * std::sin(theta + alpha);
}

void HatchContourPoints(std::vector<TPointRecord>& points, std::vector<TPointRecord>& lines, int16_t colour,
                        THatchParams& params, uint8_t showProgress, uint8_t& result, bool keepSafetyAcross) {
  result = kHatchOk;
  if (points.empty()) {
    result = kHatchEmptySource;
    return;
  }
  THatchRun run;
  const THatchBufferLoan loan(run);
  run.params = &params;
  run.colour = colour;
  run.keepSafetyAcross = keepSafetyAcross;
  run.target = &lines;
  bool turned = false;
  PrepareHatching(run, points, turned);
  if (run.result == kHatchOk) MakeAllLines(run, points, showProgress);
  result = run.result;
}

void HatchContourFile(const std::string& source, const std::string& target, int16_t colour, THatchParams& params,
                      uint8_t showProgress, uint8_t& result, bool keepSafetyAcross) {
  result = kHatchOk;
  THatchRun run;
  const THatchBufferLoan loan(run);
  run.params = &params;
  run.colour = colour;
  run.keepSafetyAcross = keepSafetyAcross;
  plat::TPasFile file;
  plat::Assign(file, source);
  ResetFileQuiet(file, kPointRecordSize, 2);
  if (file.state < plat::kFileInput) {
    result = kHatchEmptySource;
    return;
  }
  const int64_t records = plat::FileSize(file);
  if (records <= 0) {
    CloseFileQuiet(file);
    result = kHatchEmptySource;
    return;
  }
  std::vector<TPointRecord>& points = run.read;
  const bool read = ReadWholePointFile(file, records, points, run.block, run.extents);
  run.measured = true;
  bool turned = false;
  if (!read) {
    // Checked in the order of the values first, as a pass over the file would.
    PrepareHatching(run, points, turned);
    if (run.result == kHatchOk || run.result == kHatchBadData || run.result == kHatchRectangleTooSmall ||
        run.result == kHatchTooManyLines)
      run.result = kHatchEmptySource;
  } else {
    PrepareHatching(run, points, turned);
  }
  // The source is turned in place (the callers pass a scratch copy).
  if (read && turned && !WriteWholePointFile(file, points)) {
    ShowMessageNumber(8);
    run.result = kHatchAborted;
  }
  CloseFileQuiet(file);
  if (run.result != kHatchOk) {
    result = run.result;
    return;
  }
  plat::TPasFile out;
  plat::Assign(out, target);
  RewriteFileQuiet(out, kPointRecordSize);
  if (out.state < plat::kFileInput) {
    ShowMessageNumber(8);
    result = kHatchAborted;
    return;
  }
  std::vector<TPointRecord>& lines = run.made;
  run.target = &lines;
  MakeAllLines(run, points, showProgress);
  // The lines made so far are written also when a band failed.
  if (!WriteWholePointFile(out, lines)) {
    ShowMessageNumber(8);
    run.result = kHatchAborted;
  }
  CloseFileQuiet(out);
  result = run.result;
}

void CopyContoursAsHatchPoints(const std::string& source, const std::string& target, int16_t colour) {
  constexpr const char* kLinesOfSource = "VekH2R0.TMP";
  ConvertCurvesToLines(source, kLinesOfSource, -1, 0);
  CopyOrAppendRecordFile(kLinesOfSource, target, kCopyNew | kCopyDropAttributes, colour);
  DeleteFileQuiet(kLinesOfSource);
}

void HatchContoursInPlace(const std::string& file, int16_t colour, float d) {
  CopyContoursAsHatchPoints(file, kHatchSourceFile, colour);
  THatchParams params;
  params.inside = 1;
  params.join = 1;
  params.oneWay = 0;
  params.spacing = d;
  params.safety = d / 2.0f;
  params.angle = 0.0f;
  uint8_t result = kHatchOk;
  HatchContourFile(kHatchSourceFile, kHatchLinesFile, colour, params, 1, result);
  if (result == kHatchOk) {
    // The lines go before the contours in one whole rewrite: a disk that
    // fills leaves the file with its contours as it was.
    constexpr const char* kLinesAsVectors = "VekAR12.TMP";
    const std::vector<TVectorRecord> contours = ReadAllVectorRecords(file);
    ConvertPointFileToVectorFile(kHatchLinesFile, kLinesAsVectors, false);
    std::vector<TVectorRecord> records = ReadAllVectorRecords(kLinesAsVectors);
    const size_t lines = records.size();
    DeleteFileQuiet(kLinesAsVectors);
    const bool whole = int64_t(contours.size()) * int64_t(sizeof(TVectorRecord)) == GetFileByteSizeQuiet(file) &&
                       int64_t(lines) * int64_t(sizeof(TPointRecord)) == GetFileByteSizeQuiet(kHatchLinesFile);
    records.insert(records.end(), contours.begin(), contours.end());
    if (whole && lines > 0) RewriteFileWhole(file, records);
  }
  DeleteFileQuiet(kHatchSourceFile);
  DeleteFileQuiet(kHatchLinesFile);
}

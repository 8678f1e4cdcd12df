// The relief along guide curves.
// Sections: the record; the curves; the computation; the curve tools; the
// dialog; entry and replay.
#include "relief/operations/guide_curve_relief.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "cad/point_entry.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/nearest_segments.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgGuideTitle = 2566, kMsgGuideAdd = 2567, kMsgGuideMove = 2568, kMsgGuideDelete = 2569,
                  kMsgGuideScroll = 2137, kMsgGuideType = 2138, kMsgPolylineLower = 1969, kMsgGuideCellStep = 1974,
                  kMsgGuideSmoothing = 2163, kMsgGuideChoice = 1030, kMsgGuideHeight = 8337;
constexpr int16_t kMsgGuidePickMove = 2135, kMsgGuidePickScroll = 2136, kMsgGuidePickType = 2134,
                  kMsgGuideMoveTo = 727, kMsgGuideDeleteQuestion = 2565,
                  kMsgGuidePickDelete = 9434;  // 134 answers "Behalten" elsewhere
constexpr int16_t kGuideProfileMessages[3] = {2570, 2571, 2572};
constexpr const char* kGuideProfileKeys[3] = {"RelLLin", "RelLParab", "RelLCUBIC"};
constexpr int kGuideValueRow = 6;
constexpr double kGuideNearestLimit = 10000.0;       // mm: a control point farther away is not caught
constexpr double kGuideContourBoundSquare = 1e8;     // the contour search starts from 10^4 mm
constexpr float kGuideMoveTolerance = 0.001f;        // mm: a point put down here did not move
constexpr float kGuideNewHeight = 0.5f;              // the heights of a new curve
constexpr double kGuideScrollStep = 1.0 / 30.0;      // mm per scroll position
constexpr float kGuideSpinStep = 0.1f;
constexpr float kGuideTypedHeightLimit = 99999.0f;  // the typing popup's own limits
constexpr int kGuideMarkColour = 12;
constexpr uint8_t kGuideEditMarkKind = 7;
constexpr uint8_t kGuideMarkKinds[4] = {1, 2, 2, 4};  // P0, C1, C2, P3
constexpr int kGuideHeightCirclePoints = 40;
constexpr int kGuidePenDotted = 4;
constexpr uint16_t kGuideDottedPattern = 0x3333;
constexpr uint8_t kPolylineRowGreyed = 3;
constexpr int kGuideWheelNotch = 120;
constexpr uint8_t kGuideSpinPick = 9, kGuideSpinCancel = 3;
constexpr uint16_t kPolylineModeFlags = kPolylineModeRows;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

struct TPolylineLine {
  TPolylineReliefParams params;
  std::array<TParamSlot, 6> Slots() {
    return {RealSlot(params.lowerLimit), ModeSlot(params.mode),       ByteSlot(params.profile),
            ByteSlot(params.cellStep),   ByteSlot(params.smoothing), ByteSlot(params.curveChoice)};
  }
};

}  // namespace

void ReadPolylineReliefParams(int32_t n, TPolylineReliefParams& params) {
  TPolylineLine line;
  ReadParamSlots(n, kGuideReliefKeyword, line.Slots());
  TPolylineReliefParams& p = line.params;
  if (!std::isfinite(p.lowerLimit)) p.lowerLimit = 0;
  if (p.cellStep == 0) p.cellStep = 1;
  p.cellStep = std::min(p.cellStep, kGuideCellStepMax);
  p.smoothing = std::min(p.smoothing, kGuideSmoothingMax);
  if (p.profile < 0 || p.profile > 2) p.profile = 0;
  if (p.curveChoice != 2) p.curveChoice = 1;
  params = p;
}

bool WritePolylineReliefParams(const std::string& vectorFile, const TPolylineReliefParams& params) {
  TPolylineLine line;
  line.params = params;
  return WriteParamSlots(vectorFile, kGuideReliefKeyword, line.Slots());
}

// --- the curves ---------------------------------------------------------------------------------

int GuideCurveSegments() { return std::clamp<int>(CurvePointCount, 1, kGuideSegmentsMax); }

TVectorRecord ExpandGuideCurvePoint(const TGuideCurve& c, int k, int n) {
  const double t = n > 0 ? double(k) / n : 0, u = 1 - t;
  const double w[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < 4; ++i) {
    x += w[i] * double(c.p[i].x);
    y += w[i] * double(c.p[i].y);
    z += w[i] * double(c.p[i].z);
  }
  return {kRecLinePoint, float(x), float(y), float(z)};
}

namespace {

// A height as a curve keeps it (by value: record fields are packed).
float KeptGuideHeight(float z) {
  return std::isfinite(z) ? std::clamp(z, -kGuideCurveHeightLimit, kGuideCurveHeightLimit) : 0;
}

}  // namespace

std::vector<TGuideCurve> ReadGuideCurves(const std::string& name) {
  std::vector<TVectorRecord> records;
  std::vector<TGuideCurve> curves;
  if (!ReadVectorRecords(name, int64_t(kGuideCurveMax) * 5, records)) return curves;
  for (size_t i = 0; i + 5 <= records.size() && curves.size() < size_t(kGuideCurveMax); i += 5) {
    TGuideCurve c;
    for (int k = 0; k < 4; ++k) {
      TVectorRecord r = records[i + 1 + size_t(k)];
      // A hostile file's point that is no number would poison every cell.
      if (!std::isfinite(r.x)) r.x = 0;
      if (!std::isfinite(r.y)) r.y = 0;
      r.z = KeptGuideHeight(r.z);
      r.type = kRec3DPoint;
      c.p[k] = r;
    }
    curves.push_back(c);
  }
  return curves;
}

bool WriteGuideCurves(const std::string& name, const std::vector<TGuideCurve>& curves) {
  std::vector<TVectorRecord> records;
  for (const TGuideCurve& c : curves) {
    records.push_back({kRecContourStart, c.p[0].x, c.p[0].y, 0});
    for (const TVectorRecord& p : c.p) {
      records.push_back({kRec3DPoint, p.x, p.y, KeptGuideHeight(p.z)});
    }
  }
  return WriteVectorRecords(name, records.data(), records.size(), false);
}

void FindNearestControlPoint(const std::vector<TGuideCurve>& curves, double x, double y, int& curve, int& point) {
  curve = -1;
  point = -1;
  double best = kGuideNearestLimit;
  for (size_t i = 0; i < curves.size(); ++i) {
    if (curves[i].p[0].type == 0) continue;
    for (int k = 0; k < 4; ++k) {
      const double d = std::hypot(double(curves[i].p[k].x) - x, double(curves[i].p[k].y) - y);
      if (d < best) {
        best = d;
        curve = int(i);
        point = k + 1;
      }
    }
  }
}

float ScrolledGuideHeight(float z, int32_t p, int32_t q) {
  const double start = std::isfinite(z) ? double(z) : 0;
  const double moved = kGuideScrollStep * (std::nearbyint(start / kGuideScrollStep) + double(p - q));
  return float(std::clamp(moved, -double(kGuideCurveHeightLimit), double(kGuideCurveHeightLimit)));
}

// --- the computation ------------------------------------------------------------------------------

double BlendGuideHeight(double a, double b, double z, int profile) {
  const double c = a + b;
  if (c == 0 || !std::isfinite(c)) return 0;
  switch (profile) {
    case 1: {
      const double f = b / c;
      return z * (1 - f * f);
    }
    case 2: {
      const double e = a / c;
      return z * (3 * e * e - 2 * e * e * e);
    }
    default: return a > 0 ? z * a / c : 0;
  }
}

namespace {

// One curve's part of the curve walk with its box, lowest and highest
// point, and its pieces of kGuideChunkSegments segments [chunkFrom, chunkTo).
struct TGuideCurveSpan {
  size_t from = 0, to = 0, chunkFrom = 0, chunkTo = 0;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, topZ = -HUGE_VAL, lowZ = HUGE_VAL;
};

// Curve choice 2 over the cells of a square block (kGuideCurveBlockLevel
// of the contour scan's blocks): the curves that can give a cell of it its
// height, each with its segments that can be its nearest there. The blend
// rises with the edge distance a and the height z and falls with the curve
// distance b. In the block a lies within the scan's range, cut into
// kGuideRangeParts parts; b lies within rho (the half diagonal) of the
// curve's distance from the centre, and so does each segment's distance; z
// lies between the heights of the segments that can be nearest. In a part
// from a0 to a1 a curve gives at least its blend at a0 with its farthest
// distance and lowest height, and at most the greatest blend at a1 of its
// segments, each at its least distance and highest height: a curve whose
// most stays below another's least in every part never gives a cell of the
// block its height. A cell walks the curves of its part whose most at the
// cell can beat the height found, each over its own segments only, which
// gives the walk's result exactly (a segment farther than b + 2 rho from
// the centre measures more than the nearest everywhere in the block).
constexpr int kGuideCurveBlockLevel = 3;   // blocks of 16 cells
constexpr int kGuideCurveCoarseLevel = 2;  // of 32 cells: their curves the only ones a small block measures
constexpr int kGuideRangeParts = 8;
// The range widened by this many cells: the edge distance of a cell comes
// from the field, which may stray from the scan's exact bounds.
constexpr double kGuideRangeMarginCells = 0.5;
constexpr double kGuideBoundSlack = 1e-9;
constexpr double kGuideHalfDiagonal = 0.70710678118654752 * (1 + 1e-6);  // of a block's side, a hair more

// A curve of a block: its distance from the centre (centreB) and from any
// cell of it (nearB to farB), its height at the nearest place (lowZ to
// highZ), the parts of the range where it can win (bit i for part i) and
// its segments that can be nearest.
struct TGuideBlockCurve {
  uint32_t curve = 0, from = 0, count = 0;  // segments: the block's [from, from + count)
  uint32_t parts = 0;
  double centreB = 0, nearB = 0, farB = 0, lowZ = 0, highZ = 0;
  double key = 0;  // its least in the middle of the range: the likely winners first
};

struct TGuideBlock {
  double cx = 0, cy = 0;
  double least = 0, most = HUGE_VAL;  // the edge distances of its cells
  double step = 0;                    // of a part; 0: the range unbounded, every curve in every part
  std::vector<TGuideBlockCurve> curves;
  std::vector<uint32_t> segments;  // curve segments, ascending for each curve
};

double GuideBelow(double v) { return v * (1 - kGuideBoundSlack) - kGuideBoundSlack; }
double GuideAbove(double v) { return v * (1 + kGuideBoundSlack) + kGuideBoundSlack; }

// The blocks of two block rows over the box the cells lie in, as the
// scans keep theirs, and the work lists of a build.
struct TGuideCurveBlocks {
  int level = kGuideCurveBlockLevel;
  double side = 0, minY = 0, maxY = 0;
  int64_t firstColumn = 0, columns = 0;
  int64_t rows[2] = {INT64_MIN, INT64_MIN};
  std::vector<TGuideBlock> blocks[2];
  std::vector<uint8_t> built[2];
  std::vector<std::pair<double, uint32_t>> order;  // a curve's most by its box and the curve
  std::vector<double> mosts;                       // of each curve measured: its most in each part
  std::vector<std::pair<double, double>> pieces;   // of the curve measured: a segment's least distance and highest height
};


// A piece of a curve's segments [from, to) with its box.
constexpr size_t kGuideChunkSegments = 8;
constexpr size_t kGuideChunksMax = (kGuideSegmentsMax + 1 + kGuideChunkSegments - 1) / kGuideChunkSegments;
struct TGuideChunk {
  size_t from = 0, to = 0;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
};

struct TGuideScene {
  TNearestSegments contours, curves;
  std::vector<TGuideCurveSpan> spans;
  std::vector<TGuideChunk> chunks;
  int profile = 0;
  uint8_t curveChoice = 1;
  bool indexed = true;
  // The scans of an indexed scene (cells asked row by row share their
  // work): the contours and, for curve choice 1, the curves; for choice 2
  // the curve blocks over the contour scan's blocks of the cell size.
  std::unique_ptr<TNearestCells> contourCells, curveCells;
  TGuideCurveBlocks curveBlocks, coarseBlocks;
  double cell = 0;
};

// Curve segments: per curve its first point, then its n pieces.
void BuildGuideCurveWalk(TGuideScene& scene, const std::vector<TGuideCurve>& curves, int n) {
  assert(n >= 1 && n <= kGuideSegmentsMax);
  std::array<TVectorRecord, kGuideSegmentsMax + 1> points;
  for (const TGuideCurve& c : curves) {
    for (int k = 0; k <= n; ++k) points[size_t(k)] = ExpandGuideCurvePoint(c, k, n);
    TGuideCurveSpan span;
    span.from = scene.curves.segments.size();
    const TVectorRecord& first = points[0];
    scene.curves.segments.push_back({first.x, first.y, first.z, first.x, first.y, first.z});
    for (int k = 1; k <= n; ++k) {
      const TVectorRecord &a = points[size_t(k - 1)], &b = points[size_t(k)];
      scene.curves.segments.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
    }
    for (int k = 0; k <= n; ++k) {
      const TVectorRecord& p = points[size_t(k)];
      span.minX = std::min(span.minX, double(p.x)), span.maxX = std::max(span.maxX, double(p.x));
      span.minY = std::min(span.minY, double(p.y)), span.maxY = std::max(span.maxY, double(p.y));
      span.topZ = std::max(span.topZ, double(p.z)), span.lowZ = std::min(span.lowZ, double(p.z));
    }
    span.to = scene.curves.segments.size();
    span.chunkFrom = scene.chunks.size();
    for (size_t from = span.from; from < span.to; from += kGuideChunkSegments) {
      TGuideChunk chunk;
      chunk.from = from, chunk.to = std::min(from + kGuideChunkSegments, span.to);
      for (size_t i = chunk.from; i < chunk.to; ++i) {
        const TNearestSegment& t = scene.curves.segments[i];
        chunk.minX = std::min({chunk.minX, t.ax, t.bx}), chunk.maxX = std::max({chunk.maxX, t.ax, t.bx});
        chunk.minY = std::min({chunk.minY, t.ay, t.by}), chunk.maxY = std::max({chunk.maxY, t.ay, t.by});
      }
      scene.chunks.push_back(chunk);
    }
    span.chunkTo = scene.chunks.size();
    scene.spans.push_back(span);
  }
}

// The squared distance of (qx, qy) from a piece's box, a hair less for
// rounding: never more than any of its segments measures there.
double GuideChunkSquare(const TGuideChunk& c, double qx, double qy) {
  const double dx = std::max({c.minX - qx, 0.0, qx - c.maxX}), dy = std::max({c.minY - qy, 0.0, qy - c.maxY});
  return (dx * dx + dy * dy) * (1 - 1e-9);
}

// The pieces of a curve by their boxes' distance from (qx, qy), nearest first.
size_t SortGuideChunks(const TGuideScene& scene, const TGuideCurveSpan& s, double qx, double qy,
                       std::array<std::pair<double, size_t>, kGuideChunksMax>& order) {
  size_t n = 0;
  for (size_t c = s.chunkFrom; c < s.chunkTo && n < order.size(); ++c) {
    order[n] = {GuideChunkSquare(scene.chunks[c], qx, qy), c};
    for (size_t j = n++; j > 0 && order[j].first < order[j - 1].first; --j) std::swap(order[j], order[j - 1]);
  }
  return n;
}

// A curve's nearest as the walk over its segments finds it (of equal ones
// the earliest), and the segment (when asked): a piece whose box lies
// beyond the nearest found so far is not walked.
TNearestHit NearestOnGuideCurve(const TGuideScene& scene, const TGuideCurveSpan& s, double qx, double qy,
                                size_t* segment = nullptr) {
  std::array<std::pair<double, size_t>, kGuideChunksMax> order;
  const size_t n = SortGuideChunks(scene, s, qx, qy, order);
  TNearestHit best{HUGE_VAL, 0};
  size_t found = SIZE_MAX;
  for (size_t c = 0; c < n && !(order[c].first > best.square); ++c) {
    const TGuideChunk& chunk = scene.chunks[order[c].second];
    for (size_t i = chunk.from; i < chunk.to; ++i) {
      const TNearestHit h = MeasureNearestSegment(scene.curves.segments[i], qx, qy);
      if (h.square < best.square || (h.square == best.square && i < found)) best = h, found = i;
    }
  }
  if (segment != nullptr) *segment = found;
  return best;
}

// The place on the segment that MeasureNearestSegment measures.
void NearestSegmentPlace(const TNearestSegment& s, double qx, double qy, double& px, double& py) {
  const double vx = s.bx - s.ax, vy = s.by - s.ay, vv = vx * vx + vy * vy;
  if (vv > 0) {
    const double f = ((qx - s.ax) * vx + (qy - s.ay) * vy) / vv;
    if (f >= 0 && f <= 1) {
      px = s.ax + f * vx, py = s.ay + f * vy;
      return;
    }
  }
  px = s.bx, py = s.by;
}

double GuideBoxDistance(const TGuideCurveSpan& s, double x0, double y0, double x1, double y1) {
  const double dx = std::max({s.minX - x1, 0.0, x0 - s.maxX}), dy = std::max({s.minY - y1, 0.0, y0 - s.maxY});
  return std::hypot(dx, dy);
}

// The most a curve can give a cell at edge distance a: its highest point
// at the distance of its box (the blend rises with z and falls with b).
double GuideCurveCeiling(const TGuideCurveSpan& s, const TGuideScene& scene, double a, double qx, double qy) {
  return BlendGuideHeight(a, GuideBoxDistance(s, qx, qy, qx, qy), s.topZ, scene.profile);
}

// The start of part i of the block's range (i = kGuideRangeParts: its end).
double GuidePartStart(const TGuideBlock& b, int i) {
  return i >= kGuideRangeParts ? b.most : b.least + double(i) * b.step;
}

// The part holding edge distance a as a bit; every bit for an unbounded
// range, none for a beyond the range.
uint32_t GuidePartOf(const TGuideBlock& b, double a) {
  if (b.step == 0) return b.least <= b.most ? ~0u : 0u;
  if (!(a >= b.least && a <= b.most)) return 0;
  int i = int(std::clamp(std::floor((a - b.least) / b.step), 0.0, double(kGuideRangeParts - 1)));
  while (i > 0 && a < GuidePartStart(b, i)) --i;
  while (i + 1 < kGuideRangeParts && a > GuidePartStart(b, i + 1)) ++i;
  return 1u << i;
}

// Whether curve k stays below curve j at every edge distance from a0 to
// a1 in the block. The blend is z e^p f(e) with e = a / (a + b) and f
// falling (straight: p 1, f 1; parabola: p 1, f 2 - e; S-curve: p 2,
// f 3 - 2e), so that k's most over j's least is at most their heights'
// ratio, times ((a + bj) / (a + bk))^p at the end where it is greater (it
// is monotone in a), times f(ek at a0) / f(ej at a1).
bool GuideCurveStaysBelow(int profile, const TGuideBlockCurve& k, const TGuideBlockCurve& j, double a0, double a1) {
  const double bk = k.nearB, bj = j.farB;
  auto power = [profile](double v) { return profile == 2 ? v * v : v; };
  auto shape = [profile](double e) { return profile == 1 ? 2 - e : profile == 2 ? 3 - 2 * e : 1.0; };
  const double ends = std::max(power((a0 + bj) / (a0 + bk)), power((a1 + bj) / (a1 + bk)));
  const double ratio = k.highZ / j.lowZ * ends * shape(a0 / (a0 + bk)) / shape(a1 / (a1 + bj));
  return j.lowZ > 0 && GuideAbove(ratio) < 1;  // not a number: not below
}

// The parts' floors and leaders: in each part the greatest least of the
// curves measured and the curve that gives it in the part's middle.
struct TGuidePartBounds {
  double floors[kGuideRangeParts] = {};
  double leading[kGuideRangeParts] = {};
  size_t leaders[kGuideRangeParts];
  TGuidePartBounds() { std::fill(std::begin(leaders), std::end(leaders), SIZE_MAX); }
  void Add(const TGuideScene& scene, const TGuideBlock& block, size_t n) {
    const TGuideBlockCurve& c = block.curves[n];
    if (!(c.lowZ > 0) || !(block.step > 0)) return;
    for (int i = 0; i < kGuideRangeParts; ++i) {
      const double a0 = GuidePartStart(block, i), a1 = GuidePartStart(block, i + 1);
      floors[i] = std::max(floors[i], GuideBelow(BlendGuideHeight(a0, c.farB, c.lowZ, scene.profile)));
      const double middle = BlendGuideHeight((a0 + a1) / 2, c.farB, c.lowZ, scene.profile);
      if (leaders[i] == SIZE_MAX || middle > leading[i]) leading[i] = middle, leaders[i] = n;
    }
  }
  // Whether a curve of the given least distance and highest height (most:
  // its most at the part's end) stays below in part i; n: the curve's own
  // place, never measured against itself.
  bool Below(const TGuideScene& scene, const TGuideBlock& block, int i, const TGuideBlockCurve& c, double most,
             size_t n) const {
    if (most < floors[i]) return true;
    return leaders[i] != SIZE_MAX && leaders[i] != n &&
           GuideCurveStaysBelow(scene.profile, c, block.curves[leaders[i]], GuidePartStart(block, i),
                                GuidePartStart(block, i + 1));
  }
  bool BelowEverywhere(const TGuideScene& scene, const TGuideBlock& block, const TGuideBlockCurve& c) const {
    if (!(block.step > 0)) return false;
    for (int i = 0; i < kGuideRangeParts; ++i) {
      const double most = GuideAbove(BlendGuideHeight(GuidePartStart(block, i + 1), c.nearB, c.highZ, scene.profile));
      if (!Below(scene, block, i, c, most, SIZE_MAX)) return false;
    }
    return true;
  }
};

// The curves that can win in some part kept, their segments moved up
// behind each other; the likely winners first. In a part a curve is left
// out when its most stays below the greatest least there, or below the
// part's leader at every edge distance of the part.
void KeepWinningGuideCurves(const TGuideScene& scene, const TGuideCurveBlocks& blocks, const TGuidePartBounds& bounds,
                            TGuideBlock& block) {
  const bool bounded = block.step > 0;
  const double middle = GuidePartStart(block, kGuideRangeParts / 2);
  size_t kept = 0;
  uint32_t written = 0;
  for (size_t n = 0; n < block.curves.size(); ++n) {
    TGuideBlockCurve c = block.curves[n];
    c.parts = bounded ? 0 : ~0u;
    for (int i = 0; i < kGuideRangeParts && bounded; ++i)
      if (!bounds.Below(scene, block, i, c, blocks.mosts[n * kGuideRangeParts + size_t(i)], n)) c.parts |= 1u << i;
    if (c.parts == 0 || !(c.highZ > 0)) continue;
    if (written != c.from)
      std::copy(block.segments.begin() + c.from, block.segments.begin() + c.from + c.count,
                block.segments.begin() + written);
    c.from = written, written += c.count;
    c.key = !bounded ? -c.centreB : c.lowZ > 0 ? BlendGuideHeight(middle, c.farB, c.lowZ, scene.profile) : 0;
    block.curves[kept++] = c;
  }
  block.curves.resize(kept);
  block.segments.resize(written);
  std::sort(block.curves.begin(), block.curves.end(), [](const TGuideBlockCurve& p, const TGuideBlockCurve& q) {
    return p.key > q.key || (p.key == q.key && p.curve < q.curve);
  });
}

// The curve's nearest to the block's centre over the given segments (null:
// its own, through its pieces), and its segment.
TNearestHit NearestToGuideBlock(const TGuideScene& scene, const TGuideBlock& block, uint32_t k, const uint32_t* from,
                                uint32_t count, size_t& found) {
  found = SIZE_MAX;
  if (from == nullptr) return NearestOnGuideCurve(scene, scene.spans[k], block.cx, block.cy, &found);
  TNearestHit nearest;
  for (uint32_t n = 0; n < count; ++n) {
    const TNearestHit h = MeasureNearestSegment(scene.curves.segments[from[n]], block.cx, block.cy);
    if (h.square < nearest.square) nearest = h, found = from[n];
  }
  return nearest;
}

// The curve measured about the block's centre c over the given segments
// (null: its own, through its pieces), where its nearest is found (on
// segment found): its distance b there, its segments that can be nearest
// in the block (appended to the block's) with their heights, and its most
// at the end of each part (appended to the work list). A cell q of the
// block lies within rho of c; its nearest place x lies no farther from q
// than p, the nearest place of c, so that |x - c|^2 - b^2 <= 2 rho |x - p|:
// a segment whose distance from c is too great for this at either end's
// distance from p holds no nearest place.
TGuideBlockCurve MeasureGuideBlockCurve(const TGuideScene& scene, TGuideCurveBlocks& blocks, TGuideBlock& block,
                                        uint32_t k, const uint32_t* from, uint32_t count, double rho,
                                        const TNearestHit& nearest, size_t found) {
  const std::vector<TNearestSegment>& segments = scene.curves.segments;
  const TGuideCurveSpan& s = scene.spans[k];
  const double cx = block.cx, cy = block.cy;
  double px = cx, py = cy;
  if (found < segments.size()) NearestSegmentPlace(segments[found], cx, cy, px, py);
  const double b = std::sqrt(nearest.square), square = (px - cx) * (px - cx) + (py - cy) * (py - cy);
  const double slack = kGuideBoundSlack * (square + rho * rho + cx * cx + cy * cy + 1);
  TGuideBlockCurve c;
  c.curve = k, c.centreB = b, c.nearB = std::max(0.0, GuideBelow(b - rho)), c.farB = GuideAbove(b + rho);
  c.lowZ = HUGE_VAL, c.highZ = -HUGE_VAL;
  c.from = uint32_t(block.segments.size());
  blocks.pieces.clear();
  auto offer = [&](uint32_t n) {
    const TNearestSegment& t = segments[n];
    const double d = SegmentDistance(t, cx, cy);
    const double end = std::max((t.ax - px) * (t.ax - px) + (t.ay - py) * (t.ay - py),
                                (t.bx - px) * (t.bx - px) + (t.by - py) * (t.by - py));
    if (!(d * d - square <= GuideAbove(2 * rho * std::sqrt(end)) + slack)) return;
    block.segments.push_back(n);
    c.lowZ = std::min({c.lowZ, t.az, t.bz}), c.highZ = std::max({c.highZ, t.az, t.bz});
    const double z = std::max(t.az, t.bz);
    if (z > 0) blocks.pieces.push_back({std::max(c.nearB, GuideBelow(d - rho)), z});
  };
  if (from != nullptr) {
    for (uint32_t n = 0; n < count; ++n) offer(from[n]);
  } else {
    const double reach = GuideAbove(b + 2 * rho);  // no nearest place lies farther from c
    for (size_t p = s.chunkFrom; p < s.chunkTo; ++p) {
      const TGuideChunk& chunk = scene.chunks[p];
      if (GuideChunkSquare(chunk, cx, cy) > reach * reach) continue;  // every segment of it lies beyond
      for (size_t n = chunk.from; n < chunk.to; ++n) offer(uint32_t(n));
    }
  }
  c.count = uint32_t(block.segments.size()) - c.from;
  for (int i = 0; i < kGuideRangeParts; ++i) {
    const double a = GuidePartStart(block, i + 1);
    double most = 0;
    for (const auto& [d, z] : blocks.pieces) most = std::max(most, BlendGuideHeight(a, d, z, scene.profile));
    blocks.mosts.push_back(GuideAbove(most));
  }
  return c;
}

const TGuideBlock* GuideCurveBlock(TGuideScene& scene, TGuideCurveBlocks& b, double qx, double qy);

// The block's edge distance range: the field's distances over it (else the
// scan's bounds) widened by the margin, within the coarse block's range for
// a small block. A cell whose edge distance lies beyond it (where the field
// strays) is answered by every curve.
void SetGuideBlockRange(TGuideScene& scene, const TGuideCurveBlocks& blocks, const TGuideBlock* source,
                        TGuideBlock& block) {
  double least = 0, most = HUGE_VAL;
  if (!scene.contourCells->FieldDistanceRange(block.cx, block.cy, blocks.side * kGuideHalfDiagonal, least, most))
    scene.contourCells->Scan().DistanceRange(blocks.level, block.cx, block.cy, least, most);
  least = std::min(least, std::sqrt(kGuideContourBoundSquare));  // the contour search's own cap
  const double margin = kGuideRangeMarginCells * scene.cell;
  block.least = std::max(0.0, least - margin), block.most = most + margin;
  if (source != nullptr) block.least = std::max(block.least, source->least), block.most = std::min(block.most, source->most);
  block.step = std::isfinite(block.most) && block.least <= block.most ? (block.most - block.least) / kGuideRangeParts : 0;
}

// The curves that can win in the block and their segments: a small block's
// from its coarse block's, a coarse block's from every curve. A curve that
// stays below in every part, by its box or by its distance from the centre
// with its highest height, is not measured further.
void BuildGuideCurveBlock(TGuideScene& scene, TGuideCurveBlocks& blocks, int64_t bx, int64_t by, TGuideBlock& block) {
  const double side = blocks.side, pad = side * 1e-6;  // a cell's place rounded into the block
  const double x0 = double(bx) * side, y0 = double(by) * side;
  const double rho = side * kGuideHalfDiagonal;
  const TGuideBlock* source = &blocks != &scene.coarseBlocks
                                  ? GuideCurveBlock(scene, scene.coarseBlocks, x0 + side / 2, y0 + side / 2)
                                  : nullptr;
  if (source != nullptr && source->curves.size() <= 1) {
    block = *source;  // nothing to choose between: the coarse block answers its cells
    return;
  }
  block.cx = x0 + side / 2, block.cy = y0 + side / 2;
  block.curves.clear();
  block.segments.clear();
  SetGuideBlockRange(scene, blocks, source, block);
  TGuidePartBounds bounds;
  blocks.mosts.clear();
  auto measure = [&](uint32_t k, const uint32_t* from, uint32_t count, double topZ) {
    size_t found = SIZE_MAX;
    const TNearestHit nearest = NearestToGuideBlock(scene, block, k, from, count, found);
    TGuideBlockCurve rough;
    rough.nearB = std::max(0.0, GuideBelow(std::sqrt(nearest.square) - rho)), rough.highZ = topZ;
    if (bounds.BelowEverywhere(scene, block, rough)) return;
    block.curves.push_back(MeasureGuideBlockCurve(scene, blocks, block, k, from, count, rho, nearest, found));
    bounds.Add(scene, block, block.curves.size() - 1);
  };
  auto box = [&](const TGuideCurveSpan& s) {
    return GuideBoxDistance(s, x0 - pad, y0 - pad, x0 + side + pad, y0 + side + pad);
  };
  if (source != nullptr) {
    for (const TGuideBlockCurve& c : source->curves)
      measure(c.curve, source->segments.data() + c.from, c.count, c.highZ);
  } else {
    // By their boxes, the greatest most first.
    blocks.order.clear();
    for (uint32_t k = 0; k < scene.spans.size(); ++k) {
      const TGuideCurveSpan& s = scene.spans[k];
      if (s.topZ > 0) blocks.order.push_back({-BlendGuideHeight(block.most, box(s), s.topZ, scene.profile), k});
    }
    std::sort(blocks.order.begin(), blocks.order.end());
    for (const auto& [negativeMost, k] : blocks.order) {
      const TGuideCurveSpan& s = scene.spans[k];
      TGuideBlockCurve rough;
      rough.nearB = std::max(0.0, GuideBelow(box(s))), rough.highZ = s.topZ;
      if (!bounds.BelowEverywhere(scene, block, rough)) measure(k, nullptr, 0, s.topZ);
    }
  }
  KeepWinningGuideCurves(scene, blocks, bounds, block);
}

// The block holding the point; null outside the box.
const TGuideBlock* GuideCurveBlock(TGuideScene& scene, TGuideCurveBlocks& b, double qx, double qy) {
  if (b.columns == 0 || !(qy >= b.minY && qy <= b.maxY)) return nullptr;
  const double column = std::floor(qx / b.side) - double(b.firstColumn);
  if (!(column >= 0 && column < double(b.columns))) return nullptr;
  const int64_t by = int64_t(std::floor(qy / b.side)), c = int64_t(column);
  const int64_t ring = by & 1;
  if (b.rows[ring] != by) {
    std::fill(b.built[ring].begin(), b.built[ring].end(), 0);
    b.rows[ring] = by;
  }
  TGuideBlock& block = b.blocks[ring][size_t(c)];
  if (b.built[ring][size_t(c)] == 0) {
    BuildGuideCurveBlock(scene, b, c + b.firstColumn, by, block);
    b.built[ring][size_t(c)] = 1;
  }
  return &block;
}

// The greatest blended height over the curves of the cell's part of the
// block, at least 0: a curve whose most at the cell (its distance from the
// centre less the cell's, its highest height) cannot beat the height found
// so far is not walked. False when the edge distance lies beyond the
// block's range.
bool BlockGuideHeight(const TGuideScene& scene, const TGuideBlock& block, double a, double qx, double qy,
                      double& best) {
  const uint32_t part = GuidePartOf(block, a);
  if (part == 0) return false;
  const std::vector<TNearestSegment>& segments = scene.curves.segments;
  const double dx = qx - block.cx, dy = qy - block.cy, moved = GuideAbove(std::sqrt(dx * dx + dy * dy));
  best = 0;
  for (const TGuideBlockCurve& c : block.curves) {
    if ((c.parts & part) == 0) continue;
    const double nearB = std::max(0.0, GuideBelow(c.centreB - moved));
    if (!(GuideAbove(BlendGuideHeight(a, nearB, c.highZ, scene.profile)) > best)) continue;
    TNearestHit hit;
    for (uint32_t n = c.from; n < c.from + c.count; ++n) {
      const TNearestHit h = MeasureNearestSegment(segments[block.segments[n]], qx, qy);
      if (h.square < hit.square) hit = h;
    }
    best = std::max(best, BlendGuideHeight(a, std::sqrt(hit.square), hit.z, scene.profile));
  }
  return true;
}

// The greatest blended height over the curves (choice 2), at least 0:
// through the cell's block where it answers, else every curve that can beat
// the height found so far.
double GreatestGuideHeight(TGuideScene& scene, double a, double qx, double qy) {
  const TGuideBlock* block = scene.indexed ? GuideCurveBlock(scene, scene.curveBlocks, qx, qy) : nullptr;
  double best = 0;
  if (block != nullptr && BlockGuideHeight(scene, *block, a, qx, qy, best)) return best;
  best = 0;
  for (uint32_t k = 0; k < scene.spans.size(); ++k) {
    const TGuideCurveSpan& s = scene.spans[k];
    if (scene.indexed && !(s.topZ > 0)) continue;
    // The margin covers the rounding of the bound against the walk's value.
    if (scene.indexed && GuideCurveCeiling(s, scene, a, qx, qy) * (1 + 1e-9) + 1e-12 < best) continue;
    const TNearestHit g = scene.indexed ? NearestOnGuideCurve(scene, s, qx, qy)
                                        : scene.curves.WalkRange(s.from, s.to, qx, qy, HUGE_VAL);
    best = std::max(best, BlendGuideHeight(a, std::sqrt(g.square), g.z, scene.profile));
  }
  return best;
}


double EvaluateGuideCellIn(TGuideScene& scene, double qx, double qy) {
  const TNearestHit edge = scene.indexed
                             ? scene.contourCells->Nearest(qx, qy, kGuideContourBoundSquare)
                             : scene.contours.WalkRange(0, scene.contours.segments.size(), qx, qy,
                                                        kGuideContourBoundSquare);
  const double a = std::sqrt(edge.square);
  if (scene.spans.empty()) return 0;
  if (scene.curveChoice != 2) {
    const TNearestHit g = scene.indexed ? scene.curveCells->Nearest(qx, qy, HUGE_VAL)
                                      : scene.curves.WalkRange(0, scene.curves.segments.size(), qx, qy, HUGE_VAL);
    return BlendGuideHeight(a, std::sqrt(g.square), g.z, scene.profile);
  }
  return GreatestGuideHeight(scene, a, qx, qy);
}

// box: where the cells asked lie; relief: the lattice of the distance
// fields over its cells within the box inside (null: none, every answer
// the walk's).
void BuildGuideScene(TGuideScene& scene, const std::vector<TVectorRecord>& contours, size_t count,
                     const std::vector<TGuideCurve>& curves, int segments, double cell, bool indexed,
                     const TScanBox& box, const TReliefHeader* relief, const TScanBox& inside) {
  AppendContourSegments(scene.contours, contours, count);
  BuildGuideCurveWalk(scene, curves, std::clamp(segments, 1, kGuideSegmentsMax));
  scene.indexed = indexed;
  if (!indexed) return;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const TNearestSegments* w : {&scene.contours, &scene.curves}) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!NearestSegmentsBox(*w, x0, y0, x1, y1)) continue;
    minX = std::min(minX, x0), minY = std::min(minY, y0), maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
  }
  scene.cell = cell;
  // The grids serve the scans; with the fields over a relief the cells
  // seldom ask them, and they are built when a field is not.
  if (relief == nullptr) scene.contours.Index(cell, maxX - minX, maxY - minY);
  scene.contourCells = std::make_unique<TNearestCells>(scene.contours, cell, box, relief, inside);
  if (scene.curveChoice != 2) {
    if (relief == nullptr) scene.curves.Index(cell, maxX - minX, maxY - minY);
    scene.curveCells = std::make_unique<TNearestCells>(scene.curves, cell, box, relief, inside);
    return;
  }
  for (TGuideCurveBlocks* blocks : {&scene.curveBlocks, &scene.coarseBlocks}) {
    blocks->level = blocks == &scene.curveBlocks ? kGuideCurveBlockLevel : kGuideCurveCoarseLevel;
    blocks->side = scene.contourCells->Scan().BlockSide(blocks->level);
    if (!(blocks->side > 0)) continue;
    blocks->minY = box.minY, blocks->maxY = box.maxY;
    blocks->firstColumn = int64_t(std::floor(box.minX / blocks->side));
    blocks->columns = int64_t(std::floor(box.maxX / blocks->side)) - blocks->firstColumn + 1;
    for (int ring = 0; ring < 2; ++ring) {
      blocks->blocks[ring].resize(size_t(blocks->columns));
      blocks->built[ring].assign(size_t(blocks->columns), 0);
    }
  }
}

}  // namespace

std::vector<double> EvaluateGuideCells(const std::vector<TVectorRecord>& contours,
                                       const std::vector<TGuideCurve>& curves, int segments, int profile,
                                       uint8_t curveChoice, double cell, const std::vector<TPointRecord>& points,
                                       bool indexed) {
  TGuideScene scene;
  scene.profile = profile;
  scene.curveChoice = curveChoice;
  TScanBox box;
  for (const TPointRecord& q : points) box.Add(q.x, q.y);
  BuildGuideScene(scene, contours, contours.size(), curves, segments, cell, indexed, box, nullptr, box);
  std::vector<double> heights;
  heights.reserve(points.size());
  for (const TPointRecord& q : points) heights.push_back(EvaluateGuideCellIn(scene, q.x, q.y));
  return heights;
}

std::vector<double> EvaluateGuideReliefCells(const std::vector<TVectorRecord>& contours,
                                             const std::vector<TGuideCurve>& curves, int segments, int profile,
                                             uint8_t curveChoice, const TReliefHeader& h,
                                             const std::vector<TPointRecord>& points) {
  TGuideScene scene;
  scene.profile = profile;
  scene.curveChoice = curveChoice;
  TScanBox box;
  for (const TPointRecord& q : points) box.Add(q.x, q.y);
  BuildGuideScene(scene, contours, contours.size(), curves, segments, std::max(double(h.stepX), double(h.stepY)),
                  true, box, &h, box);
  std::vector<double> heights;
  heights.reserve(points.size());
  for (const TPointRecord& q : points) heights.push_back(EvaluateGuideCellIn(scene, q.x, q.y));
  return heights;
}

void ComputePolylineRelief(const TPolylineReliefParams& p, bool showCells) {
  SplitVectorFileAtMarker(kVectorStoreName, kGuideCurveFile);
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  count = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  ConvertType12ToType10(records.data(), count);
  const std::vector<TGuideCurve> curves = ReadGuideCurves(kGuideCurveFile);
  const TReliefHeader& h = g.header;
  const int step = std::clamp<int>(p.cellStep, 1, kGuideCellStepMax);
  const double lower = std::isfinite(p.lowerLimit) ? double(p.lowerLimit) : 0;
  if (count >= 2 && ErrorCode == 0) {
    auto scene = std::make_unique<TGuideScene>();
    scene->profile = p.profile;
    scene->curveChoice = p.curveChoice;
    TScanBox inside;
    inside.Add(box.minCorner.x, box.minCorner.y);
    inside.Add(box.maxCorner.x, box.maxCorner.y);
    BuildGuideScene(*scene, records, size_t(count), curves, GuideCurveSegments(),
                    std::max(double(h.stepX), double(h.stepY)), true, ReliefScanBox(h), &h, inside);
    RaiseContourCellsToHeights(g, rowIndex, records, count, box, step, showCells,
                               [&](double x, double y) { return EvaluateGuideCellIn(*scene, x, y) + lower; });
  }
  if (ErrorCode == 0 && step > 1) FillWorkRowGaps(g, step);
  const int passes = std::min<int>(p.smoothing, kGuideSmoothingMax);
  for (int pass = 0; pass < passes && ErrorCode == 0; ++pass) FilterReliefRowWindow(g, passes);
  CloseReliefWorkBuffer(g, 0, TReliefCombineMode(p.mode));
}

// --- the curve tools ------------------------------------------------------------------------------

namespace {

// The curve in xor with the highlight colour (drawn twice it is gone): the
// polyline, the control polygon dotted, the point markers and the height
// markers (a circle of radius z, a square of side |z|).
void DrawGuideCurve(const TGuideCurve& c) {
  const int n = GuideCurveSegments();
  EraseMouseCursor();
  SetDrawColorAndMode(kXorMode, BandColor);
  MoveToWorldPoint(c.p[0].x, c.p[0].y);
  for (int k = 1; k <= n; ++k) {
    const TVectorRecord p = ExpandGuideCurvePoint(c, k, n);
    LineToWorldPoint(p.x, p.y);
  }
  SetPenStyle(kGuidePenDotted, kGuideDottedPattern, 1);
  MoveToWorldPoint(c.p[0].x, c.p[0].y);
  for (int k = 1; k < 4; ++k) LineToWorldPoint(c.p[k].x, c.p[k].y);
  SetPenStyle(plat::kPenSolid, 0xFFFF, 1);
  for (int k = 0; k < 4; ++k) {
    const TVectorRecord& p = c.p[k];
    DrawPointMarker(kGuideMarkKinds[k], p.x, p.y);
    const double z = p.z;
    if (!(std::fabs(z) <= kGuideCurveHeightLimit) || z == 0) continue;
    if (z > 0) {
      MoveToWorldPoint(float(p.x + z), p.y);
      for (int i = 1; i <= kGuideHeightCirclePoints; ++i) {
        const double t = 2 * M_PI * i / kGuideHeightCirclePoints;
        LineToWorldPoint(float(p.x + z * std::cos(t)), float(p.y + z * std::sin(t)));
      }
    } else {
      const float s = float(-z / 2);
      MoveToWorldPoint(p.x - s, p.y - s);
      LineToWorldPoint(p.x + s, p.y - s);
      LineToWorldPoint(p.x + s, p.y + s);
      LineToWorldPoint(p.x - s, p.y + s);
      LineToWorldPoint(p.x - s, p.y - s);
    }
  }
}

void DrawGuideCurves(const std::vector<TGuideCurve>& curves) {
  for (const TGuideCurve& c : curves)
    if (c.p[0].type != 0) DrawGuideCurve(c);
}

// The curve and control point the user points at; false when the tool ends.
bool PromptGuideControlPoint(const std::vector<TGuideCurve>& curves, int16_t prompt, int& curve, int& point,
                             TPointRecord& picked) {
  for (;;) {
    TPointRecord p{};
    PromptPointOrSeparator(GetMessageText(prompt, -39), p);
    if (p.type == 0 || CloseRequested) return false;
    FindNearestControlPoint(curves, p.x, p.y, curve, point);
    picked = p;
    if (curve >= 0) return true;
  }
}

void MarkGuidePoint(const TVectorRecord& r) {
  SetDrawColorAndMode(kXorMode, kGuideMarkColour);
  DrawPointMarker(kGuideEditMarkKind, r.x, r.y);
}

// Row 1: one curve entered into the next place; a cancelled entry changes nothing.
void AddGuideCurve(std::vector<TGuideCurve>& curves) {
  if (curves.size() >= size_t(kGuideCurveMax)) {
    ShowErrorText(GetMessageText(kMsgGuideCurveArrayFull, -39));
    return;
  }
  TCubicCurveEntry entry;
  EnterBezierByThirds(entry);
  if (entry.p0.type == 0) return;
  TGuideCurve c;
  c.p[0] = entry.p0;
  c.p[1] = entry.b2;
  c.p[2] = entry.b3;
  c.p[3] = entry.p3;
  for (TVectorRecord& p : c.p) {
    p.type = kRec3DPoint;
    p.z = kGuideNewHeight;
  }
  curves.push_back(c);
  DrawGuideCurve(c);
}

// Row 2: a control point picked and put down at a click or at typed x y.
void MoveGuideControlPoint(std::vector<TGuideCurve>& curves) {
  WaitForMouseRelease();
  int curve = -1, point = -1;
  TPointRecord picked{};
  while (PromptGuideControlPoint(curves, kMsgGuidePickMove, curve, point, picked)) {
    TVectorRecord& r = curves[size_t(curve)].p[point - 1];
    MarkGuidePoint(r);
    WaitForMouseRelease();
    TPointRecord to{};
    PromptPoint(GetMessageText(kMsgGuideMoveTo, -39), to);
    MarkGuidePoint(r);
    if (to.type == 0) continue;
    if (std::fabs(to.x - r.x) <= kGuideMoveTolerance && std::fabs(to.y - r.y) <= kGuideMoveTolerance) continue;
    DrawGuideCurve(curves[size_t(curve)]);
    r.x = to.x;
    r.y = to.y;
    DrawGuideCurve(curves[size_t(curve)]);
    WaitForMouseRelease();
  }
}

// Row 3: the curve of the nearest control point shown alone and removed on Yes.
void DeleteGuideCurve(std::vector<TGuideCurve>& curves) {
  WaitForMouseRelease();
  int curve = -1, point = -1;
  TPointRecord picked{};
  if (!PromptGuideControlPoint(curves, kMsgGuidePickDelete, curve, point, picked)) return;
  DrawGuideCurves(curves);
  DrawGuideCurve(curves[size_t(curve)]);
  const bool remove = AskYesNo(GetMessageText(kMsgGuideDeleteQuestion, -39)) != 0;
  DrawGuideCurve(curves[size_t(curve)]);
  if (remove) curves.erase(curves.begin() + curve);
  DrawGuideCurves(curves);
}

void ShowGuideHeight(float z) {
  ShowPromptLine(1, GetMessageText(kMsgGuideScroll, -39) + ": " + FormatRealText(8, 3, z), 0, 7);
}

// Row 4: the scroll bar (or the wheel) moves the caught point's height by
// 1/30 mm per position until a click or F1.
void ScrollControlPointHeight(std::vector<TGuideCurve>& curves) {
  WaitForMouseRelease();
  int curve = -1, point = -1;
  TPointRecord picked{};
  while (PromptGuideControlPoint(curves, kMsgGuidePickScroll, curve, point, picked)) {
    TGuideCurve& c = curves[size_t(curve)];
    TVectorRecord& r = c.p[point - 1];
    MarkGuidePoint(r);
    WaitForMouseRelease();
    SetVerticalScrollPos(ScrollRange / 2);
    // The bar's position seen last and the wheel are counted apart: a wheel
    // step leaves the bar where it is.
    int32_t bar = ScrollPosition;
    WheelDelta = 0;
    ShowGuideHeight(r.z);
    for (;;) {
      const int32_t steps = TakeHeightScrollSteps(bar, kGuideWheelNotch);
      if (steps != 0) {
        DrawGuideCurve(c);
        r.z = ScrolledGuideHeight(r.z, steps, 0);
        DrawGuideCurve(c);
        ShowGuideHeight(r.z);
      }
      if (HeightScrollEnds()) break;
    }
    MarkGuidePoint(r);
    WaitForMouseRelease();
  }
}

// Row 5: the caught point's height typed in the spin popup beside it (F2
// picks it on the relief), kept within +-9999.
void EnterControlPointHeight(std::vector<TGuideCurve>& curves) {
  WaitForMouseRelease();
  int curve = -1, point = -1;
  TPointRecord picked{};
  while (PromptGuideControlPoint(curves, kMsgGuidePickType, curve, point, picked)) {
    TGuideCurve& c = curves[size_t(curve)];
    TVectorRecord& r = c.p[point - 1];
    MarkGuidePoint(r);
    int column = 0, row = 0;
    PopupCellBesidePoint(r.x, r.y, column, row);
    float z = r.z;
    uint8_t code = 0;
    // The popup takes what is typed within its wider limits; the height is
    // then held within +-9999 (a refused -10000 would leave the user guessing).
    RunSpinValuePopup(GetMessageText(kMsgGuideHeight, -39), column, row, false, z, -kGuideTypedHeightLimit,
                      kGuideTypedHeightLimit, kGuideSpinStep, 3, code);
    if (code == kGuideSpinPick) PickReliefHeight(false, z);
    MarkGuidePoint(r);
    if (code != kGuideSpinCancel && std::isfinite(z)) {
      DrawGuideCurve(c);
      r.z = std::clamp(z, -kGuideCurveHeightLimit, kGuideCurveHeightLimit);
      DrawGuideCurve(c);
    }
    WaitForMouseRelease();
  }
}

}  // namespace

// --- the dialog -------------------------------------------------------------------------------------

const TGeneratorKind PolylineReliefKind = {kMsgGuideTitle, "RelPolyAusgl", kPolylineModeFlags, 0, kClassClosed, false,
                                           kGeneratorPopupBelowPanel};

namespace {

void GuideInitialValues(TGeneratorRun& run, TPolylineReliefDialog& d, bool stored) {
  d.params = TPolylineReliefParams{};
  if (stored) {
    ReadPolylineReliefParams(run.objectNumber, d.params);
  } else if (!run.editing) {
    d.params.mode = kRelMax;
    d.params.profile = 1;
    d.params.cellStep = 3;
    d.params.smoothing = 1;
    d.params.curveChoice = 2;
  } else {
    d.params.mode = kRelMax;
  }
  run.mode = d.params.mode;
  d.curves.clear();
  // Editing: the curves the edit split off the chain.
  if (run.editing) d.curves = ReadGuideCurves(kGuideCurveFile);
}

void GuideOpenDialog(TGeneratorRun&, TPolylineReliefDialog& d, bool) { DrawGuideCurves(d.curves); }

void GuideCloseDialog(TGeneratorRun&, TPolylineReliefDialog& d) { DrawGuideCurves(d.curves); }

void GuideRows(const TGeneratorRun&, const TPolylineReliefDialog& d, TPopupList& list) {
  const TPolylineReliefParams& p = d.params;
  auto caption = [](int16_t m) { return GetMessageText(m, -29); };
  SetGeneratorRow(list, kPolylineRowAdd, caption(kMsgGuideAdd), "ErsBogen");
  SetGeneratorRow(list, kPolylineRowMove, caption(kMsgGuideMove), "ErsBogen");
  SetGeneratorRow(list, kPolylineRowDelete, caption(kMsgGuideDelete), "ErsBogen");
  SetGeneratorRow(list, kPolylineRowScroll, GetMessageText(kMsgGuideScroll, -39), "ScrollZ");
  SetGeneratorRow(list, kPolylineRowType, GetMessageText(kMsgGuideType, -39), "ZEIGEPOS3DZ");
  if (d.curves.empty())
    for (int row = kPolylineRowMove; row <= kPolylineRowType; ++row) list.states[row - 1] = kPolylineRowGreyed;
  const int profile = std::clamp<int>(p.profile, 0, 2);
  SetGeneratorRow(list, kPolylineRowProfile, GetMessageText(kGuideProfileMessages[profile], -29),
                  kGuideProfileKeys[profile]);
  SetGeneratorRow(list, kPolylineRowLower,
                  GetMessageText(kMsgPolylineLower, -39) + " " + FormatParamNumberFixed(p.lowerLimit), "GrenzeUnten");
  SetGeneratorRow(list, kPolylineRowCellStep,
                  GetMessageText(kMsgGuideCellStep, -39) + " " + std::to_string(int(p.cellStep)), "LinieFreihand");
  SetGeneratorRow(list, kPolylineRowSmoothing,
                  GetMessageText(kMsgGuideSmoothing, -39) + " " + std::to_string(int(p.smoothing)), "BAHNGLAE");
  SetGeneratorRow(list, kPolylineRowChoice,
                  GetMessageText(kMsgGuideChoice, -39) + " " + std::to_string(int(p.curveChoice)), "RelPolyAusgl");
}

void GuideRow(TGeneratorRun&, TPolylineReliefDialog& d, int row) {
  TPolylineReliefParams& p = d.params;
  const bool none = d.curves.empty();
  switch (row) {
    case kPolylineRowAdd: AddGuideCurve(d.curves); break;
    case kPolylineRowMove:
      if (!none) MoveGuideControlPoint(d.curves);
      break;
    case kPolylineRowDelete:
      if (!none) DeleteGuideCurve(d.curves);
      break;
    case kPolylineRowScroll:
      if (!none) ScrollControlPointHeight(d.curves);
      break;
    case kPolylineRowType:
      if (!none) EnterControlPointHeight(d.curves);
      break;
    case kPolylineRowProfile: p.profile = int16_t(p.profile >= 2 ? 0 : p.profile + 1); break;
    case kPolylineRowLower:
      InputValueOrPickHeight(GetMessageText(kMsgPolylineLower, -39), p.lowerLimit,
                             GeneratorRowTextRow(PolylineReliefKind, kGuideValueRow), 0);
      if (!std::isfinite(p.lowerLimit)) p.lowerLimit = 0;
      break;
    case kPolylineRowCellStep: p.cellStep = uint8_t(p.cellStep >= kGuideCellStepMax ? 1 : p.cellStep + 1); break;
    case kPolylineRowSmoothing: p.smoothing = uint8_t(p.smoothing >= kGuideSmoothingMax ? 0 : p.smoothing + 1); break;
    case kPolylineRowChoice: p.curveChoice = uint8_t(p.curveChoice == 1 ? 2 : 1); break;
    default: break;
  }
}

TGeneratorOk GuideOk(TGeneratorRun&, TPolylineReliefDialog&) {
 return TGeneratorOk::kAccept; }

void GuideBeforeStore(TGeneratorRun&, TPolylineReliefDialog& d) { WriteGuideCurves(kGuideCurveFile, d.curves); }

void GuideCompute(TGeneratorRun& run, TPolylineReliefDialog& d) {
  AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  ComputePolylineRelief(ParamsOfRun(run, d.params), true);
}

bool GuideRecord(TGeneratorRun& run, TPolylineReliefDialog& d) {
  AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  return WritePolylineReliefParams(kVectorStoreName, ParamsOfRun(run, d.params));
}

void GuideAfterStore(TGeneratorRun& run, TPolylineReliefDialog&, bool kept) {
  if (!run.editing || !kept) return;
  // The chain with its changed curves replaces the list's object; a longer
  // one never overwrites the objects after it.
  ReplaceListObjectWithEditedStore();
}

}  // namespace

const TGeneratorSteps<TPolylineReliefDialog> PolylineReliefSteps = {.initialValues = GuideInitialValues,
                                                                    .fillRows = GuideRows,
                                                                    .actOnRow = GuideRow,
                                                                    .checkOk = GuideOk,
                                                                    .compute = GuideCompute,
                                                                    .writeRecord = GuideRecord,
                                                                    .openDialog = GuideOpenDialog,
                                                                    .closeDialog = GuideCloseDialog,
                                                                    .beforeStore = GuideBeforeStore,
                                                                    .afterStore = GuideAfterStore};

// --- entry and replay -------------------------------------------------------------------------------------

void GeneratePolylineRelief(uint8_t entry) {
  // A new operation starts without curves: none left over from an earlier one.
  if (entry != 0) WriteVectorRecords(kGuideCurveFile, nullptr, 0, false);
  RunReliefGenerator(PolylineReliefKind, PolylineReliefSteps, entry);
}

void EditPolylineReliefOperation() {
  SplitVectorFileAtMarker(kVectorStoreName, kGuideCurveFile);
  GeneratePolylineRelief(0);
}

void ReplayPolylineOperation(int32_t n) {
  TPolylineReliefParams p;
  ReadPolylineReliefParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] { ComputePolylineRelief(p, false); });
}

// Contour direction and the oriented append.
//
// Sections: file helpers; reversing files and contours; the nesting index
// (segments and vertex heights by bands); orienting contours by their nesting depth
// and appending them (files and record lists).
#include "cad/contour_direction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/geometry_tolerances.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "frame/progress_bar.h"
#include "view/curves_to_lines.h"
#include "view/world_lines.h"

namespace {

constexpr uint16_t kShortWriteError = 101;
// A raise of the level per vertex hit; more would mean a broken input.
constexpr int kMaxLevelRaises = 100000;

bool IsContourType(uint8_t type) { return IsLineOr3DPointType(type) || type == kRecContourStart; }

// Gathers a file's contours with the records that belong to them. Headers,
// tool blocks and layer records between contours keep their place; those
// met inside a contour move to its head, where they still come before its
// points. Other records (arcs, curves) cannot follow a reversal and are
// dropped.
struct TContourWalk {
  std::vector<TVectorRecord> head, contour, tail;
};

// A short write (the disk full) is an error of its own: QuietFileError 101.
void NoteShortWrite(uint32_t written, size_t wanted) {
  if (written < wanted && QuietFileError == 0) QuietFileError = kShortWriteError;
}

// Truncates the file and writes the records (quiet wrappers).
void RewriteWithRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  plat::TPasFile file;
  plat::Assign(file, name);
  RewriteFileQuiet(file, kVectorRecordSize);
  if (file.state < plat::kFileInput) return;
  uint32_t written = 0;
  if (!records.empty()) BlockWriteQuiet(file, records.data(), static_cast<uint32_t>(records.size()), written);
  NoteShortWrite(written, records.size());
  CloseFileQuiet(file);
}

void DrawContour(const TVectorRecord* records, int32_t count, int16_t colour) {
  SetLinePenMode(13, colour);
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].type == kRecContourStart) MovePenToWorldPoint(records[i].x, records[i].y);
    else DrawLineToWorldPoint(records[i].x, records[i].y);
  }
}

// True when raising the level cannot move it off a vertex (infinite, or the
// raise below its precision): further raises would only repeat the walk.
bool LevelRaiseIsLost(double level) { return !(level + kLevelRaise != level); }

// True when a vertex of the pair lies exactly on the level.
bool OnLevel(const TVectorRecord& a, const TVectorRecord& b, double level) {
  return double(a.y) == level || double(b.y) == level;
}

// The crossing x of the segment a-b with y = level when 0 < t < 1.
bool CrossingX(float ax, float ay, float bx, float by, double level, double& x) {
  const double dy = double(by) - ay;
  if (dy == 0.0) return false;
  const double t = (level - ay) / dy;
  if (!(t > 0.0 && t < 1.0)) return false;
  x = static_cast<float>(ax + (double(bx) - ax) * t);
  return true;
}

bool CrossingX(const TVectorRecord& a, const TVectorRecord& b, double level, double& x) {
  return CrossingX(a.x, a.y, b.x, b.y, level, x);
}

}  // namespace

bool IsAttachedRecordType(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecPathFactor || type == kRecPathLayer ||
         type == kRecPathEnd || type >= kRecLayer;
}

void ReverseWholeVectorFile(const std::string& name) {
  TVectorArray array;
  if (!LoadRecordArrayWhole(name, array)) return;
  std::vector<TVectorRecord> out;
  out.reserve(static_cast<size_t>(array.count));
  for (int32_t i = array.count - 1; i >= 0; --i) {
    TVectorRecord r = array.records[i];
    r.type = out.empty() ? kRecContourStart : kRecLinePoint;
    out.push_back(r);
  }
  FreeRecordArray(array);
  RewriteWithRecords(name, out);
}

void ReverseContourRecords(TVectorRecord* records, int32_t count, int16_t colour) {
  if (records == nullptr || count <= 0) return;
  float startZ = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].type == kRecContourStart) startZ = records[i].z;
    records[i].type = kRecLinePoint;
  }
  std::reverse(records, records + count);
  records[0].type = kRecContourStart;
  records[0].z = startZ;
  if (colour >= 0) DrawContour(records, count, colour);
}

namespace {

// The records with every contour reversed (see ReverseFileContours).
void ReverseContoursInto(const TVectorRecord* records, int32_t count, int16_t colour,
                         std::vector<TVectorRecord>& out) {
  out.reserve(out.size() + static_cast<size_t>(std::max(count, 0)));
  TContourWalk walk;
  auto flush = [&] {
    out.insert(out.end(), walk.head.begin(), walk.head.end());
    ReverseContourRecords(walk.contour.data(), static_cast<int32_t>(walk.contour.size()), colour);
    out.insert(out.end(), walk.contour.begin(), walk.contour.end());
    out.insert(out.end(), walk.tail.begin(), walk.tail.end());
    walk.head.clear();
    walk.contour.clear();
    walk.tail.clear();
  };
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord r = records[i];
    if (r.type == kRecContourStart) {
      if (!walk.contour.empty()) flush();
      walk.contour.push_back(r);
    } else if (IsLineOr3DPointType(r.type)) {
      // Points before any start: their first point is their start.
      if (walk.contour.empty()) r.type = kRecContourStart;
      walk.head.insert(walk.head.end(), walk.tail.begin(), walk.tail.end());
      walk.tail.clear();
      walk.contour.push_back(r);
    } else if (IsAttachedRecordType(r.type)) {
      if (walk.contour.empty()) out.push_back(r);
      else walk.tail.push_back(r);
    }
  }
  if (!walk.contour.empty()) flush();
}

}  // namespace

void ReverseFileContours(const std::string& name, int16_t colour) {
  QuietFileError = 0;
  TVectorArray array;
  if (!LoadRecordsAsLines(name, array)) return;
  std::vector<TVectorRecord> out;
  ReverseContoursInto(array.records, array.count, colour, out);
  FreeRecordArray(array);
  RewriteWithRecords(name, out);
}

void ReverseRecordContours(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& reversed,
                           int16_t colour) {
  reversed.clear();
  ReverseContoursInto(records.data(), static_cast<int32_t>(records.size()), colour, reversed);
}

void FindLeftmostCrossing(const TVectorRecord* records, int32_t count, double& levelY, double& crossingX,
                          bool& descending) {
  crossingX = kNoCrossingX;
  if (records == nullptr || count < 3) return;
  descending = false;
  for (int raises = 0; raises <= kMaxLevelRaises; ++raises) {
    double x = kNoCrossingX;
    bool found = false, down = false, hit = false;
    for (int32_t i = 0; i < count; ++i) {
      const TVectorRecord& previous = records[i == 0 ? 0 : i - 1];
      const TVectorRecord& current = records[i];
      if (OnLevel(previous, current, levelY)) {
        hit = true;
        break;
      }
      double cx;
      if (!CrossingX(previous, current, levelY, cx)) continue;
      if (cx < x) {
        x = cx;
        found = true;
        down = previous.y > current.y;
      }
    }
    if (hit) {
      // At a level not finite or so large that the raise is lost, no raise
      // can leave the vertex: give no crossing at once instead of
      // repeating the same walk.
      if (LevelRaiseIsLost(levelY)) return;
      levelY += kLevelRaise;
      continue;
    }
    crossingX = x;
    descending = found && down;
    return;
  }
}

void IsOuterContour(const TVectorRecord* all, int32_t allCount, const TVectorRecord* contour, int32_t count,
                    bool strict, double& levelY, bool& descending, bool& outer) {
  for (int raises = 0; raises <= kMaxLevelRaises; ++raises) {
    double x0 = kNoCrossingX;
    descending = false;
    FindLeftmostCrossing(contour, count, levelY, x0, descending);
    const double reference = strict ? x0 - kNestingBand : x0;
    int64_t crossings = 0;
    bool hit = false;
    // Segments are pairs of consecutive contour records whose second one is
    // a point; other record types are not geometry and are passed over.
    const TVectorRecord* previous = nullptr;
    for (int32_t i = 0; i < allCount; ++i) {
      const TVectorRecord& current = all[i];
      if (!IsContourType(current.type)) continue;
      const TVectorRecord& from = previous != nullptr ? *previous : current;
      previous = &current;
      if (OnLevel(from, current, levelY)) {
        hit = true;
        break;
      }
      if (current.type == kRecContourStart) continue;
      double cx;
      if (!CrossingX(from, current, levelY, cx)) continue;
      if (strict ? cx < reference : cx - reference < kNestingBand) ++crossings;
    }
    if (hit) {
      if (LevelRaiseIsLost(levelY)) break;
      levelY += kLevelRaise;
      continue;
    }
    outer = strict ? crossings % 2 == 0 : crossings % 2 == 1;
    return;
  }
  outer = true;
}

namespace {

// Bands of the nesting index: about two segments a band, fewer while the
// tall segments would be listed in too many of them.
constexpr int32_t kMaxNestingBands = 65536;

// The band of a height: monotone in y, so that a level within a segment's
// y range falls in one of the bands from its lower end's to its upper
// end's, and equal heights share a band. y is no NaN.
int32_t NestingBand(const TNestingIndex& index, double y) {
  const double cell = std::clamp((y - index.minY) * index.bandScale, 0.0, double(index.bands - 1));
  return static_cast<int32_t>(cell);
}

// The band of a vertex height: with no segments (no bands) all share one.
int32_t VertexBand(const TNestingIndex& index, double y) { return index.bands > 0 ? NestingBand(index, y) : 0; }

}  // namespace

void BuildNestingIndex(const TVectorRecord* all, int32_t allCount, TNestingIndex& index) {
  // Emptied, not replaced: a reused index keeps its storage.
  index.segments.clear();
  index.bandStart.clear();
  index.bandItems.clear();
  index.vertexY.clear();
  index.vertexStart.clear();
  index.minY = index.maxY = 0.0;
  index.bandH = 1.0;
  index.bandScale = 1.0;
  index.bands = 0;
  index.vertexY.reserve(size_t(std::max(allCount, 0)));
  index.segments.reserve(size_t(std::max(allCount, 0)));
  // The same segments as the plain test: consecutive contour records whose
  // second one is a point. A segment with a y not finite never crosses a
  // level (its t is NaN or outside 0..1), so it is left out. The segments'
  // y range and summed heights are taken on the way.
  double minY = 0.0, maxY = 0.0, sumH = 0.0;
  const TVectorRecord* previous = nullptr;
  for (int32_t i = 0; i < allCount; ++i) {
    const TVectorRecord& current = all[i];
    if (!IsContourType(current.type)) continue;
    const float y = current.y;
    if (!std::isnan(y)) index.vertexY.push_back(y);
    const TVectorRecord* from = previous;
    previous = &current;
    if (from == nullptr || current.type == kRecContourStart) continue;
    const TNestingSegment s{from->x, from->y, current.x, current.y};
    if (!std::isfinite(s.ay) || !std::isfinite(s.by)) continue;
    const double low = std::min(s.ay, s.by), high = std::max(s.ay, s.by);
    if (index.segments.empty()) {
      minY = low;
      maxY = high;
    } else {
      minY = std::min(minY, low);
      maxY = std::max(maxY, high);
    }
    sumH += high - low;
    index.segments.push_back(s);
  }
  const size_t n = index.segments.size();
  if (n > 0) {
    const double h = maxY - minY;
    int32_t bands = std::clamp(static_cast<int32_t>(std::min<size_t>(n / 2, size_t(kMaxNestingBands))), 1,
                               kMaxNestingBands);
    // Each segment is listed in about bands * height / h + 1 bands.
    while (bands > 1 && double(bands) * sumH / h > 4.0 * double(n) + 1000.0) bands /= 2;
    if (!(h > 0.0)) bands = 1;
    index.minY = minY;
    index.maxY = maxY;
    index.bands = bands;
    index.bandH = bands > 1 ? h / bands * (1.0 + 1e-9) : 1.0;
    if (!(index.bandH > 0.0) || !std::isfinite(index.bandH)) {
      index.bands = 1;
      index.bandH = 1.0;
    }
    index.bandScale = 1.0 / index.bandH;
    if (!std::isfinite(index.bandScale)) {
      index.bands = 1;
      index.bandH = index.bandScale = 1.0;
    }
    // Counted, then filled from each band's end: bandStart[b] .. bandStart[b + 1].
    index.bandStart.assign(size_t(index.bands) + 1, 0);
    for (const TNestingSegment& s : index.segments) {
      const int32_t b0 = NestingBand(index, std::min(s.ay, s.by)), b1 = NestingBand(index, std::max(s.ay, s.by));
      for (int32_t b = b0; b <= b1; ++b) ++index.bandStart[size_t(b)];
    }
    int32_t end = 0;
    for (int32_t& start : index.bandStart) start = end += start;
    index.bandItems.resize(size_t(end));
    for (size_t k = n; k-- > 0;) {
      const TNestingSegment& s = index.segments[k];
      const int32_t b0 = NestingBand(index, std::min(s.ay, s.by)), b1 = NestingBand(index, std::max(s.ay, s.by));
      for (int32_t b = b0; b <= b1; ++b) index.bandItems[size_t(--index.bandStart[size_t(b)])] = int32_t(k);
    }
  }
  // The vertex heights grouped by band the same way (one group without
  // bands): a level is looked for among its own band's heights only.
  const size_t groups = size_t(std::max(index.bands, 1));
  index.vertexStart.assign(groups + 1, 0);
  for (const float y : index.vertexY) ++index.vertexStart[size_t(VertexBand(index, y))];
  int32_t end = 0;
  for (int32_t& start : index.vertexStart) start = end += start;
  std::vector<float>& grouped = index.vertexGrouped;
  grouped.resize(index.vertexY.size());
  for (size_t k = index.vertexY.size(); k-- > 0;) {
    const float y = index.vertexY[k];
    grouped[size_t(--index.vertexStart[size_t(VertexBand(index, y))])] = y;
  }
}

namespace {

// IsOuterContourIndexed with firstRaise raises of the level already made.
void OuterAfterRaises(const TNestingIndex& index, const TVectorRecord* contour, int32_t count, bool strict,
                      int firstRaise, double& levelY, bool& descending, bool& outer) {
  for (int raises = firstRaise; raises <= kMaxLevelRaises; ++raises) {
    double x0 = kNoCrossingX;
    descending = false;
    FindLeftmostCrossing(contour, count, levelY, x0, descending);
    // A vertex of the set on the level: raise it, as the plain test does.
    const double level = levelY;
    bool onVertex = false;
    if (!std::isnan(level) && !index.vertexStart.empty()) {
      const int32_t group = VertexBand(index, level);
      const int32_t last = index.vertexStart[size_t(group) + 1];
      for (int32_t k = index.vertexStart[size_t(group)]; k < last && !onVertex; ++k)
        onVertex = double(index.vertexGrouped[size_t(k)]) == level;
    }
    if (onVertex) {
      if (LevelRaiseIsLost(levelY)) break;
      levelY += kLevelRaise;
      continue;
    }
    const double reference = strict ? x0 - kNestingBand : x0;
    int64_t crossings = 0;
    // A segment crosses only a level within its closed y range; outside the
    // set's range (or not finite) none does.
    if (index.bands > 0 && level >= index.minY && level <= index.maxY) {
      const int32_t band = NestingBand(index, level);
      for (int32_t k = index.bandStart[size_t(band)]; k < index.bandStart[size_t(band) + 1]; ++k) {
        const TNestingSegment& s = index.segments[size_t(index.bandItems[size_t(k)])];
        double cx;
        if (!CrossingX(s.ax, s.ay, s.bx, s.by, level, cx)) continue;
        if (strict ? cx < reference : cx - reference < kNestingBand) ++crossings;
      }
    }
    outer = strict ? crossings % 2 == 0 : crossings % 2 == 1;
    return;
  }
  outer = true;
}

}  // namespace

void IsOuterContourIndexed(const TNestingIndex& index, const TVectorRecord* contour, int32_t count, bool strict,
                           double& levelY, bool& descending, bool& outer) {
  OuterAfterRaises(index, contour, count, strict, 0, levelY, descending, outer);
}

namespace {

// The nesting answers of every contour the orienting walk judges, worked out
// together: the same as IsOuterContourIndexed over the walk's records, one
// contour at a time, but without an index. The contours' levels are sorted;
// one pass over the vertices finds the levels to raise, one pass over the
// segments counts each level's crossings. A level still on a vertex after a
// few raises goes on with the index (built then).
struct TNestingBatch {
  struct TContour {
    int32_t first = 0, count = 0;
    double level = 0.0, reference = 0.0;
    int raises = 0;
    int64_t crossings = 0;
    bool descending = false, outer = false;
    bool settled = false;  // answered (outer set)
    bool levelFinal = false;  // its level off every vertex: to be counted
  };
  std::vector<TVectorRecord> records;  // the contours as judged, one after another
  std::vector<TContour> contours;
  // Contours with a level to test sorted by level (order), their levels
  // (levels) and, per bucket of an even split of the levels' range, the
  // first of them in that bucket or a later one: a lookup of a height
  // starts there instead of searching.
  std::vector<int32_t> order;
  std::vector<double> levels;
  std::vector<int32_t> bucketFirst;
  double lowest = 0.0, bucketScale = 0.0;
  int32_t buckets = 0;
  TNestingIndex index;
};

// True when a float holds v exactly (no NaN).
bool FloatHolds(double v) {
  return std::isinf(v) || (std::fabs(v) <= double(std::numeric_limits<float>::max()) && double(float(v)) == v);
}

// Raise rounds through the vertex pass before the rest go to the index.
constexpr int kBatchRaiseRounds = 3;

template <typename TVisit>
void VisitNestingVertices(const TVectorRecord* all, int32_t allCount, TVisit&& visit) {
  for (int32_t i = 0; i < allCount; ++i)
    if (IsContourType(all[i].type)) {
      const float y = all[i].y;
      if (!std::isnan(y)) visit(double(y));
    }
}

// A height's bucket: monotone in y, so that a level at or above a height
// is in the height's bucket or a later one.
int32_t LevelBucket(const TNestingBatch& batch, double y) {
  if (batch.buckets <= 1) return 0;
  const double cell = std::clamp((y - batch.lowest) * batch.bucketScale, 0.0, double(batch.buckets - 1));
  return static_cast<int32_t>(cell);
}

// Sorts batch.order by level and sets up the lookup (levels finite or
// infinite, none NaN).
void SortLevels(TNestingBatch& batch) {
  std::sort(batch.order.begin(), batch.order.end(), [&](int32_t a, int32_t b) {
    return batch.contours[size_t(a)].level < batch.contours[size_t(b)].level;
  });
  const size_t n = batch.order.size();
  batch.levels.resize(n);
  for (size_t i = 0; i < n; ++i) batch.levels[i] = batch.contours[size_t(batch.order[i])].level;
  batch.buckets = 1;
  batch.lowest = 0.0;
  batch.bucketScale = 0.0;
  if (n > 1 && std::isfinite(batch.levels.front()) && std::isfinite(batch.levels.back()) &&
      batch.levels.back() > batch.levels.front()) {
    batch.buckets = int32_t(std::min<size_t>(4 * n, 1 << 16));
    batch.lowest = batch.levels.front();
    batch.bucketScale = batch.buckets / (batch.levels.back() - batch.lowest);
    if (!std::isfinite(batch.bucketScale)) {
      batch.buckets = 1;
      batch.bucketScale = 0.0;
    }
  }
  batch.bucketFirst.assign(size_t(batch.buckets) + 1, int32_t(n));
  for (size_t i = n; i-- > 0;) batch.bucketFirst[size_t(LevelBucket(batch, batch.levels[i]))] = int32_t(i);
  for (int32_t b = batch.buckets; b-- > 0;)
    batch.bucketFirst[size_t(b)] = std::min(batch.bucketFirst[size_t(b)], batch.bucketFirst[size_t(b) + 1]);
}

// The contours of batch.order whose level lies in [low, high].
template <typename TVisit>
void VisitLevelsWithin(TNestingBatch& batch, double low, double high, TVisit&& visit) {
  const size_t n = batch.levels.size();
  if (n == 0 || high < batch.levels.front() || low > batch.levels.back()) return;
  // The first level at or above low: within low's bucket (a search where
  // many levels share it, as the contours of a line of letters do).
  const int32_t bucket = LevelBucket(batch, low);
  size_t at = size_t(batch.bucketFirst[size_t(bucket)]);
  const size_t bucketEnd = size_t(batch.bucketFirst[size_t(bucket) + 1]);
  if (bucketEnd - at > 8) {
    at = size_t(std::lower_bound(batch.levels.begin() + std::ptrdiff_t(at),
                                 batch.levels.begin() + std::ptrdiff_t(bucketEnd), low) -
                batch.levels.begin());
  } else {
    while (at < bucketEnd && batch.levels[at] < low) ++at;
  }
  for (; at < n && batch.levels[at] <= high; ++at) visit(batch.contours[size_t(batch.order[at])]);
}

// Each contour's level moved off the set's vertices as the indexed test's
// raise loop moves it; a contour whose raises run out is answered (outer),
// those still on a vertex after the rounds are answered through the index.
// The others are left with their final level and reference.
void SettleLevels(TNestingBatch& batch, const TVectorRecord* all, int32_t allCount, bool strict) {
  for (int round = 0; round < kBatchRaiseRounds; ++round) {
    batch.order.clear();
    for (size_t c = 0; c < batch.contours.size(); ++c) {
      TNestingBatch::TContour& k = batch.contours[c];
      if (k.settled || k.levelFinal) continue;
      k.descending = false;
      double x0 = kNoCrossingX;
      FindLeftmostCrossing(&batch.records[size_t(k.first)], k.count, k.level, x0, k.descending);
      k.reference = strict ? x0 - kNestingBand : x0;
      k.levelFinal = true;
      // Only a level a float holds can be a vertex's height (a level that is
      // no number meets none).
      if (FloatHolds(k.level)) batch.order.push_back(int32_t(c));
    }
    if (batch.order.empty()) return;
    SortLevels(batch);
    bool anyOnVertex = false;
    VisitNestingVertices(all, allCount, [&](double y) {
      VisitLevelsWithin(batch, y, y, [&](TNestingBatch::TContour& k) {
        k.levelFinal = false;
        anyOnVertex = true;
      });
    });
    if (!anyOnVertex) return;
    for (int32_t c : batch.order) {
      TNestingBatch::TContour& k = batch.contours[size_t(c)];
      if (k.levelFinal) continue;
      if (LevelRaiseIsLost(k.level) || k.raises >= kMaxLevelRaises) {
        k.outer = true;
        k.settled = true;
        continue;
      }
      k.level += kLevelRaise;
      ++k.raises;
    }
  }
  // Still raised after the rounds: through the index, from the raises made.
  bool built = false;
  for (TNestingBatch::TContour& k : batch.contours) {
    if (k.settled || k.levelFinal) continue;
    if (!built) BuildNestingIndex(all, allCount, batch.index);
    built = true;
    OuterAfterRaises(batch.index, &batch.records[size_t(k.first)], k.count, strict, k.raises, k.level, k.descending,
                     k.outer);
    k.settled = true;
  }
}

// The answers of every contour gathered in the batch.
void AnswerNestingBatch(TNestingBatch& batch, const TVectorRecord* all, int32_t allCount, bool strict) {
  SettleLevels(batch, all, allCount, strict);
  // The contours with a final level: crossings counted over the same
  // segments as the index lists, each at the levels within its y range
  // (outside it no segment crosses).
  batch.order.clear();
  for (size_t c = 0; c < batch.contours.size(); ++c) {
    TNestingBatch::TContour& k = batch.contours[c];
    k.crossings = 0;
    if (!k.settled && !std::isnan(k.level)) batch.order.push_back(int32_t(c));
  }
  SortLevels(batch);
  const TVectorRecord* previous = nullptr;
  for (int32_t i = 0; i < allCount && !batch.order.empty(); ++i) {
    const TVectorRecord& current = all[i];
    if (!IsContourType(current.type)) continue;
    const TVectorRecord* from = previous;
    previous = &current;
    if (from == nullptr || current.type == kRecContourStart) continue;
    const float ax = from->x, ay = from->y, bx = current.x, by = current.y;
    if (!std::isfinite(ay) || !std::isfinite(by)) continue;
    VisitLevelsWithin(batch, std::min(ay, by), std::max(ay, by), [&](TNestingBatch::TContour& k) {
      double cx;
      if (!CrossingX(ax, ay, bx, by, k.level, cx)) return;
      if (strict ? cx < k.reference : cx - k.reference < kNestingBand) ++k.crossings;
    });
  }
  for (TNestingBatch::TContour& k : batch.contours) {
    if (k.settled) continue;
    k.outer = strict ? k.crossings % 2 == 0 : k.crossings % 2 == 1;
    k.settled = true;
  }
}

struct TOrientState {
  // The nesting answers: gathered by a first walk that writes nothing, then
  // taken in the same order by the writing walk.
  TNestingBatch* batch = nullptr;
  bool gathering = false;
  size_t nextAnswer = 0;
  bool strict = false, startMarks = false, show = false;
  // Where the records go: the file, or else the record list.
  plat::TPasFile* target = nullptr;
  std::vector<TVectorRecord>* list = nullptr;
  std::vector<TVectorRecord> contour, reversed;
  // Records that belong to the contour in hand (see TContourWalk).
  std::vector<TVectorRecord> head, tail;
  float lowestY = kEmptyExtentsMin, highestY = kEmptyExtentsMax, lowestX = kEmptyExtentsMin;
};

void ResetBounds(TOrientState& state) {
  state.lowestY = kEmptyExtentsMin;
  state.highestY = kEmptyExtentsMax;
  state.lowestX = kEmptyExtentsMin;
}

void Collect(TOrientState& state, const TVectorRecord& r) {
  state.contour.push_back(r);
  // Packed fields are read by value, never bound to references.
  const float x = r.x, y = r.y;
  state.lowestY = std::min(state.lowestY, y);
  state.highestY = std::max(state.highestY, y);
  state.lowestX = std::min(state.lowestX, x);
}

void PutRecords(TOrientState& state, const TVectorRecord* records, size_t count) {
  if (state.gathering) return;
  if (state.list != nullptr) {
    state.list->insert(state.list->end(), records, records + count);
    return;
  }
  uint32_t written = 0;
  if (count > 0) BlockWriteQuiet(*state.target, records, static_cast<uint32_t>(count), written);
  NoteShortWrite(written, count);
}

void WriteRecords(TOrientState& state, std::vector<TVectorRecord>& records) {
  PutRecords(state, records.data(), records.size());
  records.clear();
}

void OrientContour(TOrientState& state);

// Drops, keeps or reverses the buffered contour and writes it with the
// records that belong to it; those stay even when the contour is dropped.
void OrientAndWriteContour(TOrientState& state) {
  WriteRecords(state, state.head);
  OrientContour(state);
  WriteRecords(state, state.tail);
}

void OrientContour(TOrientState& state) {
  std::vector<TVectorRecord>& c = state.contour;
  if (c.size() <= 3) {
    c.clear();
    return;
  }
  TNestingBatch& batch = *state.batch;
  if (state.gathering) {
    TNestingBatch::TContour k;
    k.first = int32_t(batch.records.size());
    k.count = static_cast<int32_t>(c.size());
    k.level = (double(state.lowestY) + state.highestY) / 2.0;
    batch.contours.push_back(k);
    batch.records.insert(batch.records.end(), c.begin(), c.end());
    c.clear();
    return;
  }
  const TNestingBatch::TContour& answer = batch.contours[state.nextAnswer++];
  const bool descending = answer.descending, outer = answer.outer;
  std::vector<TVectorRecord>* written = &c;
  if (descending != outer) {
    state.reversed.clear();
    for (size_t i = c.size(); i-- > 0;) {
      TVectorRecord r = c[i];
      r.type = state.reversed.empty() ? kRecContourStart : kRecLinePoint;
      state.reversed.push_back(r);
    }
    written = &state.reversed;
  }
  const int16_t colour = outer ? kOuterContourColour : kHoleContourColour;
  if (state.startMarks) (*written)[0].z = outer ? kOuterStartMark : kHoleStartMark;
  PutRecords(state, written->data(), written->size());
  if (state.show) DrawContour(written->data(), static_cast<int32_t>(written->size()), colour);
  if (PollEscapeAbort()) QuietFileError = 1;
  c.clear();
}

// One walk of the orienting over the records (see OrientRecords).
void WalkContours(const TVectorRecord* records, int32_t count, TOrientState& state) {
  const bool show = state.show && !state.gathering;
  bool haveStart = false, open = false;
  TVectorRecord lastStart{};
  for (int32_t i = 0; i < count; ++i) {
    if (show && i % 100 == 0) UpdateProgressBar(i);
    const TVectorRecord& r = records[i];
    if (IsLineOr3DPointType(r.type)) {
      if (!open) {
        ResetBounds(state);
        if (haveStart) {
          Collect(state, lastStart);
        } else {
          // Points before any start: the first of them is the start.
          TVectorRecord start = r;
          start.type = kRecContourStart;
          Collect(state, start);
          haveStart = true;
          lastStart = start;
          open = true;
          continue;
        }
        open = true;
      }
      state.head.insert(state.head.end(), state.tail.begin(), state.tail.end());
      state.tail.clear();
      Collect(state, r);
    } else if (r.type == kRecContourStart) {
      if (open) OrientAndWriteContour(state);
      open = false;
      lastStart = r;
      haveStart = true;
    } else if (IsAttachedRecordType(r.type)) {
      if (open) {
        state.tail.push_back(r);
      } else {
        PutRecords(state, &r, 1);
      }
    }
    if (QuietFileError > 0) break;
  }
  if (QuietFileError == 0 || QuietFileError == 1) OrientAndWriteContour(state);
}

// The oriented contours of the records to the state's target: a first walk
// gathers the contours to judge, their answers are worked out together, the
// second walk writes.
void OrientRecords(const TVectorRecord* records, int32_t count, TOrientState& state) {
  // Kept between calls: the joins of large results reuse its storage
  // instead of mapping and clearing fresh memory every time.
  static thread_local TNestingBatch batch;
  batch.records.clear();
  batch.contours.clear();
  batch.records.reserve(size_t(std::max(count, 0)));
  state.batch = &batch;
  state.gathering = true;
  WalkContours(records, count, state);
  state.head.clear();
  state.tail.clear();
  AnswerNestingBatch(batch, records, count, state.strict);
  state.gathering = false;
  state.nextAnswer = 0;
  WalkContours(records, count, state);
}

}  // namespace

void AppendContoursOriented(const std::string& source, const std::string& target, bool startMarks, bool show,
                            bool strict) {
  if (GetFileByteSizeQuiet(source) < 2 * static_cast<int64_t>(kVectorRecordSize)) return;
  QuietFileError = 0;
  TVectorArray array;
  if (!LoadRecordsAsLines(source, array)) return;
  if (array.count <= 2) {
    FreeRecordArray(array);
    return;
  }
  if (show) StartProgressBar(array.count);
  plat::TPasFile file;
  plat::Assign(file, target);
  ResetFileQuiet(file, kVectorRecordSize, 2);
  if (file.state < plat::kFileInput) {
    FreeRecordArray(array);
    return;
  }
  plat::Seek(file, plat::FileSize(file));
  TOrientState state;
  state.strict = strict;
  state.startMarks = startMarks;
  state.show = show;
  state.target = &file;
  OrientRecords(array.records, array.count, state);
  CloseFileQuiet(file);
  FreeRecordArray(array);
}

void AppendContoursOrientedTo(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                              bool startMarks, bool show, bool strict) {
  if (source.size() < 2) return;
  QuietFileError = 0;
  if (source.size() <= 2) return;
  if (show) StartProgressBar(static_cast<int32_t>(source.size()));
  TOrientState state;
  state.strict = strict;
  state.startMarks = startMarks;
  state.show = show;
  state.list = &target;
  OrientRecords(source.data(), static_cast<int32_t>(source.size()), state);
}

// The gradient from a contour reference.
// Sections: the record and the block; the chain and its marks; the computation; the dialog; entry and replay.
#include "relief/operations/gradient_relief.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This only says that the compiler can build the AVX2 routine. Whether the processor has AVX2 is
// asked at run time, and other builds use the plain loop alone.
#define TORV_GRADIENT_AVX2 1
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/nearest_search.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/view_transform.h"

namespace {

// The title and the point row have numbers of their own: 1951 ("Profilkurve
// wählen") and 1987 ("Reihenfolge") hold other texts.
constexpr int16_t kMsgGradientTitle = 9960;
constexpr int16_t kMsgGradientReference = 1985, kMsgGradientContour = 1986, kMsgGradientPoint = 9961,
                  kMsgGradientEdge = 1988, kMsgGradientRun = 1989;
constexpr int16_t kPromptGradientPick = 32, kMsgGradientNoReference = 5022;
constexpr int kGradientValueRow = 6;
// Used in two ways: per axis when two points are compared, and as the least distance of a crossing
// from R.
constexpr double kGradientSame = 0.001;        // points closer: one point
constexpr double kGradientFarthest = 9999.0;   // crossings farther from the cell are not taken
constexpr double kGradientLeast = 0.0005;      // lower heights are not stored
constexpr uint8_t kGradientMarkedRow = 0x41;   // the state of the row of the present kind

// The exact comparison holds because -1 and -2 are exact as floats. The type is tested too, so a
// line point that happens to have z -1 or -2 is not a mark.
bool IsGradientMark(const TVectorRecord& r, float z) { return r.type == kRec3DPoint && r.z == z; }

}  // namespace

// --- the record and the block -------------------------------------------------------------------------------

namespace {
// The slots refer to the fields of p, so p must outlive them. Reading and writing share this one
// list, which keeps the order of the numbers in the line the same for both.
std::array<TParamSlot, 3> GradientSlots(TGradientParams& p) {
  return {RealSlot(p.referenceHeight), RealSlot(p.contourHeight), ModeSlot(p.mode, 254)};
}
}  // namespace

void ReadGradientParams(int32_t n, TGradientParams& params) {
  // Read into a fresh record, so values the line does not give are the defaults and not what the
  // caller held. The reference kind is not in the line; the fields are copied singly to leave the
  // caller's kind as it is.
  TGradientParams p;
  ReadParamSlots(n, kGradientKeyword, GradientSlots(p));
  params.referenceHeight = p.referenceHeight;
  params.contourHeight = p.contourHeight;
  params.mode = p.mode;
}

bool WriteGradientParams(const std::string& vectorFile, const TGradientParams& params) {
  // The slots need fields that can be written, hence the copy of the constant parameters.
  TGradientParams p = params;
  return WriteParamSlots(vectorFile, kGradientKeyword, GradientSlots(p));
}

void TakeGradientBlock(TGradientParams& params) {
  TGradientBlock block;
  // Reset before the fetch: if the block cannot be fetched, the caller has the defaults and no
  // reference.
  params = TGradientParams{};
  if (!FetchParamBlock(kGradientBlock, block)) return;
  // An infinite height or one that is no number would spread through every interpolated cell, so
  // it is taken as 0.
  params.referenceHeight = std::isfinite(block.referenceHeight) ? block.referenceHeight : 0.0f;
  params.contourHeight = std::isfinite(block.contourHeight) ? block.contourHeight : 0.0f;
  // Kinds above 3 are cut to 3 (a stored 7 reads as a run). When the dialog opens, the kind is
  // counted anew from the marks.
  params.reference = std::min<uint8_t>(block.reference, kGradientRun);
  params.mode = block.mode;
}

void StoreGradientBlock(const TGradientParams& params) {
  const TGradientBlock block{params.referenceHeight, params.contourHeight, params.reference, params.mode};
  PutParamBlock(kGradientBlock, &block, sizeof block);
}

// --- the chain and its marks -----------------------------------------------------------------------------

void SplitGradientChain(const std::vector<TVectorRecord>& records, float contourHeight, float referenceHeight,
                        std::vector<TVectorRecord>& chain, std::vector<TVectorRecord>& reference) {
  chain.clear();
  reference.clear();
  // Only the first pair of marks counts: once done is set, no later mark opens a reference again.
  // Without a closing mark the reference runs to the last record.
  bool inside = false, done = false;
  for (TVectorRecord r : records) {
    if (!done && !inside && IsGradientMark(r, kGradientMarkFirst)) {
      inside = true;
      continue;
    }
    if (inside && IsGradientMark(r, kGradientMarkLast)) {
      inside = false;
      done = true;
      continue;
    }
    if (IsGradientMark(r, kGradientMarkFirst) || IsGradientMark(r, kGradientMarkLast)) continue;  // stray marks
    // Tested before the type and z are overwritten below. A type-12 record with a low z must not
    // become a contour start, and after the conversion it could not be told from a line point.
    const bool penUp = r.type == kRecLinePoint && r.z <= kContourStartMarkZ;
    if (r.type == kRec3DPoint) r.type = kRecLinePoint;
    if (penUp) r.type = kRecContourStart;
    // With contour height 0 and reference height 5, the records A, mark -1, B, C, mark -2, D give
    // a chain with the heights 0, 5, 5, 0 and the reference B, C.
    r.z = inside ? referenceHeight : contourHeight;
    chain.push_back(r);
    if (inside) reference.push_back(r);
  }
}

// The count is itself the kind: 1 record is a point, 2 are an edge, 3 or more a run. A run that
// was picked over just two vertices is therefore counted as an edge.
uint8_t CountGradientReference(const std::vector<TVectorRecord>& records) {
  int count = 0;
  bool inside = false;
  for (const TVectorRecord& r : records) {
    if (!inside) {
      // While no first mark has been met, everything is passed over, a -2 mark included.
      inside = IsGradientMark(r, kGradientMarkFirst);
      continue;
    }
    if (IsGradientMark(r, kGradientMarkLast)) break;
    if (++count >= 3) break;
  }
  return uint8_t(std::min(count, 3));
}

std::vector<TVectorRecord> StripGradientMarks(const std::vector<TVectorRecord>& records) {
  std::vector<TVectorRecord> kept;
  for (const TVectorRecord& r : records)
    if (!IsGradientMark(r, kGradientMarkFirst) && !IsGradientMark(r, kGradientMarkLast)) kept.push_back(r);
  return kept;
}

std::vector<TVectorRecord> MarkGradientReference(const std::vector<TVectorRecord>& chain, int32_t first,
                                                 int32_t last) {
  std::vector<TVectorRecord> marked;
  for (int32_t i = 0; i < int32_t(chain.size()); ++i) {
    // A mark repeats the place of its vertex, so it adds no new point to the outline. With first
    // equal to last the result is mark, vertex, mark. The indices count the unmarked chain, not
    // the growing result.
    if (i == first) marked.push_back({kRec3DPoint, chain[size_t(i)].x, chain[size_t(i)].y, kGradientMarkFirst});
    marked.push_back(chain[size_t(i)]);
    if (i == last) marked.push_back({kRec3DPoint, chain[size_t(i)].x, chain[size_t(i)].y, kGradientMarkLast});
  }
  return marked;
}

// --- the computation -------------------------------------------------------------------------------------

namespace {

// The candidate test multiplies where the exact test divides, and the two may round differently at
// the end of a segment. The margin lets a few too many through, such as s = 1.0000005, which the
// exact test then drops; without it a crossing right at a vertex could be lost.
constexpr double kGradientSureAbove = 1.000001;  // a quotient beyond this stays above 1 when rounded

// The chain's segments (each line point with the record before it) as
// columns of doubles, for the ray test of every cell.
struct TGradientSegments {
  // Start point and difference of each segment, all at the same index j; a separate array per
  // value lets four neighbours be loaded at once.
  std::vector<double> ax, ay, ex, ey;
  std::vector<size_t> record;  // the segment's end in the chain
  // Kept between rays so that the memory is used again, and mutable because the listing is const.
  // Each call overwrites it, so one object serves one ray at a time.
  mutable std::vector<uint32_t> hits;  // of the last ray
  explicit TGradientSegments(const std::vector<TVectorRecord>& chain) {
    for (size_t i = 1; i < chain.size(); ++i) {
      // A contour start has no segment leading to it, so the jump from the record before is not
      // part of the outline.
      if (chain[i].type != kRecLinePoint) continue;
      const double x0 = chain[i - 1].x, y0 = chain[i - 1].y, x1 = chain[i].x, y1 = chain[i].y;
      ax.push_back(x0);
      ay.push_back(y0);
      ex.push_back(x1 - x0);
      ey.push_back(y1 - y0);
      record.push_back(i);
    }
  }
  // Lists the segments whose crossing with the ray from (rx, ry) along
  // (ux, uy) may lie on both (0 <= s <= 1, t >= 0): every other one has a
  // quotient that is surely negative or above 1, or none (det 0). Values
  // that are no numbers never give a crossing either way.
  void ListRayCandidates(double rx, double ry, double ux, double uy) const {
    hits.clear();
    size_t j = 0;
#if defined(TORV_GRADIENT_AVX2)
    // The processor is asked first, since it would fail on AVX2 instructions it does not know. The
    // routine does whole groups of four and the loop below the rest: of 10 segments, 8 and then 2.
    // Both list in rising order, on which the choice among equal crossings rests.
    if (GradientHasAvx2()) j = ListRayCandidatesAvx2(rx, ry, ux, uy);
#endif
    for (; j < record.size(); ++j)
      if (MayCross(rx, ry, ux, uy, j)) hits.push_back(uint32_t(j));
  }

 private:
  bool MayCross(double rx, double ry, double ux, double uy, size_t j) const {
    // Ray from (0, 0) along (1, 0), segment from (2, -1) to (2, 3): det = 4, alongRay = 8,
    // alongSegment = 1. That is t = 2 and s = 0.25, a crossing at (2, 0), found without a
    // division.
    const double det = ux * ey[j] - uy * ex[j];
    const double alongRay = (ax[j] - rx) * ey[j] - (ay[j] - ry) * ex[j];
    const double alongSegment = (ax[j] - rx) * uy - (ay[j] - ry) * ux;
    const double limit = det * kGradientSureAbove;
    if (det > 0) return alongRay >= 0 && alongSegment >= 0 && alongSegment <= limit;
    // A negative det turns every comparison round. A det of 0, where ray and segment are parallel,
    // fails both cases.
    return det < 0 && alongRay <= 0 && alongSegment <= 0 && alongSegment >= limit;
  }
#if defined(TORV_GRADIENT_AVX2)
  static bool GradientHasAvx2() {
    // The static local asks the processor once; later calls just read the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
  }
  // MayCross four segments at a time (the same products and differences,
  // no fused steps); returns the segments done.
  __attribute__((target("avx2"))) size_t ListRayCandidatesAvx2(double rx, double ry, double ux, double uy) const {
    const __m256d vrx = _mm256_set1_pd(rx), vry = _mm256_set1_pd(ry), vux = _mm256_set1_pd(ux),
                  vuy = _mm256_set1_pd(uy), sure = _mm256_set1_pd(kGradientSureAbove), zero = _mm256_setzero_pd();
    size_t j = 0;
    // The bound keeps a load from reading past the end of the columns. The loads are the unaligned
    // ones because a vector's memory need not begin at a multiple of 32 bytes.
    for (; j + 4 <= record.size(); j += 4) {
      const __m256d px = _mm256_loadu_pd(ax.data() + j), py = _mm256_loadu_pd(ay.data() + j);
      const __m256d qx = _mm256_loadu_pd(ex.data() + j), qy = _mm256_loadu_pd(ey.data() + j);
      const __m256d det = _mm256_sub_pd(_mm256_mul_pd(vux, qy), _mm256_mul_pd(vuy, qx));
      const __m256d dx = _mm256_sub_pd(px, vrx), dy = _mm256_sub_pd(py, vry);
      const __m256d alongRay = _mm256_sub_pd(_mm256_mul_pd(dx, qy), _mm256_mul_pd(dy, qx));
      const __m256d alongSegment = _mm256_sub_pd(_mm256_mul_pd(dx, vuy), _mm256_mul_pd(dy, vux));
      const __m256d limit = _mm256_mul_pd(det, sure);
      // The case det > 0 of MayCross, with backward as the case det < 0. The ordered comparisons
      // are false for values that are no numbers, as the plain ones are.
      const __m256d forward = _mm256_and_pd(
          _mm256_and_pd(_mm256_cmp_pd(det, zero, _CMP_GT_OQ), _mm256_cmp_pd(alongRay, zero, _CMP_GE_OQ)),
          _mm256_and_pd(_mm256_cmp_pd(alongSegment, zero, _CMP_GE_OQ), _mm256_cmp_pd(alongSegment, limit, _CMP_LE_OQ)));
      const __m256d backward = _mm256_and_pd(
          _mm256_and_pd(_mm256_cmp_pd(det, zero, _CMP_LT_OQ), _mm256_cmp_pd(alongRay, zero, _CMP_LE_OQ)),
          _mm256_and_pd(_mm256_cmp_pd(alongSegment, zero, _CMP_LE_OQ), _mm256_cmp_pd(alongSegment, limit, _CMP_GE_OQ)));
      // One bit per segment, the lowest for the first of the four. With j = 8 and bits 1010 the
      // loop lists 9 and then 11, clearing the lowest set bit each time.
      int bits = _mm256_movemask_pd(_mm256_or_pd(forward, backward));
      while (bits != 0) {
        hits.push_back(uint32_t(j + size_t(__builtin_ctz(unsigned(bits)))));
        bits &= bits - 1;
      }
    }
    return j;
  }
#endif
};

}  // namespace

double NearestGradientReferencePoint(const std::vector<TVectorRecord>& reference, double x, double y, double& rx,
                                     double& ry) {
  // The first vertex is the starting best, so a reference of one point needs no segment.
  rx = reference[0].x, ry = reference[0].y;
  double best = std::hypot(x - rx, y - ry);
  for (size_t i = 1; i < reference.size(); ++i) {
    const double ax = reference[i - 1].x, ay = reference[i - 1].y, bx = reference[i].x, by = reference[i].y;
    const double d = std::hypot(x - bx, y - by);
    // Only a strictly smaller distance replaces the best, which keeps the first of equals.
    if (d < best) best = d, rx = bx, ry = by;
    const double dx = bx - ax, dy = by - ay, squared = dx * dx + dy * dy;
    // Guards the division below against a segment without length. Nothing is lost, as its end has
    // just been measured as a vertex.
    if (!(squared > 0)) continue;
    // The foot of the perpendicular as a fraction of the segment. For (0, 0) to (4, 0) and the
    // point (1, 3), t = 4 / 16 = 0.25, the foot is (1, 0) and the distance 3.
    const double t = ((x - ax) * dx + (y - ay) * dy) / squared;
    // Outside the segment the nearest point is one of its ends, and those are measured as
    // vertices.
    if (t < 0 || t > 1) continue;
    const double fx = ax + t * dx, fy = ay + t * dy, df = std::hypot(x - fx, y - fy);
    if (df < best) best = df, rx = fx, ry = fy;
  }
  return best;
}

namespace {

bool GradientHeightFromSegments(const std::vector<TVectorRecord>& chain, const TGradientSegments& segments,
                                const std::vector<TVectorRecord>& reference, double x, double y, double& height) {
  // Set first, because the relief computation ignores the result and relies on height 0 where
  // there is no crossing.
  height = 0;
  if (reference.empty() || chain.empty()) return false;
  // R: the nearest point of the reference.
  double rx = 0, ry = 0;
  const double best = NearestGradientReferencePoint(reference, x, y, rx, ry);
  // The split gives every record of the reference the same height, so the first one's holds
  // wherever R lies.
  const double rz = reference[0].z;
  // One point has no segment to cross, so the gradient runs straight from R to that point; if both
  // coincide, the reference height is taken.
  if (chain.size() == 1) {
    const double hx = chain[0].x, hy = chain[0].y, rh = std::hypot(hx - rx, hy - ry);
    height = rh > 0 ? rz + (chain[0].z - rz) * best / rh : rz;
    return true;
  }
  // H: the ray from R through the cell against the chain's segments, the
  // crossing nearest the cell (the first of equals).
  const double ux = x - rx, uy = y - ry;
  double hz = 0, nearest = kGradientFarthest, hDistance = 0;
  bool found = false;
  // The list may hold too many segments but leaves out none that counts; the divisions below
  // decide.
  segments.ListRayCandidates(rx, ry, ux, uy);
  for (const uint32_t j : segments.hits) {
    const size_t i = segments.record[j];
    const double ax = chain[i - 1].x, ay = chain[i - 1].y, bx = chain[i].x, by = chain[i].y;
    const double ex = bx - ax, ey = by - ay, det = ux * ey - uy * ex;
    if (det == 0) continue;
    const double t = ((ax - rx) * ey - (ay - ry) * ex) / det;  // along the ray
    const double s = ((ax - rx) * uy - (ay - ry) * ux) / det;  // along the segment
    if (t < 0 || s < 0 || s > 1) continue;
    const double cx = rx + t * ux, cy = ry + t * uy;
    const double fromR = std::hypot(cx - rx, cy - ry);
    // R lies on the contour, so the segments that touch it cross the ray at R itself. Taken as H,
    // such a crossing would leave no distance to interpolate over.
    if (fromR < kGradientSame) continue;
    const double toCell = std::hypot(cx - x, cy - y);
    // Written as a negation so that a distance that is no number is dropped as well. Equal
    // distances keep the earlier segment.
    if (!(toCell < nearest)) continue;
    nearest = toCell;
    hz = chain[i - 1].z + s * (double(chain[i].z) - chain[i - 1].z);
    hDistance = fromR;
    found = true;
  }
  if (!found) return false;
  // With rz = 10, hz = 2, the cell 3 from R and H 12 from R, the height is 10 + (2 - 10) * 3 / 12
  // = 8.
  height = hDistance > 0 ? rz + (hz - rz) * best / hDistance : rz;
  return true;
}

}  // namespace

bool GradientHeightAt(const std::vector<TVectorRecord>& chain, const std::vector<TVectorRecord>& reference,
                      double x, double y, double& height) {
  // Builds the segment columns for a single point. For many cells they are built once and shared,
  // as in ComputeGradientRelief.
  return GradientHeightFromSegments(chain, TGradientSegments(chain), reference, x, y, height);
}

namespace {

// The dialog steps hand the chain on through this store: each reads it anew and writes its change
// back, so no step works on an old copy.
std::vector<TVectorRecord> ReadGradientStore() {
  std::vector<TVectorRecord> records;
  ReadRecordsAsLines(kVectorStoreName, kReliefRecordLimit, records);
  return records;
}

}  // namespace

void ComputeGradientRelief(uint8_t mode, bool show, float contourHeight, float referenceHeight) {
  std::vector<TVectorRecord> chain, reference;
  SplitGradientChain(ReadGradientStore(), contourHeight, referenceHeight, chain, reference);
  // Left before the work buffer is opened, so an operation without a reference or a segment leaves
  // the relief untouched.
  if (reference.empty() || chain.size() < 2) return;
  TExtentsPair box{};
  ComputeRecordsBoundingBox(chain.data(), int32_t(chain.size()), box);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const TReliefHeader& h = g.header;
  // The segments hold indices into chain, so chain must stay unchanged from here on.
  const TGradientSegments segments(chain);
  ScanGeneratorRows(g, rowIndex, chain, int32_t(chain.size()), box, [&](float y, int left, int right, int screenRow) {
    if (ReliefRowBuffer == nullptr) return;
    for (int i = left; i <= right; ++i) {
      double height = 0;
      GradientHeightFromSegments(chain, segments, reference, double(h.originX) + double(i) * h.stepX, y, height);
      // Also drops negative heights and values that are no numbers, for which the comparison is
      // false.
      if (!(height >= kGradientLeast)) continue;
      // Heights become whole steps of zUnit: 1.234 at a unit of 0.01 gives 123.
      const double raw = std::nearbyint(height / h.zUnit);
      const int16_t v = CellFromUnits(raw);
      // Cells are only ever raised, so a higher value already in the row stays.
      if (v > ReliefRowBuffer[i]) ReliefRowBuffer[i] = v;
    }
    if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
  });
  CloseReliefWorkBuffer(g, 0, mode);
}

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

// Compared per axis, not by distance: points 0.0009 apart in both x and y are the same, though
// about 0.00127 apart.
bool SameGradientPoint(const TVectorRecord& a, const TVectorRecord& b) {
  return std::fabs(double(a.x) - b.x) < kGradientSame && std::fabs(double(a.y) - b.y) < kGradientSame;
}

// The store's records of types 10, 11 and 12 (12 made 10), z 0, without
// points that repeat the one before: the chain a new operation starts from.
void PrepareGradientChain() {
  std::vector<TVectorRecord> kept;
  for (TVectorRecord r : ReadGradientStore()) {
    if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint) continue;
    // Marks left by an earlier gradient become plain points here. They lie on their vertices, so
    // the test for repeats below merges each with its neighbour.
    if (r.type == kRec3DPoint) r.type = kRecLinePoint;
    r.z = 0;
    // Compared with the last point kept, not the last read, so that many tiny steps do not swallow
    // a whole stretch: of x = 0, 0.0006 and 0.0012 the first and the third stay.
    if (!kept.empty() && SameGradientPoint(kept.back(), r)) continue;
    kept.push_back(r);
  }
  WriteVectorRecords(kVectorStoreName, kept.data(), kept.size(), false);
}

// The closed chain turned so that ring vertex r (0 .. n - 2) is its second
// record; the start keeps its z (the object number).
std::vector<TVectorRecord> TurnGradientChain(const std::vector<TVectorRecord>& chain, int32_t r) {
  const int32_t ring = int32_t(chain.size()) - 1;
  // The vertex before r. The remainder of a negative number is negative in C++, so ring is added
  // before the second one: with ring 4 and r = 0, -1 becomes 3.
  const int32_t k = ((r - 1) % ring + ring) % ring;
  std::vector<TVectorRecord> turned;
  // Runs one past the ring, so the last record repeats the first and the chain is closed again.
  // With ring 4 and r = 2 the order is 1, 2, 3, 0, 1.
  for (int32_t j = 0; j <= ring; ++j) {
    TVectorRecord v = chain[size_t((k + j) % ring)];
    v.type = j == 0 ? kRecContourStart : kRecLinePoint;
    v.z = j == 0 ? chain[0].z : 0.0f;
    turned.push_back(v);
  }
  return turned;
}

// The store without marks; empty unless it is a closed chain of more than 3 records.
std::vector<TVectorRecord> StripGradientReference() {
  std::vector<TVectorRecord> chain = StripGradientMarks(ReadGradientStore());
  // Written back before the picking, so that the record numbers found in the store are those of
  // the returned chain, with no marks in between.
  WriteVectorRecords(kVectorStoreName, chain.data(), chain.size(), false);
  DrawVectorFile(kVectorStoreName, kCopyMode, kPickedObjectColour, 0);
  if (chain.size() <= 3 || !SameGradientPoint(chain.front(), chain.back())) return {};
  return chain;
}

// The ring vertex of the store's record nearest to a picked point (flags of
// FindNearestVectorPoint); -1 when none.
int32_t PickGradientVertex(int flags, int32_t ring) {
  TPointRecord point{};
  PromptPoint(GetMessageText(kPromptGradientPick, -39), point);
  RestoreGraphicArea();
  // The point starts as zeros; a type that is still 0 means nothing was picked.
  if (point.type == 0) return -1;
  int32_t index = -1;
  FindNearestVectorPoint(kVectorStoreName, point, index, flags);
  if (index < 0 || index > ring) return -1;
  // The closing record is the same point as vertex 0, so the index ring becomes 0.
  return index % ring;
}

void SetGradientReference(TGradientParams& p, uint8_t kind) {
  // The old marks go first, then the vertices are picked, the ring is turned and the new marks are
  // set. The order matters, because picks and turning count unmarked records.
  const std::vector<TVectorRecord> chain = StripGradientReference();
  if (chain.empty()) return;
  const int32_t ring = int32_t(chain.size()) - 1;
  int32_t first = -1, last = -1;
  if (kind == kGradientPoint) {
    first = last = PickGradientVertex(kNearestMark, ring);
  } else if (kind == kGradientEdge) {
    last = PickGradientVertex(kNearestSegment, ring);
    // The pick gives the end of the segment, and its start is the vertex before. With ring 4, an
    // edge ending at vertex 0 starts at vertex 3.
    first = last < 0 ? -1 : (last - 1 + ring) % ring;
  } else {
    // The run goes from the start of the first picked segment to the end of the second, in the
    // direction of the chain; picking them the other way round marks the other part of the
    // contour.
    const int32_t a = PickGradientVertex(kNearestSegment, ring);
    if (a >= 0) first = (a - 1 + ring) % ring;
    if (first >= 0) last = PickGradientVertex(kNearestSegment, ring);
  }
  if (first < 0 || last < 0) return;
  // Turned so that the reference starts at the second record and lies inside.
  const std::vector<TVectorRecord> turned = TurnGradientChain(chain, first);
  // The steps from first to last, across the seam if need be. With ring 6, first 4 and last 1 the
  // span is 3, and the marks enclose records 1 to 4 of the turned chain: vertices 4, 5, 0, 1. The
  // span is at most ring - 1, so the last index stays inside the chain.
  const int32_t span = ((last - first) % ring + ring) % ring;
  const std::vector<TVectorRecord> marked = MarkGradientReference(turned, 1, 1 + span);
  WriteVectorRecords(kVectorStoreName, marked.data(), marked.size(), false);
  DrawVectorFile(kVectorStoreName, kCopyMode, kListObjectColour, 0);
  p.reference = kind;
}

void GradientRows(const TGradientParams& p, TPopupList& list) {
  SetGeneratorRow(list, kGradientReferenceRow,
                  GetMessageText(kMsgGradientReference, -39) + " " + FormatParamNumber(p.referenceHeight),
                  "VerlBezugsH");
  SetGeneratorRow(list, kGradientContourRow,
                  GetMessageText(kMsgGradientContour, -39) + " " + FormatParamNumber(p.contourHeight), "VerlKonturH");
  SetGeneratorRow(list, kGradientPointRow, GetMessageText(kMsgGradientPoint, -39), "VerlBezPunkt");
  SetGeneratorRow(list, kGradientEdgeRow, GetMessageText(kMsgGradientEdge, -39), "VerlBezVekt");
  SetGeneratorRow(list, kGradientRunRow, GetMessageText(kMsgGradientRun, -39), "VerlBezStrecke");
  // The states count from 0 and the rows from 1: a point gives index 2, which is row 3.
  if (p.reference >= kGradientPoint && p.reference <= kGradientRun)
    list.states[kGradientPointRow - 2 + p.reference] = kGradientMarkedRow;
}

void ActOnGradientRow(TGradientParams& p, int row) {
  const int textRow = GeneratorRowTextRow(GradientKind, kGradientValueRow);
  switch (row) {
    case kGradientReferenceRow:
      InputValueOrPickHeight(GetMessageText(kMsgGradientReference, -39), p.referenceHeight, textRow, 0);
      break;
    case kGradientContourRow:
      InputValueOrPickHeight(GetMessageText(kMsgGradientContour, -39), p.contourHeight, textRow, 0);
      break;
    case kGradientPointRow: SetGradientReference(p, kGradientPoint); break;
    case kGradientEdgeRow: SetGradientReference(p, kGradientEdge); break;
    case kGradientRunRow: SetGradientReference(p, kGradientRun); break;
    default: break;
  }
}

}  // namespace

const TGeneratorKind GradientKind = {kMsgGradientTitle, "VerlBezStrecke", kGradientModeRows, 0, kClassClosed, false,
                                     kGeneratorPopupTop};

namespace {

void GradientInitialValues(TGeneratorRun& run, TGradientParams& p, bool stored) {
  if (stored) {
    ReadGradientParams(run.objectNumber, p);
  } else {
    TakeGradientBlock(p);
    // An edited operation keeps its chain, because the marks in it are its reference. A new one
    // starts from a chain without marks.
    if (!run.editing) PrepareGradientChain();
  }
  // During the dialog the mode lives in run; GradientRecord brings it back into the parameters.
  run.mode = p.mode;
}

void GradientOpenDialog(TGeneratorRun&, TGradientParams& p, bool stored) {
  if (!stored) OptimizeVectorFileDefault(kVectorStoreName, 0.002);
  // The property line does not hold the kind, so it is counted from the marks. This comes after
  // the clean-up above and so describes the chain as it now is.
  p.reference = CountGradientReference(ReadGradientStore());
}

void GradientFillRows(const TGeneratorRun&, const TGradientParams& p, TPopupList& list) { GradientRows(p, list); }

void GradientActOnRow(TGeneratorRun&, TGradientParams& p, int row) { ActOnGradientRow(p, row); }

// Without a reference the gradient has nothing to run from: the operation
// would be stored and change nothing, so the dialog asks for one.
TGeneratorOk GradientOk(TGeneratorRun&, TGradientParams& p) {
  if (p.reference != kGradientNone) return TGeneratorOk::kAccept;
  ShowTitledMessage(GetMessageText(kMsgGradientNoReference, -kMessageTextMax));
  return TGeneratorOk::kStay;
}

void GradientCloseDialog(TGeneratorRun&, TGradientParams&) { RestoreGraphicArea(); }

void GradientCompute(TGeneratorRun& run, TGradientParams& p) {
  ComputeGradientRelief(run.mode, true, p.contourHeight, p.referenceHeight);
}

bool GradientRecord(TGeneratorRun& run, TGradientParams& p) {
  // Taken over before the two stores below, so that the parameter block and the property line hold
  // the same mode.
  p.mode = run.mode;
  StoreGradientBlock(p);
  return WriteGradientParams(kVectorStoreName, p);
}

void GradientAfterStore(TGeneratorRun& run, TGradientParams&, bool kept) {
  if (!run.editing || !kept) return;
  // The edited chain (its reference may have grown) replaces the list's
  // object in place; the objects after it stay as they were.
  const std::vector<TVectorRecord> store = ReadGradientStore();
  // The z of the first record names the object to replace. It survives a change of the reference
  // because turning keeps it for the start and the marks begin only before the second record.
  if (!store.empty()) ReplaceListObjectWithStore(store[0].z);
}

// Designated initializers must follow the order in which the struct declares its members.
const TGeneratorSteps<TGradientParams> GradientSteps = {.initialValues = GradientInitialValues,
                                                        .fillRows = GradientFillRows,
                                                        .actOnRow = GradientActOnRow,
                                                        .checkOk = GradientOk,
                                                        .compute = GradientCompute,
                                                        .writeRecord = GradientRecord,
                                                        .openDialog = GradientOpenDialog,
                                                        .closeDialog = GradientCloseDialog,
                                                        .afterStore = GradientAfterStore};

}  // namespace

void BuildGradientPopup(const TGradientParams& params, bool editing, TPopupList& list) {
  // Carries only the two values the end of the popup needs. The rows come from GradientRows as in
  // the dialog, so both show the same.
  TGeneratorRun run;
  run.editing = editing;
  run.mode = params.mode;
  BeginGeneratorPopup(GradientKind, list);
  GradientRows(params, list);
  EndGeneratorPopup(GradientKind, run, list);
}

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateGradientRelief(uint8_t entry) { RunReliefGenerator(GradientKind, GradientSteps, entry); }

void ReplayGradientOperation(int32_t n) {
  TGradientParams p;
  // The reference kind is not read here and not needed: the computation finds the reference by the
  // marks in the chain.
  ReadGradientParams(n, p);
  // A float relief takes the 16-bit buffer converted (CloseReliefWorkBuffer), as a new operation does.
  ReplayGeneratorOperation(n, p.mode, [&] { ComputeGradientRelief(p.mode, false, p.contourHeight, p.referenceHeight); });
}

// Boolean operations on two sets of closed contours (see contour_booleans.h).
//
// Sections: contour pieces and geometry; the index; cutting; judging the
// pieces; joining; the spiral clip.
#include "paths/contour_booleans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/contour_direction.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "frame/param_file.h"
#include "paths/circle_paths.h"
#include "paths/path_joining.h"
#include "paths/radius_compensation.h"
#include "view/frame_file.h"
#include "ui/common_dialogs.h"
#include "view/world_lines.h"

namespace {

constexpr int16_t kCrossingMarkColour = 13;
// Dropped pieces are drawn over in the background colour.
constexpr int16_t kDropColour = 0;
constexpr int16_t kOperandTooLargeMessage = 1097;
// A piece whose test point lies this close to a parallel segment of the
// other operand runs along a shared edge.
constexpr double kSharedEdgeGap = 0.0002;
constexpr double kSharedEdgeSine = 0.001;
// Distance of the side test points from a shared edge.
constexpr double kSideStep = 0.002;
// Pieces shorter than this carry no geometry.
constexpr double kDegenerateLength = 1e-6;
constexpr int32_t kMaxGridSide = 1024;
static_assert(kMaxGridSide <= 1024, "a cell run keeps its first cell in 20 bits, its count in 10");
constexpr int32_t kMaxBands = 65536;
// One degree: the spiral's angle step.
constexpr double kSpiralAngleStep = 0.0174533;

using TRecords = std::vector<TVectorRecord>;

bool IsChainType(uint8_t type) { return IsLineOr3DPointType(type) || type == kRecContourStart; }
bool IsHeaderType(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecPathFactor || type == kRecPathLayer ||
         type == kRecPathEnd || (type >= kRecTool1 && type <= kRecTool8);
}
bool IsSegmentEnd(const TRecords& r, size_t i) {
  return i > 0 && IsLineOr3DPointType(r[i].type) && IsChainType(r[i - 1].type);
}

TVectorRecord MakeRecord(uint8_t type, double x, double y, double z) {
  TVectorRecord r{};
  r.type = type;
  r.x = float(x);
  r.y = float(y);
  r.z = float(z);
  return r;
}

int32_t ClampCell(double v, int32_t n) {
  if (!(v > 0)) return 0;
  if (v >= n - 1) return n - 1;
  return int32_t(v);
}

// Cells (row, first column, last column) a segment passes, row by row.
template <typename TVisit>
void VisitSegmentCells(const TOperandIndex& ix, double ax, double ay, double bx, double by, TVisit&& visit) {
  const double u0 = (ax - ix.minX) / ix.cellW, v0 = (ay - ix.minY) / ix.cellH;
  const double u1 = (bx - ix.minX) / ix.cellW, v1 = (by - ix.minY) / ix.cellH;
  const int32_t rowLow = ClampCell(std::min(v0, v1), ix.rows), rowHigh = ClampCell(std::max(v0, v1), ix.rows);
  for (int32_t row = rowLow; row <= rowHigh; ++row) {
    double uLow = std::min(u0, u1), uHigh = std::max(u0, u1);
    if (rowLow != rowHigh && v1 != v0) {
      // The x stretch of the segment within this row's slab.
      const double sLow = std::clamp((row - v0) / (v1 - v0), 0.0, 1.0);
      const double sHigh = std::clamp((row + 1 - v0) / (v1 - v0), 0.0, 1.0);
      const double ua = u0 + (u1 - u0) * sLow, ub = u0 + (u1 - u0) * sHigh;
      uLow = std::min(ua, ub);
      uHigh = std::max(ua, ub);
    }
    visit(row, ClampCell(uLow, ix.columns), ClampCell(uHigh, ix.columns));
  }
}

// Compressed lists from runs of keys: run(r) for r below count puts its
// item under the keys First() ... Last(), and within each key the items
// keep the runs' order. Runs are kept as small as a run (a segment's cells
// in one grid row) or worked out again cheaply (its bands), not worked out
// in full once to count and once to fill.
template <typename TRunAt>
void BuildBuckets(int32_t keys, size_t count, TRunAt&& runAt, std::vector<int32_t>& start,
                  std::vector<int32_t>& items) {
  // Counted as differences: a run adds one at its first key and takes one
  // off behind its last, so a run costs two steps, not one per key.
  start.assign(size_t(keys) + 1, 0);
  for (size_t r = 0; r < count; ++r) {
    const auto run = runAt(r);
    ++start[size_t(run.First())];
    --start[size_t(run.Last()) + 1];
  }
  // Each key's end (the running sum of the running sum); filled from the
  // back, each ends up at its key's begin.
  int32_t perKey = 0, end = 0;
  for (int32_t k = 0; k < keys; ++k) {
    perKey += start[size_t(k)];
    end += perKey;
    start[size_t(k)] = end;
  }
  start[size_t(keys)] = end;
  items.resize(size_t(end));
  for (size_t r = count; r-- > 0;) {
    const auto run = runAt(r);
    for (int32_t k = run.Last(); k >= run.First(); --k) items[size_t(--start[size_t(k)])] = run.Item();
  }
}

bool NextStamp(TOperandIndex& ix) {
  if (++ix.stamp == 0) {
    std::fill(ix.seen.begin(), ix.seen.end(), 0u);
    ix.stamp = 1;
  }
  return true;
}

// Parity of the ray to the left of (x, y); near when a vertex lies within
// the level step of y.
int32_t CountLeftCrossings(double x, double y, const TOperandIndex& ix, bool& near) {
  near = false;
  int32_t count = 0;
  const int32_t band = ClampCell((y - ix.minY) / ix.bandH, ix.bands);
  const TRecords& r = ix.records;
  for (int32_t k = ix.bandStart[size_t(band)]; k < ix.bandStart[size_t(band) + 1]; ++k) {
    const size_t i = size_t(ix.bandItems[size_t(k)]);
    const TVectorRecord& a = r[i - 1];
    const TVectorRecord& b = r[i];
    if (std::fabs(double(b.y) - y) < kParityLevelStep || std::fabs(double(a.y) - y) < kParityLevelStep) {
      near = true;
      return count;
    }
    const float dy = b.y - a.y;
    if (dy == 0.0f) continue;
    const float t = float((y - a.y) / dy);
    if (t > 0.0f && t < 1.0f && double(a.x) + (double(b.x) - a.x) * t < x) ++count;
  }
  return count;
}

// The region of the operation at a point inside (a) or outside the first
// operand and inside (b) or outside the second.
bool ResultHolds(uint8_t firstMode, uint8_t secondMode, bool a, bool b) {
  if (firstMode == kKeepOutside && secondMode == kKeepOutside) return a || b;
  if (firstMode == kKeepInside && secondMode == kKeepOutside) return b && !a;
  if (firstMode == kKeepOutside && secondMode == kKeepInside) return a && !b;
  return a && b;
}

double SegmentDistance(double px, double py, const TVectorRecord& a, const TVectorRecord& b) {
  return DistancePointToSegment(px, py, a.x, a.y, b.x, b.y);
}

// True when (mx, my) with direction (ux, uy) lies along a segment of ix.
bool LiesAlongSegment(double mx, double my, double ux, double uy, TOperandIndex& ix) {
  NextStamp(ix);
  bool along = false;
  const int32_t rowLow = ClampCell((my - kSharedEdgeGap - ix.minY) / ix.cellH, ix.rows);
  const int32_t rowHigh = ClampCell((my + kSharedEdgeGap - ix.minY) / ix.cellH, ix.rows);
  const int32_t colLow = ClampCell((mx - kSharedEdgeGap - ix.minX) / ix.cellW, ix.columns);
  const int32_t colHigh = ClampCell((mx + kSharedEdgeGap - ix.minX) / ix.cellW, ix.columns);
  for (int32_t row = rowLow; row <= rowHigh && !along; ++row) {
    for (int32_t col = colLow; col <= colHigh && !along; ++col) {
      const size_t cell = size_t(row) * size_t(ix.columns) + size_t(col);
      for (int32_t k = ix.cellStart[cell]; k < ix.cellStart[cell + 1]; ++k) {
        const size_t i = size_t(ix.cellItems[size_t(k)]);
        if (ix.seen[i] == ix.stamp) continue;
        ix.seen[i] = ix.stamp;
        const TVectorRecord& a = ix.records[i - 1];
        const TVectorRecord& b = ix.records[i];
        const double vx = double(b.x) - a.x, vy = double(b.y) - a.y;
        const double vl = std::hypot(vx, vy);
        if (vl < kDegenerateLength) continue;
        if (std::fabs(ux * vy - uy * vx) / vl > kSharedEdgeSine) continue;
        if (SegmentDistance(mx, my, a, b) < kSharedEdgeGap) {
          along = true;
          break;
        }
      }
    }
  }
  return along;
}

void DrawPiece(const TRecords& piece, int16_t colour) {
  if (colour < 0 || piece.empty()) return;
  SetLinePenMode(13, colour);
  MovePenToWorldPoint(piece[0].x, piece[0].y);
  for (size_t i = 1; i < piece.size(); ++i) DrawLineToWorldPoint(piece[i].x, piece[i].y);
}

bool ReadOperand(const std::string& name, TRecords& records) {
  records.clear();
  return ReadVectorRecords(name, -1, records);
}

void RecordsExtents(const TRecords& records, TExtentsPair& e) {
  ClearPointExtents(e);
  for (const TVectorRecord& r : records) {
    if (!IsChainType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    const float x = r.x, y = r.y;
    if (x < e.minCorner.x) e.minCorner.x = x;
    if (y < e.minCorner.y) e.minCorner.y = y;
    if (x > e.maxCorner.x) e.maxCorner.x = x;
    if (y > e.maxCorner.y) e.maxCorner.y = y;
  }
}

}  // namespace

// --- the index ------------------------------------------------------------------------

namespace {

// The index over the records already in ix.records (see BuildOperandIndex).
void IndexOperandRecords(TOperandIndex& ix) {
  // Emptied, not replaced: a reused index keeps the storage of its lists.
  ix.cellStart.clear();
  ix.cellItems.clear();
  ix.bandStart.clear();
  ix.bandItems.clear();
  ix.seen.clear();
  ix.stamp = 0;
  // Points that are no finite numbers are left out: their neighbours join.
  ix.records.erase(std::remove_if(ix.records.begin(), ix.records.end(),
                                  [](const TVectorRecord& v) {
                                    const float x = v.x, y = v.y;
                                    return IsChainType(v.type) && (!std::isfinite(x) || !std::isfinite(y));
                                  }),
                   ix.records.end());
  const TRecords& r = ix.records;
  ix.seen.assign(r.size(), 0u);
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  std::vector<int32_t>& segments = ix.segments;
  segments.clear();
  segments.reserve(r.size());
  for (size_t i = 1; i < r.size(); ++i) {
    if (!IsSegmentEnd(r, i)) continue;
    const TVectorRecord& a = r[i - 1];
    const TVectorRecord& b = r[i];
    segments.push_back(int32_t(i));
    minX = std::min({minX, double(a.x), double(b.x)});
    maxX = std::max({maxX, double(a.x), double(b.x)});
    minY = std::min({minY, double(a.y), double(b.y)});
    maxY = std::max({maxY, double(a.y), double(b.y)});
  }
  if (segments.empty()) {
    minX = minY = 0;
    maxX = maxY = 1;
  }
  const double w = std::max(maxX - minX, 1e-3), h = std::max(maxY - minY, 1e-3);
  ix.minX = minX;
  ix.minY = minY;
  // Grid side: about one segment per cell, smaller while long segments
  // would fill it with too many entries.
  double sumX = 0, sumY = 0, sumXY = 0, sumBand = 0;
  for (int32_t i : segments) {
    const double dx = std::fabs(double(r[size_t(i)].x) - r[size_t(i) - 1].x) / w;
    const double dy = std::fabs(double(r[size_t(i)].y) - r[size_t(i) - 1].y) / h;
    sumX += dx;
    sumY += dy;
    sumXY += dx * dy;
    sumBand += dy + 4 * kParityLevelStep / h;  // as widened below
  }
  const double n = double(segments.size());
  int32_t side = std::clamp(int32_t(std::sqrt(n)), 1, kMaxGridSide);
  while (side > 1 && n + side * (sumX + sumY) + double(side) * side * sumXY > 8.0 * n + 1000.0) side /= 2;
  ix.columns = ix.rows = side;
  ix.cellW = w / side * (1.0 + 1e-9);
  ix.cellH = h / side * (1.0 + 1e-9);
  int32_t bands = std::clamp(int32_t(n / 2), 1, kMaxBands);
  while (bands > 1 && double(bands) * sumBand > 4.0 * n + 1000.0) bands /= 2;
  ix.bands = bands;
  ix.bandH = h / bands * (1.0 + 1e-9);

  // About one run a segment, a few more where segments cross rows.
  ix.cellRuns.clear();
  ix.cellRuns.reserve(segments.size() + segments.size() / 4 + 16);
  for (int32_t i : segments) {
    const TVectorRecord& a = r[size_t(i) - 1];
    const TVectorRecord& b = r[size_t(i)];
    VisitSegmentCells(ix, a.x, a.y, b.x, b.y, [&](int32_t row, int32_t c0, int32_t c1) {
      // Neighbouring columns too: a crossing on a cell border belongs to both.
      const int32_t first = row * side + std::max(0, c0 - 1), last = row * side + std::min(side - 1, c1 + 1);
      ix.cellRuns.push_back(TOperandIndex::TCellRun::Of(first, last, i));
    });
  }
  BuildBuckets(side * side, ix.cellRuns.size(), [&](size_t k) { return ix.cellRuns[k]; }, ix.cellStart,
               ix.cellItems);
  // A segment's bands, worked out once for the count and the fill.
  ix.bandRuns.clear();
  ix.bandRuns.reserve(segments.size());
  for (int32_t i : segments) {
    const TVectorRecord& a = r[size_t(i) - 1];
    const TVectorRecord& b = r[size_t(i)];
    // Widened by the level step so the vertex test sees every near vertex.
    const double ay = a.y, by = b.y;
    const double y0 = std::min(ay, by) - 2 * kParityLevelStep, y1 = std::max(ay, by) + 2 * kParityLevelStep;
    ix.bandRuns.push_back(
        TOperandIndex::TBandRun{ClampCell((y0 - minY) / ix.bandH, bands), ClampCell((y1 - minY) / ix.bandH, bands), i});
  }
  BuildBuckets(bands, ix.bandRuns.size(), [&](size_t k) { return ix.bandRuns[k]; }, ix.bandStart, ix.bandItems);
}

// The index over lead followed by records, copied into the index's own
// (reused) storage.
void BuildOperandIndexOf(const TVectorRecord* lead, size_t leadCount, const TRecords& records, TOperandIndex& ix) {
  ix.records.clear();
  ix.records.reserve(leadCount + records.size());
  ix.records.insert(ix.records.end(), lead, lead + leadCount);
  ix.records.insert(ix.records.end(), records.begin(), records.end());
  IndexOperandRecords(ix);
}

}  // namespace

void BuildOperandIndex(std::vector<TVectorRecord> records, TOperandIndex& ix) {
  BuildOperandIndexOf(nullptr, 0, records, ix);
}

bool IsPointInsideContours(double x, double y, const TOperandIndex& other) {
  int32_t count = 0;
  for (int tries = 1; tries <= kParityTries; ++tries) {
    bool near = false;
    count = CountLeftCrossings(x, y, other, near);
    if (!near) break;
    if (tries < kParityTries) y -= kParityLevelStep;
  }
  return count % 2 == 1;
}

void MakeOperandFrame(const TExtentsPair& e, TVectorRecord (&frame)[5]) {
  const double x0 = double(e.minCorner.x) - kFrameMargin, y0 = double(e.minCorner.y) - kFrameMargin;
  const double x1 = double(e.maxCorner.x) + kFrameMargin, y1 = double(e.maxCorner.y) + kFrameMargin;
  frame[0] = MakeRecord(kRecContourStart, x0, y0, 0);
  frame[1] = MakeRecord(kRecLinePoint, x1, y0, 0);
  frame[2] = MakeRecord(kRecLinePoint, x1, y1, 0);
  frame[3] = MakeRecord(kRecLinePoint, x0, y1, 0);
  frame[4] = MakeRecord(kRecLinePoint, x0, y0, 0);
}

// --- cutting --------------------------------------------------------------------------

void SplitSegmentAtCrossings(const TVectorRecord& p0, const TVectorRecord& c, TOperandIndex& other, bool show,
                             std::vector<TVectorRecord>& out) {
  TVectorRecord p = p0;
  double lower = 0;
  for (;;) {
    double best = 10000;
    float bx = 0, by = 0;
    const double px = p.x, py = p.y;
    // Length and direction only where a segment near enough asks for them.
    bool measured = false;
    double len = 0, ux = 0, uy = 0;
    auto measure = [&] {
      if (measured) return;
      measured = true;
      len = std::hypot(double(c.x) - px, double(c.y) - py);
      ux = len > 0 ? (double(c.x) - px) / len : 0;
      uy = len > 0 ? (double(c.y) - py) / len : 0;
    };
    // A segment whose box keeps farther than this from this one's box can
    // neither cross it nor share a stretch with it.
    const double boxMargin = 2 * kSharedEdgeGap;
    const double loX = std::min(px, double(c.x)) - boxMargin, hiX = std::max(px, double(c.x)) + boxMargin;
    const double loY = std::min(py, double(c.y)) - boxMargin, hiY = std::max(py, double(c.y)) + boxMargin;
    auto consider = [&](double d, float x, float y) {
      if (d > lower && d < best) {
        best = d;
        bx = x;
        by = y;
      }
    };
    NextStamp(other);
    VisitSegmentCells(other, px, py, c.x, c.y, [&](int32_t row, int32_t c0, int32_t c1) {
      for (int32_t col = c0; col <= c1; ++col) {
        const size_t cell = size_t(row) * size_t(other.columns) + size_t(col);
        for (int32_t k = other.cellStart[cell]; k < other.cellStart[cell + 1]; ++k) {
          const size_t i = size_t(other.cellItems[size_t(k)]);
          if (other.seen[i] == other.stamp) continue;
          other.seen[i] = other.stamp;
          const TVectorRecord& a = other.records[i - 1];
          const TVectorRecord& b = other.records[i];
          const float x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;  // packed records: copied, not bound
          if (std::max(x0, x1) < loX || std::min(x0, x1) > hiX || std::max(y0, y1) < loY || std::min(y0, y1) > hiY)
            continue;
          float x = 0, y = 0;
          if (IntersectSegments(p, c, a, b, x, y)) {
            consider(double(float(std::hypot(double(x) - px, double(y) - py))), x, y);
            continue;
          }
          measure();
          if (len < kDegenerateLength) continue;
          // A shared stretch: both lines the same; cut where the other
          // segment's ends lie on this one, and at C when C lies on it.
          const double da = std::fabs((double(a.x) - px) * uy - (double(a.y) - py) * ux);
          const double db = std::fabs((double(b.x) - px) * uy - (double(b.y) - py) * ux);
          if (da > kSharedEdgeGap / 2 || db > kSharedEdgeGap / 2) continue;
          for (const TVectorRecord* e : {&a, &b}) {
            const double t = (double(e->x) - px) * ux + (double(e->y) - py) * uy;
            if (t > 0 && t <= len + 1e-9) consider(t, e->x, e->y);
          }
          if (SegmentDistance(c.x, c.y, a, b) < kSharedEdgeGap / 2) consider(len, c.x, c.y);
        }
      }
    });
    if (best >= 10000) break;
    if (show) {
      SetLinePenMode(13, kCrossingMarkColour);
      DrawWorldPointBox(1, bx, by);
    }
    lower = kCrossingStartGap;
    double z = 0.0;
    if (c.type == kRec3DPoint) {
      const double fullLength = std::hypot(double(c.x) - p0.x, double(c.y) - p0.y);
      const double along = std::hypot(double(bx) - p0.x, double(by) - p0.y);
      if (fullLength > 0) z = double(p0.z) + (double(c.z) - p0.z) * along / fullLength;
    }
    if (best > kCrossingStartGap) {
      out.push_back(MakeRecord(c.type, bx, by, z));
      p = MakeRecord(c.type, bx, by, z);
    }
    out.push_back(MakeRecord(kRecContourStart, p.x, p.y, 0));
    if (c.type == kRec3DPoint) out.push_back(MakeRecord(kRec3DPoint, p.x, p.y, p.z));
  }
  out.push_back(c);
}

namespace {

// The records cut at every crossing into out; false when stopped with Esc
// (QuietIoError 1; out then incomplete).
bool SplitRecordsAtContours(TOperandIndex& other, const TRecords& input, TRecords& out, bool show) {
  out.clear();
  out.reserve(input.size() * 2);
  if (show) BeginProgressDisplay(int32_t(input.size()));
  bool havePrevious = false;
  TVectorRecord previous{};
  bool aborted = false;
  for (size_t i = 0; i < input.size(); ++i) {
    if (i % 8 == 0 && PollEscapeAbort()) {
      aborted = true;
      QuietIoError = 1;
      break;
    }
    if (show && i % 256 == 0) UpdateProgressDisplay(int32_t(i));
    const TVectorRecord& r = input[i];
    // A point that is no finite number (a damaged file) is no geometry.
    if (IsChainType(r.type) && (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))) continue;
    if (IsLineOr3DPointType(r.type)) {
      // A point before any start opens its own piece.
      if (havePrevious) {
        SplitSegmentAtCrossings(previous, r, other, show, out);
      } else {
        out.push_back(MakeRecord(kRecContourStart, r.x, r.y, 0));
      }
      previous = r;
      havePrevious = true;
    } else if (r.type == kRecContourStart) {
      out.push_back(r);
      previous = r;
      havePrevious = true;
    } else if (IsHeaderType(r.type)) {
      out.push_back(r);
    }
  }
  return !aborted;
}

void WritePiecesFile(const std::string& piecesFile, const TRecords& pieces) {
  if (!WriteVectorRecords(piecesFile, pieces.data(), pieces.size(), false) && QuietIoError == 0) QuietIoError = 101;
}

}  // namespace

bool SplitFileAtContours(TOperandIndex& other, const std::string& fileToCut, const std::string& piecesFile,
                         bool show) {
  TRecords input, out;
  ReadOperand(fileToCut, input);
  const bool complete = SplitRecordsAtContours(other, input, out, show);
  WritePiecesFile(piecesFile, out);
  return complete;
}


// --- judging the pieces ---------------------------------------------------------------

namespace {

// AppendPiecesByParity with the cut operand's own index got from selfIndex()
// only when a piece runs along a shared edge (most cuts have none).
template <typename TSelfIndex>
void AppendPiecesFrom(const TRecords& pieces, TRecords& result, TOperandIndex& other, TSelfIndex&& selfIndex,
                      const TPieceRule& rule, int16_t keepColour, int16_t dropColour) {
  // Kept pieces go straight to the end of result; a path header's count is
  // patched there.
  TRecords& out = result;
  int64_t headerAt = -1;
  // Kept between calls (no recursion): a piece's storage is not made anew.
  static thread_local TRecords pieceStorage;
  TRecords& piece = pieceStorage;
  piece.clear();
  auto decide = [&]() {
    if (piece.empty()) return;
    // The test point: the middle of the first segment of non-zero length.
    size_t k = 1;
    while (k < piece.size() && std::hypot(double(piece[k].x) - piece[k - 1].x,
                                          double(piece[k].y) - piece[k - 1].y) < kDegenerateLength)
      ++k;
    if (k >= piece.size()) {
      piece.clear();  // no length: nothing to keep
      return;
    }
    const TVectorRecord& a = piece[k - 1];
    const TVectorRecord& b = piece[k];
    const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
    const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    const double ux = (double(b.x) - a.x) / len, uy = (double(b.y) - a.y) / len;
    bool keep;
    if (LiesAlongSegment(mx, my, ux, uy, other)) {
      // Along a shared edge: kept where the result is on one side only,
      // and only from the first operand when both contribute.
      const bool framed = rule.mode == kKeepOutside;
      auto inOther = [&](double x, double y) { return IsPointInsideContours(x, y, other) != framed; };
      const double lx = mx - uy * kSideStep, ly = my + ux * kSideStep;
      const double rx = mx + uy * kSideStep, ry = my - ux * kSideStep;
      const TOperandIndex& self = selfIndex();
      const bool selfL = IsPointInsideContours(lx, ly, self), selfR = IsPointInsideContours(rx, ry, self);
      const bool otherL = inOther(lx, ly), otherR = inOther(rx, ry);
      const uint8_t firstMode = rule.cutIsFirst ? rule.mode : rule.otherMode;
      const uint8_t secondMode = rule.cutIsFirst ? rule.otherMode : rule.mode;
      const bool left = rule.cutIsFirst ? ResultHolds(firstMode, secondMode, selfL, otherL)
                                        : ResultHolds(firstMode, secondMode, otherL, selfL);
      const bool right = rule.cutIsFirst ? ResultHolds(firstMode, secondMode, selfR, otherR)
                                         : ResultHolds(firstMode, secondMode, otherR, selfR);
      keep = left != right && (rule.cutIsFirst || firstMode == kKeepNothing);
    } else {
      keep = IsPointInsideContours(mx, my, other);
    }
    if (keep) {
      out.insert(out.end(), piece.begin(), piece.end());
      DrawPiece(piece, keepColour);
    } else if (keepColour >= 0) {
      DrawPiece(piece, dropColour);
    }
    piece.clear();
  };
  for (const TVectorRecord& r : pieces) {
    if (r.type == kRecContourStart) {
      decide();
      piece.push_back(r);
    } else if (IsLineOr3DPointType(r.type)) {
      if (piece.empty()) piece.push_back(MakeRecord(kRecContourStart, r.x, r.y, 0));
      piece.push_back(r);
    } else if (IsHeaderType(r.type)) {
      decide();
      out.push_back(r);
      if (r.type == kRecMinCorner) headerAt = int64_t(out.size()) - 1;
      if (r.type == kRecPathEnd && headerAt >= 0) {
        const int32_t count = int32_t(int64_t(out.size()) - headerAt);
        std::memcpy(&out[size_t(headerAt)].z, &count, sizeof count);
        headerAt = -1;
      }
    }
  }
  decide();
}

void WriteResultRecords(const std::string& resultFile, const TRecords& records, bool append) {
  if (!WriteVectorRecords(resultFile, records.data(), records.size(), append) && QuietIoError == 0) QuietIoError = 101;
}

// The whole result written over the file from its start and cut at its end,
// not cut to nothing and written anew: ext4 then writes the file back to
// the disk at close, which costs a small result more than its computing.
// Where that fails, the file is written as WriteResultRecords writes it
// (which reports the failure).
void WriteWholeResult(const std::string& resultFile, const TRecords& records) {
  bool ok = records.size() <= size_t(INT32_MAX / kVectorRecordSize);
  plat::TPasFile file;
  if (ok) {
    plat::Assign(file, resultFile);
    RewriteReusingFile(file, kVectorRecordSize);
    ok = plat::IoResult() == 0 && plat::IsOpen(file);
  }
  if (ok) {
    uint32_t done = 0;
    if (!records.empty()) plat::BlockWrite(file, records.data(), uint32_t(records.size()), &done);
    ok = plat::IoResult() == 0 && done == records.size();
    if (ok) CutReusedFileAt(file, int64_t(done) * int64_t(kVectorRecordSize));
    ok = plat::IoResult() == 0 && ok;
  }
  if (plat::IsOpen(file)) {
    plat::Close(file);
    ok = plat::IoResult() == 0 && ok;
  }
  if (!ok) WriteResultRecords(resultFile, records, false);
}

// The kept pieces of the cut operand appended to result (see
// CollectOperandPieces); pieces is work storage.
bool CollectPieces(const TRecords& cut, const TRecords& otherOperand, TRecords& result, const TPieceRule& rule,
                   const TExtentsPair& extents, bool show, TRecords& pieces) {
  const int64_t n = int64_t(otherOperand.size()) + (rule.mode == kKeepOutside ? 5 : 0);
  if (n > kMaxOperandRecords) {
    ShowTitledMessage(GetMessageText(kOperandTooLargeMessage, 39));
    return false;
  }
  TVectorRecord frame[5];
  const size_t frameCount = rule.mode == kKeepOutside ? 5 : 0;
  if (frameCount > 0) MakeOperandFrame(extents, frame);
  // Kept between calls (no recursion): later combinations reuse its storage.
  static thread_local TOperandIndex other;
  BuildOperandIndexOf(frame, frameCount, otherOperand, other);
  // The pieces go on in memory.
  if (!SplitRecordsAtContours(other, cut, pieces, show)) return false;
  // The cut operand's own index serves pieces along shared edges only; its
  // storage is kept between calls as the other's is.
  static thread_local TOperandIndex self;
  bool selfBuilt = false;
  auto selfIndex = [&]() -> const TOperandIndex& {
    if (!selfBuilt) BuildOperandIndexOf(nullptr, 0, cut, self);
    selfBuilt = true;
    return self;
  };
  result.reserve(result.size() + pieces.size());
  AppendPiecesFrom(pieces, result, other, selfIndex, rule, show ? GetCurrentLayerColour() : -1, kDropColour);
  return true;
}

// JoinAndOrientPieces on records about to be written to file (changed on
// the way).
void JoinAndOrientRecords(TRecords& records, const std::string& file, bool show);

// Storage of the combination, kept between calls (no recursion): later
// combinations reuse it instead of mapping and clearing fresh memory.
struct TCombinationStorage {
  TRecords first, second, pieces, kept;
};

}  // namespace

void AppendPiecesByParity(const std::string& piecesFile, const std::string& resultFile, TOperandIndex& other,
                          const TOperandIndex& self, const TPieceRule& rule, int16_t keepColour,
                          int16_t dropColour) {
  TRecords pieces, kept;
  ReadOperand(piecesFile, pieces);
  AppendPiecesFrom(pieces, kept, other, [&]() -> const TOperandIndex& { return self; }, rule, keepColour,
                   dropColour);
  WriteResultRecords(resultFile, kept, true);
}

bool CollectOperandPieces(const std::string& fileToCut, const std::string& otherFile, const std::string& resultFile,
                          const TPieceRule& rule, const TExtentsPair& extents, bool show) {
  TRecords cut, otherOperand, kept, pieces;
  ReadOperand(otherFile, otherOperand);
  ReadOperand(fileToCut, cut);
  if (!CollectPieces(cut, otherOperand, kept, rule, extents, show, pieces)) return false;
  WriteResultRecords(resultFile, kept, true);
  return true;
}

bool CombineContourFiles(const std::string& first, const std::string& second, const std::string& result,
                         uint8_t firstMode, uint8_t secondMode, bool show) {
  if (firstMode == kKeepNothing && secondMode == kKeepNothing) return true;
  // The result file is written once, at the end; where the combination
  // stops early it is left empty. A result file that is also an operand is
  // emptied first, as the operands were always read after that.
  if (result == first || result == second) CreateEmptyFileQuiet(result);
  static thread_local TCombinationStorage storage;
  TRecords& a = storage.first;
  TRecords& b = storage.second;
  ReadOperand(first, a);
  ReadOperand(second, b);
  TExtentsPair ea, eb, extents;
  RecordsExtents(a, ea);
  RecordsExtents(b, eb);
  MergeExtents(ea, eb, extents);
  // Both operands are read once and their kept pieces gathered in memory;
  // the result file is written once. An operand left out would leave a
  // result that is neither operation: then nothing is written at all.
  TRecords& kept = storage.kept;
  kept.clear();
  if ((firstMode != kKeepNothing &&
       !CollectPieces(a, b, kept, TPieceRule{firstMode, secondMode, true}, extents, show, storage.pieces)) ||
      (secondMode != kKeepNothing &&
       !CollectPieces(b, a, kept, TPieceRule{secondMode, firstMode, false}, extents, show, storage.pieces))) {
    CreateEmptyFileQuiet(result);
    return false;
  }
  if (firstMode != kKeepNothing && secondMode != kKeepNothing) {
    JoinAndOrientRecords(kept, result, show);
  } else {
    WriteWholeResult(result, kept);
  }
  return true;
}

// --- joining --------------------------------------------------------------------------

namespace {

// Whether a piece of records has length: the sum of its segment lengths
// reaches kDegenerateLength. Once it does, a segment of finite points can
// only add to it, so only segments with a point not finite (which may make
// the sum no number) are still measured.
bool PieceHasLength(const TVectorRecord* piece, size_t count) {
  double length = 0;
  for (size_t k = 1; k < count; ++k) {
    const double x0 = piece[k - 1].x, y0 = piece[k - 1].y, x1 = piece[k].x, y1 = piece[k].y;
    if (length >= kDegenerateLength && std::isfinite(x0 + y0 + x1 + y1)) continue;
    length += std::hypot(x1 - x0, y1 - y0);
  }
  return count >= 2 && length >= kDegenerateLength;
}

// Joining drops and moves pieces: each path header's type-1 record again
// counts the records through its type-9 record.
void PatchBooleanHeaderCounts(TRecords& records) {
  int64_t headerAt = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].type == kRecMinCorner) headerAt = int64_t(i);
    if (records[i].type == kRecPathEnd && headerAt >= 0) {
      const int32_t count = int32_t(int64_t(i) + 1 - headerAt);
      std::memcpy(&records[size_t(headerAt)].z, &count, sizeof count);
      headerAt = -1;
    }
  }
}

void JoinAndOrientRecords(TRecords& records, const std::string& file, bool show) {
  // Pieces without length join nothing: they are left out, the rest (with
  // any header records) is kept in order. A piece is a start and the
  // points behind it; points with no start before them are dropped. The
  // records are compacted in place.
  size_t write = 0, pieceBegin = 0;
  bool inPiece = false;
  auto endPiece = [&](size_t end) {
    if (!inPiece) return;
    inPiece = false;
    const size_t count = end - pieceBegin;
    if (!PieceHasLength(&records[pieceBegin], count)) return;
    if (write != pieceBegin) std::memmove(&records[write], &records[pieceBegin], count * sizeof(TVectorRecord));
    write += count;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const uint8_t type = records[i].type;
    if (type == kRecContourStart) {
      endPiece(i);
      inPiece = true;
      pieceBegin = i;
    } else if (!IsLineOr3DPointType(type)) {
      endPiece(i);
      records[write++] = records[i];
    }
    // A point outside a piece (before any start) is dropped.
  }
  endPiece(records.size());
  records.resize(write);
  size_t geometry = 0;
  for (const TVectorRecord& r : records) geometry += IsChainType(r.type) ? 1 : 0;
  if (geometry < size_t(kLeastJoinRecords)) {
    // Too little for a contour: an empty result, not an error.
    CreateEmptyFileQuiet(file);
    return;
  }
  // Tolerance 0: passes from 0.01 on; the closed contours come back
  // oriented (outer counter-clockwise, holes clockwise). When the joining
  // fails the pieces are written as they are.
  JoinPathEndsInMemory(records, 0, show, 0.0);
  PatchBooleanHeaderCounts(records);
  WriteWholeResult(file, records);
}

}  // namespace

void JoinAndOrientPieces(const std::string& file, bool show) {
  TRecords records;
  ReadOperand(file, records);
  JoinAndOrientRecords(records, file, show);
}

// --- the spiral clip ------------------------------------------------------------------

void ClipSpiralToContours(const std::string& contourFile, const std::string& target, int16_t colour, float pitch) {
  const TExtentsPair area = LayoutArea;
  const double cx = (double(area.minCorner.x) + area.maxCorner.x) / 2;
  const double cy = (double(area.minCorner.y) + area.maxCorner.y) / 2;
  const double r = std::max(double(area.maxCorner.x) - area.minCorner.x, double(area.maxCorner.y) - area.minCorner.y) / 2;
  const double step = r < 0 ? kSpiralAngleStep : -kSpiralAngleStep;
  EmptyVectorFile(kSpiralFile);
  WriteSpiralPath(kSpiralFile, 'J', colour, 0, 0, 0, pitch, step, 0, r, 0, cy, cx);
  CopyFileConvertingRecords(contourFile, kSpiralContoursFile, 1);
  const std::string frame = GetFrameFileName();
  AppendBoundaryContour(kSpiralContoursFile, kSpiralClippedFile, frame, 1, area, -1);
  RecodeContourStarts(kSpiralContoursFile, 0);
  CombineContourFiles(kSpiralFile, kSpiralContoursFile, kSpiralClippedFile, kKeepInside, kKeepNothing, true);
  AppendFileRecords(kSpiralClippedFile, target, colour, false);
}

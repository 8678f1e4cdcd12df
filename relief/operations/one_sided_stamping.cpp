// One-sided stamping along paths.
// Sections: the run (cells, sides, the nearest segment); bands; quarter
// discs and wedges; the walk; the entries.
#include "relief/operations/one_sided_stamping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "paths/segment_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/stamp_cells.h"
#include "ui/common_dialogs.h"

namespace {

constexpr float kClosedPathGap = 0.001f;
constexpr int32_t kProgressAbove = 100;  // records
constexpr int kGapCells = 2;

struct TPoint2 {
  double x = 0, y = 0;
};
TPoint2 At(const TVectorRecord& r) { return {r.x, r.y}; }
double Cross(TPoint2 o, TPoint2 a, TPoint2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool IsPathStart(uint8_t type) { return type == kRecContourStart || type == kRecAltContourStart; }
bool IsPathPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

// One run: target, cross-section, side and the whole array (the nearest
// segment is looked for among all of its segments).
struct TOneSidedRun {
  TStampCells cells;
  const TVectorRecord* records = nullptr;
  int32_t count = 0;
  const TProfileTable* profile = nullptr;
  bool rightSide = false;
  double width = 0;  // signed: r for side 1, -r for side 2
  float baseHeight = 0;
  double minSegment = 0;
  // The segments of the array (record i - 1 to record i) in a grid, and
  // the record index of each.
  TSegmentGrid grid;
  std::vector<int32_t> segmentEnd;

  // On the stamped side of the directed line a to b: side 1 on or left of
  // it, side 2 strictly right.
  bool OnSide(TPoint2 a, TPoint2 b, TPoint2 p) const {
    const double c = Cross(a, b, p);
    return rightSide ? c < 0 : c >= 0;
  }
  // A height (before the base height) raised into a cell.
  void Raise(void* row, int column, float height) const { cells.Combine(row, column, height + baseHeight, false); }
};

// The distance from p to the nearest segment of the array (its foot on the
// segment, squared distance below (r + 1)^2) and that segment; false when
// there is none.
bool NearestSegment(const TOneSidedRun& run, TPoint2 p, double& distance, TPoint2& a, TPoint2& b) {
  const double r = run.profile->length;
  double best = (r + 1) * (r + 1);
  bool found = false;
  for (int32_t k : run.grid.Candidates(p.x, p.y)) {
    const int32_t i = run.segmentEnd[size_t(k)];
    const TVectorRecord& e = run.records[i];
    const TVectorRecord& s = run.records[i - 1];
    const double dx = double(e.x) - s.x, dy = double(e.y) - s.y, squared = dx * dx + dy * dy;
    const double t = ((p.x - s.x) * dx + (p.y - s.y) * dy) / squared;
    if (t < 0 || t > 1) continue;
    const double fx = s.x + t * dx - p.x, fy = s.y + t * dy - p.y, d2 = fx * fx + fy * fy;
    if (d2 < best) {
      best = d2;
      a = At(s);
      b = At(e);
      found = true;
    }
  }
  distance = std::sqrt(best);
  return found;
}

// The segments that take part in the search: a type-10 or -12 record after
// a start or a point, of some length.
void BuildSegmentGrid(TOneSidedRun& run) {
  std::vector<TGridSegment> segments;
  for (int32_t i = 1; i < run.count; ++i) {
    const TVectorRecord& e = run.records[i];
    const TVectorRecord& s = run.records[i - 1];
    if (!IsPathPoint(e.type) || !(IsPathPoint(s.type) || IsPathStart(s.type))) continue;
    const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
    if (!(dx * dx + dy * dy > 0)) continue;
    segments.push_back({s.x, s.y, e.x, e.y});
    run.segmentEnd.push_back(i);
  }
  run.grid.Build(std::move(segments), double(run.profile->length) + 1);
}

// --- bands ---------------------------------------------------------------------------------------

void ScanBand(const TOneSidedRun& run, const TPoint2 (&corner)[4]) {
  const TReliefHeader& h = run.cells.grid->header;
  const TProfileTable& p = *run.profile;
  double lowest = 10000, highest = -10000, cornerX[4], cornerY[4];
  for (int k = 0; k < 4; ++k) {
    cornerX[k] = corner[k].x;
    cornerY[k] = corner[k].y;
    lowest = std::min(lowest, cornerY[k]);
    highest = std::max(highest, cornerY[k]);
  }
  const int lastColumn = int(h.cellsPerRow) - 1;
  for (float y = SnapYToGridRow(h, float(highest)); y >= lowest && y >= h.originY; y -= h.stepY) {
    double lo = 0, hi = 0;
    if (CrossBandScanLine(cornerX, cornerY, h.stepY, y, lo, hi)) {
      const int first = std::max(0, int(std::nearbyint((lo - h.originX) / h.stepX)));
      const int last = std::min(lastColumn, int(std::nearbyint((hi - h.originX) / h.stepX)) + 1);
      double rowY = 0;
      void* row = first <= lastColumn && last >= 0 ? run.cells.Row(y, rowY) : nullptr;
      if (row) {
        for (int i = first; i <= last; ++i) {
          const TPoint2 cell{double(h.originX) + double(i) * h.stepX, rowY};
          double d = 0;
          TPoint2 a, b;
          if (!NearestSegment(run, cell, d, a, b) || !run.OnSide(a, b, cell)) continue;
          const float height = d >= p.length ? 0.0f : ProfileHeightAt(p, float(d));
          if (height > 0) run.Raise(row, i, height);
        }
        run.cells.DrawSpan(first, last, y);
      }
    }
    if (run.cells.PollAbort()) return;
  }
}

// --- quarter discs and wedges ---------------------------------------------------------------------

// The cells of the disc around c on the stamped side of both lines.
void StampSector(const TOneSidedRun& run, TPoint2 c, TPoint2 l1a, TPoint2 l1b, TPoint2 l2a, TPoint2 l2b) {
  const TReliefHeader& h = run.cells.grid->header;
  const TProfileTable& p = *run.profile;
  const double r = p.length;
  const TExtentsPair box{{1, float(c.x - r), float(c.y - r)}, {5, float(c.x + r), float(c.y + r)}};
  float start = 0, end = 0;
  GetCellsScanRange(start, end, h, box, run.cells.floatCells);
  for (float y = start; y >= end; y -= h.stepY) {
    double rowY = 0;
    void* row = run.cells.Row(y, rowY);
    const double dy = rowY - c.y;
    int first = 0, last = -1;
    if (row && GetDiscRowRange(h, c.x, c.y, rowY, r, first, last)) {
      for (int i = first; i <= last; ++i) {
        const TPoint2 cell{double(h.originX) + double(i) * h.stepX, rowY};
        const double dx = cell.x - c.x, d2 = dx * dx + dy * dy;
        if (d2 > r * r || !run.OnSide(l1a, l1b, cell) || !run.OnSide(l2a, l2b, cell)) continue;
        run.Raise(row, i, DiscProfileHeight(p, std::sqrt(d2)));
      }
      run.cells.DrawSpan(first, last, y);
    }
    if (run.cells.PollAbort()) return;
  }
}

TPoint2 Offset(const TOneSidedRun& run, TPoint2 a, TPoint2 b) {
  const double l = std::hypot(b.x - a.x, b.y - a.y);
  if (!(l > 0)) return {};
  return {-(b.y - a.y) * run.width / l, (b.x - a.x) * run.width / l};
}
TPoint2 Plus(TPoint2 a, TPoint2 b) { return {a.x + b.x, a.y + b.y}; }

void StampStartQuarter(const TOneSidedRun& run, TPoint2 s, TPoint2 next) {
  const double l = std::hypot(next.x - s.x, next.y - s.y), w = std::fabs(run.width);
  const TPoint2 e{s.x - (next.x - s.x) * w / l, s.y - (next.y - s.y) * w / l};
  StampSector(run, s, e, s, s, Plus(s, Offset(run, s, next)));
}

void StampEndQuarter(const TOneSidedRun& run, TPoint2 before, TPoint2 t) {
  const double l = std::hypot(t.x - before.x, t.y - before.y), w = std::fabs(run.width);
  const TPoint2 e{t.x + (t.x - before.x) * w / l, t.y + (t.y - before.y) * w / l};
  StampSector(run, t, Plus(t, Offset(run, before, t)), t, t, e);
}

// --- the walk ----------------------------------------------------------------------------------------

void WalkPath(const TOneSidedRun& run, int32_t from, int32_t to, uint8_t ends, bool showProgress) {
  const TVectorRecord* r = run.records;
  // The path's points: its start and the type-10 and -12 records after it.
  std::vector<int32_t> points;
  for (int32_t i = from; i <= to; ++i)
    if (i == from ? IsPathStart(r[i].type) || IsPathPoint(r[i].type) : IsPathPoint(r[i].type)) points.push_back(i);
  const int n = int(points.size());
  if (n < 2) return;
  const TPoint2 first = At(r[points[0]]), lastPoint = At(r[points[size_t(n - 1)]]);
  const bool closed = std::hypot(first.x - lastPoint.x, first.y - lastPoint.y) < kClosedPathGap;
  // The point after point k (for the last point of a closed path its
  // second point); false for the last point of an open path.
  auto nextOf = [&](int k, TPoint2& d) {
    if (k + 1 < n) d = At(r[points[size_t(k + 1)]]);
    else if (closed) d = At(r[points[1]]);
    else return false;
    return true;
  };
  // The point the next band starts from: a segment too short for a band
  // leaves it where it is, so a path of many short segments is banded from
  // point to point further on instead of vanishing.
  int anchor = 0;
  for (int k = 1; k < n && !run.cells.Aborted(); ++k) {
    const TPoint2 a = At(r[points[size_t(anchor)]]), b = At(r[points[size_t(k)]]);
    const bool lastOfOpen = !closed && k == n - 1;
    if (k == 1 && !closed && ends == 1 && std::hypot(b.x - a.x, b.y - a.y) > 0) StampStartQuarter(run, a, b);
    TPoint2 d;
    const bool hasNext = nextOf(k, d);
    if (std::hypot(b.x - a.x, b.y - a.y) > run.minSegment) {
      const TPoint2 off = Offset(run, a, b);
      const TPoint2 quad[4] = {a, b, Plus(b, off), Plus(a, off)};
      ScanBand(run, quad);
      const double turn = Cross(a, b, Plus(b, {d.x - b.x, d.y - b.y}));
      const bool outer = run.rightSide ? turn > 0 : turn <= 0;
      if (hasNext && outer && !run.cells.Aborted() && std::hypot(d.x - b.x, d.y - b.y) > 0)
        StampSector(run, b, Plus(b, off), b, b, Plus(b, Offset(run, b, d)));
      anchor = k;
    }
    if (lastOfOpen && ends == 1 && !run.cells.Aborted() && std::hypot(b.x - a.x, b.y - a.y) > 0) StampEndQuarter(run, a, b);
    if (showProgress) UpdateProgressBar(points[size_t(k)]);
    if (!run.cells.floatCells && CheckEscapeAbort() != 0) ErrorCode = 1;
  }
}

void StampOneSided(TReliefGrid& g, bool floatCells, const TVectorRecord* records, int32_t count, bool rightSide,
                   const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans) {
  if (!(profile.length > 0) || !(profile.step > 0)) return;
  TOneSidedRun run;
  run.cells.grid = &g;
  run.cells.floatCells = floatCells;
  run.cells.showSpans = showSpans == 1;
  run.records = records;
  run.count = count;
  run.profile = &profile;
  run.rightSide = rightSide;
  run.width = rightSide ? -double(profile.length) : double(profile.length);
  run.baseHeight = baseHeight;
  run.minSegment = (double(g.header.stepX) + g.header.stepY) / 4;
  BuildSegmentGrid(run);
  const bool showProgress = count > kProgressAbove;
  if (showProgress) StartProgressBar(count - 1);
  int32_t from = 0;
  for (int32_t i = 1; i <= count && !run.cells.Aborted(); ++i) {
    if (i < count && !IsPathStart(records[i].type)) continue;
    if (i - from >= 2) WalkPath(run, from, i - 1, ends, showProgress);
    from = i;
  }
  if (showProgress) ClearProgressBox();
  if (run.cells.Aborted()) return;
  if (floatCells) {
    FillReliefRowGaps(g, kGapCells);
    FillReliefColumnGaps(g, kGapCells);
  } else {
    FillWorkRowGaps(g, kGapCells);
    FillWorkColumnGaps(g, kGapCells);
  }
}

}  // namespace

// --- the entries ------------------------------------------------------------------------------------

bool GetDiscRowRange(const TReliefHeader& h, double px, double py, double rowY, double r, int& first, int& last) {
  const double dy = rowY - py;
  if (!(dy * dy <= r * r)) return false;
  const double b = std::sqrt(r * r - dy * dy);
  const double cx = px - h.originX;
  const double lo = std::trunc((cx - b) / h.stepX);
  const double hi = std::nearbyint((cx + b) / h.stepX);
  const double lastColumn = double(h.cellsPerRow) - 1;
  if (!(lo <= lastColumn) || !(hi >= 0)) return false;
  first = int(std::max(0.0, lo));
  last = int(std::min(lastColumn, hi));
  return first <= last;
}

void StampOneSidedAlongPaths(TReliefGrid& g, const TVectorRecord* records, int32_t count, bool rightSide,
                             const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans) {
  StampOneSided(g, false, records, count, rightSide, profile, ends, baseHeight, showSpans);
}

void StampOneSidedAlongPathsFloat(TReliefGrid& g, const TVectorRecord* records, int32_t count, bool rightSide,
                                  const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans) {
  StampOneSided(g, true, records, count, rightSide, profile, ends, baseHeight, showSpans);
}

void GenerateOneSidedFloatRelief(const TVectorRecord* records, int32_t count, bool rightSide,
                                 const TProfileTable& profile, uint8_t ends, float baseHeight, uint8_t showSpans,
                                 TReliefCombineMode mode) {
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) return;
  StampOneSidedAlongPathsFloat(g, records, count, rightSide, profile, ends, baseHeight, showSpans);
  CommitFloatReliefToWork(g, 1, mode);
}

void SweepProfileAlongPaths(const TVectorRecord* records, int32_t count, const TProfileTable& profile, uint8_t side,
                            uint8_t endCaps, TReliefCombineMode mode, float baseHeight, uint8_t drawSpans) {
  GenerateOneSidedFloatRelief(records, count, side == 1, profile, endCaps, baseHeight, drawSpans, mode);
}

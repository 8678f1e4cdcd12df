// Sideways offset of open paths.
#include "paths/sideways_offset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "model/curve_records.h"
#include "view/curves_to_lines.h"
#include "view/world_lines.h"
#include "ui/common_dialogs.h"

namespace {

// Message of the rejected-corner report (its text is followed by the count).
constexpr int16_t kRejectedCornersMessage = 4030;
constexpr double kDropDistance = 0.001;
constexpr double kShortestCleanedSegment = 0.0002;
constexpr int kStepPasses = 5;
// The lines of a source holding curves are drawn as they are made, in the
// colour of the selection, where the sources come from.
constexpr int16_t kSidewaysLinesColour = 12;

struct TSidePoint {
  double x = 0.0, y = 0.0;
};

bool SamePoint(const TSidePoint& a, const TSidePoint& b) { return a.x == b.x && a.y == b.y; }

TSidePoint PointOf(const TVectorRecord& r) { return TSidePoint{r.x, r.y}; }

// The offset vector of the segment a -> b: d x (-dy, dx) / length.
TSidePoint OffsetVector(const TSidePoint& a, const TSidePoint& b, double d) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length == 0.0) return TSidePoint{};
  return TSidePoint{-dy / length * d, dx / length * d};
}

struct TOffsetRun {
  std::vector<TVectorRecord> out;
  int flags = 0;
  double d = 0.0;
  int32_t rejected = 0;
};

void PutRecord(TOffsetRun& run, uint8_t type, double x, double y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  run.out.push_back(TVectorRecord{type, fx, fy, 0.0f});
  if (run.flags & kSidewaysDraw) {
    if (type == kRecContourStart)
      MovePenToWorldPoint(fx, fy);
    else
      DrawLineToWorldPoint(fx, fy);
  }
}

// The mitred corner between the offset segments p -> q and q -> next; false
// when the corner is rejected (then counted and marked).
bool FindCorner(TOffsetRun& run, const TSidePoint& p, const TSidePoint& q, const TSidePoint& q2, const TSidePoint& next,
                TSidePoint& corner) {
  const TSidePoint m = OffsetVector(p, q, run.d), k = OffsetVector(q2, next, run.d);
  const TSidePoint a{p.x + m.x, p.y + m.y}, b{q.x + m.x, q.y + m.y};
  const TSidePoint c{q2.x + k.x, q2.y + k.y}, dd{next.x + k.x, next.y + k.y};
  const TSidePoint u{b.x - a.x, b.y - a.y}, v{c.x - dd.x, c.y - dd.y};
  const double den = u.y * v.x - u.x * v.y;
  bool accepted;
  if (den != 0.0) {
    const double t = ((c.y - a.y) * v.x - (c.x - a.x) * v.y) / den;
    const double s = ((c.x - a.x) * u.y - (c.y - a.y) * u.x) / den;
    corner = TSidePoint{a.x + t * u.x, a.y + t * u.y};
    accepted = t > 0.0 && s <= 1.0;
  } else {
    corner = b;
    accepted = !SamePoint(a, dd);
  }
  if (!accepted && (run.flags & kSidewaysClean)) {
    ++run.rejected;
    if (!(run.flags & kSidewaysQuietClean))
      DrawWorldPointBox(2, static_cast<float>(corner.x), static_cast<float>(corner.y));
  }
  return accepted;
}

// Whether the corner at q turns away from the offset side (the offset
// segments part there); a turn back on itself counts.
bool IsOuterCorner(const TSidePoint& p, const TSidePoint& q, const TSidePoint& next, double d) {
  const double cross = (q.x - p.x) * (next.y - q.y) - (q.y - p.y) * (next.x - q.x);
  const double dot = (q.x - p.x) * (next.x - q.x) + (q.y - p.y) * (next.y - q.y);
  return cross * d < 0.0 || (cross == 0.0 && dot < 0.0);
}

// The arc about q from the end of the offset segment p -> q to the start of
// the offset segment q -> next, both ends included.
void PutRoundCorner(TOffsetRun& run, const TSidePoint& p, const TSidePoint& q, const TSidePoint& next) {
  const TSidePoint m = OffsetVector(p, q, run.d), k = OffsetVector(q, next, run.d);
  const double r = std::fabs(run.d);
  const double from = std::atan2(m.y, m.x);
  double sweep = std::atan2(m.x * k.y - m.y * k.x, m.x * k.x + m.y * k.y);
  if (m.x * k.y - m.y * k.x == 0.0) {
    // Turned back on itself: round the front, the way of travel.
    const double ux = q.x - p.x, uy = q.y - p.y;
    sweep = (m.x * uy - m.y * ux) >= 0.0 ? kPi : -kPi;
  }
  const double step = 2.0 * std::acos(std::max(0.0, 1.0 - kRoundCornerChordError / r));
  const int n = step > 0.0 ? std::max(1, int(std::ceil(std::fabs(sweep) / step))) : 1;
  PutRecord(run, kRecLinePoint, q.x + m.x, q.y + m.y);
  for (int i = 1; i < n; ++i) {
    const double a = from + sweep * i / n;
    PutRecord(run, kRecLinePoint, q.x + r * std::cos(a), q.y + r * std::sin(a));
  }
  PutRecord(run, kRecLinePoint, q.x + k.x, q.y + k.y);
}

bool RoundsCorner(const TOffsetRun& run, const TSidePoint& p, const TSidePoint& q, const TSidePoint& next) {
  return (run.flags & kSidewaysRoundCorners) && run.d != 0.0 && IsOuterCorner(p, q, next, run.d);
}

struct TSideSegment {
  TSidePoint a, b;
};

// Segments of the paths of an array (types 10 and 11 only).
std::vector<TSideSegment> CollectSegments(const TVectorRecord* records, int32_t count) {
  std::vector<TSideSegment> segments;
  bool open = false;
  TSidePoint last;
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecContourStart) {
      open = true;
      last = PointOf(r);
    } else if (r.type == kRecLinePoint) {
      if (open) segments.push_back(TSideSegment{last, PointOf(r)});
      open = true;
      last = PointOf(r);
    }
  }
  return segments;
}

// Distance of (x, y) from a segment: perpendicular where the foot lies on
// it, else to the nearer end.
double DistanceToSegment(const TSideSegment& s, double x, double y) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 > 0.0) {
    const double t = ((x - s.a.x) * dx + (y - s.a.y) * dy) / length2;
    if (t >= 0.0 && t <= 1.0) return std::fabs((x - s.a.x) * dy - (y - s.a.y) * dx) / std::sqrt(length2);
  }
  return std::min(std::hypot(x - s.a.x, y - s.a.y), std::hypot(x - s.b.x, y - s.b.y));
}

// The reference segments by the cells of a grid over their extents: a
// midpoint is tested only against the segments whose boxes meet the square
// of the limit round it, instead of against every segment.
constexpr int32_t kMostGridCells = 1024;  // per axis

struct TSegmentGrid {
  double x0 = 0, y0 = 0, cell = 1;
  int32_t columns = 0, rows = 0;
  std::vector<std::vector<int32_t>> cells;
};

int32_t GridIndex(double v, double origin, double cell, int32_t count) {
  const double i = std::floor((v - origin) / cell);
  if (!(i > 0)) return 0;
  return i >= count - 1 ? count - 1 : int32_t(i);
}

TSegmentGrid BuildSegmentGrid(const std::vector<TSideSegment>& reference, double limit) {
  TSegmentGrid grid;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  for (const TSideSegment& s : reference) {
    for (const TSidePoint& p : {s.a, s.b}) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      x1 = any ? std::min(x1, p.x) : p.x;
      x2 = any ? std::max(x2, p.x) : p.x;
      y1 = any ? std::min(y1, p.y) : p.y;
      y2 = any ? std::max(y2, p.y) : p.y;
      any = true;
    }
  }
  grid.x0 = x1;
  grid.y0 = y1;
  const double span = std::max(x2 - x1, y2 - y1);
  grid.cell = std::max({limit > 0.0 ? limit : 0.0, span / kMostGridCells, 1e-9});
  grid.columns = std::min(kMostGridCells, int32_t((x2 - x1) / grid.cell) + 1);
  grid.rows = std::min(kMostGridCells, int32_t((y2 - y1) / grid.cell) + 1);
  grid.cells.resize(size_t(grid.columns) * size_t(grid.rows));
  for (int32_t i = 0; i < int32_t(reference.size()); ++i) {
    const TSideSegment& s = reference[size_t(i)];
    const int32_t cx1 = GridIndex(std::min(s.a.x, s.b.x), grid.x0, grid.cell, grid.columns);
    const int32_t cx2 = GridIndex(std::max(s.a.x, s.b.x), grid.x0, grid.cell, grid.columns);
    const int32_t cy1 = GridIndex(std::min(s.a.y, s.b.y), grid.y0, grid.cell, grid.rows);
    const int32_t cy2 = GridIndex(std::max(s.a.y, s.b.y), grid.y0, grid.cell, grid.rows);
    for (int32_t cy = cy1; cy <= cy2; ++cy)
      for (int32_t cx = cx1; cx <= cx2; ++cx) grid.cells[size_t(cy) * size_t(grid.columns) + size_t(cx)].push_back(i);
  }
  return grid;
}

// Whether a reference segment comes nearer than limit to (x, y). Points and
// segments that are no numbers land in the edge cells; no distance to them
// is below the limit, as before.
bool NearAnySegment(const TSegmentGrid& grid, const std::vector<TSideSegment>& reference, double x, double y,
                    double limit) {
  if (grid.cells.empty() || !(limit > 0.0)) return false;
  const int32_t cx1 = GridIndex(x - limit, grid.x0, grid.cell, grid.columns);
  const int32_t cx2 = GridIndex(x + limit, grid.x0, grid.cell, grid.columns);
  const int32_t cy1 = GridIndex(y - limit, grid.y0, grid.cell, grid.rows);
  const int32_t cy2 = GridIndex(y + limit, grid.y0, grid.cell, grid.rows);
  for (int32_t cy = cy1; cy <= cy2; ++cy)
    for (int32_t cx = cx1; cx <= cx2; ++cx)
      for (int32_t i : grid.cells[size_t(cy) * size_t(grid.columns) + size_t(cx)])
        if (DistanceToSegment(reference[size_t(i)], x, y) < limit) return true;
  return false;
}

// Keeps the segments of records whose middle lies at least limit from every
// reference segment; removed segments split the paths.
std::vector<TVectorRecord> CleanNearSegments(const std::vector<TVectorRecord>& records,
                                             const std::vector<TSideSegment>& reference, double limit) {
  const TSegmentGrid grid = BuildSegmentGrid(reference, limit);
  std::vector<TVectorRecord> kept;
  kept.reserve(records.size());
  TVectorRecord pending{};
  bool havePending = false, havePrevious = false;
  TVectorRecord previous{};
  const int32_t total = static_cast<int32_t>(records.size());
  BeginProgressDisplay(total);
  for (int32_t i = 0; i < total; ++i) {
    if (i % 1000 == 0) UpdateProgressDisplay(i);
    const TVectorRecord& r = records[static_cast<size_t>(i)];
    if (r.type == kRecContourStart) {
      pending = r;
      havePending = true;
    } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      bool keep = true;
      if (havePrevious) {
        const double dx = static_cast<double>(r.x) - previous.x, dy = static_cast<double>(r.y) - previous.y;
        if (std::hypot(dx, dy) > kShortestCleanedSegment) {
          const double mx = previous.x + dx / 2.0, my = previous.y + dy / 2.0;
          keep = !NearAnySegment(grid, reference, mx, my, limit);
        }
      }
      if (keep) {
        if (havePending) kept.push_back(pending);
        havePending = false;
        kept.push_back(r);
      } else {
        pending = r;
        pending.type = kRecContourStart;
        havePending = true;
      }
    } else {
      kept.push_back(r);
    }
    previous = r;
    havePrevious = true;
  }
  UpdateProgressDisplay(total);
  return kept;
}

bool CopyToArray(const std::vector<TVectorRecord>& records, TVectorArray& array) {
  FreeRecordArray(array);
  if (!AllocRecordArray(array, static_cast<int32_t>(records.size()))) return false;
  std::copy(records.begin(), records.end(), array.records);
  return true;
}

// Writes the array as the file; false on a short write.
bool WriteWholeArray(const std::string& name, const TVectorArray& array) {
  plat::TPasFile file;
  plat::Assign(file, name);
  RewriteFileQuiet(file, kVectorRecordSize);
  if (file.state < plat::kFileInput) return false;
  uint32_t written = 0;
  const uint32_t count = array.records != nullptr ? static_cast<uint32_t>(std::max(array.count, 0)) : 0;
  if (count > 0) BlockWriteQuiet(file, array.records, count, written);
  CloseFileQuiet(file);
  return written == count;
}

}  // namespace

void OffsetOpenPaths(const TVectorArray& input, TVectorArray& output, int flags, double d) {
  TOffsetRun run;
  run.flags = flags;
  run.d = d;
  const int32_t count = input.records != nullptr ? std::max(input.count, 0) : 0;
  run.out.reserve(static_cast<size_t>(count) * 2 + 10);
  if (flags & kSidewaysDraw) SetLinePenMode(13, 12);

  int state = 0;
  TSidePoint s, p, q, s2;
  size_t startIndex = 0;
  auto finishPath = [&]() {
    TSidePoint corner;
    if (SamePoint(q, s) && RoundsCorner(run, p, q, s2)) {
      // The arc ends where the path's first offset segment starts.
      PutRoundCorner(run, p, q, s2);
    } else if (SamePoint(q, s) && FindCorner(run, p, q, s, s2, corner)) {
      PutRecord(run, kRecLinePoint, corner.x, corner.y);
      run.out[startIndex] = TVectorRecord{kRecContourStart, static_cast<float>(corner.x),
                                          static_cast<float>(corner.y), 0.0f};
    } else {
      const TSidePoint m = OffsetVector(p, q, d);
      PutRecord(run, kRecLinePoint, q.x + m.x, q.y + m.y);
    }
  };
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = input.records[i];
    const TSidePoint here = PointOf(r);
    if (r.type == kRecContourStart) {
      if (state == 2) finishPath();
      state = 1;
      s = p = here;
    } else if (r.type == kRecLinePoint) {
      if (state == 0) {
        state = 1;
        s = p = here;
      } else if (state == 1) {
        if (SamePoint(here, p)) {
          if (flags & kSidewaysPointSquares) {
            PutRecord(run, kRecContourStart, p.x - d, p.y - d);
            PutRecord(run, kRecLinePoint, p.x + d, p.y - d);
            PutRecord(run, kRecLinePoint, p.x + d, p.y + d);
            PutRecord(run, kRecLinePoint, p.x - d, p.y + d);
            PutRecord(run, kRecLinePoint, p.x - d, p.y - d);
          }
        } else {
          state = 2;
          q = s2 = here;
          const TSidePoint m = OffsetVector(p, q, d);
          startIndex = run.out.size();
          PutRecord(run, kRecContourStart, p.x + m.x, p.y + m.y);
        }
      } else if (!SamePoint(here, q)) {
        TSidePoint corner;
        if (RoundsCorner(run, p, q, here))
          PutRoundCorner(run, p, q, here);
        else if (FindCorner(run, p, q, q, here, corner))
          PutRecord(run, kRecLinePoint, corner.x, corner.y);
        p = q;
        q = here;
      }
    }
  }
  if (state == 2) finishPath();

  if (run.rejected > 0 && (flags & kSidewaysClean)) {
    if (!(flags & kSidewaysQuietClean)) {
      std::string text;
      GetMessageTextRaw(kRejectedCornersMessage, text);
      ShowTitledMessage(text + "\r\n" + std::to_string(run.rejected));
    }
    run.out = CleanNearSegments(run.out, CollectSegments(input.records, count), std::fabs(d) / 1.01);
  }
  if (!CopyToArray(run.out, output)) ErrorCode = 1011;
}

int32_t SidewaysNoticeScopes = 0;
bool Sideways3DNoticeGiven = false;

TSidewaysNoticeOnce::TSidewaysNoticeOnce() {
  if (SidewaysNoticeScopes++ == 0) Sideways3DNoticeGiven = false;
}

TSidewaysNoticeOnce::~TSidewaysNoticeOnce() {
  if (--SidewaysNoticeScopes == 0) Sideways3DNoticeGiven = false;
}

namespace {

// Tells that the source's 3D points were left out of the offset: once per
// source, or once while a TSidewaysNoticeOnce lives.
constexpr int16_t k3DPointsNotOffsetMessage = 5064;

void Tell3DPointsLeftOut() {
  if (SidewaysNoticeScopes > 0 && Sideways3DNoticeGiven) return;
  Sideways3DNoticeGiven = SidewaysNoticeScopes > 0;
  ShowMessageNumber(k3DPointsNotOffsetMessage);
}

}  // namespace

bool LoadSidewaysSource(const std::string& source, TVectorArray& lines, bool draw) {
  FreeRecordArray(lines);
  LoadRecordArray(source, lines);
  if (HoldsCurveRecords(lines.records, lines.count)) {
    const TErrorCode before = ErrorCode;
    ErrorCode = 0;
    // A contour closed by an arc ends exactly on its start, so its seam is
    // offset as a corner of a closed path and not as two open ends.
    const std::vector<TVectorRecord> converted = ConvertRecordsToLines(
        lines.records, lines.count, draw ? kSidewaysLinesColour : int16_t(-1), kCurvesSnapArcEnds);
    FreeRecordArray(lines);
    // After Esc the lines so far are part of the paths only.
    if (ErrorCode == 1) return false;
    if (ErrorCode == 0) ErrorCode = before;
    if (converted.size() > size_t(INT32_MAX) || !AllocRecordArray(lines, int32_t(converted.size()))) {
      ErrorCode = 1011;
      return false;
    }
    std::copy(converted.begin(), converted.end(), lines.records);
  }
  if (std::any_of(lines.records, lines.records + std::max(lines.count, 0),
                  [](const TVectorRecord& r) { return r.type == kRec3DPoint; }))
    Tell3DPointsLeftOut();
  DropClosePoints(lines, kDropDistance);
  return true;
}

void WriteSidewaysOffset(const TVectorArray& lines, const std::string& target, int flags, double d) {
  TVectorArray output;
  OffsetOpenPaths(lines, output, flags, d);
  if (!WriteWholeArray(target, output)) ShowMessageNumber(8);
  FreeRecordArray(output);
}

void OffsetPathsSideways(const std::string& source, const std::string& target, int flags, double d) {
  TVectorArray lines;
  if (LoadSidewaysSource(source, lines, (flags & kSidewaysDraw) != 0))
    WriteSidewaysOffset(lines, target, flags, d);
  else if (!WriteWholeArray(target, lines))  // empty: no stale offset is taken for this one
    ShowMessageNumber(8);
  FreeRecordArray(lines);
}

void OffsetPathsInSteps(const TVectorArray& input, TVectorArray& output, int flags, double d) {
  const double step = d / kStepPasses;
  TVectorArray current;
  if (!CopyToArray(std::vector<TVectorRecord>(input.records, input.records + std::max(input.count, 0)), current))
    return;
  for (int pass = 1; pass <= kStepPasses; ++pass) {
    DropClosePoints(current, std::fabs(step));
    TVectorArray next;
    OffsetOpenPaths(current, next, pass == kStepPasses ? flags : 0, step);
    FreeRecordArray(current);
    current = next;
  }
  FreeRecordArray(output);
  output = current;
}

void DropClosePoints(TVectorArray& array, double x) {
  if (array.records == nullptr || array.count <= 0) return;
  int32_t kept = 0;
  bool haveKept = false, lastDropped = false;
  TVectorRecord lastSeen{};
  uint8_t previousType = 0;
  // A path whose last point was dropped ends at that point.
  auto keepEndPoint = [&]() {
    if (lastDropped && kept > 0) {
      TVectorRecord& last = array.records[kept - 1];
      if (last.x != lastSeen.x || last.y != lastSeen.y) {
        const uint8_t type = last.type;
        last = lastSeen;
        if (type == kRecContourStart || type == kRecAltContourStart) last.type = type;
      }
    }
    lastDropped = false;
  };
  for (int32_t i = 0; i < array.count; ++i) {
    const TVectorRecord r = array.records[i];
    if (r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint &&
        r.type != kRecAltContourStart)
      continue;
    const bool start = r.type == kRecContourStart || r.type == kRecAltContourStart;
    if (start) keepEndPoint();
    bool drop = false;
    if (haveKept && !start && !(r.type == kRecLinePoint && previousType == kRecContourStart)) {
      const TVectorRecord& last = array.records[kept - 1];
      drop = std::hypot(static_cast<double>(r.x) - last.x, static_cast<double>(r.y) - last.y) < x;
    }
    if (drop) {
      lastDropped = true;
    } else {
      array.records[kept++] = r;
      haveKept = true;
      lastDropped = false;
    }
    lastSeen = r;
    previousType = r.type;
  }
  keepEndPoint();
  array.count = kept;
}

void RemovePathPartsNearLines(const std::string& source, const std::string& target, const TVectorArray& reference,
                              double x) {
  TVectorArray input;
  LoadRecordsAsLines(source, input);
  std::vector<TVectorRecord> records;
  if (input.records != nullptr && input.count > 0) {
    const std::vector<TVectorRecord> all(input.records, input.records + input.count);
    records = CleanNearSegments(all, CollectSegments(reference.records, reference.records ? reference.count : 0), x);
  }
  TVectorArray result;
  if (CopyToArray(records, result) && !WriteWholeArray(target, result)) ShowMessageNumber(8);
  FreeRecordArray(result);
  FreeRecordArray(input);
}

void RemovePathPartsNearReference(const std::string& source, const std::string& target,
                                  const std::string& reference, double x) {
  // Measured as drawn: an arc of the reference is no chord from the point
  // before it to the point after it.
  TVectorArray near;
  LoadRecordsAsLines(reference, near);
  RemovePathPartsNearLines(source, target, near, x);
  FreeRecordArray(near);
}

// Tiled hatching of large contour sets; see tiled_hatching.h.
//
// Sections: point file helpers - the contour table - groups - the tiling.
#include "paths/tiled_hatching.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/math_constants.h"
#include "frame/quiet_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "view/world_lines.h"

namespace {

constexpr const char* kGroupContours = "VekH2R2.H2R";
constexpr const char* kGroupLines = "VekH2R3.H2R";
constexpr const char* kSavedContours = "VekH2R4.H2R";
constexpr int32_t kTableBlock = 30000;
constexpr int32_t kLeastRecords = 4;
constexpr double kLeastTile = 2.0;
constexpr int kTilesPerSide = 20;
// Tile rows and columns are counted, not stepped by adding: a drawing far
// from the origin cannot stall the walk. 20 tiles of at least a twentieth
// each, and one more for rounding.
constexpr int kMaxTileSteps = kTilesPerSide + 2;
constexpr double kNearestLimit = 10000.0;
constexpr double kRayNudge = 0.0002;
constexpr int kMaxRayNudges = 100;
constexpr uint8_t kTaken = 255;

// --- point file helpers ------------------------------------------------------------------

bool ReadPointRange(plat::TPasFile& file, int64_t from, int64_t count, std::vector<TPointRecord>& out) {
  out.resize(size_t(std::max<int64_t>(count, 0)));
  if (count <= 0) return true;
  plat::Seek(file, from);
  uint32_t read = 0;
  BlockReadQuiet(file, out.data(), uint32_t(count), read);
  out.resize(read);
  return read == uint32_t(count);
}

bool WritePoints(const std::string& name, const std::vector<TPointRecord>& records, bool append) {
  plat::TPasFile f;
  plat::Assign(f, name);
  if (append && FileExistsPlain(name)) {
    ResetFileQuiet(f, kPointRecordSize, 2);
    if (f.state < plat::kFileInput) return false;
    plat::Seek(f, plat::FileSize(f));
  } else {
    RewriteFileQuiet(f, kPointRecordSize);
    if (f.state < plat::kFileInput) return false;
  }
  uint32_t written = 0;
  if (!records.empty()) BlockWriteQuiet(f, records.data(), uint32_t(records.size()), written);
  CloseFileQuiet(f);
  return written == records.size();
}

// Appends the point file source to target (created when missing), in blocks.
bool AppendPointFile(const std::string& source, const std::string& target) {
  plat::TPasFile in;
  plat::Assign(in, source);
  ResetFileQuiet(in, kPointRecordSize, 0);
  if (in.state < plat::kFileInput) return false;
  const int64_t n = plat::FileSize(in);
  bool ok = true;
  std::vector<TPointRecord> block;
  for (int64_t at = 0; at < n && ok; at += kTableBlock) {
    ok = ReadPointRange(in, at, std::min<int64_t>(kTableBlock, n - at), block) && WritePoints(target, block, true);
  }
  CloseFileQuiet(in);
  return ok;
}

// --- the contour table -------------------------------------------------------------------

struct TTiledContour {
  int32_t first = 0, last = 0;  // record numbers in the source, both included
  uint8_t used = 0;
  float minX = 10000.0f, minY = 10000.0f, maxX = -9999.0f, maxY = -9999.0f;
  float startX = 0.0f, startY = 0.0f;  // the first record, for the inside test
};

struct TTiledRun {
  plat::TPasFile source;
  int64_t records = 0;
  std::vector<TPointRecord> all;  // the source, read once
  std::vector<TPointRecord> out;  // the target's records
  bool keepSafetyAcross = false;
  std::vector<TTiledContour> table;
  TExtentsPair drawing{};
  int32_t taken = 0;  // contours grouped so far, for the progress display
  // The tile grid: a contour lies in the cell of the first tile in which it
  // may be chosen (the first row whose bottom its top reaches, the first
  // column whose right edge its left side reaches). The free contours of a
  // cell are listed there, so that choosing and grouping look only at the
  // cells that can hold candidates.
  double tileWidth = kLeastTile, tileHeight = kLeastTile;
  int rows = 0, columns = 0;
  std::vector<std::vector<int32_t>> cells;
};

void GrowContour(TTiledContour& c, const TPointRecord& r) {
  if (r.type != kRecLinePoint && r.type != kRec3DPoint) return;
  c.minX = std::min(float(c.minX), float(r.x));
  c.maxX = std::max(float(c.maxX), float(r.x));
  c.minY = std::min(float(c.minY), float(r.y));
  c.maxY = std::max(float(c.maxY), float(r.y));
}

// One pass over the source; the quiet error word says why it stopped.
void BuildContourTable(TTiledRun& run) {
  if (run.records < kLeastRecords) {
    QuietFileError = 1011;
    return;
  }
  ClearPointExtents(run.drawing);
  TTiledContour current;
  bool open = false;
  auto finish = [&](int32_t last) -> bool {
    if (!open) return true;
    open = false;
    current.last = last;
    if (current.last <= current.first) return true;  // a single record gets no entry
    if (int32_t(run.table.size()) >= kMaxTiledContours) return false;
    run.table.push_back(current);
    return true;
  };
  if (!ReadPointRange(run.source, 0, run.records, run.all)) {
    QuietFileError = 1011;
    return;
  }
  {
    const std::vector<TPointRecord>& block = run.all;
    const int64_t at = 0;
    for (size_t k = 0; k < block.size(); ++k) {
      const TPointRecord& r = block[k];
      const int32_t index = int32_t(at + int64_t(k));
      if (r.type == kRecContourStart) {
        if (!finish(index - 1)) {
          QuietFileError = kTiledTooManyContours;
          return;
        }
        current = TTiledContour{};
        current.first = index;
        current.startX = r.x;
        current.startY = r.y;
        open = true;
      } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
        GrowContour(current, r);
        // The tile grid spans the finite points only: an infinite corner
        // would make every tile infinite and every cell index not a number.
        // A contour with such a point lies outside every tile.
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        run.drawing.minCorner.x = std::min(float(run.drawing.minCorner.x), float(r.x));
        run.drawing.minCorner.y = std::min(float(run.drawing.minCorner.y), float(r.y));
        run.drawing.maxCorner.x = std::max(float(run.drawing.maxCorner.x), float(r.x));
        run.drawing.maxCorner.y = std::max(float(run.drawing.maxCorner.y), float(r.y));
      }
    }
  }
  if (!finish(int32_t(run.records - 1))) QuietFileError = kTiledTooManyContours;
}

// --- groups ------------------------------------------------------------------------------

// The ray from (px, py) towards smaller x crosses the contour an odd number
// of times. A vertex at the point's height moves the point up a little.
bool FirstPointInside(const std::vector<TPointRecord>& contour, double px, double py) {
  for (int attempt = 0; attempt <= kMaxRayNudges; ++attempt) {
    bool onVertex = false;
    for (const TPointRecord& r : contour) {
      if ((r.type == kRecLinePoint || r.type == kRec3DPoint || &r == &contour.front()) && double(r.y) == py) {
        onVertex = true;
        break;
      }
    }
    if (onVertex) {
      py += kRayNudge;
      continue;
    }
    int crossings = 0;
    for (size_t i = 1; i < contour.size(); ++i) {
      const TPointRecord& b = contour[i];
      if (b.type != kRecLinePoint && b.type != kRec3DPoint) continue;
      const TPointRecord& a = contour[i - 1];
      const double dy = double(b.y) - a.y;
      if (dy == 0.0) continue;
      const double t = (py - a.y) / dy;
      if (!(t > 0.0 && t < 1.0)) continue;
      const double x = a.x + t * (double(b.x) - a.x);
      if (x < px) ++crossings;
    }
    return (crossings & 1) != 0;
  }
  return false;
}

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const double den = rx * sy - ry * sx;
  if (den == 0.0) return false;
  const double t = ((cx - ax) * sy - (cy - ay) * sx) / den;
  const double u = ((cx - ax) * ry - (cy - ay) * rx) / den;
  return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

// The group's contours after its lines; their first record becomes a line
// point (joined to the lines) when the joining move from the last point of
// the lines crosses none of them.
void AppendGroupContours(std::vector<TPointRecord>& group, const std::vector<TPointRecord>& lines,
                         const THatchParams& params, uint8_t result, std::vector<TPointRecord>& target) {
  assert(!group.empty());
  const TPointRecord* end = nullptr;
  for (size_t k = lines.size(); k-- > 0;) {
    if (lines[k].type == kRecLinePoint || lines[k].type == kRec3DPoint) {
      end = &lines[k];
      break;
    }
  }
  if (result == kHatchOk && params.join != 0 && end != nullptr) {
    bool crosses = false;
    const TPointRecord first = group.front();
    for (size_t i = 2; i + 1 < group.size() && !crosses; ++i) {
      const TPointRecord& b = group[i];
      if (b.type != kRecLinePoint && b.type != kRec3DPoint) continue;
      const TPointRecord& a = group[i - 1];
      crosses = SegmentsCross(end->x, end->y, first.x, first.y, a.x, a.y, b.x, b.y);
    }
    if (!crosses) group.front().type = kRecLinePoint;
  }
  target.insert(target.end(), group.begin(), group.end());
}

// --- the tiling --------------------------------------------------------------------------

struct TTile {
  double left, top, right, bottom;
};

double TileBottom(const TTiledRun& run, int row) { return double(run.drawing.maxCorner.y) - (row + 1) * run.tileHeight; }
double TileRight(const TTiledRun& run, int column) { return double(run.drawing.minCorner.x) + (column + 1) * run.tileWidth; }

// The first row whose bottom y is at or below y; rows when there is none.
int RowOf(const TTiledRun& run, double y) {
  if (!std::isfinite(y)) return run.rows;
  int row = int(std::clamp((double(run.drawing.maxCorner.y) - y) / run.tileHeight - 1.0, 0.0, double(run.rows)));
  while (row > 0 && y >= TileBottom(run, row - 1)) --row;
  while (row < run.rows && !(y >= TileBottom(run, row))) ++row;
  return row;
}

// The first column whose right edge is at or right of x; columns when none.
int ColumnOf(const TTiledRun& run, double x) {
  if (!std::isfinite(x)) return run.columns;
  int column = int(std::clamp((x - double(run.drawing.minCorner.x)) / run.tileWidth - 1.0, 0.0, double(run.columns)));
  while (column > 0 && x <= TileRight(run, column - 1)) --column;
  while (column < run.columns && !(x <= TileRight(run, column))) ++column;
  return column;
}

void BuildCells(TTiledRun& run) {
  run.cells.assign(size_t(run.rows) * size_t(run.columns), {});
  for (size_t i = 0; i < run.table.size(); ++i) {
    const TTiledContour& c = run.table[i];
    const int row = RowOf(run, c.maxY), column = ColumnOf(run, c.minX);
    // A contour outside every tile is never chosen (as in a walk over all).
    if (row < run.rows && column < run.columns) run.cells[size_t(row) * size_t(run.columns) + size_t(column)].push_back(int32_t(i));
  }
}

// Visits the free contours of the cells in rows [row0, row1] and columns
// [column0, column1]; taken ones are dropped from the lists on the way.
template <typename TVisit>
void VisitFreeContours(TTiledRun& run, int row0, int row1, int column0, int column1, TVisit visit) {
  row1 = std::min(row1, run.rows - 1);
  column1 = std::min(column1, run.columns - 1);
  for (int row = std::max(row0, 0); row <= row1; ++row) {
    for (int column = std::max(column0, 0); column <= column1; ++column) {
      std::vector<int32_t>& list = run.cells[size_t(row) * size_t(run.columns) + size_t(column)];
      size_t kept = 0;
      for (size_t k = 0; k < list.size(); ++k) {
        if (run.table[size_t(list[k])].used == kTaken) continue;
        list[kept++] = list[k];
      }
      list.resize(kept);
      for (size_t k = 0; k < list.size(); ++k) visit(list[k]);
    }
  }
}

// Among the free contours that reach down to the tile's bottom and start
// left of its right edge, the one whose top-left corner is nearest to the
// tile's top-left corner; the earlier in the table on equal distance.
int32_t ChooseOuterContour(TTiledRun& run, const TTile& tile, int row, int column) {
  int32_t best = -1;
  double bestDistance = kNearestLimit;
  VisitFreeContours(run, 0, row, 0, column, [&](int32_t i) {
    const TTiledContour& c = run.table[size_t(i)];
    if (!(c.maxY >= tile.bottom) || !(c.minX <= tile.right)) return;
    const double distance = std::hypot(double(c.minX) - tile.left, double(c.maxY) - tile.top);
    if (distance < bestDistance || (distance == bestDistance && best >= 0 && i < best)) {
      bestDistance = distance;
      best = i;
    }
  });
  return best;
}

// Collects, hatches and appends one group; false when nothing was chosen.
bool HatchOneGroup(TTiledRun& run, const TTile& tile, int row, int column, int16_t colour, THatchParams& params,
                   uint8_t flags, uint8_t& result) {
  SetLinePenMode(13, 13);
  const int32_t outer = ChooseOuterContour(run, tile, row, column);
  if (outer < 0) return false;
  TTiledContour& o = run.table[size_t(outer)];
  const auto contourRecords = [&](const TTiledContour& c) {
    return std::make_pair(run.all.begin() + c.first, run.all.begin() + int64_t(c.last) + 1);
  };
  const auto [outlineBegin, outlineEnd] = contourRecords(o);
  const std::vector<TPointRecord> outline(outlineBegin, outlineEnd);
  o.used = kTaken;
  UpdateProgressDisplay(++run.taken);
  std::vector<TPointRecord> group = outline;
  // Contours within the outer one's extents lie in the cells its extents span;
  // they are taken in table order.
  std::vector<int32_t> members;
  VisitFreeContours(run, RowOf(run, o.maxY), RowOf(run, o.minY), ColumnOf(run, o.minX), ColumnOf(run, o.maxX),
                    [&](int32_t i) {
                      const TTiledContour& c = run.table[size_t(i)];
                      if (c.minX >= o.minX && c.maxX <= o.maxX && c.minY >= o.minY && c.maxY <= o.maxY)
                        members.push_back(i);
                    });
  std::sort(members.begin(), members.end());
  for (int32_t i : members) {
    TTiledContour& c = run.table[size_t(i)];
    if (!FirstPointInside(outline, c.startX, c.startY)) continue;
    const auto [from, to] = contourRecords(c);
    group.insert(group.end(), from, to);
    c.used = kTaken;
    UpdateProgressDisplay(++run.taken);
  }

  const bool appendContours = (flags & kTiledAppendContours) != 0;
  const bool large = group.size() > size_t(kTiledGroupBuffer - 1);
  if (appendContours && !large && (flags & kTiledAnglePerGroup) != 0) {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (size_t i = 1; i < group.size(); ++i) {
      minX = std::min<double>(minX, group[i].x);
      maxX = std::max<double>(maxX, group[i].x);
      minY = std::min<double>(minY, group[i].y);
      maxY = std::max<double>(maxY, group[i].y);
    }
    params.angle = maxY - minY > maxX - minX ? float(kPi / 2.0) : 0.0f;
  }
  // The hatching turns its source: it gets a copy, the group stays as drawn.
  std::vector<TPointRecord> source = group;
  std::vector<TPointRecord> lines;
  HatchContourPoints(source, lines, colour, params, 0, result, run.keepSafetyAcross);
  if (result == kHatchOk) run.out.insert(run.out.end(), lines.begin(), lines.end());
  if (appendContours) {
    if (large)
      run.out.insert(run.out.end(), group.begin(), group.end());
    else
      AppendGroupContours(group, lines, params, result, run.out);
  }
  return true;
}

}  // namespace

void HatchContoursTiled(const std::string& source, const std::string& target, int16_t colour, THatchParams& params,
                        uint8_t flags, uint8_t& result, bool keepSafetyAcross) {
  QuietFileError = 0;
  result = kHatchOk;
  TTiledRun run;
  run.keepSafetyAcross = keepSafetyAcross;
  plat::Assign(run.source, source);
  ResetFileQuiet(run.source, kPointRecordSize, 2);
  if (run.source.state < plat::kFileInput) {
    QuietFileError = 1011;
    CreateEmptyFileQuiet(target);
    return;
  }
  run.records = plat::FileSize(run.source);
  BuildContourTable(run);
  CreateEmptyFileQuiet(target);

  if (QuietFileError == kTiledTooManyContours) {
    CloseFileQuiet(run.source);
    const bool appendContours = (flags & kTiledAppendContours) != 0;
    if (appendContours) {
      DeleteFileQuiet(kSavedContours);
      AppendPointFile(source, kSavedContours);
    }
    HatchContourFile(source, target, colour, params, 1, result, keepSafetyAcross);
    if (appendContours) AppendPointFile(kSavedContours, target);
    return;
  }
  if (QuietFileError != 0 || run.table.empty()) {
    CloseFileQuiet(run.source);
    return;
  }

  BeginProgressDisplay(int32_t(run.table.size()));
  const TExtentsPair& d = run.drawing;
  const double width = double(d.maxCorner.x) - d.minCorner.x;
  const double height = double(d.maxCorner.y) - d.minCorner.y;
  run.tileWidth = std::max(width / kTilesPerSide, kLeastTile);
  run.tileHeight = std::max(height / kTilesPerSide, kLeastTile);
  // Rows from the top while their top edge is at least the drawing's bottom,
  // columns from the left while their left edge is at most its right side.
  while (run.rows < kMaxTileSteps && double(d.maxCorner.y) - run.rows * run.tileHeight >= d.minCorner.y) ++run.rows;
  while (run.columns < kMaxTileSteps && double(d.minCorner.x) + run.columns * run.tileWidth <= d.maxCorner.x)
    ++run.columns;
  BuildCells(run);
  for (int row = 0; row < run.rows && result == kHatchOk; ++row) {
    const double top = double(d.maxCorner.y) - row * run.tileHeight;
    for (int column = 0; column < run.columns && result == kHatchOk; ++column) {
      const double left = double(d.minCorner.x) + column * run.tileWidth;
      const TTile tile{left, top, left + run.tileWidth, top - run.tileHeight};
      while (result == kHatchOk && HatchOneGroup(run, tile, row, column, colour, params, flags, result)) {
      }
    }
  }
  // The groups hatched, up to a failure, go to the target at once.
  WritePoints(target, run.out, false);
  DeleteFileQuiet(kGroupContours);
  DeleteFileQuiet(kGroupLines);
  CloseFileQuiet(run.source);
}

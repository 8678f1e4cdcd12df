// Draping a flat pattern over the relief.
#include "relief/machining/relief_draping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "relief/core/relief_grid.h"
#include "view/world_lines.h"

bool ClearingZeroPlaneFlag = false;

namespace {

// Records per input block (float and 16-bit relief) and per output block.
constexpr uint32_t kFloatInputBlock = 2000;
constexpr uint32_t kInputBlock16 = 5000;
constexpr uint32_t kOutputBlock = 100000;
// The last point before the first record of the pattern.
constexpr float kFloatStartPoint = -10.0f;
constexpr float kStartPoint16 = -10000.0f;
// Pen of the draped path on screen.
constexpr int kDrapePenMode = 13;
constexpr int16_t kDrapePenColour = 13;
// Samples of one draw are capped so that a degenerate spacing cannot run away.
constexpr double kMostSamplesPerDraw = 1e7;

template <typename T>
bool IsCellWithHeight(double v) {
  if constexpr (sizeof(T) == 2) return v > kNoHeightCell;
  else return v > kNoHeightFloat;
}

// A tile of the clearance grid and the highest tip it might ask for.
struct TDrapeTileBound {
  double bound;
  int tj, tc;
};

// The relief a draped tool must clear, in the cell units of the draped
// relief, with the reach of the tool over its height range.
template <typename T>
struct TClearanceGrid {
  TReliefGrid grid;
  const std::vector<std::vector<T>>* rows = nullptr;
  TToolProfile tool;
  double unit = 1;   // mm per cell unit
  double reach = 0;  // mm
  // The highest cell with height of each tile of kClearanceTile x
  // kClearanceTile cells (by grid row j from the last file row up and
  // column), -infinity for a tile without height: a tile whose highest cell
  // cannot raise the tip at its nearest distance is passed over whole.
  int tileRows = 0, tileCols = 0;
  std::vector<double> tileTop;
  // The tiles a sample looks at, and the cell that set the last sample's
  // height (column, grid row; -1 none): samples follow each other along a
  // path, so it most often sets the next one's nearly, and the search
  // starts from it.
  mutable std::vector<TDrapeTileBound> tileWork;
  mutable int lastCol = -1, lastRow = -1;
};
constexpr int kClearanceTile = 8;

// Loads the clearance relief; false (QuietFileError 1011) when it cannot be
// loaded or does not lie on the draped relief's grid.
template <typename T>
bool LoadClearanceGrid(const TDrapeClearance& c, const TReliefHeader& draped, TClearanceGrid<T>& out) {
  constexpr bool kFloat = sizeof(T) == 4;
  TReliefGrid& g = out.grid;
  const bool loaded = kFloat ? LoadReliefFile32(c.reliefName, g) : LoadReliefFile16(c.reliefName, g);
  const TReliefHeader& h = g.header;
  if (loaded) {
    if constexpr (kFloat) out.rows = &g.rowsFloat;
    else out.rows = &g.rows16;
  }
  if (!loaded || out.rows->size() != size_t(draped.rows) || h.cellsPerRow != draped.cellsPerRow ||
      h.stepX != draped.stepX || h.stepY != draped.stepY || h.originX != draped.originX ||
      h.originY != draped.originY || (!kFloat && (h.zUnit != draped.zUnit || h.originZ != draped.originZ)) ||
      !(h.stepX > 0) || !(h.stepY > 0)) {
    FreeReliefRows(g);
    if (QuietFileError <= 0) QuietFileError = 1011;
    return false;
  }
  out.tool = MakeToolProfile(c.tool);
  out.unit = kFloat ? 1.0 : double(h.zUnit);
  if (!(out.unit > 0)) out.unit = 1.0;
  double lowest = 0, highest = 0;
  bool any = false;
  for (const std::vector<T>& row : *out.rows)
    for (T v : row)
      if (IsCellWithHeight<T>(double(v))) {
        lowest = any ? std::min(lowest, double(v)) : double(v);
        highest = any ? std::max(highest, double(v)) : double(v);
        any = true;
      }
  out.reach = any ? ToolReachRadius(c.tool, (highest - lowest) * out.unit) : 0;
  const int nRows = int(out.rows->size()), nCols = h.cellsPerRow;
  out.tileRows = (nRows + kClearanceTile - 1) / kClearanceTile;
  out.tileCols = (nCols + kClearanceTile - 1) / kClearanceTile;
  out.tileTop.assign(size_t(out.tileRows) * size_t(out.tileCols), -INFINITY);
  for (int j = 0; j < nRows; ++j) {
    const std::vector<T>& row = (*out.rows)[size_t(nRows - 1 - j)];
    double* top = &out.tileTop[size_t(j / kClearanceTile) * size_t(out.tileCols)];
    for (int col = 0; col < nCols; ++col) {
      const double v = double(row[size_t(col)]);
      if (IsCellWithHeight<T>(v)) top[col / kClearanceTile] = std::max(top[col / kClearanceTile], v);
    }
  }
  return true;
}

// The lowest tip height at (u, w) (cell coordinates, w from the last file
// row up) at which the tool's lower surface clears every cell within its
// reach, taken as its node; never below floor (cell units).
template <typename T>
double ClearanceHeight(const TClearanceGrid<T>& c, double u, double w, double floor) {
  const std::vector<std::vector<T>>& rows = *c.rows;
  const TReliefHeader& h = c.grid.header;
  const int nRows = int(rows.size()), nCols = h.cellsPerRow;
  const double sx = h.stepX, sy = h.stepY;
  const int c0 = std::max(0, int(std::ceil(u - c.reach / sx))), c1 = std::min(nCols - 1, int(std::floor(u + c.reach / sx)));
  const int j0 = std::max(0, int(std::ceil(w - c.reach / sy))), j1 = std::min(nRows - 1, int(std::floor(w + c.reach / sy)));
  double best = floor;
  // The lift of the tool at the distance of a cell offset in cells; below
  // zero where the tool does not reach.
  auto lift = [&](double du, double dw) {
    const double dx = du * sx, dy = dw * sy;
    return ToolProfileHeightOf(c.tool, std::sqrt(dx * dx + dy * dy));
  };
  if (c.lastCol >= c0 && c.lastCol <= c1 && c.lastRow >= j0 && c.lastRow <= j1) {
    const double v = double(rows[size_t(nRows - 1 - c.lastRow)][size_t(c.lastCol)]);
    const double k = lift(c.lastCol - u, c.lastRow - w);
    if (!(k >= 0 && IsCellWithHeight<T>(v) && v - k / c.unit > best)) c.lastCol = c.lastRow = -1;
    else best = v - k / c.unit;
  } else {
    c.lastCol = c.lastRow = -1;
  }
  // The tiles that might raise the tip, the most promising first, so that
  // the best height rises early and passes over the rest.
  std::vector<TDrapeTileBound>& tiles = c.tileWork;
  tiles.clear();
  for (int tj = j0 / kClearanceTile; tj <= j1 / kClearanceTile; ++tj) {
    const int tj0 = std::max(j0, tj * kClearanceTile), tj1 = std::min(j1, tj * kClearanceTile + kClearanceTile - 1);
    const double nearW = std::max({0.0, tj0 - w, w - tj1});
    for (int tc = c0 / kClearanceTile; tc <= c1 / kClearanceTile; ++tc) {
      const int tc0 = std::max(c0, tc * kClearanceTile), tc1 = std::min(c1, tc * kClearanceTile + kClearanceTile - 1);
      // The tool's surface rises with the distance: at the tile's nearest
      // point it lies lowest over the tile.
      const double nearest = lift(std::max({0.0, tc0 - u, u - tc1}), nearW);
      const double bound = c.tileTop[size_t(tj) * size_t(c.tileCols) + size_t(tc)] - nearest / c.unit;
      if (nearest >= 0 && bound > best) tiles.push_back({bound, tj, tc});
    }
  }
  std::sort(tiles.begin(), tiles.end(), [](const TDrapeTileBound& a, const TDrapeTileBound& b) { return a.bound > b.bound; });
  for (const TDrapeTileBound& t : tiles) {
    if (t.bound <= best) break;
    const int tj0 = std::max(j0, t.tj * kClearanceTile), tj1 = std::min(j1, t.tj * kClearanceTile + kClearanceTile - 1);
    const int tc0 = std::max(c0, t.tc * kClearanceTile), tc1 = std::min(c1, t.tc * kClearanceTile + kClearanceTile - 1);
    for (int j = tj0; j <= tj1; ++j) {
      const std::vector<T>& row = rows[size_t(nRows - 1 - j)];
      for (int col = tc0; col <= tc1; ++col) {
        const double v = double(row[size_t(col)]);
        // The tool's surface never lies below its tip: a cell no higher
        // than the best tip height so far cannot raise it.
        if (v <= best || !IsCellWithHeight<T>(v)) continue;
        const double k = lift(col - u, j - w);
        if (k >= 0 && v - k / c.unit > best) {
          best = v - k / c.unit;
          c.lastCol = col;
          c.lastRow = j;
        }
      }
    }
  }
  return best;
}

// Depth at (x, y); raises largest. With a clearance grid the tool is kept
// off its cells at (x, y) itself.
template <typename T>
float SampleDepth(const TReliefGrid& g, const std::vector<std::vector<T>>& rows, double x, double y,
                  float& largest, const TClearanceGrid<T>* clearance) {
  const TReliefHeader& h = g.header;
  const double u = (x - h.originX) / h.stepX;
  const double w = (y - h.originY) / h.stepY;
  const int nRows = int(rows.size()), nCols = h.cellsPerRow;
  // Left of or below the origin is outside as well: the cells there would
  // only be extrapolated.
  if (!(u >= 0) || !(w >= 0) || !(u < nCols - 1) || !(w < nRows)) return 0.0f;
  const int c = int(u), j = int(w);
  const int gRow = nRows - 1 - j;
  if (!(c >= 0 && c < nCols - 1 && gRow > 0 && gRow <= nRows - 1)) return 0.0f;
  const double fx = u - c, fy = w - j;
  double corner[4] = {double(rows[size_t(gRow)][size_t(c)]), double(rows[size_t(gRow)][size_t(c + 1)]),
                      double(rows[size_t(gRow - 1)][size_t(c)]), double(rows[size_t(gRow - 1)][size_t(c + 1)])};
  auto valid = [](double v) { return IsCellWithHeight<T>(v); };
  double lowest = 0;
  bool any = false;
  for (double v : corner)
    if (valid(v)) {
      lowest = any ? std::min(lowest, v) : v;
      any = true;
    }
  if (!any) return 0.0f;
  for (double& v : corner)
    if (!valid(v)) v = lowest;
  const double lower = corner[0] + fx * (corner[1] - corner[0]);
  const double upper = corner[2] + fx * (corner[3] - corner[2]);
  double v = lower + fy * (upper - lower);
  if (clearance != nullptr) v = ClearanceHeight(*clearance, u, w, v);
  double depth;
  if constexpr (sizeof(T) == 2) {
    depth = ClearingZeroPlaneFlag ? std::max(0.0, -double(h.originZ)) - v * h.zUnit
                                  : (double(h.highestCell) - v) * h.zUnit;
  } else {
    depth = ClearingZeroPlaneFlag ? -v : double(h.highestHeight) - v;
  }
  const float d = float(depth);
  largest = std::max(largest, d);
  return d;
}

struct TDrapedWriter {
  TRecordFileWriter w;
  TVectorRecord last{};
  bool any = false;
};

// Appends unless type, x and y equal the last record written.
void AppendDrapedRecord(TDrapedWriter& out, uint8_t type, float z, float y, float x) {
  if (out.any && out.last.type == type && out.last.x == x && out.last.y == y) return;
  const TVectorRecord r{type, x, y, z};
  PutRecord(out.w, &r);
  out.last = r;
  out.any = true;
}

template <typename T>
void Drape(const std::string& patternName, const std::string& drapedName, const std::string& reliefName,
           float tolerance, float& largestDepth, float samplingReference, float allowance,
           const TDrapeClearance* clearanceFile) {
  constexpr bool kFloat = sizeof(T) == 4;
  if (kFloat && QuietFileError > 0) return;
  const bool drawing = allowance >= 0;
  if (!drawing) allowance = 0;
  if (drawing) SetLinePenMode(kDrapePenMode, kDrapePenColour);
  TReliefGrid g;
  const bool loaded = kFloat ? LoadReliefFile32(reliefName, g) : LoadReliefFile16(reliefName, g);
  if (!loaded) {
    if (QuietFileError == 0) QuietFileError = 1011;
    return;
  }
  const std::vector<std::vector<T>>* rowsPtr;
  if constexpr (kFloat) rowsPtr = &g.rowsFloat;
  else rowsPtr = &g.rows16;
  const std::vector<std::vector<T>>& rows = *rowsPtr;
  TClearanceGrid<T> clearanceGrid;
  if (clearanceFile != nullptr && !LoadClearanceGrid(*clearanceFile, g.header, clearanceGrid)) {
    FreeReliefRows(g);
    return;
  }
  const TClearanceGrid<T>* clearance = clearanceFile != nullptr ? &clearanceGrid : nullptr;
  const double spacing = DrapeSampleSpacing(g.header, samplingReference);
  plat::TPasFile in, out;
  plat::Assign(in, patternName);
  ResetFileQuiet(in, kVectorRecordSize, 0);
  if (in.state < plat::kFileInput) {
    FreeReliefRows(g);
    FreeReliefRows(clearanceGrid.grid);
    return;
  }
  plat::Assign(out, drapedName);
  RewriteFileQuiet(out, kVectorRecordSize);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    FreeReliefRows(g);
    FreeReliefRows(clearanceGrid.grid);
    return;
  }
  TDrapedWriter writer;
  StartRecordFileWriter(writer.w, out, kVectorRecordSize, kOutputBlock, BlockWriteQuiet);
  const float start = kFloat ? kFloatStartPoint : kStartPoint16;
  TVectorRecord last{kRecContourStart, start, start, start};
  bool movePending = true;
  largestDepth = 0;
  TThinningRun run;
  auto depthAt = [&](double x, double y) { return SampleDepth<T>(g, rows, x, y, largestDepth, clearance); };
  const uint32_t blockRecords = kFloat ? kFloatInputBlock : kInputBlock16;
  std::vector<TVectorRecord> block(blockRecords);
  uint32_t got = 0;
  do {
    BlockReadQuiet(in, block.data(), blockRecords, got);
    for (uint32_t b = 0; b < got; ++b) {
      const TVectorRecord& e = block[b];
      if (e.type == kRecContourStart) {
        movePending = true;
      } else if (e.type == kRecLinePoint) {
        if (movePending) {
          AppendDrapedRecord(writer, kRecContourStart, 0, last.y, last.x);
          movePending = false;
          const float d = depthAt(last.x, last.y);
          StartThinningRun(run, last.x, last.y, d);
          AppendDrapedRecord(writer, kRec3DPoint, d - allowance, last.y, last.x);
          if (drawing) MovePenToWorldPoint(last.x, last.y);
        }
        const double dx = double(e.x) - last.x, dy = double(e.y) - last.y;
        if (std::fabs(dx) + std::fabs(dy) != 0) {
          const double n = std::min(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / spacing) + 1,
                                    kMostSamplesPerDraw);
          if (n < 2) {
            const float d = depthAt(e.x, e.y);
            StartThinningRun(run, e.x, e.y, d);
            AppendDrapedRecord(writer, kRec3DPoint, d - allowance, e.y, e.x);
          } else {
            const int samples = int(n);
            for (int i = 1; i <= samples; ++i) {
              float qx = float(last.x + i * dx / samples), qy = float(last.y + i * dy / samples);
              float d = depthAt(qx, qy);
              if (i == samples) {
                AppendDrapedRecord(writer, kRec3DPoint, d - allowance, qy, qx);
                StartThinningRun(run, qx, qy, d);
              } else if (ThinDrapedPoint(run, qx, qy, d, tolerance)) {
                AppendDrapedRecord(writer, kRec3DPoint, d - allowance, qy, qx);
              }
            }
          }
          if (drawing) DrawLineToWorldPoint(e.x, e.y);
        }
      }
      last = e;
    }
    if (PollEscapeAbort()) QuietFileError = 1;
  } while (got == blockRecords && QuietFileError <= 0);
  FlushRecordFileWriter(writer.w);
  FreeReliefRows(g);
  FreeReliefRows(clearanceGrid.grid);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

}  // namespace

float DrapeSampleSpacing(const TReliefHeader& h, float samplingReference) {
  float spacing = std::min(std::fabs(h.stepX), std::fabs(h.stepY));
  if (samplingReference / 8 > spacing) spacing = samplingReference / 8;
  return spacing > 0 ? spacing : 1e-4f;
}

void DrapePatternOnRelief(const std::string& patternName, const std::string& drapedName,
                          const std::string& reliefName, float tolerance, float& largestDepth, float samplingReference,
                          float allowance, const TReliefHeader& header, const TDrapeClearance* clearance) {
  if (IsFloatRelief(header))
    DrapePatternOnFloatRelief(patternName, drapedName, reliefName, tolerance, largestDepth, samplingReference,
                              allowance, header, clearance);
  else
    DrapePatternOnRelief16(patternName, drapedName, reliefName, tolerance, largestDepth, samplingReference,
                           allowance, header, clearance);
}

void DrapePatternOnFloatRelief(const std::string& patternName, const std::string& drapedName,
                               const std::string& reliefName, float tolerance, float& largestDepth,
                               float samplingReference, float allowance, const TReliefHeader&,
                               const TDrapeClearance* clearance) {
  Drape<float>(patternName, drapedName, reliefName, tolerance, largestDepth, samplingReference, allowance,
               clearance);
}

void DrapePatternOnRelief16(const std::string& patternName, const std::string& drapedName,
                            const std::string& reliefName, float tolerance, float& largestDepth,
                            float samplingReference, float allowance, const TReliefHeader&,
                            const TDrapeClearance* clearance) {
  Drape<int16_t>(patternName, drapedName, reliefName, tolerance, largestDepth, samplingReference, allowance,
                 clearance);
}

// --- point thinning ------------------------------------------------------------------------------

void StartThinningRun(TThinningRun& run, float x, float y, float z) {
  run.points[0] = {kRec3DPoint, x, y, z};
  run.count = 1;
}

bool ThinDrapedPoint(TThinningRun& run, float& x, float& y, float& z, float t) {
  const int n = run.count;
  if (n >= 10) t *= 0.2f;
  else if (n > 5) t *= 0.5f;
  const TVectorRecord q{kRec3DPoint, x, y, z};
  TVectorRecord* p = run.points;
  auto restart = [&](const TVectorRecord& first) {
    p[0] = first;
    p[1] = q;
    run.count = 2;
    x = first.x;
    y = first.y;
    z = first.z;
    return true;
  };
  if (n < 2) {
    p[n] = q;
    run.count = n + 1;
    return false;
  }
  if (n <= 10) {
    p[n] = q;
    run.count = n + 1;
    for (int k = 1; k <= n - 1; ++k) {
      const double f = double(k) / n;
      const double ex = p[0].x + (double(q.x) - p[0].x) * f - p[k].x;
      const double ey = p[0].y + (double(q.y) - p[0].y) * f - p[k].y;
      const double ez = p[0].z + (double(q.z) - p[0].z) * f - p[k].z;
      if (std::sqrt(ex * ex + ey * ey + ez * ez) > t) return restart(p[n - 1]);
    }
    return false;
  }
  const double d = std::hypot(double(q.x) - p[0].x, double(q.y) - p[0].y);
  const double h = std::hypot(double(p[9].x) - p[0].x, double(p[9].y) - p[0].y);
  const double predicted = h > 0 ? p[0].z + (d / h) * (double(p[9].z) - p[0].z) : p[0].z;
  if (std::fabs(q.z - predicted) <= t) {
    p[10] = q;
    return false;
  }
  return restart(p[10]);
}

// Draping a flat pattern over the relief.
#include "relief/machining/relief_draping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "relief/core/relief_files.h"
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

constexpr int kClearanceTile = 8;

// The relief a draped tool must clear, its heights in the cell units of the
// draped relief (which may be of the other kind: a float relief is
// compensated through 16-bit cells), with the reach of the tool over its
// height range.
struct TClearanceGrid {
  int rows = 0, cols = 0;
  double stepX = 1, stepY = 1;
  std::vector<float> cells;  // by grid row j (from the last file row up) and column; -infinity: no height
  TToolProfile tool;
  double unit = 1;   // mm per cell unit
  double reach = 0;  // mm
  // The highest cell of each tile of kClearanceTile x kClearanceTile cells,
  // -infinity for a tile without height: a tile whose highest cell cannot
  // raise the tip at its nearest distance is passed over whole.
  int tileCols = 0;
  std::vector<double> tileTop;
  // The tiles a sample looks at, and the cell that set the last sample's
  // height (column, grid row; -1 none): samples follow each other along a
  // path, so it most often sets the next one's nearly, and the search
  // starts from it.
  mutable std::vector<TDrapeTileBound> tileWork;
  mutable int lastCol = -1, lastRow = -1;
  double At(int col, int j) const { return cells[size_t(j) * size_t(cols) + size_t(col)]; }
};

// Loads the clearance relief; false (QuietFileError 1011) when it cannot be
// loaded or does not lie on the draped relief's grid.
bool LoadClearanceGrid(const TDrapeClearance& c, const TReliefHeader& draped, TClearanceGrid& out) {
  TReliefGrid g;
  const bool isFloat = IsFloatReliefFile(c.reliefName);
  const bool loaded = isFloat ? LoadReliefFile32(c.reliefName, g) : LoadReliefFile16(c.reliefName, g);
  const TReliefHeader& h = g.header;
  const size_t rows = isFloat ? g.rowsFloat.size() : g.rows16.size();
  const bool drapedFloat = IsFloatRelief(draped);
  if (!loaded || rows != size_t(draped.rows) || h.cellsPerRow != draped.cellsPerRow || h.stepX != draped.stepX ||
      h.stepY != draped.stepY || h.originX != draped.originX || h.originY != draped.originY || !(h.stepX > 0) ||
      !(h.stepY > 0) || (!drapedFloat && !(draped.zUnit > 0))) {
    FreeReliefRows(g);
    if (QuietFileError <= 0) QuietFileError = 1011;
    return false;
  }
  out.rows = int(rows);
  out.cols = h.cellsPerRow;
  out.stepX = h.stepX;
  out.stepY = h.stepY;
  out.tool = MakeToolProfile(c.tool);
  out.unit = drapedFloat ? 1.0 : double(draped.zUnit);
  const double base = drapedFloat ? 0.0 : double(draped.originZ);
  out.cells.assign(rows * size_t(out.cols), -INFINITY);
  out.tileCols = (out.cols + kClearanceTile - 1) / kClearanceTile;
  out.tileTop.assign(size_t((out.rows + kClearanceTile - 1) / kClearanceTile) * size_t(out.tileCols), -INFINITY);
  double lowest = INFINITY, highest = -INFINITY;
  for (int j = 0; j < out.rows; ++j) {
    const size_t fileRow = rows - 1 - size_t(j);
    double* top = &out.tileTop[size_t(j / kClearanceTile) * size_t(out.tileCols)];
    for (int col = 0; col < out.cols; ++col) {
      double mm;
      if (isFloat) {
        const float v = g.rowsFloat[fileRow][size_t(col)];
        if (!IsCellWithHeight<float>(v) || !std::isfinite(v)) continue;
        mm = v;
      } else {
        const int16_t v = g.rows16[fileRow][size_t(col)];
        if (!IsCellWithHeight<int16_t>(v)) continue;
        mm = double(h.originZ) + double(h.zUnit) * v;
      }
      const double v = (mm - base) / out.unit;
      out.cells[size_t(j) * size_t(out.cols) + size_t(col)] = float(v);
      top[col / kClearanceTile] = std::max(top[col / kClearanceTile], double(float(v)));
      lowest = std::min(lowest, mm);
      highest = std::max(highest, mm);
    }
  }
  FreeReliefRows(g);
  out.reach = highest >= lowest ? ToolReachRadius(c.tool, highest - lowest) : 0;
  return true;
}

// The relief itself at (u, w), bilinear between the four cells round it
// (corners without height take the lowest of the others); -infinity where
// none has a height or outside.
double ClearanceSurface(const TClearanceGrid& c, double u, double w) {
  if (!(u >= 0 && w >= 0 && u <= c.cols - 1 && w <= c.rows - 1)) return -INFINITY;
  const int col = std::min(int(u), std::max(c.cols - 2, 0)), j = std::min(int(w), std::max(c.rows - 2, 0));
  const int col1 = std::min(col + 1, c.cols - 1), j1 = std::min(j + 1, c.rows - 1);
  double corner[4] = {c.At(col, j), c.At(col1, j), c.At(col, j1), c.At(col1, j1)};
  double lowest = INFINITY;
  for (double v : corner)
    if (v > -INFINITY) lowest = std::min(lowest, v);
  if (lowest == INFINITY) return -INFINITY;
  for (double& v : corner)
    if (!(v > -INFINITY)) v = lowest;
  const double fx = u - col, fy = w - j;
  const double lower = corner[0] + fx * (corner[1] - corner[0]), upper = corner[2] + fx * (corner[3] - corner[2]);
  return lower + fy * (upper - lower);
}

// The lowest tip height at (u, w) (cell coordinates, w from the last file
// row up) at which the tool's lower surface clears every cell within its
// reach, taken as its node, and the tip the relief itself read bilinear;
// never below floor (cell units).
double ClearanceHeight(const TClearanceGrid& c, double u, double w, double floor) {
  const double sx = c.stepX, sy = c.stepY;
  const int c0 = std::max(0, int(std::ceil(u - c.reach / sx))), c1 = std::min(c.cols - 1, int(std::floor(u + c.reach / sx)));
  const int j0 = std::max(0, int(std::ceil(w - c.reach / sy))), j1 = std::min(c.rows - 1, int(std::floor(w + c.reach / sy)));
  double best = std::max(floor, ClearanceSurface(c, u, w));
  // The lift of the tool at the distance of a cell offset in cells; below
  // zero where the tool does not reach.
  auto lift = [&](double du, double dw) {
    const double dx = du * sx, dy = dw * sy;
    return ToolProfileHeightOf(c.tool, std::sqrt(dx * dx + dy * dy));
  };
  if (c.lastCol >= c0 && c.lastCol <= c1 && c.lastRow >= j0 && c.lastRow <= j1) {
    const double v = c.At(c.lastCol, c.lastRow);
    const double k = lift(c.lastCol - u, c.lastRow - w);
    if (k >= 0 && v - k / c.unit > best) best = v - k / c.unit;
    else c.lastCol = c.lastRow = -1;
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
    for (int j = tj0; j <= tj1; ++j)
      for (int col = tc0; col <= tc1; ++col) {
        // The tool's surface never lies below its tip: a cell no higher
        // than the best tip height so far (or without height) cannot raise it.
        const double v = c.At(col, j);
        if (!(v > best)) continue;
        const double k = lift(col - u, j - w);
        if (k >= 0 && v - k / c.unit > best) {
          best = v - k / c.unit;
          c.lastCol = col;
          c.lastRow = j;
        }
      }
  }
  return best;
}

// Depth at (x, y); raises largest. With a clearance grid the tool is kept
// off its cells at (x, y) itself.
template <typename T>
float SampleDepth(const TReliefGrid& g, const std::vector<std::vector<T>>& rows, double x, double y,
                  float& largest, const TClearanceGrid* clearance) {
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
  TClearanceGrid clearanceGrid;
  if (clearanceFile != nullptr && !LoadClearanceGrid(*clearanceFile, g.header, clearanceGrid)) {
    FreeReliefRows(g);
    return;
  }
  const TClearanceGrid* clearance = clearanceFile != nullptr ? &clearanceGrid : nullptr;
  const double spacing = DrapeSampleSpacing(g.header, samplingReference);
  plat::TPasFile in, out;
  plat::Assign(in, patternName);
  ResetFileQuiet(in, kVectorRecordSize, 0);
  if (in.state < plat::kFileInput) {
    FreeReliefRows(g);
    return;
  }
  plat::Assign(out, drapedName);
  RewriteFileQuiet(out, kVectorRecordSize);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    FreeReliefRows(g);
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
                // The samples held back since the last point written must
                // lie on the cut to the end too, or the last of them is
                // written first: the straight cut would run below the relief.
                float hx = qx, hy = qy, hz = d;
                if (ThinDrapedPoint(run, hx, hy, hz, tolerance))
                  AppendDrapedRecord(writer, kRec3DPoint, hz - allowance, hy, hx);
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
  // By value: first may be p[1], which the new run overwrites.
  auto restart = [&](const TVectorRecord first) {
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

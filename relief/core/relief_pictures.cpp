// Relief pictures in the graphic window.
//
// Sections: helpers; visible window and column maps; painters of the
// current relief; shading and grids; level cut and background; overlays,
// shadow and markers; areas and the sanity check; the float painter.
#include "relief/core/relief_pictures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_screen.h"
#include "ui/common_dialogs.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

// Nonzero makes DrawReliefOverlayVectors draw the operation list over the relief.
uint8_t ReliefOverlayFlag = 0;
// The same switch for the vectors in kOverlayFileName; the two flags work independently.
uint8_t ReliefOverlay2Flag = 0;

// Switches both overlays off and hands back their former values. The caller keeps the result and
// passes it to RestoreReliefOverlays to bring them back.
TReliefOverlayState ClearReliefOverlays() {
  const TReliefOverlayState s{ReliefOverlayFlag, ReliefOverlay2Flag};
  ReliefOverlayFlag = ReliefOverlay2Flag = 0;
  return s;
}

void RestoreReliefOverlays(const TReliefOverlayState& s) {
  ReliefOverlayFlag = s.first;
  ReliefOverlay2Flag = s.second;
}

namespace {

constexpr const char* kOverlayFileName = "VekArZw.TMP";
// World position of the light point for DrawShadedReliefPicture: towards low X and high Y, that is
// from the upper left of the picture.
constexpr float kLightX = -5000, kLightY = 5000, kLightZ = 10000;

// Rounds halves to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// The limit of 1e9 keeps the cast in range. Infinity and NaN give about half the int32 range, with
// NaN on the negative side, which leaves room for small additions by callers.
int32_t RoundEven(double v) {
  if (!std::isfinite(v)) return v > 0 ? INT32_MAX / 2 : -INT32_MAX / 2;
  return int32_t(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}
// The highest usable colour number, kept within a byte because pixels are bytes.
int Top() { return std::clamp<int>(PaletteSize, 0, 255); }

// A 16-bit relief file read row by row through the checked layer.
struct TReliefRows {
  TFileRec f;
  TReliefHeader h{};
  // Tells the destructor whether there is a file to close. It stays true when Open fails after the
  // file was opened, so a rejected header doesn't leak the handle.
  bool open = false;
  // The row last read. Painters compare it with the row of the next screen line to avoid reading a
  // row twice; -1 matches none, as they skip negative rows first.
  int32_t lastRow = -1;
  // True only for a 16-bit relief with a full header, sizes within the limits and at least one
  // cell. Callers may use h only after true.
  bool Open(const std::string& name) {
    if (!TestPlainFileExists(name) || plat::FileSizeBytes(name) <= kReliefHeaderBytes) return false;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    open = f.state == plat::kFileInput || f.state == plat::kFileInOut;
    if (!open) return false;
    if (ReadBlockLongChecked(f, &h, sizeof h) != int32_t(sizeof h)) return false;
    CheckReliefHeaderAndWarn(h);
    return !IsFloatRelief(h) && ReliefWithinLimits(h) && h.rows > 0 && h.cellsPerRow > 0;
  }
  // count cells of file row r from column c; false for a short read.
  bool Read(int32_t r, int32_t c, int32_t count, int16_t* cells) {
    // Rows below the relief fail here, and the painters use that false as the end of their loop.
    if (r < 0 || r >= h.rows) return false;
    // Cells take 2 bytes and the offset is built in 64 bits, so large files don't overflow. With
    // 1000 cells per row, row 3 and column 10 lie 3010 cells or 6020 bytes behind the header.
    plat::Seek(f, kReliefHeaderBytes + (int64_t(r) * h.cellsPerRow + c) * 2);
    if (plat::IoResult() != 0) return false;
    lastRow = r;
    return ReadBlockLongChecked(f, cells, count * 2) == count * 2;
  }
  // Closes the file on each way out of a painter, including its early returns and breaks.
  ~TReliefRows() {
    if (open) CloseFileChecked(f);
  }
};

// The table entry of a cell: cells below the lowest value have no height.
uint8_t CellColour(const std::vector<uint8_t>& table, int32_t cell, int32_t low) {
  // The table starts at the lowest cell, so the index is the distance from it. Two 16-bit cells
  // differ by at most 65535, which is also the cap on the index.
  if (cell < low) return kNoHeightColour;
  return table[size_t(std::min(cell - low, 65535))];
}

// Fills the entries the map builders don't reach. They write 0 to width + 1, so the tail starts at
// width + 2 and points at the last cell; for a width of 100 that is entry 102.
void FillMapTail(std::vector<uint16_t>& map, int32_t width, int32_t n) {
  const size_t from = size_t(std::clamp(width + 2, 0, kColumnMapEntries));
  map.resize(kColumnMapEntries);
  std::fill(map.begin() + long(from), map.end(), uint16_t(std::max(0, n - 1)));
}

// Limits a world coordinate to the visible range and turns it into a cell index. With origin 0,
// step 10 and a view of 95..300, a coordinate of 0 becomes 95, then 9.5, then index 10. The result
// can equal count, one past the last cell, so readers must limit their counts.
int32_t WindowIndex(float v, float vmin, float vmax, float origin, float step, int32_t count) {
  v = std::clamp(v, std::min(vmin, vmax), std::max(vmin, vmax));
  const double t = std::clamp((double(v) - origin) / step, 0.0, double(count));
  return RoundEven(t);
}

// One screen line of colour numbers. The width is cut to 0..kMaxPictureLine, so loops must run to
// Width() and not to the width asked for.
struct TPictureLine {
  TDibBlock block;
  explicit TPictureLine(int32_t width) {
    block.width = uint16_t(std::clamp(width, 0, kMaxPictureLine));
    block.height = 1;
    block.pixels.assign(block.width, 0);
  }
  uint8_t& operator[](int32_t k) { return block.pixels[size_t(k)]; }
  int32_t Width() const { return block.width; }
};

}  // namespace

// --- visible window and column maps ---------------------------------------------------------

bool ComputeVisibleReliefWindow(const TReliefHeader& h, TVisibleReliefWindow& w, int32_t& visibleColumns,
                                int32_t& width, int32_t& startX) {
  const int32_t n = h.cellsPerRow, m = h.rows;
  const float dx = h.stepX, dy = h.stepY, ox = h.originX, oy = h.originY;
  // The relief's first and last cell positions are limited to the view, which gives the visible
  // index range. The row values count upwards from the Y origin, while file rows count downwards
  // from the top.
  w.firstColumn = WindowIndex(ox, WorldXMin, WorldXMax, ox, dx, n);
  w.lastColumn = WindowIndex(ox + dx * float(std::max(0, n - 1)), WorldXMin, WorldXMax, ox, dx, n);
  w.firstRow = WindowIndex(oy, WorldYMin, WorldYMax, oy, dy, m);
  w.lastRow = WindowIndex(oy + dy * float(std::max(0, m - 1)), WorldYMin, WorldYMax, oy, dy, m);
  visibleColumns = w.lastColumn - w.firstColumn + 1;
  // Cells are centred on their coordinates, so the picture starts half a step before the origin.
  // With origin 100, step 10, view minimum 0 and scale 2, k is 190 pixels. A relief starting left
  // of the view gives 0.
  const double k = std::clamp((double(ox) - dx / 2.0 - WorldXMin) * ViewScaleX, 0.0, 10000.0);
  startX = RoundEven(k) + DrawingArea.x1;
  // The right edge lies half a step behind the last cell. In the same example with 50 cells it is
  // at 1190, so the width is 1190 - 190 = 1000 pixels, less if the drawing area ends earlier.
  width = std::min<int32_t>(DrawingArea.x2 - startX, RoundEven(((n - 0.5) * dx + ox - WorldXMin) * ViewScaleX - k));
  width = std::min(width, kMaxPictureLine);
  // At least two columns and two rows must be visible. The outputs are also written when this is
  // false, but callers then draw nothing.
  return w.lastColumn > w.firstColumn && w.lastRow > w.firstRow && width > 0;
}

int32_t ScreenLineToFileRow(const TReliefHeader& h, int y) {
  const double worldY = double(DrawingArea.y2 - y) / ViewScaleY + WorldYMin;
  return h.rows - 1 - RoundEven((worldY - h.originY) / h.stepY);
}

// Maps screen pixels to absolute file columns, so the row buffer has to start at column 0. Goes
// from pixel to world X to cell and limits the result to 0..n - 1.
void BuildViewColumnMap(int32_t width, int32_t n, int32_t startX, float dx, float ox, std::vector<uint16_t>& map) {
  FillMapTail(map, width, n);
  for (int32_t k = 0; k <= width + 1 && k < kColumnMapEntries; ++k) {
    const double c = ((double(startX) + k - DrawingArea.x1) / ViewScaleX + WorldXMin - ox) / dx;
    map[size_t(k)] = uint16_t(std::clamp(RoundEven(c), 0, std::max(0, n - 1)));
  }
}

// Maps pixels to columns counted from the first visible one, so the buffer has to start there.
// With scale 2 and step 10 a cell is 20 pixels wide: pixel 50 gives 2.5 and thus column 2, pixel
// 60 gives 3.
void BuildRelativeColumnMap(int32_t width, int32_t n, std::vector<uint16_t>& map, float dx) {
  FillMapTail(map, width, n);
  for (int32_t k = 0; k <= width + 1 && k < kColumnMapEntries; ++k)
    map[size_t(k)] = uint16_t(std::clamp(RoundEven(double(k) / ViewScaleX / dx), 0, std::max(0, n - 1)));
}

// The ratio is pixels per cell and must not be zero. At a ratio of 4, pixel 6 gives 1.5 and thus
// cell 2. An n below 1 counts as 1, which keeps the limits in order.
void BuildStretchedColumnMap(int32_t width, int32_t n, std::vector<uint16_t>& map, double ratio) {
  n = std::max(1, n);
  FillMapTail(map, width, n);
  for (int32_t k = 0; k <= width + 1 && k < kColumnMapEntries; ++k)
    map[size_t(k)] = uint16_t(std::clamp(RoundEven(k / ratio), 0, n - 1));
}

// Prepares colours, line and column map for a preview of rows as they are read. It uses scale as
// it stands, so scale must be set before; the drawn count is not reset here.
void TReliefRowPreview::Lay(int32_t cells, int width, int32_t low, int32_t high) {
  colourStep = ComputeColourStepPerHeight(high, low);
  lowest = low;
  if (width <= 0) return;
  line.width = uint16_t(std::min(width, kMaxPictureLine));
  line.height = 1;
  line.pixels.assign(line.width, 0);
  BuildStretchedColumnMap(line.width, cells, map, scale);
}

void TReliefRowPreview::Row(const int16_t* cells, int32_t rowsRead) {
  // Draws at most one screen line per call and skips rows when shrinking. At a scale of 0.25 the
  // first line comes with rowsRead = 1 and the next with 4, as 1 > 0.5 and 1 > 0.75 hold before
  // that. An empty line means nothing was laid out.
  if (line.width == 0 || drawn > rowsRead * scale) return;
  for (int k = 0; k < line.width; ++k) {
    // The lowest cell gets ReliefColourBase and each height unit adds colourStep. The limit to
    // 0..255 keeps cells outside the announced range from wrapping to another colour.
    const double v = std::nearbyint((cells[map[size_t(k)]] - lowest) * double(colourStep)) + ReliefColourBase;
    line.pixels[size_t(k)] = uint8_t(std::clamp(v, 0.0, 255.0));
  }
  DrawPaletteDibBlock(DrawingArea.x1, DrawingArea.y1 + drawn, line);
  ++drawn;
}

// --- painters of the current relief -----------------------------------------------------------

uint8_t ReliefDisplayMode() {
  // Zeroed first, so bytes that are not filled in read as mode 0, the height picture.
  uint8_t block58[kReliefSettingsBlockSize] = {};
  GetParamBlock(kReliefSettingsBlock, block58, sizeof block58);
  return block58[6];
}

// The overlays come last because they lie on top of the picture. An unknown mode paints no relief
// but still draws them.
void DrawCurrentRelief() {
  switch (ReliefDisplayMode()) {
    case 0: case 1: DrawReliefHeightPicture(); break;
    case 2: DrawReliefSlopePicture(); break;
    case 3: DrawShadedReliefPicture(CurrentReliefName); break;
    default: break;
  }
  DrawReliefOverlayVectors();
}

namespace {

// The height painters of the 16-bit file: whole rows through the view map
// (absolute) or the visible columns through the relative map.
void DrawHeightColours(const std::string& name, float factor, bool relative, bool escape) {
  TReliefRows file;
  if (!file.Open(name)) return;
  const TReliefHeader& h = file.h;
  TVisibleReliefWindow w;
  int32_t columns = 0, width = 0, startX = 0;
  if (!ComputeVisibleReliefWindow(h, w, columns, width, startX)) return;
  std::vector<uint8_t> table;
  BuildScaledHeightToColourTable(h.highestCell, h.lowestCell, table, factor);
  std::vector<uint16_t> map;
  if (relative) BuildRelativeColumnMap(width, columns, map, h.stepX);
  else BuildViewColumnMap(width, h.cellsPerRow, startX, h.stepX, h.originX, map);
  // The start column must fit the map: whole rows for absolute columns, the first visible column
  // for relative ones. The limit keeps a read inside its row: with 50 cells and a window of 10..50
  // there are 41 columns, but only 40 are read.
  const int32_t from = relative ? w.firstColumn : 0;
  const int32_t count = relative ? std::min(columns, h.cellsPerRow - from) : h.cellsPerRow;
  std::vector<int16_t> cells(static_cast<size_t>(count));
  TPictureLine line(width);
  for (int y = DrawingArea.y1 + 1; y <= DrawingArea.y2; ++y) {
    const int32_t r = ScreenLineToFileRow(h, y);
    // Lines above the relief are skipped. Below it, Read fails and ends the loop.
    if (r < 0) continue;
    // When zoomed in, several screen lines fall on one file row; they reuse the finished line
    // without reading again.
    if (r != file.lastRow) {
      if (!file.Read(r, from, count, cells.data())) break;
      for (int32_t k = 0; k < line.Width(); ++k)
        line[k] = CellColour(table, cells[std::min<size_t>(map[size_t(k)], cells.size() - 1)], h.lowestCell);
    }
    DrawPaletteDibBlock(startX, y, line.block);
    if (escape && CheckEscapeAbort() != 0) break;
  }
}

}  // namespace

void DrawReliefHeightPicture() {
  // The float painter needs both the mode and a float work file; otherwise the current 16-bit
  // relief is drawn. The last member, the pixel width, starts at 0 and is filled in by
  // ComputeFloatReliefWindow.
  if (FloatReliefMode && IsFloatWorkReliefFile()) {
    TFloatPictureView view{WorldXMin, WorldYMin, WorldXMax, WorldYMax, DrawingArea.x1, DrawingArea.y1,
                           DrawingArea.x2, DrawingArea.y2, ViewScaleX, ViewScaleY, Top() - 32, ReliefColourBase, 0};
    DrawFloatWorkReliefPicture(view);
    return;
  }
  DrawHeightColours(CurrentReliefName, 1.0f, false, false);
}

void DrawReliefSlopePicture() {
  TReliefRows file;
  if (!file.Open(CurrentReliefName)) return;
  const TReliefHeader& h = file.h;
  // A flat relief has no height span, and the scale below would divide by zero.
  if (h.lowestCell >= h.highestCell) return;
  TVisibleReliefWindow w;
  int32_t columns = 0, width = 0, startX = 0;
  if (!ComputeVisibleReliefWindow(h, w, columns, width, startX)) return;
  uint8_t block58[kReliefSettingsBlockSize] = {};
  GetParamBlock(kReliefSettingsBlock, block58, sizeof block58);
  static constexpr int kFactors[6] = {4, 4, 8, 16, 32, 64};
  // The setting picks the strength of the slope colours; values above 5 fall back to 4.
  const int f = block58[7] <= 5 ? kFactors[block58[7]] : 4;
  // Colour steps per unit of slope, relative to the relief's height span. A factor of 4 and a span
  // of 2048 give exactly 1.
  const double scale = f * 512.0 / (h.highestCell - h.lowestCell);
  std::vector<uint16_t> map;
  // Dividing by columns - 1 puts the last column at the right edge: 100 pixels and 11 columns give
  // a ratio of 10, so pixel 100 maps to column 10.
  BuildStretchedColumnMap(width, columns, map, double(width) / std::max(1, columns - 1));
  // One cell more than the visible columns where the row has it: the last
  // column's right neighbour; at the relief's edge the column is its own.
  const int32_t count = std::min(columns + 1, h.cellsPerRow - w.firstColumn);
  std::vector<int16_t> current(static_cast<size_t>(columns + 1)), previous(static_cast<size_t>(columns + 1));
  std::vector<uint8_t> value(static_cast<size_t>(columns));
  TPictureLine line(width);
  bool first = true;
  const int top = Top();
  for (int y = DrawingArea.y1 + 1; y <= DrawingArea.y2; ++y) {
    const int32_t r = ScreenLineToFileRow(h, y);
    if (r < 0) continue;
    if (r != file.lastRow) {
      // A skipped row: the row above is read as the previous one, with its
      // own right neighbour at the relief's edge.
      if (!first && r - file.lastRow > 1) {
        if (!file.Read(r - 1, w.firstColumn, count, previous.data())) break;
        // Without a right neighbour the edge cell is repeated, so its slope in X becomes 0.
        if (count <= columns) previous[size_t(columns)] = previous[size_t(columns - 1)];
      }
      if (!file.Read(r, w.firstColumn, count, current.data())) break;
      if (count <= columns) current[size_t(columns)] = current[size_t(columns - 1)];
      // The first row drawn has no row above, so it is compared with itself and only its slope in
      // X counts.
      if (first) previous = current;
      first = false;
      for (int32_t j = 0; j < columns; ++j) {
        // The X slope is taken along the previous row and the Y slope between the two rows.
        // Differences of 30 and 40 give a slope of 50; with scale 2 and top 200 the colour is 100.
        // Steep cells stop at ReliefColourBase.
        const double gx = double(previous[size_t(j)]) - previous[size_t(j + 1)];
        const double gy = double(current[size_t(j)]) - previous[size_t(j)];
        const int32_t g = RoundEven(std::sqrt(gx * gx + gy * gy));
        value[size_t(j)] = uint8_t(std::max<int64_t>(ReliefColourBase, top - int64_t(RoundEven(g * scale))) & 0xFF);
      }
      for (int32_t k = 0; k < line.Width(); ++k) line[k] = value[std::min<size_t>(map[size_t(k)], value.size() - 1)];
      // Makes this row the previous one without copying. The old contents now in current are
      // overwritten by the next read.
      previous.swap(current);
    }
    DrawPaletteDibBlock(startX, y, line.block);
    if (CheckEscapeAbort() != 0) break;
  }
}

// --- shading and grids ------------------------------------------------------------------------

void ShadeReliefByLightPoint(TReliefGrid& g, float lx, float ly, float lz) {
  TReliefHeader& h = g.header;
  const int32_t n = h.cellsPerRow, m = h.rows;
  // Needs the full set of 16-bit rows; otherwise the grid is left unchanged.
  if (g.rows16.size() < size_t(m) || n < 1 || m < 1) return;
  const double dx = h.stepX, dy = h.stepY, zu = h.zUnit;
  // The light is moved into the grid's own system: X from the first column, Y downwards from row 0
  // and Z from the origin height. P below uses the same system.
  const double L[3] = {double(lx) - h.originX, m * dy + h.originY - ly, double(lz) - h.originZ};
  // Starts at 0, so rows not reached after an Esc keep the darkest shade.
  std::vector<std::vector<int16_t>> shaded(size_t(m), std::vector<int16_t>(size_t(n), 0));
  int32_t highest = 0, r = 0;
  for (; r <= m - 2; ++r) {
    const auto& row = g.rows16[size_t(r)];
    const auto& below = g.rows16[size_t(r + 1)];
    for (int32_t i = 0; i <= n - 2; ++i) {
      const double c = row[size_t(i)];
      const double P[3] = {i * dx, r * dy, c * zu};
      const double d2 = (L[0] - P[0]) * (L[0] - P[0]) + (L[1] - P[1]) * (L[1] - P[1]) + (L[2] - P[2]) * (L[2] - P[2]);
      // An upward vector that leans downhill: a cell higher than its right neighbour leans right.
      // On level ground it is (0, 0, dx + dy). Only the right and lower neighbours are used, which
      // is why the loops stop one short.
      const double v[3] = {(c - row[size_t(i + 1)]) * zu, (c - below[size_t(i)]) * zu, dx + dy};
      const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      double s = 0;
      // Both lengths are divisors; a light exactly in the cell leaves the shade at 0.
      if (d2 > 0 && v2 > 0) {
        // Stretches v to the light's distance and measures the gap between its tip and the light.
        // Divided by that distance, the gap is 0 when v points at the light and the root of 2 at a
        // right angle. So s falls from 1.414 to 0, and cells turned further away stay at 0.
        const double k = std::sqrt(d2 / v2);
        const double q[3] = {P[0] + k * v[0] - L[0], P[1] + k * v[1] - L[1], P[2] + k * v[2] - L[2]};
        s = std::max(0.0, std::sqrt(2.0) - std::sqrt((q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / d2));
      }
      // Full light would give about 22627; the cap at kMaxShade limits the shade.
      const int32_t shade = std::min<int32_t>(RoundEven(s * 16000), kMaxShade);
      shaded[size_t(r)][size_t(i)] = int16_t(shade);
      highest = std::max(highest, shade);
    }
    // The last column has no right neighbour and takes the shade beside it.
    if (n >= 2) shaded[size_t(r)][size_t(n - 1)] = shaded[size_t(r)][size_t(n - 2)];
    // Only an Esc answered while it shades stops it: an error code an
    // earlier command left (an Esc that closed a menu, say) does not.
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      // Counts the row just finished, so that r names the first unshaded row below.
      ++r;
      break;
    }
  }
  // The last row has no row beneath it and repeats the one above. After an Esc the same step fills
  // the first row not reached. A grid of one row stays 0.
  if (r >= 1 && r < m) shaded[size_t(r)] = shaded[size_t(r - 1)];
  // The shades replace the heights, so the grid can't be used as a relief any more. The header's
  // range is set to match, because the colour table is built from it.
  g.rows16 = std::move(shaded);
  h.lowestCell = 0;
  h.highestCell = int16_t(highest);
}

void DrawShadedReliefPicture(const std::string& name) {
  TReliefGrid g;
  // A file with no more than a header is left before the whole grid is loaded.
  if (plat::FileSizeBytes(name) <= kReliefHeaderBytes) return;
  if (!LoadRelief16Checked(name, g) || !g.HasRows()) return;
  ShadeReliefByLightPoint(g, kLightX, kLightY, kLightZ);
  // The grid now holds shades, which the grid painter colours as if they were heights. The order
  // of the two calls matters.
  DrawReliefGridPicture(g);
  FreeReliefRows(g);
}

void DrawReliefGridPicture(const TReliefGrid& g) {
  const TReliefHeader& h = g.header;
  // Guards the row access below against a header that announces more rows than are loaded.
  if (g.rows16.size() < h.rows) return;
  TVisibleReliefWindow w;
  int32_t columns = 0, width = 0, startX = 0;
  if (!ComputeVisibleReliefWindow(h, w, columns, width, startX)) return;
  std::vector<uint8_t> table;
  BuildHeightToColourTable(h.highestCell, h.lowestCell, table);
  std::vector<uint16_t> map;
  BuildRelativeColumnMap(width, columns, map, h.stepX);
  TPictureLine line(width);
  for (int y = DrawingArea.y1 + 1; y < DrawingArea.y2; ++y) {
    const int32_t r = ScreenLineToFileRow(h, y);
    // Rows grow with y, so once a line is below the relief the rest are too. The grid is indexed
    // directly here, so both limits are needed.
    if (r >= h.rows) break;
    if (r < 0) continue;
    const auto& row = g.rows16[size_t(r)];
    // The map counts from the first visible column, so that column is added; the sum is limited to
    // the row's last cell.
    for (int32_t k = 0; k < line.Width(); ++k)
      line[k] = CellColour(table, row[std::min<size_t>(size_t(w.firstColumn) + map[size_t(k)], row.size() - 1)],
                           h.lowestCell);
    DrawPaletteDibBlock(startX, y, line.block);
  }
}

void DrawReliefRowsAsPixels(const TReliefGrid& g, int x1, int y1, int x2, int y2) {
  const TReliefHeader& h = g.header;
  const int32_t n = h.cellsPerRow, m = h.rows;
  if (n < 1 || m < 1 || g.rows16.size() < size_t(m)) return;
  std::vector<uint8_t> table;
  BuildHeightToColourTable(h.highestCell, h.lowestCell, table);
  // The last column drawn, so the line is one wider. With 300 cells and x from 0 to 99, w is 99
  // and 100 cells are drawn, one pixel each.
  const int32_t w = std::min(n - 1, x2 - x1);
  if (w < 0) return;
  TPictureLine line(w + 1);
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < line.Width(); ++j) line[j] = CellColour(table, g.rows16[size_t(i)][size_t(j)], h.lowestCell);
    DrawPaletteDibBlock(x1, y1 + i + 1, line.block);
    if (!(y1 + i + 2 < y2)) break;
  }
}

// --- level cut and background -------------------------------------------------------------------

void DrawReliefLevelCut(float z) {
  {
    // The inner block closes the relief file before the overlays are drawn. If the file can't be
    // opened, they are not drawn either.
    TReliefRows file;
    if (!file.Open(CurrentReliefName)) return;
    const TReliefHeader& h = file.h;
    TVisibleReliefWindow w;
    int32_t columns = 0, width = 0, startX = 0;
    if (ComputeVisibleReliefWindow(h, w, columns, width, startX)) {
      const float zo = ReliefZeroFlag ? h.originZ : 0.0f;
      // Turns the cut height into cell units. A height of 250 with zero height 50 and unit 0.5
      // gives 400. The limit keeps the cut within the relief's range, so with a cut above the
      // summit the highest cells still count as upper.
      const int32_t t = std::clamp<int32_t>(RoundEven((double(z) - zo) / h.zUnit), h.lowestCell, h.highestCell);
      const int top = Top();
      // Cells below the cut get the far end of the height ramp, which lies Top() - 32 above the
      // base colour, and the others get the base itself. A palette of 32 or fewer skips the
      // subtraction, which would fall below the base.
      const uint8_t lower = uint8_t((top <= 32 ? top + ReliefColourBase : top + ReliefColourBase - 32) & 0xFF);
      const uint8_t upper = ReliefColourBase;
      std::vector<uint16_t> map;
      BuildRelativeColumnMap(width, columns, map, h.stepX);
      const int32_t count = std::min(columns, h.cellsPerRow - w.firstColumn);
      std::vector<int16_t> cells(static_cast<size_t>(count));
      TPictureLine line(width);
      int lines = 0;
      for (int y = DrawingArea.y1 + 1; y <= DrawingArea.y2; ++y) {
        const int32_t r = ScreenLineToFileRow(h, y);
        if (r < 0) continue;
        if (r != file.lastRow) {
          if (!file.Read(r, w.firstColumn, count, cells.data())) break;
          for (int32_t k = 0; k < line.Width(); ++k)
            line[k] = cells[std::min<size_t>(map[size_t(k)], cells.size() - 1)] < t ? lower : upper;
        }
        DrawPaletteDibBlock(startX, y, line.block);
        // Esc is polled on each eighth line drawn only.
        if (++lines % 8 == 0 && CheckEscapeAbort() != 0) break;
      }
    }
  }
  DrawReliefOverlayVectors();
}

// Shaded mode alone is not enough; bit 2 of DisplayFlags must also be set. Otherwise the
// background is drawn in height colours.
bool IsShadedReliefBackground() { return ReliefDisplayMode() == 3 && (DisplayFlags & 2) != 0; }

void DrawReliefBackground(const std::string& name) {
  if (IsShadedReliefBackground()) DrawShadedReliefPicture(name);
  else DrawBackgroundReliefPicture(name);
}

void DrawBackgroundReliefPicture(const std::string& name) {
  // The sign of the contrast is ignored and the size limited to 1..10, giving factors from 0.1 to
  // 1.0: -3 gives 0.3, and 0 gives 0.1.
  const float factor = float(std::clamp<int>(std::abs(BackgroundReliefContrast), 1, 10)) / 10.0f;
  DrawHeightColours(name, factor, true, true);
}

// --- overlays, shadow and markers ---------------------------------------------------------------

void DrawReliefOverlayVectors() {
  // The flag is tested first, so the file's records are counted only when the overlay is on. A
  // file with a single record draws nothing.
  if (ReliefOverlayFlag && CountFileRecords(OperationListFile) > 1)
    ModelViewDoor.drawVectorFile(OperationListFile, kCopyMode, 13, 0);
  if (ReliefOverlay2Flag && CountFileRecords(kOverlayFileName) > 1)
    ModelViewDoor.drawVectorFile(kOverlayFileName, kCopyMode, 11, 0);
}

void DrawReliefShadow() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // A header that couldn't be read stays zero and ends here as well.
  if (h.rows < 2 || h.cellsPerRow < 2) return;
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, true);
  int32_t x1, y1, x2, y2;
  WorldToScreenLong(low.x, low.y, x1, y1);
  WorldToScreenLong(high.x, high.y, x2, y2);
  // Corners at or beyond this screen limit are given up, as strips drawn from them would be
  // misplaced.
  if (x1 <= -32767 || y1 <= -32767 || x2 <= -32767 || y2 <= -32767) return;
  const plat::TColorRef shadow = plat::Rgb(80, 80, 150);
  // Cuts a strip to the drawing area and drops it when nothing is left, so a relief partly outside
  // the view shows only its visible shadow.
  auto fill = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    a = std::max<int32_t>(a, DrawingArea.x1), b = std::max<int32_t>(b, DrawingArea.y1);
    c = std::min<int32_t>(c, DrawingArea.x2), d = std::min<int32_t>(d, DrawingArea.y2);
    if (a <= c && b <= d) FillColorRect(a, b, c, d, shadow);
  };
  // Screen y grows downwards, so y2 is the top edge and y1 the bottom. This strip runs down the
  // right side and the next along the bottom; both start 3 pixels in, which makes the shadow fall
  // to the lower right.
  fill(x2 - 1, y2 + 3, x2 + 3, y1 + 4);
  fill(x1 + 3, y1 - 1, x2, y1 + 4);
}

namespace {
// The way back from cell to screen, with the row mirrored as in ScreenLineToFileRow: the last file
// row lies at the Y origin. The point is not limited to the drawing area.
void CellScreenPoint(const TReliefHeader& h, int column, int row, int& x, int& y) {
  x = RoundEven((column * double(h.stepX) + h.originX - WorldXMin) * ViewScaleX) + DrawingArea.x1 + 1;
  y = DrawingArea.y2 - RoundEven(((h.rows - row - 1) * double(h.stepY) + h.originY - WorldYMin) * ViewScaleY);
}
}  // namespace

void DrawReliefCellFrame(const TReliefHeader& h, int column, int row, int left, int top, int right, int bottom) {
  int x, y;
  CellScreenPoint(h, column, row, x, y);
  // The frame is drawn whole or not at all; a part outside the area suppresses it.
  if (x - left < DrawingArea.x1 || y - top < DrawingArea.y1 || x + right > DrawingArea.x2 ||
      y + bottom > DrawingArea.y2)
    return;
  EraseMouseCursor();
  // In XOR mode a second call with the same values removes the frame. Copy mode is set again
  // afterwards for later drawing.
  SetDrawColorAndMode(kXorMode, MarkerColourSetting);
  DrawFrameRect(x - left, y - top, x + right, y + bottom);
  SetRopCopy();
}

void FillReliefCellBox(const TReliefHeader& h, int column, int row, int colour, int left, int top, int right,
                       int bottom) {
  int x, y;
  CellScreenPoint(h, column, row, x, y);
  // Copy mode makes the box permanent, so unlike the frame it can't be removed by drawing it
  // again. There is no test against the drawing area here.
  SetRopCopy();
  SetFillBrush(0, colour);
  SetPenColor(colour);
  FillScreenRect(x - left, y - top, x + right, y + bottom);
}

// --- areas and the sanity check ---------------------------------------------------------------

void ReliefAreaToCells(const std::string& name, const TVectorRecord& a, const TVectorRecord& b, int32_t (&out)[4]) {
  TReliefHeader h{};
  ReadReliefFileHeader(name, h);
  // A failed read is not reported: the header stays zero and the caller gets four zeros.
  QuietFileError = 0;
  out[0] = out[1] = out[2] = out[3] = 0;
  const int32_t n = h.cellsPerRow, m = h.rows;
  if (n == 0 || m == 0) return;
  // The result is first column, first row, last column, last row. a is the corner with the low
  // coordinates and b the one with the high ones.
  out[0] = std::clamp(RoundEven((double(a.x) - h.originX) / h.stepX), 0, n - 1);
  out[2] = std::clamp(RoundEven((double(b.x) - h.originX) / h.stepX), 0, n - 1);
  // File row r lies at Y = (m - 1 - r) x Y step + Y origin.
  out[3] = std::clamp(m - 1 - RoundEven((double(a.y) - h.originY) / h.stepY), 0, m - 1);
  out[1] = std::clamp(m - 1 - RoundEven((double(b.y) - h.originY) / h.stepY), 0, m - 1);
}

void CurrentReliefAreaToCells(const TVectorRecord& a, const TVectorRecord& b, int32_t (&out)[4]) {
  ReliefAreaToCells(CurrentReliefName, a, b, out);
}

// --- the float painter --------------------------------------------------------------------------

int32_t FloatCellIndexInView(int32_t count, float vmax, float vmin, float step, float origin, float edge) {
  // Limits the edge to the view: below vmin it becomes vmin, above vmax it becomes vmax. The index
  // may equal count.
  float v = vmin;
  if (edge >= vmin) v = std::min(edge, vmax);
  const double i = std::clamp((double(v) - origin) / step, 0.0, double(count));
  return RoundEven(i);
}

void ComputeFloatReliefWindow(const TReliefHeader& h, TFloatPictureView& view, int32_t (&window)[4],
                              int32_t& screenLeft, int32_t& visibleColumns) {
  const int32_t c = h.cellsPerRow, r = h.rows;
  // Entries 0 and 1 are the first column and row, 2 and 3 the last ones. The rows count upwards
  // from the Y origin, not in file order, and serve only to test whether enough is visible.
  window[0] = FloatCellIndexInView(c, view.maxX, view.minX, h.stepX, h.originX, h.originX);
  window[1] = FloatCellIndexInView(r, view.maxY, view.minY, h.stepY, h.originY, h.originY);
  window[2] = FloatCellIndexInView(c, view.maxX, view.minX, h.stepX, h.originX,
                                   h.originX + h.stepX * float(std::max(0, c - 1)));
  window[3] = FloatCellIndexInView(r, view.maxY, view.minY, h.stepY, h.originY,
                                   h.originY + h.stepY * float(std::max(0, r - 1)));
  visibleColumns = window[2] - window[0] + 1;
  // One less than the pixels of the visible columns, since the painter's line is one wider: 21
  // columns of step 10 at scale 2 give 419 here and 420 pixels drawn.
  int32_t q = RoundEven(double(visibleColumns) * h.stepX * view.scaleX) - 1;
  q = std::clamp(q, 0, std::max(0, view.right - view.left - 1));
  screenLeft = RoundEven(std::clamp((double(h.originX) - view.minX) * view.scaleX, 0.0, 10000.0)) + view.left;
  // A relief starting inside the view has less room, so the width is limited again once its left
  // edge is known.
  q = std::min(q, view.right - screenLeft);
  view.pixelWidth = std::min(q, kMaxPictureLine);
}

void BuildFloatColumnMap(int32_t w, int32_t n, std::vector<uint16_t>& map, double pixelsPerCell) {
  n = std::max(1, n);
  // Sized for w + 2 entries, just what the loop writes, and not padded to kColumnMapEntries like
  // the other maps.
  map.assign(size_t(std::max(0, w + 2)), uint16_t(n - 1));
  for (int32_t k = 0; k <= w + 1; ++k) map[size_t(k)] = uint16_t(std::clamp(RoundEven(k / pixelsPerCell), 0, n - 1));
}

uint8_t FloatHeightColour(float height, float lowest, float heightsPerColour, int32_t colourBase) {
  const double v = (double(height) - lowest) / heightsPerColour;
  // A flat relief has 0 heights per colour, and the division gives NaN or infinity; such cells get
  // the base colour.
  if (!std::isfinite(v)) return uint8_t(colourBase & 0xFF);
  // With lowest 100 and 0.5 per colour, a height of 150 lies 100 colours above the base. Only the
  // low byte is kept.
  return uint8_t((int64_t(RoundEven(v)) + colourBase) & 0xFF);
}

void DrawFloatReliefFilePicture(const std::string& name, TFloatPictureView& view) {
  if (!FileExistsQuiet(name)) return;
  plat::TPasFile f;
  plat::Assign(f, name);
  // The record size is 4 bytes, one float, so positions and counts below are in floats; the
  // 128-byte header takes 32 of them.
  ResetFileQuiet(f, 4, 0);
  if (QuietFileError != 0) {
    QuietFileError = 0;
    return;
  }
  TReliefHeader h{};
  uint32_t got = 0;
  // In a file without cells the read is skipped, got stays 0 and the function goes straight to
  // closing it.
  if (GetFileByteSizeQuiet(name) > 128) BlockReadQuiet(f, &h, 32, got);
  if (got == 32) {
    SanitizeReliefHeader(h);
    int32_t window[4], left = 0, columns = 0;
    ComputeFloatReliefWindow(h, view, window, left, columns);
    if (ReliefWithinLimits(h) && window[2] > window[0] && window[3] > window[1] && view.pixelWidth > 0) {
      const float lowest = h.lowestHeight;
      // Spreads the height range over the ramp: 50 units over 100 colours give 0.5 per colour. The
      // ramp counts as at least 1, which avoids a division by zero.
      const float perColour = (h.highestHeight - h.lowestHeight) / float(std::max(1, view.rampLength));
      std::vector<uint16_t> map;
      BuildFloatColumnMap(view.pixelWidth, columns, map, double(view.scaleX) * h.stepX);
      std::vector<float> cells(static_cast<size_t>(columns));
      TPictureLine line(view.pixelWidth + 1);
      // Index of the first cell of the row in the line buffer; -1 matches no row, as negative ones
      // are skipped.
      int64_t lastU = -1;
      for (int32_t i = view.top + 1; i <= view.bottom; ++i) {
        const int64_t row = int64_t(h.rows) - 1 -
                            RoundEven(((double(view.bottom - i) / view.scaleY + view.minY) - h.originY) / h.stepY);
        const int64_t u = row * h.cellsPerRow;
        if (u < 0) continue;
        if (u != lastU) {
          lastU = u;
          // Skips the header's 32 floats and the columns left of the view. Row 3 with 1000 cells
          // per row and first column 10 starts at record 3042. Rows below the relief end in a
          // failed seek or a short read, which stops the loop.
          plat::Seek(f, u + window[0] + 32);
          if (plat::IoResult() != 0) break;
          BlockReadQuiet(f, cells.data(), uint32_t(columns), got);
          if (got != uint32_t(columns)) break;
          for (int32_t k = 0; k < line.Width(); ++k)
            line[k] = FloatHeightColour(cells[std::min<size_t>(map[size_t(k)], cells.size() - 1)], lowest, perColour,
                                        view.colourBase);
        }
        DrawPixelBlockAt(left, i, line.block);
      }
    }
  }
  CloseFileQuiet(f);
  // The picture is optional, so a read error ends here and doesn't reach the caller's next check.
  QuietFileError = 0;
}

void DrawFloatWorkReliefPicture(TFloatPictureView& view) { DrawFloatReliefFilePicture(kFloatWorkReliefName, view); }

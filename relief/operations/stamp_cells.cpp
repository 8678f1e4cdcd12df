// The cells a stamp along paths writes.
#include "relief/operations/stamp_cells.h"

#include <algorithm>
#include <cmath>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "ui/common_dialogs.h"

// Lets stamping code work on a float relief or the 16-bit work buffer through the same calls, with
// floatCells choosing the cell type and the abort flag. A caller fetches a row with Row or RowAt,
// skips it when null, and hands it to Combine, which trusts both the pointer's type and the
// column.
bool TStampCells::Aborted() const { return floatCells ? QuietFileError != 0 : ErrorCode != 0; }

bool TStampCells::PollAbort() const {
  if (floatCells) {
    if (PollEscapeAbort()) QuietFileError = 1;
  } else if (CheckEscapeAbort() != 0) {
    ErrorCode = 1;
  }
  return Aborted();
}

void* TStampCells::Row(float y, double& rowY) const {
  TReliefGrid& g = *grid;
  const int r = ReliefRowIndexAtY(g, y);
  rowY = double(g.header.originY) + double(r) * g.header.stepY;
  // A negative r becomes a huge size_t, so this one comparison refuses rows on both sides of the
  // grid.
  if (floatCells) return size_t(r) < g.rowsFloat.size() ? g.rowsFloat[size_t(r)].data() : nullptr;
  if (rowIndex) *rowIndex = r;
  return size_t(r) < g.rows16.size() ? g.rows16[size_t(r)].data() : nullptr;
}

void* TStampCells::RowAt(int r) const {
  TReliefGrid& g = *grid;
  if (floatCells) return size_t(r) < g.rowsFloat.size() ? g.rowsFloat[size_t(r)].data() : nullptr;
  if (rowIndex) *rowIndex = r;
  return size_t(r) < g.rows16.size() ? g.rows16[size_t(r)].data() : nullptr;
}

void TStampCells::Combine(void* row, int column, float v, bool byMin) const {
  if (floatCells) {
    float& cell = static_cast<float*>(row)[column];
    if (byMin ? (v < cell || cell <= kNoHeightFloat) : v > cell) cell = v;
    return;
  }
  const double raw = std::nearbyint(double(v) / grid->header.zUnit);
  // NaN has to leave before the conversion to a cell, as an integer cannot hold it.
  if (std::isnan(raw)) return;
  const int16_t c = CellFromUnits(raw);
  int16_t& cell = static_cast<int16_t*>(row)[column];
  if (byMin ? (c < cell || cell == kNoHeightCell) : c > cell) cell = c;
}

void TStampCells::DrawSpan(int first, int last, float y) const {
  if (showSpans) DrawReliefRowSpan(grid->header, first, last, WorldYToScreenRow(y));
}

// Expects a step above 0. With step 0.1, d = 0.57 reads entry 5; distances past the table read its
// last entry.
float DiscProfileHeight(const TProfileTable& p, double d) {
  const double k = std::trunc(d / p.step);
  return p.heights[int(std::clamp(k, 0.0, double(kProfileTableHeights - 1)))];
}

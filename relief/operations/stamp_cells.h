// The cells a stamp along paths writes: the rows of a float relief or of
// the 16-bit work buffer, the Esc channel of each (QuietFileError for the
// float cells, ErrorCode for the 16-bit ones) and the spans shown while
// stamping.
#pragma once

#include "relief/core/relief_grid.h"
#include "relief/operations/profile_tables.h"

constexpr float kHangCutHeight = 0.0005f;  // hung heights at or below are not stamped

struct TStampCells {
  TReliefGrid* grid = nullptr;
  bool floatCells = false;
  bool showSpans = false;
  int* rowIndex = nullptr;  // a 16-bit caller's row index, or none

  bool Aborted() const;
  // The Esc poll of the cells' channel; true when the run is to end.
  bool PollAbort() const;
  // The row nearest to y (null outside the grid) and rowY, the y of its
  // cells; a 16-bit row also becomes the row index.
  void* Row(float y, double& rowY) const;
  // Row r itself (null outside the grid); a 16-bit row becomes the row index.
  void* RowAt(int r) const;
  // A stamped height v (mm) into a cell: by maximum, or with byMin a groove
  // lowers it or fills a cell without height. A 16-bit value that is not a
  // number leaves the cell.
  void Combine(void* row, int column, float v, bool byMin) const;
  void DrawSpan(int first, int last, float y) const;
};

// Disc cells: heights[Trunc(d / step)], kept inside the table.
float DiscProfileHeight(const TProfileTable& p, double d);

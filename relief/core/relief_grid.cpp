// A relief held in memory.
//
// Sections: allocation and fills; heights; whole files; rows; whole grid.
#include "relief/core/relief_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/fast_rounding.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_files.h"

// Loads, edits, repairs and saves relief grids whose cells are either 16-bit units, scaled by
// zUnit around originZ, or float heights. The header's cell format tells the height functions
// which of the two row stores to use, so the format and the allocated rows have to agree.
// LoadQuiet and LoadChecked fill the rows with no height first and then read what the file holds.
// Two global pointers mark a current row inside a grid; fills and selections set them, and freeing
// a grid's rows clears them if they point there. Failures show as false results and in the shared
// QuietFileError and ErrorCode, which the gap walks and the smoothing check before touching cells.
int16_t* ReliefRowBuffer = nullptr;
float* CurrentFloatReliefRow = nullptr;

namespace {

constexpr int16_t kLowestStoredCell = -32766;
constexpr int16_t kHighestStoredCell = 32767;

// Both -32767 and -32768 lie below the lowest stored cell, so both count as empty here.
bool Empty16(int16_t v) { return v < kLowestStoredCell; }
bool EmptyFloat(float v) { return !(v > kNoHeightFloat); }  // NaN counts as empty

// The rows are dropped first, so a refused or failed allocation leaves an empty store instead of
// the former rows. New cells start at 0, which is a real height and not an empty cell; callers
// that need empty cells must fill the rows afterwards.
template <typename T>
bool AllocateRows(TReliefGrid& g, std::vector<std::vector<T>>& rows) {
  rows.clear();
  if (!ReliefWithinLimits(g.header)) {
    QuietFileError = 1;
    return false;
  }
  try {
    rows.assign(g.header.rows, std::vector<T>(g.header.cellsPerRow));
  } catch (const std::bad_alloc&) {
    // If memory runs out, the store is emptied and its capacity given back, so callers can tell
    // the failure by empty rows as well as by the result.
    rows.clear();
    rows.shrink_to_fit();
    QuietFileError = 1;
    return false;
  }
  return true;
}

// The selected pointers do not own their rows, so they are reset when they point into this grid
// and left alone when they belong to another. Both kinds are checked, so freeing only the 16-bit
// rows also drops a selected float row of the same grid.
void Unselect(const TReliefGrid& g) {
  for (const auto& row : g.rows16)
    if (ReliefRowBuffer == row.data()) ReliefRowBuffer = nullptr;
  for (const auto& row : g.rowsFloat)
    if (CurrentFloatReliefRow == row.data()) CurrentFloatReliefRow = nullptr;
}

}  // namespace

// --- allocation and fills ------------------------------------------------------------------------

bool AllocateReliefRows(TReliefGrid& g) {
  return IsFloatRelief(g.header) ? AllocateFloatReliefRows(g) : AllocateRelief16Rows(g);
}
bool AllocateRelief16Rows(TReliefGrid& g) { return AllocateRows(g, g.rows16); }
bool AllocateFloatReliefRows(TReliefGrid& g) { return AllocateRows(g, g.rowsFloat); }

void FreeReliefRows(TReliefGrid& g) {
  FreeRelief16Rows(g);
  FreeFloatReliefRows(g);
}

void FreeRelief16Rows(TReliefGrid& g) {
  // This has to run before the rows are cleared, because it recognises a selected row by comparing
  // it with the addresses of rows that still exist.
  Unselect(g);
  g.rows16.clear();
  g.rows16.shrink_to_fit();
}

void FreeFloatReliefRows(TReliefGrid& g) {
  Unselect(g);
  g.rowsFloat.clear();
  g.rowsFloat.shrink_to_fit();
}

void FillReliefCells(TReliefGrid& g, float value) {
  if (!g.rowsFloat.empty()) FillFloatReliefCells(g, value);
  if (g.rows16.empty()) return;
  const float v = float(NearestEvenWhole(value));
  // The value is limited before the cast, since converting an out-of-range float to int16_t is
  // undefined: 40000 becomes 32767. The negated comparison also sends NaN to -32768.
  FillRelief16(g, !(v >= -32768.0f) ? int16_t(-32768) : (v > 32767.0f ? int16_t(32767) : int16_t(v)));
}

void FillRelief16(TReliefGrid& g, int16_t cell) {
  for (auto& row : g.rows16) std::fill(row.begin(), row.end(), cell);
  ReliefRowBuffer = g.rows16.empty() ? nullptr : g.rows16[0].data();
}

void FillFloatReliefCells(TReliefGrid& g, float value) {
  for (auto& row : g.rowsFloat) std::fill(row.begin(), row.end(), value);
  CurrentFloatReliefRow = g.rowsFloat.empty() ? nullptr : g.rowsFloat[0].data();
}

bool CreateBlankReliefFromWork(TReliefGrid& g) {
  QuietFileError = 0;
  ReadReliefFileHeader(kFloatWorkReliefName, g.header);
  // The header comes straight from the file; the limit check inside the allocation is what turns
  // down a grid that is too large.
  if (!AllocateFloatReliefRows(g)) return false;
  FillFloatReliefCells(g, kNoHeightFloat);
  return true;
}

// --- heights ----------------------------------------------------------------------------------

int16_t SaturateCell(int32_t v) { return int16_t(std::clamp<int32_t>(v, kLowestStoredCell, kHighestStoredCell)); }

// The inverse of CellHeight, worked out in double. With originZ 100 and zUnit 0.5, a height of
// 110.25 is 20.5 units and becomes cell 20, as halves go to the even number in the default
// rounding mode. The result never goes below -32766, so a real height cannot turn into the
// no-height mark.
int16_t HeightToCell(const TReliefHeader& h, float height) {
  const double v = std::nearbyint((double(height) - h.originZ) / h.zUnit);
  if (!(v > kLowestStoredCell)) return kLowestStoredCell;  // NaN too
  if (v > kHighestStoredCell) return kHighestStoredCell;
  return int16_t(v);
}

namespace {
void Widen16(TReliefHeader& h, int16_t v) {
  // The cast makes a temporary copy, so std::min takes a reference to that copy and not to the
  // header field itself.
  h.lowestCell = std::min(decltype(h.lowestCell)(h.lowestCell), v);
  h.highestCell = std::max(decltype(h.highestCell)(h.highestCell), v);
}
float CellHeight(const TReliefHeader& h, int16_t v) { return h.originZ + h.zUnit * float(v); }
}  // namespace

// The heights buffer must have room for a whole row. Reading a 16-bit row also widens lowestHeight
// and highestHeight in the header, which is why the grid is not const; a float row is copied
// without touching the range.
void ReadReliefRowAsHeights(TReliefGrid& g, int row, float* heights) {
  TReliefHeader& h = g.header;
  if (IsFloatRelief(h)) {
    std::copy(g.rowsFloat[size_t(row)].begin(), g.rowsFloat[size_t(row)].end(), heights);
    return;
  }
  const auto& cells = g.rows16[size_t(row)];
  for (size_t i = 0; i < cells.size(); ++i) {
    heights[i] = cells[i] == kNoHeightCell ? kNoHeightFloat : CellHeight(h, cells[i]);
    h.lowestHeight = std::min(decltype(h.lowestHeight)(h.lowestHeight), heights[i]);
    h.highestHeight = std::max(decltype(h.highestHeight)(h.highestHeight), heights[i]);
  }
}

// The heights buffer must hold at least as many values as the row has cells. Only the 16-bit
// branch widens the cell range as it stores; after writing float rows the range in the header is
// unchanged until RecomputeReliefRange or a setter updates it.
void WriteReliefRowFromHeights(TReliefGrid& g, int row, const float* heights) {
  TReliefHeader& h = g.header;
  if (IsFloatRelief(h)) {
    std::copy(heights, heights + g.rowsFloat[size_t(row)].size(), g.rowsFloat[size_t(row)].begin());
    return;
  }
  auto& cells = g.rows16[size_t(row)];
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = EmptyFloat(heights[i]) ? kNoHeightCell : HeightToCell(h, heights[i]);
    Widen16(h, cells[i]);
  }
}

float GetReliefLowestHeight(const TReliefGrid& g) {
  return IsFloatRelief(g.header) ? g.header.lowestHeight : CellHeight(g.header, g.header.lowestCell);
}
float GetReliefHighestHeight(const TReliefGrid& g) {
  return IsFloatRelief(g.header) ? g.header.highestHeight : CellHeight(g.header, g.header.highestCell);
}
// On a 16-bit relief the limit is kept as a cell, so it is rounded to whole units: with originZ 0
// and zUnit 0.5, setting 10.3 stores cell 21 and reads back as 10.5.
void SetReliefLowestHeight(TReliefGrid& g, float h) {
  if (IsFloatRelief(g.header)) g.header.lowestHeight = h;
  else g.header.lowestCell = HeightToCell(g.header, h);
}
void SetReliefHighestHeight(TReliefGrid& g, float h) {
  if (IsFloatRelief(g.header)) g.header.highestHeight = h;
  else g.header.highestCell = HeightToCell(g.header, h);
}

// The column and row must lie inside the grid, as the indexing does no range check.
float GetReliefHeightAt(const TReliefGrid& g, int column, int row) {
  if (IsFloatRelief(g.header)) return g.rowsFloat[size_t(row)][size_t(column)];
  return CellHeight(g.header, g.rows16[size_t(row)][size_t(column)]);
}

void SetReliefHeightAt(TReliefGrid& g, int column, int row, float h) {
  if (IsFloatRelief(g.header)) g.rowsFloat[size_t(row)][size_t(column)] = h;
  else g.rows16[size_t(row)][size_t(column)] = HeightToCell(g.header, h);
}

int16_t GetQuietFileError() { return QuietFileError; }

// Only whole rows count: with 100 two-byte cells a row takes 200 bytes, so 500 bytes after the
// head give 2 rows. A file shorter than its head gives 0, and so does a header with no cells per
// row, which would otherwise divide by zero.
int RowsInFile(int64_t size, const TReliefHeader& h, int cellBytes) {
  const int64_t rowBytes = int64_t(h.cellsPerRow) * cellBytes;
  if (rowBytes == 0) return 0;
  return int(std::min<int64_t>(h.rows, std::max<int64_t>(size - kReliefHeaderBytes, 0) / rowBytes));
}

// --- whole files --------------------------------------------------------------------------------

namespace {

enum class TCells { k16, kFloat, kByHeader };

// Reads the rows the file holds into grid rows already filled with no
// height; reading stops at the first short row.
template <typename T>
void ReadRowsQuiet(plat::TPasFile& f, std::vector<std::vector<T>>& rows, int available, bool reversed) {
  const int n = int(rows.size());
  for (int r = 0; r < available; ++r) {
    auto& row = rows[size_t(reversed ? n - 1 - r : r)];
    uint32_t count = 0;
    BlockReadQuiet(f, row.data(), uint32_t(row.size()), count);
    if (count != row.size()) {
      // The count is in cells because the file is opened with the cell size as its record size.
      // The unread tail of the row is set to no height, and the rows after it keep the fill they
      // already have.
      std::fill(row.begin() + count, row.end(), T(sizeof(T) == 2 ? kNoHeightCell : kNoHeightFloat));
      break;
    }
  }
}

// The common path of the quiet loaders. The cells argument decides whether the caller or the
// file's header picks the cell kind, and a file must be longer than minimum bytes to be read at
// all.
bool LoadQuiet(const std::string& name, TReliefGrid& g, TCells cells, bool reversed, int64_t minimum) {
  if (!FileExistsPlain(name)) {
    QuietFileError = cells == TCells::k16 ? 1102 : 1001;
    return false;
  }
  const int64_t size = GetFileByteSizeQuiet(name);
  if (size <= minimum) return false;
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  if (!ReliefWithinLimits(h)) {
    QuietFileError = 1;
    return false;
  }
  const bool floatCells = cells == TCells::kFloat || (cells == TCells::kByHeader && IsFloatRelief(h));
  // The format in the header is made to match the rows about to be allocated, because later calls
  // choose between rows16 and rowsFloat by that format alone.
  if (cells == TCells::kFloat) h.cellFormat = kFloatCellFormat;
  if (cells == TCells::k16 && IsFloatRelief(h)) h.cellFormat = 0;
  // Until this point a false result leaves the grid as it was. From here on the former rows are
  // gone, whatever the rest of the load does.
  FreeReliefRows(g);
  g.header = h;
  memset(g.header.rowTable, 0, sizeof g.header.rowTable);
  const int cellBytes = floatCells ? 4 : 2;
  if (!(floatCells ? AllocateFloatReliefRows(g) : AllocateRelief16Rows(g))) return false;
  // Filling comes before reading because fresh rows hold zeros, which would pass for heights in
  // any row the file does not reach.
  if (floatCells) FillFloatReliefCells(g, kNoHeightFloat);
  else FillRelief16(g, kNoHeightCell);
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, uint32_t(cellBytes), 0);
  if (f.state < plat::kFileInput) return false;
  // Seek counts in records of one cell, so the length of the head is divided by the cell size.
  plat::Seek(f, kReliefHeaderBytes / cellBytes);
  plat::IoResult();
  const int available = RowsInFile(size, h, cellBytes);
  if (floatCells) ReadRowsQuiet(f, g.rowsFloat, available, reversed);
  else ReadRowsQuiet(f, g.rows16, available, reversed);
  CloseFileQuiet(f);
  return true;
}

// The 16-bit counterpart of LoadQuiet on the checked file calls, where a relief beyond the limits
// is reported to the user as a message. It always allocates 16-bit rows, so a float format in the
// header is replaced by 0.
bool LoadChecked(const std::string& name, TReliefGrid& g, bool reversed, int64_t minimum) {
  const int64_t size = GetFileByteSize(name);
  if (size <= minimum) return false;
  TReliefHeader h;
  ReadReliefHeader(name, h);
  if (!ReliefWithinLimits(h)) {
    ShowMessageNumber(42);
    return false;
  }
  if (IsFloatRelief(h)) h.cellFormat = 0;
  FreeReliefRows(g);
  g.header = h;
  memset(g.header.rowTable, 0, sizeof g.header.rowTable);
  if (!AllocateRelief16Rows(g)) return false;
  FillRelief16(g, kNoHeightCell);
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 2, 0);
  if (f.state < plat::kFileInput) return false;
  // With two-byte records, 64 of them step over a head of 128 bytes.
  plat::Seek(f, 64);
  const int available = RowsInFile(size, h, 2);
  const int n = h.rows;
  for (int r = 0; r < available; ++r) {
    auto& row = g.rows16[size_t(reversed ? n - 1 - r : r)];
    if (ReadBlockLongChecked(f, row.data(), int32_t(row.size())) != int32_t(row.size())) break;
  }
  CloseFileChecked(f);
  return true;
}

}  // namespace

bool LoadReliefFile16(const std::string& name, TReliefGrid& g) { return LoadQuiet(name, g, TCells::k16, false, 128); }
bool LoadReliefFile32(const std::string& name, TReliefGrid& g) {
  return LoadQuiet(name, g, TCells::kFloat, false, 128);
}
bool LoadReliefFile(const std::string& name, TReliefGrid& g) {
  return LoadQuiet(name, g, TCells::kByHeader, false, 128);
}
bool LoadFloatReliefFile(const std::string& name, TReliefGrid& g) {
  return LoadQuiet(name, g, TCells::kFloat, false, 512);
}
bool LoadFloatReliefFileReversed(const std::string& name, TReliefGrid& g) {
  return LoadQuiet(name, g, TCells::kFloat, true, 512);
}
bool LoadRelief16Checked(const std::string& name, TReliefGrid& g) { return LoadChecked(name, g, false, 256); }
bool LoadRelief16CheckedReversed(const std::string& name, TReliefGrid& g) {
  return LoadChecked(name, g, true, 256);
}
bool LoadKeptReliefCopy(const std::string& name, TReliefGrid& g) { return LoadChecked(name, g, false, 128); }

bool LoadFloatReliefAs16(const std::string& name, TReliefGrid& g) {
  QuietFileError = 0;
  // The floats go into a grid of their own, so g keeps its rows if the float file cannot be
  // loaded.
  TReliefGrid floats;
  // A minimum of -1 lets a file of any length past the size check, even an empty one.
  if (!LoadQuiet(name, floats, TCells::kFloat, false, -1)) return false;
  TReliefHeader h = floats.header;
  // The stored range as it is: the repaired one of a flat relief would
  // spread its one height over 2000 mm.
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, 4, 0);
  TReliefHeader raw{};
  uint32_t count = 0;
  // The record size is 4, so 32 records read the first 128 bytes of the file.
  BlockReadQuiet(f, &raw, 32, count);
  CloseFileQuiet(f);
  h.lowestHeight = raw.lowestHeight;
  h.highestHeight = raw.highestHeight;
  float range = h.highestHeight - h.lowestHeight;
  // A flat relief would give a zUnit of 0 and a division by zero in HeightToCell. The negated test
  // also catches a range that is NaN.
  if (!(range >= 0.01f)) range = 0.01f;
  // The range is spread over 32766 units with originZ in the middle, so the lowest height lands on
  // cell -16383 and the highest on 16383. For heights from 0 to 327.66, zUnit is 0.01 and originZ
  // 163.83: height 0 gives -16383 and 327.66 gives 16383.
  h.zUnit = range / 32766.0f;
  h.originZ = h.zUnit * 16383.0f + h.lowestHeight;
  h.lowestCell = -16383;
  h.highestCell = 16383;
  h.kind = 1;
  h.cellFormat = 1;
  FreeReliefRows(g);
  g.header = h;
  if (!AllocateRelief16Rows(g)) return false;
  for (size_t r = 0; r < g.rows16.size(); ++r)
    for (size_t i = 0; i < g.rows16[r].size(); ++i) {
      const float v = floats.rowsFloat[r][i];
      g.rows16[r][i] = EmptyFloat(v) ? kNoHeightCell : HeightToCell(g.header, v);
      // A height outside the range stored in the file lands beyond +-16383, so the cell range is
      // widened to include it. Empty cells are left out, as their mark would become the lowest
      // cell.
      if (!EmptyFloat(v)) Widen16(g.header, g.rows16[r][i]);
    }
  ReliefRowBuffer = g.rows16.empty() ? nullptr : g.rows16[0].data();
  return true;
}

namespace {

template <typename T>
void SaveQuiet(const TReliefHeader& header, const std::vector<std::vector<T>>& rows, const std::string& name,
               bool reverse) {
  // The row table is cleared in a copy, so the grid's own header stays as it is while the file
  // gets zeros there.
  TReliefHeader h = header;
  memset(h.rowTable, 0, sizeof h.rowTable);
  plat::TPasFile f;
  plat::Assign(f, name);
  RewriteFileQuiet(f, sizeof(T));
  if (f.state < plat::kFileInput) return;
  uint32_t count = 0;
  // The record size is one cell, so the length of the head is given in cells too.
  BlockWriteQuiet(f, &h, kReliefHeaderBytes / uint32_t(sizeof(T)), count);
  const size_t n = rows.size();
  for (size_t r = 0; r < n; ++r) {
    const auto& row = rows[reverse ? n - 1 - r : r];
    BlockWriteQuiet(f, row.data(), uint32_t(row.size()), count);
    if (count != row.size()) {
      // An error already recorded is kept; 1011 is set only when a short write left no code of its
      // own. Writing stops there, so the file ends early.
      if (QuietFileError == 0) QuietFileError = 1011;
      break;
    }
  }
  CloseFileQuiet(f);
}

}  // namespace

void SaveReliefFile16(const TReliefGrid& g, const std::string& name, bool reverse) {
  SaveQuiet(g.header, g.rows16, name, reverse);
}
void SaveReliefFile32(const TReliefGrid& g, const std::string& name, bool reverse) {
  SaveQuiet(g.header, g.rowsFloat, name, reverse);
}
void SaveReliefFile(const TReliefGrid& g, const std::string& name, bool reverse) {
  if (IsFloatRelief(g.header)) SaveReliefFile32(g, name, reverse);
  else SaveReliefFile16(g, name, reverse);
}

// Builds a float copy of the whole grid before saving, which takes four bytes a cell on top of the
// grid itself. The height range is derived from the cell range, so that range should be up to date
// before the call.
void SaveRelief16AsFloat(const TReliefGrid& g, const std::string& name, bool reverse) {
  TReliefHeader h = g.header;
  h.kind = kFloatCellFormat;
  h.cellFormat = kFloatCellFormat;
  h.highestHeight = CellHeight(g.header, g.header.highestCell);
  h.lowestHeight = CellHeight(g.header, g.header.lowestCell);
  std::vector<std::vector<float>> rows(g.rows16.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    rows[r].resize(g.rows16[r].size());
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const int16_t v = g.rows16[r][i];
      rows[r][i] = v == kNoHeightCell ? kNoHeightFloat : CellHeight(g.header, v);
    }
  }
  SaveQuiet(h, rows, name, reverse);
}

void SaveRelief16ViaSlot(const TReliefGrid& g, const std::string& name, bool reverse) {
  int slot = 0;
  OpenDataFileSlot(name, 12, slot, 2);
  // Slot 0 means that no file was opened, so there is nothing to close.
  if (slot == 0) return;
  TReliefHeader h = g.header;
  memset(h.rowTable, 0, sizeof h.rowTable);
  WriteBlockChecked(DataFileSlotFile(slot), &h, 64);
  TRecordBuffer buffer;
  const size_t n = g.rows16.size();
  for (size_t r = 0; r < n; ++r) {
    const auto& row = g.rows16[reverse ? n - 1 - r : r];
    buffer.bytes.assign(reinterpret_cast<const uint8_t*>(row.data()),
                        reinterpret_cast<const uint8_t*>(row.data() + row.size()));
    int32_t written = 0;
    WriteDataFileSlot(slot, buffer, int32_t(row.size()), written);
    // The written count is compared with the number of cells, although the buffer holds two bytes
    // for each of them.
    if (written != int32_t(row.size())) break;
  }
  CloseDataFileSlot(slot);
}

// --- rows ------------------------------------------------------------------------------------------

int ReliefRowIndexAtY(const TReliefGrid& g, float y) {
  const double v = FastNearbyInt((double(y) - g.header.originY) / g.header.stepY);
  const int last = int(g.header.rows) - 1;
  if (!(v > 0)) return 0;
  return v > last ? std::max(last, 0) : int(v);
}

void SelectReliefRowAtY(TReliefGrid& g, float y) {
  const int r = ReliefRowIndexAtY(g, y);
  // If the grid has no float row at this index, the former selection stays in place.
  if (size_t(r) < g.rowsFloat.size()) CurrentFloatReliefRow = g.rowsFloat[size_t(r)].data();
}

// A y beyond either edge still gets the nearest edge row; null comes back only when rowsFloat does
// not reach the index, for example when no float rows are allocated.
float* SelectFloatReliefRowAt(TReliefGrid& g, float y) {
  const int index = ReliefRowIndexAtY(g, y);
  SelectReliefRowAtY(g, y);
  return size_t(index) < g.rowsFloat.size() ? g.rowsFloat[size_t(index)].data() : nullptr;
}

// The index is only an output and is set even when no 16-bit row could be selected.
void SelectReliefRowIndexAtY(TReliefGrid& g, int& index, float y) {
  index = ReliefRowIndexAtY(g, y);
  if (size_t(index) < g.rows16.size()) ReliefRowBuffer = g.rows16[size_t(index)].data();
}

void SelectWorkRowAtY(TReliefGrid& g, float y) { SelectWorkRowIndex(g, ReliefRowIndexAtY(g, y)); }

// The global FloatReliefMode picks the row kind here, not the grid's cell format. If the grid
// lacks rows of that kind, neither pointer changes.
void SelectWorkRowIndex(TReliefGrid& g, int index) {
  const int last = int(g.header.rows) - 1;
  index = std::clamp(index, 0, std::max(last, 0));
  if (FloatReliefMode) {
    if (size_t(index) < g.rowsFloat.size()) CurrentFloatReliefRow = g.rowsFloat[size_t(index)].data();
  } else if (size_t(index) < g.rows16.size()) {
    ReliefRowBuffer = g.rows16[size_t(index)].data();
  }
}

// --- whole grid ------------------------------------------------------------------------------------

void RecomputeReliefRange(TReliefGrid& g) {
  TReliefHeader& h = g.header;
  if (IsFloatRelief(h)) {
    h.lowestHeight = 10000.0f;
    h.highestHeight = -10000.0f;
    for (const auto& row : g.rowsFloat)
      for (float v : row) {
        h.lowestHeight = std::min(decltype(h.lowestHeight)(h.lowestHeight), v);
        h.highestHeight = std::max(decltype(h.highestHeight)(h.highestHeight), v);
      }
    h.zUnit = 1.0f;
    h.lowestCell = 0;
    h.highestCell = 1;
    return;
  }
  // The range starts inside out, so the first cell sets both ends; a grid without rows leaves it
  // that way.
  h.lowestCell = 32767;
  h.highestCell = -32768;
  for (const auto& row : g.rows16)
    for (int16_t v : row) Widen16(h, v);
  SetReliefCellRange(h, h.lowestCell, h.highestCell);
}

namespace {

// The three-state walk over one line of n cells reached through at(i).
template <typename T, typename At, typename IsEmpty>
void FillLineGaps(int count, int n, At at, IsEmpty isEmpty) {
  enum { kBefore, kInside, kGap } state = kBefore;
  int gapStart = 0;
  T before{};
  for (int i = 0; i < count; ++i) {
    T& cell = at(i);
    const bool empty = isEmpty(cell);
    switch (state) {
      case kBefore:
        if (!empty) state = kInside;
        break;
      case kInside:
        if (empty) {
          // The start is the last cell with a height, not the first empty one, so d is one more
          // than the number of empty cells.
          gapStart = i - 1;
          before = at(i - 1);
          state = kGap;
        }
        break;
      case kGap:
        if (empty) break;
        const int d = i - gapStart;
        if (d <= n) {
          const float step = (float(cell) - float(before)) / float(d);
          for (int k = 1; k < d; ++k) {
            const float v = float(before) + float(k) * step;
            if constexpr (sizeof(T) == 2) at(gapStart + k) = T(std::nearbyint(v));
            else at(gapStart + k) = v;
          }
        }
        state = kInside;
        break;
    }
  }
}

// Only the exact mark opens a gap; -32768, which Empty16 also counts as empty, is taken as a value
// here.
bool GapEmpty16(const int16_t& v) { return v == kNoHeightCell; }
bool GapEmptyFloat(const float& v) { return EmptyFloat(v); }

void RowGaps(TReliefGrid& g, int n) {
  for (auto& row : g.rows16)
    FillLineGaps<int16_t>(int(row.size()), n, [&](int i) -> int16_t& { return row[size_t(i)]; }, GapEmpty16);
  for (auto& row : g.rowsFloat)
    FillLineGaps<float>(int(row.size()), n, [&](int i) -> float& { return row[size_t(i)]; }, GapEmptyFloat);
}

void ColumnGaps(TReliefGrid& g, int n) {
  const int rows = int(g.header.rows);
  for (int c = 0; c < int(g.header.cellsPerRow); ++c) {
    // The columns are walked by the header's counts, so a store whose number of rows differs from
    // the header is passed over.
    if (g.rows16.size() == size_t(rows) && rows > 0)
      FillLineGaps<int16_t>(rows, n, [&](int r) -> int16_t& { return g.rows16[size_t(r)][size_t(c)]; }, GapEmpty16);
    if (g.rowsFloat.size() == size_t(rows) && rows > 0)
      FillLineGaps<float>(rows, n, [&](int r) -> float& { return g.rowsFloat[size_t(r)][size_t(c)]; },
                          GapEmptyFloat);
  }
}

}  // namespace

// Filled cells count as heights from then on, so running the row pass before the column pass, or
// the other way round, can give different results.
void FillReliefRowGaps(TReliefGrid& g, int n) {
  if (QuietFileError > 0) return;
  RowGaps(g, n);
}
void FillReliefColumnGaps(TReliefGrid& g, int n) {
  if (QuietFileError > 0) return;
  ColumnGaps(g, n);
}
void FillWorkRowGaps(TReliefGrid& g, int n) {
  if (ErrorCode > 0) return;
  for (auto& row : g.rows16)
    FillLineGaps<int16_t>(int(row.size()), n, [&](int i) -> int16_t& { return row[size_t(i)]; }, GapEmpty16);
}
void FillWorkColumnGaps(TReliefGrid& g, int n) {
  if (ErrorCode > 0) return;
  // The work form takes its sizes from the 16-bit rows themselves, not from the header, and never
  // touches float rows.
  const int rows = int(g.rows16.size());
  for (int c = 0; rows > 0 && c < int(g.rows16[0].size()); ++c)
    FillLineGaps<int16_t>(rows, n, [&](int r) -> int16_t& { return g.rows16[size_t(r)][size_t(c)]; }, GapEmpty16);
}

// Only the cells above and below matter, and the outer rows and columns are skipped. Of two empty
// cells stacked in a column neither is filled: the upper one has an empty cell below it, and so
// still stands empty above the lower one.
void FillIsolatedEmptyCells(TReliefGrid& g) {
  if (ErrorCode > 0 || g.rows16.size() < 3) return;
  for (size_t r = 1; r + 1 < g.rows16.size(); ++r) {
    auto& row = g.rows16[r];
    for (size_t c = 1; c + 1 < row.size(); ++c) {
      const int16_t above = g.rows16[r - 1][c], below = g.rows16[r + 1][c];
      if (row[c] == kNoHeightCell && !Empty16(above) && !Empty16(below))
        row[c] = int16_t(std::nearbyint((double(above) + below) / 2));
    }
  }
}

void FillEmptyReliefCells(TReliefGrid& g, float h) {
  for (auto& row : g.rowsFloat)
    for (float& v : row)
      if (EmptyFloat(v)) v = h;
  if (g.rows16.empty()) return;
  // The height is divided by zUnit without taking originZ off: with zUnit 0.5, an h of 10 becomes
  // cell 20. The float rows above get h itself.
  const double v = std::nearbyint(double(h) / g.header.zUnit);
  // NaN and values below -32767 leave the 16-bit cells alone; values that are too high are limited
  // to 32767.
  if (!(v >= -32767)) return;
  const int16_t cell = int16_t(std::min(v, 32767.0));
  for (auto& row : g.rows16)
    for (int16_t& c : row)
      if (Empty16(c)) c = cell;
}

void ScaleFloatReliefHeights(TReliefGrid& g, float h) {
  float m = kNoHeightFloat;
  for (const auto& row : g.rowsFloat)
    for (float v : row) m = std::max(m, v);
  if (!(m > kNoHeightFloat) || !(m > 0)) return;  // a highest at or below 0 has nothing to scale by
  const float factor = h / m;
  for (auto& row : g.rowsFloat)
    for (float& v : row)
      if (v > 0) v *= factor;
}

void ScaleReliefToMaximum(TReliefGrid& g, float h) {
  constexpr double kScaledFloatLimit = 9999.998;
  float m = kNoHeightFloat;
  for (const auto& row : g.rowsFloat)
    for (float v : row)
      if (!EmptyFloat(v)) m = std::max(m, v);
  if (!(m > 0) || !std::isfinite(h)) return;
  const double factor = double(h) / m;
  for (auto& row : g.rowsFloat)
    for (float& v : row)
      if (!EmptyFloat(v)) v = float(std::clamp(double(v) * factor, -kScaledFloatLimit, kScaledFloatLimit));
}

void ScaleRelief16ToMaximum(TReliefGrid& g, float h) {
  int32_t m = kNoHeightCell;
  for (const auto& row : g.rows16)
    for (int16_t v : row)
      if (!Empty16(v)) m = std::max(m, int32_t(v));
  // The scaling works on raw units and leaves originZ out. With zUnit 0.5 and h 100 the target is
  // 200; if the highest cell is 400 the factor is 0.5, and cell 101 becomes 50.5, rounded to 50. A
  // zUnit of 0 gives no finite target and leaves the grid alone.
  const double target = double(h) / g.header.zUnit;
  if (m <= 0 || !std::isfinite(target)) return;
  const double factor = target / m;
  for (auto& row : g.rows16)
    for (int16_t& v : row)
      if (!Empty16(v)) {
        const double scaled = std::nearbyint(double(v) * factor);
        // The limit is applied while the value is still a double, because converting one outside
        // the int32_t range is undefined.
        v = SaturateCell(int32_t(std::clamp(scaled, double(kLowestStoredCell), double(kHighestStoredCell))));
      }
}

namespace {

// The cells of the two kinds: a 16-bit cell holds a height from
// kLowestStoredCell up and rounds its means; a float cell holds one above
// kNoHeightFloat and keeps them.
bool Has(int16_t v) { return v >= kLowestStoredCell; }
bool Has(float v) { return v > kNoHeightFloat; }
int16_t MeanWithDiagonals(int16_t cell, double mean) { return int16_t(std::nearbyint((cell + mean) / 2)); }
float MeanWithDiagonals(float cell, double mean) { return float((cell + mean) / 2); }
// The mean of the pair is rounded first, and the integer division then cuts towards zero: cell 5
// with neighbours 7 and 8 takes 7.5 as 8, and 13 / 2 gives 6.
int16_t MeanWithPair(int16_t cell, int16_t a, int16_t b) {
  return int16_t((int32_t(cell) + int32_t(std::nearbyint((double(a) + b) / 2))) / 2);
}
float MeanWithPair(float cell, float a, float b) { return float((double(cell) + (double(a) + b) / 2) / 2); }

// On entry out holds the same values as the middle buffer b[3]. Neighbours are read from the
// unsmoothed buffers while the steps build up in out, each giving half the weight to what is there
// already. A cell of 0 whose neighbours are all 100 goes to 50 after the first diagonal step and
// to 75 after the first horizontal one, so later steps count more and their order matters.
template <typename T>
void FilterRow(std::vector<T>& out, const std::vector<std::vector<T>>& b, int level) {
  const int n = int(out.size());
  const auto& centre = b[3];
  auto diagonal = [&](int d) {
    const auto& up = b[size_t(3 - d)];
    const auto& down = b[size_t(3 + d)];
    for (int c = d; c < n - d; ++c) {
      const T ul = up[size_t(c - d)], ur = up[size_t(c + d)], lr = down[size_t(c + d)], ll = down[size_t(c - d)];
      // The check looks at the unsmoothed centre, so an empty cell stays empty and a single empty
      // neighbour skips this step for the cell.
      if (!Has(ul) || !Has(ur) || !Has(lr) || !Has(ll) || !Has(centre[size_t(c)])) continue;
      const double mean = ((double(ul) + ur) / 2 + (double(ll) + lr) / 2) / 2;
      out[size_t(c)] = MeanWithDiagonals(out[size_t(c)], mean);
    }
  };
  auto pair = [&](T a, T m, T bb, T& cell) {
    if (!Has(a) || !Has(m) || !Has(bb)) return;
    cell = MeanWithPair(cell, a, bb);
  };
  auto horizontal = [&](int d) {
    for (int c = d; c < n - d; ++c) pair(centre[size_t(c - d)], centre[size_t(c)], centre[size_t(c + d)], out[size_t(c)]);
  };
  auto vertical = [&](int d) {
    for (int c = 1; c < n - 1; ++c) pair(b[size_t(3 - d)][size_t(c)], centre[size_t(c)], b[size_t(3 + d)][size_t(c)], out[size_t(c)]);
  };
  diagonal(1);
  if (level > 1) diagonal(2);
  if (level > 2) diagonal(3);
  horizontal(1);
  vertical(1);
  if (level > 1) {
    horizontal(2);
    vertical(2);
  }
  if (level > 2) {
    horizontal(3);
    vertical(3);
  }
  // Distance 4 exists only along the row, since the window reaches just three rows up and down.
  if (level > 3) horizontal(4);
}

template <typename T>
void FilterRowWindow(std::vector<std::vector<T>>& rows, int level) {
  if (rows.size() < 7) return;
  // The smoothing overwrites the grid in place, so the window keeps copies; otherwise each row
  // would be averaged with rows above it that are already smoothed.
  std::vector<std::vector<T>> buffers(rows.begin(), rows.begin() + 7);
  const int count = int(rows.size());
  StartProgressBar(count);
  int r = 3;
  FilterRow(rows[size_t(r)], buffers, level);
  ++r;
  for (int i = 7; i < count; ++i) {
    // The oldest buffer moves to the end and takes the next row, which is still unsmoothed because
    // r stays three rows behind i. With 10 rows, rows 3 to 6 are filtered.
    std::rotate(buffers.begin(), buffers.begin() + 1, buffers.end());
    buffers[6] = rows[size_t(i)];
    FilterRow(rows[size_t(r)], buffers, level);
    ++r;
    ShowProgressStep(i);
  }
  ClearProgressBox();
}

}  // namespace

void FilterReliefRowWindow(TReliefGrid& g, int level) {
  if (ErrorCode > 0) return;
  // If a grid holds both kinds of rows, only the 16-bit ones are smoothed.
  if (!g.rows16.empty()) FilterRowWindow(g.rows16, level);
  else FilterRowWindow(g.rowsFloat, level);
}

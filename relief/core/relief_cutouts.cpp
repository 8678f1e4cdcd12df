// Relief cut-outs by rectangle and by contour, 16-bit and float.
// Sections: row access, rectangle cut, normalisation, contour cut.
#include "relief/core/relief_cutouts.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "ui/common_dialogs.h"

namespace {

// Cuts a rectangle, or the inside of a contour, out of a relief file into a new normalised relief
// file, with one set of templates for 16-bit and float cells. A rectangle cut goes through a
// scratch file: the wanted cells are copied there while their height range is measured, and only
// then can the normalising step shift cells and origin Z. A contour cut first writes a scratch of
// the source's full size holding just the enclosed cells, then runs the rectangle cut on that
// scratch. Steps report through the shared QuietFileError, which each cut clears at its start and
// keeps across the erasing of its scratch.
constexpr int16_t kShortHeaderError = 2;
// Start value for the float range search: lowest begins at plus this and highest at minus this, so
// a cut without heights ends with lowest above highest, which the normalising step reads as "no
// height".
constexpr float kFloatCellRangeStart = 9999.999f;

// --- row access --------------------------------------------------------------------------------

// Header records of a file of cells of type T (64 of 2 bytes, 32 of 4).
template <typename T>
constexpr uint32_t HeaderRecords() {
  // Files are opened with the cell size as record size, so seeks and counts are in cells and the
  // header length has to be expressed in cells too.
  return uint32_t(kReliefHeaderBytes / sizeof(T));
}
template <typename T>
constexpr T EmptyCell() {
  if constexpr (sizeof(T) == 2) return kNoHeightCell;
  else return kNoHeightFloat;
}
template <typename T>
bool HasHeight(T v) {
  // The test is "greater than", so a value below the empty marker counts as empty as well.
  if constexpr (sizeof(T) == 2) return v > kNoHeightCell;
  else return v > kNoHeightFloat;
}

// Reads and repairs the header of a file opened with record size sizeof(T);
// false (error 2, or 1 beyond the size limits) when it is not usable.
// Our own scratch is read as written (repair = false): its range may be
// empty on purpose.
template <typename T>
bool ReadCutHeader(plat::TPasFile& f, TReliefHeader& h, bool repair = true) {
  uint32_t count = 0;
  // The header is cleared first, so a short read leaves zeros rather than old values in the fields
  // it did not reach.
  h = TReliefHeader{};
  BlockReadQuiet(f, &h, HeaderRecords<T>(), count);
  if (count != HeaderRecords<T>()) {
    QuietFileError = kShortHeaderError;
    return false;
  }
  if (repair) SanitizeReliefHeader(h);
  // Tested after the repair, so a header that the repair brings within the limits is accepted.
  if (!ReliefWithinLimits(h)) {
    QuietFileError = 1;
    return false;
  }
  return true;
}

// File row r into row; what the file lacks reads as no height.
template <typename T>
void ReadFileRow(plat::TPasFile& f, const TReliefHeader& h, int32_t r, std::vector<T>& row) {
  // The row number is widened before multiplying, since rows times cells per row can pass 32 bits.
  // The width comes from h, so h must describe this very file and not the cut made from it.
  plat::Seek(f, HeaderRecords<T>() + int64_t(r) * h.cellsPerRow);
  plat::IoResult();
  uint32_t count = 0;
  BlockReadQuiet(f, row.data(), uint32_t(row.size()), count);
  // A short read is not reported as an error here: a truncated source gives a cut whose missing
  // cells are empty.
  std::fill(row.begin() + std::min<size_t>(count, row.size()), row.end(), EmptyCell<T>());
}

template <typename T>
void WriteFileRow(plat::TPasFile& f, const TReliefHeader& h, int32_t r, const std::vector<T>& row) {
  plat::Seek(f, HeaderRecords<T>() + int64_t(r) * h.cellsPerRow);
  plat::IoResult();
  uint32_t count = 0;
  BlockWriteQuiet(f, row.data(), uint32_t(row.size()), count);
  // A short write that the file layer did not report becomes error 1011; an error already set is
  // kept, so the first cause reaches the caller.
  if (count != row.size() && QuietFileError == 0) QuietFileError = 1011;
}

void WriteHeaderAt0(plat::TPasFile& f, const TReliefHeader& h, uint32_t records) {
  plat::Seek(f, 0);
  plat::IoResult();
  uint32_t count = 0;
  BlockWriteQuiet(f, &h, records, count);
  if (count != records && QuietFileError == 0) QuietFileError = 1011;
}

// --- rectangle cut -------------------------------------------------------------------------------

// The cut into the scratch; the source's row count through sourceRows.
// False when nothing was written.
template <typename T>
bool CutIntoScratch(const std::string& source, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1,
                    int32_t& sourceRows, TReliefHeader& cut) {
  // The corners are references because the clipped values go back to the caller, which needs them
  // to move the origins. True means only that the scratch was produced: a read or write error on
  // the way is left in QuietFileError and must be tested separately.
  plat::TPasFile in;
  plat::Assign(in, source);
  ResetFileQuiet(in, sizeof(T), 0);
  if (in.state < plat::kFileInput) return false;
  TReliefHeader h;
  if (!ReadCutHeader<T>(in, h)) {
    CloseFileQuiet(in);
    return false;
  }
  sourceRows = h.rows;
  // With x0 = -5 and x1 = 10 the cut becomes columns 0 to 9, ten columns, and the origin later
  // moves by 0 cells, not by -5.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  // The ends are exclusive: an end at or past the edge keeps the last
  // column and row.
  x1 = std::min(x1, int32_t(h.cellsPerRow));
  y1 = std::min(y1, int32_t(h.rows));
  const int32_t columns = x1 - x0, rows = y1 - y0;
  // Also catches swapped corners and a rectangle wholly outside the relief, before the 16-bit
  // casts below could turn a negative size into a large one.
  if (columns <= 0 || rows <= 0) {
    QuietFileError = kShortHeaderError;
    CloseFileQuiet(in);
    return false;
  }
  cut = h;
  cut.rows = uint16_t(rows);
  cut.cellsPerRow = uint16_t(columns);
  // The cut holds cells of its own kind, whatever the source's header said.
  if constexpr (sizeof(T) == 4) {
    cut.kind = cut.cellFormat = kFloatCellFormat;
  } else if (IsFloatRelief(cut)) {
    cut.kind = 2;
    cut.cellFormat = 0;
  }
  plat::TPasFile out;
  plat::Assign(out, kRectangleCutScratch);
  RewriteFileQuiet(out, sizeof(T));
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return false;
  }
  BeginProgressDisplay(rows);
  // Written now to put the rows at their place behind it; its cell range is still the source's and
  // is replaced once all rows have been measured.
  WriteHeaderAt0(out, cut, HeaderRecords<T>());
  std::vector<T> row(h.cellsPerRow);
  T lowest{}, highest{};
  // An inverted range: the first cell with a height sets both ends, and a cut without any stays
  // inverted.
  if constexpr (sizeof(T) == 2) lowest = 32767, highest = -32767;
  else lowest = kFloatCellRangeStart, highest = -kFloatCellRangeStart;
  for (int32_t r = 0; r < rows; ++r) {
    ReadFileRow(in, h, y0 + r, row);
    // The wanted columns move to the front of the buffer, which holds a full source row, so that
    // the write below can take its first cells.
    std::copy(row.begin() + x0, row.begin() + x1, row.begin());
    for (int32_t i = 0; i < columns; ++i)
      if (HasHeight(row[size_t(i)])) {
        lowest = std::min(lowest, row[size_t(i)]);
        highest = std::max(highest, row[size_t(i)]);
      }
    uint32_t count = 0;
    BlockWriteQuiet(out, row.data(), uint32_t(columns), count);
    if (count != uint32_t(columns) && QuietFileError == 0) QuietFileError = 1011;
    UpdateProgressDisplay(r + 1);
  }
  if constexpr (sizeof(T) == 2) {
    SetReliefCellRange(cut, lowest, highest);
  } else {
    cut.lowestHeight = lowest;
    cut.highestHeight = highest;
    const auto toCell = [&](float v) {
      // The 16-bit range is derived from the heights in mm: with a Z unit of 0.01, 3.257 gives
      // 325.7 and so cell 326. The clamp keeps the conversion to int16_t in range; the untouched
      // start values also pass through it.
      return int16_t(std::clamp(std::nearbyint(double(v) / cut.zUnit), -32767.0, 32767.0));
    };
    cut.lowestCell = toCell(lowest);
    cut.highestCell = toCell(highest);
  }
  // The second header write carries the measured range. Without it the normalising step would
  // shift by the source's lowest cell instead of the cut's.
  WriteHeaderAt0(out, cut, HeaderRecords<T>());
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  return true;
}

// --- normalisation -------------------------------------------------------------------------------

// The header of the normalised cut-out; shift is the old lowest cell that
// every cell loses (0 when the cut holds no height).
int32_t NormaliseHeader(TReliefHeader& h, bool anyHeight, bool emptyAsMinusOne, bool moveOrigin, int32_t x0,
                        int32_t y1, int32_t sourceRows) {
  // Example: cells 120 to 500, Z unit 0.01 and origin Z 5 give a shift of 120, origin Z 6.2 and a
  // highest cell of 380. The shift must be taken before lowestCell is overwritten below.
  const int32_t shift = anyHeight ? h.lowestCell : 0;
  const int16_t newLowest = emptyAsMinusOne ? -1 : 0;
  h.originZ += float(shift) * h.zUnit;
  // The difference of two 16-bit cells can reach 65534, so it is formed in 32 bits and then
  // saturated.
  h.highestCell = anyHeight ? SaturateCell(int32_t(h.highestCell) - shift) : newLowest;
  h.lowestCell = newLowest;
  if (moveOrigin) {
    h.originX += float(x0) * h.stepX;
    // File row 0 is the top row while origin Y belongs to the bottom one, so Y moves by the rows
    // beneath the cut: from 100 source rows with y1 = 40, that is 60 steps.
    h.originY += float(sourceRows - y1) * h.stepY;
  }
  return shift;
}

void NormaliseInto16(const std::string& destination, bool emptyAsMinusOne, bool moveOrigin, int32_t x0, int32_t y1,
                     int32_t sourceRows) {
  plat::TPasFile in;
  plat::Assign(in, kRectangleCutScratch);
  ResetFileQuiet(in, 2, 0);
  if (in.state < plat::kFileInput) return;
  TReliefHeader h;
  if (!ReadCutHeader<int16_t>(in, h, false)) {
    CloseFileQuiet(in);
    return;
  }
  // Must be worked out before NormaliseHeader, which replaces the range by one that is no longer
  // inverted.
  const bool anyHeight = h.lowestCell <= h.highestCell;
  const int32_t shift = NormaliseHeader(h, anyHeight, emptyAsMinusOne, moveOrigin, x0, y1, sourceRows);
  plat::TPasFile out;
  plat::Assign(out, destination);
  RewriteFileQuiet(out, 2);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  WriteHeaderAt0(out, h, 64);
  std::vector<int16_t> row(h.cellsPerRow);
  for (int32_t r = 0; r < int32_t(h.rows); ++r) {
    ReadFileRow(in, h, r, row);
    // The header's lowestCell is already the new one, 0 or -1, and serves as the value of empty
    // cells. With a shift of 120 a cell of 150 becomes 30; the cut's lowest height becomes 0 in
    // either case, so only the -1 form keeps empty cells apart from it.
    for (int16_t& v : row) v = v < kNoHeightCell + 1 ? h.lowestCell : SaturateCell(int32_t(v) - shift);
    uint32_t count = 0;
    BlockWriteQuiet(out, row.data(), uint32_t(row.size()), count);
    if (count != row.size() && QuietFileError == 0) QuietFileError = 1011;
    UpdateProgressDisplay(r + 1);
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

void NormaliseFloatInto(const std::string& destination, bool emptyAsMinusOne, bool moveOrigin, int32_t x0,
                        int32_t y1, int32_t sourceRows) {
  // The cells stay as they are, so the scratch itself becomes the destination and just its header
  // is rewritten in place. After this the scratch name no longer exists.
  RenameFileQuiet(kRectangleCutScratch, destination);
  if (QuietFileError != 0) return;
  plat::TPasFile f;
  plat::Assign(f, destination);
  ResetFileQuiet(f, 4, 2);
  if (f.state < plat::kFileInput) return;
  TReliefHeader h;
  if (ReadCutHeader<float>(f, h, false)) {
    // Judged by the heights in mm, not by the cell range, which was rounded and clamped from them.
    const bool anyHeight = h.lowestHeight <= h.highestHeight;
    NormaliseHeader(h, anyHeight, emptyAsMinusOne, moveOrigin, x0, y1, sourceRows);
    WriteHeaderAt0(f, h, 32);
  }
  CloseFileQuiet(f);
}

template <typename T>
void CutRectangle(const std::string& source, const std::string& destination, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1, bool emptyAsMinusOne, bool moveOrigin) {
  QuietFileError = 0;
  int32_t sourceRows = 0;
  TReliefHeader cut;
  // The call also clips x0 to y1 and fills sourceRows, which the normalising step relies on.
  if (!CutIntoScratch<T>(source, x0, y0, x1, y1, sourceRows, cut)) return;
  if (QuietFileError == 0) {
    if constexpr (sizeof(T) == 2) NormaliseInto16(destination, emptyAsMinusOne, moveOrigin, x0, y1, sourceRows);
    else NormaliseFloatInto(destination, emptyAsMinusOne, moveOrigin, x0, y1, sourceRows);
  }
  // The erase goes through the same quiet layer, and after a float cut the scratch has already
  // been renamed away, so the cut's own result is saved around it.
  const int16_t error = QuietFileError;
  EraseFileQuiet(kRectangleCutScratch);
  QuietFileError = error;
}

// --- contour cut -----------------------------------------------------------------------------------

// Copies the source cells inside the contour into a scratch of the
// source's size (everything else empty); false when nothing was written.
template <typename T>
bool ScanContourIntoScratch(const std::string& source, const std::string& scratch, const TVectorRecord* contour,
                            const TExtentsPair& box, int32_t count, TReliefHeader& h) {
  // The source's header is returned through h, and the caller uses it to turn the box into cells.
  plat::TPasFile in;
  plat::Assign(in, source);
  ResetFileQuiet(in, sizeof(T), 0);
  if (in.state < plat::kFileInput) return false;
  if (!ReadCutHeader<T>(in, h)) {
    CloseFileQuiet(in);
    return false;
  }
  plat::TPasFile out;
  plat::Assign(out, scratch);
  RewriteFileQuiet(out, sizeof(T));
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return false;
  }
  WriteHeaderAt0(out, h, HeaderRecords<T>());
  std::vector<T> sourceRow(h.cellsPerRow), scratchRow(h.cellsPerRow, EmptyCell<T>());
  // Every row is written empty first, because the scan below rewrites just the rows it meets; the
  // others must already exist as empty rows.
  for (int32_t r = 0; r < int32_t(h.rows) && QuietFileError == 0; ++r) WriteFileRow(out, h, r, scratchRow);
  const int32_t rows = h.rows;
  // Grid row n is file row rows - 1 - n.
  int32_t current = 0;
  // The scan starts with grid row 0 as its current row and reads a row only when the row changes,
  // so this one has to be loaded beforehand.
  if (rows > 0) ReadFileRow(in, h, rows - 1, sourceRow);
  if (count >= kContourCutMinRecords && rows > 0 && h.cellsPerRow > 0 && QuietFileError == 0) {
    std::vector<TCrossingEntry> entries(kCrossingEntries);
    float start = 0, end = 0;
    GetBoxScanRange(start, end, h, box);
    const float shift = h.stepY * kScanShiftPerRow;
    const int32_t last = int32_t(h.cellsPerRow) - 1;
    const int64_t lines = CountScanLines(h, start, end);
    for (int64_t i = 0; i < lines; ++i) {
      // Computed from the start for each line rather than by repeated subtraction, so rounding
      // errors do not add up over many rows.
      const float y = float(double(start) - double(i) * h.stepY);
      if (!(y >= end)) break;
      int32_t n = 0;
      IntersectRowLineWithContour(contour, count, entries.data(), y, shift, n);
      if (QuietFileError != 0) {
        ShowMessageNumber(kTooManyCrossingsMessage);
        break;
      }
      // The nearest grid row: with origin Y 10 and step 0.5, y = 12.6 gives 5.2 and so row 5.
      // Lines that round to the same row add their spans to the same scratch row.
      const double index = std::nearbyint((double(y) - h.originY) / h.stepY);
      if (n > 0 && index >= 0 && index < rows) {
        // The finished row is written only when the scan moves on; the last one is written after
        // the loop.
        if (int32_t(index) != current) {
          WriteFileRow(out, h, rows - 1 - current, scratchRow);
          current = int32_t(index);
          ReadFileRow(in, h, rows - 1 - current, sourceRow);
          // The scan lines only go one way, so a row is never met twice:
          // its scratch cells are still the empty ones written above.
          std::fill(scratchRow.begin(), scratchRow.end(), EmptyCell<T>());
        }
        const int screenRow = WorldYToScreenRow(y);
        for (;;) {
          // Crossings are taken in pairs from the right: a is the right end, b the left end of an
          // inside span. Crossings at 2, 5, 8 and 12 give 8 to 12 and 2 to 5, and the gap between
          // 5 and 8 stays empty. An index still equal to n means none was left, so an odd last
          // crossing is dropped.
          int32_t a = n, b = n;
          FindLargestCrossing(entries.data(), n, a);
          if (a == n) break;
          entries[size_t(a)].available = 0;
          FindLargestCrossing(entries.data(), n, b);
          if (b == n) break;
          entries[size_t(b)].available = 0;
          const int32_t left =
              std::max<int32_t>(RoundCellIndex((double(entries[size_t(b)].value) - h.originX) / h.stepX), 0);
          const int32_t right =
              std::min<int32_t>(RoundCellIndex((double(entries[size_t(a)].value) - h.originX) / h.stepX), last);
          // The left end was limited only at 0 and the right end only at the last column, so a
          // span wholly beside the relief shows up here and is skipped before the copy could leave
          // the row.
          if (left > last || right < 0 || left > right) continue;
          std::copy(sourceRow.begin() + left, sourceRow.begin() + right + 1, scratchRow.begin() + left);
          DrawReliefRowSpan(h, left, right, screenRow);
        }
      }
      if (PollEscapeAbort()) {
        // Esc only ends the scan: the current row is still written, both files are closed and true
        // is returned. The error code is what keeps the caller from cropping the partial scratch.
        QuietFileError = 1;
        break;
      }
    }
  }
  if (rows > 0) WriteFileRow(out, h, rows - 1 - current, scratchRow);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  return true;
}

template <typename T>
void CutToContour(const std::string& source, const std::string& destination, const TVectorRecord* contour,
                  bool moveOrigin, const TExtentsPair& box, int32_t count, const char* scratch) {
  QuietFileError = 0;
  // Only the header of this grid is filled; the cells stay in the files.
  TReliefGrid g;
  if (ScanContourIntoScratch<T>(source, scratch, contour, box, std::max(count, 0), g.header)) {
    int32_t range[4];
    GetBoxCellRange(g, box, range);
    // The rectangle cut leaves out its end column and row: one past the
    // box's right column and bottom row keeps every cell the box covers. A
    // box whose edges round to one column or one row holds no part: it
    // stays the empty rectangle it always was.
    if (QuietFileError == 0 && (range[0] == range[2] || range[1] == range[3])) QuietFileError = 2;
    // CutRectangle clears QuietFileError, so an error of the scan has to be tested before the
    // call. A box covering columns 10 to 20 is passed as 10 and 21, which gives 11 columns. The
    // scratch has the source's size and origins, so the origin shift comes out as if cut from the
    // source itself.
    if (QuietFileError == 0)
      CutRectangle<T>(scratch, destination, range[0], range[1], range[2] + 1, range[3] + 1, true, moveOrigin);
  }
  const int16_t error = QuietFileError;
  // The contour scratch is the source of the rectangle cut, so it can go only now, and its name
  // must differ from that of the rectangle scratch.
  EraseFileQuiet(scratch);
  QuietFileError = error;
}

}  // namespace

void CutReliefRectangle(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                        int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin) {
  // The cell type is fixed by the function called, not read from the file: the caller must know
  // whether the source holds 16-bit or float cells.
  CutRectangle<int16_t>(source, destination, x0, y0, x1, y1, emptyAsMinusOne, moveOrigin);
}

void CutFloatReliefRectangle(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                             int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin) {
  CutRectangle<float>(source, destination, x0, y0, x1, y1, emptyAsMinusOne, moveOrigin);
}

void CutReliefToContour(const std::string& source, const std::string& destination, const TVectorRecord* contour,
                        bool moveOrigin, const TExtentsPair& box, int32_t count) {
  CutToContour<int16_t>(source, destination, contour, moveOrigin, box, count, kContourCutScratch);
}

void CutFloatReliefToContour(const std::string& source, const std::string& destination,
                             const TVectorRecord* contour, const TExtentsPair& box, int32_t count) {
  // There is no origin flag here: false is passed, so the X and Y origins remain those of the
  // source.
  CutToContour<float>(source, destination, contour, false, box, count, kFloatContourCutScratch);
}

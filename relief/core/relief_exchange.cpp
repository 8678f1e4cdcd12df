// RLF, BFF and point program exchange of the current relief.
//
// Sections: helpers; RLF; BFF; point program; commands.
#include "relief/core/relief_exchange.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/info_window.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgWriteError = 8;
constexpr int16_t kMsgDataEnded = 28;
constexpr int16_t kMsgBffNoRange = 5080;  // every height alike: nothing to import
constexpr int16_t kMsgStepsDiffer = 632;
constexpr int kOwnExtensionKind = 0;
// At 4 bytes a value one block is 65532 bytes, just under 64 KB.
constexpr int32_t kBffBlockValues = 16383;

// The open calls below give no result that is tested here, so success is read from the state they
// leave in the file record.
bool Opened(const TFileRec& f) {
  return f.state == plat::kFileInput || f.state == plat::kFileInOut || f.state == plat::kFileOutput;
}

// Tests for the file first, so a missing one returns false before the checked open is tried. The
// record size 1 makes later counts plain bytes.
bool OpenRead(TFileRec& f, const std::string& name) {
  if (!TestPlainFileExists(name)) return false;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  return Opened(f);
}

// Rewrite empties a file that already exists, so the callers move the current relief to its backup
// before they come here.
bool OpenWrite(TFileRec& f, const std::string& name) {
  AssignFileChecked(f, name);
  RewriteFileChecked(f, 1);
  return Opened(f);
}

std::string BaseName(const std::string& path) {
  std::string name;
  GetFileNamePart(path, 'N', name);
  return name;
}

// Zero, negative values, NaN and infinity all fail. The Z steps per mm tested with it become a
// divisor in both RLF imports.
bool UsableStep(float v) { return std::isfinite(v) && v > 0; }

// Rows missing after an early end: no height, so the relief keeps its size.
bool PadMissingRows(TFileRec& out, int32_t rowsWritten, const TReliefHeader& h) {
  // One row of no-height cells is written again and again. rowsWritten is both the count of rows
  // done and the index of the first missing one, so a complete relief gets nothing added.
  std::vector<int16_t> row(h.cellsPerRow, kNoHeightCell);
  const int32_t bytes = int32_t(row.size() * 2);
  for (int32_t r = rowsWritten; r < h.rows; ++r)
    if (WriteBlockLongChecked(out, row.data(), bytes) != bytes) return false;
  return true;
}

// Overwrites the header at the start of the file. The file position then stands behind the header,
// so this must come after the last row has been written.
void RewriteHeader(TFileRec& out, const TReliefHeader& h) {
  plat::Seek(out, 0);
  CheckIoResult();
  WriteBlockLongChecked(out, &h, sizeof h);
}

// The preview of an import: the rows fill the drawing area, enlarged or not.
void StartImportPreview(TReliefRowPreview& preview, int32_t rows, int32_t cells, int32_t low, int32_t high) {
  // The smaller of the two ratios is taken so that the picture fits both ways. An area 1001 wide
  // and 800 high with 500 cells and 200 rows gives w = 2 and h = 4, so the scale is 2. Rows and
  // cells must not be 0.
  const double h = double(DrawingArea.y2 - DrawingArea.y1) / rows;
  const double w = double(DrawingArea.x2 - DrawingArea.x1 - 1) / cells;
  preview.scale = std::min(h, w);
  preview.Lay(cells, int(std::trunc(cells * preview.scale)) - 1, low, high);
}

// Rounds up to a multiple of 8: 13 cells give 20 / 8 = 2 groups, so 16; 16 cells stay 16.
int32_t PaddedCells(int32_t cells) { return (cells + 7) / 8 * 8; }

// Both RLF imports ask this before they size a row buffer or divide by a header value, so zero
// counts and unusable steps end there.
bool RlfHeaderUsable(const TRlfHeader& r) {
  return r.rows > 0 && r.cellsPerRow > 0 && r.rows <= kMaxReliefRows && r.cellsPerRow <= kMaxReliefCellsPerRow &&
         UsableStep(r.step) && UsableStep(r.zStepsPerMm);
}

}  // namespace

// --- RLF -------------------------------------------------------------------------------------

void FitViewToCellBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool wholePixels) {
  WorldXMin = float(x0);
  WorldYMin = float(y0);
  // The lower bound keeps an empty box from dividing by zero below. The subtraction is done in
  // double, so distant corners cannot overflow an int32.
  const double width = std::max(0.0001, double(x1) - x0), height = std::max(0.0001, double(y1) - y0);
  const double w = DrawingArea.x2 - DrawingArea.x1, h = DrawingArea.y2 - DrawingArea.y1;
  double sx = (w - 3) / width, sy = h / height;
  // Whole pixels per cell, at least one: a fit of 0.4 becomes 1, and the box then reaches beyond
  // the window instead of shrinking to nothing.
  if (wholePixels) {
    sx = std::max(1.0, std::nearbyint(sx));
    sy = std::max(1.0, std::nearbyint(sy));
  }
  // One scale serves both axes, so cells keep their shape; the tighter axis decides, up to 500
  // pixels per cell.
  const double scale = std::min({sx, sy, 500.0});
  ViewScaleX = ViewScaleY = float(scale);
  // The upper world limits follow from the scale, not from the box, so they describe the whole
  // window. A box of 100 x 50 in an area of 803 x 600 gives sx = 8 and sy = 12; at scale 8 the
  // world ends at x = 100 and y = 75.
  WorldXMax = float(x0 + (w - 3) / scale);
  WorldYMax = float(y0 + h / scale);
}

void ConvertRlfToRelief(const std::string& rlf, const std::string& relief) {
  TFileRec in, out;
  if (!OpenRead(in, rlf)) return;
  TRlfHeader r{};
  if (ReadBlockLongChecked(in, &r, sizeof r) != int32_t(sizeof r) || !RlfHeaderUsable(r)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // Comes after the header check, so a refused file leaves the current relief in place.
  RenameReliefToBackup();
  if (!OpenWrite(out, relief)) {
    CloseFileChecked(in);
    return;
  }
  FitViewToCellBox(0, 0, r.cellsPerRow, r.rows, false);
  ClearGraphicWindow();
  // When the header's range fits into 0 .. 32767, the cells are moved so that the lowest becomes
  // 0. With -200 .. 1000 the shift is -200 and the range becomes 0 .. 1200. A wider range, such as
  // 40000, is kept unshifted.
  int32_t shift = 0, low = r.lowestCell, high = r.highestCell;
  if (high - low <= 32767) {
    shift = low;
    high -= low;
    low = 0;
  }
  TReliefHeader h;
  // The range given here comes from the RLF header and is provisional; the range counted from the
  // cells replaces it after the last row. 200 Z steps per mm become a Z unit of 0.005.
  BuildReliefHeader(h, r.rows, r.cellsPerRow, int16_t(low), int16_t(high), r.step, r.step, 1.0f / r.zStepsPerMm, 0,
                    0, 0, "LANG Relief " + BaseName(rlf));
  bool ok = WriteBlockLongChecked(out, &h, sizeof h) == int32_t(sizeof h);
  TReliefRowPreview preview;
  StartImportPreview(preview, r.rows, r.cellsPerRow, low, high);
  StartProgressBar(r.rows);
  const int32_t padded = PaddedCells(r.cellsPerRow);
  std::vector<int16_t> row(static_cast<size_t>(padded));
  // The bounds start crossed, so if no row is read the test after the loop fails and the
  // provisional range stays.
  int32_t minimum = 32767, maximum = -32767, rowsWritten = 0;
  // Esc is looked at between rows. The rows converted so far are kept, and the rest are filled as
  // for a file that ends early.
  while (ok && rowsWritten < r.rows && CheckEscapeAbort() == 0) {
    // The file holds padded rows, so the full padded width must be read to stay aligned with the
    // next row, though only cellsPerRow cells are written. A short row leaves ok true, and the
    // padding below still runs.
    if (ReadBlockLongChecked(in, row.data(), padded * 2) != padded * 2) break;
    for (int32_t i = 0; i < r.cellsPerRow; ++i) {
      // The difference is formed in int32 and limited before it is narrowed, so a cell outside the
      // header's range cannot wrap round to the other sign.
      const int32_t v = std::clamp<int32_t>(row[size_t(i)] - shift, -32767, 32767);
      row[size_t(i)] = int16_t(v);
      minimum = std::min(minimum, v);
      maximum = std::max(maximum, v);
    }
    if (WriteBlockLongChecked(out, row.data(), r.cellsPerRow * 2) != r.cellsPerRow * 2) {
      ShowMessageNumber(kMsgWriteError);
      ok = false;
      break;
    }
    ++rowsWritten;
    preview.Row(row.data(), rowsWritten);
    ShowProgressStep(rowsWritten);
  }
  // Filled up only while writing still works; after a write error more rows would fail as well.
  if (ok) ok = PadMissingRows(out, rowsWritten, h);
  if (minimum <= maximum) {
    h.lowestCell = int16_t(minimum);
    h.highestCell = int16_t(maximum);
  }
  RewriteHeader(out, h);
  CloseFileChecked(out);
  CloseFileChecked(in);
}

void ConvertReliefToRlf(const std::string& relief, const std::string& rlf) {
  TFileRec in;
  if (!OpenRead(in, relief)) return;
  TReliefHeader h{};
  if (ReadBlockLongChecked(in, &h, sizeof h) != int32_t(sizeof h)) {
    CloseFileChecked(in);
    return;
  }
  CheckReliefHeaderAndWarn(h);
  // RLF cells are int16, so a relief with float cells is refused, as is an empty one. This happens
  // before the save begins, so the target file is not touched.
  if (IsFloatRelief(h) || !ReliefWithinLimits(h) || h.rows == 0 || h.cellsPerRow == 0) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // The file goes to a temporary and replaces the user's file only when it
  // is whole: a full disk, a kill or an Esc leaves the old one.
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, rlf, in)) return;
  // An RLF header has room for one step. The message only warns: the export goes on with step X
  // for both directions.
  if (h.stepX != h.stepY) ShowErrorText(GetMessageText(kMsgStepsDiffer, 39));
  const int32_t padded = PaddedCells(h.cellsPerRow);
  TRlfHeader r{};
  // Both names start with a length byte; the limit of 8 keeps the text inside the nine bytes of
  // the RLF name.
  const int n = std::min<int>(h.shortName[0], 8);
  r.name[0] = uint8_t(n);
  std::memcpy(r.name + 1, h.shortName + 1, size_t(n));
  r.rows = h.rows;
  r.cellsPerRow = h.cellsPerRow;
  r.eighths = uint16_t(h.cellsPerRow / 8 + 1);
  const int64_t cells = int64_t(h.rows) * padded;
  // Rounded up: 3 rows of 8 cells are 24 cells, so 0 + 1 = 1 block; 100 rows of 16 are 1600 cells,
  // exactly 25. The limit of 65534 leaves room for the added 1 in a uint16.
  r.blocks64 = uint16_t(std::min<int64_t>(cells / 64, 65534) + (cells % 64 != 0 ? 1 : 0));
  r.lengthY = float(h.rows) * h.stepX;
  r.lengthX = float(h.cellsPerRow) * h.stepX;
  r.step = h.stepX;
  r.lowestCell = h.lowestCell;
  r.highestCell = h.highestCell;
  // The reverse of the import: a Z unit of 0.005 becomes 200 steps per mm.
  r.zStepsPerMm = 1.0f / h.zUnit;
  bool ok = PutWholeFileBytes(save, &r, sizeof r);
  bool stopped = false;
  StartProgressBar(h.rows);
  std::vector<int16_t> row(size_t(padded), 0);
  for (int32_t i = 0; ok && i < h.rows; ++i) {
    // Esc is kept apart from failure: stopped leads to a return without a message, while ok =
    // false goes on to the failure report.
    if (CheckEscapeAbort() != 0) {
      stopped = true;
      break;
    }
    if (ReadBlockLongChecked(in, row.data(), h.cellsPerRow * 2) != h.cellsPerRow * 2) {
      AbandonWholeFileSave(save, kSaveStepWrite, 100);  // the relief ended early
      ok = false;
      break;
    }
    // The cells behind the relief's own are written as 0: a row of 13 cells gets three of them.
    std::fill(row.begin() + h.cellsPerRow, row.end(), 0);
    ok = PutWholeFileBytes(save, row.data(), uint32_t(padded) * 2);
    ShowProgressStep(i + 1);
  }
  CloseFileChecked(in);
  if (stopped) {
    AbandonWholeFileSave(save, kSaveStepWrite, 0);
    return;
  }
  if (!FinishWholeFileSave(save, ok)) ShowWholeFileSaveFailure(save);
}

// Shows no message of its own; the caller learns of a failure from QuietFileError, which is
// cleared at the start and set to 1 for an unusable header.
void ImportRlfReliefToFloat(const std::string& rlf, const std::string& floatRelief) {
  QuietFileError = 0;
  plat::TPasFile in, out;
  plat::Assign(in, rlf);
  // The record size is 2 bytes, so the counts for this file are int16 cells, and the 128-byte
  // header is 64 records. The output below uses records of 4 bytes, one float cell each.
  ResetFileQuiet(in, 2, 0);
  if (QuietFileError != 0) return;
  TRlfHeader r{};
  uint32_t got = 0;
  BlockReadQuiet(in, &r, 64, got);
  if (got != 64 || !RlfHeaderUsable(r)) {
    CloseFileQuiet(in);
    QuietFileError = 1;
    return;
  }
  plat::Assign(out, floatRelief);
  RewriteFileQuiet(out, 4);
  if (QuietFileError != 0) {
    CloseFileQuiet(in);
    return;
  }
  TReliefHeader h;
  BuildFloatReliefHeader(h, r.rows, std::min<int32_t>(r.cellsPerRow, 32767), r.step, r.step, 0, 0,
                         "LANG Relief " + BaseName(rlf));
  // A provisional range: this first header takes its place ahead of the rows, and the second write
  // at the end brings the heights found.
  h.lowestHeight = 0;
  h.highestHeight = 1;
  WriteReliefHeaderOfOpenFile(out, h);
  const int32_t padded = PaddedCells(r.cellsPerRow), cells = h.cellsPerRow;
  std::vector<int16_t> row(static_cast<size_t>(padded));
  std::vector<float> heights(static_cast<size_t>(cells));
  // Starting crossed, the bounds fail the later test when no row could be read, and the range 0 ..
  // 1 stays.
  float minimum = 10000.0f, maximum = -10000.0f;
  StartProgressBar(r.rows);
  for (int32_t n = 0; n < r.rows && QuietFileError == 0; ++n) {
    BlockReadQuiet(in, row.data(), uint32_t(padded), got);
    if (got != uint32_t(padded)) break;
    for (int32_t i = 0; i < cells; ++i) {
      // No shift to a lowest cell of 0 here, unlike the int16 import: a cell of 1500 at 200 steps
      // per mm is 7.5 mm, whatever the lowest cell is.
      heights[size_t(i)] = float(row[size_t(i)]) / r.zStepsPerMm;
      minimum = std::min(minimum, heights[size_t(i)]);
      maximum = std::max(maximum, heights[size_t(i)]);
    }
    uint32_t put = 0;
    BlockWriteQuiet(out, heights.data(), uint32_t(cells), put);
    ShowProgressStep(n + 1);
    if (PollEscapeAbort()) break;
  }
  h.kind = h.cellFormat = kFloatCellFormat;
  h.originZ = 0;
  if (minimum <= maximum) {
    h.lowestHeight = minimum;
    h.highestHeight = maximum;
  }
  WriteReliefHeaderOfOpenFile(out, h);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

// --- BFF -------------------------------------------------------------------------------------

namespace {

struct TBffHead {
  float stepX = 0, stepY = 0;
  uint16_t cells = 0, rows = 0;
};

// The fields are copied byte by byte because they lie at odd offsets, where a direct float or
// uint16 access would be misaligned. On success the file stands at the first value, which
// TBffValues relies on.
bool ReadBffHead(TFileRec& f, TBffHead& b) {
  uint8_t raw[128];
  if (ReadBlockLongChecked(f, raw, sizeof raw) != int32_t(sizeof raw)) return false;
  std::memcpy(&b.stepX, raw + 13, 4);
  std::memcpy(&b.stepY, raw + 17, 4);
  std::memcpy(&b.cells, raw + 29, 2);
  std::memcpy(&b.rows, raw + 33, 2);
  return b.rows > 0 && b.cells > 0 && b.rows <= kMaxReliefRows && b.cells <= kMaxReliefCellsPerRow &&
         UsableStep(b.stepX) && UsableStep(b.stepY);
}

// The values of the file in blocks; at most rows x cells of them count.
struct TBffValues {
  TFileRec* f = nullptr;
  std::vector<float> block = std::vector<float>(kBffBlockValues);
  // held is the number of values in the block and at the next one to hand out; left counts those
  // still to be read from the file. The user must set left, since its default of 0 yields no
  // values.
  int32_t held = 0, at = 0;
  int64_t left = 0;
  bool Next(float& v) {
    if (at >= held) {
      if (left <= 0) return false;
      // The last block is cut to what remains: 20000 values are read as 16383 and then 3617, so
      // data behind the rows x cells values is not touched.
      const int32_t want = int32_t(std::min<int64_t>(kBffBlockValues, left));
      // The division drops a value of which the file holds only some bytes.
      held = ReadBlockLongChecked(*f, block.data(), want * 4) / 4;
      at = 0;
      left -= held;
      // Setting left to 0 makes the end final: later calls return false without reading the file
      // again.
      if (held <= 0) {
        left = 0;
        return false;
      }
    }
    v = block[size_t(at++)];
    return true;
  }
};

}  // namespace

// Goes through the file twice, because the Z unit and the largest value must be known before the
// first cell can be converted. The first pass finds the range; the second opens the file again and
// writes the rows.
void ConvertBffToRelief(const std::string& bff, const std::string& comment) {
  TFileRec in;
  TBffHead b;
  if (!OpenRead(in, bff)) return;
  if (!ReadBffHead(in, b)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return;
  }
  const int64_t total = int64_t(b.rows) * b.cells;
  TBffValues values{&in};
  values.left = total;
  float minimum = 10000.0f, maximum = -9999.0f, v = 0;
  while (values.Next(v)) {
    // NaN and infinity would spoil the range; the second pass turns them into cells without
    // height.
    if (!std::isfinite(v)) continue;
    minimum = std::min(minimum, v);
    maximum = std::max(maximum, v);
  }
  CloseFileChecked(in);
  // With no finite value the bounds keep their starting values and the range is -9999 - 10000 =
  // -19999, which the next test refuses too.
  const float range = maximum - minimum;
  if (!(range > 0)) {
    // Every value alike (or none readable): no height range to scale; the
    // current relief stays, and the user learns why nothing came in.
    ShowMessageNumber(kMsgBffNoRange);
    return;
  }
  RenameReliefToBackup();
  TFileRec out;
  if (!OpenWrite(out, CurrentReliefName)) return;
  // Reading the header again also puts the file at the first value for the second pass.
  if (!OpenRead(in, bff) || !ReadBffHead(in, b)) {
    CloseFileChecked(out);
    return;
  }
  const float zUnit = ChooseZUnitForRange(range);
  TReliefHeader h;
  // Heights are counted from 0 up to the range: 20 mm at a Z unit of 0.001 gives a highest cell of
  // 20000.
  BuildReliefHeader(h, b.rows, b.cells, 0, int16_t(std::min(32767.0f, std::nearbyint(range / zUnit))), b.stepX,
                    b.stepY, zUnit, 0, 0, 0, comment);
  bool ok = WriteBlockLongChecked(out, &h, sizeof h) == int32_t(sizeof h);
  TBffValues cells{&in};
  cells.left = total;
  std::vector<int16_t> row(b.cells);
  int32_t rowsWritten = 0;
  bool ended = false;
  StartProgressBar(b.rows);
  while (ok && !ended && rowsWritten < b.rows) {
    int32_t i = 0;
    // The index is tested before Next, so the end of a row does not use up the first value of the
    // next one. Values from 2 to 5 at a Z unit of 0.001 turn over: 5 becomes 0 and 2 becomes 3000.
    for (; i < b.cells && cells.Next(v); ++i)
      row[size_t(i)] = std::isfinite(v) ? int16_t(std::clamp(std::nearbyint((maximum - v) / zUnit), 0.0f, 32767.0f))
                                        : kNoHeightCell;
    // The data ended inside this row. What was read is kept and the rest of the row gets no
    // height; a row without a single value is left to PadMissingRows.
    if (i < b.cells) {
      ended = true;
      if (i == 0) break;
      std::fill(row.begin() + i, row.end(), kNoHeightCell);
    }
    ok = WriteBlockLongChecked(out, row.data(), b.cells * 2) == b.cells * 2;
    ++rowsWritten;
    ShowProgressStep(rowsWritten);
    if (CheckEscapeAbort() != 0) break;
  }
  if (ok) PadMissingRows(out, rowsWritten, h);
  CloseFileChecked(in);
  CloseFileChecked(out);
  if (ended) ShowMessageNumber(kMsgDataEnded);
}

// --- point program -------------------------------------------------------------------------------

namespace {

constexpr uint8_t kMoveRapid = 11;
constexpr uint8_t kMoveFeed = 10;
constexpr size_t kExchangePointBufferBytes = 65535;
// Equal to the last of the three decimals written for a coordinate.
constexpr float kSameHeight = 0.001f;

// Builds the program text and leaves out what a line need not repeat. lastCode and lastZ describe
// the last move; a point in a run of equal heights is held back as pending until it is known
// whether the run goes on. Text is gathered in buffer, so Flush must be called at the end.
struct TPointProgram {
  TWholeFileSave* out = nullptr;
  std::string buffer;
  // 255 is neither move code, so the first point writes its G word.
  uint8_t lastCode = 255;
  float lastZ = 0;
  float pendingX = 0, pendingY = 0;
  bool pending = false;
  bool writeFailed = false;

  void Flush() {
    if (buffer.empty()) return;
    // After one failed write the later text is dropped without another attempt, and writeFailed
    // ends the row loop of the caller.
    if (writeFailed || !PutWholeFileBytes(*out, buffer.data(), uint32_t(buffer.size()))) writeFailed = true;
    buffer.clear();
  }
  void Line(const std::string& text) {
    // The 2 stands for the CR LF added below. Flushing before the line is appended keeps the
    // buffer under its limit.
    if (buffer.size() + text.size() + 2 >= kExchangePointBufferBytes) Flush();
    buffer += text;
    buffer += "\r\n";
  }
  static std::string Point(float x, float y, float z) {
    return "X" + FormatRealText(3, 3, x) + " Y" + FormatRealText(3, 3, y) + " Z" + FormatRealText(3, 3, z);
  }
  std::string Motion(uint8_t code) const {
    if (code == lastCode) return "";
    return code == kMoveRapid ? "G0 " : "G1 ";
  }
  void WritePending() {
    // The text is formed before lastCode changes, so Motion still compares with the move before.
    // The height is lastZ, which all points of the run share.
    if (pending) Line(Motion(kMoveFeed) + Point(pendingX, pendingY, lastZ)), lastCode = kMoveFeed;
    pending = false;
  }
  void PointLine(uint8_t code, float x, float y, float z) {
    // A height change ends the run, so its last point is written first. At the same height the
    // pending point is dropped, because the new point lies on the same level line.
    if (pending && std::fabs(z - lastZ) >= kSameHeight) WritePending();
    pending = false;
    Line(Motion(code) + Point(x, y, z));
    lastCode = code;
    lastZ = z;
  }
  // Heights 5, 5, 5, 7 along a row: the first point is already written, the second is held, the
  // third replaces it. The 7 then writes the third and itself, so the climb starts at the end of
  // the level part.
  void RunPoint(float x, float y, float z) {
    if (std::fabs(z - lastZ) < kSameHeight && lastCode == kMoveFeed) {
      pendingX = x, pendingY = y, lastZ = z, pending = true;
      return;
    }
    WritePending();
    PointLine(kMoveFeed, x, y, z);
  }
};

}  // namespace

void WriteReliefAsPointProgram(const std::string& relief, const std::string& program) {
  TFileRec in;
  if (!OpenRead(in, relief)) return;
  // The program goes to a temporary and replaces the user's file only when
  // it is whole: a full disk, a kill or an Esc leaves the old one.
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, program, in)) return;
  TReliefHeader h{};
  const bool headerRead = ReadBlockLongChecked(in, &h, sizeof h) == int32_t(sizeof h);
  if (headerRead) CheckReliefHeaderAndWarn(h);
  // The save has already begun at this point, so a refused relief must abandon it as well as close
  // the input.
  if (!headerRead || IsFloatRelief(h) || !ReliefWithinLimits(h) || h.cellsPerRow == 0) {
    AbandonWholeFileSave(out, kSaveStepWrite, 0);
    CloseFileChecked(in);
    return;
  }
  TPointProgram p;
  p.out = &out;
  p.Line("(" + FormatProgramTitleLine() + ")");
  p.Line("(" + FormatVersionLine() + ")");
  if (!ReliefComment(h).empty()) p.Line("(" + ReliefComment(h) + ")");
  const int nameLength = std::min<int>(h.shortName[0], 8);
  if (nameLength > 0) p.Line("(" + std::string(reinterpret_cast<const char*>(h.shortName + 1), size_t(nameLength)) + ")");
  p.Line("(" + FormatDateTimeText() + ")");
  // The tool moves over the relief at the height of its highest cell (and
  // never below Z 0): rapids between rows and over cells without height.
  const float clearance = std::max(0.0f, h.originZ + h.zUnit * float(h.highestCell));
  const int32_t n = h.cellsPerRow;
  std::vector<int16_t> row(static_cast<size_t>(n));
  StartProgressBar(h.rows);
  for (int32_t a = 1; a <= h.rows && !p.writeFailed; ++a) {
    if (ReadBlockLongChecked(in, row.data(), n * 2) != n * 2) break;
    // Rows come with the highest y first and a counts from 1: with 100 rows, a step of 0.5 and
    // origin 0 the first row lies at 49.5 and the last at 0.
    const float y = float(h.rows - a) * h.stepY + h.originY;
    bool cutting = false;
    float lastX = h.originX;
    p.PointLine(kMoveRapid, h.originX, y, clearance);
    for (int32_t i = 0; i < n; ++i) {
      const float x = float(i) * h.stepX + h.originX;
      if (row[size_t(i)] == kNoHeightCell) {
        if (cutting) {
          // Written explicitly, because a run on the highest cells can lie at the clearance height
          // itself; PointLine would then see no height change and drop the held point.
          p.WritePending();
          p.PointLine(kMoveRapid, lastX, y, clearance);
          cutting = false;
        }
        continue;
      }
      const float z = float(row[size_t(i)]) * h.zUnit + h.originZ;
      if (!cutting) {
        // The tool first travels above the cell and then feeds straight down. For the first cell
        // of a row the rapid before the loop has already brought it there.
        if (i > 0) p.PointLine(kMoveRapid, x, y, clearance);
        p.PointLine(kMoveFeed, x, y, z);
        cutting = true;
      } else if (i == n - 1) {
        // The last cell of a row is written at once instead of being held, so a level run reaches
        // the row's end.
        p.PointLine(kMoveFeed, x, y, z);
      } else {
        p.RunPoint(x, y, z);
      }
      lastX = x;
    }
    if (cutting) p.WritePending();
    // Lifts straight up from the last cell cut. A row that ends in cells without height has been
    // lifted already, and cutting is false.
    if (cutting) p.PointLine(kMoveRapid, lastX, y, clearance);
    ShowProgressStep(a);
    if (CheckEscapeAbort() != 0) {
      CloseFileChecked(in);
      AbandonWholeFileSave(out, kSaveStepWrite, 0);
      return;
    }
  }
  // Must come before the save is finished: the last lines are still in the buffer, and this write
  // can still set writeFailed.
  p.Flush();
  CloseFileChecked(in);
  if (!FinishWholeFileSave(out, !p.writeFailed)) ShowWholeFileSaveFailure(out);
}

// --- commands --------------------------------------------------------------------------------

namespace {

std::string AskFile(int16_t folderBlock, const char* extension, int mode) {
  return ChooseFileInKeptFolder(folderBlock, extension, kOwnExtensionKind, mode);
}

void RedrawImported() {
  RedrawFileInView("", CurrentViewExtent, 7);
  UpdateWindowTitle(kVersionThousandths);
}

}  // namespace

void ImportRlfRelief() {
  const std::string chosen = AskFile(kReliefFolderBlock, ".RLF", 0);
  if (chosen.empty()) return;
  // Reached only once a file is chosen, so a cancelled dialog changes nothing.
  DeleteObjectReliefCopies();
  ConvertRlfToRelief(chosen, CurrentReliefName);
  RedrawImported();
}

void ExportRlfRelief() {
  const std::string chosen = AskFile(kReliefFolderBlock, ".RLF", 1);
  if (!chosen.empty()) ConvertReliefToRlf(CurrentReliefName, chosen);
}

void ImportBffRelief() {
  const std::string chosen = AskFile(kRelief50FolderBlock, ".BFF", 0);
  if (chosen.empty()) return;
  DeleteObjectReliefCopies();
  std::string ext;
  GetFileNamePart(chosen, 'E', ext);
  ConvertBffToRelief(chosen, "From " + BaseName(chosen) + ext);
  // The BFF conversion draws no preview and leaves the window as it was; the RLF conversion clears
  // it itself.
  ClearGraphicWindow();
  RedrawImported();
}

void ExportReliefPointProgram() {
  const std::string chosen = AskFile(kReliefFolderBlock, ".ISO", 1);
  if (!chosen.empty()) WriteReliefAsPointProgram(CurrentReliefName, chosen);
}

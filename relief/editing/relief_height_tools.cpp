// Height band, tilt and row stagger of the current relief.
//
// Sections: rules, whole-relief passes, band pick and dialog, tilt inputs,
// stagger dialog, menu.
#include "relief/editing/relief_height_tools.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_cell_edits.h"
#include "relief/editing/relief_cell_file.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Rewrites the current relief through a backup: each pass checks the file first, renames it to the
// undo name, streams its rows into a new file under the old name and writes the header a second
// time at the end, when the new height range is known. The interactive half turns picked cells or
// typed values into the arguments of these passes. For a tilt everything is reduced to two whole
// numbers, a and b, the rise in cell units along a row and down the rows. The view is redrawn
// after a pass that succeeded.
constexpr double kTiltRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr int32_t kTiltCellLimit = 32767;
// a and b beyond this can never fit; keeps the arithmetic in range.
constexpr double kTiltRampLimit = 1.0e6;
constexpr int16_t kMsgRangeInvalid = 27, kMsgCannotOpen = 28, kMsgWriteShort = 8;
constexpr int16_t kMsgToolsTitle = 1337, kMsgBandTitle = 1335, kMsgBandPickA = 1469, kMsgBandPickB = 1470,
                  kMsgTiltPick = 1330, kMsgThreePoints = 481, kMsgTiltHeightsTitle = 456, kMsgStaggerTitle = 1336;
// Captions of the stagger entries and the too-wide refusal.
constexpr int16_t kMsgStaggerEven = 8333, kMsgStaggerOdd = 8334, kMsgStaggerHelp = 8335, kMsgStaggerTooWide = 8330;
constexpr uint8_t kToolsButtonLeft = 2, kToolsButtonRight = 4;
constexpr uint8_t kToolsReliefView = 7;
constexpr int kToolsMarkerColour = 13;

int32_t RoundTiltValue(double v) {
  // NaN is the one value unequal to itself, and it becomes 0. The clamp has to come before the
  // cast, because converting a double beyond the int32 range is undefined.
  if (!(v == v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -kTiltRampLimit, kTiltRampLimit)));
}

bool ToolsRequireRelief() {
  if (IsReliefFileNonEmpty(CurrentReliefName)) return true;
  ShowMessageNumber(kMsgNoData);
  return false;
}

// The current relief file opened for writing rows after its header.
bool CreateToolsTarget(plat::TPasFile& out, const std::string& name) {
  plat::Assign(out, name);
  // Record size 1 makes BlockWrite count in bytes, which FinishToolsTarget relies on when it
  // compares done with sizeof h.
  plat::Rewrite(out, 1);
  return plat::IoResult() == 0;
}

// The current relief as it stands: false (message 28) when it cannot be
// read, and then nothing is renamed.
bool ProbeToolsRelief(TReliefHeader& h) {
  TReliefCellFile probe;
  if (!probe.Open(CurrentReliefName, false) || !probe.Complete()) {
    ShowMessageNumber(kMsgCannotOpen);
    return false;
  }
  h = probe.h;
  return true;
}

// After the rename to the backup: a failure puts the relief back whole.
void PutToolsReliefBack() {
  // The half-written target goes first, then the backup takes its name again. Both files must be
  // closed by the caller before this.
  DeleteFileIfExists(CurrentReliefName);
  RenameFileReplacing(kReliefUndoName, CurrentReliefName);
}

// The relief renamed to its backup, the backup opened for reading (unless
// its rows are held already) and the current relief created for writing.
// False (message 28) when either cannot be opened; then the relief is back.
bool OpenToolsBackupAndTarget(TReliefCellFile& in, plat::TPasFile& out, bool readBackup = true) {
  // The order matters: creating the target before the rename would empty the relief itself. With
  // readBackup false the reader stays unopened, and the caller must already hold the rows in
  // memory.
  RenameReliefToBackup();
  if ((readBackup && !in.Open(kReliefUndoName, false)) || !CreateToolsTarget(out, CurrentReliefName)) {
    in.Close();
    ShowMessageNumber(kMsgCannotOpen);
    PutToolsReliefBack();
    return false;
  }
  return true;
}

bool FinishToolsTarget(plat::TPasFile& out, TBlockFileWriter& w, const TReliefHeader& h) {
  // The rows still buffered must reach the file before the seek, or they would land on top of the
  // header. The header written first by the passes merely holds the place; this one carries the
  // final range.
  bool ok = w.Flush();
  plat::Seek(out, 0);
  uint32_t done = 0;
  plat::BlockWrite(out, &h, sizeof h, &done);
  ok = ok && plat::IoResult() == 0 && done == sizeof h;
  plat::Close(out);
  // IoResult stands on the left so that the result of Close is read even when an earlier step has
  // failed.
  ok = plat::IoResult() == 0 && ok;
  if (!ok) ShowMessageNumber(kMsgWriteShort);
  return ok;
}

}  // namespace

// --- rules -------------------------------------------------------------------------------------

bool RampFitsCells(int32_t lowest, int32_t highest, int32_t a, int32_t b) {
  // Judges from the header's range alone, taking the ramps at their extremes, in 64 bits so the
  // sums cannot overflow. Cells 0..30000 with a = 2000 and b = -500 may reach -500..32000, which
  // fits; a = 3000 would reach 33000 and is refused.
  const int64_t low = int64_t(lowest) + std::min(a, 0) + std::min(b, 0);
  const int64_t high = int64_t(highest) + std::max(a, 0) + std::max(b, 0);
  return low >= -kTiltCellLimit && high <= kTiltCellLimit;
}

int32_t RampStep(int32_t i, int32_t count, int32_t total) {
  // A single row or column has no ramp, and the division by count - 1 would fail. Otherwise the
  // first index gets 0 and the last gets total: 5 cells and a total of 10 give 0, 2, 5, 8, 10,
  // since halves round to the even number.
  if (count <= 1) return 0;
  const float q = float(i) * float(total) / float(count - 1);
  return int32_t(std::nearbyint(q));
}

bool TwoCellTilt(int type, int32_t c1, int32_t r1, int32_t v1, int32_t c2, int32_t r2, int32_t v2,
                 const TReliefHeader& h, int32_t& a, int32_t& b) {
  // Type 4 levels along the row, other types down the rows. The drop between the two cells is
  // scaled up to the whole relief: 100 at column 10 and 60 at column 30, with 200 cells a row,
  // give 40 / 20 * 200 = 400, a rise of about 2 a cell that cancels the drop. Two cells in the
  // same column (or row) define no slope.
  a = b = 0;
  if (type == 4) {
    if (c1 == c2) return false;
    const double q = c1 < c2 ? double(v1) - v2 : double(v2) - v1;
    a = RoundTiltValue(q / std::abs(c2 - c1) * h.cellsPerRow);
    return true;
  }
  if (r1 == r2) return false;
  const double q = r1 < r2 ? double(v1) - v2 : double(v2) - v1;
  b = RoundTiltValue(q / std::abs(r2 - r1) * h.rows);
  return true;
}

bool ThreeCellTilt(const int32_t (&c)[3], const int32_t (&r)[3], const int32_t (&v)[3], const TReliefHeader& h,
                   int32_t& a, int32_t& b) {
  a = b = 0;
  const int32_t cmin = std::min({c[0], c[1], c[2]}), cmax = std::max({c[0], c[1], c[2]});
  const int32_t rmin = std::min({r[0], r[1], r[2]}), rmax = std::max({r[0], r[1], r[2]});
  // Without an extent in both directions the divisions at the end would be by zero.
  if (cmin == cmax || rmin == rmax) return false;
  // The plane z = p + q c + s r through the three cells (Cramer's rule).
  const double c1 = double(c[1]) - c[0], r1 = double(r[1]) - r[0], z1 = double(v[1]) - v[0];
  const double c2 = double(c[2]) - c[0], r2 = double(r[2]) - r[0], z2 = double(v[2]) - v[0];
  const double det = c1 * r2 - c2 * r1;
  // The three cells lie on one line, so no single plane is fixed by them.
  if (det == 0) return false;
  const double q = (z1 * r2 - z2 * r1) / det, s = (c1 * z2 - c2 * z1) / det;
  const auto z = [&](int32_t cc, int32_t rr) { return v[0] + q * (cc - c[0]) + s * (rr - r[0]); };
  // The ramp is the plane's own slope negated and stretched over the full relief. Cells (0,0),
  // (10,0) and (0,10) with values 0, 20 and 0 give q = 2 and s = 0; at 100 cells a row a = (0 -
  // 20) * 100 / 10 = -200 and b = 0.
  a = RoundTiltValue((z(cmin, rmin) - z(cmax, rmin)) * h.cellsPerRow / (cmax - cmin));
  b = RoundTiltValue((z(cmax, rmin) - z(cmax, rmax)) * h.rows / (rmax - rmin));
  return true;
}

void HeightDifferenceTilt(float dX, float dY, const TReliefHeader& h, int32_t& a, int32_t& b) {
  // A header with unit 0 is taken as 1 mm a step to avoid the division by zero. With a unit of
  // 0.01, dX = 5 and dY = 2 become a = 500 and b = -200: the sign of dY turns because a positive
  // value is to leave row 0 the higher end.
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  a = RoundTiltValue(dX / unit);
  b = RoundTiltValue(-dY / unit);
}

void AngleTilt(float slopeDegrees, float directionDegrees, const TReliefHeader& h, int32_t& a, int32_t& b) {
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  const double slope = slopeDegrees * kTiltRadiansPerDegree, direction = directionDegrees * kTiltRadiansPerDegree;
  // The slope angle is shared out between the axes before the tangent is taken; direction 0 puts
  // all of it along the row. 45 degrees over 100 cells of 0.5 at a unit of 0.01 gives a = 1 * 100
  // * 0.5 / 0.01 = 5000.
  const double sx = std::cos(direction) * slope, sy = std::sin(direction) * slope;
  a = RoundTiltValue(std::tan(sx) * h.cellsPerRow * h.stepX / unit);
  b = RoundTiltValue(std::tan(sy) * -double(h.rows) * h.stepY / unit);
}

void ReplaceBandInRow(int16_t* cells, int32_t n, int16_t lower, int16_t upper, int16_t replacement) {
  // Both limits belong to the band; with lower above upper no cell matches and the row stays as it
  // is.
  for (int32_t i = 0; i < n; ++i)
    if (cells[i] >= lower && cells[i] <= upper) cells[i] = replacement;
}

void StaggerRow(const int16_t* in, int32_t n, bool moved, int16_t* out) {
  // The output needs room for n + 1 cells and must not overlap the input. The extra cell repeats
  // an end: 5 6 7 becomes 5 5 6 7 when moved and 5 6 7 7 when not, so both kinds of row have the
  // same width.
  if (n <= 0) return;
  if (moved) {
    out[0] = in[0];
    std::copy(in, in + n, out + 1);
  } else {
    std::copy(in, in + n, out);
    out[n] = in[n - 1];
  }
}

// --- whole-relief passes ---------------------------------------------------------------------------

bool TiltReliefByRamp(int32_t a, int32_t b) {
  // Works in two passes: the first measures the tilted range without touching the file, the second
  // writes the cells shifted so that the lowest result becomes 0. Refusals in the first pass
  // therefore leave the relief and its backup as they were.
  TReliefHeader h{};
  std::vector<int32_t> columnStep;
  // A relief up to this many cells is read once and kept for the writing pass.
  constexpr size_t kKeptCells = size_t(1) << 25;
  std::vector<int16_t> kept;
  int32_t keptRows = 0;
  int32_t lowResult = 0, highResult = 0;
  {
    // First pass over the relief as it stands: the range test and the
    // lowest and highest result, before anything is renamed.
    TReliefCellFile in;
    if (!in.Open(CurrentReliefName, false) || !in.Complete()) {
      ShowMessageNumber(kMsgCannotOpen);
      return false;
    }
    h = in.h;
    if (!RampFitsCells(h.lowestCell, h.highestCell, a, b)) {
      ShowMessageNumber(kMsgRangeInvalid);
      return false;
    }
    const int32_t n = h.cellsPerRow;
    columnStep.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) columnStep[size_t(i)] = RampStep(i, n, a);
    // 2^25 cells take 64 MB. When the relief is kept, the band is the whole relief and the loop
    // below runs once, which is why keptRows can simply take its count.
    const bool keep = size_t(h.rows) * n <= kKeptCells;
    const int32_t band = keep ? int32_t(h.rows) : CellFileBandRows(n);
    std::vector<int16_t> rows(size_t(band) * n);
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int32_t k0 = 0; k0 < h.rows; k0 += band) {
      const int32_t got = in.ReadRows(k0, std::min<int32_t>(band, h.rows - k0), rows.data());
      if (keep) keptRows = got;
      for (int32_t j = 0; j < got; ++j) {
        const int16_t* row = rows.data() + size_t(j) * n;
        const int32_t rowStep = RampStep(k0 + j, h.rows, b);
        for (int32_t i = 0; i < n; ++i) {
          const bool empty = row[i] == kNoHeightCell;
          const int32_t v = row[i] + rowStep + columnStep[size_t(i)];
          // An empty cell feeds in the neutral value of min and max and so has no say in the
          // range. If all cells are empty, low stays above high, the test after the loop is
          // skipped and the shift is 0.
          low = std::min(low, empty ? INT32_MAX : v);
          high = std::max(high, empty ? INT32_MIN : v);
        }
      }
    }
    if (keep) kept.swap(rows);
    if (low <= high) {
      // Cells outside the header's range, or a result wider than the cells hold.
      if (low < -kTiltCellLimit || high > kTiltCellLimit || int64_t(high) - low > kTiltCellLimit) {
        ShowMessageNumber(kMsgRangeInvalid);
        return false;
      }
      lowResult = low;
      highResult = high;
    }
  }
  TReliefCellFile in;
  plat::TPasFile out{};
  // With the rows in memory the backup is not opened, so in.open stays false and the loop below
  // uses keptRows.
  if (!OpenToolsBackupAndTarget(in, out, kept.empty())) return false;
  TBlockFileWriter w(out);
  w.Put(&h, sizeof h);
  const int32_t n = h.cellsPerRow, band = kept.empty() ? CellFileBandRows(n) : int32_t(h.rows);
  std::vector<int16_t> rows;
  if (kept.empty()) rows.resize(size_t(band) * n);
  else rows.swap(kept);
  StartProgressBar(h.rows);
  for (int32_t k0 = 0; k0 < h.rows; k0 += band) {
    const int32_t k = std::min<int32_t>(band, h.rows - k0);
    const int32_t got = in.open ? in.ReadRows(k0, k, rows.data()) : keptRows;
    // Rows that could not be read become rows without height, so that leftovers of the previous
    // band are not written in their place.
    std::fill(rows.begin() + ptrdiff_t(got) * n, rows.begin() + ptrdiff_t(k) * n, kNoHeightCell);
    for (int32_t j = 0; j < k; ++j) {
      int16_t* row = rows.data() + size_t(j) * n;
      // Taking lowResult off here moves the range to start at 0: results of -300..4700 are stored
      // as 0..5000, the range the header gets at the end.
      const int32_t rowStep = RampStep(k0 + j, h.rows, b) - lowResult;
      for (int32_t i = 0; i < n; ++i) {
        const int16_t moved = int16_t(row[i] + rowStep + columnStep[size_t(i)]);
        // The sum is formed for empty cells too but dropped, since an empty cell must keep its
        // marker value.
        row[i] = row[i] == kNoHeightCell ? row[i] : moved;
      }
      if ((j & 63) == 63) UpdateProgressBar(k0 + j + 1);
    }
    w.Put(rows.data(), size_t(k) * n * 2);
    UpdateProgressBar(k0 + k);
  }
  CloseProgressBox();
  SetReliefCellRange(h, 0, int16_t(highResult - lowResult));
  return FinishToolsTarget(out, w, h);
}

bool ReplaceReliefHeightBandCells(int16_t lower, int16_t upper, int16_t replacement) {
  TReliefHeader probed{};
  // Probing before the rename means an unreadable relief is refused while it still has its own
  // name.
  if (!ProbeToolsRelief(probed)) return false;
  TReliefCellFile in;
  plat::TPasFile out{};
  if (!OpenToolsBackupAndTarget(in, out)) return false;
  TReliefHeader h = in.h;
  TBlockFileWriter w(out);
  w.Put(&h, sizeof h);
  const int32_t n = h.cellsPerRow, band = CellFileBandRows(n);
  std::vector<int16_t> rows(size_t(band) * n);
  // The limits start crossed over and close in on the rows as written. With a header range of
  // 0..1000, cells 900..1000 replaced by 500 leave a highest cell of 899 at most, so the old range
  // could not be kept.
  int16_t low = h.highestCell, high = h.lowestCell;
  StartProgressBar(h.rows);
  for (int32_t k0 = 0; k0 < h.rows; k0 += band) {
    const int32_t k = std::min<int32_t>(band, h.rows - k0), got = in.ReadRows(k0, k, rows.data());
    ReplaceBandInRow(rows.data(), got * n, lower, upper, replacement);
    std::fill(rows.begin() + ptrdiff_t(got) * n, rows.begin() + ptrdiff_t(k) * n, kNoHeightCell);
    for (size_t i = 0; i < size_t(k) * n; ++i) low = std::min(low, rows[i]), high = std::max(high, rows[i]);
    w.Put(rows.data(), size_t(k) * n * 2);
    AdvanceProgressBar(k0 + k);
  }
  CloseProgressBox();
  SetReliefCellRange(h, low, high);
  return FinishToolsTarget(out, w, h);
}

bool StaggerReliefRows(int mode) {
  TReliefHeader h{};
  if (!ProbeToolsRelief(h)) return false;
  // One more cell a row must still be within the limit; tested before the rename, so a refusal
  // changes nothing.
  if (int32_t(h.cellsPerRow) + 1 > kMaxReliefCellsPerRow) {
    ShowMessageNumber(kMsgStaggerTooWide);
    return false;
  }
  TReliefCellFile in;
  plat::TPasFile out{};
  if (!OpenToolsBackupAndTarget(in, out)) return false;
  const int32_t n = h.cellsPerRow;
  // h is the header to be written and takes the new width; n keeps the old one for the rows read
  // from the backup.
  h.cellsPerRow = uint16_t(n + 1);
  TBlockFileWriter w(out);
  w.Put(&h, sizeof h);
  std::vector<int16_t> row(static_cast<size_t>(n)), wide(static_cast<size_t>(n) + 1);
  StartProgressBar(h.rows);
  bool whole = true;
  for (int32_t k = 0; k < h.rows && whole; ++k) {
    if (!in.ReadRow(k, row.data())) {
      ShowMessageNumber(kMsgCannotOpen);
      whole = false;
      break;
    }
    // Mode 0 moves rows 0, 2, 4 and so on, mode 1 rows 1, 3, 5. For row 1 in mode 1 both
    // comparisons are false, hence equal, and the row is moved.
    StaggerRow(row.data(), n, (k % 2 == 0) == (mode == 0), wide.data());
    w.Put(wide.data(), wide.size() * 2);
    UpdateProgressBar(k + 1);
    // Esc counts even after the last row: whole turns false and the relief from before is put
    // back.
    if (PollEscapeAbort()) whole = false;
  }
  CloseProgressBox();
  if (whole) {
    // The backup must be closed before FinishToolsTarget, because a failure there renames it back
    // at once. The target has been closed by then.
    in.Close();
    if (!FinishToolsTarget(out, w, h)) {
      PutToolsReliefBack();
      return false;
    }
    // The kept copies of the stored operations have the old width and
    // rows: the next recompute computes the operations again on the new
    // grid. Only a stagger done drops them.
    DeleteObjectReliefCopies();
    return true;
  }
  // A stagger stopped with Esc or by a short read would leave a relief cut
  // off after its last row done: the relief from before comes back whole,
  // and with it the operations' copies, which still fit it.
  in.Close();
  plat::Close(out);
  PutToolsReliefBack();
  return false;
}

// --- band pick and dialog ----------------------------------------------------------------------------

namespace {

void ShowBandLimit(int col, const char* label, const TReliefHeader& h, int32_t cell) {
  const int colour = ReliefCellColour(h, cell);
  const double mm = ReliefCellHeight(h, cell, ReliefZeroFlag != 0);
  DrawCellButton(col, 2, std::string(label) + FormatRealText(7, 3, float(mm)), false,
                 int16_t(GetReadoutTextColour(colour)), int16_t(colour));
}

// Cells taken while the left button is held; false when none was taken.
bool PickReliefHeightBand(TReliefHeader& h, int32_t& zMin, int32_t& zMax) {
  TReliefCellFile f;
  if (!f.Open(CurrentReliefName, false)) return false;
  h = f.h;
  ShowPromptLine(0, GetMessageLine(kMsgBandPickA) + " " + GetMessageLine(kMsgBandPickB), 261, 274);
  // The limits start crossed, the highest cell as minimum and the lowest as maximum, so without a
  // taken cell they form no band.
  zMin = h.highestCell;
  zMax = h.lowestCell;
  bool taken = false;
  // A button still held from the menu would otherwise take cells straight away.
  WaitForMouseRelease();
  TCursorCellWatch watch;
  while (WaitForCursorCellChange(h, watch, kToolsButtonRight)) {
    const int32_t column = watch.column, row = watch.row;
    const uint8_t buttons = watch.buttons;
    int16_t v = 0;
    if (!f.ReadCell(column, row, v)) continue;
    ShowReliefCellReadout(h, 1, 2, v, column, row, ReliefCellColour(h, v), ReliefZeroFlag != 0);
    // Moving without the left button just shows the height under the cursor.
    if (buttons != kToolsButtonLeft) continue;
    // The first cell taken sets both limits, even outside the header's range. After 120, a cell of
    // 80 lowers zMin and one of 200 raises zMax.
    if (!taken || v < zMin) zMin = v, ShowBandLimit(41, "ZMin=", h, zMin);
    if (!taken || v > zMax) zMax = v, ShowBandLimit(56, "ZMax=", h, zMax);
    taken = true;
  }
  WaitForMouseRelease();
  return taken;
}

int16_t BandCellOf(const TReliefHeader& h, float mm) {
  const double unit = h.zUnit != 0 ? h.zUnit : 1.0;
  // The inverse of the cell-to-mm conversion in EditReliefHeightBand, clamped before the cast to
  // int16. With origin 0 and unit 0.01, 12.34 mm is cell 1234, while -400 mm would be -40000 and
  // becomes -32767.
  return int16_t(std::clamp<double>(std::nearbyint((mm - h.originZ) / unit), -32767.0, 32767.0));
}

bool EditReliefHeightBand(const TReliefHeader& h, int32_t zMin, int32_t zMax, int16_t& lower, int16_t& upper,
                          int16_t& replacement) {
  const auto mm = [&](double cell) { return float(cell * h.zUnit + h.originZ); };
  TInputField fields[kInputFieldEntries];
  const int16_t captions[3] = {453, 454, 455};
  // The form opens with the picked limits and, as replacement, the middle between them: cells 100
  // and 200 suggest the height of cell 150.
  const float values[3] = {mm(zMin), mm(zMax), mm((double(zMin) + zMax) / 2)};
  for (int i = 0; i < 3; ++i) {
    fields[i].caption = GetMessageLine(captions[i]);
    fields[i].value = values[i];
    fields[i].lowerLimit = mm(-32767);
    fields[i].upperLimit = mm(32767);
    fields[i].decimals = 3;
  }
  const std::string title = GetMessageLine(kMsgBandTitle);
  // Result 3 leaves the form without taking its values, and the three outputs stay untouched.
  if (RunInputForm(title, fields, 3) == 3) return false;
  lower = BandCellOf(h, fields[0].value);
  upper = BandCellOf(h, fields[1].value);
  replacement = BandCellOf(h, fields[2].value);
  return true;
}

}  // namespace

void ReplaceReliefHeightBand() {
  TReliefHeader h{};
  int32_t zMin = 0, zMax = 0;
  // The pick's reader is local to PickReliefHeightBand, so it is gone before the replacing pass
  // renames the file.
  if (!PickReliefHeightBand(h, zMin, zMax) || zMax < zMin) {
    ClearDrawingArea();
  } else {
    int16_t lower = 0, upper = 0, replacement = 0;
    if (EditReliefHeightBand(h, zMin, zMax, lower, upper, replacement) &&
        ReplaceReliefHeightBandCells(lower, upper, replacement))
      RedrawFileView("", kToolsReliefView);
  }
  DrawPanelBackground();
}

// --- tilt inputs ----------------------------------------------------------------------------------------

namespace {

bool PickTiltCell(const std::string& prompt, float& x, float& y, bool band, int32_t& c, int32_t& r, int32_t& v) {
  int32_t colour = 0;
  WaitForMouseRelease();
  // A negative column means the cursor was on no cell, which ends the pick just like a cancelled
  // one.
  if (!TrackReliefCursor(prompt, x, y, band, ReliefZeroFlag != 0, c, r, v, colour) || c < 0) return false;
  SetDrawColorAndMode(kCopyMode, kToolsMarkerColour);
  DrawPointMarker(1, x, y);
  return true;
}

bool AskTiltPair(int16_t title, int16_t first, int16_t second, float lowA, float highA, float lowB, float highB,
                 float& valueA, float& valueB) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageLine(first);
  fields[0].lowerLimit = lowA;
  fields[0].upperLimit = highA;
  fields[1].caption = GetMessageLine(second);
  fields[1].lowerLimit = lowB;
  fields[1].upperLimit = highB;
  fields[0].decimals = fields[1].decimals = 3;
  if (RunInputForm(GetMessageLine(title), fields, 2) == 3) return false;
  valueA = fields[0].value;
  valueB = fields[1].value;
  return true;
}

}  // namespace

void TiltRelief(int type) {
  WaitForMouseRelease();
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  int32_t a = 0, b = 0;
  bool ok = false;
  const std::string pick = GetMessageLine(kMsgTiltPick);
  if (type == 0) {
    // The input range follows the relief's highest cell in mm but is at least 100 either way, so a
    // flat relief can be tilted too.
    const float limit = std::max(100.0f, float(h.highestCell * double(h.zUnit)));
    float dX = 0, dY = 0;
    ok = AskTiltPair(kMsgTiltHeightsTitle, 457, 458, -limit, limit, -limit, limit, dX, dY);
    if (ok) HeightDifferenceTilt(dX, dY, h, a, b);
  } else if (type == 3) {
    float slope = 0, direction = 0;
    // The limit of 45 degrees keeps the tangent in AngleTilt within -1..1.
    ok = AskTiltPair(kMsgTiltHeightsTitle, 459, 460, -45, 45, -360, 360, slope, direction);
    if (ok) AngleTilt(slope, direction, h, a, b);
  } else if (type == 4 || type == 5) {
    float x1 = 0, y1 = 0;
    int32_t c1 = 0, r1 = 0, v1 = 0, c2 = 0, r2 = 0, v2 = 0;
    if (PickTiltCell("1. " + pick, x1, y1, false, c1, r1, v1)) {
      // The second pick starts from the first point, which with band set to true serves as its
      // anchor.
      float x2 = x1, y2 = y1;
      if (PickTiltCell("2. " + pick, x2, y2, true, c2, r2, v2)) ok = TwoCellTilt(type, c1, r1, v1, c2, r2, v2, h, a, b);
    }
  } else if (type == 2) {
    ShowPromptLine(1, GetMessageLine(kMsgThreePoints), 261, 274);
    int32_t c[3] = {}, r[3] = {}, v[3] = {};
    ok = true;
    // The first pick that fails ends the loop, and no tilt is computed from fewer than three
    // cells.
    for (int i = 0; i < 3 && ok; ++i) {
      float x = 0, y = 0;
      ok = PickTiltCell(std::to_string(i + 1) + ". " + pick, x, y, false, c[i], r[i], v[i]);
    }
    ok = ok && ThreeCellTilt(c, r, v, h, a, b);
  }
  // A ramp of 0 and 0 is left out: TiltReliefByRamp would still rewrite the file and shift its
  // lowest cell to 0.
  if (ok && (a != 0 || b != 0) && TiltReliefByRamp(a, b)) RedrawFileView("", kToolsReliefView);
  WaitForMouseRelease();
  DrawPanelBackground();
}

// --- stagger and menu ----------------------------------------------------------------------------------------

void ShowRowStaggerDialog() {
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgStaggerTitle);
  list.captions[0] = GetMessageLine(kMsgStaggerEven);
  list.captions[1] = GetMessageLine(kMsgStaggerOdd);
  std::string help[kPopupHelpLines];
  help[0] = GetMessageLine(kMsgStaggerHelp);
  // The list gets a pointer to the local array, which therefore has to live until ShowPopupMenu
  // returns.
  list.helpLines = help;
  ShowPopupMenu(list);
  // Entries 1 and 2 become modes 0 and 1 of StaggerReliefRows; other results close the dialog
  // without a change.
  if ((list.result == 1 || list.result == 2) && StaggerReliefRows(list.result - 1))
    RedrawFileView("", kToolsReliefView);
}

void ShowReliefHeightToolsMenu() {
  if (!ToolsRequireRelief()) return;
  TPopupList list;
  OpenReliefMenuAtMouse(list, kMsgToolsTitle);
  // The first six captions are consecutive messages, 1338 to 1343. Their order is tied to the
  // cases below, where the entry number is not the tilt type: entry 2 runs type 4, entry 5 type 0.
  for (int i = 0; i < 6; ++i) list.captions[i] = GetMessageLine(int16_t(1338 + i));
  list.captions[6] = GetMessageLine(kMsgStaggerTitle);
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: ReplaceReliefHeightBand(); break;
    case 2: TiltRelief(4); break;
    case 3: TiltRelief(5); break;
    case 4: TiltRelief(2); break;
    case 5: TiltRelief(0); break;
    case 6: TiltRelief(3); break;
    case 7: ShowRowStaggerDialog(); break;
    default: break;
  }
}

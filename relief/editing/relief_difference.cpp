// The current relief combined with the background relief or shifted into
// it; the difference menu.
#include "relief/editing/relief_difference.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_row_stream.h"
#include "relief/editing/relief_picking.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "view/redraw.h"

namespace {

constexpr uint8_t kDifferenceViewKind = 7;
constexpr int16_t kMsgReliefsDoNotAgree = 5009;

// Opens a 16-bit relief whose every row is there and reads its repaired
// header; false (closed) otherwise.
bool OpenWholeReliefForCombine(TFileRec& f, const std::string& name, uint8_t fileMode, TReliefHeader& h) {
  if (!OpenExistingFileChecked(f, name, 1, fileMode)) return false;
  h = TReliefHeader{};
  const bool read = ReadBlockLongChecked(f, &h, kReliefHeaderBytes) == kReliefHeaderBytes;
  const int64_t bytes = GetFileSizeChecked(f);
  if (!read || IsFloatRelief(h) || !ReliefWithinLimits(h) || bytes < ReliefFileBytes(h)) {
    CloseFileChecked(f);
    return false;
  }
  CheckReliefHeaderAndWarn(h);
  return true;
}

bool ReliefGridsAgree(const TReliefHeader& a, const TReliefHeader& b) {
  return a.kind == b.kind && a.cellFormat == b.cellFormat && a.rows == b.rows && a.cellsPerRow == b.cellsPerRow &&
         a.originX == b.originX && a.originY == b.originY;
}

// The header of a whole 16-bit relief file, read without a message; false
// for a float relief, a header beyond the limits or rows missing.
bool ReadWholeReliefHeaderQuietly(const std::string& name, TReliefHeader& h) {
  h = TReliefHeader{};
  return ReadFileBytes(name, &h, kReliefHeaderBytes) && !IsFloatRelief(h) && ReliefWithinLimits(h) &&
         GetFileByteSize(name) >= ReliefFileBytes(h);
}

// Before the undo copy: two reliefs the combination would leave alone (a
// float background, rows missing, another grid or origin) are said in a
// box, and the undo copy of the last change stays.
bool ReliefsCanBeCombined(const std::string& current, const std::string& other) {
  TReliefHeader h{}, o{};
  if (ReadWholeReliefHeaderQuietly(current, h) && ReadWholeReliefHeaderQuietly(other, o) && ReliefGridsAgree(h, o))
    return true;
  ShowTitledMessage(GetMessageText(kMsgReliefsDoNotAgree, -39));
  return false;
}

}  // namespace

int16_t CombineReliefCell(int16_t cell, int16_t other, float zUnit, float originZ, float otherZUnit,
                          float otherOriginZ, uint8_t mode) {
  if (cell == kNoHeightCell || other == kNoHeightCell) return cell;
  const float h = float(originZ + zUnit * float(cell));
  const float l = float(otherOriginZ + otherZUnit * float(other));
  float m = 0;
  if (mode == kCombineDifference) m = h - l;
  else if (mode == kCombineSum) m = h + l;
  else if (mode == kCombineTwiceLess) m = 2 * h - l;
  const double q = (double(m) - originZ) / zUnit;
  // Halves to even, as nearbyint in the default rounding mode, without a
  // call per cell: adding 1.5 x 2^52 leaves no fraction bits.
  constexpr double kRoundShift = 6755399441055744.0;
  const double v = std::fabs(q) < 1e15 ? (q + kRoundShift) - kRoundShift : q;
  if (!(v >= kCombinedLowestCell)) return std::isnan(v) ? cell : kCombinedLowestCell;
  return int16_t(std::min(v, double(kCombinedHighestCell)));
}

bool CombineReliefWithFile(const std::string& otherName, uint8_t mode) {
  TFileRec cur{}, oth{};
  TReliefHeader h{}, o{};
  if (!OpenWholeReliefForCombine(cur, CurrentReliefName, 2, h)) return false;
  if (!OpenWholeReliefForCombine(oth, otherName, 0, o)) {
    CloseFileChecked(cur);
    return false;
  }
  if (!ReliefGridsAgree(h, o)) {
    CloseFileChecked(cur);
    CloseFileChecked(oth);
    return false;
  }
  // Bands of whole rows: few reads and writes, each written back where it
  // was read.
  const int32_t n = h.cellsPerRow;
  const int32_t band = BandRows(n);
  std::vector<int16_t> rows(size_t(band) * size_t(n)), others(rows.size());
  int16_t lowest = 0, highest = 0;
  bool whole = true;
  StartProgressBar(h.rows);
  for (int32_t r = 0; whole && r < h.rows; r += band) {
    const int32_t count = std::min(band, int32_t(h.rows) - r);
    const int32_t bytes = count * n * 2;
    const int64_t at = kReliefHeaderBytes + int64_t(r) * n * 2;
    plat::Seek(cur, at);
    plat::Seek(oth, at);
    if (CheckIoResult() != 0 || ReadBlockLongChecked(cur, rows.data(), bytes) != bytes ||
        ReadBlockLongChecked(oth, others.data(), bytes) != bytes) {
      whole = false;
      break;
    }
    const size_t cells = size_t(count) * size_t(n);
    for (size_t i = 0; i < cells; ++i) {
      int16_t& c = rows[i];
      c = CombineReliefCell(c, others[i], h.zUnit, h.originZ, o.zUnit, o.originZ, mode);
      if (c > highest) highest = c;
      else if (c < lowest) lowest = c;
    }
    plat::Seek(cur, at);
    if (CheckIoResult() != 0 || WriteBlockLongChecked(cur, rows.data(), bytes) != bytes) {
      whole = false;
      break;
    }
    ShowProgressStep(r + count);
    if (CheckEscapeAbort() != 0) {
      whole = r + count == h.rows;
      break;
    }
  }
  ClearProgressBox();
  // The range of the rows done; the float height range stays.
  h.lowestCell = lowest;
  h.highestCell = highest;
  plat::Seek(cur, 0);
  if (CheckIoResult() == 0) WriteBlockLongChecked(cur, &h, kReliefHeaderBytes);
  CloseFileChecked(cur);
  CloseFileChecked(oth);
  return whole;
}

bool ShiftReliefIntoFile(const std::string& source, const std::string& target, int32_t a, int32_t b) {
  if (a == 0 && b == 0) return false;
  TFileRec in{}, out{};
  TReliefHeader h{};
  if (!OpenWholeReliefForCombine(in, source, 0, h)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  AssignFileChecked(out, target);
  RewriteFileChecked(out, 1);
  if (CheckIoResult() != 0 || out.state == plat::kFileClosed) {
    CloseFileChecked(in);
    return false;
  }
  const int32_t n = h.cellsPerRow, rows = h.rows;
  bool whole = WriteBlockLongChecked(out, &h, kReliefHeaderBytes) == kReliefHeaderBytes;
  std::vector<int16_t> src(static_cast<size_t>(n)), row(static_cast<size_t>(n));
  int32_t written = 0;
  StartProgressBar(rows);
  for (int32_t t = 0; whole && t < rows; ++t) {
    std::fill(row.begin(), row.end(), int16_t(0));
    const int64_t s = int64_t(t) + b;
    if (s >= 0 && s < rows) {
      plat::Seek(in, kReliefHeaderBytes + s * n * 2);
      if (CheckIoResult() != 0 || ReadBlockLongChecked(in, src.data(), n * 2) != n * 2) break;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t from = int64_t(i) - a;
        if (from >= 0 && from < n) row[size_t(i)] = src[size_t(from)];
      }
    }
    whole = WriteBlockLongChecked(out, row.data(), n * 2) == n * 2;
    if (!whole) break;
    ++written;
    ShowProgressStep(t + 1);
    if (CheckEscapeAbort() != 0) break;
  }
  ClearProgressBox();
  CloseFileChecked(in);
  // A target cut short states the rows it holds.
  if (written != rows) {
    assert(written < rows);
    h.rows = uint16_t(written);
    plat::Seek(out, 0);
    if (CheckIoResult() == 0) WriteBlockLongChecked(out, &h, kReliefHeaderBytes);
  }
  CloseFileChecked(out);
  return written == rows;
}

void ShowReliefDifferenceMenu() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  TPopupList list;
  OpenReliefMenuAtMouse(list, 0);
  list.title = "Relief Differenz";
  list.captions[0] = "RelArb0 - RelHgr";
  list.captions[1] = "RelArb0 + RelHgr";
  list.captions[2] = "2*RelArb0 - RelHgr";
  list.captions[3] = "RelHgr = RelArb0+2+2";
  ShowPopupMenu(list);
  if (list.result >= 1 && list.result <= 3) {
    if (!IsReliefFileNonEmpty(kBackgroundReliefName)) {
      ShowMessageNumber(kMsgNoData);
      return;
    }
    if (!ReliefsCanBeCombined(CurrentReliefName, kBackgroundReliefName)) return;
    if (CopyFileInBlocksWithProgress(CurrentReliefName, kCurrentReliefBackupName)) return;
    // Stopped with Esc or by a failed read or write between its bands, the
    // relief would be half combined: the undo copy puts it back whole.
    if (!CombineReliefWithFile(kBackgroundReliefName, uint8_t(list.result - 1)))
      CopyFileInBlocksWithProgress(kCurrentReliefBackupName, CurrentReliefName);
    RedrawFileView("", kDifferenceViewKind);
  } else if (list.result == 4) {
    ShiftReliefIntoFile(CurrentReliefName, kBackgroundReliefName, 2, 2);
  }
}

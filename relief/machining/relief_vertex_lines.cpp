// The relief's vertex lines; see relief_vertex_lines.h.
#include "relief/machining/relief_vertex_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/record_files.h"
#include "model/relief_header.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_slicing.h"
#include "ui/common_dialogs.h"
#include "ui/spin_value.h"
#include "view/scan_raster_view.h"

// Finds the cells of an integer relief that lie low along several directions, writes them as a
// mask relief of 0 and 1000, and turns that mask into contour lines. The command parks the relief
// under its backup name, reads it from there while the mask takes the current name, and moves it
// home after the trace. The scan holds seven rows in memory and tests each inner cell against the
// direction lines tabled here. The table leaves out the centre cell, and no offset exceeds three,
// which fixes both the window height and the margin.
const TVertexOffset kVertexTestLines[kVertexLineCount][6] = {
    {{0, -3}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {0, 3}},
    {{-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{-3, -3}, {-2, -2}, {-1, -1}, {1, 1}, {2, 2}, {3, 3}},
    {{3, -3}, {2, -2}, {1, -1}, {-1, 1}, {-2, 2}, {-3, 3}},
    {{-3, -2}, {-2, -1}, {-1, -1}, {1, 1}, {2, 1}, {3, 2}},
    {{-2, -3}, {-1, -2}, {-1, -1}, {1, 1}, {1, 2}, {2, 3}},
    {{2, -3}, {1, -2}, {1, -1}, {-1, 1}, {-1, 2}, {-2, 3}},
    {{3, -2}, {2, -1}, {1, -1}, {-1, 1}, {-2, 1}, {-3, 2}},
    {{-1, -3}, {-1, -2}, {0, -1}, {0, 1}, {1, 2}, {1, 3}},
    {{1, -3}, {1, -2}, {0, -1}, {0, 1}, {-1, 2}, {-1, 3}},
    {{-3, -1}, {-2, -1}, {-1, 0}, {1, 0}, {2, 1}, {3, 1}},
    {{3, -1}, {2, -1}, {1, 0}, {-1, 0}, {-2, 1}, {-3, 1}},
};

namespace {

constexpr int kVertexThresholdRow = 6;
constexpr int kVertexThresholdMax = 5;
constexpr int kVertexMargin = 3;  // rows and cells never marked at each side
constexpr float kVertexMaskZUnit = 0.001f;
constexpr float kVertexCutDepth = -1.0f;  // the mask cut at the absolute height 1 mm

}  // namespace

// Each shape holds at least one strict comparison, so level ground never counts. The first two
// accept the foot of a slope: 5 5 5 5 6 7 8 passes the first, flat on one side and strictly rising
// on the other. The third wants the centre strictly below both neighbours. The fourth allows a
// floor three cells wide: 9 9 4 4 4 9 9 passes, because the strict steps lie one cell further out.
bool IsVertexOnLine(int16_t z1, int16_t z2, int16_t z3, int16_t z4, int16_t z5, int16_t z6, int16_t z7) {
  return (z1 >= z2 && z2 >= z3 && z3 >= z4 && z4 < z5 && z5 < z6 && z6 < z7) ||
         (z1 > z2 && z2 > z3 && z3 > z4 && z4 <= z5 && z5 <= z6 && z6 <= z7) ||
         (z1 >= z2 && z2 >= z3 && z3 > z4 && z4 < z5 && z5 <= z6 && z6 <= z7) ||
         (z1 >= z2 && z2 > z3 && z3 >= z4 && z4 <= z5 && z5 < z6 && z6 <= z7);
}

// The plain form for one cell, with the same result as the vector form in ComputeVertexMaskRow; a
// change to the shapes must be made in both. Cell i needs three neighbours on each side, since the
// offsets run from -3 to 3.
int CountVertexLines(const int16_t* const (&window)[7], int32_t i) {
  const int16_t z4 = window[3][i];
  int count = 0;
  for (const auto& line : kVertexTestLines) {
    int16_t z[6];
    for (int k = 0; k < 6; ++k) z[k] = window[3 + line[k].row][i + line[k].cell];
    if (IsVertexOnLine(z[0], z[1], z[2], z4, z[3], z[4], z[5])) ++count;
  }
  return count;
}

void ComputeVertexMaskRow(const int16_t* const (&window)[7], int32_t n, int threshold, int16_t* out) {
  std::fill(out, out + std::max(n, 0), int16_t(0));
  // A row of six cells or fewer has no inner cell and stays zero; with n = 7 only cell 3 is
  // tested.
  const int32_t first = kVertexMargin, last = n - kVertexMargin;  // cells first .. last - 1
  if (last <= first) return;
  // Line by line over the whole row, without branches, so that the
  // comparisons run on vectors; the counts add up per cell.
  std::vector<uint8_t> counts(size_t(n), 0);
  const int16_t* const z4 = window[3];
  for (const auto& line : kVertexTestLines) {
    const int16_t* p[6];
    // Each pointer carries its cell offset, so one index i addresses all seven cells of the line.
    for (int k = 0; k < 6; ++k) p[k] = window[3 + line[k].row] + line[k].cell;
    const int16_t *p1 = p[0], *p2 = p[1], *p3 = p[2], *p5 = p[3], *p6 = p[4], *p7 = p[5];
    uint8_t* count = counts.data();
    for (int32_t i = first; i < last; ++i) {
      const int16_t a = p1[i], b = p2[i], c = p3[i], d = z4[i], e = p5[i], f = p6[i], g = p7[i];
      // The single & evaluates every comparison, unlike &&, which would bring back the branches.
      // The two shared runs are the non-strict halves that several shapes have in common.
      const bool falling = (a >= b) & (b >= c), rising = (e <= f) & (f <= g);
      const bool s1 = falling & (c >= d) & (d < e) & (e < f) & (f < g);
      const bool s2 = (a > b) & (b > c) & (c > d) & (d <= e) & rising;
      const bool s3 = falling & (c > d) & (d < e) & rising;
      const bool s4 = (a >= b) & (b > c) & (c >= d) & (d <= e) & (e < f) & (f <= g);
      // The shapes are joined by | so that a line matching several of them counts once; the sum is
      // thus at most 12 and fits a byte.
      count[i] = uint8_t(count[i] + uint8_t(s1 | s2 | s3 | s4));
    }
  }
  for (int32_t i = first; i < last; ++i)
    if (counts[size_t(i)] > threshold) out[i] = kVertexMarked;
}

int AskVertexThreshold(uint8_t& exitCode) {
  float value = 1;
  exitCode = 0;
  AskSpinValue(GetMessageText(kMsgVertexThreshold, -20), kVertexThresholdRow, value, 0, kVertexThresholdMax, 1,
               exitCode);
  // Rounded and clamped again, so that callers get 0 to 5 whatever the popup leaves in value. The
  // comparison later is strict: 1 marks cells low on two lines or more.
  return std::clamp(int(std::lround(value)), 0, kVertexThresholdMax);
}

bool WriteVertexMask(const std::string& source, const std::string& target, int threshold) {
  plat::TPasFile in;
  TReliefHeader h{};
  QuietFileError = 0;
  if (!OpenReliefFileForRows(in, source, 2, h)) return false;
  // Cells are read below as 16-bit integers, so a float relief is refused, and so is one without
  // rows or cells. This happens before the target is created.
  if (QuietFileError != 0 || IsFloatRelief(h) || h.rows == 0 || h.cellsPerRow == 0) {
    CloseFileQuiet(in);
    return false;
  }
  plat::TPasFile out;
  plat::Assign(out, target);
  RewriteFileQuiet(out, 2);
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return false;
  }
  // The copied header keeps the size, steps and X/Y origin, so mask cells lie exactly over relief
  // cells. Only what describes the heights is replaced, and the row table is cleared.
  TReliefHeader m = h;
  m.lowestCell = 0;
  m.highestCell = kVertexMarked;
  m.zUnit = kVertexMaskZUnit;
  m.originZ = 0;
  std::fill(std::begin(m.rowTable), std::end(m.rowTable), uint8_t(0));
  uint32_t count = 0;
  // The file's record is two bytes, hence the halved header size here and the cell count n in the
  // row transfers.
  BlockWriteQuiet(out, &m, kReliefHeaderBytes / 2, count);
  bool whole = count == kReliefHeaderBytes / 2;

  const int32_t rows = h.rows, n = h.cellsPerRow;
  // Seven source rows about the centre row, read once each.
  std::vector<std::vector<int16_t>> window(7, std::vector<int16_t>(size_t(n)));
  std::vector<int16_t> output(size_t(n), 0);
  const std::vector<int16_t> zeros(size_t(n), 0);
  int32_t read = 0;  // rows read from the source
  // Only complete rows count as read; a partial one ends the scan and its cells are never
  // evaluated.
  const auto readRow = [&](std::vector<int16_t>& row) {
    uint32_t got = 0;
    BlockReadQuiet(in, row.data(), uint32_t(n), got);
    if (got != uint32_t(n)) return false;
    ++read;
    return true;
  };
  // Six rows are loaded ahead and the seventh comes inside the loop. With fewer than six rows the
  // scan is skipped and the mask is zero throughout.
  for (int k = 0; k < 6 && read < rows; ++k)
    if (!readRow(window[size_t(k)])) break;
  StartProgressBar(rows);
  int32_t written = 0;
  const auto writeRow = [&](const std::vector<int16_t>& row) {
    uint32_t put = 0;
    BlockWriteQuiet(out, row.data(), uint32_t(n), put);
    if (put != uint32_t(n)) whole = false;
    ++written;
  };
  for (int k = 0; k < kVertexMargin && written < rows; ++k) writeRow(zeros);
  // Centre rows 3 .. rows - 4 (the row read is the centre + 3), while whole
  // rows come and nobody stops.
  const bool primed = read == 6;
  // Here written is also the number of the centre row: it starts at 3 after the margin rows, when
  // window[3] holds row 3. A relief of 7 rows gets one pass, one of 6 rows none.
  while (primed && whole && written < rows - kVertexMargin) {
    if (!readRow(window[6])) break;
    const int16_t* const rowsAbout[7] = {window[0].data(), window[1].data(), window[2].data(), window[3].data(),
                                         window[4].data(), window[5].data(), window[6].data()};
    ComputeVertexMaskRow(rowsAbout, n, threshold, output.data());
    writeRow(output);
    // Moves the oldest row to the end, where the next read overwrites it, and makes the following
    // row the centre.
    std::rotate(window.begin(), window.begin() + 1, window.end());
    ShowProgressStep(written);
    if (CheckEscapeAbort() == 1) break;
  }
  // The rest of the rows the header states, zero: the three margin rows, or
  // everything after an Esc or a short source.
  while (whole && written < rows) writeRow(zeros);
  CloseProgressBox();
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  return whole && QuietFileError == 0;
}

void ComputeVertexMask(const std::string& source, const std::string& target, uint8_t& exitCode) {
  const int threshold = AskVertexThreshold(exitCode);
  if (exitCode == 3) return;
  WriteVertexMask(source, target, threshold);
}

bool TraceVertexMask(const std::string& mask) {
  // The cut is scratch: the user's scanned picture waits aside meanwhile.
  const TScanRasterScratch scratch;
  if (SliceReliefToRaster(mask, kVertexRasterName, true, kVertexCutDepth) != 1) return false;
  // The mask's header supplies the steps and origin that place the traced pixels in relief
  // coordinates.
  TReliefHeader h{};
  ReadReliefHeader(mask, h);
  if (SliceRasterPasses.skeletonPass != nullptr) SliceRasterPasses.skeletonPass();
  // Pixel x is cell x - 1 and raster row y file row y - 1.
  if (SliceRasterPasses.lineTrace != nullptr)
    SliceRasterPasses.lineTrace(kVertexTraceName, h.stepX, h.stepY, h.originX - h.stepX, h.originY - 2 * h.stepY);
  // Appended: the parked store holds the selection taken out of its layer
  // (and may be the operation list), which replacing would lose.
  CopyOrAppendRecordFile(kVertexTraceName, kVertexLinesTarget, TestFileExists(kVertexLinesTarget) != 0 ? 0 : kCopyNew,
                         0);
  CreateEmptyFile(kVertexTraceName);
  return true;
}

void RunReliefVertexLines() {
  if (!IsReliefFileNonEmpty(CurrentReliefName) || IsFloatReliefFile(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  // From here to the restore the relief exists only under the backup name, so no path may return
  // early in between.
  RenameReliefToBackup();
  uint8_t exitCode = 0;
  ComputeVertexMask(kCurrentReliefBackupName, CurrentReliefName, exitCode);
  if (exitCode != 3) TraceVertexMask(CurrentReliefName);
  RestoreReliefFromBackup();
  DrawCurrentRelief();
}

// The current relief as an 8-bit BMP picture in the relief colours and as
// a grey PCX.
#include "relief/editing/relief_picture_files.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "view/relief_palette.h"

namespace {

// Turns the 16-bit cells of a relief file into 8-bit pixels, one row at a time, and saves them as
// a colour BMP or a grey PCX. Each writer has OpenReliefForPicture check the relief before it
// begins the whole-file save, then puts head and rows, with the PCX palette last. Both scale
// through ReliefCellToBmpIndex, so the two formats hold the same pixel values. The flag written
// carries a failed read or write to the end of the writer, while Esc leaves from inside the row
// loop.
constexpr int kOwnExtensionKind = 0;
constexpr int kPcxExtensionKind = 7;

// Low byte first, as BMP and PCX both store their numbers, whatever the byte order of the machine.
void Put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// round(1000 / step) pixels per metre; 0 for a step that gives no number.
uint32_t PixelsPerMetre(float step) {
  const double v = 1000.0 / double(step);
  // The upper bound keeps the result within a signed 32-bit field and within lround's range. A
  // step of 0.1 mm gives 10000.
  if (!(step > 0.0f) || !std::isfinite(v) || v > 2147483647.0) return 0;
  return uint32_t(std::max(0L, std::lround(v)));
}

// The order matters: BuildBmp8Head clears the whole head, so the colour table has to be filled in
// after it.
void BuildBmpHeader(const TReliefHeader& h, std::vector<uint8_t>& head) {
  BuildBmp8Head(h.cellsPerRow, h.rows, PixelsPerMetre(h.stepX), PixelsPerMetre(h.stepY), head);
  FillBmpReliefColourTable(head.data());
}

}  // namespace

void BuildBmp8Head(int32_t width, int32_t height, uint32_t ppmX, uint32_t ppmY, std::vector<uint8_t>& head) {
  assert(width >= 0 && height >= 0);
  head.assign(kBmp8HeaderBytes, 0);
  // Rounds up to a multiple of 4: a width of 5 takes 8 bytes, a width of 8 stays 8.
  const uint32_t rowBytes = (uint32_t(width) + 3u) / 4u * 4u;
  const uint32_t imageBytes = rowBytes * uint32_t(height);
  head[0] = 'B';
  head[1] = 'M';
  Put32(&head[2], kBmp8HeaderBytes + imageBytes);
  Put32(&head[10], kBmp8HeaderBytes);
  Put32(&head[14], 40);
  Put32(&head[18], uint32_t(width));
  // A positive height tells readers that the rows are stored bottom-up, which is the order
  // WriteReliefAsBmp puts them in.
  Put32(&head[22], uint32_t(height));
  Put16(&head[26], 1);
  Put16(&head[28], 8);
  Put32(&head[30], 0);
  Put32(&head[34], imageBytes);
  Put32(&head[38], ppmX);
  Put32(&head[42], ppmY);
  Put32(&head[46], 256);
  Put32(&head[50], 0);
}

uint8_t ReliefCellToBmpIndex(int16_t cell, int16_t lowest, int16_t highest) {
  // Also keeps the division below from a zero divisor.
  if (highest <= lowest) return 0;
  // Worked in 32 bits, since the difference of two 16-bit cells can reach 65535. In a range of 0
  // to 200, cell 50 gives 50 x 255 / 200 = 63. Cells outside the header's range are caught by the
  // clamp.
  const int32_t v = (int32_t(cell) - lowest) * 255 / (int32_t(highest) - lowest);
  return uint8_t(std::clamp<int32_t>(v, 0, 255));
}

namespace {

// Opens the relief for a picture: the header, every row there, 16-bit and
// within the limits; else its message and false (the file closed).
bool OpenReliefForPicture(const std::string& reliefName, TFileRec& in, TReliefHeader& h) {
  if (!TestPlainFileExists(reliefName)) {
    ShowMessageNumber(kMsgNoReliefForPicture);
    return false;
  }
  AssignFileChecked(in, reliefName);
  ResetFileChecked(in, 1, 0);
  if (in.state != plat::kFileInput && in.state != plat::kFileInOut) return false;
  h = TReliefHeader{};
  const bool headerRead = ReadBlockLongChecked(in, &h, sizeof h) == int32_t(sizeof h);
  const int64_t fileBytes = GetFileSizeChecked(in);
  if (!headerRead || h.rows == 0 || h.cellsPerRow == 0 || fileBytes <= kReliefHeaderBytes) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoReliefForPicture);
    return false;
  }
  // Rows are read by their offsets: every one of them must be there.
  if (IsFloatRelief(h) || !ReliefWithinLimits(h) || fileBytes < ReliefFileBytes(h)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgReliefUnfitForPicture);
    return false;
  }
  // Comes after the checks, which therefore judge the header as the file states it.
  SanitizeReliefHeader(h);
  return true;
}

// round(25.4 / step) dots per inch, within 0..65535.
uint16_t PcxDotsPerInch(float step) {
  const double v = 25.4 / double(step);
  if (!(step > 0.0f) || !std::isfinite(v)) return 0;
  // The limit is applied before rounding so that a tiny step cannot overflow lround. A step of 0.1
  // mm gives 254, one of 0.0001 mm gives 65535.
  return uint16_t(std::clamp<long>(std::lround(std::min(v, 65535.0)), 0, 65535));
}

// The PCX run-length code of one line: runs of equal bytes up to 63; a run
// of two or more, or a byte of 192 or more, as 192 + count and the byte.
void EncodePcxLine(const uint8_t* line, size_t n, std::vector<uint8_t>& out) {
  out.clear();
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
    // Readers take a byte of 192 or more as a count, so even a single such byte needs one in
    // front. Three bytes of 7 become 195, 7; a single 200 becomes 193, 200; a single 7 stays as it
    // is. The limit of 63 keeps the count byte within 255.
    if (run >= 2 || line[i] >= 192) out.push_back(uint8_t(192 + run));
    out.push_back(line[i]);
    i += run;
  }
}

}  // namespace

bool WriteReliefAsBmp(const std::string& reliefName, const std::string& bmpName) {
  TFileRec in;
  TReliefHeader h{};
  if (!OpenReliefForPicture(reliefName, in, h)) return false;
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, bmpName, in)) return false;
  const int32_t n = h.cellsPerRow;
  const uint32_t rowBytes = (uint32_t(n) + 3u) / 4u * 4u;
  std::vector<uint8_t> head;
  BuildBmpHeader(h, head);
  bool written = PutWholeFileBytes(out, head.data(), uint32_t(head.size()));
  std::vector<int16_t> cells(static_cast<size_t>(n));
  // The cells fill only the first n bytes, so the padding behind them stays zero in every row.
  std::vector<uint8_t> line(rowBytes, 0);
  StartProgressBar(h.rows);
  for (int32_t k = 0; written && k < h.rows; ++k) {
    const int32_t r = h.rows - 1 - k;  // bottom-up: the last relief row first
    // With 3 rows of 100 cells, the first pass seeks 400 bytes behind the header, to row 2. The
    // 64-bit product keeps large reliefs from overflowing.
    plat::Seek(in, kReliefHeaderBytes + int64_t(r) * n * 2);
    if (CheckIoResult() != 0 || ReadBlockLongChecked(in, cells.data(), n * 2) != n * 2) {
      written = false;
      break;
    }
    for (int32_t i = 0; i < n; ++i) line[size_t(i)] = ReliefCellToBmpIndex(cells[size_t(i)], h.lowestCell, h.highestCell);
    written = PutWholeFileBytes(out, line.data(), rowBytes);
    ShowProgressStep(k + 1);
    // Esc is asked about only after a successful write; a failed one goes on to the failure
    // message below.
    if (written && CheckEscapeAbort() != 0) {
      // A picture cut short is not left under the user's name.
      CloseFileChecked(in);
      AbandonWholeFileSave(out, kSaveStepWrite, 0);
      ErrorCode = 1;  // stopped, not failed
      return false;
    }
  }
  CloseFileChecked(in);
  // Reached after a failed read or write too; written tells the save which way to end.
  if (!FinishWholeFileSave(out, written)) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  return true;
}

void ExportReliefAsBitmap() {
  const std::string chosen = ChooseFileInKeptFolder(kPictureFolderBlock, ".BMP", kOwnExtensionKind, 1);
  if (chosen.empty()) return;
  WriteReliefAsBmp(CurrentReliefName, chosen);
}

bool WriteReliefAsPcx(const std::string& reliefName, const std::string& pcxName) {
  TFileRec in;
  TReliefHeader h{};
  if (!OpenReliefForPicture(reliefName, in, h)) return false;
  // The PCX sides are 16-bit: xmax = columns + 1.
  if (int32_t(h.cellsPerRow) + 1 > 65535) {
    // 65535 columns would make 65536, which wraps to 0 in the 16-bit fields.
    CloseFileChecked(in);
    ShowMessageNumber(kMsgReliefUnfitForPicture);
    return false;
  }
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, pcxName, in)) return false;
  const int32_t n = h.cellsPerRow;
  uint8_t head[kPcxHeaderBytes] = {};
  head[0] = 10;  // manufacturer
  head[1] = 5;   // version
  head[2] = 1;   // run-length
  head[3] = 8;   // bits per pixel
  Put16(head + 4, 1);
  Put16(head + 6, 1);
  // Counted from xmin 1, this makes a line of n + 1 pixels: 100 cells give 1 to 101. ParsePcxHead
  // would read such a picture back as 101 columns, the last one 0.
  Put16(head + 8, uint16_t(n + 1));
  Put16(head + 10, h.rows);
  Put16(head + 12, PcxDotsPerInch(h.stepX));
  Put16(head + 14, PcxDotsPerInch(h.stepY));
  head[65] = 1;  // planes
  Put16(head + 66, uint16_t(n + 1));
  Put16(head + 68, 2);  // grey
  bool written = PutWholeFileBytes(out, head, kPcxHeaderBytes);
  std::vector<int16_t> cells(static_cast<size_t>(n));
  std::vector<uint8_t> line(size_t(n) + 1, 0), coded;
  // The worst case is two coded bytes for each pixel, so coding a line never has to enlarge the
  // buffer.
  coded.reserve(line.size() * 2);
  // One seek is enough here: PCX stores the top row first, so the relief is read straight through.
  plat::Seek(in, kReliefHeaderBytes);
  written = written && CheckIoResult() == 0;
  StartProgressBar(h.rows);
  for (int32_t r = 0; written && r < h.rows; ++r) {
    if (ReadBlockLongChecked(in, cells.data(), n * 2) != n * 2) {
      written = false;
      break;
    }
    for (int32_t i = 0; i < n; ++i) line[size_t(i)] = ReliefCellToBmpIndex(cells[size_t(i)], h.lowestCell, h.highestCell);
    // Each line is coded by itself, so no run crosses into the next row; DecodePcxPlaneLine
    // refuses runs that do.
    EncodePcxLine(line.data(), line.size(), coded);
    written = PutWholeFileBytes(out, coded.data(), uint32_t(coded.size()));
    ShowProgressStep(r + 1);
    if (written && CheckEscapeAbort() != 0) {
      CloseFileChecked(in);
      AbandonWholeFileSave(out, kSaveStepWrite, 0);
      ErrorCode = 1;
      return false;
    }
  }
  CloseFileChecked(in);
  std::vector<uint8_t> palette(1 + 768);
  // PCX readers look for this mark 769 bytes before the file's end, so nothing may be written
  // after the palette.
  palette[0] = 12;
  // Index and grey level are equal, so the lowest cells come out black and the highest white.
  for (int i = 0; i < 256; ++i) palette[1 + 3 * size_t(i)] = palette[2 + 3 * size_t(i)] = palette[3 + 3 * size_t(i)] = uint8_t(i);
  written = written && PutWholeFileBytes(out, palette.data(), uint32_t(palette.size()));
  if (!FinishWholeFileSave(out, written)) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  return true;
}

void ExportReliefAsPcx() {
  const std::string chosen = ChooseFileInKeptFolder(kPictureFolderBlock, "", kPcxExtensionKind, 1);
  // An empty name means that no file was chosen.
  if (chosen.empty()) return;
  WriteReliefAsPcx(CurrentReliefName, chosen);
}

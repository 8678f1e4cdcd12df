// Pictures into reliefs. Sections: the output relief shared by the readers;
// PCX; 8-bit BMP; grey pictures (BMP, GIF, JPEG) and the JFIF density; the
// import commands; the colour table.
#include "relief/editing/relief_picture_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/picture_refusal.h"
#include "frame/checked_files.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_import_cores.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/new_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_layout.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/pictures.h"
#include "ui/prompt_line.h"
#include "view/relief_palette.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"

namespace {

constexpr int kPictureDataKind = 15;
constexpr int kPcxDataKind = 7;
constexpr uint8_t kPictureReliefViewKind = 7;
constexpr int kPcxReadBlock = 8192;

uint16_t PicLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int32_t PicLe32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint16_t PicBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// --- the output relief ------------------------------------------------------------------
// The relief a reader writes: the header first, then whole rows gathered
// into bands of about 256 kB (few writes); Flush writes the band, Close the
// header again with the rows written. The cell range is that of the rows
// written.
constexpr size_t kPictureBandCells = 131072;
struct TPictureReliefOut {
  TFileRec file{};
  TReliefHeader h{};
  int32_t rowsWritten = 0;
  int16_t lowest = 32767, highest = -32768;
  std::vector<int16_t> band;
  int32_t bandRows = 0;
  int16_t bandLowest = 32767, bandHighest = -32768;
  bool open = false;
};

// Set when a reader moved the current relief to its backup: only then does
// a failed import bring the backup back (an older backup stays where it is).
bool PictureReliefMovedToBackup = false;

bool OpenPictureRelief(TPictureReliefOut& out, const std::string& reliefName, const TReliefHeader& h) {
  // Only a relief there is becomes the undo copy: a background picture is
  // read while the relief is parked, and the undo copy must outlive it.
  if (TestFileExists(CurrentReliefName) != 0) {
    RenameReliefToBackup();
    PictureReliefMovedToBackup = true;
  }
  out.h = h;
  AssignFileChecked(out.file, reliefName);
  RewriteFileChecked(out.file, 1);
  if (CheckIoResult() != 0 || out.file.state == plat::kFileClosed) return false;
  out.open = true;
  if (WriteBlockLongChecked(out.file, &out.h, kReliefHeaderBytes) != kReliefHeaderBytes) {
    ShowMessageNumber(kMsgReliefWriteShort);
    CloseFileChecked(out.file);
    out.open = false;
    return false;
  }
  return true;
}

bool FlushPictureRelief(TPictureReliefOut& out) {
  if (out.bandRows == 0) return true;
  const int32_t bytes = int32_t(out.band.size() * 2);
  const bool whole = WriteBlockLongChecked(out.file, out.band.data(), bytes) == bytes;
  if (whole) {
    out.rowsWritten += out.bandRows;
    out.lowest = std::min(out.lowest, out.bandLowest);
    out.highest = std::max(out.highest, out.bandHighest);
  } else {
    ShowMessageNumber(kMsgReliefWriteShort);
  }
  out.band.clear();
  out.bandRows = 0;
  out.bandLowest = 32767;
  out.bandHighest = -32768;
  return whole;
}

bool WritePictureReliefRow(TPictureReliefOut& out, const int16_t* cells) {
  const int32_t n = out.h.cellsPerRow;
  int16_t low = out.bandLowest, high = out.bandHighest;
  for (int32_t i = 0; i < n; ++i) {
    low = std::min(low, cells[i]);
    high = std::max(high, cells[i]);
  }
  out.bandLowest = low;
  out.bandHighest = high;
  out.band.insert(out.band.end(), cells, cells + n);
  ++out.bandRows;
  return out.band.size() < kPictureBandCells || FlushPictureRelief(out);
}

// The header again at the start: the rows the file holds (a relief cut
// short states what it has, not what the picture promised).
void ClosePictureRelief(TPictureReliefOut& out) {
  if (!out.open) return;
  assert(out.bandRows == 0);
  assert(out.rowsWritten <= out.h.rows);
  out.h.rows = uint16_t(out.rowsWritten);
  plat::Seek(out.file, 0);
  if (CheckIoResult() == 0) WriteBlockLongChecked(out.file, &out.h, kReliefHeaderBytes);
  CloseFileChecked(out.file);
  out.open = false;
}

// Whether an Esc ends the rows (after the user's yes).
bool PictureRowsStopped() { return CheckEscapeAbort() != 0; }

// A refused or broken picture: one box in the raster window's words (the
// file, the reason), then the rows kept or that the relief stays as it was.
void ShowPictureRefusalBox(const std::string& name, TPictureFault fault, int32_t rowsKept = 0, int32_t largest = 0) {
  LastPictureRefusal = TPictureRefusal{fault, 0, 0, largest};
  const std::string head = PictureRefusalHead(name, LastPictureRefusal);
  if (head.empty()) return;
  ShowTitledMessage(head + "\r\n" +
                    (rowsKept > 0 ? GetMessageLine(kMsgPictureRowsKept) + " " + std::to_string(rowsKept)
                                  : GetMessageLine(kMsgPictureReliefUnchanged)));
}

// --- PCX ------------------------------------------------------------------------------------
// The file read through a block buffer of 8192 bytes.
struct TPcxStream {
  TFileRec* file = nullptr;
  uint8_t block[kPcxReadBlock];
  int32_t filled = 0, at = 0;
  bool Next(uint8_t& b) {
    if (at >= filled) {
      filled = ReadBlockLongChecked(*file, block, kPcxReadBlock);
      at = 0;
      if (filled <= 0) return false;
    }
    b = block[at++];
    return true;
  }
};

// n bytes of one plane line: run-length unless raw; a run that would leave
// the line, or the file's end, breaks it.
bool DecodePcxPlaneLine(TPcxStream& in, bool raw, uint8_t* line, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    uint8_t b = 0;
    if (!in.Next(b)) return false;
    int32_t count = 1;
    if (!raw && b >= 192) {
      count = b & 63;
      if (!in.Next(b)) return false;
    }
    if (count > n - done) return false;
    std::memset(line + done, b, size_t(count));
    done += count;
  }
  return true;
}

// One picture line into the row of pcx.columns cells.
bool DecodePcxLine(TPcxStream& in, const TPcxHead& pcx, std::vector<uint8_t>& line, std::vector<int16_t>& row) {
  const int32_t n = pcx.bytesPerLine;
  if (pcx.bitsPerPixel == 1) {
    std::fill(row.begin(), row.end(), int16_t(0));  // the planes add to it
    for (int k = 0; k < pcx.planes; ++k) {
      if (!DecodePcxPlaneLine(in, false, line.data(), n)) return false;
      for (int32_t i = 0; i < pcx.columns; ++i)
        if (line[size_t(i / 8)] & (0x80 >> (i % 8))) row[size_t(i)] = int16_t(row[size_t(i)] + (1 << k));
    }
    return true;
  }
  const bool raw = pcx.bitsPerPixel == 8 && pcx.encoding == 0;
  if (!DecodePcxPlaneLine(in, raw, line.data(), n)) return false;
  if (pcx.bitsPerPixel == 4) {
    for (int32_t i = 0; i < pcx.columns; ++i) {
      const uint8_t b = line[size_t(i / 2)];
      row[size_t(i)] = int16_t(i % 2 == 0 ? b >> 4 : b & 15);
    }
  } else {
    for (int32_t i = 0; i < pcx.columns; ++i) row[size_t(i)] = line[size_t(i)];
  }
  return true;
}

// The file name without folder and extension, at most 8 characters, as the
// relief's short name.
void SetPictureShortName(TReliefHeader& h, const std::string& name) {
  std::string bare = GetNameWithoutExt(name);
  const size_t slash = bare.find_last_of("\\/:");
  if (slash != std::string::npos) bare = bare.substr(slash + 1);
  bare = bare.substr(0, 8);
  std::memset(h.shortName, 0, sizeof h.shortName);
  h.shortName[0] = uint8_t(bare.size());
  std::memcpy(h.shortName + 1, bare.data(), bare.size());
}

float StepOfDpi(uint16_t dpi) { return dpi == 0 ? 1.0f : float(25.4 / dpi); }

// --- grey pictures ---------------------------------------------------------------------------
// A picture the decoder could not read, or larger than a relief: its box.
bool GreyPictureTaken(const std::string& name, const TCellMatrix& m) {
  if (m.width <= 0 || m.height <= 0) {
    ShowPictureRefusalBox(name, kPictureFaultDamaged);
    return false;
  }
  if (m.width > kMaxReliefCellsPerRow || m.height > kMaxReliefRows) {
    ShowPictureRefusalBox(name, kPictureFaultTooLarge, 0, m.width > kMaxReliefCellsPerRow ? kMaxReliefCellsPerRow : kMaxReliefRows);
    return false;
  }
  return true;
}

void LoadGreyMatrixOfKind(const std::string& name, int kind, TCellMatrix& m) {
  if (kind == 0) LoadBmpGreyMatrix(name, true, m);
  else if (kind == 1) LoadGifGreyMatrix(name, true, m);
  else LoadJpegGreyMatrix(name, true, m);
}

// A BMP's pixels per metre (below 1 taken as 1) as mm steps, divided by 10
// while the picture would be longer than 10 m.
void BmpPictureSteps(const std::string& name, int32_t width, int32_t height, float& stepX, float& stepY) {
  uint8_t head[54] = {};
  int32_t ppmX = 1, ppmY = 1;
  if (ReadFileBytes(name, head, sizeof head)) {
    ppmX = std::max(1, PicLe32(head + 38));
    ppmY = std::max(1, PicLe32(head + 42));
  }
  double sx = 1000.0 / ppmX, sy = 1000.0 / ppmY;
  while (width * sx > 10000.0 || height * sy > 10000.0) {
    sx /= 10.0;
    sy /= 10.0;
  }
  stepX = float(sx);
  stepY = float(sy);
}

void JpegPictureSteps(const std::string& name, float& stepX, float& stepY) {
  stepX = stepY = kJpegDefaultStep;
  std::vector<uint8_t> bytes;
  // The APP0 segment leads the file: its first 256 kB are enough.
  if (!plat::ReadWholeFile(name, bytes, 256 * 1024)) {
    // A larger file: its start.
    bytes.assign(256 * 1024, 0);
    if (!ReadFileBytes(name, bytes.data(), int32_t(bytes.size()))) return;
  }
  uint16_t dx = 0, dy = 0;
  if (!ReadJfifDensity(bytes.data(), bytes.size(), dx, dy)) return;
  if (dx != 0) stepX = float(25.4 / dx);
  if (dy != 0) stepY = float(25.4 / dy);
}

// The grid steps of a grey picture by its kind; GIF (and every kind of the
// float relief but BMP) so that the longer side measures 100 mm; a side of
// one pixel is 100 mm.
void GreyPictureSteps(const std::string& name, int kind, int32_t w, int32_t h, bool sideOf100, float& sx,
                      float& sy) {
  if (kind == 0) {
    BmpPictureSteps(name, w, h, sx, sy);
  } else if (kind == 1 || sideOf100) {
    sx = sy = float(100.0 / std::max(1, std::max(w, h) - 1));
  } else {
    JpegPictureSteps(name, sx, sy);
  }
}

// --- commands -------------------------------------------------------------------------------
struct TPictureImportRow {
  const char* extension;
  int kind;       // ReadPictureAsRelief's kind; -1 the PCX reader
  bool zoomAll;   // the view shows the whole relief afterwards
};
constexpr TPictureImportRow kPictureImports[] = {
    {".BMP", 0, true}, {".PCX", -1, false}, {".GIF", 1, true}, {".JPG", 2, true}, {".JPEG", 2, true},
};

std::string AskPictureFile(int kind) {
  return ChooseFileInKeptFolder(kPictureFolderBlock, "", kind, 0);
}

// After a reader: the relief it made, or the old one back.
bool KeepPictureReliefOrRestore(bool made) {
  if (made && IsReliefFileNonEmpty(CurrentReliefName)) return true;
  if (PictureReliefMovedToBackup) RestoreReliefFromBackup();
  return false;
}

}  // namespace

// --- PCX ------------------------------------------------------------------------------------
bool ParsePcxHead(const uint8_t* head, size_t size, TPcxHead& pcx) {
  pcx = TPcxHead{};
  if (size < size_t(kPcxHeaderBytes) || head[0] != 10) return false;
  pcx.encoding = head[2];
  pcx.bitsPerPixel = head[3];
  pcx.planes = head[65];
  pcx.bytesPerLine = PicLe16(head + 66);
  pcx.resolutionX = PicLe16(head + 12);
  pcx.resolutionY = PicLe16(head + 14);
  const int32_t xmin = PicLe16(head + 4), ymin = PicLe16(head + 6);
  const int32_t xmax = PicLe16(head + 8), ymax = PicLe16(head + 10);
  if (xmax < xmin || ymax < ymin) return false;
  pcx.rows = ymax - ymin + 1;
  int32_t width = xmax - xmin + 1;
  int32_t lineCells = 0;  // cells one plane line holds
  switch (pcx.bitsPerPixel) {
    case 1:
      if (pcx.planes < 1 || pcx.planes > 4) return false;
      width = (width + 7) / 8 * 8;
      lineCells = pcx.bytesPerLine * 8;
      break;
    case 4:
      if (pcx.planes != 1) return false;
      width = (width + 1) / 2 * 2;
      lineCells = pcx.bytesPerLine * 2;
      break;
    case 8:
      if (pcx.planes != 1) return false;
      lineCells = pcx.bytesPerLine;
      break;
    default:
      return false;
  }
  pcx.columns = width;
  // The rounded width must lie in one plane line.
  if (lineCells < pcx.columns) return false;
  return pcx.columns <= kMaxReliefCellsPerRow && pcx.rows <= kMaxReliefRows;
}

namespace {

// The rows of a PCX shown while they are read: scaled down (never up) to fit
// the graphic window.
void StartPcxRowPreview(TReliefRowPreview& preview, int32_t rows, int32_t cells, int16_t highest) {
  const double w = double(DrawingArea.x2 - DrawingArea.x1) / cells;
  const double h = double(DrawingArea.y2 - DrawingArea.y1) / rows;
  preview.scale = std::min({1.0, w, h});
  preview.Lay(cells, int(std::trunc(cells * preview.scale)), 0, highest);
}

}  // namespace

bool ReadPcxAsRelief(const std::string& pcxName, const std::string& reliefName) {
  TFileRec in{};
  if (!OpenExistingFileChecked(in, pcxName, 1, 0)) return false;
  uint8_t head[kPcxHeaderBytes] = {};
  TPcxHead pcx;
  const bool headRead = ReadBlockLongChecked(in, head, kPcxHeaderBytes) == kPcxHeaderBytes;
  if (!headRead || !ParsePcxHead(head, sizeof head, pcx)) {
    CloseFileChecked(in);
    ShowPictureRefusalBox(pcxName, headRead ? kPictureFaultDamaged : kPictureFaultEndsEarly);
    return false;
  }
  const int16_t levels = int16_t(pcx.bitsPerPixel == 1 ? (1 << pcx.planes) - 1 : pcx.bitsPerPixel == 4 ? 15 : 255);
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(pcx.rows), uint16_t(pcx.columns), 0, levels, StepOfDpi(pcx.resolutionX),
                    StepOfDpi(pcx.resolutionY), 0.01f, 0, 0, 0, "PCX");
  SetPictureShortName(h, pcxName);
  TPictureReliefOut out;
  if (!OpenPictureRelief(out, reliefName, h)) {
    CloseFileChecked(in);
    return false;
  }
  auto stream = std::make_unique<TPcxStream>();
  stream->file = &in;
  std::vector<uint8_t> line(pcx.bytesPerLine);
  std::vector<int16_t> row(static_cast<size_t>(pcx.columns));
  TReliefRowPreview preview;
  StartPcxRowPreview(preview, pcx.rows, pcx.columns, levels);
  StartProgressBar(pcx.rows);
  for (int32_t r = 0; r < pcx.rows; ++r) {
    if (!DecodePcxLine(*stream, pcx, line, row)) {
      ShowPictureRefusalBox(pcxName, stream->filled <= 0 ? kPictureFaultEndsEarly : kPictureFaultDamaged, r);
      break;
    }
    preview.Row(row.data(), r);
    if (!WritePictureReliefRow(out, row.data())) break;
    ShowProgressStep(r + 1);
    if (PictureRowsStopped()) break;
  }
  ClearProgressBox();
  FlushPictureRelief(out);
  const int16_t highest = pcx.bitsPerPixel == 1 ? levels : std::max<int16_t>(0, out.highest);
  SetReliefCellRange(out.h, 0, out.rowsWritten > 0 ? highest : 0);
  ClosePictureRelief(out);
  CloseFileChecked(in);
  return out.rowsWritten > 0;
}

// --- 8-bit BMP ------------------------------------------------------------------------------
bool ReadBmp8AsRelief(const std::string& bmpName, const std::string& reliefName) {
  if (FloatReliefMode) {
    ConvertBmpToFloatRelief(bmpName, kFloatWorkReliefName);
    return QuietFileError == 0;
  }
  TFileRec in{};
  if (!OpenExistingFileChecked(in, bmpName, 1, 0)) return false;
  std::vector<uint8_t> head(kBmp8HeadSize, 0);
  const bool headRead = ReadBlockLongChecked(in, head.data(), kBmp8HeadSize) == kBmp8HeadSize;
  const int64_t fileBytes = GetFileSizeChecked(in);
  const int32_t width = PicLe32(&head[18]), height = PicLe32(&head[22]);
  const int32_t dataOffset = PicLe32(&head[10]);
  const int64_t rowBytes = (int64_t(width) + 3) / 4 * 4;
  const bool fits = headRead && head[0] == 'B' && head[1] == 'M' && PicLe16(&head[26]) == 1 &&
                    PicLe16(&head[28]) == 8 && PicLe32(&head[30]) == 0 && width >= 1 &&
                    width <= kBmp8MaxWidth && height >= 1 && height <= kMaxReliefRows && dataOffset >= 54 &&
                    int64_t(dataOffset) + rowBytes * height <= fileBytes;
  if (!fits) {
    CloseFileChecked(in);
    const bool shortData = headRead && int64_t(dataOffset) + rowBytes * height > fileBytes;
    ShowPictureRefusalBox(bmpName, !headRead || shortData ? kPictureFaultEndsEarly : kPictureFaultDamaged);
    return false;
  }
  const int32_t ppmX = std::max(1, PicLe32(&head[38])), ppmY = std::max(1, PicLe32(&head[42]));
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(height), uint16_t(width), 0, 255, float(1000.0 / ppmX), float(1000.0 / ppmY),
                    0.01f, 0, 0, 0, bmpName);
  TPictureReliefOut out;
  if (!OpenPictureRelief(out, reliefName, h)) {
    CloseFileChecked(in);
    return false;
  }
  std::vector<uint8_t> line(size_t(rowBytes), 0);
  std::vector<int16_t> row(static_cast<size_t>(width));
  StartProgressBar(height);
  for (int32_t k = 0; k < height; ++k) {
    plat::Seek(in, dataOffset + int64_t(height - 1 - k) * rowBytes);  // the top row is stored last
    if (CheckIoResult() != 0 || ReadBlockLongChecked(in, line.data(), int32_t(rowBytes)) != rowBytes) break;
    for (int32_t i = 0; i < width; ++i) row[size_t(i)] = line[size_t(i)];
    if (!WritePictureReliefRow(out, row.data())) break;
    ShowProgressStep(k + 1);
    if (PictureRowsStopped()) break;
  }
  ClearProgressBox();
  FlushPictureRelief(out);
  if (out.rowsWritten > 0) SetReliefCellRange(out.h, out.lowest, out.highest);
  ClosePictureRelief(out);
  CloseFileChecked(in);
  return out.rowsWritten > 0;
}

// --- grey pictures ---------------------------------------------------------------------------
bool ReadJfifDensity(const uint8_t* data, size_t size, uint16_t& densityX, uint16_t& densityY) {
  densityX = densityY = 0;
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or the scan: no APP0 before it
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const size_t length = PicBe16(data + at + 2);
    if (length < 2) return false;
    const size_t dataAt = at + 4;
    size_t dataBytes = std::min<size_t>(length - 2, size_t(kJfifSegmentMax));
    dataBytes = std::min(dataBytes, size - dataAt);
    if (marker == 0xE0 && dataBytes >= 12) {
      densityX = PicBe16(data + dataAt + 8);
      densityY = PicBe16(data + dataAt + 10);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

bool ReadPictureAsRelief(const std::string& pictureName, int kind, const std::string& reliefName) {
  if (FloatReliefMode) return ReadPictureAsFloatRelief(pictureName, kind, reliefName);
  if (!TestPlainFileExists(pictureName)) return false;
  TCellMatrix m;
  LoadGreyMatrixOfKind(pictureName, kind, m);
  if (!GreyPictureTaken(pictureName, m)) return false;
  assert(m.cells.size() == size_t(m.width) * size_t(m.height));
  float sx = 1, sy = 1;
  GreyPictureSteps(pictureName, kind, m.width, m.height, false, sx, sy);
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(m.height), uint16_t(m.width), 0, 25500, sx, sy, 0.001f, 0, 0, 0, pictureName);
  TPictureReliefOut out;
  if (!OpenPictureRelief(out, reliefName, h)) return false;
  std::vector<int16_t> row(static_cast<size_t>(m.width));
  StartProgressBar(m.height);
  for (int32_t r = 0; r < m.height; ++r) {
    for (int32_t i = 0; i < m.width; ++i) row[size_t(i)] = int16_t(m.At(i, r));
    if (!WritePictureReliefRow(out, row.data())) break;
    ShowProgressStep(r + 1);
    if (PictureRowsStopped()) break;
  }
  ClearProgressBox();
  FlushPictureRelief(out);
  if (out.rowsWritten > 0) {
    out.h.zUnit = out.highest < 256 ? 0.02f : 0.0002f;
    SetReliefCellRange(out.h, out.lowest, out.highest);
  }
  ClosePictureRelief(out);
  return out.rowsWritten > 0;
}

bool ReadPictureAsFloatRelief(const std::string& pictureName, int kind, const std::string& reliefName) {
  if (!TestPlainFileExists(pictureName)) return false;
  TCellMatrix m;
  LoadGreyMatrixOfKind(pictureName, kind, m);
  if (!GreyPictureTaken(pictureName, m)) return false;
  float sx = 1, sy = 1;
  GreyPictureSteps(pictureName, kind, m.width, m.height, true, sx, sy);
  const uint16_t largest = m.cells.empty() ? 0 : *std::max_element(m.cells.begin(), m.cells.end());
  const float zUnit = largest < 256 ? 0.02f : 0.0002f;
  TReliefHeader h;
  BuildFloatReliefHeader(h, uint16_t(m.height), m.width, sx, sy, 0, 0, pictureName);
  h.lowestCell = 0;
  h.highestCell = int16_t(largest);
  h.zUnit = zUnit;
  h.lowestHeight = 0;
  h.highestHeight = zUnit * float(largest);
  // Columns beyond what the header holds are left out (the step was widened).
  const int32_t stored = h.cellsPerRow;
  plat::TPasFile f{};
  QuietFileError = 0;
  plat::Assign(f, reliefName);
  RewriteFileQuiet(f, 1);
  if (QuietFileError != 0) return false;
  uint32_t moved = 0;
  BlockWriteQuiet(f, &h, kReliefHeaderBytes, moved);
  bool whole = moved == uint32_t(kReliefHeaderBytes);
  std::vector<float> row(static_cast<size_t>(stored));
  int32_t rowsWritten = 0;
  StartProgressBar(m.height);
  for (int32_t r = 0; whole && r < m.height; ++r) {
    for (int32_t i = 0; i < stored; ++i) row[size_t(i)] = float(m.At(i, r)) * zUnit;
    BlockWriteQuiet(f, row.data(), uint32_t(stored) * 4, moved);
    whole = moved == uint32_t(stored) * 4;
    if (!whole) break;
    ++rowsWritten;
    ShowProgressStep(r + 1);
    if (PollEscapeAbort()) {
      QuietFileError = 1;
      break;
    }
  }
  ClearProgressBox();
  if (rowsWritten != h.rows) {
    h.rows = uint16_t(rowsWritten);
    plat::Seek(f, 0);
    (void)plat::IoResult();
    BlockWriteQuiet(f, &h, kReliefHeaderBytes, moved);
  }
  CloseFileQuiet(f);
  return rowsWritten > 0;
}

// --- commands -------------------------------------------------------------------------------
namespace {

// A picture the colour table or the import does not read: the box names it
// and says why (message 26, the name, the reason, then what stays).
void ShowPictureKindRefused(const std::string& name, int16_t reason, bool reliefStays) {
  ShowTitledMessage(GetMessageLine(kMsgPictureUnreadable) + ":\r\n" + name + "\r\n" + GetMessageLine(reason) +
                    (reliefStays ? "\r\n" + GetMessageLine(kMsgPictureReliefUnchanged) : std::string()));
}

void ShowColourTableRefused(const std::string& name, const TPictureRefusal& refusal) {
  LastPictureRefusal = refusal;
  ShowTitledMessage(PictureRefusalHead(name, refusal));
}

}  // namespace

bool ImportPictureFileAsRelief(const std::string& name) {
  if (name.empty()) return false;
  DeleteObjectReliefCopies();
  std::string extension;
  GetFileNamePart(name, 'E', extension);
  UpperCaseString(extension);
  const TPictureImportRow* row = nullptr;
  for (const TPictureImportRow& r : kPictureImports)
    if (extension == r.extension) row = &r;
  if (row == nullptr) {
    ShowPictureKindRefused(name, kMsgPictureKindNotRead, true);
    return false;
  }
  PictureReliefMovedToBackup = false;
  const bool made = row->kind < 0 ? ReadPcxAsRelief(name, CurrentReliefName)
                                  : ReadPictureAsRelief(name, row->kind, CurrentReliefName);
  if (!KeepPictureReliefOrRestore(made)) return false;
  if (row->zoomAll) ZoomToAll("", kPictureReliefViewKind);
  ResizeReliefByDialog('M');
  FitWorkAreaToRelief();
  return true;
}

bool ImportPictureAsRelief() { return ImportPictureFileAsRelief(AskPictureFile(kPictureDataKind)); }

void ImportPcxAsRelief() {
  const std::string chosen = AskPictureFile(kPcxDataKind);
  if (chosen.empty()) return;
  DeleteObjectReliefCopies();
  PictureReliefMovedToBackup = false;
  if (!KeepPictureReliefOrRestore(ReadPcxAsRelief(chosen, CurrentReliefName))) return;
  ResizeReliefByDialog('M');
}

// --- the colour table -----------------------------------------------------------------------
bool WriteBmpColourTable(const std::string& bmpName, const std::string& textName) {
  // The palette lies behind the info header, whatever its size; only a
  // picture of 8 bits per pixel has one of up to 256 colours.
  constexpr int32_t kFileHead = 14, kLeastInfoHead = 40, kLargestInfoHead = 124, kTableEntries = 256;
  const int64_t size = plat::FileSizeBytes(bmpName);
  std::vector<uint8_t> head(size_t(std::clamp<int64_t>(size, 0, kFileHead + kLargestInfoHead + 4 * kTableEntries)));
  if (head.size() < size_t(kFileHead + kLeastInfoHead) || !ReadFileBytes(bmpName, head.data(), int32_t(head.size()))) {
    ShowColourTableRefused(bmpName, TPictureRefusal{head.empty() ? kPictureFaultUnreadable : kPictureFaultEndsEarly});
    return false;
  }
  const int32_t infoHead = PicLe32(&head[14]);
  if (head[0] != 'B' || head[1] != 'M' || infoHead < kLeastInfoHead || infoHead > kLargestInfoHead) {
    ShowColourTableRefused(bmpName, TPictureRefusal{kPictureFaultDamaged});
    return false;
  }
  const int32_t bits = PicLe16(&head[28]);
  if (bits != 8) {
    ShowColourTableRefused(bmpName, TPictureRefusal{kPictureFaultDepth, bits});
    return false;
  }
  const int32_t used = PicLe32(&head[46]);
  const int32_t entries = used <= 0 || used > kTableEntries ? kTableEntries : used;
  const size_t palette = size_t(kFileHead + infoHead);
  if (head.size() < palette + 4 * size_t(entries)) {
    ShowColourTableRefused(bmpName, TPictureRefusal{kPictureFaultEndsEarly});
    return false;
  }
  std::string text;
  char line[32];
  for (int i = 0; i < kTableEntries; ++i) {
    const uint8_t none[4] = {0, 0, 0, 0};
    const uint8_t* e = i < entries ? &head[palette + 4 * size_t(i)] : none;  // beyond the palette: 0
    std::snprintf(line, sizeof line, "%3d %3d %3d %3d\r\n", i, e[0], e[1], e[2]);
    text += line;
  }
  TWholeFileSave out;
  if (!BeginWholeFileSaveOrTell(out, textName)) return false;
  const bool written = PutWholeFileBytes(out, text.data(), uint32_t(text.size()));
  if (!FinishWholeFileSave(out, written)) {
    ShowWholeFileSaveFailure(out);
    return false;
  }
  return true;
}

void DumpBmpColourTable() {
  ShowPromptLine(1, "Farbtabelle aus BMP 256bit", 260, 274);
  const std::string chosen = AskPictureFile(kPictureDataKind);
  std::string extension;
  GetFileNamePart(chosen, 'E', extension);
  UpperCaseString(extension);
  if (!chosen.empty() && extension != ".BMP") ShowPictureKindRefused(chosen, kMsgColourTableBmpOnly, false);
  if (!chosen.empty() && extension == ".BMP") {
    if (!plat::FolderExists("help")) plat::CreateFolder("help");
    if (!plat::FolderExists(kColourTableFolder)) plat::CreateFolder(kColourTableFolder);
    (void)plat::IoResult();
    WriteBmpColourTable(chosen, kColourTableName);
  }
  RestoreGraphicArea();
}

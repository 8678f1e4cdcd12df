// Scanner height data: the reader, the writer and the two menu commands.
#include "relief/machining/scanner_height_data.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "platform/full_disk.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_transforms.h"
#include "relief/machining/relief_surface_export.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "model/vector_records.h"
#include "view/redraw.h"

namespace {

constexpr double kScannerMinStep = 0.00001, kScannerMaxStep = 100;
// Limits in millimetres; the file's FullRange is divided by 1000 before it is compared with them.
constexpr double kScannerMinRangeMm = 0.00001, kScannerMaxRangeMm = 1000;
// Keeps both counts within the uint16_t to which they are cast for the relief header.
constexpr double kScannerMaxCount = 65534;
constexpr int32_t kScannerTopValue = 32767;
constexpr uint64_t kScannerMaxFileBytes = uint64_t(1) << 32;
constexpr int kScannerOwnExtensionKind = 0;
constexpr uint8_t kScannerReliefViewKind = 7;

// The first run of "+-.0-9E" in the text as a number; false when there is
// none or it is not one.
bool ScannerNumber(const std::string& text, double& value) {
  // A lower-case e or a comma ends the run: "1e5" reads as 1 and "0,5" as 0. Text after the number
  // does no harm, so "123 / 50" gives 123.
  auto inRun = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E'; };
  size_t a = 0;
  while (a < text.size() && !inRun(text[a])) ++a;
  size_t b = a;
  while (b < text.size() && inRun(text[b])) ++b;
  if (a == b) return false;
  const std::string run = text.substr(a, b - a);
  char* end = nullptr;
  value = std::strtod(run.c_str(), &end);
  // The whole run must be one number, which refuses "12-5", and an exponent too large for a double
  // is refused as not finite.
  return end == run.c_str() + run.size() && std::isfinite(value);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Lines of the bytes, up to LF, CR dropped.
struct TScannerLines {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  // Returns false only when no bytes are left. An empty line is returned as such, and a last line
  // without LF still counts as a line.
  bool Next(std::string& line) {
    if (at >= bytes.size()) return false;
    line.clear();
    while (at < bytes.size() && bytes[at] != '\n') {
      if (bytes[at] != '\r') line += char(bytes[at]);
      ++at;
    }
    ++at;
    return true;
  }
};

std::string ScannerFixed4(double x) { return FormatRealText(0, 4, float(x)); }

}  // namespace

// Returns 0 or an error code. The header lines are read up to "**", then checked as a whole, and
// only then are the values read. After an error h and cells may be partly filled and must not be
// used.
int16_t ParseScannerData(const std::vector<uint8_t>& bytes, TReliefHeader& h, std::vector<int16_t>& cells) {
  cells.clear();
  if (bytes.size() < 2) return kScannerFileTooSmall;
  // The steps have a default and may be missing from the file. The counts and the range start at
  // 0, which the check after the header refuses, so these must be present.
  double stepX = 0.001, stepY = 0.001, rows = 0, cols = 0, rangeMm = 0;
  TScannerLines lines{bytes};
  std::string line;
  struct TKey {
    const char* key;
    double* value;
    double min, max;
    bool count;
  };
  double rangeUm = 0;
  // The limits of FullRange stay 0 here because it is stored in other units and has its own check
  // below. When a key occurs twice, the later line wins.
  const TKey keys[] = {
      {"ScanXStep=", &stepX, kScannerMinStep, kScannerMaxStep, false},
      {"ScanYStep=", &stepY, kScannerMinStep, kScannerMaxStep, false},
      {"FullRange=", &rangeUm, 0, 0, false},
      {"NumberDataLines=", &rows, 1, kScannerMaxCount, true},
      {"NumberDataInLine=", &cols, 1, kScannerMaxCount, true},
  };
  while (lines.Next(line)) {
    if (StartsWith(line, "**")) break;
    for (const TKey& k : keys) {
      if (!StartsWith(line, k.key)) continue;
      double v = 0;
      if (!ScannerNumber(line.substr(std::strlen(k.key)), v)) return kScannerBadHeader;
      if (k.value == &rangeUm) {
        if (!(v / 1000 >= kScannerMinRangeMm && v / 1000 < kScannerMaxRangeMm)) return kScannerBadHeader;
        rangeMm = v / 1000;
      } else {
        // Rounded before the limits are tested, so 0.6 passes as a count of 1 and 0.4 is refused.
        if (k.count) v = std::nearbyint(v);
        if (!(v >= k.min && v <= k.max)) return kScannerBadHeader;
      }
      *k.value = v;
      break;
    }
  }
  if (rows < 1 || cols < 1 || !(rangeMm >= kScannerMinRangeMm && rangeMm <= kScannerMaxRangeMm))
    return kScannerBadHeader;
  // A row longer than a relief row can hold is refused, not cut.
  if (cols > kMaxReliefCellsPerRow) return kScannerBadHeader;
  // Every value takes at least two bytes: a file too short for the counts
  // ends early whatever it holds, before any memory is taken for it.
  if (rows * cols * 2 > double(bytes.size())) return kScannerDataShort;
  const float zUnit = ChooseZUnitForRange(float(rangeMm));
  // Relief cell units per scanner unit. With a range of 5 mm and a zUnit of 0.001, the value 32767
  // becomes cell 5000 and 16384 becomes 2500.
  const double perValue = rangeMm / kScannerTopValue / zUnit;
  const int16_t highest = SaturateCell(int32_t(std::nearbyint(kScannerTopValue * perValue)));
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, highest, float(stepX), float(stepY), zUnit, 0, 0, 0, "");
  h.kind = 2;
  h.cellFormat = 0;
  h.lowestHeight = 0;
  // Like highest above, this is the top of the scanner's range, not the highest value found in the
  // data, which has not been read yet.
  h.highestHeight = float(rangeMm);
  const size_t n = size_t(rows) * size_t(cols);
  cells.reserve(n);
  StartProgressBar(int32_t(rows));
  // One value per line, row after row. Blank lines do not count, and lines after the last expected
  // value are ignored.
  while (cells.size() < n) {
    if (!lines.Next(line)) return kScannerDataShort;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    double v = 0;
    if (!ScannerNumber(line, v)) return kScannerDataShort;
    // Clamped before the conversion to an integer, so negative values become 0 and oversized ones
    // the full range.
    v = std::clamp(v, 0.0, double(kScannerTopValue));
    cells.push_back(SaturateCell(int32_t(std::nearbyint(v * perValue))));
    if (cells.size() % size_t(cols) == 0) AdvanceProgressBar(int32_t(cells.size() / size_t(cols)));
  }
  return 0;
}

// Reports through ErrorCode, 0 meaning success. The relief file is not touched until the whole
// scanner file has been parsed without error.
void ReadScannerFile(const std::string& scannerName, const std::string& reliefName) {
  ErrorCode = 0;
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(scannerName, bytes, kScannerMaxFileBytes)) {
    ErrorCode = kScannerCannotOpen;
    return;
  }
  TReliefHeader h{};
  std::vector<int16_t> cells;
  const int16_t code = ParseScannerData(bytes, h, cells);
  if (code != 0) {
    ErrorCode = code;
    return;
  }
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 2);
  TWholeFileSave save;
  save.durable = false;  // a work file
  if (!BeginWholeFileSave(save, reliefName, WholeFileTempName(reliefName)) ||
      !PutWholeFileBytes(save, out.data(), uint32_t(out.size())) || !FinishWholeFileSave(save, true)) {
    // A code already set while saving is more exact and is kept; 1011 only fills in when there is
    // none.
    if (ErrorCode == 0) ErrorCode = 1011;
  }
}

// Returns 0 with the text in out, or the number of the message that tells why the relief cannot be
// written. The header lines are followed by one line per cell, in cell order.
int16_t BuildScannerText(const TReliefHeader& h, const std::vector<int16_t>& cells, const std::string& date,
                         const std::string& time, std::string& out) {
  assert(cells.size() == size_t(h.rows) * h.cellsPerRow);
  const double top = double(float(h.highestCell) * h.zUnit) * 1000.0;
  // The range is rounded up to a whole number so that the highest cell cannot exceed it. The small
  // allowance keeps a product such as 5000.000001 from becoming 5001.
  const double fullRange = std::ceil(top - 1e-9 * std::fabs(top));
  // A highest cell of 0 or below gives no range, and the scale further down would divide by zero.
  if (!(fullRange > 0)) return kMsgScannerNoRange;
  // A range the reader refuses is not written (far beyond it, no integer
  // holds the range's number).
  if (!(fullRange / 1000 < kScannerMaxRangeMm)) return kMsgScannerRangeTooLarge;
  out.clear();
  auto line = [&out](const std::string& s) {
    out += s;
    out += "\r\n";
  };
  const long range = long(fullRange);
  line("Date=" + date);
  line("Time=" + time);
  line("FileType=ASCIIFile");
  line("Info1=filtered");
  line("Info2=minintensity 1");
  line("Info3=0");
  line("SavedData=10010000");
  line("PositionData=False");
  line("SeperationChar=/");
  line("DataType=IntegerData");
  line("ScanX=" + ScannerFixed4(double(h.cellsPerRow) * h.stepX));
  line("ScanY=" + ScannerFixed4(double(h.rows) * h.stepY));
  line("ScanXStep=" + ScannerFixed4(h.stepX));
  line("ScanYStep=" + ScannerFixed4(h.stepY));
  line("ScanMinDistVal=0.0000");
  line("ScanMaxDistVal=" + ScannerFixed4(double(range)));
  line("SampleRate=100");
  line("Average=1");
  line("FullRange=" + std::to_string(range));
  line("VisibleDataRow=0");
  line("NumberDataLines=" + std::to_string(h.rows));
  line("NumberDataInLine=" + std::to_string(h.cellsPerRow));
  line("InvalidData=0");
  line("Mirror=0");
  line("Flip=1");
  line("Rotate=0");
  line("**");
  // Scanner units per cell unit, the reverse of perValue in ParseScannerData. With a zUnit of
  // 0.001 and a highest cell of 5000 the scale is 6.5534, so cell 1000 is written as 6553 and cell
  // 5000 as 32767.
  const double scale = double(h.zUnit) * kScannerTopValue / (fullRange / 1000);
  // Cells without height are written at the relief's lowest height: after
  // the mirror, the deepest value.
  for (int16_t c : cells) {
    const int16_t v = c == kNoHeightCell ? h.highestCell : c;
    // ParseScannerData takes only the first number of the line, so the part after the slash is not
    // read back.
    line(std::to_string(long(std::nearbyint(double(v) * scale))) + " / 50");
  }
  return 0;
}

// The text is built completely in memory before the scanner file is written, so a relief that is
// refused leaves an existing file of that name as it was.
bool WriteScannerFile(const std::string& reliefName, const std::string& scannerName) {
  TReliefHeader h{};
  std::vector<int16_t> cells;
  int32_t wholeRows = 0;
  if (!ReadRelief16Cells(reliefName, h, cells, wholeRows)) return false;
  // A relief file that ends inside its rows: error 1, no half file.
  if (wholeRows < h.rows) {
    ErrorCode = kScannerDataShort;
    return false;
  }
  uint16_t year, month, day, weekday, hours, minutes, seconds, hundredths;
  GetDateAndWeekday(year, month, day, weekday);
  GetTimeOfDay(hours, minutes, seconds, hundredths);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned(day), unsigned(month), unsigned(year));
  std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned(hours), unsigned(minutes), unsigned(seconds));
  std::string text;
  if (const int16_t refusal = BuildScannerText(h, cells, date, time, text); refusal != 0) {
    ShowMessageNumber(refusal);
    return false;
  }
  return SaveWholeFileBytes(scannerName, text.data(), text.size());
}

void ImportScannerHeightData() {
  const std::string chosen = ChooseFileInKeptFolder(kRelief50FolderBlock, kScannerExtension, kScannerOwnExtensionKind,
                                                    0);
  if (chosen.empty()) return;
  ImportScannerFileAsRelief(chosen);
}

// The scanner data goes through the milling relief file and is mirrored from there into the
// current relief. The renaming comes first, because that last step writes under the current
// relief's name.
void ImportScannerFileAsRelief(const std::string& chosen) {
  RenameReliefToBackup();
  DeleteObjectReliefCopies();
  ReadScannerFile(chosen, kMillingReliefName);
  if (ErrorCode != 0) {
    ShowTitledMessage(kScannerImportFailed);
    // The message has told the user, so the code is cleared before the restore and the redraw,
    // which should not start with an old error.
    ErrorCode = 0;
    // The current relief went to its backup: it comes back, not lost.
    RestoreReliefFromBackup();
  } else {
    // The export applies the same mirror before writing, so heights keep their sense when a relief
    // is exported and read back.
    TransformReliefRows(kMillingReliefName, CurrentReliefName, kMirrorZ);
  }
  RedrawFileInView("", CurrentViewExtent, kScannerReliefViewKind);
}

void ExportReliefAsScannerFile(const std::string& chosen) {
  // The mirrored relief is a work file on the way to the scanner file: when
  // it cannot be written (a full disk), neither can the scanner file. That
  // is told once, naming the file the user chose, whose old content stays.
  const uint64_t fullDiskWrites = plat::gFullDiskWrites;
  if (TransformReliefRowsQuiet(CurrentReliefName, kMillingReliefName, kMirrorZ) == 2) {
    if (plat::gFullDiskWrites != fullDiskWrites || LastIoFailure == 101) {
      ShowDiskFullForSave(chosen);
    } else {
      ShowMessageNumber(8);  // another write failure of the work file
      ErrorCode = 0;
    }
    return;
  }
  WriteScannerFile(kMillingReliefName, chosen);
}

// An empty name means that no file was chosen, and the work file is then left alone too.
void ExportScannerHeightData() {
  const std::string chosen = ChooseFileInKeptFolder(kReliefExportFolderBlock, kScannerExtension,
                                                    kScannerOwnExtensionKind, 1);
  if (chosen.empty()) return;
  ExportReliefAsScannerFile(chosen);
}

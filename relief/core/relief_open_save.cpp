// Relief open and save, the packed writer, float conversions, range.
//
// Sections: commands; packed format; float conversions; range.
#include "relief/core/relief_open_save.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_file_check.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/info_window.h"
#include "ui/packed_relief_decoder.h"
#include "view/redraw.h"

namespace {

// Moves reliefs between the files a user chooses, the current relief and the float work relief.
// Opening first renames the current relief to its backup, then fills its place by the chosen
// file's extension and content; a refused file brings the backup back. Saving copies or packs the
// relief through a whole-file save, where the old target stays until the new file is complete.
// Unpacking to float hands decoded rows to a sink that converts them and gathers the height range
// for the final header. The quiet file calls report through the shared QuietFileError, the packed
// writer through its result.
constexpr int kDialogHrl = 6;
constexpr int kDialogHrpHrl = 13;
constexpr int kDialogFloatReliefs = 18;
constexpr int16_t kMsgNoReliefToSave = 7881;

// The relief in work holds a header with rows and cells, and a cell.
bool CurrentReliefHasCells() {
  if (FloatReliefMode) return FloatWorkReliefHasCells();
  // The file is tested for content before its header is read, so a missing or empty relief counts
  // as having no cells.
  if (!IsReliefFileNonEmpty(CurrentReliefName)) return false;
  TReliefHeader h;
  ReadReliefFileHeader(CurrentReliefName, h);
  return h.rows != 0 && h.cellsPerRow != 0;
}

// The result keeps its dot and is in capitals, so "part.hrp" gives ".HRP" and the comparisons
// below need only one spelling.
std::string Extension(const std::string& name) {
  std::string ext;
  GetFileNamePart(name, 'E', ext);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return ext;
}

void RedrawAfterLoad() {
  RedrawFileInView("", CurrentViewExtent, kReliefViewKind);
  CreateEmptyFile("RELAR1.TMR");
  UpdateWindowTitle(kVersionThousandths);
}

// A float relief chosen in 16-bit mode: its heights over 16-bit cells. One
// that cannot be read is refused and the current relief comes back.
bool LoadFloatReliefAsCurrent(const std::string& chosen) {
  TReliefGrid g;
  if (!LoadFloatReliefAs16(chosen, g) || !g.HasRows()) {
    // The failed read's error is cleared here, so that it does not pass for an error of the later
    // quiet file calls. The backup exists because OpenReliefFileAsCurrent renames the old relief
    // before it calls this.
    QuietFileError = 0;
    RestoreReliefFromBackup();
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  SaveReliefFile16(g, CurrentReliefName, false);
  return true;
}

// A relief file copied as it is: its header repaired in the copy. One that
// holds no whole row or lies beyond the limits is refused like an
// unreadable float relief; an empty file stays the empty relief it was.
bool RepairCopiedRelief(TReliefRepairs& repairs) {
  if (GetFileByteSizeQuiet(CurrentReliefName) <= 0) return true;
  if (RepairReliefFileHeader(CurrentReliefName, repairs)) return true;
  RestoreReliefFromBackup();
  ShowMessageNumber(kMsgNoData);
  return false;
}

// Low byte first, negative values in two's complement: -2 becomes FE FF.
void PutWord(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

// Writes the value's bytes as they lie in memory, so the type decides the item's length. Where
// PackHeader names no type, the header field's own type sets it; changing such a field changes the
// packed format.
template <typename T>
void PutItem(std::vector<uint8_t>& out, uint8_t tag, T value) {
  out.push_back(tag);
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// The text carries its length in byte 0 and its characters after it. A stored length of 12 with
// keep 8 writes the tag, 8 and the first eight characters; an empty text writes nothing, not even
// the tag.
void PutText(std::vector<uint8_t>& out, uint8_t tag, const uint8_t* text, int keep) {
  const int n = std::min<int>(text[0], keep);
  if (n == 0) return;
  out.push_back(tag);
  out.push_back(uint8_t(n));
  out.insert(out.end(), text + 1, text + 1 + n);
}

// Several fields are left out when they are 0, so a tag missing from the packed header stands for
// 0. The height range and the row table are not packed at all.
void PackHeader(const TReliefHeader& h, std::vector<uint8_t>& out) {
  if (h.kind != 0) PutItem<int16_t>(out, 1, h.kind);
  if (h.cellFormat != 0) PutItem<int16_t>(out, 2, h.cellFormat);
  PutItem(out, 3, h.rows);
  PutItem(out, 4, h.cellsPerRow);
  if (h.lowestCell != 0) PutItem(out, 5, h.lowestCell);
  PutItem(out, 6, h.highestCell);
  PutItem(out, 7, h.stepX);
  PutItem(out, 8, h.stepY);
  PutItem(out, 9, h.zUnit);
  if (h.originX != 0) PutItem(out, 10, h.originX);
  if (h.originY != 0) PutItem(out, 11, h.originY);
  if (h.originZ != 0) PutItem(out, 12, h.originZ);
  PutText(out, kPackedTagShortName, h.shortName, 8);
  PutText(out, kPackedTagComment, h.comment, 63);
  out.push_back(kPackedHeaderEnd);
}

// Float relief file of the decoded rows: heights in mm, the range from the
// heights, written with its header at the end.
struct TFloatFileSink : TPackedRowSink {
  plat::TPasFile out;
  TReliefHeader h{};
  std::vector<float> heights;
  // The range starts inverted, so a relief without a single height cell is still recognised by
  // high < low after the last row.
  float low = 10000.0f, high = -10000.0f;
  bool Begin(uint8_t (&raw)[kReliefHeaderSize]) override {
    std::memcpy(&h, raw, sizeof h);
    SanitizeReliefHeader(h);
    if (h.cellFormat == kRepairedCellFormat) h.cellFormat = 0;
    if (!ReliefWithinLimits(h)) return false;
    // This header takes up the room in front of the rows. Its height range is not known yet, so
    // DecodePackedReliefToFloat writes the header again after the last row.
    WriteReliefHeaderOfOpenFile(out, h);
    StartProgressBar(h.rows);
    return QuietFileError == 0;
  }
  bool Row(const std::vector<uint16_t>& row, int32_t cells) override {
    heights.resize(size_t(cells));
    for (int32_t i = 0; i < cells; ++i) {
      const int16_t c = int16_t(row[size_t(i)]);
      if (c == kNoHeightCell) {
        heights[size_t(i)] = kNoHeightFloat;
        continue;
      }
      // With origin 2 mm and unit 0.01 mm, cell 150 becomes 3.5 mm. No-height cells skip this step
      // and so do not widen the range.
      const float v = h.originZ + h.zUnit * float(c);
      heights[size_t(i)] = v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    uint32_t done = 0;
    // Counts are in floats, not bytes, because the file was opened with a record size of 4.
    BlockWriteQuiet(out, heights.data(), uint32_t(cells), done);
    return QuietFileError == 0 && done == uint32_t(cells);
  }
  void ShortRow() override { QuietFileError = 1; }
};

}  // namespace

// --- commands --------------------------------------------------------------------------------

uint8_t GetReliefSaveFormat() {
  uint8_t block58[kReliefSettingsBlockSize] = {};
  GetParamBlock(kReliefSettingsBlock, block58, sizeof block58);
  return block58[5];
}

void LoadReliefFromFileDialog() {
  const std::string chosen = ChooseFileInKeptFolder(kReliefFolderBlock, "",
                                                    FloatReliefMode ? kDialogFloatReliefs : kDialogHrpHrl, 0);
  if (chosen.empty()) return;
  OpenReliefFileAsCurrent(chosen);
}

bool OpenReliefFileAsCurrent(const std::string& chosen) {
  // Must come before anything is written under the current name: both refusal paths below restore
  // the relief from this backup.
  RenameReliefToBackup();
  // What the header repair changed is said once the relief is shown.
  TReliefRepairs repairs;
  bool opened = true;
  if (FloatReliefMode) {
    DeleteRoFilesQuiet();
    LoadFloatWorkReliefFrom(chosen);
  } else {
    DeleteObjectReliefCopies();
    if (Extension(chosen) == ".HRP") {
      DecodePackedReliefFile(chosen, CurrentReliefName);
    } else if (IsFloatReliefFile(chosen)) {
      // The repairs are listed from the chosen file itself, since the current relief is then
      // written anew from the loaded grid.
      ListReliefFileRepairs(chosen, repairs);
      opened = LoadFloatReliefAsCurrent(chosen);
    } else {
      CopyFileInBlocksWithProgress(chosen, CurrentReliefName);
      opened = RepairCopiedRelief(repairs);
    }
  }
  // Runs after a refusal too, when the restored relief has to be shown again.
  RedrawAfterLoad();
  if (opened) ShowReliefRepairs(chosen, repairs);
  return opened;
}

bool SaveReliefWithFileDialog() {
  // No relief (none made, or one a full disk left unwritten) is nothing to
  // save: said before the dialog, so that no file is offered for overwriting.
  if (!CurrentReliefHasCells()) {
    ShowTitledMessage(GetMessageText(kMsgNoReliefToSave, -39));
    return false;
  }
  int kind = kDialogFloatReliefs;
  if (!FloatReliefMode) {
    const uint8_t format = GetReliefSaveFormat();
    if (format > 1) return false;
    kind = format == 0 ? kDialogHrl : kDialogHrpHrl;
  }
  const std::string chosen = ChooseFileInKeptFolder(kReliefFolderBlock, "", kind, 1);
  if (chosen.empty()) return false;
  return SaveCurrentReliefAs(chosen);
}

bool SaveCurrentReliefAs(const std::string& target) {
  if (FloatReliefMode) return SaveFloatWorkReliefTo(target);
  if (Extension(target) == ".HRP") return WritePackedReliefFile(CurrentReliefName, target);
  return SaveFileCopyWhole(CurrentReliefName, target);
}

// --- packed format ---------------------------------------------------------------------------

void PackReliefRow(const int16_t* cells, int32_t count, std::vector<uint8_t>& out) {
  // Each pass of the outer loop looks ahead from index for one run, repeat or delta, and writes
  // it. For 100 100 100 105 107 107 107 107 the row becomes the row command, 100 as a word, 0x81
  // (two repeats), 0x41 with the bytes 5 and 2, then 0x82 (three repeats): 8 bytes instead of 16.
  out.push_back(kPackedRowPacked);
  if (count <= 0) return;
  PutWord(out, cells[0]);
  int32_t index = 1;
  while (index < count) {
    int32_t a = cells[index - 1];
    int n = 0, streak = 0;
    bool delta = false;
    for (int32_t i = index; i < count && n < kPackedRunMax; ++i) {
      const int32_t b = cells[i];
      // Only differences of -127 to 127 join a run, so each fits the signed byte of a delta item.
      if (std::abs(b - a) >= 128) break;
      if (b != a) {
        if (!delta && n > 0) break;  // a repeat run is under way
        delta = true;
        streak = 0;
      } else if (delta && streak > 0) {
        // A single equal cell stays in the delta run as a 0 byte, which is cheaper than ending the
        // run for it. At the second one, the equal cell already counted is taken back, so that the
        // repeat run starts with it. The run began with a differing cell, so n stays at least 1.
        n -= streak;  // two equal cells end the delta run and start a repeat run
        break;
      } else {
        ++streak;
      }
      ++n;
      a = b;
    }
    // The next cell lies 128 or more away, so it is written whole. That costs 3 bytes against 2
    // raw, which is why a restless row can outgrow its raw form.
    if (n == 0) {
      out.push_back(kPackedCellValue);
      PutWord(out, cells[index]);
      ++index;
    } else if (delta) {
      out.push_back(uint8_t(kPackedDeltaRun + n - 1));
      for (int k = index; k < index + n; ++k) out.push_back(uint8_t(int8_t(cells[k] - cells[k - 1])));
      index += n;
    } else {
      out.push_back(uint8_t(kPackedRepeatRun + n - 1));
      index += n;
    }
  }
}

bool WritePackedReliefFile(const std::string& source, const std::string& target) {
  TFileRec in;
  AssignFileChecked(in, source);
  ResetFileChecked(in, 1, 0);
  if (in.state != plat::kFileInput && in.state != plat::kFileInOut) return false;
  TReliefHeader h{};
  if (ReadBlockLongChecked(in, &h, sizeof h) != int32_t(sizeof h)) {
    CloseFileChecked(in);
    return false;
  }
  CheckReliefHeaderAndWarn(h);
  // The limits are tested before the row buffers are made, as their size comes from cellsPerRow.
  if (IsFloatRelief(h) || !ReliefWithinLimits(h)) {
    CloseFileChecked(in);
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  // The packed file goes to a temporary and replaces the target only when
  // it is whole: a full disk, a kill or an Esc leaves the old file.
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target, in)) return false;
  h.kind = 2;
  std::vector<uint8_t> bytes;
  PackHeader(h, bytes);
  bool ok = PutWholeFileBytes(save, bytes.data(), uint32_t(bytes.size()));
  bool stopped = false;
  const int32_t n = h.cellsPerRow;
  std::vector<int16_t> row(static_cast<size_t>(n)), previous(static_cast<size_t>(n));
  StartProgressBar(h.rows);
  for (int32_t i = 0; ok && i < h.rows; ++i) {
    if (ReadBlockLongChecked(in, row.data(), n * 2) != n * 2) {
      AbandonWholeFileSave(save, kSaveStepWrite, 100);  // the relief ended early
      ok = false;
      break;
    }
    bytes.clear();
    // The swap below leaves the last row read in previous. The test for i > 0 is needed because
    // previous starts as zeros, and a first row of zeros would otherwise be written as the repeat
    // of a row that does not exist.
    if (i > 0 && row == previous) {
      bytes.push_back(kPackedRowRepeat);
    } else {
      PackReliefRow(row.data(), n, bytes);
      // The cells 10 500 20 900 pack to 1 + 2 + 3 x 3 = 12 bytes, more than 8, so the row is
      // stored raw in 9.
      if (int64_t(bytes.size()) > 2 * int64_t(n)) {
        bytes.assign(1, kPackedRowRaw);
        const auto* raw = reinterpret_cast<const uint8_t*>(row.data());
        bytes.insert(bytes.end(), raw, raw + 2 * size_t(n));
      }
    }
    ok = PutWholeFileBytes(save, bytes.data(), uint32_t(bytes.size()));
    std::swap(row, previous);
    ShowProgressStep(i + 1);
    if (ok && CheckEscapeAbort() != 0) {
      AbandonWholeFileSave(save, kSaveStepWrite, 0);
      ok = false;
      // Keeps an Esc apart from a failure: the user who stopped the save gets no failure message.
      stopped = true;
    }
  }
  CloseFileChecked(in);
  ClearProgressBox();
  if (ok && FinishWholeFileSave(save, true)) return true;
  if (!stopped) ShowWholeFileSaveFailure(save);
  return false;
}

void DecodePackedReliefToFloat(const std::string& source, const std::string& target) {
  QuietFileError = 0;
  // A source of at most one byte ends here, before the target is created.
  if (GetFileByteSizeQuiet(source) <= 1) return;
  TFloatFileSink sink;
  plat::Assign(sink.out, target);
  RewriteFileQuiet(sink.out, 4);
  if (QuietFileError != 0) return;
  const bool decoded = DecodePackedRelief(source, sink);
  // The decoder's error is set aside because the header write and the close use the same variable;
  // it is put back at the end.
  const int16_t error = QuietFileError;
  if (decoded) {
    // The rows now hold heights in mm, so the header gets unit 1 and origin 0. Keeping the
    // source's values would apply them a second time.
    sink.h.kind = sink.h.cellFormat = kFloatCellFormat;
    sink.h.lowestCell = 0;
    sink.h.highestCell = 1;
    sink.h.zUnit = 1.0f;
    sink.h.originZ = 0;
    if (sink.high < sink.low) sink.low = sink.high = 0;
    // A flat relief gets a range that is not empty: 3.5 mm throughout becomes 3.5 to 3.51, and a
    // relief without heights 0 to 0.01.
    if (sink.high - sink.low < 0.01f) sink.high = sink.low + 0.01f;
    sink.h.lowestHeight = sink.low;
    sink.h.highestHeight = sink.high;
    std::memset(sink.h.rowTable, 0, sizeof sink.h.rowTable);
    WriteReliefHeaderOfOpenFile(sink.out, sink.h);
  }
  CloseFileQuiet(sink.out);
  if (error != 0) QuietFileError = error;
}

// --- float conversions -------------------------------------------------------------------------

void LoadReliefToFloatByExtension(const std::string& source, const std::string& target) {
  const std::string ext = Extension(source);
  if (ext == ".HRP") DecodePackedReliefToFloat(source, target);
  else if (ext == ".HRL") ConvertReliefToFloat(source, target);
  else if (ext == ".HRS") CopyFileQuiet(source, target);
  else if (ext == ".RLF") ImportRlfReliefToFloat(source, target);
  else QuietFileError = kUnknownReliefExtension;
}

void LoadFloatWorkReliefFrom(const std::string& source) { LoadReliefToFloatByExtension(source, kFloatWorkReliefName); }
bool SaveFloatWorkReliefTo(const std::string& target) {
  return SaveFileCopyWhole(kFloatWorkReliefName, target);
}

void CopyFileQuiet(const std::string& source, const std::string& target) {
  plat::TPasFile in, out;
  plat::Assign(in, source);
  ResetFileQuiet(in, 1, 0);
  plat::Assign(out, target);
  RewriteFileQuiet(out, 1);
  if (QuietFileError == 0) {
    std::vector<uint8_t> block(32768);
    // Progress is counted in 32 bits, so the size and the copied count are both limited to
    // INT32_MAX for longer files.
    StartProgressBar(int32_t(std::min<int64_t>(GetFileByteSizeQuiet(source), INT32_MAX)));
    int64_t copied = 0;
    uint32_t got = 0, put = 0;
    do {
      BlockReadQuiet(in, block.data(), uint32_t(block.size()), got);
      BlockWriteQuiet(out, block.data(), got, put);
      copied += put;
      ShowProgressStep(int32_t(std::min<int64_t>(copied, INT32_MAX)));
    } while (got == block.size() && put == got && QuietFileError == 0);
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

void ConvertReliefToFloat(const std::string& source, const std::string& target) {
  QuietFileError = 0;
  TReliefGrid g;
  if (!LoadReliefFile16(source, g) || !g.HasRows()) return;
  SaveRelief16AsFloat(g, target, false);
}

bool LoadFloatReliefRows(const std::string& name, TReliefGrid& g) { return LoadFloatReliefFile(name, g); }
void FreeLoadedFloatRelief(TReliefGrid& g) { FreeReliefRows(g); }

// --- range ---------------------------------------------------------------------------------------

void NormaliseReliefRange(const std::string& name) {
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 2);
  if (f.state != plat::kFileInput && f.state != plat::kFileInOut && f.state != plat::kFileOutput) return;
  TReliefHeader h{};
  // A file with no more than a header has no cells to map and is left as it is.
  const bool whole = GetFileSizeChecked(f) > kReliefHeaderBytes &&
                     ReadBlockLongChecked(f, &h, sizeof h) == int32_t(sizeof h);
  if (!whole) {
    CloseFileChecked(f);
    return;
  }
  // So wide a height range is replaced by one reckoned from the cells. This must come before the
  // mapping, while the lowest and highest cell still go with the old unit: cells -16000 to 20000
  // at 0.01 give -160 to 200.
  if (h.lowestHeight <= -1000 && h.highestHeight >= 1000) {
    h.lowestHeight = float(h.lowestCell) * h.zUnit;
    h.highestHeight = float(h.highestCell) * h.zUnit;
  }
  if (h.cellFormat < kFloatCellFormat) {
    CheckReliefHeaderAndWarn(h);
    const int32_t low = h.lowestCell, high = h.highestCell;
    if (high - low > 32767 && ReliefWithinLimits(h)) {
      const int32_t n = h.cellsPerRow;
      std::vector<int16_t> row(static_cast<size_t>(n));
      for (int32_t r = 0; r < h.rows; ++r) {
        const int32_t at = kReliefHeaderBytes + r * n * 2;
        plat::Seek(f, at);
        CheckIoResult();
        if (ReadBlockLongChecked(f, row.data(), n * 2) != n * 2) break;
        for (int16_t& v : row) {
          // The no-height mark lies outside 0..32767, so it stays distinct from the mapped
          // heights.
          if (v == kNoHeightCell) continue;
          // Cells beyond the header's stated range are limited to its ends.
          v = int16_t(std::clamp(std::nearbyint(double(v - low) / double(high - low) * 32767.0), 0.0, 32767.0));
        }
        // Reading moved the file position past the row, so it is set back to write the row over
        // itself.
        plat::Seek(f, at);
        CheckIoResult();
        if (WriteBlockLongChecked(f, row.data(), n * 2) != n * 2) break;
      }
      // The new origin needs the old unit, because new cell 0 stands where the old lowest cell
      // stood. With cells -20000 to 20000, unit 0.01 and origin 0, the unit becomes 400 / 32767
      // and the origin -200; old cell 20000 is now 32767 and still lies at 200 mm.
      const float oldUnit = h.zUnit;
      h.zUnit = float(double(high - low) * oldUnit / 32767.0);
      h.originZ = float(double(low) * oldUnit + h.originZ);
      h.highestCell = 32767;
      h.lowestCell = 0;
    }
  }
  // The header is written back even when no cell was mapped, since the height range above may have
  // changed.
  plat::Seek(f, 0);
  CheckIoResult();
  WriteBlockLongChecked(f, &h, sizeof h);
  CloseFileChecked(f);
}

// The current relief and its work files.
#include "relief/core/current_relief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "platform/full_disk.h"
#include "ui/info_window.h"
#include "view/redraw.h"

std::string FloatReliefFolder;

namespace {

constexpr int32_t kCopyBlockBytes = 100000;
constexpr int32_t kCopyBufferBytes = 1300013;
constexpr int32_t kFilledRowsWithoutProgress = 10000;
constexpr int32_t kUndoVersion = 7020;

}  // namespace

void SetFloatReliefFolder() { GetFullPathQuiet("", FloatReliefFolder); }

// --- names and presence ------------------------------------------------------------------------

std::string GetCurrentReliefFileName() { return FloatReliefMode ? kFloatWorkReliefName : CurrentReliefName; }

std::string GetCurrentReliefBackupName() {
  return FloatReliefMode ? kFloatWorkReliefBackupName : kCurrentReliefBackupName;
}

bool CurrentReliefExists() {
  if (FloatReliefMode) return FloatWorkReliefHasRows();
  return GetFileByteSize(CurrentReliefName) > kReliefHeaderBytes;
}

bool RequireCurrentRelief() {
  if (CurrentReliefExists()) return true;
  ShowTitledMessage(GetMessageText(3178, -39));
  return false;
}

std::string GetFloatWorkReliefPath(int maxLength) {
  const std::string full = GetFloatWorkReliefPathFull();
  return full.substr(0, size_t(std::max(maxLength, 0)));
}

std::string GetFloatWorkReliefPathFull() { return FloatReliefFolder + kFloatWorkReliefName; }

// --- backups and undo ----------------------------------------------------------------------------

bool MoveCurrentReliefToBackup() {
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  RenameFileReplacing(GetCurrentReliefFileName(), GetCurrentReliefBackupName());
  const TErrorCode failure = ErrorCode;
  ErrorCode = std::max(ErrorCode, before);
  if (failure == 0) return true;
  // The relief stays where it was; the old backup is no undo copy of it.
  ShowMessageNumber(10000 + failure);
  return false;
}

void RenameReliefToBackup() {
  DeleteFileIfExists(kCurrentReliefBackupName);
  if (TestFileExists(CurrentReliefName) == 0) return;
  TFileRec f;
  AssignFileChecked(f, CurrentReliefName);
  RenameFileChecked(f, kCurrentReliefBackupName);
}

void RestoreReliefFromBackup() {
  if (!IsReliefFileNonEmpty(kCurrentReliefBackupName)) return;
  DeleteFileIfExists(CurrentReliefName);
  TFileRec f;
  AssignFileChecked(f, kCurrentReliefBackupName);
  RenameFileChecked(f, CurrentReliefName);
}

void UndoReliefFromBackup() {
  if (!IsReliefFileNonEmpty(kCurrentReliefBackupName)) {
    ShowMessageNumber(42);
    return;
  }
  if (AskYesNoMessage(38) == 0) return;
  RenameFileReplacing(kCurrentReliefBackupName, CurrentReliefName);
  RedrawFileView("", 7);
  UpdateWindowTitle(kUndoVersion);
}

void RenameRelief1ToBackup() {
  DeleteFileIfExists("RELAR1.BAK");
  if (TestFileExists("RELAR1.TMR") == 0) return;
  TFileRec f;
  AssignFileChecked(f, "RELAR1.TMR");
  RenameFileChecked(f, "RELAR1.BAK");
}

void SaveReliefSnapshot() { RenameFileReplacing(CurrentReliefName, "RELAR00.BAK"); }
void RestoreReliefSnapshot() { RenameFileReplacing("RELAR00.BAK", CurrentReliefName); }

void SaveReliefAsBackground() { CopyFileInBlocksWithProgress(GetCurrentReliefFileName(), "Hintergr.TMH"); }

void BackupAndWriteReliefHeader(const TReliefHeader& h) {
  // A failed copy has told its failure (message 8, or the checked layer).
  if (CopyFileInBlocksWithProgress(GetCurrentReliefFileName(), GetCurrentReliefBackupName())) return;
  int slot = 0;
  OpenDataFileSlot(GetCurrentReliefFileName(), 11, slot, 2);
  if (slot == 0) return;
  WriteBlockChecked(DataFileSlotFile(slot), &h, 64);
  CloseDataFileSlot(slot);
}

bool CopyFileInBlocksWithProgress(const std::string& source, const std::string& target) {
  std::vector<uint8_t> buffer(kCopyBufferBytes);
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec in, out;
  AssignFileChecked(in, source);
  ResetFileChecked(in, 1, 0);
  if (in.state < plat::kFileInput) {
    ErrorCode = std::max(ErrorCode, before);
    return true;
  }
  AssignFileChecked(out, target);
  RewriteFileChecked(out, 1);
  if (out.state < plat::kFileInput) {
    CloseFileChecked(in);
    ErrorCode = std::max(ErrorCode, before);
    return true;
  }
  StartProgressBar(GetFileSizeChecked(in));
  bool failed = false;
  int32_t done = 0;
  for (;;) {
    const int32_t got = ReadBlockLongChecked(in, buffer.data(), kCopyBlockBytes);
    if (ErrorCode != 0) failed = true;
    if (got > 0 && !failed) {
      done += got;
      ShowProgressStep(done);
      if (WriteBlockLongChecked(out, buffer.data(), got) != got) failed = true;
    }
    if (got < kCopyBlockBytes || failed) break;
  }
  if (failed) ShowMessageNumber(8);
  CloseFileChecked(out);
  CloseFileChecked(in);
  // A torn copy is no copy: an undo copy cut short would be put back over
  // the whole relief.
  if (failed) DeleteFileIfExists(target);
  ClearProgressBox();
  ErrorCode = std::max(ErrorCode, before);
  return failed;
}

void DeleteRoFilesQuiet() {
  plat::TSearchRec rec;
  std::vector<std::string> names;
  for (int found = FindFirstQuiet("*.TMR", plat::kAttrArchive, rec); found == 0; found = FindNextQuiet(rec))
    if (rec.name.find("RO") != std::string::npos) names.push_back(rec.name);
  FindCloseQuiet(rec);
  const int16_t before = QuietFileError;
  for (const std::string& name : names) EraseFileQuiet(name);
  QuietFileError = before;  // erase failures are of no interest here
}

// --- new current reliefs -------------------------------------------------------------------------

bool CreateCurrentRelief(int32_t rows, int32_t cellsPerRow, int16_t lowestCell, int16_t highestCell, float stepX,
                         float stepY, float zUnit, float originX, float originY, float originZ) {
  if (FloatReliefMode) {
    CreateFloatWorkRelief(rows, cellsPerRow, stepX, stepY, originX, originY, GetFloatWorkReliefPathFull(), 0.0f);
    return true;
  }
  if (rows < 0 || rows > kMaxReliefRows || cellsPerRow < 0 || cellsPerRow > kMaxReliefCellsPerRow) {
    ShowMessageNumber(42);
    return false;
  }
  DeleteObjectReliefCopies();
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cellsPerRow), lowestCell, highestCell, stepX, stepY, zUnit, originX,
                    originY, originZ, "DEFREL");
  return CreateReliefFileFilled(h, lowestCell);
}

namespace {

constexpr int16_t kMsgReliefNotMade = 7880;

// A relief file that could not be written whole is emptied, so that no
// later command (a save above all) takes its header for a relief, and the
// failure is told once: the file and the cause. The command ends as
// cancelled, so that nothing builds on the missing relief.
void TellReliefNotMade(uint64_t fullDiskWritesBefore) {
  int cause = 0;
  if (plat::gFullDiskWrites != fullDiskWritesBefore) cause = 101;
  else if (ErrorCode >= 1000 && ErrorCode <= 1100) cause = LastIoFailure;
  CreateEmptyFileQuiet(CurrentReliefName);
  std::string text = GetMessageText(kMsgReliefNotMade, -39) + "\r\n" + GetFullPath(CurrentReliefName);
  const std::string why = IoCauseText(cause, 0);
  if (!why.empty()) text += "\r\n" + why;
  ShowTitledMessage(text);
  WriteJournalLine(0, "Relief nicht angelegt");
  ErrorCode = 1;
}

}  // namespace

bool CreateReliefFileFilled(const TReliefHeader& h, int16_t fill) {
  const uint64_t fullBefore = plat::gFullDiskWrites;
  int slot = 0;
  OpenDataFileSlot(CurrentReliefName, 12, slot, 2);
  if (slot == 0) return false;
  bool whole = WriteBlockChecked(DataFileSlotFile(slot), &h, 64) == 64;
  whole = whole && WriteFilledReliefRows(h, slot, fill);
  CloseDataFileSlot(slot);
  if (!whole) TellReliefNotMade(fullBefore);
  return whole;
}

bool WriteFilledReliefRows(const TReliefHeader& h, int slot, int16_t fill) {
  TRecordBuffer row;
  row.bytes.resize(size_t(h.cellsPerRow) * 2);
  for (size_t i = 0; i < h.cellsPerRow; ++i) memcpy(&row.bytes[i * 2], &fill, 2);
  const bool progress = h.rows > kFilledRowsWithoutProgress;
  if (progress) StartProgressBar(h.rows);
  bool whole = true;
  for (int32_t r = 0; r < h.rows; ++r) {
    int32_t written = 0;
    WriteDataFileSlot(slot, row, h.cellsPerRow, written);
    if (written != h.cellsPerRow) {
      whole = false;
      break;
    }
    if (progress) ShowProgressStep(r + 1);
  }
  if (progress) ClearProgressBox();
  return whole;
}

void CreateFloatWorkRelief(int32_t rows, int32_t cellsPerRow, float stepX, float stepY, float originX,
                           float originY, const std::string& target, float fill) {
  DeleteRoFilesQuiet();
  TReliefHeader h;
  BuildFloatReliefHeader(h, uint16_t(std::clamp(rows, 0, kMaxReliefRows)), cellsPerRow, stepX, stepY, originX,
                         originY, "DEFREL");
  CreateFloatReliefFileFilled(h, target, fill);
}

void CreateFloatReliefFileFilled(const TReliefHeader& h, const std::string& target, float fill) {
  plat::TPasFile f;
  plat::Assign(f, target);
  RewriteFileQuiet(f, 4);
  if (f.state < plat::kFileInput) return;
  WriteReliefHeaderOfOpenFile(f, h);
  std::vector<float> row(h.cellsPerRow, fill);
  StartProgressBar(h.rows);
  uint16_t rowsWritten = 0;
  for (int32_t r = 0; r < h.rows; ++r) {
    uint32_t count = 0;
    BlockWriteQuiet(f, row.data(), h.cellsPerRow, count);
    if (count != h.cellsPerRow) break;
    ++rowsWritten;
    ShowProgressStep(r + 1);
    if (PollEscapeAbort()) {
      QuietFileError = 1;
      break;
    }
  }
  ClearProgressBox();
  if (rowsWritten != h.rows) {
    // The header states only the rows the file holds, so no reader takes
    // the missing rows from past the end.
    TReliefHeader written = h;
    written.rows = rowsWritten;
    const int16_t error = QuietFileError;
    WriteReliefHeaderOfOpenFile(f, written);
    plat::Seek(f, 32 + int64_t(rowsWritten) * h.cellsPerRow);
    plat::Truncate(f);
    plat::IoResult();
    QuietFileError = error != 0 ? error : QuietFileError;
  }
  CloseFileQuiet(f);
}

void ClearFloatWorkRelief() {
  DeleteRoFilesQuiet();
  TReliefHeader h;
  ReadReliefFileHeader(kFloatWorkReliefName, h);
  if (!ReliefWithinLimits(h)) return;
  CreateFloatReliefFileFilled(h, GetFloatWorkReliefPathFull(), 0.0f);
}

void CreateBlockRelief(const TVectorRecord& low, const TVectorRecord& high, float factor) {
  const double width = double(high.x) - low.x, height = double(high.y) - low.y, depth = double(high.z) - low.z;
  const int pixelsX = DrawingArea.x2 - DrawingArea.x1, pixelsY = DrawingArea.y2 - DrawingArea.y1;
  if (!(width > 0) || !(height > 0) || !(depth > 0) || !(factor > 0) || pixelsX <= 0 || pixelsY <= 0) {
    ShowMessageNumber(42);
    return;
  }
  double stepX = width / pixelsX * factor, stepY = height / pixelsY * factor;
  stepX = width / std::max(1.0, std::nearbyint(width / stepX));
  stepY = height / std::max(1.0, std::nearbyint(height / stepY));
  stepX = stepY = std::max(stepX, stepY);
  const float zUnit = ChooseZUnitForRange(float(2 * depth));
  // The steps divide the box into whole cells; the quotient only misses its
  // whole number by rounding noise.
  const double rows = std::trunc(height / stepY + 1e-9) + 1, cells = std::trunc(width / stepX + 1e-9) + 1;
  if (rows > kMaxReliefRows || cells > kMaxReliefCellsPerRow) {
    ShowMessageNumber(42);
    return;
  }
  const double highest = std::min(std::trunc(depth / zUnit), 32767.0);
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cells), 0, int16_t(highest), float(stepX), float(stepY), zUnit,
                    low.x, low.y, 0.0f, "DEFREL");
  CreateReliefFileFilled(h, 0);
}

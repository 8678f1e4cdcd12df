// Tool files ".WZB" and machining method files ".AKV"; see tool_files.h.
#include "paths/tool_files.h"

#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/drawing_load.h"
#include "model/text_job.h"
#include "paths/compensation_settings.h"
#include "paths/tool_table.h"
#include "ui/file_dialogs.h"

namespace {

constexpr uint16_t kCompensationBytes = 107;
constexpr int16_t kDefaultRowColour = 12;

struct TToolTableImage {
  TToolRecord tools[kToolCount];
};
static_assert(sizeof(TToolTableImage) == kToolTableBytes);

void LoadToolTableImage(TToolTableImage& table) { GetParamBlock(kToolTableBlock, &table, kToolTableBytes); }
void StoreToolTableImage(const TToolTableImage& table) { PutParamBlock(kToolTableBlock, &table, kToolTableBytes); }

void KeepFolderOf(const std::string& name) {
  std::string folder;
  GetFileNamePart(name, 'D', folder);
  WriteParamNameBlock(kToolFileFolderBlock, folder);
}

// Writes the bytes as the whole file through a whole-file save: the old
// file stays whole until the new one is, and a failure is told once.
bool WriteWholeFile(const std::string& name, const void* bytes, int32_t count) {
  return count >= 0 && SaveWholeFileBytes(name, bytes, size_t(count));
}

// Opens the file for reading and skips its note; false when it cannot be
// opened. A file shorter than its note is open and at its end.
bool OpenPastNote(TFileRec& f, const std::string& name) {
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (!IsOpen(f)) return false;
  TFileNote note;
  ReadBlockChecked(f, &note, sizeof note);
  return true;
}

// Reads whole tool records, at most count, into tools; a record cut off by
// the end of the file is dropped rather than mixed into a table place.
int ReadWholeToolRecords(TFileRec& f, TToolRecord* tools, int count) {
  int n = 0;
  while (n < count) {
    TToolRecord record;
    if (ReadBlockChecked(f, &record, sizeof record) != sizeof record) break;
    tools[n++] = record;
  }
  return n;
}

// The save dialog with the text job head's note cleared for it; on a
// chosen name note receives what the dialog left there. The previous note
// goes back into the head in any case.
std::string RunSaveDialogWithNote(const std::string& extension, int kind, TFileNote& note) {
  ReloadTextJobHead();
  const TFileNote saved = TextJobHead.note;
  for (auto& line : TextJobHead.note.lines) line[0] = 0;
  WriteTextJobHeadToFile();
  std::string name;
  RunFileDialog(ReadParamNameBlock(kToolFileFolderBlock), extension, kind, name, 1);
  note = TextJobHead.note;
  TextJobHead.note = saved;
  WriteTextJobHeadToFile();
  return name;
}

std::string RunOpenDialog(const std::string& extension, int kind) {
  std::string name;
  RunFileDialog(ReadParamNameBlock(kToolFileFolderBlock), extension, kind, name, 0);
  return name;
}

}  // namespace

// --- whole table -------------------------------------------------------------------------------

bool WriteToolTableFile(const std::string& name, const TFileNote& note) {
  KeepFolderOf(name);
  struct {
    TFileNote note;
    TToolTableImage table;
  } image;
  static_assert(sizeof image == kToolTableFileBytes);
  image.note = note;
  LoadToolTableImage(image.table);
  return WriteWholeFile(name, &image, sizeof image);
}

bool ReadToolTableFile(const std::string& name) {
  KeepFolderOf(name);
  TToolTableImage table;
  LoadToolTableImage(table);
  TFileRec f;
  if (!OpenPastNote(f, name)) return false;
  const int read = ReadWholeToolRecords(f, table.tools, kToolCount);
  CloseFileChecked(f);
  for (TToolRecord& tool : table.tools) UpgradeToolRecord(tool);
  // Impossible values of the file become defaults, and the user is told.
  TToolRepairs repairs;
  RepairLoadedTools(table.tools, 0, read, repairs);
  StoreToolTableImage(table);
  ReportToolRepairs(name, repairs);
  return true;
}

void SaveToolTableFile() {
  TFileNote note;
  const std::string name = RunSaveDialogWithNote(".WZB", kToolFileDialogKind, note);
  if (!name.empty()) WriteToolTableFile(name, note);
}

bool ChooseAndReadToolTableFile() {
  const std::string name = RunOpenDialog(".WZB", kToolFileDialogKind);
  return !name.empty() && ReadToolTableFile(name);
}

void LoadToolTableFile() { ChooseAndReadToolTableFile(); }

// --- library pages -----------------------------------------------------------------------------

bool IsToolPageStart(int32_t p) { return p >= kToolPageFirst && p <= kToolPageLast; }

bool WriteToolPageFile(const std::string& name, int32_t p, const TFileNote& note) {
  if (!IsToolPageStart(p)) return false;
  KeepFolderOf(name);
  TToolTableImage table;
  LoadToolTableImage(table);
  struct {
    TFileNote note;
    TToolRecord tools[kToolPageTools];
  } image;
  static_assert(sizeof image == kToolPageFileBytes);
  image.note = note;
  memcpy(image.tools, &table.tools[p], sizeof image.tools);
  return WriteWholeFile(name, &image, sizeof image);
}

bool ReadToolPageFile(const std::string& name, int32_t p) {
  if (!IsToolPageStart(p)) return false;
  KeepFolderOf(name);
  TToolTableImage table;
  LoadToolTableImage(table);
  TFileRec f;
  if (!OpenPastNote(f, name)) return false;
  const int read = ReadWholeToolRecords(f, &table.tools[p], kToolPageTools);
  CloseFileChecked(f);
  TToolRepairs repairs;
  RepairLoadedTools(&table.tools[p], p, read, repairs);
  StoreToolTableImage(table);
  ReportToolRepairs(name, repairs);
  return true;
}

void SaveToolPageFile(int32_t p) {
  if (!IsToolPageStart(p)) return;
  TFileNote note;
  const std::string name = RunSaveDialogWithNote(".WZB", kToolFileDialogKind, note);
  if (!name.empty()) WriteToolPageFile(name, p, note);
}

void LoadToolPageFile(int32_t p) {
  if (!IsToolPageStart(p)) return;
  const std::string name = RunOpenDialog(".WZB", kToolFileDialogKind);
  if (!name.empty()) ReadToolPageFile(name, p);
}

// --- method files ------------------------------------------------------------------------------

void BuildMethodFileImage(TMethodFile& image, const TFileNote& note, const TMethodSettings& settings) {
  memset(&image, 0, sizeof image);
  image.note = note;
  image.method = settings;
  GetParamBlock(kCompensationBlock, image.compensation, kCompensationBytes);
  for (int i = 0; i < kMethodRows; ++i) {
    const int16_t index = settings.rows[i].toolIndex;
    if (index < 0) SetToolRecordDefaults(image.tools[i], kDefaultRowColour);
    else ReadToolRecord(image.tools[i], index);
  }
}

bool WriteMethodFile(const std::string& name, const TFileNote& note, const TMethodSettings& settings) {
  KeepFolderOf(name);
  TMethodFile image;
  BuildMethodFileImage(image, note, settings);
  return WriteWholeFile(name, &image, sizeof image);
}

bool ReadMethodFile(const std::string& name, TMethodSettings& settings) {
  KeepFolderOf(name);
  TMethodFile image;
  memset(&image, 0, sizeof image);
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (!IsOpen(f)) return false;
  ReadBlockLongChecked(f, &image, sizeof image);
  CloseFileChecked(f);

  // A value that is no number would travel from the method into path files.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  image.method.valueA = finite(image.method.valueA);
  image.method.clearingAngle = finite(image.method.clearingAngle);
  image.method.clearingWidth = finite(image.method.clearingWidth);
  image.method.tipOffset = finite(image.method.tipOffset);
  settings = image.method;
  PutParamBlock(kCompensationBlock, image.compensation, kCompensationBytes);
  TToolTableImage table;
  LoadToolTableImage(table);
  for (int i = 0; i < kMethodRows; ++i) {
    // A row index is a table place only within the table; anything else in
    // the file names no place to write.
    const int16_t index = image.method.rows[i].toolIndex;
    if (index < 0 || index >= kToolCount) continue;
    if (IsToolRecordOutOfRange(image.tools[i])) continue;
    table.tools[index] = image.tools[i];
  }
  StoreToolTableImage(table);
  return true;
}

void SaveMethodFile(const TMethodSettings& settings) {
  TFileNote note;
  const std::string name = RunSaveDialogWithNote(".AKV", kMethodFileDialogKind, note);
  if (!name.empty()) WriteMethodFile(name, note, settings);
}

bool LoadMethodFile(TMethodSettings& settings) {
  const std::string name = RunOpenDialog(".AKV", kMethodFileDialogKind);
  return !name.empty() && ReadMethodFile(name, settings);
}

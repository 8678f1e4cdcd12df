// File helpers: operations on whole files by name.
#include "frame/file_helpers.h"

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "platform/files.h"

// --- file helpers ------------------------------------------------------------------

void CreateEmptyFile(const std::string& name) {
  TFileRec file;
  AssignFileChecked(file, name);
  RewriteFileChecked(file, 1);
  // A create that failed leaves the state below kFileInput, and a file that never opened is not
  // closed.
  if (file.state >= plat::kFileInput) CloseFileChecked(file);
}

int TestFileExists(const std::string& name) { return TestFileExistsQuiet(name) ? 1 : 0; }

// A file that is already there keeps its content; creating it again would empty it.
void EnsureFileExists(const std::string& name) {
  if (TestFileExists(name) == 0) CreateEmptyFile(name);
}

bool TestFileFolderExists(const std::string& name) {
  if (name.empty()) return false;
  const std::string folder = name.substr(0, BareNameStart(name));
  if (folder.empty()) return true;  // a bare name lies in the current folder
  return plat::FolderExists(folder);
}

// Only a point inside the bare name starts an extension. In "C:\A.B\PLAN" the last point is at 4
// and the name starts at 7, so the whole path is the stem and ".BAK" gives "C:\A.B\PLAN.BAK".
std::string ReplaceFileExtension(const std::string& path, const std::string& extension) {
  const size_t start = BareNameStart(path);
  const size_t point = path.find_last_of('.');
  const std::string stem = (point == std::string::npos || point < start) ? path : path.substr(0, point);
  const std::string result = stem + extension;
  return result.size() > 255 ? result.substr(0, 255) : result;
}

std::string MakeBackupName(const std::string& path) { return ReplaceFileExtension(path, ".BAK"); }

std::string GetFileFolder(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void DeleteFileIfExists(const std::string& name) {
  if (TestFileExists(name) == 0) return;
  TFileRec file;
  AssignFileChecked(file, name);
  EraseFileChecked(file);
}

void RenameFileReplacing(const std::string& oldName, const std::string& newName) { MoveFileChecked(oldName, newName); }

int32_t CountFileRecords(const std::string& name) {
  // A name held in a memory slot is counted even when no such file lies on the disk.
  if (FindRamFileSlot(name) == 0 && !FileExistsPlain(name)) return 0;
  const TDataFileKind kind = GetDataFileKind(name);
  if (kind == 0) return 0;
  int slot = 0;
  OpenDataFileSlot(name, kind, slot, 0);
  // The slot number doubles as the result of the open: still 0 means there is nothing to measure
  // or close.
  if (slot == 0) return 0;
  const int32_t count = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
  return count;
}

int64_t GetFileByteSize(const std::string& name) { return GetFileByteSizeQuiet(name); }

bool ReadFileBytes(const std::string& name, void* buffer, int32_t count) {
  if (count < 0) return false;
  TFileRec file;
  AssignFileChecked(file, name);
  ResetFileChecked(file, 1, 0);
  if (file.state < plat::kFileInput) return false;
  // The buffer must have room for count bytes. A count of 0 succeeds as soon as the file opens; a
  // short read still closes the file before the answer is false.
  const int32_t read = count > 0 ? ReadBlockLongChecked(file, buffer, count) : 0;
  CloseFileChecked(file);
  return read == count;
}

std::string ScratchFileName(const std::string& name) {
  if (!ProgramFolderReadOnly) return name;
  const std::string folder = plat::SessionTempFolder();
  // The folder is joined as it comes, without a separator between. With no session folder the
  // plain name is the fallback.
  return folder.empty() ? name : folder + name;
}

namespace {
// "Layer: n" for "Layer<n>.TMP" in any case, else the name as given.
std::string ExportSourceTitle(const std::string& name) {
  const size_t slash = name.find_last_of("\\/:");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string upper;
  for (char c : base) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  // "LAYER" and ".TMP" take 9 characters, so a longer name leaves at least one for the number, and
  // the subtraction below cannot wrap. "Layer12.TMP" has 11, which leaves "12".
  if (upper.size() > 9 && upper.compare(0, 5, "LAYER") == 0 && upper.compare(upper.size() - 4, 4, ".TMP") == 0) {
    const std::string digits = upper.substr(5, upper.size() - 9);
    // Three digits at most keep std::stoi within range; "007" is shown as 7.
    if (digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos)
      return GetMessageText(1511, -39) + " " + std::to_string(std::stoi(digits));
  }
  return base;
}
}  // namespace

bool ExportSourceHoldsRecords(const std::string& name, int32_t least) {
  if (CountFileRecords(name) >= least) return true;
  ShowTitledMessage(GetMessageText(42, -39) + "\r\n" + ExportSourceTitle(name));
  return false;
}

int OpenVectorSlotAtEnd(const std::string& name) {
  int slot = 0;
  if (TestFileExists(name)) {
    OpenDataFileSlot(name, 1, slot, 2);
    // Without this step new records would not be sure to follow the existing ones. A newly created
    // file needs no such step.
    if (slot != 0) SeekSlotEnd(slot);
  } else {
    OpenDataFileSlot(name, 2, slot, 2);
  }
  return slot;
}

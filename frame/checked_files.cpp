// Checked file access and the command journal.
//
// Sections: reporting - the wrappers - text lines - the journal.
#include "frame/checked_files.h"

#include "frame/defaults.h"

#include <algorithm>

int LastIoFailure = 0;
std::string LastIoFailureFile;

namespace {

// Set while the journal itself is being opened and written: failures there
// are reported on screen only, never journalled again.
bool JournalBusy = false;

// The wrapper's own failure: its code, its journal line and the file it
// failed on (empty when it has no name).
void FailWrapper(TErrorCode code, const std::string& text, const std::string& file) {
  ErrorCode = code;
  WriteJournalLine(0, "\"" + text);
  LastIoFailureFile = file;
}

// Journal report of a non-zero result number. The screen gets the caller's
// box in words (see MessageNumberText), never the bare number.
void ReportIoResult(int result) {
  LastIoFailure = result;
  LastIoFailureFile.clear();  // named again by the wrapper that failed, if any
  WriteJournalLine(0, "IOFehler " + std::to_string(result));
}

// Result of an operation by name that returns its number; a number left
// pending by it counts as well.
int CheckByNameResult(int result) {
  int pending = plat::IoResult();
  if (result == 0) result = pending;
  if (result != 0) ReportIoResult(result);
  return result;
}

}  // namespace

// --- reporting ----------------------------------------------------------------------

int CheckIoResult() {
  int result = plat::IoResult();
  if (result != 0) ReportIoResult(result);
  return result;
}

// --- the wrappers ---------------------------------------------------------------------

void AssignFileChecked(TFileRec& f, const std::string& name) {
  if (name.empty()) {
    ErrorCode = 1007;
    WriteJournalLine(0, "Assign(\"leer\")");
    return;
  }
  const std::string cut = name.size() > 255 ? name.substr(0, 255) : name;
  plat::Assign(f, cut);
  if (CheckIoResult() != 0) FailWrapper(1004, " -> Assign() " + cut, cut);
}

void ResetFileChecked(TFileRec& f, uint32_t recSize, uint8_t fileMode) {
  plat::gFileMode = fileMode;
  plat::Reset(f, recSize);
  plat::gFileMode = 2;
  if (CheckIoResult() != 0) FailWrapper(1001, " -> Reset()", f.name);
}

bool OpenExistingFileChecked(TFileRec& f, const std::string& name, uint32_t recSize, uint8_t fileMode) {
  ErrorCode = 0;
  AssignFileChecked(f, name);
  if (ErrorCode == 0) ResetFileChecked(f, recSize, fileMode);
  return ErrorCode == 0;
}

void RewriteFileChecked(TFileRec& f, uint32_t recSize) {
  plat::Rewrite(f, recSize);
  if (CheckIoResult() != 0) FailWrapper(1008, " -> Rewrite()", f.name);
}

void OpenOrCreateFileChecked(TFileRec& f, const std::string& name, uint32_t recSize, uint8_t fileMode) {
  AssignFileChecked(f, name);
  if (!name.empty() && plat::FileExists(name))
    ResetFileChecked(f, recSize, fileMode);
  else
    RewriteFileChecked(f, recSize);
}

int ResetTextChecked(TFileRec& f) {
  plat::gFileMode = 0;
  plat::ResetText(f);
  plat::gFileMode = 2;
  if (CheckIoResult() != 0) {
    FailWrapper(1003, " -> ResetTX()", f.name);
    return 0;
  }
  return 1;
}

void RewriteTextChecked(TFileRec& f) {
  plat::RewriteText(f);
  if (CheckIoResult() != 0) FailWrapper(1002, " -> RewriteT()", f.name);
}

void CloseFileChecked(TFileRec& f) {
  plat::Close(f);
  if (CheckIoResult() != 0) FailWrapper(1004, " -> Close()", f.name);
}

void EraseFileChecked(TFileRec& f) {
  plat::Erase(f);
  if (CheckIoResult() != 0) FailWrapper(1005, " -> Erase()", f.name);
}

void RenameFileChecked(TFileRec& f, const std::string& newName) {
  plat::Rename(f, newName);
  if (CheckIoResult() != 0) FailWrapper(1006, " -> ReName(" + newName + ")", f.name);
}

namespace {

// Whether both names are there and are two different files (not one file
// under names of another case).
bool NamesTwoFiles(const std::string& oldName, const std::string& newName) {
  plat::TFileStamp from, to;
  if (!plat::FileStampByName(oldName, from) || !plat::FileStampByName(newName, to)) return false;
  return from.device != to.device || from.inode != to.inode;
}

// Puts the file in the place of an existing target in one step, so that the
// target is whole whenever the move fails. An exchange of the two entries
// comes first (the old target, then under the file's name, is removed): a
// rename over a file makes ext4 write the renamed one out at once, which work
// files need not wait for. From another device the file is first copied
// beside the target (under the target's name and "$"), then put in its
// place; on failure the file stays where it was.
int ReplaceMovedFileTarget(const std::string& oldName, const std::string& newName) {
  int result = plat::ExchangeFileByName(oldName, newName);
  if (result == 0) {
    plat::DeleteFileByName(oldName);
    return 0;
  }
  if (result == plat::kNoExchange) result = plat::ReplaceFileByName(oldName, newName, false);
  if (result != 17) return result;
  const std::string beside = newName + "$";
  if (const int copied = plat::MoveFileByName(oldName, beside)) return copied;
  const int replaced = plat::ReplaceFileByName(beside, newName, false);
  if (replaced != 0) plat::MoveFileByName(beside, oldName);
  return replaced;
}

}  // namespace

void MoveFileChecked(const std::string& oldName, const std::string& newName) {
  // A plain move refuses (5) an existing target without touching either file.
  int result = plat::MoveFileByName(oldName, newName);
  if (result == 5 && NamesTwoFiles(oldName, newName)) result = ReplaceMovedFileTarget(oldName, newName);
  if (CheckByNameResult(result) != 0)
    FailWrapper(1006, " -> ReNameFile(" + oldName + "," + newName + ")", oldName);
}

void SetFileAttrChecked(const std::string& name, uint32_t attr) {
  if (CheckByNameResult(plat::SetFileAttr(name, attr)) != 0) FailWrapper(1009, " -> SetFAttr()", name);
}

int32_t GetFilePosChecked(TFileRec& f) {
  int64_t pos = plat::FilePos(f);
  if (CheckIoResult() != 0) {
    FailWrapper(1010, " -> FilePos()", f.name);
    return 0;
  }
  return static_cast<int32_t>(pos);
}

int32_t GetFileSizeChecked(TFileRec& f) {
  int64_t size = plat::FileSize(f);
  if (CheckIoResult() != 0) {
    FailWrapper(1010, " -> FileSize()", f.name);
    return 0;
  }
  return static_cast<int32_t>(size);
}

uint16_t ReadBlockChecked(TFileRec& f, void* buffer, uint16_t count) {
  uint32_t done = 0;
  plat::BlockRead(f, buffer, count, &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockRead()", f.name);
    return 0;
  }
  return static_cast<uint16_t>(done);
}

int32_t ReadBlockLongChecked(TFileRec& f, void* buffer, int32_t count) {
  uint32_t done = 0;
  if (count > 0) plat::BlockRead(f, buffer, static_cast<uint32_t>(count), &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockRdL()", f.name);
    return 0;
  }
  return static_cast<int32_t>(done);
}

uint16_t WriteBlockChecked(TFileRec& f, const void* buffer, uint16_t count) {
  uint32_t done = 0;
  plat::BlockWrite(f, buffer, count, &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockWrite()", f.name);
    return 0;
  }
  return static_cast<uint16_t>(done);
}

void FailShortWrite(const TFileRec& f) {
  ReportIoResult(101);
  FailWrapper(1011, " -> BlockWrite()", f.name);
}

void FailShortRead(const TFileRec& f) {
  ReportIoResult(100);
  FailWrapper(1011, " -> BlockRead()", f.name);
}

int32_t WriteBlockLongChecked(TFileRec& f, const void* buffer, int32_t count) {
  uint32_t done = 0;
  if (count > 0) plat::BlockWrite(f, buffer, static_cast<uint32_t>(count), &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockWrL()", f.name);
    return 0;
  }
  return static_cast<int32_t>(done);
}

uint32_t ReadBytesChecked(TFileRec& f, void* buffer, uint32_t count) {
  uint32_t done = 0;
  plat::BlockReadBytes(f, buffer, count, &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockRead()", f.name);
    return 0;
  }
  return done;
}

uint32_t WriteBytesChecked(TFileRec& f, const void* buffer, uint32_t count) {
  uint32_t done = 0;
  plat::BlockWriteBytes(f, buffer, count, &done);
  if (CheckIoResult() != 0) {
    FailWrapper(1011, " -> BlockWrite()", f.name);
    return 0;
  }
  return done;
}

// --- text lines -----------------------------------------------------------------------

void ReadLineChecked(TFileRec& f, std::string& s, int maxLen) {
  const int kept = maxLen < 0 ? 0 : (maxLen > 255 ? 255 : maxLen);  // a line is a string of at most 255
  plat::ReadLine(f, s, static_cast<size_t>(kept));
  if (CheckIoResult() != 0) FailWrapper(1007, " -> ReadLn()", f.name);
}

namespace {

// Reads one line that ends at lineEnd; the other line-end character is
// dropped. Stops at the end of the file or after 255 characters.
void ReadLineEndingWith(TFileRec& f, std::string& s, int maxLen, char lineEnd, char dropped) {
  plat::ReadLineEndingAt(f, s, static_cast<size_t>(std::clamp(maxLen, 0, 255)), 255, lineEnd, dropped);
  if (CheckIoResult() != 0) FailWrapper(1007, " -> ReadLnU()", f.name);
}

}  // namespace

void ReadLfLineChecked(TFileRec& f, std::string& s, int maxLen) { ReadLineEndingWith(f, s, maxLen, '\n', '\r'); }

void ReadCrLineChecked(TFileRec& f, std::string& s, int maxLen) { ReadLineEndingWith(f, s, maxLen, '\r', '\n'); }

void ReadLineByMode(TFileRec& f, int mode, std::string& s, int maxLen) {
  if (mode == 1)
    ReadCrLineChecked(f, s, maxLen);
  else if (mode == 2)
    ReadLfLineChecked(f, s, maxLen);
  else
    ReadLineChecked(f, s, maxLen);
}

// --- the journal ------------------------------------------------------------------------

namespace {

std::string FormatJournalLine(uint16_t code, const std::string& text) {
  std::string number = std::to_string(code);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  std::string line = "#" + number + " : " + text;
  if (line.size() > kJournalLineMax - 2) line.resize(kJournalLineMax - 2);
  return line + "\r\n";
}

}  // namespace

void WriteJournalLine(uint16_t code, const std::string& text) {
  if (JournalBusy) return;
  const std::string line = FormatJournalLine(code, text);
  const TErrorCode remembered = ErrorCode;
  ErrorCode = 0;
  JournalBusy = true;
  TFileRec journal;
  AssignFileChecked(journal, kJournalFileName);
  if (plat::FileExists(kJournalFileName) || plat::FolderExists(kJournalFileName))
    ResetFileChecked(journal, 1, 2);
  else
    RewriteFileChecked(journal, 1);  // a missing journal is started afresh
  if (ErrorCode == 0) {
    plat::Seek(journal, plat::FileSize(journal));
    CheckIoResult();
    WriteBlockChecked(journal, line.data(), static_cast<uint16_t>(line.size()));
    CloseFileChecked(journal);
  }
  JournalBusy = false;
  ErrorCode = remembered;
}

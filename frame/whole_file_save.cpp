// Whole-file saves: the temporary, its flush and the one-step replace, and
// the failure in words.
#include "frame/whole_file_save.h"

#include <algorithm>
#include <cassert>
#include <cerrno>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/messages.h"

void (*SaveStepHook)(TSavePoint point) = nullptr;
int WholeFileWriteResult = 0;

namespace {

// Messages of a failed save (each a first line; the name follows).
constexpr int16_t kMsgFolderReadOnly = 4120;
constexpr int16_t kMsgDiskFull = 4121;
constexpr int16_t kMsgSaveFailed = 4122;
constexpr int16_t kMsgOldFileWhole = 5300;
constexpr int16_t kMsgSaveStopped = 5030;
constexpr int16_t kMsgNoFileWritten = 5031;

// The checked wrapper's code and journal word for each step.
struct TStepReport {
  TSaveStep step;
  TErrorCode code;
  const char* word;
};
constexpr TStepReport kStepReports[] = {
    {kSaveStepNone, 0, ""},         {kSaveStepCreate, 1008, "Rewrite"}, {kSaveStepWrite, 1011, "BlockWrite"},
    {kSaveStepFlush, 1011, "Flush"}, {kSaveStepClose, 1004, "Close"},    {kSaveStepCheck, 1011, "Check"},
    {kSaveStepReplace, 1006, "ReName"},
};

void CallHook(TSavePoint point) {
  if (SaveStepHook != nullptr) SaveStepHook(point);
}

// The folder the temporary lives in, DOS form with its backslash.
std::string FolderOfName(const std::string& name) {
  const size_t cut = name.find_last_of("\\:");
  return cut == std::string::npos ? plat::CurrentFolder() : name.substr(0, cut + 1);
}

// A name as a failure box shows it: one longer than kShownSaveNameMax keeps
// its start and its end around "...", so that the cause and the word about
// the old file after it still fit the box's 255 characters.
constexpr size_t kShownSaveNameMax = 120;
std::string ShownSaveName(const std::string& name) {
  if (name.size() <= kShownSaveNameMax) return name;
  const size_t head = 40, tail = kShownSaveNameMax - head - 3;
  return name.substr(0, head) + "..." + name.substr(name.size() - tail);
}

}  // namespace

std::string WholeFileTempName(const std::string& target) { return target + kWholeFileTempSuffix; }

std::string WholeFileTargetOfTemp(const std::string& temp) {
  const std::string suffix = kWholeFileTempSuffix;
  if (temp.size() <= suffix.size()) return std::string();
  const size_t cut = temp.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (temp[cut + i] != suffix[i]) return std::string();
  const std::string target = temp.substr(0, cut);
  const size_t dot = target.find_last_of(".\\:");
  if (dot == std::string::npos || target[dot] != '.' || dot + 1 == target.size() || dot == 0 ||
      target[dot - 1] == '\\' || target[dot - 1] == ':')
    return std::string();
  return target;
}

namespace {

// Whether the save writes over an existing temporary (overTemp, honoured
// for a work file whose temporary no start offers).
bool WritesOverTemp(const TWholeFileSave& s) {
  return s.overTemp && !s.durable && WholeFileTargetOfTemp(s.temp).empty();
}

}  // namespace

bool BeginWholeFileSave(TWholeFileSave& s, const std::string& target, const std::string& temp) {
  assert(!target.empty() && temp != target);
  s.target = target;
  s.temp = temp;
  s.hadOld = plat::FileExists(target);
  s.failedStep = kSaveStepNone;
  s.result = 0;
  s.hostError = 0;
  WholeFileWriteResult = 0;
  plat::gLastFailureErrno = 0;
  plat::IoResult();
  plat::Assign(s.file, temp);
  s.foundBytes = s.farthest = 0;
  if (WritesOverTemp(s))
    plat::RewriteKeeping(s.file, 1, &s.foundBytes);  // a missing one is made
  else
    plat::Rewrite(s.file, 1);
  const int result = plat::IoResult();
  if (result != 0 || !IsOpen(s.file)) {
    AbandonWholeFileSave(s, kSaveStepCreate, result != 0 ? result : 5);
    return false;
  }
  return true;
}

namespace {

// The ending of every block write to a temporary, plain or gathered: the
// I/O result, a short write taken as a full disk (101); a failure's result
// kept in WholeFileWriteResult and returned, a part that arrived a save
// point.
int EndWholeFileWrite(uint64_t done, uint64_t want) {
  int result = plat::IoResult();
  if (result == 0 && done < want) result = 101;  // short: the disk is full
  if (result != 0) {
    WholeFileWriteResult = result;
    return result;
  }
  if (want > 0) CallHook(kSavePartWritten);
  return 0;
}

}  // namespace

void WriteWholeFileBlock(plat::TPasFile& f, const void* buffer, uint32_t n, uint32_t& count) {
  count = 0;
  plat::BlockWrite(f, buffer, n, &count);
  if (EndWholeFileWrite(count, n) != 0 && count == n) count = 0;
}

bool PutWholeFileBytes(TWholeFileSave& s, const void* bytes, uint32_t count) {
  if (s.failedStep != kSaveStepNone) return false;
  uint32_t done = 0;
  WriteWholeFileBlock(s.file, bytes, count, done);
  if (done == count) return true;
  AbandonWholeFileSave(s, kSaveStepWrite, WholeFileWriteResult != 0 ? WholeFileWriteResult : 101);
  return false;
}

bool PutWholeFilePieces(TWholeFileSave& s, const plat::TWritePiece* pieces, size_t n) {
  if (s.failedStep != kSaveStepNone) return false;
  uint64_t want = 0;
  for (size_t i = 0; i < n; ++i) want += pieces[i].count;
  if (want > UINT32_MAX) {  // more than one part can hold: the caller's fault
    AbandonWholeFileSave(s, kSaveStepWrite, 0);
    return false;
  }
  uint32_t done = 0;
  plat::BlockWritePieces(s.file, pieces, n, &done);
  if (const int result = EndWholeFileWrite(done, want)) {
    AbandonWholeFileSave(s, kSaveStepWrite, result);
    return false;
  }
  return true;
}

bool PutWholeFileBytesAt(TWholeFileSave& s, int64_t offset, const void* bytes, uint32_t count) {
  if (s.failedStep != kSaveStepNone) return false;
  if (WritesOverTemp(s)) s.farthest = std::max(s.farthest, plat::FilePos(s.file));
  plat::Seek(s.file, offset);
  if (const int result = plat::IoResult()) {
    AbandonWholeFileSave(s, kSaveStepWrite, result);
    return false;
  }
  return PutWholeFileBytes(s, bytes, count);
}

bool CloseWholeFileSave(TWholeFileSave& s, bool written) {
  if (s.failedStep != kSaveStepNone) return false;
  if (!written) {
    AbandonWholeFileSave(s, kSaveStepWrite, WholeFileWriteResult);
    return false;
  }
  if (WritesOverTemp(s)) {  // a longer file written over ends where the farthest write did
    const int64_t end = std::max(s.farthest, plat::FilePos(s.file));
    if (s.foundBytes > end) {
      plat::Seek(s.file, end);
      plat::Truncate(s.file);
    }
    if (const int result = plat::IoResult()) {
      AbandonWholeFileSave(s, kSaveStepWrite, result);
      return false;
    }
  }
  if (s.durable) plat::SyncFile(s.file);
  if (const int result = plat::IoResult()) {
    AbandonWholeFileSave(s, kSaveStepFlush, result);
    return false;
  }
  CallHook(kSaveFlushed);
  plat::Close(s.file);
  if (const int result = plat::IoResult()) {
    AbandonWholeFileSave(s, kSaveStepClose, result);
    return false;
  }
  return true;
}

bool WholeFileSaveExchanges(const TWholeFileSave& s) {
  return !s.durable && s.hadOld && WholeFileTargetOfTemp(s.temp).empty();
}

bool CommitWholeFileSave(TWholeFileSave& s) {
  if (s.failedStep != kSaveStepNone) return false;
  CallHook(kSaveBeforeRename);
  if (WholeFileSaveExchanges(s)) {
    const int result = plat::ExchangeFileByName(s.temp, s.target);
    if (result == 0) {
      CallHook(kSaveExchanged);
      // The old file, now under the temporary's name: passed on to the
      // save that follows, or removed. Should it stay (the folder turned
      // read-only meanwhile), the next save of the file writes over it; the
      // save itself is done.
      if (s.oldFileTo.empty() || plat::MoveFileByName(s.temp, s.oldFileTo) != 0) plat::DeleteFileByName(s.temp);
      CallHook(kSaveAfterRename);
      return true;
    }
    if (result != plat::kNoExchange) {
      AbandonWholeFileSave(s, kSaveStepReplace, result);
      return false;
    }
  }
  if (const int result = plat::ReplaceFileByName(s.temp, s.target, s.durable)) {
    AbandonWholeFileSave(s, kSaveStepReplace, result);
    return false;
  }
  CallHook(kSaveAfterRename);
  return true;
}

bool FinishWholeFileSave(TWholeFileSave& s, bool written) {
  return CloseWholeFileSave(s, written) && CommitWholeFileSave(s);
}

namespace {

// The temporary closed and removed (when it was made); the target is not
// touched.
void DropWholeFileTemp(TWholeFileSave& s, bool made) {
  if (IsOpen(s.file)) plat::Close(s.file);
  plat::IoResult();
  if (made) plat::DeleteFileByName(s.temp);
}

}  // namespace

void AbandonWholeFileSave(TWholeFileSave& s, TSaveStep step, int result) {
  assert(step != kSaveStepNone);
  DropWholeFileTemp(s, step != kSaveStepCreate);
  if (s.failedStep != kSaveStepNone) return;  // the first failure is the one to tell
  s.failedStep = step;
  s.result = result;
  // The host's error only when it is the one behind this result.
  const int host = plat::gLastFailureErrno;
  s.hostError = host != 0 && result != 0 &&
                        (plat::ResultOfErrno(host, std::string()) == result || (host == ENOENT && result == 3))
                    ? host
                    : 0;
  const TStepReport& report = kStepReports[step];
  assert(report.step == step);
  ErrorCode = report.code;
  // In the words of the checked wrapper of the step.
  // The cause before the names, which may be long: a journal line holds 80
  // characters.
  const std::string call = step == kSaveStepReplace ? "ReNameFile(" + s.temp + "," + s.target + ")"
                                                    : std::string(report.word) + "() " + s.temp;
  const std::string cause = IoCauseText(result, s.hostError);
  WriteJournalLine(0, "\" -> " + (cause.empty() ? std::string() : cause + ": ") + call);
  // A caller that leaves the code to the main loop gets a box with this
  // file and this cause, not an earlier failure's.
  LastIoFailure = result;
  LastIoFailureFile = step == kSaveStepReplace ? s.target : s.temp;
}

void AbandonWholeFileSaveForRead(TWholeFileSave& s, const plat::TPasFile& in) {
  if (ErrorCode == 0) FailShortRead(in);
  // The save ends without a word of its own: no write of the temporary
  // failed, and its removal is no news. The read's line is in the journal.
  DropWholeFileTemp(s, true);
  if (s.failedStep != kSaveStepNone) return;
  s.failedStep = kSaveStepWrite;
  s.result = 0;
  s.hostError = 0;
}

bool BeginWholeFileSaveOrTell(TWholeFileSave& s, const std::string& target) {
  if (BeginWholeFileSave(s, target, WholeFileTempName(target))) return true;
  ShowWholeFileSaveFailure(s);
  return false;
}

bool BeginWholeFileSaveOrTell(TWholeFileSave& s, const std::string& target, plat::TPasFile& in) {
  if (BeginWholeFileSave(s, target, WholeFileTempName(target))) return true;
  CloseFileChecked(in);
  ShowWholeFileSaveFailure(s);
  return false;
}

bool BeginWholeFileSaveFromRecords(TWholeFileSave& s, const std::string& target, plat::TPasFile& in,
                                   const std::string& source, uint32_t recSize) {
  if (!BeginWholeFileSaveOrTell(s, target)) return false;
  if (OpenExistingFileChecked(in, source, recSize, 0)) return true;
  AbandonWholeFileSave(s, kSaveStepWrite, 0);  // the old file stays
  return false;
}

bool SaveWholeFileBytes(const std::string& target, const void* bytes, size_t count) {
  TWholeFileSave save;
  bool ok = count <= UINT32_MAX && BeginWholeFileSave(save, target, WholeFileTempName(target));
  if (ok && count > 0) ok = PutWholeFileBytes(save, bytes, uint32_t(count));
  ok = ok && FinishWholeFileSave(save, true);
  if (!ok) {
    if (save.failedStep == kSaveStepNone) AbandonWholeFileSave(save, kSaveStepWrite, 0);
    ShowWholeFileSaveFailure(save);
  }
  return ok;
}

// --- telling the user ---------------------------------------------------------------

std::string WholeFileSavePartOf;

namespace {
// The file a failure names: the user's file the save is a step of, or its own.
const std::string& SavedFileShown(const TWholeFileSave& s) {
  return WholeFileSavePartOf.empty() ? s.target : WholeFileSavePartOf;
}
}  // namespace

std::string DescribeSaveCause(const TWholeFileSave& s) {
  const std::string folder = FolderOfName(s.temp);
  if (s.result == 5 && plat::IsReadOnlyFolder(folder))
    return GetMessageText(kMsgFolderReadOnly, -39) + "\r\n" + folder;
  if (s.result == 101) return GetMessageText(kMsgDiskFull, -39) + "\r\n" + ShownSaveName(SavedFileShown(s));
  return std::string();
}

std::string DescribeSaveFailure(const TWholeFileSave& s) {
  std::string text = DescribeSaveCause(s);
  if (text.empty()) {
    text = GetMessageText(kMsgSaveFailed, -39) + "\r\n" + ShownSaveName(SavedFileShown(s));
    const std::string cause = IoCauseText(s.result, s.hostError);
    if (!cause.empty()) text += "\r\n" + cause;
  } else if (s.result != 101) {
    text += "\r\n" + ShownSaveName(SavedFileShown(s));  // the cause named the folder
  }
  const bool hadOld = WholeFileSavePartOf.empty() ? s.hadOld : plat::FileExists(WholeFileSavePartOf);
  if (hadOld) text += "\r\n" + GetMessageText(kMsgOldFileWhole, -39);
  return text;
}

void ShowDiskFullForSave(const std::string& target) {
  TWholeFileSave failed;
  failed.target = target;
  failed.temp = WholeFileTempName(target);
  failed.failedStep = kSaveStepWrite;
  failed.result = 101;
  failed.hadOld = plat::FileExists(target);
  ShowWholeFileSaveFailure(failed);
  ErrorCode = 0;
}

void ShowSaveStopped(const std::string& target, bool hadOld) {
  ShowTitledMessage(GetMessageText(kMsgSaveStopped, -39) + "\r\n" + ShownSaveName(target) + "\r\n" +
                    GetMessageText(hadOld ? kMsgOldFileWhole : kMsgNoFileWritten, -39));
}

void StopWholeFileSave(TWholeFileSave& s) {
  DropWholeFileTemp(s, true);
  ShowSaveStopped(s.target, s.hadOld);
}

void ShowWholeFileSaveFailure(const TWholeFileSave& s) {
  ShowTitledMessage(DescribeSaveFailure(s));
  // Told: the main loop must not report the step's code once more.
  if (s.failedStep != kSaveStepNone && ErrorCode == kStepReports[s.failedStep].code) ErrorCode = 0;
}

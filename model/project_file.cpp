// Project files (format in project_file.h).
//
// Sections: the head; whole files; the project folder.
#include "model/project_file.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"

// Writes and reads project files, in which an archive follows either a two-byte tag or a full head
// with title and info lines. BuildProjectHead and ParseProjectHead must agree on the layout, and
// the archive bytes are copied through unchanged. For unpacking, ReadProjectHead comes first,
// because CopyProjectArchive takes the archive's place and the file size from its result. File
// access goes through calls that leave an I/O result, which is fetched after each step so that an
// error is not charged to a later one. The folder functions at the end list or count files by
// pattern.
std::string ProjectFolderPath() { return DataFolderName + "PROJECT\\"; }

// --- the head ------------------------------------------------------------------------------------------
std::string BuildProjectHead(const std::string& versionLine, const TFileNote& note) {
  // Blanks fill whatever the title and info leave free; ParseProjectInfo strips them from the end
  // again.
  std::string head(kProjectHeadBytes, ' ');
  // The tag is stored low byte first, as ParseProjectHead puts it together.
  head[0] = char(kProjectTagTitled & 0xFF);
  head[1] = char(kProjectTagTitled >> 8);
  std::string title = std::string(kProjectTitleText) + "\r\n" + versionLine;
  // Two bytes are held back so that the line break at the end of the title area never overwrites
  // text.
  if (title.size() > kProjectTitleBytes - 2) title.resize(kProjectTitleBytes - 2);
  head.replace(kProjectTitleAt, title.size(), title);
  head.replace(kProjectTitleAt + kProjectTitleBytes - 2, 2, "\r\n");
  std::string info;
  for (int i = 0; i < kFileNoteLines; ++i) {
    const uint8_t* line = note.lines[i];
    // Byte 0 of a note line is its length. The limit keeps a length that is too large from reading
    // past the line.
    const size_t n = std::min<size_t>(line[0], kFileNoteLineChars);
    if (i > 0) info += "\r\n";
    info.append(reinterpret_cast<const char*>(line + 1), n);
  }
  if (info.size() > kProjectInfoBytes) info.resize(kProjectInfoBytes);
  head.replace(kProjectInfoAt, info.size(), info);
  assert(head.size() == kProjectHeadBytes);
  return head;
}

// A carriage return ends a line and line feeds are dropped, so "A", a line break and "B" followed
// by blanks give the lines A and B and the count 2. Empty info still counts as one line.
int ParseProjectInfo(const std::string& info, std::string (&lines)[4]) {
  for (std::string& line : lines) line.clear();
  size_t end = std::min(info.size(), kProjectInfoBytes);
  while (end > 0 && info[end - 1] == ' ') --end;
  int n = 0;
  for (size_t i = 0; i < end; ++i) {
    const char c = info[i];
    if (c == '\r') {
      // Leaving at the fourth carriage return keeps n from indexing past the four lines.
      if (++n >= 4) break;
      continue;
    }
    if (c == '\n') continue;
    if (lines[n].size() < size_t(kFileNoteLineChars)) lines[n] += c;
  }
  return std::min(n + 1, 4);
}

// Count is the number of bytes at hand and fileSize the size on disk; both must cover a part
// before it is read. The plain tag is settled first, as such a file may be shorter than the full
// head.
TProjectHeadState ParseProjectHead(const uint8_t* bytes, size_t count, uint64_t fileSize, TProjectHead& head) {
  head = TProjectHead{};
  head.fileSize = fileSize;
  if (count < 2 || fileSize < 2) return TProjectHeadState::kCutShort;
  head.tag = uint16_t(bytes[0] | bytes[1] << 8);
  if (head.tag == kProjectTagPlain) {
    head.archiveAt = 2;
    return TProjectHeadState::kGood;
  }
  if (head.tag != kProjectTagTitled) return TProjectHeadState::kUnknownTag;
  if (count < kProjectHeadBytes || fileSize < kProjectHeadBytes) return TProjectHeadState::kCutShort;
  head.title.assign(reinterpret_cast<const char*>(bytes + kProjectTitleAt), kProjectTitleBytes);
  head.lineCount = ParseProjectInfo(
      std::string(reinterpret_cast<const char*>(bytes + kProjectInfoAt), kProjectInfoBytes), head.lines);
  head.archiveAt = kProjectHeadBytes;
  return TProjectHeadState::kGood;
}

namespace {

struct TReadFile {
  plat::TPasFile f;
  bool open = false;
  // File mode 0 opens for reading only, so a write-protected file can be read too. The mode is
  // global and is put back for other code.
  explicit TReadFile(const std::string& name) {
    const uint8_t mode = plat::gFileMode;
    plat::gFileMode = 0;
    plat::Assign(f, name);
    plat::Reset(f, 1);
    plat::gFileMode = mode;
    open = plat::IoResult() == 0;
  }
  ~TReadFile() {
    if (open) plat::Close(f);
    // Fetching the result here keeps an error in closing from showing up in the next file
    // operation.
    plat::IoResult();
  }
  // A copy would close the same file twice.
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;
  // Reads up to n bytes; -1 on a failed read.
  int64_t Read(void* buffer, uint32_t n) {
    uint32_t done = 0;
    plat::BlockRead(f, buffer, n, &done);
    return plat::IoResult() == 0 ? int64_t(done) : -1;
  }
};

}  // namespace

// A file shorter than the full head is not unreadable: ParseProjectHead decides whether it is a
// plain project or cut short.
TProjectHeadState ReadProjectHead(const std::string& name, TProjectHead& head) {
  head = TProjectHead{};
  TReadFile file(name);
  if (!file.open) return TProjectHeadState::kUnreadable;
  const int64_t size = plat::FileSize(file.f);
  uint8_t bytes[kProjectHeadBytes];
  const int64_t got = file.Read(bytes, uint32_t(std::min<int64_t>(size, int64_t(kProjectHeadBytes))));
  if (got < 0 || size < 0) return TProjectHeadState::kUnreadable;
  return ParseProjectHead(bytes, size_t(got), uint64_t(size), head);
}

// --- whole files -----------------------------------------------------------------------------------------
bool WriteProjectFile(const std::string& archive, const std::string& target, const std::string& versionLine,
                      const TFileNote& note) {
  TReadFile in(archive);
  if (!in.open) return false;
  const int64_t size = plat::FileSize(in.f);
  TWholeFileSave save;
  const std::string head = BuildProjectHead(versionLine, note);
  bool ok = size >= 0 && BeginWholeFileSave(save, target, WholeFileTempName(target)) &&
            PutWholeFileBytes(save, head.data(), uint32_t(head.size()));
  // The bar takes 32-bit values, so for larger archives the total and the progress both stop at
  // INT32_MAX.
  StartProgressBar(int32_t(std::min<int64_t>(size, INT32_MAX)));
  std::vector<uint8_t> chunk(kProjectCopyChunk);
  int64_t copied = 0;
  while (ok && copied < size) {
    const uint32_t n = uint32_t(std::min<int64_t>(int64_t(chunk.size()), size - copied));
    // Reading fewer bytes than asked counts as a failure, so an archive that shrinks meanwhile
    // does not give a short project.
    ok = in.Read(chunk.data(), n) == int64_t(n) && PutWholeFileBytes(save, chunk.data(), n);
    copied += n;
    UpdateProgressBar(int32_t(std::min<int64_t>(copied, INT32_MAX)));
  }
  ok = ok && FinishWholeFileSave(save, true);
  if (!ok) {
    // A failed read of the archive leaves no failed step in the save, so the save is abandoned
    // here before the message is shown.
    if (save.failedStep == kSaveStepNone) AbandonWholeFileSave(save, kSaveStepWrite, 0);
    ShowWholeFileSaveFailure(save);
  }
  return ok;
}

// The head must come from the same source and have been judged kGood; then fileSize is at least
// archiveAt and the unsigned difference cannot wrap. A plain file of 1002 bytes yields an archive
// of 1000.
bool CopyProjectArchive(const std::string& source, const TProjectHead& head, const std::string& archive) {
  TReadFile in(source);
  if (!in.open) return false;
  plat::Seek(in.f, int64_t(head.archiveAt));
  if (plat::IoResult() != 0) return false;
  plat::TPasFile out;
  plat::Assign(out, archive);
  plat::Rewrite(out, 1);
  if (plat::IoResult() != 0) return false;
  const uint64_t size = head.fileSize - head.archiveAt;
  StartProgressBar(int32_t(std::min<uint64_t>(size, INT32_MAX)));
  std::vector<uint8_t> chunk(kProjectCopyChunk);
  uint64_t copied = 0;
  bool ok = true;
  while (ok && copied < size) {
    const uint32_t n = uint32_t(std::min<uint64_t>(chunk.size(), size - copied));
    ok = in.Read(chunk.data(), n) == int64_t(n);
    if (ok) {
      plat::BlockWrite(out, chunk.data(), n, nullptr);
      ok = plat::IoResult() == 0;
    }
    copied += n;
    UpdateProgressBar(int32_t(std::min<uint64_t>(copied, INT32_MAX)));
  }
  plat::Close(out);
  // The result is fetched before ok is looked at, so it is cleared even after a failed copy.
  // Closing can itself fail and then counts as a failed copy.
  ok = plat::IoResult() == 0 && ok;
  // The partial archive is deleted only after it has been closed.
  if (!ok) plat::DeleteFileByName(archive);
  return ok;
}

// --- the project folder -------------------------------------------------------------------------------
std::vector<std::string> ListFolderFiles(const std::string& folder) {
  // The pattern is added directly to the folder name, which must therefore end in a backslash as
  // ProjectFolderPath does.
  std::vector<std::string> names;
  plat::TSearchRec rec;
  for (int found = FindFirstEntry(folder + "*.*", plat::kAttrArchive | plat::kAttrReadOnly, rec); found == 0;
       found = FindNextEntry(rec))
    names.push_back(rec.name);
  plat::FindClose(rec);
  return names;
}

bool FolderHasFiles(const std::string& folder) { return !ListFolderFiles(folder).empty(); }

bool AnyFileMatches(const std::string& pattern) {
  std::string name;
  return FindSingleFile(pattern, name) != 0;
}

// Returns 0, 1 or 2, where 2 stands for two or more: the search stops at the second match, and
// name keeps the first. Only a result of 1 means that the name is the sole match.
int FindSingleFile(const std::string& pattern, std::string& name) {
  name.clear();
  plat::TSearchRec rec;
  int count = 0;
  for (int found = FindFirstEntry(pattern, plat::kAttrArchive | plat::kAttrReadOnly, rec); found == 0 && count < 2;
       found = FindNextEntry(rec)) {
    if (count == 0) name = rec.name;
    ++count;
  }
  plat::FindClose(rec);
  return count;
}

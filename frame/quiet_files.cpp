// File-name helpers and quiet file helpers.
#include "frame/quiet_files.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

// Longer names are cut here, not refused, so a path of 300 characters goes on as its first 255 and
// may lose its extension.
constexpr size_t kNameMax = 255;

std::string Cut(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

// --- names ----------------------------------------------------------------------------

size_t BareNameStart(const std::string& path) {
  // In "C:\A\B.TXT" the last separator is at index 4 and the bare name starts at 5; in "C:B" the
  // colon counts and the start is 2. A forward slash does not separate.
  const size_t separator = path.find_last_of("\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::string FolderPart(const std::string& path) { return path.substr(0, BareNameStart(path)); }

std::string ExtensionPart(const std::string& path) {
  const size_t start = BareNameStart(path);
  // The search covers the whole path, so a point inside a folder name must be ruled out: in
  // "C:\A.B\C" the point is at 4 but the bare name starts at 7, which gives no extension.
  const size_t point = path.find_last_of('.');
  if (point == std::string::npos || point < start) return "";
  return path.substr(point);
}

std::string GetFileBaseName(const std::string& path) {
  // The base name stops at the first point while ExtensionPart starts at the last, so for "A.B.C"
  // the two give "A" and ".C" and do not rebuild the name. A name such as ".BAK" has an empty
  // base.
  const std::string bare = Cut(path, kNameMax).substr(BareNameStart(Cut(path, kNameMax)));
  return bare.substr(0, bare.find('.'));
}

void ExtractFileNamePart(const std::string& path, char letter, std::string& result) {
  const std::string name = Cut(path, kNameMax);
  switch (letter) {
    case 'D': case 'd': result = FolderPart(name); break;
    case 'E': case 'e': result = ExtensionPart(name); break;
    case 'N': case 'n': result = GetFileBaseName(name); break;
    default: break;
  }
}

void SplitPathParts(const std::string& path, std::string& folder, std::string& extension, std::string& name,
                    int maxFolder, int maxExtension, int maxName) {
  // The copy is taken before any result is written, so path may be the same string as one of the
  // outputs.
  const std::string full = Cut(path, kNameMax);
  // A negative maximum is raised to 0 before the cast; as an unsigned size it would turn into a
  // huge limit and cut nothing.
  folder = Cut(FolderPart(full), static_cast<size_t>(std::max(0, maxFolder)));
  extension = Cut(ExtensionPart(full), static_cast<size_t>(std::max(0, maxExtension)));
  name = Cut(GetFileBaseName(full), static_cast<size_t>(std::max(0, maxName)));
}

std::string MakeBakFileName(const std::string& path) {
  const std::string full = Cut(path, kNameMax);
  // Names that differ only after their first point share one backup name: "A.B.C" and "A.X" both
  // give "A.BAK".
  return Cut(FolderPart(full) + GetFileBaseName(full) + ".BAK", kNameMax);
}

// --- files ----------------------------------------------------------------------------

bool FileExistsPlain(const std::string& name) {
  if (name.empty() || HasWildcard(name)) return false;
  return plat::FileExists(name);
}

bool TestFileExistsQuiet(const std::string& name) {
  plat::IoResult();
  if (name.empty()) return false;
  // Only these two forms start a search. "*.TXT" has the base "*" and is searched for, but
  // "A*.TXT" falls through to FileExistsPlain, which answers false for a wildcard.
  if (GetFileBaseName(name) == "*" || ExtensionPart(name) == ".*") {
    plat::TSearchRec search;
    const bool found = plat::FindFirst(name, plat::kAttrAnyFile, search) == 0;
    plat::FindClose(search);
    return found;
  }
  return FileExistsPlain(name);
}

int64_t GetFileByteSizeQuiet(const std::string& name) {
  if (name.empty()) return 0;
  // A plain file named without wildcards: one look at it, not a search
  // through its folder (a recompute asks for sizes in a folder of copies).
  if (name.find_first_of("*?") == std::string::npos) {
    plat::TFileStamp stamp;
    // When no stamp can be had the search below still gets its chance. A result of 0 does not tell
    // an empty file from a missing one.
    if (plat::FileStampByName(name, stamp)) return stamp.size;
  }
  plat::TSearchRec search;
  int64_t size = 0;
  if (plat::FindFirst(name, plat::kAttrAnyFile, search) == 0) size = search.size;
  plat::FindClose(search);
  return size;
}

void EraseFileQuiet(const std::string& name) {
  plat::IoResult();
  if (!FileExistsPlain(name)) return;
  if (plat::DeleteFileByName(name) != 0) {
    QuietFileError = 1001;
    ErrorCode = 1001;
  }
  // Drops whatever the erase left pending, so the next operation's check does not take it for its
  // own failure.
  plat::IoResult();
}

void RenameFileQuiet(const std::string& oldName, const std::string& newName) {
  plat::IoResult();
  // The tests run from left to right, so the replacement is tried only with an existing old file
  // and a non-empty new name. An old name with a wildcard counts as missing and gives 1006.
  if (!FileExistsPlain(oldName) || newName.empty() || plat::ReplaceFileByName(oldName, newName, false) != 0) {
    QuietFileError = 1006;
    ErrorCode = 1006;
  }
  plat::IoResult();
}

void GetFullPathQuiet(const std::string& name, std::string& path) {
  if (name.empty()) {
    path = plat::CurrentFolder();
    if (path.empty() || path.back() != '\\') path += '\\';
    return;
  }
  // A colon in second place is enough to count as absolute, so "C:X" is passed on unchanged, as is
  // a name starting with two backslashes.
  const bool absolute = name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
  if (absolute) {
    path = name;
  } else if (name[0] == '\\') {
    const std::string current = plat::CurrentFolder();
    // Only the drive is taken from the current folder: with "C:\WORK" current, "\A" becomes
    // "C:\A". A current folder without a drive letter adds nothing.
    path = current.substr(0, current.find(':') == 1 ? 2 : 0) + name;
  } else {
    path = plat::CurrentFolder();
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
  }
  path = Cut(path, kNameMax);
}

int FindFirstQuiet(const std::string& name, uint32_t attrMask, plat::TSearchRec& rec) {
  rec.time = -1;
  const int result = plat::FindFirst(name, attrMask, rec);
  // Set again because the failed search may have written to the record; -1 is what makes the later
  // next and close calls do nothing.
  if (result != 0) rec.time = -1;
  plat::IoResult();
  return result;
}

int FindNextQuiet(plat::TSearchRec& rec) {
  if (rec.time == -1) return -1;
  // Reaching the end leaves time as it is, so the search still has to be ended with
  // FindCloseQuiet.
  const int result = plat::FindNext(rec);
  plat::IoResult();
  return result;
}

void FindCloseQuiet(plat::TSearchRec& rec) {
  if (rec.time == -1) return;
  plat::FindClose(rec);
  rec.time = -1;
}

void CreateEmptyFileQuiet(const std::string& name) {
  plat::TPasFile file;
  plat::Assign(file, name);
  RewriteFileQuiet(file, 1);
  // After a failed create there is nothing to close, and a close error would replace the 1008 in
  // the quiet word.
  if (file.state >= plat::kFileInput) CloseFileQuiet(file);
}

// --- values ---------------------------------------------------------------------------

long double ParseExtendedValue(const std::string& text, int& errorPosition) {
  const size_t length = text.size();
  size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  // Leading blanks are skipped but still count in the error position; a trailing blank is an
  // error.
  const size_t numberStart = i;
  if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < length && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < length && text[i] == '.') {
    ++i;
    while (i < length && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits > 0 && i < length && (text[i] == 'E' || text[i] == 'e')) {
    size_t j = i + 1;
    if (j < length && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < length && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
    // For "1E+" the scan stops at index 3, so the reported position is 4.
    if (expDigits == 0) {  // an exponent without digits fails where its digits should be
      errorPosition = static_cast<int>(j) + 1;
      return 0.0L;
    }
    i = j;
  }
  if (digits == 0) {
    // Reached for an empty text (position 1) and for a lone sign or point (position 2); "5." and
    // ".5" have a digit and pass.
    errorPosition = static_cast<int>(std::min(i, length)) + 1;
    return 0.0L;
  }
  // Something follows the number: "12,5" stops at index 2 and reports position 3.
  if (i < length) {
    errorPosition = static_cast<int>(i) + 1;
    return 0.0L;
  }
  errorPosition = 0;
  // The scan above has accepted the whole text, so strtold never gets to see forms it would take
  // itself, such as hexadecimal or "inf".
  return std::strtold(text.c_str() + numberStart, nullptr);
}

int64_t GetDriveFreeBytes(int drive) {
  if (drive < 0 || drive > 26) return -1;
  const int64_t free = plat::DiskFreeBytes(drive);
  if (free < 0) return -1;
  return std::min<int64_t>(free, 2147483647);
}


// --- quiet file layer ----------------------------------------------------------------

int16_t QuietFileError = 0;
int16_t& QuietIoError = QuietFileError;

// Fetches the pending result; on failure sets the quiet word (and ErrorCode)
// to the operation's code.
static bool QuietFailed(int16_t code) {
  // A success leaves the word alone and a later failure overwrites it: a failed write followed by
  // a good close still shows 1011, by a failed close 1004.
  const int result = plat::IoResult();
  if (result == 0) return false;
  QuietFileError = code;
  ErrorCode = code;
  return true;
}

bool OpenExistingToReadQuiet(plat::TPasFile& f, uint32_t recSize, int64_t& bytes) {
  bytes = -1;
  if (f.name.empty() || HasWildcard(f.name)) return false;
  plat::IoResult();
  // The open comes first and existence is looked up only when it fails, which saves a separate
  // look for each file that opens.
  plat::ResetToRead(f, recSize, bytes);
  if (plat::IoResult() == 0) return true;
  // Only a file that is there counts as a failure (a folder of the name is none).
  if (!FileExistsPlain(f.name)) return false;
  QuietFileError = 1001;
  ErrorCode = 1001;
  return false;
}

void ResetFileQuiet(plat::TPasFile& f, uint32_t recSize, uint8_t fileMode) {
  plat::IoResult();
  plat::gFileMode = fileMode;
  plat::Reset(f, recSize);
  // The mode is global and goes back to the fixed value 2, not to what it was before the call.
  plat::gFileMode = 2;
  QuietFailed(1001);
}

void RewriteFileQuiet(plat::TPasFile& f, uint32_t recSize) {
  plat::IoResult();
  plat::Rewrite(f, recSize);
  QuietFailed(1008);
}

void RewriteReusingFile(plat::TPasFile& f, uint32_t recSize) {
  plat::IoResult();
  plat::RewriteKeeping(f, recSize);
}

void CutReusedFileAt(plat::TPasFile& f, int64_t written, plat::TFileStamp* stamp) {
  plat::IoResult();
  // Found no longer than what was written from its start: it ends there.
  if (stamp == nullptr && plat::IsOpen(f) && f.keptBytes >= 0 && f.keptBytes <= written) return;
  plat::TFileStamp now;
  // With 800 bytes kept and 500 written the sizes differ and the cut below follows; with equal
  // sizes the stamp just read is handed out.
  if (plat::FileStampOf(f, now) && now.size == written) {
    if (stamp != nullptr) *stamp = now;
    return;
  }
  // The cut falls at the current position, not at written, so the caller must not have moved the
  // file position since its last write.
  plat::Truncate(f);
  if (stamp != nullptr) plat::FileStampOf(f, *stamp);
}

void CutReusedFile(plat::TPasFile& f) {
  plat::IoResult();
  // Sizes and positions count records; with larger records an incomplete one at the end could go
  // unnoticed, so those files are cut without this test.
  if (f.recSize == 1) {
    const int64_t size = plat::FileSize(f), pos = plat::FilePos(f);
    if (plat::IoResult() == 0 && size == pos) return;
  }
  plat::Truncate(f);
}

void RewriteReusingFileQuiet(plat::TPasFile& f, uint32_t recSize) {
  RewriteReusingFile(f, recSize);
  QuietFailed(1008);
}

void CutFileQuiet(plat::TPasFile& f) {
  if (f.state != plat::kFileOutput && f.state != plat::kFileInOut) return;
  CutReusedFile(f);
  QuietFailed(1011);
}

void CutFileQuietAt(plat::TPasFile& f, int64_t written, plat::TFileStamp* stamp) {
  // Cleared before the state test, so a caller never finds an old stamp after a call that did
  // nothing.
  if (stamp != nullptr) *stamp = plat::TFileStamp{};
  if (f.state != plat::kFileOutput && f.state != plat::kFileInOut) return;
  CutReusedFileAt(f, written, stamp);
  QuietFailed(1011);
}

void CloseFileQuiet(plat::TPasFile& f) {
  plat::IoResult();
  plat::Close(f);
  QuietFailed(1004);
}

void BlockReadQuiet(plat::TPasFile& f, void* buffer, uint32_t n, uint32_t& count) {
  plat::IoResult();
  count = 0;
  uint32_t done = 0;
  // Asking for the number moved makes a short read a matter of count, where the call would
  // otherwise raise an I/O error.
  plat::BlockRead(f, buffer, n, &done);
  count = QuietFailed(1011) ? 0 : done;
}

void BlockWriteQuiet(plat::TPasFile& f, const void* buffer, uint32_t n, uint32_t& count) {
  plat::IoResult();
  count = 0;
  uint32_t done = 0;
  plat::BlockWrite(f, buffer, n, &done);
  count = QuietFailed(1011) ? 0 : done;
}

bool ResetTextQuiet(plat::TPasFile& f) {
  plat::IoResult();
  plat::gFileMode = 0;
  plat::ResetText(f);
  plat::gFileMode = 2;
  return !QuietFailed(1001);
}

void ReadTextLineQuiet(plat::TPasFile& f, std::string& line, int maxLength) {
  line.clear();
  while (line.size() < 255 && !plat::EofText(f)) {
    plat::IoResult();
    char c = 0;
    if (!plat::ReadChar(f, c) || plat::IoResult() != 0) {
      // An unreadable character ends the line; the file position may not
      // move, so going on could loop for ever.
      QuietFileError = 1007;
      return;
    }
    if (c == 10) return;
    if (c == 13) continue;
    // Characters past the maximum are still read and dropped, so the position moves on to the next
    // line; the line stays below 255 and the loop runs until LF or the end of the file.
    if (line.size() < static_cast<size_t>(std::max(0, maxLength))) line += c;
  }
}

// --- Esc poll --------------------------------------------------------------------------

bool (*ConfirmEscapeAbortHook)() = [] { return true; };

bool PollEscapeAbort() {
  if (!TakeWaitingEscape()) return false;
  // The hook is called without a null test, so it must always hold a function.
  return ConfirmEscapeAbortHook();
}

// --- heights --------------------------------------------------------------------------

void EnsureMinimumHeightRange(float& low, float& high) {
  if (high - low >= kMinimumHeightRange) return;
  // For 1.000 and 1.004 the missing 0.006 is split into 0.003 each way, giving 0.997 and 1.007. A
  // reversed range comes out in order: low 2 and high 1 become about 1.495 and 1.505.
  const float d = (kMinimumHeightRange - (high - low)) / 2;
  high += d;
  low -= d;
}

// --- icon painter ---------------------------------------------------------------------

void DrawArrowIcon16(const uint8_t (&pattern)[16][16], int columnStep, int rowStep, bool show, bool transpose,
                     int x, int y) {
  for (int row = 0; row < 16; ++row) {
    TDibBlock line;
    line.width = 16;
    line.height = 1;
    line.pixels.assign(16 * 4, 0);
    const int patternRow = rowStep > 0 ? row : 15 - row;
    for (int column = 0; column < 16; ++column) {
      const int patternColumn = columnStep > 0 ? column : 15 - column;
      // The steps mirror the drawn directions before the exchange: with columnStep -1, rowStep 1
      // and transpose, the top left pixel comes from pattern[15][0].
      const uint8_t value = transpose ? pattern[patternColumn][patternRow] : pattern[patternRow][patternColumn];
      // With show off the whole square becomes light grey, which wipes an icon drawn there before.
      const uint8_t level = (show && value < 15) ? 0 : 192;
      uint8_t* pixel = &line.pixels[static_cast<size_t>(column) * 4];
      pixel[0] = level;  // blue
      pixel[1] = level;  // green
      pixel[2] = level;  // red
    }
    DrawDibBlock(x, y + row, line);
  }
}

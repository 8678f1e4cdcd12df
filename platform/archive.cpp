// The archive packer (commands in archive.h).
//
// Sections: names; the command line; packing ("A"); the archive in memory
// and its check ("T"); extracting ("X"); the entry point.
//
// The level-2 header written for each file:
//   OFFSET SIZE DESCRIPTION
//        0    2 whole header size (extended headers and a padding byte included)
//        2    5 method "-lh5-" or "-lh0-"
//        7    4 packed size
//       11    4 original size
//       15    4 time of the last change (seconds since 1970)
//       19    1 0x20 (archive attribute)
//       20    1 header level 2
//       21    2 CRC-16 of the original bytes
//       23    1 system "w" (Windows)
//       24    2 size of the first extended header
//       26      extended headers, each [type 1][data][size of the next 2]:
//               0x00 header CRC, 0x01 file name; a size of 0 ends them. A header whose size
//               has a low byte of 0 gets one padding byte (a 0 at a header
//               start marks the archive's end).
// The archive ends with one 0 byte.
#include "platform/archive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/lh5_encoder.h"

extern "C" {
#include <lhasa.h>
}

namespace plat {

bool gArchiveLoaded = false;
uint64_t gArchiveEntryLimit = uint64_t(1) << 32;

namespace archive_detail {

constexpr uint32_t kCopyChunk = 65536;
constexpr uint8_t kHeaderLevel = 2;
constexpr uint8_t kSystemWindows = 'w';

// --- names ---------------------------------------------------------------------------------------
struct TLetterPair {
  uint8_t dos, windows;
};
// The German letters of the DOS and the Windows code page.
const TLetterPair kGermanLetters[] = {
    {0x81, 0xFC}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF},
};

void AppendOut(std::string& out, const std::string& line) {
  if (out.size() + line.size() + 2 > kArchiveOutTextMax) return;
  out += line;
  out += "\r\n";
}

// --- the command line -------------------------------------------------------------------------------
// Words separated by blanks; a word in double quotes may hold blanks.
bool SplitCommand(const std::string& command, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    if (command[i] == '"') {
      const size_t end = command.find('"', i + 1);
      if (end == std::string::npos) return false;
      word = command.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const size_t end = std::min(command.find(' ', i), command.size());
      word = command.substr(i, end - i);
      i = end;
    }
    words.push_back(word);
  }
  return !words.empty();
}

std::string WithTrailingBackslash(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + "\\";
}

// --- packing ----------------------------------------------------------------------------------------------
void PutU16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int k = 0; k < 4; ++k) v[at + size_t(k)] = uint8_t(x >> (8 * k));
}

std::vector<uint8_t> BuildHeader(const std::string& storedName, const char* method, uint32_t packed,
                                 uint32_t original, uint32_t time, uint16_t crc) {
  assert(storedName.size() <= 0xFF00);
  std::vector<uint8_t> h(26, 0);
  std::memcpy(&h[2], method, 5);
  PutU32(h, 7, packed);
  PutU32(h, 11, original);
  PutU32(h, 15, time);
  h[19] = 0x20;
  h[20] = kHeaderLevel;
  PutU16(h, 21, crc);
  h[23] = kSystemWindows;
  PutU16(h, 24, 5);
  // Each extended header is its type, its data and the size of the next:
  // the header CRC (filled in below), then the name, then size 0.
  const size_t crcAt = h.size() + 1;
  const size_t nameSize = 3 + storedName.size();
  h.insert(h.end(), {0x00, 0, 0, uint8_t(nameSize), uint8_t(nameSize >> 8)});
  h.push_back(0x01);
  h.insert(h.end(), storedName.begin(), storedName.end());
  h.insert(h.end(), {0, 0});
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  assert(h.size() <= 0xFFFF);
  PutU16(h, 0, uint32_t(h.size()));
  PutU16(h, crcAt, UpdateLhaCrc(0, h.data(), h.size()));
  return h;
}

uint32_t FileTime(const std::string& name) {
  struct stat st {};
  if (stat(HostPathOf(name).c_str(), &st) != 0) return uint32_t(std::time(nullptr));
  return uint32_t(st.st_mtime);
}

bool WriteAll(TPasFile& f, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    const uint32_t n = uint32_t(std::min<size_t>(kCopyChunk, size - at));
    BlockWrite(f, data + at, n, nullptr);
    if (IoResult() != 0) return false;
    at += n;
  }
  return true;
}

int32_t PackFolder(const std::string& archiveWord, const std::string& pattern, std::string& out) {
  std::string archive = archiveWord;
  const size_t slash = archive.find_last_of("\\/:");
  if (archive.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) archive += ".LZH";
  const std::string temp = archive + ".$$$";
  const std::string archiveKey = LowerAscii(archive.substr(slash == std::string::npos ? 0 : slash + 1));
  std::vector<std::string> names;
  TSearchRec rec;
  for (int found = FindFirst(pattern, kAttrArchive | kAttrReadOnly, rec); found == 0; found = FindNext(rec)) {
    const std::string key = LowerAscii(rec.name);
    if (key == archiveKey || key == archiveKey + ".$$$") continue;
    names.push_back(rec.name);
  }
  FindClose(rec);
  if (names.empty()) {
    AppendOut(out, "no files: " + pattern);
    return kArchiveNoFiles;
  }
  // The pattern's folder, for names found there.
  const size_t patternSlash = pattern.find_last_of("\\/:");
  const std::string folder = patternSlash == std::string::npos ? "" : pattern.substr(0, patternSlash + 1);
  TPasFile f;
  Assign(f, temp);
  Rewrite(f, 1);
  if (IoResult() != 0) {
    AppendOut(out, "cannot create " + temp);
    return kArchiveWriteFailed;
  }
  auto fail = [&](int32_t code, const std::string& why) {
    Close(f);
    IoResult();
    DeleteFileByName(temp);
    AppendOut(out, why);
    return code;
  };
  std::vector<uint8_t> bytes, packed;
  for (const std::string& name : names) {
    if (!ReadWholeFile(folder + name, bytes, 0xFFFFFFFFu)) return fail(kArchiveReadFailed, "cannot read " + name);
    packed.clear();
    EncodeLh5(bytes.data(), bytes.size(), packed);
    const bool stored = bytes.empty() || packed.size() >= bytes.size();
    const std::vector<uint8_t>& data = stored ? bytes : packed;
    const std::vector<uint8_t> header =
        BuildHeader(ArchiveNameOf(name), stored ? "-lh0-" : "-lh5-", uint32_t(data.size()),
                    uint32_t(bytes.size()), FileTime(folder + name), UpdateLhaCrc(0, bytes.data(), bytes.size()));
    if (!WriteAll(f, header.data(), header.size()) || !WriteAll(f, data.data(), data.size()))
      return fail(kArchiveWriteFailed, "cannot write " + archive);
  }
  const uint8_t end = 0;
  if (!WriteAll(f, &end, 1)) return fail(kArchiveWriteFailed, "cannot write " + archive);
  SyncFile(f);
  if (IoResult() != 0) return fail(kArchiveWriteFailed, "cannot write " + archive);
  Close(f);
  if (IoResult() != 0 || ReplaceFileByName(temp, archive) != 0) {
    DeleteFileByName(temp);
    AppendOut(out, "cannot write " + archive);
    return kArchiveWriteFailed;
  }
  return kArchiveOk;
}

// --- the archive in memory and its check -----------------------------------------------------------------
struct TMemoryInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int ReadMemory(void* handle, void* buf, size_t len) {
  auto* in = static_cast<TMemoryInput*>(handle);
  const size_t n = std::min(len, in->size - in->at);
  if (n == 0) return 0;  // an empty archive has no bytes to point at
  std::memcpy(buf, in->data + in->at, n);
  in->at += n;
  return int(n);
}

// A skip past the end fails at once: without it the reader skips a lying
// compressed size by reading it 32 bytes at a time.
int SkipMemory(void* handle, size_t bytes) {
  auto* in = static_cast<TMemoryInput*>(handle);
  if (bytes > in->size - in->at) {
    in->at = in->size;
    return 0;
  }
  in->at += bytes;
  return 1;
}

LHAInputStreamType kMemoryStream = {ReadMemory, SkipMemory, nullptr};

uint32_t GetU32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

// The name as the header stores it (folder and name, "\\" between folder
// names), before a reader tidies it: levels 0 and 1 keep it at byte 22,
// level 2 in its extended headers 0x01 (name) and 0x02 (folder, parts
// ended by 0xFF). Level 1's and 3's extended folders are left to the reader.
std::string StoredEntryName(const std::vector<uint8_t>& a, size_t pos, size_t header, uint8_t level) {
  if (level <= 1) {
    const size_t n = a[pos + 21];
    return 22 + n <= header ? std::string(a.begin() + long(pos + 22), a.begin() + long(pos + 22 + n)) : "";
  }
  if (level != 2) return "";
  std::string folder, name;
  size_t next = size_t(a[pos + 24]) | size_t(a[pos + 25]) << 8;
  size_t p = pos + 26;
  while (next >= 3 && p + next <= pos + header) {
    const std::string data(a.begin() + long(p + 1), a.begin() + long(p + next - 2));
    if (a[p] == 0x01) name = data;
    if (a[p] == 0x02) {
      folder = data;
      for (char& ch : folder)
        if (uint8_t(ch) == 0xFF) ch = '\\';
    }
    const size_t at = p + next - 2;
    p += next;
    next = size_t(a[at]) | size_t(a[at + 1]) << 8;
  }
  return folder + name;
}

// Walks the chain of headers by their sizes alone: every entry must lie
// whole inside the bytes, and the chain must end at the end mark (a 0 byte)
// or exactly at the end of the bytes. Keeps each entry's stored name.
bool CheckHeaderChain(const std::vector<uint8_t>& a, std::vector<std::string>& names) {
  names.clear();
  uint64_t pos = 0;
  const uint64_t n = a.size();
  while (true) {
    if (pos == n || a[size_t(pos)] == 0) return true;
    if (pos + 26 > n) return false;
    const uint8_t level = a[size_t(pos) + 20];
    const uint64_t packed = GetU32(a, size_t(pos) + 7);
    uint64_t header = 0;
    if (level == 0 || level == 1)
      header = 2 + uint64_t(a[size_t(pos)]);
    else if (level == 2)
      header = uint64_t(a[size_t(pos)]) | uint64_t(a[size_t(pos) + 1]) << 8;
    else if (level == 3 && pos + 28 <= n)
      header = GetU32(a, size_t(pos) + 24);
    else
      return false;
    if (header < 22 || pos + header + packed > n) return false;
    names.push_back(StoredEntryName(a, size_t(pos), size_t(header), level));
    pos += header + packed;
  }
}

// True when a stored name would leave the folder it is extracted into.
bool LeavesFolder(const std::string& stored) {
  if (stored.empty()) return false;
  if (stored[0] == '/' || stored[0] == '\\' || stored.find(':') != std::string::npos) return true;
  size_t start = 0;
  while (start <= stored.size()) {
    const size_t end = std::min(stored.find_first_of("/\\", start), stored.size());
    if (stored.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The name an entry would get below the target folder, in the program's
// code page with backslashes; empty when it would leave the folder or holds
// control characters.
std::string SafeEntryName(const LHAFileHeader* h) {
  std::string raw = h->path != nullptr ? h->path : "";
  if (h->filename != nullptr) raw += h->filename;
  if (raw.empty() || raw[0] == '/' || raw[0] == '\\') return "";
  std::string result, part;
  auto finish = [&]() {
    if (part.empty() || part == ".") return true;
    if (part == "..") return false;
    if (!result.empty()) result += '\\';
    result += FixArchivedFileName(part);
    part.clear();
    return true;
  };
  for (char ch : raw) {
    const uint8_t c = uint8_t(ch);
    if (c < 0x20 || c == 0x7F || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' ||
        ch == '|')
      return "";
    if (ch == '/' || ch == '\\') {
      if (!finish()) return "";
    } else {
      part += ch;
    }
  }
  if (!finish()) return "";
  return result;
}

std::string PrintableName(std::string raw) {
  for (char& ch : raw)
    if (uint8_t(ch) < 0x20 || ch == 0x7F) ch = '?';
  return FixArchivedFileName(raw.substr(0, 200));
}

std::string PrintableName(const LHAFileHeader* h) {
  std::string raw = h->path != nullptr ? h->path : "";
  if (h->filename != nullptr) raw += h->filename;
  return PrintableName(raw);
}

bool IsDirectoryEntry(const LHAFileHeader* h) { return std::strcmp(h->compress_method, LHA_COMPRESS_TYPE_DIR) == 0; }

// Calls take(bytes, n) for the decoded bytes of the current entry; false
// when the entry is longer than allowed, comes short or its CRC is wrong
// (or take refuses).
template <typename TTake>
bool DecodeEntry(LHAReader* reader, const LHAFileHeader* h, TTake take) {
  if (uint64_t(h->length) > gArchiveEntryLimit) return false;
  std::vector<uint8_t> buf(kCopyChunk);
  uint64_t total = 0;
  uint16_t crc = 0;
  while (true) {
    const size_t n = lha_reader_read(reader, buf.data(), buf.size());
    if (n == 0) break;
    total += n;
    if (total > h->length) return false;
    crc = UpdateLhaCrc(crc, buf.data(), n);
    if (!take(buf.data(), n)) return false;
  }
  return total == h->length && crc == h->crc;
}

// Opens a reader over the bytes; the caller frees both.
struct TArchiveReader {
  TMemoryInput input;
  LHAInputStream* stream = nullptr;
  LHAReader* reader = nullptr;
  explicit TArchiveReader(const std::vector<uint8_t>& bytes) : input{bytes.data(), bytes.size(), 0} {
    stream = lha_input_stream_new(&kMemoryStream, &input);
    if (stream != nullptr) reader = lha_reader_new(stream);
    if (reader != nullptr) lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
  }
  ~TArchiveReader() {
    if (reader != nullptr) lha_reader_free(reader);
    if (stream != nullptr) lha_input_stream_free(stream);
  }
  TArchiveReader(const TArchiveReader&) = delete;
  TArchiveReader& operator=(const TArchiveReader&) = delete;
};

int32_t CheckArchive(const std::vector<uint8_t>& bytes, std::string& out) {
  std::vector<std::string> names;
  if (!CheckHeaderChain(bytes, names)) {
    AppendOut(out, "archive cut short or damaged");
    return kArchiveDamaged;
  }
  TArchiveReader r(bytes);
  if (r.reader == nullptr) return kArchiveReadFailed;
  size_t seen = 0;
  while (const LHAFileHeader* h = lha_reader_next_file(r.reader)) {
    ++seen;
    if (IsDirectoryEntry(h)) continue;
    if (!DecodeEntry(r.reader, h, [](const uint8_t*, size_t) { return true; })) {
      AppendOut(out, "damaged: " + PrintableName(h));
      return kArchiveDamaged;
    }
  }
  if (seen != names.size()) {
    AppendOut(out, "archive headers damaged");
    return kArchiveDamaged;
  }
  return kArchiveOk;
}

int32_t LoadArchive(const std::string& name, std::vector<uint8_t>& bytes, std::string& out) {
  if (!ReadWholeFile(name, bytes, 0xFFFFFFFFu)) {
    AppendOut(out, "cannot read " + name);
    return kArchiveReadFailed;
  }
  return kArchiveOk;
}

// --- extracting ------------------------------------------------------------------------------------------
// Creates the sub-folders of a relative name below folder.
bool MakeSubFolders(const std::string& folder, const std::string& relative) {
  size_t at = relative.find('\\');
  while (at != std::string::npos) {
    const std::string sub = folder + relative.substr(0, at);
    if (!FolderExists(sub) && CreateFolder(sub) != 0) return false;
    at = relative.find('\\', at + 1);
  }
  return true;
}

int32_t ExtractArchive(const std::vector<uint8_t>& bytes, const std::string& folderWord, std::string& out) {
  std::vector<std::string> stored;
  if (!CheckHeaderChain(bytes, stored)) return kArchiveDamaged;
  const std::string folder = WithTrailingBackslash(folderWord);
  if (!FolderExists(folder)) {
    AppendOut(out, "no folder " + folder);
    return kArchiveWriteFailed;
  }
  TArchiveReader r(bytes);
  if (r.reader == nullptr) return kArchiveReadFailed;
  bool skipped = false;
  size_t index = 0;
  while (const LHAFileHeader* h = lha_reader_next_file(r.reader)) {
    const std::string storedName = index < stored.size() ? stored[index] : "";
    ++index;
    if (IsDirectoryEntry(h)) {
      if (h->symlink_target != nullptr) {
        AppendOut(out, PrintableName(h));
        skipped = true;
      }
      continue;
    }
    const std::string relative = LeavesFolder(storedName) ? "" : SafeEntryName(h);
    if (relative.empty() || !MakeSubFolders(folder, relative)) {
      AppendOut(out, storedName.empty() ? PrintableName(h) : PrintableName(storedName));
      skipped = true;
      continue;
    }
    const std::string target = folder + relative;
    const std::string temp = target + ".$$$";
    TPasFile f;
    Assign(f, temp);
    Rewrite(f, 1);
    if (IoResult() != 0) {
      AppendOut(out, "cannot write " + target);
      return kArchiveWriteFailed;
    }
    const bool decoded = DecodeEntry(r.reader, h, [&](const uint8_t* p, size_t n) { return WriteAll(f, p, n); });
    Close(f);
    const bool closed = IoResult() == 0;
    if (!decoded || !closed || ReplaceFileByName(temp, target, false) != 0) {
      DeleteFileByName(temp);
      AppendOut(out, "cannot write " + target);
      return kArchiveWriteFailed;
    }
    const struct timespec times[2] = {{time_t(h->timestamp), 0}, {time_t(h->timestamp), 0}};
    utimensat(AT_FDCWD, HostPathOf(target).c_str(), times, 0);
  }
  return skipped ? kArchiveSkippedEntries : kArchiveOk;
}

}  // namespace archive_detail

// --- names ------------------------------------------------------------------------------------------
std::string FixArchivedFileName(const std::string& stored) {
  using namespace archive_detail;
  std::string name = stored;
  for (char& ch : name)
    for (const TLetterPair& p : kGermanLetters)
      if (uint8_t(ch) == p.windows) ch = char(p.dos);
  return name;
}

std::string ArchiveNameOf(const std::string& dosName) {
  using namespace archive_detail;
  std::string name = dosName;
  for (char& ch : name)
    for (const TLetterPair& p : kGermanLetters)
      if (uint8_t(ch) == p.dos) {
        ch = char(p.windows);
        break;
      }
  return name;
}

// --- the entry point ---------------------------------------------------------------------------------
void BindArchiveLibrary() { gArchiveLoaded = true; }
void FreeArchiveLibrary() { gArchiveLoaded = false; }

int32_t RunArchiveCommand(int32_t /*window*/, const std::string& command, std::string& out) {
  using namespace archive_detail;
  out.clear();
  if (!gArchiveLoaded) return kArchiveNotLoaded;
  std::vector<std::string> words;
  if (!SplitCommand(command, words) || words[0].size() != 1) return kArchiveBadCommand;
  const char verb = char(words[0][0] & ~0x20);
  if (verb == 'A' && (words.size() == 2 || words.size() == 3))
    return PackFolder(words[1], words.size() == 3 ? words[2] : "*.*", out);
  if ((verb == 'X' && words.size() == 3) || (verb == 'T' && words.size() == 2)) {
    std::vector<uint8_t> bytes;
    int32_t result = LoadArchive(words[1], bytes, out);
    if (result == kArchiveOk) result = CheckArchive(bytes, out);
    if (result == kArchiveOk && verb == 'X') result = ExtractArchive(bytes, words[2], out);
    return result;
  }
  return kArchiveBadCommand;
}

}  // namespace plat

// Pascal-style files on POSIX descriptors: typed and untyped record files,
// text files, and the operations on files and folders by name.
//
// Sections: result numbers - opening and closing - record transfer and
// position - text files - erase and rename - files and folders by name.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/files_lookup.h"
#include "platform/full_disk.h"

namespace plat {

uint8_t gFileMode = 2;
int gIoResult = 0;
int64_t gDiskBytesLeft = kDiskLimitUnread;
int64_t gReadBytesLeft = -1;
int gReadLimitErrno = EIO;
bool gFreeSpaceIgnoresSimulatedDisk = false;
uint64_t gFullDiskWrites = 0;
uint64_t gFileChanges = 0;

uint64_t FileChangeCount() { return gFileChanges; }

// --- result numbers ------------------------------------------------------------

int IoResult() {
  int r = gIoResult;
  gIoResult = 0;
  return r;
}

namespace {

void Fail(int result) {
  if (result != 0) gIoResult = result;
}

bool IsOpenState(int state) { return state == kFileInput || state == kFileOutput || state == kFileInOut; }

// 0 when f is assigned, else 102 (also for a record that was never set up).
int AssignedCheck(const TPasFile& f) {
  return (f.state == kFileClosed || IsOpenState(f.state)) ? 0 : 102;
}

// 0 when f is an open record (non-text) file.
int RecordFileCheck(const TPasFile& f) {
  if (int r = AssignedCheck(f)) return r;
  if (!IsOpenState(f.state) || f.fd < 0 || f.isText || f.recSize == 0) return 103;
  return 0;
}

bool IsReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

std::string ParentOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

// A folder without the owner write bit takes no new entry and loses none.
// The host lets root through; the program refuses it for every user alike.
bool IsReadOnlyHostFolder(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// True when the entry hostPath may not be made, renamed or removed.
bool IsEntryRefused(const std::string& hostPath) { return IsReadOnlyHostFolder(ParentOf(hostPath)); }

// --- opening and closing ---------------------------------------------------------

void DropDescriptor(TPasFile& f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  f.buf.clear();
  f.bufPos = 0;
}

enum TOpenKind { kOpenExisting, kOpenCreate, kOpenAppend };

// Opens f's file with the access flags (O_RDONLY, O_WRONLY or O_RDWR);
// the result number, 0 on success. opened, when given, gets fstat(2) of a
// file opened to read (st_size -1 when not taken).
// known: the name's host path and look when the caller made them already.
struct TKnownName {
  std::string host;
  THostLook look;
};

// The open by the mapped name (host) with the checks before it; fd the
// descriptor when the result is 0.
int OpenMappedName(const TPasFile& f, int access, TOpenKind kind, const TKnownName* known, int& fd,
                   std::string& host) {
  const bool readOnly = access == O_RDONLY && kind != kOpenCreate;
  THostLook look;
  host = known != nullptr ? known->host : HostPathOf(f.name, look);
  if (known != nullptr) look = known->look;
  // A name the mapping found missing from its folder: no file to open.
  if (look.known && !look.exists && kind != kOpenCreate) {
    gLastFailureErrno = ENOENT;
    return 2;
  }
  struct stat st{};
  // Opening to read needs no look first: the folder check follows the open.
  // Else the look at the entry the mapping made (or one now), and a second
  // at what it links to only for a link.
  struct stat link = look.entry;
  const bool entry = !readOnly && (look.known ? look.exists : lstat(host.c_str(), &link) == 0);
  bool exists = entry;
  if (entry && S_ISLNK(link.st_mode))
    exists = stat(host.c_str(), &st) == 0;
  else if (entry)
    st = link;
  if (exists && S_ISDIR(st.st_mode)) return 5;
  if (exists && access != O_RDONLY && IsReadOnly(st)) return 5;
  if (!exists && kind == kOpenCreate && IsEntryRefused(host)) return 5;
  int flags = access | O_CLOEXEC;
  if (kind == kOpenCreate) flags |= O_CREAT | O_TRUNC;
  if (kind == kOpenCreate) ++gFileChanges;
  // Rewriting a file that holds data makes a new file in its place instead
  // of cutting the old one to nothing: ext4 writes a file that was cut to
  // nothing out to the disk when it is closed (its guard for programs that
  // replace files by truncation), so every rewrite of a work file waited
  // for the disk. Only for a plain file of ours with one name and its
  // permissions kept; a link or a file with a second name is rewritten in
  // place, so that what it names is the file written.
  bool replaced = false;
  if (kind == kOpenCreate && exists && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_nlink == 1 &&
      st.st_uid == geteuid() && S_ISREG(link.st_mode) && !IsEntryRefused(host))
    replaced = unlink(host.c_str()) == 0;
  fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return ResultOfErrno(errno, host);
  if (replaced) fchmod(fd, st.st_mode & 07777);
  return 0;
}

int OpenPasFile(TPasFile& f, int access, TOpenKind kind, int newState, uint32_t recSize, bool isText,
                struct stat* opened = nullptr, const TKnownName* known = nullptr) {
  if (opened != nullptr) opened->st_size = -1;
  if (int r = AssignedCheck(f)) return r;
  if (IsOpenState(f.state)) DropDescriptor(f);  // reopening closes first
  f.state = kFileClosed;
  f.isText = isText;
  f.buf.clear();
  f.bufPos = 0;
  f.keptBytes = -1;
  if (recSize == 0) return 106;
  if (f.name.empty()) return 2;
  // Opening to read tries the name as spelled first: a file that is there
  // as spelled needs no look (the folder check follows the open); else the
  // mapping looks for it.
  const bool readOnly = access == O_RDONLY && kind != kOpenCreate;
  int fd = -1;
  std::string host;
  if (readOnly && known == nullptr && SpelledHostPathOf(f.name, host)) fd = open(host.c_str(), access | O_CLOEXEC);
  if (fd < 0) {
    if (int r = OpenMappedName(f, access, kind, known, fd, host)) return r;
  }
  struct stat st{};
  // Only a descriptor opened to read can be a folder's (the host refuses to
  // open a folder for writing).
  if (access == O_RDONLY) {
    if (fstat(fd, &st) != 0)
      st.st_size = -1;
    else if (S_ISDIR(st.st_mode)) {
      close(fd);
      return 5;
    }
    if (opened != nullptr) *opened = st;
  }
  if (kind == kOpenAppend && lseek(fd, 0, SEEK_END) < 0) {
    int err = errno;
    close(fd);
    return ResultOfErrno(err, host);
  }
  f.fd = fd;
  f.recSize = recSize;
  f.state = newState;
  return 0;
}

}  // namespace

void Assign(TPasFile& f, const std::string& dosName) {
  if (IsOpenState(f.state)) DropDescriptor(f);
  f.name = dosName;
  f.state = kFileClosed;
  f.fd = -1;
  f.recSize = 128;
  f.isText = false;
  f.buf.clear();
  f.bufPos = 0;
  f.keptBytes = -1;
}

void Reset(TPasFile& f, uint32_t recSize) {
  int access = O_RDWR, state = kFileInOut;
  switch (gFileMode & 3) {
    case 0: access = O_RDONLY; state = kFileInput; break;
    case 1: access = O_WRONLY; state = kFileOutput; break;
    default: break;
  }
  Fail(OpenPasFile(f, access, kOpenExisting, state, recSize, false));
}

void Rewrite(TPasFile& f, uint32_t recSize) { Fail(OpenPasFile(f, O_RDWR, kOpenCreate, kFileInOut, recSize, false)); }

void ResetToRead(TPasFile& f, uint32_t recSize, int64_t& bytes) {
  struct stat opened;
  const int result = OpenPasFile(f, O_RDONLY, kOpenExisting, kFileInput, recSize, false, &opened);
  bytes = result == 0 ? int64_t(opened.st_size) : -1;
  Fail(result);
}

void RewriteKeeping(TPasFile& f, uint32_t recSize, int64_t* foundBytes) {
  if (foundBytes != nullptr) *foundBytes = 0;
  TKnownName known;
  if (AssignedCheck(f) == 0 && !f.name.empty()) {
    if (IsOpenState(f.state)) DropDescriptor(f);  // before the look, as an open would
    f.state = kFileClosed;
    known.host = HostPathOf(f.name, known.look);
    // An existing file is opened as it is; one the look found missing is
    // made at once (no second look at the folder).
    if (!(known.look.known && !known.look.exists)) {
      const int result = OpenPasFile(f, O_RDWR, kOpenExisting, kFileInOut, recSize, false, nullptr, &known);
      if (result == 0) {
        if (known.look.known && S_ISREG(known.look.entry.st_mode)) f.keptBytes = int64_t(known.look.entry.st_size);
        if (foundBytes != nullptr && f.keptBytes >= 0)
          *foundBytes = f.keptBytes;
        else if (foundBytes != nullptr) {
          struct stat st;
          if (fstat(f.fd, &st) == 0) *foundBytes = int64_t(st.st_size);
        }
        return;
      }
      known.host = HostPathOf(f.name, known.look);  // as Rewrite looks again
    }
  }
  const int result =
      OpenPasFile(f, O_RDWR, kOpenCreate, kFileInOut, recSize, false, nullptr, f.name.empty() ? nullptr : &known);
  if (result == 0) f.keptBytes = 0;  // made anew, or cut to nothing
  Fail(result);
}

bool FileStampOf(const TPasFile& f, TFileStamp& stamp) {
  stamp = TFileStamp{};
  struct stat st;
  if (!IsOpenState(f.state) || f.fd < 0 || fstat(f.fd, &st) != 0) return false;
  StampFromStat(st, stamp);
  return true;
}

void Close(TPasFile& f) {
  if (int r = AssignedCheck(f)) return Fail(r);
  if (!IsOpenState(f.state)) return Fail(103);
  int fd = f.fd;
  f.fd = -1;
  f.state = kFileClosed;
  f.buf.clear();
  f.bufPos = 0;
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) Fail(ResultOfErrno(errno, std::string()));
}

// --- record transfer and position -------------------------------------------------

int64_t SimulatedDiskBytesLeft() {
  if (gDiskBytesLeft == kDiskLimitUnread) {
    const char* limit = getenv("TORV_DISK_LIMIT");
    gDiskBytesLeft = (limit != nullptr && *limit != 0) ? std::max<int64_t>(0, strtoll(limit, nullptr, 10)) : -1;
  }
  return gDiskBytesLeft;
}

namespace {

bool IsShortWriteErrno(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// write(2) under the simulated disk size: once gDiskBytesLeft is used up the
// disk is full (ENOSPC), as a real one would be mid-write.
ssize_t WriteLimited(int fd, const void* bytes, size_t count) {
  const size_t asked = count;
  if (SimulatedDiskBytesLeft() >= 0) {
    if (gDiskBytesLeft == 0 && count > 0) {
      ++gFullDiskWrites;
      errno = ENOSPC;
      return -1;
    }
    count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), gDiskBytesLeft));
  }
  ++gFileChanges;
  const ssize_t n = write(fd, bytes, count);
  if (n > 0 && gDiskBytesLeft >= 0) gDiskBytesLeft -= n;
  if ((n < 0 && IsShortWriteErrno(errno)) || (n >= 0 && size_t(n) < asked)) ++gFullDiskWrites;
  return n;
}

// read(2) under the simulated read limit: once gReadBytesLeft is used up a
// read fails with gReadLimitErrno, or finds the end of the file for 0.
ssize_t ReadLimited(int fd, void* bytes, size_t count) {
  if (gReadBytesLeft >= 0) {
    if (gReadBytesLeft == 0 && count > 0) {
      if (gReadLimitErrno == 0) return 0;
      errno = gReadLimitErrno;
      return -1;
    }
    count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), gReadBytesLeft));
  }
  const ssize_t n = read(fd, bytes, count);
  if (n > 0 && gReadBytesLeft >= 0) gReadBytesLeft -= n;
  return n;
}

// Puts the position back to the start of a partly transferred record.
void BackToRecordStart(TPasFile& f, uint64_t bytes) {
  uint64_t rest = bytes % f.recSize;
  if (rest != 0) lseek(f.fd, -static_cast<off_t>(rest), SEEK_CUR);
}

// Calls once(moved) until want bytes have moved, once moves none, or it
// fails (EINTR tried again): the bytes moved, err the host's error of a
// failure (0 without one).
template <typename TOnce>
uint64_t TransferBlock(uint64_t want, int& err, TOnce once) {
  uint64_t moved = 0;
  err = 0;
  while (moved < want) {
    const ssize_t n = once(moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    moved += static_cast<uint64_t>(n);
  }
  return moved;
}

// A chunk of one read or write: what is left of want, at most 1 GB.
size_t BlockChunk(uint64_t want, uint64_t moved) {
  return static_cast<size_t>(std::min<uint64_t>(want - moved, 1u << 30));
}

}  // namespace

void BlockRead(TPasFile& f, void* buffer, uint32_t count, uint32_t* done) {
  if (done != nullptr) *done = 0;
  int check = RecordFileCheck(f);
  if (check == 0 && f.state == kFileOutput) check = 104;
  if (check != 0) return Fail(check);
  const uint64_t want = buffer == nullptr ? 0 : static_cast<uint64_t>(count) * f.recSize;
  char* p = static_cast<char*>(buffer);
  int err = 0;
  const uint64_t got =
      TransferBlock(want, err, [&](uint64_t moved) { return ReadLimited(f.fd, p + moved, BlockChunk(want, moved)); });
  BackToRecordStart(f, got);
  const uint32_t records = static_cast<uint32_t>(got / f.recSize);
  if (done != nullptr) *done = records;
  if (err != 0)
    Fail(ResultOfErrno(err, std::string()));
  else if (records < count && done == nullptr)
    Fail(100);
}

namespace {

// The checks before a block write: 0 when it may go on, else the result
// number (done, when given, is 0 either way).
int BlockWriteRefusal(const TPasFile& f, uint32_t* done) {
  if (done != nullptr) *done = 0;
  const int check = RecordFileCheck(f);
  return check == 0 && f.state == kFileInput ? 105 : check;
}

// The end of a block write that put bytes of want: the position back to the
// start of a partly written record, the whole records in done, and the
// result: the host's error, or 101 for a short write nobody counts.
void EndBlockWrite(TPasFile& f, uint64_t put, uint64_t want, int err, uint32_t* done) {
  BackToRecordStart(f, put);
  const uint64_t records = put / f.recSize;
  if (done != nullptr) *done = static_cast<uint32_t>(records);
  if (err != 0 && !IsShortWriteErrno(err))
    Fail(ResultOfErrno(err, std::string()));
  else if (records * f.recSize < want && done == nullptr)
    Fail(101);
}

}  // namespace

void BlockWrite(TPasFile& f, const void* buffer, uint32_t count, uint32_t* done) {
  if (const int check = BlockWriteRefusal(f, done)) return Fail(check);
  const uint64_t want = buffer == nullptr ? 0 : static_cast<uint64_t>(count) * f.recSize;
  const char* p = static_cast<const char*>(buffer);
  int err = 0;
  const uint64_t put =
      TransferBlock(want, err, [&](uint64_t moved) { return WriteLimited(f.fd, p + moved, BlockChunk(want, moved)); });
  EndBlockWrite(f, put, static_cast<uint64_t>(count) * f.recSize, err, done);
}

void BlockReadBytes(TPasFile& f, void* buffer, uint32_t count, uint32_t* done) {
  const uint32_t recSize = f.recSize;
  if (recSize == 0 || f.isText) return BlockRead(f, buffer, count, done);  // refused as BlockRead refuses it
  f.recSize = 1;
  BlockRead(f, buffer, count, done);
  f.recSize = recSize;
}

void BlockWriteBytes(TPasFile& f, const void* buffer, uint32_t count, uint32_t* done) {
  const uint32_t recSize = f.recSize;
  if (recSize == 0 || f.isText) return BlockWrite(f, buffer, count, done);
  f.recSize = 1;
  BlockWrite(f, buffer, count, done);
  f.recSize = recSize;
}

namespace {

// One writev(2) of the pieces from piece i, byte at within it, on: at most
// IOV_MAX pieces and 1 GB, and no more than the simulated disk has left
// (ENOSPC once it is used up, as WriteLimited).
ssize_t WritePiecesOnce(int fd, const TWritePiece* pieces, size_t n, size_t i, size_t at) {
  constexpr size_t kMostPieces = 1024, kMostBytes = size_t(1) << 30;
  size_t cap = kMostBytes;
  const bool limited = SimulatedDiskBytesLeft() >= 0;
  if (limited) cap = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(cap), gDiskBytesLeft));
  iovec iov[kMostPieces];
  int k = 0;
  size_t total = 0;
  for (; i < n && k < int(kMostPieces) && total < cap; ++i, at = 0) {
    const size_t rest = pieces[i].count - at;
    if (rest == 0) continue;
    const size_t take = std::min(rest, cap - total);
    iov[k].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].bytes) + at);
    iov[k].iov_len = take;
    ++k;
    total += take;
  }
  if (limited && total == 0) {  // called only while bytes are left to write
    ++gFullDiskWrites;
    errno = ENOSPC;
    return -1;
  }
  ++gFileChanges;
  const ssize_t put = k == 0 ? 0 : writev(fd, iov, k);
  if (put > 0 && limited) gDiskBytesLeft -= put;
  if (put < 0 && IsShortWriteErrno(errno)) ++gFullDiskWrites;
  if (put >= 0 && size_t(put) < total) ++gFullDiskWrites;
  return put;
}

}  // namespace

void BlockWritePieces(TPasFile& f, const TWritePiece* pieces, size_t n, uint32_t* done) {
  if (const int check = BlockWriteRefusal(f, done)) return Fail(check);
  uint64_t want = 0;
  for (size_t i = 0; pieces != nullptr && i < n; ++i) want += pieces[i].count;
  int err = 0;
  size_t i = 0, at = 0;  // the next byte: piece i, byte at of it
  const uint64_t put = TransferBlock(want, err, [&](uint64_t) {
    const ssize_t got = WritePiecesOnce(f.fd, pieces, n, i, at);
    if (got <= 0) return got;
    for (size_t left = static_cast<size_t>(got); left > 0 || (i < n && at == pieces[i].count);) {
      if (at == pieces[i].count) {
        ++i;
        at = 0;
        continue;
      }
      const size_t step = std::min(left, pieces[i].count - at);
      at += step;
      left -= step;
    }
    return got;
  });
  EndBlockWrite(f, put, want, err, done);
}

namespace {

// Size in bytes of the open file, -1 on failure (result number set).
int64_t ByteSize(TPasFile& f) {
  struct stat st;
  if (fstat(f.fd, &st) != 0) {
    Fail(ResultOfErrno(errno, std::string()));
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

int64_t BytePos(TPasFile& f) {
  off_t pos = lseek(f.fd, 0, SEEK_CUR);
  if (pos < 0) {
    Fail(ResultOfErrno(errno, std::string()));
    return -1;
  }
  return static_cast<int64_t>(pos);
}

}  // namespace

void Seek(TPasFile& f, int64_t record) {
  if (int r = RecordFileCheck(f)) return Fail(r);
  int64_t size = ByteSize(f);
  if (size < 0) return;
  if (record < 0 || record > size / f.recSize) return Fail(100);
  if (lseek(f.fd, static_cast<off_t>(record * f.recSize), SEEK_SET) < 0) Fail(ResultOfErrno(errno, std::string()));
}

int64_t FilePos(TPasFile& f) {
  if (int r = RecordFileCheck(f)) {
    Fail(r);
    return 0;
  }
  int64_t pos = BytePos(f);
  return pos < 0 ? 0 : pos / f.recSize;
}

int64_t FileSize(TPasFile& f) {
  if (int r = RecordFileCheck(f)) {
    Fail(r);
    return 0;
  }
  int64_t size = ByteSize(f);
  return size < 0 ? 0 : size / f.recSize;
}

bool Eof(TPasFile& f) {
  if (int r = RecordFileCheck(f)) {
    Fail(r);
    return true;
  }
  int64_t pos = BytePos(f), size = ByteSize(f);
  if (pos < 0 || size < 0) return true;
  return pos / f.recSize >= size / f.recSize;
}

void Truncate(TPasFile& f) {
  int check = RecordFileCheck(f);
  if (check == 0 && f.state == kFileInput) check = 105;
  if (check != 0) return Fail(check);
  int64_t pos = BytePos(f);
  if (pos < 0) return;
  ++gFileChanges;
  if (ftruncate(f.fd, static_cast<off_t>(pos)) != 0) Fail(ResultOfErrno(errno, std::string()));
}

void SyncFile(TPasFile& f) {
  if (int r = AssignedCheck(f)) return Fail(r);
  if (!IsOpenState(f.state) || f.fd < 0) return Fail(103);
  if (fsync(f.fd) == 0) return;
  const int err = errno;
  if (err == EINVAL || err == EROFS) return;  // a device or pipe: nothing waits to be put on a disk
  Fail(IsShortWriteErrno(err) ? 101 : ResultOfErrno(err, std::string()));
}

// --- text files --------------------------------------------------------------------

void ResetText(TPasFile& f) { Fail(OpenPasFile(f, O_RDONLY, kOpenExisting, kFileInput, 1, true)); }

void RewriteText(TPasFile& f) { Fail(OpenPasFile(f, O_WRONLY, kOpenCreate, kFileOutput, 1, true)); }

void AppendText(TPasFile& f) { Fail(OpenPasFile(f, O_WRONLY, kOpenAppend, kFileOutput, 1, true)); }

namespace {

constexpr size_t kTextChunk = 4096;

// 0 when f is a text file open for reading; else its result number.
int TextInputCheck(const TPasFile& f) {
  if (int r = AssignedCheck(f)) return r;
  if (!IsOpenState(f.state) || f.fd < 0) return 103;
  if (!f.isText || f.state != kFileInput) return 104;
  return 0;
}

int TextOutputCheck(const TPasFile& f) {
  if (int r = AssignedCheck(f)) return r;
  if (!IsOpenState(f.state) || f.fd < 0) return 103;
  if (!f.isText || f.state != kFileOutput) return 105;
  return 0;
}

// Makes at least one unread character available; false at end of file.
bool FillText(TPasFile& f) {
  if (f.bufPos < f.buf.size()) return true;
  f.buf.resize(kTextChunk);
  f.bufPos = 0;
  ssize_t n;
  do {
    n = ReadLimited(f.fd, f.buf.data(), kTextChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    Fail(ResultOfErrno(errno, std::string()));
    n = 0;
  }
  f.buf.resize(static_cast<size_t>(n));
  return n > 0;
}

void WriteBytes(TPasFile& f, const std::string& s) {
  size_t put = 0;
  while (put < s.size()) {
    ssize_t n = WriteLimited(f.fd, s.data() + put, s.size() - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(IsShortWriteErrno(errno) ? 101 : ResultOfErrno(errno, std::string()));
    }
    if (n == 0) return Fail(101);
    put += static_cast<size_t>(n);
  }
}

}  // namespace

bool ReadChar(TPasFile& f, char& c) {
  if (int r = TextInputCheck(f)) {
    Fail(r);
    return false;
  }
  if (!FillText(f)) return false;
  c = f.buf[f.bufPos++];
  return true;
}

void ReadLine(TPasFile& f, std::string& s, size_t maxLen) {
  s.clear();
  if (int r = TextInputCheck(f)) return Fail(r);
  while (FillText(f)) {
    char c = f.buf[f.bufPos++];
    if (c == '\n') return;
    if (c == '\r') {
      if (FillText(f) && f.buf[f.bufPos] == '\n') f.bufPos++;
      return;
    }
    if (s.size() < maxLen) s += c;
  }
}

void ReadLineEndingAt(TPasFile& f, std::string& s, size_t keep, size_t stopAt, char lineEnd, char dropped) {
  s.clear();
  if (int r = TextInputCheck(f)) return Fail(r);
  // The buffer is scanned a run at a time up to the line end, not by the character.
  while (s.size() < stopAt && FillText(f)) {
    const char* run = f.buf.data() + f.bufPos;
    const size_t available = f.buf.size() - f.bufPos;
    const void* end = std::memchr(run, static_cast<unsigned char>(lineEnd), available);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - run) : available;
    if (keep <= stopAt && s.size() + length <= keep) {
      // All of the run is kept and nothing stops it: appended a piece
      // between dropped characters at a time.
      for (size_t i = 0; i < length;) {
        const void* drop = std::memchr(run + i, static_cast<unsigned char>(dropped), length - i);
        const size_t piece = drop != nullptr ? static_cast<size_t>(static_cast<const char*>(drop) - (run + i)) : length - i;
        s.append(run + i, piece);
        i += piece + (drop != nullptr ? 1 : 0);
      }
      f.bufPos += length;
      if (s.size() >= stopAt) return;  // full: the line end stays for the next read
      if (end != nullptr) {
        f.bufPos++;
        return;
      }
      continue;
    }
    for (size_t i = 0; i < length; ++i) {
      if (s.size() >= stopAt) {
        f.bufPos += i;
        return;
      }
      if (run[i] == dropped) continue;
      if (s.size() < keep) s += run[i];
    }
    f.bufPos += length;
    if (s.size() >= stopAt) return;  // full: the line end stays for the next read
    if (end != nullptr) {
      f.bufPos++;
      return;
    }
  }
}

void WriteText(TPasFile& f, const std::string& s) {
  if (int r = TextOutputCheck(f)) return Fail(r);
  WriteBytes(f, s);
}

void WriteLine(TPasFile& f, const std::string& s) {
  if (int r = TextOutputCheck(f)) return Fail(r);
  WriteBytes(f, s + "\r\n");
}

bool EofText(TPasFile& f) {
  if (int r = TextInputCheck(f)) {
    Fail(r);
    return true;
  }
  return !FillText(f);
}

// --- erase and rename ------------------------------------------------------------------

namespace {

// Deletes a plain file: 2/3 when missing, 5 for a folder or a read-only file.
int DeleteHostFile(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return ResultOfErrno(errno, host);
  if (S_ISDIR(st.st_mode) || IsReadOnly(st) || IsEntryRefused(host)) return 5;
  ++gFileChanges;
  if (unlink(host.c_str()) != 0) return ResultOfErrno(errno, host);
  return 0;
}

// Copies a plain file's bytes, permissions and modification time. The bytes
// go to a temporary beside the target, which replaces the target only when
// whole and on the disk: a failed copy leaves an existing target as it was
// (a backup is not lost to a failing copy) and no new one. The target must
// not be the source.
int CopyHostFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ResultOfErrno(errno, from);
  struct stat st;
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(in);
    return 5;
  }
  struct stat ts;
  if (stat(to.c_str(), &ts) == 0) {
    if ((ts.st_dev == st.st_dev && ts.st_ino == st.st_ino) || S_ISDIR(ts.st_mode) || IsReadOnly(ts)) {
      close(in);
      return 5;
    }
  } else if (IsEntryRefused(to)) {
    close(in);
    return 5;
  }
  std::string temp = to + ".cp~XXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    int err = errno;
    close(in);
    return ResultOfErrno(err, to);
  }
  std::vector<char> buf(65536);
  int result = 0;
  // The length the open found ends the copy; a source that ends before it
  // (cut short while it is copied) gives no copy, since a shorter one would
  // pass for the file.
  const int64_t size = int64_t(st.st_size);
  int64_t copied = 0;
  while (copied < size) {
    ssize_t n = ReadLimited(in, buf.data(), size_t(std::min<int64_t>(int64_t(buf.size()), size - copied)));
    if (n < 0) {
      if (errno == EINTR) continue;
      result = ResultOfErrno(errno, std::string());
      break;
    }
    if (n == 0) {
      result = 100;
      break;
    }
    ssize_t put = 0;
    while (put < n) {
      ssize_t w = WriteLimited(out, buf.data() + put, static_cast<size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        result = (w == 0 || IsShortWriteErrno(errno)) ? 101 : ResultOfErrno(errno, std::string());
        break;
      }
      put += w;
    }
    if (result != 0) break;
    copied += n;
  }
  close(in);
  if (result == 0) {
    fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    if (fsync(out) != 0 && errno != EINVAL && errno != EROFS)
      result = IsShortWriteErrno(errno) ? 101 : ResultOfErrno(errno, std::string());
  }
  if (close(out) != 0 && result == 0) result = IsShortWriteErrno(errno) ? 101 : ResultOfErrno(errno, std::string());
  ++gFileChanges;
  if (result == 0 && rename(temp.c_str(), to.c_str()) != 0) result = ResultOfErrno(errno, to);
  if (result != 0) unlink(temp.c_str());
  return result;
}

// Renames the host file (or folder) to the DOS name; an existing target is
// refused (5) unless it is the same entry in another case. With allowCopy a
// plain file is copied and deleted when the target is on another device.
int RenameHost(const std::string& from, const std::string& newDosName, bool allowCopy) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return ResultOfErrno(errno, from);
  if (newDosName.empty()) return 2;
  std::string to = HostPathOf(newDosName);
  struct stat ts;
  if (lstat(to.c_str(), &ts) == 0) {
    if (ts.st_dev != st.st_dev || ts.st_ino != st.st_ino) return 5;
    // The same entry under another case: rename to the name as spelled.
    size_t cut = newDosName.find_last_of("\\/");
    std::string spelled = Utf8FromDos(cut == std::string::npos ? newDosName : newDosName.substr(cut + 1));
    if (spelled.empty() || spelled == "." || spelled == "..") return 5;
    const std::string folder = ParentOf(to);
    to = folder + (folder == "/" ? "" : "/") + spelled;
    if (to == from) return 0;
    if (lstat(to.c_str(), &ts) == 0) return 5;  // another link of the same file
  }
  if (IsEntryRefused(from) || IsEntryRefused(to)) return 5;
  ++gFileChanges;
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  int err = errno;
  if (err != EXDEV || !allowCopy || !S_ISREG(st.st_mode)) return ResultOfErrno(err, to);
  if (int r = CopyHostFile(from, to)) return r;
  if (unlink(from.c_str()) != 0) {
    int uerr = errno;
    unlink(to.c_str());  // keep one file, never two
    return ResultOfErrno(uerr, from);
  }
  return 0;
}

}  // namespace

void Erase(TPasFile& f) {
  if (int r = AssignedCheck(f)) return Fail(r);
  if (IsOpenState(f.state)) return Fail(5);
  if (f.name.empty()) return Fail(2);
  Fail(DeleteHostFile(HostPathOf(f.name)));
}

void Rename(TPasFile& f, const std::string& newDosName) {
  if (int r = AssignedCheck(f)) return Fail(r);
  if (IsOpenState(f.state)) return Fail(5);
  if (f.name.empty()) return Fail(2);
  int r = RenameHost(HostPathOf(f.name), newDosName, false);
  if (r == 0)
    f.name = newDosName;
  else
    Fail(r);
}

// --- files and folders by name -------------------------------------------------------------

int CreateFolder(const std::string& dosName) {
  if (dosName.empty()) return 3;
  const std::string host = HostPathOf(dosName);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0) return 5;
  if (stat(ParentOf(host).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 3;
  if (IsEntryRefused(host)) return 5;
  if (mkdir(host.c_str(), 0777) != 0) return ResultOfErrno(errno, host);
  return 0;
}

int RemoveFolder(const std::string& dosName) {
  if (dosName.empty()) return 3;
  const std::string host = HostPathOf(dosName);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return 3;
  if (!S_ISDIR(st.st_mode)) return 5;
  struct stat cur;
  const char* current = gCurrentHostFolder.empty() ? "." : gCurrentHostFolder.c_str();
  if (stat(current, &cur) == 0 && cur.st_dev == st.st_dev && cur.st_ino == st.st_ino) return 16;  // it stays
  if (IsEntryRefused(host)) return 5;
  if (rmdir(host.c_str()) != 0) return ResultOfErrno(errno, host);
  return 0;
}

int DeleteFileByName(const std::string& dosName) {
  if (dosName.empty()) return 2;
  return DeleteHostFile(HostPathOf(dosName));
}

int MoveFileByName(const std::string& oldDosName, const std::string& newDosName) {
  if (oldDosName.empty()) return 2;
  return RenameHost(HostPathOf(oldDosName), newDosName, true);
}

namespace {

// Puts a folder's entries on the disk; a file system that cannot (EINVAL)
// has nothing waiting.
void SyncHostFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

namespace {

// The checks of a replace of to by from (host paths): 0 when it may go on,
// else the result number; toExists tells whether there is a target.
int ReplaceRefusal(const std::string& from, const std::string& to, bool& toExists) {
  toExists = false;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return ResultOfErrno(errno, from);
  if (!S_ISREG(st.st_mode)) return 5;
  struct stat ts;
  if (lstat(to.c_str(), &ts) == 0) {
    toExists = true;
    if (S_ISDIR(ts.st_mode) || IsReadOnly(ts)) return 5;
    if (ts.st_dev == st.st_dev && ts.st_ino == st.st_ino) return 5;  // two names of one file
  }
  if (IsEntryRefused(from) || IsEntryRefused(to)) return 5;
  return 0;
}

// The same for the program's names: 2 without a source name, 3 without a
// target name; from and to get the host paths.
int ReplaceRefusalByName(const std::string& fromDosName, const std::string& toDosName, std::string& from,
                         std::string& to, bool& toExists) {
  toExists = false;
  if (fromDosName.empty()) return 2;
  if (toDosName.empty()) return 3;
  from = HostPathOf(fromDosName);
  to = HostPathOf(toDosName);
  return ReplaceRefusal(from, to, toExists);
}

}  // namespace

int ReplaceFileByName(const std::string& fromDosName, const std::string& toDosName, bool syncFolder) {
  std::string from, to;
  bool toExists = false;
  if (const int refused = ReplaceRefusalByName(fromDosName, toDosName, from, to, toExists)) return refused;
  // rename(2) swaps the entry in one step; the target is never deleted first.
  ++gFileChanges;
  if (rename(from.c_str(), to.c_str()) != 0) return ResultOfErrno(errno, to);
  if (!syncFolder) return 0;
  SyncHostFolder(ParentOf(to));
  if (ParentOf(from) != ParentOf(to)) SyncHostFolder(ParentOf(from));
  return 0;
}

bool ExchangeRefusedBy(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOENT; }

int ExchangeFileByName(const std::string& fromDosName, const std::string& toDosName) {
  std::string from, to;
  bool toExists = false;
  if (const int refused = ReplaceRefusalByName(fromDosName, toDosName, from, to, toExists)) return refused;
  if (!toExists) return kNoExchange;
  ++gFileChanges;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return 0;
  const int err = errno;
  return ExchangeRefusedBy(err) ? kNoExchange : ResultOfErrno(err, to);
}

bool IsReadOnlyFolder(const std::string& dosName) {
  if (dosName.empty()) return false;
  return IsReadOnlyHostFolder(HostPathOf(dosName));
}

int CopyFileByName(const std::string& fromDosName, const std::string& toDosName) {
  if (fromDosName.empty()) return 2;
  if (toDosName.empty()) return 3;
  return CopyHostFile(HostPathOf(fromDosName), HostPathOf(toDosName));
}

bool ReadWholeFile(const std::string& dosName, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
  bytes.clear();
  const uint8_t mode = gFileMode;
  gFileMode = 0;
  TPasFile f;
  Assign(f, dosName);
  // Reset to read, keeping the size the open found.
  struct stat opened;
  Fail(OpenPasFile(f, O_RDONLY, kOpenExisting, kFileInput, 1, false, &opened));
  gFileMode = mode;
  if (IoResult() != 0) return false;
  const int64_t size = opened.st_size >= 0 ? int64_t(opened.st_size) : FileSize(f);
  bool ok = IoResult() == 0 && size >= 0 && uint64_t(size) <= maxBytes;
  if (ok) {
    bytes.resize(size_t(size));
    constexpr size_t kChunk = size_t(1) << 20;
    for (size_t at = 0; ok && at < bytes.size(); at += kChunk) {
      const uint32_t n = uint32_t(std::min(kChunk, bytes.size() - at));
      BlockRead(f, bytes.data() + at, n, nullptr);
      ok = IoResult() == 0;
    }
  }
  Close(f);
  IoResult();
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace plat

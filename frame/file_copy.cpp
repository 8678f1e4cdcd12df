// Copying files byte for byte in pieces.
#include "frame/file_copy.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kBlockPiece = 65535;
constexpr uint32_t kBlockwisePiece = 65000;
// The quiet copy's reads take 32-bit counts: pieces of whole pages, so that
// no page of either file is touched by two reads or two writes.
constexpr uint32_t kQuietPiece = 262144;

// The file operations of one copy: quiet or through the checked wrappers.
struct TCopyFiles {
  bool quiet;
  void Assign(plat::TPasFile& f, const std::string& name) const {
    if (quiet) plat::Assign(f, name);
    else AssignFileChecked(f, name);
  }
  void Open(plat::TPasFile& f, uint8_t fileMode) const {
    if (quiet) ResetFileQuiet(f, 1, fileMode);
    else ResetFileChecked(f, 1, fileMode);
  }
  void Create(plat::TPasFile& f) const {
    if (quiet) RewriteFileQuiet(f, 1);
    else RewriteFileChecked(f, 1);
  }
  uint32_t Read(plat::TPasFile& f, uint8_t* buffer, uint32_t n) const {
    uint32_t count = 0;
    if (quiet) {
      BlockReadQuiet(f, buffer, n, count);
      return count;
    }
    // A read that comes short of what the file held at the open (a file cut
    // short while it is copied) is the read's failure, told as one.
    RanWithoutError([&] {
      count = ReadBlockChecked(f, buffer, static_cast<uint16_t>(n));
      if (count < n && ErrorCode == 0) FailShortRead(f);
    });
    return count;
  }
  uint32_t Write(plat::TPasFile& f, const uint8_t* buffer, uint32_t n) const {
    uint32_t count = 0;
    if (quiet) BlockWriteQuiet(f, buffer, n, count);
    else count = WriteBlockChecked(f, buffer, static_cast<uint16_t>(n));
    return count;
  }
  void Close(plat::TPasFile& f) const {
    if (quiet) CloseFileQuiet(f);
    else CloseFileChecked(f);
  }
};

// Copies count bytes from the current position of in to out; true when all
// of them arrived.
bool CopyPieces(const TCopyFiles& files, plat::TPasFile& in, plat::TPasFile& out, int64_t count, uint32_t pieceSize) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<int64_t>(pieceSize, std::max<int64_t>(count, 1))));
  while (count > 0) {
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(pieceSize, count));
    const uint32_t read = files.Read(in, piece.data(), want);
    const uint32_t written = read > 0 ? files.Write(out, piece.data(), read) : 0;
    count -= read;
    if (read < want || written != read) return false;
  }
  return true;
}

// True when the whole source arrived at the target.
bool CopyInPieces(const TCopyFiles& files, const std::string& source, const std::string& target, bool append,
                  uint32_t pieceSize) {
  if (source.empty() || target.empty()) return false;
  const bool sameFile = plat::HostPathOf(source) == plat::HostPathOf(target);
  if (sameFile && !append) return true;  // creating the target would empty the source

  plat::TPasFile in;
  files.Assign(in, source);
  files.Open(in, 0);
  if (!IsOpen(in)) return false;
  int64_t remaining = plat::FileSize(in);

  plat::TPasFile out;
  files.Assign(out, target);
  if (append) {
    files.Open(out, 2);
    if (IsOpen(out)) plat::Seek(out, plat::FileSize(out));
  } else {
    files.Create(out);
  }
  if (!IsOpen(out)) {
    files.Close(in);
    return false;
  }

  const bool whole = CopyPieces(files, in, out, remaining, pieceSize);
  files.Close(out);
  files.Close(in);
  return whole;
}

}  // namespace

bool CopyFileBlocks(const std::string& source, const std::string& target, bool append) {
  return CopyInPieces(TCopyFiles{false}, source, target, append, kBlockPiece);
}

void CopyFileBlockwise(const std::string& source, const std::string& target) {
  CopyInPieces(TCopyFiles{false}, source, target, false, kBlockwisePiece);
}

bool CopyOpenFileBytes(plat::TPasFile& from, plat::TPasFile& to, int64_t count) {
  return CopyPieces(TCopyFiles{false}, from, to, count, kBlockPiece);
}

bool CopyFileBytes(const std::string& source, const std::string& target, bool append) {
  return CopyInPieces(TCopyFiles{true}, source, target, append, kQuietPiece);
}

bool SaveFileCopyWhole(const std::string& source, const std::string& target, const std::function<bool()>& stopped) {
  assert(!source.empty() && !target.empty());
  if (plat::HostPathOf(source) == plat::HostPathOf(target)) return true;  // the file is itself already
  plat::TPasFile in;
  plat::IoResult();
  plat::Assign(in, source);
  plat::gFileMode = 0;
  plat::Reset(in, 1);
  plat::gFileMode = 2;
  const int openResult = plat::IoResult();
  TWholeFileSave save;
  if (!BeginWholeFileSave(save, target, WholeFileTempName(target))) {
    if (IsOpen(in)) plat::Close(in);
    plat::IoResult();
    ShowWholeFileSaveFailure(save);
    return false;
  }
  bool whole = openResult == 0 && IsOpen(in);
  if (!whole) AbandonWholeFileSave(save, kSaveStepWrite, openResult != 0 ? openResult : 2);
  const int64_t size = whole ? plat::FileSize(in) : 0;
  std::vector<uint8_t> piece(kBlockPiece);
  int64_t copied = 0;
  if (whole) StartProgressBar(int32_t(std::min<int64_t>(size, INT32_MAX)));
  while (whole && copied < size) {
    const uint32_t want = uint32_t(std::min<int64_t>(kBlockPiece, size - copied));
    uint32_t got = 0;
    plat::BlockRead(in, piece.data(), want, &got);
    const int readResult = plat::IoResult();
    if (readResult != 0 || got != want) {
      AbandonWholeFileSave(save, kSaveStepWrite, readResult != 0 ? readResult : 100);
      whole = false;
      break;
    }
    if (!PutWholeFileBytes(save, piece.data(), got)) {
      whole = false;
      break;
    }
    copied += got;
    ShowProgressStep(int32_t(std::min<int64_t>(copied, INT32_MAX)));
    if (stopped && copied < size && stopped()) {
      AbandonWholeFileSave(save, kSaveStepWrite, 0);
      plat::Close(in);
      plat::IoResult();
      ClearProgressBox();
      return false;
    }
  }
  if (IsOpen(in)) plat::Close(in);
  plat::IoResult();
  if (size > 0) ClearProgressBox();
  if (whole && FinishWholeFileSave(save, true)) return true;
  ShowWholeFileSaveFailure(save);
  return false;
}

// Scale files; see scale_files.h.
#include "text/scale_files.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/text_job.h"
#include "ui/file_dialogs.h"

namespace {

// The formatting values of a label head read from a file: any that is not a
// finite number within kScaleHeadValueLimit takes the default of a new job.
constexpr float kScaleHeadValueLimit = 10000.0f;

// Checks the floats one by one, so a damaged value is replaced without losing the good ones beside
// it. FillUnsetTextFormatting comes last and therefore finds finite values in the listed fields.
void RepairScaleLabelHead(TTextJobHead& head) {
  TTextJobHead defaults{};
  SetTextJobFormattingDefaults(defaults);
  // The head is packed: its floats are read and written as bytes.
  constexpr size_t kFields[] = {offsetof(TTextJobHead, largerPercent),  offsetof(TTextJobHead, smallerPercent),
                                offsetof(TTextJobHead, raisePercent),   offsetof(TTextJobHead, lowerPercent),
                                offsetof(TTextJobHead, widenPercent),   offsetof(TTextJobHead, italicSlant),
                                offsetof(TTextJobHead, wordSpaceFactor), offsetof(TTextJobHead, unusedPercent),
                                offsetof(TTextJobHead, spacingPercent), offsetof(TTextJobHead, verticalSlant),
                                offsetof(TTextJobHead, objectDistance)};
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&head);
  const uint8_t* byDefault = reinterpret_cast<const uint8_t*>(&defaults);
  for (const size_t at : kFields) {
    float v = 0;
    std::memcpy(&v, bytes + at, sizeof v);
    // A NaN compares false with the limit, hence the separate finite test; a magnitude of exactly
    // 10000 is kept.
    if (!std::isfinite(v) || std::fabs(v) > kScaleHeadValueLimit) std::memcpy(bytes + at, byDefault + at, sizeof v);
  }
  FillUnsetTextFormatting(head);
}

// The block holds a length byte followed by the characters. The length byte cannot exceed 255, so
// the string stays inside the 256 bytes.
std::string ScaleFolderFromBlock() {
  uint8_t folder[256] = {};
  GetParamBlock(kScaleFolderBlock, folder, sizeof folder);
  return std::string(reinterpret_cast<const char*>(folder + 1), folder[0]);
}

void StoreScaleFolderInBlock(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
  // One length byte cannot count beyond 255, so a longer folder leaves the stored one as it was.
  if (folder.size() > 255) return;
  uint8_t block[256] = {};
  block[0] = uint8_t(folder.size());
  std::memcpy(block + 1, folder.data(), folder.size());
  PutParamBlock(kScaleFolderBlock, block, sizeof block);
}

// The largest scale file: 400 labels.
constexpr int64_t kLargestScaleFile = kScaleFileHeadBytes + int64_t(kScaleMaxLabels) * kTextParamsBytes;

// The first bytes of a file, at most those of the largest scale file; size
// gives the whole file's length (0 when missing or unreadable).
std::string ReadScaleFileHead(const std::string& name, int64_t& size) {
  size = GetFileByteSize(name);
  if (size <= 0) {
    size = 0;
    return std::string();
  }
  // Reading stops at 64500 bytes (500 + 400 * 160) while size keeps the full length, which lets
  // OpenScaleFile refuse a longer file.
  std::string bytes(size_t(std::min(size, kLargestScaleFile)), '\0');
  if (!ReadFileBytes(name, bytes.data(), int32_t(bytes.size()))) {
    size = 0;
    return std::string();
  }
  return bytes;
}

}  // namespace

// Works on copies of the parameters and the head, so the caller's values stay as they are. The
// line count is rewritten from the same n that sizes the string, so count and length agree: 3
// labels give 500 + 480 = 980 bytes.
std::string BuildScaleFileBytes(const TScaleParams& params, uint8_t mode, const TScaleLabelJob& job) {
  TScaleParams p = params;
  p.mode = mode;
  p.fileMark = kScaleFileMark;
  TTextJobHead head = job.head;
  const int n = ScaleLabelCount(job);
  head.lineCount = int16_t(n);
  std::string bytes(size_t(kScaleFileHeadBytes + n * kTextParamsBytes), '\0');
  std::memcpy(bytes.data(), &p, sizeof p);
  std::memcpy(bytes.data() + kScaleParamsBytes, &head, sizeof head);
  if (n > 0) std::memcpy(bytes.data() + kScaleFileHeadBytes, job.labels, size_t(n) * kTextParamsBytes);
  return bytes;
}

// The tolerant reader for the work file: it takes what is there and repairs it, where
// IsAcceptableScaleFile demands an exact match. The length test precedes the first copy, so a
// short file leaves params and job untouched.
bool ParseScaleFileBytes(const std::string& bytes, TScaleParams& params, TScaleLabelJob& job) {
  if (bytes.size() < size_t(kScaleFileHeadBytes)) return false;
  std::memcpy(&params, bytes.data(), sizeof params);
  SanitiseScaleParams(params);
  std::memcpy(&job.head, bytes.data() + kScaleParamsBytes, sizeof job.head);
  RepairScaleLabelHead(job.head);
  // The division drops a partly written last label: 1000 bytes hold 500 / 160 = 3 whole ones. With
  // a stored count of 5, n becomes 3; a negative count becomes 0. Labels from n on keep their
  // earlier contents.
  const int whole = int((bytes.size() - kScaleFileHeadBytes) / kTextParamsBytes);
  const int n = std::clamp<int>(job.head.lineCount, 0, std::min(whole, kScaleMaxLabels));
  job.head.lineCount = int16_t(n);
  for (int i = 0; i < n; ++i) {
    std::memcpy(&job.labels[i], bytes.data() + kScaleFileHeadBytes + size_t(i) * kTextParamsBytes,
                kTextParamsBytes);
    RepairTextParams(job.labels[i]);
  }
  return true;
}

// The length has to be the head plus whole records, and the count in the head has to say the same:
// 820 bytes leave 320, so the count must be 2. The bytes are only looked at here; repairs are left
// to ParseScaleFileBytes.
bool IsAcceptableScaleFile(const std::string& bytes) {
  if (bytes.size() < size_t(kScaleFileHeadBytes)) return false;
  const size_t rest = bytes.size() - kScaleFileHeadBytes;
  if (rest % kTextParamsBytes != 0) return false;
  const size_t labels = rest / kTextParamsBytes;
  int16_t count = 0;
  std::memcpy(&count, bytes.data() + kScaleLabelCountAt, sizeof count);
  if (labels == 0) {
    // A scale without labels is saved as the head alone: taken back when it
    // carries the mark every saved scale file has.
    int16_t mark = 0;
    std::memcpy(&mark, bytes.data() + kScaleFileMarkAt, sizeof mark);
    return count == 0 && mark == kScaleFileMark;
  }
  return labels <= size_t(kScaleMaxLabels) && count >= 0 && size_t(count) == labels;
}

void LoadOrSaveScaleWorkFile(bool save) {
  TScaleRun& s = ScaleRun;
  if (save) {
    const std::string bytes = BuildScaleFileBytes(s.params, s.mode, s.job);
    // BuildScaleFileBytes set mode and mark in its own copy only; these two lines bring the run
    // into line with the written bytes.
    s.params.mode = s.mode;
    s.params.fileMark = kScaleFileMark;
    SaveWholeFileBytes(kScaleWorkFile, bytes.data(), bytes.size());
    return;
  }
  if (!TestFileExists(kScaleWorkFile)) {
    CreateEmptyFile(kScaleWorkFile);
    return;
  }
  int64_t size = 0;
  // An existing but empty work file gives an empty string, which the parser turns down, so the run
  // keeps its values. The size is not tested: of a longer file the labels that fit are taken.
  ParseScaleFileBytes(ReadScaleFileHead(kScaleWorkFile, size), s.params, s.job);
}

bool OpenScaleFile(const std::string& name) {
  int64_t size = 0;
  const std::string bytes = ReadScaleFileHead(name, size);
  // A missing or unreadable file arrives as an empty string and is refused here with the same
  // message.
  if (size > kLargestScaleFile || !IsAcceptableScaleFile(bytes)) {
    ShowErrorText(GetMessageText(kScaleFileRefusedMessage, -39));
    return false;
  }
  // The work file is replaced before the run is touched, so a failed save returns with the run
  // unchanged.
  if (!SaveWholeFileBytes(kScaleWorkFile, bytes.data(), bytes.size())) return false;
  TScaleRun& s = ScaleRun;
  // The result needs no test: an accepted file has at least the 500 bytes of the head.
  ParseScaleFileBytes(bytes, s.params, s.job);
  // The loaded scale has not been put into a layer yet; WriteScaleToLayer sets the flag again.
  s.written = false;
  return true;
}

bool SaveScaleFile(const std::string& name) {
  LoadOrSaveScaleWorkFile(true);
  const std::string bytes = BuildScaleFileBytes(ScaleRun.params, ScaleRun.mode, ScaleRun.job);
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

bool RunScaleFileCommand(int kind) {
  assert(kind >= 0 && kind <= 2);
  std::string name;
  RunFileDialog(ScaleFolderFromBlock(), kScaleFileExtension, 0, name, kind);
  if (name.empty()) return false;
  // Stored before the file is opened or saved, so the folder is remembered even when the file is
  // then refused. An empty name has already returned and leaves the block alone.
  StoreScaleFolderInBlock(name);
  if (kind == 0) return OpenScaleFile(name);
  if (kind == 1) return SaveScaleFile(name);
  return false;
}

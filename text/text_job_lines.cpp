/*
 * Moves the text job's lines between "HS01.TMP" and memory. Line n is a fixed-size record behind
 * the head, at head size + (n - 1) * record size, and both directions use this formula. Reading
 * hands the parameters on as stored, while writing repairs them first. The writers leave the head
 * alone, so its line count stays what it was.
 */
#include "text/text_job_lines.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "model/text_job.h"

namespace {

constexpr const char* kJobLinesFile = "HS01.TMP";

}  // namespace

bool ReadTextJobLines(TTextJobHead& head, std::vector<TTextLine>& lines) {
  lines.clear();
  std::memset(&head, 0, sizeof head);
  const int64_t size = GetFileByteSize(kJobLinesFile);
  if (size < kTextJobHeadBytes) return false;
  const int64_t limit = kTextJobHeadBytes + int64_t(kMaxTextLines) * kTextLineBytes;
  std::vector<uint8_t> bytes(size_t(std::min(size, limit)));
  if (!ReadFileBytes(kJobLinesFile, bytes.data(), int32_t(bytes.size()))) return false;
  std::memcpy(&head, bytes.data(), sizeof head);
  const int count = std::clamp<int>(head.lineCount, 0, kMaxTextLines);
  for (int n = 1; n <= count; ++n) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(n - 1) * kTextLineBytes;
    // A record cut inside its parameters ends the list; one cut later is kept, with the zeroed
    // rest as its placement.
    if (at + kTextParamsBytes > bytes.size()) break;
    TTextLine line;
    std::memset(&line, 0, sizeof line);
    std::memcpy(&line, bytes.data() + at, std::min<size_t>(kTextLineBytes, bytes.size() - at));
    lines.push_back(line);
  }
  assert(lines.size() <= size_t(kMaxTextLines));
  return true;
}

bool ReadTextJobLine(int16_t n, TTextLine& line) {
  std::memset(&line, 0, sizeof line);
  if (n < 1 || n > kMaxTextLines) return false;
  TFileRec f;
  if (!OpenExistingFileChecked(f, kJobLinesFile, 1, 0)) return false;
  const int64_t at = kTextJobHeadBytes + int64_t(n - 1) * kTextLineBytes;
  bool ok = false;
  if (GetFileSizeChecked(f) >= at + kTextParamsBytes) {
    plat::Seek(f, at);
    ok = CheckIoResult() == 0 && ReadBlockChecked(f, &line, kTextLineBytes) >= kTextParamsBytes;
  }
  CloseFileChecked(f);
  if (!ok) std::memset(&line, 0, sizeof line);
  return ok;
}

bool WriteTextJobLines(int16_t first, const std::vector<TTextLine>& lines) {
  // With the limit of 4000, first 4000 and two lines give 3999 + 2 = 4001 and are refused before
  // the file is opened.
  if (first < 1 || int(first) - 1 + int(lines.size()) > kMaxTextLines) return false;
  if (lines.empty()) return true;
  // The repair works on a copy, so the caller's lines keep their values.
  std::vector<TTextLine> repaired(lines);
  for (TTextLine& line : repaired) RepairTextParams(line.params);
  TFileRec f;
  if (!OpenExistingFileChecked(f, kJobLinesFile, 1, 2)) return false;
  const int64_t at = kTextJobHeadBytes + int64_t(first - 1) * kTextLineBytes;
  bool ok = false;
  // A start exactly at the file's end appends; one beyond it is refused, as it would leave a gap
  // of undefined records.
  if (GetFileSizeChecked(f) >= at) {
    plat::Seek(f, at);
    const int32_t bytes = int32_t(repaired.size() * sizeof(TTextLine));
    ok = CheckIoResult() == 0 && WriteBlockLongChecked(f, repaired.data(), bytes) == bytes;
  }
  CloseFileChecked(f);
  return ok;
}

bool WriteTextJobLine(int16_t n, const TTextLine& line) { return WriteTextJobLines(n, std::vector<TTextLine>{line}); }

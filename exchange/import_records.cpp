// Records of the readers of outside files on their way into the layer files.
#include "exchange/import_records.h"

#include <algorithm>
#include <cassert>

#include "view/view_transform.h"

namespace {

// The most records a write of whole blocks takes at once (the count is 16 bits).
constexpr int32_t kImportDirectRecords = 8 * kImportBlockRecords;
// Eight blocks of 5000 records make 40000, which fits the 16-bit count; a factor of 14 would give
// 70000 and the count would be cut without this check.
static_assert(kImportDirectRecords <= 65535);

// Writes at most kImportDirectRecords to the open target.
void WriteImportRecordBlock(TImportRecords& s, const TVectorRecord* records, size_t n) {
  if (!s.open || s.failed || n == 0) return;
  assert(n <= size_t(kImportDirectRecords));
  const uint16_t count = uint16_t(n);
  const uint16_t put = WriteBlockChecked(s.file, records, count);
  s.written += put;
  // The failure stays set for good, since no function here resets it. The records that did go out
  // before the short write are still counted in written.
  if (put < count) s.failed = true;
}

// The block is emptied even when nothing could be written, so after a failure the waiting records
// are gone and a later close does not try them again.
void WriteWaitingImportRecords(TImportRecords& s) {
  WriteImportRecordBlock(s, s.waiting.data(), s.waiting.size());
  s.waiting.clear();
}

}  // namespace

// The previous target must be closed first. The name is stored before the opening, so it is set
// even when the opening fails.
bool OpenImportTarget(TImportRecords& s, const std::string& target) {
  assert(!s.open);
  s.target = target;
  s.waiting.reserve(kImportBlockRecords);
  OpenOrCreateFileChecked(s.file, target, kVectorRecordSize, 2);
  if (s.file.state < plat::kFileInput) {
    s.failed = true;
    return false;
  }
  // Writing starts behind the records the file already holds; without this step the first block
  // would land on top of them.
  plat::Seek(s.file, GetFileSizeChecked(s.file));
  s.open = true;
  return true;
}

// Closing writes the waiting records into the old target, so they cannot slip into the new one. If
// that write fails, no new target is opened.
bool SwitchImportTarget(TImportRecords& s, const std::string& target) {
  CloseImportTarget(s);
  if (s.failed) return false;
  return OpenImportTarget(s, target);
}

void AddImportRecord(TImportRecords& s, const TVectorRecord& record) {
  if (s.failed) return;
  if (s.draw) DrawVectorRecord(record);
  // The full block is written only when a further record arrives, so up to 5000 records can still
  // be waiting after the last call. They reach the file only through CloseImportTarget or
  // SwitchImportTarget.
  if (s.waiting.size() >= size_t(kImportBlockRecords)) WriteWaitingImportRecords(s);
  s.waiting.push_back(record);
}

// With 3000 waiting and 12000 handed in, 2000 fill the block, the next pass writes it, and the
// remaining 10000 go out directly in one write.
void AddImportRecords(TImportRecords& s, const TVectorRecord* records, size_t count) {
  while (count > 0 && !s.failed) {
    if (s.waiting.size() >= size_t(kImportBlockRecords)) WriteWaitingImportRecords(s);
    if (s.waiting.empty() && count >= size_t(kImportBlockRecords)) {
      // Whole blocks with none waiting go out as they are, several in one
      // write: the same bytes, fewer calls.
      const size_t n = std::min(count, size_t(kImportDirectRecords)) / kImportBlockRecords * kImportBlockRecords;
      WriteImportRecordBlock(s, records, n);
      records += n;
      count -= n;
      continue;
    }
    const size_t n = std::min(count, size_t(kImportBlockRecords) - s.waiting.size());
    s.waiting.insert(s.waiting.end(), records, records + n);
    records += n;
    count -= n;
  }
}

void CloseImportTarget(TImportRecords& s) {
  WriteWaitingImportRecords(s);
  if (s.open) CloseFileChecked(s.file);
  s.open = false;
}

// --- text lines ----------------------------------------------------------------------

bool OpenImportTextLines(TImportTextLines& t, const std::string& name) {
  if (!OpenExistingFileChecked(t.file, name, 1, 0)) return false;
  t.open = true;
  return true;
}

namespace {

// The next byte of the file; false at its end.
bool NextImportTextByte(TImportTextLines& t, char& c) {
  if (t.at >= t.count) {
    if (t.ended || !t.open) return false;
    t.count = ReadBytesChecked(t.file, t.block.data(), uint32_t(t.block.size()));
    t.at = 0;
    t.bytesRead += t.count;
    // A read that fills less than the block marks the end, so no further read is tried once these
    // bytes are used up.
    if (t.count < t.block.size()) t.ended = true;
    if (t.count == 0) return false;
  }
  c = t.block[t.at++];
  return true;
}

// Stepping back is possible even after a refill, because the byte just taken has moved the
// position to at least 1.
bool PeekImportTextByte(TImportTextLines& t, char& c) {
  if (!NextImportTextByte(t, c)) return false;
  --t.at;
  return true;
}

}  // namespace

bool NextImportTextLine(TImportTextLines& t, std::string& line, size_t maxChars) {
  line.clear();
  char c = 0;
  if (!NextImportTextByte(t, c)) return false;
  ++t.lineNumber;
  for (;;) {
    if (c == '\r' || c == '\n') {
      char next = 0;
      // The peek may load the next block, so a CR as a block's last byte still pairs with the LF
      // that opens the next one.
      if (c == '\r' && PeekImportTextByte(t, next) && next == '\n') ++t.at;
      return true;
    }
    if (line.size() < maxChars) line.push_back(c);
    if (!NextImportTextByte(t, c)) return true;
  }
}

void CloseImportTextLines(TImportTextLines& t) {
  if (t.open) CloseFileChecked(t.file);
  t.open = false;
}

// The position is left on the start of the next line: in "a\r\nb" the first call gives "a" and
// moves it from 0 to 3.
bool NextTextLineOf(const std::string& text, size_t& at, std::string& line, size_t maxChars) {
  line.clear();
  if (at >= text.size()) return false;
  while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
    if (line.size() < maxChars) line.push_back(text[at]);
    ++at;
  }
  if (at < text.size()) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
  }
  return true;
}

// The font index file: reading and writing its one layout.
#include "model/font_index.h"

#include <algorithm>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/system_services.h"

namespace {

// A length-prefixed slot; a length beyond the slot gives an empty name.
std::string SlotText(const uint8_t* slot, int maxLength) {
  if (slot[0] > maxLength) return {};
  return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

// Longer text is cut, not refused. Bytes behind the text are not touched, so the caller hands in a
// zeroed slot.
void PutSlotText(uint8_t* slot, const std::string& text, int maxLength) {
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(maxLength));
  slot[0] = static_cast<uint8_t>(n);
  memcpy(slot + 1, text.data(), n);
}

}  // namespace

std::vector<TFontIndexEntry> ReadFontIndexFile(bool reportMissing) {
  std::vector<TFontIndexEntry> entries;
  // The quiet existence test comes first because the checked open below would report a missing
  // file.
  if (!reportMissing && !TestPlainFileExists(kFontIndexName)) return entries;
  TFileRec f;
  AssignFileChecked(f, kFontIndexName);
  ResetFileChecked(f, 1, 0);
  if (!plat::IsOpen(f)) return entries;
  int16_t count = 0;
  if (ReadBlockLongChecked(f, &count, 2) == 2) {
    // Without the count word, integer division drops a torn last entry: 94 bytes give 92 / 46 = 2
    // entries, and so do 100 bytes.
    const int32_t held = (GetFileSizeChecked(f) - 2) / kFontIndexEntrySize;
    // The count word holds n + 1, so 3 means two fonts. A zero or negative word ends at 0 through
    // the outer max.
    const int n = std::max(0, std::min<int>({count - 1, kFontIndexMaxNames, static_cast<int>(held)}));
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * kFontIndexEntrySize);
    // The list is resized only after a complete read, so a short read returns no entries instead
    // of half-filled ones.
    if (n > 0 && ReadBlockLongChecked(f, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                     static_cast<int32_t>(bytes.size())) {
      entries.resize(static_cast<size_t>(n));
      const uint8_t* fontNames = bytes.data() + static_cast<size_t>(n) * kFontNameSize;
      for (int i = 0; i < n; ++i) {
        entries[i].fileName = SlotText(bytes.data() + i * kFontNameSize, kFontFileNameMax);
        entries[i].fontName = SlotText(fontNames + i * kFontIndexFontNameSize, kFontNameMax);
      }
    }
  }
  CloseFileChecked(f);
  return entries;
}

bool WriteFontIndexFile(const std::vector<TFontIndexEntry>& entries) {
  const int n = std::min<int>(static_cast<int>(entries.size()), kFontIndexMaxNames);
  std::vector<uint8_t> bytes(static_cast<size_t>(FontIndexFileSize(n)), 0);
  // At most 2001 after the clamp above, so the value fits the int16.
  const int16_t count = static_cast<int16_t>(n + 1);
  memcpy(bytes.data(), &count, 2);
  uint8_t* fontNames = bytes.data() + 2 + static_cast<size_t>(n) * kFontNameSize;
  for (int i = 0; i < n; ++i) {
    PutSlotText(bytes.data() + 2 + i * kFontNameSize, entries[i].fileName, kFontFileNameMax);
    PutSlotText(fontNames + i * kFontIndexFontNameSize, entries[i].fontName, kFontNameMax);
  }
  // The pending error is set aside so that a nonzero ErrorCode further down can only come from
  // this write. It is put back when the write raised none; a new error stays for the caller.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec f;
  AssignFileChecked(f, kFontIndexName);
  RewriteFileChecked(f, 1);
  bool whole = false;
  if (plat::IsOpen(f)) {
    whole = WriteBlockLongChecked(f, bytes.data(), static_cast<int32_t>(bytes.size())) ==
            static_cast<int32_t>(bytes.size());
    CloseFileChecked(f);
    // A torn index goes, so that the next start builds it again.
    if (!whole) EraseFileChecked(f);
  }
  whole = whole && ErrorCode == 0;
  if (ErrorCode == 0) ErrorCode = before;
  return whole;
}

// Rebuilding the font index from the font files of the folder.
#include "text/font_index_rebuild.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "text/font_file.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"

namespace {

// Builds and updates the font index from the font files of the folder. A full rebuild scans the
// folder, reads each font's name out of its header, sorts and writes the index; EnterFontInIndex
// instead replaces one entry in the existing index. Both use the same two sorts, and the
// single-entry path recognises the current order by running them on a copy.
constexpr int kMsgEmptyFontMade = 5;
constexpr int kMsgNoFontFile = 289;
constexpr int kMsgIndexBeingBuilt = 814;
constexpr int kMsgOrderTitle = 2011;
constexpr int kMsgOrderByFileName = 2012;
constexpr int kMsgOrderByFontName = 2013;
// Equals the offset of TFontHeader::fontName, which a static_assert in text/font_file.h fixes; the
// two must change together.
constexpr int kFontNameOffset = 15;
constexpr int kSortKeyMax = 255;

}  // namespace

std::string MakeFontSortKey(const std::string& fontName) {
  std::string key;
  for (const char ch : fontName) {
    const uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      // Both code pages are matched at once, so the bytes "M", 0x81, "nchen" and "M", 0xFC,
      // "nchen" both give "MUENCHEN".
      case 0x84: case 0x8E: case 0xC4: case 0xE4: key += "AE"; break;
      case 0x94: case 0x99: case 0xD6: case 0xF6: key += "OE"; break;
      case 0x81: case 0x9A: case 0xDC: case 0xFC: key += "UE"; break;
      case 0xDF: case 0xE1: key += "SS"; break;
      default: key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : ch;
    }
  }
  // An umlaut turns one byte into two, so the key can outgrow the name it came from.
  if (key.size() > kSortKeyMax) key.resize(kSortKeyMax);
  return key;
}

std::vector<std::string> ScanFontFolder() {
  std::vector<std::string> names;
  plat::TSearchRec rec;
  int found = FindFirstEntry(GetFullPath("") + "*.*", plat::kAttrArchive, rec);
  while (found == 0 && static_cast<int>(names.size()) < kFontIndexMaxNames) {
    // A folder may carry a font-like name, so the attribute is tested as well as the name.
    const bool isFolder = (rec.attr & plat::kAttrDirectory) != 0;
    if (!isFolder && (rec.name.find(".HZE") != std::string::npos || rec.name.find(".hze") != std::string::npos))
      names.push_back(rec.name.substr(0, kFontFileNameMax));
    found = FindNextEntry(rec);
  }
  FindCloseEntry(rec);
  return names;
}

// std::string compares its bytes as unsigned values, a prefix first.
void SortFontIndexByFileName(std::vector<TFontIndexEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TFontIndexEntry& a, const TFontIndexEntry& b) { return a.fileName < b.fileName; });
}

void SortFontIndexByFontName(std::vector<TFontIndexEntry>& entries) {
  std::vector<std::pair<std::string, TFontIndexEntry>> keyed;
  keyed.reserve(entries.size());
  // The key is built once per entry, not at every comparison. It is cut after the umlauts are
  // expanded, so names whose keys differ only behind the cut count as equal and keep their order.
  for (const TFontIndexEntry& e : entries) keyed.emplace_back(MakeFontSortKey(e.fontName).substr(0, kFontNameMax), e);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].second);
}

std::string ReadFontNameFromFile(const std::string& fileName) {
  uint8_t head[kFontNameOffset + kFontIndexFontNameSize] = {};
  TFileRec f;
  AssignFileChecked(f, fileName);
  ResetFileChecked(f, 1, 0);
  if (!plat::IsOpen(f)) return {};
  const int32_t got = ReadBlockLongChecked(f, head, sizeof head);
  CloseFileChecked(f);
  // Without a byte beyond offset 15 there is not even a length byte to read.
  if (got <= kFontNameOffset) return {};
  // The length byte is not enough by itself: a file of 20 bytes has room for 20 - 15 - 1 = 4
  // characters, even if its length byte says 10.
  const int length = std::min<int>({head[kFontNameOffset], kFontNameMax, got - kFontNameOffset - 1});
  return std::string(reinterpret_cast<const char*>(head + kFontNameOffset + 1), static_cast<size_t>(length));
}

bool WriteFontHeaderFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  TFontHeader header;
  BuildDefaultFontHeader(header);
  TFileRec f;
  AssignFileChecked(f, fileName);
  // Creates the file or empties an existing one, so the caller must pass a name whose content may
  // be lost.
  RewriteFileChecked(f, 1);
  if (!plat::IsOpen(f)) return false;
  const bool whole = WriteBlockLongChecked(f, &header, kFontHeaderSize) == kFontHeaderSize;
  CloseFileChecked(f);
  if (!whole) EraseFileChecked(f);  // a torn header is no font
  return whole;
}

void RebuildFontIndexFile(uint8_t byFileName) {
  ShowPromptLine(-1, GetMessageText(kMsgIndexBeingBuilt, -20), 261, 274);
  std::vector<TFontIndexEntry> entries;
  // Only the file names are known at this point; the font names are filled in below.
  for (std::string& name : ScanFontFolder()) entries.push_back({std::move(name), {}});
  // The empty font is said to be made only when it was: a folder that
  // takes no file (read-only, named at the start; a full disk) leaves the
  // missing fonts to the font check's one notice.
  if (entries.empty() && !ProgramFolderReadOnly && WriteFontHeaderFile(kEmptyFontFileName)) {
    entries.push_back({kEmptyFontFileName, {}});
    ShowTitledMessage(GetMessageText(kMsgEmptyFontMade, -40) + "\r\n" + GetMessageText(kMsgNoFontFile, -40));
  }
  if (byFileName) {
    SortFontIndexByFileName(entries);
    for (TFontIndexEntry& e : entries) e.fontName = ReadFontNameFromFile(e.fileName);
  } else {
    // The names must be read before this sort, which takes its keys from them; the sort by file
    // name above does not need them.
    for (TFontIndexEntry& e : entries) e.fontName = ReadFontNameFromFile(e.fileName);
    SortFontIndexByFontName(entries);
  }
  WriteFontIndexFile(entries);
  DrawPanelBackground();
}

namespace {

bool IsFontIndexInOrder(const std::vector<TFontIndexEntry>& entries, void (*sort)(std::vector<TFontIndexEntry>&)) {
  // Sorting a copy leaves the caller's list alone. As both sorts are stable, a list already in
  // order comes back unchanged, equal keys included, so comparing file names position by position
  // is enough. An empty list or a single entry passes for either order.
  std::vector<TFontIndexEntry> sorted = entries;
  sort(sorted);
  for (size_t i = 0; i < entries.size(); ++i)
    if (sorted[i].fileName != entries[i].fileName) return false;
  return true;
}

bool IsSameFontFileName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // cast to unsigned char is needed since std::toupper is undefined for negative values other than
  // EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool EnterFontInIndex(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("\\/:");
  // The index lists bare names: "C:\FONTS\ROMAN.HZE" becomes "ROMAN.HZE", and a name without a
  // separator is taken whole.
  const std::string bare = (cut == std::string::npos ? fileName : fileName.substr(cut + 1)).substr(0, kFontFileNameMax);
  if (bare.empty()) return false;
  if (!TestFileExistsQuiet(kFontIndexName)) {
    // The rebuild scans the folder itself, so the file is not entered separately; the result tells
    // only whether an index now exists.
    RebuildFontIndexFile(1);
    return TestFileExistsQuiet(kFontIndexName);
  }
  std::vector<TFontIndexEntry> entries = ReadFontIndexFile(false);
  // The order has to be found before the list is changed. When both orders fit, as with a single
  // entry, the file name order wins.
  const bool byFileName = IsFontIndexInOrder(entries, SortFontIndexByFileName);
  const bool byFontName = !byFileName && IsFontIndexInOrder(entries, SortFontIndexByFontName);
  // A file listed already keeps its entry's spelling (names are found whatever their case).
  std::string listed = bare;
  for (const TFontIndexEntry& e : entries)
    if (IsSameFontFileName(e.fileName, bare)) listed = e.fileName;
  // Removes every entry of this file, so duplicates shrink to the one added next. The listed
  // spelling had to be saved before this.
  std::erase_if(entries, [&bare](const TFontIndexEntry& e) { return IsSameFontFileName(e.fileName, bare); });
  // The name is read from the file again, so a font renamed in its header gets its new name in the
  // index.
  entries.push_back({listed, ReadFontNameFromFile(listed)});
  // An index in neither order is not sorted; the entry then stays at the end and the others keep
  // their places.
  if (byFileName) SortFontIndexByFileName(entries);
  else if (byFontName) SortFontIndexByFontName(entries);
  return WriteFontIndexFile(entries);
}

void AskFontListOrder() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = static_cast<int16_t>(MouseY - 32);
  list.title = GetMessageText(kMsgOrderTitle, -40);
  list.captions[0] = GetMessageText(kMsgOrderByFileName, -20);
  list.names[0] = "SPEICHE";
  list.captions[1] = GetMessageText(kMsgOrderByFontName, -20);
  list.names[1] = "AKTNAVIG";
  ShowPopupMenu(list);
  // Results 1 and 2 stand for captions 0 and 1; with another result the index is not touched.
  if (list.result == 1) RebuildFontIndexFile(1);
  if (list.result == 2) RebuildFontIndexFile(0);
}

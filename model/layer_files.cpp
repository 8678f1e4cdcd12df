// Layer files.
#include "model/layer_files.h"

#include <cctype>
#include "model/text_job.h"
#include "frame/param_file.h"

#include <algorithm>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/vector_records.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "frame/messages.h"
#include <cstring>
#include "platform/files.h"
#include "frame/layer_colours.h"

// Number of whole records in each layer file, indexed by layer number; the size is one more than
// kMaxLayerNumber because that number is itself a valid index. The entries are copies of what the
// files hold: the recount functions fill them from the files and ClearWorkFiles sets them to 0 as
// it empties a layer. Code that changes a layer file in another way must recount, or
// SumLayerRecordCounts adds up old figures.
int32_t LayerRecordCounts[kMaxLayerNumber + 1] = {};
// Zero at program start, so a layer counts as hidden until its entry is set; ShowAllLayers sets
// the whole table, including entries above HighestLayer.
uint8_t LayerVisible[kMaxLayerNumber + 1] = {};

namespace {

// The highest layer as an index into the tables.
int32_t TopLayer() { return std::min<int32_t>(HighestLayer, kMaxLayerNumber); }

// Numbers outside the range go to the nearer end, unlike WrapLayerNumber, which starts again from
// 0. With a top layer of 10, layer 12 becomes 10 here and 1 there. HighestLayer must not be
// negative, as std::clamp needs ordered bounds.
int32_t ClampLayer(int32_t n) { return std::clamp<int32_t>(n, 0, TopLayer()); }

// File names are appended directly to this text, so it has to end with a separator.
std::string DataFolder() { return plat::CurrentFolder(); }

// Keeps the leading characters: 12345 with max 4 gives "1234". A minus sign uses up one of them.
std::string NumberText(int32_t n, size_t max) { return std::to_string(n).substr(0, max); }

std::string Cut255(const std::string& name) { return name.size() > 255 ? name.substr(0, 255) : name; }

}  // namespace

// Negative numbers give 0; the others wrap modulo the number of layers, so with a top layer of 10,
// 11 gives 0 and 12 gives 1.
int32_t WrapLayerNumber(int32_t n) {
  if (n < 0) return 0;
  return n % (TopLayer() + 1);
}

void ShowAllLayers() { std::fill(std::begin(LayerVisible), std::end(LayerVisible), uint8_t(1)); }

// --- names -----------------------------------------------------------------------------

std::string BuildLayerFileName(int32_t n) {
  return Cut255(DataFolder() + "Layer" + std::to_string(WrapLayerNumber(n)) + ".TMP");
}

std::string BuildWLayerFileName(int32_t n) { return Cut255(DataFolder() + "WLayer" + NumberText(n, 4) + ".TMP"); }

std::string BuildPLayerFileName(int32_t n) { return Cut255(DataFolder() + "PLayer" + std::to_string(n) + ".TMP"); }

// The number is clamped, so one above the top layer names the top layer's file.
std::string BuildRelLayFileName(int32_t n) {
  return Cut255(DataFolder() + "RelLay" + std::to_string(ClampLayer(n)) + ".TMR");
}

// Clamps where BuildLayerFileName wraps; the two name the same layer only for numbers from 0 to
// TopLayer().
std::string BuildLayerBareName(int32_t n) { return "Layer" + std::to_string(ClampLayer(n)) + ".TMP"; }

// Keeps two characters of the number, the full-path form four, so the names agree only up to 99.
std::string BuildWLayerBareName(int32_t n) { return "WLayer" + NumberText(n, 2) + ".TMP"; }

std::string BuildPLayerBareName(int32_t n) { return "PLayer" + std::to_string(n) + ".TMP"; }

namespace {
// While this is not empty it replaces the current layer's file name; passing an empty name to
// RedirectCurrentLayerFile ends the redirection.
std::string redirectedLayerFile;
}  // namespace

std::string GetCurrentLayerFileName() {
  return redirectedLayerFile.empty() ? BuildLayerFileName(CurrentLayer) : redirectedLayerFile;
}

void RedirectCurrentLayerFile(const std::string& name) { redirectedLayerFile = name; }

int16_t GetCurrentLayerColour() { return MapLayerToColorIndex(CurrentLayer); }

// --- counts ------------------------------------------------------------------------------

void RecountAllLayerRecords() {
  // Integer division ignores a partial record at the end: 40 bytes count as 3 records of 13 bytes.
  // The names are built from the layer number, so a redirection plays no part here.
  for (int32_t n = 0; n <= TopLayer(); ++n)
    LayerRecordCounts[n] = static_cast<int32_t>(GetFileByteSize(BuildLayerFileName(n)) / kVectorRecordSize);
}

// Counts the redirected file when a redirection is set, yet stores the result under CurrentLayer.
// The count is returned even when the layer number is too high for the table.
int32_t RecountCurrentLayerRecords() {
  const int32_t count = CountFileRecords(GetCurrentLayerFileName());
  if (CurrentLayer <= kMaxLayerNumber) LayerRecordCounts[CurrentLayer] = count;
  return count;
}

int64_t SumLayerRecordCounts() {
  // The sum is 64 bits wide because the 32-bit counts of many layers could together exceed 32
  // bits.
  int64_t sum = 0;
  for (int32_t n = 0; n <= TopLayer(); ++n) sum += LayerRecordCounts[n];
  return sum;
}

// --- tests and clean-up -------------------------------------------------------------------

bool CheckAnyLayerFileFilled(int kind) {
  // Kind 0 looks at the layer files, 1 at the WLayer files and 2 at the PLayer files.
  if (kind < 0 || kind > 2) return false;
  const int32_t last = kind == 0 ? TopLayer() : kToolLayerCount - 1;
  for (int32_t n = 0; n <= last; ++n) {
    const std::string name = kind == 0 ? BuildLayerFileName(n) : kind == 1 ? BuildWLayerFileName(n)
                                                                           : BuildPLayerFileName(n);
    // One whole record is needed, so a file of 12 bytes still counts as empty.
    if (GetFileByteSize(name) >= static_cast<int64_t>(kVectorRecordSize)) return true;
  }
  return false;
}

void DeletePLayerFilesFrom(int32_t n) { DeletePLayerFilesBetween(n, kLastPathLayerKept); }

void DeletePLayerFilesBetween(int32_t first, int32_t last) {
  // The range is clipped to the existing tool layers; when first lies above last nothing is
  // deleted.
  for (int32_t k = std::max(first, 0); k <= std::min(last, kToolLayerCount - 1); ++k)
    DeleteFileQuiet(BuildPLayerBareName(k));
}

// Names of the plain files matching the pattern (archive attribute).
static std::vector<std::string> ListFiles(const std::string& pattern) {
  // The names are collected before the callers delete anything, so no file disappears while the
  // search is still running.
  std::vector<std::string> names;
  plat::TSearchRec search;
  for (int result = plat::FindFirst(pattern, plat::kAttrArchive, search); result == 0;
       result = plat::FindNext(search))
    if (!(search.attr & plat::kAttrDirectory)) names.push_back(search.name);
  plat::FindClose(search);
  return names;
}

void DeleteObjectReliefCopies() {
  const std::string folder = DataFolder();
  for (const std::string& name : ListFiles(folder + "*.TMR")) {
    // Only the per-object copies: "RO" + 6 digits and "ROSICH"; a user's
    // "ROSE.TMR" or "ROHLING.TMR" stays.
    std::string upper = name;
    // The cast matters: std::toupper is undefined for negative char values, which letters beyond
    // ASCII can have.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    bool copy = upper == "ROSICH.TMR";
    // 12 characters are "RO", six digits and ".TMR": RO000123.TMR matches, RO123.TMR does not.
    if (upper.size() == 12 && upper.compare(0, 2, "RO") == 0 && upper.compare(8, 4, ".TMR") == 0) {
      copy = true;
      for (size_t i = 2; i < 8; ++i) copy = copy && std::isdigit(static_cast<unsigned char>(upper[i]));
    }
    if (copy) DeleteFileIfExists(folder + name);
  }
}

// Deletes the plain files directly in the folder; directories are left out by ListFiles, so
// subfolders and their contents stay.
void DeleteAllFilesInFolder(const std::string& folder) {
  if (folder.empty()) return;  // would empty the program folder
  std::string prefix = folder;
  // A text ending in a colon gets no backslash, so "D:" means the current folder of that drive,
  // not its root.
  if (prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  for (const std::string& name : ListFiles(prefix + "*.*")) DeleteFileIfExists(prefix + name);
}

// --- work files ---------------------------------------------------------------------------

namespace {

constexpr int16_t kToolSwitchBlock = 0;
constexpr uint16_t kToolSwitchByte = 104;
constexpr int16_t kGuideLineBlocks[] = {1, 44};
constexpr int16_t kLayoutBlock = 3;
constexpr uint16_t kFrameFlagByte = 14;     // the layout area's first type byte
constexpr int16_t kRasterSettingsBlock = 8;
constexpr int16_t kToolPathModeBlock = 21;
constexpr uint16_t kToolPathModeByte = 25;
constexpr int16_t kDrawingNameBlock = 26;
constexpr int16_t kPointMarkerBlock = 37;
constexpr int16_t kNewReliefBlock = 58;
constexpr float kNewReliefFirstValue = 10.0f;
constexpr const char* kCurrentReliefFile = "RELAR0.TMR";

bool ToolRecordsResettable() {
  // The buffer ends exactly at the switch byte and starts as zeros, so a byte that is not
  // delivered reads as off. Only the lowest bit decides: 3 means yes, 2 means no.
  uint8_t block[kToolSwitchByte + 1] = {};
  GetParamBlock(kToolSwitchBlock, block, sizeof block);
  return (block[kToolSwitchByte] & 1) != 0;
}

// Changes one byte by reading the block from its start up to that byte and writing the same
// stretch back, which keeps the bytes before it. Offset 25 moves 26 bytes. The offset must stay
// below 65535, since the length is passed in 16 bits.
void PutParamByte(int16_t block, uint16_t offset, uint8_t value) {
  std::vector<uint8_t> bytes(static_cast<size_t>(offset) + 1);
  GetParamBlock(block, bytes.data(), static_cast<uint16_t>(bytes.size()));
  bytes[offset] = value;
  PutParamBlock(block, bytes.data(), static_cast<uint16_t>(bytes.size()));
}

// Point markers: count 0, every coordinate 0.
void ResetPointMarkerParams() { ResetParamBlockDefaults(kPointMarkerBlock); }

// Both guide line lists unused (-10000) and their switches off.
void ResetGuideLineParams() {
  for (int16_t block : kGuideLineBlocks) ResetParamBlockDefaults(block);
  GuideSnapOn = 0;
}

void ResetRasterSettings() { ResetParamBlockDefaults(kRasterSettingsBlock); }

// The flag exists both in LayoutArea and in the parameter block; both are cleared so that memory
// and settings agree.
void ClearFrameFlag() {
  LayoutArea.minCorner.type = 0;
  PutParamByte(kLayoutBlock, kFrameFlagByte, 0);
}

void ResetNewReliefValue() {
  uint8_t block[4];
  std::memcpy(block, &kNewReliefFirstValue, 4);
  PutParamBlock(kNewReliefBlock, block, 4);
}

void EmptyDrawingName() {
  const std::vector<uint8_t> empty(kParamBlockSizes[kDrawingNameBlock], 0);
  PutParamBlock(kDrawingNameBlock, empty.data(), static_cast<uint16_t>(empty.size()));
}

}  // namespace

void ClearToolLayerFiles() {
  for (int n = 0; n < kToolLayerCount; ++n) CreateEmptyFile(BuildWLayerFileName(n));
}

// Each flag bit selects an independent group of work files and settings. The steps after the last
// group run for any remaining flag, so even a single bit redraws, empties the drawing name and
// saves the parameters.
void ClearWorkFiles(uint32_t flags) {
  // The tool bit is dropped when the settings do not permit a reset. If it was the only bit, the
  // function returns without doing anything.
  if ((flags & kClearTools) && !ToolRecordsResettable()) flags &= ~uint32_t(kClearTools);
  if (flags == 0) return;
  if (flags & kClearPointMarkers) ResetPointMarkerParams();
  if (flags & kClearLayers) {
    for (int n = 0; n <= TopLayer(); ++n) {
      CreateEmptyFile(BuildLayerFileName(n));
      LayerRecordCounts[n] = 0;
    }
    CreateEmptyFile("VekAR2.TMP");
    DeleteObjectReliefCopies();
    ShowAllLayers();
    PutParamByte(kToolPathModeBlock, kToolPathModeByte, 0);
    ResetTransformSettingsHook();
  }
  if (flags & kClearProperties) CreateEmptyFile("EIGENSCH.TMP");
  if (flags & kClearStore) ClearVectorStore();
  if (flags & kClearTexts) {
    ClearFileNote();
    ResetTextJobFile();
  }
  if (flags & kClearUndo) {
    // Existing slots are released first; InitUndoSlots runs in either case.
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
  }
  if (flags & kClearGuideLines) ResetGuideLineParams();
  if (flags & kClearFrame) {
    CreateEmptyFile("RAHMEN.TMP");
    ClearFrameFlag();
  }
  if (flags & kClearToolLayers) ClearToolLayerFiles();
  // Path layer files are removed altogether, while the WLayer files above stay as empty files.
  if (flags & kClearPathLayers)
    for (int n = 0; n < kToolLayerCount; ++n) DeleteFileIfExists(BuildPLayerFileName(n));
  if (flags & kClearLaserProject) DeleteFileIfExists("LG_LDP.TMP");
  if (flags & kClearRelief) {
    CreateEmptyFile(kCurrentReliefFile);
    for (const char* name : {"RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", "Hintergr.TMH"}) DeleteFileIfExists(name);
    // With kClearLayers set, the copies were already deleted in that branch.
    if (!(flags & kClearLayers)) DeleteObjectReliefCopies();
    ResetNewReliefValue();
  }
  if (flags & kClearRaster) {
    CreateEmptyFile("Scan0.TMP");
    ResetRasterSettings();
  }
  if (flags & kClearTools) ResetLayerToolRecordsHook();

  // Comes after all the emptying, so the redraw works on the files as they are now.
  ModelViewDoor.redrawFileInView(GetCurrentLayerFileName(), LayoutArea, 2);
  // Has to precede the save below, which would otherwise run before the name block is emptied.
  EmptyDrawingName();
  if (WindowTitleHook) WindowTitleHook();
  LoadTextLineDefaults();
  // Emptying is a step of a user's command (open, new drawing): a settings
  // save failing on the way goes to the journal, not into a box of its own.
  SaveParamFileSafely(false);
  CheckIoResult();
}

// Existing files keep their contents; only absent ones are created.
void CreateMissingLayerFiles() {
  for (int n = 0; n <= HighestLayer; ++n) {
    std::string name = BuildLayerFileName(n);
    if (!TestPlainFileExists(name)) CreateEmptyFile(name);
  }
}


// --- repair at start ------------------------------------------------------------------------

namespace {

// Cuts a partial record off the end of the file; 1 when cut, 0 when the file
// is missing or whole, -1 when it cannot be cut.
int CutToWholeRecords(const std::string& name) {
  const int64_t size = plat::FileSizeBytes(name);
  // A file of 40 bytes has 1 byte left over after three 13-byte records and is cut to 39. A size
  // of 0 or less counts as nothing to cut.
  const int64_t partial = size > 0 ? size % kVectorRecordSize : 0;
  if (partial == 0) return 0;
  // Fetching the result clears an earlier pending error, so the one read after the cut belongs to
  // this file.
  plat::IoResult();
  plat::TPasFile file;
  plat::Assign(file, name);
  const uint8_t mode = plat::gFileMode;
  // Mode 2 opens for reading and writing, which Truncate needs. The mode is global, so it is put
  // back right after Reset for the files opened later.
  plat::gFileMode = 2;
  // A record size of 1 makes Seek count in bytes.
  plat::Reset(file, 1);
  plat::gFileMode = mode;
  if (file.state == plat::kFileInOut) {
    plat::Seek(file, size - partial);
    plat::Truncate(file);
    plat::Close(file);
  }
  const int result = plat::IoResult();
  // The size is read again, so the cut counts as done only when no error was reported and the file
  // really has the new length.
  if (result != 0 || plat::FileSizeBytes(name) != size - partial) {
    WriteJournalLine(0, name + ": " + std::to_string(partial) + " Byte nicht abgeschnitten, IOFehler " +
                            std::to_string(result));
    return -1;
  }
  WriteJournalLine(0, name + ": " + std::to_string(partial) + " Byte abgeschnitten");
  return 1;
}

}  // namespace

// Repairs the layer files and the three store files one by one; a file that cannot be cut is
// listed as locked and the loop goes on. Files that are missing or already whole appear in neither
// list.
TLayerRepair CutLayerFilesToWholeRecords() {
  std::vector<std::string> names;
  for (int32_t n = 0; n <= TopLayer(); ++n) names.push_back(BuildLayerBareName(n));
  for (const char* name : {kVectorStoreName, kRectangleRestName, kScratchStoreName}) names.push_back(name);
  TLayerRepair repair{0, 0, {}, {}};
  for (const std::string& name : names) {
    const int cut = CutToWholeRecords(name);
    if (cut > 0) {
      ++repair.filesCut;
      repair.cutNames.push_back(name);
    }
    if (cut < 0) {
      ++repair.filesLocked;
      repair.lockedNames.push_back(name);
    }
  }
  return repair;
}

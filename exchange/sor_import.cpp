// SOR engraving program import.
#include "exchange/sor_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/import_report.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/sor_program.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int kSorLayerBlock = 1000;  // records collected for a layer file before they are written
constexpr int16_t kSorErrorNotOpened = 1001;

// Writes records to a data slot; false when fewer arrived.
bool WriteSorRecords(int slot, const TVectorRecord* records, int32_t count) {
  // An empty program is no write error: with nothing to write the call counts as done and the
  // caller's result stays as it was.
  if (count <= 0) return true;
  TRecordBuffer buffer;
  AllocRecordBuffer(2, buffer, 1);
  int32_t done = 0;
  while (done < count) {
    const int32_t n = std::min<int32_t>(count - done, kSlotBlockRecords);
    std::memcpy(buffer.bytes.data(), records + done, size_t(n) * sizeof(TVectorRecord));
    int32_t written = 0;
    WriteDataFileSlot(slot, buffer, n, written);
    // A short write ends the copying at once; the buffer is released on this way out as well as at
    // the end.
    if (written != n) {
      AllocRecordBuffer(2, buffer, 0);
      return false;
    }
    done += n;
  }
  AllocRecordBuffer(2, buffer, 0);
  return true;
}

// An existing layer file opened for appending; a missing one is made empty first.
int OpenSorLayerTarget(const std::string& name) {
  if (!FileExistsPlain(name)) CreateEmptyFileQuiet(name);
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  // New records go behind those already in the layer. After a failed open the slot stays 0, which
  // the caller tests before it writes or closes.
  if (slot != 0) SeekSlotEnd(slot);
  return slot;
}

// One box naming the file: the program's fault, the words no statement
// knows, the points dropped, a cut, and what was kept.
void ShowSorResult(uint8_t result, const std::string& words, TImportReport& report) {
  // A fault outranks the counts: its text becomes the cause and kept goes to 0. An empty text ends
  // the method before any box, even when there are unknown words.
  if (result != kSorOk) {
    report.cause = SorResultText(result);
    if (report.cause.empty()) return;  // Esc: the user knows
    report.kept = 0;
  }
  std::string unknown = words;
  while (!unknown.empty() && unknown.back() == ' ') unknown.pop_back();
  if (!unknown.empty()) {
    report.kinds = unknown;
    report.kindsLabel = kMsgSorUnknownWords;  // the words are commands the reader does not know
  }
  ShowImportReport(report);
}

}  // namespace

// Failure has two channels. False means the program was never run, either with ErrorCode set or,
// for a file over the size limit, with result kSorTooLarge. True means it was run, and result must
// still be checked for a fault of the program or of the work file.
bool ReadSorProgram(const std::string& file, const std::string& workFile, std::string& words, uint8_t& result,
                    int maxWords, TImportReport* report) {
  words.clear();
  result = kSorOk;
  if (!FileExistsPlain(file)) {
    ErrorCode = kSorErrorNotOpened;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (GetFileByteSizeQuiet(file) > kSorMaxProgramBytes) {
    result = kSorTooLarge;
    return false;
  }
  if (!plat::ReadWholeFile(file, bytes, uint64_t(kSorMaxProgramBytes))) {
    ErrorCode = kSorErrorNotOpened;
    return false;
  }
  TSorRun run;
  InterpretSorProgram(std::string(bytes.begin(), bytes.end()), run);
  result = run.result;
  // The floor of 0 matters: a negative maxWords cast to size_t would become a huge length and keep
  // all the words instead of none.
  words = run.unknownWords.substr(0, size_t(std::max(maxWords, 0)));
  if (report != nullptr) {
    if (run.cut) run.tally.endedAfter = int64_t(run.records.size());
    *report = ReportFromTally(report->file, run.tally);
    report->kept = 0;  // counted as the points reach the layers (DistributeSorLayers)
  }
  int slot = 0;
  OpenDataFileSlot(workFile, 2, slot, 2);
  if (slot == 0) {
    if (result == kSorOk) result = kSorWriteError;
    return true;
  }
  // The write stands first in the condition, so the records go to the work file even after a
  // program fault, and that earlier fault is not replaced by kSorWriteError.
  if (!WriteSorRecords(slot, run.records.data(), int32_t(run.records.size())) && result == kSorOk)
    result = kSorWriteError;
  CloseDataFileSlot(slot);
  return true;
}

// Copies in one pass with one layer file open at a time. Points gather in collected for the
// current target; a kRecLayer record writes them out and changes the target; records of other
// types are passed over.
void DistributeSorLayers(const std::string& workFile, const std::string& layerFile, uint8_t& result,
                         TImportReport* report) {
  int source = 0;
  OpenDataFileSlot(workFile, 1, source, 0);
  if (source == 0) return;
  int target = OpenSorLayerTarget(layerFile);
  SetPenColor(GetCurrentLayerColour());
  SetRopCopy();
  std::vector<TVectorRecord> collected;
  collected.reserve(kSorLayerBlock);
  const auto flush = [&]() {
    if (target != 0 && !WriteSorRecords(target, collected.data(), int32_t(collected.size()))) result = kSorWriteError;
    collected.clear();
  };
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  bool beyond = false;  // the last tool change named a tool beyond the layers
  while (true) {
    int32_t read = 0;
    ReadDataFileSlot(source, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * sizeof r, sizeof r);
      if (IsContourPointType(r.type)) {
        // A tool beyond the layers draws nowhere: its points are dropped.
        if (beyond) {
          if (report != nullptr) ++report->beyondLayers;
          continue;
        }
        if (report != nullptr) ++report->kept;
        collected.push_back(r);
        DrawVectorRecord(r);
        if (collected.size() >= size_t(kSorLayerBlock)) flush();
      } else if (r.type == kRecLayer) {
        // The collected points belong to the previous tool, so they are written before target
        // changes: flush uses whichever slot target holds when it is called.
        flush();
        if (target != 0) CloseDataFileSlot(target);
        // The tool number comes as a float and is rounded and clamped before the cast to int32_t:
        // 2.9 gives layer 3, 1e12 becomes 1e9, which still fits, and a value that is not finite
        // gives layer 0.
        const double n = std::isfinite(r.x) ? std::clamp(std::nearbyint(double(r.x)), -1.0e9, 1.0e9) : 0.0;
        beyond = n < 0 || n > double(HighestLayer);
        if (beyond) {
          // With target at 0 the slot just closed is neither written to nor closed a second time.
          target = 0;
          continue;
        }
        const int32_t layer = int32_t(n);
        // Opened for appending, so a tool that comes back later in the program adds to its earlier
        // points.
        target = OpenSorLayerTarget(BuildLayerFileName(layer));
        SetPenColor(MapLayerToColorIndex(layer));
      }
    }
  }
  // Points short of a full block are still waiting here: of 2300 for one tool, 2000 went out in
  // the loop and 300 go now.
  flush();
  AllocRecordBuffer(1, buffer, 0);
  if (target != 0) CloseDataFileSlot(target);
  CloseDataFileSlot(source);
}

void ImportSorProgram(const std::string& file) {
  std::string words;
  uint8_t result = kSorOk;
  TImportReport report = StartImportReport(file);
  const bool read = ReadSorProgram(file, kSorWorkFile, words, result, 255, &report);
  // The layers are touched only when the program was read without a fault; otherwise no layer file
  // changes.
  if (read && result == kSorOk) DistributeSorLayers(kSorWorkFile, GetCurrentLayerFileName(), result, &report);
  ShowSorResult(result, words, report);
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void ImportSorFile() {
  const std::string name = ChooseFileInKeptFolder(kSorImportFolderBlock, ".SOR", kSorDialogKind, 0);
  if (name.empty()) return;
  DrawPanelBackground();
  ImportSorProgram(name);
}

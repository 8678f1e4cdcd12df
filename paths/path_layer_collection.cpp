// Collecting the layer path files into one vector file.
#include "paths/path_layer_collection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "frame/main_window.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "ui/layer_list_dialog.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace {

// Gathers the path files of the layers into one target file of vector records, and offers two user
// actions on top of that: copying the collection into a drawing layer and choosing which path
// layers are used. The collector walks the layers in an order taken from the flags, skips files
// without paths, and for each remaining file copies the records to the target's end, drawing them
// on the way, then goes back to patch the head and set the end record. Copying into a layer runs
// the same collector on a work file, which replaces the layer only after everything succeeded.
// Failures travel through the global ErrorCode, which stops the collection at the block that
// failed.
constexpr int kBlockRecords = 5000;
constexpr int kPathLayerLast = kToolLayerCount - 1;
constexpr int kHeadRecords = 4;     // records of a block's head the collector patches
constexpr float kExtentStart = 10000.0f;
constexpr int16_t kMsgNoPathsToCollect = 42;
constexpr int16_t kMsgCopyTitle = 2080;
constexpr int16_t kMsgCopyText1 = 2081;
constexpr int16_t kMsgCopyText2 = 2082;
constexpr int16_t kMsgCopyText3 = 2083;
constexpr int16_t kMsgAppend = 2084;
constexpr int16_t kMsgReplace = 609;
constexpr int16_t kMsgShortWrite = 8;
// The copy into a layer is collected here before it replaces the layer.
constexpr const char* kLayerCopyWorkName = "VekAR18.TMP";

std::string PathFileName(uint16_t kind, int n) {
  if (kind == kCollectToolLayers) return BuildWLayerFileName(n);
  if (kind == kCollectPathLayers) return BuildPLayerFileName(n);
  return "";
}

// Lists the layer numbers in collecting order. With layer 10 last and a highest layer of 11, the
// descending order is 11, 9, 8 down to 0, then 10. When the highest layer is below 10, the flag
// changes nothing.
std::vector<int> LayerOrder(uint16_t flags) {
  const uint16_t kind = flags & kCollectKindMask;
  const int last = (kind == kCollectToolLayers || kind == kCollectPathLayers) ? kPathLayerLast : HighestLayer;
  const bool tenLast = (flags & kCollectLayer10Last) != 0;
  std::vector<int> order;
  for (int i = 0; i <= last; ++i) {
    const int n = (flags & kCollectAscending) ? i : last - i;
    if (tenLast && n == 10) continue;
    order.push_back(n);
  }
  if (tenLast && last >= 10) order.push_back(10);
  return order;
}

// Bounding box of a block's points. It starts inverted, so the first point within 10000 of the
// origin sets both corners. fmin and fmax pass over a NaN coordinate instead of spreading it.
struct TBlockExtent {
  float minX = kExtentStart, minY = kExtentStart, maxX = -kExtentStart, maxY = -kExtentStart;
  void Add(const TVectorRecord& r) {
    minX = std::fmin(minX, r.x);
    minY = std::fmin(minY, r.y);
    maxX = std::fmax(maxX, r.x);
    maxY = std::fmax(maxY, r.y);
  }
};

// A start moves the pen and a point draws from there, so records must arrive in file order. A
// colour record changes the pen for what follows, overriding the layer colour set before the
// block.
void DrawPassingRecord(const TVectorRecord& r) {
  if (r.type == kRecContourStart) {
    MoveToWorldPoint(r.x, r.y);
  } else if (IsContourPointType(r.type)) {
    LineToWorldPoint(r.x, r.y);
  } else if (r.type == kRecToolColour) {
    SetDrawColorAndMode(kCopyMode, GetRecordColorIndex(r));
  }
}

// Record 2 is left alone. The count goes into z through SetRecordZInt rather than by assignment,
// because z is a float field.
void PatchHead(TVectorRecord (&head)[kHeadRecords], const TBlockExtent& extent, int32_t count) {
  head[0].x = extent.minX;
  head[0].y = extent.minY;
  SetRecordZInt(head[0], count);
  head[1].x = extent.maxX;
  head[1].y = extent.maxY;
  head[1].z = extent.minX;
  head[3].y = extent.minY;
}

// Copies one path file to the open target at its end, patches the block's
// head and closes the block with one end record.
void AppendOneBlock(TFileRec& target, const std::string& name, int layer, std::vector<TVectorRecord>& buffer) {
  TFileRec source;
  AssignFileChecked(source, name);
  ResetFileChecked(source, kVectorRecordSize, 0);
  if (ErrorCode != 0) return;
  // Positions are counted in records. This start must be remembered, since the head is patched
  // only after the whole block has been copied and its extent and length are known.
  const int32_t start = GetFileSizeChecked(target);
  plat::Seek(target, start);
  SetDrawColorAndMode(kCopyMode, MapLayerToColorIndex(layer));
  TBlockExtent extent;
  int32_t written = 0;
  TVectorRecord last{};
  for (;;) {
    const uint16_t got = ReadBlockChecked(source, buffer.data(), kBlockRecords);
    for (uint16_t i = 0; i < got; ++i) {
      const TVectorRecord& r = buffer[i];
      DrawPassingRecord(r);
      if (IsContourPointType(r.type)) extent.Add(r);
    }
    const uint16_t put = got > 0 ? WriteBlockChecked(target, buffer.data(), got) : 0;
    written += put;
    // Kept outside the buffer because the next read overwrites it, and a final read may return
    // nothing.
    if (put > 0) last = buffer[put - 1];
    if (put < got) {
      // A full disk: the block cannot stand in the target; told, not passed over.
      if (ErrorCode == 0) FailShortWrite(target);
      break;
    }
    // A short read marks the end of the source. A file of exactly 5000 records takes a second read
    // that returns 0, which also ends the loop here.
    if (got < kBlockRecords) break;
  }
  CloseFileChecked(source);
  if (ErrorCode != 0) return;
  if (written < kHeadRecords) return;
  // The block's last record before a trailing end record.
  int32_t end = start + written - 1;
  // With start 100 and 50 records written, end is 149. If the last one is an end record, end drops
  // to 148 and the count becomes 49, otherwise the count is 50.
  if (last.type == kRecPathEnd) --end;
  TVectorRecord head[kHeadRecords];
  // The head is read back from the target, as the buffer may by now hold a later part of the
  // block.
  plat::Seek(target, start);
  if (ReadBlockChecked(target, head, kHeadRecords) != kHeadRecords) return;
  // Only a tool header is patched; a block without one keeps its records.
  const bool isHeader = head[0].type == kRecMinCorner && head[1].type == kRecMaxCorner &&
                        head[2].type == kRecPathFactor && head[3].type == kRecPathLayer;
  if (isHeader) {
    PatchHead(head, extent, end - start + 1);
    // Reading the head moved the file position past it, so the position must be set back before
    // writing.
    plat::Seek(target, start);
    WriteBlockChecked(target, head, kHeadRecords);
  }
  const TVectorRecord endRecord{kRecPathEnd, 0.0f, 0.0f, 0.0f};
  // Overwrites the end record the source brought along, or adds one behind the last record when it
  // had none. Either way the next block starts directly after it.
  plat::Seek(target, end + 1);
  WriteBlockChecked(target, &endRecord, 1);
}

}  // namespace

void AppendLayerPathFiles(const std::string& target, uint16_t flags) {
  std::vector<TVectorRecord> buffer(kBlockRecords);
  TFileRec out;
  AssignFileChecked(out, target);
  if (flags & kCollectAppend) {
    OpenOrCreateFileChecked(out, target, kVectorRecordSize, 2);
  } else {
    RewriteFileChecked(out, kVectorRecordSize);
  }
  if (ErrorCode != 0) return;
  // The window is cleared only once the target is open, so a failed open leaves the picture
  // standing.
  if ((flags & kCollectKeepWindow) == 0) ClearGraphicWindow();
  const uint16_t kind = flags & kCollectKindMask;
  for (int n : LayerOrder(flags)) {
    const std::string name = PathFileName(kind, n);
    // An unknown kind gives an empty name, which fails this test for each layer, so nothing is
    // collected.
    if (!PathFileHoldsPaths(name)) continue;
    AppendOneBlock(out, name, n, buffer);
    if (ErrorCode != 0) break;
  }
  CloseFileChecked(out);
}

bool PathFileHoldsPaths(const std::string& name) {
  // The order of the tests matters: records are counted only for a file that has a name and
  // exists.
  return !name.empty() && TestFileExists(name) != 0 && CountFileRecords(name) > kPathLayerHeaderRecords;
}

bool AnyPathLayerFileHoldsPaths(uint16_t kind) {
  for (int n = 0; n <= kPathLayerLast; ++n) {
    if (PathFileHoldsPaths(PathFileName(kind, n))) return true;
  }
  return false;
}

uint16_t GetPathOrderFlag() {
  // Zeroed first, so byte 25 has a defined value even where the read does not fill it. Zero means
  // layer 10 last.
  uint8_t block7[kParamBlockSizes[7]] = {};
  GetParamBlock(7, block7, sizeof block7);
  return block7[25] == 0 ? kCollectLayer10Last : 0;
}

void CopyPathsToLayer(int kind) {
  assert(kind == kCollectToolLayers || kind == kCollectPathLayers);
  if (!AnyPathLayerFileHoldsPaths(uint16_t(kind))) {
    ShowMessageNumber(kMsgNoPathsToCollect);
    return;
  }
  int16_t layer = CurrentLayer;
  if (!ChooseLayerNumber(layer)) return;
  // An empty layer is not asked about: appending to it and replacing it give the same result.
  uint16_t append = kCollectAppend;
  if (LayerRecordCounts[layer] >= 1) {
    int16_t answer = 0;
    AskWithPictureButtons(GetMessageText(kMsgCopyTitle, -39),
                          GetMessageText(kMsgCopyText1, -39) + "\r\n" + GetMessageText(kMsgCopyText2, -39) + "\r\n" +
                              GetMessageText(kMsgCopyText3, -39),
                          GetMessageText(kMsgAppend, -39), "OK", GetMessageText(kMsgReplace, -39), "LOESCHEN",
                          "Abbruch", "Abbruch", 0, 0, answer);
    if (answer == 2) {
      append = 0;
    } else if (answer != 1) {
      return;
    }
  }
  // The snapshot comes after the last point where the user can cancel and before the layer file
  // changes.
  TakeLayerUndoSnapshot(layer);
  // The layer 10 setting applies to the tool layers only. With it set, the flags are 1 + 16 = 17,
  // and with appending 0x91. The ascending flag is not set, so collecting runs from the last layer
  // down.
  const uint16_t flags = kind == kCollectToolLayers ? uint16_t(GetPathOrderFlag() + kCollectToolLayers)
                                                    : kCollectPathLayers;
  CopyPathsIntoLayerFile(layer, uint16_t(flags | append));
}

void CopyPathsIntoLayerFile(int16_t layer, uint16_t flags) {
  const std::string file = BuildLayerFileName(layer);
  // Collected beside the layer (after its records when they are kept) and
  // put in its place whole: a disk that fills keeps the layer as it was.
  std::vector<TVectorRecord> kept;
  // When replacing, kept stays empty and the work file starts without the layer's old records.
  if (flags & kCollectAppend) kept = ReadAllVectorRecords(file);
  if (WriteVectorRecords(kLayerCopyWorkName, kept.data(), kept.size(), false)) {
    // Append is forced even when the layer is being replaced, because otherwise the collector
    // would recreate the work file and lose the kept records just written to it.
    AppendLayerPathFiles(kLayerCopyWorkName, uint16_t(flags | kCollectAppend));
    // After a collecting error the layer is not touched and no message is shown here; the code
    // stays in ErrorCode.
    if (ErrorCode == 0 && !ReplaceVectorFileWhole(file, ReadAllVectorRecords(kLayerCopyWorkName)))
      ShowMessageNumber(kMsgShortWrite);
  } else {
    ShowMessageNumber(kMsgShortWrite);
  }
  DeleteFileIfExists(kLayerCopyWorkName);
  // Counted from the file itself, so the number is right whether the layer was replaced or kept.
  LayerRecordCounts[layer] = CountFileRecords(file);
}

// --- the path layer dialog ------------------------------------------------------------------

namespace {

constexpr int kSelectableLayers = 12;
constexpr int16_t kMsgLayer10Caption = 1439;
constexpr int16_t kMsgLayer11Caption = 1440;
constexpr int16_t kMsgSelectionTitle = 920;
constexpr int16_t kMsgDisplayValue = 671;
constexpr int16_t kMsgOrderValue = 1284;
constexpr int16_t kDisplayChoices[3] = {1441, 1440, 1442};
constexpr int16_t kOrderChoices[3] = {1443, 1444, 1445};
constexpr int kHeaderColourIndex = 5;
constexpr uint8_t kStateSelected = 1;
constexpr uint8_t kStateNotSelected = 7;

// 0, 1 or 2 from a three-entry popup; -1 when cancelled.
int AskThreeWay(int16_t title, const int16_t (&choices)[3]) {
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageLine(title);
  for (int i = 0; i < 3; ++i) list.captions[i] = GetMessageLine(choices[i]);
  ShowPopupMenu(list);
  // The popup counts its entries from 1 while the stored values start at 0, so entry 3 becomes 2.
  // A result outside 1 to 3 gives -1.
  return list.result >= 1 && list.result <= 3 ? list.result - 1 : -1;
}

}  // namespace

std::string PathLayerCaption(int n) {
  assert(n >= 0 && n < kSelectableLayers);
  if (n == 10) return GetMessageLine(kMsgLayer10Caption);
  if (n == 11) return GetMessageLine(kMsgLayer11Caption);
  std::vector<TVectorRecord> r;
  const std::string name = BuildWLayerFileName(n);
  std::string kind = "-        #";
  // At least 13 records are required so that begin() + 13 below stays within the vector. With
  // exactly 13 the searched range is empty and the caption says "2D".
  if (TestFileExists(name) != 0 && ReadVectorRecords(name, 500, r) && r.size() >= 13) {
    const bool is3D = std::any_of(r.begin() + 13, r.end(), [](const TVectorRecord& v) { return v.type == kRec3DPoint; });
    kind = is3D ? "3D       #" : "2D       #";
  }
  std::string number = std::to_string(n);
  // Pads to two characters so the captions line up: layer 7 of a 2D file reads "2D       # 7".
  if (number.size() < 2) number = " " + number;
  return kind + number;
}

// Edits a local copy of the block and shows the popup again after each choice, so marks and values
// are rebuilt from the copy. Only the OK entry writes it back.
void EditPathLayerSelection() {
  TCompensationSettings block{};
  GetParamBlock(kCompensationBlock, &block, sizeof block);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.title = GetMessageLine(kMsgSelectionTitle);
    for (int n = 0; n < kSelectableLayers; ++n) {
      list.captions[n] = PathLayerCaption(n);
      list.states[n] = block.pathLayerUsed[n] != 0 ? kStateSelected : kStateNotSelected;
    }
    // Only the value 1 shows as "N"; the values 0 and 2 both show as "J".
    list.captions[kSelectableLayers] = GetMessageLine(kMsgDisplayValue) + "  " + (block.pathLayerDisplay == 1 ? "N" : "J");
    list.captions[kSelectableLayers + 1] = GetMessageLine(kMsgOrderValue) + "  " + (block.pathLayerOrder == 1 ? "N" : "J");
    list.captions[kSelectableLayers + 2] = "OK";
    ShowPopupMenu(list);
    const int pick = list.result;
    if (pick <= 0 || CloseRequested) return;  // cancelled: nothing stored
    // Captions are indexed from 0 but picks count from 1: picks 1 to 12 toggle layers 0 to 11, 13
    // is the display value, 14 the order value and 15 OK.
    if (pick <= kSelectableLayers) {
      uint8_t& used = block.pathLayerUsed[pick - 1];
      used = used != 0 ? 0 : 1;
    } else if (pick == kSelectableLayers + 1) {
      const int v = AskThreeWay(kMsgDisplayValue, kDisplayChoices);
      // A cancelled popup gives -1, which must not reach the unsigned field.
      if (v >= 0) block.pathLayerDisplay = uint8_t(v);
    } else if (pick == kSelectableLayers + 2) {
      const int v = AskThreeWay(kMsgOrderValue, kOrderChoices);
      if (v >= 0) block.pathLayerOrder = uint8_t(v);
    } else {
      PutParamBlock(kCompensationBlock, &block, sizeof block);
      return;
    }
  }
}

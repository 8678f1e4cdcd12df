// Vector store and contour marking.
#include "model/vector_store.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/drawn_segments.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "platform/draw.h"
#include "platform/files.h"

uint8_t StoreHoldsData = 0;
bool StoreParked = false;

namespace {
using TRecords = std::vector<TVectorRecord>;
constexpr int kMarkColour = 12;

void DrawRecords(const TVectorRecord* records, size_t count, int colour) {
  if (count == 0) return;
  EraseMouseCursor();
  SetDrawColorAndMode(plat::kRopCopy, colour);
  for (size_t i = 0; i < count; ++i) ModelViewDoor.drawVectorRecord(records[i]);
  ModelViewDoor.flushDrawnRecords();  // the last piece of a dashed contour
  SetRopCopy();
}

}  // namespace

// Cuts a file back to its first bytes (a cut needs no room on the disk): what
// arrived of a write that failed half way.
void CutFileBack(const std::string& name, int64_t bytes) {
  if (!plat::FileExists(name) || plat::FileSizeBytes(name) <= bytes) return;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 2);
  if (f.state < plat::kFileInput) return;
  plat::Seek(f, bytes);
  plat::Truncate(f);
  CloseFileChecked(f);
}

bool AppendFileRecords(const std::string& source, const std::string& target, int colour, bool createNew) {
  TRecords records = ReadAllVectorRecords(source);
  records.erase(std::remove_if(records.begin(), records.end(), [](const TVectorRecord& r) { return r.type == 0; }),
                records.end());
  if (colour >= 0) DrawRecords(records.data(), records.size(), colour);
  const bool whole = createNew ? WriteVectorRecords(target, records.data(), records.size(), false)
                               : AppendVectorRecordsWhole(target, records.data(), records.size());
  if (whole) return true;
  ShowMessageNumber(8);
  return false;
}

void CreateStoreWhenClear() {
  if (!StoreHoldsData) CreateEmptyFile(kVectorStoreName);
}

namespace {

double PickTolerance() {
  const float scale = ModelViewDoor.viewScale();
  return scale > 0.0f ? kPickTolerancePixels / scale : 0.0;
}

// Index of the start of the contour nearest to (px, py) within best, -1 for
// none: by its segments as drawn (arcs and curves along their shape), or by
// its points.
int64_t FindContourAt(const TRecords& records, double px, double py, bool bySegment) {
  double best = PickTolerance();
  int64_t found = -1;
  if (bySegment) {
    WalkDrawnSegments(records.data(), int64_t(records.size()), [&](const TDrawnSegment& s) {
      const double d = DistancePointToSegment(px, py, s.ax, s.ay, s.bx, s.by);
      if (d < best && s.contour >= 0) {
        best = d;
        found = s.contour;
      }
    });
    return found;
  }
  int64_t contour = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (IsContourStartType(r.type)) contour = static_cast<int64_t>(i);
    // A frame record ends the contour before it: the points after it (up
    // to the next start) belong to no contour.
    if (IsPathBlockFrameType(r.type)) contour = -1;
    if (r.type != kRecLinePoint && !IsContourStartType(r.type) && r.type != kRec3DPoint && r.type != kRecSplinePoint)
      continue;
    double d = std::hypot(r.x - px, r.y - py);
    if (IsContourStartType(r.type)) d += kStartPenalty;
    if (d < best && contour >= 0) {
      best = d;
      found = contour;
    }
  }
  return found;
}

bool InsideRectangle(const TVectorRecord& r, const TExtentsPair& box) {
  return box.minCorner.x <= r.x && r.x <= box.maxCorner.x && box.minCorner.y <= r.y && r.y <= box.maxCorner.y;
}

}  // namespace

// --- records of whole files --------------------------------------------------------------------

bool ReadVectorRecords(const std::string& name, int64_t limit, std::vector<TVectorRecord>& records) {
  if (name.empty() || !plat::FileExists(name)) {
    records.clear();
    return true;
  }
  TFileRec file;
  AssignFileChecked(file, name);
  ResetFileChecked(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) {
    records.clear();
    return false;
  }
  int64_t count = plat::FileSize(file);  // whole records; a broken tail is ignored
  if (limit >= 0) count = std::min(count, limit);
  count = std::clamp<int64_t>(count, 0, INT32_MAX / int64_t(kVectorRecordSize));
  // The records already held are read over, not cleared first: a buffer
  // kept by the caller has only its new room filled with zeros.
  records.resize(static_cast<size_t>(count));
  int32_t got = count > 0 ? ReadBlockLongChecked(file, records.data(), static_cast<int32_t>(count)) : 0;
  CloseFileChecked(file);
  records.resize(static_cast<size_t>(std::max(got, 0)));
  return got == count;
}

bool AppendVectorRecordsFrom(const std::string& name, int64_t first, std::vector<TVectorRecord>& records) {
  if (name.empty() || !plat::FileExists(name)) return true;
  TFileRec file;
  AssignFileChecked(file, name);
  ResetFileChecked(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return false;
  first = std::max<int64_t>(first, 0);
  const int64_t room = std::max<int64_t>(INT32_MAX / int64_t(kVectorRecordSize) - int64_t(records.size()), 0);
  const int64_t count = std::clamp<int64_t>(plat::FileSize(file) - first, 0, room);
  int32_t got = 0;
  if (count > 0) {
    plat::Seek(file, first);
    const size_t at = records.size();
    records.resize(at + size_t(count));
    got = ReadBlockLongChecked(file, records.data() + at, static_cast<int32_t>(count));
    records.resize(at + size_t(std::max(got, 0)));
  }
  CloseFileChecked(file);
  return got == count;
}

bool VectorFileHoldsRecord(const std::string& name, bool (*holds)(const TVectorRecord&)) {
  if (name.empty() || !plat::FileExists(name)) return false;
  TFileRec file;
  AssignFileChecked(file, name);
  ResetFileChecked(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return false;
  constexpr int32_t kBlock = 5000;
  std::vector<TVectorRecord> block(kBlock);
  int64_t left = plat::FileSize(file);
  bool found = false;
  while (left > 0 && !found) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, kBlock));
    const int32_t got = ReadBlockLongChecked(file, block.data(), want);
    if (got <= 0) break;
    found = std::any_of(block.begin(), block.begin() + got, holds);
    if (got < want) break;
    left -= got;
  }
  CloseFileChecked(file);
  return found;
}

std::vector<TVectorRecord> ReadAllVectorRecords(const std::string& name) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(name, -1, records)) records.clear();
  return records;
}

bool WriteVectorRecords(const std::string& name, const TVectorRecord* records, size_t count, bool append) {
  if (count > size_t(INT32_MAX / kVectorRecordSize)) return false;
  TFileRec file;
  AssignFileChecked(file, name);
  if (append && plat::FileExists(name)) {
    ResetFileChecked(file, kVectorRecordSize, 2);
    if (file.state < plat::kFileInput) return false;
    plat::Seek(file, plat::FileSize(file));
  } else {
    RewriteFileChecked(file, kVectorRecordSize);
    if (file.state < plat::kFileInput) return false;
  }
  const int32_t written = count > 0 ? WriteBlockLongChecked(file, records, static_cast<int32_t>(count)) : 0;
  CloseFileChecked(file);
  return written == static_cast<int32_t>(count);
}

bool AppendVectorRecordsWhole(const std::string& name, const TVectorRecord* records, size_t count) {
  const int64_t before = plat::FileExists(name) ? std::max<int64_t>(plat::FileSizeBytes(name), 0) : 0;
  if (WriteVectorRecords(name, records, count, true)) return true;
  CutFileBack(name, before);  // what arrived of a partial append (a cut needs no room on the disk)
  return false;
}

bool ReplaceVectorFileWhole(const std::string& name, const std::vector<TVectorRecord>& records) {
  const std::string aside = MakeBackupName(name);
  if (!WriteVectorRecords(aside, records.data(), records.size(), false)) {
    DeleteFileQuiet(aside);
    return false;
  }
  RenameFileReplacing(aside, name);
  return true;
}

bool RewriteFileWhole(const std::string& name, const std::vector<TVectorRecord>& records) {
  if (ReplaceVectorFileWhole(name, records)) return true;
  ShowMessageNumber(8);
  return false;
}

double DistancePointToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double length = std::hypot(bx - ax, by - ay);
  const double a = std::hypot(ax - px, ay - py);
  const double b = std::hypot(bx - px, by - py);
  if (a > length || b > length) return std::min(a, b);
  const double cross = std::fabs((ax - px) * (by - ay) - (ay - py) * (bx - ax));
  double divisor = a * length;
  if (divisor < 0.0001) divisor = 0.0001;
  return a * cross / divisor;
}

// --- store life cycle ----------------------------------------------------------------------------

void ClearVectorStore() {
  CreateEmptyFile(kVectorStoreName);
  StoreHoldsData = 0;
}

void FlushVectorStoreIntoFile(const std::string& name) {
  // A store that could not be written out stays: nothing is lost.
  if (StoreHoldsData && !AppendFileRecords(kVectorStoreName, name, GetCurrentLayerColour(), false)) return;
  ClearVectorStore();
}

void FlushVectorStoreToCurrentLayer() {
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  RecountCurrentLayerRecords();
}

void MoveStoreToScratchFile() {
  if (StoreHoldsData) {
    if (!AppendFileRecords(kVectorStoreName, kScratchStoreName, -1, true)) return;
  } else {
    CreateEmptyFile(kScratchStoreName);
  }
  ClearVectorStore();
  StoreParked = true;
}

void LoadStoreFromScratchFile() {
  CreateStoreWhenClear();
  if (CountFileRecords(kScratchStoreName) <= 0) {
    CreateEmptyFile(kVectorStoreName);
    StoreHoldsData = 0;
  } else {
    if (CheckFileHasToolRecords(GetCurrentLayerFileName()))
      RunMessageBox(GetProgramTitle(),
                    GetMessageText(4010, -39) + "\r\n" + GetMessageText(1632, -39) + "\r\n" +
                        GetMessageText(1035, -39) + "\r\n" + GetMessageText(1036, -39),
                    0);
    if (!AppendFileRecords(kScratchStoreName, kVectorStoreName, -1, true)) return;  // stays parked
    StoreHoldsData = 1;
  }
  CreateEmptyFile(kScratchStoreName);
  StoreParked = false;
}

void ClearClipboardFile() { CreateEmptyFile(kClipboardFileName); }

void CutStoreToClipboardFile() {
  if (!StoreHoldsData) return;
  if (AppendFileRecords(kVectorStoreName, kClipboardFileName, PaperColor, true)) ClearVectorStore();
}

void CopyStoreToClipboardFile() {
  if (StoreHoldsData) AppendFileRecords(kVectorStoreName, kClipboardFileName, -1, true);
}

void PasteClipboardFileIntoStore() {
  if (CountFileRecords(kClipboardFileName) <= 0) return;
  CreateStoreWhenClear();
  TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  if (AppendFileRecords(kClipboardFileName, kVectorStoreName, kMarkColour, false)) StoreHoldsData = 1;
}

// --- marking -------------------------------------------------------------------------------------

void PickContourIntoStore(const std::string& source, const TPointRecord& point, int flags, uint8_t& found) {
  found = 0;
  TRecords records = ReadAllVectorRecords(source);
  if (records.empty()) return;
  const int64_t at = FindContourAt(records, point.x, point.y, (flags & kPickBySegment) != 0);
  if (at < 0) return;
  const size_t begin = static_cast<size_t>(at);
  const size_t end = ContourRangeEnd(records.data(), records.size(), begin);
  if ((flags & (kPickDraw | kPickErase)) != 0 && (flags & kTakeNoDraw) == 0)
    DrawRecords(records.data() + begin, end - begin, (flags & kPickErase) ? PaperColor : kMarkColour);
  const TRecords picked(records.begin() + static_cast<std::ptrdiff_t>(begin),
                        records.begin() + static_cast<std::ptrdiff_t>(end));
  // The source without the contour is written beside it first and takes its
  // place only once the store holds the contour: a disk that fills on the
  // way leaves both as they were, the contour neither lost nor doubled.
  const int64_t storeBefore = plat::FileExists(kVectorStoreName) ? plat::FileSizeBytes(kVectorStoreName) : 0;
  std::string aside;
  if (flags & kPickRemove) {
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(begin),
                  records.begin() + static_cast<std::ptrdiff_t>(end));
    // Not the ".BAK" twin: the commands that pick keep their own backup there.
    aside = source + ".PIK";
    if (!WriteVectorRecords(aside, records.data(), records.size(), false)) {
      DeleteFileQuiet(aside);
      ShowMessageNumber(8);
      return;
    }
  }
  if (!WriteVectorRecords(kVectorStoreName, picked.data(), picked.size(), true)) {
    CutFileBack(kVectorStoreName, storeBefore);
    if (!aside.empty()) DeleteFileQuiet(aside);
    ShowMessageNumber(8);
    return;
  }
  if (!aside.empty()) RenameFileReplacing(aside, source);
  found = 1;
}

void TakeContoursInRectangle(const std::string& source, const TExtentsPair& rectangle, int flags, uint8_t& found) {
  found = 0;
  const TRecords records = ReadAllVectorRecords(source);
  TRecords taken, rest;
  taken.reserve(records.size());
  rest.reserve(records.size());
  const bool anyPoint = (flags & kRectAnyPoint) != 0;
  // A contour is decided when it has been seen whole, so a contour of any
  // length is taken or left in one piece; it is inside by its position
  // records (an arc's radius and angle are no position). The records between
  // contours (a path block's frame, anything before the first start) belong
  // to none and stay where they are.
  size_t start = 0;
  while (start < records.size()) {
    size_t end = start + 1;
    bool take = false;
    if (IsContourStartType(records[start].type)) {
      end = ContourRangeEnd(records.data(), records.size(), start);
      take = InsideRectangle(records[start], rectangle);
      for (size_t i = start + 1; i < end; ++i) {
        if (!IsPositionRecordType(records[i].type)) continue;
        const bool inside = InsideRectangle(records[i], rectangle);
        if (anyPoint && inside) take = true;
        if (!anyPoint && !inside) take = false;
      }
    } else {
      while (end < records.size() && !IsContourStartType(records[end].type)) ++end;
    }
    TRecords& into = take ? taken : rest;
    into.insert(into.end(), records.begin() + static_cast<std::ptrdiff_t>(start),
                records.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  if (taken.empty()) return;
  const int64_t storeBefore = std::max<int64_t>(plat::FileSizeBytes(kVectorStoreName), 0);
  if (!WriteVectorRecords(kVectorStoreName, taken.data(), taken.size(), true) ||
      ((flags & kRectCopy) == 0 && !WriteVectorRecords(kRectangleRestName, rest.data(), rest.size(), false))) {
    // The store is cut back; the source is left as it was.
    CutFileBack(kVectorStoreName, storeBefore);
    ShowMessageNumber(8);
    return;
  }
  if ((flags & kTakeNoDraw) == 0)
    DrawRecords(taken.data(), taken.size(), (flags & kRectErase) ? PaperColor : kMarkColour);
  found = 1;
  if ((flags & kRectCopy) == 0) {
    // The rest file, written whole above, takes the source's place: the
    // source is never rewritten in place, so a full disk cannot cut it.
    RenameFileReplacing(kRectangleRestName, source);
    CreateEmptyFile(kRectangleRestName);
  }
}

void SelectContoursAt(const std::string& file, int flags, const TPointRecord& press, const TPointRecord& release,
                      bool grow) {
  CreateStoreWhenClear();
  if (!grow && (flags & kSelectNoFlush) == 0) {
    if ((flags & kSelectNoUndo) == 0) TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
    FlushVectorStoreIntoFile(file);
    RecountCurrentLayerRecords();
    if (StoreHoldsData) return;  // the previous selection could not be put back
  }
  uint8_t found = 0;
  TakeSelectionAt(file, flags, press, release, found);
  if (found) StoreHoldsData = 1;
  RecountCurrentLayerRecords();
}

void TakeSelectionAt(const std::string& file, int flags, const TPointRecord& press, const TPointRecord& release,
                     uint8_t& found) {
  TExtentsPair box;
  const float x1 = press.x, y1 = press.y, x2 = release.x, y2 = release.y;  // packed fields: copies
  box.minCorner = {kRecMinCorner, std::min(x1, x2), std::min(y1, y2)};
  box.maxCorner = {kRecMaxCorner, std::max(x1, x2), std::max(y1, y2)};
  const float scale = ModelViewDoor.viewScale();
  const double threshold = scale > 0.0f ? kRubberBandPixels / scale : 0.0;
  found = 0;
  if (box.maxCorner.x - box.minCorner.x > threshold || box.maxCorner.y - box.minCorner.y > threshold)
    TakeContoursInRectangle(file, box, flags, found);
  else
    PickContourIntoStore(file, press, (flags ^ 5) + 2, found);
}

void PickContourFromAnyLayerAt(int mode, const TPointRecord& point) {
  int bestLayer = -1;
  double best = kFileSearchStart;
  auto probe = [&](int layer) {
    int32_t index = -1;
    double distance = kFileSearchStart;
    FindNearestSegmentInFile(BuildLayerFileName(layer), point, index, distance);
    if (distance < best) {
      best = distance;
      bestLayer = layer;
    }
  };
  probe(CurrentLayer);
  for (int n = 0; n <= HighestLayer; ++n)
    if (n != CurrentLayer) probe(n);
  if (bestLayer < 0) return;
  FlushVectorStoreToCurrentLayer();
  if (StoreHoldsData) return;  // the selection could not be put back
  if (mode >= 0) CurrentLayer = static_cast<uint8_t>(bestLayer);
  uint8_t found = 0;
  PickContourIntoStore(BuildLayerFileName(bestLayer), point, mode & 127, found);
  StoreHoldsData = found;
  RecountAllLayerRecords();
}

void MarkWholeCurrentLayer() {
  CreateStoreWhenClear();
  const std::string layer = GetCurrentLayerFileName();
  if (CountFileRecords(layer) <= 0) {
    // Everything already marked: the selection stays as it is.
    if (StoreHoldsData == 0) ShowMessageNumber(42);
    return;
  }
  if (!AppendFileRecords(layer, kVectorStoreName, kMarkColour, false)) return;
  CreateEmptyFile(layer);
  StoreHoldsData = 1;
  RecountCurrentLayerRecords();
}

void RecodeContourStarts(const std::string& file, int mode) {
  TRecords records = ReadAllVectorRecords(file);
  if (records.empty()) return;
  bool first = true;
  for (TVectorRecord& r : records) {
    if (mode == 0) {
      if (IsPenUpPoint(r)) {
        r.type = kRecContourStart;
        r.z = 0.0f;
      }
    } else if (r.type == kRecContourStart) {
      if (!first) {
        r.type = kRecLinePoint;
        r.z = kPenUpZ;
      }
      first = false;
    }
  }
  // Written aside and put in place whole: a full disk leaves the file as it was.
  if (!ReplaceVectorFileWhole(file, records)) ShowMessageNumber(8);
}

void ChooseEditSourceFile(std::string& name) {
  if (StoreHoldsData && CountFileRecords(kVectorStoreName) > 0) {
    name = kVectorStoreName;
  } else if (CountFileRecords(GetCurrentLayerFileName()) >= 2) {
    name = GetCurrentLayerFileName();
  } else {
    ShowMessageNumber(42);
    name.clear();
  }
}

bool PrepareCurrentLayerForEdit(int flags) {
  FlushVectorStoreIntoFile(GetCurrentLayerFileName());
  if (StoreHoldsData) return false;  // the store could not be put back
  ClearVectorStore();
  if (RecountCurrentLayerRecords() > 0)
    return AskStripToolAnd3DRecords(GetCurrentLayerFileName(), GetCurrentLayerColour(), flags);
  ShowMessageNumber(42);
  ModelViewDoor.waitMouseRelease();
  return false;
}

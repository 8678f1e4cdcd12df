// Drawing loading.
//
// Sections:
//   one open layer file with its write buffer
//   the plain loader
//   ".SLD"
//   layers, tools and old notes
//   loading by name
#include "model/drawing_load.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/drawing_file.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/property_exchange.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "model/vector_records.h"
#include "model/text_job.h"

// Reads a drawing into the work files, either record by record from a plain vector file or section
// by section from a ".SLD". Both ways pass their vector records to a TLoadLayer, which buffers
// output for one layer file at a time and counts how many source records safely reached the disk.
// The source is opened and checked before the work files are cleared, so a refused file does not
// cost the drawing already there. Each load resets LastDrawingLoad and leaves its outcome and
// record counts in it. LoadDrawingByExtension picks the loader and then uses that outcome to
// decide whether the drawing gets its name and counts as saved.
TDrawingLoadReport LastDrawingLoad;

namespace {

constexpr uint16_t kAllWorkFiles = 0xFFFF;

// Message texts of the load reports.
constexpr int16_t kMsgFileNotFound = 49;
constexpr int16_t kMsgDrawingUnreadable = 4009;
constexpr int16_t kMsgFileDamaged = 4140;
constexpr int16_t kMsgCountOf = 4141;
constexpr int16_t kMsgRecordsLoaded = 4142;
constexpr int16_t kMsgStaysUnnamed = 4143;
constexpr int16_t kMsgDiskFullOnLoad = 4144;
constexpr int16_t kMsgSettingsLost = 4148;

// A refused file: why, and its name; nothing was changed.
void RefuseDrawing(const std::string& name, int16_t reason) {
  // LoadDrawingByExtension returns at once on this outcome, so the current name, the window title
  // and the settings stay as they were.
  LastDrawingLoad.outcome = TLoadOutcome::kRefused;
  ShowTitledMessage(GetMessageText(reason, -39) + "\r\n" + name);
}

// One box for a damaged file or a full disk: what happened, the name, how
// many of the file's records got in, and for a replacing load that the
// drawing stays unnamed. The I/O failure behind it is told here, not again.
void ReportPartialLoad(const std::string& name, bool replacing) {
  const TDrawingLoadReport& r = LastDrawingLoad;
  assert(r.outcome == TLoadOutcome::kDamaged || r.outcome == TLoadOutcome::kDiskFull);
  std::string text = GetMessageText(r.outcome == TLoadOutcome::kDamaged ? kMsgFileDamaged : kMsgDiskFullOnLoad, -39) +
                     "\r\n" + name + "\r\n" + std::to_string(r.recordsLoaded) + " " +
                     GetMessageText(kMsgCountOf, -39) + " " + std::to_string(r.recordsInFile) + " " +
                     GetMessageText(kMsgRecordsLoaded, -39);
  // Every record arrived, so what the damage cost lies in the sections after them.
  if (r.outcome == TLoadOutcome::kDamaged && r.recordsLoaded >= r.recordsInFile)
    text += "\r\n" + GetMessageText(kMsgSettingsLost, -39);
  if (replacing) text += "\r\n" + GetMessageText(kMsgStaysUnnamed, -39);
  ShowTitledMessage(text);
  if (ErrorCode >= 1000 && ErrorCode <= 1100) ErrorCode = 0;
}

// --- one open layer file with its write buffer ------------------------------------------
struct TLoadLayer {
  int32_t layer = 0;
  TFileRec file;
  std::vector<TVectorRecord> buffer;
  // Records held before a write. The plain loader keeps 500, ReadSldVectorSection raises it to
  // 1000.
  size_t limit = 500;
  int32_t consumed = 0;   // records of the source handled whole (set by the reader)
  int32_t committed = 0;  // of those, the ones whose output is written
  // Stays set for the rest of the load. From then on committed no longer moves, so it keeps the
  // count of the last good write.
  bool writeFailed = false;
  bool raisedNoticeShown = false;
};

void OpenLoadLayer(TLoadLayer& l) {
  OpenOrCreateFileChecked(l.file, BuildLayerFileName(l.layer), kVectorRecordSize, 2);
  if (!IsOpen(l.file)) {
    l.writeFailed = true;
    return;
  }
  // Writing starts at the end of the file. An appending load thus keeps what the layer holds, and
  // a source that returns to an earlier layer goes on behind its own records. A replacing load
  // must therefore clear the work files before the first layer is opened.
  plat::Seek(l.file, plat::FileSize(l.file));
  CheckIoResult();
  SetDrawColorAndMode(13, MapLayerToColorIndex(l.layer));
}

// Writes the buffer and empties it whether or not the write worked, so it cannot grow without
// limit after a failure. An empty buffer returns early and leaves committed alone; CloseLoadLayer
// handles that case.
void FlushLoadLayer(TLoadLayer& l) {
  if (l.buffer.empty()) return;
  if (!IsOpen(l.file)) {
    l.writeFailed = true;
  } else {
    const int32_t n = static_cast<int32_t>(l.buffer.size());
    if (WriteBlockLongChecked(l.file, l.buffer.data(), n) != n) l.writeFailed = true;
  }
  // Counts source records, not output records: one arc can give many points, and a layer record
  // gives none.
  if (!l.writeFailed) l.committed = l.consumed;
  l.buffer.clear();
}

void CloseLoadLayer(TLoadLayer& l) {
  // The last source records may have stored nothing, such as a layer record or a dropped type.
  // FlushLoadLayer would return early on the empty buffer, so they are counted as done here.
  if (l.buffer.empty() && !l.writeFailed) l.committed = l.consumed;
  FlushLoadLayer(l);
  if (IsOpen(l.file)) CloseFileChecked(l.file);
}

// Flushes before it adds, so the record now being handled is not part of the count that consumed
// holds. With a limit of 500 and one output per record, source record 500 (counted from 0) finds
// the buffer full, consumed is 500, and committed becomes 500.
void StoreRecord(TLoadLayer& l, const TVectorRecord& r) {
  if (l.buffer.size() >= l.limit) FlushLoadLayer(l);
  l.buffer.push_back(r);
}

// Switches the target layer; raises the highest layer when needed.
void SwitchLoadLayer(TLoadLayer& l, int32_t layer) {
  if (layer > HighestLayer) {
    // The argument is a number of layers, not a layer number: layer 12 asks for 13 layers.
    RaiseHighestLayer(layer + 1);
    if (!l.raisedNoticeShown) {
      l.raisedNoticeShown = true;
      ShowTitledMessage(GetMessageText(1513, -39) + "\r\n" + GetMessageText(1514, -39));
    }
  }
  if (layer == l.layer) return;
  // The old layer must be flushed and closed first, because the same file variable and buffer
  // serve the next layer.
  CloseLoadLayer(l);
  l.layer = layer;
  OpenLoadLayer(l);
}

// --- the plain loader ----------------------------------------------------------------------
struct TVectorLoad {
  int mode = 0;
  TLoadLayer target;
  // Type of the source record before this one, whether it was stored or not.
  uint8_t lastType = 0;
  // Last record stored, as it was stored. An arc record starts from this position.
  TVectorRecord lastRecord{};
  TExtentsPair extents{};
  bool keepArcs = false;
  bool contourStartSeen = false;
  // True until the first layer record or the first geometry record, so the notice about geometry
  // without a layer comes at most once.
  bool layerNoticePending = true;
  bool geometryBeforeLayer = false;
  bool zeroToolValue = false;
  bool toolHeaderAtStart = false;
};

// Grows the extents by one point and ignores it if a coordinate is infinite or not a number. The
// extents start reversed (10000 and -10000), so a first point of 30, 40 becomes both the minimum
// and the maximum corner.
void Widen(TVectorLoad& s, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const float x0 = s.extents.minCorner.x, y0 = s.extents.minCorner.y;
  const float x1 = s.extents.maxCorner.x, y1 = s.extents.maxCorner.y;
  s.extents.minCorner.x = x < x0 ? x : x0;
  s.extents.minCorner.y = y < y0 ? y : y0;
  s.extents.maxCorner.x = x > x1 ? x : x1;
  s.extents.maxCorner.y = y > y1 ? y : y1;
}

void Store(TVectorLoad& s, uint8_t type, float x, float y, float z) {
  TVectorRecord r{type, x, y, z};
  StoreRecord(s.target, r);
  s.lastRecord = r;
  if (s.mode & kLoadDraw) ModelViewDoor.drawVectorRecord(r);
}

// Replaces an arc record by points computed from the last stored record and the arc's own values.
// Each point goes through Store and Widen, so the points are drawn and counted in the extents like
// points read from the file.
void ExpandArcRecord(TVectorLoad& s, const TVectorRecord& arc) {
  std::vector<TVectorRecord> points(kMaxSampledPoints + 1);
  uint16_t count = 0;
  // A copy is needed: Store overwrites lastRecord with each point, while the type test in the loop
  // must still see the record the arc started from.
  const TVectorRecord last = s.lastRecord;
  ApproximateArcToPoints(points.data(), count, last.x, last.y, last.z, arc.x, arc.x, arc.y, arc.z);
  // Keeps the loop inside the points vector, whatever count comes back.
  count = std::min<uint16_t>(count, kMaxSampledPoints);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t type = last.type == kRec3DPoint ? uint8_t(kRec3DPoint) : points[i].type;
    Store(s, type, points[i].x, points[i].y, points[i].z);
    Widen(s, points[i].x, points[i].y);
  }
}

// Decides by type whether a source record is kept, changed, expanded or dropped. Types without a
// case are dropped silently but still become lastType, and the caller counts them as handled. The
// record is passed by value because some cases change it.
void RouteLoadedRecord(TVectorLoad& s, TVectorRecord r) {
  const uint8_t t = r.type;
  if (s.layerNoticePending && ((t >= 10 && t <= 14) || t == 17 || t == 18)) {
    ModelUiDoor.clearPromptStrip();
    ModelUiDoor.showPrompt(1, GetMessageText(200, -39), 260, 274);
    s.geometryBeforeLayer = true;
    s.layerNoticePending = false;
    SetDrawColorAndMode(13, MapLayerToColorIndex(s.target.layer));
  }
  switch (t) {
    case 1: case 5:
      Widen(s, r.x, r.y);
      Store(s, t, r.x, r.y, r.z);
      break;
    case 6: case 7: case 150: case 151: case 154: case 156: case 157: case 158:
      Store(s, t, r.x, r.y, r.z);
      break;
    case 9:
      // Of several type 9 records in a row only the first is stored. A record of another type
      // between them, even a dropped one, lets the next type 9 through.
      if (s.lastType != 9) Store(s, t, r.x, r.y, r.z);
      break;
    case 10: case 12: case 17: case 18:
      Store(s, t, r.x, r.y, r.z);
      Widen(s, r.x, r.y);
      break;
    case 11:
      Store(s, t, r.x, r.y, r.z);
      s.contourStartSeen = true;
      break;
    case 13:
      // An arc becomes points only when a type 11 record has come earlier in this load and the
      // settings do not ask to keep arcs. Otherwise it stays one record with its values unchanged,
      // stored under kRecAltContourStart.
      if (!s.contourStartSeen || s.keepArcs) {
        Store(s, kRecAltContourStart, r.x, r.y, r.z);
      } else {
        ExpandArcRecord(s, r);
      }
      break;
    case 14:
      Store(s, kRecLinePoint, r.x, r.y, r.z);
      Widen(s, r.x, r.y);
      s.lastType = 10;
      return;
    case 128: {
      s.layerNoticePending = false;
      // The layer number is rounded, then forced into 0 to 49: 3.4 gives layer 3, 50 and above
      // give 49. Negative numbers and values that are not finite first become 65535 and so end in
      // layer 49 as well.
      const double v = std::isfinite(r.x) ? std::nearbyint(static_cast<double>(r.x)) : -1.0;
      int32_t layer = (v >= 0 && v < 65536) ? static_cast<int32_t>(v) : 65535;
      if (layer >= 50) layer = 49;
      SwitchLoadLayer(s.target, layer);
      break;
    }
    case 152: case 153: {
      uint8_t bytes[12];
      // In these types the 12 bytes of x, y and z hold a length byte and up to 11 characters. The
      // text is cut at its first zero byte: a length of 8 with a zero at position 4 becomes 3. A
      // length above 11 becomes 11 if no zero is found.
      memcpy(bytes, &r.x, 12);
      const int length = std::min<int>(bytes[0], 11);
      for (int p = 1; p <= length; ++p) {
        if (bytes[p] == 0) {
          bytes[0] = static_cast<uint8_t>(p - 1);
          break;
        }
      }
      if (bytes[0] > 11) bytes[0] = 11;
      memcpy(&r.x, bytes, 12);
      Store(s, t, r.x, r.y, r.z);
      break;
    }
    case 155:
      if (r.z == 0.0f) {
        // A zero here is replaced by 0.5 and noted, so that the user is told once at the end of
        // the load and not for each record.
        r.z = 0.5f;
        s.zeroToolValue = true;
      }
      Store(s, t, r.x, r.y, r.z);
      break;
    default:
      break;
  }
  s.lastType = t;
}

// --- ".SLD" --------------------------------------------------------------------------------
int32_t HeadInt32(const uint8_t* head, int offset) {
  // The head offsets are odd numbers such as 77, so the value is copied out and not read through
  // an int32_t pointer.
  int32_t v;
  memcpy(&v, head + offset, 4);
  return v;
}

// Reads bytes from .. to of the drawing into the callback in chunks of 65000.
template <typename F>
void ReadSection(TFileRec& f, int32_t from, int32_t to, F take) {
  if (to <= from) return;
  plat::Seek(f, from);
  if (CheckIoResult() != 0) return;
  // 65000 is 5000 times 13, so a full chunk ends on a record boundary and the callers need not
  // carry part of a vector record over to the next chunk.
  std::vector<uint8_t> chunk(65000);
  int32_t left = to - from;
  while (left > 0) {
    const int32_t n = std::min<int32_t>(left, 65000);
    const int32_t got = ReadBlockLongChecked(f, chunk.data(), n);
    if (got <= 0) return;
    // The callback gets a short last chunk too, and it can end the section early by returning
    // false. For an empty section it is not called at all.
    if (!take(chunk.data(), got)) return;
    left -= got;
    if (got < n) return;
  }
}

struct TSldLoad {
  int mode = 0;
  // Set when the question after a missing font choice is answered with 1. The text lines stop
  // there, and the properties, vectors and settings are not read.
  bool abort = false;
  std::vector<std::string> fontNames;
  std::vector<std::pair<std::string, std::string>> substitutes;
  bool promptShown = false;
  bool escaped = false;       // Esc stopped the vectors
  bool writeFailed = false;   // a work file could not take what was read
  int32_t vectorsRead = 0;    // whole vector records read from the file
  int32_t vectorsWritten = 0; // of those, the ones that reached the layer files
};

std::string PascalText(const uint8_t* bytes, int maxLength) {
  // The length byte comes from the file, so it is limited to the size of the field before any
  // character is read.
  return std::string(reinterpret_cast<const char*>(bytes + 1), std::min<int>(bytes[0], maxLength));
}

// Cuts the text to maxLength and leaves the bytes behind it as they were. The field must have room
// for maxLength + 1 bytes.
void PutPascalText(uint8_t* bytes, const std::string& text, int maxLength) {
  const int n = std::min<int>(static_cast<int>(text.size()), maxLength);
  bytes[0] = static_cast<uint8_t>(n);
  memcpy(bytes + 1, text.data(), n);
}

// A font passes when its name is not blank, is in the font index with exactly this spelling, and
// its file has more than 1661 bytes. The file size is asked last, so only for names found in the
// index.
bool IsFontAcceptable(const TSldLoad& s, const std::string& font) {
  std::string bare;
  GetFileNamePart(font, 'N', bare);
  if (bare == " " || font.empty()) return false;
  if (std::find(s.fontNames.begin(), s.fontNames.end(), font) == s.fontNames.end()) return false;
  return GetFileByteSize(font) > 1661;
}

// Finds a usable font for one text line and writes it back into the line's parameters. A font
// picked by the user is tested again in the next round, and the choice is remembered for later
// lines that name the same old font. The limit of 100 rounds ends the questions if no pick passes.
void CheckTextLineFont(TSldLoad& s, uint8_t* params) {
  std::string font = PascalText(params + 8, 12);
  for (int round = 0; round < 100; ++round) {
    if (IsFontAcceptable(s, font)) break;
    auto hit = std::find_if(s.substitutes.begin(), s.substitutes.end(),
                            [&](const auto& p) { return p.first == font; });
    if (hit != s.substitutes.end()) {
      font = hit->second;
      break;
    }
    ModelUiDoor.showPrompt(0, PascalText(params + 57, 100), 260, 274);
    ModelUiDoor.showPrompt(1, "Font \"" + font + "\" " + GetMessageText(1809, 29), 260, 274);
    s.promptShown = true;
    PlayMessageBeep(0);
    const std::string old = font;
    std::string chosen = font;
    ModelTextDoor.chooseFontFile(chosen, PascalText(params + 57, 100));
    if (chosen.empty()) {
      if (AskYesNoMessage(29) == 1) s.abort = true;
      font = old;  // no choice: the line keeps its font
      break;
    }
    if (s.substitutes.size() < 100) s.substitutes.emplace_back(old, chosen);
    font = chosen;
  }
  // Written back in every case, so an overlong length byte from the file is also brought down to
  // 12.
  PutPascalText(params + 8, font, 12);
  if (s.promptShown) ModelUiDoor.clearPromptStrip();
}

bool IsToolRecordUsed(const uint8_t* tool) {
  float f;
  for (int offset : {42, 50, 54, 58}) {
    memcpy(&f, tool + offset, 4);
    if (f != 0.0f) return true;
  }
  int16_t station;
  memcpy(&station, tool + 82, 2);
  return tool[1] != 0 || station != 0;
}

// Starts from the tool table in the settings and overwrites entries from the file. Unused records
// are passed over unless byte 104 of block 0 is 1, so those tools keep their present values. The
// count runs on over skipped records, so record k always lands in entry k.
void ReadSldToolSection(TFileRec& f, int32_t start, int32_t end) {
  std::vector<uint8_t> table(kParamBlockSizes[15]);
  GetParamBlock(15, table.data(), static_cast<uint16_t>(table.size()));
  uint8_t block0[153];
  GetParamBlock(0, block0, sizeof block0);
  int32_t whole = 0;
  plat::Seek(f, start);
  if (CheckIoResult() != 0) return;
  int32_t pos = start;
  // A record that would reach past the section end is not read: a section of 3600 bytes gives 25
  // tools of 140 bytes, and the last 100 bytes are left.
  while (whole < 51 && pos + kDrawingToolRecordSize <= end) {
    uint8_t tool[kDrawingToolRecordSize];
    if (ReadBlockLongChecked(f, tool, kDrawingToolRecordSize) != kDrawingToolRecordSize) break;
    pos += kDrawingToolRecordSize;
    const int32_t k = whole++;
    if (block0[104] == 1 || IsToolRecordUsed(tool)) {
      TToolRecord record;
      memcpy(&record, tool, sizeof record);
      // The colour follows the layer the tool belongs to, not the number stored in the file.
      record.colorNumber = MapLayerToColorIndex(k);
      UpgradeToolRecord(record);
      memcpy(table.data() + k * kDrawingToolRecordSize, &record, sizeof record);
    }
  }
  if (whole > 0) PutParamBlock(15, table.data(), static_cast<uint16_t>(table.size()));
}

// False when the frame file could not be written.
bool ReadSldFrameSection(TFileRec& f, int32_t start, int32_t end) {
  if (end - start < 4) {
    // A section under 4 bytes means no frame. The flag is cleared in the layout area and in the
    // text job head, and "RAHMEN.TMP" is left alone.
    reinterpret_cast<uint8_t*>(&LayoutArea)[0] = 0;
    TextJobHead.layoutArea.minCorner.type = 0;
    return true;
  }
  TFileRec out;
  AssignFileChecked(out, kFrameFileName);
  RewriteFileChecked(out, 1);
  if (!IsOpen(out)) return false;
  bool written = true;
  ReadSection(f, start, end, [&](const uint8_t* bytes, int32_t n) {
    // Only whole 13-byte records are written: a chunk of 30 bytes gives 26. The remainder then
    // ends the section, since what follows it would no longer start on a record.
    const int32_t whole = n - n % kVectorRecordSize;
    written = WriteBlockLongChecked(out, bytes, whole) == whole;
    return written && whole == n;
  });
  CloseFileChecked(out);
  return written;
}

void ReadSldVectorSection(TSldLoad& s, TFileRec& f, int32_t start, int32_t end) {
  TLoadLayer l;
  l.limit = 1000;
  // An appending load puts records that come before the first layer record into the current layer,
  // a replacing load into layer 0.
  l.layer = (s.mode & 1) ? CurrentLayer : 0;
  OpenLoadLayer(l);
  bool stop = false;
  ReadSection(f, start, end, [&](const uint8_t* bytes, int32_t n) {
    const int32_t count = n / kVectorRecordSize;
    for (int32_t i = 0; i < count; ++i) {
      // Takes the count before this record, so a flush caused by it reports only the records
      // before it as written.
      l.consumed = s.vectorsRead++;
      TVectorRecord r;
      memcpy(&r, bytes + i * kVectorRecordSize, sizeof r);
      if (r.type == kRecLayer) {
        const double v = std::isfinite(r.x) ? std::nearbyint(static_cast<double>(r.x)) : -1.0;
        if (v == l.layer) {
          // an ordinary record of the current layer: not kept
        } else if (v >= 0 && v <= 50) {
          // Layer 50 is put into 49, the highest layer a load fills.
          SwitchLoadLayer(l, v >= 50 ? 49 : static_cast<int32_t>(v));
          continue;
        } else {
          // A layer number out of range is skipped, so the records after it go on into the layer
          // that is open now.
          continue;
        }
      }
      // For these types each value must be below one million in size. The comparison is written as
      // a negated "less than", because every comparison with a value that is not a number is false
      // and such a record is then skipped too. Skipped records still count as read.
      if (((r.type >= 10 && r.type <= 16) || (r.type >= 19 && r.type <= 21) || r.type == 25 || r.type == 26) &&
          !(std::fabs(r.x) < 1e6f && std::fabs(r.y) < 1e6f && std::fabs(r.z) < 1e6f)) {
        continue;
      }
      // A merged object takes the number its properties were merged under.
      if ((s.mode & 1) && r.type == kRecContourStart && r.z <= -1000.0f) r.z = MergedObjectZ(r.z);
      // Types the format does not carry are left out of the layer file but are still passed to the
      // view.
      if (IsSldRecordType(r.type)) StoreRecord(l, r);
      ModelViewDoor.drawVectorRecord(r);
    }
    if (l.writeFailed) stop = true;
    if (n == 65000 && ModelUiDoor.checkEscape() != 0) stop = s.escaped = true;
    return !stop;
  });
  // All records read are now handled whole, so the closing flush may count the last one too. The
  // result is taken after the close because that flush can itself fail.
  if (!l.writeFailed) l.consumed = s.vectorsRead;
  CloseLoadLayer(l);
  s.vectorsWritten = l.writeFailed ? l.committed : s.vectorsRead;
  if (l.writeFailed) s.writeFailed = true;
}

}  // namespace

// --- layers, tools and old notes ---------------------------------------------------------
void RaiseHighestLayer(int32_t n) {
  // n is a number of layers, so the highest layer becomes n - 1. With 9 as the highest, n = 13
  // creates empty files for layers 10 to 12 and stores 13 in block 3. A call that would lower the
  // number or pass kMaxLayerNumber does nothing.
  if (n - 1 <= HighestLayer || n - 1 > kMaxLayerNumber) return;
  for (int32_t k = HighestLayer + 1; k <= n - 1; ++k) {
    HighestLayer = static_cast<uint8_t>(k);
    CreateEmptyFile(BuildLayerFileName(k));
  }
  uint8_t block3[121];
  GetParamBlock(3, block3, sizeof block3);
  const int16_t value = static_cast<int16_t>(n);
  memcpy(block3 + 60, &value, 2);
  PutParamBlock(3, block3, sizeof block3);
}

void UpgradeToolRecord(TToolRecord& tool) {
  // Only records up to version 52 are changed: byte 107 and bytes 124 to 131 are cleared before
  // the new version is stamped. Later records keep what they hold there.
  if (tool.version > 52) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&tool);
  memset(bytes + 124, 0, 8);
  bytes[107] = 0;
  tool.version = kToolRecordVersion;
}

// Turns the four note lines from the OEM to the Windows code page, in the text job head in memory.
// It must run after the file's head was copied there, and once only, since a second pass would
// convert converted text.
void ConvertOldDrawingNote() {
  for (int line = 0; line < 4; ++line) {
    uint8_t* entry = TextJobHead.note.lines[line];
    std::string text = PascalText(entry, 50);
    ConvertOemStringToAnsi(text);
    PutPascalText(entry, text, 50);
  }
}

// The array must have room for maxNames names. A longer index is cut, and a negative maxNames
// loads none.
int LoadFontIndexNames(std::string* names, int maxNames) {
  const std::vector<TFontIndexEntry> entries = ReadFontIndexFile(false);
  const int loaded = std::min<int>(static_cast<int>(entries.size()), std::max(maxNames, 0));
  for (int i = 0; i < loaded; ++i) names[i] = entries[i].fileName;
  return loaded;
}

// --- loading by name ---------------------------------------------------------------------
void LoadVectorDrawing(const std::string& name, int mode) {
  TVectorLoad s;
  s.mode = mode;
  LastDrawingLoad = TDrawingLoadReport{};
  // Refused is the starting value, so each early return below reports a refusal without setting it
  // again.
  LastDrawingLoad.outcome = TLoadOutcome::kRefused;
  const TDataFileKind kind = GetDataFileKind(name);
  if (kind != 1 && kind != 3) return;  // other kinds are no drawings (said by GetDataFileKind)
  const bool inMemory = kind == 1 && FindRamFileSlot(name) != 0;
  if (!inMemory && !TestPlainFileExists(name)) {
    RefuseDrawing(name, kMsgFileNotFound);
    return;
  }
  uint8_t block3[121];
  GetParamBlock(3, block3, sizeof block3);
  int16_t keep;
  memcpy(&keep, block3 + 107, 2);
  s.keepArcs = keep == 1;
  EraseMouseCursor();
  s.extents.minCorner = {kRecMinCorner, 10000.0f, 10000.0f};
  s.extents.maxCorner = {kRecMaxCorner, -10000.0f, -10000.0f};
  const bool toolPath = kind == 1 && IsToolPathFile(name);
  if (toolPath) {
    ModelUiDoor.clearPromptStrip();
    ModelUiDoor.showPrompt(0, GetMessageText(1081, -39), 260, 274);
  }
  int slot = 0;
  OpenDataFileSlot(name, kind, slot, 0);
  if (slot == 0) return;  // refused, said by the slot
  const uint32_t size = DataFileRecordSize(kind);
  // A trailing part of a record is damage: the whole records are loaded.
  const int64_t bytes = inMemory ? 0 : plat::FileSizeBytes(name);
  // With 13-byte records a file of 1000 bytes holds 76 whole ones and 12 bytes more. It counts as
  // cut, and the report says 76 of 77, since the number in the file is rounded up. A file in
  // memory is not tested.
  const bool cut = bytes > 0 && bytes % size != 0;
  LastDrawingLoad.outcome = TLoadOutcome::kWhole;
  LastDrawingLoad.recordsInFile =
      inMemory ? DataFileSlotSize(slot) : static_cast<int32_t>(std::min<int64_t>((bytes + size - 1) / size, INT32_MAX));
  if (mode & kLoadReplace) {
    // Done only now that the source is open, so a file that cannot be opened leaves the drawing as
    // it was.
    ClearWorkFiles(kAllWorkFiles);
    s.target.layer = 0;
  } else {
    s.target.layer = CurrentLayer;
  }
  TRecordBuffer buffer;
  AllocRecordBuffer(kind, buffer, 1);
  OpenLoadLayer(s.target);
  auto recordAt = [&](int32_t i) {
    TVectorRecord r{};
    const uint8_t* at = buffer.bytes.data() + i * size;
    memcpy(&r, at, size);
    if (kind == 3) r.z = 0.0f;
    return r;
  };
  int32_t got = 0;
  int32_t first = 0;
  // Looks at the first five records to recognise a head; the seek below goes back to the first
  // record to be loaded.
  ReadDataFileSlot(slot, buffer, 5, got);
  if (toolPath) {
    if (got >= 5) {
      const uint8_t t[5] = {recordAt(0).type, recordAt(1).type, recordAt(2).type, recordAt(3).type, recordAt(4).type};
      if (t[0] == 1 && t[1] == 5 && t[2] == 6 && t[3] == 7 && t[4] == 1) {
        s.toolHeaderAtStart = true;
        // Skips the first corners and the types 6 and 7, so loading starts at the second corner
        // record of type 1.
        first = 4;
      } else if (t[0] == 1 && t[1] == 5 && t[2] == 128 && t[3] == 1 && t[4] == 5) {
        // Skips the first pair of corners, so the layer record is the first one routed and the
        // notice about geometry without a layer does not come up.
        first = 2;
      }
    }
  } else if (got >= 2 && recordAt(0).type == kRecMinCorner && recordAt(1).type == kRecMaxCorner) {
    // Skipped corner records do not reach RouteLoadedRecord, so their extents are taken here.
    Widen(s, recordAt(0).x, recordAt(0).y);
    Widen(s, recordAt(1).x, recordAt(1).y);
    first = (kind == 1 && got >= 3 && recordAt(2).type == kRecPathFactor) ? 0 : 2;
  }
  SeekDataFileSlot(slot, first);
  // The records before the first one read (a skipped head) count as loaded.
  int32_t handled = first;
  bool escaped = false;
  do {
    got = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, got);
    for (int32_t i = 0; i < got && !s.target.writeFailed; ++i) {
      // The count before this record goes into consumed, so a flush in the middle of an expanded
      // arc does not count that arc as written.
      s.target.consumed = handled++;
      RouteLoadedRecord(s, recordAt(i));
    }
    // Esc is asked for only after a full block, so a short last block is always finished.
    escaped = got == kSlotBlockRecords && !s.target.writeFailed && ModelUiDoor.checkEscape() != 0;
  } while (got == kSlotBlockRecords && !s.target.writeFailed && !escaped);
  if (!s.target.writeFailed) s.target.consumed = handled;
  CloseLoadLayer(s.target);
  AllocRecordBuffer(kind, buffer, 0);
  CloseDataFileSlot(slot);
  // Read after the layer was closed, because the last records are written only then and that write
  // can fail.
  LastDrawingLoad.recordsLoaded = s.target.writeFailed ? s.target.committed : handled;
  if (escaped) {
    LastDrawingLoad.outcome = TLoadOutcome::kCancelled;
  } else if (s.target.writeFailed) {
    LastDrawingLoad.outcome = TLoadOutcome::kDiskFull;
  } else if (cut) {
    LastDrawingLoad.outcome = TLoadOutcome::kDamaged;
  }
  if (s.target.writeFailed) {
    ReportPartialLoad(name, (mode & kLoadReplace) != 0);
  } else {
    if (cut) ReportPartialLoad(name, (mode & kLoadReplace) != 0);
    if (s.zeroToolValue) {
      std::string text = GetMessageText(3279, -39);
      if (s.toolHeaderAtStart) text = GetMessageText(3278, -39) + "\r\n" + text;
      ShowTitledMessage(text);
    }
    // A file without geometry keeps the old layout area.
    const bool geometry = s.extents.minCorner.x <= s.extents.maxCorner.x && s.extents.minCorner.y <= s.extents.maxCorner.y;
    if ((mode & kLoadReplace) && geometry) {
      LayoutArea = s.extents;
      // The copied extents carry a corner's record type in this byte, which the layout area uses
      // as its frame flag. Zero means no frame.
      reinterpret_cast<uint8_t*>(&LayoutArea)[0] = 0;
      ModelViewDoor.saveLayoutArea();
    }
  }
  ModelUiDoor.restoreGraphicArea();
  if (!(mode & kLoadQuiet) && toolPath && s.geometryBeforeLayer) {
    ModelUiDoor.showPrompt(0, GetMessageText(1081, -39), 260, 274);
    ModelUiDoor.showPrompt(1, GetMessageText(200, -39), 260, 274);
    ModelViewDoor.waitForInput(4000);
  }
}

// --- the ".SLD" loader, one step per section of the file --------------------

namespace {

// Where the sections of a drawing file lie, from its head, each clamped into
// the file; and what the head says against the file.
struct TSldSections {
  int32_t fileSize = 0;
  uint8_t version = 0;
  int32_t vectorStart = 0, vectorEnd = 0, toolStart = 0, frameStart = 0;
  int32_t propertyStart = 0, propertyEnd = 0;
  bool vectorsOnly = false;  // versions above 10: only the vectors are read
  int32_t linesInFile = 0;   // text lines the head names
  int32_t lineCount = 0;     // of those, the ones the room before the vectors holds
  int32_t vectorsInFile = 0;
  bool damaged = false;
};

// The text job file the lines go to: appended to (mode bit 0, after its last
// whole line) or new. jobHead keeps the old head of an appended job.
void OpenSldTextJob(int mode, TFileRec& job, uint8_t (&jobHead)[kTextJobHeadBytes], int16_t& linesBefore) {
  // A new job file starts empty, and its head is written later by the caller's steps. An existing
  // one is left positioned behind its last usable line, so CopySldTextLines can simply go on
  // writing.
  AssignFileChecked(job, kTextJobFileName);
  linesBefore = 0;
  if (!((mode & 1) && TestPlainFileExists(kTextJobFileName))) {
    RewriteFileChecked(job, 1);
    return;
  }
  ResetFileChecked(job, 1, 2);
  if (IsOpen(job) && GetFileSizeChecked(job) >= kTextJobHeadBytes) {
    ReadBlockLongChecked(job, jobHead, kTextJobHeadBytes);
    memcpy(&linesBefore, jobHead + kHeadLineCount, 2);
    linesBefore = std::max<int16_t>(linesBefore, 0);
    // lines are appended after the last whole line
    const int32_t whole = (GetFileSizeChecked(job) - kTextJobHeadBytes) / kTextLineBytes;
    linesBefore = static_cast<int16_t>(std::min<int32_t>(linesBefore, whole));
    plat::Seek(job, kTextJobHeadBytes + linesBefore * kTextLineBytes);
    CheckIoResult();
  } else if (IsOpen(job)) {
    // The file is too short to hold even a head, so it is started again with the head in memory.
    CloseFileChecked(job);
    RewriteFileChecked(job, 1);
    memcpy(jobHead, &TextJobHead, kTextJobHeadBytes);
    WriteBlockLongChecked(job, jobHead, kTextJobHeadBytes);
  }
}

// The head: taken as the text job's head, its section offsets clamped into
// the file and checked against it (the text lines must end where the vectors
// begin, the vector section must hold whole records, and no section may
// start past the end; a damaged file is read as far as it is whole).
TSldSections ReadSldHead(uint8_t (&head)[kTextJobHeadBytes], uint8_t version, int32_t fileSize) {
  TSldSections sec;
  sec.fileSize = fileSize;
  sec.version = version;
  // The head passes through TextJobHead to have its number field checked and is then copied back,
  // so both agree. This replaces the head in memory, which is why an appending load kept the old
  // one in jobHead first.
  memcpy(&TextJobHead, head, kTextJobHeadBytes);
  ValidateTextNumberField(TextJobHead);
  memcpy(head, &TextJobHead, kTextJobHeadBytes);
  // With the 379-byte head an offset of 0 becomes 379, and one of 5000 in a file of 4000 bytes
  // becomes 4000. The file must be at least as long as the head, or the limits given to clamp
  // would be reversed; LoadSldDrawing checks that before.
  auto clampOffset = [&](int32_t v) { return std::clamp<int32_t>(v, kTextJobHeadBytes, fileSize); };
  sec.vectorStart = clampOffset(HeadInt32(head, kHeadVectorOffset));
  // Sections that a version does not have stay at the end of the file and so read as empty.
  sec.vectorEnd = sec.toolStart = sec.frameStart = fileSize;
  sec.propertyStart = clampOffset(HeadInt32(head, kHeadPropertyOffset));
  sec.propertyEnd = clampOffset(HeadInt32(head, kHeadPropertyEnd));
  if (version < 9) ConvertOldDrawingNote();
  if (version == 4) {
    sec.vectorEnd = clampOffset(HeadInt32(head, kHeadParamOffset));
    sec.toolStart = clampOffset(HeadInt32(head, kHeadToolOffset));
    sec.frameStart = fileSize;
    sec.propertyStart = sec.propertyEnd = fileSize;
    TextJobHead.wordSpaceFactor = 1.0f;
    TextJobHead.objectDistance = 3.0f;
  } else if (version <= 10) {
    sec.vectorEnd = clampOffset(HeadInt32(head, kHeadParamOffset));
    sec.toolStart = clampOffset(HeadInt32(head, kHeadToolOffset));
    sec.frameStart = clampOffset(HeadInt32(head, kHeadFrameOffset));
    if (version <= 7) {
      TextJobHead.objectDistance = 3.0f;
    }
  } else {
    ShowTitledMessage(GetMessageText(1625, -39) + "\r\n" + GetMessageText(1626, -39));
    sec.vectorsOnly = true;
    sec.propertyStart = sec.propertyEnd = fileSize;
  }

  int16_t headLines = 0;
  memcpy(&headLines, head + kHeadLineCount, 2);
  sec.linesInFile = sec.vectorsOnly ? 0 : std::max<int32_t>(headLines, 0);
  sec.lineCount = sec.linesInFile;
  const int32_t rawVectorStart = HeadInt32(head, kHeadVectorOffset);
  const int32_t lineRoom = (sec.vectorStart - kTextJobHeadBytes) / kTextParamsBytes;
  // The damage tests use the offsets as stored, since the clamped ones are always inside the file.
  if (rawVectorStart < kTextJobHeadBytes || rawVectorStart > fileSize) sec.damaged = true;
  if (!sec.vectorsOnly && kTextJobHeadBytes + int64_t(sec.lineCount) * kTextParamsBytes != rawVectorStart)
    sec.damaged = true;
  // Takes only the lines that fit before the vectors. If the head names 10 lines and the vectors
  // start at 1179, there is room for (1179 - 379) / 160 = 5. linesInFile keeps the 10 for the
  // report.
  sec.lineCount = std::min(sec.lineCount, lineRoom);
  if (sec.vectorsOnly) {
    sec.vectorsInFile = (fileSize - sec.vectorStart + kVectorRecordSize - 1) / kVectorRecordSize;
    if ((fileSize - sec.vectorStart) % kVectorRecordSize != 0) sec.damaged = true;
  } else {
    const int32_t rawVectorEnd = HeadInt32(head, kHeadParamOffset);
    if (rawVectorEnd < sec.vectorStart || int64_t(rawVectorEnd) + 443 > fileSize) sec.damaged = true;
    // Measured from the stored end, so records lost from a shortened file still count as being in
    // it. 64 bits keep damaged offsets from overflowing.
    const int64_t span =
        std::max<int64_t>(int64_t(rawVectorEnd) - std::max<int32_t>(rawVectorStart, kTextJobHeadBytes), 0);
    if (span % kVectorRecordSize != 0) sec.damaged = true;
    // Half the int32_t range leaves room for LoadSldDrawing to add the number of text lines.
    sec.vectorsInFile = static_cast<int32_t>(
        std::min<int64_t>((span + kVectorRecordSize - 1) / kVectorRecordSize, INT32_MAX / 2));
    // Only the offsets that this version's head really carries are tested: frames from version 5,
    // properties from version 9.
    std::vector<int> sections = {kHeadToolOffset};
    if (version >= 5) sections.push_back(kHeadFrameOffset);
    if (version >= 9) sections.insert(sections.end(), {kHeadPropertyOffset, kHeadPropertyEnd});
    for (int at : sections)
      if (HeadInt32(head, at) < kTextJobHeadBytes || HeadInt32(head, at) > fileSize) sec.damaged = true;
  }
  return sec;
}

// A replacing load takes the head's layout into the job and the settings.
void TakeSldLayout(const TSldSections& sec, TFileRec& job) {
  if (sec.version < 5) TextJobHead.layoutArea.minCorner.type = 0;
  // Versions before 7 get margin frame, centre lines and origin cross all switched on (1 + 2 + 4).
  if (sec.version < 7) TextJobHead.layoutSwitches = 7;
  // Besides storing the head, this write leaves the new job file positioned right behind it, where
  // CopySldTextLines puts the first line.
  plat::Seek(job, 0);
  CheckIoResult();
  WriteBlockLongChecked(job, &TextJobHead, kTextJobHeadBytes);
  LayoutArea = TextJobHead.layoutArea;
  uint8_t* details = reinterpret_cast<uint8_t*>(&LayoutDetails);
  // Byte 0 of the details holds the switches, and the four margins follow as one block of 16
  // bytes.
  memcpy(details + 1, &TextJobHead.marginLeft, 16);
  details[0] = TextJobHead.layoutSwitches;
  ModelViewDoor.saveLayoutArea();
}

// The text lines section into the job, each with an empty placement;
// loaded: lines written, linesDone: lines of the file handled (loaded or
// left out as empty).
void CopySldTextLines(TSldLoad& s, TFileRec& f, TFileRec& job, TSldSections& sec, int16_t& loaded,
                      int32_t& linesDone) {
  uint8_t placement[kTextPlacementBytes];
  memset(placement, 0, sizeof placement);
  plat::Seek(f, kTextJobHeadBytes);
  CheckIoResult();
  // A drawing whose only text line is empty or invalid is loaded without text. That line still
  // counts as handled, so the drawing is not reported as damaged.
  const bool single = sec.linesInFile == 1;
  while (sec.lineCount > 0 && loaded < 32000) {
    uint8_t params[kTextParamsBytes];
    int32_t got = ReadBlockLongChecked(f, params, kTextParamsBytes);
    TTextParams asRecord;
    memcpy(&asRecord, params, sizeof asRecord);
    if (single && got == kTextParamsBytes && IsTextLineEmptyOrInvalid(asRecord)) {
      linesDone = 1;
      got = 0;
    }
    // A short read ends the lines quietly; the missing ones show up when LoadSldDrawing compares
    // its counts.
    if (got != kTextParamsBytes) break;
    CheckTextLineFont(s, params);
    if (s.abort) break;
    if (WriteBlockLongChecked(job, params, kTextParamsBytes) != kTextParamsBytes ||
        WriteBlockLongChecked(job, placement, kTextPlacementBytes) != kTextPlacementBytes) {
      s.writeFailed = true;
      break;
    }
    // The counts move only after both parts of the line are written, so the line count put into
    // the job head does not cover a half-written line.
    --sec.lineCount;
    ++loaded;
    ++linesDone;
  }
}

// The sections behind the vectors of a replacing load: parameter block 1,
// tools and the frame.
void ReadSldSettingSections(TSldLoad& s, TFileRec& f, const TSldSections& sec) {
  // The parameter block lies directly behind the vectors. It is taken whole or not at all, so a
  // cut one leaves the present settings.
  if (sec.fileSize - sec.vectorEnd >= 443 && sec.vectorEnd >= kTextJobHeadBytes) {
    uint8_t block1[443];
    plat::Seek(f, sec.vectorEnd);
    if (CheckIoResult() == 0 && ReadBlockLongChecked(f, block1, sizeof block1) == 443) {
      PutParamBlock(1, block1, sizeof block1);
    }
  }
  ReadSldToolSection(f, sec.toolStart, std::max(sec.toolStart, sec.frameStart));
  const bool frameWritten = sec.version >= 5
                                ? ReadSldFrameSection(f, sec.frameStart, std::max(sec.frameStart, sec.propertyStart))
                                : ReadSldFrameSection(f, 0, 0);
  if (!frameWritten) s.writeFailed = true;
}

}  // namespace

bool LoadSldDrawing(const std::string& name, int mode) {
  TSldLoad s;
  s.mode = mode;
  LastDrawingLoad = TDrawingLoadReport{};
  {
    std::vector<std::string> names(kFontIndexMaxNames);
    names.resize(LoadFontIndexNames(names.data(), kFontIndexMaxNames));
    s.fontNames = std::move(names);
  }
  if (!TestPlainFileExists(name)) {
    RefuseDrawing(name, kMsgFileNotFound);
    return false;
  }
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (!IsOpen(f)) {
    RefuseDrawing(name, kMsgDrawingUnreadable);
    return false;
  }
  const int32_t fileSize = GetFileSizeChecked(f);
  uint8_t head[kTextJobHeadBytes];
  if (fileSize < kTextJobHeadBytes || ReadBlockLongChecked(f, head, kTextJobHeadBytes) != kTextJobHeadBytes) {
    CloseFileChecked(f);
    RefuseDrawing(name, kMsgDrawingUnreadable);
    return false;
  }
  const uint8_t version = head[kHeadVersion];
  const bool known = (version >= 4 && version <= 20);
  if (!known) {
    CloseFileChecked(f);
    RefuseDrawing(name, kMsgDrawingUnreadable);
    return false;
  }
  EraseMouseCursor();
  // The table serves the property and vector sections and is freed near the end, so no step
  // between may return early.
  AllocObjectNumberTable();
  if (!(mode & 1)) ClearWorkFiles(kAllWorkFiles);

  TFileRec job;
  int16_t linesBefore = 0;
  uint8_t jobHead[kTextJobHeadBytes] = {};
  OpenSldTextJob(mode, job, jobHead, linesBefore);
  TSldSections sec = ReadSldHead(head, version, fileSize);
  if (!(mode & 1)) TakeSldLayout(sec, job);

  // Text lines.
  int16_t loaded = 0;
  int32_t linesDone = 0;
  if (!sec.vectorsOnly && sec.lineCount > 0 && IsOpen(job)) CopySldTextLines(s, f, job, sec, loaded, linesDone);
  if (IsOpen(job)) {
    // Mode 1 adds to the job, so the old head comes back in place of the file's and only its line
    // count changes.
    if ((mode == 1) && !s.abort) memcpy(&TextJobHead, jobHead, kTextJobHeadBytes);
    const int16_t total = static_cast<int16_t>(linesBefore + loaded);
    TextJobHead.lineCount = total;
    plat::Seek(job, 0);
    CheckIoResult();
    WriteBlockLongChecked(job, &TextJobHead, kTextJobHeadBytes);
    CloseFileChecked(job);
  }

  // Properties and vectors; a replacing load then takes the settings sections.
  if (!s.abort && !s.writeFailed) {
    if (!(mode & 1) || sec.propertyEnd > sec.propertyStart) {
      // Properties go before the vectors, because the vector section of an appending load asks
      // MergedObjectZ for the numbers given to the merged properties.
      ReadPropertySection(f, sec.propertyStart, sec.propertyEnd, (mode & 1) != 0);
    }
    ReadSldVectorSection(s, f, sec.vectorStart, sec.vectorsOnly ? fileSize : std::max(sec.vectorStart, sec.vectorEnd));
  }
  if (!(mode & 1) && !s.abort && !s.writeFailed && !sec.vectorsOnly) ReadSldSettingSections(s, f, sec);
  CloseFileChecked(f);
  FreeObjectNumberTable();
  LastDrawingLoad.recordsInFile = sec.linesInFile + sec.vectorsInFile;
  // Lines and vectors are reported as one sum. With 10 lines done and 600 of 1000 vectors written
  // on a full disk, the report says 610 of 1010.
  LastDrawingLoad.recordsLoaded = linesDone + (s.writeFailed ? s.vectorsWritten : s.vectorsRead);
  if (s.abort || s.escaped) {
    LastDrawingLoad.outcome = TLoadOutcome::kCancelled;
  } else if (s.writeFailed) {
    LastDrawingLoad.outcome = TLoadOutcome::kDiskFull;
    ReportPartialLoad(name, !(mode & 1));
  } else if (sec.damaged || LastDrawingLoad.recordsLoaded < LastDrawingLoad.recordsInFile) {
    LastDrawingLoad.outcome = TLoadOutcome::kDamaged;
    ReportPartialLoad(name, !(mode & 1));
  }
  // A load without trouble sets no outcome above, so the value from the reset at the top stands.
  return LastDrawingLoad.outcome == TLoadOutcome::kWhole;
}

bool LoadDrawingByExtension(const std::string& name, int mode) {
  const size_t dot = name.find_last_of('.');
  // A name without a dot gets an empty extension and goes to the plain loader.
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  UpperCaseString(ext);
  if (ext != ".SLD") {
    // Files other than ".SLD" replace the drawing whatever the mode says.
    LoadVectorDrawing(name, kLoadReplace | kLoadDraw);
    if (LastDrawingLoad.outcome != TLoadOutcome::kRefused) ClearFileNote();
  } else {
    if (mode & 1) ResetTextJobFile();
    LoadSldDrawing(name, mode);
  }
  const TLoadOutcome outcome = LastDrawingLoad.outcome;
  if (outcome == TLoadOutcome::kRefused) return false;
  // The name is current only for a drawing loaded whole; after a partial
  // load the drawing is unnamed, so that no save puts less over the file.
  const bool whole = outcome == TLoadOutcome::kWhole;
  if (whole || mode == 0) {
    uint8_t bytes[256] = {};
    // After a partial load the length is 0 and the name block is cleared. With another mode than 0
    // a partial load skips the block, and the old name stays. Names are cut at 255 characters, the
    // most the length byte can tell.
    const size_t n = whole ? std::min<size_t>(name.size(), 255) : 0;
    bytes[0] = static_cast<uint8_t>(n);
    memcpy(bytes + 1, name.data(), n);
    PutParamBlock(26, bytes, sizeof bytes);
  }
  if (WindowTitleHook != nullptr) WindowTitleHook();
  LoadTextLineDefaults();
  // The settings follow the load; their failure goes to the journal: the
  // load's own box names the drawing and the cause, and one failure gets
  // one box.
  SaveParamFileSafely(false);
  // A drawing just opened whole is as saved; an appended one is not.
  if (whole && mode == 0) RecordDrawingSaved();
  return whole;
}

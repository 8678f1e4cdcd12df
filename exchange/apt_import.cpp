// The APT import (see apt_import.h).
#include "exchange/apt_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "view/character_cells.h"
#include "view/redraw.h"

TAptReadReport LastAptRead;

namespace {

constexpr int kAptStatementMax = 255;
constexpr int kAptFirstTextRow = 3;
constexpr int kAptLastTextRow = 24;
constexpr int kAptTextX = 4;
constexpr int kAptRowPixels = 16;
constexpr uint32_t kAptToolColour = 0x800000;
constexpr int32_t kAptProgressStep = 16;  // characters per progress step

// The state of one import, passed through all the helpers. error starts as kAptRunning, and any
// other value ends the read loop and makes ReadAptFile cut the target back.
struct TAptReader {
  TFileRec file;
  int64_t charsRead = 0;
  float fromX = 0, fromY = 0, fromZ = 0;
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  float feed = kAptStartFeed, speed = kAptStartSpeed;
  // The extents start inverted, so minX above maxX means that no point has been taken yet.
  float minX = kAptStartExtent, minY = kAptStartExtent, maxX = -kAptStartExtent, maxY = -kAptStartExtent;
  int textRow = kAptFirstTextRow;
  int error = kAptRunning;
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  int32_t points = 0;
  std::string shown;
};

// The length-prefixed 11-character name piece of records 152 and 153.
TVectorRecord AptNameRecord(uint8_t type, const char (&text)[11]) {
  uint8_t bytes[12] = {};
  bytes[0] = 11;
  std::memcpy(bytes + 1, text, 10);  // the eleventh character is the NUL
  TVectorRecord r{type, 0, 0, 0};
  std::memcpy(&r.x, bytes, 4);
  std::memcpy(&r.y, bytes + 4, 4);
  std::memcpy(&r.z, bytes + 8, 4);
  return r;
}

// Fills the header from the reader's present state. It runs before the path with start values and
// again after it, when extents, feed and speed are final; the record count must stay the same,
// since the second header overwrites the first.
void BuildAptHeader(const TAptReader& rd, TVectorRecord (&header)[kAptHeaderRecords]) {
  auto bits = [](uint32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  };
  const bool seen = rd.minX <= rd.maxX;
  header[0] = {kRecMinCorner, seen ? rd.minX : kAptStartExtent, seen ? rd.minY : kAptStartExtent, 0};
  header[1] = {kRecMaxCorner, seen ? rd.maxX : -kAptStartExtent, seen ? rd.maxY : -kAptStartExtent, 1.0f};
  header[2] = {6, 1.0f, 0, 0};
  // The integer's bit pattern goes into the float field unconverted, as it does for the tool
  // colour below.
  header[3] = {7, 1.0f, 0, bits(1)};
  header[4] = {150, 2.0f, 0, 0};
  header[5] = {151, 0, 0, bits(kAptToolColour)};
  header[6] = AptNameRecord(152, "          ");
  header[7] = AptNameRecord(153, "       MVK");
  header[8] = {154, 0, 0, 0};
  header[9] = {155, 0, 0, rd.feed};
  header[10] = {156, rd.feed, 0, 0};
  header[11] = {157, rd.speed, 0, 1.0f};
}

// The header as it starts: zeros where the path's extents go.
void BuildAptStartHeader(const TAptReader& rd, TVectorRecord (&header)[kAptHeaderRecords]) {
  BuildAptHeader(rd, header);
  header[0].x = header[0].y = header[1].x = header[1].y = 0;
}

bool WriteAptRecords(TAptReader& rd, const TVectorRecord* records, int32_t count) {
  TRecordBuffer block;
  block.bytes.resize(size_t(count) * kVectorRecordSize);
  std::memcpy(block.bytes.data(), records, block.bytes.size());
  int32_t written = 0;
  WriteDataFileSlot(rd.slot, block, count, written);
  return written == count;
}

// Empties the buffer even after a short write; the error set here then stops the import.
void FlushAptRecords(TAptReader& rd) {
  if (rd.buffered == 0) return;
  int32_t written = 0;
  WriteDataFileSlot(rd.slot, rd.buffer, rd.buffered, written);
  if (written < rd.buffered) rd.error = kAptWriteError;
  rd.buffered = 0;
}

void AppendAptRecord(TAptReader& rd, const TVectorRecord& rec) {
  // Flushing before the copy keeps room for this record. The last records stay buffered until
  // ReadAptFile flushes them.
  if (rd.buffered >= kAptFlushRecords) FlushAptRecords(rd);
  assert(size_t(rd.buffered + 1) * kVectorRecordSize <= rd.buffer.bytes.size());
  std::memcpy(rd.buffer.bytes.data() + size_t(rd.buffered) * kVectorRecordSize, &rec, kVectorRecordSize);
  ++rd.buffered;
  // Counts the closing record as well, but not the header, which bypasses this method.
  ++rd.points;
}

// The next statement: control characters end it, letters are capitals, a
// blank after a blank is dropped. Empty at the end of the file.
std::string ReadAptStatement(TAptReader& rd) {
  std::string s;
  char c = 0;
  while (!plat::Eof(rd.file)) {
    if (ReadBytesChecked(rd.file, &c, 1) != 1) break;
    if (++rd.charsRead % kAptProgressStep == 0) UpdateProgressBar(int32_t(std::min<int64_t>(rd.charsRead, INT32_MAX)));
    // Any code up to 13 ends a statement, tabs included. With CR LF the CR ends it, and the next
    // call skips the LF because s is still empty.
    if (uint8_t(c) <= 13) {
      if (s.empty()) continue;
      break;
    }
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c == ' ' && !s.empty() && s.back() == ' ') continue;
    // Characters past the 255th are read and dropped, so the rest of a long line is not taken for
    // a new statement.
    if (int(s.size()) < kAptStatementMax) s += c;
  }
  return s;
}

bool IsAptNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The next value from at; no number gives 0.
float ReadAptValue(const std::string& s, size_t& at) {
  while (at < s.size() && !IsAptNumberChar(s[at])) ++at;
  const size_t from = at;
  while (at < s.size() && IsAptNumberChar(s[at])) ++at;
  int16_t code = 0;
  const float v = at > from ? ParseRealValue(s.substr(from, at - from), code) : 0.0f;
  // A run that does not convert, such as "1-2", counts as 0, and at already stands behind it, so
  // the next call goes on with the following value.
  return code == 0 ? v : 0.0f;
}

void TakeAptExtents(TAptReader& rd, float x, float y) {
  rd.minX = std::min(rd.minX, x), rd.minY = std::min(rd.minY, y);
  rd.maxX = std::max(rd.maxX, x), rd.maxY = std::max(rd.maxY, y);
}

void ShowAptText(TAptReader& rd, const std::string& text) {
  rd.shown += text + "\n";
  // The screen takes 22 lines, rows 3 to 24; later ones go only into shown.
  if (rd.textRow > kAptLastTextRow) return;
  DrawCellButton(kAptTextX / 8, rd.textRow * kAptRowPixels / 16, text, false, 274, 261);
  ++rd.textRow;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void RunAptStatement(TAptReader& rd, const std::string& s) {
  size_t at = 0;
  if (StartsWith(s, "GOTO/")) {
    at = 5;
    const float x = ReadAptValue(s, at), y = ReadAptValue(s, at);
    // Depths are relative to the FROM/ point: with fromZ 50, a GOTO/ at 45 gives -5.
    const float z = ReadAptValue(s, at) - rd.fromZ;
    if (!std::isfinite(z)) return;  // a depth beyond what a record holds
    const TVectorRecord& p = rd.previous;
    // A point at depth 0 is still a drawn one when the path rises to it while moving in x or y.
    // From (0, 0, -5) to (10, 0, 0) gives a 3D point, but straight up to (0, 0, 0) gives a contour
    // start.
    const bool drawn = z != 0 || (p.z != 0 && (x != p.x || y != p.y));
    const TVectorRecord rec{uint8_t(drawn ? kRec3DPoint : kRecContourStart), x, y, z};
    AppendAptRecord(rd, rec);
    // p refers to rd.previous, so this must follow the test above.
    rd.previous = rec;
    TakeAptExtents(rd, x, y);
  } else if (StartsWith(s, "FROM/")) {
    at = 5;
    rd.fromX = ReadAptValue(s, at), rd.fromY = ReadAptValue(s, at), rd.fromZ = ReadAptValue(s, at);
    // The FROM/ point is itself the zero level, so its record has depth 0.
    const TVectorRecord rec{kRecContourStart, rd.fromX, rd.fromY, 0};
    AppendAptRecord(rd, rec);
    rd.previous = rec;
    TakeAptExtents(rd, rd.fromX, rd.fromY);
    // A statement continued by "$" goes on in the next one, which carries no
    // point of its own.
    std::string trimmed = s;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!trimmed.empty() && trimmed.back() == '$') ReadAptStatement(rd);
  } else if (StartsWith(s, "FEDRAT/")) {
    at = 7;
    // FEDRAT/2000 gives 2.0, which replaces the start feed 10; a later FEDRAT/3000 changes
    // nothing, as the smallest one counts.
    const float f = ReadAptValue(s, at) / 1000.0f;
    // A feed of 0 or below would stop the machine on the path: not taken.
    if (f > 0 && f < rd.feed) rd.feed = f;
  } else if (StartsWith(s, "CUTTER/")) {
    ShowAptText(rd, s.substr(7));
  } else if (StartsWith(s, "SPINDL/")) {
    at = 7;
    const float v = ReadAptValue(s, at);
    // SPINDL/800 leaves the start speed 1000, while SPINDL/3000 raises it.
    if (v > rd.speed) rd.speed = v;
  } else if (StartsWith(s, "$$")) {
    ShowAptText(rd, s.substr(2));
  }
}

// Opens the target for appending (made when missing); its size in records.
int32_t OpenAptTarget(TAptReader& rd, const std::string& fileName) {
  if (!FileExistsQuiet(fileName)) CreateEmptyFileQuiet(fileName);
  OpenDataFileSlot(fileName, 1, rd.slot, 2);
  if (rd.slot == 0) return 0;
  SeekSlotEnd(rd.slot);
  // This size is also the index of the new header's first record, and the length to cut back to on
  // failure.
  return DataFileSlotSize(rd.slot);
}

}  // namespace

// Appends the path behind a provisional header, then returns to fill the header in. Recount and
// zoom at the end run after a failed or aborted import too.
void ReadAptFile(const std::string& source, const std::string& fileName) {
  LastAptRead = TAptReadReport{};
  auto reader = std::make_unique<TAptReader>();
  TAptReader& rd = *reader;
  AllocRecordBuffer(1, rd.buffer, 1);
  const int32_t sizeBefore = OpenAptTarget(rd, fileName);
  if (rd.slot != 0) {
    EraseMouseCursor();
    StartProgressBar(int32_t(std::min<int64_t>(GetFileByteSize(source), INT32_MAX)));
    if (OpenExistingFileChecked(rd.file, source, 1, 0)) {
      TVectorRecord header[kAptHeaderRecords];
      BuildAptStartHeader(rd, header);
      // Takes up the 12 records now, so that the path written behind them need not be moved later.
      if (!WriteAptRecords(rd, header, kAptHeaderRecords)) rd.error = kAptWriteError;
      while (rd.error == kAptRunning && !plat::Eof(rd.file)) {
        std::string s = ReadAptStatement(rd);
        const size_t first = s.find_first_not_of(' ');
        // RunAptStatement compares from the first character, so leading blanks must go.
        s.erase(0, first == std::string::npos ? s.size() : first);
        if (!s.empty()) RunAptStatement(rd, s);
        if (CheckEscapeAbort() != 0) rd.error = kAptAborted;
      }
      if (rd.error == kAptRunning) {
        AppendAptRecord(rd, TVectorRecord{kRecPathEnd, 0, 0, 0});
        FlushAptRecords(rd);
      }
      // Tested again because the last flush may have failed.
      if (rd.error == kAptRunning) {
        BuildAptHeader(rd, header);
        // Back to the first header record; records that stood in the target before the import lie
        // ahead of it and stay untouched.
        SeekDataFileSlot(rd.slot, sizeBefore);
        if (!WriteAptRecords(rd, header, kAptHeaderRecords)) rd.error = kAptWriteError;
      }
      if (rd.error == kAptWriteError) ShowMessageNumber(kMsgAptWriteFailed);
      if (rd.error != kAptRunning) {
        // Nothing of a stopped import stays: the target is cut back.
        SeekDataFileSlot(rd.slot, sizeBefore);
        plat::Truncate(DataFileSlotFile(rd.slot));
      }
      const TErrorCode kept = ErrorCode;
      CloseFileChecked(rd.file);
      // An error from before the close takes precedence over whatever closing the source leaves in
      // ErrorCode.
      if (kept != 0) ErrorCode = kept;
    }
    CloseDataFileSlot(rd.slot);
  }
  AllocRecordBuffer(1, rd.buffer, 0);
  LastAptRead.error = rd.error;
  LastAptRead.points = rd.points;
  LastAptRead.shown = rd.shown;
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void ImportAptFile(const std::string& fileName) {
  const std::string source = ChooseFileInKeptFolder(kAptImportFolderBlock, ".APT", kAptFileKind, 0);
  // No file chosen: the target is neither created nor changed.
  if (source.empty()) return;
  ReadAptFile(source, fileName);
}

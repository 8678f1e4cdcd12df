// The vhf HPGL import (see vhf_hpgl_import.h).
#include "exchange/vhf_hpgl_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/import_report.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "view/redraw.h"

namespace {

// Coordinates are scaled from micrometres to millimetres, so 1500 in the file becomes 1.5.
constexpr double kVhfMicrometre = 0.001;
constexpr double kVhfPerMille = 0.001;
constexpr int16_t kVhfToolColour = 12;
constexpr float kVhfHeaderValue = 80.0f;
// Characters past this length are still read up to the line's end but not stored, so an overlong
// line does not spill into the next one.
constexpr int kVhfLineMax = 255;
constexpr int kVhfToolRecordsOffset = 4;  // the type-150 record within a header
// A byte 255 can also occur in the file itself, so the end is recognised by endOfFile and not by
// this character.
constexpr char kVhfEndOfFile = char(255);

// State of one reading. last is the last kept point and supplies the values for empty fields;
// headerPosition is the record index of the latest tool header, -1 before the first; slot 0 means
// no open target; buffered counts the records in buffer that are not yet written.
struct TVhfReader {
  TFileRec source;
  std::vector<char> block;
  int32_t pos = 0, valid = 0;
  bool endOfFile = false;
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  TVectorRecord last{0, 0, 0, 0};
  int16_t tool = 0;
  int32_t headerPosition = -1;
  bool error = false;
  // Points read, kept and dropped; the point after a dropped one starts a
  // new contour.
  int64_t points = 0;
  TImportTally tally;
  bool cut = false;
};

char NextVhfChar(TVhfReader& rd) {
  if (rd.pos >= rd.valid) {
    rd.pos = 0;
    // A negative count from a failed read is raised to 0 and so ends the reading just like the end
    // of the file.
    rd.valid = std::max<int32_t>(0, ReadBlockLongChecked(rd.source, rd.block.data(), kVhfSourceBlock));
    if (rd.valid == 0) {
      rd.endOfFile = true;
      return kVhfEndOfFile;
    }
  }
  return rd.block[size_t(rd.pos++)];
}

// LF and ";" are left out of the line, while an ending CR stays in it. "PA1,2,3;" followed by CR
// LF therefore gives "PA1,2,3", then a line holding just the CR, which matches no statement, and
// the LF is swallowed at the start of the next line.
std::string ReadVhfLine(TVhfReader& rd) {
  std::string line;
  for (;;) {
    const char c = NextVhfChar(rd);
    if (c != '\n' && c != ';' && int(line.size()) < kVhfLineMax) line += c;
    if (c == ';' || c == '\r') return line;
    if (rd.endOfFile) {
      // A last line without its end is cut: not taken.
      if (!line.empty() && line.back() == kVhfEndOfFile) line.pop_back();
      // Blanks, line feeds and a closing Ctrl-Z after the last statement are normal file endings
      // and do not count as a cut.
      if (line.find_first_not_of(" \n\x1a") != std::string::npos) rd.cut = true;
      return "";
    }
  }
}

bool IsVhfNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Takes one field off the front of line. With factor 0.001, "1500,,20" gives 1.5 and leaves ",20";
// the next call finds an empty field and returns fallback; the third gives 0.02. The fallback is
// not scaled, so it must already be in the target unit.
double TakeVhfNumber(TVhfReader& rd, std::string& line, double factor, double fallback) {
  if (line.empty() || line[0] == ',') {
    if (!line.empty()) line.erase(0, 1);
    return fallback;
  }
  size_t from = 0;
  while (from < line.size() && !IsVhfNumberChar(line[from])) ++from;
  size_t end = from;
  while (end < line.size() && IsVhfNumberChar(line[end])) ++end;
  // Starts as a failure, so a rest without any number character, such as "abc", sets rd.error
  // instead of passing as 0.
  int16_t code = 1;
  const float value = end > from ? ParseRealValue(line.substr(from, end - from), code) : 0.0f;
  line.erase(0, std::min(line.size(), end + 1));  // the separator too
  if (code != 0) {
    rd.error = true;
    return fallback;
  }
  return value * factor;
}

void FlushVhfRecords(TVhfReader& rd) {
  if (rd.buffered == 0) return;
  int32_t written = 0;
  WriteDataFileSlot(rd.slot, rd.buffer, rd.buffered, written);
  rd.buffered = 0;
}

void AppendVhfRecord(TVhfReader& rd, const TVectorRecord& rec) {
  // The buffer is emptied before the store: record 5000 still fits, and the next one first writes
  // those 5000 out. Whoever needs the records in the file sooner has to call FlushVhfRecords.
  if (rd.buffered >= kVhfFlushRecords) FlushVhfRecords(rd);
  assert(size_t(rd.buffered + 1) * kVectorRecordSize <= rd.buffer.bytes.size());
  std::memcpy(rd.buffer.bytes.data() + size_t(rd.buffered) * kVectorRecordSize, &rec, kVectorRecordSize);
  ++rd.buffered;
}

// The target switches come through here too: in "GA,,,18000" the three fields after "GA" are
// empty, so x, y and z repeat the last point and 18000 is left unread.
void ReadVhfPoint(TVhfReader& rd, std::string line) {
  if (line.size() < 2 || line[1] != 'A') return;
  const uint8_t type = line[0] == 'G' ? kRecAltContourStart : kRec3DPoint;
  rd.error = false;
  line.erase(0, 2);
  const double x = TakeVhfNumber(rd, line, kVhfMicrometre, rd.last.x);
  const double y = TakeVhfNumber(rd, line, kVhfMicrometre, rd.last.y);
  const double z = TakeVhfNumber(rd, line, kVhfMicrometre, rd.last.z);
  ++rd.points;
  if (rd.error) {
    // Keeps the first bad point only, counted from 1 because points was raised just before.
    if (rd.tally.badValueAt < 0) rd.tally.badValueAt = rd.points;
    rd.tally.broken = true;
    return;
  }
  bool startsContour = false;
  if (!KeepImportPoint(rd.tally, x, y, z, startsContour)) return;
  // A "PA" point after a dropped one is stored as a contour start, so that no line is drawn across
  // the gap. last changes only here, so dropped points never supply values for empty fields.
  rd.last = TVectorRecord{uint8_t(startsContour ? uint8_t(kRecAltContourStart) : type), float(x), float(y), float(z)};
  AppendVhfRecord(rd, rd.last);
}

void WriteVhfToolHeader(TVhfReader& rd, const TToolRecord& tool) {
  // The index is taken before the header is written and counts only what is in the file, so
  // buffered records must be flushed first.
  rd.headerPosition = DataFileSlotSize(rd.slot);
  TToolPathHeader header;
  BuildToolHeaderBlock(0, tool, header, kVhfHeaderValue);
  TRecordBuffer block;
  block.bytes.resize(12 * kVectorRecordSize);
  std::memcpy(block.bytes.data(), header.records, block.bytes.size());
  int32_t written = 0;
  WriteDataFileSlot(rd.slot, block, 12, written);
}

void ReadVhfToolChange(TVhfReader& rd, std::string line) {
  if (line == "T10" || line == "T20") return;
  if (line == "T0") {
    AppendVhfRecord(rd, TVectorRecord{kRecPathEnd, 0, 0, 0});
    return;
  }
  line.erase(0, 1);
  rd.error = false;
  const double number = TakeVhfNumber(rd, line, 1, 0);
  // Written as a negation so that NaN is turned away along with 0 and negative numbers; a number
  // that did not read comes back as the fallback 0 and ends here too.
  if (!(number > 0)) return;
  // Limited before the cast to int16_t: 70000 becomes 32767.
  rd.tool = int16_t(std::min(std::nearbyint(number), 32767.0));
  if (rd.headerPosition >= 0) AppendVhfRecord(rd, TVectorRecord{kRecPathEnd, 0, 0, 0});
  // With 300 records in the file and 40 in the buffer, the new header would otherwise be noted at
  // 300 and the 40 points would land behind it.
  FlushVhfRecords(rd);
  TToolRecord tool;
  SetToolRecordDefaults(tool, kVhfToolColour);
  tool.changeStation = rd.tool;
  WriteVhfToolHeader(rd, tool);
}

// The record is packed: its floats are reached by offset, never by pointer.
struct TVhfKey {
  char key[5];
  size_t offset;
  double factor;
};
// Each key is compared as four characters including "=". The factor turns the file's value into
// the record's unit: "VXY=2000" stores a feedXY of 2.
constexpr TVhfKey kVhfKeys[] = {
    {"FEt=", offsetof(TToolRecord, plungeDepth), 1},     {"FrS=", offsetof(TToolRecord, tipRadius), 1},
    {"FWi=", offsetof(TToolRecord, angle), 1},           {"FrK=", offsetof(TToolRecord, ballRadius), 1},
    {"SnR=", offsetof(TToolRecord, shankRadius), 1},     {"VXY=", offsetof(TToolRecord, feedXY), kVhfPerMille},
    {"VEZ=", offsetof(TToolRecord, feedZ), kVhfPerMille}, {"Spd=", offsetof(TToolRecord, spindleSpeed), 1},
};

// Works through pairs until "Spd=" is taken; a line that runs out or reaches "/Bla" first changes
// nothing. "/T1 FEt=5 Spd=200" loses "/T1 ", stores 5 as plungeDepth, then 200 as spindleSpeed,
// and stops. Fields without a key keep their defaults, not the values of the header being
// rewritten.
void ReadVhfToolComment(TVhfReader& rd, std::string line) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, kVhfToolColour);
  rd.error = false;
  bool speedTaken = false;
  while (!speedTaken) {
    if (line.rfind("/T", 0) == 0) {
      line.erase(0, std::min<size_t>(4, line.size()));
    } else {
      const std::string key = line.substr(0, 4);
      line.erase(0, std::min<size_t>(4, line.size()));
      if (key.empty() || key == "/Bla") return;
      for (const TVhfKey& k : kVhfKeys) {
        if (key != k.key) continue;
        const float value = float(TakeVhfNumber(rd, line, k.factor, 0));
        assert(k.offset + sizeof value <= sizeof tool);
        std::memcpy(reinterpret_cast<uint8_t*>(&tool) + k.offset, &value, sizeof value);
        speedTaken = speedTaken || key == "Spd=";
      }
    }
    // When only blanks are left, find_first_not_of returns npos and the minimum clears the whole
    // line, so the next round ends on an empty key.
    line.erase(0, std::min(line.size(), line.find_first_not_of(' ')));
  }
  // Before any tool header there is nothing to rewrite.
  if (rd.error || rd.headerPosition < 0) return;
  // The waiting records belong at the end of the file and must be there before the position moves
  // back to the header.
  FlushVhfRecords(rd);
  tool.changeStation = rd.tool;
  tool.colorNumber = MapLayerToColorIndex(rd.tool);
  WriteToolHeaderRecordsToSlot(rd.slot, rd.headerPosition + kVhfToolRecordsOffset, tool);
  // Back to the end, or the next flush would overwrite the records behind the header.
  SeekSlotEnd(rd.slot);
}

void SwitchVhfTarget(TVhfReader& rd, const std::string& name) {
  // What is buffered still belongs to the old target, so it is written before that slot is closed.
  FlushVhfRecords(rd);
  CloseDataFileSlot(rd.slot);
  if (!FileExistsQuiet(name)) CreateEmptyFileQuiet(name);
  OpenDataFileSlot(name, 1, rd.slot, 2);
  if (rd.slot != 0) SeekSlotEnd(rd.slot);
}

}  // namespace

void ReadVhfHpglFile(const std::string& source, const std::string& first, const std::string& second) {
  auto reader = std::make_unique<TVhfReader>();
  TVhfReader& rd = *reader;
  if (!OpenExistingFileChecked(rd.source, source, 1, 0)) return;
  CreateEmptyFileQuiet(first);
  // Output begins in the second target; it reaches the first only after a "GA,,,0" line.
  OpenDataFileSlot(second, 2, rd.slot, 2);
  if (rd.slot != 0) {
    rd.block.resize(kVhfSourceBlock);
    AllocRecordBuffer(2, rd.buffer, 1);
    while (!rd.endOfFile && rd.slot != 0) {
      const std::string line = ReadVhfLine(rd);
      // The switch comes before the line is read as a point, so the contour start it yields goes
      // to the new target. If that target does not open, slot is 0 and the loop ends.
      if (line == "GA,,,18000") SwitchVhfTarget(rd, second);
      if (line == "GA,,,0") SwitchVhfTarget(rd, first);
      if (rd.slot == 0 || line.empty()) continue;
      if (line[0] == '/') ReadVhfToolComment(rd, line);
      else if (line[0] == 'G' || line[0] == 'P') ReadVhfPoint(rd, line);
      else if (line[0] == 'T') ReadVhfToolChange(rd, line);
    }
    if (rd.slot != 0) FlushVhfRecords(rd);
    AllocRecordBuffer(2, rd.buffer, 0);
    CloseDataFileSlot(rd.slot);
  }
  CloseFileChecked(rd.source);
  if (rd.cut) rd.tally.endedAfter = rd.points;
  ShowImportReport(ReportFromTally(source, rd.tally));
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void ImportVhfHpglFile(const std::string& first, const std::string& second) {
  const std::string source = ChooseFileInKeptFolder(kVhfImportFolderBlock, "", kVhfFileKind, 0);
  if (source.empty()) return;
  ReadVhfHpglFile(source, first, second);
}

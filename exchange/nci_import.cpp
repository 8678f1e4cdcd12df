// Mastercam NCI and point-file import.
// Sections: numbers; the NCI reader state and records; the code handlers;
// the NCI reader; the point readers; the menu and the dialogs.
#include "exchange/nci_import.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/import_report.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/drawing_file.h"
#include "model/geometry_tolerances.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/path_blocks.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// The outcome of the latest ReadNciFile. It is reset when a reading begins, the handlers count
// errors and unknown codes into it on the way, and the record and block totals are set at the end,
// so a reading that could not open its files leaves them at their defaults.
TNciReadReport LastNciRead;

// --- numbers ---------------------------------------------------------------------------

namespace {

constexpr int kNciLineChars = 255;
constexpr int kNciHeaderRecords = 12;  // the path block header before the path records
// Numbers beyond this are refused as unreadable: a float record cannot hold them.
constexpr double kNciLargestNumber = 1.0e30;

// Judges single characters, not their order: "1-2" passes here as one run and is refused later by
// ConvertNciNumberText. Without withExponent an E ends the number.
bool IsNciNumberChar(char c, bool withExponent) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || (withExponent && (c == 'E' || c == 'e'));
}

// A Pascal Val of a real: sign, digits, an optional point with digits, an
// optional exponent; the whole text or nothing.
bool ConvertNciNumberText(const std::string& text, double& value) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits before and after the point are counted together, so "12." and ".5" are numbers while
  // "-" and "." are not.
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
    // An exponent sign or letter without digits, as in "1E" or "1E+", refuses the whole text.
    if (exponentDigits == 0) return false;
  }
  // Anything left over, such as the "-2" of "1-2", makes the text no number.
  if (i != n) return false;
  // The text has passed the checks above, so strtod cannot take the other forms it knows, such as
  // "inf" or hexadecimal. An exponent too large for a double gives infinity and is refused below.
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > kNciLargestNumber) return false;
  value = v;
  return true;
}

}  // namespace

bool ReadNciNumber(std::string& line, double& value, bool withExponent) {
  value = 0.0;
  if (line.empty()) return false;
  // The search halts on the last character at the latest. If that is no number character either,
  // the text cut out is empty and the conversion refuses it.
  size_t start = 0;
  while (start + 1 < line.size() && !IsNciNumberChar(line[start], withExponent)) ++start;
  size_t end = start;
  while (end < line.size() && IsNciNumberChar(line[end], withExponent)) ++end;
  const std::string text = line.substr(start, end - start);
  // The character that ended the number, normally the blank between two fields, goes with it.
  line.erase(0, std::min(line.size(), end + 1));
  double v = 0.0;
  if (!ConvertNciNumberText(text, v)) return false;
  value = v;
  return true;
}

// --- the NCI reader state and records ------------------------------------------------

namespace {

// What one reading carries from code to code. The tool values stay until a later code replaces
// them, and they reach the output when the first record after a tool change opens a path block.
struct TNciReader {
  int mode = kNciMode3D;
  TVectorRecord last{};  // the last point, initially all zero
  // Tool values.
  double toolNumber = 0, toolKind = 0, speed = 0, feed = 0, tipRadius = 0, ballRadius = 0, angle = 0,
         shankRadius = 0;
  std::string toolName;
  // Set by a tool change and cleared when the next record opens the block in 3D mode. Two tool
  // changes with no record between them therefore give one block, with the later values.
  bool toolPending = false;
  // The open path block.
  int32_t blocks = 0;
  // Position, in records, of the open block's header in the work file; CloseNciToolBlock needs it
  // to patch that header.
  int32_t blockStart = 0;
  // The header as it was written for the open block. It must stay unchanged until
  // CloseNciToolBlock has used it.
  TToolPathHeader header{};
  TExtentsPair extents{};
  // Output.
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  // Grows when the buffer is flushed, not when a record is put in, so it is complete after the
  // last flush.
  int32_t written = 0;
  // What the import report tells: moves and arcs met, points dropped
  // beyond every work area (the next starts a contour), the first move or
  // arc whose numbers do not read, a code without its parameter line at
  // the end.
  int64_t elements = 0;
  TImportTally tally;
  bool cut = false;
};

void ShowNciPrompt(const std::string& line0, const std::string& line1) {
  ShowPromptLine(0, line0, 261, 274);
  ShowPromptLine(1, line1, 261, 274);
  LastNciRead.lastPrompt = line1;
}

// Clears the upper prompt line, so that the text of an unknown code does not stand beside a
// warning that has nothing to do with it.
void WarnNci(const std::string& text) {
  ShowNciPrompt("", text);
  PlayDingOrBeep();
}

// Must run before the slot's size is asked for or a header is patched, because records still in
// the buffer are not part of the file yet.
void FlushNciBuffer(TNciReader& r) {
  if (r.buffered == 0) return;
  int32_t done = 0;
  WriteDataFileSlot(r.slot, r.buffer, r.buffered, done);
  r.written += r.buffered;
  r.buffered = 0;
}

// A full buffer is emptied before the record is stored, so there is room for one more record and
// the buffer may stay full until the next call.
void PutNciRecord(TNciReader& r, const TVectorRecord& record) {
  if (r.buffered >= kSlotBlockRecords) FlushNciBuffer(r);
  assert(size_t(r.buffered + 1) * sizeof(TVectorRecord) <= r.buffer.bytes.size());
  std::memcpy(r.buffer.bytes.data() + size_t(r.buffered) * sizeof(TVectorRecord), &record, sizeof record);
  ++r.buffered;
}

int32_t RoundNciInteger(double v, int32_t low, int32_t high) {
  const double rounded = std::nearbyint(v);
  // Written as a negation so that a value that is not a number also ends at low. Halves go to the
  // even neighbour, 2.5 to 2, and 40000 for a 16-bit station becomes 32767.
  if (!(rounded >= double(low))) return low;
  if (rounded > double(high)) return high;
  return int32_t(rounded);
}

// Completes the open path block: its extents and its end are known only now, so the header written
// at blockStart is patched afterwards. It runs before each new block and at the end of the
// reading; before the first block there is nothing to patch and the buffer is just flushed.
void CloseNciToolBlock(TNciReader& r) {
  if (r.mode != kNciMode3D) return;
  FlushNciBuffer(r);
  if (r.blocks == 0) return;
  const int32_t end = DataFileSlotSize(r.slot);
  PatchPathFileHeader(r.slot, r.extents, r.header, end, r.blockStart);
  // The records of the next block have to land behind this one, whatever position the patching
  // left.
  SeekSlotEnd(r.slot);
  // That record did not pass through PutNciRecord, so FlushNciBuffer has not counted it.
  if (DataFileSlotSize(r.slot) > end) ++r.written;  // the closing record
  // The next block starts with fresh extents, or it would include the area of this one.
  ResetPointExtents(r.extents);
}

// Defaults come first, so fields the NCI file says nothing about still hold a usable value; the
// lines after them overwrite what is known.
void BuildNciToolRecord(const TNciReader& r, TToolRecord& tool) {
  SetToolRecordDefaults(tool, MapLayerToColorIndex(0));
  const size_t length = std::min<size_t>(r.toolName.size(), kToolNameMax);
  // The name is a Pascal string: its length stands in byte 0 and the characters follow without a
  // closing zero.
  tool.name[0] = uint8_t(length);
  std::memcpy(&tool.name[1], r.toolName.data(), length);
  tool.plungeDepth = 0.0f;
  tool.clearanceHeight = 1.0f;
  tool.tipRadius = float(r.tipRadius);
  tool.angle = float(r.angle);
  tool.ballRadius = float(r.ballRadius);
  // Kind 12 has a shank radius of its own; for other kinds the shank is as wide as the tip.
  tool.shankRadius = float(r.toolKind == 12.0 ? r.shankRadius : r.tipRadius);
  tool.feedXY = float(r.feed);
  tool.feedZ = float(r.feed);
  tool.spindleSpeed = float(r.speed);
  // The station field holds 16 bits, so the number is limited to that range, while the colour is
  // looked up with the 32-bit number.
  tool.changeStation = int16_t(RoundNciInteger(r.toolNumber, INT16_MIN, INT16_MAX));
  tool.colorNumber = MapLayerToColorIndex(RoundNciInteger(r.toolNumber, INT32_MIN, INT32_MAX));
}

// The one way for path records into the work file. The range check comes first, so a dropped point
// opens no tool block; then a pending tool gets its block, and last the record is stored, drawn
// and added to the extents.
void WriteNciRecord(TNciReader& r, TVectorRecord record) {
  if (IsContourPointType(record.type) || record.type == kRecAltContourStart) {
    bool startsContour = false;
    if (!KeepImportPoint(r.tally, record.x, record.y, record.z, startsContour)) return;
    // After a dropped point the next feed point becomes a start, so that no line is drawn across
    // the gap. Records that are already starts keep their type.
    if (startsContour && (record.type == kRecLinePoint || record.type == kRec3DPoint))
      record.type = r.mode == kNciMode3D ? kRecAltContourStart : kRecContourStart;
  }
  if (r.mode == kNciMode3D && r.toolPending) {
    // The old block has to be closed before r.header is rebuilt, because the patching uses the old
    // header.
    CloseNciToolBlock(r);
    r.toolPending = false;
    TToolRecord tool{};
    BuildNciToolRecord(r, tool);
    BuildToolHeaderBlock(RoundNciInteger(r.toolNumber, INT32_MIN, INT32_MAX), tool, r.header, 0.0f);
    FlushNciBuffer(r);
    // With the buffer empty, the file size is the place where the header's first record will go;
    // the header may enter the buffer only after this.
    r.blockStart = DataFileSlotSize(r.slot);
    for (int i = 0; i < kNciHeaderRecords; ++i) PutNciRecord(r, r.header.records[i]);
    ++r.blocks;
  }
  PutNciRecord(r, record);
  SetPenColor(GetCurrentLayerColour());
  SetRopCopy();
  DrawVectorRecord(record);
  // This comes after a possible block change, so the record counts towards the new block. In 2D
  // mode the extents are gathered too, but no header takes them.
  switch (record.type) {
    case kRecLinePoint: case kRecContourStart: case kRec3DPoint: case kRecSplineStartEnd: case kRecSplinePoint:
    case kRecAltContourStart:
      r.extents.minCorner.x = Lesser(r.extents.minCorner.x, record.x);
      r.extents.minCorner.y = Lesser(r.extents.minCorner.y, record.y);
      r.extents.maxCorner.x = Greater(r.extents.maxCorner.x, record.x);
      r.extents.maxCorner.y = Greater(r.extents.maxCorner.y, record.y);
      break;
    default:
      break;
  }
}

// Reads n numbers into values; false at the first that fails (the ones
// before it are kept).
bool ReadNciNumbers(std::string line, double* values, int n) {
  // The line came by value, so cutting numbers off it leaves the caller's text whole.
  for (int i = 0; i < n; ++i) {
    if (!ReadNciNumber(line, values[i])) return false;
  }
  return true;
}

void ReportNciReadError(TNciReader& r) {
  // The report keeps the first bad element; later ones raise readErrors but do not move the place.
  // The reading goes on with the next code.
  if (r.tally.badValueAt < 0) r.tally.badValueAt = r.elements;
  ShowPromptLine(1, "LeseFehler", 261, 274);
  LastNciRead.lastPrompt = "LeseFehler";
  ++LastNciRead.readErrors;
  BeepSignal();
}

// --- the code handlers -------------------------------------------------------------------

void HandleNciMove(TNciReader& r, const std::string& line, bool rapid) {
  double v[5] = {};
  // Counted before the numbers are read, so an element that fails is reported under its own
  // number, starting with 1.
  ++r.elements;
  if (!ReadNciNumbers(line, v, 5)) {
    ReportNciReadError(r);
    return;
  }
  TVectorRecord record{};
  record.x = float(v[1]);
  record.y = float(v[2]);
  // NCI heights count upwards and the drawing's depths downwards, so a z of -5 becomes 5.
  record.z = float(-v[3]);
  if (r.mode == kNciMode3D) {
    record.type = rapid ? kRecAltContourStart : kRec3DPoint;
  } else {
    record.type = rapid ? kRecContourStart : kRecLinePoint;
    if (rapid) record.z = 0.0f;
  }
  // In 2D a move that changes nothing but z, such as a plunge, would add a second point at the
  // same place. In 3D it is a real move and is kept.
  const bool samePlace = record.x == r.last.x && record.y == r.last.y;
  if (r.mode == kNciMode3D || !samePlace) WriteNciRecord(r, record);
  // Set even when no record was written, because the machine stands there and the next arc starts
  // from it.
  r.last = record;
}

// The angle of (px, py) about (cx, cy) on a circle of radius rad, 0 .. 2 pi.
double NciPointAngle(double px, double py, double cx, double cy, double rad) {
  // The cosine gives an angle from 0 to pi, and a point below the centre is mirrored into the
  // lower half: (0, -10) about (0, 0) with radius 10 gives pi/2 and then 3 pi/2.
  const double q = (px - cx) / rad;
  double a = 0.0;
  // A start point farther from the centre than rad, or plain rounding, can push the quotient past
  // 1, where acos gives no number.
  if (std::fabs(q) >= 1.0) {
    a = q > 0.0 ? 0.0 : kPi;
  } else {
    a = std::acos(q);
  }
  if (py < cy) a = 2.0 * kPi - a;
  return a;
}

// Breaks the arc into points. It runs from r.last about the given centre; the radius is measured
// at the end point, and the z of the line holds for every point, so a change of depth happens at
// the first one.
void HandleNciArc(TNciReader& r, const std::string& line, bool counterClockwise) {
  double v[8] = {};
  ++r.elements;
  if (!ReadNciNumbers(line, v, 8)) {
    ReportNciReadError(r);
    return;
  }
  const double x = v[2], y = v[3], cx = v[4], cy = v[5], z = -v[6];
  const uint8_t type = r.mode == kNciMode3D ? kRec3DPoint : kRecLinePoint;
  const double rad = std::hypot(x - cx, y - cy);
  // A centre on the end point has no circle: the end is reached straight.
  if (rad > 0.0 && std::isfinite(rad)) {
    const double a0 = NciPointAngle(r.last.x, r.last.y, cx, cy, rad);
    const double a1 = NciPointAngle(x, y, cx, cy, rad);
    // Counter-clockwise from 90 to 180 degrees gives 90 + 360 = 450 and is brought to 90; from 270
    // to 90 it gives 180 at once. Clockwise from 90 to 0 gives -450, then -90. Equal angles give
    // 360 or -360, a full circle.
    double sweep = counterClockwise ? a1 - a0 + 2.0 * kPi : a1 - a0 - 2.0 * kPi;
    // Both angles lie in [0, 2 pi]: one step each way brings any sweep home.
    while (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
    while (sweep < -2.0 * kPi) sweep += 2.0 * kPi;
    TVectorRecord points[kMaxSampledPoints];
    static_assert(kNciArcPoints <= kMaxSampledPoints);
    int32_t count = 0;
    ApproximateArcToPointsPrecise(points, count, r.last.x, r.last.y, float(z), rad, rad, a0, sweep);
    count = std::clamp<int32_t>(count, 0, kNciArcPoints);
    // The last sampled point is left out, because the end point from the line itself follows
    // below; the next element thus starts exactly where the file says.
    for (int32_t i = 0; i + 1 < count; ++i) {
      TVectorRecord p = points[i];
      // The type and depth of the sampled points are replaced, so an arc looks in the work file
      // like a run of ordinary feed moves.
      p.type = type;
      p.z = float(z);
      WriteNciRecord(r, p);
    }
  }
  const TVectorRecord end{type, float(x), float(y), float(z)};
  WriteNciRecord(r, end);
  r.last = end;
}

// Fields 3, 7 and 8, counted from 0, are the tool number, the speed and the feed. They are stored
// as they are read, so a short line still gives those it has and the others keep their earlier
// values.
void HandleNciToolChange(TNciReader& r, const std::string& line) {
  double v[18] = {};
  std::string rest = line;
  for (int i = 0; i < 18; ++i) {
    if (!ReadNciNumber(rest, v[i])) break;
    if (i == 3) r.toolNumber = v[i];
    if (i == 7) r.speed = v[i];
    if (i == 8) r.feed = v[i];
  }
  // No block is opened yet: codes with the name, kind and radii may still follow before the first
  // move.
  r.toolPending = true;
}

void HandleNciToolValues(TNciReader& r, const std::string& line) {
  double v[9] = {};
  std::string rest = line;
  int got = 0;
  while (got < 9 && ReadNciNumber(rest, v[got])) ++got;
  // The file gives the tip as a diameter, so 6 becomes a radius of 3. Each value is taken only
  // when its number was read.
  if (got >= 2) r.tipRadius = v[1] / 2.0;
  if (got >= 3) r.ballRadius = v[2];
  // The warnings change nothing in the import. If several apply, each overwrites the text of the
  // one before, and the last stays on the prompt line.
  if (got >= 1 && v[0] != 0.0) WarnNci("Radienversatz wird nicht unterst\x81tzt!");
  if (got >= 4 && v[3] != 1.0) WarnNci("Werkzeugspur <> Tip!");
  if (got >= 5 && v[4] != 1.0) WarnNci("Falsche WZ-Ebene!");
}

void HandleNciToolKind(TNciReader& r, const std::string& line) {
  double v[8] = {};
  std::string rest = line;
  int got = 0;
  while (got < 8 && ReadNciNumber(rest, v[got])) ++got;
  if (got >= 1) r.toolNumber = v[0];
  if (got >= 2) r.toolKind = v[1];
  // Tests the stored kind, so a line too short to name one is judged by the kind known before. The
  // further fields have this meaning for kind 12 alone.
  if (r.toolKind == 12.0) {
    if (got >= 5) r.shankRadius = v[4] / 2.0;
    if (got >= 6) r.ballRadius = v[5];
    if (got >= 8) r.angle = v[7];
  }
}

void HandleNciTipRadius(TNciReader& r, const std::string& line) {
  double v[6] = {};
  std::string rest = line;
  int got = 0;
  while (got < 6 && ReadNciNumber(rest, v[got])) ++got;
  // The number wanted is the last of the six, so a shorter line leaves the radius as it was. A
  // value set here replaces the one taken from "1013".
  if (got == 6) r.tipRadius = v[5] / 2.0;
}

void ShowUnknownNciCode(const std::string& code, const std::string& line) {
  ShowNciPrompt(code.substr(0, 10) + " : " + line, "unbekannte Funktion!");
  ++LastNciRead.unknownCodes;
}

enum TNciAction : uint8_t {
  kNciRapid, kNciFeed, kNciArcCw, kNciArcCcw, kNciUnknown, kNciSkip, kNciToolChange, kNciNumbers, kNciToolValues,
  kNciVersion, kNciName, kNciNameMore, kNciToolKind, kNciTipRadius
};

// One entry ties a code to its handler. The entries differ in text, and a code not found here is
// shown as unknown.
struct TNciCode {
  const char* code;
  TNciAction action;
  int numbers;  // kNciNumbers: how many are read and not used
};

// Compared in this order.
constexpr TNciCode kNciCodeTable[] = {
    {"0", kNciRapid, 5},        {"1", kNciFeed, 5},          {"2", kNciArcCw, 8},       {"3", kNciArcCcw, 8},
    {"11", kNciUnknown, 0},     {"80", kNciUnknown, 0},      {"81", kNciUnknown, 0},    {"100", kNciUnknown, 0},
    {"1000", kNciSkip, 0},      {"1001", kNciToolChange, 18}, {"1002", kNciToolChange, 18}, {"1003", kNciNumbers, 3},
    {"1004", kNciUnknown, 0},   {"1005", kNciUnknown, 0},    {"1006", kNciUnknown, 0},  {"1007", kNciUnknown, 0},
    {"1011", kNciNumbers, 10},  {"1012", kNciNumbers, 10},   {"1013", kNciToolValues, 9}, {"1014", kNciSkip, 0},
    {"1016", kNciSkip, 0},      {"1017", kNciSkip, 0},       {"1020", kNciSkip, 0},     {"1025", kNciSkip, 0},
    {"1050", kNciVersion, 1},   {"20001", kNciName, 0},      {"20002", kNciNameMore, 0}, {"20003", kNciNameMore, 0},
    {"20004", kNciToolKind, 8}, {"20006", kNciTipRadius, 6}, {"20007", kNciSkip, 0},
};
// A code added to the table or taken out needs this count changed with it.
static_assert(sizeof kNciCodeTable / sizeof kNciCodeTable[0] == 31);

const TNciCode* FindNciCode(const std::string& text) {
  for (const TNciCode& c : kNciCodeTable) {
    // The whole text has to match, so "1" is not mistaken for the beginning of "1001".
    if (text == c.code) return &c;
  }
  return nullptr;
}

void HandleNciCode(TNciReader& r, const std::string& code, const std::string& line) {
  const TNciCode* c = FindNciCode(code);
  if (c == nullptr) {
    ShowUnknownNciCode(code, line);
    return;
  }
  switch (c->action) {
    case kNciRapid: HandleNciMove(r, line, true); break;
    case kNciFeed: HandleNciMove(r, line, false); break;
    case kNciArcCw: HandleNciArc(r, line, false); break;
    case kNciArcCcw: HandleNciArc(r, line, true); break;
    case kNciUnknown: ShowUnknownNciCode(code, line); break;
    // ReadNciFile has already taken the parameter line, so doing nothing here keeps code and
    // parameter lines in step.
    case kNciSkip: case kNciNumbers: break;
    case kNciToolChange: HandleNciToolChange(r, line); break;
    case kNciToolValues: HandleNciToolValues(r, line); break;
    case kNciVersion: {
      std::string rest = line;
      double version = 0.0;
      // A line without a number leaves version at 0, which brings the warning as well.
      ReadNciNumber(rest, version);
      if (version != 8.0) WarnNci("Mastercam <> Ver.8!");
      break;
    }
    case kNciName: r.toolName = line.substr(0, kToolNameMax); break;
    // Continues the name begun by "20001"; the sum is cut to what a tool record can hold.
    case kNciNameMore: r.toolName = (r.toolName + line).substr(0, kToolNameMax); break;
    case kNciToolKind: HandleNciToolKind(r, line); break;
    // For a tool of another kind line is empty here, and the handler then changes nothing.
    case kNciTipRadius: HandleNciTipRadius(r, line); break;
  }
}

// "20006" reads its line only for a tool of kind 12; otherwise the line
// after it is the next code line.
bool NciCodeReadsLine(const TNciReader& r, const std::string& code) {
  return !(code == "20006" && r.toolKind != 12.0);
}

}  // namespace

// --- the NCI reader --------------------------------------------------------------------

void ReadNciFile(const std::string& nciFile, const std::string& workFile, int mode) {
  // Reads the file as pairs of lines, a code and its parameters, and hands each pair to
  // HandleNciCode. Resetting the report comes first, so that a file that fails to open does not
  // leave the figures of an earlier reading.
  LastNciRead = TNciReadReport{};
  TFileRec text;
  AssignFileChecked(text, nciFile);
  if (ResetTextChecked(text) == 0) return;
  TNciReader r;
  // Any mode other than 2D is read as 3D, so the handlers need to know just these two.
  r.mode = mode == kNciMode2D ? kNciMode2D : kNciMode3D;
  ResetPointExtents(r.extents);
  OpenDataFileSlot(workFile, 2, r.slot, 2);
  if (r.slot == 0) {
    CloseFileChecked(text);
    return;
  }
  SeekSlotEnd(r.slot);
  // At least 1, so that the progress display never gets a total of 0.
  const int64_t total = std::max<int64_t>(GetFileByteSizeQuiet(nciFile), 1);
  BeginProgressDisplay(int32_t(std::min<int64_t>(total, INT32_MAX)));
  AllocRecordBuffer(2, r.buffer, 1);
  int64_t done = 0;
  std::string code;
  std::string line;
  while (!plat::EofText(text)) {
    ReadLineChecked(text, code, kNciLineChars);
    // The 2 stands for the line end, CR and LF, which ReadLineChecked does not hand over; the sum
    // serves the progress display alone.
    done += int64_t(code.size()) + 2;
    // Blanks and control characters before the code are dropped. The cast keeps characters above
    // 127 from counting as negative numbers.
    size_t first = 0;
    while (first < code.size() && (uint8_t(code[first]) < 33 || uint8_t(code[first]) > 122)) ++first;
    code.erase(0, first);
    // An empty line in place of a code is passed over without taking a parameter line, so the
    // pairs stay in step.
    if (code.empty()) continue;
    line.clear();
    // Unknown codes take a parameter line too, or their parameters would be read as the next code.
    if (NciCodeReadsLine(r, code)) {
      if (plat::EofText(text)) {
        r.cut = true;  // a code without its parameter line: not taken
        break;
      }
      ReadLineChecked(text, line, kNciLineChars);
      done += int64_t(line.size()) + 2;
    }
    HandleNciCode(r, code, line);
    UpdateProgressDisplay(int32_t(std::min<int64_t>(done, INT32_MAX)));
  }
  // The last block has no tool change behind it to close it. The flush after it is what writes the
  // rest in 2D mode, and both must come before the buffer is released and r.written is reported.
  CloseNciToolBlock(r);
  FlushNciBuffer(r);
  AllocRecordBuffer(2, r.buffer, 0);
  CloseDataFileSlot(r.slot);
  CloseFileChecked(text);
  LastNciRead.recordsWritten = r.written;
  LastNciRead.blocks = r.blocks;
  RestoreGraphicArea();
  if (r.cut) r.tally.endedAfter = r.elements;
  TImportReport report = ReportFromTally(nciFile, r.tally);
  report.kept = r.written;  // the records written, tool blocks with them
  ShowImportReport(report);
}

// --- the point readers ---------------------------------------------------------------------

namespace {

// The state shared by the two point readers. last is the last point written, not the last one
// read, and the tolerance is measured from it.
struct TPointFileWriter {
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  int32_t written = 0;
  TVectorRecord last{};
};

// True means that the slot and the buffer are held and FinishPointFileWriter must release them.
// Writing starts at the end of the target.
bool StartPointFileWriter(TPointFileWriter& w, const std::string& target) {
  OpenDataFileSlot(target, 1, w.slot, 2);
  if (w.slot == 0) return false;
  SeekSlotEnd(w.slot);
  AllocRecordBuffer(1, w.buffer, 1);
  return true;
}

void PutPointRecord(TPointFileWriter& w, uint8_t type, double x, double y, double z) {
  // The full buffer goes out before the new record is stored, so there is room for it.
  if (w.buffered >= kSlotBlockRecords) {
    int32_t done = 0;
    WriteDataFileSlot(w.slot, w.buffer, w.buffered, done);
    w.buffered = 0;
  }
  const TVectorRecord record{type, float(x), float(y), float(z)};
  assert(size_t(w.buffered + 1) * sizeof record <= w.buffer.bytes.size());
  std::memcpy(w.buffer.bytes.data() + size_t(w.buffered) * sizeof record, &record, sizeof record);
  ++w.buffered;
  ++w.written;
  w.last = record;
}

// A later point: written when it lies farther than the tolerance from the
// last written point in x or y.
void PutTolerantPoint(TPointFileWriter& w, double x, double y, double z, float tolerance) {
  // Skipped points do not move the reference, so small steps add up: with a tolerance of 0.1 and x
  // at 0, 0.06 and 0.12, the second is skipped and the third written.
  if (std::fabs(x - w.last.x) > tolerance || std::fabs(y - w.last.y) > tolerance)
    PutPointRecord(w, kRec3DPoint, x, y, z);
}

void FinishPointFileWriter(TPointFileWriter& w) {
  if (w.buffered > 0) {
    int32_t done = 0;
    WriteDataFileSlot(w.slot, w.buffer, w.buffered, done);
    w.buffered = 0;
  }
  AllocRecordBuffer(1, w.buffer, 0);
  CloseDataFileSlot(w.slot);
}

// Opens the point file as text; false (message 42 for a file under 2 bytes)
// when there is nothing to read.
bool OpenPointFile(TFileRec& text, const std::string& file) {
  if (GetFileByteSizeQuiet(file) < 2) {
    ShowMessageNumber(kMsgNothingToDo);
    return false;
  }
  AssignFileChecked(text, file);
  return ResetTextChecked(text) != 0;
}

// ".FIA": the words X, Y and Z take the number after them; M starts a
// contour. Any other word ends the line. True when a coordinate was taken.
bool ReadFiaLine(std::string line, double& x, double& y, double& z, bool& contourStart, bool& broken) {
  // x, y and z belong to the caller and change only where the line names them. For "X1.5 Y2" the X
  // takes 1.5, the scan restarts on "Y2", and z keeps its earlier value.
  bool taken = false;
  size_t at = 0;
  while (true) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    const char word = line[at];
    if (word == 'X' || word == 'Y' || word == 'Z') {
      std::string rest = line.substr(at + 1);
      double v = 0.0;
      if (!ReadNciNumber(rest, v)) {
        broken = true;  // a coordinate word without its number
        break;
      }
      (word == 'X' ? x : word == 'Y' ? y : z) = v;
      taken = true;
      line = rest;  // the scan starts again at what is left of the line
      at = 0;
    } else if (word == 'M') {
      contourStart = true;
      // Removes the M with the two characters behind it, so "M03 X5" leaves " X5" to be scanned.
      line.erase(0, std::min<size_t>(line.size(), at + 3));
      at = 0;
    } else {
      break;
    }
  }
  return taken;
}

}  // namespace

namespace {

// Reads the point file line by line into target: takeLine takes each line
// (with the file, to ask for its end) and says whether the reading goes on.
// False where the file or the target does not open; else the report counts
// the points kept.
template <typename TTakeLine>
bool ReadPointFileLines(const std::string& file, const std::string& target, TPointFileWriter& w,
                        TImportReport& report, TTakeLine takeLine) {
  // The text file is opened first, so a missing or tiny source never touches the target. If the
  // target fails to open, the text file has to be closed again.
  TFileRec text;
  if (!OpenPointFile(text, file)) return false;
  if (!StartPointFileWriter(w, target)) {
    CloseFileChecked(text);
    return false;
  }
  report = StartImportReport(file);
  std::string line;
  while (!plat::EofText(text)) {
    ReadLineChecked(text, line, kNciLineChars);
    if (!takeLine(text, line)) break;
  }
  // Reached also when takeLine stopped the reading, so the points taken until then are written.
  FinishPointFileWriter(w);
  CloseFileChecked(text);
  report.kept = w.written;
  return true;
}

}  // namespace

int32_t ReadDocPointFile(const std::string& file, const std::string& target, float tolerance) {
  TPointFileWriter w;
  TImportReport report;
  int64_t points = 0;
  bool first = true;
  const auto takeLine = [&](TFileRec& text, std::string& line) {
    ++points;
    double v[3] = {};
    bool whole = true;
    for (double& value : v) {
      // Exponents are allowed here, so "1.5E+01" is read as 15.
      if (!ReadNciNumber(line, value, true)) {
        whole = false;
        break;
      }
    }
    if (!whole) {
      // The last line cut, or a line that does not read: the reading ends.
      if (plat::EofText(text)) report.endedAfter = points - 1;
      else report.badValueAt = points;
      return false;
    }
    if (!ImportPointFits(v[0], v[1], v[2])) {
      ++report.outOfRange;
      first = true;  // the next point kept starts a contour
      return true;
    }
    // The first point goes out without the tolerance test, because w.last is then still zero or
    // belongs to the contour before; a first point near 0, 0 would otherwise be lost.
    if (first) {
      PutPointRecord(w, kRecContourStart, v[0], v[1], v[2]);
      first = false;
    } else {
      PutTolerantPoint(w, v[0], v[1], v[2], tolerance);
    }
    // Esc ends the reading after this line, and the points before it stay in the target.
    return CheckEscapeAbort() == 0;
  };
  if (!ReadPointFileLines(file, target, w, report, takeLine)) return 0;
  ShowImportReport(report);
  return w.written;
}

int32_t ReadFiaPointFile(const std::string& file, const std::string& target, float tolerance) {
  TPointFileWriter w;
  TImportReport report;
  int64_t points = 0;
  // Kept outside the line handler, so a coordinate a line does not name holds its last value:
  // after "X5 Y5", a line "Y7" gives the point 5, 7.
  double x = 0.0, y = 0.0, z = 0.0;
  bool contourStart = true;
  const auto takeLine = [&](TFileRec& text, const std::string& line) {
    bool marked = false, broken = false;
    const bool taken = ReadFiaLine(line, x, y, z, marked, broken);
    // Unlike the ".DOC" reader, this one goes on after a bad line. The number reported is points +
    // 1, because the broken point has not been counted.
    if (broken) {
      // The last line cut, or a coordinate that does not read: its point is not taken.
      if (plat::EofText(text)) report.endedAfter = points;
      else if (report.badValueAt < 0) report.badValueAt = points + 1;
      // Keeps the next point from being joined by a line to the one before the broken line.
      contourStart = true;
      return true;
    }
    if (taken) {
      ++points;
      if (!ImportPointFits(x, y, z)) {
        ++report.outOfRange;
        contourStart = true;  // the next point kept starts a contour
      } else if (contourStart || marked) {
        // A contour opens with two records at one place, the start at z 0 and then the point at
        // its depth. They bypass the tolerance test, which would drop the second for having the
        // same x and y.
        PutPointRecord(w, kRecContourStart, x, y, 0.0);
        PutPointRecord(w, kRec3DPoint, x, y, z);
        contourStart = false;
      } else {
        PutTolerantPoint(w, x, y, z, tolerance);
      }
    } else if (marked) {
      // A line holding nothing but the M passes its mark on to the next point kept.
      contourStart = true;
    }
    return CheckEscapeAbort() == 0;
  };
  if (!ReadPointFileLines(file, target, w, report, takeLine)) return 0;
  // The report is shown when something was lost or cut; a reading without such trouble stays
  // silent unless it gave no points.
  if (!ImportReportWhole(report)) ShowImportReport(report);
  else if (w.written == 0) ShowMessageNumber(kMsgNothingToDo);
  return w.written;
}

// --- the menu and the dialogs ------------------------------------------------------------

namespace {

bool AskPointFile(std::string& name, const char* extension) {
  name = ChooseFileInKeptFolder(kNciImportFolderBlock, extension, 0, 0);
  return !name.empty();
}

}  // namespace

// True tells that a file was chosen, not that points came out of it; the menu recounts and zooms
// on that answer.
bool ImportDocPointFile(std::string& name, const std::string& layerFile, float tolerance) {
  if (!AskPointFile(name, ".DOC")) return false;
  ReadDocPointFile(name, layerFile, tolerance);
  return true;
}

bool ImportFiaPointFile(std::string& name, const std::string& layerFile, float tolerance) {
  if (!AskPointFile(name, ".FIA")) return false;
  ReadFiaPointFile(name, layerFile, tolerance);
  return true;
}

void ImportNciFile(const std::string& layerFile, int mode) {
  const std::string name = ChooseFileInKeptFolder(kNciImportFolderBlock, ".NCI", 0, 0);
  if (name.empty()) return;
  // The reading goes into a work file first, so the layer is not touched until the whole NCI file
  // has been converted.
  ReadNciFile(name, kNciWorkFile, mode);
  AppendRecordFileWhole(kNciWorkFile, layerFile, 0, 0);  // all of it or none (a full disk)
  RecountCurrentLayerRecords();
}

void RunMastercamImportMenu() {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = "Import Mastercam";
  list.captions[0] = "*.NCI (3D)";
  list.captions[1] = "*.NCI (2D)";
  list.captions[2] = "ASCII-Pt. *.DOC";
  list.captions[3] = "ASCII-Pt. *.FIA";
  list.result = 1;
  list.keyboardChoice = 1;
  ShowPopupMenu(list);
  const std::string layerFile = GetCurrentLayerFileName();
  std::string name;
  switch (list.result) {
    case 1: ImportNciFile(layerFile, kNciMode3D); break;
    case 2: ImportNciFile(layerFile, kNciMode2D); break;
    case 3:
    case 4: {
      const bool chosen = list.result == 3 ? ImportDocPointFile(name, layerFile, kPointFileTolerance)
                                           : ImportFiaPointFile(name, layerFile, kPointFileTolerance);
      // The point readers write straight into the layer file, so the record counts are renewed
      // here; ImportNciFile renews its own.
      if (chosen) {
        RecountAllLayerRecords();
        ZoomToAll("", 2);
      }
      break;
    }
    default:
      break;
  }
}

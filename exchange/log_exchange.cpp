// Laser project text (".LOG") import and export.
// Sections: keywords and numbers; the import (state, records, curves and
// arcs, tool values, the reader); the export; the dialogs.
#include "exchange/log_exchange.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/import_report.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/curve_records.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_line.h"
#include "view/character_cells.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Turns ".LOG" text into vector records appended to a layer file, and writes a vector file back
// out as such text. On import, ReadLogFile runs the header block first, which fixes scale and
// offset, then hands each body line to ReadLogBodyLine; points pass through LogPoint or LogArc to
// EmitLogRecord, which scales, draws and buffers them. TLogReader carries the current point, tool
// and pending curve between lines, and LastLogRead gathers the counts. On export, WriteLogFile
// passes each record through the curve walker to WriteLogRecord, and TLogWriter remembers the last
// point, the open object and unsent text. The dialog functions at the end call these two.
TLogReadReport LastLogRead;

// --- keywords and numbers ------------------------------------------------------------------

namespace {

constexpr int kLogLineChars = 255;
constexpr int kLogCurvePoints = 8;   // the collector's room: "EB" 1 .. 7
constexpr int kLogHeaderRecords = 12;
constexpr float kLogFeedRecordValue = 80.0f;  // record 155 x of an imported block
constexpr double kLogRepeatGap = 0.001;
constexpr double kLogLargestNumber = 1.0e9;
constexpr double kLogLargestScale = 1.0e6;  // millimetres per file unit

// "=" lies in neither range, and neither do blanks and tabs, so "SCALE=1000" splits into "SCALE"
// and "1000". Commas do belong to a keyword.
bool IsLogKeywordChar(char c) { return (c >= '!' && c <= '<') || (c >= '>' && c <= '}'); }
// Commas and letters end a number, so "0,0,0" gives three numbers.
bool IsLogNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// A Pascal Val of a real: sign, digits, an optional point with digits.
double ConvertLogNumber(const std::string& text) {
  double v = 0.0;
  // Refused text counts as 0, so a caller cannot tell it from a real 0. Drawing lines are
  // therefore counted with CountLogNumbers before they are read.
  return ParsePlainDecimal(text, kLogLargestNumber, v) ? v : 0.0;
}

}  // namespace

// Skips leading separators, cuts out the first word and removes it from the line with the one
// separator behind it: "GE 10 20" returns "GE" and leaves "10 20". A blank line returns an empty
// keyword.
std::string TakeLogKeyword(std::string& line) {
  size_t start = 0;
  while (start < line.size() && !IsLogKeywordChar(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && IsLogKeywordChar(line[end])) ++end;
  const std::string keyword = line.substr(start, end - start);
  // The word may reach the end of the line, where end + 1 would lie past it; the min keeps the
  // erase inside.
  line.erase(0, std::min(line.size(), end + 1));
  return keyword;
}

// Takes the next run of number characters and shortens rest, so repeated calls walk along the
// line: "10,20" gives 10, then 20, then 0 from there on.
double TakeLogNumber(std::string& rest) {
  size_t start = 0;
  while (start < rest.size() && !IsLogNumberChar(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && IsLogNumberChar(rest[end])) ++end;
  const std::string text = rest.substr(start, end - start);
  rest.erase(0, std::min(rest.size(), end + 1));
  return ConvertLogNumber(text);
}

// --- the import ------------------------------------------------------------------------------

namespace {

double LimitLog(double v, double low, double high) {
  // The test is negated so that a NaN, which fails every comparison, also ends up at low.
  if (!(v >= low)) return low;
  return v > high ? high : v;
}

// State kept from line to line of one import. The current point stays in file units; offset and
// scale are applied only when a record is emitted, so relative moves and arcs are worked out in
// the units of the text.
struct TLogReader {
  double scaleX = 1.0, scaleY = 1.0, offsetX = 0.0, offsetY = 0.0, offsetZ = 0.0;
  double x = 0.0, y = 0.0, z = 0.0;  // the current point, file units
  int curveLeft = -1;                // points still to collect; -1 none
  int curveCount = 0;
  TVectorRecord curve[kLogCurvePoints] = {};
  TToolRecord tool{};
  // headerPending marks changed tool values. The block is written with the next emitted point, so
  // several tool lines in a row produce a single block.
  bool headerPending = false, blockOpen = false;
  // The last record of the open block's header, held back because it must follow the block's
  // points.
  TVectorRecord closing{};
  int slot = 0;
  TRecordBuffer buffer;
  int32_t buffered = 0;
  // What the import report tells: drawing lines met, points dropped beyond
  // every work area (the next starts a contour), the first drawing line
  // short of its numbers, a cut.
  int64_t elements = 0;
  TImportTally tally;
};

void FlushLogBuffer(TLogReader& r) {
  if (r.buffered == 0) return;
  int32_t done = 0;
  WriteDataFileSlot(r.slot, r.buffer, r.buffered, done);
  LastLogRead.records += r.buffered;
  r.buffered = 0;
}

// Flushes before adding, so the buffer never holds more than kSlotBlockRecords. The last records
// stay in memory until ReadLogFile flushes at its end.
void PutLogRecord(TLogReader& r, const TVectorRecord& record) {
  if (r.buffered >= kSlotBlockRecords) FlushLogBuffer(r);
  assert(size_t(r.buffered + 1) * sizeof record <= r.buffer.bytes.size());
  std::memcpy(r.buffer.bytes.data() + size_t(r.buffered) * sizeof record, &record, sizeof record);
  ++r.buffered;
}

// A point in file units becomes a record in millimetres; a pending tool
// opens its block first.
void EmitLogRecord(TLogReader& r, uint8_t type, double x, double y, double z) {
  if (r.headerPending) {
    // The earlier block is closed before the next header goes out, which keeps blocks from
    // nesting. Points met before any tool line are written without a block.
    if (r.blockOpen) PutLogRecord(r, r.closing);
    TToolPathHeader header;
    BuildToolHeaderBlock(r.tool.changeStation, r.tool, header, kLogFeedRecordValue);
    // Makes room for the twelve header records and one more, so a header is not split between two
    // buffer writes.
    if (r.buffered > kSlotBlockRecords - kLogHeaderRecords - 1) FlushLogBuffer(r);
    for (int i = 0; i < kLogHeaderRecords; ++i) PutLogRecord(r, header.records[i]);
    r.closing = header.records[12];
    r.headerPending = false;
    r.blockOpen = true;
    ++LastLogRead.blocks;
  }
  // The offset is in file units and is added before scaling: with SCALE=100 a unit is 10 mm, so x
  // = 5 with offset 2 becomes 70 mm.
  const double mx = (x + r.offsetX) * r.scaleX, my = (y + r.offsetY) * r.scaleY, mz = z + r.offsetZ;
  bool startsContour = false;
  if (!KeepImportPoint(r.tally, mx, my, mz, startsContour)) return;
  // Overrides the caller's type so that no line is drawn across the points that were dropped.
  if (startsContour) type = kRecContourStart;
  const TVectorRecord record{type, float(mx), float(my), float(mz)};
  assert(std::isfinite(record.x) && std::isfinite(record.y) && std::isfinite(record.z));
  PutLogRecord(r, record);
  DrawVectorRecord(record);
}

// Runs once the announced points are in. The first and last collected points are the ends of the
// curve and those between go into the builder's list, so "EB 3" has four points with two in the
// list. The results go straight to EmitLogRecord, because LogPoint is the collector's entry.
void FinishLogCurve(TLogReader& r) {
  TCurveBuilder* builder = new TCurveBuilder;
  InitSplineBuilder(*builder, 3, std::clamp<int>(ArcResolution, 1, 20));
  builder->listLength = 1;
  for (int i = 1; i + 1 < r.curveCount; ++i) AddCurveListPoint(*builder, r.curve[i]);
  FinishCurvePiece(*builder, r.curve[0], r.curve[r.curveCount - 1]);
  const int16_t count = std::clamp<int16_t>(builder->pieceCount, 0, int16_t(kMaxSampledPoints));
  for (int16_t i = 0; i < count; ++i) {
    const TVectorRecord& p = builder->pieceOutput[i];
    EmitLogRecord(r, kRecLinePoint, p.x, p.y, 0.0);
    // The current point follows the curve, so the next relative line or arc starts at its end.
    r.x = p.x;
    r.y = p.y;
    r.z = 0.0;
  }
  delete builder;
  r.curveLeft = -1;
  r.curveCount = 0;
}

// Moves the current point even while a curve is being collected, so that relative lines inside the
// curve build on each other. Only the emitting waits until curveLeft reaches 0.
void LogPoint(TLogReader& r, uint8_t type, double x, double y, double z) {
  r.x = x;
  r.y = y;
  r.z = z;
  if (r.curveLeft > 0) {
    assert(r.curveCount < kLogCurvePoints);
    r.curve[r.curveCount++] = TVectorRecord{type, float(x), float(y), float(z)};
    if (--r.curveLeft == 0) FinishLogCurve(r);
    return;
  }
  EmitLogRecord(r, type, x, y, z);
}

// The current point is the start of the arc and a0 its angle on the circle, so callers must set
// r.x and r.y first. The arc goes out as line points at the present z and leaves the current point
// at its end. Written as !(radius > 0.0), the test turns away NaN as well as zero and negative
// radii.
void LogArc(TLogReader& r, double a0, double sweep, double radius) {
  if (!std::isfinite(a0) || !std::isfinite(sweep) || !(radius > 0.0) || !std::isfinite(radius)) return;
  TVectorRecord points[kMaxSampledPoints];
  uint16_t count = 0;
  ApproximateArcToPoints(points, count, float(r.x), float(r.y), float(r.z), float(radius), float(radius), float(a0),
                         float(sweep));
  count = std::min<uint16_t>(count, uint16_t(kMaxSampledPoints));
  for (uint16_t i = 0; i < count; ++i) {
    EmitLogRecord(r, kRecLinePoint, points[i].x, points[i].y, r.z);
    r.x = points[i].x;
    r.y = points[i].y;
  }
}

void LogArcAboutCentre(TLogReader& r, double cx, double cy, double ex, double ey, bool otherSweep) {
  // The radius comes from the end point and the centre; the current point supplies only its angle.
  const double radius = std::hypot(ex - cx, ey - cy);
  if (radius < 0.001) return;
  const double a0 = ComputePointAngleOnCircle(r.x, r.y, cx, cy, radius);
  const double a1 = ComputePointAngleOnCircle(ex, ey, cx, cy, radius);
  // Adding or taking off a full turn fixes the sign of the sweep. From 0 to 90 degrees, KEN gets
  // 90 + 360 = 450, brought back to 90, while KE gets 90 - 360 = -270. Equal angles give a full
  // circle, as the loops leave exactly one turn alone.
  double sweep = otherSweep ? a1 - a0 + 2.0 * kPi : a1 - a0 - 2.0 * kPi;
  // Both angles lie in [0, 2 pi]: one step each way brings any sweep home.
  while (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
  while (sweep < -2.0 * kPi) sweep += 2.0 * kPi;
  LogArc(r, a0, sweep, radius);
}

void SetLogStation(TLogReader& r, double n) {
  r.tool.changeStation = int16_t(std::nearbyint(LimitLog(n, 0.0, 999.0)));
  // Set even when the station number is unchanged, so each station line starts a new block.
  r.headerPending = true;
}

void ShowUnknownLogLine(const std::string& keyword, const std::string& rest) {
  ShowPromptLine(0, keyword + " " + rest, 261, 274);
  ShowPromptLine(1, "unbekannte Funktion!", 261, 274);
  BeepSignal();
  DelayMs(50);
  ++LastLogRead.unknown;
}

// The numbers a drawing line needs (0 for the other lines).
int LogNumbersNeeded(const std::string& keyword) {
  const std::string head = keyword.substr(0, 2);
  if (head == "GE" || head == "GR" || head == "GW") return 2;
  if (head == "GD" || head == "KW" || head == "KV") return 3;
  if (head == "KE") return 4;
  return 0;
}

int CountLogNumbers(const std::string& rest) {
  int count = 0;
  for (size_t i = 0; i < rest.size(); ++i)
    if (IsLogNumberChar(rest[i]) && (i == 0 || !IsLogNumberChar(rest[i - 1]))) ++count;
  return count;
}

void ReadLogBodyLine(TLogReader& r, const std::string& keyword, std::string rest) {
  // Each call uses up one number, so the order of calls is the order in the line. The declarations
  // below run left to right; arguments of a single call would have no fixed order.
  const auto n = [&]() { return TakeLogNumber(rest); };
  const double deg = kPi / 180.0;
  if (keyword == ">") {
    // The object number is read and dropped, since objects leave no record of their own.
    if (TakeLogKeyword(rest) == "OBJ") n();
  } else if (keyword == "GE" || keyword == "GEU" || keyword == "GEO") {
    const double x = n(), y = n();
    LogPoint(r, keyword == "GEO" ? kRecContourStart : kRecLinePoint, x, y, 0.0);
  } else if (keyword == "GR" || keyword == "GRU" || keyword == "GRO") {
    const double dx = n(), dy = n();
    // Relative to the current point: from x = 10, dx = 3 gives x = 13.
    LogPoint(r, keyword == "GRO" ? kRecContourStart : kRecLinePoint, r.x + dx, r.y + dy, 0.0);
  } else if (keyword == "GW" || keyword == "GWU" || keyword == "GWO") {
    const double radius = n(), a = n() * deg;
    // Polar step from the current point: radius 10 at 90 degrees from (0, 0) leads to (0, 10).
    LogPoint(r, keyword == "GWO" ? kRecContourStart : kRecLinePoint, r.x + radius * std::cos(a),
             r.y + radius * std::sin(a), 0.0);
  } else if (keyword == "GD" || keyword == "GDU" || keyword == "GDO") {
    const double x = n(), y = n(), z = n();
    LogPoint(r, keyword == "GDO" ? kRecContourStart : kRec3DPoint, x, y, z);
  } else if (keyword == "EB") {
    const double count = std::nearbyint(n());
    // The collector holds 8 points: other counts leave the points ordinary.
    if (count >= 1.0 && count <= double(kLogCurvePoints - 1)) {
      r.curveLeft = int(count);
      // The current point is already the first of the curve, so the count starts at 1 and
      // curveLeft holds only the points still to come. At most 1 + 7 = 8 fit the array.
      r.curveCount = 1;
      r.curve[0] = TVectorRecord{kRecLinePoint, float(r.x), float(r.y), float(r.z)};
    }
  } else if (keyword == "KW" || keyword == "KWP" || keyword == "KWU" || keyword == "KWN") {
    const double radius = n(), d = n() * deg, s = n() * deg;
    const bool backward = keyword == "KWN";
    // d is the direction of travel, which is square to the radius at the start. "KWP 5 0 90" from
    // (0, 0) gives a0 = -90, centre (0, 5) and end (5, 5); KWN takes the other side, with centre
    // (0, -5) and end (5, -5).
    const double a0 = backward ? d + kPi / 2.0 : d - kPi / 2.0;
    LogArc(r, a0, backward ? -s : s, radius);
  } else if (keyword == "KE" || keyword == "KEP" || keyword == "KEN") {
    const double cx = n(), cy = n(), ex = n(), ey = n();
    LogArcAboutCentre(r, cx, cy, ex, ey, keyword == "KEN");
  } else if (keyword == "KV" || keyword == "KVN" || keyword == "KVP") {
    const double radius = n(), cx = n(), cy = n();
    // The current point is put at angle 0 of the circle, because LogArc starts there.
    r.x = cx + radius;
    r.y = cy;
    LogArc(r, 0.0, 2.0 * kPi, radius);
  } else if (keyword == "DF") {
    // Only stores the colour, as MP, MV and MVZ do with their values. It reaches the layer file
    // with the next header, which MAF, MAS, MVS, WZ, WV or WD call for.
    r.tool.colorNumber = MapLayerToColorIndex(int32_t(std::nearbyint(LimitLog(n(), 0.0, 26.0))));
  } else if (keyword == "MAF") {
    r.tool.plungeDepth = float(LimitLog(n(), 0.0, 1000.0));
    r.headerPending = true;
  } else if (keyword == "MAS") {
    r.tool.clearanceHeight = float(LimitLog(n(), 0.0, 1000.0));
    r.headerPending = true;
  } else if (keyword == "MP") {
    r.tool.plungeDepth = 0.001f;
  } else if (keyword == "MV") {
    // The export divides by the same factor, so a feed within the limits keeps its value on the
    // way out and back.
    r.tool.feedXY = float(LimitLog(n() * kLogFeedFactor, 0.0, 20.0));
  } else if (keyword == "MVZ") {
    r.tool.feedZ = float(LimitLog(n() * kLogFeedFactor, 0.0, 20.0));
  } else if (keyword == "MVS") {
    r.tool.spindleSpeed = float(LimitLog(n(), 0.0, 100000.0));
    r.headerPending = true;
  } else if (keyword == "WZ") {
    SetLogStation(r, n());
  } else if (keyword == "WV") {
    SetLogStation(r, n());
    r.tool.feedXY = float(LimitLog(n() * kLogFeedFactor, 0.0, 20.0));
    r.tool.feedZ = float(LimitLog(n() * kLogFeedFactor, 0.0, 20.0));
    r.tool.spindleSpeed = float(LimitLog(n(), 0.0, 100000.0));
  } else if (keyword == "WD") {
    SetLogStation(r, n());
    r.tool.tipRadius = float(LimitLog(n(), 0.0, 100.0));
    // The text holds the full angle and the tool record half of it: 60 is stored as 30.
    // WriteLogRecord doubles it again.
    r.tool.angle = float(LimitLog(n(), 0.0, 179.0) / 2.0);
  } else if (keyword == "ENDOBJ") {
  } else {
    // ENDOBJ has an empty branch of its own above so that it is not reported here.
    ShowUnknownLogLine(keyword, rest);
  }
}

// The header block: true when its "}" was found.
bool ReadLogHeaderBlock(TLogReader& r, TFileRec& text) {
  std::string line;
  while (!plat::EofText(text)) {
    ReadLineChecked(text, line, kLogLineChars);
    const std::string keyword = TakeLogKeyword(line);
    if (keyword == "}") return true;
    if (keyword == "SCALE") {
      const double s = TakeLogNumber(line);
      // 0 or no number keeps the scale, as does a factor no unit has.
      if (s != 0.0 && std::fabs(1000.0 / s) <= kLogLargestScale) {
        // SCALE counts file units per metre: 1000 gives 1 mm a unit, 100 gives 10 mm.
        r.scaleX = 1000.0 / s;
        // Keeps the sign of scaleY, so the mirroring by INFO survives whichever of the two lines
        // comes first.
        r.scaleY = std::copysign(1000.0 / s, r.scaleY);
      }
    } else if (keyword == "OFFSET") {
      r.offsetX = TakeLogNumber(line);
      r.offsetY = TakeLogNumber(line);
      r.offsetZ = TakeLogNumber(line);
    } else if (keyword == "INFO") {
      if (TakeLogKeyword(line) == "MGCAD") r.scaleY = -r.scaleY;
    }
    if (CheckEscapeAbort() != 0) return false;
  }
  return false;
}

}  // namespace

// Appends to the layer file. The text is opened first, so a missing one leaves the layer file
// unopened, and LastLogRead is cleared before that so it cannot show the counts of an earlier
// import.
void ReadLogFile(const std::string& logFile, const std::string& layerFile) {
  LastLogRead = TLogReadReport{};
  TFileRec text;
  AssignFileChecked(text, logFile);
  if (ResetTextChecked(text) == 0) return;
  TLogReader r;
  OpenDataFileSlot(layerFile, 1, r.slot, 2);
  if (r.slot == 0) {
    CloseFileChecked(text);
    return;
  }
  SeekSlotEnd(r.slot);
  SetToolRecordDefaults(r.tool, GetCurrentLayerColour());
  // The name is a length byte followed by its characters; the next line uses that byte as the copy
  // size.
  r.tool.name[0] = uint8_t(std::strlen(kLogToolName));
  std::memcpy(&r.tool.name[1], kLogToolName, r.tool.name[0]);
  BeginProgressDisplay(int32_t(std::min<int64_t>(GetFileByteSizeQuiet(logFile), INT32_MAX)));
  AllocRecordBuffer(2, r.buffer, 1);
  const bool headerRead = ReadLogHeaderBlock(r, text);
  // A file that ends inside its header block brings nothing: cut.
  if (!headerRead && plat::EofText(text)) r.tally.endedAfter = 0;
  if (headerRead) {
    // The pen is set up here because EmitLogRecord draws each point as it is read.
    SetPenColor(GetCurrentLayerColour());
    SetRopCopy();
    std::string line;
    int64_t done = 0;
    while (!plat::EofText(text)) {
      ReadLineChecked(text, line, kLogLineChars);
      // The 2 stands for the line end, which ReadLineChecked does not hand over, so that done
      // keeps pace with the file size.
      done += int64_t(line.size()) + 2;
      const std::string keyword = TakeLogKeyword(line);
      const int needed = LogNumbersNeeded(keyword);
      r.elements += needed > 0;
      if (needed > 0 && CountLogNumbers(line) < needed) {
        // A drawing line short of its numbers is not taken: the last one is cut.
        if (plat::EofText(text)) r.tally.endedAfter = r.elements - 1;
        else if (r.tally.badValueAt < 0) r.tally.badValueAt = r.elements;
        r.tally.broken = true;
        continue;
      }
      ReadLogBodyLine(r, keyword, line);
      UpdateProgressDisplay(int32_t(std::min<int64_t>(done, INT32_MAX)));
      // Escape ends the reading but not the import: the records so far are still closed off and
      // written below.
      if (CheckEscapeAbort() != 0) break;
    }
  }
  // The last block has no following header to close it, so its closing record is added here,
  // before the final flush and before the slot is closed.
  if (r.blockOpen) PutLogRecord(r, r.closing);
  FlushLogBuffer(r);
  AllocRecordBuffer(2, r.buffer, 0);
  CloseDataFileSlot(r.slot);
  CloseFileChecked(text);
  LastLogRead.scaleX = r.scaleX;
  LastLogRead.scaleY = r.scaleY;
  ShowImportReport(ReportFromTally(logFile, r.tally));
}

// --- the export --------------------------------------------------------------------------------

namespace {

constexpr size_t kLogOutputBufferBytes = 5000;

// State of one export. tipRadius and angle wait here from the kRecTool1 record until kRecTool8,
// because the WD line needs values from both.
struct TLogWriter {
  TWholeFileSave save;
  std::string buffer;
  bool failed = false;
  bool objectOpen = false;
  int32_t object = 0;
  bool haveLast = false;
  TVectorRecord last{};
  float tipRadius = 0.0f, angle = 0.0f;
  TCurveWalker walker;  // arcs about a centre and curves go out as their points
};

// Three decimals without trailing zeros: 12.5 gives "12.5", 3 gives "3", and -0.0001 gives
// "-0.000", then "-0", then "0". Values that are not finite become 0.
std::string FormatLogNumber(double v) {
  if (!std::isfinite(v)) v = 0.0;
  // The largest double has 309 digits before the point, so 400 characters hold any value.
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Sends the collected text on when the next line and its two end characters would not fit. After a
// failed write the text is still cleared but no more is sent, so callers can go on and test failed
// later.
void AppendLogLine(TLogWriter& w, const std::string& line) {
  if (w.buffer.size() + line.size() + 2 > kLogOutputBufferBytes && !w.buffer.empty()) {
    if (!w.failed && !PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.buffer.size()))) w.failed = true;
    w.buffer.clear();
  }
  w.buffer += line;
  w.buffer += "\r\n";
}

std::string LogFields(const char* keyword, std::initializer_list<double> values) {
  std::string line = keyword;
  for (double v : values) line += "\t" + FormatLogNumber(v);
  return line;
}

// Does nothing when an object is already open, so a tool block and the contours after it share
// one. The number goes up only in CloseLogObject.
void OpenLogObject(TLogWriter& w) {
  if (w.objectOpen) return;
  AppendLogLine(w, ">\tOBJ=" + std::to_string(w.object));
  w.objectOpen = true;
}

void CloseLogObject(TLogWriter& w) {
  if (!w.objectOpen) return;
  AppendLogLine(w, "ENDOBJ");
  w.objectOpen = false;
  ++w.object;
}

// The type must match too, so a 3D point on the spot of a line point is still written. Contour
// starts are not tested, as each begins a new piece.
bool RepeatsLast(const TLogWriter& w, const TVectorRecord& r, bool withZ) {
  return w.haveLast && w.last.type == r.type && std::fabs(double(r.x) - w.last.x) <= kLogRepeatGap &&
         std::fabs(double(r.y) - w.last.y) <= kLogRepeatGap &&
         (!withZ || std::fabs(double(r.z) - w.last.z) <= kLogRepeatGap);
}

// The record holds radius, start angle and sweep; the line wants the direction of travel instead,
// the reverse of the KW branch of the import. A start angle of 300 degrees with a positive sweep
// gives 390, written as 30; 30 degrees with a negative sweep gives -60, written as 300.
void WriteLogArcLine(TLogWriter& w, const TVectorRecord& arc) {
  double a = arc.y;
  const double s = arc.z, radius = arc.x;
  if (!std::isfinite(a) || !std::isfinite(s)) return;
  while (a < 0.0) a += 2.0 * kPi;
  double direction = 0.0;
  if (s > 0.0) {
    direction = a + kPi / 2.0;
    while (direction > 2.0 * kPi) direction -= 2.0 * kPi;
    AppendLogLine(w, LogFields("KWP", {radius, direction * 180.0 / kPi, std::fabs(s) * 180.0 / kPi}));
  } else {
    direction = a - kPi / 2.0;
    while (direction < 0.0) direction += 2.0 * kPi;
    AppendLogLine(w, LogFields("KWN", {radius, direction * 180.0 / kPi, std::fabs(s) * 180.0 / kPi}));
  }
  double ex = 0.0, ey = 0.0;
  ComputeArcEndPoint(w.last.x, w.last.y, radius, a, s, ex, ey);
  // The end is kept as a line point, so a line point that follows at the same place is dropped as
  // a repeat.
  w.last = TVectorRecord{kRecLinePoint, float(ex), float(ey), 0.0f};
  w.haveLast = true;
}

void WriteLogRecord(TLogWriter& w, const TVectorRecord& r) {
  switch (r.type) {
    case kRecPathEnd: case kRecLayer:
      CloseLogObject(w);
      w.haveLast = false;
      break;
    case kRecLinePoint:
      if (RepeatsLast(w, r, false)) break;
      AppendLogLine(w, LogFields("GE", {r.x, r.y}));
      w.last = r;
      w.haveLast = true;
      break;
    case kRecContourStart:
      OpenLogObject(w);
      AppendLogLine(w, LogFields("GEO", {r.x, r.y}));
      w.last = r;
      w.haveLast = true;
      break;
    case kRecAltContourStart:  // a 3D path's start: a move at its depth
      OpenLogObject(w);
      AppendLogLine(w, LogFields("GDO", {r.x, r.y, r.z}));
      w.last = r;
      w.haveLast = true;
      break;
    case kRec3DPoint:
      if (RepeatsLast(w, r, true)) break;
      AppendLogLine(w, LogFields("GD", {r.x, r.y, r.z}));
      w.last = r;
      w.haveLast = true;
      break;
    case kRecArc:
      WriteLogArcLine(w, r);
      break;
    case kRecPathLead:
      // Forgetting the last point makes the next one go out even if it lies on the same spot.
      w.haveLast = false;
      break;
    case kRecTool1:
      OpenLogObject(w);
      w.tipRadius = r.y;
      w.angle = r.z;
      w.haveLast = false;
      break;
    case kRecToolColour:
      AppendLogLine(w, "DF\t" + std::to_string(RgbToColorIndex(uint32_t(GetRecordZInt(r)))));
      w.haveLast = false;
      break;
    case kRecTool6:
      AppendLogLine(w, LogFields("MVZ", {r.z / kLogFeedFactor}));
      w.haveLast = false;
      break;
    case kRecToolFeed:
      AppendLogLine(w, LogFields("MV", {r.x / kLogFeedFactor}));
      AppendLogLine(w, LogFields("MAF", {r.y}));
      AppendLogLine(w, LogFields("MAS", {r.z}));
      w.haveLast = false;
      break;
    case kRecTool8:
      AppendLogLine(w, LogFields("MVS", {r.x}));
      // The record's z is the station, which WD carries first; tip radius and half angle were kept
      // from kRecTool1, so that record has to come earlier in the block.
      AppendLogLine(w, LogFields("WD", {r.z, w.tipRadius, double(w.angle) * 2.0}));
      w.haveLast = false;
      break;
    default:
      break;
  }
}

// The points along a curve or an arc about a centre, as line or 3D points.
void TakeLogCurvePoints(void* context, const TVectorRecord* p, int32_t n, bool) {
  TLogWriter& w = *static_cast<TLogWriter*>(context);
  for (int32_t i = 0; i < n; ++i) {
    w.walker.current = p[i];
    WriteLogRecord(w, p[i]);
  }
}

// A record of the drawing: an arc from the current point keeps its arc
// line; arcs about a centre, Bezier segments, curves through points and
// elliptic arcs have no line of their own and go out as the points along
// them (left out, their shapes would be missing from the file).
void WriteLogDrawingRecord(TLogWriter& w, const TVectorRecord& r) {
  if (r.type != kRecArc) {
    // Points along a curve take the kind of the point it starts from, so a curve in a 3D path
    // keeps its z.
    w.walker.pointsAs3D = w.walker.current.type == kRec3DPoint;
    // True means the walker has taken the record over, so it must not be written a second time
    // below.
    if (WalkRecordAsLines(w.walker, r, TCurveSink{&w, nullptr, TakeLogCurvePoints}, false)) return;
  }
  WriteLogRecord(w, r);
  if (r.type == kRecArc && w.haveLast) {
    // Arcs bypass the walker, so it is given the end point that WriteLogArcLine worked out; a
    // curve after the arc would otherwise start from the point before it.
    w.walker.current = w.last;
  } else if (IsContourPointType(r.type) || r.type == kRecAltContourStart) {
    w.walker.current = r;
  }
}

}  // namespace

// The source is opened before the save begins, so a source that cannot be opened leaves the target
// alone. The text goes out through the whole-file save under a temporary name, and true is
// returned only after FinishWholeFileSave succeeds.
bool WriteLogFile(const std::string& source, const std::string& target) {
  TVectorExtentsPair extent{};
  GetVectorFileExtent3D(source, true, extent);
  int slot = 0;
  OpenDataFileSlot(source, 1, slot, 0);
  if (slot == 0) return false;
  TLogWriter w;
  if (!BeginWholeFileSave(w.save, target, WholeFileTempName(target))) {
    CloseDataFileSlot(slot);
    ShowWholeFileSaveFailure(w.save);
    return false;
  }
  const TErrorCode before = ErrorCode;
  // Cleared so that an error set during this export can be told from an earlier one; the earlier
  // code is put back below if none came up.
  ErrorCode = 0;
  const double x1 = extent.minCorner.x, y1 = extent.minCorner.y, x2 = extent.maxCorner.x, y2 = extent.maxCorner.y;
  AppendLogLine(w, ">\tKOPF");
  AppendLogLine(w, "{");
  AppendLogLine(w, kLogOwnerLine1);
  AppendLogLine(w, kLogOwnerLine2);
  AppendLogLine(w, "V=3.0");
  AppendLogLine(w, "INFO=TORV");
  AppendLogLine(w, "SIZE=" + FormatLogNumber(x1) + "\t" + FormatLogNumber(y1) + "\t" + FormatLogNumber(x2) + "\t" +
                       FormatLogNumber(y2) + "\t" + FormatLogNumber(x2 - x1));
  // The import reads this as 1000 / 1000 = 1 mm a unit, so coordinates are written in millimetres
  // unchanged.
  AppendLogLine(w, "SCALE=1000");
  AppendLogLine(w, "OFFSET=0,0,0");
  AppendLogLine(w, "}");
  const int32_t total = DataFileSlotSize(slot);
  BeginProgressDisplay(total);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t done = 0;
  while (!w.failed) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      TVectorRecord r;
      std::memcpy(&r, buffer.bytes.data() + size_t(i) * sizeof r, sizeof r);
      WriteLogDrawingRecord(w, r);
    }
    done += read;
    UpdateProgressDisplay(done);
  }
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  if (!w.failed && done < total) {
    // A read that failed or came short is no drawing's end: the old file
    // stays, and the read's failure is left to the command's loop.
    plat::TPasFile read;
    plat::Assign(read, source);
    AbandonWholeFileSaveForRead(w.save, read);
    return false;
  }
  if (ErrorCode == 0) ErrorCode = before;
  // A curve still being collected at the end of the drawing goes out now; it must come before
  // CloseLogObject, or its points would follow ENDOBJ.
  FinishCurveWalk(w.walker, TCurveSink{&w, nullptr, TakeLogCurvePoints});
  CloseLogObject(w);
  // Sends the text still below the buffer limit, which AppendLogLine has not passed on.
  if (!w.failed && !w.buffer.empty()) w.failed = !PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.buffer.size()));
  if (!FinishWholeFileSave(w.save, !w.failed)) {
    ShowWholeFileSaveFailure(w.save);
    return false;
  }
  return true;
}

// --- the dialogs -------------------------------------------------------------------------------

void ImportLogIntoLayer(const std::string& logFile, const std::string& layerFile) {
  ReadLogFile(logFile, layerFile);
  // The import has added records to the layer file, so the counts are renewed before the view is
  // fitted to the drawing.
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void RunLogImport() {
  const std::string name = ChooseFileInKeptFolder(kLogImportFolderBlock, ".LOG", 0, 0);
  if (name.empty()) return;
  ImportLogIntoLayer(name, GetCurrentLayerFileName());
}

void RunLogExport(const std::string& source) {
  const std::string name = ChooseFileInKeptFolder(kLogExportFolderBlock, ".LOG", 0, 1);
  if (name.empty()) return;
  std::string from = source;
  const float tolerance = GetArcFitTolerance();
  // With a usable tolerance the arcs are fitted into a separate file, which is then exported in
  // place of the source. Zero, negative or non-finite tolerances export the source as it is.
  if (tolerance > 0.0f && std::isfinite(tolerance)) {
    // A drawing not read whole is none to save: the loop tells the failure.
    if (!FitArcsToVectorFile(source, kLogFitFile, 0, 2.0 * kPi, tolerance, 10000.0)) return;
    from = kLogFitFile;
  }
  WriteLogFile(from, name);
}

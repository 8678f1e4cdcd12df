// Generic CADD macro files: the import and the export.
//
// Sections: numbers; the reader; the writer; the entries.
#include "exchange/macro_file.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "exchange/import_records.h"
#include "frame/import_report.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Converts between CADD macro text and vector records, in both directions. On import, lines are
// pulled one at a time through a callback held in TMacroReader, turned into points, and handed to
// a second callback, so the same reader serves a string in memory and a file with a progress bar.
// On export, records go through a record walk whose sink appends text to TMacroWriter. Both
// directions keep a pen position: the reader uses it to join segments into contours, the writer to
// supply each segment's first end. The first bad number ends an import, but the records made
// before it stay.
constexpr int16_t kMacroImportFolderBlock = 50;
constexpr int16_t kMacroExportFolderBlock = 11;
constexpr int kMacroDrawMode = 13;
constexpr int kMacroExportColour = 13;
constexpr size_t kMacroLineMax = 255;
constexpr size_t kMacroNumberMax = 39;
constexpr size_t kMacroOutputBytes = 65536;
// Cast to uint16_t for the block read, so it must not exceed 65535.
constexpr int32_t kMacroReadBlock = 5000;
constexpr double kMacroNudge = 0.001;        // mm S.y is raised by while a slope is vertical
constexpr int kMacroMostNudges = 4;          // in double precision one is always enough
constexpr double kMacroSameSlope = 1e-12;    // relative: collinear points
constexpr double kMacroLargestValue = 1.0e9;  // mm; beyond it a number is bad (a record holds floats)
// The layer 0 set here is what TMacroWriter::lastLayer starts from; change both together.
constexpr const char* kMacroHead = "UN,M;\r\nOD,--,RB,--,MO,OR,--,TS,J,L,!;\r\nYC,  0;\r\nLC, 15;\r\nLT,  0;\r\nLW,  0;\r\n";
constexpr const char* kMacroTail = "PU;\r\nRB,++;\r\nOD,++;\r\nOR,--;\r\nTS,J,L,!;\r\nUN,M;\r\n";

}  // namespace

// --- numbers ------------------------------------------------------------------------------

namespace {

// The text of FormatMacroNumber behind first; returns its end.
char* PutMacroNumber(char* first, char* last, double value) {
  // Rounds to thousandths first so that a tiny negative such as -0.0004 becomes a zero that the
  // next line can catch.
  double v = std::nearbyint(value * 1000.0) / 1000.0;
  if (v == 0.0 || !std::isfinite(v)) v = 0.0;  // no "-0"; a damaged value is never written
  const auto result = std::to_chars(first, last, v, std::chars_format::fixed, 3);
  char* end = result.ptr;
  assert(result.ec == std::errc() && end - first >= 5);
  // Strips at most three zeros: 12.500 gives 12.5, 10.250 gives 10.25. If all three decimals are
  // zero, two characters go at the last step, the zero and the point, so 12.000 ends as 12 and
  // 0.000 as 0. Zeros before the point are never reached.
  if (end[-1] == '0') {
    --end;
    if (end[-1] == '0') {
      --end;
      if (end[-1] == '0') end -= 2;
    }
  }
  return end;
}

}  // namespace

std::string FormatMacroNumber(double value) {
  // The largest double has 309 digits before the point; with sign, point and three decimals it
  // still fits.
  char text[400];
  return std::string(text, PutMacroNumber(text, text + sizeof text, value));
}

// --- the reader ---------------------------------------------------------------------------

namespace {

bool IsMacroNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// State of one import. The two callbacks must be set before RunMacroReader; stop ends its loop,
// and badLine is 0 as long as no number has failed.
struct TMacroReader {
  std::function<bool(std::string&)> nextLine;
  std::function<void(const TVectorRecord&)> add;
  std::string line;
  size_t at = 0;
  int32_t lineNumber = 0;
  int32_t badLine = 0;
  bool stop = false;
  bool cut = false;     // a command's next line missing at the end of the file
  bool hasPen = false;  // a first line always opens a contour
  TImportTally tally;   // points kept and dropped
  // The last point kept, in double; meaningful once hasPen is set.
  double penX = 0, penY = 0;
  int arcResolution = 1;
};

bool ReadMacroLine(TMacroReader& r) {
  r.at = 0;
  if (!r.nextLine(r.line)) {
    r.line.clear();
    return false;
  }
  // Counted after a successful read, so the first line is 1 and the end of the text adds nothing.
  ++r.lineNumber;
  return true;
}

// The next number of the line; a missing or bad one stops the reading.
bool ReadMacroNumber(TMacroReader& r, double& value) {
  // Skips blanks, commas and anything else that cannot belong to a number, so separators are not
  // checked. The value is 0 whenever false is returned.
  value = 0;
  while (r.at < r.line.size() && !IsMacroNumberChar(r.line[r.at])) ++r.at;
  const size_t start = r.at;
  while (r.at < r.line.size() && IsMacroNumberChar(r.line[r.at]) && r.at - start < kMacroNumberMax) ++r.at;
  const char* first = r.line.data() + start;
  const char* last = r.line.data() + r.at;
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
  if (first < last && *first == '+') ++first;
  double v = 0;
  const auto [end, error] = std::from_chars(first, last, v, std::chars_format::fixed);
  // The whole run of characters must convert: 1.2.3 or 5-3 leaves end short of last and counts as
  // bad, as does a line with no number left.
  if (first == last || error != std::errc() || end != last || !(std::fabs(v) <= kMacroLargestValue)) {
    // The first failure keeps its line number.
    if (!r.stop) r.badLine = r.lineNumber;
    r.stop = true;
    return false;
  }
  value = v;
  return true;
}

bool ReadMacroPoint(TMacroReader& r, double& x, double& y) {
  return ReadMacroNumber(r, x) && ReadMacroNumber(r, y);
}

// The next line's point (the read position starts at its beginning).
bool ReadMacroNextPoint(TMacroReader& r, double& x, double& y) {
  if (!ReadMacroLine(r)) {
    // The line that should have held the point does not exist, so the number reported is one past
    // the last line read.
    r.badLine = r.lineNumber + 1;
    r.stop = true;
    r.cut = true;
    return false;
  }
  return ReadMacroPoint(r, x, y);
}

// Single exit for all points of the import. A dropped point leaves the pen where it was, and the
// tally can turn the next kept point into a contour start, so no line is drawn across the gap.
void AddMacroRecord(TMacroReader& r, uint8_t type, double x, double y) {
  // Beyond every work area: never written, and the next point starts a contour.
  bool startsContour = false;
  if (!KeepImportPoint(r.tally, x, y, 0.0, startsContour)) return;
  if (startsContour) type = kRecContourStart;
  r.add(TVectorRecord{type, float(x), float(y), 0});
  r.penX = x;
  r.penY = y;
  r.hasPen = true;
}

// Compares as float because the records hold floats: two doubles that round to the same stored
// coordinate are the same place. Before the first kept point nothing matches.
bool IsAtMacroPen(const TMacroReader& r, double x, double y) {
  return r.hasPen && float(x) == float(r.penX) && float(y) == float(r.penY);
}

// Approximates an arc by chords. The angles are in radians and n is the number of points per
// radian; startMove is false when the arc continues from the pen.
void EmitMacroArcPoints(TMacroReader& r, double cx, double cy, double radius, double a0, double sweep, double n,
                        bool startMove) {
  // Gives n the sign of the sweep, so that k / n below steps in the arc's own direction.
  if (sweep * n < 0) n = -n;
  auto point = [&](uint8_t type, double a) { AddMacroRecord(r, type, cx + radius * std::cos(a), cy + radius * std::sin(a)); };
  if (startMove) point(kRecContourStart, a0);
  const double steps = std::fabs(sweep * n);
  if (steps > 2) {
    // The exact end point is added after the loop, so one step fewer is made here. A full circle
    // with n = 10 has 62.83 steps, rounded to 63: points at 0.1 to 6.2 radians, then the end at
    // 6.283. The rounding keeps the last chord between half a step and one and a half steps.
    const int64_t last = int64_t(std::nearbyint(steps)) - 1;
    for (int64_t k = 1; k <= last; ++k) point(kRecLinePoint, a0 + double(k) / n);
  } else {
    // For two steps or fewer, one point at the middle keeps the arc from collapsing into a single
    // chord.
    point(kRecLinePoint, a0 + sweep / 2);
  }
  point(kRecLinePoint, a0 + sweep);
}

// Angle of a point about the centre, from 0 to 2 pi. The cosine alone covers the upper half, so
// points below the centre are mirrored. The clamp matters because rounding can put the quotient
// just past 1, where acos has no result.
double MacroAngleAbout(double x, double y, double cx, double cy, double radius) {
  const double f = std::clamp((x - cx) / radius, -1.0, 1.0);
  const double a = std::acos(f);
  return y < cy ? 2 * std::numbers::pi - a : a;
}

// Finds the circle through start S, middle M and end E, then walks it from S through M to E. All
// three lines are read before any geometric test, so an arc that is skipped does not leave its
// points to be taken as commands.
void ReadMacroThreePointArc(TMacroReader& r) {
  double sx = 0, sy = 0, mx = 0, my = 0, ex = 0, ey = 0;
  if (!ReadMacroPoint(r, sx, sy) || !ReadMacroNextPoint(r, mx, my) || !ReadMacroNextPoint(r, ex, ey)) return;
  // The chords S-M and S-E are divided by their height below, so neither may be level. One nudge
  // can land on the other point: with sy 0, ey 0 and my 0.001 the first makes sy equal my, and the
  // second clears both.
  for (int i = 0; i < kMacroMostNudges && (my - sy == 0 || ey - sy == 0); ++i) sy += kMacroNudge;
  if (my - sy == 0 || ey - sy == 0) return;
  const double dx1 = mx - sx, dy1 = my - sy, dx2 = ex - sx, dy2 = ey - sy;
  const double m1 = dx1 / dy1, m2 = dx2 / dy2;
  if (std::fabs(m2 - m1) <= kMacroSameSlope * std::max({1.0, std::fabs(m1), std::fabs(m2)})) return;  // collinear
  // The centre is where the perpendicular bisectors of S-M and S-E cross; m1 and m2 are their
  // slopes with the sign turned. For S (0,-1), M (1,0), E (0,1), m1 is 1 and m2 is 0, which gives
  // the centre (0,0) and radius 1.
  const double cx = (m2 * (sx + dx2 / 2) + dy2 / 2 - dy1 / 2 - m1 * (sx + dx1 / 2)) / (m2 - m1);
  const double cy = sy + dy1 / 2 + m1 * (sx + dx1 / 2 - cx);
  const double radius = std::hypot(sx - cx, sy - cy);
  if (!std::isfinite(cx) || !std::isfinite(cy) || !(radius > 0) || !std::isfinite(radius)) return;
  const double a0 = MacroAngleAbout(sx, sy, cx, cy, radius);
  const double ae = MacroAngleAbout(ex, ey, cx, cy, radius);
  // Twice the signed area of the triangle S, M, E: positive when the three points run
  // counterclockwise.
  const double t = (sy - my) * ex - (sx - mx) * ey + sx * my - sy * mx;
  // Chooses the way round that passes M, then brings the sweep back within one turn. In the
  // example above a0 is 3 pi / 2, ae is pi / 2 and t is 2, so the sweep is pi / 2 - 3 pi / 2 + 2
  // pi = pi, counterclockwise through (1,0).
  double sweep = t > 0 ? ae - a0 + 2 * std::numbers::pi : ae - a0 - 2 * std::numbers::pi;
  if (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
  if (sweep < -2 * std::numbers::pi) sweep += 2 * std::numbers::pi;
  EmitMacroArcPoints(r, cx, cy, radius, a0, sweep, r.arcResolution, !IsAtMacroPen(r, sx, sy));
}

// Handles the command that begins on the current line and pulls in the further lines it needs, so
// the main loop resumes behind them. The keyword has to stand in the first two columns; a line
// with any other text there is passed over.
void ReadMacroCommand(TMacroReader& r) {
  std::string key = r.line.substr(0, 2);
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  r.at = std::min<size_t>(2, r.line.size());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, value = 0;
  if (key == "LI") {
    if (!ReadMacroPoint(r, x1, y1)) return;
    // A line that starts where the last one ended adds no contour start, so a chain of LI entries
    // becomes one contour.
    if (!IsAtMacroPen(r, x1, y1)) AddMacroRecord(r, kRecContourStart, x1, y1);
    if (!ReadMacroNextPoint(r, x2, y2)) return;
    AddMacroRecord(r, kRecLinePoint, x2, y2);
  } else if (key == "PO") {
    if (!ReadMacroPoint(r, x1, y1)) return;
    AddMacroRecord(r, kRecContourStart, x1, y1);
    AddMacroRecord(r, kRecLinePoint, x1, y1);
  } else if (key == "C2") {
    if (!ReadMacroPoint(r, x1, y1) || !ReadMacroNextPoint(r, x2, y2)) return;
    const double radius = std::hypot(x2 - x1, y2 - y1) / 2;
    if (!(radius > 0) || !std::isfinite(radius)) return;
    // The circle starts at angle 0, not at the first point given: (0,0) and (0,10) give centre
    // (0,5) and radius 5, starting at (5,5).
    EmitMacroArcPoints(r, (x1 + x2) / 2, (y1 + y2) / 2, radius, 0, 2 * std::numbers::pi, r.arcResolution, true);
  } else if (key == "A3") {
    ReadMacroThreePointArc(r);
  } else if (key == "YC" || key == "LC") {
    // A bad number here still ends the import, although the value goes nowhere.
    ReadMacroNumber(r, value);  // read and limited, without use: everything goes to the target
  }
}

void RunMacroReader(TMacroReader& r) {
  while (!r.stop && ReadMacroLine(r)) ReadMacroCommand(r);
}

}  // namespace

TMacroRead ReadMacroText(const std::string& text, int arcResolution) {
  TMacroRead result;
  size_t at = 0;
  TMacroReader r;
  // At least one point per radian; the arc code divides by this value.
  r.arcResolution = std::max(arcResolution, 1);
  r.nextLine = [&](std::string& line) { return NextTextLineOf(text, at, line, kMacroLineMax); };
  r.add = [&](const TVectorRecord& rec) { result.records.push_back(rec); };
  RunMacroReader(r);
  result.badLine = r.badLine;
  return result;
}

void ReadMacroFile(const std::string& source, const std::string& target) {
  TImportTextLines lines;
  if (!OpenImportTextLines(lines, source)) return;
  TImportRecords out;
  if (!OpenImportTarget(out, target)) {
    CloseImportTextLines(lines);
    return;
  }
  EraseMouseCursor();
  SetDrawColorAndMode(kMacroDrawMode, GetCurrentLayerColour());
  StartProgressBar(int32_t(std::min<int64_t>(GetFileSizeChecked(lines.file), INT32_MAX)));
  TMacroReader r;
  r.arcResolution = std::max<int>(ArcResolution, 1);
  r.nextLine = [&](std::string& line) {
    // A failed write to the target looks like the end of the text to the reader, which ends its
    // loop.
    if (out.failed || !NextImportTextLine(lines, line, kMacroLineMax)) return false;
    AdvanceProgressBar(int32_t(std::min<int64_t>(lines.bytesRead, INT32_MAX)));
    return true;
  };
  r.add = [&](const TVectorRecord& rec) { AddImportRecord(out, rec); };
  RunMacroReader(r);
  // A bad number on the file's last line is a cut line.
  std::string after;
  // Needs one more read, so it has to run before the lines are closed.
  if (r.stop && !r.cut && !out.failed && !NextImportTextLine(lines, after, kMacroLineMax)) r.cut = true;
  CloseImportTarget(out);
  CloseImportTextLines(lines);
  RecountAllLayerRecords();
  ZoomToAll("", 2);
  if (r.badLine > 0 && r.cut) r.tally.endedAfter = r.tally.kept;
  TImportReport report = ReportFromTally(source, r.tally);
  if (r.badLine > 0) report.cause = GetMessageText(kMsgMacroBadNumber, -39) + " " + std::to_string(r.badLine);
  ShowImportReport(report);
}

// --- the writer ---------------------------------------------------------------------------

namespace {

// The text built so far and the state the next record depends on. The pen starts at the origin, so
// a line point with no contour start before it is written as a line from 0,0.
struct TMacroWriter {
  std::string out;
  float penX = 0, penY = 0;
  int32_t lastLayer = 0;
};

void PutMacroText(std::string& out, const char* text) { out += text; }

void WriteMacroLayer(TMacroWriter& w, double value) {
  // Tested before the conversion, since turning a NaN into an integer is undefined.
  if (!std::isfinite(value)) return;
  const int32_t layer = int32_t(std::clamp(std::nearbyint(value), 0.0, double(kMacroHighestExportLayer)));
  // Compared after clamping, so layers 250 and 300 in a row both become 199 and give one YC line.
  if (layer == w.lastLayer) return;
  w.out += "YC,  ";
  w.out += std::to_string(layer);
  w.out += ";\r\n";
  w.lastLayer = layer;
}

bool MacroPointFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// The two lines of a line entry, built in one piece (a float's number is at
// most 46 characters) and appended at once.
void PutMacroLineEntry(std::string& out, double x1, double y1, double x2, double y2) {
  // Four numbers of 46 characters and 18 of fixed text make 202, within these 224 bytes.
  // PutMacroNumber is bounded by last, while put is not, so longer fixed text needs a larger
  // buffer.
  char line[4 * 48 + 32];
  char* const last = line + sizeof line;
  char* p = line;
  auto put = [&p](const char* text, size_t n) {
    std::memcpy(p, text, n);
    p += n;
  };
  put("LI, ", 4);
  p = PutMacroNumber(p, last, x1);
  put(", ", 2);
  p = PutMacroNumber(p, last, y1);
  put(";\r\n    ", 7);
  p = PutMacroNumber(p, last, x2);
  put(", ", 2);
  p = PutMacroNumber(p, last, y2);
  put(";\r\n", 3);
  assert(p <= last);
  out.append(line, size_t(p - line));
}

// One record into the text; the caller draws it.
void WriteMacroRecord(TMacroWriter& w, const TVectorRecord& r) {
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint:
      // A damaged point leaves the pen alone, so the next segment runs from the last good point.
      if (!MacroPointFinite(r)) return;
      // Both ends are written each time. The end of one entry and the start of the next come from
      // the same float and give the same text, which lets the import join them again.
      PutMacroLineEntry(w.out, w.penX, w.penY, r.x, r.y);
      w.penX = r.x;
      w.penY = r.y;
      break;
    case kRecContourStart:
      if (!MacroPointFinite(r)) return;
      w.penX = r.x;
      w.penY = r.y;
      break;
    case kRecLayer:
      WriteMacroLayer(w, r.x);
      break;
    default:
      break;
  }
}

// The writer's walk: arcs and curves become LI entries along the points
// they are drawn and cut along (the format's lines carry no curves); each
// record or point is drawn when draw is set.
struct TMacroWalk {
  TMacroWriter* writer = nullptr;
  bool draw = false;
  TRecordWalk walk;
};

void PutMacroWalkRecord(void* context, const TVectorRecord& r) {
  TMacroWalk& m = *static_cast<TMacroWalk*>(context);
  if (m.draw && IsLineOr3DPointType(r.type) && MacroPointFinite(r)) LineOrDotToWorldPoint(r.x, r.y);
  if (m.draw && r.type == kRecContourStart && MacroPointFinite(r)) MoveToWorldPoint(r.x, r.y);
  WriteMacroRecord(*m.writer, r);
}

// Frame records, which the format leaves out, end no contour here.
void StartMacroWalk(TMacroWalk& m, TMacroWriter& writer, bool draw) {
  m.writer = &writer;
  m.draw = draw;
  m.walk.rules.frameEndsWalk = false;
  m.walk.sink = TRecordWalkSink{&m, PutMacroWalkRecord, PutMacroWalkRecord};
}

}  // namespace

std::string MacroTextOf(const std::vector<TVectorRecord>& records) {
  TMacroWriter w;
  PutMacroText(w.out, kMacroHead);
  TMacroWalk m;
  StartMacroWalk(m, w, false);
  for (const TVectorRecord& r : records) WalkRecord(m.walk, r);
  // Must precede the tail, so that anything the walk still passes on lands inside the body.
  FinishRecordWalk(m.walk);
  PutMacroText(w.out, kMacroTail);
  return w.out;
}

void WriteMacroFile(const std::string& target, const std::string& vectorFile) {
  TFileRec in;
  const TErrorCode before = ErrorCode;
  if (!OpenExistingFileChecked(in, vectorFile, kVectorRecordSize, 0)) return;
  // A successful open leaves the caller's error code as it was.
  ErrorCode = before;
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target, in)) return;
  TMacroWriter w;
  // The slack above the flush limit lets the entry that crosses it fit without the buffer growing.
  w.out.reserve(kMacroOutputBytes + 1024);
  PutMacroText(w.out, kMacroHead);
  SetDrawColorAndMode(kMacroDrawMode, kMacroExportColour);
  StartProgressBar(GetFileSizeChecked(in));
  std::vector<TVectorRecord> block(kMacroReadBlock);
  bool failed = false;
  int32_t done = 0;
  TMacroWalk m;
  StartMacroWalk(m, w, true);
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block.data(), uint16_t(kMacroReadBlock));
    done += got;
    AdvanceProgressBar(done);
    for (uint16_t i = 0; i < got && !failed; ++i) {
      WalkRecord(m.walk, block[i]);
      // Checked after each record, so the text in memory stays near 64 KB whatever the size of the
      // drawing.
      if (w.out.size() >= kMacroOutputBytes) {
        failed = !PutWholeFileBytes(save, w.out.data(), uint32_t(w.out.size()));
        w.out.clear();
      }
    }
    // A short block is the end of the file. This test comes before the one for Escape, so a file
    // already read to its end is not asked about.
    if (failed || got < kMacroReadBlock) break;
    if (CheckEscapeAbort() == 1) break;  // the tail is still written
  }
  CloseFileChecked(in);
  // Also runs after Escape: the shortened text is completed and saved like a full one. After a
  // failed write nothing more is added.
  if (!failed) FinishRecordWalk(m.walk);
  if (!failed) {
    PutMacroText(w.out, kMacroTail);
    failed = !PutWholeFileBytes(save, w.out.data(), uint32_t(w.out.size()));
  }
  // Reached on success and failure alike, to close the save with its outcome.
  if (!FinishWholeFileSave(save, !failed)) ShowWholeFileSaveFailure(save);
}

// --- the entries --------------------------------------------------------------------------

void ImportMacroFile(const std::string& target) {
  const std::string source = ChooseFileInKeptFolder(kMacroImportFolderBlock, ".MCR", 0, 0);
  if (source.empty()) return;
  ReadMacroFile(source, target);
}

void ExportMacroFile(const std::string& vectorFile) {
  if (!ExportSourceHoldsRecords(vectorFile, 2)) return;
  const std::string target = ChooseFileInKeptFolder(kMacroExportFolderBlock, ".MCR", 0, 1);
  if (target.empty()) return;
  WriteMacroFile(target, vectorFile);
}

// The HP-GL import (see hpgl_import.h).
//
// Sections: the mnemonic table; reader state; output; numbers and points;
// arcs, circles, rectangles; pens and the list of skipped instructions;
// the tokenizer; the chunk loop and the entry.
#include "exchange/hpgl_import.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "frame/import_report.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/real_value_text.h"
#include "frame/quiet_files.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "machine/plotter_settings.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/prompt_line.h"
#include "view/character_cells.h"
#include "view/redraw.h"

THpglReadReport LastHpglRead;

namespace {

// --- the mnemonic table ------------------------------------------------------------------

enum THpglAction : uint8_t {
  kHpglDoArcCentre,      // AA, AR: arc about a centre
  kHpglDoArcThree,       // AT, RT: arc through three points
  kHpglDoCircle,         // CI
  kHpglDoRectangle,      // EA, ER, RA, RR: rectangle outline
  kHpglDoAbsolute,       // PA, "A "
  kHpglDoRelative,       // PR
  kHpglDoPenDown,        // PD, "D "
  kHpglDoPenUp,          // PU, "U "
  kHpglDoSelectPen,      // SP
  kHpglDoHundredths,     // TA: parameters skipped; sweeps in hundredths of a degree
  kHpglDoNothing,        // DF
  kHpglDoSkipQuiet,      // parameters skipped, nothing listed
  kHpglDoSkipPairs,      // IP, IR: up to two coordinate pairs read and discarded
  kHpglDoSkipOneChar,    // the one character after the mnemonic skipped
  kHpglDoSkipAndList,    // parameters skipped, then listed
  kHpglDoList,           // listed, nothing skipped
  kHpglDoListToSemicolon,  // listed, everything up to the next ";" skipped
  kHpglDoLabel,      // LB: listed, the label text skipped up to its terminator
  kHpglDoTerminator,  // DT: listed, the character that follows ends the labels from now on
  kHpglDoComment     // CO: the comment skipped up to the next ";", nothing listed
};

struct THpglMnemonic {
  char name[3];
  THpglAction action;
  bool relative;  // AR, RT, ER, RR: coordinates relative to the pen
};

constexpr THpglMnemonic kHpglMnemonics[] = {
    {"AA", kHpglDoArcCentre, false}, {"AR", kHpglDoArcCentre, true},  {"AT", kHpglDoArcThree, false}, {"CI", kHpglDoCircle, false},
    {"PA", kHpglDoAbsolute, false},  {"A ", kHpglDoAbsolute, false},  {"PD", kHpglDoPenDown, false},  {"D ", kHpglDoPenDown, false},
    {"PE", kHpglDoListToSemicolon, false},      {"PR", kHpglDoRelative, false},  {"PU", kHpglDoPenUp, false},    {"U ", kHpglDoPenUp, false},
    {"RT", kHpglDoArcThree, true},   {"EA", kHpglDoRectangle, false}, {"ER", kHpglDoRectangle, true}, {"EW", kHpglDoSkipAndList, false},
    {"EP", kHpglDoList, false},      {"FP", kHpglDoSkipAndList, false},      {"PM", kHpglDoSkipAndList, false}, {"RA", kHpglDoRectangle, false},
    {"RR", kHpglDoRectangle, true},  {"WG", kHpglDoSkipAndList, false}, {"AC", kHpglDoSkipAndList, false}, {"FT", kHpglDoSkipAndList, false},
    {"LA", kHpglDoSkipAndList, false}, {"LT", kHpglDoSkipAndList, false}, {"PW", kHpglDoSkipAndList, false}, {"RF", kHpglDoSkipAndList, false},
    {"SM", kHpglDoSkipOneChar, false}, {"SP", kHpglDoSelectPen, false}, {"UL", kHpglDoSkipAndList, false},   {"WU", kHpglDoSkipAndList, false},
    {"DF", kHpglDoNothing, false},   {"IN", kHpglDoSkipQuiet, false}, {"IP", kHpglDoSkipPairs, false}, {"IR", kHpglDoSkipPairs, false},
    {"IW", kHpglDoSkipAndList, false}, {"PG", kHpglDoSkipAndList, false}, {"RO", kHpglDoSkipAndList, false}, {"RP", kHpglDoSkipAndList, false},
    {"SC", kHpglDoSkipAndList, false}, {"AD", kHpglDoSkipAndList, false}, {"CF", kHpglDoSkipAndList, false}, {"CP", kHpglDoSkipAndList, false},
    {"DI", kHpglDoSkipAndList, false}, {"DR", kHpglDoSkipAndList, false}, {"DT", kHpglDoTerminator, false}, {"DV", kHpglDoSkipAndList, false},
    {"ES", kHpglDoSkipAndList, false}, {"LB", kHpglDoLabel, false},    {"LO", kHpglDoSkipAndList, false}, {"SA", kHpglDoList, false},
    {"SD", kHpglDoSkipAndList, false}, {"SI", kHpglDoSkipAndList, false}, {"SL", kHpglDoSkipAndList, false}, {"SR", kHpglDoSkipAndList, false},
    {"SS", kHpglDoList, false},      {"TD", kHpglDoSkipAndList, false}, {"BP", kHpglDoSkipAndList, false}, {"CT", kHpglDoSkipAndList, false},
    {"DL", kHpglDoSkipAndList, false}, {"EC", kHpglDoSkipAndList, false}, {"FR", kHpglDoList, false},  {"MC", kHpglDoSkipAndList, false},
    {"MG", kHpglDoSkipAndList, false}, {"MT", kHpglDoSkipAndList, false}, {"FN", kHpglDoSkipOneChar, false}, {"FO", kHpglDoSkipOneChar, false},
    {"OH", kHpglDoList, false},      {"OI", kHpglDoList, false},      {"OP", kHpglDoList, false},     {"OS", kHpglDoList, false},
    {"PS", kHpglDoSkipAndList, false}, {"QL", kHpglDoSkipAndList, false}, {"ST", kHpglDoSkipAndList, false}, {"VS", kHpglDoSkipQuiet, false},
    {"CR", kHpglDoSkipAndList, false}, {"NP", kHpglDoSkipAndList, false}, {"PC", kHpglDoSkipAndList, false}, {"SV", kHpglDoSkipAndList, false},
    {"TR", kHpglDoSkipAndList, false}, {"FI", kHpglDoSkipAndList, false},    {"N ", kHpglDoList, false},     {"SB", kHpglDoSkipAndList, false},
    {"DC", kHpglDoList, false},      {"DP", kHpglDoList, false},      {"OD", kHpglDoList, false},     {"Z0", kHpglDoSkipAndList, false},
    {"SF", kHpglDoSkipAndList, false}, {"TA", kHpglDoHundredths, false}, {"UP", kHpglDoListToSemicolon, false},
    {"CO", kHpglDoComment, false},
};
static_assert(std::size(kHpglMnemonics) == 92);

const THpglMnemonic* FindHpglMnemonic(const char (&name)[3]) {
  for (const THpglMnemonic& m : kHpglMnemonics)
    if (m.name[0] == name[0] && m.name[1] == name[1]) return &m;
  return nullptr;
}

// --- reader state -----------------------------------------------------------------------

constexpr int kHpglNumberRun = 39;         // most characters skipped before, and taken as, a number
constexpr double kHpglChordFactor = 52.0;  // segments per radian = this / chord angle (degrees)
constexpr double kHpglLeastSegments = 12.0 / std::numbers::pi;
constexpr double kHpglMostSegments = 80.0;  // also the answer to a chord angle of 0
constexpr double kHpglRaiseStep = 0.001;    // the three-point arc's start raised off a level chord
constexpr int kHpglRaiseLimit = 8;          // raises before the arc is given up
constexpr size_t kHpglListKept = 253;       // the ignored list grows while shorter than this
constexpr double kHpglTwoPi = 2.0 * std::numbers::pi;

// What a skip looks for; a skip that reaches the end of a chunk that is not
// the file's last goes on after the refill.
enum class THpglSkip : uint8_t { kNone, kToLetter, kToSemicolon, kToTerminator, kToColon, kToLabelEnd };

constexpr uint8_t kHpglLabelEnd = 3;  // ETX ends a label until DT names another character

struct THpglPenFile {
  std::string name;
  TRecordBuffer buffer;
  int32_t buffered = 0;
};

struct THpglReader {
  uint8_t chunk[kHpglChunkBytes];
  int32_t pos = 0, size = 0;
  bool lastBlock = false;  // the chunk holds the end of the file
  double unit = kHpglDefaultUnit;
  bool relative = false, penDown = false, hundredths = false;
  double penX = 0, penY = 0;  // the pen position
  bool pendingStart = true;
  // The files written, in the order first chosen: each pen's records are
  // gathered and appended a buffer at a time, so that a plot changing
  // pens often does not reopen a file at every change.
  std::vector<THpglPenFile> files;
  size_t current = 0;
  int16_t layer = -1;
  std::string ignored;
  bool stop = false;
  THpglSkip pendingSkip = THpglSkip::kNone;
  int64_t written = 0;
  TErrorCode readError = 0;  // the source could not be read to its end
  uint8_t labelEnd = kHpglLabelEnd;
  // Points dropped before they reach a layer file: beyond every work area,
  // or drawn with a pen beyond the layers. The point after a dropped one
  // starts a new contour, so no line is drawn to where the file has none.
  int64_t outOfRange = 0, beyondLayers = 0;
  bool penBeyondLayers = false, broken = false;
};

bool IsHpglNumberChar(uint8_t c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsHpglLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void EatHpglChar(THpglReader& r, uint8_t c) {
  if (r.pos < r.size && r.chunk[r.pos] == c) ++r.pos;
}

// --- output --------------------------------------------------------------------------------

// Appends a file's gathered records to it.
void FlushHpglFile(THpglReader& r, THpglPenFile& f) {
  if (f.buffered == 0) return;
  int slot = 0;
  OpenDataFileSlot(f.name, 1, slot, 2);
  int32_t written = 0;
  if (slot != 0) {
    SeekSlotEnd(slot);
    WriteDataFileSlot(slot, f.buffer, f.buffered, written);
    CloseDataFileSlot(slot);
  }
  if (written < f.buffered) r.stop = true;
  r.written += std::max<int32_t>(written, 0);
  f.buffered = 0;
}

void FlushHpglFiles(THpglReader& r) {
  for (THpglPenFile& f : r.files) FlushHpglFile(r, f);
}

void FreeHpglFiles(THpglReader& r) {
  for (THpglPenFile& f : r.files) AllocRecordBuffer(1, f.buffer, 0);
  r.files.clear();
}

// Makes the file the one written; a file not made yet is made empty and
// tried once for appending. False when it cannot be opened.
bool ChooseHpglFile(THpglReader& r, const std::string& name) {
  for (size_t k = 0; k < r.files.size(); ++k) {
    if (r.files[k].name != name) continue;
    r.current = k;
    return true;
  }
  if (!FileExistsQuiet(name)) CreateEmptyFileQuiet(name);
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return false;
  CloseDataFileSlot(slot);
  r.files.emplace_back();
  r.files.back().name = name;
  AllocRecordBuffer(1, r.files.back().buffer, 1);
  r.current = r.files.size() - 1;
  return true;
}

void EmitHpglRecord(THpglReader& r, uint8_t type, double x, double y) {
  // A point beyond what a record holds ends the reading as a damaged file does.
  if (!std::isfinite(float(x)) || !std::isfinite(float(y))) {
    r.stop = true;
    return;
  }
  if (r.penBeyondLayers || !ImportPointFits(x, y)) {
    ++(r.penBeyondLayers ? r.beyondLayers : r.outOfRange);
    r.broken = true;
    return;
  }
  if (r.broken && type == kRecLinePoint) type = kRecContourStart;
  r.broken = false;
  assert(r.current < r.files.size());
  THpglPenFile& f = r.files[r.current];
  if (f.buffered >= kHpglFlushRecords) FlushHpglFile(r, f);
  assert(size_t(f.buffered + 1) * kVectorRecordSize <= f.buffer.bytes.size());
  const TVectorRecord rec{type, float(x), float(y), 0.0f};
  std::memcpy(f.buffer.bytes.data() + size_t(f.buffered) * kVectorRecordSize, &rec, kVectorRecordSize);
  ++f.buffered;
}

// A point in the current plotting mode (absolute false: always absolute).
void AppendHpglPoint(THpglReader& r, uint8_t type, double x, double y, bool byMode = true) {
  if (r.pendingStart) {
    if (type != kRecContourStart) EmitHpglRecord(r, kRecContourStart, r.penX, r.penY);
    r.pendingStart = false;
  }
  if (byMode && r.relative) {
    r.penX += x;
    r.penY += y;
  } else {
    r.penX = x;
    r.penY = y;
  }
  EmitHpglRecord(r, type, r.penX, r.penY);
}

// --- numbers and points ------------------------------------------------------------------

// Skips at most 39 other characters, then takes at most 39 number characters.
// No number, or one that does not convert, gives 0 and stops the reading.
double ReadHpglNumber(THpglReader& r) {
  for (int skipped = 0; r.pos < r.size && !IsHpglNumberChar(r.chunk[r.pos]) && skipped < kHpglNumberRun; ++skipped)
    ++r.pos;
  const int32_t from = r.pos;
  while (r.pos < r.size && IsHpglNumberChar(r.chunk[r.pos]) && r.pos - from < kHpglNumberRun) ++r.pos;
  const std::string_view text(reinterpret_cast<const char*>(r.chunk) + from, size_t(r.pos - from));
  if (text.empty()) {
    r.stop = true;
    return 0;
  }
  int16_t code = 0;
  const float value = ParseRealValueText(text, code);
  if (code != 0) {
    r.stop = true;
    return 0;
  }
  return value;
}

void ReadHpglPoint(THpglReader& r, double& x, double& y) {
  x = ReadHpglNumber(r) * r.unit;
  if (r.pos < r.size) ++r.pos;  // the separator
  y = ReadHpglNumber(r) * r.unit;
}

// --- arcs, circles, rectangles ---------------------------------------------------------------

// Segments per radian: the chord angle that follows, or the arc resolution setting.
double HpglArcResolution(THpglReader& r) {
  if (r.pos < r.size) {
    const uint8_t c = r.chunk[r.pos];
    if (c == ' ' || c == '\n' || c == '\r' || c == ',' || c == ';') ++r.pos;
  }
  if (r.pos < r.size && IsHpglNumberChar(r.chunk[r.pos])) {
    const double chord = ReadHpglNumber(r);
    const double n = chord == 0 ? kHpglMostSegments : kHpglChordFactor / chord;
    return std::nearbyint(std::clamp(n, kHpglLeastSegments, kHpglMostSegments));
  }
  return double(ArcResolution);
}

void EmitHpglArcPoint(THpglReader& r, uint8_t type, double cx, double cy, double radius, double a) {
  EmitHpglRecord(r, type, cx + radius * std::cos(a), cy + radius * std::sin(a));
}

// More than one turn draws one whole turn and the rest, so that the output
// stays bounded and ends where the sweep ends.
double BoundHpglSweep(double sweep) {
  if (!std::isfinite(sweep)) return 0;
  if (std::fabs(sweep) <= kHpglTwoPi) return sweep;
  return std::copysign(kHpglTwoPi + std::fmod(std::fabs(sweep), kHpglTwoPi), sweep);
}

void DrawHpglArcPoints(THpglReader& r, double cx, double cy, double radius, double a0, double sweep, double n,
                       bool startMove) {
  if (r.pendingStart) {
    EmitHpglRecord(r, kRecContourStart, r.penX, r.penY);
    r.pendingStart = false;
  }
  sweep = BoundHpglSweep(sweep);
  if (sweep * n < 0) n = -n;
  if (startMove) EmitHpglArcPoint(r, kRecContourStart, cx, cy, radius, a0);
  const double steps = std::fabs(sweep * n);
  if (steps > 2) {
    const int64_t count = int64_t(std::nearbyint(steps));
    for (int64_t k = 1; k < count; ++k) EmitHpglArcPoint(r, kRecLinePoint, cx, cy, radius, a0 + double(k) / n);
  } else {
    EmitHpglArcPoint(r, kRecLinePoint, cx, cy, radius, a0 + sweep / 2);
  }
  r.penX = cx + radius * std::cos(a0 + sweep);
  r.penY = cy + radius * std::sin(a0 + sweep);
  EmitHpglRecord(r, kRecLinePoint, r.penX, r.penY);
}

// The angle of (x, y) seen from the centre, 0 .. 2 pi.
double AngleAboutCentre(double x, double y, double cx, double cy, double radius) {
  const double f = std::clamp((x - cx) / radius, -1.0, 1.0);
  const double a = std::acos(f);
  return y < cy ? kHpglTwoPi - a : a;
}

void ReadHpglArc(THpglReader& r, bool relative) {
  double cx = 0, cy = 0;
  ReadHpglPoint(r, cx, cy);
  if (relative) cx += r.penX, cy += r.penY;
  const double radius = std::hypot(r.penX - cx, r.penY - cy);
  const double degrees = ReadHpglNumber(r) / (r.hundredths ? 100.0 : 1.0);
  const double sweep = degrees * std::numbers::pi / 180.0;
  const double n = HpglArcResolution(r);
  if (r.stop || radius == 0 || !std::isfinite(radius)) return;  // the pen on the centre draws nothing
  DrawHpglArcPoints(r, cx, cy, radius, AngleAboutCentre(r.penX, r.penY, cx, cy, radius), sweep, n, false);
}

void ReadHpglThreePointArc(THpglReader& r, bool relative) {
  double mx = 0, my = 0, ex = 0, ey = 0;
  ReadHpglPoint(r, mx, my);
  ReadHpglPoint(r, ex, ey);
  if (relative) mx += r.penX, my += r.penY, ex += r.penX, ey += r.penY;
  const double n = HpglArcResolution(r);
  if (r.stop) return;
  const double sx = r.penX;
  double sy = r.penY;
  const double turn = (mx - sx) * (ey - sy) - (my - sy) * (ex - sx);
  if (turn == 0) return;  // collinear: nothing drawn, the pen stays
  double dx1 = mx - sx, dy1 = my - sy, dx2 = ex - sx, dy2 = ey - sy;
  for (int raises = 0; dy1 == 0 || dy2 == 0; ++raises) {
    if (raises == kHpglRaiseLimit) return;
    sy += kHpglRaiseStep;
    dy1 = my - sy;
    dy2 = ey - sy;
  }
  const double m1 = dx1 / dy1, m2 = dx2 / dy2;
  if (m1 == m2) return;  // collinear: nothing drawn, the pen stays
  const double cx = (m2 * (sx + dx2 / 2) + dy2 / 2 - dy1 / 2 - m1 * (sx + dx1 / 2)) / (m2 - m1);
  const double cy = sy + dy1 / 2 + m1 * (sx + dx1 / 2 - cx);
  const double radius = std::hypot(sx - cx, sy - cy);
  if (radius == 0 || !std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  const double a0 = AngleAboutCentre(sx, sy, cx, cy, radius);
  const double ae = AngleAboutCentre(ex, ey, cx, cy, radius);
  double sweep = turn > 0 ? ae - a0 + kHpglTwoPi : ae - a0 - kHpglTwoPi;
  if (sweep > kHpglTwoPi) sweep -= kHpglTwoPi;
  if (sweep < -kHpglTwoPi) sweep += kHpglTwoPi;
  DrawHpglArcPoints(r, r.penX - radius * std::cos(a0), r.penY - radius * std::sin(a0), radius, a0, sweep, n, false);
}

void ReadHpglCircle(THpglReader& r) {
  const double radius = ReadHpglNumber(r) * r.unit;
  const double n = HpglArcResolution(r);
  if (r.stop) return;
  const double cx = r.penX, cy = r.penY;
  DrawHpglArcPoints(r, cx, cy, radius, 0, kHpglTwoPi, n, true);
  r.penX = cx;
  r.penY = cy;
}

void ReadHpglRectangle(THpglReader& r, bool relative) {
  double x2 = 0, y2 = 0;
  ReadHpglPoint(r, x2, y2);
  const double x1 = r.penX, y1 = r.penY;
  if (relative) x2 += x1, y2 += y1;
  if (r.stop || !r.penDown) return;
  AppendHpglPoint(r, kRecLinePoint, x2, y1, false);
  AppendHpglPoint(r, kRecLinePoint, x2, y2, false);
  AppendHpglPoint(r, kRecLinePoint, x1, y2, false);
  AppendHpglPoint(r, kRecLinePoint, x1, y1, false);
}

// --- pens and the list of skipped instructions ---------------------------------------------

void SelectHpglPenLayer(THpglReader& r) {
  double p = 0;
  if (r.pos < r.size && IsHpglNumberChar(r.chunk[r.pos])) {
    const double number = std::nearbyint(ReadHpglNumber(r));
    // A pen beyond the layers draws nowhere: its points are dropped.
    if (!r.stop && number > double(HighestLayer)) {
      r.penBeyondLayers = true;
      return;
    }
    p = number;
  }
  if (!r.stop && p > 0) r.penBeyondLayers = false;
  if (r.stop || p <= 0 || int(p) - 1 == r.layer) return;
  r.layer = int16_t(p - 1);
  if (!ChooseHpglFile(r, BuildLayerFileName(r.layer))) {
    r.stop = true;
    return;
  }
  r.pendingStart = true;
}

void ListIgnoredHpglMnemonic(THpglReader& r, const char (&name)[3]) {
  if (r.ignored.empty()) ShowPromptLine(0, GetMessageText(kMsgHpglIgnored, -39), 261, 274);
  if (r.ignored.size() >= kHpglListKept) return;  // full: the screen shows it already
  r.ignored += std::string(name, 2) + ";";
  const int w = std::max(1, ClientWidth() / 8 - 3);
  std::string shown = r.ignored;
  if (int(shown.size()) > w) shown = shown.substr(shown.size() - size_t(w + 1));
  DrawCellButton(1, 2, shown, false, 274, 261);
}

bool EndsHpglSkip(const THpglReader& r, THpglSkip mode, uint8_t c) {
  switch (mode) {
    case THpglSkip::kToLabelEnd: return c == r.labelEnd;
    case THpglSkip::kToLetter: return IsHpglLetter(c);
    case THpglSkip::kToSemicolon: return c == ';';
    case THpglSkip::kToTerminator: return c == ';' || c == ' ' || c == '\r' || c == '\n';
    case THpglSkip::kToColon: return c == ':';
    case THpglSkip::kNone: return true;
  }
  return true;
}

// Skips up to the character the mode looks for (a colon is eaten). At the
// end of a chunk that is not the file's last the skip goes on after the
// refill; at the end of the file an unfinished device instruction stops.
void SkipHpgl(THpglReader& r, THpglSkip mode) {
  while (r.pos < r.size && !EndsHpglSkip(r, mode, r.chunk[r.pos])) ++r.pos;
  if (r.pos < r.size) {
    if (mode == THpglSkip::kToColon || mode == THpglSkip::kToLabelEnd) ++r.pos;
    r.pendingSkip = THpglSkip::kNone;
  } else if (!r.lastBlock) {
    r.pendingSkip = mode;
  } else {
    r.pendingSkip = THpglSkip::kNone;
    if (mode == THpglSkip::kToColon) r.stop = true;
  }
}

// --- the tokenizer ---------------------------------------------------------------------------

void RunHpglMnemonic(THpglReader& r, const char (&name)[3]) {
  const THpglMnemonic* m = FindHpglMnemonic(name);
  if (m == nullptr) {
    ListIgnoredHpglMnemonic(r, name);
    SkipHpgl(r, THpglSkip::kToTerminator);
    return;
  }
  switch (m->action) {
    case kHpglDoArcCentre: ReadHpglArc(r, m->relative); break;
    case kHpglDoArcThree: ReadHpglThreePointArc(r, m->relative); break;
    case kHpglDoCircle: ReadHpglCircle(r); break;
    case kHpglDoRectangle: ReadHpglRectangle(r, m->relative); break;
    case kHpglDoAbsolute: r.relative = false; break;
    case kHpglDoRelative: r.relative = true; break;
    case kHpglDoPenDown: r.penDown = true; break;
    case kHpglDoPenUp: r.penDown = false; break;
    case kHpglDoSelectPen: SelectHpglPenLayer(r); break;
    case kHpglDoHundredths:
      SkipHpgl(r, THpglSkip::kToLetter);
      r.hundredths = true;
      break;
    case kHpglDoNothing: break;
    case kHpglDoSkipQuiet: SkipHpgl(r, THpglSkip::kToLetter); break;
    case kHpglDoSkipPairs: {
      // Only coordinates that are there are read: "IP;" has none.
      double x = 0, y = 0;
      for (int pair = 0; pair < 2; ++pair) {
        const int32_t at = r.pos;
        if (r.pos < r.size && (r.chunk[r.pos] == ',' || r.chunk[r.pos] == ' ')) ++r.pos;
        if (r.pos >= r.size || !IsHpglNumberChar(r.chunk[r.pos])) {
          r.pos = at;
          break;
        }
        ReadHpglPoint(r, x, y);
      }
      break;
    }
    case kHpglDoSkipOneChar:
      if (r.pos < r.size) ++r.pos;
      break;
    case kHpglDoSkipAndList:
      ListIgnoredHpglMnemonic(r, name);
      SkipHpgl(r, THpglSkip::kToLetter);
      break;
    case kHpglDoList: ListIgnoredHpglMnemonic(r, name); break;
    case kHpglDoListToSemicolon:
      ListIgnoredHpglMnemonic(r, name);
      SkipHpgl(r, THpglSkip::kToSemicolon);
      break;
    case kHpglDoLabel:
      // The label's text is no instruction: read as one it would draw points.
      ListIgnoredHpglMnemonic(r, name);
      SkipHpgl(r, THpglSkip::kToLabelEnd);
      break;
    case kHpglDoTerminator:
      ListIgnoredHpglMnemonic(r, name);
      if (r.pos < r.size && r.chunk[r.pos] != ';') {
        r.labelEnd = r.chunk[r.pos++];
        SkipHpgl(r, THpglSkip::kToLetter);
      } else {
        r.labelEnd = kHpglLabelEnd;
      }
      break;
    case kHpglDoComment: SkipHpgl(r, THpglSkip::kToSemicolon); break;
  }
}

void ScanHpglEscape(THpglReader& r) {
  ++r.pos;  // the ESC
  if (r.pos >= r.size) return;
  const uint8_t c = r.chunk[r.pos];
  if (c == '%') {
    r.pos = std::min(r.pos + 3, r.size);
  } else if (c == 'E') {
    ++r.pos;
  } else if (c == '.') {
    ++r.pos;
    if (r.pos >= r.size) return;
    const uint8_t d = r.chunk[r.pos];
    if (std::strchr("()BEJKLORYZ", d) != nullptr && d != 0) {
      ++r.pos;
    } else if (std::strchr("@HIMN", d) != nullptr && d != 0) {
      SkipHpgl(r, THpglSkip::kToColon);
    }
  }
}

void ScanHpglToken(THpglReader& r) {
  assert(r.pos >= 0 && r.pos < r.size);
  const uint8_t c = r.chunk[r.pos];
  if (IsHpglNumberChar(c)) {
    double x = 0, y = 0;
    ReadHpglPoint(r, x, y);
    if (r.stop) return;
    AppendHpglPoint(r, r.penDown ? kRecLinePoint : kRecContourStart, x, y);
    EatHpglChar(r, ';');
  } else if (IsHpglLetter(c)) {
    const uint8_t second = r.pos + 1 < r.size ? r.chunk[r.pos + 1] : ' ';
    const char name[3] = {char(std::toupper(c)), char(std::toupper(second)), 0};
    r.pos = std::min(r.pos + 2, r.size);
    RunHpglMnemonic(r, name);
    if (r.pendingSkip != THpglSkip::kNone) return;
    EatHpglChar(r, ';');
    EatHpglChar(r, '\r');
    EatHpglChar(r, '\n');
  } else if (c == 27) {
    ScanHpglEscape(r);
  } else {
    ++r.pos;
  }
}

// --- the chunk loop and the entry --------------------------------------------------------------

void ScanHpglChunk(THpglReader& r) {
  if (r.pendingSkip != THpglSkip::kNone) SkipHpgl(r, r.pendingSkip);
  while (!r.stop && r.pendingSkip == THpglSkip::kNone &&
         (r.pos < r.size - kHpglChunkMargin || (r.pos < r.size && r.lastBlock)))
    ScanHpglToken(r);
}

void ReadHpglSource(THpglReader& r, TFileRec& source) {
  int64_t bytesRead = 0;
  for (;;) {
    const int32_t requested = kHpglChunkBytes - r.pos;
    assert(requested > 0);
    // What the steps before left in ErrorCode (a message text read) is no read error.
    ErrorCode = 0;
    const uint16_t got = ReadBlockChecked(source, r.chunk + r.pos, uint16_t(requested));
    const bool failed = ErrorCode != 0;
    if (failed) r.readError = ErrorCode;
    bytesRead += got;
    AdvanceProgressBar(int32_t(std::min<int64_t>(bytesRead, INT32_MAX)));
    r.size = r.pos + got;
    r.lastBlock = got < requested || failed;
    r.pos = 0;
    if (r.size > 0) ScanHpglChunk(r);
    if (r.lastBlock || r.stop) break;
    if (r.pos < r.size) {
      const int32_t tail = r.size - r.pos;
      std::memmove(r.chunk, r.chunk + r.pos, size_t(tail));
      r.pos = tail;
    } else {
      r.pos = 0;
    }
  }
}

}  // namespace

void ReadHpglFile(const std::string& target, const std::string& source) {
  if (source.empty()) return;
  LastHpglRead = THpglReadReport{};
  TPlotterSettings settings{};
  LoadPlotterSettings(settings);
  auto reader = std::make_unique<THpglReader>();
  THpglReader& r = *reader;
  if (std::isfinite(settings.PlotterUnit) && settings.PlotterUnit > 0) r.unit = settings.PlotterUnit;
  EraseMouseCursor();
  if (!ChooseHpglFile(r, target)) return;
  TFileRec file;
  if (OpenExistingFileChecked(file, source, 1, 0)) {
    StartProgressBar(GetFileSizeChecked(file));
    ErrorCode = 0;
    ReadHpglSource(r, file);
    const TErrorCode readError = r.readError;
    FlushHpglFiles(r);
    TImportReport report = StartImportReport(source);
    report.kept = r.written;
    report.outOfRange = r.outOfRange;
    report.beyondLayers = r.beyondLayers;
    // Stopped at the file's end: cut; before it: a value that does not read.
    if (r.stop && r.pos >= r.size && r.lastBlock) report.endedAfter = r.written;
    else if (r.stop) report.badValueAt = r.written + 1;
    ShowImportReport(report);
    if (r.stop) {
      ErrorCode = 1;
    } else {
      ErrorCode = readError;  // a read error stays reported
    }
    WaitForMouseRelease();
    ClearKeyBuffer();
    const TErrorCode kept = ErrorCode;
    CloseFileChecked(file);
    ErrorCode = kept;
  }
  FreeHpglFiles(r);
  LastHpglRead.ignored = r.ignored;
  LastHpglRead.stopped = r.stop;
  LastHpglRead.records = r.written;
  const TErrorCode result = ErrorCode;
  RecountAllLayerRecords();
  ZoomToAll("", 2);
  ErrorCode = result;
}

bool AskHpglSourceFile(std::string& source) {
  source = ChooseFileInKeptFolder(kHpglImportFolderBlock, "", kHpglFileKind, 0);
  return !source.empty();
}

void ImportHpglFile(const std::string& target) {
  std::string source;
  if (AskHpglSourceFile(source)) ReadHpglFile(target, source);
}

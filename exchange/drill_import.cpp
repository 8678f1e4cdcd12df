// Excellon and GerberNC drill files into the layer files.
//
// Sections: numbers; the Excellon lines; the GerberNC lines; the readers;
// the entries.
#include "exchange/drill_import.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "exchange/import_records.h"
#include "frame/import_report.h"
#include "frame/layer_colours.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "ui/file_dialogs.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kDrillImportFolderBlock = 50;
constexpr int kDrillCopyMode = 13;
constexpr int kDrillCrossArm = 1;  // pixels each side of the hole: 3-pixel lines

// --- numbers -----------------------------------------------------------------------

// A coordinate that does not read: the hole has no place and is dropped
// (a hole drilled at 0 instead would lie where the board has none).
constexpr double kNoPlace = std::numeric_limits<double>::quiet_NaN();

bool IsExcellonNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The run of number characters from the first one at or after at; at moves
// behind it. False when the line holds none.
bool TakeExcellonNumber(const std::string& line, size_t& at, std::string& run) {
  while (at < line.size() && !IsExcellonNumberChar(line[at])) ++at;
  if (at >= line.size()) return false;
  const size_t start = at;
  while (at < line.size() && IsExcellonNumberChar(line[at])) ++at;
  run = line.substr(start, at - start);
  return true;
}

// An optional sign and digits only; anything else gives false.
bool ParseWholeNumber(const std::string& text, double& value) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size()) return false;
  double v = 0;
  for (; at < text.size(); ++at) {
    if (!IsDigitChar(text[at])) return false;
    v = v * 10 + (text[at] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// An optional sign, digits with one decimal point.
bool ParseDecimalNumber(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first < last && *first == '+') ++first;
  if (first == last) return false;
  double v = 0;
  const auto [end, error] = std::from_chars(first, last, v, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Digits of a whole coordinate in both fixed forms (2.4 inches, 3.3 mm).
constexpr int kExcellonFixedDigits = 6;

// An Excellon coordinate in millimetres: integers count file units (with
// leading zeros kept, the digits missing at the right are zeros), a number
// with a decimal point is a decimal in the file's own unit (mm, or inches
// for INCH). Anything else is no place: NaN.
double ExcellonCoordinate(const std::string& run, double unit, bool leadingZeros) {
  double v = 0;
  if (run.find('.') == std::string::npos) {
    v = ParseWholeNumber(run, v) ? v * unit : kNoPlace;
    if (leadingZeros) {
      const auto digits = std::count_if(run.begin(), run.end(), IsDigitChar);
      v *= std::pow(10.0, double(kExcellonFixedDigits - digits));
    }
  } else {
    v = !ParseDecimalNumber(run, v) ? kNoPlace : unit == kExcellonInchUnit ? v * 25.4 : v;
  }
  return v;  // one beyond every work area drops its hole in the sink
}

// A GerberNC coordinate: up to 3 integer digits, up to 4 fraction digits; a
// "-" right before the digits keeps the sign. A part that is no integer (a
// "." in it) is no place: NaN.
bool TakeGerberNumber(const std::string& line, size_t& at, double& value) {
  while (at < line.size() && !IsDigitChar(line[at]) && line[at] != '.') ++at;
  if (at >= line.size()) return false;
  const bool negative = at > 0 && line[at - 1] == '-';
  const size_t start = at;
  while (at < line.size() && (IsDigitChar(line[at]) || line[at] == '.')) ++at;
  const std::string run = line.substr(start, at - start);
  const std::string whole = run.substr(0, 3);
  const std::string fraction = run.size() > 3 ? run.substr(3, 4) : std::string();
  double i = 0, f = 0;
  value = kNoPlace;
  if (!ParseWholeNumber(whole, i)) return true;
  if (!fraction.empty()) {
    if (!ParseWholeNumber(fraction, f)) return true;
    f /= std::pow(10.0, double(fraction.size()));
  }
  value = negative ? -(i + f) : i + f;
  return true;
}

// -1 for a tool beyond the layers: its holes are dropped.
int32_t DrillLayerOf(double toolNumber, int32_t highestLayer) {
  if (toolNumber - 1 > double(std::max(highestLayer, 0))) return -1;
  const double layer = std::clamp(toolNumber - 1, 0.0, double(std::max(highestLayer, 0)));
  return int32_t(layer);
}

bool StartsWith(const std::string& line, size_t at, const char* word) {
  return line.compare(at, std::strlen(word), word) == 0;
}

// "INCH" or "METRIC" with its zero form (",LZ" or ",TZ") on the same line.
void SetExcellonUnit(TExcellonState& state, double unit, const std::string& line) {
  state.unit = unit;
  state.leadingZeros = line.find(",LZ") != std::string::npos;
}

}  // namespace

// --- the Excellon lines -------------------------------------------------------------

void ReadExcellonLine(TExcellonState& state, const std::string& line, int32_t highestLayer, TDrillSink& sink) {
  size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  bool hole = false, badX = false, badY = false;
  std::string run;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '%') {
      state.headerOver = true;
      break;
    }
    if (c == 'I') {
      if (StartsWith(line, at, "INCH")) SetExcellonUnit(state, kExcellonInchUnit, line);
      break;
    }
    if (c == 'M') {
      if (StartsWith(line, at, "METRIC")) SetExcellonUnit(state, kExcellonMetricUnit, line);
      if (StartsWith(line, at, "M30") || StartsWith(line, at, "M00")) state.programEnd = true;
      break;  // an M number is read and ignored: nothing else on its line counts
    }
    if (c == 'T') {
      if (!state.headerOver) break;
      ++at;
      if (!TakeExcellonNumber(line, at, run)) break;
      double n = 0;
      if (!ParseWholeNumber(run, n)) n = 0;
      if (n >= 1) sink.Layer(DrillLayerOf(n, highestLayer));
      continue;
    }
    if (c == 'X' || c == 'Y') {
      ++at;
      if (!TakeExcellonNumber(line, at, run)) break;
      // A value that does not read leaves the modal one for the next hole.
      const double v = ExcellonCoordinate(run, state.unit, state.leadingZeros);
      if (std::isnan(v)) (c == 'X' ? badX : badY) = true;
      else (c == 'X' ? state.x : state.y) = v;
      hole = true;
      continue;
    }
    break;
  }
  if (hole) sink.Hole(badX ? kNoPlace : state.x, badY ? kNoPlace : state.y);
}

// --- the GerberNC lines -------------------------------------------------------------

void ReadGerberDrillLine(TGerberDrillState& state, const std::string& line, int32_t highestLayer, TDrillSink& sink) {
  size_t at = 0;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size()) return;
  const char c = line[at];
  if (c == '%') {
    state.headerOver = true;
  } else if (c == 'T' && state.headerOver) {
    double n = 0;
    if (TakeGerberNumber(line, ++at, n)) {
      if (std::isnan(n)) n = 0;  // a tool number that does not read: the first tool
      sink.Layer(DrillLayerOf(std::max(n, 1.0), highestLayer));
    }
  } else if (c == 'X') {
    // Both coordinates are new on every line: one missing is no place.
    double x = kNoPlace, y = kNoPlace;
    ++at;
    TakeGerberNumber(line, at, x);
    TakeGerberNumber(line, at, y);
    sink.Hole(x, y);
  }
}

void ReadDrillText(const std::string& text, bool excellon, int32_t highestLayer, TDrillSink& sink) {
  TExcellonState excellonState;
  TGerberDrillState gerberState;
  size_t at = 0;
  std::string line;
  while (NextTextLineOf(text, at, line, kDrillLineMax)) {
    if (excellon) {
      ReadExcellonLine(excellonState, line, highestLayer, sink);
    } else {
      ReadGerberDrillLine(gerberState, line, highestLayer, sink);
    }
  }
}

// --- the readers ----------------------------------------------------------------------

namespace {

void DrawDrillCross(double x, double y) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(float(x), float(y), sx, sy);
  MoveToScreenPoint(sx - kDrillCrossArm, sy);
  LineToScreenPoint(sx + kDrillCrossArm + 1, sy);
  MoveToScreenPoint(sx, sy - kDrillCrossArm);
  LineToScreenPoint(sx, sy + kDrillCrossArm + 1);
}

// The holes kept and dropped: beyond every work area, or drilled by a tool
// beyond the layers (until the next tool within them).
struct TDrillCounts {
  int64_t kept = 0, outOfRange = 0, beyondLayers = 0, noPlace = 0;
  int64_t noPlaceAt = -1;  // the first hole (from 1) whose coordinate does not read
  bool toolBeyond = false;
  int64_t Holes() const { return kept + outOfRange + beyondLayers + noPlace; }
};

void AddDrillPoint(TImportRecords& out, TDrillCounts& counts, double x, double y) {
  if (counts.toolBeyond) {
    ++counts.beyondLayers;
    return;
  }
  if (std::isnan(x) || std::isnan(y)) {
    if (counts.noPlaceAt < 0) counts.noPlaceAt = counts.Holes() + 1;
    ++counts.noPlace;
    return;
  }
  if (!ImportPointFits(x, y)) {
    ++counts.outOfRange;
    return;
  }
  DrawDrillCross(x, y);
  AddImportRecord(out, TVectorRecord{kRecContourStart, float(x), float(y), 0});
  AddImportRecord(out, TVectorRecord{kRecLinePoint, float(x), float(y), 0});
  ++counts.kept;
}

// The records and counts of one drill file; a tool change takes the tool's
// pen colour and then goes where the format puts a tool's holes.
struct TDrillFileSink : TDrillSink {
  TImportRecords out;
  TDrillCounts counts;
  void Hole(double x, double y) override { AddDrillPoint(out, counts, x, y); }
  void Layer(int32_t layer) override {
    counts.toolBeyond = layer < 0;
    if (layer < 0) return;
    SetPenColor(MapLayerToColorIndex(layer));
    TakeToolLayer(layer);
  }
  virtual void TakeToolLayer(int32_t layer) = 0;
};

// Excellon: tool changes are layer changes in the one target.
struct TExcellonFileSink final : TDrillFileSink {
  void TakeToolLayer(int32_t layer) override { AddImportRecord(out, TVectorRecord{kRecLayer, float(layer), 0, 0}); }
};

// GerberNC: tool changes switch the target to the tool's layer file.
struct TGerberFileSink final : TDrillFileSink {
  void TakeToolLayer(int32_t layer) override { SwitchImportTarget(out, BuildLayerFileName(layer)); }
};

void ReadDrillFile(const std::string& source, bool excellon, TDrillSink& sink, TImportRecords& out,
                   const TDrillCounts& counts) {
  TImportTextLines lines;
  if (!OpenImportTextLines(lines, source)) return;
  EraseMouseCursor();
  out.draw = false;  // the holes are drawn as crosses
  SetDrawColorAndMode(kDrillCopyMode, GetCurrentLayerColour());
  StartProgressBar(int32_t(std::min<int64_t>(GetFileSizeChecked(lines.file), INT32_MAX)));
  TExcellonState excellonState;
  TGerberDrillState gerberState;
  std::string line;
  int64_t done = 0;
  while (!out.failed && NextImportTextLine(lines, line, kDrillLineMax)) {
    done += int64_t(line.size()) + 2;
    AdvanceProgressBar(int32_t(std::min<int64_t>(done, INT32_MAX)));
    if (excellon) {
      ReadExcellonLine(excellonState, line, HighestLayer, sink);
    } else {
      ReadGerberDrillLine(gerberState, line, HighestLayer, sink);
    }
  }
  CloseImportTextLines(lines);
  TImportReport report = StartImportReport(source);
  report.kept = counts.kept;
  report.outOfRange = counts.outOfRange;
  report.beyondLayers = counts.beyondLayers;
  report.badValueAt = counts.noPlaceAt;
  // An Excellon program ends with M30 (or M00): without it the file is cut.
  if (excellon && !out.failed && !excellonState.programEnd) report.endedAfter = counts.Holes();
  ShowImportReport(report);
}

void EndDrillImport() {
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

std::string AskDrillFile() {
  return ChooseFileInKeptFolder(kDrillImportFolderBlock, ".NCD", 0, 0);
}

}  // namespace

void ReadExcellonFile(const std::string& source, const std::string& target) {
  TExcellonFileSink sink;
  if (!OpenImportTarget(sink.out, target)) return;
  ReadDrillFile(source, true, sink, sink.out, sink.counts);
  CloseImportTarget(sink.out);
  EndDrillImport();
}

void ReadGerberDrillFile(const std::string& source) {
  TGerberFileSink sink;
  if (!OpenImportTarget(sink.out, BuildLayerFileName(0))) return;
  ReadDrillFile(source, false, sink, sink.out, sink.counts);
  CloseImportTarget(sink.out);
  EndDrillImport();
}

// --- the entries ----------------------------------------------------------------------

void ImportExcellonDrills(const std::string& fileName) {
  const std::string source = AskDrillFile();
  if (!source.empty()) ReadExcellonFile(source, fileName);
}

void ImportGerberDrills(const std::string&) {
  const std::string source = AskDrillFile();
  if (!source.empty()) ReadGerberDrillFile(source);
}

// The DXF export.
//
// Sections: numbers (exact rounding, digits, the short road of float
// coordinates); the output buffer; number lines and the kept lines of a
// value; layers and entity heads; lines, arcs, vertices and polylines; the
// export run.
#include "exchange/dxf_export.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/decimal_text.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"

namespace {

constexpr int16_t kOutputFolderBlock = 11;
constexpr int kOwnExtensionDialogKind = 10;
constexpr int16_t kMsgDecimals = 1890;
constexpr int16_t kMsgMode = 1891;
constexpr int16_t kMsgSettingsTitle = 1892;
constexpr int kMinDecimals = 3;
constexpr int kMaxDecimals = 8;
constexpr int kArcMinDecimals = 4;

constexpr const char* kArcFittedName = "VekAR2.TMP";
constexpr const char* kSnappedCopyName = "VekAR3.TMP";

constexpr uint16_t kReadBlockRecords = 5000;
constexpr double kArcEndTolerance = 0.001;
constexpr double kFullTurnSlack = 1e-5;  // radians
constexpr int kLayerTextMax = 8;

// The number roads of frame/decimal_text, used line by line here.
using decimal_text::OnShortRoad;
using decimal_text::PutFixed;
using decimal_text::PutLongNumber;
using decimal_text::PutShortNumber;
using decimal_text::ScaledMagnitude;
using decimal_text::ShortNumber;
using decimal_text::TShortNumber;


// The output: a buffer written whenever the next line would not fit; the
// first short write stops every later one. Each record's text is formatted
// straight behind the buffer's end mark, into a slack that holds the longest
// one (a polyline's start with two vertices), and the buffer is written up to
// its last whole line once the mark passes its size. The file does not show
// the size; the kernel writes large blocks far faster than small ones.
constexpr size_t kNumberRoom = 78;  // a longer fixed form is left empty
constexpr size_t kRecordTextMax = 1024;

// Written to the temporary of a whole-file save: the user's file is the old
// one until the new one is whole.
struct TDxfOutput {
  TWholeFileSave save;
  std::vector<char> buffer = std::vector<char>(kDxfOutputBufferBytes + kRecordTextMax);
  size_t used = 0;
  bool failed = false;
};

void WriteOut(TDxfOutput& out, size_t count) {
  if (count == 0 || out.failed) return;
  if (!PutWholeFileBytes(out.save, out.buffer.data(), uint32_t(count))) out.failed = true;
}

// Writes the whole lines that fit into the buffer once it is full and keeps
// the rest; afterwards at most the buffer's size is held.
void Drain(TDxfOutput& out) {
  while (out.used > kDxfOutputBufferBytes) {
    size_t cut = kDxfOutputBufferBytes;
    while (cut > 0 && out.buffer[cut - 1] != '\n') --cut;
    if (cut == 0) cut = kDxfOutputBufferBytes;  // no line end: cannot happen, lines are short
    WriteOut(out, cut);
    std::memmove(out.buffer.data(), out.buffer.data() + cut, out.used - cut);
    out.used -= cut;
  }
}

void Flush(TDxfOutput& out) {
  Drain(out);
  WriteOut(out, out.used);
  out.used = 0;
}

// A constant text (lines with their CR LF) copied at p.
template <size_t N>
char* Put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// A short number's line with D decimals. Up to 5 decimals the point, the
// decimals and CR LF fit the tail's word: the CR LF goes into it, and the
// line is two stores, not three.
template <int D>
[[gnu::always_inline]] inline TShortNumber DxfShortLine(uint64_t whole, bool negative) {
  TShortNumber line = ShortNumber(whole, D, negative);
  if constexpr (D + 3 <= 8) line.tail |= uint64_t(0x0A0D) << (8 * (D + 1));  // behind the point and the digits
  return line;
}

template <int D>
[[gnu::always_inline]] inline char* PutDxfShortLine(char* p, const TShortNumber& line) {
  if constexpr (D + 3 <= 8) {
    std::memcpy(p, &line.head, 8);
    std::memcpy(p + line.split, &line.tail, 8);
    return p + line.length;
  } else {
    return PutShortNumber(p, line);
  }
}

// A number's line: its text and CR LF. On the short road the line is also
// given back in kept, else kept.length is 0.
template <int D>
[[gnu::always_inline]] inline char* PutNumberLine(char* p, double value, TShortNumber& kept) {
  uint64_t whole = 0;
  kept.length = 0;
  if (!ScaledMagnitude(value, D, whole)) [[unlikely]] {
    p = PutFixed(p, p + kNumberRoom, value, D);
  } else if (OnShortRoad(whole, D)) [[likely]] {
    // Stored from registers, then kept field by field: stores through p
    // might alias kept, and a copy of the whole might read back the parts.
    const TShortNumber line = DxfShortLine<D>(whole, std::signbit(value));
    p = PutDxfShortLine<D>(p, line);
    kept.head = line.head;
    kept.tail = line.tail;
    kept.split = line.split;
    kept.length = line.length;
    return p;
  } else {
    p = PutLongNumber(p, whole, D, std::signbit(value));
  }
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// No value written has these bits, a NaN's: damaged records are left out,
// and arithmetic on finite values gives no NaN with this payload.
constexpr uint64_t kDxfNoKeptBits = 0x7FF8DEAD00000000ull;

// The line last written for one value of the entities: a LINE starts where
// the one before ended, paths run along an axis or at one depth, arcs share
// radii and angles, so the same value comes again and again; its line is
// stored again, not formatted.
struct TAxisText {
  uint64_t bits = kDxfNoKeptBits;  // of the value written; kDxfNoKeptBits when its line is not kept
  TShortNumber line;
};

// The layer line: its name and CR LF (copied as 16 bytes, used up to
// layerLength); pointLayer holds it with the " 10" line that follows it in
// every LINE, VERTEX and ARC.
struct TDxfLayerLines {
  std::array<char, 16> layer{}, pointLayer{};
  size_t layerLength = 0, pointLayerLength = 0;
};

// What the entities read and change from record to record. A block of
// records works on its own copy, a local whose address no store reaches:
// the text stores through a char pointer may alias any memory, and the
// values kept here would else be read back after each one.
struct TDxfEntityState {
  double scale = 1.0;
  TDxfLayerLines layer;
  // LINE and VERTEX values of each axis; ARC centre, radius and angles.
  TAxisText xText, yText, zText;
  TAxisText arcTexts[5];
  // Mode 1: the current point and the after-arc flag.
  double curX = 0, curY = 0;
  bool afterArc = false;
  // Mode 2: 0 start, 1 after a move, 2 after a point.
  int state = 0;
};

struct TDxfWriter {
  TDxfOutput out;
  TDxfEntityState entities;
};

TDxfLayerLines DxfLayerLines(int64_t number) {
  TDxfLayerLines w;
  char text[24];
  const size_t length = std::min<size_t>(size_t(std::to_chars(text, text + sizeof text, number).ptr - text), kLayerTextMax);
  std::memcpy(w.layer.data(), text, length);
  w.layer[length] = '\r';
  w.layer[length + 1] = '\n';
  w.layerLength = length + 2;
  static_assert(kLayerTextMax + 2 + 5 <= sizeof w.pointLayer);
  w.pointLayer = w.layer;
  std::memcpy(w.pointLayer.data() + w.layerLength, " 10\r\n", 5);
  w.pointLayerLength = w.layerLength + 5;
  return w;
}

// A layer record's number; a broken record names no layer and keeps it.
// Given back by value, not through a reference: the block's state stays a
// local no pointer reaches.
[[gnu::noinline]] TDxfLayerLines NewDxfLayerLines(const TDxfLayerLines& kept, float value) {
  if (!std::isfinite(value)) return kept;
  // Half to even, as every rounding of a stored value.
  const double rounded = std::clamp(std::nearbyint(double(value)), -9999999.0, 99999999.0);
  return DxfLayerLines(int64_t(rounded));
}

// A path header's layer record names the layer of the block's paths (its z
// holds the whole number). The tool record 157 that follows carries the
// tool's change station, which is no layer: a plot whose pens became layers
// 0 and 1 would otherwise go out with every entity on the station's number.
[[gnu::noinline]] TDxfLayerLines PathHeaderLayerLines(const TDxfLayerLines& kept, const TVectorRecord& r) {
  const int32_t layer = GetRecordZInt(r);
  if (layer < 0 || layer > 9999999) return kept;  // not a layer number: a damaged header
  return DxfLayerLines(layer);
}

// "  0", the entity's name (with its CR LF), "  8" and the layer.
template <size_t N>
char* PutHead(const TDxfEntityState& w, char* p, const char (&entity)[N]) {
  p = Put(p, "  0\r\n");
  p = Put(p, entity);
  p = Put(p, "  8\r\n");
  std::memcpy(p, w.layer.layer.data(), w.layer.layer.size());
  return p + w.layer.layerLength;
}

// The head of a LINE, VERTEX or ARC up to its " 10" line: the constant lines
// before the layer in one copy (head: "  0", the name, "  8"), then the
// layer with " 10" in another.
template <size_t N>
[[gnu::always_inline]] inline char* PutDxfPointHead(const TDxfEntityState& w, char* p, const char (&head)[N]) {
  p = Put(p, head);
  std::memcpy(p, w.layer.pointLayer.data(), w.layer.pointLayer.size());
  return p + w.layer.pointLayerLength;
}

// A value with its CR LF with D decimals, stored again when it repeats the
// last one kept in text (the same bits: 0 and -0 differ). The writers below
// take D as a template argument, so that every number is formatted in the
// record loop itself, not through a call per value.
template <int D>
[[gnu::always_inline]] inline char* PutKeptNumber(TAxisText& text, char* p, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if (bits == text.bits) return PutDxfShortLine<D>(p, text.line);
  p = PutNumberLine<D>(p, value, text.line);
  text.bits = text.line.length != 0 ? bits : kDxfNoKeptBits;
  return p;
}

// ARC values take at least four decimals.
constexpr int DxfArcDecimals(int decimals) { return std::max(decimals, kArcMinDecimals); }

template <int D>
[[gnu::always_inline]] inline char* PutLineEntity(TDxfEntityState& w, char* p, double x1, double y1, double x2,
                                                  double y2) {
  p = PutDxfPointHead(w, p, "  0\r\nLINE\r\n  8\r\n");
  p = PutKeptNumber<D>(w.xText, p, x1 * w.scale);
  p = Put(p, " 20\r\n");
  p = PutKeptNumber<D>(w.yText, p, y1 * w.scale);
  p = Put(p, " 11\r\n");
  p = PutKeptNumber<D>(w.xText, p, x2 * w.scale);
  p = Put(p, " 21\r\n");
  return PutKeptNumber<D>(w.yText, p, y2 * w.scale);
}

template <int D>
[[gnu::always_inline]] inline char* PutVertex(TDxfEntityState& w, char* p, double x, double y, double z, bool zeroZ) {
  p = PutDxfPointHead(w, p, "  0\r\nVERTEX\r\n  8\r\n");
  p = PutKeptNumber<D>(w.xText, p, x * w.scale);
  p = Put(p, " 20\r\n");
  p = PutKeptNumber<D>(w.yText, p, y * w.scale);
  p = Put(p, " 30\r\n");
  if (zeroZ) return Put(p, "0.0\r\n");
  return PutKeptNumber<D>(w.zText, p, z * w.scale);
}

bool Finite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z); }

// An ARC from the current point; the point moves to its end.
template <int D>
[[gnu::always_inline]] inline char* PutArcEntity(TDxfEntityState& w, char* p, const TVectorRecord& r) {
  const double radius = r.x, start = r.y;
  double sweep = r.z;
  // A full turn stored as a float is a little more than 2 pi; written so,
  // a reader takes the angles modulo 360 and sees a speck, not a circle.
  if (std::fabs(sweep) >= 2.0 * std::numbers::pi - kFullTurnSlack) sweep = std::copysign(2.0 * std::numbers::pi, sweep);
  const double cx = w.curX - radius * std::cos(start);
  const double cy = w.curY - radius * std::sin(start);
  double a = start * 180.0 / std::numbers::pi;
  double b = (start + sweep) * 180.0 / std::numbers::pi;
  if (a > b) std::swap(a, b);  // a clockwise arc covers the same points counter-clockwise
  p = PutDxfPointHead(w, p, "  0\r\nARC\r\n  8\r\n");
  p = PutKeptNumber<DxfArcDecimals(D)>(w.arcTexts[0], p, cx * w.scale);
  p = Put(p, " 20\r\n");
  p = PutKeptNumber<DxfArcDecimals(D)>(w.arcTexts[1], p, cy * w.scale);
  p = Put(p, " 30\r\n0.0\r\n 40\r\n");
  p = PutKeptNumber<DxfArcDecimals(D)>(w.arcTexts[2], p, radius * w.scale);
  p = Put(p, " 50\r\n");
  p = PutKeptNumber<DxfArcDecimals(D)>(w.arcTexts[3], p, a);
  p = Put(p, " 51\r\n");
  p = PutKeptNumber<DxfArcDecimals(D)>(w.arcTexts[4], p, b);
  w.curX = cx + radius * std::cos(start + sweep);
  w.curY = cy + radius * std::sin(start + sweep);
  w.afterArc = true;
  return p;
}

// A layer record (a new layer or a path header's) sets the layer the next
// entities go on; other records are left to the caller.
inline void TakeDxfLayerRecord(TDxfEntityState& w, const TVectorRecord& r) {
  if (r.type == 128) w.layer = NewDxfLayerLines(w.layer, r.x);
  else if (r.type == kRecPathLayer) w.layer = PathHeaderLayerLines(w.layer, r);
}

// One record of mode 1 at p; gives the end of its text.
template <int D>
[[gnu::always_inline]] inline char* PutDxfLinesAndArcsRecord(TDxfEntityState& w, char* p, const TVectorRecord& r) {
  switch (r.type) {
    case 11:
      w.curX = r.x;
      w.curY = r.y;
      break;
    case 10:
    case 12:
      if (w.afterArc) {
        w.afterArc = false;
        // The point that repeats the arc's end draws no zero-length line.
        if (std::fabs(r.x - w.curX) <= kArcEndTolerance && std::fabs(r.y - w.curY) <= kArcEndTolerance) break;
      }
      p = PutLineEntity<D>(w, p, w.curX, w.curY, r.x, r.y);
      w.curX = r.x;
      w.curY = r.y;
      break;
    case 13:
      p = PutArcEntity<D>(w, p, r);
      break;
    default:
      TakeDxfLayerRecord(w, r);
      break;
  }
  return p;
}

// One record of mode 2 at p; gives the end of its text.
template <int D>
[[gnu::always_inline]] inline char* PutDxfPolylinesRecord(TDxfEntityState& w, char* p, const TVectorRecord& r) {
  switch (r.type) {
    case 11:
      if (w.state == 2) p = PutHead(w, p, "SEQEND\r\n");
      w.state = 1;
      w.curX = r.x;
      w.curY = r.y;
      break;
    case 10:
    case 12:
      if (w.state == 1) {
        p = PutHead(w, p, "POLYLINE\r\n");
        p = Put(p, " 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n");
        p = PutVertex<D>(w, p, w.curX, w.curY, 0.0, true);
      }
      p = PutVertex<D>(w, p, r.x, r.y, r.z, false);
      w.state = 2;
      break;
    default:
      TakeDxfLayerRecord(w, r);
      break;
  }
  return p;
}

// A block of records written in the mode with D decimals; stops at a
// failed write.
template <int Mode, int D>
void PutDxfRecordBlock(TDxfWriter& w, const TVectorRecord* records, size_t count) {
  TDxfEntityState entities = w.entities;
  char* const buffer = w.out.buffer.data();
  char* p = buffer + w.out.used;
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord r = records[i];  // a copy: the stores of the text might alias the records
    if (!Finite(r)) continue;  // a damaged record would put "nan" into the file
    if constexpr (Mode == kDxfPolylines) {
      p = PutDxfPolylinesRecord<D>(entities, p, r);
    } else {
      p = PutDxfLinesAndArcsRecord<D>(entities, p, r);
    }
    if (size_t(p - buffer) > kDxfOutputBufferBytes) [[unlikely]] {
      w.out.used = size_t(p - buffer);
      Drain(w.out);
      p = buffer + w.out.used;
      if (w.out.failed) break;
    }
  }
  w.out.used = size_t(p - buffer);
  w.entities = entities;
}

using TDxfRecordBlockWriter = void (*)(TDxfWriter&, const TVectorRecord*, size_t);
// By the mode (lines and arcs, polylines) and the decimals kMinDecimals to
// kMaxDecimals.
template <int Mode>
constexpr TDxfRecordBlockWriter kDxfRecordBlockWriters[] = {
    PutDxfRecordBlock<Mode, 3>, PutDxfRecordBlock<Mode, 4>, PutDxfRecordBlock<Mode, 5>,
    PutDxfRecordBlock<Mode, 6>, PutDxfRecordBlock<Mode, 7>, PutDxfRecordBlock<Mode, 8>};
static_assert(std::size(kDxfRecordBlockWriters<kDxfLinesAndArcs>) == kMaxDecimals - kMinDecimals + 1);

struct TSettingsBlock {
  uint8_t bytes[kDxfSettingsBlockSize] = {};
};

// A curve that draws and has no entity among LINE and ARC: a Bezier, a
// curve through points, an arc about its centre, an ellipse or circle in
// record form, a builder curve. A lone control point draws nothing.
bool HasNoLineOrArcEntity(const TVectorRecord& r) {
  return r.type == kRecBezierEnd || r.type == kRecSplineStartEnd || r.type == kRecSplinePoint ||
         r.type == kRecArcCentre || r.type == kRecEllipticArc || r.type == kRecCurvePieceEnd;
}

// A polyline has vertices only: the arc from the current point has no form
// there either.
bool HasNoVertexForm(const TVectorRecord& r) { return r.type == kRecArc || HasNoLineOrArcEntity(r); }

}  // namespace

char* WriteDxfNumber(char* first, char* last, double value, int decimals) {
  return WriteDecimalText(first, last, value, decimals);
}

std::string FormatDxfNumber(double value, int decimals) {
  char text[400];
  return std::string(text, WriteDxfNumber(text, text + sizeof text, value, decimals));
}

bool WriteDxfFile(const std::string& vectorFile, const std::string& outputName, int decimals, int mode,
                  double scale) {
  auto w = std::make_unique<TDxfWriter>();
  const int places = std::clamp(decimals, kMinDecimals, kMaxDecimals);
  const TDxfRecordBlockWriter putRecords = mode == kDxfPolylines
                                               ? kDxfRecordBlockWriters<kDxfPolylines>[places - kMinDecimals]
                                               : kDxfRecordBlockWriters<kDxfLinesAndArcs>[places - kMinDecimals];
  w->entities.scale = scale;
  w->entities.layer = DxfLayerLines(int64_t(CurrentLayer));

  std::string source = vectorFile;
  const bool fitted = mode == kDxfLinesAndArcs && GetArcFitTolerance() > 0.0f;
  if (fitted) {
    // A copy or fit that could not read its file whole is no drawing to
    // save: the old file stays and the read's failure is left to tell.
    if (!FitArcsToCopyOfVectorFile(vectorFile, kSnappedCopyName, kArcFittedName, 0, 6.2831855, GetArcFitTolerance(),
                                   10000.0)) {
      return false;
    }
    source = kArcFittedName;
  }

  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec in;
  if (!BeginWholeFileSaveFromRecords(w->out.save, outputName, in, source, kVectorRecordSize)) {
    if (fitted) CreateEmptyFile(kArcFittedName);
    return false;
  }

  w->out.used = size_t(Put(w->out.buffer.data(), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n") - w->out.buffer.data());
  const int32_t fileRecords = GetFileSizeChecked(in);
  const bool sizeKnown = ErrorCode == 0;
  StartProgressBar(fileRecords);
  std::vector<TVectorRecord> records(kReadBlockRecords);
  int32_t done = 0;
  uint16_t got = 0;
  bool stopped = false;
  do {
    got = ReadBlockChecked(in, records.data(), uint16_t(std::min<int32_t>(fileRecords - done, kReadBlockRecords)));
    done += got;
    AdvanceProgressBar(done);
    putRecords(*w, records.data(), got);
    if (got == kReadBlockRecords && CheckEscapeAbort() == 1) stopped = true;  // the file ends where it stopped
  } while (!stopped && got == kReadBlockRecords && !w->out.failed && done < fileRecords);
  if (!w->out.failed && (!sizeKnown || (!stopped && done < fileRecords))) {
    // A read that failed or came short is no drawing's end: a partial file
    // must not replace the old one.
    AbandonWholeFileSaveForRead(w->out.save, in);
    CloseFileChecked(in);
    ResetProgressBar();
    if (fitted) CreateEmptyFile(kArcFittedName);
    return false;
  }
  CloseFileChecked(in);
  if (ErrorCode == 0) ErrorCode = before;

  char* p = w->out.buffer.data() + w->out.used;
  if (mode == kDxfPolylines && w->entities.state == 2) p = PutHead(w->entities, p, "SEQEND\r\n");
  w->out.used = size_t(Put(p, "  0\r\nENDSEC\r\n  0\r\nEOF\r\n") - w->out.buffer.data());
  Flush(w->out);
  const bool saved = FinishWholeFileSave(w->out.save, !w->out.failed);
  ResetProgressBar();
  if (fitted) CreateEmptyFile(kArcFittedName);
  if (!saved) ShowWholeFileSaveFailure(w->out.save);
  return saved;
}

void GetDxfSettings(int& decimals, int& mode) {
  TSettingsBlock block;
  GetParamBlock(kDxfSettingsBlock, block.bytes, kDxfSettingsBlockSize);
  decimals = std::clamp(int(block.bytes[kDxfDecimalsOffset]), kMinDecimals, kMaxDecimals);
  mode = std::clamp(int(block.bytes[kDxfModeOffset]), kDxfLinesAndArcs, kDxfPolylines);
}

bool AskDxfSettings(int& decimals, int& mode) {
  GetDxfSettings(decimals, mode);
  TInputField fields[kInputFieldEntries];
  TInputField& places = fields[0];
  places.caption = GetMessageText(kMsgDecimals, -29);
  places.kind = 'I';
  places.value = float(decimals);
  places.lowerLimit = float(kMinDecimals);
  places.upperLimit = float(kMaxDecimals);
  places.width = 2;
  places.decimals = 0;
  TInputField& kind = fields[1];
  kind.caption = GetMessageText(kMsgMode, -29);
  kind.kind = 'A';
  kind.value = float(mode);
  kind.lowerLimit = 1.0f;
  kind.upperLimit = 2.0f;
  kind.width = 8;
  kind.decimals = 0;
  NewFieldChoiceList(kind.choiceList);
  SetFieldChoiceOption(*kind.choiceList, 1, "LINE/CIR");
  SetFieldChoiceOption(*kind.choiceList, 2, "POLYLINE");
  const uint8_t exitCode = RunInputFormWithPicture(GetMessageText(kMsgSettingsTitle, -29), fields, 2, 0, 0, "");
  if (exitCode == 3) return false;
  auto whole = [](float v, int low, int high) {
    return std::isfinite(v) ? std::clamp(int(std::lround(v)), low, high) : low;
  };
  decimals = whole(places.value, kMinDecimals, kMaxDecimals);
  mode = whole(kind.value, kDxfLinesAndArcs, kDxfPolylines);
  TSettingsBlock block;
  GetParamBlock(kDxfSettingsBlock, block.bytes, kDxfSettingsBlockSize);
  block.bytes[kDxfDecimalsOffset] = uint8_t(decimals);
  block.bytes[kDxfModeOffset] = uint8_t(mode);
  PutParamBlock(kDxfSettingsBlock, block.bytes, kDxfSettingsBlockSize);
  return true;
}

void ExportDxf(const std::string& fileName) {
  const std::string name = ChooseFileInKeptFolder(kOutputFolderBlock, ".DXF", kOwnExtensionDialogKind, 1);
  if (name.empty()) return;
  int decimals = kMinDecimals, mode = kDxfLinesAndArcs;
  if (!AskDxfSettings(decimals, mode)) return;
  // Curves without an entity go out as the points along them, not left out:
  // the file read back draws them, and a polyline runs along an arc instead
  // of straight across it.
  const std::string source = DrawingWithCurvesAsLines(fileName, kArcFittedName,
                                                      mode == kDxfPolylines ? HasNoVertexForm : HasNoLineOrArcEntity);
  if (!source.empty()) WriteDxfFile(source, name, decimals, mode, 1.0);
  if (source != fileName) CreateEmptyFile(kArcFittedName);
}

// The DXF export.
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

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"

namespace {

constexpr int16_t kOutputFolderBlock = 11;
constexpr int kOwnExtensionDialogKind = 10;
constexpr int16_t kMsgDecimals = 1890;
constexpr int16_t kMsgMode = 1891;
constexpr int16_t kMsgSettingsTitle = 1892;
constexpr int kMinDecimals = 3;
constexpr int kMaxDecimals = 8;
constexpr int kArcMinDecimals = 4;

constexpr int16_t kArcToleranceBlock = 0;
constexpr uint16_t kArcToleranceBlockSize = 153;
constexpr int kArcToleranceOffset = 27;
constexpr const char* kArcFittedName = "VekAR2.TMP";
constexpr const char* kSnappedCopyName = "VekAR3.TMP";

constexpr uint16_t kReadBlockRecords = 5000;
constexpr double kArcEndTolerance = 0.001;
constexpr double kFullTurnSlack = 1e-5;  // radians
constexpr int kLayerTextMax = 8;

// The output: a 10000-byte buffer, written whenever the next line would not
// fit; the first short write stops every later one. Each record's text is
// formatted straight behind the buffer's end mark, into a slack that holds
// the longest one (a polyline's start with two vertices), and the buffer is
// written up to its last whole line once the mark passes 10000 bytes.
constexpr size_t kNumberRoom = 78;  // a longer fixed form is left empty
constexpr size_t kRecordTextMax = 1024;

struct TDxfOutput {
  TFileRec file;
  std::array<char, kDxfOutputBufferBytes + kRecordTextMax> buffer{};
  size_t used = 0;
  bool failed = false;
};

void WriteOut(TDxfOutput& out, size_t count) {
  if (count == 0 || out.failed) return;
  const uint16_t written = WriteBlockChecked(out.file, out.buffer.data(), uint16_t(count));
  if (written < count) out.failed = true;
}

// Writes the whole lines that fit into the buffer once it is full and keeps
// the rest; afterwards at most 10000 bytes are held.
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

char* PutNumber(char* p, double value, int decimals) {
  p = WriteDxfNumber(p, p + kNumberRoom, value, decimals);
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

struct TDxfWriter {
  TDxfOutput out;
  int decimals = kMinDecimals;
  int arcDecimals = kArcMinDecimals;
  double scale = 1.0;
  // The layer line: its name and CR LF.
  std::array<char, kLayerTextMax + 2> layer{};
  size_t layerLength = 0;
  // Mode 1: the current point and the after-arc flag.
  double curX = 0, curY = 0;
  bool afterArc = false;
  // Mode 2: 0 start, 1 after a move, 2 after a point.
  int state = 0;
};

void SetLayerText(TDxfWriter& w, int64_t number) {
  char text[24];
  const size_t length = std::min<size_t>(size_t(std::to_chars(text, text + sizeof text, number).ptr - text), kLayerTextMax);
  std::memcpy(w.layer.data(), text, length);
  w.layer[length] = '\r';
  w.layer[length + 1] = '\n';
  w.layerLength = length + 2;
}

void SetLayer(TDxfWriter& w, float value) {
  if (!std::isfinite(value)) return;  // a broken record names no layer
  // Half to even, as every rounding of a stored value.
  const double rounded = std::clamp(std::nearbyint(double(value)), -9999999.0, 99999999.0);
  SetLayerText(w, int64_t(rounded));
}

// "  0", the entity's name (with its CR LF), "  8" and the layer.
template <size_t N>
char* PutHead(const TDxfWriter& w, char* p, const char (&entity)[N]) {
  p = Put(p, "  0\r\n");
  p = Put(p, entity);
  p = Put(p, "  8\r\n");
  std::memcpy(p, w.layer.data(), w.layerLength);
  return p + w.layerLength;
}

char* PutLineEntity(const TDxfWriter& w, char* p, double x1, double y1, double x2, double y2) {
  p = PutHead(w, p, "LINE\r\n");
  p = Put(p, " 10\r\n");
  p = PutNumber(p, x1 * w.scale, w.decimals);
  p = Put(p, " 20\r\n");
  p = PutNumber(p, y1 * w.scale, w.decimals);
  p = Put(p, " 11\r\n");
  p = PutNumber(p, x2 * w.scale, w.decimals);
  p = Put(p, " 21\r\n");
  return PutNumber(p, y2 * w.scale, w.decimals);
}

char* PutVertex(const TDxfWriter& w, char* p, double x, double y, double z, bool zeroZ) {
  p = PutHead(w, p, "VERTEX\r\n");
  p = Put(p, " 10\r\n");
  p = PutNumber(p, x * w.scale, w.decimals);
  p = Put(p, " 20\r\n");
  p = PutNumber(p, y * w.scale, w.decimals);
  p = Put(p, " 30\r\n");
  if (zeroZ) return Put(p, "0.0\r\n");
  return PutNumber(p, z * w.scale, w.decimals);
}

bool Finite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z); }

void HandleLinesAndArcs(TDxfWriter& w, const TVectorRecord& r) {
  switch (r.type) {
    case 11:
      w.curX = r.x;
      w.curY = r.y;
      break;
    case 10:
    case 12: {
      if (w.afterArc) {
        w.afterArc = false;
        // The point that repeats the arc's end draws no zero-length line.
        if (std::fabs(r.x - w.curX) <= kArcEndTolerance && std::fabs(r.y - w.curY) <= kArcEndTolerance) break;
      }
      char* p = w.out.buffer.data() + w.out.used;
      w.out.used = size_t(PutLineEntity(w, p, w.curX, w.curY, r.x, r.y) - w.out.buffer.data());
      w.curX = r.x;
      w.curY = r.y;
      break;
    }
    case 13: {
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
      char* p = w.out.buffer.data() + w.out.used;
      p = PutHead(w, p, "ARC\r\n");
      p = Put(p, " 10\r\n");
      p = PutNumber(p, cx * w.scale, w.arcDecimals);
      p = Put(p, " 20\r\n");
      p = PutNumber(p, cy * w.scale, w.arcDecimals);
      p = Put(p, " 30\r\n0.0\r\n 40\r\n");
      p = PutNumber(p, radius * w.scale, w.arcDecimals);
      p = Put(p, " 50\r\n");
      p = PutNumber(p, a, w.arcDecimals);
      p = Put(p, " 51\r\n");
      p = PutNumber(p, b, w.arcDecimals);
      w.out.used = size_t(p - w.out.buffer.data());
      w.curX = cx + radius * std::cos(start + sweep);
      w.curY = cy + radius * std::sin(start + sweep);
      w.afterArc = true;
      break;
    }
    case 128:
      SetLayer(w, r.x);
      break;
    case 157:
      SetLayer(w, r.z);
      break;
    default:
      break;
  }
}

void HandlePolylines(TDxfWriter& w, const TVectorRecord& r) {
  switch (r.type) {
    case 11:
      if (w.state == 2) w.out.used = size_t(PutHead(w, w.out.buffer.data() + w.out.used, "SEQEND\r\n") - w.out.buffer.data());
      w.state = 1;
      w.curX = r.x;
      w.curY = r.y;
      break;
    case 10:
    case 12: {
      char* p = w.out.buffer.data() + w.out.used;
      if (w.state == 1) {
        p = PutHead(w, p, "POLYLINE\r\n");
        p = Put(p, " 66\r\n1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n");
        p = PutVertex(w, p, w.curX, w.curY, 0.0, true);
      }
      w.out.used = size_t(PutVertex(w, p, r.x, r.y, r.z, false) - w.out.buffer.data());
      w.state = 2;
      break;
    }
    case 128:
      SetLayer(w, r.x);
      break;
    case 157:
      SetLayer(w, r.z);
      break;
    default:
      break;
  }
}

float ArcTolerance() {
  uint8_t block0[kArcToleranceBlockSize] = {};
  GetParamBlock(kArcToleranceBlock, block0, kArcToleranceBlockSize);
  float tolerance = 0;
  std::memcpy(&tolerance, block0 + kArcToleranceOffset, sizeof tolerance);
  return tolerance;
}

struct TSettingsBlock {
  uint8_t bytes[kDxfSettingsBlockSize] = {};
};

}  // namespace

namespace {

constexpr uint64_t Power10(int n) { return n == 0 ? 1 : 10 * Power10(n - 1); }

// "00" to "99" back to back.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[size_t(2 * i)] = char('0' + i / 10);
    pairs[size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return pairs;
}();

// whole / 10^D, the point and the D digits of the rest (room: 32 characters).
template <int D>
char* WriteScaled(char* p, uint64_t whole) {
  constexpr uint64_t kPower = Power10(D);
  p = std::to_chars(p, p + 21, whole / kPower).ptr;
  if constexpr (D > 0) {
    uint64_t rest = whole % kPower;
    *p++ = '.';
    char* q = p + D;
    int n = D;
    for (; n >= 2; n -= 2) {
      q -= 2;
      std::memcpy(q, kDigitPairs.data() + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (n == 1) *--q = char('0' + rest);
    p += D;
  }
  return p;
}

}  // namespace

char* WriteDxfNumber(char* first, char* last, double value, int decimals) {
  static constexpr uint64_t kPowers[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
  decimals = std::clamp(decimals, 0, 9);
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = int((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  // Outside the exact integer road (infinite, not a number, 1e10 and more):
  // the general conversion.
  if (biased == 0x7FF || std::fabs(value) >= 1e10 || last - first < 32) {
    const std::to_chars_result r = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? r.ptr : first;
  }
  // value = mantissa * 2^exponent exactly; the number printed is that value
  // times 10^decimals, rounded to the nearest integer, a tie to even, as the
  // fixed conversion rounds.
  const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  const uint64_t power = kPowers[decimals];
  uint64_t whole = 0;
  // When the value's significant bits and those of 5^decimals fit into 53
  // bits (every float at scale 1), the product in double is exact, and
  // adding and taking away 2^52 rounds it to the integer, a tie to even.
  static constexpr int kFivePowerBits[] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21};
  constexpr double kTwoTo52 = 4503599627370496.0;
  const double product = std::fabs(value) * double(power);
  if (std::countr_zero(mantissa | (uint64_t(1) << 63)) >= kFivePowerBits[decimals] && product < kTwoTo52) {
    whole = uint64_t((product + kTwoTo52) - kTwoTo52);
  } else if (exponent >= 0) {
    whole = (mantissa << exponent) * power;  // below 1e10 * 1e9
  } else if (-exponent < 90) {
    const int shift = -exponent;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * power;  // below 2^83
    whole = uint64_t(product >> shift);
    const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }  // else below 2^-37 times 2^83: far less than half a unit of the last place
  char* p = first;
  if (negative) *p++ = '-';
  switch (decimals) {
    case 0: return WriteScaled<0>(p, whole);
    case 1: return WriteScaled<1>(p, whole);
    case 2: return WriteScaled<2>(p, whole);
    case 3: return WriteScaled<3>(p, whole);
    case 4: return WriteScaled<4>(p, whole);
    case 5: return WriteScaled<5>(p, whole);
    case 6: return WriteScaled<6>(p, whole);
    case 7: return WriteScaled<7>(p, whole);
    case 8: return WriteScaled<8>(p, whole);
    default: return WriteScaled<9>(p, whole);
  }
}

std::string FormatDxfNumber(double value, int decimals) {
  char text[400];
  return std::string(text, WriteDxfNumber(text, text + sizeof text, value, decimals));
}

void WriteDxfFile(const std::string& vectorFile, const std::string& outputName, int decimals, int mode,
                  double scale) {
  auto w = std::make_unique<TDxfWriter>();
  w->decimals = std::clamp(decimals, kMinDecimals, kMaxDecimals);
  w->arcDecimals = std::max(w->decimals, kArcMinDecimals);
  w->scale = scale;
  SetLayerText(*w, int64_t(CurrentLayer));

  std::string source = vectorFile;
  const bool fitted = mode == kDxfLinesAndArcs && ArcTolerance() > 0.0f;
  if (fitted) {
    // The fitter snaps its source to a grid in place: it works on a copy, so
    // the caller's file stays as it is.
    CopyFileBytes(vectorFile, kSnappedCopyName, false);
    FitArcsToVectorFile(kSnappedCopyName, kArcFittedName, 0, 6.2831855, ArcTolerance(), 10000.0);
    CreateEmptyFile(kSnappedCopyName);
    source = kArcFittedName;
  }

  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  AssignFileChecked(w->out.file, outputName);
  if (ErrorCode == 0) RewriteFileChecked(w->out.file, 1);
  if (ErrorCode != 0) {
    if (fitted) CreateEmptyFile(kArcFittedName);
    return;  // reported by the checked wrappers; the error code stays for the dispatcher
  }
  TFileRec in;
  AssignFileChecked(in, source);
  if (ErrorCode == 0) ResetFileChecked(in, kVectorRecordSize, 0);
  if (ErrorCode != 0) {
    CloseFileChecked(w->out.file);  // the empty file stays
    if (fitted) CreateEmptyFile(kArcFittedName);
    return;
  }
  ErrorCode = before;

  w->out.used = size_t(Put(w->out.buffer.data(), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n") - w->out.buffer.data());
  StartProgressBar(GetFileSizeChecked(in));
  std::vector<TVectorRecord> records(kReadBlockRecords);
  int32_t done = 0;
  uint16_t got = 0;
  do {
    got = ReadBlockChecked(in, records.data(), kReadBlockRecords);
    done += got;
    AdvanceProgressBar(done);
    for (uint16_t i = 0; i < got && !w->out.failed; ++i) {
      const TVectorRecord& r = records[i];
      if (!Finite(r)) continue;  // a damaged record would put "nan" into the file
      if (mode == kDxfPolylines) {
        HandlePolylines(*w, r);
      } else {
        HandleLinesAndArcs(*w, r);
      }
      if (w->out.used > kDxfOutputBufferBytes) Drain(w->out);
    }
    if (got == kReadBlockRecords && CheckEscapeAbort() == 1) break;
  } while (got == kReadBlockRecords && !w->out.failed);
  CloseFileChecked(in);

  char* p = w->out.buffer.data() + w->out.used;
  if (mode == kDxfPolylines && w->state == 2) p = PutHead(*w, p, "SEQEND\r\n");
  w->out.used = size_t(Put(p, "  0\r\nENDSEC\r\n  0\r\nEOF\r\n") - w->out.buffer.data());
  Flush(w->out);
  CloseFileChecked(w->out.file);
  ResetProgressBar();
  if (fitted) CreateEmptyFile(kArcFittedName);
  if (w->out.failed) ShowMessageNumber(kMsgDxfWriteFailed);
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
  std::string name;
  RunFileDialog(ReadParamNameBlock(kOutputFolderBlock), ".DXF", kOwnExtensionDialogKind, name, 1);
  if (name.empty()) return;
  WriteParamNameBlock(kOutputFolderBlock, GetDrawingFolder(name));
  int decimals = kMinDecimals, mode = kDxfLinesAndArcs;
  if (!AskDxfSettings(decimals, mode)) return;
  WriteDxfFile(fileName, name, decimals, mode, 1.0);
}

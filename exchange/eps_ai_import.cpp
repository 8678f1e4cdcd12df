// The EPS and Illustrator import (see eps_ai_import.h).
//
// Sections: lines; numbers and operators; the line scan; the file and the
// command.
#include "exchange/eps_ai_import.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/import_report.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "ui/file_dialogs.h"
#include "ui/help_texts.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// --- lines --------------------------------------------------------------------------------

bool TakeEpsAiLine(const char* text, size_t size, size_t& at, bool final, std::string& line) {
  if (at >= size) return false;
  const size_t stop = std::min(size, at + kEpsAiLineMax);
  size_t end = at;
  while (end < stop && text[end] != '\r' && text[end] != '\n') ++end;
  const bool ended = end < size && (text[end] == '\r' || text[end] == '\n');
  if (!ended && end - at < kEpsAiLineMax && !final) return false;  // the rest of the line is still to come
  size_t next = end;
  if (ended) ++next;
  // One more CR or LF belongs to the same end (CR LF, LF CR); after a full
  // line of 255 characters one CR or LF is its end.
  if (next < size && (text[next] == '\r' || text[next] == '\n')) {
    ++next;
  } else if (next >= size && !final && (ended || end - at >= kEpsAiLineMax)) {
    return false;  // the character that may belong to the end is still to come
  }
  line.assign(text + at, end - at);
  at = next;
  return true;
}

namespace {

constexpr int kEpsAiDrawCopyMode = 13;

// --- numbers and operators ----------------------------------------------------------------

bool IsEpsAiNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool IsEpsAiTokenStop(char c) {
  return c == ' ' || c == '\t' || c == '%' || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' ||
         (c >= '0' && c <= '9') || c == '[' || c == ']' || c == '{' || c == '}';
}

// A number's text as Pascal's Val reads a real: an optional sign, digits
// with at most one point; false otherwise.
bool ConvertEpsAiNumber(const char* first, const char* last, double& value) {
  bool negative = false;
  if (first < last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  if (first == last || *first == '+' || *first == '-') return false;
  double magnitude = 0;
  const std::from_chars_result r = std::from_chars(first, last, magnitude, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The numbers of the line being scanned: where each stands in the line.
struct TEpsAiNumbers {
  struct TEntry {
    size_t at = 0, length = 0;
  };
  TEntry entries[kEpsAiNumbersMax];
  size_t count = 0;
};

struct TEpsAiScan {
  TEpsAiReader& reader;
  const char* line;
  size_t length;
  size_t at = 0;
  TEpsAiNumbers numbers;
};

// The top number in mm; status 4 when it is no number.
double PopEpsAiNumber(TEpsAiScan& s) {
  assert(s.numbers.count > 0 && "the caller counted the operands");
  const TEpsAiNumbers::TEntry e = s.numbers.entries[--s.numbers.count];
  double value = 0;
  if (!ConvertEpsAiNumber(s.line + e.at, s.line + e.at + e.length, value)) {
    s.reader.status = kEpsAiBadNumber;
    return 0;
  }
  return value * kEpsAiMmPerPoint;
}

// Pops count numbers into values (in the order they were pushed); false
// (status 3) when fewer are there, or (status 4) when one is no number.
bool PopEpsAiNumbers(TEpsAiScan& s, double* values, size_t count) {
  if (s.numbers.count < count) {
    s.reader.status = kEpsAiOperands;
    return false;
  }
  for (size_t i = count; i-- > 0;) values[i] = PopEpsAiNumber(s);
  return s.reader.status == kEpsAiReading;
}

void AppendEpsAiRecord(TEpsAiReader& r, uint8_t type, double x, double y) {
  bool startsContour = false;
  if (!KeepImportPoint(r.tally, x, y, 0.0, startsContour)) return;
  if (startsContour) type = kRecContourStart;
  TVectorRecord record;
  ZeroVectorRecord(record);
  record.type = type;
  record.x = float(x);
  record.y = float(y);
  r.path.push_back(record);
}

void EmitEpsAiCurve(TEpsAiReader& r, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (r.curveSteps > 0) {
    const double x0 = r.currentX, y0 = r.currentY;
    for (int k = 1; k <= r.curveSteps; ++k) {
      const double t = double(k) / r.curveSteps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      AppendEpsAiRecord(r, kRecLinePoint, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
    }
  } else {
    AppendEpsAiRecord(r, kRecBezierControl1, x1, y1);
    AppendEpsAiRecord(r, kRecBezierControl2, x2, y2);
    AppendEpsAiRecord(r, kRecBezierEnd, x3, y3);
  }
  r.currentX = x3;
  r.currentY = y3;
}

// The buffered path goes to the layer.
void CommitEpsAiPath(TEpsAiReader& r) {
  if (r.path.empty()) return;
  if (r.parts.empty() || r.parts.back().layer != r.layer) r.parts.push_back(TEpsAiPart{r.layer, {}});
  std::vector<TVectorRecord>& records = r.parts.back().records;
  records.insert(records.end(), r.path.begin(), r.path.end());
  r.written += int64_t(r.path.size());
  r.path.clear();
}

void StepEpsAiLayer(TEpsAiReader& r) {
  if (r.written == r.writtenAtLayerStep) return;  // two layer ends without paths step once
  r.layer = r.layer >= r.highestLayer ? 0 : r.layer + 1;
  r.writtenAtLayerStep = r.written;
}

void DispatchEpsAiOperator(TEpsAiScan& s) {
  TEpsAiReader& r = s.reader;
  const char c = s.line[s.at];
  if (IsEpsAiNumberChar(c)) {
    const size_t start = s.at;
    while (s.at < s.length && s.at - start < kEpsAiTokenMax && IsEpsAiNumberChar(s.line[s.at])) ++s.at;
    if (s.numbers.count >= kEpsAiNumbersMax) {
      r.status = kEpsAiOperands;
      return;
    }
    s.numbers.entries[s.numbers.count++] = {start, s.at - start};
    return;
  }
  const size_t start = s.at;
  while (s.at < s.length && s.at - start < kEpsAiTokenMax && !IsEpsAiTokenStop(s.line[s.at])) ++s.at;
  if (s.at == start) {
    ++s.at;  // a lone bracket or brace
    return;
  }
  const char op = s.line[start];
  const char second = s.at - start > 1 ? s.line[start + 1] : '\0';
  double v[6];
  switch (op) {
    case 'm':
      if (!PopEpsAiNumbers(s, v, 2)) return;
      AppendEpsAiRecord(r, kRecContourStart, v[0], v[1]);
      r.currentX = v[0];
      r.currentY = v[1];
      return;
    case 'L':
    case 'l':
      if (second == 'B' || second == 'b') return;  // "Lb" and the like are no lines
      if (!PopEpsAiNumbers(s, v, 2)) return;
      AppendEpsAiRecord(r, kRecLinePoint, v[0], v[1]);
      r.currentX = v[0];
      r.currentY = v[1];
      return;
    case 'C':
    case 'c':
      if (PopEpsAiNumbers(s, v, 6)) EmitEpsAiCurve(r, v[0], v[1], v[2], v[3], v[4], v[5]);
      return;
    case 'V':
    case 'v':
      if (PopEpsAiNumbers(s, v, 4)) EmitEpsAiCurve(r, r.currentX, r.currentY, v[0], v[1], v[2], v[3]);
      return;
    case 'Y':
    case 'y':
      if (PopEpsAiNumbers(s, v, 4)) EmitEpsAiCurve(r, v[0], v[1], v[2], v[3], v[2], v[3]);
      return;
    case 'R':
      if (s.numbers.count < 4) return;  // a rectangle without its corners draws nothing
      if (!PopEpsAiNumbers(s, v, 4)) return;
      AppendEpsAiRecord(r, kRecContourStart, v[0], v[1]);
      AppendEpsAiRecord(r, kRecLinePoint, v[2], v[1]);
      AppendEpsAiRecord(r, kRecLinePoint, v[2], v[3]);
      AppendEpsAiRecord(r, kRecLinePoint, v[0], v[3]);
      AppendEpsAiRecord(r, kRecLinePoint, v[0], v[1]);
      r.currentX = v[2];
      r.currentY = v[3];
      return;
    // The paint operators: stroke (S, s), fill (f, F), both (b, B), and the
    // group end U. F and B paint as surely as f and b.
    case 'S':
    case 's':
    case 'b':
    case 'B':
    case 'f':
    case 'F':
    case 'U':
      CommitEpsAiPath(r);
      return;
    default:
      s.at = s.length;  // another operator: the rest of the line is not read
      return;
  }
}

// Whether the line goes on at s.at with text (any case); the position moves
// past it when it does.
bool MatchEpsAiText(TEpsAiScan& s, const char* text) {
  const size_t n = std::strlen(text);
  if (s.length - s.at < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(s.line[s.at + i])) != std::toupper(static_cast<unsigned char>(text[i])))
      return false;
  }
  s.at += n;
  return true;
}

bool EpsAiLineBegins(const char* line, size_t length, const char* text) {
  const size_t n = std::strlen(text);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

}  // namespace

// --- the line scan ------------------------------------------------------------------------

void StartEpsAiReader(TEpsAiReader& reader, int32_t layer, int32_t highestLayer, int curveSteps) {
  reader = TEpsAiReader{};
  reader.highestLayer = std::max(highestLayer, 0);
  reader.layer = std::clamp(layer, 0, reader.highestLayer);
  reader.curveSteps = std::max(curveSteps, 0);
}

bool ReadEpsAiLine(TEpsAiReader& reader, const char* line, size_t length) {
  if (reader.status != kEpsAiReading) return false;
  if (reader.inProlog) {
    if (EpsAiLineBegins(line, length, "%%EndProlog")) reader.inProlog = false;
    return true;
  }
  if (reader.inSetup) {
    if (EpsAiLineBegins(line, length, "%%EndSetup")) reader.inSetup = false;
    return true;
  }
  TEpsAiScan s{reader, line, length, 0, {}};
  while (s.at < s.length && reader.status == kEpsAiReading) {
    const char c = line[s.at];
    if (c == ' ' || c == '\t') {
      ++s.at;
    } else if (c == '%') {
      ++s.at;
      if (s.at < s.length && line[s.at] == '%') {
        if (MatchEpsAiText(s, "%BeginSetup")) reader.inSetup = true;
        else if (MatchEpsAiText(s, "%Trailer") || MatchEpsAiText(s, "%EOF")) reader.status = kEpsAiEnded;
        reader.trailer = reader.status == kEpsAiEnded;
        s.at = s.length;  // any other "%%" line is a comment
      } else {
        if (MatchEpsAiText(s, "AI5_EndLayer--")) StepEpsAiLayer(reader);
        s.at = s.length;
      }
    } else if (c == '(' || c == '/' || c == '@' || c == '[') {
      s.at = s.length;  // strings, names, procedures and arrays are not read
    } else {
      DispatchEpsAiOperator(s);
    }
  }
  return reader.status == kEpsAiReading;
}

void ReadEpsAiText(TEpsAiReader& reader, const char* text, size_t size) {
  size_t at = 0;
  std::string line;
  while (reader.status == kEpsAiReading) {
    if (!TakeEpsAiLine(text, size, at, true, line)) {
      reader.status = kEpsAiEnded;
      break;
    }
    ReadEpsAiLine(reader, line.data(), line.size());
  }
}

// --- the file and the command ---------------------------------------------------------------

namespace {

constexpr int16_t kEpsAiInputFolderBlock = 50;
constexpr int kEpsAiDialogKind = 9;  // "Postscript Vector EPS, AI"
constexpr int16_t kEpsAiScreenBlock = 3;
constexpr uint16_t kEpsAiScreenBlockSize = 14;  // up to the curve steps
constexpr int kEpsAiCurveStepsOffset = 9;
constexpr size_t kEpsAiReadChunk = size_t(1) << 16;

int EpsAiCurveSteps() {
  uint8_t block[kEpsAiScreenBlockSize] = {};
  GetParamBlock(kEpsAiScreenBlock, block, kEpsAiScreenBlockSize);
  return block[kEpsAiCurveStepsOffset];
}

void ShowEpsAiOpenFailure() { ShowTitledMessage(GetMessageLine(kMsgEpsAiOpenFailed)); }

// The painted parts appended to their layer files and drawn in the layers'
// colours. False when a layer file could not take its part whole (a full
// disk): the parts after it are not written.
bool WriteEpsAiParts(const TEpsAiReader& reader, int32_t firstLayer, const std::string& target) {
  for (const TEpsAiPart& part : reader.parts) {
    const std::string file = part.layer == firstLayer ? target : BuildLayerFileName(part.layer);
    TVectorArray array;
    array.records = const_cast<TVectorRecord*>(part.records.data());
    array.count = int32_t(part.records.size());
    array.capacity = array.count;
    const TErrorCode before = ErrorCode;
    ErrorCode = 0;
    AppendVectorBufferToFile(file, array);
    if (ErrorCode != 0) return false;
    ErrorCode = before;
    SetDrawColorAndMode(kEpsAiDrawCopyMode, MapLayerToColorIndex(part.layer));
    for (const TVectorRecord& r : part.records) DrawVectorRecord(r);
  }
  return true;
}

}  // namespace

bool RefusePdfFile(const std::string& source) {
  plat::TPasFile f;
  plat::Assign(f, source);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, 1, bytes)) {
    ShowEpsAiOpenFailure();
    return false;
  }
  char head[8] = {};
  uint32_t got = 0;
  BlockReadQuiet(f, head, uint32_t(std::min<int64_t>(bytes, 8)), got);
  CloseFileQuiet(f);
  if (got >= 4 && std::memcmp(head, "%PDF", 4) == 0) {
    ShowTitledMessage(std::string(head, got) + "\r\n" + GetMessageLine(kMsgPdfRefused1) + "\r\n" +
                      GetMessageLine(kMsgPdfRefused2) + "\r\n" + GetMessageLine(kMsgPdfRefused3));
    return false;
  }
  return true;
}

void ReadEpsAiFile(const std::string& source, const std::string& target, int curveSteps) {
  ErrorCode = 0;
  plat::TPasFile f;
  plat::Assign(f, source);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, 1, bytes)) {
    ShowEpsAiOpenFailure();
    ErrorCode = 1;
    return;
  }
  TEpsAiReader reader;
  const int32_t firstLayer = CurrentLayer;
  StartEpsAiReader(reader, firstLayer, HighestLayer, curveSteps);
  // The text in chunks; a line reaching over a chunk's end waits for the next.
  std::string text;
  size_t at = 0;
  bool ended = false;
  std::vector<char> chunk(kEpsAiReadChunk);
  std::string line;
  // The progress by the bytes read.
  StartProgressBar(int32_t(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max())));
  int64_t read = 0;
  while (reader.status == kEpsAiReading) {
    if (TakeEpsAiLine(text.data(), text.size(), at, ended, line)) {
      ReadEpsAiLine(reader, line.data(), line.size());
      continue;
    }
    if (ended) {
      reader.status = kEpsAiEnded;
      break;
    }
    text.erase(0, at);
    at = 0;
    uint32_t got = 0;
    BlockReadQuiet(f, chunk.data(), uint32_t(chunk.size()), got);
    text.append(chunk.data(), got);
    if (got < chunk.size()) ended = true;  // the end, or a read error
    read += got;
    UpdateProgressBar(int32_t(std::min<int64_t>(read, std::numeric_limits<int32_t>::max())));
  }
  CloseFileQuiet(f);
  ResetProgressBar();
  if (!WriteEpsAiParts(reader, firstLayer, target)) {
    // What reached the layers stays (the undo snapshot holds the layer as
    // it was); the import is told as failed, not as read.
    ShowMessageNumber(kMsgEpsAiWriteFailed);
    RecountAllLayerRecords();
    ZoomToAll("", 2);
    ErrorCode = 1;
    return;
  }
  int16_t message = 0;
  if (reader.status == kEpsAiOperands) message = kMsgEpsAiOperands;
  else if (reader.status == kEpsAiBadNumber) message = kMsgEpsAiBadNumber;
  TImportReport report = ReportFromTally(source, reader.tally);
  report.kept = reader.written;  // the points painted, not those met
  if (message != 0) report.cause = GetMessageLine(message);
  else if (!reader.trailer && (!reader.path.empty() || ImportFileEndsInLine(source))) report.endedAfter = reader.written;
  if (message == 0 && reader.written == 0 && ImportReportWhole(report)) message = kMsgEpsAiNothing;
  if (!ImportReportWhole(report)) ShowImportReport(report);
  else if (message != 0) ShowMessageNumber(message);
  if (message != 0) OpenHelpTopic(kEpsAiImportCode);
  RecountAllLayerRecords();
  ZoomToAll("", 2);
  ErrorCode = message != 0 ? 1 : 0;
}

void ImportEpsAiFile(const std::string& target) {
  const std::string source = ChooseFileInKeptFolder(kEpsAiInputFolderBlock, "", kEpsAiDialogKind, 0);
  if (source.empty()) return;
  if (RefusePdfFile(source)) ReadEpsAiFile(source, target, EpsAiCurveSteps());
}

// The ASCII vector format (see ascii_vectors.h).
//
// Sections: the code table; the export (lines of records, the run); the
// import (one line, the text read in chunks, the run).
#include "exchange/ascii_vectors.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/decimal_text.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/real_value_text.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "ui/file_dialogs.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// --- the code table --------------------------------------------------------------------

struct TAsciiCodeRow {
  char code[3];
  uint8_t type;  // the record the import makes
};

// Written by type (the export) and read by code (the import). 129 is
// written as "W7" and read back as 156; 152 and 153 go out together as "W3".
constexpr TAsciiCodeRow kAsciiCodes[] = {
    {"F0", 0},   {"R0", 1},   {"R1", 5},   {"PE", 10},  {"PA", 11},  {"P3", 12},  {"KR", 13},
    {"B1", 14},  {"B2", 15},  {"BE", 16},  {"ST", 17},  {"SP", 18},  {"BT", 128}, {"W1", 150},
    {"W2", 151}, {"W3", 152}, {"W6", 155}, {"W7", 156}, {"W8", 157},
};
constexpr uint8_t kAsciiWrittenAsToolFeed = 129;

// The code of a type the export writes as an ordinary line; nullptr for
// the types it leaves out and for the special lines (151, 152, 153).
const char* AsciiCodeOfType(uint8_t type) {
  if (type == kAsciiWrittenAsToolFeed) type = kRecToolFeed;
  if (type == kRecToolColour || type == kRecToolName1 || type == kRecToolName2) return nullptr;
  for (const TAsciiCodeRow& row : kAsciiCodes)
    if (row.type == type) return row.code;
  return nullptr;
}

// The row of a code as written (capitals), nullptr when unknown.
const TAsciiCodeRow* AsciiRowOfCode(char first, char second) {
  for (const TAsciiCodeRow& row : kAsciiCodes)
    if (row.code[0] == first && row.code[1] == second) return &row;
  return nullptr;
}

// Index -> RGB of a colour line (blue in the high byte). Index 6 gives the
// dark blue of index 4, as the format has always read it.
constexpr uint32_t kAsciiIndexColours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF};
constexpr uint32_t kAsciiOtherColour = 0xFFFFFF;

// --- the export --------------------------------------------------------------------------

constexpr int16_t kAsciiOutputFolderBlock = 11;
constexpr int16_t kAsciiInputFolderBlock = 50;
constexpr int kAsciiOwnExtensionKind = 0;
constexpr double kAsciiArcSweepLimit = 6.2831855;
constexpr double kAsciiArcRadiusLimit = 10000.0;
constexpr uint16_t kAsciiReadBlockRecords = 5000;
constexpr uint32_t kAsciiWriteBlockRecords = 40000;  // records per write of the import's records
constexpr int kAsciiDecimals = 3;
constexpr size_t kAsciiOutputBytes = size_t(1) << 16;  // written at a time
// The longest line: a code, three values of a float's largest fixed form
// (39 digits, a sign, the point and three decimals) and CR LF; a name line
// is shorter.
constexpr size_t kAsciiLineRoom = 3 + 3 * 48 + 2 + 32;

struct TAsciiWriter {
  TWholeFileSave save;
  std::vector<char> buffer = std::vector<char>(kAsciiOutputBytes + kAsciiLineRoom);
  size_t used = 0;
  bool failed = false;
  // The first half of a tool name (a 152 record) waiting for its second.
  std::string nameHalf;
  bool nameWaiting = false;
};

void FlushAsciiWriter(TAsciiWriter& w) {
  if (w.used > 0 && !w.failed && !PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.used))) w.failed = true;
  w.used = 0;
}

char* PutAsciiValue(char* p, double value) {
  *p++ = ' ';
  return WriteTrimmedDecimalText(p, p + 48, value, kAsciiDecimals);
}

// The half of a name a 152 or 153 record holds, cut at a NUL; control
// characters become blanks so that the name stays on its line.
std::string AsciiNameHalf(const TVectorRecord& r) {
  std::string piece = GetNameRecordPiece(r);
  const size_t zero = piece.find('\0');
  if (zero != std::string::npos) piece.resize(zero);
  for (char& c : piece)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return piece;
}

void PutAsciiNameLine(TAsciiWriter& w, const std::string& name) {
  char* p = w.buffer.data() + w.used;
  std::memcpy(p, "W3 ", 3);
  const size_t length = std::min(name.size(), kAsciiToolNameMax);
  std::memcpy(p + 3, name.data(), length);
  std::memcpy(p + 3 + length, "\r\n", 2);
  w.used += 5 + length;
  w.nameWaiting = false;
  w.nameHalf.clear();
}

bool AsciiFinite(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

void PutAsciiRecord(TAsciiWriter& w, const TVectorRecord& r) {
  if (r.type == kRecToolName2) {
    PutAsciiNameLine(w, w.nameHalf + AsciiNameHalf(r));
    return;
  }
  if (w.nameWaiting) PutAsciiNameLine(w, w.nameHalf);  // a first half alone
  if (r.type == kRecToolName1) {
    w.nameHalf = AsciiNameHalf(r);
    w.nameWaiting = true;
    return;
  }
  char* const start = w.buffer.data() + w.used;
  char* p = start;
  if (r.type == kRecToolColour) {
    if (!AsciiFinite(r.x, r.y, 0)) return;  // a damaged record would put "nan" into the file
    p = PutAsciiValue(p + 2, r.x);
    p = PutAsciiValue(p, r.y);
    *p++ = ' ';
    p = std::to_chars(p, p + 8, int(GetRecordColorIndex(r))).ptr;
    std::memcpy(start, "W2", 2);
  } else {
    const char* code = AsciiCodeOfType(r.type);
    if (code == nullptr || !AsciiFinite(r.x, r.y, r.z)) return;
    std::memcpy(p, code, 2);
    p = PutAsciiValue(p + 2, r.x);
    p = PutAsciiValue(p, r.y);
    p = PutAsciiValue(p, r.z);
  }
  std::memcpy(p, "\r\n", 2);
  w.used = size_t(p + 2 - w.buffer.data());
  assert(w.used <= w.buffer.size());
}

}  // namespace

bool WriteAsciiVectorFile(const std::string& vectorFile, const std::string& target) {
  auto w = std::make_unique<TAsciiWriter>();
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  TFileRec in;
  if (!BeginWholeFileSaveFromRecords(w->save, target, in, vectorFile, kVectorRecordSize)) return false;
  const int32_t fileRecords = GetFileSizeChecked(in);
  const bool sizeKnown = ErrorCode == 0;
  StartProgressBar(fileRecords);
  std::vector<TVectorRecord> records(kAsciiReadBlockRecords);
  int32_t done = 0;
  uint16_t got = 0;
  do {
    got = ReadBlockChecked(in, records.data(),
                           uint16_t(std::min<int32_t>(fileRecords - done, kAsciiReadBlockRecords)));
    done += got;
    AdvanceProgressBar(done);
    for (uint16_t i = 0; i < got && !w->failed; ++i) {
      PutAsciiRecord(*w, records[i]);
      if (w->used >= kAsciiOutputBytes) FlushAsciiWriter(*w);
    }
  } while (got == kAsciiReadBlockRecords && !w->failed && done < fileRecords);
  if (!w->failed && (!sizeKnown || done < fileRecords)) {
    // A read that failed or came short is no drawing's end: a partial file
    // must not replace the old one.
    AbandonWholeFileSaveForRead(w->save, in);
    CloseFileChecked(in);
    ResetProgressBar();
    return false;
  }
  CloseFileChecked(in);
  if (ErrorCode == 0) ErrorCode = before;
  if (w->nameWaiting) PutAsciiNameLine(*w, w->nameHalf);
  FlushAsciiWriter(*w);
  // A short write fails the save: the box names the file and the cause
  // (a full disk) and says that the old file is whole.
  const bool saved = FinishWholeFileSave(w->save, !w->failed);
  ResetProgressBar();
  if (!saved) ShowWholeFileSaveFailure(w->save);
  return saved;
}

namespace {

// A curve the format has no code for: an arc about its centre, an ellipse
// or circle in record form, a builder curve.
bool HasNoAsciiCode(const TVectorRecord& r) {
  return r.type == kRecArcCentre || r.type == kRecEllipseRadii || r.type == kRecEllipticArc ||
         r.type == kRecCurveListPoint || r.type == kRecCurvePieceEnd;
}

}  // namespace

void ExportAsciiVectors(const std::string& fileName) {
  if (!ExportSourceHoldsRecords(fileName, 2)) return;
  const std::string name = ChooseFileInKeptFolder(kAsciiOutputFolderBlock, ".TXT", kAsciiOwnExtensionKind, 1);
  if (name.empty()) return;
  // Curves without a code are written as the points along them, not left
  // out: the text read back draws them.
  std::string source = DrawingWithCurvesAsLines(fileName, kAsciiRecordFile, HasNoAsciiCode);
  if (source.empty()) {
    CreateEmptyFile(kAsciiRecordFile);
    return;
  }
  bool scratch = source != fileName;
  const float tolerance = GetArcFitTolerance();
  if (tolerance > 0.0f) {
    // A copy or fit that could not read its file whole is no drawing to
    // save: the old file stays and the read's failure is left to the loop.
    if (!FitArcsToCopyOfVectorFile(source, kAsciiConvertedFile, kAsciiRecordFile, 0, kAsciiArcSweepLimit, tolerance,
                                   kAsciiArcRadiusLimit)) {
      return;
    }
    source = kAsciiRecordFile;
    scratch = true;
  }
  WriteAsciiVectorFile(source, name);
  if (scratch) CreateEmptyFile(kAsciiRecordFile);
}

// --- the import ----------------------------------------------------------------------------

uint32_t AsciiColourIndexToRgb(int32_t index) {
  if (index < 0 || index >= int32_t(std::size(kAsciiIndexColours))) return kAsciiOtherColour;
  return kAsciiIndexColours[index];
}

namespace {

// The next value from position at: characters that are no number are
// skipped, the run of number characters converted. False when no run
// follows or it is no number (Pascal Val: an optional sign, digits with
// one point).
bool ReadAsciiValue(const char* line, size_t length, size_t& at, double& value) {
  while (at < length && !IsRealValueRunChar(line[at])) ++at;
  const size_t start = at;
  // The common number (at most 15 digits) in the scan that finds its end.
  if (const char* stop = ReadShortRealValue(line + at, line + length, value); stop != nullptr) {
    at = size_t(stop - line);
    return true;
  }
  while (at < length && IsRealValueRunChar(line[at])) ++at;
  if (at == start) return false;
  const char* first = line + start;
  const char* last = line + at;
  bool negative = false;
  if (*first == '+' || *first == '-') {
    negative = *first == '-';
    ++first;
  }
  if (first == last || *first == '+' || *first == '-') return false;
  double magnitude = 0;
  const std::from_chars_result r = std::from_chars(first, last, magnitude, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = negative ? -magnitude : magnitude;
  // A value beyond a float cannot be stored.
  return std::isfinite(float(value));
}

void SetAsciiNameRecord(TVectorRecord& r, uint8_t type, const std::string& piece) {
  ZeroVectorRecord(r);
  r.type = type;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&r);
  const size_t length = std::min<size_t>(piece.size(), 10);
  bytes[1] = uint8_t(length);
  std::memcpy(bytes + 2, piece.data(), length);
}

}  // namespace

TAsciiLineResult ParseAsciiVectorLine(const char* line, size_t length, TVectorRecord records[3], int& count) {
  count = 0;
  size_t at = 0;
  while (at < length && static_cast<unsigned char>(line[at]) < 'A') ++at;
  if (length - at < 3) return kAsciiIgnored;
  const TAsciiCodeRow* row = AsciiRowOfCode(line[at], line[at + 1]);
  if (row == nullptr) return kAsciiIgnored;
  at += 2;
  if (row->type == kRecToolName1) {
    // The name: after one skipped character, up to 40 to the end of the line.
    const size_t from = std::min(at + 1, length);
    const std::string name(line + from, std::min<size_t>(length - from, 40));
    SetAsciiNameRecord(records[0], kRecToolName1, name.substr(0, 10));
    SetAsciiNameRecord(records[1], kRecToolName2, name.size() > 10 ? name.substr(10, 10) : std::string());
    ZeroVectorRecord(records[2]);
    records[2].type = kRecTool5;
    count = 3;
    return kAsciiRecords;
  }
  double values[3] = {0, 0, 0};
  for (double& v : values)
    if (!ReadAsciiValue(line, length, at, v)) return kAsciiBad;
  TVectorRecord& r = records[0];
  ZeroVectorRecord(r);
  r.type = row->type;
  r.x = float(values[0]);
  r.y = float(values[1]);
  if (row->type == kRecToolColour) {
    const double index = values[2];
    const bool whole = index == std::floor(index) && index >= 0 && index < 16;
    SetRecordZInt(r, int32_t(AsciiColourIndexToRgb(whole ? int32_t(index) : -1)));
  } else {
    r.z = float(values[2]);
  }
  if (r.type == kRecEmpty) return kAsciiIgnored;  // "F0" is never stored
  count = 1;
  return kAsciiRecords;
}

namespace {

constexpr size_t kAsciiReadChunk = size_t(1) << 16;

// The text in chunks: the unread rest moves to the front before each read.
struct TAsciiTextReader {
  TFileRec file;
  std::vector<char> buffer = std::vector<char>(kAsciiReadChunk);
  size_t begin = 0, end = 0;
  bool ended = false;
};

// Keeps at least one whole line (or the end of the file) in the buffer.
void FillAsciiText(TAsciiTextReader& t) {
  if (t.ended || t.end - t.begin > kAsciiLineMax) return;
  std::memmove(t.buffer.data(), t.buffer.data() + t.begin, t.end - t.begin);
  t.end -= t.begin;
  t.begin = 0;
  while (!t.ended && t.end < t.buffer.size()) {
    const uint32_t want = uint32_t(t.buffer.size() - t.end);
    const uint32_t got = ReadBytesChecked(t.file, t.buffer.data() + t.end, want);
    t.end += got;
    if (got < want) t.ended = true;  // the end of the file, or a read error the wrapper reported
  }
}

// The next line (CRs dropped, at most kAsciiLineMax characters read) as
// text and length: in the buffer itself, valid until the next call, unless
// a CR stands inside the line, which is then copied into spare without its
// CRs. False when the text is used up.
bool TakeAsciiLine(TAsciiTextReader& t, std::string& spare, const char*& text, size_t& length) {
  FillAsciiText(t);
  if (t.begin == t.end) return false;
  const char* const from = t.buffer.data() + t.begin;
  const size_t limit = std::min(t.end - t.begin, kAsciiLineMax);
  const char* const lineEnd = static_cast<const char*>(std::memchr(from, '\n', limit));
  const size_t n = lineEnd != nullptr ? size_t(lineEnd - from) : limit;
  t.begin += n;
  if (t.begin < t.end && t.buffer[t.begin] == '\n') ++t.begin;
  const char* const cr = static_cast<const char*>(std::memchr(from, '\r', n));
  if (cr == nullptr || cr == from + n - 1) {  // none, or the one before the line end
    text = from;
    length = cr == nullptr ? n : n - 1;
    return true;
  }
  spare.clear();
  for (size_t i = 0; i < n; ++i)
    if (from[i] != '\r') spare.push_back(from[i]);
  text = spare.data();
  length = spare.size();
  return true;
}

}  // namespace

bool ReadAsciiVectorText(const std::string& textFile, const std::string& recordFile) {
  auto t = std::make_unique<TAsciiTextReader>();
  if (!OpenExistingFileChecked(t->file, textFile, 1, 0)) return false;
  TFileRec out;
  plat::Assign(out, recordFile);
  RewriteFileChecked(out, kVectorRecordSize);
  if (ErrorCode != 0) {
    CloseFileChecked(t->file);
    return false;
  }
  TRecordFileWriter writer;
  StartRecordFileWriter(writer, out, kVectorRecordSize, kAsciiWriteBlockRecords, WriteBlockCheckedCall);
  StartProgressBar(GetFileSizeChecked(t->file));
  bool bad = false;
  std::string spare;
  const char* line = nullptr;
  size_t length = 0;
  int64_t lines = 0;
  while (!bad && !writer.failed && TakeAsciiLine(*t, spare, line, length)) {
    TVectorRecord records[3];
    int count = 0;
    const TAsciiLineResult result = ParseAsciiVectorLine(line, length, records, count);
    if (result == kAsciiBad) bad = true;
    else PutRecords(writer, records, count);
    if (++lines % 4096 == 0) UpdateProgressBar(GetFilePosChecked(t->file));
  }
  FlushRecordFileWriter(writer);
  CloseFileChecked(out);
  CloseFileChecked(t->file);
  ResetProgressBar();
  if (bad || writer.failed) {
    ShowMessageNumber(kMsgAsciiReadStopped);
    return false;
  }
  return true;
}

void ImportAsciiVectors(const std::string& fileName) {
  const std::string name = ChooseFileInKeptFolder(kAsciiInputFolderBlock, ".TXT", kAsciiOwnExtensionKind, 0);
  if (name.empty()) return;
  const TErrorCode before = ErrorCode;
  CreateEmptyFile(kAsciiRecordFile);  // nothing of an earlier command is appended
  ReadAsciiVectorText(name, kAsciiRecordFile);
  // What was read before a stop is kept.
  const TErrorCode afterRead = ErrorCode;
  ErrorCode = before;
  ConvertCurvesToLines(kAsciiRecordFile, kAsciiConvertedFile, GetCurrentLayerColour(), 0);
  // All of it or none: a full disk leaves the layer as it was.
  AppendRecordFileWhole(kAsciiConvertedFile, fileName, kCopyDropAttributes, GetCurrentLayerColour());
  CreateEmptyFile(kAsciiRecordFile);
  CreateEmptyFile(kAsciiConvertedFile);
  RecountAllLayerRecords();
  ZoomToAll("", 2);
  if (ErrorCode == 0) ErrorCode = afterRead;
}

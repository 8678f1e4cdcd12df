// The DXF import (see dxf_import.h).
#include "exchange/dxf_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/dxf_parser.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_stream.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/contour_joining.h"
#include "ui/file_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/info_window.h"
#include "ui/prompt_line.h"
#include "view/curves_to_lines.h"
#include "view/layer_distribution.h"
#include "view/redraw.h"

namespace {

constexpr uint32_t kExpandBlock = 5000;
constexpr double kJoinTolerance = 0.01;
// Below this a line type's pattern (or the sum of its dashes) draws solid.
constexpr double kLeastPattern = 0.0001;
// A piece of a line shorter than this is not cut any further.
constexpr double kLeastCut = 0.001;

std::vector<TVectorRecord> ReadVectorFile(const std::string& name) {
  const int64_t count = GetFileByteSize(name) / kVectorRecordSize;
  std::vector<TVectorRecord> records(size_t(count > 0 ? count : 0));
  if (!records.empty() && !ReadFileBytes(name, records.data(), int32_t(records.size() * kVectorRecordSize)))
    records.clear();
  return records;
}

void WriteVectorFile(const std::string& name, std::vector<TVectorRecord>& records) {
  TVectorArray array;
  array.records = records.data();
  array.count = int32_t(records.size());
  array.capacity = array.count;
  WriteVectorBufferToFile(name, array);
}

// The dash pattern that is being applied.
struct TDashState {
  std::vector<TDxfLineTypeRecord> types;
  int32_t active = -1;      // the line type in force, -1 none yet
  int dashCount = 1;        // 1 or less: solid
  int dash = 0;             // the dash being drawn
  double remaining = 0;     // of the current dash
  bool draw = true;
  TVectorRecord previous{};
};

bool IsSolid(const TDashState& s) { return s.dashCount <= 1; }

void TakeDash(TDashState& s, int index) {
  s.dash = index % s.dashCount;
  const double length = s.types[size_t(s.active)].dashes[s.dash];
  s.remaining = std::fabs(length);
  s.draw = length >= 0;
}

void SelectLineType(TDashState& s, float number) {
  const int32_t n = std::isfinite(number) && std::fabs(number) < 1e6f ? int32_t(std::lround(number)) : -2;
  if (n == s.active) return;
  s.active = n;
  s.dashCount = 1;
  if (n < 0 || n >= int32_t(s.types.size())) return;
  const TDxfLineTypeRecord& t = s.types[size_t(n)];
  if (!(t.patternLength > kLeastPattern)) return;
  const int count = std::min<int>(t.dashCount, kLineTypeDashes);
  // A pattern whose dashes add up to nothing (or are no numbers) would never
  // move along the line: it draws solid.
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += std::fabs(double(t.dashes[i]));
  if (!std::isfinite(sum) || sum <= kLeastPattern) return;
  s.dashCount = count;
  if (count > 1) TakeDash(s, 0);
}

void ExpandRecord(TDashState& s, const TVectorRecord& r, TRecordFileWriter& out) {
  if (r.type == kRecPassThrough) {
    SelectLineType(s, r.x);
    return;
  }
  if (r.type == kRecContourStart) {
    PutRecord(out, &r);
    s.previous = r;
    return;
  }
  if ((r.type != kRecLinePoint && r.type != kRec3DPoint) || IsSolid(s)) {
    PutRecord(out, &r);
    if (IsContourPointType(r.type)) s.previous = r;
    return;
  }
  double d = std::hypot(double(r.x) - s.previous.x, double(r.y) - s.previous.y);
  bool cut = false;
  while (d > kLeastCut && d >= s.remaining) {
    const double t = s.remaining / d;
    TVectorRecord p = r;
    p.x = float(s.previous.x + (double(r.x) - s.previous.x) * t);
    p.y = float(s.previous.y + (double(r.y) - s.previous.y) * t);
    if (!s.draw) {
      p.type = kRecContourStart;
      p.z = 0.0f;
    }
    PutRecord(out, &p);
    s.previous = p;
    d -= s.remaining;
    TakeDash(s, s.dash + 1);
    cut = true;
  }
  if (!(cut && d <= 0.0)) {
    if (s.draw) PutRecord(out, &r);
    s.remaining -= d;
  }
  s.previous = r;
}

}  // namespace

void ExpandLineTypes() {
  const int64_t types = GetFileByteSize(kDxfLineTypeFile) / kLineTypeRecordBytes;
  if (types >= 2 && GetFileByteSize(kDxfStoreFile) > 0) {
    TDashState s;
    s.types.resize(size_t(types));
    if (ReadFileBytes(kDxfLineTypeFile, s.types.data(), int32_t(types * kLineTypeRecordBytes))) {
      // The checked wrappers have fetched their I/O results: ErrorCode,
      // cleared for the expansion, tells whether every step went through.
      const TErrorCode before = ErrorCode;
      ErrorCode = 0;
      TFileRec in, outFile;
      AssignFileChecked(in, kDxfStoreFile);
      ResetFileChecked(in, kVectorRecordSize, 0);
      if (IsOpen(in)) {
        AssignFileChecked(outFile, kDxfVectorFile);
        RewriteFileChecked(outFile, kVectorRecordSize);
      }
      if (IsOpen(in) && IsOpen(outFile)) {
        TRecordFileReader reader;
        StartRecordFileReader(reader, in, kVectorRecordSize, kExpandBlock, ReadBlockCheckedCall);
        TRecordFileWriter writer;
        StartRecordFileWriter(writer, outFile, kVectorRecordSize, kExpandBlock, WriteBlockCheckedCall);
        TVectorRecord r;
        while (GetRecord(reader, &r)) ExpandRecord(s, r, writer);
        FlushRecordFileWriter(writer);
        CloseFileChecked(outFile);
        CloseFileChecked(in);
        // The store is replaced only by a whole expansion of all of it.
        if (!writer.failed && ErrorCode == 0) RenameFileReplacing(kDxfVectorFile, kDxfStoreFile);
      } else if (IsOpen(in)) {
        CloseFileChecked(in);
      }
      if (ErrorCode == 0) ErrorCode = before;
    }
  }
  DeleteFileIfExists(kDxfLineTypeFile);
}

void JoinImportedContours(uint8_t askJoin) {
  if (askJoin != 1) return;
  if (AskYesNo(GetMessageText(kMsgJoinPieces, -39) + "\r\n") != 1) return;
  std::vector<TVectorRecord> store = ReadVectorFile(kDxfStoreFile);
  std::vector<TVectorRecord> rebuilt, points;
  rebuilt.reserve(store.size());
  for (const TVectorRecord& r : store) {
    if (IsContourPointType(r.type)) {
      points.push_back(r);
    } else if (r.type == kRecLayer) {
      JoinContourPieces(points, kJoinTolerance, rebuilt);
      points.clear();
      rebuilt.push_back(r);
    } else {
      rebuilt.push_back(r);
    }
  }
  JoinContourPieces(points, kJoinTolerance, rebuilt);
  WriteVectorFile(kDxfStoreFile, rebuilt);
}

namespace {

std::string DxfTextFontOf(const TTextParams& t) {
  return std::string(reinterpret_cast<const char*>(t.fontName + 1), std::min<size_t>(t.fontName[0], 12));
}

// The font of an imported text. The DXF names the text's style, which is a
// font of the program only when a font file of that name (".HZE" added to a
// name without one) lies in the program folder; any other text is set in the
// font of new text lines, so that it is drawn.
std::string ImportedTextFontName(const std::string& style, const std::string& fallback) {
  if (!style.empty()) {
    const std::string font = style.find('.') == std::string::npos ? (style + ".HZE").substr(0, 12) : style;
    if (TestPlainFileExists(font)) return font;
  }
  return fallback;
}

}  // namespace

void AppendImportedTextLines() {
  const int64_t count = GetFileByteSize(kDxfTextFile) / kTextParamsBytes;
  if (count <= 0) return;
  std::vector<TTextParams> texts(static_cast<size_t>(count));
  if (!ReadFileBytes(kDxfTextFile, texts.data(), int32_t(count * kTextParamsBytes))) return;
  ReadOrCreateTextJobHead(TextJobHead);
  const int16_t counted = TextJobHead.lineCount;
  int16_t lines = counted < 0 ? 0 : std::min<int16_t>(counted, kMaxTextLines);
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 2);
  if (!plat::IsOpen(f)) return;  // the open's code stays; nothing is appended
  // Behind the counted lines; a last line cut short is completed with zeros.
  const int64_t end = int64_t(kTextJobHeadBytes) + int64_t(lines) * kTextLineBytes;
  const int64_t size = plat::FileSize(f);
  plat::Seek(f, std::min(size, end));
  if (size < end) {
    std::vector<uint8_t> zeros(size_t(end - size), 0);
    WriteBlockLongChecked(f, zeros.data(), int32_t(zeros.size()));
  }
  TTextParams defaults{};
  MakeDefaultTextParams(defaults);
  const std::string defaultFont = DxfTextFontOf(defaults);
  for (TTextParams& t : texts) {
    if (lines >= kMaxTextLines) break;
    const std::string font = ImportedTextFontName(DxfTextFontOf(t), defaultFont);
    std::memset(t.fontName, 0, sizeof t.fontName);
    t.fontName[0] = uint8_t(font.size());
    std::memcpy(t.fontName + 1, font.data(), font.size());
    t.layer = uint16_t(WrapLayerNumber(int32_t(t.layer)));
    if (std::fabs(t.textWidth) < 0.01f && t.kind == 'V' && std::fabs(t.widthFactor) >= 0.01f) t.textWidth = 1.0f;
    TTextLine line{};
    line.params = t;
    if (WriteBlockLongChecked(f, &line, kTextLineBytes) != kTextLineBytes) break;
    ++lines;
  }
  CloseFileChecked(f);
  if (lines > 0) WriteTextJobHead(TextJobHead, lines);
}

bool ReportDxfParseError(uint8_t error, const std::string& name) {
  const std::string named = name.empty() ? "" : "\r\n" + name;
  switch (error) {
    case kDxfOk: return false;
    case kDxfOpenFailed: ShowErrorText(GetMessageLine(kMsgDxfNotOpened) + named); break;
    case kDxfNotDxf: ShowErrorText(GetMessageLine(kMsgNotDxf) + named); break;
    case kDxfBinary: ShowErrorText(GetMessageLine(kMsgBinaryDxf) + named); break;
    case kDxfBadGroupCode:
      ShowErrorText(GetMessageLine(kMsgDxfDamaged) + named + "\r\n" + GetMessageLine(kMsgDxfNoGroupCodeInLine) + " " +
                    std::to_string(LastDxfParse.errorLine));
      break;
    case kDxfEndsEarly: {
      const std::string& section = LastDxfParse.cutSection;
      ShowTitledMessage(GetMessageLine(kMsgDxfEndsEarly) + named + "\r\n" + GetMessageLine(kMsgDxfCutAfterLine) +
                        " " + std::to_string(LastDxfParse.errorLine) +
                        (section.empty() ? "" : "\r\n" + GetMessageLine(kMsgDxfCutInSection) + " " + section) +
                        "\r\n" + GetMessageLine(kMsgDrawingUnchanged));
      break;
    }
    case kDxfCreateFailed:
    case kDxfWriteFailed: ShowMessageNumber(kMsgDxfWorkFile); break;
    case kDxfAborted: ShowMessageNumber(kMsgDxfAborted); break;
    default: ShowMessageNumber(kMsgDxfWorkFile); break;
  }
  return true;
}

std::string DxfSkippedText(const TDxfParseReport& report) {
  std::string text;
  if (!report.skipped.empty()) {
    text = GetMessageLine(kMsgDxfSkipped);
    for (const TDxfSkipped& s : report.skipped) text += "\r\n" + std::to_string(s.count) + " " + s.kind;
  }
  if (report.blocksNotInserted > 0) {
    if (!text.empty()) text += "\r\n";
    text += GetMessageLine(kMsgDxfBlocksNotInserted) + " " + std::to_string(report.blocksNotInserted);
  }
  return text;
}

void MakeFirstImportedLayerCurrent(const int32_t (&countsBefore)[kMaxLayerNumber + 1]) {
  const int current = CurrentLayer;
  if (StoreHoldsData != 0 || current < 0 || current > kMaxLayerNumber || LayerRecordCounts[current] > 0) return;
  const int highest = std::min<int>(HighestLayer, kMaxLayerNumber);
  for (int n = 0; n <= highest; ++n) {
    if (LayerRecordCounts[n] <= countsBefore[n]) continue;
    CurrentLayer = uint8_t(n);
    DrawLayerButton(n, 0);
    return;
  }
}

void MergeDxfWorkFiles(uint8_t flags, uint8_t askJoin) {
  EraseMouseCursor();
  // The store that cannot be made stops the merge before anything reaches
  // the layers or the text job.
  const TErrorCode errorBefore = ErrorCode;
  ErrorCode = 0;
  const int64_t converted = ConvertCurvesToLines(kDxfVectorFile, kDxfStoreFile, GetCurrentLayerColour(), 0);
  if (converted == 0 && ErrorCode != 0) {
    ShowMessageNumber(kMsgDxfWorkFile);
    DeleteFileIfExists(kDxfLineTypeFile);
    return;
  }
  if (ErrorCode == 0) ErrorCode = errorBefore;
  ExpandLineTypes();
  JoinImportedContours(askJoin);
  int32_t countsBefore[kMaxLayerNumber + 1];
  std::copy(std::begin(LayerRecordCounts), std::end(LayerRecordCounts), std::begin(countsBefore));
  DistributeToLayerFiles(kDxfStoreFile);
  if (GetFileByteSize(kDxfTextFile) >= kTextParamsBytes) AppendImportedTextLines();
  RecountAllLayerRecords();
  MakeFirstImportedLayerCurrent(countsBefore);
  UpdateWindowTitle(kVersionThousandths);
  ZoomToAll("", 2);
  if ((flags & kDxfSolidOr3dLine) != 0) ShowPromptLine(1, GetMessageText(kMsgDxfSolids, -39), 261, 274);
}

void ImportDxfFile(const std::string& name, uint8_t askJoin) {
  if (name.empty()) return;
  uint8_t flags = 0, error = 0;
  ParseDxfFile(name, kDxfVectorFile, kDxfTextFile, flags, error, kDxfLineTypeFile);
  if (!ReportDxfParseError(error, name)) {
    const std::string skipped = DxfSkippedText(LastDxfParse);
    if (LastDxfParse.entitiesWritten == 0) {
      // Nothing to merge: the layers and the text job stay as they are.
      ShowTitledMessage(GetMessageLine(kMsgDxfNothingImported) + "\r\n" + GetMessageLine(kMsgDxfNothingImported + 1) +
                        (skipped.empty() ? "" : "\r\n" + skipped));
    } else {
      MergeDxfWorkFiles(flags, askJoin);
      if (!skipped.empty()) ShowTitledMessage(skipped);
    }
  }
  DeleteFileIfExists(kDxfLineTypeFile);
  // The text records are 160 bytes, but the program keeps "VekAR2.TMP" as a
  // vector work file: left behind, the next start would cut them to whole
  // vector records. It stays as the start leaves it, empty.
  CreateEmptyFileQuiet(kDxfTextFile);
}

void ImportDxf(const std::string&, uint8_t) {
  const std::string name = ChooseFileInKeptFolder(kDxfImportFolderBlock, ".DXF", 0, 0);
  if (name.empty()) return;
  ImportDxfFile(name, 1);
}

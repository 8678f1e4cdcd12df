// The DATRON macro export: option form, arc fitting, header, tool list and
// the body written record by record.
#include "machine/datron_macro.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "machine/digit_text.h"
#include "machine/hpgl_writer.h"
#include "machine/plotter_settings.h"
#include "model/arcs_to_points.h"
#include "model/tool_header_records.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/view_transform.h"

bool (*DatronEscapeHook)() = [] { return CheckEscapeAbort() != 0; };

namespace {

constexpr int kDatronBlockRecords = 5000;
constexpr int kDatronFileDialogKind = 10;
constexpr const char* kDatronArcFittedName = "VekAR2.TMP";

struct TDatronPoint {
  double x = 0, y = 0, z = 0;
};

// The text of a run goes through one buffer; a full buffer is handed on
// to the string of WriteDatronMacroText or to the whole-file save.
struct TDatronOutput {
  static constexpr size_t kSize = size_t(1) << 16;
  std::vector<char> buffer = std::vector<char>(kSize);
  size_t count = 0;
  std::string* text = nullptr;
  TWholeFileSave* save = nullptr;
  bool failed = false;  // a write to the file came short

  void Flush() {
    if (count == 0) return;
    if (text != nullptr) text->append(buffer.data(), count);
    if (save != nullptr && !failed && !PutWholeFileBytes(*save, buffer.data(), uint32_t(count))) failed = true;
    count = 0;
  }
  // Room for n more characters (n far below the buffer's size).
  char* Room(size_t n) {
    assert(n < kSize);
    if (count + n > kSize) Flush();
    return buffer.data() + count;
  }
  void Commit(const char* end) {
    count = size_t(end - buffer.data());
    assert(count <= kSize);
  }
};

// Room enough for any line of numbers the writer puts together in place:
// a head, six numbers of real(v) (at most 18 characters each) and the rest.
constexpr size_t kDatronLineRoom = 192;

char* AppendChars(char* at, const char* text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

struct TDatronWriter {
  TDatronWriter(TDatronOutput& output, bool numbers) : out(output), toolNumbers(numbers) {}
  TDatronOutput& out;
  bool toolNumbers;
  TDatronPoint cur;
  TDatronPoint pending;
  bool hasPending = false;
  bool arcJust = false;
  double cutDepth = 0;
  double clearance = 0.5;
  double safeZ = 0.5;
  double xyFeed = 1.0, zFeed = 1.0;
  bool feedChanged = true;
  double spindle = 30000;
  // The speed of the last "Drehzahl" line; none before the first. Every
  // job states its speed before its first cut, also at 30000 rpm, and a
  // header that names the speed written last writes none.
  bool spindleWritten = false;
  double writtenSpindle = 0;
  int16_t lastStation = 0;
  double tipRadius = 0;
  // The depth of the last point and its text: a run of cuts at one depth
  // writes the same third number again and again.
  double lastDepth = std::numeric_limits<double>::quiet_NaN();
  char depthText[kDatronRealChars] = {};
  size_t depthLength = 0;
  // The line points traced since the last move, drawn as one run before
  // anything else draws (TraceRunOut).
  float traceX[kWorldTraceRun], traceY[kWorldTraceRun];
  int traceRun = 0;

  void Trace(float x, float y) {
    if (traceRun == kWorldTraceRun) TraceRunOut();
    traceX[traceRun] = x;
    traceY[traceRun] = y;
    ++traceRun;
  }
  void TraceRunOut() {
    TraceLinesToWorldPoints(traceX, traceY, traceRun);
    traceRun = 0;
  }

  void Line(const std::string& text) {
    if (text.empty()) return;
    for (size_t at = 0; at < text.size();) {
      const size_t part = std::min(text.size() - at, TDatronOutput::kSize / 2);
      char* to = out.Room(part);
      std::memcpy(to, text.data() + at, part);
      out.Commit(to + part);
      at += part;
    }
    char* to = out.Room(2);
    *to++ = '\r';
    *to++ = '\n';
    out.Commit(to);
  }
  void Point(const char* head, double x, double y, double z) {
    char* at = AppendChars(out.Room(kDatronLineRoom), head);
    at = AppendDatronReal(at, x);
    *at++ = ',';
    at = AppendDatronReal(at, y);
    *at++ = ',';
    // Equal values have one text (0 and -0 both "0"; a value that is not a
    // number is never equal and is written anew).
    const double depth = safeZ - z;
    if (depth != lastDepth) {
      depthLength = size_t(AppendDatronReal(depthText, depth) - depthText);
      lastDepth = depth;
    }
    at = std::copy_n(depthText, depthLength, at);
    out.Commit(AppendChars(at, ",0,0;\r\n"));
    cur = {x, y, z};
  }
  void Rapid(double x, double y, double z) { Point("Axyz 1,", x, y, z); }
  void Feed(double x, double y, double z) {
    if (feedChanged) {
      Line("Vorschub " + DatronReal(xyFeed) + ", " + DatronReal(zFeed) + ", " + DatronReal(xyFeed) + ", " +
           DatronReal(xyFeed) + ";");
      feedChanged = false;
    }
    const bool sameSpindle = spindle == writtenSpindle || (std::isnan(spindle) && std::isnan(writtenSpindle));
    if (!spindleWritten || !sameSpindle) {
      const double k = std::isfinite(spindle) ? std::clamp(spindle / 1000.0, -1e9, 1e9) : 0.0;
      Line("Drehzahl 3, " + std::to_string(RoundHalfEven(k)) + ", 0, 0;");
      writtenSpindle = spindle;
      spindleWritten = true;
    }
    Point("Axyz 0,", x, y, z);
  }
  void Lift() {
    if (cur.z != 0) {
      cur.z = 0;
      Rapid(cur.x, cur.y, 0);
    }
  }
  void Resolve(double d) {
    if (!hasPending) return;
    Lift();
    Rapid(pending.x, pending.y, 0);
    if (d > 0) Feed(pending.x, pending.y, d);
    hasPending = false;
  }
  static int64_t RoundHalfEven(double v) { return int64_t(std::nearbyint(v)); }

  void Handle(const TVectorRecord& r) {
    switch (r.type) {
      case 10:
        if (arcJust && std::fabs(double(r.x) - cur.x) <= 0.001 && std::fabs(double(r.y) - cur.y) <= 0.001) {
          arcJust = false;
          break;
        }
        Resolve(cutDepth);
        Trace(r.x, r.y);
        Feed(r.x, r.y, cutDepth);
        arcJust = false;
        break;
      case 11:
        TraceRunOut();
        MoveToWorldPoint(r.x, r.y);
        pending = {r.x, r.y, r.z};
        hasPending = true;
        arcJust = false;
        break;
      case 12:
        Resolve(0);
        Trace(r.x, r.y);
        Feed(r.x, r.y, double(r.z) + clearance);
        arcJust = false;
        break;
      case 13: {
        Resolve(cutDepth);
        const double radius = r.x, start = r.y, sweep = r.z;
        double ex = cur.x, ey = cur.y;
        ComputeArcEndPoint(cur.x, cur.y, radius, start, sweep, ex, ey);
        if (std::isfinite(ex) && std::isfinite(ey)) {
          TraceRunOut();
          FlushWorldTrace();
          DrawSquareMark(1, float(ex), float(ey));
          MoveToWorldPoint(float(ex), float(ey));
          cur.x = ex;
          cur.y = ey;
        }
        const double a = start * 180.0 / std::numbers::pi, s = sweep * 180.0 / std::numbers::pi;
        char* at = AppendDatronReal(AppendChars(out.Room(kDatronLineRoom), "Kreis "), 2.0 * radius);
        at = AppendDatronReal(AppendChars(at, sweep > 0 ? ",0,0,0," : ",0,0,-360,"), a);
        *at++ = ',';
        at = AppendDatronReal(at, a + s);
        out.Commit(AppendChars(at, ",0,0,2,1,0;\r\n"));
        arcJust = true;
        break;
      }
      case kRecTool1:
        tipRadius = r.y;
        break;
      case kRecTool6:
        if (r.z > 0) zFeed = r.z;
        break;
      case kRecToolFeed:
        xyFeed = r.x;
        feedChanged = true;
        cutDepth = double(r.y) + double(r.z);
        clearance = r.z;
        safeZ = r.z;
        break;
      case kRecTool8: {
        spindle = r.x;
        const int16_t station = ChangeStationOfValue(r.z);
        if (station != lastStation) {
          lastStation = station;
          Lift();
          Line("Werkzeug " + std::to_string(toolNumbers ? station : 0) + ", 0, 0, 1;");
          Line("Fdurch " + DatronReal(2.0 * tipRadius) + ", 0.2, 1;");
        }
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace

namespace {

// The decimals of n thousandths as real(v) writes them.
struct TDatronDecimals {
  char text[4];
  uint8_t length;
};
constexpr std::array<TDatronDecimals, 1000> MakeDatronDecimals() {
  std::array<TDatronDecimals, 1000> table{};
  for (int n = 1; n < 1000; ++n) {
    TDatronDecimals& d = table[size_t(n)];
    d.text[0] = '.';
    d.text[1] = char('0' + n / 100);
    d.text[2] = char('0' + n / 10 % 10);
    d.text[3] = char('0' + n % 10);
    d.length = 4;
    while (d.text[d.length - 1] == '0') --d.length;
  }
  return table;
}
constexpr std::array<TDatronDecimals, 1000> kDatronDecimals = MakeDatronDecimals();
static_assert(kDatronDecimals[500].length == 2 && kDatronDecimals[125].length == 4 && kDatronDecimals[0].length == 0);

}  // namespace

char* AppendDatronReal(char* at, double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e12, 1e12);
  // v in thousandths, rounded as printf's "%.3f" rounds the exact binary
  // value: to the nearest, halves to even. The product is exact as
  // scaled + rest (rest from the fused multiply-add); it decides only a
  // product that fell on a half.
  const double scaled = v * 1000.0;
  // Adding and taking away 1.5 x 2^52 rounds to an integer, halves to even
  // (|scaled| <= 1e15 < 2^51).
  constexpr double kShift = 6755399441055744.0;
  double n = (scaled + kShift) - kShift;
  const double fraction = scaled - n;
  if (fraction == 0.5 || fraction == -0.5) {
    const double rest = std::fma(v, 1000.0, -scaled);
    if (fraction == 0.5 && rest > 0) n += 1;
    if (fraction == -0.5 && rest < 0) n -= 1;
  }
  const int64_t thousandths = int64_t(n);
  if (thousandths == 0) {
    *at++ = '0';  // never "-0"
    return at;
  }
  if (thousandths < 0) *at++ = '-';
  const uint64_t magnitude = thousandths < 0 ? uint64_t(-thousandths) : uint64_t(thousandths);
  const uint64_t whole = magnitude / 1000;
  at = digittext::AppendUnsignedShort(at, whole);
  // The decimals from a table: "", ".5", ".125", ... (four bytes copied,
  // the count of them kept).
  const TDatronDecimals& decimals = kDatronDecimals[magnitude % 1000];
  std::memcpy(at, decimals.text, 4);
  return at + decimals.length;
}

std::string DatronReal(double v) {
  char text[kDatronRealChars];
  return std::string(text, AppendDatronReal(text, v));
}

namespace {

enum TDatronRunEnd { kDatronWhole, kDatronStopped, kDatronReadFailed };

TDatronRunEnd WriteDatronMacroTo(TDatronOutput& out, const std::string& inputName, bool toolNumbers) {
  std::string date, time;
  FormatDate(date);
  FormatTimeOfDay(time);
  TDatronWriter w(out, toolNumbers);
  w.Line("!Marvek, Tannwerd " + date + time + "!");
  w.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!");
  w.Line(" ");
  w.Line("_sprache 0;");
  w.Line("Dimension 1;");
  w.Line(" ");
  // The tool list.
  {
    auto tools = std::make_unique<TToolRecord[]>(kToolCount);
    TToolRecord(&list)[kToolCount] = *reinterpret_cast<TToolRecord(*)[kToolCount]>(tools.get());
    int32_t count = 0;
    ReadToolsOfFile(inputName, list, count);
    for (int32_t i = 0; i < count && i < kToolCount; ++i) w.Line(";!(" + FormatToolLine(list[i]) + ")!");
    if (count > 0) w.Line(" ");
  }
  TFileRec f;
  const TErrorCode before = ErrorCode;
  const bool open = OpenExistingFileChecked(f, inputName, kVectorRecordSize, 0);
  ErrorCode = before;
  if (!open) return kDatronWhole;
  SetDrawColorAndMode(kCopyMode, 13);
  w.clearance = 0.5;
  w.safeZ = 0.5;
  w.Rapid(0, 0, 0);
  std::vector<TVectorRecord> block(kDatronBlockRecords);
  TDatronRunEnd end = kDatronWhole;
  uint16_t got = 0;
  do {
    const TErrorCode kept = ErrorCode;
    ErrorCode = 0;
    got = ReadBlockChecked(f, block.data(), kDatronBlockRecords);
    // A read that fails is no end of the job: the program is not ended as if it were.
    if (ErrorCode != 0) {
      end = kDatronReadFailed;
      break;
    }
    ErrorCode = kept;
    for (uint16_t i = 0; i < got; ++i) w.Handle(block[i]);
    w.TraceRunOut();
    FlushWorldTrace();
    if (DatronEscapeHook()) end = kDatronStopped;
  } while (end == kDatronWhole && got == kDatronBlockRecords);
  const TErrorCode kept = ErrorCode;
  CloseFileChecked(f);
  if (end == kDatronReadFailed) ErrorCode = kept;  // the read's code stays to be reported
  if (end != kDatronWhole) return end;
  w.cur.z = 0;
  w.Rapid(w.cur.x, w.cur.y, 0);
  w.Rapid(0, 0, 0);
  w.Line(" ; !Programmende!");
  return kDatronWhole;
}

}  // namespace

bool WriteDatronMacroText(const std::string& inputName, bool toolNumbers, std::string& out) {
  TDatronOutput output;
  output.text = &out;
  const TDatronRunEnd end = WriteDatronMacroTo(output, inputName, toolNumbers);
  output.Flush();
  return end == kDatronWhole;
}

bool WriteDatronMacroFile(const std::string& inputName, bool toolNumbers, const std::string& outputName) {
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, outputName)) return false;
  TDatronOutput output;
  output.save = &save;
  const TDatronRunEnd end = WriteDatronMacroTo(output, inputName, toolNumbers);
  output.Flush();
  if (end == kDatronReadFailed || (end == kDatronStopped && !output.failed)) {
    // The old file stays: a failed read is reported by its code, and a run
    // the operator stopped is no program (it would end with the tool in the
    // work, without its return moves).
    if (!output.failed) AbandonWholeFileSave(save, kSaveStepWrite, 0);
    return false;
  }
  if (!output.failed && FinishWholeFileSave(save, true)) return true;
  if (save.failedStep == kSaveStepNone) AbandonWholeFileSave(save, kSaveStepWrite, 0);
  ShowWholeFileSaveFailure(save);
  return false;
}

bool WriteDatronMacro(const std::string& inputName, const std::string& outputName) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField f[kInputFieldEntries];
  SetMessageField(f[0], kMsgDatronToolNumber, 'B', s.ToolNumberOption == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "", 0, 0);
  if (RunInputForm(GetMessageLine(kMsgDatronOptionsTitle), f, 1) == 3) return false;
  s.ToolNumberOption = f[0].value >= 0.5f ? 'J' : 'N';
  StorePlotterSettings(s);
  std::string input = inputName;
  const float tolerance = GetArcFitTolerance();
  if (tolerance > 0 && std::isfinite(tolerance)) {
    // A job not read whole is no macro to save: the loop tells the failure.
    if (!FitArcsToVectorFile(inputName, kDatronArcFittedName, 0, 2.0 * std::numbers::pi, tolerance, 10000.0)) {
      return false;
    }
    input = kDatronArcFittedName;
  }
  EraseMouseCursor();
  return WriteDatronMacroFile(input, s.ToolNumberOption == 'J', outputName);
}

void ExportDatronMacro(const std::string& inputName) {
  if (!ExportSourceHoldsRecords(inputName, 1)) return;
  std::string chosen;
  RunFileDialog(GetExportFolder(), ".MCR", kDatronFileDialogKind, chosen, 1);
  if (chosen.empty()) return;
  StoreExportFolderOf(chosen);
  WriteDatronMacro(inputName, chosen);
}

// The plot file and ".OUT" exports and the two plotter dialogs.
#include "machine/plot_exports.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "machine/plotter_settings.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/view_transform.h"

// Turns the records of a vector file into lines of plotter text and draws each move and cut on
// screen as it goes. An export asks for a file name, starts a whole-file save, sends the records
// through ForEachPlotRecord to a lambda that keeps the pen or tool state, and ends in
// FinishPlotOutput, which decides between placing the new file and leaving the old one. Exports
// and dialogs meet in the stored plotter settings, so a dialog's changes count from the next load.
bool (*PlotterEscapeHook)() = [] { return CheckEscapeAbort() != 0; };

namespace {

constexpr int kBufferSize = 5000;
constexpr int kPlotBlockRecords = 5000;
constexpr int kOwnExtensionKind = 10;

// The 5000-byte output buffer of the two exports, written to the temporary
// of a whole-file save; a short write sets failed and drops everything after
// it.
struct TPlotOutput {
  TWholeFileSave save;
  std::vector<char> bytes;
  bool failed = false;

  void Flush() {
    if (bytes.empty() || failed) return;
    if (!PutWholeFileBytes(save, bytes.data(), uint32_t(bytes.size()))) failed = true;
    bytes.clear();
  }
  void Line(const std::string& text) {
    if (failed) return;
    const std::string line = text + "\r\n";
    // Flushes before a line that would bring the buffer to 5000 bytes or more: with 4988 waiting,
    // a 12-byte line goes into an emptied buffer. The min keeps the unsigned subtraction from
    // wrapping for a line longer than the buffer.
    if (bytes.size() >= kBufferSize - std::min<size_t>(line.size(), kBufferSize)) Flush();
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
};

// Clamps before the cast, because converting a double outside the int64_t range is undefined.
// Infinity becomes the limit; NaN, which clamp would pass through, becomes 0.
int64_t RoundClamped(double v, double limit) {
  if (std::isnan(v)) return 0;
  return int64_t(std::nearbyint(std::clamp(v, -limit, limit)));
}

int16_t RoundedNumber(double v) {
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp<double>(std::nearbyint(std::clamp(v, -1e6, 1e6)), -32768.0, 32767.0));
}

bool CreateOutput(TPlotOutput& out, const std::string& name) {
  out.bytes.reserve(kBufferSize);
  // ErrorCode is put back after a successful start, so an earlier error survives; after a failure
  // the new code stays.
  const TErrorCode before = ErrorCode;
  if (!BeginWholeFileSaveOrTell(out.save, name)) return false;
  ErrorCode = before;
  return true;
}

bool OpenInput(TFileRec& f, const std::string& name) {
  const TErrorCode before = ErrorCode;
  if (!OpenExistingFileChecked(f, name, kVectorRecordSize, 0)) return false;
  ErrorCode = before;
  return true;
}

// The pen a record chooses: the change station of a tool record (157), the
// layer number + 1 of a layer record (128); 0 for another record.
int16_t ChosenPen(const TVectorRecord& r, bool& chooses) {
  chooses = r.type == 128 || r.type == kRecTool8;
  // The sum is formed in 32 bits and capped, so layer 32767 gives pen 32767 instead of wrapping to
  // a negative number; layer 0 gives pen 1 and layer -1 pen 0.
  if (r.type == 128) return int16_t(std::min<int32_t>(RoundedNumber(r.x) + 1, 32767));
  if (r.type == kRecTool8) return ChangeStationOfValue(r.z);
  return 0;
}

bool ScanForNoPen(const std::string& vectorFile, bool layersToo) {
  TFileRec in;
  if (!OpenInput(in, vectorFile)) return false;
  std::vector<TVectorRecord> block(kPlotBlockRecords);
  bool found = false;
  uint16_t got = 0;
  // A short block marks the end, so a file of exactly 5000 records takes one more read that
  // returns 0.
  do {
    got = ReadBlockChecked(in, block.data(), kPlotBlockRecords);
    for (uint16_t i = 0; i < got && !found; ++i) {
      bool chooses = false;
      const int16_t pen = ChosenPen(block[i], chooses);
      // The chooses flag is needed because ChosenPen also gives 0 for records that pick no pen.
      found = chooses && pen < 1 && (layersToo || block[i].type == kRecTool8);
    }
  } while (!found && got == kPlotBlockRecords);
  CloseFileChecked(in);
  return found;
}

std::string AskOutputName(const std::string& extension) {
  std::string chosen;
  RunFileDialog(GetExportFolder(), extension, kOwnExtensionKind, chosen, 1);
  if (!chosen.empty()) StoreExportFolderOf(chosen);
  return chosen;
}

// Hands every record of the open vector file to `each`, block by block with
// the progress bar, until the output fails; Esc is polled after each block.
// True when the run was broken off by Esc. Closes the input.
template <class Each>
bool ForEachPlotRecord(TFileRec& in, const TPlotOutput& out, Each each) {
  StartProgressBar(GetFileSizeChecked(in));
  std::vector<TVectorRecord> block(kPlotBlockRecords);
  int32_t done = 0;
  uint16_t got = 0;
  bool aborted = false;
  do {
    got = ReadBlockChecked(in, block.data(), kPlotBlockRecords);
    done += got;
    AdvanceProgressBar(done);
    SetDrawColorAndMode(13, 13);
    for (uint16_t i = 0; i < got && !out.failed; ++i) each(block[i]);
    aborted = PlotterEscapeHook();
  } while (got == kPlotBlockRecords && !aborted && !out.failed);
  CloseFileChecked(in);
  return aborted;
}

// Writes out what is left and puts the file in place; a broken-off run
// leaves the old file and is reported (message 8), a failed save in words
// (once); both false.
bool FinishPlotOutput(TPlotOutput& out, bool aborted) {
  // Lines still in the buffer are dropped, and Esc takes precedence over a failed write.
  if (aborted) {
    AbandonWholeFileSave(out.save, kSaveStepWrite, 0);
    ShowMessageNumber(kMsgPlotWriteFailed);
    return false;
  }
  // This last flush can itself fail, so it has to come before failed is read for the finish.
  out.Flush();
  if (FinishWholeFileSave(out.save, !out.failed)) return true;
  ShowWholeFileSaveFailure(out.save);
  return false;
}

}  // namespace

bool ChoosesNoPen(const std::string& vectorFile, bool layersToo) { return ScanForNoPen(vectorFile, layersToo); }

bool EnsurePlotterUnitValid() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  if (IsPlotterUnitValid(s.PlotterUnit)) return true;
  ShowTitledMessage(GetMessageText(3641, -39) + "\r\n" + GetMessageText(3642, -39));
  EditPlotterParameters();
  // The dialog writes to the parameter block, not to s, so s is loaded again before the second
  // check.
  LoadPlotterSettings(s);
  return IsPlotterUnitValid(s.PlotterUnit);
}

// --- the plot file -------------------------------------------------------------------------------

bool WritePlotFile(const std::string& vectorFile, const std::string& outputName) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  if (!IsPlotterUnitValid(s.PlotterUnit)) return false;
  // A file of one record or none counts as empty: the output then holds just the IN and VS lines.
  const bool records = CountFileRecords(vectorFile) > 1;
  if (records && ChoosesNoPen(vectorFile, true)) {
    ShowTitledMessage(GetMessageLine(kMsgPlotNoPen) + "\r\n" + GetMessageLine(kMsgPlotNoPenHint) + "\r\n" +
                      GetMessageLine(kMsgPlotNotWritten));
    return false;
  }
  TPlotOutput out;
  if (!CreateOutput(out, outputName)) return false;
  const std::string sep(1, s.CoordSeparator);
  const double unit = s.PlotterUnit;
  // The offset is added after the division, in plotter units: with a unit of 0.025 and an offset
  // of 100, x = 10 becomes 400 + 100 = 500.
  auto px = [&](double x) { return RoundClamped(x / unit + s.PlotOffsetX, 1000000.0); };
  auto py = [&](double y) { return RoundClamped(y / unit + s.PlotOffsetY, 1000000.0); };
  out.Line("IN;");
  out.Line("VS" + std::to_string(RoundClamped(s.PlotPenSpeed, 1000000.0)) + ";");
  bool aborted = false;
  TFileRec in;
  if (records && OpenInput(in, vectorFile)) {
    int16_t pen = 0;
    bool penChosen = false;
    bool penDown = false;
    // Tracks whether a contour is still a single point: a start sets kAfterPenUp, a first cut to
    // the same coordinates makes it kDot, and a further cut returns it to kNone.
    enum { kNone, kAfterPenUp, kDot } dot = kNone;
    float upX = 0, upY = 0;
    auto choosePen = [&](int16_t n) {
      assert(n >= 1);  // refused before the output was made
      penChosen = true;
      // pen starts at 0 and n is at least 1, so the first choice always writes an SP line;
      // choosing the current pen again writes nothing and does not lift it.
      if (n == pen) return;
      pen = n;
      // The pen or knife comes up before it is changed.
      if (penDown) out.Line("PU;");
      penDown = false;
      out.Line("SP" + std::to_string(n) + ";");
    };
    aborted = ForEachPlotRecord(in, out, [&](const TVectorRecord& r) {
      switch (r.type) {
        case 10:
        case 12:
          penDown = true;
          out.Line("PD" + std::to_string(px(r.x)) + sep + std::to_string(py(r.y)) + ";");
          LineOrDotToWorldPoint(r.x, r.y);
          // Compares the record's own floats, not the rounded units, so a cut shorter than one
          // unit is not taken for a dot.
          dot = (dot == kAfterPenUp && r.x == upX && r.y == upY) ? kDot : kNone;
          break;
        case 11:
          // A contour of one point leaves a mark: a step of one unit.
          if (dot == kDot) out.Line("PD" + std::to_string(px(upX) - 1) + sep + std::to_string(py(upY)) + ";");
          dot = kAfterPenUp;
          upX = r.x;
          upY = r.y;
          // A job that has named no pen by its first start gets SP1. This has to precede penDown =
          // false, since choosePen lifts a pen that an earlier cut left down.
          if (!penChosen) choosePen(1);
          penDown = false;
          out.Line("PU" + std::to_string(px(r.x)) + sep + std::to_string(py(r.y)) + ";");
          MoveToWorldPoint(r.x, r.y);
          break;
        case 128:
        case kRecTool8: {
          bool chooses = false;
          choosePen(ChosenPen(r, chooses));
          break;
        }
        default:
          break;
      }
    });
  }
  // A cut file is broken off like an aborted one: no end lines.
  if (records && !aborted && !out.failed) {
    out.Line("PU0" + sep + "0;");
    out.Line("SP0;");
  }
  return FinishPlotOutput(out, aborted);
}

void ExportPlotFile(const std::string& vectorFile) {
  // Comes before the settings are loaded, because the parameter dialog it may open can change both
  // the unit and the file extension.
  if (!EnsurePlotterUnitValid()) return;
  TPlotterSettings s;
  LoadPlotterSettings(s);
  const std::string name = AskOutputName("." + PlotFileExtensionOf(s));
  if (name.empty()) return;
  EraseMouseCursor();
  WritePlotFile(vectorFile, name);
}

// --- the numbered-command file -----------------------------------------------------------------

bool WriteOutFile(const std::string& vectorFile, const std::string& outputName) {
  TPlotOutput out;
  if (!CreateOutput(out, outputName)) return false;
  // Neither the plotter unit nor the offsets apply here: x = 12.5 gives 1250, and x = 2500 is held
  // at 200000.
  auto hundredths = [](double v) { return std::to_string(RoundClamped(v / 0.01, 200000.0)); };
  out.Line("3072,0,0");
  bool aborted = false;
  TFileRec in;
  if (OpenInput(in, vectorFile)) {
    // -1 means that no tool is chosen yet; a move or cut that finds it so selects tool 1 first.
    int32_t tool = -1;
    auto chooseTool = [&](int32_t n) {
      n = std::clamp(n, -9999, 99999);  // at most 5 characters
      if (n == tool) return;
      tool = n;
      out.Line("5," + std::to_string(n) + ",0");
    };
    aborted = ForEachPlotRecord(in, out, [&](const TVectorRecord& r) {
      switch (r.type) {
        case 10:
        case 11:
        case 12:
          if (tool < 0) chooseTool(1);
          out.Line((r.type == 11 ? "3," : "4,") + hundredths(r.x) + "," + hundredths(r.y));
          if (r.type == 11) MoveToWorldPoint(r.x, r.y);
          else LineOrDotToWorldPoint(r.x, r.y);
          break;
        case 128:
          chooseTool(RoundedNumber(r.x) + 1);
          break;
        case kRecTool8:
          chooseTool(ChangeStationOfValue(r.z));
          break;
        default:
          break;
      }
    });
  }
  if (!aborted && !out.failed) out.Line("2,0,0");
  return FinishPlotOutput(out, aborted);
}

void ExportOutFile(const std::string& vectorFile) {
  const std::string name = AskOutputName(".OUT");
  if (name.empty()) return;
  EraseMouseCursor();
  WriteOutFile(vectorFile, name);
}

// --- the dialogs ------------------------------------------------------------------------------------

namespace {

void NumberField(TInputField& f, int16_t caption, char kind, double value, float low, float high, int width,
                 int decimals) {
  f.caption = GetMessageText(caption, -39);
  f.kind = kind;
  f.value = float(value);
  f.lowerLimit = low;
  f.upperLimit = high;
  f.width = uint8_t(width);
  f.decimals = uint8_t(decimals);
}

void TextField(TInputField& f, int16_t caption, const std::string& text, int width) {
  f.caption = GetMessageText(caption, -39);
  f.kind = 'T';
  f.valueText = text;
  f.width = uint8_t(width);
}

// Applies the limits again after the form, so with limits that fit T the cast cannot overflow. A
// non-finite entry becomes the low limit, and 7.6 between 7 and 8 becomes 8.
template <typename T>
T RoundedField(const TInputField& f, double low, double high) {
  const double v = std::isfinite(f.value) ? std::clamp<double>(f.value, low, high) : low;
  return T(std::nearbyint(v));
}

}  // namespace

void EditPlotterInterface() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField fields[kInputFieldEntries];
  NumberField(fields[0], 143, 'I', s.ComPort, 1, 4, 1, 0);
  NumberField(fields[1], 886, 'I', s.BaudRate, 1200, 38400, 5, 0);
  TextField(fields[2], 887, std::string(1, s.Parity), 1);
  NumberField(fields[3], 888, 'I', s.StopBits, 1, 2, 1, 0);
  NumberField(fields[4], 889, 'I', s.DataBits, 7, 8, 1, 0);
  // A stored handshake outside 1 to 4 would match none of the four choices set below, so it is
  // brought into range first: 0 shows as 1.
  NumberField(fields[5], 890, 'A', std::clamp<int>(s.Handshake, 1, 4), 1, 4, 8, 0);
  NewFieldChoiceList(fields[5].choiceList);
  SetFieldChoiceOption(*fields[5].choiceList, 1, " RTS/CTS");
  SetFieldChoiceOption(*fields[5].choiceList, 2, " DTR/DSR");
  SetFieldChoiceOption(*fields[5].choiceList, 3, "XON/XOFF");
  SetFieldChoiceOption(*fields[5].choiceList, 4, "      NO");
  NumberField(fields[6], 1077, 'I', s.CharDelay, 0, 255, 3, 0);
  const uint8_t code = RunInputForm(GetMessageText(kMsgInterfaceTitle, -39), fields, 7);
  // s is a local copy, so returning here drops the edits and leaves the stored block as it was.
  if (code == 3 || fields[kInputResultEntry].width != 1) return;
  s.ComPort = RoundedField<uint8_t>(fields[0], 1, 4);
  s.BaudRate = RoundedField<int32_t>(fields[1], 1200, 38400);
  std::string parity = fields[2].valueText;
  UpperCaseString(parity);
  if (!parity.empty() && (parity[0] == 'E' || parity[0] == 'N' || parity[0] == 'O')) s.Parity = parity[0];
  s.StopBits = RoundedField<uint8_t>(fields[3], 1, 2);
  s.DataBits = RoundedField<uint8_t>(fields[4], 7, 8);
  s.Handshake = RoundedField<uint8_t>(fields[5], 1, 4);
  s.CharDelay = RoundedField<uint8_t>(fields[6], 0, 255);
  StorePlotterSettings(s);
}

void EditPlotterParameters() {
  // Runs before the load because it rewrites the stored block. The form knows just 'J' and 'N', so
  // a 'D' left in place would be shown as 0 and stored as 'N'.
  ResetPrinterTarget();
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField fields[kInputFieldEntries];
  NumberField(fields[0], 1814, 'B', s.OutputTarget == 'J' ? 1.0 : 0.0, 0, 1, 5, 0);
  TextField(fields[1], 1112, PlotFileExtensionOf(s), 3);
  TextField(fields[2], 1113, std::string(1, s.CoordSeparator), 1);
  NumberField(fields[3], 220, 'S', s.ParkX, -10000, 10000, 10, 3);
  NumberField(fields[4], 221, 'S', s.ParkY, -10000, 10000, 10, 3);
  NumberField(fields[5], 227, 'S', s.LiftHeight, -10000, 10000, 10, 3);
  // A damaged unit is shown as the smallest one so that the form can take it.
  const double unit = IsPlotterUnitValid(s.PlotterUnit) ? s.PlotterUnit : 0.0001;
  NumberField(fields[6], 144, 'S', unit, 0.0001f, 0.1f, 10, 5);
  const uint8_t code = RunInputForm(GetMessageText(kMsgParametersTitle, -39), fields, 7);
  if (code == 3) return;
  // A result width other than 1 normally ends without a store. With an invalid loaded unit the
  // store goes ahead, because the form showed 0.0001 in its place and that value has to replace
  // the damaged one.
  if (fields[kInputResultEntry].width != 1 && IsPlotterUnitValid(s.PlotterUnit)) return;
  s.OutputTarget = fields[0].value >= 0.5f ? 'J' : 'N';
  std::string extension = fields[1].valueText.substr(0, 3);
  UpperCaseString(extension);
  SetPlotterText(s.PlotFileExtension, 3, extension);
  if (!fields[2].valueText.empty()) s.CoordSeparator = fields[2].valueText[0];
  auto real = [](const TInputField& f, float fallback) { return std::isfinite(f.value) ? f.value : fallback; };
  s.ParkX = std::clamp(real(fields[3], 0), -10000.0f, 10000.0f);
  s.ParkY = std::clamp(real(fields[4], 0), -10000.0f, 10000.0f);
  s.LiftHeight = std::clamp(real(fields[5], 0), -10000.0f, 10000.0f);
  // The limits are those IsPlotterUnitValid tests, so the stored unit passes the second check in
  // EnsurePlotterUnitValid. NaN is replaced first, since clamp would pass it through.
  s.PlotterUnit = std::clamp(real(fields[6], 0.025f), 0.0001f, 0.1f);
  StorePlotterSettings(s);
}

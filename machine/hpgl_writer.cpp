// The HPGL-family writer: variant menu, settings check, output channel and
// the record loop.
#include "machine/hpgl_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/raw_printing.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "machine/hpgl_moves.h"
#include "machine/hpgl_variants.h"
#include "machine/plot_exports.h"
#include "machine/serial_port.h"
#include "model/geometry_2d.h"
#include "model/tool_header_records.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/view_transform.h"

namespace {

constexpr const char* kPrinterFileName = "PlthDat.prn";

// The variant menu: entries 1..18.
constexpr THpglVariantInfo kVariants[kHpglMenuVariants] = {
    {"HPGL (2D)", 0, "FILTERHP", -1, false, false, false, true},
    {"PERITEC (2,5D)", 0, "ExportFr", 2, false, false, false, false},
    {"PERITEC (3D)", 0, "ExportFr", 0, false, false, false, false},
    {nullptr, kMsgSeiEngraving, "FilterSEI", 1, false, false, false, false},
    {nullptr, kMsgSeiToolChange, "FilterSEI", 3, false, false, false, true},
    {"PORTATEC", 0, "FILTERPORTATEC", 4, false, true, true, true},
    {"TEETZ Mimaki", 0, "FilterTeetz", 11, true, false, false, true},
    {"TEETZ 3D", 0, "FilterTeetz", 5, true, false, false, false},
    {"Z\x81nd 2D", 0, "FilterZuend", 15, false, false, true, true},
    {"Z\x81nd M-Line 3D", 0, "FilterZuend", 6, true, false, true, false},
    {"Mimaki 3D", 0, "FilterMimaki", 7, false, false, false, true},
    {"MultiCam", 0, "MULTICAM", 9, true, true, true, true},
    {"Gravograph 2D", 0, "GravographIco", 12, false, false, false, true},
    {"Gravograph 3D", 0, "GravographIco", 13, true, false, false, true},
    {"VISION", 0, "_VISION", 14, true, true, false, false},
    {"vhf CNC 950", 0, "LOGO_VHF", 10, true, false, true, true},
    {"Roland 2D", 0, "_ROLANDDG", 16, true, false, false, false},
    {"Roland 3D", 0, "_ROLANDDG", 8, true, false, false, false},
};

std::string VariantCaption(const THpglVariantInfo& info) {
  if (info.caption != nullptr) return info.caption;
  return "SEI " + GetMessageText(info.captionMessage, -30);
}

float PenDownZ(const THpglJobState& st) { return st.zFromSurface ? st.plungeDepth : st.cutZ; }
float PenUpZ(const THpglJobState& st) { return st.zFromSurface ? -st.clearance : 0.0f; }

int16_t ClampedInt16(double v) {
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp<int64_t>(HpglRound(std::clamp(v, -1e9, 1e9)), INT16_MIN, INT16_MAX));
}

// Fills the run's tool values from one header record.
void ReadHpglHeaderRecord(THpglJobState& st, const TVectorRecord& r) {
  ReadToolHeaderRecord(r, st.tool);
  switch (r.type) {
    case 152:
    case 153:
      st.toolName = ToolNameText(st.tool).substr(0, 40);
      break;
    case 155:
      st.zFeed = r.z;
      break;
    case 156:
      st.xyFeed = r.x;
      st.plungeDepth = r.y;
      st.clearance = r.z;
      st.cutZ = r.y + r.z;
      break;
    case 157:
      st.spindleSpeed = r.x;
      st.penNumber = st.tool.changeStation;
      break;
    default:
      break;
  }
}

void MarkArcEnd(float x, float y) {
  DrawSquareMark(1, x, y);
  MoveToWorldPoint(x, y);
}

// Esc on the port: the end sequence goes out as the closing bytes of the
// stop, after a lone terminator (the drop may have cut a command in two):
// whole and passed on, or within seconds the run's box says it was not.
void SendHpglEndAfterStop(THpglJobState& st) {
  std::string closing;
  const int16_t status = SerialStatus;
  SerialStatus = 0;
  st.closing = &closing;
  WriteHpglLine(st, ";");
  WriteHpglEnd(st);
  st.closing = nullptr;
  SerialStatus = status;
  if (StopSerialBetweenCommands(closing)) SerialStatus = 0;
}

bool OpenHpglOutput(THpglJobState& st) {
  if (st.channel == kHpglPort) {
    const TPlotterSettings& s = st.settings;
    OpenSerialPort(s.ComPort, uint32_t(std::max<int32_t>(int32_t{s.BaudRate}, 0)), s.Parity, s.StopBits, s.DataBits, s.Handshake,
                   s.CharDelay);
    DelayMs(80);
    if (WaitSerialReady()) {
      DelayMs(200);
    } else {
      st.aborted = true;
    }
    return true;
  }
  st.count = 0;
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  if (!BeginWholeFileSaveOrTell(st.outSave, st.outputName)) return false;
  ErrorCode = before;
  st.outOpen = true;
  return true;
}

}  // namespace

const THpglVariantInfo* GetHpglMenuEntry(int n) {
  if (n < 1 || n > kHpglMenuVariants) return nullptr;
  return &kVariants[n - 1];
}

const THpglVariantInfo* FindHpglVariant(THpglVariant variant) {
  for (const THpglVariantInfo& info : kVariants)
    if (info.variant == variant) return &info;
  return nullptr;
}

std::string GetHpglVariantName(THpglVariant variant) {
  const THpglVariantInfo* info = FindHpglVariant(variant);
  return info == nullptr ? std::string("unbekannt") : VariantCaption(*info);
}

bool OpenHpglChannel(THpglJobState& st) { return OpenHpglOutput(st); }

void InitHpglJobState(THpglJobState& st, THpglVariant variant, const TPlotterSettings& settings) {
  st = THpglJobState{};
  st.variant = variant;
  st.settings = settings;
  const THpglVariantInfo* info = FindHpglVariant(variant);
  st.zFromSurface = info != nullptr && info->zFromSurface;
  st.lastType = variant == 4 ? 0 : 11;
  const float lift = settings.LiftHeight;
  st.liftHeight = std::isfinite(lift) ? std::clamp(lift, 0.5f, 10000.0f) : 0.5f;
  switch (settings.OutputTarget) {
    case 'N': st.channel = kHpglPort; break;
    case 'D': st.channel = kHpglPrinter; break;
    default: st.channel = kHpglFile; break;
  }
  if (st.channel == kHpglFile) st.buffer.assign(kHpglFileBufferSize, 0);
  if (st.channel == kHpglPrinter) st.buffer.assign(kHpglBufferSize, 0);
}

// --- output primitives -----------------------------------------------------------------------------

void FlushHpglBuffer(THpglJobState& st) {
  if (st.count == 0 || !st.outOpen) {
    st.count = 0;
    return;
  }
  if (!st.writeFailed && !PutWholeFileBytes(st.outSave, st.buffer.data(), uint32_t(st.count)))
    st.writeFailed = true;  // told once when the run ends
  st.count = 0;
}

void WriteHpglChars(THpglJobState& st, const char* text, size_t n) {
  if (st.channel == kHpglPort && st.closing != nullptr) {
    st.closing->append(text, n);
    return;
  }
  if (st.channel == kHpglPort) {
    for (size_t i = 0; i < n; ++i) {
      if (SerialStatus != 0) break;  // characters after a failure are dropped
      SendSerialByte(uint8_t(text[i]));
    }
    return;
  }
  const size_t capacity = st.buffer.size();
  size_t at = 0;
  while (at < n && !st.writeFailed && capacity > 0) {
    // The buffer is written out before a text that would fill it.
    if (st.count >= capacity - std::min(n - at, capacity)) FlushHpglBuffer(st);
    if (st.writeFailed) return;
    const size_t part = std::min(n - at, capacity - st.count);
    std::memcpy(st.buffer.data() + st.count, text + at, part);
    st.count += part;
    at += part;
  }
}

void WriteHpglText(THpglJobState& st, const std::string& text) { WriteHpglChars(st, text.data(), text.size()); }

void WriteHpglLine(THpglJobState& st, const std::string& text) { WriteHpglText(st, text + "\r\n"); }

// --- the record loop -------------------------------------------------------------------------------

namespace {

void HandleHpglMoveRecord(THpglJobState& st, const TVectorRecord& r);

// The points along a curve go to the plotter as moves.
void TakeCurveMoves(void* context, const TVectorRecord* p, int32_t n, bool) {
  THpglJobState& st = *static_cast<THpglJobState*>(context);
  for (int32_t i = 0; i < n && !st.aborted; ++i) {
    st.walker.current = p[i];
    HandleHpglMoveRecord(st, p[i]);
  }
}

}  // namespace

void HandleHpglRecord(THpglJobState& st, const TVectorRecord& r) {
  // The arc variants cut an arc about its centre with their arc command;
  // every other arc or curve is cut along the points on it.
  const bool arcCommand = st.variant == 4 || st.variant == 9 || st.variant == 14;
  if (!(arcCommand && r.type == kRecArcCentre)) {
    // A curve in a 3D path stays at the depth of the point it starts from.
    st.walker.pointsAs3D = st.walker.current.type == kRec3DPoint;
    if (WalkRecordAsLines(st.walker, r, TCurveSink{&st, nullptr, TakeCurveMoves}, false)) return;
  }
  HandleHpglMoveRecord(st, r);
  if (IsContourPointType(r.type) || r.type == kRecAltContourStart) st.walker.current = r;
}

namespace {

void HandleHpglMoveRecord(THpglJobState& st, const TVectorRecord& r) {
  switch (r.type) {
    case 10:
      if (st.plungePending) {
        st.plungePending = false;
        if (st.variant != 12) SetHpglSpeed(st, st.zFeed);
        WriteHpglMove(st, 10, st.lastX, st.lastY, PenDownZ(st));
      }
      SetHpglSpeed(st, st.xyFeed);
      if (st.pendingArc.type != 0) {
        WriteHpglArc(st, r.x, r.y);
        MarkArcEnd(r.x, r.y);
      }
      LineOrDotToWorldPoint(r.x, r.y);
      WriteHpglMove(st, 10, r.x, r.y, PenDownZ(st));
      break;
    case 11:
      // A new contour ends a centre's wait: no arc about it from here.
      st.pendingArc = TVectorRecord{};
      if (!st.plungePending && st.variant != 14) WriteHpglMove(st, 11, st.lastX, st.lastY, PenUpZ(st));
      MoveToWorldPoint(r.x, r.y);
      SelectHpglTool(st, st.penNumber);
      if (st.firstMove) {
        const bool afterChange = st.afterToolChange;
        if (st.variant == 9) st.afterToolChange = false;
        WriteHpglMove(st, 11, r.x, r.y, -st.liftHeight);
        if (st.variant == 9) st.afterToolChange = afterChange;
        st.firstMove = false;
      }
      WriteHpglMove(st, 11, r.x, r.y, PenUpZ(st));
      if (st.variant != -1) st.plungePending = true;
      break;
    case 12: {
      const float z = st.zFromSurface ? r.z : r.z + st.clearance;
      if (st.pendingArc.type != 0) {
        if (st.plungePending) {
          SetHpglSpeed(st, st.zFeed);
          WriteHpglMove(st, 12, st.lastX, st.lastY, z);
        }
        SetHpglSpeed(st, st.xyFeed);
        WriteHpglArc(st, r.x, r.y);
        MarkArcEnd(r.x, r.y);
      }
      st.plungePending = false;
      LineOrDotToWorldPoint(r.x, r.y);
      const TVectorRecord target{12, r.x, r.y, z};
      const TVectorRecord last{10, st.lastX, st.lastY, st.lastZ};
      SetHpglSpeed(st, CheckSteepDescent(target, last) ? st.zFeed : st.xyFeed);
      WriteHpglMove(st, 10, r.x, r.y, z);
      break;
    }
    case 19:
      st.pendingArc = r;
      break;
    case 27:
      st.pendingArc = TVectorRecord{};
      // A change of pen or knife lifts it first, as at a contour start.
      if (st.penNumber != st.currentTool && !st.plungePending && st.variant != 14)
        WriteHpglMove(st, 11, st.lastX, st.lastY, PenUpZ(st));
      MoveToWorldPoint(r.x, r.y);
      SelectHpglTool(st, st.penNumber);
      WriteHpglMove(st, 27, r.x, r.y, r.z);
      break;
    case 128:
      if (r.x >= 0.0f) st.penNumber = ClampedInt16(double(r.x) + 1.0);
      break;
    default:
      if (r.type >= 150 && r.type <= 157) ReadHpglHeaderRecord(st, r);
      break;
  }
  if (r.type == 10 || r.type == 11 || r.type == 12 || r.type == 27) {
    st.jobX = r.x;
    st.jobY = r.y;
  }
}

}  // namespace

void RunHpglRecordLoop(THpglJobState& st, const std::string& inputName) {
  TFileRec f;
  const TErrorCode before = ErrorCode;
  if (!OpenExistingFileChecked(f, inputName, kVectorRecordSize, 0)) {
    st.aborted = true;
    return;
  }
  ErrorCode = before;
  StartProgressBar(GetFileSizeChecked(f));
  std::vector<TVectorRecord> block(kHpglBlockRecords);
  int32_t done = 0;
  uint16_t got = 0;
  do {
    got = ReadBlockChecked(f, block.data(), kHpglBlockRecords);
    done += got;
    UpdateProgressBar(done);
    SetDrawColorAndMode(13, 13);
    for (uint16_t i = 0; i < got && !st.aborted; ++i) {
      HandleHpglRecord(st, block[i]);
      if (PlotterEscapeHook() || SerialStatus > 0 || st.writeFailed) st.aborted = true;
      if (ErrorCode == -1) {
        SetDrawColorAndMode(13, 13);
        MoveToWorldPoint(st.lastX, st.lastY);
        ErrorCode = 0;
      }
    }
  } while (!st.aborted && got == kHpglBlockRecords);
  if (!st.aborted) {
    // A curve through points still open at the end ends at its last point.
    st.walker.pointsAs3D = st.walker.current.type == kRec3DPoint;
    FinishCurveWalk(st.walker, TCurveSink{&st, nullptr, TakeCurveMoves});
  }
  CloseFileChecked(f);
}

// --- the run ------------------------------------------------------------------------------------------

bool RunHpglJob(THpglJobState& st, const std::string& inputName) {
  SerialStatus = 0;
  if (!IsPlotterUnitValid(st.settings.PlotterUnit)) return false;
  // A tool at change station 0 would be selected as pen or knife 0 ("SP0"
  // puts the pen away; a cutter that ignores it cuts on): refused before
  // anything is written or sent.
  const THpglVariantInfo* info = FindHpglVariant(st.variant);
  if (info != nullptr && info->penByNumber && ChoosesNoPen(inputName, false)) {
    ShowTitledMessage(GetMessageLine(kMsgPlotNoPen) + "\r\n" + GetMessageLine(kMsgPlotNoPenHint) + "\r\n" +
                      GetMessageLine(kMsgPlotNotWritten));
    return false;
  }
  if (!OpenHpglOutput(st)) return false;
  if (!st.aborted) {
    WriteHpglStart(st);
    if (CountFileRecords(inputName) >= 2) {
      RunHpglRecordLoop(st, inputName);
      // A broken-off run drops what still waits in the line for the
      // machine: nothing the operator stopped reaches it later.
      if (st.aborted && st.channel == kHpglPort) PurgeSerialPort();
      // Esc on the port still lifts, parks and switches the machine off: it
      // must not be left with the spindle running in the work.
      const bool escOnPort = st.channel == kHpglPort && (SerialStatus == 0 || SerialStatus == 1000);
      if (st.aborted && escOnPort) {
        SendHpglEndAfterStop(st);
      } else if (!st.aborted) {
        WriteHpglEnd(st);
      }
    }
  }
  if (st.channel == kHpglPort) {
    CloseSerialPort();
  } else {
    FlushHpglBuffer(st);
    st.outOpen = false;
    // A job the operator stopped is not written: the file there before stays,
    // as no cut-off job without its end sequence may be plotted later; a
    // failed save leaves the old file and is told once.
    if (st.aborted && !st.writeFailed) AbandonWholeFileSave(st.outSave, kSaveStepWrite, 0);
    else if (!FinishWholeFileSave(st.outSave, !st.writeFailed)) ShowWholeFileSaveFailure(st.outSave);
    if (st.outSave.failedStep != kSaveStepNone) ErrorCode = 0;  // told, or stopped by the user
    if (st.channel == kHpglPrinter) {
      // A broken-off or cut job is not printed.
      if (!st.aborted && !st.writeFailed) SendFileToRolandDevice(st.outputName);
      DeleteFileIfExists(st.outputName);
    }
    ReportGlobalError();
    ErrorCode = 0;  // reported: the dispatcher must not show it again
  }
  ShowSerialFailureBox(SerialStatus);
  return true;
}

void WriteHpglFamilyJob(const std::string& inputName, const std::string& outputName, THpglVariant variant) {
  SerialStatus = 0;
  ErrorCode = 0;
  TPlotterSettings settings;
  LoadPlotterSettings(settings);
  if (settings.LastHpglVariant != variant) {
    settings.LastHpglVariant = variant;
    StorePlotterSettings(settings);
  }
  // A damaged unit would turn every coordinate into nonsense: the user sets it first.
  if (!EnsurePlotterUnitValid()) return;
  LoadPlotterSettings(settings);
  THpglJobState* st = new THpglJobState;
  InitHpglJobState(*st, variant, settings);
  std::string input = inputName;
  if (variant == 4) {
    if (std::fabs(settings.PlotterUnit - 0.0025f) > 0.0005f) {
      ShowTitledMessage(GetMessageText(kMsgPortatecUnit, -39));
      settings.PlotterUnit = 0.0025f;
      st->settings.PlotterUnit = 0.0025f;
      StorePlotterSettings(settings);
    }
  }
  if (!RunHpglOptionDialog(*st)) {
    delete st;
    return;
  }
  if (variant == 4) st->lastType = 0;
  if (variant == 4 || variant == 9 || variant == 14) input = FitArcsForHpgl(inputName);
  if (input.empty()) {
    delete st;
    return;  // the job was not read whole: nothing is plotted, the loop tells why
  }
  if (!outputName.empty()) {
    st->outputName = outputName;
  } else if (st->channel == kHpglFile) {
    const std::string chosen = AskPlotFileName(st->settings);
    if (chosen.empty()) {
      delete st;
      return;
    }
    st->outputName = chosen;
  } else if (st->channel == kHpglPrinter) {
    st->outputName = ProgramFolderName + kPrinterFileName;
  }
  EraseMouseCursor();
  RunHpglJob(*st, input);
  delete st;
}

// --- the entries -----------------------------------------------------------------------------------

void CheckHpglInterfaceSettings(THpglVariant variant) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  const std::string text =
      GetMessageText(kMsgSettingsMismatch1, -39) + "\r\n" + GetMessageText(kMsgSettingsMismatch2, -39);
  bool fits = true;
  if (variant == 8 || variant == 16) fits = s.CoordSeparator == ',';
  if (variant == 10) fits = s.CoordSeparator == ',' && HpglRound(double(s.PlotterUnit) * 1000.0) == 1;
  if (variant == 12 || variant == 13) fits = s.CoordSeparator == ' ';
  if (!fits) {
    ShowTitledMessage(text);
    EditPlotterParameters();
    LoadPlotterSettings(s);
  }
  if (s.OutputTarget == 'J') return;
  bool serialFits = true;
  if (variant == 8 || variant == 11 || variant == 16)
    serialFits = s.BaudRate == 9600 && s.Parity == 'N' && s.DataBits == 8 && s.Handshake == 1;
  if (variant == 12 || variant == 13)
    serialFits = s.BaudRate == 19200 && s.Parity == 'O' && s.DataBits == 8 && s.Handshake == 1;
  if (!serialFits) {
    ShowTitledMessage(text);
    EditPlotterInterface();
  }
}

void RunHpglVariantMenu(const std::string& inputName) {
  ResetPrinterTarget();
  std::string prompt = GetMessageText(kMsgHpglPrompt, -8) + " HPGL";
  ShowPromptLine(1, prompt, 260, 274);
  std::string help[kPopupHelpLines];
  for (int i = 0; i < 4; ++i) help[i] = GetMessageText(int16_t(kMsgHpglNoteFirst + i), -39);
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = GetMessageText(kMsgHpglMenuTitle, -30) + " 3D";
    list.pictureName = "MASCHINEHPGL";
    list.pictureWidth = 60;
    list.pictureHeight = 36;
    list.helpLines = help;
    for (int n = 1; n <= kHpglMenuVariants; ++n) {
      list.captions[n - 1] = VariantCaption(kVariants[n - 1]);
      list.names[n - 1] = kVariants[n - 1].picture;
    }
    list.captions[18] = GetMessageText(kMsgHpglParameters, -39);
    list.names[18] = "Parameter";
    list.captions[19] = GetMessageText(kMsgHpglInterface, -39);
    list.names[19] = "Schnittstelle";
    list.captions[20] = GetMessageText(kMsgHpglHelp, -39);
    list.names[20] = "HILFE_W";
    ShowPopupMenu(list);
    const int n = list.result;
    if (n >= 1 && n <= kHpglMenuVariants) {
      CheckHpglInterfaceSettings(kVariants[n - 1].variant);
      WriteHpglFamilyJob(inputName, "", kVariants[n - 1].variant);
      return;
    }
    if (n == 19) EditPlotterParameters();
    else if (n == 20) EditPlotterInterface();
    else if (n == 21) OpenHelpTopic(kHpglHelpTopic);
    else return;
  }
}

void RunHpglLastVariant(const std::string& inputName) {
  ResetPrinterTarget();
  TPlotterSettings s;
  LoadPlotterSettings(s);
  if (s.LastHpglVariant < -1 || s.LastHpglVariant > 100) {
    RunHpglVariantMenu(inputName);
    return;
  }
  ShowPromptLine(1, GetMessageText(kMsgHpglPrompt, -8) + " HPGL " + GetHpglVariantName(s.LastHpglVariant), 260, 274);
  WriteHpglFamilyJob(inputName, "", s.LastHpglVariant);
}

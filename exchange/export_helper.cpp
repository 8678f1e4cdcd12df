// The export helper window and the hand-over to controller programs.
#include "exchange/export_helper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/record_viewer.h"
#include "commands/printing.h"
#include "commands/state_icons.h"
#include "exchange/format_menus.h"
#include "exchange/format_registry.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "machine/hpgl_writer.h"
#include "machine/export_position.h"
#include "machine/nc_handover_settings.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "model/curve_conversions.h"
#include "model/layer_files.h"
#include "paths/layer_report.h"
#include "model/record_checks.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "paths/tool_table.h"
#include "projection/oblique_view.h"
#include "relief/editing/relief_frame_export.h"
#include "relief/machining/relief_view_menus.h"
#include "ui/input_form.h"
#include "ui/prompt_line.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// These numbers index the program's message texts. The captions of the window's lines have theirs
// in kHelperLines, and the numbers in the header are the window title and two notices.
constexpr int16_t kMsgHelperHelp1 = 2192;
constexpr int16_t kMsgExportSmoothingTitle = 3103;
constexpr int16_t kMsgSmoothingField = 3104;
constexpr int16_t kMsgRoundingTitle = 2617;
constexpr int16_t kMsgRoundingField = 643;
constexpr int16_t kMsgNoToolRecords = 4810;
constexpr int16_t kMsgOutputPrompt = 193;
constexpr int16_t kMsgNoExportToRepeat = 5035;  // two lines: 5035 and 5036
// Corner rounding writes here first, so the export file stays whole until the rounded copy is
// finished.
constexpr const char* kRoundedScratch = "VekAR2.TMP";
constexpr uint8_t kHelpLineState = 33;
constexpr uint8_t kEmptyViewKind = 127;
constexpr int kDrawCopyMode = 13;
constexpr uint8_t kDrawFlags = 65;
constexpr int kPathMax = 255;

// One line of the popup: the message that gives its caption, the length asked of GetMessageText
// and the name of its picture.
struct THelperLine {
  int16_t caption;
  int16_t length;  // negative: trailing blanks removed
  const char* picture;
};

// Row i is popup line i + 1, and RunExportHelperLine switches on that number. Moving a row
// therefore means moving its case as well: the row with caption 2617 is the seventh, so it must
// stay with case 7, which rounds the corners.
const THelperLine kHelperLines[kExportHelperLines] = {
    {1710, -20, "Werkzeug"},     {3341, -20, "Parameter"},       {2622, -29, "Werkzeug"},
    {854, 17, "AbPosition"},     {2438, -20, "WERKZEUGOBJ"},     {3103, -20, "BAHNGLAE"},
    {2617, -29, "BAHNGLAE"},     {756, -29, "Printer16"},        {1713, -20, "ObjektInspektor"},
    {1671, -20, "ProjNormZoom"}, {1672, -20, "ProjNZoom"},       {1055, -16, "ProjVolumen"},
    {3342, -20, "EXPGRAFI"},     {4811, -29, "HilfeText"},
};

// A byte image of the whole block. It is read and written back as one piece, so the bytes no
// caller here touches survive a change to one value.
struct THelperBlock {
  uint8_t bytes[kHelperSettingsBlockSize] = {};
};

// Copied byte by byte because the offsets need not be aligned: the corner distance lies at byte
// 21, so a float pointer to it would not be valid. The offset must leave 4 bytes inside the block;
// 21 + 4 = 25 fits into 28.
float BlockFloat(const THelperBlock& b, int offset) {
  float v = 0;
  std::memcpy(&v, b.bytes + offset, sizeof v);
  return v;
}

void SetBlockFloat(THelperBlock& b, int offset, float v) { std::memcpy(b.bytes + offset, &v, sizeof v); }

// One real field over a value of block 23: limits 0.001 to 10, 3 decimals.
// The stored value is brought into the limits first, so that a value left
// as shown is one the form accepts. False when cancelled.
bool AskBlockValue(int16_t titleMessage, int16_t titleLength, int16_t fieldMessage, int offset) {
  THelperBlock block;
  GetParamBlock(kHelperSettingsBlock, block.bytes, kHelperSettingsBlockSize);
  float value = BlockFloat(block, offset);
  // This must come before the clamp, which passes a NaN through unchanged. An infinite value also
  // becomes 0.001 here rather than one of the limits.
  if (!std::isfinite(value)) value = 0.001f;
  TInputField fields[kInputFieldEntries];
  TInputField& f = fields[0];
  f.caption = GetMessageText(fieldMessage, 39);
  f.kind = 'S';
  f.lowerLimit = 0.001f;
  f.upperLimit = 10.0f;
  // A stored 0 is shown as 0.001 and a stored 25 as 10; a value within the limits is shown as it
  // is.
  f.value = std::clamp(value, f.lowerLimit, f.upperLimit);
  f.width = 8;
  f.decimals = 3;
  // The form's answer 3 is the cancel. Returning here leaves the parameter block unwritten, even
  // if the value shown had been brought into the limits.
  if (RunInputForm(GetMessageText(titleMessage, titleLength), fields, 1) == 3) return false;
  SetBlockFloat(block, offset, f.value);
  PutParamBlock(kHelperSettingsBlock, block.bytes, kHelperSettingsBlockSize);
  return true;
}

// Jobs of the window change the global command word while they run; this puts back the one saved
// when the window opened.
void RestoreCommand(const TExportHelperState& state) { CommandWord = state.command; }

// The hook may be unset, in which case nothing is repainted.
void RebuildScreenNow() {
  if (RepaintHook != nullptr) RepaintHook();
}

// No dot is added between the two parts, so the 'E' part has to bring its own.
std::string NameWithExtension(const std::string& path) {
  std::string name, extension;
  GetFileNamePart(path, 'N', name);
  GetFileNamePart(path, 'E', extension);
  return name + extension;
}

// Callers append a file name directly to the result, so they rely on the 'D' part ending in its
// separator.
std::string FolderOf(const std::string& path) {
  std::string folder;
  GetFileNamePart(path, 'D', folder);
  return folder;
}

// An empty or missing program is passed over without a message, and the screen is not rebuilt
// either. Telling the operator is the work of HandOverToTarget, which checks the program before it
// gets here.
void StartWhenPresent(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty() || !TestPlainFileExists(program)) return;
  RunProgram(program, arguments);
  RebuildScreenNow();
}

}  // namespace

// --- the helper window ----------------------------------------------------------------------

void BuildExportHelperList(TPopupList& list, const std::string (&helpLines)[kPopupHelpLines]) {
  InitPopupList(list);
  // The x position is the width of the drawing area, while y follows the mouse, so the popup can
  // open at another height each time the list is built.
  list.x = int16_t(DrawingArea.x2 - DrawingArea.x1);
  list.y = MouseY;
  list.pictureName = "Exporthilfe";
  list.pictureWidth = 50;
  list.pictureHeight = 40;
  list.helpLines = helpLines;
  list.title = GetMessageText(kMsgHelperTitle, -20);
  for (int i = 0; i < kExportHelperLines; ++i) {
    list.captions[i] = GetMessageText(kHelperLines[i].caption, kHelperLines[i].length);
    list.names[i] = kHelperLines[i].picture;
  }
  // Only the last line, the help text, gets a state of its own; the other lines keep what
  // InitPopupList gave them.
  list.states[kExportHelperLines - 1] = kHelpLineState;
}

// Several jobs need the file on the screen first and all call this. The flag spares a redraw when
// nothing has changed since the last one, so a job that alters the file or covers the drawing must
// clear state.drawn afterwards.
void DrawExportFileOnce(TExportHelperState& state) {
  if (state.drawn) return;
  // The empty name clears the graphic area to a view without a file but with the current extent,
  // so the vectors drawn next appear at the scale the operator had.
  RedrawFileInView("", CurrentViewExtent, kEmptyViewKind);
  DrawVectorFile(state.fileName, kDrawCopyMode, GetCurrentLayerColour(), kDrawFlags);
  state.drawn = true;
}

void SmoothExportPaths(TExportHelperState& state) {
  if (!AskBlockValue(kMsgExportSmoothingTitle, -20, kMsgSmoothingField, kSmoothingToleranceOffset)) return;
  THelperBlock block;
  // AskBlockValue returns only whether the form was confirmed, so the value just stored is read
  // back from the block. That is also the clamped value, not the one stored before.
  GetParamBlock(kHelperSettingsBlock, block.bytes, kHelperSettingsBlockSize);
  SmoothShortSegments(state.fileName, BlockFloat(block, kSmoothingToleranceOffset));
}

// The distance is written only on true; after a cancel the caller's variable keeps its old value.
bool AskCornerRoundingDistance(double& distance) {
  if (!AskBlockValue(kMsgRoundingTitle, -29, kMsgRoundingField, kCornerDistanceOffset)) return false;
  THelperBlock block;
  GetParamBlock(kHelperSettingsBlock, block.bytes, kHelperSettingsBlockSize);
  distance = BlockFloat(block, kCornerDistanceOffset);
  return true;
}

void RoundExportCorners(TExportHelperState& state) {
  // Rounding works at most once per opening of the window, because a second pass would round
  // corners the first one has already made. A cancelled or failed attempt leaves the flag false
  // and can be repeated.
  if (state.rounded) {
    ShowTitledMessage(GetMessageText(kMsgCornersRounded, -39));
    return;
  }
  double distance = 0;
  if (!AskCornerRoundingDistance(distance)) return;
  CreateEmptyFile(kRoundedScratch);
  // The file is replaced only by a whole rounded copy.
  if (!RoundContourCorners(state.fileName, kRoundedScratch, 0, distance)) {
    // The partial copy is emptied, so no half-rounded contours stay behind under the scratch name.
    CreateEmptyFile(kRoundedScratch);
    return;
  }
  // A refused replace (reported by the move) leaves the file unrounded, so
  // the next try must round it again.
  if (!RanWithoutError([&state] { RenameFileReplacing(kRoundedScratch, state.fileName); })) {
    CreateEmptyFile(kRoundedScratch);
    return;
  }
  state.rounded = true;
}

// Runs one popup line, counted from 1. Jobs that need the drawing call DrawExportFileOnce first;
// those that change the file or the screen contents clear state.drawn, so that the next job draws
// afresh. Where a job needs another command word, it is set just before the call and put back
// straight after. Other numbers do nothing.
void RunExportHelperLine(TExportHelperState& state, int line) {
  switch (line) {
    case 1:
      EditToolsInVectorFile(state.fileName);
      break;
    case 2:
      WriteToolListReport(state.fileName);
      break;
    case 3:
      ChooseToolTypeForFile(state.fileName);
      break;
    case 4:
      DrawExportFileOnce(state);
      ExportFromPosition(state.fileName);
      break;
    case 5:
      DrawExportFileOnce(state);
      KeepToolBlock(state.fileName);
      break;
    case 6:
      DrawExportFileOnce(state);
      SmoothExportPaths(state);
      // Cleared even when the form was cancelled, which costs no more than one redraw.
      state.drawn = false;
      break;
    case 7:
      DrawExportFileOnce(state);
      RoundExportCorners(state);
      state.drawn = false;
      break;
    case 8:
      DrawExportFileOnce(state);
      CommandWord = 3232;
      PrintVectorDrawing();
      RestoreCommand(state);
      state.drawn = false;
      break;
    case 9:
      DrawExportFileOnce(state);
      CommandWord = 5;
      RunRecordViewer(state.fileName);
      ClearSideMenuArea();
      RestoreCommand(state);
      state.drawn = false;
      break;
    case 10:
    case 11:
      CommandWord = line == 10 ? 1201 : 1202;
      ShowProjectionView(line == 10 ? 8 : 9);
      RestoreCommand(state);
      state.drawn = false;
      break;
    case 12:
      DrawExportFileOnce(state);
      CommandWord = 1203;
      // The volume preview runs only for a file with tool records; otherwise the operator gets a
      // message. Both ways lead to the same clean-up below.
      if (CheckFileHasToolRecords(state.fileName)) {
        RunPathFileVolumePreview(state.fileName, false);
      } else {
        ShowTitledMessage(GetMessageText(kMsgNoToolRecords, -39));
      }
      RestoreCommand(state);
      state.drawn = false;
      break;
    case 13:
      DrawExportFileOnce(state);
      ShowFrameExportMenu();
      state.drawn = false;
      break;
    case 14:
      // Put back before the help opens, so that it runs under the command the window was opened
      // with and not one left by an earlier job.
      RestoreCommand(state);
      ShowHelpText();
      break;
    default:
      break;
  }
}

// Owns the state for one opening, so the rounded flag starts false each time. The popup is built
// and shown again after every job, until it returns a result outside 1 to 14.
void ShowExportHelperWindow(const std::string& fileName) {
  TExportHelperState state;
  state.fileName = fileName;
  DrawExportFileOnce(state);
  if (CursorShown) EraseMouseCursor();
  CursorMode = 4;
  state.command = CommandWord;
  std::string helpLines[kPopupHelpLines];
  // Three consecutive messages, 2192 to 2194. The texts are fetched once, outside the loop,
  // because each new list refers to them.
  for (int i = 0; i < 3; ++i) helpLines[i] = GetMessageText(int16_t(kMsgHelperHelp1 + i), -20);
  for (;;) {
    TPopupList list;
    BuildExportHelperList(list, helpLines);
    ShowPopupMenu(list);
    if (list.result < 1 || list.result > kExportHelperLines) break;
    RunExportHelperLine(state, list.result);
  }
  RestoreCommand(state);
}

// --- the hand-over --------------------------------------------------------------------------

TCommandCode GetLastExportFormat() { return GetRecentExportCode(1); }

// Passes the name and extension without the folder, unlike the starters below, which hand over the
// whole output name through HostFileArgument.
void StartIselVazezuz(const std::string& program, const std::string& outputName) {
  StartWhenPresent(program, {NameWithExtension(outputName)});
}

void StartGPilote(const std::string& program, const std::string& outputName) {
  StartWhenPresent(program, {HostFileArgument(outputName)});
}

void StartIselRemote(const std::string& program, const std::string& outputName) {
  StartWhenPresent(program, {HostFileArgument(outputName), "/RESTORE"});
}

// The name follows "-u" at once: the command line reads -u"name".
void StartBeamicon(const std::string& program, const std::string& outputName) {
  StartWhenPresent(program, {"-q", "-u" + HostFileArgument(outputName)});
}

// The marker file in the program's folder is taken as the sign that no start is needed. The
// program file itself is not tested here; HandOverToTarget has done that before it calls.
void StartWinPcNcWhenNeeded(const std::string& program) {
  if (TestPlainFileExists(FolderOf(program) + kWinPcNcMarkerName)) return;
  RunProgram(program, {});
}

namespace {

// Three ways lead through here: the automatic kind repeats the last export through the dispatcher,
// the HP-GL kind writes a plot file, and the others write an NC program in a matching dialect and
// start the controller program with it.
void HandOverToTarget(const std::string& fileName) {
  std::string prompt = GetMessageText(kMsgOutputPrompt, 8);
  TrimTrailingBlanks(prompt);
  ShowPromptLine(1, prompt, 260, 274);
  TNcSettings s;
  LoadNcSettings(s);
  const int kind = s.HandoverTarget;
  if (kind == kHandoverAuto) {
    const TCommandCode code = GetLastExportFormat();
    // No export chosen yet, or the hand-over itself (it would call itself):
    // nothing to repeat, and the operator is told so.
    if (code == 0 || code == kHandOverCode) {
      ShowTitledMessage(GetMessageText(kMsgNoExportToRepeat, -39) + "\r\n" +
                        GetMessageText(kMsgNoExportToRepeat + 1, -39));
      return;
    }
    const TCommandCode saved = CommandWord;
    // The dispatcher takes the format from the command word, not from an argument, so the word is
    // exchanged for the call. The 1 marks the run as automatic, which makes DIN/ISO, HP-GL and
    // laser exports skip their menus.
    CommandWord = code;
    DispatchImportExport(fileName, 1);
    CommandWord = saved;
    DelayMs(600);
    return;
  }
  // An unknown kind in the settings ends the hand-over without a message.
  if (kind < kHandoverIselNcp || kind > kHandoverBeamicon) return;
  const std::string program = GetHandoverProgramPath(s, kind);
  std::string output = ReadNcString(s.LastNcFile, kPathMax);
  const bool present = !program.empty() && TestPlainFileExists(program);
  // Only the isel NCP kind may lack an output name, because it gets a default one further down.
  if (!present || (kind != kHandoverIselNcp && output.empty())) {
    ShowTitledMessage(GetMessageText(kMsgHandOverMissing, -39));
    return;
  }
  if (kind == kHandoverWinPcNcHpgl) {
    // The machine record stays as it is: the plotter settings drive this run.
    StartWinPcNcWhenNeeded(program);
    WriteHpglFamilyJob(fileName, output, kHpglPlainVariant);
    RebuildScreenNow();
    return;
  }
  // Each kind fixes its NC dialect, and most fix the start point as well. The default case,
  // Beamicon, leaves StartX and StartY as the settings have them.
  uint8_t dialect = 0;
  switch (kind) {
    case kHandoverIselNcp:
    case kHandoverIselRemote:
      dialect = 9;
      s.StartX = s.StartY = 0.0f;
      break;
    case kHandoverGPilote:
      dialect = 50;
      s.StartX = s.StartY = -9999.999f;
      break;
    case kHandoverWinPcNcDin:
      dialect = 58;
      s.StartX = s.StartY = 0.0f;
      break;
    default:
      dialect = 76;
      break;
  }
  // The default name goes into the local variable only; LastNcFile in the settings stays empty.
  if (kind == kHandoverIselNcp && output.empty()) output = FolderOf(program) + kIselNcpDefaultName;
  s.CurrentDialect = dialect;
  // Stored before the program is written, so the dialect and start point of this hand-over remain
  // in the settings afterwards, even when the writing fails.
  StoreNcSettings(s);
  if (kind == kHandoverWinPcNcDin) StartWinPcNcWhenNeeded(program);
  std::string baseName;
  GetFileNamePart(output, 'N', baseName);
  // A program that could not be written whole is not handed over: the
  // file under its name is the old one (the failure was told).
  if (!WriteNcProgram(fileName, output, baseName, dialect, 1)) return;
  // The program starts only now that its file is complete. WinPC-NC was already started above
  // where needed, so just the screen is rebuilt for it.
  switch (kind) {
    case kHandoverIselNcp: StartIselVazezuz(program, output); break;
    case kHandoverGPilote: StartGPilote(program, output); break;
    case kHandoverIselRemote: StartIselRemote(program, output); break;
    case kHandoverWinPcNcDin: RebuildScreenNow(); break;
    default: StartBeamicon(program, output); break;
  }
}

}  // namespace

// HandOverToTarget returns from many places; wrapping it here gives the command word back after
// each of them.
void HandOverToControllerProgram(const std::string& fileName) {
  const TCommandCode saved = CommandWord;
  CommandWord = kHandOverHelpTopic;
  HandOverToTarget(fileName);
  CommandWord = saved;
}

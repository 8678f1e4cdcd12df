// Program body, start sequence, main loop, screen rebuild, the save-or-discard
// question and the exit procedure.
//
// Sections: globals; program body and folders; start sequence; screen layout;
// delay calibration; journal opening; companion files; main loop; quit and
// rebuild; save-or-discard; exit procedure.
#include "app/program_start.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/dispatcher.h"
#include "app/hook_setup.h"
#include "app/shipped_files.h"
#include "cad/point_markers.h"
#include "cad/layout_limits_dialog.h"
#include "cad/selection_handles.h"
#include "cad/transform_dialog.h"
#include "commands/command_names.h"
#include "commands/drawing_file_commands.h"
#include "commands/icon_panel.h"
#include "commands/input_wait.h"
#include "commands/main_screen.h"
#include "commands/menu_bar.h"
#include "commands/settings_window.h"
#include "commands/save_leftovers.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/start_panel.h"
#include "commands/state_icons.h"
#include "exchange/command_line_open.h"
#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "machine/machine_menu.h"
#include "machine/nc_settings.h"
#include "machine/serial_port.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/compensation_settings.h"
#include "paths/path_errors.h"
#include "paths/tool_table.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_open_save.h"
#include "relief/machining/relief_view_menus.h"
#include "text/font_file.h"
#include "text/font_files.h"
#include "text/font_index_rebuild.h"
#include "text/font_editor_state.h"
#include "text/sign_sets.h"
#include "ui/common_dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/info_window.h"
#include "ui/input_form.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/scan_raster_view.h"
#include "view/screen_scheme.h"
#include "view/vector_file_repair.h"
#include "view/view_transform.h"

namespace {
TExitProc previousExitProc = nullptr;
uint8_t rememberedCursorMode = 0;  // the view's cursor mode the last redraw left

constexpr const char* kRelief0 = "RELAR0.TMR";

void ReadBlock(int16_t block, uint8_t* data, int size) {
  memset(data, 0, size_t(size));
  GetParamBlock(block, data, uint16_t(size));
}

int64_t FileBytes(const std::string& name) { return plat::FileSizeBytes(name); }

void DeleteIfPresent(const std::string& name) {
  if (TestPlainFileExists(name)) plat::DeleteFileByName(name);
}
}  // namespace

// --- program body and folders ------------------------------------------------------
void SetUpVariant(const std::string&, int32_t code) {
  VariantOptionFlag = 1;
  VariantCode = code;
  VariantNumber = 0;
  if (code >= 16 && code <= 19) VariantNumber = 3;
  else if ((code >= 33 && code <= 36) || (code >= 38 && code <= 41) || code == 48) VariantNumber = 12;
  else if (code == 49 || code == 50) VariantNumber = 13;
}

void EnterProgramFolder() {
  std::string folder = plat::ProgramFolder();
  if (folder != GetFullPath("")) ChangeDirectory(folder);
  StoreProgramFolder();
}

void StoreProgramFolder() {
  ProgramFolderName = GetFullPath("");
  DataFolderName = ProgramFolderName;
}

void ProgramBody(int argc, char** argv) {
  srand(unsigned(time(nullptr)));
  SetUpVariant("TORV", kBuildVariantCode);
  SetFloatReliefFolder();
  EnterProgramFolder();
  InstallShippedFiles();
  if (argc > 1 && argv[1] != nullptr) CommandLineFileName = argv[1];
  RunStartSequence();
  OfferLeftoverSaves();
  OpenCommandLineFile();
  RunMainCommandLoop(VariantCode);
  HaltProgram(0);
}

// --- start sequence ------------------------------------------------------------------
void EnsureWorkFilesExist() {
  static const char* const kWorkFiles[] = {"VekAR1.TMP", "VekAR2.TMP", kRelief0, "EIGENSCH.TMP",
                                           "RAHMEN.TMP", "HS01.TMP",   "HS07.TMP", "VekArZw.TMP"};
  for (const char* name : kWorkFiles) EnsureFileExists(name);
  for (int n = 0; n <= HighestLayer; ++n) EnsureFileExists(BuildLayerFileName(n));
}

void EnsureProjectFolder() {
  std::string folder = DataFolderName + "PROJECT";
  if (TestFolderExists(folder)) return;
  if (CreateFolderPath(folder)) ShowPromptLine(1, "Create " + folder, 261, 274);
}

namespace {
// Every plain, archive or read-only file of the folder whose attributes are
// not the archive attribute alone gets the archive attribute alone.
void ClearReadOnlyAttributes(const std::string& folder) {
  plat::TSearchRec rec;
  int found = FindFirstEntry(folder + "*.*", plat::kAttrArchive | plat::kAttrReadOnly, rec);
  while (found == 0) {
    if (rec.attr != plat::kAttrArchive) SetFileAttrChecked(folder + rec.name, plat::kAttrArchive);
    found = FindNextEntry(rec);
  }
  FindCloseEntry(rec);
}

void SetDashPatternFromStyle(uint8_t style) {
  switch (style & 3) {
    case 0: DashPattern = 0xFFFF; break;
    case 1: DashPattern = 0x3333; break;
    case 2: DashPattern = 0x7070; break;
    default: break;  // unchanged
  }
}

void ApplyScreenSettings() {
  uint8_t block3[kParamBlockSizes[3]];
  ReadBlock(3, block3, kParamBlockSizes[3]);
  int16_t paletteCode;
  memcpy(&paletteCode, block3 + 50, 2);
  ApplyReliefPalette(paletteCode);
  SetDashPatternFromStyle(block3[62]);
}
}  // namespace

void ReportReadOnlyProgramFolder() {
  constexpr int16_t kMsgProgramFolderReadOnly = 5347;  // three lines: 5347, 5348, 5349
  constexpr int16_t kMsgNoDrawingsThere = 7600;
  constexpr int16_t kMsgNoFontFile = 289;
  if (!ProgramFolderReadOnly) return;
  std::string text = GetMessageLine(kMsgProgramFolderReadOnly) + "\r\n" + ProgramFolderName + "\r\n" +
                     GetMessageLine(kMsgProgramFolderReadOnly + 1) + "\r\n" +
                     GetMessageLine(kMsgProgramFolderReadOnly + 2) + "\r\n" + GetMessageLine(kMsgNoDrawingsThere);
  // No font can be made there either: said here, not in a box of its own,
  // when none is there and none ships beside the executable to be read.
  plat::TSearchRec rec;
  bool noFont = FindFirstEntry(ProgramFolderName + "*.HZE", plat::kAttrArchive, rec) != 0;
  FindCloseEntry(rec);
  if (noFont) {
    noFont = FindFirstEntry(plat::ExecutableFolder() + "*.HZE", plat::kAttrArchive, rec) != 0;
    FindCloseEntry(rec);
  }
  if (noFont) text += "\r\n" + GetMessageLine(kMsgNoFontFile);
  ShowTitledMessage(text);
}

namespace {
// The files a start repair cut, three a line, the first nine of them.
std::string RepairedFileNames(const std::vector<std::string>& names) {
  constexpr size_t kNamesShown = 9, kNamesPerLine = 3;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i)
    text += (i % kNamesPerLine == 0 ? "\r\n" : ", ") + names[i];
  if (names.size() > kNamesShown) text += ", ...";
  return text;
}

constexpr int16_t kMsgRepairedLayer = 7251;
constexpr int16_t kMsgRepairedTexts = 7252;
constexpr size_t kRepairLinesShown = 6;
}  // namespace

void CheckLayersAndSettings() {
  DrawPanelBackground();
  ShowPromptLine(1, GetMessageText(2877, -39), 261, 274);
  // Partial records cut off the record files: one message for all files.
  const TLayerRepair layers = CutLayerFilesToWholeRecords();
  if (layers.filesCut > 0 || layers.filesLocked > 0) {
    std::string text = GetMessageText(kMsgPartialRecordsCut, -39);
    if (layers.filesCut > 0)
      text += "\r\n" + std::to_string(layers.filesCut) + " " + GetMessageText(kMsgFilesCut, -39) +
              RepairedFileNames(layers.cutNames);
    if (layers.filesLocked > 0)
      text += "\r\n" + std::to_string(layers.filesLocked) + " " + GetMessageText(kMsgFilesNotCut, -39) +
              RepairedFileNames(layers.lockedNames);
    ShowTitledMessage(text);
  }
  // Impossible values in the layer files and the text parameters: one count.
  int32_t valueRepairs = 0;
  std::vector<TLayerRepairCount> layerRepairs;
  RepairLayerFiles(valueRepairs, &layerRepairs);
  const int32_t textRepairs = CheckTextJobFile();
  const int32_t repairs = std::max<int32_t>(valueRepairs, 0) + textRepairs;
  if (repairs > 0 && !ProgramFolderReadOnly) {
    // Where the values were cleaned: a line per layer file and the texts.
    std::string where;
    for (size_t i = 0; i < layerRepairs.size() && i < kRepairLinesShown; ++i)
      where += "\r\n" + GetMessageLine(kMsgRepairedLayer) + " " + std::to_string(layerRepairs[i].layer) + ": " +
               std::to_string(layerRepairs[i].repairs);
    if (layerRepairs.size() > kRepairLinesShown) where += "\r\n...";
    if (textRepairs > 0) where += "\r\n" + GetMessageLine(kMsgRepairedTexts) + ": " + std::to_string(textRepairs);
    if (TextJobCountAboveLimit > 0) where += "\r\n" + TextJobLimitText(TextJobCountAboveLimit, kMsgTextLinesKept);
    WriteJournalLine(0, "Bereinigt " + std::to_string(repairs) + " Werte");
    ShowTitledMessage(GetMessageText(1234, -39) + "\r\n" + std::to_string(repairs) + " " +
                      GetMessageText(278, -39) + where);
  }
  DelayMs(200);
  ClearDrawingArea();
}

void ShowColourDepthNotice() {
  static const int16_t kVariants[] = {0, 1, 3, 4, 5, 6, 7, 12, 13, 14};
  bool listed = false;
  for (int16_t v : kVariants) listed = listed || v == VariantNumber;
  if (!listed || DisplayBitsPerPixel >= 16) return;
  uint8_t block0[kParamBlockSizes[0]];
  ReadBlock(0, block0, kParamBlockSizes[0]);
  if (block0[32] >= 3) return;
  block0[32]++;
  PutParamBlock(0, block0, kParamBlockSizes[0]);
  ShowTitledMessage(GetMessageText(760, -39) + "\r\n" + GetMessageText(761, -39) + "\r\n" +
                    GetMessageText(762, -39) + "\r\n" + GetMessageText(763, -39));
}

void ShowStartScreenPause() {
  ClearKeyBuffer();
  for (int pass = 0; pass < 2001; ++pass) {
    DelayMs(5);
    int16_t x, y;
    PollMousePosition(x, y);
    if (KeyCount > 0 || GetMouseButtonState() != 0) break;
  }
  if (PollKeyPressed()) ReadNextKey();
}

void RunStartSequence() {
  InitGrayBitmapHeader();
  ErrorCode = 0;
  ViewKind = 254;
  CursorMode = 0;
  // A new parameter file gets the NC settings defaults as well.
  InstallFrameHooks();
  // Known before the settings are read: a folder that takes no file gets no
  // fresh settings file either (said once, when the texts are there).
  ProgramFolderReadOnly = plat::IsReadOnlyFolder(ProgramFolderName);
  LoadParamFile();
  // The program keeps its texts in the DOS code page; the screen and the
  // system take the Windows code page. No stored setting switches the
  // conversion off, so without this every umlaut would show garbled.
  CodePageConversion = 1;
  PaletteSize = 245;
  InstallModelHooks();
  InstallViewHooks();
  InstallCommandHooks();
  InstallCadHooks();
  InstallPathHooks();
  InstallReliefHooks();
  InstallMachineHooks();
  RepaintHook = RebuildScreen;
  ChoicePopupHook = RunChoicePopup;
  WindowTitleHook = [] { UpdateWindowTitle(kVersionThousandths); };
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
  if (DisplayBitsPerPixel <= 8) PaletteSize = 235;
  ApplyScreenSettings();
  PollKeyPressed();
  OpenMessageFile();
  // The menu text file comes with the menus; until it stands beside the
  // program there is nothing to open.
  if (TestPlainFileExists(plat::ShippedFile(kMenuTextFileName))) OpenMenuTextFile();
  LayOutScreen();
  ReportReadOnlyProgramFolder();
  ClearReadOnlyAttributes(DataFolderName);
  ClearReadOnlyAttributes(DataFolderName + "PROJECT\\");
  previousExitProc = ExitProc;
  ExitProc = ShutDownProgram;
  CaptureMouse();
  ViewSetFlag = 0;
  FitViewToExtent(LayoutArea);
  UpdateWindowTitle(kVersionThousandths);
  if (DrawingArea.used)
    DrawColourGradientBar(DrawingArea.x1 + 1, DrawingArea.y1 + 1, DrawingArea.x2, DrawingArea.y2);
  ShowStartInfoPanel(GetProgramTitle());
  InitFontEditorState(FontEditorState);
  if (!TestPlainFileExists(kFontIndexName)) RebuildFontIndexFile(1);
  InitDataFileSlots();
  BuildMainMenuBar(0);
  CursorMode = 4;
  ClearKeyBuffer();
  ClearVectorStore();
  ResetTransformSettings();
  CreateMissingLayerFiles();
  RestoreReliefLayer();
  ShowAllLayers();
  CalibrateDelayLoop();
  FreeLoadedFont();
  InitFontCache();
  // A rendered picture or a simulated block left by a crash gives way to the
  // relief kept aside before the work files are made.
  RecoverReliefKeptAside();
  // A scanned picture a relief slice had put aside takes its place again.
  RecoverScanRasterKeptAside();
  EnsureWorkFilesExist();
  CheckFontFilesPresent();
  ClickTracking = 0;
  PollGraphicCursor();
  WaitForMouseRelease();
  ReleaseMouseCapture();
  OpenCommandJournal();
  ReloadTextJobHead();
  LoadScanSettings();
  ToolLayersPresent = AnyLayerFileHasRecords(1) ? 1 : 0;
  PathLayersPresent = AnyLayerFileHasRecords(2) ? 1 : 0;
  EnsureProjectFolder();
  plat::BindArchiveLibrary();
  CheckLayersAndSettings();
  ShowColourDepthNotice();
  ShowStartScreenPause();
}

// --- screen layout --------------------------------------------------------------------
// --- delay calibration ------------------------------------------------------------------
void CalibrateDelayLoop() {
  uint32_t best = 0;
  for (int m = 0; m < 3; ++m) {
    uint16_t h, mi, s, hs, last;
    GetTimeOfDay(h, mi, s, last);
    int changes = 0;
    uint32_t passes = 0;
    while (changes < 3) {
      GetTimeOfDay(h, mi, s, hs);
      if (hs != last) {
        ++changes;
        last = hs;
      }
      if (changes > 0) ++passes;
    }
    uint32_t count = passes / 110;
    if (count < 1) count = 1;
    if (m == 0 || count < best) best = count;
  }
  DelayLoopCount = best;
}

// --- journal -------------------------------------------------------------------------------
namespace {
void TrimJournalLines();

// Cuts the journal to its last 400 lines (through "MENUREC.BAK").
void TrimJournal() {
  // Failures of the trim are judged on their own: an error code left by an
  // earlier step of the start must not stop it half-way.
  TErrorCode earlier = ErrorCode;
  ErrorCode = 0;
  TrimJournalLines();
  if (ErrorCode == 0) ErrorCode = earlier;
}

void TrimJournalLines() {
  constexpr int kKeep = 400;
  TFileRec f;
  AssignFileChecked(f, kJournalFileName);
  if (ResetTextChecked(f) == 0) return;
  int count = 0;
  std::string line;
  while (!plat::EofText(f)) {
    ReadLineChecked(f, line, 255);
    ++count;
  }
  CloseFileChecked(f);
  if (count <= kKeep) return;

  if (TestPlainFileExists("MENUREC.BAK")) {
    TFileRec old;
    AssignFileChecked(old, "MENUREC.BAK");
    EraseFileChecked(old);
  }
  RenameFileChecked(f, "MENUREC.BAK");
  if (ErrorCode != 0) return;
  TFileRec in, out;
  AssignFileChecked(in, "MENUREC.BAK");
  if (ResetTextChecked(in) == 0) return;
  AssignFileChecked(out, kJournalFileName);
  RewriteTextChecked(out);
  for (int j = 0; j < count && !plat::EofText(in); ++j) {
    ReadLineChecked(in, line, 255);
    if (j >= count - kKeep) plat::WriteLine(out, line);
  }
  CloseFileChecked(out);
  CloseFileChecked(in);
  // Keep the old journal when the new one could not be written whole.
  if (ErrorCode == 0) EraseFileChecked(in);
}

}  // namespace

void OpenCommandJournal() {
  EnsureFileExists(kJournalFileName);
  TrimJournal();
  LogDatedJournalLine("Start " + GetVersionText() + ": ");
  WriteJournalLine(0, "AktVerz=" + DataFolderName);
  LogScreenSettings();
  LogSwitchSettings();
  LogCompensationSettings();
  LogTextParameters();
}

// --- companion files ---------------------------------------------------------------------
namespace {
struct TCompanionFile {
  const char* name;
  const char* label;
};
// The data files that ship with this build of the program: the build writes
// them beside the executable. Fonts come with their own subsystem.
const TCompanionFile kCompanionFiles[] = {
    {kMessageFileName, "Meldungen"},
    {kMenuTextFileName, "Men\x81texte"},
    {kPictureTableName, "Bilder der Dialoge"},
    {kProgramPictureTableName, "Programmbilder"},
    {plat::kResourceFileName, "Symbolbilder"},
    {kHelpTextFileName, "Hilfetexte"},
};

// The vector fonts made by the build, the acknowledgement their glyphs ask
// for and the Type 1 import's mapping of codes to glyph names; copied into
// a new program folder but not checked for, since the program makes an
// empty font when none is there.
const char* const kShippedFontFiles[] = {"G1500010.HZE", "FUTURAL.HZE", "SCRIPTS.HZE", "HERSHEY.TXT", "ZUORD.ASC"};
// The pictures of the navigation panels, of the probe-and-mill menu and its
// settings form and of the probing menu and its Z-level form, and the
// probe-and-mill menu's document; a missing picture is simply not drawn, a
// missing document is said when it is asked for.
const char* const kShippedGuideFiles[] = {"NavSchild.BMP",    "NavFront.BMP",   "NavSign.BMP",
                                             "NavMarvek.BMP",    "NavRelV.BMP",    "_MarvekG.BMP",
                                             "_TASTENFRAES.BMP", "_Taster2_B.BMP", "_Taster1_B.BMP",
                                             "AbtFraes.DOC"};

void CopyShippedFile(const std::string& shipped, const std::string& name) {
  if (TestPlainFileExists(ProgramFolderName + name)) return;
  if (!TestPlainFileExists(shipped + name)) return;
  // A failed copy leaves no file behind (a missing program file is then
  // reported by the check, a missing font by the font notice).
  plat::CopyFileByName(shipped + name, ProgramFolderName + name);
}

std::string PaddedCut(const std::string& s, size_t n) {
  std::string r = s.substr(0, std::min(s.size(), n));
  r.resize(n, ' ');
  return r;
}
}  // namespace

std::vector<std::string> ShippedFileNames() {
  std::vector<std::string> names;
  for (const TCompanionFile& entry : kCompanionFiles) names.push_back(entry.name);
  for (const char* name : kShippedFontFiles) names.push_back(name);
  for (const char* name : kShippedGuideFiles) names.push_back(name);
  return names;
}

void InstallShippedFiles() {
  const std::string shipped = plat::ExecutableFolder();
  if (plat::HostPathOf(shipped) == plat::HostPathOf(ProgramFolderName)) return;
  for (const std::string& name : ShippedFileNames()) CopyShippedFile(shipped, name);
  // The HTML help pages: the folder is made when the build has one to give.
  plat::TSearchRec rec;
  int found = FindFirstEntry(shipped + kHelpPageFolder + "*.htm", plat::kAttrArchive, rec);
  if (found == 0 && !plat::FolderExists(ProgramFolderName + kHelpPageFolder))
    plat::CreateFolder(ProgramFolderName + kHelpPageFolder);
  while (found == 0) {
    CopyShippedFile(shipped, kHelpPageFolder + rec.name);
    found = FindNextEntry(rec);
  }
  FindCloseEntry(rec);
}

void CheckProgramFiles() {
  std::vector<std::string> lines;
  int missing = 0;
  for (const TCompanionFile& entry : kCompanionFiles) {
    bool present = false;
    plat::TSearchRec rec;
    // Read from beside the executable where the program folder has no copy.
    int found = FindFirstEntry(plat::ShippedFile(entry.name), plat::kAttrArchive, rec);
    while (found == 0 && !present) {
      present = rec.size > 10;
      found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
    if (!present) ++missing;
    std::string line = PaddedCut(std::string("\"") + entry.name + "\"", 20) + " " + PaddedCut(entry.label, 40) +
                       " : " + (present ? " 1 = vorhanden" : " 0 = fehlt");
    if (lines.size() < 20) lines.push_back(line.substr(0, 80));
  }
  if (missing == 0) return;
  PlayDingOrBeep();
  ShowTitledMessage(std::string("Zur korrekten \"Minimal-Installation\"\r\n") +
                    "fehlen Dateien. Die Pr\x81" "fergebnisse\r\n" +
                    "entnehmen Sie bitte der folgenden Liste.");
  TFileRec report;
  AssignFileChecked(report, "FehlerDatei.TXT");
  RewriteTextChecked(report);
  for (const std::string& line : lines) plat::WriteLine(report, line);
  CloseFileChecked(report);
  EditTextFileIfExists("FehlerDatei.TXT");
}

// --- main loop --------------------------------------------------------------------------------
namespace {
void ShutDownIfCloseRequested() {
  if (CloseRequested) ShutDownProgram();
}

// A work file of a read-only program folder that could not be made or
// replaced: the start named the folder and what it means once, so the
// command's code goes to the journal (the wrapper's lines are there) and
// not into a box of its own.
void JournalReadOnlyProgramFolderFailure() {
  if (!IsReadOnlyProgramFolderFailure()) return;
  WriteJournalLine(0, "Programmordner schreibgeschuetzt: " + LastIoFailureFile);
  ErrorCode = 0;
}

// The file failure the main loop told last (wrapper code, I/O result, file)
// and the command that met it.
struct TToldFileFailure {
  TErrorCode code = 0;
  int cause = 0;
  std::string file;
  TCommandCode command = 0;
  bool operator==(const TToldFileFailure&) const = default;
};
TToldFileFailure ToldFileFailure;

// One failure, one box: a command given again by a click in the drawing
// (the next line of "Linie" on a full disk) that fails as its run before
// did, on the same file for the same cause, meets the failure already told:
// it goes to the journal. A command chosen anew, another failure, or a
// command that ran clean lets the next failure be told again.
void JournalFailureToldBefore() {
  if (ErrorCode < 1000 || ErrorCode > 1100) {
    if (ErrorCode == 0 && CommandWord != 0) ToldFileFailure = TToldFileFailure{};
    return;
  }
  const TToldFileFailure now{ErrorCode, LastIoFailure, LastIoFailureFile, CommandWord};
  const bool toldBefore = GivenByDrawingClick != 0 && now == ToldFileFailure;
  ToldFileFailure = now;
  if (!toldBefore) return;
  WriteJournalLine(0, "Wie zuvor gemeldet: " + LastIoFailureFile);
  ErrorCode = 0;
}
}  // namespace

bool IsReadOnlyProgramFolderFailure() {
  if (!ProgramFolderReadOnly || ErrorCode < 1000 || ErrorCode > 1100) return false;
  if (LastIoFailure != 5 || LastIoFailureFile.empty()) return false;
  const std::string full = GetFullPath(LastIoFailureFile);
  const size_t slash = full.find_last_of('\\');
  return slash != std::string::npos &&
         plat::HostPathOf(full.substr(0, slash + 1)) == plat::HostPathOf(ProgramFolderName);
}

void RunMainCommandLoop(int32_t variantCode) {
  UpdateWindowTitle(kVersionThousandths);
  ScreenModeWord = 0;
  ResetDrawingArea();
  PollKeyPressed();
  LoadCurrentTextLine(1);
  RecountAllLayerRecords();
  EraseMouseCursor();
  CursorMode = 0;
  ViewKind = 255;
  RedrawWithExtent(LayoutArea, 2);
  rememberedCursorMode = CursorMode;
  RedrawState = 0;
  ErrorCode = 0;
  ShowSideMenu(2);
  RunStartScreen();
  ClearClipboardFile();
  CheckProgramFiles();

  while (CommandWord < kQuitCommand) {
    ShutDownIfCloseRequested();
    JournalReadOnlyProgramFolderFailure();
    JournalFailureToldBefore();
    // The code the last command left is told once and then cleared, so that
    // it neither marks later journal lines nor reads as a later command's.
    ReportGlobalError();
    ErrorCode = 0;
    if (CommandWord != kQuitCommand) {
      UpdateLayerPathFlag();
      // A drive that cannot take another copy of the current layer is noted
      // in the journal once, until there is room again. No box: nothing
      // failed yet, and a write that fails on the full disk says so itself,
      // naming its file and the cause.
      if (WarnOnceOfFullDisk(IsDiskTooFullForLayer(GetDiskFreeClamped(0), LayerRecordCounts[CurrentLayer])))
        WriteJournalLine(59, GetMessageText(59, -39) + " " + plat::CurrentFolder());
      EraseMouseCursor();
      CursorMode = rememberedCursorMode;
      SavedCursorMode = rememberedCursorMode;
      UpdateGraphicDragState();
      if ((ClickTracking & 2) == 0 && (DragState & 2) == 0) RestoreGraphicArea();
    }
    WaitForMenuCommand();
    RestoreGraphicArea();
    // The screen is whole here: a repaint while the command runs shows as a
    // redraw request to its dialogs.
    RedrawState = 0;
    CommandRunning = true;
    DispatchMainCommand(variantCode);
    CommandRunning = false;
    rememberedCursorMode = CursorMode;
    ShutDownIfCloseRequested();
  }
}

bool IsDiskTooFullForLayer(int64_t freeBytes, int32_t records) {
  return freeBytes <= int64_t(records) * 13;
}

bool FullDiskWarned = false;

bool WarnOnceOfFullDisk(bool tooFull) {
  const bool warn = tooFull && !FullDiskWarned;
  FullDiskWarned = tooFull;
  return warn;
}

// --- quit and rebuild -----------------------------------------------------------------------
void BuildMainMenuBar(uint8_t) {
  ClearMenuTablePointers();
  LayOutIconPanel();
  EnsureMenuTables();
  ShowSideMenu(-1);
  DrawMenuBar(0);
  ShowSideMenu(2);
}

void RunOptionsMenuAndRebuild() {
  if (!RunProgramOptionsMenu()) return;
  DrawMenuBar(0);
  ShowSideMenu(2);
}

void AskQuitProgram() {
  WaitForMouseRelease();
  ClearKeyBuffer();
  EraseMouseCursor();
  CommandWord = AskYesNoMessage(10) ? kQuitCommand : 0;
}

void RebuildScreen() {
  ChangeDirectory(DataFolderName);
  int16_t colour = CurrentColor;
  LayOutScreen();
  LayOutIconPanel();
  SetArrowCursor();
  UpdateWindowTitle(kVersionThousandths);
  if (RedrawState == 201) {
    BuildMainMenuBar(0);
    RedrawState = 0;
  }
  EnsureMenuTables();
  DrawMenuBar(ScreenModeWord == 1 ? 44 : 0);
  if (RedrawState == 255) return;
  LoadSideMenu(SideMenuNumber);
  DrawSideMenuByStyle();
  if (ViewKind != 0 && ViewKind != 253 && ViewKind != 254) RedrawCurrentView(ViewKind);
  ClearDrawingArea();
  DrawCoordinateBox(false);
  CommandWord = 0;
  RedrawState = 2;
  CursorMode = 4;
  SetDrawColorAndMode(13, colour);
  RedrawSelectionHandles();
}

// --- save-or-discard question -------------------------------------------------------------------
namespace {
bool AnyLayerHasRecords() { return CheckAnyLayerFileFilled(0); }
bool ReliefHasData() { return FileBytes(kRelief0) > 64; }

void ClearWorkAndRefresh(uint16_t flags, uint8_t options) {
  if (flags == 0) return;  // the choice of parts cancelled: nothing cleared, nothing opened
  CurrentLayer = 0;
  ClearWorkFiles(flags);
  if (flags & kClearTexts) TextJobHead.lineCount = 0;
  UpdateLayerPathFlag();
  if (options == 1) ShowLayoutLimitsDialog();
}
}  // namespace

namespace {
// Guide lines: any of the 55 coordinate pairs at the start of block 1 set.
bool HasGuideLines() {
  float pairs[110];
  GetParamBlock(1, pairs, sizeof pairs);
  for (float v : pairs)
    if (v != -10000.0f) return true;
  return false;
}

bool HasPathList() {
  uint16_t first = 0;
  GetParamBlock(37, &first, sizeof first);
  return first != 0;
}

struct TClearPart {
  int16_t caption;
  uint16_t flags;
  bool present;
};
}  // namespace

uint16_t AskWorkFilesToClear(int8_t mode) {
  if (mode < 0) return 0xFFFF;
  uint16_t flags = uint16_t(0xFFFF & ~kClearRelief);
  if (mode == 0) return flags;
  // The parts that hold something, each a yes/no field (yes by default);
  // the relief is offered only when there is one.
  const TClearPart clearParts[] = {
      {2415, kClearLayers | kClearProperties | kClearStore | kClearUndo, AnyLayerHasRecords()},
      {2416, kClearTexts, TextJobHead.lineCount > 0},
      {2417, kClearGuideLines, HasGuideLines()},
      {2418, kClearFrame, FileBytes("RAHMEN.TMP") > 0},
      {2419, kClearPointMarkers, HasPathList()},
      {2420, kClearToolLayers, CheckAnyLayerFileFilled(1)},
      {2421, kClearPathLayers, CheckAnyLayerFileFilled(2)},
      {2422, kClearLaserProject, FileBytes("LG_LDP.TMP") > 0},
      {2423, kClearRelief, ReliefHasData()},
      {2424, kClearRaster, FileBytes("Scan0.TMP") > 0},
      {2649, kClearTools, HasDefinedTools(49)},
  };
  TInputField fields[kInputFieldEntries];
  const TClearPart* shown[kInputFieldsMax];
  uint8_t count = 0;
  for (const TClearPart& part : clearParts) {
    if (!part.present) {
      flags = uint16_t(flags & ~part.flags);
      continue;
    }
    TInputField& field = fields[count];
    field.caption = GetMessageText(part.caption, -39);
    field.kind = 'B';
    field.width = 5;
    field.value = 1;
    field.upperLimit = 1;
    field.lowerLimit = 0;
    shown[count++] = &part;
  }
  if (count == 0) return flags;
  uint8_t exitCode = 0;
  EditInputForm(GetMessageText(1457, -39), fields, count, 0, 0, exitCode);
  if (exitCode == 3) return 0;
  for (uint8_t k = 0; k < count; ++k)
    flags = fields[k].value != 0 ? uint16_t(flags | shown[k]->flags) : uint16_t(flags & ~shown[k]->flags);
  return flags;
}

std::string UnsavedWorkQuestion(bool drawing, bool texts, bool relief) {
  std::vector<std::string> parts;
  if (drawing) parts.push_back(GetMessageText(738, -39));
  if (texts) parts.push_back(GetMessageText(2885, -39));
  if (relief) parts.push_back(GetMessageText(697, -39));
  std::string names;
  if (parts.size() == 3) names = parts[0] + ", " + parts[1] + " + " + parts[2];
  else if (parts.size() == 2) names = parts[0] + " + " + parts[1];
  else if (parts.size() == 1) names = parts[0];
  return GetMessageText(kMsgUnsavedWork, -39) + " " + names + "\r\n" + GetMessageText(40, -39);
}

int ConfirmClearWork(int8_t mode, uint8_t options) {
  bool exitStyle = (options & 2) != 0;
  uint8_t dialogOption = uint8_t(options & ~2);
  FlushVectorStoreIntoFile(BuildLayerFileName(CurrentLayer));

  bool drawing = AnyLayerHasRecords();
  bool texts = TextJobHead.lineCount > 0;
  bool relief = mode == -1 && ReliefHasData();
  // A drawing as last saved or opened loses nothing: no question about it.
  bool cleared = false;
  if ((drawing || texts) && IsDrawingSaved()) {
    if (!relief && !exitStyle) {
      ClearWorkAndRefresh(AskWorkFilesToClear(mode), dialogOption);
      cleared = true;
    }
    drawing = texts = false;
  }
  if (!drawing && !texts && !relief) {
    // Nothing to lose: a new drawing still starts afresh with the layout
    // limits, as after a discard.
    if (!exitStyle && !cleared && dialogOption == 1) ClearWorkAndRefresh(AskWorkFilesToClear(mode), dialogOption);
    return 2;
  }

  WaitForMouseRelease();
  const std::string question = UnsavedWorkQuestion(drawing, texts, relief);

  int answer;
  if (exitStyle) {
    answer = AskYesNo(question) ? 1 : 2;
  } else {
    int16_t choice = 0;
    AskWithPictureButtons(GetProgramTitle(), question, GetMessageText(4002, -16), "Speichern",
                          GetMessageText(4003, -16), "Loeschen", GetMessageText(4004, -16), "Abbruch", 0, 0, choice);
    answer = choice == 0 ? 3 : choice;  // cancelled: as the third button
  }

  if (answer == 1) {
    if (!exitStyle) {
      // A save that was cancelled or failed keeps the work, and the command
      // that asked goes no further: answered as the cancel button.
      if (!SaveDrawing(1)) return 3;
      ClearWorkAndRefresh(AskWorkFilesToClear(mode), dialogOption);
      return answer;
    }
    // At exit only what was really saved is cleared: a cancelled relief save
    // keeps the relief, an unsaved drawing keeps the drawing.
    bool drawingSaved = (drawing || texts) && SaveDrawing(1);
    bool reliefSaved = false;
    if (relief) {
      ShowPromptLine(1, GetMessageText(1042, -39), 261, 274);
      reliefSaved = SaveReliefWithFileDialog();
    }
    uint16_t flags = 0;
    if (drawingSaved) flags |= uint16_t(0xFFFF & ~kClearRelief);
    if (reliefSaved) flags |= kClearRelief;
    if (flags != 0) ClearWorkAndRefresh(flags, dialogOption);
  } else if (answer == 2) {
    ClearWorkAndRefresh(AskWorkFilesToClear(mode), dialogOption);
  }
  return answer;
}

namespace {
void AskAndClearTextLines(int16_t question, void (*clear)()) {
  if (TextJobHead.lineCount <= 0) return;
  WaitForMouseRelease();
  if (!AskYesNo(GetMessageText(question, -39) + "\r\n" + GetMessageText(1019, -39))) return;
  TakeUndoSnapshot(8);
  clear();
  RedrawCurrentView(2);
}
}  // namespace

void ConfirmClearTextLines() { AskAndClearTextLines(3307, ResetTextJobFile); }
void ConfirmClearTextLinesKeepHead() { AskAndClearTextLines(3308, BlankAllTextLines); }

// --- exit procedure ---------------------------------------------------------------------------

void ShutDownProgram() {
  static const char* const kReliefCopies[] = {"RELAR0.BAK", "RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR",
                                              "RELAR2.BAK"};
  for (const char* name : kReliefCopies) DeleteIfPresent(name);
  ExitProc = previousExitProc;
  CloseRequested = false;
  plat::FreeArchiveLibrary();

  if (StoreParked && FileBytes(kScratchStoreName) >= 2) LoadStoreFromScratchFile();
  FlushVectorStoreIntoFile(BuildLayerFileName(CurrentLayer));

  // The view extent at byte 14 of block 3 stays as loaded until the view
  // module keeps a view of its own.
  uint8_t block3[kParamBlockSizes[3]];
  ReadBlock(3, block3, kParamBlockSizes[3]);

  uint8_t block0[kParamBlockSizes[0]];
  ReadBlock(0, block0, kParamBlockSizes[0]);
  uint32_t ms, seconds;
  memcpy(&ms, block0 + 49, 4);
  memcpy(&seconds, block0 + 53, 4);
  seconds += ms / 1000;
  ms = 0;
  memcpy(block0 + 49, &ms, 4);
  memcpy(block0 + 53, &seconds, 4);
  PutParamBlock(0, block0, kParamBlockSizes[0]);

  if (block3[88] == 0) ConfirmClearWork(-1, 2);
  OpenParamImage(0);

  DropSignSetState();
  CloseSerialPort();
  LogDatedJournalLine("Ende: ");

  EnsureFileExists("RELAR0.BAK");
  CloseOpenDataFileSlots();
  FreeLoadedFont();
  FreePointMarkerTable();
  DeletePLayerFilesFrom(0);
  FreeLangDriverAtExit();

  CloseMenuTextFile();
  CloseMessageFile();
  FreeMenuTables();
  ReleaseUndoSlots();
  ReleaseMouseCapture();
  ReleaseWindowAndHalt();
}

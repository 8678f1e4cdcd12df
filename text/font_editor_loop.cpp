// The font editor's command loop and its font-level commands.
//
// Sections: entry and leave; font-level commands; the popup menus; the
// command table; the loop.
#include "text/font_editor_loop.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "commands/input_wait.h"
#include "commands/main_screen.h"
#include "commands/menu_bar.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "frame/file_helpers.h"
#include "model/font_index.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "paths/path_errors.h"
#include "paths/vector_cleanup.h"
#include "text/character_tools.h"
#include "text/font_chooser.h"
#include "text/font_file.h"
#include "text/font_index_rebuild.h"
#include "text/glyph_table.h"
#include "text/font_processing.h"
#include "text/automatic_kerning.h"
#include "text/bin_font_import.h"
#include "text/font_transform.h"
#include "text/glyph_direction.h"
#include "text/glyph_view.h"
#include "text/lz1_reader.h"
#include "text/truetype_import.h"
#include "text/type1_import.h"
#include "text/zei_charset.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// Receives items 2 and 3 of the export menu. While it is null, those items show the "not yet
// available" message instead.
void (*CharSetSorExportHook)(TFontEditorState& state, int item) = nullptr;

namespace {

constexpr uint8_t kFontEditorViewKind = 6;
constexpr int16_t kImportFolderBlock = 50;
constexpr double kArcFitLimit = 10000.0;
constexpr const char* kUnnamedFont = "KeinName";

// Import menu captions by item; 0: the literal "TrueType".
constexpr int16_t kImportCaptions[] = {808, 809, 0, 810, 811, 812, 813, 814};
// Menu results count from 1, so item n belongs to kImportCaptions[n - 1]; the 0 at index 2 is item
// 3, TrueType. Reordering the captions means changing these numbers as well.
constexpr int kImportType1Item = 1, kImportType1FolderItem = 2, kImportTrueTypeItem = 3;
constexpr int kImportBinItem = 4, kImportBinFirstItem = 5, kImportZeiItem = 6, kImportLz1Item = 7, kImportIndexItem = 8;
constexpr int kExportZeiItem = 1;
constexpr int16_t kToolCaptions[] = {1628, 1629, 1630};

void ShowEditorGlyphView() { ShowGlyphEditView(FontEditorState); }

TPopupList PopupAtMouse(int16_t title) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(title, -40);
  return list;
}

// --- font-level commands ---------------------------------------------------------------------

std::string ImportFolder() { return ReadParamNameBlock(kImportFolderBlock); }

// Asks a file of the extension in the import folder, which is kept.
std::string AskImportFile(const std::string& extension) {
  std::string name;
  RunFileDialog(ImportFolder(), extension, 0, name, 0);
  // A cancelled dialog leaves the remembered folder as it was.
  if (!name.empty()) WriteParamNameBlock(kImportFolderBlock, GetFileFolder(name));
  return name;
}

void ImportLz1FontFile() {
  const std::string name = AskImportFile(".LZ1");
  if (name.empty()) return;
  // The importer receives the picked path through the editor state, not as an argument.
  FontEditorState.name = name;
  ImportLz1CharacterSet(FontEditorState);
  AskFontListOrder();
}

// A ".BIN" character set: variant 0 takes the codes 32 .. 255, variant 1
// only 32 .. 63 from the file's first places.
void ImportBinFontFile(uint8_t variant) {
  std::string name = AskImportFile(".BIN");
  if (name.empty()) return;
  FontEditorState.name = name;
  FontEditorState.valid = 1;
  // name goes in as the picked file; after a successful conversion its contents become the
  // editor's font name.
  if (ConvertBinFontFile(variant, name)) FontEditorState.name = name;
  else FontEditorState.valid = 255;
  AskFontListOrder();
}

void ShowFontImportMenu() {
  // No font counts as chosen while the menu runs. Cancelling leaves the name alone, so the check
  // after the switch makes the earlier font valid again if its file still exists.
  FontEditorState.valid = 255;
  TPopupList list = PopupAtMouse(kMsgImportTitle);
  for (int i = 0; i < int(std::size(kImportCaptions)); ++i)
    list.captions[i] = kImportCaptions[i] == 0 ? std::string("TrueType") : GetMessageText(kImportCaptions[i], -39);
  ShowPopupMenu(list);
  switch (list.result) {
    case kImportType1Item: ImportType1Font(FontEditorState); break;
    case kImportType1FolderItem: ImportType1Folder(FontEditorState); break;
    case kImportTrueTypeItem: ImportTrueTypeFont(FontEditorState); break;
    case kImportBinItem: ImportBinFontFile(0); break;
    case kImportBinFirstItem: ImportBinFontFile(1); break;
    case kImportZeiItem: ImportZeiCharacterSet(FontEditorState); break;
    case kImportLz1Item: ImportLz1FontFile(); break;
    case kImportIndexItem: AskFontListOrder(); break;
    default:
      // A result below 1 means nothing was picked, so no message appears.
      if (list.result >= 1) ShowNotYetAvailable(CommandWord);
      break;
  }
  // The importers leave a font chosen; without one the state stays empty.
  if (FontEditorState.valid != 1 && !FontEditorState.name.empty() && plat::FileExists(FontEditorState.name))
    FontEditorState.valid = 1;
  if (FontEditorState.valid == 1) LoadFontFile(FontEditorState.name);
  ShowEditorGlyphView();
}

void ShowFontExportMenu() {
  TPopupList list = PopupAtMouse(kMsgExportTitle);
  list.captions[0] = "LANG ZEI";
  list.captions[1] = "Kuhlmann SOR";
  list.captions[2] = "Kuhlmann ZCOM";
  ShowPopupMenu(list);
  if (list.result == kExportZeiItem) ExportFontAsLangZei(FontEditorState);
  else if (list.result >= 1 && CharSetSorExportHook != nullptr) CharSetSorExportHook(FontEditorState, list.result);
  else if (list.result >= 1) ShowNotYetAvailable(CommandWord);
}

void ShowFontToolsMenu() {
  TPopupList list = PopupAtMouse(kMsgToolsTitle);
  for (int i = 0; i < 3; ++i) list.captions[i] = GetMessageText(kToolCaptions[i], -39);
  ShowPopupMenu(list);
  switch (list.result) {
    case 1: ReverseCurrentGlyph(FontEditorState); break;
    case 2:
      if (CheckFontSelected(FontEditorState)) CorrectGlyphDirection(FontEditorState);
      break;
    case 3: CorrectFontDirections(FontEditorState); break;
    default: break;
  }
}

void ShowIntermediateGlyphMenu() {
  TPopupList list = PopupAtMouse(kMsgIntermediateTitle);
  // Read once before the menu opens; the same answer greys the second item and guards its case
  // below.
  const bool held = CountFileRecords(kIntermediateGlyphFile) > 0;
  list.captions[0] = GetMessageText(kMsgEmptyWorkGlyph, -39);
  list.captions[1] = GetMessageText(kMsgTakeIntermediate, -39);
  list.captions[2] = GetMessageText(kMsgKeepAsIntermediate, -39);
  if (!held) list.states[1] = 0x07;  // offered only while the intermediate glyph holds records
  ShowPopupMenu(list);
  switch (list.result) {
    case 1:
      // Both files are emptied, so neither the work glyph nor its second copy remains.
      CreateEmptyFile(kGlyphWorkFile);
      CreateEmptyFile(kGlyphSecondFile);
      ShowEditorGlyphView();
      break;
    case 2:
      if (held) TakeIntermediateGlyph();
      break;
    // Keeps a copy of the work glyph with its curves turned into lines; the work file itself is
    // only the source here.
    case 3: ConvertCurvesToLines(kGlyphWorkFile, kIntermediateGlyphFile, kGlyphConvertColour, 0); break;
    default: break;
  }
}

void ZoomGlyphView() {
  TPointRecord corners[2] = {};
  uint8_t given = 0;
  PromptRectangle(corners, given);
  // Runs before the test so that the drawing area is reset after a cancelled rectangle too.
  ResetDrawingArea();
  if (given != 1) return;
  // The new view must be set before anything is drawn, since the grid and the glyph are both
  // placed through it.
  FitViewToExtent(MakeExtent(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  const TLayoutRect& a = DrawingArea;
  FillColorRect(a.x1, a.y1, a.x2, a.y2, GetColorRef(261));
  DrawGlyphGrid(FontEditorState);
  DrawGlyphRecordFile(kGlyphWorkFile, kCopyMode, 274, true);
}

// --- the command table -------------------------------------------------------------------------

struct TFontEditorCommand {
  uint16_t first, last;
  void (*run)();
};

// clang-format off
const TFontEditorCommand kCommands[] = {
    {1092, 1092, RunSettingsDialog},
    {1105, 1106, ShowEditorGlyphView},
    {1107, 1107, ZoomGlyphView},
    {8970, 8970, ShowFontExportMenu},
    {8971, 8971, [] { DeleteFontBackup(FontEditorState); ShowFontImportMenu(); }},
    {8972, 8972, ShowFontExportMenu},
    {8973, 8973, [] { DeleteFontBackup(FontEditorState); ChooseEditorFont(); }},
    {8974, 8974, OpenGlyphForEditing},
    {8975, 8975, StoreWorkGlyph},
    {8976, 8976, [] { LeftBearingTool(FontEditorState); }},
    {8977, 8977, [] { AdvanceWidthTool(FontEditorState); }},
    {8978, 8978, [] { DeleteFontBackup(FontEditorState); RunFontProcessing(FontEditorState); }},
    {8979, 8979, ShowFontToolsMenu},
    {8980, 8980, [] { MoveOrCopyCharacters(FontEditorState, false); }},
    {8981, 8981, [] { MoveOrCopyCharacters(FontEditorState, true); }},
    {8982, 8982, [] { DeleteCharacters(FontEditorState); }},
    {8983, 8983, [] { CopyCharactersBetweenFonts(FontEditorState); }},
    {8984, 8984, [] { DeleteFontBackup(FontEditorState); CreateNewFont(); }},
    {8986, 8986, [] { RunAutomaticKerning(FontEditorState); }},
    {8987, 8987, [] { FontNameDialog(FontEditorState); }},
    {8988, 8988, [] { BuildGlyphTable(FontEditorState); }},
    {8994, 8994, NameUnnamedFonts},
    {8995, 8995, [] { TransformFont(FontEditorState); }},
    {8996, 8996, ShowIntermediateGlyphMenu},
};
// clang-format on

}  // namespace

// --- font-level commands --------------------------------------------------------------------------

void DeleteFontBackup(const TFontEditorState& state) {
  // Has to run while the state still names the old font. That is why the table calls it before
  // importing, choosing or creating a font; afterwards the name would lead to another font's
  // backup.
  if (state.name.empty()) return;
  DeleteFileIfExists(MakeBackupName(state.name));
}

// A tolerance of zero or less switches arc fitting off: the records are then copied unchanged and
// the result is true. Otherwise the result is that of the fit.
bool ConvertGlyphWithArcFit(const std::string& source, const std::string& target) {
  const double tolerance = ReadGlyphArcTolerance();
  if (tolerance > 0.0) return FitGlyphArcsWhole(source, target, tolerance, kArcFitLimit);
  CopyOrAppendRecordFile(source, target, kCopyNew, 0);
  return true;
}

// The second file receives the plain copy and the work file the version with fitted arcs. The
// intermediate file is left as it is, so the same glyph can be taken again. With no records in it
// nothing changes, not even the view.
void TakeIntermediateGlyph() {
  if (CountFileRecords(kIntermediateGlyphFile) <= 0) return;
  CopyOrAppendRecordFile(kIntermediateGlyphFile, kGlyphSecondFile, kCopyNew, 0);
  ConvertGlyphWithArcFit(kGlyphSecondFile, kGlyphWorkFile);
  ShowEditorGlyphView();
}

void ChooseEditorFont() {
  // Works on a copy because the chooser empties the name on a cancel; the state then keeps its
  // font.
  std::string name = FontEditorState.name;
  ChooseFontFile(name, "");
  if (!name.empty()) {
    FontEditorState.name = name;
    FontEditorState.valid = 1;
    LoadFontFile(name);
  }
  ShowEditorGlyphView();
}

void OpenGlyphForEditing() {
  TFontEditorState& state = FontEditorState;
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  uint16_t code = state.code;
  ChooseCharacter(kChooseFontGlyph, state.name, code);
  // A cancelled choice leaves both the work glyph and the state's code untouched.
  if (code >= kChooserFirstCode) {
    state.code = code;
    DecodeGlyphToVectorFile(kGlyphWorkFile, code);
  }
  ShowEditorGlyphView();
}

// Both checks come before the first write, so a false result leaves the font and the state's code
// unchanged.
bool StoreWorkGlyphAs(TFontEditorState& state, uint16_t code) {
  if (CountFileRecords(kGlyphWorkFile) < 2) {
    ShowMessageNumber(kMsgNothingToStore);
    return false;
  }
  TGlyphExtents e;
  ComputeGlyphExtents(e);
  const double limit = kLargestGlyphUnits;
  // Written as a negated "inside" test so that extents which are not numbers are refused too:
  // every comparison with NaN is false. The plain "outside" form would let them through.
  if (!(e.minX >= -limit && e.maxX <= limit && e.minY >= -limit && e.maxY <= limit)) {
    ShowMessageNumber(kMsgGlyphTooLarge);
    return false;
  }
  StoreGlyphFromVectorFile(kGlyphWorkFile, code);
  // The width becomes the glyph's rightmost x, so extents from -0.5 to 7.25 give 7.25. A width set
  // by hand for this code is replaced and has to be set again after storing.
  SetGlyphWidth(code, e.maxX);
  ReloadCurrentFont();
  state.code = code;
  return true;
}

void StoreWorkGlyph() {
  TFontEditorState& state = FontEditorState;
  if (!CheckFontSelected(state)) return;
  LoadFontFile(state.name);
  // Tested here as well, so that the user is not asked for a place when there is nothing to store.
  // StoreWorkGlyphAs repeats the test for its other callers.
  if (CountFileRecords(kGlyphWorkFile) < 2) {
    ShowMessageNumber(kMsgNothingToStore);
    return;
  }
  uint16_t code = state.code;
  ChooseCharacter(kChooseFontGlyph, state.name, code);
  if (code >= kChooserFirstCode) StoreWorkGlyphAs(state, code);
  ShowEditorGlyphView();
}

void CreateNewFont() {
  // Starts empty, so a cancelled dialog returns before the editor state or the loaded header is
  // touched.
  std::string name;
  RunFileDialog(GetFullPath(""), ".HZE", 0, name, 1);
  if (name.empty()) return;
  TFontEditorState& state = FontEditorState;
  state.name = name;
  state.code = 1;
  state.valid = 1;
  // The order matters: the header is reset in memory and written, so that the file exists before
  // the font list is rebuilt and the font is loaded from it.
  ResetFontHeader();
  WriteFontHeaderFile(name);
  SetCurrentFontFileName(name);
  AskFontListOrder();
  LoadFontFile(name);
  ShowEditorGlyphView();
}

int NameUnnamedFontsInFolder(const std::string& folder) {
  int named = 0;
  plat::TSearchRec rec;
  // folder must end with its separator, as the pattern and the file names are appended directly.
  int found = plat::FindFirst(folder + "*.HZE", plat::kAttrArchive, rec);
  while (found == 0) {
    const std::string path = folder + rec.name;
    TFontHeader header{};
    int64_t size = 0;
    // Only a whole, sound font gets a header written into it.
    if ((rec.attr & plat::kAttrDirectory) == 0 && ReadFontFileHeader(path, header, size) &&
        IsFontHeaderSound(header, size)) {
      const std::string name(reinterpret_cast<const char*>(header.fontName + 1),
                             size_t(std::min<int>(header.fontName[0], kFontNameMax)));
      // Only fonts with an empty name or the name of a new font are touched. A font named here no
      // longer matches, so running the command again leaves it alone.
      if (name.empty() || name == kUnnamedFont) {
        std::string bare = rec.name;
        const size_t dot = bare.rfind('.');
        if (dot != std::string::npos) bare.resize(dot);
        // "ARIAL.HZE" becomes "-> ARIAL" with length byte 8; longer results are cut to the size of
        // the name field.
        const std::string given = ("-> " + bare).substr(0, kFontNameMax);
        std::memset(header.fontName, 0, sizeof header.fontName);
        header.fontName[0] = uint8_t(given.size());
        std::memcpy(header.fontName + 1, given.data(), given.size());
        // Only headers really written are counted.
        if (WriteFontHeaderOver(path, header)) ++named;
      }
    }
    // Esc stops after the current file. Leaving by break still reaches FindClose, which every
    // started search needs.
    if (CheckEscapeAbort() == 1) break;
    found = plat::FindNext(rec);
  }
  plat::FindClose(rec);
  return named;
}

void NameUnnamedFonts() {
  // The picked file only tells the folder; all fonts in that folder are examined.
  const std::string file = AskImportFile(".HZE");
  if (file.empty()) return;
  NameUnnamedFontsInFolder(GetFileFolder(file));
  // The cache may hold one of the renamed fonts.
  FreeLoadedFont();
  if (FontEditorState.valid == 1) LoadFontFile(FontEditorState.name);
  ShowEditorGlyphView();
}

// --- the loop -------------------------------------------------------------------------------------

void RunFontEditorCommand(uint16_t code) {
  // The first row whose range holds the code runs; a code without a row does nothing, so the loop
  // can pass on any command.
  for (const TFontEditorCommand& row : kCommands) {
    if (code < row.first || code > row.last) continue;
    row.run();
    return;
  }
}

void TakeEditorFontOnEntry(TFontEditorState& state) {
  // A font chosen before is taken again while its file is there.
  if (state.valid == 1 && !state.name.empty() && plat::FileExists(state.name)) LoadFontFile(state.name);
  else InitFontEditorState(state);
}

void RunFontEditorLoop() {
  TFontEditorState& state = FontEditorState;
  // The editor changes the tracking grid and the layout for its own view. These copies are put
  // back on leaving, so the drawing appears as before.
  const float keptGridX = TrackGridX, keptGridY = TrackGridY;
  const TExtentsPair keptLayout = LayoutArea;
  TrackGridX = 0;
  TrackGridY = 0;
  KeptSideMenu = SideMenuNumber;
  SetMenuBarMode(0);
  // The bars must be switched off before LayOutScreen, which divides the screen according to what
  // is in use.
  LayerBar.used = 0;
  TopRuler.used = 0;
  LeftRuler.used = 0;
  ScreenModeWord = 1;  // without layer bar and rulers
  LayOutScreen();
  ShowSideMenu(kFontEditorSideMenu);

  TakeEditorFontOnEntry(state);
  // Emptied before TakeIntermediateGlyph below, which may fill it again; the other way round the
  // kept glyph would be lost.
  CreateEmptyFile(kGlyphWorkFile);
  ShowEditorGlyphView();
  ViewKind = kFontEditorViewKind;
  // Brings back a glyph kept as intermediate in an earlier session, if there is one.
  TakeIntermediateGlyph();

  do {
    WaitForMenuCommand();
    // Gives each command the full drawing area, whatever the previous one left behind.
    ResetDrawingArea();
    RunFontEditorCommand(CommandWord);
    ReportGlobalError();
    // Cleared after reporting, so that an error does not show up again after the next command.
    ErrorCode = 0;
    DragState = 0;
    // The click that ended a command must not be taken as the next menu choice.
    WaitForMouseRelease();
  } while (CommandWord < kFontEditorLeaveCode && !CloseRequested);

  // The three working files go, but the intermediate glyph's file is not among them, so it is
  // there at the next entry.
  DeleteFileIfExists(kGlyphWorkFile);
  DeleteFileIfExists(kGlyphSecondFile);
  DeleteFileIfExists(kGlyphScratchFile);
  DeleteFontBackup(state);
  DrawPanelBackground();
  // Has to come before the final redraw, which takes LayoutArea as its extent.
  LayoutArea = keptLayout;
  TrackGridX = keptGridX;
  TrackGridY = keptGridY;
  RestoreMainScreen(0);
  RedrawWithExtent(LayoutArea, kLayersViewKind);
}

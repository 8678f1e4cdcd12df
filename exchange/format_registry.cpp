// The import and export formats by command code and their dispatcher.
#include "exchange/format_registry.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/printing.h"
#include "commands/settings_window.h"
#include "commands/drawing_file_commands.h"
#include "exchange/ascii_vectors.h"
#include "exchange/dxf_export.h"
#include "exchange/apt_import.h"
#include "exchange/dig_file.h"
#include "exchange/din_iso_import.h"
#include "exchange/dot3_file.h"
#include "exchange/drill_import.h"
#include "exchange/dxf_import.h"
#include "exchange/eps_ai_import.h"
#include "exchange/eps_export.h"
#include "exchange/export_helper.h"
#include "exchange/hpgl_import.h"
#include "exchange/ldp_export.h"
#include "exchange/log_exchange.h"
#include "exchange/macro_file.h"
#include "exchange/mv3_file.h"
#include "exchange/nci_export.h"
#include "exchange/nci_import.h"
#include "exchange/point_file_export.h"
#include "exchange/sor_export.h"
#include "exchange/sor_import.h"
#include "exchange/vhf_hpgl_import.h"
#include "exchange/wmf_import.h"
#include "exchange/zei_exchange.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "machine/datron_macro.h"
#include "machine/hpgl_writer.h"
#include "machine/laser_output.h"
#include "machine/machine_menu.h"
#include "machine/nc_export_commands.h"
#include "machine/plot_exports.h"
#include "machine/roland_printer_export.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/path_errors.h"
#include "paths/path_export.h"
#include "relief/core/relief_exchange.h"
#include "platform/full_disk.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/redraw.h"

// --- the format lists ----------------------------------------------------------------

namespace {

// The parameter type accepts only a literal of exactly 23 characters and its end mark, so an entry
// with a miscounted column does not compile.
constexpr TFormatEntry Entry(const char (&text)[24]) {
  TFormatEntry entry;
  entry.length = 23;
  for (int i = 0; i < 23; ++i) entry.text[i] = text[i];
  return entry;
}

}  // namespace

// Characters 1 to 19 are the caption, padded with blanks, and 20 to 23 the command code. The order
// is the order of the menu lines, and the menus use a line number directly as an index. Each code
// needs a row in kExchangeFormats for the dispatcher to run it.
const TFormatEntry ImportFormatList[kImportFormatCount] = {
    Entry("Lade  *.ZEI        3002"), Entry("Projekt  *.ZEI     3003"), Entry("Vektor H2R/LG1/SLD 3014"),
    Entry("EPS  *.EPS/AI      3006"), Entry("HP-GL              3008"), Entry("Windows  *.WMF     3018"),
    Entry("DXF  *.DXF         3026"), Entry("Mastercam          3019"), Entry("GerberNC  *.NCD    3009"),
    Entry("EXCELLON  *.NCD    3023"), Entry("ASCII  *.TXT       3016"), Entry("Generic  *.MCR     3017"),
    Entry("Kuhlmann  *.SOR    3022"), Entry("Baublys  *.MV3     3024"), Entry("Baublys  *.DIG     3021"),
    Entry("LaserProj  *.LOG   3029"), Entry("DIN/ISO  *.???     3027"), Entry("APT  *.APT         3028"),
    Entry("vhf CNC 950        3030"),
};

// Laid out like the import list. Two captions are replaced when the menu is shown, those of 3112
// and 3193, so the texts given here for them are not what the operator sees in the export menu.
const TFormatEntry ExportFormatList[kExportFormatCount] = {
    Entry("Zeichen *.ZEI      3101"), Entry("Projekt *.ZEI      3127"), Entry("LG1Obj *.LG1       3106"),
    Entry("LDriver *.LDP      3130"), Entry("Marvek *.H2R       3111"), Entry("EPS *.EPS          3102"),
    Entry("HP-GL 2D/3D        3109"), Entry("Roland Drucker     3119"), Entry("Laser              3115"),
    Entry("Drucker (mill)     3134"), Entry("DXF *.DXF          3104"), Entry("Mastercam *.NCI    3125"),
    Entry("ASCII *.TXT        3105"), Entry("Generic *.MCR      3124"), Entry("DATRON *.MCR       3117"),
    Entry("Kuhlmann *.SOR     3118"), Entry("Baublys *.MV3      3126"), Entry("Baublys *.DIG      3122"),
    Entry("Baublys *.3        3128"), Entry("LaserProj *.LOG    3129"), Entry("DIN/ISO            3107"),
    Entry("ISO Auto-Export    3112"), Entry("Direkt an Maschine 3200"), Entry("Bitmap BMP/GIF/JPG 3133"),
    Entry("Exporthilfen       3193"),
};

// The length is held in its own byte and the text has no end mark. The cap keeps a wrong length
// from reading past the array.
std::string FormatEntryText(const TFormatEntry& entry) {
  return std::string(entry.text, std::min<size_t>(entry.length, sizeof entry.text));
}

// Text beyond the array is cut off, so a caption longer than 19 characters would push the code out
// of its place; callers fit the caption first.
TFormatEntry MakeFormatEntry(const std::string& text) {
  TFormatEntry entry;
  entry.length = uint8_t(std::min(text.size(), sizeof entry.text));
  std::memcpy(entry.text, text.data(), entry.length);
  return entry;
}

// Takes "DXF  *.DXF         3026" to 3026. Every entry that cannot be read gives 0: one of 19
// characters or fewer, a sign without digits, or a blank among the digits as in "310 ". Callers
// can therefore treat 0 as no format.
TCommandCode GetFormatEntryCode(const TFormatEntry& entry) {
  const std::string text = FormatEntryText(entry);
  if (text.size() <= size_t(kFormatCaptionChars)) return 0;
  // A Pascal Val of characters 20-23: digits only (an optional sign), no blanks.
  const std::string digits = text.substr(kFormatCaptionChars, 4);
  size_t at = 0;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    at = 1;
  }
  if (at >= digits.size()) return 0;
  int value = 0;
  for (; at < digits.size(); ++at) {
    if (digits[at] < '0' || digits[at] > '9') return 0;
    // With at most four characters read, the value stays at 9999 or below and cannot overflow.
    value = value * 10 + (digits[at] - '0');
  }
  if (negative) return 0;  // no command has a negative code
  return TCommandCode(value);
}

std::string FindFormatCaption(const TFormatEntry* list, int count, TCommandCode code) {
  // Entries without a readable code also give 0, so a search for 0 could match one of them; it is
  // turned away first.
  if (code == 0) return std::string();
  for (int i = 0; i < count; ++i) {
    if (GetFormatEntryCode(list[i]) == code) return FormatEntryText(list[i]).substr(0, kFormatCaptionChars);
  }
  return std::string();
}

// --- writers and readers of the rows ---------------------------------------------------

void WriteDinIsoProgram(const std::string& file, uint8_t automatic) {
  // The automatic hand-over passes 1 and gets the program without being asked; the menus pass 0
  // and get the choosing variant.
  if (automatic == 1) {
    ExportDinIso(file);
  } else {
    ExportDinIsoChoose(file);
  }
}

// Takes the second argument only to fit the writer type of the table.
void WriteDinIsoAutoProgram(const std::string& file, uint8_t) { ExportDinIsoAuto(file); }

namespace {

// Readers: most take the target file, some ask for everything themselves.
void ReadZei(const std::string& f, uint8_t) { ImportZeiCharacter(f); }
void ReadZeiProject(const std::string& f, uint8_t) { ImportZeiProject(f); }
void ReadEpsAi(const std::string& f, uint8_t) { ImportEpsAiFile(f); }
void ReadHpgl(const std::string& f, uint8_t) { ImportHpglFile(f); }
void ReadGerber(const std::string& f, uint8_t) { ImportGerberDrills(f); }
// The readers that ignore the file name are in the table so that they share the dispatcher's
// flush, undo snapshot and error report with the others.
void ReadDrawing(const std::string&, uint8_t) { OpenDrawingWithDialog(1); }
void ReadAscii(const std::string& f, uint8_t) { ImportAsciiVectors(f); }
void ReadMacro(const std::string& f, uint8_t) { ImportMacroFile(f); }
void ReadWmf(const std::string& f, uint8_t) { RunWmfImport(f); }
void ReadMastercam(const std::string&, uint8_t) { RunMastercamImportMenu(); }
void ReadDig(const std::string& f, uint8_t) { ImportDigFile(f); }
void ReadSor(const std::string&, uint8_t) { ImportSorFile(); }
void ReadExcellon(const std::string& f, uint8_t) { ImportExcellonDrills(f); }
void ReadMv3(const std::string& f, uint8_t) { ImportMv3File(f); }
// The one reader that passes the automatic flag on.
void ReadDxf(const std::string& f, uint8_t automatic) { ImportDxf(f, automatic); }
void ReadDinIso(const std::string& f, uint8_t) { ImportDinIsoFile(f); }
void ReadApt(const std::string& f, uint8_t) { ImportAptFile(f); }
void ReadLog(const std::string&, uint8_t) { RunLogImport(); }
void ReadVhf(const std::string& f, uint8_t) { ImportVhfHpglFile(f, f); }

// Writers.
void WriteZei(const std::string& f, uint8_t) { ExportZeiFiles(f); }
void WriteEps(const std::string& f, uint8_t) { ExportEpsFile(f); }
void WriteHpglPlain(const std::string& f, uint8_t) { ExportPlotFile(f); }
void WriteDxf(const std::string& f, uint8_t) { ExportDxf(f); }
void WriteAscii(const std::string& f, uint8_t) { ExportAsciiVectors(f); }
void WriteLg1(const std::string& f, uint8_t) { ExportPathsAsVectorFile(f); }
void WriteNumbered(const std::string& f, uint8_t) { ExportOutFile(f); }
// An automatic run repeats the last variant; one by hand opens the menu. WriteLaser does the same
// with its types.
void WriteHpgl2d3d(const std::string& f, uint8_t a) { a == 1 ? RunHpglLastVariant(f) : RunHpglVariantMenu(f); }
void WriteH2r(const std::string& f, uint8_t) { ExportPointFile(f); }
void WriteHandOver(const std::string& f, uint8_t) { HandOverToControllerProgram(f); }
void WriteLaser(const std::string& f, uint8_t a) { a == 1 ? RunLaserLastType(f) : RunLaserMenu(f); }
void WriteDatron(const std::string& f, uint8_t) { ExportDatronMacro(f); }
void WriteSor(const std::string& f, uint8_t) { ExportSorFile(f); }
void WriteRoland(const std::string& f, uint8_t) { RunRolandExportMenu(f); }
void WriteDig(const std::string& f, uint8_t) { ExportDigFile(f); }
// Gives code 3123 a row with a writer: the dispatcher then counts it as handled though nothing is
// written, and its check that each export row has a writer holds.
void WriteNothing(const std::string&, uint8_t) {}
void WriteMacro(const std::string& f, uint8_t) { ExportMacroFile(f); }
void WriteNci(const std::string& f, uint8_t) { ExportNciFile(f); }
void WriteMv3(const std::string& f, uint8_t) { ExportMv3File(f, 2); }
void WriteZeiProject(const std::string& f, uint8_t) { ExportZeiProject(f); }
void WriteDot3(const std::string& f, uint8_t) { ExportDot3File(f); }
void WriteLog(const std::string& f, uint8_t) { RunLogExport(f); }
void WriteLdp(const std::string& f, uint8_t) { RunLdpExportMenu(f); }
// The two SLD exports, 3131 and 3132, share one function and differ only in its last argument.
void WriteSldVectors(const std::string& f, uint8_t) { ExportSldDrawing(f, 1); }
void WriteSldWhole(const std::string& f, uint8_t) { ExportSldDrawing(f, 2); }
void WriteBitmap(const std::string& f, uint8_t) { ExportViewAsBitmap(f); }
// Any value but 0 counts as automatic here, where the HP-GL and laser writers test for 1.
void WritePrint(const std::string& f, uint8_t a) { PrintFileAtRealSize(f, a != 0); }
// Opens a window instead of writing a file. The jobs chosen there work on the same file the
// dispatcher was given.
void WriteHelperWindow(const std::string& f, uint8_t) { ShowExportHelperWindow(f); }
void WriteDirectMill(const std::string& f, uint8_t) { RunMachineMenuLoop(f, -1); }
// The relief rows leave the file name unused, since they work on the relief and not on a vector
// file.
void ReadRlfRelief(const std::string&, uint8_t) { ImportRlfRelief(); }
void WriteRlfRelief(const std::string&, uint8_t) { ExportRlfRelief(); }
void ReadBffRelief(const std::string&, uint8_t) { ImportBffRelief(); }

// Short names for the undo sets, to keep the rows of the table below on one line.
constexpr int kLayer = kUndoCurrentLayer;
constexpr int kAll = kUndoAllLayers;
constexpr int kAllAndTexts = kUndoLayersAndTexts;

// The readers of 3006 and 3009 write into other layers than the current one,
// so their undo snapshot takes all layer files.
constexpr TExchangeFormat kExchangeFormats[] = {
    // code  ext    reader         writer  preview  fuzz     undo set       prompt
    {3002, "ZEI", ReadZei, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3003, "ZEI", ReadZeiProject, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3006, "EPS", ReadEpsAi, nullptr, nullptr, "eps_ai", kAll, nullptr},
    {3008, "PLT", ReadHpgl, nullptr, nullptr, nullptr, kAll, nullptr},
    {3009, "NCD", ReadGerber, nullptr, nullptr, nullptr, kAll, nullptr},
    {3014, "SLD", ReadDrawing, nullptr, nullptr, nullptr, kAllAndTexts, nullptr},
    {3016, "TXT", ReadAscii, nullptr, nullptr, "ascii_vectors", kLayer, nullptr},
    {3017, "MCR", ReadMacro, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3018, "WMF", ReadWmf, nullptr, nullptr, "wmf", kLayer, nullptr},
    {3019, "NCI", ReadMastercam, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3021, "DIG", ReadDig, nullptr, nullptr, nullptr, kAll, nullptr},
    {3022, "SOR", ReadSor, nullptr, nullptr, nullptr, kAll, nullptr},
    {3023, "NCD", ReadExcellon, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3024, "MV3", ReadMv3, nullptr, nullptr, nullptr, kAll, nullptr},
    {3026, "DXF", ReadDxf, nullptr, nullptr, nullptr, kAllAndTexts, nullptr},
    {3027, "", ReadDinIso, nullptr, nullptr, nullptr, kAll, nullptr},
    {3028, "APT", ReadApt, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3029, "LOG", ReadLog, nullptr, nullptr, nullptr, kLayer, nullptr},
    {3030, "", ReadVhf, nullptr, nullptr, nullptr, kLayer, nullptr},

    {3101, "ZEI", nullptr, WriteZei, nullptr, nullptr, 0, " ZEI"},
    {3102, "EPS", nullptr, WriteEps, nullptr, nullptr, 0, " EPS"},
    {3103, "PLT", nullptr, WriteHpglPlain, nullptr, nullptr, 0, " HP-GL"},
    {3104, "DXF", nullptr, WriteDxf, nullptr, nullptr, 0, " DXF"},
    {3105, "TXT", nullptr, WriteAscii, nullptr, nullptr, 0, " ASCII"},
    {3106, "LG1", nullptr, WriteLg1, nullptr, nullptr, 0, " LG1"},
    // The NC programs take their extension from the machine type's settings.
    {3107, "", nullptr, WriteDinIsoProgram, nullptr, nullptr, 0, nullptr},
    {3108, "", nullptr, WriteNumbered, nullptr, nullptr, 0, " isel-ADI"},
    {3109, "", nullptr, WriteHpgl2d3d, nullptr, nullptr, 0, nullptr},
    {3110, "H2R", nullptr, WriteH2r, nullptr, nullptr, 0, " H2R"},
    {3111, "H2R", nullptr, WriteH2r, nullptr, nullptr, 0, " H2R"},
    {3112, "", nullptr, WriteDinIsoAutoProgram, nullptr, nullptr, 0, " DIN/ISO auto"},
    {3113, "", nullptr, WriteHandOver, nullptr, nullptr, 0, nullptr},
    {3115, "", nullptr, WriteLaser, nullptr, nullptr, 0, nullptr},
    {3117, "MCR", nullptr, WriteDatron, nullptr, nullptr, 0, " DATRON"},
    {3118, "SOR", nullptr, WriteSor, nullptr, nullptr, 0, " Kuhlmann SOR"},
    {3119, "", nullptr, WriteRoland, nullptr, nullptr, 0, " Roland Printer"},
    {3122, "DIG", nullptr, WriteDig, nullptr, nullptr, 0, " Baublys DIG"},
    {3123, "", nullptr, WriteNothing, nullptr, nullptr, 0, nullptr},
    {3124, "MCR", nullptr, WriteMacro, nullptr, nullptr, 0, " Generic CADD MCR"},
    {3125, "NCI", nullptr, WriteNci, nullptr, nullptr, 0, " Mastercam NCI"},
    {3126, "MV3", nullptr, WriteMv3, nullptr, nullptr, 0, " Baublys MV3"},
    {3127, "ZEI", nullptr, WriteZeiProject, nullptr, nullptr, 0, " ZEI"},
    {3128, "3", nullptr, WriteDot3, nullptr, nullptr, 0, " Baublys .3"},
    {3129, "LOG", nullptr, WriteLog, nullptr, nullptr, 0, " LaserProj LOG"},
    {3130, "LDP", nullptr, WriteLdp, nullptr, nullptr, 0, " LANG LDP"},
    {3131, "SLD", nullptr, WriteSldVectors, nullptr, nullptr, 0, " Marvek SLD"},
    {3132, "SLD", nullptr, WriteSldWhole, nullptr, nullptr, 0, " Marvek SLD"},
    {3133, "", nullptr, WriteBitmap, nullptr, nullptr, 0, " Bitmap BMP/GIF/JPG"},
    {3134, "", nullptr, WritePrint, nullptr, nullptr, 0, " via printer"},
    {3193, "", nullptr, WriteHelperWindow, nullptr, nullptr, 0, nullptr},
    {3200, "", nullptr, WriteDirectMill, nullptr, nullptr, 0, " direct mill"},
    // The relief exchange: each asks its own file and keeps the old relief as
    // "RELAR0.BAK" (no layer snapshot).
    {3301, "RLF", ReadRlfRelief, nullptr, nullptr, "rlf", 0, nullptr},
    {3302, "RLF", nullptr, WriteRlfRelief, nullptr, nullptr, 0, nullptr},
    {3305, "BFF", ReadBffRelief, nullptr, nullptr, "bff", 0, nullptr},
};

// Message 193's first 8 characters without trailing blanks, then the caption.
void ShowExportPrompt(TCommandCode code, const char* caption) {
  std::string text;
  // Tested before the caption, because the row of the helper window has none and would otherwise
  // show no prompt at all.
  if (code == kHelperWindowCode) {
    text = GetMessageText(kMsgExportHelpers, 20);
  } else if (caption != nullptr) {
    text = GetMessageText(kMsgNcExportPrompt, 8);
    TrimTrailingBlanks(text);
    // The captions in the table begin with a blank, which separates them from the trimmed message:
    // " DXF" follows the word with exactly one space.
    text += caption;
  } else {
    // Rows without a caption show nothing here. The hand-over, for one, puts up its own prompt
    // line.
    return;
  }
  TrimTrailingBlanks(text);
  ShowPromptLine(1, text, 260, 274);
}

// The view codes that show the file: on the current view of the drawing
// (the drawing area marked used first where asked, mark mode after) when
// the file is the current layer's, else on the file alone.
struct TViewAction {
  // The command code this row answers to. It must be listed in IsExchangeViewCode as well, or the
  // dispatcher never gets here.
  TCommandCode code;
  // Only matters when the file is the current layer's; the view of another file leaves the drawing
  // area's mark alone.
  bool marksArea;
  // Takes no file name, because it works on the view of the drawing that is already set up.
  void (*onCurrent)();
  void (*onFile)(const std::string& file);
};
// Each row pairs two ways of doing the same view command. The lambdas capture nothing, which is
// what lets them be held as plain function pointers.
const TViewAction kViewActions[] = {
    {1102, false, [] { RedrawCurrentView(2); }, [](const std::string& file) { RedrawFileView(file, 1); }},
    {1105, true, [] { RedrawWithExtent(CurrentViewExtent, 2); },
     [](const std::string& file) { RedrawFileInView(file, CurrentViewExtent, 1); }},
    {1106, true, [] { ZoomOutCurrentView(2); }, [](const std::string& file) { ZoomOutAroundCentre(file, 1); }},
    {1107, true, [] { ZoomWindowCurrentView(2); }, [](const std::string& file) { ZoomToWindow(file, 1); }},
    {1111, false, [] { ZoomAllCurrentView(2); }, [](const std::string& file) { ZoomToAll(file, 1); }},
    {1114, false, [] { ShowZoomPopup("", 2, 13); }, [](const std::string& file) { ShowZoomPopup(file, 1, 13); }},
};

// The view codes: the settings, mark mode, or one of kViewActions.
void RunViewCode(TCommandCode code, const std::string& file) {
  // The settings and mark mode do not depend on the file, so they are dealt with before the table.
  if (code == 1092) {
    RunSettingsDialog();
    return;
  }
  if (code == 7926) {
    SelectCurrentLayer(false);
    EnterMarkMode();
    SwitchOffStartPointDisplay();
    return;
  }
  for (const TViewAction& action : kViewActions) {
    if (action.code != code) continue;
    // Compared as plain text, so the same file written with another path counts as a different one
    // and is shown on its own.
    const bool current = file == GetCurrentLayerFileName();
    if (!current) {
      // Returns without entering mark mode, which is only for the drawing itself.
      action.onFile(file);
      return;
    }
    // Set before the view runs, since the call below already works with the drawing area.
    if (action.marksArea) DrawingArea.used = 1;
    action.onCurrent();
    EnterMarkMode();
    return;
  }
}

}  // namespace

// The result points into the constant table and stays valid for the whole run; an unknown code
// gives nullptr. With a code listed twice, the first row would win.
const TExchangeFormat* FindExchangeFormat(TCommandCode code) {
  for (const TExchangeFormat& row : kExchangeFormats) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Must list the same codes as RunViewCode: 1092, 7926 and the six of kViewActions. A code added
// only here would be reported as handled while nothing happens; one added only there would never
// be reached.
bool IsExchangeViewCode(TCommandCode code) {
  switch (code) {
    case 1092: case 1102: case 1105: case 1106: case 1107: case 1111: case 1114: case 7926:
      return true;
    default:
      return false;
  }
}

// --- the dispatcher ------------------------------------------------------------------

namespace {

// An export whose writes met a full disk without telling it (a fitted copy
// or another work file on the way to the chosen file): said once in the
// words of a failed save, naming the file chosen, whose old content stays.
// An export that told its own failure has cleared the error code.
void TellExportOnFullDisk(uint64_t fullDiskWritesBefore) {
  // All three must hold before the message appears: an error is still open, the count of full-disk
  // writes rose during this export, and a file name was chosen. An error of another kind, or a
  // full disk met before the export, stays silent here and is left to the general error report.
  if (ErrorCode <= 0 || plat::gFullDiskWrites == fullDiskWritesBefore || LastSaveDialogName.empty()) return;
  ShowDiskFullForSave(LastSaveDialogName);
}

}  // namespace

// Runs the command word as an import, an export or a view command, in that order, and returns
// whether it was one. Code 3026 finds a row with a reader and imports; 3104 finds a writer and
// exports; 1102 has no row and goes to the view codes. Callers must set CommandWord beforehand,
// and those that need the old value put it back themselves.
bool DispatchImportExport(const std::string& fileName, uint8_t automatic) {
  // A copy, so the name stays the same even if a reader or writer changes the string the caller
  // passed.
  const std::string file = fileName;
  // Read once at the start, because the helper window and the hand-over change the command word
  // while they run.
  const TCommandCode code = CommandWord;
  bool handled = false;
  const TExchangeFormat* row = FindExchangeFormat(code);
  if (row != nullptr && row->reader != nullptr) {
    // The vectors held in memory go to the layer file first, then the snapshot is taken, then the
    // reader runs. In another order, undo would miss the latest changes or keep the state after
    // the import.
    FlushVectorStoreToCurrentLayer();
    TakeUndoSnapshot(row->undoSet);  // a refused snapshot does not stop the reader
    row->reader(file, automatic);
    handled = true;
  } else if ((code >= kFirstExportCode && code <= kLastExportCode) || (row != nullptr && row->writer != nullptr)) {
    // Reached for every code in the export range and also for writers outside it. A code in the
    // range without a row only gets the panel redrawn and counts as not handled.
    DrawPanelBackground();
    if (row != nullptr) {
      assert(row->writer != nullptr && "every export row has a writer");
      ShowExportPrompt(code, row->prompt);
      // Emptied before the writer runs, so that a full-disk message cannot name a file chosen in
      // an earlier save.
      LastSaveDialogName.clear();
      // Only the difference matters: the counter keeps running over the whole session, so its
      // value before the export is needed for comparison.
      const uint64_t fullDiskWrites = plat::gFullDiskWrites;
      row->writer(file, automatic);
      TellExportOnFullDisk(fullDiskWrites);
      handled = true;
    }
  } else if (IsExchangeViewCode(code)) {
    RunViewCode(code, file);
    handled = true;
  }
  // Reached on every path, including unknown codes, so an error left open by a reader, writer or
  // view command is reported here once.
  ReportGlobalError();
  return handled;
}

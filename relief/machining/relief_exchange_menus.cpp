// The relief import and export menus: the tables of their lines and the
// steps around the chosen action.
#include "relief/machining/relief_exchange_menus.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>
#include <string>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_picture_files.h"
#include "relief/editing/relief_picture_import.h"
#include "relief/machining/mesh_relief_import.h"
#include "relief/machining/point_data_import.h"
#include "relief/machining/relief_doors.h"
#include "relief/machining/relief_surface_export.h"
#include "relief/machining/relief_vda_export.h"
#include "relief/machining/scanner_height_data.h"
#include "model/drawing_file.h"
#include "relief/core/relief_raster_window.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/info_window.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "ui/popup_list.h"


namespace {

// Puts up the popup menus for bringing a relief in and writing it out, and runs the action of the
// line picked. Each menu is a constant table whose rows pair a caption and picture with a
// parameterless function; one routine turns a table into a popup and calls the chosen row. The
// export rows for STL, DXF and VDA lead on to a shared command that asks for a file name, then a
// tolerance, and then writes from the current relief. That tolerance is kept in a parameter block
// between runs.
constexpr int kExchangeSpinColumn = 35;
constexpr int kExchangeSpinRow = 5;
constexpr float kExchangeSpinStep = 0.01f;
constexpr int kExchangeSpinDecimals = 3;
// The one exit code of the tolerance popup that counts as cancelled; any other accepts the value.
constexpr uint8_t kExchangeSpinCancelled = 3;
constexpr int kExchangeOwnExtensionKind = 0;
constexpr int kExchangeSaveDialog = 1;
constexpr int16_t kExchangePictureWidth = 60;
constexpr int16_t kExchangePictureHeight = 36;

// The zero plane question comes only after an import that reports success.
void ImportStlThenAskZeroPlane() {
  if (ImportStlRelief("")) AskShiftReliefToZeroPlane();
}
void ImportStlWithoutQuestion() { ImportStlRelief(""); }
void ImportPictureRelief() { ImportPictureAsRelief(); }
// This and the next four wrappers bind a format number, because a table row's function is called
// without arguments.
void ExportStl() { RunReliefSurfaceExport(kReliefExportStl); }
void ExportStlClosed() { RunReliefSurfaceExport(kReliefExportStlClosed); }
void ExportStlConnected() { RunReliefSurfaceExport(kReliefExportStlConnected); }
void ExportDxfFaces() { RunReliefSurfaceExport(kReliefExportDxf); }
void ExportVdaPatches() { RunReliefSurfaceExport(kReliefExportVda); }

// clang-format off
constexpr TReliefExchangeLine kFullImportLines[] = {
    {0, "LANG (*.RLF)", "FilterLANG", ImportRlfRelief},
    {kMsgReliefVectorLines, " (*.LG1)", "RelLineImport", ImportLg1LinesRelief},
    {kMsgReliefDinIsoLines, " (*.*)", "RelLineImport", ImportDinIsoLinesRelief},
    {0, "Baublys (*.BFF)", "Baublys", ImportBffRelief},
    {kMsgReliefAsciiPoints, " (*.DOC,*.ASC,*.FIA)", "MasterCam", ImportAsciiPointsRelief},
    {0, "DXF-St\x81tzpkte (*.DXF)", "FilterDXF", ImportDxfSupportPointsRelief},
    {0, "WinPC-NC (*.CNC,*.MES)", "_WINPCNC", ImportWinPcNcMesRelief},
    {0, "ACSYS (*.*)", "_ACSYS", ImportAcsysPointsRelief},
    {0, "Mach 3 (*.TXT)", "_Mach3", ImportMach3PointsRelief},
    {0, "NCGraf (*.NC,*.DXF)", "_CNCGRAF", ImportNcGrafRelief},
    {0, "Kuhlmann (*.ASC,*.DXF,*.IBL.*.MF)", "Kuhlmann", ImportKuhlmannRelief},
    {0, "Gau\xE1-Kr\x81ger (*.*)", "_GAUSSKRUEGER", ImportGaussKruegerRelief},
    {0, "STL (*.STL)", "STL3DSystems", ImportStlThenAskZeroPlane},
    {0, "DXF-3DFace (*.DXF)", "FilterDXF", [] { ReliefExchangeDoor.importDxfFacesRelief(); }},
    {0, "Photo (*.PCX,*.BMP,*.GIF,*.JPG)", "PixelBild", ImportPictureRelief},
    {0, "Scanner (*.DAT)", "Scanner", ImportScannerHeightData},
};
// Here the STL row leaves out the zero plane question that the full table's STL row asks.
constexpr TReliefExchangeLine kShortImportLines[] = {
    {0, "STL (*.STL)", "STL3DSystems", ImportStlWithoutQuestion},
    {0, "DXF-3DFace (*.DXF)", "FilterDXF", [] { ReliefExchangeDoor.importDxfFacesRelief(); }},
    {0, "Photo (*.PCX,*.BMP,*.GIF,*.JPG)", "PixelBild", ImportPictureRelief},
};
// Row order sets only the display order: the popup's result indexes the same table it was filled
// from, so rows can be moved without changes elsewhere. The two picture rows have an empty text
// and take their whole caption from the message.
constexpr TReliefExchangeLine kFullExportLines[] = {
    {0, "LANG RLF", "FilterLANG", ExportRlfRelief},
    {0, "STL (CAD)", "STL3DSystems", ExportStl},
    {0, "STL (geschl.)", "STL3DSystems", ExportStlClosed},
    {0, "STL (verbunden)", "STL3DSystems", ExportStlConnected},
    {0, "DXF-3DFace", "FilterDXF", ExportDxfFaces},
    {0, "ISO-Pkt.", "MaschFraes", ExportReliefPointProgram},
    {kMsgReliefAsPicture, "", "PixelBild", ExportReliefAsPcx},
    {kMsgReliefAsBitmap, "", "PixelBild", ExportReliefAsBitmap},
    {0, "VDA", "SurfSpline", ExportVdaPatches},
    {0, "Scanner (*.DAT)", "Scanner", ExportScannerHeightData},
};
constexpr TReliefExchangeLine kShortExportLines[] = {
    {0, "STL (verbunden)", "STL3DSystems", ExportStlConnected},
    {0, "DXF-3DFace", "FilterDXF", ExportDxfFaces},
    {kMsgReliefAsBitmap, "", "PixelBild", ExportReliefAsBitmap},
};
// clang-format on

// Runs the menu of the lines; the line chosen (0 cancelled).
int RunExchangeMenu(int16_t title, const char* picture, std::span<const int16_t> info,
                    std::span<const TReliefExchangeLine> lines) {
  // Captions and names below are filled by row index with no other bound, so a table must not
  // outgrow the popup. The full import table has 16 rows.
  assert(lines.size() <= size_t(kPopupEntries));
  TPopupList list;
  OpenReliefMenuAtMouse(list, title);
  list.pictureName = picture;
  list.pictureWidth = kExchangePictureWidth;
  list.pictureHeight = kExchangePictureHeight;
  std::string help[kPopupHelpLines];
  // Info lines beyond the popup's help lines are dropped, and unused help lines stay empty.
  for (size_t i = 0; i < info.size() && i < size_t(kPopupHelpLines); ++i) help[i] = GetMessageLine(info[i]);
  list.helpLines = help;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Message 0 means the text is the whole caption. Otherwise the text is appended to the message
    // line, which is why such texts begin with a space before the file pattern.
    std::string caption = lines[i].message > 0 ? GetMessageLine(lines[i].message) : std::string();
    caption += lines[i].text;
    // An overlong caption loses its end, so the file pattern is cut before the name.
    if (caption.size() > size_t(kPopupCaptionMax)) caption.resize(kPopupCaptionMax);
    list.captions[i] = caption;
    list.names[i] = lines[i].picture;
  }
  ShowPopupMenu(list);
  // Results count from 1: in the short import menu 3 runs lines[2], the photo import. A result
  // outside the table becomes 0 and runs nothing.
  const int chosen = list.result >= 1 && size_t(list.result) <= lines.size() ? list.result : 0;
  // The action finishes before the return, so whatever the caller does next follows it. The number
  // returned tells which line was picked, not how its action ended.
  if (chosen > 0) lines[size_t(chosen) - 1].run();
  return chosen;
}

}  // namespace

void ShowReliefImportMenu(bool full) {
  const int16_t info[] = {kMsgReliefImportInfo1, kMsgReliefImportInfo2};
  const std::span<const TReliefExchangeLine> lines = full ? std::span<const TReliefExchangeLine>(kFullImportLines)
                                                          : std::span<const TReliefExchangeLine>(kShortImportLines);
  if (RunExchangeMenu(kMsgReliefImportTitle, "ReliefImport", info, lines) > 0) CreateEmptyFile(kMillingReliefName);
  // Runs after a cancelled menu as well.
  UpdateWindowTitle(kVersionThousandths);
}

void ShowReliefExportMenu(bool full) {
  // Without relief data no menu opens, only the message.
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMsgNoData);
    return;
  }
  const int16_t info[] = {kMsgReliefExportInfo1, kMsgReliefExportInfo2, kMsgReliefExportInfo3};
  const std::span<const TReliefExchangeLine> lines = full ? std::span<const TReliefExchangeLine>(kFullExportLines)
                                                          : std::span<const TReliefExchangeLine>(kShortExportLines);
  RunExchangeMenu(kMsgReliefExportTitle, "ReliefExport", info, lines);
}

// --- the surface export command ------------------------------------------------------------

float GetReliefExportTolerance() {
  uint8_t block[8] = {};
  GetParamBlock(kReliefExportToleranceBlock, block, sizeof block);
  float t = 0;
  // Copied bytewise, since the offset need not be aligned for a float. Offset plus 4 must stay
  // within the 8 bytes.
  std::memcpy(&t, block + kReliefExportToleranceOffset, 4);
  // Written as a negated range test so that a NaN also falls back to the default, as does a stored
  // value outside the limits.
  if (!(t >= kReliefExportMinTolerance && t <= kReliefExportMaxTolerance)) t = kReliefExportDefaultTolerance;
  return t;
}

// Returns false on cancel and stores nothing, but tolerance has been overwritten by then, so
// callers must use it only after true.
bool AskReliefExportTolerance(float& tolerance) {
  tolerance = GetReliefExportTolerance();
  TPopupFrame raster{};
  ShowCurrentReliefRasterWindow(raster, false);
  uint8_t exitCode = 0;
  RunSpinValuePopup(GetMessageText(kMsgReliefExportTolerance, 40), kExchangeSpinColumn, kExchangeSpinRow, false,
                    tolerance, kReliefExportMinTolerance, kReliefExportMaxTolerance, kExchangeSpinStep,
                    kExchangeSpinDecimals, exitCode);
  // Closed before the exit code is looked at, so that cancelling takes the raster window down too.
  ClosePopupFrame(raster);
  if (exitCode == kExchangeSpinCancelled) return false;
  // Keeps the stored value within the limits GetReliefExportTolerance accepts on the next read.
  tolerance = std::clamp(tolerance, kReliefExportMinTolerance, kReliefExportMaxTolerance);
  uint8_t block[8] = {};
  // The block is read again and only the tolerance's four bytes are replaced, so its other bytes
  // are written back as they were.
  GetParamBlock(kReliefExportToleranceBlock, block, sizeof block);
  std::memcpy(block + kReliefExportToleranceOffset, &tolerance, 4);
  PutParamBlock(kReliefExportToleranceBlock, block, sizeof block);
  return true;
}

void RunReliefSurfaceExport(uint8_t format) {
  // The STL variants share one extension; the format number alone tells them apart later.
  const char* extension = format == kReliefExportDxf ? ".DXF" : format == kReliefExportVda ? ".VDA" : ".STL";
  const std::string chosen = ChooseFileInKeptFolder(kReliefExportFolderBlock, extension, kExchangeOwnExtensionKind,
                                                    kExchangeSaveDialog);
  // An empty name ends the command before the tolerance is asked for or stored.
  if (chosen.empty()) return;
  float tolerance = 0;
  if (!AskReliefExportTolerance(tolerance)) return;
  // VDA is written as patches by its own routine; the other formats share the facet export, which
  // gets the format number.
  if (format == kReliefExportVda)
    ExportReliefPatches(CurrentReliefName, chosen, tolerance);
  else
    ExportReliefFacets(CurrentReliefName, chosen, kReliefExportBlocks, format, tolerance);
}

// The photo milling window (see photo_milling_window.h).
//
// Sections: state and helpers; the information panel; the method popups;
// result, export and the method menu; the guide; the automatic run, load
// options and result view; the command table and the loop.
#include "raster/photo_milling_window.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "commands/input_wait.h"
#include "commands/menu_pages.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/start_panel.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/direct_milling.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "raster/layer_hatching.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_transforms.h"
#include "relief/editing/relief_filter_menu.h"
#include "relief/editing/relief_limits.h"
#include "relief/editing/relief_picture_import.h"
#include "relief/editing/relief_reshape_menus.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/input_form.h"
#include "ui/info_window.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "ui/zoom_commands.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"

// Runs the photo milling window as a command loop of its own. RunPhotoMillingLoop swaps in two
// display parameters, waits for commands, passes them to the table behind RunPhotoCommand and puts
// the parameters back on leaving. The commands load and change the relief, edit the stored
// settings record and compute paths into the file of layer 0; the export first collects the layer
// files into the vector store. The guide leads through the same work in a fixed order and keeps
// its position here between calls. CommandWord and ErrorCode are shared with the rest of the
// program.
int16_t PhotoGuideStep = 0;
// 1 after the line method or the automatic run, 2 after the dot method, 3 after layer hatching. A
// failed or cancelled single command leaves the previous value, while the guide overwrites it with
// its own result, 0 included.
int16_t PhotoLastResult = 0;

namespace {

constexpr uint16_t kPhotoLeaveCommand = 9998;
constexpr uint16_t kHandOverCommand = 3113;
constexpr uint16_t kDinIsoAutoExportCommand = 3112;  // the export menu's "ISO Auto-Export"
constexpr int16_t kPhotoRampCode = 1006;
constexpr int16_t kReliefModuleBlock = 58;
constexpr int kPicturePainterByte = 6;
constexpr int16_t kScreenBlock = 3;
constexpr int16_t kGuideBlock = 0;
constexpr int kGuideFlagsByte = 103;
constexpr uint8_t kGuideSeenBit = 4;
constexpr uint8_t kPathViewKind = 4;
constexpr uint8_t kReliefPathViewKind = 15;
constexpr uint8_t kShadedReliefViewKind = 8;
constexpr uint8_t kReliefZoomKind = 7;
constexpr int kAutoFilter = 7;
constexpr uint8_t kInvertHeights = 3;
// An extracted archive picture smaller than this is no picture.
constexpr int64_t kMinArchivePictureBytes = 50;
constexpr const char* kPictureArchive = "MVKBiPrg.DAT";
constexpr const char* kGuidePictureFile = "_BildDat.gif";
constexpr const char* kPopupPictureFile = "_BildDat1.gif";
constexpr int kInfoPanelWidth = 280;
constexpr int kInfoPanelRows = 13;

// Method names by method 1-7.
constexpr int16_t kMethodNames[8] = {0, 1484, 1486, 1485, 3488, 1487, 1488, 1489};

std::string Msg(int16_t n) { return GetMessageText(n, -39); }

std::string MenuText(uint16_t code) {
  std::string text;
  FindMenuTextOfCommand(code, text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Fixed(double v, int decimals) {
  char text[64];
  // An infinite or undefined value is printed as 0, so the panel does not show text such as inf;
  // 2.5 with three decimals gives 2.500.
  std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(v) ? v : 0.0);
  return text;
}

bool PhotoReliefHasRows() { return IsReliefFileNonEmpty(GetCurrentReliefFileName()); }

// The picture of a popup from the archive; empty when there is none.
std::string ExtractPhotoPicture(const char* name, const char* file) {
  // A leftover of an earlier popup goes first, so the size test below measures only what this call
  // extracted.
  DeleteFileQuiet(file);
  if (!ExtractTablePicture(kPictureArchive, name, file)) return "";
  if (GetFileByteSizeQuiet(file) < kMinArchivePictureBytes) {
    DeleteFileQuiet(file);
    return "";
  }
  return file;
}

// The picture size from the relief header (columns x X step, rows x Y step).
void PhotoPictureSize(double& width, double& height) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  width = double(h.cellsPerRow) * h.stepX;
  height = double(h.rows) * h.stepY;
}

// --- the information panel ---------------------------------------------------------------------

struct TPhotoInfoPanel {
  TPopupFrame frame{};
  double width = 0, height = 0;
};

void OpenPhotoInfoPanel(TPhotoInfoPanel& panel, const std::string& title) {
  PhotoPictureSize(panel.width, panel.height);
  panel.frame.left = int16_t(MaxX - kInfoPanelWidth);
  panel.frame.right = int16_t(MaxX);
  panel.frame.top = int16_t(DrawingArea.y1);
  panel.frame.lines = int16_t(kInfoPanelRows + 3);
  panel.frame.bottom = int16_t(panel.frame.top + 16 * panel.frame.lines);
  OpenPopupFrame(panel.frame);
  DrawGreyDialogPanel(panel.frame.left, panel.frame.top, panel.frame.right, title, panel.frame.bottom - 1);
}

// The figures: picture size, the value t, the cells of size m in X and Y
// and their product, then the four hints.
void ShowPhotoInfo(const TPhotoInfoPanel& panel, const int16_t (&hints)[4], double m, double t) {
  const int x1 = panel.frame.left + 8, x2 = panel.frame.right - 8;
  int y = panel.frame.top + 30;
  // The panel is redrawn on every pass of the popup loop, so the old figures are wiped before the
  // new ones are written in their place.
  FillColorRect(x1 - 2, y - 2, x2 + 2, panel.frame.bottom - 8, plat::Rgb(0xC0, 0xC0, 0xC0));
  // Whole cells only: a width of 100 with cells of 0.6 gives 166. A cell size of 0 gives 0 cells,
  // and the cap of 1e9 keeps the quotient within 32 bits; the product of the two is formed in 64
  // bits for the same reason.
  const int32_t columns = m > 0 && std::isfinite(panel.width / m) ? int32_t(std::min(panel.width / m, 1e9)) : 0;
  const int32_t rows = m > 0 && std::isfinite(panel.height / m) ? int32_t(std::min(panel.height / m, 1e9)) : 0;
  const std::pair<std::string, std::string> lines[] = {
      {Msg(3486) + " X [mm]:", Fixed(panel.width, 3)},
      {Msg(3486) + " Y [mm]:", Fixed(panel.height, 3)},
      {Msg(2722), Fixed(t, 3)},
      {Msg(1931) + " X:", std::to_string(columns)},
      {Msg(1931) + " Y:", std::to_string(rows)},
      {Msg(3487), std::to_string(int64_t(columns) * rows)},
  };
  SetPenAndTextRgb(GetColorRef(274));
  SetTextAlignment(0, 2);
  for (const auto& [caption, value] : lines) {
    DrawScreenText(x1, y, caption);
    DrawScreenText(x2 - 8 * int(value.size()), y, value);
    y += 16;
  }
  y += 8;
  SetPenAndTextRgb(GetColorRef(1));
  for (int16_t hint : hints) {
    // A missing hint still takes up its line, so the later ones keep their place.
    if (hint != 0) DrawScreenText(x1, y, Msg(hint));
    y += 16;
  }
}

// --- the method popups -----------------------------------------------------------------------------

// One entry of a settings popup.
struct TPhotoEntry {
  const char* picture;
  int16_t hints[4];
};

// The popup loop both settings popups share: fill the panel, show the
// popup, act on the choice; until OK (true) or cancel (false).
template <typename TFill, typename TAct>
bool RunPhotoSettingsPopup(int16_t title, const char* archivePicture, const TPhotoEntry (&entries)[8],
                           TFill fill, TAct act) {
  TPhotoInfoPanel panel;
  OpenPhotoInfoPanel(panel, Msg(title));
  const std::string picture = ExtractPhotoPicture(archivePicture, kPopupPictureFile);
  int16_t hintsOf = 7;  // the entry whose hints the panel shows: the popup's own at first
  bool confirmed = false;
  for (;;) {
    // Built anew on each pass, since fill has to write the captions with the values that act has
    // just changed.
    TPopupList list;
    InitPopupList(list);
    list.title = Msg(title);
    double m = 0, t = 0;
    fill(list, m, t);
    for (int i = 0; i < 8; ++i) list.names[i] = entries[i].picture;
    list.pictureName = picture;
    if (!picture.empty()) {
      list.pictureWidth = 200;
      list.pictureHeight = 150;
    }
    const int16_t shown[4] = {entries[hintsOf].hints[0], entries[hintsOf].hints[1], entries[hintsOf].hints[2],
                              entries[hintsOf].hints[3]};
    ShowPhotoInfo(panel, shown, m, t);
    ShowPopupMenu(list);
    if (list.result <= 0 || CloseRequested) break;
    // Row 8 is OK in both popups and is taken here, so act sees rows 1 to 7 only.
    if (list.result == 8) {
      confirmed = true;
      break;
    }
    assert(list.result >= 1 && list.result <= 8);
    hintsOf = int16_t(list.result - 1);
    act(list.result);
  }
  if (!picture.empty()) DeleteFileQuiet(picture);
  ClosePopupFrame(panel.frame);
  return confirmed;
}

void AskPhotoValue(int16_t prompt, int row, float& value, float step, float max, float min) {
  uint8_t exitCode = 0;
  // The order changes here: callers give step, maximum, minimum, while AskSpinValue takes minimum,
  // maximum, step. With plain floats a mix-up would compile unnoticed. The exit code is not looked
  // at; whatever value comes back is used.
  AskSpinValue(Msg(prompt), row, value, min, max, step, exitCode);
}

std::string MethodName(int16_t method) {
  return Msg(kMethodNames[std::clamp<int16_t>(method, kFirstPhotoMethod, kLastPhotoMethod)]);
}

}  // namespace

bool EditLineMethodSettings(TPhotoMillingSettings& settings) {
  // The popup works on a copy; the caller's settings change only after OK, so cancelling drops the
  // edits.
  TPhotoMillingSettings s = settings;
  // The record is shared with the dot methods, so a stored method may lie beyond the line methods;
  // the popup then starts with the last of them.
  if (s.method > kLastPhotoLineMethod || s.method < kFirstPhotoMethod) s.method = kLastPhotoLineMethod;
  // Cell size r and the greatest depth of that cell: what the run cuts in a
  // black cell (the cell's half times the flank's cotangent with the depth
  // percentage), not the depth at which the flanks would span the cell.
  double r = 2.0 * s.tipWidth * std::sqrt(std::max(0.0f, s.cellFactor));
  // Computed from the record and not from r, so cellFactor must be brought up to date after a
  // change of r or of the tip, before the panel is filled.
  auto depth = [&] { return PhotoLineGreatestDepth(s); };
  auto cellFactorOf = [&] {
    const double q = s.tipWidth > 0 ? r / s.tipWidth / 2.0 : 0.0;
    s.cellFactor = float(q * q);
  };
  static const TPhotoEntry kEntries[8] = {
      {"_SPEZSPITZVERS", {3493, 3494, 3495, 0}}, {"WERKZFWI", {3496, 3497, 3498, 0}},
      {"WERKZOFF", {3499, 3500, 3501, 0}},       {"_RASTVERFAHREN", {3489, 3490, 3491, 3492}},
      {"_BOHRMATRIX", {3502, 3503, 3504, 0}},    {"RelRechtIntp", {3505, 3506, 3507, 0}},
      {"HILFE_W", {3489, 3490, 3491, 3492}},     {"OK", {3489, 3490, 3491, 3492}}};
  const bool ok = RunPhotoSettingsPopup(
      440, "RasterCut1.gif", kEntries,
      [&](TPopupList& list, double& m, double& t) {
        list.captions[0] = Msg(3508) + " " + Fixed(s.tipWidth, 3);
        list.captions[1] = Msg(3509) + " " + Fixed(s.flankAngle, 1);
        list.captions[2] = Msg(2905) + " [mm]: " + Fixed(s.toolOffset, 3);
        list.captions[3] = Msg(687) + ": " + MethodName(s.method);
        list.captions[4] = Msg(441) + " " + Fixed(r, 3);
        list.captions[5] = Msg(471) + " " + Fixed(s.depthPercent, 0);
        list.captions[6] = Msg(1154);
        list.captions[7] = Msg(2040);
        m = r;
        t = depth();
      },
      [&](int entry) {
        switch (entry) {
          case 1:
            AskPhotoValue(2902, entry, s.tipWidth, 0.05f, 1.0f, 0.01f);
            // A new tip keeps the cell size and changes the factor: with r = 1.0, going from 0.1
            // to 0.2 takes the factor from 25 to 6.25. Without this step the stored factor would
            // make the cell grow with the tip.
            cellFactorOf();
            r = 2.0 * s.tipWidth * std::sqrt(std::max(0.0f, s.cellFactor));
            break;
          case 2: AskPhotoValue(2904, entry, s.flankAngle, 5.0f, 85.0f, 1.0f); break;
          case 3: AskPhotoValue(2905, entry, s.toolOffset, 0.1f, 100.0f, 0.0f); break;
          case 4: s.method = int16_t(s.method >= kLastPhotoLineMethod ? kFirstPhotoMethod : s.method + 1); break;
          case 5: {
            float value = float(r);
            AskPhotoValue(441, entry, value, 0.05f, 10.0f, 0.1f);
            r = value;
            cellFactorOf();
            break;
          }
          case 6: AskPhotoValue(471, entry, s.depthPercent, 1.0f, 50.0f, -50.0f); break;
          case 7:
            CommandWord = 1763;
            OpenHelpTopic(1763);
            break;
          default: break;
        }
      });
  if (!ok) return false;
  // A cell is at least four tip widths.
  r = std::max(r, 4.0 * double(s.tipWidth));
  // The minimum is applied only on OK, so the factor has to follow once more: a tip of 0.1 with a
  // cell of 0.3 ends as 0.4, which is a factor of 4.
  cellFactorOf();
  settings = s;
  return true;
}

bool EditDotMethodSettings(TPhotoMillingSettings& settings) {
  TPhotoMillingSettings s = settings;
  // A stored method below the coarse dots becomes the coarse dots, the first one this popup
  // offers.
  s.method = std::clamp<int16_t>(s.method, kPhotoCoarseDots, kLastPhotoMethod);
  auto diameter = [&] {
    const double a = double(s.flankAngle) * std::numbers::pi / 180.0;
    // Width of the dot at the surface: the flank length times the sine on both sides, plus the
    // flat tip. For 45 degrees, depth 0.5 and tip 0.1 that is 2 x 0.5 + 0.1 = 1.1. The popup's
    // limit of 85 degrees keeps the cosine away from 0.
    return 2.0 * std::sin(a) * (double(s.dotDepth) / std::cos(a)) + s.tipWidth;
  };
  static const TPhotoEntry kEntries[8] = {
      {"_SPEZSPITZVERS", {3493, 3494, 3495, 0}}, {"WERKZFWI", {3496, 3514, 3515, 0}},
      {"WERKZOFF", {3499, 3500, 3501, 0}},       {"WerkzFEt", {3516, 3517, 3518, 0}},
      {"_RASTVERFAHREN", {3510, 3511, 3512, 3513}}, {"RelRechtIntp", {3519, 3520, 3521, 0}},
      {"HILFE_W", {3510, 3511, 3512, 3513}},     {"OK", {3510, 3511, 3512, 3513}}};
  // The comma expression after the popup call copies s back and yields true; it is evaluated only
  // when the popup returned true, so a cancel leaves settings as they were.
  return RunPhotoSettingsPopup(
             1260, "DitherGrob0.gif", kEntries,
             [&](TPopupList& list, double& m, double& t) {
               list.captions[0] = Msg(3508) + " " + Fixed(s.tipWidth, 3);
               list.captions[1] = Msg(3509) + " " + Fixed(s.flankAngle, 1);
               list.captions[2] = Msg(2905) + " [mm]: " + Fixed(s.toolOffset, 3);
               list.captions[3] = Msg(2906) + " [mm]: " + Fixed(s.dotDepth, 3);
               list.captions[4] = Msg(687) + ": " + MethodName(s.method);
               list.captions[5] = Msg(332) + " " + std::to_string(s.whiteLimit);
               list.captions[6] = Msg(1154);
               list.captions[7] = Msg(2040);
               m = diameter();
               t = s.dotDepth;
             },
             [&](int entry) {
               switch (entry) {
                 case 1: AskPhotoValue(2902, entry, s.tipWidth, 0.05f, 1.0f, 0.01f); break;
                 case 2: AskPhotoValue(2904, entry, s.flankAngle, 5.0f, 85.0f, 0.0f); break;
                 case 3: AskPhotoValue(2905, entry, s.toolOffset, 0.1f, 100.0f, 0.0f); break;
                 case 4: AskPhotoValue(2906, entry, s.dotDepth, 0.05f, 10.0f, 0.0f); break;
                 case 5: s.method = int16_t(s.method >= kLastPhotoMethod ? kPhotoCoarseDots : s.method + 1); break;
                 case 6: {
                   float value = s.whiteLimit;
                   AskPhotoValue(332, entry, value, 1.0f, 255.0f, 0.0f);
                   s.whiteLimit = int16_t(std::clamp(RoundNearest(value), 0, 255));
                   break;
                 }
                 case 7:
                   CommandWord = 1764;
                   OpenHelpTopic(1764);
                   break;
                 default: break;
               }
             }) &&
         (settings = s, true);
}

bool RunPhotoMethod(int kind) {
  if (!PhotoReliefHasRows()) {
    ShowMessageNumber(kMsgPhotoNothingToWork);
    return false;
  }
  RedrawCurrentView(kReliefZoomKind);
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  const bool confirmed = kind == 0 ? EditLineMethodSettings(s) : EditDotMethodSettings(s);
  if (!confirmed) return false;
  // Stored before the computation, so the confirmed values are kept for the next time even if
  // computing the paths fails.
  WritePhotoMillingSettings(s);
  return ComputePhotoPaths(BuildWLayerFileName(0), s);
}

void ShowPhotoResult(int view) {
  const std::string paths = BuildWLayerFileName(0);
  switch (view) {
    case 0: RedrawFileView(paths, kPathViewKind); break;
    case 1: RedrawCurrentView(kReliefPathViewKind); break;
    case 2:
      RedrawCurrentView(kShadedReliefViewKind);
      // Drawn second because the paths have to lie on top of the shaded relief; a redraw after
      // them would cover them.
      DrawVectorFile(paths, 0, 13, 0);
      break;
    default: break;
  }
}

void ExportPhotoPaths(bool alwaysMenu) {
  const int16_t shownMenu = SideMenuNumber;
  if (!PhotoReliefHasRows() || !AnyPathLayerFileHoldsPaths(kCollectToolLayers)) {
    ShowMessageNumber(kMsgPhotoNothingToWork);
    return;
  }
  AppendLayerPathFiles(kVectorStoreName, kCollectToolLayers | GetPathOrderFlag());
  const uint8_t mode = GetPathOutputMode();
  // Modes 0 and 1 show the export menu and mode 2 hands the paths over directly; with a higher
  // mode they are only collected. The guide passes alwaysMenu and so gets the menu in each mode.
  if (mode < 2 || alwaysMenu) {
    if (ShowExportMenuHook != nullptr) ShowExportMenuHook(kVectorStoreName);
  } else if (mode == 2) {
    CommandWord = kHandOverCommand;
    if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 0);
  }
  ShowSideMenu(shownMenu);
  CommandWord = 0;
  RedrawCurrentView(kPathViewKind);
}

int ShowPhotoMethodMenu() {
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.title = MenuText(kPhotoMillingCommand);
    list.captions[0] = MenuText(1763);
    list.captions[1] = MenuText(1764);
    list.captions[2] = MenuText(1765);
    list.captions[3] = Msg(1154);
    list.names[0] = "RasterCut";
    list.names[1] = "RasterCut";
    list.names[2] = "_PHOTOCUTSCHRAFF";
    list.names[3] = "HILFE_W";
    ShowPopupMenu(list);
    switch (list.result) {
      case 1:
        CommandWord = 1763;
        return RunPhotoMethod(0) ? 1 : 0;
      case 2:
        CommandWord = 1764;
        return RunPhotoMethod(1) ? 2 : 0;
      case 3:
        CommandWord = 1765;
        return RunLayerHatching() != 0 ? 3 : 0;
      case 4:
        CommandWord = 1766;
        OpenHelpTopic(1766);
        // Goes on with the for loop, so the menu comes up again after the help.
        continue;
      default: return 0;
    }
  }
}

// --- the guide -------------------------------------------------------------------------------------------

int RunPhotoMillingGuide() {
  CommandWord = 1753;
  {
    // The buffer ends with the flags byte, and what was read is written back with one bit added,
    // so the bytes ahead of it keep their values. The parameter file is saved only when the bit
    // was not yet set.
    uint8_t block[kGuideFlagsByte + 1] = {};
    GetParamBlock(kGuideBlock, block, sizeof block);
    if ((block[kGuideFlagsByte] & kGuideSeenBit) == 0) {
      block[kGuideFlagsByte] |= kGuideSeenBit;
      PutParamBlock(kGuideBlock, block, sizeof block);
      SaveParamFileSafely(true);
    }
  }
  const std::string picture = ExtractPhotoPicture("RasterCut0.gif", kGuidePictureFile);
  int result = 0;
  for (;;) {
    // The step is a global that lives on between calls; the limit keeps it on one of the five work
    // rows.
    PhotoGuideStep = std::clamp<int16_t>(PhotoGuideStep, 0, 4);
    TPopupList list;
    InitPopupList(list);
    list.title = GetProgramTitle();
    list.captions[0] = MenuText(1755);
    list.captions[1] = MenuText(1741);
    list.captions[2] = MenuText(1738);
    list.captions[3] = MenuText(kPhotoMillingCommand);
    list.captions[4] = MenuText(9926);
    list.captions[5] = Msg(1566);
    list.captions[6] = Msg(1567);
    list.captions[7] = Msg(1154);
    list.captions[8] = Msg(1687);
    const char* names[9] = {"IMPORT", "RelFiltern", "Spiegeln", "RasterCut", "ExportFr",
                            "weiterv", "zurueckv", "HILFE_W", "EndNavig"};
    for (int i = 0; i < 9; ++i) {
      list.names[i] = names[i];
      // Rows 6 to 9 are open at any time. Of the five work rows the current step is marked and the
      // others are greyed: at step 2, row 3 has state 1 and rows 1, 2, 4 and 5 have state 3.
      list.states[i] = i >= 5 ? 2 : i == PhotoGuideStep ? 1 : 3;
    }
    list.pictureName = picture;
    if (!picture.empty()) {
      list.pictureWidth = 200;
      list.pictureHeight = 150;
    }
    ShowPopupMenu(list);
    const int entry = list.result;
    if (entry <= 0 || entry == 9 || CloseRequested) {
      // Ending the guide with its last row starts it over next time; leaving it any other way
      // keeps the step, so the next call resumes there.
      if (entry == 9) PhotoGuideStep = 0;
      break;
    }
    const bool inStep = entry >= 1 && entry <= 5 && entry - 1 == PhotoGuideStep;
    switch (entry) {
      case 1:
        if (!inStep) break;
        ImportPictureAsRelief();
        // What counts is whether a relief is there afterwards, not how the import ended;
        // cancelling it over an existing relief moves on too.
        if (PhotoReliefHasRows()) PhotoGuideStep = 1;
        break;
      case 2:
        if (!inStep) break;
        if (PhotoReliefHasRows()) {
          ShowReliefFilterMenu();
          PhotoGuideStep = 2;
        } else {
          PhotoGuideStep = 0;
        }
        break;
      case 3:
        if (!inStep) break;
        if (PhotoReliefHasRows()) {
          ShowReliefMirrorRotateMenu();
          PhotoGuideStep = 3;
        } else {
          PhotoGuideStep = 0;
        }
        break;
      case 4:
        if (!inStep) break;
        if (!PhotoReliefHasRows()) {
          PhotoGuideStep = 0;
          break;
        }
        result = ShowPhotoMethodMenu();
        // Judged by the path files and not by result, so paths from an earlier computation open
        // the export step even if this menu was cancelled.
        if (AnyPathLayerFileHoldsPaths(kCollectToolLayers)) PhotoGuideStep = 4;
        if (result != 0) {
          TPhotoMillingSettings s{};
          ReadPhotoMillingSettings(s);
          ShowPhotoResult(s.resultView);
        }
        break;
      case 5:
        // Without a relief or paths the guide goes back to computing.
        if (!PhotoReliefHasRows() || !AnyPathLayerFileHoldsPaths(kCollectToolLayers)) {
          // Tested ahead of inStep, so choosing the export without paths moves the guide to step 3
          // from whichever step it is at.
          PhotoGuideStep = 3;
          break;
        }
        if (!inStep) break;
        ExportPhotoPaths(true);
        PhotoGuideStep = 0;
        break;
      case 6:
        // The forward row stops at the computing step; step 4 is reached only through the method
        // menu, once there are paths.
        if (PhotoGuideStep >= 3) BeepSignal();
        else ++PhotoGuideStep;
        break;
      case 7:
        if (PhotoGuideStep < 1) BeepSignal();
        else --PhotoGuideStep;
        break;
      case 8: OpenHelpTopic(1753); break;
      default: break;
    }
  }
  if (!picture.empty()) DeleteFileQuiet(picture);
  // The outcome of the last visit to the method menu: cancelling that menu after a successful run
  // makes it 0.
  return result;
}

// --- the automatic run, load options and result view ---------------------------------------------------

bool RunPhotoMillingFromSettings() {
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  // The stored name has its length in byte 0 and its text from byte 1, so a length of 0 means that
  // no picture was named.
  const size_t nameLength = std::min<size_t>(s.pictureName[0], 255);
  const std::string picture(reinterpret_cast<const char*>(s.pictureName + 1), nameLength);
  if (picture.empty()) {
    ShowMessageNumber(kMsgPhotoNoPictureNamed);
    return false;
  }
  std::string extension = ExtensionPart(picture);
  UpperCaseString(extension);
  extension = extension.substr(0, 4);
  const std::string relief = GetCurrentReliefFileName();
  bool loaded = false;
  if (extension == ".PCX") {
    DeleteObjectReliefCopies();
    loaded = ReadPcxAsRelief(picture, relief);
  } else if (extension == ".BMP") {
    DeleteObjectReliefCopies();
    loaded = ReadBmp8AsRelief(picture, relief);
  } else {
    // The run loads PCX and BMP pictures alone; any other is refused in words.
    ShowTitledMessage(GetMessageLine(kMsgPictureUnreadable) + ":\r\n" + picture + "\r\n" +
                      GetMessageLine(kMsgAutoRunPictureKinds));
    return false;
  }
  if (!loaded) return false;
  // The header fitted to the picture's size; a picture of fewer than two
  // cells a side or without two grey levels gives no cells.
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  bool fits = true;
  // A size of 100 over 201 cells gives 100 / 200 = 0.5, as n cells span n - 1 steps. One cell
  // would divide by zero; a step of 1 then goes into the header instead and the run is refused
  // further down.
  auto step = [&fits](double size, int count) {
    if (count < 2 || !(size > 0.0) || !std::isfinite(size)) {
      fits = false;
      return 1.0f;
    }
    return float(size / (count - 1));
  };
  h.stepX = step(s.pictureWidth, h.cellsPerRow);
  h.stepY = step(s.pictureHeight, h.rows);
  const int32_t range = int32_t(h.highestCell) - h.lowestCell;
  // The unit divides by range - 1: cells from 0 to 255 give 1 / 254. A range of 1 would divide by
  // zero, hence the limit of 2.
  if (range < 2) {
    h.zUnit = 1.0f;
    fits = false;
  } else {
    h.zUnit = float(1.0 / double(range - 1));
  }
  // Written even for a picture about to be refused: the relief file already holds it, and its
  // header then carries the fallback value 1 where nothing could be computed.
  BackupAndWriteReliefHeader(h);
  if (!fits) {
    ShowMessageNumber(kMsgPictureTooSmallOrFlat);
    return false;
  }
  if (s.invertHeights == 'J') TransformReliefFile(relief, kInvertHeights);
  if (s.filterPicture == 'J') ApplyReliefFilter(kAutoFilter);
  ZoomToAll(relief, kReliefZoomKind);
  if (!ComputePhotoPaths(BuildWLayerFileName(0), s)) return false;
  AppendLayerPathFiles(kVectorStoreName, kCollectToolLayers | GetPathOrderFlag());
  // The DIN/ISO automatic export, through the export dispatcher.
  const TCommandCode command = CommandWord;
  // CommandWord carries the export code while the hook runs and gets the caller's command back
  // afterwards.
  CommandWord = kDinIsoAutoExportCommand;
  if (DispatchExportHook != nullptr) DispatchExportHook(kVectorStoreName, 1);
  CommandWord = command;
  return true;
}

void EditPhotoLoadOptions() {
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  TInputField fields[kInputFieldEntries];
  fields[0].caption = Msg(1944);
  fields[0].kind = 'B';
  fields[0].value = s.invertHeights == 'J' ? 1.0f : 0.0f;
  fields[1].caption = Msg(1350);
  fields[1].kind = 'B';
  fields[1].value = s.filterPicture == 'J' ? 1.0f : 0.0f;
  if (RunInputForm(Msg(1976), fields, 2) == 3) return;
  s.invertHeights = fields[0].value != 0.0f ? 'J' : 'N';
  s.filterPicture = fields[1].value != 0.0f ? 'J' : 'N';
  WritePhotoMillingSettings(s);
}

void ShowResultViewMenu() {
  TPhotoMillingSettings s{};
  ReadPhotoMillingSettings(s);
  TPopupList list;
  InitPopupList(list);
  list.title = Msg(3903);
  const char* names[3] = {"RasterCut", "Relief", "RenderLicht"};
  for (int i = 0; i < 3; ++i) {
    list.captions[i] = Msg(int16_t(3904 + i));
    list.names[i] = names[i];
    list.states[i] = i == s.resultView ? 1 : 2;
  }
  ShowPopupMenu(list);
  if (list.result < 1 || list.result > 3) return;
  // Rows count from 1, the stored view from 0: row 3 is view 2, the shaded relief with the paths
  // over it.
  s.resultView = int16_t(list.result - 1);
  WritePhotoMillingSettings(s);
  ShowPhotoResult(s.resultView);
}

// --- the command table and the loop ------------------------------------------------------------------

namespace {

struct TPhotoCommand {
  uint16_t code;
  void (*run)();
};

const TPhotoCommand kPhotoCommands[] = {
    {944, [] { SelectTool(int16_t(CurrentLayer), GetToolEditorGroup()); }},
    {945, [] { SelectTool(int16_t(CurrentLayer), GetToolEditorGroup()); }},
    {1091, ShowInfoWindow},
    {1092, RunSettingsDialog},
    {1102, [] { RedrawCurrentView(ViewKind); }},
    {1105, [] { RedrawWithExtent(LayoutArea, ViewKind); }},
    {1106, [] { ZoomOutAroundCentre(BuildWLayerFileName(0), ViewKind); }},
    {1107, [] { ZoomToWindow(BuildWLayerFileName(0), ViewKind); }},
    {1111, [] { ZoomToAll(GetCurrentReliefFileName(), kReliefZoomKind); }},
    {1114, [] { ShowZoomPopup(BuildWLayerFileName(0), ViewKind, 255); }},
    {1702, UndoReliefFromBackup},
    {1703, [] {
       if (RunPhotoMillingFromSettings()) PhotoLastResult = 1;
     }},
    {1704, EditPhotoLoadOptions},
    {1705, ShowResultViewMenu},
    {1738, ShowReliefMirrorRotateMenu},
    {1740, ShowReliefScaleMenu},
    {1741, ShowReliefFilterMenu},
    {1750, ShowReliefRasterInfo},
    {1753, [] { PhotoLastResult = int16_t(RunPhotoMillingGuide()); }},
    {1755, [] { ImportPictureAsRelief(); }},
    {1762, EditReliefLimits},
    {1763, [] {
       if (!RunPhotoMethod(0)) return;
       PhotoLastResult = 1;
       TPhotoMillingSettings s{};
       ReadPhotoMillingSettings(s);
       ShowPhotoResult(s.resultView);
     }},
    {1764, [] {
       if (!RunPhotoMethod(1)) return;
       PhotoLastResult = 2;
       TPhotoMillingSettings s{};
       ReadPhotoMillingSettings(s);
       ShowPhotoResult(s.resultView);
     }},
    {1765, [] {
       if (RunLayerHatching() == 0) return;
       PhotoLastResult = 3;
       TPhotoMillingSettings s{};
       ReadPhotoMillingSettings(s);
       ShowPhotoResult(s.resultView);
     }},
    {3095, SaveToolTableFile},
    {3096, LoadToolTableFile},
    {3123, [] { CopyPathsToLayer(kCollectToolLayers); }},  // without paths it says so
    {7901, [] {
       if (RunProgramOptionsMenu() != 0) ShowSideMenu(kPhotoMillingSideMenu);
     }},
    {7940, OpenModeHelpPage},
    {9926, [] { ExportPhotoPaths(false); }},
};

int16_t GetRampCode() {
  int16_t code = 0;
  uint8_t block[kReliefPaletteCodeOffset + 2] = {};
  GetParamBlock(kScreenBlock, block, sizeof block);
  // Copied as bytes because the offset within the block need not be aligned for a 16-bit value.
  std::memcpy(&code, block + kReliefPaletteCodeOffset, 2);
  return code;
}
void PutRampCode(int16_t code) {
  uint8_t block[kReliefPaletteCodeOffset + 2] = {};
  // The block is read first and only the two bytes of the code are replaced, so the bytes ahead of
  // it are written back as they were.
  GetParamBlock(kScreenBlock, block, sizeof block);
  std::memcpy(block + kReliefPaletteCodeOffset, &code, 2);
  PutParamBlock(kScreenBlock, block, sizeof block);
}
uint8_t GetPicturePainter() {
  uint8_t block[kPicturePainterByte + 1] = {};
  GetParamBlock(kReliefModuleBlock, block, sizeof block);
  return block[kPicturePainterByte];
}
void PutPicturePainter(uint8_t value) {
  uint8_t block[kPicturePainterByte + 1] = {};
  GetParamBlock(kReliefModuleBlock, block, sizeof block);
  block[kPicturePainterByte] = value;
  PutParamBlock(kReliefModuleBlock, block, sizeof block);
}

}  // namespace

// The command's row; a page code without one (9901-9997) opens its page. Any
// other command (the main window's icons stay on screen) is said to belong
// to the main window rather than ignored.
void RunPhotoCommand(uint16_t code) {
  for (const TPhotoCommand& row : kPhotoCommands) {
    if (row.code != code) continue;
    row.run();
    return;
  }
  // Code 9901 opens page 1 and 9997 page 97. The codes 0, 9900 and those from 9998 up fall through
  // without a message.
  if (code > 9900 && code < kPhotoLeaveCommand) ShowSideMenu(int16_t(code - 9900));
  else if (code != 0 && code < 9900) ShowMessageNumber(kMsgNotInPhotoWindow);
}

void RunPhotoMillingLoop(int flag) {
  // Both values are replaced in the stored parameters for as long as the window is open, so they
  // are taken here and put back after the loop. The function has no return in between, and a new
  // one would have to restore them too.
  const uint8_t savedPainter = GetPicturePainter();
  const int16_t savedRamp = GetRampCode();
  PutPicturePainter(1);
  PutRampCode(kPhotoRampCode);
  PhotoLastResult = 0;
  // Paths from before would make the guide and the export take them for something computed in this
  // window.
  ClearToolLayerFiles();
  ErrorCode = 0;
  ResetDrawingArea();
  const std::string relief = GetCurrentReliefFileName();
  // An empty file takes the place of a missing relief, so the later steps find one to open;
  // PhotoReliefHasRows then reports that there is nothing to work on.
  if (!FileExistsQuiet(relief)) CreateEmptyFileQuiet(relief);
  ApplyReliefPalette(kPhotoRampCode);
  DrawReliefColourScale();
  RedrawCurrentView(kReliefZoomKind);
  if (flag != 0) PhotoLastResult = int16_t(RunPhotoMillingGuide());
  CommandWord = 0;
  while (CommandWord < kPhotoLeaveCommand && !CloseRequested) {
    WaitForMenuCommand();
    ErrorCode = 0;
    ResetDrawingArea();
    const uint16_t code = uint16_t(CommandWord);
    // Tested again after the wait, because the while condition sees only what the last command
    // left in CommandWord; without this test a leave code would reach RunPhotoCommand.
    if (code >= kPhotoLeaveCommand) break;
    RunPhotoCommand(code);
    // ErrorCode was set to 0 before the command, so what is reported here stems from that command;
    // it is cleared again before the next wait.
    ReportGlobalError();
    ErrorCode = 0;
    WaitForMouseRelease();
  }
  PutPicturePainter(savedPainter);
  PutRampCode(savedRamp);
  ApplyReliefPalette(savedRamp);
  // The vector store is emptied on leaving, so the paths collected for an export do not stay
  // behind in it.
  CreateEmptyFileQuiet(kVectorStoreName);
}

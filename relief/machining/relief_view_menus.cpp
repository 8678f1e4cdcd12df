// Sections: shared steps, render menu, volume view dialog and menus, volume
// commands, path preview and fixed render, recovery after a crash.
#include "relief/machining/relief_view_menus.h"

#include <algorithm>
#include <string_view>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/vector_store.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "frame/projection_params.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_palette_windows.h"
#include "relief/core/relief_pictures.h"
#include "relief/editing/relief_cell_edits.h"
#include "relief/editing/relief_picking.h"
#include "relief/editing/relief_picture_files.h"
#include "relief/editing/relief_slicing.h"
#include "relief/machining/relief_slice_commands.h"
#include "relief/core/relief_open_save.h"
#include "relief/machining/milling_simulation.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_module_commands.h"
#include "relief/machining/relief_rendering.h"
#include "ui/graphic_controls.h"
#include "ui/popup_list.h"
#include "ui/zoom_commands.h"
#include "view/redraw.h"
#include "view/relief_palette.h"

namespace {

constexpr int16_t kMenuMsgNoData = 42;
constexpr int16_t kMenuMsgRender = 1037;
constexpr int16_t kMenuMsgVolume = 1055;
constexpr int16_t kMenuMsgRestored = 5631;
constexpr int16_t kMenuVolumePalette = 1009;
constexpr uint8_t kMenuHeightPainter = 1;
constexpr uint8_t kMenuRowAvailable = 17, kMenuRowGreyed = 19, kMenuRowOk = 33;
constexpr uint8_t kMenuVolumeRedrawKind = 2;
constexpr uint8_t kMenuViewZoomKind = 7;

// Captions of the settings.
int16_t DensityCaption(uint8_t d) { return d == 2 ? 1043 : 270; }
int16_t SmoothingCaption(uint8_t s) { return s == 1 ? 1044 : s == 2 ? 1052 : 1045; }
// Code 2 has no case of its own and shows the default caption, as does 0.
int16_t HeightCodeCaption(uint8_t c) {
  switch (c) {
    case 1: return 1046;
    case 3: return 1047;
    case 4: return 1048;
    default: return 270;
  }
}
// Indexed by the resolution kind, and also read in order to fill the choice list, so the position
// of an entry is the value that gets stored.
const int16_t kResolutionCaptions[kSimulationResolutionKinds] = {1051, 1043, 270, 1052, 1053, 1054, 3149};
int16_t ResolutionCaption(int16_t kind) {
  return kind >= 0 && kind < kSimulationResolutionKinds ? kResolutionCaptions[kind] : 270;
}
std::string MenuLine(int16_t number) { return GetMessageLine(number); }
std::string MenuLine(int16_t number, int16_t value) { return GetMessageLine(number) + " " + GetMessageLine(value); }

// --- shared steps ----------------------------------------------------------------------------------

uint8_t SetViewPainterByte(uint8_t value) {
  // The whole block is read, changed in one byte and written back, so its other settings survive.
  // The old byte is returned for the caller to put back when its view ends.
  uint8_t block[kReliefDisplayBlockSize] = {};
  GetParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  const uint8_t old = block[kReliefPainterByte];
  block[kReliefPainterByte] = value;
  PutParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  return old;
}

void RunViewZoomBar(const std::string& file, uint8_t viewKind) {
  for (;;) {
    // Reset on each pass, so a panel that leaves it untouched ends the loop.
    int16_t choice = 0;
    RunZoomBarPanel(choice);
    if (choice == 0 || CloseRequested) break;
    ApplyZoomBarChoice(file, viewKind, choice);
  }
}

// A menu's place: where the mouse was when it opened, 32 pixels higher; it
// stays there while the menu runs.
struct TMenuPlace {
  int16_t x = 0, y = 0;
};
TMenuPlace MenuPlaceAtMouse() { return {MouseX, int16_t(MouseY - kPopupLiftAboveMouse)}; }

// The list is initialised first, so the place and title set afterwards stand; callers then add
// their rows.
void OpenViewMenuAt(TPopupList& list, int16_t title, const TMenuPlace& place) {
  InitPopupList(list);
  list.x = place.x;
  list.y = place.y;
  list.title = GetMessageLine(title);
}

// The relief current before a volume view, kept aside for its whole run.
struct TKeptRelief {
  // False when there was no relief to move; the view then ends without a current relief, as it
  // began.
  bool kept = false;
};
TKeptRelief KeepReliefAside() {
  TKeptRelief k;
  // A leftover from an earlier run would otherwise occupy the name the rename needs.
  DeleteFileIfExists(kVolumeKeptReliefName);
  if (plat::FileExists(CurrentReliefName)) {
    RenameFileQuiet(CurrentReliefName, kVolumeKeptReliefName);
    // Taken from the disk after the rename, not assumed from the call.
    k.kept = plat::FileExists(kVolumeKeptReliefName);
  }
  return k;
}
// Whatever the view left as the current relief is deleted first, since it is only a simulated
// block or a picture.
void PutKeptReliefBack(const TKeptRelief& k) {
  DeleteFileIfExists(CurrentReliefName);
  if (k.kept) RenameFileQuiet(kVolumeKeptReliefName, CurrentReliefName);
}

bool PathFileHasRecords(const std::string& name) {
  if (!plat::FileExists(name)) return false;
  plat::TPasFile f;
  plat::Assign(f, name);
  plat::Reset(f, 1);
  // Opened with a record size of 1, so FileSize counts bytes; a failed open gives 0 and the file
  // counts as empty.
  const int64_t size = plat::IoResult() == 0 ? plat::FileSize(f) : 0;
  if (plat::IsOpen(f)) plat::Close(f);
  (void)plat::IoResult();
  return size >= int64_t(sizeof(TVectorRecord));
}

// The refusals of the volume views (nothing to show, the layer's tool not
// usable); the path file when they may run.
bool CheckVolumePreconditions(std::string& pathFile) {
  pathFile = GetCurrentLayerFileName();
  // Records still held in the store must reach the layer file first, because the checks below and
  // the simulation read the file.
  FlushVectorStoreIntoFile(pathFile);
  if (!PathFileHasRecords(pathFile)) {
    ShowMessageNumber(kMenuMsgNoData);
    return false;
  }
  // A path with tool records of its own brings its tools along; only without them must the current
  // tool be usable.
  if (!CheckFileHasToolRecords(pathFile) && !IsCurrentToolUsable()) {
    ShowTitledMessage(CurrentToolFaultText());
    return false;
  }
  return true;
}

}  // namespace

// --- render menu -------------------------------------------------------------------------------------

void RunRenderMenu() {
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    ShowMessageNumber(kMenuMsgNoData);
    return;
  }
  const uint8_t painter = SetViewPainterByte(kMenuHeightPainter);
  TRenderState s;
  LoadRenderSettings(s);
  // The relief waits as the backup while rendered pictures take its name; the restore after the
  // loop ends this state.
  MoveRelief16ToBackup();
  const TReliefOverlayState overlays = ClearReliefOverlays();
  // No picture exists yet, so the first choice of row 6 or 7 renders one.
  s.renderAgain = true;
  // Cleared because the loop reads ErrorCode == 1 after a rendering as the signal to leave; an
  // older value must not count.
  ErrorCode = 0;
  const TMenuPlace place = MenuPlaceAtMouse();
  for (;;) {
    TPopupList list;
    OpenViewMenuAt(list, kMenuMsgRender, place);
    // Rebuilt on every pass, so the captions follow the settings just changed. The order of the
    // rows is tied to the case numbers below. The height code is greyed only while tilt and
    // rotation are both 0.
    const struct {
      std::string caption;
      const char* key;
      uint8_t state;
    } rows[7] = {
        {MenuLine(1028), "ProjNormZoom", 1},
        {MenuLine(1039), "RenderLicht", 1},
        {MenuLine(298, DensityCaption(s.density)), "RasterCut", 1},
        {MenuLine(1040, SmoothingCaption(s.smoothing)), "Zeichnung", 1},
        {MenuLine(1041, HeightCodeCaption(s.heightCode)), "Kontrast",
         uint8_t(s.tilt != 0 || s.rotation != 0 ? kMenuRowAvailable : kMenuRowGreyed)},
        {MenuLine(738), "GrafikZoomP", 1},
        {MenuLine(2233), "EXPGRAFI", 1},
    };
    for (int i = 0; i < 7; ++i) {
      list.captions[i] = rows[i].caption;
      list.names[i] = rows[i].key;
      list.states[i] = rows[i].state;
    }
    ShowPopupMenu(list);
    if (list.result < 1 || CloseRequested) break;
    bool leave = false;
    switch (list.result) {
      case 1: AskRenderViewAngles(s); break;
      case 2: {
        // The panel works on a copy, so leaving it unconfirmed keeps the former light and asks for
        // no new picture.
        TVectorRecord light = s.light;
        RunLightPositionPanel(light);
        if (light.type == kLightConfirmed) {
          s.light = light;
          s.renderAgain = true;
        }
        break;
      }
      case 3: s.density = s.density == 1 ? 2 : 1, s.renderAgain = true; break;
      // Cycles 1, 2, 3 and back to 1; any other value also becomes 1.
      case 4: s.smoothing = s.smoothing == 1 ? 2 : s.smoothing == 2 ? 3 : 1, s.renderAgain = true; break;
      // Cycles 1 to 4: 3 becomes 4, 4 becomes 1, and a value outside the range, such as 0, starts
      // at 1.
      case 5: s.heightCode = uint8_t(s.heightCode >= 1 && s.heightCode < 4 ? s.heightCode + 1 : 1), s.renderAgain = true; break;
      case 6:
        // One row serves two purposes: with a picture outstanding it renders, otherwise it opens
        // the zoom bar on the picture already there.
        if (s.renderAgain) {
          RerenderIfRequested(s);
          leave = ErrorCode == 1;
        } else {
          RunViewZoomBar("", uint8_t(GetRenderZoomMode()));
        }
        break;
      case 7:
        // The export takes the current file, so an outstanding rendering comes first; if it ends
        // with ErrorCode 1, nothing is exported and the menu closes.
        if (s.renderAgain) {
          RerenderIfRequested(s);
          if (ErrorCode == 1) {
            leave = true;
            break;
          }
        }
        ExportReliefAsBitmap();
        break;
      default: break;
    }
    if (leave) break;
  }
  RestoreReliefOverlays(overlays);
  RestoreReliefFromBackup();
  // Reached however the menu ends, so the settings chosen are kept even if nothing was rendered.
  StoreRenderOptions(s);
  SetViewPainterByte(painter);
  ZoomToAll("", kMenuViewZoomKind);
}

// --- volume view dialog and menus ------------------------------------------------------------------

namespace {

int16_t ChooseSimulationResolution(int rows, int16_t cancelled) {
  TPopupList list;
  OpenViewMenuAt(list, 298, MenuPlaceAtMouse());
  for (int i = 0; i < rows; ++i) list.captions[i] = MenuLine(kResolutionCaptions[i]), list.names[i] = "RasterCut";
  ShowPopupMenu(list);
  // List rows count from 1 and kinds from 0, so row 3 gives kind 2. Leaving the list returns the
  // caller's substitute value.
  return list.result >= 1 && list.result <= rows ? int16_t(list.result - 1) : cancelled;
}

void RunReliefViewMenu(const TMenuPlace& place) {
  for (;;) {
    TPopupList list;
    OpenViewMenuAt(list, kMenuMsgVolume, place);
    // The position of an entry is its case number in the switch below, so both must be changed
    // together.
    const TPopupEntry entries[8] = {{1057, "PaletteAusw"}, {738, "GrafikZoomP"}, {1058, "CursPosZ"},
                                    {1059, "RelHoehenLin"}, {1671, "ProjNormZoom"}, {1672, "ProjNZoom"},
                                    {1042, "SpeichUnter"}, {1037, "RenderLicht"}};
    SetPopupEntries(list, entries);
    ShowPopupMenu(list);
    // Choices return to the menu; only leaving it or a request to close the program ends the loop.
    if (list.result < 1 || CloseRequested) break;
    switch (list.result) {
      case 1: ChooseReliefPalette(RedrawFileView, kMenuViewZoomKind); break;
      case 2: RunViewZoomBar("", kMenuViewZoomKind); break;
      case 3: ShowReliefPositionReadout(); break;
      case 4: ShowReliefRowProfile(); break;
      case 5: RunReliefViewCommand(1); break;
      case 6: RunReliefViewCommand(0); break;
      case 7: SaveReliefWithFileDialog(); break;
      case 8: RunRenderMenu(); break;
      default: break;
    }
  }
}

void RenderSimulatedBlock(const TRenderState& s) {
  // Height factor, density and smoothing come from the stored parameters, while light and angles
  // come from s. A changed smoothing therefore shows only after PutProjectionParams.
  TProjectionParams p;
  GetProjectionParams(p);
  RenderReliefPicture(p.RenderHeightFactor, p.RenderDensity, p.RenderSmoothing, kRenderZoomTurned, s.light,
                      s.rotation, s.tilt);
}

void RunSimulationRenderMenu(const std::string& pathFile, TRenderState& s) {
  // Forces the first picture before the menu appears. The caller must already have moved the
  // simulated block to the backup.
  s.renderAgain = true;
  const TMenuPlace place = MenuPlaceAtMouse();
  for (;;) {
    // Rendering is done here, ahead of the menu, so a choice only has to set the flag and the next
    // pass draws.
    if (s.renderAgain) {
      RenderSimulatedBlock(s);
      s.renderAgain = false;
    }
    // Read again on each pass, so the captions and the changes below start from what is stored.
    TProjectionParams p;
    GetProjectionParams(p);
    TPopupList list;
    OpenViewMenuAt(list, kMenuMsgVolume, place);
    // Overrides the mouse's X and sets the menu near the right edge of the drawing area; Y stays
    // at the mouse.
    list.x = int16_t(DrawingArea.x2 - 260);
    list.captions[0] = MenuLine(298, ResolutionCaption(p.SimulationResolution)), list.names[0] = "RasterCut";
    list.captions[1] = MenuLine(1057), list.names[1] = "PaletteAusw";
    list.captions[2] = MenuLine(1028), list.names[2] = "ProjNormZoom";
    list.captions[3] = MenuLine(1040, SmoothingCaption(p.RenderSmoothing)), list.names[3] = "Zeichnung";
    list.captions[4] = MenuLine(2233), list.names[4] = "EXPGRAFI";
    ShowPopupMenu(list);
    if (list.result < 1 || CloseRequested) break;
    switch (list.result) {
      case 1: {
        // Offers kinds 0 to 5 only; the last entry of the caption table is left to the dialog.
        const int16_t kind = ChooseSimulationResolution(6, 2);
        // Choosing the kind already in use spares a new simulation.
        if (kind != p.SimulationResolution) {
          p.SimulationResolution = kind;
          PutProjectionParams(p);
          bool stopped = false;
          RunMillingSimulation(pathFile, p.SimulationLimits, kind, stopped);
          // The new simulation leaves its block as the current relief; it has to move to the
          // backup, as the first one did, before it can be rendered.
          MoveRelief16ToBackup();
          s.renderAgain = true;
        }
        break;
      }
      case 2:
        ChooseReliefPalette(RedrawFileView, kMenuViewZoomKind);
        ZoomToAll("", uint8_t(kRenderZoomTurned));
        break;
      case 3: AskRenderViewAngles(s); break;
      case 4:
        p.RenderSmoothing = uint8_t(p.RenderSmoothing == 1 ? 2 : p.RenderSmoothing == 2 ? 3 : 1);
        // Must be stored before the next pass, because RenderSimulatedBlock reads the smoothing
        // from there and not from s.
        PutProjectionParams(p);
        s.renderAgain = true;
        break;
      case 5:
        if (s.renderAgain) {
          RenderSimulatedBlock(s);
          s.renderAgain = false;
          if (ErrorCode == 1) break;
        }
        ExportReliefAsBitmap();
        break;
      default: break;
    }
  }
}

// Sets p and s together so that they agree. Only memory changes: the caller has to store p before
// a rendering that reads the stored parameters.
void SetSimulationRenderDefaults(TProjectionParams& p, TRenderState& s) {
  p.SimulationLimits = 0;
  p.SimulationResolution = 2;
  p.RenderDensity = 2, p.RenderSmoothing = 2, p.RenderHeightFactor = 2;
  p.RenderTilt = p.RenderRotation = 0;
  p.LightAngleX = 30, p.LightAngleY = -30;
  // Computed after the two angles are set, since it depends on them; the light height is the one p
  // already holds.
  s.light = LightPointOf(p.LightAngleX, p.LightAngleY, p.LightHeight);
  s.tilt = s.rotation = 0;
}

}  // namespace

bool RunVolumeViewDialog(int16_t& limits, int16_t& kind) {
  // Taken once, so the dialog reopens at the same spot after each change even though the mouse has
  // moved.
  const TMenuPlace place = MenuPlaceAtMouse();
  // Read when the dialog opens: the message file is open by then.
  const std::string help[kPopupHelpLines] = {GetMessageLine(2214), GetMessageLine(2215)};
  for (;;) {
    TPopupList list;
    OpenViewMenuAt(list, kMenuMsgVolume, place);
    list.pictureName = "VOLUMENANSICHT";
    list.pictureWidth = 160;
    list.pictureHeight = 60;
    list.helpLines = help;
    list.captions[0] = MenuLine(1056, limits == 0 ? 1049 : 5630), list.names[0] = "GRENZEN";
    list.captions[1] = MenuLine(298, ResolutionCaption(kind)), list.names[1] = "RasterCut";
    list.captions[2] = MenuLine(1950), list.names[2] = "OK", list.states[2] = kMenuRowOk;
    ShowPopupMenu(list);
    // Limits and kind are changed in place, so they keep the choices made even when the dialog
    // returns false.
    if (CloseRequested) return false;
    switch (list.result) {
      case 1: limits = limits == 0 ? 1 : 0; break;
      // All kinds are offered here; leaving the list selects kSimulationCoarseToFine, not the
      // former kind.
      case 2: kind = ChooseSimulationResolution(kSimulationResolutionKinds, kSimulationCoarseToFine); break;
      case 3: return true;
      default: return false;
    }
  }
}

// --- volume commands ---------------------------------------------------------------------------------

void RunVolumeViewCommand() {
  std::string pathFile;
  if (!CheckVolumePreconditions(pathFile)) return;
  TProjectionParams p;
  GetProjectionParams(p);
  const TMenuPlace place = MenuPlaceAtMouse();
  int16_t limits = p.SimulationLimits, kind = p.SimulationResolution;
  const bool ok = RunVolumeViewDialog(limits, kind);
  // Stored before ok is looked at, so settings changed in a cancelled dialog are remembered.
  p.SimulationLimits = limits;
  p.SimulationResolution = kind;
  PutProjectionParams(p);
  const TKeptRelief kept = KeepReliefAside();
  if (ok) {
    const TReliefOverlayState overlays = ClearReliefOverlays();
    ApplyReliefPalette(kMenuVolumePalette);
    bool stopped = false;
    RunMillingSimulation(pathFile, p.SimulationLimits, p.SimulationResolution, stopped);
    // Judged by the file and not by the return of the run, because a path can finish without
    // producing a block.
    const bool simulated = IsReliefFileNonEmpty(CurrentReliefName);
    // The menu opens only on a complete block; a stopped run goes straight to the clean-up.
    if (!stopped && simulated) RunReliefViewMenu(place);
    else if (!simulated && ErrorCode != 1) ShowMessageNumber(kMenuMsgNoData);  // nothing to sweep: said, not silent
    RestoreReliefOverlays(overlays);
  }
  RestoreReliefFromBackup();
  // Follows the restore from the backup because it deletes the current relief, whatever that is by
  // now, and puts the user's own in its place.
  PutKeptReliefBack(kept);
  RedrawCurrentView(kMenuVolumeRedrawKind);
}

void RunVolumeRenderCommand() {
  std::string pathFile;
  if (!CheckVolumePreconditions(pathFile)) return;
  TProjectionParams p;
  GetProjectionParams(p);
  TRenderState s;
  // This command asks nothing: fixed defaults replace the stored render settings, and they are
  // written before the run because the render menu reads them.
  SetSimulationRenderDefaults(p, s);
  PutProjectionParams(p);
  const TReliefOverlayState overlays = ClearReliefOverlays();
  ApplyReliefPalette(kMenuVolumePalette);
  const TKeptRelief kept = KeepReliefAside();
  bool stopped = false;
  RunMillingSimulation(pathFile, p.SimulationLimits, p.SimulationResolution, stopped);
  if (!stopped) {
    if (!IsReliefFileNonEmpty(CurrentReliefName)) {
      ShowMessageNumber(kMenuMsgNoData);
    } else {
      const uint8_t painter = SetViewPainterByte(kMenuHeightPainter);
      // Now two files are parked: the simulated block as the backup and the user's relief under
      // the kept name.
      MoveRelief16ToBackup();
      RunSimulationRenderMenu(pathFile, s);
      // Replaces the last picture by the block; the user's relief returns further down.
      RestoreReliefFromBackup();
      SetViewPainterByte(painter);
    }
  } else if (ErrorCode != 1 && !IsReliefFileNonEmpty(CurrentReliefName)) {
    // A path too narrow to sweep (under 0.1 mm in X or Y) simulates nothing.
    ShowMessageNumber(kMenuMsgNoData);
  }
  RestoreReliefOverlays(overlays);
  RestoreReliefFromBackup();
  PutKeptReliefBack(kept);
  RedrawCurrentView(kMenuVolumeRedrawKind);
}

// --- path preview and fixed render ------------------------------------------------------------------

void RunPathFileVolumePreview(const std::string& pathFile, bool render, int16_t resolution) {
  // Returns without a message. The path must carry its own tool records, because the simulation
  // below is given an empty tool.
  if (!plat::FileExists(pathFile) || !PathFileHasRecords(pathFile) || !CheckFileHasToolRecords(pathFile)) return;
  TProjectionParams p;
  GetProjectionParams(p);
  TRenderState s;
  SetSimulationRenderDefaults(p, s);
  // Departs from the defaults just set; the rendering below takes these values straight from p, so
  // they need not be stored first.
  p.RenderSmoothing = 3;
  p.RenderHeightFactor = 4;
  const TReliefOverlayState overlays = ClearReliefOverlays();
  const TKeptRelief kept = KeepReliefAside();
  TVectorRecord low{}, high{};
  TToolRecord empty{};
  bool stopped = false;
  // Without a box there is nothing to simulate, but the clean-up after this block still runs.
  if (ComputeSimulationBox(pathFile, 0, empty, low, high)) {
    // Values outside the range, such as -1, select the default, which was just set to 2;
    // kSimulationCoarseToFine itself cannot be requested here.
    const int16_t kind = resolution >= 0 && resolution < kSimulationCoarseToFine ? resolution : p.SimulationResolution;
    RunSimulationPass(kind, low, high, empty, pathFile, !render, stopped);
    if (!stopped && render) {
      const uint8_t painter = SetViewPainterByte(kMenuHeightPainter);
      MoveRelief16ToBackup();
      RenderReliefPicture(p.RenderHeightFactor, p.RenderDensity, p.RenderSmoothing, kRenderZoomTurned, s.light, 0, 0);
      RestoreReliefFromBackup();
      SetViewPainterByte(painter);
    }
  }
  PutProjectionParams(p);
  PutKeptReliefBack(kept);
  RestoreReliefOverlays(overlays);
  RestoreReliefFromBackup();
}

void RenderCurrentReliefPicture() {
  const uint8_t painter = SetViewPainterByte(kMenuHeightPainter);
  // The relief is not brought back here: the picture stays current and the relief stays in the
  // backup until it is restored elsewhere.
  MoveRelief16ToBackup();
  // A fixed light from negative X and positive Y, so the picture does not depend on the stored
  // light angles.
  TVectorRecord light{kLightConfirmed, -4999, 4999, 9999};
  RenderReliefPicture(4, 2, 3, kRenderNoZoom, light, 0, 0);
  SetViewPainterByte(painter);
}

// --- recovery after a crash ------------------------------------------------------------------------

bool RecoverReliefKeptAside() {
  // An empty file counts as no relief here, which is why a file of that name may still have to be
  // deleted below.
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    // A slice being cut to its material stands as the backup for a moment.
    if (!plat::FileExists(kVolumeKeptReliefName) && IsReliefFileNonEmpty(GetCurrentReliefBackupName()) &&
        IsReliefFileNonEmpty(kFullReliefName)) {
      TReliefHeader b{};
      ReadReliefFileHeader(GetCurrentReliefBackupName(), b);
      // Only a slice in the backup proves that the full relief was parked for the slicing; with
      // any other comment the files are left as they are.
      if (ReliefComment(b) != kSliceReliefComment) return false;
      RenameFileQuiet(kFullReliefName, CurrentReliefName);
      ShowMessageNumber(kMenuMsgRestored);
      return true;
    }
    if (!plat::FileExists(kVolumeKeptReliefName)) return false;
    DeleteFileIfExists(CurrentReliefName);
    RenameFileQuiet(kVolumeKeptReliefName, CurrentReliefName);
    ShowMessageNumber(kMenuMsgRestored);
    return true;
  }
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName, h);
  const std::string comment = ReliefComment(h);
  if (comment == kSlopeReliefComment || comment == kSliceReliefComment) {
    // The slope contour parks the relief while its slope relief stands in,
    // the milling in slices while a slice does (both in "RELAR2.TMR").
    static_assert(std::string_view(kSlopeReliefParkName) == std::string_view(kFullReliefName));
    if (!IsReliefFileNonEmpty(kSlopeReliefParkName)) return false;
    // One rename over the slope relief: a kill in between leaves one of them.
    RenameFileQuiet(kSlopeReliefParkName, CurrentReliefName);
    ShowMessageNumber(kMenuMsgRestored);
    return true;
  }
  // These two comments mark files made by the views. A relief with any other comment is taken as
  // the user's own and is not touched.
  const bool picture = comment == kRenderedPictureComment, block = comment == kSimulatedBlockComment;
  if (!picture && !block) return false;
  // The kept name is tried before the backup, because during a volume rendering the backup holds
  // the simulated block and the user's relief is the kept one.
  if (plat::FileExists(kVolumeKeptReliefName)) {
    DeleteFileIfExists(CurrentReliefName);
    RenameFileQuiet(kVolumeKeptReliefName, CurrentReliefName);
  } else if (picture && IsReliefFileNonEmpty(GetCurrentReliefBackupName())) {
    // A picture without a kept relief comes from rendering the relief itself, whose original is
    // then the backup. A simulated block has no such source, so it falls through to false.
    RestoreReliefFromBackup();
  } else {
    return false;
  }
  ShowMessageNumber(kMenuMsgRestored);
  return true;
}

// TEMPORARY STAND-IN for the relief core services the program calls, to be
// replaced when the relief core is built: the relief palette of a colour
// code, the relief save at exit, the relief volume views and the relief work
// guide, the volume view of a path file; the relief palette and colour
// scale, the relief data panel beside dialogs, the overlay switches and the
// relief commands of the relief module not built yet. Callers:
// app/program_start.cpp, app/dispatcher.cpp, exchange/export_helper.cpp,
// relief/core/relief_zero_flag.cpp, relief/core/relief_transforms.cpp (the
// save of a cut relief), relief/machining/relief_command_loop.cpp,
// relief/machining/relief_module_commands.cpp and projection/oblique_view.cpp.
#pragma once

#include <cstdint>
#include <string>

// The relief palette of a colour code; no relief colours exist yet, so the
// palette stays as it is.
void ApplyReliefPalette(int16_t code);
// The relief cannot be saved before the relief core exists: false (not saved).
bool SaveReliefWithFileDialog();

// The relief volume views of the dispatcher and the relief work guide with
// its own command loop; without a relief core each says it is not yet
// available.
void ShowReliefVolumeView();
void ShowReliefVolumeViewWithPalette();
void RunReliefGuideLoop();
// The volume view of the paths of a file with tool records.
void ShowVolumeView(const std::string& file);

// The configured relief palette and the height colour scale; until the
// relief palettes exist the palette stays and no scale is drawn.
void ApplyConfiguredReliefPalette();
void DrawReliefColourScale();
// The data panel of the current relief beside a dialog (mode 0) and its
// closing; nothing is shown yet.
void OpenCurrentReliefRasterDialog(int mode);
void CloseCurrentReliefRasterDialog();
// The overlay switches of the relief picture: 1 the relief objects, 2 the
// parked selection "VekArZw.TMP"; kept here until the painters that read them.
extern uint8_t ReliefOverlayFlag;
extern uint8_t ReliefOverlay2Flag;

// Relief commands not built yet: each says it is not yet available.
void ChooseReliefPalette();
void RunNewReliefDialog();
void ShowReliefRasterInfo();
void LoadReliefFromFileDialog();
void EditReliefDisplaySettings();
void DrawReliefOverlayVectors();
void RenderRelief(int mode);
void ShowRenderMenu();
void ImportRlfRelief();
void ExportRlfRelief();
void ImportBffRelief();
void InsertReliefFile();
void CopyReliefToBackground();
void MeasureReliefPoints();

// The tool-path preview: a window mode with its own command loop in which
// the current layer is shown as the path list "VekARH0.TMP", machined by a
// method into the path layer files ("WLayer" + n + ".TMP"), and the path
// layers are viewed, copied into a drawing layer, repeated or exported.
// The loop leaves at command 9900; it then deletes the path list and leaves
// the export file "VekAR1.TMP" empty.
//
// The basic command set serves the main menu's entry (side menu 29); the
// extended flag adds the cutting depths, path layer choice, arrays and tool
// files (side menu 30).
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"

constexpr int16_t kPreviewSideMenu = 29;
constexpr int16_t kPreviewExtendedSideMenu = 30;
constexpr uint16_t kPreviewLeaveCommand = 9900;
// The program's mode word while the preview runs.
constexpr int16_t kPreviewSubMode = 3;
constexpr uint8_t kPreviewViewKind = 3;

// The extent of the shown path list.
extern TExtentsPair PreviewExtent;

// The services above the subsystems that the preview offers; app/ sets them
// at start, the defaults do nothing. The 3D views go through
// ShowObliqueViewHook (view/view_hooks.h), the export through the export
// menu and dispatcher hooks of paths/direct_milling.h.
// The picture export of the work frame or the limits (1002, relief editing).
extern void (*FrameExportMenuHook)();
// The engravings of the path list by a depth profile (relief operations),
// by command: the island engraving (2011) and the depth-profile engraving
// into path layer 11 (2014).
extern void (*PreviewEngravingHook)(uint16_t code);

void ShowToolPathPreview(int menu, int extended);
// One command of the preview's loop (the extended set too when extended is
// not 0); false for a code the preview does not know.
bool RunToolPathPreviewLine(uint16_t code, int16_t sideMenu, int extended);
// The view popup (command 1108).
void ShowPreviewViewMenu();
// The statistics box of the current layer: points, closed and open contours.
void ShowLayerPathStatistics();
// The layer change (command 7926).
void ChangePreviewLayer();
// The export (command 9926) of the collected path layers.
void ExportPreviewPaths(int16_t sideMenu);
// The marks of the path layers over the path list: mode 0 the deepest
// points of each layer, mode 1 the depth levels asked in their panel.
void ShowPathLayerMarks(int mode);
// Command 2013: the linear Z course applied to the path list.
void RunPathCourseCommand();

// Counts of the statistics box.
struct TLayerPathCounts {
  int32_t points = 0;
  int32_t closed = 0;
  int32_t open = 0;
};
TLayerPathCounts CountLayerPaths(const std::string& layerFile);

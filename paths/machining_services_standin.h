// TEMPORARY STAND-IN for the machining operations and tools services, to be
// replaced when that subsystem is built: the commands of the main
// dispatcher and of the 2D milling menu. Callers: app/dispatcher.cpp and
// paths/milling_dispatch.cpp.
#pragma once

#include <string>

// --- commands of the main dispatcher: until the machining subsystem is built
// each says it is not yet available and changes nothing.
void RunCuttingDepthsCommand(int mode);
void RunLeadMovesCommand();
void RunHoldingTabsCommand(int mode);
void RunPocketStrategyMenu();
void RunMillingPropertyDialog();
void RunPathListEditor();
void ShowToolPathPreview(int menu, int mode);

// --- commands of the 2D milling menu not built yet (milling, hatching,
// inlay, and the selection's geometry commands). Each also leaves its name
// and mode in MachiningStandInReached, so that tests see which one ran.
extern std::string MachiningStandInReached;
void RunHatchClearing();
void RunHatchRegionCommand(int mode);
void RunRasterOutlineCommand();
void ScaleSelection();
void MoveSelection(int mode);
void RunParallelSegmentCommand();
void RunToolRadiusOffsetCommand(int mode);
void RunToolRadiusPathCommand(int mode);
void MoveSelectionToLayer(int mode);
void ExportSelectionWithReference();
void RunContourOffsetPathCommand();
void RunToolRadiusShiftCommand();
void RunLinearZCourseCommand();
void ApplyLinearZCourse(const std::string& name);
void RunInlayMenu();
void RunLaserFillCommand();
void OutlineStorePaths();
void RunInlayWithClearing();
void RunContourPathCommand();
void ImportFileIntoStore();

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
void RunRasterOutlineCommand();
void RunRowArrayCommand(int mode);
void MirrorSelection();
void MirrorSelectionByPickedPoints();
void RotateSelection();
void DragTransformSelection(int mode, int flag);
void ExportSelectionWithReference();
void RunPolarArrayCommand();
void RunContourOffsetPathCommand();
void RunArrayMenu();
void RunLinearZCourseCommand();
void ApplyLinearZCourse(const std::string& name);
void RunInlayMenu();
void RunLaserFillCommand();
void OutlineStorePaths();
void RunInlayWithClearing();
void RunContourPathCommand();

// --- drilling, until the drilling operations are built: the least the drill
// patterns need. Caller besides app/: paths/drill_patterns.cpp.
#include "paths/drill_patterns.h"
// Shows the prompt; two typed numbers or the snapped cursor give the point,
// type 10 when taken (left click or Enter), 0 when cancelled.
void InputPositionOrPick(const std::string& prompt, TPointRecord& point);
// The drilling dialog over parameter block 35 (stored unless cancelled)
// with up to three extra number fields; exitCode 3 when cancelled.
void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode);
// One path block in the chosen layer's file: a plunge to the tool's depth
// at every hole.
void WriteDrillCycles(const TPointRecord* holes, int32_t count, const TDrillValues& values);

// TEMPORARY STAND-IN for the machining operations and tools services, to be
// replaced when that subsystem is built: the commands of the main
// dispatcher and of the 2D milling menu, and the spiral writer. Callers:
// app/dispatcher.cpp, paths/milling_dispatch.cpp and paths/contour_booleans.cpp.
#pragma once

#include <cstdint>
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
void RunRowArrayCommand(int mode);
void MirrorSelection();
void MirrorSelectionByPickedPoints();
void RotateSelection();
void DragTransformSelection(int mode, int flag);
void ScaleSelection();
void MoveSelection(int mode);
void RunParallelSegmentCommand();
void RunToolRadiusOffsetCommand(int mode);
void RunToolRadiusPathCommand(int mode);
void MoveSelectionToLayer(int mode);
void ExportSelectionWithReference();
void RunPolarArrayCommand();
void RunToolRadiusShiftCommand();
void RunArrayMenu();
void RunLinearZCourseCommand();
void ApplyLinearZCourse(const std::string& name);
void RunInlayMenu();
void RunLaserFillCommand();
void RunInlayWithClearing();
void ImportFileIntoStore();

// The spiral writer of the pocket clearing, at its least: one Archimedean
// spiral (kind letter ignored) from (cx, cy) out to radius, its turns pitch
// apart, in steps of angleStep radians (negative: clockwise), written anew
// into target as a start and line points (colour is for the full writer,
// which draws; this one does not).
// A pitch, radius or step that is zero, negative or not finite, or a spiral
// of more than kMaxSpiralPoints points, writes an empty file.
constexpr int64_t kMaxSpiralPoints = 2000000;
void GenerateSpiralPath(const std::string& target, char kind, double cx, double cy, double radius, float pitch,
                        double angleStep, int16_t colour);

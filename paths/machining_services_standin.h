// TEMPORARY STAND-IN for the machining operations and tools services, to be
// replaced when that subsystem is built: the commands of the main
// dispatcher and of the 2D milling menu, and the spiral writer. Callers:
// app/dispatcher.cpp, paths/milling_dispatch.cpp, paths/contour_booleans.cpp and
// exchange/export_helper.cpp.
#pragma once

#include <cstdint>
#include <string>

// --- commands of the main dispatcher: until the machining subsystem is built
// each says it is not yet available and changes nothing.
void RunCuttingDepthsCommand(int mode);
// The tool type choice applied to the tools of a vector file.
void ChooseToolTypeForFile(const std::string& file);
void RunLeadMovesCommand();
void RunHoldingTabsCommand(int mode);
void RunPocketStrategyMenu();
void RunMillingPropertyDialog();
void RunPathListEditor();
void ShowToolPathPreview(int menu, int mode);

// --- commands of the 2D milling menu not built yet (milling, hatching and
// the selection's geometry commands). Each also leaves its name
// and mode in MachiningStandInReached, so that tests see which one ran.
extern std::string MachiningStandInReached;
void RunHatchClearing();
void RunRasterOutlineCommand();
void ExportSelectionWithReference();
void RunLinearZCourseCommand();
void ApplyLinearZCourse(const std::string& name);
void RunLaserFillCommand();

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

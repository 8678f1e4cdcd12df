// TEMPORARY STAND-IN for the geometry and construction services, to be
// replaced when that subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp, cad/marking_commands.cpp and
// paths/milling_dispatch.cpp.
#pragma once

#include <cstdint>
#include <string>

// The scaling, guide-line and editing commands of the main
// dispatcher. Until they are built each says it is not yet available and
// changes nothing.
void RunLayerFileEditCommand(const std::string& layerFile);
void RunCopyFromLayerCommand();
void RunContourPickCommand();
void RunReplaceElementCommand(int kind);
void EditLineWidthSettings();
void RunLineWidthCommand();
void RunShortenLineCommand();
void RunLineTypeMenu();
void RunJoinPointsCommand();
void RunRoundCornersCommand();
void RunJoinLinesCommand();
void RunAppendPointCommand();
void RunSmoothToCurvesCommand();
void RunPolylineMenu();
void RunDrillPatternMenu();
void ReverseMarkedContours();

// TEMPORARY STAND-IN for the screen view services not built yet, to be
// replaced when the view subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp, view/redraw.cpp.
#pragma once

#include <cstdint>
#include <string>

// The table of point markers; none is allocated yet, so nothing is freed.
void FreePointMarkerTable();

// --- commands of the main dispatcher that belong to the view. Until they are
// built each says it is not yet available and changes nothing (a panel
// reports no change).
void RunJobOverview();
void PanViewByDragging(int mode);
void RunMillingTraceMenu(const std::string& layerFile);

// TEMPORARY STAND-IN for the machining operations and tools services, to be
// replaced when that subsystem is built: the commands of the main
// dispatcher and of the 2D milling menu. Callers: app/dispatcher.cpp,
// paths/milling_dispatch.cpp and exchange/export_helper.cpp.
#pragma once

#include <cstdint>
#include <string>

// --- commands of the main dispatcher: until the machining subsystem is built
// each says it is not yet available and changes nothing.
// The tool type choice applied to the tools of a vector file.
void ChooseToolTypeForFile(const std::string& file);

// --- commands of the 2D milling menu not built yet (milling, hatching and
// the selection's geometry commands). Each also leaves its name
// and mode in MachiningStandInReached, so that tests see which one ran.
extern std::string MachiningStandInReached;

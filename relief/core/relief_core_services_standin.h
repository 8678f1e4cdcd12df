// TEMPORARY STAND-IN for the relief core services the program calls, to be
// replaced when the relief core is built: the relief volume views and the
// relief work guide, the volume view of a path file. Callers: app/program_start.cpp,
// app/dispatcher.cpp and exchange/export_helper.cpp.
#pragma once

#include <cstdint>
#include <string>

// The relief volume views of the dispatcher and the relief work guide with
// its own command loop; without a relief core each says it is not yet
// available.
void ShowReliefVolumeView();
void ShowReliefVolumeViewWithPalette();
void RunReliefGuideLoop();
// The volume view of the paths of a file with tool records.
void ShowVolumeView(const std::string& file);

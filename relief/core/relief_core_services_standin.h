// TEMPORARY STAND-IN for the relief core services the program calls, to be
// replaced when the relief core is built: the relief work guide and the relief
// commands of the relief module
// not built yet. Callers: app/program_start.cpp, app/dispatcher.cpp,
// exchange/export_helper.cpp, relief/core/relief_transforms.cpp, relief/machining/relief_command_loop.cpp,
// relief/machining/relief_module_commands.cpp and projection/oblique_view.cpp.
#pragma once

#include <cstdint>
#include <string>

// The relief work guide with its own command loop; it says it is not yet
// available.
void RunReliefGuideLoop();

// Relief commands not built yet: each says it is not yet available.

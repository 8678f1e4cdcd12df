// TEMPORARY STAND-IN for the screen view services not built yet, to be
// replaced when the view subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp, view/redraw.cpp.
#pragma once

#include <cstdint>
#include <string>


// TEMPORARY STAND-IN for the geometry and construction services, to be
// replaced when that subsystem is built. Callers: app/dispatcher.cpp,
// app/program_start.cpp and relief/operations/operation_list_commands.cpp.
#pragma once

#include <cstdint>
#include <string>

// The interactive contour editor on the vector store "VekAR1.TMP" (until
// the right button). Until it is built it says it is not yet available and
// leaves the store as it is.
void EditContoursInteractively();

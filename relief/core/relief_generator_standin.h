// TEMPORARY STAND-IN for the services the relief generator support calls
// before their subsystems exist, to be replaced when they are built: the
// operation list file of the relief pictures (its name is kept there) and
// the profile file conversion of the geometry side.
// Callers: relief/core/relief_generator_support.cpp.
#pragma once

#include <string>

// The list file from which relief operations take their contours; until
// the relief pictures keep it, always the parked store "VekArZw.TMP".
std::string ReliefOperationListFile();
// A profile curve file as vector records into target; nothing to convert
// yet: false, target left alone.
bool ConvertProfileToVectorFile(const std::string& profile, const std::string& target);

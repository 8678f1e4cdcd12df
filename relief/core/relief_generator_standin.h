// TEMPORARY STAND-IN for the services the relief generator support calls
// before their subsystems exist, to be replaced when they are built: the
// profile file conversion of the geometry side.
// Callers: relief/core/relief_generator_support.cpp.
#pragma once

#include <string>

// A profile curve file as vector records into target; nothing to convert
// yet: false, target left alone.
bool ConvertProfileToVectorFile(const std::string& profile, const std::string& target);

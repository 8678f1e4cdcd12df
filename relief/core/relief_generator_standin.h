// TEMPORARY STAND-IN for the services the relief generator support calls
// before their subsystems exist, to be replaced when they are built: the
// profile file conversion of the geometry side and the standard profiles of
// the relief operations. Callers: relief/core/relief_generator_support.cpp.
#pragma once

#include <string>

// A profile curve file as vector records into target; nothing to convert
// yet: false, target left alone.
bool ConvertProfileToVectorFile(const std::string& profile, const std::string& target);
// A standard cross-section profile as vector records; no standard profiles
// exist yet: false, nothing written.
bool WriteShapeProfileFile(int kind, const std::string& target, float size1, float size2);
// A standard profile name resolved to its file; none exist yet, so the name
// stays as given.
void ResolveStandardProfile(std::string& name, float size, int flag);
